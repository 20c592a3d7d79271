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
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"

extern const GXRESTABLE gxres_kvl;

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
  std::vector<bool> rows;  // dark in the column looked at
  bool framed;             // the corner pixel in the frame's dark grey
  bool barEnds;            // the bars stop 5 pixels from each side
};

// A labelled sample: its bars from 5 to 25 pixels, the label (whose
// glyphs depend on the face) from 30 to 5 pixels before the right.
struct Labelled {
  std::vector<bool> rows;  // dark in column 15
  bool barEnds;            // the bars run from 5 to 25, nothing in 25-29
  bool inside;             // nothing dark outside the rectangle less 5 pixels at the right
};

template <typename F>
Labelled DrawLabelled(F draw, uint32_t state) {
  constexpr int32_t kWide = 90;
  HDC dc = gxGetDIBDC(kWide + 10, kH);
  gxSetMapMode(dc, GX_MM_TEXT);
  const RECT all{0, 0, kWide + 10, kH};
  gxFillRect(dc, &all, gxGetStockBrush(4));
  DRAWITEMSTRUCT item{};
  item.hDC = dc;
  item.rcItem = RECT{0, 0, kWide, kH};
  item.itemState = state;
  draw(&item);
  // Anything drawn: a disabled sample is grey.
  auto dark = [&](int32_t x, int32_t y) { return (gxGetPixel(dc, x, y) & 0xFFFFFF) != 0xFFFFFF; };
  Labelled out{std::vector<bool>(kH, false), true, true};
  for (int32_t y = 0; y < kH; ++y) {
    out.rows[y] = dark(15, y);
    if (dark(4, y)) out.barEnds = false;
    for (int32_t x = 25; x < 30; ++x)
      if (dark(x, y)) out.barEnds = false;
    if (out.rows[y] && (!dark(5, y) || !dark(24, y))) out.barEnds = false;
    for (int32_t x = kWide - 5; x < kWide + 10; ++x)
      if (dark(x, y)) out.inside = false;
  }
  gxDeleteDC(dc);
  return out;
}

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
  // A chosen entry's item frame is dark grey (stock brush 5).
  Drawn out{std::vector<bool>(kH, false), (gxGetPixel(dc, 0, 0) & 0xFFFFFF) == 0x808080, true};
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
    // The entry without a line shows its name, in whatever face: no bar
    // reaches the ends.
    if (k != 0) {
      EXPECT_EQ(plain.rows, ModelRows(want)) << k;
      EXPECT_TRUE(plain.barEnds) << k;
    }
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

// The width entries are labelled with their names (string list 1043 of
// the program's module); the sample of no line shows "None" (string
// 2118).
TEST(LineListItems, EachWidthEntryIsASingleLineOfItsPresetWithItsName) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  const char16_t* names[8] = {u"Hairline", u"0.5 pt", u"1 pt", u"2 pt", u"4 pt", u"6 pt", u"8 pt", u"12 pt"};
  int32_t count = 0;
  const char16_t* const* list = gxLoadStringArray(gxGetAppRes(), 1043, &count);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(count, 8);
  for (int32_t n = 0; n < 8; ++n) {
    EXPECT_EQ(std::u16string(list[n]), names[n]) << n;
    ASSERT_NE(dlgLineWidthName(n), nullptr) << n;
    EXPECT_EQ(std::u16string(dlgLineWidthName(n)), names[n]) << n;
  }
  EXPECT_EQ(dlgLineWidthName(8), nullptr);
  EXPECT_EQ(dlgLineWidthName(-1), nullptr);
  char16_t none[21] = {};
  EXPECT_EQ(gxLoadString(gxGetAppRes(), 2118, none, 21), 4);
  EXPECT_EQ(std::u16string(none), u"None");
  for (int32_t n = 0; n < 8; ++n) {
    BORDERLINESTR want{};
    want.kind = 1;
    want.width[0] = static_cast<uint16_t>(dlgPresetLineWidth(n));
    for (const uint32_t state : {0u, static_cast<uint32_t>(ODS_DISABLED)}) {
      const Labelled plain =
          DrawLabelled([&](const DRAWITEMSTRUCT* i) { dlgDrawLineWidthItem(nullptr, i, n, nullptr); }, state);
      EXPECT_EQ(plain.rows, ModelRows(want)) << n << " state " << state;
      EXPECT_TRUE(plain.barEnds) << n << " state " << state;
      EXPECT_TRUE(plain.inside) << n << " state " << state;
    }
    // A rising double line of 33, 66, 99 shows the width 33 (preset 3).
    BORDERLINESTR current{};
    current.kind = 2;
    current.width[0] = 33, current.width[1] = 66, current.width[2] = 99;
    const Drawn chosen = Draw([&](const DRAWITEMSTRUCT* i) { dlgDrawLineWidthItem(nullptr, i, n, &current); }, 0);
    EXPECT_EQ(chosen.framed, n == 3) << n;
  }
  // A disabled sample's bars are grey (stock brush 3), an enabled one's in
  // the line's colour or, without one, black.
  for (const auto& [state, colour] : {std::pair<uint32_t, COLORREF>{0, 0}, {ODS_DISABLED, 0xA0A0A0}}) {
    HDC dc = gxGetDIBDC(kW, kH);
    gxSetMapMode(dc, GX_MM_TEXT);
    const RECT r{0, 0, kW, kH};
    gxFillRect(dc, &r, gxGetStockBrush(4));
    const BORDERLINESTR thick{1, 255, {67, 0, 0}};
    dlgDrawLineSample(nullptr, dc, &r, &thick, nullptr, 0, state ? 0 : 1, 0);
    EXPECT_EQ(gxGetPixel(dc, kW / 2, kH / 2) & 0xFFFFFF, colour) << state;
    gxDeleteDC(dc);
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
