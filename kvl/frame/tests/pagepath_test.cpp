// Stock files a page names: a name inside the user's folders that leads
// elsewhere through a symbolic link is as much outside as the place it
// leads to; a name there that is no regular file is refused.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "frame/appframe.h"
#include "kvos/utf.h"

namespace {

namespace fs = std::filesystem;

TEST(PagePathLinks, LinksOutOfTheUsersFoldersAreRefused) {
  const char* home = std::getenv("HOME");
  ASSERT_NE(home, nullptr);
  const fs::path base = fs::path(home) / "pagepath-links";
  fs::remove_all(base);
  fs::create_directories(base / "real");
  {
    FILE* f = std::fopen((base / "real" / "disc.kvs").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  // A file and a folder outside every folder a page may name: the
  // configuration folder beside this run's home.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  ASSERT_NE(config, nullptr);
  const fs::path elsewhere = fs::path(config) / "pagepath-elsewhere";
  fs::create_directories(elsewhere);
  {
    FILE* f = std::fopen((elsewhere / "secret.kvs").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  ASSERT_EQ(appPagePathAllowed(kvos::ToUtf16((elsewhere / "secret.kvs").string()).c_str()), 0);
  ASSERT_EQ(::symlink((elsewhere / "secret.kvs").c_str(), (base / "outside.kvs").c_str()), 0);
  ASSERT_EQ(::symlink(elsewhere.c_str(), (base / "elsewhere").c_str()), 0);
  // A link that stays inside.
  ASSERT_EQ(::symlink((base / "real").c_str(), (base / "inside").c_str()), 0);
  // Names inside that are no regular file, directly and through a link.
  ASSERT_EQ(::mkfifo((base / "pipe.kvs").c_str(), 0600), 0);
  ASSERT_EQ(::symlink((base / "pipe.kvs").c_str(), (base / "to-pipe.kvs").c_str()), 0);
  struct Case {
    fs::path path;
    bool allowed;
  } cases[] = {
      {base / "real" / "disc.kvs", true},
      {base / "inside" / "disc.kvs", true},
      {base / "outside.kvs", false},
      {base / "elsewhere" / "secret.kvs", false},
      {base / "pipe.kvs", false},
      {base / "to-pipe.kvs", false},
      {base / "real", false},
      {base / "real" / "not-yet.kvs", true},  // nothing there: the caller finds no stock
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    EXPECT_EQ(appPagePathAllowed(kvos::ToUtf16(c.path.string()).c_str()), c.allowed ? 1 : 0);
  }
  fs::remove_all(base);
  fs::remove_all(elsewhere);
}

}  // namespace
