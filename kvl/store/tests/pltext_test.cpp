// Playlist text: files written by hand read back field by field, the row
// and value rules, the older form, limits, the file reader's rules, and the
// writers' exact bytes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "store/datarecords.h"
#include "store/pltext.h"

namespace {

using U16 = std::u16string;
using Row = std::vector<U16>;

// Makes null visible as "(null)", so that a comparison can tell a missing string from an empty
// one. Building a U16 straight from a null pointer would be undefined.
U16 Str(GXCSTR s) { return s ? U16(s) : U16(u"(null)"); }

// UTF-16LE bytes of a text, without a byte-order mark.
std::string Le(const U16& text) {
  std::string b;
  for (char16_t c : text) {
    // Masking and shifting work on the value, so the low byte comes first whatever the byte order
    // of the host: '[' (0x5B) gives 5B 00.
    b += char(c & 0xFF);
    b += char(c >> 8);
  }
  return b;
}

// Holds one list of sections at a time. Read replaces it and frees the old one; a test that calls
// the file loader itself and stores a second result must first free the list it holds. TearDown
// frees whatever is left.
class PlTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pool_ = vpCreatePool(0, 0, 4096, 1024, 1);
    dir_ = kvtest::NewTempDir("pltext");
  }
  // The sections go before the pool they were read with. This also runs when a test stopped early
  // or read nothing, so sections_ may still be null with a count of 0.
  void TearDown() override {
    plFreeSections(sections_, count_);
    vpFreePool(pool_);
    std::string cmd = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  // Reads characters in memory.
  void Read(const U16& text) {
    // Lets a test read several texts in a row. Section pointers and table pointers taken from an
    // earlier read are dead after this call.
    plFreeSections(sections_, count_);
    sections_ = plReadPlaylistChars(text.data(), uint32_t(text.size()), pool_, &count_);
  }
  std::string File(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + "/" + name;
    // Binary mode keeps line ends and UTF-16 bytes exactly as given. The stream is a temporary
    // that closes at the end of the statement, so the file is complete when the path is returned;
    // a second call with the same name overwrites the file.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Finds the first section of that name, compared with case, and skips nameless ones. The pointer
  // leads into sections_ and lives as long as that list.
  PLSECTIONSTR* Named(const U16& name) {
    for (int32_t i = 0; i < count_; ++i)
      if (sections_[i].name && U16(sections_[i].name) == name) return &sections_[i];
    return nullptr;
  }
  U16 Value(const U16& name) {
    PLSECTIONSTR* s = Named(name);
    // Three outcomes stay apart: "(none)" when no section has the name, "(null)" when it is a
    // table or has no value, otherwise the text.
    return s ? Str(s->columnCount ? nullptr : s->value) : U16(u"(none)");
  }
  static std::vector<U16> Columns(const PLSECTIONSTR* s) {
    std::vector<U16> out;
    for (int32_t c = 0; c < s->columnCount; ++c) out.push_back(Str(s->columns[c]));
    return out;
  }
  static std::vector<Row> Rows(const PLSECTIONSTR* s) {
    std::vector<Row> out;
    for (int32_t r = 0; r < s->rowCount; ++r) {
      Row row;
      // Goes by the row's own count, not by the table's columns, so rows shorter or longer than
      // the column line show up as they were read.
      for (int32_t v = 0; v < s->rows[r].count; ++v) row.push_back(Str(s->rows[r].values[v]));
      out.push_back(row);
    }
    return out;
  }
  std::string Written(GXFILE m) {
    gxSeek(m, 0, 2);
    const int64_t n = gxTell64(m);
    std::string bytes(size_t(n), '\0');
    gxSeek(m, 0, 0);
    gxRead(bytes.data(), 1, uint32_t(n), m);
    return bytes;
  }

  GXPOOL* pool_ = nullptr;
  // Owned by the fixture together with count_: the two must change together, because
  // plFreeSections needs the length of the list.
  PLSECTIONSTR* sections_ = nullptr;
  int32_t count_ = 0;
  std::string dir_;
};

// An import's audio playlist of two tracks, written by hand from the
// format: marker, seven header sections, the column line, two rows.
const U16 kAudioText =
    u"[PlayListV2]\n\n"
    u"[3]\nSummer Mix\n\n"
    u"[7]\n/music/summer.m3u\n\n"
    u"[5]\nPop\n\n"
    u"[4]\nVarious\n\n"
    u"[2]\n7:31\n\n"
    u"[8]\n2\n\n"
    u"[1]\n2\n\n"
    u"[256:15,11,12,9,13,14]\n"
    u"\"Pop\",\"Ann\",\"Sun, \"\"Sea\"\"\",\"3:05\",\"Beach\",\"/m/a.mp3\"\n"
    u"\"Rock\",\"Bob\",\"Night\",\"4:26\",\"\",\"/m/b.mp3\"\n";

TEST_F(PlTextTest, HandWrittenAudioFileReadsBackFieldByField) {
  const std::string path = File("mix.plv", Le(kAudioText));
  const char* why = nullptr;
  sections_ = plLoadPlaylistTextFile(nullptr, kvos::ToUtf16(path).c_str(), pool_, &count_, &why);
  // Stops here on failure, with the loader's reason in the message, before the sections are used.
  ASSERT_NE(sections_, nullptr) << why;
  ASSERT_EQ(count_, 8);
  const std::vector<std::pair<U16, U16>> header = {{u"3", u"Summer Mix"}, {u"7", u"/music/summer.m3u"},
                                                   {u"5", u"Pop"},        {u"4", u"Various"},
                                                   {u"2", u"7:31"},       {u"8", u"2"},
                                                   {u"1", u"2"}};
  for (size_t i = 0; i < header.size(); ++i) {
    EXPECT_EQ(Str(sections_[i].name), header[i].first);
    EXPECT_EQ(sections_[i].columnCount, 0);
    EXPECT_EQ(Str(sections_[i].value), header[i].second) << i;
  }
  EXPECT_EQ(plSectionsKind(sections_, count_), PL_KIND_AUDIO);
  PLSECTIONSTR* table = plFirstNonEmptySection(sections_, count_);
  // The seven value sections in front are passed over although they hold text: the search returns
  // the table, as a pointer into the same array.
  ASSERT_EQ(table, &sections_[7]);
  EXPECT_EQ(Str(table->name), u"256");
  EXPECT_EQ(Columns(table), (std::vector<U16>{u"15", u"11", u"12", u"9", u"13", u"14"}));
  // Traces the quoting: "Sun, ""Sea""" keeps its comma inside the quotes and each doubled quote
  // becomes one, giving Sun, "Sea". The album written as "" comes back as an empty string, not as
  // null.
  EXPECT_EQ(Rows(table), (std::vector<Row>{{u"Pop", u"Ann", u"Sun, \"Sea\"", u"3:05", u"Beach", u"/m/a.mp3"},
                                           {u"Rock", u"Bob", u"Night", u"4:26", u"", u"/m/b.mp3"}}));
  // An ordinary file stays where it is.
  EXPECT_EQ(access(path.c_str(), F_OK), 0);
}

TEST_F(PlTextTest, RowLinesFollowTheQuotingRules) {
  struct Case {
    const char* what;
    U16 line;
    Row values;
  };
  // Each line is read as the first row of a table. In the last part of the first case the value
  // ends at the closing quote, so junk is dropped, while the unquoted plain keeps its trailing
  // space. In a,,"", the final comma opens a fourth value, which is empty.
  const std::vector<Case> cases = {
      {"doubled quote, unquoted with trailing space, stray text after a quote",
       u"\"say \"\"hi\"\"\", plain ,\"q\" junk", {u"say \"hi\"", u"plain ", u"q"}},
      {"quote left open ends the value and the row", u"\"open, still\nnext", {u"open, still"}},
      {"quotes inside an unquoted value stay", u"a\"b\",c", {u"a\"b\"", u"c"}},
      {"empty values are stored", u"a,,\"\",", {u"a", u"", u"", u""}},
      {"leading blanks and tabs skipped", u" \t x,\t\"y\"", {u"x", u"y"}},
      {"more values than columns are kept", u"1,2,3,4", {u"1", u"2", u"3", u"4"}},
  };
  for (const Case& c : cases) {
    // The head names two columns while the lines carry one to four values, so the values of a row
    // are neither padded nor cut to the columns.
    Read(U16(u"[PlayListV2]\n[256:12,9]\n") + c.line + u"\n");
    ASSERT_EQ(count_, 1) << c.what;
    const std::vector<Row> rows = Rows(&sections_[0]);
    // Guards the access to rows[0]. Further rows are not compared; the open quote's second line,
    // next, is one that falls outside the check.
    ASSERT_FALSE(rows.empty()) << c.what;
    EXPECT_EQ(rows[0], c.values) << c.what;
  }
}

TEST_F(PlTextTest, SectionsHeadsAndBodies) {
  // Heads: blanks before the name, trailing spaces cut, empty columns and
  // nameless heads skipped, the rest of a head line ignored; a table head
  // followed by a head has no rows; lines of blanks give no row; text
  // before the first head is skipped.
  Read(u"junk before\r\n[PLAYLISTV2]\r\n[ \t3  ] tail\r\nTitle\r\n[256:,12, 9 :14]x\r\n[]\r\n[:1]\r\n"
       u"[ 300 :1]\r\n \t \r\n\"a\"\r\n\r\n\"b\"\r\n[PLAYLISTV2]\r\n[4]\r\n");
  // The four are 3, 256, 300 and 4. The heads [] and [:1] have no name and add nothing, and
  // neither does the marker repeated further down, though it does end the rows of 300.
  ASSERT_EQ(count_, 4);
  EXPECT_EQ(Str(sections_[0].name), u"3");
  EXPECT_EQ(Str(sections_[0].value), u"Title");
  EXPECT_EQ(Str(sections_[1].name), u"256");
  // From ":,12, 9 :14" the empty first entry is dropped, the blanks around 9 are cut, and the
  // second colon separates columns just as a comma does.
  EXPECT_EQ(Columns(&sections_[1]), (std::vector<U16>{u"12", u"9", u"14"}));
  EXPECT_EQ(sections_[1].rowCount, 0);
  EXPECT_EQ(Str(sections_[2].name), u"300");
  EXPECT_EQ(Rows(&sections_[2]), (std::vector<Row>{{u"a"}, {u"b"}}));
  // "[4]" at the end of the text: an empty value section.
  EXPECT_EQ(Str(sections_[3].name), u"4");
  // A section without a body has a null value, not an empty string, so code that uses values has
  // to allow for null.
  EXPECT_EQ(sections_[3].value, nullptr);
}

TEST_F(PlTextTest, ValueBodiesKeepLinesAndEndAtAHead) {
  struct Case {
    const char* what;
    U16 body;
    U16 value;
  };
  // In the first case the blank before two survives, since only the end of the value is trimmed.
  // In the second, both \r\n and \n\r count as a single line end, so c\n\rd gives two lines and no
  // empty one between them.
  const std::vector<Case> cases = {
      {"inner line feeds kept, trailing blanks and lines cut", u"one\n two\t\n\n \t\n", u"one\n two"},
      {"each line end is one line feed", u"a\r\nb\rc\n\rd", u"a\nb\nc\nd"},
      {"a line that begins with [ ends the value", u"a\n[b]\nc", u"a"},
      {"a [ inside a line does not", u"a [b]\nc", u"a [b]\nc"},
      {"no body", u"", u"(null)"},
  };
  for (const Case& c : cases) {
    Read(u"[PlayListV2]\n[7]\n" + c.body);
    // At least one, not exactly one: the body with [b] opens a second section.
    ASSERT_GE(count_, 1) << c.what;
    EXPECT_EQ(Str(sections_[0].value), c.value) << c.what;
  }
}

TEST_F(PlTextTest, LongTokensAndValuesKeepTheirStart) {
  // Longer than PL_TEXT_TOKEN_MAX, as the value below is longer than PL_TEXT_VALUE_MAX. The
  // surplus must be skipped and not carried over: the head still yields one name and one column,
  // and the row still yields two values, one quoted and one bare.
  const U16 name(1500, u'7');
  const U16 value(5000, u'v');
  Read(u"[PlayListV2]\n[" + name + u":" + name + u"]\n\"" + value + u"\"," + value + u"\n");
  ASSERT_EQ(count_, 1);
  EXPECT_EQ(Str(sections_[0].name), U16(PL_TEXT_TOKEN_MAX, u'7'));
  EXPECT_EQ(Columns(&sections_[0]), (std::vector<U16>{U16(PL_TEXT_TOKEN_MAX, u'7')}));
  EXPECT_EQ(Rows(&sections_[0]), (std::vector<Row>{{U16(PL_TEXT_VALUE_MAX, u'v'), U16(PL_TEXT_VALUE_MAX, u'v')}}));
}

TEST_F(PlTextTest, MarkerInAnyCaseKeepsNamesAsWritten) {
  // The marker switches translation off. Tracks and Title stay as they are here, while the same
  // words in unmarked text are turned into field numbers.
  Read(u"[playlistv2]\n[Tracks:Title,Mood]\n\"x\",\"y\"\n[Background]\nsky.png\n");
  ASSERT_EQ(count_, 2);
  EXPECT_EQ(Str(sections_[0].name), u"Tracks");
  EXPECT_EQ(Columns(&sections_[0]), (std::vector<U16>{u"Title", u"Mood"}));
  EXPECT_EQ(Value(u"Background"), u"sky.png");
}

TEST_F(PlTextTest, OlderTextIsTranslatedAndGainsTheDefaultFields) {
  // Without a marker line the text counts as the older form. Its columns Title, Time and Mood
  // become 12, 9 and an empty name; the unknown column keeps its place, so that calm still lines
  // up with it.
  Read(u"[PlaylistTitle]\nOld Songs\n[Tracks:Title,Time,Mood]\n\"a\",\"1:00\",\"calm\"\n[Background]\nsky.png\n");
  // Known names become field numbers, unknown ones empty, the special
  // names stay; the kind comes from the first alias that names one.
  EXPECT_EQ(Value(u"3"), u"Old Songs");
  EXPECT_EQ(Value(u"Background"), u"sky.png");
  EXPECT_EQ(plSectionsKind(sections_, count_), PL_KIND_AUDIO);
  PLSECTIONSTR* table = plFirstNonEmptySection(sections_, count_);
  ASSERT_NE(table, nullptr);
  const std::vector<U16> columns = Columns(table);
  // Must stop the test on failure, because the next check copies the first three columns through
  // iterators.
  ASSERT_GE(columns.size(), 3u);
  EXPECT_EQ((std::vector<U16>(columns.begin(), columns.begin() + 3)), (std::vector<U16>{u"12", u"9", u""}));
  // The table gains the default columns it lacked; header fields too.
  for (const U16 number : {u"0", u"11", u"14", u"15"})
    EXPECT_NE(std::find(columns.begin(), columns.end(), number), columns.end()) << kvos::ToUtf8(number);
  EXPECT_NE(Named(u"8"), nullptr);
  // The row keeps its three values although the table now has more columns, so a row may be
  // shorter than the column list.
  EXPECT_EQ(Rows(table)[0], (Row{u"a", u"1:00", u"calm"}));
}

// A document keeps the counts of a playlist's sections, columns, rows and
// row values in 16 bits. Text with more of any of them keeps the first ones,
// so that the playlist it gives can always be saved with a document.
TEST_F(PlTextTest, CountsADocumentCannotHoldKeepTheFirstOnes) {
  // More than 65535, the largest count 16 bits can hold. A count stored without a limit would
  // wrap: 70000 would become 4464.
  const int32_t many = 70000;
  U16 sections = u"[PlayListV2]\n", columns = u"[PlayListV2]\n[256:", rows = u"[PlayListV2]\n[256:12]\n",
      values = u"[PlayListV2]\n[256:12]\n";
  // Each text oversteps one count and keeps the others small: many value sections, many columns in
  // one head, many rows of one value, or one row of many values.
  for (int32_t i = 0; i < many; ++i) {
    sections += u"[3]\n";
    columns += u"9,";
    rows += u"r\n";
    values += u"v,";
  }
  columns += u"]\n\"a\"\n";
  const struct {
    const char* what;
    const U16& text;
  } cases[] = {{"sections", sections}, {"columns", columns}, {"rows", rows}, {"values", values}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Read(c.text);
    // Rules out an empty result, which would meet the upper limits below without keeping anything.
    ASSERT_GT(count_, 0);
    EXPECT_LE(count_, int32_t(PL_TEXT_COUNT_MAX));
    for (int32_t i = 0; i < count_; ++i) {
      EXPECT_LE(sections_[i].columnCount, int32_t(PL_TEXT_COUNT_MAX));
      EXPECT_LE(sections_[i].rowCount, int32_t(PL_TEXT_COUNT_MAX));
      for (int32_t r = 0; r < sections_[i].rowCount; ++r) EXPECT_LE(sections_[i].rows[r].count, int32_t(PL_TEXT_COUNT_MAX));
    }
    // The first ones are kept.
    if (sections_[0].columnCount) EXPECT_EQ(Str(sections_[0].columns[0]), c.what == std::string("columns") ? u"9" : u"12");
    // Borrows the fixture's list for the call below; the sections are still freed by the fixture.
    PLAYLISTSTR playlist{count_, sections_};
    GXFILE m = gxOpen(nullptr, "wm");
    ASSERT_NE(m, nullptr);
    // Saves the cut list the way a document does, which shows that the limits are tight enough for
    // the writer.
    EXPECT_EQ(docWritePlaylistRows(m, &playlist, 1), 1);
    gxClose(m);
  }
}

TEST_F(PlTextTest, TextWithoutSections) {
  // Marked text without sections holds nothing.
  for (const U16& text : {U16(u"[PlayListV2]\n"), U16(u"[PlayListV2]\n[]\n[ ]\nloose line\n")}) {
    Read(text);
    // No sections means a null list and a count of 0, even with heads in the text: [] and [ ] have
    // no name, and the loose line belongs to no section.
    EXPECT_EQ(sections_, nullptr);
    EXPECT_EQ(count_, 0);
  }
  // Unmarked text is older text: it gets the default layout without a kind.
  Read(u"no heads here\n");
  ASSERT_NE(sections_, nullptr);
  EXPECT_EQ(plSectionsKind(sections_, count_), PL_KIND_NONE);
  ASSERT_NE(plFirstNonEmptySection(sections_, count_), nullptr);
  // The default layout brings a table with columns but no rows; the loose line is not taken for a
  // row.
  EXPECT_EQ(plFirstNonEmptySection(sections_, count_)->rowCount, 0);
}

TEST_F(PlTextTest, FileReaderDetectsEncodings) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string be = "\xFE\xFF";
  for (char16_t c : U16(u"[PlayListV2]\n[3]\nTitle\n")) {
    // High byte first, the reverse of Le, to match the FE FF mark put in front.
    be += char(c >> 8);
    be += char(c & 0xFF);
  }
  const std::vector<Case> cases = {
      {"UTF-16LE without a mark", Le(u"[PlayListV2]\n[3]\nTitle\n")},
      {"UTF-16LE with a mark", "\xFF\xFE" + Le(u"[PlayListV2]\n[3]\nTitle\n")},
      {"UTF-16BE with a mark", be},
      {"8-bit text", "[PlayListV2]\r\n[3]\r\nTitle\r\n"},
  };
  for (const Case& c : cases) {
    // The loader is called directly here, so the list of the previous case has to be freed by hand
    // before the pointer is overwritten.
    plFreeSections(sections_, count_);
    const std::string path = File("enc.plv", c.bytes);
    sections_ = plLoadPlaylistTextFile(nullptr, kvos::ToUtf16(path).c_str(), pool_, &count_);
    ASSERT_EQ(count_, 1) << c.what;
    EXPECT_EQ(Value(u"3"), u"Title") << c.what;
  }
}

TEST_F(PlTextTest, FileReaderRefusesWhatIsNoPlaylistFile) {
  const std::string fifo = dir_ + "/pipe.plv";
  // Opening a pipe for reading normally blocks until a writer appears. No writer ever comes here,
  // so a loader that opened it that way would hang the test instead of failing it.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The hex escape \xBF ends at the bracket because [ is no hex digit; a digit or a letter from a
  // to f in that place would be read as part of the escape.
  const std::string utf8 = File("bom8.plv", "\xEF\xBB\xBF[PlayListV2]\n[3]\nx\n");
  struct Case {
    std::string path;
    std::string why;
  };
  const std::vector<Case> cases = {
      {dir_ + "/missing.plv", "the file cannot be opened"},
      {dir_, "it is not a regular file"},
      {fifo, "it is not a regular file"},  // never waits for a writer
      {utf8, "the file is in an encoding playlists do not use"},
  };
  for (const Case& c : cases) {
    // Starts as null for each case, so a reason left by the case before cannot satisfy the check.
    const char* why = nullptr;
    EXPECT_EQ(plLoadPlaylistTextFile(nullptr, kvos::ToUtf16(c.path).c_str(), pool_, &count_, &why), nullptr);
    EXPECT_EQ(count_, 0);
    EXPECT_EQ(std::string(why ? why : ""), c.why) << c.path;
  }
}

TEST_F(PlTextTest, TemporaryFileIsDeletedAndItsSectionDropped) {
  // The name is matched in any case and may occur more than once, with or without a body. Both
  // such sections are dropped, which leaves only section 3.
  const std::string path = File("tmp.plv", Le(u"[PlayListV2]\n[~tempfile]\n1\n[3]\nT\n[~TempFile]\n"));
  sections_ = plLoadPlaylistTextFile(nullptr, kvos::ToUtf16(path).c_str(), pool_, &count_);
  ASSERT_EQ(count_, 1);
  EXPECT_EQ(Value(u"3"), u"T");
  EXPECT_NE(access(path.c_str(), F_OK), 0);

  // Through a link only the link goes; what it points to stays.
  const std::string target = File("target.plv", Le(u"[PlayListV2]\n[~TempFile]\n[3]\nT\n"));
  const std::string link = dir_ + "/link.plv";
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  plFreeSections(sections_, count_);
  sections_ = plLoadPlaylistTextFile(nullptr, kvos::ToUtf16(link).c_str(), pool_, &count_);
  ASSERT_EQ(count_, 1);
  // access follows links, so the target is asked for by its own path.
  EXPECT_EQ(access(target.c_str(), F_OK), 0);
}

TEST_F(PlTextTest, QuotingNeverSplitsAPairAndStopsAt511) {
  struct Case {
    U16 value;
    int32_t capacity;
    U16 quoted;
  };
  const U16 long510(510, u'a');
  // Traced for the last case, with 6 units: opening quote, a and b take 3, and a doubled quote,
  // the closing quote and the terminator would need 4 more, 7 in all. The pair is left out whole,
  // and c still fits: 1 + 3 + 1 + 1 = 6. In the same way 510 characters plus a pair would exceed
  // 511, so the quote goes and the b after it makes 511.
  const std::vector<Case> cases = {
      {u"plain", 64, u"\"plain\""},
      {u"a\"b", 64, u"\"a\"\"b\""},
      {u"", 64, u"\"\""},
      {U16(600, u'x'), 1024, u"\"" + U16(511, u'x') + u"\""},
      // 510 characters leave room for one more: a quote would need two.
      {long510 + u"\"b", 1024, u"\"" + long510 + u"b\""},
      // A small buffer: "ab" and the quote pair does not fit after it.
      {u"ab\"c", 6, u"\"abc\""},
  };
  for (const Case& c : cases) {
    // Exactly as large as the capacity passed in, and filled with # so that a missing terminator
    // shows up as extra characters.
    std::vector<char16_t> buffer(size_t(c.capacity), u'#');
    const int32_t n = plQuoteValue(buffer.data(), c.value.c_str(), c.capacity);
    EXPECT_EQ(U16(buffer.data()), c.quoted);
    // The returned length counts both outer quotes but not the terminator.
    EXPECT_EQ(n, int32_t(c.quoted.size()));
  }
}

TEST_F(PlTextTest, HeaderSectionBytes) {
  GXFILE m = gxOpen(u"", "wm");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(plWriteHeaderSection(m, 3, u"Mix \"A\""), 1);
  // Null and empty differ: null writes no section at all, while the empty string below writes the
  // head, an empty line for the value and the blank line after it.
  EXPECT_EQ(plWriteHeaderSection(m, 4, nullptr), 1);
  EXPECT_EQ(plWriteHeaderSection(m, 5, u""), 1);
  EXPECT_EQ(plWriteHeaderSection(m, 2, U16(3000, u'z').c_str()), 1);
  // Quotes in a header value are written as they are, since doubling belongs to row values. The
  // long value is cut to PL_TEXT_HEADER_MAX units.
  EXPECT_EQ(Written(m), Le(u"[3]\nMix \"A\"\n\n[5]\n\n\n[2]\n" + U16(PL_TEXT_HEADER_MAX, u'z') + u"\n\n"));
  gxClose(m);
}

TEST_F(PlTextTest, ModelWriterBytesAndReadBack) {
  // A value section, a table with a null value, a row with a quote and a
  // comma, and a value with inner lines.
  Read(u"[PlayListV2]\n[3]\nMix\n[256:12,9]\n\"A \"\"b\"\", c\",\"1:00\"\n\"\"\n[5]\nx\ny\n");
  ASSERT_EQ(count_, 3);
  // Frees the value before its pointer is cleared; otherwise it would leak. The pointer must then
  // be null, because TearDown frees this list again and would free the value twice.
  vmFree(sections_[1].rows[1].values[0]);
  sections_[1].rows[1].values[0] = nullptr;
  GXFILE m = gxOpen(u"", "wm");
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(plWritePlaylistSections(m, sections_, count_, 1), 1);
  const std::string bytes = Written(m);
  gxClose(m);
  // The null value is written as an empty pair of quotes. The writer ends its own lines with \r\n,
  // but the line feed inside x\ny stays a single \n, as it is part of the value.
  const std::string expected = Le(
      u"[PlayListV2]\r\n"
      u"[3]\r\nMix\r\n\r\n"
      u"[256:12,9]\r\n\"A \"\"b\"\", c\",\"1:00\"\r\n\"\"\r\n\r\n"
      u"[5]\r\nx\ny\r\n\r\n");
  EXPECT_EQ(bytes, expected);

  GXFILE again = gxOpenMem(bytes.data(), uint32_t(bytes.size()));
  ASSERT_NE(again, nullptr);
  int32_t n = 0;
  // Kept apart from sections_, which still holds the list that was written and is freed by the
  // fixture. This second list is freed at the end of the test.
  PLSECTIONSTR* back = plReadPlaylistText(again, pool_, &n);
  gxClose(again);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(Str(back[0].value), u"Mix");
  // The value that was null comes back as an empty string, so this difference does not survive
  // writing and reading.
  EXPECT_EQ(Rows(&back[1]), (std::vector<Row>{{u"A \"b\", c", u"1:00"}, {u""}}));
  EXPECT_EQ(Str(back[2].value), u"x\ny");
  plFreeSections(back, n);
}

}  // namespace
