// Resizing by a handle with and without Shift and Ctrl: rectangles,
// ellipses and groups kept square, pictures kept in the proportions of
// their shown part, insets taken around the text with Shift, groups whose
// members follow the frame's corner, and the quarter turns a frame's
// rotation drag snaps to.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "canvas/groups.h"
#include "canvas/objects.h"
#include "canvas/objhit.h"
#include "canvas/objscript.h"
#include "canvas/objselect.h"
#include "canvas/objtrack.h"
#include "gxmemman/pool.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "gxwin/picture.h"
#include "painttest.h"

extern const GXRESTABLE gxres_kvl;

namespace {

using painttest::Page;

// One page of 4800 x 6000 at one pixel a design unit (drag threshold 3).
struct ResizePage : Page {
  ResizePage() : Page("pages 4800 6000 600\npara : a\n") {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    viewResetTracking();
    view.dc = dc;
    view.layout = 0;
    view.toolMode = 5;
    view.currentPage = 0;
    d->cellOrigin[0] = d->cellOrigin[1] = 0;
    d->cellOriginLessOffset[0] = d->cellOriginLessOffset[1] = 0;
    d->cellExtent[0] = 4800;
    d->cellExtent[1] = 6000;
    gxClearUndo(nullptr);
  }
  ~ResizePage() {
    gxClearUndo(nullptr);
    viewResetTracking();
  }
  template <typename T = OBJECTSTR>
  T* Make(uint8_t type, int32_t x, int32_t y, int32_t w, int32_t h) {
    T* o = Add<T>(type, x, y, w, h);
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

RECT Outer(const OBJECTSTR* o) { return RECT{o->x, o->y, o->x + o->width, o->y + o->height}; }
std::string Str(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// A 600 x 300 shape at (1000, 1000), its handles dragged with and without
// Shift: Shift keeps rectangles, ellipses and groups square (a side handle
// sets the other side, a corner dragged mostly across sets the height, one
// dragged mostly down the width); handles never turn it inside out.
TEST(ResizeByHandle, ShiftKeepsShapesSquare) {
  struct Case {
    const char* what;
    uint8_t type;
    const char* drag;
    RECT after;
  } cases[] = {
      {"right handle", OBJ_RECTANGLE, "obj-drag 1598 1150 1898 1150\n", {1000, 1000, 1900, 1300}},
      {"right handle, Shift", OBJ_RECTANGLE, "obj-drag 1598 1150 1898 1150 shift\n", {1000, 1000, 1900, 1900}},
      {"bottom handle, Shift", OBJ_ELLIPSE, "obj-drag 1300 1298 1300 1498 shift\n", {1000, 1000, 1500, 1500}},
      {"left handle, Shift", OBJ_RECTANGLE, "obj-drag 1002 1150 1202 1150 shift\n", {1200, 1000, 1600, 1400}},
      {"top handle, Shift", OBJ_RECTANGLE, "obj-drag 1300 1002 1300 902 shift\n", {1000, 900, 1400, 1300}},
      {"corner mostly across, Shift", OBJ_RECTANGLE, "obj-drag 1598 1298 1898 1348 shift\n",
       {1000, 1000, 1900, 1900}},
      {"corner mostly down, Shift", OBJ_RECTANGLE, "obj-drag 1598 1298 1648 1798 shift\n",
       {1000, 1000, 1800, 1800}},
      {"top left corner mostly up, Shift", OBJ_RECTANGLE, "obj-drag 1002 1002 1052 502 shift\n",
       {800, 500, 1600, 1300}},
      {"corner, no Shift", OBJ_ELLIPSE, "obj-drag 1598 1298 1898 1348\n", {1000, 1000, 1900, 1350}},
      {"top left past the far corner", OBJ_RECTANGLE, "obj-drag 1000 1000 2000 2000\n", {1599, 1299, 1600, 1300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResizePage p;
    OBJECTSTR* o = p.Make(c.type, 1000, 1000, 600, 300);
    p.Run("obj-click 1200 1100\n");
    ASSERT_EQ(p.view.currentObject, o);
    p.Run(c.drag);
    EXPECT_EQ(Str(Outer(o)), Str(c.after));
  }
}

// A group's resize (its frame shows no handles, so the pointer presses on
// it move it; the resize starts as the machine's handle drag): the frame
// takes the new rectangle, the members move with the frame's content
// corner (a left or top handle), Shift keeps it square, and undo puts the
// group and its members back.
TEST(ResizeByHandle, GroupsResizeAroundTheirMembers) {
  struct Case {
    const char* what;
    int32_t part, pressX, pressY, toX, toY, keys;
    RECT frame;
    int32_t firstX, firstY;
  } cases[] = {
      // The group of (1000, 1000, 200 x 100) and (1400, 1100, 200 x 100) is
      // (880, 880)-(1720, 1320): content (1000, 1000)-(1600, 1200).
      {"right handle", 5, 1600, 1100, 1900, 1100, 0, {880, 880, 2020, 1320}, 1000, 1000},
      {"left handle", 9, 1000, 1100, 700, 1100, 0, {580, 880, 1720, 1320}, 700, 1000},
      {"top left corner", 2, 1000, 1000, 900, 800, 0, {780, 680, 1720, 1320}, 900, 800},
      {"right handle, Shift", 5, 1600, 1100, 1700, 1100, TRACK_KEY_SHIFT, {880, 880, 1820, 1820}, 1000, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResizePage p;
    OBJECTSTR* a = p.Make(OBJ_RECTANGLE, 1000, 1000, 200, 100);
    OBJECTSTR* b = p.Make(OBJ_RECTANGLE, 1400, 1100, 200, 100);
    viewSelectObject(&p.view, a, 0);
    viewSelectObject(&p.view, b, 1);
    ASSERT_EQ(viewGroupCommand(&p.view), 1);
    auto* g = static_cast<GROUPSTR*>(p.d->pages[0].firstObject);
    ASSERT_EQ(Str(Outer(g)), "880,880-1720,1320");
    viewDragState()->view = &p.view;
    viewDragState()->trackingKind = TRACK_PRESSED;
    dragStart(&p.view, g, 0, c.pressX, c.pressY, c.part, c.keys);
    viewPointerMoveAt(&p.view, c.toX, c.toY, c.keys);
    viewPointerUpAt(&p.view, c.toX, c.toY, c.keys);
    EXPECT_EQ(Str(Outer(g)), Str(c.frame));
    EXPECT_EQ(a->x, c.firstX);
    EXPECT_EQ(a->y, c.firstY);
    // The second member keeps its place beside the first.
    EXPECT_EQ(b->x - a->x, 400);
    EXPECT_EQ(b->y - a->y, 100);
    EXPECT_EQ(g->originX, g->x + g->marginLeft);
    p.Run("undo\n");
    auto* back = static_cast<GROUPSTR*>(p.d->pages[0].firstObject);
    ASSERT_EQ(back->type, OBJ_GROUP);
    EXPECT_EQ(Str(Outer(back)), "880,880-1720,1320");
    ASSERT_NE(back->firstMember, nullptr);
    RECT members{};
    objGetListBounds(back->firstMember, INT32_MAX, 1, &members);
    EXPECT_EQ(Str(members), "1000,1000-1600,1200");
  }
}

// A picture marked to keep its proportions keeps those of the part of its
// image that shows (a 400 x 200 image cropped by a quarter on the left
// shows 300 x 200); with Ctrl it crops instead, and unmarked it takes the
// handle as it is.
TEST(ResizeByHandle, PicturesKeepTheProportionsOfTheirShownPart) {
  struct Case {
    const char* what;
    bool keep;
    int32_t cropLeft;
    const char* drag;
    RECT after;
  } cases[] = {
      {"kept, right handle", true, 0, "obj-drag 1598 1150 1798 1150\n", {1000, 1000, 1800, 1400}},
      {"kept and cropped, right handle", true, 2500, "obj-drag 1598 1150 1898 1150\n", {1000, 1000, 1900, 1600}},
      {"kept, bottom handle", true, 0, "obj-drag 1300 1298 1300 1498\n", {1000, 1000, 2000, 1500}},
      {"not kept", false, 0, "obj-drag 1598 1150 1798 1150\n", {1000, 1000, 1800, 1300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResizePage p;
    auto* pic = p.Make<PICTURESTR>(OBJ_PICTURE, 1000, 1000, 600, 300);
    pic->picture = static_cast<GXPICSTR*>(vpAlloc(p.d->pools[0], sizeof(GXPICSTR)));
    *pic->picture = GXPICSTR{};
    pic->picture->naturalWidth = 400;
    pic->picture->naturalHeight = 200;
    pic->picture->crop[0] = c.cropLeft;
    if (c.keep) pic->flags |= OF_TYPE_8000;
    p.Run("obj-click 1200 1100\n");
    ASSERT_EQ(p.view.currentObject, pic);
    p.Run(c.drag);
    EXPECT_EQ(Str(Outer(pic)), Str(c.after));
  }
}

// Shift on a text frame's handle changes its insets around the text, which
// stays where it is; an inset never goes below 0 (the edge stops on the
// text).
TEST(ResizeByHandle, ShiftChangesTheInsetsAroundTheText) {
  struct Case {
    const char* what;
    const char* drag;
    int16_t insets[4];
    RECT after;
  } cases[] = {
      {"right edge in by 50", "obj-drag 1598 1150 1548 1150 shift\n", {100, 100, 50, 100}, {1000, 1000, 1550, 1300}},
      {"right edge out by 50", "obj-drag 1598 1150 1648 1150 shift\n", {100, 100, 150, 100}, {1000, 1000, 1650, 1300}},
      {"right edge in past the text", "obj-drag 1598 1150 1398 1150 shift\n", {100, 100, 0, 100},
       {1000, 1000, 1500, 1300}},
      {"top left corner out", "obj-drag 1002 1002 902 952 shift\n", {200, 150, 100, 100}, {900, 950, 1600, 1300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResizePage p;
    auto* f = p.Make<TEXTFRAMESTR>(OBJ_TEXTFRAME, 1000, 1000, 600, 300);
    const RECT content{1000, 1000, 1600, 1300};
    objSetRotatedRect(f, &content, POINT{1000, 1000});
    for (int16_t& inset : f->insets) inset = 100;
    viewSelectObject(&p.view, f, 0);
    p.Run(c.drag);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(f->insets[i], c.insets[i]) << i;
    RECT box{};
    objGetRotationBox(f, &box);
    EXPECT_EQ(Str(box), Str(c.after));
  }
}

// A frame's rotation drag snaps to quarter turns: the pointer's angle from
// the frame's middle, rounded to the nearest quarter, 45 degrees rounding
// up; the free outline follows the pointer.
TEST(RotateByHandle, FramesSnapToTheNearestQuarterTurn) {
  struct Case {
    double degrees;
    int32_t quarter;
  } cases[] = {{10, 0},     {44, 0},     {45, 9000},  {46, 9000},  {134, 9000}, {136, 18000},
               {224, 18000}, {226, 27000}, {314, 27000}, {316, 0},   {359, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    ResizePage p;
    auto* frame = p.Make<TEXTFRAMESTR>(OBJ_TEXTFRAME, 1000, 1000, 400, 200);
    frame->content = OBJROTRECT{0, 0, 400, 200};
    viewSelectObject(&p.view, frame, 0);
    viewDragState()->view = &p.view;
    viewDragState()->trackingKind = TRACK_PRESSED;
    // Pressed right of the middle (1200, 1100): the pointer starts at 0.
    dragStart(&p.view, frame, 0, 1400, 1100, 21, 0);
    const double a = c.degrees * 3.14159265358979323846 / 180.0;
    const int32_t x = 1200 + static_cast<int32_t>(std::lround(std::cos(a) * 1000));
    const int32_t y = 1100 + static_cast<int32_t>(std::lround(std::sin(a) * 1000));
    viewPointerMoveAt(&p.view, x, y, 0);
    EXPECT_EQ(objGetRotation(frame), c.quarter);
    EXPECT_NEAR(viewTrackState()->currentAngle, std::lround(c.degrees * 100), 10);
    // Turned about its middle: the middle stays.
    RECT box{};
    objGetOuterRect(frame, &box);
    EXPECT_EQ((box.left + box.right) / 2, 1200);
    EXPECT_EQ((box.top + box.bottom) / 2, 1100);
    viewPointerUpAt(&p.view, x, y, 0);
  }
}

}  // namespace
