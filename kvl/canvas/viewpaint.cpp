// View painting: mapping a context onto a page of the continuous layout,
// painting the visible pages, and the band repaint that paints a view
// progressively through an off-screen buffer one band at a time.
#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "canvas/paint.h"
#include "doc/services.h"
#include "gxwin/gxwin.h"
#include "gxmemman/arith.h"
#include "text/charfmt.h"

namespace {

int32_t g_bandHeight = 250;
constexpr int32_t kBufferHeight = 250;
constexpr int32_t kDeviceLimit = 32767;

int32_t Zoom(const VIEWSTR* view) { return view && view->zoom > 0 ? view->zoom : 1200; }

TEXTSTORESTR* MainOf(TEXTSTORESTR* store, VIEWSTR* view) {
  if (store) return store;
  return view && view->document ? view->document->mainText : nullptr;
}

// The device y of a page's top in the view (64-bit scaled).
int64_t PageDeviceY(DOCUMENTSTR* d, VIEWSTR* view, int32_t page, int32_t dpiY) {
  const int64_t top = (d && page >= 0 && page < d->pageCount) ? d->pages[page].top : 0;
  return (top - view->scrollY) * dpiY / Zoom(view);
}

// The page shown at a device y of the view: the last page whose top lies
// at or above it.
int32_t PageAtDeviceY(DOCUMENTSTR* d, VIEWSTR* view, int32_t y, int32_t dpiY) {
  int32_t page = 0;
  for (int32_t i = 0; d && i < d->pageCount; ++i)
    if (PageDeviceY(d, view, i, dpiY) <= y) page = i;
  return page;
}

}  // namespace

void viewGetLayoutEntryRect(TEXTSTORESTR* store, int32_t entry, RECT* rect) {
  if (!rect) return;
  *rect = RECT{0, 0, 0, 0};
  if (!store || !store->layout || entry < 0 || entry >= store->entryCount) return;
  const LAYOUTENTRYSTR& e = store->layout[entry];
  *rect = RECT{e.left, e.top, e.right, e.bottom};
}

int32_t viewSetupPageDC(TEXTSTORESTR* store, VIEWSTR* view, int32_t entry, HDC dc) {
  store = MainOf(store, view);
  if (!store || !view || !dc || entry < 0 || entry >= store->entryCount || !store->layout) return 0;
  DOCUMENTSTR* d = store->document ? store->document : view->document;
  const LAYOUTENTRYSTR& e = store->layout[entry];
  const int32_t page = (store->flags & TS_KIND) == TS_KIND_MAIN ? entry : e.number;
  const int32_t dpiX = std::max(1, gxGetDeviceCaps(dc, GX_LOGPIXELSX));
  const int32_t dpiY = std::max(1, gxGetDeviceCaps(dc, GX_LOGPIXELSY));
  const int32_t zoom = Zoom(view);
  const int64_t y = PageDeviceY(d, view, page, dpiY);
  if (y <= -kDeviceLimit || y >= kDeviceLimit) return 0;
  if (y + int64_t{e.bottom} * dpiY / zoom >= kDeviceLimit) return 0;
  gxRotateDC(dc, 0, 0, 0, nullptr);
  gxSetMapMode(dc, GX_MM_ANISOTROPIC);
  gxSetWindowExt(dc, zoom, zoom, nullptr);
  gxSetViewportExt(dc, dpiX, dpiY, nullptr);
  gxSetWindowOrg(dc, -e.left, -e.top, nullptr);
  const int32_t vx = static_cast<int32_t>(-int64_t{view->scrollX} * dpiX / zoom);
  gxSetViewportOrg(dc, vx, static_cast<int32_t>(y), nullptr);
  const int32_t quarters = (store->flags & TS_TURN) >> 8;
  if (quarters) gxRotateDC(dc, quarters * 9000, 0, 0, nullptr);
  return 1;
}

int32_t viewPageVisibility(TEXTSTORESTR* store, VIEWSTR* view, int32_t entry, int32_t clientHeight) {
  store = MainOf(store, view);
  if (!store || !view || entry < 0 || entry >= store->entryCount || !store->layout) return 0;
  DOCUMENTSTR* d = store->document;
  const LAYOUTENTRYSTR& e = store->layout[entry];
  const int32_t page = (store->flags & TS_KIND) == TS_KIND_MAIN ? entry : e.number;
  if (!d || page < 0 || page >= d->pageCount) return 0;
  const int32_t q = (store->flags & TS_TURN) >> 8;
  int64_t top = e.top, bottom = e.bottom;
  switch (q) {
    case 1: bottom = e.top + (e.right - e.left); break;
    case 2: top = e.top - (e.bottom - e.top); bottom = e.top; break;
    case 3: top = e.top - (e.right - e.left); bottom = e.top; break;
    default: break;
  }
  top += d->pages[page].top;
  bottom += d->pages[page].top;
  const int64_t visibleTop = view->scrollY;
  const int64_t visibleBottom = visibleTop + int64_t{std::max(0, clientHeight)} * Zoom(view) / GX_SCREEN_DPI;
  if (bottom < visibleTop) return 1;
  if (top >= visibleBottom) return 3;
  return 2;
}

// The same question for the text engine, which knows no window: the
// height is the view window's client height. A view without a window, or
// with an empty one, shows no page (0).
int32_t viewPageVisibility(TEXTSTORESTR* store, VIEWSTR* view, int32_t entry) {
  if (!view || !view->window) return 0;
  RECT client{};
  // A window not given a size yet shows no page either.
  if (!GetClientRect(view->window, &client) || client.bottom <= client.top) return 0;
  return viewPageVisibility(store, view, entry, client.bottom - client.top);
}

int32_t viewPaintVisiblePages(DOCUMENTSTR* d, VIEWSTR* view, HDC dc, int32_t interruptible, int32_t) {
  if (!d || !view || !dc || !d->mainText) return PAINT_DONE;
  gxSetMapMode(dc, GX_MM_TEXT);
  RECT clip{};
  gxGetClipBox(dc, &clip);
  const int32_t dpiY = std::max(1, gxGetDeviceCaps(dc, GX_LOGPIXELSY));
  const int64_t clipTop = int64_t{clip.top} * Zoom(view) / dpiY + view->scrollY;
  const int64_t clipBottom = int64_t{clip.bottom} * Zoom(view) / dpiY + view->scrollY;
  int32_t result = PAINT_DONE;
  TEXTSTORESTR* main = d->mainText;
  for (int32_t page = 0; page < d->pageCount && page < main->entryCount; ++page) {
    const int64_t top = d->pages[page].top;
    if (page > 0 && top > clipBottom) break;
    if (top + main->layout[page].bottom < clipTop) continue;
    gxSaveDC(dc);
    const bool mapped = viewSetupPageDC(main, view, page, dc) != 0;
    if (mapped)
      result = viewPaintPage(d, view, page, dc, DF_TEXTSEL | (interruptible ? uint32_t{DF_INTERRUPT} : 0u), 0);
    gxRestoreDC(dc, -1);
    if (result) break;
  }
  gxSetMapMode(dc, GX_MM_TEXT);
  txtReleaseDCFonts(dc);
  return result;
}

int32_t viewBandHeight() { return g_bandHeight; }
void viewSetBandHeight(int32_t h) { g_bandHeight = std::clamp(h, 50, kBufferHeight); }

void viewRequestBandRepaint(VIEWBANDSTATE* band, int32_t top, int32_t bottom) {
  if (!band) return;
  band->bandTop = std::max(0, top);
  band->stopAt = std::max(band->bandTop, bottom);
  band->page = -1;  // found from the band's top
  band->state = 3;
}

int32_t viewBandRepaint(DOCUMENTSTR* d, VIEWSTR* view, HDC viewDC, VIEWBANDSTATE* band) {
  if (!d || !view || !viewDC || !band || band->state == 0) return 0;
  TEXTSTORESTR* main = d->mainText;
  const int32_t dpiY = std::max(1, gxGetDeviceCaps(viewDC, GX_LOGPIXELSY));
  const int32_t stop = band->stopAt > 0 ? std::min(band->stopAt, band->clientHeight) : band->clientHeight;
  if (band->state == 2) {
    band->bandTop = 0;
    band->stopAt = 0;
    band->page = PageAtDeviceY(d, view, 0, dpiY);
    band->state = 3;
  } else if (band->page < 0) {
    band->page = PageAtDeviceY(d, view, band->bandTop, dpiY);
  }
  const int32_t rest = stop - band->bandTop;
  band->lastTop = band->bandTop;
  band->lastHeight = 0;
  if (rest <= 0) {
    band->state = 0;
    return 0;
  }
  gxSetMapMode(viewDC, GX_MM_TEXT);
  if (!main || band->page >= main->entryCount || band->page >= d->pageCount) {
    RECT r{0, band->bandTop, band->clientWidth, stop};
    gxFillRect(viewDC, &r, gxGetStockBrush(7));
    band->lastHeight = stop - band->bandTop;
    band->pixelsPainted += int64_t{band->clientWidth} * band->lastHeight;
    band->state = 0;
    return 0;
  }
  // The band: at most the buffer, the tuned height, the rest, and the rest
  // of the current page (its bottom plus the gap to the next page).
  int32_t height = std::min({kBufferHeight, g_bandHeight, rest});
  const int64_t pageTop = PageDeviceY(d, view, band->page, dpiY);
  const int64_t pageEnd =
      pageTop + (int64_t{main->layout[band->page].bottom} + 2 * d->pageSpacing) * dpiY / Zoom(view);
  bool nextPage = false;
  if (band->page + 1 < d->pageCount && band->bandTop + height >= pageEnd) {
    height = static_cast<int32_t>(std::max<int64_t>(1, pageEnd - band->bandTop));
    nextPage = true;
  }
  static HDC buffer = nullptr;
  static int32_t bufferWidth = 0;
  if (!buffer || bufferWidth < band->clientWidth + 8) {
    if (buffer) gxDeleteDC(buffer);
    bufferWidth = band->clientWidth + 8;
    buffer = gxGetDIBDC(bufferWidth, kBufferHeight + 8);
    if (!buffer) {
      bufferWidth = 0;
      band->state = 0;
      return 0;
    }
  }
  const auto started = std::chrono::steady_clock::now();
  gxSetDCLogPixels(buffer, gxGetDeviceCaps(viewDC, GX_LOGPIXELSX), dpiY);
  gxSetMapMode(buffer, GX_MM_TEXT);
  RECT whole{0, 0, bufferWidth, height};
  gxFillRect(buffer, &whole, gxGetStockBrush(7));
  gxSaveDC(buffer);
  gxIntersectClipRect(buffer, 0, 0, band->clientWidth, height);
  int32_t result = PAINT_DONE;
  if (viewSetupPageDC(main, view, band->page, buffer)) {
    POINT org{};
    gxGetViewportOrg(buffer, &org);
    gxSetViewportOrg(buffer, org.x, org.y - band->bandTop, nullptr);
    result = viewPaintPage(d, view, band->page, buffer, DF_INTERRUPT | DF_TEXTSEL, 0);
  }
  gxRestoreDC(buffer, -1);
  txtReleaseDCFonts(buffer);
  if (result) {
    if (result == PAINT_FAILED) band->state = 0;
    return result;
  }
  int32_t w = 0, h = 0, stride = 0;
  const uint8_t* pixels = gxGetDCImage(buffer, &w, &h, &stride);
  if (pixels) {
    RECT to{0, band->bandTop, band->clientWidth, band->bandTop + height};
    gxSaveDC(viewDC);
    gxIntersectClipRect(viewDC, to.left, to.top, to.right, to.bottom);
    RECT full{0, band->bandTop, w, band->bandTop + height};
    gxDrawImage(viewDC, pixels, w, height, stride, &full, 0);
    gxRestoreDC(viewDC, -1);
  }
  band->lastHeight = height;
  band->pixelsPainted += int64_t{band->clientWidth} * height;
  band->bandTop += height;
  if (nextPage) ++band->page;
  if (band->bandTop >= stop) band->state = 0;
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
  if (ms > 110) viewSetBandHeight(g_bandHeight - 25);
  else if (ms < 55 && height == g_bandHeight) viewSetBandHeight(g_bandHeight + 25);
  return 0;
}
