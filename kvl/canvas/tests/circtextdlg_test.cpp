// The circular text dialog run from scripts: what it shows, what OK writes
// back and Cancel does not, the diameter and off-design checks, the
// layout mode's rules, the shadow nudges, the line-break conversion, and
// Add Circular Text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas/circtext.h"
#include "canvas/objselect.h"
#include "canvas/objservices.h"
#include "canvas/textfx.h"
#include "doc/services.h"
#include "doc/textfx.h"
#include "gxmemman/strings.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgres.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "painttest.h"

extern const GXRESTABLE gxres_kvl;

namespace {

using painttest::Page;

// A page of 4800 x 4800 design units.
struct Board : Page {
  // Holds the lines of the latest Run only: the next Run replaces them, so Shown must be called
  // before the dialog is run again.
  std::vector<std::string> trace;
  // The application's resources are set before a test runs, since the dialog is loaded from them.
  // The script queue is not part of a Board, so it is emptied here and again in the destructor; a
  // line left by one test would otherwise answer the next test's dialog.
  Board() : Page("pages 4800 4800 0\npara : \n", 4800, 4800) {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    view.dc = dc;
    view.toolMode = 5;
    view.currentPage = 0;
    gxScriptClear();
  }
  ~Board() { gxScriptClear(); }
  // A ring of outside diameter 2000 at (1000, 1000).
  CIRCTEXTSTR* Make() {
    // Already square, so the rectangle is used as it stands: character size 2000 / 20 = 100 and
    // inside diameter 2000 - 3 x 100 = 1700, which holds in the tests that set no inside diameter.
    const RECT r{1000, 1000, 3000, 3000};
    CIRCTEXTSTR* c = objCreateCircText(&view, &r, 0);
    if (c) {
      EXPECT_EQ(objLinkToPage(d, c, nullptr, 0, 0), 1);
    }
    return c;
  }
  // The script goes in first because the dialog runs to its end inside objCircTextProperties. One
  // script line answers one showing of the dialog, and the pending count must come back to 0, or a
  // line was never used. The result is 1 after an accepted OK and 0 when the dialog ends without
  // one.
  int32_t Run(CIRCTEXTSTR* c, const std::vector<std::string>& script) {
    for (const std::string& line : script) EXPECT_TRUE(gxScriptAdd(line.c_str())) << line;
    gxTraceCapture(true);
    const int32_t r = objCircTextProperties(d, &view, c);
    trace = gxTraceLines();
    gxTraceCapture(false);
    EXPECT_EQ(gxScriptPending(), 0u);
    gxScriptClear();
    return r;
  }
  // Searching backwards from position 0 matches at the start of a line only. The message prefixes
  // end in a space so that 2627 does not also match a longer number.
  bool Shown(const std::string& prefix) const {
    for (const std::string& l : trace)
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  }
};

CIRCFIELDS Fields(const CIRCTEXTSTR* c) {
  CIRCFIELDS f;
  objGetCircFields(c, &f);
  return f;
}

std::u16string Str(const char16_t* s) { return s ? std::u16string(s) : u"(null)"; }

TEST(CircTextDialog, TheAppearanceButtonsShowTheirTips) {
  Board b;
  CIRCTEXTSTR* c = b.Make();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(b.Run(c, {"dialog 2196: hover 41; hover 42; hover 43; hover 48; hover 49; hover 20; cancel"}), 0);
  for (const char* line : {"dialog 2196: hover 41, tip \"Set text color\"",
                           "dialog 2196: hover 42, tip \"Set text outline color\"",
                           "dialog 2196: hover 43, tip \"Set drop shadow color\"",
                           "dialog 2196: hover 48, tip \"Set background shade\"",
                           "dialog 2196: hover 49, tip \"Set background border\"", "dialog 2196: hover 20, no tip"})
    EXPECT_TRUE(b.Shown(line)) << line;
}

TEST(CircTextDialog, OkWritesTheItemsBackAndCancelLeavesTheObject) {
  Board b;
  CIRCTEXTSTR* c = b.Make();
  ASSERT_NE(c, nullptr);
  // A shallow copy: its text pointer is the object's own, so only plain values such as the width
  // can be compared with it, and the text is checked against the literal.
  const CIRCTEXTSTR before = *c;
  EXPECT_EQ(b.Run(c, {"dialog 2196: set 2 1000; text 9 Changed; cancel"}), 0);
  EXPECT_EQ(Str(c->text), u"Sample");
  EXPECT_EQ(c->width, before.width);
  // Centre (2400, 2200), outside 1600, inside 900, start 90 degrees, a
  // half circle running the other way, ending at the start angle, two
  // texts.
  ASSERT_EQ(b.Run(c, {"dialog 2196: set 0 2400; set 1 2200; set 2 1600; set 3 900; text 9 Disc One; "
                      "text 10 Side B; set 12 900; set 20 1800; set 22 1; set 23 0; set 25 2; set 13 15; "
                      "set 14 -20; set 27 0; ok"}),
            1);
  // The dialog takes the centre, the object stores the corner: 2400 - 1600 / 2 = 1600 across and
  // 2200 - 800 = 1400 down.
  EXPECT_EQ(c->x, 1600);
  EXPECT_EQ(c->y, 1400);
  EXPECT_EQ(c->width, 1600);
  EXPECT_EQ(c->height, 1600);
  const CIRCFIELDS f = Fields(c);
  EXPECT_EQ(f.inside, 900);
  // The dialog's angles are in tenths of a degree and the stored ones in hundredths: 900 becomes
  // 9000, and the extent 1800 becomes 18000.
  EXPECT_EQ(f.startAngle, 9000);
  EXPECT_EQ(f.arcExtent, 18000);
  EXPECT_EQ(f.alignment, 2);
  EXPECT_EQ(f.flags & (CIRC_REVERSED | CIRC_BAND), CIRC_REVERSED | CIRC_BAND);
  EXPECT_EQ(c->insets[1], 15);
  EXPECT_EQ(c->insets[3], -20);
  // A newly created ring carries this flag; the accepted dialog has cleared it.
  EXPECT_EQ(c->flags & 0x8000u, 0u);
  EXPECT_EQ(Str(c->text), u"Disc One");
  EXPECT_EQ(Str(c->secondText), u"Side B");
  // Opened again, the items show what was stored; an emptied second text
  // is dropped.
  ASSERT_EQ(b.Run(c, {"dialog 2196: text 10 ; ok"}), 1);
  // Null, not an empty string. The checks below show that corner, angle and flags survive the trip
  // through the dialog's units unchanged.
  EXPECT_EQ(c->secondText, nullptr);
  EXPECT_EQ(c->x, 1600);
  EXPECT_EQ(Fields(c).startAngle, 9000);
  EXPECT_EQ(Fields(c).flags & (CIRC_REVERSED | CIRC_BAND), CIRC_REVERSED | CIRC_BAND);
}

TEST(CircTextDialog, LinesOfTheTextAreStoredAsLineCodes) {
  Board b;
  CIRCTEXTSTR* c = b.Make();
  const char16_t stored[] = {u'A', 5, u'B', 0};
  vmFree(c->text);
  // The object gets a copy from the document's pool, not the local array, which ends with the
  // test.
  c->text = gxCloneString(b.d->pools[0], stored);
  // Unchanged, the lines go through the edit box and come back as they were.
  ASSERT_EQ(b.Run(c, {"dialog 2196: ok"}), 1);
  EXPECT_EQ(Str(c->text), Str(stored));
}

TEST(CircTextDialog, DiametersAndPlacesTheChecksRefuse) {
  struct Case {
    const char* script;
    const char* message;  // null: accepted
  };
  // The first rows turn on outside minus inside: 100 and 20 are refused, 150 and 600 pass. The
  // last ones move a ring of radius 1000: centred at -1000 its right edge is at 0 and it is
  // refused, at -999 one unit reaches the page; centred at 5800 down, its top lies on the page's
  // bottom edge, 4800.
  const Case cases[] = {
      {"set 2 1000; set 3 900", "box 2627 "},
      {"set 2 1000; set 3 400", nullptr},
      {"set 2 120; set 3 100", "box 2627 "},
      {"set 2 2000; set 3 1900", "box 2627 "},
      {"set 2 2000; set 3 1850", nullptr},  // a difference of 150 passes
      {"set 0 -1000; set 2 2000", "box 2598 "},  // touches the left edge only
      {"set 0 -999; set 2 2000", nullptr},
      {"set 1 5800; set 2 2000", "box 2598 "},
  };
  for (const Case& k : cases) {
    Board b;
    CIRCTEXTSTR* c = b.Make();
    const int32_t x = c->x;
    const int32_t r = b.Run(c, {std::string("dialog 2196: ") + k.script + "; ok"});
    EXPECT_EQ(r, k.message ? 0 : 1) << k.script;
    if (k.message) {
      EXPECT_TRUE(b.Shown(k.message)) << k.script;
      EXPECT_EQ(c->x, x) << k.script;
    }
  }
}

TEST(CircTextDialog, ARefusedOkShowsTheDialogAgainForACorrection) {
  Board b;
  CIRCTEXTSTR* c = b.Make();
  // The first OK fails on a difference of 100 and the dialog comes back for the second line. That
  // line sets only the inside diameter, so the width of 1000 checked below shows that the refused
  // entries were kept.
  ASSERT_EQ(b.Run(c, {"dialog 2196: set 2 1000; set 3 900; ok", "dialog 2196: set 3 300; ok"}), 1);
  EXPECT_TRUE(b.Shown("box 2627 "));
  EXPECT_EQ(c->width, 1000);
  EXPECT_EQ(Fields(c).inside, 300);
}

TEST(CircTextDialog, TheLayoutModeDisablesWhatItDoesNotUse) {
  struct Case {
    int32_t mode;
    bool arcItems, second;
    int64_t ring, notFlag1;
  };
  const Case cases[] = {{0, true, true, 0, 0}, {1, false, true, 1, 1}, {2, false, false, 1, 0}};
  // No Board is made here, so the resources have to be registered before the dialog data can be
  // loaded.
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  for (const Case& k : cases) {
    int32_t count = 0;
    GXGENDIALOGSTR* it = gxLoadDialogData(gxGetAppRes(), OBJ_CIRCTEXT_DIALOG, &count);
    ASSERT_GE(count, CDI_COUNT);
    // Everything off and unchecked first: the rules turn back on what the
    // mode uses.
    for (int32_t i = 0; i < count; ++i) it[i].flags |= GXDLG_DISABLED;
    // Starting from 0, a 1 found afterwards can only come from the rules.
    it[CDI_RING].value = it[CDI_NOT_FLAG1].value = 0;
    it[CDI_MODE].value = k.mode;
    objCircTextModeRules(it);
    for (int32_t i : {20, 21, 22, 23, 24, 26})
      EXPECT_EQ((it[i].flags & GXDLG_DISABLED) == 0, k.arcItems) << k.mode << " item " << i;
    for (int32_t i : {10, 11}) EXPECT_EQ((it[i].flags & GXDLG_DISABLED) == 0, k.second) << k.mode << " item " << i;
    EXPECT_EQ(it[CDI_RING].value, k.ring) << k.mode;
    EXPECT_EQ(it[CDI_NOT_FLAG1].value, k.notFlag1) << k.mode;
    gxFreeDialogData(it, count);
  }
}

TEST(CircTextDialog, LeavingTheArcForTheRingHalvesALargeInsideDiameter) {
  struct Case {
    int32_t from, to, inside;  // outside 2000, inside 1500 entered
  };
  // Only a change from mode 0 to a ring mode cuts the entered 1500, to half the outside diameter:
  // 2000 / 2 = 1000. Between the two ring modes it stays.
  const Case cases[] = {{0, 0, 1500}, {0, 1, 1000}, {0, 2, 1000}, {1, 2, 1500}};
  for (const Case& k : cases) {
    Board b;
    CIRCTEXTSTR* c = b.Make();
    CIRCFIELDS f = Fields(c);
    f.layoutMode = k.from;
    objSetCircFields(c, &f);
    ASSERT_EQ(b.Run(c, {"dialog 2196: set 3 1500; set 8 " + std::to_string(k.to) + "; ok"}), 1);
    EXPECT_EQ(Fields(c).layoutMode, k.to);
    EXPECT_EQ(Fields(c).inside, k.inside) << k.from << " to " << k.to;
  }
}

TEST(CircTextDialog, TheShadowNudgesStopNearAHundred) {
  struct Case {
    int32_t dx, dy;
    const char* presses;
    int32_t wantDx, wantDy;
  };
  // A press moves the shadow by 8 as long as the offset is still within a hundred, so it may end
  // beyond: -99 goes to -107 and further presses do nothing, 96 goes to 104. At -100 the first
  // press is already without effect.
  const Case cases[] = {
      {0, -99, "press 44; press 44; press 44", 0, -107},
      {99, 0, "press 45; press 45", 107, 0},
      {0, 96, "press 46; press 46", 0, 104},
      {-100, 0, "press 47", -100, 0},
  };
  for (const Case& k : cases) {
    Board b;
    CIRCTEXTSTR* c = b.Make();
    TEXTFXSTR fx{};
    objTextFxFromRecord(&c->attrs, &fx);
    fx.shadowFill = SHADESTR{0, 1, 100, 100, 0, 7};
    fx.shadowDx = k.dx;
    fx.shadowDy = k.dy;
    objTextFxToRecord(&fx, &c->attrs);
    ASSERT_EQ(b.Run(c, {std::string("dialog 2196: ") + k.presses + "; ok"}), 1) << k.presses;
    objTextFxFromRecord(&c->attrs, &fx);
    EXPECT_EQ(fx.shadowDx, k.wantDx) << k.presses;
    EXPECT_EQ(fx.shadowDy, k.wantDy) << k.presses;
  }
}

// The sample shows the format's text in its colour, centred on white:
// ink in the middle of the 240 x 60 sample, none at its edges.
TEST(CircTextDialog, TheSampleShowsTheTextInTheFormatsColour) {
  Board b;
  CIRCTEXTSTR* c = b.Make();
  struct Seen {
    int32_t middle = 0, edges = 0, draws = 0;
  } seen;
  gxTestSetDrawnItemHook(
      [](uint32_t dialog, int32_t item, HDC dc, void* user) {
        if (dialog != OBJ_CIRCTEXT_DIALOG || item != CDI_SAMPLE) return;
        auto* s = static_cast<Seen*>(user);
        ++s->draws;
        // Reset at each drawing, so the counts describe the last one while draws adds up.
        s->middle = s->edges = 0;
        for (int32_t y = 0; y < 60; ++y)
          for (int32_t x = 0; x < 240; ++x) {
            // Only pure black counts as ink. The edges are the columns up to 60 and from 180 on,
            // over the full height.
            if (gxGetPixel(dc, x, y) != 0) continue;
            ++((x > 60 && x < 180) ? s->middle : s->edges);
          }
      },
      &seen);
  b.Run(c, {"dialog 2196: cancel"});
  // Removed before the first assertion that can leave the test, because the hook holds a pointer
  // to the local seen.
  gxTestSetDrawnItemHook(nullptr, nullptr);
  ASSERT_GT(seen.draws, 0);
  EXPECT_GT(seen.middle, 20);
  EXPECT_EQ(seen.edges, 0);
}

TEST(CircTextDialog, LineBreaksBetweenTheStoreAndTheEditBox) {
  struct Case {
    std::u16string src;
    int32_t toEdit, count;
    std::u16string want;
  };
  const std::u16string code(1, char16_t{5});
  // The count includes the terminating null: 4 places hold three characters. In the third row A
  // and B leave two places, one of them for the null, so CR LF cannot go in. CR LF, LF and CR
  // alone each become a single code.
  const Case cases[] = {
      {u"A" + code + u"B", 1, 16, u"A\r\nB"},
      {u"A\r\nB\nC\rD", 0, 16, u"A" + code + u"B" + code + u"C" + code + u"D"},
      {u"AB" + code, 1, 4, u"AB"},  // CR LF does not fit: copying stops
      {u"ABCDEF", 0, 4, u"ABC"},
      {u"", 1, 1, u""},
  };
  for (const Case& k : cases) {
    // The filler makes a missing terminator show up as # signs in the comparison.
    std::u16string out(static_cast<size_t>(k.count), u'#');
    objConvertLineBreaks(out.data(), k.count, k.src.c_str(), k.toEdit);
    EXPECT_EQ(std::u16string(out.c_str()), k.want);
  }
}

TEST(CircTextAdd, ANewRingFillsTheDesignAndItsDialogOpens) {
  Board b;
  EXPECT_TRUE(gxScriptAdd("dialog 2196: text 9 Added; ok"));
  EXPECT_EQ(objAddCircText(&b.view), 1);
  EXPECT_EQ(gxScriptPending(), 0u);
  CIRCTEXTSTR* c = nullptr;
  for (OBJECTSTR* o = b.d->pages[0].firstObject; o; o = o->next)
    if (o->type == OBJ_CIRCTEXT) c = static_cast<CIRCTEXTSTR*>(o);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->x, 0);
  EXPECT_EQ(c->y, 0);
  EXPECT_EQ(c->width, 4800);
  EXPECT_EQ(Str(c->text), u"Added");
  EXPECT_NE(c->state, 0);  // selected
  EXPECT_EQ(b.d->modified, 1);
  // Cancelled, the new ring stays as made.
  EXPECT_TRUE(gxScriptAdd("dialog 2196: text 9 Gone; cancel"));
  // The result is 1 although the dialog was cancelled: it tells that a ring was added, and
  // cancelling drops only the dialog's entries.
  EXPECT_EQ(objAddCircText(&b.view), 1);
  int32_t rings = 0;
  for (OBJECTSTR* o = b.d->pages[0].firstObject; o; o = o->next) rings += o->type == OBJ_CIRCTEXT;
  EXPECT_EQ(rings, 2);
}

}  // namespace
