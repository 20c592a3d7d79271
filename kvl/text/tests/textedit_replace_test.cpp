// A selected range replaced by text of the same length (what Replace All
// does at each hit): written over in place when the range and the new text
// are printable characters in the format in effect at the range's start.
// That must leave the story exactly as deleting the range and inserting
// the text does: the text, both views' selection ends (a second view's ends
// before, inside, at the end of and behind the range), the store's layout
// marks and, laid out again, every line record.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "doc/document.h"
#include "doc/textstore.h"
#include "edittest.h"
#include "text/charfmt.h"
#include "text/layout.h"
#include "text/textedit.h"

namespace {

// Pages 3000 wide (60 characters of the test face a line); the second
// paragraph runs over three lines and has a size change in front of its
// second line's words.
const std::string kStory =
    "pages 3000 4000 0\n"
    "para : cat and more\n"
    "para : the quick brown fox jumps over the lazy dog and the cat sleeps in "
    "the\\s300 warm sun while the dog and the cat wait for their dinner tonight\n"
    "para : last cat\n";

int ParaIndex(const TEXTSTORESTR* s, const PARAGRAPHSTR* p) {
  int k = 0;
  for (const PARAGRAPHSTR* q = s->first; q; q = q->next, ++k)
    if (q == p) return k;
  return -1;
}

std::string PosSeen(const TEXTSTORESTR* s, const TEXTPOSSTR& p) {
  return std::to_string(ParaIndex(s, p.paragraph)) + ":" + std::to_string(p.offset) + " f" +
         std::to_string(p.format) + " l" + std::to_string(p.line) + " p" + std::to_string(p.pieceOffset);
}

std::string EndSeen(const TEXTSTORESTR* s, const SELENDSTR& e) {
  return PosSeen(s, e.position) + " s" + std::to_string(e.state);
}

// Everything the replacement may touch, in one text.
std::string Seen(EditSession& e, const VIEWSTR& other) {
  TEXTSTORESTR* s = e.l.s;
  std::string out;
  for (const PARAGRAPHSTR* p = s->first; p; p = p->next) {
    out += "[";
    for (uint32_t i = 0; i < p->length; ++i) out += std::to_string(p->text[i]) + ",";
    out += "] flags " + std::to_string(p->flags) + " lines " + std::to_string(p->runCount) + "\n";
  }
  out += "mode " + std::to_string(e.v.selectionMode) + " caret " + EndSeen(s, e.v.selEnds[SELEND_CARET]) +
         " anchor " + EndSeen(s, e.v.selEnds[SELEND_ANCHOR]) + "\n";
  out += "other " + EndSeen(s, other.selEnds[0]) + " / " + EndSeen(s, other.selEnds[1]) + "\n";
  out += "resume " + PosSeen(s, s->resume) + " state " + std::to_string(s->formatState) + "\n";
  return out;
}

// The line records after the store is laid out again.
std::string Lines(EditSession& e) {
  EXPECT_TRUE(txtFormatStoreFully(e.l.s, nullptr, 0));
  std::string out;
  for (const PARAGRAPHSTR* p = e.l.s->first; p; p = p->next) {
    for (uint32_t k = 0; k < p->runCount; ++k) {
      const TEXTRUNSTR& r = p->runs[k];
      for (int v : {int(r.entry), int(r.x), int(r.y), int(r.ascent), int(r.height), int(r.width), int(r.left),
                    int(r.right), int(r.format), int(r.flags), int(r.offset), int(r.length), int(r.top),
                    int(r.advance)})
        out += std::to_string(v) + "/";
      out += " ";
    }
    out += "\n";
  }
  return out;
}

struct Replaced {
  std::string seen, lines;
};

// Replaces [from, to) of paragraph `para` by `with` in a fresh session,
// with the range's front format handed in (the in-place path) or not (the
// deletion and insertion), a second view's ends at the two offsets given.
Replaced Replace(int para, uint16_t from, uint16_t to, const std::u16string& with, uint16_t otherA,
                 uint16_t otherB, bool front) {
  EditSession e(kStory);
  DOCUMENTSTR* d = e.v.document;
  VIEWSTR other{};
  other.document = d;
  other.nextOfDocument = d->firstView;
  d->firstView = &other;
  other.selEnds[0].position = e.l.At(para, otherA);
  other.selEnds[1].position = e.l.At(para, otherB);
  other.selEnds[0].state = other.selEnds[1].state = 1;
  e.v.selEnds[SELEND_ANCHOR].position = e.l.At(para, from);
  e.v.selEnds[SELEND_CARET].position = e.l.At(para, to);
  e.v.selEnds[SELEND_ANCHOR].state = e.v.selEnds[SELEND_CARET].state = 1;
  e.v.selectionMode = 1;
  TEXTPOSSTR start = e.v.selEnds[SELEND_ANCHOR].position;
  const int32_t format = txtFormatAtOffset(d, start.paragraph, start.offset);
  start.format = static_cast<uint16_t>(format);
  EXPECT_EQ(txtReplaceSelectedText(e.l.s, &e.v, with.data(), static_cast<uint32_t>(with.size()), format,
                                   front ? &start : nullptr),
            1);
  Replaced r{Seen(e, other), ""};
  r.lines = Lines(e);
  d->firstView = other.nextOfDocument;
  return r;
}

TEST(EditReplace, WritingOverARangeLeavesWhatDeletingAndInsertingLeaves) {
  struct Case {
    const char* name;
    int para;
    uint16_t from, to;
    const char16_t* with;
    uint16_t otherA, otherB;
  } cases[] = {
      {"at the story's start, other ends inside and behind", 0, 0, 3, u"dog", 1, 8},
      {"other ends at the range's end and before it", 0, 4, 7, u"but", 7, 2},
      {"a word on the first line of a long paragraph", 1, 4, 9, u"QUICK", 6, 9},
      {"a word on the second line", 1, 79, 82, u"pup", 80, 100},
      {"behind the size change", 1, 92, 96, u"cold", 96, 120},
      {"a word that moves to another line", 1, 55, 58, u"WWW", 0, 140},
      {"the last paragraph's end", 2, 5, 8, u"dog", 8, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Replaced inPlace = Replace(c.para, c.from, c.to, c.with, c.otherA, c.otherB, true);
    const Replaced general = Replace(c.para, c.from, c.to, c.with, c.otherA, c.otherB, false);
    EXPECT_EQ(inPlace.seen, general.seen);
    EXPECT_EQ(inPlace.lines, general.lines);
  }

  // Random ranges and ends over the long paragraph.
  const uint32_t fresh = std::random_device{}();
  std::printf("replace in place: fresh seed %u\n", fresh);
  for (uint32_t seed : {5u, 77u, 3126872086u, fresh}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    EditSession probe(kStory);
    const PARAGRAPHSTR* p = probe.l.Para(1);
    // Offsets of printable characters, and where a position may stand:
    // element by element, never inside the size change's element (whose
    // value unit, 300, is no character).
    std::vector<uint16_t> plain, stops;
    for (uint32_t i = 0; i < p->length; i += txtElementLength(p->text, i, p->length)) {
      if (p->text[i] >= 32) plain.push_back(static_cast<uint16_t>(i));
      stops.push_back(static_cast<uint16_t>(i));
    }
    stops.push_back(static_cast<uint16_t>(p->length));
    for (int round = 0; round < 20; ++round) {
      const uint16_t from = plain[rng() % plain.size()];
      uint16_t to = from;
      while (to < p->length && to - from < 6 && p->text[to] >= 32 &&
             std::find(plain.begin(), plain.end(), to) != plain.end())
        ++to;
      if (to == from) continue;
      const std::u16string with(to - from, static_cast<char16_t>(u'a' + rng() % 26));
      const uint16_t a = stops[rng() % stops.size()];
      const uint16_t b = stops[rng() % stops.size()];
      SCOPED_TRACE(std::to_string(from) + "-" + std::to_string(to) + " other " + std::to_string(a) + "," +
                   std::to_string(b));
      const Replaced inPlace = Replace(1, from, to, with, a, b, true);
      const Replaced general = Replace(1, from, to, with, a, b, false);
      ASSERT_EQ(inPlace.seen, general.seen);
      ASSERT_EQ(inPlace.lines, general.lines);
    }
  }
}

}  // namespace

// A range that holds a format change, deleted or replaced, leaves the text
// behind it in the format it had: the change inside the range goes with
// the range's units, so the format in effect behind it is written at the
// seam. Nothing is written when no text follows.
namespace {

// The characters of a paragraph with the size each is shown in.
std::string Sized(DOCUMENTSTR* d, const PARAGRAPHSTR* p) {
  std::string out;
  for (uint32_t i = 0; i < p->length; i += txtElementLength(p->text, i, p->length)) {
    if (p->text[i] < TC_GAP) continue;
    const int32_t f = txtFormatAtOffset(d, p, i);
    out += static_cast<char>(p->text[i]);
    out += std::to_string(f >= 0 && f < d->charFormats.count ? d->charFormats.entries[f].size : -1) + " ";
  }
  return out;
}

}  // namespace

TEST(EditReplace, ARangeWithAFormatChangeLeavesTheTextBehindItInItsFormat) {
  struct Case {
    const char* name;
    const char* para;
    uint16_t from, to;
    const char16_t* with;  // null: deleted
    const char* sized;
    uint32_t length;  // the paragraph's units afterwards
  } cases[] = {
      {"deleted", "ab\\s200cd e", 1, 8, nullptr, "a100 d200  200 e200 ", 9},
      {"replaced by longer text", "ab\\s200cd e", 1, 8, u"XYZ", "a100 X100 Y100 Z100 d200  200 e200 ", 12},
      {"replaced by as many characters", "ab\\s200cd e", 1, 8, u"XY", "a100 X100 Y100 d200  200 e200 ", 11},
      {"two changes inside", "a\\s150b\\s200cd", 1, 13, u"X", "a100 X100 d200 ", 8},
      {"back to the front's format", "a\\s200b\\s100cd", 1, 13, u"X", "a100 X100 d100 ", 3},
      {"nothing behind the range", "ab\\s200c", 1, 8, nullptr, "a100 ", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditSession e(std::string("pages 3000 4000 0\npara : ") + c.para + "\n");
    DOCUMENTSTR* d = e.v.document;
    e.v.selEnds[SELEND_ANCHOR].position = e.l.At(0, c.from);
    e.v.selEnds[SELEND_CARET].position = e.l.At(0, c.to);
    e.v.selEnds[SELEND_ANCHOR].state = e.v.selEnds[SELEND_CARET].state = 1;
    e.v.selectionMode = 1;
    if (c.with) {
      const std::u16string with = c.with;
      const int32_t front = txtFormatAtOffset(d, e.l.Para(0), c.from);
      ASSERT_EQ(txtInsertText(e.l.s, &e.v, with.data(), static_cast<uint32_t>(with.size()), front, 0), 1);
    } else {
      ASSERT_EQ(txtDeleteSelectedText(&e.v), 1);
    }
    EXPECT_EQ(Sized(d, e.l.Para(0)), c.sized);
    EXPECT_EQ(e.l.Para(0)->length, c.length);
    std::string why;
    EXPECT_EQ(txtCheckEditInvariants(&e.v, &why), 1) << why;
    EXPECT_TRUE(txtFormatStoreFully(e.l.s, nullptr, 0));
  }
}
