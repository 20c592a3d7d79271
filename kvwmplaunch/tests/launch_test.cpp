// The launcher's command for the designer, and the program run where no
// designer is.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "launch.h"
#include "kvtest.h"

namespace {

TEST(Launcher, DesignerBesideItWithTheImportSwitch) {
  const struct {
    const char* self;
    std::vector<std::string> want;
  } cases[] = {
      {"/opt/kv/kvwmplaunch", {"/opt/kv/kvl", "-w:Windows Media Player"}},
      {"/opt/my apps/kvwmplaunch", {"/opt/my apps/kvl", "-w:Windows Media Player"}},  // one argument each
      {"/opt/kv/KVL", {}},  // named like the designer: never starts itself
      {"/opt/kv/kvl", {}},
      {"kvwmplaunch", {}},  // no folder
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(kvwmp::LaunchArguments(c.self), c.want) << c.self;
}

// A launcher in a folder without the designer ends at once with 0 and says
// nothing.
TEST(Launcher, AloneInItsFolderEndsQuietly) {
  const std::string dir = kvtest::NewTempDir("launcher");
  ASSERT_EQ(std::system(("cp '" + std::string(KV_BIN_DIR) + "/kvwmplaunch' '" + dir + "/'").c_str()), 0);
  const int status = std::system(("'" + dir + "/kvwmplaunch' >'" + dir + "/out' 2>&1").c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(kvtest::ReadFile(dir + "/out"), "");
}

}  // namespace
