// Painting the board, and the snapshot of its window tree as a PNG file.
#include <algorithm>
#include <string>

#include "doc/layoutset.h"
#include "gxwin/gdi.h"
#include "gxwin/mditabs.h"
#include "windows/board.h"
#include "windows/designbar.h"
#include "windows/docwindow.h"
#include "windows/shellstate.h"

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

// Colours of the snapshot by part (0x00BBGGRR).
constexpr COLORREF kBoardArea = 0xE8E8E8, kSheetFrame = 0xFFFFFF, kList = 0xB0B0B0, kButton = 0x3070D0,
                   kViewFrame = 0x00A000, kRuler = 0xC08040, kDesignView = 0xF8F8F8, kBar = 0x909090,
                   kBarButton = 0x2020C0, kDisabled = 0xC0C0C0, kPanelHost = 0xF0E0D0, kTabCaption = 0x806040,
                   kTabPage = 0xFFF8F0;

}  // namespace

void winPaintBoard(HDC dc, const RECT* rect, HWND board, HWND child) {
  if (!dc) return;
  RECT client{};
  winGetBoardClientRect(board, &client);
  RECT area = rect ? *rect : client;
  if (child) {
    RECT c{};
    winRectInBoard(board, child, &c);
    OffsetRectBy(&area, c.left, c.top);
  }
  DOCWINSTR* r = winGetDocWin(board);
  const WINSHELLSTR* shell = winShell();
  if (r && r->layoutSet) {
    RECT boardArea{};
    winGetBoardArea(board, &boardArea);
    FillRect(dc, boardArea, kBoardArea);
  } else if (shell->boardBrush) {
    gxFillRect(dc, &area, shell->boardBrush);
  } else {
    FillRect(dc, area, 0xFFFFFF);
  }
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
  winPaintBoard(dc, nullptr, board, HWND());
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
  if (r->blockList && IsWindowVisible(r->blockList) && winRectInBoard(board, r->blockList, &rr)) FrameRect(dc, rr, kList);
  for (HWND b : {r->optionsButton, r->captionButton, r->stockButton})
    if (b && winRectInBoard(board, b, &rr)) FillRect(dc, rr, IsWindowEnabled(b) ? kButton : kDisabled);
  if (r->viewFrame && winRectInBoard(board, r->viewFrame, &rr)) FrameRect(dc, rr, kViewFrame);
  for (HWND ruler : {r->horzRuler, r->vertRuler})
    if (ruler && IsWindowVisible(ruler) && winRectInBoard(board, ruler, &rr)) FillRect(dc, rr, kRuler);
  if (r->designView && winRectInBoard(board, r->designView, &rr)) FillRect(dc, rr, kDesignView);
  if (r->designBar && winRectInBoard(board, r->designBar, &rr)) {
    FillRect(dc, rr, kBar);
    if (NAVBARSTR* bar = winNavBarOf(r->designBar)) {
      NAVBUTTONSTATE states[WIN_BAR_SLOTS] = {};
      winNavBarStates(bar, states);
      for (int32_t i = 0; i < bar->controlCount; ++i) {
        if (!states[i].visible) continue;
        RECT b = states[i].rect;
        OffsetRectBy(&b, rr.left, rr.top);
        FillRect(dc, b, states[i].enabled ? kBarButton : kDisabled);
      }
    }
  }
  // The block list's entries along the top of the folder.
  GXFONTSPEC spec{};
  spec.height = 12;
  spec.spacing = 50;
  spec.width = 50;
  const char16_t face[] = u"KV Test Fixed";
  std::copy(face, face + sizeof(face) / sizeof(face[0]), spec.face);
  HFONT font = gxCreateFont(dc, &spec);
  HFONT old = font ? gxSelectFont(dc, font) : nullptr;
  int32_t x = frame.left;
  for (int32_t i = 0; i < winBlockListCount(r); ++i) {
    const char16_t* text = winBlockListText(r, i);
    int32_t n = 0;
    while (text[n]) ++n;
    gxSetTextColor(dc, i == winBlockListSelection(r) ? 0x000000 : 0x606060);
    gxExtTextOut(dc, x + 4, frame.top - 18, 0, nullptr, text, n, nullptr);
    SIZE s{};
    gxGetTextExtent(dc, text, n, &s);
    x += s.cx + 16;
  }
  if (font) {
    gxSelectFont(dc, old);
    gxDeleteFont(font);
  }
  const BOOL saved = gxSaveDCToPng(dc, path);
  gxDeleteDC(dc);
  return saved ? 1 : 0;
}
