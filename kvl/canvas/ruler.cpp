// The rulers of a design view (see ruler.h): their state and commands,
// and the mouse: guides dragged out into the design, indents and tab stops
// dragged along the horizontal ruler, the guides dialog on a double click
// and the ruler's pop-up menu on the right button. Painting is in
// rulerpaint.cpp.
#include "canvas/ruler.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "canvas/guides.h"
#include "canvas/objselect.h"
#include "canvas/objtrack.h"
#include "canvas/paint.h"
#include "canvas/rulerpaint.h"
#include "doc/document.h"
#include "doc/fmtservices.h"
#include "doc/fmttables.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/arith.h"
#include "gxmemman/pool.h"
#include "gxwin/country.h"
#include "gxwin/ctlstrip.h"
#include "gxwin/frameui.h"
#include "gxwin/gdi.h"
#include "text/charfmt.h"
#include "text/fmtstrip.h"
#include "text/layout.h"

namespace {

constexpr const char16_t* kHorzClass = u"BCRULER";
constexpr const char16_t* kVertClass = u"BCVRULER";
constexpr uint32_t kMsgRelayout = 1132;
constexpr int32_t kNoTab = 0x8000;
// The snap quantum of the markers, a sixteenth of an inch or 2 mm in
// metric, and the reach of a press around a marker (the quantum rounded
// down).
constexpr int32_t kQuantumNum = 1200, kQuantumDen = 16, kReach = 75;
constexpr int32_t kMetricNum = 24000, kMetricDen = 254, kMetricReach = 94;
// Rows of the horizontal ruler: a press at or below them takes the left
// indent's box (both markers) or its triangle (the left indent alone);
// below the ruler's last row a dragged tab is taken away.
constexpr int32_t kRowBox = 20, kRowTriangle = 13, kLastRow = 24;
constexpr uint32_t kPopupSet = 2001;
enum : int32_t { kPopupHText = 2, kPopupHObject = 3, kPopupVText = 4, kPopupVObject = 5 };
constexpr uint32_t kStatusIndents = 2296, kStatusGuide = 2297;
constexpr uint16_t kViewGuidesHidden = 0x0080;

enum : int32_t { kDragGuide = 1, kDragLeft = 12, kDragFirst = 13, kDragRight = 14, kDragBoth = 15, kDragTab = 16 };

struct RulerCreate {
  VIEWSTR* view;
  HWND viewWindow;
  int32_t vertical;
};

// The drag a ruler runs; one at a time in the program, as every drag.
struct RulerDrag {
  HWND ruler;
  int32_t kind;         // 0 none, kDrag*
  bool stripShown;      // a guide drag's strip is on the view
  int32_t stripPage;
  int32_t lower, upper;  // device limits of a marker
  int32_t lastX;         // device x of the marker last shown; -1 none
  int32_t value;         // the snapped marker value
  int32_t tabOrigin, tabKind, tabLeader;
  int32_t markerX;       // device x the dragged marker was last drawn at; -1 none
};
RulerDrag g_rd{};

RULERSTATE* State(HWND ruler) { return reinterpret_cast<RULERSTATE*>(gxGetWindowData(ruler, 0)); }

// A changed value paints the ruler again: all of the horizontal one, the
// vertical one below its top offset (the corner above stays).
void Repaint(HWND ruler, RULERSTATE* s) {
  if (!s->redraw) return;
  if (s->vertical) {
    RECT below{};
    GetClientRect(ruler, &below);
    below.top = std::min<int32_t>(below.bottom, s->topOffset + 1);
    InvalidateRect(ruler, &below, 0);
  } else {
    InvalidateRect(ruler, nullptr, 0);
  }
  ++s->repaints;
}

bool SameTabs(const TABLISTSTR* a, const TABLISTSTR* b) {
  if (!a || !b) return a == b;
  if (a->count != b->count || a->defaultDistance != b->defaultDistance) return false;
  for (int32_t i = 0; i < a->count; ++i) {
    const TABSTOPSTR &x = a->stops[i], &y = b->stops[i];
    if (x.kind != y.kind || x.leader != y.leader || x.position != y.position) return false;
  }
  return true;
}

// The view's window context for the length of a mouse step: the one the
// view holds, else one got (and set up) for the step.
class HeldDC {
 public:
  explicit HeldDC(VIEWSTR* view) : view_(view) {
    if (!view_ || view_->dc || !view_->window) return;
    HDC dc = gxGetDC(view_->window);
    if (!dc) return;
    view_->dc = dc;
    view_->dcHolds = 1;
    winSetupViewDC(dc, view_);
    got_ = true;
  }
  ~HeldDC() {
    if (!got_) return;
    txtReleaseDCFonts(view_->dc);
    gxReleaseDC(view_->window, view_->dc);
    view_->dc = nullptr;
    view_->dcHolds = 0;
  }
  HeldDC(const HeldDC&) = delete;
  HeldDC& operator=(const HeldDC&) = delete;
  HDC dc() const { return view_ ? view_->dc : nullptr; }

 private:
  VIEWSTR* view_;
  bool got_ = false;
};

// The view's context borrowed for a step: its mapping and clipping are
// given back as they were.
class SavedDC {
 public:
  explicit SavedDC(HDC dc) : dc_(dc) {
    if (dc_) gxSaveDC(dc_);
  }
  ~SavedDC() {
    if (dc_) gxRestoreDC(dc_, -1);
  }
  SavedDC(const SavedDC&) = delete;
  SavedDC& operator=(const SavedDC&) = delete;

 private:
  HDC dc_;
};

// Screen pixels per inch along the ruler (a 96 dpi screen without a view
// context).
int32_t Ppi(VIEWSTR* view, int32_t vertical) {
  HeldDC held(view);
  const int32_t ppi = held.dc() ? gxGetDeviceCaps(held.dc(), vertical ? GX_LOGPIXELSY : GX_LOGPIXELSX) : 0;
  return ppi > 0 ? ppi : 96;
}

// The tick table for the ruler's zoom, in the unit of the locale (which
// the design shell applies to every ruler again when it changes).
void SetTicks(RULERSTATE* s) {
  s->metric = (gxGetCountryFlags() & GX_COUNTRY_METRIC) ? 1 : 0;
  s->ppi = Ppi(s->view, s->vertical);
  rulerTickTable(s->zoom, s->ppi, s->metric, &s->ticks);
}

// A window context of the ruler (or the view) in pixels, for what is
// drawn between paints: inverted marks and the focus line.
class PixelDC {
 public:
  explicit PixelDC(HWND window) : window_(window), dc_(window ? gxGetDC(window) : nullptr) {
    if (dc_) gxSetWindowExt(dc_, gxWindowDpi(), gxWindowDpi(), nullptr);
  }
  ~PixelDC() {
    if (dc_) gxReleaseDC(window_, dc_);
  }
  PixelDC(const PixelDC&) = delete;
  PixelDC& operator=(const PixelDC&) = delete;
  HDC dc() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// Command 17: a selection mark moves by being inverted at its old place
// and at its new one (object tools only; a text tool shows none).
void MoveMark(HWND ruler, const RULERSTATE* s, int32_t from, int32_t to) {
  if (!s->objectMode || !s->shown || !s->redraw) return;
  PixelDC pdc(ruler);
  if (!pdc.dc()) return;
  const int32_t shift = s->vertical ? s->topOffset : s->originShift;
  for (int32_t at : {from, to}) {
    if (at == RULER_NO_MARK) continue;
    if (s->vertical) rulerDrawVertMark(pdc.dc(), at + shift);
    else rulerDrawHorzMark(pdc.dc(), at + shift);
  }
}

// A point of the ruler in the design view's client coordinates.
POINT ToView(HWND ruler, const RULERSTATE* s, POINT p) {
  POINT a{0, 0}, b{0, 0};
  ClientToScreen(ruler, &a);
  ClientToScreen(s->viewWindow, &b);
  return POINT{p.x + a.x - b.x, p.y + a.y - b.y};
}

bool Usable(const RULERSTATE* s) { return s && s->view && s->view->document && s->viewWindow; }

// ---------------------------------------------------------------------------
// Guides dragged out of a ruler

// The strip of the guide being dragged drawn again on its page (drawn
// twice it is gone).
void ToggleStrip(VIEWSTR* view) {
  if (!view->dc || !viewSetupPageDC(nullptr, view, g_rd.stripPage, view->dc)) return;
  viewDrawGuideDrag(view->dc);
  g_rd.stripShown = !g_rd.stripShown;
}

// The new guide follows the pointer: the strip at the point snapped to the
// grid on the page under it, and the ruler across it marks its place.
void GuideStep(HWND ruler, RULERSTATE* s, POINT p) {
  VIEWSTR* v = s->view;
  DOCUMENTSTR* d = v->document;
  HeldDC held(v);
  if (!held.dc()) return;
  SavedDC saved(held.dc());
  if (g_rd.stripShown) ToggleStrip(v);
  const POINT q = ToView(ruler, s, p);
  const int32_t page = txtPageFromViewY(v, q.y);
  int32_t x = q.x, y = q.y;
  if (!winDeviceToLogical(d->mainText, v, page, &x, &y)) return;
  RECT area{};
  viewGetLayoutEntryRect(d->mainText, page, &area);
  DRAGSTATESTR* g = viewDragState();
  g->page = page;
  g_rd.stripPage = page;
  constexpr int32_t none = RULER_NO_MARK;
  if (s->vertical) {
    x = snapToGridX(d, x);
    g->dragRect[0] = g->dragRect[2] = x;
    g->dragRect[1] = 0;
    g->dragRect[3] = area.bottom;
  } else {
    y = snapToGridY(d, y);
    g->dragRect[1] = g->dragRect[3] = y;
    g->dragRect[0] = 0;
    g->dragRect[2] = area.right;
  }
  ToggleStrip(v);
  if (s->vertical) viewSetRulerMarks(v, x, none, none, none, -1);
  else viewSetRulerMarks(v, none, y, none, none, -1);
}

void GuideStart(HWND ruler, RULERSTATE* s) {
  DRAGSTATESTR* g = viewDragState();
  g->view = s->view;
  g->trackingKind = TRACK_PRESSED;
  g->part = s->vertical ? HIT_VERT_GUIDE : HIT_HORZ_GUIDE;
  g->dragRect[0] = g->dragRect[1] = g->dragRect[2] = g->dragRect[3] = 0;
  g_rd = RulerDrag{};
  g_rd.ruler = ruler;
  g_rd.kind = kDragGuide;
}

// Ends a guide drag. Released over the ruler itself, nothing is made;
// elsewhere the guide goes where the pointer left it, and guides hidden
// in the view are shown again so that the new one can be seen.
void GuideDrop(HWND ruler, RULERSTATE* s, POINT p, bool cancelled) {
  VIEWSTR* v = s->view;
  DOCUMENTSTR* d = v->document;
  HeldDC held(v);
  SavedDC saved(held.dc());
  RECT client{};
  GetClientRect(ruler, &client);
  const bool inside = s->vertical ? p.x < client.right : (p.y >= client.top && p.y < client.bottom);
  if (!inside && !cancelled) GuideStep(ruler, s, p);
  const bool shown = g_rd.stripShown;
  const int32_t page = g_rd.stripPage;
  const DRAGSTATESTR* g = viewDragState();
  RECT strip{g->dragRect[0], g->dragRect[1], g->dragRect[2], g->dragRect[3]};
  if (shown) ToggleStrip(v);
  if (!inside && !cancelled && shown) {
    const int32_t made = s->vertical ? viewAddVertGuide(d, v, page, strip.left) : viewAddHorzGuide(d, v, page, strip.top);
    if (made) {
      if (v->optionFlags & kViewGuidesHidden) {
        v->optionFlags = static_cast<uint16_t>(v->optionFlags & ~kViewGuidesHidden);
        InvalidateRect(v->window, nullptr, 0);
      }
      // The new guide as the page painter draws it: one pixel across,
      // along the design cell (and the strip the drag showed).
      const int32_t px = held.dc() ? std::max(1, gxDdxToLdx(held.dc(), 1)) : 1;
      const int32_t py = held.dc() ? std::max(1, gxDdyToLdy(held.dc(), 1)) : 1;
      const int32_t axis = s->vertical ? 1 : 0;
      const int32_t from = d->cellOriginLessOffset[axis];
      const int64_t to = int64_t{from} + d->cellExtent[axis];
      if (s->vertical) {
        strip.right = strip.left + px;
        strip.top = std::min(strip.top, from);
        strip.bottom = static_cast<int32_t>(std::clamp<int64_t>(std::max<int64_t>(strip.bottom, to), INT32_MIN, INT32_MAX));
      } else {
        strip.bottom = strip.top + py;
        strip.left = std::min(strip.left, from);
        strip.right = static_cast<int32_t>(std::clamp<int64_t>(std::max<int64_t>(strip.right, to), INT32_MIN, INT32_MAX));
      }
      viewInvalidateDesignRect(v, page, &strip);
    }
  }
  viewUpdateRulerSelectionMarks(v);
}

// ---------------------------------------------------------------------------
// Indents and tab stops dragged along the horizontal ruler

int32_t Zoom(const RULERSTATE* s) { return s->zoom > 0 ? s->zoom : 1200; }

int32_t DeviceX(const RULERSTATE* s, int32_t ppi, int64_t position) {
  const int32_t p = static_cast<int32_t>(std::clamp<int64_t>(position, -0x3FFFFFFF, 0x3FFFFFFF));
  return rulerHorzDeviceX(s, ppi, p);
}

// The column of a marker invalidated (12 pixels wide around its x, rows 3
// to 24), to be painted again.
void InvalidateMarker(HWND ruler, int32_t x) {
  if (x < -0x3FFFFFF || x > 0x3FFFFFF) return;
  const RECT r{x - 6, 3, x + 6, 25};
  InvalidateRect(ruler, &r, 0);
}

// The dotted line across the design view at a ruler x (drawn twice it is
// gone).
void ToggleFocusLine(HWND ruler, RULERSTATE* s, int32_t x) {
  if (!s->viewWindow) return;
  PixelDC pdc(s->viewWindow);
  if (!pdc.dc()) return;
  RECT client{};
  GetClientRect(s->viewWindow, &client);
  const int32_t vx = ToView(ruler, s, POINT{x, 0}).x;
  const RECT line{vx, 0, vx + 1, client.bottom};
  gxDrawFocusRect(pdc.dc(), &line);
}

// One step of a marker drag (the press and the release run one too): the
// pointer kept within the marker's limits and snapped; the ruler's values
// follow, the marker is painted at its new place with the focus line
// across the design, and a tab dragged below the ruler shows neither (it
// will be taken away).
void MarkerStep(HWND ruler, RULERSTATE* s, int32_t x, int32_t y, bool first, bool final) {
  const int32_t ppi = Ppi(s->view, 0);
  x = std::max(g_rd.lower, std::min(x, g_rd.upper));
  const int32_t v = rulerSnapPosition(rulerHorzPosition(s, ppi, x), s->metric);
  const int32_t dx = rulerHorzDeviceX(s, ppi, v);
  const bool below = y > kLastRow;
  if (!first && !final && dx == g_rd.lastX && !(below && g_rd.lastX != -1)) return;
  g_rd.value = v;
  auto markers = [&] {
    return std::array<int32_t, 3>{DeviceX(s, ppi, s->left), DeviceX(s, ppi, int64_t{s->left} + s->first),
                                  DeviceX(s, ppi, int64_t{s->textWidth} - s->right)};
  };
  const std::array<int32_t, 3> before = markers();
  switch (g_rd.kind) {
    case kDragLeft: {
      // The first line keeps its place.
      const int32_t firstLine = s->left + s->first;
      s->left = v;
      s->first = firstLine - v;
      s->leftMixed = s->firstMixed = 0;
      break;
    }
    case kDragFirst:
      s->first = v - s->left;
      s->firstMixed = 0;
      break;
    case kDragRight:
      s->right = s->textWidth - v;
      s->rightMixed = 0;
      break;
    case kDragBoth:
      s->left = v;
      s->leftMixed = 0;
      break;
    default:
      break;
  }
  const std::array<int32_t, 3> after = markers();
  for (size_t i = 0; i < before.size(); ++i)
    if (before[i] != after[i] || first) {
      InvalidateMarker(ruler, before[i]);
      InvalidateMarker(ruler, after[i]);
    }
  if (g_rd.markerX >= 0) InvalidateMarker(ruler, g_rd.markerX);
  if (s->focusLine >= 0) {
    ToggleFocusLine(ruler, s, s->focusLine);
    s->focusLine = -1;
  }
  if (g_rd.kind == kDragTab && below) {
    g_rd.lastX = g_rd.markerX = -1;
  } else {
    g_rd.lastX = g_rd.markerX = dx;
    if (g_rd.kind == kDragTab) InvalidateMarker(ruler, dx);
    if (!final) {
      ToggleFocusLine(ruler, s, dx);
      s->focusLine = dx;
    }
  }
  UpdateWindow(ruler);
  DRAGSTATESTR* g = viewDragState();
  g->dragRect[0] = v;
  g->pressX = g_rd.lastX;
}

void MarkerDown(HWND ruler, RULERSTATE* s, int32_t x, int32_t y) {
  const int32_t ppi = Ppi(s->view, 0);
  const int32_t at = rulerHorzPosition(s, ppi, x);
  const int64_t left = s->left, firstLine = int64_t{s->left} + s->first, right = int64_t{s->textWidth} - s->right;
  RulerDrag r{};
  r.ruler = ruler;
  r.markerX = -1;
  const int32_t reach = s->metric ? kMetricReach : kReach;
  r.lower = s->origin - gxSMulDiv(s->leftAllowance, ppi, Zoom(s));
  r.upper = DeviceX(s, ppi, right);
  auto near = [at, reach](int64_t p) { return std::llabs(at - p) <= reach; };
  if (near(right) && ((at > left && at > firstLine) || at < 0)) {
    r.kind = kDragRight;
    r.lower = DeviceX(s, ppi, std::max(left, firstLine));
    r.upper = DeviceX(s, ppi, int64_t{s->textWidth} + s->rightAllowance);
  } else if (y >= kRowBox && near(left)) {
    r.kind = kDragBoth;
    // A hanging first line may not go left of the allowance.
    if (s->first < 0) r.lower = DeviceX(s, ppi, -int64_t{s->first} - s->leftAllowance);
    else r.upper = DeviceX(s, ppi, right - s->first);
  } else if (y >= kRowTriangle && near(left)) {
    r.kind = kDragLeft;
  } else if (!near(firstLine)) {
    if (!s->tabs) return;  // no stops to set here
    r.kind = kDragTab;
    int32_t kind = 0, leader = 0;
    const int32_t taken = dlgRemoveTabStop(s->tabs, at, reach / 2, &kind, &leader);
    if (taken != DLG_TABS_END) {
      r.tabOrigin = taken;
      r.tabKind = (kind & 0x7F) <= 3 ? (kind & 0x7F) : s->tabKind;
      r.tabLeader = leader;
    } else {
      r.tabOrigin = kNoTab;
      r.tabKind = s->tabKind;
      r.tabLeader = 0;
    }
  } else {
    r.kind = kDragFirst;
    r.upper = DeviceX(s, ppi, right);
  }
  g_rd = r;
  DRAGSTATESTR* g = viewDragState();
  g->view = s->view;
  g->trackingKind = r.kind;
  g->allowedRight = r.upper;
  g->allowedLeft = r.lower;
  g->rulerValue = s->metric ? kMetricNum : kQuantumNum;
  g->part = s->metric ? kMetricDen : kQuantumDen;
  MarkerStep(ruler, s, x, y, true, false);
}

void Request(const RULERSTATE* s, int32_t request, LPARAM value) {
  if (s->viewWindow) SendMessage(s->viewWindow, RULER_MSG_REQUEST, static_cast<WPARAM>(request), value);
}

// The release of a marker: the last step, then the view is told what
// changed.
void MarkerUp(HWND ruler, RULERSTATE* s, int32_t x, int32_t y) {
  MarkerStep(ruler, s, x, y, false, true);
  const RulerDrag r = g_rd;
  switch (r.kind) {
    case kDragLeft:
      Request(s, RULER_REQ_LEFT, s->left);
      Request(s, RULER_REQ_FIRST, s->first);
      break;
    case kDragFirst:
      Request(s, RULER_REQ_FIRST, s->first);
      break;
    case kDragRight:
      Request(s, RULER_REQ_RIGHT, s->right);
      break;
    case kDragBoth:
      Request(s, RULER_REQ_LEFT, s->left);
      break;
    case kDragTab: {
      int32_t position = kNoTab;
      if (r.lastX != -1) {
        // A stop within 12 units of the new place gives way to it.
        const TABSTOPSTR stop{static_cast<uint8_t>(s->tabKind), 0, static_cast<int16_t>(r.value)};
        TABLISTSTR* grown = s->tabs ? dlgAddTabStop(s->tabs, &stop, 1) : nullptr;
        if (!grown) return;
        s->tabs = grown;
        position = r.value;
      }
      if (position == r.tabOrigin) break;  // nothing changed
      int32_t request[3] = {position, r.tabLeader, r.tabOrigin};
      Request(s, RULER_REQ_TAB + r.tabKind, reinterpret_cast<LPARAM>(request));
      break;
    }
    default:
      break;
  }
  Repaint(ruler, s);
}

// A drag that ends without its release (the capture was taken away): a
// guide strip is wiped, a tab taken out of the copy goes back.
void CancelDrag(HWND ruler, RULERSTATE* s) {
  if (g_rd.ruler != ruler || !g_rd.kind) return;
  const RulerDrag r = g_rd;
  g_rd.kind = 0;
  g_rd.ruler = HWND();
  g_rd.markerX = -1;
  if (s->focusLine >= 0) {
    ToggleFocusLine(ruler, s, s->focusLine);
    s->focusLine = -1;
  }
  if (r.kind == kDragGuide && Usable(s)) {
    g_rd.stripShown = r.stripShown;
    g_rd.stripPage = r.stripPage;
    GuideDrop(ruler, s, POINT{0, 0}, true);
    g_rd.stripShown = false;
  } else if (r.kind == kDragTab && r.tabOrigin != kNoTab && s->tabs) {
    const TABSTOPSTR stop{static_cast<uint8_t>(r.tabKind), static_cast<uint8_t>(r.tabLeader),
                          static_cast<int16_t>(r.tabOrigin)};
    if (TABLISTSTR* back = dlgAddTabStop(s->tabs, &stop, 1)) s->tabs = back;
  }
  viewDragState()->trackingKind = TRACK_IDLE;
  Repaint(ruler, s);
}

void EndDrag() {
  g_rd.kind = 0;
  g_rd.ruler = HWND();
  g_rd.stripShown = false;
  viewDragState()->trackingKind = TRACK_IDLE;
  if (gxGetCapture()) gxReleaseCapture();
}

void OpenPopup(HWND ruler, RULERSTATE* s, POINT p) {
  if (!s->popups) s->popups = gxLoadMenu(nullptr, kPopupSet);
  const int32_t n = s->vertical ? (s->objectMode ? kPopupVObject : kPopupVText)
                                : (s->objectMode ? kPopupHObject : kPopupHText);
  POINT at = p;
  ClientToScreen(ruler, &at);
  gxPopupMenu(s->popups ? GetSubMenu(s->popups, n) : nullptr, at.x, at.y, mnhWndFrame, GX_POPUP_RIGHTBUTTON);
}

POINT At(LPARAM lParam) {
  return POINT{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
}

LRESULT RulerProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const RulerCreate* c = reinterpret_cast<const RulerCreate*>(lParam);
      if (!c) return -1;
      auto* s = static_cast<RULERSTATE*>(vmAlloc(sizeof(RULERSTATE), 1));
      if (!s) return -1;
      *s = RULERSTATE{};
      s->vertical = c->vertical;
      // Shown when the view shows this ruler.
      const uint16_t showFlag = c->vertical ? 0x0020 : 0x0010;
      s->shown = !c->view || (c->view->optionFlags & showFlag) ? 1 : 0;
      s->zoom = 1200;
      s->focusLine = -1;
      s->view = c->view;
      s->viewWindow = c->viewWindow;
      s->marks[0] = s->marks[1] = RULER_NO_MARK;
      s->origin = 300;
      s->pageHeight = 13200;
      s->textWidth = 7200;
      s->redraw = 1;
      SetTicks(s);
      gxSetWindowData(window, 0, reinterpret_cast<intptr_t>(s));
      return 0;
    }
    case WM_PAINT: {
      RULERSTATE* s = State(window);
      if (!s) return DefWindowProc(window, message, wParam, lParam);
      if (s->vertical) {
        rulerVertPaint(window, s);
      } else {
        const bool dragging = g_rd.ruler == window && g_rd.kind == kDragTab;
        const RULERDRAGTAB tab{dragging ? g_rd.markerX : -1, g_rd.tabKind};
        rulerHorzPaint(window, s, &tab);
      }
      return 0;
    }
    case WM_DESTROY: {
      RULERSTATE* s = State(window);
      if (g_rd.ruler == window) {
        g_rd = RulerDrag{};
        viewDragState()->trackingKind = TRACK_IDLE;
      }
      gxSetWindowData(window, 0, 0);
      if (s) {
        dlgFreeTabList(s->tabs);
        if (s->popups) DestroyMenu(s->popups);
      }
      vmFree(s);
      return 0;
    }
    // The text engine's paragraph refresh reaches the ruler through its
    // window (the text lies below the canvas).
    case TXT_RULER_COMMAND: {
      const int32_t* values = reinterpret_cast<const int32_t*>(lParam);
      if (!values) return 0;
      return rulerHorzCommand(window, static_cast<int32_t>(wParam), values[0], values[1]);
    }
    case TXT_RULER_TABS:
      return rulerHorzSetTabs(window, reinterpret_cast<const TABLISTSTR*>(lParam));
    default:
      break;
  }
  RULERSTATE* s = State(window);
  if (!Usable(s)) return DefWindowProc(window, message, wParam, lParam);
  const POINT p = At(lParam);
  switch (message) {
    case WM_LBUTTONDOWN:
      // Lists left open on the strips close first.
      gxCloseCombo();
      gxSetCapture(window);
      if (s->objectMode) {
        GuideStart(window, s);
      } else if (!s->vertical) {
        MarkerDown(window, s, p.x, p.y);
      }
      return 0;
    case WM_MOUSEMOVE:
      gxPopupHide();
      if (s->objectMode) winSetStatusText(kStatusGuide);
      else if (s->vertical) winSetStatusText(static_cast<const char16_t*>(nullptr));
      else winSetStatusText(kStatusIndents);
      if (g_rd.ruler != window || !g_rd.kind) return 0;
      if (g_rd.kind == kDragGuide) GuideStep(window, s, p);
      else MarkerStep(window, s, p.x, p.y, false, false);
      return 0;
    case WM_LBUTTONUP: {
      if (g_rd.ruler != window || !g_rd.kind) {
        if (gxGetCapture() == window) gxReleaseCapture();
        return 0;
      }
      if (g_rd.kind == kDragGuide) GuideDrop(window, s, p, false);
      else MarkerUp(window, s, p.x, p.y);
      EndDrag();
      return 0;
    }
    case WM_CAPTURECHANGED:
      CancelDrag(window, s);
      return 0;
    case WM_LBUTTONDBLCLK:
      // The guides dialog of the ruler's direction on the view's page.
      if (s->objectMode) dlgEditGuides(s->view, s->view->currentPage, 0, s->vertical ? 0 : 1);
      return 0;
    case WM_RBUTTONDOWN:
      OpenPopup(window, s, p);
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

HWND Create(HWND frame, HWND viewWindow, VIEWSTR* view, int32_t vertical) {
  RulerCreate c{view, viewWindow, vertical};
  const RECT r{0, 0, 1, 1};
  HWND ruler = gxCreateWindow(vertical ? kVertClass : kHorzClass, u"", WS_CHILD, &r, frame, 0, nullptr, &c);
  const RULERSTATE* s = ruler ? State(ruler) : nullptr;
  if (s && s->shown) ShowWindow(ruler, SW_SHOW);
  return ruler;
}

// Sets an indent from a command: a value, or mixed with the value shown.
bool SetIndent(int32_t* value, int32_t* mixed, int32_t a, int32_t b) {
  const int32_t v = a == RULER_MIXED ? b : a, m = a == RULER_MIXED ? 1 : 0;
  if (*value == v && *mixed == m) return false;
  *value = v;
  *mixed = m;
  return true;
}

int32_t Command(HWND ruler, int32_t vertical, int32_t command, int32_t a, int32_t b, const void* list) {
  RULERSTATE* s = ruler ? State(ruler) : nullptr;
  if (!s || s->vertical != vertical) return 0;
  bool changed = false;
  switch (command) {
    case RULER_TABS: {
      if (vertical) return 0;
      const auto* tabs = static_cast<const TABLISTSTR*>(list);
      if (SameTabs(s->tabs, tabs)) return 0;
      TABLISTSTR* copy = tabs ? dlgCloneTabList(tabs) : nullptr;
      if (tabs && !copy) return 0;
      dlgFreeTabList(s->tabs);
      s->tabs = copy;
      changed = true;
      break;
    }
    case RULER_LEFT:
      changed = !vertical && SetIndent(&s->left, &s->leftMixed, a, b);
      break;
    case RULER_FIRST:
      changed = !vertical && SetIndent(&s->first, &s->firstMixed, a, b);
      break;
    case RULER_RIGHT:
      changed = !vertical && SetIndent(&s->right, &s->rightMixed, a, b);
      break;
    case RULER_COLUMN:
      if (vertical) return 0;
      changed = s->columnOffset != a;
      s->columnOffset = a;
      s->leftAllowance = a;
      s->rightAllowance = b;
      break;
    case RULER_TEXT_WIDTH:
      changed = !vertical && s->textWidth != a;
      if (!vertical) s->textWidth = a;
      break;
    case RULER_ORIGIN:
      if (vertical) return 0;
      changed = s->origin != a + s->originShift;
      s->origin = a + s->originShift;
      break;
    case RULER_ZOOM:
      if (a > 0 && (a != s->zoom || b)) {
        s->zoom = a;
        ++s->unitApplied;
        SetTicks(s);
        changed = true;
      }
      break;
    case RULER_TAB_KIND:
      if (!vertical) s->tabKind = a;
      return 0;
    case RULER_OBJECT_MODE:
      changed = s->objectMode != (a ? 1 : 0);
      s->objectMode = a ? 1 : 0;
      break;
    case RULER_SHOW: {
      const int32_t show = a ? 1 : 0;
      if (show == s->shown) return 0;
      s->shown = show;
      ShowWindow(ruler, show ? SW_SHOW : SW_HIDE);
      if (HWND parent = GetParent(ruler)) SendMessage(parent, kMsgRelayout, 0, 0);
      return 0;
    }
    case RULER_SIZE:
      return s->shown ? (vertical ? RULER_VERT_THICKNESS : RULER_HORZ_THICKNESS) : 0;
    case RULER_TOP_OFFSET:
      if (vertical) {
        changed = s->topOffset != a;
        s->topOffset = a;
        // The corner above the offset changes too.
        if (changed && s->redraw) InvalidateRect(ruler, nullptr, 0);
      } else {
        s->originShift = a;
      }
      break;
    case RULER_PAGE_ORIGIN: {
      if (!vertical) return 0;
      // The height and the gap share b: 16 bits each.
      const int32_t height = static_cast<int32_t>(static_cast<uint32_t>(b) & 0xFFFF);
      const int32_t gap = static_cast<int32_t>((static_cast<uint32_t>(b) >> 16) & 0xFFFF);
      changed = s->origin != a || s->pageHeight != height || s->pageGap != gap;
      s->origin = a;
      s->pageHeight = height;
      s->pageGap = gap;
      break;
    }
    case RULER_TOP_PAGE:
      if (!vertical) return 0;
      changed = s->topPage != a;
      s->topPage = a;
      break;
    case RULER_DESIGN_PAGE:
      if (!vertical) return 0;
      changed = s->designPage != a;
      s->designPage = a;
      break;
    case RULER_ALLOWANCES:
      if (vertical) return 0;
      s->leftAllowance = a;
      s->rightAllowance = b;
      return 0;
    case RULER_REDRAW:
      s->redraw = a ? 1 : 0;
      return 0;
    case RULER_MARKS:
      // A mark that moves is erased at its old place and drawn at the new
      // one; one that stays is left alone.
      for (int32_t i = 0; i < 2; ++i) {
        const int32_t value = i ? b : a;
        if (s->marks[i] == value) continue;
        MoveMark(ruler, s, s->marks[i], value);
        s->marks[i] = value;
        ++s->markMoves;
      }
      return 0;
    case RULER_OBJECT_ZERO:
      changed = s->objectZero != a;
      s->objectZero = a;
      break;
    case RULER_GET_TAB_KIND:
      return vertical ? 0 : s->tabKind;
    default:
      return 0;
  }
  if (changed) Repaint(ruler, s);
  return 0;
}

}  // namespace

int32_t rulerRegisterClasses(HINSTANCE instance) {
  GXWNDCLASS horz{0, rulerHorzWndProc, 1, instance, kHorzClass};
  GXWNDCLASS vert{0, rulerVertWndProc, 1, instance, kVertClass};
  if (!gxClassExists(kHorzClass)) gxRegisterClass(&horz);
  if (!gxClassExists(kVertClass)) gxRegisterClass(&vert);
  return 1;
}

LRESULT rulerHorzWndProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  return RulerProc(window, message, wParam, lParam);
}
LRESULT rulerVertWndProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  return RulerProc(window, message, wParam, lParam);
}

HWND rulerCreateHorz(HWND frame, HWND viewWindow, VIEWSTR* view) { return Create(frame, viewWindow, view, 0); }
HWND rulerCreateVert(HWND frame, HWND viewWindow, VIEWSTR* view) { return Create(frame, viewWindow, view, 1); }

int32_t rulerHorzCommand(HWND ruler, int32_t command, int32_t a, int32_t b) {
  return Command(ruler, 0, command, a, b, nullptr);
}
int32_t rulerVertCommand(HWND ruler, int32_t command, int32_t a, int32_t b) {
  return Command(ruler, 1, command, a, b, nullptr);
}
int32_t rulerHorzSetTabs(HWND ruler, const TABLISTSTR* tabs) { return Command(ruler, 0, RULER_TABS, 0, 0, tabs); }

int32_t rulerGetState(HWND ruler, RULERSTATE* out) {
  RULERSTATE* s = ruler ? State(ruler) : nullptr;
  if (!s || !out) return 0;
  *out = *s;
  return 1;
}

int32_t rulerHorzDeviceX(const RULERSTATE* ruler, int32_t ppi, int32_t position) {
  if (!ruler) return 0;
  return ruler->origin + gxSMulDiv(position, ppi > 0 ? ppi : 96, Zoom(ruler));
}

int32_t rulerHorzPosition(const RULERSTATE* ruler, int32_t ppi, int32_t deviceX) {
  if (!ruler) return 0;
  const int64_t dx = int64_t{deviceX} - ruler->origin;
  return gxSMulDiv(static_cast<int32_t>(std::clamp<int64_t>(dx, -0x3FFFFFFF, 0x3FFFFFFF)), Zoom(ruler),
                   ppi > 0 ? ppi : 96);
}

int32_t rulerSnapPosition(int32_t position, int32_t metric) {
  const int32_t num = metric ? kMetricNum : kQuantumNum, den = metric ? kMetricDen : kQuantumDen;
  return gxSMulDiv(gxSMulDiv(position, den, num), num, den);
}
