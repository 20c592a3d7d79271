// Fuzz target: an INI file of the frame (the clean-exit file, the
// background defaults): values read by section and key, then one value
// written; the written value must read back as written, whatever the file
// held before.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "frame/appframe.h"
#include "fuzztarget.h"
#include "kvos/utf.h"

KV_FUZZ_TARGET(ini) {
  if (size > (1u << 20)) return 0;
  const char* base = getenv("TMPDIR");
  std::string path = std::string(base && *base ? base : "/tmp") + "/kvini.XXXXXX";
  int fd = mkstemp(path.data());
  if (fd < 0) return 0;
  const bool written = size == 0 || write(fd, data, size) == static_cast<ssize_t>(size);
  close(fd);
  if (written) {
    const std::u16string file = kvos::ToUtf16(path);
    char16_t out[261];
    for (const char16_t* section : {u"Messages", u"Background", u""})
      for (const char16_t* key : {u"CanCleanExit", u"Path", u""})
        appIniRead(file.c_str(), section, key, u"-", out, 261);
    if (appIniWrite(file.c_str(), u"Messages", u"CanCleanExit", u"1377")) {
      appIniRead(file.c_str(), u"Messages", u"CanCleanExit", u"", out, 261);
      if (std::u16string(out) != u"1377") std::abort();  // a written value does not read back
    }
  }
  unlink(path.c_str());
  unlink((path + ".tmp").c_str());
  return 0;
}
