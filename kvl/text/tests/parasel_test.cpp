// Paragraph formatting of the selection: alignment from the commands and
// the strip, indent steps, numbering with its field and hanging indent,
// the paragraph summary's mixed marks, and undo of each.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "doc/document.h"
#include "doc/fmtservices.h"
#include "doc/fmttables.h"
#include "edittest.h"
#include "gxmemman/pool.h"
#include "gxwin/gxwin.h"
#include "framedoc.h"
#include "tablefixture.h"
#include "text/tablecmds.h"
#include "text/textenter.h"
#include "edit/undo.h"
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

// Numbering a selected range selects the numbered paragraphs whole: the
// caret end at the first one's start, the anchor at the last one's end,
// never inside a number field; typing then replaces the selection and
// leaves no piece of a field behind.
// The caret never stands inside a number field: Home and Ctrl+Home in a
// numbered paragraph put it before the field, so typed text goes in whole
// in front of it and the field stays whole.
TEST(ParaFormatting, TheCaretStopsBeforeANumberFieldNotInIt) {
  for (const char* key : {"key home", "key ctrl+home", "key left 6"}) {
    EditSession s(std::string(kPage) + "para : abcd\n");
    s.Run("command 422\nkey end");
    const std::string sel = s.Run(std::string(key) + "\ndump");
    EXPECT_NE(sel.find("caret 0:0 "), std::string::npos) << key << "\n" << sel;
    s.Run("type X\nlayout");
    EXPECT_EQ(Paras(s), "L300 F-300 A0 X{N}>abcd") << key;
    std::string why;
    EXPECT_TRUE(txtCheckEditInvariants(&s.v, &why)) << key << ": " << why;
  }
}

TEST(ParaFormatting, NumberingASelectionSelectsTheNumberedParagraphs) {
  const struct {
    const char* name;
    const char* select;
    const char* numbered;  // Paras() after numbering
    const char* ends;      // the selection's ends then
    const char* typed;     // Paras() after typing over it
  } cases[] = {
      {"part of one paragraph", "key shift+right 2", "L300 F-300 A0 {N}>abcd|L0 F0 A0 ef", "caret 0:0 anchor 0:63",
       "L300 F-300 A0 X|L0 F0 A0 ef"},
      // 58 units of field and a tab before "ef": the second paragraph ends at 61.
      {"two paragraphs", "key shift+down\nkey shift+end", "L300 F-300 A0 {N}>abcd|L300 F-300 A0 {N}>ef",
       "caret 0:0 anchor 1:61", "L300 F-300 A0 X"},
      {"two paragraphs, selected backwards", "key down\nkey end\nkey shift+up\nkey shift+home",
       "L300 F-300 A0 {N}>abcd|L300 F-300 A0 {N}>ef", "caret 0:0 anchor 1:61", "L300 F-300 A0 X"},
  };
  for (const auto& c : cases) {
    EditSession s(std::string(kPage) + "para : abcd\npara : ef\n");
    s.Run(std::string(c.select) + "\ncommand 422");
    ASSERT_EQ(Paras(s), c.numbered) << c.name;
    const std::string sel = s.Run("dump");
    EXPECT_NE(sel.find(c.ends), std::string::npos) << c.name << "\n" << sel;
    std::string why;
    EXPECT_TRUE(txtCheckEditInvariants(&s.v, &why)) << c.name << ": " << why;
    s.Run("type X\nlayout");
    EXPECT_EQ(Paras(s), c.typed) << c.name;
    EXPECT_TRUE(txtCheckEditInvariants(&s.v, &why)) << c.name << ": " << why;
  }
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

// A run in which the bullet dialog kept no bullet: the command applies
// the bullet an earlier run kept in the settings section "WPBLT" when all
// its values lie in the dialog's bounds, else a round dot of 67 units a
// quarter inch in. Either way it puts a bullet on.
TEST(ParaFormatting, BulletsInARunWithoutARememberedBullet) {
  struct Setting {
    const char* key;
    int32_t value;
  };
  const struct {
    const char* name;
    std::vector<Setting> settings;
    const char* result;  // left indent, kind, size, position, offset, colour
  } cases[] = {
      {"no settings: a dot", {}, "L400 K2 S67 X300 Y0 C0"},
      {"the kept diamond",
       {{"TYPE", 3}, {"SIZE", 83}, {"XPOS", 250}, {"YPOS", -20}, {"COLOR", 5}, {"BLTCH", 0}},
       "L350 K3 S83 X250 Y-20 C5"},
      {"a position out of bounds: a dot",
       {{"TYPE", 3}, {"SIZE", 83}, {"XPOS", 2401}, {"YPOS", 0}, {"COLOR", 5}, {"BLTCH", 0}},
       "L400 K2 S67 X300 Y0 C0"},
      {"a colour past 16: a dot",
       {{"TYPE", 2}, {"SIZE", 83}, {"XPOS", 250}, {"YPOS", 0}, {"COLOR", 17}, {"BLTCH", 0}},
       "L400 K2 S67 X300 Y0 C0"},
      {"kind none: a dot", {{"TYPE", 1}, {"SIZE", 83}, {"XPOS", 250}}, "L400 K2 S67 X300 Y0 C0"},
  };
  ASSERT_TRUE(gxCfgOpen(u"KvlParaBulletsTest"));
  for (const auto& c : cases) {
    for (const char16_t* key : {u"TYPE", u"SIZE", u"XPOS", u"YPOS", u"COLOR", u"BLTCH"})
      gxWriteCfgString(u"WPBLT", key, nullptr);
    for (const Setting& set : c.settings) {
      std::u16string key(set.key, set.key + std::char_traits<char>::length(set.key));
      gxWriteCfgInt(u"WPBLT", key.c_str(), set.value);
    }
    EditSession s(std::string(kPage) + "bullet dot 2 250\npara left=100 : ab\n");
    DLGBULLETSTR& remembered = *dlgRememberedBullet();
    const DLGBULLETSTR kept = remembered;
    remembered = DLGBULLETSTR{};
    s.Run("command 423");
    remembered = kept;
    DOCUMENTSTR* d = s.v.document;
    const PARAFMTSTR& f = d->paraFormats.entries[s.l.s->first->paraFormat];
    ASSERT_LT(f.bullet, d->bullets.count) << c.name;
    const BULLETSTR& b = d->bullets.entries[f.bullet];
    const std::string got = "L" + std::to_string(f.values[PV_LEFT]) + " K" + std::to_string(b.kind & 0x7F) + " S" +
                            std::to_string(static_cast<int16_t>(b.value2)) + " X" +
                            std::to_string(static_cast<int16_t>(b.value4)) + " Y" +
                            std::to_string(static_cast<int16_t>(b.value6)) + " C" + std::to_string(b.color);
    EXPECT_EQ(got, c.result) << c.name;
  }
  gxCfgClose(0);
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

namespace {

// With the pointer tool, the paragraph commands format the selected text
// frames whole (every paragraph of each) and leave the others; the
// change is one "Edit Object" undo step, and the summary of the selection
// is the frames' paragraphs, mixed where they differ.
TEST(ParaFormatting, SelectedFramesTakeTheChangeInAllTheirParagraphs) {
  FrameDoc doc;
  TEXTFRAMESTR* a = doc.Make(1000, 1000, 3000, 2000);
  TEXTFRAMESTR* b = doc.Make(4000, 1000, 6000, 2000);
  TEXTFRAMESTR* c = doc.Make(1000, 3000, 3000, 4000);
  doc.Type(a, "one");
  doc.Type(c, "four");
  doc.Type(b, "two");
  doc.s.Run("key enter\ntype three\nlayout");
  DOCUMENTSTR* d = doc.d();
  auto aligns = [&](TEXTFRAMESTR* f) {
    std::string out;
    for (PARAGRAPHSTR* p = f->store->first; p && p->next; p = p->next)
      out += std::to_string(d->paraFormats.entries[p->paraFormat].flags & PF_ALIGN_BITS);
    return out;
  };
  ASSERT_EQ(aligns(b), "00");
  VIEWSTR& v = doc.s.v;
  a->state = b->state = OS_SELECTED;
  v.toolMode = 5;
  v.selectionMode = 3;
  v.currentPage = 0;
  v.selectedCount = 2;
  gxClearUndo(nullptr);
  EXPECT_EQ(txtParaCommand(&v, 517), 1);
  EXPECT_EQ(aligns(a), "2");
  EXPECT_EQ(aligns(b), "22");
  EXPECT_EQ(aligns(c), "0");
  int32_t kind = 0;
  EXPECT_NE(docNewestUndo(&kind), nullptr);
  EXPECT_EQ(kind, 31);
  PARAFMTSTR sum;
  EXPECT_EQ(txtGetSelectionParaFormat(d, &v, &sum), 1);
  EXPECT_FALSE(sum.mixed & PFM_ALIGN);
  EXPECT_EQ(sum.flags & PF_ALIGN_BITS, 2);
  // Frame c joins the selection: the alignment is mixed now.
  c->state = OS_SELECTED;
  v.selectedCount = 3;
  EXPECT_EQ(txtGetSelectionParaFormat(d, &v, &sum), 1);
  EXPECT_TRUE(sum.mixed & PFM_ALIGN);
  gxClearUndo(nullptr);
}

}  // namespace

namespace {

// The indent steps against a model of their rule, over random indents and
// steps for a bounded time: an outdent goes back to the previous multiple
// of 300 while the indent (for the first line: the left and first-line
// indents together) is above 0; an indent goes on to the next multiple.
TEST(ParaFormatting, IndentStepsFollowTheirRuleOverRandomIndents) {
  auto previous = [](int32_t v) { return (v - 1 >= 0 ? (v - 1) / 300 : -((300 - v) / 300)) * 300; };
  auto next = [](int32_t v) { return (v >= 0 ? v / 300 : -((299 - v) / 300)) * 300 + 300; };
  uint32_t seed = 12345;
  auto random = [&](int32_t lo, int32_t hi) {
    seed = seed * 1103515245u + 12345u;
    return lo + static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(hi - lo + 1));
  };
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  int32_t runs = 0;
  while (std::chrono::steady_clock::now() < until || runs < 50) {
    ++runs;
    int32_t left = random(0, 3000), first = random(-left, 1500);
    EditSession s(std::string(kPage) + "para left=" + std::to_string(left) + " first=" + std::to_string(first) +
                  " : ab\n");
    std::string script;
    for (int32_t k = random(1, 6); k > 0; --k) {
      const int32_t command = random(424, 427);
      script += "command " + std::to_string(command) + "\n";
      const bool firstLine = command >= 426, outdent = command == 425 || command == 427;
      int32_t& v = firstLine ? first : left;
      if (outdent) {
        if ((firstLine ? left + first : left) > 0) v = previous(v);
      } else {
        v = next(v);
      }
    }
    s.Run(script);
    const std::string want = "L" + std::to_string(left) + " F" + std::to_string(first) + " A0 ab";
    ASSERT_EQ(Paras(s), want) << "seed run " << runs << ":\n" << script;
  }
}

}  // namespace

namespace {

// A cell range takes a paragraph change in every cell, an empty cell in
// the paragraph format its text will start with; one "Format Table" undo
// step; the range's summary reads the cells.
TEST(ParaFormatting, ACellRangeTakesTheChangeInEveryCell) {
  tablefixture::TableSession t;
  TABLEOBJSTR* table = t.FreeTable({2, 2});
  ASSERT_NE(table, nullptr);
  TABLEGRIDSTR* g = table->grid;
  VIEWSTR& v = t.s.v;
  DOCUMENTSTR* d = t.d;
  for (int32_t c = 0; c < 2; ++c) ASSERT_NE(txtGetCellStore(d, &v, g, 0, c), nullptr);
  auto align = [&](int32_t r, int32_t c) {
    const TABLECELLSTR& cell = g->rowArray[r].firstCell[c];
    int32_t pf = cell.paraFormat;
    if ((cell.flags & TCF_KIND) == TCF_STORE) pf = static_cast<TEXTSTORESTR*>(cell.content)->first->paraFormat;
    return d->paraFormats.entries[pf].flags & PF_ALIGN_BITS;
  };
  v.currentObject = table;
  v.cellGrid = g;
  v.selectionMode = TBL_SELMODE_CELLS;
  v.cellRows = 1;
  v.cellColumns = 1;
  v.cellEndRow = 0;
  v.cellEndColumn = 1;  // the right column, dragged upwards
  gxClearUndo(nullptr);
  ASSERT_EQ(txtParaCommand(&v, 517), 1);
  EXPECT_EQ(align(0, 0), 0);
  EXPECT_EQ(align(0, 1), 2);
  EXPECT_EQ(align(1, 0), 0);
  EXPECT_EQ(align(1, 1), 2);
  int32_t kind = 0;
  EXPECT_NE(docNewestUndo(&kind), nullptr);
  EXPECT_EQ(kind, 71);
  PARAFMTSTR sum;
  EXPECT_EQ(txtGetSelectionParaFormat(d, &v, &sum), 1);
  EXPECT_EQ(sum.flags & PF_ALIGN_BITS, 2);
  EXPECT_FALSE(sum.mixed & PFM_ALIGN);
  v.cellColumns = 0;  // both columns: mixed
  EXPECT_EQ(txtGetSelectionParaFormat(d, &v, &sum), 1);
  EXPECT_TRUE(sum.mixed & PFM_ALIGN);
  t.CheckSaved(table, "centred cells");
  gxClearUndo(nullptr);
  objFree(d, table);
}

}  // namespace

namespace {

// Text effects and circular texts take a paragraph alignment alone, in
// their own values (0 left or starting at the start angle, 1 centred, 2
// right or ending there); justified and by-column alignments do not reach
// them. The summary of a selection with them shows their alignment, or
// mixed against a frame that differs, whichever comes first in the list.
TEST(ParaFormatting, EffectsAndCircularTextsTakeTheAlignmentInTheirOwnValues) {
  FrameDoc doc;
  TEXTFRAMESTR* frame = doc.Make(1000, 1000, 3000, 2000);
  doc.Type(frame, "one");
  DOCUMENTSTR* d = doc.d();
  VIEWSTR& v = doc.s.v;
  TEXTEFFECTSTR effect{};
  effect.type = OBJ_TEXTEFFECT;
  effect.alignment = 1;
  CIRCTEXTSTR ring{};
  ring.type = OBJ_CIRCTEXT;
  ring.settings[0] = 1;
  // The list: effect, frame, ring; the records lie off the page's layout.
  OBJECTSTR* list[] = {&effect, frame, &ring};
  d->pages[0].firstObject = list[0];
  for (int i = 0; i < 3; ++i) {
    list[i]->previous = i ? list[i - 1] : nullptr;
    list[i]->next = i < 2 ? list[i + 1] : nullptr;
  }
  effect.page = ring.page = -1;
  effect.state = ring.state = OS_SELECTED;
  v.toolMode = 5;
  v.selectionMode = 3;
  v.currentPage = 0;
  v.selectedCount = 2;
  gxClearUndo(nullptr);
  const struct {
    int32_t command;
    int32_t own;        // both objects' own alignment after the command
    int32_t paragraph;  // the summary's alignment
  } steps[] = {
      {515, 0, 0},    // left
      {516, 2, 1},    // right
      {518, 2, 1},    // justified: they keep theirs
      {21037, 1, 2},  // the strip's centre button
      {21038, 2, 1},  // its right button
      {21040, 2, 1},  // by column: kept
      {517, 1, 2},    // centre
      {21036, 0, 0},  // the strip's left button
  };
  for (const auto& s : steps) {
    EXPECT_EQ(txtParaCommand(&v, s.command), 1) << s.command;
    EXPECT_EQ(effect.alignment, s.own) << s.command;
    EXPECT_EQ(ring.settings[0], s.own) << s.command;
    PARAFMTSTR sum;
    ASSERT_EQ(txtGetSelectionParaFormat(d, &v, &sum), 1) << s.command;
    EXPECT_FALSE(sum.mixed & PFM_ALIGN) << s.command;
    EXPECT_EQ(sum.flags & PF_ALIGN_BITS, s.paragraph) << s.command;
    // Only the alignment is known: every other field stays marked.
    EXPECT_EQ(static_cast<uint16_t>(sum.values[PV_LEFT]), 0x8000) << s.command;
  }
  int32_t kind = 0;
  EXPECT_NE(docNewestUndo(&kind), nullptr);
  EXPECT_EQ(kind, 31);
  auto frameAlign = [&] { return d->paraFormats.entries[frame->store->first->paraFormat].flags & PF_ALIGN_BITS; };
  ASSERT_EQ(frameAlign(), 0);  // the frame was not selected
  // The frame joins, left aligned like the two: not mixed. Then the effect
  // (before the frame in the list) or the ring (after it) differs: mixed.
  frame->state = OS_SELECTED;
  v.selectedCount = 3;
  PARAFMTSTR sum;
  ASSERT_EQ(txtGetSelectionParaFormat(d, &v, &sum), 1);
  EXPECT_FALSE(sum.mixed & PFM_ALIGN);
  EXPECT_EQ(sum.flags & PF_ALIGN_BITS, 0);
  EXPECT_NE(static_cast<uint16_t>(sum.values[PV_LEFT]), 0x8000);  // the frame's own paragraph
  effect.alignment = 2;
  ASSERT_EQ(txtGetSelectionParaFormat(d, &v, &sum), 1);
  EXPECT_TRUE(sum.mixed & PFM_ALIGN) << "an effect before the frame";
  effect.alignment = 0;
  ring.settings[0] = 1;
  ASSERT_EQ(txtGetSelectionParaFormat(d, &v, &sum), 1);
  EXPECT_TRUE(sum.mixed & PFM_ALIGN) << "a ring after the frame";
  // All three take a new alignment together.
  EXPECT_EQ(txtParaCommand(&v, 517), 1);
  EXPECT_EQ(effect.alignment, 1);
  EXPECT_EQ(ring.settings[0], 1);
  EXPECT_EQ(frameAlign(), 2);
  // Nothing with text or an alignment selected: no summary.
  frame->state = effect.state = ring.state = 0;
  EXPECT_EQ(txtGetSelectionParaFormat(d, &v, &sum), 0);
  gxClearUndo(nullptr);
  d->pages[0].firstObject = nullptr;
}

}  // namespace
// A bordered paragraph's first line in several pieces (a size change in
// it): the group's start (0x0100) is on the line's first piece only, so
// the box is drawn once, before all of the line's text; every piece of the
// last line ends the group (0x0200).
TEST(ParagraphBorderFlags, AGroupStartsAtTheFirstPieceOfItsLine) {
  EditSession s("pages 3000 4000 0\nsize 100\npara : aaa bbb\n");
  DOCUMENTSTR* d = s.v.document;
  auto* table = static_cast<BORDERSTR*>(vpAlloc(d->pools[0], 2 * sizeof(BORDERSTR)));
  table[0] = BORDERSTR{};
  table[1] = BORDERSTR{};
  for (BORDERLINESTR& side : table[1].sides) side = BORDERLINESTR{1, 0, {17, 0, 0}};
  table[1].shadeChoice = 2;
  d->paraBorders.entries = table;
  d->paraBorders.count = 2;
  d->paraFormats.entries[s.l.s->first->paraFormat].border = 1;
  s.Run("key end\nkey shift+ctrl+left\nsize 20\nlayout");
  PARAGRAPHSTR* p = s.l.s->first;
  ASSERT_GE(p->runCount, 2) << "the size change splits the line into pieces";
  ASSERT_EQ(p->runs[0].top, p->runs[1].top) << "one line";
  for (uint16_t q = 0; q < p->runCount; ++q) {
    EXPECT_EQ((p->runs[q].flags & TR_BORDER_TOP) != 0, q == 0) << "piece " << q;
    EXPECT_NE(p->runs[q].flags & TR_BORDER_BOTTOM, 0) << "piece " << q;
  }
}

namespace {

// A small restatement of how a selection of frames, text effects and
// circular texts is summed up and aligned, compared with the text engine
// over a fixed number of random selections. Each contributes in list
// order: a frame its paragraph's alignment and left indent, an effect or a
// ring its own alignment (0 left, 1 centred, 2 right; other values of a
// damaged or older file read as they are drawn) as a paragraph alignment. The summary's alignment is mixed unless
// all agree; the left indent is known only when frames gave it and agree.
// Left, right and centre reach effects and rings in their own values;
// justified and by-column leave them alone.
TEST(ParaFormatting, ObjectSelectionsMatchAModelOfTheSummaryAndTheAlignment) {
  FrameDoc doc;
  DOCUMENTSTR* d = doc.d();
  VIEWSTR& v = doc.s.v;
  constexpr int kFrames = 3, kEffects = 3, kRings = 3;
  TEXTFRAMESTR* frames[kFrames];
  for (int i = 0; i < kFrames; ++i) {
    frames[i] = doc.Make(1000 + 4000 * i, 1000, 4000 + 4000 * i, 3000);
    ASSERT_NE(frames[i], nullptr);
    doc.Type(frames[i], "text");
  }
  TEXTEFFECTSTR effects[kEffects]{};
  CIRCTEXTSTR rings[kRings]{};
  std::vector<OBJECTSTR*> all;
  for (auto* f : frames) all.push_back(f);
  for (auto& e : effects) {
    e.type = OBJ_TEXTEFFECT;
    e.page = -1;
    all.push_back(&e);
  }
  for (auto& r : rings) {
    r.type = OBJ_CIRCTEXT;
    r.page = -1;
    all.push_back(&r);
  }
  v.toolMode = 5;
  v.selectionMode = 3;
  v.currentPage = 0;
  // A frame's paragraph takes an alignment and a left indent.
  auto setFrame = [&](TEXTFRAMESTR* f, int32_t align, int16_t left) {
    PARAFMTSTR change;
    txtInitParaFormatMask(&change);
    change.flags = static_cast<uint16_t>(align);
    change.mixed = static_cast<uint8_t>(change.mixed & ~PFM_ALIGN);
    change.values[PV_LEFT] = left;
    const int32_t n = txtApplyParaChange(d, &change, f->store->first->paraFormat, -1);
    ASSERT_GE(n, 0);
    f->store->first->paraFormat = static_cast<uint16_t>(n);
  };
  auto frameFormat = [&](TEXTFRAMESTR* f) { return d->paraFormats.entries[f->store->first->paraFormat]; };
  auto own = [](OBJECTSTR* o) {
    return o->type == OBJ_TEXTEFFECT ? int32_t{static_cast<TEXTEFFECTSTR*>(o)->alignment}
                                     : int32_t{static_cast<CIRCTEXTSTR*>(o)->settings[0]};
  };
  auto setOwn = [](OBJECTSTR* o, int32_t a) {
    if (o->type == OBJ_TEXTEFFECT) static_cast<TEXTEFFECTSTR*>(o)->alignment = static_cast<uint8_t>(a);
    else static_cast<CIRCTEXTSTR*>(o)->settings[0] = static_cast<int16_t>(a);
  };
  const int32_t commands[][2] = {{515, 0}, {516, 1}, {517, 2}, {518, 3},
                                 {21036, 0}, {21037, 2}, {21038, 1}, {21039, 3}, {21040, 4}};
  std::mt19937 rng(31);
  for (int32_t rounds = 1; rounds <= 300; ++rounds) {
    // A random list order, selection and state.
    std::shuffle(all.begin(), all.end(), rng);
    d->pages[0].firstObject = all.front();
    int32_t selected = 0;
    for (size_t i = 0; i < all.size(); ++i) {
      OBJECTSTR* o = all[i];
      o->previous = i ? all[i - 1] : nullptr;
      o->next = i + 1 < all.size() ? all[i + 1] : nullptr;
      o->state = rng() % 2 ? OS_SELECTED : 0;
      selected += o->state ? 1 : 0;
      if (o->type == OBJ_TEXTFRAME) {
        setFrame(static_cast<TEXTFRAMESTR*>(o), static_cast<int32_t>(rng() % 5), static_cast<int16_t>(rng() % 2 * 300));
      } else {
        // Mostly the three values the dialogs give; now and then one a
        // damaged or older file may hold.
        const int32_t damaged = o->type == OBJ_TEXTEFFECT ? static_cast<int32_t>(rng() % 256)
                                                          : static_cast<int32_t>(rng() % 20) - 10;
        const int32_t a = rng() % 8 ? static_cast<int32_t>(rng() % 3) : damaged;
        setOwn(o, a);
      }
    }
    v.selectedCount = selected;
    // The model's summary.
    std::vector<int32_t> aligns, lefts;
    for (OBJECTSTR* o : all) {
      if (!o->state) continue;
      if (o->type == OBJ_TEXTFRAME) {
        const PARAFMTSTR f = frameFormat(static_cast<TEXTFRAMESTR*>(o));
        aligns.push_back(f.flags & PF_ALIGN_BITS);
        lefts.push_back(f.values[PV_LEFT]);
      } else {
        // As they are drawn: an effect by the low three bits of its value
        // (past 2 as the last), a ring 0 and 1 as they are, any other
        // value as 2.
        const int32_t raw = own(o);
        const int32_t a = o->type == OBJ_TEXTEFFECT ? std::min(raw & 7, 2) : raw == 0 || raw == 1 ? raw : 2;
        aligns.push_back(a == 0 ? 0 : a == 1 ? 2 : 1);
      }
    }
    auto same = [](const std::vector<int32_t>& x) {
      return std::all_of(x.begin(), x.end(), [&](int32_t y) { return y == x.front(); });
    };
    PARAFMTSTR sum;
    const int32_t found = txtGetSelectionParaFormat(d, &v, &sum);
    ASSERT_EQ(found, aligns.empty() ? 0 : 1) << "round " << rounds;
    if (!aligns.empty()) {
      ASSERT_EQ((sum.mixed & PFM_ALIGN) != 0, !same(aligns)) << "round " << rounds;
      if (same(aligns)) {
        ASSERT_EQ(sum.flags & PF_ALIGN_BITS, aligns.front()) << "round " << rounds;
      }
      const int32_t left = lefts.empty() || !same(lefts) ? 0x8000 : lefts.front();
      ASSERT_EQ(static_cast<uint16_t>(sum.values[PV_LEFT]), static_cast<uint16_t>(left)) << "round " << rounds;
    }
    // A random alignment command over the same selection.
    const auto& c = commands[rng() % std::size(commands)];
    std::vector<int32_t> before;
    for (OBJECTSTR* o : all) before.push_back(o->type == OBJ_TEXTFRAME ? 0 : own(o));
    if (selected == 0) continue;
    ASSERT_EQ(txtParaCommand(&v, c[0]), 1) << c[0];
    for (size_t i = 0; i < all.size(); ++i) {
      OBJECTSTR* o = all[i];
      if (o->type == OBJ_TEXTFRAME) {
        if (o->state) {
          ASSERT_EQ(frameFormat(static_cast<TEXTFRAMESTR*>(o)).flags & PF_ALIGN_BITS, c[1]) << c[0];
        }
        continue;
      }
      const int32_t expected = !o->state || c[1] > 2 ? before[i] : c[1] == 0 ? 0 : c[1] == 1 ? 2 : 1;
      ASSERT_EQ(own(o), expected) << "command " << c[0] << " round " << rounds;
    }
    gxClearUndo(nullptr);
  }
  gxClearUndo(nullptr);
  v.editStore = nullptr;
}


// An effect or a ring whose alignment lies outside the dialog's three
// values (a damaged or older file) shows in the summary as it is drawn:
// an effect by the low three bits of its value, a ring's other values as
// ending at its start angle.
TEST(ParaFormatting, OddObjectAlignmentsShowAsTheyAreDrawn) {
  FrameDoc doc;
  DOCUMENTSTR* d = doc.d();
  VIEWSTR& v = doc.s.v;
  v.toolMode = 5;
  v.selectionMode = 3;
  v.currentPage = 0;
  v.selectedCount = 1;
  const struct {
    int32_t type, value, paragraph;
  } cases[] = {
      {OBJ_TEXTEFFECT, 3, 1},   {OBJ_TEXTEFFECT, 8, 0},  {OBJ_TEXTEFFECT, 9, 2},
      {OBJ_TEXTEFFECT, 10, 1},  {OBJ_TEXTEFFECT, 255, 1}, {OBJ_CIRCTEXT, 3, 1},
      {OBJ_CIRCTEXT, -1, 1},    {OBJ_CIRCTEXT, -32768, 1}, {OBJ_CIRCTEXT, 1, 2},
  };
  for (const auto& c : cases) {
    TEXTEFFECTSTR effect{};
    CIRCTEXTSTR ring{};
    OBJECTSTR* o = c.type == OBJ_TEXTEFFECT ? static_cast<OBJECTSTR*>(&effect) : &ring;
    effect.alignment = static_cast<uint8_t>(c.value);
    ring.settings[0] = static_cast<int16_t>(c.value);
    o->type = static_cast<uint8_t>(c.type);
    o->page = -1;
    o->state = OS_SELECTED;
    d->pages[0].firstObject = o;
    PARAFMTSTR sum;
    ASSERT_EQ(txtGetSelectionParaFormat(d, &v, &sum), 1) << c.type << " " << c.value;
    EXPECT_FALSE(sum.mixed & PFM_ALIGN) << c.type << " " << c.value;
    EXPECT_EQ(sum.flags & PF_ALIGN_BITS, c.paragraph) << c.type << " " << c.value;
  }
  d->pages[0].firstObject = nullptr;
}

}  // namespace

namespace {

// Numbering and bullets over a selection that holds an inline table: the
// table's anchor paragraph keeps its text (one element a row) and its
// format; the paragraphs around it are numbered or bulleted.
TEST(ParaFormatting, NumberingAndBulletsPassOverATableAnchor) {
  for (const char* command : {"command 422", "command 423"}) {
    SCOPED_TRACE(command);
    tablefixture::TableSession t("pages 6000 8000 200\nbullet dot 2 250\npara : x\npara : y\npara : z\n");
    TABLEOBJSTR* table = t.InlineTable({2, 2});
    ASSERT_NE(table, nullptr);
    PARAGRAPHSTR* anchor = table->holdingParagraph;
    const std::vector<GXCHAR> units(anchor->text, anchor->text + anchor->length);
    const uint16_t format = anchor->paraFormat;
    DLGBULLETSTR& remembered = *dlgRememberedBullet();
    const DLGBULLETSTR kept = remembered;
    remembered = DLGBULLETSTR{};
    remembered.kind = 2;
    remembered.position = 250;
    txtFormatStoreFully(t.s.l.s, &t.s.v, 0);
    t.s.Run(std::string("key shift+ctrl+end\n") + command);
    remembered = kept;
    EXPECT_EQ(std::vector<GXCHAR>(anchor->text, anchor->text + anchor->length), units) << "the anchor's text";
    EXPECT_EQ(anchor->paraFormat, format) << "the anchor's format";
    EXPECT_NE(anchor->flags & PF_TABLE, 0);
    EXPECT_EQ(txtParagraphTable(t.d, anchor), table);
    DOCUMENTSTR* d = t.d;
    for (PARAGRAPHSTR* p : {t.s.l.Para(0), t.s.l.Para(2)}) {
      const PARAFMTSTR& f = d->paraFormats.entries[p->paraFormat];
      if (std::string(command) == "command 422") {
        ASSERT_GE(p->length, 59u);
        EXPECT_EQ(p->text[0], TC_FIELD);
        EXPECT_EQ(p->text[2], 4) << "a number field";
        EXPECT_EQ(p->text[58], TC_TAB);
      } else {
        EXPECT_EQ(d->bullets.entries[f.bullet].kind & 0x7F, 2) << "a dot";
      }
    }
    std::string why;
    EXPECT_TRUE(txtCheckEditInvariants(&t.s.v, &why)) << why;
    gxClearUndo(nullptr);
  }
}

}  // namespace
