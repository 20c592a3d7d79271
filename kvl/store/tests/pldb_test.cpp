// The playlist database: its bytes built by hand from the record layout,
// the 8-bit form read and written back wide, damaged files, the starting
// copy from the program folder, a failed write keeping the old file; and
// the playlist clipboard's text and paste rules.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/clipboard.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "kvos/fileio.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "store/pldb.h"
#include "windows/docio.h"

// Tests the playlist database and clipboard code against files assembled byte by byte in memory,
// so the expected layout does not depend on the writer under test. Small helpers build counted
// strings and numbers, the parser turns the bytes into playlists in a pool, and the results are
// checked directly, written back or passed through the clipboard. A base fixture points the user
// data folder at a temporary directory, and a derived one adds a loaded document for pasting and
// saving. Settings, scripted replies and environment variables outlive a single test, so they are
// put back or cleared afterwards.
extern const GXRESTABLE gxres_kvl;

namespace {

using U16 = std::u16string;

// Little-endian pieces of a database file.
std::string W(uint16_t v) { return {char(v & 0xFF), char(v >> 8)}; }
// The low half goes first, so D(2) gives the bytes 02 00 00 00.
std::string D(uint32_t v) { return W(uint16_t(v)) + W(uint16_t(v >> 16)); }
std::string S(const U16& s) {  // a counted UTF-16 string
  // The count is in UTF-16 units, not bytes, and no terminator follows: u"Ab" becomes 02 00 41 00
  // 62 00.
  std::string b = W(uint16_t(s.size()));
  for (char16_t c : s) b += W(c);
  return b;
}
// Here the count is in bytes, one for each character: "Ab" becomes 02 00 41 62.
std::string N(const std::string& s) { return W(uint16_t(s.size())) + s; }  // a counted 8-bit string

// Title "Ab" and a table "256" of column "12" with one row "x"; then an
// empty playlist.
const std::string kWide = "UDPM" + D(2) +                                                     //
                          W(0xFFFF) + W(1) + W(2) +                                           //
                          S(u"3") + W(0) + S(u"Ab") +                                         //
                          S(u"256") + W(1) + S(u"12") + W(1) + W(1) + S(u"x") +               //
                          W(0xFFFF) + W(1) + W(0);

class PlaylistDB : public ::testing::Test {
 protected:
  // Runs before a derived fixture's own setup, which needs dir_ to exist.
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    pool_ = vpCreatePool(0, 0, 4096, 1024, 1);
    dir_ = kvtest::NewTempDir("pldb");
    // The old value is copied into a string at once, since the pointer from getenv may not survive
    // the setenv below.
    const char* old = std::getenv("XDG_DATA_HOME");
    oldData_ = old ? old : "";
    // Keeps an unset variable apart from one set to an empty string, so that teardown can restore
    // either state exactly.
    hadData_ = old != nullptr;
    setenv("XDG_DATA_HOME", dir_.c_str(), 1);
  }
  void TearDown() override {
    if (hadData_) setenv("XDG_DATA_HOME", oldData_.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    // Replies left over from a test that stopped early must not answer a message box in the next
    // one.
    gxScriptClear();
    vpFreePool(pool_);
  }
  // Lies under the temporary XDG_DATA_HOME, so a test starts with no user database and never
  // touches the real one.
  std::string DBFile() { return dir_ + "/korvaline/playDB"; }

  // Playlists parsed into this pool must be freed before teardown releases the pool itself.
  GXPOOL* pool_ = nullptr;
  std::string dir_, oldData_;
  bool hadData_ = false;
};

TEST_F(PlaylistDB, BytesFollowTheRecordLayoutAndReadBack) {
  // wide starts at 0 and is expected to be 1, so the check passes only if the parser sets it.
  int32_t n = 0, wide = 0;
  PLAYLISTSTR* list = plParsePlaylistDB(kWide.data(), uint32_t(kWide.size()), pool_, &n, &wide);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(wide, 1);
  ASSERT_EQ(list[0].sectionCount, 2);
  EXPECT_EQ(U16(list[0].sections[0].value), u"Ab");
  const PLSECTIONSTR& table = list[0].sections[1];
  ASSERT_EQ(table.columnCount, 1);
  ASSERT_EQ(table.rowCount, 1);
  EXPECT_EQ(U16(table.rows[0].values[0]), u"x");
  EXPECT_EQ(list[1].sectionCount, 0);
  std::string written;
  ASSERT_EQ(plPlaylistDBBytes(list, n, &written), 1);
  // The writer must give back the same bytes, including the second playlist, which has no
  // sections.
  EXPECT_EQ(written, kWide);
  plFreePlaylistArray(list, n);
}

TEST_F(PlaylistDB, AnEightBitDatabaseIsReadAndWrittenBackWide) {
  const std::string narrow = "BDPM" + D(1) + W(0xFFFF) + W(1) + W(2) + N("3") + W(0) + N("Ab") + N("256") + W(1) +
                             N("12") + W(1) + W(1) + N("x");
  // wide starts at 1 here, the opposite of the expected answer, so an untouched variable would
  // fail the check.
  int32_t n = 0, wide = 1;
  PLAYLISTSTR* list = plParsePlaylistDB(narrow.data(), uint32_t(narrow.size()), pool_, &n, &wide);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(wide, 0);
  std::string written;
  ASSERT_EQ(plPlaylistDBBytes(list, n, &written), 1);
  // The narrow file holds only the first playlist. The expected bytes are therefore kWide without
  // its last six, the three 16-bit words of the empty playlist, and with the 32-bit count at
  // offset 4 changed from 2 to 1.
  EXPECT_EQ(written, kWide.substr(0, kWide.size() - 6).replace(4, 4, D(1)));
  plFreePlaylistArray(list, n);
}

TEST_F(PlaylistDB, DamagedBytesGiveAnEmptyList) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The counts that run past the data matter as much as the wrong magic: 9000 rows are announced
  // with no bytes behind them, and the parser has to give up instead of reading on.
  const std::vector<Case> cases = {
      {"no magic", "XDPM" + kWide.substr(4)},
      {"shorter than the head", "UDPM" + W(1)},
      {"no playlists", "UDPM" + D(0)},
      {"a count the bytes cannot hold", "UDPM" + D(0xFFFFFFFF) + W(0)},
      {"cut in a string", kWide.substr(0, kWide.size() - 12)},
      {"a section count past the bytes", "UDPM" + D(1) + W(0xFFFF) + W(1) + W(0xFFFE)},
      {"a row count past the bytes", "UDPM" + D(1) + W(0xFFFF) + W(1) + W(1) + S(u"256") + W(1) + S(u"12") + W(9000)},
  };
  for (const Case& c : cases) {
    // Starts at a value no case expects, which shows that the parser resets the count on failure
    // too.
    int32_t n = 7;
    EXPECT_EQ(plParsePlaylistDB(c.bytes.data(), uint32_t(c.bytes.size()), pool_, &n, nullptr), nullptr) << c.what;
    EXPECT_EQ(n, 0) << c.what;
  }
}

TEST_F(PlaylistDB, TheUsersFileStartsFromTheProgramFoldersCopy) {
  const std::string shipped = kvos::NativePath(plShippedPlaylistDBPath());
  // The test writes to the real program folder, so it stops here rather than overwrite and later
  // delete a file that was already there.
  ASSERT_EQ(::access(shipped.c_str(), F_OK), -1) << shipped << " is there before the test";
  ASSERT_TRUE(kvtest::WriteFile(shipped, kWide));
  // A fixed old time, for access and modification alike, lets the check below tell a preserved
  // time from the time of copying.
  struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, shipped.c_str(), old, 0), 0);
  PLAYDBSTR db{};
  db.pool = pool_;
  plReadPlaylistDB(&db);
  ::unlink(shipped.c_str());
  EXPECT_EQ(db.loaded, 1);
  EXPECT_EQ(db.refresh, 1);
  EXPECT_EQ(db.wide, 1);
  EXPECT_EQ(db.count, 2);
  EXPECT_EQ(kvtest::ReadFile(DBFile()), kWide);
  struct stat st;
  ASSERT_EQ(stat(DBFile().c_str(), &st), 0);
  // The user's copy takes over the modification time of the shipped file, not just its bytes.
  EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);

  // A file that is no database gives an empty list, and is not replaced.
  ASSERT_TRUE(kvtest::WriteFile(DBFile(), "not a database"));
  // The same struct is read into again, so the two playlists from the first read must be dropped:
  // count goes from 2 to 0.
  plReadPlaylistDB(&db);
  EXPECT_EQ(db.count, 0);
  EXPECT_EQ(db.playlists, nullptr);
  EXPECT_EQ(kvtest::ReadFile(DBFile()), "not a database");
  // Without either file the list is empty.
  ::unlink(DBFile().c_str());
  plReadPlaylistDB(&db);
  EXPECT_EQ(db.count, 0);
}

TEST_F(PlaylistDB, AFailedWriteKeepsTheOldDatabase) {
  int32_t n = 0;
  PLAYLISTSTR* list = plParsePlaylistDB(kWide.data(), uint32_t(kWide.size()), pool_, &n, nullptr);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(plWritePlaylistDB(list, 1), 1);
  const std::string first = kvtest::ReadFile(DBFile());
  // Only the first of the two parsed playlists was written, so the file has a count of 1 and lacks
  // the last six bytes of kWide.
  EXPECT_EQ(first, kWide.substr(0, kWide.size() - 6).replace(4, 4, D(1)));
  kvos::TestFailWrites(ENOSPC, 10);
  EXPECT_EQ(plWritePlaylistDB(list, n), 0);
  // The forced error has to be lifted before the later write, which is expected to succeed.
  kvos::TestFailWrites(0);
  EXPECT_EQ(kvtest::ReadFile(DBFile()), first);
  // A failed write must also leave no temporary file beside the database.
  EXPECT_EQ(::access((DBFile() + ".tmp").c_str(), F_OK), -1);
  ASSERT_EQ(plWritePlaylistDB(list, n), 1);
  EXPECT_EQ(kvtest::ReadFile(DBFile()), kWide);
  plFreePlaylistArray(list, n);
}

// The clipboard: a document to paste into.
class PlaylistClipboard : public PlaylistDB {
 protected:
  void SetUp() override {
    PlaylistDB::SetUp();
    // The fixture document is copied into the temporary directory, so saving cannot change the one
    // in the source tree.
    const std::string path = dir_ + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(path, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
    view_ = winLoadDocument(kvos::ToUtf16(path).c_str());
    ASSERT_NE(view_, nullptr);
  }
  void TearDown() override {
    // Teardown runs even when setup failed, so the view may still be null. The document goes
    // first, while the base fixture's state is still in place.
    if (view_) winFreeLoadedDocument(view_);
    PlaylistDB::TearDown();
  }
  // Puts text as another program would.
  static void PutText(const U16& text) {
    // A failed assertion leaves only this helper, not the calling test.
    ASSERT_TRUE(gxOpenClipboard(HWND()));
    gxEmptyClipboard();
    gxCreateClipboardFormat(GXCF_TEXT);
    gxWriteClipboardChars(text.data(), uint32_t(text.size()));
    gxCloseClipboardFormat();
    gxCloseClipboard();
  }
  VIEWSTR* view_ = nullptr;
};

TEST_F(PlaylistClipboard, CopiedTextAndPasteByKind) {
  GXPOOL* pool = view_->document->pools[DOCPOOL_MAIN];
  const std::string bytes = "UDPM" + D(1) + W(0xFFFF) + W(1) + W(3) + S(u"1") + W(0) + S(u"2") + S(u"3") + W(0) +
                            S(u"Mix") + S(u"256") + W(2) + S(u"12") + S(u"9") + W(1) + W(2) + S(u"A \"b\"") +
                            S(u"3:00");
  int32_t n = 0;
  PLAYLISTSTR* list = plParsePlaylistDB(bytes.data(), uint32_t(bytes.size()), pool, &n, nullptr);
  ASSERT_NE(list, nullptr);
  // The number after the colon is the kind, taken from section 1. A plain section is its number in
  // brackets and then its value; a table lists its columns after its number, as in [256:12,9].
  // Cells are quoted and inner quotes doubled, so A "b" becomes "A ""b""".
  EXPECT_EQ(plPlaylistClipboardText(&list[0]),
            U16(u"Korvaline Playlist:2\r\n[PlayListV2]\r\n[1]\r\n2\r\n\r\n[3]\r\nMix\r\n\r\n"
                u"[256:12,9]\r\n\"A \"\"b\"\"\",\"3:00\"\r\n\r\n"));
  ASSERT_EQ(plPutPlaylistOnClipboard(HWND(), &list[0]), 1);

  // Pasted into an audio playlist: the defaults of its kind complete it.
  PLAYLISTSTR slot{};
  ASSERT_EQ(plTakePlaylistFromClipboard(HWND(), view_->document, &slot, PL_KIND_AUDIO), 1);
  PLSECTIONSTR* title = plFindSection(slot.sections, slot.sectionCount, 3);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(U16(title->value), u"Mix");
  // Section 8 is not in the copied playlist, which has only 1, 3 and 256, so finding it shows that
  // the defaults were added.
  EXPECT_NE(plFindSection(slot.sections, slot.sectionCount, 8), nullptr);
  const PLSECTIONSTR* table = plFirstNonEmptySection(slot.sections, slot.sectionCount);
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->rowCount, 1);
  // The column is looked up by its number, because completing the table with defaults may give it
  // another position than in the copied text.
  EXPECT_EQ(U16(table->rows[0].values[plFindColumn(table, 12)]), u"A \"b\"");
  EXPECT_EQ(gxScriptUnscripted(), 0);

  // Headers that name no playlist of the kind are refused with the
  // message, and the slot keeps its playlist.
  PLSECTIONSTR* kept = slot.sections;
  const std::vector<std::pair<U16, int32_t>> refused = {
      {u"Korvaline Playlist:1\r\n[PlayListV2]\r\n[3]\r\nX\r\n", PL_KIND_AUDIO},
      {u"Other Playlist:2\r\n[PlayListV2]\r\n", PL_KIND_AUDIO},
      {u"Korvaline Playlist:2x\r\n", PL_KIND_AUDIO},
      {u"Korvaline Playlist\r\n", PL_KIND_AUDIO},
      {u"", PL_KIND_AUDIO},
  };
  for (const auto& [text, kind] : refused) {
    PutText(text);
    // One reply is queued for each refusal. If none is pending afterwards, the message box did
    // appear and used it up.
    ASSERT_TRUE(gxScriptAdd("box 1660 -> 1"));
    EXPECT_EQ(plTakePlaylistFromClipboard(HWND(), view_->document, &slot, kind), 0) << kvos::ToUtf8(text);
    EXPECT_EQ(gxScriptPending(), 0u) << kvos::ToUtf8(text);
    EXPECT_EQ(slot.sections, kept);
  }
  // The name matches in any case; a data playlist's dialog takes kind 1.
  PutText(u"kORVALINE playlist:1\r\n[PlayListV2]\r\n[3]\r\nDisc\r\n");
  // The slot still holds the audio playlist, so this also covers replacing one kind with another.
  ASSERT_EQ(plTakePlaylistFromClipboard(HWND(), view_->document, &slot, PL_KIND_DATA), 1);
  EXPECT_EQ(U16(plFindSection(slot.sections, slot.sectionCount, 3)->value), u"Disc");
  EXPECT_EQ(gxScriptUnscripted(), 0);
  plClearPlaylist(&slot);
  plFreePlaylistArray(list, n);
}

// The map of documents saved for a playlist, kept by every save of a
// document whose first playlist names one in field 6.
TEST_F(PlaylistClipboard, SavesRememberTheDocumentOfAPlaylist) {
  // A settings store of the test's own for the map.
  gxCfgClose(0);
  ASSERT_TRUE(gxCfgOpen(u"KvlPlaylistMapTest"));
  DOCUMENTSTR* d = view_->document;
  GXPOOL* pool = d->pools[DOCPOOL_MAIN];
  // Builds a single playlist with a title and the given value in field 6. It lives in the
  // document's pool, and the caller frees it with a count of 1.
  auto playlistWith = [&](const U16& id) {
    const std::string bytes = "UDPM" + D(1) + W(0xFFFF) + W(1) + W(2) + S(u"3") + W(0) + S(u"Mix") + S(u"6") + W(0) +
                              S(id);
    int32_t n = 0;
    return plParsePlaylistDB(bytes.data(), uint32_t(bytes.size()), pool, &n, nullptr);
  };
  // The document's own list is set aside and must be put back before the view is freed.
  PLAYLISTSTR* keptList = d->playlists;
  const int32_t keptCount = d->playlistCount;
  PLAYLISTSTR* first = playlistWith(u"ID-77");
  PLAYLISTSTR* second = playlistWith(u"ID-88");
  PLAYLISTSTR* none = playlistWith(u"");
  ASSERT_TRUE(first && second && none);
  static GXCHAR created[] = u"/gifts/Gift Box.kvt";
  const std::string a = dir_ + "/a.kvd", b = dir_ + "/b.kvd";
  // Shows one map entry as "name|file|type". The file is cut after its last slash, since the
  // temporary directory differs between runs; without a slash, npos + 1 wraps to 0 and the whole
  // text stays.
  auto row = [](int32_t n) {
    GXCHAR name[64] = {}, file[261] = {}, type[64] = {};
    const U16 k = kvos::ToUtf16(std::to_string(n));
    gxGetCfgString(u"PlaylistMap", (u"Name" + k).c_str(), u"", name, 64);
    gxGetCfgString(u"PlaylistMap", (u"File" + k).c_str(), u"", file, 261);
    gxGetCfgString(u"PlaylistMap", (u"Type" + k).c_str(), u"", type, 64);
    const std::string f = kvos::ToUtf8(file);
    return kvos::ToUtf8(name) + "|" + f.substr(f.find_last_of('/') + 1) + "|" + kvos::ToUtf8(type);
  };
  // Each step starts from the map the previous one left, so their order matters. The fourth save,
  // for instance, turns entry 0 from b.kvd back to a.kvd and adds entry 1 for the template; the
  // last one reuses entry 1 once its name is cleared, and its type becomes empty.
  struct Step {
    const char* what;
    PLAYLISTSTR* playlist;
    const std::string* target;
    bool created;  // the layout set keeps the path it was made from
    const char* clearName;  // an entry's value cleared before the save
    std::vector<std::string> map;
  } steps[] = {
      {"the first save", first, &a, false, nullptr, {"ID-77|a.kvd|"}},
      {"saved again: the entry is reused", first, &a, false, nullptr, {"ID-77|a.kvd|"}},
      {"saved elsewhere: the same entry names the new file", first, &b, false, nullptr, {"ID-77|b.kvd|"}},
      {"made from a template: its file name too", first, &a, true, nullptr, {"ID-77|a.kvd|", "ID-77|a.kvd|Gift Box.kvt"}},
      {"no value in field 6: the map stays", none, &b, true, nullptr, {"ID-77|a.kvd|", "ID-77|a.kvd|Gift Box.kvt"}},
      {"another value takes the entry left empty", second, &b, false, "Name1",
       {"ID-77|a.kvd|", "ID-88|b.kvd|"}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.clearName) gxWriteCfgString(u"PlaylistMap", kvos::ToUtf16(s.clearName).c_str(), u"");
    d->playlists = s.playlist;
    d->playlistCount = 1;
    d->layoutSet->templatePath = s.created ? created : nullptr;
    GXCHAR target[261] = {};
    const U16 t = kvos::ToUtf16(*s.target);
    // copy adds no terminator; the limit of 260 leaves the last zero of the array in place.
    t.copy(target, 260);
    ASSERT_EQ(winSaveDocument(view_, HWND(), target, 0, 1), 1);
    std::vector<std::string> map;
    const int32_t n = gxGetCfgInt(u"PlaylistMap", u"nItems", 0);
    for (int32_t i = 0; i < n; ++i) map.push_back(row(i));
    EXPECT_EQ(map, s.map);
  }
  // The second playlist is still set from the last step, so there is a value to remember and the
  // call returns 1. An empty field 6 or a playlist count of 0 returns 0.
  EXPECT_EQ(plRememberPlaylistDocument(d), 1);
  d->playlists = none;
  EXPECT_EQ(plRememberPlaylistDocument(d), 0);
  d->playlistCount = 0;
  EXPECT_EQ(plRememberPlaylistDocument(d), 0);
  // The path points to a static array, so it is detached before the document is freed.
  d->layoutSet->templatePath = nullptr;
  d->playlists = keptList;
  d->playlistCount = keptCount;
  plFreePlaylistArray(first, 1);
  plFreePlaylistArray(second, 1);
  plFreePlaylistArray(none, 1);
  gxCfgClose(0);
}

}  // namespace
