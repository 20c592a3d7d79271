// Cells on the clipboard pasted into the main story as a new table: the
// table takes the grid's shape, widths and covered cells at the caret, the
// clipboard keeps its grid, what cannot be pasted leaves the story as it
// was, and one Undo takes the table out again (Redo puts it back).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc/clipboard.h"
#include "doc/tablegrid.h"
#include "edit/objclipboard.h"
#include "edit/tablecells.h"
#include "text/tests/tablefixture.h"
#include "text/tablestruct.h"
#include "text/textenter.h"

namespace {

using tablefixture::TableSession;

enum : uint16_t { kCovered = 0x80 };

// One cell of the clipboard's grid: its width and whether a neighbour
// covers it (a merged cell as a document brings it).
struct CellSpec {
  int16_t width;
  bool covered;
};
using GridSpec = std::vector<std::vector<CellSpec>>;

// A grid as docCutCopyCells leaves it on the clipboard: rows standing at
// (left, top) of the table they were cut from, cells side by side.
TABLEGRIDSTR* MakeGrid(DOCUMENTSTR* d, const GridSpec& spec, int32_t left, int32_t top) {
  int32_t cells = 0;
  for (const auto& row : spec) cells += static_cast<int32_t>(row.size());
  TABLEGRIDSTR* g = txtAllocTableGrid(d, static_cast<int32_t>(spec.size()), cells);
  if (!g) return nullptr;
  g->ownerKind = TG_OWNER_TABLE;
  for (size_t r = 0; r < spec.size(); ++r) g->rowArray[r].cellCount = static_cast<int16_t>(spec[r].size());
  docLinkTableRows(g);
  for (size_t r = 0; r < spec.size(); ++r) {
    TABLEROWSTR& row = g->rowArray[r];
    row.top = static_cast<int16_t>(top + 360 * static_cast<int32_t>(r));
    row.left = static_cast<int16_t>(left);
    row.height = row.minHeight = 360;
    int32_t x = left;
    for (size_t c = 0; c < spec[r].size(); ++c) {
      TABLECELLSTR& cell = row.firstCell[c];
      cell.x = static_cast<int16_t>(x);
      cell.width = spec[r][c].width;
      cell.contentHeight = 360;
      cell.border = 1;
      for (int16_t& m : cell.margins) m = 50;
      if (spec[r][c].covered) cell.flags |= kCovered;
      x += cell.width;
    }
    g->width = std::max(g->width, x - left);
  }
  return g;
}

void HoldGrid(DOCUMENTSTR* d, TABLEGRIDSTR* g) {
  CLIPBOARDSTR* clip = txtInternalClipboard();
  txtClearClipboard(clip);
  clip->kind = CLIP_GRID;
  clip->data = g;
  clip->source = d;
}

// The grid's shape as rows of widths, a covered cell marked with '*'.
std::string Shape(const TABLEGRIDSTR* g) {
  std::string out;
  for (int32_t r = 0; g && r < g->rows; ++r) {
    if (r) out += '|';
    for (int32_t c = 0; c < g->rowArray[r].cellCount; ++c) {
      const TABLECELLSTR& cell = g->rowArray[r].firstCell[c];
      if (c) out += ' ';
      out += std::to_string(cell.width);
      if (cell.flags & kCovered) out += '*';
    }
  }
  return out;
}

std::string Shape(const GridSpec& spec) {
  std::string out;
  for (size_t r = 0; r < spec.size(); ++r) {
    if (r) out += '|';
    for (size_t c = 0; c < spec[r].size(); ++c) {
      if (c) out += ' ';
      out += std::to_string(spec[r][c].width);
      if (spec[r][c].covered) out += '*';
    }
  }
  return out;
}

// The tables anchored in the story, front to back.
std::vector<TABLEOBJSTR*> Tables(TEXTSTORESTR* s) {
  std::vector<TABLEOBJSTR*> out;
  for (PARAGRAPHSTR* p = s->first; p; p = p->next)
    if (OBJECTSTR* t = txtParagraphTable(s->document, p)) out.push_back(static_cast<TABLEOBJSTR*>(t));
  return out;
}

struct PasteCase {
  const char* name;
  GridSpec grid;
  int32_t left, top;  // where the cells stood in the table they came from
};

// Pages 6,000 wide with margins of 200: a column of 5,600.
const PasteCase kPastes[] = {
    {"two rows of three", {{{1000, false}, {1200, false}, {800, false}}, {{1000, false}, {1200, false}, {800, false}}},
     0, 0},
    {"cut from the middle of a table", {{{700, false}, {900, false}}}, 2400, 1800},
    {"rows of different lengths, the widest last",
     {{{1000, false}}, {{1000, false}, {1500, false}}, {{600, false}, {600, false}, {600, false}, {600, false}}},
     300, 0},
    {"merged cells keep their covered neighbours",
     {{{1000, false}, {1000, true}, {1000, false}}, {{2000, false}, {1000, true}}}, 0, 720},
    {"wider than the column", {{{3000, false}, {3000, false}, {2500, false}}}, 0, 0},
    {"taller than a page",
     GridSpec(30, std::vector<CellSpec>{{1500, false}, {1500, false}}), 0, 0},
};

}  // namespace

TEST(PasteTableGrid, TheGridBecomesATableAtTheCaret) {
  for (const PasteCase& c : kPastes) {
    SCOPED_TRACE(c.name);
    txtClearClipboard(txtInternalClipboard());
    TableSession t;
    ASSERT_EQ(t.d->mainText, t.s.l.s);
    t.s.Run("key right");  // after the "x" of the first paragraph
    TABLEGRIDSTR* held = MakeGrid(t.d, c.grid, c.left, c.top);
    ASSERT_NE(held, nullptr);
    HoldGrid(t.d, held);
    const std::string before = t.s.Text();

    ASSERT_EQ(txtPasteTableGrid(&t.s.v), 1);
    std::vector<TABLEOBJSTR*> tables = Tables(t.s.l.s);
    ASSERT_EQ(tables.size(), 1u);
    TABLEOBJSTR* table = tables[0];
    EXPECT_TRUE(table->flags & OF_INLINE);
    EXPECT_EQ(table->holdingStore, t.s.l.s);
    ASSERT_NE(table->grid, held) << "the table has a copy of its own";
    EXPECT_EQ(table->grid->owner, table);
    EXPECT_EQ(Shape(table->grid), Shape(c.grid));
    EXPECT_EQ(table->holdingParagraph->length, c.grid.size() * TC_OBJECT_UNITS);
    // The caret is in the new table's first cell.
    EXPECT_EQ(t.s.v.cellGrid, table->grid);
    EXPECT_EQ(t.s.v.currentObject, table);
    // The clipboard still holds its grid: a second paste makes a second
    // table.
    EXPECT_EQ(txtInternalClipboard()->kind, CLIP_GRID);
    EXPECT_EQ(txtInternalClipboard()->data, held);
    EXPECT_EQ(Shape(held), Shape(c.grid));
    // Laid out as the story lays it out, every row stands where the
    // first does, whatever table the cells were cut from.
    ASSERT_TRUE(txtFormatStoreFully(t.s.l.s, &t.s.v, 1));
    std::string why;
    EXPECT_EQ(txtCheckGridInvariants(table->grid, &why), 1) << why;
    for (int32_t r = 1; r < table->grid->rows; ++r) {
      const TABLEROWSTR& row = table->grid->rowArray[r];
      EXPECT_EQ(row.left, table->grid->rowArray[0].left) << "row " << r;
      EXPECT_EQ(row.firstCell[0].x, table->grid->rowArray[0].firstCell[0].x) << "row " << r;
    }
    t.CheckSaved(table, "pasted");

    // One Undo takes the table out and gives the story back its text;
    // Redo puts the same grid back.
    ASSERT_EQ(gxUndo(nullptr), 1);
    EXPECT_EQ(t.s.Text(), before);
    EXPECT_TRUE(Tables(t.s.l.s).empty());
    ASSERT_EQ(gxUndo(nullptr), 1);
    tables = Tables(t.s.l.s);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(Shape(tables[0]->grid), Shape(c.grid));
    txtClearClipboard(txtInternalClipboard());
  }
}

// Nothing that can be pasted as a table: the answer is 0 and the story,
// the clipboard and the undo store are as they were.
TEST(PasteTableGrid, WhatCannotBePastedChangesNothing) {
  const struct {
    const char* name;
    int32_t kind;    // the clipboard's kind
    int32_t rows;    // rows of the grid held (0: a grid without rows)
    bool inCell;     // the caret in a table's cell
  } cases[] = {
      {"an empty clipboard", CLIP_EMPTY, 0, false},
      {"objects, not cells", CLIP_OBJECT, 0, false},
      {"a grid without rows", CLIP_GRID, 0, false},
      {"more rows than a table holds", CLIP_GRID, TBL_MAX_ROWS + 1, false},
      {"the caret in a cell", CLIP_GRID, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    txtClearClipboard(txtInternalClipboard());
    TableSession t;
    t.s.Run("key right");
    if (c.inCell) {
      TABLEOBJSTR* existing = t.InlineTable({2, 2});
      ASSERT_NE(existing, nullptr);
      ASSERT_TRUE(txtFormatStoreFully(t.s.l.s, &t.s.v, 1));
      t.s.v.currentObject = existing;
      txtTableEnter(&t.s.v, existing, 0, TXTDIR_NONE);
      ASSERT_NE(t.s.v.editStore, t.s.l.s);
    }
    CLIPBOARDSTR* clip = txtInternalClipboard();
    if (c.kind == CLIP_GRID) {
      TABLEGRIDSTR* g = c.rows > 0 ? MakeGrid(t.d, GridSpec(static_cast<size_t>(c.rows), {{500, false}}), 0, 0)
                                   : txtAllocTableGrid(t.d, 1, 1);
      ASSERT_NE(g, nullptr);
      if (c.rows == 0) g->rows = 0;
      HoldGrid(t.d, g);
    } else if (c.kind == CLIP_OBJECT) {
      TABLEOBJSTR* free = t.FreeTable({1});
      clip->kind = CLIP_OBJECT;
      clip->data = free;
      clip->source = t.d;
      clip->count = 1;
    }
    const std::string before = t.s.Text();
    const size_t tablesBefore = Tables(t.s.l.s).size();
    const void* data = clip->data;
    gxClearUndo(nullptr);
    EXPECT_EQ(txtPasteTableGrid(&t.s.v), 0);
    EXPECT_EQ(t.s.Text(), before);
    EXPECT_EQ(Tables(t.s.l.s).size(), tablesBefore);
    EXPECT_EQ(clip->kind, c.kind);
    EXPECT_EQ(clip->data, data);
    if (c.kind == CLIP_GRID && c.rows == 0) static_cast<TABLEGRIDSTR*>(clip->data)->rows = 1;
    txtClearClipboard(clip);
  }
}
