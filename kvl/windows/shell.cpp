// The design shell: the process-wide resources every design window shares
// (tool cursors, brushes and pens, the basic palette, screen metrics, the
// off-screen band context, default page dimensions, ruler fonts, the
// private clipboard format and the window classes of plain page windows
// and rulers). Made once while the program starts, released once at exit.
#include "windows/shell.h"
#include "windows/stripdraw.h"

#include <algorithm>

#include "canvas/paint.h"
#include "data/datefmt.h"
#include "canvas/ruler.h"
#include "data/datares.h"
#include "data/fields.h"
#include "doc/fmtservices.h"
#include "doc/services.h"
#include "gxwin/country.h"
#include "gxwin/gdi.h"
#include "printing/measuring.h"
#include "printing/printing.h"
#include "edit/objclipboard.h"
#include "edit/tablecells.h"
#include "text/charfmt.h"
#include "windows/docrec.h"
#include "windows/pagewin.h"
#include "windows/shellstate.h"

namespace {

// Cursor ids by tool mode; slot 5 is the system arrow, slot 23 none.
constexpr uint32_t kToolCursorIds[WIN_TOOL_CURSORS] = {2202, 2214, 2106, 2107, 2120, 0,    2102, 2103,
                                                       2104, 2105, 2108, 2109, 2110, 2111, 2112, 2113,
                                                       2121, 2122, 2136, 2213, 2221, 2270, 2292, 0};
// The fill patterns: two sets of 13, kinds 2 to 14 each.
constexpr uint32_t kPatternIds[2] = {2005, 2018};
constexpr uint32_t kSelectionIcons = 2274, kStyleIcon = 2119, kAnchorBitmap = 2039;
constexpr uint32_t kPalette[16] = {0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0xFF00FF, 0x0000FF, 0x00FFFF, 0xFFFFFF,
                                   0x7F0000, 0x7F7F00, 0x007F00, 0x7F007F, 0x00007F, 0x007F7F, 0x7F7F7F, 0xC0C0C0};
// The palette above is written as the colour values contexts take
// (0x00BBGGRR): blue 0000FF reads FF0000 here.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int32_t kBandHeight = 250;

WINSHELLSTR g_shell;

HINSTANCE CursorModule() { return gxGetAppRes(); }

void DeleteBrushSlot(HBRUSH* brush) {
  if (*brush) gxDeleteBrush(*brush);
  *brush = nullptr;
}
void DeletePenSlot(HPEN* pen) {
  if (*pen) gxDeletePen(*pen);
  *pen = nullptr;
}

// One of the section "WPDEFDIM"'s sizes, kept to 16 bits.
int16_t PageSize(const char16_t* key, int32_t def) {
  const int32_t v = gxGetCfgInt(u"WPDEFDIM", key, def);
  return static_cast<int16_t>(v >= 0 && v <= 0x7FFF ? v : def);
}

}  // namespace

const uint32_t kWinRulerIconIds[WIN_RULER_ICONS] = {2069, 2072, 2075, 2078, 2085, 2086, 2087, 2088,
                                                     2081, 2222, 2225, 2228, 2231, 2237, 2238, 2239,
                                                     2240, 2234, 2241, 2235, 2242, 2236, 2243};

WINSHELLSTR* winShell() { return &g_shell; }

int32_t winUnitsPerPixels(int32_t dpi, int32_t pixels) {
  if (dpi <= 0) return 0;
  return (dpi / 2 + 1200 * pixels) / dpi;
}

int32_t winCreateShellObjects(HINSTANCE /*instance*/) {
  WINSHELLSTR& s = g_shell;
  for (int32_t i = 0; i < 16; ++i) {
    s.palette[i] = kPalette[i];
    if (!s.paletteBrushes[i]) s.paletteBrushes[i] = gxCreateSolidBrush(kPalette[i]);
    if (!s.palettePens[i]) s.palettePens[i] = gxCreatePen(0, 1, kPalette[i]);
  }
  if (!s.darkRedBrush) s.darkRedBrush = gxCreateSolidBrush(0x00007F);
  if (!s.redBrush) s.redBrush = gxCreateSolidBrush(0x0000FF);
  if (!s.darkCyanBrush) s.darkCyanBrush = gxCreateSolidBrush(0x7F7F00);
  if (!s.cyanBrush) s.cyanBrush = gxCreateSolidBrush(0xFFFF00);
  if (!s.lightGreyBrush) s.lightGreyBrush = gxCreateSolidBrush(0xC0C0C0);
  if (!s.whiteBrush) s.whiteBrush = gxCreateSolidBrush(kWhite);
  if (!s.hatchedBrush) {
    const GXLOGBRUSH hatch{2, 0x7F7F7F, 3, 0xFFFFFFFFu};
    s.hatchedBrush = gxCreateBrushIndirect(&hatch);
  }
  if (!s.dottedPens[0]) s.dottedPens[0] = gxCreatePen(2, 1, 0x000000);
  if (!s.dottedPens[1]) s.dottedPens[1] = gxCreatePen(2, 1, kWhite);
  s.stockPen = gxGetStockPen(21);
  s.stockBrush = gxGetStockBrush(4);
  const int32_t bevel[4] = {12, 9, 11, 16};
  for (int32_t i = 0; i < 4; ++i) s.bevelBrushes[i] = gxGetStockBrush(bevel[i]);
  // The fill patterns, which the canvas's brush cache makes its pattern
  // brushes from. One that cannot be loaded leaves its slot empty.
  for (int32_t set = 0; set < 2; ++set)
    for (int32_t k = 0; k < WIN_PATTERNS; ++k)
      if (!s.patternBitmaps[set][k])
        s.patternBitmaps[set][k] = gxLoadBitmap(CursorModule(), kPatternIds[set] + static_cast<uint32_t>(k));
  objSetPatternBitmaps(s.patternBitmaps);
  winSetBoardBackground(s.foreground, s.background);
  return 1;
}

int32_t winReadScreenMetrics() {
  WINSHELLSTR& s = g_shell;
  HDC screen = gxGetScreenDC();
  if (!screen) return 0;
  s.dpiX = gxGetDeviceCaps(screen, GX_LOGPIXELSX);
  s.dpiY = gxGetDeviceCaps(screen, GX_LOGPIXELSY);
  // The library's screens show every colour (the "fewer than 8 colours"
  // reduction of the basic palette never applies here).
  s.unitsX = winUnitsPerPixels(s.dpiX, 1);
  s.unitsY = winUnitsPerPixels(s.dpiY, 1);
  s.units7X = winUnitsPerPixels(s.dpiX, 7);
  s.units7Y = winUnitsPerPixels(s.dpiY, 7);
  gxReleaseDC(HWND(), screen);
  s.pageWidth = PageSize(u"WIDTH", 10200);
  s.pageLength = PageSize(u"LENGTH", 13200);
  s.margins[0] = PageSize(u"LEFTMAR", 1200);
  s.margins[1] = PageSize(u"RIGHTMAR", 1200);
  s.margins[2] = PageSize(u"TOPMAR", 1200);
  s.margins[3] = PageSize(u"BOTMAR", 1200);
  s.tabStep = winDefaultTabStep();
  return s.unitsX > 0 && s.unitsY > 0 ? 1 : 0;
}

int32_t winCreateBandDC(HDC /*screen*/, int32_t width, int32_t height) {
  WINSHELLSTR& s = g_shell;
  s.bandWidth = width;
  s.bandHeight = height;
  if (s.bandDC) gxDeleteDC(s.bandDC);
  s.bandDC = gxGetDIBDC(width, height);
  if (!s.bandDC) return 0;
  gxSetWindowExt(s.bandDC, 1200, 1200, nullptr);
  gxSetTextAlign(s.bandDC, 24);
  return 1;
}

int32_t winInitDesignShell(HINSTANCE instance, HINSTANCE previous) {
  WINSHELLSTR& s = g_shell;
  // Brushes, pens and the palette.
  if (!winCreateShellObjects(instance)) return 0;
  // The screen.
  if (!winReadScreenMetrics()) return 0;
  // The cursors.
  for (int32_t i = 0; i < WIN_TOOL_CURSORS; ++i)
    s.toolCursors[i] = i == 5 ? gxLoadCursor(nullptr, GX_IDC_ARROW)
                              : (kToolCursorIds[i] ? gxLoadCursor(CursorModule(), kToolCursorIds[i]) : nullptr);
  s.groupRelationCursor = gxLoadCursor(CursorModule(), 2123);
  s.textCursors[0] = gxLoadCursor(CursorModule(), 2114);
  s.textCursors[1] = gxLoadCursor(CursorModule(), 2216);
  for (int32_t i = 0; i < 9; ++i) s.sizingCursors[i] = gxLoadCursor(CursorModule(), 2093 + static_cast<uint32_t>(i));
  s.cursorsLoaded = 1;
  s.transparencyCursor = gxLoadCursor(CursorModule(), 2287);
  s.cropCursor = gxLoadCursor(CursorModule(), 2290);
  for (int32_t i = 0; i < 8; ++i) {
    s.rotationCursors[i] = gxLoadCursor(CursorModule(), 2137 + static_cast<uint32_t>(i));
    s.selectionIcons[i] = gxLoadIcon(CursorModule(), kSelectionIcons + static_cast<uint32_t>(i));
  }
  if (!s.anchorBitmap) s.anchorBitmap = gxLoadBitmap(CursorModule(), kAnchorBitmap);
  // The window classes of plain page windows and rulers.
  if (!previous) {
    winRegisterPageClasses(instance);
    rulerRegisterClasses(instance);
  }
  // The date and time formatter of the design canvas.
  if (objDateFmtInit(gxGetAppRes()) != 0 || objDateFmtNoop() != 0) return 0;
  // The default line style and cell border.
  winInitLineSpecs(&s.defaultLine, 1);
  // The band context: as wide as the screen, 250 pixels high.
  HDC screen = gxGetScreenDC();
  if (!screen) return 0;
  const int32_t width = gxGetDeviceCaps(screen, GX_HORZRES);
  const int32_t made = winCreateBandDC(screen, width, kBandHeight);
  gxReleaseDC(HWND(), screen);
  if (!made) return 0;
  // The ruler fonts.
  GXFONTSPEC spec{};
  spec.height = 10;
  spec.style = 0x4004;
  spec.spacing = 50;
  spec.width = 50;
  const char16_t face[] = u"Arial";
  std::copy(face, face + 6, spec.face);
  if (!s.rulerFonts[0]) s.rulerFonts[0] = gxCreateFont(s.bandDC, &spec);
  if (!s.rulerFonts[1]) s.rulerFonts[1] = gxCreateFont(s.bandDC, &spec);
  s.styleIcon = gxLoadIcon(gxGetAppRes(), kStyleIcon);
  for (int32_t i = 0; i < WIN_RULER_ICONS; ++i) s.rulerIcons[i] = gxLoadIcon(gxGetAppRes(), kWinRulerIconIds[i]);
  // The rulers draw their numbers and tab stops with them (the first
  // eight icons are the tab kinds, plain and dotted).
  rulerSetShellObjects(s.rulerFonts[0], s.rulerFonts[1], s.rulerIcons);
  // The private clipboard format.
  s.clipboardFormat = static_cast<uint16_t>(gxRegisterClipboardFormat(u"BCDXLDOC"));
  // The measuring context.
  prnResetInfoContext(nullptr);
  // The default fill of new objects.
  winInitShadeSpec(objDefaultShade());
  s.metric = (gxGetCountryFlags() & GX_COUNTRY_METRIC) ? 1 : 0;
  // The board colours' brushes (the settings are read by now).
  winCreateBoardBrushes();
  // The field-kind lists; without them the fields that use them have no
  // kinds, and the shell starts all the same.
  winLoadFieldKindLists();
  s.ready = 1;
  return 1;
}

int32_t winLoadFieldKindLists() { return mrgLoadFieldKindLists(dataResourceModule()); }

void winFreeShellObjects() {
  WINSHELLSTR& s = g_shell;
  // The brush cache first: its pattern brushes were made from the shell's
  // bitmaps, which go below.
  objFreeBrushCache();
  objFreeDrawCaches();
  for (int32_t i = 0; i < 16; ++i) {
    DeleteBrushSlot(&s.paletteBrushes[i]);
    DeletePenSlot(&s.palettePens[i]);
  }
  HBRUSH* brushes[] = {&s.darkRedBrush, &s.redBrush, &s.darkCyanBrush, &s.cyanBrush, &s.lightGreyBrush,
                       &s.whiteBrush,   &s.hatchedBrush, &s.boardBrush};
  for (HBRUSH* b : brushes) DeleteBrushSlot(b);
  DeletePenSlot(&s.dottedPens[0]);
  DeletePenSlot(&s.dottedPens[1]);
  // Stock objects are the library's: forgotten, never deleted.
  s.stockPen = nullptr;
  s.stockBrush = nullptr;
  s.hairlineBrush = nullptr;
  for (HBRUSH& b : s.bevelBrushes) b = nullptr;
  for (auto& set : s.patternBitmaps)
    for (HBITMAP& b : set) {
      if (b) gxDeleteBitmap(b);
      b = nullptr;
    }
  if (s.anchorBitmap) gxDeleteBitmap(s.anchorBitmap);
  s.anchorBitmap = nullptr;
  // Cursors belong to the library's table; the shell forgets them.
  std::fill(std::begin(s.toolCursors), std::end(s.toolCursors), nullptr);
  std::fill(std::begin(s.sizingCursors), std::end(s.sizingCursors), nullptr);
  std::fill(std::begin(s.rotationCursors), std::end(s.rotationCursors), nullptr);
  s.textCursors[0] = s.textCursors[1] = nullptr;
  s.groupRelationCursor = s.transparencyCursor = s.cropCursor = nullptr;
  s.cursorsLoaded = 0;
  // Icons are the library's for the run, like cursors.
  std::fill(std::begin(s.selectionIcons), std::end(s.selectionIcons), nullptr);
}

void winShellCleanup() {
  WINSHELLSTR& s = g_shell;
  winFreeBoardBrushes();
  txtClearClipboard(txtInternalClipboard());
  txtFreeFontCache(nullptr);
  // The information context text is measured on goes with the shell; a
  // later measurement makes it again.
  prnResetMeasuringContext();
  if (s.bandDC) gxDeleteDC(s.bandDC);
  s.bandDC = nullptr;
  winFreeShellObjects();
  rulerSetShellObjects(nullptr, nullptr, nullptr);
  for (HFONT& f : s.rulerFonts) {
    if (f) gxDeleteFont(f);
    f = nullptr;
  }
  s.styleIcon = nullptr;
  std::fill(std::begin(s.rulerIcons), std::end(s.rulerIcons), nullptr);
  objFreeFieldKindLists();
  objDateFmtFree();
  s.ready = 0;
}

int32_t winUpdateScreenCaps() {
  WINSHELLSTR& s = g_shell;
  HDC screen = gxGetScreenDC();
  if (!screen) return 0;
  s.dpiX = gxGetDeviceCaps(screen, GX_LOGPIXELSX);
  s.dpiY = gxGetDeviceCaps(screen, GX_LOGPIXELSY);
  s.unitsX = winUnitsPerPixels(s.dpiX, 1);
  s.unitsY = winUnitsPerPixels(s.dpiY, 1);
  s.units7X = winUnitsPerPixels(s.dpiX, 7);
  s.units7Y = winUnitsPerPixels(s.dpiY, 7);
  const int32_t width = gxGetDeviceCaps(screen, GX_HORZRES);
  int32_t ok = 1;
  if (width != s.bandWidth || !s.bandDC) ok = winCreateBandDC(screen, width, s.bandHeight > 0 ? s.bandHeight : kBandHeight);
  gxReleaseDC(HWND(), screen);
  return ok;
}

int32_t winSetBoardBackground(uint32_t foreground, uint32_t background) {
  WINSHELLSTR& s = g_shell;
  s.foreground = foreground;
  s.background = background;
  DeleteBrushSlot(&s.boardBrush);
  s.boardBrush = gxCreateSolidBrush(background);
  for (VIEWSTR* v = winFirstView(); v; v = v->next) {
    if (v->document) v->document->backgroundBrush = s.boardBrush;
    if (v->window) InvalidateRect(v->window, nullptr, 1);
  }
  s.hairlineBrush = background == kWhite ? s.lightGreyBrush : gxGetStockBrush(4);
  return 1;
}

void winSetDefaultColors(uint32_t foreground, uint32_t background) {
  g_shell.foreground = foreground;
  g_shell.background = background;
}

namespace win {

const GXCURSORSTR* ToolCursor(int32_t tool) {
  if (tool < 0 || tool >= WIN_TOOL_CURSORS) return nullptr;
  if (g_shell.cursorsLoaded) return g_shell.toolCursors[tool];
  // Before the shell is set up the cursor is the one the table would hold
  // (the library gives one handle per id).
  if (tool == 5) return gxLoadCursor(nullptr, GX_IDC_ARROW);
  return kToolCursorIds[tool] ? gxLoadCursor(CursorModule(), kToolCursorIds[tool]) : nullptr;
}

}  // namespace win
