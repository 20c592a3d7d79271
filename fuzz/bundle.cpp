// Fuzz target: a document bundle from outside. The head and directory are
// read and every document the directory names (at most eight) is copied
// out; a copy must hold exactly the bytes its entry gives.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "fuzztarget.h"
#include "gxmemman/fileops.h"
#include "gxmemman/stream.h"
#include "kvos/utf.h"
#include "windows/bundle.h"

KV_FUZZ_TARGET(bundle) {
  if (size > (1u << 20)) return 0;
  GXFILE in = gxOpenMem(data, static_cast<uint32_t>(size));
  if (!in) return 0;
  winProbeBundleStream(in);
  const int32_t n = winBundleCount(in);
  for (int32_t i = 0; i < n && i < 8; ++i) {
    char16_t path[261] = {0};
    if (!winExtractBundleItem(in, i, path)) {
      if (path[0]) std::abort();  // a failed copy leaves no file behind
      continue;
    }
    const uint8_t* entry = data + 16 + 8 * i;
    const uint32_t length = entry[4] | entry[5] << 8 | entry[6] << 16 | static_cast<uint32_t>(entry[7]) << 24;
    struct stat st {};
    const std::string native = kvos::ToUtf8(path);
    if (stat(native.c_str(), &st) != 0 || static_cast<uint64_t>(st.st_size) != length) std::abort();
    gxRemove(path);
  }
  gxClose(in);
  return 0;
}
