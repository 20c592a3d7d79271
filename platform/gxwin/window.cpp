// The in-memory window model: classes, windows with extra slots and
// properties, messages routed through the per-thread queues, timers, the
// idle procedure and the pump.
#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "gxwin/display.h"
#include "gxwin/dlgitems.h"
#include "gxwin/frameui.h"
#include "gxwin/gdi.h"
#include "gxwin/keys.h"
#include "gxwin/menubar.h"
#include "gxwin/gxtest.h"
#include "gxwin/scrollbar.h"
#include "gxwin/winregion.h"
#include "gxwin/propsheet.h"
#include "driver.h"
#include "internal.h"
#include "kvos/clock.h"
#include "kvos/msgqueue.h"
#include "kvos/trace.h"

namespace {

struct ClassRec {
  std::u16string name;
  WNDPROC proc = nullptr;
  int32_t slots = 0;
  uint32_t style = 0;
  HINSTANCE instance = nullptr;
  uint32_t background = 0;  // system colour index + 1, 0 none
};

struct Window {
  uint32_t id = 0;
  std::u16string className;
  WNDPROC proc = nullptr;
  uint32_t parent = 0;
  std::vector<uint32_t> children;
  std::vector<intptr_t> slots;
  std::vector<std::pair<std::u16string, intptr_t>> props;
  std::u16string text;
  RECT rect{};
  uint32_t queue = 0;
  intptr_t ctrlId = 0;
  uint32_t style = 0;  // WS_* of the window (WS_MINIMIZE while minimised)
  bool destroying = false;
  // The update area: a region in client coordinates (null while nothing
  // is to be painted), and whether the background is to be erased when it
  // is painted.
  bool invalid = false, erase = false;
  HRGN update = nullptr;
  HRGN region = nullptr;  // the window's clipping region (gxSetWindowRgn), owned
};

std::recursive_mutex g_mutex;
std::map<std::u16string, ClassRec, std::less<>> g_classes;  // by folded name
std::unordered_map<uint32_t, std::shared_ptr<Window>> g_windows;
uint32_t g_nextId = 0x10000;  // ids never look like small integers
// The idle procedure: set on every edit that queues a refresh, so it is an
// atomic of its own rather than one more turn of the window lock.
std::atomic<GXIDLEPROC> g_idle{nullptr};
uint32_t g_focus = 0;  // the window with the keyboard focus, 0 none

// The window of an id (lock held), or null. The record stays while the
// lock is held; a caller that runs a procedure keeps a reference (Find).
Window* Lookup(uint32_t id) {
  auto it = g_windows.find(id);
  return it == g_windows.end() ? nullptr : it->second.get();
}

std::shared_ptr<Window> Find(HWND h) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  auto it = g_windows.find(h.id);
  return it == g_windows.end() ? nullptr : it->second;
}

// The procedure of a window, read under the lock (null for none).
WNDPROC ProcOf(uint32_t id, uint32_t* queue) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  const Window* w = Lookup(id);
  if (!w) return nullptr;
  if (queue) *queue = w->queue;
  return w->proc;
}

RECT ClientOf(const Window& w);
void AddDamage(const Window& w, const RECT& part);

LRESULT Deliver(const kvos::Msg& m) {
  if (m.message == gxw::kMsgInputState) {
    gxSetKeyState(GX_VK_SHIFT, (m.wParam & gxw::kInputShift) ? 1 : 0);
    gxSetKeyState(GX_VK_CONTROL, (m.wParam & gxw::kInputControl) ? 1 : 0);
    gxSetKeyState(GX_VK_MENU, (m.wParam & gxw::kInputAlt) ? 1 : 0);
    return 0;
  }
  WNDPROC proc = ProcOf(m.hwnd, nullptr);
  if (!proc) return 0;
  // A key press takes the key path: the frame's shortcuts come first. A
  // press the menus or a shortcut took types nothing: the character the
  // desktop makes of it is not delivered (a letter that picks a menu item
  // must not land in the text being edited).
  static thread_local bool keyTaken = false;
  if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
    const BOOL taken = gxKeyPress(HWND(m.hwnd), m.message, m.wParam, m.lParam);
    keyTaken = taken != 0;
    return taken;
  }
  if (m.message == WM_CHAR) {
    if (keyTaken) return 0;
  } else {
    keyTaken = false;
  }
  // A press outside the open menus closes them and goes no further.
  if (gxMenuBarMouse(HWND(m.hwnd), m.message)) return 0;
  return proc(HWND(m.hwnd), m.message, m.wParam, m.lParam);
}

}  // namespace

namespace gxw {
void EnsureDispatcher() { kvos::SetDispatcher(Deliver); }
}  // namespace gxw

BOOL gxRegisterClass(const GXWNDCLASS* cls) {
  if (!cls || !cls->className || !cls->className[0]) return 0;
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  std::u16string key = gxw::FoldName(cls->className);
  if (g_classes.count(key)) return 0;
  ClassRec rec;
  rec.name = cls->className;
  rec.proc = cls->proc ? cls->proc : DefWindowProc;
  rec.slots = std::max(cls->windowSlots, 0);
  rec.style = cls->style;
  rec.instance = cls->instance;
  rec.background = cls->background;
  g_classes[key] = rec;
  return 1;
}

BOOL gxUnregisterClass(const char16_t* className) {
  if (!className) return 0;
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  auto it = g_classes.find(gxw::FoldedName(className).view());
  if (it == g_classes.end()) return 0;
  g_classes.erase(it);
  return 1;
}

BOOL gxClassExists(const char16_t* className) {
  if (!className) return 0;
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  return g_classes.find(gxw::FoldedName(className).view()) != g_classes.end() ? 1 : 0;
}

HWND gxCreateWindow(const char16_t* className, const char16_t* title, uint32_t style, const RECT* rect, HWND parent,
                    intptr_t id, HINSTANCE instance, void* createParam) {
  gxw::EnsureDispatcher();
  auto w = std::make_shared<Window>();
  {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (!className) return HWND();
    auto it = g_classes.find(gxw::FoldedName(className).view());
    if (it == g_classes.end()) return HWND();
    if (parent && !g_windows.count(parent.id)) return HWND();
    w->id = g_nextId++;
    w->className = it->second.name;
    w->proc = it->second.proc;
    w->slots.assign(static_cast<size_t>(it->second.slots), 0);
    w->parent = parent.id;
    w->text = title ? title : u"";
    if (rect) w->rect = *rect;
    w->queue = kvos::CurrentQueueId();
    w->ctrlId = id;
    w->style = style;
    g_windows[w->id] = w;
    if (parent) g_windows[parent.id]->children.push_back(w->id);
  }
  HWND h(w->id);
  if (!parent) gxw::CurrentDriver().TopLevelCreated(h);
  if (w->proc(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(createParam)) == -1) {
    DestroyWindow(h);
    return HWND();
  }
  if (!parent && (style & WS_VISIBLE)) gxw::CurrentDriver().TopLevelShown(h, SW_SHOW);
  return h;
}

uint32_t gxw::WindowStyle(HWND window) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  const Window* w = Lookup(window.id);
  return w ? w->style : 0;
}

uint32_t gxGetWindowStyle(HWND window) { return gxw::WindowStyle(window); }

uint32_t gxSetWindowStyleBits(HWND window, uint32_t mask, uint32_t bits) {
  std::shared_ptr<Window> w = Find(window);
  if (!w) return 0;
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  const uint32_t before = w->style;
  w->style = (w->style & ~mask) | (bits & mask);
  return before;
}

WNDPROC gxSetWindowProc(HWND window, WNDPROC proc) {
  if (!proc) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  Window* w = Lookup(window.id);
  if (!w) return nullptr;
  WNDPROC old = w->proc;
  w->proc = proc;
  return old;
}

BOOL IsIconic(HWND window) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  const Window* w = Lookup(window.id);
  return w && (w->style & WS_MINIMIZE) ? 1 : 0;
}

BOOL IsZoomed(HWND window) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  const Window* w = Lookup(window.id);
  return w && (w->style & WS_MAXIMIZE) ? 1 : 0;
}

BOOL IsWindowVisible(HWND window) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  const Window* w = Lookup(window.id);
  return w && (w->style & WS_VISIBLE) ? 1 : 0;
}

namespace {

// ShowWindow's change of the style bits (lock held).
void ApplyShow(Window& w, int32_t command) {
  constexpr uint32_t kSized = WS_MINIMIZE | WS_MAXIMIZE;
  switch (command) {
    case SW_HIDE:
      w.style &= ~static_cast<uint32_t>(WS_VISIBLE);
      break;
    case SW_MINIMIZE:
      w.style = (w.style & ~kSized) | WS_MINIMIZE | WS_VISIBLE;
      break;
    case SW_SHOWMAXIMIZED:
      w.style = (w.style & ~kSized) | WS_MAXIMIZE | WS_VISIBLE;
      break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
      w.style = (w.style & ~kSized) | WS_VISIBLE;
      break;
    case SW_SHOW:
      w.style |= WS_VISIBLE;
      break;
    default:
      break;
  }
}

}  // namespace

BOOL ShowWindow(HWND window, int32_t command) {
  BOOL was = 0;
  bool top = false;
  {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    Window* w = Lookup(window.id);
    if (!w) return 0;
    was = (w->style & WS_MINIMIZE) ? 1 : 0;
    const uint32_t before = w->style & WS_VISIBLE;
    ApplyShow(*w, command);
    top = w->parent == 0;
    if (!top && before != (w->style & WS_VISIBLE)) {
      if (Window* p = Lookup(w->parent)) AddDamage(*p, w->rect);
    }
  }
  if (top) gxw::CurrentDriver().TopLevelShown(window, command);
  return was;
}

BOOL BringWindowToTop(HWND window) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  auto it = g_windows.find(window.id);
  if (it == g_windows.end()) return 0;
  if (!it->second->parent) {
    gxw::CurrentDriver().TopLevelRaised(window);
    return 1;
  }
  auto p = g_windows.find(it->second->parent);
  if (p == g_windows.end()) return 1;
  auto& c = p->second->children;
  c.erase(std::remove(c.begin(), c.end(), window.id), c.end());
  c.push_back(window.id);
  // What the window covers now is shown over its siblings.
  if (gxw::OnDisplay()) AddDamage(*it->second, ClientOf(*it->second));
  return 1;
}

BOOL gxSendWindowToBottom(HWND window) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  auto it = g_windows.find(window.id);
  if (it == g_windows.end()) return 0;
  auto p = g_windows.find(it->second->parent);
  if (p == g_windows.end()) return 1;
  auto& c = p->second->children;
  c.erase(std::remove(c.begin(), c.end(), window.id), c.end());
  c.insert(c.begin(), window.id);
  return 1;
}

namespace gxw {
void SetWindowId(HWND window, intptr_t id) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  if (Window* w = Lookup(window.id)) w->ctrlId = id;
}
}  // namespace gxw

BOOL DestroyWindow(HWND window) {
  std::shared_ptr<Window> w = Find(window);
  if (!w || w->destroying) return 0;
  w->destroying = true;
  gxw::ClipboardWindowGone(window);
  if (w->proc) w->proc(window, WM_DESTROY, 0, 0);
  std::vector<uint32_t> kids;
  {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    kids = w->children;
  }
  for (uint32_t k : kids) DestroyWindow(HWND(k));
  kvos::KillWindowTimers(window.id);
  if (!w->parent) gxw::CurrentDriver().TopLevelDestroyed(window);
  gxw::ForgetTipOwner(window);
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  if (w->parent) {
    auto p = g_windows.find(w->parent);
    if (p != g_windows.end()) {
      auto& c = p->second->children;
      c.erase(std::remove(c.begin(), c.end(), w->id), c.end());
    }
  }
  if (w->region) gxDeleteRgn(w->region);
  w->region = nullptr;
  if (w->update) gxDeleteRgn(w->update);
  w->update = nullptr;
  w->invalid = false;
  g_windows.erase(w->id);
  if (g_focus == w->id) g_focus = 0;
  if (mnhWndFrame == window) mnhWndFrame = HWND();
  if (mnhWndMDIClient == window) mnhWndMDIClient = HWND();
  return 1;
}

BOOL IsWindow(HWND window) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  return Lookup(window.id) ? 1 : 0;
}

HWND GetParent(HWND window) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  const Window* w = Lookup(window.id);
  return w ? HWND(w->parent) : HWND();
}

intptr_t gxGetWindowId(HWND window) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  const Window* w = Lookup(window.id);
  return w ? w->ctrlId : 0;
}

BOOL gxSetWindowId(HWND window, intptr_t id) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  Window* w = Lookup(window.id);
  if (!w) return 0;
  w->ctrlId = id;
  return 1;
}

int32_t GetClassName(HWND window, char16_t* buffer, int32_t size) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  const Window* w = Lookup(window.id);
  return gxw::CopyOut(w ? std::u16string_view(w->className) : std::u16string_view(), buffer, size);
}

int32_t GetWindowText(HWND window, char16_t* buffer, int32_t size) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  const Window* w = Lookup(window.id);
  return gxw::CopyOut(w ? std::u16string_view(w->text) : std::u16string_view(), buffer, size);
}

namespace {

BOOL StoreWindowText(HWND window, const char16_t* text) {
  std::u16string title;
  {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    Window* w = Lookup(window.id);
    if (!w) return 0;
    w->text = text ? text : u"";
    if (w->parent) return 1;
    title = w->text;
  }
  gxw::CurrentDriver().TopLevelTitle(window, title);
  return 1;
}

}  // namespace

// The window's procedure hears of its new text (WM_SETTEXT); the default
// procedure stores it, so a procedure that takes the message for itself
// decides whether the text changes.
BOOL SetWindowText(HWND window, const char16_t* text) {
  if (!IsWindow(window)) return 0;
  return SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : u"")) ? 1 : 0;
}

const HWND* gxGetChildren(HWND window, int32_t* count) {
  thread_local std::vector<HWND> out;
  out.clear();
  {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (const Window* w = Lookup(window.id))
      for (uint32_t k : w->children) out.push_back(HWND(k));
  }
  if (count) *count = static_cast<int32_t>(out.size());
  out.push_back(HWND());
  return out.data();
}

namespace {
void Place(Window& w, const RECT& rect);
}  // namespace

void gxw::PlaceWindows(const Placement* items, size_t count) {
  std::vector<std::pair<HWND, int32_t>> tops;
  {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    for (size_t i = 0; i < count; ++i) {
      Window* w = Lookup(items[i].window.id);
      if (!w) continue;
      Place(*w, items[i].rect);
      if (items[i].show >= 0) {
        if (OnDisplay()) AddDamage(*w, ClientOf(*w));
        ApplyShow(*w, items[i].show);
        if (!w->parent) tops.emplace_back(items[i].window, items[i].show);
      }
    }
  }
  for (const auto& [top, show] : tops) CurrentDriver().TopLevelShown(top, show);
}

BOOL MoveWindow(HWND window, int32_t x, int32_t y, int32_t width, int32_t height, BOOL /*repaint*/) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  Window* w = Lookup(window.id);
  if (!w) return 0;
  Place(*w, RECT{x, y, x + width, y + height});
  return 1;
}

namespace {

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  return Empty(r) ? RECT{} : r;
}

// The client area: the window's rectangle less the parts the library draws
// along its right and bottom edges.
RECT ClientOf(const Window& w) {
  const RECT in = gxw::OwnPartsInsets(w.style);
  return RECT{0, 0, std::max(0, w.rect.right - w.rect.left - in.right),
              std::max(0, w.rect.bottom - w.rect.top - in.bottom)};
}

// The top-level a window belongs to and the window's offset in its client
// area (lock held); 0 for a window not in the table.
uint32_t TopOf(uint32_t id, POINT* offset) {
  POINT at{0, 0};
  for (int depth = 0; id && depth < 256; ++depth) {
    auto it = g_windows.find(id);
    if (it == g_windows.end()) return 0;
    if (!it->second->parent) {
      if (offset) *offset = at;
      return id;
    }
    at.x += it->second->rect.left;
    at.y += it->second->rect.top;
    id = it->second->parent;
  }
  return 0;
}

// On a display: a part of a window (its client coordinates) is to be shown
// anew, so its top-level's backing surface is damaged there (lock held).
// Headless nothing keeps an image, so nothing is damaged.
void AddDamage(const Window& w, const RECT& part) {
  if (!gxw::OnDisplay()) return;
  const RECT r = Intersect(part, ClientOf(w));
  if (Empty(r)) return;
  // A window that is not shown, or whose parent is not, shows nothing.
  for (const Window* c = &w; c; c = c->parent ? Lookup(c->parent) : nullptr)
    if (!(c->style & WS_VISIBLE)) return;
  POINT at{};
  const uint32_t top = TopOf(w.id, &at);
  if (!top) return;
  gxw::CurrentDriver().Damaged(HWND(top), RECT{r.left + at.x, r.top + at.y, r.right + at.x, r.bottom + at.y});
}

// A window takes a new rectangle (lock held): on a display what it
// covered and what it covers now are shown anew, and a top-level's native
// window follows.
void Place(Window& w, const RECT& rect) {
  if (rect.left == w.rect.left && rect.top == w.rect.top && rect.right == w.rect.right &&
      rect.bottom == w.rect.bottom)
    return;
  const bool shown = gxw::OnDisplay() && (w.style & WS_VISIBLE);
  if (shown && w.parent) {
    if (Window* p = Lookup(w.parent)) AddDamage(*p, w.rect);
  }
  w.rect = rect;
  if (!w.parent) {
    gxw::CurrentDriver().TopLevelPlaced(HWND(w.id), rect);
  } else if (shown) {
    if (Window* p = Lookup(w.parent)) AddDamage(*p, w.rect);
  }
}

// The update area emptied (lock held).
void ClearUpdate(Window& w) {
  if (w.update) gxDeleteRgn(w.update);
  w.update = nullptr;
  w.invalid = false;
  w.erase = false;
}

// The bounds of the update area (lock held); empty when there is none.
RECT UpdateBounds(const Window& w) {
  RECT r{};
  if (w.invalid && w.update) gxGetRgnBox(w.update, &r);
  return r;
}

// Adds `part` (client coordinates) to the update area of the window and of
// each shown child it covers (lock held). The area is the union of the
// parts, not their bounds: two far-apart parts paint only themselves.
void AddUpdate(Window& w, const RECT& part, bool erase, int depth) {
  const RECT r = Intersect(part, ClientOf(w));
  if (Empty(r) || depth > 64) return;
  if (!w.update)
    w.update = gxCreateRectRgn(r.left, r.top, r.right, r.bottom);
  else
    gxCombineRgnRect(w.update, &r, GX_RGN_OR);
  if (!w.update) return;  // no memory for it: nothing recorded
  w.invalid = true;
  w.erase = w.erase || erase;
  for (uint32_t k : w.children) {
    auto it = g_windows.find(k);
    if (it == g_windows.end() || !(it->second->style & WS_VISIBLE)) continue;
    Window& c = *it->second;
    RECT inChild = r;
    inChild.left -= c.rect.left;
    inChild.right -= c.rect.left;
    inChild.top -= c.rect.top;
    inChild.bottom -= c.rect.top;
    AddUpdate(c, inChild, erase, depth + 1);
  }
}

// Where a window tree paints: its root and the context standing for the
// root's client area.
struct PaintTarget {
  uint32_t root = 0;
  HDC dc = nullptr;
};
std::vector<PaintTarget> g_targets;

// The context a window paints into and the window's offset in it (lock
// held): the nearest ancestor (or the window) with a target.
HDC TargetOf(uint32_t id, POINT* offset) {
  POINT at{0, 0};
  for (int depth = 0; id && depth < 256; ++depth) {
    for (const PaintTarget& t : g_targets)
      if (t.root == id) {
        *offset = at;
        return t.dc;
      }
    auto it = g_windows.find(id);
    if (it == g_windows.end()) break;
    if (!it->second->parent) {
      // On a display a top-level paints into its backing surface.
      HDC backing = gxw::CurrentDriver().Backing(HWND(id));
      if (backing) *offset = at;
      return backing;
    }
    at.x += it->second->rect.left;
    at.y += it->second->rect.top;
    id = it->second->parent;
  }
  return nullptr;
}

// Contexts handed out by BeginPaint, to be handed back by EndPaint: the
// window, the context and whether it was a target's (restored) or a window
// context of its own (released).
struct OpenPaint {
  uint32_t window;
  HDC dc;
  int32_t level;  // gxSaveDC level of a target's context; 0 for a window context
};
std::vector<OpenPaint> g_open;

// Hands back what a window's paint took and did not return: its handler
// left out EndPaint, or the window was destroyed while it painted. A
// target's context gets its state back (so the windows painted after it
// are neither clipped nor moved); a window context is released.
void EndLeftOpen(uint32_t id) {
  std::vector<OpenPaint> left;
  {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    for (auto it = g_open.begin(); it != g_open.end();) {
      if (it->window == id) {
        left.push_back(*it);
        it = g_open.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto it = left.rbegin(); it != left.rend(); ++it) {
    if (it->level > 0)
      gxRestoreDC(it->dc, it->level);
    else
      gxReleaseDC(HWND(id), it->dc);
  }
}

}  // namespace

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  if (!IsWindow(window)) return 0;
  // The trace line is only made when someone reads the trace: a layout
  // pass invalidates dozens of windows.
  if (kvos::TraceOn()) {
    if (rect)
      gxw::TraceLine("invalidate " + std::to_string(rect->left) + "," + std::to_string(rect->top) + "," +
                     std::to_string(rect->right) + "," + std::to_string(rect->bottom) + (erase ? " erase" : ""));
    else
      gxw::TraceLine(std::string("invalidate all") + (erase ? " erase" : ""));
  }
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  Window* w = Lookup(window.id);
  if (!w) return 0;
  AddUpdate(*w, rect ? *rect : ClientOf(*w), erase != 0, 0);
  AddDamage(*w, rect ? *rect : ClientOf(*w));
  return 1;
}

BOOL ScrollWindow(HWND window, int32_t dx, int32_t dy, const RECT* rect, const RECT* clip) {
  if (!IsWindow(window)) return 0;
  if (kvos::TraceOn()) gxw::TraceLine("scroll " + std::to_string(dx) + "," + std::to_string(dy));
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  Window* w = Lookup(window.id);
  if (!w) return 0;
  RECT part = rect ? Intersect(*rect, ClientOf(*w)) : ClientOf(*w);
  if (clip) part = Intersect(part, *clip);
  if (Empty(part)) return 1;
  if (!gxw::OnDisplay()) {
    AddUpdate(*w, part, true, 0);
    return 1;
  }
  // On a display the pixels move within the part; what they leave is
  // painted afresh, and so are the children there (they stay where they
  // are while the pixels under them moved).
  POINT at{};
  const uint32_t top = TopOf(w->id, &at);
  if (!top) return 1;
  const RECT inTop{part.left + at.x, part.top + at.y, part.right + at.x, part.bottom + at.y};
  gxw::CurrentDriver().MovePixels(HWND(top), inTop, dx, dy);
  const RECT moved = Intersect(RECT{part.left + dx, part.top + dy, part.right + dx, part.bottom + dy}, part);
  const RECT strips[4] = {RECT{part.left, part.top, part.right, moved.top > part.top ? moved.top : part.top},
                          RECT{part.left, moved.bottom, part.right, part.bottom},
                          RECT{part.left, moved.top, moved.left, moved.bottom},
                          RECT{moved.right, moved.top, part.right, moved.bottom}};
  if (Empty(moved)) {
    AddUpdate(*w, part, true, 0);
    AddDamage(*w, part);
    return 1;
  }
  for (const RECT& r : strips) {
    if (Empty(r)) continue;
    AddUpdate(*w, r, true, 0);
    AddDamage(*w, r);
  }
  for (uint32_t k : w->children) {
    const Window* c = Lookup(k);
    if (!c || !(c->style & WS_VISIBLE)) continue;
    const RECT under = Intersect(c->rect, part);
    const RECT from = Intersect(RECT{c->rect.left + dx, c->rect.top + dy, c->rect.right + dx, c->rect.bottom + dy}, part);
    if (!Empty(under)) {
      AddUpdate(*w, under, true, 0);
      AddDamage(*w, under);
    }
    if (!Empty(from)) {
      AddUpdate(*w, from, true, 0);
      AddDamage(*w, from);
    }
  }
  return 1;
}

BOOL GetUpdateRect(HWND window, RECT* rect, BOOL) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  const Window* w = Lookup(window.id);
  const bool has = w && w->invalid;
  if (rect) *rect = has ? UpdateBounds(*w) : RECT{};
  return has ? 1 : 0;
}

int32_t gxGetUpdateRgn(HWND window, HRGN into, BOOL) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  const Window* w = Lookup(window.id);
  if (!w || !into) return GX_RGN_ERROR;
  if (w->invalid && w->update) return gxCombineRgn(into, w->update, nullptr, GX_RGN_COPY);
  HRGN none = gxCreateRectRgn(0, 0, 0, 0);
  if (!none) return GX_RGN_ERROR;
  const int32_t kind = gxCombineRgn(into, none, nullptr, GX_RGN_COPY);
  gxDeleteRgn(none);
  return kind;
}

BOOL ValidateRect(HWND window, const RECT* rect) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  Window* w = Lookup(window.id);
  if (!w) return 0;
  if (!rect || !w->update) {
    ClearUpdate(*w);
    return 1;
  }
  // The part is taken out of the update area; what is left stays to paint.
  if (gxCombineRgnRect(w->update, rect, GX_RGN_DIFF) == GX_NULLREGION) ClearUpdate(*w);
  return 1;
}

namespace {

// What a window's paint may touch (lock held; the caller deletes it): its
// update area less, for the window and each of its ancestors that has
// WS_CLIPSIBLINGS, the shown siblings above that one (a window behind
// another MDI child does not paint over it through its children), in its
// client coordinates. Null when it has no update area.
// A parent's paint still covers its children whatever its WS_CLIPCHILDREN
// says: children that show their parent through parts of themselves (the
// board's block list past its tabs) count on it.
HRGN PaintClip(const Window& w, HRGN update) {
  if (!update) return nullptr;
  HRGN clip = gxCreateRectRgn(0, 0, 0, 0);
  if (!clip) return nullptr;
  gxCombineRgn(clip, update, nullptr, GX_RGN_COPY);
  auto takeOut = [&](const RECT& r) {
    if (!Empty(r)) gxCombineRgnRect(clip, &r, GX_RGN_DIFF);
  };
  // (ox, oy): the window's origin in the coordinates of the level's parent,
  // less that level's own place.
  int32_t ox = 0, oy = 0;
  const Window* level = &w;
  for (int depth = 0; level && level->parent && depth < 256; ++depth) {
    const Window* p = Lookup(level->parent);
    if (!p) break;
    const int32_t atX = level->rect.left + ox, atY = level->rect.top + oy;
    if (level->style & WS_CLIPSIBLINGS) {
      auto self = std::find(p->children.begin(), p->children.end(), level->id);
      for (auto it = self == p->children.end() ? self : std::next(self); it != p->children.end(); ++it)
        if (const Window* s = Lookup(*it); s && (s->style & WS_VISIBLE))
          takeOut(RECT{s->rect.left - atX, s->rect.top - atY, s->rect.right - atX, s->rect.bottom - atY});
    }
    ox = atX;
    oy = atY;
    level = p;
  }
  return clip;
}

}  // namespace

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  std::shared_ptr<Window> w = Find(window);
  if (!w) return nullptr;
  RECT area{};
  bool erase = false;
  HDC dc = nullptr;
  POINT offset{};
  HRGN clip = nullptr;
  HRGN own = nullptr;  // the window's own region (gxSetWindowRgn), a copy
  {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    area = UpdateBounds(*w);
    erase = w->erase;
    clip = w->invalid ? PaintClip(*w, w->update) : nullptr;
    if (w->region && (own = gxCreateRectRgn(0, 0, 0, 0))) gxCombineRgn(own, w->region, nullptr, GX_RGN_COPY);
    ClearUpdate(*w);
    dc = TargetOf(window.id, &offset);
  }
  int32_t level = 0;
  if (dc) {
    level = gxSaveDC(dc);
    if (level <= 0) dc = nullptr;
  }
  if (dc) {
    // The window's client area within the target, one unit per pixel, at
    // the windows' resolution.
    if (gxGetScreenScale() != 1) gxSetDCWindowResolution(dc);
    gxSetMapMode(dc, GX_MM_ANISOTROPIC);
    gxSetWindowExt(dc, gxWindowDpi(), gxWindowDpi(), nullptr);
    gxSetViewportExt(dc, gxWindowDpi(), gxWindowDpi(), nullptr);
    gxSetWindowOrg(dc, 0, 0, nullptr);
    gxSetViewportOrg(dc, offset.x, offset.y, nullptr);
  } else {
    dc = gxGetDC(window);
    if (!dc) {
      if (clip) gxDeleteRgn(clip);
      if (own) gxDeleteRgn(own);
      return nullptr;
    }
    gxSetWindowExt(dc, gxWindowDpi(), gxWindowDpi(), nullptr);
  }
  gxIntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  // Only the update area paints, less what the styles keep out: the
  // region is in the window's pixels, the clip in the context's.
  if (clip) {
    POINT origin{0, 0};
    gxLPtoDP(dc, &origin, 1);
    if (gxOffsetRgn(clip, origin.x, origin.y)) gxSelectClipRgn(dc, clip);
    gxDeleteRgn(clip);
  }
  // A window with a region of its own (gxSetWindowRgn) paints only inside
  // it: the region is in the window's pixels, the clip in the target's.
  if (own) {
    if (gxOffsetRgn(own, offset.x, offset.y)) gxSelectClipRgn(dc, own);
    gxDeleteRgn(own);
  }
  {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    g_open.push_back(OpenPaint{window.id, dc, level});
  }
  BOOL erased = 0;
  if (erase) erased = SendMessage(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0;
  if (paint) *paint = PAINTSTRUCT{dc, erase && !erased, area};
  return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
  if (!paint || !paint->hdc) return 0;
  OpenPaint open{};
  {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    auto it = std::find_if(g_open.rbegin(), g_open.rend(),
                           [&](const OpenPaint& o) { return o.window == window.id && o.dc == paint->hdc; });
    if (it == g_open.rend()) return 0;
    open = *it;
    g_open.erase(std::next(it).base());
  }
  if (open.level > 0) return gxRestoreDC(open.dc, open.level);
  return gxReleaseDC(window, open.dc) ? 1 : 0;
}

namespace {

// The parts the library draws over and around a window (its bars, the
// caret), after the window's own paint, where the window lies in its
// target; the caret only on the part that paint covered (`painted`, client
// coordinates): it is inverted over what lies there, so a paint of another
// part must leave it as it is.
void PaintOwnParts(HWND window, HRGN painted) {
  POINT at{};
  HDC dc = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    dc = TargetOf(window.id, &at);
  }
  if (!dc) return;
  const int32_t level = gxSaveDC(dc);
  if (level <= 0) return;
  gxSetMapMode(dc, GX_MM_ANISOTROPIC);
  gxSetWindowExt(dc, gxWindowDpi(), gxWindowDpi(), nullptr);
  gxSetViewportExt(dc, gxWindowDpi(), gxWindowDpi(), nullptr);
  gxSetWindowOrg(dc, 0, 0, nullptr);
  gxSetViewportOrg(dc, at.x, at.y, nullptr);
  POINT origin{0, 0};
  gxLPtoDP(dc, &origin, 1);
  gxw::DrawOwnParts(window, dc, painted && gxOffsetRgn(painted, origin.x, origin.y) ? painted : nullptr);
  gxRestoreDC(dc, level);
}

}  // namespace

BOOL UpdateWindow(HWND window) {
  std::shared_ptr<Window> w = Find(window);
  if (!w) return 0;
  bool paint = false;
  HRGN painted = nullptr;  // the update area this paint covers
  {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    paint = w->invalid && (w->style & WS_VISIBLE) && !w->destroying;
    if (paint && w->update && (painted = gxCreateRectRgn(0, 0, 0, 0)))
      gxCombineRgn(painted, w->update, nullptr, GX_RGN_COPY);
  }
  if (paint) {
    SendMessage(window, WM_PAINT, 0, 0);
    EndLeftOpen(window.id);
    PaintOwnParts(window, painted);
    if (painted) gxDeleteRgn(painted);
    // A handler that took no context leaves nothing to paint either.
    ValidateRect(window, nullptr);
  }
  std::vector<uint32_t> kids;
  {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (!Lookup(window.id)) return 1;  // destroyed while it painted
    if (!(w->style & WS_VISIBLE)) return 1;
    kids = w->children;
  }
  for (uint32_t k : kids)
    if (IsWindow(HWND(k))) UpdateWindow(HWND(k));
  return 1;
}

void gxTestPaintInto(HWND root, HDC dc) { PrintWindow(root, dc, 0); }

void gxw::PaintTopLevel(HWND top, HDC backing, const RECT* parts, int32_t count) {
  std::shared_ptr<Window> w = Find(top);
  if (!w || !backing) return;
  // What no window paints shows as a fresh image does: white.
  if (HBRUSH white = gxCreateSolidBrush(0xFFFFFF)) {
    for (int32_t i = 0; i < count; ++i) gxFillRect(backing, &parts[i], white);
    gxDeleteBrush(white);
  }
  {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    g_targets.push_back(PaintTarget{top.id, backing});
    // Everything under the damage paints again in the order the whole
    // tree paints (parents first, siblings in z-order), so the backing
    // surface shows what a paint of the whole tree would.
    for (int32_t i = 0; i < count; ++i) AddUpdate(*w, parts[i], true, 0);
  }
  UpdateWindow(top);
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  g_targets.erase(std::remove_if(g_targets.begin(), g_targets.end(),
                                 [&](const PaintTarget& t) { return t.root == top.id && t.dc == backing; }),
                  g_targets.end());
}

HWND gxw::TopLevelOf(HWND window, POINT* offset) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  return HWND(TopOf(window.id, offset));
}

HWND gxw::WindowAt(HWND top, POINT at, POINT* local) {
  HWND w = top;
  POINT p = at;
  if (!IsWindow(top)) return HWND();
  for (int depth = 0; depth < 64; ++depth) {
    // The shown children under the point, the last painted (topmost) first.
    std::vector<std::pair<HWND, RECT>> under;
    {
      std::lock_guard<std::recursive_mutex> lock(g_mutex);
      const Window* win = Lookup(w.id);
      if (!win) break;
      for (auto it = win->children.rbegin(); it != win->children.rend(); ++it) {
        const Window* c = Lookup(*it);
        if (c && (c->style & WS_VISIBLE) && p.x >= c->rect.left && p.x < c->rect.right && p.y >= c->rect.top &&
            p.y < c->rect.bottom)
          under.emplace_back(HWND(c->id), c->rect);
      }
    }
    HWND hit;
    RECT rect{};
    for (const auto& [child, r] : under) {
      const POINT in{p.x - r.left, p.y - r.top};
      const LPARAM packed = static_cast<LPARAM>((static_cast<uint32_t>(static_cast<uint16_t>(in.y)) << 16) |
                                                static_cast<uint16_t>(in.x));
      if (SendMessage(child, WM_NCHITTEST, 0, packed) == GX_HTTRANSPARENT) continue;
      hit = child;
      rect = r;
      break;
    }
    if (!hit) break;
    p.x -= rect.left;
    p.y -= rect.top;
    w = hit;
  }
  if (local) *local = p;
  return w;
}

BOOL PrintWindow(HWND root, HDC dc, uint32_t) {
  if (!IsWindow(root) || !dc) return 0;
  {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    g_targets.push_back(PaintTarget{root.id, dc});
  }
  InvalidateRect(root, nullptr, 1);
  UpdateWindow(root);
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  g_targets.erase(std::remove_if(g_targets.begin(), g_targets.end(),
                                 [&](const PaintTarget& t) { return t.root == root.id && t.dc == dc; }),
                  g_targets.end());
  return 1;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  const Window* w = Lookup(window.id);
  if (!w || !rect) return 0;
  *rect = w->rect;
  return 1;
}

BOOL ClientToScreen(HWND window, POINT* point) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  if (!point || !Lookup(window.id)) return 0;
  for (const Window* w = Lookup(window.id); w; w = w->parent ? Lookup(w->parent) : nullptr) {
    point->x += w->rect.left;
    point->y += w->rect.top;
  }
  return 1;
}

BOOL GetClientRect(HWND window, RECT* rect) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  const Window* w = Lookup(window.id);
  if (!w || !rect) return 0;
  *rect = ClientOf(*w);
  return 1;
}

intptr_t gxGetWindowData(HWND window, int32_t slot) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  const Window* w = Lookup(window.id);
  if (!w || slot < 0 || static_cast<size_t>(slot) >= w->slots.size()) return 0;
  return w->slots[static_cast<size_t>(slot)];
}

intptr_t gxSetWindowData(HWND window, int32_t slot, intptr_t value) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  Window* w = Lookup(window.id);
  if (!w || slot < 0 || static_cast<size_t>(slot) >= w->slots.size()) return 0;
  intptr_t old = w->slots[static_cast<size_t>(slot)];
  w->slots[static_cast<size_t>(slot)] = value;
  return old;
}

BOOL SetProp(HWND window, const char16_t* name, intptr_t value) {
  if (!name) return 0;
  const std::u16string_view key(name);
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  Window* w = Lookup(window.id);
  if (!w) return 0;
  for (auto& p : w->props)
    if (gxw::SameName(p.first, key)) {
      p.second = value;
      return 1;
    }
  w->props.emplace_back(key, value);
  return 1;
}

intptr_t GetProp(HWND window, const char16_t* name) {
  if (!name) return 0;
  const std::u16string_view key(name);
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  Window* w = Lookup(window.id);
  if (!w) return 0;
  for (auto& p : w->props)
    if (gxw::SameName(p.first, key)) return p.second;
  return 0;
}

intptr_t RemoveProp(HWND window, const char16_t* name) {
  if (!name) return 0;
  const std::u16string_view key(name);
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  Window* w = Lookup(window.id);
  if (!w) return 0;
  for (auto it = w->props.begin(); it != w->props.end(); ++it)
    if (gxw::SameName(it->first, key)) {
      intptr_t v = it->second;
      w->props.erase(it);
      return v;
    }
  return 0;
}

LRESULT SendMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  uint32_t queue = 0;
  WNDPROC proc = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    const Window* w = Lookup(window.id);
    if (!w) return 0;
    proc = w->proc;
    queue = w->queue;
  }
  gxw::EnsureDispatcher();
  if (queue == kvos::CurrentQueueId()) return proc ? proc(window, message, wParam, lParam) : 0;
  kvos::Msg m;
  m.hwnd = window.id;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  return kvos::SendToQueue(queue, m);
}

BOOL PostMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  kvos::Msg m;
  m.hwnd = window.id;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  if (!window) return kvos::PostToQueue(kvos::CurrentQueueId(), m);
  uint32_t queue = 0;
  {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    const Window* w = Lookup(window.id);
    if (!w) return 0;
    queue = w->queue;
  }
  return kvos::PostToQueue(queue, m);
}

void PostQuitMessage(int32_t exitCode) { kvos::PostQuit(exitCode); }

namespace {

// WM_ERASEBKGND of the default procedure: the client area filled with the
// class's background colour; 0 (not erased) for a class without one.
LRESULT EraseBackground(HWND window, HDC dc) {
  uint32_t background = 0;
  {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    Window* w = Lookup(window.id);
    if (!w) return 0;
    auto it = g_classes.find(gxw::FoldedName(w->className.c_str()).view());
    if (it != g_classes.end()) background = it->second.background;
  }
  if (!dc || background == 0 || background > 31) return 0;
  RECT client{};
  if (!GetClientRect(window, &client)) return 0;
  HBRUSH brush = gxCreateSolidBrush(GX_SYSCOLOR(background - 1));
  if (!brush) return 0;
  const BOOL filled = gxFillRect(dc, &client, brush);
  gxDeleteBrush(brush);
  return filled ? 1 : 0;
}

}  // namespace

LRESULT DefWindowProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (LRESULT own = 0; gxw::OwnPartsMessage(window, message, wParam, lParam, &own)) return own;
  if (message == WM_ERASEBKGND) return EraseBackground(window, reinterpret_cast<HDC>(wParam));
  if (message == WM_SETTEXT) return StoreWindowText(window, reinterpret_cast<const char16_t*>(lParam));
  if (message == WM_CLOSE) DestroyWindow(window);
  // A window without a say in ending the session agrees to it.
  if (message == WM_QUERYENDSESSION) return 1;
  return 0;
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, uint32_t periodMs, void*) {
  if (!window || !IsWindow(window)) return 0;
  gxw::EnsureDispatcher();
  return kvos::SetWindowTimer(window.id, static_cast<uint32_t>(id), periodMs) ? id : 0;
}

UINT_PTR gxSetDisplayTimer(HWND window, UINT_PTR id, uint32_t periodMs) {
  if (!window || !IsWindow(window)) return 0;
  gxw::EnsureDispatcher();
  return kvos::SetWindowTimer(window.id, static_cast<uint32_t>(id), periodMs, true) ? id : 0;
}

BOOL KillTimer(HWND window, UINT_PTR id) { return kvos::KillWindowTimer(window.id, static_cast<uint32_t>(id)); }

uint32_t GetTickCount() { return kvos::TickCount(); }

// Editing asks for the idle procedure at every change: a slot that holds
// it already is left alone (no locked exchange each time).
void gxSetIdleProc(GXIDLEPROC proc, intptr_t) {
  if (g_idle.load(std::memory_order_relaxed) != proc) g_idle.store(proc, std::memory_order_release);
}

void gxClearIdleProc(GXIDLEPROC proc) {
  if (!proc) {
    g_idle.store(nullptr);
    return;
  }
  GXIDLEPROC expected = proc;
  g_idle.compare_exchange_strong(expected, nullptr);
}

namespace gxw {
GXIDLEPROC CurrentIdle() { return g_idle.load(); }
}  // namespace gxw

BOOL gxCheckMessage(HWND) {
  gxw::EnsureDispatcher();
  kvos::Msg m;
  if (!kvos::PeekMessage(&m, false)) return 0;
  return m.message == WM_QUIT ? 0 : 1;
}

BOOL gxCheckKey(HWND) {
  gxw::EnsureDispatcher();
  return kvos::HasPostedMessage(0x0100, 0x0109) || kvos::HasPostedMessage(0x0200, 0x020E);
}

int32_t gxDispatch(HWND, int32_t mode, int32_t, HWND) {
  gxw::EnsureDispatcher();
  kvos::Msg m;
  if (mode == 3 || mode == 5) {
    if (!kvos::PeekMessage(&m, true)) return 0;
    if (m.message == WM_QUIT) {
      // The main loop must still see it.
      kvos::PostQuit(static_cast<int32_t>(m.wParam));
      return 0;
    }
    kvos::DispatchMessage(m);
    return 1;
  }
  for (;;) {
    GXIDLEPROC idle = gxw::CurrentIdle();
    switch (kvos::GetMessage(&m, idle != nullptr)) {
      case kvos::WaitResult::Message:
        kvos::DispatchMessage(m);
        return 1;
      case kvos::WaitResult::Idle:
        idle();
        continue;
      case kvos::WaitResult::Quit:
        kvos::PostQuit(static_cast<int32_t>(m.wParam));
        return 0;
      case kvos::WaitResult::Stalled:
        return 0;
    }
  }
}

void gxPump() {
  gxw::EnsureDispatcher();
  while (gxDispatch(HWND(), 3, 0, HWND())) {
  }
  if (GXIDLEPROC idle = gxw::CurrentIdle()) idle();
}

void gxTraceCapture(bool on) { kvos::TraceCapture(on); }
std::vector<std::string> gxTraceLines() { return kvos::TraceLines(); }

HWND SetFocus(HWND window) {
  if (!IsWindow(window)) return HWND();
  HWND old;
  {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    old = HWND(g_focus);
    if (g_focus == window.id) return old;
    g_focus = window.id;
  }
  if (old && IsWindow(old)) SendMessage(old, WM_KILLFOCUS, window.id, 0);
  // The old owner's answer may have destroyed the new one.
  if (IsWindow(window)) SendMessage(window, WM_SETFOCUS, old.id, 0);
  return old;
}

HWND GetFocus() {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  return HWND(g_focus);
}

BOOL EnableWindow(HWND window, BOOL enable) {
  bool wasDisabled, changed;
  {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    Window* w = Lookup(window.id);
    if (!w) return 0;
    wasDisabled = (w->style & WS_DISABLED) != 0;
    changed = wasDisabled == (enable != 0);
    if (enable) w->style &= ~static_cast<uint32_t>(WS_DISABLED);
    else w->style |= WS_DISABLED;
  }
  if (changed && !GetParent(window)) gxw::CurrentDriver().TopLevelEnabled(window, enable != 0);
  if (changed) SendMessage(window, WM_ENABLE, enable ? 1 : 0, 0);
  return wasDisabled ? 1 : 0;
}

BOOL IsWindowEnabled(HWND window) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  const Window* w = Lookup(window.id);
  if (!w) return 0;
  return (w->style & WS_DISABLED) ? 0 : 1;
}

namespace {
std::atomic<int32_t> g_beeps{0};
}  // namespace

BOOL MessageBeep(uint32_t type) {
  ++g_beeps;
  gxw::TraceLine("beep " + std::to_string(type));
  return 1;
}

int32_t gxBeepCount() { return g_beeps.load(); }

BOOL gxSetWindowRgn(HWND window, HRGN region, BOOL redraw) {
  {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    Window* w = Lookup(window.id);
    if (!w) return 0;
    if (w->region && w->region != region) gxDeleteRgn(w->region);
    w->region = region;
  }
  if (redraw) InvalidateRect(window, nullptr, 1);
  return 1;
}

int32_t gxGetWindowRgn(HWND window, HRGN into) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  const Window* w = Lookup(window.id);
  if (!w || !w->region || !into) return GX_RGN_ERROR;
  return gxCombineRgn(into, w->region, nullptr, GX_RGN_COPY);
}
