// The background size and position mode of the sample project's design
// view, through the view window's messages: the wheel scales the current
// side's picture within 5 to 500 percent, a handle drag scales by the
// board's size, panning and arrows move it (wrapping on a tiled side),
// Enter, Escape and a press outside the view leave the mode. Then the zoom
// dialog of a zoom request 0, the recent files of the File menu and the
// plain-picture test.
#include <gtest/gtest.h>

#include <string>

#include "designs/designs.h"
#include "doc/designrows.h"
#include "doc/layoutset.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/view.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/menustate.h"
#include "kvtest.h"
#include "stocks/board.h"
#include "windows/bgmode.h"
#include "windows/doccommands.h"
#include "windows/viewcommand.h"
#include "windows/framemode.h"
#include "windows/recentmenu.h"
#include "windows/tests/shellboard.h"
#include "windows/toolmode.h"
#include "windows/zoomdlg.h"

namespace {

constexpr uint32_t kMsgKey = 1125;

LPARAM Point(int32_t x, int32_t y) { return MAKELPARAM(static_cast<uint16_t>(x), static_cast<uint16_t>(y)); }

class BackgroundMode : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("bgmode");
    const std::string path = dir_ + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(path, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
    ASSERT_TRUE(kvtest::OpenShellBoard(path, u"KVBGMODETEST", &tree_));
    SendMessage(tree_.window, WM_COMMAND, 497, 0);
    side_ = &mfBlock(tree_.set, 0, 0)->rows[0].sides[0];
    ASSERT_TRUE(mfBoardRect(tree_.view, &board_, nullptr));
    // A plain placement (mode 1, centred: its scale in the first
    // percentage) of a picture 1200 units square.
    side_->placement = 1;
    side_->scale = 100;
    side_->naturalWidth = side_->naturalHeight = 1200;
    side_->offset[0] = side_->offset[1] = 0;
    winToggleBackgroundMode(tree_.window, tree_.view, tree_.set);
    ASSERT_EQ(tree_.view->toolMode, WIN_TOOL_BACKGROUND);
  }
  void TearDown() override {
    if (tree_.board) kvtest::CloseShellBoard(&tree_);
  }
  LRESULT Send(uint32_t m, WPARAM w, LPARAM l) { return SendMessage(tree_.window, m, w, l); }
  // A wheel turn at the centre of the board, as the screen gives it.
  void Wheel(int32_t delta) {
    POINT p{(board_.left + board_.right) / 2, (board_.top + board_.bottom) / 2};
    ClientToScreen(tree_.window, &p);
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<uint16_t>(static_cast<int16_t>(delta))), Point(p.x, p.y));
  }
  // The centre of the handle box with code `zone`.
  POINT Handle(int32_t zone) {
    RECT boxes[12];
    int32_t codes[12];
    const int32_t n = stkFrameHandleBoxes(board_.right - board_.left, board_.bottom - board_.top, boxes, codes, 12);
    for (int32_t i = 0; i < n; ++i)
      if (codes[i] == zone) return POINT{(boxes[i].left + boxes[i].right) / 2, (boxes[i].top + boxes[i].bottom) / 2};
    ADD_FAILURE() << "no handle " << zone;
    return POINT{0, 0};
  }
  void Drag(POINT from, POINT to) {
    Send(WM_LBUTTONDOWN, 1, Point(from.x, from.y));
    Send(WM_MOUSEMOVE, 1, Point(to.x, to.y));
    Send(WM_LBUTTONUP, 0, Point(to.x, to.y));
  }

  std::string dir_;
  kvtest::ShellBoard tree_;
  LABELSIDESTR* side_ = nullptr;
  RECT board_{};
};

TEST_F(BackgroundMode, TheWheelScalesWithinItsLimits) {
  const struct {
    int32_t start, delta, scale;
    bool repainted;
  } cases[] = {
      {100, 120, 103, true},   {100, -240, 94, true},  {100, 60, 100, false},  // part of a notch: nothing
      {6, -120, 5, true},      {5, -120, 5, false},    {499, 360, 500, true},
      {500, 120, 500, false},  {20, -1200, 5, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " by " + std::to_string(c.delta));
    side_->scale = c.start;
    side_->placement = 1 | MFPLACE_NATURAL;
    tree_.view->document->modified = 0;
    ValidateRect(tree_.window, nullptr);
    Wheel(c.delta);
    EXPECT_EQ(side_->scale, c.scale);
    EXPECT_EQ(GetUpdateRect(tree_.window, nullptr, 0) != 0, c.repainted);
    // A changed scale asks for the picture's size again.
    EXPECT_EQ((side_->placement & MFPLACE_NATURAL) == 0, c.repainted);
    EXPECT_EQ(tree_.view->document->modified != 0, c.repainted);
  }
  // Modes 0 and 3 keep their scale in the second percentage.
  side_->placement = 3;
  side_->scale = 100;
  side_->zoom = 100;
  Wheel(120);
  EXPECT_EQ(side_->zoom, 103);
  EXPECT_EQ(side_->scale, 100);
  // The draft painting lasts until the view's timer ends it.
  EXPECT_EQ(winBackgroundDraft(), 1);
  Send(WM_TIMER, WIN_TIMER_BACKGROUND_HINT, 0);
  EXPECT_EQ(winBackgroundDraft(), 0);
}

TEST_F(BackgroundMode, HandleDragsScaleByTheBoardsSize) {
  const int32_t W = board_.right - board_.left, H = board_.bottom - board_.top;
  const struct {
    int32_t zone;
    int32_t dx, dy;
    int32_t scale;
  } cases[] = {
      {7, W, 0, 200},               // the right edge out by the board's width doubles
      {11, W / 2, 0, 50},           // the left edge pulled in by half halves
      {5, 0, -H / 4, 125},          // the top edge up by a quarter
      {9, 40, H, 200},              // the bottom edge: only its axis counts
      {8, W / 2, -H / 2, 150},      // a corner: the larger of its two
      {4, -W * 10, -H * 10, 500},   // at most 500
      {6, -W, H, 5},                // at least 5
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    side_->scale = 100;
    const POINT from = Handle(c.zone);
    Drag(from, POINT{from.x + c.dx, from.y + c.dy});
    EXPECT_EQ(side_->scale, c.scale);
    EXPECT_EQ(tree_.view->toolMode, WIN_TOOL_BACKGROUND);
    EXPECT_EQ(winBackgroundDraft(), 0);
  }
}

TEST_F(BackgroundMode, PanningAndArrowsMoveThePictureAndWrapATiledOne) {
  const POINT centre{(board_.left + board_.right) / 2, (board_.top + board_.bottom) / 2};
  ASSERT_EQ(winBackgroundHitZone(tree_.view, centre.x + 7, centre.y + 63), WIN_BGZONE_PAN);
  // A pan by some pixels moves the offsets by those pixels in units.
  const int32_t unit = tree_.UnitsPerPixel();
  Drag(POINT{centre.x + 7, centre.y + 63}, POINT{centre.x + 17, centre.y + 58});
  EXPECT_NEAR(side_->offset[0], 10 * unit, 10 * unit / 8 + 1);
  EXPECT_NEAR(side_->offset[1], -5 * unit, 5 * unit / 8 + 1);
  const struct {
    int32_t placement;
    int32_t start[2];
    int32_t key;
    int32_t offset[2];
  } keys[] = {
      {1, {0, 0}, 37, {-10, 0}},   {1, {0, 0}, 38, {0, -10}},    {1, {0, 0}, 39, {10, 0}},
      {1, {0, 0}, 40, {0, 10}},    {1, {5, 5}, 'A', {5, 5}},     {1, {5, 5}, 0x24, {5, 5}},
      {2, {0, 0}, 37, {1190, 0}},  {2, {1195, 0}, 39, {5, 0}},   {2, {0, 3}, 38, {0, 1193}},
      {2, {7, 1195}, 40, {7, 5}},
  };
  for (const auto& k : keys) {
    SCOPED_TRACE(k.key);
    side_->placement = static_cast<uint16_t>(k.placement);
    side_->offset[0] = k.start[0];
    side_->offset[1] = k.start[1];
    Send(kMsgKey, 0, static_cast<LPARAM>(k.key) << 16);
    EXPECT_EQ(side_->offset[0], k.offset[0]);
    EXPECT_EQ(side_->offset[1], k.offset[1]);
    EXPECT_EQ(tree_.view->toolMode, WIN_TOOL_BACKGROUND);
  }
  // A tiled side panned by more than a picture width wraps into it.
  side_->placement = 2;
  side_->offset[0] = side_->offset[1] = 0;
  const int32_t pixels = 1200 / unit + 30;
  Drag(POINT{centre.x + 7, centre.y + 63}, POINT{centre.x + 7 + pixels, centre.y + 63});
  EXPECT_GE(side_->offset[0], 0);
  EXPECT_LT(side_->offset[0], 1200);
  // Units of the pan: the pixels as the view maps them.
  const POINT d0 = tree_.Device(POINT{0, 0}), d1 = tree_.Device(POINT{12000, 0});
  ASSERT_GT(d1.x, d0.x);
  EXPECT_NEAR(side_->offset[0], pixels * 12000 / (d1.x - d0.x) - 1200, unit);
  // Scaling leaves a tiled side's offsets alone.
  const int32_t x = side_->offset[0];
  side_->scale = 100;
  Wheel(120);
  EXPECT_EQ(side_->scale, 103);
  EXPECT_EQ(side_->offset[0], x);
}

TEST_F(BackgroundMode, EnterEscapeAndAPressOutsideLeaveTheMode) {
  const struct {
    uint32_t before;  // the tool chosen before the mode
    int32_t how;      // 0 Enter, 1 Escape, 2 a press outside, 3 the toggle again
    int32_t tool;
  } cases[] = {
      {497, 0, 5}, {496, 0, 5}, {497, 1, 5}, {497, 2, 5}, {496, 2, 1}, {567, 2, 5}, {496, 3, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " " + std::to_string(c.how));
    if (tree_.view->toolMode == WIN_TOOL_BACKGROUND) winToggleBackgroundMode(tree_.window, tree_.view, tree_.set);
    SendMessage(tree_.window, WM_COMMAND, c.before, 0);
    winToggleBackgroundMode(tree_.window, tree_.view, tree_.set);
    ASSERT_EQ(tree_.view->toolMode, WIN_TOOL_BACKGROUND);
    switch (c.how) {
      case 0: Send(kMsgKey, 0, static_cast<LPARAM>(13) << 16); break;
      case 1: Send(kMsgKey, 0, static_cast<LPARAM>(27) << 16); break;
      case 2: Send(WM_LBUTTONDOWN, 1, Point(-5, -5)); break;
      default: winToggleBackgroundMode(tree_.window, tree_.view, tree_.set); break;
    }
    EXPECT_EQ(tree_.view->toolMode, c.tool);
    if (c.how == 2) { EXPECT_FALSE(gxGetCapture()); }
  }
  // Out of the mode the view's messages go on down the route again: a
  // wheel turn scales nothing.
  side_->scale = 100;
  Wheel(120);
  EXPECT_EQ(side_->scale, 100);
}

// The zoom dialog: a typed percentage from 30 to 400 (the number at the
// start of the text), or "Actual Size"; a refused value keeps the dialog
// open with the error box, Cancel changes nothing.
TEST_F(BackgroundMode, TheZoomDialogTakesPercentagesFrom30To400) {
  winToggleBackgroundMode(tree_.window, tree_.view, tree_.set);
  const struct {
    std::vector<const char*> script;
    int32_t result, zoom;
  } cases[] = {
      {{"dialog 2012: text 0 30; ok"}, 1, 4000},
      {{"dialog 2012: text 0 400; ok"}, 1, 300},
      {{"dialog 2012: text 0 150%; ok"}, 1, 800},
      {{"dialog 2012: set 0 0; text 0 250; ok"}, 1, 1200},  // Actual Size whatever the text
      {{"dialog 2012: text 0 29; ok", "box 2072 -> 1", "dialog 2012: text 0 200; ok"}, 1, 600},
      // Refused again without a change: still open.
      {{"dialog 2012: text 0 29; ok", "box 2072 -> 1", "dialog 2012: ok", "box 2072 -> 1", "dialog 2012: ok",
        "box 2072 -> 1", "dialog 2012: text 0 300; ok"},
       1, 400},
      // OK pressed in the dialog is refused there; the dialog goes on.
      {{"dialog 2012: text 0 5; press 1; press 1; text 0 50; ok", "box 2072 -> 1", "box 2072 -> 1"}, 1, 2400},
      {{"dialog 2012: text 0 401; ok", "box 2072 -> 1", "dialog 2012: cancel"}, 0, 900},
      {{"dialog 2012: text 0 big; ok", "box 2072 -> 1", "dialog 2012: cancel"}, 0, 900},
      {{"dialog 2012: text 0 50; cancel"}, 0, 900},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script.front());
    tree_.view->zoom = 900;
    gxScriptClear();
    for (const char* line : c.script) ASSERT_TRUE(gxScriptAdd(line));
    EXPECT_EQ(winZoomDialog(tree_.set, tree_.page, tree_.view), c.result);
    EXPECT_EQ(tree_.view->zoom, c.zoom);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(gxScriptUnscripted(), 0);
  }
  // Unanswered, the dialog takes its OK: a refused value (a fitted 25 %)
  // ends it as cancelled after the one error box, rather than asking for
  // ever.
  gxScriptClear();
  tree_.view->zoomMode = 1;
  tree_.view->zoom = 4800;
  EXPECT_EQ(winZoomDialog(tree_.set, tree_.page, tree_.view), 0);
  EXPECT_EQ(tree_.view->zoom, 4800);
  EXPECT_EQ(gxScriptUnscripted(), 2);  // the dialog and its error box
  gxScriptClear();
  EXPECT_EQ(winZoomTextPercent(u"150%"), 150);
  EXPECT_EQ(winZoomTextPercent(u"%150"), 0);
  EXPECT_GT(winZoomTextPercent(u"99999999999999"), 400);
}

// The dialog's choices are the program's zoom table, as Zoom In and Zoom
// Out walk it; the text opens with the zoom in force.
TEST_F(BackgroundMode, TheZoomDialogOffersTheZoomTable) {
  const int32_t saved = winZoomTable[2];
  winZoomTable[2] = 175;
  ASSERT_EQ(winZoomChoiceCount(), 7);
  const char16_t* const expected[] = {u"Actual Size", u"50%", u"100%", u"175%", u"200%", u"300%", u"400%", u""};
  for (int32_t i = 0; i <= 7; ++i) EXPECT_EQ(winZoomChoiceText(i), expected[i]) << i;
  int32_t larger = 0, smaller = 0, current = 0;
  tree_.view->zoom = 1200;
  winGetZoomRange(tree_.view, tree_.set, &larger, &smaller, &current);
  EXPECT_EQ(larger, 175);
  winZoomTable[2] = saved;
  // The view at 200 % opens the dialog with "200%": OK takes it.
  tree_.view->zoomMode = 0;
  tree_.view->zoom = 600;
  gxScriptClear();
  ASSERT_TRUE(gxScriptAdd("dialog 2012: ok"));
  EXPECT_EQ(winZoomDialog(tree_.set, tree_.page, tree_.view), 1);
  EXPECT_EQ(tree_.view->zoom, 600);
}

// Command 404: a view fitted to its page takes the program's default zoom
// (100 % when none is set); any other view is fitted to its page.
TEST_F(BackgroundMode, TheDefaultZoomIsTheProgramsPercentage) {
  const int32_t saved = winDefaultZoomPercent;
  const struct {
    int32_t percent, zoom;
  } cases[] = {{200, 600}, {0, 1200}, {100, 1200}, {50, 2400}};
  for (const auto& c : cases) {
    winDefaultZoomPercent = c.percent;
    tree_.view->zoomMode = 1;
    tree_.view->zoom = 900;
    viewDefaultZoom(tree_.view);
    EXPECT_EQ(tree_.view->zoom, c.zoom) << c.percent;
  }
  winDefaultZoomPercent = saved;
  tree_.view->zoomMode = 0;
  tree_.view->zoom = 900;
  viewDefaultZoom(tree_.view);
  EXPECT_EQ(tree_.view->zoomMode, 1);
}

// The steps of the mode called on their own, as the view's messages call
// them.
TEST_F(BackgroundMode, TheModesStepsWorkByThemselves) {
  const POINT centre{(board_.left + board_.right) / 2, (board_.top + board_.bottom) / 2};
  POINT screen = centre;
  ClientToScreen(tree_.window, &screen);
  side_->scale = 100;
  winBackgroundModeWheel(tree_.window, tree_.view, 119, screen.x, screen.y);
  EXPECT_EQ(side_->scale, 100);
  winBackgroundModeWheel(tree_.window, tree_.view, -240, screen.x, screen.y);
  EXPECT_EQ(side_->scale, 94);
  EXPECT_EQ(winBackgroundDraft(), 1);
  winEndBackgroundDraft(tree_.window);
  // A press and move of the right handle scale; the release ends the drag.
  const int32_t W = board_.right - board_.left;
  const POINT h = Handle(7);
  side_->scale = 100;
  GXUNDOENTRY step{};
  EXPECT_EQ(mfUndoCallback(&step, GX_UNDO_BUSY, 0, nullptr), 0);
  winBackgroundModeButtonDown(tree_.window, tree_.view, h.x, h.y);
  EXPECT_EQ(winBackgroundDraft(), 1);
  // Undo waits while the background is dragged.
  EXPECT_EQ(mfUndoCallback(&step, GX_UNDO_BUSY, 0, nullptr), 1);
  winBackgroundModeMouseMove(tree_.window, tree_.view, h.x + W / 2, h.y);
  EXPECT_NEAR(side_->scale, 150, 1);
  const int32_t scaled = side_->scale;
  winBackgroundModeMessage(tree_.window, tree_.view, WM_LBUTTONUP, 0, Point(h.x + W / 2, h.y));
  EXPECT_EQ(winBackgroundDraft(), 0);
  EXPECT_EQ(mfUndoCallback(&step, GX_UNDO_BUSY, 0, nullptr), 0);
  // Moves without a drag change nothing.
  winBackgroundModeMouseMove(tree_.window, tree_.view, h.x + W, h.y);
  EXPECT_EQ(side_->scale, scaled);
  // A press outside the client area leaves the mode for the tool before.
  winBackgroundModeButtonDown(tree_.window, tree_.view, -3, centre.y);
  EXPECT_EQ(tree_.view->toolMode, WIN_TOOL_POINTER);
}

// The recent files: entries after one separator, numbered, with their file
// names; a second fill replaces them without a second separator; an empty
// list leaves the menu alone.
TEST_F(BackgroundMode, TheRecentFilesFollowTheFramesList) {
  static const char16_t* files[] = {u"/home/u/Labels/summer.kvd", u"C:\\Labels\\winter.kvt", u"plain.kvd"};
  static int32_t count = 0;
  winRecentFileHook = [](int32_t n, int32_t* kind) -> const char16_t* {
    if (n < 0 || n >= count) return nullptr;
    if (kind) *kind = n;
    return files[n];
  };
  GXMENUOBJ* loaded = gxLoadMenu(gxGetAppRes(), 1003);
  ASSERT_TRUE(loaded);
  GXMENUOBJ* menu = GetSubMenu(loaded, 0);
  ASSERT_TRUE(menu);
  auto items = [&] {
    std::string out;
    for (int32_t i = 0; i < GetMenuItemCount(menu); ++i) {
      char16_t text[300] = {};
      gxGetMenuString(menu, i, text, 300);
      out += std::to_string(GetMenuItemID(menu, i)) + ":" +
             std::string(text, text + std::char_traits<char16_t>::length(text)) + " ";
    }
    return out;
  };
  const std::string file = items();
  count = 0;
  winFillRecentMenu(menu, 0);
  EXPECT_EQ(items(), file);
  count = 2;
  winFillRecentMenu(menu, 0);
  EXPECT_EQ(items(), file + "0: 357:&1 summer.kvd 358:&2 winter.kvt ");
  count = 3;
  winFillRecentMenu(menu, 0);
  EXPECT_EQ(items(), file + "0: 357:&1 summer.kvd 358:&2 winter.kvt 359:&3 plain.kvd ");
  DestroyMenu(loaded);
  winRecentFileHook = nullptr;
}

TEST_F(BackgroundMode, APlainPictureIsOneWithoutAMergeField) {
  PICTURESTR picture{};
  picture.type = OBJ_PICTURE;
  EXPECT_EQ(winIsPlainPicture(&picture), 1);
  char16_t field[] = u"{Cover}";
  picture.mergeName = field;
  EXPECT_EQ(winIsPlainPicture(&picture), 0);
  char16_t empty[] = u"";
  picture.mergeName = empty;
  EXPECT_EQ(winIsPlainPicture(&picture), 1);
  OBJECTSTR line{};
  line.type = OBJ_LINE;
  EXPECT_EQ(winIsPlainPicture(&line), 0);
  EXPECT_EQ(winIsPlainPicture(nullptr), 0);
}

}  // namespace
