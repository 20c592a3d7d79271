// Document statistics: characters, words, lines and paragraphs of a story,
// and of the cells of a table standing in it.
#include <gtest/gtest.h>

#include <string>

#include "canvas/objtypes.h"
#include "doc/document.h"
#include "doc/services.h"
#include "doc/objtypes.h"
#include "doc/view.h"
#include "edittest.h"
#include "text/tablegrid.h"
#include "text/tablestruct.h"
#include "text/textstats.h"

namespace {

constexpr char kPage[] = "pages 6000 8000 200\n";

TEST(Statistics, CharactersWordsAndLines) {
  struct Case {
    const char* text;
    int64_t characters, words, lines, paragraphs;
  } cases[] = {
      {"para : It's a dog\n", 10, 3, 2, 1},  // the line and the end paragraph's line
      {"para : a ' b\n", 5, 2, 2, 1},        // an apostrophe before a blank opens no word
      {"para : one\tlast\n", 8, 2, 2, 1},    // a tab is white space and a character
      {"para : ''x\n", 3, 1, 2, 1},          // the apostrophe before x opens the word
      {"para : a\npara : b c\n", 4, 3, 3, 2},
      {"para : \n", 0, 0, 2, 0},  // an empty paragraph is no paragraph
  };
  for (const Case& c : cases) {
    EditSession s(std::string(kPage) + c.text);
    TXTSTATS st{};
    ASSERT_EQ(txtCountViewText(&s.v, &st), 1) << c.text;
    EXPECT_EQ(st.characters, c.characters) << c.text;
    EXPECT_EQ(st.words, c.words) << c.text;
    EXPECT_EQ(st.lines, c.lines) << c.text;
    EXPECT_EQ(st.paragraphs, c.paragraphs) << c.text;
    EXPECT_EQ(st.pages, s.l.s->entryCount) << "the main flow counts its pages";
  }
}

// A table paragraph counts the text of its cells (nested grids too) in
// place of its own elements.
TEST(Statistics, TableCellsCountInsteadOfTheirAnchor) {
  EditSession s(std::string(kPage) + "para : ab\npara : x\n");
  DOCUMENTSTR* d = s.v.document;
  auto* t = static_cast<TABLEOBJSTR*>(objAllocate(d, OBJ_TABLE));
  TABLEGRIDSTR* g = txtAllocTableGrid(d, 1, 2);
  ASSERT_TRUE(t && g);
  g->rowArray[0].cellCount = 2;
  docLinkTableRows(g);
  g->ownerKind = TG_OWNER_TABLE;
  g->owner = t;
  t->grid = g;
  t->flags |= OF_INLINE;
  t->holdingStore = s.l.s;
  PARAGRAPHSTR* anchor = s.l.Para(1);
  t->holdingParagraph = anchor;
  anchor->flags |= PF_TABLE | PF_OBJECTS;
  ASSERT_EQ(txtBuildTableRowAnchors(d, t), 1);
  TABLEGRIDSTR* nested = txtAllocTableGrid(d, 1, 1);
  ASSERT_TRUE(nested);
  nested->rowArray[0].cellCount = 1;
  nested->ownerKind = TG_OWNER_GRID;
  nested->owner = g;
  g->cellArray[1].content = nested;
  g->cellArray[1].flags = TCF_GRID;
  // "one two" in the first cell, "three" in the nested cell.
  for (auto [grid, text] : {std::pair{g, u"one two"}, std::pair{nested, u"three"}}) {
    TEXTSTORESTR* cell = txtGetCellStore(d, &s.v, grid, 0, 0);
    ASSERT_NE(cell, nullptr);
    const std::u16string u = text;
    ASSERT_TRUE(docSetParaLength(cell->first, static_cast<uint32_t>(u.size())));
    for (size_t k = 0; k < u.size(); ++k) cell->first->text[k] = u[k];
    cell->first->text[u.size()] = 0;
  }
  TXTSTATS st{};
  txtCountStoreText(d, s.l.s, &st);
  EXPECT_EQ(st.characters, 2 + 7 + 5);
  EXPECT_EQ(st.words, 1 + 2 + 1);
  EXPECT_EQ(st.paragraphs, 1 + 1 + 1 + 1) << "ab, the anchor, and the two cells' paragraphs";
}

}  // namespace
