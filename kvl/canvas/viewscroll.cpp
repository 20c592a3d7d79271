// Scrolling a design view. See viewscroll.h. The view frame's scroll bars
// and the rulers do not exist yet, so only the view's position moves.
#include "canvas/viewscroll.h"

#include <algorithm>

#include "doc/document.h"
#include "doc/pages.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"
#include "text/textcaret.h"

namespace {

int32_t Zoom(const VIEWSTR* view) { return view->zoom > 0 ? view->zoom : 1200; }

int32_t ClampI32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

RECT Client(const VIEWSTR* view) {
  RECT r{};
  if (!view->window || !GetClientRect(view->window, &r)) r = RECT{};
  return r;
}

int32_t ClientWidthUnits(const VIEWSTR* view) {
  const RECT r = Client(view);
  return ClampI32(int64_t{std::max<int32_t>(0, r.right - r.left)} * Zoom(view) / GX_SCREEN_DPI);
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

// Moves the view to (x, y); flag 2 lets y pass the end of the content.
int32_t ScrollTo(VIEWSTR* view, int64_t x, int64_t y, int32_t flags) {
  if (!(flags & 2)) y = std::min<int64_t>(y, ContentHeight(view) - viewClientHeightUnits(view));
  y = std::max<int64_t>(y, 0);
  x = std::max<int64_t>(x, 0);
  if (x == view->scrollX && y == view->scrollY) return 0;
  view->scrollX = ClampI32(x);
  view->scrollY = ClampI32(y);
  if (view->window) InvalidateRect(view->window, nullptr, 0);
  txtShowCaret(view);
  return 1;
}

}  // namespace

int32_t viewClientHeightUnits(const VIEWSTR* view) {
  if (!view) return 0;
  const RECT r = Client(view);
  return ClampI32(int64_t{std::max<int32_t>(0, r.bottom - r.top)} * Zoom(view) / GX_SCREEN_DPI);
}

int32_t viewVScroll(VIEWSTR* view, int32_t code, int32_t value, int32_t layoutFirst) {
  (void)layoutFirst;
  if (!view || !view->document) return 0;
  int64_t y = view->scrollY;
  const int32_t page = viewClientHeightUnits(view);
  switch (code) {
    case VIEWSB_LINE_UP: y -= 200; break;
    case VIEWSB_LINE_DOWN: y += 200; break;
    case VIEWSB_PAGE_UP: y -= page; break;
    case VIEWSB_PAGE_DOWN: y += page; break;
    case VIEWSB_RELATIVE: y += value; break;
    default: return 0;
  }
  return ScrollTo(view, view->scrollX, y, 0);
}

int32_t viewHScroll(DOCUMENTSTR* document, VIEWSTR* view, int32_t code, int32_t value) {
  if (!view || !document) return 0;
  int64_t x = view->scrollX;
  const int32_t page = ClientWidthUnits(view);
  switch (code) {
    case VIEWSB_LINE_UP: x -= 1200; break;
    case VIEWSB_LINE_DOWN: x += 1200; break;
    case VIEWSB_PAGE_UP: x -= page; break;
    case VIEWSB_PAGE_DOWN: x += page; break;
    case VIEWSB_RELATIVE: x += value; break;
    default: return 0;
  }
  // The widest page of the main story.
  int64_t widest = 0;
  const TEXTSTORESTR* main = document->mainText;
  for (int32_t i = 0; main && main->layout && i < main->entryCount; ++i)
    widest = std::max<int64_t>(widest, main->layout[i].right);
  x = std::min<int64_t>(x, widest - page);
  return ScrollTo(view, x, view->scrollY, 2);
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
  const LAYOUTENTRYSTR& e = store->layout[entry];
  const int32_t turns = (store->flags & TS_TURN) >> 8;
  int64_t xs[2] = {x, int64_t{x} + width}, ys[2] = {y, int64_t{y} + height};
  for (int i = 0; i < 2; ++i) {
    const int64_t px = xs[i], py = ys[i];
    switch (turns) {
      case 1: xs[i] = -py; ys[i] = px; break;
      case 2: xs[i] = -px; ys[i] = -py; break;
      case 3: xs[i] = py; ys[i] = -px; break;
      default: break;
    }
    xs[i] += e.left;
    ys[i] += e.top;
  }
  const int64_t pageTop = EntryPageTop(view, store, entry);
  const int64_t l = std::min(xs[0], xs[1]), r = std::max(xs[0], xs[1]);
  const int64_t t = std::min(ys[0], ys[1]) + pageTop, b = std::max(ys[0], ys[1]) + pageTop;
  int64_t newY = view->scrollY;
  if (t < newY) newY = mode == 2 ? t + (b - t) - clientHeight : t;
  if (b - clientHeight >= newY) newY = mode == 1 ? t : b - clientHeight;
  int64_t newX = view->scrollX;
  int64_t need = 0;
  if (l < newX) need = l - newX;
  else if (r > newX + clientWidth) need = r - (newX + clientWidth);
  if (need != 0) {
    // Whole steps of 300 units' worth of pixels, rounded up to 8 pixels.
    const int64_t zoom = Zoom(view);
    int64_t stepPx = (300 * int64_t{GX_SCREEN_DPI} + zoom - 1) / zoom;
    stepPx = std::max<int64_t>(8, (stepPx + 7) / 8 * 8);
    const int64_t step = std::max<int64_t>(1, stepPx * zoom / GX_SCREEN_DPI);
    const int64_t steps = (std::abs(need) + step - 1) / step;
    newX += need < 0 ? -steps * step : steps * step;
  }
  return ScrollTo(view, newX, newY, flags);
}
