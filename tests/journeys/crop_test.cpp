// Cropping a picture as a user does: the sample project with a picture
// embedded on the first text frame's page (its image green on the left
// half and blue on the right; the sample's disc is red), the crop tool's
// drag of the picture's left edge to its middle, saved by the editing
// tool (with its own picture of the page) and painted
// by the renderer. The painted picture shows only the image's blue half,
// on the half of its old place that remains, and the project reopens with
// the picture where the drag left it. Undo in the same session gives the
// whole green and blue picture back.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "doc/document.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/picture.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "pngread.h"
#include "printer_tools.h"
#include "windows/docio.h"
#include "windows/docstore.h"

extern const GXRESTABLE gxres_kvl;

namespace {

std::string Bin(const std::string& name) { return std::string(KV_BIN_DIR) + "/" + name; }

constexpr COLORREF kGreen = 0x00FF00, kBlue = 0xFF0000;

// The picture's place: 2400 x 1200 at (6900, 8500), inside the disc label
// left of its hole, in front of the page's other objects and clear of the
// text frame the editing tool edits (a press finds that frame first).
constexpr int32_t kX = 6900, kY = 8500, kW = 2400, kH = 1200;
// Design units at 100 dpi: 12 a pixel.
constexpr int32_t Px(int32_t units) { return units / 12; }

// The sample project with the picture added on the page of its first text
// frame, saved at `path`.
bool SaveWithPicture(const std::string& image, const std::string& path) {
  VIEWSTR* v = winLoadDocument(kvos::ToUtf16(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd").c_str());
  if (!v) return false;
  DOCUMENTSTR* d = v->document;
  // The editing tool's view shows the design of the first text frame.
  int32_t page = -1;
  const OBJECTSTR* frame = nullptr;
  for (int32_t p = 0; p < d->pageCount && page < 0; ++p)
    for (OBJECTSTR* o = d->pages[p].firstObject; o && page < 0; o = o->next)
      if (o->type == OBJ_TEXTFRAME) {
        page = p;
        frame = o;
      }
  auto* picture = static_cast<PICTURESTR*>(objAllocate(d, OBJ_PICTURE));
  bool ok = page >= 0 && picture;
  if (ok) {
    picture->picture = static_cast<GXPICSTR*>(vpAlloc(d->pools[0], sizeof(GXPICSTR)));
    ok = picture->picture != nullptr;
  }
  if (ok) {
    *picture->picture = GXPICSTR{};
    gxSetPictureName(picture->picture, kvos::ToUtf16(image).c_str(), 0, 0, 0);
    ok = gxLoadPicture(nullptr, picture->picture) == 0;
    picture->colour2 = 254;
    picture->flags = 0x3800;  // embedded
    picture->x = kX;
    picture->y = kY;
    picture->width = kW;
    picture->height = kH;
    picture->layout = frame->layout;
    picture->design = frame->design;
    picture->block = frame->block;
    objLinkPicture(d, picture);
    ok = ok && objLinkToPage(d, picture, nullptr, page, 0) == 1;
  }
  ok = ok && docSaveFile(nullptr, d, d->layoutSet, kvos::ToUtf16(path).c_str(), 0, nullptr, 0) == 1;
  winFreeLoadedDocument(v);
  return ok;
}

// The "object I picture x y w h" line of the editing tool's output.
bool PictureRect(const std::string& out, std::vector<int>* rect) {
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    std::istringstream ls(line);
    std::string word, type;
    int index = 0;
    if (!(ls >> word >> index >> type) || word != "object" || type != "picture") continue;
    rect->assign(4, 0);
    for (int& v : *rect) ls >> v;
    return static_cast<bool>(ls);
  }
  return false;
}

// The picture's old place painted at 100 dpi (12 design units a pixel:
// 200 x 100 pixels); how many pixels are green and blue in its left and
// right halves.
struct Halves {
  int greenLeft = 0, blueLeft = 0, greenRight = 0, blueRight = 0;
  bool ok = false;
};

Halves Paint(const std::string& file) {
  Halves h;
  const std::string png = file + ".png";
  const std::string command = Bin("kvrender") + " --dpi 100 --page 0 --rect " + std::to_string(kX) + " " +
                              std::to_string(kY) + " " + std::to_string(kW) + " " + std::to_string(kH) + " '" +
                              file + "' '" + png + "' >/dev/null 2>&1";
  if (kvtest::printer::Run(command) != 0) return h;
  int32_t w = 0, ht = 0;
  HDC dc = LoadPngImage(png, &w, &ht);
  if (!dc) return h;
  h.ok = true;
  // A pixel is counted away from the halves' seam and the picture's edges
  // (4 pixels, two of the image's stretched pixels blend there).
  for (int32_t x = 4; x < w - 4; ++x) {
    if (x > w / 2 - 4 && x < w / 2 + 4) continue;
    for (int32_t y = 4; y < ht - 4; ++y) {
      const COLORREF c = gxGetPixel(dc, x, y);
      const bool left = x < w / 2;
      if (c == kGreen) ++(left ? h.greenLeft : h.greenRight);
      if (c == kBlue) ++(left ? h.blueLeft : h.blueRight);
    }
  }
  gxDeleteDC(dc);
  return h;
}

std::string Edit(const std::string& dir, const std::string& input, const std::string& script,
                 const std::string& saved, const std::string& png = std::string()) {
  kvtest::WriteFile(dir + "/edit.txt", script);
  return kvtest::printer::Output(Bin("kvedit") + " '" + input + "' '" + dir + "/edit.txt' '" + saved + "'" +
                                 (png.empty() ? std::string() : " --png '" + png + "'"));
}

TEST(CropJourney, TheCropToolsDragShowsHalfThePictureAfterASave) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  const std::string dir = kvtest::NewTempDir("crop");
  const std::string image = dir + "/halves.png";
  {
    // 64 pixels wide: the stretched image blends its halves only near
    // their seam.
    HDC img = gxGetDIBDC(64, 1);
    ASSERT_NE(img, nullptr);
    gxSetMapMode(img, GX_MM_TEXT);
    const RECT left{0, 0, 32, 1}, right{32, 0, 64, 1};
    HBRUSH green = gxCreateSolidBrush(kGreen), blue = gxCreateSolidBrush(kBlue);
    gxFillRect(img, &left, green);
    gxFillRect(img, &right, blue);
    gxDeleteBrush(green);
    gxDeleteBrush(blue);
    ASSERT_TRUE(gxSaveDCToPng(img, image.c_str()));
    gxDeleteDC(img);
  }
  const std::string base = dir + "/base.kvd";
  ASSERT_TRUE(SaveWithPicture(image, base));

  // As added: green on the left half, blue on the right.
  const Halves before = Paint(base);
  ASSERT_TRUE(before.ok);
  EXPECT_GT(before.greenLeft, 1000);
  EXPECT_GT(before.blueRight, 1000);
  EXPECT_EQ(before.blueLeft, 0);
  EXPECT_EQ(before.greenRight, 0);

  // The crop tool (10): a click selects the picture, a drag of its left
  // edge's handle (at the middle of the edge) to the picture's middle
  // crops the image's left half away: the picture keeps its right half.
  const std::string cropped = dir + "/cropped.kvd";
  const int32_t midY = kY + kH / 2;
  const std::string drag = "tool 10\nobj-click " + std::to_string(kX + kW / 2) + " " + std::to_string(midY) +
                           "\nobj-drag " + std::to_string(kX) + " " + std::to_string(midY) + " " +
                           std::to_string(kX + kW / 2) + " " + std::to_string(midY) + "\n";
  const std::vector<int> half{kX + kW / 2, kY, kW / 2, kH};
  const std::string shot = dir + "/session.png";
  const std::string run = Edit(dir, base, drag, cropped, shot);
  std::vector<int> rect;
  ASSERT_TRUE(PictureRect(run, &rect)) << run;
  EXPECT_EQ(rect, half) << run;
  EXPECT_NE(run.find("saved " + cropped), std::string::npos) << run;

  // The session's own picture of the page (100 dpi, the page's top left
  // at pixel 0): blue where the picture's right half stands, no green where
  // its left half stood.
  EXPECT_NE(run.find("png " + shot), std::string::npos) << run;
  {
    HDC dc = LoadPngImage(shot);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(gxGetPixel(dc, Px(kX + 3 * kW / 4), Px(midY)), kBlue);
    EXPECT_NE(gxGetPixel(dc, Px(kX + kW / 4), Px(midY)), kGreen);
    gxDeleteDC(dc);
  }

  // Painted: only blue, and only on the right half.
  const Halves after = Paint(cropped);
  ASSERT_TRUE(after.ok);
  EXPECT_EQ(after.greenLeft + after.greenRight, 0);
  EXPECT_EQ(after.blueLeft, 0);
  EXPECT_GT(after.blueRight, 1000);

  // Reopened, the picture stands where the drag left it, and painted the
  // same; undo in a session gives the whole picture back.
  const std::string again = dir + "/again.kvd";
  const std::string reopened = Edit(dir, cropped, "objects\n", again);
  ASSERT_TRUE(PictureRect(reopened, &rect)) << reopened;
  EXPECT_EQ(rect, half) << reopened;
  const Halves paintedAgain = Paint(again);
  EXPECT_EQ(paintedAgain.greenLeft + paintedAgain.greenRight, 0);
  EXPECT_GT(paintedAgain.blueRight, 1000);

  // Dragged out far past the image's left side, the crop tool stops on the
  // whole image: the picture takes back its full width and no more.
  const std::string whole = dir + "/whole.kvd";
  const std::string outward = "tool 10\nobj-click " + std::to_string(kX + 3 * kW / 4) + " " + std::to_string(midY) +
                              "\nobj-drag " + std::to_string(kX + kW / 2) + " " + std::to_string(midY) + " " +
                              std::to_string(kX - kW) + " " + std::to_string(midY) + "\n";
  const std::string outRun = Edit(dir, cropped, outward, whole);
  ASSERT_TRUE(PictureRect(outRun, &rect)) << outRun;
  EXPECT_EQ(rect, (std::vector<int>{kX, kY, kW, kH})) << outRun;
  const Halves wholeAgain = Paint(whole);
  EXPECT_GT(wholeAgain.greenLeft, 1000);
  EXPECT_GT(wholeAgain.blueRight, 1000);

  const std::string undone = dir + "/undone.kvd";
  const std::string undoRun = Edit(dir, base, drag + "undo\n", undone);
  ASSERT_TRUE(PictureRect(undoRun, &rect)) << undoRun;
  EXPECT_EQ(rect, (std::vector<int>{kX, kY, kW, kH})) << undoRun;
  const Halves back = Paint(undone);
  EXPECT_GT(back.greenLeft, 1000);
  EXPECT_GT(back.blueRight, 1000);
}

}  // namespace
