// Input of the design view of a real board tree: mouse messages in the
// rotation tool (18) turn a picture by its corner, move it by its body, and
// a press on empty space goes on as the pointer tool's rubber band; an
// input-method composition follows the focus and its text replaces the
// selected range.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "canvas/objects.h"
#include "canvas/objselect.h"
#include "canvas/objtrack.h"
#include "canvas/objtypes.h"
#include "canvas/paint.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/view.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/ime.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "text/editscript.h"
#include "text/layout.h"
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

constexpr uint32_t kCmdRotationTool = 567, kCmdPointerTool = 497, kCmdFrameTool = 545;
constexpr uint32_t kMsgKey = 1125;

LPARAM Point(POINT p) { return MAKELPARAM(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y)); }

class DesignInput : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    if (!gxClassExists(WIN_BOARD_CLASS)) winRegisterBoardClass(nullptr);
    GXWNDCLASS frame{0, winViewFrameProc, 3, nullptr, u"KVE_BCPX"};
    GXWNDCLASS view{0, winViewWindowProc, 1, nullptr, u"BCPXCHILD"};
    if (!gxClassExists(frame.className)) gxRegisterClass(&frame);
    if (!gxClassExists(view.className)) gxRegisterClass(&view);
    ASSERT_TRUE(gxCfgOpen(u"KVDESIGNINPUTTEST"));
    ASSERT_EQ(winInitDesignShell(nullptr, nullptr), 1);
    client_ = gxTestCreateMdiClient(HWND(), nullptr);
    ASSERT_TRUE(client_);
    const std::u16string sample = kvos::ToUtf16(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd");
    board_ = winNewDocWindow(nullptr, sample.c_str(), nullptr, 0);
    ASSERT_TRUE(board_);
    // The view the points below were chosen in: the board's client less
    // its panels, bars, the folder's tab row and margins.
    MoveWindow(board_, 0, 0, 1200, 1020, 1);
    SendMessage(board_, WM_SIZE, 0, MAKELPARAM(1200, 1020));
    DOCWINSTR* record = winGetDocWin(board_);
    ASSERT_NE(record, nullptr);
    view_ = record->view;
    window_ = record->designView;
    ASSERT_NE(view_, nullptr);
    ASSERT_TRUE(window_);
    txtFormatStoreFully(view_->document->mainText, view_, 0);
    gxClearUndo(nullptr);
  }
  void TearDown() override {
    gxClearUndo(nullptr);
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
  // Device and design points of the view's current page.
  POINT ToDevice(POINT p) {
    HDC dc = winGetViewDC(view_);
    EXPECT_EQ(viewSetupPageDC(nullptr, view_, view_->currentPage, dc), 1);
    gxLPtoDP(dc, &p, 1);
    winReleaseViewDC(view_);
    return p;
  }
  POINT ToDesign(POINT p) {
    HDC dc = winGetViewDC(view_);
    EXPECT_EQ(viewSetupPageDC(nullptr, view_, view_->currentPage, dc), 1);
    gxDPtoLP(dc, &p, 1);
    winReleaseViewDC(view_);
    return p;
  }
  // A picture of 100 x 100 pixels with its top-left corner at the device
  // point, in front of the current page's objects and of the view's
  // current design.
  PICTURESTR* Picture(POINT device) {
    const POINT a = ToDesign(device);
    const POINT b = ToDesign(POINT{device.x + 100, device.y + 100});
    auto* p = static_cast<PICTURESTR*>(objAllocate(view_->document, OBJ_PICTURE));
    if (!p) return nullptr;
    p->x = a.x;
    p->y = a.y;
    p->width = b.x - a.x;
    p->height = b.y - a.y;
    p->page = view_->currentPage;
    p->design = view_->design;
    p->block = view_->block;
    p->layout = view_->layout;
    PAGESTR* page = objPageRecord(view_->document, view_->currentPage);
    p->next = page->firstObject;
    if (p->next) p->next->previous = p;
    page->firstObject = p;
    return p;
  }
  void Drag(POINT from, POINT to) {
    SendMessage(window_, WM_LBUTTONDOWN, 1, Point(from));
    const POINT mid{(from.x + to.x) / 2, (from.y + to.y) / 2};
    SendMessage(window_, WM_MOUSEMOVE, 1, Point(mid));
    SendMessage(window_, WM_MOUSEMOVE, 1, Point(to));
    SendMessage(window_, WM_LBUTTONUP, 0, Point(to));
  }
  HWND client_, board_, window_;
  VIEWSTR* view_ = nullptr;
};

TEST_F(DesignInput, CornersTurnTheBodyMovesAndEmptySpaceSelects) {
  SendMessage(window_, WM_COMMAND, kCmdRotationTool, 0);
  ASSERT_EQ(view_->toolMode, 18);
  PICTURESTR* pic = Picture(POINT{300, 300});
  ASSERT_NE(pic, nullptr);
  // The top-right corner dragged down to the bottom-right one: a quarter
  // turn about the centre, the tool kept.
  Drag(POINT{400, 300}, POINT{400, 400});
  EXPECT_FALSE(gxGetCapture());
  EXPECT_EQ(viewDragState()->trackingKind, TRACK_IDLE);
  EXPECT_EQ(view_->currentObject, pic);
  EXPECT_NEAR(objGetRotation(pic), 9000, 150);
  EXPECT_EQ(view_->toolMode, 18);
  // Undo puts the picture back unturned (as a copy in its place).
  gxUndo(nullptr);
  PAGESTR* page = objPageRecord(view_->document, view_->currentPage);
  pic = static_cast<PICTURESTR*>(page->firstObject);
  ASSERT_EQ(pic->type, OBJ_PICTURE);
  EXPECT_EQ(objGetRotation(pic), 0);
  // Undoing an object edit switches the view to the object tool; the
  // rotation tool is chosen again for the next drag.
  EXPECT_EQ(view_->toolMode, 5);
  SendMessage(window_, WM_COMMAND, kCmdRotationTool, 0);
  ASSERT_EQ(view_->toolMode, 18);

  // The body dragged by 60 pixels right and 40 down: moved, not turned.
  const int32_t x = pic->x, y = pic->y;
  Drag(POINT{350, 350}, POINT{410, 390});
  EXPECT_EQ(objGetRotation(pic), 0);
  const POINT moved = ToDevice(POINT{pic->x, pic->y});
  const POINT was = ToDevice(POINT{x, y});
  EXPECT_NEAR(moved.x - was.x, 60, 1);
  EXPECT_NEAR(moved.y - was.y, 40, 1);
  EXPECT_EQ(view_->toolMode, 18);

  // A press on empty space (above the page's top, inside the window) is
  // the pointer tool's: the tool switches and the selection is cleared.
  POINT empty = ToDevice(POINT{0, 0});
  empty.y = std::max<int32_t>(2, empty.y - 20);
  empty.x = std::max<int32_t>(2, empty.x - 20);
  Drag(empty, POINT{empty.x + 5, empty.y + 5});
  EXPECT_EQ(view_->toolMode, 5);
  EXPECT_EQ(view_->selectedCount, 0);
  EXPECT_FALSE(gxGetCapture());
  EXPECT_EQ(viewDragState()->trackingKind, TRACK_IDLE);
}

// The view takes composed text while it has the focus; a composition that
// starts over a selected range deletes the range first, and the composed
// characters (arriving as characters) take its place.
TEST_F(DesignInput, CompositionFollowsTheFocusAndReplacesTheRange) {
  SendMessage(window_, WM_SETFOCUS, 0, 0);
  EXPECT_EQ(gxGetIMEFocusWnd(), window_);
  SendMessage(window_, WM_KILLFOCUS, 0, 0);
  EXPECT_FALSE(gxGetIMEFocusWnd());
  SendMessage(window_, WM_SETFOCUS, 0, 0);
  // A frame drawn with the frame tool takes the typing; it is drawn inside
  // the sample's design cell (6600 to 12175 on both axes), the only place
  // a new object may stand.
  SendMessage(window_, WM_COMMAND, kCmdPointerTool, 0);
  SendMessage(window_, WM_COMMAND, kCmdFrameTool, 0);
  const POINT a = ToDevice(POINT{6800, 6800}), b = ToDevice(POINT{10400, 8000});
  SendMessage(window_, WM_LBUTTONDOWN, 1, Point(a));
  SendMessage(window_, WM_MOUSEMOVE, 1, Point(b));
  SendMessage(window_, WM_LBUTTONUP, 0, Point(b));
  ASSERT_EQ(view_->toolMode, 1);
  ASSERT_NE(view_->editStore, nullptr);
  for (char16_t c : std::u16string(u"abcd")) SendMessage(window_, WM_CHAR, c, 0);
  // Shift+Left twice selects "cd".
  SendMessage(window_, kMsgKey, 0, static_cast<LPARAM>(0x125) << 16);
  SendMessage(window_, kMsgKey, 0, static_cast<LPARAM>(0x125) << 16);
  ASSERT_EQ(view_->selectionMode, 1);
  SendMessage(window_, WM_IME_STARTCOMPOSITION, 0, 0);
  EXPECT_EQ(view_->selectionMode, 0);
  for (char16_t c : std::u16string(u"\u00E9\u00E8")) SendMessage(window_, WM_CHAR, c, 0);
  const std::string dump = txtDumpEditState(view_);
  EXPECT_EQ(dump.substr(0, dump.find('\n')), "text: |ab\\u00E9\\u00E8||");
  // A composition at a caret deletes nothing.
  SendMessage(window_, WM_IME_STARTCOMPOSITION, 0, 0);
  SendMessage(window_, WM_CHAR, u'z', 0);
  const std::string after = txtDumpEditState(view_);
  EXPECT_EQ(after.substr(0, after.find('\n')), "text: |ab\\u00E9\\u00E8z||");
  SendMessage(window_, WM_KILLFOCUS, 0, 0);
  EXPECT_FALSE(gxGetIMEFocusWnd());
}

}  // namespace
