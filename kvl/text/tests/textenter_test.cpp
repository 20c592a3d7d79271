// Entering texts: where the caret lands when a frame or a table is entered
// from each direction, cell steps at the grid's edges, covered and nested
// cells, and cell stores made on first use.
#include <algorithm>
#include <string>
#include <vector>

#include "canvas/objinline.h"
#include "doc/objtypes.h"
#include "doc/view.h"
#include "store/pararecords.h"
#include "edit/tablecells.h"
#include "text/layout.h"
#include "text/layoutfixture.h"
#include "text/tablegrid.h"
#include "text/tablelayout.h"
#include "text/textcaret.h"
#include "text/textenter.h"
#include "text/textstore.h"
#include "textdoc.h"

namespace {

// Characters of the test face are 50 wide; lines 100 high.
struct FrameText {
  TXTFIXTURE* fx = nullptr;
  TEXTSTORESTR* s = nullptr;
  TEXTFRAMESTR frame{};
  VIEWSTR view{};
  explicit FrameText(const std::string& text) {
    std::string error;
    fx = txtFixtureLoad(text, &error);
    EXPECT_NE(fx, nullptr) << error;
    s = txtFixtureStore(fx);
    frame.type = OBJ_TEXTFRAME;
    frame.store = s;
    s->owner = &frame;
    view.document = txtFixtureDocument(fx);
  }
  ~FrameText() {
    txtDequeueDocument(txtFixtureDocument(fx));
    txtForgetStore(s);
    txtFixtureFree(fx);
  }
};

// A frame is entered at the end of its text from below and from the right
// (up and left moves), with its whole text selected by Tab and Shift+Tab,
// and at its start otherwise. Its text need not be laid out beforehand.
// The view came from a table's cell: it edits no table afterwards.
TEST(FrameEnterText, CaretByDirection) {
  struct Case {
    int32_t position;
    int32_t para, offset;              // caret
    int32_t anchorPara, anchorOffset;  // anchor
    int32_t mode;
    int32_t caretX;
  } cases[] = {
      {TXTDIR_NONE, 0, 0, 0, 0, 0, 0},
      {TXTDIR_DOWN, 0, 0, 0, 0, 0, 0},
      {TXTDIR_RIGHT, 0, 0, 0, 0, 0, 0},
      {TXTDIR_UP, 1, 3, 1, 3, 0, 150},
      {TXTDIR_LEFT, 1, 3, 1, 3, 0, 150},
      {TXTDIR_NEXT, 1, 3, 0, 0, 1, 150},
      {TXTDIR_PREV, 1, 3, 0, 0, 1, 150},
  };
  for (const Case& c : cases) {
    FrameText t("area 1000 1000\npara : hello\npara : end\n");
    ASSERT_TRUE(t.s);
    TABLEGRIDSTR cellsLeft{};
    t.view.cellGrid = &cellsLeft;
    EXPECT_EQ(txtFrameEnterText(&t.view, &t.frame, c.position), 1);
    EXPECT_EQ(t.view.cellGrid, nullptr) << c.position;
    const PARAGRAPHSTR* paras[] = {t.s->first, t.s->first->next};
    const SELENDSTR& caret = t.view.selEnds[SELEND_CARET];
    const SELENDSTR& anchor = t.view.selEnds[SELEND_ANCHOR];
    EXPECT_EQ(t.view.editStore, t.s) << c.position;
    EXPECT_EQ(t.view.currentObject, &t.frame) << c.position;
    EXPECT_EQ(caret.position.paragraph, paras[c.para]) << c.position;
    EXPECT_EQ(caret.position.offset, c.offset) << c.position;
    EXPECT_EQ(anchor.position.paragraph, paras[c.anchorPara]) << c.position;
    EXPECT_EQ(anchor.position.offset, c.anchorOffset) << c.position;
    EXPECT_EQ(t.view.selectionMode, c.mode) << c.position;
    EXPECT_EQ(caret.state, 2) << c.position;
    EXPECT_EQ(anchor.state, 2) << c.position;
    EXPECT_EQ(caret.x, c.caretX) << c.position;
    EXPECT_EQ(caret.y, c.para * 100) << c.position;
    EXPECT_EQ(caret.goalX, c.caretX) << c.position;
  }
}

TEST(FrameEnterText, RefusesWhatIsNotAFrameWithAStore) {
  FrameText t("area 1000 1000\npara : x\n");
  TEXTFRAMESTR empty{};
  empty.type = OBJ_TEXTFRAME;
  EXPECT_EQ(txtFrameEnterText(&t.view, &empty, 0), 0);
  OBJECTSTR line{};
  line.type = OBJ_LINE;
  EXPECT_EQ(txtFrameEnterText(&t.view, &line, 0), 0);
  EXPECT_EQ(txtFrameEnterText(nullptr, &t.frame, 0), 0);
  EXPECT_EQ(t.view.editStore, nullptr);
}

// A free table at (1000, 1000) on page 0 of a document with pages 6000 x
// 8000: row r has the widths given; cells named in `texts` get a store with
// that text, the others stay empty until entered. Cell margins are 10.
struct TableText {
  TXTFIXTURE* fx = nullptr;
  DOCUMENTSTR* d = nullptr;
  TABLEOBJSTR table{};
  TABLEGRIDSTR* grid = nullptr;
  VIEWSTR view{};
  std::vector<TEXTSTORESTR*> made;
  TableText(const std::vector<std::vector<int16_t>>& rows, const std::vector<std::u16string>& texts) {
    std::string error;
    fx = txtFixtureLoad("pages 6000 8000 200\npara : x\n", &error);
    EXPECT_NE(fx, nullptr) << error;
    if (!fx) return;
    d = txtFixtureDocument(fx);
    EXPECT_TRUE(txtFormatStoreFully(d->mainText, nullptr, 0));
    int32_t cells = 0;
    for (const auto& r : rows) cells += static_cast<int32_t>(r.size());
    grid = txtAllocTableGrid(d, static_cast<int32_t>(rows.size()), cells);
    EXPECT_NE(grid, nullptr);
    grid->ownerKind = TG_OWNER_TABLE;
    grid->owner = &table;
    for (size_t r = 0; r < rows.size(); ++r) grid->rowArray[r].cellCount = static_cast<int16_t>(rows[r].size());
    EXPECT_EQ(docLinkTableRows(grid), 1);
    int32_t i = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
      int32_t x = 1010;
      TABLEROWSTR& row = grid->rowArray[r];
      row.top = static_cast<int16_t>(1010 + 200 * r);
      row.height = 200;
      for (int16_t w : rows[r]) {
        TABLECELLSTR& c = grid->cellArray[i];
        c.x = static_cast<int16_t>(x);
        c.width = w;
        x += w;
        for (int16_t& m : c.margins) m = 10;
        if (static_cast<size_t>(i) < texts.size() && !texts[i].empty()) {
          auto* s = static_cast<TEXTSTORESTR*>(vpAlloc(d->pools[DOCPOOL_MAIN], sizeof(TEXTSTORESTR)));
          const RECT area{x - w, row.top, x, row.top + 1000};
          EXPECT_EQ(txtInitStore(d, s, TS_KIND_CELL, &area, 1, grid, 0), 1);
          EXPECT_TRUE(docSetParaLength(s->first, static_cast<uint32_t>(texts[i].size())));
          for (size_t k = 0; k < texts[i].size(); ++k) s->first->text[k] = texts[i][k];
          s->first->flags |= PF_NEW_MARKS;
          c.content = s;
          c.flags = TCF_STORE;
        }
        ++i;
      }
    }
    table.type = OBJ_TABLE;
    table.grid = grid;
    table.x = table.y = 1000;
    table.marginLeft = table.marginTop = 10;  // rows start at (1010, 1010) when laid out again
    table.width = 10 + 3000;
    table.page = 0;
    view.document = d;
  }
  ~TableText() {
    Release(grid);
    txtFreeTableGrid(grid);
    if (d) txtDequeueDocument(d);
    txtFixtureFree(fx);
  }
  // The stores live in the fixture's pools: they are only taken out of
  // the layout's queue and state here.
  static void Release(TABLEGRIDSTR* g) {
    for (int32_t i = 0; g && i < g->cells; ++i) {
      TABLECELLSTR& c = g->cellArray[i];
      if ((c.flags & TCF_KIND) == TCF_STORE) {
        txtDequeueStore(static_cast<TEXTSTORESTR*>(c.content));
        txtForgetStore(static_cast<TEXTSTORESTR*>(c.content));
      } else if ((c.flags & TCF_KIND) == TCF_GRID) {
        Release(static_cast<TABLEGRIDSTR*>(c.content));
        continue;
      }
      c.flags = TCF_EMPTY;
      c.content = nullptr;
    }
  }
  TABLECELLSTR& Cell(int32_t r, int32_t c) { return grid->rowArray[r].firstCell[c]; }
  TEXTSTORESTR* Store(int32_t r, int32_t c) { return static_cast<TEXTSTORESTR*>(Cell(r, c).content); }
};

// The table of TableText made inline: its rows' anchor paragraph follows
// "x" in the main story. Moves that land the caret on a row's line enter
// the table (the first cell, or the last moving left); Shift-moves and
// moves that land on plain text do not.
TEST(EnterInlineObject, CaretMovesOntoARowLineEnterTheTable) {
  struct Case {
    const char* what;
    TXTMOVEKIND kind;
    int32_t extend;
    bool entered;
    int32_t cellColumn;
  } cases[] = {
      {"Right at the end of x", TXTM_RIGHT, 0, true, 0},
      {"Down from x", TXTM_DOWN, 0, true, 0},
      {"Ctrl+Down from x", TXTM_NEXT_PARAGRAPH, 0, true, 0},
      {"Shift+Right only selects", TXTM_RIGHT, 1, false, 0},
      {"Home stays on x", TXTM_HOME, 0, false, 0},
  };
  for (const Case& c : cases) {
    TableText t({{1000, 1000, 1000}, {1500, 1500}}, {u"ab", u"cde", u"f", u"gh", u"ijkl"});
    ASSERT_TRUE(t.grid);
    TEXTSTORESTR* main = t.d->mainText;
    t.table.flags |= OF_INLINE;
    PARAGRAPHSTR* anchor = docNewParagraph(t.d, 2 * TC_OBJECT_UNITS, 0);
    ASSERT_NE(anchor, nullptr);
    anchor->paraFormat = main->first->paraFormat;
    ASSERT_EQ(txtBuildTableRowAnchors(t.d, anchor, &t.table, 2), 1);
    anchor->flags |= PF_TABLE | PF_NEW_MARKS;
    txtInsertParagraphs(main, main->first, anchor);
    t.table.holdingStore = main;
    t.table.holdingParagraph = anchor;
    txtInvalidateFrom(main, nullptr, 0);
    ASSERT_TRUE(txtFormatStoreFully(main, nullptr, 0));
    ASSERT_TRUE(txtActivateStore(main, &t.view));
    SELENDSTR& caret = t.view.selEnds[SELEND_CARET];
    caret.position = TEXTPOSSTR{};
    caret.position.paragraph = main->first;
    caret.position.offset = 1;
    caret.state = 0;
    ASSERT_TRUE(txtLocateEndInLine(main, &t.view, SELEND_CARET));
    t.view.selEnds[SELEND_ANCHOR] = caret;
    t.view.selectionMode = 0;
    txtMoveCommand(&t.view, c.kind, c.extend);
    EXPECT_EQ(t.view.editStore != main, c.entered) << c.what;
    if (c.entered) {
      EXPECT_EQ(t.view.editStore, t.Store(0, c.cellColumn)) << c.what;
      EXPECT_EQ(t.view.currentObject, &t.table) << c.what;
    }
    // The paragraph goes without the table, which belongs to the test.
    txtActivateStore(main, &t.view);
    txtUnlinkParagraphs(main, anchor, anchor->next);
    anchor->flags &= static_cast<uint16_t>(~(PF_TABLE | PF_OBJECTS));
    ASSERT_TRUE(docSetParaLength(anchor, 0));
    docFreeParagraph(t.d, anchor, 0);
    txtFreeObjectTable(t.d);
  }
}

// The TableText table inline after "x", laid out with the main story: a
// cell entered afterwards gets the area the table layout gives its row's
// cells (down to the row's top plus the bottom of the page's area), and
// laying the story's inline objects out again, as opening a document does,
// leaves every cell's area as it was, so that a document saves the same
// before and after it is opened again.
TEST(TableEnter, InlineCellAreasAgreeHoweverTheyAreLaidOut) {
  TableText t({{1000, 1000, 1000}, {1500, 1500}}, {u"ab", u"", u"f", u"gh"});
  ASSERT_TRUE(t.grid);
  TEXTSTORESTR* main = t.d->mainText;
  t.table.flags |= OF_INLINE;
  PARAGRAPHSTR* anchor = docNewParagraph(t.d, 2 * TC_OBJECT_UNITS, 0);
  ASSERT_NE(anchor, nullptr);
  anchor->paraFormat = main->first->paraFormat;
  ASSERT_EQ(txtBuildTableRowAnchors(t.d, anchor, &t.table, 2), 1);
  anchor->flags |= PF_TABLE | PF_NEW_MARKS;
  txtInsertParagraphs(main, main->first, anchor);
  t.table.holdingStore = main;
  t.table.holdingParagraph = anchor;
  txtInvalidateFrom(main, nullptr, 0);
  ASSERT_TRUE(txtFormatStoreFully(main, nullptr, 0));
  ASSERT_NE(txtGetCellStore(t.d, &t.view, t.grid, 0, 1), nullptr);
  const int32_t pageBottom = main->layout[0].bottom - main->layout[0].marginBottom;
  // Laid out with the story, entered afterwards, and in the second row.
  const int32_t cells[][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}};
  std::vector<LAYOUTENTRYSTR> before;
  for (const auto& rc : cells) {
    SCOPED_TRACE(testing::Message() << "cell " << rc[0] << "," << rc[1]);
    ASSERT_NE(t.Store(rc[0], rc[1]), nullptr);
    const LAYOUTENTRYSTR& e = t.Store(rc[0], rc[1])->layout[0];
    EXPECT_EQ(e.bottom, e.top + pageBottom);
    before.push_back(e);
  }
  ASSERT_EQ(objRelayoutInlineObjects(main), 1);
  for (size_t i = 0; i < before.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "cell " << cells[i][0] << "," << cells[i][1]);
    const LAYOUTENTRYSTR& e = t.Store(cells[i][0], cells[i][1])->layout[0];
    EXPECT_EQ(e.left, before[i].left);
    EXPECT_EQ(e.top, before[i].top);
    EXPECT_EQ(e.right, before[i].right);
    EXPECT_EQ(e.bottom, before[i].bottom);
    EXPECT_EQ(e.number, before[i].number);
  }
  txtActivateStore(main, &t.view);
  txtUnlinkParagraphs(main, anchor, anchor->next);
  anchor->flags &= static_cast<uint16_t>(~(PF_TABLE | PF_OBJECTS));
  ASSERT_TRUE(docSetParaLength(anchor, 0));
  docFreeParagraph(t.d, anchor, 0);
  txtFreeObjectTable(t.d);
}

// The TableText table inline after "x": a point on one of its rows goes
// on from the main story into the cell whose rectangle holds it (the
// cell becomes the view's current one); a point beside the cells, or a
// search asked to stop at the first store (flags 1 alone), stays in the
// main story.
TEST(CellAtPoint, PointsOnAnInlineTableGoIntoItsCells) {
  TableText t({{1000, 1000, 1000}, {1500, 1500}}, {u"ab", u"cde", u"f", u"gh", u"ijkl"});
  ASSERT_TRUE(t.grid);
  TEXTSTORESTR* main = t.d->mainText;
  t.table.flags |= OF_INLINE;
  PARAGRAPHSTR* anchor = docNewParagraph(t.d, 2 * TC_OBJECT_UNITS, 0);
  ASSERT_NE(anchor, nullptr);
  anchor->paraFormat = main->first->paraFormat;
  ASSERT_EQ(txtBuildTableRowAnchors(t.d, anchor, &t.table, 2), 1);
  anchor->flags |= PF_TABLE | PF_NEW_MARKS;
  txtInsertParagraphs(main, main->first, anchor);
  t.table.holdingStore = main;
  t.table.holdingParagraph = anchor;
  txtInvalidateFrom(main, nullptr, 0);
  ASSERT_TRUE(txtFormatStoreFully(main, nullptr, 0));
  TABLEROWSTR& r0 = t.grid->rowArray[0];
  TABLEROWSTR& r1 = t.grid->rowArray[1];
  // Layout placed the rows on their lines, 100 apart from (200, 300); the
  // fixture's cells keep no height of their own, so each row is given its
  // line's.
  ASSERT_EQ(r1.top - r0.top, 100);
  r0.height = r1.height = 100;
  struct Case {
    const char* what;
    int32_t x, y, flags;
    int32_t row, column;  // -1: the main story
  } cases[] = {
      {"row 0, first cell", r0.firstCell[0].x + 5, r0.top + 5, TXTPT_OBJECTS | TXTPT_MAIN, 0, 0},
      {"row 0, second cell", r0.firstCell[1].x + 5, r0.top + r0.height - 1, TXTPT_OBJECTS | TXTPT_MAIN, 0, 1},
      {"row 1, last cell", r1.firstCell[1].x + r1.firstCell[1].width - 1, r1.top + 5,
       TXTPT_OBJECTS | TXTPT_MAIN, 1, 1},
      {"right of the cells", r0.firstCell[2].x + r0.firstCell[2].width + 10, r0.top + 5,
       TXTPT_OBJECTS | TXTPT_MAIN, -1, -1},
      {"the first store only", r0.firstCell[0].x + 5, r0.top + 5, TXTPT_MAIN, -1, -1},
  };
  for (const Case& c : cases) {
    t.view.cellGrid = nullptr;
    TEXTPOSSTR at{};
    TEXTSTORESTR* store = txtStoreAtPoint(t.d, &t.view, &at, c.x, c.y, 0, c.flags, nullptr);
    if (c.row < 0) {
      EXPECT_EQ(store, main) << c.what;
      EXPECT_EQ(t.view.cellGrid, nullptr) << c.what;
      continue;
    }
    EXPECT_EQ(store, t.Store(c.row, c.column)) << c.what;
    EXPECT_EQ(t.view.cellGrid, t.grid) << c.what;
    EXPECT_EQ(t.view.cellRows, c.row) << c.what;
    EXPECT_EQ(t.view.cellColumns, c.column) << c.what;
    EXPECT_NE(at.paragraph, nullptr) << c.what;
  }
  // Clicking there puts the caret into the cell's text.
  ASSERT_TRUE(txtActivateStore(main, &t.view));
  EXPECT_EQ(txtPlaceCaretAtPoint(&t.view, r1.firstCell[0].x + 5, r1.top + 5, 0, TXTPT_OBJECTS | TXTPT_MAIN), 1);
  EXPECT_EQ(t.view.editStore, t.Store(1, 0));
  txtActivateStore(main, &t.view);
  txtUnlinkParagraphs(main, anchor, anchor->next);
  anchor->flags &= static_cast<uint16_t>(~(PF_TABLE | PF_OBJECTS));
  ASSERT_TRUE(docSetParaLength(anchor, 0));
  docFreeParagraph(t.d, anchor, 0);
  txtFreeObjectTable(t.d);
}

// Cells under a point of the TableText table (rows at x 1010 of a grid
// 3000 wide; cells 1010/2010/3010 in row 0, 1010/2510 in row 1; rows 200
// high from 1010): the cell whose right edge lies beyond x in the row whose
// bottom lies below y; below the table the last row above the point; a
// covered cell is passed. Points of the page find the cell's store, and
// points beside the table the main story.
TEST(CellAtPoint, HitTestAndTheStoreUnderAPoint) {
  struct Case {
    int32_t x, y;
    bool coverFirstOfRow1;
    int32_t row, column;
  } cases[] = {
      {1100, 1100, false, 0, 0},
      {2010, 1100, false, 0, 1},  // a cell's left edge belongs to it
      {4000, 1209, false, 0, 2},
      {1100, 1210, false, 1, 0},
      {3000, 1300, false, 1, 1},
      {1100, 5000, false, 1, 0},  // below the table: the last row above
      {1100, 1300, true, 1, 1},   // a covered cell is passed
  };
  for (const Case& c : cases) {
    TableText t({{1000, 1000, 1000}, {1500, 1500}}, {u"ab", u"cde", u"f", u"gh", u"ijkl"});
    ASSERT_TRUE(t.grid);
    t.grid->width = 3000;
    t.table.height = 10 + 400;
    for (int32_t r = 0; r < 2; ++r) {
      t.grid->rowArray[r].left = 1010;
      t.grid->rowArray[r].layoutEntry = 0;
    }
    if (c.coverFirstOfRow1) t.Cell(1, 0).flags |= TCF_COVERED;
    int32_t row = 0, column = -1;
    EXPECT_EQ(txtHitTestCell(t.grid, c.x, c.y, 0, &row, &column, 1), t.grid);
    EXPECT_EQ(row, c.row) << c.x << "," << c.y;
    EXPECT_EQ(column, c.column) << c.x << "," << c.y;
    t.d->pages[0].firstObject = &t.table;
    TEXTPOSSTR at{};
    EXPECT_EQ(txtStoreAtPoint(t.d, &t.view, &at, c.x, std::min(c.y, 1400), 0, TXTPT_OBJECTS | TXTPT_MAIN, nullptr),
              t.Store(c.row, c.column))
        << c.x << "," << c.y;
    EXPECT_EQ(t.view.cellGrid, t.grid);
    EXPECT_EQ(txtStoreAtPoint(t.d, &t.view, &at, 500, 500, 0, TXTPT_OBJECTS | TXTPT_MAIN, nullptr), t.d->mainText);
    t.d->pages[0].firstObject = nullptr;
  }
}

// Rows of three and two cells with texts "ab", "cde", "f" / "gh", "ijkl".
TEST(TableEnter, CaretLandsByRowAndKind) {
  struct Case {
    int32_t row, kind;
    int32_t cellRow, cellColumn;
    int32_t caret, anchor, mode;
  } cases[] = {
      {0, TXTDIR_NONE, 0, 0, 0, 0, 0},    // first cell, start of its text
      {0, TXTDIR_RIGHT, 0, 0, 0, 0, 0},
      {0, TXTDIR_DOWN, 0, 0, 0, 0, 0},
      {0, TXTDIR_UP, 0, 0, 2, 2, 0},      // from below: end of the first cell's text
      {0, TXTDIR_LEFT, 0, 2, 1, 1, 0},    // from the right: the row's last cell, at its end
      {1, TXTDIR_LEFT, 1, 1, 4, 4, 0},
      {1, TXTDIR_NEXT, 1, 0, 2, 0, 1},    // Tab: the whole text of the first cell
      {1, TXTDIR_PREV, 1, 0, 2, 0, 1},
      {9, TXTDIR_NONE, 1, 0, 0, 0, 0},    // a row past the end: the last row
      {-3, TXTDIR_LEFT, 0, 2, 1, 1, 0},   // before the first: the first row
  };
  for (const Case& c : cases) {
    TableText t({{1000, 1000, 1000}, {1500, 1500}}, {u"ab", u"cde", u"f", u"gh", u"ijkl"});
    ASSERT_TRUE(t.grid);
    EXPECT_EQ(txtTableEnter(&t.view, &t.table, c.row, c.kind), 1) << c.row << "/" << c.kind;
    TEXTSTORESTR* s = t.Store(c.cellRow, c.cellColumn);
    EXPECT_EQ(t.view.editStore, s) << c.row << "/" << c.kind;
    EXPECT_EQ(t.view.currentObject, &t.table);
    EXPECT_EQ(t.view.cellGrid, t.grid);
    EXPECT_EQ(t.view.cellRows, c.cellRow);
    EXPECT_EQ(t.view.cellColumns, c.cellColumn);
    EXPECT_EQ(t.view.cellEndRow, c.cellRow);
    EXPECT_EQ(t.view.cellEndColumn, c.cellColumn);
    EXPECT_EQ(t.view.selEnds[SELEND_CARET].position.paragraph, s->first);
    EXPECT_EQ(t.view.selEnds[SELEND_CARET].position.offset, c.caret) << c.row << "/" << c.kind;
    EXPECT_EQ(t.view.selEnds[SELEND_ANCHOR].position.offset, c.anchor) << c.row << "/" << c.kind;
    EXPECT_EQ(t.view.selectionMode, c.mode) << c.row << "/" << c.kind;
    EXPECT_EQ(t.view.selEnds[SELEND_CARET].x, c.caret * 50) << c.row << "/" << c.kind;
  }
}

// A cell without content gets its store on entering: in the cell's inner
// rectangle (less its border lines), with the cell's margins as insets and
// paragraph format, laid out at once; entering again finds the same store.
TEST(TableEnter, EmptyCellGetsItsStore) {
  TableText t({{1000, 1200}}, {});
  ASSERT_TRUE(t.grid);
  auto* boxes = static_cast<CELLBORDERSTR*>(vpAlloc(t.d->pools[0], 2 * sizeof(CELLBORDERSTR)));
  for (BORDERLINESTR& l : boxes[1].sides) l = BORDERLINESTR{1, 0, {20, 0, 0}};
  t.d->cellBorders.entries = boxes;
  t.d->cellBorders.count = 2;
  t.Cell(0, 1).border = 1;
  t.Cell(0, 1).paraFormat = 0;
  t.Cell(0, 1).margins[2] = 30;
  t.grid->rowArray[0].topBorder = 20;
  ASSERT_EQ(txtTableEnter(&t.view, &t.table, 0, TXTDIR_LEFT), 1);
  TEXTSTORESTR* s = t.Store(0, 1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(t.Cell(0, 1).flags & TCF_KIND, TCF_STORE);
  EXPECT_EQ(s->flags & TS_KIND, TS_KIND_CELL);
  EXPECT_EQ(s->owner, t.grid);
  EXPECT_EQ(t.view.editStore, s);
  const LAYOUTENTRYSTR& e = s->layout[0];
  EXPECT_EQ(e.left, 2010 + 20);         // less the left line
  EXPECT_EQ(e.right, 2010 + 1200 - 20);  // the row's last cell: less its right line too
  EXPECT_EQ(e.width, 1200 - 40);
  EXPECT_EQ(e.top, 1010 + 20);          // below the row's top border
  EXPECT_EQ(e.bottom, 7800);            // the bottom of the page's area
  EXPECT_EQ(e.marginLeft, 10);
  EXPECT_EQ(e.marginRight, 30);
  EXPECT_EQ(s->formatState, 1);
  EXPECT_EQ(t.view.selEnds[SELEND_CARET].state, 2);
  EXPECT_EQ(txtTableEnter(&t.view, &t.table, 0, TXTDIR_LEFT), 1);
  EXPECT_EQ(t.Store(0, 1), s);
}

// Covered cells are passed in the direction of the move; a row of covered
// cells passed to its end goes on in the next row; nothing to land on
// fails.
TEST(TableEnter, CoveredCellsArePassed) {
  struct Case {
    std::vector<int> covered;  // cell indexes
    int32_t row, kind;
    int32_t result, cellRow, cellColumn;
  } cases[] = {
      {{0}, 0, TXTDIR_NONE, 1, 0, 1},
      {{0, 1, 2}, 0, TXTDIR_RIGHT, 1, 1, 0},
      {{2}, 0, TXTDIR_LEFT, 1, 0, 1},
      {{2, 1, 0}, 0, TXTDIR_LEFT, 0, 0, 0},   // nothing left of the covered cells
      {{3, 4}, 1, TXTDIR_NONE, 0, 0, 0},      // the last row covered: no wrap past it
  };
  for (const Case& c : cases) {
    TableText t({{1000, 1000, 1000}, {1500, 1500}}, {u"a", u"b", u"c", u"d", u"e"});
    ASSERT_TRUE(t.grid);
    for (int i : c.covered) t.grid->cellArray[i].flags |= TCF_COVERED;
    EXPECT_EQ(txtTableEnter(&t.view, &t.table, c.row, c.kind), c.result);
    if (!c.result) {
      EXPECT_EQ(t.view.editStore, nullptr);
      continue;
    }
    EXPECT_EQ(t.view.editStore, t.Store(c.cellRow, c.cellColumn)) << c.covered.size();
  }
}

// A cell holding a nested grid is entered: from the right at the nested
// grid's last cell, from below at its last row's first cell, otherwise at
// its first cell.
TEST(TableEnter, NestedGridsAreEntered) {
  struct Case {
    int32_t kind;
    int32_t row, column;
  } cases[] = {
      {TXTDIR_NONE, 0, 0},
      {TXTDIR_DOWN, 0, 0},
      {TXTDIR_UP, 1, 0},
      {TXTDIR_LEFT, 1, 1},
      {TXTDIR_PREV, 1, 1},
  };
  for (const Case& c : cases) {
    TableText t({{1000}}, {});
    ASSERT_TRUE(t.grid);
    TABLEGRIDSTR* nested = txtAllocTableGrid(t.d, 2, 4);
    ASSERT_NE(nested, nullptr);
    nested->ownerKind = TG_OWNER_GRID;
    nested->owner = t.grid;
    nested->rowArray[0].cellCount = nested->rowArray[1].cellCount = 2;
    ASSERT_EQ(docLinkTableRows(nested), 1);
    for (int32_t i = 0; i < 4; ++i) nested->cellArray[i].width = 500;
    t.Cell(0, 0).content = nested;
    t.Cell(0, 0).flags = TCF_GRID;
    ASSERT_EQ(txtTableEnter(&t.view, &t.table, 0, c.kind), 1) << c.kind;
    const TABLECELLSTR& cell = nested->rowArray[c.row].firstCell[c.column];
    EXPECT_EQ(cell.flags & TCF_KIND, TCF_STORE) << c.kind;
    EXPECT_EQ(t.view.editStore, cell.content) << c.kind;
    EXPECT_EQ(t.view.cellGrid, nested);
    EXPECT_EQ(t.view.cellRows, c.row);
    EXPECT_EQ(t.view.cellColumns, c.column);
    EXPECT_EQ(t.view.currentObject, &t.table);  // the table above the nested grid
  }
}

TEST(TableEnter, RefusesTablesWithoutRows) {
  TableText t({{1000}}, {u"a"});
  ASSERT_TRUE(t.grid);
  OBJECTSTR frame{};
  frame.type = OBJ_TEXTFRAME;
  EXPECT_EQ(txtTableEnter(&t.view, &frame, 0, 0), 0);
  TABLEOBJSTR bare{};
  bare.type = OBJ_TABLE;
  EXPECT_EQ(txtTableEnter(&t.view, &bare, 0, 0), 0);
  t.grid->rowArray[0].cellCount = 0;  // a row without cells, as a damaged document may bring
  EXPECT_EQ(txtTableEnter(&t.view, &t.table, 0, 0), 0);
  t.grid->rowArray[0].cellCount = 1;
  EXPECT_EQ(txtGetCellStore(t.d, &t.view, t.grid, 0, 1), nullptr);
  EXPECT_EQ(txtGetCellStore(t.d, &t.view, t.grid, 1, 0), nullptr);
}

// Steps in a grid whose rows have three and two cells.
TEST(StepCell, EdgesWrapAndClamp) {
  TableText t({{1000, 1000, 1000}, {1500, 1500}}, {});
  ASSERT_TRUE(t.grid);
  struct Case {
    int32_t row, column, kind, noWrap;
    int32_t result, toRow, toColumn;
  } cases[] = {
      {0, 0, TXTDIR_RIGHT, 0, 1, 0, 1},
      {0, 2, TXTDIR_RIGHT, 0, 1, 1, 0},  // past the row's end: the next row's first cell
      {0, 2, TXTDIR_NEXT, 1, 0, 0, 2},   // not without wrapping
      {1, 1, TXTDIR_NEXT, 0, 0, 1, 1},   // the grid's last cell
      {1, 0, TXTDIR_PREV, 0, 1, 0, 2},   // before the row's start: the previous row's last cell
      {1, 0, TXTDIR_LEFT, 1, 0, 1, 0},
      {0, 0, TXTDIR_LEFT, 0, 0, 0, 0},   // the grid's first cell
      {0, 2, TXTDIR_DOWN, 0, 1, 1, 1},   // the column clamped to the shorter row
      {1, 1, TXTDIR_DOWN, 0, 0, 1, 1},
      {1, 1, TXTDIR_UP, 0, 1, 0, 1},
      {0, 1, TXTDIR_UP, 0, 0, 0, 1},
      {1, 7, TXTDIR_NONE, 0, 1, 1, 1},   // no move: only clamped
      {5, 0, TXTDIR_DOWN, 0, 0, 5, 0},   // a row outside the grid
  };
  for (const Case& c : cases) {
    int32_t row = c.row, column = c.column;
    EXPECT_EQ(txtStepCell(t.grid, c.kind, c.noWrap, &row, &column), c.result)
        << c.row << "," << c.column << " kind " << c.kind;
    EXPECT_EQ(row, c.toRow) << c.row << "," << c.column << " kind " << c.kind;
    EXPECT_EQ(column, c.toColumn) << c.row << "," << c.column << " kind " << c.kind;
  }
}

}  // namespace

// The table object above a grid nested `depth` grids deep: found while the
// chain is shorter than the nesting the reader accepts, null from there on,
// and null for a chain that loops or ends at no table.
TEST(TableOwnerObject, ClimbsNestedGridsUpToTheLimit) {
  OBJECTSTR table{};
  std::vector<TABLEGRIDSTR> chain(OBJ_MAX_GRID_NESTING + 2);
  chain[0].ownerKind = TG_OWNER_TABLE;
  chain[0].owner = &table;
  for (size_t i = 1; i < chain.size(); ++i) {
    chain[i].ownerKind = TG_OWNER_GRID;
    chain[i].owner = &chain[i - 1];
  }
  for (int32_t depth = 0; depth <= OBJ_MAX_GRID_NESTING + 1; ++depth) {
    SCOPED_TRACE(depth);
    EXPECT_EQ(txtTableOwnerObject(&chain[depth]), depth < OBJ_MAX_GRID_NESTING ? &table : nullptr);
  }

  TABLEGRIDSTR loop{};
  loop.ownerKind = TG_OWNER_GRID;
  loop.owner = &loop;
  EXPECT_EQ(txtTableOwnerObject(&loop), nullptr);
  TABLEGRIDSTR orphan{};
  orphan.ownerKind = TG_OWNER_GRID;
  orphan.owner = nullptr;
  EXPECT_EQ(txtTableOwnerObject(&orphan), nullptr);
  EXPECT_EQ(txtTableOwnerObject(nullptr), nullptr);
}

namespace {

// A master-page frame made the current text: its page and the numbers of
// its store's areas, for a document of four pages whose formats are
// 0, 0, 1, 1 and a store of the page format given.
TEST(MasterFrameActivation, TheFrameStandsOnAPageOfItsStoresFormat) {
  struct Case {
    const char* what;
    int32_t format, page;
    int32_t wantPage;
  } cases[] = {
      {"on a page of its format it stays", 1, 3, 3},
      {"on the first page of its format it stays", 0, 0, 0},
      {"on a page of another format it moves to its format's first page", 1, 1, 2},
      {"back from a later format to the first page", 0, 2, 0},
      {"on no page", 1, -1, 2},
      {"past the last page", 0, 9, 0},
      {"a format no page has leaves it where it was", 5, 1, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    texttest::Doc doc;
    PAGESTR pages[4]{};
    for (int32_t p = 0; p < 4; ++p) pages[p].pageFormat = p / 2;
    doc->pages = pages;
    doc->pageCount = 4;
    LAYOUTENTRYSTR entries[2]{};
    entries[0].number = entries[1].number = static_cast<int16_t>(k.page);
    TEXTSTORESTR store{};
    store.document = doc.get();
    store.flags = TS_KIND_FRAME;
    store.pageFormat = k.format;
    store.layout = entries;
    store.entryCount = 2;
    TEXTFRAMESTR frame{};
    frame.type = OBJ_TEXTFRAME;
    frame.flags = OF_MASTER;
    frame.page = k.page;
    frame.store = &store;
    store.owner = &frame;
    VIEWSTR view{};
    view.document = doc.get();
    ASSERT_EQ(txtActivateStore(&store, &view), 1);
    EXPECT_NE(store.flags & TS_MASTER_FRAME, 0);
    EXPECT_EQ(frame.page, k.wantPage);
    EXPECT_EQ(entries[0].number, k.wantPage);
    EXPECT_EQ(entries[1].number, k.wantPage);
    doc->pages = nullptr;
  }
}

// A frame of the page itself is neither marked nor moved.
TEST(MasterFrameActivation, APageFrameKeepsItsPage) {
  texttest::Doc doc;
  PAGESTR pages[2]{};
  pages[1].pageFormat = 1;
  doc->pages = pages;
  doc->pageCount = 2;
  LAYOUTENTRYSTR entry{};
  entry.number = 1;
  TEXTSTORESTR store{};
  store.document = doc.get();
  store.flags = TS_KIND_FRAME | TS_MASTER_FRAME;
  store.layout = &entry;
  store.entryCount = 1;
  TEXTFRAMESTR frame{};
  frame.type = OBJ_TEXTFRAME;
  frame.page = 1;
  frame.store = &store;
  store.owner = &frame;
  VIEWSTR view{};
  view.document = doc.get();
  ASSERT_EQ(txtActivateStore(&store, &view), 1);
  EXPECT_EQ(store.flags & TS_MASTER_FRAME, 0);
  EXPECT_EQ(frame.page, 1);
  EXPECT_EQ(entry.number, 1);
  doc->pages = nullptr;
}

}  // namespace
