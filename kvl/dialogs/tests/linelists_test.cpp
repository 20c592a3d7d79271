// The owner-drawn entries of the line kind and line width lists: each a
// sample whose bars stand where a small model of the sample says (one
// pixel a point, bars from 5 pixels in on each side, centred down the
// entry), with the chosen entry framed; and the classes and widths a line
// shows.
#include "dialogs/linelists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/linedlgs.h"
#include "gxwin/gdi.h"

namespace {

constexpr int32_t kW = 60, kH = 20;

// The rows a line's bars cover: widths in points rounded (w * 72 / 1200),
// a bar at least one pixel; the gap of a double line left between them.
std::vector<bool> ModelRows(const BORDERLINESTR& l) {
  auto points = [](int32_t w) { return (w * 72 + 600) / 1200; };
  auto bar = [&](int32_t w) { return w == 0 ? 0 : std::max(points(w), 1); };
  std::vector<bool> rows(kH, false);
  if (l.kind != 1 && l.kind != 2) return rows;
  int32_t total = points(l.width[0]);
  if (l.kind == 2) total += points(l.width[1]) + points(l.width[2]);
  int32_t y = (kH - total) / 2;
  for (int32_t r = y; r < y + bar(l.width[0]); ++r) rows[r] = true;
  if (l.kind == 2) {
    y += bar(l.width[0]) + bar(l.width[1]);
    for (int32_t r = y; r < y + bar(l.width[2]); ++r) rows[r] = true;
  }
  return rows;
}

struct Drawn {
  std::vector<bool> rows;  // dark in the middle column
  bool framed;             // the corner pixel dark
  bool barEnds;            // the bars stop 5 pixels from each side
};

template <typename F>
Drawn Draw(F draw, uint32_t state) {
  HDC dc = gxGetDIBDC(kW, kH);
  gxSetMapMode(dc, GX_MM_TEXT);
  const RECT r{0, 0, kW, kH};
  gxFillRect(dc, &r, gxGetStockBrush(4));
  DRAWITEMSTRUCT item{};
  item.hDC = dc;
  item.rcItem = r;
  item.itemState = state;
  draw(&item);
  auto dark = [&](int32_t x, int32_t y) { return (gxGetPixel(dc, x, y) & 0xFF) < 128; };
  Drawn out{std::vector<bool>(kH, false), dark(0, 0), true};
  for (int32_t y = 0; y < kH; ++y) {
    out.rows[y] = dark(kW / 2, y);
    if (y > 2 && y < kH - 2 && (dark(4, y) || dark(kW - 5, y))) out.barEnds = false;
    if (out.rows[y] && (!dark(5, y) || !dark(kW - 6, y))) out.barEnds = false;
  }
  gxDeleteDC(dc);
  return out;
}

TEST(LineListItems, EachKindEntryIsItsSampleAndTheChosenOneIsFramed) {
  for (int32_t k = -1; k <= 4; ++k) {
    BORDERLINESTR want{};
    want.kind = 3;  // the mixed entry shows nothing
    if (k >= 0) dlgLineKindPreset(k, &want);
    const Drawn plain = Draw([&](const DRAWITEMSTRUCT* i) { dlgDrawLineListItem(nullptr, i, k, nullptr); }, 0);
    EXPECT_EQ(plain.rows, ModelRows(want)) << k;
    EXPECT_TRUE(plain.barEnds) << k;
    EXPECT_FALSE(plain.framed) << k;
    // Framed when the current line is of the entry's class: a rising line
    // of other widths still marks the rising entry.
    BORDERLINESTR current{};
    current.kind = 2;
    current.width[0] = 8, current.width[1] = 20, current.width[2] = 40;
    const Drawn chosen = Draw([&](const DRAWITEMSTRUCT* i) { dlgDrawLineListItem(nullptr, i, k, &current); }, 0);
    EXPECT_EQ(chosen.framed, k == 3) << k;
  }
}

TEST(LineListItems, EachWidthEntryIsASingleLineOfItsPreset) {
  for (int32_t n = 0; n < 8; ++n) {
    BORDERLINESTR want{};
    want.kind = 1;
    want.width[0] = static_cast<uint16_t>(dlgPresetLineWidth(n));
    const Drawn plain = Draw([&](const DRAWITEMSTRUCT* i) { dlgDrawLineWidthItem(nullptr, i, n, nullptr); }, 0);
    EXPECT_EQ(plain.rows, ModelRows(want)) << n;
    EXPECT_TRUE(plain.barEnds) << n;
    // A rising double line of 33, 66, 99 shows the width 33 (preset 3).
    BORDERLINESTR current{};
    current.kind = 2;
    current.width[0] = 33, current.width[1] = 66, current.width[2] = 99;
    const Drawn chosen = Draw([&](const DRAWITEMSTRUCT* i) { dlgDrawLineWidthItem(nullptr, i, n, &current); }, 0);
    EXPECT_EQ(chosen.framed, n == 3) << n;
  }
  // Outside the eight nothing is drawn.
  for (int32_t n : {-1, 8, 1000}) {
    const Drawn none = Draw([&](const DRAWITEMSTRUCT* i) { dlgDrawLineWidthItem(nullptr, i, n, nullptr); }, 0);
    EXPECT_EQ(none.rows, std::vector<bool>(kH, false)) << n;
  }
}

TEST(LineListItems, ClassesAndShownWidths) {
  struct Case {
    const char* what;
    BORDERLINESTR line;
    int32_t style, widthIndex;
  } cases[] = {
      {"none", {0, 0, {17, 33, 50}}, 0, -1},
      {"single 33", {1, 0, {33, 0, 0}}, 1, 3},
      {"single 34", {1, 0, {34, 0, 0}}, 1, -1},
      {"double equal 17", {2, 0, {17, 17, 17}}, 2, 2},
      {"rising 33 66 99", {2, 0, {33, 66, 99}}, 3, 3},
      {"rising within one", {2, 0, {67, 133, 200}}, 3, 4},
      {"falling 200 133 67", {2, 0, {200, 133, 67}}, 4, 4},
      {"rising but not 1:2:3", {2, 0, {17, 20, 50}}, 3, -1},
      {"gap wider than the lines", {2, 0, {17, 50, 17}}, 2, -1},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(dlgLineStyleIndex(&k.line), k.style) << k.what;
    EXPECT_EQ(dlgLineWidthIndex(&k.line), k.widthIndex) << k.what;
  }
}

}  // namespace
