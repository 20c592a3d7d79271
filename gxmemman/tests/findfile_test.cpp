// Directory search with wildcards and attributes, existence tests, drives as
// mount points (over a mount table and sysfs written by the test) and the
// current directory.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../path_internal.h"
#include "gxmemman/fileops.h"
#include "gxmemman/findfile.h"
#include "kvos/utf.h"
#include "kvtest.h"

namespace {

namespace fs = std::filesystem;

std::u16string W(const std::string& s) { return kvos::ToUtf16(s); }
// Reads up to the terminator, so it can be used on the fixed arrays of a search record.
std::string N(const GXCHAR* s) { return kvos::ToUtf8(s); }

class Search : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = kvtest::NewTempDir("find");
    // The five bytes are checked later as the record's size. The other files stand for one
    // property each: upper case, no extension, hidden by its leading dot, and read-only.
    ASSERT_TRUE(kvtest::WriteFile(dir + "/a.kvd", "12345"));
    ASSERT_TRUE(kvtest::WriteFile(dir + "/B.KVD", ""));
    ASSERT_TRUE(kvtest::WriteFile(dir + "/c.txt", ""));
    ASSERT_TRUE(kvtest::WriteFile(dir + "/noext", ""));
    ASSERT_TRUE(kvtest::WriteFile(dir + "/.hidden", ""));
    ASSERT_TRUE(kvtest::WriteFile(dir + "/ro.txt", ""));
    // The read-only attribute comes from the missing write permission.
    ASSERT_EQ(chmod((dir + "/ro.txt").c_str(), 0444), 0);
    fs::create_directories(dir + "/sub");
  }

  // Collects the names in the order in which the search yields them, so the tests pin that order
  // too. Both search calls return 0 for an entry found.
  std::vector<std::string> Find(const std::string& pattern, uint32_t filter) {
    std::vector<std::string> names;
    GXFFSTR rec;
    for (int32_t r = gxFindFirst(W(dir + "/" + pattern).c_str(), &rec, filter); r == 0;
         r = gxFindNext(&rec)) {
      names.push_back(N(rec.name));
    }
    // A search that has run to its end or found nothing has already given up its handle, so no
    // gxFindClose is needed here.
    EXPECT_EQ(rec.handle, nullptr);
    return names;
  }

  std::string dir;
};

using Names = std::vector<std::string>;

TEST_F(Search, WildcardsAndAttributeFilters) {
  // Expected names are in byte order, upper case before lower, although "*.kvd" matches both
  // cases. Filter 0 leaves out hidden entries, 0x8000 takes everything, and an attribute bit picks
  // the entries that have it. "*.*" also matches names without a dot.
  struct Case {
    const char* pattern;
    uint32_t filter;
    Names names;
  } cases[] = {
      {"*.*", 16, {".", "..", "sub"}},
      // "." and ".." are plain directories: callers skip them by name.
      {"*.*", 0, {".", "..", "B.KVD", "a.kvd", "c.txt", "noext", "ro.txt", "sub"}},
      {"*", 0x8000, {".", "..", ".hidden", "B.KVD", "a.kvd", "c.txt", "noext", "ro.txt", "sub"}},
      {"*.kvd", 0, {"B.KVD", "a.kvd"}},
      {"*", 1, {"ro.txt"}},
      {"*", 2, {".hidden"}},
      {"*", 32, {}},
      {"?.txt", 0, {"c.txt"}},
      {"noext.*", 0, {"noext"}},
      {"*.none", 0, {}},
      {"a.kvd", 0, {"a.kvd"}},
      {"sub", 16, {"sub"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Find(c.pattern, c.filter), c.names) << c.pattern << " " << c.filter;

  // A plain file is found with filters 0 and 0x8000 only.
  for (uint32_t f : {1u, 2u, 4u, 16u, 32u}) EXPECT_EQ(Find("c.txt", f), Names{}) << f;
  EXPECT_EQ(Find("c.txt", 0x8000), Names{"c.txt"});
}

// File systems without the 1901..2446 limits of the common ones can report
// any 64-bit time: those beyond the file-time range saturate at its ends.
TEST(FileTimes, SecondsBeyondTheRangeSaturate) {
  const uint64_t kMax = INT64_MAX;
  // The last second whose final tick still fits: 922337203684. The second after it would begin at
  // 9223372036850000000, which still fits, but would end beyond the maximum, so it is already
  // expected to saturate.
  const int64_t kLast = (INT64_MAX - 9999999) / 10000000;  // last whole second
  // Seconds count from 1970, file times from 1601, which is 11644473600 seconds earlier. That
  // second is therefore 0, and anything before it stays at 0. Nanoseconds are cut to 100 ns units,
  // so 999999999 gives 9999999.
  struct {
    int64_t sec;
    long nsec;
    uint64_t expect;
  } cases[] = {{946684800, 0, 0x01BF53EB256D4000ull},
               {-11644473600, 0, 0},
               {-11644473601, 0, 0},
               {INT64_MIN, 0, 0},
               {kLast - 11644473600, 999999999, kLast * 10000000 + 9999999},
               {kLast - 11644473600 + 1, 0, kMax},
               {INT64_MAX, 999999999, kMax}};
  for (const auto& c : cases) {
    struct timespec ts{};
    ts.tv_sec = c.sec;
    ts.tv_nsec = c.nsec;
    FILETIME ft = gxpath::ToFileTime(ts);
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    EXPECT_EQ((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime, c.expect)
        << c.sec;
  }
}

TEST_F(Search, RecordAndEndOfSearch) {
  struct timespec times[2] = {{946684800, 0}, {946684800, 0}};  // 2000-01-01 UTC
  ASSERT_EQ(utimensat(AT_FDCWD, (dir + "/a.kvd").c_str(), times, 0), 0);
  GXFFSTR rec;
  ASSERT_EQ(gxFindFirst(W(dir + "/A.KVD").c_str(), &rec, 0), 1);  // exact names are exact
  // With a wildcard, letter case is ignored, so this pattern finds both files, unlike the exact
  // name before it.
  ASSERT_EQ(gxFindFirst(W(dir + "/*.KVD").c_str(), &rec, 0), 0);
  EXPECT_EQ(N(rec.name), "B.KVD");
  EXPECT_EQ(N(rec.foundName), "B.KVD");
  ASSERT_EQ(gxFindNext(&rec), 0);
  EXPECT_EQ(N(rec.name), "a.kvd");
  EXPECT_EQ(rec.size, 5u);
  EXPECT_EQ(rec.attrib, 0u);
  EXPECT_EQ(rec.filter, 0u);
  // 2000-01-01 as 100 ns units since 1601: 0x01BF53EB256D4000.
  EXPECT_EQ(rec.written.dwHighDateTime, 0x01BF53EBu);
  EXPECT_EQ(rec.written.dwLowDateTime, 0x256D4000u);
  // Asking again after the end keeps returning 1, and closing an ended search, even twice, returns
  // 0.
  EXPECT_EQ(gxFindNext(&rec), 1);
  EXPECT_EQ(gxFindNext(&rec), 1);
  EXPECT_EQ(gxFindClose(&rec), 0);
  EXPECT_EQ(gxFindClose(&rec), 0);
  // Three ways to find nothing: no pattern, a folder without a name after the slash, and a folder
  // that does not exist.
  EXPECT_EQ(gxFindFirst(u"", &rec, 0), 1);
  EXPECT_EQ(gxFindFirst(W(dir + "/").c_str(), &rec, 0), 1);
  EXPECT_EQ(gxFindFirst(W(dir + "/absent/*.*").c_str(), &rec, 0), 1);

  // Here 1 means found, the opposite of the search calls. No search stays open, so the handle is
  // null and nothing has to be closed.
  EXPECT_EQ(gxGetFileAttrib(W(dir + "/sub").c_str(), &rec), 1);
  EXPECT_EQ(rec.attrib, static_cast<uint32_t>(GX_ATTR_DIRECTORY));
  EXPECT_EQ(rec.handle, nullptr);
  EXPECT_EQ(gxGetFileAttrib(W(dir + "/.hidden").c_str(), &rec), 1);
  EXPECT_EQ(rec.attrib, static_cast<uint32_t>(GX_ATTR_HIDDEN));
  EXPECT_EQ(gxGetFileAttrib(W(dir + "/absent").c_str(), &rec), 0);
  // Whole seconds since 1970, with 0 for a missing file.
  EXPECT_EQ(gxGetFileTime(W(dir + "/a.kvd").c_str()), 946684800u);
  EXPECT_EQ(gxGetFileTime(W(dir + "/absent").c_str()), 0u);
}

TEST_F(Search, ExistenceTests) {
  struct Case {
    std::string path;
    // The two tests overlap: a folder also passes as a file unless its name ends in a separator,
    // which is why "/" is a folder only. Hidden files are reported by neither.
    BOOL file, folder;
  } cases[] = {
      {dir + "/a.kvd", 1, 0},
      {dir + "/.hidden", 0, 0},
      {dir + "/sub", 1, 1},
      {dir + "/sub/", 0, 1},
      {dir + "\\sub", 1, 1},
      {dir + "/absent", 0, 0},
      {"/", 0, 1},
      {".", 1, 1},
      {"", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gxFileExists(W(c.path).c_str()), c.file) << c.path;
    EXPECT_EQ(gxDirExists(W(c.path).c_str()), c.folder) << c.path;
  }
}

// '*' and '?' are ordinary characters of Linux names: the existence tests,
// the attribute query and the comparison take a name as it stands.
TEST_F(Search, PatternCharactersAreLiteralOutsideTheSearch) {
  // Both files get the same contents because they are compared with each other below.
  ASSERT_TRUE(kvtest::WriteFile(dir + "/what?", "12"));
  ASSERT_TRUE(kvtest::WriteFile(dir + "/star*", "12"));
  struct Case {
    std::string name;
    BOOL file, folder;
  } cases[] = {
      {"/what?", 1, 0}, {"/star*", 1, 0},
      {"/a.*", 0, 0},   {"/?.kvd", 0, 0}, {"/s?b", 0, 0}, {"/su*", 0, 0},
  };
  for (const auto& c : cases) {
    const std::u16string p = W(dir + c.name);
    EXPECT_EQ(gxFileExists(p.c_str()), c.file) << c.name;
    EXPECT_EQ(gxDirExists(p.c_str()), c.folder) << c.name;
    GXFFSTR rec;
    EXPECT_EQ(gxGetFileAttrib(p.c_str(), &rec), c.file) << c.name;
    if (c.file) {
      // The record is read only after a successful query. The case names carry the leading slash
      // of the path, so it is put back before comparing.
      EXPECT_EQ("/" + N(rec.foundName), c.name);
    }
  }
  // "a.*" names no file, although "a.kvd" matches it as a pattern.
  EXPECT_EQ(gxCompareFiles(W(dir + "/a.*").c_str(), W(dir + "/a.kvd").c_str()), 0);
  EXPECT_EQ(gxCompareFiles(W(dir + "/what?").c_str(), W(dir + "/star*").c_str()), 1);
  // The search itself still takes patterns.
  EXPECT_EQ(Find("wha??", GX_FIND_ALL), Names{"what?"});
  EXPECT_EQ(Find("a.kv?", GX_FIND_ALL), Names{"a.kvd"});
}

class Drives : public ::testing::Test {
 protected:
  void SetUp() override {
    root = kvtest::NewTempDir("sys");
    // The mount table has nine entries, of which /proc and /run are not expected as drives. A
    // space in a mount point is written as \040 and has to be decoded.
    ASSERT_TRUE(kvtest::WriteFile(root + "/mountinfo",
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "30 22 0:5 / /proc rw - proc proc rw\n"
        "31 22 0:6 / /run rw - tmpfs tmpfs rw\n"
        "40 22 8:17 / /media/usb rw - vfat /dev/sdb1 rw\n"
        "41 22 11:0 / /media/cd ro - iso9660 /dev/sr0 ro\n"
        "42 22 0:40 / /net/share rw - nfs4 server:/export rw\n"
        "43 22 8:32 / /mnt/my\\040disk rw - ext4 /dev/sdc rw\n"
        "44 22 8:48 / /mnt/win rw - ntfs3 /dev/sdd1 rw\n"
        "45 22 8:49 / /mnt/old rw - msdos /dev/sdd2 rw\n"));
    // Describes each disk with its removable flag and its partition, or none when the whole disk
    // is mounted. The disk sdd is left out, so its volumes must cope without any device
    // information.
    Disk("sda", "0", "sda1");
    Disk("sdb", "1", "sdb1");
    Disk("sr0", "1", "");
    Disk("sdc", "0", "");
    Label("ROOTFS", "sda1");
    // The link's name contains the four characters \x20 in place of a space; the label query has
    // to turn them back.
    Label("My\\x20Disk", "sdc");
    gxpath::SetMountInfoPath(root + "/mountinfo");
    gxpath::SetSysRoot(root);
  }
  void TearDown() override {
    // These settings are global to the library. Left in place, they would steer the later tests,
    // which work on real paths.
    gxpath::SetMountInfoPath("");
    gxpath::SetSysRoot("");
  }
  // /sys/class/block/<name> links into the disk's folder, a partition
  // being a sub-folder of its disk.
  void Disk(const std::string& disk, const char* removable, const std::string& part) {
    std::string d = root + "/sys/devices/block/" + disk;
    fs::create_directories(d);
    // The flag is in the disk's folder only, so for a partition such as sdb1 the lookup has to go
    // one folder up.
    ASSERT_TRUE(kvtest::WriteFile(d + "/removable", std::string(removable) + "\n"));
    fs::create_directories(root + "/sys/class/block");
    fs::create_directories(root + "/dev");
    std::string name = disk;
    if (!part.empty()) {
      fs::create_directories(d + "/" + part);
      ASSERT_TRUE(kvtest::WriteFile(d + "/" + part + "/partition", "1\n"));
      d += "/" + part;
      name = part;
    }
    fs::create_directory_symlink(d, root + "/sys/class/block/" + name);
    ASSERT_TRUE(kvtest::WriteFile(root + "/dev/" + name, ""));
  }
  void Label(const std::string& label, const std::string& dev) {
    fs::create_directories(root + "/dev/disk/by-label");
    // The relative target is resolved from dev/disk/by-label, so two steps up lead to dev, where
    // Disk placed the device file.
    fs::create_symlink("../../" + dev, root + "/dev/disk/by-label/" + label);
  }
  std::string root;
};

TEST_F(Drives, LogicalDriveStringsListMountPoints) {
  // Each root and its terminator, then the closing terminator.
  const char16_t list[] = u"/\0/media/usb/\0/media/cd/\0/net/share/\0/mnt/my disk/\0"
                          u"/mnt/win/\0/mnt/old/\0";
  // Built with an explicit length, as the text contains terminators. The array size includes the
  // one added by the compiler, which serves as the closing terminator; in all that makes 72 units.
  const std::u16string all(list, sizeof list / sizeof list[0]);
  // Size 0 without a buffer asks for the length needed.
  EXPECT_EQ(gxGetLogicalDriveStrings(0, nullptr), static_cast<int32_t>(all.size()));
  GXCHAR out[128];
  EXPECT_EQ(gxGetLogicalDriveStrings(128, out), static_cast<int32_t>(all.size()));
  EXPECT_EQ(std::u16string(out, all.size()), all);
  // Entries are written while the next one and a terminator fit: "/" takes
  // 2, "/media/usb/" 12, "/media/cd/" 11.
  EXPECT_EQ(gxGetLogicalDriveStrings(15, out), 15);
  // 2 for "/" and 12 for "/media/usb/" plus the closing terminator make exactly 15. With 14 the
  // second entry no longer fits, and the result is 2 + 1 = 3.
  EXPECT_EQ(std::u16string(out, 15), std::u16string(u"/\0/media/usb/\0\0", 15));
  EXPECT_EQ(gxGetLogicalDriveStrings(14, out), 3);
  EXPECT_EQ(std::u16string(out, 3), std::u16string(u"/\0\0", 3));

  ASSERT_TRUE(kvtest::WriteFile(root + "/empty", ""));
  gxpath::SetMountInfoPath(root + "/empty");
  EXPECT_EQ(gxGetLogicalDriveStrings(128, out), 0);
}

TEST_F(Drives, TypesLabelsAndFileSystems) {
  struct Case {
    const char16_t* path;
    int32_t type;
    const char16_t* label;
    BOOL removable;
  } cases[] = {
      {u"/home/x", 2, u"ROOTFS", 0},
      {u"/media/usb/f", 1, u"", 1},
      {u"/media/cd", 1, u"", 1},
      {u"/net/share/a", 4, u"", 0},
      {u"/mnt/my disk/z", 2, u"My Disk", 0},
      {u"/mnt/win/a", 2, u"", 0},
      {u"relative", 0, u"", 0},
  };
  for (const auto& c : cases) {
    // Filled beforehand so that a missing label shows up: the call must empty the buffer, also for
    // the relative path.
    GXCHAR label[GX_MAX_PATH] = u"junk";
    EXPECT_EQ(gxDriveType(c.path, label), c.type) << N(c.path);
    EXPECT_EQ(std::u16string(label), c.label) << N(c.path);
    EXPECT_EQ(gxIsRemovable(c.path), c.removable) << N(c.path);
  }
  // Only removable, optical and remote media are probed.
  EXPECT_EQ(gxIsDiskReady(u"/"), 0);
  EXPECT_EQ(gxIsDiskReady(u"/media/cd/"), 1);  // nothing there to ask
}

TEST_F(Drives, FileSystemsFromTheMountTable) {
  // Mount points that exist, so that their volumes can be asked.
  for (const char* m : {"/win", "/old", "/usb", "/cd"}) fs::create_directories(root + m);
  // The folders just created are spliced in as mount points. A path below none of them, such as
  // /elsewhere, belongs to the "/" entry.
  ASSERT_TRUE(kvtest::WriteFile(root + "/mountinfo2",
      "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
      "44 22 8:48 / " + root + "/win rw - ntfs3 /dev/sdd1 rw\n"
      "45 22 8:49 / " + root + "/old rw - msdos /dev/sdd2 rw\n"
      "46 22 8:50 / " + root + "/usb rw - vfat /dev/sdd3 rw\n"
      "47 22 8:51 / " + root + "/cd rw - iso9660 /dev/sr1 rw\n"));
  gxpath::SetMountInfoPath(root + "/mountinfo2");
  struct Case {
    std::string path;
    int32_t fs;
  } cases[] = {
      {root + "/win/a", GXFS_NTFS},
      {root + "/old/a", GXFS_FAT},
      {root + "/usb", GXFS_FAT_LONG},
      {root + "/cd/x", GXFS_POSIX},
      {root + "/elsewhere", GXFS_POSIX},
  };
  for (const auto& c : cases) EXPECT_EQ(gxGetFileSystem(W(c.path).c_str()), c.fs) << c.path;
  // Relative paths ask the current folder's volume.
  std::string before = gxpath::Cwd();
  // Makes the msdos volume the current one, which affects both the relative query and the search
  // below.
  ASSERT_EQ(chdir((root + "/old").c_str()), 0);
  EXPECT_EQ(gxGetFileSystem(u"name.kvd"), GXFS_FAT);
  // On a current volume without case-preserved names the search lower-cases
  // the name; the name as found stays as stored.
  ASSERT_TRUE(kvtest::WriteFile(root + "/old/UPPER.KVD", ""));
  GXFFSTR rec;
  ASSERT_EQ(gxFindFirst(W(root + "/old/*.kvd").c_str(), &rec, 0), 0);
  EXPECT_EQ(N(rec.name), "upper.kvd");
  EXPECT_EQ(N(rec.foundName), "UPPER.KVD");
  // The search was stopped after its first entry, so it still has to be closed.
  gxFindClose(&rec);
  // After going back, the same file is reported as stored. The volume of the current folder
  // decides about the lower case, not the volume being searched.
  ASSERT_EQ(chdir(before.c_str()), 0);
  ASSERT_EQ(gxFindFirst(W(root + "/old/*.kvd").c_str(), &rec, 0), 0);
  EXPECT_EQ(N(rec.name), "UPPER.KVD");
  gxFindClose(&rec);
}

TEST(DriveSpace, FreeSpaceAndFileSystemOfRealPaths) {
  std::string d = kvtest::NewTempDir("space");
  EXPECT_GT(gxGetFreeDiskSpace(W(d).c_str()), 0);
  EXPECT_GT(gxGetFreeDiskSpace(u"relative"), 0);
  // The temporary folder's file system differs between machines, so the test just excludes values
  // instead of expecting one.
  EXPECT_NE(gxGetFileSystem(W(d).c_str()), GXFS_UNKNOWN);
  EXPECT_NE(gxGetFileSystem(W(d).c_str()), GXFS_FAT);  // names are never lower-cased
}

TEST(CurrentDir, ChangeReadAndRestore) {
  std::string d = kvtest::NewTempDir("cwd");
  fs::create_directories(d + "/sub");
  std::string before = gxpath::Cwd();

  // Returns 0 for success and -1 for failure, unlike gxSetCurrentDir, which returns 1 and 0.
  EXPECT_EQ(gxChangeDir(W(d).c_str()), 0);
  GXCHAR out[GX_MAX_PATH];
  EXPECT_EQ(gxGetCurrentDir(out), 1);
  // gxGetCurrentDir ends the path with a slash, gxGetCwd does not.
  EXPECT_EQ(N(out), fs::canonical(d).string() + "/");
  EXPECT_EQ(gxGetCwd(out, GX_MAX_PATH), 1);
  EXPECT_EQ(N(out), fs::canonical(d).string());
  // Too short for any temporary folder's path. The "x" shows that a refused call empties the
  // buffer.
  GXCHAR tiny[4] = u"x";
  EXPECT_EQ(gxGetCwd(tiny, 4), 0);  // refused, never cut
  EXPECT_EQ(tiny[0], 0);

  // The directory part only: a trailing name is not entered.
  EXPECT_EQ(gxSetCurrentDir(W(d + "/sub/file.kvd").c_str(), 0), 1);
  EXPECT_EQ(gxpath::Cwd(), fs::canonical(d + "/sub").string());
  // With a trailing slash the whole path is the directory part. An empty path, next, counts as
  // success and changes nothing.
  EXPECT_EQ(gxSetCurrentDir(W(d + "/").c_str(), 0), 1);
  EXPECT_EQ(gxpath::Cwd(), fs::canonical(d).string());
  EXPECT_EQ(gxSetCurrentDir(u"", 0), 1);
  EXPECT_EQ(gxSetCurrentDir(W(d + "/absent/f").c_str(), 0), 0);
  EXPECT_EQ(gxChangeDir(W(d + "/absent").c_str()), -1);
  EXPECT_EQ(gxpath::Cwd(), fs::canonical(d).string());

  GXCHAR disk[GX_MAX_PATH];
  gxGetDisk(disk);
  std::string root = N(disk);
  ASSERT_FALSE(root.empty());
  EXPECT_EQ(root.back(), '/');
  // Tests that the current folder begins with the drive's root. The slash is added so that this
  // also holds when the folder is itself the mount point.
  EXPECT_EQ((fs::canonical(d).string() + "/").rfind(root, 0), 0u);
  // Goes to the root of the volume that holds the path, not to the path itself.
  EXPECT_EQ(gxSetDisk(W(d).c_str()), 1);
  // The root ends in a slash and the current directory does not, except for "/", which must not
  // get a second one.
  EXPECT_EQ(gxpath::Cwd() + (gxpath::Cwd() == "/" ? "" : "/"), root);
  EXPECT_EQ(gxSetDisk(u"relative"), 0);

  // Put back so that later tests do not start in a temporary folder.
  ASSERT_EQ(gxChangeDir(W(before).c_str()), 0);
}

}  // namespace
