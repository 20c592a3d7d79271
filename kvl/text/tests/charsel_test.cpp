// Character formatting of the selection: the codes a change writes into
// the text (a weight code and its restore code inside a paragraph, a new
// default format for whole paragraphs, whole-format codes kept with the
// change repeated after them, resets), the selection summary with its
// mixed marks, the caret's insertion format, undo, and bad input (sizes
// out of range, a font that is not installed).
#include <gtest/gtest.h>

#include <string>

#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/services.h"
#include "edittest.h"
#include "framedoc.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "text/charfmt.h"
#include "text/charsel.h"
#include "edit/undo.h"
#include "tablefixture.h"
#include "text/tablecmds.h"
#include "text/textenter.h"
#include "textdoc.h"

extern const GXRESTABLE gxres_kvl;

namespace {

const char* const kPage = "pages 3000 4000 0\n";

// The story with every format code spelt out as {selector=value} and each
// paragraph's default weight and size in front: "(w4 s100)abc{8=7}de". A
// value of 32768 takes the field back to what the paragraph's style gives.
std::string Codes(EditSession& s) {
  DOCUMENTSTR* d = s.v.document;
  std::string out;
  for (PARAGRAPHSTR* p = s.l.s->first; p && p->next; p = p->next) {
    if (p != s.l.s->first) out += "|";
    const CHARFMTSTR& def = d->charFormats.entries[d->paraFormats.entries[p->paraFormat].charFormat];
    out += "(w" + std::to_string(def.attributes & CF_WEIGHT) + " s" + std::to_string(def.size) + ")";
    for (uint32_t i = 0; i < p->length;) {
      const GXCHAR u = p->text[i];
      if (u == TC_FORMAT && i + TC_FORMAT_UNITS <= p->length) {
        out += "{" + std::to_string(p->text[i + 1]) + "=" + std::to_string(p->text[i + 2]) + "}";
        i += TC_FORMAT_UNITS;
      } else if (u == TC_FIELD) {
        out += "{F" + std::to_string(p->text[i + 2]) + "}";
        i += txtElementLength(p->text, i, p->length);
      } else {
        out += u == TC_TAB ? '>' : static_cast<char>(u);
        ++i;
      }
    }
  }
  return out;
}

// The weight the layout would draw each character with: the character and
// its weight, "a4b7".
std::string Weights(EditSession& s) {
  DOCUMENTSTR* d = s.v.document;
  std::string out;
  for (PARAGRAPHSTR* p = s.l.s->first; p && p->next; p = p->next) {
    for (uint32_t i = 0; i < p->length; i += txtElementLength(p->text, i, p->length)) {
      if (p->text[i] < 32) continue;
      const int32_t f = txtFormatAtOffset(d, p, i);
      out += static_cast<char>(p->text[i]);
      out += std::to_string(d->charFormats.entries[f].attributes & CF_WEIGHT);
    }
    out += "|";
  }
  return out;
}

struct ChangeCase {
  const char* name;
  const char* paragraphs;
  const char* script;
  const char* codes;  // Codes() after the script
};

TEST(CharFormatting, ChangesWriteTheCodesTheRangeNeeds) {
  const ChangeCase cases[] = {
      {"bold inside a paragraph: a weight code and a restore code", "para : abc def ghi\n",
       "key right 4\nkey shift+right 3\ncommand 510", "(w4 s100)abc {8=7}def{8=32768} ghi"},
      {"bold up to the paragraph's end needs no restore code", "para : abc def\n",
       "key right 4\nkey shift+end\ncommand 510", "(w4 s100)abc {8=7}def"},
      {"a whole paragraph rewrites its default format", "para : abc def\n", "key shift+end\ncommand 510",
       "(w7 s100)abc def"},
      {"whole paragraphs lose their codes for the attribute only", "para : ab\\s300cd\npara : ef\n",
       "key shift+down\nkey shift+end\ncommand 510", "(w7 s100)ab{2=300}cd|(w7 s100)ef"},
      {"a range over two paragraphs: the first partial, the second whole", "para : abcd\npara : ef\n",
       "key right 2\nkey shift+down\nkey shift+end\ncommand 510", "(w4 s100)ab{8=7}cd|(w7 s100)ef"},
      {"a range ending inside the second paragraph", "para : abcd\npara : efgh\n",
       "key right 2\nkey shift+down\ncommand 510", "(w4 s100)ab{8=7}cd|(w4 s100){8=7}ef{8=32768}gh"},
      {"the bold code inside the range gives way to the new weight", "para : abcdef\n",
       "key right 2\nkey shift+right 2\ncommand 510\nkey home\nkey right 1\nkey shift+right 4\ncommand 510",
       "(w4 s100)a{8=7}bcde{8=32768}f"},
      {"reset inside a paragraph removes the range's codes and restores at both ends", "para : ab\\s300cdef\n",
       "key right 1\nkey shift+right 3\ncommand 508", "(w4 s100)abcd{2=300}ef"},
      {"a larger size on a word", "para : one two\n", "key right 4\nkey shift+end\nsize 24",
       "(w4 s100)one {2=400}two"},
  };
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  for (const ChangeCase& c : cases) {
    EditSession s(std::string(kPage) + c.paragraphs);
    s.Run(c.script);
    std::string why;
    EXPECT_TRUE(txtCheckEditInvariants(&s.v, &why)) << c.name << ": " << why;
    std::string got = Codes(s);
    EXPECT_EQ(got, c.codes) << c.name;
  }
}

// Text after a changed range keeps its look, and the changed text has it.
TEST(CharFormatting, TheLayoutSeesTheNewWeightsOnlyInTheRange) {
  EditSession s(std::string(kPage) + "para : ab\\s300cd\npara : ef\n");
  s.Run("key right 1\nkey shift+down\ncommand 510\nlayout");
  EXPECT_EQ(Weights(s), "a4b7c7d7|e7f4|");
  s.Run("undo");
  EXPECT_EQ(Weights(s), "a4b4c4d4|e4f4|");
  EXPECT_EQ(Codes(s), "(w4 s100)ab{2=300}cd|(w4 s100)ef");
}

// A code that sets a whole format stays; the change holds again after it.
TEST(CharFormatting, AWholeFormatCodeKeepsTheChangeAfterIt) {
  EditSession s(std::string(kPage) + "para : abcd\n");
  DOCUMENTSTR* d = s.v.document;
  // A whole-format code naming a format of size 300 between "ab" and "cd".
  CHARFMTSTR big = d->charFormats.entries[d->paraFormats.entries[s.l.s->first->paraFormat].charFormat];
  big.size = 300;
  const int32_t index = txtAddCharFormat(d, &big, -1);
  ASSERT_GE(index, 0);
  PARAGRAPHSTR* p = s.l.s->first;
  const std::u16string t = {u'a', u'b', 1, 0, static_cast<char16_t>(index), static_cast<char16_t>(index), 1, u'c', u'd'};
  ASSERT_TRUE(docSetParaLength(p, static_cast<uint32_t>(t.size())));
  for (size_t i = 0; i < t.size(); ++i) p->text[i] = t[i];
  s.Run("layout\nkey home\nkey shift+end\ncommand 510");
  EXPECT_EQ(Codes(s), "(w7 s100)ab{0=" + std::to_string(index) + "}{8=32768}cd");
  EXPECT_EQ(Weights(s), "a7b7c7d7|");
}

TEST(CharFormatting, TheSummaryMarksMixedFieldsAndBoldThenSetsBoldEverywhere) {
  EditSession s(std::string(kPage) + "para : abcd\n");
  s.Run("key right 2\nkey shift+end\ncommand 510\nkey home\nkey shift+end");
  FMTSUMMARYSTR sum;
  EXPECT_EQ(txtGetSelectionCharFormat(s.v.document, &s.v, &sum), FMT_FROM_TEXT);
  EXPECT_EQ(sum.chars.mixed & CFM_WEIGHT, CFM_WEIGHT);
  EXPECT_EQ(sum.chars.mixed & CFM_ITALIC, 0);
  EXPECT_EQ(sum.chars.size, 100);  // the fixture's default size
  // Mixed bold: the bold command sets weight 7 everywhere.
  s.Run("command 510\nlayout");
  EXPECT_EQ(Weights(s), "a7b7c7d7|");
  // All bold now: the command takes it off.
  s.Run("key home\nkey shift+end\ncommand 510\nlayout");
  EXPECT_EQ(Weights(s), "a4b4c4d4|");
}

TEST(CharFormatting, AtACaretTheNextTypedTextTakesTheFormat) {
  EditSession s(std::string(kPage) + "para : abcd\n");
  s.Run("key right 2\ncommand 510\ncommand 511");
  EXPECT_EQ(Codes(s), "(w4 s100)abcd");  // nothing in the text yet
  s.Run("type X\nlayout");
  EXPECT_EQ(Weights(s), "a4b4X7c4d4|");
  const std::string codes = Codes(s);
  EXPECT_NE(codes.find("{8=7}"), std::string::npos) << codes;
  EXPECT_NE(codes.find("{12=1}"), std::string::npos) << codes;
}

// Sizes outside 1 to 999 points and text that is no number show message
// 2089 and change nothing; a font that is not installed is still kept.
TEST(CharFormatting, BadSizesAreRefusedWithTheMessage) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  for (const char* bad : {"0", "-5", "1000", "12pt", "", "99999999999"}) {
    EditSession s(std::string(kPage) + "para : abcd\n");
    gxScriptClear();
    gxTraceCapture(true);
    s.Run(std::string("key shift+end\nsize ") + bad);
    const std::vector<std::string> lines = gxTraceLines();
    gxTraceCapture(false);
    bool shown = false;
    for (const std::string& l : lines) shown = shown || l.rfind("box 2089 ", 0) == 0;
    EXPECT_TRUE(shown) << "size '" << bad << "'";
    EXPECT_EQ(Codes(s), "(w4 s100)abcd") << bad;
  }
  // The limits themselves are taken.
  for (const char* good : {"1", "999"}) {
    EditSession s(std::string(kPage) + "para : abcd\n");
    s.Run(std::string("key shift+end\nsize ") + good);
    const int32_t size = std::string(good) == "1" ? 17 : 16650;
    EXPECT_EQ(Codes(s), "(w4 s" + std::to_string(size) + ")abcd") << good;
  }
}

TEST(CharFormatting, AFontThatIsNotInstalledIsKeptInTheDocument) {
  EditSession s(std::string(kPage) + "para : abcd\n");
  s.Run("key right 2\nkey shift+end\nfont Nowhere Sans Display");
  DOCUMENTSTR* d = s.v.document;
  PARAGRAPHSTR* p = s.l.s->first;
  const int32_t f = txtFormatAtOffset(d, p, p->length);
  const int32_t font = d->charFormats.entries[f].font;
  int32_t count = 0;
  const DOCFONTSTR* fonts = txtFonts(d, &count);
  ASSERT_TRUE(font > 0 && font < count);
  EXPECT_EQ(texttest::FaceOf(fonts[font]), u"Nowhere Sans Display");
  std::string why;
  EXPECT_TRUE(txtCheckEditInvariants(&s.v, &why)) << why;
  s.Run("layout");  // lays out in the substitute face
}

// The document's first font is a font like any other: choosing it in the
// font box after another face gives the text that face back.
TEST(CharFormatting, TheFontBoxGivesBackTheDocumentsFirstFont) {
  EditSession s(std::string(kPage) + "para : abcd\n");
  DOCUMENTSTR* d = s.v.document;
  int32_t count = 0;
  const DOCFONTSTR* fonts = txtFonts(d, &count);
  ASSERT_GT(count, 0);
  const std::string first = kvos::ToUtf8(texttest::FaceOf(fonts[0]));
  auto fontAt = [&](uint32_t offset) {
    return d->charFormats.entries[txtFormatAtOffset(d, s.l.s->first, offset)].font;
  };
  s.Run("key shift+end\nfont Nowhere Sans Display");
  ASSERT_NE(fontAt(1), 0);
  s.Run("font " + first);
  EXPECT_EQ(fontAt(1), 0) << first;
  std::string why;
  EXPECT_TRUE(txtCheckEditInvariants(&s.v, &why)) << why;
}

}  // namespace

namespace {

// Bad input: a selection of text frames (the objects tool) takes the
// change in every selected frame and leaves the others; a selection whose
// text was deleted leaves a caret, and bold then waits for typing; a cell
// selection is not formatted through the text range. The store keeps its
// invariants throughout.
TEST(CharFormatting, SelectionsOfFramesDeletedTextAndCells) {
  FrameDoc doc;
  TEXTFRAMESTR* a = doc.Make(1000, 1000, 3000, 2000);
  TEXTFRAMESTR* b = doc.Make(4000, 1000, 5000, 2000);
  TEXTFRAMESTR* c = doc.Make(1000, 3000, 3000, 4000);
  doc.Type(a, "one");
  doc.Type(b, "two");
  doc.Type(c, "three");
  VIEWSTR& v = doc.s.v;
  auto weight = [&](TEXTFRAMESTR* f) {
    DOCUMENTSTR* d = doc.d();
    PARAGRAPHSTR* p = f->store->first;
    return d->charFormats.entries[txtFormatAtOffset(d, p, 1)].attributes & CF_WEIGHT;
  };
  a->state = b->state = OS_SELECTED;
  v.toolMode = 5;
  v.selectionMode = 3;
  v.currentPage = 0;
  v.selectedCount = 2;
  EXPECT_EQ(txtCharCommand(&v, 510), 1);
  EXPECT_EQ(weight(a), 7);
  EXPECT_EQ(weight(b), 7);
  EXPECT_EQ(weight(c), 4);

  // Text selected, then deleted: the caret is left, and bold changes no text.
  v.toolMode = 1;
  a->state = b->state = 0;
  v.selectedCount = 0;
  txtFrameEnterText(&v, c, 0);
  const std::string before = doc.s.Run("key shift+end\nkey del\ncommand 510\ndump");
  std::string why;
  EXPECT_TRUE(txtCheckEditInvariants(&v, &why)) << why;
  EXPECT_NE(before.find("text: |||"), std::string::npos) << before;
  doc.s.Run("type x\nlayout");
  EXPECT_EQ(weight(c), 7);

  // A cell selection is left to the table's own walk: nothing here.
  v.selectionMode = 2;
  CHARFMTSTR change;
  txtInitCharFormatMask(&change);
  change.size = 300;
  EXPECT_EQ(txtApplyCharChangeToSelection(v.editStore, &v, &change, 0), 0);
  EXPECT_TRUE(txtCheckEditInvariants(&v, &why)) << why;
}

}  // namespace

namespace {

// A range of table cells takes a character change cell by cell: a cell's
// text as a whole store, an empty cell through the paragraph format its
// text will start with. The summary of the range shows what the cells
// have, mixed where they differ, and the change is one "Format Table"
// undo step.
TEST(CharFormatting, ACellRangeTakesTheChangeInEveryCell) {
  tablefixture::TableSession t;
  TABLEOBJSTR* table = t.FreeTable({2, 2});
  ASSERT_NE(table, nullptr);
  TABLEGRIDSTR* g = table->grid;
  VIEWSTR& v = t.s.v;
  DOCUMENTSTR* d = t.d;
  TEXTSTORESTR* stores[3] = {txtGetCellStore(d, &v, g, 0, 0), txtGetCellStore(d, &v, g, 0, 1),
                             txtGetCellStore(d, &v, g, 1, 0)};
  for (TEXTSTORESTR* st : stores) ASSERT_NE(st, nullptr);
  // The weight a cell's text starts with (the empty cell: the paragraph
  // format its text will take).
  auto weight = [&](int32_t r, int32_t c) {
    const TABLECELLSTR& cell = g->rowArray[r].firstCell[c];
    int32_t pf = cell.paraFormat;
    if ((cell.flags & TCF_KIND) == TCF_STORE) pf = static_cast<TEXTSTORESTR*>(cell.content)->first->paraFormat;
    return d->charFormats.entries[d->paraFormats.entries[pf].charFormat].attributes & CF_WEIGHT;
  };
  v.currentObject = table;
  v.cellGrid = g;
  v.selectionMode = TBL_SELMODE_CELLS;
  auto select = [&](int32_t r0, int32_t c0, int32_t r1, int32_t c1) {
    v.cellRows = r0;
    v.cellColumns = c0;
    v.cellEndRow = r1;
    v.cellEndColumn = c1;
  };
  // Bold on the first cell alone, then the whole table is mixed.
  select(0, 0, 0, 0);
  ASSERT_EQ(txtCharCommand(&v, 510), 1);
  EXPECT_EQ(weight(0, 0), 7);
  EXPECT_EQ(weight(0, 1), 4);
  select(1, 1, 0, 0);  // dragged from the last cell back to the first
  FMTSUMMARYSTR sum;
  EXPECT_EQ(txtGetSelectionCharFormat(d, &v, &sum), FMT_FROM_TEXT);
  EXPECT_TRUE(sum.chars.mixed & CFM_WEIGHT);
  gxClearUndo(nullptr);
  ASSERT_EQ(txtCharCommand(&v, 510), 1);
  for (int32_t r = 0; r < 2; ++r)
    for (int32_t c = 0; c < 2; ++c) EXPECT_EQ(weight(r, c), 7) << r << " " << c;
  int32_t kind = 0;
  EXPECT_NE(docNewestUndo(&kind), nullptr);
  EXPECT_EQ(kind, 71);
  EXPECT_EQ(txtGetSelectionCharFormat(d, &v, &sum), FMT_FROM_TEXT);
  EXPECT_FALSE(sum.chars.mixed & CFM_WEIGHT);
  EXPECT_EQ(sum.chars.attributes & CF_WEIGHT, 7);
  t.CheckSaved(table, "bold cells");
  gxClearUndo(nullptr);
  objFree(d, table);
}

}  // namespace
