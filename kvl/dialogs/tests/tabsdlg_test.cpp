// The Tabs dialog run from a script: stops set, replaced, cleared and
// restored within the dialog's 7-unit reach, Clear All, the range check and
// the question about a stop typed but not set; then the Tabs command and
// the Paragraph dialog's Tabs and Bullets buttons on selected paragraphs,
// each paragraph keeping its own stops where the edit leaves them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "dialogs/paradlg.h"
#include "dialogs/tabsdlg.h"
#include "doc/document.h"
#include "doc/fmtservices.h"
#include "doc/fmttables.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "text/parasel.h"
#include "text/tests/edittest.h"

// Table-driven tests that queue a script of dialog and message box answers, run the real dialog or
// command against it, and compare what comes back as short strings. AddScript must run before the
// dialog opens, because the queue is global and the dialog reads its input from there. After each
// run the pending count shows that the expected dialogs and boxes did appear. The stops are
// rendered by Stops, which ParaStops and ParaTabs reuse for whole documents, so one notation
// serves the expected values throughout. The command tests build a new EditSession for each row,
// so no edit carries over into the next.
extern const GXRESTABLE gxres_kvl;

namespace {

// Replaces the queued script with the non-empty lines of the given text, one gxScriptAdd call for
// each. Clearing first keeps lines left by a failed case from answering the next case's dialogs.
void AddScript(const std::string& script) {
  gxScriptClear();
  // The bound is <= so that a position equal to the size still makes a valid, empty substr; a
  // script ending in a newline, or an empty one, passes through here once and adds nothing. With
  // no newline left, end is the size and at becomes size + 1, which ends the loop.
  for (size_t at = 0; at <= script.size();) {
    const size_t end = std::min(script.find('\n', at), script.size());
    const std::string line = script.substr(at, end - at);
    if (!line.empty()) { EXPECT_TRUE(gxScriptAdd(line.c_str())) << line; }
    at = end + 1;
  }
}

// Renders stops in stored order as "position:kind", with a "." after a stop whose leader is not 0:
// "600:0 1200:1 1208:0." is three stops, the last with a leader. The order is not sorted here, so
// a wrongly placed stop shows up as a mismatch. A null list and a list without stops both give the
// empty string.
std::string Stops(const TABLISTSTR* list) {
  std::string out;
  for (int32_t i = 0; list && i < list->count; ++i)
    out += (i ? " " : "") + std::to_string(list->stops[i].position) + ":" + std::to_string(list->stops[i].kind) +
           (list->stops[i].leader ? "." : "");
  return out;
}
// Keeps three outcomes apart: "-" when no array was handed back, "all" when the first element is
// the Clear All mark, otherwise the positions up to DLG_TABS_END. The all mark is tested first, so
// nothing after it is read in that case.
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
    // In dialog 2007 the rows use item 0 for the position, 2 for the kind, 3 for the leader and 4
    // for the default distance; buttons 20 to 23 are Set, Clear, Restore and Clear All. Kind and
    // leader count from 1 in the dialog and from 0 in the list: "set 2 3" is stored as kind 2. Box
    // answers are the Windows button ids: 1 OK, 6 Yes, 7 No.
    const char* script;
    const char* stops;    // "null": cancelled or refused
    // The position kept is the one typed, not that of the stop removed: clearing at 1203 removes
    // the stop at 1200 and hands back 1203. A second clear at 1198 lies 5 away, within reach, so
    // it adds no entry.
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
      {"a cleared position chosen goes into the position box for Restore",
       "dialog 2007: set 0 1203; press 21; set 0 600; set 1 1203; press 22; ok", "600:0", "-", 600},
      {"while all are cleared the box empties, and Restore ends the state",
       "dialog 2007: press 23; set 1 1; press 22; ok", "", "-", 600},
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
    // Built anew for each row, so every case starts from 600:0 and 1200:1 with a default distance
    // of 600. The initialiser order is kind, leader, position.
    TABSTOPSTR stops[2] = {{0, 0, 600}, {1, 0, 1200}};
    TABLISTSTR list{2, 600, stops};
    int32_t* cleared = nullptr;
    AddScript(c.script);
    // The area runs from 0 to 4000, which is why the rows typing 4001 and -1 are refused. The
    // result is a list of its own, and the cleared positions come back through the pointer; both
    // belong to the caller.
    TABLISTSTR* edited = dlgTabs(nullptr, nullptr, &list, &cleared, 4000, 0);
    EXPECT_EQ(gxScriptPending(), 0u) << c.what;
    // Catches a dialog or box that no script line foresaw, such as the question about an unset
    // stop appearing in a row where nothing should be pending.
    EXPECT_EQ(gxScriptUnscripted(), 0) << c.what;
    EXPECT_EQ(edited ? Stops(edited) : "null", c.stops) << c.what;
    EXPECT_EQ(Cleared(cleared), c.cleared) << c.what;
    // A refused or cancelled run has no list to read the distance from, so the 0 in those rows is
    // not compared.
    if (edited) { EXPECT_EQ(edited->defaultDistance, c.distance) << c.what; }
    // The two results are released differently: the list by the dialog's own function, the
    // positions by plain free. Both calls are also reached with null, after a cancelled run or
    // when nothing was cleared.
    dlgFreeTabList(edited);
    std::free(cleared);
  }
}

// An area wider than a stop's 16-bit position can hold: the bounds are
// held to what a stop stores, so a position past them is refused rather
// than stored wrapped round to the other side of the paragraph.
TEST(TabsDialog, BoundsOfAWideAreaAreHeldToWhatAStopStores) {
  const struct {
    const char* what;
    // The reach to the right and to the left, both given as positive numbers. Stored in 16 bits,
    // 35000 would become 35000 - 65536 = -30536, a stop on the wrong side; the first two rows
    // expect no stop at all instead.
    int32_t upper, lower;
    const char* script;
    const char* stops;  // "null": refused
  } cases[] = {
      {"past 32767 on the right", 40000, 0, "dialog 2007: set 0 35000; press 20; ok\nbox * -> 1\nbox 2446 -> 7",
       ""},
      {"past -32767 on the left", 0, 40000, "dialog 2007: set 0 -35000; press 20; ok\nbox * -> 1\nbox 2446 -> 7",
       ""},
      {"the largest position a stop holds", 40000, 0, "dialog 2007: set 0 32767; press 20; ok", "32767:0"},
  };
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  for (const auto& c : cases) {
    int32_t* cleared = nullptr;
    AddScript(c.script);
    // A null list is a valid start: the dialog opens without stops, so the expected strings hold
    // only what the script set.
    TABLISTSTR* edited = dlgTabs(nullptr, nullptr, nullptr, &cleared, c.upper, c.lower);
    EXPECT_EQ(gxScriptPending(), 0u) << c.what;
    EXPECT_EQ(edited ? Stops(edited) : "null", c.stops) << c.what;
    dlgFreeTabList(edited);
    std::free(cleared);
  }
}

// Each paragraph's stops as "p<position>:<kind>", "|" between paragraphs.
std::string ParaStops(EditSession& s) {
  DOCUMENTSTR* d = s.v.document;
  std::string out;
  // The loop ends before the last record of the chain, the one without a next, so that record
  // never appears in the string.
  for (PARAGRAPHSTR* p = s.l.s->first; p && p->next; p = p->next) {
    if (p != s.l.s->first) out += "|";
    // An index at or past the table's count stands for a paragraph without a tab list; it is
    // turned into null here instead of being used to read beyond the entries.
    const uint16_t index = d->paraFormats.entries[p->paraFormat].tabList;
    out += Stops(index < d->tabLists.count ? &d->tabLists.entries[index] : nullptr);
    // The left indent follows the stops after a space, so a paragraph without stops reads " L300",
    // leading space included. The Bullets row needs it, as its stops stay as they were and only
    // the indent changes.
    out += " L" + std::to_string(d->paraFormats.entries[p->paraFormat].values[0]);
  }
  return out;
}

// The two paragraphs share the stop at 300 and differ in the other one, 900 right against 1500
// centred, and in their left indents. An edit at 300 therefore touches both, while the differing
// stops show whether each paragraph kept its own list.
constexpr char kTwoParagraphs[] =
    "pages 3000 4000 0\ntabs a 600 L 300 R 900\ntabs b 600 L 300 C 1500\nbullet star 4 200\n"
    "para left=300 tabs=a : ab\npara left=600 tabs=b : cd\n";

TEST(TabsDialog, TheTabsCommandAndTheParagraphDialogsButtonsReachEachParagraph) {
  const struct {
    const char* what;
    int32_t page;
    // The outer dialog's line comes first, though the dialog it opens closes earlier. In the
    // Bullets row the indent typed, 400, and the 300 entered in dialog 2004 add up to the expected
    // L700 in both paragraphs.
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
    // Extends the selection from the caret in the first paragraph to the end of the second, so the
    // command has both to work on.
    s.Run("key shift+down\nkey shift+end");
    const std::string before = ParaStops(s);
    AddScript(c.script);
    // The command answers 1 in the cancelled rows too, so this value does not tell whether
    // anything changed; the comparison of the paragraphs below does.
    EXPECT_EQ(dlgParagraphCommand(s.v.document, &s.v, s.v.editStore, c.page), 1) << c.what;
    EXPECT_EQ(gxScriptPending(), 0u) << c.what;
    EXPECT_EQ(gxScriptUnscripted(), 0) << c.what;
    EXPECT_EQ(ParaStops(s), c.result) << c.what;
    std::string why;
    EXPECT_TRUE(txtCheckEditInvariants(&s.v, &why)) << c.what << ": " << why;
    // A single undo has to bring back both paragraphs, indents included. In the cancelled rows it
    // must equally leave them at their starting state.
    s.Run("undo\nlayout");
    EXPECT_EQ(ParaStops(s), before) << c.what;
  }
}

}  // namespace

namespace {

// Each paragraph's stops and default distance, "|" between paragraphs.
std::string ParaTabs(EditSession& s) {
  DOCUMENTSTR* d = s.v.document;
  std::string out;
  for (PARAGRAPHSTR* p = s.l.s->first; p && p->next; p = p->next) {
    if (p != s.l.s->first) out += "|";
    const PARAFMTSTR& f = d->paraFormats.entries[p->paraFormat];
    const TABLISTSTR* list = f.tabList < d->tabLists.count ? &d->tabLists.entries[f.tabList] : nullptr;
    out += Stops(list) + " d" + (list ? std::to_string(list->defaultDistance) : "-") + " L" +
           std::to_string(f.values[PV_LEFT]);
  }
  return out;
}

// The message boxes a run showed ("<title>" "<text>").
std::vector<std::string> Boxes() {
  std::vector<std::string> out;
  // Comparing from position 0 only makes rfind a prefix test, so a trace line that mentions a box
  // further along is not taken.
  for (const std::string& l : gxTraceLines())
    if (l.rfind("box ", 0) == 0) out.push_back(l);
  return out;
}

}  // namespace

// The Paragraph dialog's own tab page (items 21-25, buttons 50-53) on one
// paragraph (its list shown) or on both (their lists differ: the page
// starts empty and each paragraph keeps its own stops where the edit
// leaves them). Values the page refuses show their message and leave the
// document as it was, the other fields of the dialog included.
TEST(ParagraphTabPage, FilledEditedAndReadBackIntoEachParagraph) {
  // Serves both as the state each session must start from and as the expected result of the rows
  // that are cancelled, refused or restored.
  constexpr char kBoth[] = "300:0 900:1 d600 L300|300:0 1500:2 d600 L600";
  const struct {
    const char* what;
    bool both;  // both paragraphs selected, else the caret in the first
    const char* script;
    const char* result;
    const char* message;  // the start of the one message shown, or null
  } cases[] = {
      {"the page shows the paragraph's first stop: Clear takes it", false, "dialog 2021: press 51; ok",
       "900:1 d600 L300|300:0 1500:2 d600 L600", nullptr},
      {"a stop picked from the page's list shows its kind", false, "dialog 2021: pick 21 1; set 24 2; press 50; ok",
       "300:0 900:1. d600 L300|300:0 1500:2 d600 L600", nullptr},
      {"lists that differ: the page starts at 600 with no stops", true, "dialog 2021: press 50; ok",
       "300:0 600:0 900:1 d600 L300|300:0 600:0 1500:2 d600 L600", nullptr},
      {"a stop typed with its kind and leader reaches both", true,
       "dialog 2021: set 21 2000; set 23 3; set 24 2; press 50; ok",
       "300:0 900:1 2000:2. d600 L300|300:0 1500:2 2000:2. d600 L600", nullptr},
      {"a stop typed but not set is set on OK without a question", true, "dialog 2021: set 21 2000; ok",
       "300:0 900:1 2000:0 d600 L300|300:0 1500:2 2000:0 d600 L600", nullptr},
      {"a position cleared goes from both", true, "dialog 2021: set 21 303; press 51; ok",
       "900:1 d600 L300|1500:2 d600 L600", nullptr},
      {"Clear All", true, "dialog 2021: press 53; ok", " d600 L300| d600 L600", nullptr},
      {"Restore lets each keep its own stop", true, "dialog 2021: set 21 300; press 51; press 52; ok", kBoth,
       nullptr},
      {"the default distance", true, "dialog 2021: set 25 300; ok",
       "300:0 900:1 d300 L300|300:0 1500:2 d300 L600", nullptr},
      {"with the other fields", true, "dialog 2021: set 0 450; set 21 2000; press 50; ok",
       "300:0 900:1 2000:0 d600 L450|300:0 1500:2 2000:0 d600 L450", nullptr},
      {"the Tabs button starts from the page and the page shows its result", true,
       "dialog 2021: set 21 2000; press 50; press 42; ok\ndialog 2007: set 0 300; press 21; ok",
       "900:1 2000:0 d600 L300|1500:2 2000:0 d600 L600", nullptr},
      {"cancelled", true, "dialog 2021: set 21 2000; press 50; cancel", kBoth, nullptr},
      {"a position past the text area", true, "dialog 2021: set 0 450; set 21 9000; ok\nbox * -> 1", kBoth,
       "\"Error\" \"Tab position must be between "},
      {"a position left of the area", true, "dialog 2021: set 21 -9000; ok\nbox * -> 1", kBoth,
       "\"Error\" \"Tab position must be between "},
      {"refused by Set, then again on OK", true,
       "dialog 2021: set 21 9000; press 50; ok\nbox * -> 1\nbox * -> 1", kBoth,
       "\"Error\" \"Tab position must be between "},
      {"a kind that is none of the four", true, "dialog 2021: set 21 2000; set 23 9; ok\nbox * -> 1", kBoth,
       "\"Error\" \"The value must be between 1 and 4\""},
      {"a leader of 0", true, "dialog 2021: set 21 2000; set 24 0; ok\nbox * -> 1", kBoth,
       "\"Error\" \"The value must be between 1 and 4\""},
      {"a default distance past its limit", true, "dialog 2021: set 0 450; set 25 40000; ok\nbox * -> 1", kBoth,
       "\"Error\" \"The value must be between 0 and "},
      {"a negative default distance", true, "dialog 2021: set 25 -5; ok\nbox * -> 1", kBoth,
       "\"Error\" \"The value must be between 0 and "},
  };
  for (const auto& c : cases) {
    EditSession s(kTwoParagraphs);
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    if (c.both) s.Run("key shift+down\nkey shift+end");
    const std::string before = ParaTabs(s);
    // Stops the whole test when the starting text differs, since the expected results below are
    // worked out from it.
    ASSERT_EQ(before, kBoth);
    AddScript(c.script);
    gxTraceCapture(true);
    EXPECT_EQ(dlgParagraphCommand(s.v.document, &s.v, s.v.editStore, DLG_PARA_PAGE), 1) << c.what;
    // Copied while the capture is still on, so that the checks below work on their own strings.
    const std::vector<std::string> boxes = Boxes();
    gxTraceCapture(false);
    EXPECT_EQ(gxScriptPending(), 0u) << c.what;
    EXPECT_EQ(gxScriptUnscripted(), 0) << c.what;
    EXPECT_EQ(ParaTabs(s), c.result) << c.what;
    if (c.message) {
      EXPECT_GE(boxes.size(), 1u) << c.what;
      // Each box shown has to carry the message, not just the first, because the row refused by
      // Set and again by OK shows it twice. The number of boxes is held by the script, whose
      // unused box lines would still be pending.
      for (const std::string& box : boxes) EXPECT_NE(box.find(c.message), std::string::npos) << c.what << ": " << box;
    } else {
      EXPECT_TRUE(boxes.empty()) << c.what << ": " << (boxes.empty() ? "" : boxes[0]);
    }
    std::string why;
    EXPECT_TRUE(txtCheckEditInvariants(&s.v, &why)) << c.what << ": " << why;
    // One undo step takes the whole change back.
    s.Run("undo\nlayout");
    EXPECT_EQ(ParaTabs(s), before) << c.what;
  }
}

// A style defined in the dialog takes what its tab page shows; loading
// another style into the dialog shows that style's stops.
TEST(ParagraphTabPage, AStyleTakesThePagesStops) {
  const struct {
    const char* what;
    // Button 45 enters style mode, item 6 takes the name and button 43 adds the style. The scripts
    // end in cancel, yet the style is expected in the document: Add stores it at once, without
    // waiting for OK.
    const char* script;
    // "none" means that no such style exists, an empty string that it exists without stops. The
    // caret is in the first paragraph, so the page starts with 300:0 900:1 and these recur in the
    // expected lists.
    const char* style;  // the stops of style "Tabbed"
  } cases[] = {
      {"a stop set on the page", "dialog 2021: press 45; text 6 Tabbed; set 21 1500; press 50; press 43; cancel",
       "300:0 900:1 1500:0"},
      {"typed and not set: Add sets it", "dialog 2021: press 45; text 6 Tabbed; set 21 1500; set 23 2; press 43; cancel",
       "300:0 900:1 1500:1"},
      {"a stop set before style mode is entered stays on the page",
       "dialog 2021: set 21 1500; press 50; press 45; text 6 Tabbed; press 43; cancel", "300:0 900:1 1500:0"},
      {"the page's Clear All", "dialog 2021: press 45; text 6 Tabbed; press 53; press 43; cancel", ""},
      {"refused: no style is stored",
       "dialog 2021: press 45; text 6 Tabbed; set 21 9000; press 43; cancel\nbox * -> 1", "none"},
      {"loading another style shows its stops, which the new one then takes",
       "dialog 2021: press 45; text 6 Tabbed; press 53; press 43; text 6 Normal; text 6 Again; press 43; cancel",
       ""},
  };
  for (const auto& c : cases) {
    EditSession s(kTwoParagraphs);
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    AddScript(c.script);
    EXPECT_EQ(dlgParagraphCommand(s.v.document, &s.v, s.v.editStore, DLG_PARA_PAGE), 1) << c.what;
    EXPECT_EQ(gxScriptPending(), 0u) << c.what;
    EXPECT_EQ(gxScriptUnscripted(), 0) << c.what;
    DOCUMENTSTR* d = s.v.document;
    // The stops of each style by name.
    std::map<std::u16string, std::string> styles;
    for (int32_t n = 0; n < d->paraStyles.count; ++n) {
      const PARASTYLESTR& p = d->paraStyles.entries[n];
      // Deleted styles keep their entry in the table, so they are passed over before their names
      // are compared.
      if (p.flags & STYLE_DELETED) continue;
      const PARAFMTSTR& f = d->paraFormats.entries[p.paraFormat];
      // The search is bounded at 24 characters, so a name filling the whole field without a
      // terminator is still read correctly.
      styles[std::u16string(p.name, std::find(p.name, p.name + 24, u'\0'))] =
          Stops(f.tabList < d->tabLists.count ? &d->tabLists.entries[f.tabList] : nullptr);
    }
    // Asks count first because operator[] would insert an empty entry and make a missing style
    // look like one without stops.
    EXPECT_EQ(styles.count(u"Tabbed") ? styles[u"Tabbed"] : "none", c.style) << c.what;
    // A style defined after Normal was loaded takes Normal's stops.
    if (styles.count(u"Again")) {
      EXPECT_EQ(styles[u"Again"], styles[u"Normal"]) << c.what;
    }
  }
}
