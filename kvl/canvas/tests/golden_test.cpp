// The main looks of painting compared with golden images (kvl/canvas/tests/
// golden/*.png) within a tolerance: justified text, bullets, leaders, a
// bordered table of boxes, a rotated text frame, selection handles and
// double-line shapes. Everything is drawn with the built-in test face, so
// no installed font takes part. With KV_UPDATE_GOLDEN=1 in the environment
// the images are written anew; a mismatch leaves the rendering in TMPDIR.
#include <gtest/gtest.h>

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

// Pixels whose channels differ by more than 48, against the golden image;
// -1 when the golden image cannot be read or its size differs.
int64_t Differences(HDC dc, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 24) return -1;
  auto be32 = [&](size_t at) {
    return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
           (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
  };
  const int32_t w = static_cast<int32_t>(be32(16)), h = static_cast<int32_t>(be32(20));
  if (w != gxGetDeviceCaps(dc, GX_HORZRES) || h != gxGetDeviceCaps(dc, GX_VERTRES)) return -1;
  HDC golden = gxGetDIBDC(w, h);
  gxSetMapMode(golden, GX_MM_TEXT);
  RECT all{0, 0, w, h};
  if (!gxDrawImageFile(golden, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()),
                       &all, 0)) {
    gxDeleteDC(golden);
    return -1;
  }
  int64_t diff = 0;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const COLORREF a = gxGetPixel(dc, x, y), b = gxGetPixel(golden, x, y);
      for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 48) {
          ++diff;
          break;
        }
      }
    }
  }
  gxDeleteDC(golden);
  return diff;
}

// Compares a rendering with its golden image: at most 0.5 % of the pixels
// may differ (antialiasing of slanted edges varies between cairo builds).
void ExpectGolden(HDC dc, const std::string& name) {
  const std::string path = GoldenPath(name);
  if (const char* update = std::getenv("KV_UPDATE_GOLDEN"); update && update[0] == '1') {
    ASSERT_TRUE(gxSaveDCToPng(dc, path.c_str())) << path;
    return;
  }
  const int64_t pixels = int64_t{gxGetDeviceCaps(dc, GX_HORZRES)} * gxGetDeviceCaps(dc, GX_VERTRES);
  const int64_t diff = Differences(dc, path);
  const bool ok = diff >= 0 && diff * 200 <= pixels;
  if (!ok) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string out = std::string(tmp ? tmp : "/tmp") + "/golden-" + name + ".png";
    gxSaveDCToPng(dc, out.c_str());
    ADD_FAILURE() << name << ": " << diff << " of " << pixels << " pixels differ; the rendering is " << out;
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

TEST(Golden, BorderedTable) {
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
  ExpectGolden(page.dc, "table");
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
