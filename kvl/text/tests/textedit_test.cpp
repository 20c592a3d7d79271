// The editing primitives driven by scripted keys: typing, Delete and
// Backspace over control elements, breaks, selections replaced and
// deleted, overwrite, undo steps of typing runs, and the format-change
// writer checked against the reader of format codes.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>
#include <string>

#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/services.h"
#include "edittest.h"
#include "gxmemman/pool.h"
#include "text/charfmt.h"
#include "text/editscript.h"
#include "text/textedit.h"
#include "textdoc.h"

namespace {

// Pages 3000 wide (60 characters of the test face a line).
const char* const kPage = "pages 3000 4000 0\n";

struct ScriptCase {
  const char* name;
  const char* paragraphs;  // fixture "para" lines
  const char* script;
  const char* text;        // the story after the script
  const char* selection;   // "sel: ..." after the script (null: not checked)
};

TEST(EditScripts, KeysChangeTheStoryAsTheKeyTableSays) {
  const ScriptCase cases[] = {
      {"typing inserts at the caret", "para : abc\n", "type xy", "|xyabc||", "sel: mode 0 caret 0:2 anchor 0:2"},
      {"Delete before a character followed by an optional hyphen removes both", "para : ab\\-cd\n",
       "key right\nkey del", "|acd||", "sel: mode 0 caret 0:1 anchor 0:1"},
      {"Shift+Enter inserts a line break unit without splitting", "para : ab\n", "key right\nkey shift+enter",
       "|a\\nb||", "sel: mode 0 caret 0:2 anchor 0:2"},
      {"Enter splits the paragraph and the caret starts the new one", "para : abc\n", "key right\nkey enter",
       "|a|bc||", "sel: mode 0 caret 1:0 anchor 1:0"},
      {"Enter at the start leaves an empty paragraph in front", "para : abc\n", "key enter", "||abc||",
       "sel: mode 0 caret 1:0 anchor 1:0"},
      {"Backspace at a paragraph's start joins it to the one before", "para : ab\npara : cd\n",
       "key down\nkey home\nkey back", "|abcd||", "sel: mode 0 caret 0:2 anchor 0:2"},
      {"Backspace at the story's start does nothing", "para : ab\n", "key back", "|ab||",
       "sel: mode 0 caret 0:0 anchor 0:0"},
      {"Delete at the end of the last real paragraph does nothing", "para : ab\n", "key end\nkey del", "|ab||",
       "sel: mode 0 caret 0:2 anchor 0:2"},
      {"Delete at a paragraph's end joins the next one", "para : ab\npara : cd\n", "key end\nkey del", "|abcd||",
       "sel: mode 0 caret 0:2 anchor 0:2"},
      {"a selection across paragraphs is deleted and the halves joined", "para : ab\npara : cd\n",
       "key right\nkey shift+right 3\nkey del", "|ad||", "sel: mode 0 caret 0:1 anchor 0:1"},
      // The first paragraph ends in front of the format change the range
      // starts behind; the caret goes to that end, not to its old offset
      // in the joined text (where the next insert could cut an element).
      {"a selection across paragraphs starting behind a format change", "para : ab\\s300cd\npara : efg\n",
       "key right 2\nkey shift+down\nkey shift+home\nkey shift+right\ntype X", "|ab{f}X{f}fg||",
       "sel: mode 0 caret 0:8 anchor 0:8"},
      {"a typed character replaces the selection", "para : abcd\n", "key right\nkey shift+right 2\ntype X",
       "|aXd||", "sel: mode 0 caret 0:2 anchor 0:2"},
      {"Backspace with a selection deletes just the selection", "para : abcd\n",
       "key right\nkey shift+right 2\nkey back", "|ad||", "sel: mode 0 caret 0:1 anchor 0:1"},
      {"overwrite replaces inside a paragraph and inserts at its end", "para : abc\n",
       "key insert\ntype XY\nkey end\ntype Z", "|XYcZ||", nullptr},
      {"Ctrl+minus types an optional hyphen, Ctrl+Space a no-break space", "para : ab\n",
       "key right\nkey ctrl+minus\nkey ctrl+space", "|a{-}\\u00A0b||", nullptr},
      {"Ctrl+Tab types a tab", "para : ab\n", "key ctrl+tab", "|\\tab||", nullptr},
      {"a column break splits like Enter", "para : abc\n", "key right 2\nkey ctrl+shift+enter", "|ab|c||",
       "sel: mode 0 caret 1:0 anchor 1:0"},
      {"keys on an empty story", "", "key del\nkey back\nkey left\nkey shift+end\ntype a", "|a||", nullptr},
  };
  for (const ScriptCase& c : cases) {
    EditSession s(std::string(kPage) + c.paragraphs);
    const std::string out = s.Run(std::string(c.script) + "\ndump\n");
    EXPECT_NE(out.find(std::string("text: ") + c.text + "\n"), std::string::npos) << c.name << "\n" << out;
    if (c.selection) {
      EXPECT_NE(out.find(std::string(c.selection) + "\n"), std::string::npos) << c.name << "\n" << out;
    }
  }
}

// The keys step over an optional hyphen with the character before it, so
// a caret in front of one is placed directly: Delete there removes the
// hyphen and the character after it, and overwrite replaces both.
TEST(EditScripts, ACaretInFrontOfAnOptionalHyphen) {
  struct Case {
    const char* script;
    const char* text;
  } cases[] = {
      {"key del", "|abd||"},
      {"key insert\ntype X", "|abXd||"},
      {"type X", "|abX{-}cd||"},
  };
  for (const Case& c : cases) {
    EditSession s(std::string(kPage) + "para : ab\\-cd\n");
    TEXTPOSSTR at = s.l.At(0, 2);
    ASSERT_EQ(at.paragraph->text[2], TC_HYPHEN);
    ASSERT_TRUE(txtSetSelection(s.l.s, &s.v, &at, &at, 1));
    s.Run(c.script);
    EXPECT_EQ(s.Text(), std::string("text: ") + c.text) << c.script;
  }
}

// The page break and column break marks the new paragraph carries.
TEST(EditScripts, BreaksMarkTheNewParagraph) {
  EditSession s(std::string(kPage) + "para : abc\n");
  s.Run("key right\nkey ctrl+enter\nkey right\nkey ctrl+shift+enter");
  PARAGRAPHSTR* second = s.l.s->first->next;
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->flags & PF_PAGE_BREAK);
  ASSERT_NE(second->next, nullptr);
  EXPECT_TRUE(second->next->flags & PF_COLUMN_BREAK);
  EXPECT_FALSE(s.l.s->first->flags & (PF_PAGE_BREAK | PF_COLUMN_BREAK));
}

// A break at the end of a paragraph whose style names a follow-on style
// gives the new paragraph that style's format (and unsets the insertion
// format); a break inside the paragraph, a style that follows itself, or a
// follow-on style that was deleted keep the paragraph's own format.
TEST(EditScripts, ABreakAtTheEndTakesTheFollowOnStyle) {
  struct Case {
    const char* name;
    const char* script;
    uint16_t headingNext;    // the style that follows "Heading" (0)
    uint16_t bodyFlags;      // flags of "Body" (1)
    bool newTakesBody;
  } cases[] = {
      {"Enter at the end", "key end\nkey enter", 1, 0, true},
      {"Enter inside the paragraph", "key right\nkey enter", 1, 0, false},
      {"a style that follows itself", "key end\nkey enter", 0, 0, false},
      {"a deleted follow-on style", "key end\nkey enter", 1, STYLE_DELETED, false},
      {"a follow-on index past the table", "key end\nkey enter", 7, 0, false},
  };
  for (const Case& c : cases) {
    EditSession s(std::string(kPage) + "para : abc\n");
    DOCUMENTSTR* d = txtFixtureDocument(s.l.fx);
    PARAGRAPHSTR* first = s.l.s->first;
    const int32_t heading = first->paraFormat;
    PARAFMTSTR body = d->paraFormats.entries[heading];
    body.values[0] = 600;  // a left indent tells the two apart
    body.style = 1;
    const int32_t bodyFormat = docInternParaFormat(d, &body, -1);
    ASSERT_GE(bodyFormat, 0);
    ASSERT_NE(bodyFormat, heading);
    d->paraFormats.entries[heading].style = 0;
    auto* styles = static_cast<PARASTYLESTR*>(vpAlloc(d->pools[DOCPOOL_FORMAT], 2 * sizeof(PARASTYLESTR)));
    ASSERT_NE(styles, nullptr);
    styles[0] = PARASTYLESTR{u"Heading", 0, c.headingNext, 0, 0, static_cast<uint16_t>(heading), 0, 0};
    styles[1] = PARASTYLESTR{u"Body", 0, 1, 0, c.bodyFlags, static_cast<uint16_t>(bodyFormat), 0, 0};
    d->paraStyles.entries = styles;
    d->paraStyles.count = 2;
    s.v.textValues[TXTV_INSERT_FORMAT] = d->paraFormats.entries[heading].charFormat;  // set explicitly
    s.v.textValues[TXTV_INSERT_EXPLICIT] = 1;
    s.Run(c.script);
    PARAGRAPHSTR* second = s.l.s->first->next;
    ASSERT_NE(second, nullptr) << c.name;
    EXPECT_EQ(s.l.s->first->paraFormat, heading) << c.name;
    EXPECT_EQ(second->paraFormat, c.newTakesBody ? bodyFormat : heading) << c.name;
    if (c.newTakesBody) {
      EXPECT_EQ(s.v.textValues[TXTV_INSERT_EXPLICIT], 0) << c.name;
      EXPECT_EQ(s.Text(), "text: |abc|||") << c.name;
    }
    d->paraStyles = DOCTABLE<PARASTYLESTR>{};
  }
}

// An input-method composition over a selected range deletes the range
// first; the composed characters take its place as one typing run. Without
// a range they are typed at the caret.
TEST(EditScripts, ACompositionReplacesTheSelection) {
  struct Case {
    const char* script;
    const char* text;
  } cases[] = {
      {"key right\nkey shift+right 2\ncompose xy", "text: |axyd||"},
      {"key right\ncompose xy", "text: |axybcd||"},
      {"key shift+end\ncompose \u00E9", "text: |\\u00E9||"},
  };
  for (const Case& c : cases) {
    EditSession s(std::string(kPage) + "para : abcd\n");
    s.Run(c.script);
    EXPECT_EQ(s.Text(), c.text) << c.script;
    EXPECT_EQ(s.v.selectionMode, 0) << c.script;
  }
}

// Consecutive typing at one caret is one undo step; a caret move in
// between starts a new one. Undoing a step and undoing again (the redo)
// give the texts before and after it.
TEST(EditUndo, TypingRunsAreOneStepAndAMoveStartsAnother) {
  struct Case {
    const char* script;
    const char* afterUndo;
    const char* afterRedo;
  } cases[] = {
      {"type xyz", "|abc||", "|xyzabc||"},
      {"type xy\nkey right\ntype z", "|xyabc||", "|xyazbc||"},
      {"key right\nkey enter\ntype q", "|abc||", "|a|qbc||"},  // a plain break is typing too
      {"key end\nkey back\nkey back", "|abc||", "|a||"},  // two Backspaces at one caret: one step
      {"key right\nkey shift+right\nkey del", "|abc||", "|ac||"},
  };
  for (const Case& c : cases) {
    EditSession s(std::string(kPage) + "para : abc\n");
    s.Run(c.script);
    s.Run("undo");
    EXPECT_EQ(s.Text(), std::string("text: ") + c.afterUndo) << c.script;
    s.Run("undo");
    EXPECT_EQ(s.Text(), std::string("text: ") + c.afterRedo) << c.script;
  }
}

// A character typed over a selection of many paragraphs, undone and redone
// on pages of a few lines each: whatever named a paragraph taken out (the
// pages that start in it, the store's resume position, another view's
// selection ends) names one put in its place as soon as the step is
// performed, before any layout.
TEST(EditUndo, WhatNamedTheParagraphsTakenOutNamesThosePutBack) {
  std::string story = "pages 3000 300 0\n";
  for (int i = 0; i < 60; ++i) story += "para : line " + std::to_string(i) + "\n";
  EditSession s(story);
  TEXTSTORESTR* st = s.l.s;
  DOCUMENTSTR* d = txtFixtureDocument(s.l.fx);
  ASSERT_GT(st->entryCount, 10);
  VIEWSTR other{};
  other.document = d;
  other.nextOfDocument = d->firstView;
  d->firstView = &other;
  auto inChain = [&](const PARAGRAPHSTR* p) {
    for (const PARAGRAPHSTR* q = st->first; q; q = q->next)
      if (q == p) return true;
    return false;
  };
  auto stale = [&]() {
    std::string what;
    for (int32_t k = 0; k < st->entryCount; ++k)
      if (st->layout[k].paragraph && !inChain(st->layout[k].paragraph)) what += " page " + std::to_string(k);
    if (st->resume.paragraph && !inChain(st->resume.paragraph)) what += " resume";
    for (const SELENDSTR& e : other.selEnds)
      if (!inChain(e.position.paragraph)) what += " other view";
    return what;
  };
  // Another view's ends in the middle of the selection, the resume position
  // at its last paragraph.
  auto nameTheMiddle = [&]() {
    PARAGRAPHSTR* p = st->first;
    for (int i = 0; i < 20 && p->next; ++i) p = p->next;
    for (SELENDSTR& e : other.selEnds) {
      e = SELENDSTR{};
      e.position.paragraph = p;
      e.position.offset = 3;
    }
    st->resume = TEXTPOSSTR{};
    st->resume.paragraph = p->next;
  };
  s.Run("key down\nkey shift+down 30\ntype x\nlayout");
  const std::string typed = s.Text();
  nameTheMiddle();
  s.Run("undo");
  EXPECT_EQ(stale(), "") << "undo";
  s.Run("layout");
  int32_t pagesInTheRange = 0;
  for (int32_t k = 0; k < st->entryCount; ++k) {
    const PARAGRAPHSTR* p = st->layout[k].paragraph;
    pagesInTheRange += p && p != st->first && p->next && p->next->next && p->sequence <= 31;
  }
  ASSERT_GT(pagesInTheRange, 8);  // more paragraphs named than are looked up in place
  nameTheMiddle();
  s.Run("undo");
  EXPECT_EQ(stale(), "") << "redo";
  s.Run("layout");
  EXPECT_EQ(s.Text(), typed);
  d->firstView = other.nextOfDocument;
}

// The typed text after Backspace keeps the deleted character's format.
TEST(EditFormats, BackspaceKeepsTheDeletedCharactersFormat) {
  EditSession s(std::string(kPage) + "para : ab\\s300cd\n");
  DOCUMENTSTR* d = txtFixtureDocument(s.l.fx);
  s.Run("key end\nkey back\ntype X\ndump");
  PARAGRAPHSTR* p = s.l.s->first;
  ASSERT_GE(p->length, 1);
  const int32_t at = txtFormatAtOffset(d, p, p->length - 1u);
  int32_t count = 0;
  const CHARFMTSTR* table = txtCharFormats(d, &count);
  ASSERT_GE(at, 0);
  EXPECT_EQ(table[at].size, 300);
}

// The format-change writer: the codes it writes, read back by the format
// reader from the first format, give the second; equal formats give none.
TEST(EditFormats, WrittenCodesReadBackAsTheTargetFormat) {
  texttest::Doc d;
  CHARFMTSTR base{};
  txtDefaultCharFormat(&base);
  const int32_t a = txtAddCharFormat(d.get(), &base, -1);
  struct Change {
    const char* what;
    void (*apply)(CHARFMTSTR*);
  } changes[] = {
      {"size", [](CHARFMTSTR* f) { f->size = 333; }},
      {"font", [](CHARFMTSTR* f) { f->font = 2; }},
      {"colour", [](CHARFMTSTR* f) { f->color = 7; }},
      {"weight and italic", [](CHARFMTSTR* f) { f->attributes = static_cast<uint16_t>((f->attributes & ~CF_WEIGHT) | 7 | CF_ITALIC); }},
      {"underline kind", [](CHARFMTSTR* f) { f->attributes = static_cast<uint16_t>((f->attributes & ~CF_UNDERLINE) | 0x20); }},
      {"raised", [](CHARFMTSTR* f) { f->offset = 33; f->superSize = 60; }},
      {"everything at once", [](CHARFMTSTR* f) {
         f->size = 90; f->spacing = 60; f->pitch = 40; f->smallCaps = 80;
         f->attributes = static_cast<uint16_t>(f->attributes | CF_STRIKE | CF_CAPS | CF_DOUBLE);
       }},
  };
  PARAGRAPHSTR para{};
  for (const Change& c : changes) {
    CHARFMTSTR target = base;
    c.apply(&target);
    const int32_t b = txtAddCharFormat(d.get(), &target, -1);
    GXCHAR units[80];
    const uint32_t n = txtFormatChangeUnits(d.get(), &para, a, b, units, 80);
    ASSERT_GT(n, 0u) << c.what;
    ASSERT_EQ(n % TC_FORMAT_UNITS, 0u) << c.what;
    CHARFMTSTR running = base;
    for (uint32_t i = 0; i < n; i += TC_FORMAT_UNITS) {
      EXPECT_EQ(units[i], TC_FORMAT);
      EXPECT_EQ(units[i + 4], TC_FORMAT);
      txtApplyFormatCode(d.get(), &para, units + i, &running);
    }
    EXPECT_TRUE(txtCharFormatsEqual(&running, &target)) << c.what;
    // Too little room writes nothing rather than half a change.
    EXPECT_EQ(txtFormatChangeUnits(d.get(), &para, a, b, units, TC_FORMAT_UNITS - 1), 0u) << c.what;
  }
  GXCHAR units[10];
  EXPECT_EQ(txtFormatChangeUnits(d.get(), &para, a, a, units, 10), 0u);
}

// A split carries the format in effect at the split point into the new
// paragraph, and a join keeps both halves in their formats.
TEST(EditFormats, SplitAndJoinKeepTheFormats) {
  EditSession s(std::string(kPage) + "para : ab\\s300cd\\s200ef\n");
  DOCUMENTSTR* d = txtFixtureDocument(s.l.fx);
  auto sizeAt = [&](PARAGRAPHSTR* p, uint32_t offset) {
    int32_t count = 0;
    const CHARFMTSTR* table = txtCharFormats(d, &count);
    const int32_t f = txtFormatAtOffset(d, p, offset);
    return f >= 0 && f < count ? table[f].size : -1;
  };
  PARAGRAPHSTR* p = s.l.s->first;
  const int32_t before = sizeAt(p, 0);
  s.Run("key right 3\nkey enter");  // between c and d
  PARAGRAPHSTR* second = p->next;
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(sizeAt(second, second->length), 200);
  uint32_t firstChar = 0;
  while (firstChar < second->length && second->text[firstChar] == TC_FORMAT) firstChar += TC_FORMAT_UNITS;
  ASSERT_LT(firstChar, second->length);
  EXPECT_EQ(second->text[firstChar], u'd');
  EXPECT_EQ(sizeAt(second, firstChar), 300);
  s.Run("key back");  // join again
  EXPECT_EQ(s.l.s->first->next->next, nullptr);
  p = s.l.s->first;
  EXPECT_EQ(sizeAt(p, 0), before);
  EXPECT_EQ(sizeAt(p, p->length), 200);
  // "d" still in the size the split carried.
  for (uint32_t i = 0; i < p->length; i += txtElementLength(p->text, i, p->length))
    if (p->text[i] == u'd') {
      EXPECT_EQ(sizeAt(p, i), 300);
    }
}

// Random event scripts (keys, characters, pastes up to the paragraph
// limit, undo, layout) keep the store whole after every event. Fixed seeds:
// the same scripts on every run.
TEST(EditRandom, EventScriptsKeepTheStoreWhole) {
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    EditSession s(std::string(kPage) + "para : one two \\s300three\npara : \\- four\\tfive\\nsix\npara : seven\n");
    std::mt19937 random(seed);
    std::vector<uint8_t> events(400);
    for (uint8_t& b : events) b = static_cast<uint8_t>(random());
    std::string why;
    EXPECT_TRUE(txtRunEventBytes(&s.v, events.data(), events.size(), &why)) << "seed " << seed << ": " << why;
  }
}

}  // namespace

// Deleting a selection whose paragraph is not in the edited store's chain
// is refused; a caller's note that it found the paragraph in the chain
// spares the walk only for that store and that paragraph, and only once.
TEST(EditDelete, ASelectionOutsideTheStoreIsRefusedWhateverWasNoted) {
  struct Case {
    const char* name;
    int noted;  // 0 nothing, 1 the other store's, 2 this store with another paragraph, 3 used up
  } cases[] = {
      {"no note", 0},
      {"the note names the other store", 1},
      {"the note names another paragraph of this store", 2},
      {"a note already used by a deletion", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditSession s(std::string(kPage) + "para : abcd\npara : efgh\n");
    EditSession other(std::string(kPage) + "para : wxyz\n");
    PARAGRAPHSTR* foreign = other.l.Para(0);
    if (c.noted == 3) {
      // A note (here a wrong one) is taken by the next deletion, one in
      // the store's own paragraph, which goes through by its own walk.
      txtNoteParagraphInStore(s.l.s, foreign);
      s.v.selEnds[SELEND_ANCHOR].position = s.l.At(0, 0);
      s.v.selEnds[SELEND_CARET].position = s.l.At(0, 1);
      s.v.selectionMode = 1;
      ASSERT_EQ(txtDeleteSelectedText(&s.v), 1);
      EXPECT_EQ(s.Text(), "text: |bcd|efgh||");
    }
    s.v.selEnds[SELEND_ANCHOR].position = other.l.At(0, 0);
    s.v.selEnds[SELEND_CARET].position = other.l.At(0, 2);
    s.v.selectionMode = 1;
    if (c.noted == 1) txtNoteParagraphInStore(other.l.s, foreign);
    if (c.noted == 2) txtNoteParagraphInStore(s.l.s, s.l.Para(1));
    EXPECT_EQ(txtDeleteSelectedText(&s.v), 0);
    EXPECT_EQ(std::u16string(foreign->text, foreign->length), u"wxyz");
    s.v.selEnds[SELEND_ANCHOR].position = s.v.selEnds[SELEND_CARET].position = s.l.At(0, 0);
    s.v.selectionMode = 0;
  }
}

namespace {

// The paragraph's characters with their sizes, format changes as {f}.
std::string SizedWithChanges(DOCUMENTSTR* d, const PARAGRAPHSTR* p) {
  std::string out;
  for (uint32_t i = 0; i < p->length; i += txtElementLength(p->text, i, p->length)) {
    if (p->text[i] == TC_FORMAT) {
      out += "{f}";
      continue;
    }
    if (p->text[i] < TC_GAP) continue;
    const int32_t f = txtFormatAtOffset(d, p, i);
    out += static_cast<char>(p->text[i]);
    out += std::to_string(f >= 0 && f < d->charFormats.count ? d->charFormats.entries[f].size : -1) + " ";
  }
  return out;
}

}  // namespace

// A character deleted between two format changes: the caret's format is
// the one typed text takes (the insertion format when Backspace set it),
// and a deleted range leaves no run of format changes without text.
TEST(EditFormats, DeletingBetweenTwoFormatChangesLeavesTheCaretInTheFormatTypingTakes) {
  struct Case {
    const char* how;
    const char* script;
    const char* left;   // the paragraph after the deletion
    int caretSize;      // the format the caret stands in
    const char* typed;  // the paragraph after typing X
  } cases[] = {
      {"Delete in front of it: the caret goes on to the text behind", "key right\nkey del",
       "a100 {f}{f}c200 d200 ", 200, "a100 {f}{f}X200 c200 d200 "},
      {"Backspace behind it: typing goes on in its format", "key right 2\nkey back", "a100 {f}{f}c200 d200 ", 150,
       "a100 {f}X150 {f}c200 d200 "},
      {"selected and deleted: one change to the text behind", "key right\nkey shift+right\nkey del",
       "a100 {f}c200 d200 ", 100, "a100 X100 {f}c200 d200 "},
      {"selected with the change behind it and deleted by Backspace", "key right\nkey shift+right\nkey back",
       "a100 {f}c200 d200 ", 100, "a100 X100 {f}c200 d200 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    EditSession s(std::string(kPage) + "para : a\\s150b\\s200cd\n");
    DOCUMENTSTR* d = s.v.document;
    auto size = [&](int32_t f) { return f >= 0 && f < d->charFormats.count ? d->charFormats.entries[f].size : -1; };
    s.Run(c.script);
    EXPECT_EQ(SizedWithChanges(d, s.l.Para(0)), c.left);
    const SELENDSTR& caret = s.v.selEnds[SELEND_CARET];
    EXPECT_EQ(size(caret.position.format), c.caretSize);
    EXPECT_EQ(size(txtFormatAtOffset(d, s.l.Para(0), caret.position.offset)), c.caretSize);
    if (s.v.textValues[TXTV_INSERT_EXPLICIT]) { EXPECT_EQ(size(s.v.textValues[TXTV_INSERT_FORMAT]), c.caretSize); }
    s.Run("type X");
    EXPECT_EQ(SizedWithChanges(d, s.l.Para(0)), c.typed);
    std::string why;
    EXPECT_EQ(txtCheckEditInvariants(&s.v, &why), 1) << why;
    s.Run("undo");
    EXPECT_EQ(SizedWithChanges(d, s.l.Para(0)), "a100 {f}b150 {f}c200 d200 ");
  }
}

// Text typed over a selection that holds a format change: it fills the run
// of the format in effect at the selection's start, and no change is left
// behind it that only leads straight into the next one.
TEST(EditFormats, TypingOverASelectionHoldingAFormatChangeFillsTheRunItStartsIn) {
  struct Case {
    const char* how;
    const char* script;
    const char* typed;  // the paragraph after typing
  } cases[] = {
      {"from the change's text over the next change", "key right\nkey shift+right 2\ntype X",
       "a100 {f}X150 {f}d200 "},
      {"from in front of the first change", "key right\nkey shift+right 3\ntype X", "a100 {f}X150 "},
      {"backwards over the change", "key right 3\nkey shift+left 2\ntype XY", "a100 {f}X150 Y150 {f}d200 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    EditSession s(std::string(kPage) + "para : a\\s150b\\s200cd\n");
    s.Run(c.script);
    EXPECT_EQ(SizedWithChanges(s.v.document, s.l.Para(0)), c.typed);
    std::string why;
    EXPECT_EQ(txtCheckEditInvariants(&s.v, &why), 1) << why;
    s.Run("undo");
    EXPECT_EQ(SizedWithChanges(s.v.document, s.l.Para(0)), "a100 {f}b150 {f}c200 d200 ");
  }
}
