// Painting of pages and objects, checked by pixels at chosen points of
// pages rendered at 1200 pixels per inch (one design unit per pixel) with
// the built-in test face, whose glyphs ink 1/10 to 9/10 of each advance
// from the baseline up to 7/10 of the ascent.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "canvas/objhit.h"
#include "canvas/objects.h"
#include "text/objtable.h"
#include "canvas/objtypes.h"
#include "canvas/paint.h"
#include "doc/masterpages.h"
#include "doc/services.h"
#include "gxmemman/pool.h"
#include "gxwin/colortab.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/picture.h"
#include "text/charfmt.h"
#include "text/framestore.h"
#include "text/layout.h"
#include "text/layoutfixture.h"
#include "painttest.h"

extern const GXRESTABLE gxres_kvl;

namespace {

using namespace painttest;

// ---------------------------------------------------------------------------
// Brush and pen caches

TEST(DrawCaches, SolidBrushesAreReplacedLeastRecentlyUsed) {
  Page page("area 100 100\npara : x\n");
  DOCUMENTSTR* d = page.d;
  // Seventeen colours outside the standard ones: replace table entries
  // 16 onwards.
  auto* t = static_cast<GXCOLORTAB*>(vpAlloc(d->pools[0], 40 * sizeof(GXCOLORTAB)));
  std::memcpy(t, d->colours.entries, 16 * sizeof(GXCOLORTAB));
  for (int i = 16; i < 40; ++i) t[i] = GXCOLORTAB{{}, 0, static_cast<uint32_t>(0x010101 * i)};
  d->colours.entries = t;
  d->colours.count = 40;
  objFreeDrawCaches();
  // Which colours the cache holds is asked by colour: a replaced brush is
  // freed, and a new one may take its address.
  auto cached = [&](int i) { return objDrawCacheSolidStamp(static_cast<uint32_t>(0x010101 * i)) != 0; };
  for (int i = 16; i < 32; ++i) ASSERT_NE(objGetSolidBrush(d, i, 1), nullptr);
  for (int i = 16; i < 32; ++i) EXPECT_TRUE(cached(i)) << i;
  const uint32_t before = objDrawCacheSolidStamp(0x010101 * 16);
  objGetSolidBrush(d, 16, 1);  // a hit: colour 16 becomes the most recent
  EXPECT_GT(objDrawCacheSolidStamp(0x010101 * 16), before);
  objGetSolidBrush(d, 32, 1);  // the seventeenth replaces the oldest: colour 17
  EXPECT_FALSE(cached(17));
  for (int i : {16, 18, 31, 32}) EXPECT_TRUE(cached(i)) << i;
  objGetSolidBrush(d, 17, 1);  // back again, in place of colour 18
  EXPECT_TRUE(cached(17));
  EXPECT_FALSE(cached(18));
  for (int i : {16, 19, 32}) EXPECT_TRUE(cached(i)) << i;
  // A document colour equal to the standard colour of its index uses the
  // ready-made brush, not an entry.
  HBRUSH red = objGetSolidBrush(d, 5, 1);
  EXPECT_EQ(objDrawCacheStamp(red), 0u);
  EXPECT_EQ(objGetSolidBrush(d, 5, 1), red);
  // Index 255 is the ready-made black.
  EXPECT_EQ(objGetSolidBrush(d, 255, 1), objGetSolidBrush(d, 0, 1));
}

TEST(DrawCaches, FillSpecsToBrushDescriptions) {
  Page page("area 100 100\npara : x\n");
  struct Case {
    SHADESTR fill;
    int32_t ok;
    uint32_t style, colour, param;
  } cases[] = {
      {{0, 0, 100, 100, 1, 2}, 1, 1, 0, 0},           // no fill: hollow
      {{0, 1, 100, 100, 5, 1}, 1, 0, kRed, 0},        // solid in the first colour
      {{0, 1, 0, 100, 5, 1}, 1, 0, kBlue, 0},         // value 0: the second colour
      {{0, 1, 40, 100, 5, 1}, 1, 6, kRed, 40},        // a tint
      {{0, 1, 255, 100, 5, 1}, 1, 3, kRed, 12},       // pattern of kind 14
      {{0, 4, 100, 100, 5, 1}, 1, 3, kRed, 2},        // pattern of kind 4
      {{0, 241, 10, 20, 5, 1}, 1, 9, kRed, 10 | (20 << 8)},
      {{0, 15, 100, 100, 5, 1}, 0, 0, 0, 0},
      {{0, 239, 100, 100, 5, 1}, 0, 0, 0, 0},
      {{0, 1, 100, 100, 255, 255}, 1, 0, 0xC0C0C0, 0},  // 255: the greys
  };
  for (const auto& k : cases) {
    GXLOGBRUSH lb{};
    EXPECT_EQ(objFillSpecToLogBrush(page.d, &k.fill, &lb, 0, 1), k.ok) << int(k.fill.kind);
    if (!k.ok) {
      EXPECT_EQ(objGetFillBrush(page.d, &k.fill, 0, 1), nullptr);
      continue;
    }
    EXPECT_EQ(lb.style, k.style) << int(k.fill.kind) << " " << int(k.fill.value1);
    if (k.style != 1) { EXPECT_EQ(lb.colour, k.colour) << int(k.fill.kind) << " " << int(k.fill.value1); }
    EXPECT_EQ(lb.param, k.param) << int(k.fill.kind);
  }
  SHADESTR none{0, 0, 100, 100, 0, 0};
  EXPECT_EQ(objGetFillBrush(page.d, &none, 0, 1), nullptr);
  // The second pattern set moves the pattern by thirteen.
  SHADESTR hatch{0, 4, 100, 100, 5, 1};
  GXLOGBRUSH lb{};
  objFillSpecToLogBrush(page.d, &hatch, &lb, 1, 1);
  EXPECT_EQ(lb.param, 15u);
}

TEST(DrawCaches, PensAndTheirDescriptions) {
  Page page("area 100 100\npara : x\n");
  OBJPENSPEC spec{};
  objMakePenSpec(page.d, 0, 5, &spec, 1);
  EXPECT_EQ(spec.style, 5);
  objMakePenSpec(page.d, 12, 5, &spec, 1);
  EXPECT_EQ(spec.style, 0);
  EXPECT_EQ(spec.width, 12);
  EXPECT_EQ(spec.colour, kRed);
  HPEN zero = objGetPen(page.d, 0, 5, 1);
  ASSERT_NE(zero, nullptr);  // a solid pen of width 0: one pixel
  EXPECT_EQ(objGetPen(page.d, 0, 5, 1), zero);
  EXPECT_NE(objGetPen(page.d, 3, 5, 1), zero);
}

TEST(DrawCaches, ColourValues) {
  Page page("area 100 100\npara : x\n");
  page.d->paperColour = 0xE0F0FF;
  struct Case {
    int32_t index, print;
    uint32_t rgb;
  } cases[] = {
      {7, 0, 0xE0F0FF},  // white shows as paper on screen
      {7, 1, kWhite},    // and prints white
      {5, 0, kRed},
      {16, 1, kBlack},   // past the table: entry 0
      {-3, 1, kBlack},
      {255, 0, kBlack},
  };
  for (const auto& k : cases) EXPECT_EQ(objGetColorValue(page.d, k.index, k.print), k.rgb) << k.index;
  DOCUMENTSTR empty{};
  EXPECT_EQ(objGetColorValue(&empty, 3, 0), 0u);
}

// A new document's own colour table (white second, cyan eighth): the
// paper takes the place of its white on screen, whatever the index, and
// every other entry paints as the table gives it, on screen and printed.
// A solid fill and a tint over white follow the same table.
TEST(DrawCaches, ColoursFollowTheDocumentsTable) {
  Page page("area 100 100\npara : x\n");
  ASSERT_EQ(txtLoadDefaultColorTable(page.d), 1);
  page.d->paperColour = 0xE0F0FF;
  int32_t white = -1, cyan = -1;
  for (int32_t i = 0; i < page.d->colours.count; ++i) {
    const uint32_t rgb = page.d->colours.entries[i].rgb & 0xFFFFFF;
    if (rgb == 0xFFFFFF && white < 0) white = i;
    if (rgb == 0xFFFF00 && cyan < 0) cyan = i;
  }
  ASSERT_GE(white, 0);
  ASSERT_GE(cyan, 0);
  // A document's own table may keep white anywhere: put cyan where the
  // default table has white, so that no index stands for paper by itself.
  std::swap(page.d->colours.entries[white], page.d->colours.entries[cyan]);
  std::swap(white, cyan);
  struct Case {
    int32_t index, print;
    uint32_t rgb;
  } cases[] = {
      {white, 0, 0xE0F0FF}, {white, 1, kWhite}, {cyan, 0, 0xFFFF00}, {cyan, 1, 0xFFFF00}, {0, 0, kBlack},
  };
  for (const auto& k : cases) EXPECT_EQ(objGetColorValue(page.d, k.index, k.print), k.rgb) << k.index << " " << k.print;
  gxSetMapMode(page.dc, GX_MM_TEXT);
  for (int32_t print = 0; print < 2; ++print) {
    RECT box{10, 10, 30, 30};
    gxFillRect(page.dc, &box, objGetSolidBrush(page.d, cyan, print));
    EXPECT_EQ(page.At(20, 20), 0xFFFF00u) << print;
    // A 50 % tint of black over the table's white prints mid grey.
    const SHADESTR tint{0, 1, 50, 100, 0, static_cast<uint8_t>(white)};
    RECT tinted{40, 10, 80, 50};
    gxFillRect(page.dc, &tinted, objGetFillBrush(page.d, &tint, 0, 1));
    const COLORREF c = page.At(60, 30);
    for (int shift = 0; shift < 24; shift += 8) EXPECT_NEAR(int((c >> shift) & 0xFF), 0x80, 2) << std::hex << c;
  }
}

// The frame and shade defaults name colour 7 as the white a tint fades to:
// in a new document's table that entry prints white, and the first eight
// entries follow the order of the format descriptions' colour names.
TEST(DrawCaches, DefaultTableKeepsTheColoursTheDefaultsName) {
  Page page("area 100 100\npara : x\n");
  ASSERT_EQ(txtLoadDefaultColorTable(page.d), 1);
  const uint32_t named[8] = {0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0xFF00FF, 0x0000FF, 0x00FFFF, 0xFFFFFF};
  ASSERT_GE(page.d->colours.count, 8);
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(page.d->colours.entries[i].rgb & 0xFFFFFF, named[i]) << i;
  EXPECT_EQ(objGetColorValue(page.d, 7, 1), kWhite);
}

// ---------------------------------------------------------------------------
// Border lines

struct Board {
  HDC dc = gxGetDIBDC(60, 60);
  Board() { gxSetMapMode(dc, GX_MM_TEXT); }
  ~Board() {
    objFreeDrawCaches();
    gxDeleteDC(dc);
  }
  bool Ink(int32_t x, int32_t y) const { return gxGetPixel(dc, x, y) != kWhite; }
  std::string Row(int32_t y, int32_t from, int32_t to) const {
    std::string s;
    for (int32_t x = from; x < to; ++x) s += Ink(x, y) ? '#' : '.';
    return s;
  }
  std::string Column(int32_t x, int32_t from, int32_t to) const {
    std::string s;
    for (int32_t y = from; y < to; ++y) s += Ink(x, y) ? '#' : '.';
    return s;
  }
};

TEST(Borders, WidthsAndJoins) {
  const BORDERLINESTR none{0, 0, {5, 5, 5}}, single{1, 0, {3, 9, 9}}, dbl{2, 0, {2, 3, 4}};
  EXPECT_EQ(objBorderWidth(&none), 0);
  EXPECT_EQ(objBorderWidth(&single), 3);
  EXPECT_EQ(objBorderWidth(&dbl), 9);
  EXPECT_EQ(objBorderWidth(nullptr), 0);
  Board b;
  struct Case {
    const BORDERLINESTR *a, *bb, *c, *d;
    uint32_t flags;
    int32_t out[4];
  } cases[] = {
      {nullptr, nullptr, nullptr, nullptr, 0, {0, 0, 0, 0}},
      {&dbl, &dbl, &dbl, &dbl, 0, {5, 5, 2, 2}},           // end lines outside: run over them
      {&dbl, &dbl, &dbl, &dbl, 0x18, {5, 5, -7, -7}},      // inner side: stop before the inner strokes
      {&single, &single, &single, &single, 0x18, {0, 0, 0, 0}},
      {nullptr, nullptr, nullptr, &dbl, 0, {0, 0, 9, 2}},  // only D: the first stroke runs over it
      {nullptr, nullptr, &single, nullptr, 0, {0, 0, 3, 3}},
  };
  for (const auto& k : cases) {
    int32_t out[4];
    objBorderJoins(b.dc, k.a, k.bb, k.c, k.d, k.flags, 1, out);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], k.out[i]) << i << " flags " << k.flags;
  }
}

// Two double lines meet at a corner with mitred strokes: the inner strokes
// end at each other, the outer ones run to the corner.
TEST(Borders, DoubleBoxMitresItsCorners) {
  Board b;
  const BORDERLINESTR dbl{2, 0, {2, 2, 2}};
  BORDERLINESTR sides[4] = {dbl, dbl, dbl, dbl};
  objDrawBox(nullptr, b.dc, 10, 10, 50, 50, sides, nullptr, 1);
  EXPECT_EQ(b.Row(10, 8, 16), "..######");   // outer top stroke from the corner
  EXPECT_EQ(b.Row(12, 8, 16), "..##....");   // the gap row: only the left outer stroke
  EXPECT_EQ(b.Row(14, 8, 20), "..##..######");  // inner top stroke starts at the inner left stroke
  EXPECT_EQ(b.Column(14, 8, 20), "..##..######");
  EXPECT_EQ(b.Row(49, 44, 52), "######..");  // outer bottom stroke to the corner
  EXPECT_EQ(b.Row(45, 40, 52), "######..##..");
  // Nothing outside the box.
  EXPECT_FALSE(b.Ink(9, 30));
  EXPECT_FALSE(b.Ink(50, 30));
}

TEST(Borders, DoubleTopMeetsSingleLeftAndThinLinesShow) {
  Board b;
  const BORDERLINESTR dbl{2, 0, {2, 2, 2}}, single{1, 0, {2, 0, 0}}, none{0, 0, {0, 0, 0}};
  BORDERLINESTR sides[4] = {dbl, none, single, none};
  objDrawBox(nullptr, b.dc, 10, 10, 50, 50, sides, nullptr, 1);
  // The inner top stroke runs to the box edge over the single left line.
  EXPECT_EQ(b.Row(14, 8, 14), "..####");
  // A line of width 0 still shows as one device pixel.
  Board c;
  BORDERLINESTR hair[4] = {{1, 0, {0, 0, 0}}, none, none, none};
  objDrawBox(nullptr, c.dc, 10, 10, 50, 50, hair, nullptr, 1);
  EXPECT_EQ(c.Column(20, 8, 13), "..#..");
  // Widths from a damaged record (negative once widened) draw one pixel.
  EXPECT_EQ(objMin1Px(c.dc, -40, 0), 1);
}

TEST(Borders, ShadeFillsUnderTheLines) {
  Page page("area 100 100\npara : x\n");
  Board b;
  const BORDERLINESTR single{1, 5, {1, 0, 0}};
  BORDERLINESTR sides[4] = {single, single, single, single};
  SHADESTR shade{0, 1, 100, 100, 1, 7};
  objDrawBox(page.d, b.dc, 10, 10, 50, 50, sides, &shade, 1);
  EXPECT_EQ(gxGetPixel(b.dc, 10, 30), kRed);
  EXPECT_EQ(gxGetPixel(b.dc, 30, 30), kBlue);
  EXPECT_EQ(gxGetPixel(b.dc, 49, 30), kRed);
}

// ---------------------------------------------------------------------------
// Text

TEST(TextDrawing, FirstGlyphInkStartsAtTheLayoutX) {
  Page page("pages 1200 600 100\npara : ABC\n");
  ASSERT_EQ(page.Paint(), PAINT_DONE);
  const TEXTRUNSTR& r = LineRun(page.store, 0, 0);
  const int32_t baseline = r.y + (r.ascent & 0x7FFF);
  // Size 100: advance 50, ink from 5 to 45 of each advance.
  EXPECT_EQ(page.FirstInk(baseline - 1, 0, 1200), r.x + 5);
  EXPECT_EQ(page.At(r.x + 50 + 5, baseline - 1), kBlack);
  EXPECT_EQ(page.At(r.x + 47, baseline - 1), kWhite);  // the gap between A and B
  EXPECT_EQ(page.At(r.x + 10, baseline), kWhite);     // nothing below the baseline
}

TEST(TextDrawing, WhiteTextShowsAsPaperOnScreenAndPrintsWhite) {
  Page page("pages 1200 600 100\npara : ABC\n");
  page.d->paperColour = 0xC0FFFF;
  page.d->charFormats.entries[0].color = 7;
  const TEXTRUNSTR& r = LineRun(page.store, 0, 0);
  const int32_t y = r.y + (r.ascent & 0x7FFF) - 1;
  ASSERT_EQ(page.Paint(false), PAINT_DONE);
  EXPECT_EQ(page.At(r.x + 10, y), 0xC0FFFFu);
  // The print pass paints no paper: white text on the white image.
  RECT all{0, 0, 100000, 100000};
  HBRUSH grey = gxCreateSolidBrush(0x808080);
  gxSetMapMode(page.dc, GX_MM_TEXT);
  gxFillRect(page.dc, &all, grey);
  gxDeleteBrush(grey);
  ASSERT_EQ(page.Paint(true), PAINT_DONE);
  EXPECT_EQ(page.At(r.x + 10, y), kWhite);
  EXPECT_EQ(page.At(r.x + 1, y), 0x808080u);
}

TEST(TextDrawing, OverflowBandOnScreenOnly) {
  // A frame too low for its second paragraph.
  Page page("area 1000 150\npara : AB\npara : CD\npara : EF\n");
  auto* frame = page.Add<TEXTFRAMESTR>(OBJ_TEXTFRAME, 0, 0, 1000, 150);
  frame->store = page.store;
  frame->entry = 0;
  page.store->owner = frame;
  gxSetMapMode(page.dc, GX_MM_TEXT);
  ASSERT_EQ(objDrawTextFrame(page.d, &page.view, frame, 0, page.dc, 0), PAINT_DONE);
  // The first line that did not fit.
  const TEXTRUNSTR* over = nullptr;
  for (PARAGRAPHSTR* p = page.store->first; p && !over; p = p->next)
    for (int32_t q = 0; q < p->runCount; ++q)
      if (p->runs[q].ascent & 0x8000) {
        over = &p->runs[q];
        break;
      }
  ASSERT_NE(over, nullptr);
  // The band keeps at least three pixels inside the clip: the frame ends at 150.
  EXPECT_EQ(page.At(over->left + 2, 148), kRed);
  EXPECT_EQ(page.At(over->left + 2, 150), kWhite);
  Page printed("area 1000 150\npara : AB\npara : CD\npara : EF\n");
  auto* f2 = printed.Add<TEXTFRAMESTR>(OBJ_TEXTFRAME, 0, 0, 1000, 150);
  f2->store = printed.store;
  printed.store->owner = f2;
  gxSetMapMode(printed.dc, GX_MM_TEXT);
  objDrawTextFrame(printed.d, &printed.view, f2, 0, printed.dc, DF_PRINT);
  EXPECT_EQ(printed.At(over->left + 2, 148), kWhite);
}

TEST(TextDrawing, DotLeadersLineUpAcrossLines) {
  Page page("pages 1200 600 100\ntabs T 0 R 1000 leader\npara tabs=T : A\\tB\npara tabs=T : ABCDE\\tB\n");
  // Dots instead of the fixture's rule.
  for (int32_t i = 0; i < page.d->tabLists.count; ++i)
    if (page.d->tabLists.entries[i].count > 0) page.d->tabLists.entries[i].stops[0].leader = 3;
  ASSERT_EQ(page.Paint(), PAINT_DONE);
  // Dots are "." glyphs of the test face on a grid of their advance (50):
  // ink from 5 to 45 of each cell, on both lines at the same x.
  const TEXTRUNSTR& a = LineRun(page.store, 0, 0);
  const TEXTRUNSTR& b = LineRun(page.store, 1, 0);
  ASSERT_TRUE(a.flags & TR_LEADER_TAB);
  ASSERT_TRUE(b.flags & TR_LEADER_TAB);
  const int32_t ya = a.y + (a.ascent & 0x7FFF) - 1, yb = b.y + (b.ascent & 0x7FFF) - 1;
  int32_t matched = 0;
  for (int32_t x = 400; x < 900; ++x) {
    EXPECT_EQ(page.At(x, ya) == kWhite, page.At(x, yb) == kWhite) << x;
    if (page.At(x, ya) != kWhite) ++matched;
  }
  EXPECT_GT(matched, 100);
  // Grid: the cell from 600 to 650 is inked from 605.
  EXPECT_EQ(page.At(604, ya), kWhite);
  EXPECT_EQ(page.At(605, ya), kBlack);
}

TEST(TextDrawing, RuleLeaderRunsFromTheTextToTheStop) {
  Page page("pages 1200 600 100\ntabs T 0 R 1000 leader\npara tabs=T : A\\tB\n");
  ASSERT_EQ(page.Paint(), PAINT_DONE);
  const TEXTRUNSTR& a = LineRun(page.store, 0, 0);
  const int32_t base = a.y + (a.ascent & 0x7FFF);
  // A rule of 3 % of the text height (3 pixels) on the baseline, from the
  // end of "A" (x + 50) to the piece's end.
  EXPECT_EQ(page.At(a.x + 50, base - 1), kBlack);
  EXPECT_EQ(page.At(a.x + a.width - 1, base - 3), kBlack);
  EXPECT_EQ(page.At(a.x + 49, base - 2), kWhite);
  EXPECT_EQ(page.At(a.x + 300, base - 4), kWhite);
  EXPECT_EQ(page.At(a.x + a.width, base - 1), kWhite);
}

TEST(TextDrawing, OptionalHyphenShowsAndTheTextStays) {
  Page page("area 420 400\npara : AAAAA\\-BBBBB\n", 1200, 600);
  auto* frame = page.Add<TEXTFRAMESTR>(OBJ_TEXTFRAME, 0, 0, 420, 400);
  frame->store = page.store;
  page.store->owner = frame;
  PARAGRAPHSTR* p = Para(page.store, 0);
  const std::u16string before(p->text, p->length);
  gxSetMapMode(page.dc, GX_MM_TEXT);
  objDrawTextFrame(page.d, &page.view, frame, 0, page.dc, 0);
  EXPECT_EQ(std::u16string(p->text, p->length), before);
  const TEXTRUNSTR& r = p->runs[0];
  ASSERT_TRUE(r.flags & TR_HYPHEN_END);
  // "-" is drawn after the five A's: a box of ink at 250 + 5.
  EXPECT_EQ(page.At(r.x + 255, r.y + (r.ascent & 0x7FFF) - 1), kBlack);
}

// A text selection of the main flow is inverted from the x of its start
// to the x of its end, over the line's box.
TEST(TextDrawing, MainFlowSelectionIsInverted) {
  Page page("pages 1200 600 100\npara : ABCDEF\npara : GHIJ\n");
  PARAGRAPHSTR* p0 = Para(page.store, 0);
  PARAGRAPHSTR* p1 = Para(page.store, 1);
  page.view.selectionMode = 1;
  page.view.caretAllowed = 1;
  page.view.editStore = page.store;
  page.view.currentPage = 0;
  // From offset 2 of the first paragraph to offset 1 of the second (the
  // moving end first).
  page.view.selEnds[SELEND_CARET].position = TEXTPOSSTR{p1, p1->sequence, 1, 0, 0, 1, 0};
  page.view.selEnds[SELEND_ANCHOR].position = TEXTPOSSTR{p0, p0->sequence, 2, 0, 0, 2, 0};
  ASSERT_EQ(page.Paint(), PAINT_DONE);
  const TEXTRUNSTR& a = p0->runs[0];
  const TEXTRUNSTR& b = p1->runs[0];
  const int32_t ya = a.top + 2, yb = b.top + 2;  // above the glyphs' ink
  EXPECT_EQ(page.At(a.x + 99, ya), kWhite);   // before the start x (2 advances)
  EXPECT_EQ(page.At(a.x + 100, ya), kBlack);  // inverted paper
  EXPECT_EQ(page.At(b.x + 49, yb), kBlack);
  EXPECT_EQ(page.At(b.x + 50, yb), kWhite);   // past the end x
  // Print passes show no selection.
  Page printed("pages 1200 600 100\npara : ABCDEF\npara : GHIJ\n");
  printed.view = page.view;
  printed.view.document = printed.d;
  printed.view.editStore = printed.store;
  ASSERT_EQ(printed.Paint(true), PAINT_DONE);
  EXPECT_EQ(printed.At(a.x + 100, ya), kWhite);
}

// A text range selected in a frame is inverted by the page paint after the
// frame is drawn, only on screen with the text tools and the selection
// display allowed.
TEST(TextDrawing, FrameSelectionIsInvertedAfterThePagePaint) {
  struct Case {
    const char* name;
    DRAWFLAGS flags;
    int32_t selectionMode, caretAllowed, anchorOffset;
    bool inverted;
  } cases[] = {
      {"a range in the frame", 0, 1, 1, 2, true},
      {"no selection display", DF_NO_MARKS, 1, 1, 2, false},
      {"print pass", DF_PRINT, 1, 1, 2, false},
      {"objects selected", 0, 3, 1, 2, false},
      {"no caret in the view", 0, 1, 0, 2, false},
      {"an empty range", 0, 1, 1, 4, false},
  };
  for (const auto& k : cases) {
    Page page("area 600 200\npara : ABCDEF\n");
    auto* frame = page.Add<TEXTFRAMESTR>(OBJ_TEXTFRAME, 300, 300, 600, 200);
    frame->store = page.store;
    page.store->owner = frame;
    PARAGRAPHSTR* p = Para(page.store, 0);
    page.view.toolMode = 1;
    page.view.selectionShown = 1;  // an active view shows its selection
    page.view.selectionMode = k.selectionMode;
    page.view.caretAllowed = k.caretAllowed;
    page.view.editStore = page.store;
    page.view.currentPage = 0;
    page.view.selEnds[SELEND_CARET].position = TEXTPOSSTR{p, p->sequence, 4, 0, 0, 4, 0};
    page.view.selEnds[SELEND_ANCHOR].position =
        TEXTPOSSTR{p, p->sequence, static_cast<uint16_t>(k.anchorOffset), 0, 0, static_cast<uint16_t>(k.anchorOffset), 0};
    gxSetMapMode(page.dc, GX_MM_TEXT);
    ASSERT_EQ(viewPaintPage(page.d, &page.view, 0, page.dc, k.flags, 0), PAINT_DONE) << k.name;
    const TEXTRUNSTR& r = p->runs[0];
    const int32_t y = 300 + r.top + 2;  // above the glyphs' ink
    // Offsets 2 to 4: two advances of 50 from x + 100.
    EXPECT_EQ(page.At(300 + r.x + 150, y), k.inverted ? kBlack : kWhite) << k.name;
    EXPECT_EQ(page.At(300 + r.x + 250, y), kWhite) << k.name;  // past the range
  }
}

TEST(TextDrawing, BulletsOfEveryKind) {
  for (uint16_t kind : {1, 2, 3, 4}) {
    Page page("pages 1200 600 100\npara left=200 : ABC\n");
    DOCUMENTSTR* d = page.d;
    BULLETSTR b{};
    b.kind = kind;
    b.value2 = 60;   // size
    b.value4 = 150;  // x offset
    b.value6 = 0;
    b.color = 5;
    b.value10 = u'X';
    b.charFormat = 0;
    auto* bullets = static_cast<BULLETSTR*>(vpAlloc(d->pools[0], 2 * sizeof(BULLETSTR)));
    bullets[0] = BULLETSTR{};
    bullets[1] = b;
    d->bullets.entries = bullets;
    d->bullets.count = 2;
    d->paraFormats.entries[Para(page.store, 0)->paraFormat].bullet = 1;
    Para(page.store, 0)->runs[0].flags |= TR_BULLET_LINE;
    ASSERT_EQ(page.Paint(), PAINT_DONE);
    const TEXTRUNSTR& r = LineRun(page.store, 0, 0);
    const int32_t bx = r.x - 150;
    const int32_t mid = r.y + r.height / 2;
    switch (kind) {
      case 1:  // none
        EXPECT_EQ(page.FirstInk(mid, bx - 10, r.x), -1);
        break;
      case 2:  // round: filled in its middle, red
      case 3:  // diamond
        EXPECT_EQ(page.At(bx + 30, mid), kRed) << kind;
        EXPECT_EQ(page.At(bx + 1, r.y + r.height / 2 - 28), kWhite) << kind;
        break;
      case 4:  // the character in the bullet's colour
        EXPECT_EQ(page.At(bx + 10, r.y + (r.ascent & 0x7FFF) - 1), kRed);
        break;
    }
  }
}

TEST(TextDrawing, BorderedParagraphGroup) {
  Page page("pages 1200 600 100\npara : AB\npara : CD\n");
  DOCUMENTSTR* d = page.d;
  BORDERSTR spec{};
  spec.sides[0] = spec.sides[1] = spec.sides[2] = spec.sides[3] = BORDERLINESTR{1, 5, {10, 0, 0}};
  spec.outline = BORDERLINESTR{1, 1, {6, 0, 0}};
  spec.shadeChoice = 2;
  auto* table = static_cast<BORDERSTR*>(vpAlloc(d->pools[0], 2 * sizeof(BORDERSTR)));
  table[0] = BORDERSTR{};
  table[1] = spec;
  d->paraBorders.entries = table;
  d->paraBorders.count = 2;
  PARAGRAPHSTR* p0 = Para(page.store, 0);
  PARAGRAPHSTR* p1 = Para(page.store, 1);
  // Both paragraphs share one format here: mark the group's ends by hand.
  d->paraFormats.entries[p0->paraFormat].border = 1;
  d->paraFormats.entries[p1->paraFormat].border = 1;
  p0->runs[0].flags |= TR_BORDER_TOP;
  p1->runs[p1->runCount - 1].flags |= TR_BORDER_BOTTOM;
  ASSERT_EQ(page.Paint(), PAINT_DONE);
  const TEXTRUNSTR& a = p0->runs[0];
  const TEXTRUNSTR& b = p1->runs[0];
  // Left line: 10 wide just outside the area's left (100).
  EXPECT_EQ(page.At(95, a.y + 5), kRed);
  EXPECT_EQ(page.At(89, a.y + 5), kWhite);
  // Right line at the area's right (1100).
  EXPECT_EQ(page.At(1105, b.y + 50), kRed);
  // The line between the paragraphs, in blue, below the first paragraph.
  const int32_t between = a.y + a.height + 3;
  EXPECT_EQ(page.At(600, between), kBlue);
  // Top line above the first paragraph.
  EXPECT_EQ(page.At(600, a.y - 5), kRed);
}

// A bordered and shaded group that runs on into a second column is drawn as
// one box per column, each within its column: the gap between the columns
// stays paper in both extent modes.
TEST(TextDrawing, BorderedGroupAcrossColumns) {
  constexpr COLORREF kCyan = 0xFFFF00;
  for (uint8_t mode : {2, 3}) {
    std::string fx = "pages 1200 600 100\nsection S 2 100\npara section=S : B\n";
    for (int i = 0; i < 20; ++i) fx += "para : B\n";
    Page page(fx);
    DOCUMENTSTR* d = page.d;
    BORDERSTR spec{};
    spec.sides[0] = spec.sides[1] = spec.sides[2] = spec.sides[3] = BORDERLINESTR{1, 5, {10, 0, 0}};
    spec.shade = SHADESTR{0, 1, 100, 100, 2, 0};
    spec.shadeChoice = mode;
    auto* table = static_cast<BORDERSTR*>(vpAlloc(d->pools[0], 2 * sizeof(BORDERSTR)));
    table[0] = BORDERSTR{};
    table[1] = spec;
    d->paraBorders.entries = table;
    d->paraBorders.count = 2;
    for (int32_t i = 0; i < d->paraFormats.count; ++i) d->paraFormats.entries[i].border = 1;
    PARAGRAPHSTR* first = Para(page.store, 0);
    first->runs[0].flags |= TR_BORDER_TOP;
    // The first line of the second column.
    const TEXTRUNSTR* second = nullptr;
    for (PARAGRAPHSTR* p = first; p && p->next && !second; p = p->next)
      for (int32_t q = 0; q < p->runCount && !second; ++q)
        if ((p->runs[q].entry >> TR_COLUMN_SHIFT) == 1) second = &p->runs[q];
    ASSERT_NE(second, nullptr) << "the text does not reach the second column";
    ASSERT_EQ(page.Paint(), PAINT_DONE);
    // Two columns of 450 with a gap of 100: column 0 is 100..550, column 1
    // is 650..1100.
    const int32_t y0 = first->runs[0].y + 5, y1 = second->y + 5;
    EXPECT_EQ(page.At(600, y0), kWhite) << int(mode);
    EXPECT_EQ(page.At(600, y1), kWhite) << int(mode);
    EXPECT_EQ(page.At(95, y0), kRed) << int(mode);   // column 0's left line
    if (mode == 2) {
      EXPECT_EQ(page.At(555, y0), kRed);   // column 0's right line at its right
      EXPECT_EQ(page.At(540, y0), kCyan);  // shade up to the column's right
      EXPECT_EQ(page.At(645, y1), kRed);   // column 1's left line
      EXPECT_EQ(page.At(1105, y1), kRed);  // column 1's right line
      EXPECT_EQ(page.At(560 + 5, y0), kWhite);
    } else {
      EXPECT_EQ(page.At(540, y0), kWhite);  // the box ends after the text
    }
  }
}

// An object in the text flow is drawn at its piece; in newspaper columns it
// is clipped to its stretch, so it cannot spill over the gap into the next
// column. An object floating beside the text leaves only its anchor mark in
// the line.
TEST(TextDrawing, InlineObjectsInColumnsAndFloatingAnchors) {
  struct Case {
    const char* name;
    int columns;
    uint32_t placement;
    bool gapInk;
  } cases[] = {
      {"one column: no clip", 1, 0, true},
      {"two columns: clipped to the stretch", 2, 0, false},
      {"floating: only the anchor", 2, 15, false},
  };
  for (const auto& k : cases) {
    Page page("pages 1200 600 100\nsection S " + std::to_string(k.columns) + " 100\npara section=S : ABCDEFGHIJ\n");
    DOCUMENTSTR* d = page.d;
    auto* box = static_cast<SHAPEOBJSTR*>(objAllocate(d, OBJ_RECTANGLE));
    box->width = 100;
    box->height = 50;
    box->design = -1;
    box->fill = SHADESTR{0, 1, 100, 100, 5, 0};  // red
    box->options = k.placement;
    // The paragraph's first six units become the object's element.
    PARAGRAPHSTR* p = Para(page.store, 0);
    const uint32_t h = txtRegisterObject(d, box);
    const GXCHAR element[TC_OBJECT_UNITS] = {TC_OBJECT, 0, 0, GXCHAR(h & 0xFFFF), GXCHAR(h >> 16), TC_OBJECT};
    std::memcpy(p->text, element, sizeof element);
    p->flags |= PF_REBREAK | PF_OBJECTS;
    TEXTPOSSTR from{p, p->sequence, 0, 0, 0, 0, 0};
    txtInvalidateFrom(page.store, &from, 0);
    txtFormatStoreFully(page.store, nullptr, 0);
    txtAlignAllLines(page.store);
    TEXTRUNSTR& r = p->runs[0];
    ASSERT_TRUE(r.flags & TR_OBJECT) << k.name;
    // Placed at its piece, and (as if it grew after layout) reaching past
    // the first column's right (550) into the gap.
    box->x = r.x;
    box->y = r.y;
    box->width = 800;
    if (k.placement == 15) r.width = 80;  // the anchor's piece while marks are shown
    ASSERT_EQ(page.Paint(), PAINT_DONE) << k.name;
    EXPECT_EQ(page.At(600, r.y + 10) == kRed, k.gapInk) << k.name;
    if (k.placement == 15) {
      // Anchor cells of 10: the stock (row 3) is inked, the top-left cell not.
      const int32_t top = r.y + (r.ascent & 0x7FFF) - 80;
      EXPECT_EQ(page.At(r.x + 35, top + 35), kBlack) << k.name;
      EXPECT_EQ(page.At(r.x + 5, top + 5), kWhite) << k.name;
      EXPECT_NE(page.At(r.x + 90, r.y + 10), kRed) << k.name;  // the object is not drawn in the line
    } else {
      EXPECT_EQ(page.At(r.x + 90, r.y + 10), kRed) << k.name;
    }
  }
}

// A shaded paragraph group leaves a hole where an object that text wraps
// around stands (main flow); a frame without the flow-around flag shades
// over it.
TEST(TextDrawing, ShadingLeavesHolesForWrappedObjects) {
  Page page("pages 1200 600 100\npara : AB\n");
  DOCUMENTSTR* d = page.d;
  BORDERSTR spec{};
  spec.shade = SHADESTR{0, 1, 100, 100, 2, 0};  // cyan
  spec.shadeChoice = 2;
  auto* table = static_cast<BORDERSTR*>(vpAlloc(d->pools[0], 2 * sizeof(BORDERSTR)));
  table[0] = BORDERSTR{};
  table[1] = spec;
  d->paraBorders.entries = table;
  d->paraBorders.count = 2;
  PARAGRAPHSTR* p0 = Para(page.store, 0);
  d->paraFormats.entries[p0->paraFormat].border = 1;
  p0->runs[0].flags |= TR_BORDER_TOP | TR_BORDER_BOTTOM;
  const TEXTRUNSTR& r = p0->runs[0];
  auto* hole = page.Add<SHAPEOBJSTR>(OBJ_RECTANGLE, 700, r.y, 200, 50);
  hole->flags |= 2;  // wraps text around its rectangle
  ASSERT_EQ(page.Paint(), PAINT_DONE);
  EXPECT_EQ(page.At(600, r.y + 10), 0xFFFF00u);
  EXPECT_EQ(page.At(800, r.y + 10), kWhite);
  EXPECT_EQ(page.At(800, r.y + 60), 0xFFFF00u);
}

// Column rules stand between the columns of a section with more than one.
TEST(TextDrawing, ColumnRules) {
  for (int columns : {1, 2}) {
    std::string fx = "pages 1200 600 100\nsection S " + std::to_string(columns) + " 100\npara section=S : A\n";
    for (int i = 0; i < 12; ++i) fx += "para : B\n";
    Page page(fx);
    for (int32_t i = 0; i < page.d->sectionFormats.count; ++i)
      page.d->sectionFormats.entries[i].separator = BORDERLINESTR{1, 5, {10, 0, 0}};
    ASSERT_EQ(page.Paint(), PAINT_DONE);
    // Two columns of (1000 - 100) / 2 = 450: the rule is centred in the gap.
    const int32_t x = 100 + 450 + 50 - 5;
    EXPECT_EQ(page.At(x + 2, 300) == kRed, columns == 2) << columns;
  }
}

// ---------------------------------------------------------------------------
// Objects

TEST(ObjectDrawing, LayersAndListOrder) {
  Page page("pages 1200 600 100\npara : \n");
  // Back to front: a blue rectangle under a red one; a second-layer object
  // with the layer bit goes over both, one without it under both.
  auto* below = page.Add<SHAPEOBJSTR>(OBJ_RECTANGLE, 100, 100, 400, 400);
  below->fill = SHADESTR{0, 1, 100, 100, 4, 0};  // magenta
  below->flags |= OF_SECOND_LAYER;
  auto* blue = page.Add<SHAPEOBJSTR>(OBJ_RECTANGLE, 100, 100, 300, 300);
  blue->fill = SHADESTR{0, 1, 100, 100, 1, 0};
  auto* red = page.Add<SHAPEOBJSTR>(OBJ_RECTANGLE, 200, 200, 300, 300);
  red->fill = SHADESTR{0, 1, 100, 100, 5, 0};
  auto* above = page.Add<SHAPEOBJSTR>(OBJ_RECTANGLE, 350, 350, 100, 100);
  above->fill = SHADESTR{0, 1, 100, 100, 2, 0};  // cyan
  above->flags |= OF_SECOND_LAYER;
  above->options |= OPT_UPPER_LAYER;
  ASSERT_EQ(page.Paint(), PAINT_DONE);
  EXPECT_EQ(page.At(150, 150), kBlue);
  EXPECT_EQ(page.At(250, 250), kRed);         // the first of the list is drawn last
  EXPECT_EQ(page.At(450, 150), 0xFF00FFu);    // lower second layer where nothing covers it
  EXPECT_EQ(page.At(400, 400), 0xFFFF00u);    // upper second layer over the red one
}

// In a label document the screen shows only the objects of the view's
// current design cell; printing draws every cell.
TEST(ObjectDrawing, LabelDocumentsShowTheCurrentCell) {
  for (int print = 0; print < 2; ++print) {
    Page page("pages 1200 600 100\npara : \n");
    page.d->documentKind = DOCKIND_LABEL;
    auto* mine = page.Add<SHAPEOBJSTR>(OBJ_RECTANGLE, 100, 100, 100, 100);
    mine->fill = SHADESTR{0, 1, 100, 100, 5, 0};
    mine->design = 2;
    auto* other = page.Add<SHAPEOBJSTR>(OBJ_RECTANGLE, 300, 100, 100, 100);
    other->fill = SHADESTR{0, 1, 100, 100, 5, 0};
    other->design = 3;
    page.view.design = 2;
    page.view.block = 0;
    page.view.layout = 0;
    mine->block = other->block = 0;
    ASSERT_EQ(page.Paint(print != 0), PAINT_DONE);
    EXPECT_EQ(page.At(150, 150), kRed);
    EXPECT_EQ(page.At(350, 150), print ? kRed : kWhite) << print;
  }
}

TEST(ObjectDrawing, ShapesLinesAndTransparency) {
  Page page("pages 1200 600 100\npara : \n");
  auto* box = page.Add<SHAPEOBJSTR>(OBJ_RECTANGLE, 100, 100, 200, 200);
  box->outline = BORDERLINESTR{2, 0, {10, 10, 10}};
  auto* ring = page.Add<SHAPEOBJSTR>(OBJ_ELLIPSE, 400, 100, 200, 200);
  ring->fill = SHADESTR{0, 1, 100, 100, 5, 0};
  auto* glass = page.Add<SHAPEOBJSTR>(OBJ_RECTANGLE, 700, 100, 100, 100);
  glass->fill = SHADESTR{0, 1, 100, 100, 5, 0};
  glass->wordA = 128;  // half transparent
  auto* line = page.Add<LINEOBJSTR>(OBJ_LINE, 100, 400, 500, 0);
  line->word = 0;  // pen width 0: one pixel
  ASSERT_EQ(page.Paint(), PAINT_DONE);
  // Double frame: outer stroke 10, gap 10, inner stroke 10.
  EXPECT_EQ(page.At(105, 200), kBlack);
  EXPECT_EQ(page.At(115, 200), kWhite);
  EXPECT_EQ(page.At(125, 200), kBlack);
  EXPECT_EQ(page.At(135, 200), kWhite);
  EXPECT_EQ(page.At(500, 200), kRed);
  EXPECT_EQ(page.At(402, 102), kWhite);  // outside the ellipse
  const COLORREF half = page.At(750, 150);
  EXPECT_EQ(half & 0xFF, 0xFFu);
  EXPECT_NEAR(static_cast<int>((half >> 8) & 0xFF), 127, 2);
  EXPECT_EQ(page.At(300, 400), kBlack);
  EXPECT_EQ(page.At(300, 401), kWhite);
  EXPECT_EQ(page.At(300, 399), kWhite);
}

TEST(ObjectDrawing, RotatedTextFrame) {
  Page page("area 600 200\npara : AAAA\n", 1200, 1200);
  auto* frame = page.Add<TEXTFRAMESTR>(OBJ_TEXTFRAME, 300, 300, 600, 200);
  frame->store = page.store;
  page.store->owner = frame;
  frame->rotation = 9000;  // a quarter turn clockwise about the content's top-left
  gxSetMapMode(page.dc, GX_MM_TEXT);
  ASSERT_EQ(objDrawTextFrame(page.d, &page.view, frame, 0, page.dc, 0), PAINT_DONE);
  const TEXTRUNSTR& r = LineRun(page.store, 0, 0);
  const int32_t baseline = r.y + (r.ascent & 0x7FFF);
  // Unturned, the first glyph would ink (300 + x + 10, 300 + baseline - 1);
  // turned, along y downwards at x = 300 - (baseline - 1).
  EXPECT_EQ(page.At(300 + r.x + 10, 300 + baseline - 1), kWhite);
  EXPECT_EQ(page.At(300 - (baseline - 2), 300 + r.x + 10), kBlack);
}

// A frame placed on its page (moved, or made by design generation) holds
// its content corner in its layout entry; its text is drawn at the frame,
// upright and turned, not as far again from the page's origin.
TEST(ObjectDrawing, APlacedFrameDrawsItsTextAtTheFrame) {
  for (const int32_t rotation : {0, 9000}) {
    Page page("area 600 200\npara : AAAA\n", 1200, 1200);
    auto* frame = page.Add<TEXTFRAMESTR>(OBJ_TEXTFRAME, 300, 300, 600, 200);
    frame->store = page.store;
    page.store->owner = frame;
    frame->content = OBJROTRECT{0, 0, 600, 200};
    frame->rotation = rotation;
    ASSERT_EQ(txtPlaceFrameText(frame, 0), 1);
    ASSERT_EQ(page.store->layout[0].left, 300) << "placed at the frame";
    txtFormatStoreFully(page.store, nullptr, 1);
    gxSetMapMode(page.dc, GX_MM_TEXT);
    ASSERT_EQ(objDrawTextFrame(page.d, &page.view, frame, 0, page.dc, 0), PAINT_DONE);
    const TEXTRUNSTR& r = LineRun(page.store, 0, 0);
    const int32_t baseline = r.y + (r.ascent & 0x7FFF);
    if (rotation == 0) {
      EXPECT_EQ(page.At(300 + r.x + 10, 300 + baseline - 1), kBlack);
      EXPECT_EQ(page.At(600 + r.x + 10, 600 + baseline - 1), kWhite) << "twice as far";
    } else {
      EXPECT_EQ(page.At(300 - (baseline - 2), 300 + r.x + 10), kBlack);
    }
  }
}

// A frame drawn into a context that an outer object already turned turns
// its text about its own entry origin as the outer turn placed it: the ink
// is the upright drawing's ink turned by the outer turn.
TEST(ObjectDrawing, FrameInsideATurnedContextTurnsAboutItsOwnOrigin) {
  struct Box {
    int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
  };
  auto inkBox = [](HDC dc) {
    int32_t w = 0, h = 0, stride = 0;
    const uint8_t* px = gxGetDCImage(dc, &w, &h, &stride);
    Box b;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const uint8_t* p = px + static_cast<size_t>(y) * stride + x * 4;
        if (p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF) continue;
        b = Box{std::min(b.left, x), std::min(b.top, y), std::max(b.right, x + 1), std::max(b.bottom, y + 1)};
      }
    return b;
  };
  auto draw = [&](int32_t outerAngle) {
    Page page("area 600 200\npara : AAAA\n", 1200, 1200);
    auto* frame = page.Add<TEXTFRAMESTR>(OBJ_TEXTFRAME, 300, 300, 600, 200);
    frame->store = page.store;
    page.store->owner = frame;
    frame->rotation = 9000;
    gxSetMapMode(page.dc, GX_MM_TEXT);
    if (outerAngle) gxRotateDC(page.dc, outerAngle, 600, 600, nullptr);
    EXPECT_EQ(objDrawTextFrame(page.d, &page.view, frame, 0, page.dc, 0), PAINT_DONE);
    GXROTATEPARAMS after{};
    gxGetDCRotateParams(page.dc, &after);
    EXPECT_EQ(after.angle, outerAngle);  // the outer turn is put back
    return inkBox(page.dc);
  };
  const Box upright = draw(0);
  ASSERT_LT(upright.left, upright.right);
  // A quarter turn about (600, 600) takes (x, y) to (1200 - y, x).
  const Box turned = draw(9000);
  EXPECT_NEAR(turned.left, 1200 - upright.bottom, 2);
  EXPECT_NEAR(turned.right, 1200 - upright.top, 2);
  EXPECT_NEAR(turned.top, upright.left, 2);
  EXPECT_NEAR(turned.bottom, upright.right, 2);
}

TEST(ObjectDrawing, SelectionHandles) {
  Page page("pages 1200 600 100\npara : \n");
  auto* box = page.Add<SHAPEOBJSTR>(OBJ_RECTANGLE, 300, 200, 400, 200);
  box->state |= OS_SELECTED;
  page.view.currentPage = 0;
  page.view.toolMode = 5;
  page.view.selectedCount = 1;
  page.view.selectionShown = 1;  // an active view shows its selection
  ASSERT_EQ(page.Paint(), PAINT_DONE);
  // Handles of 8 device pixels, outlined black around white, at the corners.
  EXPECT_EQ(page.At(300 - 4, 200), kBlack);
  EXPECT_EQ(page.At(300 - 3, 200), kWhite);
  EXPECT_EQ(page.At(500, 200 - 4), kBlack);  // top middle
  EXPECT_EQ(objHandleKind(&page.view, box), 2);
  page.view.toolMode = 18;
  EXPECT_EQ(objHandleKind(&page.view, box), 0);
  page.view.selectedCount = 2;
  page.view.toolMode = 5;
  EXPECT_EQ(objHandleKind(&page.view, box), 0);
}

TEST(ObjectDrawing, RotatingPoints) {
  POINT c{100, 100};
  struct Case {
    int32_t angle;
    POINT out;
  } cases[] = {{0, {200, 100}}, {9000, {100, 200}}, {-9000, {100, 0}}, {27000, {100, 0}}, {36000 * 5 + 18000, {0, 100}}};
  for (const auto& k : cases) {
    POINT p{200, 100};
    objRotatePoints(c, &p, 1, k.angle);
    EXPECT_EQ(p.x, k.out.x) << k.angle;
    EXPECT_EQ(p.y, k.out.y) << k.angle;
  }
}

// Pictures come from their files, stretched over the content inside the
// insets, mirrored and clipped to an ellipse on request, cropped to a part
// of the image (the image's own sides: mirrored, its right half cut off
// leaves its red left half on the page's right); the background shows in
// the insets.
TEST(ObjectDrawing, PicturesFromTheirFiles) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string path = std::string(tmp ? tmp : "/tmp") + "/paint-picture.png";
  {
    // 40 pixels wide, so that a stretched image blends its two halves only
    // close to their seam even when a crop doubles its size.
    HDC img = gxGetDIBDC(40, 2);
    gxSetMapMode(img, GX_MM_TEXT);
    HBRUSH white = gxCreateSolidBrush(kWhite);
    RECT all{0, 0, 40, 2};
    gxFillRect(img, &all, white);
    gxDeleteBrush(white);
    RECT left{0, 0, 20, 2};
    HBRUSH red = gxCreateSolidBrush(kRed);
    gxFillRect(img, &left, red);
    gxDeleteBrush(red);
    ASSERT_TRUE(gxSaveDCToPng(img, path.c_str()));
    gxDeleteDC(img);
  }
  struct Case {
    uint32_t options;
    uint16_t display;
    int32_t cropLeft, cropRight;
    COLORREF left, right, corner;
  } cases[] = {
      {0, 0, 0, 0, kRed, kWhite, kBlue},
      {0, 0x10, 0, 0, kWhite, kRed, kBlue},                  // mirrored left to right
      {OPT_ELLIPTIC_PICTURE, 0, 0, 0, kRed, kWhite, kWhite},  // the corner lies outside the ellipse
      {0, 0, 0, 5000, kRed, kRed, kBlue},                    // the white right half cut off
      {0, 0, 5000, 0, kWhite, kWhite, kBlue},                // the red left half cut off
      {0, 0x10, 0, 5000, kRed, kRed, kBlue},
      {0, 0, 2500, 2500, kRed, kWhite, kBlue},               // the middle half: both colours
  };
  for (const auto& k : cases) {
    Page page("pages 1200 600 100\npara : \n");
    auto* pic = page.Add<PICTURESTR>(OBJ_PICTURE, 100, 100, 400, 400);
    pic->options = k.options;
    pic->insets[0] = pic->insets[1] = pic->insets[2] = pic->insets[3] = 20;
    pic->colour2 = 1;  // blue background in the insets
    auto* gp = static_cast<GXPICSTR*>(vpAlloc(page.d->pools[0], sizeof(GXPICSTR)));
    *gp = GXPICSTR{};
    gp->displayFlags = k.display;
    gp->crop[0] = k.cropLeft;
    gp->crop[2] = k.cropRight;
    for (size_t i = 0; i < path.size() && i < 260; ++i) gp->fileName[i] = static_cast<char16_t>(path[i]);
    pic->picture = gp;
    ASSERT_EQ(page.Paint(), PAINT_DONE);
    const std::string what = std::to_string(k.options) + " " + std::to_string(k.display) + " crop " +
                             std::to_string(k.cropLeft) + "/" + std::to_string(k.cropRight);
    EXPECT_EQ(page.At(140, 300), k.left) << what;
    EXPECT_EQ(page.At(460, 300), k.right) << what;
    EXPECT_EQ(page.At(105, 105), k.corner) << what;
    // Nothing of the image beyond the picture, where a crop's whole image
    // reaches.
    EXPECT_EQ(page.At(50, 300), kWhite) << what;
  }
}

// A turned picture in a context that is turned already (a page turned a
// half turn about its middle) keeps both turns: its inset background,
// 200 x 100 at (100, 100) turned a quarter clockwise about that corner,
// covers x 0..100 and y 100..300 on the unturned page; the half turn about
// (600, 300) takes that to x 1100..1200, y 300..500.
TEST(ObjectDrawing, TurnedPictureInATurnedContext) {
  Page page("pages 1200 600 100\npara : \n");
  auto* pic = page.Add<PICTURESTR>(OBJ_PICTURE, 100, 100, 200, 100);
  pic->insets[0] = pic->insets[1] = pic->insets[2] = pic->insets[3] = 10;
  pic->colour2 = 5;  // red behind the (missing) image
  pic->rotation = 9000;
  gxSetMapMode(page.dc, GX_MM_TEXT);
  GXROTATEPARAMS before{};
  gxRotateDC(page.dc, 18000, 600, 300, &before);
  ASSERT_EQ(objDrawPicture(page.d, pic, &page.view, page.dc, 0), PAINT_DONE);
  GXROTATEPARAMS after{};
  gxGetDCRotateParams(page.dc, &after);
  EXPECT_EQ(after.angle % 36000, 18000);  // the context's own turn comes back
  gxRotateDC(page.dc, 0, 0, 0, nullptr);
  EXPECT_EQ(page.At(1150, 400), kRed);
  EXPECT_EQ(page.At(1150, 250), kWhite);
  EXPECT_EQ(page.At(50, 200), kWhite);  // where the picture's turn alone would put it
  EXPECT_EQ(page.At(1000, 450), kWhite);  // where the page's turn alone would put it
}

// A picture whose bytes do not decode, in a file of its own.
std::string BrokenPicture() {
  const char* tmp = std::getenv("TMPDIR");
  const std::string path = std::string(tmp ? tmp : "/tmp") + "/paint-broken.png";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f) {
    const char junk[] = "\x89PNG\r\n\x1a\n-- not really a picture --";
    std::fwrite(junk, 1, sizeof junk, f);
    std::fclose(f);
  }
  return path;
}

PICTURESTR* AddBrokenPicture(Page& page, const std::string& path, int32_t x) {
  auto* pic = page.Add<PICTURESTR>(OBJ_PICTURE, x, 100, 200, 200);
  pic->colour2 = 254;
  pic->border.sides[0] = BORDERLINESTR{1, 5, {10, 0, 0}};
  auto* gp = static_cast<GXPICSTR*>(vpAlloc(page.d->pools[0], sizeof(GXPICSTR)));
  *gp = GXPICSTR{};
  for (size_t i = 0; i < path.size() && i < 260; ++i) gp->fileName[i] = static_cast<char16_t>(path[i]);
  pic->picture = gp;
  return pic;
}

// A picture whose bytes do not decode: on screen it is marked failed and
// its border still drawn; printing asks the user, whose No stops the page
// and whose Yes goes on with pictures dropped for the rest of the job.
// Pictures dropped for the job, and pictures that failed on screen once
// loaded, draw nothing when printed, not even their border.
TEST(ObjectDrawing, PictureThatDoesNotDecode) {
  const std::string path = BrokenPicture();
  struct Case {
    const char* name;
    bool print;
    uint16_t docFlags;
    int32_t loaded, failedBefore;
    const char* answer;  // the user's answer to the message, if one is asked
    int32_t result;
    COLORREF border;
    int32_t failedAfter;
    uint16_t docFlagsAfter;
    int32_t progress = 0;  // the print progress dialog's answer, 0 none yet
  } cases[] = {
      {"screen", false, 0, 0, 0, nullptr, PAINT_DONE, kRed, 1, 0},
      {"print, the progress dialog was cancelled", true, 0, 0, 0, nullptr, PAINT_DONE, kRed, 0, 0, 2},
      {"print, the user stops", true, 0, 0, 0, "box * -> 7", PAINT_FAILED, kWhite, 0, 0},
      {"print, the user drops pictures", true, 0, 0, 0, "box * -> 6", PAINT_DONE, kRed, 0, 0x20},
      {"print, pictures dropped", true, 0x20, 0, 0, nullptr, PAINT_DONE, kWhite, 0, 0x20},
      {"print after a screen failure", true, 0, 1, 1, nullptr, PAINT_DONE, kWhite, 1, 0},
      {"screen after a screen failure", false, 0, 1, 1, nullptr, PAINT_DONE, kRed, 1, 0},
  };
  for (const auto& k : cases) {
    gxScriptClear();
    if (k.answer) {
      ASSERT_TRUE(gxScriptAdd(k.answer));
    }
    Page page("pages 1200 600 100\npara : \n");
    page.d->viewFlags = static_cast<uint16_t>((page.d->viewFlags & ~0x28) | k.docFlags);
    static int32_t progress;
    progress = k.progress;
    docServices.progressState = [](HWND* window) {
      if (window) *window = HWND();
      return progress;
    };
    auto* pic = AddBrokenPicture(page, path, 400);
    pic->screenFailed = k.failedBefore;
    pic->picture->loaded = k.loaded;
    EXPECT_EQ(page.Paint(k.print), k.result) << k.name;
    EXPECT_EQ(page.At(500, 102), k.border) << k.name;
    EXPECT_EQ(pic->screenFailed, k.failedAfter) << k.name;
    EXPECT_EQ(page.d->viewFlags & 0x20, k.docFlagsAfter) << k.name;
    EXPECT_EQ(gxScriptPending(), 0u) << k.name << ": the message was not asked";
    EXPECT_EQ(gxScriptUnscripted(), 0) << k.name << ": a message nobody expected";
    docServices.progressState = nullptr;
  }
  gxScriptClear();
}

// Once the user chose to drop pictures, the next picture that fails in the
// same print job is not asked about again; the message names the picture's
// file.
TEST(ObjectDrawing, SecondPictureFailureDoesNotAskAgain) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  const std::string path = BrokenPicture();
  Page page("pages 1200 600 100\npara : \n");
  page.d->viewFlags = static_cast<uint16_t>(page.d->viewFlags & ~0x28);
  AddBrokenPicture(page, path, 100);
  AddBrokenPicture(page, path, 700);
  gxScriptClear();
  ASSERT_TRUE(gxScriptAdd("box * -> 6"));
  gxTraceCapture(true);
  EXPECT_EQ(page.Paint(true), PAINT_DONE);
  int32_t asked = 0;
  for (const std::string& line : gxTraceLines())
    if (line.rfind("box ", 0) == 0) {
      ++asked;
      EXPECT_NE(line.find("print the picture 'paint-broken.png'"), std::string::npos) << line;
      EXPECT_NE(line.find("\"Error\""), std::string::npos) << line;
    }
  gxTraceCapture(false);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  // The one asked about (drawn first: the back-most, added first) keeps its
  // border; the one dropped after it draws nothing.
  EXPECT_EQ(page.At(200, 102), kRed);
  EXPECT_EQ(page.At(800, 102), kWhite);
  gxScriptClear();
}

// Master objects start at the first page of their format's run plus the
// format's count of leading pages without them. Painting and hit testing
// read the same start, on a document of two formats: pages 0 and 1 in
// format 0, pages 2 to 4 in format 1.
TEST(ObjectDrawing, MasterObjectsPaintAndHitFromTheFormatsFirstMasterPage) {
  struct Case {
    const char* name;
    uint16_t leading0, leading1;
    bool shown[5];
  } cases[] = {
      {"every page", 0, 0, {true, true, true, true, true}},
      {"second format skips one", 0, 1, {true, true, false, true, true}},
      {"first format skips one", 1, 0, {false, true, true, true, true}},
      {"both skip past their run", 2, 2, {false, false, false, false, true}},
      {"a count past the document", 0, 60000, {true, true, false, false, false}},
  };
  for (const auto& k : cases) {
    Page page("pages 1200 600 100\npara : a\npara page : b\npara format=2 : c\npara page : d\npara page : e\n",
              1200, 4000);
    // The pointer tool of the view's block and layout hits the boxes.
    page.view.block = 0;
    page.view.layout = 0;
    page.view.toolMode = 5;
    ASSERT_EQ(page.d->pageCount, 5) << k.name;
    ASSERT_EQ(page.d->pageFormats.count, 2) << k.name;
    const int32_t formatOf[5] = {0, 0, 1, 1, 1};
    for (int32_t i = 0; i < 5; ++i) ASSERT_EQ(page.d->pages[i].pageFormat, formatOf[i]) << k.name << " " << i;
    SHAPEOBJSTR* boxes[2] = {};
    for (int32_t f = 0; f < 2; ++f) {
      PAGEFMTSTR& fmt = page.d->pageFormats.entries[f];
      auto* master = static_cast<PAGESTR*>(vpAlloc(page.d->pools[0], sizeof(PAGESTR)));
      *master = PAGESTR{};
      master->pageFormat = f;
      fmt.masterPages = master;
      fmt.masterCount = 1;
      fmt.values[0] = f == 0 ? k.leading0 : k.leading1;
      fmt.layoutPage = -1;
      auto* box = static_cast<SHAPEOBJSTR*>(objAllocate(page.d, OBJ_RECTANGLE));
      box->x = 100;
      box->y = 100;
      box->width = box->height = 200;
      box->design = -1;
      box->flags = OF_MASTER;
      box->fill = SHADESTR{0, 1, 100, 100, 5, 7};
      master->firstObject = box;
      boxes[f] = box;
    }
    for (int32_t p = 0; p < 5; ++p) {
      gxDeleteDC(page.dc);
      page.dc = gxGetDIBDC(page.width, page.height);
      gxSetDCLogPixels(page.dc, 1200, 1200);
      page.view.dc = page.dc;
      ASSERT_TRUE(viewSetupPageDC(page.store, &page.view, p, page.dc));
      ASSERT_EQ(viewPaintPage(page.d, &page.view, p, page.dc, 0, 0), PAINT_DONE);
      POINT centre{200, 200};
      gxLPtoDP(page.dc, &centre, 1);
      EXPECT_EQ(page.At(centre.x, centre.y), k.shown[p] ? kRed : kWhite) << k.name << " page " << p;
      OBJECTSTR* hit = objHitPage(page.d, &page.view, p, 200, 200, 0, nullptr);
      EXPECT_EQ(hit, k.shown[p] ? boxes[formatOf[p]] : nullptr) << k.name << " page " << p;
      EXPECT_EQ(docPageShowsMaster(page.d, p), k.shown[p] ? 1 : 0) << k.name << " page " << p;
      // A page that shows the master objects is the one the format's master
      // texts were last laid out for.
      if (k.shown[p]) {
        EXPECT_EQ(page.d->pageFormats.entries[formatOf[p]].layoutPage, p) << k.name;
      }
    }
    for (auto& fmt : {&page.d->pageFormats.entries[0], &page.d->pageFormats.entries[1]}) {
      fmt->masterPages = nullptr;
      fmt->masterCount = 0;
    }
  }
}

// The start of a page out of range, or of a page whose format index is
// not in the table, is -1: such a page shows no master objects.
TEST(ObjectDrawing, MasterStartOfPagesOutOfRange) {
  Page page("pages 1200 600 100\npara : a\npara page : b\n");
  ASSERT_EQ(page.d->pageCount, 2);
  EXPECT_EQ(docMasterStartPage(page.d, -1), -1);
  EXPECT_EQ(docMasterStartPage(page.d, 2), -1);
  EXPECT_EQ(docMasterStartPage(nullptr, 0), -1);
  EXPECT_EQ(docMasterStartPage(page.d, 1), 0);
  EXPECT_EQ(docPageShowsMaster(page.d, -1), 0);
  EXPECT_EQ(docPageShowsMaster(page.d, 2), 0);
  EXPECT_EQ(docPageShowsMaster(nullptr, 0), 0);
  page.d->pages[1].pageFormat = 7;
  EXPECT_EQ(docFormatFirstPage(page.d, 1), 1);
  EXPECT_EQ(docMasterStartPage(page.d, 1), -1);
  EXPECT_EQ(docPageShowsMaster(page.d, 1), 0);
}

// The clip of a frame's text: its content rectangle for a frame that clips
// its text (width fit mode 4, result 1) or spreads its lines (vertical
// alignment 3, result 0), turned with the frame; otherwise the entry's own
// area. The mode is the width-mode byte: a navigation number of 4 or
// alignment bits beside the mode change nothing.
TEST(TextDrawing, EntryClipOfFittedAndSpreadFrames) {
  struct Case {
    const char* name;
    int32_t mode, align, rotation;
    int32_t result;
    RECT rect;
    int32_t nav = 0;
  } cases[] = {
      {"plain", 0, 0, 0, 0, {0, 0, 600, 200}},
      {"plain, navigation number 4", 0, 0, 0, 0, {0, 0, 600, 200}, 4},
      {"clipped", 4, 0, 0, 1, {0, 0, 600, 200}},
      {"clipped, right-aligned paragraphs", 4 | 1 << 3, 0, 0, 1, {0, 0, 600, 200}},
      {"clipped, a quarter turn", 4, 0, 9000, 1, {600, 0, 800, 600}},
      {"clipped, half a turn", 4, 0, 18000, 1, {600, 200, 1200, 400}},
      {"clipped, three quarters", 4, 0, 27000, 1, {0, 200, 200, 800}},
      {"mode 5 does not clip", 5, 0, 0, 0, {0, 0, 600, 200}},
      {"spread", 0, 3, 0, 0, {0, 0, 600, 200}},
      {"spread, a quarter turn", 1, 3, 9000, 0, {600, 0, 800, 600}},
  };
  for (const auto& k : cases) {
    Page page("area 600 200\npara : AAAA\n", 1200, 1200);
    auto* frame = page.Add<TEXTFRAMESTR>(OBJ_TEXTFRAME, 0, 0, 600, 200);
    frame->store = page.store;
    page.store->owner = frame;
    frame->widthMode = static_cast<uint8_t>(k.mode);
    frame->attrWords[0] = k.nav;  // the navigation number
    frame->rotation = k.rotation;
    page.store->flags = (page.store->flags & ~TS_VALIGN) | (k.align << 11);
    RECT r{};
    EXPECT_EQ(viewGetEntryClipRect(page.store, &r, 0, 1), k.result) << k.name;
    EXPECT_EQ(r.left, k.rect.left) << k.name;
    EXPECT_EQ(r.top, k.rect.top) << k.name;
    EXPECT_EQ(r.right, k.rect.right) << k.name;
    EXPECT_EQ(r.bottom, k.rect.bottom) << k.name;
  }
}

// A paragraph box grows past the frame's text area by its side lines and
// distances: in a plain frame its left and right lines show there; a frame
// that cuts its text to the content rectangle (fit mode 4) or spreads it
// (vertical alignment 3) cuts the box there too.
TEST(ObjectDrawing, AParagraphBoxReachesPastTheFramesTextUnlessTheFrameCutsIt) {
  const struct {
    const char* name;
    int32_t mode, align;
    bool shows;
  } cases[] = {{"plain", 0, 0, true}, {"cut to the content", 4, 0, false}, {"spread", 0, 3, false}};
  for (const auto& k : cases) {
    Page page("area 600 200\npara : AAAA\n", 1200, 1200);
    DOCUMENTSTR* d = page.d;
    auto* frame = page.Add<TEXTFRAMESTR>(OBJ_TEXTFRAME, 300, 300, 600, 200);
    frame->store = page.store;
    page.store->owner = frame;
    frame->widthMode = static_cast<uint8_t>(k.mode);
    page.store->flags = (page.store->flags & ~TS_VALIGN) | (k.align << 11);
    BORDERSTR spec{};
    spec.sides[2] = spec.sides[3] = BORDERLINESTR{1, 5, {10, 0, 0}};  // red left and right lines
    spec.distances[0] = spec.distances[2] = 40;
    spec.shadeChoice = 2;
    auto* table = static_cast<BORDERSTR*>(vpAlloc(d->pools[0], 2 * sizeof(BORDERSTR)));
    table[0] = BORDERSTR{};
    table[1] = spec;
    d->paraBorders.entries = table;
    d->paraBorders.count = 2;
    PARAGRAPHSTR* p = Para(page.store, 0);
    d->paraFormats.entries[p->paraFormat].border = 1;
    p->runs[0].flags |= TR_BORDER_TOP;
    gxSetMapMode(page.dc, GX_MM_TEXT);
    ASSERT_EQ(objDrawTextFrame(d, &page.view, frame, 0, page.dc, 0), PAINT_DONE) << k.name;
    // The lines lie 40 to 50 units outside the area's sides (0 and 600).
    const int32_t y = 300 + p->runs[0].y + 5;
    EXPECT_EQ(page.At(300 - 45, y), k.shows ? kRed : kWhite) << k.name;
    EXPECT_EQ(page.At(900 + 45, y), k.shows ? kRed : kWhite) << k.name;
  }
}

// A turned frame turns its text only: the shade and side lines stay on the
// upright content rectangle.
TEST(ObjectDrawing, TurnedFrameKeepsItsBordersUpright) {
  Page page("area 600 200\npara : AAAA\n", 1200, 1200);
  auto* frame = page.Add<TEXTFRAMESTR>(OBJ_TEXTFRAME, 300, 300, 600, 200);
  frame->store = page.store;
  page.store->owner = frame;
  frame->rotation = 9000;
  frame->border.sides[0] = BORDERLINESTR{1, 5, {10, 0, 0}};  // red top side
  gxSetMapMode(page.dc, GX_MM_TEXT);
  ASSERT_EQ(objDrawTextFrame(page.d, &page.view, frame, 0, page.dc, 0), PAINT_DONE);
  EXPECT_EQ(page.At(800, 302), kRed);
  EXPECT_EQ(page.At(292, 800), kWhite);  // where a turned top side would run
}

// Damaged object chains are painted once each and the painter comes back.
TEST(ObjectDrawing, DamagedChainsEnd) {
  struct Case {
    const char* name;
    int damage;
  } cases[] = {{"previous points back to itself", 0}, {"previous skips round a loop", 1}, {"next loops", 2}};
  for (const auto& k : cases) {
    Page page("pages 1200 600 100\npara : \n");
    auto* back = page.Add<SHAPEOBJSTR>(OBJ_RECTANGLE, 100, 100, 100, 100);
    back->fill = SHADESTR{0, 1, 100, 100, 5, 0};
    auto* middle = page.Add<SHAPEOBJSTR>(OBJ_RECTANGLE, 300, 100, 100, 100);
    middle->fill = SHADESTR{0, 1, 100, 100, 1, 0};
    auto* front = page.Add<SHAPEOBJSTR>(OBJ_RECTANGLE, 500, 100, 100, 100);
    front->fill = SHADESTR{0, 1, 100, 100, 5, 0};
    if (k.damage == 0) middle->previous = middle;
    if (k.damage == 1) back->previous = middle;
    if (k.damage == 2) back->next = middle;
    EXPECT_EQ(page.Paint(), PAINT_DONE) << k.name;
    EXPECT_EQ(page.At(150, 150), kRed) << k.name;
    EXPECT_EQ(page.At(350, 150), kBlue) << k.name;
    EXPECT_EQ(page.At(550, 150), kRed) << k.name;
  }
}

// A frame with the three-dimensional outline style shows it on screen only
// when the view shows frame outlines.
TEST(ObjectDrawing, ThreeDimensionalFrameOutline) {
  for (int print = 0; print < 2; ++print) {
    Page page("area 400 200\npara : \n");
    auto* frame = page.Add<TEXTFRAMESTR>(OBJ_TEXTFRAME, 100, 100, 400, 200);
    frame->heightMode = 0x80;  // bits 14-15 of the fitting word: style 2
    page.view.optionFlags = VIEWF_FRAME_BOUNDS_A;
    gxSetMapMode(page.dc, GX_MM_TEXT);
    objDrawFrameBackground(page.d, frame, &page.view, page.dc, print);
    // Left side: dark grey at x0 - 2, black at x0 - 1 and x0; right side
    // light grey at x1, then the white highlight.
    EXPECT_EQ(page.At(98, 200), print ? kWhite : 0x808080u) << print;
    EXPECT_EQ(page.At(99, 200), print ? kWhite : kBlack) << print;
    EXPECT_EQ(page.At(100, 200), print ? kWhite : kBlack) << print;
    EXPECT_EQ(page.At(101, 200), kWhite);
    EXPECT_EQ(page.At(500, 200), print ? kWhite : 0xC0C0C0u) << print;
    EXPECT_EQ(page.At(499, 200), kWhite);
  }
}

// Out-of-range values paint what they can and never crash.
TEST(ObjectDrawing, BadInputPaintsWhatItCan) {
  Page page("pages 1200 600 100\npara : AB\n");
  DOCUMENTSTR* d = page.d;
  auto* neg = page.Add<SHAPEOBJSTR>(OBJ_RECTANGLE, 100, 100, -50, -70);
  neg->outline = BORDERLINESTR{2, 200, {0xFFFF, 0xFFFF, 0xFFFF}};
  neg->fill = SHADESTR{0, 1, 100, 100, 240, 250};
  auto* zero = page.Add<SHAPEOBJSTR>(OBJ_ELLIPSE, 200, 200, 0, 0);
  zero->outline = BORDERLINESTR{1, 5, {0, 0, 0}};
  auto* turned = page.Add<TEXTFRAMESTR>(OBJ_TEXTFRAME, 100, 100, 100, 100);
  turned->rotation = INT32_MIN;
  auto* spun = page.Add<SHAPEOBJSTR>(OBJ_ELLIPSE, 700, 300, 100, 100);
  spun->fill = SHADESTR{0, 1, 100, 100, 230, 0};
  auto* pic = page.Add<PICTURESTR>(OBJ_PICTURE, 400, 100, 200, 200);
  auto* odd = page.Add<PICTURESTR>(OBJ_PICTURE, 800, 100, 200, 200);
  odd->rotation = INT16_MIN;
  odd->colour2 = 77;
  odd->insets[0] = -5;
  pic->colour2 = 254;
  pic->border.sides[0] = BORDERLINESTR{1, 5, {10, 0, 0}};
  auto* gp = static_cast<GXPICSTR*>(vpAlloc(d->pools[0], sizeof(GXPICSTR)));
  *gp = GXPICSTR{};
  const char16_t missing[] = u"/nonexistent/picture.png";
  std::memcpy(gp->fileName, missing, sizeof missing);
  pic->picture = gp;
  auto* line = page.Add<LINEOBJSTR>(OBJ_LINE, 10, 10, 100, 0);
  line->colour = 250;
  line->word = 0x8000;
  // A character format with a missing font and a colour past the table.
  d->charFormats.entries[0].font = 77;
  d->charFormats.entries[0].color = 99;
  auto* bad = page.Add<OBJECTSTR>(OBJ_LINE, 0, 0, 1, 1);
  bad->type = 99;
  EXPECT_EQ(page.Paint(), PAINT_FAILED);  // the unknown type stops the page
  bad->type = OBJ_LINE;
  EXPECT_EQ(page.Paint(), PAINT_DONE);
  // The picture's border is drawn although its file is missing.
  EXPECT_EQ(page.At(500, 102), kRed);
}

// Out-of-range values inside frames, their text and pictures: each page
// paints to the end and the bordered objects keep their borders. The text
// is laid out and drawn (the fixture's store is the frame's), and the
// picture decodes, so the drawing code past the early outs runs.
TEST(ObjectDrawing, BadValuesInFramesTextAndPictures) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string path = std::string(tmp ? tmp : "/tmp") + "/bad-insets.png";
  {
    HDC img = gxGetDIBDC(4, 4);
    gxSetMapMode(img, GX_MM_TEXT);
    RECT all{0, 0, 4, 4};
    HBRUSH blue = gxCreateSolidBrush(kBlue);
    gxFillRect(img, &all, blue);
    gxDeleteBrush(blue);
    ASSERT_TRUE(gxSaveDCToPng(img, path.c_str()));
    gxDeleteDC(img);
  }
  struct Case {
    const char* name;
    int32_t size;       // text size of the fixture (16-bit: 65535 reads as -1)
    int32_t rotation;   // of the frame
    int32_t bullet[4];  // kind, size, x offset, y offset (0 kind: none)
    int16_t inset;      // on every side of the picture (content 400 x 400)
  } cases[] = {
      {"frame turned by INT32_MIN", 100, INT32_MIN, {}, 20},
      {"frame turned by -9000", 100, -9000, {}, 20},
      {"frame turned by 180001", 100, 180001, {}, 20},
      {"text size 0", 0, 9000, {}, 20},
      {"text size -1", -1, 0, {}, 20},
      {"text size 0xFFFF", 0xFFFF, 4500, {}, 20},
      {"text size -32768", -32768, 0, {}, 20},
      {"round bullet of size -32768", 100, 0, {2, -32768, 0, 0}, 20},
      {"diamond bullet of size 32767", 100, 9000, {3, 32767, 0, 0}, 20},
      {"round bullet far off", 100, 0, {2, 60, -32768, 32767}, 20},
      {"character bullet far off", 100, 0, {4, 60, 32767, -32768}, 20},
      {"picture insets -5", 100, 0, {}, -5},
      {"picture insets past the content", 100, 0, {}, 900},
      {"picture insets at the limit", 100, 0, {}, INT16_MAX},
  };
  for (const auto& k : cases) {
    Page page("size " + std::to_string(k.size) + "\narea 600 200\npara : ABCD\npara : EF\n", 1200, 1200);
    DOCUMENTSTR* d = page.d;
    auto* frame = page.Add<TEXTFRAMESTR>(OBJ_TEXTFRAME, 300, 300, 600, 200);
    frame->store = page.store;
    page.store->owner = frame;
    frame->rotation = k.rotation;
    frame->border.sides[0] = BORDERLINESTR{1, 5, {10, 0, 0}};  // red top side
    if (k.bullet[0]) {
      BULLETSTR b{};
      b.kind = static_cast<uint16_t>(k.bullet[0]);
      b.value2 = static_cast<uint16_t>(k.bullet[1]);
      b.value4 = static_cast<uint16_t>(k.bullet[2]);
      b.value6 = static_cast<uint16_t>(k.bullet[3]);
      b.color = 5;
      b.value10 = u'X';
      auto* bullets = static_cast<BULLETSTR*>(vpAlloc(d->pools[0], 2 * sizeof(BULLETSTR)));
      bullets[0] = BULLETSTR{};
      bullets[1] = b;
      d->bullets.entries = bullets;
      d->bullets.count = 2;
      for (PARAGRAPHSTR* p = page.store->first; p && p->next; p = p->next) {
        d->paraFormats.entries[p->paraFormat].bullet = 1;
        if (p->runCount) p->runs[0].flags |= TR_BULLET_LINE;
      }
    }
    auto* pic = page.Add<PICTURESTR>(OBJ_PICTURE, 100, 700, 400, 400);
    pic->insets[0] = pic->insets[1] = pic->insets[2] = pic->insets[3] = k.inset;
    pic->colour2 = 1;
    pic->border.sides[0] = BORDERLINESTR{1, 5, {10, 0, 0}};
    auto* gp = static_cast<GXPICSTR*>(vpAlloc(d->pools[0], sizeof(GXPICSTR)));
    *gp = GXPICSTR{};
    for (size_t i = 0; i < path.size() && i < 260; ++i) gp->fileName[i] = static_cast<char16_t>(path[i]);
    pic->picture = gp;
    gxSetMapMode(page.dc, GX_MM_TEXT);
    for (DRAWFLAGS flags : {DRAWFLAGS{0}, DRAWFLAGS{DF_PRINT}}) {
      EXPECT_EQ(viewPaintPage(d, &page.view, 0, page.dc, flags, 0), PAINT_DONE) << k.name;
      EXPECT_EQ(page.At(600, 302), kRed) << k.name;  // the frame's top side
      EXPECT_EQ(page.At(300, 702), kRed) << k.name;  // the picture's top side
    }
    EXPECT_EQ(frame->rotation, k.rotation) << k.name;
    // Decoded, or left out for want of room: never marked as failed.
    EXPECT_EQ(pic->screenFailed, 0) << k.name;
  }
}

// ---------------------------------------------------------------------------
// Views

TEST(ViewPainting, PageContextAndVisibility) {
  Page page("pages 1200 600 100\npara : AB\n");
  page.view.zoom = 600;  // 600 design units per screen inch: 200 %
  page.view.scrollX = 100;
  page.view.scrollY = -200;
  HDC dc = gxGetDIBDC(100, 100);  // 96 pixels per inch
  ASSERT_EQ(viewSetupPageDC(nullptr, &page.view, 0, dc), 1);
  POINT p{0, 0};
  gxLPtoDP(dc, &p, 1);
  EXPECT_EQ(p.x, -16);  // -100 units at 96 / 600
  EXPECT_EQ(p.y, 32);
  EXPECT_EQ(viewSetupPageDC(nullptr, &page.view, 5, dc), 0);
  // Far below: outside the 16-bit device range.
  page.view.scrollY = -1000000;
  EXPECT_EQ(viewSetupPageDC(nullptr, &page.view, 0, dc), 0);
  page.view.scrollY = 0;
  EXPECT_EQ(viewPageVisibility(nullptr, &page.view, 0, 100), 2);
  page.view.scrollY = 700;
  EXPECT_EQ(viewPageVisibility(nullptr, &page.view, 0, 100), 1);
  page.view.scrollY = -5000;
  EXPECT_EQ(viewPageVisibility(nullptr, &page.view, 0, 100), 3);
  gxDeleteDC(dc);
}

// The visible pages are painted into a context of the view's size: the
// page under the clip box, scrolled and zoomed, and nothing else.
TEST(ViewPainting, VisiblePages) {
  Page page("pages 1200 1200 100\npara : \n");
  auto* box = page.Add<SHAPEOBJSTR>(OBJ_RECTANGLE, 600, 600, 300, 300);
  box->fill = SHADESTR{0, 1, 100, 100, 5, 0};
  page.view.zoom = 600;  // 600 design units per screen inch: 200 %
  page.view.scrollY = 300;
  HDC dc = gxGetDIBDC(200, 200);
  ASSERT_EQ(viewPaintVisiblePages(page.d, &page.view, dc, 0, 1), PAINT_DONE);
  // The box's corner (600, 600) shows at (96, 48) pixels.
  EXPECT_EQ(gxGetPixel(dc, 96, 48), kRed);
  EXPECT_EQ(gxGetPixel(dc, 95, 48), kWhite);
  EXPECT_EQ(gxGetPixel(dc, 96, 47), kWhite);
  // A clip box that misses the page paints nothing.
  HDC other = gxGetDIBDC(200, 200);
  gxSetMapMode(other, GX_MM_TEXT);
  gxIntersectClipRect(other, 0, 150, 200, 200);
  page.view.scrollY = -3000;
  ASSERT_EQ(viewPaintVisiblePages(page.d, &page.view, other, 0, 1), PAINT_DONE);
  EXPECT_EQ(gxGetPixel(other, 100, 180), kWhite);
  gxDeleteDC(dc);
  gxDeleteDC(other);
}

}  // namespace
