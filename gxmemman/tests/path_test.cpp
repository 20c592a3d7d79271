// Paths and file names: text functions on POSIX paths (and on paths with
// backslashes, as read from stored files), temporary files, legal names,
// filters and shortcuts.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../path_internal.h"
#include "gxmemman/path.h"
#include "kvos/utf.h"
#include "kvtest.h"

namespace {

// Runs tables of paths through the text functions and compares the return value and the buffer
// they fill, then exercises comparison, temporary names and shortcuts on real files and child
// processes. The two helpers here convert between the UTF-8 used with system calls and the UTF-16
// the tested functions take. State outlives a single call: the mount table setting, the list of
// remembered temporary files and the private folder below TMPDIR, which is why tests put these
// back or clean up before they end. TMPDIR and XDG_DATA_HOME must be set before the tests run,
// since their values are used without a null check.
std::u16string W(const std::string& s) { return kvos::ToUtf16(s); }
std::string N(const GXCHAR* s) { return kvos::ToUtf8(s); }

TEST(PathSplit, PartsAndFlags) {
  struct Case {
    const char16_t* path;
    const char16_t *dir, *name, *ext;
    // The flags add up from 4 for a folder part, 2 for a name, 1 for an extension and 16 for a
    // wildcard. So /a.b/c gives 4 + 2 = 6, because its dot belongs to the folder, and a?.txt gives
    // 2 + 1 + 16 = 19.
    int32_t flags;
  } cases[] = {
      // The twin of C:\dir\*.kvd (31): no drive prefix on POSIX paths.
      {u"/dir/*.kvd", u"/dir/", u"*", u".kvd", 4 + 2 + 1 + 16},
      {u"\\dir\\file.txt", u"\\dir\\", u"file", u".txt", 7},
      {u"name", u"", u"name", u"", 2},
      {u"", u"", u"", u"", 0},
      {u"/a.b/c", u"/a.b/", u"c", u"", 6},
      {u"a?.txt", u"", u"a?", u".txt", 2 + 1 + 16},
      {u"/only/dir/", u"/only/dir/", u"", u"", 4},
  };
  for (const auto& c : cases) {
    // The drive starts as x so that the check for an empty drive fails if the call leaves the
    // buffer alone.
    GXCHAR drive[GX_MAX_PATH] = u"x", dir[GX_MAX_PATH], name[GX_MAX_PATH], ext[GX_MAX_PATH];
    EXPECT_EQ(gxSplitFile(c.path, drive, dir, name, ext), c.flags) << N(c.path);
    EXPECT_EQ(std::u16string(drive), u"");
    EXPECT_EQ(std::u16string(dir), c.dir) << N(c.path);
    EXPECT_EQ(std::u16string(name), c.name) << N(c.path);
    EXPECT_EQ(std::u16string(ext), c.ext) << N(c.path);
  }
  // Null is accepted for all four parts, and the flags are the same as with buffers: 4 + 2 + 1 =
  // 7.
  EXPECT_EQ(gxSplitFile(u"/d/f.x", nullptr, nullptr, nullptr, nullptr), 7);
}

TEST(PathSplit, NamesFoldersAndParents) {
  struct Case {
    const char16_t* path;
    const char16_t *file, *folder, *pathName;
    // The two parent calls differ when there is no parent: for / and c.txt the parent path call
    // returns 0 yet gives back the input, while the parent directory call returns 0 with nothing
    // to read. For \\server the first succeeds and the second refuses.
    BOOL parentOk;
    const char16_t* parentPath;
    BOOL dirOk;
    const char16_t* parentDir;
  } cases[] = {
      {u"/a/b/c.txt", u"c.txt", u"c.txt", u"/a/b/", 1, u"/a/b/", 1, u"/a/b/"},
      {u"/a/b/", u"", u"b", u"/a/b/", 1, u"/a/", 1, u"/a/"},
      {u"/a/b", u"b", u"b", u"/a/", 1, u"/a/", 1, u"/a/"},
      // The twins of C:\a (parent C:\) and C:\ (no parent).
      {u"/a", u"a", u"a", u"/", 1, u"/", 1, u"/"},
      {u"/", u"", u"", u"/", 0, u"/", 0, u""},
      {u"c.txt", u"c.txt", u"c.txt", u"", 0, u"c.txt", 0, u""},
      {u"C:\\x\\y", u"y", u"y", u"C:\\x\\", 1, u"C:\\x\\", 1, u"C:\\x\\"},
      // A network path with only a server has no parent directory.
      {u"\\\\server", u"server", u"server", u"\\\\", 1, u"\\\\", 0, u""},
  };
  for (const auto& c : cases) {
    GXCHAR out[GX_MAX_PATH];
    gxGetFileName(c.path, out);
    EXPECT_EQ(std::u16string(out), c.file) << N(c.path);
    gxGetFolderName(c.path, out);
    EXPECT_EQ(std::u16string(out), c.folder) << N(c.path);
    gxGetPathName(c.path, out);
    EXPECT_EQ(std::u16string(out), c.pathName) << N(c.path);
    EXPECT_EQ(gxGetParentPath(c.path, out), c.parentOk) << N(c.path);
    EXPECT_EQ(std::u16string(out), c.parentPath) << N(c.path);
    // The buffer still holds the parent path from the call above. Clearing it means a refused call
    // passes whether it empties the buffer or leaves it untouched.
    out[0] = 0;
    EXPECT_EQ(gxGetParentDir(c.path, out), c.dirOk) << N(c.path);
    EXPECT_EQ(std::u16string(out), c.parentDir) << N(c.path);
  }
}

TEST(PathExt, ExtensionsStopAtSeparatorsAndFiveCharacters) {
  struct Case {
    const char16_t* name;
    const char16_t* ext;   // empty: none
    const char16_t* base;
  } cases[] = {
      {u"picture.jpeg", u".jpeg", u"picture"},
      {u"archive.backup", u"", u"archive.backup"},  // dot seventh from the end
      {u"/a.b/cd", u"", u"/a.b/cd"},                // the dot lies in a folder name
      {u"C:\\a.b\\cd", u"", u"C:\\a.b\\cd"},
      {u"/x/label.kvd", u".kvd", u"/x/label"},
      {u"noext", u"", u"noext"},
      {u"", u"", u""},
  };
  for (const auto& c : cases) {
    GXCHAR ext[GX_MAX_PATH] = u"junk", base[GX_MAX_PATH];
    // The result is null when there is no extension, otherwise a pointer from which the text reads
    // as the extension with its dot. The buffer starts as junk, so a name without an extension
    // must have it emptied.
    GXSTR dot = gxGetFileExt(c.name, ext);
    EXPECT_EQ(std::u16string(ext), c.ext) << N(c.name);
    if (c.ext[0]) {
      ASSERT_NE(dot, nullptr);
      EXPECT_EQ(std::u16string(dot), c.ext);
      EXPECT_GE(dot, c.name);
    } else {
      EXPECT_EQ(dot, nullptr) << N(c.name);
    }
    gxGetFileBase(c.name, base);
    EXPECT_EQ(std::u16string(base), c.base) << N(c.name);
  }
}

// Changing an extension cuts at the last dot of the name whatever the length behind it:
// report.backup becomes report.kvd, although the lookup tested above finds no extension in
// archive.backup. Dots in folder names are left alone in both.
TEST(PathExt, ChangeAndAddExtensions) {
  struct Case {
    const char16_t *name, *ext, *out;
  } cases[] = {
      {u"report.backup", u".kvd", u"report.kvd"},
      {u"/my.dir/report", u".kvd", u"/my.dir/report.kvd"},
      {u"C:\\my.dir\\report", u".kvd", u"C:\\my.dir\\report.kvd"},
      {u"a.b.c", u".longer", u"a.b.longer"},
  };
  for (const auto& c : cases) {
    GXCHAR out[GX_MAX_PATH];
    EXPECT_EQ(gxChangeFileExt(c.name, out, c.ext), 1);
    EXPECT_EQ(std::u16string(out), c.out) << N(c.name);
  }
  GXCHAR name[GX_MAX_PATH] = u"/d/b";
  // The extension is taken from the first argument and appended to the second in place, provided
  // the second has none yet.
  gxAddExtToPath(u"a.kvd", name);
  EXPECT_EQ(std::u16string(name), u"/d/b.kvd");
  gxAddExtToPath(u"a.txt", name);  // already has one
  EXPECT_EQ(std::u16string(name), u"/d/b.kvd");
  GXCHAR bare[GX_MAX_PATH] = u"b";
  gxAddExtToPath(u"a", bare);
  EXPECT_EQ(std::u16string(bare), u"b");
  // A result over 260 characters is refused.
  std::u16string longName(258, u'n');
  GXCHAR out[GX_MAX_PATH] = u"keep";
  // 258 characters plus the 4 of .kvd make 262, so the call returns 0.
  EXPECT_EQ(gxChangeFileExt(longName.c_str(), out, u".kvd"), 0);
}

TEST(PathJoin, JoinsWithOneSeparator) {
  struct Case {
    int fn;  // 0 append, 1 file, 2 dir
    const char16_t *dir, *name, *out;
  } cases[] = {
      {0, u"", u"\\name", u"name"},
      {0, u"/dir/", u"name", u"/dir/name"},
      {0, u"/dir", u"name", u"/dir/name"},
      {0, u"/dir", u"/name", u"/dir/name"},
      {0, u"C:\\dir\\", u"name", u"C:\\dir\\name"},
      {1, u"/d", u"n", u"/d/n"},
      {1, u"", u"n", u"n"},
      {2, u"/d", u"n", u"/d/n/"},
      {2, u"/d/", u"n/", u"/d/n/"},
  };
  for (const auto& c : cases) {
    GXCHAR out[GX_MAX_PATH];
    // The output buffer is the second argument when appending but the last one in the other two
    // calls. The directory form ends its result with one separator, whether or not the name
    // brought its own.
    BOOL r = c.fn == 0 ? gxAppendToPath(c.dir, out, c.name)
             : c.fn == 1 ? gxGetPathForFile(c.dir, c.name, out)
                         : gxGetPathForDir(c.dir, c.name, out);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(std::u16string(out), c.out) << N(c.dir) << " + " << N(c.name);
  }
  GXCHAR out[GX_MAX_PATH];
  // The file name f.txt is dropped first; sub and g.kvd are then placed below the folder /a/b/
  // that remains.
  EXPECT_EQ(gxGetSubDirectory(u"/a/b/f.txt", out, u"sub", u"g.kvd"), 1);
  EXPECT_EQ(std::u16string(out), u"/a/b/sub/g.kvd");
  EXPECT_EQ(gxReplaceFileName(u"/a/b/f.txt", out, u"g"), 1);
  EXPECT_EQ(std::u16string(out), u"/a/b/g");
}

TEST(PathJoin, LengthLimitsRefuseAndLeaveOutUntouched) {
  const std::u16string dir = u"/" + std::u16string(199, u'd');  // 200 characters
  struct Case {
    int fn;
    size_t nameLen;
    // The pairs sit on both sides of each limit. Appending refuses 200 + 60 = 260 and takes 259,
    // while the file form takes 200 + 59 + 1 = 260 and refuses 261, so appending stops one
    // character earlier than the others.
    BOOL ok;
  } cases[] = {
      {0, 60, 0}, {0, 59, 1},   // the two lengths add up to 260 or more
      {1, 60, 0}, {1, 59, 1},   // lengths plus 1 over 260
      {2, 59, 0}, {2, 58, 1},   // lengths plus 2 over 260
      {3, 59, 0}, {3, 58, 1},   // sub-directory: folder + names + 1
      {4, 61, 0}, {4, 60, 1},   // replaced name: folder + name
  };
  for (const auto& c : cases) {
    std::u16string name(c.nameLen, u'n');
    GXCHAR out[GX_MAX_PATH] = u"keep";
    std::u16string path = dir + u"/f";  // folder part: 201 characters
    BOOL r = 0;
    switch (c.fn) {
      case 0: r = gxAppendToPath(dir.c_str(), out, name.c_str()); break;
      case 1: r = gxGetPathForFile(dir.c_str(), name.c_str(), out); break;
      case 2: r = gxGetPathForDir(dir.c_str(), name.c_str(), out); break;
      // One character is taken off the name because x supplies it, so nameLen counts both names
      // together: 201 + 58 + 1 + 1 = 261 is refused, one less passes.
      case 3: r = gxGetSubDirectory(path.c_str(), out, name.substr(1).c_str(), u"x"); break;
      // The folder part already includes the separator, hence the shortened name: length 61 gives
      // 201 + 60 = 261 and is refused, length 60 gives 260 and passes.
      case 4: r = gxReplaceFileName(path.c_str(), out, name.substr(1).c_str()); break;
    }
    EXPECT_EQ(r, c.ok) << c.fn << " " << c.nameLen;
    if (!r) EXPECT_EQ(std::u16string(out), u"keep");
    else EXPECT_LE(std::u16string(out).size(), 260u);
  }
}

// None of these paths has to exist. Doubled separators, dots and backslashes are resolved in the
// text, a trailing separator is kept, and going up from the root stays at the root.
TEST(PathFull, NormalisesAsText) {
  std::string cwd = gxpath::Cwd();
  struct Case {
    std::u16string in, out;
  } cases[] = {
      {u"/a//b/./c/../d", u"/a/b/d"},
      {u"\\a\\b", u"/a/b"},
      {u"/a/b/", u"/a/b/"},
      {u"/..", u"/"},
      {u"x/y", W(cwd) + u"/x/y"},
      {u"", u""},
      {u"/" + std::u16string(300, u'z'), u""},  // too long: empty, never cut
  };
  for (const auto& c : cases) {
    GXCHAR out[GX_MAX_PATH] = u"junk";
    gxGetFullPath(out, c.in.c_str());
    EXPECT_EQ(std::u16string(out), c.out) << N(c.in.c_str());
  }
  EXPECT_EQ(gxIsAbsPath(u"/x"), 1);
  EXPECT_EQ(gxIsAbsPath(u"\\\\srv\\share"), 1);
  EXPECT_EQ(gxIsAbsPath(u"x/y"), 0);
  EXPECT_EQ(gxIsAbsPath(u""), 0);
  EXPECT_EQ(gxPathLength(u"/abc"), 4);
}

TEST(PathFull, RelativeNamesMatchWholeComponents) {
  struct Case {
    const char16_t *base, *path;
    BOOL ok;
    const char16_t* out;
  } cases[] = {
      {u"/ab", u"/abc/f", 0, u""},  // twin of C:\ab and C:\abc\f: not under it
      {u"/ab", u"/ab/c/f", 1, u"c/f"},
      {u"/ab/", u"/ab//c", 1, u"c"},
      {u"\\ab", u"/ab/c", 1, u"c"},
      {u"/", u"/x/y", 1, u"x/y"},
      {u"/a", u"/b", 0, u""},
      {u"/a/b", u"/a/B/c", 0, u""},  // names differ by case here
  };
  for (const auto& c : cases) {
    GXCHAR out[GX_MAX_PATH] = u"";
    EXPECT_EQ(gxGetRelativeFileName(out, c.base, c.path), c.ok) << N(c.base) << " " << N(c.path);
    // The buffer is compared after a success alone, so this test does not fix what a refused call
    // leaves in it.
    if (c.ok) {
      EXPECT_EQ(std::u16string(out), c.out);
    }
  }
}

TEST(PathFull, CompareByIdentityAndLongForm) {
  std::string d = kvtest::NewTempDir("cmp");
  ASSERT_TRUE(kvtest::WriteFile(d + "/f", "x"));
  // This file has the same content as f, so the pair f and g shows that equal bytes do not make
  // two paths the same.
  ASSERT_TRUE(kvtest::WriteFile(d + "/g", "x"));
  ASSERT_EQ(link((d + "/f").c_str(), (d + "/hard").c_str()), 0);
  ASSERT_EQ(symlink((d + "/f").c_str(), (d + "/soft").c_str()), 0);
  // Existing files match by identity, through a hard link as well as a symbolic one. The folder
  // sub does not exist, so //sub/../f matches only if the dots are resolved in the text before the
  // file is looked up. Two spellings of a missing file still match by their text.
  struct Case {
    std::string a, b;
    BOOL same;
  } cases[] = {
      {d + "/f", d + "/./f", 1},
      {d + "/f", d + "//sub/../f", 1},
      {d + "/f", d + "/hard", 1},
      {d + "/f", d + "/soft", 1},
      {d + "/f", d + "/g", 0},
      {d + "/f", d + "/F", 0},
      {d + "/none", d + "/./none", 1},
      {d + "/none", d + "/f", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gxComparePaths(W(c.a).c_str(), W(c.b).c_str()), c.same) << c.a << " " << c.b;
  }

  std::filesystem::create_directories(d + "/MixedCase");
  ASSERT_TRUE(kvtest::WriteFile(d + "/MixedCase/File.TXT", "x"));
  GXCHAR out[GX_MAX_PATH];
  // The requested names differ from those on disk by case, and the result takes the spelling found
  // in the directories.
  EXPECT_EQ(gxGetLongFilePath(out, W(d + "/mixedcase/file.txt").c_str()), 1);
  EXPECT_EQ(N(out), d + "/MixedCase/File.TXT");
  // Components that are not found stay as written.
  EXPECT_EQ(gxGetLongFilePath(out, W(d + "/mixedcase/absent").c_str()), 1);
  EXPECT_EQ(N(out), d + "/MixedCase/absent");
}

TEST(PathFull, DriveIsTheMountPoint) {
  std::string d = kvtest::NewTempDir("mnt");
  std::string info = d + "/mountinfo";
  ASSERT_TRUE(kvtest::WriteFile(info,
                                "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                "40 22 8:17 / /mnt/usb rw - vfat /dev/sdb1 rw\n"));
  // The lookups below read this small table, so the expected mount points do not depend on the
  // machine. The fifth field of a line is the mount point; the longest one that matches whole
  // components wins, which is why /mnt/usbx/y falls back to the root.
  gxpath::SetMountInfoPath(info);
  struct Case {
    const char16_t* path;
    // Here 0 means success and 1 refusal, the reverse of the BOOL functions above. The legal drive
    // check at the end of this test follows the same rule.
    int32_t r;
    const char16_t* out;
  } cases[] = {
      {u"/mnt/usb/x/y", 0, u"/mnt/usb/"},
      {u"/mnt/usb", 0, u"/mnt/usb/"},
      {u"/mnt/usbx/y", 0, u"/"},
      {u"\\mnt\\usb\\f", 0, u"/mnt/usb/"},
      {u"relative/f", 1, u""},
  };
  for (const auto& c : cases) {
    GXCHAR out[GX_MAX_PATH] = u"junk";
    EXPECT_EQ(gxGetDriveFromPath(out, c.path), c.r) << N(c.path);
    EXPECT_EQ(std::u16string(out), c.out) << N(c.path);
  }
  gxpath::SetMountInfoPath("");
  EXPECT_EQ(gxLegalDrive(u"/anything"), 0);
  EXPECT_EQ(gxLegalDrive(u"relative"), 1);
}

// Gives the temporary file tests the path of the private folder and clears the remembered files
// after each test. Files made with the remember flag off or in a given folder are not covered, so
// tests that leave such files in the private folder unlink them themselves.
class TempNames : public ::testing::Test {
 protected:
  // The folder name ends in the effective user id, so each user gets a separate folder below
  // TMPDIR.
  std::string Private() {
    return std::string(std::getenv("TMPDIR")) + "/korvaline-" + std::to_string(geteuid());
  }
  void TearDown() override { gxRemoveTempFiles(); }
};

TEST_F(TempNames, CreatedExclusivelyInThePrivateFolderAndRemembered) {
  GXCHAR a[GX_MAX_PATH], b[GX_MAX_PATH];
  // A null folder and an empty one both select the private folder.
  ASSERT_EQ(gxGetTempFileName(nullptr, GX_MAX_PATH, a), 1);
  ASSERT_EQ(gxGetTempFileName(u"", GX_MAX_PATH, b), 1);
  EXPECT_NE(std::u16string(a), std::u16string(b));
  for (const GXCHAR* n : {a, b}) {
    std::string p = N(n);
    EXPECT_EQ(p.rfind(Private() + "/bcd", 0), 0u) << p;
    EXPECT_EQ(p.substr(p.size() - 4), ".tmp");
    struct stat st;
    // lstat does not follow links, so a symbolic link under this name would fail the regular file
    // check.
    ASSERT_EQ(lstat(p.c_str(), &st), 0) << p;  // the file exists once named
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  struct stat ds;
  ASSERT_EQ(lstat(Private().c_str(), &ds), 0);
  EXPECT_TRUE(S_ISDIR(ds.st_mode));
  EXPECT_EQ(ds.st_mode & 0777, 0700u);
  EXPECT_EQ(gxRemoveTempFiles(), 0);
  EXPECT_NE(access(N(a).c_str(), F_OK), 0);
  EXPECT_NE(access(N(b).c_str(), F_OK), 0);
}

TEST_F(TempNames, RememberedFilesGoWhenTheProcessEnds) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    GXCHAR name[GX_MAX_PATH];
    // Failures leave through _exit, which skips the exit handlers and static destructors that the
    // normal end below is there to run.
    if (gxGetTempFileName(nullptr, GX_MAX_PATH, name) != 1) _exit(2);
    std::string n = N(name);
    if (write(fds[1], n.data(), n.size()) != static_cast<ssize_t>(n.size())) _exit(3);
    close(fds[1]);
    exit(0);  // a normal end: the library's state is torn down
  }
  // The parent must drop its own write end, or the read would block forever if the child ended
  // without writing.
  close(fds[1]);
  char buf[512];
  ssize_t got = read(fds[0], buf, sizeof buf);
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // A child that could not create its file also exits normally, but it wrote nothing, so the count
  // is 0 and the test stops here.
  ASSERT_GT(got, 0);
  std::string name(buf, static_cast<size_t>(got));
  EXPECT_EQ(name.rfind(Private() + "/bcd", 0), 0u) << name;
  EXPECT_NE(access(name.c_str(), F_OK), 0) << name;
}

// A run that is killed leaves its temporary files behind; the first
// temporary file of a later run removes them (also one a writer replaced
// by another file of its name), never those of a run still going, nor a
// file of such a name that no run listed, nor anything a damaged list names
// outside the folder.
TEST_F(TempNames, FilesOfAKilledRunGoAtTheNextRun) {
  struct Run {
    pid_t pid = -1;
    int hold = -1;  // closing it ends a run that waits
    std::vector<std::string> files;
  };
  // A child acting as a run of its own: it makes three temporary files (one
  // remembered), replaces the first by another file of its name, then is
  // killed, or waits until it is let go.
  auto start = [&](bool killed) {
    int names[2], hold[2];
    Run r;
    if (pipe(names) != 0 || pipe(hold) != 0) return r;
    r.pid = fork();
    if (r.pid == 0) {
      close(names[0]);
      // The child inherits both ends of the pipe. If it kept this write end open, its own wait for
      // end of file further down would never finish.
      close(hold[1]);
      // fork copied the library's state, including what this process had already set up for its
      // temporary files. Dropping it makes the child count as a separate run.
      gxpath::ForgetTempOwner();
      std::string all;
      for (int k = 0; k < 3; ++k) {
        GXCHAR name[GX_MAX_PATH];
        // Only the second file is remembered, yet all three are expected to go after a kill, so
        // the sweep must also cover files made with the flag off.
        if (gxGetTempFileNameEx(nullptr, GX_MAX_PATH, name, k == 1) != 1) _exit(2);
        all += N(name) + "\n";
      }
      const std::string first = all.substr(0, all.find('\n'));
      // The rename puts a different file under the first name, so a sweep that recognised files by
      // identity instead of by name would miss it.
      if (!kvtest::WriteFile(first + ".new", "replaced") || rename((first + ".new").c_str(), first.c_str()) != 0)
        _exit(3);
      if (write(names[1], all.data(), all.size()) != static_cast<ssize_t>(all.size())) _exit(4);
      // The waiting child stays alive, so it has to close this end itself; the parent reads names
      // until end of file and would otherwise hang.
      close(names[1]);
      // SIGKILL cannot be caught, so no teardown runs and the files stay. The names were already
      // sent to the parent.
      if (killed) raise(SIGKILL);
      char c;
      while (read(hold[0], &c, 1) > 0) {
      }
      _exit(0);
    }
    close(names[1]);
    close(hold[0]);
    r.hold = hold[1];
    std::string all;
    char buf[512];
    for (ssize_t n; (n = read(names[0], buf, sizeof buf)) > 0;) all.append(buf, static_cast<size_t>(n));
    close(names[0]);
    // Each name ends in a line feed, so text after the last one is dropped. A run that failed
    // early yields fewer than three names and is caught by the size checks.
    for (size_t at = 0, end; (end = all.find('\n', at)) != std::string::npos; at = end + 1)
      r.files.push_back(all.substr(at, end - at));
    return r;
  };
  auto exists = [](const std::string& p) { return access(p.c_str(), F_OK) == 0; };
  auto lists = [&] {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(Private()))
      if (e.path().filename().string().rfind(".bcdtemps-", 0) == 0) out.push_back(e.path().string());
    return out;
  };

  GXCHAR own[GX_MAX_PATH];
  ASSERT_EQ(gxGetTempFileName(nullptr, GX_MAX_PATH, own), 1);  // the folder is there
  // Counted before either child starts. If this holds 1 list, the two children and the damaged
  // list make 4, the sweep takes away 2 and adds its own, which leaves 3, or 1 + 2.
  const std::vector<std::string> before = lists();
  // The running one first: its own first file would sweep the killed one's.
  Run running = start(false);
  Run killed = start(true);
  ASSERT_EQ(killed.files.size(), 3u);
  ASSERT_EQ(running.files.size(), 3u);
  int status = 0;
  // Waiting here makes sure the killed run has really ended before another run decides which lists
  // are stale.
  ASSERT_EQ(waitpid(killed.pid, &status, 0), killed.pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  for (const std::string& f : killed.files) ASSERT_TRUE(exists(f)) << f;

  // A file of a temporary's name that no list names, and a list of no
  // running process naming files outside the folder and other names.
  const std::string unlisted = Private() + "/bcd0000FFFF7.tmp";
  ASSERT_TRUE(kvtest::WriteFile(unlisted, "x"));
  const std::string outside = kvtest::NewTempDir("tmpsweep") + "/bcd1.tmp";
  ASSERT_TRUE(kvtest::WriteFile(outside, "x"));
  const std::string notTemp = Private() + "/notes.txt";
  ASSERT_TRUE(kvtest::WriteFile(notTemp, "x"));
  // The lines try an absolute path, a climb out of the folder, a name of another form and a
  // temporary name followed by a climb. The nested searches keep the last two components, so
  // /t/dir/bcd1.tmp is written as ../dir/bcd1.tmp.
  ASSERT_TRUE(kvtest::WriteFile(Private() + "/.bcdtemps-damage",
                                outside + "\n../" + outside.substr(outside.rfind('/', outside.rfind('/') - 1) + 1) +
                                    "\nnotes.txt\nbcd12.tmp/../notes.txt\nbcd0000FFFF7.tmp"));

  // The next run: its first temporary file sweeps.
  const pid_t next = fork();
  ASSERT_GE(next, 0);
  if (next == 0) {
    gxpath::ForgetTempOwner();
    GXCHAR name[GX_MAX_PATH];
    const bool made = gxGetTempFileNameEx(nullptr, GX_MAX_PATH, name, 0) == 1;
    // The flag is off and _exit runs no teardown, so the child removes its own file. Its list
    // stays behind and is counted below.
    if (made) unlink(N(name).c_str());
    _exit(made ? 0 : 2);
  }
  ASSERT_EQ(waitpid(next, &status, 0), next);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  for (const std::string& f : killed.files) EXPECT_FALSE(exists(f)) << f;
  for (const std::string& f : running.files) EXPECT_TRUE(exists(f)) << f;
  // The sweeping child was forked from this process, which is still running, so the parent's file
  // must survive.
  EXPECT_TRUE(exists(N(own)));
  EXPECT_TRUE(exists(outside));
  EXPECT_TRUE(exists(notTemp));
  // The damaged list named the unlisted file's name last, without a line
  // end: not a whole line, so it stays.
  EXPECT_TRUE(exists(unlisted));
  // The lists of ended runs are gone; this process's, the running one's
  // and the one the sweeping run made (it ended since, so the run after it
  // removes it) are there.
  EXPECT_FALSE(exists(Private() + "/.bcdtemps-damage"));
  EXPECT_EQ(lists().size(), before.size() + 2);

  // The children forked later inherited copies of this write end, but they have ended. Closing the
  // last copy gives the waiting child its end of file; closed earlier, with a copy still open
  // elsewhere, it would keep waiting.
  close(running.hold);
  ASSERT_EQ(waitpid(running.pid, &status, 0), running.pid);
  // The child left through _exit, so even its remembered file is still there and has to be removed
  // by hand.
  for (const std::string& f : running.files) unlink(f.c_str());
  unlink(unlisted.c_str());
  unlink(notTemp.c_str());
}

TEST_F(TempNames, GivenFolderIsNotRemembered) {
  std::string d = kvtest::NewTempDir("tmpf");
  // A folder with and without its trailing separator must give the same prefix, with no doubled
  // separator in the name.
  for (const std::string& folder : {d, d + "/"}) {
    GXCHAR a[GX_MAX_PATH];
    ASSERT_EQ(gxGetTempFileName(W(folder).c_str(), GX_MAX_PATH, a), 1);
    EXPECT_EQ(N(a).rfind(d + "/bcd", 0), 0u) << N(a);
    EXPECT_EQ(N(a).find("//"), std::string::npos);
    gxRemoveTempFiles();
    EXPECT_EQ(access(N(a).c_str(), F_OK), 0);
  }
  // Remember flag off: not removed either.
  GXCHAR c[GX_MAX_PATH];
  ASSERT_EQ(gxGetTempFileNameEx(nullptr, GX_MAX_PATH, c, 0), 1);
  gxRemoveTempFiles();
  EXPECT_EQ(access(N(c).c_str(), F_OK), 0);
  unlink(N(c).c_str());
}

TEST_F(TempNames, RefusedWhenTheNameDoesNotFitOrTheFolderIsUnsafe) {
  std::string d = kvtest::NewTempDir("tmps");
  GXCHAR small[8] = u"junk";
  // Eight characters cannot hold the folder and a name. The call must empty the buffer and leave
  // no file, since the caller would have no name to delete it by.
  EXPECT_EQ(gxGetTempFileName(W(d).c_str(), 8, small), 0);
  EXPECT_EQ(small[0], 0);
  EXPECT_TRUE(std::filesystem::is_empty(d));  // nothing left behind
  GXCHAR out[GX_MAX_PATH];
  EXPECT_EQ(gxGetTempFileName(W(d + "/absent").c_str(), GX_MAX_PATH, out), 0);

  // The private folder is refused when others may enter it or when it is a link.
  ASSERT_EQ(gxGetTempFileName(nullptr, GX_MAX_PATH, out), 1);  // creates it
  ASSERT_EQ(chmod(Private().c_str(), 0755), 0);
  EXPECT_EQ(gxGetTempFileName(nullptr, GX_MAX_PATH, out), 0);
  ASSERT_EQ(chmod(Private().c_str(), 0700), 0);
  // The remembered files go first and then the folder with whatever else is in it, so that its
  // path is free for the link below.
  gxRemoveTempFiles();
  std::filesystem::remove_all(Private());
  std::string elsewhere = kvtest::NewTempDir("evil");
  // The target gets the mode the private folder needs, so the link itself is the one thing left to
  // refuse.
  chmod(elsewhere.c_str(), 0700);
  ASSERT_EQ(symlink(elsewhere.c_str(), Private().c_str()), 0);
  EXPECT_EQ(gxGetTempFileName(nullptr, GX_MAX_PATH, out), 0);
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
  // Removes the link, not its target, so later tests can have a real folder under this name again.
  unlink(Private().c_str());
}

TEST(LegalNames, ValidFilenames) {
  struct Case {
    const char16_t* name;
    BOOL ok;
  } cases[] = {
      {u"label.kvd", 1}, {u"a.b.c", 1}, {u"", 0},      {u"a\\b", 0}, {u"a|b", 0},
      {u"a/b", 0},       {u"a:b", 0},   {u"a*", 0},    {u"a?", 0},   {u"<a>", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(gxIsValidFilename(c.name), c.ok) << N(c.name);
}

TEST(LegalNames, FileNamesOnALongNameVolume) {
  struct Case {
    std::u16string path;
    // The codes are 0 for legal, 1 for blank, 2 for an empty base or a forbidden character and 8
    // for too long. The name may have 254 characters, not 255, and trailing blanks do no harm.
    int32_t code;
  } cases[] = {
      {u"   ", 1},
      {u"", 1},
      {u"/dir/", 2},  // empty base (twin of C:\dir\)
      {u"/dir/" + std::u16string(300, u'n'), 8},
      {u"/dir/" + std::u16string(254, u'n'), 0},
      {u"/dir/" + std::u16string(255, u'n'), 8},
      {u"/dir/a\tb", 2},
      {u"/dir/a\x7f", 2},
      {u"/dir/good name.kvd  ", 0},
      {u"C:\\dir\\good.kvd", 0},
      {u"/dir/a:b", 2},
      {u"/dir/a\"b", 2},
      {u"relative.kvd", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gxLegalFileName(c.path.c_str()), c.code) << N(c.path.c_str());
  }
}

TEST(LegalNames, PathsCheckTheirFolderWithoutChangingDirectory) {
  std::string d = kvtest::NewTempDir("legal");
  ASSERT_TRUE(kvtest::WriteFile(d + "/file", "x"));
  std::string before = gxpath::Cwd();
  struct Case {
    std::string path;
    // Code 4 means the folder part is absent or is a plain file. A path ending in its separator
    // passes here, although the file name check gives 2 for one.
    int32_t code;
  } cases[] = {
      {d + "/good.kvd", 0},
      {d + "/", 0},
      {d + "/bad|name", 2},
      {d + "/absent/x.kvd", 4},
      {d + "/file/x.kvd", 4},
  };
  for (const auto& c : cases) EXPECT_EQ(gxLegalPath(W(c.path).c_str()), c.code) << c.path;
  EXPECT_EQ(gxpath::Cwd(), before);
}

TEST(Filters, ParseFillAndLookUp) {
  GXCHAR t1[64] = u"Label files (*.kvd)", t2[64] = u"No pattern";
  GXSTR texts[] = {t1, t2};
  // The texts are cut in place at the bracket, keeping the blank before it; a text without a
  // pattern becomes empty.
  EXPECT_EQ(gxParseFilterList(texts, 2), 0);
  EXPECT_EQ(std::u16string(t1), u"Label files ");
  EXPECT_EQ(std::u16string(t2), u"");

  const char16_t entry[] = u"Labels\0*.kvd;*.kvt\0";
  GXCHAR list[64];
  gxFillExtenstionList(entry, list, 64);
  // Nine characters are compared: two extensions of three with a zero each, plus the zero that
  // ends the list. The pattern's star and dot are gone.
  EXPECT_EQ(std::u16string(list, 9), std::u16string(u"kvd\0kvt\0\0", 9));
  EXPECT_EQ(gxExtensionInList(list, u".KVT"), 1);
  EXPECT_EQ(gxExtensionInList(list, u"kvd"), 1);
  EXPECT_EQ(gxExtensionInList(list, u".doc"), 0);

  const char16_t closed[] = u"Labels\0*.kvd)*.zzz\0";
  // The closing bracket ends the patterns, so zzz behind it is not listed.
  gxFillExtenstionList(closed, list, 64);
  EXPECT_EQ(std::u16string(list, 5), std::u16string(u"kvd\0\0", 5));
  // Only whole extensions are written when the buffer is short.
  GXCHAR shortList[7];
  // The full list needs 9 characters. With kvd, its zero and the closing zero, 5 of the 7 are used
  // and kvt no longer fits.
  gxFillExtenstionList(entry, shortList, 7);
  EXPECT_EQ(std::u16string(shortList, 5), std::u16string(u"kvd\0\0", 5));
}

TEST(Filters, ApplicationMappedFromTheMimeDatabase) {
  std::string mime = std::string(std::getenv("XDG_DATA_HOME")) + "/mime";
  std::filesystem::create_directories(mime);
  ASSERT_TRUE(kvtest::WriteFile(mime + "/globs2",
                                "# comment\n50:application/x-korvaline-label:*.kvd\n"));
  // The file itself need not exist: its extension is looked up in the line written above, ignoring
  // case.
  EXPECT_EQ(gxFileHasApplicationMapped(u"/x/a.kvd"), 1);
  EXPECT_EQ(gxFileHasApplicationMapped(u"/x/a.KVD"), 1);
  EXPECT_EQ(gxFileHasApplicationMapped(u"/x/a.xyz"), 0);
  EXPECT_EQ(gxFileHasApplicationMapped(u"/x/noext"), 0);
}

TEST(Shell, ShortcutsAreSymbolicLinks) {
  std::string d = kvtest::NewTempDir("lnk");
  ASSERT_TRUE(kvtest::WriteFile(d + "/target.kvd", "x"));
  ASSERT_EQ(symlink((d + "/target.kvd").c_str(), (d + "/link.lnk").c_str()), 0);
  ASSERT_EQ(symlink((d + "/gone").c_str(), (d + "/dangling.lnk").c_str()), 0);
  GXCHAR path[GX_MAX_PATH], out[GX_MAX_PATH] = u"";
  gxpath::Put(path, W(d + "/link.lnk"));
  EXPECT_EQ(gxIsFileShortcut(path, out), 1);
  EXPECT_EQ(N(out), d + "/target.kvd");
  // With a null output the target replaces the path, so that buffer must have room for a full
  // path.
  EXPECT_EQ(gxIsFileShortcut(path, nullptr), 1);  // written over the path
  EXPECT_EQ(N(path), d + "/target.kvd");
  gxpath::Put(path, W(d + "/target.kvd"));
  EXPECT_EQ(gxIsFileShortcut(path, out), 0);
  gxpath::Put(path, W(d + "/dangling.lnk"));
  EXPECT_EQ(gxIsFileShortcut(path, out), 0);
  gxpath::Put(path, W(d + "/*.lnk"));
  EXPECT_EQ(gxIsFileShortcut(path, out), 0);

  GXCHAR title[GX_MAX_PATH];
  gxGetFileTitle(W(d + "/absent.kvd").c_str(), title);
  EXPECT_EQ(std::u16string(title), u"absent.kvd");
  // Asking for the title of a missing file must not create it.
  EXPECT_NE(access((d + "/absent.kvd").c_str(), F_OK), 0);
}

}  // namespace
