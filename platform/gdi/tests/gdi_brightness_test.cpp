// A picture's brightness adjustment on premultiplied pixels and on a
// decoded image.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gxwin/brightness.h"
#include "gxwin/gdi.h"
#include "kvjpeg.h"

TEST(Brightness, ChannelsGainTheAdjustmentsShareOfFullScale) {
  // Levels worked out by hand: adjustment x 255 / 1000, towards 0.
  struct Case {
    int32_t adjustment, delta;
    uint8_t in, out;
  } cases[] = {
      {0, 0, 77, 77},
      {250, 63, 100, 163},     // 63.75
      {250, 63, 200, 255},     // clamped at white
      {-400, -102, 150, 48},   // -102
      {-400, -102, 60, 0},     // clamped at black
      {3, 0, 9, 9},            // 0.765: no change
      {-3, 0, 9, 9},           // towards 0 on the dark side too
      {4, 1, 9, 10},           // 1.02
      {1000, 255, 0, 255},
      {2500, 255, 0, 255},     // beyond white counts as white
      {-32768, -255, 255, 0},  // the record's lowest value
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.adjustment);
    EXPECT_EQ(gxBrightnessDelta(c.adjustment), c.delta);
    EXPECT_EQ(gxBrightenChannel(c.in, c.adjustment), c.out);
  }
}

TEST(Brightness, PremultipliedPixelsAreAdjustedOnTheirOwnColour) {
  // Two rows of two pixels with four bytes of padding after each row.
  // Opaque: each channel moved; half clear (alpha 128): its colour is
  // adjusted unblended and blended again; a clear pixel stays clear.
  const uint32_t opaque = 0xFF6496C8, half = 0x80643200, clear = 0x00000000, black = 0xFF000000;
  std::vector<uint32_t> pixels{opaque, half, 0xDEADBEEF, clear, black, 0xDEADBEEF};
  gxBrightenPixels(reinterpret_cast<uint8_t*>(pixels.data()), 2, 2, 12, 250);
  EXPECT_EQ(pixels[0], 0xFFA3D5FFu);  // 100 + 63, 150 + 63, 200 + 63 clamped
  // Unblended 199, 100, 0 ((v x 255 + 64) / 128); + 63: 255, 163, 63;
  // blended at 128 with rounding: 128, 82, 32.
  EXPECT_EQ(pixels[1], 0x80805220u);
  EXPECT_EQ(pixels[2], 0xDEADBEEFu) << "padding untouched";
  EXPECT_EQ(pixels[3], clear);
  EXPECT_EQ(pixels[4], 0xFF3F3F3Fu);
  EXPECT_EQ(pixels[5], 0xDEADBEEFu);
  // No adjustment, no change; a null buffer is ignored.
  std::vector<uint32_t> same{opaque, half};
  gxBrightenPixels(reinterpret_cast<uint8_t*>(same.data()), 2, 1, 8, 0);
  EXPECT_EQ(same, (std::vector<uint32_t>{opaque, half}));
  gxBrightenPixels(nullptr, 2, 1, 8, 250);
}

TEST(Brightness, ADecodedImageIsPaintedAdjusted) {
  // A 4 x 4 JPEG of one grey: decoded, adjusted by -200 (delta -51) and
  // drawn, every pixel is the grey less 51 (within the codec's rounding).
  const std::string jpeg =
      kvtest::MakeJpeg(4, 4, {}, [](uint32_t, uint32_t, uint8_t* rgb) { rgb[0] = rgb[1] = rgb[2] = 0x90; });
  GXIMAGE* image = gxDecodeImage(reinterpret_cast<const uint8_t*>(jpeg.data()), uint32_t(jpeg.size()));
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(gxBrightenImage(image, -200));
  EXPECT_FALSE(gxBrightenImage(nullptr, -200));
  HDC dc = gxGetDIBDC(4, 4);
  ASSERT_NE(dc, nullptr);
  gxSetMapMode(dc, GX_MM_TEXT);
  const RECT all{0, 0, 4, 4};
  ASSERT_TRUE(gxDrawDecodedImage(dc, image, &all, 0));
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) {
      const COLORREF c = gxGetPixel(dc, x, y);
      for (int shift : {0, 8, 16}) EXPECT_NEAR(int((c >> shift) & 0xFF), 0x90 - 51, 2) << x << "," << y;
    }
  gxDeleteDC(dc);
  gxFreeImage(image);
}
