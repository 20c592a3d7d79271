// Panels built in code: controls kept by id in a window their owner paints,
// each with an optional child window, freed with the panel's last lock.
#include "gxwin/paneldlg.h"

#include <algorithm>
#include <new>
#include <vector>

#include "gxwin/droplist.h"
#include "internal.h"

// Groups controls under a panel that belongs to an existing window, and lets that window's owner
// pass messages and background painting through it. A control is a record with an id and a
// rectangle, and may have a child window. All live panels stand in one list, which the background
// painting walks to find those of a window. A panel starts with one lock, and the unlock that
// drops the count to zero destroys the child windows, the records and the panel, but not the
// window it was made for.
struct GXPANELDLG {
  HWND window{};
  int32_t locks = 1;
  // Owned by the panel. The order of adding decides which control wins a mouse hit and which takes
  // the focus first.
  std::vector<GXDLGCTRL*> controls;
  // Null means the stock font that gxGetDlgFont falls back on. The panel never deletes a font.
  HFONT font{};
  uint32_t flags = 0;
  // The background the panel paints under its controls: a brush over an
  // area of its window (none: the area its controls cover).
  HBRUSH background{};
  RECT backgroundArea{};
  bool hasBackgroundArea = false;
};

namespace {

// Every live panel, in the order they were made (the user-interface
// thread's only).
std::vector<GXPANELDLG*>& Panels() {
  static auto* panels = new std::vector<GXPANELDLG*>();
  return *panels;
}

// Also true for an inverted rectangle, which is how Intersection shows that two areas do not meet.
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT Intersection(const RECT& a, const RECT& b) {
  // For spans 0 to 10 and 20 to 30 this gives left 20 and right 10, so callers must test the
  // result with Empty.
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// The area a panel's background covers in its window.
RECT BackgroundArea(const GXPANELDLG* p) {
  if (p->hasBackgroundArea) return p->backgroundArea;
  RECT area{0, 0, 0, 0};
  // Lets the first control set the area alone. Joining it to the zero rectangle would stretch the
  // area to the origin, so a control from 50 to 90 would give 0 to 90.
  bool any = false;
  for (const GXDLGCTRL* c : p->controls) {
    if (Empty(c->rect)) continue;
    if (!any) {
      area = c->rect;
      any = true;
    } else {
      area = RECT{std::min(area.left, c->rect.left), std::min(area.top, c->rect.top),
                  std::max(area.right, c->rect.right), std::max(area.bottom, c->rect.bottom)};
    }
  }
  return area;
}

// Whether `target` is `owner` or lies below it.
bool WithinOwner(HWND owner, HWND target) {
  for (HWND w = target; IsWindow(w); w = GetParent(w))
    if (w == owner) return true;
  return false;
}

bool IsDropList(HWND window) {
  char16_t name[16] = {};
  return IsWindow(window) && GetClassName(window, name, 16) && gxw::SameName(name, GX_DROPLIST_CLASS);
}

bool IsMouse(uint32_t message) {
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      return true;
    default:
      return false;
  }
}

}  // namespace

GXPANELDLG* gxCreateDlg(HWND window) {
  if (!IsWindow(window)) return nullptr;
  GXPANELDLG* p = new (std::nothrow) GXPANELDLG;
  if (!p) return nullptr;
  p->window = window;
  try {
    // Listed so that gxSendDlgBackgroundPaint can find it by its window.
    Panels().push_back(p);
  } catch (...) {
    delete p;
    return nullptr;
  }
  return p;
}

// The capacity only reserves room, capped at 4096. More controls than that can still be added.
GXPANELDLG* gxCreateDlg(HWND window, int32_t capacity, const void*) {
  if (capacity < 0) return nullptr;
  GXPANELDLG* p = gxCreateDlg(window);
  if (p) {
    try {
      p->controls.reserve(static_cast<size_t>(std::min(capacity, 4096)));
    } catch (...) {
      delete p;
      return nullptr;
    }
  }
  return p;
}

uint32_t gxGetDlgFlags(GXPANELDLG* panel) { return panel ? panel->flags : 0; }

uint32_t gxSetDlgFlags(GXPANELDLG* panel, uint32_t flags) {
  if (!panel) return 0;
  const uint32_t old = panel->flags;
  panel->flags = flags;
  return old;
}

// Returns 1 while one of the panel's drop lists stands open.
BOOL gxDlgTracking(GXPANELDLG* panel) {
  if (!panel) return 0;
  for (GXDLGCTRL* c : panel->controls) {
    GXDROPLISTINFO info{};
    if (gxDropListInfo(c->window, &info) && info.open) return 1;
  }
  return 0;
}

BOOL gxMoveDialogItem(GXPANELDLG* panel, GXDLGCTRL* control, const RECT* rect) {
  if (!panel || !control || !rect) return 0;
  // Compares pointers without reading through them, so a control that is not in this panel is
  // refused before it is touched.
  if (std::find(panel->controls.begin(), panel->controls.end(), control) == panel->controls.end()) return 0;
  // Stored for controls without a window too, since hit testing and the background area use it.
  control->rect = *rect;
  if (IsDropList(control->window)) return gxPlaceDropList(control->window, rect);
  if (IsWindow(control->window))
    MoveWindow(control->window, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, 1);
  return 1;
}

// Returns the id of the control hit for a mouse message, 1 when focus was handed on, and 0 when
// the caller should carry on. An id of 0 therefore cannot be told from no hit.
LRESULT gxProcessDlgMessage(GXPANELDLG* panel, uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (!panel) return 0;
  if (IsMouse(message)) {
    // The signed casts keep points left of or above the origin negative: 0xFFFF reads as -1, not
    // 65535.
    const int32_t x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
    int32_t hit = 0;
    for (GXDLGCTRL* c : panel->controls) {
      RECT r = c->rect;
      if (IsWindow(c->window)) {
        if (!IsWindowVisible(c->window)) continue;
        GetWindowRect(c->window, &r);
      }
      const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
      // The first control hit wins, but the walk goes on because later drop lists may still need
      // closing.
      if (inside && !hit) hit = c->id;
      // A press outside an open list closes it.
      if (!inside && (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) && IsDropList(c->window))
        SendMessage(c->window, GX_DLM_CLOSE, 0, 0);
    }
    if (hit && result) *result = 0;
    return hit;
  }
  if (message == WM_SETFOCUS) {
    for (GXDLGCTRL* c : panel->controls) {
      // The first control that is visible and enabled takes the focus. Controls without a window
      // are passed over.
      if (IsWindow(c->window) && IsWindowEnabled(c->window) && IsWindowVisible(c->window)) {
        SetFocus(c->window);
        if (result) *result = 0;
        return 1;
      }
    }
    return 0;
  }
  // The lists are closed, yet 0 is returned so that the caller still handles the loss of focus.
  if (message == WM_KILLFOCUS) {
    for (GXDLGCTRL* c : panel->controls)
      if (IsDropList(c->window)) SendMessage(c->window, GX_DLM_CLOSE, 0, 0);
    return 0;
  }
  (void)wParam;
  return 0;
}

GXDLGCTRL* gxAddDialogControl(GXPANELDLG* panel, int32_t id, const char16_t* className, uint32_t style,
                              const RECT* rect, const char16_t* text) {
  // Ids are unique within a panel, so adding one twice fails and leaves the first in place.
  if (!panel || gxGetDlgCtrl(panel, id)) return nullptr;
  const RECT at = rect ? *rect : RECT{};
  HWND window{};
  // Without a class name the control is only an id and an area, with no child window.
  if (className) {
    // The class has to be registered before a window of it can be created.
    if (gxw::SameName(className, GX_DROPLIST_CLASS)) gxRegisterDropListClass();
    window = gxCreateWindow(className, text ? text : u"", style | WS_CHILD | WS_VISIBLE, &at, panel->window,
                            id, nullptr, nullptr);
    if (!window) return nullptr;
  }
  GXDLGCTRL* c = new (std::nothrow) GXDLGCTRL{id, 0, window, at};
  if (!c) {
    // Nothing would refer to the new child window without its record, so it goes too.
    if (window) DestroyWindow(window);
    return nullptr;
  }
  panel->controls.push_back(c);
  return c;
}

GXPANELDLG* gxLockDlg(GXPANELDLG* panel) {
  if (panel) ++panel->locks;
  return panel;
}

void gxUnlockDlg(GXPANELDLG* panel) {
  // Each gxLockDlg needs one unlock, and the creator's own lock needs one more. The panel must not
  // be used after the last.
  if (!panel || --panel->locks > 0) return;
  for (GXDLGCTRL* c : panel->controls) {
    // The child may already be gone, for example destroyed together with its parent window.
    if (IsWindow(c->window)) DestroyWindow(c->window);
    delete c;
  }
  std::vector<GXPANELDLG*>& all = Panels();
  // Taken off the list before the delete, so a later background paint cannot reach a freed panel.
  all.erase(std::remove(all.begin(), all.end(), panel), all.end());
  delete panel;
}

HWND gxGetDlgWindow(GXPANELDLG* panel) { return panel ? panel->window : HWND(); }

GXDLGCTRL* gxGetDlgCtrl(GXPANELDLG* panel, int32_t id) {
  if (!panel) return nullptr;
  for (GXDLGCTRL* c : panel->controls)
    if (c->id == id) return c;
  return nullptr;
}

LRESULT gxSendDlgCtrlMessage(GXPANELDLG* panel, GXDLGCTRL* control, uint32_t message, WPARAM wParam,
                             LPARAM lParam) {
  if (!panel || !control || !IsWindow(control->window)) return 0;
  if (message == WM_ENABLE) {
    // As a dialog does for its controls: the window's enabled state follows,
    // and the control hears of it once.
    const bool wasEnabled = IsWindowEnabled(control->window) != 0;
    EnableWindow(control->window, wParam ? 1 : 0);
    // Disabling an enabled window changes its state, so the message has already been delivered.
    // Enabling an enabled one changes nothing and falls through to the send below.
    if (wasEnabled != (wParam != 0)) return 0;  // EnableWindow told it
  } else if (message == WM_SETTEXT) {
    // The control's procedure hears of it and its default stores it.
    return SetWindowText(control->window, reinterpret_cast<const char16_t*>(lParam));
  }
  return SendMessage(control->window, message, wParam, lParam);
}

LRESULT gxSendDlgItemMessage(GXPANELDLG* panel, int32_t id, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (!panel) return 0;
  // The extra lock keeps the panel alive if the control's procedure unlocks it while handling the
  // message.
  gxLockDlg(panel);
  LRESULT answer = 0;
  if (GXDLGCTRL* c = gxGetDlgCtrl(panel, id)) {
    if (message == WM_ENABLE) {
      // Only a change of state reaches the control.
      const bool disabled = (c->flags & GXDLGCTRL_DISABLED) != 0;
      if (wParam && disabled) {
        // The flag in the record is changed before the message goes out, and it works for controls
        // without a window as well.
        c->flags &= ~GXDLGCTRL_DISABLED;
        answer = gxSendDlgCtrlMessage(panel, c, message, wParam, lParam);
      } else if (!wParam && !disabled) {
        c->flags |= GXDLGCTRL_DISABLED;
        answer = gxSendDlgCtrlMessage(panel, c, message, wParam, lParam);
      }
    } else {
      answer = gxSendDlgCtrlMessage(panel, c, message, wParam, lParam);
    }
  }
  gxUnlockDlg(panel);
  return answer;
}

HFONT gxGetDlgFont(GXPANELDLG* panel) {
  if (!panel) return nullptr;
  return panel->font ? panel->font : gxGetStockFont(32);
}

// Returns the font set before, or null if the stock font was in use. The caller keeps ownership of
// both.
HFONT gxSetDlgFont(GXPANELDLG* panel, HFONT font) {
  if (!panel) return nullptr;
  HFONT old = panel->font;
  panel->font = font;
  return old;
}

// A null brush turns the background off. The old brush is returned, not deleted.
HBRUSH gxSetDlgBackground(GXPANELDLG* panel, HBRUSH brush, const RECT* area) {
  if (!panel) return nullptr;
  HBRUSH old = panel->background;
  panel->background = brush;
  // Without an area the extent is worked out at each paint, so it follows controls that are moved
  // or added.
  panel->hasBackgroundArea = area != nullptr;
  panel->backgroundArea = area ? *area : RECT{};
  return old;
}

// Fills the backgrounds of the owner's panels and returns how many were painted. The target must
// be the owner or a window below it.
int32_t gxSendDlgBackgroundPaint(HWND owner, HWND target, HDC dc, const RECT* rect, void* region) {
  if (!IsWindow(owner) || !dc || !rect || !WithinOwner(owner, target)) return 0;
  RECT limit = *rect;
  // The region is read as a plain RECT, so the pointer must refer to one.
  if (region) limit = Intersection(limit, *static_cast<const RECT*>(region));
  if (Empty(limit)) return 0;
  int32_t painted = 0;
  // A copy: a panel's painting may not change the list under the walk.
  const std::vector<GXPANELDLG*> panels = Panels();
  for (GXPANELDLG* p : panels) {
    if (p->window != owner || !p->background) continue;
    // Clipped to the area asked for: a background from 0 to 100 with a limit from 80 to 200 is
    // filled from 80 to 100. Panels made later paint over earlier ones.
    const RECT r = Intersection(BackgroundArea(p), limit);
    if (Empty(r)) continue;
    gxFillRect(dc, &r, p->background);
    ++painted;
  }
  return painted;
}
