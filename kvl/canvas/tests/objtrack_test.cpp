// The pointer's press, drag and release as scripts: clicks and cycling,
// moves with snapping and their undo, resizing by a handle, rubber bands,
// guide drags, the line constraint, and presses and drags outside the page.
#include "canvas/objtrack.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "canvas/guides.h"
#include "canvas/objscript.h"
#include "canvas/objselect.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "painttest.h"

extern const GXRESTABLE gxres_kvl;

namespace {

using painttest::Page;

// One page of 4800 x 6000; one pixel is one design unit, so the drag
// threshold is 3 and a snap distance of N pixels is N units.
struct TrackPage : Page {
  TrackPage() : Page("pages 4800 6000 600\npara : a\n") {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    viewResetTracking();
    view.dc = dc;
    view.block = -1;
    view.layout = 0;
    view.toolMode = 5;
    view.currentPage = 0;
    d->cellOrigin[0] = d->cellOrigin[1] = 0;
    d->cellOriginLessOffset[0] = d->cellOriginLessOffset[1] = 0;
    d->cellExtent[0] = 4800;
    d->cellExtent[1] = 6000;
    gxClearUndo(nullptr);
  }
  ~TrackPage() {
    gxClearUndo(nullptr);
    viewResetTracking();
  }
  OBJECTSTR* Box(int32_t x, int32_t y, int32_t w, int32_t h) {
    OBJECTSTR* o = Add<OBJECTSTR>(OBJ_RECTANGLE, x, y, w, h);
    o->layout = 0;
    o->block = -1;
    return o;
  }
  std::string Run(const std::string& script) {
    std::string out;
    EXPECT_EQ(objRunEditScript(&view, script, &out), 1) << out;
    return out;
  }
};

TEST(ObjTrack, ClickSelectsShiftClickAddsCtrlClickCycles) {
  TrackPage p;
  OBJECTSTR* back = p.Box(100, 100, 400, 400);
  OBJECTSTR* front = p.Box(200, 200, 400, 400);  // added last: front-most
  OBJECTSTR* apart = p.Box(2000, 2000, 100, 100);
  EXPECT_EQ(p.Run("obj-click 300 300\nobjects\n"),
            "obj 0 rectangle 2000 2000 100 100\n"
            "obj 1 rectangle 200 200 400 400 sel\n"
            "obj 2 rectangle 100 100 400 400\n"
            "selection: 1 current 1\n");
  (void)front;
  // Ctrl-click over the stack takes the object behind the current one.
  p.Run("obj-click 300 300 ctrl\n");
  EXPECT_EQ(p.view.currentObject, back);
  EXPECT_EQ(p.view.selectedCount, 1);
  // Shift-click adds; Shift-click on a selected object removes it.
  p.Run("obj-click 2050 2050 shift\n");
  EXPECT_EQ(p.view.selectedCount, 2);
  p.Run("obj-click 2050 2050 shift\n");
  EXPECT_EQ(p.view.selectedCount, 1);
  EXPECT_FALSE(apart->state & OS_SELECTED);
  // A click on empty paper clears the selection.
  p.Run("obj-click 4000 100\n");
  EXPECT_EQ(p.view.selectedCount, 0);
  EXPECT_EQ(p.view.currentObject, nullptr);
}

TEST(ObjTrack, DragMovesAndSnapsTheSelectionAsOneBox) {
  TrackPage p;
  OBJECTSTR* a = p.Box(1000, 1000, 600, 300);
  OBJECTSTR* b = p.Box(1900, 1100, 200, 200);
  // Under the threshold: nothing moves and no undo is recorded.
  p.Run("obj-click 1100 1100\nobj-drag 1100 1100 1102 1102\n");
  EXPECT_EQ(a->x, 1000);
  EXPECT_EQ(a->y, 1000);
  EXPECT_EQ(p.d->modified, 0);
  // A 600 grid: the box (1000, 1000)-(2100, 1300) dragged by (+170, +250)
  // has its left at 1170 and top at 1250, snapped to 1200 and 1200.
  p.Run("grid 600\nobj-click 1950 1150 shift\nobj-drag 1100 1100 1270 1350\n");
  EXPECT_EQ(a->x, 1200);
  EXPECT_EQ(a->y, 1200);
  EXPECT_EQ(b->x, 2100);
  EXPECT_EQ(b->y, 1300);
  // With a guide at 3000 and a snap distance of 100, the box's right edge
  // (now 2300) dragged by +650 lands at 2950 and snaps to the guide.
  p.d->pages[0].verticalGuides = guideInsert(p.d, nullptr, 3000);
  p.Run("grid off\nguide-snap on\nsnap-distance 100\nobj-drag 1300 1300 1950 1300\n");
  EXPECT_EQ(a->x, 1900);
  EXPECT_EQ(b->x, 2800);
  EXPECT_EQ(b->x + b->width, 3000);
  EXPECT_EQ(p.d->modified, 1);
}

TEST(ObjTrack, MoveUndoAndRedoPutTheObjectsBack) {
  TrackPage p;
  OBJECTSTR* a = p.Box(1000, 1000, 600, 300);
  p.Run("obj-click 1100 1100\nobj-drag 1100 1100 1500 900\n");
  EXPECT_EQ(a->x, 1400);
  EXPECT_EQ(a->y, 800);
  p.Run("undo\n");
  EXPECT_EQ(a->x, 1000);
  EXPECT_EQ(a->y, 1000);
  p.Run("redo\n");
  EXPECT_EQ(a->x, 1400);
  EXPECT_EQ(a->y, 800);
  p.Run("undo\n");
  EXPECT_EQ(a->x, 1000);
}

TEST(ObjTrack, HandlesResize) {
  struct Case {
    int32_t pressX, pressY, toX, toY;
    RECT after;  // x, y, right, bottom
  } cases[] = {
      {1300, 1298, 1800, 1500, {1000, 1000, 1600, 1500}},  // bottom edge: height only
      {1598, 1150, 1700, 9999, {1000, 1000, 1700, 1300}},  // right edge: width only
      {1000, 1000, 2000, 2000, {1599, 1299, 1600, 1300}},  // top left past the far corner
  };
  for (const Case& c : cases) {
    TrackPage p;
    OBJECTSTR* a = p.Box(1000, 1000, 600, 300);
    p.Run("obj-click 1200 1100\n");
    ASSERT_EQ(p.view.currentObject, a);
    p.Run("obj-drag " + std::to_string(c.pressX) + " " + std::to_string(c.pressY) + " " + std::to_string(c.toX) +
          " " + std::to_string(c.toY) + "\n");
    EXPECT_EQ(a->x, c.after.left) << c.pressX;
    EXPECT_EQ(a->y, c.after.top) << c.pressX;
    EXPECT_EQ(a->x + a->width, c.after.right) << c.pressX;
    EXPECT_EQ(a->y + a->height, c.after.bottom) << c.pressX;
  }
}

TEST(ObjTrack, RubberBandSelectsWhatItTouches) {
  TrackPage p;
  p.Box(100, 100, 100, 100);
  p.Box(300, 100, 100, 100);
  p.Box(1000, 1000, 100, 100);
  EXPECT_EQ(p.Run("obj-drag 50 50 300 150\nobjects\n"),
            "obj 0 rectangle 1000 1000 100 100\n"
            "obj 1 rectangle 300 100 100 100 sel\n"
            "obj 2 rectangle 100 100 100 100 sel\n"
            "selection: 2 current 2\n");
  // A zero-size band on paper: a click that clears.
  p.Run("obj-drag 2000 2000 2000 2000\n");
  EXPECT_EQ(p.view.selectedCount, 0);
  EXPECT_EQ(p.view.currentObject, nullptr);
}

TEST(ObjTrack, GuideDragsMoveSnapAndDelete) {
  TrackPage p;
  p.d->gridDistance = 5;
  int16_t* list = guideInsert(p.d, nullptr, 1000);
  list = guideInsert(p.d, list, 2000);
  p.d->pages[0].horizontalGuides = list;
  // Pressed within 5 of the guide at 1000, released at 1333 on a 600 grid.
  p.Run("grid 600\nguide-drag h 1003 1333\n");
  list = p.d->pages[0].horizontalGuides;
  ASSERT_EQ(guideCount(list), 2);
  EXPECT_EQ(guideAt(list, 0), 1200);
  EXPECT_EQ(guideAt(list, 1), 2000);
  // Dragged off the top of the design cell: deleted.
  p.Run("grid off\nguide-drag h 2000 -50\n");
  list = p.d->pages[0].horizontalGuides;
  ASSERT_EQ(guideCount(list), 1);
  EXPECT_EQ(guideAt(list, 0), 1200);
  // Past the page's far edge: deleted too.
  p.Run("guide-drag h 1200 999999\n");
  EXPECT_EQ(guideCount(p.d->pages[0].horizontalGuides), 0);
}

TEST(ObjTrack, ShiftLineKeepsHorizontalVerticalOr45Degrees) {
  struct Case {
    int32_t dx, dy, ex, ey;
  } cases[] = {
      {1000, 577, 1000, 0},      // 30 degrees: about 58 %
      {1000, 839, 1000, 1000},   // 40 degrees
      {-1000, 600, -1000, 0},    // exactly 60 %: flat
      {-1000, -611, -1000, -1000},
      {300, -2000, 0, -2000},    // steep: vertical
      {0, 0, 0, 0},
      {INT32_MIN, INT32_MIN, INT32_MIN, -INT32_MAX},
  };
  for (const Case& c : cases) {
    int32_t dx = c.dx, dy = c.dy;
    objConstrainLine(&dx, &dy);
    EXPECT_EQ(dx, c.ex) << c.dx << "," << c.dy;
    EXPECT_EQ(dy, c.ey) << c.dx << "," << c.dy;
  }
}

TEST(ObjTrack, PointsOutsideThePageOrViewDoNoHarm) {
  TrackPage p;
  OBJECTSTR* a = p.Box(1000, 1000, 600, 300);
  const std::string script =
      "obj-click -99999999 -99999999\n"
      "obj-click 2147483647 2147483647\n"
      "obj-click 1100 1100\n"
      "obj-drag 1100 1100 -2147483648 2147483647\n"
      "obj-press 1100 1100\nobj-move 5000000 5000000\nobj-lose-capture\n"
      "obj-move 1 1\nobj-release 1 1\n"
      "obj-page 7\nobj-click 10 10\nobj-drag 10 10 400 400\nselect-all\nalign left\n"
      "obj-page 0\n";
  p.Run(script);
  // The object is still on its page with a sane rectangle.
  EXPECT_EQ(a->page, 0);
  EXPECT_GT(a->width, 0);
  EXPECT_EQ(p.d->pages[0].firstObject, a);
}

}  // namespace
