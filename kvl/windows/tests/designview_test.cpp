// The design view window of a real board tree: paint, scroll, wheel, mouse,
// key and command messages sent to the view window reach the canvas, the
// text engine and the command dispatchers the way a desktop delivers them,
// and the selection display follows activation.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "canvas/viewscroll.h"
#include "text/layout.h"

#include "canvas/objects.h"
#include "canvas/objtrack.h"
#include "canvas/paint.h"
#include "doc/document.h"
#include "doc/pages.h"
#include "doc/view.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/wheel.h"
#include "kvos/utf.h"
#include "windows/board.h"
#include "windows/docframe.h"
#include "windows/docrec.h"
#include "windows/docwindow.h"
#include "windows/pagewin.h"
#include "windows/shell.h"
#include "windows/toolmode.h"
#include "windows/viewroute.h"

extern const GXRESTABLE gxres_kvl;

namespace {

constexpr uint32_t kMsgKey = 1125;

LPARAM Point(int32_t x, int32_t y) { return MAKELPARAM(static_cast<uint16_t>(x), static_cast<uint16_t>(y)); }
WPARAM Wheel(int32_t delta) { return static_cast<WPARAM>(static_cast<uint16_t>(delta)) << 16; }

class DesignView : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    if (!gxClassExists(WIN_BOARD_CLASS)) winRegisterBoardClass(nullptr);
    GXWNDCLASS frame{0, winViewFrameProc, 3, nullptr, u"KVE_BCPX"};
    GXWNDCLASS view{0, winViewWindowProc, 1, nullptr, u"BCPXCHILD"};
    if (!gxClassExists(frame.className)) gxRegisterClass(&frame);
    if (!gxClassExists(view.className)) gxRegisterClass(&view);
    ASSERT_TRUE(gxCfgOpen(u"KVDESIGNVIEWTEST"));
    ASSERT_EQ(winInitDesignShell(nullptr, nullptr), 1);
    client_ = gxTestCreateMdiClient(HWND(), nullptr);
    ASSERT_TRUE(client_);
    const std::u16string sample = kvos::ToUtf16(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd");
    board_ = winNewDocWindow(nullptr, sample.c_str(), nullptr, 0);
    ASSERT_TRUE(board_);
    // The sample's objects lie in the view; the sheet is taller and wider.
    MoveWindow(board_, 0, 0, 1200, 1000, 1);
    SendMessage(board_, WM_SIZE, 0, MAKELPARAM(1200, 1000));
    record_ = winGetDocWin(board_);
    ASSERT_NE(record_, nullptr);
    view_ = record_->view;
    window_ = record_->designView;
    ASSERT_NE(view_, nullptr);
    ASSERT_TRUE(window_);
    // Laid out to the end, as the idle layout leaves it.
    txtFormatStoreFully(view_->document->mainText, view_, 0);
  }
  void TearDown() override {
    viewResetTracking();
    if (gxGetCapture()) gxReleaseCapture();
    DestroyWindow(client_);
    mnhWndMDIClient = HWND();
    gxPump();
    winShellCleanup();
    gxCfgClose(0);
    EXPECT_EQ(winNextDocWin(nullptr), nullptr);
    EXPECT_EQ(gxScriptUnscripted(), 0);
  }
  // The device point of a design point on a page of the view.
  POINT ToDevice(int32_t page, int32_t x, int32_t y) {
    POINT p{x, y};
    HDC dc = winGetViewDC(view_);
    EXPECT_TRUE(dc);
    EXPECT_EQ(viewSetupPageDC(nullptr, view_, page, dc), 1);
    gxLPtoDP(dc, &p, 1);
    winReleaseViewDC(view_);
    return p;
  }
  // An object of the view's current page with a point inside it that no
  // other object's rectangle covers, and that point in device pixels of
  // the view window.
  OBJECTSTR* LoneObject(POINT* device) {
    RECT client{};
    GetClientRect(window_, &client);
    PAGESTR* page = objPageRecord(view_->document, view_->currentPage);
    auto inside = [](const OBJECTSTR* o, int32_t x, int32_t y) {
      return x >= o->x && x < o->x + o->width && y >= o->y && y < o->y + o->height;
    };
    for (OBJECTSTR* o = page ? page->firstObject : nullptr; o; o = o->next) {
      const int32_t x = o->x + 200, y = o->y + 200;
      bool alone = true;
      for (OBJECTSTR* other = page->firstObject; other; other = other->next)
        if (other != o && inside(other, x, y)) alone = false;
      const POINT p = ToDevice(view_->currentPage, x, y);
      if (alone && p.x > 0 && p.y > 0 && p.x < client.right && p.y < client.bottom) {
        *device = p;
        return o;
      }
    }
    return nullptr;
  }
  HWND client_, board_, window_;
  DOCWINSTR* record_ = nullptr;
  VIEWSTR* view_ = nullptr;
};

// Scroll bars move the view by the canvas's line steps (200 units down,
// 1200 across); a wheel notch toward the user is three line steps down, a
// notch away three up, and half notches add up before they scroll.
TEST_F(DesignView, ScrollsByScrollBarsAndTheWheel) {
  const struct {
    const char* what;
    uint32_t message;
    WPARAM wParam;
    int32_t dx, dy;
  } steps[] = {
      {"line down", WM_VSCROLL, 1, 0, 200},
      {"line up", WM_VSCROLL, 0, 0, -200},
      {"line right", WM_HSCROLL, 1, 1200, 0},
      {"line left", WM_HSCROLL, 0, -1200, 0},
      {"notch toward the user", WM_MOUSEWHEEL, Wheel(-120), 0, 600},
      {"notch away", WM_MOUSEWHEEL, Wheel(120), 0, -600},
      {"half a notch", WM_MOUSEWHEEL, Wheel(-60), 0, 0},
      {"the other half", WM_MOUSEWHEEL, Wheel(-60), 0, 600},
      {"two notches away", WM_MOUSEWHEEL, Wheel(240), 0, -1200},
  };
  // Start away from the top left, so that every step can move.
  SendMessage(window_, WM_VSCROLL, 1, 0);
  SendMessage(window_, WM_VSCROLL, 1, 0);
  SendMessage(window_, WM_VSCROLL, 1, 0);
  SendMessage(window_, WM_VSCROLL, 1, 0);
  ASSERT_EQ(view_->scrollY, 800) << "the sample's sheet is taller than the view";
  for (const auto& s : steps) {
    const int32_t x = view_->scrollX, y = view_->scrollY;
    EXPECT_EQ(SendMessage(window_, s.message, s.wParam, 0), 0) << s.what;
    EXPECT_EQ(view_->scrollX - x, s.dx) << s.what;
    EXPECT_EQ(view_->scrollY - y, s.dy) << s.what;
  }
}

// WM_PAINT reaches the canvas's view paint, which runs the selection blink
// exactly while objects are selected.
TEST_F(DesignView, PaintsThroughTheCanvas) {
  view_->selectedCount = 1;
  EXPECT_EQ(SendMessage(window_, WM_PAINT, 0, 0), 0);
  EXPECT_EQ(view_->blinkTimer, 102u);
  view_->selectedCount = 0;
  SendMessage(window_, WM_PAINT, 0, 0);
  EXPECT_EQ(view_->blinkTimer, 0u);
  EXPECT_EQ(view_->dcHolds, 0) << "the message's context reference is given back";
}

// Tool commands and their strip buttons switch the tool mode; the creating
// tools take the mouse, the editing and pointer tools do not. The window
// kind query is answered by the document dispatcher (2) before the view's.
TEST_F(DesignView, CarriesOutToolCommandsDownTheRoute) {
  const struct {
    uint32_t id;
    int32_t mode;
    bool capture;
  } cases[] = {
      {497, 5, false}, {496, 1, false}, {21014, 5, false}, {545, 6, true}, {21009, 12, true},
      {551, 10, false}, {567, 18, false}, {487, 9, true}, {21013, 1, false},
  };
  for (const auto& c : cases) {
    if (gxGetCapture()) gxReleaseCapture();
    SendMessage(window_, WM_COMMAND, c.id, 0);
    EXPECT_EQ(view_->toolMode, c.mode) << c.id;
    EXPECT_EQ(gxGetCapture() == window_, c.capture) << c.id;
  }
  EXPECT_EQ(SendMessage(window_, WM_COMMAND, 333, 0), 2);
  EXPECT_EQ(SendMessage(window_, WM_COMMAND, 0xFFFF, -1), 0) << "an unknown command";
}

// While the board is minimised only the commands a minimised window offers
// go on: the pointer tool does not.
TEST_F(DesignView, TakesOnlyTheListedCommandsWhileMinimised) {
  SendMessage(window_, WM_COMMAND, 496, 0);
  ASSERT_EQ(view_->toolMode, 1);
  ShowWindow(board_, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(board_));
  SendMessage(window_, WM_COMMAND, 497, 0);
  EXPECT_EQ(view_->toolMode, 1);
  ShowWindow(board_, SW_RESTORE);
  SendMessage(window_, WM_COMMAND, 497, 0);
  EXPECT_EQ(view_->toolMode, 5);
}

// A click of the pointer tool on an object selects it; the button takes
// the mouse until it is released; Escape from the text tool returns to the
// pointer, and a right click in a creating tool does too.
TEST_F(DesignView, HandsMouseAndKeysToTheToolMode) {
  SendMessage(window_, WM_COMMAND, 497, 0);
  POINT centre{};
  OBJECTSTR* object = LoneObject(&centre);
  ASSERT_NE(object, nullptr) << "the sample shows an object in the view";
  // Clicks select among the objects of the current design.
  view_->layout = object->layout;
  view_->block = object->block;
  view_->design = object->design;
  SendMessage(window_, WM_LBUTTONDOWN, 0, Point(centre.x, centre.y));
  EXPECT_EQ(gxGetCapture(), window_);
  SendMessage(window_, WM_LBUTTONUP, 0, Point(centre.x, centre.y));
  EXPECT_FALSE(gxGetCapture());
  EXPECT_EQ(view_->selectedCount, 1);
  EXPECT_EQ(view_->currentObject, object);
  EXPECT_EQ(viewDragState()->trackingKind, TRACK_IDLE);

  SendMessage(window_, WM_COMMAND, 496, 0);
  SendMessage(window_, kMsgKey, 0, static_cast<LPARAM>(27) << 16);
  EXPECT_EQ(view_->toolMode, 5);
  SendMessage(window_, WM_COMMAND, 553, 0);
  ASSERT_EQ(view_->toolMode, 12);
  SendMessage(window_, WM_RBUTTONDOWN, 0, Point(5, 5));
  EXPECT_EQ(view_->toolMode, 5);
}

// Mouse and key messages at the edges of the coordinate range, and keys
// during a drag, do no harm.
TEST_F(DesignView, TakesOutOfRangePointsAndKeysDuringADrag) {
  for (int32_t mode : {497, 496, 545}) {
    SendMessage(window_, WM_COMMAND, mode, 0);
    for (LPARAM p : {Point(-32768, -32768), Point(32767, 32767), Point(0, -1), Point(-1, 0)}) {
      SendMessage(window_, WM_MOUSEMOVE, 0, p);
      SendMessage(window_, WM_LBUTTONDOWN, 0x000C, p);
      SendMessage(window_, kMsgKey, 0, static_cast<LPARAM>(0x125) << 16);  // Shift+Left while pressed
      SendMessage(window_, WM_MOUSEMOVE, 1, p);
      SendMessage(window_, WM_LBUTTONUP, 0, p);
      SendMessage(window_, WM_LBUTTONDBLCLK, 0, p);
      SendMessage(window_, WM_RBUTTONDOWN, 0, p);
      SendMessage(window_, WM_CHAR, 0xFFFFFFFF, 0);
    }
  }
  EXPECT_EQ(viewDragState()->trackingKind, TRACK_IDLE);
  EXPECT_TRUE(IsWindow(window_));
}

// Activation shows the selection and deactivation hides it; a caret is
// hidden only from a view that has the focus, and showing twice draws once.
TEST_F(DesignView, ShowsTheSelectionWithActivation) {
  SendMessage(window_, WM_MDIACTIVATE, 0, static_cast<LPARAM>(board_.id));
  EXPECT_EQ(view_->active, 1);
  SendMessage(window_, WM_MDIACTIVATE, 0, 0);
  EXPECT_EQ(view_->active, 0);

  view_->toolMode = 1;
  view_->selectionMode = 0;
  view_->focus = 0;
  winShowSelection(view_, 1);
  const GXTESTCARET shown = gxTestCaret();
  winShowSelection(view_, 0);
  const GXTESTCARET kept = gxTestCaret();
  EXPECT_EQ(kept.exists, shown.exists) << "no focus: the caret stays";
  EXPECT_EQ(view_->selectionShown, 0);
  view_->focus = 1;
  winShowSelection(view_, 0);
  EXPECT_FALSE(gxTestCaret().exists && gxTestCaret().owner == window_);
}

}  // namespace
