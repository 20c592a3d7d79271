// A project with three label types (a disc with a centre hole, a jewel-case
// insert and its tray card) made by kvproject, given background pictures
// of the test's own, saved, and rendered by kvrender: at points computed
// here from the stocks' geometry the PNG shows each background inside its
// label's shape and nothing outside it or in the centre hole.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "canvas/paint.h"
#include "designs/drawing.h"
#include "doc/designrows.h"
#include "gxwin/gdi.h"
#include "kvjpeg.h"
#include "pngread.h"
#include "samplejourney.h"
#include "stocks/layoutgeom.h"

namespace {

bool Reddish(COLORREF c) { return (c & 0xFF) > 0xC0 && ((c >> 8) & 0xFF) < 0x50 && ((c >> 16) & 0xFF) < 0x50; }
bool Greenish(COLORREF c) { return (c & 0xFF) < 0x50 && ((c >> 8) & 0xFF) > 0x90 && ((c >> 16) & 0xFF) < 0x50; }
bool White(COLORREF c) { return (c & 0xFF) > 0xF0 && ((c >> 8) & 0xFF) > 0xF0 && ((c >> 16) & 0xFF) > 0xF0; }

std::string Bin(const char* name) { return std::string(KV_BIN_DIR) + "/" + name; }

class BackgroundJourney : public SampleJourney {
 protected:
  BackgroundJourney() : SampleJourney("backgrounds") {}

  // Gives every design of a block a background picture of its own file,
  // placed as the layout defines (the label with its bleed).
  void SetBackground(LAYOUTSETSTR* set, int32_t layout, int32_t block, const std::string& file) {
    BLOCKSTR& b = set->blocks[layout][block];
    for (int32_t k = 0; k < b.designCount; ++k) {
      LABELSIDESTR& s = b.rows[k].sides[0];
      s.flags = static_cast<uint16_t>((s.flags & ~MFSIDE_FILL) | MFSIDE_PICTURE);
      s.placement = 0;
      s.scale = s.zoom = 100;
      s.offset[0] = s.offset[1] = 0;
      s.backgroundName[0] = 0;
      s.picture = GXPICSTR{};
      gxSetPictureName(&s.picture, kvos::ToUtf16(file).c_str(), 0, 0, 0);
    }
  }

  // Where a design unit of layout `layout`'s sheet lands in the render
  // (the sheets side by side, 600 units apart, at `dpi`).
  POINT Pixel(LAYOUTSETSTR* set, int32_t layout, int32_t x, int32_t y) const {
    int32_t left = 0;
    for (int32_t n = 0; n < layout; ++n) {
      SIZE s{0, 0};
      stkLayoutPageSize(set, &s, 0x4, n);
      left += s.cx + 600;
    }
    return POINT{static_cast<int32_t>((int64_t{left} + x) * kDpi / 1200), static_cast<int32_t>(int64_t{y} * kDpi / 1200)};
  }

  // Whether any object of the design covers the sheet point (x, y) of its
  // label: checks are made only where the background shows.
  bool Covered(DOCUMENTSTR* d, LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t k, POINT at) const {
    RECT onSheet{}, onPage{};
    int32_t angle = 0;
    stkLabelRect(set, block, k, 1, 0, &onSheet, &angle, layout);
    stkLabelRect(set, block, k, 5, 0, &onPage, &angle, layout);
    const int32_t page = stkDesignPageIndex(set, block, k, 5, layout);
    if (page < 0 || page >= d->pageCount) return false;
    for (OBJECTSTR* o = d->pages[page].firstObject; o; o = o->next) {
      if (o->layout != layout || o->block != block || o->design != k) continue;
      RECT r{};
      objGetRect(o, &r, 1);
      const int32_t dx = onSheet.left - onPage.left, dy = onSheet.top - onPage.top;
      r = RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
      // Rotated objects reach past their box: a margin of a quarter of it.
      const int32_t mx = (r.right - r.left) / 4 + 60, my = (r.bottom - r.top) / 4 + 60;
      if (at.x >= r.left - mx && at.x < r.right + mx && at.y >= r.top - my && at.y < r.bottom + my) return true;
    }
    return false;
  }

  static constexpr int32_t kDpi = 60;
};

TEST_F(BackgroundJourney, BackgroundsAreClippedToEachLabelsShape) {
  const std::string project = dir_ + "/project.kvd";
  ASSERT_TRUE(kvtest::WriteFile(project, sample_));
  const std::string red = dir_ + "/red.jpg", green = dir_ + "/green.jpg";
  ASSERT_TRUE(kvtest::WriteFile(red, kvtest::MakeJpeg(16, 16, {}, [](uint32_t, uint32_t, uint8_t* rgb) {
    rgb[0] = 0xFF, rgb[1] = 0, rgb[2] = 0;
  })));
  ASSERT_TRUE(kvtest::WriteFile(green, kvtest::MakeJpeg(16, 16, {}, [](uint32_t, uint32_t, uint8_t* rgb) {
    rgb[0] = 0, rgb[1] = 0xC0, rgb[2] = 0;
  })));
  VIEWSTR* v = Open(project);
  ASSERT_NE(v, nullptr);
  DOCUMENTSTR* d = v->document;
  LAYOUTSETSTR* set = d->layoutSet;
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->layoutCount, 2);
  ASSERT_EQ(stkBlockCount(set, 0), 1);  // the disc sheet
  ASSERT_EQ(stkBlockCount(set, 1), 2);  // the insert and the tray card
  ASSERT_NE(stkBlockFlags(set, 0, 0) & 0x2000, 0) << "the disc label is round";
  SetBackground(set, 0, 0, red);
  SetBackground(set, 1, 0, red);
  SetBackground(set, 1, 1, green);
  const std::string saved = dir_ + "/with-backgrounds.kvd";
  ASSERT_EQ(Save(v, saved), 1);

  const std::string png = dir_ + "/render.png";
  ASSERT_EQ(std::system((Bin("kvrender") + " --dpi " + std::to_string(kDpi) + " '" + saved + "' '" + png +
                         "' > /dev/null 2>&1")
                            .c_str()),
            0);
  HDC image = LoadPngImage(png);
  ASSERT_NE(image, nullptr);
  auto at = [&](int32_t layout, POINT p) {
    const POINT px = Pixel(set, layout, p.x, p.y);
    return gxGetPixel(image, px.x, px.y);
  };

  // The discs: red inside the ring, nothing in the corners of the label's
  // box or in the centre hole.
  int32_t holeSize = 0, holeBleed = 0;
  stkBlockCentreHole(set, 0, 0, &holeSize, &holeBleed);
  ASSERT_GT(holeSize, 0);
  int32_t ringPoints = 0;  // the first design's objects cover most of its disc
  for (int32_t k = 0; k < set->blocks[0][0].designCount; ++k) {
    RECT r{};
    int32_t angle = 0;
    ASSERT_TRUE(stkLabelRect(set, 0, k, 1, 0, &r, &angle, 0));
    const int32_t w = r.right - r.left, h = r.bottom - r.top;
    const POINT centre{r.left + w / 2, r.top + h / 2};
    EXPECT_TRUE(White(at(0, centre))) << "centre hole of disc " << k;
    const POINT corners[] = {{r.left + w / 16, r.top + h / 16}, {r.right - w / 16, r.bottom - h / 16}};
    for (POINT c : corners) EXPECT_TRUE(White(at(0, c))) << "corner of disc " << k;
    for (int32_t step = 0; step < 16; ++step) {
      // Points on the ring between the hole and the edge, round the disc.
      const double a = step * 3.14159265 / 8;
      const POINT p{centre.x + static_cast<int32_t>(w * 0.36 * std::cos(a)),
                    centre.y + static_cast<int32_t>(h * 0.36 * std::sin(a))};
      if (Covered(d, set, 0, 0, k, p)) continue;
      EXPECT_TRUE(Reddish(at(0, p))) << "ring of disc " << k << " at step " << step;
      ++ringPoints;
    }
  }
  EXPECT_GE(ringPoints, 4) << "too few ring points free of objects";

  // The insert: red up to its left edge, nothing past its bleed.
  for (int32_t block : {0, 1}) {
    RECT r{};
    int32_t angle = 0;
    ASSERT_TRUE(stkLabelRect(set, block, 0, 1, 0, &r, &angle, 1));
    SIZE bleed{0, 0};
    stkBlockExtent(set, block, &bleed, 0x2 | 0x8, 1);
    const int32_t h = r.bottom - r.top;
    int32_t checked = 0;
    for (int32_t step = 1; step < 8 && checked < 1; ++step) {
      const POINT inside{r.left + 80, r.top + h * step / 8};
      if (Covered(d, set, 1, block, 0, inside)) continue;
      const COLORREF c = at(1, inside);
      EXPECT_TRUE(block == 0 ? Reddish(c) : Greenish(c)) << "inside the left edge of block " << block;
      ++checked;
    }
    EXPECT_EQ(checked, 1);
    const POINT outside{r.left - bleed.cx - 80, r.top + h / 2};
    EXPECT_FALSE(Reddish(at(1, outside)) || Greenish(at(1, outside))) << "past the bleed of block " << block;
  }
  gxDeleteDC(image);
}

// A background picture whose file does not decode is drawn as none, but
// it stays the side's background: a project opened, painted and saved
// again still names it, and once the file holds a picture again the
// render shows it.
TEST_F(BackgroundJourney, APictureThatDoesNotDecodeIsKeptThroughPaintingAndSaving) {
  const std::string project = dir_ + "/project.kvd";
  ASSERT_TRUE(kvtest::WriteFile(project, sample_));
  const std::string picture = dir_ + "/cover.jpg";
  ASSERT_TRUE(kvtest::WriteFile(picture, "\xFF\xD8\xFF\xE0 the start of a picture and nothing more"));
  VIEWSTR* v = Open(project);
  ASSERT_NE(v, nullptr);
  SetBackground(v->document->layoutSet, 0, 0, picture);
  ASSERT_EQ(Save(v, dir_ + "/first.kvd"), 1);

  // Opened and painted as the board and the print pass paint each label.
  VIEWSTR* first = Open(dir_ + "/first.kvd");
  ASSERT_NE(first, nullptr);
  LAYOUTSETSTR* set = first->document->layoutSet;
  ASSERT_NE(set, nullptr);
  SIZE sheet{0, 0};
  stkLayoutPageSize(set, &sheet, 0x4, 0);
  HDC dc = gxGetDIBDC(sheet.cx * kDpi / 1200 + 1, sheet.cy * kDpi / 1200 + 1);
  ASSERT_NE(dc, nullptr);
  gxSetMapMode(dc, GX_MM_ANISOTROPIC);
  gxSetWindowExt(dc, 1200, 1200, nullptr);
  gxSetViewportExt(dc, kDpi, kDpi, nullptr);
  BLOCKSTR& disc = set->blocks[0][0];
  ASSERT_GT(disc.designCount, 0);
  for (int32_t k = 0; k < disc.designCount; ++k) {
    RECT onSheet{}, onPage{};
    int32_t angle = 0, unused = 0;
    ASSERT_TRUE(stkLabelRect(set, 0, k, 1, 0, &onSheet, &angle, 0));
    ASSERT_TRUE(stkLabelRect(set, 0, k, 5, 0, &onPage, &unused, 0));
    const int32_t page = stkDesignPageIndex(set, 0, k, 5, 0);
    EXPECT_EQ(mfDrawDesign(dc, nullptr, first, set, nullptr, 0, page, 0, k, angle, 0, 0, &onSheet, &onPage, nullptr,
                           nullptr, 1),
              1);
    const int32_t w = onSheet.right - onSheet.left, h = onSheet.bottom - onSheet.top;
    for (int32_t step = 0; step < 16; ++step) {
      const double a = step * 3.14159265 / 8;
      const POINT p{onSheet.left + w / 2 + static_cast<int32_t>(w * 0.36 * std::cos(a)),
                    onSheet.top + h / 2 + static_cast<int32_t>(h * 0.36 * std::sin(a))};
      if (Covered(first->document, set, 0, 0, k, p)) continue;
      EXPECT_FALSE(Reddish(gxGetPixel(dc, p.x * kDpi / 1200, p.y * kDpi / 1200))) << "disc " << k;
    }
  }
  gxDeleteDC(dc);
  ASSERT_EQ(Save(first, dir_ + "/second.kvd"), 1);

  VIEWSTR* second = Open(dir_ + "/second.kvd");
  ASSERT_NE(second, nullptr);
  const BLOCKSTR& kept = second->document->layoutSet->blocks[0][0];
  for (int32_t k = 0; k < kept.designCount; ++k) {
    const LABELSIDESTR& s = kept.rows[k].sides[0];
    EXPECT_NE(s.flags & MFSIDE_PICTURE, 0) << "disc " << k;
    EXPECT_EQ(kvos::ToUtf8(s.picture.fileName), picture) << "disc " << k;
  }

  // The file decodes again: the saved project shows it.
  ASSERT_TRUE(kvtest::WriteFile(picture, kvtest::MakeJpeg(16, 16, {}, [](uint32_t, uint32_t, uint8_t* rgb) {
    rgb[0] = 0xFF, rgb[1] = 0, rgb[2] = 0;
  })));
  const std::string png = dir_ + "/second.png";
  ASSERT_EQ(std::system((Bin("kvrender") + " --dpi " + std::to_string(kDpi) + " '" + dir_ + "/second.kvd' '" + png +
                         "' > /dev/null 2>&1")
                            .c_str()),
            0);
  HDC image = LoadPngImage(png);
  ASSERT_NE(image, nullptr);
  int32_t red = 0;
  for (int32_t k = 0; k < kept.designCount; ++k) {
    RECT r{};
    int32_t angle = 0;
    ASSERT_TRUE(stkLabelRect(second->document->layoutSet, 0, k, 1, 0, &r, &angle, 0));
    const int32_t w = r.right - r.left, h = r.bottom - r.top;
    for (int32_t step = 0; step < 16; ++step) {
      const double a = step * 3.14159265 / 8;
      const POINT p{r.left + w / 2 + static_cast<int32_t>(w * 0.36 * std::cos(a)),
                    r.top + h / 2 + static_cast<int32_t>(h * 0.36 * std::sin(a))};
      const POINT px = Pixel(second->document->layoutSet, 0, p.x, p.y);
      if (!Covered(second->document, second->document->layoutSet, 0, 0, k, p) && Reddish(gxGetPixel(image, px.x, px.y))) ++red;
    }
  }
  EXPECT_GE(red, 4) << "the background shows on the discs' rings";
  gxDeleteDC(image);
}

}  // namespace
