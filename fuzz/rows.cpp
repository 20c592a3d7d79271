// Fuzz target: the design rows of the blocks of one layout read from bytes.
// The input starts with the file version the rows are read as (a byte for
// the major and one for the minor number), then a u32 (little-endian)
// giving where the versioned block with the back sides begins inside the
// rest, as a document places it behind its sections; every block is then
// read in turn until one is refused, and the layout set is freed with
// whatever was read.
#include <cstring>

#include "designs/designs.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "fuzztarget.h"
#include "gxmemman/fvb.h"
#include "gxmemman/pool.h"
#include "gxmemman/stream.h"
#include "stocks/layoutgeom.h"

KV_FUZZ_TARGET(rows) {
  if (size < 6 || size > (1u << 20)) return 0;
  const int32_t major = data[0], minor = data[1];
  uint32_t blockAt;
  std::memcpy(&blockAt, data + 2, 4);  // little-endian hosts only, as the build
  data += 6;
  size -= 6;
  DOCUMENTSTR doc{};
  for (auto& p : doc.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
  doc.bodyMajor = major;
  doc.bodyMinor = minor;
  doc.bodyEncoding = 1;
  LAYOUTSETSTR* set = stkNewLayoutSet(nullptr, &doc, 0);
  GXFILE s = gxOpenMem(data, static_cast<uint32_t>(size));
  if (set && s) {
    if (blockAt < size && gxSeek(s, blockAt, SEEK_SET) == 0) gxFVBReadHeader(s, MF_ROWS_FVB_ID, MF_ROWS_FVB_VERSION);
    gxSeek(s, 0, SEEK_SET);
    for (int32_t b = 0; b < LAYOUT_MAX_BLOCKS; ++b)
      if (!docReadBlockRows(&doc, s, set, 0, b, major, minor)) break;
    gxFVBCloseHeaders(s, MF_ROWS_FVB_ID);
  }
  if (s) gxClose(s);
  if (set) {
    for (int32_t b = 0; b < LAYOUT_MAX_BLOCKS; ++b) mfFreeBlockRows(&doc, mfBlock(set, 0, b));
    stkFreeLayoutSet(set);
  }
  for (auto& p : doc.pools) vpFreePool(p);
  return 0;
}
