// Tab-list edits: stops added and taken out by the twelve-unit rule, and an
// edit merged into a paragraph's own list, against a small model of the
// rule over random lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "text/tablists.h"
#include "store/tests/fmttest.h"

using namespace fmttest;

namespace {

// Renders a list as one string so that a mismatch prints in full: "d" and the default distance,
// then kind/leader@position for each stop in stored order, as in "d600 1/0@600 0/1@1200". A null
// list gives "null" instead of a crash.
std::string Stops(const TABLISTSTR* l) {
  if (!l) return "null";
  std::string out = "d" + std::to_string(l->defaultDistance);
  for (int32_t i = 0; i < l->count; ++i)
    out += " " + std::to_string(l->stops[i].kind) + "/" + std::to_string(l->stops[i].leader) + "@" +
           std::to_string(l->stops[i].position);
  return out;
}

// The head only points into the by-value vector, which is gone after the return, so the tests work
// on the clone and release it with dlgFreeTabList.
TABLISTSTR* Make(std::vector<TABSTOPSTR> stops, uint16_t distance) {
  TABLISTSTR head{static_cast<int16_t>(stops.size()), distance, stops.data()};
  return dlgCloneTabList(&head);
}

// The rows fix the edge of the rule: 612 lies 12 from 600 and meets that stop, 613 does not. In
// mode 2 a stop that is met keeps its position and leader, and its kind gains 128 on a match (1 to
// 129) or 4 otherwise (1 to 5).
TEST(TabEdits, AStopAddedByMode) {
  const struct {
    const char* what;
    TABSTOPSTR stop;
    int32_t mode;
    const char* result;
  } cases[] = {
      {"between the stops", {2, 0, 900}, 0, "d600 1/0@600 2/0@900 0/1@1200"},
      {"before all", {3, 0, 100}, 0, "d600 3/0@100 1/0@600 0/1@1200"},
      {"after all", {0, 0, 2000}, 0, "d600 1/0@600 0/1@1200 0/0@2000"},
      {"12 units away: mode 0 keeps the old", {2, 1, 612}, 0, "d600 1/0@600 0/1@1200"},
      {"12 units away: mode 1 replaces it", {2, 1, 612}, 1, "d600 2/1@612 0/1@1200"},
      {"13 units away is another stop", {2, 1, 613}, 0, "d600 1/0@600 2/1@613 0/1@1200"},
      {"mode 2, the same kind and leader", {1, 0, 590}, 2, "d600 129/0@600 0/1@1200"},
      {"mode 2, a different one", {1, 1, 590}, 2, "d600 5/0@600 0/1@1200"},
      {"mode 2, a new stop", {1, 1, 300}, 2, "d600 5/1@300 1/0@600 0/1@1200"},
  };
  for (const auto& c : cases) {
    TABLISTSTR* l = Make({{1, 0, 600}, {0, 1, 1200}}, 600);
    // The returned pointer replaces the old one, and only it is read and freed afterwards.
    l = dlgAddTabStop(l, &c.stop, c.mode);
    EXPECT_EQ(Stops(l), c.result) << c.what;
    dlgFreeTabList(l);
  }
}

TEST(TabEdits, AStopTakenOutWithinItsDistance) {
  TABLISTSTR* l = Make({{1, 0, 600}, {2, 1, 1200}}, 600);
  int32_t kind = -1, leader = -1;
  // 1207 is 7 units from 1200, so a reach of 6 finds nothing and 7 succeeds. The miss has to come
  // first, because the hit takes the stop out.
  EXPECT_EQ(dlgRemoveTabStop(l, 1207, 6, &kind, &leader), DLG_TABS_END);
  EXPECT_EQ(dlgRemoveTabStop(l, 1207, 7, &kind, &leader), 1200);
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(leader, 1);
  EXPECT_EQ(Stops(l), "d600 1/0@600");
  dlgFreeTabList(l);
  TABLISTSTR* empty = dlgCloneTabList(nullptr);
  EXPECT_EQ(Stops(empty), "d32768");
  // Both out pointers may be null.
  EXPECT_EQ(dlgRemoveTabStop(empty, 0, 100, nullptr, nullptr), DLG_TABS_END);
  dlgFreeTabList(empty);
}

// The merge, restated: the edit's stops, then each own stop that no cleared
// position lies within 12 units of (exclusive) and no stop already there
// lies within 12 units of (inclusive), each put after the stops at its
// position or before it.
std::vector<TABSTOPSTR> Model(const std::vector<TABSTOPSTR>& edit, const std::vector<TABSTOPSTR>& own,
                              const std::vector<int32_t>& cleared, bool all) {
  // The edit's stops go in unfiltered, even where they lie close together or near a cleared
  // position.
  std::vector<TABSTOPSTR> out = edit;
  for (const TABSTOPSTR& s : own) {
    if (all) break;
    bool gone = false;
    // With 600 cleared, an own stop at 611 goes and one at 612 stays.
    for (int32_t p : cleared) gone = gone || std::abs(p - s.position) < 12;
    // Own stops already put in count too: of own stops at 100 and 108, only 100 survives.
    for (const TABSTOPSTR& o : out) gone = gone || std::abs(o.position - s.position) <= 12;
    if (gone) continue;
    auto at = std::find_if(out.begin(), out.end(), [&](const TABSTOPSTR& o) { return o.position > s.position; });
    out.insert(at, s);
  }
  return out;
}

TEST(TabEdits, MergeMatchesTheRuleOverRandomLists) {
  // The fixed seed repeats the same lists on each run, so a reported round number can be
  // reproduced.
  std::mt19937 rng(4711);
  auto stops = [&](int n) {
    std::vector<TABSTOPSTR> v;
    for (int i = 0; i < n; ++i)
      v.push_back(TABSTOPSTR{static_cast<uint8_t>(rng() % 4), static_cast<uint8_t>(rng() % 2),
                             static_cast<int16_t>(rng() % 1200)});
    std::sort(v.begin(), v.end(), [](const TABSTOPSTR& a, const TABSTOPSTR& b) { return a.position < b.position; });
    return v;
  };
  for (int round = 0; round < 1000; ++round) {
    Doc doc;
    std::vector<TABSTOPSTR> own = stops(static_cast<int>(rng() % 6)), edit = stops(static_cast<int>(rng() % 4));
    TABLISTSTR ownHead{static_cast<int16_t>(own.size()), 720, own.data()};
    const int32_t index = dlgInternTabList(doc.get(), &ownHead);
    ASSERT_GE(index, 0);
    std::vector<int32_t> cleared;
    for (int i = static_cast<int>(rng() % 3); i > 0; --i) cleared.push_back(static_cast<int32_t>(rng() % 1200));
    std::sort(cleared.begin(), cleared.end());
    const bool all = rng() % 10 == 0;
    // The clear-all marker stands alone, while a list of positions is closed by DLG_TABS_END.
    std::vector<int32_t> list = all ? std::vector<int32_t>{DLG_ALL_TABS_CLEARED} : cleared;
    if (!all) list.push_back(DLG_TABS_END);
    // 0x8000 in the edit leaves the paragraph's own 720 in force; 300 replaces it.
    const uint16_t distance = rng() % 2 ? 0x8000 : 300;
    TABLISTSTR editHead{static_cast<int16_t>(edit.size()), distance, edit.data()};
    const int32_t merged = dlgMergeTabList(doc.get(), index, &editHead, list.data());
    ASSERT_GE(merged, 0);
    const std::vector<TABSTOPSTR> want = Model(edit, own, cleared, all);
    TABLISTSTR wantHead{static_cast<int16_t>(want.size()), static_cast<uint16_t>(distance == 0x8000 ? 720 : 300),
                        const_cast<TABSTOPSTR*>(want.data())};
    EXPECT_EQ(Stops(&doc->tabLists.entries[merged]), Stops(&wantHead)) << "round " << round;
  }
}

}  // namespace
