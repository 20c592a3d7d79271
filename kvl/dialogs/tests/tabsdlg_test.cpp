// The Tabs dialog run from a script: stops set, replaced, cleared and
// restored within the dialog's 7-unit reach, Clear All, the range check and
// the question about a stop typed but not set; then the Tabs command and
// the Paragraph dialog's Tabs and Bullets buttons on selected paragraphs,
// each paragraph keeping its own stops where the edit leaves them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dialogs/paradlg.h"
#include "dialogs/tabsdlg.h"
#include "doc/document.h"
#include "doc/fmtservices.h"
#include "doc/fmttables.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "text/tests/edittest.h"

extern const GXRESTABLE gxres_kvl;

namespace {

void AddScript(const std::string& script) {
  gxScriptClear();
  for (size_t at = 0; at <= script.size();) {
    const size_t end = std::min(script.find('\n', at), script.size());
    const std::string line = script.substr(at, end - at);
    if (!line.empty()) EXPECT_TRUE(gxScriptAdd(line.c_str())) << line;
    at = end + 1;
  }
}

std::string Stops(const TABLISTSTR* list) {
  std::string out;
  for (int32_t i = 0; list && i < list->count; ++i)
    out += (i ? " " : "") + std::to_string(list->stops[i].position) + ":" + std::to_string(list->stops[i].kind) +
           (list->stops[i].leader ? "." : "");
  return out;
}
std::string Cleared(const int32_t* cleared) {
  if (!cleared) return "-";
  if (cleared[0] == DLG_ALL_TABS_CLEARED) return "all";
  std::string out;
  for (int32_t i = 0; cleared[i] != DLG_TABS_END; ++i) out += (i ? " " : "") + std::to_string(cleared[i]);
  return out;
}

TEST(TabsDialog, ScriptedEditsGiveTheListAndTheClearedPositions) {
  const struct {
    const char* what;
    const char* script;
    const char* stops;    // "null": cancelled or refused
    const char* cleared;  // "-": none handed back
    int32_t distance;
  } cases[] = {
      {"a stop 5 from another replaces it", "dialog 2007: set 0 605; set 2 3; press 20; ok", "605:2 1200:1", "-", 600},
      {"a stop 8 away is added in order", "dialog 2007: set 0 1208; set 3 2; press 20; ok", "600:0 1200:1 1208:0.",
       "-", 600},
      {"Clear takes the stop out and remembers where", "dialog 2007: set 0 1203; press 21; ok", "600:0", "1203", 600},
      {"two clears near each other are one", "dialog 2007: set 0 1203; press 21; set 0 1198; press 21; ok", "600:0",
       "1203", 600},
      {"Restore forgets the cleared place and the stop", "dialog 2007: set 0 600; press 21; press 22; ok", "1200:1",
       "-", 600},
      {"a cleared place set again is no longer cleared",
       "dialog 2007: set 0 1200; press 21; set 0 1201; press 20; ok", "600:0 1201:0", "-", 600},
      {"Clear All", "dialog 2007: press 23; ok", "", "all", 600},
      {"a position past the area is refused, and still offered on OK",
       "dialog 2007: set 0 4001; press 20; ok\nbox * -> 1\nbox 2446 -> 7", "600:0 1200:1", "-", 600},
      {"refused again on OK: the dialog does not close",
       "dialog 2007: set 0 -1; ok\nbox 2446 -> 6\nbox * -> 1", "null", "-", 0},
      {"a typed stop is set when the question is answered Yes", "dialog 2007: set 0 2000; ok\nbox 2446 -> 6",
       "600:0 1200:1 2000:0", "-", 600},
      {"and left out on No", "dialog 2007: set 0 2000; ok\nbox 2446 -> 7", "600:0 1200:1", "-", 600},
      {"a stop chosen from the list shows its kind, nothing pending", "dialog 2007: pick 0 1; press 20; ok",
       "600:0 1200:1", "-", 600},
      {"the default distance", "dialog 2007: set 4 300; ok", "600:0 1200:1", "-", 300},
      {"cancelled", "dialog 2007: set 0 900; press 20; cancel", "null", "-", 0},
  };
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  for (const auto& c : cases) {
    TABSTOPSTR stops[2] = {{0, 0, 600}, {1, 0, 1200}};
    TABLISTSTR list{2, 600, stops};
    int32_t* cleared = nullptr;
    AddScript(c.script);
    TABLISTSTR* edited = dlgTabs(nullptr, nullptr, &list, &cleared, 4000, 0);
    EXPECT_EQ(gxScriptPending(), 0u) << c.what;
    EXPECT_EQ(gxScriptUnscripted(), 0) << c.what;
    EXPECT_EQ(edited ? Stops(edited) : "null", c.stops) << c.what;
    EXPECT_EQ(Cleared(cleared), c.cleared) << c.what;
    if (edited) EXPECT_EQ(edited->defaultDistance, c.distance) << c.what;
    dlgFreeTabList(edited);
    std::free(cleared);
  }
}

// Each paragraph's stops as "p<position>:<kind>", "|" between paragraphs.
std::string ParaStops(EditSession& s) {
  DOCUMENTSTR* d = s.v.document;
  std::string out;
  for (PARAGRAPHSTR* p = s.l.s->first; p && p->next; p = p->next) {
    if (p != s.l.s->first) out += "|";
    const uint16_t index = d->paraFormats.entries[p->paraFormat].tabList;
    out += Stops(index < d->tabLists.count ? &d->tabLists.entries[index] : nullptr);
    out += " L" + std::to_string(d->paraFormats.entries[p->paraFormat].values[0]);
  }
  return out;
}

constexpr char kTwoParagraphs[] =
    "pages 3000 4000 0\ntabs a 600 L 300 R 900\ntabs b 600 L 300 C 1500\nbullet star 4 200\n"
    "para left=300 tabs=a : ab\npara left=600 tabs=b : cd\n";

TEST(TabsDialog, TheTabsCommandAndTheParagraphDialogsButtonsReachEachParagraph) {
  const struct {
    const char* what;
    int32_t page;
    const char* script;
    const char* result;
  } cases[] = {
      {"a stop set reaches both, each keeping its own", DLG_PARA_PAGE_TABS, "dialog 2007: set 0 2000; press 20; ok",
       "300:0 900:1 2000:0 L300|300:0 1500:2 2000:0 L600"},
      {"a position cleared leaves both", DLG_PARA_PAGE_TABS, "dialog 2007: set 0 300; press 21; ok",
       "900:1 L300|1500:2 L600"},
      {"Clear All", DLG_PARA_PAGE_TABS, "dialog 2007: press 23; ok", " L300| L600"},
      {"cancelled", DLG_PARA_PAGE_TABS, "dialog 2007: press 23; cancel", "300:0 900:1 L300|300:0 1500:2 L600"},
      {"the Paragraph dialog's Tabs button", DLG_PARA_PAGE,
       "dialog 2021: press 42; ok\ndialog 2007: set 0 300; press 21; ok", "900:1 L300|1500:2 L600"},
      {"its Tabs button, then the dialog cancelled", DLG_PARA_PAGE,
       "dialog 2021: press 42; cancel\ndialog 2007: set 0 300; press 21; ok", "300:0 900:1 L300|300:0 1500:2 L600"},
      {"its Bullets button moves the left indent shown", DLG_PARA_PAGE,
       "dialog 2021: set 0 400; press 41; ok\ndialog 2004: set 15 1; set 3 300; ok",
       "300:0 900:1 L700|300:0 1500:2 L700"},
  };
  for (const auto& c : cases) {
    EditSession s(kTwoParagraphs);
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    s.Run("key shift+down\nkey shift+end");
    const std::string before = ParaStops(s);
    AddScript(c.script);
    EXPECT_EQ(dlgParagraphCommand(s.v.document, &s.v, s.v.editStore, c.page), 1) << c.what;
    EXPECT_EQ(gxScriptPending(), 0u) << c.what;
    EXPECT_EQ(gxScriptUnscripted(), 0) << c.what;
    EXPECT_EQ(ParaStops(s), c.result) << c.what;
    std::string why;
    EXPECT_TRUE(txtCheckEditInvariants(&s.v, &why)) << c.what << ": " << why;
    s.Run("undo\nlayout");
    EXPECT_EQ(ParaStops(s), before) << c.what;
  }
}

}  // namespace
