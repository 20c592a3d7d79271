// Tables in a frame's text as a user edits them with kvedit on a copy of
// the sample project: a 2 x 2 table put between two paragraphs of a frame
// (the new-table dialog answered from a script), then a plain click into
// an empty cell, Numbering and Bullets over a selection holding the table,
// Delete Cells on a selected column and Insert Columns, each saved,
// reopened and read back. Expectations are the stored forms: the anchor
// paragraph's elements {2, 0, row, handle, 2}, the number field's 58 units
// 3, 52, 4, 0, 51 zeros, 255, 52, 3 and its tab, the bullet entry's kind,
// size and place, and the frame's text area that the table stays within;
// Insert Columns is also painted, every column's text showing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/objects.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/tablegrid.h"
#include "doc/textstore.h"
#include "gxwin/gdi.h"
#include "labelframe.h"
#include "pngread.h"
#include "printer_tools.h"
#include "samplejourney.h"
#include "text/parasel.h"
#include "text/textenter.h"

namespace {

std::string Bin(const char* program) { return std::string(KV_BIN_DIR) + "/" + program; }

// The frame this journey adds on the sample's first label, whose other
// objects are taken away: 3,000 units wide, its text starting with
// "Before".
constexpr int32_t kX = 7700, kY = 8000, kW = 3000, kH = 1800;

// The frame's store in a document: the one whose first paragraph holds
// "Before".
TEXTSTORESTR* FrameStore(DOCUMENTSTR* d, TEXTFRAMESTR** frame = nullptr) {
  for (int32_t page = 0; page < d->pageCount; ++page)
    for (OBJECTSTR* o = d->pages[page].firstObject; o; o = o->next) {
      if (o->type != OBJ_TEXTFRAME) continue;
      auto* f = static_cast<TEXTFRAMESTR*>(o);
      const PARAGRAPHSTR* p = f->store ? f->store->first : nullptr;
      if (p && p->text && std::u16string(p->text, p->length).find(u"Before") != std::u16string::npos) {
        if (frame) *frame = f;
        return f->store;
      }
    }
  return nullptr;
}

// The paragraphs of a store before its end paragraph.
std::vector<PARAGRAPHSTR*> Paragraphs(TEXTSTORESTR* s) {
  std::vector<PARAGRAPHSTR*> out;
  for (PARAGRAPHSTR* p = s ? s->first : nullptr; p && p->next; p = p->next) out.push_back(p);
  return out;
}

std::u16string Units(const PARAGRAPHSTR* p) { return p && p->text ? std::u16string(p->text, p->length) : u""; }

// The anchor paragraph of a table of `rows` rows, as the record tables give
// it: per row {2, 0, row, handle low, handle high, 2}, the handle read from
// the first element.
std::u16string AnchorUnits(const PARAGRAPHSTR* p, int32_t rows) {
  if (!p || p->length < 6) return u"";
  std::u16string want;
  for (int32_t r = 0; r < rows; ++r)
    want += std::u16string{2, 0, static_cast<char16_t>(r), p->text[3], p->text[4], 2};
  return want;
}

// The text of a cell of a grid ("" for a cell without a store).
std::u16string CellText(const TABLEGRIDSTR* g, int32_t row, int32_t column) {
  const TABLECELLSTR& c = g->rowArray[row].firstCell[column];
  if ((c.flags & TCF_KIND) != TCF_STORE || !c.content) return u"";
  std::u16string text;
  for (const PARAGRAPHSTR* p = static_cast<TEXTSTORESTR*>(c.content)->first; p && p->next; p = p->next)
    for (uint32_t i = 0; i < p->length; ++i)
      if (p->text[i] >= 32) text += p->text[i];
  return text;
}

class TableCommandsJourney : public SampleJourney {
 protected:
  TableCommandsJourney() : SampleJourney("tablecommands") {}

  // kvedit on a project's added frame with a script and dialog answers; its
  // output (the project saved to `saved` when given).
  std::string Edit(const std::string& input, const std::string& script, const std::string& answers,
                   const std::string& saved) {
    kvtest::WriteFile(dir_ + "/edit.txt", script);
    kvtest::WriteFile(dir_ + "/answers.txt", answers);
    return kvtest::printer::Output("HOME='" + dir_ + "' XDG_CONFIG_HOME='" + dir_ + "/config' GX_SCRIPT='" + dir_ +
                                   "/answers.txt' " + Bin("kvedit") + " '" + input + "' '" + dir_ + "/edit.txt' " +
                                   (saved.empty() ? std::string() : "'" + saved + "' ") + "--frame 0");
  }

  // The project with the frame "Before" / "After" and, between the two
  // paragraphs, a 2 x 2 table made by the Insert Table command with "A"
  // typed into its first cell: the frame's paragraphs are then "Before",
  // the anchor and "After". Without `after` the table ends the frame's
  // text.
  std::string Base(bool after = true) {
    const std::string plain = dir_ + "/plain.kvd", base = dir_ + "/base.kvd";
    {
      VIEWSTR* v = Open(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd");
      EXPECT_NE(v, nullptr);
      if (!v) return {};
      DOCUMENTSTR* d = v->document;
      for (int32_t page = 0; page < d->pageCount; ++page)
        while (OBJECTSTR* o = d->pages[page].firstObject) {
          objUnlinkFromPage(d, o);
          objFree(d, o);
        }
      EXPECT_TRUE(AddLabelTextFrame(d, u"Before", kX, kY, kW, kH));
      EXPECT_EQ(Save(v, plain), 1);
    }
    const std::string out =
        Edit(plain,
             after ? "key end\nkey enter\ntype After\nkey up\nkey end\ncommand 590\ntype A\n"
                   : "key end\ncommand 590\ntype A\n",
             "dialog 2018: set 0 2; set 1 2; ok\n", base);
    EXPECT_NE(out.find("saved " + base), std::string::npos) << out;
    return base;
  }
};

// The frame's text as saved: "Before", the table's anchor, "After"; the
// anchor one element a row naming the table, which has `rows` rows.
struct Saved {
  TEXTSTORESTR* store = nullptr;
  std::vector<PARAGRAPHSTR*> paras;
  TABLEOBJSTR* table = nullptr;
};

// A paragraph that starts with the number field a Numbering command puts
// there and its tab (58 units: 3, 52, 4, the field's data, 255, 52, 3;
// then 9) before `text`, its value as laid out being `number`.
::testing::AssertionResult Numbered(const PARAGRAPHSTR* p, const std::u16string& text, const std::u16string& number) {
  const std::u16string u = Units(p);
  if (u.size() != 59 + text.size()) return ::testing::AssertionFailure() << "length " << u.size();
  if (u.compare(0, 3, std::u16string{3, 52, 4}) != 0 || u.compare(55, 4, std::u16string{255, 52, 3, 9}) != 0)
    return ::testing::AssertionFailure() << "no number field and tab at the start";
  if (u.substr(59) != text) return ::testing::AssertionFailure() << "the text after the field differs";
  if (u.substr(3, 52).find(number) == std::u16string::npos)
    return ::testing::AssertionFailure() << "the field's value is not the number expected";
  return ::testing::AssertionSuccess();
}

class TableCommandsFiles : public TableCommandsJourney {
 protected:
  // The project reopened through the designer's loader, its frame's
  // paragraphs and the table their anchor stands for.
  Saved Reopen(const std::string& file) {
    Saved s;
    VIEWSTR* v = Open(file);
    EXPECT_NE(v, nullptr) << file;
    if (!v) return s;
    s.store = FrameStore(v->document);
    EXPECT_NE(s.store, nullptr);
    s.paras = Paragraphs(s.store);
    EXPECT_EQ(s.paras.size(), 3u);
    if (s.paras.size() != 3) return s;
    EXPECT_NE(s.paras[1]->flags & PF_TABLE, 0) << "the second paragraph anchors the table";
    OBJECTSTR* o = txtParagraphTable(v->document, s.paras[1]);
    EXPECT_TRUE(o && o->type == OBJ_TABLE);
    if (o && o->type == OBJ_TABLE) s.table = static_cast<TABLEOBJSTR*>(o);
    return s;
  }
};

// A plain click into an empty cell of the table makes the cell's text for
// the caret and nothing else: the project saved after it is the project
// saved without it, byte for byte.
TEST_F(TableCommandsFiles, AClickIntoAnEmptyCellLeavesTheSavedFileAsItWas) {
  const std::string base = Base();
  ASSERT_FALSE(base.empty());
  const std::string untouched = dir_ + "/untouched.kvd", clicked = dir_ + "/clicked.kvd";
  Edit(base, "dump\n", "", untouched);
  // Row 1, column 1 of the table: the caret stands in that cell's empty text.
  const std::string out = Edit(base, "click 2000 700\ndump\n", "", clicked);
  ASSERT_NE(out.find("text: |||\n"), std::string::npos) << out;
  const std::string a = kvtest::ReadFile(untouched), b = kvtest::ReadFile(clicked);
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(b.size(), a.size());
  EXPECT_TRUE(a == b) << "the click changed the saved file";
  const Saved s = Reopen(clicked);
  ASSERT_NE(s.table, nullptr);
  const TABLECELLSTR& cell = s.table->grid->rowArray[1].firstCell[1];
  EXPECT_EQ(cell.flags & TCF_KIND, TCF_EMPTY);
}

// Numbering over the whole text numbers "Before" 1 and "After" 2 and
// passes over the table: its anchor keeps exactly its two elements, so no
// number is drawn before the table and the table keeps its rows and text.
TEST_F(TableCommandsFiles, NumberingOverATableNumbersTheTextAroundIt) {
  const std::string base = Base(), numbered = dir_ + "/numbered.kvd";
  ASSERT_FALSE(base.empty());
  const std::string out = Edit(base, "key shift+ctrl+end\ncommand 422\n", "", numbered);
  ASSERT_NE(out.find("saved " + numbered), std::string::npos) << out;
  const Saved s = Reopen(numbered);
  ASSERT_NE(s.table, nullptr);
  EXPECT_TRUE(Numbered(s.paras[0], u"Before", u"1."));
  EXPECT_EQ(Units(s.paras[1]), AnchorUnits(s.paras[1], 2)) << "the anchor holds its elements only";
  EXPECT_TRUE(Numbered(s.paras[2], u"After", u"2.")) << "the table takes no number";
  EXPECT_EQ(s.table->grid->rows, 2);
  EXPECT_EQ(CellText(s.table->grid, 0, 0), u"A");
}

// Bullets in a run in which the bullet dialog kept nothing (a fresh
// settings folder): the command puts the default round dot (kind 2, 67
// units, 300 in) on "Before" and "After", moving their left indents by
// 300; the anchor keeps its format.
TEST_F(TableCommandsFiles, BulletsInANewRunPutADotOnTheTextAroundATable) {
  const std::string base = Base(), bulleted = dir_ + "/bulleted.kvd";
  ASSERT_FALSE(base.empty());
  const Saved before = Reopen(base);
  ASSERT_EQ(before.paras.size(), 3u);
  const DOCUMENTSTR* d0 = before.store->document;
  const PARAFMTSTR anchorBefore = d0->paraFormats.entries[before.paras[1]->paraFormat];
  const int32_t leftBefore = d0->paraFormats.entries[before.paras[0]->paraFormat].values[PV_LEFT];
  const std::string out = Edit(base, "key shift+ctrl+end\ncommand 423\n", "", bulleted);
  ASSERT_NE(out.find("saved " + bulleted), std::string::npos) << out;
  const Saved s = Reopen(bulleted);
  ASSERT_EQ(s.paras.size(), 3u);
  const DOCUMENTSTR* d = s.store->document;
  for (int32_t i : {0, 2}) {
    SCOPED_TRACE(i);
    const PARAFMTSTR& f = d->paraFormats.entries[s.paras[i]->paraFormat];
    ASSERT_LT(f.bullet, d->bullets.count);
    const BULLETSTR& b = d->bullets.entries[f.bullet];
    EXPECT_EQ(b.kind & 0x7F, 2) << "a round dot";
    EXPECT_EQ(b.value2, 67) << "4 points";
    EXPECT_EQ(b.value4, 300) << "a quarter inch in";
    EXPECT_EQ(f.values[PV_LEFT], leftBefore + 300);
  }
  const PARAFMTSTR& anchor = d->paraFormats.entries[s.paras[1]->paraFormat];
  EXPECT_EQ(d->bullets.entries[anchor.bullet].kind & 0x7F, 1) << "the anchor has no bullet";
  EXPECT_EQ(anchor.values[PV_LEFT], anchorBefore.values[PV_LEFT]);
  EXPECT_EQ(Units(s.paras[1]), AnchorUnits(s.paras[1], 2));
}

// Delete Cells on the selected second column: each row keeps its first
// cell and its text, the anchor its two elements.
TEST_F(TableCommandsFiles, DeleteCellsRemovesTheSelectedColumn) {
  const std::string base = Base(), deleted = dir_ + "/deleted.kvd";
  ASSERT_FALSE(base.empty());
  const std::string out = Edit(base,
                               "click 500 300\nkey tab\ntype B\nkey tab\ntype C\nkey tab\ntype D\n"
                               "view-command 616\nview-command 613\n",
                               "", deleted);
  ASSERT_NE(out.find("saved " + deleted), std::string::npos) << out;
  const Saved s = Reopen(deleted);
  ASSERT_NE(s.table, nullptr);
  const TABLEGRIDSTR* g = s.table->grid;
  ASSERT_EQ(g->rows, 2);
  EXPECT_EQ(g->rowArray[0].cellCount, 1);
  EXPECT_EQ(g->rowArray[1].cellCount, 1);
  EXPECT_EQ(g->cells, 2);
  EXPECT_EQ(CellText(g, 0, 0), u"A");
  EXPECT_EQ(CellText(g, 1, 0), u"C");
  EXPECT_EQ(Units(s.paras[1]), AnchorUnits(s.paras[1], 2));
}

// Insert Columns in the frame's table: the table already fills the
// frame's 3,000 units, so the command refuses with message 2239 and the
// table stays as it was. With its cells made 700 wide (the cell dialog on
// the whole table) two columns go in one at a time; a third would pass the
// frame's right edge and is refused. Every cell keeps its text, and every
// row ends inside the frame.
TEST_F(TableCommandsFiles, InsertColumnsKeepsTheTableInsideItsFrame) {
  const std::string base = Base();
  ASSERT_FALSE(base.empty());
  const std::string typed = "click 500 300\nkey tab\ntype B\nkey tab\ntype C\nkey tab\ntype D\n";
  const std::string full = dir_ + "/full.kvd", narrow = dir_ + "/narrow.kvd";
  std::string out = Edit(base, typed + "view-command 612\n", "dialog 2054: set 0 1; ok\n", full);
  ASSERT_NE(out.find("saved " + full), std::string::npos) << out;
  {
    const Saved s = Reopen(full);
    ASSERT_NE(s.table, nullptr);
    const TABLEGRIDSTR* g = s.table->grid;
    EXPECT_EQ(g->rowArray[0].cellCount, 2) << "refused: the table fills the frame";
    EXPECT_EQ(CellText(g, 0, 1), u"B");
    EXPECT_EQ(CellText(g, 1, 1), u"D");
  }
  kvtest::WriteFile(dir_ + "/three.txt",
                    "dialog 2015: set 0 700; ok\ndialog 2054: set 0 1; ok\ndialog 2054: set 0 1; ok\n"
                    "dialog 2054: set 0 1; ok\n");
  kvtest::WriteFile(dir_ + "/edit.txt", typed +
                                            "view-command 614\nview-command 610\nclick 500 300\n"
                                            "view-command 612\nview-command 612\nview-command 612\n");
  out = kvtest::printer::Output("GX_TRACE=1 GX_SCRIPT='" + dir_ + "/three.txt' " + Bin("kvedit") + " '" + base +
                                "' '" + dir_ + "/edit.txt' '" + narrow + "' --frame 0");
  ASSERT_NE(out.find("saved " + narrow), std::string::npos) << out;
  EXPECT_NE(out.find("box 2239 "), std::string::npos) << "the third insert is refused: " << out;
  const Saved s = Reopen(narrow);
  ASSERT_NE(s.table, nullptr);
  const TABLEGRIDSTR* g = s.table->grid;
  const LAYOUTENTRYSTR& area = s.store->layout[0];
  const int32_t width = area.right - area.marginRight - area.left;
  EXPECT_EQ(width, kW);
  for (int32_t r = 0; r < g->rows; ++r) {
    SCOPED_TRACE(r);
    const TABLEROWSTR& row = g->rowArray[r];
    ASSERT_EQ(row.cellCount, 4) << "two columns went in";
    const TABLECELLSTR& last = row.firstCell[row.cellCount - 1];
    EXPECT_LE(last.x + last.width, width) << "the row ends inside the frame";
  }
  // Each row keeps its two texts in order, the new cells empty.
  for (int32_t r = 0; r < g->rows; ++r) {
    std::u16string texts;
    for (int32_t c = 0; c < g->rowArray[r].cellCount; ++c) texts += CellText(g, r, c);
    EXPECT_EQ(texts, r == 0 ? u"AB" : u"CD") << "row " << r;
  }
}

// A frame whose text ends with the table: Ctrl+End takes the caret to the
// end of the table's last cell, where typing goes, with no error box.
TEST_F(TableCommandsFiles, CtrlEndReachesTheLastCellOfATableThatEndsTheText) {
  const std::string base = Base(false), typed = dir_ + "/typed.kvd";
  ASSERT_FALSE(base.empty());
  kvtest::WriteFile(dir_ + "/edit.txt", "key ctrl+end\ntype Z\ndump\n");
  const std::string out = kvtest::printer::Output("GX_TRACE=1 " + Bin("kvedit") + " '" + base + "' '" + dir_ +
                                                  "/edit.txt' '" + typed + "' --frame 0");
  ASSERT_NE(out.find("saved " + typed), std::string::npos) << out;
  EXPECT_EQ(out.find("box "), std::string::npos) << out;
  EXPECT_NE(out.find("text: |Z||"), std::string::npos) << out;
  VIEWSTR* v = Open(typed);
  ASSERT_NE(v, nullptr);
  const std::vector<PARAGRAPHSTR*> paras = Paragraphs(FrameStore(v->document));
  ASSERT_EQ(paras.size(), 2u);
  EXPECT_EQ(Units(paras[1]), AnchorUnits(paras[1], 2)) << "nothing typed into the anchor";
  OBJECTSTR* o = txtParagraphTable(v->document, paras[1]);
  ASSERT_TRUE(o && o->type == OBJ_TABLE);
  EXPECT_EQ(CellText(static_cast<TABLEOBJSTR*>(o)->grid, 1, 1), u"Z");
}

}  // namespace
