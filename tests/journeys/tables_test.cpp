// Tables on a label as a user sees them: the sample project's table drawn
// by the render tool with its cell border, and a table given borders on
// every cell and a nested grid, saved twice through the designer's save,
// reopened and rendered, with the lines checked where they cross. Pixel
// places come from the table's geometry in the reopened document; the
// render is one device pixel a design unit, so every line checked is at
// least 20 pixels wide and a point 5 pixels inside it is exact.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "canvas/paint.h"
#include "doc/fmttables.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "gxmemman/pool.h"
#include "gxwin/colortab.h"
#include "pngread.h"
#include "printer_tools.h"
#include "render.h"
#include "samplejourney.h"
#include "edit/tablecells.h"
#include "text/tablegrid.h"
#include "text/tablestruct.h"
#include "canvas/objscript.h"
#include "designs/designs.h"
#include "text/tablelayout.h"
#include "text/textenter.h"
#include "windows/tests/shellboard.h"

namespace {

std::string Bin(const char* program) { return std::string(KV_BIN_DIR) + "/" + program; }

TABLEOBJSTR* FindTable(DOCUMENTSTR* d) {
  for (int32_t p = 0; p < d->pageCount; ++p)
    for (OBJECTSTR* o = d->pages[p].firstObject; o; o = o->next)
      if (o->type == OBJ_TABLE) return static_cast<TABLEOBJSTR*>(o);
  return nullptr;
}

// A new border box of the document: single black lines of 24 on every
// side; its index, or -1 when the table cannot grow.
int16_t AddSingleLineBox(DOCUMENTSTR* d) {
  DOCTABLE<CELLBORDERSTR>& boxes = d->cellBorders;
  auto* grown = static_cast<CELLBORDERSTR*>(
      vpRealloc(boxes.entries, static_cast<uint32_t>(boxes.count + 1) * sizeof(CELLBORDERSTR)));
  if (!grown) return -1;
  boxes.entries = grown;
  CELLBORDERSTR& box = boxes.entries[boxes.count];
  box = CELLBORDERSTR{};
  for (BORDERLINESTR& l : box.sides) l = BORDERLINESTR{1, 0, {24, 0, 0}};
  return static_cast<int16_t>(boxes.count++);
}

// A colour index's value as an image pixel (0x00BBGGRR).
uint32_t ColourOf(DOCUMENTSTR* d, int32_t index) {
  const auto* table = static_cast<const GXCOLORTAB*>(d->colours.entries);
  return index >= 0 && index < d->colours.count ? table[index].rgb : 0;
}

class TableJourney : public SampleJourney {
 protected:
  TableJourney() : SampleJourney("table-journey") {}
  // Renders a rectangle of page 0 of a project at one pixel a design unit
  // (the print pass); the image, or null. The image's (0, 0) is (x, y).
  HDC Render(const std::string& name, int32_t x, int32_t y, int32_t w, int32_t h) {
    const std::string png = dir_ + "/" + name + ".png";
    const std::string command = Bin("kvrender") + " --dpi 1200 --print --page 0 --rect " + std::to_string(x) + " " +
                                std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h) + " '" +
                                dir_ + "/" + name + "' '" + png + "' > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return nullptr;
    return LoadPngImage(png);
  }
};

// The sample's table has a text cell and, right of it, a cell holding a
// nested grid whose border box draws a double top line of 17 + 33 + 50 in
// colour 3; the left cell draws no line.
TEST_F(TableJourney, TheSampleTableIsDrawn) {
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/summer.kvd", sample_));
  // The table's place as the render tool lays the project out.
  std::string error;
  kvrender::Loaded* laid = kvrender::LoadDocument(dir_ + "/summer.kvd", false, &error);
  ASSERT_NE(laid, nullptr) << error;
  DOCUMENTSTR* d = kvrender::Document(laid);
  TABLEOBJSTR* t = FindTable(d);
  ASSERT_NE(t, nullptr);
  ASSERT_TRUE(t->grid && t->grid->rows == 1 && t->grid->rowArray[0].cellCount == 2);
  const TABLEROWSTR row = t->grid->rowArray[0];
  const TABLECELLSTR left = row.firstCell[0], right = row.firstCell[1];
  // Laid out from the content corner: the row at y + top margin, the right
  // cell after the left one.
  EXPECT_EQ(row.top, t->y + t->marginTop);
  EXPECT_EQ(right.x, t->x + t->marginLeft + left.width);
  ASSERT_TRUE(right.border >= 0 && right.border < d->cellBorders.count);
  const BORDERLINESTR top = d->cellBorders.entries[right.border].sides[0];
  ASSERT_EQ(top.kind, 2);
  ASSERT_EQ(top.width[0], 17);
  ASSERT_EQ(top.width[1], 33);
  const uint32_t ink = ColourOf(d, top.color);
  const int32_t x0 = t->x, y0 = t->y, w = t->width, h = std::max(t->height, 400);
  kvrender::FreeDocument(laid);
  HDC image = Render("summer.kvd", x0, y0, w, h);
  ASSERT_NE(image, nullptr);
  const int32_t mid = right.x + right.width / 2 - x0;
  EXPECT_EQ(gxGetPixel(image, mid, row.top + 8 - y0), ink) << "the first stroke of the double line";
  EXPECT_NE(gxGetPixel(image, mid, row.top + 17 + 16 - y0), ink) << "the gap";
  EXPECT_EQ(gxGetPixel(image, mid, row.top + 17 + 33 + 25 - y0), ink) << "the second stroke";
  EXPECT_NE(gxGetPixel(image, left.x + left.width / 2 - x0, row.top + 8 - y0), ink) << "the left cell draws none";
  gxDeleteDC(image);
}

// Every cell of the sample's table and of a nested 2 x 2 grid in its right
// cell takes single black lines of 24; the project is saved, saved again
// and reopened, and its render shows the lines and their crossings.
TEST_F(TableJourney, BorderedTableWithANestedGridCrossesItsLines) {
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/summer.kvd", sample_));
  {
    VIEWSTR* v = Open(dir_ + "/summer.kvd");
    ASSERT_NE(v, nullptr);
    DOCUMENTSTR* d = v->document;
    TABLEOBJSTR* t = FindTable(d);
    ASSERT_NE(t, nullptr);
    const int16_t index = AddSingleLineBox(d);
    ASSERT_GE(index, 0);
    TABLEROWSTR& row = t->grid->rowArray[0];
    for (int32_t c = 0; c < row.cellCount; ++c) row.firstCell[c].border = index;
    TABLECELLSTR& holder = row.firstCell[1];
    ASSERT_EQ(holder.flags & TCF_KIND, TCF_GRID);
    auto* nested = static_cast<TABLEGRIDSTR*>(holder.content);
    // The nested grid: a second column and a second row, through the
    // table's own structure operations.
    ASSERT_EQ(txtInsertTableColumns(v, t, nested, 0, 0, 1, 0), 1);
    ASSERT_EQ(txtInsertTableRows(v, t, nested, 0, 0, 1, TBL_ROWS_AT_END, 0), 1);
    ASSERT_EQ(nested->rows, 2);
    for (int32_t i = 0; i < nested->cells; ++i) {
      nested->cellArray[i].border = index;
      nested->cellArray[i].width = static_cast<int16_t>(holder.width / 2 - 12);
    }
    std::string why;
    ASSERT_EQ(txtCheckGridInvariants(t->grid, &why), 1) << why;
    ASSERT_EQ(Save(v, dir_ + "/bordered.kvd"), 1);
    ASSERT_EQ(Save(v, dir_ + "/bordered.kvd"), 1);
  }
  VIEWSTR* v = Open(dir_ + "/bordered.kvd");
  ASSERT_NE(v, nullptr);
  std::string why;
  ASSERT_NE(FindTable(v->document), nullptr);
  ASSERT_EQ(txtCheckGridInvariants(FindTable(v->document)->grid, &why), 1) << why;
  // The places of the lines as the render tool lays the project out.
  std::string error;
  kvrender::Loaded* laid = kvrender::LoadDocument(dir_ + "/bordered.kvd", false, &error);
  ASSERT_NE(laid, nullptr) << error;
  struct Free {
    kvrender::Loaded* l;
    ~Free() { kvrender::FreeDocument(l); }
  } freeLaid{laid};
  TABLEOBJSTR* t = FindTable(kvrender::Document(laid));
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(txtCheckGridInvariants(t->grid, &why), 1) << why;
  const TABLEROWSTR& row = t->grid->rowArray[0];
  ASSERT_EQ(row.cellCount, 2);
  const TABLECELLSTR& left = row.firstCell[0];
  const TABLECELLSTR& right = row.firstCell[1];
  ASSERT_EQ(right.flags & TCF_KIND, TCF_GRID);
  const auto* nested = static_cast<const TABLEGRIDSTR*>(right.content);
  ASSERT_EQ(nested->rows, 2);
  ASSERT_EQ(nested->rowArray[0].cellCount, 2);
  const int32_t x0 = t->x, y0 = t->y;
  HDC image = Render("bordered.kvd", x0, y0, t->width + 40, t->height + 40);
  ASSERT_NE(image, nullptr);
  const uint32_t black = 0;
  auto at = [&](int32_t x, int32_t y) { return gxGetPixel(image, x - x0, y - y0); };
  const int32_t top = row.top, bottom = row.top + row.height;
  const TABLEROWSTR& n0 = nested->rowArray[0];
  const TABLEROWSTR& n1 = nested->rowArray[1];
  const TABLECELLSTR& n01 = n0.firstCell[1];
  struct Case {
    int32_t x, y;
    bool ink;
    const char* what;
  } cases[] = {
      {left.x + 5, top + 5, true, "outer top-left corner"},
      {right.x + 5, top + 5, true, "the inner line meets the top line"},
      {right.x + 5, (top + bottom) / 2, true, "the line between the cells"},
      {right.x + right.width - 5, bottom - 5, true, "outer bottom-right corner"},
      {left.x + left.width / 2, (top + bottom) / 2, false, "inside the text cell"},
      {n01.x + 5, n0.top + 5, true, "nested: the inner line meets the top line"},
      {n01.x + 5, n1.top + 5, true, "nested: the crossing of the inner lines"},
      {n01.x + n01.width / 2, n1.top + 5, true, "nested: the second row's top line"},
      {n01.x + n01.width / 2, (n0.top + n1.top) / 2 + 12, false, "inside a nested cell"},
  };
  for (const Case& c : cases) {
    const uint32_t px = at(c.x, c.y);
    if (c.ink) EXPECT_EQ(px, black) << c.what << " at " << c.x << "," << c.y;
    else EXPECT_NE(px, black) << c.what << " at " << c.x << "," << c.y;
  }
  gxDeleteDC(image);
}

// A nested grid in a cell that draws lines keeps its cells' widths when the
// project is reopened and saved over and over: each open lays the grid out
// inside the holder's lines, so nothing may shrink on the way. The holder
// draws 24-unit lines left and right.
TEST_F(TableJourney, NestedGridInALinedCellKeepsItsWidthsAcrossReopens) {
  // The file keeps the path it was opened from: every round opens the same
  // path, a copy of what the round before saved.
  const std::string path = dir_ + "/nested.kvd", saved = dir_ + "/saved.kvd";
  ASSERT_TRUE(kvtest::WriteFile(path, sample_));
  auto widths = [](VIEWSTR* v) {
    std::vector<int32_t> w;
    TABLEOBJSTR* t = FindTable(v->document);
    if (!t || !t->grid || t->grid->rows < 1 || t->grid->rowArray[0].cellCount < 2) return w;
    const TABLECELLSTR& holder = t->grid->rowArray[0].firstCell[1];
    if ((holder.flags & TCF_KIND) != TCF_GRID) return w;
    const auto* nested = static_cast<const TABLEGRIDSTR*>(holder.content);
    w.push_back(holder.width);
    w.push_back(nested->width);
    for (int32_t i = 0; i < nested->cells; ++i) w.push_back(nested->cellArray[i].width);
    return w;
  };
  // Each round closes its document, so the next open reads the file again.
  auto close = [this](VIEWSTR* v) {
    views_.erase(std::find(views_.begin(), views_.end(), v));
    winFreeLoadedDocument(v);
  };
  std::vector<int32_t> first;
  {
    VIEWSTR* v = Open(path);
    ASSERT_NE(v, nullptr);
    DOCUMENTSTR* d = v->document;
    TABLEOBJSTR* t = FindTable(d);
    ASSERT_NE(t, nullptr);
    const int16_t index = AddSingleLineBox(d);
    ASSERT_GE(index, 0);
    TABLECELLSTR& holder = t->grid->rowArray[0].firstCell[1];
    ASSERT_EQ(holder.flags & TCF_KIND, TCF_GRID);
    holder.border = index;
    auto* nested = static_cast<TABLEGRIDSTR*>(holder.content);
    ASSERT_EQ(txtInsertTableColumns(v, t, nested, 0, 0, 1, 0), 1);
    ASSERT_EQ(nested->rowArray[0].cellCount, 2);
    // A narrow and a wide nested cell share the holder; laid out once, as
    // the designer shows it, they shrink to the room inside the holder's new
    // lines: 36 and 1,044 of 1,080 become 34 and 998 of 1,032. Widths that
    // are scaled down and back up on every open drift by their rounding.
    ASSERT_EQ(holder.width, 1080);
    nested->cellArray[0].width = 36;
    nested->cellArray[1].width = 1044;
    ASSERT_EQ(objRelayout(d, t, -1, 0, 1, 1, 0), 1);
    first = widths(v);
    ASSERT_GE(first.size(), 4u);
    ASSERT_EQ(first, (std::vector<int32_t>{1080, 1032, 34, 998}));
    ASSERT_EQ(Save(v, saved), 1);
    close(v);
  }
  std::string previous = kvtest::ReadFile(saved);
  for (int32_t round = 1; round <= 4; ++round) {
    ASSERT_TRUE(kvtest::WriteFile(path, previous));
    VIEWSTR* v = Open(path);
    ASSERT_NE(v, nullptr);
    std::string why;
    ASSERT_EQ(txtCheckGridInvariants(FindTable(v->document)->grid, &why), 1) << why;
    EXPECT_EQ(widths(v), first) << "reopen " << round;
    ASSERT_EQ(Save(v, saved), 1);
    const std::string bytes = kvtest::ReadFile(saved);
    size_t at = 0;
    while (at < bytes.size() && at < previous.size() && bytes[at] == previous[at]) ++at;
    EXPECT_TRUE(bytes == previous) << "the saved bytes changed on reopen " << round << " from offset " << at
                                   << " of " << bytes.size() << " / " << previous.size();
    previous = bytes;
    close(v);
  }
}

// The table inline in a text frame's story and its anchor paragraph, or
// null.
TABLEOBJSTR* InlineTableOf(DOCUMENTSTR* d, PARAGRAPHSTR** anchor) {
  for (int32_t p = 0; p < d->pageCount; ++p)
    for (OBJECTSTR* o = d->pages[p].firstObject; o; o = o->next) {
      if (o->type != OBJ_TEXTFRAME) continue;
      for (PARAGRAPHSTR* q = static_cast<TEXTFRAMESTR*>(o)->store ? static_cast<TEXTFRAMESTR*>(o)->store->first
                                                                     : nullptr;
           q; q = q->next)
        if ((q->flags & PF_TABLE) && q->text)
          if (OBJECTSTR* t = objInlineObject(d, q->text)) {
            *anchor = q;
            return static_cast<TABLEOBJSTR*>(t);
          }
    }
  return nullptr;
}

std::u16string CellText(const TABLEGRIDSTR* g, int32_t r, int32_t c) {
  const TABLECELLSTR& cell = g->rowArray[r].firstCell[c];
  if ((cell.flags & TCF_KIND) != TCF_STORE || !cell.content) return u"";
  const PARAGRAPHSTR* p = static_cast<TEXTSTORESTR*>(cell.content)->first;
  return std::u16string(reinterpret_cast<const char16_t*>(p->text), p->length);
}

// A track list typed into a table inserted into the title frame with the
// editing tool: the Insert Table command at the end of the frame's text
// (two rows of two cells asked in the dialog), titles and times typed cell
// by cell, Tab in the last cell adding a third row; saved, saved again by
// a second run, reopened. A row is then deleted and the project saved and
// reopened again; its render shows the cells' text inside the frame.
TEST_F(TableJourney, TrackListTypedIntoAFramesTable) {
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/summer.kvd", sample_));
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/answers.txt", "dialog 2018: set 0 2; set 1 2; ok\n"));
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/edit.txt",
                                "key ctrl+end\n"
                                "key enter\n"
                                "command 590\n"
                                "type One\nkey tab\ntype 3:15\nkey tab\n"
                                "type Two\nkey tab\ntype 4:01\nkey tab\n"
                                "type Three\nkey tab\ntype 2:50\n"
                                "dump\n"));
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/look.txt", "dump\n"));
  const std::string first = kvtest::printer::Output("GX_SCRIPT='" + dir_ + "/answers.txt' " + Bin("kvedit") + " '" +
                                                    dir_ + "/summer.kvd' '" + dir_ + "/edit.txt' '" + dir_ +
                                                    "/a.kvd' --frame 1");
  EXPECT_NE(first.find("text: |2:50|"), std::string::npos) << first;
  EXPECT_NE(first.find("saved " + dir_ + "/a.kvd"), std::string::npos) << first;
  const std::string second = kvtest::printer::Output(Bin("kvedit") + " '" + dir_ + "/a.kvd' '" + dir_ +
                                                     "/look.txt' '" + dir_ + "/b.kvd' --frame 1");
  EXPECT_NE(second.find("saved " + dir_ + "/b.kvd"), std::string::npos) << second;

  const std::vector<std::vector<std::u16string>> typed = {
      {u"One", u"3:15"}, {u"Two", u"4:01"}, {u"Three", u"2:50"}};
  {
    VIEWSTR* v = Open(dir_ + "/b.kvd");
    ASSERT_NE(v, nullptr);
    PARAGRAPHSTR* anchor = nullptr;
    TABLEOBJSTR* t = InlineTableOf(v->document, &anchor);
    ASSERT_NE(t, nullptr);
    std::string why;
    ASSERT_EQ(txtCheckGridInvariants(t->grid, &why), 1) << why;
    ASSERT_EQ(t->grid->rows, 3);
    for (int32_t r = 0; r < 3; ++r)
      for (int32_t c = 0; c < 2; ++c) EXPECT_TRUE(CellText(t->grid, r, c) == typed[r][c]) << r << "," << c;
    EXPECT_EQ(anchor->length, 3u * TC_OBJECT_UNITS);
    // Delete the middle row.
    v->currentObject = t;
    v->selectionMode = 2;
    v->cellGrid = t->grid;
    v->cellRows = v->cellEndRow = 1;
    v->cellColumns = 0;
    v->cellEndColumn = 1;
    CLIPBOARDSTR clip{};
    ASSERT_EQ(docCutCopyCells(v->document, v, 2, &clip), 1);
    ASSERT_EQ(txtCheckGridInvariants(t->grid, &why), 1) << why;
    ASSERT_EQ(Save(v, dir_ + "/c.kvd"), 1);
  }
  VIEWSTR* v = Open(dir_ + "/c.kvd");
  ASSERT_NE(v, nullptr);
  PARAGRAPHSTR* anchor = nullptr;
  TABLEOBJSTR* t = InlineTableOf(v->document, &anchor);
  ASSERT_NE(t, nullptr);
  std::string why;
  ASSERT_EQ(txtCheckGridInvariants(t->grid, &why), 1) << why;
  ASSERT_EQ(t->grid->rows, 2);
  EXPECT_TRUE(CellText(t->grid, 0, 0) == u"One");
  EXPECT_TRUE(CellText(t->grid, 1, 0) == u"Three");
  EXPECT_EQ(anchor->length, 2u * TC_OBJECT_UNITS);

  // The render shows ink inside the first cell's text area, placed as the
  // render tool lays the project out.
  std::string error;
  kvrender::Loaded* laid = kvrender::LoadDocument(dir_ + "/c.kvd", false, &error);
  ASSERT_NE(laid, nullptr) << error;
  PARAGRAPHSTR* laidAnchor = nullptr;
  TABLEOBJSTR* laidTable = InlineTableOf(kvrender::Document(laid), &laidAnchor);
  ASSERT_NE(laidTable, nullptr);
  const TABLECELLSTR& cell = laidTable->grid->rowArray[0].firstCell[0];
  ASSERT_EQ(cell.flags & TCF_KIND, TCF_STORE);
  const LAYOUTENTRYSTR e = static_cast<TEXTSTORESTR*>(cell.content)->layout[0];
  // The cell's area stands in the frame's text, which is drawn from the
  // frame's content corner.
  TEXTSTORESTR* holder = laidTable->holdingStore;
  ASSERT_TRUE(holder && holder->owner && holder->layout);
  RECT content{};
  objGetRect(static_cast<OBJECTSTR*>(holder->owner), &content, 0);
  const int32_t ox = content.left - holder->layout[0].left, oy = content.top - holder->layout[0].top;
  kvrender::FreeDocument(laid);
  const int32_t w = std::max(1, e.right - e.left), h = 300;
  HDC image = Render("c.kvd", e.left + ox, e.top + oy, w, h);
  ASSERT_NE(image, nullptr);
  int32_t dark = 0;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const COLORREF c = gxGetPixel(image, x, y);
      if ((c & 0xFF) < 80 && ((c >> 8) & 0xFF) < 80 && ((c >> 16) & 0xFF) < 80) ++dark;
    }
  gxDeleteDC(image);
  EXPECT_GT(dark, 200) << "the text \"One\" shows in its cell at " << e.left << "," << e.top << " " << w;
}

// A table inserted into the title frame, then given through the dialogs
// what a user gives it: the whole table selected, the Borders command's
// box dialog sets a single line of 2 points in colour 3 (green) on its
// outer sides, and the cell dialog's shade button a solid fill of colour 6
// (yellow; the page behind is red).
// Saved, saved again by a second run and reopened; its render shows the
// outer line on all four sides of both rows and columns and through every
// place where the cells meet it, and the shade in every cell and where
// the four cells meet (no line was set between them). The frame's lines
// run beside the disc's hole: the rows still stand at the frame's left,
// inside it, one below the other.
TEST_F(TableJourney, OuterBorderAndShadeSetThroughTheDialogs) {
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/summer.kvd", sample_));
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/answers.txt",
                                "dialog 2018: set 0 2; set 1 2; ok\n"
                                "dialog 2019: set 6 1; set 2 3; ok\n"
                                "dialog 2015: press 20; ok\n"
                                "dialog 2031: set 0 6; ok\n"));
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/edit.txt",
                                "key ctrl+end\nkey enter\ncommand 590\n"
                                "command 614\ncommand 521\ncommand 610\n"));
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/look.txt", "dump\n"));
  const std::string first = kvtest::printer::Output("GX_SCRIPT='" + dir_ + "/answers.txt' " + Bin("kvedit") + " '" +
                                                    dir_ + "/summer.kvd' '" + dir_ + "/edit.txt' '" + dir_ +
                                                    "/a.kvd' --frame 1");
  EXPECT_NE(first.find("saved " + dir_ + "/a.kvd"), std::string::npos) << first;
  const std::string second = kvtest::printer::Output(Bin("kvedit") + " '" + dir_ + "/a.kvd' '" + dir_ +
                                                     "/look.txt' '" + dir_ + "/b.kvd' --frame 1");
  EXPECT_NE(second.find("saved " + dir_ + "/b.kvd"), std::string::npos) << second;

  // The stored borders: the outer sides of the 2 x 2 grid carry the line,
  // the sides between the cells none, every cell the shade.
  {
    VIEWSTR* v = Open(dir_ + "/b.kvd");
    ASSERT_NE(v, nullptr);
    DOCUMENTSTR* d = v->document;
    PARAGRAPHSTR* anchor = nullptr;
    TABLEOBJSTR* t = InlineTableOf(d, &anchor);
    ASSERT_NE(t, nullptr);
    std::string why;
    ASSERT_EQ(txtCheckGridInvariants(t->grid, &why), 1) << why;
    ASSERT_EQ(t->grid->rows, 2);
    for (int32_t r = 0; r < 2; ++r)
      for (int32_t c = 0; c < 2; ++c) {
        const TABLECELLSTR& cell = t->grid->rowArray[r].firstCell[c];
        ASSERT_TRUE(cell.border >= 0 && cell.border < d->cellBorders.count);
        const CELLBORDERSTR& box = d->cellBorders.entries[cell.border];
        const bool outer[4] = {r == 0, r == 1, c == 0, c == 1};  // top, bottom, left, right
        for (int32_t side = 0; side < 4; ++side) {
          const BORDERLINESTR& l = box.sides[side];
          if (outer[side]) {
            EXPECT_EQ(l.kind, 1) << r << "," << c << " side " << side;
            EXPECT_EQ(l.width[0], 33) << r << "," << c << " side " << side;
            EXPECT_EQ(l.color, 3) << r << "," << c << " side " << side;
          } else {
            EXPECT_EQ(l.kind, 0) << r << "," << c << " side " << side;
          }
        }
        EXPECT_EQ(box.shade.kind, 1) << r << "," << c;
        EXPECT_EQ(box.shade.color1, 6) << r << "," << c;
      }
  }

  std::string error;
  kvrender::Loaded* laid = kvrender::LoadDocument(dir_ + "/b.kvd", false, &error);
  ASSERT_NE(laid, nullptr) << error;
  struct Free {
    kvrender::Loaded* l;
    ~Free() { kvrender::FreeDocument(l); }
  } freeLaid{laid};
  DOCUMENTSTR* d = kvrender::Document(laid);
  PARAGRAPHSTR* anchor = nullptr;
  TABLEOBJSTR* t = InlineTableOf(d, &anchor);
  ASSERT_NE(t, nullptr);
  const uint32_t ink = ColourOf(d, 3), shade = ColourOf(d, 6);
  ASSERT_NE(ink, shade);
  // The grid's places are in the frame's text, which is drawn from the
  // frame's content corner.
  TEXTSTORESTR* holder = t->holdingStore;
  ASSERT_TRUE(holder && holder->owner && holder->layout);
  RECT content{};
  objGetRect(static_cast<OBJECTSTR*>(holder->owner), &content, 0);
  const int32_t ox = content.left, oy = content.top;
  // The table stands in the frame: both rows at the frame's left, one
  // below the other, as wide as the frame's content (the disc's hole
  // beside the title's lines does not push the rows aside).
  const TABLEROWSTR& r0 = t->grid->rowArray[0];
  const TABLEROWSTR& r1 = t->grid->rowArray[1];
  ASSERT_EQ(r0.cellCount, 2);
  ASSERT_EQ(r1.cellCount, 2);
  EXPECT_EQ(r0.left, 0) << "the title frame's text has no inset";
  EXPECT_EQ(r1.left, r0.left);
  EXPECT_EQ(r1.top, r0.top + r0.height);
  const int32_t contentWidth = content.right - content.left;
  const TABLECELLSTR& c00 = r0.firstCell[0];
  const TABLECELLSTR& c01 = r0.firstCell[1];
  EXPECT_GE(c00.x, 0);
  EXPECT_LE(c01.x + c01.width, contentWidth) << "the table ends inside the frame";
  const int32_t left = c00.x, middle = c01.x, right = c01.x + c01.width;
  const int32_t top = r0.top, between = r1.top, bottom = r1.top + r1.height;
  EXPECT_EQ(r1.firstCell[1].x, middle) << "the rows are aligned";
  const int32_t x0 = left + ox, y0 = top + oy;
  HDC image = Render("b.kvd", x0, y0, right - left, bottom - top);
  ASSERT_NE(image, nullptr);
  auto at = [&](int32_t x, int32_t y) { return gxGetPixel(image, x + ox - x0, y + oy - y0); };
  // The title and both rows fit the frame's 1,200 units.
  EXPECT_LE(bottom, content.bottom - content.top) << "the last row fits the frame";
  // The outer line is 33 wide: the top grows down from the top, the
  // bottom up from the bottom, the left right from the left and the right
  // left from the right. No line was set between the cells, so where the
  // inner lines would meet the outer ones the outer line runs on, and
  // where they would cross each other the shade shows.
  // Inside the first column the points stay left of the sample's own
  // table, which lies over the frame from 1,200 units in.
  const int32_t in = 10, mid0 = left + 300, mid1 = (middle + right) / 2;
  const int32_t row0 = (top + between) / 2, row1 = (between + bottom) / 2;
  const struct {
    int32_t x, y;
    uint32_t colour;
    const char* what;
  } cases[] = {
      {left + in, top + in, ink, "top-left corner"},
      {right - in, top + in, ink, "top-right corner"},
      {left + in, bottom - in, ink, "bottom-left corner"},
      {right - in, bottom - in, ink, "bottom-right corner"},
      {middle, top + in, ink, "the top line over the cells' meeting"},
      {middle, bottom - in, ink, "the bottom line under the cells' meeting"},
      {left + in, between, ink, "the left line across the rows' meeting"},
      {right - in, between, ink, "the right line across the rows' meeting"},
      {mid0, top + in, ink, "top line, first column"},
      {mid1, top + in, ink, "top line, second column"},
      {mid0, bottom - in, ink, "bottom line, first column"},
      {mid1, bottom - in, ink, "bottom line, second column"},
      {left + in, row0, ink, "left line, first row"},
      {left + in, row1, ink, "left line, second row"},
      {right - in, row0, ink, "right line, first row"},
      {right - in, row1, ink, "right line, second row"},
      {mid0, row0, shade, "inside (0,0)"},
      {mid1, row0, shade, "inside (0,1)"},
      {mid0, row1, shade, "inside (1,0)"},
      {mid1, row1, shade, "inside (1,1)"},
      {middle, between, shade, "where the cells meet: no lines"},
      {mid0, bottom - 50, shade, "just above the bottom line"},
      {right - 50, row0, shade, "just left of the right line"},
  };
  for (const auto& c : cases) EXPECT_EQ(at(c.x, c.y), c.colour) << c.what << " at " << c.x << "," << c.y;
  gxDeleteDC(image);
}


// The sample in its board window with the story of the text frame on
// page 1 entered and a table of two rows and two columns inserted at the
// story's end (the caret in its first cell).
struct FrameTableOnPageOne {
  static constexpr int32_t kPage = 1;
  std::string dir;
  kvtest::ShellBoard tree;
  TEXTFRAMESTR* frame = nullptr;
  TABLEGRIDSTR* grid = nullptr;

  ::testing::AssertionResult Open(const char* name, const char16_t* settings) {
    dir = kvtest::NewTempDir(name);
    if (!kvtest::WriteFile(dir + "/summer.kvd", kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")))
      return ::testing::AssertionFailure() << "no sample";
    if (auto r = kvtest::OpenShellBoard(dir + "/summer.kvd", settings, &tree); !r) return r;
    VIEWSTR* view = tree.view;
    DOCUMENTSTR* d = view->document;
    if (d->pageCount <= kPage) return ::testing::AssertionFailure() << "the sample has one page";
    for (OBJECTSTR* o = d->pages[kPage].firstObject; o && !frame; o = o->next)
      if (o->type == OBJ_TEXTFRAME && static_cast<TEXTFRAMESTR*>(o)->store) frame = static_cast<TEXTFRAMESTR*>(o);
    if (!frame) return ::testing::AssertionFailure() << "the sample has no text frame on page 1";
    if (d->layoutSet && frame->layout >= 0 && frame->block >= 0) {
      const int32_t sides = std::max(1, stkLayoutSides(d->layoutSet, frame->layout));
      mfSetCurrentCell(d->layoutSet, view, frame->layout, frame->block, frame->design, kPage % sides, 0, 0, 0, 0, 0);
    }
    view->layout = frame->layout;
    view->block = frame->block;
    view->design = frame->design;
    view->toolMode = 1;
    view->caretAllowed = 1;
    view->focus = 1;
    view->textValues[0] = -1;
    view->currentPage = kPage;
    tree.page = kPage;
    if (txtFrameEnterText(view, frame, 0) != 1) return ::testing::AssertionFailure() << "the frame's text";
    gxScriptAdd("dialog 2018: set 0 2; set 1 2; ok");
    std::string out;
    if (objRunEditScript(view, "key ctrl+end\nkey enter\ncommand 590\npage 1\n", &out) != 1)
      return ::testing::AssertionFailure() << out;
    grid = static_cast<TABLEGRIDSTR*>(view->cellGrid);
    if (!grid || grid->rows != 2) return ::testing::AssertionFailure() << "no table of two rows";
    return ::testing::AssertionSuccess();
  }
  ~FrameTableOnPageOne() {
    if (!tree.client) return;  // closed by the test
    gxClearUndo(nullptr);
    kvtest::CloseShellBoard(&tree);
  }
  // A cell's rectangle on the page (the table stands in the frame's text).
  RECT CellOnPage(int32_t row, int32_t column) const {
    int16_t cell[4] = {};
    txtGetCellRect(tree.view->document, grid, row, column, cell, 1);
    int32_t ox = 0, oy = 0;
    txtTableHolderOrigin(grid, &ox, &oy);
    return RECT{cell[0] + ox, cell[1] + oy, cell[2] + ox, cell[3] + oy};
  }
};

// A table typed into the text frame that stands on page 1 of the sample,
// in the project's board window: the frame's story is entered, a table
// of two rows and two columns inserted at its end, Tab takes the caret to
// the second row's second cell, a character is typed and Shift+End
// pressed.
// The cell's text lives on the frame's page, so the caret stands inside
// the cell's rectangle as that page is shown, at 100 % and at 50 %, 75 %,
// the fit and 200 % (as each zoom leaves it and after a letter typed
// there); saved and reopened, the letters are in that cell.
TEST(TableFramePageJourney, TypingInATableOfAFrameOnTheSecondPage) {
  const std::string dir = kvtest::NewTempDir("table-frame-page");
  const std::string original = dir + "/summer.kvd", saved = dir + "/typed.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  kvtest::ShellBoard tree;
  ASSERT_TRUE(kvtest::OpenShellBoard(original, u"KVTABLEFRAMEPAGE", &tree));
  // 100 %%, whatever the fit at open gave.
  SendMessage(tree.window, WM_COMMAND, 480, 0);
  ASSERT_EQ(tree.view->zoom, 1200);
  VIEWSTR* view = tree.view;
  DOCUMENTSTR* d = view->document;
  constexpr int32_t kPage = 1;
  ASSERT_GT(d->pageCount, kPage);
  TEXTFRAMESTR* frame = nullptr;
  for (OBJECTSTR* o = d->pages[kPage].firstObject; o && !frame; o = o->next)
    if (o->type == OBJ_TEXTFRAME && static_cast<TEXTFRAMESTR*>(o)->store) frame = static_cast<TEXTFRAMESTR*>(o);
  ASSERT_NE(frame, nullptr) << "the sample has a text frame on page 1";
  if (d->layoutSet && frame->layout >= 0 && frame->block >= 0) {
    const int32_t sides = std::max(1, stkLayoutSides(d->layoutSet, frame->layout));
    mfSetCurrentCell(d->layoutSet, view, frame->layout, frame->block, frame->design, kPage % sides, 0, 0, 0, 0, 0);
  }
  view->layout = frame->layout;
  view->block = frame->block;
  view->design = frame->design;
  view->toolMode = 1;
  view->caretAllowed = 1;
  view->focus = 1;
  view->textValues[0] = -1;
  view->currentPage = kPage;
  ASSERT_EQ(txtFrameEnterText(view, frame, 0), 1);
  gxScriptAdd("dialog 2018: set 0 2; set 1 2; ok");
  std::string out;
  ASSERT_EQ(objRunEditScript(view, "key ctrl+end\nkey enter\ncommand 590\n", &out), 1) << out;
  auto* grid = static_cast<TABLEGRIDSTR*>(view->cellGrid);
  ASSERT_NE(grid, nullptr) << "the caret went into the new table";
  ASSERT_EQ(grid->rows, 2);

  // Where the table's cells stand on the page.
  int32_t ox = 0, oy = 0;
  txtTableHolderOrigin(grid, &ox, &oy);
  // Tab walks the cells to it (a press in the window does not yet move
  // the caret into another cell of a table in a frame's text).
  ASSERT_EQ(objRunEditScript(view, "page 1\nkey tab\nkey tab\nkey tab\n", &out), 1) << out;
  ASSERT_EQ(objRunEditScript(view, "type Q\n", &out), 1) << out;
  ASSERT_EQ(view->cellGrid, grid);
  EXPECT_EQ(view->cellRows, 1);
  EXPECT_EQ(view->cellColumns, 1);
  TEXTSTORESTR* store = view->editStore;
  ASSERT_NE(store, nullptr);
  ASSERT_EQ(store->flags & TS_KIND, TS_KIND_CELL);
  const int32_t framePage = frame->store->layout[0].number;
  ASSERT_EQ(framePage, kPage) << "the frame's story stands on its page";
  EXPECT_EQ(store->layout[0].number, kPage) << "the cell's text is laid on the frame's page";

  // The caret in the window against the cell's rectangle on that page,
  // both in the window's pixels (the cell mapped through the view as it
  // stands): at 100 %, then zoomed to each other size, both as the zoom
  // leaves it and after a letter typed there.
  const auto caretInCell = [&](const char* when) {
    SCOPED_TRACE(when);
    const GXTESTCARET caret = gxTestCaret();
    ASSERT_TRUE(caret.exists);
    int16_t now[4] = {};
    txtGetCellRect(d, grid, 1, 1, now, 1);
    POINT corners[2] = {{now[0] + ox, now[1] + oy}, {now[2] + ox, now[3] + oy}};
    HDC dc = winGetViewDC(view);
    ASSERT_TRUE(dc);
    ASSERT_EQ(viewSetupPageDC(nullptr, view, kPage, dc), 1);
    gxLPtoDP(dc, corners, 2);
    winReleaseViewDC(view);
    EXPECT_GE(caret.x, corners[0].x - 2) << "zoom " << view->zoom;
    EXPECT_LE(caret.x, corners[1].x + 2) << "zoom " << view->zoom;
    EXPECT_GE(caret.y, corners[0].y - 2) << "zoom " << view->zoom;
    EXPECT_LE(caret.y + caret.height, corners[1].y + 2) << "zoom " << view->zoom;
  };
  caretInCell("100 %");
  std::u16string typed = u"Q";
  const struct {
    uint32_t command;
    const char* what;
    char letter;
  } zooms[] = {{485, "50 %", 'a'}, {484, "75 %", 'b'}, {143, "fit to window", 'c'}, {483, "200 %", 'd'}};
  for (const auto& z : zooms) {
    SendMessage(tree.window, WM_COMMAND, z.command, 0);
    caretInCell(z.what);
    ASSERT_EQ(objRunEditScript(view, std::string("type ") + z.letter + "\n", &out), 1) << out;
    typed += static_cast<char16_t>(z.letter);
    ASSERT_EQ(view->editStore, store) << z.what;
    caretInCell((std::string(z.what) + ", typed").c_str());
  }
  ASSERT_EQ(objRunEditScript(view, "key shift+end\n", &out), 1) << out;
  EXPECT_EQ(view->editStore, store);

  ASSERT_EQ(docSaveFile(nullptr, d, tree.set, kvos::ToUtf16(saved).c_str(), 0, nullptr, 0), 1);
  gxClearUndo(nullptr);
  kvtest::CloseShellBoard(&tree);
  VIEWSTR* reopened = winLoadDocument(kvos::ToUtf16(saved).c_str());
  ASSERT_NE(reopened, nullptr);
  PARAGRAPHSTR* anchor = nullptr;
  TABLEOBJSTR* back = InlineTableOf(reopened->document, &anchor);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->grid->rows, 2);
  EXPECT_EQ(CellText(back->grid, 1, 1), typed);
  EXPECT_EQ(CellText(back->grid, 0, 0), u"");
  winFreeLoadedDocument(reopened);
}


// Clicks into the cells of the table in the page-1 frame, through the
// board window's mouse messages: each press puts the caret into the cell
// under it, whichever cell held it before (every cell's text area of an
// inline table reaches far below its row, so the first cell's area also
// covers the rows below it). A letter typed after each click lands in
// that cell, and the cells keep them across a save and a reopen.
TEST(TableFramePageJourney, ClicksPutTheCaretIntoTheCellUnderThePointer) {
  FrameTableOnPageOne t;
  ASSERT_TRUE(t.Open("table-frame-click", u"KVTABLEFRAMECLICK"));
  VIEWSTR* view = t.tree.view;
  // The first click comes while the caret stands in the frame's own text,
  // before the table: it must still reach the cell, not the table's line.
  ASSERT_EQ(txtFrameEnterText(view, t.frame, 2), 1);
  ASSERT_EQ(view->editStore, t.frame->store);
  const struct {
    int32_t row, column;
    const char* letter;
  } clicks[] = {{1, 0, "A"}, {1, 1, "B"}, {0, 1, "C"}, {1, 0, "D"}, {0, 0, "E"}};
  for (const auto& k : clicks) {
    SCOPED_TRACE(testing::Message() << "cell " << k.row << "," << k.column);
    const RECT cell = t.CellOnPage(k.row, k.column);
    const POINT at = t.tree.Device(POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
    const LPARAM l = MAKELPARAM(static_cast<uint16_t>(at.x), static_cast<uint16_t>(at.y));
    SendMessage(t.tree.window, WM_MOUSEMOVE, 0, l);
    SendMessage(t.tree.window, WM_LBUTTONDOWN, 1, l);
    SendMessage(t.tree.window, WM_LBUTTONUP, 0, l);
    ASSERT_EQ(view->cellGrid, t.grid);
    EXPECT_EQ(view->cellRows, k.row);
    EXPECT_EQ(view->cellColumns, k.column);
    const TABLECELLSTR& c = t.grid->rowArray[k.row].firstCell[k.column];
    ASSERT_EQ(c.flags & TCF_KIND, TCF_STORE) << "the click made the cell's text";
    EXPECT_EQ(view->editStore, static_cast<TEXTSTORESTR*>(c.content));
    EXPECT_EQ(view->selectionMode, 0) << "a click without a drag leaves a caret";
    std::string out;
    ASSERT_EQ(objRunEditScript(view, std::string("type ") + k.letter + "\n", &out), 1) << out;
  }
  const std::string saved = t.dir + "/clicked.kvd";
  ASSERT_EQ(docSaveFile(nullptr, view->document, t.tree.set, kvos::ToUtf16(saved).c_str(), 0, nullptr, 0), 1);
  gxClearUndo(nullptr);
  kvtest::CloseShellBoard(&t.tree);
  VIEWSTR* reopened = winLoadDocument(kvos::ToUtf16(saved).c_str());
  ASSERT_NE(reopened, nullptr);
  PARAGRAPHSTR* anchor = nullptr;
  TABLEOBJSTR* back = InlineTableOf(reopened->document, &anchor);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(CellText(back->grid, 0, 0), u"E");
  EXPECT_EQ(CellText(back->grid, 0, 1), u"C");
  EXPECT_EQ(CellText(back->grid, 1, 0), u"AD");
  EXPECT_EQ(CellText(back->grid, 1, 1), u"B");
  winFreeLoadedDocument(reopened);
}


// Clicks at random points inside the cells of the frame's table, each made
// from wherever the last one left the caret, land in the cell whose
// rectangle on the page holds the point (points keep a tenth of the cell's
// size away from its lines, where neighbours meet).
// Each run takes the fixed seed and one fresh seed (printed; replay it with
// KV_TABLECLICK_SEED, and keep a seed that ever failed as a fixed one).
class TableClickSeeds : public testing::TestWithParam<uint32_t> {};

static uint32_t TableClickSeed(uint32_t given) {
  if (given != 0) return given;
  if (const char* replay = std::getenv("KV_TABLECLICK_SEED"))
    return static_cast<uint32_t>(std::strtoul(replay, nullptr, 10));
  const uint32_t fresh = std::random_device{}() | 1u;
  std::printf("table clicks: fresh seed %u (replay with KV_TABLECLICK_SEED=%u)\n", fresh, fresh);
  return fresh;
}

TEST_P(TableClickSeeds, ARandomClickLandsInTheCellThatHoldsThePoint) {
  FrameTableOnPageOne t;
  ASSERT_TRUE(t.Open("table-frame-random-click", u"KVTABLEFRAMERANDOMCLICK"));
  VIEWSTR* view = t.tree.view;
  uint32_t seed = TableClickSeed(GetParam());
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  auto next = [&seed](int32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(n));
  };
  int32_t clicked = 0;
  for (int32_t i = 0; i < 200; ++i) {
    const int32_t row = next(t.grid->rows), column = next(t.grid->rowArray[row].cellCount);
    const RECT cell = t.CellOnPage(row, column);
    const int32_t w = cell.right - cell.left, h = cell.bottom - cell.top;
    ASSERT_GT(w, 20);
    ASSERT_GT(h, 20);
    const POINT page{cell.left + w / 10 + next(w * 8 / 10), cell.top + h / 10 + next(h * 8 / 10)};
    const POINT at = t.tree.Device(page);
    // Near the frame's outline a press takes the frame as an object (to
    // move or size it): those points are left out.
    const POINT f0 = t.tree.Device(POINT{t.frame->x, t.frame->y});
    const POINT f1 = t.tree.Device(POINT{t.frame->x + t.frame->width, t.frame->y + t.frame->height});
    if (std::min({at.x - f0.x, f1.x - at.x, at.y - f0.y, f1.y - at.y}) < 8) continue;
    SCOPED_TRACE(testing::Message() << "click " << i << " at " << page.x << "," << page.y << " in cell " << row
                                    << "," << column);
    const LPARAM l = MAKELPARAM(static_cast<uint16_t>(at.x), static_cast<uint16_t>(at.y));
    SendMessage(t.tree.window, WM_MOUSEMOVE, 0, l);
    SendMessage(t.tree.window, WM_LBUTTONDOWN, 1, l);
    SendMessage(t.tree.window, WM_LBUTTONUP, 0, l);
    ASSERT_EQ(view->cellGrid, t.grid);
    ASSERT_EQ(view->cellRows, row);
    ASSERT_EQ(view->cellColumns, column);
    const TABLECELLSTR& c = t.grid->rowArray[row].firstCell[column];
    ASSERT_EQ(c.flags & TCF_KIND, TCF_STORE);
    auto which = [&](const TEXTSTORESTR* st) {
      if (st == t.frame->store) return std::string("frame");
      for (int32_t r = 0; r < t.grid->rows; ++r)
        for (int32_t k = 0; k < t.grid->rowArray[r].cellCount; ++k)
          if (t.grid->rowArray[r].firstCell[k].content == st) return std::to_string(r) + "," + std::to_string(k);
      return std::string("other");
    };
    ASSERT_EQ(view->editStore, static_cast<TEXTSTORESTR*>(c.content)) << which(view->editStore);
    ++clicked;
    // Now and then the caret goes back to the frame's own text first.
    if (next(4) == 0) {
      ASSERT_EQ(txtFrameEnterText(view, t.frame, 2), 1);
    }
  }
  EXPECT_GT(clicked, 100) << "most points lie away from the frame's outline";
}

// 0: a fresh seed.
INSTANTIATE_TEST_SUITE_P(TableFramePageJourney, TableClickSeeds, testing::Values(0x7AB1E5u, 0u));

// The text areas of the cells of the table in the page-1 frame are cut
// at the bottom of page 1's area, not of the page whose number equals the
// frame's layout entry (0). The sample's two pages are alike, so page 0's
// area is made much shorter here, as a document whose first page is a
// smaller format has it.
TEST(TableFramePageJourney, CellAreasReachTheBottomOfTheFramesPage) {
  FrameTableOnPageOne t;
  ASSERT_TRUE(t.Open("table-frame-bottom", u"KVTABLEFRAMEBOTTOM"));
  VIEWSTR* view = t.tree.view;
  TEXTSTORESTR* main = view->document->mainText;
  ASSERT_TRUE(main && main->layout && main->entryCount > 1);
  main->layout[0].bottom = static_cast<int16_t>(main->layout[0].top + main->layout[0].marginBottom + 2000);
  auto bottomOf = [&](int32_t page) {
    return main->layout[page].bottom - main->layout[page].marginBottom;
  };
  ASSERT_EQ(t.frame->store->layout[t.frame->entry].number, FrameTableOnPageOne::kPage);
  std::string out;
  ASSERT_EQ(objRunEditScript(view, "key tab\nkey tab\nkey tab\nkey shift+tab\nkey shift+tab\nkey shift+tab\ntype one\nkey enter\ntype two\n", &out), 1)
      << out;
  ASSERT_EQ(view->cellRows, 0);
  ASSERT_EQ(view->cellColumns, 0);
  // The table laid out whole again, as a change of its size does.
  ASSERT_EQ(txtRelayoutTable(view->document, txtTableOwnerObject(t.grid), -1), 1);
  int32_t stores = 0;
  for (int32_t r = 0; r < t.grid->rows; ++r)
    for (int32_t c = 0; c < t.grid->rowArray[r].cellCount; ++c) {
      const TABLECELLSTR& cell = t.grid->rowArray[r].firstCell[c];
      if ((cell.flags & TCF_KIND) != TCF_STORE) continue;
      ++stores;
      const LAYOUTENTRYSTR& e = static_cast<TEXTSTORESTR*>(cell.content)->layout[0];
      EXPECT_EQ(e.number, FrameTableOnPageOne::kPage) << r << "," << c;
      EXPECT_EQ(e.bottom, std::min<int32_t>(0x7FFF, e.top + bottomOf(1))) << r << "," << c;
    }
  EXPECT_EQ(stores, 4) << "Tab made every cell's text";
}

}  // namespace
