// Journey: the sample project opened in the designer's document window,
// whose left panel the user sees and works. Painted as the screen shows
// it, the panel's tabs show their captions on raised bars with their open
// marks, and the design panel below them shows its nineteen controls
// (buttons with their glyphs, the design counter) instead of blank space.
// A click on a closed tab's caption opens it; the keyboard then walks to
// the next caption and Enter opens that one too; the open states are kept
// in the settings for the next window. The Actions tab's page shows its
// links; a click on "Next Design" there takes the view to the next design
// by the route the page's own request takes (DoCommand to the frame).
// With KV_PANEL_SHEET=DIR the board is also written as DIR/leftpanel.png
// in the desktop's UI face.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gxwin/controlpaint.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/keys.h"
#include "gxwin/mditabs.h"
#include "gxwin/paneldlg.h"
#include "gxwin/webbrowser.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "doc/view.h"
#include "frame/apppages.h"
#include "windows/docframe.h"
#include "windows/docwin.h"
#include "windows/docwindow.h"
#include "windows/shell.h"

extern const GXRESTABLE gxres_kvl;

namespace {

class PanelPaintJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    gxTestSetUIFace(GX_TEST_FACE);
    dir_ = kvtest::NewTempDir("leftpanel");
    if (!gxClassExists(WIN_BOARD_CLASS)) winRegisterBoardClass(nullptr);
    GXWNDCLASS frame{0, winViewFrameProc, 3, nullptr, u"KVE_BCPX"};
    GXWNDCLASS view{0, winViewWindowProc, 1, nullptr, u"BCPXCHILD"};
    if (!gxClassExists(frame.className)) gxRegisterClass(&frame);
    if (!gxClassExists(view.className)) gxRegisterClass(&view);
    ASSERT_TRUE(gxCfgOpen(u"KVLEFTPANELJOURNEY"));
    ASSERT_EQ(winInitDesignShell(nullptr, nullptr), 1);
    const RECT area{0, 0, 1000, 800};
    client_ = gxTestCreateMdiClient(HWND(), &area);
    ASSERT_TRUE(client_);
    const std::string sample = dir_ + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(sample, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd")));
    board_ = winNewDocWindow(nullptr, kvos::ToUtf16(sample).c_str(), nullptr, 0);
    ASSERT_TRUE(board_);
    record_ = winGetDocWin(board_);
    ASSERT_TRUE(record_);
    ASSERT_TRUE(IsWindow(record_->tabHost));
    ASSERT_TRUE(record_->designPanelData);
  }
  void TearDown() override {
    if (dc_) gxDeleteDC(dc_);
    if (IsWindow(board_)) SendMessage(board_, WM_CLOSE, 0, 0);
    DestroyWindow(client_);
    mnhWndMDIClient = HWND();
    gxPump();
    winShellCleanup();
    gxCfgClose(0);
    gxTestSetUIFace(nullptr);
  }
  void Paint() {
    gxPump();
    if (dc_) gxDeleteDC(dc_);
    RECT c{};
    GetClientRect(board_, &c);
    dc_ = gxGetDIBDC(c.right - c.left, c.bottom - c.top);
    ASSERT_TRUE(dc_);
    gxTestPaintInto(board_, dc_);
  }
  // A window's rectangle in the board's client coordinates.
  RECT InBoard(HWND w) const {
    RECT r{};
    GetWindowRect(w, &r);
    for (HWND p = GetParent(w); IsWindow(p) && p != board_; p = GetParent(p)) {
      RECT pr{};
      GetWindowRect(p, &pr);
      r = RECT{r.left + pr.left, r.top + pr.top, r.right + pr.left, r.bottom + pr.top};
    }
    return r;
  }
  int32_t Count(const RECT& r, COLORREF colour) const {
    int32_t n = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right; ++x) n += gxGetPixel(dc_, x, y) == colour;
    return n;
  }

  std::string dir_;
  HWND client_{}, board_{};
  DOCWINSTR* record_ = nullptr;
  HDC dc_ = nullptr;
};

TEST_F(PanelPaintJourney, TabsAndDesignPanelAreDrawnAndTheTabsOpenByMouseAndKeys) {
  HWND host = record_->tabHost;
  const int32_t tabs = gxMdiTabCount(host);
  ASSERT_GE(tabs, 3);
  Paint();
  const COLORREF face = gxGetSysColor(GX_COLOR_BTNFACE), ink = gxGetSysColor(GX_COLOR_WINDOWTEXT);
  for (int32_t i = 0; i < tabs; ++i) {
    SCOPED_TRACE("tab " + std::to_string(i));
    GXMDITABINFO t{};
    ASSERT_TRUE(gxMdiTabInfo(host, i, &t));
    const RECT f = InBoard(t.frame);
    const RECT caption{f.left, f.top, f.right, f.top + GXMDI_CAPTION_HEIGHT};
    // A raised bar: the shadow along its bottom, the face inside, the
    // caption's characters and the open mark in ink.
    EXPECT_EQ(0x808080u, gxGetPixel(dc_, (caption.left + caption.right) / 2, caption.bottom - 1));
    EXPECT_GT(Count(RECT{caption.left + 1, caption.top + 1, caption.right - 1, caption.bottom - 1}, face),
              (caption.right - caption.left) * 10);
    EXPECT_GT(Count(RECT{caption.left + 8, caption.top + 1, caption.left + 8 + 6 * 3, caption.bottom - 1}, ink), 5)
        << "the caption's first characters";
    EXPECT_GT(Count(RECT{caption.right - 17, caption.top + 7, caption.right - 8, caption.top + 16}, ink), 10)
        << "the open mark";
  }
  // The design panel's nineteen controls: each one drawn (the button face
  // or the counter's field) with something in ink or grey on it.
  const int32_t ids[] = {256, 257, 235, 258, 259, 264, 263, 254, 255, 261, 262, 236,
                         237, 289, 238, 239, 240, 241, 242};
  for (int32_t id : ids) {
    SCOPED_TRACE("control " + std::to_string(id));
    GXDLGCTRL* c = gxGetDlgCtrl(record_->designPanelData, id);
    ASSERT_TRUE(c && IsWindow(c->window));
    const RECT r = InBoard(c->window);
    ASSERT_GT(r.right - r.left, 4);
    const int32_t area = (r.right - r.left) * (r.bottom - r.top);
    if (id == 235)  // the counter's sunken field: dark above and left
      EXPECT_EQ(gxGetSysColor(GX_COLOR_GRAYTEXT), gxGetPixel(dc_, r.left + 5, r.top));
    else
      EXPECT_LT(Count(r, 0xFFFFFF), area / 2) << "not left white";
    EXPECT_GT(Count(r, ink) + Count(r, gxGetSysColor(GX_COLOR_GRAYTEXT)), 3) << "its glyph or text";
  }

  // The first closed tab opened by a click on its caption, the next one by
  // the keyboard: Down, then Enter.
  int32_t closed = -1;
  for (int32_t i = 0; i < tabs && closed < 0; ++i) {
    GXMDITABINFO t{};
    gxMdiTabInfo(host, i, &t);
    if (!t.open) closed = i;
  }
  ASSERT_GE(closed, 0);
  ASSERT_LT(closed + 1, tabs);
  GXMDITABINFO t{};
  gxMdiTabInfo(host, closed, &t);
  SendMessage(t.frame, WM_LBUTTONDOWN, 0, MAKELPARAM(40, GXMDI_CAPTION_HEIGHT / 2));
  gxMdiTabInfo(host, closed, &t);
  EXPECT_TRUE(t.open);
  EXPECT_EQ(host, GetFocus());
  GXMDITABINFO next{};
  gxMdiTabInfo(host, closed + 1, &next);
  const bool wasOpen = next.open != 0;
  PostMessage(host, WM_KEYDOWN, GX_VK_DOWN, 0);
  PostMessage(host, WM_KEYDOWN, GX_VK_RETURN, 0);
  gxPump();
  gxMdiTabInfo(host, closed + 1, &next);
  EXPECT_NE(wasOpen, next.open != 0);
  const std::u16string first = u"LeftPanel\\Window" + kvos::ToUtf16(std::to_string(closed));
  const std::u16string second = u"LeftPanel\\Window" + kvos::ToUtf16(std::to_string(closed + 1));
  EXPECT_EQ(1, gxGetCfgInt(first.c_str(), u"Open", -1));
  EXPECT_EQ(next.open ? 1 : 0, gxGetCfgInt(second.c_str(), u"Open", -1));
  // The opened tab's caption now points down: its mark's widest row across.
  Paint();
  gxMdiTabInfo(host, closed, &t);
  const RECT f = InBoard(t.frame);
  EXPECT_EQ(ink, gxGetPixel(dc_, f.right - 17 + 8, f.top + 7 + 2));

  // With KV_PANEL_SHEET=DIR the board is written as DIR/leftpanel.png in
  // the desktop's UI face (docs/leftpanel.png).
  if (const char* sheets = std::getenv("KV_PANEL_SHEET")) {
    gxTestSetUIFace(nullptr);
    InvalidateRect(board_, nullptr, 1);
    Paint();
    EXPECT_TRUE(gxSaveDCToPng(dc_, (std::string(sheets) + "/leftpanel.png").c_str()));
  }
}

// The frame stands for the designer's: its commands go to the document
// window, as the frame hands them to the active one.
HWND g_board;
LRESULT FrameProc(HWND w, uint32_t m, WPARAM wp, LPARAM lp) {
  if (m == WM_COMMAND && IsWindow(g_board)) return SendMessage(g_board, m, wp, lp);
  return DefWindowProc(w, m, wp, lp);
}

TEST_F(PanelPaintJourney, ALinkOnThePanelsPageTakesItsCommand) {
  GXWNDCLASS cls{0, FrameProc, 0, nullptr, u"PanelPaintTestFrame"};
  if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
  const RECT r{0, 0, 100, 100};
  HWND frame = gxCreateWindow(u"PanelPaintTestFrame", u"", 0, &r, HWND(), 0, nullptr, nullptr);
  ASSERT_TRUE(frame);
  const HWND before = mnhWndFrame;
  mnhWndFrame = frame;
  // The program-wide page commands, as the designer's start registers them.
  appRegisterPageCommands();
  g_board = board_;
  gxPump();
  VIEWSTR* view = record_->view;
  ASSERT_TRUE(view);
  const int32_t design = view->design;
  // The Actions tab is open; its page shows its links, the next design's
  // enabled on the first of the sample's two designs.
  GXMDITABINFO actions{};
  ASSERT_TRUE(gxMdiTabInfo(record_->tabHost, 0, &actions));
  ASSERT_TRUE(actions.open);
  HWND page = actions.content;
  const std::vector<GXWEBLINK> links = gxWebLinks(page);
  const GXWEBLINK* next = nullptr;
  for (const GXWEBLINK& l : links)
    if (l.id == u"lnkNextDesign") next = &l;
  ASSERT_TRUE(next);
  EXPECT_TRUE(next->enabled);
  Paint();
  const RECT at = InBoard(page);
  const RECT word{at.left + next->rect.left, at.top + next->rect.top, at.left + next->rect.right,
                  at.top + next->rect.bottom};
  EXPECT_GT(Count(word, 0x00CC3300), 20) << "the link drawn in blue";
  // The user clicks it.
  SendMessage(page, WM_LBUTTONDOWN, 0,
              MAKELPARAM(static_cast<uint16_t>(next->rect.left + 3), static_cast<uint16_t>(next->rect.top + 3)));
  EXPECT_EQ(kvos::ToUtf8(u"lnkNextDesign"), kvos::ToUtf8(gxWebClickedLink(page)));
  gxPump();
  EXPECT_EQ(design + 1, record_->view->design);
  appReleasePageCommands();
  mnhWndFrame = before;
  g_board = HWND();
  DestroyWindow(frame);
}

}  // namespace
