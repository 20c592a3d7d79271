// The window library on a real display: an X server of the benchmark's
// own (Xvfb on a free display number, started and stopped here) with the
// desktop driver under the library. What the screen shows is read from the
// server itself (the damage extension on a connection of the benchmark's
// own), so a figure ends only once the pixels are there.
//  - Typing to the screen: a key pressed through the server (the test
//    extension, as a keyboard would) at the middle of the typing
//    benchmark's 200,000-character story (1,000 paragraphs) in a top-level
//    window of 800 x 600 that shows it; from the key event to the first
//    damage of the window that follows it. The keystroke is what the view
//    does before it is ready for the next key (the edit, the idle layout of
//    the lines the window shows and one band step of the idle repaint, as
//    in the typing benchmark). Target: 16 ms at the median and the 99th
//    percentile.
//  - A full repaint of the designer's frame at 1920 x 1080 with the sample
//    project open: the frame's client area invalidated whole, from then
//    until the server holds the whole area painted anew. Target: 8 ms.
// Wall time and the processor time of the window library's thread are
// printed for each, with the load of the machine.
//   bench_desktop_bench [KEYSTROKES [REPAINTS]]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <mutex>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "canvas/paint.h"
#include "doc/document.h"
#include "doc/pages.h"
#include "doc/view.h"
#include "driver.h"
#include "frame/appentry.h"
#include "gxwin/display.h"
#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"
#include "text/layout.h"
#include "text/layoutfixture.h"
#include "text/textcaret.h"
#include "text/textedit.h"
#include "text/textenter.h"

namespace {

constexpr int kTotalChars = 200000, kParagraphs = 1000;
constexpr int32_t kViewWidth = 800, kViewHeight = 600;
constexpr int32_t kFrameWidth = 1920, kFrameHeight = 1080;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double CpuOf(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The X server of the run.
struct Server {
  pid_t pid = -1;
  std::string display;
  bool Start() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid = fork();
    if (pid == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      const int null = open("/dev/null", O_WRONLY);
      if (null >= 0) {
        dup2(null, 1);
        dup2(null, 2);
      }
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "2560x1600x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
      close(fds[0]);
      return false;
    }
    // Xvfb writes the number it took once it listens.
    pollfd p{fds[0], POLLIN, 0};
    char number[32] = {};
    if (poll(&p, 1, 20000) == 1) {
      const ssize_t n = read(fds[0], number, sizeof number - 1);
      if (n > 0) number[n] = 0;
    }
    close(fds[0]);
    const std::string got(number, std::strcspn(number, "\n"));
    if (got.empty()) return false;
    display = ":" + got;
    return true;
  }
  ~Server() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

// Watches a window's pixels on the server from a connection of its own:
// each damage the server reports is added to a region and counted, and the
// library's loop is woken (a post from another thread) so that the waiting
// side sees it.
class Watcher {
 public:
  bool Open() {
    display_ = XOpenDisplay(nullptr);
    if (!display_) return false;
    int error = 0;
    return XDamageQueryExtension(display_, &event_, &error) != 0;
  }
  ~Watcher() {
    Stop();
    if (display_) XCloseDisplay(display_);
  }

  // The shown top-level at least as large as asked (the server's own
  // window, as the desktop made it), or 0.
  ::Window Find(int32_t width, int32_t height, double limit) {
    const double end = Now() + limit;
    for (;;) {
      ::Window root = DefaultRootWindow(display_), parent = 0, *kids = nullptr;
      unsigned count = 0;
      ::Window found = 0;
      if (XQueryTree(display_, root, &root, &parent, &kids, &count)) {
        for (unsigned i = 0; i < count && !found; ++i) {
          XWindowAttributes a{};
          if (XGetWindowAttributes(display_, kids[i], &a) && a.map_state == IsViewable && a.width >= width &&
              a.height >= height)
            found = kids[i];
        }
        if (kids) XFree(kids);
      }
      if (found || Now() >= end) return found;
      usleep(20000);
    }
  }

  void Watch(::Window window, HWND wake) {
    window_ = window;
    wake_ = wake;
    damage_ = XDamageCreate(display_, window, XDamageReportRawRectangles);
    XSync(display_, False);
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
  }

  void Stop() {
    if (!thread_.joinable()) return;
    stop_ = true;
    thread_.join();
    XDamageDestroy(display_, damage_);
    XSync(display_, False);
  }

  // Starts a new count: the region empties.
  void Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (region_) XDestroyRegion(region_);
    region_ = XCreateRegion();
    count_ = 0;
    last_ = 0;
  }
  int Count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
  }
  double Last() {
    std::lock_guard<std::mutex> lock(mutex_);
    return last_;
  }
  bool Covers(int32_t width, int32_t height) {
    std::lock_guard<std::mutex> lock(mutex_);
    return region_ && XRectInRegion(region_, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height)) ==
                          RectangleIn;
  }

 private:
  void Run() {
    const int fd = ConnectionNumber(display_);
    while (!stop_) {
      while (XPending(display_)) {
        XEvent e;
        XNextEvent(display_, &e);
        if (e.type != event_ + XDamageNotify) continue;
        const auto* d = reinterpret_cast<XDamageNotifyEvent*>(&e);
        {
          std::lock_guard<std::mutex> lock(mutex_);
          if (!region_) region_ = XCreateRegion();
          XRectangle r{d->area.x, d->area.y, d->area.width, d->area.height};
          XUnionRectWithRegion(&r, region_, region_);
          ++count_;
          last_ = Now();
        }
        if (wake_) PostMessage(wake_, WM_USER, 0, 0);
      }
      pollfd p{fd, POLLIN, 0};
      poll(&p, 1, 20);
    }
  }

  Display* display_ = nullptr;
  int event_ = 0;
  ::Window window_ = 0;
  Damage damage_ = 0;
  HWND wake_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  Region region_ = nullptr;
  int count_ = 0;
  double last_ = 0;
};

struct Figures {
  std::vector<double> wall, cpu;  // seconds
};

double At(std::vector<double> v, double share) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(static_cast<double>(v.size()) * share))];
}

bool Report(const char* what, const Figures& f, double targetMs) {
  const double med = At(f.wall, 0.5) * 1e3, p99 = At(f.wall, 0.99) * 1e3, top = At(f.wall, 1.0) * 1e3;
  const double cmed = At(f.cpu, 0.5) * 1e3, cp99 = At(f.cpu, 0.99) * 1e3;
  const bool held = !f.wall.empty() && med <= targetMs && p99 <= targetMs;
  std::printf("%-44s %6zu  wall median %7.3f ms  p99 %7.3f ms  max %7.3f ms  cpu median %7.3f ms  p99 %7.3f ms  "
              "target %.0f ms%s\n",
              what, f.wall.size(), med, p99, top, cmed, cp99, targetMs, held ? "" : "  MISSED");
  std::fflush(stdout);
  return held;
}

// Runs the library's loop (it paints and waits on the display and the
// queue together) until the condition holds or the limit passes. A timer
// of the window keeps the loop turning while nothing else comes.
bool LoopUntil(const std::function<bool()>& done, double limit) {
  const double end = Now() + limit;
  while (!done()) {
    if (Now() > end) return false;
    gxDispatch(HWND(), 0, 0, HWND());
  }
  return true;
}

// --- Typing to the screen -------------------------------------------------

std::string Story() {
  std::string t = "pages 7200 9600 600\n";
  const char* words = "label text with words ";
  std::string para;
  while (static_cast<int>(para.size()) < kTotalChars / kParagraphs) para += words;
  para.resize(static_cast<size_t>(kTotalChars / kParagraphs));
  for (int p = 0; p < kParagraphs; ++p) t += "para : " + para + "\n";
  return t;
}

struct Typing {
  TXTFIXTURE* fixture = nullptr;
  DOCUMENTSTR* document = nullptr;
  TEXTSTORESTR* store = nullptr;
  VIEWSTR view{};
};
Typing* g_typing = nullptr;

// The view's window: a key's character is typed and the view made ready
// for the next key; a paint paints the view.
LRESULT TypingProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  Typing* t = g_typing;
  if (t && t->view.window == window) {
    switch (message) {
      case WM_CHAR: {
        VIEWSTR& v = t->view;
        txtTypeChar(t->store, &v, static_cast<GXCHAR>(wParam));
        viewSetBandHeight(50);
        for (int turn = 0; turn < 1000000 && t->document->layoutState == 2; ++turn) txtIdleLayout(&v);
        if (t->document->layoutState == 3 && v.bandState) txtIdleLayout(&v);
        return 0;
      }
      case WM_PAINT:
        viewOnPaint(t->document, &t->view);
        return 0;
      case WM_TIMER:
        return 0;
      default:
        break;
    }
  }
  return DefWindowProc(window, message, wParam, lParam);
}

bool TypeToScreen(int keystrokes) {
  Typing t;
  g_typing = &t;
  t.fixture = txtFixtureLoad(Story(), nullptr);
  if (!t.fixture) {
    std::fprintf(stderr, "desktop_bench: the story did not load\n");
    return false;
  }
  t.document = txtFixtureDocument(t.fixture);
  t.store = txtFixtureStore(t.fixture);
  txtFormatStoreFully(t.store, nullptr, 0);
  GXWNDCLASS cls{0, TypingProc, 0, nullptr, u"DesktopBenchTyping"};
  gxRegisterClass(&cls);
  RECT wr{0, 0, kViewWidth, kViewHeight};
  HWND window = gxCreateWindow(u"DesktopBenchTyping", u"typing bench", 0, &wr, HWND(), 0, nullptr, nullptr);
  VIEWSTR& v = t.view;
  v.document = t.document;
  v.window = window;
  v.zoom = 1200;
  v.toolMode = 1;
  v.design = v.block = v.currentPage = -1;
  v.textValues[TXTV_INSERT_FORMAT] = -1;
  t.document->firstView = &v;
  PARAGRAPHSTR* p = t.store->first;
  for (int i = 0; i < kParagraphs / 2; ++i) p = p->next;
  TEXTPOSSTR at{};
  at.paragraph = p;
  at.sequence = p->sequence;
  at.offset = static_cast<uint16_t>(p->length / 2);
  txtSetSelection(t.store, &v, &at, &at, 1);
  txtLocateEndInLine(t.store, &v, SELEND_CARET);
  {
    const SELENDSTR& c = v.selEnds[SELEND_CARET];
    const int32_t page = c.entry >= 0 && c.entry < t.store->entryCount ? t.store->layout[c.entry].number : 0;
    v.scrollY = t.document->pages[page].top + t.store->layout[c.entry].top + c.y - 100;
  }
  ShowWindow(window, SW_SHOW);
  SetTimer(window, 1, 5, nullptr);

  bool ok = false;
  Watcher watcher;
  Display* keyboard = XOpenDisplay(nullptr);
  ::Window xid = 0;
  if (keyboard && watcher.Open()) {
    // The window's first paint, then the keyboard's focus on it.
    LoopUntil([&] { return (xid = watcher.Find(kViewWidth, kViewHeight, 0)) != 0; }, 20);
    if (xid) {
      XSetInputFocus(keyboard, xid, RevertToParent, CurrentTime);
      XSync(keyboard, False);
      watcher.Watch(xid, window);
      const clockid_t ui = [] {
        clockid_t c{};
        pthread_getcpuclockid(pthread_self(), &c);
        return c;
      }();
      // Words of five letters and a blank, as a user types.
      const KeySym letters[] = {XK_a, XK_b, XK_c, XK_d, XK_e, XK_space};
      Figures f;
      auto settle = [&] {
        // Nothing more shows for 30 ms: the last key's work is on the screen.
        watcher.Reset();
        const double start = Now();
        LoopUntil([&] {
          const double last = watcher.Last();
          return Now() - std::max(last, start) > 0.03;
        }, 5);
      };
      settle();
      ok = true;
      for (int i = 0; i < keystrokes + 20 && ok; ++i) {
        const KeyCode code = XKeysymToKeycode(keyboard, letters[i % 6]);
        watcher.Reset();
        const double c0 = CpuOf(ui), t0 = Now();
        XTestFakeKeyEvent(keyboard, code, True, CurrentTime);
        XTestFakeKeyEvent(keyboard, code, False, CurrentTime);
        XFlush(keyboard);
        ok = LoopUntil([&] { return watcher.Count() > 0; }, 10);
        const double t1 = watcher.Last(), c1 = CpuOf(ui);
        if (i >= 20) {  // the first keys warm the caches up
          f.wall.push_back(t1 - t0);
          f.cpu.push_back(c1 - c0);
        }
        settle();
      }
      if (!ok) std::fprintf(stderr, "desktop_bench: a typed key did not reach the screen\n");
      watcher.Stop();
      ok = Report("typed character to the screen (200,000 chars)", f, 16.0) && ok;
    } else {
      std::fprintf(stderr, "desktop_bench: the typing window did not show\n");
    }
  } else {
    std::fprintf(stderr, "desktop_bench: no connection to the server, or no damage extension\n");
  }
  if (keyboard) XCloseDisplay(keyboard);
  KillTimer(window, 1);
  gxClearUndo(nullptr);
  t.document->firstView = nullptr;
  DestroyWindow(window);
  viewFreeBackBuffer();
  txtFixtureFree(t.fixture);
  g_typing = nullptr;
  return ok;
}

// --- A full repaint of the frame ------------------------------------------

struct Repaint {
  int count = 0;
  bool ok = false;
  pthread_t ui{};
};

// Drives the designer from a thread of its own while its loop runs: waits
// for the frame and its start to settle, invalidates the frame's client
// area whole, waits until the server holds all of it painted anew, and
// closes the frame.
void DriveRepaints(Repaint* r) {
  Watcher watcher;
  Figures f;
  clockid_t ui{};
  pthread_getcpuclockid(r->ui, &ui);
  const double end = Now() + 60;
  while (!mnGetFrameWnd() && Now() < end) usleep(20000);
  HWND frame = mnGetFrameWnd();
  ::Window xid = 0;
  if (frame && watcher.Open()) xid = watcher.Find(kFrameWidth, kFrameHeight, 30);
  RECT client{};
  if (xid && GetClientRect(frame, &client)) {
    // The repaints wake the loop themselves (an invalidation from another
    // thread does).
    watcher.Watch(xid, HWND());
    auto quiet = [&](double seconds, double limit) {
      watcher.Reset();
      const double start = Now(), stop = start + limit;
      while (Now() < stop && Now() - std::max(watcher.Last(), start) < seconds) usleep(5000);
    };
    quiet(1.5, 30);  // the start's paints and idle work
    r->ok = client.right >= kFrameWidth && client.bottom >= kFrameHeight;
    if (!r->ok)
      std::fprintf(stderr, "desktop_bench: the frame is %dx%d, not %dx%d\n", client.right, client.bottom,
                   kFrameWidth, kFrameHeight);
    for (int i = 0; i < r->count + 5 && r->ok; ++i) {
      watcher.Reset();
      const double c0 = CpuOf(ui), t0 = Now();
      InvalidateRect(frame, nullptr, 1);
      const double stop = t0 + 10;
      while (!watcher.Covers(client.right, client.bottom) && Now() < stop) usleep(200);
      const double t1 = watcher.Last(), c1 = CpuOf(ui);
      if (!watcher.Covers(client.right, client.bottom)) {
        std::fprintf(stderr, "desktop_bench: the repaint did not reach the whole frame\n");
        r->ok = false;
        break;
      }
      if (i >= 5) {
        f.wall.push_back(t1 - t0);
        f.cpu.push_back(c1 - c0);
      }
      quiet(0.05, 2);
    }
    watcher.Stop();
    r->ok = Report("full repaint of the frame, 1920 x 1080, sample", f, 8.0) && r->ok;
  } else {
    std::fprintf(stderr, "desktop_bench: the designer's frame did not show\n");
  }
  if (frame) PostMessage(frame, WM_CLOSE, 0, 0);
}

bool RepaintFrame(int repaints, const std::string& work) {
  // The designer's own folders under the work folder; the frame's size
  // from its settings; a save question answered No.
  for (const char* sub : {"home", "config/korvaline", "cache", "runtime"})
    std::filesystem::create_directories(work + "/" + sub);
  chmod((work + "/runtime").c_str(), 0700);
  setenv("HOME", (work + "/home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (work + "/config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (work + "/cache").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (work + "/runtime").c_str(), 1);
  std::ofstream(work + "/config/korvaline/BCPlumerix.cfg")
      << "[FrameWindow]\nLeft=0\nTop=0\nWidth=" << kFrameWidth << "\nHeight=" << kFrameHeight << "\n";
  std::ofstream(work + "/answers.txt") << "box * -> 7\n";
  setenv("GX_SCRIPT", (work + "/answers.txt").c_str(), 1);
  const std::string doc = work + "/summer.kvd";
  std::error_code error;
  std::filesystem::copy_file(KV_SAMPLE_PROJECT, doc, std::filesystem::copy_options::overwrite_existing, error);
  if (error) {
    std::fprintf(stderr, "desktop_bench: %s: %s\n", KV_SAMPLE_PROJECT, error.message().c_str());
    return false;
  }
  Repaint r;
  r.count = repaints;
  r.ui = pthread_self();
  std::thread driver(DriveRepaints, &r);
  std::string program = KV_BIN_DIR "/kvl";
  char* argv[] = {program.data(), const_cast<char*>(doc.c_str()), nullptr};
  const int32_t code = appRunProgram(2, argv, nullptr);
  driver.join();
  if (code != 0) std::fprintf(stderr, "desktop_bench: the designer ended with status %d\n", code);
  return r.ok && code == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int keystrokes = argc > 1 ? std::max(std::atoi(argv[1]), 1) : 1000;
  const int repaints = argc > 2 ? std::max(std::atoi(argv[2]), 1) : 200;
  char folder[] = "/tmp/kvdesktopbench.XXXXXX";
  if (!mkdtemp(folder)) {
    std::perror("desktop_bench: mkdtemp");
    return 2;
  }
  const std::string work = folder;
  int status = 0;
  {
    Server server;
    if (!server.Start()) {
      std::fprintf(stderr, "desktop_bench: Xvfb did not start\n");
      std::filesystem::remove_all(work);
      return 2;
    }
    setenv("DISPLAY", server.display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("GX_HEADLESS");
    // The toolkit's first connection is sometimes refused just after the
    // server has said it listens: a few tries.
    for (int attempt = 0; attempt < 5 && !gxOnDisplay(); ++attempt) {
      if (attempt) usleep(300000);
      gxw::StartDriver();
    }
    if (!gxOnDisplay()) {
      std::fprintf(stderr, "desktop_bench: the desktop driver did not start on %s\n", server.display.c_str());
      std::filesystem::remove_all(work);
      return 2;
    }
    double load[3] = {};
    getloadavg(load, 3);
    std::printf("display %s, load %.2f %.2f %.2f, %u processors\n", server.display.c_str(), load[0], load[1],
                load[2], std::thread::hardware_concurrency());
    if (!TypeToScreen(keystrokes)) status = 1;
    if (!RepaintFrame(repaints, work)) status = 1;
    getloadavg(load, 3);
    std::printf("load after: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  }
  std::filesystem::remove_all(work);
  return status;
}
