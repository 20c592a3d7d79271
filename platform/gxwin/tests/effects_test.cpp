// Text-effect envelopes in streams: the round trip, and damaged or cut
// input refused.
#include "gxwin/effects.h"

#include <gtest/gtest.h>

#include <string>

#include "gxmemman/pool.h"
#include "gxmemman/stream.h"
#include "kvos/utf.h"
#include "kvtest.h"

namespace {

GXENVELOPE* ReadFrom(const std::string& bytes, int32_t count) {
  GXFILE s = gxOpenMem(bytes.data(), static_cast<uint32_t>(bytes.size()));
  if (!s) return nullptr;
  GXENVELOPE* e = gxReadEffectEnvelopes(s, count, nullptr);
  gxClose(s);
  return e;
}

TEST(Effects, EnvelopesRoundTripAndDamagedInputIsRefused) {
  const GXENVELOPE written[2] = {{{1, -2, 3, -4, 5, -6, 7, -8, 32767}}, {{-32768, 0, 0, 0, 0, 0, 0, 0, 9}}};
  const std::string path = kvtest::NewTempDir() + "/env.bin";
  GXFILE out = gxOpen(kvos::ToUtf16(path).c_str(), "wb");
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(gxWriteEffectEnvelopes(out, written, 2), 1);
  gxClose(out);
  const std::string bytes = kvtest::ReadFile(path);
  ASSERT_EQ(bytes.size(), 2u + 2 * 18);

  GXENVELOPE* back = ReadFrom(bytes, 2);
  ASSERT_NE(back, nullptr);
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < 9; ++k) EXPECT_EQ(back[i].values[k], written[i].values[k]) << i << " " << k;
  vmFree(back);

  std::string otherSize = bytes;
  otherSize[0] = 20;
  struct Case {
    const char* what;
    std::string bytes;
    int32_t count;
  } cases[] = {
      {"entry size not 18", otherSize, 2},
      {"cut inside the second entry", bytes.substr(0, bytes.size() - 1), 2},
      {"more entries than the stream holds", bytes, 3},
      {"no entries", bytes, 0},
      {"a count whose size does not fit 32 bits", bytes, 238609295},  // 18 * count wraps to 14
  };
  for (const Case& c : cases) {
    GXENVELOPE* e = ReadFrom(c.bytes, c.count);
    EXPECT_EQ(e, nullptr) << c.what;
    vmFree(e);
  }
}

}  // namespace
