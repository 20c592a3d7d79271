// The desktop driver: the window library's top-level windows as native
// windows of GTK 3, each a GtkWindow holding one drawing area that shows
// the window's backing surface. GTK draws nothing of ours: the core paints
// every window into the backing surface as the headless paint does, and
// this driver presents the damaged parts, turns the desktop's events into
// the library's messages and lets the message loop wait on the display
// connection together with the queue and the timers.
//
// The windows live in device pixels, as a program that knows the screen's
// scale does: on a screen the desktop scales by 2, a window of 800 by 600
// of the library's is a window of 400 by 600 of the toolkit's (logical
// pixels), the toolkit's sizes, places and event points are multiplied by
// the scale on their way in and divided on their way out, and the backing
// surface is shown with that device scale, so that each of its pixels is
// one pixel of the screen.
#include <gdk/gdkkeysyms.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <X11/Xlib.h>
#include <cairo-xlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../driver.h"
#include "gtkshare.h"
#include "gxwin/cursorimages.h"
#include "gxwin/display.h"
#include "gxwin/frameui.h"
#include "gxwin/gxtest.h"
#include "gxwin/keys.h"
#include "gxwin/wheel.h"
#include "kvos/clock.h"
#include "kvos/msgqueue.h"
#include "kvos/trace.h"
#include "kvos/utf.h"

namespace gxw {
namespace {

constexpr uint32_t kMsgSysKeyUp = 0x0105, kMsgKeyUp = 0x0101, kMsgMButtonDown = 0x0207, kMsgMButtonUp = 0x0208,
                   kMsgMButtonDbl = 0x0209, kMsgHWheel = 0x020E, kMsgMouseLeave = 0x02A3, kMsgMouseHover = 0x02A1, kMsgActivate = 0x0006,
                   kMsgSysKeyDown = 0x0104;
constexpr WPARAM kMkLButton = 0x0001, kMkRButton = 0x0002, kMkShift = 0x0004, kMkControl = 0x0008,
                 kMkMButton = 0x0010;
constexpr WPARAM kSizeRestored = 0, kSizeMinimized = 1, kSizeMaximized = 2;

LPARAM PackPoint(int32_t x, int32_t y) {
  return static_cast<LPARAM>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) |
                             static_cast<uint16_t>(x));
}

// Logical pixels of the toolkit from device pixels: a place rounded down,
// a size or an end rounded up (what is shown covers the whole part).
int32_t Down(int32_t device, int32_t scale) {
  return device >= 0 ? device / scale : -((-device + scale - 1) / scale);
}
int32_t Up(int32_t device, int32_t scale) { return -Down(-device, scale); }

// One native top-level.
struct Native {
  HWND window;
  GtkWidget* top = nullptr;   // the GtkWindow
  GtkWidget* area = nullptr;  // its drawing area
  HDC backing = nullptr;      // the backing surface (device pixels)
  int32_t width = 0, height = 0;
  cairo_region_t* damage = nullptr;  // parts to paint, client coordinates
  // Parts handed to the toolkit to show since its last draw: a draw of
  // anything else is the desktop's expose, painted anew by the windows.
  cairo_region_t* presented = nullptr;
  // The native window on the X server, drawn into directly when a part is
  // presented (null until first presented, and on other desktops).
  cairo_surface_t* screen = nullptr;
  unsigned long screenId = 0;  // the X window it draws into
  // Parts presented during a paint pass, shown together at its end.
  cairo_region_t* toShow = nullptr;
  RECT placed{};                     // the rectangle last given to the desktop or taken from it
  bool shown = false;
  bool iconic = false, maximized = false;
  HWND hover;  // the window the pointer is over, told when it leaves
  // The pointer's rest: where it stopped (client coordinates of the window
  // under it), the timer that tells that window WM_MOUSEHOVER, and whether
  // it was told for this rest.
  POINT restAt{};
  guint restTimer = 0;
  bool hoverTold = false;
};

class GtkDriver final : public Driver {
 public:
  bool Start();
  ~GtkDriver() override;

  bool HasDisplay() const override { return true; }
  void TopLevelCreated(HWND window) override;
  void TopLevelDestroyed(HWND window) override;
  void TopLevelShown(HWND window, int32_t command) override;
  void TopLevelPlaced(HWND window, const RECT& rect) override;
  void TopLevelTitle(HWND window, std::u16string_view title) override;
  void TopLevelEnabled(HWND window, bool enabled) override;
  void TopLevelRaised(HWND window) override;
  void Damaged(HWND top, const RECT& part) override;
  HDC Backing(HWND top) override;
  void Present(HWND top, const RECT& part) override;
  void MovePixels(HWND top, const RECT& part, int32_t dx, int32_t dy) override;
  void CursorChanged(const GXCURSORSTR* cursor, bool waiting) override;
  void CaptureChanged(HWND) override {}
  void ImeSpot(HWND window, int32_t x, int32_t y, int32_t height) override;
  ScreenInfo Screen() const override { return screen_; }
  uint32_t DoubleClickTime() const override { return doubleTime_; }
  int32_t DoubleClickDistance() const override { return doubleDistance_; }
  uint32_t CaretBlinkTime() const override { return blinkTime_; }

  // The loop's hooks.
  bool Paint();
  void Wait(int32_t ms);
  void Wake();

 private:
  Native* Of(HWND window);
  Native* OfWidget(GtkWidget* widget);
  void Realize(Native& n);
  void Show(Native& n);
  void Resize(Native& n, int32_t width, int32_t height);
  bool OnUiThread() const { return std::this_thread::get_id() == ui_; }
  int32_t Scale() const { return screen_.scale; }
  // A point of an event (logical) in device pixels.
  LONG Device(double logical) const { return static_cast<LONG>(std::floor(logical * screen_.scale)); }
  void Later(std::function<void()> f) { later_.push_back(std::move(f)); }
  friend void ::gxw::AfterDispatch(std::function<void()> f);

  // Events.
  static gboolean OnDraw(GtkWidget* area, cairo_t* cr, gpointer self);
  static gboolean OnConfigure(GtkWidget* top, GdkEventConfigure* e, gpointer self);
  static gboolean OnDelete(GtkWidget* top, GdkEvent* e, gpointer self);
  static gboolean OnState(GtkWidget* top, GdkEventWindowState* e, gpointer self);
  static gboolean OnFocus(GtkWidget* top, GdkEventFocus* e, gpointer self);
  static gboolean OnButton(GtkWidget* area, GdkEventButton* e, gpointer self);
  static gboolean OnMotion(GtkWidget* area, GdkEventMotion* e, gpointer self);
  static gboolean OnCrossing(GtkWidget* area, GdkEventCrossing* e, gpointer self);
  static gboolean OnScroll(GtkWidget* area, GdkEventScroll* e, gpointer self);
  static gboolean OnKey(GtkWidget* top, GdkEventKey* e, gpointer self);
  static void OnCommit(GtkIMContext* im, const char* text, gpointer self);
  static gboolean OnWake(gint fd, GIOCondition, gpointer);
  static gboolean OnRest(gpointer native);

  // The window a pointer event goes to (the capture first) and the point
  // in its client coordinates.
  HWND PointerTarget(Native& n, double x, double y, POINT* local);
  // The modifier keys as the desktop reports them with an input event;
  // they become the library's key state when the event's message is
  // delivered (not when the event arrives: events that come in while the
  // program is busy must not change what the messages before them read).
  void KeyState(guint state);
  // The desktop's events reach the queue in their order once the toolkit's
  // dispatch is over (so no procedure runs inside it).
  void Post(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (window) Later([=] { PostMessage(window, message, wParam, lParam); });
  }
  // An input message, preceded by the modifier state it is to be read with.
  void PostInput(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (!window) return;
    const WPARAM keys = inputKeys_;
    Later([=] {
      PostMessage(window, kMsgInputState, keys, 0);
      PostMessage(window, message, wParam, lParam);
    });
  }
  void RunLater() {
    while (!later_.empty()) {
      std::vector<std::function<void()>> now;
      now.swap(later_);
      for (auto& f : now) f();
    }
  }

  std::thread::id ui_;
  std::recursive_mutex mutex_;  // the damage regions (other threads may invalidate)
  std::map<uint32_t, std::unique_ptr<Native>> natives_;
  std::vector<std::function<void()>> later_;
  WPARAM inputKeys_ = 0;  // kInput* bits of the last input event
  int wakeFd_ = -1;
  guint wakeSource_ = 0;
  GtkIMContext* im_ = nullptr;
  GdkVisual* visual_ = nullptr;  // the screen's own visual (X11), null: the toolkit's choice
  GtkWidget* imOwner_ = nullptr;
  ScreenInfo screen_;
  uint32_t doubleTime_ = 500, blinkTime_ = 600;
  uint32_t hoverTime_ = 400;  // ours: the desktop gives none
  int32_t doubleDistance_ = 4;
  // The last press, for double clicks: button, window, place and time.
  struct Press {
    guint button = 0;
    uint32_t window = 0;
    double x = 0, y = 0;
    uint32_t time = 0;
    bool counted = false;  // already made a double click
  } press_;
  bool applying_ = false;  // taking the desktop's size: not handed back to it
  bool painting_ = false;  // in the paint pass: what is presented shows at its end
  std::string dumpPath_;   // GX_PAINT_DUMP
};

GtkDriver* g_driver = nullptr;

// A paint of the frame's whole tree asked for from outside (SIGUSR1 or
// SIGUSR2, when GX_PAINT_DUMP names a file): the desktop suite compares it with what the
// screen shows. The signal only wakes the loop; the paint runs in it.
volatile sig_atomic_t g_dumpAsked = 0;  // 1 SIGUSR1, 2 SIGUSR2
int g_dumpWakeFd = -1;
void AskDump(int signal) {
  g_dumpAsked = signal == SIGUSR2 ? 2 : 1;
  const uint64_t one = 1;
  if (g_dumpWakeFd >= 0) {
    ssize_t n = write(g_dumpWakeFd, &one, sizeof one);
    (void)n;
  }
}

// The headless paint of one top-level's tree into an image of its own (a
// fresh one, not the backing surface): the caller deletes it. Null when the
// window is gone or no image could be made.
HDC HeadlessPaint(HWND top, RECT* place) {
  RECT r{};
  if (!top || !GetWindowRect(top, &r)) return nullptr;
  HDC dc = gxGetDIBDC(std::max<int32_t>(r.right - r.left, 1), std::max<int32_t>(r.bottom - r.top, 1));
  if (!dc) return nullptr;
  gxSetDCWindowResolution(dc);
  gxSetWindowExt(dc, gxWindowDpi(), gxWindowDpi(), nullptr);
  gxTestPaintInto(top, dc);
  if (place) *place = r;
  return dc;
}

// Copies an image over another at (x, y) of it, what falls outside cut.
void CopyOver(HDC to, HDC from, int32_t x, int32_t y) {
  int32_t tw = 0, th = 0, ts = 0, fw = 0, fh = 0, fs = 0;
  auto* dest = const_cast<uint8_t*>(gxGetDCImage(to, &tw, &th, &ts));
  const uint8_t* source = gxGetDCImage(from, &fw, &fh, &fs);
  if (!dest || !source) return;
  const int32_t left = std::max(x, 0), right = std::min(x + fw, tw);
  if (right <= left) return;
  for (int32_t row = std::max(y, 0); row < std::min(y + fh, th); ++row)
    std::memcpy(dest + static_cast<size_t>(row) * ts + static_cast<size_t>(left) * 4,
                source + static_cast<size_t>(row - y) * fs + static_cast<size_t>(left - x) * 4,
                static_cast<size_t>(right - left) * 4);
}

// Paints the frame's tree as the headless paint does and writes to the file
// (through a temporary one, so a reader never sees half of it) what the
// screen shows over the frame: that paint with the paints of the other
// shown top-levels (`over`, the lowest first: drop-downs, tips, dialogs)
// laid over it at their places. Returns the frame's own paint (the caller
// deletes it) or null.
HDC DumpFramePaint(const char* path, const std::vector<HWND>& over) {
  RECT frameAt{};
  HDC dc = HeadlessPaint(mnhWndFrame, &frameAt);
  if (!dc) return nullptr;
  int32_t w = 0, h = 0, stride = 0;
  const uint8_t* pixels = gxGetDCImage(dc, &w, &h, &stride);
  HDC shown = pixels ? gxGetDIBDC(w, h) : nullptr;
  if (shown) {
    CopyOver(shown, dc, 0, 0);
    for (HWND top : over) {
      RECT at{};
      if (HDC part = HeadlessPaint(top, &at)) {
        CopyOver(shown, part, at.left - frameAt.left, at.top - frameAt.top);
        gxDeleteDC(part);
      }
    }
  }
  const std::string temporary = std::string(path) + ".part";
  if (gxSaveDCToPng(shown ? shown : dc, temporary.c_str()) && std::rename(temporary.c_str(), path) != 0)
    std::fprintf(stderr, "%s: %s\n", path, std::strerror(errno));
  if (shown) gxDeleteDC(shown);
  return dc;
}

bool HookPaint() { return g_driver && g_driver->Paint(); }
void HookWait(int32_t ms) {
  if (g_driver) g_driver->Wait(ms);
}
void HookWake() {
  if (g_driver) g_driver->Wake();
}
const kvos::WaitHooks g_hooks{HookPaint, HookWait, HookWake};

// The display connection broke: nothing more can be shown or asked, so
// the program ends here, before it writes anything more.
int DisplayLost(Display*) {
  const std::string name = kvos::ToUtf8(gxProgName());
  std::fprintf(stderr, "%s: the display went away; ending\n", name.empty() ? "gxwin" : name.c_str());
  std::fflush(stderr);
  _exit(GX_EXIT_DISPLAY_LOST);
  return 0;
}

bool GtkDriver::Start() {
  ui_ = std::this_thread::get_id();
  if (!gtk_init_check(nullptr, nullptr)) return false;
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return false;
  if (GDK_IS_X11_DISPLAY(display)) {
    XSetIOErrorHandler(DisplayLost);
    // The toolkit would give its windows a visual fit for GL drawing, which
    // need not be the screen's own; the server then keeps such a window's
    // pixels apart from the screen and, with no compositing manager, a
    // window over another of ours (a drop-down over the frame) shows as a
    // black box. We draw no GL: every top-level takes the screen's visual.
    GdkScreen* screen = gdk_display_get_default_screen(display);
    if (::Screen* own = gdk_x11_screen_get_xscreen(screen))
      visual_ = gdk_x11_screen_lookup_visual(screen, XVisualIDFromVisual(DefaultVisualOfScreen(own)));
  }
  wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wakeFd_ < 0) return false;
  wakeSource_ = g_unix_fd_add(wakeFd_, G_IO_IN, OnWake, this);
  if (const char* dump = std::getenv("GX_PAINT_DUMP"); dump && *dump) {
    dumpPath_ = dump;
    g_dumpWakeFd = wakeFd_;
    struct sigaction act {};
    act.sa_handler = AskDump;
    sigemptyset(&act.sa_mask);
    act.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &act, nullptr);
    sigaction(SIGUSR2, &act, nullptr);
  }
  // The screen as the desktop reports it, in device pixels: its scale
  // factor (GDK_SCALE, or the monitor's own) multiplies the logical size.
  // The windows' resolution is 96 dpi times the scale, whatever text scale
  // the desktop sets beside it (a fractional font resolution would change
  // the layout of every dialog against its fixed units).
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (monitor) screen_.scale = std::clamp(gdk_monitor_get_scale_factor(monitor), 1, 4);
  if (monitor) {
    GdkRectangle area{};
    gdk_monitor_get_geometry(monitor, &area);
    screen_.width = std::clamp(area.width * screen_.scale, 1, 32767);
    screen_.height = std::clamp(area.height * screen_.scale, 1, 32767);
  }
  screen_.dpi = GX_SCREEN_DPI * screen_.scale;
  gxSetScreenScale(screen_.scale);
  gxSetScreenMetrics(screen_.dpi, screen_.dpi, screen_.width, screen_.height);
  if (screen_.scale != 1 && kvos::TraceOn()) kvos::Trace("desktop: the desktop scales by " + std::to_string(screen_.scale));
  GtkSettings* settings = gtk_settings_get_default();
  if (settings) {
    gint time = 0, distance = 0, blink = 0;
    gboolean blinks = TRUE;
    g_object_get(settings, "gtk-double-click-time", &time, "gtk-double-click-distance", &distance,
                 "gtk-cursor-blink-time", &blink, "gtk-cursor-blink", &blinks, nullptr);
    if (time > 0) doubleTime_ = static_cast<uint32_t>(time);
    if (distance > 0) doubleDistance_ = distance;
    // The desktop gives a whole on-and-off cycle; the caret turns every
    // half. A desktop set not to blink keeps it on (0).
    if (blink > 0) blinkTime_ = static_cast<uint32_t>(blink / 2);
    if (!blinks) blinkTime_ = 0;
  }
  im_ = gtk_im_multicontext_new();
  g_signal_connect(im_, "commit", G_CALLBACK(OnCommit), this);
  g_driver = this;
  kvos::SetWaitHooks(&g_hooks);
  StartSharing();
  return true;
}

GtkDriver::~GtkDriver() {
  StopSharing();
  kvos::SetWaitHooks(nullptr);
  for (auto& [id, n] : natives_) {
    if (n->screen) cairo_surface_destroy(n->screen);
    if (n->top) gtk_widget_destroy(n->top);
    if (n->backing) gxDeleteDC(n->backing);
    if (n->damage) cairo_region_destroy(n->damage);
    if (n->presented) cairo_region_destroy(n->presented);
    if (n->toShow) cairo_region_destroy(n->toShow);
    if (n->restTimer) g_source_remove(n->restTimer);
  }
  natives_.clear();
  if (im_) g_object_unref(im_);
  if (wakeSource_) g_source_remove(wakeSource_);
  g_dumpWakeFd = -1;
  if (wakeFd_ >= 0) close(wakeFd_);
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
  g_driver = nullptr;
}

Native* GtkDriver::Of(HWND window) {
  auto it = natives_.find(window.id);
  return it == natives_.end() ? nullptr : it->second.get();
}

Native* GtkDriver::OfWidget(GtkWidget* widget) {
  for (auto& [id, n] : natives_)
    if (n->top == widget || n->area == widget) return n.get();
  return nullptr;
}

void GtkDriver::TopLevelCreated(HWND window) {
  if (!OnUiThread()) return;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto n = std::make_unique<Native>();
  n->window = window;
  n->damage = cairo_region_create();
  n->presented = cairo_region_create();
  n->toShow = cairo_region_create();
  natives_[window.id] = std::move(n);
}

void GtkDriver::TopLevelDestroyed(HWND window) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto it = natives_.find(window.id);
  if (it == natives_.end()) return;
  std::unique_ptr<Native> n = std::move(it->second);
  natives_.erase(it);
  if (n->screen) cairo_surface_destroy(n->screen);
  if (n->top) {
    if (imOwner_ == n->area) {
      gtk_im_context_set_client_window(im_, nullptr);
      imOwner_ = nullptr;
    }
    gtk_widget_destroy(n->top);
  }
  if (n->backing) gxDeleteDC(n->backing);
  cairo_region_destroy(n->damage);
  cairo_region_destroy(n->presented);
  cairo_region_destroy(n->toShow);
  if (n->restTimer) g_source_remove(n->restTimer);
}

// The native window of a top-level, made when it is first shown.
void GtkDriver::Realize(Native& n) {
  if (n.top) return;
  n.top = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (visual_) gtk_widget_set_visual(n.top, visual_);
  n.area = gtk_drawing_area_new();
  gtk_widget_set_can_focus(n.area, TRUE);
  gtk_widget_add_events(n.area, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                    GDK_SCROLL_MASK | GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK |
                                    GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK);
  gtk_container_add(GTK_CONTAINER(n.top), n.area);
  RECT r{};
  GetWindowRect(n.window, &r);
  const int32_t w = std::max<int32_t>(r.right - r.left, 1), h = std::max<int32_t>(r.bottom - r.top, 1);
  const int32_t s = Scale();
  gtk_window_set_default_size(GTK_WINDOW(n.top), Up(w, s), Up(h, s));
  gtk_window_move(GTK_WINDOW(n.top), Down(r.left, s), Down(r.top, s));
  n.placed = r;
  char16_t title[512] = {};
  GetWindowText(n.window, title, 512);
  gtk_window_set_title(GTK_WINDOW(n.top), kvos::ToUtf8(title).c_str());
  // Every other top-level is the frame's: it stays over it.
  if (mnhWndFrame && n.window != mnhWndFrame)
    if (Native* frame = Of(mnhWndFrame); frame && frame->top)
      gtk_window_set_transient_for(GTK_WINDOW(n.top), GTK_WINDOW(frame->top));
  g_signal_connect(n.area, "draw", G_CALLBACK(OnDraw), this);
  g_signal_connect(n.top, "configure-event", G_CALLBACK(OnConfigure), this);
  g_signal_connect(n.top, "delete-event", G_CALLBACK(OnDelete), this);
  g_signal_connect(n.top, "window-state-event", G_CALLBACK(OnState), this);
  g_signal_connect(n.top, "focus-in-event", G_CALLBACK(OnFocus), this);
  g_signal_connect(n.top, "focus-out-event", G_CALLBACK(OnFocus), this);
  g_signal_connect(n.area, "button-press-event", G_CALLBACK(OnButton), this);
  g_signal_connect(n.area, "button-release-event", G_CALLBACK(OnButton), this);
  g_signal_connect(n.area, "motion-notify-event", G_CALLBACK(OnMotion), this);
  g_signal_connect(n.area, "enter-notify-event", G_CALLBACK(OnCrossing), this);
  g_signal_connect(n.area, "leave-notify-event", G_CALLBACK(OnCrossing), this);
  g_signal_connect(n.area, "scroll-event", G_CALLBACK(OnScroll), this);
  g_signal_connect(n.top, "key-press-event", G_CALLBACK(OnKey), this);
  g_signal_connect(n.top, "key-release-event", G_CALLBACK(OnKey), this);
  AcceptDrops(n.area, n.window);
  Resize(n, Up(w, s) * s, Up(h, s) * s);
}

// A new backing surface of the size, painted whole on the next pass.
void GtkDriver::Resize(Native& n, int32_t width, int32_t height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (n.backing && width == n.width && height == n.height) return;
  HDC fresh = gxGetDIBDC(width, height);
  if (!fresh) return;
  gxSetDCWindowResolution(fresh);
  gxSetWindowExt(fresh, gxWindowDpi(), gxWindowDpi(), nullptr);
  if (n.backing) gxDeleteDC(n.backing);
  n.backing = fresh;
  n.width = width;
  n.height = height;
  const cairo_rectangle_int_t all{0, 0, width, height};
  cairo_region_union_rectangle(n.damage, &all);
}

void GtkDriver::TopLevelShown(HWND window, int32_t command) {
  if (!OnUiThread()) return;
  Native* n = Of(window);
  if (!n) return;
  if (command == SW_HIDE) {
    if (n->top) gtk_widget_hide(n->top);
    n->shown = false;
    return;
  }
  Realize(*n);
  if (!n->shown) {
    gtk_widget_show_all(n->top);
    n->shown = true;
  }
  switch (command) {
    case SW_MINIMIZE:
      gtk_window_iconify(GTK_WINDOW(n->top));
      break;
    case SW_SHOWMAXIMIZED:
      gtk_window_maximize(GTK_WINDOW(n->top));
      break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
      if (n->iconic) gtk_window_deiconify(GTK_WINDOW(n->top));
      if (n->maximized) gtk_window_unmaximize(GTK_WINDOW(n->top));
      break;
    default:
      break;
  }
  const cairo_rectangle_int_t all{0, 0, n->width, n->height};
  cairo_region_union_rectangle(n->damage, &all);
}

void GtkDriver::TopLevelPlaced(HWND window, const RECT& rect) {
  if (!OnUiThread() || applying_) return;
  Native* n = Of(window);
  if (!n || !n->top) return;
  const int32_t w = std::max<int32_t>(rect.right - rect.left, 1), h = std::max<int32_t>(rect.bottom - rect.top, 1);
  const int32_t s = Scale();
  gtk_window_move(GTK_WINDOW(n->top), Down(rect.left, s), Down(rect.top, s));
  gtk_window_resize(GTK_WINDOW(n->top), Up(w, s), Up(h, s));
  n->placed = rect;
  Resize(*n, Up(w, s) * s, Up(h, s) * s);
}

void GtkDriver::TopLevelTitle(HWND window, std::u16string_view title) {
  if (!OnUiThread()) return;
  Native* n = Of(window);
  if (n && n->top) gtk_window_set_title(GTK_WINDOW(n->top), kvos::ToUtf8(std::u16string(title)).c_str());
}

void GtkDriver::TopLevelEnabled(HWND window, bool enabled) {
  if (!OnUiThread()) return;
  Native* n = Of(window);
  // A disabled window (the owner of a modal one) takes no input; it is
  // still shown and painted.
  if (n && n->area) gtk_widget_set_sensitive(n->area, enabled ? TRUE : FALSE);
}

void GtkDriver::TopLevelRaised(HWND window) {
  if (!OnUiThread()) return;
  Native* n = Of(window);
  if (n && n->top && n->shown) gtk_window_present(GTK_WINDOW(n->top));
}

void GtkDriver::Damaged(HWND top, const RECT& part) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  Native* n = Of(top);
  if (!n) return;
  const cairo_rectangle_int_t r{part.left, part.top, part.right - part.left, part.bottom - part.top};
  if (r.width <= 0 || r.height <= 0) return;
  cairo_region_union_rectangle(n->damage, &r);
  if (!OnUiThread()) Wake();
}

HDC GtkDriver::Backing(HWND top) {
  if (!OnUiThread()) return nullptr;
  Native* n = Of(top);
  return n && n->shown ? n->backing : nullptr;
}

// What is presented during a paint pass is shown once at the pass's end
// (the parts together); outside a pass at once.
void GtkDriver::Present(HWND top, const RECT& part) {
  if (!OnUiThread()) return;
  Native* n = Of(top);
  if (!n || !n->area) return;
  const cairo_rectangle_int_t r{part.left, part.top, part.right - part.left, part.bottom - part.top};
  if (r.width <= 0 || r.height <= 0) return;
  cairo_region_union_rectangle(n->toShow, &r);
  if (!painting_) Show(*n);
}

// Puts the parts presented of a top-level on the screen. On X11 they are
// drawn from the backing surface straight into the native window, so the
// server holds them at once (the toolkit would wait for its next frame and
// draw through a fresh pixmap of its own each time); elsewhere the toolkit
// is asked to draw them.
void GtkDriver::Show(Native& n) {
  if (cairo_region_is_empty(n.toShow)) return;
  cairo_region_t* parts = n.toShow;
  n.toShow = cairo_region_create();
  GdkWindow* native = n.top ? gtk_widget_get_window(n.top) : nullptr;
  int32_t w = 0, h = 0, stride = 0;
  const uint8_t* pixels = n.backing ? gxGetDCImage(n.backing, &w, &h, &stride) : nullptr;
  GdkDisplay* display = native ? gdk_window_get_display(native) : nullptr;
  int ax = 0, ay = 0;
  if (pixels && display && GDK_IS_X11_DISPLAY(display) && gdk_window_is_viewable(native) &&
      gtk_widget_translate_coordinates(n.area, n.top, 0, 0, &ax, &ay)) {
    // The native window's own pixels: its logical size times the scale.
    const int32_t s = Scale();
    const int nw = gdk_window_get_width(native) * s, nh = gdk_window_get_height(native) * s;
    const unsigned long id = gdk_x11_window_get_xid(native);
    if (n.screen && n.screenId != id) {
      cairo_surface_destroy(n.screen);
      n.screen = nullptr;
    }
    if (!n.screen) {
      Visual* visual = gdk_x11_visual_get_xvisual(gdk_window_get_visual(native));
      n.screen = cairo_xlib_surface_create(gdk_x11_display_get_xdisplay(display), id, visual, nw, nh);
      n.screenId = id;
    } else {
      cairo_xlib_surface_set_size(n.screen, nw, nh);
    }
    cairo_surface_t* image = cairo_image_surface_create_for_data(const_cast<uint8_t*>(pixels), CAIRO_FORMAT_ARGB32,
                                                                 w, h, stride);
    cairo_t* cr = cairo_create(n.screen);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_translate(cr, ax * s, ay * s);
    gdk_cairo_region(cr, parts);
    cairo_clip(cr);
    cairo_set_source_surface(cr, image, 0, 0);
    gdk_x11_display_error_trap_push(display);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(image);
    cairo_surface_flush(n.screen);
    gdk_display_flush(display);
    gdk_x11_display_error_trap_pop_ignored(display);
  } else if (n.area) {
    cairo_region_union(n.presented, parts);
    // The toolkit's area is in logical pixels: each part, grown to whole ones.
    const int32_t s = Scale();
    for (int i = 0, k = cairo_region_num_rectangles(parts); i < k; ++i) {
      cairo_rectangle_int_t r;
      cairo_region_get_rectangle(parts, i, &r);
      const int32_t x = Down(r.x, s), y = Down(r.y, s);
      gtk_widget_queue_draw_area(n.area, x, y, Up(r.x + r.width, s) - x, Up(r.y + r.height, s) - y);
    }
  }
  cairo_region_destroy(parts);
}

// Moves the pixels of a part of the backing surface within it, row by row
// in the order that reads each row before it is overwritten.
void GtkDriver::MovePixels(HWND top, const RECT& part, int32_t dx, int32_t dy) {
  if (!OnUiThread()) return;
  Native* n = Of(top);
  if (!n || !n->backing) return;
  int32_t w = 0, h = 0, stride = 0;
  auto* pixels = const_cast<uint8_t*>(gxGetDCImage(n->backing, &w, &h, &stride));
  if (!pixels) return;
  const RECT clip{std::max<LONG>(part.left, 0), std::max<LONG>(part.top, 0), std::min<LONG>(part.right, w),
                  std::min<LONG>(part.bottom, h)};
  const RECT dest{std::max<LONG>(clip.left + dx, clip.left), std::max<LONG>(clip.top + dy, clip.top),
                  std::min<LONG>(clip.right + dx, clip.right), std::min<LONG>(clip.bottom + dy, clip.bottom)};
  if (dest.right <= dest.left || dest.bottom <= dest.top) return;
  const size_t bytes = static_cast<size_t>(dest.right - dest.left) * 4;
  auto row = [&](int32_t y) {
    std::memmove(pixels + static_cast<size_t>(y) * stride + static_cast<size_t>(dest.left) * 4,
                 pixels + static_cast<size_t>(y - dy) * stride + static_cast<size_t>(dest.left - dx) * 4, bytes);
  };
  if (dy > 0)
    for (int32_t y = dest.bottom - 1; y >= dest.top; --y) row(y);
  else
    for (int32_t y = dest.top; y < dest.bottom; ++y) row(y);
  Present(top, dest);
}

void GtkDriver::CursorChanged(const GXCURSORSTR* shown, bool waiting) {
  if (!OnUiThread()) return;
  GdkDisplay* display = gdk_display_get_default();
  GdkCursor* cursor = nullptr;
  GXCURSORIMAGE image{};
  if (waiting) {
    cursor = gdk_cursor_new_from_name(display, "wait");
  } else if (shown && gxCursorImage(shown, &image) && image.width > 0 && image.height > 0) {
    // The library's own picture of the cursor (its pixels are either clear
    // or opaque, so they need no premultiplying).
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
      cairo_surface_flush(surface);
      unsigned char* data = cairo_image_surface_get_data(surface);
      const int stride = cairo_image_surface_get_stride(surface);
      for (int32_t y = 0; y < image.height; ++y)
        std::memcpy(data + static_cast<size_t>(y) * stride, image.pixels + static_cast<size_t>(y) * image.width,
                    static_cast<size_t>(image.width) * 4);
      cairo_surface_mark_dirty(surface);
      // The picture is at the screen's scale already: the toolkit is told
      // so and takes the hot spot in logical pixels.
      cairo_surface_set_device_scale(surface, Scale(), Scale());
      cursor = gdk_cursor_new_from_surface(display, surface, double(image.hotX) / Scale(), double(image.hotY) / Scale());
    }
    cairo_surface_destroy(surface);
  }
  for (auto& [id, n] : natives_)
    if (n->area)
      if (GdkWindow* gw = gtk_widget_get_window(n->area)) gdk_window_set_cursor(gw, cursor);
  if (cursor) g_object_unref(cursor);
}

void GtkDriver::ImeSpot(HWND window, int32_t x, int32_t y, int32_t height) {
  if (!OnUiThread() || !im_) return;
  POINT at{};
  HWND top = TopLevelOf(window, &at);
  Native* n = Of(top);
  if (!n || n->area != imOwner_) return;
  const int32_t s = Scale();
  const GdkRectangle spot{Down(at.x + x, s), Down(at.y + y, s), 1, std::max(Up(height, s), 1)};
  gtk_im_context_set_cursor_location(im_, &spot);
}

bool GtkDriver::Paint() {
  RunLater();
  bool drew = false;
  std::vector<uint32_t> ids;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (auto& [id, n] : natives_)
      if (n->shown && n->backing && !cairo_region_is_empty(n->damage)) ids.push_back(id);
  }
  for (uint32_t id : ids) {
    std::vector<RECT> parts;
    HDC backing = nullptr;
    {
      std::lock_guard<std::recursive_mutex> lock(mutex_);
      Native* n = Of(HWND(id));
      if (!n) continue;
      const int count = cairo_region_num_rectangles(n->damage);
      for (int i = 0; i < count; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(n->damage, i, &r);
        parts.push_back(RECT{r.x, r.y, r.x + r.width, r.y + r.height});
      }
      cairo_region_destroy(n->damage);
      n->damage = cairo_region_create();
      backing = n->backing;
    }
    if (kvos::TraceOn())
      for (const RECT& r : parts)
        kvos::Trace("desktop: paints " + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                    std::to_string(r.right) + "," + std::to_string(r.bottom));
    const bool outer = !painting_;
    painting_ = true;
    PaintTopLevel(HWND(id), backing, parts.data(), static_cast<int32_t>(parts.size()));
    for (const RECT& r : parts) Present(HWND(id), r);
    if (outer) painting_ = false;
    drew = true;
  }
  // What the pass presented (and what window contexts drew meanwhile) goes
  // to the screen now.
  if (!painting_)
    for (auto& [id, n] : natives_) Show(*n);
  if (!drew && g_dumpAsked && !dumpPath_.empty()) {
    // What was last painted reaches the screen first, so that the screen
    // and the file show one state.
    for (auto& [id, n] : natives_)
      if (n->area)
        if (GdkWindow* gw = gtk_widget_get_window(n->area)) gdk_window_process_updates(gw, TRUE);
    gdk_display_sync(gdk_display_get_default());
    // SIGUSR1 leaves the screen as the damage painted it (to compare with a
    // paint of the whole tree); SIGUSR2 shows the paint written, so that
    // screen and file are one paint of one state even where a mark changes
    // each time it is painted.
    const bool show = g_dumpAsked == 2;
    g_dumpAsked = 0;
    Native* frame = Of(mnhWndFrame);
    std::vector<HWND> over;
    for (auto& [id, other] : natives_)
      if (other->shown && other->window != mnhWndFrame) over.push_back(other->window);
    if (HDC dc = DumpFramePaint(dumpPath_.c_str(), over)) {
      if (frame && frame->backing) {
        int32_t w = 0, h = 0, stride = 0, bw = 0, bh = 0, bstride = 0;
        const uint8_t* from = gxGetDCImage(dc, &w, &h, &stride);
        auto* to = const_cast<uint8_t*>(gxGetDCImage(frame->backing, &bw, &bh, &bstride));
        if (from && to && w == bw && h == bh && stride == bstride) {
          if (show) {
            std::memcpy(to, from, static_cast<size_t>(stride) * static_cast<size_t>(h));
            // The screen shows that paint now: nothing is left to paint anew.
            cairo_region_destroy(frame->damage);
            frame->damage = cairo_region_create();
          }
          // Shown as handed over, not taken for an expose to paint anew.
          Present(mnhWndFrame, RECT{0, 0, frame->width, frame->height});
          if (GdkWindow* gw = gtk_widget_get_window(frame->area)) gdk_window_process_updates(gw, TRUE);
          gdk_display_sync(gdk_display_get_default());
        }
      }
      gxDeleteDC(dc);
    }
  }
  return drew;
}

void GtkDriver::Wait(int32_t ms) {
  GMainContext* context = g_main_context_default();
  GSource* timeout = nullptr;
  if (ms > 0) {
    timeout = g_timeout_source_new(static_cast<guint>(ms));
    g_source_set_callback(timeout, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr, nullptr);
    g_source_attach(timeout, context);
  }
  g_main_context_iteration(context, ms != 0 ? TRUE : FALSE);
  for (int i = 0; i < 256 && g_main_context_pending(context); ++i) g_main_context_iteration(context, FALSE);
  if (timeout) {
    g_source_destroy(timeout);
    g_source_unref(timeout);
  }
  RunLater();
}

void GtkDriver::Wake() {
  const uint64_t one = 1;
  ssize_t written = write(wakeFd_, &one, sizeof one);
  (void)written;  // a full counter is still a wake
}

gboolean GtkDriver::OnWake(gint fd, GIOCondition, gpointer) {
  uint64_t count = 0;
  ssize_t got = read(fd, &count, sizeof count);
  (void)got;
  return G_SOURCE_CONTINUE;
}

gboolean GtkDriver::OnDraw(GtkWidget* area, cairo_t* cr, gpointer self) {
  auto* d = static_cast<GtkDriver*>(self);
  Native* n = d->OfWidget(area);
  if (!n || !n->backing) return TRUE;
  int32_t w = 0, h = 0, stride = 0;
  const uint8_t* pixels = gxGetDCImage(n->backing, &w, &h, &stride);
  if (!pixels) return TRUE;
  // What the toolkit draws beyond what we handed it was exposed on the
  // desktop (uncovered, mapped again): the backing surface shows it at
  // once, and the windows there paint it anew, as an invalidation would.
  if (cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr)) {
    if (clip->status == CAIRO_STATUS_SUCCESS) {
      cairo_region_t* exposed = cairo_region_create();
      const double s = d->Scale();
      for (int i = 0; i < clip->num_rectangles; ++i) {
        const cairo_rectangle_t& c = clip->rectangles[i];
        const int x0 = static_cast<int>(c.x * s), y0 = static_cast<int>(c.y * s);
        const cairo_rectangle_int_t r{x0, y0, static_cast<int>((c.x + c.width) * s + 0.999) - x0,
                                      static_cast<int>((c.y + c.height) * s + 0.999) - y0};
        cairo_region_union_rectangle(exposed, &r);
      }
      cairo_region_t* handed = cairo_region_copy(n->presented);
      cairo_region_subtract(n->presented, exposed);
      cairo_region_subtract(exposed, handed);
      cairo_region_destroy(handed);
      if (!cairo_region_is_empty(exposed)) {
        std::lock_guard<std::recursive_mutex> lock(d->mutex_);
        cairo_region_union(n->damage, exposed);
        if (kvos::TraceOn()) {
          cairo_rectangle_int_t box;
          cairo_region_get_extents(exposed, &box);
          kvos::Trace("desktop: exposed " + std::to_string(box.x) + "," + std::to_string(box.y) + "," +
                      std::to_string(box.x + box.width) + "," + std::to_string(box.y + box.height));
        }
      }
      cairo_region_destroy(exposed);
    }
    cairo_rectangle_list_destroy(clip);
  }
  cairo_surface_t* image = cairo_image_surface_create_for_data(const_cast<uint8_t*>(pixels), CAIRO_FORMAT_ARGB32,
                                                               w, h, stride);
  // One backing pixel on one pixel of the screen.
  cairo_surface_set_device_scale(image, d->Scale(), d->Scale());
  cairo_set_source_surface(cr, image, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_surface_destroy(image);
  return TRUE;
}

gboolean GtkDriver::OnConfigure(GtkWidget* top, GdkEventConfigure* e, gpointer self) {
  auto* d = static_cast<GtkDriver*>(self);
  Native* n = d->OfWidget(top);
  if (!n) return FALSE;
  const int32_t s = d->Scale();
  const RECT now{e->x * s, e->y * s, (e->x + e->width) * s, (e->y + e->height) * s};
  const RECT was = n->placed;
  if (now.left == was.left && now.top == was.top && now.right == was.right && now.bottom == was.bottom)
    return FALSE;
  n->placed = now;
  const HWND window = n->window;
  const bool moved = now.left != was.left || now.top != was.top;
  const bool sized = (now.right - now.left) != (was.right - was.left) || (now.bottom - now.top) != (was.bottom - was.top);
  const int32_t width = now.right - now.left, height = now.bottom - now.top;
  d->Resize(*n, width, height);
  d->applying_ = true;
  MoveWindow(window, now.left, now.top, width, height, 1);
  d->applying_ = false;
  if (moved) d->Post(window, WM_MOVE, 0, PackPoint(now.left, now.top));
  if (sized) d->Post(window, WM_SIZE, n->maximized ? kSizeMaximized : kSizeRestored, PackPoint(width, height));
  return FALSE;
}

gboolean GtkDriver::OnDelete(GtkWidget* top, GdkEvent*, gpointer self) {
  auto* d = static_cast<GtkDriver*>(self);
  if (Native* n = d->OfWidget(top)) d->Post(n->window, WM_CLOSE, 0, 0);
  return TRUE;  // the window procedure decides whether it closes
}

gboolean GtkDriver::OnState(GtkWidget* top, GdkEventWindowState* e, gpointer self) {
  auto* d = static_cast<GtkDriver*>(self);
  Native* n = d->OfWidget(top);
  if (!n) return FALSE;
  const bool iconic = (e->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  const bool maximized = (e->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  const HWND window = n->window;
  if (iconic != n->iconic || maximized != n->maximized) {
    const uint32_t bits = (iconic ? WS_MINIMIZE : 0) | (maximized && !iconic ? WS_MAXIMIZE : 0);
    // The desktop has done it already: the window takes the state and
    // hears its new size (a frame's procedure hands system commands on to
    // its active document, so none is sent for the desktop's own change).
    gxSetWindowStyleBits(window, WS_MINIMIZE | WS_MAXIMIZE, bits);
    if (iconic != n->iconic)
      d->Post(window, WM_SIZE, iconic ? kSizeMinimized : maximized ? kSizeMaximized : kSizeRestored,
              PackPoint(n->width, n->height));
  }
  n->iconic = iconic;
  n->maximized = maximized;
  return FALSE;
}

gboolean GtkDriver::OnFocus(GtkWidget* top, GdkEventFocus* e, gpointer self) {
  auto* d = static_cast<GtkDriver*>(self);
  Native* n = d->OfWidget(top);
  if (!n) return FALSE;
  const HWND window = n->window;
  const bool in = e->in != 0;
  d->Post(window, kMsgActivate, in ? 1 : 0, 0);
  d->Post(window, WM_NCACTIVATE, in ? 1 : 0, 0);
  if (d->im_) {
    if (in) {
      gtk_im_context_set_client_window(d->im_, gtk_widget_get_window(n->area));
      d->imOwner_ = n->area;
      gtk_im_context_focus_in(d->im_);
    } else if (d->imOwner_ == n->area) {
      gtk_im_context_focus_out(d->im_);
    }
  }
  // The keyboard focus follows the activation: the window of this
  // top-level that had it gets it back, else the top-level itself.
  d->Later([window, in] {
    if (!IsWindow(window)) return;
    HWND focus = GetFocus();
    const bool inside = focus && TopLevelOf(focus, nullptr) == window;
    if (in) {
      if (inside) SendMessage(focus, WM_SETFOCUS, 0, 0);
      else SetFocus(window);
    } else if (inside) {
      SendMessage(focus, WM_KILLFOCUS, 0, 0);
    }
  });
  return FALSE;
}

void GtkDriver::KeyState(guint state) {
  inputKeys_ = ((state & GDK_SHIFT_MASK) ? kInputShift : 0u) | ((state & GDK_CONTROL_MASK) ? kInputControl : 0u) |
               ((state & GDK_MOD1_MASK) ? kInputAlt : 0u);
}

WPARAM MouseKeys(guint state) {
  WPARAM keys = 0;
  if (state & GDK_BUTTON1_MASK) keys |= kMkLButton;
  if (state & GDK_BUTTON3_MASK) keys |= kMkRButton;
  if (state & GDK_BUTTON2_MASK) keys |= kMkMButton;
  if (state & GDK_SHIFT_MASK) keys |= kMkShift;
  if (state & GDK_CONTROL_MASK) keys |= kMkControl;
  return keys;
}

HWND GtkDriver::PointerTarget(Native& n, double x, double y, POINT* local) {
  const POINT at{Device(x), Device(y)};
  HWND capture = gxGetCapture();
  if (capture && IsWindow(capture)) {
    POINT offset{};
    if (TopLevelOf(capture, &offset) == n.window) {
      *local = POINT{at.x - offset.x, at.y - offset.y};
      return capture;
    }
  }
  return WindowAt(n.window, at, local);
}

gboolean GtkDriver::OnButton(GtkWidget* area, GdkEventButton* e, gpointer self) {
  auto* d = static_cast<GtkDriver*>(self);
  Native* n = d->OfWidget(area);
  if (!n) return FALSE;
  // The desktop's own double and triple presses: ours are counted below
  // with its settings.
  if (e->type == GDK_2BUTTON_PRESS || e->type == GDK_3BUTTON_PRESS) return TRUE;
  if (e->button < 1 || e->button > 3) return FALSE;
  d->KeyState(e->state);
  gtk_widget_grab_focus(area);
  POINT local{};
  const HWND target = d->PointerTarget(*n, e->x, e->y, &local);
  if (!target) return TRUE;
  const bool down = e->type == GDK_BUTTON_PRESS;
  // The state a message carries is the one after the event.
  WPARAM keys = MouseKeys(e->state);
  const WPARAM bit = e->button == 1 ? kMkLButton : e->button == 3 ? kMkRButton : kMkMButton;
  keys = down ? keys | bit : keys & ~bit;
  uint32_t message = 0;
  if (down) {
    // A second press soon after the first and near it, by the desktop's
    // settings, is a double click (the library's classes all take them).
    Press& p = d->press_;
    const double dx = e->x - p.x, dy = e->y - p.y;
    const bool twice = !p.counted && p.button == e->button && p.window == target.id &&
                       e->time - p.time <= d->doubleTime_ &&
                       dx * dx + dy * dy <= double(d->doubleDistance_) * d->doubleDistance_;
    p = Press{e->button, target.id, e->x, e->y, e->time, twice};
    // A press gives the window under the pointer the keyboard focus.
    d->Later([target] {
      if (IsWindow(target) && GetFocus() != target) SetFocus(target);
    });
    if (e->button == 1) message = twice ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
    else if (e->button == 3) message = twice ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN;
    else message = twice ? kMsgMButtonDbl : kMsgMButtonDown;
  } else {
    message = e->button == 1 ? WM_LBUTTONUP : e->button == 3 ? WM_RBUTTONUP : kMsgMButtonUp;
  }
  d->PostInput(target, message, keys, PackPoint(local.x, local.y));
  if (kvos::TraceOn()) {
    char16_t name[64] = {};
    GetClassName(target, name, 64);
    kvos::Trace("desktop: message " + std::to_string(message) + " at " + std::to_string(local.x) + "," +
              std::to_string(local.y) + " to " + kvos::ToUtf8(name) + " " + std::to_string(gxGetWindowId(target)));
  }
  return TRUE;
}

gboolean GtkDriver::OnMotion(GtkWidget* area, GdkEventMotion* e, gpointer self) {
  auto* d = static_cast<GtkDriver*>(self);
  Native* n = d->OfWidget(area);
  if (!n) return FALSE;
  d->KeyState(e->state);
  POINT local{};
  const HWND target = d->PointerTarget(*n, e->x, e->y, &local);
  if (!target) return TRUE;
  if (n->hover && n->hover != target) d->Post(n->hover, kMsgMouseLeave, 0, 0);
  // A move starts a new rest: the window under the pointer hears
  // WM_MOUSEHOVER once the pointer has stayed there for the hover time.
  const int32_t still = d->doubleDistance_ * d->Scale();  // the desktop's distance is in logical pixels
  if (n->hover != target || std::abs(local.x - n->restAt.x) > still || std::abs(local.y - n->restAt.y) > still) {
    n->restAt = local;
    n->hoverTold = false;
  }
  n->hover = target;
  if (n->restTimer) g_source_remove(n->restTimer);
  n->restTimer = n->hoverTold ? 0 : g_timeout_add(d->hoverTime_, OnRest, n);
  d->PostInput(target, WM_MOUSEMOVE, MouseKeys(e->state), PackPoint(local.x, local.y));
  return TRUE;
}

gboolean GtkDriver::OnRest(gpointer data) {
  auto* n = static_cast<Native*>(data);
  n->restTimer = 0;
  if (!g_driver || !n->hover || n->hoverTold) return G_SOURCE_REMOVE;
  n->hoverTold = true;
  const HWND window = n->hover;
  const WPARAM keys = 0;
  if (kvos::TraceOn()) {
    char16_t name[64] = {};
    GetClassName(window, name, 64);
    kvos::Trace("desktop: hover " + kvos::ToUtf8(name) + " at " + std::to_string(n->restAt.x) + "," +
                std::to_string(n->restAt.y));
  }
  g_driver->Post(window, kMsgMouseHover, keys, PackPoint(n->restAt.x, n->restAt.y));
  g_driver->Wake();
  return G_SOURCE_REMOVE;
}

gboolean GtkDriver::OnCrossing(GtkWidget* area, GdkEventCrossing* e, gpointer self) {
  auto* d = static_cast<GtkDriver*>(self);
  Native* n = d->OfWidget(area);
  if (!n) return FALSE;
  if (e->type == GDK_LEAVE_NOTIFY && n->hover && !gxGetCapture()) {
    d->Post(n->hover, kMsgMouseLeave, 0, 0);
    n->hover = HWND();
    if (n->restTimer) g_source_remove(n->restTimer);
    n->restTimer = 0;
  }
  return FALSE;
}

gboolean GtkDriver::OnScroll(GtkWidget* area, GdkEventScroll* e, gpointer self) {
  auto* d = static_cast<GtkDriver*>(self);
  Native* n = d->OfWidget(area);
  if (!n) return FALSE;
  d->KeyState(e->state);
  POINT local{};
  const HWND under = d->PointerTarget(*n, e->x, e->y, &local);
  // The wheel turns for the window with the keyboard focus, as the
  // library's windows expect, or the one under the pointer.
  HWND focus = GetFocus();
  const HWND target = focus && TopLevelOf(focus, nullptr) == n->window ? focus : under;
  if (kvos::TraceOn()) {
    char16_t name[64] = {};
    if (target) GetClassName(target, name, 64);
    kvos::Trace("desktop: wheel " + std::to_string(static_cast<int>(e->direction)) + " to " + kvos::ToUtf8(name));
  }
  if (!target) return TRUE;
  int32_t delta = 0;
  uint32_t message = WM_MOUSEWHEEL;
  switch (e->direction) {
    case GDK_SCROLL_UP: delta = GX_WHEEL_DELTA; break;
    case GDK_SCROLL_DOWN: delta = -GX_WHEEL_DELTA; break;
    case GDK_SCROLL_LEFT: delta = -GX_WHEEL_DELTA; message = kMsgHWheel; break;
    case GDK_SCROLL_RIGHT: delta = GX_WHEEL_DELTA; message = kMsgHWheel; break;
    default: return TRUE;
  }
  // The point of a wheel message is on the screen.
  RECT top{};
  GetWindowRect(n->window, &top);
  const WPARAM wParam = (static_cast<WPARAM>(static_cast<uint16_t>(static_cast<int16_t>(delta))) << 16) |
                        (MouseKeys(e->state) & 0xFFFF);
  d->PostInput(target, message, wParam, PackPoint(top.left + d->Device(e->x), top.top + d->Device(e->y)));
  return TRUE;
}

// The virtual-key code of a key symbol; 0 for a key the library has none
// for (a dead key, a compose key: the input method takes those).
uint32_t VirtualKey(guint keyval) {
  if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return 'A' + (keyval - GDK_KEY_a);
  if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return 'A' + (keyval - GDK_KEY_A);
  if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return '0' + (keyval - GDK_KEY_0);
  if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9) return 0x60 + (keyval - GDK_KEY_KP_0);
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F24) return 0x70 + (keyval - GDK_KEY_F1);
  switch (keyval) {
    case GDK_KEY_BackSpace: return 0x08;
    case GDK_KEY_Tab: case GDK_KEY_ISO_Left_Tab: return 0x09;
    case GDK_KEY_Return: case GDK_KEY_KP_Enter: return 0x0D;
    case GDK_KEY_Shift_L: case GDK_KEY_Shift_R: return 0x10;
    case GDK_KEY_Control_L: case GDK_KEY_Control_R: return 0x11;
    case GDK_KEY_Alt_L: case GDK_KEY_Alt_R: case GDK_KEY_ISO_Level3_Shift: return 0x12;
    case GDK_KEY_Pause: return 0x13;
    case GDK_KEY_Caps_Lock: return 0x14;
    case GDK_KEY_Escape: return 0x1B;
    case GDK_KEY_space: case GDK_KEY_KP_Space: return 0x20;
    case GDK_KEY_Page_Up: case GDK_KEY_KP_Page_Up: return 0x21;
    case GDK_KEY_Page_Down: case GDK_KEY_KP_Page_Down: return 0x22;
    case GDK_KEY_End: case GDK_KEY_KP_End: return 0x23;
    case GDK_KEY_Home: case GDK_KEY_KP_Home: return 0x24;
    case GDK_KEY_Left: case GDK_KEY_KP_Left: return 0x25;
    case GDK_KEY_Up: case GDK_KEY_KP_Up: return 0x26;
    case GDK_KEY_Right: case GDK_KEY_KP_Right: return 0x27;
    case GDK_KEY_Down: case GDK_KEY_KP_Down: return 0x28;
    case GDK_KEY_Insert: case GDK_KEY_KP_Insert: return 0x2D;
    case GDK_KEY_Delete: case GDK_KEY_KP_Delete: return 0x2E;
    case GDK_KEY_Menu: return 0x5D;
    case GDK_KEY_KP_Multiply: return 0x6A;
    case GDK_KEY_KP_Add: return 0x6B;
    case GDK_KEY_KP_Subtract: return 0x6D;
    case GDK_KEY_KP_Decimal: return 0x6E;
    case GDK_KEY_KP_Divide: return 0x6F;
    case GDK_KEY_semicolon: case GDK_KEY_colon: return 0xBA;
    case GDK_KEY_equal: case GDK_KEY_plus: return 0xBB;
    case GDK_KEY_comma: case GDK_KEY_less: return 0xBC;
    case GDK_KEY_minus: case GDK_KEY_underscore: return 0xBD;
    case GDK_KEY_period: case GDK_KEY_greater: return 0xBE;
    case GDK_KEY_slash: case GDK_KEY_question: return 0xBF;
    case GDK_KEY_grave: case GDK_KEY_asciitilde: return 0xC0;
    case GDK_KEY_bracketleft: case GDK_KEY_braceleft: return 0xDB;
    case GDK_KEY_backslash: case GDK_KEY_bar: return 0xDC;
    case GDK_KEY_bracketright: case GDK_KEY_braceright: return 0xDD;
    case GDK_KEY_apostrophe: case GDK_KEY_quotedbl: return 0xDE;
    default: return 0;
  }
}

// The window keys go to: the focus when it is in this top-level, else the
// top-level.
HWND KeyTarget(HWND top) {
  HWND focus = GetFocus();
  return focus && TopLevelOf(focus, nullptr) == top ? focus : top;
}

gboolean GtkDriver::OnKey(GtkWidget* top, GdkEventKey* e, gpointer self) {
  auto* d = static_cast<GtkDriver*>(self);
  Native* n = d->OfWidget(top);
  if (!n) return FALSE;
  const bool down = e->type == GDK_KEY_PRESS;
  guint state = e->state;
  // The modifier's own key changes the state the message is read with.
  const uint32_t vk = VirtualKey(e->keyval);
  if (vk == 0x10) state = down ? state | GDK_SHIFT_MASK : state & ~GDK_SHIFT_MASK;
  if (vk == 0x11) state = down ? state | GDK_CONTROL_MASK : state & ~GDK_CONTROL_MASK;
  if (vk == 0x12 && e->keyval != GDK_KEY_ISO_Level3_Shift) state = down ? state | GDK_MOD1_MASK : state & ~GDK_MOD1_MASK;
  d->KeyState(state);
  const HWND target = KeyTarget(n->window);
  if (kvos::TraceOn()) {
    char16_t name[64] = {};
    GetClassName(target, name, 64);
    kvos::Trace(std::string("desktop: key ") + (down ? "down " : "up ") + std::to_string(vk) + " (" +
              std::to_string(e->keyval) + ") to " + kvos::ToUtf8(name));
  }
  // The caret is where composed text goes.
  const GXTESTCARET caret = gxTestCaret();
  if (caret.exists && caret.owner)
    d->ImeSpot(caret.owner, caret.x, caret.y, caret.imeHeight > 0 ? caret.imeHeight : caret.height);
  const bool alt = (state & GDK_MOD1_MASK) != 0;
  const LPARAM lParam = static_cast<LPARAM>(1 | (static_cast<uint32_t>(e->hardware_keycode & 0xFF) << 16) |
                                            (down ? 0u : 0xC0000000u) | (alt ? 0x20000000u : 0u));
  const bool control = (state & GDK_CONTROL_MASK) != 0;
  if (vk) d->PostInput(target, down ? (alt ? kMsgSysKeyDown : WM_KEYDOWN) : (alt ? kMsgSysKeyUp : kMsgKeyUp), vk, lParam);
  // Characters come from the input method (dead keys, compose, AltGr);
  // shortcuts with Control or Alt type nothing.
  if (!control && !alt && d->im_ && d->imOwner_ == n->area && gtk_im_context_filter_keypress(d->im_, e))
    return TRUE;
  if (down && !alt) {
    uint32_t ch = 0;
    switch (e->keyval) {
      case GDK_KEY_BackSpace: ch = 8; break;
      case GDK_KEY_Tab: case GDK_KEY_ISO_Left_Tab: ch = 9; break;
      case GDK_KEY_Return: case GDK_KEY_KP_Enter: ch = 13; break;
      case GDK_KEY_Escape: ch = 27; break;
      default:
        if (control && vk >= 'A' && vk <= 'Z') ch = vk - 'A' + 1;  // the control characters
        break;
    }
    if (ch) d->PostInput(target, WM_CHAR, ch, lParam);
  }
  return TRUE;
}

void GtkDriver::OnCommit(GtkIMContext*, const char* text, gpointer self) {
  auto* d = static_cast<GtkDriver*>(self);
  Native* n = d->OfWidget(d->imOwner_);
  if (!n || !text) return;
  const HWND target = KeyTarget(n->window);
  if (kvos::TraceOn()) kvos::Trace(std::string("desktop: typed \"") + text + "\"");
  for (char16_t unit : kvos::ToUtf16(text)) d->Post(target, WM_CHAR, unit, 1);
}

}  // namespace

void AfterDispatch(std::function<void()> f) {
  if (g_driver) g_driver->Later(std::move(f));
}

}  // namespace gxw

// The module's entry: the window library loads this module only when a
// display is named, so a headless run never loads the toolkit.
extern "C" GXAPI gxw::Driver* gxDesktopDriverStart() {
  auto driver = std::make_unique<gxw::GtkDriver>();
  if (!driver->Start()) return nullptr;
  return driver.release();
}
