// Merge sources on real files: the delimited-text driver's reading rules,
// driver fallback, field access, the selection walk through both drivers,
// and dBASE tables built byte by byte (deleted records, memos, bad
// headers).
#include <gtest/gtest.h>
#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "data/datetexts.h"
#include "data/merge.h"
#include "data/mergedbf.h"
#include "data/mergetext.h"
#include "gxmemman/dates.h"
#include "kvos/codepage.h"
#include "kvos/utf.h"
#include "kvtest.h"

namespace {

using Value = std::optional<std::u16string>;  // nullopt: the record lacks the field
using Row = std::vector<Value>;

std::u16string Wide(const std::string& s) { return kvos::ToUtf16(s); }

std::string WriteFixture(const std::string& name, const std::string& bytes) {
  static const std::string dir = kvtest::NewTempDir("merge");
  const std::string path = dir + "/" + name;
  EXPECT_TRUE(kvtest::WriteFile(path, bytes));
  return path;
}

// Every record the source visits from mrgFirstRecord on, each field read
// as its text (a missing field by its length 0 as nullopt).
std::vector<Row> ReadAll(MERGESRCSTR* s, int32_t mode = MRG_SELECT_ALL) {
  std::vector<Row> rows;
  for (int32_t ok = mrgFirstRecord(s, mode); ok && rows.size() < 100; ok = mrgNextRecord(s)) {
    Row row;
    for (int32_t i = 0; i < s->fieldCount; ++i) {
      const int32_t need = mrgFieldTextLength(s, mrgFieldByIndex(i));
      if (need == 0) {
        row.push_back(std::nullopt);
        continue;
      }
      std::u16string text(size_t(need > 0 ? need : 1), u'\0');
      const int32_t n = mrgFieldText(s, mrgFieldByIndex(i), text.data(), int32_t(text.size()));
      text.resize(size_t(n));
      row.push_back(text);
    }
    rows.push_back(row);
  }
  return rows;
}

std::string Utf16le(const std::u16string& s, bool bigEndian = false) {
  std::string out;
  for (char16_t c : s) {
    const char lo = char(c & 0xFF), hi = char(c >> 8);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  }
  return out;
}

const Value kMissing = std::nullopt;

std::string Repeat(const std::string& s, size_t times) {
  std::string r;
  for (size_t k = 0; k < times; ++k) r += s;
  return r;
}

TEST(DelimitedText, ReadingRules) {
  struct Case {
    const char* what;
    std::string bytes;
    int32_t driver;
    std::vector<Row> rows;  // from the first record (the header) on
  } cases[] = {
      {"a quoted separator, blanks around the quotes", "h1,h2,h3\na, \"b,c\" ,d\n", MRG_DRIVER_TEXT,
       {{u"h1", u"h2", u"h3"}, {u"a", u"b,c", u"d"}}},
      {"a doubled quote inside quotes is one quote", "h\n\"say \"\"hi\"\"\"\n", MRG_DRIVER_TEXT,
       {{u"h"}, {u"say \"hi\""}}},
      {"quoting may start and end inside a field", "h\nx\"y,z\"w\n", MRG_DRIVER_TEXT, {{u"h"}, {u"xy,zw"}}},
      {"blanks inside quotes stay, outside they are trimmed", "h1,h2\n  a b  ,\" c \"\n", MRG_DRIVER_TEXT,
       {{u"h1", u"h2"}, {u"a b", u" c "}}},
      {"a quoted line break stays in the value, one record", "h1,h2\n\"l1\r\nl2\",x\ny,z", MRG_DRIVER_TEXT,
       {{u"h1", u"h2"}, {u"l1\r\nl2", u"x"}, {u"y", u"z"}}},
      {"quoted LF and CR stay too; other control characters go", "h,i\n\"a\nb\rc\x01" "d\",x\n", MRG_DRIVER_TEXT,
       {{u"h", u"i"}, {u"a\nb\rcd", u"x"}}},
      {"CR, LF and CR LF each end a record", "a\rb\nc\r\nd", MRG_DRIVER_TEXT, {{u"a"}, {u"b"}, {u"c"}, {u"d"}}},
      {"LF CR ends one record and begins an empty one", "a\n\rb", MRG_DRIVER_TEXT, {{u"a"}, {u""}, {u"b"}}},
      {"a trailing empty line is a record with only its first field", "a,b\nc,d\n\n", MRG_DRIVER_TEXT,
       {{u"a", u"b"}, {u"c", u"d"}, {u"", kMissing}}},
      {"a short record lacks fields, a long one's extra fields are ignored", "a,b,c\nx\n1,2,3,4\n",
       MRG_DRIVER_TEXT, {{u"a", u"b", u"c"}, {u"x", kMissing, kMissing}, {u"1", u"2", u"3"}}},
      {"control characters after the first separator are dropped", "a,b\nc,d\x01" "e\x7f\n", MRG_DRIVER_TEXT,
       {{u"a", u"b"}, {u"c", u"de\x7f"}}},
      {"an unbalanced quote runs to the end of the file", "a,b\nc,\"d\ne,f\n", MRG_DRIVER_TEXT,
       {{u"a", u"b"}, {u"c", u"d\ne,f\n"}}},
      {"TAB separates with the TAB codes; commas are text", "x\ty\n 1,5 \t\"2\t3\"\n", MRG_DRIVER_TEXT_TAB,
       {{u"x", u"y"}, {u"1,5", u"2\t3"}}},
      {"UTF-16 little-endian with its byte-order mark", "\xFF\xFE" + Utf16le(u"n,m\r\n\u00e4,\u4e2d"),
       MRG_DRIVER_TEXT, {{u"n", u"m"}, {u"\u00e4", u"\u4e2d"}}},
      {"UTF-16 big-endian with its byte-order mark", "\xFE\xFF" + Utf16le(u"n,m\n1,2", true), MRG_DRIVER_TEXT,
       {{u"n", u"m"}, {u"1", u"2"}}},
      {"UTF-8 with its byte-order mark, whatever the code page",
       "\xEF\xBB\xBFn,m,o\r\n\xC3\xA4,\xE4\xB8\xAD,\xF0\x9F\x98\x80\r\n\"q\xC3\xA9\r\nr\",\xFF\xC3,\xE4\xB8\n",
       MRG_DRIVER_TEXT,
       {{u"n", u"m", u"o"}, {u"\u00e4", u"\u4e2d", u"\U0001F600"}, {u"q\u00e9\r\nr", u"\uFFFD\uFFFD", u"\uFFFD\uFFFD"}}},
      {"UTF-8 with its mark: bytes that begin no character in plain and quoted values",
       "\xEF\xBB\xBFn,m,o\n\xFF\xC3, \"\xE4\xB8\" ,x\xF0\x9F\x98\x80\xBFy\n", MRG_DRIVER_TEXT,
       {{u"n", u"m", u"o"}, {u"\uFFFD\uFFFD", u"\uFFFD\uFFFD", u"x\U0001F600\uFFFDy"}}},
      {"a zero byte without a byte-order mark is a control character, not a sign of UTF-16",
       std::string("n,m,o\nab,c\0d,e\n", 15), MRG_DRIVER_TEXT, {{u"n", u"m", u"o"}, {u"ab", u"cd", u"e"}}},
      {"ANSI text is read in the Windows-1252 code page", "n\n\xE9t\xE9 \x80\n", MRG_DRIVER_TEXT,
       {{u"n"}, {u"\u00e9t\u00e9 \u20ac"}}},
      {"a field of 5,000 characters", "h,i\n" + std::string(5000, 'x') + ",y\n", MRG_DRIVER_TEXT,
       {{u"h", u"i"}, {std::u16string(5000, u'x'), u"y"}}},
      {"a file without the separator reads one field per line", "one\ntwo\n", MRG_DRIVER_TEXT,
       {{u"one"}, {u"two"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = WriteFixture("rules.csv", c.bytes);
    MERGESRCSTR* s = mrgOpenSource(nullptr, Wide(path).c_str(), c.driver);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->driver, c.driver);
    EXPECT_EQ(s->recordCount, int32_t(c.rows.size()));
    EXPECT_EQ(ReadAll(s), c.rows);
    mrgCloseSource(s);
  }
}

// A single-byte file is cut into fields while its records are read, with
// shortcuts for plain and wholly quoted fields and for counting lines; a
// UTF-16 file of the same characters takes the general walk. Both must
// read the same records and values, also around the shortcuts' edges and
// across the 64 KB reading buffer.
TEST(DelimitedText, SingleByteShortcutsReadAsTheGeneralWalk) {
  const std::string longLine = std::string(70000, 'y');
  // After "a,b\n" the next unit falls on the last byte of the first 64 KB.
  const std::string toEdge = "a,b\n" + std::string(65531, 'z');
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"plain and wholly quoted fields", "a,b,c\r\nx,\"y, z\",w\r\n"},
      {"blanks around plain and quoted fields", "a,b\n  p q  ,  \"r s\"\n"},
      {"blanks after a closing quote", "a,b\n\"x\"  ,\"y\" \n"},
      {"two quotes not around the whole field", "a,b,c\n\"x\"y,x\"y\",\"\"\n"},
      {"doubled and odd quotes", "a\n\"\"\"\"\n\"x\"\"y\"\nq\"\n"},
      {"an empty quoted field and blank-only fields", "a,b,c\n\"\",   ,\n"},
      {"a separator ending the file", "a,b\nx,"},
      {"a separator ending a line", "a,b\nx,\ny,\r\n"},
      {"a quoted CR LF and a lone CR", "a,b\n\"l\r\nm\",n\ro,p\n"},
      {"LF CR and empty lines", "a\n\r\n\nb\n"},
      {"TAB and other control characters", "a,b\nx\ty,\"u\tv\"\nc\x01" "d,\"e\x02\"\n"},
      {"more and fewer fields than the header", "a,b\n1,2,3,4\n5\n"},
      {"a line longer than the reading buffer", "a,b\n" + longLine + ",\"" + longLine + "\"\nend,x\n"},
      {"a CR LF across the buffer's end", toEdge + "\r\nq\r\n"},
      {"a quote at the buffer's end", toEdge + "\"x,y\"\n"},
      {"a separator at the buffer's end", toEdge + ",\"x\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = WriteFixture("bytes.csv", c.text);
    const std::string wide = WriteFixture("wide.csv", "\xFF\xFE" + Utf16le(Wide(c.text)));
    MERGESRCSTR* a = mrgOpenSource(nullptr, Wide(bytes).c_str(), MRG_DRIVER_TEXT);
    MERGESRCSTR* b = mrgOpenSource(nullptr, Wide(wide).c_str(), MRG_DRIVER_TEXT);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->recordCount, b->recordCount);
    EXPECT_EQ(a->fieldCount, b->fieldCount);
    EXPECT_EQ(ReadAll(a), ReadAll(b));
    mrgCloseSource(a);
    mrgCloseSource(b);
  }
}

TEST(DelimitedText, FilesThatDoNotOpen) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"an empty file", ""},
      {"a UTF-32 byte-order mark", std::string("\xFF\xFE\0\0n\0\0\0", 8)},
      {"a control character before the first separator", "a\x01" "b,c\n"},
      {"a first line over 4,096 characters before any separator", std::string(4097, 'a') + ",b\n"},
      {"more than 4,096 lines before any separator", std::string(4097, '\n') + "a,b\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = WriteFixture("bad.csv", c.bytes);
    EXPECT_EQ(mrgOpenSource(nullptr, Wide(path).c_str(), MRG_DRIVER_TEXT), nullptr);
  }
  EXPECT_EQ(mrgOpenSource(nullptr, nullptr, MRG_DRIVER_TEXT), nullptr);
  EXPECT_EQ(mrgOpenSource(nullptr, u"/no/such/file.csv", MRG_DRIVER_TEXT), nullptr);
  // Up to the limits the sniff test passes.
  const std::string edge = WriteFixture("edge.csv", std::string(4095, '\n') + std::string(4095, 'a') + ",b\n");
  MERGESRCSTR* s = mrgOpenSource(nullptr, Wide(edge).c_str(), MRG_DRIVER_TEXT);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->recordCount, 4096);
  mrgCloseSource(s);
}

// A record over the limit between sound ones is refused, saying which and
// why: it keeps its place with every field missing, and the records around
// it are read as ever.
TEST(DelimitedText, ARecordPastTheLimitIsRefusedAndTheOthersStay) {
  const std::u16string big(size_t(MRG_TEXT_MAX_RECORD) + 10, u'x');
  const std::u16string text = u"h,i\n1,a\n2," + big + u"\n3,\"q" + big + u"\"\n4,d\n";
  std::string ansi;
  for (char16_t c : text) ansi += char(c);
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"ANSI, a plain and a quoted field", ansi},
      {"UTF-16 with its byte-order mark", "\xFF\xFE" + Utf16le(text)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = WriteFixture("long.csv", c.bytes);
    MERGESRCSTR* s = mrgOpenSource(nullptr, Wide(path).c_str(), MRG_DRIVER_TEXT);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->recordCount, 5);
    testing::internal::CaptureStderr();
    std::vector<int32_t> walked;
    for (int32_t ok = mrgFirstRecord(s, MRG_SELECT_ALL); ok && walked.size() < 10; ok = mrgNextRecord(s))
      walked.push_back(s->currentRecord);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(walked, (std::vector<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(ReadAll(s), (std::vector<Row>{{u"h", u"i"},
                                            {u"1", u"a"},
                                            {kMissing, kMissing},
                                            {kMissing, kMissing},
                                            {u"4", u"d"}}));
    for (const std::string& part : {std::string("record 3 "), std::string("begins \"2,xxxx"), std::string("record 4 "),
                                    std::string("begins \"3,\"qxxx"), std::to_string(MRG_TEXT_MAX_RECORD)})
      EXPECT_NE(said.find(part), std::string::npos) << said;
    mrgCloseSource(s);
  }
}

TEST(DelimitedText, RecordPastTheLimitFailsItsReadOnly) {
  // One quote that never closes, or a last line without an end, makes the
  // rest of the file one record; a record over the limit is not read: it
  // is visited with its fields empty, as a refused record within the file
  // is, and the walk ends after it.
  for (const std::string& tail : {std::string("c,\""), std::string("h")}) {
    std::string bytes = "a,b\n" + tail;
    bytes += std::string(size_t(MRG_TEXT_MAX_RECORD) + 10, 'x');
    const std::string path = WriteFixture("huge.csv", bytes);
    MERGESRCSTR* s = mrgOpenSource(nullptr, Wide(path).c_str(), MRG_DRIVER_TEXT);
    ASSERT_NE(s, nullptr) << tail;  // the header record is sound
    EXPECT_EQ(s->recordCount, 2) << tail;
    ASSERT_EQ(mrgFirstRecord(s, MRG_SELECT_ALL), 1) << tail;
    EXPECT_EQ(mrgNextRecord(s), 1) << tail;
    char16_t value[8] = u"?";
    EXPECT_EQ(mrgFieldText(s, mrgFieldByIndex(0), value, 8), 0) << tail;
    EXPECT_EQ(value[0], u'\0') << tail;
    EXPECT_EQ(mrgNextRecord(s), 0) << tail;
    mrgCloseSource(s);
  }
}

// Text without a byte-order mark is in the ANSI code page: UTF-8 when the
// locale's page is UTF-8 and the file is UTF-8 (a file that is not reads
// as Windows-1252), a single-byte page byte by byte; a mark decides
// whatever the page.
TEST(DelimitedText, TextWithoutAMarkIsReadInTheCodePage) {
  struct Case {
    const char* what;
    uint32_t page;
    std::string bytes;
    std::vector<Row> rows;
  } cases[] = {
      {"UTF-8 in the UTF-8 page", 65001, "n,m\n\xC3\xA9t\xC3\xA9,\xE2\x82\xAC \xF0\x9F\x98\x80\n",
       {{u"n", u"m"}, {u"\u00e9t\u00e9", u"\u20ac \U0001F600"}}},
      // A file that is not UTF-8 (a Windows export) reads as Windows-1252.
      {"Windows-1252 text in the UTF-8 page", 65001, "n,m\n\xE9t\xE9,\x80 \xC3\xA9\n",
       {{u"n", u"m"}, {u"\u00e9t\u00e9", u"\u20ac \u00c3\u00a9"}}},
      {"a bad byte after 64 KB of UTF-8 in a small file", 65001,
       "n,m\nx," + std::string(70000, 'a') + "\xC3\xA9\n\xE9,y\n",
       {{u"n", u"m"}, {u"x", std::u16string(70000, u'a') + u"\u00c3\u00a9"}, {u"\u00e9", u"y"}}},
      // The file is read (and checked) 64 KB at a time: a character whose
      // bytes lie on both sides of a piece's end is still one character.
      {"a character across the first 64 KB", 65001,
       "n,m\nx," + std::string(65536 - 6 - 2, 'a') + "\xF0\x9F\x98\x80\n",
       {{u"n", u"m"}, {u"x", std::u16string(65536 - 6 - 2, u'a') + u"\U0001F600"}}},
      // No ASCII byte for more than a piece: the euro signs' bytes (three
      // each) still pair up across the piece's end.
      {"a value without ASCII across the first 64 KB", 65001, "n,m\nx," + Repeat("\xE2\x82\xAC", 30000) + "\n",
       {{u"n", u"m"}, {u"x", std::u16string(30000, u'\u20ac')}}},
      // The first byte of a character ends the piece and the next begins
      // with a line feed: the file is not UTF-8, and its later UTF-8 reads
      // as Windows-1252 too.
      {"a cut character at the end of the first 64 KB", 65001,
       "n,m\nx," + std::string(65536 - 6 - 1, 'a') + "\xE2\ny,\xC3\xA9\n",
       {{u"n", u"m"}, {u"x", std::u16string(65536 - 6 - 1, u'a') + u"\u00e2"}, {u"y", u"\u00c3\u00a9"}}},
      // A piece of nothing but ASCII after a cut character still ends it:
      // the file is not UTF-8, and UTF-8 in a later piece reads as
      // Windows-1252.
      {"a cut character before a piece of ASCII", 65001,
       "n,m\nx," + std::string(65536 - 6 - 1, 'a') + "\xE2\ny," + std::string(65536, 'b') + "\nw,\xC3\xA9\n",
       {{u"n", u"m"},
        {u"x", std::u16string(65536 - 6 - 1, u'a') + u"\u00e2"},
        {u"y", std::u16string(65536, u'b')},
        {u"w", u"\u00c3\u00a9"}}},
      // A byte that is not UTF-8 among the last bytes of a later piece,
      // after its last whole 64-byte block.
      {"a bad byte at the end of a later piece", 65001, "n,m\nx," + std::string(70000, 'a') + "\n\xE9,y\n",
       {{u"n", u"m"}, {u"x", std::u16string(70000, u'a')}, {u"\u00e9", u"y"}}},
      {"a quoted line break in the UTF-8 page", 65001, "n,m\r\n\"\xC3\xA4\r\nb\",c\r\n",
       {{u"n", u"m"}, {u"\u00e4\r\nb", u"c"}}},
      {"UTF-8 in the Windows-1250 page", 1250, "n\n\xC3\xA9\n", {{u"n"}, {u"\u0102\u00a9"}}},
      {"UTF-16 with its mark in the UTF-8 page", 65001, "\xFF\xFE" + Utf16le(u"n\n\u00e9\n"),
       {{u"n"}, {u"\u00e9"}}},
      {"UTF-8 with its mark in the Windows-1250 page", 1250, "\xEF\xBB\xBFn\n\xC3\xA9\n", {{u"n"}, {u"\u00e9"}}},
      // GB18030: pairs, and four-byte characters as one character (one
      // outside the BMP as its surrogate pair); a four-byte form broken by
      // a byte that is no lead byte, or cut by the end, is no character.
      {"GB18030 pairs and four-byte characters", 54936,
       "n,m\n\xB0\xA1\x81\x30\x89\x37,\x95\x32\x82\x36x\n\x81\x30\x41\x30,\x81\x30",
       {{u"n", u"m"}, {u"\u554a\u00de", u"\U00020000x"}, {u"\ufffd0A0", u"\ufffd0"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(kvos::SetAnsiCodePage(c.page));
    const std::string path = WriteFixture("page.csv", c.bytes);
    MERGESRCSTR* s = mrgOpenSource(nullptr, Wide(path).c_str(), MRG_DRIVER_TEXT);
    EXPECT_NE(s, nullptr);
    if (s) {
      EXPECT_EQ(s->recordCount, int32_t(c.rows.size()));
      EXPECT_EQ(ReadAll(s), c.rows);
      mrgCloseSource(s);
    }
  }
  kvos::SetAnsiCodePage(1252);
}

// A file too large to be looked at whole whose first block is UTF-8 (plain
// ASCII) while later records are Windows-1252 (a large Windows export,
// accented names sorted last) reads those records as a small file of the
// same text does: as Windows-1252, never as U+FFFD.
TEST(DelimitedText, LaterBytesOfALargeFileThatAreNotUtf8ReadAsWindows1252) {
  ASSERT_TRUE(kvos::SetAnsiCodePage(65001));
  std::string bytes = "n,m\n";
  const std::string row = "x," + std::string(4000, 'a') + "\n";
  while (bytes.size() < (size_t{33} << 20)) bytes += row;
  bytes += "M\xFCller \x80""5,\xC3\xA9t\xC3\xA9\n";
  const std::string path = WriteFixture("large1252.csv", bytes);
  MERGESRCSTR* s = mrgOpenSource(nullptr, Wide(path).c_str(), MRG_DRIVER_TEXT);
  ASSERT_NE(s, nullptr);
  std::u16string first, second;
  for (int32_t ok = mrgFirstRecord(s, MRG_SELECT_ALL); ok; ok = mrgNextRecord(s)) {
    GXCHAR buffer[8192];
    first.assign(buffer, size_t(std::max(0, mrgFieldText(s, mrgFieldByIndex(0), buffer, 8192))));
    second.assign(buffer, size_t(std::max(0, mrgFieldText(s, mrgFieldByIndex(1), buffer, 8192))));
  }
  // The last record: its Windows-1252 bytes as such, its UTF-8 as UTF-8.
  EXPECT_EQ(first, u"M\u00fcller \u20ac5");
  EXPECT_EQ(second, u"\u00e9t\u00e9");
  mrgCloseSource(s);
  kvos::SetAnsiCodePage(1252);
}

TEST(DelimitedText, FieldsByIndexAndName) {
  const std::string path = WriteFixture("fields.csv", "Name,,Town\nAnn,x\n");
  MERGESRCSTR* s = mrgOpenSource(nullptr, Wide(path).c_str(), MRG_DRIVER_TEXT_NAMES);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->driver, MRG_DRIVER_TEXT_NAMES);
  ASSERT_EQ(mrgFirstRecord(s, MRG_SELECT_ALL), 1);
  ASSERT_EQ(mrgNextRecord(s), 1);
  GXCHAR buf[4];
  EXPECT_EQ(mrgFieldText(s, mrgFieldByName(u"Name"), buf, 4), 3);
  EXPECT_EQ(std::u16string(buf), u"Ann");
  EXPECT_EQ(mrgFieldText(s, mrgFieldByName(u"Name"), buf, 3), 2);  // cut to the buffer
  EXPECT_EQ(std::u16string(buf), u"An");
  EXPECT_EQ(mrgFieldTextLength(s, mrgFieldByName(u"name")), -1);  // names compare with case
  EXPECT_EQ(mrgFieldTextLength(s, mrgFieldByName(u"Town")), 0);   // the record lacks it
  EXPECT_EQ(mrgFieldTextLength(s, mrgFieldByIndex(3)), -1);
  EXPECT_EQ(mrgFieldTextLength(s, mrgFieldByIndex(-1)), -1);
  for (int32_t i : {0, 1, 2}) EXPECT_EQ(mrgFieldWidth(s, mrgFieldByIndex(i)), 80);
  EXPECT_EQ(mrgFieldWidth(s, mrgFieldByIndex(3)), 0);
  EXPECT_EQ(mrgFieldWidth(s, mrgFieldByIndex(-1)), 0);
  EXPECT_EQ(mrgFieldWidth(s, mrgFieldByName(u"")), 0);  // a field without a name is passed over
  mrgCloseSource(s);
}

// A value is cut to the buffer (size - 1 characters and the terminator)
// at every size, in every encoding a file may have; a character past
// U+FFFF cut after its first half keeps that half, as the text itself is
// cut.
TEST(DelimitedText, ValuesAreCutToTheBufferInEveryEncoding) {
  const std::u16string value = u"ab\u00e9\U0001F600cd";
  struct Case {
    const char* what;
    uint32_t page;
    std::string bytes;
    std::u16string want;  // the second field's value
  } cases[] = {
      {"plain ASCII", 1252, "n,m\nx,  abcdefgh\n", u"abcdefgh"},
      {"quoted ASCII", 1252, "n,m\nx,\"abc,defgh\"\n", u"abc,defgh"},
      {"doubled quotes", 1252, "n,m\nx,\"a\"\"b\"\"\"\"c\"\n", u"a\"b\"\"c"},
      {"doubled quotes in UTF-8", 1252, "\xEF\xBB\xBFn,m\nx,\"\xC3\xA9\"\"\xF0\x9F\x98\x80\"\n", u"\u00e9\"\U0001F600"},
      {"Windows-1252", 1252, "n,m\nx,ab\xE9\x80" "cd\n", u"ab\u00e9\u20accd"},
      {"UTF-8 with its mark", 1252, "\xEF\xBB\xBFn,m\nx," + kvos::ToUtf8(value) + "\n", value},
      {"UTF-8 in the UTF-8 page", 65001, "n,m\nx,\"" + kvos::ToUtf8(value) + "\"\n", value},
      {"UTF-16", 1252, "\xFF\xFE" + Utf16le(u"n,m\nx," + value + u"\n"), value},
      {"a value with a control character", 1252, "n,m\nx,ab\x01" "cdefgh\n", u"abcdefgh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(kvos::SetAnsiCodePage(c.page));
    const std::string path = WriteFixture("cut.csv", c.bytes);
    MERGESRCSTR* s = mrgOpenSource(nullptr, Wide(path).c_str(), MRG_DRIVER_TEXT);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(mrgFirstRecord(s, MRG_SELECT_ALL), 1);
    ASSERT_EQ(mrgNextRecord(s), 1);
    EXPECT_EQ(mrgFieldTextLength(s, mrgFieldByIndex(1)), int32_t(c.want.size()) + 1);
    for (int32_t size = 1; size <= int32_t(c.want.size()) + 2; ++size) {
      std::u16string buffer(size_t(size), u'#');
      const int32_t n = mrgFieldText(s, mrgFieldByIndex(1), buffer.data(), size);
      const int32_t want = std::min(size - 1, int32_t(c.want.size()));
      EXPECT_EQ(n, want) << "size " << size;
      EXPECT_EQ(buffer.substr(0, size_t(want)), c.want.substr(0, size_t(want))) << "size " << size;
      EXPECT_EQ(buffer[size_t(want)], u'\0') << "size " << size;
    }
    mrgCloseSource(s);
  }
  kvos::SetAnsiCodePage(1252);
}

// Values of every length around the steps a value is widened in (sixteen
// and thirty-two bytes), with bytes of 128 and above in them or just after
// them, read into buffers just big enough and roomy ones; and reads that
// must write nothing: no room at all, no buffer, a field the source lacks.
TEST(DelimitedText, ValuesOfEveryLengthAndReadsThatWriteNothing) {
  struct Case {
    const char* what;
    std::string field;    // the second field's bytes (Windows-1252)
    std::string after;    // the third field's
    std::u16string want;  // the second field's value
  } cases[] = {
      {"fifteen bytes", std::string(15, 'a'), "z", std::u16string(15, u'a')},
      {"sixteen bytes", std::string(16, 'b'), "z", std::u16string(16, u'b')},
      {"twenty bytes, quoted", "\"" + std::string(20, 'c') + "\"", "z", std::u16string(20, u'c')},
      {"thirty-one bytes", std::string(31, 'd'), "z", std::u16string(31, u'd')},
      {"thirty-two bytes", std::string(32, 'e'), "z", std::u16string(32, u'e')},
      {"forty bytes", std::string(40, 'f'), "z", std::u16string(40, u'f')},
      {"a high byte last", std::string(19, 'g') + "\xE9", "z", std::u16string(19, u'g') + u"\u00e9"},
      {"a high byte at sixteen", std::string(16, 'h') + "\x80" + "hh", "z", std::u16string(16, u'h') + u"\u20achh"},
      {"a high byte just after", std::string(10, 'i'), "\xE9", std::u16string(10, u'i')},
      {"a high byte just after twenty", std::string(20, 'j'), "\xE9\xE9", std::u16string(20, u'j')},
      {"blanks about twenty", "  " + std::string(20, 'k') + "   ", "z", std::u16string(20, u'k')},
  };
  ASSERT_TRUE(kvos::SetAnsiCodePage(1252));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = WriteFixture("lengths.csv", "n,m,o\nx," + c.field + "," + c.after + "\r\n");
    MERGESRCSTR* s = mrgOpenSource(nullptr, Wide(path).c_str(), MRG_DRIVER_TEXT);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(mrgFirstRecord(s, MRG_SELECT_ALL), 1);
    ASSERT_EQ(mrgNextRecord(s), 1);
    const int32_t length = int32_t(c.want.size());
    for (const int32_t size : {length + 1, 32, 33, 64, 300}) {
      if (size < length + 1) continue;
      std::u16string buffer(size_t(size), u'#');
      EXPECT_EQ(mrgFieldText(s, mrgFieldByIndex(1), buffer.data(), size), length) << "size " << size;
      EXPECT_EQ(buffer.substr(0, size_t(length)), c.want) << "size " << size;
      EXPECT_EQ(buffer[size_t(length)], u'\0') << "size " << size;
    }
    // Nothing to write into: nothing is written.
    for (const int32_t size : {0, -1, -64}) {
      std::u16string buffer(64, u'#');
      EXPECT_EQ(mrgFieldText(s, mrgFieldByIndex(1), buffer.data(), size), 0) << "size " << size;
      EXPECT_EQ(buffer, std::u16string(64, u'#')) << "size " << size;
    }
    EXPECT_EQ(mrgFieldText(s, mrgFieldByIndex(1), nullptr, 64), 0);
    // A field the source lacks: no text, nothing past the terminator.
    for (const int32_t index : {-1, 3, 1000}) {
      std::u16string buffer(64, u'#');
      EXPECT_EQ(mrgFieldText(s, mrgFieldByIndex(index), buffer.data(), 64), 0) << "index " << index;
      EXPECT_EQ(buffer.substr(1), std::u16string(63, u'#')) << "index " << index;
    }
    mrgCloseSource(s);
  }
}

TEST(DelimitedText, FieldReadBeforeAnyMoveReadsTheFirstRecordAndNextGoesOn) {
  const std::string path = WriteFixture("before.csv", "a\nb\nc\n");
  MERGESRCSTR* s = mrgOpenSource(nullptr, Wide(path).c_str(), MRG_DRIVER_TEXT);
  ASSERT_NE(s, nullptr);
  GXCHAR buf[8];
  mrgFieldText(s, mrgFieldByIndex(0), buf, 8);
  EXPECT_EQ(std::u16string(buf), u"a");
  ASSERT_EQ(mrgNextRecord(s), 1);
  mrgFieldText(s, mrgFieldByIndex(0), buf, 8);
  EXPECT_EQ(std::u16string(buf), u"b");
  EXPECT_EQ(s->currentRecord, 2);
  mrgCloseSource(s);
}

// What mrgEnumFields reports.
struct Enumerated {
  std::vector<std::pair<int32_t, Value>> fields;
  int32_t stopAfter = 1000;
};
int32_t Collect(void* context, int32_t field, GXCSTR text) {
  auto* e = static_cast<Enumerated*>(context);
  e->fields.emplace_back(field, text ? Value(text) : std::nullopt);
  return int32_t(e->fields.size()) < e->stopAfter ? 1 : 0;
}

// ---- dBASE tables built byte by byte ----

struct DbfSpec {
  struct Field {
    std::string name;
    char type;
    uint8_t length, decimals;
  };
  uint8_t version = 0x03;
  std::vector<Field> fields;
  std::vector<std::string> records;  // each: the deletion mark and the field bytes
  int32_t statedCount = -1;          // -1: the number of records
  int32_t headerLengthDelta = 0;     // added to the true header length
  uint8_t languageId = 0x03;
};

void Put16(std::string& s, size_t at, uint32_t v) {
  s[at] = char(v & 0xFF);
  s[at + 1] = char((v >> 8) & 0xFF);
}
void Put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

// A table laid out as the format has it: a 32-byte head (version, date of
// the last change, record count, header length, record length, language
// driver at byte 29), 32-byte field descriptors (name, type at 11, length
// at 16, decimals at 17), 0x0D, the records, 0x1A.
std::string BuildDbf(const DbfSpec& spec) {
  std::string s(32, '\0');
  s[0] = char(spec.version);
  s[1] = 126;
  s[2] = 5;
  s[3] = 17;
  uint32_t recordLength = 1;
  for (const auto& f : spec.fields) recordLength += f.length;
  const uint32_t headerLength = 32 + 32 * uint32_t(spec.fields.size()) + 1;
  Put32(s, 4, spec.statedCount < 0 ? uint32_t(spec.records.size()) : uint32_t(spec.statedCount));
  Put16(s, 8, uint32_t(int32_t(headerLength) + spec.headerLengthDelta));
  Put16(s, 10, recordLength);
  s[29] = char(spec.languageId);
  for (const auto& f : spec.fields) {
    std::string d(32, '\0');
    d.replace(0, f.name.size(), f.name);
    d[11] = f.type;
    d[16] = char(f.length);
    d[17] = char(f.decimals);
    s += d;
  }
  s += '\x0D';
  for (const auto& r : spec.records) {
    EXPECT_EQ(r.size(), recordLength);
    s += r;
  }
  s += '\x1A';
  return s;
}

// A dBASE III memo file: block 0 holds the next free block; each memo
// starts at a 512-byte block and ends with 0x1A 0x1A.
std::string BuildDbt3(const std::vector<std::string>& memos) {
  std::string s(512, '\0');
  for (const auto& m : memos) {
    std::string block = m + "\x1A\x1A";
    block.resize((block.size() + 511) / 512 * 512, '\0');
    s += block;
  }
  Put32(s, 0, uint32_t(s.size() / 512));
  return s;
}

std::string Pad(const std::string& v, size_t n) {
  std::string out = v;
  out.resize(n, ' ');
  return out;
}

std::string Right(const std::string& v, size_t n) { return std::string(n - v.size(), ' ') + v; }

std::u16string DateText(int32_t y, int32_t m, int32_t d) {
  GXCHAR buf[100];
  mrgFormatDate(buf, 100, gxGetJulian(m, d, y));
  return buf;
}

// People: NAME C(10), BORN D, PAID N(8,2), OK L, NOTE M; the first and
// third records are marked deleted.
DbfSpec PeopleSpec() {
  DbfSpec spec;
  spec.version = 0x83;
  spec.fields = {{"NAME", 'C', 10, 0}, {"BORN", 'D', 8, 0}, {"PAID", 'N', 8, 2}, {"OK", 'L', 1, 0},
                 {"NOTE", 'M', 10, 0}};
  auto record = [](char mark, const std::string& name, const std::string& born, const std::string& paid, char ok,
                   const std::string& note) {
    return std::string(1, mark) + Pad(name, 10) + Pad(born, 8) + Right(paid, 8) + ok + Right(note, 10);
  };
  spec.records = {record('*', "Gone", "19990101", "1.00", 'T', ""),
                  record(' ', "Smith", "19700102", "-12.5", 'Y', "1"),
                  record('*', "Also gone", "", "2", 'F', ""),
                  record(' ', "J\xF6n", "", "", 'N', "2"),
                  record(' ', "Last", "20011231", "999.99", '?', "77")};
  return spec;
}

std::string WritePeople(const std::string& name, const DbfSpec& spec, const std::string* memo) {
  const std::string path = WriteFixture(name + ".dbf", BuildDbf(spec));
  if (memo) WriteFixture(name + ".dbt", *memo);
  return path;
}

TEST(Dbf, ReadsTypesSkipsDeletedRecordsAndReadsMemos) {
  const std::string memo = BuildDbt3({"line1\r\nline2 \xE9", "soft\x8D\nreturn"});
  const std::string path = WritePeople("people", PeopleSpec(), &memo);
  MERGESRCSTR* s = mrgOpenSource(nullptr, Wide(path).c_str(), MRG_DRIVER_DBF);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->driver, MRG_DRIVER_DBF);
  EXPECT_EQ(s->fieldCount, 5);
  EXPECT_EQ(s->recordCount, 3);  // deleted records are left out
  const std::vector<Row> want = {
      {u"Smith", DateText(1970, 1, 2), u"-12.50", u"Yes", u"line1\nline2 \u00e9"},
      {u"J\u00f6n", u" ", u"0.00", u"No", u"soft\nreturn"},
      // Block 77 lies past the memo file: an empty memo.
      {u"Last", DateText(2001, 12, 31), u"999.99", u"No", u""},
  };
  // An empty memo has no text: its length is 1 (the terminator).
  std::vector<Row> rows = ReadAll(s);
  EXPECT_EQ(rows, want);
  ASSERT_EQ(mrgFirstRecord(s, MRG_SELECT_ALL), 1);
  EXPECT_EQ(mrgFieldWidth(s, mrgFieldByName(u"name")), 11);
  EXPECT_EQ(mrgFieldWidth(s, mrgFieldByName(u"BORN ")), 20);
  EXPECT_EQ(mrgFieldWidth(s, mrgFieldByIndex(2)), 35);
  EXPECT_EQ(mrgFieldWidth(s, mrgFieldByIndex(3)), 20);
  EXPECT_EQ(mrgFieldWidth(s, mrgFieldByIndex(4)), 1000);
  EXPECT_EQ(mrgFieldWidth(s, mrgFieldByIndex(5)), 0);
  EXPECT_EQ(mrgFieldTextLength(s, mrgFieldByName(u"nothing")), -1);
  EXPECT_EQ(mrgFieldTextLength(s, mrgFieldByIndex(0)), 6);
  // Enumerating: names, a record's values, a record past the count.
  Enumerated names;
  mrgEnumFields(s, Collect, &names, 0);
  ASSERT_EQ(names.fields.size(), 5u);
  EXPECT_EQ(names.fields[4].second, Value(u"NOTE"));
  s->selectionMode = MRG_SELECT_UNLISTED;
  Enumerated last;
  mrgEnumFields(s, Collect, &last, 9);
  ASSERT_EQ(last.fields.size(), 5u);
  EXPECT_EQ(last.fields[0].second, Value(u"Last"));
  EXPECT_EQ(s->selectionMode, MRG_SELECT_UNLISTED);
  mrgCloseSource(s);
}

// A table named by its file name alone is opened from the working folder,
// as any relative path is: its memo file is the one beside it there.
TEST(Dbf, MemosOfATableNamedWithoutItsFolderAreReadBesideIt) {
  const std::string memo = BuildDbt3({"line1\r\nline2 \xE9", "soft\x8D\nreturn"});
  const std::string path = WritePeople("bare", PeopleSpec(), &memo);
  char* was = getcwd(nullptr, 0);
  ASSERT_NE(was, nullptr);
  ASSERT_EQ(chdir(path.substr(0, path.rfind('/')).c_str()), 0);
  MERGESRCSTR* s = mrgOpenSource(nullptr, u"bare.dbf", MRG_DRIVER_DBF);
  EXPECT_EQ(chdir(was), 0);
  std::free(was);
  ASSERT_NE(s, nullptr);
  const std::vector<Row> rows = ReadAll(s);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][4], Value(u"line1\nline2 \u00e9"));
  EXPECT_EQ(rows[1][4], Value(u"soft\nreturn"));
  mrgCloseSource(s);
}

TEST(Dbf, LogicalValuesFollowTheirList) {
  DbfSpec spec;
  spec.fields = {{"B", 'L', 1, 0}};
  for (const char* v : {" T", " t", " Y", " y", " F", " f", " N", " n", " ?", "  "}) spec.records.push_back(v);
  const std::string path = WriteFixture("logical.dbf", BuildDbf(spec));
  MERGESRCSTR* s = mrgOpenSource(nullptr, Wide(path).c_str(), MRG_DRIVER_DBF);
  ASSERT_NE(s, nullptr);
  std::vector<Row> want;
  for (const char16_t* v : {u"True", u"True", u"Yes", u"Yes", u"False", u"False", u"No", u"No", u"No", u"No"})
    want.push_back({std::u16string(v)});
  EXPECT_EQ(ReadAll(s), want);
  mrgCloseSource(s);
}

TEST(Dbf, DamagedTablesReadAsFarAsSoundOrAreRefused) {
  const std::string memo = BuildDbt3({"first memo", "second memo"});
  {
    SCOPED_TRACE("a record count past the end of the file reads the records present");
    DbfSpec spec = PeopleSpec();
    spec.statedCount = 1000000;
    MERGESRCSTR* s = mrgOpenSource(nullptr, Wide(WritePeople("count", spec, &memo)).c_str(), MRG_DRIVER_DBF);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->recordCount, 3);
    EXPECT_EQ(ReadAll(s).size(), 3u);
    mrgCloseSource(s);
  }
  {
    SCOPED_TRACE("a missing memo file reads every memo empty");
    MERGESRCSTR* s = mrgOpenSource(nullptr, Wide(WritePeople("nomemo", PeopleSpec(), nullptr)).c_str(),
                                   MRG_DRIVER_DBF);
    ASSERT_NE(s, nullptr);
    for (const Row& row : ReadAll(s)) EXPECT_EQ(row[4], Value(u""));
    mrgCloseSource(s);
  }
  {
    SCOPED_TRACE("a memo file cut inside a memo reads what is there");
    const std::string cut = memo.substr(0, 512 + 5);
    MERGESRCSTR* s = mrgOpenSource(nullptr, Wide(WritePeople("cutmemo", PeopleSpec(), &cut)).c_str(),
                                   MRG_DRIVER_DBF);
    ASSERT_NE(s, nullptr);
    const std::vector<Row> rows = ReadAll(s);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][4], Value(u"first"));
    EXPECT_EQ(rows[1][4], Value(u""));
    mrgCloseSource(s);
  }
  // Headers that do not hold together are refused: the file is then tried
  // as delimited text, which a binary table is not.
  struct Bad {
    const char* what;
    DbfSpec spec;
  };
  std::vector<Bad> bad;
  bad.push_back({"a header length short of its field descriptors", PeopleSpec()});
  bad.back().spec.headerLengthDelta = -33;
  bad.push_back({"a header length past the end of the file", PeopleSpec()});
  bad.back().spec.headerLengthDelta = 4000;
  bad.push_back({"a header length inside the descriptors' terminator", PeopleSpec()});
  bad.back().spec.headerLengthDelta = -1;
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.what);
    const std::string path = WriteFixture("bad.dbf", BuildDbf(b.spec));
    DBFSRCSTR* t = mrgDbfOpenTable(Wide(path).c_str(), 1);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(mrgDbfStatus(), MRG_DBF_NOT_OPENED);
    mrgDbfCloseTable(t);
  }
  {
    SCOPED_TRACE("fields longer than the record");
    std::string bytes = BuildDbf(PeopleSpec());
    Put16(bytes, 10, 20);
    EXPECT_EQ(mrgDbfOpenTable(Wide(WriteFixture("short.dbf", bytes)).c_str(), 1), nullptr);
  }
  {
    SCOPED_TRACE("a file shorter than a header");
    EXPECT_EQ(mrgDbfOpenTable(Wide(WriteFixture("tiny.dbf", "\x03\x7e\x05")).c_str(), 1), nullptr);
  }
}

TEST(Dbf, EmptyAndAllDeletedTablesOpenWithNoRecords) {
  for (bool allDeleted : {false, true}) {
    SCOPED_TRACE(allDeleted ? "every record deleted" : "no records");
    DbfSpec spec;
    spec.fields = {{"A", 'C', 3, 0}};
    if (allDeleted) spec.records = {"*abc", "*def"};
    MERGESRCSTR* s = mrgOpenSource(nullptr, Wide(WriteFixture("empty.dbf", BuildDbf(spec))).c_str(),
                                   MRG_DRIVER_DBF);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->recordCount, 0);
    EXPECT_EQ(mrgFirstRecord(s, MRG_SELECT_ALL), 0);
    // Without a record to stand on a field reads as its name; a table whose
    // records are all deleted stands on its first, whose values stay loaded.
    GXCHAR buf[8];
    EXPECT_EQ(mrgFieldText(s, mrgFieldByIndex(0), buf, 8), allDeleted ? 3 : 1);
    EXPECT_EQ(std::u16string(buf), allDeleted ? u"abc" : u"A");
    EXPECT_EQ(mrgFieldTextLength(s, mrgFieldByIndex(0)), allDeleted ? 4 : 2);
    mrgCloseSource(s);
  }
}

TEST(Dbf, CodePageOfTheTable) {
  // The language driver byte names the table's code page: each case's
  // bytes read as the characters that code page gives them.
  struct Case {
    uint8_t languageId;
    const char* bytes;
    std::u16string text;
  };
  const Case cases[] = {
      {0x26, "\x9F\xA0", u"\u042f\u0430"},  // 866: capital Ya, small a
      {0x7D, "\xE0\xF9", u"\u05d0\u05e9"},  // 1255 (Hebrew): alef, shin
      {0x7E, "\xC7\xE1", u"\u0627\u0644"},  // 1256 (Arabic): alef, lam
      {0x96, "\x80\xE0", u"\u0410\u0430"},  // Macintosh Cyrillic: capital A, small a
      {0x97, "\x80\x81", u"\u00c4\u0100"},  // Macintosh Central European: A diaeresis, A macron
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.languageId));
    DbfSpec spec;
    spec.fields = {{"N", 'C', 2, 0}};
    spec.languageId = c.languageId;
    spec.records = {std::string(" ") + c.bytes};
    const std::string name = "cp" + std::to_string(c.languageId) + ".dbf";
    MERGESRCSTR* s = mrgOpenSource(nullptr, Wide(WriteFixture(name, BuildDbf(spec))).c_str(), MRG_DRIVER_DBF);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(ReadAll(s), (std::vector<Row>{{c.text}}));
    mrgCloseSource(s);
  }
}

// A table whose language driver byte names no page is read in the
// system's page; under UTF-8 a value that is not UTF-8 was written on a
// Windows-1252 system.
TEST(Dbf, TableWithoutAPageReadsInTheSystemsPage) {
  struct Case {
    uint32_t page;
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {1252, "J\xF6rg\x80", u"J\u00f6rg\u20ac"},
      {65001, "J\xC3\xB6rg\xE2\x82\xAC", u"J\u00f6rg\u20ac"},
      {65001, "J\xF6rg\x80", u"J\u00f6rg\u20ac"},
      {1251, "\xDF\xE0", u"\u042f\u0430"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    ASSERT_TRUE(kvos::SetAnsiCodePage(c.page));
    DbfSpec spec;
    spec.fields = {{"N", 'C', 12, 0}};
    spec.languageId = 0;
    spec.records = {" " + c.bytes + std::string(12 - c.bytes.size(), ' ')};
    MERGESRCSTR* s = mrgOpenSource(nullptr, Wide(WriteFixture("nopage.dbf", BuildDbf(spec))).c_str(), MRG_DRIVER_DBF);
    EXPECT_NE(s, nullptr);
    if (s) {
      EXPECT_EQ(ReadAll(s), (std::vector<Row>{{c.text}}));
      mrgCloseSource(s);
    }
  }
  kvos::SetAnsiCodePage(1252);
}

// UTF-8 values of a table that names no page, read under the UTF-8 page,
// against the system's converter: random characters of one to four bytes
// (ASCII, Latin-1, the rest of the BMP on both sides of the surrogates,
// and past U+FFFF), blanks inside them, at every length up to the field's.
// Fixed seeds, then a fresh one each run (printed; keep one that fails as
// fixed).
TEST(Dbf, Utf8ValuesReadAsTheConverterReadsThem) {
  constexpr size_t kWidth = 80;
  iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  auto converted = [&](const std::string& bytes) {
    std::u16string out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    std::string units(bytes.size() * 2 + 8, '\0');
    char* o = units.data();
    size_t outLeft = units.size();
    if (iconv(cd, &in, &inLeft, &o, &outLeft) == size_t(-1)) return std::u16string(u"(not converted)");
    for (const char* q = units.data(); q + 1 < o; q += 2) out += char16_t(uint8_t(q[0]) | (uint8_t(q[1]) << 8));
    return out;
  };
  auto utf8 = [](uint32_t c) {
    std::string b;
    if (c < 0x80) {
      b += char(c);
    } else if (c < 0x800) {
      b += char(0xC0 | (c >> 6)), b += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      b += char(0xE0 | (c >> 12)), b += char(0x80 | ((c >> 6) & 0x3F)), b += char(0x80 | (c & 0x3F));
    } else {
      b += char(0xF0 | (c >> 18)), b += char(0x80 | ((c >> 12) & 0x3F)), b += char(0x80 | ((c >> 6) & 0x3F));
      b += char(0x80 | (c & 0x3F));
    }
    return b;
  };
  std::vector<uint32_t> seeds = {20261216, 4242};
  seeds.push_back(std::random_device{}());
  std::printf("fresh seed %u\n", seeds.back());
  ASSERT_TRUE(kvos::SetAnsiCodePage(65001));
  for (const uint32_t seed : seeds) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    DbfSpec spec;
    spec.fields = {{"V", 'C', uint8_t(kWidth), 0}};
    spec.languageId = 0;
    std::vector<std::u16string> expected;
    for (int record = 0; record < 400; ++record) {
      std::string value;
      const size_t want = random() % (kWidth + 1);
      for (;;) {
        uint32_t c = 0;
        switch (random() % 5) {
          case 0: c = 0x20 + random() % 0x5F; break;  // ASCII, the blank among it
          case 1: c = 0xA0 + random() % 0x60; break;
          case 2: c = 0x800 + random() % (0xD800 - 0x800); break;
          case 3: c = 0xE000 + random() % (0xFFFE - 0xE000); break;
          default: c = 0x10000 + random() % 0x100000; break;
        }
        const std::string b = utf8(c);
        if (value.size() + b.size() > want) break;
        value += b;
      }
      std::string trimmed = value;
      while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
      expected.push_back(converted(trimmed));
      spec.records.push_back(" " + value + std::string(kWidth - value.size(), ' '));
    }
    MERGESRCSTR* s = mrgOpenSource(nullptr, Wide(WriteFixture("utf8.dbf", BuildDbf(spec))).c_str(), MRG_DRIVER_DBF);
    ASSERT_NE(s, nullptr);
    size_t k = 0;
    for (int32_t ok = mrgFirstRecord(s, MRG_SELECT_ALL); ok; ok = mrgNextRecord(s), ++k) {
      ASSERT_LT(k, expected.size());
      GXCHAR buffer[2 * kWidth + 2];
      const int32_t n = mrgFieldText(s, mrgFieldByIndex(0), buffer, int32_t(2 * kWidth + 2));
      ASSERT_EQ(std::u16string(buffer, size_t(n)), expected[k]) << "record " << k;
      ASSERT_EQ(mrgFieldTextLength(s, mrgFieldByIndex(0)), int32_t(expected[k].size()) + 1) << "record " << k;
    }
    EXPECT_EQ(k, expected.size());
    mrgCloseSource(s);
  }
  kvos::SetAnsiCodePage(1252);
  iconv_close(cd);
}

// Numeric values read as fixed notation with the field's decimals, the
// integer part grouped by thousands: a value already written so (a leading
// minus, no leading zeros, its field's decimals) as it stands, any other
// by its number. Fields of up to sixteen bytes and a longer one.
TEST(Dbf, NumbersReadAsFixedNotationWithTheirDecimals) {
  const struct {
    const char* what;
    std::string bytes;
    uint8_t length, decimals;
    std::u16string want;
  } cases[] = {
      {"as written", "123.50", 10, 2, u"123.50"},
      {"negative", "-12.50", 10, 2, u"-12.50"},
      {"zero whole part", "0.05", 10, 2, u"0.05"},
      {"negative zero whole part", "-0.50", 10, 2, u"-0.50"},
      {"three digits and a minus are not grouped", "-999.99", 10, 2, u"-999.99"},
      {"four digits are grouped", "1234.50", 10, 2, u"1,234.50"},
      {"a negative grouped", "-1234.50", 10, 2, u"-1,234.50"},
      {"leading zeros", "007.50", 10, 2, u"7.50"},
      {"a lone zero before digits", "00.25", 10, 2, u"0.25"},
      {"fewer decimals than the field's", "123.5", 10, 2, u"123.50"},
      {"a point without decimals", "123.", 10, 2, u"123.00"},
      {"a minus after a digit", "1-2.50", 10, 2, u"1.00"},
      {"a plus sign", "+12.50", 10, 2, u"12.50"},
      {"a blank inside", "12 34.50", 10, 2, u"12.00"},
      {"two points", "12.34.5", 10, 2, u"12.34"},
      {"blank", "", 10, 2, u"0.00"},
      {"no decimals", "123", 10, 0, u"123"},
      {"a point in a field without decimals", "123.0", 10, 0, u"123"},
      {"a point and no decimals in a field without decimals", "123.", 10, 0, u"123"},
      {"sixteen bytes, grouped", "1234567890.12", 16, 2, u"1,234,567,890.12"},
      {"sixteen bytes filled", "-123456789012.34", 16, 2, u"-123,456,789,012.34"},
      {"more digits than a double holds", "1234567890123456", 16, 0, u"1,234,567,890,123,456"},
      {"a field longer than sixteen bytes", "123.50", 20, 2, u"123.50"},
      {"a field longer than sixteen bytes, grouped", "98765.4321", 20, 4, u"98,765.4321"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DbfSpec spec;
    spec.fields = {{"N", 'N', c.length, c.decimals}, {"T", 'C', 3, 0}};
    spec.records = {" " + Right(c.bytes, c.length) + "abc"};
    MERGESRCSTR* s = mrgOpenSource(nullptr, Wide(WriteFixture("numbers.dbf", BuildDbf(spec))).c_str(), MRG_DRIVER_DBF);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(mrgFirstRecord(s, MRG_SELECT_ALL), 1);
    GXCHAR buffer[64];
    const int32_t n = mrgFieldText(s, mrgFieldByIndex(0), buffer, 64);
    EXPECT_EQ(std::u16string(buffer, size_t(n > 0 ? n : 0)), c.want);
    EXPECT_EQ(mrgFieldTextLength(s, mrgFieldByIndex(0)), int32_t(c.want.size()) + 1);
    const int32_t cut = mrgFieldText(s, mrgFieldByIndex(0), buffer, 4);
    EXPECT_EQ(std::u16string(buffer, size_t(cut > 0 ? cut : 0)), c.want.substr(0, 3));
    mrgCloseSource(s);
  }
  // A country whose decimal character is a comma counts every digit of a
  // number text written with a point as its integer part.
  MRGCOUNTRY comma = mrgCountry();
  comma.decimal = u',';
  comma.thousands = u'.';
  mrgSetCountry(&comma);
  const struct {
    const char* bytes;
    std::u16string want;
  } commaCases[] = {{"1.50", u"1.50"}, {"12.50", u"1.2.50"}, {"123.50", u"12.3.50"}};
  for (const auto& c : commaCases) {
    SCOPED_TRACE(c.bytes);
    DbfSpec spec;
    spec.fields = {{"N", 'N', 10, 2}};
    spec.records = {" " + Right(c.bytes, 10)};
    MERGESRCSTR* s = mrgOpenSource(nullptr, Wide(WriteFixture("numbers.dbf", BuildDbf(spec))).c_str(), MRG_DRIVER_DBF);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(mrgFirstRecord(s, MRG_SELECT_ALL), 1);
    GXCHAR buffer[64];
    const int32_t n = mrgFieldText(s, mrgFieldByIndex(0), buffer, 64);
    EXPECT_EQ(std::u16string(buffer, size_t(n > 0 ? n : 0)), c.want);
    mrgCloseSource(s);
  }
  mrgSetCountry(nullptr);
}

TEST(Dbf, CharacterValuesReadAlikeAtEveryLength) {
  // A character field's value is widened sixteen, eight or four bytes at a
  // time (the last step overlapping the one before) and a short one byte by
  // byte: every length around those steps, with a CR (alone, a line end
  // read as a line feed) or a byte of 128 and above (read through the
  // table's code page, 1252) placed anywhere, and trailing blanks of every
  // count, reads as the rules say. The length the field reports (taken by the general
  // walk) must agree with the text read.
  constexpr size_t kWidth = 24;
  std::vector<std::string> values;
  std::vector<std::u16string> expected;
  for (size_t length = 0; length <= kWidth; ++length) {
    for (int kind = 0; kind < 3; ++kind) {
      for (size_t at = 0; at < (kind ? length : 1); ++at) {
        std::string v;
        std::u16string text;
        for (size_t i = 0; i < length; ++i) {
          char c = char('a' + i % 26);
          if (kind == 1 && i == at) c = '\r';
          if (kind == 2 && i == at) c = '\x80';
          v += c;
          // A CR alone ends a line: it reads as a line feed.
          text += c == '\x80' ? u'\u20ac' : c == '\r' ? u'\n' : char16_t(c);
        }
        values.push_back(Pad(v, kWidth));
        expected.push_back(text);
      }
    }
  }
  // The table names its page (1252); or it names none and the system's
  // page is UTF-8, where a value that is not UTF-8 (the lone 0x80) reads
  // as Windows-1252 too.
  for (const bool systemUtf8 : {false, true}) {
    SCOPED_TRACE(systemUtf8 ? "no page, UTF-8 system" : "Windows-1252 table");
    ASSERT_TRUE(kvos::SetAnsiCodePage(systemUtf8 ? 65001 : 1252));
    DbfSpec spec;
    spec.fields = {{"V", 'C', uint8_t(kWidth), 0}};
    if (systemUtf8) spec.languageId = 0;
    for (const std::string& v : values) spec.records.push_back(" " + v);
    MERGESRCSTR* s =
        mrgOpenSource(nullptr, Wide(WriteFixture("lengths.dbf", BuildDbf(spec))).c_str(), MRG_DRIVER_DBF);
    ASSERT_NE(s, nullptr);
    size_t k = 0;
    for (int32_t ok = mrgFirstRecord(s, MRG_SELECT_ALL); ok; ok = mrgNextRecord(s), ++k) {
      ASSERT_LT(k, expected.size());
      SCOPED_TRACE(k);
      GXCHAR buffer[64];
      const int32_t n = mrgFieldText(s, mrgFieldByIndex(0), buffer, 64);
      EXPECT_EQ(std::u16string(buffer, size_t(n)), expected[k]);
      EXPECT_EQ(buffer[n], 0);
      EXPECT_EQ(mrgFieldTextLength(s, mrgFieldByIndex(0)), expected[k].empty() ? 1 : int32_t(expected[k].size()) + 1);
      // Cut to a buffer too small for the value.
      const int32_t cut = mrgFieldText(s, mrgFieldByIndex(0), buffer, 10);
      EXPECT_EQ(std::u16string(buffer, size_t(cut)), expected[k].substr(0, 9));
    }
    EXPECT_EQ(k, expected.size());
    mrgCloseSource(s);
  }
  kvos::SetAnsiCodePage(1252);
}

TEST(Dbf, TablesTooLargeToKeepAreReadInBlocks) {
  // Over 32 MB of records: the table is not kept whole but read in blocks
  // as it is walked. Every hundredth record is deleted; every record's
  // values are read (across many block edges), and the records counted.
  constexpr int32_t kRecords = 135000;
  DbfSpec spec;
  spec.fields = {{"ID", 'C', 10, 0}, {"FILL", 'C', 244, 0}};
  spec.records.reserve(kRecords);
  int32_t kept = 0;
  for (int32_t i = 0; i < kRecords; ++i) {
    const bool deleted = i % 100 == 99;
    kept += deleted ? 0 : 1;
    spec.records.push_back(std::string(1, deleted ? '*' : ' ') + Pad(std::to_string(i), 10) +
                           Pad("fill " + std::to_string(i % 7), 244));
  }
  const std::string path = WriteFixture("large.dbf", BuildDbf(spec));
  spec.records.clear();
  MERGESRCSTR* s = mrgOpenSource(nullptr, Wide(path).c_str(), MRG_DRIVER_DBF);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(mrgRecordCount(s), kept);
  // The n-th record kept (from 1) is table record n + (n - 1) / 99.
  auto id = [](int32_t n) { return std::to_string(n - 1 + (n - 1) / 99); };
  int32_t n = 0;
  GXCHAR buffer[300];
  for (int32_t ok = mrgFirstRecord(s, MRG_SELECT_ALL); ok; ok = mrgNextRecord(s)) {
    ++n;
    mrgFieldText(s, mrgFieldByIndex(0), buffer, 300);
    ASSERT_EQ(std::u16string(buffer), Wide(id(n))) << n;
    mrgFieldText(s, mrgFieldByIndex(1), buffer, 300);
    const int32_t table = n - 1 + (n - 1) / 99;
    ASSERT_EQ(std::u16string(buffer), Wide("fill " + std::to_string(table % 7))) << n;
  }
  EXPECT_EQ(n, kept);
  // A record far into the table reached by a range.
  ASSERT_EQ(mrgSelectRange(s, kept - 1, kept), 1);
  ASSERT_EQ(mrgFirstRecord(s, -1), 1);
  mrgFieldText(s, mrgFieldByIndex(0), buffer, 300);
  EXPECT_EQ(std::u16string(buffer), Wide(id(kept - 1)));
  mrgCloseSource(s);
  std::remove(path.c_str());
}

TEST(Dbf, TablesKeptWholeCountTheirRecordsAcrossPieces) {
  // Half a megabyte of records, kept whole and read in several pieces:
  // the records not deleted are counted as the pieces come in. Each case
  // deletes another set (none, the first and the last, a run across the
  // edge of the first piece, every seventh); the count, the walk, and a
  // count taken from a record further on all match the deletion marks.
  constexpr int32_t kRecords = 2000;
  const struct Case {
    const char* what;
    bool (*deleted)(int32_t i);
  } cases[] = {
      {"none deleted", [](int32_t) { return false; }},
      {"the first and the last", [](int32_t i) { return i == 0 || i == kRecords - 1; }},
      {"a run across a piece edge", [](int32_t i) { return i >= 500 && i < 530; }},
      {"every seventh", [](int32_t i) { return i % 7 == 3; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DbfSpec spec;
    spec.fields = {{"ID", 'C', 10, 0}, {"FILL", 'C', 244, 0}};
    std::vector<int32_t> kept;
    for (int32_t i = 0; i < kRecords; ++i) {
      if (!c.deleted(i)) kept.push_back(i);
      spec.records.push_back(std::string(1, c.deleted(i) ? '*' : ' ') + Pad(std::to_string(i), 10) + Pad("", 244));
    }
    const std::string path = WriteFixture("pieces.dbf", BuildDbf(spec));
    MERGESRCSTR* s = mrgOpenSource(nullptr, Wide(path).c_str(), MRG_DRIVER_DBF);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(mrgRecordCount(s), int32_t(kept.size()));
    size_t n = 0;
    GXCHAR buffer[16];
    for (int32_t ok = mrgFirstRecord(s, MRG_SELECT_ALL); ok; ok = mrgNextRecord(s), ++n) {
      ASSERT_LT(n, kept.size());
      mrgFieldText(s, mrgFieldByIndex(0), buffer, 16);
      ASSERT_EQ(std::u16string(buffer), Wide(std::to_string(kept[n]))) << n;
    }
    EXPECT_EQ(n, kept.size());
    mrgCloseSource(s);

    DBFSRCSTR* t = mrgDbfOpenTable(Wide(path).c_str(), 1);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(mrgDbfTop(t), 1);
    for (int32_t k = 0; k < 600; ++k) ASSERT_EQ(mrgDbfSkip(t), 1);
    EXPECT_EQ(mrgDbfCountRecords(t), int32_t(kept.size()) - 600);
    EXPECT_EQ(mrgDbfSkip(t), 0);  // it stands on the last record kept
    EXPECT_EQ(mrgDbfStatus(), MRG_DBF_END);
    mrgDbfCloseTable(t);
    std::remove(path.c_str());
  }
}

TEST(MergeSource, DriverFallsBackToTheFilesKind) {
  DbfSpec spec;
  spec.fields = {{"A", 'C', 1, 0}};
  spec.records = {" x"};
  const std::u16string dbf = Wide(WriteFixture("kind.dbf", BuildDbf(spec)));
  const std::u16string csv = Wide(WriteFixture("kind.csv", "a,b\n1,2\n"));
  struct Case {
    const std::u16string* path;
    int32_t given, stored;
  } cases[] = {
      {&csv, MRG_DRIVER_DBF, MRG_DRIVER_TEXT},        {&csv, MRG_DRIVER_DBF_NAMES, MRG_DRIVER_TEXT_NAMES},
      {&csv, MRG_DRIVER_TEXT_TAB, MRG_DRIVER_TEXT_TAB}, {&dbf, MRG_DRIVER_TEXT, MRG_DRIVER_DBF},
      {&dbf, MRG_DRIVER_TEXT_NAMES, MRG_DRIVER_DBF_NAMES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    MERGESRCSTR* s = mrgOpenSource(nullptr, c.path->c_str(), c.given);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->driver, c.stored);
    EXPECT_EQ(s->selectionMode, MRG_SELECT_ALL);
    mrgCloseSource(s);
  }
  // No ODBC connection can be made yet.
  GXSTR odbc = mrgJoinSourceText(nullptr, u"DSN=x", u"SELECT 1");
  EXPECT_EQ(mrgOpenSource(nullptr, odbc, MRG_DRIVER_ODBC), nullptr);
  vmFree(odbc);
}

TEST(MergeSource, EnumeratingDelimitedText) {
  const std::string path = WriteFixture("enum.csv", "a,b\n1,2\n3\n");
  MERGESRCSTR* s = mrgOpenSource(nullptr, Wide(path).c_str(), MRG_DRIVER_TEXT);
  ASSERT_NE(s, nullptr);
  Enumerated names;
  mrgEnumFields(s, Collect, &names, 0);
  EXPECT_EQ(names.fields, (std::vector<std::pair<int32_t, Value>>{{0, kMissing}, {1, kMissing}}));
  Enumerated last;  // past the count: the last record, its missing field absent
  mrgEnumFields(s, Collect, &last, 7);
  EXPECT_EQ(last.fields, (std::vector<std::pair<int32_t, Value>>{{0, Value(u"3")}, {1, kMissing}}));
  Enumerated stopped;
  stopped.stopAfter = 1;
  mrgEnumFields(s, Collect, &stopped, 2);
  EXPECT_EQ(stopped.fields.size(), 1u);
  mrgCloseSource(s);
}

// The records a selection visits through a driver, by their first field.
TEST(MergeSource, SelectionWalkThroughBothDrivers) {
  DbfSpec spec;
  spec.fields = {{"K", 'C', 2, 0}};
  spec.records = {" r1", "*xx", " r2", " r3", " r4", " r5"};
  const std::u16string dbf = Wide(WriteFixture("walk.dbf", BuildDbf(spec)));
  const std::u16string csv = Wide(WriteFixture("walk.csv", "r1\nr2\nr3\nr4\nr5\n"));
  struct Case {
    const char* what;
    int32_t mode;  // MRG_SELECT_RANGE uses first/last, 4 and 5 the list
    int32_t first, last;
    std::vector<int32_t> list;
    std::vector<std::u16string> visited;
    int32_t selected;
  } cases[] = {
      {"all", MRG_SELECT_ALL, 0, 0, {}, {u"r1", u"r2", u"r3", u"r4", u"r5"}, 5},
      {"a range", MRG_SELECT_RANGE, 2, 4, {}, {u"r2", u"r3", u"r4"}, 3},
      {"only listed, out of order", MRG_SELECT_LISTED, 0, 0, {4, 1}, {u"r2", u"r5"}, 2},
      {"only listed, a duplicate and entries past the count", MRG_SELECT_LISTED, 0, 0, {2, 2, 5, 99},
       {u"r3"}, 2},
      {"all but listed", MRG_SELECT_UNLISTED, 0, 0, {0, 3, 3}, {u"r2", u"r3", u"r5"}, 2},
      {"all but listed, an empty list", MRG_SELECT_UNLISTED, 0, 0, {}, {u"r1", u"r2", u"r3", u"r4", u"r5"}, 5},
      {"only listed, every entry past the count", MRG_SELECT_LISTED, 0, 0, {5, 6}, {}, 0},
      {"an unknown mode is all", 9, 0, 0, {}, {u"r1", u"r2", u"r3", u"r4", u"r5"}, 5},
  };
  for (const std::u16string* path : {&csv, &dbf}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (path == &dbf ? " (dBASE)" : " (text)"));
      MERGESRCSTR* s = mrgOpenSource(nullptr, path->c_str(), MRG_DRIVER_DBF);
      ASSERT_NE(s, nullptr);
      if (c.mode == MRG_SELECT_RANGE) {
        ASSERT_EQ(mrgSelectRange(s, c.first, c.last), 1);
      } else if (c.mode == MRG_SELECT_LISTED || c.mode == MRG_SELECT_UNLISTED) {
        mrgSelectRecordList(s, c.mode == MRG_SELECT_LISTED, int32_t(c.list.size()), c.list.data());
        if (c.list.empty()) {
          EXPECT_EQ(s->selectionMode, MRG_SELECT_ALL);
        }
      } else {
        s->selectionMode = int16_t(c.mode);
      }
      EXPECT_EQ(mrgSelectedCount(s), c.selected);
      std::vector<std::u16string> visited;
      for (const Row& r : ReadAll(s, -1)) visited.push_back(r[0].value_or(u"(missing)"));
      EXPECT_EQ(visited, c.visited);
      mrgCloseSource(s);
    }
  }
}

}  // namespace
