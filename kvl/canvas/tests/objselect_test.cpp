// Object selection, alignment and snapping on a page of the paint fixture:
// worked numbers for the grid and guide snaps, alignment of three objects,
// the rules of adding to a selection and the rubber band.
#include "canvas/objselect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "canvas/guides.h"
#include "canvas/paint.h"
#include "gxwin/gxwin.h"
#include "painttest.h"

namespace {

using painttest::Page;

struct SelPage : Page {
  SelPage() : Page("pages 4800 6000 600\npara : a\n") {
    view.dc = dc;
    view.design = -1;
    view.block = -1;
    view.layout = 0;
    view.toolMode = 5;
    view.currentPage = 0;
    // A design cell far larger than anything the tests place.
    d->cellOrigin[0] = d->cellOrigin[1] = 0;
    d->cellOriginLessOffset[0] = d->cellOriginLessOffset[1] = -100000;
    d->cellExtent[0] = d->cellExtent[1] = 200000;
    gxClearUndo(nullptr);
  }
  // Undo records hold the document's objects: they go with it.
  ~SelPage() { gxClearUndo(nullptr); }
  OBJECTSTR* Box(int32_t x, int32_t y, int32_t w, int32_t h) {
    OBJECTSTR* o = Add<OBJECTSTR>(OBJ_RECTANGLE, x, y, w, h);
    o->layout = 0;
    o->block = -1;
    return o;
  }
  static bool Selected(const OBJECTSTR* o) { return (o->state & OS_SELECTED) != 0; }
};

TEST(ObjSelectSnap, GridRoundsToTheNearerStepWithinTheDesign) {
  SelPage p;
  p.d->gridSnap = 1;
  p.d->gridStepX = p.d->gridStepY = 600 << 16;
  struct Case {
    int32_t in, out;
  } cases[] = {{299, 0}, {300, 0}, {301, 600}, {-301, 0}, {-299, 0}, {-900, -600}, {-901, -600}, {-1201, -1200}, {1799, 1800}};
  for (const Case& c : cases) {
    EXPECT_EQ(snapToGridX(p.d, c.in), c.out) << c.in;
    EXPECT_EQ(snapToGridY(p.d, c.in), c.out) << c.in;
  }
  // The result stays within the design's minimum and origin + extent.
  p.d->cellOrigin[0] = 1000;
  p.d->cellOriginLessOffset[0] = 900;
  p.d->cellExtent[0] = 2000;
  EXPECT_EQ(snapToGridX(p.d, 1299), 1000);
  EXPECT_EQ(snapToGridX(p.d, 0), 900);       // raised to the minimum
  EXPECT_EQ(snapToGridX(p.d, 9000), 3000);   // lowered to origin + extent
  EXPECT_EQ(snapToGridX(p.d, INT32_MIN), 900);
  // Off, or a zero step: unchanged.
  p.d->gridStepX = 0;
  EXPECT_EQ(snapToGridX(p.d, 1299), 1299);
  p.d->gridSnap = 0;
  p.d->gridStepX = 600 << 16;
  EXPECT_EQ(snapToGridX(p.d, 1299), 1299);
}

// One pixel is one design unit on the fixture's context, so a snap distance
// of 100 pixels is worth 100 units.
TEST(ObjSelectSnap, GuidesCatchTheNearEdgeTheFarEdgeThenTheCentre) {
  SelPage p;
  p.d->gridDistance = 100;
  p.d->viewFlags = 0x0001;
  int16_t* list = rulerAddGuide(p.d, nullptr, 2000);
  ASSERT_NE(list, nullptr);
  p.d->pages[0].verticalGuides = list;
  struct Case {
    int32_t x, width, centres, out;
  } cases[] = {
      {950, 1000, 0, 1000},    // the right edge on the guide
      {1950, 1000, 0, 2000},   // the left edge first
      {1900, 1000, 0, 2000},   // edge included
      {1899, 1000, 0, 1899},   // no guide, no grid: unchanged
      {1400, 1000, 0, 1400},   // only the centre is near: centres off
      {1400, 1000, 1, 1500},   // centre on the guide
      {2050, 0, 0, 2000},      // a single edge
  };
  for (const Case& c : cases) {
    p.d->viewFlags = c.centres ? 0x0003 : 0x0001;
    EXPECT_EQ(snapX(p.dc, p.d, 0, c.x, c.width), c.out) << c.x << " " << c.width;
  }
  EXPECT_EQ(snapToGuideX(p.dc, 2101, p.d, 0), kNoSnap);
  EXPECT_EQ(snapToGuideY(p.dc, 2000, p.d, 0), kNoSnap);  // no horizontal guides
  // Guides are relative to the design's origin.
  p.d->cellOrigin[0] = 300;
  EXPECT_EQ(snapToGuideX(p.dc, 2310, p.d, 0), 2300);
  // Without guide snapping the grid applies.
  p.d->cellOrigin[0] = 0;
  p.d->viewFlags = 0;
  p.d->gridSnap = 1;
  p.d->gridStepX = 600 << 16;
  EXPECT_EQ(snapX(p.dc, p.d, 0, 950, 1000), 1200);
  // A page index outside the page table finds no guide.
  p.d->viewFlags = 1;
  EXPECT_EQ(snapToGuideX(p.dc, 2000, p.d, 7), kNoSnap);
  EXPECT_EQ(snapToGuideX(p.dc, 2000, p.d, -1), kNoSnap);
}

TEST(ObjSelect, ClickShiftClickAndTheAddingRules) {
  SelPage p;
  OBJECTSTR* a = p.Box(0, 0, 100, 100);
  OBJECTSTR* b = p.Box(200, 0, 100, 100);
  OBJECTSTR* c = p.Box(400, 0, 100, 100);
  viewSelectObject(&p.view, a, 0);
  viewSelectObject(&p.view, b, 1);
  EXPECT_TRUE(p.Selected(a) && p.Selected(b));
  EXPECT_EQ(p.view.selectedCount, 2);
  EXPECT_EQ(p.view.currentObject, b);
  // Clicking a selected object without adding keeps the selection.
  viewSelectObject(&p.view, a, 0);
  EXPECT_EQ(p.view.selectedCount, 2);
  EXPECT_EQ(p.view.currentObject, a);
  // Shift-click of a selected object takes it out.
  viewSelectObject(&p.view, b, 1);
  EXPECT_FALSE(p.Selected(b));
  EXPECT_EQ(p.view.selectedCount, 1);
  EXPECT_EQ(p.view.currentObject, a);
  // A click without adding replaces the selection.
  viewSelectObject(&p.view, c, 0);
  EXPECT_FALSE(p.Selected(a));
  EXPECT_EQ(p.view.selectedCount, 1);
  // An inline or master object is never added.
  b->flags |= OF_INLINE;
  viewSelectObject(&p.view, b, 1);
  EXPECT_FALSE(p.Selected(c));
  EXPECT_EQ(p.view.selectedCount, 1);
  EXPECT_EQ(p.view.currentObject, b);
  b->flags &= ~OF_INLINE;
  viewSelectObject(&p.view, nullptr, 0);
  EXPECT_EQ(p.view.selectedCount, 0);
  EXPECT_EQ(p.view.currentObject, nullptr);
  EXPECT_FALSE(p.Selected(a) || p.Selected(b) || p.Selected(c));
  // Select all, then deselect all.
  viewSelectAll(&p.view, 1);
  EXPECT_EQ(p.view.selectedCount, 3);
  EXPECT_NE(p.view.currentObject, nullptr);
  viewSelectAll(&p.view, 0);
  EXPECT_EQ(p.view.selectedCount, 0);
  EXPECT_EQ(p.view.currentObject, nullptr);
}

TEST(ObjSelect, RubberBandTouchingAnEdgeSelectsAndCtrlDeselects) {
  SelPage p;
  OBJECTSTR* a = p.Box(0, 0, 100, 100);
  OBJECTSTR* b = p.Box(200, 0, 100, 100);
  OBJECTSTR* c = p.Box(400, 0, 100, 100);
  // Drawn from bottom right to top left; its left edge is b's right edge.
  RECT band{500, 50, 300, 0};
  viewSelectInRect(&p.view, &band, 0);
  EXPECT_FALSE(p.Selected(a));
  EXPECT_TRUE(p.Selected(b) && p.Selected(c));
  EXPECT_EQ(p.view.selectedCount, 2);
  // A zero-size band on empty paper clears the selection, and does no harm.
  RECT dot{150, 150, 150, 150};
  viewSelectInRect(&p.view, &dot, 0);
  EXPECT_EQ(p.view.selectedCount, 0);
  // Shift keeps what lies outside; Ctrl takes out what lies inside.
  viewSelectAll(&p.view, 1);
  RECT overA{0, 0, 50, 50};
  viewSelectInRect(&p.view, &overA, SEL_KEY_SHIFT);
  EXPECT_EQ(p.view.selectedCount, 3);
  viewSelectInRect(&p.view, &overA, SEL_KEY_CTRL);
  EXPECT_FALSE(p.Selected(a));
  EXPECT_TRUE(p.Selected(b) && p.Selected(c));
  EXPECT_EQ(p.view.selectedCount, 2);
  // A view whose page lies outside the page table selects nothing.
  p.view.currentPage = 9;
  viewSelectInRect(&p.view, &band, 0);
  EXPECT_EQ(p.view.selectedCount, 2);
}

// Three objects: a (100, 100) 200 x 100, b (500, 300) 100 x 300,
// c (900, 200) 300 x 50. The selection bounds are (100, 100)-(1200, 600);
// the design 2400 x 1200 at the origin.
TEST(ObjSelect, AlignmentOfThreeObjects) {
  struct Case {
    int32_t kind;
    POINT a, b, c;
  } cases[] = {
      {0, {100, 100}, {100, 300}, {100, 200}},
      {1, {550, 100}, {600, 300}, {500, 200}},   // centres at 650
      {2, {650, 100}, {1050, 300}, {1450, 200}}, // all by (2400 - 1300) / 2 = 550
      {3, {1000, 100}, {1100, 300}, {900, 200}},
      {4, {100, 100}, {500, 100}, {900, 100}},
      {5, {100, 300}, {500, 200}, {900, 325}},   // centres at 350
      {6, {100, 350}, {500, 550}, {900, 450}},   // all by (1200 - 700) / 2 = 250
      {7, {100, 500}, {500, 300}, {900, 550}},
  };
  for (const Case& k : cases) {
    SelPage p;
    p.d->cellExtent[0] = 2400;
    p.d->cellExtent[1] = 1200;
    p.d->cellOriginLessOffset[0] = p.d->cellOriginLessOffset[1] = 0;
    OBJECTSTR* a = p.Box(100, 100, 200, 100);
    OBJECTSTR* b = p.Box(500, 300, 100, 300);
    OBJECTSTR* c = p.Box(900, 200, 300, 50);
    viewSelectAll(&p.view, 1);
    ASSERT_EQ(p.view.selectedCount, 3);
    EXPECT_EQ(viewAlignSelection(&p.view, k.kind), 1) << k.kind;
    EXPECT_EQ(a->x, k.a.x) << k.kind;
    EXPECT_EQ(a->y, k.a.y) << k.kind;
    EXPECT_EQ(b->x, k.b.x) << k.kind;
    EXPECT_EQ(b->y, k.b.y) << k.kind;
    EXPECT_EQ(c->x, k.c.x) << k.kind;
    EXPECT_EQ(c->y, k.c.y) << k.kind;
    EXPECT_EQ(p.d->modified, 1);
  }
}

TEST(ObjSelect, PositionLimitsKeepAnObjectTouchingTheDesignCell) {
  SelPage p;
  // A design cell at (1000, 1200), 2000 square inside an allowance of 100.
  p.d->cellOrigin[0] = 1000;
  p.d->cellOrigin[1] = 1200;
  p.d->cellOriginLessOffset[0] = 900;
  p.d->cellOriginLessOffset[1] = 1100;
  p.d->cellExtent[0] = p.d->cellExtent[1] = 2200;
  RECT page{};
  viewGetLayoutEntryRect(p.d->mainText, 0, &page);
  const int32_t pw = page.right - page.left, ph = page.bottom - page.top;
  ASSERT_GT(pw, 3600);
  struct Case {
    const char* what;
    int32_t w, h;  // the object's size; -1 for none
    int16_t limits[4];
  } cases[] = {
      {"no object", -1, -1, {1000, 1200, 3000, 3200}},
      {"an empty object", 0, 0, {1000, 1200, 3000, 3200}},
      {"a 500 x 400 object may hang out by its size", 500, 400, {500, 800, 3500, 3600}},
      {"a larger one only as far as the page", 1500, 1300, {0, 0, 4500, static_cast<int16_t>(std::min(4500, ph))}},
  };
  for (const Case& c : cases) {
    OBJECTSTR* o = c.w >= 0 ? p.Box(100, 100, c.w, c.h) : nullptr;
    int16_t limits[4] = {1, 1, 1, 1};
    int32_t origin[2] = {};
    ASSERT_EQ(objGetPositionLimits(&p.view, o, limits, origin, 0, 0), 1) << c.what;
    EXPECT_EQ(limits[0], c.limits[0]) << c.what;
    EXPECT_EQ(limits[1], c.limits[1]) << c.what;
    EXPECT_EQ(limits[2], std::min<int32_t>(c.limits[2], pw)) << c.what;
    EXPECT_EQ(limits[3], std::min<int32_t>(c.limits[3], ph)) << c.what;
    EXPECT_EQ(origin[0], 1000) << c.what;
    EXPECT_EQ(origin[1], 1200) << c.what;
  }
  // Without a design cell the page alone; a page that is not laid out has
  // no range, and the origin may be left out.
  p.d->cellExtent[0] = 0;
  int16_t limits[4] = {};
  ASSERT_EQ(objGetPositionLimits(&p.view, nullptr, limits, nullptr, 0, 1), 1);
  EXPECT_EQ(limits[0], 0);
  EXPECT_EQ(limits[2], pw);
  EXPECT_EQ(limits[3], ph);
  int32_t origin[2] = {7, 7};
  EXPECT_EQ(objGetPositionLimits(&p.view, nullptr, limits, origin, p.d->mainText->entryCount, 0), 0);
  EXPECT_EQ(limits[2], 0);
  EXPECT_EQ(origin[0], 0);
}

TEST(ObjSelect, AlignmentNeedsASelectionAndAKnownKind) {
  SelPage p;
  OBJECTSTR* a = p.Box(100, 100, 200, 100);
  EXPECT_EQ(viewAlignSelection(&p.view, 0), 0);
  viewSelectObject(&p.view, a, 0);
  EXPECT_EQ(viewAlignSelection(&p.view, 8), 0);
  EXPECT_EQ(viewAlignSelection(&p.view, -1), 0);
  EXPECT_EQ(a->x, 100);
  // One object centred on the design.
  p.d->cellExtent[0] = p.d->cellExtent[1] = 2400;
  p.d->cellOriginLessOffset[0] = p.d->cellOriginLessOffset[1] = 0;
  EXPECT_EQ(viewAlignSelection(&p.view, 2), 1);
  EXPECT_EQ(a->x, 1100);
}

TEST(Guides, ListPrimitives) {
  SelPage p;
  int16_t* l = rulerAddGuide(p.d, nullptr, 1000);
  l = rulerAddGuide(p.d, l, 500);
  l = rulerAddGuide(p.d, l, 1007);  // within 7: ignored
  ASSERT_EQ(guideCount(l), 2);
  l = rulerAddGuide(p.d, l, 1008);  // 8: added
  ASSERT_EQ(guideCount(l), 3);
  EXPECT_EQ(guideAt(l, 0), 500);
  EXPECT_EQ(guideAt(l, 1), 1000);
  EXPECT_EQ(guideAt(l, 2), 1008);
  EXPECT_EQ(guideAt(l, 3), 0);
  // Halfway between two guides: the first in list order.
  EXPECT_EQ(guideHitIndex(l, 750, 300), 0);
  EXPECT_EQ(guideHitIndex(l, 750, 250), -1);  // strictly below the tolerance
  EXPECT_EQ(guideNearestValue(750, l, 250), 500);
  EXPECT_EQ(guideNearestValue(750, nullptr, 250), INT32_MAX);
  // Moving onto another guide merges the two.
  l = rulerMoveGuide(l, 0, 1000);
  ASSERT_EQ(guideCount(l), 2);
  EXPECT_EQ(guideAt(l, 0), 1000);
  l = rulerMoveGuide(l, 1, -40);
  EXPECT_EQ(guideAt(l, 0), -40);
  l = rulerDeleteGuide(l, -33);
  EXPECT_EQ(guideCount(l), 1);
  l = guideRemoveAt(l, 5);
  EXPECT_EQ(guideCount(l), 1);
}

}  // namespace
