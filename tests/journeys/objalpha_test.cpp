// Object transparency as a user meets it: rectangles drawn with the
// rectangle tool and filled from the strip, saved with a transparency each,
// opened again in the window tree and clicked one by one with the pointer.
// The strip's fill transparency box must show how clear the renderer draws
// each one: the percent of the background that shows through its fill.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "pngread.h"
#include "printer_tools.h"
#include "text/fmtstrip.h"
#include "text/objlines.h"
#include "windows/docio.h"
#include "windows/docstore.h"
#include "windows/tests/shellboard.h"

namespace {

std::string Bin(const std::string& name) { return std::string(KV_BIN_DIR) + "/" + name; }

LPARAM Point(POINT p) { return MAKELPARAM(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y)); }

// The colour of the middle pixel of a rectangle of the page rendered at
// 100 dpi; -1 when the render fails.
int64_t Middle(const std::string& file, int32_t page, const RECT& r, const std::string& png) {
  const std::string command = Bin("kvrender") + " --dpi 100 --page " + std::to_string(page) + " --rect " +
                              std::to_string(r.left) + " " + std::to_string(r.top) + " " +
                              std::to_string(r.right - r.left) + " " + std::to_string(r.bottom - r.top) + " '" +
                              file + "' '" + png + "' > /dev/null 2>&1";
  if (kvtest::printer::Run(command) != 0) return -1;
  int32_t w = 0, h = 0;
  HDC dc = LoadPngImage(png, &w, &h);
  if (!dc) return -1;
  const COLORREF c = gxGetPixel(dc, w / 2, h / 2);
  gxDeleteDC(dc);
  return c;
}

int32_t Channel(int64_t c, int32_t i) { return static_cast<int32_t>((c >> (8 * i)) & 0xFF); }

std::vector<SHAPEOBJSTR*> Rectangles(DOCUMENTSTR* d, int32_t page) {
  std::vector<SHAPEOBJSTR*> out;
  for (OBJECTSTR* o = d->pages[page].firstObject; o; o = o->next)
    if (o->type == OBJ_RECTANGLE) out.push_back(static_cast<SHAPEOBJSTR*>(o));
  return out;
}

TEST(ObjectTransparencyJourney, TheStripShowsHowClearTheRendererDrawsEachRectangle) {
  const std::string dir = kvtest::NewTempDir("objalpha");
  const std::string original = dir + "/summer.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  // The transparency each rectangle is saved with: opaque, a fifth clear,
  // four fifths clear.
  const int16_t saved[] = {0, 51, 204};
  std::vector<RECT> boxes;
  int32_t page = 0;
  {
    kvtest::ShellBoard tree;
    ASSERT_TRUE(kvtest::OpenShellBoard(original, u"KVOBJALPHAJOURNEY", &tree));
    VIEWSTR* view = tree.view;
    page = tree.page;
    DOCUMENTSTR* d = view->document;
    for (int32_t i = 0; i < 3; ++i) {
      const POINT a = tree.Device(tree.At(15 + 25 * i, 15)), b = tree.Device(tree.At(30 + 25 * i, 30));
      SendMessage(tree.window, WM_COMMAND, 553, 0);  // the rectangle tool
      SendMessage(tree.window, WM_LBUTTONDOWN, 1, Point(a));
      for (int32_t step = 1; step <= 4; ++step)
        SendMessage(tree.window, WM_MOUSEMOVE, 1,
                    Point(POINT{a.x + (b.x - a.x) * step / 4, a.y + (b.y - a.y) * step / 4}));
      SendMessage(tree.window, WM_LBUTTONUP, 0, Point(b));
      // The new rectangle is selected: black fill from the strip.
      ASSERT_EQ(txtFillColorCommand(view, 0), 1);
    }
    std::vector<SHAPEOBJSTR*> rects = Rectangles(d, page);
    ASSERT_EQ(rects.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      rects[i]->wordA = static_cast<uint16_t>(saved[i]);
      boxes.push_back(RECT{rects[i]->x, rects[i]->y, rects[i]->x + rects[i]->width, rects[i]->y + rects[i]->height});
    }
    ASSERT_EQ(docSaveFile(nullptr, d, tree.set, kvos::ToUtf16(dir + "/clear.kvd").c_str(), 0, nullptr, 0), 1);
    kvtest::CloseShellBoard(&tree);
  }

  // Opened again: each rectangle clicked with the pointer, the idle
  // refresh run, the fill transparency box read; saved once more.
  std::vector<int32_t> shown;
  {
    kvtest::ShellBoard tree;
    ASSERT_TRUE(kvtest::OpenShellBoard(dir + "/clear.kvd", u"KVOBJALPHAJOURNEY", &tree));
    VIEWSTR* view = tree.view;
    std::vector<SHAPEOBJSTR*> rects = Rectangles(view->document, tree.page);
    ASSERT_EQ(rects.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(static_cast<int16_t>(rects[i]->wordA), saved[i]);
      SendMessage(tree.window, WM_COMMAND, 497, 0);  // the pointer tool
      const POINT p = tree.Device(POINT{(boxes[i].left + boxes[i].right) / 2, (boxes[i].top + boxes[i].bottom) / 2});
      SendMessage(tree.window, WM_LBUTTONDOWN, 1, Point(p));
      SendMessage(tree.window, WM_LBUTTONUP, 0, Point(p));
      ASSERT_TRUE(rects[i]->state & OS_SELECTED) << i;
      winIdleProc();
      const TXTSTRIPCONTROL& box = txtObjectStripState()->controls[TXT_OBJ_FILL_ALPHA];
      EXPECT_EQ(box.item, 21066);
      EXPECT_EQ(box.enabled, 1) << i;
      shown.push_back(box.value);
    }
    ASSERT_EQ(docSaveFile(nullptr, view->document, tree.set, kvos::ToUtf16(dir + "/again.kvd").c_str(), 0, nullptr, 0),
              1);
    kvtest::CloseShellBoard(&tree);
  }
  ASSERT_EQ(shown.size(), 3u);

  // The renderer: what shows through each fill, against the label without
  // the rectangles and with an opaque one.
  for (size_t i = 0; i < 3; ++i) {
    const RECT& r = boxes[i];
    const std::string n = std::to_string(i);
    const int64_t under = Middle(original, page, r, dir + "/under" + n + ".png");
    const int64_t drawn = Middle(dir + "/clear.kvd", page, r, dir + "/clear" + n + ".png");
    const int64_t again = Middle(dir + "/again.kvd", page, r, dir + "/again" + n + ".png");
    ASSERT_GE(under, 0);
    ASSERT_GE(drawn, 0);
    EXPECT_EQ(again, drawn) << "saved again, rectangle " << i;
    // Black fill: each channel keeps the share of the label that shows
    // through. The brightest channel of the label measures it (the
    // rectangles lie above the disc's centre hole, on its print).
    int32_t c = 0;
    for (int32_t k = 1; k < 3; ++k)
      if (Channel(under, k) > Channel(under, c)) c = k;
    ASSERT_GT(Channel(under, c), 100) << "the label under rectangle " << i << " is too dark to measure";
    const int32_t clear = Channel(drawn, c) * 100 / Channel(under, c);
    EXPECT_NEAR(shown[i], clear, 3) << "rectangle " << i << " saved with " << saved[i] << ": the box shows "
                                    << shown[i] << " %, the renderer lets " << clear << " % through (" << std::hex << under << " under, "
                                    << drawn << " drawn)" << std::dec;
  }
  // And the three readings as a user expects them: opaque 0 %, then a
  // fifth and four fifths clear.
  EXPECT_EQ(shown[0], 0);
  EXPECT_EQ(shown[1], 20);
  EXPECT_EQ(shown[2], 80);
}

}  // namespace
