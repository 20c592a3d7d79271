// The drop-shadow dialog run from scripts on a page of frames, a text
// effect, a circular text, a rectangle and a group: what each control
// writes into the selected objects' appearance, values held to their
// ranges, selections whose shadows differ, Cancel taking everything back
// and OK leaving one undo step.
#include "canvas/shadowdlg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "canvas/effect.h"
#include "canvas/objects.h"
#include "canvas/textfx.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "painttest.h"
#include "printing/measuring.h"
#include "text/charfmt.h"

extern const GXRESTABLE gxres_kvl;

namespace {

using painttest::Page;

// A page of 4800 x 2400 design units with the built-in test face, the
// undo store empty.
struct Board : Page {
  int32_t testFont = 0;
  Board() : Page("pages 4800 2400 0\npara : \n", 4800, 2400) {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    kvgdiTestListTestFont(TRUE);
    prnFontsChanged();
    view.dc = dc;
    view.toolMode = 5;
    view.currentPage = 0;
    DOCFONTSTR entry{};
    const std::u16string face = u"KV Test Fixed";
    face.copy(entry.face, face.size());
    testFont = txtAddFont(d, &entry);
    gxScriptClear();
    gxClearUndo(nullptr);
  }
  ~Board() {
    gxClearUndo(nullptr);
    kvgdiTestListTestFont(FALSE);
    prnFontsChanged();
    gxScriptClear();
  }
  TEXTFRAMESTR* Frame(int32_t x) { return Add<TEXTFRAMESTR>(OBJ_TEXTFRAME, x, 100, 400, 300); }
  TEXTEFFECTSTR* Effect(int32_t x) {
    const RECT r{x, 1000, x + 1200, 1600};
    TEXTEFFECTSTR* e = objCreateTextEffect(&view, &r, 0);
    if (!e) return nullptr;
    e->font = static_cast<uint16_t>(testFont);
    EXPECT_EQ(objLinkToPage(d, e, nullptr, 0, 0), 1);
    return e;
  }
  void Select(const std::vector<OBJECTSTR*>& objects) {
    view.selectedCount = 0;
    for (OBJECTSTR* o = d->pages[0].firstObject; o; o = o->next) o->state = 0;
    for (OBJECTSTR* o : objects) {
      o->state = OS_SELECTED;
      ++view.selectedCount;
    }
    view.currentObject = objects.empty() ? nullptr : objects.front();
  }
  // Runs the dialog answered by one script line; the line must be used.
  int32_t Run(const std::string& line) {
    EXPECT_TRUE(gxScriptAdd(line.c_str())) << line;
    const int32_t r = objShadowDialog(nullptr, &view);
    EXPECT_EQ(gxScriptPending(), 0u) << line;
    gxScriptClear();
    return r;
  }
  // The n-th object of the page's list (undo puts copies in the objects'
  // places, so objects are found again by place).
  OBJECTSTR* At(int32_t n) {
    OBJECTSTR* o = d->pages[0].firstObject;
    while (o && n-- > 0) o = o->next;
    return o;
  }
};

TEXTFXSTR Fx(OBJECTSTR* o) {
  TEXTFXSTR fx{};
  EXPECT_EQ(objGetObjectTextFx(o, &fx), 1);
  return fx;
}

// A shadow with every value the dialog edits.
void SetShadow(OBJECTSTR* o, int16_t opacity, uint16_t value, int32_t dx, int32_t dy, uint8_t colour, uint8_t kind) {
  TEXTFXSTR fx = Fx(o);
  fx.shadowOpacity = opacity;
  fx.shadowValue = value;
  fx.shadowDx = dx;
  fx.shadowDy = dy;
  fx.shadowFill = SHADESTR{0, kind, 100, 0, colour, 0};
  TEXTFXSTR set = fx;
  set.flags &= ~TFX_MARKS;
  ASSERT_GE(objMergeObjectTextFx(o, &set), 0);
}

// Every byte the object keeps of its appearance.
std::vector<uint8_t> Stored(OBJECTSTR* o) {
  const uint8_t* p = nullptr;
  size_t n = 0;
  if (o->type == OBJ_TEXTEFFECT) {
    p = reinterpret_cast<const uint8_t*>(&static_cast<TEXTEFFECTSTR*>(o)->appearance);
    n = sizeof(TEXTFXSTR);
  } else if (FRAMEATTRSTR* r = objTextFxRecord(o)) {
    p = reinterpret_cast<const uint8_t*>(r);
    n = sizeof(FRAMEATTRSTR);
  } else if (o->type == OBJ_RECTANGLE) {
    p = reinterpret_cast<const uint8_t*>(static_cast<SHAPEOBJSTR*>(o)) + sizeof(OBJECTSTR);
    n = sizeof(SHAPEOBJSTR) - sizeof(OBJECTSTR);
  }
  return std::vector<uint8_t>(p, p + n);
}

}  // namespace

TEST(ShadowDialog, PolarFormOfTheOffsets) {
  struct Case {
    int32_t dx, dy, distance, angle;
  };
  const Case toPolar[] = {
      {-10, 0, 10, 180}, {10, 0, 10, 0},   {0, -10, 10, 90}, {0, 10, 10, 270},
      {7, -7, 10, 45},   {0, 0, 0, 0},     {-3, 4, 5, 233},  {100, 1, 100, 359},
      {1000, 1, 1000, 0},  // 359.94 degrees round to a whole turn, shown as 0
  };
  for (const Case& c : toPolar) {
    int32_t distance = -1, angle = -1;
    shadowOffsetsToPolar(c.dx, c.dy, &distance, &angle);
    EXPECT_EQ(distance, c.distance) << c.dx << "," << c.dy;
    EXPECT_EQ(angle, c.angle) << c.dx << "," << c.dy;
  }
  const Case toOffsets[] = {
      {0, -30, 30, 90}, {-30, 0, 30, 180}, {0, 30, 30, 270}, {30, 0, 30, 360}, {21, -21, 30, 45}, {0, 0, 0, 123},
  };
  for (const Case& c : toOffsets) {
    int32_t dx = 99, dy = 99;
    shadowPolarToOffsets(c.distance, c.angle, &dx, &dy);
    EXPECT_EQ(dx, c.dx) << c.distance << " at " << c.angle;
    EXPECT_EQ(dy, c.dy) << c.distance << " at " << c.angle;
  }
}

// Two frames with one shadow (half opaque, value 30, 30 units to the right,
// colour 0, off): each script changes one thing, and OK leaves what both
// frames store. Opening applies the shared values at once and makes the
// shadow solid.
TEST(ShadowDialog, EachControlWritesTheSelectedShadows) {
  struct Case {
    const char* what;
    const char* script;
    uint8_t kind;
    int16_t opacity;
    uint16_t value;
    int32_t dx, dy;
    uint8_t colour;
  };
  const Case cases[] = {
      {"nothing touched", "dialog 2218: ok", 1, 128, 30, 30, 0, 0},
      {"opacity slider", "dialog 2218: set 6 80; ok", 1, 204, 30, 30, 0, 0},
      {"opacity typed", "dialog 2218: text 0 25; ok", 1, 64, 30, 30, 0, 0},
      {"second value", "dialog 2218: set 7 70; ok", 1, 128, 70, 30, 0, 0},
      {"angle 90", "dialog 2218: set 9 90; ok", 1, 128, 30, 0, -30, 0},
      {"distance and angle typed", "dialog 2218: set 8 50; text 3 180; ok", 1, 128, 30, -50, 0, 0},
      {"angle 45", "dialog 2218: text 3 45; ok", 1, 128, 30, 21, -21, 0},
      {"colour", "dialog 2218: set 4 5; ok", 1, 128, 30, 30, 0, 5},
      {"no shadow", "dialog 2218: set 5 1; ok", 0, 128, 30, 30, 0, 0},
      {"no shadow clicked", "dialog 2218: press 115; ok", 0, 128, 30, 30, 0, 0},
      {"no shadow clicked twice", "dialog 2218: press 115; press 115; ok", 1, 128, 30, 30, 0, 0},
      // Values outside a control's range are held to it; a text that is
      // no number and a colour the document lacks change nothing.
      {"opacity slider past its end", "dialog 2218: set 6 150; ok", 1, 255, 30, 30, 0, 0},
      {"distance typed past its end", "dialog 2218: text 2 500; ok", 1, 128, 30, 100, 0, 0},
      {"angle typed below 0", "dialog 2218: set 8 40; text 3 -20; ok", 1, 128, 30, 40, 0, 0},
      {"second value below 0", "dialog 2218: set 7 -5; ok", 1, 128, 0, 30, 0, 0},
      {"opacity not a number", "dialog 2218: text 0 half; ok", 1, 128, 30, 30, 0, 0},
      {"colour past the document's", "dialog 2218: set 4 300; ok", 1, 128, 30, 30, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board b;
    TEXTFRAMESTR* one = b.Frame(100);
    TEXTFRAMESTR* two = b.Frame(1000);
    TEXTFRAMESTR* other = b.Frame(2000);
    for (TEXTFRAMESTR* f : {one, two, other}) SetShadow(f, 128, 30, 30, 0, 0, 0);
    b.Select({one, two});
    const std::vector<uint8_t> untouched = Stored(other);
    ASSERT_EQ(b.Run(c.script), 1);
    for (OBJECTSTR* o : {b.At(1), b.At(2)}) {
      const TEXTFXSTR fx = Fx(o);
      EXPECT_EQ(fx.shadowFill.kind, c.kind);
      EXPECT_EQ(fx.shadowFill.value1, 100);
      EXPECT_EQ(fx.shadowFill.color1, c.colour);
      EXPECT_EQ(fx.shadowOpacity, c.opacity);
      EXPECT_EQ(fx.shadowValue, c.value);
      EXPECT_EQ(fx.shadowDx, c.dx);
      EXPECT_EQ(fx.shadowDy, c.dy);
      EXPECT_EQ(fx.flags & (TFX_MODE_B | TFX_MARK_B), 0u);
    }
    EXPECT_EQ(Stored(b.At(0)), untouched);  // not selected
  }
}

// Shadows that differ: a value the selected objects do not share is not
// applied, so each keeps its own; the others are.
TEST(ShadowDialog, ValuesTheSelectionDoesNotShareStayWithEachObject) {
  {
    SCOPED_TRACE("opacity and colour differ; the angle is set");
    Board b;
    TEXTFRAMESTR* one = b.Frame(100);
    TEXTFRAMESTR* two = b.Frame(1000);
    SetShadow(one, 128, 30, 30, 0, 3, 1);
    SetShadow(two, 64, 30, 30, 0, 4, 1);
    b.Select({one, two});
    ASSERT_EQ(b.Run("dialog 2218: set 9 270; ok"), 1);
    const TEXTFXSTR a = Fx(b.At(1)), c = Fx(b.At(0));
    EXPECT_EQ(a.shadowOpacity, 128);
    EXPECT_EQ(c.shadowOpacity, 64);
    EXPECT_EQ(a.shadowFill.color1, 3);
    EXPECT_EQ(c.shadowFill.color1, 4);
    for (const TEXTFXSTR& fx : {a, c}) {
      EXPECT_EQ(fx.shadowDx, 0);
      EXPECT_EQ(fx.shadowDy, 30);
      EXPECT_EQ(fx.shadowValue, 30);
    }
  }
  {
    SCOPED_TRACE("all five differ: untouched, nothing changes");
    Board b;
    TEXTFRAMESTR* one = b.Frame(100);
    TEXTFRAMESTR* two = b.Frame(1000);
    // (Colours count only where a shadow is cast: both shadows are on.)
    SetShadow(one, 128, 30, 30, 0, 3, 1);
    SetShadow(two, 64, 40, 0, 20, 4, 1);
    b.Select({one, two});
    const std::vector<uint8_t> first = Stored(one), second = Stored(two);
    ASSERT_EQ(b.Run("dialog 2218: ok"), 1);
    EXPECT_EQ(Stored(b.At(1)), first);
    EXPECT_EQ(Stored(b.At(0)), second);
  }
  {
    SCOPED_TRACE("distances differ: the angle alone applies distance 30");
    Board b;
    TEXTFRAMESTR* one = b.Frame(100);
    TEXTFRAMESTR* two = b.Frame(1000);
    SetShadow(one, 128, 30, 10, 0, 0, 1);
    SetShadow(two, 128, 30, 50, 0, 0, 1);
    b.Select({one, two});
    ASSERT_EQ(b.Run("dialog 2218: set 9 180; ok"), 1);
    for (OBJECTSTR* o : {b.At(0), b.At(1)}) {
      EXPECT_EQ(Fx(o).shadowDx, -30);
      EXPECT_EQ(Fx(o).shadowDy, 0);
    }
  }
}

// A frame, a text effect, a circular text, a rectangle and a group holding
// a frame, all selected: every text object takes the change, the group's
// member too, the rectangle none. Cancel puts every stored record back as
// it was and leaves nothing to undo or redo; OK is one undo step, and the
// step done again is the redo.
TEST(ShadowDialog, CancelRestoresEverythingAndOkIsOneStep) {
  Board b;
  auto* group = b.Add<GROUPSTR>(OBJ_GROUP, 3000, 100, 1000, 1000);
  auto* member = static_cast<TEXTFRAMESTR*>(objAllocate(b.d, OBJ_TEXTFRAME));
  winInitFrameSpec(&member->attrs);
  member->flags = OF_GROUP_MEMBER;
  member->x = 3000;
  member->y = 100;
  member->width = 400;
  member->height = 300;
  group->firstMember = member;
  group->memberCount = 1;
  b.Add<SHAPEOBJSTR>(OBJ_RECTANGLE, 2000, 100, 400, 400);
  auto* ring = b.Add<CIRCTEXTSTR>(OBJ_CIRCTEXT, 1000, 1000, 600, 600);
  winInitFrameSpec(&ring->attrs);
  TEXTEFFECTSTR* effect = b.Effect(2000);
  ASSERT_NE(effect, nullptr);
  b.Frame(100);
  // Front to back: frame, effect, ring, rectangle, group.
  std::vector<OBJECTSTR*> all;
  for (OBJECTSTR* o = b.d->pages[0].firstObject; o; o = o->next) all.push_back(o);
  ASSERT_EQ(all.size(), 5u);
  for (OBJECTSTR* o : {all[0], all[1], all[2]}) SetShadow(o, 128, 30, 30, 0, 0, 0);
  SetShadow(member, 128, 30, 30, 0, 0, 0);
  b.Select(all);
  std::vector<std::vector<uint8_t>> before;
  for (OBJECTSTR* o : all) before.push_back(Stored(o));
  const std::vector<uint8_t> memberBefore = Stored(member);

  ASSERT_EQ(b.Run("dialog 2218: set 6 100; set 9 90; set 8 60; set 4 2; cancel"), 0);
  for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(Stored(b.At(static_cast<int32_t>(i))), before[i]) << i;
  auto* groupAfter = static_cast<GROUPSTR*>(b.At(4));
  ASSERT_EQ(groupAfter->type, OBJ_GROUP);
  EXPECT_EQ(Stored(groupAfter->firstMember), memberBefore);
  EXPECT_EQ(gxGetNextUndo(nullptr), nullptr);

  // The same run confirmed.
  b.Select({b.At(0), b.At(1), b.At(2), b.At(3), b.At(4)});
  ASSERT_EQ(b.Run("dialog 2218: set 6 100; set 9 90; set 8 60; set 4 2; ok"), 1);
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    auto* g = static_cast<GROUPSTR*>(b.At(4));
    for (OBJECTSTR* o : {b.At(0), b.At(1), b.At(2), g->firstMember}) {
      const TEXTFXSTR fx = Fx(o);
      EXPECT_EQ(fx.shadowFill.kind, 1) << o->type;
      EXPECT_EQ(fx.shadowFill.color1, 2) << o->type;
      EXPECT_EQ(fx.shadowOpacity, 255) << o->type;
      EXPECT_EQ(fx.shadowDx, 0) << o->type;
      EXPECT_EQ(fx.shadowDy, -60) << o->type;
    }
    EXPECT_EQ(Stored(b.At(3)), before[3]);  // the rectangle
  };
  check("confirmed");
  ASSERT_NE(gxGetNextUndo(nullptr), nullptr);
  EXPECT_EQ(gxGetNextUndo(gxGetNextUndo(nullptr)), nullptr);  // one step
  ASSERT_EQ(gxUndo(nullptr), 1);
  for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(Stored(b.At(static_cast<int32_t>(i))), before[i]) << i;
  EXPECT_EQ(Stored(static_cast<GROUPSTR*>(b.At(4))->firstMember), memberBefore);
  ASSERT_EQ(gxUndo(nullptr), 1);
  check("redone");
}

// Selections the dialog has nothing to read from.
TEST(ShadowDialog, SelectionsWithoutShadows) {
  {
    SCOPED_TRACE("a rectangle alone: the dialog runs, the rectangle stays");
    Board b;
    auto* rect = b.Add<SHAPEOBJSTR>(OBJ_RECTANGLE, 100, 100, 400, 400);
    b.Select({rect});
    const std::vector<uint8_t> before = Stored(rect);
    ASSERT_EQ(b.Run("dialog 2218: set 6 70; set 9 90; ok"), 1);
    EXPECT_EQ(Stored(b.At(0)), before);
  }
  {
    SCOPED_TRACE("a group alone: its members take the values set, the angle missing becomes 45");
    Board b;
    auto* group = b.Add<GROUPSTR>(OBJ_GROUP, 100, 100, 1000, 1000);
    auto* member = static_cast<TEXTFRAMESTR*>(objAllocate(b.d, OBJ_TEXTFRAME));
    winInitFrameSpec(&member->attrs);
    member->flags = OF_GROUP_MEMBER;
    group->firstMember = member;
    group->memberCount = 1;
    b.Select({group});
    ASSERT_EQ(b.Run("dialog 2218: set 8 40; set 6 100; ok"), 1);
    const TEXTFXSTR fx = Fx(static_cast<GROUPSTR*>(b.At(0))->firstMember);
    EXPECT_EQ(fx.shadowFill.kind, 1);
    EXPECT_EQ(fx.shadowDx, 28);
    EXPECT_EQ(fx.shadowDy, -28);
    EXPECT_EQ(fx.shadowOpacity, 255);
  }
  {
    SCOPED_TRACE("nothing selected: no undo step, so no dialog");
    Board b;
    b.Frame(100);
    b.Select({});
    ASSERT_TRUE(gxScriptAdd("dialog 2218: ok"));
    EXPECT_EQ(objShadowDialog(nullptr, &b.view), 0);
    EXPECT_EQ(gxScriptPending(), 1u);
    gxScriptClear();
  }
}

// A selection whose only text objects sit inside groups gives the summary
// no appearance to read: the dialog has no values then, so opening it and
// pressing OK leaves the members' shadows as they were, and a control
// touched changes only its own value.
TEST(ShadowDialog, GroupedShadowsStayUntilAControlIsTouched) {
  struct Case {
    const char* script;
    int16_t opacity;
    uint16_t value;
    int32_t dx, dy;
    uint8_t colour;
  };
  const Case cases[] = {
      {"dialog 2218: ok", 200, 50, 20, -20, 3},
      {"dialog 2218: set 7 60; ok", 200, 60, 20, -20, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Board b;
    auto* group = b.Add<GROUPSTR>(OBJ_GROUP, 100, 100, 1000, 1000);
    auto* member = static_cast<TEXTFRAMESTR*>(objAllocate(b.d, OBJ_TEXTFRAME));
    winInitFrameSpec(&member->attrs);
    member->flags = OF_GROUP_MEMBER;
    group->firstMember = member;
    group->memberCount = 1;
    SetShadow(member, 200, 50, 20, -20, 3, 1);
    b.Select({group});
    ASSERT_EQ(b.Run(c.script), 1);
    const TEXTFXSTR fx = Fx(static_cast<GROUPSTR*>(b.At(0))->firstMember);
    EXPECT_EQ(fx.shadowFill.kind, 1);
    EXPECT_EQ(fx.shadowOpacity, c.opacity);
    EXPECT_EQ(fx.shadowValue, c.value);
    EXPECT_EQ(fx.shadowDx, c.dx);
    EXPECT_EQ(fx.shadowDy, c.dy);
    EXPECT_EQ(fx.shadowFill.color1, c.colour);
  }
}

// Opening the dialog on one frame and pressing OK writes back what the
// dialog shows: the opacity through whole percents and the offsets through
// a whole distance and a whole degree. Opacity: percent = alpha x 100 / 255
// and alpha = percent x 255 / 100, each rounded (half up). The offsets
// were worked by hand from dx = d cos a, dy = -d sin a.
TEST(ShadowDialog, OpeningWritesBackTheShownValues) {
  Board b;
  b.Frame(100);
  b.Select({b.At(0)});
  for (int32_t alpha = 0; alpha <= 255; ++alpha) {
    SCOPED_TRACE(alpha);
    SetShadow(b.At(0), static_cast<int16_t>(alpha), 30, 30, 0, 0, 1);
    ASSERT_EQ(b.Run("dialog 2218: ok"), 1);
    const int32_t percent = (alpha * 100 + 127) / 255;
    EXPECT_EQ(Fx(b.At(0)).shadowOpacity, (percent * 255 + 50) / 100);
  }
  struct Offsets {
    int32_t dx, dy, wroteDx, wroteDy;
  };
  const Offsets offsets[] = {
      {0, 0, 0, 0},       {10, 3, 10, 3}, {-7, -7, -7, -7}, {3, 4, 3, 4},   {1, -1, 1, -1},
      {2, 1, 2, 1},       {5, 1, 5, 1},   {50, 1, 50, 1},
      {100, 1, 100, 2},   // 100 at 359 degrees
      {200, 0, 200, 0},   // past the slider's end: the value stays as read
  };
  for (const Offsets& o : offsets) {
    SCOPED_TRACE(std::to_string(o.dx) + "," + std::to_string(o.dy));
    SetShadow(b.At(0), 128, 30, o.dx, o.dy, 0, 1);
    b.Select({b.At(0)});
    ASSERT_EQ(b.Run("dialog 2218: ok"), 1);
    EXPECT_EQ(Fx(b.At(0)).shadowDx, o.wroteDx);
    EXPECT_EQ(Fx(b.At(0)).shadowDy, o.wroteDy);
  }
}

// Scripts and callers that do not fit the dialog: unknown controls and
// items, a text for the colour list, extreme numbers, a procedure called
// with no dialog running, no view. Nothing breaks and the frame keeps a
// shadow inside the ranges.
TEST(ShadowDialog, DamagedInputIsRefusedOrHeld) {
  Board b;
  b.Frame(100);
  b.Select({b.At(0)});
  SetShadow(b.At(0), 128, 30, 30, 0, 0, 1);
  ASSERT_EQ(b.Run("dialog 2218: press 9999; press 102; press 113; set 99 1; text 4 x; set 9 -2147483648; "
                  "text 3 99999999999999999999; text 2 -; text 1 12x; ok"),
            1);
  const TEXTFXSTR fx = Fx(b.At(0));
  EXPECT_EQ(fx.shadowDx, 30);  // 30 at 360 degrees
  EXPECT_EQ(fx.shadowDy, 0);
  EXPECT_EQ(fx.shadowValue, 30);
  EXPECT_EQ(objShadowDialogProc(HWND(), GXDLG_ITEMCHANGED, 4, 0), 0);
  EXPECT_EQ(objShadowDialogProc(HWND(), 1140, 0, 0), 0);
  EXPECT_EQ(objShadowApply(HWND(), nullptr), 0);
  EXPECT_EQ(objShadowDialog(nullptr, nullptr), 0);
}
