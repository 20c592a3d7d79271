// The design bar's layout and states for 1, 10 and 99 designs in a bar 600
// pixels wide and 26 high, from the library's default metrics (outer 4,
// inner 8, VCR 2, outer design 6, inner design 2; add and delete 24 x 22,
// the arrows 16 x 20, a design button 20 x 20). The needed width is
// 24 + 24 + 4 x 16 + 20 + 2 x (6 + 2 + 8 + 4) = 172, so 428 pixels are
// left and the pitch of 22 fits 20 design buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "windows/designbar.h"

namespace {

struct Expect {
  int32_t id;
  RECT rect;
  int32_t visible, enabled;
};

TEST(DesignBar, PlacesAndEnablesItsButtonsFor1_10And99Designs) {
  struct Case {
    int32_t count, current;
    int32_t shown, firstShown;
    std::vector<Expect> buttons;
  } cases[] = {
      // One design: slack 428, first at 4 + 24 + 8 + 214 = 250.
      {1, 0, 1, 0,
       {{WIN_BAR_ADD, {4, 2, 28, 24}, 1, 1},
        {WIN_BAR_DELETE, {572, 2, 596, 24}, 1, 0},
        {WIN_BAR_FIRST, {250, 3, 266, 23}, 0, 0},
        {WIN_BAR_PREV, {268, 3, 284, 23}, 1, 0},
        {WIN_BAR_DESIGN0, {290, 3, 310, 23}, 1, 0},
        {WIN_BAR_NEXT, {316, 3, 332, 23}, 1, 0},
        {WIN_BAR_LAST, {334, 3, 350, 23}, 0, 0}}},
      // Ten: all fit, slack 428 - 9 x 22 = 230, first at 4 + 24 + 8 + 115.
      {10, 0, 10, 0,
       {{WIN_BAR_ADD, {4, 2, 28, 24}, 1, 1},
        {WIN_BAR_DELETE, {572, 2, 596, 24}, 1, 1},
        {WIN_BAR_FIRST, {151, 3, 167, 23}, 0, 0},
        {WIN_BAR_PREV, {169, 3, 185, 23}, 1, 0},
        {WIN_BAR_DESIGN0, {191, 3, 211, 23}, 1, 0},
        {WIN_BAR_DESIGN0 + 1, {213, 3, 233, 23}, 1, 1},
        {WIN_BAR_DESIGN0 + 9, {389, 3, 409, 23}, 1, 1},
        {WIN_BAR_NEXT, {415, 3, 431, 23}, 1, 1},
        {WIN_BAR_LAST, {433, 3, 449, 23}, 0, 0}}},
      // 99 with design 51 current: 20 shown, slack 10; the current one
      // scrolls in as the last visible (design 50 on button 19).
      {99, 50, 20, 31,
       {{WIN_BAR_ADD, {4, 2, 28, 24}, 1, 0},
        {WIN_BAR_DELETE, {572, 2, 596, 24}, 1, 1},
        {WIN_BAR_FIRST, {41, 3, 57, 23}, 1, 1},
        {WIN_BAR_PREV, {59, 3, 75, 23}, 1, 1},
        {WIN_BAR_DESIGN0, {81, 3, 101, 23}, 1, 1},
        {WIN_BAR_DESIGN0 + 19, {499, 3, 519, 23}, 1, 0},
        {WIN_BAR_NEXT, {525, 3, 541, 23}, 1, 1},
        {WIN_BAR_LAST, {543, 3, 559, 23}, 1, 1}}},
  };
  for (const Case& c : cases) {
    NAVBARSTR* bar = winMakeNavBar();
    ASSERT_NE(bar, nullptr);
    winNavBarLayout(bar, RECT{0, 0, 600, 26});
    winNavBarSetCount(bar, c.count, 0);
    winNavBarSetCurrent(bar, c.current, 0);
    EXPECT_EQ(bar->capacity, 20) << c.count;
    EXPECT_EQ(bar->shown, c.shown) << c.count;
    EXPECT_EQ(bar->firstShown, c.firstShown) << c.count;
    NAVBUTTONSTATE states[WIN_BAR_SLOTS] = {};
    winNavBarStates(bar, states);
    for (const Expect& e : c.buttons) {
      const std::string what = std::to_string(c.count) + " designs, button " + std::to_string(e.id);
      const RECT& r = states[e.id].rect;
      EXPECT_EQ(r.left, e.rect.left) << what;
      EXPECT_EQ(r.top, e.rect.top) << what;
      EXPECT_EQ(r.right, e.rect.right) << what;
      EXPECT_EQ(r.bottom, e.rect.bottom) << what;
      EXPECT_EQ(states[e.id].visible, e.visible) << what;
      EXPECT_EQ(states[e.id].enabled, e.enabled) << what;
    }
    winFreeNavBar(bar);
  }
}

// Scrolling keeps the current design visible from either side; a count
// past 99 or below 1 is kept to the bar's range; a bar without a design
// pitch makes room for 80 buttons; a rectangle smaller than the bar needs
// leaves it where it was.
TEST(DesignBar, ScrollsClampsAndRefusesASmallPlace) {
  NAVBARSTR* bar = winMakeNavBar();
  ASSERT_NE(bar, nullptr);
  winNavBarLayout(bar, RECT{0, 0, 300, 26});  // 128 left: 5 + 1 = 6 buttons
  winNavBarSetCount(bar, 40, 0);
  EXPECT_EQ(bar->shown, 6);
  winNavBarSetCurrent(bar, 30, 0);
  EXPECT_EQ(bar->firstShown, 25);  // the last visible
  winNavBarSetCurrent(bar, 3, 0);
  EXPECT_EQ(bar->firstShown, 3);   // the first visible
  winNavBarSetCount(bar, 1000, 0);
  EXPECT_EQ(bar->designCount, WIN_BAR_MAX_DESIGNS);
  winNavBarSetCount(bar, -5, 0);
  EXPECT_EQ(bar->designCount, 1);
  EXPECT_EQ(bar->currentDesign, 0);
  EXPECT_EQ(winNavBarPlace(bar, RECT{0, 0, 100, 10}, 0), 0);
  bar->design.cx = 0;
  bar->marginInnerDesign = 0;
  winNavBarLayout(bar, RECT{0, 0, 300, 26});
  EXPECT_EQ(bar->capacity, 80);
  winFreeNavBar(bar);
}

}  // namespace
