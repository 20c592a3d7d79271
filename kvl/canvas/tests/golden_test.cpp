// The main looks of painting compared with golden images (kvl/canvas/tests/
// golden/*.png) within a small budget of pixels: justified text, bullets,
// leaders, a grid of bordered boxes, a rotated text frame, selection
// handles and double-line shapes. Everything is drawn with the built-in
// test face, so no installed font takes part. With KV_UPDATE_GOLDEN=1 in the environment
// the images are written anew; a mismatch leaves the rendering in TMPDIR.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "painttest.h"

using namespace painttest;

namespace {

std::string GoldenPath(const std::string& name) {
  return std::string(KV_SOURCE_DIR) + "/kvl/canvas/tests/golden/" + name + ".png";
}

// The golden image decoded into an image context of the rendering's size;
// null when it cannot be read or its size differs.
HDC LoadGolden(HDC dc, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 24) return nullptr;
  auto be32 = [&](size_t at) {
    return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
           (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
  };
  const int32_t w = static_cast<int32_t>(be32(16)), h = static_cast<int32_t>(be32(20));
  if (w != gxGetDeviceCaps(dc, GX_HORZRES) || h != gxGetDeviceCaps(dc, GX_VERTRES)) return nullptr;
  HDC golden = gxGetDIBDC(w, h);
  gxSetMapMode(golden, GX_MM_TEXT);
  RECT all{0, 0, w, h};
  if (!gxDrawImageFile(golden, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()),
                       &all, 0)) {
    gxDeleteDC(golden);
    return nullptr;
  }
  return golden;
}

struct Mismatch {
  int64_t pixels = -1;  // -1: the golden image cannot be read or its size differs
  RECT box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
};

// Pixels that have no counterpart in the other image: a pixel of either
// image counts when no pixel of the other at the same place or one pixel
// away matches it within 48 on every channel. Antialiased edges that move
// by a pixel between cairo builds match their neighbours; a stroke, a dot
// or a handle that is missing (or added) counts with every pixel of it.
Mismatch Differences(HDC dc, const std::string& path) {
  Mismatch m;
  HDC golden = LoadGolden(dc, path);
  if (!golden) return m;
  int32_t w = 0, h = 0, sa = 0, sb = 0;
  const uint8_t* a = gxGetDCImage(dc, &w, &h, &sa);
  const uint8_t* b = gxGetDCImage(golden, &w, &h, &sb);
  auto near = [&](const uint8_t* p, const uint8_t* img, int32_t stride, int32_t x, int32_t y) {
    for (int32_t dy = -1; dy <= 1; ++dy)
      for (int32_t dx = -1; dx <= 1; ++dx) {
        const int32_t nx = x + dx, ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
        const uint8_t* q = img + static_cast<size_t>(ny) * stride + static_cast<size_t>(nx) * 4;
        if (std::abs(p[0] - q[0]) <= 48 && std::abs(p[1] - q[1]) <= 48 && std::abs(p[2] - q[2]) <= 48) return true;
      }
    return false;
  };
  m.pixels = 0;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* pa = a + static_cast<size_t>(y) * sa + static_cast<size_t>(x) * 4;
      const uint8_t* pb = b + static_cast<size_t>(y) * sb + static_cast<size_t>(x) * 4;
      if (near(pa, b, sb, x, y) && near(pb, a, sa, x, y)) continue;
      ++m.pixels;
      m.box = RECT{std::min<int32_t>(m.box.left, x), std::min<int32_t>(m.box.top, y),
                   std::max<int32_t>(m.box.right, x + 1), std::max<int32_t>(m.box.bottom, y + 1)};
    }
  }
  gxDeleteDC(golden);
  return m;
}

// Compares a rendering with its golden image. The budget is a few pixels,
// far below the smallest look a golden guards (one selection handle's
// outline, one leader dot, a one-pixel border side each take dozens).
constexpr int64_t kGoldenBudget = 12;

void ExpectGolden(HDC dc, const std::string& name) {
  const std::string path = GoldenPath(name);
  if (const char* update = std::getenv("KV_UPDATE_GOLDEN"); update && update[0] == '1') {
    ASSERT_TRUE(gxSaveDCToPng(dc, path.c_str())) << path;
    return;
  }
  const Mismatch m = Differences(dc, path);
  if (m.pixels < 0 || m.pixels > kGoldenBudget) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string out = std::string(tmp ? tmp : "/tmp") + "/golden-" + name + ".png";
    gxSaveDCToPng(dc, out.c_str());
    ADD_FAILURE() << name << ": " << m.pixels << " pixels differ (budget " << kGoldenBudget << "), within (" << m.box.left
                  << ", " << m.box.top << ") - (" << m.box.right << ", " << m.box.bottom << "); the rendering is " << out;
  }
}

TEST(Golden, JustifiedText) {
  Page page(
      "pages 1200 600 100\n"
      "para align=j : AAA BB C DDDD EE FFF G HH III JJ K LLLL MM NN O PPP QQ RRRR S TT\n"
      "para align=j : UU VVV W XX YYYY Z AA BBB CC D EE FFFF GG H III JJ KKK L MMM NN\n");
  ASSERT_EQ(page.Paint(), PAINT_DONE);
  ExpectGolden(page.dc, "justified");
}

TEST(Golden, Bullets) {
  Page page("pages 1200 600 100\npara left=250 : ROUND\npara left=250 : DIAMOND\npara left=250 : CHARACTER\n");
  DOCUMENTSTR* d = page.d;
  auto* bullets = static_cast<BULLETSTR*>(vpAlloc(d->pools[0], 4 * sizeof(BULLETSTR)));
  bullets[0] = BULLETSTR{};
  bullets[1] = BULLETSTR{2, 50, 150, 0, 5, 0, 0};
  bullets[2] = BULLETSTR{3, 60, 150, 0, 1, 0, 0};
  bullets[3] = BULLETSTR{4, 0, 150, 0, 10, u'*', 0};
  d->bullets.entries = bullets;
  d->bullets.count = 4;
  for (int i = 0; i < 3; ++i) {
    PARAGRAPHSTR* p = Para(page.store, i);
    d->paraFormats.entries[p->paraFormat].bullet = static_cast<uint16_t>(i + 1);
    p->runs[0].flags |= TR_BULLET_LINE;
  }
  ASSERT_EQ(page.Paint(), PAINT_DONE);
  ExpectGolden(page.dc, "bullets");
}

TEST(Golden, Leaders) {
  Page page(
      "pages 1200 600 100\ntabs D 0 R 1000 leader\ntabs R 0 R 1000 leader\n"
      "para tabs=D : AB\\t1\npara tabs=D : ABCDE\\t22\npara tabs=R : A\\t333\n");
  for (int32_t i = 0; i < page.d->tabLists.count; ++i) {
    TABLISTSTR& t = page.d->tabLists.entries[i];
    if (t.count > 0 && i == 1) t.stops[0].leader = 3;  // dots; the second list keeps its rule
  }
  ASSERT_EQ(page.Paint(), PAINT_DONE);
  ExpectGolden(page.dc, "leaders");
}

// A grid of boxes with single and double sides and shades, drawn box by
// box (the joins and mitres where sides meet).
TEST(Golden, GridOfBorderedBoxes) {
  Page page("pages 1200 600 100\npara : \n");
  gxSetMapMode(page.dc, GX_MM_TEXT);
  const BORDERLINESTR thin{1, 0, {4, 0, 0}}, dbl{2, 5, {6, 6, 6}}, none{0, 0, {0, 0, 0}};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 4; ++col) {
      BORDERLINESTR sides[4] = {row == 0 ? dbl : thin, row == 2 ? dbl : none, col == 0 ? dbl : thin,
                                col == 3 ? dbl : none};
      SHADESTR shade{0, 1, static_cast<uint8_t>(row == 0 ? 100 : 20), 100, static_cast<uint8_t>(row == 0 ? 15 : 1), 7};
      const int32_t l = 100 + col * 250, t = 100 + row * 120;
      objDrawBox(page.d, page.dc, l, t, l + 250, t + 120, sides, &shade, 1);
    }
  }
  ExpectGolden(page.dc, "box_grid");
}

TEST(Golden, RotatedTextFrame) {
  Page page("area 600 250\npara : ROTATED\npara : FRAME\n", 1200, 900);
  auto* frame = page.Add<TEXTFRAMESTR>(OBJ_TEXTFRAME, 400, 150, 600, 250);
  frame->store = page.store;
  page.store->owner = frame;
  frame->rotation = 3000;
  frame->border.sides[0] = frame->border.sides[1] = frame->border.sides[2] = frame->border.sides[3] =
      BORDERLINESTR{1, 5, {8, 0, 0}};
  frame->border.shade = SHADESTR{0, 1, 30, 100, 6, 7};
  gxSetMapMode(page.dc, GX_MM_TEXT);
  ASSERT_EQ(objDrawTextFrame(page.d, &page.view, frame, 0, page.dc, DF_PRINT), PAINT_DONE);
  ExpectGolden(page.dc, "rotated_frame");
}

TEST(Golden, SelectionHandles) {
  Page page("area 400 200\npara : TEXT\n", 1200, 600);
  auto* box = page.Add<SHAPEOBJSTR>(OBJ_RECTANGLE, 100, 100, 300, 300);
  box->fill = SHADESTR{0, 1, 100, 100, 3, 0};
  box->state |= OS_SELECTED;
  auto* frame = page.Add<TEXTFRAMESTR>(OBJ_TEXTFRAME, 600, 150, 400, 200);
  frame->store = page.store;
  page.store->owner = frame;
  frame->state |= OS_SELECTED;
  page.view.toolMode = 5;
  page.view.selectedCount = 1;
  gxSetMapMode(page.dc, GX_MM_TEXT);
  ASSERT_EQ(viewDrawObjectList(page.d, &page.view, page.d->pages[0].firstObject, 0, page.dc, 0), PAINT_DONE);
  viewDrawSelectionMarks(page.d, &page.view, 0, page.dc, 0, 1);
  ExpectGolden(page.dc, "handles");
}

TEST(Golden, DoubleLineShapes) {
  Page page("pages 1200 600 100\npara : \n");
  auto* box = page.Add<SHAPEOBJSTR>(OBJ_RECTANGLE, 100, 100, 300, 300);
  box->outline = BORDERLINESTR{2, 1, {12, 10, 6}};
  box->fill = SHADESTR{0, 4, 100, 100, 1, 7};
  auto* round = page.Add<SHAPEOBJSTR>(OBJ_RECTANGLE, 480, 100, 300, 300);
  round->outline = BORDERLINESTR{2, 5, {10, 10, 10}};
  round->radiusX = round->radiusY = 60;
  auto* oval = page.Add<SHAPEOBJSTR>(OBJ_ELLIPSE, 860, 100, 250, 350);
  oval->outline = BORDERLINESTR{2, 0, {8, 12, 8}};
  oval->fill = SHADESTR{0, 240, 0, 0, 2, 7};
  ASSERT_EQ(page.Paint(true), PAINT_DONE);
  ExpectGolden(page.dc, "double_box");
}

}  // namespace
