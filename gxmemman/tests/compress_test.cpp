#include "gxmemman/compress.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>

#include <random>
#include <string>
#include <vector>

#include "kvos/utf.h"
#include "kvtest.h"

// zlib's entry points that make a state or compress in one call, counted
// and handed on to zlib: this program's definitions come before the
// library's for every caller, the stream code among them.
// zlib's own entry points call one another (deflateInit_ calls
// deflateInit2_, compress calls compress2): only the outermost call of
// each family is counted.
namespace zcount {
std::atomic<int> deflateStates{0}, inflateStates{0}, oneShots{0};
thread_local int initDepth = 0, shotDepth = 0;
template <typename F>
F Real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
// Counts the call in n when it is the outermost of its family (depth).
struct Outer {
  Outer(int& depth, std::atomic<int>& n) : depth_(depth) {
    if (depth_++ == 0) ++n;
  }
  ~Outer() { --depth_; }
  int& depth_;
};
}  // namespace zcount

#define KV_VISIBLE __attribute__((visibility("default")))
extern "C" {
KV_VISIBLE int deflateInit_(z_streamp z, int level, const char* version, int size) {
  zcount::Outer counted(zcount::initDepth, zcount::deflateStates);
  static auto real = zcount::Real<int (*)(z_streamp, int, const char*, int)>("deflateInit_");
  return real(z, level, version, size);
}
KV_VISIBLE int deflateInit2_(z_streamp z, int level, int method, int bits, int mem, int strategy, const char* version,
                             int size) {
  zcount::Outer counted(zcount::initDepth, zcount::deflateStates);
  static auto real =
      zcount::Real<int (*)(z_streamp, int, int, int, int, int, const char*, int)>("deflateInit2_");
  return real(z, level, method, bits, mem, strategy, version, size);
}
KV_VISIBLE int inflateInit_(z_streamp z, const char* version, int size) {
  zcount::Outer counted(zcount::initDepth, zcount::inflateStates);
  static auto real = zcount::Real<int (*)(z_streamp, const char*, int)>("inflateInit_");
  return real(z, version, size);
}
KV_VISIBLE int inflateInit2_(z_streamp z, int bits, const char* version, int size) {
  zcount::Outer counted(zcount::initDepth, zcount::inflateStates);
  static auto real = zcount::Real<int (*)(z_streamp, int, const char*, int)>("inflateInit2_");
  return real(z, bits, version, size);
}
KV_VISIBLE int compress(Bytef* dst, uLongf* dstLen, const Bytef* src, uLong len) {
  zcount::Outer counted(zcount::shotDepth, zcount::oneShots);
  static auto real = zcount::Real<int (*)(Bytef*, uLongf*, const Bytef*, uLong)>("compress");
  return real(dst, dstLen, src, len);
}
KV_VISIBLE int compress2(Bytef* dst, uLongf* dstLen, const Bytef* src, uLong len, int level) {
  zcount::Outer counted(zcount::shotDepth, zcount::oneShots);
  static auto real = zcount::Real<int (*)(Bytef*, uLongf*, const Bytef*, uLong, int)>("compress2");
  return real(dst, dstLen, src, len, level);
}
KV_VISIBLE int uncompress(Bytef* dst, uLongf* dstLen, const Bytef* src, uLong len) {
  zcount::Outer counted(zcount::shotDepth, zcount::oneShots);
  static auto real = zcount::Real<int (*)(Bytef*, uLongf*, const Bytef*, uLong)>("uncompress");
  return real(dst, dstLen, src, len);
}
KV_VISIBLE int uncompress2(Bytef* dst, uLongf* dstLen, const Bytef* src, uLong* len) {
  zcount::Outer counted(zcount::shotDepth, zcount::oneShots);
  static auto real = zcount::Real<int (*)(Bytef*, uLongf*, const Bytef*, uLong*)>("uncompress2");
  return real(dst, dstLen, src, len);
}
}  // extern "C"

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t Le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void Put32(Bytes* b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Text that compresses, with some noise so blocks differ.
Bytes Sample(size_t n, uint32_t seed = 1) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = rng() % 5 == 0 ? static_cast<uint8_t>(rng()) : "label "[i % 6];
  return b;
}

// Everything written to a "wm" stream, as bytes.
Bytes Contents(GXFILE mem) {
  int32_t len = gxTell(mem);
  gxSeek(mem, 0, 0);
  Bytes b(static_cast<size_t>(len));
  EXPECT_EQ(gxRead(b.data(), 1, static_cast<uint32_t>(len), mem), len);
  return b;
}

Bytes WriteCompressed(const Bytes& data, uint32_t chunk, const Bytes& prefix = {}) {
  GXFILE mem = gxOpen(nullptr, "wm");
  if (!prefix.empty()) gxWrite(prefix.data(), 1, static_cast<uint32_t>(prefix.size()), mem);
  GXFILE c = gxCreateCompressed(mem, chunk);
  EXPECT_NE(c, nullptr);
  // Written in uneven pieces.
  size_t at = 0;
  std::mt19937 rng(3);
  while (at < data.size()) {
    size_t n = std::min<size_t>(data.size() - at, 1 + rng() % 3000);
    EXPECT_EQ(gxWrite(data.data() + at, 1, static_cast<uint32_t>(n), c), static_cast<int32_t>(n));
    at += n;
    EXPECT_EQ(gxTell(c), static_cast<int32_t>(at));
  }
  EXPECT_EQ(gxSeek(c, 0, 0), -1);  // no seeking while writing
  EXPECT_EQ(gxClose(c), 0);
  Bytes out = Contents(mem);
  gxClose(mem);
  return out;
}

// Independent decoder: header, then blocks of {raw, compressed, zlib data}.
struct Decoded {
  uint32_t raw = 0, payload = 0, largestRaw = 0, largestComp = 0;
  std::vector<uint32_t> blockRaw;
  Bytes data;
  bool ok = false;
};

Decoded Decode(const Bytes& b, size_t at = 0) {
  Decoded d;
  if (b.size() < at + 20 || Le32(&b[at]) != 0x38105247) return d;
  d.raw = Le32(&b[at + 4]);
  d.payload = Le32(&b[at + 8]);
  d.largestRaw = Le32(&b[at + 12]);
  d.largestComp = Le32(&b[at + 16]);
  size_t p = at + 20, end = p + d.payload;
  if (end > b.size()) return d;
  while (p < end) {
    uint32_t r = Le32(&b[p]), c = Le32(&b[p + 4]);
    p += 8;
    Bytes out(r);
    uLongf n = r;
    if (uncompress(out.data(), &n, &b[p], c) != Z_OK || n != r) return d;
    d.blockRaw.push_back(r);
    d.data.insert(d.data.end(), out.begin(), out.end());
    p += c;
  }
  d.ok = p == end && d.data.size() == d.raw;
  return d;
}

// Independent encoder with blocks of the given raw sizes.
Bytes Encode(const Bytes& data, const std::vector<uint32_t>& blocks) {
  Bytes payload;
  uint32_t largestRaw = 0, largestComp = 0;
  size_t at = 0;
  for (uint32_t r : blocks) {
    Bytes comp(compressBound(r));
    uLongf n = comp.size();
    EXPECT_EQ(compress(comp.data(), &n, data.data() + at, r), Z_OK);
    Put32(&payload, r);
    Put32(&payload, static_cast<uint32_t>(n));
    payload.insert(payload.end(), comp.begin(), comp.begin() + static_cast<long>(n));
    largestRaw = std::max(largestRaw, r);
    largestComp = std::max(largestComp, static_cast<uint32_t>(n));
    at += r;
  }
  Bytes out;
  Put32(&out, 0x38105247);
  Put32(&out, static_cast<uint32_t>(at));
  Put32(&out, static_cast<uint32_t>(payload.size()));
  Put32(&out, largestRaw);
  Put32(&out, largestComp);
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

TEST(Compressed, EmptyStreamIsTheBareHeader) {
  Bytes b = WriteCompressed({}, 4096);
  Bytes expect;
  for (uint32_t v : {0x38105247u, 0u, 0u, 0u, 0u}) Put32(&expect, v);
  EXPECT_EQ(b, expect);
}

TEST(Compressed, BlocksAndHeaderDecodeIndependently) {
  Bytes data = Sample(10000);
  Bytes b = WriteCompressed(data, 4096, {'P', 'R', 'E'});
  Decoded d = Decode(b, 3);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.blockRaw, (std::vector<uint32_t>{3684, 3684, 2632}));
  EXPECT_EQ(d.raw, 10000u);
  EXPECT_EQ(d.largestRaw, 3684u);
  EXPECT_EQ(d.payload, b.size() - 3 - 20);
  EXPECT_EQ(d.data, data);

  EXPECT_EQ(gxCreateCompressed(gxOpen(nullptr, "wm"), 1023), nullptr);
  Decoded small = Decode(WriteCompressed(data, 1024));
  ASSERT_TRUE(small.ok);
  EXPECT_EQ(small.blockRaw.front(), 891u);  // 1,024 × 10 / 11 − 40
}

// The stream's bytes are those of the container's tables: the header, then
// each block as {raw size, compressed size, zlib's `compress` output}. A
// stream of many blocks must equal, byte for byte, the blocks compressed
// one by one with a fresh zlib state each (a state carried from one block
// into the next, or not reset, would change them).
TEST(Compressed, BytesAreThoseOfIndependentBlocks) {
  // Golden bytes of the one-byte stream "a", built by hand: a fixed-code
  // deflate block (BFINAL 1, BTYPE 01, literal 0x61 as code 0x91, end code),
  // zlib head 78 9C and Adler-32 00 62 00 62.
  const Bytes golden = {0x47, 0x52, 0x10, 0x38,  // magic
                        1, 0, 0, 0,              // raw length
                        17, 0, 0, 0,             // payload: 8 + 9
                        1, 0, 0, 0,              // largest raw block
                        9, 0, 0, 0,              // largest compressed block
                        1, 0, 0, 0, 9, 0, 0, 0,  // the block's two sizes
                        0x78, 0x9C, 0x4B, 0x04, 0x00, 0x00, 0x62, 0x00, 0x62};
  EXPECT_EQ(WriteCompressed({'a'}, 4096), golden);

  // Many blocks at the document writer's chunk (raw blocks of 3,684 bytes)
  // and at the smallest one, with a short last block.
  const Bytes data = Sample(12 * 3684 + 100, 21);
  std::vector<uint32_t> blocks(12, 3684);
  blocks.push_back(100);
  EXPECT_EQ(WriteCompressed(data, 4096), Encode(data, blocks));
  std::vector<uint32_t> small(data.size() / 891, 891);
  small.push_back(static_cast<uint32_t>(data.size() % 891));
  EXPECT_EQ(WriteCompressed(data, 1024), Encode(data, small));

  // Two streams written one after the other on the same memory stream keep
  // their own bytes.
  GXFILE mem = gxOpen(nullptr, "wm");
  for (int i = 0; i < 2; ++i) {
    GXFILE c = gxCreateCompressed(mem, 4096);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(gxWrite(data.data(), 1, 8000, c), 8000);
    ASSERT_EQ(gxClose(c), 0);
  }
  Bytes one = Encode(Bytes(data.begin(), data.begin() + 8000), {3684, 3684, 632});
  Bytes both = one;
  both.insert(both.end(), one.begin(), one.end());
  EXPECT_EQ(Contents(mem), both);
  gxClose(mem);
}

// A stream makes one deflate state for all its blocks when written and one
// inflate state for all of them when read, however many blocks it has:
// a state made (or a one-shot call) per block cost more than compressing
// a block of the document writer's size.
TEST(Compressed, OneZlibStateServesEveryBlock) {
  const Bytes data = Sample(40 * 3684 + 7, 4);
  const int deflates = zcount::deflateStates, inflates = zcount::inflateStates, shots = zcount::oneShots;
  GXFILE mem = gxOpen(nullptr, "wm");
  GXFILE c = gxCreateCompressed(mem, 4096);
  ASSERT_NE(c, nullptr);
  for (size_t at = 0; at < data.size(); at += 1000) {
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(1000, data.size() - at));
    ASSERT_EQ(gxWrite(data.data() + at, 1, n, c), static_cast<int32_t>(n));
  }
  ASSERT_EQ(gxClose(c), 0);
  EXPECT_EQ(zcount::deflateStates - deflates, 1);
  EXPECT_EQ(zcount::oneShots - shots, 0);

  ASSERT_EQ(gxSeek(mem, 0, 0), 0);
  c = gxOpenCompressed(mem);
  ASSERT_NE(c, nullptr);
  Bytes back(data.size());
  ASSERT_EQ(gxRead(back.data(), 1, static_cast<uint32_t>(back.size()), c), static_cast<int32_t>(back.size()));
  EXPECT_EQ(back, data);
  gxClose(c);
  EXPECT_EQ(zcount::inflateStates - inflates, 1);
  EXPECT_EQ(zcount::oneShots - shots, 0);
  EXPECT_EQ(Decode(Contents(mem)).blockRaw.size(), 41u);  // the blocks there were
  gxClose(mem);
}

TEST(Compressed, RandomSeeksOverForeignData) {
  Bytes data = Sample(50000, 9);
  Bytes prefix = {1, 2, 3, 4, 5};
  Bytes file = prefix;
  Bytes enc = Encode(data, {1, 7000, 13000, 2999, 27000});
  file.insert(file.end(), enc.begin(), enc.end());
  file.push_back(0xEE);  // data of the caller behind the stream

  GXFILE mem = gxOpenMem(file.data(), static_cast<uint32_t>(file.size()));
  ASSERT_EQ(gxSeek(mem, 5, 0), 0);
  GXFILE c = gxOpenCompressed(mem);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(gxFileType(c), GX_FILETYPE_COMPRESSED);
  std::mt19937 rng(5);
  for (int i = 0; i < 400; ++i) {
    uint32_t at = rng() % 50001;
    uint32_t n = rng() % 9000;
    ASSERT_EQ(gxSeek(c, at, 0), 0);
    Bytes got(n);
    int32_t r = gxRead(got.data(), 1, n, c);
    uint32_t expect = std::min(n, 50000 - at);
    ASSERT_EQ(r, static_cast<int32_t>(expect)) << at << "+" << n;
    ASSERT_TRUE(std::equal(got.begin(), got.begin() + expect, data.begin() + at));
    ASSERT_EQ(gxTell(c), static_cast<int32_t>(at + expect));
  }
  // Relative and end-relative seeks, and the bytes around them.
  ASSERT_EQ(gxSeek(c, 10, 2), 0);
  EXPECT_EQ(gxTell(c), 49990);
  ASSERT_EQ(gxSeek(c, -30000, 1), 0);
  EXPECT_EQ(gxGetByte(c), data[19990]);
  EXPECT_EQ(gxUngetByte(1, c), -1);
  EXPECT_EQ(gxUngetChar(1, c), -1);
  EXPECT_EQ(gxFlush(c), 1);
  EXPECT_EQ(gxCommit(c), 1);
  gxClose(c);
  gxClose(mem);
}

TEST(Compressed, EndOfDataAndSeekLimits) {
  Bytes data = Sample(8000);
  Bytes b = WriteCompressed(data, 4096);
  GXFILE mem = gxOpenMem(b.data(), static_cast<uint32_t>(b.size()));
  GXFILE c = gxOpenCompressed(mem);
  ASSERT_NE(c, nullptr);
  Bytes all(9000);
  ASSERT_EQ(gxRead(all.data(), 1, 9000, c), 8000);
  ASSERT_EQ(gxSeek(c, 0, 0), 0);
  Bytes again(8000);
  ASSERT_EQ(gxRead(again.data(), 1000, 8, c), 8);
  EXPECT_EQ(again, data);
  EXPECT_EQ(gxSeek(c, 8000, 0), 0);
  EXPECT_EQ(gxRead(all.data(), 1, 1, c), 0);
  EXPECT_EQ(gxSeek(c, 8001, 0), -1);
  EXPECT_EQ(gxSeek(c, -1, 0), -1);
  EXPECT_EQ(gxSeek(c, 5, 4), 0);  // unknown origin: nothing happens
  EXPECT_EQ(gxTell(c), 8000);
  gxClose(c);
  gxClose(mem);
}

// Offsets at the ends of the 64-bit range fail and leave the position; they
// never wrap into a valid one.
TEST(Compressed, ExtremeSeekOffsetsFail) {
  Bytes data = Sample(8000);
  Bytes b = WriteCompressed(data, 4096);
  GXFILE mem = gxOpenMem(b.data(), static_cast<uint32_t>(b.size()));
  GXFILE c = gxOpenCompressed(mem);
  ASSERT_NE(c, nullptr);
  struct {
    int64_t offset;
    int32_t origin;
  } seeks[] = {{INT64_MAX, 1}, {INT64_MIN, 1}, {INT64_MIN, 2}, {INT64_MAX, 2}, {INT64_MIN, 0}};
  for (const auto& k : seeks) {
    ASSERT_EQ(gxSeek(c, 100, 0), 0);
    EXPECT_EQ(gxSeek(c, k.offset, k.origin), -1) << k.offset << "/" << k.origin;
    EXPECT_EQ(gxTell(c), 100) << k.offset << "/" << k.origin;
  }
  gxClose(c);
  gxClose(mem);
}

TEST(Compressed, OpenWithoutMagicLeavesThePosition) {
  Bytes junk = Sample(100);
  GXFILE mem = gxOpenMem(junk.data(), 100);
  gxSeek(mem, 7, 0);
  EXPECT_EQ(gxOpenCompressed(mem), nullptr);
  EXPECT_EQ(gxTell(mem), 7);
  gxSeek(mem, 90, 0);
  EXPECT_EQ(gxOpenCompressed(mem), nullptr);  // short header
  EXPECT_EQ(gxTell(mem), 90);
  gxClose(mem);
}

TEST(Compressed, DamagedDataEndsTheReadCleanly) {
  Bytes data = Sample(10000);
  Bytes good = WriteCompressed(data, 4096);
  Decoded d = Decode(good);
  ASSERT_TRUE(d.ok);
  size_t block2 = 20 + 8 + Le32(&good[24]);  // header of the second block

  struct Case {
    const char* name;
    Bytes bytes;
    bool opens;
    int32_t readable;  // bytes a full read returns
  };
  Bytes truncated(good.begin(), good.begin() + static_cast<long>(block2 + 20));
  Bytes bigBlock = good;
  bigBlock[block2] = 0xFF;  // raw size above the header's largest
  Bytes flipped = good;
  flipped[block2 + 12] ^= 0x55;  // inside the zlib data
  Bytes wrongRaw = good;
  wrongRaw[block2] = static_cast<uint8_t>(wrongRaw[block2] - 1);  // decompresses to another length
  Bytes hugeHeader = good;
  for (int i = 12; i < 20; ++i) hugeHeader[i] = 0xFF;  // largest sizes beyond the data
  const Case cases[] = {
      {"truncated", truncated, true, 3684},
      {"block size too large", bigBlock, true, 3684},
      {"corrupt zlib data", flipped, true, 3684},
      {"wrong raw size", wrongRaw, true, 3684},
      {"impossible header", hugeHeader, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GXFILE mem = gxOpenMem(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
    GXFILE s = gxOpenCompressed(mem);
    ASSERT_EQ(s != nullptr, c.opens);
    if (s) {
      Bytes got(10000);
      int32_t n = gxRead(got.data(), 1, 10000, s);
      EXPECT_EQ(n, c.readable);
      EXPECT_TRUE(std::equal(got.begin(), got.begin() + n, data.begin()));
      // A seek into the damaged block fails the read without a crash.
      ASSERT_EQ(gxSeek(s, 5000, 0), 0);
      EXPECT_EQ(gxRead(got.data(), 1, 10, s), 0);
      EXPECT_EQ(gxReadStringEx(s, nullptr, -1, 1), nullptr);
      gxClose(s);
    }
    gxClose(mem);
  }
}

// One inflate state serves every block of a stream: a block whose zlib
// data is damaged fails its own reads only. The blocks before and after it
// (their headers intact) still read back, in either order.
TEST(Compressed, DamagedBlockLeavesTheOtherBlocksReadable) {
  const Bytes data = Sample(5 * 3684, 5);
  Bytes bytes = WriteCompressed(data, 4096);
  size_t at = 20;  // the first block's header
  std::vector<size_t> headers;
  while (at + 8 <= bytes.size()) {
    headers.push_back(at);
    at += 8 + Le32(&bytes[at + 4]);
  }
  ASSERT_EQ(headers.size(), 5u);
  bytes[headers[2] + 8 + 5] ^= 0x5A;  // inside the third block's deflate data
  GXFILE mem = gxOpenMem(bytes.data(), static_cast<uint32_t>(bytes.size()));
  GXFILE s = gxOpenCompressed(mem);
  ASSERT_NE(s, nullptr);
  Bytes got(3684);
  struct Step {
    int block;
    bool readable;
  } steps[] = {{0, true}, {2, false}, {3, true}, {2, false}, {1, true}, {4, true}, {2, false}, {0, true}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.block);
    ASSERT_EQ(gxSeek(s, step.block * 3684, 0), 0);
    const int32_t n = gxRead(got.data(), 1, 3684, s);
    if (!step.readable) {
      EXPECT_EQ(n, 0);
      continue;
    }
    ASSERT_EQ(n, 3684);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), data.begin() + step.block * 3684));
  }
  gxClose(s);
  gxClose(mem);
}

TEST(Compressed, OverAFile) {
  std::string path = kvtest::NewTempDir() + "/c.bin";
  std::u16string wpath = kvos::ToUtf16(path);
  Bytes data = Sample(200000, 4);
  GXFILE f = gxOpen(wpath.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  gxWrite("head", 1, 4, f);
  GXFILE c = gxCreateCompressed(f, 4096);
  ASSERT_EQ(gxWrite(data.data(), 1, static_cast<uint32_t>(data.size()), c), 200000);
  ASSERT_EQ(gxClose(c), 0);
  gxWrite("tail", 1, 4, f);  // the stream below is left behind the data
  ASSERT_NE(gxClose(f), 0);

  std::string bytes = kvtest::ReadFile(path);
  EXPECT_EQ(bytes.substr(bytes.size() - 4), "tail");
  Decoded d = Decode(Bytes(bytes.begin(), bytes.end()), 4);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.data, data);

  f = gxOpen(wpath.c_str(), "rb");
  gxSeek(f, 4, 0);
  c = gxOpenCompressed(f);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(gxSeek(c, 150000, 0), 0);
  Bytes got(100);
  ASSERT_EQ(gxRead(got.data(), 1, 100, c), 100);
  EXPECT_TRUE(std::equal(got.begin(), got.end(), data.begin() + 150000));
  gxClose(c);
  gxClose(f);
}

TEST(CompressedZLib, RoundTripsBothWays) {
  Bytes data = Sample(40000, 8);
  // Ours to zlib: one zlib stream, nothing else.
  GXFILE mem = gxOpen(nullptr, "wm");
  GXFILE c = gxCreateCompressedZLib(mem);
  ASSERT_NE(c, nullptr);
  for (size_t at = 0; at < data.size(); at += 1000)
    ASSERT_EQ(gxWrite(data.data() + at, 1, 1000, c), 1000);
  ASSERT_EQ(gxClose(c), 0);
  gxWrite("after", 1, 5, mem);
  Bytes b = Contents(mem);
  gxClose(mem);
  Bytes out(data.size());
  uLongf n = out.size();
  ASSERT_EQ(uncompress(out.data(), &n, b.data(), static_cast<uLong>(b.size() - 5)), Z_OK);
  EXPECT_EQ(out, data);

  // zlib to ours: reading stops at the end of the zlib stream.
  GXFILE r = gxOpenMem(b.data(), static_cast<uint32_t>(b.size()));
  c = gxOpenCompressedZLib(r);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(gxSeek(c, 30000, 0), 0);
  EXPECT_EQ(gxGetByte(c), data[30000]);
  ASSERT_EQ(gxSeek(c, 5, 1), 0);
  EXPECT_EQ(gxGetByte(c), data[30006]);
  ASSERT_EQ(gxSeek(c, 0, 0), 0);  // backwards: restarts the stream
  EXPECT_EQ(gxSeek(c, 0, 2), -1);
  Bytes got(50000);
  ASSERT_EQ(gxRead(got.data(), 1, 50000, c), 40000);
  got.resize(40000);
  EXPECT_EQ(got, data);
  gxClose(c);
  char tail[5];
  ASSERT_EQ(gxRead(tail, 1, 5, r), 5);
  EXPECT_EQ(std::string(tail, 5), "after");
  gxClose(r);

  // Damaged zlib data ends the read.
  b[b.size() / 2] ^= 0xFF;
  r = gxOpenMem(b.data(), static_cast<uint32_t>(b.size()));
  c = gxOpenCompressedZLib(r);
  got.assign(50000, 0);
  EXPECT_LT(gxRead(got.data(), 1, 50000, c), 40000);
  gxClose(c);
  gxClose(r);
}

TEST(CompressMem, RoundTripAndLimits) {
  for (size_t n : {0u, 1u, 10u, 5000u}) {
    Bytes data = n == 10 ? Bytes{0xF3, 0x11, 0x9A, 0x02, 0x77, 0xC4, 0x5E, 0xB0, 0x21, 0x8D}
                         : Sample(n);
    uint32_t clen = 0;
    void* comp = gxCompressMem(data.data(), static_cast<uint32_t>(n), &clen, nullptr);
    ASSERT_NE(comp, nullptr) << n;
    EXPECT_GE(vmSize(comp), clen);  // the pool rounds block sizes up
    // A zlib stream: zlib's own inflater gives the data back.
    Bytes inflated(n + 16);
    uLongf ilen = static_cast<uLongf>(inflated.size());
    ASSERT_EQ(uncompress(inflated.data(), &ilen, static_cast<const Bytef*>(comp), clen), Z_OK) << n;
    ASSERT_EQ(ilen, n);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), inflated.begin())) << n;
    Bytes out(n + 1);
    uint32_t olen = static_cast<uint32_t>(n + 1);
    ASSERT_EQ(gxDeCompressMem(comp, clen, out.data(), &olen), 1);
    EXPECT_EQ(olen, n);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin()));
    if (n > 0) {
      olen = static_cast<uint32_t>(n - 1);
      EXPECT_EQ(gxDeCompressMem(comp, clen, out.data(), &olen), 0);
    }
    vmFree(comp);
  }
  uint8_t junk[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  uint8_t out[16];
  uint32_t olen = sizeof out;
  EXPECT_EQ(gxDeCompressMem(junk, 8, out, &olen), 0);
}

// Large blocks: data that does not shrink in its first 64 KB (an already
// compressed image) is stored, data that does is deflated; both come back
// whole through zlib's own inflater.
TEST(CompressMem, StoresWhatDoesNotShrink) {
  std::mt19937 rng(7);
  Bytes noise(300000);
  for (auto& b : noise) b = static_cast<uint8_t>(rng());
  Bytes textThenNoise = Sample(100000);
  textThenNoise.insert(textThenNoise.end(), noise.begin(), noise.begin() + 200000);
  Bytes noiseThenText(noise.begin(), noise.begin() + 70000);
  const Bytes text = Sample(230000);
  noiseThenText.insert(noiseThenText.end(), text.begin(), text.end());
  struct Case {
    const char* name;
    const Bytes& data;
    bool stored;  // stored blocks: a few bytes of framing per 64 KB
  } cases[] = {
      {"noise", noise, true},
      {"compressible lead", textThenNoise, false},
      {"noise lead", noiseThenText, true},
      {"text", text, false},
  };
  for (const Case& c : cases) {
    uint32_t clen = 0;
    void* comp = gxCompressMem(c.data.data(), static_cast<uint32_t>(c.data.size()), &clen, nullptr);
    ASSERT_NE(comp, nullptr) << c.name;
    const size_t n = c.data.size();
    if (c.stored) {
      EXPECT_GE(clen, n) << c.name;
      EXPECT_LE(clen, n + n / 1000 + 64) << c.name;
    } else {
      EXPECT_LT(clen, n * 9 / 10) << c.name;
    }
    Bytes inflated(n + 16);
    uLongf ilen = static_cast<uLongf>(inflated.size());
    ASSERT_EQ(uncompress(inflated.data(), &ilen, static_cast<const Bytef*>(comp), clen), Z_OK) << c.name;
    ASSERT_EQ(ilen, n) << c.name;
    EXPECT_TRUE(std::equal(c.data.begin(), c.data.end(), inflated.begin())) << c.name;
    vmFree(comp);
  }
}

}  // namespace
