// Small independent models of the canvas's snapping and selection rules,
// compared with the real functions over random inputs for a bounded time:
// the Shift constraint of a dragged line, grid snapping, and the rubber
// band's select and deselect rules.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include "canvas/objects.h"
#include "canvas/objselect.h"
#include "canvas/objtrack.h"
#include "gxwin/gxwin.h"
#include "painttest.h"

namespace {

using painttest::Page;
using Clock = std::chrono::steady_clock;

constexpr auto kBudget = std::chrono::milliseconds(400);

// A fresh seed each run, printed with every mismatch so it can be replayed.
uint32_t Seed() { return std::random_device{}(); }

// Shift-drag of a line: of the two offsets from the press, the smaller
// becomes 0 when it is at most 60 % of the larger, else the larger, signs
// kept. The percentage is a x 100 / b through the window library's signed
// mul-div, which rounds half away from zero.
void ModelConstrainLine(int32_t* dx, int32_t* dy) {
  const int64_t ax = *dx < 0 ? -int64_t{*dx} : *dx, ay = *dy < 0 ? -int64_t{*dy} : *dy;
  const int64_t big = ax > ay ? ax : ay, small = ax > ay ? ay : ax;
  if (big == 0) return;
  const int64_t percent = (small * 100 + big / 2) / big;
  const int32_t value = static_cast<int32_t>(percent <= 60 ? 0 : big);
  if (ax >= ay) *dy = *dy < 0 ? -value : value;
  else *dx = *dx < 0 ? -value : value;
}

TEST(LineConstraintModel, SixtyPercentIsTakenAfterRounding) {
  // 605 of 1000 is 60.5 %, which the mul-div rounds to 61: the line goes to
  // 45 degrees; 604 is 60.4 %, rounded to 60: horizontal.
  struct Case {
    int32_t dx, dy, outX, outY;
  } cases[] = {
      {1000, 605, 1000, 1000}, {1000, 604, 1000, 0},     {-1000, 609, -1000, 1000},
      {605, -1000, 1000, -1000}, {1000, 577, 1000, 0},   // 30 degrees: horizontal
      {1000, 839, 1000, 1000},                            // 40 degrees: 45
      {200, 121, 200, 200},                               // 60.5 %
  };
  for (const Case& c : cases) {
    int32_t dx = c.dx, dy = c.dy;
    objConstrainLine(&dx, &dy);
    EXPECT_EQ(dx, c.outX) << c.dx << "," << c.dy;
    EXPECT_EQ(dy, c.outY) << c.dx << "," << c.dy;
  }
}

TEST(LineConstraintModel, MatchesTheModelOverRandomOffsets) {
  const uint32_t seed = Seed();
  std::mt19937 rng(seed);
  // Offsets a page can hold; the products stay within 32 bits.
  std::uniform_int_distribution<int32_t> offset(-20000, 20000);
  int32_t failures = 0;
  for (const auto end = Clock::now() + kBudget; Clock::now() < end && failures < 5;) {
    const int32_t dx = offset(rng), dy = offset(rng);
    int32_t mx = dx, my = dy, rx = dx, ry = dy;
    ModelConstrainLine(&mx, &my);
    objConstrainLine(&rx, &ry);
    if (mx != rx || my != ry) {
      ++failures;
      ADD_FAILURE() << "seed " << seed << ": (" << dx << ", " << dy << ") gave (" << rx << ", " << ry
                    << "), the model (" << mx << ", " << my << ")";
    }
  }
}

// Grid snapping: d = x - origin, s = the step's upper 16 bits, r = d mod s
// with the sign of d; up a step when 2r > s, else down by r; then kept
// between (minimum - origin) and the extent.
int32_t ModelSnapToGrid(bool on, int32_t step16, int32_t origin, int32_t minimum, int32_t extent, int32_t x) {
  if (!on) return x;
  const int64_t s = step16 >> 16;
  const int64_t d = int64_t{x} - origin;
  const int64_t r = d % s;
  int64_t snapped = 2 * r > s ? d + (s - r) : d - r;
  if (snapped < int64_t{minimum} - origin) snapped = int64_t{minimum} - origin;
  if (snapped > extent) snapped = extent;
  return static_cast<int32_t>(origin + snapped);
}

TEST(GridSnapModel, MatchesTheModelOverRandomGridsAndPoints) {
  const uint32_t seed = Seed();
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int32_t> coord(-60000, 60000), step(1, 2400), allowance(0, 1200),
      size(1, 30000);
  Page p("pages 4800 6000 600\npara : a\n");
  DOCUMENTSTR* d = p.d;
  int32_t failures = 0;
  for (const auto end = Clock::now() + kBudget; Clock::now() < end && failures < 5;) {
    const bool on = rng() % 8 != 0;
    const int32_t axis = static_cast<int32_t>(rng() % 2);
    // Random low bits: only the upper 16 bits are the step.
    const int32_t stepValue = (step(rng) << 16) | static_cast<int32_t>(rng() & 0xFFFF);
    const int32_t origin = coord(rng) / 4, allow = allowance(rng), extent = size(rng) + 2 * allow;
    const int32_t minimum = origin - allow;
    d->gridSnap = on ? 1 : 0;
    (axis ? d->gridStepY : d->gridStepX) = stepValue;
    d->cellOrigin[axis] = origin;
    d->cellOriginLessOffset[axis] = minimum;
    d->cellExtent[axis] = extent;
    const int32_t x = coord(rng);
    const int32_t got = axis ? snapToGridY(d, x) : snapToGridX(d, x);
    const int32_t want = ModelSnapToGrid(on, stepValue, origin, minimum, extent, x);
    if (got != want) {
      ++failures;
      ADD_FAILURE() << "seed " << seed << ": axis " << axis << " step " << (stepValue >> 16) << " origin "
                    << origin << " minimum " << minimum << " extent " << extent << " x " << x << " gave "
                    << got << ", the model " << want;
    }
  }
}

// The rubber band over one page's list, front to back: an object whose
// rectangle touches the band (edges count) and is not selected becomes
// selected and current; a selected object outside is deselected unless
// Shift or Ctrl is held; a selected object inside is deselected with Ctrl
// and without Shift.
struct BandModel {
  struct Box {
    int32_t left, top, right, bottom;
    bool selected;
  };
  std::vector<Box> boxes;  // front to back
  int32_t count = 0;
  int32_t current = -1;  // the last object newly selected, or -1

  void Select(int32_t l, int32_t t, int32_t r, int32_t b, int32_t keys) {
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    const bool shift = (keys & SEL_KEY_SHIFT) != 0, ctrl = (keys & SEL_KEY_CTRL) != 0;
    current = -1;
    for (size_t i = 0; i < boxes.size(); ++i) {
      Box& o = boxes[i];
      const bool inside = !(o.right < l || r < o.left || o.bottom < t || b < o.top);
      if (inside && !o.selected) {
        o.selected = true;
        ++count;
        current = static_cast<int32_t>(i);
      } else if (o.selected && ((!inside && !shift && !ctrl) || (inside && ctrl && !shift))) {
        o.selected = false;
        --count;
      }
    }
  }
};

TEST(RubberBandModel, MatchesTheModelOverRandomPagesBandsAndKeys) {
  const uint32_t seed = Seed();
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int32_t> pos(0, 3000), extent(1, 800), number(1, 7);
  const int32_t keyChoices[] = {0, SEL_KEY_SHIFT, SEL_KEY_CTRL, SEL_KEY_SHIFT | SEL_KEY_CTRL};
  int32_t failures = 0;
  for (const auto end = Clock::now() + kBudget; Clock::now() < end && failures < 5;) {
    Page p("pages 4800 6000 600\npara : a\n");
    p.view.dc = p.dc;
    p.view.design = -1;
    p.view.block = -1;
    p.view.layout = 0;
    p.view.toolMode = 5;
    p.view.currentPage = 0;
    BandModel model;
    const int32_t n = number(rng);
    std::vector<OBJECTSTR*> objects(static_cast<size_t>(n));
    model.boxes.resize(static_cast<size_t>(n));
    // Added at the front one after the other: the last one added is first.
    for (int32_t k = n - 1; k >= 0; --k) {
      const int32_t x = pos(rng), y = pos(rng), w = extent(rng), h = extent(rng);
      OBJECTSTR* o = p.Add<OBJECTSTR>(OBJ_RECTANGLE, x, y, w, h);
      o->layout = 0;
      o->block = -1;
      objects[static_cast<size_t>(k)] = o;
      model.boxes[static_cast<size_t>(k)] = {x, y, x + w, y + h, false};
    }
    // A selection made by clicks and Shift-clicks, then two bands.
    for (int32_t k = 0; k < n; ++k)
      if (rng() % 2) {
        viewSelectObject(&p.view, objects[static_cast<size_t>(k)], 1);
        model.boxes[static_cast<size_t>(k)].selected = true;
        ++model.count;
      }
    for (int32_t round = 0; round < 2; ++round) {
      const int32_t l = pos(rng), t = pos(rng), r = pos(rng), b = pos(rng);
      const int32_t keys = keyChoices[rng() % 4];
      RECT band{l, t, r, b};
      viewSelectInRect(&p.view, &band, keys);
      model.Select(l, t, r, b, keys);
      bool same = p.view.selectedCount == model.count;
      for (int32_t k = 0; k < n; ++k)
        same = same && ((objects[static_cast<size_t>(k)]->state & OS_SELECTED) != 0) ==
                           model.boxes[static_cast<size_t>(k)].selected;
      if (model.current >= 0) same = same && p.view.currentObject == objects[static_cast<size_t>(model.current)];
      if (model.count > 0) same = same && p.view.currentObject && (p.view.currentObject->state & OS_SELECTED);
      if (model.count == 0) same = same && p.view.currentObject == nullptr;
      if (!same) {
        ++failures;
        ADD_FAILURE() << "seed " << seed << ": " << n << " objects, band (" << l << ", " << t << ")-(" << r << ", "
                      << b << ") keys " << keys << ": count " << p.view.selectedCount << ", the model "
                      << model.count;
        break;
      }
    }
  }
}

// Bring To Front puts the selected objects at the head of the list and Send
// To Back the unselected ones, each group keeping its own order: a stable
// partition of the list by the selected bit.
TEST(StackingOrderModel, MatchesAStablePartitionOverRandomLists) {
  const uint32_t seed = Seed();
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int32_t> number(1, 9);
  int32_t failures = 0;
  for (const auto end = Clock::now() + kBudget; Clock::now() < end && failures < 5;) {
    gxClearUndo(nullptr);
    Page p("pages 4800 6000 600\npara : a\n");
    p.view.dc = p.dc;
    p.view.design = -1;
    p.view.block = -1;
    p.view.layout = 0;
    p.view.toolMode = 5;
    p.view.currentPage = 0;
    const int32_t n = number(rng);
    std::vector<OBJECTSTR*> before;  // front to back
    for (int32_t k = 0; k < n; ++k) {
      OBJECTSTR* o = p.Add<OBJECTSTR>(OBJ_RECTANGLE, 100 * k, 100 * k, 50, 50);
      o->layout = 0;
      o->block = -1;
      before.insert(before.begin(), o);
    }
    std::vector<bool> selected(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k)
      if (rng() % 2) {
        viewSelectObject(&p.view, before[static_cast<size_t>(k)], 1);
        selected[static_cast<size_t>(k)] = true;
      }
    if (!p.view.currentObject) {
      viewSelectObject(&p.view, before[0], 0);
      selected[0] = true;
    }
    const int32_t toFront = static_cast<int32_t>(rng() % 2);
    std::vector<OBJECTSTR*> want;
    for (int32_t pass = 0; pass < 2; ++pass)
      for (int32_t k = 0; k < n; ++k)
        if (selected[static_cast<size_t>(k)] == ((pass == 0) == (toFront == 1)))
          want.push_back(before[static_cast<size_t>(k)]);
    EXPECT_EQ(viewOrderSelection(&p.view, toFront), 1);
    std::vector<OBJECTSTR*> got;
    bool linked = true;
    OBJECTSTR* previous = nullptr;
    for (OBJECTSTR* o = p.d->pages[0].firstObject; o && got.size() <= want.size(); o = o->next) {
      if (previous && o->previous != previous) linked = false;
      got.push_back(o);
      previous = o;
    }
    if (got != want || !linked) {
      ++failures;
      ADD_FAILURE() << "seed " << seed << ": " << n << " objects, toFront " << toFront
                    << (linked ? "" : ": previous links broken");
    }
    gxClearUndo(nullptr);
  }
}

}  // namespace
