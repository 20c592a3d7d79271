// What the drive module's tests share: simulated drives put behind the
// layer, bitmap files made byte by byte, and the label encoding restated
// from its rules as the tests' own oracle.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "lls/simdrive.h"
#include "llsbridge.h"

namespace llstest {

// The worked example's page: ratio 95/1, divisor 8, 7875/1 rpm, factor
// 189/4, minimum passes 16, largest 26 blocks per WRITE.
inline std::array<uint8_t, 200> WorkedPage() { return aspi::aspiSimPage({{7875, 1, 189, 4, 16}}, 95, 1, 8, 26); }

inline aspi::SimDriveSetup Drive(const std::string& vendor, const std::string& product,
                                 std::array<uint8_t, 200> page = WorkedPage()) {
  aspi::SimDriveSetup s;
  s.vendor = vendor;
  s.product = product;
  s.revision = "1.02";
  s.page = page;
  return s;
}

class Drives : public ::testing::Test {
 protected:
  void TearDown() override {
    if (object) object->Release();
    aspi::aspiUseDevices(nullptr);
  }
  void Use(std::vector<aspi::SimDriveSetup> setups) {
    sims.clear();
    std::vector<aspi::SimDrive*> raw;
    for (const auto& s : setups) {
      sims.push_back(std::make_unique<aspi::SimDrive>(s));
      raw.push_back(sims.back().get());
    }
    aspi::aspiUseSimulatedDrives(raw);
  }
  // LlsInit over the drives in use; the object is released at the end.
  HRESULT Init() {
    ILlsDrive* d = nullptr;
    const HRESULT r = LlsInit(&IID_ILlsDrive, &d);
    object = d;
    return r;
  }
  lls::CLlsDrive& Object() { return *static_cast<lls::CLlsDrive*>(object); }
  // Waits for the write to end (the threads finish on their own; the limit
  // only keeps a broken build from hanging the run).
  HRESULT WaitForEnd(int32_t* percent) {
    HRESULT r = 1;
    for (int i = 0; i < 120000 && r == 1; ++i) {
      r = object->GetProgress(percent);
      if (r == 1) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return r;
  }
  std::vector<std::unique_ptr<aspi::SimDrive>> sims;
  ILlsDrive* object = nullptr;
};

inline std::string Narrow(const char16_t* s) {
  std::string out;
  for (; *s; ++s) out += char(*s);
  return out;
}

inline void Put32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * i));
}

// A 24-bit bottom-up bitmap file's bytes; pixel(x, row) gives (r, g, b) of
// the row-th row in file order.
template <typename Pixel>
std::string BitmapBytes(uint32_t w, uint32_t h, Pixel pixel) {
  const uint32_t stride = (w * 3 + 3) / 4 * 4;
  std::string b(54 + size_t(stride) * h, '\0');
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, uint32_t(b.size()));
  Put32(b, 10, 54);
  Put32(b, 14, 40);
  Put32(b, 18, w);
  Put32(b, 22, h);
  b[26] = 1;
  b[28] = 24;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const auto [r, g, bl] = pixel(x, y);
      b[54 + size_t(y) * stride + x * 3] = char(bl);
      b[54 + size_t(y) * stride + x * 3 + 1] = char(g);
      b[54 + size_t(y) * stride + x * 3 + 2] = char(r);
    }
  return b;
}

inline std::string WriteFile(const std::string& name, const std::string& bytes) {
  const std::string path = (std::filesystem::temp_directory_path() / name).string();
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

inline std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The label's blocks as the rules give them, before and after the
// interleave. raster: the corrected lightness per pixel.
struct Oracle {
  uint32_t width, height, frames, passes, rings;
  double spacing;
  std::vector<uint8_t> raster;

  static uint8_t Row(uint32_t level, int b) {
    static const int lo[13] = {99, 6, 5, 5, 4, 4, 3, 3, 2, 1, 1, 0, 0};
    static const int hi[13] = {-1, 6, 6, 7, 7, 8, 8, 9, 9, 9, 10, 10, 11};
    return (b >= lo[level] && b <= hi[level]) ? 0x54 : 0x4A;
  }

  // The pattern blocks of every ring and pass, in order.
  std::vector<std::vector<uint8_t>> PatternBlocks() const {
    std::vector<std::vector<uint8_t>> blocks;
    const uint32_t samples = 2 * frames;
    const double cx = std::trunc((width + 0.5) * 0.5), cy = std::trunc((height + 0.5) * 0.5);
    for (uint32_t k = 0; k < rings; ++k) {
      const double r = k * spacing + 25000.0;
      std::vector<uint32_t> dose(samples);
      for (uint32_t i = 0; i < samples; ++i) {
        const double a = i * 2 * M_PI / samples;
        const long x = long(std::trunc(-std::cos(a) * r * (width / 116000.0))) + long(cx);
        const long y = long(std::trunc(std::sin(a) * r * (height / 116000.0))) + long(cy);
        dose[i] = raster[size_t(y) * width + size_t(x)] * passes * 12 / 255;
      }
      for (uint32_t p = 0; p < passes; ++p) {
        uint32_t i = 0;
        for (uint32_t blk = 0; blk < frames / 98; ++blk) {
          std::vector<uint8_t> b;
          for (uint32_t s = 0; s < 196; ++s, ++i) {
            const uint32_t level = std::min<uint32_t>(dose[i], 12);
            dose[i] -= level;
            for (int j = 0; j < 12; ++j) b.push_back(Row(level, j));
          }
          for (int j = 0; j < 96; ++j) b.push_back(j % 2 ? 0x4A : 0x54);
          blocks.push_back(b);
        }
      }
    }
    return blocks;
  }
};

// The interleave read as frame delays: output byte b of frame f of block j
// is byte src[b] of frame f + delay[b] of the pattern stream (fillers left
// out), which runs on into blocks j + 1 and j + 2.
inline std::vector<uint8_t> InterleaveByDelays(const std::vector<std::vector<uint8_t>>& blocks, size_t j) {
  static const int delay[24] = {6,  3,  30, 27, 68, 65, 92, 89, 14, 11, 38, 35,
                                76, 73, 100, 97, 22, 19, 46, 43, 84, 81, 108, 105};
  static const int src[24] = {1, 0, 7, 6, 13, 12, 19, 18, 3, 2, 9, 8, 15, 14, 21, 20, 5, 4, 11, 10, 17, 16, 23, 22};
  std::vector<uint8_t> out(2448);
  for (int f = 0; f < 98; ++f)
    for (int b = 0; b < 24; ++b) {
      const int frame = f + delay[b];
      const size_t blk = j + frame / 98;
      out[24 * f + b] = blk < blocks.size() ? blocks[blk][24 * (frame % 98) + src[b]] : 0;
    }
  std::copy(blocks[j].begin() + 2352, blocks[j].end(), out.begin() + 2352);
  return out;
}

}  // namespace llstest
