// The MUSICMATCH importer against a test accessor library
// (plugins/fakeaccessor.cpp): when it offers itself, the binding of the
// accessor, the playlist folder's tree, playlist files, tracks, pictures
// and what a failing accessor leaves.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "fakenotify.h"
#include "kvos/utf.h"
#include "musicmatch.h"
#include "win32/registry.h"

namespace {

using namespace musicmatch;

std::string U8(const std::u16string& s) { return kvos::ToUtf8(s); }

class MusicmatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/mmjbXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    cwd_ = cwd;
    for (const char* sub : {"/reg", "/player", "/scratch", "/lists"}) ASSERT_EQ(mkdir((dir_ + sub).c_str(), 0700), 0);
    setenv("KV_SYSTEM_REGISTRY_DIR", (dir_ + "/reg").c_str(), 1);
    setenv("KV_FAKE_MM_WORK", (dir_ + "/scratch").c_str(), 1);
    setenv("KV_FAKE_MM_PLAYLISTS", (dir_ + "/lists").c_str(), 1);
    setenv("KV_FAKE_MM_LOG", (dir_ + "/log.txt").c_str(), 1);
    accessorFailed = false;
  }
  void TearDown() override {
    accessorFailed = false;
    ASSERT_EQ(chdir(cwd_.c_str()), 0);
    unsetenv("KV_SYSTEM_REGISTRY_DIR");
    ASSERT_EQ(std::system(("rm -rf '" + dir_ + "'").c_str()), 0);
  }
  static void SetMachineValue(const char16_t* key, const char16_t* name, DWORD type, const std::u16string& text) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, 0, nullptr, &k, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(k, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                             DWORD((text.size() + 1) * 2)),
              ERROR_SUCCESS);
    RegCloseKey(k);
  }
  // The player at folder, its accessor library of that variant (a major
  // version, or "nodestroy") copied in.
  void InstallPlayer(const std::string& folder, const std::string& variant) {
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "' && cp '" KV_TEST_ACCESSOR_DIR "/v" + variant +
                           "/accessor.so' '" + folder + "/'")
                              .c_str()),
              0);
    SetMachineValue(u"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\MMJB.exe", u"Path", REG_SZ,
                    kvos::ToUtf16(folder));
  }
  std::string Log() {
    std::ifstream in(dir_ + "/log.txt");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::string dir_, cwd_;
};

TEST_F(MusicmatchTest, OffersItselfOnlyWithAPlayerAndAnAccessorItLoads) {
  struct Case {
    const char* what;
    const char* library;  // the accessor's variant; null: no player entry; "": an entry without the library
    const char* browser;  // the browser version text, or null for none
    size_t folderLength;  // 0: the folder as it is
    bool refuse;          // Create makes no accessor
    bool offered;
  } const cases[] = {
      {"no player", nullptr, nullptr, 0, false, false},
      {"a player", "1", nullptr, 0, false, true},
      {"an accessor of version 10", "10", nullptr, 0, false, false},
      {"an accessor without a version record", "0", nullptr, 0, false, true},
      {"an accessor without Destroy", "nodestroy", nullptr, 0, false, false},
      {"an accessor whose Create makes none", "1", nullptr, 0, true, false},
      {"no accessor library", "", nullptr, 0, false, false},
      {"browser 6", "1", "6.0.2900.2180", 0, false, true},
      {"browser 7", "1", "7.0.5730.13", 0, false, false},
      {"browser 9", "1", "9", 0, false, false},
      // The folder, the library's name and two more characters fit in 260.
      {"a folder of 247 characters", "1", nullptr, 247, false, true},
      {"a folder of 248 characters", "1", nullptr, 248, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(std::system(("rm -rf '" + dir_ + "/reg/'* '" + dir_ + "/p'*").c_str()), 0);
    std::string folder = dir_ + "/player1";
    if (c.folderLength) folder = dir_ + "/p" + std::string(c.folderLength - dir_.size() - 2, 'x');
    if (c.library && c.library[0]) InstallPlayer(folder, c.library);
    if (c.library && !c.library[0])
      SetMachineValue(u"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\MMJB.exe", u"Path", REG_SZ,
                      kvos::ToUtf16(dir_ + "/scratch"));
    if (c.refuse) setenv("KV_FAKE_MM_REFUSE", "1", 1);
    if (c.browser)
      SetMachineValue(u"SOFTWARE\\Microsoft\\Internet Explorer", u"Version", REG_SZ, kvos::ToUtf16(c.browser));
    {
      FakeNotify notify;
      EXPECT_TRUE(mmInit(&notify));
      unsetenv("KV_FAKE_MM_REFUSE");
      EXPECT_EQ(notify.applications.size(), c.offered ? 1u : 0u);
      EXPECT_EQ(notify.mediaFiles.size(), c.offered ? 1u : 0u);
      EXPECT_EQ(notify.playlistFiles.size(), c.offered ? 1u : 0u);
    }
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(cwd, cwd_);  // the current folder is back
    EXPECT_FALSE(accessorFailed);
  }
  // A browser version that is no text does not count.
  ASSERT_EQ(std::system(("rm -rf '" + dir_ + "/reg/'*").c_str()), 0);
  InstallPlayer(dir_ + "/player1", "1");
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Internet Explorer", 0, nullptr, 0, 0, nullptr,
                            &k, nullptr),
            ERROR_SUCCESS);
  const DWORD nine = 9;
  RegSetValueExW(k, u"Version", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&nine), 4);
  RegCloseKey(k);
  EXPECT_FALSE(mmIsBrowserTooNew());
  EXPECT_EQ(mmModuleMajorVersion(KV_TEST_ACCESSOR_DIR "/v10/accessor.so"), 10);
  EXPECT_EQ(mmModuleMajorVersion(KV_TEST_ACCESSOR_DIR "/v0/accessor.so"), -1);
  EXPECT_EQ(mmModuleMajorVersion(dir_ + "/reg/machine.reg"), -1);

  // A FIFO or a device where the library should be is no library: the
  // importer offers nothing and is not held waiting for a writer.
  const std::string fifoPlayer = dir_ + "/fifoplayer";
  ASSERT_EQ(mkdir(fifoPlayer.c_str(), 0700), 0);
  const std::string devicePlayer = dir_ + "/deviceplayer";
  ASSERT_EQ(mkdir(devicePlayer.c_str(), 0700), 0);
  ASSERT_EQ(mkfifo((fifoPlayer + "/" + kAccessorFile).c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", (devicePlayer + "/" + kAccessorFile).c_str()), 0);
  for (const std::string& folder : {fifoPlayer, devicePlayer}) {
    SCOPED_TRACE(folder);
    SetMachineValue(u"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\MMJB.exe", u"Path", REG_SZ,
                    kvos::ToUtf16(folder));
    FakeNotify notify;
    EXPECT_TRUE(mmInit(&notify));
    EXPECT_TRUE(notify.applications.empty());
    EXPECT_FALSE(accessorFailed);
  }
  EXPECT_EQ(mmModuleMajorVersion(fifoPlayer + "/" + kAccessorFile), -1);
  EXPECT_EQ(mmModuleMajorVersion("/dev/zero"), -1);
}

TEST_F(MusicmatchTest, PlaylistFolderTracksAndPictures) {
  InstallPlayer(dir_ + "/player", "1");
  for (const char* name : {"Road.m3u", "Party.m3u", "notes.txt", "Mix.2009.M3U"}) std::ofstream(dir_ + "/lists/" + name) << "";
  std::ofstream(dir_ + "/lists/Party.m3u") << "#EXTM3U\r\n#EXTINF:200,Band - Song\r\nsong.mp3\r\n\r\n"
                                           << "   /abs/x.mp3  \nsub/../y.wav\n" << std::string(300, 'z') << ".mp3\n";
  {
    FakeNotify notify;
    ASSERT_TRUE(mmInit(&notify));
    ASSERT_EQ(notify.applications.size(), 1u);
    IBcdMM5Application* app = notify.applications[0];
    GXHLIST* tree = gxInitHList(0);
    ASSERT_TRUE(app->FillTree(tree));
    GXHLISTITEM* top = gxGetHListRoot(tree);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(U8(top->text), "Playlists");
    EXPECT_EQ(top->data, -1);
    std::vector<std::string> names;
    for (GXHLISTITEM* i = top->firstChild; i; i = i->nextSibling) names.push_back(U8(i->text));
    EXPECT_EQ(names, (std::vector<std::string>{"Mix.2009.M3U", "Party.m3u", "Road.m3u"}));
    // Choosing one asks the media manager for that file.
    IBcdMM5Playlist* none = nullptr;
    EXPECT_TRUE(app->GetPlaylist(top->firstChild->nextSibling->data, &none, true, -1));
    EXPECT_TRUE(app->GetPlaylist(-1, &none, true, -1));
    EXPECT_EQ(none, nullptr);
    ASSERT_EQ(notify.asked.size(), 1u);
    EXPECT_EQ(U8(notify.asked[0]), dir_ + "/lists/Party.m3u");
    app->FreeTree(tree);
    gxFreeHList(tree);

    // The file itself: comments and empty lines skipped, relative names
    // joined to its folder, a long line in pieces.
    notify.asked.clear();
    IBcdMM5Playlist* p = nullptr;
    ASSERT_TRUE(notify.playlistFiles[0]->GetPlaylist(kvos::ToUtf16(dir_ + "/lists/Party.m3u").c_str(), &p, false, -1));
    ASSERT_NE(p, nullptr);
    char16_t text[256];
    ASSERT_TRUE(p->GetField(MM5_FIELD_TITLE, text, 256));
    EXPECT_EQ(U8(text), "Party");
    std::vector<std::string> asked;
    for (const std::u16string& a : notify.asked) asked.push_back(U8(a));
    // (The first piece of the long line is too long a path to be asked.)
    EXPECT_EQ(asked, (std::vector<std::string>{dir_ + "/lists/song.mp3", "/abs/x.mp3", dir_ + "/lists/y.wav",
                                               dir_ + "/lists/" + std::string(45, 'z') + ".mp3"}));
    int32_t count = 0;
    ASSERT_TRUE(p->GetCount(&count));
    EXPECT_EQ(count, 5);  // no importer takes them: the entries stay
    IBcdMM5MediaItem* item = nullptr;
    EXPECT_TRUE(p->GetItem(0, &item));
    EXPECT_EQ(item, nullptr);
    p->Release();
    IBcdMM5Playlist* dotted = nullptr;
    ASSERT_TRUE(notify.playlistFiles[0]->GetPlaylist(kvos::ToUtf16(dir_ + "/lists/Mix.2009.M3U").c_str(), &dotted,
                                                     false, -1));
    ASSERT_TRUE(dotted->GetField(MM5_FIELD_TITLE, text, 256));
    EXPECT_EQ(U8(text), "Mix.2009");
    dotted->Release();
    IBcdMM5Playlist* missing = nullptr;
    EXPECT_TRUE(notify.playlistFiles[0]->GetPlaylist(u"/nowhere/a.m3u", &missing, false, -1));
    EXPECT_EQ(missing, nullptr);

    // A track loads on its first field other than its file name, asked of
    // the accessor with the work folder current.
    IBcdMM5MediaFile* files = notify.mediaFiles[0];
    const std::u16string song = kvos::ToUtf16(dir_ + "/Album One/First Song.mp3");
    ASSERT_TRUE(files->GetMediaItem(song.c_str(), &item, false));
    uint32_t size = 0;
    EXPECT_FALSE(item->GetFieldSize(MM5_FIELD_TITLE, &size));
    ASSERT_TRUE(item->GetField(MM5_FIELD_FILENAME, text, 256));
    EXPECT_FALSE(item->GetFieldSize(MM5_FIELD_TITLE, &size));
    struct Field {
      const char16_t* name;
      const char* value;
    } const fields[] = {{MM5_FIELD_TITLE, "First Song"}, {MM5_FIELD_ALBUM, "Album One"},
                        {MM5_FIELD_ARTIST, "Fake Artist"}, {MM5_FIELD_TYPE, "scratch"}, {MM5_FIELD_PLAYTIME, "3:07"}};
    for (const Field& f : fields) {
      ASSERT_TRUE(item->GetField(f.name, text, 256)) << f.value;
      EXPECT_EQ(U8(text), f.value);
    }
    item->Release();
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(cwd, cwd_);

    // Pictures: the accessor's file named in full, removed with the image.
    IBcdMM5MediaItemImage* image = nullptr;
    ASSERT_TRUE(files->GetMediaItemImage(u"/music/plain.mp3", &image));
    EXPECT_EQ(image, nullptr);
    ASSERT_TRUE(files->GetMediaItemImage(u"/music/with pic.mp3", &image));
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->GetImageFile(text));
    EXPECT_EQ(U8(text), dir_ + "/scratch/covers/with pic.jpg");
    struct stat st;
    EXPECT_EQ(stat(U8(text).c_str(), &st), 0);
    image->Release();
    EXPECT_NE(stat(U8(text).c_str(), &st), 0);
    EXPECT_EQ(Log(), "");
  }
  // The last object gone, the accessor was destroyed.
  EXPECT_EQ(Log(), "destroyed\n");
}

TEST_F(MusicmatchTest, AnAccessorThatThrowsStopsTheImporter) {
  InstallPlayer(dir_ + "/player", "1");
  {
    FakeNotify notify;
    ASSERT_TRUE(mmInit(&notify));
    ASSERT_EQ(notify.mediaFiles.size(), 1u);
    IBcdMM5MediaItem* item = nullptr;
    ASSERT_TRUE(notify.mediaFiles[0]->GetMediaItem(u"/music/throw.mp3", &item, false));
    char16_t text[256];
    EXPECT_FALSE(item->GetField(MM5_FIELD_TITLE, text, 256));
    EXPECT_TRUE(accessorFailed);
    // From now on nothing answers.
    EXPECT_FALSE(item->GetField(MM5_FIELD_FILENAME, text, 256));
    EXPECT_FALSE(notify.mediaFiles[0]->SupportsImages());
    IBcdMM5MediaItem* other = nullptr;
    EXPECT_FALSE(notify.mediaFiles[0]->GetMediaItem(u"/music/a.mp3", &other, true));
    EXPECT_EQ(other, nullptr);
    GXHLIST* tree = gxInitHList(0);
    EXPECT_FALSE(notify.applications[0]->FillTree(tree));
    gxFreeHList(tree);
    char16_t name[MM5_NAME_CCH];
    EXPECT_TRUE(notify.applications[0]->GetName(name));
    item->Release();
    // A new start is refused while the failure stands.
    FakeNotify again;
    EXPECT_TRUE(mmInit(&again));
    EXPECT_TRUE(again.applications.empty());
  }
  // The failed accessor is not called again, not even to destroy it.
  EXPECT_EQ(Log(), "");
}

}  // namespace
