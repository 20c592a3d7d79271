// Fuzz target: a versioned data block read from bytes, then the fields of
// every record position looked up and read.
#include <vector>

#include "fuzztarget.h"
#include "gxmemman/fvb.h"
#include "gxmemman/stream.h"

KV_FUZZ_TARGET(fvb) {
  if (size > (1u << 20)) return 0;
  constexpr int32_t kId = 4097;
  GXFILE s = gxOpenMem(data, static_cast<uint32_t>(size));
  if (!s) return 0;
  if (gxFVBReadHeader(s, kId, 4)) {
    gxFVBGetVersion(s, kId);
    uint8_t buf[300];
    // Records sit at every position the fields could be keyed by.
    for (uint32_t pos = 0; pos <= size && pos < 4096; ++pos) {
      if (gxSeek(s, pos, SEEK_SET) != 0) break;
      for (int32_t since = 0; since <= 4; ++since) {
        if (gxFVBRead(buf, 2, 3, s, kId, since) <= 0) break;
      }
      gxFVBRead(buf, 1, sizeof buf, s, kId, 0);
    }
  }
  gxFVBCloseHeaders(s, kId);
  gxClose(s);
  return 0;
}
