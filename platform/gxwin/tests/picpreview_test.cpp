// Picture previews: a reduced image of the part of a picture its crops
// show, painted back into any rectangle with the crops and mirror bits of
// the record painted; damaged, cut and oversized pictures give no preview.
#include "gxwin/picture.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <png.h>

#include "gxwin/gdi.h"
#include "kvjpeg.h"
#include "kvos/utf.h"
#include "kvtest.h"

namespace {

// The four quarters of the test picture, 0x00BBGGRR.
constexpr COLORREF kTopLeft = 0x0000FF, kTopRight = 0x00FF00, kBottomLeft = 0xFF0000, kBottomRight = 0x00FFFF;

// An RGBA PNG of w x h in four coloured quarters; with `hole`, the top-left
// quarter is fully transparent.
std::string MakeQuarters(uint32_t w, uint32_t h, bool hole = false) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), n);
      },
      nullptr);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(w * 4);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      const bool right = x >= w / 2, bottom = y >= h / 2;
      const COLORREF c = bottom ? (right ? kBottomRight : kBottomLeft) : (right ? kTopRight : kTopLeft);
      row[x * 4] = c & 0xFF;
      row[x * 4 + 1] = (c >> 8) & 0xFF;
      row[x * 4 + 2] = (c >> 16) & 0xFF;
      row[x * 4 + 3] = hole && !right && !bottom ? 0 : 255;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

GXPICSTR Named(const std::string& path) {
  GXPICSTR p{};
  gxSetPictureName(&p, kvos::ToUtf16(path).c_str(), 0, 0, 0);
  return p;
}

bool Near(COLORREF a, COLORREF b, int32_t slack) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF)) > slack) return false;
  return true;
}

// The preview painted on a grey 100 x 100 image: the colour at the middle
// of each quarter of the rectangle (10, 10)-(90, 90).
struct Painted {
  int32_t ok = 0;
  COLORREF quarter[4] = {};  // top left, top right, bottom left, bottom right
  COLORREF outside = 0;      // beside the rectangle
};
Painted Paint(const GXPICPREVIEW* preview, const GXPICSTR& record) {
  Painted out;
  HDC dc = gxGetDIBDC(100, 100);
  gxSetMapMode(dc, GX_MM_TEXT);
  HBRUSH grey = gxCreateSolidBrush(0x808080);
  const RECT all{0, 0, 100, 100}, r{10, 10, 90, 90};
  gxFillRect(dc, &all, grey);
  gxDeleteBrush(grey);
  out.ok = gxPicPaint(dc, preview, &record, &r);
  out.quarter[0] = gxGetPixel(dc, 30, 30);
  out.quarter[1] = gxGetPixel(dc, 70, 30);
  out.quarter[2] = gxGetPixel(dc, 30, 70);
  out.quarter[3] = gxGetPixel(dc, 70, 70);
  out.outside = gxGetPixel(dc, 5, 50);
  gxDeleteDC(dc);
  return out;
}

TEST(PicPreview, ReducesTheShownPartAndPaintsItBack) {
  const std::string dir = kvtest::NewTempDir();
  const std::string file = dir + "/q.png";
  ASSERT_TRUE(kvtest::WriteFile(file, MakeQuarters(1000, 600)));
  constexpr COLORREF kGrey = 0x808080;
  struct Case {
    const char* what;
    int32_t loadCrop[4];  // the crops the preview is made with
    int32_t maxPixels;
    int32_t width, height;
    int32_t paintCrop[4];  // the crops of the record painted
    uint16_t mirror;
    int32_t ok;
    COLORREF quarter[4];
  } cases[] = {
      {"whole, reduced", {0, 0, 0, 0}, 640, 640, 384, {0, 0, 0, 0}, 0, 1,
       {kTopLeft, kTopRight, kBottomLeft, kBottomRight}},
      {"never enlarged", {0, 0, 0, 0}, 5000, 1000, 600, {0, 0, 0, 0}, 0, 1,
       {kTopLeft, kTopRight, kBottomLeft, kBottomRight}},
      {"a side of one pixel", {0, 0, 0, 0}, 1, 1, 1, {0, 0, 0, 0}, 0, 1, {}},
      {"right half cropped away", {0, 0, 5000, 0}, 640, 500, 600, {0, 0, 5000, 0}, 0, 1,
       {kTopLeft, kTopLeft, kBottomLeft, kBottomLeft}},
      {"a quarter cropped from the left", {2500, 0, 0, 0}, 640, 640, 512, {2500, 0, 0, 0}, 0, 1,
       {kTopLeft, kTopRight, kBottomLeft, kBottomRight}},
      {"made whole, painted with the left half cropped", {0, 0, 0, 0}, 640, 640, 384, {5000, 0, 0, 0}, 0, 1,
       {kTopRight, kTopRight, kBottomRight, kBottomRight}},
      {"made whole, painted showing the bottom-right quarter", {0, 0, 0, 0}, 640, 640, 384, {5000, 5000, 0, 0}, 0, 1,
       {kBottomRight, kBottomRight, kBottomRight, kBottomRight}},
      {"mirrored left to right", {0, 0, 0, 0}, 640, 640, 384, {0, 0, 0, 0}, 0x10, 1,
       {kTopRight, kTopLeft, kBottomRight, kBottomLeft}},
      {"mirrored top to bottom", {0, 0, 0, 0}, 640, 640, 384, {0, 0, 0, 0}, 0x20, 1,
       {kBottomLeft, kBottomRight, kTopLeft, kTopRight}},
      {"cropped and mirrored: the image's left crop shows on the right", {0, 0, 0, 0}, 640, 640, 384,
       {5000, 0, 0, 0}, 0x10, 1, {kTopRight, kTopRight, kBottomRight, kBottomRight}},
      {"a preview of the left half cannot paint the whole", {0, 0, 5000, 0}, 640, 500, 600, {0, 0, 0, 0}, 0, 0,
       {kGrey, kGrey, kGrey, kGrey}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GXPICSTR record = Named(file);
    for (int i = 0; i < 4; ++i) record.crop[i] = c.loadCrop[i];
    GXPICPREVIEW* preview = gxPicLoad(&record, c.maxPixels);
    ASSERT_NE(preview, nullptr);
    int32_t w = 0, h = 0;
    ASSERT_EQ(gxPicPreviewSize(preview, &w, &h), 1);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    for (int i = 0; i < 4; ++i) record.crop[i] = c.paintCrop[i];
    record.displayFlags = c.mirror;
    if (c.maxPixels > 1) {
      const Painted p = Paint(preview, record);
      EXPECT_EQ(p.ok, c.ok);
      // Quarter middles lie 20 pixels from every colour edge: only the
      // scaling's blur of a pixel or two could touch them.
      for (int q = 0; q < 4; ++q) EXPECT_TRUE(Near(p.quarter[q], c.quarter[q], 2)) << q << ": " << std::hex << p.quarter[q];
      EXPECT_EQ(p.outside, kGrey) << "nothing is painted beside the rectangle";
    }
    gxPicFree(preview);
  }
  gxPicFree(nullptr);
}

// Painting a picture into a box: the part its crops show, mirrored as its
// display flags say, nothing beside the box; a box with no room paints
// nothing and is no failure; a picture that cannot be read is one. A
// painter put in front takes every paint, with the box as its rectangle,
// until it is taken away again.
TEST(PicPreview, PaintingAPictureIntoABox) {
  const std::string dir = kvtest::NewTempDir();
  const std::string file = dir + "/q.png";
  ASSERT_TRUE(kvtest::WriteFile(file, MakeQuarters(200, 120)));
  constexpr COLORREF kGrey = 0x808080;
  struct Case {
    const char* what;
    std::string path;
    int32_t crop[4];
    uint16_t flags;
    int32_t width, height;  // of the box at (10, 10)
    int32_t ok;
    COLORREF quarter[4];  // grey: not painted
  } const cases[] = {
      {"whole", file, {0, 0, 0, 0}, 0, 80, 80, 1, {kTopLeft, kTopRight, kBottomLeft, kBottomRight}},
      {"the right half shown", file, {5000, 0, 0, 0}, 0, 80, 80, 1,
       {kTopRight, kTopRight, kBottomRight, kBottomRight}},
      {"mirrored both ways", file, {0, 0, 0, 0}, 0x30, 80, 80, 1,
       {kBottomRight, kBottomLeft, kTopRight, kTopLeft}},
      {"drag, screen and fast flags change nothing", file, {0, 0, 0, 0}, 0x2C00, 80, 80, 1,
       {kTopLeft, kTopRight, kBottomLeft, kBottomRight}},
      {"a box with no width", file, {0, 0, 0, 0}, 0, 0, 80, 1, {kGrey, kGrey, kGrey, kGrey}},
      {"a box of negative height", file, {0, 0, 0, 0}, 0, 80, -5, 1, {kGrey, kGrey, kGrey, kGrey}},
      {"no such file", dir + "/none.png", {0, 0, 0, 0}, 0, 80, 80, 0, {kGrey, kGrey, kGrey, kGrey}},
  };
  auto paint = [](const GXPICSTR& record, int32_t width, int32_t height, Painted* out) {
    HDC dc = gxGetDIBDC(100, 100);
    gxSetMapMode(dc, GX_MM_TEXT);
    HBRUSH grey = gxCreateSolidBrush(0x808080);
    const RECT all{0, 0, 100, 100};
    gxFillRect(dc, &all, grey);
    gxDeleteBrush(grey);
    out->ok = gxPaintPicture(dc, &record, 10, 10, width, height);
    out->quarter[0] = gxGetPixel(dc, 30, 30);
    out->quarter[1] = gxGetPixel(dc, 70, 30);
    out->quarter[2] = gxGetPixel(dc, 30, 70);
    out->quarter[3] = gxGetPixel(dc, 70, 70);
    out->outside = gxGetPixel(dc, 5, 50);
    gxDeleteDC(dc);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GXPICSTR record = Named(c.path);
    for (int i = 0; i < 4; ++i) record.crop[i] = c.crop[i];
    record.displayFlags = c.flags;
    Painted p;
    paint(record, c.width, c.height, &p);
    EXPECT_EQ(p.ok, c.ok);
    for (int q = 0; q < 4; ++q) EXPECT_TRUE(Near(p.quarter[q], c.quarter[q], 2)) << q << ": " << std::hex << p.quarter[q];
    EXPECT_EQ(p.outside, kGrey);
  }
  EXPECT_EQ(gxPaintPicture(nullptr, nullptr, 0, 0, 10, 10), 0);

  static RECT seen;
  static int32_t calls;
  calls = 0;
  const GXPICPAINTER before = gxSetPicturePainter([](HDC, const GXPICSTR*, const RECT* r) -> int32_t {
    seen = *r;
    ++calls;
    return 0;
  });
  EXPECT_EQ(before, nullptr);
  GXPICSTR record = Named(file);
  Painted p;
  paint(record, 30, 40, &p);
  EXPECT_EQ(p.ok, 0) << "the painter's answer";
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen.left, 10);
  EXPECT_EQ(seen.top, 10);
  EXPECT_EQ(seen.right, 40);
  EXPECT_EQ(seen.bottom, 50);
  EXPECT_TRUE(Near(p.quarter[0], kGrey, 0)) << "the library paints nothing itself";
  paint(record, 0, 40, &p);
  EXPECT_EQ(calls, 1) << "a box with no room reaches no painter";
  EXPECT_NE(gxSetPicturePainter(nullptr), nullptr);
  paint(record, 80, 80, &p);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(Near(p.quarter[0], kTopLeft, 2));
}

// A transparent part of the picture lets what lies below it show.
TEST(PicPreview, KeepsTransparency) {
  const std::string file = kvtest::NewTempDir() + "/hole.png";
  ASSERT_TRUE(kvtest::WriteFile(file, MakeQuarters(300, 300, true)));
  const GXPICSTR record = Named(file);
  GXPICPREVIEW* preview = gxPicLoad(&record, 100);
  ASSERT_NE(preview, nullptr);
  const Painted p = Paint(preview, record);
  EXPECT_EQ(p.ok, 1);
  EXPECT_TRUE(Near(p.quarter[0], 0x808080, 2)) << std::hex << p.quarter[0];
  EXPECT_TRUE(Near(p.quarter[3], kBottomRight, 2)) << std::hex << p.quarter[3];
  gxPicFree(preview);
}

// Sets the size a JPEG's frame head claims.
std::string ClaimJpegSize(std::string jpeg, uint16_t width, uint16_t height) {
  size_t sof = jpeg.find("\xFF\xC0");
  if (sof == std::string::npos) sof = jpeg.find("\xFF\xC2");
  if (sof == std::string::npos) return std::string();
  jpeg[sof + 5] = static_cast<char>(height >> 8);
  jpeg[sof + 6] = static_cast<char>(height & 0xFF);
  jpeg[sof + 7] = static_cast<char>(width >> 8);
  jpeg[sof + 8] = static_cast<char>(width & 0xFF);
  return jpeg;
}

// Sets the size a PNG's header chunk claims (its checksum is left wrong,
// which readers that check it refuse as well).
std::string ClaimPngSize(std::string png, uint32_t width, uint32_t height) {
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = static_cast<char>(width >> (24 - 8 * i));
    png[20 + i] = static_cast<char>(height >> (24 - 8 * i));
  }
  return png;
}

TEST(PicPreview, DamagedCutAndOversizedPicturesGiveNone) {
  const std::string dir = kvtest::NewTempDir();
  const std::string png = MakeQuarters(64, 64);
  const std::string jpeg = kvtest::MakeGreyJpeg(256, 256, {1, 96, false});
  std::string badRows = png;
  badRows[badRows.size() - 20] ^= 0x5A;
  struct Case {
    const char* name;
    std::string bytes;  // empty: no file
  } files[] = {
      {"none.png", ""},
      {"text.png", "not a picture at all"},
      {"head.png", png.substr(0, 30)},
      {"cut.png", png.substr(0, png.size() / 2)},
      {"rows.png", badRows},
      {"cut.jpg", jpeg.substr(0, jpeg.size() - 200)},
      {"header.jpg", jpeg.substr(0, 150)},
      {"claims-65535.png", ClaimPngSize(png, 65535, 65535)},
      {"claims-4-billion.png", ClaimPngSize(png, 0xFFFFFFFFu, 2)},
      {"claims-zero.png", ClaimPngSize(png, 0, 64)},
      {"claims-60000.jpg", ClaimJpegSize(jpeg, 60000, 60000)},
  };
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  for (const Case& c : files) {
    SCOPED_TRACE(c.name);
    if (!c.bytes.empty()) {
      ASSERT_TRUE(kvtest::WriteFile(dir + "/" + c.name, c.bytes));
    }
    const GXPICSTR record = Named(dir + "/" + c.name);
    EXPECT_EQ(gxPicLoad(&record, 640), nullptr);
  }
  getrusage(RUSAGE_SELF, &after);
  // The claimed sizes are refused before any pixel is allocated.
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 100 * 1024);  // kilobytes

  // Bad requests on a good picture.
  ASSERT_TRUE(kvtest::WriteFile(dir + "/good.png", png));
  GXPICSTR good = Named(dir + "/good.png");
  EXPECT_EQ(gxPicLoad(nullptr, 640), nullptr);
  EXPECT_EQ(gxPicLoad(&good, 0), nullptr);
  EXPECT_EQ(gxPicLoad(&good, -5), nullptr);
  const int32_t badCrops[][4] = {{-1, 0, 0, 0}, {5000, 0, 5000, 0}, {0, 10000, 0, 0}, {0, 0, 0, INT32_MIN}};
  for (const auto& crops : badCrops) {
    GXPICSTR r = good;
    for (int i = 0; i < 4; ++i) r.crop[i] = crops[i];
    EXPECT_EQ(gxPicLoad(&r, 640), nullptr) << crops[0] << " " << crops[1] << " " << crops[2] << " " << crops[3];
  }
  GXPICPREVIEW* preview = gxPicLoad(&good, 640);
  ASSERT_NE(preview, nullptr);
  HDC dc = gxGetDIBDC(10, 10);
  const RECT r{0, 0, 10, 10}, empty{5, 5, 5, 9};
  EXPECT_EQ(gxPicPaint(dc, preview, &good, &empty), 0);
  EXPECT_EQ(gxPicPaint(dc, nullptr, &good, &r), 0);
  EXPECT_EQ(gxPicPaint(dc, preview, nullptr, &r), 0);
  EXPECT_EQ(gxPicPaint(nullptr, preview, &good, &r), 0);
  gxDeleteDC(dc);
  gxPicFree(preview);
}

// A picture embedded in another file, compressed, makes the same preview
// as its own file.
TEST(PicPreview, EmbeddedDataIsRead) {
  const std::string dir = kvtest::NewTempDir();
  ASSERT_TRUE(kvtest::WriteFile(dir + "/q.png", MakeQuarters(200, 100)));
  GXPICSTR own = Named(dir + "/q.png");
  const std::u16string host = kvos::ToUtf16(dir + "/host");
  GXFILE out = gxOpen(host.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(gxWrite("prefix--", 1, 8, out), 8);
  ASSERT_EQ(gxSavePicture(out, &own, 1), 1);
  const int32_t end = gxTell(out);
  ASSERT_EQ(gxClose(out), 1);
  GXPICSTR inside = own;
  gxSetPictureName(&inside, host.c_str(), 8, 0, 1);
  inside.dataLength = end - 8;
  GXPICPREVIEW* preview = gxPicLoad(&inside, 50);
  ASSERT_NE(preview, nullptr);
  int32_t w = 0, h = 0;
  gxPicPreviewSize(preview, &w, &h);
  EXPECT_EQ(w, 50);
  EXPECT_EQ(h, 25);
  const Painted p = Paint(preview, inside);
  EXPECT_TRUE(Near(p.quarter[1], kTopRight, 2));
  gxPicFree(preview);
}

}  // namespace

// The record's brightness adjustment goes into the preview's pixels, and
// painting a picture into a box shows it: each channel of the quarters'
// colours moved by adjustment x 255 / 1000 (here -400: -102), held to
// 0..255.
TEST(PicPreview, TheRecordsBrightnessIsPainted) {
  const std::string dir = kvtest::NewTempDir();
  const std::string file = dir + "/q.png";
  ASSERT_TRUE(kvtest::WriteFile(file, MakeQuarters(40, 20)));
  GXPICSTR p = Named(file);
  p.brightness = -400;
  const COLORREF darker[4] = {0x000099, 0x009900, 0x990000, 0x009999};
  GXPICPREVIEW* preview = gxPicLoad(&p, 640);
  ASSERT_NE(preview, nullptr);
  const Painted shown = Paint(preview, p);
  EXPECT_EQ(shown.ok, 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(shown.quarter[i], darker[i]) << i;
  gxPicFree(preview);
  HDC dc = gxGetDIBDC(100, 100);
  gxSetMapMode(dc, GX_MM_TEXT);
  EXPECT_EQ(gxPaintPicture(dc, &p, 10, 10, 80, 80), 1);
  EXPECT_EQ(gxGetPixel(dc, 30, 30), darker[0]);
  EXPECT_EQ(gxGetPixel(dc, 70, 70), darker[3]);
  gxDeleteDC(dc);
}
