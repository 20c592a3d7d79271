// Circular text: a new object's square, size and inside diameter; the
// handles by layout mode and arc, their hit test and cursors; the body hit
// of a selected and an unselected ring; the glyphs painted where the arc
// runs (and nowhere else); character changes from the format strip.
#include "canvas/circtext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "canvas/objhit.h"
#include "canvas/objselect.h"
#include "canvas/objservices.h"
#include "canvas/objtrack.h"
#include "doc/services.h"
#include "gxmemman/strings.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "painttest.h"
#include "text/charfmt.h"
#include "text/charsel.h"

extern const GXRESTABLE gxres_kvl;

namespace {

using painttest::Page;
using painttest::kWhite;

// A page of 1200 x 1200 design units drawn one unit a pixel.
struct Ring : Page {
  Ring() : Page("pages 1200 1200 0\npara : \n", 1200, 1200) {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    view.dc = dc;
    view.toolMode = 5;
    view.currentPage = 0;
  }
  CIRCTEXTSTR* Make(int32_t l, int32_t t, int32_t r, int32_t b) {
    const RECT rect{l, t, r, b};
    CIRCTEXTSTR* c = objCreateCircText(&view, &rect, 0);
    if (c) {
      EXPECT_EQ(objLinkToPage(d, c, nullptr, 0, 0), 1);
    }
    return c;
  }
  CIRCFIELDS Fields(const CIRCTEXTSTR* c) {
    CIRCFIELDS f;
    objGetCircFields(c, &f);
    return f;
  }
  void Set(CIRCTEXTSTR* c, int32_t mode, int32_t extent, int32_t start, int32_t alignment = 1,
           uint32_t flags = 0) {
    CIRCFIELDS f = Fields(c);
    f.layoutMode = mode;
    f.arcExtent = extent;
    f.startAngle = start;
    f.alignment = alignment;
    f.flags = flags;
    objSetCircFields(c, &f);
  }
  // Dark pixels inside a rectangle of the page.
  int32_t Ink(int32_t l, int32_t t, int32_t r, int32_t b) const {
    int32_t n = 0;
    for (int32_t y = t; y < b; ++y)
      for (int32_t x = l; x < r; ++x)
        if (At(x, y) != kWhite) ++n;
    return n;
  }
};

TEST(CircTextCreate, TheRectangleMadeSquareWithSizeAndInsideDiameter) {
  struct Case {
    RECT rect;
    int32_t x, y, side, size, inside;
  } cases[] = {
      // A wide rectangle gives its height as the side, centred across.
      {{0, 0, 10000, 6000}, 2000, 0, 6000, 300, 5100},
      // side / 20 below 64 is raised to 64.
      {{100, 100, 1100, 1100}, 100, 100, 1000, 64, 808},
      // 150 - 3 x 64 is negative: half the side.
      {{0, 0, 150, 400}, 0, 125, 150, 64, 75},
  };
  for (const Case& k : cases) {
    Ring p;
    CIRCTEXTSTR* c = p.Make(k.rect.left, k.rect.top, k.rect.right, k.rect.bottom);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->x, k.x);
    EXPECT_EQ(c->y, k.y);
    EXPECT_EQ(c->width, k.side);
    EXPECT_EQ(c->height, k.side);
    EXPECT_EQ(p.d->charFormats.entries[c->charFormat].size, k.size);
    const CIRCFIELDS f = p.Fields(c);
    EXPECT_EQ(f.inside, k.inside) << k.side;
    EXPECT_EQ(f.alignment, 1);
    EXPECT_EQ(std::u16string(c->text), u"Sample");
    EXPECT_NE(c->flags & 0x8000u, 0u);
  }
}

TEST(CircTextFields, AnglesAboveThe16BitRangeSurviveTheStoredSlots) {
  Ring p;
  CIRCTEXTSTR* c = p.Make(0, 0, 1200, 1200);
  ASSERT_NE(c, nullptr);
  CIRCFIELDS f = p.Fields(c);
  f.arcExtent = 35990;
  f.startAngle = 33000;
  f.transparency[0] = -20;
  f.transparency[1] = 100;
  objSetCircFields(c, &f);
  const CIRCFIELDS back = p.Fields(c);
  EXPECT_EQ(back.arcExtent, 35990);
  EXPECT_EQ(back.startAngle, 33000);
  EXPECT_EQ(back.transparency[0], -20);
  EXPECT_EQ(back.transparency[1], 100);
}

// The handles by layout mode, arc extent and background: how many of each
// kind a query builds.
TEST(CircTextHandles, CountsByModeArcAndBackground) {
  struct Case {
    const char* what;
    int32_t mode, extent;
    bool border, band;
    std::map<int32_t, int32_t> kinds;
  } cases[] = {
      // A full circle: three on each ring, the two arc ends, four rotation
      // handles; none opposite (the extent is not below 315 degrees).
      {"full circle", 0, 0, false, false, {{3, 3}, {7, 3}, {9, 1}, {5, 1}, {21, 4}}},
      // The whole ring of mode 1: the opposite handles too, no arc ends.
      {"whole ring", 1, 9000, false, false, {{3, 4}, {7, 4}, {21, 4}}},
      // A quarter arc without background shows only its arc.
      {"quarter arc", 0, 9000, false, false, {{3, 1}, {7, 1}, {9, 1}, {5, 1}, {21, 2}}},
      // With a border over the whole ring the ring is shown whole.
      {"bordered", 0, 9000, true, false, {{3, 4}, {7, 4}, {9, 1}, {5, 1}, {21, 4}}},
      // A border that covers only the text's band leaves the arc.
      {"band border", 0, 9000, true, true, {{3, 1}, {7, 1}, {9, 1}, {5, 1}, {21, 2}}},
  };
  for (const Case& k : cases) {
    Ring p;
    CIRCTEXTSTR* c = p.Make(0, 0, 1200, 1200);
    ASSERT_NE(c, nullptr);
    p.Set(c, k.mode, k.extent, 0, 1, k.band ? uint32_t{CIRC_BAND} : 0u);
    c->line.kind = k.border ? 1 : 0;
    c->shade.kind = 0;
    CIRCHANDLESTR h[CIRC_MAX_HANDLES];
    const int32_t n = objCircTextHandles(&p.view, c, h, p.dc);
    std::map<int32_t, int32_t> kinds;
    for (int32_t i = 0; i < n; ++i) ++kinds[h[i].kind];
    EXPECT_EQ(kinds, k.kinds) << k.what;
  }
}

// Selection marks: the whole ring's circles or only the band of the text's
// arc, the handles while one object is selected, all of it in
// exclusive-or, so that the same marks drawn again leave the page blank.
TEST(CircTextMarks, RingOrArcBandAndHandlesTakenAwayByDrawingAgain) {
  struct Case {
    const char* what;
    int32_t mode, extent;
    bool border;
    int32_t selected;
    bool bottom;   // the outer circle marked at the bottom
    bool handles;  // the inner ring's handle at the top filled
  } cases[] = {
      {"whole ring", 1, 9000, false, 1, true, true},
      {"quarter arc", 0, 9000, false, 1, false, true},
      {"bordered arc shows the ring", 0, 9000, true, 1, true, true},
      {"one of two selected", 0, 9000, false, 2, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Ring p;
    CIRCTEXTSTR* c = p.Make(0, 0, 1200, 1200);
    ASSERT_NE(c, nullptr);
    p.Set(c, k.mode, k.extent, 0, 1);
    c->line.kind = k.border ? 1 : 0;
    c->shade.kind = 0;
    c->state |= OS_SELECTED;
    p.view.selectedCount = k.selected;
    gxSetMapMode(p.dc, GX_MM_TEXT);
    HBRUSH white = gxCreateSolidBrush(0xFFFFFF);
    const RECT all{0, 0, 1200, 1200};
    gxFillRect(p.dc, &all, white);
    gxDeleteBrush(white);
    CIRCRING ring;
    objCircRing(c, &ring);
    viewDrawObjectMarks(&p.view, c, p.dc, 0, 0, 1);
    // The outer circle at the top (the arc's middle) always, at the bottom
    // only where the ring is shown; the top handle of the inner ring is a
    // square of eight pixels just inside it, whose far side is clear of the
    // circle's line.
    const int32_t top = ring.cy - ring.outer, bottom = ring.cy + ring.outer;
    EXPECT_GT(p.Ink(ring.cx - 40, top, ring.cx + 40, top + 3), 0);
    EXPECT_EQ(p.Ink(ring.cx - 40, bottom - 3, ring.cx + 40, bottom) > 0, k.bottom);
    const int32_t innerTop = ring.cy - ring.inner;
    EXPECT_EQ(p.Ink(ring.cx - 2, innerTop + 8, ring.cx + 3, innerTop + 9) > 0, k.handles);
    EXPECT_EQ(c->marksShown, k.handles ? 2 : 1);
    // Taken away with the handles last drawn, whatever is selected now.
    p.view.selectedCount = 3 - k.selected;
    viewDrawObjectMarks(&p.view, c, p.dc, 0, 0, 0);
    EXPECT_EQ(p.Ink(0, 0, 1200, 1200), 0);
  }
}

// A quarter arc centred on the top of a 1200 ring (outer radius 600,
// inside diameter 1200 - 3 x 64 = 1008): the handles stand where the arc
// is, and hits and cursors follow them.
TEST(CircTextHandles, HitsAndCursorsOfASelectedQuarterArc) {
  Ring p;
  CIRCTEXTSTR* c = p.Make(0, 0, 1200, 1200);
  ASSERT_NE(c, nullptr);
  p.Set(c, 0, 9000, 0);
  c->line.kind = 0;
  c->state = OS_SELECTED;
  struct Case {
    const char* what;
    int32_t x, y, kind;
    uint32_t cursor, status;
  } cases[] = {
      // Just outside the top of the outer circle: the outer ring handle;
      // its cursor sizes up and down above the centre.
      {"outer", 600, -4, 3, 2093, 2430},
      // Just inside the inner circle at the top: the inner ring handle.
      {"inner", 600, 600 - 504 + 4, 7, 2093, 2430},
      // The arc's end 45 degrees right on the middle circle (radius 552,
      // the point at 990, 210): an end handle, which stands left of the
      // point turned by 45 degrees; the pointer in the upper right sector
      // and the end moving along the arc: the falling diagonal.
      {"end", 987, 207, 5, 2096, 2430},
      // The rotation handles 22.5 degrees to each side on the outer circle.
      {"rotate", 600 + 229, 600 - 554, 21, 2136, 2428},
      // The ring itself: the body.
      {"body", 600, 60, 1, 2097, 2429},
      {"body left", 70, 600, 1, 2097, 2429},
      // The hole and the corners are not the object.
      {"hole", 600, 600, 0, 0, 2417},
      {"corner", 30, 30, 0, 0, 2417},
  };
  for (const Case& k : cases) {
    const int32_t part = objHitTest(p.d, &p.view, c, k.x, k.y, 0);
    EXPECT_EQ(part, k.kind) << k.what;
    objSetHitCursor(&p.view, c, part, k.x, k.y);
    if (k.cursor) {
      EXPECT_EQ(gxCursorId(gxGetCursor()), k.cursor) << k.what;
    }
    GXCHAR text[128] = {};
    gxLoadString(gxGetAppRes(), k.status, text, 128);
    EXPECT_EQ(std::u16string(winStatusText()), std::u16string(text)) << k.what;
  }
  // Unselected and without a background the ring is hit only where its
  // text runs: about 20 degrees about the top.
  c->state = 0;
  EXPECT_EQ(objHitTest(p.d, &p.view, c, 600, 40, 0), 1);
  EXPECT_EQ(objHitTest(p.d, &p.view, c, 70, 600, 0), 0);
  EXPECT_EQ(objHitTest(p.d, &p.view, c, 600 + 300, 80, 0), 0);
  c->shade.kind = 1;
  EXPECT_EQ(objHitTest(p.d, &p.view, c, 70, 600, 0), 1);
}

// A stored alignment outside 0 and 1 (a damaged or older file) draws the
// text ending at the start angle; the handles of such a ring stand where
// those of an end-aligned ring stand, not where a centred one's would.
TEST(CircTextHandles, OddStoredAlignmentsStandAsTheTextIsDrawn) {
  struct Case {
    const char* what;
    int32_t alignment;
    uint32_t flags;
  } cases[] = {
      {"3", 3, 0}, {"7", 7, 0}, {"-1", -1, 0}, {"200", 200, 0},
      {"3 reversed", 3, CIRC_REVERSED}, {"-5 reversed", -5, CIRC_REVERSED},
  };
  auto handles = [](Ring& p, CIRCTEXTSTR* c, int32_t alignment, uint32_t flags) {
    p.Set(c, 0, 9000, 3000, alignment, flags);
    c->line.kind = 0;
    c->shade.kind = 0;
    std::vector<std::pair<int32_t, std::pair<int32_t, int32_t>>> out;
    CIRCHANDLESTR h[CIRC_MAX_HANDLES];
    const int32_t n = objCircTextHandles(&p.view, c, h, p.dc);
    for (int32_t i = 0; i < n; ++i) out.push_back({h[i].kind, {h[i].anchor.x, h[i].anchor.y}});
    return out;
  };
  for (const Case& k : cases) {
    Ring p;
    CIRCTEXTSTR* c = p.Make(0, 0, 1200, 1200);
    ASSERT_NE(c, nullptr);
    const auto ending = handles(p, c, 2, k.flags);
    const auto centred = handles(p, c, 1, k.flags);
    const auto odd = handles(p, c, k.alignment, k.flags);
    ASSERT_NE(ending, centred) << k.what;
    EXPECT_EQ(odd, ending) << k.what;
    // The drawing agrees: the glyphs of the odd value are those of 2.
    p.Set(c, 0, 9000, 3000, 2, k.flags);
    ASSERT_EQ(p.Paint(true), 0);
    const int32_t inkEnding = p.Ink(0, 0, 1200, 1200), rightEnding = p.Ink(600, 0, 1200, 600);
    p.Set(c, 0, 9000, 3000, k.alignment, k.flags);
    ASSERT_EQ(p.Paint(true), 0);
    EXPECT_EQ(p.Ink(0, 0, 1200, 1200), inkEnding) << k.what;
    EXPECT_EQ(p.Ink(600, 0, 1200, 600), rightEnding) << k.what;
  }
}

// "Sample" in the test face at 64 units on a ring of outer radius 600:
// ascent 51, so glyph ink lies 15 to 51 units inside the outer circle,
// about 20 degrees of arc. Only the band where the arc runs takes ink.
TEST(CircTextPaint, GlyphsStandWhereTheArcRuns) {
  struct Case {
    const char* what;
    int32_t start;
    uint32_t flags;
    bool top, right, bottom;
  } cases[] = {
      {"centred on the top", 0, 0, true, false, false},
      {"centred on the right", 9000, 0, false, true, false},
      {"reversed, centred on the bottom", 18000, CIRC_REVERSED, false, false, true},
  };
  for (const Case& k : cases) {
    Ring p;
    CIRCTEXTSTR* c = p.Make(0, 0, 1200, 1200);
    ASSERT_NE(c, nullptr);
    p.Set(c, 0, 0, k.start, 1, k.flags);
    ASSERT_EQ(p.Paint(true), 0) << k.what;
    EXPECT_EQ(p.Ink(500, 0, 700, 70) > 100, k.top) << k.what;
    EXPECT_EQ(p.Ink(1130, 500, 1200, 700) > 100, k.right) << k.what;
    EXPECT_EQ(p.Ink(500, 1130, 700, 1200) > 100, k.bottom) << k.what;
    // Nothing inside the text band: the rest of the ring and the hole.
    EXPECT_EQ(p.Ink(100, 100, 1100, 1100), 0) << k.what;
  }
}

TEST(CircTextPaint, ABackgroundFillsTheRingAndLeavesTheHole) {
  Ring p;
  CIRCTEXTSTR* c = p.Make(0, 0, 1200, 1200);
  ASSERT_NE(c, nullptr);
  c->shade = SHADESTR{0, 1, 100, 100, 5, 7};  // solid red
  ASSERT_EQ(p.Paint(true), 0);
  EXPECT_EQ(p.At(600, 80), painttest::kRed);    // the ring below the text
  EXPECT_EQ(p.At(70, 600), painttest::kRed);
  EXPECT_EQ(p.At(600, 600), kWhite);            // the hole (inside diameter 1008)
  EXPECT_EQ(p.At(600, 1000), kWhite);
  EXPECT_EQ(p.At(20, 20), kWhite);              // the square's corner
}

// While the ring is dragged its text is drawn plainly (no shadow), a print
// keeps the shadow whatever the drag, and a hidden ring draws nothing.
TEST(CircTextPaint, DraggedRingsDropTheShadowAndHiddenOnesDrawNothing) {
  struct Case {
    const char* what;
    int32_t tracking;
    bool print;
    bool ink, shadow;
  } cases[] = {
      {"at rest", 0, false, true, true},
      {"resized by the mouse", 2, false, true, false},
      {"turned by the mouse", 4, false, true, false},
      {"printed while turned", 4, true, true, true},
      {"hidden", 0x100, false, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Ring p;
    CIRCTEXTSTR* c = p.Make(0, 0, 1200, 1200);
    ASSERT_NE(c, nullptr);
    c->attrs.shade2 = SHADESTR{0, 1, 100, 100, 5, 7};  // a solid red shadow
    c->attrs.values[2] = 40;
    c->attrs.values[3] = 40;
    c->attrs.trailing[1] = 255;  // opaque
    c->trackingDisplay = k.tracking;
    ASSERT_EQ(p.Paint(k.print), 0);
    int32_t red = 0;
    for (int32_t y = 0; y < 300; ++y)
      for (int32_t x = 300; x < 900; ++x) red += p.At(x, y) == painttest::kRed;
    EXPECT_EQ(p.Ink(0, 0, 1200, 1200) > 0, k.ink);
    EXPECT_EQ(red > 20, k.shadow) << red;
  }
}

// A drag draws the ring in draft with the glyphs measured by its first
// draft drawing; the next drag measures again. Here the text's format is
// doubled in place between two drags (as when a document's format tables
// are replaced, indexes kept): the second drag's glyphs must stand as a
// ring measured at the new size from the start does.
TEST(CircTextPaint, EachDragMeasuresItsGlyphsAfresh) {
  auto pixels = [](const Ring& p) {
    std::vector<COLORREF> all;
    for (int32_t y = 0; y < 1200; y += 2)
      for (int32_t x = 0; x < 1200; x += 2) all.push_back(p.At(x, y));
    return all;
  };
  auto doubled = [](Ring& p, CIRCTEXTSTR* c) {
    CHARFMTSTR& f = p.d->charFormats.entries[c->charFormat];
    f.size = static_cast<uint16_t>(f.size * 2);
    txtFreeFontCache(p.d);
  };
  auto drag = [](Ring& p, CIRCTEXTSTR* c) {
    c->trackingDisplay = int32_t{OT_RESIZED} | int32_t{OT_FIRST_DRAFT};
    EXPECT_EQ(p.Paint(false), 0);
    EXPECT_EQ(c->trackingDisplay, int32_t{OT_RESIZED}) << "the first draft drawing clears the mark";
    // Later drawings of the same drag have no mark and reuse the measure.
    EXPECT_EQ(p.Paint(false), 0);
  };
  Ring fresh;
  CIRCTEXTSTR* a = fresh.Make(0, 0, 1200, 1200);
  ASSERT_NE(a, nullptr);
  doubled(fresh, a);
  drag(fresh, a);
  const std::vector<COLORREF> expected = pixels(fresh);

  Ring changed;
  CIRCTEXTSTR* b = changed.Make(0, 0, 1200, 1200);
  ASSERT_NE(b, nullptr);
  drag(changed, b);
  const std::vector<COLORREF> before = pixels(changed);
  doubled(changed, b);
  drag(changed, b);
  EXPECT_NE(pixels(changed), before);
  EXPECT_TRUE(pixels(changed) == expected) << "the second drag drew with the first drag's glyph widths";
}

TEST(CircTextCharChange, AColourFillsTheGlyphsAndUnderlineIsNotTaken) {
  Ring p;
  CIRCTEXTSTR* c = p.Make(0, 0, 1200, 1200);
  ASSERT_NE(c, nullptr);
  CHARFMTSTR change;
  txtInitCharFormatMask(&change);
  change.color = 5;
  change.attributes = 7 | 0x10;  // bold, underlined
  change.mixed = static_cast<uint8_t>(change.mixed & ~(CFM_WEIGHT | CFM_UNDERLINE));
  change.superSize = 80;
  change.offset = -15;
  ASSERT_EQ(objApplyCharChangeToCircText(&p.view, c, &change), 1);
  const CHARFMTSTR& f = p.d->charFormats.entries[c->charFormat];
  EXPECT_EQ(f.color, 5);
  EXPECT_EQ(f.attributes & CF_WEIGHT, 7);
  EXPECT_EQ(f.attributes & CF_UNDERLINE, 0);
  EXPECT_EQ(f.superSize, 0);
  EXPECT_EQ(f.offset, 0);
  EXPECT_EQ(c->attrs.shade1.kind, 1);
  EXPECT_EQ(c->attrs.shade1.value1, 100);
  EXPECT_EQ(c->attrs.shade1.color1, 5);
}

// The selection's objects: a group's members take a change whether or not
// they are selected themselves; a frame given a colour takes it as its
// text fill; two rings of different sizes show a mixed size.
TEST(CircTextCharChange, SelectedObjectsGroupsAndMixedSummaries) {
  Ring p;
  CIRCTEXTSTR* a = p.Make(0, 0, 1200, 1200);
  CIRCTEXTSTR* b = p.Make(0, 0, 600, 600);
  ASSERT_TRUE(a && b);
  // b becomes the only member of a group that takes a's place in the list.
  b->next = nullptr;
  p.d->pages[0].firstObject = a;
  a->previous = nullptr;
  a->next = nullptr;
  auto* g = static_cast<GROUPSTR*>(objAllocate(p.d, OBJ_GROUP));
  ASSERT_NE(g, nullptr);
  g->firstMember = b;
  g->memberCount = 1;
  b->previous = g;
  b->page = 0;
  g->page = 0;
  a->next = g;
  g->previous = a;
  auto* frame = p.Add<TEXTFRAMESTR>(OBJ_TEXTFRAME, 0, 0, 600, 300);
  frame->state = OS_SELECTED;
  a->state = 0;
  g->state = OS_SELECTED;

  FMTSUMMARYSTR summary{};
  uint32_t validity = 0;
  ASSERT_EQ(txtCollectObjectCharFormats(p.d, &summary, g, -1, 1, &validity), 1);
  EXPECT_EQ(validity, 0x2Fu);
  EXPECT_EQ(summary.chars.size, 64);  // b alone: 600 / 20 raised to 64
  a->state = OS_SELECTED;
  validity = 0;
  summary = FMTSUMMARYSTR{};
  a->charFormat = static_cast<uint16_t>(txtAddCharFormat(p.d, &(p.d->charFormats.entries[0]), -1));
  CHARFMTSTR big = p.d->charFormats.entries[a->charFormat];
  big.size = 300;
  a->charFormat = static_cast<uint16_t>(txtAddCharFormat(p.d, &big, -1));
  ASSERT_EQ(txtCollectObjectCharFormats(p.d, &summary, a, -1, 1, &validity), 1);
  EXPECT_EQ(static_cast<uint16_t>(summary.chars.size), 0x8000u);

  CHARFMTSTR change;
  txtInitCharFormatMask(&change);
  change.color = 1;
  a->state = 0;
  ASSERT_EQ(txtApplyCharChangeToObjects(&p.view, p.d->pages[0].firstObject, -1, 1, &change, CHRESET_NONE, 0), 1);
  EXPECT_EQ(p.d->charFormats.entries[b->charFormat].color, 1);   // through the group
  EXPECT_NE(p.d->charFormats.entries[a->charFormat].color, 1);   // not selected
  EXPECT_EQ(frame->attrs.shade1.kind, 1);
  EXPECT_EQ(frame->attrs.shade1.color1, 1);
  EXPECT_EQ(frame->attrs.flags & 3, 1);
  // The reset commands leave a ring alone.
  txtInitCharFormatMask(&change);
  const uint16_t before = b->charFormat;
  ASSERT_EQ(txtApplyCharChangeToObjects(&p.view, g, -1, 1, &change, CHRESET_PARAGRAPH, 0), 1);
  EXPECT_EQ(b->charFormat, before);
}

// Rubber bands over a circular text, against a model: a selected object,
// and one with a background, is picked when the band reaches its ring; an
// unselected one without a background only where its text runs (here a
// quarter of the ring centred on the top, which the long text fills). The
// model samples the band's whole-unit points: one on the ring part picks
// the object for sure; none on the part grown by two units, within the
// band grown by two, leaves it for sure; bands in between are not counted.
TEST(CircTextRubberBand, TheRingOrTheTextsArcPicksTheObjectAsAModelSays) {
  struct Case {
    const char* what;
    bool selected;
    bool background;
    double halfArc;  // degrees each side of the top; 180 the whole ring
  } cases[] = {
      {"unselected, the text's arc", false, false, 45},
      {"selected, the whole ring", true, false, 180},
      {"with a background, the whole ring", false, true, 180},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Ring p;
    CIRCTEXTSTR* c = p.Make(0, 0, 1200, 1200);
    ASSERT_NE(c, nullptr);
    p.Set(c, 0, 9000, 0, 1, 0);
    c->text = gxCloneString(p.d->pools[0], u"A text much longer than a quarter of the ring can hold");
    if (k.background) c->shade = SHADESTR{0, 1, 100, 100, 5, 7};
    CIRCRING ring;
    objCircRing(c, &ring);
    ASSERT_GT(ring.inner, 100);
    auto onPart = [&](double x, double y, double grow) {
      const double dx = x - ring.cx, dy = y - ring.cy, d = std::hypot(dx, dy);
      if (d < ring.inner - grow || d > ring.outer + grow) return false;
      if (k.halfArc >= 180) return true;
      const double angle = std::fabs(std::atan2(dx, -dy)) * 180 / 3.14159265358979;  // from the top
      return angle <= k.halfArc + grow / ring.inner * 180 / 3.14159265358979;
    };
    auto any = [&](const RECT& r, double grow) {
      for (int32_t y = r.top; y <= r.bottom; ++y)
        for (int32_t x = r.left; x <= r.right; ++x)
          if (onPart(x, y, grow)) return true;
      return false;
    };
    // A fixed seed, then a fresh one each run (a failing fresh seed is
    // added to the fixed ones).
    for (const uint32_t seed : {uint32_t{11}, uint32_t(std::random_device{}())}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed);
      std::mt19937 rng(seed);
      auto in = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
      int32_t picked = 0, left = 0;
      for (int32_t round = 0; round < 2000; ++round) {
        const int32_t l = in(-60, 1240), t = in(-60, 1240);
        const RECT band{l, t, l + in(0, 60), t + in(0, 60)};
        const bool sure = any(band, 0);
        if (!sure && any(RECT{band.left - 2, band.top - 2, band.right + 2, band.bottom + 2}, 2)) continue;
        viewSelectAll(&p.view, 0);
        if (k.selected) c->state |= OS_SELECTED;
        ASSERT_EQ(objCircTextRingInRect(&p.view, c, &band) != 0, sure)
            << "band " << band.left << "," << band.top << "," << band.right << "," << band.bottom;
        if (!k.selected) {
          ASSERT_EQ(viewSelectInRect(&p.view, &band, 0), 1);
          ASSERT_EQ((c->state & OS_SELECTED) != 0, sure);
        }
        (sure ? picked : left) += 1;
      }
      EXPECT_GT(picked, 50);
      EXPECT_GT(left, 50);
    }
  }
}

// A rubber band dragged with the pointer tool over a circular text in a
// square box picks it only where the band reaches the part that counts:
// the text's arc (a quarter of the ring centred on the top), or the whole
// ring when the ring has a background. A band that holds a corner of the
// box, the hole, or the ring where no text runs picks nothing. Each press
// lies off the object, so that it starts a band.
TEST(CircTextRubberBand, ABandOverTheBoxPicksTheRingOnlyWhereItCounts) {
  struct Case {
    const char* what;
    bool background;
    RECT band;  // press at the first corner, release at the second
    bool picked;
  } cases[] = {
      {"a corner of the box", false, {20, 20, 200, 200}, false},
      {"the box's right edge touched beside the ring", false, {1180, 120, 1100, 220}, false},
      {"the text's arc at the top", false, {550, 20, 650, 160}, true},
      {"the hole", false, {450, 450, 750, 750}, false},
      {"the ring at the bottom, where no text runs", false, {550, 1180, 650, 1040}, false},
      {"the ring at the bottom, with a background", true, {550, 1180, 650, 1040}, true},
      {"the hole, with a background", true, {450, 450, 750, 750}, false},
      {"the whole box", false, {20, 20, 1180, 1180}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Ring p;
    // Centre (600, 600); the ring's outer radius 500, its hole's a little
    // over 400.
    CIRCTEXTSTR* c = p.Make(100, 100, 1100, 1100);
    ASSERT_NE(c, nullptr);
    p.Set(c, 0, 9000, 0, 1, 0);
    c->text = gxCloneString(p.d->pools[0], u"A text much longer than a quarter of the ring can hold");
    if (k.background) c->shade = SHADESTR{0, 1, 100, 100, 5, 7};
    CIRCRING ring;
    objCircRing(c, &ring);
    ASSERT_EQ(ring.cx, 600);
    ASSERT_EQ(ring.outer, 500);
    ASSERT_GT(ring.inner, 300);
    ASSERT_LT(ring.inner, 450);
    ASSERT_EQ(viewPointerDownAt(&p.view, k.band.left, k.band.top, 0, 0), 0);
    ASSERT_EQ(viewDragState()->trackingKind, TRACK_OBJECT);
    ASSERT_EQ(viewTrackState()->kind, DRAG_RUBBER_BAND) << "the press starts a band";
    viewPointerMoveAt(&p.view, k.band.right, k.band.bottom, 0);
    viewPointerUpAt(&p.view, k.band.right, k.band.bottom, 0);
    EXPECT_EQ((c->state & OS_SELECTED) != 0, k.picked);
    EXPECT_EQ(p.view.selectedCount, k.picked ? 1 : 0);
  }
}

}  // namespace
