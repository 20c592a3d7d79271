// A design chosen on the design bar brings its first object into the
// window. On the sample project's sheet, in the text tool, the bar's Add
// makes a copy of the first design on a page of its own far below; design
// 0's button takes the view back to the sheet's top, and the new design's
// button then selects its first text frame and moves the view so that the
// frame's top stands at the window's top (the position worked out here from
// the page's place in the board's continuous layout). At 200 %, with the
// view scrolled right and down away from it, design 0's button brings the
// first design's frame back into the window. Saved and reopened, the
// project keeps the added design.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "canvas/objects.h"
#include "canvas/viewscroll.h"
#include "designs/designs.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxwin/gdi.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "stocks/layoutgeom.h"
#include "windows/designbar.h"
#include "windows/docio.h"
#include "windows/docstore.h"
#include "windows/tests/shellboard.h"

namespace {

constexpr uint32_t kCmdTextTool = 496, kCmdSheetView = 137, kCmdZoomIn = 145, kCmdActualSize = 480;
constexpr int32_t kScreenDpi = 96;

// The object's rectangle in the design view's device pixels.
RECT DeviceRect(VIEWSTR* view, const OBJECTSTR* o) {
  RECT r{};
  objGetRect(o, &r, 0);
  HDC dc = winGetViewDC(view);
  EXPECT_TRUE(dc);
  EXPECT_EQ(viewSetupPageDC(nullptr, view, o->page, dc), 1);
  POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  gxLPtoDP(dc, corners, 2);
  winReleaseViewDC(view);
  return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

RECT Client(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  return r;
}

bool Inside(const RECT& object, const RECT& client) {
  return object.left >= client.left && object.right <= client.right && object.top >= client.top &&
         object.bottom <= client.bottom;
}

}  // namespace

TEST(SelectInViewJourney, ADesignChosenOnTheBarBringsItsFirstObjectIntoTheWindow) {
  const std::string dir = kvtest::NewTempDir("selectinview");
  const std::string original = dir + "/summer.kvd", saved = dir + "/three.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  kvtest::ShellBoard tree;
  ASSERT_TRUE(kvtest::OpenShellBoard(original, u"KVSELECTINVIEWJOURNEY", &tree));
  VIEWSTR* view = tree.view;
  DOCUMENTSTR* d = view->document;
  HWND window = tree.window;
  ASSERT_NE(winNavBarOf(tree.record->designBar), nullptr);
  // (The bar is built again as designs come and go.)
  auto click = [&](int32_t id) {
    NAVBARSTR* bar = winNavBarOf(tree.record->designBar);
    ASSERT_TRUE(bar && bar->buttons[id]);
    SendMessage(bar->buttons[id], WM_LBUTTONDOWN, 0, 0);
    SendMessage(bar->buttons[id], WM_LBUTTONUP, 0, 0);
  };
  // A design's own button on the bar.
  auto clickDesign = [&](int32_t design) {
    NAVBARSTR* bar = winNavBarOf(tree.record->designBar);
    ASSERT_TRUE(bar);
    ASSERT_GE(design, bar->firstShown);
    ASSERT_LT(design, bar->firstShown + bar->shown);
    click(WIN_BAR_DESIGN0 + design - bar->firstShown);
  };

  // The sheet at 100 %, the text tool on the first design.
  SendMessage(window, WM_COMMAND, kCmdSheetView, 0);
  ASSERT_EQ(tree.set->viewMode, 1);
  SendMessage(window, WM_COMMAND, kCmdActualSize, 0);
  ASSERT_EQ(view->zoom, 1200);
  SendMessage(window, WM_COMMAND, kCmdTextTool, 0);
  ASSERT_EQ(view->toolMode, 1);
  const int32_t designs = mfBlock(tree.set, 0, 0)->designCount;
  ASSERT_GE(designs, 2);

  // Add: a copy of design 0 after the last design, on a page of its own.
  click(WIN_BAR_ADD);
  ASSERT_EQ(mfBlock(tree.set, 0, 0)->designCount, designs + 1);
  const int32_t added = designs;
  const int32_t page = stkDesignPageIndex(tree.set, 0, added, 5, 0);
  ASSERT_GT(page, 0);
  ASSERT_LT(page, d->pageCount);

  // Design 0's button: the view back at the sheet's top, the new design's page below
  // the window.
  clickDesign(0);
  ASSERT_EQ(view->design, 0);
  ASSERT_EQ(view->toolMode, 1) << "the first design has frames to edit";
  SendMessage(window, WM_VSCROLL, MAKEWPARAM(VIEWSB_TOP, 0), 0);
  const int32_t zoom = view->zoom;
  const RECT client = Client(window);
  const int64_t clientHeight = int64_t{client.bottom} * zoom / kScreenDpi;
  const TEXTSTORESTR* main = d->mainText;
  ASSERT_TRUE(main && main->layout && page < main->entryCount);
  ASSERT_GT(d->pages[page].top + main->layout[page].top, view->scrollY + clientHeight)
      << "the new design's page starts below the window";

  // Its button: the new design's first frame is selected and comes into view,
  // its top at the window's top (unless the end of the board holds the
  // view higher).
  clickDesign(added);
  ASSERT_EQ(view->design, added);
  const OBJECTSTR* chosen = view->currentObject;
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->design, added);
  EXPECT_EQ(chosen->page, page);
  EXPECT_TRUE(chosen->type == OBJ_TEXTFRAME || chosen->type == OBJ_TABLE);
  EXPECT_EQ(view->selectedCount, 1);
  RECT r{};
  objGetRect(chosen, &r, 0);
  // Its top on the board: the page's top in the continuous layout, the
  // page area's top, the object's top on the page.
  const int64_t top = int64_t{d->pages[page].top} + main->layout[page].top + r.top;
  const int32_t last = d->pageCount - 1;
  const int64_t content = int64_t{d->pages[last].top} + main->layout[last].bottom + 2 * int64_t{d->pageSpacing};
  const int32_t pixel = zoom / kScreenDpi + 1;
  EXPECT_NEAR(view->scrollY, std::min(top, content - clientHeight), pixel);
  EXPECT_TRUE(Inside(DeviceRect(view, chosen), client)) << "the new design's frame lies in the window";

  // 200 %, scrolled right and down away from the first design's page.
  for (int32_t i = 0; i < 6 && view->zoom > 600; ++i) SendMessage(window, WM_COMMAND, kCmdZoomIn, 0);
  ASSERT_EQ(view->zoom, 600);
  for (int32_t i = 0; i < 3; ++i) {
    SendMessage(window, WM_HSCROLL, MAKEWPARAM(VIEWSB_PAGE_DOWN, 0), 0);
    SendMessage(window, WM_VSCROLL, MAKEWPARAM(VIEWSB_PAGE_DOWN, 0), 0);
  }
  ASSERT_GT(view->scrollX, 0) << "the sheet is wider than the window at 200 %";
  clickDesign(0);
  ASSERT_EQ(view->design, 0);
  const OBJECTSTR* first = view->currentObject;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->design, 0);
  EXPECT_EQ(first->page, tree.page);
  const RECT back = DeviceRect(view, first);
  ASSERT_LE(back.right - back.left, client.right) << "the frame fits the window at 200 %";
  EXPECT_TRUE(Inside(back, Client(window))) << "the first design's frame is back in the window";

  // Saved and reopened: three designs.
  ASSERT_EQ(docSaveFile(nullptr, d, tree.set, kvos::ToUtf16(saved).c_str(), 0, nullptr, 0), 1);
  kvtest::CloseShellBoard(&tree);
  VIEWSTR* reopened = winLoadDocument(kvos::ToUtf16(saved).c_str());
  ASSERT_NE(reopened, nullptr);
  ASSERT_NE(reopened->document->layoutSet, nullptr);
  EXPECT_EQ(mfBlock(reopened->document->layoutSet, 0, 0)->designCount, designs + 1);
  winFreeLoadedDocument(reopened);
}
