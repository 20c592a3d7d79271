/*
 * Runs the registry calls against real hive files and checks the results through fresh handles or
 * in the file's own text. The store works out a hive's path from the environment on each call, so
 * tests move a hive by changing a variable and must put it back for those that follow. Tests may
 * meet in one user hive, so they keep to key names of their own. The last two tests go through
 * RegParseHiveText, which parses and rewrites text in memory, to check the written form and the
 * limits exactly.
 */
#include "win32/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "kvtest.h"

namespace {

// XDG_CONFIG_HOME must be set and absolute: std::string cannot be built from a null getenv result,
// and the store would pass over a relative folder.
std::string UserHive() { return std::string(std::getenv("XDG_CONFIG_HOME")) + "/korvaline/user.reg"; }

// Closes its handle on every way out, including the early return of a failed ASSERT. Copying one
// would close the same handle twice.
struct Key {
  HKEY h = nullptr;
  ~Key() {
    if (h) RegCloseKey(h);
  }
};

// `n` counts bytes, not characters, and includes a terminator only if the caller wants one stored.
LONG Set(HKEY k, const char16_t* name, DWORD type, const void* data, DWORD n) {
  return RegSetValueExW(k, name, 0, type, static_cast<const BYTE*>(data), n);
}

// Asks for the size first, then fetches the bytes. `rc` holds the result of the last call made; if
// the first fails, the answer is empty and `type` stays unset.
std::string Get(HKEY k, const char16_t* name, DWORD* type, LONG* rc) {
  DWORD n = 0;
  *rc = RegQueryValueExW(k, name, nullptr, type, nullptr, &n);
  if (*rc) return {};
  std::string out(n, '\0');
  *rc = RegQueryValueExW(k, name, nullptr, type, reinterpret_cast<BYTE*>(out.data()), &n);
  return out;
}

TEST(Registry, TypedValuesKeepTheirBytes) {
  Key k;
  DWORD disp = 0;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Maker\\Typed", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &k.h, &disp),
            ERROR_SUCCESS);
  EXPECT_EQ(disp, DWORD(REG_CREATED_NEW_KEY));
  const uint32_t dw = 0x01020304;
  const char16_t sz[] = u"text";
  // Six units with the literal's own terminator, 12 bytes in all: "a", "bc" and the empty string
  // that ends the list.
  const char16_t multi[] = u"a\0bc\0";
  const char16_t noTerm[] = u"1";  // 2 bytes, no terminator
  const uint8_t bin[] = {0, 0xFF, 0x0A, 0x25, 0x5B};
  // The last name holds characters the hive syntax uses itself, so it survives only through
  // escaping: '=' becomes %3D and the line break %0A. Its size of 0 also covers a value without
  // data.
  struct Case {
    const char16_t* name;
    DWORD type;
    const void* data;
    DWORD size;
  } cases[] = {
      {u"Number", REG_DWORD, &dw, 4},
      {u"Text", REG_SZ, sz, sizeof sz},
      {u"Path", REG_EXPAND_SZ, sz, sizeof sz},
      {u"List", REG_MULTI_SZ, multi, sizeof multi},
      {u"NoCheck", REG_SZ, noTerm, 2},
      {u"Bytes", REG_BINARY, bin, sizeof bin},
      {nullptr, REG_SZ, sz, sizeof sz},  // the default value
      {u"odd=name[@%]\nx", REG_BINARY, bin, 0},
  };
  for (const auto& c : cases) ASSERT_EQ(Set(k.h, c.name, c.type, c.data, c.size), ERROR_SUCCESS);
  // Read through a fresh handle, names in another case.
  Key r;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\maker\\TYPED", 0, KEY_READ, &r.h),
            ERROR_SUCCESS);
  for (const auto& c : cases) {
    // A null name and an empty one both mean the default value, so the case stored under null is
    // read back under "".
    std::u16string upper = c.name ? c.name : u"";
    for (auto& ch : upper)
      if (ch >= u'a' && ch <= u'z') ch = char16_t(ch - 32);
    DWORD type = 0;
    LONG rc;
    const std::string got = Get(r.h, upper.c_str(), &type, &rc);
    ASSERT_EQ(rc, ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(got, std::string(static_cast<const char*>(c.data), c.size));
  }
  // The file keeps the names as written.
  const std::string file = kvtest::ReadFile(UserHive());
  // Folding only makes the lookup key; lines are written from the stored name, so opening the key
  // in another case does not respell it.
  EXPECT_NE(file.find("[Software\\Maker\\Typed]"), std::string::npos);
  EXPECT_NE(file.find("NoCheck="), std::string::npos);
}

TEST(Registry, SizesAndMissingEntries) {
  Key k;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Maker\\Sizes", 0, nullptr, 0, KEY_WRITE,
                            nullptr, &k.h, nullptr),
            ERROR_SUCCESS);
  const char16_t sz[] = u"abcdef";
  ASSERT_EQ(Set(k.h, u"v", REG_SZ, sz, sizeof sz), ERROR_SUCCESS);
  BYTE small[4];
  DWORD n = sizeof small;
  // `n` goes in as the room, 4 bytes, and comes out as the need: seven units, 14 bytes.
  EXPECT_EQ(RegQueryValueExW(k.h, u"v", nullptr, nullptr, small, &n), ERROR_MORE_DATA);
  EXPECT_EQ(n, sizeof sz);
  EXPECT_EQ(RegQueryValueExW(k.h, u"missing", nullptr, nullptr, nullptr, &n),
            ERROR_FILE_NOT_FOUND);
  // Deleting folds the name too: "V" removes the value stored as "v", so the second call finds
  // nothing.
  EXPECT_EQ(RegDeleteValueW(k.h, u"V"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(k.h, u"v"), ERROR_FILE_NOT_FOUND);
  Key m;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Maker\\Nope", 0, KEY_READ, &m.h),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(m.h, nullptr);
  // Opening an existing key again reports it as existing.
  Key again;
  DWORD disp = 0;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"software\\maker\\sizes", 0, nullptr, 0, KEY_READ,
                            nullptr, &again.h, &disp),
            ERROR_SUCCESS);
  EXPECT_EQ(disp, DWORD(REG_OPENED_EXISTING_KEY));
}

TEST(Registry, SystemHivesNeedTheirFolder) {
  unsetenv("KV_SYSTEM_REGISTRY_DIR");
  Key k;
  // Without a folder the hive has no file: reading sees an empty tree, while writing is denied.
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, KEY_READ, &k.h), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, nullptr, 0, KEY_WRITE, nullptr,
                            &k.h, nullptr),
            ERROR_ACCESS_DENIED);
  const std::string dir = kvtest::NewTempDir("sysreg");
  // A seeded hive, as an installation would leave it.
  ASSERT_TRUE(kvtest::WriteFile(dir + "/classes.reg",
                                "KVREG1\n[.kvd]\n@=1:6B0076006400660069006C0065000000\n"));
  // The cache remembers which path it was loaded from, so the machine hive, cached as empty above,
  // is loaded anew from this folder.
  setenv("KV_SYSTEM_REGISTRY_DIR", dir.c_str(), 1);
  Key c;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u".KVD", 0, KEY_READ, &c.h), ERROR_SUCCESS);
  DWORD type;
  LONG rc;
  // Seven letters and a terminator at two bytes each make 16. The length is passed because the
  // literal would otherwise end at its first zero byte.
  EXPECT_EQ(Get(c.h, u"", &type, &rc), std::string("k\0v\0d\0f\0i\0l\0e\0\0\0", 16));
  Key m;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\X", 0, nullptr, 0, KEY_WRITE, nullptr,
                            &m.h, nullptr),
            ERROR_SUCCESS);
  const uint32_t one = 1;
  EXPECT_EQ(Set(m.h, u"n", REG_DWORD, &one, 4), ERROR_SUCCESS);
  EXPECT_NE(kvtest::ReadFile(dir + "/machine.reg").find("[Software\\X]"), std::string::npos);
  unsetenv("KV_SYSTEM_REGISTRY_DIR");
}

// The user hive sits beside the settings store: a relative XDG_CONFIG_HOME
// is ignored for $HOME/.config, never taken from the current folder.
TEST(Registry, RelativeConfigHomeIsIgnored) {
  // Copied, since setenv may invalidate the pointer getenv returned.
  const std::string saved = std::getenv("XDG_CONFIG_HOME");
  setenv("XDG_CONFIG_HOME", "relative/config", 1);
  Key k;
  const LONG rc = RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Rel", 0, nullptr, 0, KEY_WRITE, nullptr, &k.h,
                                  nullptr);
  // Restored before the assertion, which would otherwise return with the relative folder still
  // set.
  setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  ASSERT_EQ(rc, ERROR_SUCCESS);
  const std::string file = std::string(std::getenv("HOME")) + "/.config/korvaline/user.reg";
  EXPECT_NE(kvtest::ReadFile(file).find("[Software\\Rel]"), std::string::npos);
  // A write makes the hive's parent folders, so a relative path taken as it stands would have left
  // this one behind.
  EXPECT_NE(access("relative/config", F_OK), 0);
}

// Several processes writing the same hive at once lose nothing.
TEST(Registry, ConcurrentWritersKeepEveryValue) {
  Key k;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Maker\\Shared", 0, nullptr, 0, KEY_WRITE,
                            nullptr, &k.h, nullptr),
            ERROR_SUCCESS);
  std::vector<pid_t> kids;
  for (int p = 0; p < 3; ++p) {
    // The children are forked before the local thread starts, so none can inherit the store's
    // mutex locked by it. The handle works in a child because it is only a record of hive and
    // path.
    const pid_t pid = fork();
    if (pid == 0) {
      int bad = 0;
      for (uint32_t i = 0; i < 15; ++i) {
        std::u16string name = u"p" + std::u16string(1, char16_t(u'0' + p)) + u"_" +
                              std::u16string(1, char16_t(u'a' + i));
        bad += Set(k.h, name.c_str(), REG_DWORD, &i, 4) != ERROR_SUCCESS;
      }
      // The count of failures, at most 15, fits an exit status. _exit keeps the child from running
      // the parent's test cleanup.
      _exit(bad);
    }
    kids.push_back(pid);
  }
  std::thread local([&] {
    for (uint32_t i = 0; i < 15; ++i) {
      std::u16string name = u"t_" + std::u16string(1, char16_t(u'a' + i));
      Set(k.h, name.c_str(), REG_DWORD, &i, 4);
    }
  });
  local.join();
  for (pid_t pid : kids) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // All 60 values must be there. Had a writer read the hive before taking the file lock, its
  // rename would drop whatever another had added meanwhile.
  for (const char16_t* prefix : {u"p0_", u"p1_", u"p2_", u"t_"}) {
    for (uint32_t i = 0; i < 15; ++i) {
      std::u16string name = prefix + std::u16string(1, char16_t(u'a' + i));
      DWORD type;
      LONG rc;
      const std::string v = Get(k.h, name.c_str(), &type, &rc);
      // Must stop here on failure: the memcpy below needs four bytes, and a failed Get returns
      // none.
      ASSERT_EQ(rc, ERROR_SUCCESS);
      uint32_t got;
      std::memcpy(&got, v.data(), 4);
      EXPECT_EQ(got, i);
    }
  }
}

// A hive this process cannot read is not replaced by a write, which would
// keep only what this process wrote.
TEST(Registry, UnreadableHiveIsNotReplaced) {
  const std::string file = UserHive();
  const std::string dir = file.substr(0, file.rfind('/'));
  std::filesystem::create_directories(dir);
  const std::string text = "KVREG1\n[Software\\Other]\nv=4:01000000\n";
  ASSERT_TRUE(kvtest::WriteFile(file, text));
  std::filesystem::remove(file + ".lock");  // earlier tests' lock file would stop the child sooner
  const int written = kvtest::RunWithoutReadRight(dir, file, [] {
    HKEY k = nullptr;
    // The unread hive looks empty, so the key is not found and the call goes on to the write path,
    // which must refuse.
    const LONG rc = RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Mine", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                    &k, nullptr);
    if (k) RegCloseKey(k);
    return rc == ERROR_SUCCESS ? 1 : 0;
  });
  if (written == kvtest::kNoDrop) GTEST_SKIP() << "root rights cannot be given up here";
  EXPECT_EQ(written, 0);
  EXPECT_EQ(kvtest::ReadFile(file), text);
}

}  // namespace

namespace {

// Joins `levels` copies of `name`: 3 gives a\a\a. The length is levels * (name length + 1) - 1, so
// 64 names of 255 give 16,383.
std::string DeepPath(size_t levels, const std::string& name = "a") {
  std::string path;
  for (size_t i = 0; i < levels; ++i) path += (i ? "\\" : "") + name;
  return path;
}

// Widens byte by byte, which is right for ASCII only.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// A hive file is written with one line per key that holds values (or is an
// empty leaf): a deep key no longer writes every prefix of its path.
TEST(Registry, DeepKeysWriteTheirPathOnce) {
  std::string rewritten;
  const std::string deep = DeepPath(500);
  const std::string text = "KVREG1\n[" + deep + "]\nv=4:01000000\n";
  ASSERT_EQ(RegParseHiveText(text.data(), text.size(), &rewritten), ERROR_SUCCESS);
  // An exact match shows that the 499 parents got no lines of their own.
  EXPECT_EQ(rewritten, text);
  // Empty keys survive as leaves; their parents are implied.
  const std::string leaves = "KVREG1\n[A\\B]\n[A\\C]\n";
  ASSERT_EQ(RegParseHiveText(leaves.data(), leaves.size(), &rewritten), ERROR_SUCCESS);
  EXPECT_EQ(rewritten, leaves);
}

// Keys deeper than 512 levels or with paths longer than 16,383 units are
// refused: skipped in files (however deep), and not created through the
// interface.
TEST(Registry, KeyDepthAndPathLengthAreBounded) {
  const struct {
    std::string path;
    bool kept;
  } cases[] = {
      {DeepPath(512), true},
      {DeepPath(513), false},
      {DeepPath(200000), false},
      {DeepPath(64, std::string(255, 'k')), true},   // 16,383 units with separators
      {DeepPath(65, std::string(255, 'k')), false},
  };
  for (const auto& c : cases) {
    const std::string text = "KVREG1\n[" + c.path + "]\nv=1:00\n";
    std::string rewritten;
    ASSERT_EQ(RegParseHiveText(text.data(), text.size(), &rewritten), ERROR_SUCCESS) << c.path.size();
    EXPECT_EQ(rewritten == text, c.kept) << c.path.size();
    // The value line under a refused key is dropped with it, not given to the key before it, so
    // only the header remains.
    if (!c.kept) { EXPECT_EQ(rewritten, "KVREG1\n"); }
    Key k;
    // "Software" takes even the 512-level path to 513, so the result is checked only for paths
    // already refused by themselves.
    const LONG rc = RegCreateKeyExW(HKEY_CURRENT_USER, Wide("Software\\" + c.path).c_str(), 0, nullptr, 0,
                                    KEY_ALL_ACCESS, nullptr, &k.h, nullptr);
    // The created path has one more component.
    if (c.path.size() < 100000 && !c.kept) { EXPECT_EQ(rc, ERROR_INVALID_PARAMETER); }
  }
}

}  // namespace
