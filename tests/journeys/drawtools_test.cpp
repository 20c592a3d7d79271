// Drawing a rectangle and an ellipse on a label of the sample project with
// the drawing tools, the way a desktop delivers the mouse: the project is
// opened into its board window tree, the tools are chosen by their menu
// commands and each shape is dragged out by button and move messages to
// the design view. The project is saved, opened again without windows, and
// painted by kvrender: the shapes are there with the rectangles dragged,
// and the picture shows the rectangle's fill across its whole area and the
// ellipse's fill at its centre but not in the corners of its box.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "canvas/objects.h"
#include "canvas/objtrack.h"
#include "canvas/paint.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/view.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "pngread.h"
#include "stocks/layoutgeom.h"
#include "text/layout.h"
#include "windows/board.h"
#include "windows/docframe.h"
#include "windows/docio.h"
#include "windows/docrec.h"
#include "windows/docstore.h"
#include "windows/docwindow.h"
#include "windows/pagewin.h"
#include "windows/shell.h"
#include "windows/viewroute.h"
#include "windows/tests/shellboard.h"

extern const GXRESTABLE gxres_kvl;

namespace {

constexpr int32_t kDpi = 100;

LPARAM Point(int32_t x, int32_t y) { return MAKELPARAM(static_cast<uint16_t>(x), static_cast<uint16_t>(y)); }

bool Dark(COLORREF c) { return (c & 0xFF) < 0x40 && ((c >> 8) & 0xFF) < 0x40 && ((c >> 16) & 0xFF) < 0x40; }

struct Cell {
  int32_t layout, block, design, page;
};

// A rectangle of design units of a label's page.
struct Area {
  int32_t left, top, right, bottom;
};

// Where a design unit of a label's page lands in kvrender's picture of
// every layout's first sheet side by side, 600 units apart.
POINT Pixel(LAYOUTSETSTR* set, const Cell& c, int32_t x, int32_t y) {
  int32_t left = 0;
  for (int32_t n = 0; n < c.layout; ++n) {
    SIZE s{0, 0};
    stkLayoutPageSize(set, &s, 0x4, n);
    left += s.cx + 600;
  }
  RECT onSheet{}, onPage{};
  int32_t angle = 0;
  stkLabelRect(set, c.block, c.design, 1, 0, &onSheet, &angle, c.layout);
  stkLabelRect(set, c.block, c.design, 5, 0, &onPage, &angle, c.layout);
  const int64_t sx = int64_t{left} + x + onSheet.left - onPage.left, sy = int64_t{y} + onSheet.top - onPage.top;
  return POINT{static_cast<int32_t>(sx * kDpi / 1200), static_cast<int32_t>(sy * kDpi / 1200)};
}

std::string Bin(const char* name) { return std::string(KV_BIN_DIR) + "/" + name; }

TEST(DrawToolsJourney, ShapesDrawnInTheViewAreSavedAndPainted) {
  const std::string dir = kvtest::NewTempDir("drawtools");
  const std::string original = dir + "/summer.kvd", saved = dir + "/drawn.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd")));

  // The board window tree of the project, the first design of the first
  // block current.
  kvtest::ShellBoard tree;
  ASSERT_TRUE(kvtest::OpenShellBoard(original, u"KVDRAWTOOLSJOURNEY", &tree));
  VIEWSTR* view = tree.view;
  HWND window = tree.window;
  LAYOUTSETSTR* set = tree.set;
  const Cell cell{view->layout, view->block, view->design, tree.page};
  // Two areas of the label, one above the other, on whole multiples of 120
  // units so that they land on whole pixels of the render.
  const POINT r0 = tree.At(20, 15), r1 = tree.At(60, 40), e0 = tree.At(30, 55), e1 = tree.At(70, 85);
  const Area rectArea{r0.x, r0.y, r1.x, r1.y}, ellipseArea{e0.x, e0.y, e1.x, e1.y};

  auto device = [&](POINT p) { return tree.Device(p); };
  const int32_t slack = tree.UnitsPerPixel();
  struct Drag {
    uint32_t command;  // the tool's menu command
    POINT from, to;
  };
  // The ellipse is dragged from its bottom right corner.
  const Drag drags[] = {{553, r0, r1}, {555, e1, e0}};
  // The pointer first: each drawing tool returns to it after its shape.
  SendMessage(window, WM_COMMAND, 497, 0);
  for (const Drag& g : drags) {
    SendMessage(window, WM_COMMAND, g.command, 0);
    const POINT a = device(g.from), b = device(g.to);
    SendMessage(window, WM_LBUTTONDOWN, 1, Point(a.x, a.y));
    for (int32_t step = 1; step <= 4; ++step)
      SendMessage(window, WM_MOUSEMOVE, 1, Point(a.x + (b.x - a.x) * step / 4, a.y + (b.y - a.y) * step / 4));
    SendMessage(window, WM_LBUTTONUP, 0, Point(b.x, b.y));
    EXPECT_EQ(view->toolMode, 5) << g.command;
  }
  ASSERT_EQ(view->selectedCount, 1) << "the ellipse, the last shape drawn";
  ASSERT_EQ(docSaveFile(nullptr, view->document, set, kvos::ToUtf16(saved).c_str(), 0, nullptr, 0), 1);
  kvtest::CloseShellBoard(&tree);

  // Opened again: the two shapes head their page, front first, with the
  // areas dragged inside margins of 120 units.
  VIEWSTR* reopened = winLoadDocument(kvos::ToUtf16(saved).c_str());
  ASSERT_NE(reopened, nullptr);
  DOCUMENTSTR* d = reopened->document;
  ASSERT_LT(cell.page, d->pageCount);
  OBJECTSTR* ellipse = d->pages[cell.page].firstObject;
  ASSERT_NE(ellipse, nullptr);
  OBJECTSTR* rectangle = ellipse->next;
  ASSERT_NE(rectangle, nullptr);
  EXPECT_EQ(ellipse->type, OBJ_ELLIPSE);
  EXPECT_EQ(rectangle->type, OBJ_RECTANGLE);
  const struct {
    OBJECTSTR* object;
    Area area;
  } shapes[] = {{rectangle, rectArea}, {ellipse, ellipseArea}};
  for (const auto& s : shapes) {
    EXPECT_NEAR(s.object->x, s.area.left - 120, slack);
    EXPECT_NEAR(s.object->y, s.area.top - 120, slack);
    EXPECT_NEAR(s.object->x + s.object->width, s.area.right + 120, slack);
    EXPECT_NEAR(s.object->y + s.object->height, s.area.bottom + 120, slack);
    EXPECT_EQ(s.object->layout, cell.layout);
    EXPECT_EQ(s.object->block, cell.block);
    EXPECT_EQ(s.object->design, cell.design);
  }

  // Painted: solid fill of colour 0 (black) over the rectangle and at the
  // ellipse's centre; the ellipse's box corners show what the project had
  // there before.
  set = d->layoutSet;
  ASSERT_NE(set, nullptr);
  const std::string before = dir + "/before.png", after = dir + "/after.png";
  for (const auto& [file, png] : {std::pair{original, before}, std::pair{saved, after}})
    ASSERT_EQ(std::system((Bin("kvrender") + " --dpi " + std::to_string(kDpi) + " '" + file + "' '" + png +
                           "' > /dev/null 2>&1")
                              .c_str()),
              0);
  HDC was = LoadPngImage(before), now = LoadPngImage(after);
  ASSERT_NE(was, nullptr);
  ASSERT_NE(now, nullptr);
  // Inset by two pixels of the render (24 units) and the slack of the drag.
  const int32_t inset = 24 + slack;
  auto pixel = [&](HDC image, int32_t x, int32_t y) {
    const POINT p = Pixel(set, cell, x, y);
    return gxGetPixel(image, p.x, p.y);
  };
  for (int32_t fy = 0; fy <= 4; ++fy)
    for (int32_t fx = 0; fx <= 4; ++fx) {
      const int32_t x = rectArea.left + inset + (rectArea.right - rectArea.left - 2 * inset) * fx / 4;
      const int32_t y = rectArea.top + inset + (rectArea.bottom - rectArea.top - 2 * inset) * fy / 4;
      EXPECT_TRUE(Dark(pixel(now, x, y))) << "rectangle at " << x << ", " << y;
    }
  const int32_t cx = (ellipseArea.left + ellipseArea.right) / 2, cy = (ellipseArea.top + ellipseArea.bottom) / 2;
  EXPECT_TRUE(Dark(pixel(now, cx, cy))) << "the ellipse's centre";
  const POINT corners[] = {{ellipseArea.left + inset, ellipseArea.top + inset},
                           {ellipseArea.right - inset, ellipseArea.top + inset},
                           {ellipseArea.left + inset, ellipseArea.bottom - inset},
                           {ellipseArea.right - inset, ellipseArea.bottom - inset}};
  for (const POINT& c : corners)
    EXPECT_EQ(pixel(now, c.x, c.y), pixel(was, c.x, c.y)) << "the ellipse's box corner " << c.x << ", " << c.y;
  gxDeleteDC(was);
  gxDeleteDC(now);
  winFreeLoadedDocument(reopened);
}

// The text-frame tool on the same label: a frame is dragged out, the
// caret is in it at once and typed keys fill it. Saved, opened again
// without windows and painted by kvrender: the frame holds the typed text
// and its area shows dark glyph pixels where the project had none.
TEST(DrawToolsJourney, AFrameDrawnWithTheFrameToolHoldsWhatIsTyped) {
  const std::string dir = kvtest::NewTempDir("frametool");
  const std::string original = dir + "/summer.kvd", saved = dir + "/typed.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd")));
  kvtest::ShellBoard tree;
  ASSERT_TRUE(kvtest::OpenShellBoard(original, u"KVFRAMETOOLJOURNEY", &tree));
  VIEWSTR* view = tree.view;
  HWND window = tree.window;
  LAYOUTSETSTR* set = tree.set;
  const Cell cell{view->layout, view->block, view->design, tree.page};
  const POINT a0 = tree.At(20, 15), a1 = tree.At(80, 40);
  auto device = [&](POINT p) { return tree.Device(p); };
  SendMessage(window, WM_COMMAND, 496, 0);
  SendMessage(window, WM_COMMAND, 545, 0);
  const POINT a = device(a0), b = device(a1);
  SendMessage(window, WM_LBUTTONDOWN, 1, Point(a.x, a.y));
  for (int32_t step = 1; step <= 4; ++step)
    SendMessage(window, WM_MOUSEMOVE, 1, Point(a.x + (b.x - a.x) * step / 4, a.y + (b.y - a.y) * step / 4));
  SendMessage(window, WM_LBUTTONUP, 0, Point(b.x, b.y));
  EXPECT_EQ(view->toolMode, 1);
  // Characters come as WM_CHAR; the space as the view's key message 1125
  // (the virtual key in bits 16 to 23), as the window library passes it on.
  for (char16_t c : std::u16string(u"MMMM MMMM")) {
    if (c == u' ') SendMessage(window, 1125, 0, static_cast<LPARAM>(0x20) << 16);
    else SendMessage(window, WM_CHAR, c, 0);
  }
  ASSERT_EQ(docSaveFile(nullptr, view->document, set, kvos::ToUtf16(saved).c_str(), 0, nullptr, 0), 1);
  kvtest::CloseShellBoard(&tree);

  VIEWSTR* reopened = winLoadDocument(kvos::ToUtf16(saved).c_str());
  ASSERT_NE(reopened, nullptr);
  DOCUMENTSTR* d = reopened->document;
  ASSERT_LT(cell.page, d->pageCount);
  OBJECTSTR* o = d->pages[cell.page].firstObject;
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->type, OBJ_TEXTFRAME);
  auto* f = static_cast<TEXTFRAMESTR*>(o);
  ASSERT_NE(f->store, nullptr);
  ASSERT_NE(f->store->first, nullptr);
  EXPECT_EQ(std::u16string(f->store->first->text, f->store->first->length), u"MMMM MMMM");
  EXPECT_EQ(o->layout, cell.layout);
  EXPECT_EQ(o->design, cell.design);

  set = d->layoutSet;
  ASSERT_NE(set, nullptr);
  const std::string before = dir + "/before.png", after = dir + "/after.png";
  for (const auto& [file, png] : {std::pair{original, before}, std::pair{saved, after}})
    ASSERT_EQ(std::system((Bin("kvrender") + " --dpi " + std::to_string(kDpi) + " '" + file + "' '" + png +
                           "' > /dev/null 2>&1")
                              .c_str()),
              0);
  HDC was = LoadPngImage(before), now = LoadPngImage(after);
  ASSERT_NE(was, nullptr);
  ASSERT_NE(now, nullptr);
  // The first line of the frame: its top band, as wide as the frame.
  int32_t darkBefore = 0, darkAfter = 0;
  for (int32_t y = a0.y; y < a0.y + 360; y += 12)
    for (int32_t x = a0.x; x < a1.x; x += 12) {
      const POINT p = Pixel(set, cell, x, y);
      darkBefore += Dark(gxGetPixel(was, p.x, p.y)) ? 1 : 0;
      darkAfter += Dark(gxGetPixel(now, p.x, p.y)) ? 1 : 0;
    }
  EXPECT_GT(darkAfter, darkBefore + 10) << darkBefore << " " << darkAfter;
  gxDeleteDC(was);
  gxDeleteDC(now);
  winFreeLoadedDocument(reopened);
}

}  // namespace
