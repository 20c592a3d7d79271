// Pictures put into designs: the size rules and the fitting into the label.
#include <gtest/gtest.h>

#include "designs/artpictures.h"

namespace {

// Checks picture sizes in units of 1/1200 inch: 600 dots at 300 per inch are two inches, 2400.
// Sizes whose sides add up to two to four inches, limits included, stay; others are scaled until
// the shorter side is 1200, so 3000 by 2000 dots become 1800 by 1200.
TEST(PictureInsertion, SizeRules) {
  struct Case {
    const char* what;
    int32_t pw, ph, dpi, w, h;
  } cases[] = {
      {"two by one inch: kept", 600, 300, 300, 2400, 1200},
      {"too small: the shorter side one inch", 100, 50, 300, 2400, 1200},
      {"too large: the shorter side one inch", 3000, 2000, 300, 1800, 1200},
      {"exactly four inches together: kept", 600, 600, 300, 2400, 2400},
      {"exactly two inches together: kept", 300, 300, 300, 1200, 1200},
      {"square and small: one inch", 30, 30, 300, 1200, 1200},
      {"tall and large", 1000, 3000, 300, 1200, 3600},
      {"no resolution: 300 dots per inch", 600, 300, 0, 2400, 1200},
      {"96 dots per inch", 192, 96, 96, 2400, 1200},
  };
  for (const Case& c : cases) {
    // No case expects 0, so an output left unwritten fails.
    int32_t w = 0, h = 0;
    artPictureSize(c.pw, c.ph, c.dpi, c.dpi, &w, &h);
    EXPECT_EQ(w, c.w) << c.what;
    EXPECT_EQ(h, c.h) << c.what;
  }
}

// With proportions kept, the tighter side sets the scale: 1200 by 1200 in 1000 by 500 shrinks by
// 500/1200 to 500 by 500. A rectangle that fits but sticks out is moved, not resized. Without
// proportions each side is cut alone.
TEST(PictureInsertion, FittingIntoTheLabel) {
  const RECT bounds{0, 0, 1000, 500};
  struct Case {
    const char* what;
    RECT in;
    int32_t aspect;
    RECT out;
  } cases[] = {
      {"fits: unchanged", {100, 100, 300, 200}, 1, {100, 100, 300, 200}},
      {"too wide: scaled down, proportions kept", {0, 0, 2000, 400}, 1, {0, 0, 1000, 200}},
      {"too tall: scaled down", {0, 0, 400, 1000}, 1, {0, 0, 200, 500}},
      {"both, height decides", {0, 0, 1200, 1200}, 1, {0, 0, 500, 500}},
      {"sticks out right: moved left", {900, 100, 1100, 200}, 1, {800, 100, 1000, 200}},
      {"sticks out below: moved up", {100, 450, 200, 550}, 1, {100, 400, 200, 500}},
      {"without proportions: cut", {0, 0, 2000, 800}, 0, {0, 0, 1000, 500}},
  };
  for (const Case& c : cases) {
    // The fitting works in place, so each case hands over a copy.
    RECT r = c.in;
    artFitRect(&r, &bounds, c.aspect);
    EXPECT_EQ(r.left, c.out.left) << c.what;
    EXPECT_EQ(r.top, c.out.top) << c.what;
    EXPECT_EQ(r.right, c.out.right) << c.what;
    EXPECT_EQ(r.bottom, c.out.bottom) << c.what;
  }
}

}  // namespace
