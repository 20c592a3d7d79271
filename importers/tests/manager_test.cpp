// The media manager with the real plug-ins of the program folder: loading,
// the priority walk, playlist and item records with their calculation, the
// filter lists, the item and picture caches and the MP3 disc source.
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../bcdmm/mminternal.h"
#include "bcdmm/bcdmm.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "kvos/utf.h"
#include "mediafiles.h"

namespace {

using namespace mediafiles;

// An unset or empty TMPDIR falls back to /tmp. The result of mkdir is ignored on purpose of reuse:
// a folder left by an earlier run serves again, and tests overwrite their own files in it.
std::string Folder() {
  const char* tmp = getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/mmtest";
  mkdir(dir.c_str(), 0700);
  return dir;
}

std::u16string U(const std::string& s) { return kvos::ToUtf16(s); }
// A null string becomes the text "(null)", so a comparison on a missing field fails with readable
// output instead of reading through a null pointer.
std::string S(const char16_t* s) { return s ? kvos::ToUtf8(s) : std::string("(null)"); }

// Each test gets a freshly started manager. A failed ASSERT in SetUp skips the test body, but
// TearDown still runs, so bcdmmShutdown is also called after a start that failed.
class Manager : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(mmInitFromFolder(KV_BIN_DIR), 1); }
  void TearDown() override { bcdmmShutdown(); }
};

TEST(ManagerLoad, PluginsThatBreakTheContractAreSkipped) {
  // The folder holds one plug-in of type 0 and one that registers
  // nothing: neither is accepted, so the manager does not start.
  EXPECT_EQ(mmInitFromFolder(KV_TEST_PLUGIN_DIR), 0);
  // With no manager the public calls must still answer, with zero or null, rather than reach
  // through the null pointer.
  EXPECT_EQ(mmManager(), nullptr);
  EXPECT_EQ(bcdmmIsAvailable(BCDMM_ANY), 0);
  EXPECT_EQ(bcdmmGetPlaylistAppCount(), 0);
  EXPECT_EQ(bcdmmGetPlaylistFile(u"/x.m3u", -1, 1), nullptr);
}

TEST(ManagerWalk, AscendingPrioritiesEqualOnesInLoadOrder) {
  CBcdMM mm;
  for (int p : {50, 30, 50, 40, -5}) {
    mm.plugins.push_back(new CBcdMMPlugin);
    mm.priorities.push_back(p);
  }
  std::vector<int32_t> order;
  // Both cursors start at -1. The walk then gives priority 30 at index 1, 40 at index 3, and the
  // two 50s at indexes 0 and 2; -5 lies below the starting value.
  int32_t i = -1, p = -1;
  while (mm.NextPluginByPriority(&i, &p)) order.push_back(i);
  EXPECT_EQ(order, (std::vector<int32_t>{1, 3, 0, 2}));  // -5 is never visited
  // The call that ends the walk leaves the index at the number of plug-ins, one past the last
  // valid one.
  EXPECT_EQ(i, 5);
}

TEST_F(Manager, AvailabilityAndFilters) {
  EXPECT_EQ(bcdmmIsAvailable(BCDMM_PLAYLIST_FILES), 1);
  EXPECT_EQ(bcdmmIsAvailable(BCDMM_MEDIA_FILES), 1);
  EXPECT_EQ(bcdmmIsAvailable(4), 1);
  EXPECT_EQ(bcdmmIsAvailable(9), 0);
  EXPECT_EQ(bcdmmGetCDDVDPlaylistHList(0), nullptr);
  GXSTRLIST list{};
  ASSERT_EQ(bcdmmGetPlaylistFileExts(&list), 1);
  ASSERT_GE(list.count, 2u);
  // Entry 0 is the combined filter that joins the patterns; the entries of single formats follow
  // it, which is why the search below starts at 1.
  EXPECT_EQ(S(list.index[0]).rfind("All Playlists (", 0), 0u);
  EXPECT_NE(S(list.index[0]).find("*.m3u;*.pls"), std::string::npos);
  bool generic = false;
  for (uint32_t k = 1; k < list.count; ++k)
    generic |= S(list.index[k]) == "Generic M3U/PLS Playlist File (*.m3u;*.pls) (*.m3u;*.pls)";
  EXPECT_TRUE(generic);
  GXSTRLIST media{};
  ASSERT_EQ(bcdmmGetMediaItemExts(&media), 1);
  EXPECT_NE(S(media.index[0]).find("*.mp3"), std::string::npos);
  gxStrListFree(&list);
  gxStrListFree(&media);
}

// Callers own the filter lists they get and free them; the manager's own
// lists must survive that, call after call, without a block freed twice.
TEST_F(Manager, FilterListsHandedOutAreTheCallersToFree) {
  // Both getters share one signature, so the same ownership checks run over the playlist list and
  // the media list.
  for (auto get : {bcdmmGetPlaylistFileExts, bcdmmGetMediaItemExts}) {
    GXSTRLIST first{};
    ASSERT_EQ(get(&first), 1);
    ASSERT_GE(first.count, 1u);
    // The text is copied out because the list that holds it is freed on the next line.
    const std::string head = S(first.index[0]);
    gxStrListFree(&first);
    for (int round = 0; round < 3; ++round) {
      GXSTRLIST again{};
      ASSERT_EQ(get(&again), 1);
      ASSERT_GE(again.count, 1u);
      EXPECT_EQ(S(again.index[0]), head);
      gxStrListFree(&again);
    }
    // After the reset the getter has to build its list anew, and the result must begin with the
    // same entry as before.
    bcdmmReset(0);  // drops the manager's lists: each block is freed once
    GXSTRLIST rebuilt{};
    ASSERT_EQ(get(&rebuilt), 1);
    EXPECT_EQ(S(rebuilt.index[0]), head);
    gxStrListFree(&rebuilt);
  }
}

TEST_F(Manager, M3uPlaylistRecordIsCalculatedFromItsTracks) {
  const std::string dir = Folder() + "/m3u";
  mkdir(dir.c_str(), 0700);
  mkdir((dir + "/music").c_str(), 0700);
  mkdir((dir + "/lists").c_str(), 0700);
  ASSERT_TRUE(Write(dir + "/music/a.mp3", Song("One", "Band", "First", 5745)));   // 150 s
  ASSERT_TRUE(Write(dir + "/music/b.mp3", Song("Two", "Band", "Second", 4020)));  // 105 s
  // Two of these lines count: the first path needs its blanks trimmed, its backslashes turned and
  // its folder resolved against lists, and the second is absolute. The missing file and the text
  // file are dropped without failing the list.
  ASSERT_TRUE(WriteText(dir + "/lists/party.mix.m3u",
                        "#EXTM3U\n  ..\\music\\a.mp3  \n\n# comment\n" + dir + "/music/b.mp3\nmissing.mp3\n"
                        "notes.txt\n"));
  // The last argument 0 leaves the totals uncalculated, so bcdmmCalcPlaylist is called separately
  // below; the PLS test passes 1 and finds them filled in at once.
  MMPLAYLISTSTR* rec = bcdmmGetPlaylistFile(U(dir + "/lists/party.mix.m3u").c_str(), -1, 0);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->kind, 0);
  EXPECT_EQ(rec->marker, 0);
  EXPECT_EQ(rec->count, 2);
  // The title ends at the first dot of the file name, not at the extension: party.mix.m3u gives
  // "party".
  EXPECT_EQ(S(rec->title), "party");
  EXPECT_EQ(bcdmmCalcPlaylist(rec), 1);
  EXPECT_EQ(S(rec->artist), "Band");
  EXPECT_EQ(S(rec->title), "party");  // the list's own title stays
  // 150 s and 105 s add up to 255 s, which is 4:15.
  EXPECT_EQ(S(rec->playtime), "4:15");
  EXPECT_EQ(S(rec->type), "Rock");
  MMITEMSTR* first = bcdmmGetPlaylistItem(rec, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(S(first->title), "One");
  EXPECT_EQ(S(first->album), "First");
  EXPECT_EQ(S(first->playtime), "2:30");
  EXPECT_EQ(S(first->filename), dir + "/music/a.mp3");
  EXPECT_EQ(first->reserved, nullptr);
  // With a count of 2 the valid indexes are 0 and 1; an index past either end gives null.
  EXPECT_EQ(bcdmmGetPlaylistItem(rec, 2), nullptr);
  EXPECT_EQ(bcdmmGetPlaylistItem(rec, -1), nullptr);
  EXPECT_EQ(bcdmmFreePlaylist(rec), 1);
  EXPECT_EQ(bcdmmFreePlaylist(nullptr), 0);
}

TEST_F(Manager, PlsEntriesAndEmptyPlaylistValues) {
  const std::string dir = Folder() + "/pls";
  mkdir(dir.c_str(), 0700);
  ASSERT_TRUE(Write(dir + "/a.mp3", Song("A", "X", "Alb", 100)));
  ASSERT_TRUE(Write(dir + "/c.mp3", Song("C", "Y", "Alb", 100)));
  // File2 is absent although three entries are announced. The gap is skipped, so the record counts
  // 2 items.
  ASSERT_TRUE(WriteText(dir + "/list.pls", "[playlist]\nNumberOfEntries=3\nFile1=a.mp3\nFile3=c.mp3\nTitle1=x\n"));
  ASSERT_TRUE(WriteText(dir + "/zero.pls", "[playlist]\nNumberOfEntries=0\nFile1=a.mp3\n"));
  MMPLAYLISTSTR* rec = bcdmmGetPlaylistFile(U(dir + "/list.pls").c_str(), -1, 1);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->count, 2);
  // The tracks name X and Y, and artists that differ are replaced by this fixed text; the shared
  // genre is kept.
  EXPECT_EQ(S(rec->artist), "Various Artists");
  EXPECT_EQ(S(rec->type), "Rock");
  bcdmmFreePlaylist(rec);
  // A count far above the keys present: the File keys there, in the order
  // of their numbers up to the count (no leading zeros, none beyond it).
  ASSERT_TRUE(WriteText(dir + "/big.pls",
                        "[playlist]\nFile999999=c.mp3\nNumberOfEntries=999999\nFile02=c.mp3\nFile1000000=a.mp3\n"
                        "File2=a.mp3\nFileX=a.mp3\n"));
  rec = bcdmmGetPlaylistFile(U(dir + "/big.pls").c_str(), -1, 1);
  ASSERT_NE(rec, nullptr);
  ASSERT_EQ(rec->count, 2);
  // File2 comes before File999999 although it stands later in the text. File02 has a leading zero,
  // File1000000 exceeds the count of 999999 and FileX has no number, so none of them adds an item.
  EXPECT_EQ(S(bcdmmGetPlaylistItem(rec, 0)->filename), dir + "/a.mp3");
  EXPECT_EQ(S(bcdmmGetPlaylistItem(rec, 1)->filename), dir + "/c.mp3");
  bcdmmFreePlaylist(rec);
  // NumberOfEntries=0 is read as M3U: its lines name no file.
  rec = bcdmmGetPlaylistFile(U(dir + "/zero.pls").c_str(), -1, 1);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->count, 0);
  // A list without tracks gets the same artist text as one with differing artists, while its type
  // stays empty.
  EXPECT_EQ(S(rec->artist), "Various Artists");
  EXPECT_EQ(S(rec->title), "zero");
  EXPECT_EQ(S(rec->playtime), "0:00");
  EXPECT_EQ(S(rec->type), "");
  bcdmmFreePlaylist(rec);
}

TEST_F(Manager, ItemTitleFromFileNameAndCacheDroppedWhenFileChanges) {
  const std::string dir = Folder() + "/items";
  mkdir(dir.c_str(), 0700);
  const std::string path = dir + "/Band - Song.mp3";
  // The file has frames but no tag, so artist and title can only come from the name, split at " -
  // ". The play time is 383 frames of 417 bytes at 16000 bytes a second, 9.98 s, rounded to 10.
  ASSERT_TRUE(Write(path, Frames(383)));
  MMITEMSTR* item = bcdmmGetMediaItemFile(-1, U(path).c_str());
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(S(item->artist), "Band");
  EXPECT_EQ(S(item->title), "Song");
  EXPECT_EQ(S(item->playtime), "0:10");
  bcdmmFreeMediaItem(item);
  // The file changes: its cached item goes and the new tags are read.
  ASSERT_TRUE(Write(path, Song("New", "Other", "", 383)));
  // The pair holds access and modification time. Setting a far later one makes the change visible
  // even when both writes fall within the same clock tick.
  struct timeval later[2] = {{2000000000, 0}, {2000000000, 0}};
  ASSERT_EQ(utimes(path.c_str(), later), 0);
  item = bcdmmGetMediaItemFile(-1, U(path).c_str());
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(S(item->title), "New");
  bcdmmFreeMediaItem(item);
  EXPECT_EQ(bcdmmGetMediaItemFile(-1, u"/none/x.ogg"), nullptr);
}

TEST_F(Manager, PictureOfAnMp3IsCopiedIntoItsOwnFile) {
  const std::string dir = Folder() + "/pics";
  mkdir(dir.c_str(), 0700);
  Bytes apic = {0};
  Append(&apic, std::string("image/jpeg"));
  // These bytes end the MIME type, give picture type 3 and end an empty description; the picture
  // data must start right after them.
  apic.insert(apic.end(), {0, 3, 0});
  const Bytes picture = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3, 4, 0xFF, 0xD9};
  Append(&apic, picture);
  Bytes file = Id3v2(3, {Id3Frame(3, "APIC", apic)});
  Append(&file, Frames(10));
  ASSERT_TRUE(Write(dir + "/p.mp3", file));
  ASSERT_TRUE(Write(dir + "/none.mp3", Frames(10)));
  EXPECT_EQ(bcdmmMediaItemImageSupported(U(dir + "/p.mp3").c_str()), 1);
  MMIMAGESTR* image = bcdmmGetMediaItemImage(U(dir + "/p.mp3").c_str());
  ASSERT_NE(image, nullptr);
  ASSERT_NE(image->path, nullptr);
  std::ifstream in(S(image->path), std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The extracted file must hold exactly the picture's bytes, with nothing of the frame around
  // them. It is read before the image record that owns the path is freed.
  EXPECT_EQ(Bytes(got.begin(), got.end()), picture);
  bcdmmFreeMediaItemImage(image);
  EXPECT_EQ(bcdmmGetMediaItemImage(U(dir + "/none.mp3").c_str()), nullptr);
}

struct Recorder : IBcdMM5CDDVDCallback {
  std::vector<int32_t> progress;
  bool stopAt = false;
  int keepAlives = 0;
  void SetStatus(const char16_t*) override {}
  // Returning true asks the scan to stop. With stopAt set, the first two calls return false and
  // the third returns true, so the scan is interrupted after it has begun; otherwise the calls are
  // not even counted.
  bool KeepAlive() override { return stopAt && ++keepAlives > 2; }
  bool Ask() override { return true; }
  void SetProgress(int32_t p) override { progress.push_back(p); }
};

TEST_F(Manager, Mp3DiscGathersFilesFolderByFolder) {
  const std::string root = Folder() + "/disc";
  mkdir(root.c_str(), 0700);
  mkdir((root + "/A").c_str(), 0700);
  mkdir((root + "/B").c_str(), 0700);
  ASSERT_TRUE(Write(root + "/A/1.mp3", Song("A1", "X", "Y", 10)));
  ASSERT_TRUE(Write(root + "/A/2.mp3", Song("A2", "X", "Y", 10)));
  ASSERT_TRUE(Write(root + "/B/3.mp3", Song("B3", "X", "Y", 10)));
  ASSERT_TRUE(WriteText(root + "/B/readme.txt", "not music"));
  int32_t count = 0;
  // The caller receives an array of references: each source is released and then the array itself
  // is freed with vmFree at the end of the test. The disc pointer picked below is borrowed from it
  // and is valid until then.
  IBcdMM5CDDVD** sources = bcdmmGetCDDVDList(&count);
  ASSERT_NE(sources, nullptr);
  IBcdMM5CDDVD* disc = nullptr;
  for (int32_t i = 0; i < count; ++i) {
    char16_t name[MM5_NAME_CCH] = {};
    sources[i]->GetName(name);
    if (S(name) == "MP3 CD") disc = sources[i];
  }
  ASSERT_NE(disc, nullptr);
  Recorder callback;
  IBcdMM5PlaylistList* found = disc->GetPlaylists(U(root + "/").c_str(), nullptr, 0, &callback);
  ASSERT_NE(found, nullptr);
  ASSERT_EQ(found->GetCount(), 1);
  IBcdMM5Playlist* playlist = found->GetPlaylist(0);
  found->Release();  // the playlist stays alive through its own reference
  MMPLAYLISTSTR* rec = bcdmmGetPlaylist(playlist);
  // The record is used after this release, so it must not depend on the caller's reference to the
  // playlist.
  playlist->Release();
  ASSERT_EQ(rec->count, 3);
  std::vector<std::string> titles;
  for (int i = 0; i < 3; ++i) titles.push_back(S(bcdmmGetPlaylistItem(rec, i)->title));
  EXPECT_EQ(titles, (std::vector<std::string>{"A1", "A2", "B3"}));
  bcdmmFreePlaylist(rec);
  // Entries of the root: ".", "..", "A", "B": four shares of 25.
  ASSERT_FALSE(callback.progress.empty());
  EXPECT_EQ(callback.progress.front(), 0);
  // Progress may repeat a value but must not fall back.
  for (size_t i = 1; i < callback.progress.size(); ++i) EXPECT_GE(callback.progress[i], callback.progress[i - 1]);
  EXPECT_EQ(callback.progress.back(), 100);
  // A stopped scan gives no playlist.
  Recorder stopper;
  stopper.stopAt = true;
  found = disc->GetPlaylists(U(root + "/").c_str(), nullptr, 0, &stopper);
  // A stopped scan still returns a list object, an empty one, which has to be released like any
  // other.
  EXPECT_EQ(found->GetCount(), 0);
  found->Release();
  for (int32_t i = 0; i < count; ++i) sources[i]->Release();
  vmFree(sources);
}

}  // namespace
