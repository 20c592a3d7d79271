// Fuzz target: an install record of the automation control (the install
// list, a variant key, the designer's map), read as the control reads it:
// every section it names and the keys the control asks for.
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "fuzztarget.h"
#include "kvcd4control/ini.h"

KV_FUZZ_TARGET(installini) {
  if (size > (2u << 20)) return 0;
  const char* base = getenv("TMPDIR");
  std::string path = std::string(base && *base ? base : "/tmp") + "/kvinstall.XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) return 0;
  const bool written = size == 0 || write(fd, data, size) == static_cast<ssize_t>(size);
  close(fd);
  kvc::Ini ini;
  if (written && ini.Load(path)) {
    for (const std::string& section : ini.Sections()) {
      if (!ini.HasSection(section)) std::abort();  // a listed section is there
      for (const char* key : {"Path", "Priority", "UID", "Code", "Version", ""}) {
        ini.GetString(section, key, "-");
        ini.GetInt(section, key, -1);
      }
    }
    kvc::ParseDecimal(ini.GetString("install", "priority", ""));
  }
  unlink(path.c_str());
  return 0;
}
