// Table drags that go on while the pointer rests outside the design view:
// a table is drawn on a label of the sample project with the table tool,
// the view is zoomed so that its first cell reaches past the window's
// right and bottom edges, and a cell-range drag and a column-border drag
// are led out of the window by button and move messages. With no further
// move, every idle tick scrolls the view and the range or the border
// follows the same window point; after the release the ticks scroll
// nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas/objtrack.h"
#include "canvas/paint.h"
#include "canvas/tablemouse.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvtest.h"
#include "store/undo.h"
#include "windows/docrec.h"
#include "windows/docwindow.h"
#include "windows/shell.h"
#include "windows/tests/shellboard.h"

extern const GXRESTABLE gxres_kvl;

namespace {

constexpr uint32_t kTableTool = 547;
constexpr uint32_t kPointerTool = 497;
constexpr WPARAM kButton = 1;

LPARAM Point(POINT p) { return MAKELPARAM(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y)); }

struct IdleDragBoard {
  std::string dir = kvtest::NewTempDir("tableidle");
  kvtest::ShellBoard tree;
  TABLEOBJSTR* table = nullptr;
  RECT client{};

  // Opens the sample, draws a 2 x 3 table and zooms the view to 400 %
  // with the table's first cell in its lower right corner.
  ::testing::AssertionResult Open() {
    const std::string original = dir + "/summer.kvd";
    if (!kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd")))
      return ::testing::AssertionFailure() << "no sample";
    if (auto r = kvtest::OpenShellBoard(original, u"KVTABLEIDLEDRAG", &tree); !r) return r;
    VIEWSTR* v = tree.view;
    v->optionFlags = static_cast<uint16_t>(v->optionFlags | VIEWF_AUTOSCROLL);
    SendMessage(tree.window, WM_COMMAND, kPointerTool, 0);
    SendMessage(tree.window, WM_COMMAND, kTableTool, 0);
    const POINT a = tree.Device(tree.At(20, 20)), b = tree.Device(tree.At(80, 45));
    gxScriptAdd("dialog 2018: set 0 2; set 1 3; ok");
    SendMessage(tree.window, WM_LBUTTONDOWN, kButton, Point(a));
    for (int32_t step = 1; step <= 4; ++step)
      SendMessage(tree.window, WM_MOUSEMOVE, kButton,
                  Point(POINT{a.x + (b.x - a.x) * step / 4, a.y + (b.y - a.y) * step / 4}));
    SendMessage(tree.window, WM_LBUTTONUP, 0, Point(b));
    if (v->currentObject == nullptr || v->currentObject->type != OBJ_TABLE || !v->cellGrid)
      return ::testing::AssertionFailure() << "no table being edited";
    table = static_cast<TABLEOBJSTR*>(v->currentObject);
    GetClientRect(tree.window, &client);
    // 1600 %: the first cell's top left corner moved to the window's
    // middle (measured, then the scroll position moved by the difference).
    v->zoom = 75;
    for (int32_t round = 0; round < 2; ++round) {
      const POINT at = Cell(0, 0, 0, 0);
      const POINT middle{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
      v->scrollX = std::max(0, v->scrollX + (at.x - middle.x) * v->zoom / 96);
      v->scrollY = std::max(0, v->scrollY + (at.y - middle.y) * v->zoom / 96);
      viewUpdateScrollRanges(v);
    }
    InvalidateRect(tree.window, nullptr, 0);
    gxPump();
    const TABLEROWSTR& row = table->grid->rowArray[0];
    const POINT c0 = Cell(0, 0, 0, 0), c1 = Cell(0, 0, row.firstCell[0].width, row.height);
    if (!(c0.x < client.right && c1.x > client.right && c0.y < client.bottom && c1.y > client.bottom))
      return ::testing::AssertionFailure() << "the first cell does not reach past the window's corner: " << c0.x << ","
                                           << c0.y << " " << c1.x << "," << c1.y << " in " << client.right << ","
                                           << client.bottom;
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
  const POINT press = t.Cell(0, 0, 100, 100);
  SendMessage(t.tree.window, WM_LBUTTONDOWN, kButton, Point(press));
  // Out of the bottom of the window, below the first column.
  const POINT out{press.x, t.client.bottom + 30};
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
  // The left border of the first cell, inside the window.
  const POINT press = t.Cell(0, 0, 0, 100);
  ASSERT_GT(press.x, t.client.left);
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
