// The close query over the document windows and the new-document request.
#include <gtest/gtest.h>

#include <string>

#include "frame/appcfg.h"
#include "frame/appentry.h"
#include "frame/appframe.h"
#include "frametest.h"
#include "gxwin/gxtest.h"

namespace {

const bool kResources = (UseDesignerResources(), true);

// A document window stand-in: answers the close questions with its
// "answer" property and counts them.
LRESULT DocProc(HWND w, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == 1377 || message == WM_QUERYENDSESSION) {
    SetProp(w, message == 1377 ? u"silent" : u"asked", GetProp(w, message == 1377 ? u"silent" : u"asked") + 1);
    return GetProp(w, u"answer");
  }
  return DefWindowProc(w, message, wParam, lParam);
}

struct CloseQuery : ::testing::Test {
  HWND client, a, b, child;
  void SetUp() override {
    GXWNDCLASS doc{0, DocProc, 0, nullptr, u"FrameTestDoc"};
    GXWNDCLASS plain{0, DefWindowProc, 0, nullptr, u"FrameTestClient"};
    gxRegisterClass(&doc);
    gxRegisterClass(&plain);
    RECT r{0, 0, 100, 100};
    client = gxCreateWindow(u"FrameTestClient", u"", 0, &r, HWND(), 0, nullptr, nullptr);
    a = gxCreateWindow(u"FrameTestDoc", u"a", 0, &r, client, 0, nullptr, nullptr);
    b = gxCreateWindow(u"FrameTestDoc", u"b", 0, &r, client, 0, nullptr, nullptr);
    child = gxCreateWindow(u"FrameTestDoc", u"b's view", 0, &r, b, 0, nullptr, nullptr);
    for (HWND w : {a, b, child}) SetProp(w, u"answer", 1);
    mnhWndMDIClient = client;
  }
  void TearDown() override {
    mnhWndMDIClient = HWND();
    DestroyWindow(client);
  }
};

TEST_F(CloseQuery, SilentAsksOnlyDocumentsAndAnyRefusalKeepsAllOpen) {
  EXPECT_EQ(appQueryCloseAll(0), 1);
  EXPECT_EQ(GetProp(a, u"silent"), 1);
  EXPECT_EQ(GetProp(child, u"silent"), 0);  // only direct children of the client
  EXPECT_EQ(GetProp(a, u"asked"), 0);

  SetProp(b, u"answer", 0);  // a changed document
  EXPECT_EQ(appQueryCloseAll(0), 0);
  EXPECT_TRUE(IsWindow(a) && IsWindow(b));
}

TEST_F(CloseQuery, AskingReachesEveryDescendant) {
  EXPECT_EQ(appQueryCloseAll(1), 1);
  EXPECT_EQ(GetProp(child, u"asked"), 1);
  SetProp(child, u"answer", 0);  // the save question was cancelled
  EXPECT_EQ(appQueryCloseAll(1), 0);
}

struct NewDocument : ::testing::Test {
  void SetUp() override {
    gxCfgClose(0);
    gxCfgOpen(u"FrameNewDocTest");
    gxScriptClear();
  }
  void TearDown() override { gxCfgClose(0); }
};

TEST_F(NewDocument, PlaylistRequestNeedsStartupKindOne) {
  NEWDOCREQSTR req{};
  int32_t size = 1;
  appStartupFile.type = 2;
  EXPECT_EQ(appPlaylistDocRequest(0, &req, &size, 0, u"/d/list.m3u", 0), -1);
  EXPECT_EQ(req.layoutCount, 0);  // untouched
  appStartupFile.type = 1;
  EXPECT_EQ(appPlaylistDocRequest(0, &req, &size, 0, nullptr, 0), -1);
  EXPECT_EQ(appPlaylistDocRequest(0, &req, &size, 0, u"/d/list.m3u", 0), 0);
  EXPECT_EQ(std::u16string(req.layouts[0].stockReference), u"#1649,0");
  EXPECT_EQ(req.quickStartStock, 1);

  appWriteCfgString(CFG_MAIN, 144, u"#77,2");
  NEWDOCREQSTR other{};
  EXPECT_EQ(appPlaylistDocRequest(0, &other, &size, 0, u"/d/list.m3u", 0), 0);
  EXPECT_EQ(std::u16string(other.layouts[0].stockReference), u"#77,2");
}

TEST_F(NewDocument, ChooserWithoutDialogDataWritesNothing) {
  NEWDOCREQSTR req{};
  int32_t size = 1;
  EXPECT_EQ(stkChooserDialog(0, &req, &size, 0, 0), -1);
  EXPECT_EQ(gxGetCfgInt(u"BCPlumerix", u"DefaultDesignType", -5), -5);
  EXPECT_EQ(gxGetCfgInt(u"NewWizard", u"Advanced", -5), -5);
  // Nothing to create: no document window is asked for.
  EXPECT_EQ(appNewDocument(nullptr, HWND(), nullptr, 0, 0, 0), 0);
}

}  // namespace
