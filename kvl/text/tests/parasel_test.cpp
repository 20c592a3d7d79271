// Paragraph formatting of the selection: alignment from the commands and
// the strip, indent steps, numbering with its field and hanging indent,
// the paragraph summary's mixed marks, and undo of each.
#include <gtest/gtest.h>

#include <string>

#include "doc/document.h"
#include "doc/fmtservices.h"
#include "doc/fmttables.h"
#include "edittest.h"
#include "text/parasel.h"
#include "text/textstore.h"
#include "textdoc.h"

namespace {

const char* const kPage = "pages 3000 4000 0\n";

// Each text paragraph as "L<left> F<first> A<alignment> text", the number
// field shown as {N} and a tab as '>'; paragraphs joined by '|'.
std::string Paras(EditSession& s) {
  DOCUMENTSTR* d = s.v.document;
  std::string out;
  for (PARAGRAPHSTR* p = s.l.s->first; p && p->next; p = p->next) {
    if (p != s.l.s->first) out += "|";
    const PARAFMTSTR& f = d->paraFormats.entries[p->paraFormat];
    out += "L" + std::to_string(f.values[PV_LEFT]) + " F" + std::to_string(f.values[PV_FIRST]) + " A" +
           std::to_string(f.flags & PF_ALIGN_BITS) + " ";
    for (uint32_t i = 0; i < p->length;) {
      const uint32_t n = txtElementLength(p->text, i, p->length);
      if (p->text[i] == TC_FIELD) out += p->text[i + 2] == 4 && n == 58 ? "{N}" : "{F}";
      else if (p->text[i] == TC_TAB) out += '>';
      else if (p->text[i] >= 32) out += static_cast<char>(p->text[i]);
      i += n ? n : 1;
    }
  }
  return out;
}

struct ParaCase {
  const char* name;
  const char* paragraphs;
  const char* script;
  const char* result;
};

TEST(ParaFormatting, CommandsChangeTheSelectedParagraphs) {
  const ParaCase cases[] = {
      {"outdent 450 goes to 300", "para left=450 : ab\n", "command 425", "L300 F0 A0 ab"},
      {"outdent 300 goes to 0", "para left=300 : ab\n", "command 425", "L0 F0 A0 ab"},
      {"outdent 450 twice goes to 0", "para left=450 : ab\n", "command 425\ncommand 425", "L0 F0 A0 ab"},
      {"outdent 0 does nothing", "para : ab\n", "command 425", "L0 F0 A0 ab"},
      {"indent steps to the next multiple of 300", "para left=450 : ab\npara : cd\n",
       "key shift+down\nkey shift+end\ncommand 424", "L600 F0 A0 ab|L300 F0 A0 cd"},
      {"a first-line outdent stops at the left edge", "para left=300 first=-300 : ab\n", "command 427",
       "L300 F-300 A0 ab"},
      {"numbering: the number field, a tab and a hanging indent", "para : ab\n", "command 422",
       "L300 F-300 A0 {N}>ab"},
      {"numbering a paragraph that starts with a tab adds no second tab", "para : \\tab\n", "command 422",
       "L300 F-300 A0 {N}>ab"},
      {"numbering twice adds no second field", "para : ab\n", "command 422\ncommand 422", "L300 F-300 A0 {N}>ab"},
      {"numbering keeps a first-line indent that is set", "para left=600 first=150 : ab\n", "command 422",
       "L600 F150 A0 {N}>ab"},
      {"numbering two paragraphs; the empty one between gets no field", "para : ab\npara : \npara : cd\n",
       "key shift+down 2\nkey shift+end\ncommand 422", "L300 F-300 A0 {N}>ab|L0 F0 A0 |L300 F-300 A0 {N}>cd"},
      {"command 517 centres", "para : ab\n", "command 517", "L0 F0 A2 ab"},
      {"strip item 21037 centres", "para : ab\n", "command 21037", "L0 F0 A2 ab"},
      {"strip item 21038 aligns right", "para : ab\n", "command 21038", "L0 F0 A1 ab"},
      {"a range ending at a paragraph's start leaves that paragraph alone", "para : ab\npara : cd\n",
       "key shift+down\ncommand 518", "L0 F0 A3 ab|L0 F0 A0 cd"},
  };
  for (const ParaCase& c : cases) {
    EditSession s(std::string(kPage) + c.paragraphs);
    s.Run(c.script);
    EXPECT_EQ(Paras(s), c.result) << c.name;
    std::string why;
    EXPECT_TRUE(txtCheckEditInvariants(&s.v, &why)) << c.name << ": " << why;
  }
}

TEST(ParaFormatting, UndoPutsTheFormatsAndTheTextBack) {
  for (const char* command : {"command 425", "command 422", "command 517"}) {
    EditSession s(std::string(kPage) + "para left=450 : ab\npara : cd\n");
    const std::string before = Paras(s);
    s.Run(std::string("key shift+down\nkey shift+end\n") + command);
    EXPECT_NE(Paras(s), before) << command;
    s.Run("undo\nlayout");
    EXPECT_EQ(Paras(s), before) << command;
  }
}

// The caret stays on the text it stood on after numbering puts the field
// in front of it, and layout lays the numbered paragraph out.
TEST(ParaFormatting, NumberingMovesTheCaretWithItsText) {
  EditSession s(std::string(kPage) + "para : abcd\n");
  const std::string out = s.Run("key right 2\ncommand 422\ntype X\ndump");
  EXPECT_EQ(Paras(s), "L300 F-300 A0 {N}>abXcd");
}

// Each paragraph's left indent and bullet kind: "L<left> B<kind>", joined
// by '|'.
std::string Bullets(EditSession& s) {
  DOCUMENTSTR* d = s.v.document;
  std::string out;
  for (PARAGRAPHSTR* p = s.l.s->first; p && p->next; p = p->next) {
    if (p != s.l.s->first) out += "|";
    const PARAFMTSTR& f = d->paraFormats.entries[p->paraFormat];
    const int32_t kind = f.bullet < d->bullets.count ? d->bullets.entries[f.bullet].kind & 0x7F : -1;
    out += "L" + std::to_string(f.values[PV_LEFT]) + " B" + std::to_string(kind);
  }
  return out;
}

// The bullet command: the first paragraph with text decides on or off; on
// gives the remembered bullet and moves the left indent from the old
// bullet's position to the new one's; off takes the bullet and its
// position away. Undo gives the paragraphs back.
TEST(ParaFormatting, BulletsFollowTheFirstParagraphWithText) {
  const struct {
    const char* name;
    const char* paragraphs;
    uint16_t kind;     // of the remembered bullet
    int16_t position;  // its horizontal position
    const char* script;
    const char* result;
  } cases[] = {
      {"on: the remembered dot and its indent", "bullet dot 2 250\npara left=100 : ab\n", 2, 250, "", "L350 B2"},
      {"off: the first paragraph has a bullet, so all lose theirs",
       "bullet dot 2 250\npara left=350 bullet=dot : ab\npara : cd\n", 3, 100, "key shift+down\nkey shift+end\n",
       "L100 B1|L0 B1"},
      {"on: an empty first paragraph does not decide and gets none",
       "bullet dot 2 250\npara : \npara : cd\npara left=350 bullet=dot : ef\n", 3, 100,
       "key shift+down 2\nkey shift+end\n", "L0 B1|L100 B3|L200 B3"},
      {"off: all the selected paragraphs are empty",
       "bullet dot 2 250\npara : \npara left=250 bullet=dot : \npara : x\n", 2, 250, "key shift+down 2\n",
       "L0 B1|L0 B1|L0 B1"},
      {"on with nothing remembered keeps the paragraph as it is", "bullet dot 2 250\npara left=100 : ab\n", 0, 0, "",
       "L100 B1"},
  };
  for (const auto& c : cases) {
    EditSession s(std::string(kPage) + c.paragraphs);
    DLGBULLETSTR& remembered = *dlgRememberedBullet();
    const DLGBULLETSTR kept = remembered;
    remembered = DLGBULLETSTR{};
    remembered.kind = c.kind;
    remembered.position = c.position;
    const std::string before = Bullets(s);
    s.Run(std::string(c.script) + "command 423");
    remembered = kept;
    EXPECT_EQ(Bullets(s), c.result) << c.name;
    std::string why;
    EXPECT_TRUE(txtCheckEditInvariants(&s.v, &why)) << c.name << ": " << why;
    s.Run("undo\nlayout");
    EXPECT_EQ(Bullets(s), before) << c.name;
  }
}

TEST(ParaFormatting, TheSummaryMarksADifferentLeftIndentMixed) {
  EditSession s(std::string(kPage) + "para left=300 align=c : ab\npara left=600 align=c : cd\n");
  s.Run("key shift+down\nkey shift+end");
  PARAFMTSTR sum;
  ASSERT_TRUE(txtGetSelectionParaFormat(s.v.document, &s.v, &sum));
  EXPECT_EQ(static_cast<uint16_t>(sum.values[PV_LEFT]), 0x8000);
  EXPECT_EQ(sum.values[PV_FIRST], 0);
  EXPECT_EQ(sum.mixed & PFM_ALIGN, 0);
  EXPECT_EQ(sum.flags & PF_ALIGN_BITS, 2);
}

}  // namespace
