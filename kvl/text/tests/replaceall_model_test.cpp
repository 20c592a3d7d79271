// Replace All over one story compared with an independent model of it.
// The model holds each paragraph as its characters with the format in
// effect at each and replays the rules: search forwards from the caret
// (case folded or not, whole words or not, paragraph ends read as 13 or
// 10 between the story's paragraphs but not in front of its final one),
// replace the hit by the replacement's characters in the format of the
// hit's first character (changed by the replacement's character pattern
// when one is given), join the paragraphs a hit spans, and search again
// behind the replacement in the text as it now stands; an empty
// replacement with a character pattern changes only the hit's formats. Random stories
// with size changes inside and between words, patterns that overlap in the
// text, replacements longer, shorter, of the same length, empty and
// holding the pattern itself. The story after Replace All, the count, the
// caret and undo and redo are compared.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "doc/fmtservices.h"
#include "edittest.h"
#include "gxwin/gxwin.h"
#include "text/charfmt.h"
#include "text/find.h"

namespace {

const std::string kPage = "pages 12000 12000 0\nsize 100\n";

struct MChar {
  char16_t c;
  int32_t format;
  bool operator==(const MChar& o) const { return c == o.c && format == o.format; }
};
using MPara = std::vector<MChar>;

bool WordChar(char16_t u) {
  return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == 0xE9 || u == 0xC9;
}

char16_t Upper(char16_t u) {
  if (u >= u'a' && u <= u'z') return static_cast<char16_t>(u - 32);
  if (u == 0xE9) return 0xC9;
  return u;
}

// A pattern unit: a character (folded when case is ignored) or one of the
// escapes, which stand for their unit as it is.
struct PUnit {
  char16_t c;
  bool escape;
};

std::vector<PUnit> ReadPattern(const std::u16string& text) {
  std::vector<PUnit> out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'^' && i + 1 < text.size()) {
      const char16_t e = text[++i];
      out.push_back({e == u't' ? char16_t(9) : e == u'r' ? char16_t(13) : e == u'n' ? char16_t(10) : e, true});
    } else {
      out.push_back({text[i], false});
    }
  }
  return out;
}

// The replacement's characters: escapes read as in a pattern, a paragraph
// end going in as a line break.
std::u16string ReadReplacement(const std::u16string& text) {
  std::u16string out;
  for (const PUnit& u : ReadPattern(text)) out += u.c == 13 ? char16_t(10) : u.c;
  return out;
}

struct Model {
  std::vector<MPara> paras;  // the last is the story's final paragraph
  int count = 0;
  size_t caretPara = 0, caretChar = 0;
};

// One unit of the text walk: a character of paragraph k at index i, or
// the end of paragraph k (i == its size) read as 13 or 10.
struct At {
  size_t k, i;
};

// The unit at a place, or 0 when none is read there (the end of the
// paragraph in front of the final one).
char16_t UnitAt(const Model& m, const At& a) {
  const MPara& p = m.paras[a.k];
  if (a.i < p.size()) return p[a.i].c;
  if (a.k + 2 >= m.paras.size()) return 0;
  return !p.empty() && !m.paras[a.k + 1].empty() ? char16_t(13) : char16_t(10);
}

At Step(const Model& m, const At& a) {
  if (a.i < m.paras[a.k].size()) return {a.k, a.i + 1};
  return {a.k + 1, 0};
}

// Replace All from the model's caret.
void ModelReplaceAll(Model& m, const std::vector<PUnit>& pat, bool ignore, bool whole, const std::u16string& with,
                     DOCUMENTSTR* d, const CHARFMTSTR* change) {
  At from{m.caretPara, m.caretChar};
  for (;;) {
    bool found = false;
    At start{}, end{};
    for (At s = from; s.k + 1 < m.paras.size(); s = Step(m, s)) {
      if (s.i >= m.paras[s.k].size()) continue;  // a pattern starts with a character
      At q = s;
      size_t n = 0;
      bool spans = false;
      for (; n < pat.size() && q.k + 1 < m.paras.size(); ++n) {
        const char16_t u = UnitAt(m, q);
        if (!u) break;
        const bool paraEnd = q.i >= m.paras[q.k].size();
        const char16_t a = pat[n].escape || paraEnd || !ignore ? u : Upper(u);
        const char16_t b = pat[n].escape || !ignore ? pat[n].c : Upper(pat[n].c);
        if (a != b) break;
        if (paraEnd) spans = true;
        q = Step(m, q);
      }
      if (n < pat.size()) continue;
      if (whole) {
        if (spans || q.k != s.k) continue;
        const MPara& p = m.paras[s.k];
        if (s.i > 0 && WordChar(p[s.i - 1].c)) continue;
        if (q.i < p.size() && WordChar(p[q.i].c)) continue;
      }
      found = true;
      start = s;
      end = q;
      break;
    }
    if (!found) return;
    ++m.count;
    if (with.empty() && change) {
      // No text and a format: only the hit's characters change, each from
      // its own format; the search goes on behind the hit.
      for (At q = start; q.k != end.k || q.i != end.i; q = Step(m, q))
        if (q.i < m.paras[q.k].size()) m.paras[q.k][q.i].format = dlgApplyCharChange(d, change, m.paras[q.k][q.i].format);
      m.caretPara = end.k;
      m.caretChar = end.i;
      from = end;
      continue;
    }
    MPara& p = m.paras[start.k];
    int32_t f = p[start.i].format;
    if (change) f = dlgApplyCharChange(d, change, f);
    MPara joined(p.begin(), p.begin() + static_cast<long>(start.i));
    for (char16_t c : with) joined.push_back({c, f});
    const MPara& last = m.paras[end.k];
    joined.insert(joined.end(), last.begin() + static_cast<long>(end.i), last.end());
    m.paras.erase(m.paras.begin() + static_cast<long>(start.k) + 1, m.paras.begin() + static_cast<long>(end.k) + 1);
    m.paras[start.k] = joined;
    m.caretPara = start.k;
    m.caretChar = start.i + with.size();
    from = {m.caretPara, m.caretChar};
  }
}

MPara ShownOf(DOCUMENTSTR* d, PARAGRAPHSTR* p) {
  MPara out;
  for (uint32_t i = 0; i < p->length; i += txtElementLength(p->text, i, p->length)) {
    if (p->text[i] < TC_GAP) continue;
    out.push_back({p->text[i], txtFormatAtOffset(d, p, i)});
  }
  return out;
}

std::vector<std::u16string> Units(TEXTSTORESTR* s) {
  std::vector<std::u16string> out;
  for (PARAGRAPHSTR* p = s->first; p; p = p->next) out.emplace_back(p->text ? p->text : u"", p->length);
  return out;
}

std::string Show(const MPara& p) {
  std::string out;
  for (const MChar& c : p) {
    if (c.c == 9) out += "\\t";
    else if (c.c == 10) out += "\\n";
    else if (c.c < 0x80) out += static_cast<char>(c.c);
    else out += c.c == 0xE9 ? "e'" : "E'";
    out += "{" + std::to_string(c.format) + "}";
  }
  return out;
}

std::string Ascii(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += c < 0x80 ? std::string(1, static_cast<char>(c)) : std::string(c == 0xE9 ? "e'" : "E'");
  return out;
}

// A random paragraph body in the fixture's notation.
std::string RandomBody(std::mt19937& rng) {
  static const char* const kChars[] = {"a", "a", "A", "b", "b", "B", " ", " ", ".", "\\u00E9", "\\u00C9", "\\t", "\\n"};
  static const char* const kSizes[] = {"\\s150", "\\s200", "\\s100"};
  std::string out;
  const int n = static_cast<int>(rng() % 14);
  for (int i = 0; i < n; ++i) {
    if (rng() % 5 == 0) out += kSizes[rng() % 3];
    out += kChars[rng() % std::size(kChars)];
  }
  return out;
}

std::u16string RandomPattern(std::mt19937& rng) {
  static const char16_t kFirst[] = {u'a', u'A', u'b', u'B', 0xE9, 0xC9, u'.'};
  static const char* const kRest[] = {"a", "a", "A", "b", "B", " ", ".", "\u00e9", "^r", "^n", "^t"};
  std::u16string out(1, kFirst[rng() % std::size(kFirst)]);
  const int n = static_cast<int>(rng() % 3);
  for (int i = 0; i < n; ++i) {
    const std::string s = kRest[rng() % std::size(kRest)];
    if (s == "\u00e9") out += char16_t(0xE9);
    else out += std::u16string(s.begin(), s.end());
  }
  return out;
}

std::u16string RandomReplacement(std::mt19937& rng, const std::u16string& pattern) {
  switch (rng() % 6) {
    case 0: return u"";
    case 1: return pattern + u"a";  // holds the pattern
    case 2: return u"x" + pattern;
    default: break;
  }
  static const char* const kChars[] = {"a", "b", "B", "x", " ", ".", "^r", "^t"};
  // Often as long as the pattern's units (written over in place).
  const size_t want = rng() % 2 ? ReadPattern(pattern).size() : rng() % 6;
  std::u16string out;
  size_t units = 0;
  while (units < want) {
    const std::string s = kChars[rng() % std::size(kChars)];
    out += std::u16string(s.begin(), s.end());
    ++units;
  }
  return out;
}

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

// One round: a story, a caret, a pattern and a replacement; false with
// the difference reported when the story disagrees with the model.
void Round(std::mt19937& rng) {
  const int paragraphs = 1 + static_cast<int>(rng() % 5);
  std::string fixture = kPage;
  for (int k = 0; k < paragraphs; ++k) {
    const std::string body = RandomBody(rng);
    fixture += body.empty() ? "para\n" : "para : " + body + "\n";
  }
  const std::u16string patText = RandomPattern(rng);
  const std::u16string withText = RandomReplacement(rng, patText);
  const bool ignore = rng() & 1, whole = rng() % 3 == 0, italic = rng() % 4 == 0;
  SCOPED_TRACE("story:\n" + fixture + "pattern \"" + Ascii(patText) + "\" with \"" + Ascii(withText) + "\" ignore " +
               std::to_string(ignore) + " whole " + std::to_string(whole) + " italic " + std::to_string(italic));

  EditSession e(fixture);
  DOCUMENTSTR* d = e.v.document;
  TEXTSTORESTR* s = e.l.s;
  Model m;
  for (PARAGRAPHSTR* p = s->first; p; p = p->next) m.paras.push_back(ShownOf(d, p));
  ASSERT_GE(m.paras.size(), 2u);
  // The caret: before any character of a paragraph in front of the final one.
  m.caretPara = rng() % (m.paras.size() - 1);
  m.caretChar = rng() % (m.paras[m.caretPara].size() + 1);
  PARAGRAPHSTR* cp = e.l.Para(static_cast<int>(m.caretPara));
  uint16_t offset = static_cast<uint16_t>(cp->length);
  for (uint32_t i = 0, n = 0; i < cp->length; i += txtElementLength(cp->text, i, cp->length)) {
    if (cp->text[i] < TC_GAP) continue;
    if (n++ == m.caretChar) {
      offset = static_cast<uint16_t>(i);
      break;
    }
  }
  SCOPED_TRACE("caret " + std::to_string(m.caretPara) + ":" + std::to_string(offset));

  TXTFINDPATTERN with = Pattern(withText);
  if (italic) {
    with.charFlag = 1;
    with.chars.attributes = 0x0080;
    with.chars.mixed = static_cast<uint8_t>(with.chars.mixed & ~CFM_ITALIC);
  }
  const size_t caretPara0 = m.caretPara, caretChar0 = m.caretChar;
  ModelReplaceAll(m, ReadPattern(patText), ignore, whole, ReadReplacement(withText), d, italic ? &with.chars : nullptr);

  e.v.selEnds[SELEND_CARET].position = e.l.At(static_cast<int>(caretPara0), offset);
  e.v.selEnds[SELEND_ANCHOR] = e.v.selEnds[SELEND_CARET];
  e.v.selectionMode = 0;
  (void)caretChar0;
  txtSetSearchStartStore(&e.v, s);
  gxClearUndo(nullptr);
  const std::vector<std::u16string> before = Units(s);
  const TXTFINDPATTERN find = Pattern(patText);
  TXTSEARCHARGS args{&find, ignore ? 1 : 0, whole ? 1 : 0, 0, 0};
  int32_t count = 0;
  ASSERT_EQ(txtReplaceAll(&e.v, &args, &with, 0, &count), 1);
  docSealUndo();
  EXPECT_EQ(count, m.count);
  std::vector<MPara> got;
  for (PARAGRAPHSTR* p = s->first; p; p = p->next) got.push_back(ShownOf(d, p));
  ASSERT_EQ(got.size(), m.paras.size());
  for (size_t k = 0; k < got.size(); ++k) ASSERT_EQ(Show(got[k]), Show(m.paras[k])) << "paragraph " << k;
  if (m.count) {
    // The caret behind the last replacement, in the format in effect there.
    const TEXTPOSSTR& c = e.v.selEnds[SELEND_CARET].position;
    ASSERT_NE(c.paragraph, nullptr);
    EXPECT_EQ(ParaIndex(s, c.paragraph), static_cast<int>(m.caretPara));
    size_t chars = 0;
    for (uint32_t i = 0; i < c.offset && i < c.paragraph->length;
         i += txtElementLength(c.paragraph->text, i, c.paragraph->length))
      if (c.paragraph->text[i] >= TC_GAP) ++chars;
    EXPECT_EQ(chars, m.caretChar);
    // (A caret left in front of a format change that a deletion left
    // behind is shown in the format of the text that follows it.)
    if (c.offset >= c.paragraph->length || c.paragraph->text[c.offset] != TC_FORMAT) {
      EXPECT_EQ(c.format, txtFormatAtOffset(d, c.paragraph, c.offset)) << "caret offset " << c.offset;
    }
    EXPECT_EQ(e.v.selectionMode, 0);
    const std::vector<std::u16string> after = Units(s);
    ASSERT_EQ(gxUndo(nullptr), 1);
    EXPECT_TRUE(Units(s) == before) << "undo gives the story back unit for unit";
    ASSERT_EQ(gxUndo(nullptr), 1);  // redo
    EXPECT_TRUE(Units(s) == after) << "redo gives the replaced story back";
  }
}

}  // namespace

TEST(ReplaceAllModel, AgreesWithTheModelOverRandomStories) {
  const uint32_t fresh = std::random_device{}();
  // Seeds that ever failed stay here.
  std::vector<uint32_t> seeds = {1u, 2u, 3u};
  seeds.push_back(fresh);
  std::printf("replace-all model: fresh seed %u\n", fresh);
  for (uint32_t seed : seeds) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    for (int round = 0; round < 2000 && std::chrono::steady_clock::now() < until; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      Round(rng);
      if (HasFatalFailure() || HasNonfatalFailure()) return;
    }
  }
}
