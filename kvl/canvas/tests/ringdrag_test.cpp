// Circular text dragged by its handles and its body: the outer and inner
// rings with their limits, the ring sized from its body with its band
// kept, the ends of the text's arc with the other end staying by
// alignment and direction, the start angle turned, and undo of a drag.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "canvas/circtext.h"
#include "canvas/objhit.h"
#include "canvas/objselect.h"
#include "canvas/objtrack.h"
#include "doc/services.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "painttest.h"
#include "canvas/objscript.h"

extern const GXRESTABLE gxres_kvl;

namespace {

using painttest::Page;

// A page with a new circular text in the square (0, 0) - (2400, 2400):
// centre (1200, 1200), outer diameter 2400, inside diameter 2040 (its
// text is 120 units high), arc from the top, centred, running clockwise.
struct RingPage : Page {
  CIRCTEXTSTR* ring = nullptr;
  RingPage() : Page("pages 4800 4800 0\npara : \n", 600, 600) {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    viewResetTracking();
    gxClearUndo(nullptr);
    view.dc = dc;
    view.toolMode = 5;
    view.currentPage = 0;
    const RECT square{0, 0, 2400, 2400};
    ring = objCreateCircText(&view, &square, 0);
    EXPECT_NE(ring, nullptr);
    if (ring) {
      EXPECT_EQ(objLinkToPage(d, ring, nullptr, 0, 0), 1);
    }
  }
  ~RingPage() {
    gxClearUndo(nullptr);
    viewResetTracking();
  }
  CIRCFIELDS Fields() const {
    CIRCFIELDS f;
    objGetCircFields(ring, &f);
    return f;
  }
  void Arc(int32_t extent, int32_t start, int32_t alignment, uint32_t flags) {
    CIRCFIELDS f = Fields();
    f.layoutMode = 0;
    f.arcExtent = extent;
    f.startAngle = start;
    f.alignment = alignment;
    f.flags = flags;
    objSetCircFields(ring, &f);
  }
  RECT Box() const {
    RECT r{};
    objGetRotationBox(ring, &r, 0);
    return r;
  }
  // A press of a part at a point, then moves through the given points and
  // the release at the last.
  void Drag(int32_t part, POINT press, std::initializer_list<POINT> moves) {
    viewSelectObject(&view, ring, 0);
    viewDragState()->view = &view;
    viewDragState()->trackingKind = TRACK_PRESSED;
    dragStart(&view, ring, 0, press.x, press.y, part, 0);
    POINT last = press;
    for (POINT p : moves) {
      viewPointerMoveAt(&view, p.x, p.y, 0);
      last = p;
    }
    viewPointerUpAt(&view, last.x, last.y, 0);
  }
};

// A point at a distance from the centre (1200, 1200) in a direction given
// in hundredths of a degree clockwise from the right (y grows downwards).
POINT At(int32_t angle, double distance) {
  const double a = angle * 3.14159265358979323846 / 18000.0;
  return POINT{static_cast<int32_t>(std::lround(1200 + distance * std::cos(a))),
               static_cast<int32_t>(std::lround(1200 + distance * std::sin(a)))};
}

TEST(RingDrag, RingsFollowThePointerWithinTheirLimits) {
  struct Case {
    const char* name;
    int32_t part;
    POINT press, to;
    RECT box;
    int32_t inside;
  } const cases[] = {
      // Outward by 300 from the outer ring: a square of radius 1500 about
      // the same centre.
      {"outer ring out", 3, {1200, 0}, {1200, -300}, {-300, -300, 2700, 2700}, 2040},
      // Far inwards: the outer ring stops 150 outside the inner radius.
      {"outer ring in", 3, {1200, 0}, {1200, 1000}, {30, 30, 2370, 2370}, 2040},
      // The inner ring 100 inwards: the diameter shrinks by 200.
      {"inner ring in", 7, {1200, 180}, {1200, 280}, {0, 0, 2400, 2400}, 1840},
      // Outwards past the outer ring: it stops 300 inside the outer
      // diameter.
      {"inner ring out", 7, {1200, 180}, {1200, 0}, {0, 0, 2400, 2400}, 2100},
      // Inwards past the centre: never below nothing.
      {"inner ring through", 7, {1200, 100}, {1200, 1200}, {0, 0, 2400, 2400}, 0},
      // The body, 200 outwards: both rings grow, the band of 360 kept.
      {"body out", 1, {1200, 100}, {1200, -100}, {-200, -200, 2600, 2600}, 2440},
      // The body nearly to the centre: the ring shrinks to its band with
      // an inside diameter of 6.
      {"body in", 1, {1200, 100}, {1200, 1150}, {1020, 1020, 1380, 1380}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RingPage p;
    ASSERT_NE(p.ring, nullptr);
    ASSERT_EQ(p.Fields().inside, 2040);
    const int32_t angle = p.Fields().startAngle;
    p.Drag(c.part, c.press, {c.to});
    const RECT box = p.Box();
    EXPECT_EQ(box.left, c.box.left);
    EXPECT_EQ(box.top, c.box.top);
    EXPECT_EQ(box.right, c.box.right);
    EXPECT_EQ(box.bottom, c.box.bottom);
    EXPECT_EQ(p.Fields().inside, c.inside);
    // Straight out from the centre: the start angle does not turn.
    EXPECT_EQ(p.Fields().startAngle, angle);
    EXPECT_EQ(p.ring->trackingDisplay, 0);
  }
}

TEST(RingDrag, ABodyPressMovesARingThatDoesNotTurnByIt) {
  RingPage p;
  ASSERT_NE(p.ring, nullptr);
  p.ring->flags &= ~uint32_t{OF_TYPE_8000};
  p.Drag(1, {1200, 100}, {{1500, 400}});
  const RECT box = p.Box();
  EXPECT_EQ(box.left, 300);
  EXPECT_EQ(box.top, 300);
  EXPECT_EQ(box.right - box.left, 2400);
  EXPECT_EQ(p.Fields().inside, 2040);
}

TEST(RingDrag, ArcEndsMoveAndTheOtherEndStays) {
  // The arc of 90 degrees; its end dragged a further 45 degrees clockwise
  // (or its start, which shortens it), from the press on the right.
  struct Case {
    const char* name;
    int32_t part, alignment;
    uint32_t flags;
    int32_t turn;  // the pointer's turn about the centre
    int32_t extent, start;
  } const cases[] = {
      {"end, arc from the start angle", 5, 0, 0, 4500, 13500, 0},
      {"end, arc from the start angle, reversed", 5, 0, CIRC_REVERSED, 4500, 13500, 4500},
      {"end, centred", 5, 1, 0, 4500, 13500, 2250},
      {"end, arc to the start angle", 5, 2, 0, 4500, 13500, 4500},
      {"end, arc to the start angle, reversed", 5, 2, CIRC_REVERSED, 4500, 13500, 0},
      {"start, arc from the start angle", 9, 0, 0, 4500, 4500, 4500},
      {"start, arc from the start angle, reversed", 9, 0, CIRC_REVERSED, 4500, 4500, 0},
      {"start, centred", 9, 1, 0, 4500, 4500, 2250},
      {"start, arc to the start angle", 9, 2, 0, 4500, 4500, 0},
      {"start, arc to the start angle, reversed", 9, 2, CIRC_REVERSED, 4500, 4500, 4500},
      {"start dragged back", 9, 0, 0, -4500, 13500, 31500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RingPage p;
    ASSERT_NE(p.ring, nullptr);
    p.Arc(9000, 0, c.alignment, c.flags);
    p.Drag(c.part, At(0, 1100), {At(c.turn / 2, 1100), At(c.turn, 1100)});
    EXPECT_EQ(p.Fields().arcExtent, c.extent);
    EXPECT_EQ(p.Fields().startAngle, c.start);
    const RECT box = p.Box();
    EXPECT_EQ(box.right - box.left, 2400);  // the rings stay
    EXPECT_EQ(p.Fields().inside, 2040);
  }
}

TEST(RingDrag, ArcExtentStopsAtTheFullCircleAndAtOneHundredth) {
  // Round past the full circle in steps: 36000, kept as 0 (the full
  // circle); far back: 1.
  RingPage p;
  ASSERT_NE(p.ring, nullptr);
  p.Arc(9000, 0, 0, 0);
  p.Drag(5, At(0, 1100), {At(9000, 1100), At(18000, 1100), At(27000, 1100), At(35000, 1100)});
  EXPECT_EQ(p.Fields().arcExtent, 0);
  RingPage q;
  ASSERT_NE(q.ring, nullptr);
  q.Arc(9000, 0, 0, 0);
  q.Drag(5, At(0, 1100), {At(-9000, 1100), At(-12000, 1100)});
  EXPECT_EQ(q.Fields().arcExtent, 1);
  EXPECT_EQ(q.Fields().startAngle, 0);
}

TEST(RingDrag, TurnsByTheRotationHandleOrTheBodyAndUndoesInOneStep) {
  // The rotation handle turned a quarter clockwise: the start angle with it.
  RingPage p;
  ASSERT_NE(p.ring, nullptr);
  p.Arc(9000, 1000, 1, 0);
  p.Drag(21, At(0, 1200), {At(4500, 1200), At(9000, 1200)});
  EXPECT_EQ(p.Fields().startAngle, 10000);
  EXPECT_EQ(p.Box().right, 2400);
  EXPECT_EQ(p.d->modified, 1);
  // Undo gives the angle back.
  std::string out;
  ASSERT_EQ(objRunEditScript(&p.view, "undo\n", &out), 1) << out;
  const OBJECTSTR* back = p.d->pages[0].firstObject;
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->type, OBJ_CIRCTEXT);
  CIRCFIELDS f;
  objGetCircFields(static_cast<const CIRCTEXTSTR*>(back), &f);
  EXPECT_EQ(f.startAngle, 1000);

  // The body pressed on the right and taken to the top, 100 further out:
  // turned back a quarter and grown, the band between the rings kept.
  RingPage q;
  ASSERT_NE(q.ring, nullptr);
  q.Arc(9000, 1000, 1, 0);
  q.Drag(1, At(0, 1100), {At(-4500, 1150), {1200, 0}});
  EXPECT_EQ(q.Fields().startAngle, 28000);
  EXPECT_EQ(q.Box().left, -100);
  EXPECT_EQ(q.Box().right, 2500);
  EXPECT_EQ(q.Fields().inside, 2240);
}

}  // namespace
