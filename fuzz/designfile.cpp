// Fuzz target: an adaptive-design file read from bytes as a design is
// opened for a block (head, directory, format tables, fields and layouts
// with their objects, catalogue entry), then its catalogue entry peeked,
// and the design released again.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "fuzztarget.h"
#include "gxmemman/pool.h"
#include "kvos/utf.h"
#include "store/designfiles.h"

namespace {

// One file per process, rewritten for every input.
const std::string& InputPath() {
  static const std::string path = [] {
    const char* base = getenv("TMPDIR");
    return std::string(base && *base ? base : "/tmp") + "/kvfuzz-design-" + std::to_string(getpid()) + ".DST";
  }();
  return path;
}

}  // namespace

KV_FUZZ_TARGET(designfile) {
  if (size > (1u << 20)) return 0;
  FILE* f = fopen(InputPath().c_str(), "wb");
  if (!f) return 0;
  const bool written = fwrite(data, 1, size, f) == size;
  if (fclose(f) != 0 || !written) return 0;
  const std::u16string path = kvos::ToUtf16(InputPath());
  docReleaseDesignFile(docOpenDesignFile(path.c_str(), nullptr, 1));
  GXCHAR* name = nullptr;
  int32_t category = 0, percentage = 0;
  docPeekDesignFile(path.c_str(), nullptr, &name, &category, &percentage, nullptr);
  vmFree(name);
  return 0;
}
