// The delimited-text driver against a small reading model written from the
// reading rules alone (sniff test, record ends, quoting, field cutting,
// record and field counts, the selection walk), over seeded random files in
// ANSI and UTF-16, with random selections.
#include <gtest/gtest.h>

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

// ---- the model ----

// The file's records.
using ModelRecord = CsvModelRecord;


bool ModelSniff(const std::u16string& file, char16_t sep) {
  int line = 0, feeds = 0;
  for (char16_t c : file) {
    if (c == sep) return true;
    if (c < 32 && c != u'\t' && c != u'\n' && c != u'\r') return false;
    if (c == u'\n') {
      line = 0;
      if (++feeds > 4096) return false;
    }
    if (++line > 4096) return false;
  }
  return true;
}

// The rows the source yields (nullopt: does not open).
std::optional<std::vector<Row>> ModelRead(const std::u16string& file, char16_t sep, size_t* fieldCount) {
  if (!ModelSniff(file, sep)) return std::nullopt;
  const std::vector<ModelRecord> records = CsvModelRecords(file);
  if (records.empty()) return std::nullopt;
  const size_t fields = CsvModelFields(records[0], sep).size();
  if (fields == 0) return std::nullopt;
  *fieldCount = fields;
  std::vector<Row> rows;
  for (const ModelRecord& r : records) {
    const std::vector<std::u16string> values = CsvModelFields(r, sep);
    Row row;
    for (size_t i = 0; i < fields; ++i) row.push_back(i < values.size() ? Value(values[i]) : std::nullopt);
    rows.push_back(row);
  }
  return rows;
}

// Record numbers (from 1) a selection visits, by the selection rules.
std::vector<int32_t> ModelWalk(int32_t count, int32_t mode, int32_t first, int32_t last,
                               const std::vector<int32_t>& list) {
  std::vector<int32_t> out;
  // A selection whose count is 0 visits nothing; list entries are counted
  // once per occurrence, so repeated entries of an all-but list can bring
  // the count to 0 while records remain.
  int32_t below = 0;
  for (int32_t e : list) below += e >= 0 && e < count ? 1 : 0;
  if ((mode == MRG_SELECT_LISTED && below == 0) || (mode == MRG_SELECT_UNLISTED && count - below <= 0)) return out;
  auto listed = [&](int32_t index) {
    for (int32_t e : list)
      if (e == index) return true;
    return false;
  };
  for (int32_t k = 1; k <= count; ++k) {
    if (mode == MRG_SELECT_RANGE && (k < first || k > last)) continue;
    if (mode == MRG_SELECT_LISTED && !listed(k - 1)) continue;
    if (mode == MRG_SELECT_UNLISTED && listed(k - 1)) continue;
    out.push_back(k);
  }
  return out;
}

// ---- the driver ----

std::string Utf16le(const std::u16string& s) {
  std::string out = "\xFF\xFE";
  for (char16_t c : s) {
    out += char(c & 0xFF);
    out += char(c >> 8);
  }
  return out;
}

// Each value is read into a buffer of just its size, and again into one of
// ample room (a short value then takes other steps): the two must agree,
// the second cut to its buffer.
Row ReadRow(MERGESRCSTR* s) {
  Row row;
  for (int32_t i = 0; i < s->fieldCount; ++i) {
    const int32_t need = mrgFieldTextLength(s, mrgFieldByIndex(i));
    if (need == 0) {
      row.push_back(std::nullopt);
      continue;
    }
    std::u16string text(size_t(need > 0 ? need : 1), u'\0');
    const int32_t n = mrgFieldText(s, mrgFieldByIndex(i), text.data(), int32_t(text.size()));
    text.resize(size_t(n > 0 ? n : 0));
    std::u16string roomy(300, u'\xFFFF');
    const int32_t m = mrgFieldText(s, mrgFieldByIndex(i), roomy.data(), int32_t(roomy.size()));
    roomy.resize(size_t(m > 0 ? m : 0));
    EXPECT_EQ(roomy, text.substr(0, 299)) << "field " << i << " read into a buffer of 300 units";
    row.push_back(text);
  }
  return row;
}

std::string Show(const std::u16string& file) {
  std::string out;
  for (char16_t c : file) {
    if (c == u'\n') out += "\\n";
    else if (c == u'\r') out += "\\r";
    else if (c == u'\t') out += "\\t";
    else if (c < 32) out += "\\x" + std::to_string(int(c));
    else if (c > 126) out += "\\u" + std::to_string(int(c));
    else out += char(c);
  }
  return out;
}

// Bytes of a file in the default ANSI code page (Windows-1252) or in
// UTF-16 with its byte-order mark. The ANSI files hold only characters
// whose Windows-1252 byte is known here: those below 256 and the euro sign.
// Form 1 is UTF-16 little-endian, form 2 UTF-8 after its byte-order mark,
// form 3 UTF-8 without a mark (read so under the UTF-8 code page).
std::string FileBytes(const std::u16string& file, int form) {
  if (form == 1) return Utf16le(file);
  if (form == 2) return "\xEF\xBB\xBF" + kvos::ToUtf8(file);
  if (form == 3) return kvos::ToUtf8(file);
  std::string bytes;
  for (char16_t c : file) bytes += c == u'\u20ac' ? '\x80' : char(c);
  return bytes;
}

// Writes the file, reads it through the driver with a random selection and
// compares the records visited and their values with the model's. False
// after a failure (one counter-example is enough).
bool ReadsAsTheModelOnce(std::mt19937& random, const std::string& dir, const std::u16string& file, int form,
                         bool tab, int* opened) {
  const char16_t sep = tab ? u'\t' : u',';
  const int32_t driver = tab ? MRG_DRIVER_TEXT_TAB : MRG_DRIVER_TEXT;
  const std::string path = dir + "/model.txt";
  EXPECT_TRUE(kvtest::WriteFile(path, FileBytes(file, form)));
  size_t fields = 0;
  const std::optional<std::vector<Row>> want = ModelRead(file, sep, &fields);
  MERGESRCSTR* s = mrgOpenSource(nullptr, kvos::ToUtf16(path).c_str(), driver);
  EXPECT_EQ(s != nullptr, want.has_value());
  if (!s || !want) {
    if (s) mrgCloseSource(s);
    return !::testing::Test::HasFailure();
  }
  ++*opened;
  EXPECT_EQ(s->driver, driver);
  EXPECT_EQ(size_t(s->fieldCount), fields);
  const int32_t count = int32_t(want->size());
  EXPECT_EQ(mrgRecordCount(s), count);
  if (count < 1) ADD_FAILURE() << "the model opened a file without records";
  if (count < 1 || ::testing::Test::HasFailure()) {
    mrgCloseSource(s);
    return false;
  }

  // A random selection: all, a range, or a list with duplicates and
  // entries past the count.
  int32_t mode = MRG_SELECT_ALL, first = 0, last = 0;
  std::vector<int32_t> list;
  switch (random() % 4) {
    case 1:
      first = 1 + int32_t(random() % uint32_t(count));
      last = first + int32_t(random() % uint32_t(count - first + 1));
      EXPECT_EQ(mrgSelectRange(s, first, last), 1);
      mode = MRG_SELECT_RANGE;
      break;
    case 2:
    case 3:
      for (int n = int(random() % 4); n > 0; --n) list.push_back(int32_t(random() % uint32_t(count + 2)));
      mode = random() % 4 == 2 ? MRG_SELECT_LISTED : MRG_SELECT_UNLISTED;
      mrgSelectRecordList(s, mode == MRG_SELECT_LISTED, int32_t(list.size()), list.data());
      if (list.empty()) mode = MRG_SELECT_ALL;
      break;
    default:
      break;
  }
  std::vector<int32_t> visited;
  std::vector<Row> rows;
  for (int32_t ok = mrgFirstRecord(s, -1); ok && visited.size() < 100; ok = mrgNextRecord(s)) {
    visited.push_back(s->currentRecord);
    rows.push_back(ReadRow(s));
  }
  const std::vector<int32_t> walk = ModelWalk(count, mode, first, last, list);
  EXPECT_EQ(visited, walk);
  std::vector<Row> wantRows;
  for (int32_t k : walk) wantRows.push_back((*want)[size_t(k - 1)]);
  EXPECT_EQ(rows, wantRows);
  mrgCloseSource(s);
  return !::testing::Test::HasFailure();
}

// The same, once with the record scan this processor takes and, when it
// has a wider one, again with the scan every processor can do.
bool ReadsAsTheModel(std::mt19937& random, const std::string& dir, const std::u16string& file, int form,
                     bool tab, int* opened) {
  std::mt19937 again = random;
  if (!ReadsAsTheModelOnce(random, dir, file, form, tab, opened)) return false;
  if (!mrgTextTestBasicScan(1)) return true;
  SCOPED_TRACE("the basic record scan");
  int alsoOpened = 0;
  const bool ok = ReadsAsTheModelOnce(again, dir, file, form, tab, &alsoOpened);
  mrgTextTestBasicScan(0);
  return ok;
}

TEST(DelimitedTextModel, RandomFilesReadAsTheRulesSay) {
  // Characters that matter to the rules, weighted towards the separators,
  // quotes and record ends; bytes below 128 so that the ANSI and UTF-16
  // forms of a file hold the same characters.
  const std::u16string alphabet = u"ab  \t,,;\"\"\"\r\n\nxy";
  std::mt19937 random(20261213);
  const std::string dir = kvtest::NewTempDir("mergemodel");
  int opened = 0;
  for (int round = 0; round < 600; ++round) {
    std::u16string file;
    const int length = int(random() % 40);
    for (int i = 0; i < length; ++i)
      file += random() % 64 == 0 ? u'\x01' : alphabet[random() % alphabet.size()];
    const bool tab = round % 3 == 2;
    const bool utf16 = round % 2 == 1;
    SCOPED_TRACE("round " + std::to_string(round) + (utf16 ? " UTF-16" : " ANSI") + ": \"" + Show(file) + "\"");
    if (!ReadsAsTheModel(random, dir, file, utf16, tab, &opened)) break;
  }
  EXPECT_GT(opened, 300);  // the random files mostly open: the comparison saw real content
}

// Records of many characters: runs of plain letters (with code-page
// letters of 128 and above) of up to a few dozen characters between the
// characters that matter, so that runs, quoted fields, separators, control
// characters and record ends fall at every place in the reader's blocks of
// bytes and across their edges.
TEST(DelimitedTextModel, LongRunsReadAsTheRulesSay) {
  const std::u16string letters = u"abcdefgh 0123\u00e9\u00fc\u20ac";
  const std::u16string marks = u"\t,,,;\"\"\"\r\n\n\n \x01\x1f";
  std::mt19937 random(20261214);
  const std::string dir = kvtest::NewTempDir("mergemodellong");
  int opened = 0;
  for (int round = 0; round < 400; ++round) {
    std::u16string file;
    const int pieces = int(random() % 60);
    for (int i = 0; i < pieces; ++i) {
      for (int n = int(random() % (random() % 4 == 0 ? 48 : 12)); n > 0; --n)
        file += letters[random() % letters.size()];
      const char16_t mark = marks[random() % marks.size()];
      // Control characters other than TAB, CR and LF are rare: before the
      // first separator they keep the file from opening.
      if (mark >= 32 || mark == u'\t' || mark == u'\r' || mark == u'\n' || random() % 4 == 0) file += mark;
    }
    const bool tab = round % 3 == 2;
    const int form = round % 5 == 4 ? 2 : round % 2;
    SCOPED_TRACE("round " + std::to_string(round) + (form == 1 ? " UTF-16" : form == 2 ? " UTF-8" : " ANSI") + ": \"" +
                 Show(file) + "\"");
    if (!ReadsAsTheModel(random, dir, file, form, tab, &opened)) break;
  }
  EXPECT_GT(opened, 200);
}

}  // namespace

namespace {

// A CR LF pair, a quote and a lone CR at every place of the reader's blocks
// of bytes: the same records shifted by one more letter each round, so that
// a pair split between two blocks (or a quoted record end at a block's edge)
// is met whatever the block size.
TEST(DelimitedTextModel, RecordEndsAtEveryPlaceOfABlock) {
  std::mt19937 random(20261215);
  const std::string dir = kvtest::NewTempDir("mergemodelshift");
  int opened = 0;
  for (int shift = 0; shift < 200; ++shift) {
    std::u16string file = u"name,note\r\n" + std::u16string(size_t(shift), u'a');
    for (int k = 0; k < 12; ++k) file += u",\"q\r\nr\"\r\nb,c\r\rd,\"\"\"e\"\n";
    for (const bool utf16 : {false, true}) {
      SCOPED_TRACE("shift " + std::to_string(shift) + (utf16 ? " UTF-16" : " ANSI"));
      if (!ReadsAsTheModel(random, dir, file, utf16, false, &opened)) return;
    }
  }
  EXPECT_EQ(opened, 400);
}

}  // namespace

namespace {

// UTF-8 files, with and without their byte-order mark (the latter under the
// UTF-8 code page), with characters of two, three and four bytes among long
// runs of ASCII, so that they fall at every place of the reader's wide steps
// and next to quotes, separators, control characters and record ends. Fixed
// seeds, then a fresh one each run (printed; keep one that fails as fixed).
TEST(DelimitedTextModel, Utf8ReadsAsTheRulesSay) {
  const std::vector<std::u16string> letters = {u"a", u"b", u"c", u"d", u"0", u"1", u" ", u"x", u"y", u"z",
                                               u"\u00e9", u"\u00fc", u"\u20ac", u"\u4e2d", u"\U0001F600"};
  const std::u16string marks = u"\t,,,;\"\"\"\r\n\n\n \x01\x1f";
  const std::string dir = kvtest::NewTempDir("mergemodelutf8");
  std::vector<uint32_t> seeds = {20261216, 20261217};
  seeds.push_back(std::random_device{}());
  std::printf("fresh seed %u\n", seeds.back());
  ASSERT_TRUE(kvos::SetAnsiCodePage(65001));
  for (const uint32_t seed : seeds) {
    std::mt19937 random(seed);
    int opened = 0;
    for (int round = 0; round < 300 && !::testing::Test::HasFailure(); ++round) {
      std::u16string file;
      const int pieces = int(random() % 60);
      for (int i = 0; i < pieces; ++i) {
        const bool wideOnly = random() % 3 == 0;  // a run of characters of more bytes
        for (int n = int(random() % (random() % 4 == 0 ? 48 : 12)); n > 0; --n)
          file += letters[wideOnly ? 10 + random() % 5 : random() % letters.size()];
        const char16_t mark = marks[random() % marks.size()];
        if (mark >= 32 || mark == u'\t' || mark == u'\r' || mark == u'\n' || random() % 4 == 0) file += mark;
      }
      const int form = round % 2 == 0 ? 3 : 2;
      SCOPED_TRACE("seed " + std::to_string(seed) + " round " + std::to_string(round) +
                   (form == 3 ? " UTF-8 without a mark" : " UTF-8") + ": \"" + Show(file) + "\"");
      ReadsAsTheModel(random, dir, file, form, round % 3 == 2, &opened);
    }
    EXPECT_GT(opened, 150) << "seed " << seed;
  }
  kvos::SetAnsiCodePage(1252);
}

}  // namespace
