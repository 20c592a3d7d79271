// Line breaking, alignment and justification checked against a small model
// of the line rules written here on its own: random paragraphs (words of
// random lengths, blanks, size changes, optional hyphens, hard line breaks)
// in the fixed-metric test face at random widths, every line compared piece
// by piece with what the model expects.
//
// The model knows only the rules: breaks after blanks (blanks at a line's
// end hang beyond the limit), after a hyphen that follows a letter, at an
// optional hyphen when the hyphen fits; a word wider than the line is
// broken before the first character that does not fit, keeping at least one
// character; right, centre and justified alignment of the text without the
// hanging blanks and the paragraph mark; justification by a 16.16 step per
// blank from a position that starts at one half. Character widths come from
// the face's definition ((size + 1) / 2 for every character, ascent
// (4 size + 2) / 5); only the paragraph mark's width, which is measured in
// another face, is asked of the measuring code.
//
// A fixed list of seeds runs, the same paragraphs on every run and on every
// machine, however fast. A failure prints the seed and the fixture; setting
// KV_LINEMODEL_SEED to another seed runs that one instead.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "doc/fmttables.h"
#include "doc/textstore.h"
#include "text/charfmt.h"
#include "text/layout.h"
#include "text/layoutfixture.h"

namespace {

// ---------------------------------------------------------------------------
// The paragraph as the generator makes it.

enum class Kind { Char, Size, OptHyphen, LineBreak };

struct Token {
  Kind kind;
  char16_t ch = 0;  // Char
  int size = 0;     // Size: the new text size
};

int UnitsOf(const Token& t) { return t.kind == Kind::Size ? 5 : 1; }
int Advance(int size) { return (size + 1) / 2; }
int AscentOf(int size) { return (4 * size + 2) / 5; }

std::string FixtureText(const std::vector<Token>& toks) {
  std::string s;
  for (const Token& t : toks) {
    switch (t.kind) {
      case Kind::Char: s += static_cast<char>(t.ch); break;
      case Kind::Size: s += "\\s" + std::to_string(t.size); break;
      case Kind::OptHyphen: s += "\\-"; break;
      case Kind::LineBreak: s += "\\n"; break;
    }
  }
  return s;
}

// ---------------------------------------------------------------------------
// The model.

enum : uint16_t {
  kStretchStart = 0x0001,
  kLineStart = 0x0002,
  kBreakEnd = 0x0004,
  kLastLine = 0x0008,
  kJustified = 0x0040,
  kHyphenEnd = 0x1000,
};
constexpr uint16_t kCompared = kStretchStart | kLineStart | kBreakEnd | kLastLine | kJustified | kHyphenEnd;

struct Piece {
  int offset = 0, length = 0, x = 0, width = 0;
  uint16_t flags = 0;
  int size = 0;
  bool open = false;  // the model's own: still growing
};

struct Line {
  std::vector<Piece> pieces;
  int ascent = 0, descent = 0;
  int top = 0;
  bool ended = false;
};

class Model {
 public:
  Model(const std::vector<Token>& toks, int width, char align, int baseSize, int (*markWidth)(int size))
      : toks_(toks), width_(width), align_(align), markWidth_(markWidth) {
    int off = 0, size = baseSize;
    for (const Token& t : toks_) {
      offset_.push_back(off);
      sizeAt_.push_back(size);
      off += UnitsOf(t);
      if (t.kind == Kind::Size) size = t.size;
    }
    offset_.push_back(off);
    sizeAt_.push_back(size);
  }

  std::vector<Line> Lay() {
    std::vector<Line> lines;
    size_t at = 0;
    int top = 0;
    for (int guard = 0; guard < 10000; ++guard) {
      Line l;
      at = LayLine(at, &l);
      l.top = top;
      top += l.ascent + l.descent;
      Align(&l);
      lines.push_back(l);
      if (l.ended) break;
    }
    return lines;
  }

 private:
  struct Break {
    bool valid = false;
    size_t token = 0;  // the line may end before this token
    int x = 0, ascent = 0, descent = 0;
    size_t pieces = 0;
    bool hyphen = false;
  };

  // One line from token `start`; returns the token the next line begins at.
  size_t LayLine(size_t start, Line* line) {
    std::vector<Piece>& ps = line->pieces;
    int x = 0;
    bool open = false;
    int ascent = 0, descent = 0;
    Break br;
    char16_t last = 0;
    long firstChar = -1;
    const size_t n = toks_.size();
    auto enter = [&](int size) {
      ascent = std::max(ascent, AscentOf(size));
      descent = std::max(descent, size - AscentOf(size));
    };
    auto openPiece = [&](size_t i) {
      Piece p;
      p.offset = offset_[i];
      p.x = x;
      p.size = sizeAt_[i];
      p.open = true;
      ps.push_back(p);
      open = true;
    };
    auto close = [&](size_t i, uint16_t flags) {
      if (!open) return;
      open = false;
      Piece& p = ps.back();
      p.open = false;
      p.length = offset_[i] - p.offset;
      p.width = x - p.x;
      p.flags |= flags;
      if (p.length == 0 && !(flags & kBreakEnd)) ps.pop_back();
    };
    size_t next = n;
    size_t i = start;
    while (true) {
      if (i >= n || toks_[i].kind == Kind::LineBreak) {
        if (!open) {
          openPiece(i);
          if (ascent <= 0 && descent <= 0) enter(sizeAt_[i]);
        }
        close(i, kBreakEnd);
        if (i >= n) {
          line->ended = true;
          next = n;
        } else {
          next = i + 1;
        }
        break;
      }
      const Token& t = toks_[i];
      if (t.kind == Kind::Size) {
        close(i, 0);
        ++i;
        continue;
      }
      if (t.kind == Kind::OptHyphen) {
        close(i, 0);
        // The hyphen is drawn after the text before it, in that text's size.
        if (!ps.empty()) {
          const int hx = x + Advance(ps.back().size);
          if (hx <= width_) br = Break{true, i + 1, hx, ascent, descent, ps.size(), true};
        }
        ++i;
        continue;
      }
      // A character.
      const int size = sizeAt_[i];
      if (!open) openPiece(i);
      enter(size);
      if (firstChar < 0) firstChar = static_cast<long>(i);
      const int w = Advance(size);
      x += w;
      if (t.ch == u' ') {
        br = Break{true, i + 1, x, ascent, descent, ps.size(), false};
        last = t.ch;
        ++i;
        continue;
      }
      if (x > width_) {
        if (br.valid) {
          // Back to the last break: what follows it goes to the next line.
          ps.resize(br.pieces);
          ascent = br.ascent;
          descent = br.descent;
          x = br.x;
          if (!ps.empty()) {
            Piece& p = ps.back();
            const int end = offset_[br.token];
            if (p.open || p.offset + p.length > end || br.hyphen) {
              if (p.open || p.offset + p.length > end) p.length = end - p.offset;
              p.open = false;
              p.width = br.x - p.x;
              if (br.hyphen) p.flags |= kHyphenEnd;
            }
          }
          open = false;
          next = br.token;
        } else if (static_cast<long>(i) != firstChar) {
          x -= w;
          close(i, 0);
          next = i;
        } else {
          close(i + 1, 0);
          next = i + 1;
        }
        break;
      }
      if (t.ch == u'-' && last && last != u' ' && last != u'-' && last != u'/')
        br = Break{true, i + 1, x, ascent, descent, ps.size(), false};
      last = t.ch;
      ++i;
    }
    if (line->ended && !ps.empty()) ps.back().width += markWidth_(ps.back().size);
    if (!ps.empty()) ps.front().flags |= kStretchStart | kLineStart;
    if (line->ended)
      for (Piece& p : ps) p.flags |= kLastLine;
    line->ascent = ascent;
    line->descent = descent;
    return next;
  }

  int BlanksIn(const Piece& p, int count) const {
    int b = 0;
    for (int k = 0; k < count; ++k)
      if (CharAt(p.offset + k) == u' ') ++b;
    return b;
  }
  int TrailingBlanks(const Piece& p) const {
    int k = 0;
    while (k < p.length && CharAt(p.offset + p.length - 1 - k) == u' ') ++k;
    return k;
  }
  char16_t CharAt(int offset) const {
    for (size_t i = 0; i < toks_.size(); ++i)
      if (offset_[i] == offset) return toks_[i].kind == Kind::Char ? toks_[i].ch : 0;
    return 0;
  }

  void Align(Line* l) const {
    std::vector<Piece>& ps = l->pieces;
    if (ps.empty() || align_ == 'l') return;
    // Only the last piece of a line ends at a break unit here (no tabs).
    Piece& last = ps.back();
    int contentEnd = last.x + last.width - TrailingBlanks(last) * Advance(last.size);
    if (l->ended) contentEnd -= markWidth_(last.size);
    int content = contentEnd - last.x;
    for (size_t k = 0; k + 1 < ps.size(); ++k) content += ps[k].width;
    auto layFrom = [&](int at) {
      for (Piece& p : ps) {
        p.x = at;
        at += p.width;
      }
    };
    if (align_ == 'r') {
      layFrom(std::max(0, width_ - content));
    } else if (align_ == 'c') {
      layFrom(std::max(0, (width_ - content) / 2));
    } else if (align_ == 'j' && !l->ended) {
      const int room = width_ - ps.front().x - content;
      if (room <= 0) return;
      int spaces = 0;
      std::vector<int> blanks;
      for (size_t k = 0; k < ps.size(); ++k) {
        const int count = k + 1 == ps.size() ? ps[k].length - TrailingBlanks(ps[k]) : ps[k].length;
        blanks.push_back(BlanksIn(ps[k], count));
        spaces += blanks.back();
      }
      if (!spaces) return;
      const int64_t step = (int64_t{room} << 16) / spaces;
      int64_t pos = (int64_t{ps.front().x} << 16) + 0x8000;
      for (size_t k = 0; k < ps.size(); ++k) {
        Piece& p = ps[k];
        const int x = static_cast<int>(pos >> 16);
        p.x = x;
        pos += step * blanks[k];
        pos += int64_t{p.width} << 16;
        p.width = static_cast<int>(pos >> 16) - x;
        p.flags |= kJustified;
      }
    }
  }

  const std::vector<Token>& toks_;
  int width_;
  char align_;
  int (*markWidth_)(int size);
  std::vector<int> offset_;
  std::vector<int> sizeAt_;
};

// ---------------------------------------------------------------------------
// The layout under test.

DOCUMENTSTR* g_doc = nullptr;
int32_t g_baseFormat = 0;
std::vector<std::pair<int, int>> g_markCache;  // size, width

// The paragraph mark is measured in another face than the text; its width
// for a size is asked of the measuring code through a format of that size.
int MarkWidth(int size) {
  for (const auto& [s, w] : g_markCache)
    if (s == size) return w;
  CHARFMTSTR f = g_doc->charFormats.entries[g_baseFormat];
  f.size = static_cast<int16_t>(size);
  const int32_t index = txtAddCharFormat(g_doc, &f, -1);
  const int w = index >= 0 ? txtParagraphMarkWidth(g_doc, index) : -1;
  g_markCache.emplace_back(size, w);
  return w;
}

std::string Describe(const std::vector<Line>& lines) {
  std::ostringstream o;
  for (size_t k = 0; k < lines.size(); ++k) {
    o << "  line " << k << " top " << lines[k].top << " height " << lines[k].ascent + lines[k].descent << ":";
    for (const Piece& p : lines[k].pieces)
      o << " [" << p.offset << "+" << p.length << " x " << p.x << " w " << p.width << " f " << std::hex
        << (p.flags & kCompared) << std::dec << "]";
    o << "\n";
  }
  return o.str();
}

// Lays the fixture's paragraph out with the engine and returns its lines in
// the model's terms, aligned as drawing aligns them.
bool EngineLines(TXTFIXTURE* fx, std::vector<Line>* out, std::string* error) {
  TEXTSTORESTR* store = txtFixtureStore(fx);
  g_doc = txtFixtureDocument(fx);
  g_markCache.clear();
  const PARAFMTSTR* pf = txtParaFormat(g_doc, store->first->paraFormat);
  g_baseFormat = pf ? pf->charFormat : 0;
  bool ok = txtFormatStoreFully(store, nullptr, 0) != 0;
  if (!ok) *error = "layout failed";
  if (ok) {
    txtAlignAllLines(store);
    PARAGRAPHSTR* p = store->first;
    for (int32_t q = 0; q < p->runCount; ++q) {
      const TEXTRUNSTR& r = p->runs[q];
      if ((r.flags & kLineStart) || out->empty()) {
        out->push_back(Line{});
        out->back().top = r.top;
        out->back().ascent = r.ascent & 0x7FFF;
        out->back().descent = r.height - (r.ascent & 0x7FFF);
      }
      Piece pc;
      pc.offset = r.offset;
      pc.length = r.length;
      pc.x = r.x;
      pc.width = r.width;
      pc.flags = r.flags;
      out->back().pieces.push_back(pc);
      if (r.flags & kLastLine) out->back().ended = true;
    }
  }
  return ok;
}

struct Case {
  std::vector<Token> toks;
  int width;
  char align;
};

std::string FixtureOf(const Case& c) {
  return "area " + std::to_string(c.width) + " 30000\npara align=" + std::string(1, c.align) + " : " +
         FixtureText(c.toks) + "\n";
}

// Compares one case; an empty string when the engine agrees with the model.
std::string Compare(const Case& c) {
  const std::string fixture = FixtureOf(c);
  std::vector<Line> got;
  std::string error;
  TXTFIXTURE* fx = txtFixtureLoad(fixture, &error);
  if (!fx) return "cannot load: " + error + "\n" + fixture;
  if (!EngineLines(fx, &got, &error)) {
    txtFixtureFree(fx);
    return "cannot lay out: " + error + "\n" + fixture;
  }
  Model model(c.toks, c.width, c.align, 100, &MarkWidth);
  const std::vector<Line> want = model.Lay();
  txtFixtureFree(fx);
  // The model's metrics: ascent and descent by size; the engine's by the
  // same face, so they are compared as they are.
  bool same = got.size() == want.size();
  for (size_t k = 0; same && k < got.size(); ++k) {
    const Line &g = got[k], &w = want[k];
    same = g.top == w.top && g.ascent == w.ascent && g.descent == w.descent &&
           g.pieces.size() == w.pieces.size();
    for (size_t q = 0; same && q < g.pieces.size(); ++q) {
      const Piece &a = g.pieces[q], &b = w.pieces[q];
      same = a.offset == b.offset && a.length == b.length && a.x == b.x && a.width == b.width &&
             (a.flags & kCompared) == (b.flags & kCompared);
    }
  }
  if (same) return {};
  return fixture + "engine:\n" + Describe(got) + "model:\n" + Describe(want);
}

// A random paragraph: words of 1 to 12 letters (now and then a hyphen or a
// slash inside), one to three blanks between words, size changes anywhere
// (also inside words), optional hyphens inside words, hard line breaks
// between words.
Case RandomCase(std::mt19937& rng) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  static const int kSizes[] = {60, 80, 100, 120, 150, 200};
  static const char kAligns[] = {'l', 'r', 'c', 'j'};
  Case c;
  c.align = kAligns[pick(0, 3)];
  c.width = pick(0, 5) == 0 ? pick(30, 120) : pick(120, 1500);
  const int words = pick(1, 14);
  for (int wd = 0; wd < words; ++wd) {
    if (wd > 0) {
      if (pick(0, 9) == 0) c.toks.push_back({Kind::LineBreak});
      else
        for (int b = pick(1, 3); b > 0; --b) c.toks.push_back({Kind::Char, u' '});
    }
    const int len = pick(1, 12);
    for (int k = 0; k < len; ++k) {
      if (pick(0, 11) == 0) c.toks.push_back({Kind::Size, 0, kSizes[pick(0, 5)]});
      if (k > 0 && pick(0, 9) == 0) c.toks.push_back({Kind::OptHyphen});
      const int r = pick(0, 29);
      const char16_t ch = r == 0 ? u'-' : r == 1 ? u'/' : static_cast<char16_t>(u'a' + pick(0, 25));
      c.toks.push_back({Kind::Char, ch});
    }
    if (pick(0, 7) == 0) c.toks.push_back({Kind::Size, 0, kSizes[pick(0, 5)]});
  }
  if (pick(0, 9) == 0) c.toks.push_back({Kind::Char, u' '});
  if (pick(0, 14) == 0) c.toks.push_back({Kind::LineBreak});
  return c;
}

std::vector<Token> Parse(const std::string& s) {
  std::vector<Token> t;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      t.push_back({Kind::Char, static_cast<char16_t>(s[i])});
      continue;
    }
    const char e = s[++i];
    if (e == 'n') t.push_back({Kind::LineBreak});
    else if (e == '-') t.push_back({Kind::OptHyphen});
    else {
      int n = 0;
      while (i + 1 < s.size() && isdigit(static_cast<unsigned char>(s[i + 1]))) n = n * 10 + (s[++i] - '0');
      t.push_back({Kind::Size, 0, n});
    }
  }
  return t;
}

// Runs random cases from a seed; false with a report at the first
// disagreement.
bool RunSeed(uint32_t seed, int cases, std::string* report) {
  std::mt19937 rng(seed);
  for (int k = 0; k < cases; ++k) {
    const Case c = RandomCase(rng);
    const std::string diff = Compare(c);
    if (!diff.empty()) {
      *report = "seed " + std::to_string(seed) + " case " + std::to_string(k) +
                " (replay: KV_LINEMODEL_SEED=" + std::to_string(seed) + ")\n" + diff;
      return false;
    }
  }
  return true;
}

}  // namespace

// Paragraphs where the rules meet: a size change, an optional hyphen or a
// word that must be broken by characters right after the last break.
TEST(LineBreakModel, ChosenParagraphsMatchTheModel) {
  const struct {
    const char* text;
    int width;
    char align;
  } cases[] = {
      {"aaaa bb\\s120cccccc", 500, 'l'},        // a size change inside the word after the break
      {"aaaa bbbb\\-ccccc", 450, 'l'},           // an optional hyphen after the break that does not fit
      {"aaaa bb\\-cccccc dd", 500, 'l'},        // an optional hyphen that fits: the break
      {"aaaa bb\\-ccc dd", 500, 'j'},           // an optional hyphen that fits
      {"aaaa bb\\s120cc\\s100cc dd ee", 500, 'j'},
      {"abcdefghijklmnop", 300, 'l'},           // broken by characters
      {"ab", 30, 'c'},                          // one character per line
      {"ab", 30, 'r'},
      {"abc-def ghi", 400, 'l'},                // breaks after the hyphen
      {"aa -bb cc", 300, 'l'},                  // a hyphen after a blank offers no break
      {"aa bb   cc", 300, 'r'},                 // blanks at the end hang
      {"aa bb cc dd\\nee ff", 560, 'j'},        // a line before a line break is justified
      {"a b c d e f g h", 530, 'j'},
      {"a b c\\s100 d eeeeeeeeee", 360, 'j'},  // 10 units over 3 blanks: the pieces round, not floor
      {"\\s150aa bb \\s60cc dd ee ff", 400, 'c'},
  };
  for (const auto& k : cases) {
    const std::string diff = Compare(Case{Parse(k.text), k.width, k.align});
    EXPECT_TRUE(diff.empty()) << diff;
  }
}

TEST(LineBreakModel, RandomParagraphsMatchTheModel) {
  std::string report;
  if (const char* replay = std::getenv("KV_LINEMODEL_SEED")) {
    ASSERT_TRUE(RunSeed(static_cast<uint32_t>(std::strtoul(replay, nullptr, 10)), 400, &report)) << report;
    return;
  }
  // The seed the model was written with, then further fixed seeds: what is
  // checked does not depend on how fast the machine is or on the clock.
  ASSERT_TRUE(RunSeed(20261213u, 400, &report)) << report;
  for (uint32_t seed = 1; seed <= 24; ++seed) ASSERT_TRUE(RunSeed(seed, 200, &report)) << report;
  // And one seed no run has tried: printed, so a failure can be replayed
  // with KV_LINEMODEL_SEED and kept above as a fixed seed.
  const uint32_t fresh = std::random_device{}();
  std::printf("line-break model: fresh seed %u (replay with KV_LINEMODEL_SEED=%u)\n", fresh, fresh);
  ASSERT_TRUE(RunSeed(fresh, 200, &report)) << "fresh seed " << fresh << ": " << report;
}
