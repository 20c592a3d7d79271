// The process set-up shared by the fuzz targets.
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "fuzztarget.h"

namespace kvfuzz {

void PrepareProcess() {
  static bool done = false;
  if (done) return;
  done = true;
  const char* base = getenv("TMPDIR");
  std::string dir = std::string(base && *base ? base : "/tmp") + "/kvfuzz.XXXXXX";
  if (!mkdtemp(dir.data())) return;
  static const char* const kVars[][2] = {{"HOME", "/home"},          {"XDG_CONFIG_HOME", "/config"},
                                         {"XDG_DATA_HOME", "/data"}, {"XDG_CACHE_HOME", "/cache"},
                                         {"XDG_STATE_HOME", "/state"}};
  for (const auto& v : kVars) {
    const std::string p = dir + v[1];
    mkdir(p.c_str(), 0700);
    setenv(v[0], p.c_str(), 1);
  }
  // Only the packaged font folders are seen, through a private fontconfig
  // file: no reader depends on the fonts the machine has, and the system
  // configuration's own allocations stay out of the leak check.
  const std::string conf = dir + "/fonts.conf";
  if (FILE* f = fopen(conf.c_str(), "w")) {
    fprintf(f,
            "<?xml version=\"1.0\"?>\n<fontconfig>\n"
            "  <dir>/usr/share/fonts/truetype/liberation</dir>\n"
            "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n"
            "  <cachedir>%s/cache/fontconfig</cachedir>\n"
            "</fontconfig>\n",
            dir.c_str());
    fclose(f);
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
  }
  unsetenv("GX_TRACE");
  unsetenv("GX_SCRIPT");
  unsetenv("KV_SYSTEM_REGISTRY_DIR");
}

}  // namespace kvfuzz
