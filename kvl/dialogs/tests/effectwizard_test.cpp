// The text effect wizard run from scripts: the pages in their order with
// the shape page's two views and Back, what finishing places (face, size,
// shape, appearance, text), cancelling that leaves the document as it
// was, and the start rectangle fitted into the visible area.
#include "dialogs/effectwizard.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "canvas/effect.h"
#include "canvas/effectdlg.h"
#include "canvas/tests/painttest.h"
#include "doc/fieldservices.h"
#include "doc/services.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgfocus.h"
#include "gxwin/dlgitems.h"
#include "gxwin/gdi.h"
#include "gxwin/dlgres.h"
#include "gxmemman/strings.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "printing/measuring.h"
#include "text/charfmt.h"

extern const GXRESTABLE gxres_kvl;

namespace {

// A page of 4800 x 2400 design units with the test face installed.
struct Board : painttest::Page {
  std::vector<std::string> trace;
  Board() : Page("pages 4800 2400 0\npara : \n", 4800, 2400) {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    kvgdiTestListTestFont(TRUE);
    prnFontsChanged();
    view.dc = dc;
    view.toolMode = 5;
    view.currentPage = 0;
    gxScriptClear();
  }
  ~Board() {
    kvgdiTestListTestFont(FALSE);
    prnFontsChanged();
    gxScriptClear();
  }
  int32_t Run(const std::vector<std::string>& script) {
    for (const std::string& line : script) EXPECT_TRUE(gxScriptAdd(line.c_str())) << line;
    gxTraceCapture(true);
    const int32_t r = dlgTextEffectWizard(&view);
    trace = gxTraceLines();
    gxTraceCapture(false);
    EXPECT_EQ(gxScriptPending(), 0u);
    gxScriptClear();
    return r;
  }
  // The pages in the order they were shown.
  std::vector<int> Pages() const {
    std::vector<int> pages;
    for (const std::string& l : trace)
      if (l.rfind("dialog 216", 0) == 0 && l.find(" -> ") != std::string::npos) pages.push_back(std::stoi(l.substr(7, 4)));
    return pages;
  }
  TEXTEFFECTSTR* Effect() const {
    for (OBJECTSTR* o = d->pages[0].firstObject; o; o = o->next)
      if (o->type == OBJ_TEXTEFFECT) return static_cast<TEXTEFFECTSTR*>(o);
    return nullptr;
  }
};

std::string Face(const DOCUMENTSTR* d, const TEXTEFFECTSTR* e) {
  const auto* fonts = static_cast<const DOCFONTSTR*>(d->fonts.entries);
  std::string s;
  for (const char16_t* p = fonts[e->font].face; *p; ++p) s.push_back(static_cast<char>(*p));
  return s;
}

TEST(EffectWizard, PagesRunInOrderWithTheSecondShapeViewAndBack) {
  struct Case {
    std::vector<std::string> script;
    std::vector<int> pages;
    int32_t result;
  };
  const Case cases[] = {
      // Next shows the second view of the shape page, a second Next the
      // appearance page, then the text page, whose Next finishes.
      {{"dialog 2161: ok", "dialog 2161: ok", "dialog 2162: ok", "dialog 2164: ok"}, {2161, 2161, 2162, 2164}, 1},
      // Back from the second view returns to the first; Back from the
      // appearance page to the shape page's second view.
      {{"dialog 2161: ok", "dialog 2161: press 3; ok", "dialog 2161: ok", "dialog 2161: ok", "dialog 2162: press 3; ok",
        "dialog 2161: ok", "dialog 2162: ok", "dialog 2164: press 3; ok", "dialog 2162: ok", "dialog 2164: ok"},
       {2161, 2161, 2161, 2161, 2162, 2161, 2162, 2164, 2162, 2164},
       1},
      {{"dialog 2161: ok", "dialog 2161: ok", "dialog 2162: cancel"}, {2161, 2161, 2162}, -1},
      {{"dialog 2161: cancel"}, {2161}, -1},
  };
  for (const Case& k : cases) {
    Board b;
    EXPECT_EQ(b.Run(k.script), k.result);
    EXPECT_EQ(b.Pages(), k.pages);
    EXPECT_EQ(b.Effect() != nullptr, k.result == 1);
  }
}

TEST(EffectWizard, FinishingPlacesTheEffectWithWhatThePagesChose) {
  Board b;
  ASSERT_EQ(b.Run({"dialog 2161: ok", "dialog 2161: ok", "dialog 2162: ok",
                   "dialog 2164: text 1 KV Test Fixed; set 2 36; text 11 Disc Two; set 14 3; ok"}),
            1);
  TEXTEFFECTSTR* e = b.Effect();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(std::u16string(e->text), u"Disc Two");
  EXPECT_EQ(e->size, 600);
  EXPECT_EQ(e->alignment, 2);
  EXPECT_EQ(Face(b.d, e), "KV Test Fixed");
  EXPECT_GT(e->envelopeCount, 0);  // the chosen shape is the effect's own
  EXPECT_NE(e->envelope, nullptr);
  EXPECT_NE(e->state, 0);  // selected
  EXPECT_EQ(b.d->modified, 1);
  // 1200 units square, centred across the page, 300 below its top.
  EXPECT_EQ(e->x + e->content.x, (4800 - 1200) / 2);
  EXPECT_EQ(e->y + e->content.y, 300);
  EXPECT_EQ(e->content.width, 1200);
  EXPECT_EQ(e->content.height, 1200);
}

TEST(EffectWizard, WithoutTheDefaultFaceTheFirstInstalledFaceIsChosen) {
  Board b;
  int32_t count = 0;
  const DOCFONTSTR* fonts = txtInstalledFonts(&count);
  ASSERT_GT(count, 0);
  const std::u16string first = fonts[0].face;
  ASSERT_EQ(b.Run({"dialog 2161: ok", "dialog 2161: ok", "dialog 2162: ok", "dialog 2164: ok"}), 1);
  TEXTEFFECTSTR* e = b.Effect();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(std::u16string(static_cast<const DOCFONTSTR*>(b.d->fonts.entries)[e->font].face), first);
  EXPECT_EQ(std::u16string(e->text), u"Sample Text Effect");
  EXPECT_EQ(e->size, 200);  // 12 points
}

TEST(EffectWizard, CancellingLeavesTheDocumentAsItWas) {
  Board b;
  const int32_t fonts = b.d->fonts.count;
  EXPECT_EQ(b.Run({"dialog 2161: ok", "dialog 2161: ok", "dialog 2162: ok", "dialog 2164: text 11 Gone; cancel"}), -1);
  EXPECT_EQ(b.Effect(), nullptr);
  EXPECT_EQ(b.d->fonts.count, fonts);
  EXPECT_EQ(b.d->modified, 0);
}

// Every page shows its headings (controls 500 and 501) in the heading
// font, Arial at 10 points of 96 pixels an inch here (no frame window);
// the shape page shows 500, 502 and 503 in its first view and 501, 504
// and 505 in its second.
TEST(EffectWizard, HeadingsAndTheShapePagesTwoViews) {
  struct Shown {
    uint32_t page;
    std::vector<int32_t> visible;  // of controls 500 to 505
    HFONT first = nullptr, second = nullptr;
  };
  std::vector<Shown> shown;
  gxTestSetDialogShownHook(
      [](uint32_t dialog, const GXGENDIALOGSTR* items, int32_t count, void* user) {
        Shown s{dialog, {}};
        for (int32_t i = 0; i < count; ++i) {
          const int32_t c = items[i].control;
          if (c < 500 || c > 505) continue;
          if (!(items[i].flags & GXDLG_HIDDEN)) s.visible.push_back(c);
          if (c == 500) s.first = gxDlgGetItemFont(&items[i]);
          if (c == 501) s.second = gxDlgGetItemFont(&items[i]);
        }
        static_cast<std::vector<Shown>*>(user)->push_back(s);
      },
      &shown);
  Board b;
  ASSERT_EQ(b.Run({"dialog 2161: ok", "dialog 2161: press 3; ok", "dialog 2161: ok", "dialog 2161: ok",
                   "dialog 2162: ok", "dialog 2164: ok"}),
            1);
  gxTestSetDialogShownHook(nullptr, nullptr);
  const std::vector<int32_t> firstView{500, 502, 503}, secondView{501, 504, 505}, headings{500, 501};
  struct Want {
    uint32_t page;
    std::vector<int32_t> visible;
  } wants[] = {{2161, firstView}, {2161, secondView}, {2161, firstView},
               {2161, secondView}, {2162, headings}, {2164, headings}};
  ASSERT_EQ(shown.size(), std::size(wants));
  for (size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shown[i].page, wants[i].page);
    EXPECT_EQ(shown[i].visible, wants[i].visible);
    ASSERT_NE(shown[i].first, nullptr);
    EXPECT_EQ(shown[i].first, shown[i].second);
    EXPECT_EQ(shown[i].first, shown[0].first) << "one heading font for the wizard's run";
  }
}

// Showing the shape page gives its chooser (control 25) the focus, the
// appearance page its chooser (35), the text page neither; the chooser
// with the focus draws the focus rectangle inside its current cell (the
// first), on the left edge where no shape ink lies, and no other cell.
TEST(EffectWizard, EachChooserPageFocusesItsChooser) {
  struct Seen {
    std::vector<std::pair<uint32_t, int32_t>> focus;  // page, control with the focus
    int32_t draws = 0, currentDots = 0, otherDots = 0;
  } seen;
  gxTestSetDialogShownHook(
      [](uint32_t dialog, const GXGENDIALOGSTR* items, int32_t, void* user) {
        static_cast<Seen*>(user)->focus.emplace_back(dialog, gxGetGenDlgFocus(items));
      },
      &seen);
  gxTestSetDrawnItemHook(
      [](uint32_t dialog, int32_t item, HDC dc, void* user) {
        if (dialog != EWZ_SHAPE_PAGE || item != EWI_CHOOSER) return;
        auto* s = static_cast<Seen*>(user);
        ++s->draws;
        // Cells of 80 x 60: the left edge of the rectangle 2 pixels inside
        // the first cell and the second cell.
        for (int32_t y = 2; y < 58; ++y) {
          s->currentDots += gxGetPixel(dc, 2, y) != 0xFFFFFF ? 1 : 0;
          s->otherDots += gxGetPixel(dc, 80 + 2, y) != 0xFFFFFF ? 1 : 0;
        }
      },
      &seen);
  Board b;
  ASSERT_EQ(b.Run({"dialog 2161: ok", "dialog 2161: ok", "dialog 2162: ok", "dialog 2164: ok"}), 1);
  gxTestSetDialogShownHook(nullptr, nullptr);
  gxTestSetDrawnItemHook(nullptr, nullptr);
  const std::vector<std::pair<uint32_t, int32_t>> want{
      {2161, 25}, {2161, 25}, {2162, 35}, {2164, 0}};
  EXPECT_EQ(seen.focus, want);
  ASSERT_GT(seen.draws, 0);
  EXPECT_GE(seen.currentDots, 20 * seen.draws) << "a dotted line along the current cell";
  EXPECT_EQ(seen.otherDots, 0);
}

// The heading font itself, measured while the wizard runs.
TEST(EffectWizard, TheHeadingFontIsTenPointsAtNinetySixPixelsAnInch) {
  static GXTEXTMETRIC seen{};
  seen = GXTEXTMETRIC{};
  gxTestSetDialogShownHook(
      [](uint32_t, const GXGENDIALOGSTR* items, int32_t count, void*) {
        for (int32_t i = 0; i < count; ++i)
          if (items[i].control == 500 && gxDlgGetItemFont(&items[i])) {
            HDC dc = gxGetDIBDC(8, 8);
            HFONT old = gxSelectFont(dc, gxDlgGetItemFont(&items[i]));
            gxGetTextMetric(dc, &seen);
            gxSelectFont(dc, old);
            gxDeleteDC(dc);
          }
      },
      nullptr);
  Board b;
  ASSERT_EQ(b.Run({"dialog 2161: cancel"}), -1);
  gxTestSetDialogShownHook(nullptr, nullptr);
  GXFONTSPEC spec{};
  spec.height = 13;  // 10 points of 96 pixels an inch
  gxCopyString(spec.face, u"Arial", GX_FACE_UNITS);
  HFONT font = gxCreateFont(nullptr, &spec);
  HDC dc = gxGetDIBDC(8, 8);
  HFONT old = gxSelectFont(dc, font);
  GXTEXTMETRIC want{};
  gxGetTextMetric(dc, &want);
  gxSelectFont(dc, old);
  gxDeleteDC(dc);
  gxDeleteFont(font);
  EXPECT_GT(seen.height, 0);
  EXPECT_EQ(seen.height, want.height);
  EXPECT_EQ(seen.aveWidth, want.aveWidth);
}

TEST(EffectWizard, TheStartRectangleFitsTheArea) {
  struct Case {
    RECT rect, area, want;
  };
  const Case cases[] = {
      {{100, 300, 1300, 1500}, {0, 0, 4800, 2400}, {100, 300, 1300, 1500}},
      // An area smaller than an inch: smaller, proportions kept.
      {{-300, 300, 900, 1500}, {0, 0, 600, 900}, {0, 300, 600, 900}},
      // Past the right and bottom edges: moved back inside.
      {{4000, 2000, 5200, 3200}, {0, 0, 4800, 2400}, {3600, 1200, 4800, 2400}},
  };
  for (const Case& k : cases) {
    const RECT r = dlgFitRectInto(k.rect, k.area);
    EXPECT_EQ(r.left, k.want.left);
    EXPECT_EQ(r.top, k.want.top);
    EXPECT_EQ(r.right, k.want.right);
    EXPECT_EQ(r.bottom, k.want.bottom);
  }
}

}  // namespace
