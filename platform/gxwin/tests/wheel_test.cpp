// Wheel deltas turned into scroll steps: whole notches give three line
// steps each, parts of a notch are kept until they add up, and a turn the
// other way or a wheel message for another window starts afresh.
#include <gtest/gtest.h>

#include "gxwin/wheel.h"

namespace {

WPARAM Delta(int32_t delta) { return static_cast<WPARAM>(static_cast<uint16_t>(delta)) << 16; }

TEST(Wheel, TurnsDeltasIntoLineSteps) {
  const HWND a(101), b(102);
  const struct {
    HWND window;
    int32_t delta;
    int32_t steps, code;  // code -1: not given
  } turns[] = {
      {a, 120, 3, 0},    {a, -120, 3, 1},  {a, -360, 9, 1}, {a, 0, 0, -1},
      {a, 40, 0, -1},    {a, 40, 0, -1},   {a, 40, 3, 0},   // three thirds of a notch
      {a, 100, 0, -1},   {a, -100, 0, -1},                  // the other way drops the 100
      {a, -20, 3, 1},                                       // -100 - 20: a whole notch
      {a, 100, 0, -1},   {b, 20, 0, -1},                    // another window drops it too
      {a, -32768, 819, 1},                                  // the largest delta: 273 notches
  };
  for (const auto& t : turns) {
    int32_t code = -1;
    EXPECT_EQ(gxProcessMouseWheelScroll(t.window, Delta(t.delta), 0, &code), t.steps) << t.delta;
    EXPECT_EQ(code, t.code) << t.delta;
  }
}

}  // namespace
