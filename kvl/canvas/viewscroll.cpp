// Scrolling a design view. See viewscroll.h. The scroll bars are the view
// frame's (the design view window's parent); the rulers follow through
// their own commands elsewhere.
#include "canvas/viewscroll.h"

#include <algorithm>
#include <cstdlib>

#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"
#include "gxwin/scrollbar.h"
#include "canvas/objselect.h"
#include "canvas/ruler.h"
#include "text/fmtstrip.h"
#include "text/layout.h"
#include "text/textcaret.h"

namespace {

constexpr int32_t kThumb = 4;  // the scroll-bar code of a thumb moved to a position
constexpr uint16_t kHideFittingBars = 0x0040;  // an axis that fits gets no range

int32_t Zoom(const VIEWSTR* view) { return view->zoom > 0 ? view->zoom : 1200; }

int32_t ClampI32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

RECT Client(const VIEWSTR* view) {
  RECT r{};
  if (!view->window || !GetClientRect(view->window, &r)) r = RECT{};
  return r;
}

int32_t ClientWidthUnits(const VIEWSTR* view) {
  const RECT r = Client(view);
  return ClampI32(int64_t{std::max<int32_t>(0, r.right - r.left)} * Zoom(view) / gxWindowDpi());
}

// Top of the last page plus its area's height and the gap around pages.
int64_t ContentHeight(const VIEWSTR* view) {
  const DOCUMENTSTR* d = view->document;
  if (!d || !d->pages || d->pageCount <= 0) return 0;
  const int32_t last = d->pageCount - 1;
  int64_t bottom = 0;
  if (d->mainText && d->mainText->layout && last < d->mainText->entryCount) bottom = d->mainText->layout[last].bottom;
  return int64_t{d->pages[last].top} + bottom + 2 * int64_t{d->pageSpacing};
}

// The top of the page an entry of a store lies on, in the continuous layout.
int64_t EntryPageTop(const VIEWSTR* view, const TEXTSTORESTR* store, int32_t entry) {
  const DOCUMENTSTR* d = view->document;
  if (!d || !d->pages || !store || !store->layout || entry < 0 || entry >= store->entryCount) return 0;
  const int32_t page = (store->flags & TS_KIND) == TS_KIND_MAIN ? entry : store->layout[entry].number;
  return page >= 0 && page < d->pageCount ? d->pages[page].top : 0;
}

// The scroll limits a view keeps (scrollState: minimum x, minimum y,
// maximum x, maximum y), and the centring offsets added to a clamped
// position (scrollState[4] and [5]). A view that never had limits (all
// zero) has open ones.
struct Limits {
  int64_t minX, minY, maxX, maxY;
  int64_t offsetX, offsetY;
  bool open;
};

Limits LimitsOf(const VIEWSTR* view) {
  const int32_t* s = view->scrollState;
  if (s[0] >= s[2] || s[1] >= s[3] || s[0] <= -2147483647)
    return Limits{-INT32_MAX, -INT32_MAX, INT32_MAX, INT32_MAX, 0, 0, true};
  return Limits{s[0], s[1], s[2], s[3], s[4], s[5], false};
}

// The window whose scroll bars show the view's ranges: the view frame.
HWND BarWindow(const VIEWSTR* view) {
  if (!view->window) return HWND();
  HWND frame = GetParent(view->window);
  return frame ? frame : view->window;
}

// Template previews have no bars of their own.
bool HasBars(const VIEWSTR* view) {
  return view->window && !(view->document && view->document->documentKind == 4);
}

int64_t UnitsToPixels(const VIEWSTR* view, int64_t units) { return units * gxWindowDpi() / Zoom(view); }
int64_t PixelsToUnits(const VIEWSTR* view, int64_t pixels) { return pixels * Zoom(view) / gxWindowDpi(); }
// A design distance on a whole number of screen pixels.
int64_t SnapToPixel(const VIEWSTR* view, int64_t units) { return PixelsToUnits(view, UnitsToPixels(view, units)); }
// The design position of a whole screen pixel, rounded to the nearest
// unit (half away from zero), so that it turns back into the same pixel.
int64_t PixelStart(const VIEWSTR* view, int64_t pixels) {
  const int64_t z = Zoom(view), half = gxWindowDpi() / 2;
  return pixels >= 0 ? (pixels * z + half) / gxWindowDpi() : -((-pixels * z + half) / gxWindowDpi());
}

// The widest of the document's page formats (the width is the high half
// of the second measure); without formats, the widest page of the main
// story.
int64_t WidestPage(const DOCUMENTSTR* d) {
  int64_t widest = 0;
  if (!d) return 0;
  for (int32_t i = 0; d->pageFormats.entries && i < d->pageFormats.count; ++i)
    widest = std::max<int64_t>(widest, static_cast<int16_t>(static_cast<uint32_t>(d->pageFormats.entries[i].measures[1]) >> 16));
  if (widest > 0) return widest;
  const TEXTSTORESTR* main = d->mainText;
  for (int32_t i = 0; main && main->layout && i < main->entryCount; ++i)
    widest = std::max<int64_t>(widest, main->layout[i].right);
  return widest;
}

// A bar that was given a range that is empty (nothing to scroll on that
// axis) moves nothing; a bar never given one does not hold the view.
bool BarHasRange(const VIEWSTR* view, int32_t bar) {
  if (!HasBars(view)) return true;
  int32_t minimum = 0, maximum = 0, page = 0;
  if (!gxGetScrollRange(BarWindow(view), bar, &minimum, &maximum, &page)) return true;
  return minimum < maximum && page != 0;
}

// The vertical bar counts thousandths of the content below the minimum y.
int32_t VerticalThumb(const VIEWSTR* view, int64_t minY, int64_t content) {
  const int64_t span = content - minY;
  if (span <= 0) return 0;
  return static_cast<int32_t>(std::max<int64_t>(0, (int64_t{view->scrollY} - minY) * 1000 / span));
}

// The smallest and largest y the view scrolls to, as the vertical bar's
// range gives them.
void VerticalRange(const VIEWSTR* view, int64_t* minY, int64_t* content) {
  const Limits lim = LimitsOf(view);
  *minY = std::max<int64_t>(0, lim.minY);
  *content = std::min<int64_t>(ContentHeight(view), lim.maxY);
  if (*content - *minY <= viewClientHeightUnits(view)) *content = *minY + viewClientHeightUnits(view);
}

void SetBarPosition(VIEWSTR* view, int32_t bar) {
  if (!view->window) return;
  if (bar == SB_HORZ) {
    mfSetScrollPos(view->document, BarWindow(view), SB_HORZ, view->scrollX, 1);
  } else {
    int64_t minY = 0, content = 0;
    VerticalRange(view, &minY, &content);
    mfSetScrollPos(view->document, BarWindow(view), SB_VERT, VerticalThumb(view, minY, content), 1);
  }
}

}  // namespace

int32_t viewScrollTo(VIEWSTR* view, int32_t x, int32_t y, int32_t flags) {
  if (!view) return 0;
  // Inside the limits, then moved by the centring offsets (a label smaller
  // than the window stands in its middle).
  const Limits lim = LimitsOf(view);
  int64_t nx = std::clamp<int64_t>(x, lim.minX, lim.maxX) + lim.offsetX;
  int64_t ny = std::clamp<int64_t>(y, lim.minY, lim.maxY) + lim.offsetY;
  if (!(flags & 2)) ny = std::min<int64_t>(ny, ContentHeight(view) - viewClientHeightUnits(view));
  // Never above the limits' top (nor above 0 without limits): a document
  // shorter than the window stays at its top. Without limits no scroll
  // goes left of 0 either, though a position left of it (a page centred in
  // a wide window) is kept.
  ny = std::max<int64_t>(ny, lim.open ? 0 : lim.minY + lim.offsetY);
  if (lim.open) nx = std::max<int64_t>(nx, std::min<int64_t>(0, view->scrollX));
  if (nx == view->scrollX && ny == view->scrollY) return 0;
  // A move shorter than the window lands on whole screen pixels, and the
  // band repaint's progress moves with the picture; a longer one leaves
  // nothing of the window's picture in place.
  const int64_t clientHeight = Client(view).bottom;
  if (std::abs(ny - view->scrollY) < viewClientHeightUnits(view)) {
    const int64_t oldPixelY = UnitsToPixels(view, view->scrollY), newPixelY = UnitsToPixels(view, ny);
    nx = PixelStart(view, UnitsToPixels(view, nx));
    ny = PixelStart(view, newPixelY);
    view->bandTop = ClampI32(std::max<int64_t>(0, view->bandTop - (newPixelY - oldPixelY)));
  } else {
    view->bandTop = ClampI32(clientHeight);
  }
  if (nx == view->scrollX && ny == view->scrollY) return 0;
  const bool movedX = nx != view->scrollX;
  view->scrollX = ClampI32(nx);
  view->scrollY = ClampI32(ny);
  if (view->window) InvalidateRect(view->window, nullptr, 0);
  SetBarPosition(view, SB_VERT);
  if (movedX) {
    SetBarPosition(view, SB_HORZ);
    txtUpdateRulerOrigin(view);
  }
  viewUpdateVRulerOrigin(view);
  // With flag 1 the pages now in the window are laid out first and the
  // window painted at once.
  DOCUMENTSTR* d = view->document;
  if ((flags & 1) && d && d->mainText && d->mainText->formatState > 2) {
    txtFormatToEntry(d->mainText, view, viewTopPageIndex(view) + 1, 0);
    if (view->window) UpdateWindow(view->window);
  }
  txtShowCaret(view);
  return 1;
}

int32_t viewScrollWindow(VIEWSTR* view, HWND window, int32_t dx, int32_t dy, const RECT* rect, const RECT* clip) {
  if (!window || (dx == 0 && dy == 0)) return 0;
  // The document's hook hides what it draws over the view before the
  // scroll and draws it again after (the background mode's handles).
  DOCUMENTSTR* d = view ? view->document : nullptr;
  const bool hooked = d && d->viewHook && view->toolMode > 22;
  if (hooked) d->viewHook(1, view, 1, 0);
  const BOOL scrolled = ScrollWindow(window, dx, dy, rect, clip);
  if (hooked) d->viewHook(1, view, 0, 0);
  return scrolled ? 1 : 0;
}

void viewScrollHome(VIEWSTR* view) {
  if (view && view->document) viewScrollTo(view, 0, view->document->pageSpacing, 0);
}

void viewScrollEnd(VIEWSTR* view) {
  if (!view) return;
  viewScrollTo(view, 0, ClampI32(ContentHeight(view) - viewClientHeightUnits(view)), 0);
}

namespace {
// The height of a page's layout area (the main flow's entry of the page).
int32_t PageAreaHeight(const DOCUMENTSTR* d, int32_t page) {
  const TEXTSTORESTR* main = d->mainText;
  if (!main || !main->layout || page < 0 || page >= main->entryCount) return 0;
  return main->layout[page].bottom;
}
}  // namespace

int32_t viewTopPageIndex(const VIEWSTR* view) {
  const DOCUMENTSTR* d = view ? view->document : nullptr;
  if (!d || !d->pages || d->pageCount <= 0) return 0;
  for (int32_t i = 0; i < d->pageCount; ++i)
    if (int64_t{d->pages[i].top} + PageAreaHeight(d, i) >= view->scrollY) return i;
  return d->pageCount - 1;
}

void viewUpdateVRulerOrigin(VIEWSTR* view) {
  if (!view || !view->verticalRuler || !view->document) return;
  const DOCUMENTSTR* d = view->document;
  const int32_t page = viewTopPageIndex(view);
  const int64_t top = d->pages && page < d->pageCount ? d->pages[page].top : 0;
  const int32_t height = PageAreaHeight(d, page);
  rulerVertCommand(view->verticalRuler, RULER_PAGE_ORIGIN, ClampI32(top - view->scrollY), height & 0xFFFF);
  rulerVertCommand(view->verticalRuler, RULER_TOP_PAGE, page, 0);
}

namespace {
int32_t ScrollTo(VIEWSTR* view, int64_t x, int64_t y, int32_t flags) {
  return viewScrollTo(view, ClampI32(x), ClampI32(y), flags);
}
}  // namespace

int32_t viewClientHeightUnits(const VIEWSTR* view) {
  if (!view) return 0;
  const RECT r = Client(view);
  return ClampI32(int64_t{std::max<int32_t>(0, r.bottom - r.top)} * Zoom(view) / gxWindowDpi());
}

namespace {
int32_t VScroll(VIEWSTR* view, int32_t code, int32_t value, int32_t flags);
}  // namespace

int32_t viewVScroll(VIEWSTR* view, int32_t code, int32_t value, int32_t layoutFirst) {
  if (!view || !view->document) return 0;
  const int32_t moved = VScroll(view, code, value, layoutFirst ? 1 : 0);
  // Both rulers follow: the vertical one's page, the selection's marks.
  viewUpdateVRulerOrigin(view);
  viewUpdateRulerSelectionMarks(view);
  return moved;
}

namespace {
int32_t VScroll(VIEWSTR* view, int32_t code, int32_t value, int32_t flags) {
  int64_t y = view->scrollY;
  const int32_t page = viewClientHeightUnits(view);
  // Without a range the position is only held where it may stand.
  if (!BarHasRange(view, SB_VERT)) return ScrollTo(view, view->scrollX, y, flags);
  switch (code) {
    case VIEWSB_LINE_UP: y -= 200; break;
    case VIEWSB_LINE_DOWN: y += 200; break;
    case VIEWSB_PAGE_UP: y -= page; break;
    case VIEWSB_PAGE_DOWN: y += page; break;
    case kThumb: {
      int64_t minY = 0, content = 0;
      VerticalRange(view, &minY, &content);
      y = minY + int64_t{value} * (content - minY) / 1000;
      break;
    }
    case VIEWSB_RELATIVE: y += value; break;
    case VIEWSB_TOP:
    case VIEWSB_BOTTOM: {
      int64_t minY = 0, content = 0;
      VerticalRange(view, &minY, &content);
      y = code == VIEWSB_TOP ? minY : content - page;
      break;
    }
    default: return 0;
  }
  return ScrollTo(view, view->scrollX, y, flags);
}
}  // namespace

int32_t viewHScroll(DOCUMENTSTR* document, VIEWSTR* view, int32_t code, int32_t value) {
  if (!view || !document || !BarHasRange(view, SB_HORZ)) return 0;
  int64_t x = view->scrollX;
  const int32_t page = ClientWidthUnits(view);
  switch (code) {
    case VIEWSB_LINE_UP: x -= 1200; break;
    case VIEWSB_LINE_DOWN: x += 1200; break;
    case VIEWSB_PAGE_UP: x -= page; break;
    case VIEWSB_PAGE_DOWN: x += page; break;
    case kThumb: x = value; break;
    case VIEWSB_RELATIVE: x += value; break;
    default: return 0;
  }
  // A move to the left stops at the minimum x; no position passes the
  // widest page less the window (at least the minimum), and one left
  // beyond that limit goes back to 0.
  const Limits lim = LimitsOf(view);
  const int64_t minX = std::max<int64_t>(0, lim.minX);
  if (x < view->scrollX && x < minX) x = minX;
  const int64_t limit = std::max<int64_t>(minX, std::min<int64_t>(WidestPage(document), lim.maxX) - page);
  if (x > limit) x = limit < view->scrollX ? 0 : limit;
  const int32_t moved = ScrollTo(view, x, view->scrollY, 2);
  if (moved) viewUpdateRulerSelectionMarks(view);
  return moved;
}

void viewStorePointsToPage(const TEXTSTORESTR* store, int32_t entry, POINT* points, int32_t n) {
  if (!store || !store->layout || !points || entry < 0 || entry >= store->entryCount) return;
  const LAYOUTENTRYSTR& e = store->layout[entry];
  const int32_t turns = (store->flags & TS_TURN) >> 8;
  for (int32_t i = 0; i < n; ++i) {
    const int64_t px = points[i].x, py = points[i].y;
    int64_t qx = px, qy = py;
    switch (turns) {
      case 1: qx = -py; qy = px; break;
      case 2: qx = -px; qy = -py; break;
      case 3: qx = py; qy = -px; break;
      default: break;
    }
    points[i].x = ClampI32(qx + e.left);
    points[i].y = ClampI32(qy + e.top);
  }
}

int32_t viewScrollRectIntoView(TEXTSTORESTR* store, VIEWSTR* view, int32_t entry, int32_t x, int32_t y,
                               int32_t width, int32_t height, int32_t maxHeight, int32_t mode, int32_t flags) {
  if (!store || !view || !store->layout || entry < 0 || entry >= store->entryCount) return 0;
  int64_t clientHeight = viewClientHeightUnits(view);
  if (maxHeight > 0 && maxHeight < clientHeight) clientHeight = maxHeight;
  const int64_t clientWidth = ClientWidthUnits(view);
  if (clientHeight <= 0 || clientWidth <= 0) return 0;  // a window without a size shows nothing to bring in
  // The rectangle's corners on the page: the store's quarter turns, then
  // the entry's place.
  POINT corners[2] = {{x, y}, {ClampI32(int64_t{x} + width), ClampI32(int64_t{y} + height)}};
  viewStorePointsToPage(store, entry, corners, 2);
  const int64_t xs[2] = {corners[0].x, corners[1].x}, ys[2] = {corners[0].y, corners[1].y};
  const int64_t pageTop = EntryPageTop(view, store, entry);
  const int64_t l = std::min(xs[0], xs[1]), r = std::max(xs[0], xs[1]);
  const int64_t t = std::min(ys[0], ys[1]) + pageTop, b = std::max(ys[0], ys[1]) + pageTop;
  int64_t newY = view->scrollY;
  if (t < newY) newY = mode == 2 ? t + (b - t) - clientHeight : t;
  if (b - clientHeight >= newY) newY = mode == 1 ? t : b - clientHeight;
  int64_t newX = view->scrollX;
  // Whole steps of 300 units' worth of pixels, rounded up to 8 pixels.
  const int64_t zoom = Zoom(view);
  int64_t stepPx = (300 * int64_t{gxWindowDpi()} + zoom - 1) / zoom;
  stepPx = std::max<int64_t>(8, (stepPx + 7) / 8 * 8);
  const int64_t step = std::max<int64_t>(1, stepPx * zoom / gxWindowDpi());
  if (r - l > clientWidth) {
    // Wider than the window: its left edge is shown, at most a step in
    // from the window's left, and once it is, the view stays (chasing the
    // right edge as well would move the view back and forth on every call).
    if (l < newX || l >= newX + std::min(step, clientWidth)) {
      const int64_t d = l - newX;
      newX += (d >= 0 ? d / step : -((-d + step - 1) / step)) * step;
    }
  } else {
    int64_t need = 0;
    if (l < newX) need = l - newX;
    else if (r > newX + clientWidth) need = r - (newX + clientWidth);
    if (need != 0) {
      const int64_t steps = (std::abs(need) + step - 1) / step;
      newX += need < 0 ? -steps * step : steps * step;
    }
  }
  return ScrollTo(view, newX, newY, flags);
}

void viewUpdateScrollBars(VIEWSTR* view) {
  if (!view || !view->window || view->passive || !view->document) return;
  const Limits lim = LimitsOf(view);
  const int64_t clientWidth = ClientWidthUnits(view);
  const int64_t clientHeight = viewClientHeightUnits(view);
  const bool fitsBars = (view->optionFlags & kHideFittingBars) != 0;
  // Horizontal: from the minimum x to the widest page less the window.
  const int64_t minX = std::max<int64_t>(0, lim.minX);
  int64_t widest = SnapToPixel(view, std::min<int64_t>(WidestPage(view->document), lim.maxX));
  int64_t limit = widest - clientWidth;
  if (limit < 0) {
    widest -= limit;
    limit = 0;
  }
  // Vertical: thousandths of the content below the minimum y.
  const int64_t minY = std::max<int64_t>(0, lim.minY);
  int64_t content = std::min<int64_t>(ContentHeight(view), lim.maxY);
  const bool fitsY = content - minY <= clientHeight;
  if (fitsY) content = minY + clientHeight;
  content = SnapToPixel(view, content);
  // The bars are set through the adaptive designs, which leave a template
  // preview's window without them.
  {
    DOCUMENTSTR* d = view->document;
    HWND bars = BarWindow(view);
    if (fitsBars && UnitsToPixels(view, limit) <= UnitsToPixels(view, minX)) {
      mfSetScrollRange(d, bars, SB_HORZ, 0, 0, 0, 1);
    } else {
      const int64_t top = limit == minX ? limit + 1 : std::max(limit, minX);
      mfSetScrollRange(d, bars, SB_HORZ, ClampI32(minX), ClampI32(top), ClampI32(clientWidth), 1);
      mfSetScrollPos(d, bars, SB_HORZ, view->scrollX, 1);
    }
    const int64_t span = content - minY;
    if (fitsBars && fitsY) {
      mfSetScrollRange(d, bars, SB_VERT, 0, 0, 0, 1);
    } else {
      const int32_t page = span > 0 ? ClampI32(std::min<int64_t>(1000, clientHeight * 1000 / span)) : 1000;
      mfSetScrollRange(d, bars, SB_VERT, 0, 1000 - page, page, 1);
      mfSetScrollPos(d, bars, SB_VERT, VerticalThumb(view, minY, content), 1);
    }
  }
  // The horizontal position is held inside the new range.
  viewHScroll(view->document, view, VIEWSB_RELATIVE, 0);
}
