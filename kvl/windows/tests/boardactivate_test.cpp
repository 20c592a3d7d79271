// The sample project's board as the frame sees it: its title in the frame's
// window list, and the design cell its view comes back to when activated.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "canvas/objselect.h"
#include "designs/designs.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/objtypes.h"
#include "doc/view.h"
#include "frame/appframe.h"
#include "gxmemman/strings.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "stocks/layoutgeom.h"
#include "doc/newdocreq.h"
#include "windows/board.h"
#include "windows/docframe.h"
#include "windows/docwindow.h"
#include "windows/toolmode.h"
#include "windows/tests/shellboard.h"

namespace {

class BoardFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("boardframe");
    path_ = dir_ + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(path_, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
    ASSERT_TRUE(kvtest::OpenShellBoard(path_, u"KVBOARDFRAMETEST", &tree_));
  }
  void TearDown() override {
    if (tree_.board) kvtest::CloseShellBoard(&tree_);
  }
  // The board's entry in the frame's window list, or null.
  const APPWINSELENTRY* Entry() const {
    for (int32_t i = 0; i < appWinSelCount(); ++i)
      if (appWinSelEntry(i)->window == tree_.board) return appWinSelEntry(i);
    return nullptr;
  }
  std::string dir_, path_;
  kvtest::ShellBoard tree_;
};

// A document saved under a new name is retitled; the frame's window list
// shows the new title, as does the board; a retitle of the board by any
// caller reaches the list the same way.
TEST_F(BoardFrame, ANewTitleReachesTheFramesWindowList) {
  const APPWINSELENTRY* e = Entry();
  ASSERT_NE(e, nullptr);
  ASSERT_NE(e->title, nullptr);
  EXPECT_EQ(std::u16string(e->title), u"summer.kvd (Design)");
  DOCUMENTSTR* d = tree_.view->document;
  gxCopyString(d->path, kvos::ToUtf16(dir_ + "/winter party.kvd").c_str(), GX_MAX_PATH);
  winSetDocTitle(tree_.view, nullptr);
  e = Entry();
  ASSERT_NE(e, nullptr);
  ASSERT_NE(e->title, nullptr);
  EXPECT_EQ(std::u16string(e->title), u"winter party.kvd (Design)");
  char16_t shown[300] = {};
  GetWindowText(tree_.board, shown, 300);
  EXPECT_EQ(std::u16string(shown), u"winter party.kvd (Design)");
  SetWindowText(tree_.board, u"Spring");
  ASSERT_NE(Entry(), nullptr);
  EXPECT_EQ(std::u16string(Entry()->title), u"Spring");
}

// Activating the board's view makes the view's design cell current again:
// a view whose page was moved elsewhere is back on its design's page.
TEST_F(BoardFrame, ActivationPutsTheViewBackOnItsDesignsPage) {
  VIEWSTR* v = tree_.view;
  LAYOUTSETSTR* set = tree_.set;
  const struct {
    int32_t design, side;
    uint32_t message;
  } cases[] = {
      {0, 0, WM_MDIACTIVATE},
      {0, 1, WM_MDIACTIVATE},
  };
  for (const auto& c : cases) {
    v->design = c.design;
    v->side = c.side;
    const int32_t want = stkDesignPageIndex(set, v->block, c.design, c.side == 1 ? 6 : 5, v->layout);
    ASSERT_GE(want, 0);
    v->currentPage = want == 0 ? 1 : 0;
    SendMessage(tree_.window, c.message, 0, static_cast<LPARAM>(tree_.board.id));
    EXPECT_EQ(v->currentPage, want) << c.side;
    EXPECT_EQ(v->active, 1);
    EXPECT_EQ(v->dcHolds, 0);
  }
  // Another window activated: the view goes inactive and keeps its cell.
  SendMessage(tree_.window, WM_MDIACTIVATE, 0, 0);
  EXPECT_EQ(v->active, 0);
  SendMessage(tree_.window, WM_MDIACTIVATE, 0, static_cast<LPARAM>(tree_.board.id));
  EXPECT_EQ(v->active, 1);
}

// The panels of a record are reset (as for a document loaded again into its
// window): the design bar and the block folder go, the sizes and flags
// start again; the board then closes without freeing them twice.
TEST_F(BoardFrame, ResettingThePanelsFreesThemOnce) {
  DOCWINSTR* r = tree_.record;
  ASSERT_TRUE(IsWindow(r->designBar));
  const HWND bar = r->designBar, list = r->blockList;
  r->flags = 0;
  r->propertyPanelHeight = 40;
  winResetDocWinPanels(r);
  gxPump();
  EXPECT_FALSE(IsWindow(bar));
  EXPECT_FALSE(IsWindow(list));
  EXPECT_EQ(r->designBar, nullptr);
  EXPECT_EQ(r->propertyPanelHeight, 0);
  EXPECT_EQ(r->flags, 3) << "both panels shown, as the settings start them";
  winResetDocWinPanels(r);
  EXPECT_EQ(SendMessage(tree_.board, WM_CLOSE, 0, 0), 1);
  tree_.board = HWND();
  kvtest::CloseShellBoard(&tree_);
}

// The document options button (693) opens its menu right-aligned below
// its place in the block area, kept clear of it, with the playlist and
// label type commands; other notifications open nothing.
TEST_F(BoardFrame, TheDocumentOptionsButtonOpensItsMenu) {
  appLoadPopupSets(gxGetAppRes());
  const int32_t before = gxTestLastPopup().count;
  SendMessage(tree_.board, WM_COMMAND, MAKEWPARAM(693, 1), 0);
  EXPECT_EQ(gxTestLastPopup().count, before);
  SendMessage(tree_.board, WM_COMMAND, MAKEWPARAM(693, 5), 0);
  const GXTESTPOPUP p = gxTestLastPopup();
  ASSERT_EQ(p.count, before + 1);
  EXPECT_EQ(p.owner, tree_.board);
  RECT button{};
  GetWindowRect(tree_.record->optionsButton, &button);
  EXPECT_EQ(p.x, button.right);
  EXPECT_EQ(p.y, button.bottom);
  EXPECT_EQ(p.exclude.left, button.left);
  EXPECT_EQ(p.exclude.top, button.top);
  EXPECT_EQ(p.exclude.right, button.right);
  EXPECT_EQ(p.exclude.bottom, button.bottom);
  EXPECT_EQ(p.flags, 0x108u);
  ASSERT_EQ(GetMenuItemCount(p.menu), 4);
  const uint32_t want[] = {4015, 4016, 211, 4072};
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(GetMenuItemID(p.menu, i), want[i]) << i;
  char16_t text[64] = {};
  gxGetMenuString(p.menu, 3, text, 64);
  EXPECT_EQ(std::u16string(text), u"Project Label Types...");
}

// The adaptive designs find the view of the document they change: a design
// deleted under the view's selected object takes the selection with it, and
// the view goes on working.
TEST_F(BoardFrame, ADeletedDesignTakesTheViewsSelectionWithIt) {
  VIEWSTR* v = tree_.view;
  DOCUMENTSTR* d = v->document;
  LAYOUTSETSTR* set = tree_.set;
  ASSERT_GE(mfBlock(set, 0, 0)->designCount, 2);
  OBJECTSTR* object = nullptr;
  for (OBJECTSTR* o = d->pages[tree_.page].firstObject; o && !object; o = o->next)
    if (o->layout == 0 && o->block == 0 && o->design == 0) object = o;
  ASSERT_NE(object, nullptr);
  winSetToolMode(v, WIN_TOOL_POINTER, 0);
  viewSelectObject(v, object, 0);
  ASSERT_EQ(v->currentObject, object);
  ASSERT_EQ(mfDeleteDesignRows(set, 0, 0, 0, 1, 0, 0), 1);
  for (uint32_t m : {uint32_t(WM_PAINT), uint32_t(WM_MOUSEMOVE), uint32_t(WM_KEYDOWN)})
    SendMessage(tree_.window, m, m == WM_KEYDOWN ? 0x27 : 0, MAKELPARAM(40, 40));
  EXPECT_EQ(v->currentObject, nullptr);
  EXPECT_EQ(v->dcHolds, 0);
}

HWND g_notified;
void Notified(HWND window, intptr_t) { g_notified = window; }

// Command 4050 clicks the control strips' notification part: its handler
// hears of the board; without a click notification nothing happens.
TEST_F(BoardFrame, TheNotificationCommandCallsTheStripsHandler) {
  g_notified = HWND();
  appSetStripNotifier(1, Notified, 0);
  SendMessage(tree_.board, WM_COMMAND, MAKEWPARAM(4050, 1), 0);
  EXPECT_EQ(g_notified, HWND());
  SendMessage(tree_.board, WM_COMMAND, MAKEWPARAM(4050, 5), 0);
  EXPECT_EQ(g_notified, tree_.board);
  appSetStripNotifier(0, nullptr, 0);
}

// Every window of the board's tree takes a new text through SetWindowText
// and gives it back: the procedures that now hear of texts must not swallow
// them.
TEST_F(BoardFrame, EveryWindowOfTheTreeKeepsTheTextItIsGiven) {
  std::vector<HWND> windows{tree_.board};
  for (size_t i = 0; i < windows.size(); ++i) {
    int32_t n = 0;
    const HWND* children = gxGetChildren(windows[i], &n);
    std::vector<HWND> found(children, children + n);
    windows.insert(windows.end(), found.begin(), found.end());
  }
  ASSERT_GT(windows.size(), 10u);
  for (HWND w : windows) {
    if (!IsWindow(w)) continue;
    char16_t cls[64] = {}, before[300] = {}, after[300] = {};
    GetClassName(w, cls, 64);
    SCOPED_TRACE(kvos::ToUtf8(cls) + " " + std::to_string(gxGetWindowId(w)));
    GetWindowText(w, before, 300);
    EXPECT_EQ(SetWindowText(w, u"Probe 7"), 1);
    GetWindowText(w, after, 300);
    EXPECT_EQ(std::u16string(after), u"Probe 7");
    SetWindowText(w, before);
  }
}

// Notifications with parameters out of their range change nothing: a tab
// id past the panel's tabs, a title without text.
TEST_F(BoardFrame, NotificationsOutOfRangeChangeNothing) {
  for (uint16_t id : {uint16_t(3844), uint16_t(3845 + 9), uint16_t(3845 + 40), uint16_t(0xFFFF)})
    SendMessage(tree_.board, 1362, MAKEWPARAM(1, id), 0);
  EXPECT_EQ(SendMessage(tree_.board, WM_SETTEXT, 0, 0), 1);
  char16_t shown[8] = {u'x'};
  GetWindowText(tree_.board, shown, 8);
  EXPECT_EQ(std::u16string(shown), u"");
  EXPECT_TRUE(IsWindow(tree_.board));
  EXPECT_EQ(tree_.view->dcHolds, 0);
}

// A design deleted under the view (the last one, while the view shows it)
// and then an activation: the view comes back to a design that exists.
TEST_F(BoardFrame, ActivationAfterTheViewsDesignWasDeletedLandsOnOneThatExists) {
  VIEWSTR* v = tree_.view;
  LAYOUTSETSTR* set = tree_.set;
  const int32_t count = mfBlock(set, 0, 0)->designCount;
  ASSERT_GE(count, 2);
  winSetToolMode(v, WIN_TOOL_POINTER, 0);
  mfSetCurrentCell(set, v, 0, 0, count - 1, 0, 1, 1, 0, 1, 1);
  ASSERT_EQ(v->design, count - 1);
  ASSERT_EQ(mfDeleteDesignRows(set, 0, 0, count - 1, 1, 0, 0), 1);
  for (LPARAM activated : {LPARAM(0), static_cast<LPARAM>(tree_.board.id)}) {
    SendMessage(tree_.window, WM_MDIACTIVATE, 0, activated);
    EXPECT_LT(v->design, mfBlock(set, 0, 0)->designCount);
    EXPECT_GE(v->design, 0);
  }
  for (uint32_t m : {uint32_t(WM_PAINT), uint32_t(WM_MOUSEMOVE)}) SendMessage(tree_.window, m, 0, MAKELPARAM(40, 40));
  EXPECT_EQ(v->dcHolds, 0);
}

// A document renewed in its board (File New into the same window) with one
// layout of its own geometry, an object selected before: the block folder
// lists the new layout's blocks only, and the board goes on taking messages.
TEST_F(BoardFrame, ARenewedDocumentsFolderListsItsOwnBlocks) {
  LABELPARTSTR parts[2] = {
      {GEO_TWO_SIDED | GEO_FRONT_USED | GEO_BACK_USED, 1, 1, 600, 600, 4800, 4800, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {GEO_FRONT_USED, 1, 1, 600, 6000, 4800, 4800, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  NEWDOCREQSTR request{};
  request.layoutCount = 1;
  request.layouts[0].ownGeometry = 1;
  request.layouts[0].sheet = SHEETLAYOUTSTR{0, nullptr, 0, 10200, 13200, 2, 2, 2, 1};
  request.layouts[0].parts = parts;
  // An object of the old document selected in the pointer tool: the view
  // lets go of it with the old document (it was walked after being freed).
  OBJECTSTR* selected = nullptr;
  for (int32_t p = 0; p < tree_.view->document->pageCount && !selected; ++p)
    selected = tree_.view->document->pages[p].firstObject;
  ASSERT_NE(selected, nullptr);
  winSetToolMode(tree_.view, WIN_TOOL_POINTER, 0);
  viewSelectObject(tree_.view, selected, 0);
  ASSERT_EQ(tree_.view->currentObject, selected);
  tree_.view->document->modified = 0;
  SendMessage(tree_.window, WM_COMMAND, 335, reinterpret_cast<LPARAM>(&request));
  EXPECT_NE(tree_.view->currentObject, selected);
  EXPECT_EQ(tree_.view->editStore, tree_.view->document->mainText);
  DOCWINSTR* r = tree_.record;
  ASSERT_NE(r->layoutSet, nullptr);
  EXPECT_EQ(r->layoutSet->layoutCount, 1);
  MoveWindow(tree_.board, 0, 0, 800, 600, 1);
  SendMessage(tree_.board, WM_SIZE, 0, MAKELPARAM(800, 600));
  gxPump();
  std::vector<std::u16string> entries;
  for (int32_t i = 0; i < winBlockListCount(r); ++i) entries.push_back(winBlockListText(r, i));
  EXPECT_EQ(static_cast<int32_t>(entries.size()), winCountBlockEntries(r->layoutSet, -1));
  ASSERT_GE(entries.size(), 2u);
  EXPECT_EQ(entries[0], u"Block 1 - Front Side");
  EXPECT_EQ(entries[1], u"Block 1 - Back Side");
  for (uint32_t m : {uint32_t(WM_PAINT), uint32_t(WM_MOUSEMOVE)}) SendMessage(tree_.window, m, 0, MAKELPARAM(40, 40));
  EXPECT_EQ(tree_.view->dcHolds, 0);
}

}  // namespace
