// The sample project's disc design exported as PNG by the designer's
// control file (kvl -@) holds the same pixels as the image of the cell
// drawn in memory, masked pixel by pixel and saved whole: the export reads
// the drawing in place and gives the disc mask row by row, and a fault in
// either (a row out of place, a colour left premultiplied, the mask shifted)
// shows here. Both files are read back by libpng's own decoder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "doc/document.h"
#include "doc/view.h"
#include "gxwin/imagefile.h"
#include "kvos/utf.h"
#include "pngalpha.h"
#include "samplejourney.h"
#include "windows/docexport.h"
#include "windows/layoutsetup.h"

namespace {

class ExportPixelsJourney : public SampleJourney {
 protected:
  ExportPixelsJourney() : SampleJourney("exportpixels") {}
  // kvl -@ with a control file that exports the project's current design.
  int Export(const std::string& project, const std::string& out, int dpi) {
    const std::string control = dir_ + "/export.xml";
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Korvaline-Control><Filename>" + project +
                            "</Filename><Print><PreviewBmp><Type>png</Type><DPI>" + std::to_string(dpi) +
                            "</DPI><Filename>" + out + "</Filename></PreviewBmp></Print></Korvaline-Control>\n";
    if (!kvtest::WriteFile(control, xml)) return -1;
    const std::string command = "timeout 300 '" + std::string(KV_BIN_DIR) + "/kvl' '-@:" + control +
                                "' >/dev/null 2>'" + dir_ + "/kvl.err'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(ExportPixelsJourney, TheExportedDiscHoldsThePixelsOfItsImage) {
  const std::string project = dir_ + "/summer.kvd";
  ASSERT_TRUE(kvtest::WriteFile(project, sample_));
  constexpr int kDpi = 300;
  const std::string exported = dir_ + "/exported.png";
  ASSERT_EQ(Export(project, exported, kDpi), 0) << kvtest::ReadFile(dir_ + "/kvl.err");

  // The same cell in this process: drawn into an image with the label's
  // outline (a control file draws the stock unless it says otherwise), the
  // disc mask set on each pixel, saved whole.
  VIEWSTR* view = Open(project);
  ASSERT_NE(view, nullptr);
  LAYOUTSETSTR* set = view->document->layoutSet;
  RECT cell{};
  ASSERT_TRUE(winCellRect(view, set, -1, -1, -1, -1, &cell));
  // Its text laid out, as an export does first (the view's current cell,
  // its first when none is current yet).
  auto current = [](int32_t v) { return v < 0 ? 0 : v; };
  ASSERT_TRUE(winLayoutDesignPage(set, view->document, view, current(view->layout), current(view->block),
                                  current(view->side), current(view->design)));
  const int32_t w = (cell.right - cell.left) * kDpi / 1200, h = (cell.bottom - cell.top) * kDpi / 1200;
  GXIMG* image = winRenderCell(view, set, -1, -1, -1, -1, w, h, 0, 1, 0);
  ASSERT_NE(image, nullptr);
  winApplyDiscMask(image, set, view->document, view, -1, -1, -1, -1);
  EXPECT_EQ(image->mask, 1) << "the sample's first design is on a disc";
  const std::string whole = dir_ + "/whole.png";
  ASSERT_TRUE(gxSaveIMG(image, GX_IMG_PNG, kvos::ToUtf16(whole).c_str(), kDpi));
  gxFreeIMG(image);

  RgbaImage a, b;
  ASSERT_TRUE(ReadPngRgba(exported, &a));
  ASSERT_TRUE(ReadPngRgba(whole, &b));
  ASSERT_EQ(a.width, w);
  ASSERT_EQ(a.height, h);
  ASSERT_EQ(b.width, w);
  ASSERT_EQ(b.height, h);
  // The design is there: transparent corners and hole, the disc's colour,
  // and dark text on it.
  const int32_t cx = w / 2, cy = h / 2;
  EXPECT_EQ(a.Alpha(0, 0), 0);
  EXPECT_EQ(a.Alpha(w - 1, h - 1), 0);
  EXPECT_EQ(a.Alpha(cx, cy), 0) << "the centre hole";
  EXPECT_EQ(a.Alpha(cx, cy + h / 3), 255) << "on the disc";
  int32_t dark = 0;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (a.Alpha(x, y) == 255 && a.Rgb(x, y) == 0) ++dark;
  EXPECT_GT(dark, 100) << "no text on the disc";
  // Pixel for pixel, the colour under transparent pixels included.
  int32_t differ = 0, firstX = -1, firstY = -1;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const size_t at = (static_cast<size_t>(y) * w + x) * 4;
      if (a.rgba[at] != b.rgba[at] || a.rgba[at + 1] != b.rgba[at + 1] || a.rgba[at + 2] != b.rgba[at + 2] ||
          a.rgba[at + 3] != b.rgba[at + 3]) {
        if (differ++ == 0) {
          firstX = x;
          firstY = y;
        }
      }
    }
  EXPECT_EQ(differ, 0) << "first at (" << firstX << ", " << firstY << ")";
}

}  // namespace
