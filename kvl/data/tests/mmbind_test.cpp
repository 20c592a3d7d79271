// The designer's binding to the media manager: the forwarders without it,
// a library that lacks a function, the real media manager of the program
// folder, and the designer's own folder playlists.
#include "data/mmbind.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gxmemman/strings.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"

// Checks the playlist calls in three states: nothing bound, a bind that fails, and the real
// library bound and shut down again. The binding is state shared by the whole process, so the
// order counts: the first test asserts that nothing is bound, and the third ends with a shutdown
// that unbinds, leaving the folder test to run on the designer's own code.
extern const GXRESTABLE gxres_kvl;

namespace {

// The result of mkdir is ignored, so a folder left by an earlier run is reused with whatever it
// still holds.
std::string Tmp(const char* name) {
  const char* t = getenv("TMPDIR");
  std::string dir = std::string(t && *t ? t : "/tmp") + "/" + name;
  mkdir(dir.c_str(), 0700);
  return dir;
}

// A failed ASSERT returns from this helper only; the calling test carries on without the file.
void Touch(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Null becomes "(null)", so a comparison with "" passes only for a string that exists and is
// empty.
std::string S(const char16_t* s) { return s ? kvos::ToUtf8(s) : "(null)"; }

TEST(MediaManagerBinding, ForwardersAnswerNothingWhileUnbound) {
  ASSERT_EQ(plMediaManagerBound(), 0);
  GXSTRLIST list{};
  EXPECT_EQ(bcdmmIsAvailable(0), 0);
  EXPECT_EQ(bcdmmGetPlaylistApplications(&list), 0);
  EXPECT_EQ(bcdmmGetPlaylistFile(u"/x.m3u", -1, 0), nullptr);
  int32_t count = 7;
  EXPECT_EQ(bcdmmGetCDDVDList(&count), nullptr);
  EXPECT_EQ(bcdmmFreePlaylist(nullptr), 0);
  EXPECT_EQ(plPlaylistKind(nullptr), 2);
  // Shutdown reports success even with nothing bound.
  EXPECT_EQ(bcdmmShutdown(), 1);
}

TEST(MediaManagerBinding, LibraryWithoutEveryFunctionIsUnloaded) {
  // An importer plug-in is a library, but not the media manager.
  EXPECT_EQ(plBindMediaManager(KV_BIN_DIR "/bcdmm_generic.so"), 0);
  EXPECT_EQ(plMediaManagerBound(), 0);
  EXPECT_EQ(plBindMediaManager(KV_BIN_DIR "/no-such-library.so"), 0);
}

TEST(MediaManagerBinding, RealMediaManagerServesPlaylistFiles) {
  ASSERT_EQ(plBindMediaManager(KV_BIN_DIR "/bcdmm.so"), 1);
  EXPECT_EQ(bcdmmIsAvailable(2), 1);
  const std::string dir = Tmp("bind");
  Touch(dir + "/list.m3u", "#EXTM3U\nnothing-here.mp3\n");
  MMPLAYLISTSTR* rec = bcdmmGetPlaylistFile(kvos::ToUtf16(dir + "/list.m3u").c_str(), -1, 1);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->marker, 0);
  // Kind 2 is also the answer for a null record above; only the designer's own folder list below
  // gives 1.
  EXPECT_EQ(plPlaylistKind(rec), 2);
  EXPECT_EQ(S(rec->title), "list");
  EXPECT_EQ(bcdmmFreePlaylist(rec), 1);
  EXPECT_EQ(bcdmmShutdown(), 1);
  EXPECT_EQ(plMediaManagerBound(), 0);
}

TEST(FolderPlaylist, EntriesOfAFolderWithoutTheMediaManager) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  const std::string dir = Tmp("folderlist");
  mkdir((dir + "/sub").c_str(), 0700);
  Touch(dir + "/a.txt", std::string(1500, 'x'));
  std::vector<int32_t> progress;
  // Records each progress value through a pointer, which must be set before the build starts. With
  // these fixed answers the build runs through to 100.
  struct Progress : IBcdMM5CDDVDCallback {
    std::vector<int32_t>* seen;
    void SetStatus(const char16_t*) override {}
    bool KeepAlive() override { return false; }
    bool Ask() override { return true; }
    void SetProgress(int32_t p) override { seen->push_back(p); }
  } callback;
  callback.seen = &progress;
  MMPLAYLISTSTR* rec = plBuildFolderPlaylist(kvos::ToUtf16(dir).c_str(), nullptr, 0, &callback);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->kind, 1);
  EXPECT_EQ(plPlaylistKind(rec), 1);
  EXPECT_EQ(S(rec->title), "[Untitled]");
  EXPECT_EQ(bcdmmCalcPlaylist(rec), 1);
  // ".", "..", "a.txt" and "sub": every entry the listing gives.
  ASSERT_EQ(rec->count, 4);
  // The listing's order is not assumed: entries are recognised by title, and the flags prove that
  // both turned up.
  bool file = false, folder = false;
  for (int32_t i = 0; i < rec->count; ++i) {
    MMITEMSTR* item = bcdmmGetPlaylistItem(rec, i);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->marker, 1);
    if (S(item->title) == "a.txt") {
      file = true;
      EXPECT_EQ(S(item->type), "File");
      // 1500 bytes / 1024 = 1.4648, shown with two decimals.
      EXPECT_EQ(S(item->playtime), "1.46 KB");
      EXPECT_EQ(S(item->filename), dir + "/a.txt");
      EXPECT_NE(S(item->reserved), "");
    }
    if (S(item->title) == "sub") {
      folder = true;
      EXPECT_EQ(S(item->type), "Folder");
      EXPECT_EQ(S(item->playtime), "");
    }
    EXPECT_EQ(bcdmmFreeMediaItem(item), 1);  // own items stay with their list
  }
  EXPECT_TRUE(file && folder);
  // With four entries the valid indexes are 0 to 3, so 4 is the first one past the end.
  EXPECT_EQ(bcdmmGetPlaylistItem(rec, 4), nullptr);
  EXPECT_EQ(progress.front(), 0);
  EXPECT_EQ(progress.back(), 100);
  // Returns 1 with no library bound, where a null playlist gave 0: the designer frees its own
  // record.
  EXPECT_EQ(bcdmmFreePlaylist(rec), 1);
  EXPECT_EQ(plBuildFolderPlaylist(u"/no/such/folder", nullptr, 0, nullptr), nullptr);
}

}  // namespace
