// Table drags that go on while the pointer rests outside the design view:
// a table of one column nearly as wide as the label is drawn on the lower
// half of a label of the sample project with the table tool, the view is
// zoomed in with the Zoom In command as far as it goes (the cell is then
// wider than the window) and scrolled inside the range its scroll bars
// allow so that the first row ends just above the window's bottom, and a
// cell-range drag and a column-border drag are led out of the window by
// button and move messages. With no further move, every idle tick scrolls
// the view and the range or the border follows the same window point;
// after the release the ticks scroll nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "canvas/objtrack.h"
#include "canvas/paint.h"
#include "canvas/tablemouse.h"
#include "canvas/viewscroll.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvtest.h"
#include "edit/undo.h"
#include "windows/docrec.h"
#include "windows/docwindow.h"
#include "windows/shell.h"
#include "windows/tests/shellboard.h"

extern const GXRESTABLE gxres_kvl;

namespace {

constexpr uint32_t kTableTool = 547;
constexpr uint32_t kPointerTool = 497;
constexpr uint32_t kZoomIn = 145;
constexpr WPARAM kButton = 1;

LPARAM Point(POINT p) { return MAKELPARAM(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y)); }

struct IdleDragBoard {
  std::string dir = kvtest::NewTempDir("tableidle");
  kvtest::ShellBoard tree;
  TABLEOBJSTR* table = nullptr;
  RECT client{};

  // Opens the sample, draws a 2 x 1 table on the label's lower half and
  // zooms the view in as far as the Zoom In command takes it.
  ::testing::AssertionResult Open() {
    const std::string original = dir + "/summer.kvd";
    if (!kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")))
      return ::testing::AssertionFailure() << "no sample";
    if (auto r = kvtest::OpenShellBoard(original, u"KVTABLEIDLEDRAG", &tree); !r) return r;
    VIEWSTR* v = tree.view;
    v->optionFlags = static_cast<uint16_t>(v->optionFlags | VIEWF_AUTOSCROLL);
    SendMessage(tree.window, WM_COMMAND, kPointerTool, 0);
    SendMessage(tree.window, WM_COMMAND, kTableTool, 0);
    const POINT a = tree.Device(tree.At(5, 60)), b = tree.Device(tree.At(95, 85));
    gxScriptAdd("dialog 2018: set 0 2; set 1 1; ok");
    SendMessage(tree.window, WM_LBUTTONDOWN, kButton, Point(a));
    for (int32_t step = 1; step <= 4; ++step)
      SendMessage(tree.window, WM_MOUSEMOVE, kButton,
                  Point(POINT{a.x + (b.x - a.x) * step / 4, a.y + (b.y - a.y) * step / 4}));
    SendMessage(tree.window, WM_LBUTTONUP, 0, Point(b));
    if (v->currentObject == nullptr || v->currentObject->type != OBJ_TABLE || !v->cellGrid)
      return ::testing::AssertionFailure() << "no table being edited";
    table = static_cast<TABLEOBJSTR*>(v->currentObject);
    for (int32_t step = 0; step < 20; ++step) {
      const int32_t was = v->zoom;
      SendMessage(tree.window, WM_COMMAND, kZoomIn, 0);
      if (v->zoom == was) break;
    }
    GetClientRect(tree.window, &client);
    return ::testing::AssertionSuccess();
  }
  // Scrolls the view so that a cell's corner moved by (dx, dy) design
  // units comes to a window point; the view's own scrolling keeps the
  // position inside its limits, so the place is checked afterwards (on the
  // axes asked for: 1 across, 2 down).
  ::testing::AssertionResult Bring(int32_t dx, int32_t dy, POINT to, int32_t axes) {
    VIEWSTR* v = tree.view;
    const POINT at = Cell(0, 0, dx, dy);
    const int32_t x = v->scrollX + (at.x - to.x) * v->zoom / 96, y = v->scrollY + (at.y - to.y) * v->zoom / 96;
    viewScrollTo(v, x, y, 0);
    InvalidateRect(tree.window, nullptr, 0);
    gxPump();
    const POINT now = Cell(0, 0, dx, dy);
    if (((axes & 1) && std::abs(now.x - to.x) > 1) || ((axes & 2) && std::abs(now.y - to.y) > 1))
      return ::testing::AssertionFailure() << "the view does not scroll that far: the point stands at " << now.x
                                           << "," << now.y << ", not " << to.x << "," << to.y;
    return ::testing::AssertionSuccess();
  }
  // The device point of a cell's corner moved by (dx, dy) design units.
  POINT Cell(int32_t r, int32_t c, int32_t dx, int32_t dy) const {
    const TABLEROWSTR& row = table->grid->rowArray[r];
    return tree.Device(POINT{row.firstCell[c].x + dx, row.top + dy});
  }
  ~IdleDragBoard() {
    gxClearUndo(nullptr);
    viewResetTracking();
    DestroyWindow(tree.client);
    mnhWndMDIClient = HWND();
    gxPump();
    winShellCleanup();
    gxCfgClose(0);
  }
};

TEST(TableIdleDrag, ARangeDragBelowTheViewScrollsOnIdleTicks) {
  IdleDragBoard t;
  ASSERT_TRUE(t.Open());
  VIEWSTR* v = t.tree.view;
  // The first row's bottom 4 pixels above the window's bottom.
  const int32_t height = t.table->grid->rowArray[0].height;
  ASSERT_TRUE(t.Bring(100, height, POINT{t.client.right / 2, t.client.bottom - 4}, 2));
  const POINT press = t.Cell(0, 0, 100, height / 2);
  ASSERT_LT(press.y, t.client.bottom);
  SendMessage(t.tree.window, WM_LBUTTONDOWN, kButton, Point(press));
  // Out of the bottom of the window, 12 pixels into the second row.
  const POINT out{press.x, t.client.bottom + 8};
  SendMessage(t.tree.window, WM_MOUSEMOVE, kButton, Point(out));
  ASSERT_EQ(v->selectionMode, 2) << "leaving the cell's text makes a range";
  ASSERT_EQ(v->cellEndRow, 0) << "the point lies above the middle of the second row";
  // Each tick scrolls by the pointer's distance below the window; the
  // same window point comes over the second row's lower half.
  int32_t last = v->scrollY, ticks = 0;
  while (v->cellEndRow == 0 && ticks < 100) {
    gxPump();
    ++ticks;
    ASSERT_GT(v->scrollY, last) << "tick " << ticks;
    last = v->scrollY;
  }
  EXPECT_EQ(v->cellEndRow, 1) << "the range follows the point down into the second row";
  EXPECT_EQ(v->cellEndColumn, 0);
  SendMessage(t.tree.window, WM_LBUTTONUP, 0, Point(out));
  gxPump();
  gxPump();
  EXPECT_EQ(v->scrollY, last) << "no scrolling after the release";
}

TEST(TableIdleDrag, AColumnDragRightOfTheViewScrollsOnIdleTicks) {
  IdleDragBoard t;
  ASSERT_TRUE(t.Open());
  VIEWSTR* v = t.tree.view;
  const TABLEROWSTR& row = t.table->grid->rowArray[0];
  const int32_t left = row.firstCell[0].x, width = row.firstCell[0].width;
  // The left border of the cell 100 pixels into the window, at the
  // window's middle height; the cell reaches past the window's right edge.
  ASSERT_TRUE(t.Bring(0, 100, POINT{t.client.left + 100, t.client.bottom / 2}, 3));
  const POINT press = t.Cell(0, 0, 0, 100);
  ASSERT_GT(t.Cell(0, 0, width, 100).x, t.client.right);
  SendMessage(t.tree.window, WM_MOUSEMOVE, 0, Point(press));
  ASSERT_EQ(v->toolMode, TBL_TOOL_COLUMN_RESIZE);
  SendMessage(t.tree.window, WM_LBUTTONDOWN, kButton, Point(press));
  ASSERT_EQ(txtColumnDragState()->running, 1);
  const POINT out{t.client.right + 10, press.y};
  SendMessage(t.tree.window, WM_MOUSEMOVE, kButton, Point(out));
  int32_t lastScroll = v->scrollX, lastX = txtColumnDragState()->x;
  for (int32_t tick = 0; tick < 3; ++tick) {
    gxPump();
    EXPECT_GT(v->scrollX, lastScroll) << "tick " << tick;
    EXPECT_GT(txtColumnDragState()->x, lastX) << "the border follows the point, tick " << tick;
    lastScroll = v->scrollX;
    lastX = txtColumnDragState()->x;
  }
  SendMessage(t.tree.window, WM_LBUTTONUP, 0, Point(out));
  EXPECT_EQ(txtColumnDragState()->running, 0);
  EXPECT_NEAR(row.firstCell[0].width, width - (lastX - left), 2 * t.tree.UnitsPerPixel())
      << "the first cell lost what the border moved";
  gxPump();
  EXPECT_EQ(v->scrollX, lastScroll) << "no scrolling after the release";
}

}  // namespace
