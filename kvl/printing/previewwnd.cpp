// The print preview window: the frame with its buttons, and the page area
// (class "BCPXPRINTPREVIEW") that paints the sheets of the page the sheet
// loop shows, as they would print, at one of five zoom levels.
#include <algorithm>
#include <cstdint>
#include <string>

#include "doc/document.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "gxwin/icon.h"
#include "printing/engine.h"
#include "printing/measuring.h"
#include "printing/output.h"
#include "printing/preview.h"
#include "printing/printing.h"
#include "printing/sheetprint.h"
#include "stocks/board.h"
#include "stocks/layoutgeom.h"

namespace {

// Opens, lays out and paints a print job's preview, and waits for the answer to each page. Opening
// creates the page area, in a frame of its own or in a caller's window, and stores the job in its
// window data, where both window procedures find it. Showing a page records its sheets in the job,
// marks it ready, lays it out and pumps messages until an answer is set. Layout, scrolling and
// painting share one geometry computed from the client size, the zoom level and the scroll
// position kept in the job. Closing ends the job, and the windows are destroyed separately.
constexpr const char16_t* kFrameClass = u"KVPrintPreviewFrame";
// Percent of the fitted size for each zoom level, indexed by the level. A change of
// PRN_PV_MAX_ZOOM needs a matching change of this list, or the added levels scale to 0.
constexpr int32_t kScales[PRN_PV_MAX_ZOOM + 1] = {100, 150, 200, 300, 400};
constexpr int32_t kLine = 10;  // pixels a scroll line moves
constexpr int32_t kButtonHeight = 28;

// Scroll codes of WM_HSCROLL and WM_VSCROLL.
enum : int32_t { kLineBack = 0, kLineOn = 1, kPageBack = 2, kPageOn = 3, kThumbPosition = 4, kThumbTrack = 5 };

// A class that exists already is left alone, so this can run at each opening. The frame's class
// takes prnPreviewDialogProc directly as its window procedure, which makes the frame a plain
// window rather than a dialog.
bool RegisterClasses() {
  gxRegisterButtonClass();
  if (!gxClassExists(PRN_PV_PANE_CLASS)) {
    // Vertical redraw, double clicks, a global class; one window word.
    const GXWNDCLASS pane{0x4009, prnPreviewWndProc, 1, nullptr, PRN_PV_PANE_CLASS};
    if (!gxRegisterClass(&pane)) return false;
  }
  if (!gxClassExists(kFrameClass)) {
    const GXWNDCLASS frame{0, prnPreviewDialogProc, 0, nullptr, kFrameClass};
    if (!gxRegisterClass(&frame)) return false;
  }
  return true;
}

PRINTJOBSTR* JobOfPane(HWND pane) { return reinterpret_cast<PRINTJOBSTR*>(gxGetWindowData(pane, 0)); }

// Multiplies before dividing, in 64 bits, so two 32-bit factors cannot overflow. The quotient is
// cut towards zero, and a zero divisor gives 0 instead of a fault.
int64_t MulDiv64(int64_t a, int64_t b, int64_t c) { return c == 0 ? 0 : a * b / c; }

// Saturates instead of wrapping, so an oversized page keeps its sign and still passes or fails the
// size checks properly.
int32_t Fit(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// A page-position conversion between the geometry's pixels and design
// units.
int32_t ToUnits(int32_t pixels, int32_t windowExt, int32_t viewportExt) {
  return Fit(MulDiv64(pixels, windowExt, viewportExt));
}
// The inverse of ToUnits except for rounding: with a window extent of 11000 and a viewport extent
// of 1100, 2000 units are 200 pixels, but 2005 units are 200 pixels too.
int32_t ToPixels(int32_t units, int32_t windowExt, int32_t viewportExt) {
  return Fit(MulDiv64(units, viewportExt, windowExt));
}

// The range is the part of the page that the client cannot show, and the position is pulled back
// into it. A page 1200 pixels wide in a client of 800 has a range of 400, so a position of 500
// becomes 400. A page that fits has range 0 and position 0.
void StoreScroll(PRINTJOBSTR* job, const PRNPREVIEWGEOMETRY& g, const RECT& client) {
  const int32_t cw = client.right - client.left, ch = client.bottom - client.top;
  job->previewScrollRange.cx = std::max(0, g.pagePixels.cx - cw);
  job->previewScrollRange.cy = std::max(0, g.pagePixels.cy - ch);
  job->previewScroll.x = std::clamp(job->previewScroll.x, 0, job->previewScrollRange.cx);
  job->previewScroll.y = std::clamp(job->previewScroll.y, 0, job->previewScrollRange.cy);
}

// One direction of a scroll message; 1 when the position moved.
int32_t Scroll(PRINTJOBSTR* job, HWND pane, bool vertical, int32_t code, int32_t thumb) {
  RECT client{};
  GetClientRect(pane, &client);
  PRNPREVIEWGEOMETRY g{};
  if (!prnPreviewGeometry(job, client, job->previewZoom, &g)) return 0;
  // The range is worked out afresh before the move, because the client or the sheet may have
  // changed since the last layout.
  StoreScroll(job, g, client);
  const int32_t range = vertical ? job->previewScrollRange.cy : job->previewScrollRange.cx;
  if (range <= 0) return 0;  // the page fits that way
  const int32_t page = vertical ? client.bottom - client.top : client.right - client.left;
  int32_t& at = vertical ? job->previewScroll.y : job->previewScroll.x;
  // Held in 64 bits so that adding a page to the position cannot overflow before the clamp below.
  int64_t next = at;
  switch (code) {
    case kLineBack: next -= kLine; break;
    case kLineOn: next += kLine; break;
    case kPageBack: next -= page; break;
    case kPageOn: next += page; break;
    case kThumbPosition:
    case kThumbTrack: next = thumb; break;
    // An unknown code leaves the position as it is, so the comparison below returns 0 without a
    // repaint.
    default: break;
  }
  const int32_t clamped = static_cast<int32_t>(std::clamp<int64_t>(next, 0, range));
  if (clamped == at) return 0;
  at = clamped;
  // No background erase is asked for, since prnPaintPreview fills the whole client itself.
  InvalidateRect(pane, nullptr, FALSE);
  return 1;
}

// Where the printer cannot print, hatched in red, and how the sheet feeds,
// for a printer's output.
void PaintUnprintable(PRINTJOBSTR* job, HDC dc, const SIZE& page) {
  // Expects dc to be mapped to the page's design units, as prnPaintPreview leaves it. Other output
  // kinds, a job without a layout and a printer whose offsets cannot be had get neither icons nor
  // bands.
  const PRINTSETSTR& s = job->settings;
  const int32_t kind = prnOutputKind(&s);
  if ((kind != PRN_OUT_PRINTER && kind != PRN_OUT_PLAIN_PAPER) || !job->layoutSet) return;
  const int32_t orientation = prnSheetOrientation(stkJobLandscape(job), page.cx, page.cy);
  RECT m{};
  if (!prnPreviewPrinterOffsets(&s, orientation == 0, &page, &m)) return;
  prnPaintFeedIcons(dc, page, orientation);
  // The printer's margins, turned with the sheet's feed.
  RECT t = m;
  // The margin of the sheet's top moves to the edge that feeds. With margins of left 10, top 20,
  // right 30 and bottom 40, orientation 1 gives left 20, top 30, right 40, bottom 10, and
  // orientation 2 gives left 40, top 10, right 20, bottom 30.
  if (orientation == 1) t = RECT{m.top, m.right, m.bottom, m.left};
  else if (orientation == 2) t = RECT{m.bottom, m.left, m.top, m.right};
  const GXLOGBRUSH hatch{2, 0x0000FF, 5, 0};
  HBRUSH brush = gxCreateBrushIndirect(&hatch);
  if (!brush) return;
  const RECT bands[] = {{0, 0, page.cx, t.top},
                        {0, 0, t.left, page.cy},
                        {page.cx - t.right, 0, page.cx, page.cy},
                        {0, page.cy - t.bottom, page.cx, page.cy}};
  // A margin of zero or less makes an empty band, which is skipped.
  for (const RECT& b : bands)
    if (b.right > b.left && b.bottom > b.top) gxFillRect(dc, &b, brush);
  gxDeleteBrush(brush);
}

}  // namespace

int32_t prnPaintFeedIcons(HDC dc, const SIZE& page, int32_t orientation) {
  if (!dc || orientation < 0 || orientation > 2 || page.cx <= 0 || page.cy <= 0) return 0;
  // Indexed by the orientation, so the order must stay top, left, right; the range check above
  // guards the index.
  static const uint32_t kIcons[] = {PRN_PV_FEED_TOP_ICON, PRN_PV_FEED_LEFT_ICON, PRN_PV_FEED_RIGHT_ICON};
  HICON icon = gxLoadIcon(gxGetAppRes(), kIcons[orientation]);
  int32_t w = 0, h = 0;
  if (!gxGetIconSize(icon, &w, &h)) return 0;
  // A quarter, a half and three quarters along the edge, in pixels.
  POINT at[3];
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t x = static_cast<int32_t>(int64_t{page.cx} * (i + 1) / 4);
    const int32_t y = static_cast<int32_t>(int64_t{page.cy} * (i + 1) / 4);
    at[i] = orientation == 0 ? POINT{x, 0} : orientation == 1 ? POINT{0, y} : POINT{page.cx, y};
  }
  // The points have to be converted while the page's mapping is still selected. After the reset
  // below, logical and device coordinates are the same, and the icons keep their pixel size at
  // each zoom level.
  gxLPtoDP(dc, at, 3);
  const int32_t level = gxSaveDC(dc);
  gxSetMapMode(dc, GX_MM_TEXT);
  gxSetWindowOrg(dc, 0, 0, nullptr);
  gxSetViewportOrg(dc, 0, 0, nullptr);
  // Each icon stands inside the page against its edge.
  for (const POINT& p : at) {
    // Centred along the edge and pushed inwards from it: a 32 pixel wide icon at x 500 starts at
    // 484 on the top edge, while on the right edge it starts 32 pixels before the edge.
    const int32_t x = orientation == 0 ? p.x - w / 2 : orientation == 1 ? p.x : p.x - w;
    const int32_t y = orientation == 0 ? p.y : p.y - h / 2;
    gxDrawIcon(dc, x, y, icon);
  }
  // Brings back the page's mapping, which PaintUnprintable needs for the bands it fills next.
  gxRestoreDC(dc, level);
  return 1;
}

// Reads the job's scroll position but does not clamp it; StoreScroll does that with the result. On
// failure the extents stay zero.
int32_t prnPreviewGeometry(PRINTJOBSTR* job, const RECT& client, int32_t zoom, PRNPREVIEWGEOMETRY* g) {
  if (!job || !g) return 0;
  *g = PRNPREVIEWGEOMETRY{};
  SIZE sheet{0, 0};
  stkJobSheetSize(job, &sheet);
  const int32_t stacked = std::max(1, stkJobSheetsPerStock(job));
  g->page = SIZE{sheet.cx, Fit(int64_t{sheet.cy} * stacked)};
  const int32_t cw = client.right - client.left, ch = client.bottom - client.top;
  if (g->page.cx <= 0 || g->page.cy <= 0 || cw <= 0 || ch <= 0) return 0;
  // At level 0 the page's height fits the client's; pixels keep the
  // screen's aspect.
  HDC screen = gxGetScreenDC();
  const int32_t dpiX = screen ? std::max(1, gxGetDeviceCaps(screen, GX_LOGPIXELSX)) : GX_SCREEN_DPI;
  const int32_t dpiY = screen ? std::max(1, gxGetDeviceCaps(screen, GX_LOGPIXELSY)) : GX_SCREEN_DPI;
  if (screen) gxReleaseDC(HWND(), screen);
  // Both axes share one window extent, so the proportions depend on the viewport alone. A page of
  // 8500 by 11000 in a client of 1000 by 550 with equal resolutions gets a viewport of 550 by 550
  // and is 425 pixels wide. Level 2 doubles the viewport to 1100, which makes the page 850 by
  // 1100, centred across with an x origin of 75 and scrolled down.
  g->windowExt = SIZE{g->page.cy, g->page.cy};
  g->viewportExt = SIZE{Fit(MulDiv64(ch, dpiX, dpiY)), ch};
  // Zoom applies only when the fitted page's width fits the client.
  const int32_t fittedWidth = ToPixels(g->page.cx, g->windowExt.cx, g->viewportExt.cx);
  // A page too wide at its fitted height stays at that size whatever the level, and is scrolled
  // sideways instead.
  if (fittedWidth <= cw) {
    const int32_t scale = kScales[std::clamp(zoom, 0, PRN_PV_MAX_ZOOM)];
    g->viewportExt = SIZE{Fit(MulDiv64(g->viewportExt.cx, scale, 100)), Fit(MulDiv64(g->viewportExt.cy, scale, 100))};
  }
  g->pagePixels = SIZE{ToPixels(g->page.cx, g->windowExt.cx, g->viewportExt.cx),
                       ToPixels(g->page.cy, g->windowExt.cy, g->viewportExt.cy)};
  // Centred where the page is smaller than the client, else scrolled.
  g->origin.x = g->pagePixels.cx < cw ? (cw - g->pagePixels.cx) / 2 : -job->previewScroll.x;
  g->origin.y = g->pagePixels.cy < ch ? (ch - g->pagePixels.cy) / 2 : -job->previewScroll.y;
  return 1;
}

void prnPreviewRelayout(PRINTJOBSTR* job, int32_t zoom) {
  if (!job) return;
  // The flag is 0 when idle, 1 while a layout runs and 2 when another was asked for meanwhile. A
  // nested call only leaves its request, and the running call repeats with its own zoom.
  if (job->previewRelayout) {
    job->previewRelayout = 2;  // the running one goes round again
    return;
  }
  const HWND pane = job->previewPane;
  // Four rounds at most, so layouts that keep asking for another cannot loop forever.
  for (int32_t round = 0; round < 4; ++round) {
    job->previewRelayout = 1;
    // Two passes: the second sees the client as the first left it.
    for (int32_t pass = 0; pass < 2; ++pass) {
      RECT client{};
      if (pane) GetClientRect(pane, &client);
      PRNPREVIEWGEOMETRY before{}, after{};
      const bool had = prnPreviewGeometry(job, client, job->previewZoom, &before) != 0;
      // Taken at the job's current level, before the new one is stored. For a page 11000 units
      // high in a client of 550, going from level 2 to 3 turns a scroll of 200 pixels into 2000
      // units and then into 300 pixels.
      const POINT units{had ? ToUnits(job->previewScroll.x, before.windowExt.cx, before.viewportExt.cx) : 0,
                        had ? ToUnits(job->previewScroll.y, before.windowExt.cy, before.viewportExt.cy) : 0};
      job->previewZoom = std::clamp(zoom, 0, PRN_PV_MAX_ZOOM);
      if (!prnPreviewGeometry(job, client, job->previewZoom, &after)) {
        // Without a page or a client there is nothing to scroll. The new level is already stored
        // and serves the next layout that succeeds.
        job->previewScroll = POINT{0, 0};
        job->previewScrollRange = SIZE{0, 0};
        continue;
      }
      job->previewScroll = POINT{ToPixels(units.x, after.windowExt.cx, after.viewportExt.cx),
                                 ToPixels(units.y, after.windowExt.cy, after.viewportExt.cy)};
      StoreScroll(job, after, client);
      if (pane) InvalidateRect(pane, nullptr, FALSE);
    }
    const bool again = job->previewRelayout == 2;
    job->previewRelayout = 0;
    if (!again) break;
  }
}

int32_t prnAllocPreviewPages(PRINTJOBSTR* job, int32_t count) {
  if (!job || count < 0) return 0;
  prnFreePreviewPages(job);
  if (count == 0) return 1;
  // The entries start zeroed, so a table filled only in part can be freed: deleting a null item
  // array does nothing.
  job->previewPages = new (std::nothrow) PRNPREVIEWPAGE[static_cast<size_t>(count)]();
  if (!job->previewPages) return 0;
  job->previewPageEntries = count;
  return 1;
}

void prnFreePreviewPages(PRINTJOBSTR* job) {
  if (!job || !job->previewPages) return;
  // The table owns the item arrays, which must therefore come from new[].
  for (int32_t i = 0; i < job->previewPageEntries; ++i) delete[] job->previewPages[i].items;
  delete[] job->previewPages;
  job->previewPages = nullptr;
  job->previewPageEntries = 0;
}

// Each way out after this point sets the wait cursor back with -1. The zoom level is not reset, so
// the job's present level is used for the first layout.
int32_t prnOpenPreview(PRINTJOBSTR* job, HWND parent) {
  if (!job) return 0;
  mnSetWaitCursor(2260);
  if (!RegisterClasses()) {
    mnSetWaitCursor(-1);
    return 0;
  }
  if (prnOutputKind(&job->settings) == PRN_OUT_ENGINE) prnCreateEnginePreview(job);
  job->previewScroll = POINT{0, 0};
  job->previewScrollRange = SIZE{0, 0};
  job->previewReady = 0;
  HWND frame = HWND(), pane = HWND();
  if (parent) {
    // Inside the caller's window, over its whole client area.
    RECT client{};
    GetClientRect(parent, &client);
    pane = gxCreateWindow(PRN_PV_PANE_CLASS, u"", WS_CHILD | WS_VISIBLE, &client, parent, PRN_PV_PAGE, nullptr, job);
    job->previewWindow = parent;
  } else {
    // The frame with its buttons along the top and the page below them.
    const RECT box{0, 0, 800, 640};
    frame = gxCreateWindow(kFrameClass, u"Print Preview", WS_VISIBLE, &box, HWND(), 1064, nullptr, nullptr);
    if (!frame) {
      mnSetWaitCursor(-1);
      return 0;
    }
    const struct {
      int32_t id;
      const char16_t* text;
    } buttons[] = {{PRN_PV_PRINT, u"Print..."},         {PRN_PV_NEXT, u"Next Page"},
                   {PRN_PV_PREVIOUS, u"Prev Page"},      {PRN_PV_ZOOM_IN, u"Zoom In"},
                   {PRN_PV_ZOOM_OUT, u"Zoom Out"},       {PRN_PV_DIALOG, u"Options..."},
                   {PRN_PV_BORDERS, u"Label Borders"},   {PRN_PV_CLOSE, u"Close"}};
    // Eight buttons of 92 pixels at steps of 96 end at 768, within the frame's 800. Another button
    // of this width would not fit.
    int32_t x = 4;
    for (const auto& b : buttons) {
      const RECT at{x, 4, x + 92, 4 + kButtonHeight};
      if (!gxCreateWindow(u"BCBUTTON", b.text, WS_CHILD | WS_VISIBLE, &at, frame, b.id, nullptr, nullptr)) {
        DestroyWindow(frame);
        mnSetWaitCursor(-1);
        return 0;
      }
      x += 96;
    }
    const RECT area{0, kButtonHeight + 8, box.right, box.bottom};
    pane = gxCreateWindow(PRN_PV_PANE_CLASS, u"", WS_CHILD | WS_VISIBLE, &area, frame, PRN_PV_PAGE, nullptr, job);
    job->previewWindow = frame;
  }
  if (!pane) {
    if (frame) DestroyWindow(frame);
    job->previewWindow = HWND();
    mnSetWaitCursor(-1);
    return 0;
  }
  job->previewPane = pane;
  // Must come before the messages sent to the frame below, because its procedure finds the job
  // through this slot when it decides whether Print is enabled.
  gxSetWindowData(pane, 0, reinterpret_cast<intptr_t>(job));
  gxLoadString(gxGetAppRes(), 1526, job->pageLabelFormat, 128);
  if (frame) {
    // Sent by hand, as the frame is created as an ordinary window. It has to follow the creation
    // of the page area and the buttons: the procedure measures the page's distances from the
    // frame's edges, which its WM_SIZE uses later.
    SendMessage(frame, WM_INITDIALOG, 0, 0);
    SendMessage(frame, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Print Preview"));
  }
  prnPreviewRelayout(job, job->previewZoom);
  mnSetWaitCursor(-1);
  return 1;
}

int32_t prnShowPreviewPage(PRINTJOBSTR* job, int32_t first, int32_t end, int32_t side, int32_t page, int32_t count) {
  if (!job) return PRN_PV_RESULT_CLOSE;
  job->previewFirstSheet = first;
  job->previewEndSheet = end;
  job->previewSide = side;
  job->previewPage = page;
  job->previewPageCount = count;
  job->previewReady = 1;
  // Clears the print state as well, so the answer to the previous page cannot end the wait below
  // at once.
  prnPreviewPageControls(job);
  if (job->settings.engine) prnRefreshEnginePreview(job);
  if (job->previewPane) {
    prnPreviewRelayout(job, job->previewZoom);
    InvalidateRect(job->previewPane, nullptr, FALSE);
  }
  const int32_t answer = prnPreviewWait(job);
  job->previewResult = answer;
  return answer;
}

void prnClosePreview(PRINTJOBSTR* job, int32_t releaseEngine) {
  if (!job) return;
  job->previewReady = 0;
  // The engine's preview goes before the engine itself, and the job is ended last because the
  // steps before it still use it.
  prnFreeEnginePreview(job);
  if (releaseEngine) prnReleaseEngine(&job->settings);
  prnEndJob(job);
}

void prnDestroyPreview(PRINTJOBSTR* job) {
  if (!job) return;
  prnFreeEnginePreview(job);
  prnFreePreviewPages(job);
  const HWND pane = job->previewPane, holder = job->previewWindow;
  // The handles are copied and then cleared before any window is destroyed, so messages arriving
  // during the destruction find a job that is not ready and has no preview windows.
  job->previewPane = HWND();
  job->previewWindow = HWND();
  job->previewReady = 0;
  // The frame made for the preview goes with it; a caller's window keeps
  // only losing the page area.
  char16_t name[64] = {0};
  if (holder && IsWindow(holder) && GetClassName(holder, name, 64) && std::u16string(name) == kFrameClass)
    DestroyWindow(holder);
  else if (pane && IsWindow(pane))
    DestroyWindow(pane);
}

// Paints in layers: the background, the page, the board's part before the sheets, the sheets, the
// board's part after them, then the unprintable margins. A page that is not ready or has no plan
// leaves just the background and gives 0.
int32_t prnPaintPreview(PRINTJOBSTR* job, HWND pane, HDC dc) {
  if (!job || !dc) return 0;
  RECT client{};
  GetClientRect(pane, &client);
  const int32_t level = gxSaveDC(dc);
  gxSetMapMode(dc, GX_MM_TEXT);
  gxSetTextAlign(dc, 24);
  gxFillRect(dc, &client, gxGetStockBrush(9));
  int32_t drawn = 0;
  PRNPREVIEWGEOMETRY g{};
  if (job->previewReady && job->previewPlan && prnPreviewGeometry(job, client, job->previewZoom, &g)) {
    gxSetMapMode(dc, GX_MM_ANISOTROPIC);
    gxSetWindowExt(dc, g.windowExt.cx, g.windowExt.cy, nullptr);
    gxSetViewportExt(dc, g.viewportExt.cx, g.viewportExt.cy, nullptr);
    gxSetWindowOrg(dc, 0, 0, nullptr);
    gxSetViewportOrg(dc, g.origin.x, g.origin.y, nullptr);
    const RECT page{0, 0, g.page.cx, g.page.cy};
    gxFillRect(dc, &page, gxGetStockBrush(4));
    HDC board = dc;
    stkRenderBoard(BOARD_PREVIEW_BEFORE, job->document, job->view, &board, job->previewSide, 1, 0, -2, job);
    HDC drawing = dc;
    // An engine that makes its own picture of the page is drawn for only
    // when the page changed; its picture shows otherwise.
    prnBeginEnginePreview(job, pane, dc, 0, &drawing);
    if (job->previewPages && job->previewPage >= 0 && job->previewPage < job->previewPageEntries)
      prnMarkPreviewItems(&job->previewPages[job->previewPage]);
    // The sheets are drawn as on a printer's page: a PDF export's designs
    // are not turned into pictures on the screen, and nothing is exported.
    PRINTSETSTR& s = job->settings;
    const int32_t kind = s.outputKind;
    if (prnOutputKind(&s) == PRN_OUT_PDF) s.outputKind = PRN_OUT_PRINTER;
    // The output kind, the output context and the drawing flag are changed for the sheet loop only
    // and put back after it. A return added in between would leave the job printing to the
    // screen's context.
    const HDC output = job->output;
    job->output = drawing ? drawing : dc;
    job->previewDrawing = 1;
    drawn = 1;
    // With no context to draw into, no sheet is printed and the result stays 1. A sheet that fails
    // ends the loop with 0, yet the restoring and the later layers still run.
    for (int32_t j = job->previewFirstSheet; drawing && j < job->previewEndSheet; ++j)
      if (!prnPrintSheet(job, job->previewPlan, j, 1, job->previewSide)) {
        drawn = 0;
        break;
      }
    job->previewDrawing = 0;
    job->output = output;
    s.outputKind = kind;
    prnEndEnginePreview(job, pane, drawing, &page, dc);
    // The labels' borders show as the preview's check box says.
    uint32_t flags2 = 0;
    prnProgramPrintFlags(nullptr, &flags2);
    // These flags are shared beyond this job, so they are changed for the one call and then
    // restored.
    const uint32_t display = stkBoardDisplayFlags;
    stkBoardDisplayFlags = (flags2 & PRN_FLAG2_PREVIEW_BORDERS) ? display | BOARD_PREVIEW_BORDERS
                                                                 : display & ~uint32_t{BOARD_PREVIEW_BORDERS};
    board = dc;
    stkRenderBoard(BOARD_PREVIEW_AFTER, job->document, job->view, &board, job->previewSide, 1, 0, -2, job);
    stkBoardDisplayFlags = display;
    PaintUnprintable(job, dc, g.page);
  }
  gxRestoreDC(dc, level);
  return drawn;
}

LRESULT prnPreviewWndProc(HWND pane, uint32_t message, WPARAM wParam, LPARAM lParam) {
  // Null for messages that arrive before WM_CREATE has stored the job, hence the checks in the
  // cases below.
  PRINTJOBSTR* job = JobOfPane(pane);
  switch (message) {
    case WM_CREATE:
      // The creation parameter is the job.
      gxSetWindowData(pane, 0, static_cast<intptr_t>(lParam));
      return 0;
    case WM_PAINT: {
      if (!job) return 0;
      HDC dc = gxGetDC(pane);
      prnPaintPreview(job, pane, dc);
      gxReleaseDC(pane, dc);
      return 0;
    }
    case WM_PRINTCLIENT:
      // The page area drawn into the caller's context (a picture of the
      // window).
      return job ? prnPaintPreview(job, pane, reinterpret_cast<HDC>(wParam)) : 0;
    case WM_SIZE:
    case PRN_PV_RELAYOUT:
      // The level is taken from the job, where prnPreviewZoomStep stores it before it posts the
      // message.
      if (job) prnPreviewRelayout(job, job->previewZoom);
      return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
      if (job)
        Scroll(job, pane, message == WM_VSCROLL, static_cast<int32_t>(LOWORD(wParam)),
               static_cast<int32_t>(HIWORD(wParam)));
      return 0;
    case WM_LBUTTONDOWN:
      return 0;
    default:
      return DefWindowProc(pane, message, wParam, lParam);
  }
}
