// Previews of the background browser: the kept reduced copies (made once,
// again when the file changed, none for a damaged file, which is noted
// once), and a picture drawn in the label's shape: a disc with its hole, a
// wide label centred in its cell, covering and tiled placement.
#include <gtest/gtest.h>

#include <string>

#include "designs/bgpreview.h"
#include "designs/designs.h"
#include "gxwin/gdi.h"
#include "kvos/utf.h"
#include "kvpictures.h"
#include "kvtest.h"

namespace {

bool Red(COLORREF c) { return (c & 0xFF) > 0xC0 && ((c >> 8) & 0xFF) < 0x40 && ((c >> 16) & 0xFF) < 0x40; }
bool Blue(COLORREF c) { return (c & 0xFF) < 0x40 && ((c >> 8) & 0xFF) < 0x40 && ((c >> 16) & 0xFF) > 0xC0; }
bool White(COLORREF c) { return (c & 0xFFFFFF) == 0xFFFFFF; }

class BackgroundPreview : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("bgpreview");
    red_ = Write("red.png", 20, 10, [](uint32_t, uint32_t) { return 0xFFFF0000u; });
    saved_ = mfSettings()->backgroundPlacement;
    mfSettings()->backgroundPlacement = 4;  // covering
  }
  void TearDown() override {
    mfSettings()->backgroundPlacement = saved_;
    artForgetThumbnails();
  }
  template <typename F>
  std::u16string Write(const std::string& name, uint32_t w, uint32_t h, F pixel) {
    EXPECT_TRUE(kvtest::WriteFile(dir_ + "/" + name, kvtest::MakePng(w, h, pixel, 96)));
    return kvos::ToUtf16(dir_ + "/" + name);
  }
  // A 100 x 100 white image in pixels with the preview drawn into it.
  HDC Draw(const std::u16string& path, const ARTPREVIEWSTR& context, int32_t* drawn) {
    HDC dc = gxGetDIBDC(100, 100);
    EXPECT_NE(dc, nullptr);
    gxSetMapMode(dc, GX_MM_TEXT);
    const RECT cell{0, 0, 100, 100};
    *drawn = artDrawBackgroundPreview(dc, &cell, path.c_str(), &context);
    return dc;
  }
  std::string dir_;
  std::u16string red_;
  int32_t saved_ = 0;
};

TEST_F(BackgroundPreview, CopiesAreKeptRemadeAndDamagedFilesNotedOnce) {
  const GXPICPREVIEW* first = artBackgroundThumbnail(red_.c_str());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(artBackgroundThumbnail(red_.c_str()), first);
  int32_t w = 0, h = 0;
  ASSERT_TRUE(gxPicPreviewSize(first, &w, &h));
  EXPECT_EQ(w, 20);
  EXPECT_EQ(h, 10);
  // The file changed: its new picture.
  Write("red.png", 10, 30, [](uint32_t, uint32_t) { return 0xFFFF0000u; });
  ASSERT_TRUE(gxPicPreviewSize(artBackgroundThumbnail(red_.c_str()), &w, &h));
  EXPECT_EQ(w, 10);
  EXPECT_EQ(h, 30);
  // A large picture is kept reduced.
  const std::u16string big = Write("big.png", 600, 300, [](uint32_t, uint32_t) { return 0xFF00FF00u; });
  ASSERT_TRUE(gxPicPreviewSize(artBackgroundThumbnail(big.c_str()), &w, &h));
  EXPECT_EQ(w, ART_THUMB_PIXELS);
  EXPECT_EQ(h, ART_THUMB_PIXELS / 2);
  // Damaged files and a missing one: no copy; each damaged file is noted
  // once however often it is asked for.
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/damaged.png", "\x89PNG\r\n\x1a\n damaged"));
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/empty.jpg", ""));
  const std::u16string damaged = kvos::ToUtf16(dir_ + "/damaged.png"), empty = kvos::ToUtf16(dir_ + "/empty.jpg");
  testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(artBackgroundThumbnail(damaged.c_str()), nullptr);
    EXPECT_EQ(artBackgroundThumbnail(empty.c_str()), nullptr);
  }
  const std::string notes = testing::internal::GetCapturedStderr();
  EXPECT_EQ(notes, "backgrounds: " + dir_ + "/damaged.png is not a picture that can be read; it is left out\n" +
                       "backgrounds: " + dir_ + "/empty.jpg is not a picture that can be read; it is left out\n");
  EXPECT_EQ(artBackgroundThumbnail(kvos::ToUtf16(dir_ + "/none.png").c_str()), nullptr);
  EXPECT_EQ(artBackgroundThumbnail(nullptr), nullptr);
}

TEST_F(BackgroundPreview, PicturesInTheLabelsShape) {
  int32_t drawn = 0;
  // A disc with a centre hole a quarter of its width: red on the ring,
  // white in the hole and the cell's corners.
  ARTPREVIEWSTR disc;
  disc.labelWidth = disc.labelHeight = 1200;
  disc.disc = 1;
  disc.hole = 300;
  HDC dc = Draw(red_, disc, &drawn);
  EXPECT_EQ(drawn, 1);
  EXPECT_TRUE(Red(gxGetPixel(dc, 50, 10)));
  EXPECT_TRUE(Red(gxGetPixel(dc, 20, 50)));
  EXPECT_TRUE(White(gxGetPixel(dc, 50, 50))) << "the hole";
  EXPECT_TRUE(White(gxGetPixel(dc, 3, 3))) << "outside the disc";
  gxDeleteDC(dc);
  // A label twice as wide as high, centred: covered by the picture, white
  // above and below it.
  ARTPREVIEWSTR wide;
  wide.labelWidth = 2400;
  wide.labelHeight = 1200;
  dc = Draw(red_, wide, &drawn);
  EXPECT_TRUE(White(gxGetPixel(dc, 50, 10)));
  EXPECT_TRUE(Red(gxGetPixel(dc, 2, 30)));
  EXPECT_TRUE(Red(gxGetPixel(dc, 97, 70)));
  EXPECT_TRUE(White(gxGetPixel(dc, 50, 90)));
  gxDeleteDC(dc);
  // Tiled by its name: a 2 x 2 picture of red and blue halves repeats.
  const std::u16string tile = Write("Dots.t.Stripes.bcb", 8, 8, [](uint32_t x, uint32_t) {
    return x < 4 ? 0xFFFF0000u : 0xFF0000FFu;
  });
  ARTPREVIEWSTR square;
  square.labelWidth = square.labelHeight = 1200;  // an inch: a tile of 8 pixels at 96 dpi is 100 units, 8 pixels here
  dc = Draw(tile, square, &drawn);
  EXPECT_EQ(drawn, 1);
  int32_t changes = 0;
  for (int32_t x = 1; x < 100; ++x)
    changes += Red(gxGetPixel(dc, x, 50)) != Red(gxGetPixel(dc, x - 1, 50)) ? 1 : 0;
  EXPECT_GE(changes, 6) << "several tiles across";
  EXPECT_TRUE(Red(gxGetPixel(dc, 2, 2)) || Blue(gxGetPixel(dc, 2, 2)));
  gxDeleteDC(dc);
  // A damaged picture draws nothing.
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/bad.png", "not a picture"));
  testing::internal::CaptureStderr();
  dc = Draw(kvos::ToUtf16(dir_ + "/bad.png"), square, &drawn);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(drawn, 0);
  EXPECT_TRUE(White(gxGetPixel(dc, 50, 50)));
  gxDeleteDC(dc);
}

}  // namespace
