// The text-frame properties dialog run from a script: margins written back
// with the border line widths, the shadow buttons within their reach,
// Make default into the document's defaults (and a new frame made from
// them), and the checks that refuse a frame off the design, wrong text
// margins and values out of range.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "doc/fmttables.h"
#include "doc/textfx.h"
#include "text/charsel.h"
#include "framedoc.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "text/framedlg.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/gdi.h"

extern const GXRESTABLE gxres_kvl;

namespace {

struct DialogRun {
  FrameDoc doc;
  TEXTFRAMESTR* f;
  std::vector<std::string> trace;
  DialogRun() {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    f = doc.Make(1000, 1000, 3000, 2000);
    doc.Type(f, "ab");
  }
  int32_t Run(const std::vector<std::string>& script) {
    gxScriptClear();
    for (const std::string& line : script) gxScriptAdd(line.c_str());
    gxTraceCapture(true);
    const int32_t r = txtFrameProperties(doc.d(), &doc.s.v, static_cast<OBJECTSTR*>(f), 1);
    trace = gxTraceLines();
    gxTraceCapture(false);
    gxScriptClear();
    return r;
  }
  bool Shown(const std::string& prefix) const {
    for (const std::string& l : trace)
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  }
};

TEST(FrameDialog, MarginsAndPlaceAreWrittenBackWithTheLineWidths) {
  DialogRun r;
  for (BORDERLINESTR& l : r.f->border.sides) l = BORDERLINESTR{1, 0, {17, 0, 0}};
  r.f->insets[0] = r.f->insets[1] = r.f->insets[2] = r.f->insets[3] = 17 + 60;
  // Unchanged: the text margins come back as they were, and the dialog
  // says nothing changed.
  ASSERT_EQ(r.Run({"dialog 2014: ok"}), 0);
  EXPECT_EQ(r.f->insets[0], 77);
  EXPECT_EQ(r.f->insets[3], 77);
  // Text margins as entered plus the lines; margins; the place.
  ASSERT_EQ(r.Run({"dialog 2014: set 4 200; set 6 100; set 8 40; set 0 1500; set 1 1200; ok"}), 1);
  EXPECT_EQ(r.f->insets[0], 217);
  EXPECT_EQ(r.f->insets[1], 117);
  EXPECT_EQ(r.f->marginLeft, 40);
  EXPECT_EQ(r.f->x + r.f->content.x, 1500);
  EXPECT_EQ(r.f->y + r.f->content.y, 1200);
  EXPECT_EQ(r.f->store->layout[0].marginLeft, 217);
  EXPECT_EQ(r.f->store->layout[0].left, 1500);
}

TEST(FrameDialog, ShadowButtonsMoveByEightWithinTheirReach) {
  struct Case {
    int presses;
    int command;
    int16_t dx, dy;
  };
  const Case cases[] = {
      {13, FDC_SHADOW_LEFT, -104, 0},  // thirteen presses reach -104, then stop
      {20, FDC_SHADOW_LEFT, -104, 0},
      {2, FDC_SHADOW_DOWN, 0, 16},
      {1, FDC_SHADOW_UP, 0, -8},
      {3, FDC_SHADOW_RIGHT, 24, 0},
  };
  for (const Case& c : cases) {
    DialogRun r;
    std::string step = "dialog 2014:";
    for (int i = 0; i < c.presses; ++i) step += " press " + std::to_string(c.command) + ";";
    ASSERT_EQ(r.Run({step + " ok"}), 1);
    EXPECT_EQ(static_cast<int16_t>(r.f->attrs.values[2]), c.dx) << c.presses << " x " << c.command;
    EXPECT_EQ(static_cast<int16_t>(r.f->attrs.values[3]), c.dy) << c.presses << " x " << c.command;
  }
  // Cancelled: the frame keeps its shadow where it was.
  DialogRun r;
  EXPECT_EQ(r.Run({"dialog 2014: press 107; cancel"}), 0);
  EXPECT_EQ(r.f->attrs.values[2], 0);
}

TEST(FrameDialog, MakeDefaultGivesNewFramesTheDialogsValues) {
  DialogRun r;
  ASSERT_EQ(r.Run({"dialog 2014: set 4 90; set 5 80; set 6 70; set 7 60; set 25 1; set 26 7; set 27 500; press 107; "
                   "press 69; cancel",
                   "box 2610 -> 6"}),
            0);
  EXPECT_TRUE(r.Shown("box 2610 "));
  DOCUMENTSTR* d = r.doc.d();
  EXPECT_EQ(d->frameInsets[0], 90 | (70 << 16));
  EXPECT_EQ(d->frameInsets[1], 80 | (60 << 16));
  EXPECT_EQ(d->frameWords[1], 7);
  EXPECT_EQ(d->frameWords[3], 500);
  // The defaults outlive the cancelled dialog, which left the frame alone.
  EXPECT_EQ(r.f->attrWords[FRAMEW_NAV], 0);
  TEXTFRAMESTR* made = r.doc.Make(4000, 1000, 5000, 2000);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->attrWords[FRAMEW_NAV], 7);
  EXPECT_EQ(made->attrWords[FRAMEW_MIN_WIDTH], 500);
  // Answered No, nothing changes.
  DialogRun n;
  n.Run({"dialog 2014: set 26 9; press 69; cancel", "box 2610 -> 7"});
  EXPECT_EQ(n.doc.d()->frameWords[1], 0);
}

// The two buttons for new frames' text: 91 edits the default character
// format of new frames in the Character dialog, 92 the default paragraph
// format in the Paragraph dialog's first page. Both change the document's
// default text-frame paragraph format at once, kept when the properties
// dialog is then cancelled, and leave the frame itself alone.
TEST(FrameDialog, TheNewFrameTextButtonsChangeTheDefaultsAtOnce) {
  DialogRun r;
  DOCUMENTSTR* d = r.doc.d();
  const uint16_t before = d->frameWords[7];
  const uint16_t own = r.f->store->first->paraFormat;
  ASSERT_EQ(r.Run({"dialog 2014: press 91; press 92; cancel", "dialog 2022: set 4 1; ok",
                   "dialog 2021: set 0 600; ok"}),
            0);
  EXPECT_TRUE(r.Shown("dialog 2022")) << "the Character dialog did not open";
  EXPECT_TRUE(r.Shown("dialog 2021")) << "the Paragraph dialog did not open";
  const uint16_t now = d->frameWords[7];
  EXPECT_NE(now, before);
  ASSERT_LT(now, d->paraFormats.count);
  const PARAFMTSTR& pf = d->paraFormats.entries[now];
  EXPECT_EQ(pf.values[0], 600);
  ASSERT_LT(pf.charFormat, d->charFormats.count);
  EXPECT_EQ(d->charFormats.entries[pf.charFormat].attributes & CF_WEIGHT, 7);
  EXPECT_EQ(r.f->store->first->paraFormat, own);
  // Cancelled inside, nothing changes.
  DialogRun c;
  const uint16_t kept = c.doc.d()->frameWords[7];
  c.Run({"dialog 2014: press 91; press 92; ok", "dialog 2022: set 4 1; cancel", "dialog 2021: set 0 600; cancel"});
  EXPECT_EQ(c.doc.d()->frameWords[7], kept);
}

TEST(FrameDialog, BadValuesAreRefusedWithTheirMessage) {
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"dialog 2014: set 0 20000; set 1 20000; ok", "box 2598 "},   // off the page
      {"dialog 2014: set 4 -5; ok", "box 2216 "},                  // a negative text margin
      {"dialog 2014: set 4 1500; set 5 501; ok", "box 2216 "},     // wider than the frame
  };
  for (const Case& c : cases) {
    DialogRun r;
    const int32_t x = r.f->x, width = r.f->width;
    const int16_t inset = r.f->insets[0];
    EXPECT_EQ(r.Run({c.script}), 0) << c.script;
    EXPECT_TRUE(r.Shown(c.message)) << c.script;
    EXPECT_EQ(r.f->x, x) << c.script;
    EXPECT_EQ(r.f->width, width) << c.script;
    EXPECT_EQ(r.f->insets[0], inset) << c.script;
  }
  // Left plus right equal to the width is taken.
  DialogRun r;
  EXPECT_EQ(r.Run({"dialog 2014: set 4 1500; set 5 500; ok"}), 1);
}

// Values past an item's range are kept to it, as the item's control keeps
// them: a rotation of 7 quarter turns is 3, a width of 0 is 1 unit, a
// navigation number past 16 bits is the largest.
TEST(FrameDialog, ValuesPastTheirRangeAreKeptToIt) {
  DialogRun r;
  ASSERT_EQ(r.Run({"dialog 2014: set 16 7; set 26 99999; set 2 0; ok"}), 1);
  EXPECT_EQ(r.f->rotation, 27000);
  EXPECT_EQ(r.f->attrWords[FRAMEW_NAV], 0x7FFF);
  EXPECT_EQ(r.f->content.width, 1);
  std::string why;
  EXPECT_TRUE(txtCheckEditInvariants(&r.doc.s.v, &why)) << why;
}

// Changing the rotation turns the frame about its centre: the place items
// move by half the change of the shown width and height (the frame shows
// 2000 x 1000 at 1000, 1000, centre 2000, 1500). Without the change
// notification (a value set alone) the place stays.
TEST(FrameDialog, ARotationChangeTurnsTheFrameAboutItsCentre) {
  struct Case {
    const char* what;
    const char* script;
    int32_t rotation, left, top, shownWidth, shownHeight;
  } cases[] = {
      {"a quarter turn", "dialog 2014: set 16 1; press 56; ok", 9000, 1500, 500, 1000, 2000},
      {"a half turn keeps the place", "dialog 2014: set 16 2; press 56; ok", 18000, 1000, 1000, 2000, 1000},
      {"three quarters", "dialog 2014: set 16 3; press 56; ok", 27000, 1500, 500, 1000, 2000},
      {"the value alone", "dialog 2014: set 16 1; ok", 9000, 1000, 1000, 1000, 2000},
  };
  for (const Case& k : cases) {
    DialogRun r;
    ASSERT_EQ(r.Run({k.script}), 1) << k.what;
    EXPECT_EQ(r.f->rotation, k.rotation) << k.what;
    EXPECT_EQ(r.f->x + r.f->marginLeft, k.left) << k.what;
    EXPECT_EQ(r.f->y + r.f->marginTop, k.top) << k.what;
    EXPECT_EQ(r.f->width - r.f->marginLeft - r.f->marginRight, k.shownWidth) << k.what;
    EXPECT_EQ(r.f->height - r.f->marginTop - r.f->marginBottom, k.shownHeight) << k.what;
  }
  // Turned and back: the frame is where it was, nothing changed.
  DialogRun r;
  ASSERT_EQ(r.Run({"dialog 2014: set 16 1; press 56; set 16 0; press 56; ok"}), 0);
  EXPECT_EQ(r.f->rotation, 0);
  EXPECT_EQ(r.f->x + r.f->marginLeft, 1000);
  EXPECT_EQ(r.f->y + r.f->marginTop, 1000);
}

// The highest column any line of the frame's text is set in.
int32_t LastColumn(const TEXTFRAMESTR* f) {
  int32_t column = -1;
  for (const PARAGRAPHSTR* p = f->store->first; p; p = p->next)
    for (int32_t i = 0; i < p->runCount; ++i) column = std::max(column, p->runs[i].entry >> TR_COLUMN_SHIFT);
  return column;
}

// The column page: more than one column starts a section format of the
// frame's own at its first paragraph and the text flows on into the next
// column; one column takes it away again and frees the entry. Fitting the
// width and columns exclude each other; mirrored alignment newly on aligns
// every paragraph by column.
TEST(FrameDialog, TheColumnPageSetsTheFramesColumns) {
  const struct {
    const char* what;
    std::vector<std::string> first, second;
    int32_t columns, gap, lastColumn, widthFit, alignment;
  } cases[] = {
      {"two columns", {"dialog 2014: set 108 2; set 109 200; ok"}, {}, 2, 200, 1, 0, 0},
      {"three columns", {"dialog 2014: set 108 3; set 109 100; ok"}, {}, 3, 100, 2, 0, 0},
      {"cancelled", {"dialog 2014: set 108 2; cancel"}, {}, 1, 0, 0, 0, 0},
      {"two, then back to one",
       {"dialog 2014: set 108 2; ok"},
       {"dialog 2014: set 108 1; ok"},
       1, 0, 0, 0, 0},
      {"width fitting gives way to two columns", {"dialog 2014: set 19 1; set 108 2; set 109 150; ok"}, {}, 2, 150, 1, 0, 0},
      {"two columns keep width fitting from being set", {"dialog 2014: set 108 2; set 109 150; set 19 1; ok"}, {}, 2, 150, 1, 0, 0},
      {"mirrored alignment aligns by column", {"dialog 2014: set 108 2; set 109 150; set 115 1; ok"}, {}, 2, 150, 1, 0, 4},
  };
  for (const auto& c : cases) {
    DialogRun r;
    std::string text;
    for (int32_t i = 0; i < 100; ++i) text += "ab ";
    r.doc.Type(r.f, text);
    ASSERT_EQ(LastColumn(r.f), 0) << c.what << ": one column holds the text as it was";
    const int32_t formatsBefore = r.doc.d()->sectionFormats.count;
    r.Run(c.first);
    const int32_t firstIndex = r.f->store->first->sectionFormat;
    if (!c.second.empty()) r.Run(c.second);
    r.doc.s.Run("layout");
    DOCUMENTSTR* d = r.doc.d();
    const PARAGRAPHSTR* first = r.f->store->first;
    if (c.columns == 1) {
      EXPECT_FALSE(first->flags & PF_SECTION) << c.what;
      EXPECT_EQ(first->sectionFormat, 0) << c.what;
      if (!c.second.empty()) {
        ASSERT_LT(firstIndex, d->sectionFormats.count) << c.what;
        EXPECT_TRUE(d->sectionFormats.entries[firstIndex].flags & SECT_FREE) << c.what << ": the old entry is freed";
      } else {
        EXPECT_EQ(d->sectionFormats.count, std::max(formatsBefore, 1)) << c.what;
      }
    } else {
      EXPECT_TRUE(first->flags & PF_SECTION) << c.what;
      ASSERT_GT(first->sectionFormat, 0) << c.what;
      ASSERT_LT(first->sectionFormat, d->sectionFormats.count) << c.what;
      const SECTIONFMTSTR& s = d->sectionFormats.entries[first->sectionFormat];
      EXPECT_EQ(s.columns, c.columns) << c.what;
      EXPECT_EQ(s.gap, c.gap) << c.what;
      for (const PARAGRAPHSTR* p = first; p; p = p->next) EXPECT_EQ(p->sectionFormat, first->sectionFormat) << c.what;
    }
    EXPECT_EQ(LastColumn(r.f), c.lastColumn) << c.what;
    EXPECT_EQ(r.f->widthMode & 7, c.widthFit) << c.what;
    const PARAFMTSTR& pf = d->paraFormats.entries[first->paraFormat];
    EXPECT_EQ(pf.flags & 7, c.alignment) << c.what;
  }
}

// The column page's height list begins with "Auto" (balanced columns) and
// "Page Height", then the presets; its Lines button edits the line
// between the columns.
TEST(FrameDialog, TheColumnPageListsNamedHeightsAndEditsTheSeparator) {
  const struct {
    const char* what;
    std::vector<std::string> script;
    int16_t height;
    bool balanced;
    uint8_t lineKind;
    uint16_t lineWidth;
  } cases[] = {
      // Balanced: the height the section had is kept for the layout.
      {"Auto", {"dialog 2014: set 108 2; pick 110 0; ok"}, 0, true, 0, 0},
      {"Page Height", {"dialog 2014: set 108 2; pick 110 1; ok"}, 0x7FFF, false, 0, 0},
      {"the third preset", {"dialog 2014: set 108 2; pick 110 4; ok"}, 3600, false, 0, 0},
      {"a height typed in", {"dialog 2014: set 108 2; set 110 1500; ok"}, 1500, false, 0, 0},
      {"a single line between the columns",
       {"dialog 2014: set 108 2; pick 110 1; press 214; ok", "dialog 2027: set 12 1; set 0 33; ok"}, 0x7FFF, false, 1,
       33},
      {"the Lines dialog cancelled",
       {"dialog 2014: set 108 2; pick 110 1; press 214; ok", "dialog 2027: set 12 1; set 0 33; cancel"}, 0x7FFF, false,
       0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DialogRun r;
    ASSERT_EQ(r.Run(c.script), 1);
    DOCUMENTSTR* d = r.doc.d();
    const PARAGRAPHSTR* first = r.f->store->first;
    ASSERT_GT(first->sectionFormat, 0);
    ASSERT_LT(first->sectionFormat, d->sectionFormats.count);
    const SECTIONFMTSTR& s = d->sectionFormats.entries[first->sectionFormat];
    EXPECT_EQ(s.columns, 2);
    if (!c.balanced) {
      EXPECT_EQ(s.height, c.height);
    }
    EXPECT_EQ((s.flags & SECT_BALANCED) != 0, c.balanced);
    EXPECT_EQ(s.separator.kind, c.lineKind);
    if (c.lineKind) {
      EXPECT_EQ(s.separator.width[0], c.lineWidth);
    }
  }
}

// The dark pixels (black glyphs) of the sample of the text appearance.
struct SampleLook {
  int32_t dark = 0, drawn = 0;
};
void ReadSample(uint32_t dialog, int32_t item, HDC dc, void* user) {
  if (dialog != TXT_FRAME_DIALOG || item != FDI_SAMPLE) return;
  auto* look = static_cast<SampleLook*>(user);
  *look = SampleLook{};
  look->drawn = 1;
  int32_t w = 0, h = 0, stride = 0;
  const uint8_t* px = gxGetDCImage(dc, &w, &h, &stride);
  if (!px) return;
  // Inside the frame line.
  for (int32_t y = 2; y < h - 2; ++y)
    for (int32_t x = 2; x < w - 2; ++x) {
      const uint8_t* p = px + y * stride + x * 4;
      if (p[0] < 64 && p[1] < 64 && p[2] < 64) ++look->dark;
    }
}

// The sample draws the sample text of its item (black text of a new frame)
// inside its frame line.
TEST(FrameDialog, TheSampleShowsTheSampleText) {
  DialogRun r;
  SampleLook look;
  gxTestSetDrawnItemHook(ReadSample, &look);
  r.Run({"dialog 2014: cancel"});
  gxTestSetDrawnItemHook(nullptr, nullptr);
  ASSERT_EQ(look.drawn, 1);
  EXPECT_GT(look.dark, 30);
}

// The colour of all of a frame's characters, 255 when they differ.
int32_t TextColour(TEXTFRAMESTR* f) {
  CHARFMTSTR summary{};
  txtCollectStoreCharFormats(f->store, &summary, 1, 0);
  return summary.color;
}

// Gives the frame's characters one colour, or the first one another.
void ColourText(DialogRun& r, uint8_t colour, uint8_t firstColour) {
  CHARFMTSTR change;
  txtInitCharFormatMask(&change);
  change.color = colour;
  txtApplyCharChangeToStore(&r.doc.s.v, r.f->store, &change, 0, 0);
  if (firstColour == colour) return;
  change.color = firstColour;
  TEXTPOSSTR from{}, to{};
  from.paragraph = to.paragraph = r.f->store->first;
  to.offset = 1;
  txtApplyCharChangeToRange(r.doc.d(), r.f->store, &from, &to, &change, 0, 0);
}

TEST(FrameDialog, TheTextFillButtonSetsTheTextColourThroughItsLinkedColours) {
  // The text fill starts as a blend of colours 2 and 3 with nothing
  // linked; the text is colour 1 (or its first character colour 6).
  const struct {
    const char* what;
    uint8_t firstColour;  // 1: all of the text is colour 1
    std::vector<std::string> script;
    int32_t result;
    int32_t textColour;  // 255: the characters keep their different colours
    uint16_t modeA;
    SHADESTR fill;
  } cases[] = {
      {"the second colour linked and a new one chosen there", 1,
       {"dialog 2014: press 101; ok", "dialog 2031: set 6 1; set 1 5; ok"}, 1, 5, 2, {0, 240, 100, 100, 2, 3}},
      {"the first colour linked and a new one chosen", 1,
       {"dialog 2014: press 101; ok", "dialog 2031: set 5 1; set 0 6; ok"}, 1, 6, 1, {0, 240, 100, 100, 2, 3}},
      {"linked but left as the text's colour", 1, {"dialog 2014: press 101; ok", "dialog 2031: set 6 1; ok"}, 1, 1,
       2, {0, 240, 100, 100, 2, 3}},
      {"an unlinked colour changes only the fill", 1, {"dialog 2014: press 101; ok", "dialog 2031: set 1 5; ok"}, 1,
       1, 0, {0, 240, 100, 100, 2, 5}},
      {"the Shades dialog cancelled", 1, {"dialog 2014: press 101; ok", "dialog 2031: set 6 1; set 1 5; cancel"}, 0,
       1, 0, {0, 240, 100, 100, 2, 3}},
      {"the frame dialog cancelled", 1, {"dialog 2014: press 101; cancel", "dialog 2031: set 6 1; set 1 5; ok"}, 0, 1,
       0, {0, 240, 100, 100, 2, 3}},
      {"text of two colours, linked but untouched, keeps both", 6,
       {"dialog 2014: press 101; ok", "dialog 2031: set 6 1; ok"}, 1, 255, 2, {0, 240, 100, 100, 2, 3}},
      {"text of two colours takes the one chosen", 6,
       {"dialog 2014: press 101; ok", "dialog 2031: set 6 1; set 1 4; ok"}, 1, 4, 2, {0, 240, 100, 100, 2, 3}},
  };
  for (const auto& c : cases) {
    DialogRun r;
    ColourText(r, 1, c.firstColour);
    r.f->attrs.shade1 = SHADESTR{0, 240, 100, 100, 2, 3};
    r.f->attrs.flags = TFX_MARK_A;
    EXPECT_EQ(r.Run(c.script), c.result) << c.what;
    EXPECT_EQ(gxScriptUnscripted(), 0) << c.what;
    EXPECT_EQ(TextColour(r.f), c.textColour) << c.what;
    if (c.result) {
      EXPECT_EQ(r.f->attrs.flags & TFX_MODE_A, c.modeA) << c.what;
      const bool shadesConfirmed = c.script[1].find("cancel") == std::string::npos;
      EXPECT_EQ((r.f->attrs.flags & TFX_MARK_A) != 0, !shadesConfirmed) << c.what << ": the mark goes with a choice";
    }
    const SHADESTR& f = r.f->attrs.shade1;
    EXPECT_EQ(f.kind, c.fill.kind) << c.what;
    EXPECT_EQ(f.color1, c.fill.color1) << c.what;
    EXPECT_EQ(f.color2, c.fill.color2) << c.what;
  }
}

TEST(FrameDialog, TheShadowColourButtonEditsTheShadowFill) {
  DialogRun r;
  r.f->attrs.shade2 = SHADESTR{0, 0, 100, 100, 0, 7};
  r.f->attrs.flags = TFX_MARK_B | TFX_MARK_A;
  ASSERT_EQ(r.Run({"dialog 2014: press 103; press 107; ok", "dialog 2031: set 0 4; ok"}), 1);
  EXPECT_EQ(r.f->attrs.shade2.kind, 1);
  EXPECT_EQ(r.f->attrs.shade2.color1, 4);
  EXPECT_EQ(r.f->attrs.flags, TFX_MARK_A) << "mode B taken, its mark cleared, the others kept";
  EXPECT_EQ(static_cast<int16_t>(r.f->attrs.values[2]), 8);
  // Cancelled, the shadow stays: nothing changed.
  ASSERT_EQ(r.Run({"dialog 2014: press 103; ok", "dialog 2031: set 0 6; cancel"}), 0);
  EXPECT_EQ(r.f->attrs.shade2.color1, 4);
}

TEST(FrameDialog, TheOutlineButtonEditsWidthColourAndTheFollowMode) {
  struct Case {
    const char* line;      // the line dialog's step
    uint16_t flagsBefore;  // the appearance's flag word as it opens
    uint16_t width, colour, flagsAfter;
  };
  const Case cases[] = {
      // Width and colour of the outline's own; mode C off, its mark cleared.
      {"dialog 2192: set 0 33; set 1 3; ok", TFX_MARK_C | TFX_MARK_A, 33, 3, TFX_MARK_A},
      // The outline set to follow the text's colour: its own colour kept.
      {"dialog 2192: set 0 16; set 10 1; ok", TFX_MARK_C, 16, 5, 0x10},
      // Following the text already, switched back to a colour of its own.
      {"dialog 2192: set 10 0; set 1 2; ok", 0x10, 8, 2, 0},
      // Cancelled: nothing changes.
      {"dialog 2192: set 0 40; cancel", TFX_MARK_C, 8, 5, TFX_MARK_C},
  };
  for (const Case& c : cases) {
    DialogRun r;
    r.f->attrs.values[0] = 5;
    r.f->attrs.values[1] = 8;
    r.f->attrs.flags = c.flagsBefore;
    const bool cancelled = std::string(c.line).find("cancel") != std::string::npos;
    ASSERT_EQ(r.Run({"dialog 2014: press 102; ok", c.line}), cancelled ? 0 : 1) << c.line;
    EXPECT_EQ(r.f->attrs.values[1], c.width) << c.line;
    EXPECT_EQ(r.f->attrs.values[0], c.colour) << c.line;
    EXPECT_EQ(r.f->attrs.flags, c.flagsAfter) << c.line;
    EXPECT_TRUE(r.Shown("dialog 2192: press") || r.Shown("dialog 2192 ")) << c.line;
  }
}

}  // namespace

namespace {

// The rectangle of items 0 to 3 shown turned by q quarters meets the area
// exactly when the rectangle it shows as (its sides exchanged for odd
// quarters) shares some area with it.
bool ShownMeets(const RECT& area, int64_t x, int64_t y, int64_t w, int64_t h, int32_t q) {
  const int64_t sw = (q & 1) ? h : w, sh = (q & 1) ? w : h;
  return x < area.right && x + sw > area.left && y < area.bottom && y + sh > area.top && sw > 0 && sh > 0;
}

}  // namespace

TEST(FrameDialog, TheOffDesignCheckTurnsTheFramesRectangle) {
  const RECT area{0, 0, 6000, 4000};
  GXGENDIALOGSTR items[TXT_FRAME_DIALOG_ITEMS] = {};
  const auto check = [&](int64_t x, int64_t y, int64_t w, int64_t h, int64_t q) {
    items[FDI_X].value = x;
    items[FDI_Y].value = y;
    items[FDI_WIDTH].value = w;
    items[FDI_HEIGHT].value = h;
    items[FDI_ROTATION].value = q;
    return txtValidateFramePlace(items, area, POINT{0, 0}) != 0;
  };
  const struct {
    const char* what;
    int64_t x, y, w, h, q;
    bool meets;
  } cases[] = {
      {"inside", 1000, 1000, 2000, 1000, 0, true},
      {"touching the right edge only", 6000, 1000, 2000, 1000, 0, false},
      {"overlapping the left edge by one unit", -1999, 1000, 2000, 1000, 0, true},
      {"a quarter turn shows it 1000 wide: off", -1000, 1000, 2000, 1000, 1, false},
      {"a quarter turn shows it 1000 wide: in", -999, 1000, 2000, 1000, 1, true},
      {"three quarters shows it 1000 high: in", 1000, -999, 1000, 2000, 3, true},
      {"three quarters shows it 1000 high: off", 1000, -1000, 1000, 2000, 3, false},
      {"half a turn keeps its sides", 5999, 3999, 2000, 1000, 2, true},
      {"below the area", 1000, 4000, 100, 100, 2, false},
  };
  for (const auto& c : cases) EXPECT_EQ(check(c.x, c.y, c.w, c.h, c.q), c.meets) << c.what;
  // Against the shown rectangle over random places, for a bounded time.
  uint32_t seed = 12345;
  const auto next = [&](int32_t range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(range));
  };
  for (int32_t i = 0; i < 20000; ++i) {
    const int64_t x = next(16000) - 8000, y = next(12000) - 6000, w = next(4000) + 1, h = next(4000) + 1;
    const int32_t q = next(4);
    ASSERT_EQ(check(x, y, w, h, q), ShownMeets(area, x, y, w, h, q)) << x << "," << y << " " << w << "x" << h << " q" << q;
  }
}

TEST(FrameDialog, TheAppearanceButtonsGetTheirHints) {
  DialogRun r;
  ASSERT_EQ(r.Run({"dialog 2014: hover 101; hover 103; hover 100; cancel"}), 0);
  // The mouse resting on a button shows its hint.
  for (const std::string line : {"dialog 2014: hover 101, tip \"Set text color\"",
                                 "dialog 2014: hover 103, tip \"Set drop shadow color\"", "dialog 2014: hover 100, no tip"})
    EXPECT_NE(std::find(r.trace.begin(), r.trace.end(), line), r.trace.end()) << line;
  const int32_t items[3] = {FDC_TEXT_FILL, FDC_TEXT_OUTLINE, FDC_SHADOW_COLOUR};
  const char16_t* texts[3] = {u"Set text color", u"Set text outline color", u"Set drop shadow color"};
  for (int32_t i = 0; i < 3; ++i) {
    const uint32_t id = txtFrameDialogHint(items[i]);
    EXPECT_EQ(id, 2584u + static_cast<uint32_t>(i));
    char16_t text[64] = {};
    gxLoadString(gxGetAppRes(), id, text, 64);
    EXPECT_EQ(std::u16string(text), texts[i]);
  }
  EXPECT_EQ(txtFrameDialogHint(100), 0u);
}

TEST(FrameDialog, StepsFollowTheDocumentsLengthUnits) {
  DialogRun r;
  const int32_t stepped[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 20, 22, 27, 28};
  const struct {
    int32_t first, second, step;
  } cases[] = {{1, 1, 1200}, {1, 2, 2400}, {3, 1, 400}, {0, 5, 1200}};
  for (const auto& c : cases) {
    int32_t count = 0;
    GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), TXT_FRAME_DIALOG, &count);
    ASSERT_TRUE(items);
    r.doc.d()->unitRatioDen = c.first;
    r.doc.d()->unitRatioNum = c.second;
    txtScaleFrameDialogSteps(r.doc.d(), items, count);
    for (int32_t i : stepped) EXPECT_EQ(items[i].unitFormat, c.step) << c.first << "/" << c.second << " item " << i;
    for (int32_t i : {12, 16, 26}) EXPECT_EQ(items[i].unitFormat, 0) << "item " << i << " has no unit";
    gxFreeDialogData(items, count);
  }
}

// Items a frame cannot take keep what the frame has, whatever the script
// puts into them: a frame pinned to its page is not turned, a group member
// keeps its place, size, margins, rotation and fitting.
TEST(FrameDialog, ItemsTheFrameCannotTakeAreKept) {
  const struct {
    const char* what;
    uint32_t flags;
    const char* script;
    int32_t left, width, rotation, widthMode, marginLeft, nav;
  } cases[] = {
      {"a free frame takes everything", 0, "dialog 2014: set 0 1500; set 2 2500; set 16 2; set 8 40; set 26 7; ok",
       1500, 2500, 18000, 0, 40, 7},
      {"pinned (0x1000): no turn", OF_TYPE_1000,
       "dialog 2014: set 0 1500; set 2 2500; set 16 2; set 8 40; set 26 7; ok", 1500, 2500, 0, 0, 40, 7},
      {"pinned (0x2000): no turn", OF_TYPE_2000, "dialog 2014: set 16 1; set 26 7; ok", 1000, 2000, 0, 0, 0, 7},
      {"a group member keeps place, size, margins, turn and fitting", OF_GROUP_MEMBER,
       "dialog 2014: set 0 1500; set 2 2500; set 16 2; set 8 40; set 19 1; set 26 7; ok", 1000, 2000, 0, 0, 0, 7},
  };
  for (const auto& c : cases) {
    DialogRun r;
    r.f->flags |= c.flags;
    ASSERT_EQ(r.Run({c.script}), 1) << c.what;
    EXPECT_EQ(r.f->x + r.f->content.x, c.left) << c.what;
    EXPECT_EQ(r.f->content.width, c.width) << c.what;
    EXPECT_EQ(r.f->rotation, c.rotation) << c.what;
    EXPECT_EQ(r.f->widthMode & 7, c.widthMode) << c.what;
    EXPECT_EQ(r.f->marginLeft, c.marginLeft) << c.what;
    EXPECT_EQ(r.f->attrWords[FRAMEW_NAV], c.nav) << c.what;
    r.f->flags &= ~c.flags;
  }
}

// On a page with a design cell (a 5575 x 4000 label at 200, 300) the place
// items count from the cell's origin, the size is held to the cell, and a
// frame moved off the cell is refused with the dialog shown again.
TEST(FrameDialog, PlaceAndSizeAreThoseOfTheDesign) {
  DialogRun r;
  DOCUMENTSTR* d = r.doc.d();
  d->cellOrigin[0] = d->cellOriginLessOffset[0] = 200;
  d->cellOrigin[1] = d->cellOriginLessOffset[1] = 300;
  d->cellExtent[0] = 5575;
  d->cellExtent[1] = 4000;
  // Counted from the origin: 800, 700 is where the frame is (so nothing
  // changed).
  ASSERT_EQ(r.Run({"dialog 2014: set 0 800; set 1 700; ok"}), 0);
  EXPECT_FALSE(r.Shown("box 2598 "));
  EXPECT_EQ(r.f->x + r.f->content.x, 1000);
  EXPECT_EQ(r.f->y + r.f->content.y, 1000);
  // Below the label: refused, shown again, and taken once back on it.
  ASSERT_EQ(r.Run({"dialog 2014: set 1 13000; ok", "dialog 2014: set 1 100; ok"}), 1);
  EXPECT_TRUE(r.Shown("box 2598 "));
  EXPECT_EQ(r.f->y + r.f->content.y, 400);
  // Off it and no one there to change it: as cancelled.
  EXPECT_EQ(r.Run({"dialog 2014: set 0 -4000; ok"}), 0);
  EXPECT_TRUE(r.Shown("box 2598 "));
  EXPECT_EQ(r.f->x + r.f->content.x, 1000);
  // No wider or higher than the label.
  ASSERT_EQ(r.Run({"dialog 2014: set 0 0; set 1 0; set 2 9000; set 3 9000; ok"}), 1);
  EXPECT_EQ(r.f->content.width, 5575);
  EXPECT_EQ(r.f->content.height, 4000);
  EXPECT_EQ(r.f->x + r.f->content.x, 200);
}

// The width and height are held to the design area (6000 x 6000 on the
// fixture's page), its sides exchanged for a turned frame.
TEST(FrameDialog, WidthAndHeightAreHeldToTheDesignArea) {
  DialogRun r;
  r.doc.d()->mainText->layout[0].bottom = r.doc.d()->mainText->layout[0].top + 5000;
  ASSERT_EQ(r.Run({"dialog 2014: set 0 0; set 1 0; set 2 9000; set 3 9000; ok"}), 1);
  EXPECT_EQ(r.f->content.width, 6000);
  EXPECT_EQ(r.f->content.height, 5000);
  ASSERT_EQ(r.Run({"dialog 2014: set 16 1; press 56; set 2 9000; set 3 9000; ok"}), 1);
  EXPECT_EQ(r.f->content.width, 5000) << "turned: the width runs down the area";
  EXPECT_EQ(r.f->content.height, 6000);
}

// On OK the text that flowed around the frame's old place flows back, also
// when the frame no longer takes part in wrapping: a second frame under it
// that wraps around the objects of its page.
TEST(FrameDialog, TheTextFlowsBackAroundTheFramesOldPlace) {
  const struct {
    const char* what;
    const char* script;
  } cases[] = {
      {"wrapping switched off", "dialog 2014: set 12 0; ok"},
      {"moved down the page", "dialog 2014: set 1 4500; ok"},
  };
  for (const auto& c : cases) {
    DialogRun r;
    r.f->flags = (r.f->flags & ~uint32_t{OF_WRAP_MASK}) | 1;
    TEXTFRAMESTR* under = r.doc.Make(0, 0, 6000, 4000);
    ASSERT_TRUE(under);
    under->flags |= OF_TYPE_8000;
    std::string words;
    for (int i = 0; i < 600; ++i) words += "word ";
    r.doc.Type(under, words);
    // Whether a line of the text under it crosses the frame's rectangle
    // (1000, 1000)-(3000, 2000).
    const auto crosses = [&]() {
      for (PARAGRAPHSTR* p = under->store->first; p; p = p->next)
        for (uint16_t q = 0; q < p->runCount; ++q) {
          const TEXTRUNSTR& run = p->runs[q];
          if (run.y >= 1000 && run.y < 2000 && run.left < 3000 && run.right > 1000) return true;
        }
      return false;
    };
    ASSERT_FALSE(crosses()) << c.what << ": the text flows around the frame";
    ASSERT_EQ(r.Run({c.script}), 1) << c.what;
    // What the idle layout does by the time the user looks: the stores
    // marked for it are laid out again.
    r.doc.s.Run("dump");
    EXPECT_TRUE(crosses()) << c.what << ": the text flows back into the frame's old place";
    std::string why;
    EXPECT_TRUE(txtCheckEditInvariants(&r.doc.s.v, &why)) << c.what << ": " << why;
  }
}
