// The format strips show bold, italic and the font and size of the
// selection, the indeterminate state for frames that differ, and the
// object controls (fill, line, shadow) of selected frames; a control is
// sent again only when its value changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "canvas/textfx.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/textfx.h"
#include "doc/view.h"
#include "framedoc.h"
#include "gxwin/gxtest.h"
#include "stripfixture.h"
#include "text/charsel.h"
#include "text/fmtstrip.h"

namespace {

// Two frames, "bold" typed bold into the first and "plain" into the second.
struct TwoFrames : FrameDoc {
  StripFixture strips;
  TEXTFRAMESTR* a;
  TEXTFRAMESTR* b;
  TwoFrames() {
    a = Make(1000, 1000, 3000, 2000);
    b = Make(4000, 1000, 5000, 2000);
    Type(a, "bold");
    s.Run("key home\nkey shift+end\ncommand 510");
    Type(b, "plain");
    // The objects tool with both frames selected.
    s.v.toolMode = 5;
    s.v.selectionMode = 3;
    s.v.currentPage = 0;
  }
  const TXTSTRIPSTATE& Refresh() {
    txtRefreshCharStrip(d(), &s.v);
    return *txtStripState();
  }
};

TEST(FormatStrips, SelectedFramesShowTheirStateOrMixed) {
  struct Row {
    const char* what;
    bool a, b;
    int32_t bold;
  };
  const Row rows[] = {
      {"a bold frame", true, false, 1},
      {"a plain frame", false, true, 0},
      {"a bold and a plain frame: indeterminate", true, true, -1},
  };
  for (const Row& r : rows) {
    TwoFrames t;
    t.a->state = r.a ? OS_SELECTED : 0;
    t.b->state = r.b ? OS_SELECTED : 0;
    txtForceStripUpdate();
    const TXTSTRIPSTATE& st = t.Refresh();
    EXPECT_EQ(StripFixture::State(21033), r.bold) << r.what;
    EXPECT_EQ(StripFixture::State(21034), 0) << r.what;
    EXPECT_EQ(StripFixture::State(21035), 0) << r.what;
    EXPECT_EQ(StripFixture::Text(21032), "6") << r.what;  // size 100 is 6 points
    EXPECT_EQ(st.objects.seen & FSEEN_SHADOW, FSEEN_SHADOW) << r.what;
  }
}

std::string Items(const TXTSIZELIST& list) {
  std::string out;
  for (int32_t i = 0; i < list.count; ++i) {
    if (i) out += ' ';
    for (const char16_t* u = list.items[i]; *u; ++u) out += static_cast<char>(*u);
  }
  return out;
}

const char* const kStandard = "6 8 9 10 11 12 13 14 15 16 18 24 36 48 72";

// The size box lists the standard sizes for the font shown (every face
// is an outline face) and selects the size shown; a mixed font lists the
// standard sizes and a mixed size selects nothing.
TEST(FormatStrips, TheSizeBoxListsTheSizesOfTheFont) {
  TwoFrames t;
  t.a->state = OS_SELECTED;
  txtForceStripUpdate();
  const TXTSTRIPSTATE& st = t.Refresh();
  EXPECT_EQ(StripFixture::Entries(21032), kStandard);
  EXPECT_EQ(StripFixture::Part(21032).selected, 0);  // 6 points
  EXPECT_EQ(StripFixture::Text(21032), "6");
  FMTSUMMARYSTR mixed = st.objects;
  mixed.chars.font = static_cast<int16_t>(0x8000);
  mixed.chars.size = static_cast<int16_t>(0x8000);
  txtUpdateCharStrip(t.d(), &mixed);
  EXPECT_EQ(StripFixture::Entries(21032), kStandard);
  EXPECT_EQ(StripFixture::Part(21032).selected, -1);
  EXPECT_EQ(StripFixture::Text(21032), "");
  EXPECT_EQ(StripFixture::Text(21031), "");
  EXPECT_EQ(StripFixture::Part(21031).selected, -1);
}

// The enumeration callback by font type: outline and device faces give
// the standard sizes once however often they are met; a raster device
// face its own height; a plain raster face nothing. A size whose text is
// already listed is not added again, and "1" is not taken for "10".
TEST(FormatStrips, SizeListsByFontType) {
  const struct {
    const char* what;
    int type;
    const char* items;
  } cases[] = {
      {"outline", GX_FONTTYPE_TRUETYPE, kStandard},
      {"device, not raster", GX_FONTTYPE_DEVICE, kStandard},
      {"raster device: its own height of 240 units", GX_FONTTYPE_DEVICE | GX_FONTTYPE_RASTER, "14"},
      {"raster", GX_FONTTYPE_RASTER, ""},
  };
  for (const auto& c : cases) {
    TXTSIZELIST list{};
    GXFONTSPEC font{};
    font.height = 240;
    EXPECT_EQ(txtEnumFontSizes(&font, nullptr, c.type, reinterpret_cast<LPARAM>(&list)), 1) << c.what;
    EXPECT_EQ(txtEnumFontSizes(&font, nullptr, c.type, reinterpret_cast<LPARAM>(&list)), 1) << c.what;
    EXPECT_EQ(Items(list), c.items) << c.what;
  }
  TXTSIZELIST list{};
  EXPECT_EQ(txtAddSizeItem(&list, 167), 1);   // 10 points
  EXPECT_EQ(txtAddSizeItem(&list, 17), 1);    // 1 point
  EXPECT_EQ(txtAddSizeItem(&list, 166), 0);   // 10 points again
  EXPECT_EQ(Items(list), "10 1");
}

TEST(FormatStrips, OnlyChangedControlsAreSentAgain) {
  TwoFrames t;
  t.a->state = OS_SELECTED;
  txtForceStripUpdate();
  t.Refresh();
  const uint32_t sent = txtStripState()->sends;
  t.Refresh();
  EXPECT_EQ(txtStripState()->sends, sent);  // nothing changed
  t.b->state = OS_SELECTED;
  t.Refresh();
  EXPECT_EQ(StripFixture::State(21033), -1);
  EXPECT_GT(txtStripState()->sends, sent);
}

// While the strips are switched off nothing reaches them and nothing is
// taken as shown: once they are back, the next refresh shows the selection
// as it is now, not as it was when they went.
TEST(FormatStrips, WhatChangedWhileTheStripsWereHiddenIsShownWhenTheyAreBack) {
  TwoFrames t;
  t.a->state = OS_SELECTED;
  txtForceStripUpdate();
  t.Refresh();
  ASSERT_EQ(StripFixture::State(21033), 1);
  const auto saved = docServices.controlStripsHidden;
  docServices.controlStripsHidden = [] { return int32_t{1}; };
  t.a->state = 0;
  t.b->state = OS_SELECTED;
  t.Refresh();
  EXPECT_EQ(StripFixture::State(21033), 1);  // hidden: nothing sent
  docServices.controlStripsHidden = saved;
  t.Refresh();
  EXPECT_EQ(StripFixture::State(21033), 0);
}

// Frames with different fills and border widths show those mixed; one
// with a shadow and one without show the shadow mixed.
TEST(FormatStrips, ObjectControlsMarkDifferingFramesMixed) {
  TwoFrames t;
  t.a->state = t.b->state = OS_SELECTED;
  t.a->border.shade = SHADESTR{0, 1, 100, 0, 5, 7};
  for (BORDERLINESTR& l : t.a->border.sides) l = BORDERLINESTR{1, 2, {33, 33, 33}};
  for (BORDERLINESTR& l : t.b->border.sides) l = BORDERLINESTR{1, 2, {17, 17, 17}};
  t.a->attrs.shade2.kind = 1;
  FMTSUMMARYSTR part;
  txtGetSelectionObjectAttributes(&t.s.v, &part);
  EXPECT_EQ(part.fillColour, 255);
  EXPECT_EQ(part.lineWidth, INT32_MIN);
  EXPECT_EQ(part.lineColour, 2);
  EXPECT_EQ(part.lineStyle, 1);
  EXPECT_EQ(part.shadow, -1);
  // The same on both: the values themselves.
  t.b->border.shade = t.a->border.shade;
  t.b->border = t.a->border;
  t.b->attrs.shade2.kind = 1;
  txtGetSelectionObjectAttributes(&t.s.v, &part);
  EXPECT_EQ(part.fillColour, 5);
  EXPECT_EQ(part.lineWidth, 3);
  EXPECT_EQ(part.shadow, 1);
}

}  // namespace

namespace {

// Object records of several types linked into page 0 as the selection, off
// the page's layout (page -1): a text frame, a rectangle, a text effect and
// a line. Transparency slots hold how clear each part is drawn (0 opaque,
// 255 fully clear).
struct ObjectStrip {
  FrameDoc doc;
  StripFixture strips;
  TEXTFRAMESTR frame{};
  SHAPEOBJSTR rect{};
  TEXTEFFECTSTR effect{};
  LINEOBJSTR line{};
  // Ten colours, so that the colour lists can show the ones chosen.
  GXCOLORTAB colours[10] = {};
  DOCTABLE<GXCOLORTAB> saved;
  ObjectStrip() {
    saved = doc.d()->colours;
    for (int32_t i = 0; i < 10; ++i) colours[i].name[0] = static_cast<char16_t>(u'a' + i);
    doc.d()->colours.entries = colours;
    doc.d()->colours.count = 10;
    frame.type = OBJ_TEXTFRAME;
    rect.type = OBJ_RECTANGLE;
    effect.type = OBJ_TEXTEFFECT;
    line.type = OBJ_LINE;
    line.colour = 2;
    line.word = 8;
    doc.s.v.active = 1;
  }
  void Select(std::vector<OBJECTSTR*> objects) {
    OBJECTSTR* prev = nullptr;
    doc.d()->pages[0].firstObject = objects.empty() ? nullptr : objects[0];
    for (OBJECTSTR* o : objects) {
      o->page = -1;
      o->state = OS_SELECTED;
      o->previous = prev;
      o->next = nullptr;
      if (prev) prev->next = o;
      prev = o;
    }
    doc.s.v.currentPage = 0;
    doc.s.v.selectedCount = static_cast<int32_t>(objects.size());
    doc.s.v.toolMode = 5;
  }
  ~ObjectStrip() { doc.d()->colours = saved; }
  // What the strip shows for a control: enabled, the number in a percent
  // box (-1 for an empty one), the button state of the shadow button, the
  // list choice (-1 none) and the list's count otherwise.
  static TXTSTRIPCONTROL Control(int32_t which) {
    static constexpr int32_t kItems[TXT_OBJ_CONTROLS] = {21066, 21065, 4049, 21071, 21067, 21072, 21068};
    const GXCTLPART p = StripFixture::Part(kItems[which]);
    TXTSTRIPCONTROL c{kItems[which], p.enabled, p.selected, p.count};
    if (which == TXT_OBJ_SHADOW) c.value = p.state;
    if (which == TXT_OBJ_FILL_ALPHA || which == TXT_OBJ_LINE_ALPHA) {
      std::string text = StripFixture::Text(kItems[which]);
      c.value = text.empty() ? -1 : std::stoi(text);
      EXPECT_TRUE(text.empty() || text.back() == '%') << text;
    }
    return c;
  }
};

// The transparency boxes and the text appearance over selections of the
// same, differing and no values: the percent shown is how clear the part
// is (an opaque one 0, a fully clear one 100), an empty box for differing
// values, a disabled one where no selected object has the part.
TEST(FormatStrips, ObjectTransparencyAndTextAppearanceOverSeveralObjects) {
  struct Row {
    const char* what;
    int16_t frameFill, frameLine, effectFill, effectLine, rectFill;
    std::vector<int> select;  // 0 frame, 1 rectangle, 2 effect, 3 line
    int32_t fillEnabled, fillPercent, lineEnabled, linePercent;
  };
  const Row rows[] = {
      {"nothing selected", 0, 0, 0, 0, 0, {}, 0, -1, 0, -1},
      {"a line has no transparency", 0, 0, 0, 0, 0, {3}, 0, -1, 0, -1},
      {"an opaque frame", 0, 0, 0, 0, 0, {0}, 1, 0, 1, 0},
      {"a fully clear effect", 0, 0, 255, 255, 0, {2}, 1, 100, 1, 100},
      {"frame and effect alike", 51, 102, 51, 102, 0, {0, 2}, 1, 20, 1, 40},
      {"frame and effect differ in the line", 51, 0, 51, 255, 0, {0, 2}, 1, 20, 1, -1},
      {"the rectangle's fill differs; it has no line slot", 51, 102, 51, 102, 0, {0, 1, 2}, 1, -1, 1, 40},
      {"a negative slot is drawn with t + 256", 0, 0, -128, 0, 0, {2}, 1, 50, 1, 0},
  };
  for (const Row& r : rows) {
    ObjectStrip t;
    t.frame.wordA = static_cast<uint16_t>(r.frameFill);
    t.frame.wordB = static_cast<uint16_t>(r.frameLine);
    t.effect.alpha[0] = r.effectFill;
    t.effect.alpha[1] = r.effectLine;
    t.rect.wordA = static_cast<uint16_t>(r.rectFill);
    OBJECTSTR* all[] = {&t.frame, &t.rect, &t.effect, &t.line};
    std::vector<OBJECTSTR*> chosen;
    for (int i : r.select) chosen.push_back(all[i]);
    t.Select(chosen);
    txtRefreshObjectStrip(t.doc.d(), &t.doc.s.v);
    const TXTSTRIPCONTROL& fill = t.Control(TXT_OBJ_FILL_ALPHA);
    const TXTSTRIPCONTROL& line = t.Control(TXT_OBJ_LINE_ALPHA);
    EXPECT_EQ(fill.item, 21066) << r.what;
    EXPECT_EQ(line.item, 21065) << r.what;
    EXPECT_EQ(fill.enabled, r.fillEnabled) << r.what;
    EXPECT_EQ(fill.value, r.fillPercent) << r.what;
    EXPECT_EQ(line.enabled, r.lineEnabled) << r.what;
    EXPECT_EQ(line.value, r.linePercent) << r.what;
    const FMTSUMMARYSTR& shown = txtStripState()->objects;
    const bool text = std::find(r.select.begin(), r.select.end(), 0) != r.select.end() ||
                      std::find(r.select.begin(), r.select.end(), 2) != r.select.end();
    EXPECT_EQ((shown.seen & FSEEN_TEXTFX) != 0, text) << r.what;
    EXPECT_EQ(t.Control(TXT_OBJ_SHADOW).enabled, text ? 1 : 0) << r.what;
    t.doc.d()->pages[0].firstObject = nullptr;
  }
}

// The text appearance of a frame and an effect: fields the two share keep
// their values, fields that differ take their marks, each mode its own.
TEST(FormatStrips, DifferingTextAppearanceFieldsAreMarked) {
  ObjectStrip t;
  TEXTFXSTR fx{};
  fx.flags = 0x01 | 0x04 | 0x10;
  fx.textFill = SHADESTR{0, 1, 100, 0, 3, 7};
  fx.shadowFill = SHADESTR{0, 1, 100, 0, 5, 7};
  fx.outlineColour = 4;
  fx.outlineWidth = 10;
  fx.shadowDx = 20;
  fx.shadowDy = 30;
  fx.shadowValue = 50;
  fx.shadowOpacity = 200;
  objTextFxToRecord(&fx, &t.frame.attrs);
  TEXTFXSTR other = fx;
  other.flags = 0x02 | 0x04 | 0x10;  // the first mode differs
  other.outlineWidth = 20;
  other.shadowDy = 31;
  t.effect.appearance = other;
  t.Select({&t.frame, &t.effect});
  FMTSUMMARYSTR part;
  txtGetSelectionObjectAttributes(&t.doc.s.v, &part);
  ASSERT_TRUE(part.seen & FSEEN_TEXTFX);
  const TEXTFXSTR& s = part.textFx;
  EXPECT_EQ(s.flags & TFX_MARKS, TFX_MARK_A);
  EXPECT_EQ(s.flags & (TFX_MODE_B | TFX_MODE_C), 0x04u | 0x10u);
  EXPECT_EQ(s.textFill.color1, 3);
  EXPECT_EQ(s.shadowFill.color1, 5);
  EXPECT_EQ(s.outlineColour, 4);
  EXPECT_EQ(s.outlineWidth, TFX_MIXED_SHORT);
  EXPECT_EQ(s.shadowDx, TFX_MIXED_OFFSET);
  EXPECT_EQ(s.shadowDy, TFX_MIXED_OFFSET);
  EXPECT_EQ(s.shadowValue, 50);
  EXPECT_EQ(s.shadowOpacity, 200);
  EXPECT_EQ(part.shadow, 1);
  // A third object without a shadow: the shadow and its fill are mixed.
  TEXTEFFECTSTR plain{};
  plain.type = OBJ_TEXTEFFECT;
  plain.appearance = fx;
  plain.appearance.shadowFill.kind = 0;
  t.Select({&t.frame, &t.effect, &plain});
  txtGetSelectionObjectAttributes(&t.doc.s.v, &part);
  EXPECT_EQ(part.shadow, -1);
  EXPECT_EQ(part.textFx.shadowFill.kind, 255);
  t.doc.d()->pages[0].firstObject = nullptr;
}

// What every object control shows for a selection, and that a control is
// sent again only when its value or seen state changed (unless forced).
TEST(FormatStrips, TheObjectControlsFollowTheSelection) {
  ObjectStrip t;
  t.rect.outline = BORDERLINESTR{1, 3, {33, 0, 0}};
  t.rect.fill = SHADESTR{0, 1, 100, 0, 6, 7};
  t.Select({&t.rect});
  txtRefreshObjectStrip(t.doc.d(), &t.doc.s.v);
  EXPECT_EQ(t.Control(TXT_OBJ_LINE_STYLE).items, 5);
  EXPECT_EQ(t.Control(TXT_OBJ_LINE_STYLE).value, 1);
  EXPECT_EQ(t.Control(TXT_OBJ_LINE_WIDTH).items, 8);
  EXPECT_EQ(t.Control(TXT_OBJ_LINE_WIDTH).value, 3);
  EXPECT_EQ(t.Control(TXT_OBJ_FILL_COLOUR).value, 6);
  EXPECT_EQ(t.Control(TXT_OBJ_LINE_COLOUR).value, 3);
  EXPECT_EQ(t.Control(TXT_OBJ_SHADOW).enabled, 0);
  // A line joins: its width differs (no choice), two widths no longer
  // agree; its colour differs; the style list keeps five styles.
  t.Select({&t.rect, &t.line});
  FMTSUMMARYSTR part;
  txtGetSelectionObjectAttributes(&t.doc.s.v, &part);
  const uint32_t before = txtObjectStripState()->sends;
  txtUpdateObjectStrip(t.doc.d(), &part, 0);
  EXPECT_EQ(t.Control(TXT_OBJ_LINE_WIDTH).value, -1);
  EXPECT_EQ(t.Control(TXT_OBJ_LINE_COLOUR).value, -1);  // mixed: no colour chosen
  EXPECT_EQ(t.Control(TXT_OBJ_LINE_STYLE).items, 5);
  // Sent: line width and line colour; the rest kept their values.
  EXPECT_EQ(txtObjectStripState()->sends, before + 2);
  txtUpdateObjectStrip(t.doc.d(), &part, 0);
  EXPECT_EQ(txtObjectStripState()->sends, before + 2);
  txtUpdateObjectStrip(t.doc.d(), &part, 1);
  EXPECT_EQ(txtObjectStripState()->sends, before + 2 + TXT_OBJ_CONTROLS);
  // The line alone: two styles, no fill.
  t.Select({&t.line});
  txtRefreshObjectStrip(t.doc.d(), &t.doc.s.v);
  EXPECT_EQ(t.Control(TXT_OBJ_LINE_STYLE).items, 2);
  EXPECT_EQ(t.Control(TXT_OBJ_FILL_COLOUR).enabled, 0);
  EXPECT_EQ(t.Control(TXT_OBJ_FILL_COLOUR).value, -1);
  // Another view than the active one refreshes nothing.
  t.doc.s.v.active = 0;
  const uint32_t sent = txtObjectStripState()->sends;
  t.Select({&t.rect});
  txtRefreshObjectStrip(t.doc.d(), &t.doc.s.v);
  EXPECT_EQ(txtObjectStripState()->sends, sent);
  t.doc.d()->pages[0].firstObject = nullptr;
}

}  // namespace

// A transparency box's drop-down, by hand from the resource's 48 x 22 box:
// three times as wide (144) and 5/3 of the 17-pixel scroll thumb high
// (28), centred across the box (48 to the left of it) at its top; a theme
// that gives "AlphaDropdownSize" (120 x 40) sets both, centred 36 to the
// left; a theme without that size is the same as none. The box itself
// keeps its size, and the drop-down follows it when the strip moves its
// parts.
TEST(StripAlphaDropdown, ThreeBoxesWideOrTheThemesSizeCentredOnTheBox) {
  struct Case {
    const char* what;
    const char16_t* theme;  // the strips' theme control, null: none
    bool themeSize;
    int32_t dx, width, height;
  } cases[] = {
      {"no theme", nullptr, false, -48, 144, 28},
      {"a theme with the size", u"ControlStrips", true, -36, 120, 40},
      {"a theme without it", u"ControlStrips", false, -48, 144, 28},
  };
  const intptr_t saved = mnControlStripThemeID;
  for (const Case& k : cases) {
    StripFixture strips;
    gxTestThemeMetric(nullptr, nullptr, 0, 0, 0, 0);
    if (k.themeSize) gxTestThemeMetric(u"ControlStrips", u"AlphaDropdownSize", 120, 40, 0, 0);
    mnControlStripThemeID = k.theme ? gxThemeAddControl(k.theme) : -1;
    // Set up twice, as the frame does when it makes and when it themes
    // the strips: the same rectangle.
    for (int32_t round = 0; round < 2; ++round) {
      txtSetupAlphaDropdown(strips.object, 21066);
      const GXCTLPART p = StripFixture::Part(21066);
      EXPECT_EQ(p.rect.right - p.rect.left, 48) << k.what;
      EXPECT_EQ(p.dropRect.left, p.rect.left + k.dx) << k.what << " " << round;
      EXPECT_EQ(p.dropRect.top, p.rect.top) << k.what;
      EXPECT_EQ(p.dropRect.right - p.dropRect.left, k.width) << k.what;
      EXPECT_EQ(p.dropRect.bottom - p.dropRect.top, k.height) << k.what;
      EXPECT_EQ(p.rangeLow, 0);
      EXPECT_EQ(p.rangeHigh, 100);
      EXPECT_EQ(std::u16string(p.format), u"%d%%");
    }
    const RECT margins{7, 5, 0, 0};
    gxSetStripMarginsRect(strips.object, &margins);
    const GXCTLPART moved = StripFixture::Part(21066);
    EXPECT_EQ(moved.rect.left, 7) << k.what;
    EXPECT_EQ(moved.dropRect.left, 7 + k.dx) << k.what;
    EXPECT_EQ(moved.dropRect.top, 5) << k.what;
  }
  gxTestThemeMetric(nullptr, nullptr, 0, 0, 0, 0);
  mnControlStripThemeID = saved;
}
