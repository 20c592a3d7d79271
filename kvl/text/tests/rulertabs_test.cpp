// Tab stops set, moved and dragged off on the ruler: each selected
// paragraph keeps its own other stops, the one at the old place (within 12
// units) comes out, and undo brings the paragraphs' lists back.
#include <gtest/gtest.h>

#include <string>

#include "doc/document.h"
#include "doc/fmttables.h"
#include "text/parasel.h"
#include "text/tests/edittest.h"

namespace {

// Each paragraph's stops as "kind@position ..." and its default distance.
std::string Tabs(EditSession& s) {
  DOCUMENTSTR* d = s.v.document;
  std::string out;
  // The story's final paragraph, the one without a next, is left out, so a fixture with two para
  // lines gives two lists.
  for (PARAGRAPHSTR* p = s.l.s->first; p && p->next; p = p->next) {
    if (p != s.l.s->first) out += "|";
    // Stops are reached through two indexes: the paragraph names its format, and the format names
    // its tab list.
    const TABLISTSTR& t = d->tabLists.entries[d->paraFormats.entries[p->paraFormat].tabList];
    out += "d" + std::to_string(t.defaultDistance);
    for (int32_t i = 0; i < t.count; ++i)
      out += " " + std::to_string(t.stops[i].kind) + "@" + std::to_string(t.stops[i].position);
  }
  return out;
}

// A request holds the new position first and the old place last, and TXT_RULER_NO_TAB in either
// says there is none. Moving 600 to 300 takes 600 out of the first paragraph only, yet both gain
// 300. Dragging off at 1205 removes the stop at 1200, 5 units away, and leaves the second
// paragraph as it was. A new stop at 1210 takes the place of the one at 1200.
TEST(RulerTabs, TheRequestReachesEachSelectedParagraphsOwnStops) {
  const struct {
    const char* what;
    int32_t kind;
    TXTRULERTABSTR request;
    const char* result;
  } cases[] = {
      {"a new right stop", 1, {1800, 0, TXT_RULER_NO_TAB}, "d600 0@600 1@1200 1@1800|d480 0@900 1@1800"},
      {"a stop moved from 600 to 300", 2, {300, 1, 600}, "d600 2@300 1@1200|d480 2@300 0@900"},
      {"a stop dragged off from 1205", 0, {TXT_RULER_NO_TAB, 0, 1205}, "d600 0@600|d480 0@900"},
      {"a new stop at the place of one keeps it", 3, {1210, 0, TXT_RULER_NO_TAB},
       "d600 0@600 3@1210|d480 0@900 3@1210"},
  };
  for (const auto& c : cases) {
    EditSession s("pages 6000 4000 0\ntabs a 600 L 600 R 1200\ntabs b 480 L 900\n"
                  "para tabs=a : ab\npara tabs=b : cd\n");
    // The selection has to reach into the second paragraph, or only the first one's list would
    // change.
    s.Run("key shift+down\nkey shift+end");
    const std::string before = Tabs(s);
    EXPECT_EQ(txtApplyRulerTab(&s.v, c.kind, &c.request), 1) << c.what;
    EXPECT_EQ(Tabs(s), c.result) << c.what;
    std::string why;
    EXPECT_TRUE(txtCheckEditInvariants(&s.v, &why)) << c.what << ": " << why;
    s.Run("undo\nlayout");
    EXPECT_EQ(Tabs(s), before) << c.what;
  }
}

// The kinds used above run from 0 to 3, so 4 and -1 lie just outside. A refused request returns 0
// and leaves the list alone.
TEST(RulerTabs, ARequestOutOfRangeChangesNothing) {
  EditSession s("pages 6000 4000 0\ntabs a 600 L 600\npara tabs=a : ab\n");
  const std::string before = Tabs(s);
  const TXTRULERTABSTR request{900, 0, TXT_RULER_NO_TAB};
  EXPECT_EQ(txtApplyRulerTab(&s.v, 4, &request), 0);
  EXPECT_EQ(txtApplyRulerTab(&s.v, -1, &request), 0);
  EXPECT_EQ(txtApplyRulerTab(&s.v, 0, nullptr), 0);
  // Each of these breaks one field and keeps the other two valid, so a refusal can be put down to
  // that field.
  const TXTRULERTABSTR outside[] = {{0x8001, 0, TXT_RULER_NO_TAB}, {900, 256, TXT_RULER_NO_TAB}, {900, 0, -0x8001}};
  for (const TXTRULERTABSTR& r : outside) EXPECT_EQ(txtApplyRulerTab(&s.v, 0, &r), 0) << r.position;
  EXPECT_EQ(Tabs(s), before);
}

}  // namespace
