// The search engine: pattern reading, the matching rules over a story
// (paragraph ends, fields, format changes, optional hyphens, whole words,
// case), the format comparisons, the walk through frames and tables, and
// replacing with its undo step. An independent model of the text search
// is compared with the engine over random texts.
#include "text/find.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <iterator>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "doc/fmtservices.h"
#include "doc/services.h"
#include "edittest.h"
#include "framedoc.h"
#include "gxmemman/pool.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "tablefixture.h"
#include "text/charfmt.h"
#include "text/charsel.h"
#include "text/parasel.h"

extern const GXRESTABLE gxres_kvl;

namespace {

// The fixture's page: the test face, 50 units a character.
const std::string kPage = "pages 12000 12000 0\nsize 100\n";

std::u16string U(const std::string& s) { return std::u16string(s.begin(), s.end()); }

TXTFINDPATTERN Pattern(const std::u16string& text) {
  TXTFINDPATTERN p{};
  txtResetPatternFormats(&p);
  const size_t n = std::min<size_t>(text.size(), TXT_FIND_CHARS);
  std::memcpy(p.text, text.data(), n * sizeof(GXCHAR));
  p.text[n] = 0;
  return p;
}

int ParaIndex(TEXTSTORESTR* s, const PARAGRAPHSTR* p) {
  int k = 0;
  for (PARAGRAPHSTR* q = s->first; q; q = q->next, ++k)
    if (q == p) return k;
  return -1;
}

// The view's selection as "P:O-P:O", anchor end first.
std::string Selection(TEXTSTORESTR* s, VIEWSTR* v) {
  const TEXTPOSSTR& a = v->selEnds[SELEND_ANCHOR].position;
  const TEXTPOSSTR& c = v->selEnds[SELEND_CARET].position;
  return std::to_string(ParaIndex(s, a.paragraph)) + ":" + std::to_string(a.offset) + "-" +
         std::to_string(ParaIndex(s, c.paragraph)) + ":" + std::to_string(c.offset);
}

void PlaceCaret(EditSession& e, int para, uint16_t offset) {
  e.v.selEnds[SELEND_CARET].position = e.l.At(para, offset);
  e.v.selEnds[SELEND_ANCHOR] = e.v.selEnds[SELEND_CARET];
  e.v.selectionMode = 0;
}

// One search in the fixture's story from a caret, without leaving it.
std::string FindIn(const std::string& paras, const std::string& pattern, bool ignoreCase, bool whole,
                   bool backward, int caretPara = 0, uint16_t caretOffset = 0) {
  EditSession e(kPage + paras);
  PlaceCaret(e, caretPara, caretOffset);
  if (backward && caretPara < 0) {
    PARAGRAPHSTR* last = e.l.s->first;
    int k = 0;
    while (last->next && last->next->next) last = last->next, ++k;
    PlaceCaret(e, k, last->length);
  }
  const TXTFINDPATTERN p = Pattern(U(pattern));
  TXTSEARCHARGS a{&p, ignoreCase, whole, backward, 0};
  txtSetSearchStartStore(&e.v, e.l.s);
  const int32_t r = backward ? txtFindTextBackward(&e.v, &a) : txtFindTextForward(&e.v, &a);
  return r == 1 ? Selection(e.l.s, &e.v) : "none";
}

}  // namespace

TEST(FindPattern, EscapesForwardsAndTheTwoCharactersBackwards) {
  const std::u16string pattern = u"a^t^r^n^^^xb";
  std::u16string forward;
  GXCHAR ch = 0;
  for (const GXCHAR* s = pattern.c_str(); (s = txtNextPatternChar(s, &ch, 1));) forward += ch;
  EXPECT_EQ(forward, (std::u16string{u'A', 9, 13, 10, u'^', u'x', u'B'}));  // ^x never upper-cased
  std::u16string backward;
  for (const GXCHAR* s = pattern.c_str() + pattern.size(); (s = txtPrevPatternChar(pattern.c_str(), s, &ch, 1));)
    backward += ch;
  EXPECT_EQ(backward, u"BX^^^N^R^T^A");
  // A caret at the end stands for itself.
  const std::u16string lone = u"a^";
  std::u16string read;
  for (const GXCHAR* s = lone.c_str(); (s = txtNextPatternChar(s, &ch, 0));) read += ch;
  EXPECT_EQ(read, u"a^");
}

TEST(FindText, MatchingRules) {
  struct Case {
    const char* name;
    std::string paras;
    std::string pattern;
    bool ignoreCase, whole, backward;
    std::string hit;
  };
  const std::vector<Case> cases = {
      {"plain", "para : the cat sat\n", "cat", false, false, false, "0:4-0:7"},
      {"case differs", "para : the Cat sat\n", "cat", false, false, false, "none"},
      {"case ignored", "para : the Cat sat\n", "CAT", true, false, false, "0:4-0:7"},
      {"paragraph end between texts", "para : ab\npara : cd\n", "b^rc", false, false, false, "0:1-1:1"},
      {"^n is no paragraph end between texts", "para : ab\npara : cd\n", "b^nc", false, false, false, "none"},
      {"^n before an empty paragraph", "para : ab\npara\npara : cd\n", "b^n", false, false, false, "0:1-1:0"},
      {"end of the empty paragraph", "para : ab\npara\npara : cd\n", "^n^nc", false, false, false,
       "0:2-2:1"},
      {"hit ending on a paragraph end", "para : ab\npara : cd\n", "b^r", false, false, false, "0:1-1:0"},
      {"no end before the final paragraph", "para : ab\n", "b^n", false, false, false, "none"},
      {"line break", "para : a\\nb\n", "a^nb", false, false, false, "0:0-0:3"},
      {"tab", "para : a\\tb\n", "a^tb", false, false, false, "0:0-0:3"},
      {"escaped caret", "para : x^y\n", "x^^y", false, false, false, "0:0-0:3"},
      {"optional hyphen inside", "para : ca\\-t\n", "cat", false, false, false, "0:0-0:4"},
      {"format change inside", "para : ca\\s200t\n", "cat", false, false, false, "0:0-0:8"},
      {"field inside", "para : ca\\f1,2t\n", "cat", false, false, false, "0:0-0:11"},
      {"field never matches", "para : a\\f1,2b\n", "a", false, false, false, "0:0-0:1"},
      {"restart after a partial hit", "para : aab\n", "ab", false, false, false, "0:1-0:3"},
      {"whole word inside a longer word", "para : concatenate\n", "cat", false, true, false, "none"},
      {"whole word before a full stop", "para : a cat.\n", "cat", false, true, false, "0:2-0:5"},
      {"whole word before a field", "para : cat\\f1,2\n", "cat", false, true, false, "0:0-0:3"},
      {"whole word after a format change", "para : x \\s200cat y\n", "cat", false, true, false, "0:7-0:10"},
      {"a letter before the format change", "para : x\\s200cat y\n", "cat", false, true, false, "none"},
      {"whole word skips the embedded one", "para : cats cat\n", "cat", false, true, false, "0:5-0:8"},
      {"whole word not over paragraphs", "para : ab\npara : cd\n", "b^rc", false, true, false, "none"},
      {"digits are word units", "para : 1cat cat\n", "cat", false, true, false, "0:5-0:8"},
      {"backward finds the last", "para : cat cat\n", "cat", false, false, true, "0:7-0:4"},
      {"backward over paragraphs", "para : cat\npara : dog\n", "cat", false, false, true, "0:3-0:0"},
      {"backward never reads a paragraph end", "para : ab\npara : cd\n", "b^rc", false, false, true, "none"},
      {"backward reads an escape as itself", "para : x^ty\n", "^t", false, false, true, "0:3-0:1"},
      {"backward whole word", "para : cat cats\n", "cat", false, true, true, "0:3-0:0"},
      {"backward ignoring case", "para : CAT\n", "cat", true, false, true, "0:3-0:0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindIn(c.paras, c.pattern, c.ignoreCase, c.whole, c.backward, c.backward ? -1 : 0, 0), c.hit);
  }
}

TEST(FindText, SearchesFromTheCaretOn) {
  EXPECT_EQ(FindIn("para : cat cat\n", "cat", false, false, false, 0, 1), "0:4-0:7");
  // Backwards from inside the second: only the first lies wholly before it.
  EXPECT_EQ(FindIn("para : cat cat\n", "cat", false, false, true, 0, 6), "0:3-0:0");
}

TEST(FindFormat, CharacterPatternFieldsAndMixedMarks) {
  CHARFMTSTR base{};
  base.style = 0;
  base.font = 1;
  base.size = 240;
  base.attributes = 0x0004;
  base.color = 2;
  base.spacing = base.pitch = 50;
  base.superSize = 60;
  CHARFMTSTR any{};
  txtInitCharFormatMask(&any);
  EXPECT_TRUE(txtCharFormatMatches(&any, &base));
  struct Case {
    const char* name;
    void (*set)(CHARFMTSTR*);
    bool matches;
  };
  const std::vector<Case> cases = {
      {"same size", [](CHARFMTSTR* p) { p->size = 240; }, true},
      {"other size", [](CHARFMTSTR* p) { p->size = 200; }, false},
      {"other font", [](CHARFMTSTR* p) { p->font = 2; }, false},
      {"same colour", [](CHARFMTSTR* p) { p->color = 2; }, true},
      {"other colour", [](CHARFMTSTR* p) { p->color = 3; }, false},
      {"other raised size", [](CHARFMTSTR* p) { p->superSize = 50; }, false},
      {"other offset", [](CHARFMTSTR* p) { p->offset = 10; }, false},
      {"bold wanted", [](CHARFMTSTR* p) { p->attributes = 0x0007, p->mixed &= static_cast<uint8_t>(~CFM_WEIGHT); },
       false},
      {"normal weight", [](CHARFMTSTR* p) { p->attributes = 0x0004, p->mixed &= static_cast<uint8_t>(~CFM_WEIGHT); },
       true},
      {"italic wanted", [](CHARFMTSTR* p) { p->attributes = 0x0084, p->mixed &= static_cast<uint8_t>(~CFM_ITALIC); },
       false},
      {"italic mixed", [](CHARFMTSTR* p) { p->attributes = 0x0080; }, true},
      {"underline wanted", [](CHARFMTSTR* p) { p->attributes = 0x0010, p->mixed &= static_cast<uint8_t>(~CFM_UNDERLINE); },
       false},
      {"value word not compared", [](CHARFMTSTR* p) { p->value = 99, p->size = 240; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CHARFMTSTR p = any;
    c.set(&p);
    EXPECT_EQ(txtCharFormatMatches(&p, &base), c.matches);
    // A mixed mark on the format's side matches too.
    CHARFMTSTR summary = base;
    txtInitCharFormatMask(&summary);
    EXPECT_TRUE(txtCharFormatMatches(&p, &summary));
  }
}

TEST(FindFormat, ParagraphPatternFieldsAndMixedMarks) {
  PARAFMTSTR base{};
  base.flags = 0x0002 | 0x0080;  // centred, keep with next
  base.values[0] = 600;
  base.values[5] = 100;
  base.value = 1;
  PARAFMTSTR any{};
  txtInitParaFormatMask(&any);
  EXPECT_TRUE(txtParaFormatMatches(nullptr, &base, &any, nullptr));
  struct Case {
    const char* name;
    void (*set)(PARAFMTSTR*);
    bool matches;
  };
  const std::vector<Case> cases = {
      {"left indent", [](PARAFMTSTR* p) { p->values[0] = 600; }, true},
      {"other left indent", [](PARAFMTSTR* p) { p->values[0] = 0; }, false},
      {"other spacing", [](PARAFMTSTR* p) { p->values[5] = 150; }, false},
      {"level", [](PARAFMTSTR* p) { p->value = 1; }, true},
      {"other level", [](PARAFMTSTR* p) { p->value = 2; }, false},
      {"centred", [](PARAFMTSTR* p) { p->flags = 0x0002, p->mixed &= static_cast<uint8_t>(~0x01); }, true},
      {"right aligned", [](PARAFMTSTR* p) { p->flags = 0x0001, p->mixed &= static_cast<uint8_t>(~0x01); }, false},
      {"keep with next", [](PARAFMTSTR* p) { p->flags = 0x0080, p->mixed &= static_cast<uint8_t>(~0x20); }, true},
      {"not keep with next", [](PARAFMTSTR* p) { p->flags = 0, p->mixed &= static_cast<uint8_t>(~0x20); }, false},
      {"page break wanted", [](PARAFMTSTR* p) { p->flags = 0x0040, p->mixed &= static_cast<uint8_t>(~0x10); }, false},
      {"hyphenation has no bit", [](PARAFMTSTR* p) { p->mixed &= static_cast<uint8_t>(~0x02); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PARAFMTSTR p = any;
    c.set(&p);
    EXPECT_EQ(txtParaFormatMatches(nullptr, &base, &p, nullptr), c.matches);
  }
}

// The paragraph extras' pattern for the paragraph's default character
// format is compared with that format by itself: the character pattern the
// text is searched in does not stand in for it.
TEST(FindFormat, ParagraphDefaultCharacterFormatExtra) {
  enum Extra { kNone, kSameSize, kOtherSize, kAllMixed };
  struct Case {
    const char* name;
    Extra extra;
    bool textPattern;  // the text searched in its own size
    bool found;
  } cases[] = {
      {"no extra", kNone, false, true},
      {"extra in the default's size", kSameSize, false, true},
      {"extra in another size", kOtherSize, false, false},
      {"extra in another size, text in its own", kOtherSize, true, false},
      {"extra in the default's size, text in its own", kSameSize, true, true},
      {"extra with every field open", kAllMixed, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditSession e(kPage + "para : xa\npara : b\n");
    DOCUMENTSTR* d = e.v.document;
    const PARAFMTSTR& para = d->paraFormats.entries[e.l.s->first->paraFormat];
    const int16_t defaultSize = d->charFormats.entries[para.charFormat].size;
    CHARFMTSTR extraChars{};
    txtInitCharFormatMask(&extraChars);
    if (c.extra == kSameSize) extraChars.size = defaultSize;
    if (c.extra == kOtherSize) extraChars.size = static_cast<int16_t>(defaultSize + 100);
    DLGPARASTATE extras{};
    extras.chars = c.extra == kNone ? nullptr : &extraChars;
    TXTFINDPATTERN p = Pattern(u"a");
    p.paraFlag = 1;
    p.extras = &extras;
    if (c.textPattern) {
      p.charFlag = 1;
      p.chars.size = 100;  // the fixture's text size
    }
    TXTSEARCHARGS a{&p, 0, 0, 0, 0};
    PlaceCaret(e, 0, 0);
    txtSetSearchStartStore(&e.v, e.l.s);
    EXPECT_EQ(txtFindTextForward(&e.v, &a), c.found ? 1 : 0);
    if (c.found) {
      EXPECT_EQ(Selection(e.l.s, &e.v), "0:1-0:2");
    }
  }
}

TEST(FindFormat, TextInACharacterFormatAndFormatRuns) {
  // "aa" plain, "bb" at size 200, "cc" back at 100.
  EditSession e(kPage + "para : aa\\s200bb\\s100cc aa\npara : x\n");
  TXTFINDPATTERN p = Pattern(u"");
  p.charFlag = 1;
  p.chars.size = 200;
  TXTSEARCHARGS a{&p, 1, 0, 0, 0};
  txtSetSearchStartStore(&e.v, e.l.s);
  ASSERT_EQ(txtFindFormatForward(&e.v, &a), 1);
  EXPECT_EQ(Selection(e.l.s, &e.v), "0:7-0:9");
  // The text search within the format: "b" only where it is large.
  TXTFINDPATTERN t = Pattern(u"a");
  t.charFlag = 1;
  t.chars.size = 100;
  TXTSEARCHARGS ta{&t, 1, 0, 0, 0};
  PlaceCaret(e, 0, 1);
  ASSERT_EQ(txtFindTextForward(&e.v, &ta), 1);
  EXPECT_EQ(Selection(e.l.s, &e.v), "0:1-0:2");
  // A size-100 run crosses the paragraph end into the next paragraph.
  PlaceCaret(e, 0, 14);
  TXTFINDPATTERN small = Pattern(u"");
  small.charFlag = 1;
  small.chars.size = 100;
  TXTSEARCHARGS sa{&small, 1, 0, 0, 0};
  ASSERT_EQ(txtFindFormatForward(&e.v, &sa), 1);
  EXPECT_EQ(Selection(e.l.s, &e.v), "0:14-2:0");  // into the final paragraph
  // Backwards from the end: the run of size 100 at the end of the first
  // paragraph, continued back into it from the second.
  PlaceCaret(e, 1, 1);
  ASSERT_EQ(txtFindFormatBackward(&e.v, &sa), 1);
  EXPECT_EQ(Selection(e.l.s, &e.v), "1:1-0:9");
}

// An independent model of the text search in one paragraph: the first
// place at or after `from` where the pattern's characters equal the
// text's (both upper-cased when ignoring case), with letters and digits on
// neither side when whole words are asked for.
namespace {

bool ModelWord(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
char16_t ModelUpper(char16_t c, bool ignore) { return ignore && c >= u'a' && c <= u'z' ? c - 32 : c; }

int ModelFind(const std::u16string& text, const std::u16string& pat, size_t from, bool ignore, bool whole) {
  for (size_t i = from; i + pat.size() <= text.size(); ++i) {
    bool eq = true;
    for (size_t k = 0; k < pat.size() && eq; ++k) eq = ModelUpper(text[i + k], ignore) == ModelUpper(pat[k], ignore);
    if (!eq) continue;
    if (whole && ((i > 0 && ModelWord(text[i - 1])) ||
                  (i + pat.size() < text.size() && ModelWord(text[i + pat.size()]))))
      continue;
    return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

TEST(FindText, AgreesWithAModelOverRandomTexts) {
  const uint32_t fresh = std::random_device{}();
  // Seeds that ever failed are kept here.
  std::vector<uint32_t> seeds = {1u, 59u, 20261216u};
  seeds.push_back(fresh);
  std::printf("find model: fresh seed %u\n", fresh);
  const std::u16string alphabet = u"aAbB1 .";
  for (uint32_t seed : seeds) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    int rounds = 0;
    while (std::chrono::steady_clock::now() < until && rounds < 400) {
      ++rounds;
      std::u16string text, pat;
      const size_t n = 1 + rng() % 24, m = 1 + rng() % 3;
      for (size_t i = 0; i < n; ++i) text += alphabet[rng() % alphabet.size()];
      for (size_t i = 0; i < m; ++i) pat += alphabet[rng() % 4];  // letters and digits of the alphabet
      const bool ignore = rng() & 1, whole = rng() & 1;
      const size_t from = rng() % (n + 1);
      std::string ascii(text.begin(), text.end());
      const std::string got = FindIn("para : " + ascii + "\n", std::string(pat.begin(), pat.end()), ignore, whole,
                                     false, 0, static_cast<uint16_t>(from));
      const int at = ModelFind(text, pat, from, ignore, whole);
      const std::string want =
          at < 0 ? "none" : "0:" + std::to_string(at) + "-0:" + std::to_string(at + static_cast<int>(pat.size()));
      ASSERT_EQ(got, want) << "text \"" << ascii << "\" pattern \"" << std::string(pat.begin(), pat.end())
                           << "\" from " << from << " ignore " << ignore << " whole " << whole;
    }
  }
}

// The same model over texts whose characters have size changes between
// them: a hit reads through them (they are no characters), starts at its
// first character and ends behind its last, and whole words look past them
// to the characters on either side.
TEST(FindText, AgreesWithAModelAcrossFormatChanges) {
  const uint32_t fresh = std::random_device{}();
  std::vector<uint32_t> seeds = {2u, 591u};
  seeds.push_back(fresh);
  std::printf("find model with elements: fresh seed %u\n", fresh);
  const std::u16string alphabet = u"aAbB1 .";
  for (uint32_t seed : seeds) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    for (int round = 0; round < 300; ++round) {
      std::u16string text, pat;
      std::string source;        // the paragraph as the fixture reads it
      std::vector<int> unitAt;   // the unit offset of each character
      int units = 0;
      const size_t n = 1 + rng() % 24, m = 1 + rng() % 3;
      for (size_t i = 0; i < n; ++i) {
        const char16_t c = alphabet[rng() % alphabet.size()];
        // (A digit right behind a size change would be read as part of it.)
        if (rng() % 3 == 0 && c != u'1') {
          source += (rng() & 1) ? "\\s200" : "\\s100";
          units += 5;
        }
        text += c;
        source += static_cast<char>(c);
        unitAt.push_back(units);
        units += 1;
      }
      unitAt.push_back(units);
      for (size_t i = 0; i < m; ++i) pat += alphabet[rng() % 4];
      const bool ignore = rng() & 1, whole = rng() & 1;
      const size_t from = rng() % (n + 1);
      const std::string got = FindIn("para : " + source + "\n", std::string(pat.begin(), pat.end()), ignore, whole,
                                     false, 0, static_cast<uint16_t>(unitAt[from]));
      const int at = ModelFind(text, pat, from, ignore, whole);
      const std::string want = at < 0 ? "none"
                                      : "0:" + std::to_string(unitAt[static_cast<size_t>(at)]) + "-0:" +
                                            std::to_string(unitAt[static_cast<size_t>(at) + pat.size() - 1] + 1);
      ASSERT_EQ(got, want) << "text \"" << source << "\" pattern \"" << std::string(pat.begin(), pat.end())
                           << "\" from " << from << " ignore " << ignore << " whole " << whole;
    }
  }
}

// ---------------------------------------------------------------------------
// Stories and replacing

namespace {

struct Walked {
  std::vector<std::string> stores;  // "main", "frame N"
};

std::string StoreName(FrameDoc& f, TEXTSTORESTR* s) {
  if (s == f.s.l.s) return "main";
  for (size_t k = 0; k < f.frames.size(); ++k)
    if (f.frames[k]->store == s) return "frame " + std::to_string(k);
  return "?";
}

}  // namespace

TEST(FindStories, AllObjectsCycleFromTheFirstFrameBackToIt) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  FrameDoc f;
  TEXTFRAMESTR* a = f.Make(100, 100, 3000, 600);
  TEXTFRAMESTR* b = f.Make(100, 1000, 3000, 1500);
  f.Type(a, "one cat");
  f.Type(b, "two cat");
  // The main story holds "main"; a search that begins in the first frame.
  txtFrameEnterText(&f.s.v, a, 0);
  txtSetSearchStartStore(&f.s.v, a->store);
  TXTFINDPATTERN p = Pattern(u"cat");
  TXTSEARCHARGS args{&p, 1, 0, 0, 1};
  std::vector<std::string> hits;
  while (txtSearch(&f.s.v, &args, 0)) {
    hits.push_back(StoreName(f, f.s.v.editStore) + " " + Selection(f.s.v.editStore, &f.s.v));
    txtCollapseSelection(&f.s.v, 1, 0);
    ASSERT_LT(hits.size(), 10u) << "the cycle ends";
  }
  EXPECT_EQ(hits, (std::vector<std::string>{"frame 0 0:4-0:7", "frame 1 0:4-0:7"}));
  // The main story comes after the frames.
  txtSetSearchStartStore(&f.s.v, a->store);
  TXTFINDPATTERN m = Pattern(u"main");
  TXTSEARCHARGS margs{&m, 1, 0, 0, 1};
  txtFrameEnterText(&f.s.v, b, 0);
  ASSERT_EQ(txtSearch(&f.s.v, &margs, 0), 1);
  EXPECT_EQ(StoreName(f, f.s.v.editStore), "main");
  // Without all objects the search stays in its story.
  TXTSEARCHARGS one{&p, 1, 0, 0, 0};
  txtFrameEnterText(&f.s.v, a, 0);
  txtSetSearchStartStore(&f.s.v, a->store);
  PlaceCaret(f.s, 0, 0);
  f.s.v.editStore = a->store;
  f.s.v.selEnds[SELEND_CARET].position.paragraph = a->store->first;
  f.s.v.selEnds[SELEND_CARET].position.offset = 7;
  f.s.v.selEnds[SELEND_ANCHOR] = f.s.v.selEnds[SELEND_CARET];
  EXPECT_EQ(txtSearch(&f.s.v, &one, 0), 0);
  EXPECT_EQ(f.s.v.editStore, a->store);
}

TEST(FindStories, InlineTableCellsAreSearchedInTheirPlace) {
  tablefixture::TableSession t("pages 6000 8000 200\npara : before\npara : x\npara : after cat\n");
  TABLEOBJSTR* table = t.InlineTable({2, 2});
  ASSERT_NE(table, nullptr);
  txtFormatStoreFully(t.s.l.s, &t.s.v, 1);
  // Type into cell (1, 0).
  ASSERT_EQ(txtTableEnter(&t.s.v, table, 1, TXTDIR_NONE), 1);
  t.s.Run("type the cat\nlayout");
  TEXTSTORESTR* cell = t.s.v.editStore;
  ASSERT_NE(cell, t.s.l.s);
  txtActivateStore(t.s.l.s, &t.s.v);
  PlaceCaret(t.s, 0, 0);
  txtSetSearchStartStore(&t.s.v, t.s.l.s);
  TXTFINDPATTERN p = Pattern(u"cat");
  TXTSEARCHARGS args{&p, 1, 0, 0, 0};
  ASSERT_EQ(txtSearch(&t.s.v, &args, 0), 1);
  EXPECT_EQ(t.s.v.editStore, cell);
  EXPECT_EQ(Selection(cell, &t.s.v), "0:4-0:7");
  txtCollapseSelection(&t.s.v, 1, 0);
  // On after the table, in the text behind it.
  ASSERT_EQ(txtSearch(&t.s.v, &args, 0), 1);
  EXPECT_EQ(t.s.v.editStore, t.s.l.s);
  EXPECT_EQ(Selection(t.s.l.s, &t.s.v), "2:6-2:9");
  // Backwards from the end: the text after the table, then the cell.
  txtCollapseSelection(&t.s.v, 0, 0);
  args.backward = 1;
  ASSERT_EQ(txtSearch(&t.s.v, &args, 0), 1);
  EXPECT_EQ(t.s.v.editStore, cell);
  EXPECT_EQ(Selection(cell, &t.s.v), "0:7-0:4");
  t.s.v.editStore = nullptr;
}

TEST(FindReplace, ReplaceAllAcrossStoriesIsOneUndoStep) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  FrameDoc f;
  TEXTFRAMESTR* a = f.Make(100, 100, 3000, 600);
  f.Type(a, "a cat and a cat");
  txtActivateStore(f.s.l.s, &f.s.v);
  PlaceCaret(f.s, 0, 0);
  f.s.Run("type cat,");
  gxClearUndo(nullptr);
  // From the start of the first frame, as the dialog begins.
  txtFrameEnterText(&f.s.v, a, 0);
  txtSetSearchStartStore(&f.s.v, a->store);
  TXTFINDPATTERN find = Pattern(u"cat");
  TXTFINDPATTERN with = Pattern(u"dog");
  TXTSEARCHARGS args{&find, 1, 1, 0, 1};
  int32_t count = 0;
  ASSERT_EQ(txtReplaceAll(&f.s.v, &args, &with, 0, &count), 1);
  EXPECT_EQ(count, 3);
  auto text = [](TEXTSTORESTR* s) { return std::u16string(s->first->text, s->first->length); };
  EXPECT_EQ(text(a->store), u"a dog and a dog");
  EXPECT_EQ(text(f.s.l.s), u"dog,main");
  EXPECT_EQ(f.d()->modified, 1);
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_EQ(text(a->store), u"a cat and a cat");
  EXPECT_EQ(text(f.s.l.s), u"cat,main");
  ASSERT_EQ(gxUndo(nullptr), 1);  // redo
  EXPECT_EQ(text(a->store), u"a dog and a dog");
  EXPECT_EQ(text(f.s.l.s), u"dog,main");
  f.s.v.editStore = nullptr;
}

TEST(FindReplace, FormatOnlyReplacementKeepsTheText) {
  EditSession e(kPage + "para : a cat sat\n");
  PlaceCaret(e, 0, 0);
  txtSetSearchStartStore(&e.v, e.l.s);
  TXTFINDPATTERN find = Pattern(u"cat");
  TXTFINDPATTERN with = Pattern(u"");
  with.charFlag = 1;
  with.chars.attributes = 0x0080;
  with.chars.mixed = static_cast<uint8_t>(with.chars.mixed & ~CFM_ITALIC);
  TXTSEARCHARGS args{&find, 1, 0, 0, 0};
  ASSERT_EQ(txtSearch(&e.v, &args, 0), 1);
  ASSERT_EQ(txtReplaceSelection(e.l.s, &e.v, &with, TXT_UNDO_REPLACE), 1);
  PARAGRAPHSTR* p = e.l.s->first;
  std::u16string chars;
  for (uint32_t i = 0; i < p->length; i += txtElementLength(p->text, i, p->length))
    if (p->text[i] >= TC_GAP) chars += p->text[i];
  EXPECT_EQ(chars, u"a cat sat");
  DOCUMENTSTR* d = e.v.document;
  const int32_t at = txtFormatAtOffset(d, p, e.v.selEnds[SELEND_ANCHOR].position.offset);
  ASSERT_GE(at, 0);
  EXPECT_TRUE(d->charFormats.entries[at].attributes & 0x0080) << "the hit is italic";
  EXPECT_FALSE(d->charFormats.entries[txtFormatAtOffset(d, p, 0)].attributes & 0x0080);
}

// The two halves of a replacement called on their own on a selected hit:
// the text half reads the escapes and takes the hit's format changed by the
// pattern; the format half leaves the text and changes the paragraph.
TEST(FindReplace, ReplacementHalvesWorkOnTheSelectedHit) {
  EditSession e(kPage + "para : a cat sat\n");
  PlaceCaret(e, 0, 0);
  txtSetSearchStartStore(&e.v, e.l.s);
  TXTFINDPATTERN find = Pattern(u"cat");
  TXTSEARCHARGS args{&find, 1, 0, 0, 0};
  ASSERT_EQ(txtSearch(&e.v, &args, 0), 1);
  DOCUMENTSTR* d = e.v.document;
  d->modified = 0;
  CHARFMTSTR italic{};
  txtInitCharFormatMask(&italic);
  italic.attributes = CF_ITALIC;
  italic.mixed = static_cast<uint8_t>(italic.mixed & ~CFM_ITALIC);
  ASSERT_EQ(txtInsertReplacement(e.l.s, &e.v, u"big^tdog", &italic, nullptr), 1);
  EXPECT_EQ(d->modified, 1);
  PARAGRAPHSTR* p = e.l.s->first;
  std::u16string chars;
  for (uint32_t i = 0; i < p->length; i += txtElementLength(p->text, i, p->length))
    if (p->text[i] >= TC_GAP || p->text[i] == TC_TAB) chars += p->text[i];
  EXPECT_EQ(chars, u"a big\tdog sat");
  auto italicAt = [&](uint32_t unitOfChars) {
    uint32_t seen = 0;
    for (uint32_t i = 0; i < p->length; i += txtElementLength(p->text, i, p->length)) {
      if (p->text[i] < TC_GAP && p->text[i] != TC_TAB) continue;
      if (seen++ == unitOfChars) return (d->charFormats.entries[txtFormatAtOffset(d, p, i + 1)].attributes & CF_ITALIC) != 0;
    }
    return false;
  };
  EXPECT_FALSE(italicAt(0));
  EXPECT_TRUE(italicAt(2)) << "the replacement takes the pattern's italic";
  EXPECT_TRUE(italicAt(8));
  EXPECT_FALSE(italicAt(11));

  // Format half: the paragraph of the hit is centred, the text stays.
  find = Pattern(u"sat");
  ASSERT_EQ(txtSearch(&e.v, &args, 0), 1);
  PARAFMTSTR centred{};
  txtInitParaFormatMask(&centred);
  centred.flags = 2;
  centred.mixed = static_cast<uint8_t>(centred.mixed & ~PFM_ALIGN);
  ASSERT_EQ(txtReplaceFormats(e.l.s, &e.v, nullptr, &centred), 1);
  EXPECT_EQ(d->paraFormats.entries[e.l.s->first->paraFormat].flags & PF_ALIGN_BITS, 2);
  EXPECT_EQ(p->length, e.l.s->first->length);
  EXPECT_TRUE(txtHasRange(&e.v)) << "the hit stays selected";
}

TEST(FindReplace, ReplaceAllGoesThroughAnInlineTableAndOnBehindIt) {
  tablefixture::TableSession t("pages 6000 8000 200\npara : a cat\npara : x\npara : after cat\n");
  TABLEOBJSTR* table = t.InlineTable({2, 2});
  ASSERT_NE(table, nullptr);
  txtFormatStoreFully(t.s.l.s, &t.s.v, 1);
  ASSERT_EQ(txtTableEnter(&t.s.v, table, 1, TXTDIR_NONE), 1);
  t.s.Run("type the cat\nlayout");
  TEXTSTORESTR* cell = t.s.v.editStore;
  txtActivateStore(t.s.l.s, &t.s.v);
  PlaceCaret(t.s, 0, 0);
  txtSetSearchStartStore(&t.s.v, t.s.l.s);
  gxClearUndo(nullptr);
  TXTFINDPATTERN find = Pattern(u"cat"), with = Pattern(u"dog");
  TXTSEARCHARGS args{&find, 1, 1, 0, 0};
  int32_t count = 0;
  ASSERT_EQ(txtReplaceAll(&t.s.v, &args, &with, 0, &count), 1);
  EXPECT_EQ(count, 3);
  auto text = [](PARAGRAPHSTR* p) { return std::u16string(p->text, p->length); };
  EXPECT_EQ(text(t.s.l.Para(0)), u"a dog");
  EXPECT_EQ(text(cell->first), u"the dog");
  EXPECT_EQ(text(t.s.l.Para(2)), u"after dog");
  EXPECT_EQ(t.s.v.editStore, t.s.l.s) << "the caret ends behind the last";
  t.s.v.editStore = nullptr;
}

// ---------------------------------------------------------------------------
// Replace All over a long story with format changes

namespace {

// A random story: words of which some are the pattern in another case,
// inside another word or behind a non-ASCII letter, size changes between
// words and, when inner is set, inside the words too.
std::string RandomStory(std::mt19937& rng, int paragraphs, bool inner) {
  static const char* const kWords[] = {"cat", "Cat", "CAT", "cats", "scat", "dog", "\\u00E9cat", "\\u00C9t\\u00E9",
                                       "ca", "at"};
  static const char* const kGaps[] = {" ", " ", "\\t", " \\s150 ", " \\s100 ", ". "};
  std::string out;
  for (int p = 0; p < paragraphs; ++p) {
    out += "para : ";
    const int words = 1 + static_cast<int>(rng() % 12);
    for (int w = 0; w < words; ++w) {
      if (w) out += kGaps[rng() % std::size(kGaps)];
      std::string word = kWords[rng() % std::size(kWords)];
      if (inner && word == "cat" && rng() % 2) word = "c\\s200at";
      out += word;
    }
    out += "\n";
  }
  return out;
}

// The story's units, paragraph by paragraph.
std::vector<std::u16string> Units(TEXTSTORESTR* s) {
  std::vector<std::u16string> out;
  for (PARAGRAPHSTR* p = s->first; p; p = p->next) out.emplace_back(p->text ? p->text : u"", p->length);
  return out;
}

// A paragraph's characters (format elements left out) and the format in
// effect at each.
struct Shown {
  std::u16string chars;
  std::vector<int32_t> formats;
};

Shown ShownOf(DOCUMENTSTR* d, PARAGRAPHSTR* p) {
  Shown out;
  for (uint32_t i = 0; i < p->length; i += txtElementLength(p->text, i, p->length)) {
    if (p->text[i] < TC_GAP) continue;
    out.chars += p->text[i];
    out.formats.push_back(txtFormatAtOffset(d, p, i));
  }
  return out;
}

bool WordChar(char16_t u) {
  return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == 0xE9 || u == 0xC9;
}

char16_t Upper(char16_t u) { return u >= u'a' && u <= u'z' ? static_cast<char16_t>(u - 32) : u; }

// Whole-word, case-blind replacement of "cat" by "dog" in one paragraph's
// characters: the replacement takes the format of the hit's first
// character, every other character keeps its own.
Shown ModelReplace(const Shown& in, int* hits) {
  Shown out;
  const std::u16string pat = u"CAT";
  size_t i = 0;
  while (i < in.chars.size()) {
    bool hit = i + 3 <= in.chars.size() && (i == 0 || !WordChar(in.chars[i - 1])) &&
               (i + 3 == in.chars.size() || !WordChar(in.chars[i + 3]));
    for (size_t k = 0; hit && k < 3; ++k) hit = Upper(in.chars[i + k]) == pat[k];
    if (hit) {
      ++*hits;
      out.chars += u"dog";
      out.formats.insert(out.formats.end(), 3, in.formats[i]);
      i += 3;
    } else {
      out.chars += in.chars[i];
      out.formats.push_back(in.formats[i]);
      ++i;
    }
  }
  return out;
}

}  // namespace

TEST(FindReplace, HitEndsHoldTheFormatInEffectAtThem) {
  const uint32_t fresh = std::random_device{}();
  std::printf("hit formats: fresh seed %u\n", fresh);
  for (uint32_t seed : {7u, fresh}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    EditSession e(kPage + RandomStory(rng, 40, true));
    PlaceCaret(e, 0, 0);
    txtSetSearchStartStore(&e.v, e.l.s);
    const TXTFINDPATTERN find = Pattern(u"cat");
    TXTSEARCHARGS args{&find, 1, 0, 0, 0};
    DOCUMENTSTR* d = e.v.document;
    int hits = 0, inner = 0;
    while (txtSearch(&e.v, &args, 0) == 1 && hits < 10000) {
      ++hits;
      const TEXTPOSSTR& a = e.v.selEnds[SELEND_ANCHOR].position;
      const TEXTPOSSTR& c = e.v.selEnds[SELEND_CARET].position;
      ASSERT_EQ(a.format, txtFormatAtOffset(d, a.paragraph, a.offset)) << Selection(e.l.s, &e.v);
      ASSERT_EQ(c.format, txtFormatAtOffset(d, c.paragraph, c.offset)) << Selection(e.l.s, &e.v);
      if (a.format != c.format) ++inner;
      txtCollapseSelection(&e.v, 1, 0);
    }
    EXPECT_GT(hits, 0);
    EXPECT_GT(inner, 0) << "some hits hold a size change";
  }
}

TEST(FindReplace, ReplaceAllOfALongStoryAndItsUndo) {
  const uint32_t fresh = std::random_device{}();
  std::printf("long replace: fresh seed %u\n", fresh);
  for (uint32_t seed : {11u, fresh}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    EditSession e(kPage + RandomStory(rng, 600, false));
    DOCUMENTSTR* d = e.v.document;
    TEXTSTORESTR* s = e.l.s;
    const std::vector<std::u16string> before = Units(s);
    std::vector<Shown> want;
    int expected = 0;
    for (PARAGRAPHSTR* p = s->first; p; p = p->next) want.push_back(ModelReplace(ShownOf(d, p), &expected));
    PlaceCaret(e, 0, 0);
    txtSetSearchStartStore(&e.v, s);
    gxClearUndo(nullptr);
    const TXTFINDPATTERN find = Pattern(u"cat"), with = Pattern(u"dog");
    TXTSEARCHARGS args{&find, 1, 1, 0, 0};
    int32_t count = 0;
    ASSERT_EQ(txtReplaceAll(&e.v, &args, &with, 0, &count), 1);
    docSealUndo();
    EXPECT_EQ(count, expected);
    int k = 0;
    for (PARAGRAPHSTR* p = s->first; p; p = p->next, ++k) {
      const Shown got = ShownOf(d, p);
      ASSERT_EQ(got.chars, want[k].chars) << "paragraph " << k;
      ASSERT_EQ(got.formats, want[k].formats) << "paragraph " << k;
    }
    const std::vector<std::u16string> after = Units(s);
    ASSERT_EQ(gxUndo(nullptr), 1);
    EXPECT_TRUE(Units(s) == before) << "undo gives the story back unit for unit";
    ASSERT_EQ(gxUndo(nullptr), 1);  // redo
    EXPECT_TRUE(Units(s) == after);
  }
}

// Replace All with a replacement in italics over a story with size changes
// between its words: each replacement takes the
// format in effect at its hit's first character, made italic; several
// hits share a paragraph, so a hit found behind the last replacement must
// read the format in effect there, not one carried over from elsewhere.
TEST(FindReplace, ReplaceAllInItalicsTakesEachHitsOwnFormat) {
  const uint32_t fresh = std::random_device{}();
  std::printf("italic replace: fresh seed %u\n", fresh);
  for (uint32_t seed : {13u, fresh}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    EditSession e(kPage + RandomStory(rng, 120, false));
    DOCUMENTSTR* d = e.v.document;
    TEXTSTORESTR* s = e.l.s;
    TXTFINDPATTERN with = Pattern(u"dog");
    with.charFlag = 1;
    with.chars.attributes = 0x0080;
    with.chars.mixed = static_cast<uint8_t>(with.chars.mixed & ~CFM_ITALIC);
    std::vector<Shown> want;
    int expected = 0;
    for (PARAGRAPHSTR* p = s->first; p; p = p->next) {
      const Shown in = ShownOf(d, p);
      int hits = 0;
      Shown out = ModelReplace(in, &hits);
      expected += hits;
      // The same walk again: each replacement's three characters take
      // their hit's first format, made italic.
      for (size_t i = 0, j = 0; i < in.chars.size(); ++j) {
        bool hit = i + 3 <= in.chars.size() && (i == 0 || !WordChar(in.chars[i - 1])) &&
                   (i + 3 == in.chars.size() || !WordChar(in.chars[i + 3]));
        for (size_t q = 0; hit && q < 3; ++q) hit = Upper(in.chars[i + q]) == u"CAT"[q];
        if (!hit) {
          ++i;
          continue;
        }
        const int32_t italic = dlgApplyCharChange(d, &with.chars, in.formats[i]);
        for (size_t q = 0; q < 3; ++q) out.formats[j + q] = italic;
        i += 3;
        j += 2;
      }
      want.push_back(out);
    }
    PlaceCaret(e, 0, 0);
    txtSetSearchStartStore(&e.v, s);
    gxClearUndo(nullptr);
    const TXTFINDPATTERN find = Pattern(u"cat");
    TXTSEARCHARGS args{&find, 1, 1, 0, 0};
    int32_t count = 0;
    ASSERT_EQ(txtReplaceAll(&e.v, &args, &with, 0, &count), 1);
    docSealUndo();
    EXPECT_EQ(count, expected);
    int k = 0;
    for (PARAGRAPHSTR* p = s->first; p; p = p->next, ++k) {
      const Shown got = ShownOf(d, p);
      ASSERT_EQ(got.chars, want[k].chars) << "paragraph " << k;
      ASSERT_EQ(got.formats, want[k].formats) << "paragraph " << k;
    }
    // Back again with plain text: the caret left behind the last
    // replacement holds the format in effect there (what typing takes).
    PlaceCaret(e, 0, 0);
    const TXTFINDPATTERN dog = Pattern(u"dog"), cat = Pattern(u"cat");
    TXTSEARCHARGS back{&dog, 1, 1, 0, 0};
    ASSERT_EQ(txtReplaceAll(&e.v, &back, &cat, 0, &count), 1);
    EXPECT_GE(count, expected);  // the story's own "dog"s as well
    const TEXTPOSSTR& caret = e.v.selEnds[SELEND_CARET].position;
    ASSERT_NE(caret.paragraph, nullptr);
    EXPECT_EQ(caret.format, txtFormatAtOffset(d, caret.paragraph, caret.offset));
  }
}

// A hit that runs over a format change and starts right behind another:
// the replacement fills the run the hit starts in, and behind it the text
// goes on with the one change to its own format (no change out of the
// replacement's format leading straight into the next one).
TEST(FindReplace, AHitOverAFormatChangeLeavesOneChangeBehindTheReplacement) {
  struct Case {
    const char* story;
    const char16_t* find;
    const char16_t* with;
    const char* after;
  } cases[] = {
      {"para : a \\s150b\\s200c d\n", u"bc", u"XY", "a100  100 {f}X150 Y150 {f} 200 d200 "},
      {"para : a \\s150b\\s200c d\n", u"bc", u"X", "a100  100 {f}X150 {f} 200 d200 "},
      {"para : a \\s150bc\\s200d e\n", u"bcd", u"XYZW", "a100  100 {f}X150 Y150 Z150 W150 {f} 200 e200 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.story);
    EditSession e(kPage + c.story);
    DOCUMENTSTR* d = e.v.document;
    PlaceCaret(e, 0, 0);
    txtSetSearchStartStore(&e.v, e.l.s);
    const TXTFINDPATTERN find = Pattern(c.find), with = Pattern(c.with);
    TXTSEARCHARGS args{&find, 1, 0, 0, 0};
    ASSERT_EQ(txtSearch(&e.v, &args, 0), 1);
    ASSERT_EQ(txtReplaceSelection(e.l.s, &e.v, &with, TXT_UNDO_REPLACE), 1);
    const PARAGRAPHSTR* p = e.l.s->first;
    std::string seen;
    for (uint32_t i = 0; i < p->length; i += txtElementLength(p->text, i, p->length)) {
      if (p->text[i] == TC_FORMAT) {
        seen += "{f}";
        continue;
      }
      if (p->text[i] < TC_GAP) continue;
      seen += static_cast<char>(p->text[i]);
      seen += std::to_string(d->charFormats.entries[txtFormatAtOffset(d, p, i)].size) + " ";
    }
    EXPECT_EQ(seen, c.after);
  }
}

namespace {

// A text effect and a circular text in page 0's list of the fixture (not
// laid out: no page index), holding their texts in the document's pool.
struct PlainTextObjects {
  explicit PlainTextObjects(FrameDoc& f) : d(f.d()) {
    effect = static_cast<TEXTEFFECTSTR*>(vpAlloc(d->pools[0], sizeof(TEXTEFFECTSTR)));
    ring = static_cast<CIRCTEXTSTR*>(vpAlloc(d->pools[0], sizeof(CIRCTEXTSTR)));
    new (effect) TEXTEFFECTSTR{};
    new (ring) CIRCTEXTSTR{};
    effect->type = OBJ_TEXTEFFECT;
    ring->type = OBJ_CIRCTEXT;
    effect->page = ring->page = -1;
    OBJECTSTR** link = &d->pages[0].firstObject;
    OBJECTSTR* prev = nullptr;
    while (*link) prev = *link, link = &(*link)->next;
    *link = effect;
    effect->previous = prev;
    effect->next = ring;
    ring->previous = effect;
  }
  static char16_t* Text(DOCUMENTSTR* d, const std::u16string& t) {
    auto* p = static_cast<char16_t*>(vpAlloc(d->pools[0], static_cast<uint32_t>((t.size() + 1) * 2)));
    std::copy(t.begin(), t.end(), p);
    p[t.size()] = 0;
    return p;
  }
  static std::u16string Of(const char16_t* t) { return t ? std::u16string(t) : u"(none)"; }
  ~PlainTextObjects() {
    for (char16_t* t : {effect->text, effect->secondText, ring->text, ring->secondText}) vmFree(t);
    vmFree(effect);
    vmFree(ring);
  }
  DOCUMENTSTR* d;
  TEXTEFFECTSTR* effect;
  CIRCTEXTSTR* ring;
};

}  // namespace

// Replace All reaches the texts that text effects and circular texts keep
// as plain strings: fields (unit 1, kind, parameter, unit 1) are stepped
// over and never match, nor does a hit run into one; a field's edge is a
// word's edge; a circular text's line break (unit 5) reads as ^n and a
// replaced line break goes in as one.
TEST(FindReplace, ReplaceAllInTheTextsOfEffectsAndCircularTexts) {
  struct Case {
    const char* name;
    std::u16string find, with;
    int32_t whole;
    std::u16string effect, ring, second;  // before
    std::u16string effectAfter, ringAfter, secondAfter;
    int32_t count;
  };
  const std::u16string field = u"\x01\x25tide\x01";
  const Case cases[] = {
      {"words and case", u"tide", u"sea", 1, u"TIDE Tidewater tide", u"the Tide", u"",
       u"sea Tidewater sea", u"the sea", u"(none)", 3},
      {"within words", u"tide", u"sea", 0, u"Tidewater", u"x", u"tides", u"seawater", u"x", u"seas", 2},
      {"fields stepped over", u"tide", u"sea", 1, field + u" tide", u"a" + field + u"tide", u"",
       field + u" sea", u"a" + field + u"sea", u"(none)", 2},
      {"no hit across a field", u"ab", u"X", 0, u"a" + field + u"b", u"ab", u"", u"a" + field + u"b", u"X",
       u"(none)", 1},
      {"ring line breaks", u"^ntide", u"^nsea", 0, u"a\ntide", u"a\x05tide", u"", u"a\nsea", u"a\x05sea",
       u"(none)", 2},
      {"an emptied second text goes", u"tide", u"", 1, u"x", u"x", u"tide", u"x", u"x", u"(none)", 1},
  };
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameDoc f;
    TEXTFRAMESTR* a = f.Make(100, 100, 3000, 600);
    f.Type(a, "a tide");
    PlainTextObjects o(f);
    o.effect->text = PlainTextObjects::Text(o.d, c.effect);
    o.ring->text = PlainTextObjects::Text(o.d, c.ring);
    if (!c.second.empty()) o.ring->secondText = PlainTextObjects::Text(o.d, c.second);
    gxClearUndo(nullptr);
    txtFrameEnterText(&f.s.v, a, 0);
    txtSetSearchStartStore(&f.s.v, a->store);
    TXTFINDPATTERN find = Pattern(c.find), with = Pattern(c.with);
    TXTSEARCHARGS args{&find, 1, c.whole, 0, 1};
    int32_t count = 0;
    ASSERT_EQ(txtReplaceAll(&f.s.v, &args, &with, 0, &count), 1);
    const int32_t inFrame = c.find == u"tide" ? 1 : 0;
    EXPECT_EQ(count, c.count + inFrame);
    EXPECT_EQ(PlainTextObjects::Of(o.effect->text), c.effectAfter);
    EXPECT_EQ(PlainTextObjects::Of(o.ring->text), c.ringAfter);
    EXPECT_EQ(PlainTextObjects::Of(o.ring->secondText), c.secondAfter);
    // One undo step with the frame's text.
    ASSERT_EQ(gxUndo(nullptr), 1);
    EXPECT_EQ(PlainTextObjects::Of(o.effect->text), c.effect);
    EXPECT_EQ(PlainTextObjects::Of(o.ring->text), c.ring);
    EXPECT_EQ(PlainTextObjects::Of(o.ring->secondText), c.second.empty() ? u"(none)" : c.second);
    EXPECT_EQ(std::u16string(a->store->first->text, a->store->first->length), u"a tide");
    ASSERT_EQ(gxUndo(nullptr), 1);  // redo
    EXPECT_EQ(PlainTextObjects::Of(o.effect->text), c.effectAfter);
    EXPECT_EQ(PlainTextObjects::Of(o.ring->secondText), c.secondAfter);
    gxClearUndo(nullptr);
    f.s.v.editStore = nullptr;
  }
}

// What leaves the objects alone: a search in the current story only, a
// search for formats, a replacement of formats alone; and an object that
// is gone by the time of the undo leaves the step undone for nothing.
TEST(FindReplace, ObjectTextsLeftAloneAndAGoneObject) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  struct Case {
    const char* name;
    int32_t allObjects;
    bool findFormat, withFormat;
  };
  for (const Case& c : {Case{"current story only", 0, false, false}, Case{"a find format", 1, true, false},
                        Case{"formats alone replaced", 1, false, true}}) {
    SCOPED_TRACE(c.name);
    FrameDoc f;
    TEXTFRAMESTR* a = f.Make(100, 100, 3000, 600);
    f.Type(a, "a tide");
    PlainTextObjects o(f);
    o.effect->text = PlainTextObjects::Text(o.d, u"tide");
    o.ring->text = PlainTextObjects::Text(o.d, u"tide");
    txtFrameEnterText(&f.s.v, a, 0);
    txtSetSearchStartStore(&f.s.v, a->store);
    TXTFINDPATTERN find = Pattern(u"tide"), with = Pattern(c.withFormat ? u"" : u"sea");
    if (c.findFormat) find.charFlag = 1;
    if (c.withFormat) {
      with.charFlag = 1;
      with.chars.attributes |= CF_ITALIC;
      with.chars.mixed = static_cast<uint8_t>(with.chars.mixed & ~CFM_ITALIC);
    }
    TXTSEARCHARGS args{&find, 1, 1, 0, c.allObjects};
    txtReplaceAll(&f.s.v, &args, &with, 0, nullptr);
    EXPECT_EQ(PlainTextObjects::Of(o.effect->text), u"tide");
    EXPECT_EQ(PlainTextObjects::Of(o.ring->text), u"tide");
    gxClearUndo(nullptr);
    f.s.v.editStore = nullptr;
  }

  FrameDoc f;
  TEXTFRAMESTR* a = f.Make(100, 100, 3000, 600);
  f.Type(a, "x");
  PlainTextObjects o(f);
  o.effect->text = PlainTextObjects::Text(o.d, u"tide");
  o.ring->text = PlainTextObjects::Text(o.d, u"tide");
  gxClearUndo(nullptr);
  txtFrameEnterText(&f.s.v, a, 0);
  txtSetSearchStartStore(&f.s.v, a->store);
  TXTFINDPATTERN find = Pattern(u"tide"), with = Pattern(u"sea");
  TXTSEARCHARGS args{&find, 1, 1, 0, 1};
  int32_t count = 0;
  ASSERT_EQ(txtReplaceAll(&f.s.v, &args, &with, 0, &count), 1);
  EXPECT_EQ(count, 2) << "the objects alone hold the word";
  EXPECT_EQ(PlainTextObjects::Of(o.ring->text), u"sea");
  // The ring taken out of the list: the step cannot put its text back and
  // changes nothing.
  o.effect->next = nullptr;
  EXPECT_EQ(gxUndo(nullptr), 0);
  EXPECT_EQ(PlainTextObjects::Of(o.effect->text), u"sea");
  o.effect->next = o.ring;
  gxClearUndo(nullptr);
  f.s.v.editStore = nullptr;
}

namespace {

// Where a search's hit stands: an object's text and units, or a story and
// its selection.
std::string HitName(FrameDoc& f, const PlainTextObjects& o) {
  if (const TXTOBJECTHIT* h = txtObjectHit(&f.s.v)) {
    const std::string name = h->object == o.effect ? "effect" : h->object == o.ring ? "ring" : "?";
    return name + " " + std::to_string(h->slot) + " " + std::to_string(h->start) + "-" + std::to_string(h->end);
  }
  return StoreName(f, f.s.v.editStore) + " " + Selection(f.s.v.editStore, &f.s.v);
}

// The hits one search after another finds from where the view stands (a
// story's hit collapsed to its end before the next, as the dialog leaves
// it), until none is left.
std::vector<std::string> Hits(FrameDoc& f, const PlainTextObjects& o, const TXTSEARCHARGS& args) {
  std::vector<std::string> hits;
  while (hits.size() < 12 && txtSearch(&f.s.v, &args, 0)) {
    hits.push_back(HitName(f, o));
    if (!txtObjectHit(&f.s.v)) txtCollapseSelection(&f.s.v, 1, 0);
  }
  return hits;
}

}  // namespace

// A text search stops in the texts of text effects and circular texts in
// the order the stories are visited (a ring's text, then its second text),
// goes on behind each hit, and ends when it comes back to where it began:
// a story, or the object of a hit Find Next goes on from. Formats never
// stop in them.
TEST(FindStories, TextEffectsAndCircularTextsAreStopsOfTheCycle) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  FrameDoc f;
  TEXTFRAMESTR* a = f.Make(100, 100, 3000, 600);
  f.Type(a, "a tide");
  PlainTextObjects o(f);
  o.effect->text = PlainTextObjects::Text(o.d, u"tide tide");
  o.ring->text = PlainTextObjects::Text(o.d, u"the TIDE");
  o.ring->secondText = PlainTextObjects::Text(o.d, u"tide\x01%tide\x01");
  TEXTFRAMESTR* b = f.Make(100, 1000, 3000, 1500);
  f.Type(b, "b tide");
  TXTFINDPATTERN find = Pattern(u"tide");
  const TXTSEARCHARGS args{&find, 1, 1, 0, 1};

  txtFrameEnterText(&f.s.v, a, 0);
  txtSetSearchStartStore(&f.s.v, a->store);
  EXPECT_EQ(Hits(f, o, args), (std::vector<std::string>{"frame 0 0:2-0:6", "effect 0 0-4", "effect 0 5-9",
                                                         "ring 0 4-8", "ring 1 0-4", "frame 1 0:2-0:6"}));

  // Find Next from an object's hit: the cycle ends at that object, the
  // part of its text before the hit not searched again.
  txtFrameEnterText(&f.s.v, a, 0);
  txtSetSearchStartStore(&f.s.v, a->store);
  ASSERT_EQ(txtSearch(&f.s.v, &args, 0), 1);
  txtCollapseSelection(&f.s.v, 1, 0);
  ASSERT_EQ(txtSearch(&f.s.v, &args, 0), 1);
  ASSERT_EQ(HitName(f, o), "effect 0 0-4");
  EXPECT_EQ(f.s.v.selectionMode, 3) << "the object selected in the text tool";
  txtSetSearchStartObject(&f.s.v, o.effect);
  EXPECT_EQ(Hits(f, o, args),
            (std::vector<std::string>{"effect 0 5-9", "ring 0 4-8", "ring 1 0-4", "frame 1 0:2-0:6", "frame 0 0:2-0:6"}));

  // Backwards from a hit in an object: the one before it in its text.
  txtFrameEnterText(&f.s.v, a, 0);
  txtSetSearchStartStore(&f.s.v, a->store);
  for (int k = 0; k < 3; ++k) {
    ASSERT_EQ(txtSearch(&f.s.v, &args, 0), 1);
    if (!txtObjectHit(&f.s.v)) txtCollapseSelection(&f.s.v, 1, 0);
  }
  ASSERT_EQ(HitName(f, o), "effect 0 5-9");
  const TXTSEARCHARGS back{&find, 1, 1, 1, 1};
  ASSERT_EQ(txtSearch(&f.s.v, &back, 0), 1);
  EXPECT_EQ(HitName(f, o), "effect 0 0-4");

  // A hit no longer stands once the view shows something else: the search
  // begins at the caret again.
  f.s.v.selectionMode = 0;
  EXPECT_EQ(txtObjectHit(&f.s.v), nullptr);

  // A format search passes them by.
  TXTFINDPATTERN format = Pattern(u"tide");
  format.charFlag = 1;
  txtFrameEnterText(&f.s.v, a, 0);
  txtSetSearchStartStore(&f.s.v, a->store);
  const TXTSEARCHARGS formatArgs{&format, 1, 1, 0, 1};
  EXPECT_EQ(Hits(f, o, formatArgs), (std::vector<std::string>{"frame 0 0:2-0:6", "frame 1 0:2-0:6"}));
  f.s.v.editStore = nullptr;
}

// The search a dialog starts begins at the start of the document's first
// text object, a text effect when it comes before every frame.
TEST(FindStories, ADialogsSearchBeginsInATextEffectThatComesFirst) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  FrameDoc f;
  PlainTextObjects o(f);
  o.effect->text = PlainTextObjects::Text(o.d, u"tide");
  o.ring->text = PlainTextObjects::Text(o.d, u"x");
  TEXTFRAMESTR* a = f.Make(100, 100, 3000, 600);
  f.Type(a, "a tide");
  TXTFINDPATTERN find = Pattern(u"tide");
  const TXTSEARCHARGS args{&find, 1, 1, 0, 1};
  ASSERT_EQ(txtBeginSearchAtDocumentStart(&f.s.v), 1);
  EXPECT_EQ(f.s.v.editStore, a->store) << "the caret in the first frame";
  EXPECT_EQ(Hits(f, o, args), (std::vector<std::string>{"effect 0 0-4", "frame 0 0:2-0:6"}));
  f.s.v.editStore = nullptr;
}

// Replace on a hit in an object's text: the hit's units replaced under
// the Replace step, the search going on behind the replacement (not into
// it); a replacement of formats alone leaves the text; undone, the text
// comes back.
TEST(FindReplace, ReplacingAHitInAnObjectsText) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  struct Case {
    const char* name;
    std::u16string with;
    bool formatOnly;
    std::u16string after;
    std::string next;
  };
  const Case cases[] = {
      {"longer, holding the word", u"riptide", false, u"riptide tide x", "effect 0 8-12"},
      {"emptied", u"", false, u" tide x", "effect 0 1-5"},
      {"formats alone", u"", true, u"tide tide x", "effect 0 5-9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameDoc f;
    TEXTFRAMESTR* a = f.Make(100, 100, 3000, 600);
    f.Type(a, "a");
    PlainTextObjects o(f);
    o.effect->text = PlainTextObjects::Text(o.d, u"tide tide x");
    o.ring->text = PlainTextObjects::Text(o.d, u"x");
    gxClearUndo(nullptr);
    txtFrameEnterText(&f.s.v, a, 0);
    txtSetSearchStartStore(&f.s.v, a->store);
    TXTFINDPATTERN find = Pattern(u"tide"), with = Pattern(c.with);
    if (c.formatOnly) {
      with.charFlag = 1;
      with.chars.attributes |= CF_ITALIC;
      with.chars.mixed = static_cast<uint8_t>(with.chars.mixed & ~CFM_ITALIC);
    }
    const TXTSEARCHARGS args{&find, 1, 0, 0, 1};
    ASSERT_EQ(txtSearch(&f.s.v, &args, 0), 1);
    ASSERT_EQ(HitName(f, o), "effect 0 0-4");
    ASSERT_EQ(txtReplaceObjectHit(&f.s.v, &with), 1);
    EXPECT_EQ(PlainTextObjects::Of(o.effect->text), c.after);
    ASSERT_EQ(txtSearch(&f.s.v, &args, 0), 1);
    EXPECT_EQ(HitName(f, o), c.next);
    if (!c.formatOnly) {
      ASSERT_EQ(gxUndo(nullptr), 1);
      EXPECT_EQ(PlainTextObjects::Of(o.effect->text), u"tide tide x");
    }
    // Without a hit standing there is nothing to replace.
    f.s.v.selectionMode = 0;
    EXPECT_EQ(txtReplaceObjectHit(&f.s.v, &with), 0);
    gxClearUndo(nullptr);
    f.s.v.editStore = nullptr;
  }
}
