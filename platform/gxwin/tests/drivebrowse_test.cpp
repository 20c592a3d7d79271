// The drive and folder browser on a mount table of the test's own: which
// drives it shows, what a folder lists (folders and regular files only),
// the selection its messages hand back, and the same driven by a script.
#include "gxwin/drivebrowse.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../../gxmemman/path_internal.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgres.h"
#include "gxwin/dlgsizing.h"
#include "gxwin/dlgwindow.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"

namespace fs = std::filesystem;

namespace {

using Strings = std::vector<std::string>;

class DriveBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = kvtest::NewTempDir("drivebrowse");
    usb_ = root_ + "/usb";
    disk_ = root_ + "/disk";
    fs::create_directories(usb_ + "/Music/Old");
    fs::create_directories(usb_ + "/Books");
    fs::create_directories(disk_);
    // The root file system, a removable stick and a fixed disk labelled
    // BACKUP.
    ASSERT_TRUE(kvtest::WriteFile(root_ + "/mountinfo",
        "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "40 22 8:17 / " + usb_ + " rw - vfat /dev/sdb1 rw\n"
        "41 22 8:33 / " + disk_ + " rw - ext4 /dev/sdc1 rw\n"));
    Disk("sda", "0", "sda1");
    Disk("sdb", "1", "sdb1");
    Disk("sdc", "0", "sdc1");
    fs::create_directories(root_ + "/dev/disk/by-label");
    fs::create_symlink("../../sdc1", root_ + "/dev/disk/by-label/BACKUP");
    gxpath::SetMountInfoPath(root_ + "/mountinfo");
    gxpath::SetSysRoot(root_);
    text_.assign(GX_MAX_PATH, 0);
    item_.kind = GXDLG_KIND_LIST;
    item_.control = 60;
    item_.text = text_.data();
    item_.textSize = GX_MAX_PATH;
    gxScriptClear();
  }
  void TearDown() override {
    gxDetachDriveBrowser(&item_);
    gxScriptClear();
    gxpath::SetMountInfoPath("");
    gxpath::SetSysRoot("");
  }
  void Disk(const std::string& disk, const char* removable, const std::string& part) {
    const std::string d = root_ + "/sys/devices/block/" + disk;
    fs::create_directories(d + "/" + part);
    ASSERT_TRUE(kvtest::WriteFile(d + "/removable", std::string(removable) + "\n"));
    ASSERT_TRUE(kvtest::WriteFile(d + "/" + part + "/partition", "1\n"));
    fs::create_directories(root_ + "/sys/class/block");
    fs::create_directory_symlink(d + "/" + part, root_ + "/sys/class/block/" + part);
    fs::create_directories(root_ + "/dev");
    ASSERT_TRUE(kvtest::WriteFile(root_ + "/dev/" + part, ""));
  }
  Strings Rows() const {
    Strings out;
    for (int32_t i = 0; i < item_.entryCount; ++i) out.push_back(kvos::ToUtf8(item_.entries[i]));
    return out;
  }
  struct Selection {
    LRESULT result;
    std::string folder, display;
    Strings names;
  };
  Selection Selected() {
    GXDRIVESELSTR s{};
    Selection out{gxDriveBrowserMessage(&item_, GX_DBM_GETSELECTION, 0, reinterpret_cast<LPARAM>(&s)), "", "", {}};
    out.folder = kvos::ToUtf8(s.folder);
    out.display = kvos::ToUtf8(s.displayName);
    for (int32_t i = 0; i < s.count; ++i) out.names.push_back(kvos::ToUtf8(s.names[i]));
    gxFreeDriveSelection(&s);
    return out;
  }
  std::string root_, usb_, disk_;
  std::u16string text_;
  GXGENDIALOGSTR item_{};
};

TEST_F(DriveBrowser, ShowsEveryDriveOrTheRemovableOnes) {
  ASSERT_EQ(gxAttachDriveBrowser(&item_), 1);
  EXPECT_EQ(Rows(), (Strings{"/", usb_ + "/", disk_ + "/"}));
  EXPECT_EQ(gxDriveBrowserMessage(&item_, GX_DBM_SHOWDRIVES, 1, reinterpret_cast<LPARAM>(u"*removable")), 1);
  EXPECT_EQ(Rows(), (Strings{usb_ + "/"}));
  EXPECT_EQ(gxDriveBrowserMessage(&item_, GX_DBM_SHOWDRIVES, 1, 0), 3);
  // Anything else is no request of the browser's.
  EXPECT_EQ(gxDriveBrowserMessage(&item_, GX_DBM_SHOWDRIVES, 0, 0), -1);
  EXPECT_EQ(gxDriveBrowserMessage(&item_, GX_DBM_SHOWDRIVES, 1, reinterpret_cast<LPARAM>(u"*fixed")), -1);
  EXPECT_EQ(Rows().size(), 3u);
  // Nothing open: no selection.
  EXPECT_EQ(Selected().result, 0);

  // Only a list with room for a folder can be a browser.
  GXGENDIALOGSTR text{};
  text.kind = GXDLG_KIND_TEXT;
  text.text = text_.data();
  text.textSize = GX_MAX_PATH;
  EXPECT_EQ(gxAttachDriveBrowser(&text), 0);
  GXGENDIALOGSTR small = item_;
  small.textSize = 64;
  EXPECT_EQ(gxAttachDriveBrowser(&small), 0);
  EXPECT_EQ(gxAttachDriveBrowser(nullptr), 0);
  EXPECT_EQ(gxDriveBrowserMessage(&small, GX_DBM_SHOWDRIVES, 1, 0), -1);
}

TEST_F(DriveBrowser, AFolderListsItsFoldersThenItsRegularFilesAndNothingElse) {
  const std::string music = usb_ + "/Music";
  for (const char* name : {"b.mp3", "A.wav", "c.ogg", ".hidden"}) ASSERT_TRUE(kvtest::WriteFile(music + "/" + name, "x"));
  fs::create_directories(music + "/Live");
  ASSERT_EQ(mkfifo((music + "/pipe").c_str(), 0600), 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sockPath = music + "/sock";
  if (sockPath.size() < sizeof addr.sun_path) {
    std::copy(sockPath.begin(), sockPath.end(), addr.sun_path);
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  }
  close(sock);
  ASSERT_EQ(gxAttachDriveBrowser(&item_), 1);
  ASSERT_EQ(gxDriveBrowserOpenFolder(&item_, kvos::ToUtf16(music + "/").c_str()), 1);
  EXPECT_EQ(Rows(), (Strings{"Live/", "Old/", "A.wav", "b.mp3", "c.ogg"}));
  EXPECT_EQ(kvos::ToUtf8(item_.text), music);
  EXPECT_EQ(item_.value, -1);

  // Folders that are not there, or not on a drive shown, are not opened.
  gxDriveBrowserMessage(&item_, GX_DBM_SHOWDRIVES, 1, reinterpret_cast<LPARAM>(u"*removable"));
  for (const std::string& bad : {disk_, root_ + "/none", std::string("relative"), music + "/b.mp3"})
    EXPECT_EQ(gxDriveBrowserOpenFolder(&item_, kvos::ToUtf16(bad).c_str()), 0) << bad;
  EXPECT_EQ(Rows(), (Strings{usb_ + "/"}));
  // A drive's row opens its root.
  ASSERT_EQ(gxDriveBrowserChoose(&item_, 0, 0), 1);
  EXPECT_EQ(Rows(), (Strings{"Books/", "Music/"}));
}

TEST_F(DriveBrowser, TheSelectionGivesTheFolderItsDisplayNameAndTheNamesChosen) {
  const std::string music = usb_ + "/Music";
  for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) ASSERT_TRUE(kvtest::WriteFile(music + "/" + name, "x"));
  ASSERT_EQ(gxAttachDriveBrowser(&item_), 1);
  ASSERT_EQ(gxDriveBrowserOpenFolder(&item_, kvos::ToUtf16(music).c_str()), 1);
  // Rows: Old/, a.mp3, b.mp3, c.mp3.
  Selection s = Selected();
  EXPECT_EQ(s.result, 1);
  EXPECT_EQ(s.folder, music);
  EXPECT_EQ(s.display, "Music");
  EXPECT_TRUE(s.names.empty());
  struct Act {
    int32_t row;
    BOOL add;
    BOOL done;
    Strings names;
  } const acts[] = {
      {3, 0, 1, {"c.mp3"}},          {1, 1, 1, {"a.mp3", "c.mp3"}},  // in the order shown
      {0, 1, 1, {"Old", "a.mp3", "c.mp3"}}, {3, 1, 1, {"Old", "a.mp3"}},  // picked again: out
      {2, 0, 1, {"b.mp3"}},          {-1, 0, 1, {}},
      {4, 0, 0, {}},                 {-1, 1, 0, {}},
  };
  for (const Act& a : acts) {
    EXPECT_EQ(gxDriveBrowserChoose(&item_, a.row, a.add), a.done) << a.row << "/" << a.add;
    EXPECT_EQ(Selected().names, a.names) << a.row << "/" << a.add;
  }
  // A drive's root is named by its volume label, or by its mount point
  // (removable media are not asked for theirs).
  ASSERT_EQ(gxDriveBrowserOpenFolder(&item_, kvos::ToUtf16(disk_).c_str()), 1);
  EXPECT_EQ(Selected().display, "BACKUP");
  ASSERT_EQ(gxDriveBrowserOpenFolder(&item_, kvos::ToUtf16(usb_).c_str()), 1);
  EXPECT_EQ(Selected().display, usb_);
}

TEST_F(DriveBrowser, AFolderOfManyFilesListsWhole) {
  const std::string many = usb_ + "/Many";
  fs::create_directories(many);
  for (int i = 0; i < 3000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/f%05d.mp3", i);
    ASSERT_TRUE(kvtest::WriteFile(many + name, ""));
  }
  ASSERT_EQ(gxAttachDriveBrowser(&item_), 1);
  ASSERT_EQ(gxDriveBrowserOpenFolder(&item_, kvos::ToUtf16(many).c_str()), 1);
  ASSERT_EQ(item_.entryCount, 3000);
  EXPECT_EQ(kvos::ToUtf8(item_.entries[0]), "f00000.mp3");
  EXPECT_EQ(kvos::ToUtf8(item_.entries[2999]), "f02999.mp3");
}

// A script acts on the browser as its user does, and the dialog's
// procedure hears each change; `send 0` reaches the procedure itself.
struct Heard {
  std::vector<int32_t> items;
  std::vector<uint32_t> messages;
};
LRESULT Listen(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == GXDLG_ITEMCHANGED) {
    auto* n = reinterpret_cast<GXDLGNOTIFYSTR*>(lParam);
    reinterpret_cast<Heard*>(n->state)->items.push_back(static_cast<int32_t>(wParam));
  } else if (message != WM_COMMAND && message != WM_INITDIALOG) {
    intptr_t state = 0;
    if (gxGetDialogState(HWND(), &state) && state) reinterpret_cast<Heard*>(state)->messages.push_back(message);
    (void)lParam;
  }
  return 1;
}

TEST_F(DriveBrowser, AScriptOpensAFolderAndSelectsNames) {
  const std::string music = usb_ + "/Music";
  for (const char* name : {"a.mp3", "b.mp3"}) ASSERT_TRUE(kvtest::WriteFile(music + "/" + name, "x"));
  ASSERT_EQ(gxAttachDriveBrowser(&item_), 1);
  Heard heard;
  ASSERT_TRUE(gxScriptAdd(("dialog 77: text 0 " + music + "; set 0 1; pick 0 2; pick 0 9; send 0 537 32768; ok").c_str()));
  ASSERT_EQ(gxGenDialogBox(nullptr, 77, nullptr, Listen, &item_, 1, reinterpret_cast<intptr_t>(&heard)), 1);
  EXPECT_EQ(heard.items, (std::vector<int32_t>{0, 0, 0}));  // the row that is not there changes nothing
  EXPECT_EQ(heard.messages, (std::vector<uint32_t>{537}));
  EXPECT_EQ(Selected().names, (Strings{"a.mp3", "b.mp3"}));
}

// The folder open is a tree: a folder's row opens to show its entries
// one level deeper and closes again; names selected below it come back as
// their paths below the folder open. Links out of the folder are left out,
// a link to a folder inside it is listed but not opened.
TEST_F(DriveBrowser, TheFolderOpenIsATreeOfLevels) {
  const std::string music = usb_ + "/Music";
  fs::create_directories(music + "/Old/Deep");
  for (const std::string name : {"/a.mp3", "/Old/x.mp3", "/Old/Deep/y.mp3"})
    ASSERT_TRUE(kvtest::WriteFile(music + name, "x"));
  fs::create_directory_symlink(disk_, music + "/away");           // out of the folder: left out
  fs::create_symlink(root_ + "/mountinfo", music + "/far.mp3");  // the same for a file
  fs::create_directory_symlink(music + "/Old", music + "/loop");  // inside: listed, not opened
  fs::create_symlink(music + "/a.mp3", music + "/near.mp3");
  ASSERT_EQ(gxAttachDriveBrowser(&item_), 1);
  ASSERT_EQ(gxDriveBrowserOpenFolder(&item_, kvos::ToUtf16(music).c_str()), 1);
  EXPECT_EQ(Rows(), (Strings{"loop/", "Old/", "a.mp3", "near.mp3"}));

  struct Step {
    const char* what;
    int32_t row;
    BOOL open;
    BOOL done;
    Strings rows;
  } const steps[] = {
      {"a folder opens below its row", 1, 1, 1, {"loop/", "Old/", "  Deep/", "  x.mp3", "a.mp3", "near.mp3"}},
      {"and a folder in it", 2, 1, 1, {"loop/", "Old/", "  Deep/", "    y.mp3", "  x.mp3", "a.mp3", "near.mp3"}},
      {"an open folder is not opened again", 2, 1, 0, {"loop/", "Old/", "  Deep/", "    y.mp3", "  x.mp3", "a.mp3", "near.mp3"}},
      {"a link is not opened", 0, 1, 0, {"loop/", "Old/", "  Deep/", "    y.mp3", "  x.mp3", "a.mp3", "near.mp3"}},
      {"nor a file", 5, 1, 0, {"loop/", "Old/", "  Deep/", "    y.mp3", "  x.mp3", "a.mp3", "near.mp3"}},
      {"nor a row that is not there", 7, 1, 0, {"loop/", "Old/", "  Deep/", "    y.mp3", "  x.mp3", "a.mp3", "near.mp3"}},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(gxDriveBrowserExpand(&item_, s.row, s.open), s.done) << s.what;
    EXPECT_EQ(Rows(), s.rows) << s.what;
  }
  // Names from every level, in the order shown.
  ASSERT_EQ(gxDriveBrowserChoose(&item_, 3, 0), 1);
  ASSERT_EQ(gxDriveBrowserChoose(&item_, 5, 1), 1);
  ASSERT_EQ(gxDriveBrowserChoose(&item_, 1, 1), 1);
  Selection chosen = Selected();
  EXPECT_EQ(chosen.folder, music);
  EXPECT_EQ(chosen.names, (Strings{"Old", "Old/Deep/y.mp3", "a.mp3"}));
  // Closing a folder takes its rows, and their selection, with them.
  ASSERT_EQ(gxDriveBrowserExpand(&item_, 2, 0), 1);
  EXPECT_EQ(Rows(), (Strings{"loop/", "Old/", "  Deep/", "  x.mp3", "a.mp3", "near.mp3"}));
  EXPECT_EQ(Selected().names, (Strings{"Old", "a.mp3"}));
  ASSERT_EQ(gxDriveBrowserExpand(&item_, 1, 0), 1);
  EXPECT_EQ(Rows(), (Strings{"loop/", "Old/", "a.mp3", "near.mp3"}));
  EXPECT_EQ(gxDriveBrowserExpand(&item_, 1, 0), 0) << "a closed folder is not closed again";

  // The same by a script: a double click opens and closes a folder's row,
  // Right and Left the row set last.
  gxDriveBrowserMessage(&item_, GX_DBM_SHOWDRIVES, 1, 0);
  Heard heard;
  ASSERT_TRUE(gxScriptAdd(("dialog 77: text 0 " + music + "; double 0 1; set 0 2; key 0 39; pick 0 3; "
                           "double 0 0; ok").c_str()));
  ASSERT_EQ(gxGenDialogBox(nullptr, 77, nullptr, Listen, &item_, 1, reinterpret_cast<intptr_t>(&heard)), 1);
  EXPECT_EQ(Rows(), (Strings{"loop/", "Old/", "  Deep/", "    y.mp3", "  x.mp3", "a.mp3", "near.mp3"}));
  EXPECT_EQ(Selected().names, (Strings{"Old/Deep", "Old/Deep/y.mp3"}));
  EXPECT_EQ(heard.items.size(), 5u) << "the link's double click changes nothing";
  ASSERT_TRUE(gxScriptAdd("dialog 77: set 0 2; key 0 37; ok"));
  ASSERT_EQ(gxGenDialogBox(nullptr, 77, nullptr, Listen, &item_, 1, reinterpret_cast<intptr_t>(&heard)), 1);
  EXPECT_EQ(Rows(), (Strings{"loop/", "Old/", "  Deep/", "  x.mp3", "a.mp3", "near.mp3"}));
}

}  // namespace
