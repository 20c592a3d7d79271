// Journey: the user opens Program Options from the frame's menu, turns the
// default music-database server off and queries the server list; the list
// comes from a web server on this machine (the link service pointed at
// it), the chooser's dialog offers its servers, the user picks one and
// the options' OK saves it in the settings, kept across a restart. A
// cancelled choice and a list the service does not give keep the saved
// server.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "frame/appcfg.h"
#include "frame/appentry.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "kvhttpserver.h"
#include "kvos/fileio.h"
#include "kvtest.h"

extern const GXRESTABLE gxres_kvl;

namespace {

constexpr uint32_t kProgramOptions = 468;
constexpr char16_t kStore[] = u"DbServerChooserJourney";

LRESULT FrameProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) return appFrameCommand(window, LOWORD(wParam), lParam, HIWORD(wParam));
  return DefWindowProc(window, message, wParam, lParam);
}

std::string Setting(const char16_t* section, const char16_t* key) {
  char16_t text[1024];
  gxGetCfgString(section, key, u"(none)", text, 1024);
  std::string out;
  for (const char16_t* c = text; *c; ++c) out.push_back(static_cast<char>(*c));
  return out;
}

class DbServerChooserJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    served_ = kvtest::NewTempDir("dbservers");
    ASSERT_TRUE(kvos::MakeFolders(served_ + "/swlinks"));
    savedFrame_ = mnhWndFrame;
    GXWNDCLASS cls{0, FrameProc, 0, nullptr, u"DbServerChooserJourneyFrame"};
    if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
    const RECT r{0, 0, 1280, 1024};
    frame_ = gxCreateWindow(cls.className, u"", 0, &r, HWND(), 0, nullptr, nullptr);
    mnhWndFrame = frame_;
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxCfgClose(0);
    gxCfgOpen(kStore);
    char path[1024];
    if (gxCfgFilePath(path, sizeof path)) std::remove(path);
    gxCfgClose(0);
    gxCfgOpen(kStore);
    appLoadSettings();
    gxScriptClear();
  }
  void TearDown() override {
    unsetenv("KV_LINK_SERVICE");
    gxScriptClear();
    gxCfgClose(0);
    DestroyWindow(frame_);
    mnhWndFrame = savedFrame_;
  }
  // The menu's Program Options, as the frame's queue delivers it, with the
  // answers of the options dialog and of the chooser.
  void ChooseThroughOptions(const std::string& chooserStep) {
    ASSERT_TRUE(gxScriptAdd("dialog 1021: set 4 0; press 1005; ok"));
    ASSERT_TRUE(gxScriptAdd(("dialog 30028: " + chooserStep).c_str()));
    PostMessage(frame_, WM_COMMAND, kProgramOptions, 0);
    while (gxDispatch(HWND(), 3, 0, HWND())) {
    }
    EXPECT_EQ(gxScriptPending(), 0u) << "both dialogs answered";
  }
  std::string served_;
  HWND savedFrame_, frame_;
};

TEST_F(DbServerChooserJourney, TheChosenServerIsSavedInTheSettings) {
  bctest::LocalHttpServer server(served_);
  ASSERT_GT(server.Port(), 0);
  setenv("KV_LINK_SERVICE", ("http://127.0.0.1:" + std::to_string(server.Port()) + "/swlinks/links.php").c_str(), 1);
  ASSERT_TRUE(kvtest::WriteFile(served_ + "/swlinks/links.php",
                                "BCDBSERVERS\r\nNorth,north.example:8880\r\nno comma\r\nSouth,south.example:80\r\n"));
  ChooseThroughOptions("pick 11 1; ok");
  EXPECT_EQ(Setting(u"Internet", u"Database"), "south.example:80");
  EXPECT_EQ(gxGetCfgInt(u"Internet", u"UseDefault", -1), 0);

  // Written to the settings file and read back by the next start.
  gxCfgClose(1);
  char path[1024];
  gxCfgOpen(kStore);
  ASSERT_GT(gxCfgFilePath(path, sizeof path), 0);
  EXPECT_NE(kvtest::ReadFile(path).find("Database=south.example:80"), std::string::npos) << kvtest::ReadFile(path);
  appLoadSettings();

  // A cancelled choice, and a list without servers, keep it.
  ChooseThroughOptions("pick 11 0; cancel");
  EXPECT_EQ(Setting(u"Internet", u"Database"), "south.example:80");
  ASSERT_TRUE(kvtest::WriteFile(served_ + "/swlinks/links.php", "no list here\r\nNorth,north.example\r\n"));
  ChooseThroughOptions("ok");
  EXPECT_EQ(Setting(u"Internet", u"Database"), "south.example:80");
}

}  // namespace
