// Object geometry and hit testing: zones, handles of rotated objects,
// cursors, stacked objects and turned rectangles.
#include <gtest/gtest.h>

#include "canvas/objhit.h"
#include "canvas/objtypes.h"
#include "doc/textstore.h"
#include "gxmemman/arith.h"

namespace {

TEXTFRAMESTR Frame(int32_t x, int32_t y, int32_t w, int32_t h, int32_t angle) {
  TEXTFRAMESTR f{};
  f.type = OBJ_TEXTFRAME;
  f.x = x;
  f.y = y;
  f.width = w;
  f.height = h;
  f.rotation = angle;
  f.content = {0, 0, w, h};
  return f;
}

TEST(ObjZone, BandsOutsideTheRectangleAreHandles) {
  const RECT r{100, 100, 200, 200};
  struct Case {
    int32_t x, y, part;
  } cases[] = {
      {100, 150, 1}, {99, 150, 9}, {92, 150, 9}, {91, 150, 0}, {199, 150, 1}, {200, 150, 5}, {207, 150, 5},
      {208, 150, 0}, {95, 95, 2},  {150, 95, 3}, {205, 95, 4}, {205, 205, 6}, {150, 205, 7}, {95, 205, 8},
  };
  for (const Case& c : cases) EXPECT_EQ(objZone(c.x, c.y, &r, 8, 8), c.part) << c.x << "," << c.y;
}

// Every handle of a frame turned by 90 and by 45 degrees is found at the
// place it is drawn: the unrotated handle centre turned about the content
// corner.
TEST(ObjHitHandles, EveryHandleOfARotatedObject) {
  for (int32_t angle : {0, 9000, 4500, 27000}) {
    TEXTFRAMESTR f = Frame(1000, 1000, 400, 200, angle);
    const int32_t l = 1000, t = 1000, r = 1400, b = 1200, mx = 1200, my = 1100;
    const POINT centres[8] = {{l, t}, {mx, t}, {r, t}, {r, my}, {r, b}, {mx, b}, {l, b}, {l, my}};
    const int32_t c = gxCos(static_cast<uint32_t>(angle)), s = gxSin(static_cast<uint32_t>(angle));
    for (int32_t i = 0; i < 8; ++i) {
      const int32_t dx = centres[i].x - l, dy = centres[i].y - t;
      const int32_t x = l + gxSMulDiv(dx, c, 16384) - gxSMulDiv(dy, s, 16384);
      const int32_t y = t + gxSMulDiv(dy, c, 16384) + gxSMulDiv(dx, s, 16384);
      EXPECT_EQ(objHitHandles(&f, x, y, 20, 20), i + 2) << "angle " << angle << " handle " << i;
      EXPECT_EQ(objHitTestRotated(&f, x, y, 16, 20, 0, 0), i + 2);
    }
    EXPECT_EQ(objHitHandles(&f, 5000, 5000, 20, 20), 0);
  }
}

TEST(ObjHitTest, WrapMarginsInlineAndGroups) {
  TEXTFRAMESTR f = Frame(1000, 1000, 400, 200, 0);
  f.flags = 3;  // wrap mode 3: the hit box is the content grown by the margins
  f.marginLeft = f.marginTop = f.marginRight = f.marginBottom = 50;
  f.content = {50, 50, 300, 100};
  // In the band outside the grown box, left edge middle: a wrap handle with
  // "ShowWrap" on, a miss with it off (the point is more than 16 units
  // outside the content).
  EXPECT_EQ(objHitTestRotated(&f, 995, 1125, 16, 20, 1, 0), 18);
  EXPECT_EQ(objHitTestRotated(&f, 995, 1125, 16, 20, 0, 0), 0);
  EXPECT_EQ(objHitTestRotated(&f, 1100, 1100, 16, 20, 0, 0), 1);
  EXPECT_EQ(objHitTestRotated(&f, 1100, 1100, 16, 20, 0, 1), 0);  // inside the text being edited
  f.flags |= OF_INLINE;
  EXPECT_EQ(objHitTestRotated(&f, 1100, 1100, 16, 20, 0, 0), -1);
  OBJECTSTR g{};
  g.type = OBJ_GROUP;
  g.x = g.y = 0;
  g.width = g.height = 100;
  EXPECT_EQ(objHitTestRotated(&g, -5, -5, 16, 0, 0, 0), 1);  // a group's handle moves it
}

TEST(ObjPartCursor, HandlesFollowTheRotation) {
  TEXTFRAMESTR f = Frame(0, 0, 100, 100, 4500);
  int32_t cursor = 0, status = 0;
  EXPECT_EQ(objPartCursor(&f, 2, &cursor, &status), 2);
  EXPECT_EQ(cursor, 2093);  // the top-left handle shows the top-edge cursor
  EXPECT_EQ(status, 2430);
  f.rotation = 0;
  objPartCursor(&f, 1, &cursor, &status);
  EXPECT_EQ(cursor, 2097);
  EXPECT_EQ(status, 2429);
  objPartCursor(&f, 0, &cursor, &status);
  EXPECT_EQ(cursor, 0);
  EXPECT_EQ(status, 2417);
  objPartCursor(&f, 21, &cursor, &status);
  EXPECT_EQ(status, 2428);
}

TEST(ObjTurnRect, QuarterTurnsAndTouchingRectangles) {
  const POINT pivot{0, 0};
  RECT r{10, 20, 30, 60};
  objTurnRect(&r, pivot, 2);
  EXPECT_EQ(r.left, -30);
  EXPECT_EQ(r.top, -60);
  EXPECT_EQ(r.right, -10);
  EXPECT_EQ(r.bottom, -20);
  RECT q{10, 20, 30, 60};
  objTurnRect(&q, pivot, 1);
  EXPECT_EQ(q.left, 20);
  EXPECT_EQ(q.top, -30);
  EXPECT_EQ(q.right, 60);
  EXPECT_EQ(q.bottom, -10);
  const RECT a{0, 0, 10, 10}, b{10, 10, 20, 20}, c{11, 0, 20, 5};
  EXPECT_EQ(rectsTouch(&a, &b), 1);
  EXPECT_EQ(rectsTouch(&a, &c), 0);
}

// Frames turn their store by whole quarter turns only; a text effect drops
// its outline cache.
TEST(ObjSetRotation, QuarterTurnsOfTheStoreAndCaches) {
  TEXTSTORESTR store{};
  TEXTFRAMESTR f = Frame(0, 0, 100, 100, 0);
  f.store = &store;
  struct Case {
    int32_t angle;
    uint32_t turn;
  } cases[] = {{18000, 0x200}, {9000, 0x100}, {27000, 0x300}, {4500, 0}, {36000, 0}, {13500, 0x100}};
  for (const Case& c : cases) {
    store.flags = TS_KIND_FRAME | 0x300;
    objSetRotation(&f, c.angle);
    EXPECT_EQ(f.rotation, c.angle);
    EXPECT_EQ(store.flags & TS_TURN, c.turn) << c.angle;
    EXPECT_EQ(store.flags & TS_KIND, TS_KIND_FRAME);
  }
  TEXTEFFECTSTR e{};
  e.type = OBJ_TEXTEFFECT;
  objSetRotation(&e, 2000);
  EXPECT_EQ(e.rotation, 2000);
  EXPECT_EQ(e.boundsCache, nullptr);
}

// A 400 x 200 content at (1000, 1000) with margins 10: unturned the outer
// rectangle is the content grown by the margins; turned by 90 degrees about
// the content corner it stands 200 wide left of the corner.
TEST(ObjSetRotatedRect, OuterRectangleAndContentOffset) {
  TEXTFRAMESTR f = Frame(0, 0, 0, 0, 0);
  f.marginLeft = f.marginTop = f.marginRight = f.marginBottom = 10;
  const RECT content{1000, 1000, 1400, 1200};
  objSetRotatedRect(&f, &content, POINT{1000, 1000});
  EXPECT_EQ(f.x, 990);
  EXPECT_EQ(f.y, 990);
  EXPECT_EQ(f.width, 420);
  EXPECT_EQ(f.height, 220);
  EXPECT_EQ(f.content.x, 10);
  EXPECT_EQ(f.content.width, 400);
  EXPECT_EQ(f.fitStartSize, 0x7FFFFFFF);
  f.rotation = 9000;
  objSetRotatedRect(&f, &content, POINT{1000, 1000});
  EXPECT_EQ(f.x, 800 - 10);
  EXPECT_EQ(f.y, 990);
  EXPECT_EQ(f.width, 220);
  EXPECT_EQ(f.height, 420);
  // The content's corner stays where the turn put it: the pivot.
  EXPECT_EQ(f.x + f.content.x, 1000);
  EXPECT_EQ(f.y + f.content.y, 1000);
}

// Dragging the outer rectangle moves the margins, never into the content.
TEST(ObjSetOuterRect, MarginsTakeTheDifference) {
  BARCODESTR b{};
  b.type = OBJ_BARCODE;
  b.x = 100;
  b.y = 100;
  b.width = 240;
  b.height = 140;
  b.marginLeft = b.marginTop = b.marginRight = b.marginBottom = 20;
  b.content = {20, 20, 200, 100};
  const RECT grown{50, 100, 400, 300};  // left out by 50, right and bottom out
  objSetOuterRect(&b, &grown);
  EXPECT_EQ(b.marginLeft, 70);
  EXPECT_EQ(b.marginTop, 20);
  EXPECT_EQ(b.marginRight, 80);
  EXPECT_EQ(b.marginBottom, 80);
  EXPECT_EQ(b.x, 50);
  EXPECT_EQ(b.width, 350);
  EXPECT_EQ(b.height, 200);
  // The bars stay where they were on the page.
  EXPECT_EQ(b.x + b.content.x, 120);
  EXPECT_EQ(b.y + b.content.y, 120);
  const RECT inside{200, 100, 300, 300};  // the left edge would cross the content
  objSetOuterRect(&b, &inside);
  EXPECT_EQ(b.marginLeft, 0);
  EXPECT_EQ(b.x, 120);
  EXPECT_EQ(b.x + b.content.x, 120);
}

// A picture keeps its content box in its placement fields: placing it
// turned and dragging its outer rectangle move that box with the object,
// and its handles follow (the box is what hit tests and drawing use).
TEST(ObjSetRotatedRect, PictureContentFollowsPlacingAndMargins) {
  PICTURESTR p{};
  p.type = OBJ_PICTURE;
  p.x = 0;
  p.y = 0;
  p.width = 300;
  p.height = 200;
  p.pictureX = p.pictureY = 0;
  p.pictureWidth = 300;
  p.pictureHeight = 200;
  p.marginLeft = p.marginTop = p.marginRight = p.marginBottom = 10;
  p.rotation = 9000;
  const RECT content{1000, 1000, 1400, 1200};
  objSetRotatedRect(&p, &content, POINT{1000, 1000});
  EXPECT_EQ(p.x, 800 - 10);
  EXPECT_EQ(p.width, 220);
  EXPECT_EQ(p.x + p.pictureX, 1000);
  EXPECT_EQ(p.y + p.pictureY, 1000);
  EXPECT_EQ(p.pictureWidth, 400);
  EXPECT_EQ(p.pictureHeight, 200);
  RECT box{};
  EXPECT_EQ(objGetRotationBox(&p, &box), 9000);
  EXPECT_EQ(box.left, 1000);
  EXPECT_EQ(box.right, 1400);
  // The bottom-right corner (1400, 1200) turned a quarter clockwise about
  // (1000, 1000) stands at (800, 1400): its handle is hit there.
  EXPECT_EQ(objHitHandles(&p, 800, 1400, 20, 20), 6);
  // A wider left margin moves the outer edge; the picture stays.
  const RECT grown{p.x - 50, p.y, p.x + p.width, p.y + p.height};
  objSetOuterRect(&p, &grown);
  EXPECT_EQ(p.marginLeft, 60);
  EXPECT_EQ(p.x + p.pictureX, 1000);
  EXPECT_EQ(p.y + p.pictureY, 1000);
}

// An inline frame stands in the coordinates of the text that holds it:
// its boxes, handles and body are found at the holding store's origin
// (300, 500) plus its own place (100, 50).
TEST(ObjHitTest, InlineObjectsInTheirStoresCoordinates) {
  TEXTSTORESTR holder{};
  LAYOUTENTRYSTR entry{};
  entry.left = 300;
  entry.top = 500;
  holder.layout = &entry;
  holder.entryCount = 1;
  TEXTFRAMESTR f = Frame(100, 50, 200, 100, 0);
  f.flags = OF_INLINE | 3;
  f.marginLeft = f.marginTop = f.marginRight = f.marginBottom = 10;
  f.content = {10, 10, 180, 80};
  f.holdingStore = &holder;
  RECT r;
  POINT pivot;
  objGetRotationBox(&f, &r, 1);
  EXPECT_EQ(r.left, 410);
  EXPECT_EQ(r.top, 560);
  EXPECT_EQ(r.right, 590);
  EXPECT_EQ(r.bottom, 640);
  objGetRotationBox(&f, &r);
  EXPECT_EQ(r.left, 110);  // without inStore: the store's own coordinates
  objGetHitBox(&f, &r, &pivot, 1);
  EXPECT_EQ(r.left, 400);
  EXPECT_EQ(r.bottom, 650);
  EXPECT_EQ(pivot.x, 410);
  EXPECT_EQ(pivot.y, 560);
  struct Case {
    int32_t x, y, part;
  } cases[] = {
      {500, 600, -1},  // the body of an inline object belongs to the text
      {410, 560, 2},   // its top-left handle
      {590, 640, 6},
      {200, 100, 0},   // where it would stand without the store's origin
  };
  for (const Case& c : cases) EXPECT_EQ(objHitTestRotated(&f, c.x, c.y, 16, 20, 0, 0), c.part) << c.x << "," << c.y;
  // A free object is not moved.
  f.flags = 3;
  objGetRotationBox(&f, &r, 1);
  EXPECT_EQ(r.left, 110);
}

// The zone of a point against the content turned about its corner: a frame
// of 400 x 200 at (1000, 1000) turned by 90 degrees covers x 800-1000.
TEST(ObjZoneOfPoint, TurnedContent) {
  TEXTFRAMESTR f = Frame(1000, 1000, 400, 200, 0);
  struct Case {
    int32_t x, y, angle, part;
  } cases[] = {
      {1100, 1100, 0, 1},
      {900, 1100, 0, 0},
      {900, 1100, 9000, 1},
      {1100, 1100, 9000, 0},
      {1005, 1100, 9000, 3},  // the turned top edge's band
  };
  for (const Case& c : cases)
    EXPECT_EQ(objZoneOfPoint(&f, c.x, c.y, 8, 8, c.angle), c.part) << c.x << "," << c.y << " " << c.angle;
}

TEST(ObjAddStoreOrigin, InlineOwnersMoveThePoint) {
  TEXTSTORESTR holder{};
  LAYOUTENTRYSTR entry{};
  entry.left = 300;
  entry.top = 500;
  holder.layout = &entry;
  holder.entryCount = 1;
  TEXTFRAMESTR f = Frame(0, 0, 10, 10, 0);
  TEXTSTORESTR store{};
  store.flags = TS_KIND_FRAME;
  store.owner = &f;
  f.holdingStore = &holder;
  int32_t x = 1, y = 2;
  EXPECT_EQ(objAddStoreOrigin(&store, &x, &y), 0);  // a free frame
  f.flags |= OF_INLINE;
  EXPECT_EQ(objAddStoreOrigin(&store, &x, &y), 1);
  EXPECT_EQ(x, 301);
  EXPECT_EQ(y, 502);
  TEXTSTORESTR main{};
  main.flags = TS_KIND_MAIN;
  EXPECT_EQ(objAddStoreOrigin(&main, &x, &y), 0);
}

}  // namespace
