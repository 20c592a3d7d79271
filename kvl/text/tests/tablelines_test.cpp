// A table under the strip's line and fill commands: its lines are the
// outer sides of its cells in row order, the bottom and right sides
// mirrored; changes reach exactly those sides (the shared border records
// are never edited in place, the lines inside the table stay) and its fill
// is the shade of all its cells.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "doc/fmtservices.h"
#include "gxmemman/pool.h"
#include "tablefixture.h"
#include "text/charsel.h"
#include "text/fmtstrip.h"
#include "text/objlines.h"

namespace {

using tablefixture::TableSession;

// Cell border box sides: 0 top, 1 bottom, 2 left, 3 right.
enum { kTop = 0, kBottom = 1, kLeft = 2, kRight = 3 };

// The table alone selected on page 0.
void SelectTable(TableSession& t, TABLEOBJSTR* table) {
  DOCUMENTSTR* d = t.d;
  table->next = d->pages[0].firstObject;
  table->previous = nullptr;
  if (table->next) table->next->previous = table;
  d->pages[0].firstObject = table;
  table->state = OS_SELECTED;
  t.s.v.currentPage = 0;
  t.s.v.currentObject = nullptr;
  t.s.v.selectedCount = 1;
  t.s.v.toolMode = 5;
}

const CELLBORDERSTR& Box(TableSession& t, TABLEOBJSTR* table, int32_t r, int32_t c) {
  return t.d->cellBorders.entries[table->grid->rowArray[r].firstCell[c].border];
}

// Gives every cell a border of its own whose side s is a single line of
// width 100 * n + s (n counts the cells from 1 in row order), so that a
// line tells which cell and side it came from.
void NumberSides(TableSession& t, TABLEOBJSTR* table) {
  TABLEGRIDSTR* g = table->grid;
  int32_t n = 0;
  for (int32_t r = 0; r < g->rows; ++r)
    for (int32_t c = 0; c < g->rowArray[r].cellCount; ++c) {
      ++n;
      CELLBORDERSTR b{};
      for (int32_t s = 0; s < 4; ++s) b.sides[s] = BORDERLINESTR{1, 0, {static_cast<uint16_t>(100 * n + s), 0, 0}};
      const int32_t index = docInternCellBorder(t.d, &b);
      ASSERT_GT(index, 0);
      g->rowArray[r].firstCell[c].border = static_cast<int16_t>(index);
    }
}

struct Seen {
  int32_t width;
  bool mirrored;
  bool operator==(const Seen&) const = default;
};

std::vector<Seen> Walk(TableSession& t, TABLEOBJSTR* table) {
  std::vector<Seen> out;
  const int32_t n = txtEditTableLines(
      t.d, table, [](BORDERLINESTR& l, bool m, void* c) { static_cast<std::vector<Seen>*>(c)->push_back({l.width[0], m}); },
      &out);
  EXPECT_EQ(n, static_cast<int32_t>(out.size()));
  return out;
}

TEST(TableLines, TheOuterSidesOfTheCellsInRowOrder) {
  struct Case {
    const char* name;
    std::vector<int32_t> rows;
    std::vector<Seen> lines;
  } cases[] = {
      {"one cell: left, top, bottom, right", {1}, {{102, false}, {100, false}, {101, true}, {103, true}}},
      {"2 x 2",
       {2, 2},
       {{102, false}, {100, false}, {200, false}, {203, true}, {302, false}, {301, true}, {401, true}, {403, true}}},
      {"rows of three and one cells",
       {3, 1},
       {{102, false}, {100, false}, {200, false}, {300, false}, {303, true}, {402, false}, {401, true}, {403, true}}},
      {"one column of three rows",
       {1, 1, 1},
       {{102, false}, {100, false}, {103, true}, {202, false}, {203, true}, {302, false}, {301, true}, {303, true}}},
  };
  for (const Case& c : cases) {
    TableSession t;
    TABLEOBJSTR* table = t.FreeTable(c.rows);
    NumberSides(t, table);
    const int32_t before = t.d->cellBorders.count;
    EXPECT_EQ(Walk(t, table), c.lines) << c.name;
    // Reading the lines interns nothing.
    EXPECT_EQ(t.d->cellBorders.count, before) << c.name;
  }
}

TEST(TableLines, CommandsChangeTheOuterLinesAndLeaveTheInnerOnes) {
  // A 3 x 3 table whose cells all share border 1 (single lines of 20).
  struct Case {
    const char* name;
    int32_t (*command)(VIEWSTR*, int32_t);
    int32_t value;
    BORDERLINESTR topLeft;      // a top or left side after the command
    BORDERLINESTR bottomRight;  // a bottom or right side (mirrored)
  } cases[] = {
      {"width preset 3", txtLineWidthCommand, 3, {1, 0, {33, 0, 0}}, {1, 0, {33, 0, 0}}},
      {"colour 5", txtLineColorCommand, 5, {1, 5, {20, 0, 0}}, {1, 5, {20, 0, 0}}},
      {"no line", txtLineColorCommand, -3, {0, 0, {20, 0, 0}}, {0, 0, {20, 0, 0}}},
      {"double", txtLineStyleCommand, 2, {2, 0, {20, 20, 20}}, {2, 0, {20, 20, 20}}},
      {"rising, turned on the mirrored sides", txtLineStyleCommand, 3, {2, 0, {20, 40, 60}}, {2, 0, {60, 40, 20}}},
      {"falling", txtLineStyleCommand, 4, {2, 0, {60, 40, 20}}, {2, 0, {20, 40, 60}}},
  };
  const BORDERLINESTR inner{1, 0, {20, 0, 0}};
  // Lines compare by what they draw: the widths a kind uses and, with a
  // line, its colour.
  auto same = [](const BORDERLINESTR& a, const BORDERLINESTR& b) {
    if (a.kind != b.kind) return false;
    if (a.kind == 0) return true;
    if (a.color != b.color || a.width[0] != b.width[0]) return false;
    return a.kind == 1 || (a.width[1] == b.width[1] && a.width[2] == b.width[2]);
  };
  for (const Case& c : cases) {
    TableSession t;
    TABLEOBJSTR* table = t.FreeTable({3, 3, 3});
    SelectTable(t, table);
    ASSERT_EQ(c.command(&t.s.v, c.value), 1) << c.name;
    for (int32_t r = 0; r < 3; ++r)
      for (int32_t col = 0; col < 3; ++col) {
        const CELLBORDERSTR& b = Box(t, table, r, col);
        const BORDERLINESTR* want[4] = {r == 0 ? &c.topLeft : &inner, r == 2 ? &c.bottomRight : &inner,
                                        col == 0 ? &c.topLeft : &inner, col == 2 ? &c.bottomRight : &inner};
        for (int32_t s = 0; s < 4; ++s)
          EXPECT_TRUE(same(b.sides[s], *want[s])) << c.name << ": cell " << r << "," << col << " side " << s << " is "
                                                  << int(b.sides[s].kind) << "/" << int(b.sides[s].color) << "/"
                                                  << b.sides[s].width[0] << "," << b.sides[s].width[1] << ","
                                                  << b.sides[s].width[2];
      }
    // The middle cell keeps the shared record, which is unchanged.
    EXPECT_EQ(table->grid->rowArray[1].firstCell[1].border, 1) << c.name;
    for (const BORDERLINESTR& l : t.d->cellBorders.entries[1].sides) EXPECT_TRUE(same(l, inner)) << c.name;
  }
}

TEST(TableLines, TheStripShowsATablesLinesAndFill) {
  TableSession t;
  TABLEOBJSTR* table = t.FreeTable({2, 2});
  SelectTable(t, table);
  FMTSUMMARYSTR part;
  // Rising lines: the bottom and right sides hold them falling, and all
  // eight read as one rising line of 17.
  ASSERT_EQ(txtLineWidthCommand(&t.s.v, 2), 1);
  ASSERT_EQ(txtLineStyleCommand(&t.s.v, 3), 1);
  ASSERT_EQ(txtFillColorCommand(&t.s.v, 4), 1);
  txtGetSelectionObjectAttributes(&t.s.v, &part);
  EXPECT_EQ(part.lineStyle, 3);
  EXPECT_EQ(part.lineWidth, 2);  // the bottom and right sides read as 17 too
  EXPECT_EQ(part.lineColour, 0);
  EXPECT_TRUE(part.seen & FSEEN_LINE);
  EXPECT_EQ(part.line.kind, 2);
  EXPECT_EQ(part.line.width[0], 17);
  EXPECT_EQ(part.line.width[1], 34);
  EXPECT_EQ(part.line.width[2], 51);
  EXPECT_EQ(part.fillColour, 4);
  EXPECT_EQ(txtStripLineStyleItems(&part), 5);

  // One outer line of another width: the width is mixed, the style not.
  CELLBORDERSTR b = Box(t, table, 0, 0);
  b.sides[kTop].width[0] = 33, b.sides[kTop].width[1] = 66, b.sides[kTop].width[2] = 99;
  table->grid->rowArray[0].firstCell[0].border = static_cast<int16_t>(docInternCellBorder(t.d, &b));
  txtGetSelectionObjectAttributes(&t.s.v, &part);
  EXPECT_EQ(part.lineWidth, INT32_MIN);
  EXPECT_EQ(part.lineStyle, 3);
  EXPECT_EQ(part.line.width[0], 0x8000);

  // One cell without fill: the fill colour is mixed.
  b = Box(t, table, 1, 1);
  b.shade.kind = 0;
  table->grid->rowArray[1].firstCell[1].border = static_cast<int16_t>(docInternCellBorder(t.d, &b));
  txtGetSelectionObjectAttributes(&t.s.v, &part);
  EXPECT_EQ(part.fillColour, 255);
}

TEST(TableLines, AFillReachesEveryCellAndNoFillTakesItAwayAgain) {
  TableSession t;
  TABLEOBJSTR* table = t.FreeTable({2, 3});
  SelectTable(t, table);
  ASSERT_EQ(txtFillColorCommand(&t.s.v, 4), 1);
  for (int32_t r = 0; r < 2; ++r)
    for (int32_t c = 0; c < 3 - r; ++c) {
      const SHADESTR& s = Box(t, table, r, c).shade;
      EXPECT_EQ((std::vector<int>{s.kind, s.value1, s.value2, s.color1, s.color2}), (std::vector<int>{1, 100, 0, 4, 7}))
          << r << "," << c;
      // The lines stay single lines of 20.
      for (const BORDERLINESTR& l : Box(t, table, r, c).sides) EXPECT_EQ(l.width[0], 20);
    }
  EXPECT_EQ(txtStripFillColour(), 4);
  // No fill: every cell's shade of kind none (the document keeps one
  // record for all shades without fill), the lines as they were.
  ASSERT_EQ(txtFillColorCommand(&t.s.v, -3), 1);
  for (int32_t r = 0; r < 2; ++r)
    for (int32_t c = 0; c < 3 - r; ++c) {
      EXPECT_EQ(Box(t, table, r, c).shade.kind, 0) << r << "," << c;
      for (const BORDERLINESTR& l : Box(t, table, r, c).sides) EXPECT_EQ(l.width[0], 20);
    }
  FMTSUMMARYSTR part;
  txtGetSelectionObjectAttributes(&t.s.v, &part);
  EXPECT_EQ(part.fillColour, -3);
  EXPECT_EQ(txtStripFillColour(), 4);
}

// A table read from a damaged file: a cell whose border index lies outside
// the document's table, a row without cells. The strip reads and changes
// it without touching memory it does not own; the bad cell takes a border
// of its own.
TEST(TableLines, CellsWithBadBordersAndEmptyRowsAreSafe) {
  for (int16_t bad : {int16_t{-7}, int16_t{30000}}) {
    TableSession t;
    TABLEOBJSTR* table = t.FreeTable({2, 2});
    SelectTable(t, table);
    table->grid->rowArray[0].firstCell[1].border = bad;
    FMTSUMMARYSTR part;
    txtGetSelectionObjectAttributes(&t.s.v, &part);
    ASSERT_EQ(txtLineColorCommand(&t.s.v, 5), 1);
    ASSERT_EQ(txtLineWidthCommand(&t.s.v, 7), 1);
    ASSERT_EQ(txtLineStyleCommand(&t.s.v, 4), 1);
    ASSERT_EQ(txtFillColorCommand(&t.s.v, 3), 1);
    const int16_t now = table->grid->rowArray[0].firstCell[1].border;
    ASSERT_GE(now, 0) << bad;
    ASSERT_LT(now, t.d->cellBorders.count) << bad;
    EXPECT_EQ(Box(t, table, 0, 1).sides[kTop].color, 5) << bad;
    txtGetSelectionObjectAttributes(&t.s.v, &part);
    EXPECT_EQ(part.lineColour, 5) << bad;
    EXPECT_EQ(part.fillColour, 3) << bad;
  }
  // A table without cells, a row without cells: nothing to read or change.
  TableSession t;
  TABLEOBJSTR* table = t.FreeTable({2, 2});
  SelectTable(t, table);
  table->grid->rowArray[1].cellCount = 0;
  EXPECT_EQ(txtLineStyleCommand(&t.s.v, 3), 1);
  EXPECT_EQ(txtFillColorCommand(&t.s.v, 2), 1);
  TABLEGRIDSTR* grid = table->grid;
  table->grid = nullptr;
  FMTSUMMARYSTR part;
  txtGetSelectionObjectAttributes(&t.s.v, &part);
  EXPECT_EQ(txtLineWidthCommand(&t.s.v, 2), 1);
  EXPECT_EQ(txtFillColorCommand(&t.s.v, -3), 1);
  table->grid = grid;
}

// The document's cell-border table grown to `size` entries unlike any
// other, so that once it holds 0x7FFF no new border can be stored: the
// table cannot grow, as when memory runs out.
void FillBorderTable(TableSession& t, int32_t size) {
  auto& table = t.d->cellBorders;
  auto* e = static_cast<CELLBORDERSTR*>(vpRealloc(table.entries, static_cast<uint32_t>(size) * sizeof(CELLBORDERSTR)));
  ASSERT_NE(e, nullptr);
  for (int32_t i = table.count; i < size; ++i) {
    e[i] = CELLBORDERSTR{};
    e[i].sides[kRight] = BORDERLINESTR{1, 9, {static_cast<uint16_t>(i), 0, 0}};
  }
  table.entries = e;
  table.count = size;
}

// Room for one new border only: the first cell's change is stored, the
// second's is not. The command answers 0 and the table keeps every cell's
// old border (no cell half changed); a rectangle selected with it takes
// the change all the same.
TEST(TableLines, AChangeThatCannotBeStoredLeavesTheTableAsItWasAndAnswers0) {
  const struct {
    const char* what;
    int32_t (*command)(VIEWSTR*, int32_t);
    int32_t value;
  } cases[] = {
      {"line colour", txtLineColorCommand, 5}, {"line width", txtLineWidthCommand, 6},
      {"line style", txtLineStyleCommand, 2},  {"no line", txtLineColorCommand, -3},
      {"fill colour", txtFillColorCommand, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TableSession t;
    TABLEOBJSTR* table = t.FreeTable({2, 2});
    SHAPEOBJSTR rect{};
    rect.type = OBJ_RECTANGLE;
    rect.page = -1;
    rect.state = OS_SELECTED;
    rect.outline = BORDERLINESTR{1, 0, {17, 0, 0}};
    rect.fill = SHADESTR{0, 0, 100, 100, 0, 7};
    SelectTable(t, table);
    table->next = &rect;
    rect.previous = table;
    t.s.v.selectedCount = 2;
    // Two cells unlike each other, so that each needs a border of its own.
    table->grid->rowArray[0].firstCell[1].border = 0;
    FillBorderTable(t, 0x7FFE);
    std::vector<int16_t> before;
    for (int32_t r = 0; r < 2; ++r)
      for (int32_t k = 0; k < 2; ++k) before.push_back(table->grid->rowArray[r].firstCell[k].border);
    const SHADESTR rectFill = rect.fill;
    const BORDERLINESTR rectLine = rect.outline;

    EXPECT_EQ(c.command(&t.s.v, c.value), 0);

    std::vector<int16_t> after;
    for (int32_t r = 0; r < 2; ++r)
      for (int32_t k = 0; k < 2; ++k) after.push_back(table->grid->rowArray[r].firstCell[k].border);
    EXPECT_EQ(after, before);
    const bool fill = c.command == txtFillColorCommand;
    EXPECT_NE(std::memcmp(fill ? static_cast<const void*>(&rect.fill) : &rect.outline,
                          fill ? static_cast<const void*>(&rectFill) : &rectLine,
                          fill ? sizeof rectFill : sizeof rectLine),
              0)
        << "the rectangle is changed";
    // With room again the same command goes through.
    t.d->cellBorders.count = 2;
    EXPECT_EQ(c.command(&t.s.v, c.value), 1);
  }
}

}  // namespace
