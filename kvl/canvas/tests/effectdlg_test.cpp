// The text effect dialog, its galleries and the line dialog, run from
// scripts: what opening shows, what OK writes back (and Cancel does not),
// the rotation that keeps the frame's centre, proportions, shadow nudges,
// the mode choice, the shape gallery over effect files built here, the
// style presets with their apply checks, undo through the properties
// command, and damaged input.
#include "canvas/effectdlg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "canvas/effect.h"
#include "canvas/objects.h"
#include "canvas/objservices.h"
#include "data/fieldcodes.h"
#include "data/playlist.h"
#include "doc/designrows.h"
#include "doc/layoutset.h"
#include "doc/fieldservices.h"
#include "gxmemman/pool.h"
#include "doc/effectservices.h"
#include "gxmemman/strings.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgitems.h"
#include "gxwin/dlgtips.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "painttest.h"
#include "printing/measuring.h"
#include "text/charfmt.h"

extern const GXRESTABLE gxres_kvl;

namespace {

using painttest::Page;

// A page of 4800 x 2400 design units with the built-in test face.
struct Board : Page {
  int32_t testFont = 0;
  std::vector<std::string> trace;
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
  }
  ~Board() {
    objSetEffectFolder(nullptr);
    kvgdiTestListTestFont(FALSE);
    prnFontsChanged();
    gxScriptClear();
  }
  // An effect with its frame at (x, y), w x h, on page 0.
  TEXTEFFECTSTR* Make(int32_t x, int32_t y, int32_t w, int32_t h) {
    const RECT r{x, y, x + w, y + h};
    TEXTEFFECTSTR* e = objCreateTextEffect(&view, &r, 0);
    if (!e) return nullptr;
    e->font = static_cast<uint16_t>(testFont);
    e->style = 4;
    EXPECT_EQ(objLinkToPage(d, e, nullptr, 0, 0), 1);
    return e;
  }
  int32_t Run(TEXTEFFECTSTR* e, const std::vector<std::string>& script) {
    for (const std::string& line : script) EXPECT_TRUE(gxScriptAdd(line.c_str())) << line;
    gxTraceCapture(true);
    const int32_t r = objTextEffectProperties(d, &view, e);
    trace = gxTraceLines();
    gxTraceCapture(false);
    EXPECT_EQ(gxScriptPending(), 0u);
    gxScriptClear();
    return r;
  }
  bool Shown(const std::string& prefix) const {
    for (const std::string& l : trace)
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  }
};

std::u16string Text(const TEXTEFFECTSTR* e) { return e->text ? std::u16string(e->text) : u""; }

// A click at a cell of a gallery drawn as w x h with cols x rows cells.
std::string Click(int item, int cell, int w, int h, int cols, int rows) {
  const int cw = w / cols, ch = h / rows;
  const int x = (cell % cols) * cw + cw / 2, y = (cell / cols) * ch + ch / 2;
  return "set " + std::to_string(item) + " " + std::to_string(x | (y << 16));
}
std::string ShapeClick(int cell) { return Click(EDI_SHAPES, cell, 320, 120, 4, 2); }
std::string StyleClick(int cell) { return Click(EDI_STYLES, cell, 300, 100, 5, 2); }

// ---------------------------------------------------------------------------

TEST(LineDialog, ScriptedRunsGiveWidthColourAndTheNoneChoice) {
  Board b;
  struct Case {
    const char* script;
    int16_t width;
    uint8_t colour;
    int32_t none;  // -1: the dialog without a none flag
    int32_t result;
    int16_t wantWidth;
    uint8_t wantColour;
    int32_t wantNone;
  };
  const Case cases[] = {
      {"dialog 2065: set 0 33; set 1 3; ok", 8, 7, -1, 1, 33, 3, -1},
      {"dialog 2065: press 16; ok", 8, 7, -1, 1, 25, 7, -1},  // the fourth sample: 25 units
      {"dialog 2065: press 13; ok", 8, 7, -1, 1, 0, 7, -1},
      {"dialog 2065: set 0 50; cancel", 8, 7, -1, 0, 8, 7, -1},
      // Past the ends: the width and the colour list keep to their ranges.
      {"dialog 2065: set 0 -40; set 1 900; ok", 8, 7, -1, 1, 0, 15, -1},
      // The none choice shows the colour for none and gives it back.
      {"dialog 2192: set 10 1; ok", 8, 3, 0, 1, 8, 5, 1},
      // Switched off again, the colour last chosen comes back.
      {"dialog 2192: set 1 4; set 10 1; set 10 0; ok", 8, 3, 0, 1, 8, 4, 0},
      {"dialog 2192: set 10 0; ok", 8, 3, 1, 1, 8, 3, 0},
  };
  for (const Case& c : cases) {
    gxScriptClear();
    gxScriptAdd(c.script);
    int16_t width = c.width;
    uint8_t colour = c.colour;
    int32_t none = c.none;
    const int32_t r = objLineDialog(nullptr, b.d, 2582, &width, &colour, c.none < 0 ? nullptr : &none, 5);
    EXPECT_EQ(r, c.result) << c.script;
    EXPECT_EQ(width, c.wantWidth) << c.script;
    EXPECT_EQ(colour, c.wantColour) << c.script;
    if (c.none >= 0) {
      EXPECT_EQ(none, c.wantNone) << c.script;
    }
  }
  EXPECT_EQ(std::u16string(objLineDialogLastTitle()), u"Text Outline");
}

// The running dialog carries the caller's title; a pressed sample checks
// its radio group and redraws the eight samples' frames: four 2-pixel
// strips along the edges of each 80 x 14 sample, nothing inside.
TEST(LineDialog, TheTitleAndAPressedSamplesFrames) {
  Board b;
  struct Seen {
    std::u16string title;
    std::vector<std::pair<int32_t, RECT>> invalid;
  } seen;
  gxTestSetDialogShownHook(
      [](uint32_t dialog, const GXGENDIALOGSTR*, int32_t, void* user) {
        char16_t title[80] = {};
        if (dialog == OBJ_LINE_DIALOG) GetWindowTextW(HWND(), title, 80);
        static_cast<Seen*>(user)->title = title;
      },
      &seen);
  gxTestSetDlgInvalidateHook(
      [](uint32_t dialog, int32_t control, const RECT* rect, void* user) {
        if (dialog == OBJ_LINE_DIALOG) static_cast<Seen*>(user)->invalid.push_back({control, *rect});
      },
      &seen);
  gxScriptClear();
  gxScriptAdd("dialog 2065: press 17; ok");
  int16_t width = 8;
  uint8_t colour = 1;
  EXPECT_EQ(objLineDialog(nullptr, b.d, 2582, &width, &colour, nullptr, 0), 1);
  gxTestSetDialogShownHook(nullptr, nullptr);
  gxTestSetDlgInvalidateHook(nullptr, nullptr);
  EXPECT_EQ(seen.title, u"Text Outline");
  EXPECT_EQ(width, 33);
  ASSERT_EQ(seen.invalid.size(), 32u);
  const RECT strips[4] = {{0, 0, 80, 2}, {0, 12, 80, 14}, {0, 0, 2, 14}, {78, 0, 80, 14}};
  for (size_t i = 0; i < seen.invalid.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen.invalid[i].first, LNC_FIRST_SAMPLE + static_cast<int32_t>(i / 4));
    const RECT& want = strips[i % 4];
    const RECT& got = seen.invalid[i].second;
    EXPECT_EQ(std::vector<int32_t>({got.left, got.top, got.right, got.bottom}),
              std::vector<int32_t>({want.left, want.top, want.right, want.bottom}));
  }
}

TEST(LineDialog, TheSampleOfTheWidthIsShownChosen) {
  Board b;
  struct Seen {
    std::vector<int> framed;
  } seen;
  // Each sample drawn: framed (chosen) or not, read from its corner pixel.
  gxTestSetDrawnItemHook(
      [](uint32_t dialog, int32_t item, HDC dc, void* user) {
        if (dialog != OBJ_LINE_DIALOG) return;
        auto* s = static_cast<Seen*>(user);
        if (s->framed.size() < 8) s->framed.resize(8, 0);
        s->framed[static_cast<size_t>(item - LNI_SAMPLE)] = gxGetPixel(dc, 0, 0) == 0 ? 1 : 0;
      },
      &seen);
  gxScriptAdd("dialog 2065: ok");
  int16_t width = 33;
  uint8_t colour = 0;
  objLineDialog(nullptr, b.d, 0, &width, &colour, nullptr, 0);
  gxTestSetDrawnItemHook(nullptr, nullptr);
  ASSERT_EQ(seen.framed.size(), 8u);
  EXPECT_EQ(seen.framed, (std::vector<int>{0, 0, 0, 0, 1, 0, 0, 0}));
}

// ---------------------------------------------------------------------------

TEST(EffectDialog, OkWritesTheItemsBackAndCancelLeavesTheEffect) {
  Board b;
  TEXTEFFECTSTR* e = b.Make(1000, 600, 2400, 1200);
  ASSERT_NE(e, nullptr);
  // Cancelled: nothing changes.
  const TEXTEFFECTSTR before = *e;
  EXPECT_EQ(b.Run(e, {"dialog 2062: text 0 Changed; set 8 36; set 13 3; cancel"}), 0);
  EXPECT_EQ(Text(e), u"Sample");
  EXPECT_EQ(e->size, before.size);
  EXPECT_EQ(e->alignment, before.alignment);
  // Confirmed: text, size, alignment, place, insets, margins, values,
  // shadow, wrap and proportions.
  ASSERT_EQ(b.Run(e, {"dialog 2062: text 0 Disc One; set 8 36; set 13 3; set 14 1500; set 15 700; set 16 2000; "
                      "set 17 1000; set 18 10; set 19 20; set 20 30; set 21 40; set 22 50; set 23 60; set 24 70; "
                      "set 25 80; set 29 1; set 30 3; set 31 2; set 32 4; set 33 -12; set 34 9; set 35 2; "
                      "set 46 1; ok"}),
            1);
  EXPECT_EQ(Text(e), u"Disc One");
  EXPECT_EQ(e->size, 600);  // 36 points
  EXPECT_EQ(e->alignment, 2);
  EXPECT_EQ(e->x + e->content.x, 1500);
  EXPECT_EQ(e->y + e->content.y, 700);
  EXPECT_EQ(e->content.width, 2000);
  EXPECT_EQ(e->content.height, 1000);
  EXPECT_EQ(std::vector<int>(e->insets, e->insets + 4), (std::vector<int>{10, 30, 20, 40}));
  EXPECT_EQ(e->marginLeft, 50);
  EXPECT_EQ(e->marginRight, 60);
  EXPECT_EQ(e->marginTop, 70);
  EXPECT_EQ(e->marginBottom, 80);
  EXPECT_EQ(std::vector<int>(e->values, e->values + 4), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(e->appearance.shadowDx, -12);
  EXPECT_EQ(e->appearance.shadowDy, 9);
  EXPECT_EQ(e->flags & OF_WRAP_MASK, 2u);
  EXPECT_NE(e->flags & 0x8000u, 0u);
  EXPECT_EQ(b.d->modified, 1);
}

TEST(EffectDialog, SizesShowInPointsAndEmptySizesOpenAtTwelve) {
  struct Case {
    uint16_t size;
    uint16_t after;  // what OK without changes stores
  };
  const Case cases[] = {{0, 200}, {300, 300}, {200, 200}, {1200, 1200}};
  for (const Case& c : cases) {
    Board b;
    TEXTEFFECTSTR* e = b.Make(1000, 600, 2400, 1200);
    e->size = c.size;
    ASSERT_EQ(b.Run(e, {"dialog 2062: ok"}), 1) << c.size;
    EXPECT_EQ(e->size, c.after) << c.size;
  }
}

TEST(EffectDialog, TurningTheFrameKeepsItsCentre) {
  Board b;
  TEXTEFFECTSTR* e = b.Make(1000, 1000, 2400, 1200);
  ASSERT_EQ(b.Run(e, {"dialog 2062: set 28 900; ok"}), 1);
  EXPECT_EQ(e->rotation, 9000);
  EXPECT_EQ(e->x + e->content.x, 2800);
  EXPECT_EQ(e->y + e->content.y, 400);
  // Turned back, the corner returns to where it was.
  ASSERT_EQ(b.Run(e, {"dialog 2062: set 28 0; ok"}), 1);
  EXPECT_EQ(e->rotation, 0);
  EXPECT_NEAR(e->x + e->content.x, 1000, 1);
  EXPECT_NEAR(e->y + e->content.y, 1000, 1);
}

// Any turn of any frame keeps the frame's centre: the centre of the frame
// turned about its top-left corner by the old angle is, within rounding,
// the centre of the moved frame turned by the new angle. The item holds
// tenths of a degree and wraps at a full turn.
TEST(EffectDialog, EveryTurnKeepsTheCentreOfTheFrame) {
  for (const uint32_t seed : {uint32_t{7}, uint32_t{60}, uint32_t(std::random_device{}())}) {
    std::printf("EveryTurnKeepsTheCentreOfTheFrame seed %u\n", seed);
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    for (int round = 0; round < 500; ++round) {
      EFFECTDLGSTR s{};
      GXGENDIALOGSTR items[EDI_COUNT]{};
      s.pageRect = {std::uniform_int_distribution<int32_t>(-500, 500)(rng), std::uniform_int_distribution<int32_t>(-500, 500)(rng), 0, 0};
      s.origin = {std::uniform_int_distribution<int32_t>(-300, 300)(rng), std::uniform_int_distribution<int32_t>(-300, 300)(rng)};
      s.rotation = std::uniform_int_distribution<int32_t>(0, 35999)(rng);
      const int32_t x = std::uniform_int_distribution<int32_t>(-2000, 9000)(rng);
      const int32_t y = std::uniform_int_distribution<int32_t>(-2000, 9000)(rng);
      const int32_t w = std::uniform_int_distribution<int32_t>(1, 8000)(rng);
      const int32_t h = std::uniform_int_distribution<int32_t>(1, 8000)(rng);
      const int32_t tenths = std::uniform_int_distribution<int32_t>(0, 7199)(rng);
      items[EDI_X].value = x;
      items[EDI_Y].value = y;
      items[EDI_WIDTH].value = w;
      items[EDI_HEIGHT].value = h;
      items[EDI_ROTATION].value = tenths;
      const int32_t a = s.rotation, b = tenths * 10 % 36000;
      objEffectItemsToState(items, &s);
      ASSERT_EQ(s.rotation, b) << "item " << tenths;
      ASSERT_EQ(s.frameWidth, w);
      ASSERT_EQ(s.frameHeight, h);
      const double ox = x + s.pageRect.left + s.origin.x, oy = y + s.pageRect.top + s.origin.y;
      const auto centre = [&](double cx, double cy, int32_t angle, double* px, double* py) {
        const double t = angle * 3.14159265358979 / 18000;
        *px = cx + w / 2.0 * std::cos(t) - h / 2.0 * std::sin(t);
        *py = cy + w / 2.0 * std::sin(t) + h / 2.0 * std::cos(t);
      };
      double bx, by, ax, ay;
      centre(ox, oy, a, &bx, &by);
      centre(s.frameX, s.frameY, b, &ax, &ay);
      ASSERT_NEAR(ax, bx, 1.5) << "frame " << x << "," << y << " " << w << "x" << h << " turned " << a << " -> " << b;
      ASSERT_NEAR(ay, by, 1.5) << "frame " << x << "," << y << " " << w << "x" << h << " turned " << a << " -> " << b;
    }
  }
}

TEST(EffectDialog, KeptProportionsAndTheShadowNudges) {
  struct Case {
    const char* script;
    int32_t width, height, dx, dy;
  };
  const Case cases[] = {
      {"set 46 1; set 16 3000", 3000, 3000, 30, 0},
      {"set 46 1; set 17 900", 900, 900, 30, 0},
      {"set 16 3000; set 17 2000; set 46 1; press 133", 2000, 2000, 30, 0},
      {"set 16 3000; press 133", 3000, 1200, 30, 0},  // without keep proportions nothing follows
      {"set 33 99; press 46; press 46", 2400, 1200, 104, 0},
      {"set 33 0; press 44; press 44", 2400, 1200, -10, 0},
      {"set 34 -95; press 45; press 45; press 45", 2400, 1200, 30, -100},
      {"press 47; press 47", 2400, 1200, 30, 10},
  };
  for (const Case& c : cases) {
    Board b;
    TEXTEFFECTSTR* e = b.Make(1000, 600, 2400, 1200);
    ASSERT_EQ(b.Run(e, {std::string("dialog 2062: ") + c.script + "; ok"}), 1) << c.script;
    EXPECT_EQ(e->content.width, c.width) << c.script;
    EXPECT_EQ(e->content.height, c.height) << c.script;
    EXPECT_EQ(e->appearance.shadowDx, c.dx) << c.script;
    EXPECT_EQ(e->appearance.shadowDy, c.dy) << c.script;
  }
}

TEST(EffectDialog, AFrameOffTheDesignIsRefusedWithItsMessage) {
  Board b;
  TEXTEFFECTSTR* e = b.Make(1000, 600, 2400, 1200);
  EXPECT_EQ(b.Run(e, {"dialog 2062: set 14 20000; ok", "box 2598 -> 1"}), 0);
  EXPECT_TRUE(b.Shown("box 2598 "));
  EXPECT_EQ(e->x + e->content.x, 1000);
  // Touching the page's edge from outside by one unit is still off it;
  // one unit over is on it.
  EXPECT_EQ(b.Run(e, {"dialog 2062: set 14 -2400; ok", "box 2598 -> 1"}), 0);
  EXPECT_EQ(b.Run(e, {"dialog 2062: set 14 -2399; ok"}), 1);
  EXPECT_FALSE(b.Shown("box 2598 "));
}

// While the document shows playlist values, OK on a text that holds a
// playlist field asks to show the fields first: No keeps the dialog from
// closing (headless: it ends refused, the effect as it was), Yes shows
// the fields and the text is taken. A text without such a field, or a
// document that shows the fields, is not asked about.
TEST(EffectDialog, APlaylistFieldInTheTextAsksToShowTheFields) {
  GXCHAR code[8] = {};
  ASSERT_EQ(mrgShortFieldCode(code, 8, 2), 4);
  struct Case {
    const char* what;
    bool showValues, field;
    const char* answer;  // the box's answer, null when none is asked
    int32_t result;
    bool fieldsShown;  // the document shows the fields afterwards
  } cases[] = {
      {"values shown, a field, No", true, true, "box 2614 -> 7", 0, false},
      {"values shown, a field, Yes", true, true, "box 2614 -> 6", 1, true},
      {"values shown, no field", true, false, nullptr, 1, false},
      {"fields shown, a field", false, true, nullptr, 1, true},
  };
  for (const Case& c : cases) {
    Board b;
    TEXTEFFECTSTR* e = b.Make(1000, 600, 2400, 1200);
    GXCHAR* named = mrgFormatFieldText(b.d, e, code, nullptr, nullptr, 0, 1);
    ASSERT_NE(named, nullptr);
    std::string field;
    for (const GXCHAR* u = named; *u; ++u) field += static_cast<char>(*u);
    if (named != code) vmFree(named);
    b.d->showPlaylistValues = c.showValues ? 1 : 0;
    std::vector<std::string> script = {"dialog 2062: text 0 Track " + std::string(c.field ? field : "one") + "; ok"};
    if (c.answer) script.push_back(c.answer);
    EXPECT_EQ(b.Run(e, script), c.result) << c.what;
    EXPECT_EQ(b.Shown("box 2614 "), c.answer != nullptr) << c.what;
    EXPECT_EQ(b.d->showPlaylistValues == 0, c.fieldsShown) << c.what;
    if (c.result) {
      // The field is kept in the effect's text as its short code.
      const std::u16string text = Text(e);
      EXPECT_EQ(text.rfind(u"Track ", 0), 0u) << c.what;
      EXPECT_EQ(text.find(std::u16string(code)) != std::u16string::npos, c.field) << c.what;
    } else {
      EXPECT_EQ(Text(e), u"Sample") << c.what;
    }
    if (c.answer && c.result) {
      // Showing the fields is the step Undo takes back: the values are
      // shown again.
      EXPECT_EQ(gxUndo(nullptr), 1) << c.what;
      EXPECT_EQ(b.d->showPlaylistValues, 1) << c.what;
    }
    gxClearUndo(nullptr);
  }
}

// The properties of an effect whose text shows playlist values, its field
// form kept beside them: a new field typed into the text and OK answered
// with Yes shows the fields and takes the edit. Undo takes back the switch
// to the fields, as the newest step: the values show again and the edit
// waits as the field form, so that showing the fields once more brings it
// back. Redo shows the edit again.
TEST(EffectDialog, YesToThePlaylistQuestionIsUndoneAsTheSwitchAndKeepsTheEdit) {
  GXCHAR code[8] = {};
  ASSERT_EQ(mrgShortFieldCode(code, 8, 2), 4);
  Board b;
  TEXTEFFECTSTR* e = b.Make(1000, 600, 2400, 1200);
  GXCHAR* named = mrgFormatFieldText(b.d, e, code, nullptr, nullptr, 0, 1);
  ASSERT_NE(named, nullptr);
  std::string field;
  for (const GXCHAR* u = named; *u; ++u) field += static_cast<char>(*u);
  if (named != code) vmFree(named);
  const std::u16string codes = u"One " + std::u16string(code), edited = u"Two " + std::u16string(code);
  vmFree(e->text);
  e->text = gxCloneString(b.d->pools[0], u"One Blue");
  e->secondText = gxCloneString(b.d->pools[0], codes.c_str());
  b.d->showPlaylistValues = 1;
  gxClearUndo(nullptr);
  ASSERT_TRUE(gxScriptAdd(("dialog 2062: text 0 Two " + field + "; ok").c_str()));
  ASSERT_TRUE(gxScriptAdd("box 2614 -> 6"));
  b.view.currentObject = e;
  e->state |= OS_SELECTED;
  b.view.selectedCount = 1;
  ASSERT_EQ(objEditProperties(b.d, &b.view, e, 0, 0), 1);
  EXPECT_EQ(gxScriptPending(), 0u);
  gxScriptClear();
  EXPECT_EQ(b.d->showPlaylistValues, 0);
  EXPECT_EQ(Text(e), edited);
  EXPECT_EQ(e->secondText, nullptr);
  // Undo: the values as they were shown, the edit kept as the field form.
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_EQ(b.d->showPlaylistValues, 1);
  EXPECT_EQ(Text(e), u"One Blue");
  ASSERT_NE(e->secondText, nullptr);
  EXPECT_EQ(std::u16string(e->secondText), edited);
  // Redo: the fields again, with the edit.
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_EQ(b.d->showPlaylistValues, 0);
  EXPECT_EQ(Text(e), edited);
  EXPECT_EQ(e->secondText, nullptr);
  gxClearUndo(nullptr);
}

// An alignment outside the dialog's three values (a damaged or older
// file) opens as the choice it is drawn with, so that OK without a change
// keeps the text where it stands: an effect draws by the low three bits of
// its value, past 2 as 2.
TEST(EffectDialog, AnOddAlignmentOpensAsItIsDrawn) {
  const struct {
    uint8_t stored, kept;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {7, 2}, {8, 0}, {9, 1}, {10, 2}, {255, 2}};
  for (const auto& c : cases) {
    Board b;
    TEXTEFFECTSTR* e = b.Make(1000, 600, 2400, 1200);
    e->alignment = c.stored;
    EXPECT_EQ(b.Run(e, {"dialog 2062: ok"}), 1) << int{c.stored};
    EXPECT_EQ(e->alignment, c.kept) << int{c.stored};
  }
}

TEST(EffectDialog, OpeningGivesTheTipsAndWidensTheFaceControl) {
  Board b;
  TEXTEFFECTSTR* e = b.Make(1000, 600, 2400, 1200);
  // What the dialog shows once it is open, read as it opens.
  struct Seen {
    std::vector<std::u16string> tips;
    RECT face{-1, -1, -1, -1};
  } seen;
  // The alignment choices, the appearance buttons and one control with no
  // tip (the text); the texts are those of the string table.
  const struct {
    int32_t control;
    const char16_t* tip;
  } expected[] = {
      {32, u"Left"},
      {33, u"Center"},
      {34, u"Right"},
      {12, u"Set text color"},
      {13, u"Set text outline color"},
      {14, u"Set drop shadow color"},
      {15, u"Set background shade"},
      {16, u"Set background border"},
      {10, u""},
  };
  struct Hook {
    static void Shown(uint32_t, const GXGENDIALOGSTR* items, int32_t, void* user) {
      auto* s = static_cast<std::pair<Seen*, const decltype(expected)*>*>(user);
      for (const auto& x : *s->second) {
        char16_t text[80] = {};
        gxGetGenDlgItemTipText(items, x.control, text, 80);
        s->first->tips.push_back(text);
      }
      gxGetDlgItemRect(HWND(), EDC_FACE, &s->first->face);
    }
  };
  std::pair<Seen*, const decltype(expected)*> user{&seen, &expected};
  gxTestSetDialogShownHook(&Hook::Shown, &user);
  EXPECT_EQ(b.Run(e, {"dialog 2062: hover 12; hover 33; hover 10; cancel"}), 0);
  gxTestSetDialogShownHook(nullptr, nullptr);
  ASSERT_EQ(seen.tips.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i)
    EXPECT_EQ(kvos::ToUtf8(seen.tips[i]), kvos::ToUtf8(expected[i].tip)) << expected[i].control;
  // The face's control (no size of its own headless) is 40 wider.
  EXPECT_EQ(seen.face.right - seen.face.left, 40);
  EXPECT_TRUE(b.Shown("dialog 2062: control 20 at 0,0 40x0"));
  // The mouse resting on a control shows its tip.
  EXPECT_TRUE(b.Shown("dialog 2062: hover 12, tip \"Set text color\""));
  EXPECT_TRUE(b.Shown("dialog 2062: hover 33, tip \"Center\""));
  EXPECT_TRUE(b.Shown("dialog 2062: hover 10, no tip"));
  // Opened again, the tips are given once more (none are left behind by
  // the dialog before) and the face is widened from its own size again.
  seen = Seen{};
  gxTestSetDialogShownHook(&Hook::Shown, &user);
  EXPECT_EQ(b.Run(e, {"dialog 2062: cancel"}), 0);
  gxTestSetDialogShownHook(nullptr, nullptr);
  ASSERT_EQ(seen.tips.size(), std::size(expected));
  EXPECT_EQ(kvos::ToUtf8(seen.tips[0]), "Left");
  EXPECT_EQ(seen.face.right - seen.face.left, 40);
}

TEST(EffectDialog, FaceStylesAndTheFontTable) {
  Board b;
  TEXTEFFECTSTR* e = b.Make(1000, 600, 2400, 1200);
  // The test face offers four styles; the third is bold.
  ASSERT_EQ(b.Run(e, {"dialog 2062: set 10 2; ok"}), 1);
  EXPECT_EQ(e->style & 0x1FFF, 7);
  EXPECT_EQ(e->font, b.testFont);
  // A face that is not installed has one unnamed style: the effect's own.
  e->style = 0x84;
  const int32_t fonts = b.d->fonts.count;
  ASSERT_EQ(b.Run(e, {"dialog 2062: text 9 No Such Face Here; ok"}), 1);
  EXPECT_EQ(e->style, 0x84);
  EXPECT_EQ(b.d->fonts.count, fonts + 1);
  EXPECT_EQ(std::u16string(static_cast<const DOCFONTSTR*>(b.d->fonts.entries)[e->font].face), u"No Such Face Here");
}

TEST(EffectDialog, TheModeChoiceFollowsTheEnvelope) {
  struct Case {
    GXENVELOPE entry;
    const char* script;
    uint8_t mode;
  };
  const Case cases[] = {
      {gxMakeEnvelope(GX_ENV_SPACING, 0, 0, 0, 0, 40), "set 11 1", 2},
      {gxMakeEnvelope(GX_ENV_SPACING, 0, 0, 0, 0, 40), "set 11 0", 0},
      {gxMakeEnvelope(GX_ENV_BEND, 0, GX_BEND_ARCH, 90, 0, 25), "set 11 1", 1},
      {gxMakeEnvelope(GX_ENV_BEND, 0, GX_BEND_ARCH, 90, 0, 25), "set 11 0", 0},
  };
  for (const Case& c : cases) {
    Board b;
    TEXTEFFECTSTR* e = b.Make(1000, 600, 2400, 1200);
    vmFree(e->envelope);
    e->envelope = objCloneEnvelopes(b.d, &c.entry, 1);
    e->envelopeCount = 1;
    e->envelopeId = 9999;
    e->mode = 0;
    ASSERT_EQ(b.Run(e, {std::string("dialog 2062: ") + c.script + "; ok"}), 1);
    EXPECT_EQ(e->mode, c.mode) << c.script;
  }
}

// ---------------------------------------------------------------------------
// Shape gallery over effect files written here.

struct FxFile {
  std::u16string display, second;
  std::vector<std::pair<std::u16string, int32_t>> entries;  // name and id
  uint8_t bend = GX_BEND_ARCH;
};

void Put16(std::string* out, uint16_t v) {
  out->push_back(static_cast<char>(v & 0xFF));
  out->push_back(static_cast<char>(v >> 8));
}
void Put32(std::string* out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v & 0xFFFF));
  Put16(out, static_cast<uint16_t>(v >> 16));
}
void PutName(std::string* out, const std::u16string& s) {
  for (int i = 0; i < 80; ++i) Put16(out, i < static_cast<int>(s.size()) ? s[static_cast<size_t>(i)] : 0);
}

void WriteFx(const std::string& path, const FxFile& f) {
  std::string out;
  Put32(&out, GX_EFFECT_MARK);
  Put32(&out, 1);
  Put32(&out, static_cast<uint32_t>(f.entries.size()));
  PutName(&out, f.display);
  PutName(&out, f.second);
  const uint32_t first = 12 + 320 + 172 * static_cast<uint32_t>(f.entries.size());
  for (size_t i = 0; i < f.entries.size(); ++i) {
    PutName(&out, f.entries[i].first);
    Put32(&out, static_cast<uint32_t>(f.entries[i].second));
    Put32(&out, first + 18 * static_cast<uint32_t>(i));
    Put32(&out, 1);
  }
  for (size_t i = 0; i < f.entries.size(); ++i) {
    const GXENVELOPE e = gxMakeEnvelope(GX_ENV_BEND, 1, f.bend, static_cast<int16_t>(30 + 10 * i), 0, 0);
    for (int16_t v : e.values) Put16(&out, static_cast<uint16_t>(v));
  }
  std::ofstream(path, std::ios::binary) << out;
}

TEST(EffectGallery, FilesSortBySecondNameAndSeveralEnvelopesMakeASecondLevel) {
  Board b;
  const std::string dir = kvtest::NewTempDir();
  WriteFx(dir + "/a.fx", FxFile{u"Zulu", u"2", {{u"", 901}}});
  WriteFx(dir + "/b.fx", FxFile{u"Alpha", u"3", {{u"First", 911}, {u"", 912}, {u"Third", 913}}});
  WriteFx(dir + "/c.fx", FxFile{u"Mike", u"1", {{u"", 921}}});
  WriteFx(dir + "/d.fx", FxFile{u"", u"0", {{u"", 931}}});  // no display name: not listed
  objSetEffectFolder(kvos::ToUtf16(dir).c_str());
  TEXTEFFECTSTR* e = b.Make(1000, 600, 2400, 1200);
  EFFECTDLGSTR s{};
  s.document = b.d;
  s.copy = *e;
  s.copy.envelope = nullptr;
  s.copy.envelopeCount = 0;
  std::unique_ptr<GALLERYSTR> g(objBuildShapeGallery(EDC_SHAPES, &s, 0));
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->top->count, 3);
  // By second name: Mike (1), Zulu (2), Alpha (3).
  EXPECT_EQ(std::u16string(g->top->items[0].name), u"Mike");
  EXPECT_EQ(std::u16string(g->top->items[1].name), u"Zulu");
  EXPECT_EQ(std::u16string(g->top->items[2].name), u"Alpha");
  EXPECT_EQ(g->top->items[1].hasSecondLevel, 0);
  ASSERT_EQ(g->top->items[2].hasSecondLevel, 1);
  const GALLERYLISTSTR* second = g->top->items[2].secondLevel;
  ASSERT_EQ(second->count, 3);
  EXPECT_EQ(second->parent, g->top.get());
  // Unnamed entries take the file's display name.
  EXPECT_EQ(std::u16string(second->items[1].name), u"Alpha");
  EXPECT_EQ(second->items[2].entry->id, 913);
  EXPECT_EQ(g->shown, g->top.get());
  EXPECT_EQ(g->top->current, 0);
  // The effect's own envelope id chooses its list and place.
  s.copy.envelope = objCloneEnvelopes(b.d, g->top->items[0].entry->envelope, 1);
  s.copy.envelopeCount = 1;
  s.copy.envelopeId = 912;
  std::unique_ptr<GALLERYSTR> h(objBuildShapeGallery(EDC_SHAPES, &s, 0));
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(h->shown->secondLevel);
  EXPECT_EQ(h->shown->current, 1);
  EXPECT_EQ(std::u16string(objGalleryLevelName(h.get())), u"Alpha");
  EXPECT_EQ(h->top->current, 2);
  vmFree(s.copy.envelope);
}

TEST(EffectGallery, OneFileOfOneEnvelopeIsOneCellAndABadFileEmptiesTheGallery) {
  Board b;
  const std::string dir = kvtest::NewTempDir();
  WriteFx(dir + "/only.fx", FxFile{u"Only", u"1", {{u"", 501}}});
  objSetEffectFolder(kvos::ToUtf16(dir).c_str());
  EFFECTDLGSTR s{};
  s.document = b.d;
  std::unique_ptr<GALLERYSTR> g(objBuildShapeGallery(EDC_SHAPES, &s, 0));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->top->count, 1);
  EXPECT_EQ(g->top->items[0].hasSecondLevel, 0);
  // An entry whose envelope lies outside the file.
  std::string bad;
  {
    std::ifstream in(dir + "/only.fx", std::ios::binary);
    bad.assign(std::istreambuf_iterator<char>(in), {});
  }
  bad.resize(bad.size() - 10);
  std::ofstream(dir + "/cut.fx", std::ios::binary) << bad;
  EXPECT_EQ(objBuildShapeGallery(EDC_SHAPES, &s, 0), nullptr);
  // No effect file at all.
  objSetEffectFolder(kvos::ToUtf16(kvtest::NewTempDir()).c_str());
  EXPECT_EQ(objBuildShapeGallery(EDC_SHAPES, &s, 0), nullptr);
}

// Damaged effect files: cut at every length and with bytes changed at
// random, a file either gives its cells or empties the gallery; nothing is
// read beyond what the file holds.
TEST(EffectGallery, DamagedEffectFilesAreReadSafely) {
  Board b;
  const std::string dir = kvtest::NewTempDir();
  const std::string path = dir + "/several.fx";
  WriteFx(path, FxFile{u"Several", u"1", {{u"One", 701}, {u"Two", 702}, {u"", 703}}});
  std::string good;
  {
    std::ifstream in(path, std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_FALSE(good.empty());
  objSetEffectFolder(kvos::ToUtf16(dir).c_str());
  EFFECTDLGSTR s{};
  s.document = b.d;
  const auto check = [&](const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    std::unique_ptr<GALLERYSTR> g(objBuildShapeGallery(EDC_SHAPES, &s, 0));
    if (!g) return;
    ASSERT_NE(g->top, nullptr);
    ASSERT_EQ(g->top->count, static_cast<int32_t>(g->top->items.size()));
    for (const GALLERYITEMSTR& item : g->top->items) {
      ASSERT_NE(item.entry, nullptr);
      if (item.secondLevel) {
        ASSERT_EQ(item.secondLevel->count, static_cast<int32_t>(item.secondLevel->items.size()));
      }
    }
  };
  for (size_t n = 0; n < good.size(); ++n) {
    SCOPED_TRACE(n);
    check(good.substr(0, n));
  }
  for (const uint32_t seed : {uint32_t{3}, uint32_t(std::random_device{}())}) {
    std::printf("DamagedEffectFilesAreReadSafely seed %u\n", seed);
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    for (int round = 0; round < 200; ++round) {
      std::string bytes = good;
      const int changes = std::uniform_int_distribution<int>(1, 4)(rng);
      for (int k = 0; k < changes; ++k)
        bytes[std::uniform_int_distribution<size_t>(0, bytes.size() - 1)(rng)] =
            static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
      check(bytes);
    }
  }
}

TEST(EffectGallery, ChoosingAShapeGivesTheEffectItsEnvelope) {
  Board b;
  const std::string dir = kvtest::NewTempDir();
  WriteFx(dir + "/a.fx", FxFile{u"Arch", u"1", {{u"", 601}}, GX_BEND_ARCH});
  WriteFx(dir + "/b.fx", FxFile{u"Valleys", u"2", {{u"Low", 611}, {u"Lower", 612}}, GX_BEND_VALLEY});
  objSetEffectFolder(kvos::ToUtf16(dir).c_str());
  TEXTEFFECTSTR* e = b.Make(1000, 600, 2400, 1200);
  // A click on the second file takes its first envelope.
  ASSERT_EQ(b.Run(e, {"dialog 2062: " + ShapeClick(1) + "; ok"}), 1);
  EXPECT_EQ(e->envelopeId, 611);
  ASSERT_EQ(e->envelopeCount, 1);
  EXPECT_EQ(gxEnvBend(e->envelope[0]), GX_BEND_VALLEY);
  // Clicked again (a double selection) it opens its envelopes; the
  // second of them is then chosen.
  ASSERT_EQ(b.Run(e, {"dialog 2062: " + ShapeClick(0) + "; " + ShapeClick(1) + "; " + ShapeClick(1) + "; " +
                          ShapeClick(1) + "; ok"}),
            1);
  EXPECT_EQ(e->envelopeId, 612);
  EXPECT_EQ(gxEnvAmount(e->envelope[0]), 40);
  // Cancelled, the envelope stays.
  EXPECT_EQ(b.Run(e, {"dialog 2062: " + ShapeClick(0) + "; cancel"}), 0);
  EXPECT_EQ(e->envelopeId, 612);
}

// The shape gallery's pictures: each cell paints its own shape inside a
// box of the frame's proportions (2:1 here: 78 x 39 pixels of the 80 x 60
// cell less a pixel, from y 10), nothing outside it but the current
// cell's frame, and the shape shows in where the ink lies: a perspective
// shrinks to the right, an angled line climbs to the right.
TEST(EffectGallery, CellPicturesAreDrawnFromTheirShapes) {
  Board b;
  const std::string dir = kvtest::NewTempDir();
  WriteFx(dir + "/p.fx", FxFile{u"Perspective", u"1", {{u"", 701}}, GX_BEND_PERSPECTIVE});
  WriteFx(dir + "/a.fx", FxFile{u"Angled", u"2", {{u"", 702}}, GX_BEND_ANGLED});
  objSetEffectFolder(kvos::ToUtf16(dir).c_str());
  TEXTEFFECTSTR* e = b.Make(1000, 600, 2400, 1200);
  struct Cell {
    int32_t inBox = 0, outside = 0, left = 0, right = 0, rising = 0, falling = 0;
    bool framed = false;
  };
  struct Seen {
    Cell cells[8];
    int32_t draws = 0;
  } seen;
  gxTestSetDrawnItemHook(
      [](uint32_t dialog, int32_t item, HDC dc, void* user) {
        if (dialog != OBJ_EFFECT_DIALOG || item != EDI_SHAPES) return;
        auto* s = static_cast<Seen*>(user);
        ++s->draws;
        for (int32_t n = 0; n < 8; ++n) {
          Cell c;
          const int32_t cx = (n % 4) * 80, cy = (n / 4) * 60;
          c.framed = gxGetPixel(dc, cx, cy) != 0xFFFFFF && gxGetPixel(dc, cx + 79, cy + 59) != 0xFFFFFF;
          for (int32_t y = 1; y < 59; ++y)
            for (int32_t x = 1; x < 79; ++x) {
              if (gxGetPixel(dc, cx + x, cy + y) == 0xFFFFFF) continue;
              if (x < 1 || x > 78 || y < 10 || y > 48) {
                ++c.outside;
                continue;
              }
              ++c.inBox;
              ++(x < 40 ? c.left : c.right);
              // Lower left and upper right against upper left and lower right.
              ++((x < 40) == (y >= 29) ? c.rising : c.falling);
            }
          s->cells[n] = c;
        }
      },
      &seen);
  b.Run(e, {"dialog 2062: cancel"});
  gxTestSetDrawnItemHook(nullptr, nullptr);
  ASSERT_GT(seen.draws, 0);
  const Cell& perspective = seen.cells[0];
  const Cell& angled = seen.cells[1];
  for (const Cell* c : {&perspective, &angled}) {
    EXPECT_GT(c->inBox, 100);
    EXPECT_EQ(c->outside, 0);
  }
  EXPECT_GT(perspective.left * 10, perspective.right * 11) << perspective.left << " " << perspective.right;
  EXPECT_GT(angled.rising, angled.falling * 5 / 4) << angled.rising << " " << angled.falling;
  // The first cell is current (no envelope of the effect matched): framed.
  EXPECT_TRUE(perspective.framed);
  EXPECT_FALSE(angled.framed);
  for (int32_t n = 2; n < 8; ++n) {
    EXPECT_EQ(seen.cells[n].inBox + seen.cells[n].outside, 0) << n;
    EXPECT_FALSE(seen.cells[n].framed) << n;
  }
}

// ---------------------------------------------------------------------------
// Style presets.

// The style gallery's pictures: each cell paints the effect's shape in
// its preset's colours. The fifth preset fills the glyphs with colour 4
// (magenta); the first in colour 0 (black); no other solid preset uses
// magenta.
TEST(EffectStyles, CellPicturesShowTheirPresetsColours) {
  Board b;
  const std::string dir = kvtest::NewTempDir();
  WriteFx(dir + "/f.fx", FxFile{u"Flat", u"1", {{u"", 801}}, GX_BEND_FLAT});
  objSetEffectFolder(kvos::ToUtf16(dir).c_str());
  TEXTEFFECTSTR* e = b.Make(1000, 600, 2400, 1200);
  struct Seen {
    int32_t magenta[10] = {}, black[10] = {};
  } seen;
  gxTestSetDrawnItemHook(
      [](uint32_t dialog, int32_t item, HDC dc, void* user) {
        if (dialog != OBJ_EFFECT_DIALOG || item != EDI_STYLES) return;
        auto* s = static_cast<Seen*>(user);
        for (int32_t n = 0; n < 10; ++n) {
          s->magenta[n] = s->black[n] = 0;
          // Inside the cell's frame, off its one-pixel selection frame.
          for (int32_t y = 1; y < 49; ++y)
            for (int32_t x = 1; x < 59; ++x) {
              const COLORREF c = gxGetPixel(dc, (n % 5) * 60 + x, (n / 5) * 50 + y);
              if (c == 0xFF00FF) ++s->magenta[n];
              if (c == 0) ++s->black[n];
            }
        }
      },
      &seen);
  // A shape first: the appearances are shown on it.
  b.Run(e, {"dialog 2062: " + ShapeClick(0) + "; cancel"});
  gxTestSetDrawnItemHook(nullptr, nullptr);
  EXPECT_GT(seen.black[0], 20);
  EXPECT_EQ(seen.magenta[0], 0);
  EXPECT_GT(seen.magenta[4], 20);
  for (int32_t n : {1, 2, 3, 5, 7}) EXPECT_EQ(seen.magenta[n], 0) << n;
}

// A preset applied with every check on is the preset the gallery finds
// again for the effect (the cell shown selected when the dialog opens
// once more): the best match agrees with it in every attribute.
TEST(EffectStyles, AnAppliedPresetIsTheOneMatchedAgain) {
  Board b;
  ASSERT_EQ(objLoadStylePresets(), 1);
  int32_t count = 0;
  const EFFECTPRESETSTR* presets = objStylePresets(&count);
  ASSERT_GT(count, 0);
  int32_t n = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), OBJ_EFFECT_DIALOG, &n);
  ASSERT_NE(items, nullptr);
  for (int32_t i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    EFFECTDLGSTR s{};
    s.items = items;
    for (int k = EDI_APPLY_FILL; k <= EDI_APPLY_SHADE; ++k) items[k].value = 1;
    objStylePresetSpec(&s, presets[i], &s.copy);
    const int32_t found = objMatchStylePreset(&s);
    ASSERT_LT(found, count) << "no preset matched";
    EXPECT_EQ(objStylePresetsEqual(&presets[found], &presets[i], 1, 1, 1, 1, 1), 1) << "matched " << found;
  }
  gxFreeDialogData(items, n);
}

TEST(EffectStyles, ChecksFilterThePresetsAndMaskWhatIsApplied) {
  Board b;
  ASSERT_EQ(objLoadStylePresets(), 1);
  int32_t count = 0;
  const EFFECTPRESETSTR* presets = objStylePresets(&count);
  ASSERT_GE(count, 3);
  // With every check off all presets are equal: one cell.
  EFFECTDLGSTR s{};
  int32_t n = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), OBJ_EFFECT_DIALOG, &n);
  ASSERT_NE(items, nullptr);
  s.items = items;
  for (int i = EDI_APPLY_FILL; i <= EDI_APPLY_SHADE; ++i) items[i].value = 0;
  objDedupeStylePresets(items, &s);
  EXPECT_EQ(s.distinct.size(), 1u);
  for (int i = EDI_APPLY_FILL; i <= EDI_APPLY_SHADE; ++i) items[i].value = 1;
  objDedupeStylePresets(items, &s);
  EXPECT_EQ(static_cast<int32_t>(s.distinct.size()), count);
  // Equality by attribute: a table of flags against a pair that differs
  // only in the shadow.
  EFFECTPRESETSTR a = presets[0], c = presets[0];
  c.shadowDx = 7;
  EXPECT_EQ(objStylePresetsEqual(&a, &c, 1, 1, 0, 1, 1), 1);
  EXPECT_EQ(objStylePresetsEqual(&a, &c, 1, 1, 1, 1, 1), 0);
  gxFreeDialogData(items, n);

  // Through the dialog: the shadowed preset (the third) chosen, then the
  // shadow check turned off: the preset is applied again without its
  // shadow (kind 0), its offsets kept.
  TEXTEFFECTSTR* e = b.Make(1000, 600, 2400, 1200);
  ASSERT_EQ(b.Run(e, {"dialog 2062: " + StyleClick(2) + "; set 39 0; ok"}), 1);
  EXPECT_EQ(e->appearance.shadowFill.kind, 0);
  EXPECT_EQ(e->appearance.shadowDx, presets[2].shadowDx);
  EXPECT_EQ(e->appearance.shadowDy, presets[2].shadowDy);
  // With the check on it brings its shadow.
  TEXTEFFECTSTR* f = b.Make(1000, 600, 2400, 1200);
  ASSERT_EQ(b.Run(f, {"dialog 2062: " + StyleClick(2) + "; ok"}), 1);
  EXPECT_EQ(f->appearance.shadowFill.kind, presets[2].shadowFill.kind);
  EXPECT_EQ(f->appearance.shadowFill.color2, presets[2].shadowFill.color2);
  EXPECT_EQ(f->appearance.shadowDx, 30);
  EXPECT_EQ(f->appearance.shadowValue, 30);
  EXPECT_EQ(f->appearance.shadowOpacity, 128);
}

TEST(EffectStyles, TheBestMatchWinsAndAttributesTheEffectHasRuleOut) {
  Board b;
  ASSERT_EQ(objLoadStylePresets(), 1);
  int32_t count = 0;
  const EFFECTPRESETSTR* presets = objStylePresets(&count);
  EFFECTDLGSTR s{};
  TEXTEFFECTSTR& c = s.copy;
  // Exactly the second preset (text fill and outline).
  objCopyPresetShade(&c.appearance.textFill, &presets[1].textFill);
  c.appearance.outlineWidth = presets[1].outlineWidth;
  c.appearance.outlineColour = presets[1].outlineColour;
  EXPECT_EQ(objMatchStylePreset(&s), 1);
  // An outline no preset has: no match.
  c.appearance.outlineWidth = 333;
  EXPECT_EQ(objMatchStylePreset(&s), count + 1);
}

// ---------------------------------------------------------------------------
// Undo, samples and bad input.

TEST(EffectDialog, ThePropertiesCommandIsUndone) {
  Board b;
  TEXTEFFECTSTR* e = b.Make(1000, 600, 2400, 1200);
  e->state = OS_SELECTED;
  b.view.currentObject = e;
  b.view.selectedCount = 1;
  gxClearUndo(nullptr);
  gxScriptAdd("dialog 2062: text 0 Changed; set 8 48; ok");
  ASSERT_EQ(objEditProperties(b.d, &b.view, e, 0, 0), 1);
  gxScriptClear();
  OBJECTSTR* now = b.d->pages[0].firstObject;
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(Text(static_cast<TEXTEFFECTSTR*>(now)), u"Changed");
  ASSERT_EQ(gxUndo(nullptr), 1);
  now = b.d->pages[0].firstObject;
  ASSERT_NE(now, nullptr);
  ASSERT_EQ(now->type, OBJ_TEXTEFFECT);
  EXPECT_EQ(Text(static_cast<TEXTEFFECTSTR*>(now)), u"Sample");
  EXPECT_EQ(static_cast<TEXTEFFECTSTR*>(now)->size, 200);
  gxClearUndo(nullptr);
}

TEST(EffectDialog, TheSampleShowsTheEffectInsideItsFrame) {
  Board b;
  TEXTEFFECTSTR* e = b.Make(1000, 600, 2400, 1200);
  struct Seen {
    int32_t ink = 0, edge = 0;
  } seen;
  gxTestSetDrawnItemHook(
      [](uint32_t dialog, int32_t item, HDC dc, void* user) {
        if (dialog != OBJ_EFFECT_DIALOG || item != EDI_SAMPLE) return;
        auto* s = static_cast<Seen*>(user);
        s->ink = s->edge = 0;
        for (int y = 0; y < 120; ++y)
          for (int x = 0; x < 240; ++x) {
            if (gxGetPixel(dc, x, y) == 0xFFFFFF) continue;
            // The frame's box is 2:1 in a 234 x 114 area: 228 x 114 from x 6.
            if (x < 5 || x > 235 || y < 2 || y > 117) ++s->edge;
            else ++s->ink;
          }
      },
      &seen);
  b.Run(e, {"dialog 2062: cancel"});
  gxTestSetDrawnItemHook(nullptr, nullptr);
  EXPECT_GT(seen.ink, 50);
  EXPECT_EQ(seen.edge, 0);
}

TEST(EffectDialog, BadInputLeavesTheEffectSound) {
  // Values far past the items' ranges keep to them.
  {
    Board b;
    TEXTEFFECTSTR* e = b.Make(1000, 600, 2400, 1200);
    ASSERT_EQ(b.Run(e, {"dialog 2062: set 8 100000; set 28 99999; set 13 9; set 33 500; set 34 -500; set 35 7; "
                        "set 10 40; set 18 -5; ok"}),
              1);
    EXPECT_EQ(e->size, 999 * 1200 / 72);
    EXPECT_EQ(e->rotation, 35990);
    EXPECT_EQ(e->alignment, 2);
    EXPECT_EQ(e->appearance.shadowDx, 127);
    EXPECT_EQ(e->appearance.shadowDy, -128);
    EXPECT_EQ(e->flags & OF_WRAP_MASK, 3u);
    EXPECT_EQ(e->insets[0], 0);
  }
  // An envelope whose entries are of kinds nothing knows: the dialog opens,
  // draws and writes back.
  {
    Board b;
    TEXTEFFECTSTR* e = b.Make(1000, 600, 2400, 1200);
    const GXENVELOPE odd[2] = {gxMakeEnvelope(200, 0xFF, 99, -32768, -1, 0x7FFFFFFF),
                               gxMakeEnvelope(0, 0, 0, 0, 0, 0)};
    vmFree(e->envelope);
    e->envelope = objCloneEnvelopes(b.d, odd, 2);
    e->envelopeCount = 2;
    ASSERT_EQ(b.Run(e, {"dialog 2062: set 11 1; ok"}), 1);
    EXPECT_EQ(e->envelopeCount, 2);
  }
  // No envelope and no effect files: the gallery cannot be built, the
  // dialog does not open and the effect is as it was.
  {
    Board b;
    TEXTEFFECTSTR* e = b.Make(1000, 600, 2400, 1200);
    vmFree(e->envelope);
    e->envelope = nullptr;
    e->envelopeCount = 0;
    e->legacyEffect = 60;
    objSetEffectFolder(kvos::ToUtf16(kvtest::NewTempDir()).c_str());
    EXPECT_EQ(b.Run(e, {}), 0);
    EXPECT_EQ(e->envelope, nullptr);
    EXPECT_EQ(Text(e), u"Sample");
    // With the files back it opens on the effect of its number.
    objSetEffectFolder(nullptr);
    ASSERT_EQ(b.Run(e, {"dialog 2062: ok"}), 1);
    EXPECT_EQ(e->envelopeId, 704);
  }
}

}  // namespace

namespace {

// What the field chooser was asked and answers.
int32_t g_chooserFlags = -1;
const char16_t* g_chosen = nullptr;
int32_t Chooser(HWND, DOCUMENTSTR*, int32_t flags, GXCHAR* code, int32_t size) {
  g_chooserFlags = flags;
  if (!g_chosen) return 0;
  gxCopyString(code, g_chosen, size);
  return 1;
}

// A field goes after the item's text and one space, each only when it fits
// the item's buffer whole; the chooser offers its playlist page only when the current
// design is bound to a playlist of a kind.
TEST(InsertFieldIntoItem, AppendsTheChosenCodeWithinTheBuffer) {
  GXPOOL* pool = vpCreatePool(0, 0, 4096, 1024, 1);
  PLSECTIONSTR* sections = nullptr;
  int32_t n = 0;
  plSetSectionValue(pool, plFindOrAddSection(pool, &sections, &n, 1, 0), u"2");
  PLAYLISTSTR playlist{n, sections};
  LABELDESIGNSTR rows[2]{};
  rows[0].playlist = 0;
  rows[1].playlist = -1;
  BLOCKSTR blocks[LAYOUT_MAX_BLOCKS]{};
  blocks[0].rows = rows;
  blocks[0].designCount = 2;
  LAYOUTSETSTR set{};
  set.layoutCount = 1;
  set.blocks[0] = blocks;
  DOCUMENTSTR doc{};
  doc.playlists = &playlist;
  doc.playlistCount = 1;
  doc.layoutSet = &set;
  VIEWSTR view{};
  view.document = &doc;
  doc.firstView = &view;
  const OBJFIELDCHOOSERSTR chooser{&view, nullptr};

  struct Case {
    const char* what;
    int32_t design;             // the view's current design row
    const char16_t* before;
    int32_t size;               // the item's buffer, terminator included
    const char16_t* chosen;     // null: the chooser is cancelled
    int32_t result, flags;
    const char16_t* after;
    bool changed;
  } cases[] = {
      {"appended after a space", 1, u"Disc", 64, u"{Date?}", 1, 3, u"Disc {Date?}", true},
      {"an empty text", 1, u"", 64, u"{Date?}", 1, 3, u" {Date?}", true},
      {"a code too long for the buffer is left out", 1, u"Disc", 9, u"{Date?}", 1, 3, u"Disc ", true},
      {"a code that just fits", 1, u"Disc", 14, u"{Date?}", 1, 3, u"Disc {Date?}", true},
      {"a full buffer keeps its text", 1, u"Disc", 5, u"{Date?}", 1, 3, u"Disc", true},
      {"cancelled", 1, u"Disc", 64, nullptr, 0, 3, u"Disc", false},
      {"a design bound to a playlist", 0, u"Disc", 64, u"{Title}", 1, 11, u"Disc {Title}", true},
      {"no current design", -1, u"Disc", 64, u"{Date?}", 1, 3, u"Disc {Date?}", true},
  };
  const auto saved = dlgFieldHooks.chooseFieldCode;
  dlgFieldHooks.chooseFieldCode = Chooser;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view.layout = 0;
    view.block = 0;
    view.design = c.design;
    std::vector<char16_t> buffer(static_cast<size_t>(c.size), u'\0');
    gxCopyString(buffer.data(), c.before, c.size);
    GXGENDIALOGSTR item{};
    item.text = buffer.data();
    item.textSize = c.size;
    g_chosen = c.chosen;
    g_chooserFlags = -1;
    EXPECT_EQ(objInsertFieldIntoItem(nullptr, &item, &chooser), c.result);
    EXPECT_EQ(g_chooserFlags, c.flags);
    EXPECT_EQ(std::u16string(buffer.data()), c.after);
    EXPECT_EQ((item.flags & GXDLG_CHANGED) != 0, c.changed);
  }
  dlgFieldHooks.chooseFieldCode = saved;
  plFreeSections(sections, n);
  vpFreePool(pool);
}

}  // namespace
