// The per-user program folder: where the designer keeps the user's own
// templates, catalogues, add-on data and databases.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gxwin/userfolder.h"
#include "internal.h"
#include "kvos/utf.h"

namespace {

bool Absolute(const char* path) { return path && path[0] == '/'; }

// The data home of the base-directory rules: a relative XDG_DATA_HOME is
// not used, nor a relative HOME.
std::string DataHome() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (Absolute(data)) return data;
  const char* home = std::getenv("HOME");
  if (Absolute(home)) return std::string(home) + "/.local/share";
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 16384));
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && Absolute(found->pw_dir))
    return std::string(found->pw_dir) + "/.local/share";
  return std::string();
}

}  // namespace

int32_t gxGetUserProgPath(char16_t* buffer, int32_t size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  std::string base = DataHome();
  if (base.empty()) return 0;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  const std::u16string folder = kvos::ToUtf16(base == "/" ? "/korvaline" : base + "/korvaline");
  // A folder cut short would name another folder: none then.
  if (folder.size() + 1 > static_cast<size_t>(size)) return 0;
  return gxw::CopyOut(folder, buffer, size);
}
