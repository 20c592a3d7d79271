// Announcement boards: no page means no board; a modal board needs a close
// control and ends with its page's or its script's button; the start-up
// board runs modeless until its page closes it; the progress page gets
// the message and the percentages, also a message given before it existed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bcbcc/announce.h"
#include "doc/services.h"
#include "frame/appframe.h"
#include "frametest.h"
#include "gxwin/frameui.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"

namespace {

const bool kResources = (UseDesignerResources(), true);

struct Answer {
  bool named = false;
  int32_t hasClose = 1;
  uint32_t width = 0, height = 0;
  std::string page;
  std::vector<std::string> asked;  // kind/subkind/repeat of each query
} g_answer;

int32_t FakeService(BCANNOUNCEMENTQUERY* q, char16_t* page, int32_t size) {
  g_answer.asked.push_back(kvos::ToUtf8(q->type) + "/" + kvos::ToUtf8(q->subtype) + "/" +
                           std::to_string(q->showAgain));
  if (!g_answer.named) return 0;
  const std::u16string p = kvos::ToUtf16(g_answer.page);
  if (static_cast<int32_t>(p.size()) >= size) return 0;
  std::copy(p.begin(), p.end(), page);
  page[p.size()] = 0;
  q->hasClose = g_answer.hasClose;
  q->width = g_answer.width;
  q->height = g_answer.height;
  return 1;
}

std::vector<std::string> g_launched;
int32_t RecordLaunch(const std::string& url) {
  g_launched.push_back(url);
  return 1;
}

LRESULT FrameProc(HWND w, uint32_t message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(w, message, wParam, lParam);
}

struct Boards : ::testing::Test {
  HWND frame, saved;
  void SetUp() override {
    g_answer = Answer{};
    g_launched.clear();
    gxScriptClear();
    appSetAnnouncementSource(FakeService);
    appSetBrowserLauncher(RecordLaunch);
    GXWNDCLASS cls{0, FrameProc, 0, nullptr, u"BoardTestFrame"};
    if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
    RECT r{0, 0, 1000, 800};
    frame = gxCreateWindow(u"BoardTestFrame", u"", 0, &r, HWND(), 0, nullptr, nullptr);
    saved = mnhWndFrame;
    mnhWndFrame = frame;
    // A board page with its own close control and the progress functions.
    const char* tmp = std::getenv("TMPDIR");
    g_answer.page = std::string(tmp && *tmp ? tmp : "/tmp") + "/board-page.html";
    FILE* f = std::fopen(g_answer.page.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(
        "<html><head><script>function setcancel(on) {}\nfunction settag(t, x) {}\n"
        "function updateprogress(p) {}</script></head><body width=\"300\" height=\"200\">"
        "<a href=\"#\" id=\"close\">Close</a></body></html>",
        f);
    std::fclose(f);
  }
  void TearDown() override {
    appSetAnnouncementSource(nullptr);
    appSetBrowserLauncher(nullptr);
    mnhWndFrame = saved;
    DestroyWindow(frame);
    gxPump();
    gxScriptClear();
    std::remove(g_answer.page.c_str());
  }
};

TEST_F(Boards, NoPageNoBoard) {
  EXPECT_EQ(appShowBoard(frame, u"ABOUT"), 0);
  ASSERT_EQ(g_answer.asked.size(), 1u);
  EXPECT_EQ(g_answer.asked[0], "ABOUT//1");
  // At start with no due announcement: no board, and the wait returns.
  BOARDSTR start{};
  std::u16string kind = u"STARTUP";
  std::copy(kind.begin(), kind.end(), start.kind);
  start.owner = frame;
  EXPECT_EQ(appRunBoard(&start, 1, 0), 0);
  EXPECT_EQ(g_answer.asked.back(), "ANNOUNCEMENT//0");
  EXPECT_FALSE(IsWindow(start.window));
  EXPECT_EQ(appWaitForBoard(&start), 0);
}

TEST_F(Boards, ModalBoardNeedsACloseControl) {
  g_answer.named = true;
  g_answer.hasClose = 0;
  EXPECT_EQ(appShowBoard(frame, u"ABOUT"), 0);
  EXPECT_EQ(gxScriptUnscripted(), 0);
}

TEST_F(Boards, ModalBoardEndsWithItsButton) {
  g_answer.named = true;
  struct Case {
    const char* script;  // null: unscripted, OK
    int32_t result;
    size_t launched;
  } cases[] = {
      {nullptr, 1, 0},
      {"dialog 1204: cancel", 2, 0},
      {"dialog 1204: press 2; ok", 2, 0},
      // The ordering link opens and the board stays until OK.
      {"dialog 1204: press 64; ok", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script ? c.script : "unscripted");
    g_launched.clear();
    gxScriptClear();
    if (c.script) gxScriptAdd(c.script);
    EXPECT_EQ(appShowBoard(frame, u"ABOUT"), c.result);
    EXPECT_EQ(g_launched.size(), c.launched);
    // The board is gone and left no progress page behind.
    EXPECT_EQ(appProgressPage(), HWND());
  }
}

TEST_F(Boards, StartupBoardRunsUntilItsPageClosesIt) {
  g_answer.named = true;
  g_answer.width = 300;
  g_answer.height = 200;
  BOARDSTR start{};
  std::u16string kind = u"STARTUP";
  std::copy(kind.begin(), kind.end(), start.kind);
  start.owner = frame;
  MoveWindow(frame, 100, 100, 1000, 800, 0);
  ASSERT_EQ(appRunBoard(&start, 1, 0), 1);
  ASSERT_TRUE(IsWindow(start.window));
  gxPump();
  EXPECT_EQ(start.loaded, 1);
  // The page became the progress page.
  HWND browser = appProgressPage();
  ASSERT_TRUE(IsWindow(browser));
  // The board's client area takes the page's size.
  RECT c{};
  GetWindowRect(browser, &c);
  EXPECT_EQ(c.right - c.left, 300);
  EXPECT_EQ(c.bottom - c.top, 200);
  // Centred over the frame's client area, wherever the frame stands.
  RECT place{};
  GetWindowRect(start.window, &place);
  EXPECT_EQ(place.left, (1000 - 300) / 2);
  EXPECT_EQ(place.top, (800 - 200) / 2);
  // The page's "command" with 64 opens the ordering link and keeps it open.
  std::u16string answer;
  const std::string order = R"(["command","64","x"])";
  ASSERT_TRUE(gxWebPageRequest(browser, order.data(), order.size(), &answer));
  gxPump();
  EXPECT_EQ(g_launched.size(), 1u);
  EXPECT_TRUE(IsWindow(start.window));
  // A number that is no command id presses nothing.
  const std::string bad = R"(["command","70000"])";
  ASSERT_TRUE(gxWebPageRequest(browser, bad.data(), bad.size(), &answer));
  gxPump();
  EXPECT_TRUE(IsWindow(start.window));
  // With 1 it closes the board; the wait then returns at once.
  const std::string close = R"(["command","1"])";
  ASSERT_TRUE(gxWebPageRequest(browser, close.data(), close.size(), &answer));
  gxPump();
  EXPECT_FALSE(IsWindow(start.window));
  EXPECT_EQ(appWaitForBoard(&start), 0);
  EXPECT_EQ(appProgressPage(), HWND());
  EXPECT_EQ(gxScriptUnscripted(), 0);
}

// The page's size is given for a 96 dpi screen: on a finer screen the
// board grows with it; a size of 0 keeps the template's.
TEST_F(Boards, PageSizesFollowTheScreensResolution) {
  g_answer.named = true;
  struct Case {
    int32_t dpi;
    uint32_t width, height;
    int32_t boardWidth, boardHeight;
  } cases[] = {{96, 300, 200, 300, 200}, {144, 300, 200, 450, 300}, {144, 0, 200, 0, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    ASSERT_TRUE(gxSetScreenMetrics(c.dpi, c.dpi, 1280, 1024));
    g_answer.width = c.width;
    g_answer.height = c.height;
    BOARDSTR board{};
    std::u16string kind = u"STARTUP";
    std::copy(kind.begin(), kind.end(), board.kind);
    board.owner = frame;
    ASSERT_EQ(appRunBoard(&board, 1, 0), 1);
    EXPECT_EQ(board.width, c.boardWidth);
    EXPECT_EQ(board.height, c.boardHeight);
    if (IsWindow(board.window)) DestroyWindow(board.window);
    gxPump();
  }
  gxSetScreenMetrics(GX_SCREEN_DPI, GX_SCREEN_DPI, 1280, 1024);
}

TEST_F(Boards, ProgressPageGetsMessagesAndPercentages) {
  // Before any progress page the message is kept.
  appSetProgressPage(HWND());
  appBoardMessage(u"Building the Stocks index");
  appBoardProgress(0, 10);
  // A page appears: the kept message comes with the first percentage.
  RECT r{0, 0, 10, 10};
  gxRegisterWebBrowserClass();
  HWND page = gxCreateWindow(u"BCWebBrowserClass", u"", 0, &r, HWND(), 0, nullptr, nullptr);
  const std::string html =
      "<html><head><script>function settag(t, x) {}\nfunction updateprogress(p) {}</script></head><body></body></html>";
  ASSERT_TRUE(gxWebLoadPage(page, html.data(), html.size()));
  appSetProgressPage(page);
  appBoardProgress(0, 40);
  appBoardProgress(0, 80);
  appBoardEndProgress();
  const std::vector<std::string> expected = {
      "settag(\"message\",\"Building the Stocks index\")", "updateprogress(40)", "updateprogress(80)",
      "settag(\"message\",\"\")", "updateprogress(-1)"};
  EXPECT_EQ(gxWebScriptCalls(page), expected);
  appSetProgressPage(HWND());
  DestroyWindow(page);
}

}  // namespace
