// Playlist text against a small reader of its own written from the format's
// rules: random texts of heads, row lines and value lines with quotes,
// commas, blanks and every kind of line end, read by both, must give the
// same sections, columns, rows and values. Fixed seeds, then a fresh one
// printed each run.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "gxmemman/pool.h"
#include "store/pltext.h"

namespace {

using U16 = std::u16string;

// Both readers' results are brought to this form. Rows and value exclude each other: a section
// with columns collects rows, one without columns can only have a value.
struct Section {
  U16 name;
  std::vector<U16> columns;
  std::vector<std::vector<U16>> rows;
  bool hasValue = false;
  U16 value;
  bool operator==(const Section&) const = default;
};

// The test compares these strings instead of the structs, so a mismatch prints both readings in
// full. A value is shown only when hasValue is set, which keeps an empty value apart from none.
std::string Show(const std::vector<Section>& sections) {
  std::string out;
  auto narrow = [](const U16& s) {
    std::string t;
    // A line end inside a value becomes '|', a character the random texts never contain, so it
    // can't be mistaken for the real line breaks between rows and sections.
    for (char16_t c : s) t += c == u'\n' ? '|' : char(c);
    return t;
  };
  for (const Section& s : sections) {
    out += "[" + narrow(s.name);
    for (const U16& c : s.columns) out += " c=" + narrow(c);
    out += "]";
    if (s.hasValue) out += " value=<" + narrow(s.value) + ">";
    for (const auto& row : s.rows) {
      out += "\n  row:";
      for (const U16& v : row) out += " <" + narrow(v) + ">";
    }
    out += "\n";
  }
  return out;
}

// The model: the text cut into lines first (LF, CR, CR LF and LF CR each
// end one line), then heads and bodies line by line.
std::vector<Section> ModelRead(const U16& text) {
  std::vector<U16> lines;
  size_t i = 0;
  while (i < text.size()) {
    U16 line;
    while (i < text.size() && text[i] != u'\n' && text[i] != u'\r') line += text[i++];
    if (i < text.size()) {
      const char16_t first = text[i++];
      // Only two different characters pair up: LF LF is two line ends, CR LF is one. An empty line
      // ended by LF after a line ended by CR therefore merges into a single end.
      if (i < text.size() && (text[i] == u'\n' || text[i] == u'\r') && text[i] != first) ++i;
    }
    lines.push_back(line);
  }
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
  // Reads up to a comma, colon, "]" or the line's end and leaves the position on that stop.
  // Callers skip leading blanks first; at the end only spaces are dropped, so a trailing tab
  // stays.
  auto token = [&](const U16& line, size_t* at) {
    size_t p = *at;
    while (p < line.size() && line[p] != u',' && line[p] != u':' && line[p] != u']') ++p;
    U16 t = line.substr(*at, p - *at);
    while (!t.empty() && t.back() == u' ') t.pop_back();
    *at = p;
    return t;
  };
  // A bracket opens a head only as the very first character; after a blank it is body text.
  auto atHead = [&](size_t k) { return !lines[k].empty() && lines[k][0] == u'['; };
  std::vector<Section> out;
  size_t k = 0;
  while (k < lines.size()) {
    if (!atHead(k)) {
      ++k;
      continue;
    }
    const U16& head = lines[k++];
    size_t p = 1;
    while (p < head.size() && blank(head[p])) ++p;
    Section s;
    s.name = token(head, &p);
    // Stops at "]" or the end of the line, so text behind the bracket is ignored and an unclosed
    // head still counts.
    while (p < head.size() && (head[p] == u',' || head[p] == u':')) {
      ++p;
      while (p < head.size() && blank(head[p])) ++p;
      U16 column = token(head, &p);
      // Empty columns vanish: "[3:,12]" has the one column 12, and "[3:]" has none, so its body is
      // read as a value.
      if (!column.empty()) s.columns.push_back(column);
    }
    // The body lines of a skipped head are still ahead; the outer loop drops them until the next
    // head.
    if (s.name.empty()) continue;
    U16 lower;
    for (char16_t c : s.name) lower += (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    if (lower == u"playlistv2") continue;
    if (!s.columns.empty()) {
      for (; k < lines.size() && !atHead(k); ++k) {
        const U16& line = lines[k];
        if (line.find_first_not_of(u" \t") == U16::npos) continue;
        std::vector<U16> row;
        size_t q = 0;
        // One value per pass. "a," gives two values, the second empty, because the comma always
        // starts another pass.
        for (;;) {
          while (q < line.size() && blank(line[q])) ++q;
          U16 value;
          // A quote is special only as the first non-blank character of a value. "a""b"c,d gives
          // a"b and d: the doubled quote is one quote, and what follows the closing one is lost up
          // to the comma. Without a closing quote the value runs to the line's end, commas
          // included.
          if (q < line.size() && line[q] == u'"') {
            for (++q; q < line.size(); ++q) {
              if (line[q] != u'"') {
                value += line[q];
              } else if (q + 1 < line.size() && line[q + 1] == u'"') {
                value += u'"';
                ++q;
              } else {
                ++q;
                break;
              }
            }
            while (q < line.size() && line[q] != u',') ++q;
          } else {
            while (q < line.size() && line[q] != u',') value += line[q++];
          }
          row.push_back(value);
          if (q < line.size()) {
            ++q;  // the comma
            continue;
          }
          break;
        }
        s.rows.push_back(row);
      }
    } else {
      U16 value;
      // Lines are joined with LF whatever ended them. Empty lines at the start stay in the value,
      // while those at the end are trimmed below.
      for (bool first = true; k < lines.size() && !atHead(k); ++k, first = false) value += (first ? u"" : u"\n") + lines[k];
      while (!value.empty() && (value.back() == u'\n' || value.back() == u' ' || value.back() == u'\t'))
        value.pop_back();
      s.hasValue = !value.empty();
      if (s.hasValue) s.value = value;
    }
    out.push_back(s);
  }
  return out;
}

// Copies everything into own strings, so the result outlives plFreeSections. A null name, column
// or value turns into "(null)", which no random text can yield, and so shows up as a mismatch.
std::vector<Section> Converted(const PLSECTIONSTR* sections, int32_t n) {
  std::vector<Section> out;
  for (int32_t i = 0; i < n; ++i) {
    const PLSECTIONSTR& p = sections[i];
    Section s;
    s.name = p.name ? p.name : u"(null)";
    for (int32_t c = 0; c < p.columnCount; ++c) s.columns.push_back(p.columns[c] ? p.columns[c] : u"(null)");
    if (p.columnCount > 0) {
      for (int32_t r = 0; r < p.rowCount; ++r) {
        std::vector<U16> row;
        for (int32_t v = 0; v < p.rows[r].count; ++v)
          row.push_back(p.rows[r].values[v] ? p.rows[r].values[v] : u"(null)");
        s.rows.push_back(row);
      }
    } else if (p.value) {
      s.hasValue = true;
      s.value = p.value;
    }
    out.push_back(s);
  }
  return out;
}

// A random text: a marker head in some case, then heads (with and without
// columns, empty names and columns, stray text after "]") and body lines
// made of the characters that matter to the rules.
U16 RandomText(std::mt19937& rng) {
  auto pick = [&](std::initializer_list<const char16_t*> from) { return U16(*(from.begin() + rng() % from.size())); };
  const U16 ends[] = {u"\n", u"\r", u"\r\n", u"\n\r"};
  U16 text = pick({u"[PlayListV2]", u"[playlistv2]", u"[ PLAYLISTV2 ]x"}) + ends[rng() % 4];
  const int lines = 1 + int(rng() % 14);
  for (int l = 0; l < lines; ++l) {
    U16 line;
    if (rng() % 3 == 0) {
      line = u"[" + pick({u"", u" ", u"\t "});
      line += pick({u"3", u"256", u"7 ", u"Background", u"~TempFile", u"", u"a b"});
      const int columns = int(rng() % 4);
      for (int c = 0; c < columns; ++c) line += pick({u":", u","}) + pick({u"", u" ", u"\t"}) + pick({u"12", u"9 ", u"", u"x y"});
      line += pick({u"]", u"]junk", u"", u"] [3]"});
    } else {
      const int n = int(rng() % 12);
      // A line that happens to start with "[" is a head too, often one without a closing bracket.
      for (int c = 0; c < n; ++c) line += pick({u"a", u"b", u" ", u"\t", u",", u"\"", u"\"\"", u"[", u":", u"]"});
    }
    text += line;
    if (l + 1 < lines || rng() % 2) text += ends[rng() % 4];
  }
  return text;
}

TEST(PlaylistTextModel, RandomTextsReadAsTheRulesSay) {
  std::vector<uint32_t> seeds = {1, 2, 3, 42, 2024};
  const uint32_t fresh = std::random_device{}();
  std::printf("playlist text model: fresh seed %u\n", fresh);
  seeds.push_back(fresh);
  GXPOOL* pool = vpCreatePool(0, 0, 4096, 1024, 1);
  ASSERT_NE(pool, nullptr);
  for (uint32_t seed : seeds) {
    std::mt19937 rng(seed);
    // HasFailure covers the whole test, so the first mismatch also ends the rounds of all later
    // seeds.
    for (int round = 0; round < 2000 && !::testing::Test::HasFailure(); ++round) {
      const U16 text = RandomText(rng);
      int32_t n = 0;
      PLSECTIONSTR* sections = plReadPlaylistChars(text.data(), uint32_t(text.size()), pool, &n);
      const std::vector<Section> got = Converted(sections, n);
      const std::vector<Section> expected = ModelRead(text);
      std::string shown;
      for (char16_t c : text) shown += c == u'\n' ? std::string("\\n") : c == u'\r' ? std::string("\\r") : std::string(1, char(c));
      EXPECT_EQ(Show(got), Show(expected)) << "seed " << seed << " round " << round << "\ntext: " << shown;
      plFreeSections(sections, n);
    }
  }
  vpFreePool(pool);
}

}  // namespace
