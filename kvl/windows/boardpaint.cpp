// Painting the board (its background, the theme's board face or the
// fallback rings, the part behind a child and the glow around the folder's
// controls), the board colours and brushes, and the snapshot of the
// board's window tree as a PNG file.
#include <algorithm>
#include <string>

#include "doc/layoutset.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "gxwin/mditabs.h"
#include "windows/board.h"
#include "gxwin/paneldlg.h"
#include "windows/proppanel.h"
#include "windows/designbar.h"
#include "windows/docwindow.h"
#include "windows/shell.h"
#include "windows/shellstate.h"
#include "windows/stripdraw.h"

namespace {

void OffsetRectBy(RECT* r, int32_t dx, int32_t dy) {
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
}

void FillRect(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH b = gxCreateSolidBrush(colour);
  if (!b) return;
  gxFillRect(dc, &r, b);
  gxDeleteBrush(b);
}

void FrameRect(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH b = gxCreateSolidBrush(colour);
  if (!b) return;
  gxFrame(dc, &r, 1, 1, b);
  gxDeleteBrush(b);
}

// Colours of the snapshot's windows that draw nothing of their own into a
// snapshot (0x00BBGGRR).
constexpr COLORREF kSheetFrame = 0xFFFFFF, kList = 0xB0B0B0, kButton = 0x3070D0, kViewFrame = 0x00A000,
                   kRuler = 0xC08040, kDesignView = 0xF8F8F8, kDisabled = 0xC0C0C0, kPanelHost = 0xF0E0D0,
                   kTabCaption = 0x806040, kTabPage = 0xFFF8F0;

// The board colours: defaults (system colours) and the user's overrides.
constexpr const char16_t* kColourKeys[4] = {u"Desktop", u"BoardLight", u"BoardMedium", u"BoardDark"};
constexpr uint32_t kColourDefaults[4] = {GX_SYSCOLOR(12), GX_SYSCOLOR(6), GX_SYSCOLOR(16), GX_SYSCOLOR(15)};
constexpr uint32_t kHighlight = GX_SYSCOLOR(13);

struct BoardBrushes {
  HBRUSH background = nullptr;  // colour 0
  HBRUSH frame[3] = {};         // colours 3, 2, 1
  HBRUSH highlight = nullptr;   // system colour 13
};
BoardBrushes g_brushes;

// Exactly twelve hexadecimal digits: the colour (eight) and the set flag
// (four). Anything else is no override.
bool ParseOverride(const char16_t* text, uint32_t* colour, uint32_t* set) {
  uint64_t v = 0;
  int32_t n = 0;
  for (; text[n]; ++n) {
    const char16_t c = text[n];
    uint32_t d = 0;
    if (c >= u'0' && c <= u'9') d = c - u'0';
    else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
    else return false;
    if (n >= 12) return false;
    v = (v << 4) | d;
  }
  if (n != 12) return false;
  *colour = static_cast<uint32_t>(v >> 16);
  *set = static_cast<uint32_t>(v & 0xFFFF);
  return true;
}

void MakeBrush(HBRUSH* slot, uint32_t colour) {
  const GXLOGBRUSH lb{0, colour, 0, 0};
  if (*slot && gxRecreateBrushIndirect(*slot, &lb)) return;
  *slot = gxCreateBrushIndirect(&lb);
}

void FreeBrush(HBRUSH* slot) {
  if (*slot) gxDeleteBrush(*slot);
  *slot = nullptr;
}

// One-pixel rings inward from the area: colour 2 on the top and left edges
// and colour 3 on the right and bottom, then colour 1 all round.
void FallbackRings(HDC dc, const RECT& area) {
  auto fill = [&](const RECT& r, int32_t colour) {
    HBRUSH b = g_brushes.frame[3 - colour];
    if (b && r.right > r.left && r.bottom > r.top) gxFillRect(dc, &r, b);
  };
  RECT r = area;
  for (int32_t ring = 0; ring < 2; ++ring) {
    fill(RECT{r.left, r.top, r.right, r.top + 1}, 2);
    fill(RECT{r.left, r.top, r.left + 1, r.bottom}, 2);
    fill(RECT{r.right - 1, r.top, r.right, r.bottom}, 3);
    fill(RECT{r.left, r.bottom - 1, r.right, r.bottom}, 3);
    r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  }
  if (HBRUSH b = g_brushes.frame[2]) {
    if (r.right > r.left && r.bottom > r.top) gxFrame(dc, &r, 1, 1, b);
  }
}

}  // namespace

uint32_t winBoardColour(int32_t index) {
  if (index < 0 || index > 3) return 0;
  char16_t text[33] = {};
  gxGetCfgString(u"Colors", kColourKeys[index], u"", text, 33);
  uint32_t colour = 0, set = 0;
  if (ParseOverride(text, &colour, &set) && set) return colour;
  return kColourDefaults[index];
}

void winCreateBoardBrushes() {
  MakeBrush(&g_brushes.background, winBoardColour(0));
  MakeBrush(&g_brushes.frame[0], winBoardColour(3));
  MakeBrush(&g_brushes.frame[1], winBoardColour(2));
  MakeBrush(&g_brushes.frame[2], winBoardColour(1));
  MakeBrush(&g_brushes.highlight, kHighlight);
}

void winFreeBoardBrushes() {
  FreeBrush(&g_brushes.background);
  for (HBRUSH& b : g_brushes.frame) FreeBrush(&b);
  FreeBrush(&g_brushes.highlight);
}

HBRUSH winBoardHighlightBrush() { return g_brushes.highlight; }

void winPaintBoard(HDC dc, const RECT* rect, HWND board, HWND child, const PAINTSTRUCT* paint) {
  if (!dc || !IsWindow(board)) return;
  // The client rectangle at its least size.
  RECT client{};
  winGetBoardClientRect(board, &client);
  RECT area = rect ? *rect : client;
  POINT oldOrigin{};
  bool shifted = false;
  if (child) {
    // Board coordinates land in the child.
    RECT c{};
    if (!winRectInBoard(board, child, &c)) return;
    OffsetRectBy(&area, c.left, c.top);
    gxSetViewportOrg(dc, 0, 0, &oldOrigin);
    gxSetViewportOrg(dc, oldOrigin.x - c.left, oldOrigin.y - c.top, nullptr);
    shifted = true;
  }
  BOOL made = 0;
  HDC target = child ? dc : gxBeginCosmeticDC(dc, &area, 3, &made);
  if (!target) target = dc;
  const int32_t saved = gxSaveDC(target);
  DOCWINSTR* r = winGetDocWin(board);
  // The panels' own backgrounds first.
  gxSendDlgBackgroundPaint(board, child ? child : board, target, &area, nullptr);
  if (r && r->layoutSet) {
    if (winBlockFolderOn() && !child) {
      const RECT& f = r->sheetFrame;
      gxExcludeClipRect(target, f.left, f.top, f.right, f.bottom);
    }
    RECT boardArea{};
    winGetBoardArea(board, &boardArea);
    if (HBRUSH face = gxGetStockBrush(8)) gxFillRect(target, &boardArea, face);
    if (!gxThemeDrawControl(board, target, u"Korvaline-Board", GX_THEME_NORMAL, &boardArea))
      FallbackRings(target, boardArea);
  } else if (g_brushes.background) {
    gxFillRect(target, &client, g_brushes.background);
  } else {
    FillRect(target, client, winBoardColour(0));
  }
  if (saved > 0) gxRestoreDC(target, saved);
  // The board's own paint goes on to the panels (their windowless
  // controls draw over the board).
  if (paint && r) {
    LRESULT result = 0;
    winRelayToRecordPanels(r, WM_PAINT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(paint), &result, 0);
  }
  if (made) {
    GXCOSMETICDCEX end{};
    end.alpha = 255;
    gxEndCosmeticDCEx(target, &end);
  }
  if (shifted) gxSetViewportOrg(dc, oldOrigin.x, oldOrigin.y, nullptr);
}

void winPaintBehindChild(HWND board, const WINPAINTBEHIND* request) {
  if (!request || !request->dc || !IsWindow(request->child)) return;
  winPaintBoard(request->dc, &request->rect, board, request->child, nullptr);
  DOCWINSTR* r = winGetDocWin(board);
  if (!r) return;
  const HWND glowing[] = {r->optionsButton, r->captionButton, r->stockButton, r->marginsButton,
                          r->marginsHelpButton, r->viewFrame, r->designView};
  bool glows = false;
  for (HWND w : glowing) glows = glows || (w && w == request->child);
  if (!glows) return;
  // The glow around the control, as far as it falls inside it.
  RECT c{};
  GetClientRect(request->child, &c);
  const RECT grown{c.left - 10, c.top - 10, c.right + 10, c.bottom + 10};
  const int32_t saved = gxSaveDC(request->dc);
  gxIntersectClipRect(request->dc, c.left, c.top, c.right, c.bottom);
  gxThemeDrawControl(board, request->dc, GX_THEME_GLOW, GX_THEME_NORMAL, &grown);
  if (saved > 0) gxRestoreDC(request->dc, saved);
}

int32_t winSnapshotBoard(HWND board, const char* path) {
  DOCWINSTR* r = winGetDocWin(board);
  if (!r || !path) return 0;
  RECT client{};
  GetClientRect(board, &client);
  const int32_t w = std::max<int32_t>(client.right, WIN_BOARD_MIN_WIDTH);
  const int32_t h = std::max<int32_t>(client.bottom, WIN_BOARD_MIN_HEIGHT);
  HDC dc = gxGetDIBDC(w, h);
  if (!dc) return 0;
  // One logical unit per pixel.
  gxSetWindowExt(dc, GX_SCREEN_DPI, GX_SCREEN_DPI, nullptr);
  FillRect(dc, RECT{0, 0, w, h}, 0xFFFFFF);
  // The windows that paint themselves (the board, its block list, the
  // design bar and its buttons) paint as the screen would show them.
  gxTestPaintInto(board, dc);
  // The left panel: its tab host, each tab's caption bar and the page of
  // an open tab.
  RECT host{};
  if (IsWindow(r->tabHost) && winRectInBoard(board, r->tabHost, &host)) {
    FillRect(dc, host, kPanelHost);
    GXMDITABINFO tab{};
    for (int32_t i = 0; gxMdiTabInfo(r->tabHost, i, &tab); ++i) {
      RECT caption = tab.frameRect;
      OffsetRectBy(&caption, host.left, host.top);
      RECT page = tab.contentRect;
      OffsetRectBy(&page, caption.left, caption.top);
      caption.bottom = std::min<int32_t>(caption.bottom, caption.top + GXMDI_CAPTION_HEIGHT);
      FillRect(dc, caption, kTabCaption);
      if (tab.open) FillRect(dc, page, kTabPage);
    }
  }
  RECT frame = r->sheetFrame;
  FillRect(dc, frame, kSheetFrame);
  FrameRect(dc, frame, kList);
  RECT rr{};
  // The folder's buttons (the caption button, which lies over the list's
  // tab row, as an outline).
  for (HWND b : {r->optionsButton, r->stockButton})
    if (b && winRectInBoard(board, b, &rr)) FillRect(dc, rr, IsWindowEnabled(b) ? kButton : kDisabled);
  if (r->captionButton && winRectInBoard(board, r->captionButton, &rr)) FrameRect(dc, rr, kButton);
  if (r->viewFrame && winRectInBoard(board, r->viewFrame, &rr)) FrameRect(dc, rr, kViewFrame);
  for (HWND ruler : {r->horzRuler, r->vertRuler})
    if (ruler && IsWindowVisible(ruler) && winRectInBoard(board, ruler, &rr)) FillRect(dc, rr, kRuler);
  if (r->designView && winRectInBoard(board, r->designView, &rr)) FillRect(dc, rr, kDesignView);
  const BOOL saved = gxSaveDCToPng(dc, path);
  gxDeleteDC(dc);
  return saved ? 1 : 0;
}
