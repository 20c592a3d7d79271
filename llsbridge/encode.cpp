// Label image encoding: the write geometry, the lightness raster of a 24-bit
// bitmap, the mark pattern rows, the block filler and the interleave of
// three blocks.
#include <unistd.h>

#include <cmath>
#include <cstring>

#include "llsbridge.h"

namespace lls {

namespace {

constexpr uint8_t kMark = 0x54;
constexpr uint8_t kSpace = 0x4A;

struct Tables {
  uint8_t rows[13][12];
  uint8_t filler[96];
  Tables() {
    // First and last byte position of the marks of each level.
    static const int span[13][2] = {{-1, -1}, {6, 6}, {5, 6}, {5, 7}, {4, 7}, {4, 8}, {3, 8},
                                    {3, 9},   {2, 9}, {1, 9}, {1, 10}, {0, 10}, {0, 11}};
    for (int l = 0; l < 13; ++l)
      for (int b = 0; b < 12; ++b) rows[l][b] = (b >= span[l][0] && b <= span[l][1]) ? kMark : kSpace;
    for (int i = 0; i < 96; ++i) filler[i] = (i % 2 == 0) ? kMark : kSpace;
  }
};

const Tables& TheTables() {
  static const Tables t;
  return t;
}

// Reads exactly `size` bytes at `offset`; false on a short read.
bool ReadAt(int fd, uint64_t offset, uint8_t* to, size_t size) {
  size_t got = 0;
  while (got < size) {
    const ssize_t n = pread(fd, to + got, size - got, off_t(offset + got));
    if (n <= 0) return false;
    got += size_t(n);
  }
  return true;
}

uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

}  // namespace

const uint8_t* PatternRow(uint32_t level) { return TheTables().rows[level > 12 ? 12 : level]; }
const uint8_t* Filler() { return TheTables().filler; }

void InterleaveWindow(const uint8_t* w, uint8_t* out) {
  for (uint32_t f = 0; f < kFramesPerBlock; ++f) {
    for (uint32_t b = 0; b < kFrameBytes; ++b) {
      uint32_t s = uint32_t(kInterleave[b]) + kFrameBytes * f + b;
      if (s >= 2352) s += 96;
      if (s >= 4800) s += 96;
      out[kFrameBytes * f + b] = w[s];
    }
  }
  std::memcpy(out + 2352, w + 2352, 96);
}

bool StartAddress(double inner, double outer, uint32_t* address) {
  if (!(inner < outer) || inner < 22 || outer < 22 || inner > 59 || outer > 59) return false;
  *address = uint32_t(std::trunc((inner * inner - 576) * 3141.592653589793 / 0.74 / 5.1584 + 196608));
  return true;
}

uint32_t Revolutions(double inner, double outer, double pitch) {
  const double r = std::trunc((outer - inner) / pitch * 1000);
  return r <= 0 || !std::isfinite(r) ? 0 : r >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(r);
}

double Minutes(uint32_t revolutions, uint32_t rpm) {
  if (rpm == 0) return 0;
  return std::trunc(double(revolutions) / double(rpm) * 100) / 100;
}

bool FramesPerRevolution(double rpm, double factor, uint32_t* frames) {
  if (rpm == 0) return false;
  const double f = std::trunc(factor * 441000 / rpm);
  if (!(f >= 0) || f > 1e9) return false;
  *frames = uint32_t(f);
  return true;
}

double GammaFor(double pitch) { return std::trunc((1.5 - 0.5 * std::log(pitch)) * 100) / 100; }

// The weighted lightness in whole thousandths, so that a grey pixel keeps its
// value (in floating point 0.299 x 255 + 0.587 x 255 + 0.114 x 255 falls
// just short of 255 and would truncate to 254).
uint32_t Lightness(uint8_t red, uint8_t green, uint8_t blue) {
  return (299u * red + 587u * green + 114u * blue) / 1000u;
}

uint8_t CorrectedLightness(uint8_t red, uint8_t green, uint8_t blue, double gamma) {
  const double l = Lightness(red, green, blue);
  const double c = std::trunc((1 - std::pow(1 - l / 255, 1 / gamma)) * 255);
  return uint8_t(c < 0 ? 0 : c > 255 ? 255 : c);
}

HRESULT ReadBitmapHeader(int fd, BitmapInfo* info) {
  uint8_t h[54];
  if (!ReadAt(fd, 0, h, sizeof h)) return LlsCode(LLS_E_BITMAP);
  bool ok = true;
  ok &= h[0] == 'B' && h[1] == 'M';
  ok &= U32(h + 14) == 40;
  const uint32_t width = U32(h + 18), height = U32(h + 22);
  ok &= width >= 16 && height >= 16;
  ok &= (h[28] | h[29] << 8) == 24;
  ok &= U32(h + 30) == 0;
  // A top-down bitmap's negative height reads as a huge unsigned one.
  ok &= int32_t(height) > 0 && int32_t(width) > 0;
  if (!ok) return LlsCode(LLS_E_BITMAP);
  BitmapInfo b;
  b.offset = U32(h + 10);
  b.width = width;
  b.height = height;
  const uint64_t stride = (uint64_t(width) * 3 + 3) / 4 * 4;
  b.bandRows = height / 16;
  b.remainderRows = height % 16;
  b.bandBytes = uint64_t(b.bandRows) * stride;
  b.remainderBytes = uint64_t(b.remainderRows) * stride;
  // The pixel data must all be there before anything is allocated for it.
  const off_t size = lseek(fd, 0, SEEK_END);
  if (size < 0 || uint64_t(b.offset) + stride * height > uint64_t(size) || stride > 0xFFFFFFFFu)
    return LlsCode(LLS_E_BITMAP);
  b.stride = uint32_t(stride);
  *info = b;
  return 0;
}

HRESULT ReadGrayRaster(int fd, const BitmapInfo& b, double gamma, std::vector<uint8_t>* raster) {
  // Every byte is written below (or the raster cleared on failure).
  raster->resize(size_t(b.width) * b.height);
  // The pixel data is read in 17 runs: 16 bands of height / 16 rows, then
  // the rows left over (which may be more than a band holds).
  std::vector<uint8_t> run(size_t(std::max(b.bandBytes, b.remainderBytes)));
  uint8_t* out = raster->data();
  // The corrected lightness of every lightness level (a local table: a
  // per-thread one costs a look-up of its address on every pixel).
  uint8_t curve[256];
  for (int l = 0; l < 256; ++l) {
    const double c = std::trunc((1 - std::pow(1 - l / 255.0, 1 / gamma)) * 255);
    curve[l] = uint8_t(c < 0 ? 0 : c > 255 ? 255 : c);
  }
  for (int p = 0; p <= 16; ++p) {
    const uint32_t rows = p < 16 ? b.bandRows : b.remainderRows;
    const uint64_t bytes = uint64_t(rows) * b.stride;
    if (!bytes) continue;
    if (!ReadAt(fd, b.offset + uint64_t(p) * b.bandBytes, run.data(), size_t(bytes))) {
      raster->clear();
      return LlsCode(LLS_E_BITMAP);
    }
    // The loop works on locals: the raster's bytes could otherwise alias the
    // sizes, which would be read again for every pixel, and the exported
    // Lightness is not inlined into it.
    const uint32_t width = b.width, stride = b.stride;
    for (uint32_t r = 0; r < rows; ++r) {
      const uint8_t* px = run.data() + size_t(r) * stride;
      uint8_t* const row = out;
      for (uint32_t x = 0; x < width; ++x, px += 3)
        row[x] = curve[(299u * px[2] + 587u * px[1] + 114u * px[0]) / 1000u];
      out += width;
    }
  }
  return 0;
}

}  // namespace lls
