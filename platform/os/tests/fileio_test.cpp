#include "kvos/fileio.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvtest.h"

namespace {

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> out;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') out.push_back(e->d_name);
    closedir(d);
  }
  return out;
}

bool IsDir(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST(FileIo, ReadWholeFileTellsMissingFromUnreadable) {
  const std::string dir = kvtest::NewTempDir();
  std::string bytes = "stale";
  EXPECT_TRUE(kvos::ReadWholeFile(dir + "/missing", &bytes));
  EXPECT_TRUE(bytes.empty());
  // Larger than one read, with zero bytes inside.
  std::string big(200000, 'x');
  big[7] = '\0';
  ASSERT_TRUE(kvtest::WriteFile(dir + "/big", big));
  EXPECT_TRUE(kvos::ReadWholeFile(dir + "/big", &bytes));
  EXPECT_EQ(bytes, big);
  // A folder opens but cannot be read.
  EXPECT_FALSE(kvos::ReadWholeFile(dir, &bytes));
}

// Unlike ReadWholeFile, a missing file is a failure, and a file above the
// cap is refused whole rather than cut.
TEST(FileIo, ReadFileCappedNeedsTheFileAndKeepsTheCap) {
  const std::string dir = kvtest::NewTempDir();
  std::string big(200000, 'x');
  big[7] = '\0';
  ASSERT_TRUE(kvtest::WriteFile(dir + "/big", big));
  ASSERT_TRUE(kvtest::WriteFile(dir + "/empty", ""));
  struct Case {
    const char* what;
    std::string path;
    size_t cap;
    bool ok;
    std::string bytes;
  } cases[] = {
      {"missing", dir + "/missing", 1000, false, ""},
      {"a folder", dir, 1000, false, ""},
      {"empty", dir + "/empty", 0, true, ""},
      {"exactly the cap, over several reads", dir + "/big", big.size(), true, big},
      {"one byte over the cap", dir + "/big", big.size() - 1, false, ""},
      {"far over the cap", dir + "/big", 10, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = "stale";
    EXPECT_EQ(kvos::ReadFileCapped(c.path, c.cap, &bytes), c.ok);
    EXPECT_EQ(bytes, c.bytes);
  }
}

// A FIFO with no writer (or no reader), a folder and a device are refused
// at once instead of holding the caller; a regular file, also reached
// through a link, opens and reads as usual, unless links are refused.
TEST(FileIo, OnlyRegularFilesOpenAndNothingWaits) {
  const std::string dir = kvtest::NewTempDir();
  const std::string fifo = dir + "/pipe", file = dir + "/file", link = dir + "/link";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_TRUE(kvtest::WriteFile(file, "bytes"));
  ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
  struct Case {
    const char* what;
    std::string path;
    int flags;
    int err;  // 0: opens
  } cases[] = {
      {"a FIFO read", fifo, O_RDONLY, EINVAL},
      {"a FIFO written", fifo, O_WRONLY, ENXIO},
      {"a FIFO written, made when missing", fifo, O_WRONLY | O_CREAT | O_TRUNC, ENXIO},
      {"a folder", dir, O_RDONLY, EISDIR},
      {"a device", "/dev/null", O_RDONLY, EINVAL},
      {"missing", dir + "/missing", O_RDONLY, ENOENT},
      {"a regular file", file, O_RDONLY, 0},
      {"a link to a regular file", link, O_RDONLY, 0},
      {"a link, refused", link, O_RDONLY | O_NOFOLLOW, ELOOP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    errno = 0;
    const int fd = kvos::OpenRegularFile(c.path, c.flags);
    if (c.err) {
      EXPECT_EQ(fd, -1);
      EXPECT_EQ(errno, c.err);
      continue;
    }
    ASSERT_GE(fd, 0);
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);  // blocking again for plain reads
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    char buf[8] = {};
    EXPECT_EQ(read(fd, buf, sizeof buf), 5);
    close(fd);
  }
  // The whole-file readers go through it: a FIFO is unreadable, not waited on.
  std::string bytes;
  EXPECT_FALSE(kvos::ReadWholeFile(fifo, &bytes));
  EXPECT_FALSE(kvos::ReadFileCapped(fifo, 100, &bytes));
}

TEST(FileIo, MakeFoldersMakesEveryMissingLevel) {
  const std::string dir = kvtest::NewTempDir();
  EXPECT_TRUE(kvos::MakeFolders(dir + "/a/b/c"));
  EXPECT_TRUE(IsDir(dir + "/a/b/c"));
  EXPECT_TRUE(kvos::MakeFolders(dir + "/a/b/c"));  // already there
  EXPECT_TRUE(kvos::MakeFolders(dir + "/a/b/c/"));
  ASSERT_TRUE(kvtest::WriteFile(dir + "/file", "x"));
  EXPECT_FALSE(kvos::MakeFolders(dir + "/file"));
  EXPECT_FALSE(kvos::MakeFolders(dir + "/file/below"));
}

// The settings store and the registry make the folder of the file they are
// about to replace. A bare file name used to make a folder named after the
// file itself, and the replace then failed on it.
TEST(FileIo, MakeParentFoldersMakesOnlyTheFilesFolder) {
  const std::string dir = kvtest::NewTempDir();
  char was[4096];
  ASSERT_NE(getcwd(was, sizeof was), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  EXPECT_TRUE(kvos::MakeParentFolders("hive.ini"));
  EXPECT_EQ(Names(dir), std::vector<std::string>{});
  EXPECT_TRUE(kvos::ReplaceFile("hive.ini", "x"));
  ASSERT_EQ(chdir(was), 0);
  EXPECT_EQ(kvtest::ReadFile(dir + "/hive.ini"), "x");
  EXPECT_TRUE(kvos::MakeParentFolders(dir + "/a/b/hive.ini"));
  EXPECT_TRUE(IsDir(dir + "/a/b"));
  EXPECT_FALSE(IsDir(dir + "/a/b/hive.ini"));
  EXPECT_TRUE(kvos::MakeParentFolders("/hive.ini"));  // the root is there
  ASSERT_TRUE(kvtest::WriteFile(dir + "/file", "x"));
  EXPECT_FALSE(kvos::MakeParentFolders(dir + "/file/hive.ini"));
}

// Synced to the disk or not, the file is swapped whole.
TEST(FileIo, ReplaceFileSwapsTheWholeFileAndLeavesNoTemporary) {
  for (const kvos::ReplaceSync sync : {kvos::ReplaceSync::Durable, kvos::ReplaceSync::Regenerable}) {
    SCOPED_TRACE(static_cast<int>(sync));
    const std::string dir = kvtest::NewTempDir();
    const std::string path = dir + "/settings.ini";
    ASSERT_TRUE(kvtest::WriteFile(path, "old contents that are longer"));
    EXPECT_TRUE(kvos::ReplaceFile(path, "new", kvos::ReplaceMode::Private, sync));
    EXPECT_EQ(kvtest::ReadFile(path), "new");
    EXPECT_TRUE(kvos::ReplaceFile(path, "", kvos::ReplaceMode::Private, sync));
    EXPECT_EQ(kvtest::ReadFile(path), "");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"settings.ini"});
  }
}

// The permissions the replaced file ends with, by mode and by what was
// there before (-1: no file).
TEST(FileIo, ReplaceFileSetsPermissionsByMode) {
  const mode_t mask = umask(022);
  struct Case {
    kvos::ReplaceMode mode;
    int old;
    mode_t expect;
  } cases[] = {
      {kvos::ReplaceMode::Private, 0644, 0600},
      {kvos::ReplaceMode::Private, -1, 0600},
      {kvos::ReplaceMode::KeepOld, 0640, 0640},
      {kvos::ReplaceMode::KeepOld, 0604, 0604},
      {kvos::ReplaceMode::KeepOld, -1, 0644},  // 0666 less the umask
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.old);
    const std::string path = kvtest::NewTempDir() + "/doc.kvd";
    if (c.old >= 0) {
      ASSERT_TRUE(kvtest::WriteFile(path, "old"));
      ASSERT_EQ(chmod(path.c_str(), static_cast<mode_t>(c.old)), 0);
    }
    ASSERT_TRUE(kvos::ReplaceFile(path, "new", c.mode));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.expect);
    EXPECT_EQ(kvtest::ReadFile(path), "new");
  }
  umask(mask);
}

TEST(FileIo, AFailedReplaceKeepsTheOldFile) {
  const std::string dir = kvtest::NewTempDir();
  EXPECT_FALSE(kvos::ReplaceFile(dir + "/no/such/folder/file", "x"));
  // The target is a folder: the rename fails and the temporary goes.
  ASSERT_TRUE(kvos::MakeFolders(dir + "/target"));
  EXPECT_FALSE(kvos::ReplaceFile(dir + "/target", "x"));
  EXPECT_FALSE(kvos::ReplaceFile(dir + "/target", "x", kvos::ReplaceMode::KeepOld, kvos::ReplaceSync::Regenerable));
  EXPECT_TRUE(IsDir(dir + "/target"));
  EXPECT_EQ(Names(dir), std::vector<std::string>{"target"});
}

TEST(FileIo, FileLockExcludesOtherHolders) {
  const std::string dir = kvtest::NewTempDir();
  const std::string path = dir + "/hive";
  const int other = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(other, 0);
  {
    kvos::FileLock lock(path);
    ASSERT_TRUE(lock.held());
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
  }
  EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  close(other);
}

TEST(FileIo, FileLockRefusesALinkedLockFile) {
  const std::string dir = kvtest::NewTempDir();
  ASSERT_TRUE(kvtest::WriteFile(dir + "/elsewhere", ""));
  ASSERT_EQ(symlink((dir + "/elsewhere").c_str(), (dir + "/hive.lock").c_str()), 0);
  kvos::FileLock lock(dir + "/hive");
  EXPECT_FALSE(lock.held());
}

}  // namespace
