// A pattern-filled rectangle on a label of the sample project, through the
// designer shell as it runs headless: the project is opened into its board
// window tree (the shell loads its pattern bitmaps), a rectangle is dragged
// out with the rectangle tool and given the forward-diagonal pattern (fill
// kind 12) in black over red, the project is saved and opened again. The
// view painted in the designer and the saved project painted by kvrender
// both show the pattern's pixels as the bits give them: in each 8 x 8 tile,
// row y is inked in column 7 - y.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "canvas/objtrack.h"
#include "canvas/paint.h"
#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/view.h"
#include "gxwin/gdi.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "pngread.h"
#include "stocks/layoutgeom.h"
#include "text/objlines.h"
#include "windows/docio.h"
#include "windows/docstore.h"
#include "windows/shellstate.h"
#include "windows/tests/shellboard.h"

namespace {

constexpr int32_t kDpi = 100;

LPARAM Point(int32_t x, int32_t y) { return MAKELPARAM(static_cast<uint16_t>(x), static_cast<uint16_t>(y)); }
std::string Bin(const char* name) { return std::string(KV_BIN_DIR) + "/" + name; }

// The forward diagonal's ink at a pixel of the picture (tiles from its
// top left corner).
bool Inked(int32_t x, int32_t y) { return x % 8 == 7 - y % 8; }

// How many pixels of [left, right) x [top, bottom) of the image differ from
// the pattern in the two colours; the first such pixel in `where`.
int32_t Mismatches(HDC image, const RECT& box, COLORREF ink, COLORREF paper, std::string* where,
                   const std::function<bool(int32_t, int32_t)>& inked = Inked) {
  int32_t wrong = 0;
  for (int32_t y = box.top; y < box.bottom; ++y)
    for (int32_t x = box.left; x < box.right; ++x) {
      const COLORREF c = gxGetPixel(image, x, y) & 0xFFFFFF;
      if (c != (inked(x, y) ? ink : paper)) {
        if (!wrong++) {
          *where = std::to_string(x) + "," + std::to_string(y) + " is " + std::to_string(c) + "\n";
          for (int32_t v = y; v < y + 8 && v < box.bottom; ++v) {
            for (int32_t u = x; u < x + 16 && u < box.right; ++u)
              *where += (gxGetPixel(image, u, v) & 0xFFFFFF) == ink ? '#' : (gxGetPixel(image, u, v) & 0xFFFFFF) == paper ? '.' : '?';
            *where += "\n";
          }
        }
      }
    }
  return wrong;
}

TEST(PatternFillJourney, APatternFilledRectangleShowsItsBitsInTheDesignerAndInARender) {
  const std::string dir = kvtest::NewTempDir("patternfill");
  const std::string original = dir + "/summer.kvd", saved = dir + "/patterned.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  kvtest::ShellBoard tree;
  ASSERT_TRUE(kvtest::OpenShellBoard(original, u"KVPATTERNFILLJOURNEY", &tree));
  for (const auto& set : winShell()->patternBitmaps)
    for (HBITMAP b : set) ASSERT_NE(b, nullptr) << "the shell's pattern bitmaps";
  VIEWSTR* view = tree.view;
  DOCUMENTSTR* d = view->document;
  const int32_t page = tree.page;
  // The rectangle tool (553) from the pointer (497), dragged over the
  // label's top left quarter, clear of the disc's hole and of the sample's
  // barcode.
  const POINT r0 = tree.At(15, 15), r1 = tree.At(42, 42);
  SendMessage(tree.window, WM_COMMAND, 497, 0);
  SendMessage(tree.window, WM_COMMAND, 553, 0);
  const POINT a = tree.Device(r0), b = tree.Device(r1);
  SendMessage(tree.window, WM_LBUTTONDOWN, 1, Point(a.x, a.y));
  for (int32_t step = 1; step <= 4; ++step)
    SendMessage(tree.window, WM_MOUSEMOVE, 1, Point(a.x + (b.x - a.x) * step / 4, a.y + (b.y - a.y) * step / 4));
  SendMessage(tree.window, WM_LBUTTONUP, 0, Point(b.x, b.y));
  OBJECTSTR* rectangle = d->pages[page].firstObject;
  ASSERT_NE(rectangle, nullptr);
  ASSERT_EQ(rectangle->type, OBJ_RECTANGLE);
  // Black over a colour that is not white (white shows as the paper on
  // screen): the project's red.
  int32_t black = -1, red = -1;
  for (int32_t i = 0; i < d->colours.count; ++i) {
    const uint32_t rgb = d->colours.entries[i].rgb & 0xFFFFFF;
    if (rgb == 0 && black < 0) black = i;
    if (rgb == 0x0000FF && red < 0) red = i;
  }
  ASSERT_GE(black, 0);
  ASSERT_GE(red, 0);
  SHADESTR* fill = txtObjectFill(rectangle);
  ASSERT_NE(fill, nullptr);
  *fill = SHADESTR{fill->reserved, 12, 100, 100, static_cast<uint8_t>(black), static_cast<uint8_t>(red)};
  // Painted in the designer: the view's page into an image of the view
  // window's size, saved as PNG and read back.
  const std::string shown = dir + "/shown.png";
  HDC dc = gxGetDIBDC(1200, 1000);
  ASSERT_NE(dc, nullptr);
  ASSERT_EQ(viewSetupPageDC(nullptr, view, page, dc), 1);
  viewPaintPage(d, view, page, dc, 0, 0);
  ASSERT_TRUE(gxSaveDCToPng(dc, shown.c_str()));
  gxDeleteDC(dc);
  // The fill lies 120 units inside the object's rectangle (its margin);
  // looked at 240 units further in, clear of the outline and the
  // selection's marks.
  constexpr int32_t kIn = 360;
  const POINT p0 = tree.Device(POINT{rectangle->x + kIn, rectangle->y + kIn});
  const POINT p1 = tree.Device(POINT{rectangle->x + rectangle->width - kIn, rectangle->y + rectangle->height - kIn});
  ASSERT_GT(p1.x - p0.x, 24);
  ASSERT_GT(p1.y - p0.y, 24);
  {
    HDC image = LoadPngImage(shown);
    ASSERT_NE(image, nullptr);
    std::string where;
    EXPECT_EQ(Mismatches(image, RECT{p0.x, p0.y, p1.x, p1.y}, 0x000000, 0x0000FF, &where), 0) << where;
    gxDeleteDC(image);
  }
  const int32_t layout = view->layout, block = view->block, design = view->design;
  ASSERT_EQ(docSaveFile(nullptr, d, tree.set, kvos::ToUtf16(saved).c_str(), 0, nullptr, 0), 1);
  kvtest::CloseShellBoard(&tree);

  // Opened again: the fill is kept.
  VIEWSTR* reopened = winLoadDocument(kvos::ToUtf16(saved).c_str());
  ASSERT_NE(reopened, nullptr);
  OBJECTSTR* kept = reopened->document->pages[page].firstObject;
  ASSERT_NE(kept, nullptr);
  const SHADESTR* keptFill = txtObjectFill(kept);
  ASSERT_NE(keptFill, nullptr);
  EXPECT_EQ(keptFill->kind, 12);
  // Rendered by kvrender at 100 dpi: the label's sheet leftmost, its
  // rectangle where the label sits on the sheet.
  LAYOUTSETSTR* set = reopened->document->layoutSet;
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(layout, 0);
  RECT onSheet{}, onPage{};
  int32_t angle = 0;
  stkLabelRect(set, block, design, 1, 0, &onSheet, &angle, layout);
  stkLabelRect(set, block, design, 5, 0, &onPage, &angle, layout);
  auto pixel = [&](int32_t x, int32_t y) {
    return POINT{static_cast<int32_t>((int64_t{x} + onSheet.left - onPage.left) * kDpi / 1200),
                 static_cast<int32_t>((int64_t{y} + onSheet.top - onPage.top) * kDpi / 1200)};
  };
  const POINT q0 = pixel(kept->x + kIn, kept->y + kIn);
  const POINT q1 = pixel(kept->x + kept->width - kIn, kept->y + kept->height - kIn);
  ASSERT_GT(q1.x - q0.x, 24);
  const std::string rendered = dir + "/rendered.png";
  ASSERT_EQ(std::system((Bin("kvrender") + " --dpi " + std::to_string(kDpi) + " '" + saved + "' '" + rendered +
                         "' > /dev/null 2>&1")
                            .c_str()),
            0);
  HDC image = LoadPngImage(rendered);
  ASSERT_NE(image, nullptr);
  std::string where;
  EXPECT_EQ(Mismatches(image, RECT{q0.x, q0.y, q1.x, q1.y}, 0x000000, 0x0000FF, &where), 0) << where;
  gxDeleteDC(image);
  winFreeLoadedDocument(reopened);
}

// The fill changed after a first save and saved again over the same file:
// the reopened project renders the second pattern, not the first. Kind 3
// is the sparse dot screen, in each 8 x 8 tile ink at (0, 0), (4, 0),
// (2, 2), (6, 2), (0, 4), (4, 4), (2, 6) and (6, 6).
TEST(PatternFillJourney, AFillChangedAfterASaveIsTheOneSavedAgainAndRendered) {
  const std::string dir = kvtest::NewTempDir("patternfill-again");
  const std::string original = dir + "/summer.kvd", saved = dir + "/patterned.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  kvtest::ShellBoard tree;
  ASSERT_TRUE(kvtest::OpenShellBoard(original, u"KVPATTERNFILLAGAIN", &tree));
  VIEWSTR* view = tree.view;
  DOCUMENTSTR* d = view->document;
  const int32_t page = tree.page;
  const POINT a = tree.Device(tree.At(15, 15)), b = tree.Device(tree.At(42, 42));
  SendMessage(tree.window, WM_COMMAND, 497, 0);
  SendMessage(tree.window, WM_COMMAND, 553, 0);
  SendMessage(tree.window, WM_LBUTTONDOWN, 1, Point(a.x, a.y));
  SendMessage(tree.window, WM_MOUSEMOVE, 1, Point((a.x + b.x) / 2, (a.y + b.y) / 2));
  SendMessage(tree.window, WM_LBUTTONUP, 0, Point(b.x, b.y));
  OBJECTSTR* rectangle = d->pages[page].firstObject;
  ASSERT_NE(rectangle, nullptr);
  ASSERT_EQ(rectangle->type, OBJ_RECTANGLE);
  int32_t black = -1, red = -1;
  for (int32_t i = 0; i < d->colours.count; ++i) {
    const uint32_t rgb = d->colours.entries[i].rgb & 0xFFFFFF;
    if (rgb == 0 && black < 0) black = i;
    if (rgb == 0x0000FF && red < 0) red = i;
  }
  ASSERT_GE(black, 0);
  ASSERT_GE(red, 0);
  SHADESTR* fill = txtObjectFill(rectangle);
  ASSERT_NE(fill, nullptr);
  *fill = SHADESTR{fill->reserved, 12, 100, 100, static_cast<uint8_t>(black), static_cast<uint8_t>(red)};
  ASSERT_EQ(docSaveFile(nullptr, d, tree.set, kvos::ToUtf16(saved).c_str(), 0, nullptr, 0), 1);
  fill = txtObjectFill(rectangle);
  ASSERT_NE(fill, nullptr);
  fill->kind = 3;
  ASSERT_EQ(docSaveFile(nullptr, d, tree.set, kvos::ToUtf16(saved).c_str(), 0, nullptr, 0), 1);
  const int32_t layout = view->layout, block = view->block, design = view->design;
  kvtest::CloseShellBoard(&tree);

  VIEWSTR* reopened = winLoadDocument(kvos::ToUtf16(saved).c_str());
  ASSERT_NE(reopened, nullptr);
  OBJECTSTR* kept = reopened->document->pages[page].firstObject;
  ASSERT_NE(kept, nullptr);
  ASSERT_NE(txtObjectFill(kept), nullptr);
  EXPECT_EQ(txtObjectFill(kept)->kind, 3);
  LAYOUTSETSTR* set = reopened->document->layoutSet;
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(layout, 0);
  RECT onSheet{}, onPage{};
  int32_t angle = 0;
  stkLabelRect(set, block, design, 1, 0, &onSheet, &angle, layout);
  stkLabelRect(set, block, design, 5, 0, &onPage, &angle, layout);
  auto pixel = [&](int32_t x, int32_t y) {
    return POINT{static_cast<int32_t>((int64_t{x} + onSheet.left - onPage.left) * kDpi / 1200),
                 static_cast<int32_t>((int64_t{y} + onSheet.top - onPage.top) * kDpi / 1200)};
  };
  constexpr int32_t kIn = 360;
  const POINT q0 = pixel(kept->x + kIn, kept->y + kIn);
  const POINT q1 = pixel(kept->x + kept->width - kIn, kept->y + kept->height - kIn);
  ASSERT_GT(q1.x - q0.x, 24);
  const std::string rendered = dir + "/rendered.png";
  ASSERT_EQ(std::system((Bin("kvrender") + " --dpi " + std::to_string(kDpi) + " '" + saved + "' '" + rendered +
                         "' > /dev/null 2>&1")
                            .c_str()),
            0);
  HDC image = LoadPngImage(rendered);
  ASSERT_NE(image, nullptr);
  auto dots = [](int32_t x, int32_t y) {
    const int32_t u = x % 8, v = y % 8;
    return (v % 4 == 0 && u % 4 == 0) || (v % 4 == 2 && u % 4 == 2);
  };
  std::string where;
  EXPECT_EQ(Mismatches(image, RECT{q0.x, q0.y, q1.x, q1.y}, 0x000000, 0x0000FF, &where, dots), 0) << where;
  gxDeleteDC(image);
  winFreeLoadedDocument(reopened);
}

}  // namespace
