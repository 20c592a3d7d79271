// View painting: mapping a context onto a page of the continuous layout,
// painting the visible pages, and the band repaint that paints a view
// progressively through an off-screen buffer one band at a time.
#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "canvas/objservices.h"
#include "canvas/objtrack.h"
#include "canvas/paint.h"
#include "doc/services.h"
#include "gxwin/gxwin.h"
#include "gxmemman/arith.h"
#include "text/charfmt.h"

namespace {

// The back buffer the band repaint paints into: 250 pixels high and as wide
// as the widest view it served plus the 8 pixels of grid alignment.
constexpr int32_t kBufferHeight = 250;
HDC g_buffer = nullptr;
int32_t g_bufferWidth = 0;
int32_t g_bandHeight = kBufferHeight;
int32_t g_layerOnce = 0;
constexpr int32_t kDeviceLimit = 32767;
constexpr uint32_t kBlinkTimerId = 102;
constexpr uint32_t kBlinkPeriodMs = 600;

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

// The device y where a page ends in the view: its area's bottom plus the
// gap to the next page.
int64_t PageEndDeviceY(DOCUMENTSTR* d, VIEWSTR* view, int32_t page, int32_t dpiY) {
  const TEXTSTORESTR* main = d ? d->mainText : nullptr;
  const int64_t bottom = (main && main->layout && page < main->entryCount) ? main->layout[page].bottom : 0;
  return PageDeviceY(d, view, page, dpiY) + (bottom + 2 * int64_t{d->pageSpacing}) * dpiY / Zoom(view);
}

// The page shown at a device y of the view: the last page whose top lies
// at or above it; the page count when y lies below the end of the last
// page (the view is scrolled past it).
int32_t PageAtDeviceY(DOCUMENTSTR* d, VIEWSTR* view, int32_t y, int32_t dpiY) {
  int32_t page = 0;
  const int32_t count = d ? d->pageCount : 0;
  for (int32_t i = 0; i < count; ++i)
    if (PageDeviceY(d, view, i, dpiY) <= y) page = i;
  if (count > 0 && page == count - 1 && PageEndDeviceY(d, view, page, dpiY) <= y) return count;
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
  const int64_t visibleBottom = visibleTop + int64_t{std::max(0, clientHeight)} * Zoom(view) / gxWindowDpi();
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

int32_t viewPaintVisiblePages(DOCUMENTSTR* d, VIEWSTR* view, HDC dc, int32_t interruptible, int32_t noLayer) {
  if (!d || !view || !dc) return PAINT_DONE;
  RECT clip{};
  gxSetMapMode(dc, GX_MM_TEXT);
  gxGetClipBox(dc, &clip);
  if (d->paintSuppressed) {
    gxFillRect(dc, &clip, gxGetStockBrush(7));
    return PAINT_DONE;
  }
  if (!d->mainText) return PAINT_DONE;
  const int32_t dpiX = std::max(1, gxGetDeviceCaps(dc, GX_LOGPIXELSX));
  const int32_t dpiY = std::max(1, gxGetDeviceCaps(dc, GX_LOGPIXELSY));
  const int64_t clipTop = int64_t{clip.top} * Zoom(view) / dpiY + view->scrollY;
  const int64_t clipBottom = int64_t{clip.bottom} * Zoom(view) / dpiY + view->scrollY;
  const bool layer = !noLayer && (g_layerOnce || (d->viewHook && d->viewHook(2, view, 0, 0) == 1));
  int32_t result = PAINT_DONE;
  TEXTSTORESTR* main = d->mainText;
  for (int32_t page = 0; page < d->pageCount && page < main->entryCount; ++page) {
    const int64_t top = d->pages[page].top;
    if (page > 0 && top > clipBottom) break;
    if (top + main->layout[page].bottom < clipTop) continue;
    gxSaveDC(dc);
    BOOL made = 0;
    if (layer) gxBeginCosmeticDC(dc, &clip, 1, &made);
    const bool mapped = viewSetupPageDC(main, view, page, dc) != 0;
    if (mapped)
      result = viewPaintPage(d, view, page, dc, DF_TEXTSEL | (interruptible ? uint32_t{DF_INTERRUPT} : 0u), 0);
    // The page's rectangle in device pixels, while its mapping holds.
    POINT corners[2] = {{0, 0}, {0, 0}};
    if (mapped && !result) {
      const LAYOUTENTRYSTR& e = main->layout[page];
      corners[1] = POINT{e.right - e.left, e.bottom - e.top};
      gxLPtoDP(dc, corners, 2);
    }
    if (made) {
      GXCOSMETICDCEX end{};
      end.alpha = 255;
      gxEndCosmeticDCEx(dc, &end);
    }
    gxRestoreDC(dc, -1);
    if (result) break;
    if (mapped) {
      // A page painted is taken out of the clip: what the caller paints
      // after the pages (the workspace around them) cannot cover it.
      gxDPtoLP(dc, corners, 2);
      gxExcludeClipRect(dc, std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
                        std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y));
    }
  }
  // Device mapping with both origins at the scroll position modulo 8, so
  // that 8-pixel patterns drawn next line up with the scrolled pages.
  gxSetMapMode(dc, GX_MM_TEXT);
  const int32_t ox = static_cast<int32_t>((int64_t{view->scrollX} * dpiX / Zoom(view)) % 8);
  const int32_t oy = static_cast<int32_t>((int64_t{view->scrollY} * dpiY / Zoom(view)) % 8);
  gxSetWindowOrg(dc, ox, oy, nullptr);
  gxSetViewportOrg(dc, ox, oy, nullptr);
  txtReleaseDCFonts(dc);
  return result;
}

void viewPaintThroughLayerOnce(int32_t on) { g_layerOnce = on ? 1 : 0; }

namespace {

void PaintParentBackground(HWND window, VIEWBGPAINTSTR* record) {
  HWND parent = window ? GetParent(window) : HWND();
  if (parent) SendMessage(parent, VIEW_MSG_PAINT_BACKGROUND, 0, reinterpret_cast<LPARAM>(record));
}

// The view's window context: the one the view holds, else one got for the
// call (released by the caller with ReleaseContext).
HDC ViewContext(VIEWSTR* view, bool* got) {
  *got = false;
  if (view->dc) return view->dc;
  if (!view->window) return nullptr;
  HDC dc = gxGetDC(view->window);
  *got = dc != nullptr;
  return dc;
}

void ReleaseContext(VIEWSTR* view, HDC dc, bool got) {
  if (got) gxReleaseDC(view->window, dc);
}

// The window's top-left corner on the screen: its place in each parent up
// to the desktop.
POINT ScreenOrigin(HWND window) {
  POINT p{0, 0};
  for (int32_t guard = 0; window && guard < 64; ++guard, window = GetParent(window)) {
    RECT r{};
    if (!GetWindowRect(window, &r)) break;
    p.x += r.left;
    p.y += r.top;
  }
  return p;
}

int32_t Mod8(int32_t v) { return ((v % 8) + 8) % 8; }

// Plain device pixels, whatever mapping the context was left in.
void DeviceMapping(HDC dc) {
  gxRotateDC(dc, 0, 0, 0, nullptr);
  gxSetMapMode(dc, GX_MM_TEXT);
  gxSetWindowOrg(dc, 0, 0, nullptr);
  gxSetViewportOrg(dc, 0, 0, nullptr);
}

// The back buffer, at least the width asked for; null when it cannot be
// made.
HDC BackBuffer(int32_t width) {
  if (g_buffer && g_bufferWidth >= width) return g_buffer;
  if (g_buffer) gxDeleteDC(g_buffer);
  g_buffer = gxGetDIBDC(width, kBufferHeight);
  g_bufferWidth = g_buffer ? width : 0;
  return g_buffer;
}

// Keys and mouse input waiting for the frame end a band step.
bool InputWaiting() { return gxCheckKey(mnhWndFrame) != 0; }

}  // namespace

int32_t viewBandHeight() { return g_bandHeight; }
void viewSetBandHeight(int32_t h) { g_bandHeight = std::clamp(h, 50, kBufferHeight); }

void viewFreeBackBuffer() {
  if (g_buffer) gxDeleteDC(g_buffer);
  g_buffer = nullptr;
  g_bufferWidth = 0;
}

int32_t viewBandRepaint(DOCUMENTSTR* d, VIEWSTR* view) {
  if (!d || !view) return 0;
  if (view->paintSuspended || d->paintSuppressed) {
    view->bandState = 0;
    return 0;
  }
  if (view->bandState != 2 && view->bandState != 3) return 0;
  // Nothing while a mouse drag runs on the view: the drag draws its own
  // feedback, and the band would paint over it. The state is kept.
  if (viewDragKind(view)) return 0;
  RECT client{};
  if (!view->window || !GetClientRect(view->window, &client) || client.right <= client.left ||
      client.bottom <= client.top) {
    view->bandState = 0;
    return 0;
  }
  const int32_t clientWidth = client.right - client.left, clientHeight = client.bottom - client.top;
  bool got = false;
  HDC viewDC = ViewContext(view, &got);
  if (!viewDC) {
    view->bandState = 0;
    return 0;
  }
  TEXTSTORESTR* main = d->mainText;
  const int32_t dpiX = std::max(1, gxGetDeviceCaps(viewDC, GX_LOGPIXELSX));
  const int32_t dpiY = std::max(1, gxGetDeviceCaps(viewDC, GX_LOGPIXELSY));
  if (view->bandState == 2) {
    view->bandTop = 0;
    view->bandPage = PageAtDeviceY(d, view, 0, dpiY);
    view->bandState = 3;
  }
  const int32_t bandTop = std::max(0, view->bandTop);
  const int32_t rest = clientHeight - bandTop;
  if (rest <= 0) {
    view->bandState = 0;
    ReleaseContext(view, viewDC, got);
    return 0;
  }
  gxSaveDC(viewDC);
  DeviceMapping(viewDC);
  if (!main || !main->layout || view->bandPage < 0 || view->bandPage >= main->entryCount ||
      view->bandPage >= d->pageCount) {
    // Past the last page: the rest of the window is the workspace.
    RECT r{0, bandTop, clientWidth, clientHeight};
    gxFillRect(viewDC, &r, gxGetStockBrush(7));
    view->bandPixels += int64_t{clientWidth} * rest;
    view->bandState = 0;
    gxRestoreDC(viewDC, -1);
    ReleaseContext(view, viewDC, got);
    return 0;
  }
  gxRestoreDC(viewDC, -1);
  const int32_t page = view->bandPage;
  // The band's origin on the 8-pixel grid of the screen: buffer pixel
  // (0, 0) is view pixel (x0, y0), a multiple of 8 on the screen.
  const POINT screen = ScreenOrigin(view->window);
  const int32_t sx = Mod8(screen.x), sy = Mod8(screen.y + bandTop);
  const int32_t x0 = -sx, y0 = bandTop - sy;
  // The band: at most the buffer below the alignment rows, the tuned
  // height and the rest of the window, and no further than the current
  // page's bottom plus the gap to the next page.
  int32_t height = std::min({kBufferHeight - sy, g_bandHeight, rest});
  bool nextPage = false;
  const int64_t pageEnd = PageEndDeviceY(d, view, page, dpiY);
  if (bandTop + height >= pageEnd) {
    height = static_cast<int32_t>(std::clamp<int64_t>(pageEnd - bandTop, 1, height));
    nextPage = true;
  }
  const bool last = bandTop + height >= clientHeight;
  HDC buffer = BackBuffer(clientWidth + 8);
  if (!buffer) {
    view->bandState = 0;
    ReleaseContext(view, viewDC, got);
    return 0;
  }
  // The window background of the band, in device mapping.
  gxSetDCLogPixels(buffer, dpiX, dpiY);
  DeviceMapping(buffer);
  RECT whole{0, 0, clientWidth + 8, height + 8};
  gxFillRect(buffer, &whole, gxGetStockBrush(7));
  VIEWBGPAINTSTR record{};
  record.dc = buffer;
  record.window = view->window;
  record.right = clientWidth + 8;
  record.bottom = height + 8;
  PaintParentBackground(view->window, &record);
  // Clipped to the band, the background once more; then the page's
  // mapping, shifted so that the band's origin is the buffer's.
  gxSaveDC(buffer);
  gxIntersectClipRect(buffer, sx, sy, sx + clientWidth, sy + height);
  PaintParentBackground(view->window, &record);
  int32_t result = PAINT_DONE;
  const bool mapped = viewSetupPageDC(main, view, page, buffer) != 0;
  if (mapped) {
    POINT org{};
    gxGetViewportOrg(buffer, &org);
    gxSetViewportOrg(buffer, org.x - x0, org.y - y0, nullptr);
  }
  if (InputWaiting()) {
    gxRestoreDC(buffer, -1);
    ReleaseContext(view, viewDC, got);
    return PAINT_KEY_PAGE;
  }
  const auto started = std::chrono::steady_clock::now();
  if (mapped) result = viewPaintPage(d, view, page, buffer, DF_INTERRUPT | DF_TEXTSEL, 0);
  gxRestoreDC(buffer, -1);
  txtReleaseDCFonts(buffer);
  if (result != PAINT_DONE) {
    if (result == PAINT_FAILED) view->bandState = 0;
    ReleaseContext(view, viewDC, got);
    return result;
  }
  if (InputWaiting()) {
    ReleaseContext(view, viewDC, got);
    return PAINT_KEY_PAGE;
  }
  // One copy of the band from the buffer to the window: only the buffer's
  // rows down to the band's bottom, not the whole buffer (the image is
  // copied once more on its way to the window, so every row counts).
  int32_t w = 0, h = 0, stride = 0;
  const uint8_t* pixels = gxGetDCImage(buffer, &w, &h, &stride);
  if (pixels) h = std::min(h, sy + height);
  if (pixels && h > 0) {
    gxSaveDC(viewDC);
    DeviceMapping(viewDC);
    gxIntersectClipRect(viewDC, 0, bandTop, clientWidth, bandTop + height);
    RECT to{x0, y0, x0 + w, y0 + h};
    gxDrawImage(viewDC, pixels, w, h, stride, &to, 0);
    gxRestoreDC(viewDC, -1);
    view->bandPixels += int64_t{clientWidth} * height;
  }
  if (last) {
    view->bandState = 0;
  } else {
    view->bandTop = bandTop + height;
    if (nextPage) view->bandPage = page + 1;
  }
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
  if (ms > 110) viewSetBandHeight(g_bandHeight - 25);
  else if (ms < 55 && height == g_bandHeight) viewSetBandHeight(g_bandHeight + 25);
  ReleaseContext(view, viewDC, got);
  return PAINT_DONE;
}

namespace {

// The view's paint. The drawing layer rasterizes an anti-aliased edge (the
// label's disc, an ellipse, a slanted line) within the extent of the clip
// in force, and the coverage it gives the pixels along the edge depends on
// that extent: painted under the clip of a part of the window, the edge
// would come out a few levels apart from the same edge in a full paint.
// And a paint over what the window already shows (the repaint after a drag
// that gave up the capture) would blend each such edge over itself. So the
// paint goes on a fresh image of its own and is copied into the window
// through the clip (a copy at one pixel for one pixel, exact). On the
// image only the rows of the area to paint are drawn, across the whole
// width: the rasterizer works row by row, and an edge limited above and
// below comes out as in a full paint, while one limited at its sides does
// not. So a small paint (a caret's or a character's area) costs a band of
// rows, not the whole window. A drag's exclusive-or feedback, which is on
// the window, is drawn again over the painted rows before the copy, so
// that it stays as it was. `client` is the view's client area and `area`
// the part to paint, both in client coordinates; `at` is where the
// client's top left corner lies in `dc`'s device pixels. false when the
// image cannot be made.
bool PaintThroughImage(DOCUMENTSTR* d, VIEWSTR* view, HDC dc, POINT at, const RECT& client, const RECT& area) {
  const int32_t w = client.right - client.left, h = client.bottom - client.top;
  HDC image = gxGetDIBDC(w, h);
  if (!image) return false;
  // The view's own resolution: that of the context it holds when it holds
  // one, else that of the context painted into.
  HDC measure = view->dc ? view->dc : dc;
  gxSetDCLogPixels(image, std::max(1, gxGetDeviceCaps(measure, GX_LOGPIXELSX)),
                   std::max(1, gxGetDeviceCaps(measure, GX_LOGPIXELSY)));
  winSetupViewDC(image, view);
  // The painters measure on (and some draw through) the view's context: it
  // is the image meanwhile.
  HDC held = view->dc;
  if (held) view->dc = image;
  DeviceMapping(image);
  gxIntersectClipRect(image, 0, area.top - client.top, w, area.bottom - client.top);
  const int32_t level = gxSaveDC(image);
  VIEWBGPAINTSTR record{};
  record.dc = image;
  record.window = view->window;
  record.top = area.top - client.top;
  record.right = w;
  record.bottom = area.bottom - client.top;
  PaintParentBackground(view->window, &record);
  viewPaintVisiblePages(d, view, image, 0, 1);
  txtReleaseDCFonts(image);
  // The paint leaves the pages out of the clip: the feedback goes over
  // every painted row.
  if (level > 0) gxRestoreDC(image, level);
  viewDrawTrackFeedback(view, image);
  txtReleaseDCFonts(image);
  if (held) view->dc = held;
  // Only the rows painted are copied.
  int32_t iw = 0, ih = 0, stride = 0;
  const uint8_t* pixels = gxGetDCImage(image, &iw, &ih, &stride);
  const int32_t first = std::clamp(area.top - client.top, 0, ih),
                rows = std::clamp(area.bottom - client.top, first, ih) - first;
  const RECT to{at.x, at.y + first, at.x + iw, at.y + first + rows};
  const bool copied =
      pixels && (rows == 0 || gxDrawImage(dc, pixels + size_t(first) * size_t(stride), iw, rows, stride, &to, 0));
  gxDeleteDC(image);
  return copied;
}

// A context that draws somewhere: an image's.
bool HasImage(HDC dc) { return dc && gxGetDCImage(dc, nullptr, nullptr, nullptr) != nullptr; }

}  // namespace

void viewOnPaint(DOCUMENTSTR* d, VIEWSTR* view) {
  if (!view) return;
  RECT client{};
  if (!view->window || !GetClientRect(view->window, &client)) {
    viewSetBlinkTimer(view, view->selectedCount > 0);
    return;
  }
  // Begin painting: the context of the window's paint, clipped to the
  // update area, which the window library places where the window lies in
  // whatever the tree is painted into (the screen, or an image a window
  // tree is printed into).
  PAINTSTRUCT ps{};
  HDC paintDC = BeginPaint(view->window, &ps);
  // Where the window's pixels are: the paint's context when it paints into
  // an image; else an image the view holds as its own context, which then
  // stands for its window's screen (a headless window context draws
  // nowhere); else the paint's context.
  HDC dc = paintDC;
  if (!HasImage(paintDC) && HasImage(view->dc)) dc = view->dc;
  if (dc) {
    const int32_t level = gxSaveDC(dc);
    // The client's top left corner in the context's device pixels: the
    // paint's context maps one unit to one pixel from there; a held image
    // is the client area itself.
    POINT at{0, 0};
    if (dc == paintDC) {
      POINT org{}, win{};
      gxGetViewportOrg(dc, &org);
      gxGetWindowOrg(dc, &win);
      at = POINT{org.x - win.x, org.y - win.y};
    }
    DeviceMapping(dc);
    RECT clip{};
    gxGetClipBox(dc, &clip);
    // The area to paint in client coordinates: the client area as far as
    // the context's clip allows (the paint's context is clipped to the
    // update area; an image the view holds is the whole window, which is
    // painted whole, as a screen's paint that keeps no update region).
    const RECT want = client;
    RECT area{std::max({client.left, clip.left - at.x, want.left}), std::max({client.top, clip.top - at.y, want.top}),
              std::min({client.right, clip.right - at.x, want.right}),
              std::min({client.bottom, clip.bottom - at.y, want.bottom})};
    if (area.right > area.left && area.bottom > area.top) {
      gxIntersectClipRect(dc, at.x + area.left, at.y + area.top, at.x + area.right, at.y + area.bottom);
      // No layer around the paint: an opaque layer changes nothing on the
      // screen, and inside one the inverted text selection would not be
      // drawn (exclusive-or marks draw nothing in a layer).
      const bool throughImage = d && PaintThroughImage(d, view, dc, at, client, area);
      if (!throughImage && at.x == 0 && at.y == 0) {
        // Without an image the pages are painted straight into the
        // context, whose view mapping starts at its own corner: only a
        // context whose corner is the client's can take them.
        VIEWBGPAINTSTR record{};
        record.dc = dc;
        record.window = view->window;
        record.left = area.left;
        record.top = area.top;
        record.right = area.right;
        record.bottom = area.bottom;
        PaintParentBackground(view->window, &record);
        if (d) {
          const int32_t inner = gxSaveDC(dc);
          viewPaintVisiblePages(d, view, dc, 0, 1);
          if (inner > 0) gxRestoreDC(dc, inner);
          viewDrawTrackFeedback(view, dc);
        }
      }
    }
    if (level > 0) gxRestoreDC(dc, level);
  }
  if (paintDC) EndPaint(view->window, &ps);
  viewSetBlinkTimer(view, view->selectedCount > 0);
}

int32_t viewSetBlinkTimer(VIEWSTR* view, int32_t on) {
  if (!view) return 0;
  if (on && !view->blinkTimer) {
    if (view->window && gxSetDisplayTimer(view->window, kBlinkTimerId, kBlinkPeriodMs)) view->blinkTimer = kBlinkTimerId;
  } else if (!on && view->blinkTimer) {
    if (view->window) KillTimer(view->window, view->blinkTimer);
    view->blinkTimer = 0;
  }
  return 0;
}
