// The delimited-text driver's records and values against a reading model
// of its own, over random files built to meet the driver's quick cuts at
// their edges: values of every length about sixteen, thirty-two and
// sixty-four bytes, records longer than one window, quotes, doubled
// quotes, line breaks inside and outside quotes, empty fields, bytes of
// 128 and above next to and inside values, a last line without an end and
// a UTF-8 byte-order mark; under Windows-1252 and UTF-8. Then damaged
// files, which must read safely and as the reading rules say.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "csvrecords.h"
#include "data/merge.h"
#include "data/mergetext.h"
#include "kvos/codepage.h"
#include "kvos/utf.h"
#include "kvtest.h"

namespace {

using Value = std::optional<std::u16string>;  // nullopt: the record lacks the field
using Row = std::vector<Value>;

inline MRGFIELD ByIndex(int32_t index) { return MRGFIELD{index, nullptr}; }

std::string Fixture(const std::string& name, const std::string& bytes) {
  static const std::string dir = kvtest::NewTempDir("cuts");
  const std::string path = dir + "/" + name;
  EXPECT_TRUE(kvtest::WriteFile(path, bytes));
  return path;
}

// ---- the model ----

// The characters of the file's bytes: UTF-8 (the generator writes only
// whole characters), or Windows-1252 for the bytes the generator uses.
std::u16string Decode(const std::string& bytes, bool utf8) {
  std::u16string out;
  for (size_t i = 0; i < bytes.size();) {
    const auto b = uint8_t(bytes[i]);
    if (!utf8 || b < 0x80) {
      char16_t c = b;
      if (!utf8 && b == 0x80) c = 0x20AC;
      if (!utf8 && b == 0x85) c = 0x2026;
      if (!utf8 && b == 0x99) c = 0x2122;
      out += c;
      ++i;
      continue;
    }
    const int n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    uint32_t cp = b & (0x7F >> n);
    for (int k = 1; k < n; ++k) cp = (cp << 6) | (uint8_t(bytes[i + size_t(k)]) & 0x3F);
    i += size_t(n);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += char16_t(0xD800 | (cp >> 10));
      out += char16_t(0xDC00 | (cp & 0x3FF));
    } else {
      out += char16_t(cp);
    }
  }
  return out;
}

using Line = CsvModelRecord;


struct Model {
  int32_t fields = 0;
  std::vector<Row> rows;
};

Model Read(const std::string& bytes, bool utf8) {
  Model m;
  const std::vector<Line> lines = CsvModelRecords(Decode(bytes, utf8));
  for (size_t r = 0; r < lines.size(); ++r) {
    const std::vector<std::u16string> values = CsvModelFields(lines[r], u',');
    if (r == 0) m.fields = int32_t(values.size());
    Row row(size_t(m.fields));
    for (size_t i = 0; i < values.size() && i < row.size(); ++i) row[i] = values[i];
    m.rows.push_back(row);
  }
  return m;
}

// ---- random files ----

struct Maker {
  std::mt19937 rng;
  bool utf8;

  int Pick(int n) { return int(rng() % uint32_t(n)); }
  bool Chance(int percent) { return Pick(100) < percent; }

  // A length next to a step of the quick cuts, or a short or random one.
  size_t Length() {
    static const int kEdges[] = {15, 16, 17, 31, 32, 33, 63, 64, 65};
    switch (Pick(4)) {
      case 0: return size_t(Pick(4));
      case 1: return size_t(Pick(120));
      default: return size_t(kEdges[Pick(9)] + Pick(3) - 1);
    }
  }

  std::string High() {
    if (!utf8) {
      static const uint8_t kBytes[] = {0x80, 0x85, 0x99, 0xA0, 0xC9, 0xE9, 0xFF};
      return std::string(1, char(kBytes[Pick(7)]));
    }
    static const char* const kChars[] = {"\xC3\xA9", "\xC2\x80", "\xE2\x82\xAC", "\xEF\xBF\xBD", "\xF0\x9F\x98\x80"};
    return kChars[Pick(5)];
  }

  // Plain bytes of a value: letters mostly, with blanks, and now and then
  // a high character, a TAB or another control character.
  std::string Plain(size_t n, bool controls) {
    std::string s;
    while (s.size() < n) {
      const int k = Pick(100);
      if (k < 8) s += ' ';
      else if (k < 12) s += High();
      else if (controls && k < 14) s += '\t';
      else if (controls && k < 15) s += char(1 + Pick(8));
      else s += char('a' + Pick(26));
    }
    return s;
  }

  // A place in s between two characters.
  size_t Boundary(const std::string& s) {
    size_t at = size_t(Pick(int(s.size()) + 1));
    while (utf8 && at < s.size() && (uint8_t(s[at]) & 0xC0) == 0x80) ++at;
    return at;
  }

  std::string Field(bool first) {
    const size_t n = Length();
    std::string blanks(size_t(Chance(20) ? Pick(3) : 0), ' ');
    switch (first ? 0 : Pick(6)) {
      case 0:  // plain, blanks about it
        return blanks + Plain(n, !first) + blanks;
      case 1:  // quoted whole, with separators inside
      case 2: {
        std::string s = Plain(n, false);
        if (Chance(30) && !s.empty()) s.insert(Boundary(s), ",");
        return blanks + "\"" + s + "\"" + (Chance(10) ? " " : "");
      }
      case 3: {  // quoted whole, doubled quotes or line breaks inside
        std::string s = Plain(n, false);
        static const char* const kInner[] = {"\"\"", "\r\n", "\n", "\r", "\"\"\"\"", ","};
        for (int k = Pick(3); k >= 0; --k) s.insert(Boundary(s), kInner[Pick(6)]);
        return blanks + "\"" + s + "\"";
      }
      case 4:  // quoting begun and ended inside the field
        return Plain(n / 2, false) + "\"" + Plain(n / 3, false) + ",\"" + Plain(n / 4, false);
      default:  // empty
        return blanks;
    }
  }

  std::string End() {
    static const char* const kEnds[] = {"\n", "\r\n", "\r"};
    return kEnds[Pick(3)];
  }

  std::string File(bool mark) {
    std::string s = mark ? "\xEF\xBB\xBF" : "";
    const int fields = 2 + Pick(5);  // a separator on the first line: the sniff test stops there
    for (int i = 0; i < fields; ++i) s += (i ? "," : "") + std::string(1, char('A' + i)) + Plain(size_t(Pick(5)), false);
    const int records = 1 + Pick(40);
    for (int r = 0; r < records; ++r) {
      s += End();
      if (Chance(5)) continue;  // an empty line
      if (Chance(10)) {  // a record of one value, of every length about one window
        s += std::string(size_t(58 + Pick(10)), char('a' + Pick(26)));
        continue;
      }
      const int n = fields + Pick(3) - 1;
      for (int i = 0; i < n; ++i) s += (i ? "," : "") + Field(false);
      if (Chance(3)) s += "\"";  // an unbalanced quote: the rest runs together
    }
    if (Chance(50)) s += End();
    return s;
  }
};

// Every record the source walks, every field's text and length compared
// with the model's, each read into buffers of several sizes (a guard after
// each must stay), the fields in a random order and some read twice.
void Compare(MERGESRCSTR* s, const Model& m, std::mt19937& rng) {
  ASSERT_EQ(s->fieldCount, m.fields);
  ASSERT_EQ(s->recordCount, int32_t(m.rows.size()));
  size_t r = 0;
  for (int32_t ok = mrgFirstRecord(s, MRG_SELECT_ALL); ok; ok = mrgNextRecord(s), ++r) {
    ASSERT_LT(r, m.rows.size());
    SCOPED_TRACE("record " + std::to_string(r + 1));
    std::vector<int32_t> order;
    for (int32_t i = 0; i < m.fields; ++i) order.push_back(i);
    if (!order.empty()) order.push_back(order[rng() % order.size()]);
    std::shuffle(order.begin(), order.end(), rng);
    for (const int32_t i : order) {
      SCOPED_TRACE("field " + std::to_string(i));
      const Value& want = m.rows[r][size_t(i)];
      const std::u16string text = want.value_or(u"");
      // Length first or text first: either may be what a reader asks for.
      if (rng() % 2) {
        EXPECT_EQ(mrgFieldTextLength(s, ByIndex(i)), want ? int32_t(text.size()) + 1 : 0);
      }
      const int32_t n = int32_t(text.size());
      for (const int32_t size : {n + 1, 300, 16, 17, 32, 33, 1, 2, n, 15, 31}) {
        if (size < 1) continue;
        std::u16string buffer(size_t(size) + 40, u'#');
        const int32_t got = mrgFieldText(s, ByIndex(i), buffer.data(), size);
        const int32_t cut = n < size - 1 ? n : size - 1;
        EXPECT_EQ(got, cut) << "size " << size;
        EXPECT_EQ(buffer.substr(0, size_t(cut)), text.substr(0, size_t(cut))) << "size " << size;
        EXPECT_EQ(buffer[size_t(cut)], u'\0') << "size " << size;
        EXPECT_EQ(buffer.substr(size_t(size)), std::u16string(40, u'#')) << "written past size " << size;
      }
      EXPECT_EQ(mrgFieldTextLength(s, ByIndex(i)), want ? n + 1 : 0);
    }
  }
  EXPECT_EQ(r, m.rows.size());
}

TEST(DelimitedTextCuts, RandomFilesReadAsTheModelReadsThem) {
  std::vector<uint32_t> seeds = {1, 7, 20261226, 96};
  seeds.push_back(std::random_device{}());
  std::printf("fresh seed %u\n", seeds.back());
  struct Kind {
    uint32_t page;
    bool mark;  // a UTF-8 byte-order mark: UTF-8 under either page
  } kinds[] = {{1252, false}, {65001, false}, {65001, true}, {1252, true}};
  const int32_t wide = mrgTextTestBasicScan(0);
  for (const uint32_t seed : seeds) {
    for (const Kind& kind : kinds) {
      ASSERT_TRUE(kvos::SetAnsiCodePage(kind.page));
      const bool utf8 = kind.page == 65001 || kind.mark;
      Maker make{std::mt19937(seed), utf8};
      std::mt19937 order(seed ^ 0x5EED);
      for (int file = 0; file < 25; ++file) {
        const std::string bytes = make.File(kind.mark);
        const Model m = Read(kind.mark ? bytes.substr(3) : bytes, utf8);
        const std::string path = Fixture("random.csv", bytes);
        for (int32_t basic = 0; basic <= wide; ++basic) {
          SCOPED_TRACE("seed " + std::to_string(seed) + " page " + std::to_string(kind.page) +
                       (kind.mark ? " marked" : "") + " file " + std::to_string(file) +
                       (basic ? " basic scan" : ""));
          mrgTextTestBasicScan(basic);
          MERGESRCSTR* s = mrgOpenSource(nullptr, kvos::ToUtf16(path).c_str(), MRG_DRIVER_TEXT);
          ASSERT_NE(s, nullptr);
          Compare(s, m, order);
          mrgCloseSource(s);
          if (HasFatalFailure() || HasFailure()) {
            std::printf("failing file (%zu bytes) kept at %s\n", bytes.size(), path.c_str());
            mrgTextTestBasicScan(0);
            kvos::SetAnsiCodePage(1252);
            return;
          }
        }
      }
    }
  }
  mrgTextTestBasicScan(0);
  kvos::SetAnsiCodePage(1252);
}

// Damaged files: each opens (or fails to) without harm and gives the
// values the reading rules give such bytes.
TEST(DelimitedTextCuts, DamagedFilesReadSafely) {
  const std::string filler = [] {
    std::string s;
    for (int i = 0; i < 60; ++i) s += "row" + std::to_string(i) + ",x\n";  // past the first 512 bytes
    return s;
  }();
  const std::string huge(MRG_TEXT_MAX_RECORD + 10, 'h');
  const std::string big(200000, 'b');
  struct Case {
    const char* what;
    uint32_t page;
    std::string bytes;
    int32_t record;          // the record looked at (1: the first line)
    std::vector<Value> want;  // its values
    int32_t records;          // the record count
  } cases[] = {
      {"UTF-8 cut short, under UTF-8: read as Windows-1252", 65001, "n,m\n\xC3,x\nq\xE2\x82,y", 3,
       {u"q\u00e2\u201a", u"y"}, 3},
      {"UTF-8 cut short in a marked file: U+FFFD a byte", 1252, "\xEF\xBB\xBFn,m\n\xC3,x\nq\xE2\x82", 3,
       {u"q\uFFFD\uFFFD", std::nullopt}, 3},
      {"a NUL byte inside a value is dropped", 1252, "n,m\n" + filler + std::string("a\0b,c\n", 6), 62,
       {u"ab", u"c"}, 62},
      {"the file ends inside quotes", 1252, "n,m\n\"abc,def\nghi", 2, {u"abc,def\nghi", std::nullopt}, 2},
      {"the file ends on a lone quote", 1252, "n,m\nx,\"", 2, {u"x", u""}, 2},
      {"a value of 200,000 bytes", 1252, "n,m\n" + big + ",z\nlast,1\n", 2,
       {std::u16string(big.size(), u'b'), u"z"}, 3},
      {"a record over the limit is refused, the next keeps its number", 1252,
       "n,m\n" + huge + ",z\nlast,1\n", 3, {u"last", u"1"}, 3},
      {"the refused record itself has no values", 1252, "n,m\n" + huge + ",z\nlast,1\n", 2,
       {std::nullopt, std::nullopt}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(kvos::SetAnsiCodePage(c.page));
    const std::string path = Fixture("damaged.csv", c.bytes);
    MERGESRCSTR* s = mrgOpenSource(nullptr, kvos::ToUtf16(path).c_str(), MRG_DRIVER_TEXT);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->recordCount, c.records);
    ASSERT_EQ(s->fieldCount, int32_t(c.want.size()));
    int32_t at = mrgFirstRecord(s, MRG_SELECT_ALL) ? 1 : 0;
    while (at && at < c.record) at = mrgNextRecord(s) ? at + 1 : 0;
    ASSERT_EQ(at, c.record);
    for (size_t i = 0; i < c.want.size(); ++i) {
      const int32_t need = mrgFieldTextLength(s, ByIndex(int32_t(i)));
      if (!c.want[i]) {
        EXPECT_EQ(need, 0) << "field " << i;
        continue;
      }
      EXPECT_EQ(need, int32_t(c.want[i]->size()) + 1) << "field " << i;
      std::u16string buffer(c.want[i]->size() + 40, u'#');
      const int32_t n = mrgFieldText(s, ByIndex(int32_t(i)), buffer.data(), int32_t(buffer.size()));
      buffer.resize(size_t(n > 0 ? n : 0));
      EXPECT_TRUE(buffer == *c.want[i]) << "field " << i << ": " << kvos::ToUtf8(buffer).substr(0, 60);
    }
    while (mrgNextRecord(s)) {
    }
    mrgCloseSource(s);
  }
  kvos::SetAnsiCodePage(1252);
}

}  // namespace
