// Journey: the board around the sheet of the sample project, used with the
// mouse. The project opens in its window tree; a right click on the board
// beside the label opens the board's menu for the pointer tool with the
// design properties the label offers enabled and the ones the property
// panel shows checked (every one from the start); the user takes Layout
// from it, which takes the layout list off the panel, and again, which
// brings it back; the mouse over the panels' controls shows their tips
// and status help and leaving them hides both; a change of the
// system settings re-applies the rulers at the view's zoom. The project
// is saved, saved again and opened again into a window tree, where the
// board's menu opens the same way.
#include <gtest/gtest.h>

#include <string>

#include "canvas/objselect.h"
#include "canvas/ruler.h"
#include "designs/bgfolders.h"
#include "designs/designs.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/objects.h"
#include "doc/pages.h"
#include "doc/view.h"
#include "frame/appframe.h"
#include "frame/apppages.h"
#include "gxwin/ctlstrip.h"
#include "gxwin/droplist.h"
#include "gxwin/frameui.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/menustate.h"
#include "gxwin/paneldlg.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "windows/board.h"
#include "windows/docio.h"
#include "windows/proppanel.h"
#include "windows/tests/shellboard.h"
#include "windows/toolmode.h"

namespace {

LPARAM Point(POINT p) { return MAKELPARAM(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y)); }

POINT Middle(GXPANELDLG* dialog, int32_t id) {
  GXDLGCTRL* c = gxGetDlgCtrl(dialog, id);
  RECT r{};
  if (c) GetWindowRect(c->window, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

const uint16_t kStatusStrip[] = {0, 1, 1, 1, 300, 20};
const GXRESENTRY kStrips[] = {{GXRES_WORDS, 700, sizeof kStatusStrip / 2, kStatusStrip}};
const GXRESTABLE kStripTable{"boardmenustrips", 1, kStrips};

class BoardMenuJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("boardmenu");
    // Backgrounds from a folder without pictures: the Background offers
    // "No Background" alone, as every other property of the sample offers
    // one choice.
    root_ = mfBackgroundRoot();
    mfSetBackgroundRoot(kvos::ToUtf16(kvtest::NewTempDir("nobackgrounds")).c_str());
    GXWNDCLASS cls{0, DefWindowProc, 0, nullptr, u"BoardMenuStripOwner"};
    if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
    const RECT r{0, 0, 600, 100};
    owner_ = gxCreateWindow(cls.className, u"", 0, &r, HWND(), 0, nullptr, nullptr);
    status_ = gxCreateCtlStrip(gxRegisterResources(&kStripTable), owner_, 700, 0);
    mnShowStatusStrip(status_);
  }
  void TearDown() override {
    mfSetBackgroundRoot(root_.empty() ? nullptr : root_.c_str());
    if (tree_.board) kvtest::CloseShellBoard(&tree_);
    mnShowStatusStrip(HWND());
    DestroyWindow(owner_);
    gxPopupHide();
  }
  std::u16string Help() const {
    GXCTLPART p{};
    gxGetCtlStripPart(status_, 1, &p);
    return p.text;
  }
  // A right click on the board beside the label: the menu opened.
  GXTESTPOPUP RightClick(POINT at) {
    const int32_t before = gxTestLastPopup().count;
    SendMessage(tree_.board, WM_RBUTTONDOWN, 2, Point(at));
    SendMessage(tree_.board, WM_RBUTTONUP, 0, Point(at));
    const GXTESTPOPUP shown = gxTestLastPopup();
    EXPECT_EQ(shown.count, before + 1);
    return shown;
  }
  std::u16string root_;
  // The board's menu as the current cell and the layout set have it.
  void ExpectMenuFollowsTheCell(GXMENUOBJ* menu) {
    VIEWSTR* v = tree_.view;
    for (int32_t p = 0; p < MF_PANEL_PROPERTIES; ++p) {
      int32_t command = 0, choices = 0;
      uint32_t bit = 0;
      mfDrawPanelItem(p, tree_.set, v->layout, v->block, v->design, v->side, &command, &choices, &bit);
      const uint32_t state = GetMenuState(menu, static_cast<uint32_t>(command), MF_BYCOMMAND);
      if (state == 0xFFFFFFFFu) continue;
      EXPECT_EQ((state & MF_GRAYED) == 0, choices > 1) << command;
      EXPECT_EQ((state & MF_CHECKED) != 0, (tree_.set->shownProperties & bit) != 0) << command;
    }
  }

  std::string dir_;
  kvtest::ShellBoard tree_;
  HWND owner_, status_;
};

TEST_F(BoardMenuJourney, RightClickTipsSettingsSaveTwiceAndReopen) {
  const std::string path = dir_ + "/summer.kvd";
  ASSERT_TRUE(kvtest::WriteFile(path, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  ASSERT_TRUE(kvtest::OpenShellBoard(path, u"KVBOARDMENUJOURNEY", &tree_));
  appLoadPopupSets(nullptr);
  GXMENUOBJ* popups = appPopupSet(1002);
  ASSERT_NE(popups, nullptr);
  DOCWINSTR* r = tree_.record;
  tree_.view->active = 1;  // the board is the active document
  winSetToolMode(tree_.view, WIN_TOOL_POINTER, 0);

  // The right click beside the label, nothing selected.
  tree_.view->selectedCount = 0;
  const POINT beside{r->panelWidth + 150, 150};
  GXTESTPOPUP shown = RightClick(beside);
  EXPECT_EQ(r->hitRegion, 4);
  ASSERT_EQ(shown.menu, GetSubMenu(popups, 1));
  ExpectMenuFollowsTheCell(shown.menu);
  // From the start the panel shows every property the design offers: the
  // sample's design (made without an adaptive design) offers its
  // Background alone, whose list is there and whose menu item is checked.
  EXPECT_EQ(tree_.set->shownProperties, LAYOUTSET_SHOWN_ALL);
  ASSERT_NE(r->propertyPanelDialog, nullptr);
  for (int32_t id = 12001; id <= 12007; ++id)
    EXPECT_EQ(gxGetDlgCtrl(r->propertyPanelDialog, id) != nullptr, id == 12007) << id;
  EXPECT_NE(GetMenuState(shown.menu, 289, MF_BYCOMMAND) & MF_CHECKED, 0u);
  // The user takes Layout: its group leaves the property panel and the
  // menu's mark with it; taken again, both come back.
  const uint8_t groups = tree_.set->shownProperties;
  SendMessage(tree_.board, WM_COMMAND, 238, 0);
  EXPECT_EQ(tree_.set->shownProperties, groups ^ 0x02);
  ExpectMenuFollowsTheCell(RightClick(beside).menu);
  SendMessage(tree_.board, WM_COMMAND, 238, 0);
  EXPECT_EQ(tree_.set->shownProperties, groups);

  // The tips of the panels' controls; the status strip shows their help.
  GXPANELDLG* left = r->designPanelData;
  ASSERT_NE(left, nullptr);
  SendMessage(tree_.board, WM_MOUSEMOVE, 0, Point(Middle(left, 258)));
  GXTESTTIP tip = gxTestTip();
  ASSERT_TRUE(tip.shown);
  EXPECT_EQ(tip.text, u"Next design");
  EXPECT_EQ(tip.flags, GX_TIP_CENTRED);
  SendMessage(tree_.board, WM_MOUSEMOVE, 0, Point(Middle(left, 236)));
  tip = gxTestTip();
  EXPECT_EQ(tip.text, u"Hide/Show Bar");
  EXPECT_EQ(tip.flags, GX_TIP_ABOVE | GX_TIP_CENTRED);
  SendMessage(tree_.board, WM_MOUSEMOVE, 0, Point(beside));
  EXPECT_FALSE(gxTestTip().shown);
  EXPECT_EQ(Help(), u"");

  // A change of the system settings: the rulers apply their unit again.
  RULERSTATE before{};
  ASSERT_TRUE(rulerGetState(r->horzRuler, &before));
  SendMessage(tree_.board, WM_SETTINGCHANGE, 0, 0);
  RULERSTATE after{};
  rulerGetState(r->horzRuler, &after);
  EXPECT_EQ(after.unitApplied, before.unitApplied + 1);
  EXPECT_EQ(after.zoom, tree_.view->zoom);

  // Saved, saved again, opened again: the board's menu opens the same way.
  const int32_t designs = mfBlock(tree_.set, 0, 0)->designCount;
  std::u16string name = kvos::ToUtf16(dir_ + "/saved.kvd");
  name.resize(GX_MAX_PATH);
  ASSERT_EQ(winSaveDocument(tree_.view, HWND(), name.data(), 0, 1), 1);
  ASSERT_EQ(winSaveDocument(tree_.view, HWND(), nullptr, 0, 1), 1);
  kvtest::CloseShellBoard(&tree_);
  ASSERT_TRUE(kvtest::OpenShellBoard(dir_ + "/saved.kvd", u"KVBOARDMENUJOURNEY", &tree_));
  EXPECT_EQ(mfBlock(tree_.set, 0, 0)->designCount, designs);
  tree_.view->active = 1;
  winSetToolMode(tree_.view, WIN_TOOL_POINTER, 0);
  tree_.view->selectedCount = 1;
  shown = RightClick(POINT{tree_.record->panelWidth + 150, 150});
  ASSERT_EQ(shown.menu, GetSubMenu(popups, 1));
  ExpectMenuFollowsTheCell(shown.menu);
  // The reopened board draws, and a tip shown on it goes when the project
  // is closed.
  const std::string png = dir_ + "/board.png";
  ASSERT_EQ(winSnapshotBoard(tree_.board, png.c_str()), 1);
  EXPECT_FALSE(kvtest::ReadFile(png).empty());
  const POINT counter = Middle(tree_.record->designPanelData, 235);
  SendMessage(tree_.board, WM_MOUSEMOVE, 0, Point(counter));
  ASSERT_TRUE(gxTestTip().shown);
  EXPECT_EQ(gxTestTip().text, u"Design Counter");
  kvtest::CloseShellBoard(&tree_);
  EXPECT_FALSE(gxTestTip().shown);
}

// The board's menu over a label whose Background offers several pictures
// (the shipped library). The board enables each property's item when it
// has a choice and checks it while the layout set varies it; the menu then
// goes through the view's menu preparation before it opens, as every menu
// of a design window does, and that has the last word on the items it
// rules: Layout, Font and Background toggle the design panel's button
// groups and are offered exactly while the design panel shows (display
// flag 2), whatever the choices; the check marks stay the board's. The
// main menu's entries agree with the board's menu.
TEST_F(BoardMenuJourney, TheViewsPreparationDecidesThePropertyItems) {
  mfSetBackgroundRoot(kvos::ToUtf16(std::string(KV_BIN_DIR) + "/Backgrnd").c_str());
  const std::string path = dir_ + "/summer.kvd";
  ASSERT_TRUE(kvtest::WriteFile(path, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  ASSERT_TRUE(kvtest::OpenShellBoard(path, u"KVBOARDMENUJOURNEY", &tree_));
  appLoadPopupSets(nullptr);
  GXMENUOBJ* popups = appPopupSet(1002);
  ASSERT_NE(popups, nullptr);
  DOCWINSTR* r = tree_.record;
  VIEWSTR* v = tree_.view;
  v->active = 1;
  winSetToolMode(v, WIN_TOOL_POINTER, 0);
  v->selectedCount = 0;
  int32_t command = 0, choices = 0;
  uint32_t bit = 0;
  ASSERT_EQ(mfDrawPanelItem(1, tree_.set, v->layout, v->block, v->design, v->side, &command, &choices, &bit), 1);
  ASSERT_EQ(command, 289);
  ASSERT_GT(choices, 1) << "the shipped library offers the disc several backgrounds";
  const uint32_t shownFlags = r->displayFlags;
  const struct {
    bool panel;
    uint8_t mask;
  } cases[] = {{false, 0x00}, {false, 0x40}, {true, 0x00}, {true, 0x40}};
  for (const auto& c : cases) {
    const std::string what = std::string(c.panel ? "panel shown" : "panel hidden") + " mask " + std::to_string(c.mask);
    r->displayFlags = c.panel ? (shownFlags | 2u) : (shownFlags & ~2u);
    tree_.set->shownProperties = c.mask;
    const GXTESTPOPUP shown = RightClick(POINT{r->panelWidth + 150, 150});
    ASSERT_EQ(shown.menu, GetSubMenu(popups, 1)) << what;
    for (uint32_t id : {289u, 238u, 240u}) {
      const uint32_t state = GetMenuState(shown.menu, id, MF_BYCOMMAND);
      ASSERT_NE(state, 0xFFFFFFFFu) << what << " item " << id;
      EXPECT_EQ((state & MF_GRAYED) == 0, c.panel) << what << " item " << id;
    }
    EXPECT_EQ((GetMenuState(shown.menu, 289, MF_BYCOMMAND) & MF_CHECKED) != 0, (c.mask & 0x40) != 0) << what;
    // The same item prepared as the main menu's.
    COMMANDCTXSTR context{};
    appBuildCommandContext(v, &context);
    int32_t hidden = 0, disabled = 0;
    char16_t text[64] = {};
    ASSERT_EQ(appPageCommandState(&context, 289, text, 64, &hidden, &disabled), 1) << what;
    EXPECT_EQ(disabled != 0, !c.panel) << what;
  }
  r->displayFlags = shownFlags;
  kvtest::CloseShellBoard(&tree_);
}

// A property dialog opened on an object selected in another design cell
// (as Select All or Tab leave it) measures the object's position limits in
// that object's own cell: the cell becomes current first, unless the
// caller keeps the cell.
TEST_F(BoardMenuJourney, PositionLimitsAreThoseOfTheSelectedObjectsCell) {
  const std::string path = dir_ + "/summer.kvd";
  ASSERT_TRUE(kvtest::WriteFile(path, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  ASSERT_TRUE(kvtest::OpenShellBoard(path, u"KVBOARDMENUJOURNEY", &tree_));
  VIEWSTR* v = tree_.view;
  DOCUMENTSTR* d = v->document;
  OBJECTSTR* other = nullptr;
  for (int32_t page = 0; page < d->pageCount && !other; ++page)
    for (OBJECTSTR* o = d->pages[page].firstObject; o && !other; o = o->next)
      if (o->layout >= 0 && o->block >= 0 && o->design >= 0 && (o->layout != v->layout || o->block != v->block))
        other = o;
  ASSERT_NE(other, nullptr) << "the sample has objects of its second layout";
  const int32_t layout = v->layout, block = v->block;
  viewSelectObject(v, nullptr, 0);
  viewSelectObject(v, other, 0);
  ASSERT_EQ(v->layout, layout) << "the selection alone leaves the cell";
  int16_t limits[4] = {};
  int32_t origin[2] = {};
  ASSERT_EQ(objGetPositionLimits(v, other, limits, origin, other->page, 1), 1);
  EXPECT_EQ(v->layout, layout) << "kept";
  EXPECT_EQ(v->block, block) << "kept";
  ASSERT_EQ(objGetPositionLimits(v, other, limits, origin, other->page, 0), 1);
  EXPECT_EQ(v->layout, other->layout);
  EXPECT_EQ(v->block, other->block);
  EXPECT_EQ(v->design, other->design);
  // Positions are shown from the new cell's corner.
  EXPECT_EQ(origin[0], d->cellOrigin[0]);
  EXPECT_EQ(origin[1], d->cellOrigin[1]);
}

}  // namespace
