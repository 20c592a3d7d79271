// The design panel of a document window: enable requests reach a control
// only when its state changes, the navigation buttons and the "%d of %d"
// counter follow the view's design, the panel without a view closes its
// options, the panel goes with its last lock; and the pressed buttons of
// the three tool strips for each tool mode; the panel's buttons drawn by
// their owner with their states.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "frame/apppages.h"
#include "frametest.h"
#include "gxwin/controlpaint.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/gdi.h"
#include "gxwin/paneldlg.h"
#include "windows/board.h"
#include "windows/docwin.h"

namespace {

const bool kResources = (UseDesignerResources(), true);

// What each control of the panel was told: its enabled state, pressed
// state, text, and how many enable requests and texts reached it.
struct Seen {
  bool enabled = true;
  int pressed = -1;
  std::u16string text;
  int enables = 0;
  int texts = 0;
};
std::map<int32_t, Seen> g_seen;
std::vector<std::pair<uint32_t, WPARAM>> g_board;

LRESULT ControlProc(HWND w, uint32_t m, WPARAM wp, LPARAM lp) {
  Seen& s = g_seen[gxGetWindowId(w)];
  switch (m) {
    case WM_ENABLE:
      s.enabled = wp != 0;
      ++s.enables;
      return 0;
    case 1243:
      s.pressed = static_cast<int>(wp);
      return 77;
    case WM_SETTEXT:
      s.text = reinterpret_cast<const char16_t*>(lp);
      ++s.texts;
      return 1;
    case kMsgPanelItemText:  // item 1 of each control reads "HH"
      return wp == 1 ? reinterpret_cast<LRESULT>(u"HH") : 0;
    default:
      return DefWindowProc(w, m, wp, lp);
  }
}

LRESULT BoardProc(HWND w, uint32_t m, WPARAM wp, LPARAM lp) {
  if (m == WIN_MSG_RELAYOUT) g_board.emplace_back(m, wp);
  return DefWindowProc(w, m, wp, lp);
}

class DesignPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    g_seen.clear();
    g_board.clear();
    for (GXWNDCLASS cls : {GXWNDCLASS{0, ControlProc, 0, nullptr, u"DesignPanelTestControl"},
                           GXWNDCLASS{0, BoardProc, 0, nullptr, u"DesignPanelTestBoard"}})
      if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
    RECT r{0, 0, 800, 600};
    board_ = gxCreateWindow(u"DesignPanelTestBoard", u"", 0, &r, HWND(), 0, nullptr, nullptr);
    set_.layoutCount = 1;
    set_.blocks[0] = blocks_;
    set_.window = &window_;
    window_.layoutSet = &set_;
    window_.boardWindow = board_;
    window_.view = &view_;
    view_.zoom = 1200;  // 100 %
    window_.designPanelData = gxCreateDlg(board_);
    for (int32_t id : {235, 236, 254, 255, 256, 257, 259, 261, 262, 263, 264}) {
      RECT at{0, id, 40, id + 10};
      ASSERT_TRUE(gxAddDialogControl(window_.designPanelData, id, u"DesignPanelTestControl", 0, &at, nullptr));
    }
  }
  void TearDown() override {
    appFreePanelDialog(&window_);
    DestroyWindow(board_);
  }
  void At(int32_t design, int32_t count) {
    view_.design = design;
    blocks_[0].designCount = count;
  }

  HWND board_;
  BLOCKSTR blocks_[LAYOUT_MAX_BLOCKS]{};
  LAYOUTSETSTR set_{};
  DOCWINSTR window_{};
  VIEWSTR view_{};
};

TEST_F(DesignPanel, EnableReachesTheControlOnlyWhenItsStateChanges) {
  struct Step {
    WPARAM enable;
    int enables;  // requests that reached the control so far
    bool enabled;
  } steps[] = {{0, 1, false}, {0, 1, false}, {1, 2, true}, {1, 2, true}, {0, 3, false}};
  for (const Step& s : steps) {
    appDesignPanelMessage(&set_, 256, WM_ENABLE, s.enable, 0);
    EXPECT_EQ(g_seen[256].enables, s.enables) << "enable " << s.enable;
    EXPECT_EQ(g_seen[256].enabled, s.enabled);
  }
  // Other messages always go through and bring the control's answer.
  EXPECT_EQ(appDesignPanelMessage(&set_, 236, 1243, 1, 0), 77);
  EXPECT_EQ(appDesignPanelMessage(&set_, 236, 1243, 1, 0), 77);
  // A control the panel does not have, or no panel: 0, nothing sent.
  EXPECT_EQ(appDesignPanelMessage(&set_, 999, 1243, 1, 0), 0);
  EXPECT_EQ(appDesignPanelMessage(nullptr, 236, 1243, 1, 0), 0);
  LAYOUTSETSTR alone{};
  EXPECT_EQ(appDesignPanelMessage(&alone, 236, 1243, 1, 0), 0);
}

TEST_F(DesignPanel, NavigationButtonsAndCounterFollowTheDesign) {
  struct Case {
    int32_t design, count;
    bool first, previous, next, remove, add;  // 256, 257, 259, 263, 264
    const char16_t* counter;
  } cases[] = {
      {0, 1, false, false, false, false, true, u"1 of 1"},
      {0, 3, false, false, true, true, true, u"1 of 3"},
      {1, 3, true, true, true, true, true, u"2 of 3"},
      {2, 3, true, true, false, true, true, u"3 of 3"},
      {0, 80, false, false, true, true, false, u"1 of 80"},
      {79, 80, true, true, false, true, false, u"80 of 80"},
      {78, 79, true, true, false, true, true, u"79 of 79"},
  };
  for (const Case& c : cases) {
    At(c.design, c.count);
    EXPECT_EQ(appUpdateDesignPanel(&set_, 0, 0), 0);
    const std::string what = std::to_string(c.design) + " of " + std::to_string(c.count);
    EXPECT_EQ(g_seen[256].enabled, c.first) << what;
    EXPECT_EQ(g_seen[257].enabled, c.previous) << what;
    EXPECT_EQ(g_seen[259].enabled, c.next) << what;
    EXPECT_EQ(g_seen[263].enabled, c.remove) << what;
    EXPECT_EQ(g_seen[264].enabled, c.add) << what;
    EXPECT_TRUE(g_seen[236].enabled) << what;
    EXPECT_EQ(g_seen[235].text, c.counter) << what;
  }
  // The same design again: the counter is not sent again.
  const int texts = g_seen[235].texts;
  appUpdateDesignPanel(&set_, 0, 0);
  EXPECT_EQ(g_seen[235].texts, texts);
  // At 100 % both zoom buttons work; at 400 % only zooming out does.
  EXPECT_TRUE(g_seen[254].enabled);
  EXPECT_TRUE(g_seen[255].enabled);
  view_.zoom = 300;
  appUpdateDesignPanel(&set_, 0, 0);
  EXPECT_FALSE(g_seen[254].enabled);
  EXPECT_TRUE(g_seen[255].enabled);
  // The rulers button shows whether the view has rulers.
  view_.optionFlags = VIEWF_HRULER;
  appUpdateDesignPanel(&set_, 0, 0);
  EXPECT_EQ(g_seen[261].pressed, 1);
  view_.optionFlags = 0;
  appUpdateDesignPanel(&set_, 0, 0);
  EXPECT_EQ(g_seen[261].pressed, 0);
}

TEST_F(DesignPanel, WithoutAViewTheDesignOptionsClose) {
  window_.view = nullptr;
  window_.panelFlags = 2 | 4;
  appUpdateDesignPanel(&set_, 1, 0);
  EXPECT_EQ(window_.panelFlags, 0u);
  ASSERT_EQ(g_board.size(), 1u);
  EXPECT_EQ(g_board[0].second, 1u);
  EXPECT_EQ(g_seen[236].pressed, 0);
  EXPECT_EQ(g_seen[235].text, u"1 of 0");
  // Closed already: the board is not laid out again.
  appUpdateDesignPanel(&set_, 1, 0);
  EXPECT_EQ(g_board.size(), 1u);
}

TEST_F(DesignPanel, TheFreedPanelTakesItsControlsAlong) {
  GXDLGCTRL* c = gxGetDlgCtrl(window_.designPanelData, 256);
  ASSERT_TRUE(c);
  HWND control = c->window;
  ASSERT_TRUE(IsWindow(control));
  // A lock held elsewhere keeps it.
  GXPANELDLG* held = gxLockDlg(window_.designPanelData);
  appFreePanelDialog(&window_);
  EXPECT_EQ(window_.designPanelData, nullptr);
  EXPECT_TRUE(IsWindow(control));
  EXPECT_EQ(gxGetDlgCtrl(held, 256), c);
  gxUnlockDlg(held);
  EXPECT_FALSE(IsWindow(control));
  EXPECT_EQ(appDesignPanelMessage(&set_, 256, 1243, 1, 0), 0);
}

TEST_F(DesignPanel, SideWindowRectangleInAnotherWindow) {
  RECT r{10, 20, 110, 60};
  HWND side = gxCreateWindow(u"DesignPanelTestControl", u"", WS_CHILD, &r, board_, 1, nullptr, nullptr);
  RECT s{5, 5, 205, 105};
  HWND other = gxCreateWindow(u"DesignPanelTestControl", u"", WS_CHILD, &s, board_, 2, nullptr, nullptr);
  window_.designStripWindow = side;
  RECT out{-1, -1, -1, -1};
  // Only while display flag 1 is set.
  EXPECT_EQ(appControlRectIn(&window_, other, &out), 1);
  window_.displayFlags = 1;
  ASSERT_EQ(appControlRectIn(&window_, other, &out), 0);
  EXPECT_EQ(out.left, 5);
  EXPECT_EQ(out.top, 15);
  EXPECT_EQ(out.right, 105);
  EXPECT_EQ(out.bottom, 55);
}

TEST(DesignCounter, FormatsNumberAndCount) {
  EXPECT_EQ(appFormatCounter(u"%d of %d", 1, 1), u"1 of 1");
  EXPECT_EQ(appFormatCounter(u"Design %d/%d (100%%)", 12, 80), u"Design 12/80 (100%)");
  EXPECT_EQ(appFormatCounter(u"%d", 3, 4), u"3");
  EXPECT_EQ(appFormatCounter(u"%d %d %d", 3, 4), u"3 4 0");
  EXPECT_EQ(appFormatCounter(std::u16string(40, u'x').c_str(), 1, 1).size(), 32u);
}

// ---------------------------------------------------------------------------
// Tool strips.

// The pressed button of strips 0, 1 and 2 for each tool mode, as the
// strips show the tools: the pointer tools on strip 0, the drawing tools
// on strip 1, the transparency tool on strip 2.
TEST(ToolStrips, PressedButtonsByToolMode) {
  struct Case {
    int32_t mode, text;
    int32_t pressed[3];
  } cases[] = {
      {5, 0, {2, 11, 0}},  {6, 0, {0, 1, 0}},   {7, 0, {0, 4, 0}},  {8, 0, {0, 2, 0}},  {10, 0, {0, 14, 0}},
      {11, 0, {0, 5, 0}},  {12, 0, {0, 6, 0}},  {13, 0, {0, 7, 0}}, {14, 0, {0, 8, 0}}, {15, 0, {0, 3, 0}},
      {18, 0, {3, 12, 0}}, {20, 0, {0, 9, 0}},  {21, 0, {0, 13, 1}},
      // Modes without a button of their own: the text tool's pair.
      {0, 0, {1, 10, 0}},  {9, 0, {1, 10, 0}},  {22, 0, {1, 10, 0}}, {1, 0, {1, 10, 0}},
      // A text tool mode presses the text buttons whatever the mode says.
      {1, 1, {1, 10, 0}},  {5, 1, {1, 10, 0}},  {21, 1, {1, 10, 0}},
  };
  for (const Case& c : cases) {
    int32_t pressed[3] = {-1, -1, -1};
    appToolStripButtons(c.mode, c.text, pressed);
    for (int32_t s = 0; s < 3; ++s)
      EXPECT_EQ(pressed[s], c.pressed[s]) << "mode " << c.mode << " text " << c.text << " strip " << s;
  }
}

TEST_F(DesignPanel, ToolStripsShowTheViewsTool) {
  HWND strips[3];
  for (int32_t i = 0; i < 3; ++i) {
    RECT r{0, 0, 10, 10};
    strips[i] = gxCreateWindow(u"DesignPanelTestControl", u"", 0, &r, HWND(), 500 + i, nullptr, nullptr);
    appSetToolStrip(i, strips[i]);
  }
  DOCUMENTSTR document{};
  document.documentKind = DOCKIND_LABEL;
  document.layoutSet = &set_;
  view_.document = &document;
  view_.textModeFlag = 0;
  appUpdateToolStrip(&view_, 18);
  EXPECT_EQ(g_seen[500].pressed, 3);
  EXPECT_EQ(g_seen[501].pressed, 12);
  EXPECT_EQ(g_seen[502].pressed, 0);
  EXPECT_FALSE(g_seen[262].enabled);
  EXPECT_EQ(window_.toolStateChanged, 1);
  // The text tool enables the panel's control 262 unless objects are
  // selected.
  view_.textModeFlag = 1;
  appUpdateToolStrip(&view_, 1);
  EXPECT_TRUE(g_seen[262].enabled);
  EXPECT_EQ(g_seen[500].pressed, 1);
  view_.selectionMode = 3;
  appUpdateToolStrip(&view_, 1);
  EXPECT_FALSE(g_seen[262].enabled);
  // A document that is not a label design leaves the strips alone.
  document.documentKind = DOCKIND_DEFAULT;
  view_.textModeFlag = 0;
  appUpdateToolStrip(&view_, 18);
  EXPECT_EQ(g_seen[500].pressed, 1);
  for (int32_t i = 0; i < 3; ++i) {
    appSetToolStrip(i, HWND());
    DestroyWindow(strips[i]);
  }
}

// An owner-drawn item of the panel, drawn in the test face at height 10
// (ascent 8; a character's ink runs from 1/10 to 9/10 of its 5-pixel
// advance and up to 7/10 of the ascent above the baseline) on a 60 x 20
// image.
TEST_F(DesignPanel, LabelItemsAreDrawnHighlightedUnderlinedAndFocused) {
  GXFONTSPEC spec{};
  spec.height = 10;
  const std::u16string face = GX_TEST_FACE;
  std::copy(face.begin(), face.end(), spec.face);
  HFONT font = gxCreateFont(nullptr, &spec);
  ASSERT_NE(font, nullptr);
  gxSetDlgFont(window_.designPanelData, font);
  const COLORREF white = 0xFFFFFF, black = 0, highlight = gxGetSysColor(GX_COLOR_HIGHLIGHT);
  ASSERT_NE(highlight, white);
  struct Sample {
    int32_t x, y;
    COLORREF colour;
  };
  struct Case {
    const char* what;
    uint32_t item, action, state;
    int32_t bottom;  // of the item's rectangle
    std::vector<Sample> samples;
  } cases[] = {
      // Centred: the text's 10 pixels start at y 5, baseline 13, ink above it.
      {"plain", 1, ODA_DRAWENTIRE, 0, 20,
       {{14, 10, black}, {14, 6, white}, {11, 10, white}, {30, 10, white}, {0, 19, highlight},
        {59, 19, highlight}, {30, 18, white}, {14, 14, white}}},
      {"selected", 1, ODA_SELECT, ODS_SELECTED, 20,
       {{14, 10, white}, {5, 5, highlight}, {30, 10, highlight}, {0, 19, highlight}, {30, 18, highlight}}},
      // Taller than its rectangle: from the top (baseline 8), clipped at 7.
      {"tall", 1, ODA_DRAWENTIRE, 0, 7,
       {{14, 4, black}, {14, 6, highlight}, {14, 7, 0xABCDEF}, {14, 1, white}}},
      // A focused item: its border dotted by inversion from the corner.
      {"focused", 1, ODA_DRAWENTIRE, ODS_FOCUS, 20,
       {{0, 0, black}, {1, 0, white}, {2, 0, black}, {0, 19, highlight}, {1, 19, highlight ^ 0xFFFFFF}, {14, 10, black}}},
      // The focus action alone draws only the focus rectangle.
      {"focus only", 1, ODA_FOCUS, ODS_FOCUS, 20,
       {{0, 0, 0xABCDEF ^ 0xFFFFFF}, {1, 0, 0xABCDEF}, {14, 10, 0xABCDEF}, {6, 19, 0xABCDEF}}},
      {"focus lost", 1, ODA_FOCUS, 0, 20, {{0, 0, 0xABCDEF}, {14, 10, 0xABCDEF}}},
      {"other action", 1, 0, ODS_FOCUS | ODS_SELECTED, 20, {{0, 0, 0xABCDEF}, {14, 10, 0xABCDEF}}},
      // An item without text: only its background and line.
      {"no text", 2, ODA_DRAWENTIRE, 0, 20, {{14, 10, white}, {0, 19, highlight}}},
  };
  for (const Case& c : cases) {
    HDC dc = gxGetDIBDC(60, 20);
    gxSetMapMode(dc, GX_MM_TEXT);
    HBRUSH mark = gxCreateSolidBrush(0xABCDEF);  // what lay there before
    RECT all{0, 0, 60, 20};
    gxFillRect(dc, &all, mark);
    gxDeleteBrush(mark);
    DRAWITEMSTRUCT item{};
    item.CtlID = 236;
    item.itemID = c.item;
    item.itemAction = c.action;
    item.itemState = c.state;
    item.hDC = dc;
    item.rcItem = RECT{0, 0, 60, c.bottom};
    appDrawPanelLabel(&set_, &item);
    for (const Sample& p : c.samples)
      EXPECT_EQ(gxGetPixel(dc, p.x, p.y), p.colour) << c.what << " at " << p.x << "," << p.y;
    gxDeleteDC(dc);
  }
  // Nothing to draw on, or no record: nothing happens.
  appDrawPanelLabel(&set_, nullptr);
  DRAWITEMSTRUCT none{};
  none.itemAction = ODA_DRAWENTIRE;
  appDrawPanelLabel(&set_, &none);
  gxSetDlgFont(window_.designPanelData, nullptr);
  gxDeleteFont(font);
}


// The panel's own controls (BCBUTTON windows) drawn by their owner, each on
// an image of its own at 24 pixels square, in the test face.
class PanelButtons : public ::testing::Test {
 protected:
  void SetUp() override {
    UseDesignerResources();
    gxTestSetUIFace(GX_TEST_FACE);
    GXWNDCLASS cls{0, BoardProc, 0, nullptr, u"DesignPanelTestBoard"};
    if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
    RECT r{0, 0, 800, 600};
    board_ = gxCreateWindow(u"DesignPanelTestBoard", u"", 0, &r, HWND(), 0, nullptr, nullptr);
    window_.layoutSet = &set_;
    window_.boardWindow = board_;
    ASSERT_EQ(1, appCreatePanelDialog(&window_));
  }
  void TearDown() override {
    appFreePanelDialog(&window_);
    DestroyWindow(board_);
    gxTestSetUIFace(nullptr);
  }
  // The control drawn in a state; its pixels, or empty when it was not
  // drawn.
  std::vector<COLORREF> Draw(int32_t id, uint32_t state, int32_t* answer = nullptr) {
    HDC dc = gxGetDIBDC(24, 24);
    gxSetMapMode(dc, GX_MM_TEXT);
    DRAWITEMSTRUCT item{};
    item.CtlID = static_cast<uint32_t>(id);
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = state;
    item.hDC = dc;
    item.rcItem = RECT{0, 0, 24, 24};
    GXDLGCTRL* c = gxGetDlgCtrl(window_.designPanelData, id);
    item.hwndItem = c ? c->window : HWND();
    const int32_t drawn = appDrawPanelButton(&window_, &item);
    if (answer) *answer = drawn;
    std::vector<COLORREF> out;
    for (int32_t y = 0; y < 24; ++y)
      for (int32_t x = 0; x < 24; ++x) out.push_back(gxGetPixel(dc, x, y));
    gxDeleteDC(dc);
    return out;
  }
  static int32_t Count(const std::vector<COLORREF>& pixels, COLORREF colour) {
    return static_cast<int32_t>(std::count(pixels.begin(), pixels.end(), colour));
  }

  HWND board_;
  LAYOUTSETSTR set_{};
  DOCWINSTR window_{};
};

TEST_F(PanelButtons, EachButtonShowsItsOwnGlyphInItsState) {
  const COLORREF white = 0xFFFFFF, face = gxGetSysColor(GX_COLOR_BTNFACE),
                 ink = gxGetSysColor(GX_COLOR_WINDOWTEXT), grey = gxGetSysColor(GX_COLOR_GRAYTEXT);
  const int32_t buttons[] = {256, 257, 258, 259, 264, 263, 254, 255, 261, 262, 236,
                             237, 289, 238, 239, 240, 241, 242};
  std::vector<std::vector<COLORREF>> seen;
  for (int32_t id : buttons) {
    SCOPED_TRACE(id);
    int32_t answer = 0;
    const std::vector<COLORREF> plain = Draw(id, 0, &answer);
    EXPECT_EQ(1, answer);
    // The library's push button: the face inside a raised edge, no white
    // left in its middle.
    EXPECT_EQ(face, plain[12 * 24 + 2]) << "the face at the left";
    EXPECT_EQ(white, plain[0]) << "the raised edge's light corner";
    EXPECT_GT(Count(plain, ink), 3) << "a glyph in ink";
    // Disabled: the glyph grey, no ink left.
    const std::vector<COLORREF> disabled = Draw(id, ODS_DISABLED);
    EXPECT_EQ(0, Count(disabled, ink));
    EXPECT_GT(Count(disabled, grey), 3);
    // Held down by the mouse and with its state on, it shows down; under
    // the mouse it shows lighter; each differs from the plain look.
    const std::vector<COLORREF> pressed = Draw(id, ODS_SELECTED), on = Draw(id, ODS_CHECKED),
                                hot = Draw(id, 0x40);
    EXPECT_NE(plain, pressed);
    EXPECT_NE(plain, hot);
    EXPECT_NE(face, hot[12 * 24 + 2]);
    EXPECT_NE(plain, on);
    EXPECT_NE(face, on[12 * 24 + 2]) << "a button whose state is on is down";
    // A disabled button under the mouse stays as disabled.
    EXPECT_EQ(disabled, Draw(id, ODS_DISABLED | 0x40));
    seen.push_back(plain);
  }
  // No two of the drawn glyphs look the same (the property buttons show
  // a letter each, which the test face draws alike).
  const size_t glyphs = 11;
  for (size_t i = 0; i < glyphs; ++i)
    for (size_t j = i + 1; j < glyphs; ++j)
      EXPECT_NE(seen[i], seen[j]) << buttons[i] << " and " << buttons[j];
}

TEST_F(PanelButtons, TheCounterShowsItsTextInASunkenField) {
  gxSendDlgItemMessage(window_.designPanelData, 235, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"2 of 5"));
  int32_t answer = 0;
  const std::vector<COLORREF> counter = Draw(235, 0, &answer);
  EXPECT_EQ(1, answer);
  const COLORREF window = gxGetSysColor(GX_COLOR_WINDOW), ink = gxGetSysColor(GX_COLOR_WINDOWTEXT);
  EXPECT_EQ(gxGetSysColor(GX_COLOR_GRAYTEXT), counter[0]) << "dark above and left";
  EXPECT_EQ(gxGetSysColor(GX_COLOR_BTNFACE), counter[23 * 24 + 12]) << "light below";
  EXPECT_EQ(window, counter[12 * 24 + 1]);
  // "2 of 5" in the test face at 12 pixels: six cells of 6 pixels centred,
  // from x = -6; only "2 of " falls inside and has ink.
  EXPECT_GT(Count(counter, ink), 5);
  gxSendDlgItemMessage(window_.designPanelData, 235, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u""));
  EXPECT_EQ(0, Count(Draw(235, 0), ink)) << "no text, no ink";
}

TEST_F(PanelButtons, OtherItemsAreLeftToTheirOwners) {
  // An id the panel does not have, a record without its panel, a missing
  // record or context: nothing drawn, 0.
  int32_t answer = 1;
  const std::vector<COLORREF> other = Draw(271, 0, &answer);
  EXPECT_EQ(0, answer);
  EXPECT_EQ(static_cast<int32_t>(other.size()), Count(other, 0xFFFFFF));
  GXPANELDLG* panel = window_.designPanelData;
  window_.designPanelData = nullptr;
  Draw(256, 0, &answer);
  EXPECT_EQ(0, answer);
  window_.designPanelData = panel;
  DRAWITEMSTRUCT none{};
  none.CtlID = 256;
  EXPECT_EQ(0, appDrawPanelButton(&window_, &none));
  EXPECT_EQ(0, appDrawPanelButton(nullptr, &none));
  EXPECT_EQ(0, appDrawPanelButton(&window_, nullptr));
}

}  // namespace
