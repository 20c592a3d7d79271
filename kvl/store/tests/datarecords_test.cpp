// Body records of the merge source, record selection, playlist name,
// playlists and counters: golden bytes built field by field, round trips,
// older playlists, and damaged records refused cleanly.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "data/counters.h"
#include "data/merge.h"
#include "data/odbc.h"
#include "data/playlist.h"
#include "gxmemman/fvb.h"
#include "gxmemman/pool.h"
#include "gxmemman/stream.h"
#include "gxmemman/strings.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "sampledoc.h"
#include "store/body.h"
#include "store/datarecords.h"
#include "doc/document.h"

// Checks the readers and writers of single body records by running them over in-memory streams. A
// test fills a document, lets a writer produce a record, compares it with bytes put together by
// hand, then clears or spoils the fields and reads the record back. The fixture owns the document
// and its pool, which the helpers share with the tests. Counters depend on order: the versioned
// block must exist before they are written, and must be loaded before they are read. Later tests
// run the records back to back in a real file and through a whole body, then feed in cut or
// corrupt ones.
extern const GXRESTABLE gxres_kvl;

namespace {

using Bytes = std::vector<uint8_t>;

// Words go low byte first whatever the machine's own order, so the expected bytes do not depend on
// the host. 0x1234 becomes 34 12.
void P16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
// The low word goes first, which with P16 makes the value little-endian throughout: 70000 is
// 0x00011170 and becomes 70 11 01 00.
void P32(Bytes& b, uint32_t v) {
  P16(b, uint16_t(v));
  P16(b, uint16_t(v >> 16));
}
// Adds neither a count nor a terminator; a caller whose record needs one puts it there itself.
void PUnits(Bytes& b, std::u16string_view s) {
  for (char16_t c : s) P16(b, c);
}
// A counted string: u16 count, the units.
void PCounted(Bytes& b, std::u16string_view s) {
  // The count covers the units alone and no terminator follows: "Mix" gives the count 3 and three
  // units, 8 bytes in all.
  P16(b, uint16_t(s.size()));
  PUnits(b, s);
}
// A 32-unit text field.
void PText32(Bytes& b, std::u16string_view s) {
  PUnits(b, s);
  // Fills up with zero units to 64 bytes. A text of more than 32 units is not cut and would make
  // the field longer, so callers must pass short ones.
  for (size_t i = s.size(); i < 32; ++i) P16(b, 0);
}

// Returns what lies between the start and the current position, not the whole stream. A caller
// that has moved back must seek to the end first, as WriteBody does. A position of zero or below
// gives an empty result.
Bytes Contents(GXFILE mem) {
  int32_t len = gxTell(mem);
  gxSeek(mem, 0, 0);
  Bytes b(size_t(len > 0 ? len : 0));
  if (len > 0) {
    EXPECT_EQ(gxRead(b.data(), 1, uint32_t(len), mem), len);
  }
  return b;
}

// A null string reads as "(null)", so a comparison with u"" also proves that the string exists.
std::u16string Str(GXCSTR s) { return s ? std::u16string(s) : std::u16string(u"(null)"); }

// The two parts of a source text, joined with '|' for comparisons.
std::u16string Parts(GXCSTR text) {
  GXCSTR c, s;
  mrgSplitSourceText(text, &c, &s);
  // A null part counts as empty here, so unlike Str this cannot tell a missing part from an empty
  // one.
  return (c ? std::u16string(c) : u"") + u"|" + (s ? std::u16string(s) : u"");
}

// Holds one document, all zero but for its first pool and the body version and encoding. Tests
// change the version or encoding when they need an older body.
class DataRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));  // the error boxes' texts
    doc_.pools[0] = vpCreatePool(0, 0, 4096, 1024, 1);
    doc_.bodyMajor = 8;
    doc_.bodyMinor = 3;
    // Encoding 1 makes the readers take text as 16-bit units. The tests with one byte per
    // character set it to 0 before reading.
    doc_.bodyEncoding = 1;
    gxScriptClear();
  }
  void TearDown() override {
    // The playlists are released before the pool, since AddSample takes their memory from it; the
    // other order would walk freed memory.
    plFreePlaylistArray(doc_.playlists, doc_.playlistCount);
    vpFreePool(doc_.pools[0]);
    // Drops box answers a test left unused, so that they cannot answer a box of the next test.
    // Nothing is asserted here: tests that care check gxScriptPending themselves.
    gxScriptClear();
  }

  // Everything a writer puts on a fresh memory stream, and its result.
  template <typename Fn>
  Bytes Write(Fn write, int32_t* result) {
    // Hands back the writer's own result beside the bytes, so a test can check that a failed write
    // also left nothing on the stream.
    GXFILE s = gxOpen(nullptr, "wm");
    *result = write(s);
    Bytes b = Contents(s);
    gxClose(s);
    return b;
  }

  // Runs a reader on a read-only stream over the bytes.
  template <typename Fn>
  int32_t Read(const Bytes& b, Fn read) {
    // The stream is opened over the vector's own bytes, so the vector must stay alive and
    // unchanged until gxClose.
    GXFILE s = gxOpenMem(b.data(), uint32_t(b.size()));
    int32_t r = read(s);
    gxClose(s);
    return r;
  }

  void SetSource(int32_t driver, std::u16string_view connection, std::u16string_view statement) {
    vmFree(doc_.mergeSourceName);
    // A string_view need not end in a zero unit, so both parts are copied into strings whose
    // c_str() does.
    std::u16string c(connection), s(statement);
    doc_.mergeSourceName = mrgJoinSourceText(doc_.pools[0], c.c_str(), s.c_str());
    doc_.mergeDriver = driver;
  }

  // Starts all zero, which the tests rely on: pointers are null and counts are 0 until a test or a
  // reader sets them.
  DOCUMENTSTR doc_ = {};
};

// ---------------------------------------------------------------------------
// Merge source (type 9).

TEST_F(DataRecords, FileSourceIsThePathWithoutTerminator) {
  doc_.mergeSourceName = gxCloneString(doc_.pools[0], u"/data/names.csv");
  doc_.mergeDriver = MRG_DRIVER_DBF;
  doc_.previewRecord = 7;
  // The writer returns the record's size in bytes. The reader needs it, because a path is stored
  // without a count or terminator: here two words and 15 units, 4 + 30 = 34 bytes.
  int32_t size;
  Bytes b = Write([&](GXFILE s) { return docWriteMergeSource(&doc_, s); }, &size);
  Bytes expect;
  P16(expect, 5);
  P16(expect, 7);
  PUnits(expect, u"/data/names.csv");
  EXPECT_EQ(b, expect);
  EXPECT_EQ(size, int32_t(expect.size()));

  // The fields are emptied before reading, so the values checked below can come from nothing but
  // the record.
  vmFree(doc_.mergeSourceName);
  doc_.mergeSourceName = nullptr;
  doc_.mergeDriver = 0;
  doc_.previewRecord = 0;
  ASSERT_EQ(Read(b, [&](GXFILE s) { return docReadMergeSource(s, &doc_, size); }), 1);
  EXPECT_EQ(Str(doc_.mergeSourceName), u"/data/names.csv");
  EXPECT_EQ(doc_.mergeDriver, 5);
  EXPECT_EQ(doc_.previewRecord, 7);
}

// Each case is written, compared with hand-made bytes, read back and written once more. The
// scrambled value is the unit plus 75, and past 255 it goes on from 32: U+00D0 is 208, 208 + 75 =
// 283, less 224 is 59, the ';' that would end the item and is therefore stored as 31.
TEST_F(DataRecords, OdbcPasswordSavedScrambledOrReplacedByThePromptMarker) {
  // With k = 'K' (75): 'a' -> 172, 'b' -> 173, U+00D0 -> ';' stored as 31;
  // a unit outside 32..255 is stored as 1 and the unit itself.
  struct Case {
    const char* what;
    uint16_t save;
    std::u16string password;
    // What stands behind "PWD=" in the record, escapes and braces included. In the brace case '0'
    // (48) becomes 123, '{', and '2' (50) becomes 125, '}'; inside the enclosing braces the '}' is
    // doubled, which gives "{{}}}".
    std::u16string stored;
    uint16_t readSave, readPrompt;
    std::u16string readBack;  // connection string after reading
  } cases[] = {
      {"saved", 1, u"ab", u"\u00AC\u00AD", 1, 0, u"DSN=x;UID=u;PWD=ab"},
      {"saved, scrambles to ';'", 1, u"a\u00D0", std::u16string(u"\u00AC") + char16_t(31), 1, 0,
       u"DSN=x;UID=u;PWD=a\u00D0"},
      {"saved, units above 255 and below 32", 1, u"\u4E2D\uFFFF\u001F",
       u"\u0001\u4E2D\u0001\uFFFF\u0001\u001F", 1, 0, u"DSN=x;UID=u;PWD=\u4E2D\uFFFF\u001F"},
      // '0' and '2' scramble to '{' and '}': the stored value is braced.
      {"saved, scrambles to braces", 1, u"02", u"{{}}}", 1, 0, u"DSN=x;UID=u;PWD=02"},
      {"not saved", 0, u"ab", u"!*bmdusn*!", 0, 1, u"DSN=x;UID=u;PWD=!*bmdusn*!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetSource(MRG_DRIVER_ODBC, u"DSN=x;UID=u;PWD=" + c.password, u"SELECT * FROM t");
    doc_.mergeSettings[MRG_SETTING_SAVE_PASSWORD] = c.save;
    // The prompt setting is off before writing, so the 1 expected after reading in the "not saved"
    // case must come from the marker in the record.
    doc_.mergeSettings[MRG_SETTING_PROMPT_PASSWORD] = 0;
    doc_.previewRecord = 2;
    int32_t size;
    Bytes b = Write([&](GXFILE s) { return docWriteMergeSource(&doc_, s); }, &size);
    Bytes expect;
    // An ODBC record has the same two leading words as a file source, but each of its two parts
    // ends in a zero unit, which is how the reader finds where the statement starts.
    P16(expect, 69);
    P16(expect, 2);
    PUnits(expect, u"DSN=x;UID=u;PWD=" + c.stored);
    P16(expect, 0);
    PUnits(expect, u"SELECT * FROM t");
    P16(expect, 0);
    EXPECT_EQ(b, expect);
    EXPECT_EQ(size, int32_t(expect.size()));

    // Neither 0 nor 1, so the checks below fail if the reader leaves one of the two settings
    // alone.
    doc_.mergeSettings[0] = doc_.mergeSettings[1] = 7;
    ASSERT_EQ(Read(b, [&](GXFILE s) { return docReadMergeSource(s, &doc_, size); }), 1);
    // A password that was not saved is lost on purpose: the marker itself comes back as the value
    // of PWD.
    EXPECT_EQ(Parts(doc_.mergeSourceName), c.readBack + u"|SELECT * FROM t");
    EXPECT_EQ(doc_.mergeSettings[MRG_SETTING_SAVE_PASSWORD], c.readSave);
    EXPECT_EQ(doc_.mergeSettings[MRG_SETTING_PROMPT_PASSWORD], c.readPrompt);

    // Written again, the record is the same byte for byte.
    int32_t again;
    // For the unsaved case this works because the reader has set the save setting to 0, so the
    // marker is written again and not scrambled as if it were a password.
    EXPECT_EQ(Write([&](GXFILE s) { return docWriteMergeSource(&doc_, s); }, &again), b);
  }
}

// A connection string whose items cannot be told apart (a brace left
// open) may hold a password the scrambler cannot find: the record is not
// written, and the message says why.
TEST_F(DataRecords, OdbcSourceThatCannotBeReadIsNotWritten) {
  // The first string has an opening brace and no closing one. The second has two opening braces
  // and one closing, so finding a '}' somewhere must not be enough to accept it.
  for (const char16_t* connection : {u"DSN={Labels;UID=ann;PWD=secret", u"DSN={Labels;UID=ann;PWD={se;cret}"}) {
    SCOPED_TRACE(std::string(connection, connection + std::u16string(connection).size()));
    SetSource(MRG_DRIVER_ODBC, connection, u"SELECT * FROM t");
    doc_.mergeSettings[MRG_SETTING_SAVE_PASSWORD] = 1;
    gxScriptClear();
    gxScriptAdd("box 2091 -> 1");
    // Starts at -1 so that the 0 below, the writer's sign of failure, must have been set by the
    // call.
    int32_t size = -1;
    const Bytes b = Write([&](GXFILE s) { return docWriteMergeSource(&doc_, s); }, &size);
    EXPECT_EQ(size, 0);
    // Not even the driver word may be on the stream, so the refusal has to come before the first
    // write.
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(gxScriptPending(), 0u) << "no message says why";
    gxScriptClear();
  }
}

// Drivers take blanks around a key as part of no key: "DSN=x; PWD=..."
// names a password as much as "DSN=x;PWD=..." does, and is never written
// in clear, saved or not.
TEST_F(DataRecords, OdbcPasswordBehindBlanksIsNeverWrittenInClear) {
  // Blanks before the key, blanks after it, tabs around a lower-case key, and blanks around every
  // key and value.
  for (const char16_t* connection :
       {u"DSN=x; PWD=secret", u"DSN=x;PWD =secret", u"DSN=x;\tpwd\t=secret;UID=u", u" UID = u ; PWD = secret ;"}) {
    for (const uint16_t save : {0, 1}) {
      SCOPED_TRACE(std::string(connection, connection + std::u16string(connection).size()) +
                   (save ? " saved" : " not saved"));
      SetSource(MRG_DRIVER_ODBC, connection, u"");
      doc_.mergeSettings[MRG_SETTING_SAVE_PASSWORD] = save;
      int32_t size = 0;
      const Bytes b = Write([&](GXFILE s) { return docWriteMergeSource(&doc_, s); }, &size);
      ASSERT_GT(size, 0);
      std::u16string units;
      // Skips the 4 bytes of the driver and preview words, then joins byte pairs, low byte first,
      // so the text can be searched as units.
      for (size_t i = 4; i + 1 < b.size(); i += 2) units += char16_t(b[i] | (b[i + 1] << 8));
      EXPECT_EQ(units.find(u"secret"), std::u16string::npos) << "the password is written in clear";
      // A missing clear password could also mean that the item was dropped, so the unsaved form
      // must show the marker.
      if (!save) { EXPECT_NE(units.find(u"!*bmdusn*!"), std::u16string::npos); }
    }
  }
}

// Some drivers name the password "PASSWORD" and the user "USER": such a
// password is stored scrambled like any, under "PWD", the key whose value
// every reader of the stored form unscrambles (or the prompt marker when it
// is not saved), and reads back as it was given.
TEST_F(DataRecords, OdbcPasswordUnderItsOtherKeyIsStoredScrambledUnderPwd) {
  const struct {
    const char16_t* connection;
    // The items keep their order and take the short keys. Blanks around a key go, while those
    // around a value are part of it: " ab " keeps both of its blanks. The braces of "{a;b}" stay,
    // since the ';' inside would otherwise end the item.
    const char16_t* readBack;  // saved, after reading
  } cases[] = {
      {u"DSN=x;USER=ann;PASSWORD=ab", u"DSN=x;UID=ann;PWD=ab"},
      {u"DSN=x; Password = ab ;User=ann", u"DSN=x;PWD= ab ;UID=ann"},
      {u"DSN=x;password={a;b}", u"DSN=x;PWD={a;b}"},
  };
  for (const auto& c : cases) {
    for (const uint16_t save : {1, 0}) {
      SCOPED_TRACE(std::string(c.connection, c.connection + std::u16string(c.connection).size()) +
                   (save ? " saved" : " not saved"));
      // The source is set anew for each pass, because reading the record at the end of a pass has
      // replaced it.
      SetSource(MRG_DRIVER_ODBC, c.connection, u"S");
      doc_.mergeSettings[MRG_SETTING_SAVE_PASSWORD] = save;
      doc_.mergeSettings[MRG_SETTING_PROMPT_PASSWORD] = 0;
      int32_t size = 0;
      const Bytes b = Write([&](GXFILE s) { return docWriteMergeSource(&doc_, s); }, &size);
      ASSERT_GT(size, 0);
      std::u16string units;
      for (size_t i = 4; i + 1 < b.size(); i += 2) units += char16_t(b[i] | (b[i + 1] << 8));
      EXPECT_EQ(units.find(u"ab"), std::u16string::npos) << "the password is written in clear";
      EXPECT_EQ(units.find(u"a;b"), std::u16string::npos) << "the password is written in clear";
      // In the saved form it is enough that the key is PWD, as the scrambled value is checked by
      // reading it back. In the unsaved form the marker must follow the key directly, with nothing
      // of the old value between.
      EXPECT_NE(units.find(save ? u"PWD=" : u"PWD=!*bmdusn*!"), std::u16string::npos);
      ASSERT_EQ(Read(b, [&](GXFILE s) { return docReadMergeSource(s, &doc_, size); }), 1);
      if (save) {
        // Compared for the saved form alone; the unsaved record no longer holds the password that
        // readBack names.
        EXPECT_EQ(Parts(doc_.mergeSourceName), std::u16string(c.readBack) + u"|S");
      }
      EXPECT_EQ(doc_.mergeSettings[MRG_SETTING_SAVE_PASSWORD], save);
      EXPECT_EQ(doc_.mergeSettings[MRG_SETTING_PROMPT_PASSWORD], save ? 0 : 1);
    }
  }
}

// A record an older writer stored with "PASSWORD=" in clear (it scrambled
// "PWD=" alone) reads with that password as it stands, never unscrambled
// into another one; the next save stores it scrambled.
TEST_F(DataRecords, OdbcPasswordStoredInClearUnderItsOtherKeyReadsAsItStands) {
  // The record is put together by hand, since the present writer would store this password
  // scrambled under PWD.
  Bytes b;
  P16(b, MRG_DRIVER_ODBC);
  P16(b, 0);
  PUnits(b, u"DSN=x;USER=ann;PASSWORD=secret");
  P16(b, 0);
  PUnits(b, u"S");
  P16(b, 0);
  ASSERT_EQ(Read(b, [&](GXFILE s) { return docReadMergeSource(s, &doc_, int32_t(b.size())); }), 1);
  EXPECT_EQ(Parts(doc_.mergeSourceName), u"DSN=x;USER=ann;PASSWORD=secret|S");
  char16_t user[16], password[16];
  GXCSTR connection;
  // Null is passed for the statement, which is not wanted here; the connection part points to the
  // text the credentials are taken from.
  mrgSplitSourceText(doc_.mergeSourceName, &connection, nullptr);
  ASSERT_EQ(mrgOdbcGetCredentials(connection, user, 16, password, 16), 1);
  EXPECT_EQ(std::u16string(password), u"secret");
  EXPECT_EQ(std::u16string(user), u"ann");
  // A real password in the record counts as saved, although it stood under the other key. The
  // write below relies on this to keep the password instead of putting the marker there.
  EXPECT_EQ(doc_.mergeSettings[MRG_SETTING_SAVE_PASSWORD], 1);
  int32_t size = 0;
  const Bytes again = Write([&](GXFILE s) { return docWriteMergeSource(&doc_, s); }, &size);
  std::u16string units;
  for (size_t i = 4; i + 1 < again.size(); i += 2) units += char16_t(again[i] | (again[i + 1] << 8));
  EXPECT_EQ(units.find(u"secret"), std::u16string::npos);
  ASSERT_EQ(Read(again, [&](GXFILE s) { return docReadMergeSource(s, &doc_, size); }), 1);
  // The first save has changed the keys to UID and PWD, and the password survives the way from
  // clear to scrambled and back.
  EXPECT_EQ(Parts(doc_.mergeSourceName), u"DSN=x;UID=ann;PWD=secret|S");
}

// Without a password item there is nothing to scramble and no marker to add, so both password
// settings stay 0 and the braces of the driver name are kept as given.
TEST_F(DataRecords, OdbcSourceWithoutPasswordIsStoredUnchanged) {
  SetSource(MRG_DRIVER_ODBC_FILE, u"DRIVER={Text};DefaultDir=/d;DBQ=/d", u"");
  int32_t size;
  Bytes b = Write([&](GXFILE s) { return docWriteMergeSource(&doc_, s); }, &size);
  // Two words, then 34 units of connection text with its terminator and the terminator of the
  // empty statement: 4 + 2 * 36 = 76 bytes.
  EXPECT_EQ(size, 4 + 2 * (34 + 1 + 1));
  ASSERT_EQ(Read(b, [&](GXFILE s) { return docReadMergeSource(s, &doc_, size); }), 1);
  EXPECT_EQ(Parts(doc_.mergeSourceName), u"DRIVER={Text};DefaultDir=/d;DBQ=/d|");
  EXPECT_EQ(doc_.mergeSettings[0], 0);
  EXPECT_EQ(doc_.mergeSettings[1], 0);
}

TEST_F(DataRecords, ScramblerKeepsTheStoredFormOfUnitsUpTo255) {
  // Every unit 32..255 scrambles into 32..255 (';' as 31) and back; a
  // buffer too small for the escapes refuses and keeps the text.
  std::u16string all;
  for (char16_t c = 32; c <= 255; ++c) all += c;
  std::u16string text = all;
  // The size passed counts the terminator: 224 units and 1 make 225. That is just enough, since no
  // unit of this range needs a second one as an escape.
  ASSERT_EQ(docScramblePassword(text.data(), int32_t(text.size()) + 1), 1);
  for (char16_t c : text) {
    EXPECT_TRUE(c == 31 || (c >= 32 && c <= 255 && c != u';')) << int(c);
  }
  docUnscramblePassword(text.data());
  EXPECT_EQ(text, all);

  // Both units lie above 255 and take two units each when stored. With the terminator that makes
  // 5, one more than the 4 given, so the call must refuse before it changes the first unit.
  char16_t small[4] = {0x100, 0x101, 0, 0};
  EXPECT_EQ(docScramblePassword(small, 4), 0);
  EXPECT_EQ(small[0], 0x100);
}

// The version is set before reading because it decides how the text is understood. With one byte
// per character, a source text starting with '*' is taken as an audio playlist: name and kind are
// filled in, and the source becomes an empty string, not null.
TEST_F(DataRecords, SourceOfAVersion36BodyStartingWithStarMarksAnAudioPlaylist) {
  doc_.bodyMajor = 3;
  doc_.bodyMinor = 6;
  doc_.bodyEncoding = 0;
  Bytes b;
  P16(b, 3);
  P16(b, 0);
  for (char c : std::string("*playlist")) b.push_back(uint8_t(c));
  ASSERT_EQ(Read(b, [&](GXFILE s) { return docReadMergeSource(s, &doc_, int32_t(b.size())); }), 1);
  EXPECT_EQ(Str(doc_.playlistName), u"BCDAudioPlayList");
  EXPECT_EQ(doc_.playlistKind, 2);
  EXPECT_EQ(Str(doc_.mergeSourceName), u"");
}

TEST_F(DataRecords, AnsiOdbcSourceConvertsBothParts) {
  doc_.bodyEncoding = 0;
  Bytes b;
  P16(b, 69);
  P16(b, 1);
  // The length 16 is given because the text holds zero bytes at which a plain C string would end:
  // 6 characters and a zero, then 8 characters and a zero.
  for (char c : std::string("DSN=\xE9t\0SELECT 1\0", 16)) b.push_back(uint8_t(c));
  ASSERT_EQ(Read(b, [&](GXFILE s) { return docReadMergeSource(s, &doc_, int32_t(b.size())); }), 1);
  EXPECT_EQ(Parts(doc_.mergeSourceName), u"DSN=\u00E9t|SELECT 1");
}

// ---------------------------------------------------------------------------
// Record selection (type 40).

TEST_F(DataRecords, SelectionGoldenAndRoundTrip) {
  // 70000 does not fit 16 bits, so a record number cut to a word would show up.
  int32_t list[] = {0, 5, 70000};
  doc_.selectOnlyListed = 1;
  doc_.selectionCount = 3;
  // The document gets its own copy from the pool, because mrgClearRecordSelection below lets go of
  // the list and the local array must not be handed to it.
  doc_.selectionList = static_cast<int32_t*>(gxCloneBlock(doc_.pools[0], list, sizeof list));
  int32_t size;
  Bytes b = Write([&](GXFILE s) { return docWriteMergeSelection(&doc_, s); }, &size);
  // A 16-bit flag, a 32-bit count and then 32 bits for each record number.
  Bytes expect;
  P16(expect, 1);
  P32(expect, 3);
  for (int32_t v : list) P32(expect, uint32_t(v));
  EXPECT_EQ(b, expect);
  EXPECT_EQ(size, 6 + 4 * 3);

  mrgClearRecordSelection(&doc_);
  ASSERT_EQ(Read(b, [&](GXFILE s) { return docReadMergeSelection(s, &doc_); }), 1);
  EXPECT_EQ(doc_.selectOnlyListed, 1);
  ASSERT_EQ(doc_.selectionCount, 3);
  EXPECT_EQ(std::vector<int32_t>(doc_.selectionList, doc_.selectionList + 3), std::vector<int32_t>(list, list + 3));

  // No selection: 6 bytes.
  mrgClearRecordSelection(&doc_);
  b = Write([&](GXFILE s) { return docWriteMergeSelection(&doc_, s); }, &size);
  EXPECT_EQ(size, 6);
  // The flag was 1 after the reading above, so its zero here shows that clearing the selection
  // resets the flag along with the list.
  EXPECT_EQ(b, (Bytes{0, 0, 0, 0, 0, 0}));
}

// ---------------------------------------------------------------------------
// Playlists (type 34).

// One playlist: section "3" with the value "Mix", table "256" with column
// "12" and one row "One", and a section "5" without value.
void AddSample(GXPOOL* pool, DOCUMENTSTR* d) {
  // Overwrites the pointer without releasing what was there, so it must be called on a document
  // that has no playlists yet.
  d->playlists = static_cast<PLAYLISTSTR*>(vpAlloc(pool, sizeof(PLAYLISTSTR)));
  d->playlistCount = 1;
  PLAYLISTSTR& p = d->playlists[0];
  plSetSectionValue(pool, plFindOrAddSection(pool, &p.sections, &p.sectionCount, 3, 0), u"Mix");
  PLSECTIONSTR* t = plFindOrAddSection(pool, &p.sections, &p.sectionCount, PL_TABLE_FIELD, 0);
  plAddColumn(pool, t, u"12");
  // The row is built by hand, so its counts must be set to match: one row with one value for the
  // one column added above.
  t->rowCount = 1;
  t->rows = static_cast<PLROWSTR*>(vpAlloc(pool, sizeof(PLROWSTR)));
  t->rows[0].count = 1;
  t->rows[0].values = static_cast<GXSTR*>(vpAlloc(pool, sizeof(GXSTR)));
  t->rows[0].values[0] = gxCloneString(pool, u"One");
  // Added last, when t is no longer used: the call receives the address of the section array and
  // may replace it, which could leave t pointing at the old one.
  plFindOrAddSection(pool, &p.sections, &p.sectionCount, 5, 0);
}

// The record AddSample's playlist must give. A section is its name and a column count; with 0
// columns a value string follows, otherwise the column names, the row count and, for each row, its
// own value count and values.
Bytes SampleBytes() {
  Bytes b;
  // This first word marks the current form. In the older form the first word is the section count
  // itself.
  P16(b, 0xFFFF);
  P16(b, 1);
  P16(b, 3);
  PCounted(b, u"3");
  P16(b, 0);  // no columns
  PCounted(b, u"Mix");
  PCounted(b, u"256");
  P16(b, 1);
  PCounted(b, u"12");
  P16(b, 1);  // rows
  P16(b, 1);
  PCounted(b, u"One");
  PCounted(b, u"5");
  P16(b, 0);
  P16(b, 0);  // no value
  return b;
}

TEST_F(DataRecords, PlaylistsGoldenAndRoundTrip) {
  AddSample(doc_.pools[0], &doc_);
  int32_t n;
  Bytes b = Write([&](GXFILE s) { return docWritePlaylistRows(s, doc_.playlists, doc_.playlistCount); }, &n);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(b, SampleBytes());

  // The number of playlists is passed in, since the record does not hold it. Reading replaces the
  // document's playlists, so references into the old ones must not be used after this call.
  ASSERT_EQ(Read(b, [&](GXFILE s) { return docReadPlaylists(s, &doc_, 1); }), 1);
  ASSERT_EQ(doc_.playlistCount, 1);
  const PLAYLISTSTR& p = doc_.playlists[0];
  ASSERT_EQ(p.sectionCount, 3);
  EXPECT_EQ(Str(p.sections[0].value), u"Mix");
  EXPECT_EQ(p.sections[1].columnCount, 1);
  EXPECT_EQ(Str(p.sections[1].rows[0].values[0]), u"One");
  // Section 5 had no value and was written with the count 0; it comes back as an empty string and
  // not as null.
  EXPECT_EQ(Str(p.sections[2].value), u"");
  Bytes again = Write([&](GXFILE s) { return docWritePlaylistRows(s, doc_.playlists, doc_.playlistCount); }, &n);
  EXPECT_EQ(again, b);

  // A playlist without sections: the three words, read back empty.
  PLAYLISTSTR empty = {0, nullptr};
  b = Write([&](GXFILE s) { return docWritePlaylistRows(s, &empty, 1); }, &n);
  EXPECT_EQ(b, (Bytes{0xFF, 0xFF, 1, 0, 0, 0}));
  ASSERT_EQ(Read(b, [&](GXFILE s) { return docReadPlaylists(s, &doc_, 1); }), 1);
  EXPECT_EQ(doc_.playlists[0].sectionCount, 0);
}

// Names are compared without regard to case but over their full length. The section name given as
// context decides what "Title" means, and a name that matches nothing gives an empty string, while
// names starting with '~' and "Background" come back unchanged.
TEST_F(DataRecords, LegacyFieldNamesMapThroughTheAliasList) {
  struct Case {
    const char16_t* context;
    const char16_t* name;
    int32_t kindBefore;
    const char16_t* result;
    int32_t kind;
  } cases[] = {
      {nullptr, u"PlaylistTitle", 0, u"3", 2},
      {nullptr, u"volumelabel", 0, u"3", 1},
      {u"Tracks", u"Title", 0, u"12", 2},
      {u"files", u"NAME", 0, u"12", 1},
      {u"Files", u"Title", 0, u"", 0},        // an alias of another section
      {nullptr, u"Tracks:Title", 0, u"12", 2},  // whole, with its section
      {nullptr, u"Title", 0, u"", 0},
      {nullptr, u"PlaylistTitl", 0, u"", 0},  // same length only
      {nullptr, u"~TempFile", 0, u"~TempFile", 0},
      {nullptr, u"Background", 0, u"Background", 0},
      {u"Tracks", u"Number", 0, u"0", 0},    // an alias without kind
      {u"Tracks", u"Title", 1, u"12", 1},    // the kind already found stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Str(c.name).size());
    // Passed in and out: an alias that has a kind sets it while it is still 0, and a kind found
    // earlier is kept.
    int32_t kind = c.kindBefore;
    GXSTR r = docMapLegacyFieldName(doc_.pools[0], c.context, &kind, c.name);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Str(r), c.result);
    EXPECT_EQ(kind, c.kind);
    // Each result is a new string that belongs to the caller, the empty one included.
    vmFree(r);
  }
}

TEST_F(DataRecords, OlderPlaylistReadsWithCurrentNamesAndDefaultFields) {
  Bytes b;
  P16(b, 3);  // older form: the section count
  PCounted(b, u"PlaylistTitle");
  P16(b, 0);
  PCounted(b, u"Best of");
  PCounted(b, u"Tracks");
  P16(b, 3);
  PCounted(b, u"Title");
  PCounted(b, u"Path");
  PCounted(b, u"Bogus");
  P16(b, 1);
  // The row holds two values for three columns, so the reader must go by the row's own count and
  // not by the column count.
  P16(b, 2);
  PCounted(b, u"Song");
  PCounted(b, u"/m/song.mp3");
  PCounted(b, u"~TempFile");
  P16(b, 0);
  PCounted(b, u"/tmp/x");

  ASSERT_EQ(Read(b, [&](GXFILE s) { return docReadPlaylists(s, &doc_, 1); }), 1);
  PLAYLISTSTR& p = doc_.playlists[0];
  // The three read sections, then the default header sections 1, 2, 4 to 8.
  ASSERT_EQ(p.sectionCount, 3 + 7);
  EXPECT_EQ(Str(p.sections[0].name), u"3");
  EXPECT_EQ(Str(p.sections[0].value), u"Best of");
  PLSECTIONSTR& t = p.sections[1];
  EXPECT_EQ(Str(t.name), u"256");
  std::vector<std::u16string> columns;
  for (int32_t i = 0; i < t.columnCount; ++i) columns.push_back(Str(t.columns[i]));
  // The unknown "Bogus" keeps its place with an empty name, because values are matched to columns
  // by position. The table columns that were missing are added behind the three that were read.
  EXPECT_EQ(columns, (std::vector<std::u16string>{u"12", u"14", u"", u"0", u"9", u"10", u"11", u"13", u"15"}));
  EXPECT_EQ(Str(t.rows[0].values[1]), u"/m/song.mp3");
  EXPECT_EQ(Str(p.sections[2].name), u"~TempFile");
  PLSECTIONSTR* kind = plFindSection(p.sections, p.sectionCount, 1);
  ASSERT_NE(kind, nullptr);
  // Nothing in the record states the kind; it comes from the aliases "PlaylistTitle" and "Tracks"
  // with "Title", which map to kind 2.
  EXPECT_EQ(Str(kind->value), u"2");
  EXPECT_EQ(Str(plFindSection(p.sections, p.sectionCount, 8)->value), u"0");  // audio default

  // Written back in the current form, it reads back the same.
  int32_t n;
  Bytes current = Write([&](GXFILE s) { return docWritePlaylistRows(s, doc_.playlists, 1); }, &n);
  EXPECT_EQ(current[0], 0xFF);
  ASSERT_EQ(Read(current, [&](GXFILE s) { return docReadPlaylists(s, &doc_, 1); }), 1);
  // Still 3 + 7 sections: in the current form the defaults are in the record itself and are not
  // added a second time.
  EXPECT_EQ(doc_.playlists[0].sectionCount, 10);
  EXPECT_EQ(Write([&](GXFILE s) { return docWritePlaylistRows(s, doc_.playlists, 1); }, &n), current);
}

TEST_F(DataRecords, EightBitPlaylistStrings) {
  Bytes b;
  P16(b, 0xFFFF);
  P16(b, 1);
  P16(b, 1);
  // With 8-bit text the count is in bytes, one for each character, so "3" takes 3 bytes instead of
  // 4.
  P16(b, 1);
  b.push_back('3');
  P16(b, 0);
  P16(b, 2);
  b.push_back(0xC9);  // É in the 8-bit code page
  b.push_back('t');
  // The playlist record itself does not tell 8-bit text from 16-bit; the body's encoding does, so
  // it must be set before reading.
  doc_.bodyEncoding = 0;
  ASSERT_EQ(Read(b, [&](GXFILE s) { return docReadPlaylists(s, &doc_, 1); }), 1);
  EXPECT_EQ(Str(doc_.playlists[0].sections[0].value), u"\u00C9t");
}

// ---------------------------------------------------------------------------
// Counters (types 38 and 41).

// Writes the counters, then the versioned block behind them; the block
// starts at *blockAt.
Bytes WriteCounters(DOCUMENTSTR* d, int32_t* result, uint32_t* blockAt) {
  // The order matters: the block is created first so that docWriteCounters can put the full values
  // in it, the position is taken before the block goes out, and the header is written when the
  // block is filled. Contents then returns records and block together.
  GXFILE s = gxOpen(nullptr, "wm");
  EXPECT_EQ(gxFVBCreate(s, DOC_COUNTER_FVB_ID, DOC_COUNTER_FVB_VERSION), 1);
  *result = docWriteCounters(d, s);
  *blockAt = uint32_t(gxTell(s));
  EXPECT_GT(gxFVBWriteHeader(s, DOC_COUNTER_FVB_ID), 0);
  Bytes b = Contents(s);
  gxClose(s);
  return b;
}

TEST_F(DataRecords, CountersAbove32BitsComeBackThroughTheVersionedBlock) {
  ASSERT_EQ(mrgFindOrAddCounter(&doc_, u"Serial", 1), 0);
  ASSERT_EQ(mrgFindOrAddCounter(&doc_, u"Batch", 1), 1);
  // Taken after both counters have been added, since adding one may move the array.
  COUNTERSTR& c = doc_.counters[0];
  c.flags = MRG_COUNTER_PAD;
  c.current = 5000000000LL;
  c.start = -3000000000LL;
  c.step = -1;
  gxCopyString(c.trigger, u"Batch", 32);
  gxCopyString(c.format, u"A-###", 32);

  int32_t n;
  uint32_t blockAt;
  Bytes b = WriteCounters(&doc_, &n, &blockAt);
  EXPECT_EQ(n, 2);
  // The block begins right behind two records of fixed size; the full 64-bit values are in the
  // block and do not lengthen the records.
  ASSERT_EQ(blockAt, 2u * DOC_COUNTER_RECORD_SIZE);
  Bytes expect;
  P32(expect, 2);
  P32(expect, 0x7FFFFFFF);  // 5,000,000,000 saturated
  P32(expect, 0x80000000);  // -3,000,000,000 saturated
  P32(expect, 0xFFFFFFFF);
  P32(expect, 0x7FFFFFFF);  // eighteen nines
  PText32(expect, u"Serial");
  PText32(expect, u"Batch");
  // Five 32-bit fields and two texts of 64 bytes: 20 + 128 = 148 bytes for a counter.
  EXPECT_EQ(Bytes(b.begin(), b.begin() + DOC_COUNTER_RECORD_SIZE), expect);

  int32_t formats;
  Bytes f = Write([&](GXFILE s) { return docWriteCounterFormats(&doc_, s); }, &formats);
  EXPECT_EQ(formats, 2);
  Bytes expectFormats;
  PText32(expectFormats, u"A-###");
  // "Batch" was given no format of its own and is written with the default one.
  PText32(expectFormats, u"#####");
  EXPECT_EQ(f, expectFormats);

  // Read with the block: the full values.
  vmFree(doc_.counters);
  doc_.counters = nullptr;
  doc_.counterCount = 0;
  {
    GXFILE s = gxOpenMem(b.data(), uint32_t(b.size()));
    // The block has to be loaded before the counters, although it lies behind them: go to it, read
    // it, return to the start. Without it docReadCounters would have just the 32-bit fields.
    gxSeek(s, blockAt, 0);
    ASSERT_EQ(gxFVBReadHeader(s, DOC_COUNTER_FVB_ID, DOC_COUNTER_FVB_VERSION), 1);
    gxSeek(s, 0, 0);
    EXPECT_EQ(docReadCounters(&doc_, 2, s), 1);
    gxFVBCloseHeaders(s, -1);
    gxClose(s);
  }
  ASSERT_EQ(doc_.counterCount, 2);
  EXPECT_EQ(doc_.counters[0].current, 5000000000LL);
  // The working value is not in the record; reading sets it to the current value.
  EXPECT_EQ(doc_.counters[0].working, 5000000000LL);
  EXPECT_EQ(doc_.counters[0].start, -3000000000LL);
  EXPECT_EQ(doc_.counters[0].step, -1);
  EXPECT_EQ(doc_.counters[0].limit, MRG_COUNTER_DEFAULT_LIMIT);
  EXPECT_EQ(doc_.counters[0].flags, 2u);
  EXPECT_EQ(Str(doc_.counters[0].name), u"Serial");
  EXPECT_EQ(Str(doc_.counters[0].trigger), u"Batch");
  ASSERT_EQ(Read(f, [&](GXFILE s) { return docReadCounterFormats(&doc_, 2, s); }), 1);
  EXPECT_EQ(Str(doc_.counters[0].format), u"A-###");
  EXPECT_EQ(Str(doc_.counters[1].format), u"#####");

  // Without the block: the 32-bit fields, sign-extended.
  ASSERT_EQ(Read(b, [&](GXFILE s) { return docReadCounters(&doc_, 2, s); }), 1);
  EXPECT_EQ(doc_.counters[0].current, 0x7FFFFFFF);
  // The stored 0x80000000 must widen as a negative number; taken as unsigned it would be
  // 2147483648.
  EXPECT_EQ(doc_.counters[0].start, INT32_MIN);
  EXPECT_EQ(doc_.counters[0].step, -1);
  EXPECT_EQ(doc_.counters[1].current, 1);
}

TEST_F(DataRecords, CountersWithoutAVersionedBlockOnlyWhenNothingIsLost) {
  // A body written on its own has no versioned block: counters whose values
  // fit 32 bits are written without it, larger ones fail the write.
  mrgFindOrAddCounter(&doc_, u"Small", 1);
  // The default limit of eighteen nines does not fit 32 bits and would make this write fail too,
  // so it is lowered first.
  doc_.counters[0].limit = 9999;
  int32_t n;
  Bytes b = Write([&](GXFILE s) { return docWriteCounters(&doc_, s); }, &n);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(b.size(), size_t(DOC_COUNTER_RECORD_SIZE));
  // 2147483648 is one more than the largest signed 32-bit value, the smallest count that can no
  // longer be stored without the block.
  doc_.counters[0].current = 1LL << 31;
  b = Write([&](GXFILE s) { return docWriteCounters(&doc_, s); }, &n);
  // Failure is -1, as the result is otherwise the number of counters written. Nothing reaches the
  // stream, so no record with a cut value is left behind.
  EXPECT_EQ(n, -1);
  EXPECT_TRUE(b.empty());
}

// The same fields as in the 16-bit form, but with 32-byte texts: 5 * 4 + 2 * 32 = 84 bytes.
TEST_F(DataRecords, AnsiCountersAre84Bytes) {
  doc_.bodyEncoding = 0;
  Bytes b;
  P32(b, 1);
  P32(b, 42);
  P32(b, 1);
  P32(b, 1);
  P32(b, 999);
  std::string name = "Caf\xE9";
  // The name is filled with zeros to its fixed 32 bytes; a shorter one would shift the trigger
  // field behind it.
  name.resize(32, '\0');
  b.insert(b.end(), name.begin(), name.end());
  b.resize(84, 0);
  ASSERT_EQ(Read(b, [&](GXFILE s) { return docReadCounters(&doc_, 1, s); }), 1);
  ASSERT_EQ(doc_.counterCount, 1);
  EXPECT_EQ(Str(doc_.counters[0].name), u"Caf\u00E9");
  EXPECT_EQ(doc_.counters[0].current, 42);
  EXPECT_EQ(doc_.counters[0].working, 42);
  EXPECT_EQ(doc_.counters[0].limit, 999);
  EXPECT_EQ(Str(doc_.counters[0].format), u"#####");  // until record 41 names one
}

TEST_F(DataRecords, RecordsBackToBackInAFile) {
  // Records one after the other in a real file: each reader stops at its
  // record's end and the bounds checks see the file's size.
  AddSample(doc_.pools[0], &doc_);
  mrgFindOrAddCounter(&doc_, u"Serial", 1);
  doc_.counters[0].current = 1LL << 40;
  SetSource(MRG_DRIVER_ODBC, u"DSN=x;PWD=\u4E2D", u"");
  doc_.mergeSettings[MRG_SETTING_SAVE_PASSWORD] = 1;
  const std::u16string path = kvos::ToUtf16(kvtest::NewTempDir("rec") + "/records.bin");
  GXFILE s = gxOpen(path.c_str(), "wb");
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(gxFVBCreate(s, DOC_COUNTER_FVB_ID, DOC_COUNTER_FVB_VERSION), 1);
  const int32_t sourceSize = docWriteMergeSource(&doc_, s);
  ASSERT_GT(sourceSize, 0);
  ASSERT_EQ(docWritePlaylistRows(s, doc_.playlists, 1), 1);
  ASSERT_EQ(docWriteCounters(&doc_, s), 1);
  // The end of the three records and the start of the block. It serves twice: to find the block
  // when reading, and to check that the last reader stopped exactly there.
  const int32_t blockAt = gxTell(s);
  ASSERT_GT(gxFVBWriteHeader(s, DOC_COUNTER_FVB_ID), 0);
  gxClose(s);

  DOCUMENTSTR back = {};
  // The second document borrows the fixture's pool, so it must not free it, and what it reads into
  // it must be released before TearDown does.
  back.pools[0] = doc_.pools[0];
  back.bodyMajor = 8;
  back.bodyEncoding = 1;
  s = gxOpen(path.c_str(), "rb");
  ASSERT_NE(s, nullptr);
  gxSeek(s, blockAt, 0);
  ASSERT_EQ(gxFVBReadHeader(s, DOC_COUNTER_FVB_ID, DOC_COUNTER_FVB_VERSION), 1);
  gxSeek(s, 0, 0);
  EXPECT_EQ(docReadMergeSource(s, &back, sourceSize), 1);
  EXPECT_EQ(docReadPlaylists(s, &back, 1), 1);
  EXPECT_EQ(docReadCounters(&back, 1, s), 1);
  // A reader that took a byte too many or too few would spoil the records after it or end at
  // another position.
  EXPECT_EQ(gxTell(s), blockAt);
  gxFVBCloseHeaders(s, -1);
  gxClose(s);
  EXPECT_EQ(Parts(back.mergeSourceName), u"DSN=x;PWD=\u4E2D|");
  EXPECT_EQ(back.mergeSettings[MRG_SETTING_SAVE_PASSWORD], 1);
  ASSERT_EQ(back.playlistCount, 1);
  EXPECT_EQ(back.playlists[0].sectionCount, 3);
  ASSERT_EQ(back.counterCount, 1);
  EXPECT_EQ(back.counters[0].current, 1LL << 40);
  // TearDown releases the playlists of doc_ alone, so these are released here while the pool still
  // exists.
  plFreePlaylistArray(back.playlists, back.playlistCount);
}

// ---------------------------------------------------------------------------
// Through the body.

// The body of a document at offset 368 of a stream, with the versioned
// block (version 3, which the counters' full values need) behind it.
struct WrittenBody {
  // The whole stream from offset 0, with the room for head and directory in front of the body, so
  // blockAt and DOC_FIRST_SECTION can be used as they are.
  Bytes bytes;
  int32_t blockAt = 0;
};

// Uses the same order as WriteCounters: block created, records written, position taken, block
// written out. The body starts behind the room for the head, which is left without a head here.
WrittenBody WriteBody(DOCUMENTSTR* d) {
  WrittenBody w;
  GXFILE mem = gxOpen(nullptr, "wm");
  EXPECT_EQ(gxFVBCreate(mem, DOC_COUNTER_FVB_ID, DOC_COUNTER_FVB_VERSION), 1);
  gxSeek(mem, DOC_FIRST_SECTION, SEEK_SET);
  EXPECT_EQ(docWriteBody(d, mem, 0), 1);
  w.blockAt = gxTell(mem);
  EXPECT_GT(gxFVBWriteHeader(mem, DOC_COUNTER_FVB_ID), 0);
  // Contents measures by the current position, so the stream must stand at its end or bytes would
  // be missing.
  gxSeek(mem, 0, SEEK_END);
  w.bytes = Contents(mem);
  gxClose(mem);
  docClearUsedMarks(d);
  return w;
}

// Loads the block first and then goes back to the body, as the counters need it. If the block
// cannot be read, the body is not tried, and the stream is closed in either case.
bool ReadBody(DOCUMENTSTR* d, const WrittenBody& w) {
  GXFILE in = gxOpenMem(w.bytes.data(), uint32_t(w.bytes.size()));
  gxSeek(in, w.blockAt, SEEK_SET);
  bool ok = gxFVBReadHeader(in, DOC_COUNTER_FVB_ID, DOC_COUNTER_FVB_VERSION) == 1;
  gxSeek(in, DOC_FIRST_SECTION, SEEK_SET);
  ok = ok && docReadBody(d, in, u"", 0, 1, 0) == 1;
  gxFVBCloseHeaders(in, -1);
  gxClose(in);
  return ok;
}

TEST_F(DataRecords, ThroughTheBodyWrittenReadAndWrittenAgainByteForByte) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  docResetBodyRecordIO();
  sampledoc::Document doc;
  ASSERT_TRUE(sampledoc::Build(&doc.d));
  DOCUMENTSTR* d = &doc.d;
  GXPOOL* pool = d->pools[0];
  // An ODBC source whose saved password holds units above 255.
  d->mergeSourceName = mrgJoinSourceText(pool, u"DSN=labels;UID=ann;PWD=\u00E9\u4E2D}", u"SELECT * FROM t");
  d->mergeDriver = MRG_DRIVER_ODBC;
  d->mergeSettings[MRG_SETTING_SAVE_PASSWORD] = 1;
  d->previewRecord = 3;
  const int32_t selection[] = {0, 7};
  // The list is filled while the flag is off, so this shows that the record numbers are kept even
  // when they are not in use.
  d->selectOnlyListed = 0;
  d->selectionCount = 2;
  d->selectionList = static_cast<int32_t*>(gxCloneBlock(pool, selection, sizeof selection));
  // Just the name is set here; the kind 2 expected after reading follows from it.
  gxCopyString(d->playlistName, u"BCDAudioPlayList", 261);
  AddSample(pool, d);
  ASSERT_EQ(mrgFindOrAddCounter(d, u"Serial", 1), 0);
  d->counters[0].current = 5000000000LL;
  gxCopyString(d->counters[0].format, u"SN-########", 32);

  const WrittenBody first = WriteBody(d);
  sampledoc::Document back;
  ASSERT_TRUE(ReadBody(&back.d, first));
  // The password comes back whole; holding '}', it is now braced.
  EXPECT_EQ(Parts(back.d.mergeSourceName), u"DSN=labels;UID=ann;PWD={\u00E9\u4E2D}}}|SELECT * FROM t");
  EXPECT_EQ(back.d.mergeSettings[MRG_SETTING_SAVE_PASSWORD], 1);
  EXPECT_EQ(back.d.previewRecord, 3);
  ASSERT_EQ(back.d.selectionCount, 2);
  EXPECT_EQ(back.d.selectionList[1], 7);
  EXPECT_EQ(back.d.playlistKind, 2);
  ASSERT_EQ(back.d.playlistCount, 1);
  EXPECT_EQ(Str(back.d.playlists[0].sections[0].value), u"Mix");
  ASSERT_EQ(back.d.counterCount, 1);
  EXPECT_EQ(back.d.counters[0].current, 5000000000LL);
  EXPECT_EQ(Str(back.d.counters[0].format), u"SN-########");

  const WrittenBody second = WriteBody(&back.d);
  EXPECT_EQ(second.bytes.size(), first.bytes.size());
  // The bytes agree although the password is now braced in memory: in the record it is scrambled,
  // and '}' is 125 + 75 = 200 there, which needs no braces.
  EXPECT_TRUE(second.bytes == first.bytes);
  plFreePlaylistArray(back.d.playlists, back.d.playlistCount);
  // Cleared so that nothing can follow the pointer to the released playlists when the document
  // itself goes away.
  back.d.playlists = nullptr;
  plFreePlaylistArray(d->playlists, d->playlistCount);
  d->playlists = nullptr;
}

// ---------------------------------------------------------------------------
// Damaged records: every reader refuses a record cut short anywhere, shows
// message 2093 and leaves the document's data as it was.

TEST_F(DataRecords, TruncatedRecordsAreRefusedAndChangeNothing) {
  // Valid records of every kind.
  SetSource(MRG_DRIVER_ODBC, u"DSN=x;PWD=ab", u"S");
  doc_.mergeSettings[0] = 1;
  int32_t sourceSize;
  const Bytes source = Write([&](GXFILE s) { return docWriteMergeSource(&doc_, s); }, &sourceSize);
  // Built by hand and not through the document, whose selection stays empty; the check at the end
  // needs that to show that no cut record was taken over.
  Bytes selection;
  P16(selection, 0);
  P32(selection, 2);
  P32(selection, 4);
  P32(selection, 9);
  const Bytes playlists = SampleBytes();
  Bytes counters;
  P32(counters, 0);
  for (int i = 0; i < 4; ++i) P32(counters, 1);
  PText32(counters, u"N");
  PText32(counters, u"");
  Bytes formats;
  PText32(formats, u"##");

  AddSample(doc_.pools[0], &doc_);
  mrgFindOrAddCounter(&doc_, u"Old", 1);
  // The pointers themselves are kept for comparison. They stay the same only if a reader builds
  // its data aside and replaces the document's when the whole record has been read.
  GXSTR sourceBefore = doc_.mergeSourceName;
  PLAYLISTSTR* playlistsBefore = doc_.playlists;
  COUNTERSTR* countersBefore = doc_.counters;

  struct Reader {
    const char* what;
    const Bytes* bytes;
    // The reader is told the full size even for a cut record, as the directory of a damaged file
    // would do.
    std::function<int32_t(GXFILE, int32_t)> read;  // (stream, full size)
  };
  const Reader readers[] = {
      {"merge source", &source, [&](GXFILE s, int32_t n) { return docReadMergeSource(s, &doc_, n); }},
      {"selection", &selection, [&](GXFILE s, int32_t) { return docReadMergeSelection(s, &doc_); }},
      {"playlists", &playlists, [&](GXFILE s, int32_t) { return docReadPlaylists(s, &doc_, 1); }},
      {"counters", &counters, [&](GXFILE s, int32_t) { return docReadCounters(&doc_, 1, s); }},
      {"counter formats", &formats, [&](GXFILE s, int32_t) { return docReadCounterFormats(&doc_, 1, s); }},
  };
  for (const Reader& r : readers) {
    SCOPED_TRACE(r.what);
    const int32_t full = int32_t(r.bytes->size());
    // Every length from 0 to one byte less than the record. The full length is left out, since
    // reading it would succeed and replace the data.
    for (size_t cut = 0; cut < r.bytes->size(); ++cut) {
      // A copy of exactly the bytes left, so the sanitizer sees any overrun.
      std::vector<uint8_t> part(r.bytes->begin(), r.bytes->begin() + long(cut));
      gxScriptClear();
      // One answer for each cut: if it is still pending afterwards, the reader refused without
      // telling the user.
      gxScriptAdd("box 2093 -> 1");
      GXFILE s = gxOpenMem(part.data(), uint32_t(part.size()));
      EXPECT_EQ(r.read(s, full), 0) << "cut at " << cut;
      gxClose(s);
      EXPECT_EQ(gxScriptPending(), 0u) << "no message at cut " << cut;
    }
  }
  EXPECT_EQ(doc_.mergeSourceName, sourceBefore);
  EXPECT_EQ(doc_.playlists, playlistsBefore);
  EXPECT_EQ(doc_.playlistCount, 1);
  EXPECT_EQ(doc_.counters, countersBefore);
  EXPECT_EQ(Str(doc_.counters[0].name), u"Old");
  EXPECT_EQ(doc_.selectionCount, 0);
}

// Each record claims more than its bytes hold. The readers must compare a count with the bytes
// left before they rely on it, show one message and leave the document empty.
TEST_F(DataRecords, CorruptCountsAreRefused) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::function<int32_t(GXFILE)> read;
  };
  Bytes hugeSelection;
  P16(hugeSelection, 1);
  // Read as signed this count is -1, and multiplied by 4 bytes an entry it exceeds 32 bits, so
  // neither a plain upper limit nor a 32-bit size check would catch it.
  P32(hugeSelection, 0xFFFFFFFF);
  Bytes manyRows;  // a table claiming 65,535 rows
  P16(manyRows, 0xFFFF);
  P16(manyRows, 1);
  P16(manyRows, 1);
  PCounted(manyRows, u"256");
  P16(manyRows, 1);
  PCounted(manyRows, u"12");
  P16(manyRows, 0xFFFF);
  Bytes manySections;
  // One below the mark of the current form, so it is the largest section count the older form can
  // state.
  P16(manySections, 0xFFFE);  // older form, 65,534 sections
  P16(manySections, 0);
  Bytes longString;  // a string longer than the record
  P16(longString, 0xFFFF);
  P16(longString, 1);
  P16(longString, 1);
  P16(longString, 0x7FFF);
  const Case cases[] = {
      {"selection count", hugeSelection, [&](GXFILE s) { return docReadMergeSelection(s, &doc_); }},
      {"row count", manyRows, [&](GXFILE s) { return docReadPlaylists(s, &doc_, 1); }},
      {"section count", manySections, [&](GXFILE s) { return docReadPlaylists(s, &doc_, 1); }},
      {"string length", longString, [&](GXFILE s) { return docReadPlaylists(s, &doc_, 1); }},
      {"playlist count", SampleBytes(), [&](GXFILE s) { return docReadPlaylists(s, &doc_, 0xFFFF); }},
      {"counter count", Bytes(148, 0), [&](GXFILE s) { return docReadCounters(&doc_, 0xFFFF, s); }},
      {"merge source size", Bytes(3, 0), [&](GXFILE s) { return docReadMergeSource(s, &doc_, 3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gxScriptClear();
    gxScriptAdd("box 2093 -> 1");
    GXFILE s = gxOpenMem(c.bytes.data(), uint32_t(c.bytes.size()));
    EXPECT_EQ(c.read(s), 0);
    gxClose(s);
    EXPECT_EQ(gxScriptPending(), 0u);
  }
  // One case holds a valid first playlist with a count of 65,535; it too must leave nothing
  // behind, so the playlists are taken over all together or not at all.
  EXPECT_EQ(doc_.playlistCount, 0);
  EXPECT_EQ(doc_.counterCount, 0);
}

TEST_F(DataRecords, FailedWritesReportFailure) {
  SetSource(MRG_DRIVER_TEXT, u"/d/x.txt", u"");
  AddSample(doc_.pools[0], &doc_);
  mrgFindOrAddCounter(&doc_, u"N", 1);
  // The contents do not matter, as nothing is read from it and the stream refuses writes.
  uint8_t store[4];
  GXFILE ro = gxOpenMem(store, sizeof store);  // read-only
  gxScriptClear();
  gxScriptAdd("box 2001 -> 1");
  EXPECT_EQ(docWriteMergeSource(&doc_, ro), 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(docWriteMergeSelection(&doc_, ro), 0);
  // Writers that return a number of items report failure as -1, since 0 is a possible count. Those
  // that return a size in bytes use 0, because even an empty record has some.
  EXPECT_EQ(docWritePlaylistRows(ro, doc_.playlists, 1), -1);
  gxFVBCreate(ro, DOC_COUNTER_FVB_ID, DOC_COUNTER_FVB_VERSION);
  EXPECT_EQ(docWriteCounters(&doc_, ro), -1);
  gxFVBCloseHeaders(ro, -1);
  EXPECT_EQ(docWriteCounterFormats(&doc_, ro), -1);
  gxClose(ro);
  // A merge source too long for the record's 16-bit length is refused.
  std::u16string path(40000, u'p');
  SetSource(MRG_DRIVER_TEXT, path, u"");
  int32_t size;
  Write([&](GXFILE s) { return docWriteMergeSource(&doc_, s); }, &size);
  // 40,000 units are 80,000 bytes, more than the 65,535 a 16-bit length can state. Cut to 16 bits
  // the length would be wrong, so the writer returns 0.
  EXPECT_EQ(size, 0);
}

}  // namespace
