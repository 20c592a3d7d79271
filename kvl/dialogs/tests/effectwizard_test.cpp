// The text effect wizard run from scripts: the pages in their order with
// the shape page's two views and Back, what finishing places (face, size,
// shape, appearance, text), cancelling that leaves the document as it
// was, and the start rectangle fitted into the visible area.
#include "dialogs/effectwizard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas/effect.h"
#include "canvas/effectdlg.h"
#include "canvas/tests/painttest.h"
#include "doc/fieldservices.h"
#include "doc/services.h"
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
