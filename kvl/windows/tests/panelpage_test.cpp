// The left panel's tabs on the sample project's board: a tab closed when
// the board opens gets its page the first time the user opens it, and then
// shows what a tab that was open from the start shows (the same page with
// the same link states and script calls, the same height); opened again
// later it keeps the page it has.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gxwin/mditabs.h"
#include "gxwin/webbrowser.h"
#include "kvtest.h"
#include "shellboard.h"
#include "windows/docwin.h"

namespace {

constexpr int32_t kTabs = 7;  // the designer's panel kinds, one tab each

std::u16string Section(int32_t position) {
  return u"LeftPanel\\Window" + kvos::ToUtf16(std::to_string(position));
}

class PanelPage : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("panelpage");
    path_ = dir_ + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(path_, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
    ASSERT_TRUE(kvtest::OpenShellBoard(path_, u"KVPANELPAGETEST", &tree_));
  }
  void TearDown() override {
    if (!tree_.board) return;
    for (int32_t i = 0; i < kTabs; ++i) gxWriteCfgInt(Section(i).c_str(), u"Open", i == 0 ? 1 : 0);
    kvtest::CloseShellBoard(&tree_);
  }
  static GXMDITABINFO Tab(HWND host, int32_t index) {
    GXMDITABINFO info{};
    EXPECT_TRUE(gxMdiTabInfo(host, index, &info));
    return info;
  }
  // What a tab shows and reports: its page, the script calls the refresh
  // made on it, its height and minimum, and whether it is open.
  struct Shown {
    std::string page;
    std::vector<std::string> calls;
    int32_t height, minimum, open;
  };
  static Shown Show(HWND host, int32_t index) {
    const GXMDITABINFO t = Tab(host, index);
    return Shown{gxWebDumpPage(t.content), gxWebScriptCalls(t.content), t.height, t.minimum, t.open};
  }

  std::string dir_, path_;
  kvtest::ShellBoard tree_;
};

TEST_F(PanelPage, ATabOpenedForTheFirstTimeShowsWhatATabMadeOpenShows) {
  HWND host = tree_.record->tabHost;
  ASSERT_EQ(gxMdiTabCount(host), kTabs);
  gxPump();  // the open tab's page reports itself loaded
  // Only the first tab is open with the default settings; the others have
  // shown nothing yet.
  EXPECT_FALSE(Show(host, 0).page.empty());
  for (int32_t i = 1; i < kTabs; ++i) {
    const Shown s = Show(host, i);
    EXPECT_FALSE(s.open) << i;
    EXPECT_TRUE(s.page.empty()) << i;
  }
  // The same project in a second board whose tabs are all made open.
  for (int32_t i = 0; i < kTabs; ++i) gxWriteCfgInt(Section(i).c_str(), u"Open", 1);
  HWND other = winNewDocWindow(nullptr, kvos::ToUtf16(path_).c_str(), nullptr, 0);
  ASSERT_TRUE(other);
  MoveWindow(other, 0, 0, 1200, 1000, 1);
  SendMessage(other, WM_SIZE, 0, MAKELPARAM(1200, 1000));
  gxPump();
  HWND made = winGetDocWin(other)->tabHost;
  ASSERT_EQ(gxMdiTabCount(made), kTabs);
  // The user opens the first board's closed tabs one by one: each shows at
  // once what the tab made open shows, and still does once its page's own
  // notifications have arrived.
  for (int32_t i = 1; i < kTabs; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(gxMdiSetTabOpen(host, Tab(host, i).frame, 1));
    const Shown want = Show(made, i);
    ASSERT_FALSE(want.page.empty());
    for (const char* when : {"opened", "notified"}) {
      SCOPED_TRACE(when);
      const Shown got = Show(host, i);
      EXPECT_EQ(got.open, 1);
      EXPECT_EQ(got.page, want.page);
      EXPECT_EQ(got.height, want.height);
      EXPECT_EQ(got.minimum, want.minimum);
      if (std::string(when) == "notified") {
        EXPECT_EQ(got.calls, want.calls);
      }
      gxPump();
    }
  }
  // Closed and opened again, a tab keeps its page as it is: a state written
  // into it stays, and nothing is loaded a second time.
  HWND page = Tab(host, 3).content;
  std::vector<GXWEBNODE*> body = gxWebElements(page, "body");
  ASSERT_FALSE(body.empty());
  ASSERT_TRUE(gxWebSetAttribute(body[0], "data-kept", u"yes"));
  const size_t calls = gxWebScriptCalls(page).size();
  ASSERT_TRUE(gxMdiSetTabOpen(host, Tab(host, 3).frame, 0));
  ASSERT_TRUE(gxMdiSetTabOpen(host, Tab(host, 3).frame, 1));
  gxPump();
  EXPECT_NE(gxWebDumpPage(page).find("data-kept=\"yes\""), std::string::npos);
  EXPECT_EQ(gxWebScriptCalls(page).size(), calls);
  SendMessage(other, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(other));
}

// The open tab's links follow the view once a message marked the panel
// for a refresh: Next Design moves on from the first design (which marks
// nothing by itself), Select None marks the panel, and the tab then offers
// Previous Design where the first design had it grayed.
TEST_F(PanelPage, TheOpenTabFollowsTheViewAfterAMarkingMessage) {
  HWND host = tree_.record->tabHost;
  gxPump();
  HWND page = Tab(host, 0).content;
  auto previousOffered = [&] {
    for (GXWEBNODE* a : gxWebElements(page, "a")) {
      std::u16string id, cls;
      if (!gxWebGetAttribute(a, "id", &id) || id != u"lnkPrevDesign") continue;
      gxWebGetAttribute(a, "class", &cls);
      return cls.find(u"disabled") == std::u16string::npos;
    }
    ADD_FAILURE() << "no Previous Design link";
    return false;
  };
  ASSERT_EQ(tree_.view->design, 0);
  ASSERT_FALSE(previousOffered());
  SendMessage(tree_.window, WM_COMMAND, 173, 0);
  ASSERT_EQ(tree_.view->design, 1);
  SendMessage(tree_.window, WM_COMMAND, 219, 0);
  EXPECT_TRUE(previousOffered());
  EXPECT_EQ(tree_.record->panelsStale, 0);
}

}  // namespace
