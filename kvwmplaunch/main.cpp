// kvwmplaunch: starts the designer beside it with an import from the media
// player's library, does not wait for it and reports nothing; exit 0.
#include <limits.h>
#include <spawn.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "kvos/cliargs.h"
#include "launch.h"

extern char** environ;

namespace {

const kvcli::Tool kTool = {"kvwmplaunch",
                           "usage: kvwmplaunch\n"
                           "Starts the designer in this program's folder with a playlist import from the\n"
                           "media player's library.\n"
                           "  --help, --version\n",
                           {}};

}  // namespace

int main(int argc, char** argv) {
  if (const int status = kvcli::Check(argc, argv, kTool); status >= 0) return status;
  char self[PATH_MAX] = {};
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  std::vector<std::string> args = kvwmp::LaunchArguments(n > 0 ? std::string(self, static_cast<size_t>(n)) : "");
  if (args.empty()) return 0;
  std::vector<char*> raw;
  for (std::string& a : args) raw.push_back(a.data());
  raw.push_back(nullptr);
  pid_t pid = 0;
  ::posix_spawn(&pid, raw[0], nullptr, nullptr, raw.data(), environ);
  return 0;
}
