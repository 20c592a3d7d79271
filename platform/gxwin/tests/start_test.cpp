// Start-up from the record: slot order, failures, printing runs, the stall
// rule and the frame's close handling.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

#include <string>
#include <vector>

#include "gxwin/gxtest.h"
#include "gxwin/frameui.h"
#include "gxwin/gxtestframe.h"
#include "gxwin/gxwin.h"
#include "kvos/clock.h"
#include "kvos/utf.h"

namespace {

// What the test application does; the slots read it.
struct Behaviour {
  int32_t initResult = 1;
  int32_t stripsResult = 1;
  int32_t printResult = 1;
  int32_t queryResult = 1;
  bool postQuitInInit = false;
  int32_t quitCode = 0;
  bool frameAndClientInInit = false;
  std::vector<std::u16string> items;
  std::vector<std::string> order;
  std::vector<int32_t> queryArgs;
  std::vector<uint32_t> commands;
  bool printModeInPrint = false;
  bool printModeInInit = true;
};
Behaviour* g_b = nullptr;

void Note(const char* s) { g_b->order.push_back(s); }

int32_t Init(HINSTANCE, HINSTANCE, int32_t, char16_t** items) {
  Note("init");
  g_b->printModeInInit = gxIsAppPrintMode() != 0;
  g_b->frameAndClientInInit = IsWindow(mnhWndFrame) && IsWindow(mnhWndMDIClient) &&
                              GetParent(mnhWndMDIClient) == mnhWndFrame;
  for (char16_t** p = items; p && *p; ++p) g_b->items.push_back(*p);
  if (g_b->postQuitInInit) PostQuitMessage(g_b->quitCode);
  PostMessage(mnhWndFrame, WM_COMMAND, MAKEWPARAM(353, 0), 0);
  return g_b->initResult;
}
int32_t Print(HINSTANCE, HINSTANCE, int32_t, char16_t** items) {
  Note("print");
  g_b->printModeInPrint = gxIsAppPrintMode() != 0;
  for (char16_t** p = items; p && *p; ++p) g_b->items.push_back(*p);
  return g_b->printResult;
}
int32_t Query(int32_t ask) {
  Note("query");
  g_b->queryArgs.push_back(ask);
  return g_b->queryResult;
}
std::function<void()> g_onSaveState;  // runs once the close is agreed, before the loop ends
void SaveState() {
  Note("saveState");
  if (g_onSaveState) g_onSaveState();
}
void AfterStart() { Note("afterStart"); }
void LoadSettings() { Note("loadSettings"); }
void Exit() { Note("exit"); }
int32_t IsPrintArg(const char16_t* item) { return item[0] == u'-' && (item[1] == u'p' || item[1] == u'P'); }
int32_t CreateStrips(HINSTANCE) {
  Note("createStrips");
  return g_b->stripsResult;
}
RECT* ThemeStrips(RECT* rc) {
  Note("themeStrips");
  rc->top += 40;  // the strips take the top
  return rc;
}
LRESULT FrameCommand(HWND, uint32_t command, LPARAM, uint32_t) {
  g_b->commands.push_back(command);
  return 0;
}

GXAPPDATA MakeApp() {
  GXAPPDATA app{};
  std::u16string cls = u"TestFrame32", key = u"GxTestApp";
  std::copy(cls.begin(), cls.end(), app.frameClass);
  std::copy(key.begin(), key.end(), app.appKey);
  app.init = Init;
  app.print = Print;
  app.queryClose = Query;
  app.saveState = SaveState;
  app.afterStart = AfterStart;
  app.loadSettings = LoadSettings;
  app.exit = Exit;
  app.isPrintArgument = IsPrintArg;
  app.createControlStrips = CreateStrips;
  app.themeControlStrips = ThemeStrips;
  app.frameCommand = FrameCommand;
  return app;
}

class StartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_b = &b;
    kvos::UseVirtualClock(0);
    gxScriptClear();
    gxTraceCapture(true);
  }
  void TearDown() override {
    gxTraceCapture(false);
    kvos::UseRealClock();
    gxUnregisterClass(u"TestFrame32");
    g_b = nullptr;
  }
  int32_t Run(const char16_t* tail) {
    GXAPPDATA app = MakeApp();
    return gxInitDll(&app, nullptr, nullptr, tail, 1, 1);
  }
  Behaviour b;
};

TEST_F(StartTest, NormalRunWalksTheSlotsAndEndsByStall) {
  EXPECT_EQ(Run(u"one \"two three\""), GX_EXIT_OK);
  std::vector<std::string> want = {"loadSettings", "createStrips", "themeStrips", "init",
                                   "afterStart",   "query",        "saveState",   "exit"};
  EXPECT_EQ(b.order, want);
  EXPECT_TRUE(b.frameAndClientInInit);
  std::vector<std::u16string> items = {u"one", u"two three"};
  EXPECT_EQ(b.items, items);
  EXPECT_EQ(b.queryArgs, std::vector<int32_t>{1});
  EXPECT_EQ(b.commands, std::vector<uint32_t>{353});  // the posted command reached the frame slot
  EXPECT_FALSE(IsWindow(mnhWndFrame));
  EXPECT_FALSE(mnhWndFrame);
  std::vector<std::string> trace = gxTraceLines();
  std::vector<std::string> slots;
  for (auto& l : trace)
    if (l.rfind("slot ", 0) == 0) slots.push_back(l);
  std::vector<std::string> wantSlots = {"slot appLoadSettings", "slot appCreateControlStrips",
                                        "slot appThemeControlStrips", "slot appInit", "slot appAfterStart",
                                        "slot queryClose", "slot appSaveState", "slot appExit"};
  EXPECT_EQ(slots, wantSlots);
  EXPECT_NE(std::find(trace.begin(), trace.end(), "stall"), trace.end());
}

TEST_F(StartTest, FailedStartsEndWithTheInitFailureCode) {
  struct Case {
    const char* name;
    int32_t init, strips;
    std::vector<std::string> order;
  } cases[] = {
      {"init fails", 0, 1, {"loadSettings", "createStrips", "themeStrips", "init", "exit"}},
      {"strips fail", 1, 0, {"loadSettings", "createStrips", "exit"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    b = Behaviour();
    b.initResult = c.init;
    b.stripsResult = c.strips;
    EXPECT_EQ(Run(u""), GX_EXIT_INIT_FAILED);
    EXPECT_EQ(b.order, c.order);
    EXPECT_FALSE(mnhWndFrame);
  }
}

TEST_F(StartTest, PrintArgumentReplacesInit) {
  struct Case {
    const char16_t* tail;
    int32_t printed;
    int32_t code;
  } cases[] = {{u"doc.kvd -p:doc.kvd", 1, GX_EXIT_OK}, {u"-P:x", 0, GX_EXIT_PRINT_FAILED}};
  for (const Case& c : cases) {
    b = Behaviour();
    b.printResult = c.printed;
    EXPECT_EQ(Run(c.tail), c.code);
    std::vector<std::string> want = {"loadSettings", "createStrips", "themeStrips", "print",
                                     "query",        "saveState",    "exit"};
    EXPECT_EQ(b.order, want);
    EXPECT_EQ(b.queryArgs, std::vector<int32_t>{0});  // nobody is asked
    // The program is in print mode while, and only while, it prints.
    EXPECT_TRUE(b.printModeInPrint);
    EXPECT_EQ(gxIsAppPrintMode(), 0);
  }
  b = Behaviour();
  EXPECT_EQ(Run(u"doc.kvd"), GX_EXIT_OK);
  EXPECT_FALSE(b.printModeInInit);
}

TEST_F(StartTest, QuitFromTheApplicationGivesItsExitCode) {
  b.postQuitInInit = true;
  b.quitCode = 7;
  EXPECT_EQ(Run(u""), 7);
  ASSERT_FALSE(b.order.empty());
  EXPECT_EQ(b.order.back(), "exit");
}

TEST_F(StartTest, RefusedCloseAtStallStillEndsTheRun) {
  b.queryResult = 0;
  EXPECT_EQ(Run(u""), GX_EXIT_STALL_REFUSED);
  std::vector<std::string> tail(b.order.end() - 2, b.order.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"query", "exit"}));  // no state saved
}

// A timer of the application keeps the run alive until it stops itself.
int g_ticks = 0;
LRESULT TickerProc(HWND w, uint32_t msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_TIMER && ++g_ticks == 3) KillTimer(w, wp);
  return DefWindowProc(w, msg, wp, lp);
}
int32_t InitWithTimer(HINSTANCE, HINSTANCE, int32_t, char16_t**) {
  GXWNDCLASS cls{0, TickerProc, 0, nullptr, u"Ticker"};
  gxRegisterClass(&cls);
  HWND w = gxCreateWindow(u"Ticker", u"", 0, nullptr, mnhWndMDIClient, 1, nullptr, nullptr);
  SetTimer(w, 5, 500, nullptr);
  return 1;
}

TEST_F(StartTest, TimersRunOnTheVirtualClockBeforeTheStall) {
  GXAPPDATA app = MakeApp();
  app.init = InitWithTimer;
  g_ticks = 0;
  uint32_t start = kvos::TickCount();
  EXPECT_EQ(gxInitDll(&app, nullptr, nullptr, u"", 1, 1), GX_EXIT_OK);
  EXPECT_EQ(g_ticks, 3);
  EXPECT_EQ(kvos::TickCount() - start, 1500u);
  gxUnregisterClass(u"Ticker");
}

// A blinking mark does not keep a headless run alive: with nothing else to
// wait for the run stalls and closes at once, blinks or not.
int32_t InitWithBlink(HINSTANCE, HINSTANCE, int32_t, char16_t**) {
  GXWNDCLASS cls{0, TickerProc, 0, nullptr, u"Blinker"};
  gxRegisterClass(&cls);
  HWND w = gxCreateWindow(u"Blinker", u"", 0, nullptr, mnhWndMDIClient, 1, nullptr, nullptr);
  return gxSetDisplayTimer(w, 102, 600) == 102;
}

TEST_F(StartTest, ABlinkAloneDoesNotKeepTheRunAlive) {
  GXAPPDATA app = MakeApp();
  app.init = InitWithBlink;
  g_ticks = 0;
  uint32_t start = kvos::TickCount();
  EXPECT_EQ(gxInitDll(&app, nullptr, nullptr, u"", 1, 1), GX_EXIT_OK);
  EXPECT_EQ(g_ticks, 0);
  EXPECT_EQ(kvos::TickCount() - start, 0u);
  gxUnregisterClass(u"Blinker");
}

// A running application that holds the lock but does not take a second
// start's items within the wait (busy, or stopped; or stopped before it
// listens at all): the second start ends without running, since the first
// would open the items when it resumes.
TEST_F(StartTest, SecondStartThatIsNotAnsweredDoesNotRun) {
  const char* run = std::getenv("XDG_RUNTIME_DIR");
  ASSERT_TRUE(run && *run);
  const std::string folder = std::string(run) + "/korvaline";
  ::mkdir(folder.c_str(), 0700);
  ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
  const std::string sock = folder + "/GxTestApp.sock";
  struct Case {
    const char* name;
    bool listens;  // listens but never accepts (a connection still succeeds through the backlog)
  } cases[] = {{"listens, never answers", true}, {"holds the lock, never listens", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int lock = ::open((folder + "/GxTestApp.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    ::unlink(sock.c_str());
    int srv = -1;
    if (c.listens) {
      srv = ::socket(AF_UNIX, SOCK_STREAM, 0);
      ASSERT_GE(srv, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      std::memcpy(addr.sun_path, sock.c_str(), sock.size() + 1);
      ASSERT_EQ(::bind(srv, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
      ASSERT_EQ(::listen(srv, 4), 0);
    }
    b.order.clear();
    gxTraceCapture(true);  // the lines of this case only
    ::setenv("GX_HANDOVER_REPLY_MS", "100", 1);
    EXPECT_EQ(Run(u"/a/doc.kvd"), GX_EXIT_NOT_HANDED_OVER);
    ::unsetenv("GX_HANDOVER_REPLY_MS");
    EXPECT_TRUE(b.order.empty());  // no slot ran: this start was no designer
    bool said = false;
    for (const std::string& l : gxTraceLines()) said = said || l == "instance: running application not reached; this start ends";
    EXPECT_TRUE(said);
    if (srv >= 0) ::close(srv);
    ::unlink(sock.c_str());
    // Once the holder has ended, a start runs on its own.
    ::close(lock);
    EXPECT_EQ(Run(u""), GX_EXIT_OK);
    EXPECT_FALSE(b.order.empty());
  }
}

// A second start that arrives once the close is agreed is told no: its
// item would be posted behind the quit and never opened, while the second
// start reported it handed over.
TEST_F(StartTest, HandOverAfterTheCloseIsAgreedIsRefused) {
  const char* run = std::getenv("XDG_RUNTIME_DIR");
  ASSERT_TRUE(run && *run);
  const std::string folder = std::string(run) + "/korvaline";
  ::mkdir(folder.c_str(), 0700);
  ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
  const std::string sock = folder + "/GxTestApp.sock";
  // Hands one item over as a second start does; true when it was taken.
  auto handOver = [&] {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, sock.c_str(), sock.size() + 1);
    bool taken = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
      const std::string msg = gxHandOverEncode({u"/late/doc.kvd"});
      char ack = 0;
      taken = ::write(fd, msg.data(), msg.size()) == static_cast<ssize_t>(msg.size()) && ::read(fd, &ack, 1) == 1 &&
              ack == 1;
    }
    ::close(fd);
    return taken;
  };
  bool takenWhileClosing = true;
  g_onSaveState = [&] { takenWhileClosing = handOver(); };
  EXPECT_EQ(Run(u""), GX_EXIT_OK);
  g_onSaveState = nullptr;
  EXPECT_FALSE(takenWhileClosing);
  EXPECT_EQ(std::count(b.order.begin(), b.order.end(), std::string("saveState")), 1);
}

TEST(ProgramPath, IsTheExecutablesFolderWithASeparator) {
  std::string path = kvos::ToUtf8(gxProgPath());
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.back(), '/');
  EXPECT_EQ(kvos::ToUtf8(gxProgName()), "gxwin_tests");
}

}  // namespace

namespace {

// The strips' layout as the application gives it: a band of 40 pixels at
// the top of whatever client area the frame has, counted per call.
int32_t g_stripLayouts = 0;
RECT* StripBand(RECT* area) {
  ++g_stripLayouts;
  area->top += 40;
  return area;
}

}  // namespace

// The frame lays itself out again when it is sized and when it is asked
// to (message 1132, as showing the strips again posts): the strips first,
// then the MDI client in what they leave. Another window's messages do
// nothing to the MDI area.
TEST(FrameLayout, SizeAndRelayoutMessagesLayTheStripsAndClientOut) {
  GXAPPDATA app{};
  app.themeControlStrips = StripBand;
  ASSERT_EQ(gxTestUseAppData(&app), nullptr);
  GXWNDCLASS cls{0, gxDefFrameProc, 0, nullptr, u"FrameLayoutFrame"};
  if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
  const RECT start{0, 0, 640, 480};
  HWND frame = gxCreateWindow(cls.className, u"", 0, &start, HWND(), 0, nullptr, nullptr);
  HWND other = gxCreateWindow(cls.className, u"", 0, &start, HWND(), 0, nullptr, nullptr);
  const HWND savedFrame = mnhWndFrame;
  mnhWndFrame = frame;
  HWND client = gxTestCreateMdiClient(frame, &start);
  g_stripLayouts = 0;
  const struct {
    int32_t width, height;
    bool post;  // message 1132 posted and pumped instead of WM_SIZE sent
  } steps[] = {{900, 700, false}, {300, 200, true}, {0, 0, false}, {1600, 1200, true}};
  int32_t layouts = 0;
  for (const auto& s : steps) {
    MoveWindow(frame, 0, 0, s.width, s.height, 1);
    if (s.post) {
      PostMessage(frame, GX_MSG_FRAME_LAYOUT, 0, 0);
      gxPump();
    } else {
      SendMessage(frame, WM_SIZE, 0, MAKELPARAM(s.width, s.height));
    }
    EXPECT_EQ(g_stripLayouts, ++layouts) << s.width;
    // A frame lower than the strips leaves an empty area below them.
    const RECT want{0, 40, s.width, std::max(s.height, 40)};
    EXPECT_EQ(mnMDIRect.top, want.top) << s.width;
    EXPECT_EQ(mnMDIRect.right, want.right) << s.width;
    EXPECT_EQ(mnMDIRect.bottom, want.bottom) << s.width;
    RECT placed{};
    GetWindowRect(client, &placed);
    EXPECT_EQ(placed.top, 40) << s.width;
    EXPECT_EQ(placed.right, s.width) << s.width;
    EXPECT_EQ(placed.bottom, want.bottom) << s.width;
  }
  SendMessage(other, WM_SIZE, 0, MAKELPARAM(10, 10));
  EXPECT_EQ(g_stripLayouts, layouts);
  DestroyWindow(client);
  mnhWndMDIClient = HWND();
  DestroyWindow(other);
  DestroyWindow(frame);
  mnhWndFrame = savedFrame;
  gxTestUseAppData(nullptr);
}

// The start-up board goes over the frame, once the frame and its client
// exist and before the application's own start; a print run shows none.
HWND ShowBoard() {
  Note(IsWindow(mnhWndFrame) && IsWindow(mnhWndMDIClient) ? "board over frame" : "board without frame");
  return HWND();
}

TEST_F(StartTest, TheStartupBoardComesBeforeTheApplicationsStart) {
  GXAPPDATA app = MakeApp();
  app.showStartupBoard = ShowBoard;
  EXPECT_EQ(gxInitDll(&app, nullptr, nullptr, u"one", 1, 1), GX_EXIT_OK);
  ASSERT_GE(b.order.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(b.order.begin(), b.order.begin() + 5),
            (std::vector<std::string>{"loadSettings", "createStrips", "themeStrips", "board over frame", "init"}));
}
