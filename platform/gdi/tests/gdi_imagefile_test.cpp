// Image files and the PDF writer: the resolution fields of PNG, JPEG and
// BMP files against bytes built by hand from each format's layout, what
// fails, and PDF documents read back with poppler's tools.
#include "gxwin/imagefile.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gxwin/gdi.h"
#include "gxwin/print.h"
#include "kvtest.h"
#include "printer_tools.h"

namespace {

using kvtest::printer::FileNames;
using kvtest::printer::Output;

std::u16string U(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// 3 x 2 pixels: red, green, blue / white, black, half-transparent grey.
GXIMG Sample(int32_t mask) {
  GXIMG img;
  img.width = 3;
  img.height = 2;
  img.mask = mask;
  img.pixels = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0x80808080};
  return img;
}

std::string LE32(uint32_t v) {
  return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

TEST(ImageFiles, BmpHeaderAndRows) {
  const std::string dir = kvtest::NewTempDir("bmp");
  const GXIMG img = Sample(0);
  ASSERT_TRUE(gxSaveIMG(&img, GX_IMG_BMP, U(dir + "/a.bmp").c_str(), 300));
  const std::string bmp = kvtest::ReadFile(dir + "/a.bmp");
  // Rows of 3 pixels are 9 bytes, padded to 12; two rows: 24 bytes after
  // the 54 bytes of headers. 300 dpi = 300 * 10000 / 254 = 11811 pixels per
  // metre (0x2E23).
  std::string want = "BM" + LE32(78) + std::string(4, '\0') + LE32(54);
  want += LE32(40) + LE32(3) + LE32(2) + std::string("\x01\x00\x18\x00", 4) + LE32(0) + LE32(24) +
          LE32(11811) + LE32(11811) + LE32(0) + LE32(0);
  // Bottom row first (white, black, grey taken as opaque), blue-green-red.
  want += std::string("\xFF\xFF\xFF\x00\x00\x00\x80\x80\x80\x00\x00\x00", 12);
  want += std::string("\x00\x00\xFF\x00\xFF\x00\xFF\x00\x00\x00\x00\x00", 12);
  EXPECT_EQ(bmp, want);
}

TEST(ImageFiles, PngAndJpegCarryTheirResolution) {
  const std::string dir = kvtest::NewTempDir("res");
  struct Case {
    int32_t dpi;
    std::string ppm;  // pHYs value, 4 bytes big-endian
  } cases[] = {{300, std::string("\x00\x00\x2E\x23", 4)},   // 11811.02
               {96, std::string("\x00\x00\x0E\xC4", 4)},    // 3779.53 -> 3780
               {1200, std::string("\x00\x00\xB8\x8C", 4)}};  // 47244.09
  for (const Case& c : cases) {
    const std::string png = dir + "/" + std::to_string(c.dpi) + ".png";
    const std::string jpg = dir + "/" + std::to_string(c.dpi) + ".jpg";
    const GXIMG img = Sample(1);
    ASSERT_TRUE(gxSaveIMG(&img, GX_IMG_PNG, U(png).c_str(), c.dpi));
    ASSERT_TRUE(gxSaveIMG(&img, GX_IMG_JPEG, U(jpg).c_str(), c.dpi));
    const std::string p = kvtest::ReadFile(png);
    // IHDR: 3 x 2, 8 bits, RGBA (the mask is kept).
    EXPECT_EQ(p.substr(8, 18), std::string("\x00\x00\x00\x0DIHDR\x00\x00\x00\x03\x00\x00\x00\x02\x08\x06", 18));
    const size_t phys = p.find("pHYs");
    ASSERT_NE(phys, std::string::npos);
    EXPECT_EQ(p.substr(phys - 4, 17), std::string("\x00\x00\x00\x09pHYs", 8) + c.ppm + c.ppm + "\x01") << c.dpi;
    // JFIF APP0: length 16, "JFIF\0", version 1.01, units 1 (dpi), X and
    // Y density big-endian, no thumbnail.
    const std::string j = kvtest::ReadFile(jpg);
    const std::string d{char(c.dpi >> 8), char(c.dpi & 0xFF)};
    EXPECT_EQ(j.substr(0, 20), std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x01", 14) + d + d +
                                   std::string("\x00\x00", 2))
        << c.dpi;
  }
  // An opaque image is saved without an alpha channel (colour type 2).
  const GXIMG opaque = Sample(0);
  ASSERT_TRUE(gxSaveIMG(&opaque, GX_IMG_PNG, U(dir + "/o.png").c_str(), 300));
  EXPECT_EQ(kvtest::ReadFile(dir + "/o.png")[25], '\x02');
}

TEST(ImageFiles, WhatCannotBeSavedLeavesNothing) {
  const std::string dir = kvtest::NewTempDir("bad");
  const GXIMG good = Sample(0);
  GXIMG empty;
  GXIMG short_ = Sample(0);
  short_.pixels.pop_back();  // fewer pixels than the size claims
  GXIMG huge = Sample(0);
  huge.width = 40000;
  struct Case {
    const char* what;
    const GXIMG* img;
    int32_t type, dpi;
    std::string path;
  } cases[] = {
      {"no image", nullptr, GX_IMG_PNG, 300, dir + "/a.png"},
      {"empty image", &empty, GX_IMG_PNG, 300, dir + "/a.png"},
      {"pixels missing", &short_, GX_IMG_BMP, 300, dir + "/a.bmp"},
      {"too wide", &huge, GX_IMG_BMP, 300, dir + "/a.bmp"},
      {"unknown type", &good, 19, 300, dir + "/a.tif"},
      {"no resolution", &good, GX_IMG_JPEG, 0, dir + "/a.jpg"},
      {"resolution too high", &good, GX_IMG_JPEG, 70000, dir + "/a.jpg"},
      {"folder missing", &good, GX_IMG_PNG, 300, dir + "/none/a.png"},
      {"no name", &good, GX_IMG_PNG, 300, ""},
  };
  for (const Case& c : cases) EXPECT_FALSE(gxSaveIMG(c.img, c.type, U(c.path).c_str(), c.dpi)) << c.what;
  EXPECT_TRUE(FileNames(dir).empty());
}

// A bitmap context with antialiased edges: a red disc and a grey bar on
// white, drawn half-transparent in part so that its pixels' alpha matters.
HDC DrawnBitmap(int32_t w, int32_t h) {
  HDC bitmap = gxGetDIBDC(w, h);
  if (!bitmap) return nullptr;
  HBRUSH red = gxCreateSolidBrush(0x0000FF), grey = gxCreateSolidBrush(0x808080);
  HBRUSH old = gxSelectBrush(bitmap, red);
  gxEllipse(bitmap, 3, 2, w - 11, h - 4);
  RECT bar{w / 2, h / 3, w - 2, h / 2 + 3};
  gxFillRect(bitmap, &bar, grey);
  gxSelectBrush(bitmap, old);
  gxDeleteBrush(red);
  gxDeleteBrush(grey);
  return bitmap;
}

// A mask of the left half of each row transparent, and every third row
// half-transparent.
void HalfMask(void*, int32_t y, int32_t width, uint8_t* alpha) {
  for (int32_t x = 0; x < width / 2; ++x) alpha[x] = 0;
  if (y % 3 == 0) alpha[width - 1] = 128;
}

// A bitmap saved in place writes the very file that its image, copied out
// (gxGetIMGFromDC) with the same mask applied, gives through gxSaveIMG.
TEST(ImageFiles, ABitmapSavedInPlaceWritesWhatItsImageWould) {
  const std::string dir = kvtest::NewTempDir("inplace");
  HDC bitmap = DrawnBitmap(41, 29);
  ASSERT_NE(bitmap, nullptr);
  struct Case {
    int32_t type;
    bool mask;
    const char* name;
  } cases[] = {{GX_IMG_PNG, false, "a.png"}, {GX_IMG_PNG, true, "m.png"}, {GX_IMG_BMP, false, "a.bmp"},
               {GX_IMG_BMP, true, "m.bmp"},  {GX_IMG_JPEG, false, "a.jpg"}, {GX_IMG_JPEG, true, "m.jpg"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GXIMG* image = gxGetIMGFromDC(bitmap);
    ASSERT_NE(image, nullptr);
    if (c.mask) {
      std::vector<uint8_t> alpha(static_cast<size_t>(image->width));
      for (int32_t y = 0; y < image->height; ++y) {
        std::fill(alpha.begin(), alpha.end(), uint8_t{255});
        HalfMask(nullptr, y, image->width, alpha.data());
        for (int32_t x = 0; x < image->width; ++x) {
          uint32_t& p = image->pixels[static_cast<size_t>(y) * image->width + x];
          p = (p & 0x00FFFFFFu) | (uint32_t{alpha[x]} << 24);
        }
      }
      image->mask = 1;
    }
    const std::string copied = dir + "/copied-" + c.name, inPlace = dir + "/inplace-" + c.name;
    ASSERT_TRUE(gxSaveIMG(image, c.type, U(copied).c_str(), 300));
    gxFreeIMG(image);
    ASSERT_TRUE(gxSaveDCImage(bitmap, c.type, U(inPlace).c_str(), 300, c.mask ? HalfMask : nullptr, nullptr));
    const std::string want = kvtest::ReadFile(copied);
    ASSERT_GT(want.size(), 54u);
    EXPECT_TRUE(kvtest::ReadFile(inPlace) == want) << "the files differ";
  }
  // What cannot be saved: no bitmap context, an unknown type, a resolution
  // out of range, a folder that is not there; nothing is left behind.
  const std::string bad = kvtest::NewTempDir("inplace-bad");
  EXPECT_FALSE(gxSaveDCImage(gxGetScreenDC(), GX_IMG_PNG, U(bad + "/a.png").c_str(), 300, nullptr, nullptr));
  EXPECT_FALSE(gxSaveDCImage(nullptr, GX_IMG_PNG, U(bad + "/a.png").c_str(), 300, nullptr, nullptr));
  EXPECT_FALSE(gxSaveDCImage(bitmap, 19, U(bad + "/a.tif").c_str(), 300, nullptr, nullptr));
  EXPECT_FALSE(gxSaveDCImage(bitmap, GX_IMG_PNG, U(bad + "/a.png").c_str(), 0, nullptr, nullptr));
  EXPECT_FALSE(gxSaveDCImage(bitmap, GX_IMG_PNG, U(bad + "/none/a.png").c_str(), 300, nullptr, nullptr));
  EXPECT_TRUE(FileNames(bad).empty());
  gxDeleteDC(bitmap);
}

// A bitmap context made after another of its size was deleted starts white
// like a fresh one, whatever the other held, and a context still being
// saved from keeps its pixels.
TEST(ImageFiles, ABitmapStartsWhiteAfterOneOfItsSizeWasDeleted) {
  HBRUSH black = gxCreateSolidBrush(0);
  for (int round = 0; round < 3; ++round) {
    HDC bitmap = gxGetDIBDC(23, 17);
    ASSERT_NE(bitmap, nullptr);
    GXIMG* image = gxGetIMGFromDC(bitmap);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(std::all_of(image->pixels.begin(), image->pixels.end(), [](uint32_t p) { return p == 0xFFFFFFFFu; }))
        << "round " << round;
    gxFreeIMG(image);
    RECT all{-100000, -100000, 100000, 100000};  // every pixel, whatever the mapping
    gxFillRect(bitmap, &all, black);
    // A second context of the size while the first is alive is white too.
    HDC other = gxGetDIBDC(23, 17);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(gxGetPixel(other, 5, 5), 0xFFFFFFu);
    EXPECT_EQ(gxGetPixel(bitmap, 5, 5), 0u);
    gxDeleteDC(other);
    EXPECT_EQ(gxGetPixel(bitmap, 5, 5), 0u) << "a deleted context's pixels went to a live one";
    gxDeleteDC(bitmap);
  }
  gxDeleteBrush(black);
}

// A PNG of w x h pixels, all of one colour, saved through gxSaveIMG.
std::string SolidPng(const std::string& dir, const std::string& name, int32_t w, int32_t h, uint32_t colour) {
  GXIMG img;
  img.width = w;
  img.height = h;
  img.pixels.assign(static_cast<size_t>(w) * h, colour);
  const std::string path = dir + "/" + name;
  EXPECT_TRUE(gxSaveIMG(&img, GX_IMG_PNG, U(path).c_str(), 300));
  return path;
}

TEST(PdfWriter, PagesPicturesLinesAndClip) {
  const std::string dir = kvtest::NewTempDir("pdf");
  const std::string black = SolidPng(dir, "black.png", 30, 30, 0xFF000000);
  const std::string out = dir + "/out.pdf";
  {
    GXPdf pdf;
    EXPECT_FALSE(pdf.DrawPng(U(black).c_str(), 0, 0, 1200, 1200));  // no page yet
    ASSERT_TRUE(pdf.AddPage(14400, 7200));  // 12 x 6 in
    // The same picture on two places of page 1 and once on page 2.
    ASSERT_TRUE(pdf.DrawPng(U(black).c_str(), 1200, 1200, 1200, 1200));
    ASSERT_TRUE(pdf.DrawPng(U(black).c_str(), 4800, 1200, 2400, 1200));
    // A line across the page at 4 in, kept out of the rectangle from 5 to 7 in.
    ASSERT_TRUE(pdf.ExcludeClipRect(6000, 3600, 8400, 6000));
    ASSERT_TRUE(pdf.MoveTo(0, 4800));
    ASSERT_TRUE(pdf.LineTo(14400, 4800));
    ASSERT_TRUE(pdf.Stroke());
    ASSERT_TRUE(pdf.AddPage(7200, 7200));  // 6 x 6 in: the clip is gone
    ASSERT_TRUE(pdf.DrawPng(U(black).c_str(), 0, 0, 600, 600));
    ASSERT_TRUE(pdf.MoveTo(0, 4800));
    ASSERT_TRUE(pdf.LineTo(7200, 4800));
    ASSERT_TRUE(pdf.Stroke());
    EXPECT_FALSE(pdf.DrawPng(U(dir + "/none.png").c_str(), 0, 0, 10, 10));
    EXPECT_EQ(pdf.PageCount(), 2);
    EXPECT_TRUE(FileNames(dir) == (std::vector<std::string>{"black.png"}));  // nothing under the name yet
    ASSERT_TRUE(pdf.SaveToFile(U(out).c_str()));
    EXPECT_FALSE(pdf.AddPage(100, 100));  // finished
  }
  EXPECT_EQ(FileNames(dir), (std::vector<std::string>{"black.png", "out.pdf"}));
  EXPECT_EQ(FileNames(kvtest::TempRoot() + "/tmp"), std::vector<std::string>{}) << "temporary files left";
  EXPECT_EQ(kvtest::printer::Run("qpdf --check '" + out + "' >/dev/null 2>&1"), 0);
  const std::string info = kvtest::printer::PdfInfo(out);
  EXPECT_EQ(kvtest::printer::PdfField(info, "Pages"), "2");
  EXPECT_EQ(Output("pdfinfo -f 1 -l 2 '" + out + "' | grep '^Page .* size'"),
            "Page    1 size:  864 x 432 pts\nPage    2 size:  432 x 432 pts\n");
  // Three placements, one embedded picture object: every line of the list
  // names the same object number.
  const std::string list = Output("pdfimages -list '" + out + "'");
  std::vector<std::string> objects;
  size_t at = list.find('\n', list.find("-----"));
  while (at != std::string::npos && at + 1 < list.size()) {
    const size_t end = list.find('\n', at + 1);
    const std::string line = list.substr(at + 1, end - at - 1);
    char kind[16];
    int page, num, w, h, object;
    if (sscanf(line.c_str(), "%d %d %15s %d %d %*s %*d %*d %*s %*s %d", &page, &num, kind, &w, &h, &object) == 6) {
      EXPECT_EQ(w, 30);
      objects.push_back(std::to_string(object));
    }
    at = end;
  }
  ASSERT_EQ(objects.size(), 3u) << list;
  EXPECT_EQ(objects[0], objects[1]);
  EXPECT_EQ(objects[1], objects[2]);
  // At 72 dpi: the pictures' ink, the line at y = 288 outside the excluded
  // rectangle (x 360 to 504) only, and on page 2 unclipped.
  const auto p1 = kvtest::printer::RenderPdfGray(out, 1, 72);
  ASSERT_EQ(p1.width, 864);
  EXPECT_LT(p1.At(100, 100), 64);
  EXPECT_LT(p1.At(350, 100), 64);
  EXPECT_GT(p1.At(200, 100), 192);
  EXPECT_LT(p1.At(100, 288), 192);
  EXPECT_LT(p1.At(700, 288), 192);
  EXPECT_GT(p1.At(430, 288), 240);
  const auto p2 = kvtest::printer::RenderPdfGray(out, 2, 72);
  EXPECT_LT(p2.At(430 - 216, 288), 192);
  EXPECT_LT(p2.At(10, 10), 64);
}

// The document is copied from its temporary file onto the target in large
// blocks; whatever its length, every byte arrives. Pictures of noise (which
// no compression shrinks) one row taller each time make documents whose
// lengths step by less than a buffer through more than a whole block, so
// every way the last block can end is met.
TEST(PdfWriter, DocumentsOfEveryLengthAreSavedWhole) {
  const std::string dir = kvtest::NewTempDir("lengths");
  uint32_t seed = 12345;
  for (int32_t rows = 1; rows <= 100; ++rows) {
    GXIMG noise;
    noise.width = 256;
    noise.height = rows;
    for (int32_t i = 0; i < noise.width * rows; ++i) {
      seed = seed * 1664525u + 1013904223u;
      noise.pixels.push_back(0xFF000000u | (seed >> 8));
    }
    const std::string png = dir + "/noise.png";
    ASSERT_TRUE(gxSaveIMG(&noise, GX_IMG_PNG, U(png).c_str(), 300));
    const std::string out = dir + "/out.pdf";
    GXPdf pdf;
    ASSERT_TRUE(pdf.AddPage(1200, 1200));
    ASSERT_TRUE(pdf.DrawPng(U(png).c_str(), 0, 0, 1200, 1200));
    ASSERT_TRUE(pdf.SaveToFile(U(out).c_str())) << rows << " rows";
    const std::string bytes = kvtest::ReadFile(out);
    ASSERT_GT(bytes.size(), static_cast<size_t>(rows) * 768) << rows << " rows";
    EXPECT_EQ(bytes.substr(bytes.size() - 6), "%%EOF\n") << rows << " rows: " << bytes.size() << " bytes";
  }
  EXPECT_EQ(FileNames(dir), (std::vector<std::string>{"noise.png", "out.pdf"}));
  EXPECT_EQ(FileNames(kvtest::TempRoot() + "/tmp"), std::vector<std::string>{}) << "temporary files left";
}

TEST(PdfWriter, PicturesAreCheckedBeforeTheyAreDecoded) {
  const std::string dir = kvtest::NewTempDir("big");
  // PNG heads (signature, IHDR length and name, width, height, depth 8,
  // colour type 2) claiming sizes no picture may have; no pixel data.
  auto head = [](uint32_t w, uint32_t h) {
    std::string b("\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR", 16);
    for (uint32_t v : {w, h}) b += std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return b + std::string("\x08\x02\x00\x00\x00\x00\x00\x00\x00", 9);
  };
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"too wide", head(40000, 10)},
      {"too many pixels", head(30000, 30000)},
      {"no width", head(0, 10)},
      {"not a PNG", "GIF89a" + std::string(40, '\0')},
      {"cut short", head(10, 10).substr(0, 20)},
  };
  GXPdf pdf;
  ASSERT_TRUE(pdf.AddPage(1200, 1200));
  for (const Case& c : cases) {
    const std::string path = dir + "/p.png";
    kvtest::WriteFile(path, c.bytes);
    EXPECT_FALSE(pdf.DrawPng(U(path).c_str(), 0, 0, 100, 100)) << c.what;
  }
}

// A long document of pictures placed once each (as an export of labels
// that all differ) holds the pixels of a few pages at most, not of every
// page; a picture placed again after its pixels were let go is read again
// from its file and still embedded once; and a file replaced under the same
// name is a picture of its own, never the old pixels.
TEST(PdfWriter, PicturesOfEarlierPagesAreLetGo) {
  const std::string dir = kvtest::NewTempDir("longdoc");
  const std::string logo = SolidPng(dir, "logo.png", 40, 40, 0xFF000000);
  const std::string out = dir + "/out.pdf";
  const size_t onePicture = size_t{1024} * 1024 * 4;
  {
    GXPdf pdf;
    ASSERT_TRUE(pdf.AddPage(2400, 2400));
    ASSERT_TRUE(pdf.DrawPng(U(logo).c_str(), 0, 0, 1200, 1200));
    size_t most = 0;
    for (int32_t page = 0; page < 40; ++page) {
      // Each page its own 1024 x 1024 picture (4 MB decoded), its file gone
      // once placed, as an export's one-off images are.
      const std::string big =
          SolidPng(dir, "big" + std::to_string(page) + ".png", 1024, 1024, 0xFF000000u | uint32_t(page * 5));
      ASSERT_TRUE(pdf.AddPage(2400, 2400));
      ASSERT_TRUE(pdf.DrawPng(U(big).c_str(), 0, 0, 2400, 2400)) << page;
      ASSERT_EQ(std::remove(big.c_str()), 0);
      most = std::max(most, pdf.PictureBytes());
    }
    // 40 pictures of 4 MB: all kept would be 160 MB.
    EXPECT_GE(most, 4 * onePicture);
    EXPECT_LE(most, 20 * onePicture);
    // The logo's pixels went long ago; it is read again.
    ASSERT_TRUE(pdf.AddPage(2400, 2400));
    ASSERT_TRUE(pdf.DrawPng(U(logo).c_str(), 1200, 1200, 1200, 1200));
    // The same name with other bytes: white now, on a page of its own.
    const std::string white = SolidPng(dir, "white.png", 40, 40, 0xFFFFFFFF);
    ASSERT_EQ(std::rename(white.c_str(), logo.c_str()), 0);
    ASSERT_TRUE(pdf.AddPage(2400, 2400));
    ASSERT_TRUE(pdf.DrawPng(U(logo).c_str(), 0, 0, 2400, 2400));
    ASSERT_TRUE(pdf.SaveToFile(U(out).c_str()));
  }
  const std::string list = Output("pdfimages -list '" + out + "'");
  std::vector<std::pair<int, int>> logos;  // page, object of every 40 x 40 picture
  size_t at = list.find('\n', list.find("-----"));
  while (at != std::string::npos && at + 1 < list.size()) {
    const size_t end = list.find('\n', at + 1);
    const std::string line = list.substr(at + 1, end - at - 1);
    char kind[16];
    int page, num, w, h, object;
    if (sscanf(line.c_str(), "%d %d %15s %d %d %*s %*d %*d %*s %*s %d", &page, &num, kind, &w, &h, &object) == 6 &&
        w == 40)
      logos.push_back({page, object});
    at = end;
  }
  ASSERT_EQ(logos.size(), 3u) << list;
  EXPECT_EQ(logos[0].first, 1);
  EXPECT_EQ(logos[1].first, 42);
  EXPECT_EQ(logos[0].second, logos[1].second) << "the logo placed again is embedded again";
  EXPECT_NE(logos[2].second, logos[0].second) << "the replaced file took the old picture";
  const auto last = kvtest::printer::RenderPdfGray(out, 43, 72);
  EXPECT_GT(last.At(72, 72), 240) << "the replaced file shows the old pixels";
  const auto again = kvtest::printer::RenderPdfGray(out, 42, 72);
  EXPECT_LT(again.At(108, 108), 64);
}

// Label after label of an image export, each a bitmap context of 1400 x
// 1400 pixels (7.5 MB, a disc label at 300 dots per inch) placed on a page
// two at a time: their pixels, and the page's copies of them, come from the
// heap and are reused from label to label, never a mapping of their own
// that every label would take afresh and fault in page by page, whatever
// thresholds the allocator was left with (here those a fixed trimming
// threshold leaves: mapping from 128 KB on). A sanitizer's allocator has
// no such thresholds: a sanitized build has nothing to see and leaves the
// test out (the print benchmark checks the page faults of each label).
#if !KV_SANITIZE
TEST(PdfWriter, LabelPixelsComeFromTheHeapLabelAfterLabel) {
  ASSERT_EQ(mallopt(M_TRIM_THRESHOLD, 128 * 1024), 1) << "the allocator has no trimming threshold";
  const std::string dir = kvtest::NewTempDir("labels");
  const size_t mappedBefore = mallinfo2().hblkhd;
  {
    GXPdf pdf;
    for (int32_t page = 0; page < 3; ++page) {
      ASSERT_TRUE(pdf.AddPage(2400, 1200));
      for (int32_t label = 0; label < 2; ++label) {
        SCOPED_TRACE("page " + std::to_string(page) + ", label " + std::to_string(label));
        HDC bitmap = gxGetDIBDC(1400, 1400);
        ASSERT_NE(bitmap, nullptr);
        RECT all{0, 0, 1400, 1400};
        HBRUSH fill = gxCreateSolidBrush(0x010101u * uint32_t(page * 2 + label + 1) * 20);
        gxFillRect(bitmap, &all, fill);
        gxDeleteBrush(fill);
        ASSERT_TRUE(pdf.DrawBitmap(bitmap, label * 1200, 0, 1200, 1200));
        const size_t mapped = mallinfo2().hblkhd;
        EXPECT_LT(mapped, mappedBefore + (size_t{1} << 20)) << "pixels in mappings of their own";
        gxDeleteDC(bitmap);
      }
    }
    ASSERT_TRUE(pdf.SaveToFile(U(dir + "/labels.pdf").c_str()));
  }
}
#endif

// A bitmap context placed straight from its pixels gives the document the
// image a PNG file of it (gxGetIMGFromDC, gxSaveIMG) placed with DrawPng
// gives, byte for byte as poppler extracts them; the pixels are taken at
// placement, so drawing on the context afterwards or deleting it changes
// nothing; only bitmap contexts are taken.
TEST(PdfWriter, ABitmapPlacesTheImageItsPngFileWould) {
  const std::string dir = kvtest::NewTempDir("bitmap");
  HDC bitmap = gxGetDIBDC(41, 29);
  ASSERT_NE(bitmap, nullptr);
  // Antialiased edges of a red disc and a grey bar on white.
  HBRUSH red = gxCreateSolidBrush(0x0000FF), grey = gxCreateSolidBrush(0x808080);
  HBRUSH old = gxSelectBrush(bitmap, red);
  gxEllipse(bitmap, 3, 2, 30, 25);
  RECT bar{20, 10, 39, 17};
  gxFillRect(bitmap, &bar, grey);
  gxSelectBrush(bitmap, old);
  GXIMG* image = gxGetIMGFromDC(bitmap);
  ASSERT_NE(image, nullptr);
  const std::string png = dir + "/design.png";
  ASSERT_TRUE(gxSaveIMG(image, GX_IMG_PNG, U(png).c_str(), 300));
  gxFreeIMG(image);
  const std::string fromFile = dir + "/file.pdf", fromPixels = dir + "/pixels.pdf";
  {
    GXPdf pdf;
    ASSERT_TRUE(pdf.AddPage(2400, 2400));
    ASSERT_TRUE(pdf.DrawPng(U(png).c_str(), 120, 240, 1640, 1160));
    ASSERT_TRUE(pdf.SaveToFile(U(fromFile).c_str()));
  }
  {
    GXPdf pdf;
    EXPECT_FALSE(pdf.DrawBitmap(bitmap, 0, 0, 100, 100));  // no page yet
    ASSERT_TRUE(pdf.AddPage(2400, 2400));
    EXPECT_FALSE(pdf.DrawBitmap(gxGetScreenDC(), 0, 0, 100, 100));  // not a bitmap
    EXPECT_FALSE(pdf.DrawBitmap(bitmap, 0, 0, 0, 100));              // no size
    ASSERT_TRUE(pdf.DrawBitmap(bitmap, 120, 240, 1640, 1160));
    // Black over the bitmap, then gone: the page keeps what was placed.
    RECT all{0, 0, 41, 29};
    HBRUSH black = gxCreateSolidBrush(0);
    gxFillRect(bitmap, &all, black);
    gxDeleteBrush(black);
    gxDeleteDC(bitmap);
    bitmap = nullptr;
    ASSERT_TRUE(pdf.SaveToFile(U(fromPixels).c_str()));
  }
  gxDeleteBrush(red);
  gxDeleteBrush(grey);
  ASSERT_EQ(kvtest::printer::Run("cd '" + dir + "' && pdfimages file.pdf a && pdfimages pixels.pdf b"), 0);
  const std::string a = kvtest::ReadFile(dir + "/a-000.ppm"), b = kvtest::ReadFile(dir + "/b-000.ppm");
  ASSERT_GT(a.size(), 41u * 29 * 3);
  EXPECT_EQ(a.substr(0, 9), "P6\n41 29\n");
  EXPECT_TRUE(a == b) << "the placed pixels differ from the PNG file's";
  // Both documents place it alike: one image, at the same spot and size.
  auto where = [](const std::string& pdf) {
    // Every column of the list but the object number, which follows the
    // documents' make-up.
    return Output("pdfimages -list '" + pdf + "' | tail -n +3 | awk '{$11=\"\"; print}'");
  };
  EXPECT_EQ(where(fromFile), where(fromPixels));
  EXPECT_EQ(FileNames(kvtest::TempRoot() + "/tmp"), std::vector<std::string>{}) << "temporary files left";
}

// Given the file it will be saved as, the writer grows the document beside
// it as the printers' locked temporary file, never in the temporary folder,
// and saving moves it into place; a writer that goes unsaved leaves
// nothing, and one whose target may not be written starts no page.
TEST(PdfWriter, ATargetGivenFirstIsWrittenBesideIt) {
  const std::string dir = kvtest::NewTempDir("beside");
  const std::string out = dir + "/out.pdf";
  for (const bool save : {false, true}) {
    SCOPED_TRACE(save ? "saved" : "not saved");
    auto pdf = std::make_unique<GXPdf>();
    ASSERT_TRUE(pdf->SetTarget(U(out).c_str()));
    ASSERT_TRUE(pdf->AddPage(1200, 1200));
    EXPECT_FALSE(pdf->SetTarget(U(dir + "/other.pdf").c_str()));  // too late
    const std::vector<std::string> growing = FileNames(dir);
    ASSERT_EQ(growing.size(), 1u);
    EXPECT_EQ(growing[0].rfind(".out.pdf.print-", 0), 0u) << growing[0];
    EXPECT_EQ(FileNames(kvtest::TempRoot() + "/tmp"), std::vector<std::string>{});
    if (save) {
      ASSERT_TRUE(pdf->SaveToFile(U(out).c_str()));
      EXPECT_EQ(FileNames(dir), std::vector<std::string>{"out.pdf"});
      EXPECT_EQ(kvtest::ReadFile(out).compare(0, 5, "%PDF-"), 0);
    } else {
      pdf.reset();
      EXPECT_TRUE(FileNames(dir).empty());
    }
  }
  // A target that may not be written (a folder) starts no page, and says why.
  const std::string folder = dir + "/folder.pdf";
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  GXPdf pdf;
  ASSERT_TRUE(pdf.SetTarget(U(folder).c_str()));
  EXPECT_FALSE(pdf.AddPage(1200, 1200));
  char16_t why[256] = {0};
  EXPECT_NE(gxPrinterLastError(why, 256), 0);
  EXPECT_NE(std::u16string(why).find(u"is not a regular file"), std::u16string::npos);
  EXPECT_EQ(FileNames(dir), (std::vector<std::string>{"folder.pdf", "out.pdf"}));
}

TEST(PdfWriter, AWriterNotSavedOrSavedNowhereLeavesNothing) {
  const std::string dir = kvtest::NewTempDir("nosave");
  {
    GXPdf pdf;
    ASSERT_TRUE(pdf.AddPage(1200, 1200));
  }
  {
    GXPdf pdf;
    EXPECT_FALSE(pdf.SaveToFile(U(dir + "/nopage.pdf").c_str()));  // no page
  }
  {
    GXPdf pdf;
    EXPECT_FALSE(pdf.AddPage(0, 1200));
    EXPECT_FALSE(pdf.AddPage(1200, 1e12));
    ASSERT_TRUE(pdf.AddPage(1200, 1200));
    EXPECT_FALSE(pdf.LineTo(10, 10));  // no path started
    EXPECT_FALSE(pdf.SaveToFile(U(dir + "/none/x.pdf").c_str()));
  }
  EXPECT_TRUE(FileNames(dir).empty());
  EXPECT_EQ(FileNames(kvtest::TempRoot() + "/tmp"), std::vector<std::string>{});
}

}  // namespace
