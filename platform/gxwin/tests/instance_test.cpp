// The per-document lock: one application process at a time owns a
// document, whatever name it is opened by.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "kvtest.h"

namespace {

// Another process that takes the lock of `file` and keeps it until told.
struct Holder {
  pid_t pid = -1;
  int release[2] = {-1, -1};
  int32_t got = -1;
  explicit Holder(const std::string& file) {
    int ready[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      // A process of its own holds none of this one's locks: the copies
      // fork gave it are dropped (the locks stay with the parent).
      gxForEachDocumentLock([](const char16_t* f, void*) { gxUnlockDocument(f); }, nullptr);
      const char answer = static_cast<char>(gxLockDocument(kvos::ToUtf16(file).c_str()));
      if (::write(ready[1], &answer, 1) != 1) ::_exit(2);
      char c;
      if (::read(release[0], &c, 1) < 0) ::_exit(2);
      ::_exit(0);
    }
    char answer = -1;
    if (::read(ready[0], &answer, 1) == 1) got = answer;
    ::close(ready[0]);
    ::close(ready[1]);
  }
  ~Holder() { End(); }
  void End() {
    if (pid <= 0) return;
    char c = 1;
    if (::write(release[1], &c, 1) != 1) ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
    ::close(release[0]);
    ::close(release[1]);
  }
};

std::u16string U(const std::string& s) { return kvos::ToUtf16(s); }

TEST(DocumentLock, OneProcessOwnsADocumentByAnyName) {
  const std::string dir = kvtest::NewTempDir("doclock");
  const std::string file = dir + "/a.kvd", link = dir + "/link.kvd", other = dir + "/b.kvd";
  kvtest::WriteFile(file, "x");
  kvtest::WriteFile(other, "y");
  ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
  // With a private channel folder the lock is a file there named after the
  // resolved path; without one, the same in the user's cache folder.
  const char* run = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved = run ? run : "";
  for (bool channel : {true, false}) {
    if (channel) ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
    {
      Holder h(file);
      ASSERT_EQ(h.got, 1) << channel;
      EXPECT_EQ(gxLockDocument(U(file).c_str()), 0) << channel;
      EXPECT_EQ(gxLockDocument(U(link).c_str()), 0) << channel;  // the same document
      EXPECT_EQ(gxLockDocument(U(other).c_str()), 1) << channel;
      h.End();
    }
    EXPECT_EQ(gxLockDocument(U(link).c_str()), 1) << channel;
    EXPECT_EQ(gxLockDocument(U(file).c_str()), 1) << channel;  // already this process's
    {
      Holder h(file);
      EXPECT_EQ(h.got, 0) << channel;
    }
    gxUnlockDocument(U(link).c_str());
    gxUnlockDocument(U(other).c_str());
    {
      Holder h(file);
      EXPECT_EQ(h.got, 1) << channel;
    }
  }
  ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  EXPECT_EQ(gxLockDocument(U(dir + "/missing.kvd").c_str()), 0);
  int seen = 0;
  gxForEachDocumentLock([](const char16_t*, void* n) { ++*static_cast<int*>(n); }, &seen);
  EXPECT_EQ(seen, 0);
}

// Saving replaces the document (a new file renamed over it). The lock
// stands for the name, not for the file it named when it was taken: after
// the holder's save the document is still refused to another process.
TEST(DocumentLock, HoldsAcrossTheSaveThatReplacesTheFile) {
  const std::string dir = kvtest::NewTempDir("doclock-save");
  const std::string file = dir + "/a.kvd";
  kvtest::WriteFile(file, "x");
  const char* run = std::getenv("XDG_RUNTIME_DIR");
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const std::string savedRun = run ? run : "", savedCache = cache ? cache : "";
  ::setenv("XDG_CACHE_HOME", (dir + "/cache").c_str(), 1);  // the test's own, not the machine's
  ::mkdir((dir + "/cache").c_str(), 0700);
  for (bool channel : {true, false}) {
    SCOPED_TRACE(channel ? "runtime folder" : "no runtime folder");
    if (channel) ::setenv("XDG_RUNTIME_DIR", savedRun.c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
    Holder a(file);
    ASSERT_EQ(a.got, 1);
    EXPECT_EQ(gxLockDocument(U(file).c_str()), 0);
    kvtest::WriteFile(file + ".tmp", "saved");
    ASSERT_EQ(::rename((file + ".tmp").c_str(), file.c_str()), 0);
    EXPECT_EQ(gxLockDocument(U(file).c_str()), 0);
    a.End();
    EXPECT_EQ(gxLockDocument(U(file).c_str()), 1);
    gxUnlockDocument(U(file).c_str());
  }
  ::setenv("XDG_RUNTIME_DIR", savedRun.c_str(), 1);
  if (cache) ::setenv("XDG_CACHE_HOME", savedCache.c_str(), 1);
  else ::unsetenv("XDG_CACHE_HOME");
}

}  // namespace
