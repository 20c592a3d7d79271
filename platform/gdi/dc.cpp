// Device contexts: the measuring information context, device capabilities,
// the selected font and what is measured with it.
#include "gdi_internal.h"

#include <cairo.h>

#include <atomic>

#include <algorithm>
#include <climits>

#include "gxwin/gdiwindow.h"
#include "kvos/utf.h"

using namespace kvgdi;

namespace kvgdi {

// Registry of live contexts, heap-allocated and not destroyed at exit, so lookups during shutdown
// still find it. Callers hold Lock() around each use.
std::unordered_set<HDC>& Contexts() {
  static auto* s = new std::unordered_set<HDC>;
  return *s;
}

// Looks the pointer up without dereferencing it, so a deleted handle can be passed in. The answer
// holds only while the caller keeps Lock().
bool IsDC(HDC dc) { return dc && Contexts().count(dc) != 0; }

}  // namespace kvgdi

namespace {

// The font a context measures with (null only when no face is installed).
HFONT SelectedFont(HDC dc) { return dc->font ? dc->font : StockFont(); }

}  // namespace

HDC gxCreateIC(GXCSTR printer) {
  // A printer's measuring context knows its printer and its printable area.
  if (printer && printer[0]) return NewPrinterIC(printer);
  std::lock_guard<std::mutex> lock(Lock());
  auto* dc = new GXDC;
  dc->kind = 1;
  dc->logPixelsX = dc->logPixelsY = GX_MEASURE_DPI;
  // Multiplying before halving keeps 8.5 inches exact in integers: at 100 dpi the page would be
  // 850 by 1100.
  dc->horzRes = GX_MEASURE_DPI * 17 / 2;  // a letter-sized page
  dc->vertRes = GX_MEASURE_DPI * 11;
  dc->viewportExtX = dc->viewportExtY = GX_MEASURE_DPI;
  dc->font = StockFont();
  Contexts().insert(dc);
  return dc;
}

// Unregisters the context before freeing it, so a second call with the same handle returns FALSE.
// ReleaseDrawing must run first because it reads the context's fields.
BOOL gxDeleteDC(HDC dc) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc)) return FALSE;
  Contexts().erase(dc);
  ReleaseDrawing(dc);
  delete dc;
  return TRUE;
}

namespace {

struct ScreenFacts {
  int32_t dpiX = GX_SCREEN_DPI, dpiY = GX_SCREEN_DPI, width = 1280, height = 1024;
};
ScreenFacts& Screen() {
  static ScreenFacts facts;
  return facts;
}
// Written under Lock() together with the screen's dpi, but atomic so that gxGetScreenScale can
// read it without locking.
std::atomic<int32_t> g_scale{1};  // device pixels to a GX_SCREEN_DPI pixel
uint64_t g_windowGets = 0;
std::atomic<GXWINDOWSURFACEPROC> g_surfaceProc{nullptr};
std::atomic<GXWINDOWDRAWNPROC> g_drawnProc{nullptr};

}  // namespace

// Either procedure may be null: without the first, gxGetDC returns contexts that cannot draw;
// without the second, gxReleaseDC notifies nobody.
void gxSetWindowSurfaceProcs(GXWINDOWSURFACEPROC surface, GXWINDOWDRAWNPROC drawn) {
  g_surfaceProc.store(surface);
  g_drawnProc.store(drawn);
}

// Copies the metrics in force now; later changes don't reach this context. It has no surface, so
// it measures but the drawing calls refuse it.
HDC gxGetScreenDC() {
  std::lock_guard<std::mutex> lock(Lock());
  auto* dc = new GXDC;
  dc->kind = 2;
  dc->window = 0;
  dc->logPixelsX = Screen().dpiX;
  dc->logPixelsY = Screen().dpiY;
  dc->horzRes = Screen().width;
  dc->vertRes = Screen().height;
  dc->viewportExtX = Screen().dpiX;
  dc->viewportExtY = Screen().dpiY;
  dc->font = StockFont();
  Contexts().insert(dc);
  return dc;
}

BOOL gxSetScreenMetrics(int32_t dpiX, int32_t dpiY, int32_t width, int32_t height) {
  if (dpiX < 1 || dpiX > 9600 || dpiY < 1 || dpiY > 9600 || width < 1 || width > 32767 || height < 1 ||
      height > 32767)
    return FALSE;
  std::lock_guard<std::mutex> lock(Lock());
  Screen() = ScreenFacts{dpiX, dpiY, width, height};
  return TRUE;
}

// Overwrites a dpi set by gxSetScreenMetrics but keeps its width and height. Existing contexts
// keep their resolution until gxSetDCWindowResolution is called on them.
BOOL gxSetScreenScale(int32_t scale) {
  if (scale < 1 || scale > 4) return FALSE;
  std::lock_guard<std::mutex> lock(Lock());
  g_scale.store(scale);
  Screen().dpiX = Screen().dpiY = GX_SCREEN_DPI * scale;
  return TRUE;
}

int32_t gxGetScreenScale() { return g_scale.load(); }

BOOL gxSetDCWindowResolution(HDC dc) {
  std::lock_guard<std::mutex> lock(Lock());
  // Kind 4 is a PDF page, whose scale to points was derived from its resolution at creation.
  if (!IsDC(dc) || dc->kind == 4) return FALSE;
  // The viewport follows, as on a new context: a window extent of the same
  // resolution is one unit a pixel.
  dc->logPixelsX = dc->logPixelsY = GX_SCREEN_DPI * g_scale.load();
  dc->viewportExtX = dc->viewportExtY = (dc->viewportExtY < 0 ? -1 : 1) * dc->logPixelsX;
  return TRUE;
}

uint64_t gxTestWindowDCGets() {
  std::lock_guard<std::mutex> lock(Lock());
  return g_windowGets;
}

// Counts contexts not yet released; a null window counts none, which leaves out screen contexts,
// whose window is 0.
int32_t gxTestLiveWindowDCs(HWND window) {
  std::lock_guard<std::mutex> lock(Lock());
  int32_t n = 0;
  for (HDC dc : Contexts())
    if (dc->kind == 2 && window && dc->window == window.id) ++n;
  return n;
}

// Succeeds for any non-null window, even one with no image: the context then still measures text,
// but has no cairo context to draw with. Pair it with gxReleaseDC.
HDC gxGetDC(HWND window) {
  if (!window) return nullptr;
  // The image that shows the window, asked without the layer's lock (the
  // window library takes its own).
  HDC image = nullptr;
  RECT area{};
  const GXWINDOWSURFACEPROC source = g_surfaceProc.load();
  const bool shown = source && source(window, &image, &area) && area.right > area.left && area.bottom > area.top;
  std::lock_guard<std::mutex> lock(Lock());
  ++g_windowGets;
  auto* dc = new GXDC;
  dc->kind = 2;
  dc->window = window.id;
  dc->logPixelsX = dc->logPixelsY = dc->viewportExtX = dc->viewportExtY = GX_SCREEN_DPI * g_scale.load();
  dc->font = StockFont();
  // The image came from a call made before the lock was taken, so it is checked again here. An
  // area from 10,20 to 110,70 yields a context 100 wide and 50 high.
  if (shown && IsDC(image) && image->surface &&
      cairo_surface_get_type(image->surface) == CAIRO_SURFACE_TYPE_IMAGE) {
    // The window's part of the image, its client's top left corner at 0,0
    // and nothing beyond it drawn.
    cairo_surface_t* part = cairo_surface_create_for_rectangle(image->surface, area.left, area.top,
                                                               area.right - area.left, area.bottom - area.top);
    if (cairo_surface_status(part) == CAIRO_STATUS_SUCCESS) {
      dc->surface = part;
      dc->cr = cairo_create(part);
      dc->horzRes = area.right - area.left;
      dc->vertRes = area.bottom - area.top;
      ResetMatrix(dc);
    } else {
      // Cairo reports failure through an error surface rather than null, so it is still destroyed.
      cairo_surface_destroy(part);
    }
  }
  Contexts().insert(dc);
  return dc;
}

// Returns 1 only when the context was obtained for this very window; otherwise 0, and nothing is
// freed.
int32_t gxReleaseDC(HWND window, HDC dc) {
  bool drew = false;
  {
    std::lock_guard<std::mutex> lock(Lock());
    if (!IsDC(dc) || dc->kind != 2 || dc->window != window.id) return 0;
    // Read before the delete below; the callback needs it afterwards.
    drew = dc->cr != nullptr && dc->drew;
    Contexts().erase(dc);
    ReleaseDrawing(dc);
    delete dc;
  }
  // Called after the lock is released, since the mutex isn't recursive and the callback may use
  // this layer again.
  if (drew)
    if (const GXWINDOWDRAWNPROC drawn = g_drawnProc.load()) drawn(window);
  return 1;
}

int32_t gxGetDeviceCaps(HDC dc, int index) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc)) return 0;
  switch (index) {
    case GX_HORZRES: return dc->horzRes;
    case GX_VERTRES: return dc->vertRes;
    case GX_LOGPIXELSX: return dc->logPixelsX;
    case GX_LOGPIXELSY: return dc->logPixelsY;
    default: return 0;
  }
}

// Null is accepted and makes measuring fall back to the stock font. A null result can therefore
// mean failure or that no font was selected before.
HFONT gxSelectFont(HDC dc, HFONT font) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc)) return nullptr;
  if (font && !IsFont(font)) return nullptr;
  HFONT prev = dc->font;
  dc->font = font;
  return prev;
}

BOOL gxGetTextMetric(HDC dc, GXTEXTMETRIC* metric) {
  if (!metric) return FALSE;
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc)) return FALSE;
  HFONT font = SelectedFont(dc);
  if (!font) return FALSE;
  *metric = font->metric;
  return TRUE;
}

// A negative count measures up to the terminator; a count of 0 gives zero width and the font's
// full height, even with null text.
BOOL gxGetTextExtent(HDC dc, GXCSTR text, int32_t count, SIZE* size) {
  if (!size || (!text && count != 0)) return FALSE;
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc)) return FALSE;
  HFONT font = SelectedFont(dc);
  if (!font) return FALSE;
  const size_t n = count < 0 ? kvos::U16Len(text) : static_cast<size_t>(count);
  int64_t width = 0;
  for (size_t i = 0; i < n; ++i) {
    uint32_t c = text[i];
    // Joins a surrogate pair into one code: 0xD83D, 0xDE00 becomes 0x10000 + 0xF400 + 0x200 =
    // 0x1F600. An unpaired half is measured as it stands.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      ++i;
    }
    // Capped at every step, so the narrowing to LONG below cannot overflow however long the text
    // is.
    width = std::min<int64_t>(width + CharWidth(font, c), INT32_MAX);
  }
  size->cx = static_cast<LONG>(width);
  size->cy = font->metric.height;
  return TRUE;
}
