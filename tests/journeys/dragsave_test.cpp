// An object of the sample project dragged with the mouse in its design
// view, nudged with the arrow keys, saved with the Save command and opened
// again: the stored place is where the drag and the keys asked for.
#include <gtest/gtest.h>

#include <string>

#include "doc/document.h"
#include "doc/objects.h"
#include "doc/pages.h"
#include "doc/view.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "windows/docio.h"
#include "windows/tests/shellboard.h"

namespace {

LPARAM Point(POINT p) { return MAKELPARAM(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y)); }

// The design point of a device point of the view's current page.
POINT Design(const kvtest::ShellBoard& tree, POINT p) {
  HDC dc = winGetViewDC(tree.view);
  EXPECT_TRUE(dc);
  EXPECT_EQ(viewSetupPageDC(nullptr, tree.view, tree.page, dc), 1);
  gxDPtoLP(dc, &p, 1);
  winReleaseViewDC(tree.view);
  return p;
}

// The object of a page at a place with a size, or null.
OBJECTSTR* FindFrame(DOCUMENTSTR* d, int32_t page, int32_t width, int32_t height) {
  if (!d || page < 0 || page >= d->pageCount) return nullptr;
  for (OBJECTSTR* o = d->pages[page].firstObject; o; o = o->next)
    if (o->type == OBJ_TEXTFRAME && o->width == width && o->height == height) return o;
  return nullptr;
}

TEST(DragSaveJourney, ADraggedAndNudgedFrameIsStoredWhereItWasPut) {
  const std::string dir = kvtest::NewTempDir("dragsave");
  const std::string path = dir + "/summer.kvd";
  ASSERT_TRUE(kvtest::WriteFile(path, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  kvtest::ShellBoard tree;
  ASSERT_TRUE(kvtest::OpenShellBoard(path, u"KVDRAGSAVEJOURNEY", &tree));
  // The disc's title frame (2400 x 1200 at (8200, 7200)); nothing in front
  // of it covers (8300, 7300).
  OBJECTSTR* frame = FindFrame(tree.view->document, tree.page, 2400, 1200);
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->x, 8200);
  ASSERT_EQ(frame->y, 7200);
  SendMessage(tree.window, WM_COMMAND, 497, 0);
  const POINT from = tree.Device(POINT{8300, 7300});
  const POINT to{from.x + 37, from.y + 19};
  SendMessage(tree.window, WM_LBUTTONDOWN, 1, Point(from));
  for (int32_t step = 1; step <= 5; ++step)
    SendMessage(tree.window, WM_MOUSEMOVE, 1,
                Point(POINT{from.x + (to.x - from.x) * step / 5, from.y + (to.y - from.y) * step / 5}));
  SendMessage(tree.window, WM_LBUTTONUP, 0, Point(to));
  ASSERT_EQ(tree.view->currentObject, frame);
  // The drag asked for the distance between the two points in design
  // units (a unit of rounding either way).
  const POINT a = Design(tree, from), b = Design(tree, to);
  const int32_t unit = tree.UnitsPerPixel();
  EXPECT_NEAR(frame->x, 8200 + (b.x - a.x), unit);
  EXPECT_NEAR(frame->y, 7200 + (b.y - a.y), unit);
  // Three pixels left and ten down with the arrows.
  const POINT dragged = tree.Device(POINT{frame->x, frame->y});
  for (int32_t i = 0; i < 3; ++i) SendMessage(tree.window, 1125, 0, static_cast<LPARAM>(0x25) << 16);
  SendMessage(tree.window, 1125, 0, static_cast<LPARAM>(0x128) << 16);
  const POINT nudged = tree.Device(POINT{frame->x, frame->y});
  EXPECT_NEAR(nudged.x - dragged.x, -3, 1);
  EXPECT_NEAR(nudged.y - dragged.y, 10, 1);
  const int32_t x = frame->x, y = frame->y;
  ASSERT_NE(tree.view->document->modified, 0);
  // Saved in place with the Save command.
  SendMessage(tree.window, WM_COMMAND, 441, 0);
  EXPECT_EQ(tree.view->document->modified, 0);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  const int32_t page = tree.page;
  kvtest::CloseShellBoard(&tree);

  VIEWSTR* reopened = winLoadDocument(kvos::ToUtf16(path).c_str());
  ASSERT_NE(reopened, nullptr);
  OBJECTSTR* stored = FindFrame(reopened->document, page, 2400, 1200);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->x, x);
  EXPECT_EQ(stored->y, y);
  winFreeLoadedDocument(reopened);
}

}  // namespace
