// Fuzz target: a layout compatibility file beside an adaptive design, read
// both as the background file (".dsb") and as the stock file (".dss") into
// a design of 20 layouts; then every background and stock entry the file
// named is asked for its compatible layouts.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "designs/designs.h"
#include "doc/designfile.h"
#include "doc/document.h"
#include "doc/services.h"
#include "fuzztarget.h"
#include "gxmemman/pool.h"
#include "kvos/utf.h"

namespace {

const std::string& InputPath() {
  static const std::string path = [] {
    const char* base = getenv("TMPDIR");
    return std::string(base && *base ? base : "/tmp") + "/kvfuzz-compat-" + std::to_string(getpid()) + ".dsb";
  }();
  return path;
}

}  // namespace

KV_FUZZ_TARGET(compatfile) {
  if (size > (1u << 20)) return 0;
  FILE* f = fopen(InputPath().c_str(), "wb");
  if (!f) return 0;
  const bool written = fwrite(data, 1, size, f) == size;
  if (fclose(f) != 0 || !written) return 0;
  const std::u16string path = kvos::ToUtf16(InputPath());
  DOCUMENTSTR doc{};
  doc.pools[DOCPOOL_MAIN] = vpCreatePool(0, 0, 4096, 1024, 1);
  std::vector<MFLAYOUTSTR> layouts(20);
  MFDESIGNSTR design{};
  design.templateDoc = &doc;
  design.layoutCount = 20;
  design.layouts = layouts.data();
  mfReadBackgroundLayouts(path.c_str(), &design);
  mfReadStockLayouts(path.c_str(), &design);
  MFLAYOUTFITSTR fit{};
  fit.pool = doc.pools[DOCPOOL_MAIN];
  // The first entries of each kind, and one past the last.
  const int32_t backgrounds = design.backgroundNameCount < 32 ? design.backgroundNameCount : 32;
  const int32_t stocks = design.stockKeyCount < 32 ? design.stockKeyCount : 32;
  for (int32_t b = 0; b <= backgrounds + 1; ++b)
    for (int32_t s = 0; s <= stocks + 1; ++s) {
      fit.backgroundIndex = b;
      fit.stockKeyIndex = s;
      mfCompatibleLayouts(&fit, &design);
      for (int32_t i = 0; i < fit.count; ++i)
        if (fit.list[i] < 0 || fit.list[i] >= design.layoutCount) abort();  // a layout the design lacks
    }
  vpFreePool(doc.pools[DOCPOOL_MAIN]);
  return 0;
}
