// The sample's board window painted through its window tree into an image
// of the board, as a screen shows it: the design view among the board's
// other windows shows the design. The first design's text effect is
// lettered in its fill colour (a colour of the document's table) inside
// the rectangle where the view's zoom and scroll put the effect, and
// nowhere else in the view; after a zoom step, and after the sheet view
// at 100 % scrolled down, the lettering moves where the geometry says.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "canvas/paint.h"
#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/textfx.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "kvtest.h"
#include "windows/board.h"
#include "windows/tests/shellboard.h"

namespace {

constexpr uint32_t kCmdZoomIn = 145, kCmdZoomOut = 146, kCmdSheetView = 137;

HDC PaintBoard(HWND board) {
  RECT client{};
  GetClientRect(board, &client);
  HDC dc = gxGetDIBDC(client.right, client.bottom);
  if (!dc) return nullptr;
  gxSetWindowExt(dc, GX_SCREEN_DPI, GX_SCREEN_DPI, nullptr);
  gxTestPaintInto(board, dc);
  return dc;
}

// A design point of a page in the view's device pixels: design units
// times the screen's pixels per inch over the zoom, from the scroll
// position, the page's top in the continuous layout and its area's corner.
POINT Device(const VIEWSTR* view, const DOCUMENTSTR* d, int32_t page, int64_t x, int64_t y) {
  const LAYOUTENTRYSTR& e = d->mainText->layout[page];
  const int64_t z = view->zoom, dpi = GX_SCREEN_DPI;
  return POINT{static_cast<int32_t>((x + e.left - view->scrollX) * dpi / z),
               static_cast<int32_t>((d->pages[page].top + y + e.top - view->scrollY) * dpi / z)};
}

struct Count {
  int32_t inside = 0, area = 0, outside = 0;
};

// The pixels of one colour in the design view's part of the board image:
// inside a device rectangle of the view (grown by `slack` pixels for the
// edges of the lettering) and elsewhere in the view.
Count CountColour(HDC dc, const RECT& viewInBoard, const RECT& r, COLORREF colour, int32_t slack) {
  Count c;
  for (int32_t y = 0; y < viewInBoard.bottom - viewInBoard.top; ++y)
    for (int32_t x = 0; x < viewInBoard.right - viewInBoard.left; ++x) {
      const bool in = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
      const bool near = x >= r.left - slack && x < r.right + slack && y >= r.top - slack && y < r.bottom + slack;
      c.area += in;
      if (gxGetPixel(dc, viewInBoard.left + x, viewInBoard.top + y) != colour) continue;
      if (in) ++c.inside;
      else if (!near) ++c.outside;
    }
  return c;
}

}  // namespace

TEST(ViewPixelsJourney, TheBoardPaintedIntoAnImageShowsTheDesignWhereZoomAndScrollPutIt) {
  const std::string dir = kvtest::NewTempDir("viewpixels");
  const std::string original = dir + "/summer.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  kvtest::ShellBoard tree;
  ASSERT_TRUE(kvtest::OpenShellBoard(original, u"KVVIEWPIXELSJOURNEY", &tree));
  VIEWSTR* view = tree.view;
  DOCUMENTSTR* d = view->document;
  RECT inBoard{};
  ASSERT_EQ(winRectInBoard(tree.board, tree.window, &inBoard), 1);
  // The first design's text effect and its solid fill's colour.
  TEXTEFFECTSTR* effect = nullptr;
  for (OBJECTSTR* o = d->pages[tree.page].firstObject; o && !effect; o = o->next)
    if (o->type == OBJ_TEXTEFFECT && o->block == 0 && o->design == 0) effect = static_cast<TEXTEFFECTSTR*>(o);
  ASSERT_NE(effect, nullptr) << "the sample's first design has a text effect";
  const SHADESTR& fill = effect->appearance.textFill;
  ASSERT_EQ(fill.kind, 1) << "a solid fill";
  ASSERT_LT(fill.color1, d->colours.count);
  const COLORREF colour = d->colours.entries[fill.color1].rgb & 0xFFFFFFu;

  // 100 %, whatever the fit at open gave: the steps count from it.
  SendMessage(tree.window, WM_COMMAND, 480, 0);
  ASSERT_EQ(view->zoom, 1200);
  RECT before{};
  // The steps in a function of their own: a failed assertion leaves it,
  // and the board is closed all the same.
  const auto run = [&](int32_t step) {
    if (step == 1) SendMessage(tree.window, WM_COMMAND, kCmdZoomIn, 0);
    if (step == 2) {
      // Back to 100 %, where the sheet's width fits the view, and the sheet
      // scrolled down ten lines, which bring the effect up into the view.
      SendMessage(tree.window, WM_COMMAND, kCmdZoomOut, 0);
      SendMessage(tree.window, WM_COMMAND, kCmdSheetView, 0);
      const int32_t top = view->scrollY;
      for (int32_t i = 0; i < 10; ++i) SendMessage(tree.window, WM_VSCROLL, MAKEWPARAM(VIEWSB_LINE_DOWN, 0), 0);
      ASSERT_NE(view->scrollY, top) << "the sheet did not scroll";
    }
    SCOPED_TRACE("step " + std::to_string(step) + ": zoom " + std::to_string(view->zoom) + ", scroll " +
                 std::to_string(view->scrollX) + "," + std::to_string(view->scrollY));
    const POINT a = Device(view, d, tree.page, effect->x, effect->y);
    const POINT b = Device(view, d, tree.page, int64_t{effect->x} + effect->width, int64_t{effect->y} + effect->height);
    const RECT r{a.x, a.y, b.x, b.y};
    ASSERT_GE(r.left, 0);
    ASSERT_GE(r.top, 0);
    ASSERT_LE(r.right, inBoard.right - inBoard.left) << "the effect lies in the view";
    ASSERT_LE(r.bottom, inBoard.bottom - inBoard.top) << "the effect lies in the view";
    if (step > 0) {
      EXPECT_TRUE(r.left != before.left || r.top != before.top || r.right != before.right)
          << "the step moves the effect";
    }
    before = r;
    HDC dc = PaintBoard(tree.board);
    ASSERT_NE(dc, nullptr);
    const Count c = CountColour(dc, inBoard, r, colour, 3);
    EXPECT_GT(c.inside, c.area / 20) << "the effect's lettering is missing where the view puts it";
    EXPECT_EQ(c.outside, 0) << "the effect's colour shows away from the effect";
    gxDeleteDC(dc);
  };
  for (int32_t step = 0; step < 3 && !HasFailure(); ++step) run(step);
  kvtest::CloseShellBoard(&tree);
}
