// A table drawn on a label of the sample project with the table tool and a
// column border dragged, the way a desktop delivers the mouse: the project
// is opened into its board window tree, the tool is chosen by its menu
// command, the table's rectangle is dragged out by button and move
// messages to the design view and its rows and columns answered in the
// new-table dialog. The pointer then rests on the border between the
// first two cells (the view switches to the column-resize mode), and a
// press, moves and a release there drag the border to the right. The
// whole table is then selected and given an outer border with the Borders
// command. The project is saved and opened again without windows: the
// table is there with its grid, the widths the drag left and its border.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas/objtrack.h"
#include "canvas/paint.h"
#include "canvas/tablemouse.h"
#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/view.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "stocks/layoutgeom.h"
#include "edit/undo.h"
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

constexpr uint32_t kTableTool = 547;
constexpr uint32_t kPointerTool = 497;
constexpr int32_t kUndoColumnWidth = 69, kUndoEditCells = 43;
constexpr uint32_t kSelectTable = 614, kBorders = 521;

LPARAM Point(POINT p) { return MAKELPARAM(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y)); }

// The tables of a page that have a grid of rows x columns.
std::vector<TABLEOBJSTR*> Tables(DOCUMENTSTR* d, int32_t page, int32_t rows, int32_t columns) {
  std::vector<TABLEOBJSTR*> out;
  for (OBJECTSTR* o = d->pages[page].firstObject; o; o = o->next) {
    if (o->type != OBJ_TABLE) continue;
    auto* t = static_cast<TABLEOBJSTR*>(o);
    if (t->grid && t->grid->rows == rows && t->grid->rowArray[0].cellCount == columns) out.push_back(t);
  }
  return out;
}

std::vector<int32_t> Widths(const TABLEGRIDSTR* g, int32_t r) {
  std::vector<int32_t> w;
  for (int32_t c = 0; c < g->rowArray[r].cellCount; ++c) w.push_back(g->rowArray[r].firstCell[c].width);
  return w;
}

TEST(TableToolJourney, ATableDrawnAndAColumnDraggedInTheView) {
  const std::string dir = kvtest::NewTempDir("tabletool");
  const std::string original = dir + "/summer.kvd", saved = dir + "/table.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));

  kvtest::ShellBoard tree;
  ASSERT_TRUE(kvtest::OpenShellBoard(original, u"KVTABLETOOLJOURNEY", &tree));
  HWND client = tree.client;
  VIEWSTR* view = tree.view;
  HWND window = tree.window;
  DOCUMENTSTR* d = view->document;
  LAYOUTSETSTR* set = tree.set;
  const int32_t page = tree.page;
  auto at = [&](int32_t fx, int32_t fy) { return tree.At(fx, fy); };
  auto device = [&](POINT p) { return tree.Device(p); };
  const int32_t unitsPerPixel = tree.UnitsPerPixel();
  const size_t tablesBefore = Tables(d, page, 2, 3).size();

  // A click of the table tool without a drag makes nothing; the drag asks
  // for 2 rows and 3 columns.
  SendMessage(window, WM_COMMAND, kPointerTool, 0);
  SendMessage(window, WM_COMMAND, kTableTool, 0);
  ASSERT_EQ(view->toolMode, 7);
  const POINT from = at(20, 20), to = at(80, 45);
  const POINT a = device(from), b = device(to);
  SendMessage(window, WM_LBUTTONDOWN, 1, Point(a));
  SendMessage(window, WM_LBUTTONUP, 0, Point(a));
  EXPECT_EQ(Tables(d, page, 2, 3).size(), tablesBefore) << "a click makes no table";
  if (view->toolMode != 7) SendMessage(window, WM_COMMAND, kTableTool, 0);
  gxScriptAdd("dialog 2018: set 0 2; set 1 3; ok");
  SendMessage(window, WM_LBUTTONDOWN, 1, Point(a));
  for (int32_t step = 1; step <= 4; ++step)
    SendMessage(window, WM_MOUSEMOVE, 1,
                Point(POINT{a.x + (b.x - a.x) * step / 4, a.y + (b.y - a.y) * step / 4}));
  SendMessage(window, WM_LBUTTONUP, 0, Point(b));
  EXPECT_EQ(gxScriptPending(), 0u) << "the new-table dialog was asked";
  std::vector<TABLEOBJSTR*> made = Tables(d, page, 2, 3);
  ASSERT_EQ(made.size(), tablesBefore + 1);
  TABLEOBJSTR* table = made.front();  // linked at the head of the page
  TABLEGRIDSTR* grid = table->grid;
  EXPECT_NEAR(table->x, from.x, unitsPerPixel);
  EXPECT_NEAR(table->y, from.y, unitsPerPixel);
  // Back in the text tool with the caret in the first cell.
  EXPECT_EQ(view->toolMode, 1);
  EXPECT_EQ(view->currentObject, table);
  EXPECT_EQ(view->cellGrid, grid);
  EXPECT_EQ(view->cellRows, 0);
  EXPECT_EQ(view->cellColumns, 0);
  const std::vector<int32_t> widths = Widths(grid, 0);
  ASSERT_EQ(widths.size(), 3u);
  EXPECT_EQ(widths[0], widths[1]);
  EXPECT_EQ(widths[1], widths[2]);

  // The pointer rests on the border between the first two cells of row 0:
  // the column-resize mode; the press, moves and release drag it right by
  // a third of the second cell.
  const TABLEROWSTR& row = grid->rowArray[0];
  const int32_t border = row.firstCell[1].x, middle = row.top + row.height / 2, dx = widths[1] / 3;
  const POINT press = device(POINT{border, middle}), release = device(POINT{border + dx, middle});
  SendMessage(window, WM_MOUSEMOVE, 0, Point(press));
  ASSERT_EQ(view->toolMode, TBL_TOOL_COLUMN_RESIZE);
  SendMessage(window, WM_LBUTTONDOWN, 1, Point(press));
  for (int32_t step = 1; step <= 3; ++step)
    SendMessage(window, WM_MOUSEMOVE, 1, Point(POINT{press.x + (release.x - press.x) * step / 3, press.y}));
  SendMessage(window, WM_LBUTTONUP, 0, Point(release));
  const std::vector<int32_t> dragged = Widths(grid, 0);
  EXPECT_NEAR(dragged[0], widths[0] + dx, 2 * unitsPerPixel);
  EXPECT_EQ(dragged[0] + dragged[1], widths[0] + widths[1]) << "the next cell gives up what the first took";
  EXPECT_EQ(dragged[2], widths[2]);
  EXPECT_EQ(Widths(grid, 1), dragged) << "the aligned row below moves with it";
  int32_t kind = -1;
  EXPECT_NE(docNewestUndo(&kind), nullptr);
  EXPECT_EQ(kind, kUndoColumnWidth);
  EXPECT_EQ(txtColumnDragState()->running, 0);
  EXPECT_EQ(gxGetCapture(), HWND()) << "the release gave the mouse back";

  // The whole table selected by its command, then the Borders command:
  // the box dialog's single line of 2 points reaches the grid's outer
  // sides and not the lines between its cells.
  SendMessage(window, WM_COMMAND, kSelectTable, 0);
  ASSERT_EQ(view->selectionMode, 2);
  gxScriptAdd("dialog 2019: set 6 1; ok");
  SendMessage(window, WM_COMMAND, kBorders, 0);
  EXPECT_EQ(gxScriptPending(), 0u) << "the box border dialog was asked";
  EXPECT_NE(docNewestUndo(&kind), nullptr);
  EXPECT_EQ(kind, kUndoEditCells);
  auto side = [](DOCUMENTSTR* doc, const TABLEGRIDSTR* g, int32_t r, int32_t c, int32_t s) {
    const int16_t box = g->rowArray[r].firstCell[c].border;
    return box >= 0 && box < doc->cellBorders.count ? doc->cellBorders.entries[box].sides[s] : BORDERLINESTR{};
  };
  enum { kTop = 0, kBottom = 1, kLeft = 2, kRight = 3 };
  EXPECT_EQ(side(d, grid, 0, 0, kTop).width[0], 33);
  EXPECT_EQ(side(d, grid, 0, 0, kLeft).width[0], 33);
  EXPECT_EQ(side(d, grid, 1, 2, kBottom).width[0], 33);
  EXPECT_EQ(side(d, grid, 1, 2, kRight).width[0], 33);
  EXPECT_NE(side(d, grid, 0, 0, kRight).width[0], 33) << "the line between the cells stays";

  ASSERT_EQ(docSaveFile(nullptr, d, set, kvos::ToUtf16(saved).c_str(), 0, nullptr, 0), 1);
  gxClearUndo(nullptr);
  viewResetTracking();
  DestroyWindow(client);
  mnhWndMDIClient = HWND();
  gxPump();
  winShellCleanup();
  gxCfgClose(0);
  EXPECT_EQ(winNextDocWin(nullptr), nullptr);

  VIEWSTR* reopened = winLoadDocument(kvos::ToUtf16(saved).c_str());
  ASSERT_NE(reopened, nullptr);
  const std::vector<TABLEOBJSTR*> back = Tables(reopened->document, page, 2, 3);
  ASSERT_EQ(back.size(), tablesBefore + 1);
  EXPECT_EQ(Widths(back.front()->grid, 0), dragged);
  EXPECT_EQ(Widths(back.front()->grid, 1), dragged);
  EXPECT_EQ(side(reopened->document, back.front()->grid, 0, 0, kTop).width[0], 33);
  EXPECT_EQ(side(reopened->document, back.front()->grid, 1, 2, kRight).kind, 1);
  winFreeLoadedDocument(reopened);
}

}  // namespace
