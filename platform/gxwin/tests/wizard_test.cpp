// The wizard frame: pages shown in the order Next and Back lead, each page
// prepared and shown before its dialog runs, the wizard's procedure asked
// before a page is left and free to keep a page or end the wizard.
#include "gxwin/wizard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gxwin/dlgres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"

namespace {

const char16_t kEmpty[] = u"";
const GXRESDIALOGITEM kPageItems[] = {{GXDLG_KIND_NUMBER, 0, 10, 0, 0, 100, 0, 0u, 0, kEmpty}};
const GXRESENTRY kEntries[] = {
    {GXRES_DIALOG, 11, 1, kPageItems},
    {GXRES_DIALOG, 12, 1, kPageItems},
    {GXRES_DIALOG, 13, 1, kPageItems},
};
const GXRESTABLE kModule = {"wizardtest", sizeof kEntries / sizeof kEntries[0], kEntries};

// What the pages and the wizard's procedure heard.
std::vector<std::string> g_heard;
int32_t g_refuseLeaving = 0;  // the page whose first leaving is refused
bool g_refused = false;
int32_t g_finishFrom = 0;  // Next from this page ends the wizard

template <uint32_t Id>
LRESULT PageProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  auto* items = reinterpret_cast<GXGENDIALOGSTR*>(lParam);
  if (message == GXWIZ_PREPARE) {
    g_heard.push_back("prepare " + std::to_string(Id) + " " + std::to_string(wParam));
    if (items) items[0].value = Id;  // what the page shows
  } else if (message == GXWIZ_SHOW) {
    g_heard.push_back("show " + std::to_string(Id) + (items && items[0].value == Id ? " filled" : " empty"));
  }
  return 0;
}

LRESULT WizardProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  const auto* page = reinterpret_cast<const GXWIZARDPAGE*>(wParam);
  if (message == GXWIZ_MAYLEAVE) {
    if (static_cast<int32_t>(page->id) == g_refuseLeaving && !g_refused) {
      g_refused = true;
      return 0;
    }
    return 1;
  }
  auto* nav = reinterpret_cast<GXWIZARDNAV*>(lParam);
  g_heard.push_back(std::string(message == GXWIZ_NEXT ? "next " : "back ") + std::to_string(page->id) + " -> " +
                    (nav->finish ? std::string("finish") : std::to_string(nav->page)));
  if (message == GXWIZ_NEXT && static_cast<int32_t>(page->id) == g_finishFrom) nav->finish = 1;
  return 1;
}

const GXWIZARDPAGE kPages[3] = {{11, 0, PageProc<11>}, {12, 1, PageProc<12>}, {13, 2, PageProc<13>}};

TEST(Wizard, PagesFollowNextBackAndTheWizardsAnswers) {
  struct Case {
    const char* what;
    std::vector<std::string> script;
    int32_t refuse, finishFrom;
    std::vector<std::string> shown;  // the pages shown, in order
    int32_t result;
  } cases[] = {
      {"Next through", {"dialog 11: ok", "dialog 12: ok", "dialog 13: ok"}, 0, 0, {"11", "12", "13"}, 1},
      {"Back from the second page",
       {"dialog 11: ok", "dialog 12: press 3; ok", "dialog 11: ok", "dialog 12: ok", "dialog 13: ok"}, 0, 0,
       {"11", "12", "11", "12", "13"}, 1},
      {"Back on the first page stays", {"dialog 11: press 3; ok", "dialog 11: ok", "dialog 12: ok", "dialog 13: ok"},
       0, 0, {"11", "11", "12", "13"}, 1},
      {"cancelled on the second page", {"dialog 11: ok", "dialog 12: cancel"}, 0, 0, {"11", "12"}, 0},
      {"leaving the second page refused once",
       {"dialog 11: ok", "dialog 12: ok", "dialog 12: ok", "dialog 13: ok"}, 12, 0, {"11", "12", "12", "13"}, 1},
      {"the wizard ends from the first page", {"dialog 11: ok"}, 0, 11, {"11"}, 1},
  };
  HINSTANCE module = gxRegisterResources(&kModule);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_heard.clear();
    g_refuseLeaving = c.refuse;
    g_refused = false;
    g_finishFrom = c.finishFrom;
    gxScriptClear();
    for (const std::string& line : c.script) ASSERT_TRUE(gxScriptAdd(line.c_str())) << line;
    EXPECT_EQ(gxWizard(module, 10, HWND(), kPages, 3, WizardProc), c.result);
    EXPECT_EQ(gxScriptPending(), 0u);
    std::vector<std::string> shown;
    for (size_t i = 0; i < g_heard.size(); ++i) {
      const std::string& h = g_heard[i];
      if (h.rfind("show ", 0) != 0) continue;
      const std::string id = h.substr(5, 2);
      // Each showing is prepared just before, with the page's one item,
      // and shows what preparing filled in.
      ASSERT_GT(i, 0u);
      EXPECT_EQ(g_heard[i - 1], "prepare " + id + " 1");
      EXPECT_EQ(h, "show " + id + " filled");
      shown.push_back(id);
    }
    EXPECT_EQ(shown, c.shown);
  }
  gxScriptClear();
}

// The wizard's procedure hears the page after or before in the table, and
// finish after the last.
TEST(Wizard, TheNavigationRecordStartsAtTheNeighbouringPage) {
  HINSTANCE module = gxRegisterResources(&kModule);
  g_heard.clear();
  g_refuseLeaving = g_finishFrom = 0;
  gxScriptClear();
  for (const char* line : {"dialog 11: ok", "dialog 12: press 3; ok", "dialog 11: ok", "dialog 12: ok", "dialog 13: ok"})
    ASSERT_TRUE(gxScriptAdd(line));
  ASSERT_EQ(gxWizard(module, 10, HWND(), kPages, 3, WizardProc), 1);
  std::vector<std::string> steps;
  for (const std::string& h : g_heard)
    if (h.rfind("next ", 0) == 0 || h.rfind("back ", 0) == 0) steps.push_back(h);
  EXPECT_EQ(steps, (std::vector<std::string>{"next 11 -> 12", "back 12 -> 11", "next 11 -> 12", "next 12 -> 13",
                                             "next 13 -> finish"}));
  gxScriptClear();
}

TEST(Wizard, APageThatCannotBeShownOrNoPagesDoNotStart) {
  HINSTANCE module = gxRegisterResources(&kModule);
  const GXWIZARDPAGE missing[2] = {{11, 0, PageProc<11>}, {99, 1, nullptr}};
  gxScriptClear();
  ASSERT_TRUE(gxScriptAdd("dialog 11: ok"));
  EXPECT_EQ(gxWizard(module, 10, HWND(), missing, 2, WizardProc), -1);
  EXPECT_EQ(gxWizard(module, 10, HWND(), kPages, 0, WizardProc), -1);
  EXPECT_EQ(gxWizard(module, 10, HWND(), nullptr, 3, WizardProc), -1);
  gxScriptClear();
}

}  // namespace
