// A line placed on two end points: its box widened by the pen, the flip
// flags by the direction it was drawn in, and the end points read back in
// the order they were given.
#include <gtest/gtest.h>

#include "canvas/paint.h"
#include "canvas/shapecreate.h"
#include "doc/objects.h"
#include "doc/objtypes.h"

namespace {

TEST(LineEnds, BoxAndFlipsFromTheEndPointsAndBackInTheirOrder) {
  struct Case {
    const char* what;
    POINT a, b;
    int32_t pen;
    int32_t x, y, width, height;
    uint32_t flags;
  } const cases[] = {
      {"down to the right", {1000, 1000}, {2000, 1500}, 17, 992, 992, 1017, 517, 0},
      {"up to the left", {2000, 1500}, {1000, 1000}, 17, 992, 992, 1017, 517, OF_TYPE_8000 | OF_TYPE_2000},
      {"up to the right", {1000, 1500}, {2000, 1000}, 17, 992, 992, 1017, 517, OF_TYPE_2000},
      {"down to the left", {2000, 1000}, {1000, 1500}, 17, 992, 992, 1017, 517, OF_TYPE_8000},
      {"flat: as high as the pen", {1000, 1000}, {2000, 1000}, 17, 992, 992, 1017, 17, 0},
      {"a hairline", {1000, 1000}, {2000, 1500}, 0, 1000, 1000, 1000, 500, 0},
      {"an even pen", {1000, 1000}, {2000, 1500}, 50, 975, 975, 1050, 550, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LINEOBJSTR line{};
    line.type = OBJ_LINE;
    line.word = static_cast<uint16_t>(c.pen);
    line.flags = OF_TYPE_8000 | OF_TYPE_2000 | 0x10;  // old flips go; other flags stay
    const POINT ends[2] = {c.a, c.b};
    objSetLineEndpoints(&line, ends);
    EXPECT_EQ(line.x, c.x);
    EXPECT_EQ(line.y, c.y);
    EXPECT_EQ(line.width, c.width);
    EXPECT_EQ(line.height, c.height);
    EXPECT_EQ(line.flags & (OF_TYPE_8000 | OF_TYPE_2000), c.flags);
    EXPECT_TRUE(line.flags & 0x10);
    POINT back[2];
    objGetLineEndpoints(&line, back);
    EXPECT_EQ(back[0].x, c.a.x);
    EXPECT_EQ(back[0].y, c.a.y);
    EXPECT_EQ(back[1].x, c.b.x);
    EXPECT_EQ(back[1].y, c.b.y);
  }
}

}  // namespace
