// The copy and checksum functions over file and memory streams.
#include <gtest/gtest.h>

#include <string>

#include "gxmemman/fileops.h"
#include "gxmemman/stream.h"
#include "kvos/utf.h"
#include "kvtest.h"

namespace {

std::u16string W(const std::string& s) { return kvos::ToUtf16(s); }

// Since 13 is odd, the pattern goes through 256 different byte values before it repeats: 5, 18, 31
// and so on.
std::string Bytes(size_t n) {
  std::string s(n, 0);
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 13 + 5) & 0xFF);
  return s;
}

// CRC-64 bit by bit with the unreflected polynomial, reversing input bytes
// and result: independent of the library's reflected table.
uint64_t Crc64Reference(const std::string& data) {
  // Mirrors the low bits of v: with 8 bits, 0x01 becomes 0x80.
  auto reverse = [](uint64_t v, int bits) {
    uint64_t r = 0;
    for (int i = 0; i < bits; ++i) r |= ((v >> i) & 1) << (bits - 1 - i);
    return r;
  };
  uint64_t r = 0;
  for (unsigned char c : data) {
    // The mirrored byte enters at the top, where the loop shifts bits out.
    r ^= reverse(c, 8) << 56;
    for (int k = 0; k < 8; ++k) r = (r >> 63) ? (r << 1) ^ 0xAD93D23594C935A9ULL : r << 1;
  }
  return reverse(r, 64);
}

TEST(StreamCopy, CountsAndChecksumOverFileStreams) {
  // Proves the reference on a known value first; if it were wrong, the comparisons below would
  // mean nothing.
  ASSERT_EQ(Crc64Reference("123456789"), 0xE9C6D914C4B8D9CAULL);
  std::string d = kvtest::NewTempDir("scopy");
  const std::string data = Bytes(5000);
  ASSERT_TRUE(kvtest::WriteFile(d + "/src", data));
  struct Case {
    uint64_t count;
    BOOL ok;
    // A count beyond the end still copies the 5000 bytes there are, but returns 0. A count of 0
    // copies to the end.
    size_t written;
  } cases[] = {{10, 1, 10}, {6000, 0, 5000}, {0, 1, 5000}};
  for (const auto& c : cases) {
    GXFILE in = gxOpen(W(d + "/src").c_str(), "rb");
    GXFILE out = gxOpen(W(d + "/dst").c_str(), "wb");
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    uint64_t crc = 0;
    EXPECT_EQ(gxCopyFileCRC64(in, out, c.count, &crc), c.ok) << c.count;
    // Both streams are closed before the file is read back, so that buffered output has reached
    // it.
    gxClose(in);
    gxClose(out);
    EXPECT_EQ(kvtest::ReadFile(d + "/dst"), data.substr(0, c.written)) << c.count;
    EXPECT_EQ(crc, Crc64Reference(data.substr(0, c.written))) << c.count;
  }
  GXFILE in = gxOpen(W(d + "/src").c_str(), "rb");
  GXFILE out = gxOpen(W(d + "/plain").c_str(), "wb");
  EXPECT_EQ(gxCopyFile(in, out, 0), 1);
  gxClose(in);
  gxClose(out);
  EXPECT_EQ(kvtest::ReadFile(d + "/plain"), data);
}

TEST(StreamCopy, AdlerFromZeroOverMemoryStreams) {
  GXFILE empty = gxOpenMem("", 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(gxGetFileAdler(empty, 0), 0u);
  gxClose(empty);
  GXFILE wiki = gxOpenMem("Wikipedia", 9);
  // Starting from 0 lowers the byte sum by 1 and the running sum by 1 for each of the 9 bytes:
  // 0x398 becomes 0x397, and 0x11E6 becomes 0x11DD.
  EXPECT_EQ(gxGetFileAdler(wiki, 0), 0x11DD0397u);  // 0x11E60398 from zlib's usual 1
  gxClose(wiki);
  GXFILE part = gxOpenMem("Wikipedia", 9);
  // After one byte both sums equal that byte, 0x57.
  EXPECT_EQ(gxGetFileAdler(part, 1), 0x00570057u);  // 'W' only
  gxClose(part);
}

}  // namespace
