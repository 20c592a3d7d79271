// The cell dialog on a range of cells: what it offers (a mixed width left
// empty, the width item off while the width follows the text), what OK
// applies (only the fields that are not mixed, as one undo step), and the
// border lines of a range summarised as outer sides and one inner line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "edit/undo.h"
#include "tablefixture.h"
#include "text/celldlg.h"
#include "text/tablecmds.h"
#include "text/tablelayout.h"

namespace {

using tablefixture::TableSession;

std::vector<int32_t> Widths(const TABLEGRIDSTR* g, int32_t r) {
  std::vector<int32_t> w;
  for (int32_t c = 0; c < g->rowArray[r].cellCount; ++c) w.push_back(g->rowArray[r].firstCell[c].width);
  return w;
}

void SelectRange(VIEWSTR& v, TABLEOBJSTR* table, int32_t r0, int32_t c0, int32_t r1, int32_t c1) {
  v.currentObject = table;
  v.cellGrid = table->grid;
  v.cellRows = r0;
  v.cellColumns = c0;
  v.cellEndRow = r1;
  v.cellEndColumn = c1;
  v.selectionMode = TBL_SELMODE_CELLS;
}

// Rows 0 and 1 of a 3 x 3 table are selected; cells are 100 + row wide
// (so the selected widths differ), with margins 50.
TEST(CellDialog, OkAppliesWhatIsNotMixed) {
  struct Case {
    const char* name;
    std::string script;
    bool fitWidth;  // every cell's width follows its text before
    bool changed;
    std::vector<int32_t> row0, row1;
    int32_t leftMargin;
    bool fitAfter;
  } cases[] = {
      {"mixed widths stay; only the margin changes", "dialog 2015: set 1 80; ok", false, true, {100, 100, 100},
       {101, 101, 101}, 80, false},
      {"one width for every cell", "dialog 2015: set 0 250; ok", false, true, {250, 250, 250}, {250, 250, 250}, 50,
       false},
      {"cancelled: nothing changes", "dialog 2015: set 0 250; cancel", false, false, {100, 100, 100},
       {101, 101, 101}, 50, false},
      {"the width follows the text: its item is off", "dialog 2015: set 0 700; ok", true, true, {100, 100, 100},
       {101, 101, 101}, 50, true},
      {"the check box cleared: the width item is on again", "dialog 2015: set 5 0; set 0 700; ok", true, true,
       {700, 700, 700}, {700, 700, 700}, 50, false},
      {"the border dialog cancelled keeps the borders", "dialog 2015: press 19; set 2 90; ok\ndialog 2019: cancel",
       false, true,
       {100, 100, 100}, {101, 101, 101}, 50, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableSession t;
    TABLEOBJSTR* table = t.FreeTable({3, 3, 3});
    ASSERT_EQ(objLinkToPage(t.d, table, nullptr, 0, 0), 1);
    TABLEGRIDSTR* g = table->grid;
    for (int32_t i = 0; i < g->cells; ++i) {
      for (int16_t& m : g->cellArray[i].margins) m = 50;
      if (c.fitWidth) g->cellArray[i].flags |= TCF_FIT_WIDTH;
    }
    SelectRange(t.s.v, table, 0, 0, 1, 2);
    gxClearUndo(nullptr);
    gxScriptClear();
    for (size_t at = 0; at < c.script.size();) {
      const size_t end = std::min(c.script.find('\n', at), c.script.size());
      ASSERT_TRUE(gxScriptAdd(c.script.substr(at, end - at).c_str()));
      at = end + 1;
    }
    EXPECT_EQ(txtCellPropertiesCommand(&t.s.v, table), c.changed ? 1 : 0);
    EXPECT_EQ(gxScriptPending(), 0u);
    int32_t kind = -1;
    if (c.changed) {
      EXPECT_NE(docNewestUndo(&kind), nullptr);
      EXPECT_EQ(kind, 43);
    } else {
      EXPECT_EQ(docNewestUndo(&kind), nullptr);
    }
    // The cells hold no text, so a width that follows the text stays too.
    EXPECT_EQ(Widths(g, 0), c.row0);
    EXPECT_EQ(Widths(g, 1), c.row1);
    EXPECT_EQ(Widths(g, 2), (std::vector<int32_t>{102, 102, 102})) << "the row outside the range";
    for (int32_t r = 0; r < 2; ++r)
      for (int32_t k = 0; k < 3; ++k) {
        const TABLECELLSTR& cell = g->rowArray[r].firstCell[k];
        EXPECT_EQ(cell.margins[0], c.leftMargin);
        EXPECT_EQ((cell.flags & TCF_FIT_WIDTH) != 0, c.fitAfter);
        EXPECT_EQ(cell.border, 1) << "no border dialog applied anything";
      }
    if (std::string(c.name).find("border") != std::string::npos) {
      EXPECT_EQ(g->rowArray[0].firstCell[0].margins[1], 90);
    }
    EXPECT_EQ(g->rowArray[2].firstCell[0].margins[0], 50);
    t.CheckSaved(table, c.name);
    gxClearUndo(nullptr);
    objUnlinkFromPage(t.d, table);
    objFree(t.d, table);
  }
}

// Box 1 has single lines of 20 on every side, box 2 a double line on top
// only; the lines of a range fold into its outer sides and one inner line.
TEST(CellDialog, RangeBordersFoldIntoOuterSidesAndOneInnerLine) {
  TableSession t;
  auto* boxes = static_cast<CELLBORDERSTR*>(vpAlloc(t.d->pools[0], 3 * sizeof(CELLBORDERSTR)));
  boxes[1] = t.d->cellBorders.entries[1];
  boxes[2].sides[0] = BORDERLINESTR{2, 3, {17, 33, 50}};
  t.d->cellBorders.entries = boxes;
  t.d->cellBorders.count = 3;
  TABLEOBJSTR* table = t.FreeTable({2, 2});
  const BORDERLINESTR single{1, 0, {20, 0, 0}}, reset{0, 0, {17, 33, 50}};
  const BORDERLINESTR mixed{3, 255, {0x8000, 0x8000, 0x8000}};
  auto same = [](const BORDERLINESTR& a, const BORDERLINESTR& b) {
    return a.kind == b.kind && a.color == b.color && a.width[0] == b.width[0] && a.width[1] == b.width[1] &&
           a.width[2] == b.width[2];
  };
  struct Case {
    const char* name;
    int32_t box01;  // the border box of cell (0, 1); the others keep box 1
    int32_t r1;     // the range is rows 0..r1, columns 0..1
    BORDERLINESTR top, bottom, left, right, inner;
  } cases[] = {
      {"every cell alike, two rows", 1, 1, single, single, single, single, single},
      {"a cell of the first row differs on top", 2, 1, mixed, single, single, mixed, mixed},
      {"one row: the lines between rows were never met", 1, 0, single, single, single, single, single},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table->grid->rowArray[0].firstCell[1].border = static_cast<int16_t>(c.box01);
    BORDERLINESTR outer[4]{}, innerH{}, innerV{};
    SHADESTR shade{};
    ASSERT_EQ(txtGetCellRangeBorders(t.d, table->grid, outer, &innerH, &innerV, &shade, 0, 0, c.r1, 1), 1);
    EXPECT_TRUE(same(outer[0], c.top));
    EXPECT_TRUE(same(outer[1], c.bottom));
    EXPECT_TRUE(same(outer[2], c.left));
    EXPECT_TRUE(same(outer[3], c.right));
    EXPECT_TRUE(same(innerV, c.inner));
    EXPECT_TRUE(same(innerH, c.r1 == 0 ? reset : c.inner));
  }
  objFree(t.d, table);
}

// The table dialog on a free table of page 0 (a 2 x 2 grid at 400, 400,
// no margins): the content's place is given in the design area of the
// page, a place whose content passes the area's right edge shows message
// 2214 and the dialog is asked again; at the area's top any height goes.
TEST(TableDialog, PlaceSizeAndTabRow) {
  struct Case {
    const char* name;
    std::vector<std::string> steps;  // one dialog step each
    int32_t result;
    bool refused;  // message 2214 shown once
    int32_t dx, dy;  // the place asked, from the area's corner (-1: unchanged)
    bool tabAddsRow;
  } cases[] = {
      {"moved within the area", {"dialog 2053: set 0 1000; set 1 600; ok"}, 1, false, 1000, 600, true},
      {"past the right edge, then within",
       {"dialog 2053: set 0 {W}; set 2 500; ok", "dialog 2053: set 0 700; set 2 500; ok"}, 1, true, 700, -1, true},
      {"at the area's top the whole height goes", {"dialog 2053: set 1 0; set 3 {H}; ok"}, 1, false, -1, 0, true},
      {"below the top it passes the bottom",
       {"dialog 2053: set 1 100; set 3 {H}; ok", "dialog 2053: set 1 0; set 3 {H}; ok"}, 1, true, -1, 0, true},
      {"Tab in the last cell adds no row", {"dialog 2053: set 19 0; ok"}, 1, false, -1, -1, false},
      {"cancelled", {"dialog 2053: set 0 1000; cancel"}, 0, false, -1, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableSession t;
    TABLEOBJSTR* table = t.FreeTable({2, 2});
    ASSERT_EQ(objLinkToPage(t.d, table, nullptr, 0, 0), 1);
    const LAYOUTENTRYSTR& e = t.d->mainText->layout[0];
    const int32_t areaW = e.right - e.left, areaH = e.bottom - e.top;
    ASSERT_GT(areaW, 2000);
    const int32_t x = table->x, y = table->y;
    t.s.v.toolMode = 1;
    const int32_t r = t.Traced([&] {
      for (std::string step : c.steps) {
        for (const char* key : {"{W}", "{H}"}) {
          const size_t at = step.find(key);
          if (at != std::string::npos)
            step.replace(at, 3, std::to_string(key[1] == 'W' ? areaW - 200 : areaH));
        }
        gxScriptAdd(step.c_str());
      }
      return txtTablePropertiesDialog(t.d, &t.s.v, table, 1);
    });
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(t.Shown("box 2214 "), c.refused);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(table->x, c.dx < 0 ? x : c.dx);
    EXPECT_EQ(table->y, c.dy < 0 ? y : c.dy);
    EXPECT_EQ((table->flags & 0x8000) == 0, c.tabAddsRow);
    t.CheckSaved(table, c.name);
    objUnlinkFromPage(t.d, table);
    objFree(t.d, table);
  }
}

// The Borders command on cells (1,1)-(2,2) of a 4 x 4 grid whose cells all
// have single lines of 20: the box dialog's single line of 33 reaches the
// range's outer sides and the facing sides of the cells around it; the
// lines inside the range stay.
TEST(CellBorders, TheBordersCommandGivesTheRangeItsOuterSides) {
  const BORDERLINESTR old{1, 0, {20, 0, 0}}, wide{1, 0, {33, 0, 0}};
  enum { T = 1, B = 2, L = 4, R = 8 };
  // The sides of each cell that take the new line, row by row.
  const int32_t changed[4][4] = {{0, B, B, 0}, {R, T | L, T | R, L}, {R, B | L, B | R, L}, {0, T, T, 0}};
  const struct {
    const char* what;
    const char* script;
    int32_t result;
  } cases[] = {{"confirmed", "dialog 2019: set 6 1; ok", 1}, {"cancelled", "dialog 2019: set 6 1; cancel", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TableSession t;
    TABLEOBJSTR* table = t.FreeTable({4, 4, 4, 4});
    // Columns line up (the facing sides above and below follow only then).
    for (int32_t r = 0; r < 4; ++r)
      for (int32_t k = 0; k < 4; ++k) {
        table->grid->rowArray[r].firstCell[k].width = 100;
        table->grid->rowArray[r].firstCell[k].x = static_cast<int16_t>(400 + 100 * k);
      }
    ASSERT_EQ(objLinkToPage(t.d, table, nullptr, 0, 0), 1);
    SelectRange(t.s.v, table, 1, 1, 2, 2);
    gxClearUndo(nullptr);
    gxScriptClear();
    ASSERT_TRUE(gxScriptAdd(c.script));
    EXPECT_EQ(txtCellBordersCommand(&t.s.v), c.result);
    EXPECT_EQ(gxScriptPending(), 0u);
    int32_t kind = -1;
    EXPECT_EQ(docNewestUndo(&kind) != nullptr, c.result == 1);
    if (c.result) {
      EXPECT_EQ(kind, 43);
    }
    for (int32_t r = 0; r < 4; ++r)
      for (int32_t k = 0; k < 4; ++k) {
        const TABLECELLSTR& cell = table->grid->rowArray[r].firstCell[k];
        ASSERT_TRUE(cell.border >= 0 && cell.border < t.d->cellBorders.count);
        const CELLBORDERSTR& box = t.d->cellBorders.entries[cell.border];
        const int32_t bits[4] = {T, B, L, R};  // the box's order: top, bottom, left, right
        for (int32_t side = 0; side < 4; ++side) {
          const bool takes = c.result && (changed[r][k] & bits[side]);
          const BORDERLINESTR& want = takes ? wide : old;
          EXPECT_EQ(box.sides[side].kind, want.kind) << r << "," << k << " side " << side;
          EXPECT_EQ(box.sides[side].width[0], want.width[0]) << r << "," << k << " side " << side;
        }
      }
    t.CheckSaved(table, c.what);
    gxClearUndo(nullptr);
    objUnlinkFromPage(t.d, table);
    objFree(t.d, table);
  }
}

}  // namespace
