// The board window's own mouse and settings handling on the sample
// project's window tree: where a right click lands, the board's context
// menu (by tool, by the current cell's choices and the layout set's mask,
// by the selection), the tips and status help of the panel controls under
// the mouse, the relay of other messages with their results, a settings
// change reaching the panels and the rulers, and the board's clipping
// region without its panels.
#include <gtest/gtest.h>

#include <string>

#include "designs/bgfolders.h"

#include <string>

#include "canvas/ruler.h"
#include "designs/designs.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "frame/appframe.h"
#include "gxwin/ctlstrip.h"
#include "gxwin/frameui.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/menustate.h"
#include "gxwin/paneldlg.h"
#include "gxwin/winregion.h"
#include "kvtest.h"
#include "windows/board.h"
#include "windows/proppanel.h"
#include "windows/tests/shellboard.h"
#include "windows/toolmode.h"

namespace {

LPARAM Point(int32_t x, int32_t y) { return MAKELPARAM(static_cast<uint16_t>(x), static_cast<uint16_t>(y)); }

// Where the board's client (0, 0) lies on the screen.
POINT ScreenOrigin(HWND board) {
  POINT p{0, 0};
  for (HWND w = board; w; w = GetParent(w)) {
    RECT r{};
    GetWindowRect(w, &r);
    p.x += r.left;
    p.y += r.top;
  }
  return p;
}

RECT Rect(HWND w) {
  RECT r{};
  GetWindowRect(w, &r);
  return r;
}

// A status strip with the help part 1.
const uint16_t kStatusStrip[] = {0, 1, 1, 1, 300, 20};
const GXRESENTRY kStrips[] = {{GXRES_WORDS, 700, sizeof kStatusStrip / 2, kStatusStrip}};
const GXRESTABLE kStripTable{"boardinputstrips", 1, kStrips};

std::u16string String(uint32_t id) {
  char16_t text[256] = {};
  gxLoadString(nullptr, id, text, 256);
  return text;
}

class BoardInput : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("boardinput");
    const std::string path = dir_ + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(path, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
    ASSERT_TRUE(kvtest::OpenShellBoard(path, u"KVBOARDINPUTTEST", &tree_));
    appLoadPopupSets(nullptr);
    popups_ = appPopupSet(1002);
    ASSERT_NE(popups_, nullptr);
    tree_.view->active = 1;
    record_ = tree_.record;
    GXWNDCLASS cls{0, DefWindowProc, 0, nullptr, u"BoardInputStripOwner"};
    if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
    const RECT r{0, 0, 600, 100};
    stripOwner_ = gxCreateWindow(cls.className, u"", 0, &r, HWND(), 0, nullptr, nullptr);
    status_ = gxCreateCtlStrip(gxRegisterResources(&kStripTable), stripOwner_, 700, 0);
    ASSERT_TRUE(status_);
    mnShowStatusStrip(status_);
  }
  void TearDown() override {
    mnShowStatusStrip(HWND());
    DestroyWindow(stripOwner_);
    gxPopupHide();
    if (tree_.board) kvtest::CloseShellBoard(&tree_);
  }
  std::u16string Help() const {
    GXCTLPART p{};
    gxGetCtlStripPart(status_, 1, &p);
    return p.text;
  }
  void SetHelp(const char16_t* text) const {
    gxSendCtlStrip(status_, 1, GXCTL_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  }
  // A control on the property panel's strip (the sample's design offers
  // no choice, so the panel builds none of its own).
  int32_t AddPropertyControl() {
    GXPANELDLG* panel = record_->propertyPanelDialog;
    EXPECT_NE(panel, nullptr);
    EXPECT_EQ(mfPanelRect(record_), 1);
    const RECT p = record_->propertyPanelRect;
    const RECT at{p.left + 10, p.top + 2, p.left + 120, p.top + 20};
    GXWNDCLASS cls{0, DefWindowProc, 0, nullptr, u"BoardInputControl"};
    if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
    EXPECT_NE(gxAddDialogControl(panel, WIN_PANEL_FIRST_ID + 1, cls.className, 0, &at, u""), nullptr);
    return WIN_PANEL_FIRST_ID + 1;
  }
  // A point in the middle of a panel control.
  static POINT Middle(GXPANELDLG* dialog, int32_t id) {
    GXDLGCTRL* c = gxGetDlgCtrl(dialog, id);
    EXPECT_NE(c, nullptr) << id;
    const RECT r = c && IsWindow(c->window) ? Rect(c->window) : RECT{};
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }

  std::string dir_;
  kvtest::ShellBoard tree_;
  DOCWINSTR* record_ = nullptr;
  GXMENUOBJ* popups_ = nullptr;
  HWND stripOwner_, status_;
};

// The regions of a right click around the board's margins and panels:
// the test at the left panel's edge is strictly less, a hidden panel has
// no size.
TEST_F(BoardInput, RightClickRegionsFollowTheMarginsAndPanels) {
  RECT m{};
  winGetThemeMargins(tree_.board, WIN_PART_BOARD, &m);
  const int32_t w = record_->panelWidth, h = record_->propertyPanelHeight, board = record_->boardHeight;
  ASSERT_GT(w, 0);
  ASSERT_GT(h, 0);
  ASSERT_GT(board, h + m.bottom + m.top + 2);
  const int32_t bottomEdge = board - h - m.bottom;
  const struct {
    const char* what;
    uint16_t flags;
    int32_t x, y;
    int32_t region;
  } cases[] = {
      {"inside the left panel", 3, m.left + w - 1, 300, 1},
      {"at the left panel's edge", 3, m.left + w, 300, 4},
      {"the bottom bars", 3, m.left + w + 10, bottomEdge + 1, 0},
      {"just above the bottom bars", 3, m.left + w + 10, bottomEdge, 4},
      {"the top margin's last row", 3, m.left + w + 10, m.top, 3},
      {"the sheet's first row", 3, m.left + w + 10, m.top + 1, 4},
      {"the left panel hidden", 2, m.left + w - 1, 300, 4},
      {"the left panel hidden, by the margin", 2, m.left - 1, 300, 1},
      {"the property panel hidden", 1, m.left + w + 10, bottomEdge + 1, 4},
      {"the property panel hidden, below the margin", 1, m.left + w + 10, board - m.bottom + 1, 0},
  };
  for (const auto& c : cases) {
    record_->flags = c.flags;
    record_->hitRegion = -1;
    EXPECT_EQ(winBoardHitRegion(record_, c.x, c.y), c.region) << c.what;
    EXPECT_EQ(record_->hitRegion, c.region) << c.what;
  }
  record_->flags = 3;
  EXPECT_EQ(winBoardHitRegion(nullptr, 0, 0), 0);
}

// A right click on the board opens pop-up 0 of the designer's pop-ups in
// a text tool and pop-up 1 in the others, at the screen point, for the
// board; the design properties' items follow the current cell's choices
// and the layout set's mask, Select None the selection. The tip and the
// status help go first. An inactive view, or a click that a property
// panel control takes, opens nothing.
TEST_F(BoardInput, RightClickOpensTheBoardMenuForTheToolAndTheCell) {
  // What the current cell offers, property by property (the items of the
  // menu are the design panel's buttons).
  struct Item {
    int32_t command = 0, choices = 0;
    uint32_t bit = 0;
  } items[MF_PANEL_PROPERTIES];
  VIEWSTR* v = tree_.view;
  // Backgrounds from a folder without pictures: "No Background" alone.
  const std::u16string root = mfBackgroundRoot();
  mfSetBackgroundRoot(kvos::ToUtf16(kvtest::NewTempDir("nobackgrounds")).c_str());
  struct RootBack {
    std::u16string root;
    ~RootBack() { mfSetBackgroundRoot(root.empty() ? nullptr : root.c_str()); }
  } back{root};
  int32_t offered = 0;
  for (int32_t p = 0; p < MF_PANEL_PROPERTIES; ++p) {
    ASSERT_EQ(mfDrawPanelItem(p, tree_.set, v->layout, v->block, v->design, v->side, &items[p].command,
                              &items[p].choices, &items[p].bit),
              1);
    offered += items[p].choices > 1 ? 1 : 0;
  }
  // The sample's design offers a single choice of each: every property's
  // item is greyed.
  ASSERT_EQ(offered, 0);
  const int32_t x = record_->panelWidth + 200, y = 200;
  ASSERT_EQ(winBoardHitRegion(record_, x, y), 4);
  const POINT origin = ScreenOrigin(tree_.board);
  const struct {
    int32_t tool;
    uint8_t mask;
    int32_t selected;
    int32_t popup;
  } cases[] = {
      {WIN_TOOL_TEXT, 0x7F, 0, 0}, {WIN_TOOL_TEXT, 0x00, 1, 0},    {WIN_TOOL_POINTER, 0x02, 0, 1},
      {WIN_TOOL_POINTER, 0x48, 2, 1}, {WIN_TOOL_POINTER, 0x7F, 1, 1},
  };
  for (const auto& c : cases) {
    v->toolMode = c.tool;
    v->selectedCount = c.selected;
    tree_.set->shownProperties = c.mask;
    record_->hitRegion = -1;
    gxPopupShow(tree_.board, 1411, 5, 5, 0);
    SetHelp(u"old help");
    const int32_t before = gxTestLastPopup().count;
    SendMessage(tree_.board, WM_RBUTTONDOWN, 2, Point(x, y));
    const GXTESTPOPUP shown = gxTestLastPopup();
    const std::string what = "tool " + std::to_string(c.tool) + " mask " + std::to_string(c.mask);
    ASSERT_EQ(shown.count, before + 1) << what;
    GXMENUOBJ* menu = GetSubMenu(popups_, c.popup);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(shown.menu, menu) << what;
    EXPECT_EQ(shown.owner, tree_.board) << what;
    EXPECT_EQ(shown.x, origin.x + x) << what;
    EXPECT_EQ(shown.y, origin.y + y) << what;
    EXPECT_EQ(shown.flags, GX_POPUP_RIGHTBUTTON) << what;
    EXPECT_EQ(record_->hitRegion, 4) << what;
    EXPECT_FALSE(gxTestTip().shown) << what;
    EXPECT_EQ(Help(), u"") << what;
    for (const Item& i : items) {
      const uint32_t state = GetMenuState(menu, static_cast<uint32_t>(i.command), MF_BYCOMMAND);
      if (state == 0xFFFFFFFFu) continue;  // not on this menu
      EXPECT_EQ((state & MF_GRAYED) == 0, i.choices > 1) << what << " item " << i.command;
      EXPECT_EQ((state & MF_CHECKED) != 0, (c.mask & i.bit) != 0) << what << " item " << i.command;
    }
    // Select None leads pop-up 1; the pop-up's preparation by the view
    // (WM_INITMENUPOPUP to the board, on to the view frame) has the last
    // word on it and offers it in every tool but text.
    if (c.popup == 1) {
      EXPECT_EQ(GetMenuState(menu, 219, MF_BYCOMMAND), 0u) << what;
    }
    SendMessage(tree_.board, WM_RBUTTONUP, 0, Point(x, y));
  }
  // The board's menu carries Background, Layout and Font.
  for (uint32_t command : {289u, 238u, 240u})
    EXPECT_NE(GetMenuState(GetSubMenu(popups_, 0), command, MF_BYCOMMAND), 0xFFFFFFFFu) << command;

  // No menu for an inactive view, nor over a property panel control.
  v->active = 0;
  int32_t before = gxTestLastPopup().count;
  SendMessage(tree_.board, WM_RBUTTONDOWN, 2, Point(x, y));
  EXPECT_EQ(gxTestLastPopup().count, before);
  v->active = 1;
  const POINT control = Middle(record_->propertyPanelDialog, AddPropertyControl());
  before = gxTestLastPopup().count;
  SendMessage(tree_.board, WM_RBUTTONDOWN, 2, Point(control.x, control.y));
  EXPECT_EQ(gxTestLastPopup().count, before);
  // The left panel's controls are not asked: a click on one opens the menu.
  const POINT left = Middle(record_->designPanelData, 235);
  SendMessage(tree_.board, WM_RBUTTONDOWN, 2, Point(left.x, left.y));
  EXPECT_EQ(gxTestLastPopup().count, before + 1);
  EXPECT_EQ(record_->hitRegion, 1);
}

// The tip and status help of the panel control under the mouse: its text
// and place from the board's table (below or above, centred or at its left
// edge), the control's id for one the table does not name, none for
// 1708-1712; away from the controls, or with the view inactive, both go.
TEST_F(BoardInput, TipsAndHelpOfThePanelControlsUnderTheMouse) {
  GXPANELDLG* left = record_->designPanelData;
  ASSERT_NE(left, nullptr);
  const POINT origin = ScreenOrigin(tree_.board);
  const struct {
    int32_t id;
    uint32_t text;
    const char16_t* tip;
    bool above, atLeft;
  } cases[] = {
      {235, 1411, u"Design Counter", false, false},
      {236, 1398, u"Hide/Show Bar", true, false},
      {264, 1405, u"Add a duplicate design", false, false},
      {261, 1428, u"Show/Hide the rulers", false, false},
      {289, 1549, u"Background", true, false},
      {237, 1393, u"Label Template", true, false},
  };
  for (const auto& c : cases) {
    GXDLGCTRL* control = gxGetDlgCtrl(left, c.id);
    ASSERT_NE(control, nullptr) << c.id;
    const RECT r = Rect(control->window);
    const POINT at = Middle(left, c.id);
    gxPopupHide();
    EXPECT_EQ(SendMessage(tree_.board, WM_MOUSEMOVE, 0, Point(at.x, at.y)), 0) << c.id;
    const GXTESTTIP tip = gxTestTip();
    ASSERT_TRUE(tip.shown) << c.id;
    EXPECT_EQ(tip.owner, tree_.board);
    EXPECT_EQ(tip.textId, c.text) << c.id;
    EXPECT_EQ(tip.text, c.tip) << c.id;
    EXPECT_EQ(tip.x, origin.x + (c.atLeft ? r.left : (r.left + r.right) / 2)) << c.id;
    EXPECT_EQ(tip.y, origin.y + (c.above ? r.top - 2 : r.bottom + 2)) << c.id;
    EXPECT_EQ(tip.flags, (c.above ? GX_TIP_ABOVE : 0u) | (c.atLeft ? 0u : GX_TIP_CENTRED)) << c.id;
    EXPECT_EQ(Help(), String(static_cast<uint32_t>(c.id))) << c.id;
  }
  // A property panel control is not in the table: its id is the text,
  // above it and centred.
  const int32_t layoutId = AddPropertyControl();
  const POINT layout = Middle(record_->propertyPanelDialog, layoutId);
  SendMessage(tree_.board, WM_MOUSEMOVE, 0, Point(layout.x, layout.y));
  GXTESTTIP tip = gxTestTip();
  ASSERT_TRUE(tip.shown);
  EXPECT_EQ(tip.textId, static_cast<uint32_t>(layoutId));
  const RECT lr = Rect(gxGetDlgCtrl(record_->propertyPanelDialog, layoutId)->window);
  EXPECT_EQ(tip.y, origin.y + lr.top - 2);
  EXPECT_EQ(tip.flags, GX_TIP_ABOVE | GX_TIP_CENTRED);

  // Away from every control, and with the view inactive over one, the tip
  // and the help go and the message reaches the default procedure.
  const POINT counter = Middle(left, 235);
  for (const bool active : {true, false}) {
    tree_.view->active = active ? 1 : 0;
    SendMessage(tree_.board, WM_MOUSEMOVE, 0, Point(counter.x, counter.y));
    SetHelp(u"old help");
    gxPopupShow(tree_.board, 1411, 1, 1, 0);
    const POINT p = active ? POINT{record_->panelWidth + 200, 200} : counter;
    SendMessage(tree_.board, WM_MOUSEMOVE, 0, Point(p.x, p.y));
    EXPECT_FALSE(gxTestTip().shown) << active;
    EXPECT_EQ(Help(), u"") << active;
  }
  tree_.view->active = 1;

  // The table's own ids straight: its placements, a control the dialog
  // lacks and the silent ids hide the tip.
  GXPANELDLG* own = gxCreateDlg(tree_.board);
  ASSERT_NE(own, nullptr);
  const RECT box{100, 50, 160, 70};
  for (int32_t id : {272, 302, 293, 1708, 1712, 1713})
    ASSERT_NE(gxAddDialogControl(own, id, nullptr, 0, &box, nullptr), nullptr) << id;
  const struct {
    int32_t id;
    bool shown;
    uint32_t text;
    int32_t x, y;
    uint32_t flags;
  } placed[] = {
      {272, true, 1536, 100, 72, 0},                           // below, at the left edge
      {302, true, 1674, 100, 72, 0},
      {293, true, 293, 130, 72, GX_TIP_CENTRED},               // its id, below
      {1713, true, 1713, 130, 48, GX_TIP_ABOVE | GX_TIP_CENTRED},
      {1708, false, 0, 0, 0, 0},
      {1712, false, 0, 0, 0, 0},
      {999, false, 0, 0, 0, 0},                                // no such control
  };
  for (const auto& c : placed) {
    gxPopupShow(tree_.board, 1411, 1, 1, 0);
    winShowPanelTip(tree_.board, own, c.id);
    tip = gxTestTip();
    ASSERT_EQ(tip.shown != 0, c.shown) << c.id;
    if (!c.shown) continue;
    EXPECT_EQ(tip.textId, c.text) << c.id;
    EXPECT_EQ(tip.x, origin.x + c.x) << c.id;
    EXPECT_EQ(tip.y, origin.y + c.y) << c.id;
    EXPECT_EQ(tip.flags, c.flags) << c.id;
  }
  EXPECT_EQ(String(1536), u"Set background image and shades");
  EXPECT_EQ(String(1674), u"Add playlist info to your label");
  gxUnlockDlg(own);
}

// A settings change reaches the panels and re-applies the rulers' unit at
// the view's zoom (forced); a message a panel takes answers its result.
TEST_F(BoardInput, ASettingsChangeReZoomsTheRulers) {
  ASSERT_TRUE(record_->horzRuler && record_->vertRuler);
  RULERSTATE h{}, v{};
  ASSERT_TRUE(rulerGetState(record_->horzRuler, &h));
  ASSERT_TRUE(rulerGetState(record_->vertRuler, &v));
  for (int32_t round = 1; round <= 2; ++round) {
    EXPECT_EQ(SendMessage(tree_.board, WM_SETTINGCHANGE, 0, 0), 0);
    RULERSTATE h2{}, v2{};
    rulerGetState(record_->horzRuler, &h2);
    rulerGetState(record_->vertRuler, &v2);
    EXPECT_EQ(h2.unitApplied, h.unitApplied + round);
    EXPECT_EQ(v2.unitApplied, v.unitApplied + round);
    EXPECT_EQ(h2.zoom, tree_.view->zoom);
    EXPECT_EQ(v2.zoom, tree_.view->zoom);
  }
}

// The board's clipping region leaves out the left panel's column and the
// property panel's strip; a panel layout that keeps the height builds it.
TEST_F(BoardInput, TheClippingRegionLeavesThePanelsOut) {
  tree_.set->shownProperties = 0x7F;
  ASSERT_EQ(mfPanelLayout(record_), 1);
  // Built again with the same height: the region is made.
  ASSERT_TRUE(gxSetWindowRgn(tree_.board, nullptr, 0));
  ASSERT_EQ(mfPanelLayout(record_), 1);
  HRGN region = gxCreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(gxGetWindowRgn(tree_.board, region), GX_RGN_ERROR);
  const RECT panel = record_->propertyPanelRect;
  ASSERT_LT(panel.left, panel.right);
  const int32_t w = record_->panelWidth;
  RECT client{};
  GetClientRect(tree_.board, &client);
  const struct {
    const char* what;
    int32_t x, y;
    bool inside;
  } cases[] = {
      {"the left panel", w - 1, 100, false},
      {"the left panel's foot", 0, client.bottom - 1, false},
      {"the property panel", (panel.left + panel.right) / 2, panel.top, false},
      {"the property panel's last pixel", panel.right - 1, panel.bottom - 1, false},
      {"the sheet", w + 100, 100, true},
      {"above the property panel", (panel.left + panel.right) / 2, panel.top - 1, true},
  };
  for (const auto& c : cases) EXPECT_EQ(gxPtInRegion(region, c.x, c.y) != 0, c.inside) << c.what;
  // With the left panel hidden its column is the board's again.
  record_->flags = 2;
  ASSERT_EQ(winBuildBoardRegion(record_), 1);
  ASSERT_NE(gxGetWindowRgn(tree_.board, region), GX_RGN_ERROR);
  EXPECT_TRUE(gxPtInRegion(region, w - 1, 100));
  record_->flags = 3;
  gxDeleteRgn(region);
  EXPECT_EQ(winBuildBoardRegion(nullptr), 0);
}

// Damaged input: points far outside the board, a view whose cell lies past
// the layout set's layouts and blocks, a board without a layout set, no
// dialog for a tip. Nothing crashes, and each answer stays in its range.
TEST_F(BoardInput, OutOfRangePointsAndCellsOpenTheMenuWithoutHarm) {
  const LPARAM points[] = {Point(-1, -1), Point(32767, 32767), Point(-32768, 5), static_cast<LPARAM>(-1)};
  for (const LPARAM at : points) {
    SendMessage(tree_.board, WM_MOUSEMOVE, 0, at);
    const int32_t before = gxTestLastPopup().count;
    SendMessage(tree_.board, WM_RBUTTONDOWN, 2, at);
    SendMessage(tree_.board, WM_RBUTTONUP, 0, at);
    EXPECT_EQ(gxTestLastPopup().count, before + 1);
    EXPECT_TRUE(record_->hitRegion == 0 || record_->hitRegion == 1 || record_->hitRegion == 3 ||
                record_->hitRegion == 4);
  }
  VIEWSTR* v = tree_.view;
  const int32_t layout = v->layout, block = v->block, design = v->design, side = v->side;
  const struct {
    int32_t layout, block, design, side;
  } cells[] = {{99, 0, 0, 0}, {-5, 0, 0, 0}, {0, 99, 0, 0}, {0, -1, -1, 0}, {0, 0, 1000, 7}};
  for (const auto& c : cells) {
    v->layout = c.layout;
    v->block = c.block;
    v->design = c.design;
    v->side = c.side;
    const int32_t before = gxTestLastPopup().count;
    SendMessage(tree_.board, WM_RBUTTONDOWN, 2, Point(record_->panelWidth + 200, 200));
    EXPECT_EQ(gxTestLastPopup().count, before + 1) << c.layout << " " << c.block;
  }
  v->layout = layout;
  v->block = block;
  v->design = design;
  v->side = side;
  // Without a layout set the menu still opens, its property items as they
  // were.
  LAYOUTSETSTR* set = record_->layoutSet;
  record_->layoutSet = nullptr;
  const int32_t before = gxTestLastPopup().count;
  winBoardContextMenu(tree_.board, record_, 10, 10);
  EXPECT_EQ(gxTestLastPopup().count, before + 1);
  record_->layoutSet = set;
  winBoardContextMenu(tree_.board, nullptr, 10, 10);
  EXPECT_EQ(gxTestLastPopup().count, before + 1);
  gxPopupShow(tree_.board, 1411, 1, 1, 0);
  winShowPanelTip(tree_.board, nullptr, 235);
  EXPECT_FALSE(gxTestTip().shown);
}

// A tip goes with the window that showed it: closing the project while the
// mouse rests on a panel control leaves no tip behind.
TEST_F(BoardInput, ATipGoesWithItsBoard) {
  const POINT counter = Middle(record_->designPanelData, 235);
  SendMessage(tree_.board, WM_MOUSEMOVE, 0, Point(counter.x, counter.y));
  ASSERT_TRUE(gxTestTip().shown);
  kvtest::CloseShellBoard(&tree_);
  EXPECT_FALSE(gxTestTip().shown);
  EXPECT_EQ(gxPopupHelpText(), nullptr);
}

// Every control of the tip table, read back from the tips themselves: the
// text (id and words), whether the tip hangs below or stands above the
// control and whether it starts at the control's left edge or is centred.
// The rows are written out again here from the table of texts, so a slip
// in either copy shows.
TEST_F(BoardInput, EveryTipOfTheTableHasItsTextAndPlace) {
  // id, string, text, 'b' below / 'a' above, 'l' at the left edge / 'c'
  // centred.
  const struct {
    int32_t id;
    uint32_t text;
    const char16_t* words;
    char place, align;
  } table[] = {
      {232, 1201, u"Hide Command Bar", 'b', 'c'},
      {235, 1411, u"Design Counter", 'b', 'c'},
      {236, 1398, u"Hide/Show Bar", 'a', 'c'},
      {237, 1393, u"Label Template", 'a', 'c'},
      {238, 1394, u"Layout", 'a', 'c'},
      {239, 1395, u"Accent", 'a', 'c'},
      {240, 1396, u"Font", 'a', 'c'},
      {241, 1397, u"Size", 'a', 'c'},
      {251, 1410, u"Zoom Tool", 'b', 'c'},
      {252, 2932, u"Save", 'b', 'c'},
      {253, 2914, u"Print Design(s)", 'b', 'c'},
      {254, 1399, u"Zoom In", 'b', 'c'},
      {255, 1400, u"Zoom Out", 'b', 'c'},
      {256, 1406, u"First Design", 'b', 'c'},
      {257, 1407, u"Previous design", 'b', 'c'},
      {258, 1408, u"Next design", 'b', 'c'},
      {259, 1409, u"Last Design", 'b', 'c'},
      {261, 1428, u"Show/Hide the rulers", 'b', 'c'},
      {262, 1430, u"Insert Merge Field", 'b', 'c'},
      {263, 1403, u"Delete a design", 'b', 'c'},
      {264, 1405, u"Add a duplicate design", 'b', 'c'},
      {266, 2906, u"New", 'b', 'c'},
      {267, 2904, u"Open", 'b', 'c'},
      {268, 1401, u"Zoom Fit", 'b', 'c'},
      {269, 1459, u"Show/Hide item(s)", 'b', 'c'},
      {272, 1536, u"Set background image and shades", 'b', 'l'},
      {277, 1537, u"Add logos, clipart and pictures", 'b', 'l'},
      {281, 1538, u"Create curved, arched and shadowed text", 'b', 'l'},
      {284, 1539, u"Add new text frames, insert special text", 'b', 'l'},
      {288, 1200, u"Preview Design(s)", 'b', 'c'},
      {289, 1549, u"Background", 'a', 'c'},
      {292, 292, nullptr, 'b', 'c'},
      {293, 293, nullptr, 'b', 'c'},
      {295, 295, nullptr, 'b', 'c'},
      {302, 1674, u"Add playlist info to your label", 'b', 'l'},
      {231, 231, nullptr, 'a', 'c'},  // not in the table: its own id, above
      {1707, 1707, nullptr, 'a', 'c'},
  };
  GXPANELDLG* own = gxCreateDlg(tree_.board);
  ASSERT_NE(own, nullptr);
  const RECT box{40, 300, 100, 320};
  for (const auto& row : table) ASSERT_NE(gxAddDialogControl(own, row.id, nullptr, 0, &box, nullptr), nullptr);
  const POINT origin = ScreenOrigin(tree_.board);
  for (const auto& row : table) {
    gxPopupHide();
    winShowPanelTip(tree_.board, own, row.id);
    const GXTESTTIP tip = gxTestTip();
    ASSERT_TRUE(tip.shown) << row.id;
    EXPECT_EQ(tip.textId, row.text) << row.id;
    if (row.words) {
      EXPECT_EQ(tip.text, row.words) << row.id;
    }
    EXPECT_EQ(tip.y - origin.y, row.place == 'b' ? 322 : 298) << row.id;
    EXPECT_EQ(tip.x - origin.x, row.align == 'l' ? 40 : 70) << row.id;
    EXPECT_EQ(tip.flags, (row.place == 'a' ? 8u : 0u) | (row.align == 'c' ? 1u : 0u)) << row.id;
  }
  for (int32_t id = 1708; id <= 1712; ++id) {
    ASSERT_NE(gxAddDialogControl(own, id, nullptr, 0, &box, nullptr), nullptr);
    gxPopupShow(tree_.board, 1411, 1, 1, 0);
    winShowPanelTip(tree_.board, own, id);
    EXPECT_FALSE(gxTestTip().shown) << id;
  }
  gxUnlockDlg(own);
}

}  // namespace
