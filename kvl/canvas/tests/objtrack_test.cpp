// The pointer's press, drag and release as scripts: clicks and cycling,
// moves with snapping and their undo, resizing by a handle, rubber bands,
// guide drags, the line constraint, and presses and drags outside the page.
#include "canvas/objtrack.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "canvas/groups.h"
#include "canvas/guides.h"
#include "canvas/objects.h"
#include "canvas/objhit.h"
#include "canvas/objscript.h"
#include "canvas/objselect.h"
#include "canvas/objservices.h"
#include "canvas/rottool.h"
#include "canvas/ruler.h"
#include "gxmemman/pool.h"
#include "gxwin/gxres.h"
#include "gxwin/picture.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "painttest.h"
#include "text/editscript.h"
#include "text/framefit.h"
#include "text/layout.h"
#include "text/textenter.h"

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
  p.d->pages[0].verticalGuides = rulerAddGuide(p.d, nullptr, 3000);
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

// A handle's edges move by the pointer's offset from the press (the press
// lies within reach of the edge, not on it).
TEST(ObjTrack, HandlesResize) {
  struct Case {
    int32_t pressX, pressY, toX, toY;
    RECT after;  // x, y, right, bottom
  } cases[] = {
      {1300, 1298, 1800, 1500, {1000, 1000, 1600, 1502}},  // bottom edge: height only
      {1598, 1150, 1700, 9999, {1000, 1000, 1702, 1300}},  // right edge: width only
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
  int16_t* list = rulerAddGuide(p.d, nullptr, 1000);
  list = rulerAddGuide(p.d, list, 2000);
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

namespace {

TEST(ObjTrackCreate, NewObjectRectanglesFollowTheToolAndThePage) {
  struct Case {
    const char* script;
    const char* out;
  } cases[] = {
      // The line tool with Shift: 30 degrees (577 / 1000, under 60 %) is
      // drawn horizontal, 40 degrees (839 / 1000) at 45 degrees.
      {"obj-create 11 1000 1000 2000 1577 shift\n", "drag rect 1000 1000 2000 1000 page 0\n"},
      {"obj-create 11 1000 1000 2000 1839 shift\n", "drag rect 1000 1000 2000 2000 page 0\n"},
      {"obj-create 11 1000 1000 400 2000 shift\n", "drag rect 1000 1000 1000 2000 page 0\n"},
      {"obj-create 11 1000 1000 2000 1577\n", "drag rect 1000 1000 2000 1577 page 0\n"},
      // The square tools: the height as large as the width, towards the
      // pointer's side.
      {"obj-create 12 1000 1000 1500 900 shift\n", "drag rect 1000 1000 1500 500 page 0\n"},
      {"obj-create 14 1000 1000 700 1100 shift\n", "drag rect 1000 1000 700 1300 page 0\n"},
      // A frame (text tool) is not made square.
      {"obj-create 1 1000 1000 1500 900 shift\n", "drag rect 1000 1000 1500 900 page 0\n"},
      // The corner stays on the page; a press off the page draws nothing.
      {"obj-create 12 1000 1000 99999 -99999\n", "drag rect 1000 1000 4800 0 page 0\n"},
      {"obj-create 12 -10 50 300 300\n", "drag refused\n"},
      {"obj-create 12 4800 50 300 300\n", "drag refused\n"},
      // Both corners snap to the grid.
      {"grid 600\nobj-create 12 1290 1310 1790 1810\n", "drag rect 1200 1200 1800 1800 page 0\n"},
      // The zoom tool may go anywhere in the 16-bit range.
      {"obj-create 9 -100 -100 -200 -300\n", "drag rect -100 -100 -200 -300 page 0\n"},
  };
  for (const Case& c : cases) {
    TrackPage p;
    p.view.toolMode = 12;
    EXPECT_EQ(p.Run(c.script), c.out) << c.script;
  }
  // A refused press returns the view to the pointer tool.
  TrackPage p;
  p.view.toolMode = 12;
  p.Run("obj-create 12 -10 50 300 300\n");
  EXPECT_EQ(p.view.toolMode, 5);
}

TEST(ObjTrackCreate, TheOutlineIsDrawnInXorAndErasedAtTheEnd) {
  TrackPage p;
  // The fixture's context is white; one pixel is one design unit.
  ASSERT_TRUE(viewCreateDragStartAt(&p.view, 100, 100, 0, 12));
  viewCreateDragMoveAt(&p.view, 300, 200, 0, 12);
  EXPECT_NE(p.At(100, 150), painttest::kWhite);  // the left edge
  EXPECT_NE(p.At(200, 200), painttest::kWhite);  // the bottom edge
  EXPECT_EQ(p.At(200, 150), painttest::kWhite);  // inside
  viewCreateDragMoveAt(&p.view, 400, 250, 0, 12);
  EXPECT_EQ(p.At(200, 200), painttest::kWhite);  // the old outline is gone
  EXPECT_NE(p.At(400, 150), painttest::kWhite);
  RECT r{};
  int32_t page = -1;
  ASSERT_TRUE(viewCreateDragEnd(&p.view, &r, &page));
  EXPECT_EQ(p.FirstInk(150, 0, 1200), -1);
  EXPECT_EQ(p.FirstInk(250, 0, 1200), -1);
  // A zero-height band is a line of one pixel, inverted and restored.
  ASSERT_TRUE(viewCreateDragStartAt(&p.view, 100, 300, 0, 12));
  viewCreateDragMoveAt(&p.view, 500, 300, 0, 12);
  EXPECT_NE(p.At(300, 300), painttest::kWhite);
  viewCreateDragEnd(&p.view, &r, &page);
  EXPECT_EQ(p.FirstInk(300, 0, 1200), -1);
  // No second end without a new press.
  EXPECT_FALSE(viewCreateDragEnd(&p.view, &r, &page));
}

// The i-th object of the page's list, front to back (undo of a resize puts
// a copy of the object back in its place).
OBJECTSTR* Listed(TrackPage& p, int32_t i) {
  OBJECTSTR* o = p.d->pages[0].firstObject;
  while (o && i-- > 0) o = o->next;
  return o;
}

// A drag on a known handle of the current object: press, moves, release.
struct HandleDrag {
  TrackPage& p;
  void Press(OBJECTSTR* o, int32_t x, int32_t y, int32_t part) {
    p.Run("deselect-all\n");
    viewSelectObject(&p.view, o, 0);
    viewDragState()->view = &p.view;
    dragStart(&p.view, o, 0, x, y, part, 0);
  }
};

TEST(ObjTrackEnds, ShiftDraggedLineEndsKeepToTheOctants) {
  // The line from (1000, 1000) to (2000, 1000); its second end is dragged
  // (part 6), the first stays. With Shift, 10 degrees off the horizontal on
  // either side gives a flat line, 30 degrees a diagonal at 45 degrees.
  struct Case {
    int32_t toX, toY, keys;
    POINT end;
  } cases[] = {
      {2000, 1176, TRACK_KEY_SHIFT, {2000, 1000}},
      {2000, 824, TRACK_KEY_SHIFT, {2000, 1000}},
      {2000, 1577, TRACK_KEY_SHIFT, {2000, 2000}},
      {2000, 423, TRACK_KEY_SHIFT, {2000, 0}},
      {1100, 2500, TRACK_KEY_SHIFT, {1000, 2500}},
      {2000, 1577, 0, {2000, 1577}},
  };
  for (const Case& c : cases) {
    TrackPage p;
    auto* line = p.Add<LINEOBJSTR>(OBJ_LINE, 1000, 1000, 1000, 0);
    line->layout = 0;
    line->block = -1;
    HandleDrag{p}.Press(line, 2000, 1000, 6);
    viewPointerMoveAt(&p.view, c.toX, c.toY, c.keys);
    viewPointerUpAt(&p.view, c.toX, c.toY, c.keys);
    POINT ends[2];
    objGetLineEndpoints(line, ends);
    EXPECT_EQ(ends[0].x, 1000) << c.toX << "," << c.toY;
    EXPECT_EQ(ends[0].y, 1000) << c.toX << "," << c.toY;
    EXPECT_EQ(ends[1].x, c.end.x) << c.toX << "," << c.toY;
    EXPECT_EQ(ends[1].y, c.end.y) << c.toX << "," << c.toY;
  }
  // The first end dragged up and left past the second: the flags follow.
  TrackPage p;
  auto* line = p.Add<LINEOBJSTR>(OBJ_LINE, 1000, 1000, 1000, 0);
  HandleDrag{p}.Press(line, 1000, 1000, 2);
  viewPointerMoveAt(&p.view, 2500, 800, 0);
  viewPointerUpAt(&p.view, 2500, 800, 0);
  EXPECT_EQ(line->x, 2000);
  EXPECT_EQ(line->y, 800);
  EXPECT_EQ(line->width, 500);
  EXPECT_EQ(line->height, 200);
  EXPECT_TRUE(line->flags & OF_TYPE_8000);
  EXPECT_FALSE(line->flags & OF_TYPE_2000);
  // Undo puts it back.
  p.Run("undo\n");
  ASSERT_NE(Listed(p, 0), nullptr);
  EXPECT_EQ(Listed(p, 0)->x, 1000);
  EXPECT_EQ(Listed(p, 0)->width, 1000);
}

TEST(ObjTrackEnds, WrapHandlesMoveTheMarginsNotTheContent) {
  TrackPage p;
  OBJECTSTR* a = p.Box(1000, 1000, 600, 300);
  a->marginLeft = a->marginTop = a->marginRight = a->marginBottom = 100;
  // Bottom-right wrap handle (15) dragged by (+50, +40).
  HandleDrag{p}.Press(a, 1600, 1300, 15);
  viewPointerMoveAt(&p.view, 1650, 1340, 0);
  viewPointerUpAt(&p.view, 1650, 1340, 0);
  EXPECT_EQ(a->x, 1000);
  EXPECT_EQ(a->y, 1000);
  EXPECT_EQ(a->width, 650);
  EXPECT_EQ(a->height, 340);
  EXPECT_EQ(a->marginRight, 150);
  EXPECT_EQ(a->marginBottom, 140);
  EXPECT_EQ(a->marginLeft, 100);
  // The left wrap handle (18) pulled into the content stops at it.
  HandleDrag{p}.Press(a, 1000, 1150, 18);
  viewPointerMoveAt(&p.view, 1400, 1150, 0);
  viewPointerUpAt(&p.view, 1400, 1150, 0);
  EXPECT_EQ(a->x, 1100);
  EXPECT_EQ(a->marginLeft, 0);
  EXPECT_EQ(a->x + a->marginLeft, 1100);  // the content's left edge stays
  p.Run("undo\n");
  ASSERT_NE(Listed(p, 0), nullptr);
  EXPECT_EQ(Listed(p, 0)->x, 1000);
  EXPECT_EQ(Listed(p, 0)->marginLeft, 100);
}

TEST(ObjTrackRotate, PicturesFollowThePointerFramesTakeQuarterTurns) {
  TrackPage p;
  // A 400 x 200 picture centred on (400, 200), pressed right of the centre
  // and dragged to below it: a quarter turn clockwise on the page.
  auto* pic = p.Add<PICTURESTR>(OBJ_PICTURE, 200, 100, 400, 200);
  HandleDrag{p}.Press(pic, 600, 200, 21);
  viewPointerMoveAt(&p.view, 400, 400, 0);
  EXPECT_EQ(objGetRotation(pic), 9000);
  EXPECT_EQ(pic->x, 300);
  EXPECT_EQ(pic->y, 0);
  EXPECT_EQ(pic->width, 200);
  EXPECT_EQ(pic->height, 400);
  viewPointerUpAt(&p.view, 400, 400, 0);
  EXPECT_EQ(pic->trackingDisplay, 0);
  p.Run("undo\n");
  ASSERT_NE(Listed(p, 0), nullptr);
  EXPECT_EQ(objGetRotation(Listed(p, 0)), 0);
  EXPECT_EQ(Listed(p, 0)->x, 200);
  EXPECT_EQ(Listed(p, 0)->width, 400);

  // A frame dragged to 50 degrees turns to 90 and shows its free outline at
  // 50 degrees, in XOR on the page, drawn again by the painter.
  TrackPage q;
  auto* frame = q.Add<TEXTFRAMESTR>(OBJ_TEXTFRAME, 200, 100, 400, 200);
  frame->content = OBJROTRECT{0, 0, 400, 200};
  HandleDrag{q}.Press(frame, 600, 200, 21);
  viewPointerMoveAt(&q.view, 400 + 129, 200 + 153, 0);
  EXPECT_EQ(objGetRotation(frame), 9000);
  EXPECT_NEAR(viewTrackState()->currentAngle, 5000, 20);
  EXPECT_EQ(q.FirstInk(200, 0, 1200), -1);
  viewDrawRotateFeedback(&q.view, 0, q.dc);
  EXPECT_NE(q.FirstInk(200, 0, 1200), -1);  // the outline crosses the centre's row
  viewDrawRotateFeedback(&q.view, 0, q.dc);
  EXPECT_EQ(q.FirstInk(200, 0, 1200), -1);  // drawn twice: erased
  viewDrawRotateFeedback(&q.view, 1, q.dc);  // another page: nothing
  EXPECT_EQ(q.FirstInk(200, 0, 1200), -1);
  // At 40 degrees the frame goes back to no turn.
  viewPointerMoveAt(&q.view, 400 + 153, 200 + 129, 0);
  EXPECT_EQ(objGetRotation(frame), 0);
  viewPointerUpAt(&q.view, 400 + 153, 200 + 129, 0);

  // A rectangle does not rotate: the drag starts nothing.
  TrackPage r;
  OBJECTSTR* box = r.Box(200, 100, 400, 200);
  HandleDrag{r}.Press(box, 600, 200, 21);
  viewPointerMoveAt(&r.view, 400, 400, 0);
  viewPointerUpAt(&r.view, 400, 400, 0);
  EXPECT_EQ(box->x, 200);
  EXPECT_EQ(box->width, 400);
}

TEST(ObjTrackResize, ResizeToARectangleTakesShiftFromTheInsets) {
  struct Case {
    RECT to;
    int32_t keys;
    RECT content;     // left top right bottom after
    int16_t insets[4];
  } cases[] = {
      // Right edge 20 in: the right inset shrinks by 20.
      {{1000, 1000, 1380, 1200}, TRACK_KEY_SHIFT, {1000, 1000, 1380, 1200}, {50, 50, 30, 50}},
      // 100 in: the edge stops where the inset reaches 0.
      {{1000, 1000, 1300, 1200}, TRACK_KEY_SHIFT, {1000, 1000, 1350, 1200}, {50, 50, 0, 50}},
      // Out: the inset grows.
      {{1000, 960, 1400, 1200}, TRACK_KEY_SHIFT, {1000, 960, 1400, 1200}, {50, 90, 50, 50}},
      // No edge kept: a plain resize.
      {{990, 990, 1410, 1210}, TRACK_KEY_SHIFT, {990, 990, 1410, 1210}, {50, 50, 50, 50}},
      // Without Shift the insets stay; an empty rectangle keeps one unit.
      {{1000, 1000, 1000, 1000}, 0, {1000, 1000, 1001, 1001}, {50, 50, 50, 50}},
  };
  for (const Case& c : cases) {
    TrackPage p;
    auto* f = p.Add<TEXTFRAMESTR>(OBJ_TEXTFRAME, 1000, 1000, 400, 200);
    f->content = OBJROTRECT{0, 0, 400, 200};
    for (int k = 0; k < 4; ++k) f->insets[k] = 50;
    objResizeTo(p.d, f, POINT{c.to.left, c.to.top}, &c.to, c.keys, 0);
    RECT box{};
    objGetRotationBox(f, &box);
    EXPECT_EQ(box.left, c.content.left) << c.to.right;
    EXPECT_EQ(box.top, c.content.top) << c.to.right;
    EXPECT_EQ(box.right, c.content.right) << c.to.right;
    EXPECT_EQ(box.bottom, c.content.bottom) << c.to.right;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(f->insets[k], c.insets[k]) << c.to.right << " inset " << k;
  }
  // A line takes the corners as its end points.
  TrackPage p;
  auto* line = p.Add<LINEOBJSTR>(OBJ_LINE, 0, 0, 10, 10);
  const RECT to{100, 100, 50, 20};
  objResizeTo(p.d, line, POINT{0, 0}, &to, 0, 0);
  POINT ends[2];
  objGetLineEndpoints(line, ends);
  EXPECT_EQ(ends[0].x, 100);
  EXPECT_EQ(ends[0].y, 100);
  EXPECT_EQ(ends[1].x, 50);
  EXPECT_EQ(ends[1].y, 20);
}

TEST(ObjTrackResize, LostCaptureDuringEveryDragLeavesTheListsWhole) {
  for (int32_t part : {1, 3, 6, 15, 21}) {
    TrackPage p;
    OBJECTSTR* a = p.Box(1000, 1000, 600, 300);
    auto* pic = p.Add<PICTURESTR>(OBJ_PICTURE, 2000, 2000, 400, 200);
    OBJECTSTR* target = part == 21 ? static_cast<OBJECTSTR*>(pic) : a;
    HandleDrag{p}.Press(target, target->x + target->width, target->y + target->height, part);
    viewPointerMoveAt(&p.view, 3000, 3500, 0);
    p.Run("obj-lose-capture\n");
    std::string why;
    EXPECT_TRUE(objCheckInvariants(&p.view, &why)) << part << ": " << why;
    EXPECT_EQ(viewDragKind(&p.view), 0) << part;
    EXPECT_GT(target->width, 0);
    // What the drag did is one undo step; the object at the target's place
    // in the list has its old rectangle again.
    p.Run("undo\n");
    OBJECTSTR* back = Listed(p, part == 21 ? 0 : 1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->x, part == 21 ? 2000 : 1000) << part;
    EXPECT_EQ(back->width, part == 21 ? 400 : 600) << part;
  }
}

}  // namespace

namespace {

TEST(ObjTrackGuides, TheDraggedGuideShowsAsAnXorStrip) {
  // A horizontal guide at 200 on the page, whose rows lie on the fixture's
  // context (one pixel a unit); presses within 5 units hit it.
  for (bool lose : {false, true}) {
    TrackPage p;
    p.d->gridDistance = 5;
    p.d->pages[0].horizontalGuides = rulerAddGuide(p.d, nullptr, 200);
    ASSERT_EQ(viewPointerDownAt(&p.view, 600, 202, 0, 0), HIT_HORZ_GUIDE);
    EXPECT_EQ(p.FirstInk(300, 0, 1200), -1);
    viewPointerMoveAt(&p.view, 600, 300, 0);
    EXPECT_EQ(p.FirstInk(300, 0, 1200), 0);  // the strip spans the design's width
    viewPointerMoveAt(&p.view, 600, 350, 0);
    EXPECT_EQ(p.FirstInk(300, 0, 1200), -1);  // the old strip is erased
    EXPECT_EQ(p.FirstInk(350, 0, 1200), 0);
    if (lose) {
      p.Run("obj-lose-capture\n");
    } else {
      viewPointerUpAt(&p.view, 600, 350, 0);
    }
    EXPECT_EQ(p.FirstInk(350, 0, 1200), -1);  // nothing is left on the screen
    ASSERT_EQ(guideCount(p.d->pages[0].horizontalGuides), 1);
    EXPECT_EQ(guideAt(p.d->pages[0].horizontalGuides, 0), lose ? 200 : 350) << lose;
  }
}

}  // namespace

namespace {

TEST(ObjTrackResize, AFramesHandleEndsOnlyTheFittingItChanges) {
  // Fit modes 2 (keep the centre) in both directions; the high bits of the
  // fit bytes are other settings and stay.
  struct Case {
    int32_t part;
    uint8_t widthMode, heightMode;
  } cases[] = {
      {5, 0x10, 0x12},  // right edge: the width
      {9, 0x10, 0x12},  // left edge
      {7, 0x12, 0x10},  // bottom edge: the height
      {3, 0x12, 0x10},  // top edge
      {6, 0x10, 0x10},  // a corner: both
  };
  for (const Case& c : cases) {
    TrackPage p;
    auto* f = p.Add<TEXTFRAMESTR>(OBJ_TEXTFRAME, 1000, 1000, 400, 200);
    f->content = OBJROTRECT{0, 0, 400, 200};
    f->widthMode = 0x12;
    f->heightMode = 0x12;
    HandleDrag{p}.Press(f, 1400, 1200, c.part);
    viewPointerMoveAt(&p.view, 1500, 1300, 0);
    viewPointerUpAt(&p.view, 1500, 1300, 0);
    EXPECT_EQ(f->widthMode, c.widthMode) << c.part;
    EXPECT_EQ(f->heightMode, c.heightMode) << c.part;
  }
}

}  // namespace

namespace {

// A text frame made as the frame tool makes one, on the rectangle, holding
// the text, laid out; the view (the document's, as a design view is) back
// in the pointer tool.
TEXTFRAMESTR* TextFrame(TrackPage& p, const RECT& r, const std::string& text) {
  if (!p.d->firstView) {
    p.view.nextOfDocument = nullptr;
    p.d->firstView = &p.view;
  }
  const int16_t none[4] = {0, 0, 0, 0};
  TEXTFRAMESTR* f = txtCreateFrameObject(p.d, &p.view, &r, none, none, 0, 0, 0);
  if (!f) return nullptr;
  f->page = 0;
  f->design = -1;
  f->block = -1;
  f->layout = 0;
  f->next = p.d->pages[0].firstObject;
  if (f->next) f->next->previous = f;
  p.d->pages[0].firstObject = f;
  p.view.toolMode = 1;
  p.view.caretAllowed = 1;
  p.view.textValues[TXTV_INSERT_FORMAT] = -1;
  txtFrameEnterText(&p.view, f, 0);
  std::string out;
  txtRunEditScript(&p.view, "type " + text + "\nlayout\n", &out);
  p.view.toolMode = 5;
  gxClearUndo(nullptr);
  return f;
}

TEXTFRAMESTR* FirstFrame(TrackPage& p) {
  for (OBJECTSTR* o = p.d->pages[0].firstObject; o; o = o->next)
    if (o->type == OBJ_TEXTFRAME) return static_cast<TEXTFRAMESTR*>(o);
  return nullptr;
}

// The frame's laid-out lines: per piece its text range, place, width and
// overflow mark.
std::string Lines(const TEXTFRAMESTR* f) {
  std::string out;
  for (const PARAGRAPHSTR* q = f && f->store ? f->store->first : nullptr; q; q = q->next)
    for (uint16_t i = 0; q->runs && i < q->runCount; ++i) {
      const TEXTRUNSTR& r = q->runs[i];
      out += std::to_string(r.offset) + "+" + std::to_string(r.length) + " at " + std::to_string(r.x) + "," +
             std::to_string(r.y) + " w " + std::to_string(r.width) +
             ((r.ascent & TR_OVERFLOW) ? " overflow" : "") + "\n";
    }
  return out;
}

const char kFrameText[] = "the quick brown fox jumps over the lazy dog and runs on and on";

}  // namespace

// A frame resized by its handles lays its text out in its new content:
// narrower, the lines wrap where a frame made at that width wraps them;
// lower, the lines that no longer fit overflow as in a frame made at that
// height. Undo and redo of each drag give the frame its layout back.
TEST(ObjTrackResize, AFramesTextIsLaidOutInTheSizeItsHandlesGiveIt) {
  struct Step {
    int32_t part, fromX, fromY, toX, toY;
    RECT made;  // where a frame laid out alike is made
  } const steps[] = {
      {5, 2600, 1200, 1800, 1200, {1000, 1000, 1800, 1400}},  // right edge in: the text wraps sooner
      {7, 1400, 1400, 1400, 1120, {1000, 1000, 1800, 1120}},  // bottom edge up: lines overflow
  };
  const RECT start{1000, 1000, 2600, 1400};
  std::vector<std::string> want;
  {
    TrackPage p;
    want.push_back(Lines(TextFrame(p, start, kFrameText)));
  }
  for (const Step& s : steps) {
    TrackPage p;
    want.push_back(Lines(TextFrame(p, s.made, kFrameText)));
  }
  ASSERT_NE(want[1], want[0]);
  ASSERT_NE(want[2], want[1]);
  ASSERT_NE(want[2].find("overflow"), std::string::npos) << want[2];

  TrackPage p;
  ASSERT_NE(TextFrame(p, start, kFrameText), nullptr);
  ASSERT_EQ(Lines(FirstFrame(p)), want[0]);
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    const Step& s = steps[i];
    HandleDrag{p}.Press(FirstFrame(p), s.fromX, s.fromY, s.part);
    viewPointerMoveAt(&p.view, s.toX, s.toY, 0);
    viewPointerUpAt(&p.view, s.toX, s.toY, 0);
    RECT box{};
    objGetRotationBox(FirstFrame(p), &box);
    EXPECT_EQ(box.right, s.made.right);
    EXPECT_EQ(box.bottom, s.made.bottom);
    EXPECT_EQ(Lines(FirstFrame(p)), want[i + 1]);
    // The step undone and done again, each with its layout.
    p.Run("undo\n");
    EXPECT_EQ(Lines(FirstFrame(p)), want[i]) << "undone";
    p.Run("redo\n");
    EXPECT_EQ(Lines(FirstFrame(p)), want[i + 1]) << "redone";
  }
}

// The same through the frame's properties dialog: the width or height
// typed into it lays the text out as a frame made at that size, and the
// dialog's step undoes and redoes with its layout.
TEST(ObjTrackResize, AFramesTextIsLaidOutInTheSizeItsPropertiesDialogGivesIt) {
  struct Case {
    const char* answers;
    RECT made;
  } const cases[] = {
      {"dialog 2014: set 2 800; ok", {1000, 1000, 1800, 1400}},
      {"dialog 2014: set 2 800; set 3 120; ok", {1000, 1000, 1800, 1120}},
  };
  const RECT start{1000, 1000, 2600, 1400};
  std::string before;
  {
    TrackPage p;
    before = Lines(TextFrame(p, start, kFrameText));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    std::string want;
    {
      TrackPage p;
      want = Lines(TextFrame(p, c.made, kFrameText));
    }
    ASSERT_NE(want, before);
    TrackPage p;
    TEXTFRAMESTR* f = TextFrame(p, start, kFrameText);
    ASSERT_NE(f, nullptr);
    gxScriptClear();
    ASSERT_TRUE(gxScriptAdd(c.answers));
    ASSERT_EQ(objEditProperties(p.d, &p.view, f, 0, 1), 1);
    EXPECT_EQ(gxScriptPending(), 0u);
    RECT box{};
    objGetRotationBox(FirstFrame(p), &box);
    EXPECT_EQ(box.right, c.made.right);
    EXPECT_EQ(box.bottom, c.made.bottom);
    EXPECT_EQ(Lines(FirstFrame(p)), want);
    p.Run("undo\n");
    EXPECT_EQ(Lines(FirstFrame(p)), before) << "undone";
    p.Run("redo\n");
    EXPECT_EQ(Lines(FirstFrame(p)), want) << "redone";
    gxScriptClear();
  }
}

namespace {

// A picture showing its whole image on (1000, 1000)-(2000, 1500), no
// margins; its image record with the crops given (left, top, right,
// bottom of the image itself) and display flags.
PICTURESTR* CropPicture(TrackPage& p, std::initializer_list<int32_t> crops, uint16_t display = 0) {
  auto* pic = p.Add<PICTURESTR>(OBJ_PICTURE, 1000, 1000, 1000, 500);
  pic->layout = 0;
  pic->block = -1;
  auto* gp = static_cast<GXPICSTR*>(vpAlloc(p.d->pools[0], sizeof(GXPICSTR)));
  *gp = GXPICSTR{};
  int i = 0;
  for (int32_t c : crops) gp->crop[i++] = c;
  gp->displayFlags = display;
  pic->picture = gp;
  return pic;
}

}  // namespace

// A resize with Ctrl alone takes the new content rectangle as a new crop
// of the image: an edge moved in crops, an edge moved out grows the shown
// part back but never past the whole image, at least 1 % stays, a mirrored
// picture crops its image's other side, and a rectangle that keeps no edge
// is a move.
TEST(ObjTrackResize, CtrlResizeOfAPictureCrops) {
  struct Case {
    const char* what;
    std::vector<int32_t> crops;
    uint16_t display;
    RECT to;
    RECT shown;                // the content after
    std::vector<int32_t> after;  // the crops after
  } cases[] = {
      {"left edge in", {0, 0, 0, 0}, 0, {1200, 1000, 2000, 1500}, {1200, 1000, 2000, 1500}, {2000, 0, 0, 0}},
      {"top and bottom in", {0, 0, 0, 0}, 0, {1000, 1100, 2000, 1400}, {1000, 1100, 2000, 1400}, {0, 2000, 0, 2000}},
      {"out past the image stops on it", {0, 0, 0, 0}, 0, {800, 1000, 2000, 1500}, {1000, 1000, 2000, 1500},
       {0, 0, 0, 0}},
      // 80 % shown: the image is 1250 wide from 750.
      {"out into a cropped part", {2000, 0, 0, 0}, 0, {800, 1000, 2000, 1500}, {800, 1000, 2000, 1500},
       {400, 0, 0, 0}},
      {"out past a cropped part", {2000, 0, 0, 0}, 0, {500, 1000, 2000, 1500}, {750, 1000, 2000, 1500},
       {0, 0, 0, 0}},
      // Mirrored: the image's left crop shows on the page's right.
      {"mirrored", {2000, 0, 0, 0}, 0x10, {1000, 1000, 2100, 1500}, {1000, 1000, 2100, 1500}, {1200, 0, 0, 0}},
      {"at least 1 % stays", {0, 0, 0, 0}, 0, {1995, 1000, 2000, 1500}, {1995, 1000, 2000, 1500},
       {9900, 0, 0, 0}},
      // 40 % shown: the image is 2500 wide from -500; the right edge pulled
      // in to 1010 would leave 0.4 %, so the right crop gives way.
      {"both sides leave at least 1 %", {6000, 0, 0, 0}, 0, {1000, 1000, 1010, 1500}, {1000, 1000, 1010, 1500},
       {6000, 0, 3900, 0}},
      {"no edge kept: a move", {1000, 0, 0, 0}, 0, {1100, 1100, 2100, 1600}, {1100, 1100, 2100, 1600},
       {1000, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    TrackPage p;
    PICTURESTR* pic = CropPicture(p, {c.crops[0], c.crops[1], c.crops[2], c.crops[3]}, c.display);
    objResizeTo(p.d, pic, POINT{c.to.left, c.to.top}, &c.to, TRACK_KEY_CTRL, 0);
    RECT box{};
    objGetRotationBox(pic, &box);
    EXPECT_EQ(box.left, c.shown.left) << c.what;
    EXPECT_EQ(box.top, c.shown.top) << c.what;
    EXPECT_EQ(box.right, c.shown.right) << c.what;
    EXPECT_EQ(box.bottom, c.shown.bottom) << c.what;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(pic->picture->crop[k], c.after[k]) << c.what << " crop " << k;
  }
  // Without Ctrl, or with Shift too, the picture is resized, not cropped.
  TrackPage p;
  PICTURESTR* pic = CropPicture(p, {0, 0, 0, 0});
  const RECT to{1200, 1000, 2000, 1500};
  objResizeTo(p.d, pic, POINT{to.left, to.top}, &to, 0, 0);
  EXPECT_EQ(pic->picture->crop[0], 0);
  EXPECT_EQ(pic->x, 1200);
}

// Dragging a picture's handle with Ctrl, or any handle in the crop tool,
// crops: the shown part follows the pointer inside the whole image (fixed
// for the drag, so a drag out and back in ends where it would have), is
// not snapped, and undo gives the picture its crops and place back.
TEST(ObjTrack, CtrlDragAndTheCropToolCropPictures) {
  struct Case {
    const char* what;
    int32_t tool;
    const char* drag;
    RECT shown;
    int32_t cropLeft, cropRight;
  } cases[] = {
      {"Ctrl on the left edge", 5, "obj-drag 1000 1250 1250 1250 ctrl\n", {1250, 1000, 2000, 1500}, 2500, 0},
      {"crop tool, right edge", 10, "obj-drag 2000 1250 1500 1250\n", {1000, 1000, 1500, 1500}, 0, 5000},
      {"out past the image", 10, "obj-drag 1000 1250 100 1250\n", {1000, 1000, 2000, 1500}, 0, 0},
      {"without Ctrl a resize, snapped", 5, "obj-drag 1000 1250 1250 1250\n", {1200, 1000, 2000, 1500}, 0, 0},
  };
  for (const Case& c : cases) {
    TrackPage p;
    PICTURESTR* pic = CropPicture(p, {0, 0, 0, 0});
    p.Run("grid 300\nobj-click 1500 1250\n");
    ASSERT_EQ(p.view.currentObject, pic) << c.what;
    p.view.toolMode = c.tool;
    p.Run(c.drag);
    RECT box{};
    objGetRotationBox(pic, &box);
    EXPECT_EQ(box.left, c.shown.left) << c.what;
    EXPECT_EQ(box.right, c.shown.right) << c.what;
    EXPECT_EQ(box.top, c.shown.top) << c.what;
    EXPECT_EQ(box.bottom, c.shown.bottom) << c.what;
    EXPECT_EQ(pic->picture->crop[0], c.cropLeft) << c.what;
    EXPECT_EQ(pic->picture->crop[2], c.cropRight) << c.what;
    EXPECT_EQ(pic->trackingDisplay, 0) << c.what;
    // Undo puts the copy taken at the press in the picture's place.
    p.Run("undo\n");
    auto* back = static_cast<PICTURESTR*>(p.d->pages[0].firstObject);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->picture, nullptr);
    objGetRotationBox(back, &box);
    EXPECT_EQ(box.left, 1000) << c.what;
    EXPECT_EQ(box.right, 2000) << c.what;
    EXPECT_EQ(back->picture->crop[0], 0) << c.what;
    EXPECT_EQ(back->picture->crop[2], 0) << c.what;
  }
}

// The crop tool acts on pictures only: a press on another object, or on
// empty paper, hands the press to the pointer tool, and the view stays in
// the pointer tool afterwards.
TEST(ObjTrack, TheCropToolGoesBackToThePointerOffAPicture) {
  struct Case {
    const char* what;
    const char* press;
  } cases[] = {
      {"on a rectangle", "obj-click 150 150\n"},
      {"on empty paper", "obj-click 3000 3000\n"},
  };
  for (const Case& c : cases) {
    TrackPage p;
    p.Box(100, 100, 200, 200);
    p.view.toolMode = 10;
    p.Run(c.press);
    EXPECT_EQ(static_cast<int32_t>(p.view.toolMode), 5) << c.what;
  }
}

// The rotation tool over a 400 x 400 picture at (1000, 1000): its body
// gives the move cursor, its corners the rotation cursor pointing their
// way (turned on by the object's angle in 45-degree steps), its edges and
// other objects nothing; a rectangle, and a picture in a group, are not
// turned by it.
TEST(RotationTool, CornersAndBodyByTheirCursors) {
  struct Case {
    const char* what;
    int32_t angle;
    bool member;
    int32_t x, y;
    int32_t part;
    uint32_t cursor;
  } cases[] = {
      {"body", 0, false, 1200, 1200, 1, ROT_CURSOR_MOVE},
      {"top left", 0, false, 1000, 1000, 2, ROT_CURSOR_FIRST},
      {"top right", 0, false, 1400, 1000, 4, ROT_CURSOR_FIRST + 2},
      {"bottom right", 0, false, 1400, 1400, 6, ROT_CURSOR_FIRST + 4},
      {"bottom left", 0, false, 1000, 1400, 8, ROT_CURSOR_FIRST + 6},
      {"top edge", 0, false, 1200, 1000, 0, 0},
      {"outside", 0, false, 3000, 3000, 0, 0},
      {"top left of a picture at 45 degrees", 4500, false, 1000, 1000, 2, ROT_CURSOR_FIRST + 1},
      {"a group member", 0, true, 1000, 1000, 0, 0},
  };
  for (const Case& c : cases) {
    TrackPage p;
    auto* pic = p.Add<PICTURESTR>(OBJ_PICTURE, 1000, 1000, 400, 400);
    pic->rotation = static_cast<int16_t>(c.angle);
    if (c.member) pic->flags |= OF_GROUP_MEMBER;
    uint32_t cursor = 99;
    EXPECT_EQ(rotToolHit(p.d, &p.view, pic, c.x, c.y, &cursor), c.part) << c.what;
    EXPECT_EQ(cursor, c.cursor) << c.what;
  }
  TrackPage p;
  OBJECTSTR* box = p.Box(1000, 1000, 400, 400);
  uint32_t cursor = 99;
  EXPECT_EQ(rotToolHit(p.d, &p.view, box, 1000, 1000, &cursor), 0);
  EXPECT_EQ(cursor, 0u);
}

// Drags in the rotation tool: a corner turns the picture about its middle
// (the top right corner dragged to the bottom right is a quarter turn
// clockwise) and undo turns it back; the body moves it; a rectangle's
// corner turns nothing; a press on empty space is the pointer tool's
// (back in tool 5, a rubber band that selects nothing).
TEST(RotationTool, DragsTurnMoveOrFallBackToThePointer) {
  {
    TrackPage p;
    auto* pic = p.Add<PICTURESTR>(OBJ_PICTURE, 1000, 1000, 400, 400);
    pic->layout = 0;
    pic->block = -1;
    p.Run("tool 18\nobj-drag 1400 1000 1400 1400\n");
    EXPECT_EQ(pic->rotation, 9000);
    EXPECT_EQ(p.view.currentObject, pic);
    EXPECT_EQ(p.view.toolMode, 18);
    p.Run("undo\n");
    auto* back = static_cast<PICTURESTR*>(p.d->pages[0].firstObject);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->rotation, 0);
  }
  {
    TrackPage p;
    auto* pic = p.Add<PICTURESTR>(OBJ_PICTURE, 1000, 1000, 400, 400);
    pic->layout = 0;
    pic->block = -1;
    p.Run("tool 18\nobj-drag 1200 1200 1500 1300\n");
    EXPECT_EQ(pic->rotation, 0);
    EXPECT_EQ(pic->x, 1300);
    EXPECT_EQ(pic->y, 1100);
  }
  {
    TrackPage p;
    OBJECTSTR* box = p.Box(1000, 1000, 400, 400);
    p.Run("tool 18\nobj-drag 1400 1000 1400 1400\n");
    EXPECT_EQ(box->x, 1000);
    EXPECT_EQ(box->y, 1000);
    EXPECT_EQ(box->width, 400);
    EXPECT_EQ(box->height, 400);
    EXPECT_EQ(p.view.currentObject, box);
  }
  {
    TrackPage p;
    p.Box(1000, 1000, 400, 400);
    p.Run("tool 18\nobj-drag 3000 3000 3500 3500\n");
    EXPECT_EQ(p.view.toolMode, 5);
    EXPECT_EQ(p.view.selectedCount, 0);
  }
}

namespace {

// A page's list front to back: "G[members...]" for a group, "#n" for the
// n-th object the test made (1 based), "?" for any other.
std::string ListOf(const PAGESTR& page, const std::vector<OBJECTSTR*>& made) {
  std::function<std::string(const OBJECTSTR*)> name = [&](const OBJECTSTR* o) -> std::string {
    for (size_t i = 0; i < made.size(); ++i)
      if (made[i] == o) return "#" + std::to_string(i + 1);
    if (o->type != OBJ_GROUP) return "?";
    std::string s = "G[";
    for (const OBJECTSTR* m = static_cast<const GROUPSTR*>(o)->firstMember; m; m = m->next)
      s += name(m) + (m->next ? " " : "");
    return s + "]";
  };
  std::string s;
  for (const OBJECTSTR* o = page.firstObject; o; o = o->next) s += name(o) + (o->next ? " " : "");
  return s;
}

}  // namespace

// Grouping the selected objects and its undo and redo: the group stands in
// front with 120 around the members, the members leave the list, and undo
// puts every member back at its place in the list; redo groups them again
// in the same group record. Ungrouping puts the members where the group
// stood, selected, and its undo and redo keep the group record.
TEST(Groups, GroupUngroupAndTheirUndoAndRedo) {
  TrackPage p;
  std::vector<OBJECTSTR*> made;
  made.push_back(p.Box(100, 100, 100, 100));
  made.push_back(p.Box(2000, 2000, 100, 100));
  made.push_back(p.Box(300, 100, 100, 100));
  made.push_back(p.Box(4000, 4000, 100, 100));
  const PAGESTR& page = p.d->pages[0];
  ASSERT_EQ(ListOf(page, made), "#4 #3 #2 #1");
  p.Run("obj-click 150 150\nobj-click 350 150 shift\n");
  ASSERT_EQ(p.view.selectedCount, 2);
  ASSERT_EQ(viewGroupCommand(&p.view), 1);
  // #3 was taken out first (list order), so #1 heads the member chain.
  EXPECT_EQ(ListOf(page, made), "G[#1 #3] #4 #2");
  OBJECTSTR* g = page.firstObject;
  EXPECT_EQ(g->x, 100 - 120);
  EXPECT_EQ(g->y, 100 - 120);
  EXPECT_EQ(g->width, 300 + 240);
  EXPECT_EQ(g->height, 100 + 240);
  EXPECT_EQ(p.view.currentObject, g);
  EXPECT_EQ(p.view.selectedCount, 1);
  EXPECT_TRUE(made[0]->flags & OF_GROUP_MEMBER);

  p.Run("undo\n");
  EXPECT_EQ(ListOf(page, made), "#4 #3 #2 #1");
  EXPECT_FALSE(made[0]->flags & OF_GROUP_MEMBER);
  EXPECT_EQ(p.view.selectedCount, 2);
  p.Run("redo\n");
  EXPECT_EQ(ListOf(page, made), "G[#1 #3] #4 #2");
  EXPECT_EQ(page.firstObject, g);  // the same group record

  // Ungroup: the members where the group stood, both selected.
  p.Run("undo\nredo\n");
  ASSERT_EQ(page.firstObject, g);
  ASSERT_EQ(viewGroupCommand(&p.view), 1);
  EXPECT_EQ(ListOf(page, made), "#3 #1 #4 #2");
  EXPECT_EQ(p.view.selectedCount, 2);
  p.Run("undo\n");
  EXPECT_EQ(ListOf(page, made), "G[#1 #3] #4 #2");
  EXPECT_EQ(page.firstObject, g);
  p.Run("redo\n");
  EXPECT_EQ(ListOf(page, made), "#3 #1 #4 #2");
  // One object that is not a group: the command does nothing.
  p.Run("obj-click 2050 2050\n");
  EXPECT_EQ(viewGroupCommand(&p.view), 0);
}

// The second layer: a group of objects all on it is on it with them;
// otherwise the flag leaves every member.
TEST(Groups, SecondLayerOnlyWhenEveryMemberHasIt) {
  struct Case {
    bool first, second, grouped;
  } cases[] = {{true, true, true}, {true, false, false}, {false, false, false}};
  for (const Case& c : cases) {
    TrackPage p;
    OBJECTSTR* a = p.Box(100, 100, 100, 100);
    OBJECTSTR* b = p.Box(300, 100, 100, 100);
    if (c.first) a->flags |= OF_SECOND_LAYER;
    if (c.second) b->flags |= OF_SECOND_LAYER;
    // Selected as a design's own code selects them (the editing rules keep
    // second-layer objects from the user's clicks).
    a->state |= OS_SELECTED;
    b->state |= OS_SELECTED;
    p.view.selectedCount = 2;
    p.view.currentObject = a;
    ASSERT_EQ(viewGroupCommand(&p.view), 1);
    OBJECTSTR* g = p.d->pages[0].firstObject;
    EXPECT_EQ((g->flags & OF_SECOND_LAYER) != 0, c.grouped);
    EXPECT_EQ((a->flags & OF_SECOND_LAYER) != 0, c.grouped);
    EXPECT_EQ((b->flags & OF_SECOND_LAYER) != 0, c.grouped);
  }
}

// The second-layer flag set on a group or taken off reaches the members of
// groups nested in it; a plain object takes it alone.
TEST(Groups, SecondLayerReachesNestedMembers) {
  GROUPSTR outer{}, inner{};
  OBJECTSTR leaf{}, deep{}, outside{};
  outer.type = inner.type = OBJ_GROUP;
  outer.firstMember = &inner;
  inner.next = &leaf;
  outer.memberCount = 2;
  inner.firstMember = &deep;
  inner.memberCount = 1;
  OBJECTSTR* all[] = {&outer, &inner, &leaf, &deep};
  for (const int32_t on : {1, 0, 1}) {
    SCOPED_TRACE(on);
    objSetGroupSecondLayer(&outer, on);
    for (OBJECTSTR* o : all) EXPECT_EQ((o->flags & OF_SECOND_LAYER) != 0, on != 0);
  }
  objSetGroupSecondLayer(&leaf, 0);
  EXPECT_FALSE(leaf.flags & OF_SECOND_LAYER);
  EXPECT_TRUE(deep.flags & OF_SECOND_LAYER) << "a sibling's flag stays";
  objSetGroupSecondLayer(&outside, 1);
  EXPECT_TRUE(outside.flags & OF_SECOND_LAYER);
  objSetGroupSecondLayer(nullptr, 1);
}

namespace {

// The rubber band shows as an XOR outline while it is dragged: the old
// outline is erased at every move and the last one at the release, which
// selects what the band touches.
TEST(ObjTrackFeedback, TheRubberBandIsDrawnInXorAndErasedAtTheRelease) {
  TrackPage p;
  OBJECTSTR* box = p.Box(250, 150, 20, 20);
  ASSERT_EQ(p.FirstInk(120, 0, 1200), -1);
  viewPointerDownAt(&p.view, 100, 100, 0, 0);
  viewPointerMoveAt(&p.view, 300, 200, 0);
  EXPECT_NE(p.At(100, 120), painttest::kWhite);  // the left edge
  EXPECT_NE(p.At(150, 200), painttest::kWhite);  // the bottom edge
  EXPECT_EQ(p.At(150, 120), painttest::kWhite);  // inside
  viewPointerMoveAt(&p.view, 400, 260, 0);
  EXPECT_EQ(p.At(150, 200), painttest::kWhite);  // the old outline is gone
  EXPECT_NE(p.At(150, 260), painttest::kWhite);
  EXPECT_NE(p.At(400, 120), painttest::kWhite);
  viewPointerUpAt(&p.view, 400, 260, 0);
  for (int32_t y : {100, 120, 200, 260}) EXPECT_EQ(p.FirstInk(y, 0, 1200), -1) << y;
  EXPECT_TRUE(box->state & OS_SELECTED);
  // A drag that loses the capture takes its band off as well.
  viewPointerDownAt(&p.view, 600, 400, 0, 0);
  viewPointerMoveAt(&p.view, 700, 500, 0);
  EXPECT_NE(p.At(600, 450), painttest::kWhite);
  viewCancelTracking(&p.view);
  EXPECT_EQ(p.FirstInk(450, 0, 1200), -1);
}

LRESULT RulerParentProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}

// The rulers mark the selection's edges: a click on an object marks its
// left and right on the horizontal ruler and its top and bottom on the
// vertical one, a move drag carries the marks along at every step, and an
// empty selection or a text tool shows none.
TEST(ObjTrackFeedback, TheRulersMarkTheSelectionDuringADrag) {
  TrackPage p;
  rulerRegisterClasses(nullptr);
  static const bool registered = [] {
    GXWNDCLASS c{0, RulerParentProc, 0, nullptr, u"RulerMarksParent"};
    return gxRegisterClass(&c) != 0 || gxClassExists(u"RulerMarksParent");
  }();
  ASSERT_TRUE(registered);
  const RECT fr{0, 0, 600, 400};
  HWND frame = gxCreateWindow(u"RulerMarksParent", u"frame", 0, &fr, HWND(), 0, nullptr, nullptr);
  ASSERT_TRUE(frame);
  p.view.horizontalRuler = rulerCreateHorz(frame, HWND(), &p.view);
  p.view.verticalRuler = rulerCreateVert(frame, HWND(), &p.view);
  ASSERT_TRUE(p.view.horizontalRuler);
  ASSERT_TRUE(p.view.verticalRuler);
  auto marks = [&](HWND ruler) {
    RULERSTATE s{};
    EXPECT_TRUE(rulerGetState(ruler, &s));
    return std::vector<int32_t>{s.marks[0], s.marks[1]};
  };
  // Design points in device units of page 0, as the rulers get them.
  auto device = [&](int32_t x, int32_t y) {
    POINT pt{x, y};
    gxSaveDC(p.dc);
    EXPECT_TRUE(viewSetupPageDC(nullptr, &p.view, 0, p.dc));
    gxLPtoDP(p.dc, &pt, 1);
    gxRestoreDC(p.dc, -1);
    return pt;
  };
  p.Box(1000, 1000, 100, 50);
  p.Run("obj-click 1050 1020\n");
  POINT a = device(1000, 1000), b = device(1100, 1050);
  EXPECT_EQ(marks(p.view.horizontalRuler), (std::vector<int32_t>{a.x, b.x}));
  EXPECT_EQ(marks(p.view.verticalRuler), (std::vector<int32_t>{a.y, b.y}));
  // During the drag, before the release.
  p.Run("obj-press 1050 1020\nobj-move 1350 1120\n");
  a = device(1300, 1100);
  b = device(1400, 1150);
  EXPECT_EQ(marks(p.view.horizontalRuler), (std::vector<int32_t>{a.x, b.x}));
  EXPECT_EQ(marks(p.view.verticalRuler), (std::vector<int32_t>{a.y, b.y}));
  p.Run("obj-release 1350 1120\n");
  EXPECT_EQ(marks(p.view.horizontalRuler), (std::vector<int32_t>{a.x, b.x}));
  // Nothing selected: no marks.
  p.Run("obj-click 3000 3000\n");
  EXPECT_EQ(marks(p.view.horizontalRuler), (std::vector<int32_t>{RULER_NO_MARK, RULER_NO_MARK}));
  EXPECT_EQ(marks(p.view.verticalRuler), (std::vector<int32_t>{RULER_NO_MARK, RULER_NO_MARK}));
  // Selected again, then the text tool: no marks either.
  p.Run("obj-click 1350 1120\n");
  EXPECT_NE(marks(p.view.horizontalRuler)[0], RULER_NO_MARK);
  p.view.toolMode = 1;
  viewUpdateRulerSelectionMarks(&p.view);
  EXPECT_EQ(marks(p.view.horizontalRuler), (std::vector<int32_t>{RULER_NO_MARK, RULER_NO_MARK}));
  DestroyWindow(frame);
}

}  // namespace

namespace {

// A press that started no drag: the pointer's offset from it is kept as
// (0, 0) until it reaches the threshold (3 units here) on either axis,
// then on every move; an inline press (part -1) keeps nothing, and the
// next press starts afresh.
TEST(ObjTrack, PressedMovedFlagFollowsThePointerPastTheThreshold) {
  TrackPage p;
  struct Step {
    int32_t x, y;
    int32_t moved, dx, dy;
  };
  const Step steps[] = {{1002, 1002, 0, 0, 0}, {998, 1001, 0, 0, 0}, {1000, 997, 1, 0, -3},
                        {1001, 1001, 1, 1, 1}, {1000, 1000, 1, 0, 0}};
  for (int32_t part : {0, -1}) {
    viewResetTracking();
    DRAGSTATESTR* g = viewDragState();
    g->view = &p.view;
    g->trackingKind = TRACK_PRESSED;
    g->part = part;
    g->pressX = g->pressY = 1000;
    for (const Step& s : steps) {
      viewPointerMoveAt(&p.view, s.x, s.y, 0);
      int32_t dx = -1, dy = -1;
      const int32_t moved = viewPressedMoved(&dx, &dy);
      if (part < 0) {
        EXPECT_EQ(moved, 0) << s.x << "," << s.y;
        continue;
      }
      EXPECT_EQ(moved, s.moved) << s.x << "," << s.y;
      EXPECT_EQ(dx, s.dx) << s.x << "," << s.y;
      EXPECT_EQ(dy, s.dy) << s.x << "," << s.y;
    }
    EXPECT_EQ(g->trackingKind, TRACK_PRESSED);
  }
  viewPointerDownAt(&p.view, 2000, 2000, 0, 0);
  EXPECT_EQ(viewPressedMoved(nullptr, nullptr), 0);
}

}  // namespace
// A quarter-turned frame's handles work in the frame's own turned frame:
// its bottom edge on the page is the end of its lines, so dragging it down
// makes the lines longer about the same corner, and the text is laid out
// in them.
TEST(ObjTrackResize, ATurnedFramesHandleLengthensItsLines) {
  TrackPage p;
  TEXTFRAMESTR* f = TextFrame(p, RECT{1000, 1000, 2600, 1400}, kFrameText);
  ASSERT_NE(f, nullptr);
  RECT c{};
  objGetRotationBox(f, &c);
  objSetFrameRotation(f, 9000);
  objSetRotatedRect(f, &c, POINT{c.left, c.top});
  txtReformatObject(&p.view, f, 1);
  const std::string before = Lines(f);
  ASSERT_EQ(f->width, 400);
  ASSERT_EQ(f->height, 1600);
  const int32_t x = f->x + f->width / 2, y = f->y + f->height;
  viewSelectObject(&p.view, f, 0);
  const int32_t part = objHitTest(p.d, &p.view, f, x, y, 0);
  ASSERT_GE(part, 2);
  ASSERT_LE(part, 9);
  HandleDrag{p}.Press(f, x, y, part);
  viewPointerMoveAt(&p.view, x, y + 200, 0);
  viewPointerUpAt(&p.view, x, y + 200, 0);
  f = FirstFrame(p);
  EXPECT_EQ(objGetRotation(f), 9000);
  EXPECT_EQ(f->content.width, 1800);
  EXPECT_EQ(f->content.height, 400);
  EXPECT_EQ(f->x, 600);
  EXPECT_EQ(f->y, 1000);
  EXPECT_EQ(f->width, 400);
  EXPECT_EQ(f->height, 1800);
  EXPECT_NE(Lines(f), before);
}
