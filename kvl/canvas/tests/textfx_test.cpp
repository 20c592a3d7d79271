// Text appearance sets: merging marked sets, the selection applier with
// groups, the shadow command's sets and how a frame's appearance draws.

#include <gtest/gtest.h>

#include <cstring>

#include "canvas/textfx.h"
#include "gxwin/gdi.h"
#include "painttest.h"

using namespace painttest;

namespace {

TEXTFXSTR Plain() {
  FRAMEATTRSTR a;
  winInitFrameSpec(&a);
  TEXTFXSTR fx;
  objTextFxFromRecord(&a, &fx);
  return fx;
}

TEXTFXSTR FrameFx(OBJECTSTR* o) {
  TEXTFXSTR fx{};
  objTextFxFromRecord(objTextFxRecord(o), &fx);
  return fx;
}

}  // namespace

TEST(TextFx, MergeCopiesOnlyUnmarkedFields) {
  struct Case {
    const char* name;
    void (*edit)(TEXTFXSTR*);
    void (*check)(const TEXTFXSTR& before, const TEXTFXSTR& after);
    int32_t result;
  };
  const Case cases[] = {
      {"all marked", [](TEXTFXSTR*) {},
       [](const TEXTFXSTR& b, const TEXTFXSTR& a) { EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0); }, 0},
      {"mode B only",
       [](TEXTFXSTR* s) { s->flags = (s->flags & ~TFX_MARK_B) | 0x0C | 0x03; },
       [](const TEXTFXSTR& b, const TEXTFXSTR& a) {
         EXPECT_EQ(a.flags & TFX_MODE_B, 0x0Cu);
         EXPECT_EQ(a.flags & TFX_MODE_A, b.flags & TFX_MODE_A);  // A stays marked
       },
       1},
      {"fill copied whole, second colour mark becomes 0",
       [](TEXTFXSTR* s) { s->textFill.kind = 3; },
       [](const TEXTFXSTR&, const TEXTFXSTR& a) {
         EXPECT_EQ(a.textFill.kind, 3);
         EXPECT_EQ(a.textFill.value1, 255);
         EXPECT_EQ(a.textFill.color1, 255);
         EXPECT_EQ(a.textFill.color2, 0);
       },
       1},
      {"offsets one by one",
       [](TEXTFXSTR* s) { s->shadowDy = -40; },
       [](const TEXTFXSTR& b, const TEXTFXSTR& a) {
         EXPECT_EQ(a.shadowDx, b.shadowDx);
         EXPECT_EQ(a.shadowDy, -40);
       },
       1},
      {"outline and opacity",
       [](TEXTFXSTR* s) {
         s->outlineWidth = 0;
         s->shadowOpacity = 0;
       },
       [](const TEXTFXSTR& b, const TEXTFXSTR& a) {
         EXPECT_EQ(a.outlineWidth, 0);
         EXPECT_EQ(a.shadowOpacity, 0);
         EXPECT_EQ(a.outlineColour, b.outlineColour);
         EXPECT_EQ(a.shadowValue, b.shadowValue);
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TEXTFXSTR set;
    objSetTextFxMixed(&set);
    c.edit(&set);
    TEXTFXSTR target = Plain();
    target.outlineWidth = 5;
    target.shadowOpacity = 99;
    const TEXTFXSTR before = target;
    EXPECT_EQ(objMergeTextFx(&target, &set), c.result);
    c.check(before, target);
  }
}

TEST(TextFx, ShadowCommandSets) {
  FRAMEATTRSTR a;
  winInitFrameSpec(&a);
  TEXTFXSTR fx;
  objTextFxFromRecord(&a, &fx);
  fx.shadowDx = 30;
  fx.shadowDy = -20;
  fx.shadowValue = 44;
  fx.shadowOpacity = 200;
  TEXTFXSTR on;
  objMakeShadowSet(1, &on);
  TEXTFXSTR lit = fx;
  ASSERT_EQ(objMergeTextFx(&lit, &on), 1);
  EXPECT_EQ(lit.shadowFill.kind, 1);
  EXPECT_EQ(lit.shadowFill.value1, 100);
  EXPECT_EQ(lit.shadowFill.color1, 0);
  EXPECT_EQ(lit.shadowOpacity, 128);
  EXPECT_EQ(lit.shadowDx, 30);
  EXPECT_EQ(lit.shadowDy, -20);
  EXPECT_EQ(lit.shadowValue, 44);
  TEXTFXSTR off;
  objMakeShadowSet(0, &off);
  ASSERT_EQ(objMergeTextFx(&lit, &off), 1);
  EXPECT_EQ(lit.shadowFill.kind, 0);
  EXPECT_EQ(lit.shadowFill.value1, 255);
  EXPECT_EQ(lit.shadowFill.color1, 255);
  EXPECT_EQ(lit.shadowFill.color2, 0);
  EXPECT_EQ(lit.shadowOpacity, 128);
  EXPECT_EQ(lit.shadowDx, 30);
  // The record keeps what the set holds, offsets in 16 bits.
  FRAMEATTRSTR back{};
  objTextFxToRecord(&lit, &back);
  TEXTFXSTR again;
  objTextFxFromRecord(&back, &again);
  EXPECT_EQ(std::memcmp(&again, &lit, sizeof lit), 0);
}

TEST(TextFx, NormaliseAndPlain) {
  TEXTFXSTR fx = Plain();
  TEXTFXSTR n;
  objNormaliseTextFx(&fx, &n, 1);
  EXPECT_EQ(n.flags & TFX_MODE_C, 0x10u);
  EXPECT_EQ(objTextFxIsPlain(&n, 1), 1);
  // Invisible glyphs get an outline of one unit in the fill's colour.
  fx.textFill.kind = 0;
  fx.textFill.color1 = 5;
  fx.flags |= TFX_MARK_C;
  objNormaliseTextFx(&fx, &n, 1);
  EXPECT_EQ(n.outlineWidth, 1);
  EXPECT_EQ(n.outlineColour, 5);
  EXPECT_EQ(n.flags & (TFX_MODE_C | TFX_MARK_C), 0x10u);
  EXPECT_EQ(objTextFxIsPlain(&n, 1), 0);
  // Mode A counts only where it is tested.
  fx = Plain();
  fx.flags = 2;
  EXPECT_EQ(objTextFxIsPlain(&fx, 1), 0);
  EXPECT_EQ(objTextFxIsPlain(&fx, 0), 1);
}

TEST(TextFx, ApplyToSelectionWithGroups) {
  Page page("pages 1200 600 100\npara : \n");
  // Front to back: picture, frame, group{frame, group{frame}}, frame.
  auto* last = page.Add<TEXTFRAMESTR>(OBJ_TEXTFRAME, 0, 0, 100, 100);
  auto* group = page.Add<GROUPSTR>(OBJ_GROUP, 0, 0, 500, 500);
  auto* frame = page.Add<TEXTFRAMESTR>(OBJ_TEXTFRAME, 0, 0, 100, 100);
  auto* picture = page.Add<PICTURESTR>(OBJ_PICTURE, 0, 0, 100, 100);
  // The group's members are off the page list.
  auto* m1 = static_cast<TEXTFRAMESTR*>(objAllocate(page.d, OBJ_TEXTFRAME));
  auto* inner = static_cast<GROUPSTR*>(objAllocate(page.d, OBJ_GROUP));
  auto* m2 = static_cast<TEXTFRAMESTR*>(objAllocate(page.d, OBJ_TEXTFRAME));
  for (TEXTFRAMESTR* m : {m1, m2}) winInitFrameSpec(&m->attrs);
  m1->next = inner;
  m1->flags = inner->flags = m2->flags = OF_GROUP_MEMBER;
  group->firstMember = m1;
  group->memberCount = 2;
  inner->firstMember = m2;
  inner->memberCount = 1;
  picture->state = frame->state = group->state = last->state = OS_SELECTED;
  page.view.currentPage = 0;
  TEXTFXSTR set;
  objMakeShadowSet(1, &set);
  // The picture counts against the limit: three visits end at the group.
  page.view.selectedCount = 3;
  ASSERT_EQ(objApplyTextFxSelection(&page.view, &set, 0), 1);
  EXPECT_EQ(FrameFx(frame).shadowFill.kind, 1);
  EXPECT_EQ(FrameFx(m1).shadowFill.kind, 1);
  EXPECT_EQ(FrameFx(m2).shadowFill.kind, 1);
  EXPECT_EQ(FrameFx(last).shadowFill.kind, 0);
  // No current object list.
  page.view.currentPage = 7;
  EXPECT_EQ(objApplyTextFxSelection(&page.view, &set, 0), 0);
}

// The shadow command and a set applied with its undo step change the
// selected frames even while the document keeps no undo store (the step is
// left out, the change is not refused); the command turns the shadow on
// and off again.
TEST(TextFx, ShadowCommandChangesTheSelection) {
  Page page("pages 1200 600 100\npara : \n");
  auto* frame = page.Add<TEXTFRAMESTR>(OBJ_TEXTFRAME, 0, 0, 100, 100);
  auto* other = page.Add<TEXTFRAMESTR>(OBJ_TEXTFRAME, 200, 0, 100, 100);
  frame->state = OS_SELECTED;
  page.view.currentPage = 0;
  page.view.selectedCount = 1;
  ASSERT_EQ(FrameFx(frame).shadowFill.kind, 0);
  EXPECT_EQ(objToggleShadow(&page.view, 1), 1);
  EXPECT_EQ(FrameFx(frame).shadowFill.kind, 1);
  EXPECT_EQ(FrameFx(frame).shadowOpacity, 128);
  EXPECT_EQ(FrameFx(other).shadowFill.kind, 0);  // not selected
  EXPECT_EQ(objToggleShadow(&page.view, 0), 1);
  EXPECT_EQ(FrameFx(frame).shadowFill.kind, 0);
  TEXTFXSTR set;
  objMakeShadowSet(1, &set);
  EXPECT_EQ(objApplyTextFxSelection(&page.view, &set, 1), 1);
  EXPECT_EQ(FrameFx(frame).shadowFill.kind, 1);
}

namespace {

// A frame of one line of the test face, drawn at 1200 pixels per inch.
struct FrameFixture {
  Page page{"area 1000 300\npara : AA\n", 1200, 600};
  TEXTFRAMESTR* frame;
  FrameFixture() {
    frame = page.Add<TEXTFRAMESTR>(OBJ_TEXTFRAME, 100, 100, 1000, 300);
    frame->store = page.store;
    page.store->owner = frame;
    gxSetMapMode(page.dc, GX_MM_TEXT);
  }
  void Set(const TEXTFXSTR& fx) { objTextFxToRecord(&fx, &frame->attrs); }
  int32_t Draw() { return objDrawTextFrame(page.d, &page.view, frame, 0, page.dc, 0); }
  // The first glyph's ink box in page pixels.
  void Ink(int32_t* l, int32_t* t, int32_t* r, int32_t* b) {
    const TEXTRUNSTR& run = LineRun(page.store, 0, 0);
    const int32_t base = 100 + run.y + (run.ascent & 0x7FFF);
    int32_t adv = 0;
    for (int32_t x = 100 + run.x; x < 1100 && page.At(x, base - 1) == kWhite; ++x) adv = x;
    *l = adv + 1;
    *r = *l;
    while (page.At(*r, base - 1) != kWhite) ++(*r);
    *b = base;
    *t = base - 1;
    while (page.At(*l + 1, *t - 1) != kWhite) --(*t);
  }
};

}  // namespace

TEST(TextFx, FrameWithoutFillIsOutlined) {
  FrameFixture plain;
  ASSERT_EQ(plain.Draw(), PAINT_DONE);
  int32_t l, t, r, b;
  plain.Ink(&l, &t, &r, &b);
  ASSERT_GT(r - l, 10);
  ASSERT_GT(b - t, 10);
  const int32_t cx = (l + r) / 2, cy = (t + b) / 2;
  EXPECT_EQ(plain.page.At(cx, cy), kBlack);

  FrameFixture hollow;
  TEXTFXSTR fx = Plain();
  fx.textFill.kind = 0;
  fx.textFill.color1 = 5;  // red
  hollow.Set(fx);
  ASSERT_EQ(hollow.Draw(), PAINT_DONE);
  EXPECT_EQ(hollow.page.At(cx, cy), kWhite);  // inside the glyph
  // The outline runs along the glyph's top edge.
  auto edge = [&](const Page& p, COLORREF c) { return p.At(cx, t - 1) == c || p.At(cx, t) == c; };
  EXPECT_TRUE(edge(hollow.page, kRed));
  // A text fill of value 0 leaves only what the outline draws.
  FrameFixture clear;
  fx = Plain();
  fx.textFill.value1 = 0;
  fx.outlineWidth = 2;
  fx.outlineColour = 1;  // blue
  clear.Set(fx);
  ASSERT_EQ(clear.Draw(), PAINT_DONE);
  EXPECT_EQ(clear.page.At(cx, cy), kWhite);
  EXPECT_TRUE(edge(clear.page, kBlue));
}

TEST(TextFx, FrameShadowAtItsOffsetAndOpacity) {
  FrameFixture plain;
  ASSERT_EQ(plain.Draw(), PAINT_DONE);
  int32_t l, t, r, b;
  plain.Ink(&l, &t, &r, &b);
  FrameFixture shaded;
  TEXTFXSTR fx = Plain();
  fx.shadowFill = SHADESTR{0, 1, 100, 100, 5, 7};  // solid red
  fx.shadowDx = 0;
  fx.shadowDy = 100;
  fx.shadowOpacity = 128;
  shaded.Set(fx);
  ASSERT_EQ(shaded.Draw(), PAINT_DONE);
  const int32_t cx = (l + r) / 2, cy = (t + b) / 2;
  EXPECT_EQ(shaded.page.At(cx, cy), kBlack);  // the glyph over its shadow
  // Below the glyph only the shadow falls: half red over white.
  const COLORREF half = shaded.page.At(cx, b + 90);
  EXPECT_EQ(half & 0xFF, 0xFFu);
  EXPECT_NEAR(static_cast<int>((half >> 16) & 0xFF), 127, 2);
  EXPECT_EQ(shaded.page.At(cx, b + 110), kWhite);
  // A shadow that is switched off draws nothing there.
  FrameFixture off;
  fx.shadowFill.kind = 0;
  off.Set(fx);
  ASSERT_EQ(off.Draw(), PAINT_DONE);
  EXPECT_EQ(off.page.At(cx, b + 90), kWhite);
}

// The appearance a circular text hands to the window library: nothing for
// a plain set (mode A not considered), else the fills, the outline pen and
// the shadow as descriptions in the colour table's own colours.
TEST(TextFx, DescribeForCircularText) {
  Page page("pages 1200 600 100\npara : a\n");
  const RECT bounds{10, 20, 300, 400};
  struct Case {
    const char* name;
    void (*edit)(TEXTFXSTR*);
    int32_t present;
    GXLOGBRUSH fill, shadow;
    GXLOGPEN outline;
  } cases[] = {
      {"plain", [](TEXTFXSTR*) {}, 0, {}, {}, {}},
      {"plain whatever mode A", [](TEXTFXSTR* s) { s->flags = (s->flags & ~3u) | 2u; }, 0, {}, {}, {}},
      {"red outline, no shadow",
       [](TEXTFXSTR* s) {
         s->outlineWidth = 12;
         s->outlineColour = 5;
       },
       1, {0, kBlack, 0, kWhite}, {1, 0, 0, 0}, {0, 12, 12, kRed}},
      {"blue shadow",
       [](TEXTFXSTR* s) {
         s->shadowFill = SHADESTR{0, 1, 100, 0, 1, 7};
         s->shadowDx = 30;
         s->shadowDy = -40;
         s->shadowOpacity = 128;
       },
       1, {0, kBlack, 0, kWhite}, {0, kBlue, 0, kWhite}, {5, 0, 0, kBlack}},
      {"no fill gets an outline in the fill's colour",
       [](TEXTFXSTR* s) {
         s->textFill.kind = 0;
         s->textFill.color1 = 5;
       },
       1, {1, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 1, kRed}},
      // White glyphs stay white: colour 7 is the table's, not the paper's.
      {"white fill", [](TEXTFXSTR* s) { s->textFill.color1 = 7; }, 1, {0, kWhite, 0, kWhite}, {1, 0, 0, 0},
       {5, 0, 0, kBlack}},
  };
  page.d->paperColour = 0x00FFFF;
  for (const auto& k : cases) {
    TEXTFXSTR fx = Plain();
    k.edit(&fx);
    GXCIRCTEXTFX out;
    std::memset(&out, 0xA5, sizeof out);
    objDescribeTextEffect(&page.view, &fx, &out, &bounds);
    EXPECT_EQ(out.present, k.present) << k.name;
    if (!k.present) {
      GXCIRCTEXTFX zero{};
      EXPECT_EQ(std::memcmp(&out, &zero, sizeof out), 0) << k.name;
      continue;
    }
    EXPECT_EQ(out.flags, fx.flags) << k.name;
    EXPECT_EQ(out.fill.style, k.fill.style) << k.name;
    if (k.fill.style == 0) {
      EXPECT_EQ(out.fill.colour, k.fill.colour) << k.name;
    }
    EXPECT_EQ(out.shadow.style, k.shadow.style) << k.name;
    if (k.shadow.style == 0) {
      EXPECT_EQ(out.shadow.colour, k.shadow.colour) << k.name;
    }
    EXPECT_EQ(out.outline.style, k.outline.style) << k.name;
    EXPECT_EQ(out.outline.width, k.outline.width) << k.name;
    if (k.outline.style == 0) {
      EXPECT_EQ(out.outline.colour, k.outline.colour) << k.name;
    }
    EXPECT_EQ(out.shadowDx, fx.shadowDx) << k.name;
    EXPECT_EQ(out.shadowDy, fx.shadowDy) << k.name;
    EXPECT_EQ(out.shadowOpacity, fx.shadowOpacity) << k.name;
    EXPECT_EQ(out.rect.left, 10) << k.name;
    EXPECT_EQ(out.rect.bottom, 400) << k.name;
  }
  // No set, or nowhere to write: nothing happens.
  GXCIRCTEXTFX out{};
  out.present = 3;
  objDescribeTextEffect(&page.view, nullptr, &out, &bounds);
  EXPECT_EQ(out.present, 0);
  TEXTFXSTR fx = Plain();
  objDescribeTextEffect(&page.view, &fx, nullptr, &bounds);
}
