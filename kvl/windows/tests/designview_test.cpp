// The design view window of a real board tree: paint, scroll, wheel, mouse,
// key and command messages sent to the view window reach the canvas, the
// text engine and the command dispatchers the way a desktop delivers them,
// and the selection display follows activation.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "canvas/viewscroll.h"
#include "data/fields.h"
#include "text/layout.h"
#include "text/charsel.h"
#include "text/parasel.h"
#include "text/textenter.h"
#include "text/textedit.h"
#include "text/fmtstrip.h"

#include "canvas/objects.h"
#include "canvas/objhit.h"
#include "canvas/objselect.h"
#include "canvas/objtrack.h"
#include "canvas/paint.h"
#include "canvas/shapecreate.h"
#include "designs/designs.h"
#include "stocks/layoutgeom.h"
#include "doc/designfile.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/objmarks.h"
#include "doc/designrows.h"
#include "doc/fmttables.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/view.h"
#include "gxwin/frameui.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/menustate.h"
#include "gxwin/wheel.h"
#include "kvos/utf.h"
#include "windows/board.h"
#include "windows/docframe.h"
#include "windows/docrec.h"
#include "windows/docwindow.h"
#include "windows/fieldname.h"
#include "windows/pagewin.h"
#include "windows/shell.h"
#include "windows/shellstate.h"
#include "windows/toolmode.h"
#include "windows/viewinput.h"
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
    const std::u16string sample = kvos::ToUtf16(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd");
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
  // The sample's design cell (its label) covers 6600 to 12175 on both axes
  // of its page, and new objects may only be drawn inside it: the drawing
  // tests give their points from a corner this far inside the page and
  // place them with InCell.
  static constexpr int32_t kIn = 5600;
  POINT InCell(int32_t page, int32_t x, int32_t y) { return ToDevice(page, x + kIn, y + kIn); }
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
  // A device point of the view's window over the current page where no
  // object of the view's current design lies.
  POINT EmptyPoint() {
    RECT client{};
    GetClientRect(window_, &client);
    HDC dc = winGetViewDC(view_);
    EXPECT_TRUE(dc);
    POINT found{-1, -1};
    for (int32_t y = client.bottom / 8; y < client.bottom && found.x < 0; y += client.bottom / 8)
      for (int32_t x = client.right / 8; x < client.right && found.x < 0; x += client.right / 8)
        if (txtPageFromViewY(view_, y) == view_->currentPage && !objUnderMouse(view_, x, y, 0)) found = POINT{x, y};
    winReleaseViewDC(view_);
    EXPECT_GE(found.x, 0) << "the page shows a place without objects";
    return found;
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
  // In sheet view the whole sheet scrolls (label view holds the view on
  // the current label, which fits). At 100 % every step is a whole number
  // of pixels, so the view lands on it exactly. Start away from where the
  // view stands, so that every step can move.
  SendMessage(window_, WM_COMMAND, 137, 0);
  SendMessage(window_, WM_COMMAND, 480, 0);
  ASSERT_EQ(view_->zoom, 1200);
  const int32_t start = view_->scrollY;
  SendMessage(window_, WM_VSCROLL, 1, 0);
  SendMessage(window_, WM_VSCROLL, 1, 0);
  SendMessage(window_, WM_VSCROLL, 1, 0);
  SendMessage(window_, WM_VSCROLL, 1, 0);
  ASSERT_EQ(view_->scrollY, start + 800) << "the sample's sheet is taller than the view";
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

// The pointer resting in the pointer tool shows what a press would do:
// over the selected object the move cursor and its prompt, beside it the
// tool's arrow and the select prompt; with nothing selected the arrow;
// with two selected, over either of them the move cursor.
TEST_F(DesignView, ThePointerAtRestShowsWhatAPressWouldDo) {
  SendMessage(window_, WM_COMMAND, 497, 0);
  POINT centre{};
  OBJECTSTR* object = LoneObject(&centre);
  ASSERT_NE(object, nullptr) << "the sample shows an object in the view";
  view_->layout = object->layout;
  view_->block = object->block;
  view_->design = object->design;
  const POINT empty = EmptyPoint();
  // A second object of the same design, away from both points.
  OBJECTSTR* other = nullptr;
  for (OBJECTSTR* o = objPageRecord(view_->document, view_->currentPage)->firstObject; o && !other; o = o->next)
    if (o != object && o->design == object->design && o->block == object->block &&
        objUnderMouse(view_, centre.x, centre.y, 0) != o && objUnderMouse(view_, empty.x, empty.y, 0) != o)
      other = o;
  ASSERT_NE(other, nullptr) << "the label holds a second object";
  const char16_t* kMove = u"Click and drag to move object(s), Double click to edit object";
  const char16_t* kSelect = u"Click or drag to select object(s)";
  const uint32_t kMoveCursor = 2097, kArrow = GX_IDC_ARROW;
  const struct {
    const char* what;
    std::vector<OBJECTSTR*> selected;
    POINT at;
    uint32_t cursor;
    const char16_t* status;  // null: not told
  } cases[] = {
      {"over the selected object", {object}, centre, kMoveCursor, kMove},
      {"beside the selected object", {object}, empty, kArrow, kSelect},
      {"nothing selected", {}, centre, kArrow, nullptr},
      {"two selected, over one", {other, object}, centre, kMoveCursor, kMove},
      {"two selected, beside both", {other, object}, empty, kArrow, kSelect},
  };
  for (const auto& c : cases) {
    viewSelectObject(view_, nullptr, 0);
    for (size_t i = 0; i < c.selected.size(); ++i) viewSelectObject(view_, c.selected[i], i > 0 ? 1 : 0);
    ASSERT_EQ(view_->selectedCount, static_cast<int32_t>(c.selected.size())) << c.what;
    // Something else shown before the move.
    gxSetCursor(gxLoadCursor(gxGetAppRes(), 2136));
    winSetStatusText(u"before");
    SendMessage(window_, WM_MOUSEMOVE, 0, Point(c.at.x, c.at.y));
    EXPECT_EQ(gxCursorId(gxGetCursor()), c.cursor) << c.what;
    if (c.status) { EXPECT_EQ(std::u16string(winStatusText()), c.status) << c.what; }
    EXPECT_EQ(view_->selectedCount, static_cast<int32_t>(c.selected.size())) << c.what << ": resting selects nothing";
  }
}

// The drawing tools drag out a rectangle with the mouse and make the shape
// of it on release: the rectangle is the same whichever corner the drag
// starts from, a line keeps the direction it was drawn in, the new object
// heads its page's list and is selected, and the tool returns to the
// pointer it was chosen from.
TEST_F(DesignView, DrawsShapesWithTheDrawingTools) {
  const int32_t page = view_->currentPage;
  // Design units of one device pixel at the view's zoom: the tolerance of a
  // point that went through the device and back.
  const POINT origin = ToDevice(page, 0, 0), far = ToDevice(page, 12000, 12000);
  ASSERT_GT(far.x, origin.x);
  const int32_t slack = 12000 / (far.x - origin.x) + 1;
  const struct {
    const char* what;
    uint32_t command;
    POINT from, to;  // design units of the page
    uint8_t type;
    uint32_t flips;
    int16_t radius;
  } cases[] = {
      {"rectangle, top left to bottom right", 553, {1200, 1200}, {3600, 2400}, OBJ_RECTANGLE, 0, 0},
      {"ellipse, bottom right to top left", 555, {3600, 2400}, {1200, 1200}, OBJ_ELLIPSE, 0, 0},
      {"rounded rectangle", 554, {1200, 2400}, {3600, 1200}, OBJ_RECTANGLE, 0, 300},
      {"line, right to left and upwards", 552, {3600, 2400}, {1200, 1200}, OBJ_LINE, OF_TYPE_8000 | OF_TYPE_2000, 0},
      {"line, left to right and downwards", 552, {1200, 1200}, {3600, 2400}, OBJ_LINE, 0, 0},
  };
  for (const auto& c : cases) {
    SendMessage(window_, WM_COMMAND, 497, 0);
    SendMessage(window_, WM_COMMAND, c.command, 0);
    const POINT a = InCell(page, c.from.x, c.from.y), b = InCell(page, c.to.x, c.to.y);
    SendMessage(window_, WM_LBUTTONDOWN, 1, Point(a.x, a.y));
    ASSERT_EQ(viewDragState()->trackingKind, TRACK_PRESSED) << c.what;
    SendMessage(window_, WM_MOUSEMOVE, 1, Point((a.x + b.x) / 2, (a.y + b.y) / 2));
    SendMessage(window_, WM_MOUSEMOVE, 1, Point(b.x, b.y));
    SendMessage(window_, WM_LBUTTONUP, 0, Point(b.x, b.y));
    EXPECT_EQ(viewDragState()->trackingKind, TRACK_IDLE) << c.what;
    EXPECT_FALSE(gxGetCapture()) << c.what;
    EXPECT_EQ(view_->toolMode, 5) << c.what;
    OBJECTSTR* o = objPageRecord(view_->document, page)->firstObject;
    ASSERT_NE(o, nullptr) << c.what;
    ASSERT_EQ(o->type, c.type) << c.what;
    EXPECT_EQ(view_->currentObject, o) << c.what;
    EXPECT_EQ(view_->selectedCount, 1) << c.what;
    EXPECT_EQ(o->page, page) << c.what;
    const int32_t left = std::min(c.from.x, c.to.x) + kIn, right = std::max(c.from.x, c.to.x) + kIn;
    const int32_t top = std::min(c.from.y, c.to.y) + kIn, bottom = std::max(c.from.y, c.to.y) + kIn;
    if (c.type == OBJ_LINE) {
      // The pen of a fresh start is 17 units wide; the ends are where the
      // drag began and ended.
      EXPECT_EQ(static_cast<LINEOBJSTR*>(o)->word, 17) << c.what;
      EXPECT_EQ(o->flags & (OF_TYPE_8000 | OF_TYPE_2000), c.flips) << c.what;
      POINT ends[2];
      objGetLineEndpoints(o, ends);
      EXPECT_NEAR(ends[0].x, c.from.x + kIn, slack) << c.what;
      EXPECT_NEAR(ends[0].y, c.from.y + kIn, slack) << c.what;
      EXPECT_NEAR(ends[1].x, c.to.x + kIn, slack) << c.what;
      EXPECT_NEAR(ends[1].y, c.to.y + kIn, slack) << c.what;
    } else {
      // The dragged area is drawn inside margins of 120 units, filled solid.
      auto* shape = static_cast<SHAPEOBJSTR*>(o);
      EXPECT_EQ(o->marginLeft, 120) << c.what;
      EXPECT_NEAR(o->x + o->marginLeft, left, slack) << c.what;
      EXPECT_NEAR(o->y + o->marginTop, top, slack) << c.what;
      EXPECT_NEAR(o->x + o->width - o->marginRight, right, slack) << c.what;
      EXPECT_NEAR(o->y + o->height - o->marginBottom, bottom, slack) << c.what;
      EXPECT_EQ(shape->fill.kind, 1) << c.what;
      EXPECT_EQ(shape->fill.value1, 100) << c.what;
      EXPECT_EQ(shape->radiusX, c.radius) << c.what;
      EXPECT_EQ(shape->radiusY, c.radius) << c.what;
    }
  }
}

// The text-frame tool drags out a frame and leaves the caret in it: the
// frame heads its page's list over the dragged area, is selected, the view
// is in the text tool and typed keys go into the frame's text. Undo takes
// the new frame away again.
TEST_F(DesignView, DrawsATextFrameWithTheFrameTool) {
  const int32_t page = view_->currentPage;
  const POINT origin = ToDevice(page, 0, 0), far = ToDevice(page, 12000, 12000);
  ASSERT_GT(far.x, origin.x);
  const int32_t slack = 12000 / (far.x - origin.x) + 1;
  auto drag = [&](POINT from, POINT to) {
    SendMessage(window_, WM_COMMAND, 497, 0);
    SendMessage(window_, WM_COMMAND, 545, 0);
    const POINT a = InCell(page, from.x, from.y), b = InCell(page, to.x, to.y);
    SendMessage(window_, WM_LBUTTONDOWN, 1, Point(a.x, a.y));
    SendMessage(window_, WM_MOUSEMOVE, 1, Point(b.x, b.y));
    SendMessage(window_, WM_LBUTTONUP, 0, Point(b.x, b.y));
  };
  OBJECTSTR* const head = objPageRecord(view_->document, page)->firstObject;
  drag({3600, 2400}, {1200, 1200});
  OBJECTSTR* o = objPageRecord(view_->document, page)->firstObject;
  ASSERT_NE(o, head);
  ASSERT_EQ(o->type, OBJ_TEXTFRAME);
  auto* f = static_cast<TEXTFRAMESTR*>(o);
  EXPECT_EQ(o->page, page);
  EXPECT_NEAR(o->x + f->content.x, 1200 + kIn, slack);
  EXPECT_NEAR(o->y + f->content.y, 1200 + kIn, slack);
  EXPECT_NEAR(f->content.width, 2400, 2 * slack);
  EXPECT_NEAR(f->content.height, 1200, 2 * slack);
  EXPECT_EQ(view_->toolMode, 1);
  EXPECT_EQ(view_->currentObject, o);
  EXPECT_EQ(view_->editStore, f->store);
  // Characters come as WM_CHAR, the space as its key (message 1125, the
  // virtual key in bits 16 to 23).
  SendMessage(window_, WM_CHAR, u'H', 0);
  SendMessage(window_, WM_CHAR, u' ', 0);
  SendMessage(window_, 1125, 0, static_cast<LPARAM>(0x20) << 16);
  SendMessage(window_, WM_CHAR, u'i', 0);
  ASSERT_NE(f->store->first, nullptr);
  EXPECT_EQ(std::u16string(f->store->first->text, f->store->first->length), u"H i");

  // The typed text formatted through the view's commands: the Character
  // dialog (answered from a script) makes it bold at 14 points, the
  // italic command slants it, and undo takes the slant back.
  txtFrameEnterText(view_, f, TXTDIR_NEXT);
  ASSERT_TRUE(gxScriptAdd("dialog 2022: set 4 1; set 2 14; ok"));
  SendMessage(window_, WM_COMMAND, 507, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  FMTSUMMARYSTR summary;
  txtGetSelectionCharFormat(view_->document, view_, &summary);
  EXPECT_EQ(summary.chars.attributes & CF_WEIGHT, 7);
  EXPECT_EQ(summary.chars.size, 233);
  EXPECT_EQ(summary.chars.attributes & CF_ITALIC, 0);
  SendMessage(window_, WM_COMMAND, 511, 0);
  txtGetSelectionCharFormat(view_->document, view_, &summary);
  EXPECT_EQ(summary.chars.attributes & CF_ITALIC, CF_ITALIC);
  EXPECT_EQ(gxUndo(nullptr), 1);
  txtFormatStoreFully(f->store, view_, 0);
  txtFrameEnterText(view_, f, TXTDIR_NEXT);
  txtGetSelectionCharFormat(view_->document, view_, &summary);
  EXPECT_EQ(summary.chars.attributes & CF_ITALIC, 0);
  EXPECT_EQ(summary.chars.attributes & CF_WEIGHT, 7);
  // The Paragraph dialog through 514 centres the frame's paragraph.
  ASSERT_TRUE(gxScriptAdd("dialog 2021: set 7 3; ok"));
  SendMessage(window_, WM_COMMAND, 514, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  const PARAFMTSTR& centred = view_->document->paraFormats.entries[f->store->first->paraFormat];
  EXPECT_EQ(centred.flags & PF_ALIGN_BITS, 2);

  // A second frame, taken back by undo before anything is typed.
  drag({1200, 3600}, {3600, 4800});
  OBJECTSTR* second = objPageRecord(view_->document, page)->firstObject;
  ASSERT_NE(second, o);
  ASSERT_EQ(second->type, OBJ_TEXTFRAME);
  EXPECT_EQ(gxUndo(nullptr), 1);
  EXPECT_EQ(objPageRecord(view_->document, page)->firstObject, o);
  gxClearUndo(nullptr);
}

// A drawing tool makes nothing of a click without a drag, of a release
// without a press, or of a press beside the page, and the tool still ends
// in the family it was chosen from.
TEST_F(DesignView, DrawsNothingWithoutADrag) {
  const int32_t page = view_->currentPage;
  const POINT p = InCell(page, 1200, 1200);
  auto count = [&] {
    int32_t n = 0;
    for (OBJECTSTR* o = objPageRecord(view_->document, page)->firstObject; o; o = o->next) ++n;
    return n;
  };
  const int32_t before = count();
  // A click in place: the tool was chosen from the text tool and returns
  // to it.
  SendMessage(window_, WM_COMMAND, 496, 0);
  SendMessage(window_, WM_COMMAND, 553, 0);
  SendMessage(window_, WM_LBUTTONDOWN, 1, Point(p.x, p.y));
  SendMessage(window_, WM_LBUTTONUP, 0, Point(p.x, p.y));
  EXPECT_EQ(count(), before);
  EXPECT_EQ(view_->toolMode, 1);
  EXPECT_EQ(viewDragState()->trackingKind, TRACK_IDLE);
  // A release alone.
  SendMessage(window_, WM_COMMAND, 497, 0);
  SendMessage(window_, WM_COMMAND, 555, 0);
  SendMessage(window_, WM_LBUTTONUP, 0, Point(p.x, p.y));
  EXPECT_EQ(count(), before);
  EXPECT_EQ(view_->toolMode, 14) << "the tool waits for its drag";
  EXPECT_EQ(winCreateObjectFromDrag(view_->document, view_, p.x, p.y, 14), 0);
  // A press left of the page goes back to the pointer.
  const POINT beside = ToDevice(page, -2400, 1200);
  SendMessage(window_, WM_LBUTTONDOWN, 1, Point(beside.x, beside.y));
  EXPECT_EQ(view_->toolMode, 5);
  EXPECT_FALSE(gxGetCapture());
  SendMessage(window_, WM_MOUSEMOVE, 1, Point(p.x, p.y));
  SendMessage(window_, WM_LBUTTONUP, 0, Point(p.x, p.y));
  EXPECT_EQ(count(), before);
  EXPECT_EQ(viewDragState()->trackingKind, TRACK_IDLE);
}

// The other drawing tools end their drag the same way: the rectangle is
// left normalised in the drag state with its page for the tool's owner
// (picture, zoom, text effect, OLE object, barcode), and the tool returns
// to the family it was chosen from; with the keep-tool option on, every
// tool but the zoom stays. The text effect and barcode tools make their
// objects; the OLE tool says it cannot make an object (no server on this
// system); the others make none.
TEST_F(DesignView, EndsTheOtherDrawingToolsDragsForTheirOwners) {
  const int32_t page = view_->currentPage;
  auto count = [&] {
    int32_t n = 0;
    for (OBJECTSTR* o = objPageRecord(view_->document, page)->firstObject; o; o = o->next) ++n;
    return n;
  };
  const int32_t before = count();
  const POINT origin = ToDevice(page, 0, 0), far = ToDevice(page, 12000, 12000);
  ASSERT_GT(far.x, origin.x);
  const int32_t slack = 12000 / (far.x - origin.x) + 1;
  const struct {
    uint32_t command;
    int8_t tool;
    uint32_t family;  // the tool chosen before it
    int32_t keep;     // the keep-tool option
    int8_t after;
  } cases[] = {
      {546, 8, 497, 0, 5},   {546, 8, 496, 0, 1},   {546, 8, 497, 1, 8},
      {487, 9, 497, 0, 5},   {487, 9, 496, 1, 1},   {487, 9, 497, 1, 5},
      {557, 15, 496, 0, 1},  {557, 15, 497, 1, 15},
      {558, 20, 497, 0, 5},  {558, 20, 497, 1, 20},
      {568, 22, 496, 0, 1},  {568, 22, 497, 1, 22},
  };
  const int32_t kept = winShell()->keepDrawingTool;
  const int32_t zoom = view_->zoom, scrollX = view_->scrollX, scrollY = view_->scrollY;
  int32_t made = 0;
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.command) + " from " + std::to_string(c.family) + " keep " +
                             std::to_string(c.keep);
    winShell()->keepDrawingTool = c.keep;
    SendMessage(window_, WM_COMMAND, c.family, 0);
    SendMessage(window_, WM_COMMAND, c.command, 0);
    ASSERT_EQ(view_->toolMode, c.tool) << what;
    // The picture tool asks for its file: cancelled, nothing is made.
    if (c.tool == 8) gxScriptAdd("dialog 2117: cancel");
    // The text effect tool opens the new effect's properties: confirmed
    // as they open.
    if (c.tool == 15) gxScriptAdd("dialog 2062: ok");
    // The OLE tool has no server to make its object with: it says so.
    if (c.tool == 20) gxScriptAdd("box 2498 -> 1");
    // Dragged from the bottom right to the top left.
    const POINT a = InCell(page, 3600, 2400), b = InCell(page, 1200, 1200);
    SendMessage(window_, WM_LBUTTONDOWN, 1, Point(a.x, a.y));
    ASSERT_EQ(viewDragState()->trackingKind, TRACK_PRESSED) << what;
    SendMessage(window_, WM_MOUSEMOVE, 1, Point(b.x, b.y));
    SendMessage(window_, WM_LBUTTONUP, 0, Point(b.x, b.y));
    const DRAGSTATESTR* g = viewDragState();
    EXPECT_EQ(g->trackingKind, TRACK_IDLE) << what;
    EXPECT_EQ(g->page, page) << what;
    EXPECT_NEAR(g->dragRect[0], 1200 + kIn, slack) << what;
    EXPECT_NEAR(g->dragRect[1], 1200 + kIn, slack) << what;
    EXPECT_NEAR(g->dragRect[2], 3600 + kIn, slack) << what;
    EXPECT_NEAR(g->dragRect[3], 2400 + kIn, slack) << what;
    EXPECT_FALSE(gxGetCapture()) << what;
    EXPECT_EQ(view_->toolMode, c.after) << what;
    // The text effect and barcode tools make their objects; the others
    // make nothing.
    if (c.command == 557 || c.command == 568) ++made;
    EXPECT_EQ(count(), before + made) << what;
    EXPECT_EQ(gxScriptPending(), 0u) << what << ": the picture tool asks for its file";
    // The zoom tool fitted the window to the dragged area; the next case
    // starts from the view as it was, with its corners inside the window.
    if (c.tool == 9) {
      mfSetZoom(view_->document, view_, view_->dc, zoom);
      viewScrollTo(view_, scrollX, scrollY, 0);
    }
  }
  winShell()->keepDrawingTool = kept;
}

// A double click on the edge of the frame being edited opens its
// properties (the frame dialog), one inside its text selects a word and
// opens nothing; in the pointer tool a double click on the selected frame
// opens its properties, and one beside every object opens nothing.
TEST_F(DesignView, DoubleClicksOpenTheObjectsPropertiesOrSelectAWord) {
  const int32_t page = view_->currentPage;
  SendMessage(window_, WM_COMMAND, 496, 0);
  SendMessage(window_, WM_COMMAND, 545, 0);
  const POINT a = InCell(page, 1200, 1200), b = InCell(page, 4800, 2400);
  SendMessage(window_, WM_LBUTTONDOWN, 1, Point(a.x, a.y));
  SendMessage(window_, WM_MOUSEMOVE, 1, Point(b.x, b.y));
  SendMessage(window_, WM_LBUTTONUP, 0, Point(b.x, b.y));
  OBJECTSTR* frame = objPageRecord(view_->document, page)->firstObject;
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->type, OBJ_TEXTFRAME);
  ASSERT_EQ(view_->toolMode, 1);
  for (char16_t c : std::u16string(u"Hello")) SendMessage(window_, WM_CHAR, c, 0);
  const POINT edge = InCell(page, 1200, 1800), inside = InCell(page, 1500, 1400);
  const struct {
    const char* what;
    uint32_t tool;  // 0: as it is
    POINT at;
    uint32_t keys;
    bool dialog;
  } cases[] = {
      {"the edited frame's edge", 0, edge, 0, true},
      {"inside its text", 0, inside, 0, false},
      {"the selected frame in the pointer tool", 497, inside, 0, true},
      {"with Shift and Ctrl", 0, inside, WIN_MK_SHIFT | WIN_MK_CONTROL, true},
      {"beside every object", 0, EmptyPoint(), 0, false},
  };
  for (const auto& c : cases) {
    if (c.tool) {
      SendMessage(window_, WM_COMMAND, c.tool, 0);
      viewSelectObject(view_, frame, 0);
    }
    gxScriptClear();
    if (c.dialog) {
      ASSERT_TRUE(gxScriptAdd("dialog 2014: cancel"));
    }
    // As a desktop delivers a double click: press, release, the double
    // click, release.
    const LPARAM at = Point(c.at.x, c.at.y);
    SendMessage(window_, WM_LBUTTONDOWN, 1 | c.keys, at);
    SendMessage(window_, WM_LBUTTONUP, c.keys, at);
    SendMessage(window_, WM_LBUTTONDBLCLK, 1 | c.keys, at);
    SendMessage(window_, WM_LBUTTONUP, c.keys, at);
    EXPECT_EQ(gxScriptPending(), 0u) << c.what;
    EXPECT_EQ(gxScriptUnscripted(), 0) << c.what << ": no dialog was due";
    if (!c.dialog && view_->toolMode == 1) {
      EXPECT_EQ(view_->selectionMode, 1) << c.what << ": a word selected";
    }
  }
  gxClearUndo(nullptr);
}

// A double click on a field's value in the text being edited selects the
// whole field element and opens the Insert Field dialog on it (cancelled
// here); a double click on the text beside it still selects a word and
// opens nothing.
TEST_F(DesignView, DoubleClickOnAFieldSelectsTheWholeElement) {
  const int32_t page = view_->currentPage;
  SendMessage(window_, WM_COMMAND, 496, 0);
  SendMessage(window_, WM_COMMAND, 545, 0);
  // The sample's label is a disc: the frame lies across its upper half,
  // where the line has room between the rim and the hole.
  const POINT a = InCell(page, 1200, 2000), b = InCell(page, 6000, 3200);
  SendMessage(window_, WM_LBUTTONDOWN, 1, Point(a.x, a.y));
  SendMessage(window_, WM_MOUSEMOVE, 1, Point(b.x, b.y));
  SendMessage(window_, WM_LBUTTONUP, 0, Point(b.x, b.y));
  ASSERT_EQ(view_->toolMode, 1);
  for (char16_t c : std::u16string(u"Hello ")) SendMessage(window_, WM_CHAR, c, 0);
  // Insert Date at the caret, then a word after it.
  SendMessage(window_, WM_COMMAND, 420, 0);
  for (char16_t c : std::u16string(u" world")) SendMessage(window_, WM_CHAR, c, 0);
  TEXTSTORESTR* store = view_->editStore;
  ASSERT_NE(store, nullptr);
  PARAGRAPHSTR* p = store->first;
  ASSERT_NE(p, nullptr);
  // Where the layout put the field's value and the first word, on the page.
  auto centre = [&](bool field) {
    for (uint16_t q = 0; q < p->runCount; ++q) {
      const TEXTRUNSTR& r = p->runs[q];
      if (((r.flags & MRG_RUN_FIELD) != 0) != field || r.length == 0) continue;
      const LAYOUTENTRYSTR& e = store->layout[r.entry & TR_ENTRY_MASK];
      return ToDevice(page, e.left + r.x + (field ? r.width / 2 : 150), 2000 + kIn + 150);  // the frame's first line
    }
    ADD_FAILURE() << "no such piece";
    return POINT{0, 0};
  };
  // The element stands after the first word (and any format codes).
  uint32_t start = 0;
  while (start < p->length && p->text[start] != TC_FIELD) start += p->text[start] == TC_FORMAT ? 5 : 1;
  ASSERT_LT(start, p->length);
  std::u16string before;
  for (uint32_t i = 0; i < start; i += p->text[i] == TC_FORMAT ? 5 : 1)
    if (p->text[i] != TC_FORMAT) before += p->text[i];
  EXPECT_EQ(before.substr(0, 5), u"Hello");
  ASSERT_EQ(p->text[start + 2], MRG_FIELD_DATETIME);
  const uint32_t length = p->text[start + 1] + 6u;
  const struct {
    const char* what;
    POINT at;
    bool field;
  } cases[] = {
      {"on the date", centre(true), true},
      {"on the first word", centre(false), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gxScriptClear();
    if (c.field) { ASSERT_TRUE(gxScriptAdd("dialog 2133: cancel")); }
    const LPARAM at = Point(c.at.x, c.at.y);
    SendMessage(window_, WM_LBUTTONDOWN, 1, at);
    SendMessage(window_, WM_LBUTTONUP, 0, at);
    SendMessage(window_, WM_LBUTTONDBLCLK, 1, at);
    SendMessage(window_, WM_LBUTTONUP, 0, at);
    EXPECT_EQ(gxScriptPending(), 0u) << "the field's dialog opened";
    EXPECT_EQ(gxScriptUnscripted(), 0) << "no other dialog was due";
    EXPECT_EQ(view_->selectionMode, 1);
    const TEXTPOSSTR& anchor = view_->selEnds[SELEND_ANCHOR].position;
    const TEXTPOSSTR& caret = view_->selEnds[SELEND_CARET].position;
    const uint32_t low = std::min(anchor.offset, caret.offset), high = std::max(anchor.offset, caret.offset);
    if (c.field) {
      EXPECT_EQ(low, start);
      EXPECT_EQ(high, start + length);
      EXPECT_EQ(mrgSelectedFieldElement(view_), p->text + start);
    } else {
      // A word is selected as the text engine sees words; never the
      // field alone.
      EXPECT_LT(low, start);
      EXPECT_GT(high, low);
      EXPECT_EQ(mrgSelectedFieldElement(view_), nullptr);
    }
  }
  gxClearUndo(nullptr);
}

// A right click outside the selection moves it to the point first, then
// the context menu opens on the frame window at the screen point with
// right-button tracking; one inside the selection keeps it. An inactive
// view moves the selection but opens no menu; a right click in a drawing
// tool returns to the pointer without a menu, and one during a drag does
// nothing.
TEST_F(DesignView, RightClicksMoveTheSelectionAndOpenTheContextMenu) {
  SendMessage(window_, WM_MDIACTIVATE, 0, static_cast<LPARAM>(board_.id));
  ASSERT_EQ(view_->active, 1);
  SendMessage(window_, WM_COMMAND, 497, 0);
  POINT centre{};
  OBJECTSTR* object = LoneObject(&centre);
  ASSERT_NE(object, nullptr);
  view_->layout = object->layout;
  view_->block = object->block;
  view_->design = object->design;
  viewSelectObject(view_, nullptr, 0);
  const int32_t opened = gxTestLastPopup().count;

  SendMessage(window_, WM_RBUTTONDOWN, 0, Point(centre.x, centre.y));
  EXPECT_EQ(view_->currentObject, object);
  EXPECT_EQ(view_->selectedCount, 1);
  GXTESTPOPUP popup = gxTestLastPopup();
  EXPECT_EQ(popup.count, opened + 1);
  EXPECT_EQ(popup.flags, GX_POPUP_RIGHTBUTTON);
  EXPECT_EQ(popup.owner, mnhWndFrame);
  // The view lies right of and below the board's left panel and rulers:
  // the screen point is beyond the point in the view.
  EXPECT_GT(popup.x, centre.x);
  EXPECT_GT(popup.y, centre.y);
  EXPECT_FALSE(gxGetCapture());
  EXPECT_EQ(viewDragState()->trackingKind, TRACK_IDLE);

  // On the selected object: the pointer's selection is no text or cell
  // range, so the click goes to the object again and keeps it; the menu
  // opens again.
  EXPECT_EQ(view_->selectionMode, 0);
  EXPECT_EQ(winPointInSelection(view_, centre.x, centre.y), 0);
  SendMessage(window_, WM_RBUTTONDOWN, 0, Point(centre.x, centre.y));
  EXPECT_EQ(view_->currentObject, object);
  EXPECT_EQ(gxTestLastPopup().count, opened + 2);

  // Beside every object of the page: the selection goes.
  const POINT beside = EmptyPoint();
  EXPECT_EQ(winPointInSelection(view_, beside.x, beside.y), 0);
  SendMessage(window_, WM_RBUTTONDOWN, 0, Point(beside.x, beside.y));
  EXPECT_EQ(view_->selectedCount, 0);
  EXPECT_EQ(gxTestLastPopup().count, opened + 3);

  // Inactive: the click moves the selection, no menu.
  SendMessage(window_, WM_MDIACTIVATE, 0, 0);
  SendMessage(window_, WM_RBUTTONDOWN, 0, Point(centre.x, centre.y));
  EXPECT_EQ(view_->currentObject, object);
  EXPECT_EQ(gxTestLastPopup().count, opened + 3);
  SendMessage(window_, WM_MDIACTIVATE, 0, static_cast<LPARAM>(board_.id));

  // A drawing tool: back to the pointer, no menu.
  SendMessage(window_, WM_COMMAND, 553, 0);
  SendMessage(window_, WM_RBUTTONDOWN, 0, Point(centre.x, centre.y));
  EXPECT_EQ(view_->toolMode, 5);
  EXPECT_EQ(gxTestLastPopup().count, opened + 3);

  // During a drag nothing happens.
  viewDragState()->trackingKind = TRACK_PRESSED;
  SendMessage(window_, WM_COMMAND, 553, 0);
  SendMessage(window_, WM_RBUTTONDOWN, 0, Point(centre.x, centre.y));
  EXPECT_EQ(view_->toolMode, 12);
  EXPECT_EQ(gxTestLastPopup().count, opened + 3);
  viewDragState()->trackingKind = TRACK_IDLE;
}

// The field-name box names the view's current field: the two kinds of
// object that are no field by their texts, nothing for none, a field of
// the block's adaptive design by its name, nothing past the design's
// fields, for a block that does not exist or without a layout set.
TEST_F(DesignView, NamesTheCurrentFieldInTheFieldNameBox) {
  LAYOUTSETSTR* set = record_->layoutSet;
  ASSERT_NE(set, nullptr);
  view_->layout = view_->block = 0;
  // The first block's adaptive design: two fields.
  char16_t title[] = u"Title", artist[] = u"Artist";
  MFDESIGNFIELDSTR fields[2]{};
  fields[0].name = title;
  fields[1].name = artist;
  MFDESIGNSTR adaptive{};
  adaptive.fieldCount = 2;
  adaptive.fields = fields;
  MFDESIGNSTR* slots[LAYOUT_MAX_BLOCKS] = {};
  MFDESIGNSTR** kept = set->designs[0];
  if (kept) std::copy(kept, kept + LAYOUT_MAX_BLOCKS, slots);
  slots[0] = &adaptive;
  set->designs[0] = slots;
  const MFDESIGNSTR* design = &adaptive;
  const std::u16string first = u"Title", last = u"Artist";
  const struct {
    int32_t block, field;
    std::u16string shown;
  } cases[] = {
      {0, 0, u"Motiflex Object"},     {0, -1, u"User Object"}, {0, -2, u""}, {0, -3, u""},
      {0, 1, first},                  {0, design->fieldCount, last},
      {0, design->fieldCount + 1, u""}, {-1, 1, u""},          {99, 0, u""},
  };
  for (const auto& c : cases) {
    view_->block = c.block;
    view_->field = c.field;
    winUpdateFieldName(window_, view_);
    EXPECT_EQ(std::u16string(winFieldNameText()), c.shown) << c.block << " " << c.field;
  }
  // Without a layout set nothing is named.
  view_->block = 0;
  view_->field = 0;
  record_->layoutSet = nullptr;
  winUpdateFieldName(window_, view_);
  EXPECT_EQ(std::u16string(winFieldNameText()), u"");
  record_->layoutSet = set;
  // The route names the field only when a message changed the field or
  // the block: a message that changed neither leaves the box as it was
  // (with nothing selected the field the route keeps is -2).
  view_->field = -1;
  winUpdateFieldName(window_, view_);
  view_->field = -2;
  SendMessage(window_, WM_NCMOUSEMOVE, 0, 0);
  EXPECT_EQ(std::u16string(winFieldNameText()), u"User Object") << "the field and block did not change";
  set->designs[0] = kept;
}

// Arrow keys in the pointer tool move the selected object one pixel of
// the view (12.5 units at 96 dpi and full size), ten with Shift, and never
// past the current design's bounds less two pixels.
TEST_F(DesignView, MovesTheSelectionByArrowKeys) {
  SendMessage(window_, WM_COMMAND, 480, 0);  // full size: a pixel is 12.5 units
  SendMessage(window_, WM_COMMAND, 497, 0);
  POINT centre{};
  OBJECTSTR* object = LoneObject(&centre);
  ASSERT_NE(object, nullptr);
  view_->layout = object->layout;
  view_->block = object->block;
  view_->design = object->design;
  SendMessage(window_, WM_LBUTTONDOWN, 0, Point(centre.x, centre.y));
  SendMessage(window_, WM_LBUTTONUP, 0, Point(centre.x, centre.y));
  ASSERT_EQ(view_->currentObject, object);
  ASSERT_EQ(view_->zoom, 1200) << "full size";
  // The sample's lone object fills its label, the design cell the view
  // shows: half its size in the middle of it, it has room to move inside
  // the design's bounds.
  object->x += object->width / 4;
  object->y += object->height / 4;
  object->width /= 2;
  object->height /= 2;
  const struct {
    const char* what;
    int32_t keyWord;
    int32_t dx, dy;  // tenths of a design unit
  } keys[] = {
      {"Right", 0x27, 125, 0},
      {"Left", 0x25, -125, 0},
      {"Down", 0x28, 0, 125},
      {"Shift+Up", 0x126, 0, -1250},
      {"Shift+Right", 0x127, 1250, 0},
  };
  for (const auto& k : keys) {
    const int32_t x = object->x, y = object->y;
    SendMessage(window_, kMsgKey, 0, static_cast<LPARAM>(k.keyWord) << 16);
    // One pixel is 12 or 13 whole units; ten are 125.
    EXPECT_NEAR((object->x - x) * 10, k.dx, k.dx ? 5 * std::abs(k.dx) / 125 + 1 : 0) << k.what;
    EXPECT_NEAR((object->y - y) * 10, k.dy, k.dy ? 5 * std::abs(k.dy) / 125 + 1 : 0) << k.what;
  }
  // Pushed right without end, the object stops two pixels (25 units) short
  // of the design's right edge, or of the page's while no design cell is
  // placed.
  RECT design{};
  if (!viewDesignRect(view_->document, &design)) {
    viewGetLayoutEntryRect(view_->document->mainText, view_->currentPage, &design);
    design = RECT{0, 0, design.right - design.left, design.bottom - design.top};
  }
  ASSERT_GT(design.right, 0);
  for (int32_t i = 0; i < 2000; ++i) SendMessage(window_, kMsgKey, 0, static_cast<LPARAM>(0x127) << 16);
  RECT r{};
  objGetRect(object, &r, 0);
  EXPECT_GE(design.right - r.right, 24);
  EXPECT_LE(design.right - r.right, 26);
}

// The ruler's indent requests (message 1142, items 411-413) give the
// caret's paragraph its left, first-line and right indent, and the
// character strip's requests (407-410 with a pointer to the control's
// value) its character attributes; other items and a minimised board
// change nothing.
TEST_F(DesignView, TakesTheRulersIndentRequests) {
  SendMessage(window_, WM_COMMAND, 496, 0);
  ASSERT_EQ(view_->toolMode, 1);
  auto indents = [&] {
    PARAFMTSTR f{};
    txtGetSelectionParaFormat(view_->document, view_, &f);
    return std::array<int32_t, 3>{f.values[PV_LEFT], f.values[PV_FIRST], f.values[PV_RIGHT]};
  };
  const std::array<int32_t, 3> was = indents();
  const struct {
    WPARAM item;
    int16_t value;
    std::array<int32_t, 3> expected;
  } requests[] = {
      {411, 600, {600, was[1], was[2]}},
      {412, -300, {600, -300, was[2]}},
      {413, 1200, {600, -300, 1200}},
      {414, 900, {600, -300, 1200}},
  };
  for (const auto& r : requests) {
    SendMessage(window_, 1142, r.item, static_cast<uint16_t>(r.value));
    EXPECT_EQ(indents(), r.expected) << r.item;
  }
  // The character strip's items (407 style, 408 font, 409 size, 410
  // colour) hand over the control's value: a size of 480 units at the
  // caret; an item without its value, or past the four, changes nothing.
  auto size = [&] {
    FMTSUMMARYSTR summary{};
    txtGetSelectionCharFormat(view_->document, view_, &summary);
    return static_cast<int32_t>(summary.chars.size);
  };
  const TXTSTRIPVALUESTR big{480}, tooBig{1000000};
  SendMessage(window_, 1142, 409, reinterpret_cast<LPARAM>(&big));
  EXPECT_EQ(size(), 480);
  SendMessage(window_, 1142, 409, 0);
  SendMessage(window_, 1142, 409, reinterpret_cast<LPARAM>(&tooBig));
  EXPECT_EQ(size(), 480) << "a request without its value or out of range";
  ShowWindow(board_, SW_MINIMIZE);
  SendMessage(window_, 1142, 411, 0);
  ShowWindow(board_, SW_RESTORE);
  EXPECT_EQ(indents()[0], 600) << "a minimised board takes no request";
}

// Mouse and key messages at the edges of the coordinate range, and keys
// during a drag, do no harm.
TEST_F(DesignView, TakesOutOfRangePointsAndKeysDuringADrag) {
  // The text tool takes the cell's first frame, and a double click with a
  // frame selected opens its properties: each such dialog is cancelled.
  for (int32_t i = 0; i < 16; ++i) gxScriptAdd("dialog 2014: cancel");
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

// Gaining the focus has the strips' next refresh send every control,
// changed or not.
TEST_F(DesignView, GainingTheFocusRefreshesEveryStripControl) {
  DOCUMENTSTR* d = view_->document;
  SendMessage(window_, WM_COMMAND, 496, 0);  // the text tool
  view_->active = 1;
  txtRefreshCharStrip(d, view_);
  txtRefreshParaStrip(d, view_);
  view_->textValues[TXTV_STRIP_PENDING] = 0;
  view_->textValues[TXTV_PARA_PENDING] = 0;
  const uint32_t settled = txtStripState()->sends;
  txtRefreshCharStrip(d, view_);
  ASSERT_EQ(txtStripState()->sends, settled) << "nothing changed: nothing is sent";
  SendMessage(window_, WM_SETFOCUS, 0, 0);
  txtRefreshCharStrip(d, view_);
  EXPECT_GT(txtStripState()->sends, settled) << "every control is sent again";
}

// A routed message that switches the document between its playlist values
// and their fields marks the left panel for a refresh, as a change of the
// selection does: Undo (routed to the view) of Display Playlist Fields.
// Undo with nothing to undo leaves the mark. (The document is marked busy
// during the message, so the mark is not taken at its end.)
TEST_F(DesignView, UndoingThePlaylistDisplayMarksThePanelForARefresh) {
  DOCUMENTSTR* d = view_->document;
  for (const bool switched : {false, true}) {
    gxClearUndo(nullptr);
    if (switched) SendMessage(window_, WM_COMMAND, 211, 0);  // Display Playlist Fields
    const int32_t shown = d->showPlaylistValues;
    d->state |= DOCS_BUSY;
    record_->panelsStale = 0;
    SendMessage(window_, WM_COMMAND, 336, 0);  // Undo
    d->state &= static_cast<uint16_t>(~DOCS_BUSY);
    ASSERT_EQ(d->showPlaylistValues != shown, switched) << "undone: " << switched;
    EXPECT_EQ(record_->panelsStale, switched ? 1 : 0) << "undone: " << switched;
  }
  record_->panelsStale = 0;
}

// Grouping generated objects changes their design by hand: the design row
// is marked edited (regeneration then asks before replacing it); grouping
// objects the design did not generate leaves the row as it was.
TEST_F(DesignView, GroupingGeneratedObjectsMarksTheirDesignRowEdited) {
  DOCUMENTSTR* d = view_->document;
  const int32_t page = view_->currentPage;
  std::vector<OBJECTSTR*> objects;
  for (OBJECTSTR* o = objPageRecord(d, page)->firstObject; o; o = o->next)
    if (!(o->flags & OF_INLINE) && o->layout == view_->layout && o->block == view_->block &&
        o->design == view_->design && o->type != OBJ_GROUP)
      objects.push_back(o);
  ASSERT_GE(objects.size(), 2u) << "the sample's current design has objects";
  OBJECTSTR* a = objects[0];
  OBJECTSTR* b = objects[1];
  BLOCKSTR* block = mfBlock(record_->layoutSet, view_->layout, view_->block);
  ASSERT_NE(block, nullptr);
  LABELDESIGNSTR& row = block->rows[view_->design];
  SendMessage(window_, WM_COMMAND, 497, 0);  // the pointer
  for (const bool bound : {false, true}) {
    // The bound mark: the object stands for its part of the row (whether
    // generation made it does not count).
    const uint32_t flagsA = a->designFlags, flagsB = b->designFlags;
    a->designFlags = bound ? ((flagsA | OBJMARK_BOUND) & ~OBJMARK_GENERATED) : (flagsA & ~OBJMARK_BOUND) | OBJMARK_GENERATED;
    b->designFlags = bound ? ((flagsB | OBJMARK_BOUND) & ~OBJMARK_GENERATED) : (flagsB & ~OBJMARK_BOUND) | OBJMARK_GENERATED;
    row.flags = static_cast<uint16_t>(row.flags & ~MFROW_EDITED);
    viewSelectObject(view_, nullptr, 0);
    viewSelectObject(view_, a, 0);
    viewSelectObject(view_, b, 1);
    ASSERT_EQ(view_->selectedCount, 2) << bound;
    SendMessage(window_, WM_COMMAND, 549, 0);  // Group
    ASSERT_EQ(view_->selectedCount, 1) << bound;
    OBJECTSTR* group = view_->currentObject;
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->type, OBJ_GROUP);
    EXPECT_EQ((row.flags & MFROW_EDITED) != 0, bound) << "bound members: " << bound;
    SendMessage(window_, WM_COMMAND, 549, 0);  // Ungroup
    ASSERT_EQ(view_->selectedCount, 2);
    a->designFlags = flagsA;
    b->designFlags = flagsB;
  }
}

// The menu state of the grouping, arranging and clipboard items as a real
// view prepares its menu before it opens: the facts come from the view's
// tool and selection and from what was copied.
TEST_F(DesignView, TheGroupArrangeAndClipboardItemsFollowTheView) {
  DOCUMENTSTR* d = view_->document;
  const int32_t page = view_->currentPage;
  std::vector<OBJECTSTR*> objects;
  for (OBJECTSTR* o = objPageRecord(d, page)->firstObject; o; o = o->next)
    if (!(o->flags & OF_INLINE) && o->layout == view_->layout && o->block == view_->block &&
        o->design == view_->design && o->type != OBJ_GROUP)
      objects.push_back(o);
  ASSERT_GE(objects.size(), 2u);
  OBJECTSTR* a = objects[0];
  OBJECTSTR* b = objects[1];
  // The pointer with nothing selected; a group an earlier case made is
  // taken apart first.
  const auto pointer = [&] {
    SendMessage(window_, WM_COMMAND, 497, 0);
    if ((a->flags & OF_GROUP_MEMBER) && a->previous && a->previous->type == OBJ_GROUP) {
      viewSelectObject(view_, a->previous, 0);
      SendMessage(window_, WM_COMMAND, 549, 0);
    }
    viewSelectObject(view_, nullptr, 0);
  };
  const auto both = [&] {
    pointer();
    viewSelectObject(view_, a, 0);
    viewSelectObject(view_, b, 1);
  };
  const auto grouped = [&] {
    both();
    SendMessage(window_, WM_COMMAND, 549, 0);
  };
  struct Item {
    uint32_t id;
    const char16_t* text;  // null: not compared
    bool enabled;
  };
  const struct {
    const char* what;
    std::function<void()> state;
    std::vector<Item> items;
  } cases[] = {
      {"nothing selected", pointer,
       {{549, u"&Group", false}, {464, nullptr, false}, {465, nullptr, false}, {455, u"Cu&t\tCtrl+X", false},
        {456, u"&Copy\tCtrl+C", false}}},
      {"two objects", both,
       {{549, u"&Group", true}, {464, nullptr, true}, {465, nullptr, true}, {455, u"Cu&t Objects\tCtrl+X", true},
        {456, u"&Copy Objects\tCtrl+C", true}}},
      {"one object", [&] { pointer(), viewSelectObject(view_, a, 0); },
       {{549, u"&Group", false}, {456, u"&Copy Object\tCtrl+C", true}}},
      {"a group", grouped, {{549, u"Un&group", true}, {456, u"&Copy Object\tCtrl+C", true}}},
      {"a group in the group relation tool",
       [&] { grouped(), winSetToolMode(view_, 17, 0); },
       {{549, u"&Group", false}}},
      {"two objects copied",
       [&] { both(), SendMessage(window_, WM_COMMAND, 456, 0), pointer(); },
       {{457, u"&Paste Objects\tCtrl+V", true}}},
  };
  GXMENUOBJ* bar = gxLoadMenu(gxGetAppRes(), 2000);
  ASSERT_NE(bar, nullptr);
  GXMENUOBJ* menu = GetSubMenu(bar, 1);
  ASSERT_NE(menu, nullptr);
  for (const auto& c : cases) {
    c.state();
    while (GetMenuItemCount(menu) > 0) DeleteMenu(menu, 0, MF_BYPOSITION);
    for (const Item& i : c.items) AppendMenu(menu, MF_STRING, i.id, u"item");
    // Cut's rule settles every clipboard item: it is always in the menu.
    if (std::none_of(c.items.begin(), c.items.end(), [](const Item& i) { return i.id == 455; }))
      AppendMenu(menu, MF_STRING, 455, u"item");
    SendMessage(window_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    for (size_t k = 0; k < c.items.size(); ++k) {
      const Item& i = c.items[k];
      const std::string what = std::string(c.what) + ": item " + std::to_string(i.id);
      if (i.text) {
        char16_t buffer[81] = {};
        gxGetMenuString(menu, static_cast<int32_t>(k), buffer, 81);
        EXPECT_EQ(std::u16string(buffer), std::u16string(i.text)) << what;
      }
      EXPECT_EQ((GetMenuState(menu, i.id, MF_BYCOMMAND) & MF_GRAYED) == 0, i.enabled) << what;
    }
  }
  DestroyMenu(bar);
}

// The open-document count takes in design documents as well as plain page
// documents: closing a page document while the board is open leaves the
// frame's menus and strips up.
TEST_F(DesignView, ClosingAPageDocumentLeavesTheFrameToTheOpenBoard) {
  const int32_t open = winOpenDocuments();
  EXPECT_GE(open, 1) << "the board counts";
  DOCUMENTSTR* pd = winNewDocument(nullptr);
  ASSERT_NE(pd, nullptr);
  VIEWSTR* pv = winNewView(HWND(), pd);
  ASSERT_NE(pv, nullptr);
  MDICREATESTRUCT mdi{u"BCWP", u"Page", gxGetAppRes(), 0, 0, 500, 400, WS_CHILD | WS_VISIBLE,
                      reinterpret_cast<LPARAM>(pv)};
  HWND page(static_cast<uint32_t>(SendMessage(client_, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mdi))));
  ASSERT_TRUE(page);
  EXPECT_EQ(winOpenDocuments(), open + 1);
  ASSERT_TRUE(pv->window);
  pv->active = 1;
  gxSetHelpTopic(77);
  // The page's view answers the close; its document is not the last one.
  EXPECT_EQ(LOWORD(SendMessage(pv->window, WM_CLOSE, 0, 0)), 2);
  EXPECT_EQ(gxGetHelpTopic(), 77) << "the board's menus and strips stay";
  EXPECT_EQ(pv->active, 0);
  SendMessage(page, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(page));
  EXPECT_EQ(winOpenDocuments(), open);
}

}  // namespace

// A new object is drawn only inside the design cell: a rectangle dragged
// from inside the sample's label past its right and bottom edges stops at
// them, and a press outside the label makes nothing and goes back to the
// pointer.
TEST_F(DesignView, DrawsNewObjectsOnlyInsideTheDesignCell) {
  const int32_t page = view_->currentPage;
  RECT cell{};
  ASSERT_EQ(viewDesignRect(view_->document, &cell), 1);
  ASSERT_EQ(cell.right, 12175) << "the sample's label, from 6600 to 12175";
  const POINT origin = ToDevice(page, 0, 0), far = ToDevice(page, 12000, 12000);
  ASSERT_GT(far.x, origin.x);
  const int32_t slack = 12000 / (far.x - origin.x) + 1;
  auto count = [&] {
    int32_t n = 0;
    for (OBJECTSTR* o = objPageRecord(view_->document, page)->firstObject; o; o = o->next) ++n;
    return n;
  };
  const int32_t before = count();
  SendMessage(window_, WM_COMMAND, 497, 0);
  SendMessage(window_, WM_COMMAND, 553, 0);
  const POINT a = ToDevice(page, 10000, 10500), b = ToDevice(page, 13500, 12900);
  SendMessage(window_, WM_LBUTTONDOWN, 1, Point(a.x, a.y));
  ASSERT_EQ(viewDragState()->trackingKind, TRACK_PRESSED);
  SendMessage(window_, WM_MOUSEMOVE, 1, Point(b.x, b.y));
  SendMessage(window_, WM_LBUTTONUP, 0, Point(b.x, b.y));
  ASSERT_EQ(count(), before + 1);
  OBJECTSTR* o = objPageRecord(view_->document, page)->firstObject;
  ASSERT_EQ(o->type, OBJ_RECTANGLE);
  EXPECT_NEAR(o->x + o->marginLeft, 10000, slack);
  EXPECT_NEAR(o->y + o->marginTop, 10500, slack);
  EXPECT_EQ(o->x + o->width - o->marginRight, cell.right);
  EXPECT_EQ(o->y + o->height - o->marginBottom, cell.bottom);

  // Presses outside the label, on the page: above it, left of it and just
  // past its right edge.
  const POINT outside[] = {ToDevice(page, 8000, 3000), ToDevice(page, 3000, 8000), ToDevice(page, 12400, 8000)};
  for (const POINT& p : outside) {
    SendMessage(window_, WM_COMMAND, 497, 0);
    SendMessage(window_, WM_COMMAND, 553, 0);
    SendMessage(window_, WM_LBUTTONDOWN, 1, Point(p.x, p.y));
    EXPECT_EQ(view_->toolMode, 5) << p.x << "," << p.y;
    EXPECT_FALSE(gxGetCapture()) << p.x << "," << p.y;
    SendMessage(window_, WM_MOUSEMOVE, 1, Point(a.x, a.y));
    SendMessage(window_, WM_LBUTTONUP, 0, Point(a.x, a.y));
    EXPECT_EQ(viewDragState()->trackingKind, TRACK_IDLE);
    EXPECT_EQ(count(), before + 1) << p.x << "," << p.y;
  }
  gxClearUndo(nullptr);
}

// After each message the view's design cell and field follow the selected
// object: an object of the front selected while the back is current makes
// the front current (and its area the one new objects are held to); with
// nothing selected the field is -2.
TEST_F(DesignView, TheDesignCellFollowsTheSelectedObject) {
  LAYOUTSETSTR* set = record_->layoutSet;
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(stkLayoutSides(set, 0), 2) << "the sample's disc has a back";
  DOCUMENTSTR* d = view_->document;
  const int32_t front = d->cellPage;
  ASSERT_EQ(view_->side, 0);
  // The window opened on the front with its editing target selected; a
  // move to the back that asks for no target keeps that selection, and the
  // next message would follow it to the front again: start with none, in
  // the pointer (the text tool would take the back's own target).
  SendMessage(window_, WM_COMMAND, 497, 0);
  viewSelectObject(view_, nullptr, 0);
  ASSERT_EQ(mfSetCurrentCell(set, view_, 0, 0, 0, 1, 0, 0, 1, 1, 1), 1);
  ASSERT_EQ(view_->side, 1);
  ASSERT_NE(d->cellPage, front);
  SendMessage(window_, WM_NCMOUSEMOVE, 0, 0);
  EXPECT_EQ(view_->side, 1) << "nothing selected: the cell stays";
  EXPECT_EQ(view_->field, -2);
  OBJECTSTR* o = objPageRecord(d, front)->firstObject;
  ASSERT_NE(o, nullptr);
  viewSelectObject(view_, o, 0);
  SendMessage(window_, WM_NCMOUSEMOVE, 0, 0);
  EXPECT_EQ(view_->side, 0);
  EXPECT_EQ(d->cellPage, front);
  EXPECT_EQ(view_->field, (o->designFlags & 1) ? 0 : -1);
}
