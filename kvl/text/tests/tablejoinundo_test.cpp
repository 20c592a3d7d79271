// Two inline tables with an empty paragraph between them: the paragraph
// is deleted by the keys, the tables meet, and the step is undone and
// redone, the story and both tables sound and saved after every step.
#include <gtest/gtest.h>

#include <string>

#include "tablefixture.h"
#include "text/textcaret.h"

namespace {

using tablefixture::TableSession;

// Paragraphs count from 0: the test turns 1 and 3 into table anchors, 2 is the empty one between
// them, and 0 and 4 keep plain text at both ends.
constexpr char kFivePages[] = "pages 6000 8000 200\npara : x\npara : a\npara : \npara : b\npara : y\n";

// Makes a free table, then ties it to the story and the given paragraph before building one anchor
// element a row.
TABLEOBJSTR* InlineAt(TableSession& t, const std::vector<int32_t>& rows, int32_t paragraph) {
  TABLEOBJSTR* table = t.FreeTable(rows);
  PARAGRAPHSTR* p = t.s.l.Para(paragraph);
  table->flags |= OF_INLINE;
  table->page = -1;
  table->holdingStore = t.s.l.s;
  table->holdingParagraph = p;
  // Replaces the 360 a row set by FreeTable, so a table of three rows goes from 1080 to 360.
  table->height = 360;
  p->flags |= PF_TABLE | PF_OBJECTS;
  EXPECT_EQ(txtBuildTableRowAnchors(t.d, table), 1);
  return table;
}

// Sums up the story by paragraph kind, length and table rows, so states compare as strings: the
// start reads "P1 T18(3) P0 T12(2) P1 ". Cell text and layout do not show in it.
std::string Story(TableSession& t) {
  std::string out;
  for (PARAGRAPHSTR* p = t.s.l.s->first; p; p = p->next) {
    out += (p->flags & PF_TABLE) ? "T" : "P";
    out += std::to_string(p->length);
    if (p->flags & PF_TABLE) {
      OBJECTSTR* o = txtParagraphTable(t.d, p);
      // An anchor without a table gives "(none)" and a table without a grid gives -1, so a broken
      // link shows in the comparison.
      out += o ? "(" + std::to_string(static_cast<TABLEOBJSTR*>(o)->grid ? static_cast<TABLEOBJSTR*>(o)->grid->rows : -1) + ")" : "(none)";
    }
    out += " ";
  }
  return out;
}

TEST(TableJoinUndo, DeletingTheParagraphBetweenTwoTablesIsUndone) {
  struct Case {
    const char* key;
    int32_t caretParagraph;
    // Offset 18 is the end of the first table's anchor, three row elements of 6 units.
    uint16_t offset;
  } cases[] = {{"back", 2, 0}, {"del", 2, 0}, {"del", 1, 18}, {"back", 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " in paragraph " + std::to_string(c.caretParagraph));
    TableSession t(kFivePages);
    TABLEOBJSTR* a = InlineAt(t, {2, 2, 2}, 1);
    TABLEOBJSTR* b = InlineAt(t, {3, 3}, 3);
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(txtFormatStoreFully(t.s.l.s, &t.s.v, 0));
    const std::string before = Story(t);
    TEXTPOSSTR at = t.s.l.At(c.caretParagraph, c.offset);
    ASSERT_TRUE(txtSetSelection(t.s.l.s, &t.s.v, &at, &at, 1));
    t.s.Run(std::string("key ") + c.key);
    const std::string after = Story(t);
    EXPECT_NE(after, before) << "the empty paragraph goes";
    // Tables are looked up through the story because the key may change which ones it holds.
    for (PARAGRAPHSTR* p = t.s.l.s->first; p; p = p->next)
      if (OBJECTSTR* o = txtParagraphTable(t.d, p)) t.CheckSaved(static_cast<TABLEOBJSTR*>(o), "after the key");
    t.s.Run("undo");
    EXPECT_EQ(Story(t), before);
    for (PARAGRAPHSTR* p = t.s.l.s->first; p; p = p->next)
      if (OBJECTSTR* o = txtParagraphTable(t.d, p)) t.CheckSaved(static_cast<TABLEOBJSTR*>(o), "undone");
    t.s.Run("redo");
    EXPECT_EQ(Story(t), after);
    for (PARAGRAPHSTR* p = t.s.l.s->first; p; p = p->next)
      if (OBJECTSTR* o = txtParagraphTable(t.d, p)) t.CheckSaved(static_cast<TABLEOBJSTR*>(o), "redone");
  }
}

}  // namespace
