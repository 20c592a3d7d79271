// Pictures read at a reduced size: a JPEG decoded at a half, a quarter or
// an eighth and averaged down, other formats decoded whole and averaged,
// each against the full-size decode averaged here; and the bitmap block
// made of it.
#include "gxwin/picturebm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gxwin/imagedecode.h"
#include "kvjpeg.h"
#include "kvos/utf.h"
#include "kvpictures.h"
#include "kvtest.h"

namespace {

// A smooth picture: a reduced decode may differ from an averaged full one
// only by the codec's rounding.
void Smooth(uint32_t x, uint32_t y, uint8_t* rgb) {
  rgb[0] = uint8_t(40 + x * 160 / 400);
  rgb[1] = uint8_t(30 + y * 180 / 300);
  rgb[2] = uint8_t(200 - (x + y) * 150 / 700);
}

GXPICSTR Named(const std::string& path) {
  GXPICSTR p{};
  gxSetPictureName(&p, kvos::ToUtf16(path).c_str(), 0, 0, 0);
  return p;
}

// The full-size decode averaged over the area each target pixel covers
// (target (x, y) covers source [x w / tw, (x + 1) w / tw) across and the
// same down), one channel at a time.
std::vector<uint32_t> Averaged(const uint32_t* full, int32_t w, int32_t h, int32_t tw, int32_t th) {
  std::vector<uint32_t> out(size_t(tw) * size_t(th));
  for (int32_t ty = 0; ty < th; ++ty)
    for (int32_t tx = 0; tx < tw; ++tx) {
      const double x0 = double(tx) * w / tw, x1 = double(tx + 1) * w / tw;
      const double y0 = double(ty) * h / th, y1 = double(ty + 1) * h / th;
      double sum[4] = {0, 0, 0, 0}, area = 0;
      for (int32_t sy = int32_t(y0); sy < h && sy < y1; ++sy)
        for (int32_t sx = int32_t(x0); sx < w && sx < x1; ++sx) {
          const double cover = (std::min<double>(sx + 1, x1) - std::max<double>(sx, x0)) *
                               (std::min<double>(sy + 1, y1) - std::max<double>(sy, y0));
          if (cover <= 0) continue;
          area += cover;
          for (int c = 0; c < 4; ++c) sum[c] += cover * ((full[size_t(sy) * w + sx] >> (8 * c)) & 0xFF);
        }
      uint32_t p = 0;
      for (int c = 0; c < 4; ++c) p |= uint32_t(std::lround(sum[c] / area)) << (8 * c);
      out[size_t(ty) * tw + tx] = p;
    }
  return out;
}

int32_t WorstChannel(const uint32_t* a, const uint32_t* b, size_t n) {
  int32_t worst = 0;
  for (size_t i = 0; i < n; ++i)
    for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int32_t((a[i] >> (8 * c)) & 0xFF) - int32_t((b[i] >> (8 * c)) & 0xFF)));
  return worst;
}

class ReducedPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("picturebm");
    jpeg_ = dir_ + "/smooth.jpg";
    ASSERT_TRUE(kvtest::WriteFile(jpeg_, kvtest::MakeJpeg(400, 300, {}, Smooth)));
    png_ = dir_ + "/smooth.png";
    ASSERT_TRUE(kvtest::WriteFile(png_, kvtest::MakePng(90, 60, [](uint32_t x, uint32_t y) {
      uint8_t rgb[3];
      Smooth(x * 4, y * 5, rgb);
      return 0xFF000000u | uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
    })));
  }
  std::vector<uint32_t> Full(const std::string& path, int32_t* w, int32_t* h) {
    const std::string bytes = kvtest::ReadFile(path);
    GXIMAGEINFO info{};
    uint32_t* p = gxDecodeImagePixels(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()),
                                      GX_IMGFMT_NONE, 1, &info, w, h);
    EXPECT_NE(p, nullptr);
    std::vector<uint32_t> out(p, p + size_t(*w) * size_t(*h));
    std::free(p);
    return out;
  }
  std::string dir_, jpeg_, png_;
};

}  // namespace

TEST_F(ReducedPicture, SizesAgainstTheFullDecodeAveraged) {
  struct Case {
    bool jpeg;
    bool loaded;  // the record's size known beforehand
    int32_t width, height;
    int32_t slack;  // channel levels the result may differ by
  } cases[] = {
      {true, true, 400, 300, 0},  // its own size: the full decode itself
      {true, true, 200, 150, 3},  // read at a half
      {true, true, 100, 75, 3},   // a quarter
      {true, true, 50, 38, 3},    // an eighth: 50 x 38, nothing left to average
      {true, false, 37, 20, 3},   // an eighth, then averaged; size found by loading
      {true, true, 201, 151, 3},  // just over a half: read whole, then averaged
      {true, true, 1, 1, 3},
      {true, true, 333, 100, 3},  // out of proportion
      {true, true, 800, 600, 1},  // larger: each pixel spread
      {false, true, 90, 60, 0},
      {false, true, 30, 20, 1},
      {false, false, 45, 59, 1},
  };
  for (const Case& c : cases) {
    const std::string& path = c.jpeg ? jpeg_ : png_;
    SCOPED_TRACE(path + " at " + std::to_string(c.width) + " x " + std::to_string(c.height));
    int32_t w = 0, h = 0;
    const std::vector<uint32_t> full = Full(path, &w, &h);
    GXPICSTR p = Named(path);
    if (c.loaded) { ASSERT_EQ(gxLoadPicture(nullptr, &p), 0); }
    uint32_t* got = gxDecodePictureScaled(&p, c.width, c.height);
    ASSERT_NE(got, nullptr);
    const std::vector<uint32_t> want = Averaged(full.data(), w, h, c.width, c.height);
    EXPECT_LE(WorstChannel(got, want.data(), want.size()), c.slack);
    std::free(got);
  }
}

TEST_F(ReducedPicture, RefusedAsksAndUnreadablePictures) {
  GXPICSTR good = Named(jpeg_);
  const std::string damaged = dir_ + "/cut.jpg";
  ASSERT_TRUE(kvtest::WriteFile(damaged, kvtest::ReadFile(jpeg_).substr(0, 300)));
  GXPICSTR cut = Named(damaged), missing = Named(dir_ + "/none.jpg");
  struct Case {
    const char* name;
    const GXPICSTR* picture;
    int32_t width, height;
  } cases[] = {
      {"no record", nullptr, 10, 10},   {"no width", &good, 0, 10},      {"negative height", &good, 10, -1},
      {"too wide", &good, 32768, 10},   {"cut file", &cut, 10, 10},      {"missing file", &missing, 10, 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gxDecodePictureScaled(c.picture, c.width, c.height), nullptr) << c.name;
    void* dib = reinterpret_cast<void*>(1);
    HBITMAP bitmap = reinterpret_cast<HBITMAP>(1);
    EXPECT_EQ(gxGetPictureBM(HDC(), c.picture, c.width, c.height, &dib, &bitmap, nullptr, nullptr), 0) << c.name;
    EXPECT_EQ(dib, nullptr) << c.name;
    EXPECT_EQ(bitmap, nullptr) << c.name;
  }
  EXPECT_EQ(gxGetPictureBM(HDC(), &good, 10, 10, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(gxCancelPictureBM(nullptr, nullptr), 0);
}

TEST_F(ReducedPicture, TheBitmapBlockHoldsTheScaledPixelsRowsFromTheTop) {
  GXPICSTR p = Named(png_);
  void* dib = nullptr;
  ASSERT_EQ(gxGetPictureBM(HDC(), &p, 30, 20, &dib, nullptr, nullptr, nullptr), 1);
  ASSERT_NE(dib, nullptr);
  const auto* b = static_cast<const uint8_t*>(dib);
  const auto le32 = [&](size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
  };
  EXPECT_EQ(le32(0), 40u);
  EXPECT_EQ(int32_t(le32(4)), 30);
  EXPECT_EQ(int32_t(le32(8)), -20);
  EXPECT_EQ(b[12] | b[13] << 8, 1);
  EXPECT_EQ(b[14] | b[15] << 8, 32);
  EXPECT_EQ(le32(16), 0u);
  uint32_t* pixels = gxDecodePictureScaled(&p, 30, 20);
  ASSERT_NE(pixels, nullptr);
  for (size_t i : {size_t(0), size_t(29), size_t(30 * 19), size_t(30 * 20 - 1)}) EXPECT_EQ(le32(40 + 4 * i), pixels[i]) << i;
  std::free(pixels);
  std::free(dib);
}
