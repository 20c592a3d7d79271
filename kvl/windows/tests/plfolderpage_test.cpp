// The playlist editor's folder page on a mount table of the test's own (a
// fixed root and a removable stick holding a folder of small files): the
// drives it shows and when, the rows a choice of the browser adds with
// their fields, the indent option, and Select Media File on an audio row.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "../../../gxmemman/path_internal.h"
#include "../../../importers/tests/mediafiles.h"
#include "data/mmbind.h"
#include "data/playlist.h"
#include "data/plcommands.h"
#include "designs/playlistbind.h"
#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "gxwin/dlgitems.h"
#include "gxwin/filedlg.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "store/pldb.h"
#include "windows/tests/shellboard.h"

namespace fs = std::filesystem;

namespace {

using Strings = std::vector<std::string>;

// A file time in the local zone: 5 March 2024, 14:30.
time_t Afternoon() {
  std::tm t{};
  t.tm_year = 124;
  t.tm_mon = 2;
  t.tm_mday = 5;
  t.tm_hour = 14;
  t.tm_min = 30;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

class PlaylistFolderPage : public ::testing::Test {
 public:
  // The root file system (fixed) and the stick (removable); with a second
  // stick plugged in, that one too.
  void WriteMounts(bool second) {
    std::string table = "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                        "40 22 8:17 / " + stick_ + " rw - vfat /dev/sdb1 rw\n";
    if (second) table += "41 22 8:33 / " + dir_ + "/other rw - vfat /dev/sdc1 rw\n";
    ASSERT_TRUE(kvtest::WriteFile(dir_ + "/mountinfo", table));
    gxpath::SetMountInfoPath(dir_ + "/mountinfo");
  }

 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("plfolder");
    std::remove(kvos::NativePath(plPlaylistDBPath()).c_str());
    stick_ = dir_ + "/stick";
    trip_ = stick_ + "/Trip";
    fs::create_directories(trip_ + "/Extra");
    // Files of 100 and 1,500 bytes, and one more, all of one afternoon.
    ASSERT_TRUE(kvtest::WriteFile(trip_ + "/a.wav", std::string(100, 'a')));
    ASSERT_TRUE(kvtest::WriteFile(trip_ + "/b.mp3", std::string(1500, 'b')));
    ASSERT_TRUE(kvtest::WriteFile(trip_ + "/c.ogg", "c"));
    ASSERT_TRUE(kvtest::WriteFile(trip_ + "/Extra/d.wav", "d"));
    const utimbuf when{Afternoon(), Afternoon()};
    for (const char* f : {"/a.wav", "/b.mp3", "/c.ogg", "/Extra/d.wav", "/Extra", ""})
      ASSERT_EQ(utime((trip_ + f).c_str(), &when), 0) << f;
    WriteDisks();
    WriteMounts(false);
    gxpath::SetSysRoot(dir_);
    const std::string path = dir_ + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(path, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
    ASSERT_TRUE(kvtest::OpenShellBoard(path, u"KVPLFOLDERPAGETEST", &tree_));
    row_ = mfCurrentDesignRow(tree_.view, tree_.set);
    ASSERT_NE(row_, nullptr);
    gxScriptClear();
  }
  void TearDown() override {
    EXPECT_EQ(gxScriptPending(), 0u);
    gxScriptClear();
    gxTraceCapture(false);
    gxTestSetDialogShownHook(nullptr, nullptr);
    if (tree_.board) kvtest::CloseShellBoard(&tree_);
    gxpath::SetMountInfoPath("");
    gxpath::SetSysRoot("");
  }
  // The drives' block devices: the root's fixed, both sticks removable.
  void WriteDisks() {
    struct Disk {
      const char *disk, *part, *removable;
    } const disks[] = {{"sda", "sda1", "0"}, {"sdb", "sdb1", "1"}, {"sdc", "sdc1", "1"}};
    for (const auto& [disk, part, removable] : disks) {
      const std::string d = dir_ + "/sys/devices/block/" + disk;
      fs::create_directories(d + "/" + part);
      ASSERT_TRUE(kvtest::WriteFile(d + "/removable", std::string(removable) + "\n"));
      ASSERT_TRUE(kvtest::WriteFile(d + "/" + part + "/partition", "1\n"));
      fs::create_directories(dir_ + "/sys/class/block");
      std::error_code ignored;
      fs::create_directory_symlink(d + "/" + part, dir_ + "/sys/class/block/" + part, ignored);
      fs::create_directories(dir_ + "/dev");
      ASSERT_TRUE(kvtest::WriteFile(dir_ + "/dev/" + part, ""));
    }
    fs::create_directories(dir_ + "/other");
  }
  DOCUMENTSTR* doc() { return tree_.view->document; }
  // The editor for a design without a playlist, on the folder page of a
  // new data playlist; 1 when confirmed.
  int32_t EditNewDataPlaylist() {
    row_->playlist = -1;
    return plEditPlaylistDialog(tree_.view, tree_.set, PL_KIND_DATA, 5, 0);
  }
  // The bound playlist's rows, each as the values of the given fields.
  std::vector<Strings> Rows(const std::vector<int32_t>& fields) {
    std::vector<Strings> out;
    if (row_->playlist < 0 || row_->playlist >= doc()->playlistCount) return out;
    const PLAYLISTSTR& p = doc()->playlists[row_->playlist];
    const PLSECTIONSTR* t = plFirstNonEmptySection(p.sections, p.sectionCount);
    for (int32_t r = 0; t && r < t->rowCount; ++r) {
      Strings row;
      for (int32_t f : fields) {
        const int32_t c = plFindColumnNoCase(f, t);
        row.push_back(c >= 0 && c < t->rows[r].count && t->rows[r].values[c] ? kvos::ToUtf8(t->rows[r].values[c]) : "");
      }
      out.push_back(row);
    }
    return out;
  }
  std::string Header(int32_t number) {
    const PLAYLISTSTR& p = doc()->playlists[row_->playlist];
    const PLSECTIONSTR* s = plFindSection(p.sections, p.sectionCount, number);
    return s && !s->columnCount && s->value ? kvos::ToUtf8(s->value) : "";
  }
  static Strings BrowserLines() {
    Strings out;
    for (const std::string& l : gxTraceLines())
      if (l.rfind("drive browser: ", 0) == 0 && l.find("drives") != std::string::npos) out.push_back(l.substr(15));
    return out;
  }
  std::string dir_, stick_, trip_;
  kvtest::ShellBoard tree_;
  LABELDESIGNSTR* row_ = nullptr;
};

// The browser shows the removable drives once the page opens, every drive
// after 66, the removable ones again after 67, and the drives again on a
// device change while the page is shown (a stick plugged in meanwhile); a
// device change on another page leaves it alone.
TEST_F(PlaylistFolderPage, DrivesShownOnOpeningOnRequestAndOnADeviceChange) {
  gxTestSetDialogShownHook(
      [](uint32_t id, const GXGENDIALOGSTR*, int32_t, void* user) {
        if (id == PL_DLG_EDITOR) static_cast<PlaylistFolderPage*>(user)->WriteMounts(true);
      },
      this);
  gxTraceCapture(true);
  ASSERT_TRUE(gxScriptAdd("dialog 1127: send 0 537 32768; press 66; send 0 537 32772; press 67; set 24 4; "
                          "send 0 537 32768; ok"));
  ASSERT_EQ(EditNewDataPlaylist(), 1);
  // Every drive as the browser is made, the removable one as the page
  // opens, the stick plugged in since, then every drive (also after the
  // next change, while they are asked for) and the removable ones again.
  EXPECT_EQ(BrowserLines(), (Strings{"2 drives", "1 removable drives", "2 removable drives", "3 drives", "3 drives",
                                     "2 removable drives"}));
}

// The journey of the page: a folder picked on the stick, its entries
// listed, two files added; then the folder row itself (nothing selected)
// and a folder entry before the first row. Each row holds the name, its
// short form, the type, the date, time and size, and the full path; the
// folder's name labels the playlist.
TEST_F(PlaylistFolderPage, FilesAndFoldersChosenInTheBrowserBecomeRows) {
  gxTraceCapture(true);
  // Browser rows in Trip: 0 Extra/, 1 a.wav, 2 b.mp3, 3 c.ogg.
  ASSERT_TRUE(gxScriptAdd(("dialog 1127: text 41 " + trip_ + "; set 41 1; pick 41 2; press 61; ok").c_str()));
  ASSERT_EQ(EditNewDataPlaylist(), 1);
  bool listed = false;
  for (const std::string& l : gxTraceLines()) listed |= l == "drive browser: folder '" + trip_ + "', 4 entries";
  EXPECT_TRUE(listed);
  const std::vector<int32_t> fields = {12, 13, 10, 11, 15, 9, 14};
  EXPECT_EQ(Rows(fields), (std::vector<Strings>{
                              {"a.wav", "a.wav", "File", "3/5/2024", "2:30PM", "100 B", trip_ + "/a.wav"},
                              {"b.mp3", "b.mp3", "File", "3/5/2024", "2:30PM", "1.46 KB", trip_ + "/b.mp3"},
                          }));
  EXPECT_EQ(Header(3), "Trip");
  EXPECT_EQ(plSectionsKind(doc()->playlists[row_->playlist].sections, doc()->playlistCount ? doc()->playlists[row_->playlist].sectionCount : 0), PL_KIND_DATA);

  // Again on this playlist: with nothing selected the folder itself is
  // added (appended), and with row 0 current the folder Extra and the file
  // c.ogg go before it, in the order chosen. The label stays as typed when no name was chosen.
  ASSERT_TRUE(gxScriptAdd(("dialog 1127: text 14 Road; text 41 " + trip_ + "; press 61; set 22 0; set 41 0; pick 41 3; press 61; ok").c_str()));
  ASSERT_EQ(plEditPlaylistDialog(tree_.view, tree_.set, -1, 5, 0), 1);
  EXPECT_EQ(Rows(fields), (std::vector<Strings>{
                              {"Extra", "Extra", "Folder", "3/5/2024", "2:30PM", "", trip_ + "/Extra"},
                              {"c.ogg", "c.ogg", "File", "3/5/2024", "2:30PM", "1 B", trip_ + "/c.ogg"},
                              {"a.wav", "a.wav", "File", "3/5/2024", "2:30PM", "100 B", trip_ + "/a.wav"},
                              {"b.mp3", "b.mp3", "File", "3/5/2024", "2:30PM", "1.46 KB", trip_ + "/b.mp3"},
                              {"Trip", "Trip", "Folder", "3/5/2024", "2:30PM", "", trip_},
                          }));
  EXPECT_EQ(Header(3), "Trip") << "a folder entry chosen names the playlist after its folder again";

  // 62 and 65 delete the current row and every row, as on the other pages.
  ASSERT_TRUE(gxScriptAdd("dialog 1127: set 22 1; press 62; ok"));
  ASSERT_EQ(plEditPlaylistDialog(tree_.view, tree_.set, -1, 5, 0), 1);
  EXPECT_EQ(Rows({12}), (std::vector<Strings>{{"Extra"}, {"a.wav"}, {"b.mp3"}, {"Trip"}}));
  ASSERT_TRUE(gxScriptAdd("dialog 1127: press 65; ok"));
  ASSERT_EQ(plEditPlaylistDialog(tree_.view, tree_.set, -1, 5, 0), 1);
  EXPECT_TRUE(Rows({12}).empty());
}

// The indent option: names of rows further down the folders get two blanks
// per folder; turned off they lose them. It starts on for a playlist whose
// names are indented.
TEST_F(PlaylistFolderPage, TheIndentOptionIndentsNamesByTheirFolders) {
  ASSERT_TRUE(gxScriptAdd(("dialog 1127: text 41 " + trip_ + "; set 41 1; press 61; text 41 " + trip_ +
                           "/Extra; set 41 0; press 61; set 43 1; ok").c_str()));
  ASSERT_EQ(EditNewDataPlaylist(), 1);
  EXPECT_EQ(Rows({12, 13}), (std::vector<Strings>{{"a.wav", "a.wav"}, {"  d.wav", "d.wav"}}));
  // Opened again the option is on: turning it off takes the blanks away.
  ASSERT_TRUE(gxScriptAdd("dialog 1127: set 43 0; ok"));
  ASSERT_EQ(plEditPlaylistDialog(tree_.view, tree_.set, -1, 5, 0), 1);
  EXPECT_EQ(Rows({12}), (std::vector<Strings>{{"a.wav"}, {"d.wav"}}));
}

// 312 on an audio row: the media file chosen in Select Media File fills
// the file edit and, on Yes, the track's title, artist, album and play
// time; the typed row is then added. No goes on with the file alone.
TEST_F(PlaylistFolderPage, SelectMediaFileFillsTheRowFromTheFilesTags) {
  if (!plMediaManagerBound()) ASSERT_EQ(plBindMediaManager((std::string(KV_BIN_DIR) + "/bcdmm.so").c_str()), 1);
  const std::string song = trip_ + "/pier.mp3";
  ASSERT_TRUE(mediafiles::Write(song, mediafiles::Song("Pier Song", "Coast Band", "Tides", 383)));
  row_->playlist = -1;
  ASSERT_TRUE(gxScriptAdd("dialog 1127: press 312; press 302; press 312; press 302; ok"));
  ASSERT_TRUE(gxScriptAdd(("dialog 60140: text 0 " + song + "; ok").c_str()));
  ASSERT_TRUE(gxScriptAdd("box 1804 -> 6"));
  ASSERT_TRUE(gxScriptAdd(("dialog 60140: text 0 " + song + "; ok").c_str()));
  ASSERT_TRUE(gxScriptAdd("box 1804 -> 7"));
  ASSERT_EQ(plEditPlaylistDialog(tree_.view, tree_.set, PL_KIND_AUDIO, 0, 0), 1);
  EXPECT_EQ(Rows({12, 11, 13, 9, 14}), (std::vector<Strings>{{"Pier Song", "Coast Band", "Tides", "0:10", song},
                                                            {"", "", "", "", song}}));
  GXFILEDLGFACE face{};
  ASSERT_TRUE(gxLastFileDialog(&face));
  EXPECT_EQ(kvos::ToUtf8(face.title), "Select Media File");
  EXPECT_GE(face.types, 1);
  const uint8_t id[16] = {0x24, 0x77, 0xA5, 0xC8, 0xE9, 0x74, 0xD5, 0x4D,
                          0x8F, 0xF0, 0x97, 0xFB, 0xE3, 0x94, 0xBA, 0x71};
  EXPECT_EQ(std::vector<uint8_t>(face.client, face.client + 16), std::vector<uint8_t>(id, id + 16));
}

}  // namespace
