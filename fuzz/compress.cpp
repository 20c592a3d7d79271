// Fuzz target: compressed streams (with and without their header) and
// memory decompression, each over the same bytes.
#include <vector>

#include "fuzztarget.h"
#include "gxmemman/compress.h"
#include "gxmemman/stream.h"

namespace {

// Reads the stream to its end in pieces, at most `limit` bytes; then
// seeks back into the middle and reads again.
void Drain(GXFILE c, uint32_t limit) {
  std::vector<uint8_t> buf(4096);
  uint32_t total = 0;
  for (;;) {
    const int32_t got = gxRead(buf.data(), 1, static_cast<uint32_t>(buf.size()), c);
    if (got <= 0) break;
    total += static_cast<uint32_t>(got);
    if (total >= limit) break;
  }
  if (gxSeek(c, total / 2, SEEK_SET) == 0) gxRead(buf.data(), 1, 100, c);
}

}  // namespace

KV_FUZZ_TARGET(compress) {
  if (size > (1u << 20)) return 0;
  const uint32_t n = static_cast<uint32_t>(size);
  if (GXFILE m = gxOpenMem(data, n)) {
    if (GXFILE c = gxOpenCompressed(m)) {
      Drain(c, 1u << 24);
      gxClose(c);
    }
    gxSeek(m, 0, SEEK_SET);
    if (GXFILE z = gxOpenCompressedZLib(m)) {
      Drain(z, 1u << 24);
      gxClose(z);
    }
    gxClose(m);
  }
  std::vector<uint8_t> out(1u << 16);
  uint32_t outLength = static_cast<uint32_t>(out.size());
  gxDeCompressMem(data, n, out.data(), &outLength);
  uint32_t none = 0;
  gxDeCompressMem(data, n, nullptr, &none);
  return 0;
}
