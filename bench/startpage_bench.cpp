// The start page and the command state: the start page made and refreshed
// with 100 recent projects offered (the list keeps the newest ten), from
// the window's creation through the completed page and its refresh pass
// to its end (target: under 20 ms), against libxml2 reading and writing
// the same page; and the command-state pass over a menu holding every
// command with a menu rule for the sample project at its last design
// (target: under 1 ms), against enabling and checking the same items
// without their rules.
#include <benchmark/benchmark.h>

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>

#include <cstring>
#include <string>

#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "frame/appcfg.h"
#include "frame/appframe.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/menustate.h"
#include "ratio_report.h"
#include "windows/docio.h"
#include "windows/shell.h"

extern const GXRESTABLE gxres_kvl;

#define KV_WIDEN2(x) u##x
#define KV_WIDEN(x) KV_WIDEN2(x)
#define KV_SAMPLE_PROJECT_U KV_WIDEN(KV_SAMPLE_PROJECT)

namespace {

// Every command with a menu rule.
const uint32_t kRuled[] = {121, 123, 128, 132, 133, 134, 135, 137, 138, 143, 144, 145, 146, 148, 149, 152,
                           153, 158, 159, 166, 167, 168, 169, 171, 172, 173, 174, 178, 206, 207, 208, 209,
                           210, 211, 219, 238, 239, 240, 241, 289, 330, 348, 448, 450, 451, 470, 480, 488,
                           559, 560, 608, 3686, 3759, 3794, 3807, 3808, 3809, 3810, 3857, 3858, 3859, 3860,
                           3862, 3864, 4012, 4019, 4020, 4026, 4055, 4072};

// Every item of a design window's menus that a rule settles: the frame's
// and the view's menu rules together.
const uint32_t kViewRuled[] = {336, 455, 456, 457, 136, 458, 460, 461, 462, 463, 464, 465, 570, 586, 587, 4071,
                               349, 350, 481, 486, 494, 499, 501, 502, 503, 505, 492, 500, 496, 497, 564, 507,
                               514, 508, 509, 520, 526, 530, 533, 534, 510, 511, 512, 513, 515, 516, 517, 518,
                               521, 522, 523, 700, 531, 571, 572, 573, 582, 583, 584, 590, 630, 548, 652, 549,
                               609, 610, 611, 612, 613, 614, 615, 616, 617, 695, 696, 697, 504, 4070, 622, 4067,
                               4065, 4068, 4066, 4069, 4017, 4063, 4018, 4064};

struct Setup {
  HWND client;
  VIEWSTR* view = nullptr;
  Setup() {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    winInitDesignShell(nullptr, nullptr);
    client = gxTestCreateMdiClient(HWND(), nullptr);
    appRegisterWebWindowClass(nullptr);
    appRecentFiles = APPRECENTLIST{};
    for (int i = 0; i < 100; ++i)
      appAddRecentFile((u"/home/user/labels/project-" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) +
                        u".kvd")
                           .c_str(),
                       0);
    view = winLoadDocument(KV_SAMPLE_PROJECT_U);
    if (view && view->document && view->document->layoutSet) {
      // The view at the last design of its block.
      LAYOUTSETSTR* set = view->document->layoutSet;
      view->layout = 0;
      view->block = 0;
      view->side = 0;
      if (set->blocks[0]) view->design = set->blocks[0][0].designCount - 1;
    }
  }
};

Setup& Once() {
  static Setup s;
  return s;
}

GXMENUOBJ* RuledMenu() {
  GXMENUOBJ* menu = gxLoadMenu(nullptr, 2000);
  GXMENUOBJ* m = GetSubMenu(menu, 0);
  while (GetMenuItemCount(m) > 0) DeleteMenu(m, 0, MF_BYPOSITION);
  for (uint32_t c : kRuled) AppendMenu(m, 0, c, u"Item");
  return menu;
}

// The menus of a design window with every ruled item, as the view
// prepares them before they open.
GXMENUOBJ* EveryItemMenu() {
  GXMENUOBJ* menu = RuledMenu();
  GXMENUOBJ* m = GetSubMenu(menu, 0);
  for (uint32_t c : kViewRuled) AppendMenu(m, 0, c, u"Item");
  return menu;
}

void BM_StartPageBuildAndRefresh(benchmark::State& state) {
  Setup& s = Once();
  for (auto _ : state) {
    HWND page = appCreateStartPage(s.client, u"Korvaline Navigator", nullptr, winThemeControl(23));
    if (!page) {
      state.SkipWithError("no start page");
      return;
    }
    gxPump();  // the page completes and is refreshed again
    appRefreshStartPage();
    DestroyWindow(page);
  }
}
BENCHMARK(BM_StartPageBuildAndRefresh)->Unit(benchmark::kMillisecond);

void BM_PageParseAndWrite(benchmark::State& state) {
  const char* html = appStartPageHtml();
  const int length = static_cast<int>(std::strlen(html));
  for (auto _ : state) {
    htmlDocPtr doc = htmlReadMemory(html, length, nullptr, "UTF-8",
                                    HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    xmlChar* out = nullptr;
    int size = 0;
    htmlDocDumpMemoryFormat(doc, &out, &size, 0);
    benchmark::DoNotOptimize(size);
    xmlFree(out);
    xmlFreeDoc(doc);
  }
}
BENCHMARK(BM_PageParseAndWrite)->Unit(benchmark::kMillisecond);

void BM_CommandStatePass(benchmark::State& state) {
  Setup& s = Once();
  if (!s.view) {
    state.SkipWithError("the sample did not load");
    return;
  }
  GXMENUOBJ* menu = RuledMenu();
  GXMENUOBJ* m = GetSubMenu(menu, 0);
  for (auto _ : state) appPrepareMenu(s.view, m);
  DestroyMenu(menu);
}
BENCHMARK(BM_CommandStatePass)->Unit(benchmark::kMicrosecond);

// The menu-state pass over every ruled item of a design window (the
// requirement: under 100 us).
void BM_MenuStatePass(benchmark::State& state) {
  Setup& s = Once();
  if (!s.view) {
    state.SkipWithError("the sample did not load");
    return;
  }
  GXMENUOBJ* menu = EveryItemMenu();
  GXMENUOBJ* m = GetSubMenu(menu, 0);
  for (auto _ : state) appPrepareMenu(s.view, m);
  DestroyMenu(menu);
}
BENCHMARK(BM_MenuStatePass)->Unit(benchmark::kMicrosecond);

void BM_PlainEnableCheck(benchmark::State& state) {
  GXMENUOBJ* menu = RuledMenu();
  GXMENUOBJ* m = GetSubMenu(menu, 0);
  int32_t flip = 0;
  for (auto _ : state) {
    for (int32_t i = GetMenuItemCount(m) - 1; i >= 0; --i) {
      EnableMenuItem(m, static_cast<uint32_t>(i), MF_BYPOSITION | ((i + flip) & 1 ? MF_GRAYED : MF_ENABLED));
      CheckMenuItem(m, static_cast<uint32_t>(i), MF_BYPOSITION | ((i + flip) & 2 ? MF_CHECKED : MF_UNCHECKED));
    }
    ++flip;
  }
  DestroyMenu(menu);
}
BENCHMARK(BM_PlainEnableCheck)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  using kvbench::Pair;
  return kvbench::RunWithRatios(
      argc, argv,
      {
          // The start page's own work beyond reading and writing its page:
          // the window, the browser control, two refresh passes over 60 links.
          Pair{"start page made + refreshed / libxml2 read + write", "BM_StartPageBuildAndRefresh",
               "BM_PageParseAndWrite", 10.0},
          // The requirement is absolute: the pass under 1 ms. The plain loop
          // only sets the items, so the ratio shows what the rules cost on
          // top: each reads the view, its block, design row and stock.
          Pair{"command-state pass / plain enable + check", "BM_CommandStatePass", "BM_PlainEnableCheck", 100.0},
      });
}
