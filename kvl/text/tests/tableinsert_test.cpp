// Inserting tables: the new-table dialog and its cell limit, a table put
// into the text at the caret (its anchor paragraph between the halves of
// the caret's paragraph), typing into its cells, and a table nested into a
// cell that takes the cell's text.
#include <gtest/gtest.h>

#include <string>

#include "tablefixture.h"
#include "doc/fmtservices.h"
#include "doc/fmttables.h"
#include "text/tablegrid.h"
#include "text/tableinsert.h"

namespace {

using tablefixture::TableSession;

std::u16string CellText(TABLEGRIDSTR* g, int32_t r, int32_t c) {
  const TABLECELLSTR& cell = g->rowArray[r].firstCell[c];
  if ((cell.flags & TCF_KIND) != TCF_STORE) return u"";
  const PARAGRAPHSTR* p = static_cast<TEXTSTORESTR*>(cell.content)->first;
  return std::u16string(reinterpret_cast<const char16_t*>(p->text), p->length);
}

TEST(InsertTable, AtTheCaretWithTheDialogsAnswer) {
  TableSession t;
  t.s.Run("key right");  // after the "x" of the first paragraph
  gxScriptClear();
  // 60 x 50 cells is refused with 2197 and the dialog asks again.
  gxScriptAdd("dialog 2018: set 0 60; set 1 50; ok");
  gxScriptAdd("box 2197 -> 1");
  gxScriptAdd("dialog 2018: set 0 3; set 1 2; ok");
  gxTraceCapture(true);
  t.s.Run("command 590");
  t.trace = gxTraceLines();
  gxTraceCapture(false);
  EXPECT_EQ(gxScriptPending(), 0u);
  gxScriptClear();
  EXPECT_TRUE(t.Shown("box 2197 "));
  auto* table = static_cast<TABLEOBJSTR*>(t.s.v.currentObject);
  ASSERT_TRUE(table && table->type == OBJ_TABLE);
  ASSERT_EQ(table->grid->rows, 3);
  EXPECT_EQ(table->grid->rowArray[0].cellCount, 2);
  EXPECT_TRUE(table->flags & OF_INLINE);
  PARAGRAPHSTR* anchor = table->holdingParagraph;
  ASSERT_TRUE(anchor && (anchor->flags & PF_TABLE));
  EXPECT_EQ(anchor->length, 3u * TC_OBJECT_UNITS);
  EXPECT_EQ(anchor->previous, t.s.l.s->first) << "after the caret's paragraph \"x\"";
  EXPECT_EQ(t.s.v.cellGrid, table->grid);
  t.s.Run("type one\nkey tab\ntype two\nkey tab\nkey tab\nkey tab\nkey tab\nkey tab\ntype new");
  EXPECT_EQ(CellText(table->grid, 0, 0), u"one");
  EXPECT_EQ(CellText(table->grid, 0, 1), u"two");
  ASSERT_EQ(table->grid->rows, 4) << "Tab in the last cell added a row";
  EXPECT_EQ(CellText(table->grid, 3, 0), u"new");
  EXPECT_EQ(anchor->length, 4u * TC_OBJECT_UNITS);
  std::string why;
  EXPECT_TRUE(txtCheckEditInvariants(&t.s.v, &why)) << why;
  t.CheckSaved(table, "inserted and typed into");
}

TEST(InsertTable, CancelledDialogChangesNothing) {
  TableSession t;
  const std::string before = t.s.Text();
  gxScriptClear();
  gxScriptAdd("dialog 2018: cancel");
  t.s.Run("command 590");
  gxScriptClear();
  EXPECT_EQ(t.s.Text(), before);
  EXPECT_EQ(t.s.v.currentObject, nullptr);
}

// In a cell, Insert Table nests a grid (2 rows and 1 column proposed) whose
// first cell takes the cell's text; a nested grid of one cell is refused.
TEST(InsertTable, NestedIntoACell) {
  TableSession t;
  gxScriptClear();
  gxScriptAdd("dialog 2018: set 0 2; set 1 2; ok");
  t.s.Run("command 590\ntype abc");
  gxScriptClear();
  auto* table = static_cast<TABLEOBJSTR*>(t.s.v.currentObject);
  ASSERT_TRUE(table && table->grid);
  TEXTSTORESTR* cell = t.s.v.editStore;
  gxScriptAdd("dialog 2018: set 0 1; set 1 1; ok");
  t.s.Run("command 590");
  EXPECT_EQ(table->grid->rowArray[0].firstCell[0].flags & TCF_KIND, TCF_STORE) << "1 x 1 refused";
  gxScriptClear();
  gxScriptAdd("dialog 2018: ok");  // the proposal: 2 rows, 1 column
  t.s.Run("command 590");
  gxScriptClear();
  const TABLECELLSTR& holder = table->grid->rowArray[0].firstCell[0];
  ASSERT_EQ(holder.flags & TCF_KIND, TCF_GRID);
  auto* nested = static_cast<TABLEGRIDSTR*>(holder.content);
  EXPECT_EQ(nested->rows, 2);
  EXPECT_EQ(nested->rowArray[0].cellCount, 1);
  EXPECT_EQ(nested->cellArray[0].content, cell);
  EXPECT_EQ(cell->owner, nested);
  EXPECT_EQ(CellText(nested, 0, 0), u"abc");
  t.CheckSaved(table, "nested");
}

}  // namespace

namespace {

// A side of a cell's border box (0 top, 1 bottom, 2 left, 3 right).
BORDERLINESTR Side(DOCUMENTSTR* d, const TABLEGRIDSTR* g, int32_t r, int32_t c, int32_t side) {
  const int16_t box = g->rowArray[r].firstCell[c].border;
  return box >= 0 && box < d->cellBorders.count ? d->cellBorders.entries[box].sides[side] : BORDERLINESTR{};
}
SHADESTR Shade(DOCUMENTSTR* d, const TABLEGRIDSTR* g, int32_t r, int32_t c) {
  const int16_t box = g->rowArray[r].firstCell[c].border;
  return box >= 0 && box < d->cellBorders.count ? d->cellBorders.entries[box].shade : SHADESTR{};
}
// The same line; any side of kind none is no line.
bool Same(const BORDERLINESTR& a, const BORDERLINESTR& b) {
  if (b.kind == 0) return a.kind == 0;
  return a.kind == b.kind && a.color == b.color && a.width[0] == b.width[0];
}

// New grids and the program-wide default border box: a table's own grid
// takes its four sides outside and its shade in every cell; a default
// never given values, and a nested grid, start without lines.
TEST(NewTableGrid, StartsFromTheProgramWideDefaultBorder) {
  CELLBORDERSTR* defaults = objDefaultBoxBorder();
  ASSERT_NE(defaults, nullptr);
  const CELLBORDERSTR saved = *defaults;
  const BORDERLINESTR line{1, 3, {24, 0, 0}}, none{};
  const SHADESTR solid{0, 1, 100, 100, 5, 0};  // solid colour 5
  struct Case {
    const char* what;
    bool given;
    int32_t ownerKind;
    BORDERLINESTR outside;
    bool shaded;
  } const cases[] = {
      {"a default never given values", false, TG_OWNER_TABLE, none, false},
      {"a given default", true, TG_OWNER_TABLE, line, true},
      {"a nested grid", true, TG_OWNER_GRID, none, true},
  };
  for (const Case& c : cases) {
    TableSession t;
    *defaults = CELLBORDERSTR{};
    if (c.given) {
      for (BORDERLINESTR& s : defaults->sides) s = line;
      defaults->shade = solid;
    }
    // The owner: a table, or for a nested grid that table's grid.
    TABLEOBJSTR* holder = t.FreeTable({1});
    void* owner = c.ownerKind == TG_OWNER_GRID ? static_cast<void*>(holder->grid) : holder;
    int32_t height = 0;
    TABLEGRIDSTR* g = txtCreateTableGrid(t.d, &t.s.v, c.ownerKind, owner, 400, 400, 0, 2, 2, 1200, &height, 1);
    ASSERT_NE(g, nullptr) << c.what;
    for (int32_t side : {0, 2}) EXPECT_TRUE(Same(Side(t.d, g, 0, 0, side), c.outside)) << c.what << " side " << side;
    for (int32_t side : {1, 3}) EXPECT_TRUE(Same(Side(t.d, g, 1, 1, side), c.outside)) << c.what << " side " << side;
    EXPECT_EQ(Side(t.d, g, 0, 0, 3).kind, 0) << c.what << ": no line between the cells";
    EXPECT_EQ(Side(t.d, g, 0, 0, 1).kind, 0) << c.what << ": no line between the rows";
    for (int32_t r = 0; r < 2; ++r)
      for (int32_t col = 0; col < 2; ++col) {
        const SHADESTR s = Shade(t.d, g, r, col);
        EXPECT_EQ(s.kind, c.shaded ? solid.kind : 0) << c.what << " cell " << r << "," << col;
        EXPECT_EQ(s.color1, c.shaded ? solid.color1 : 0) << c.what << " cell " << r << "," << col;
      }
    txtFreeTableGrid(g);
    objFree(t.d, holder);
  }
  *defaults = saved;
}

}  // namespace
