// Moving between the designs and blocks of the sample project's board with
// the document commands, through window messages to the design view: the
// first, last, previous and next design (clamped at the ends; Next at the
// last design asks before adding one to every block), the label picks and
// the block list (the view's side follows the entry), the design each block showed
// last (unless the blocks are linked), a block step past the last block
// (a beep, nothing moved).
#include <gtest/gtest.h>

#include <string>

#include "canvas/objselect.h"
#include "designs/designs.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/scrollbar.h"
#include "kvtest.h"
#include "stocks/layoutgeom.h"
#include "windows/board.h"
#include "windows/designbar.h"
#include "windows/doccommands.h"
#include "windows/tests/shellboard.h"

namespace {

// A design cell of the view.
struct Cell {
  int32_t layout, block, design, side;
  bool operator==(const Cell&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Cell& c) {
  return o << "layout " << c.layout << " block " << c.block << " design " << c.design << " side " << c.side;
}

class DesignNav : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("designnav");
    path_ = dir_ + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(path_, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
    ASSERT_TRUE(kvtest::OpenShellBoard(path_, u"KVDESIGNNAVTEST", &tree_));
    view_ = tree_.view;
    doc_ = view_->document;
    // The sample: layout 0 one block, layout 1 two; two designs each, two
    // sides.
    ASSERT_EQ(tree_.set->layoutCount, 2);
    ASSERT_EQ(stkBlockCount(tree_.set, 0), 1);
    ASSERT_EQ(stkBlockCount(tree_.set, 1), 2);
    ASSERT_EQ(mfBlock(tree_.set, 0, 0)->designCount, 2);
  }
  void TearDown() override {
    gxScriptClear();
    if (tree_.board) kvtest::CloseShellBoard(&tree_);
  }
  void Command(uint32_t id, uint32_t code = 0) {
    SendMessage(tree_.window, WM_COMMAND, MAKEWPARAM(id, code), 0);
  }
  Cell Now() const { return Cell{view_->layout, view_->block, view_->design, view_->side}; }

  std::string dir_, path_;
  kvtest::ShellBoard tree_;
  VIEWSTR* view_ = nullptr;
  DOCUMENTSTR* doc_ = nullptr;
};

TEST_F(DesignNav, DesignCommandsStepAndStopAtTheEnds) {
  struct Step {
    uint32_t id, code;
    int32_t design;  // the view's design afterwards
  };
  const Step steps[] = {
      {173, 0, 1},  // next
      {172, 0, 0},  // previous
      {172, 0, 0},  // previous at the first: stays
      {174, 0, 1},  // last
      {171, 0, 0},  // first
      {259, 0, 0},  // the strip's Last without code 5: nothing
      {259, 5, 1},  // with it
      {256, 5, 0},  // the strip's First
      {258, 0, 1},  // the strip's Next
      {257, 0, 0},  // the strip's Previous
  };
  for (const Step& s : steps) {
    Command(s.id, s.code);
    EXPECT_EQ(Now(), (Cell{0, 0, s.design, 0})) << "command " << s.id << " code " << s.code;
  }
  // Nothing was added on the way.
  EXPECT_EQ(mfBlock(tree_.set, 0, 0)->designCount, 2);
}

TEST_F(DesignNav, NextAtTheLastDesignAsksBeforeAddingOne) {
  Command(174);
  ASSERT_EQ(view_->design, 1);
  // Declined: nothing changes.
  ASSERT_TRUE(gxScriptAdd("dialog 1151: cancel"));
  Command(173);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(view_->design, 1);
  EXPECT_EQ(mfBlock(tree_.set, 0, 0)->designCount, 2);
  // Confirmed: a third design, and the view on it.
  doc_->modified = 0;
  ASSERT_TRUE(gxScriptAdd("dialog 1151: ok"));
  Command(173);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(mfBlock(tree_.set, 0, 0)->designCount, 3);
  EXPECT_EQ(Now(), (Cell{0, 0, 2, 0}));
  EXPECT_NE(doc_->modified, 0);
}

TEST_F(DesignNav, LabelPicksGoToTheSidesOfTheFirstLayout) {
  // The sample's blocks list their front sides only: the first layout has
  // one.
  int32_t block = -1, side = -1, layout = -1;
  ASSERT_EQ(winNthLabelSide(tree_.set, 0, &block, &side, &layout), 1);
  EXPECT_EQ(block, 0);
  EXPECT_EQ(side, 0);
  EXPECT_EQ(layout, 0);
  EXPECT_EQ(winNthLabelSide(tree_.set, 1, &block, &side, &layout), 0);

  // From the second layout's second block, the pick goes to the first
  // layout's block, on the side it names.
  ASSERT_EQ(mfMoveToDesign(doc_, view_, 0, 1, 0, 1, 0, 1), 1);
  view_->side = 1;
  Command(179);
  EXPECT_EQ(Now(), (Cell{0, 0, 0, 0}));
  Command(180);  // no second side: nothing
  EXPECT_EQ(Now(), (Cell{0, 0, 0, 0}));
  // The side alone changes too.
  view_->side = 1;
  Command(179);
  EXPECT_EQ(Now(), (Cell{0, 0, 0, 0}));
}

TEST_F(DesignNav, EachBlockShowsTheDesignItShowedLastUnlessLinked) {
  for (int32_t linked : {0, 1}) {
    tree_.set->linked = linked;
    ASSERT_EQ(mfMoveToDesign(doc_, view_, 0, 0, 0, 1, 0, 1), 1) << linked;
    ASSERT_EQ(Now(), (Cell{1, 0, 0, 0})) << linked;
    Command(173);
    ASSERT_EQ(view_->design, 1) << linked;
    // To block 1 by a step of one block, and back by its number.
    EXPECT_EQ(mfMoveToDesign(doc_, view_, 0, 1, 0, 0, 0, 1), 1);
    EXPECT_EQ(Now(), (Cell{1, 1, linked ? 1 : 0, 0})) << "linked " << linked;
    Command(172);
    EXPECT_EQ(mfMoveToDesign(doc_, view_, 0, 0, 0, 1, 0, 1), 1);
    EXPECT_EQ(Now(), (Cell{1, 0, linked ? 0 : 1, 0})) << "linked " << linked;
    Command(171);
    ASSERT_EQ(mfMoveToDesign(doc_, view_, 0, 0, 0, 1, 0, 0), 1);
  }
}

TEST_F(DesignNav, ABlockStepPastTheLastBlockBeepsAndKeepsTheCell) {
  ASSERT_EQ(mfMoveToDesign(doc_, view_, 0, 1, 0, 1, 0, 1), 1);
  const Cell before = Now();
  for (int32_t step : {1, -2}) {
    const int32_t beeps = gxBeepCount();
    EXPECT_EQ(mfMoveToDesign(doc_, view_, 0, step, 0, 0, 0, 1), 0) << step;
    EXPECT_EQ(gxBeepCount(), beeps + 1) << step;
    EXPECT_EQ(Now(), before) << step;
  }
  // No change at all answers 0 without a beep.
  const int32_t beeps = gxBeepCount();
  EXPECT_EQ(mfMoveToDesign(doc_, view_, 0, 0, 0, 0, 0, 1), 0);
  EXPECT_EQ(gxBeepCount(), beeps);
}

// What a move leaves for the document window: every move marks the design
// panel for refresh; a move to another block or layout in label view, or
// one asked to refresh, also fills the property panel and has the block
// list draw again (message 1266 with 1). The panel fill and the block
// list's messages are counted on their way to the document windows.
struct PanelCounts {
  static inline int32_t fills = 0, redraws = 0;
  static inline void (*fill)(VIEWSTR*, int32_t, int32_t) = nullptr;
  static inline LRESULT (*list)(LAYOUTSETSTR*, uint32_t, WPARAM, LPARAM) = nullptr;
  // The document windows' own services come back however the test ends.
  ~PanelCounts() {
    docServices.panelFill = fill;
    docServices.blockListMessage = list;
  }
};

TEST_F(DesignNav, AMoveMarksThePanelAndAnotherBlockFillsItAndRedrawsTheBlockList) {
  const PanelCounts restore;
  PanelCounts::fill = docServices.panelFill;
  PanelCounts::list = docServices.blockListMessage;
  docServices.panelFill = [](VIEWSTR* v, int32_t full, int32_t update) {
    ++PanelCounts::fills;
    if (PanelCounts::fill) PanelCounts::fill(v, full, update);
  };
  docServices.blockListMessage = [](LAYOUTSETSTR* set, uint32_t message, WPARAM w, LPARAM l) -> LRESULT {
    if (message == 1266 && w == 1) ++PanelCounts::redraws;
    return PanelCounts::list ? PanelCounts::list(set, message, w, l) : 0;
  };
  struct Move {
    const char* what;
    int32_t viewMode;  // 2 label view, 1 sheet view
    int32_t step, block, absolute, refresh, layout;
    Cell cell;
    bool fills;  // the property panel filled and the block list redrawn
  } moves[] = {
      {"label view: another layout's block", 2, 0, 1, 1, 0, 1, Cell{1, 1, 0, 0}, true},
      {"label view: a block step", 2, 0, -1, 0, 0, 1, Cell{1, 0, 0, 0}, true},
      {"label view: the next design", 2, 1, 0, 0, 0, 1, Cell{1, 0, 1, 0}, false},
      {"label view: the previous design, refreshed", 2, -1, 0, 0, 1, 1, Cell{1, 0, 0, 0}, true},
      {"sheet view: another layout", 1, 0, 0, 1, 0, 0, Cell{0, 0, 0, 0}, false},
      {"sheet view: a block, refreshed", 1, 0, 1, 1, 1, 1, Cell{1, 1, 0, 0}, false},
  };
  for (const Move& m : moves) {
    tree_.set->viewMode = m.viewMode;
    tree_.record->panelsStale = 0;
    const int32_t fills = PanelCounts::fills, redraws = PanelCounts::redraws;
    ASSERT_EQ(mfMoveToDesign(doc_, view_, m.step, m.block, 0, m.absolute, m.refresh, m.layout), 1) << m.what;
    EXPECT_EQ(Now(), m.cell) << m.what;
    EXPECT_EQ(tree_.record->panelsStale, 1) << m.what;
    EXPECT_EQ(PanelCounts::redraws - redraws, m.fills ? 1 : 0) << m.what;
    if (m.fills) {
      EXPECT_GE(PanelCounts::fills - fills, 1) << m.what;
    }
  }
}

TEST_F(DesignNav, TheBlockListMovesTheViewToTheChosenSide) {
  DOCWINSTR* record = tree_.record;
  // The entries: the front of layout 0's block, then those of layout 1's
  // two blocks.
  ASSERT_EQ(winBlockListCount(record), 3);
  struct Pick {
    int32_t entry;
    Cell cell;
  };
  const Pick picks[] = {{1, Cell{1, 0, 0, 0}}, {2, Cell{1, 1, 0, 0}}, {0, Cell{0, 0, 0, 0}}};
  for (const Pick& p : picks) {
    SendMessage(record->blockList, 1264, static_cast<WPARAM>(p.entry), 0);
    Command(271, 41);
    EXPECT_EQ(Now(), p.cell) << "entry " << p.entry;
    EXPECT_EQ(winBlockListSelection(record), p.entry) << "the list shows the view's side";
  }
}

}  // namespace

namespace {

int32_t SelectedOnPage(DOCUMENTSTR* d, int32_t page, int32_t design) {
  int32_t n = 0;
  for (OBJECTSTR* o = d->pages[page].firstObject; o; o = o->next)
    if ((o->state & OS_SELECTED) && (design < 0 || o->design == design)) ++n;
  return n;
}

OBJECTSTR* FirstOf(DOCUMENTSTR* d, int32_t page, int32_t design) {
  for (OBJECTSTR* o = d->pages[page].firstObject; o; o = o->next)
    if (o->design == design) return o;
  return nullptr;
}

}  // namespace

// The selection as the cell moves (the sample's design 1 has no objects
// yet): a move to another design starts with nothing selected in the
// pointer; in the text tool with the design's first text frame, or, for a
// design with nothing to edit, with nothing and the pointer. The cell
// following a selected object (which asks for no new target) keeps that
// object, and objects of another cell are let go when the cell changes
// under them.
TEST_F(DesignNav, TheSelectionFollowsTheCellByTheTool) {
  const int32_t page0 = stkDesignPageIndex(tree_.set, 0, 0, 5, 0);
  ASSERT_GE(page0, 0);
  OBJECTSTR* a = FirstOf(doc_, page0, 0);
  ASSERT_NE(a, nullptr);
  OBJECTSTR* frame = nullptr;
  for (OBJECTSTR* o = doc_->pages[page0].firstObject; o; o = o->next)
    if (o->type == OBJ_TEXTFRAME && o->design == 0 && o->layout == 0 && o->block == 0) frame = o;
  ASSERT_NE(frame, nullptr);

  // Pointer: an object of design 0 selected, then Next: nothing selected.
  Command(497);
  ASSERT_EQ(view_->toolMode, 5);
  viewSelectObject(view_, a, 0);
  ASSERT_EQ(view_->selectedCount, 1);
  Command(173);
  ASSERT_EQ(Now(), (Cell{0, 0, 1, 0}));
  EXPECT_EQ(view_->selectedCount, 0);
  EXPECT_EQ(view_->currentObject, nullptr);
  EXPECT_EQ(SelectedOnPage(doc_, page0, -1), 0);
  EXPECT_EQ(view_->toolMode, 5);

  // Selecting design 0's object from design 1 makes design 0 current and
  // keeps the object selected.
  viewSelectObject(view_, a, 0);
  SendMessage(tree_.window, WM_NCMOUSEMOVE, 0, 0);
  ASSERT_EQ(Now(), (Cell{0, 0, 0, 0}));
  EXPECT_EQ(view_->currentObject, a);
  EXPECT_EQ(view_->selectedCount, 1);

  // Text tool: Next to the empty design 1 leaves nothing to edit: the
  // pointer with nothing selected and the main story current.
  Command(496);
  ASSERT_EQ(view_->toolMode, 1);
  Command(173);
  ASSERT_EQ(Now(), (Cell{0, 0, 1, 0}));
  EXPECT_EQ(view_->toolMode, 5);
  EXPECT_EQ(view_->selectedCount, 0);
  EXPECT_EQ(view_->editStore, doc_->mainText);
  EXPECT_EQ(SelectedOnPage(doc_, page0, -1), 0);
  // Back in the text tool on design 1 (as a cell without a check would
  // leave it), Previous takes design 0's first text frame.
  view_->toolMode = 1;
  Command(172);
  ASSERT_EQ(Now(), (Cell{0, 0, 0, 0}));
  EXPECT_EQ(view_->toolMode, 1);
  ASSERT_NE(view_->currentObject, nullptr);
  EXPECT_EQ(view_->currentObject->type, OBJ_TEXTFRAME);
  EXPECT_EQ(view_->currentObject->design, 0);
  EXPECT_EQ(view_->currentObject->page, page0);
  EXPECT_EQ(view_->selectedCount, 1);

  // A cell changed under a selection of another design lets it go.
  view_->toolMode = 5;
  viewSelectObject(view_, a, 0);
  ASSERT_EQ(view_->selectedCount, 1);
  mfSetCurrentCell(tree_.set, view_, 0, 0, 1, 0, 0, 0, 1, 1, 1);
  EXPECT_EQ(a->state & OS_SELECTED, 0);
  EXPECT_EQ(view_->selectedCount, 0);
  EXPECT_EQ(view_->currentObject, nullptr);
}

namespace {

// The design bar's Add and Delete buttons: each records its design undo
// step before it changes the rows, so Undo brings the count back.
TEST_F(DesignNav, TheDesignBarsAddAndDeleteCanBeUndone) {
  DOCWINSTR* r = tree_.record;
  ASSERT_TRUE(IsWindow(r->designBar));
  BLOCKSTR* block = mfBlock(tree_.set, 0, 0);
  gxClearUndo(nullptr);
  const int32_t count = block->designCount;
  struct Case {
    int32_t button, after;
  } cases[] = {{WIN_BAR_ADD, count + 1}, {WIN_BAR_DELETE, count - 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    SendMessage(r->designBar, WM_COMMAND, MAKEWPARAM(c.button, 5), 0);
    ASSERT_EQ(mfBlock(tree_.set, 0, 0)->designCount, c.after);
    gxUndo(nullptr);
    EXPECT_EQ(mfBlock(tree_.set, 0, 0)->designCount, count);
  }
}

}  // namespace
