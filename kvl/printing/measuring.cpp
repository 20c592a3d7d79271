// The measuring context and the installed font list.
//
// Text is measured on the current printer's information context mapped to
// 1200 logical units per inch, so what prints matches what was laid out.
// Without a printer the substitute is a 1 by 1 memory context set to 300
// dots per inch with the same mapping; widths in design units do not
// depend on the context's resolution. The font list holds one entry per
// face the context offers, sorted by name without regard to case.
#include "printing/measuring.h"
#include "printing/docservices.h"
#include "printing/printing.h"

#include <algorithm>
#include <new>
#include <vector>

#include "doc/services.h"
#include "gxmemman/arith.h"
#include "gxwin/gxwin.h"
#include "gxwin/print.h"
#include "kvos/utf.h"
#include "text/charfmt.h"

namespace {

HDC g_context = nullptr;
bool g_printerContext = false;
bool g_sharedContext = false;  // the context is the screen's, handed back rather than deleted
PRNMEMORYDCPROC g_memoryContext = nullptr;
int32_t g_dpiY = 0;
bool g_listBuilt = false;
std::vector<DOCFONTSTR> g_fonts;
PRNVIEWSRESET g_viewsReset = nullptr;

int CompareFace(const char16_t* a, const char16_t* b) {
  for (;; ++a, ++b) {
    char16_t x = *a, y = *b;
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
}

// Drops the context (its fonts taken out of the text engine's cache
// first).
void DropContext() {
  if (g_context) {
    txtReleaseDCFonts(g_context);
    if (g_sharedContext) gxReleaseDC(HWND(), g_context);
    else gxDeleteDC(g_context);
  }
  g_context = nullptr;
  g_printerContext = false;
  g_sharedContext = false;
  g_dpiY = 0;
}

void BuildFontList() {
  g_fonts.clear();
  if (g_context) gxEnumFonts(g_context, nullptr, prnAddFontFace, reinterpret_cast<LPARAM>(&g_fonts));
  g_listBuilt = true;
}

// The 300-dpi substitute: a 1 x 1 memory context in design units, or the
// screen's context when no memory context can be made.
HDC MakeSubstitute() {
  HDC dc = g_memoryContext ? g_memoryContext(1, 1) : gxGetDIBDC(1, 1);
  if (!dc) {
    dc = gxGetScreenDC();
    if (!dc) return nullptr;
    g_sharedContext = true;
  }
  gxSetDCLogPixels(dc, 300, 300);
  gxSetWindowExt(dc, GX_MEASURE_DPI, GX_MEASURE_DPI, nullptr);
  return dc;
}

}  // namespace

int32_t prnAddFontFace(const GXFONTSPEC* font, const GXTEXTMETRIC* metric, int fontType, LPARAM user) {
  if (!font || !metric || !user) return 1;
  // Raster fonts are not offered for labels.
  if (fontType != GX_FONTTYPE_TRUETYPE && fontType != GX_FONTTYPE_DEVICE) return 1;
  auto* list = reinterpret_cast<std::vector<DOCFONTSTR>*>(user);
  DOCFONTSTR entry{};
  int i = 0;
  for (; i < DOCFONT_FACE_UNITS - 1 && i < GX_FACE_UNITS && font->face[i]; ++i) entry.face[i] = font->face[i];
  if (i == 0) return 1;
  // The 0x40 mark follows bit 0 of the metric's flag byte, which the
  // window library never sets (its scalable-face bit is GX_TMF_SCALABLE of
  // the flag word, not this byte): documents copy these flags into their
  // stored font tables, whose bytes stay as they were.
  const uint8_t scalable = (metric->flags & 0x0100) ? 0x40 : 0;
  auto at = std::lower_bound(list->begin(), list->end(), entry, [](const DOCFONTSTR& a, const DOCFONTSTR& b) {
    return CompareFace(a.face, b.face) < 0;
  });
  if (at != list->end() && CompareFace(at->face, entry.face) == 0) {
    // The same face again: its value byte marks that the faces differ.
    if (at->kind != font->kind) at->kind = 1;
    at->flags |= scalable;
    return 1;
  }
  entry.flags = static_cast<uint8_t>(((metric->style >> GX_FS_KIND_SHIFT) & DOCFONT_KIND_BITS) | scalable);
  entry.kind = font->kind;
  try {
    list->insert(at, entry);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

namespace {

// Makes the context and the font list; `views`: the open documents follow
// (not when the context is first made on demand, in the middle of the
// text engine's measuring, before any document was measured on one).
int32_t ResetContext(const char16_t* printer, bool views) {
  char16_t current[512] = {};
  const bool named = printer && printer[0];
  if (!named) gxGetCurrentPrinter(current, 512);
  const char16_t* target = named ? printer : (current[0] ? current : nullptr);
  // A printer to measure on: every document's fonts are made afresh for
  // it. Without one the documents keep their fonts; only those made on the
  // old context go with it.
  if (target) txtFreeFontCache(nullptr);
  DropContext();
  if (target) {
    HDC ic = gxCreateIC(target);
    if (ic) {
      g_context = ic;
      g_dpiY = gxGetDeviceCaps(ic, GX_LOGPIXELSY);
      gxSetWindowExt(ic, GX_MEASURE_DPI, GX_MEASURE_DPI, nullptr);
      g_printerContext = true;
    }
  }
  if (!g_context) {
    g_context = MakeSubstitute();
    if (g_context) g_dpiY = gxGetDeviceCaps(g_context, GX_LOGPIXELSY);
  }
  BuildFontList();
  if (views) {
    // The design views' idle layout is taken up again on the new context
    // (when the design shell is there to run it: the procedure removes
    // itself once nothing waits, which only the shell's part can tell).
    if (docServices.idleProc) gxSetIdleProc(winIdleProc, 0);
    // The open documents follow the new context.
    if (g_viewsReset) g_viewsReset(g_context);
  }
  return g_printerContext ? 1 : 0;
}

}  // namespace

int32_t prnResetInfoContext(const char16_t* printer) { return ResetContext(printer, true); }

void prnSetViewsReset(PRNVIEWSRESET reset) { g_viewsReset = reset; }

int32_t prnInfoContextIsShared() { return g_context && g_sharedContext ? 1 : 0; }

void prnSetMemoryContextMaker(PRNMEMORYDCPROC maker) { g_memoryContext = maker; }

int32_t prnHasPrinterContext() { return g_printerContext ? 1 : 0; }
int32_t prnMeasuringResolution() { return g_dpiY; }

HDC prn::MeasuringContext() {
  if (!g_context) ResetContext(nullptr, false);
  return g_context;
}

const DOCFONTSTR* prn::InstalledFonts(int32_t* count) {
  if (!g_listBuilt) {
    if (!g_context) ResetContext(nullptr, false);
    else BuildFontList();
  }
  if (count) *count = static_cast<int32_t>(g_fonts.size());
  return g_fonts.empty() ? nullptr : g_fonts.data();
}

void prnFontsChanged() {
  // The fonts the text engine made on the old list go; the list is read
  // again at once when there is a context to read it on.
  txtFreeFontCache(nullptr);
  g_fonts.clear();
  if (g_context) BuildFontList();
  else g_listBuilt = false;
}

void prnResetMeasuringContext() {
  txtFreeFontCache(nullptr);
  DropContext();
  g_fonts.clear();
  g_fonts.shrink_to_fit();
  g_listBuilt = false;
}

namespace {

// The last sheet asked about and the answer.
struct SHEETORIENTATION {
  bool valid = false;
  char16_t printer[512] = {};
  int32_t width = 0, height = 0;  // tenths of a millimetre
  int32_t landscape = 0;
  int32_t answer = 0;
};
SHEETORIENTATION g_orientation;
PRNPAPERPATHPROC g_paperPath = nullptr;

}  // namespace

void prnSetPaperPathQuery(PRNPAPERPATHPROC query) {
  g_paperPath = query;
  g_orientation.valid = false;
}

int32_t prnSheetOrientation(int32_t landscape, int32_t width, int32_t height) {
  const int32_t w = gxSMulDiv(width, 254, GX_MEASURE_DPI);
  const int32_t h = gxSMulDiv(height, 254, GX_MEASURE_DPI);
  const int32_t flag = landscape ? 1 : 0;
  char16_t printer[512] = {};
  gxGetCurrentPrinter(printer, 512);
  if (!printer[0]) return flag;
  SHEETORIENTATION& c = g_orientation;
  if (c.valid && CompareFace(c.printer, printer) == 0 && c.width == w && c.height == h && c.landscape == flag)
    return c.answer;
  const int32_t answer = (g_paperPath ? g_paperPath : gxGetPaperSizeOrientation)(printer, w, h, flag);
  std::copy(printer, printer + 512, c.printer);
  c.width = w;
  c.height = h;
  c.landscape = flag;
  c.answer = answer;
  c.valid = true;
  return answer;
}
