// Serial-number counters: the "#" patterns, stepping and wrapping from
// label to label, linked counters, the end of a print run, and counter
// records with values no dialog would allow.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "data/counters.h"
#include "doc/document.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"

namespace {

std::u16string Format(int64_t value, GXCSTR format, int32_t pad = 0, int64_t limit = MRG_COUNTER_DEFAULT_LIMIT) {
  GXCHAR out[MRG_COUNTER_TEXT] = {};
  mrgFormatCounter(nullptr, out, value, limit, pad, format, 0);
  return out;
}

TEST(CounterFormat, PatternsFromTheRight) {
  struct Case {
    int64_t value;
    GXCSTR format;
    int32_t pad;
    int64_t limit;
    std::u16string text;
  } cases[] = {
      {1, u"#####", 0, MRG_COUNTER_DEFAULT_LIMIT, u"00001"},
      {123456, u"#####", 0, MRG_COUNTER_DEFAULT_LIMIT, u"123456"},  // extra digits in front
      {42, u"A-###", 0, MRG_COUNTER_DEFAULT_LIMIT, u"A-042"},
      {42, u"LOT-#", 0, MRG_COUNTER_DEFAULT_LIMIT, u"LOT-42"},  // text before the only sign leads
      {7, u"#", 1, 9999, u"0007"},                               // padded to the limit's digits
      {7, u"#", 1, 9, u"7"},
      {12, u"NO", 0, MRG_COUNTER_DEFAULT_LIMIT, u"NO12"},        // no sign: the format leads
      {5, u"", 0, MRG_COUNTER_DEFAULT_LIMIT, u"5"},              // an empty format is "#"
      {5, nullptr, 0, MRG_COUNTER_DEFAULT_LIMIT, u"5"},
      {3, u"##-X", 0, MRG_COUNTER_DEFAULT_LIMIT, u"03-X"},       // text after the signs stays
      {1234, u"#,###", 0, MRG_COUNTER_DEFAULT_LIMIT, u"1,234"},
      {-5, u"###", 0, MRG_COUNTER_DEFAULT_LIMIT, u"0-5"},
      {INT64_MIN, u"#", 0, MRG_COUNTER_DEFAULT_LIMIT, u"-9223372036854775808"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value));
    EXPECT_EQ(Format(c.value, c.format, c.pad, c.limit), c.text);
  }
}

TEST(CounterFormat, KeepsTheRightmost31Characters) {
  // 30 characters of prefix and five digits: the prefix loses its start.
  const std::u16string prefix = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcd";
  const std::u16string format = prefix + u"#";
  const std::u16string text = Format(12345, format.c_str());
  EXPECT_EQ(text.size(), 31u);
  EXPECT_EQ(text, (prefix + u"12345").substr(4));
}

struct List {
  DOCUMENTSTR doc{};
  COUNTERLISTSTR list{};
  List() { doc.pools[0] = vpCreatePool(0, 0, 4096, 1024, 1); }
  ~List() { vpFreePool(doc.pools[0]); }
  COUNTERSTR& Add(GXCSTR name, int64_t start, int64_t step, int64_t limit, GXCSTR trigger = u"") {
    mrgFindOrAddCounter(&doc, name, 1);
    list = mrgDocumentCounterList(&doc);
    COUNTERSTR& c = list.counters[list.count - 1];
    c.start = c.current = c.working = start;
    c.step = step;
    c.limit = limit;
    gxCopyString(c.trigger, trigger, MRG_COUNTER_TEXT);
    return c;
  }
  int64_t At(int32_t i) const { return list.counters[i].working; }
};

// Working values at label positions 0, 1, 2, ... of counters stepped with
// the labels, and of counters linked to them.
TEST(CounterStepping, ValuesByLabelPosition) {
  struct Case {
    const char* what;
    int64_t start, step, limit;
    std::vector<int64_t> values;        // positions 0, 1, ...
    std::vector<int64_t> linked;        // a counter 1/1/99 triggered by the first
  } cases[] = {
      {"up and wrapping", 1, 1, 3, {1, 2, 3, 1, 2}, {1, 1, 1, 2, 2}},
      {"step 2 skips past the limit", 1, 2, 6, {1, 3, 5, 1, 3}, {1, 1, 1, 2, 2}},
      {"down from the start wraps to the limit", 1, -1, 5, {1, 5, 4, 3, 2, 1, 5}, {1, 2, 2, 2, 2, 2, 2}},
      {"down by 3", 10, -3, 20, {10, 20, 17, 14, 11, 20}, {1, 2, 2, 2, 2, 2}},
      {"step 0 stays", 4, 0, 9, {4, 4, 4}, {1, 1, 1}},
      {"one value", 7, 1, 7, {7, 7, 7}, {1, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (size_t p = 0; p < c.values.size(); ++p) {
      List l;
      l.Add(u"Serial", c.start, c.step, c.limit);
      l.Add(u"Box", 1, 1, 99, u"SERIAL");  // the trigger is found without case
      mrgAdvanceCounters(&l.list, int64_t(p));
      EXPECT_EQ(l.At(0), c.values[p]) << "position " << p;
      EXPECT_EQ(l.At(1), c.linked[p]) << "linked, position " << p;
      EXPECT_EQ(l.list.counters[0].flags & MRG_COUNTER_ADVANCED, 0u);
    }
  }
}

TEST(CounterStepping, LinkedChainsAndLoops) {
  // A wraps at every label; B steps when A wraps and wraps itself (limit
  // 1), which steps C; D names itself and E names a counter that does not
  // exist: neither moves.
  List l;
  l.Add(u"A", 1, 1, 1);
  l.Add(u"B", 1, 1, 1, u"a");
  l.Add(u"C", 5, 5, 100, u"B");
  l.Add(u"D", 1, 1, 9, u"D");
  l.Add(u"E", 1, 1, 9, u"missing");
  mrgAdvanceCounters(&l.list, 3);
  EXPECT_EQ(l.At(1), 1);
  EXPECT_EQ(l.At(2), 10);
  EXPECT_EQ(l.At(3), 1);
  EXPECT_EQ(l.At(4), 1);
  // Two counters naming each other do not step each other without end.
  List loop;
  loop.Add(u"P", 1, 1, 1, u"Q");
  loop.Add(u"Q", 1, 1, 1, u"P");
  loop.Add(u"R", 1, 1, 2);
  loop.Add(u"P2", 1, 1, 3, u"R");
  mrgAdvanceCounters(&loop.list, 2);
  EXPECT_EQ(loop.At(2), 1);
  EXPECT_EQ(loop.At(3), 2);
}

TEST(CounterStepping, RewindEndsTheRun) {
  for (const bool restart : {false, true}) {
    SCOPED_TRACE(restart ? "restart" : "continue");
    List l;
    COUNTERSTR& c = l.Add(u"Serial", 1, 1, 100);
    if (restart) c.flags |= MRG_COUNTER_RESTART;
    mrgAdvanceCounters(&l.list, 4);
    mrgAdvanceCounters(&l.list, 2);  // a lower position leaves the highest
    EXPECT_EQ(l.list.highest, 4);
    mrgRewindCounters(&l.list);
    EXPECT_EQ(l.list.highest, 0);
    EXPECT_EQ(l.list.counters[0].current, restart ? 1 : 5);
    EXPECT_EQ(l.list.counters[0].working, restart ? 1 : 5);
    // The next run starts from there.
    mrgAdvanceCounters(&l.list, 1);
    EXPECT_EQ(l.At(0), restart ? 2 : 6);
  }
}

// Records as a damaged file may hold them: every step ends, nothing
// overflows, and the value stays within the limits once it wrapped.
TEST(CounterStepping, RecordsOutOfRange) {
  struct Case {
    const char* what;
    int64_t current, start, step, limit, position, expected;
  } cases[] = {
      {"huge position", 1, 1, 1, 1000, INT64_MAX, 1 + (INT64_MAX % 1000)},
      {"huge step up", 1, 1, INT64_MAX, 100, 5, 1},
      {"huge step down", 1, 1, INT64_MIN, 100, 1, 100},
      {"range of the whole line", 0, INT64_MIN, INT64_MAX, INT64_MAX, 3, -1},
      {"value above the limit", 500, 1, 1, 10, 1, 1},
      {"value below the start", -50, 1, 7, 10, 1, 10},
      {"start above the limit", 5, 10, 1, 3, INT64_MAX, 3},
      {"start above the limit, down", 5, 10, -1, 3, 1000001, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    List l;
    COUNTERSTR& k = l.Add(u"X", c.start, c.step, c.limit);
    k.current = k.working = c.current;
    mrgAdvanceCounters(&l.list, c.position);
    EXPECT_EQ(l.At(0), c.expected);
  }
}

TEST(CounterText, NamedCounterIsCreatedWhenMissing) {
  List l;
  GXCHAR text[MRG_COUNTER_TEXT];
  mrgCounterText(&l.doc, u"Counter1", text);
  EXPECT_EQ(std::u16string(text), u"00001");
  ASSERT_EQ(l.doc.counterCount, 1);
  EXPECT_EQ(std::u16string(l.doc.counters[0].name), u"Counter1");
  l.doc.counters[0].working = 42;
  gxCopyString(l.doc.counters[0].format, u"A-###", MRG_COUNTER_TEXT);
  mrgCounterText(&l.doc, u"COUNTER1", text);
  EXPECT_EQ(std::u16string(text), u"A-042");
  EXPECT_EQ(l.doc.counterCount, 1);
  mrgCounterText(nullptr, u"Counter1", text);
  EXPECT_EQ(std::u16string(text), u"***");
}

// The designer's "Show Ticket Numbers" option hides the digits of counter
// texts on screen: only a request to mask does it, never while the
// document prints, and the pattern's own characters stay.
TEST(CounterFormat, DigitMaskingFollowsTheOptionAndPrinting) {
  gxCfgClose(0);
  ASSERT_TRUE(gxCfgOpen(u"CounterMaskTest"));
  struct Case {
    const char* what;
    int32_t option, mask, printing;
    int64_t value;
    GXCSTR format;
    int32_t pad;
    int64_t limit;
    std::u16string text;
  } cases[] = {
      {"option on", 1, 1, 0, 1, u"#####", 0, MRG_COUNTER_DEFAULT_LIMIT, u"#####"},
      {"extra digits in front", 1, 1, 0, 123456, u"#####", 0, MRG_COUNTER_DEFAULT_LIMIT, u"######"},
      {"letters of the pattern stay", 1, 1, 0, 42, u"A-###", 0, MRG_COUNTER_DEFAULT_LIMIT, u"A-###"},
      {"a digit in the pattern is hidden too", 1, 1, 0, 5, u"R2-##", 0, MRG_COUNTER_DEFAULT_LIMIT, u"R#-##"},
      {"pad zeros", 1, 1, 0, 7, u"#", 1, 9999, u"####"},
      {"a negative value keeps its sign", 1, 1, 0, -3, u"#", 0, MRG_COUNTER_DEFAULT_LIMIT, u"-#"},
      {"option off", 0, 1, 0, 42, u"A-###", 0, MRG_COUNTER_DEFAULT_LIMIT, u"A-042"},
      {"no request", 1, 0, 0, 42, u"A-###", 0, MRG_COUNTER_DEFAULT_LIMIT, u"A-042"},
      {"printing", 1, 1, 1, 42, u"A-###", 0, MRG_COUNTER_DEFAULT_LIMIT, u"A-042"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gxWriteCfgInt(u"BCPlumerix", u"ShowSeqFieldMask", c.option);
    DOCUMENTSTR doc{};
    doc.printing = c.printing;
    GXCHAR out[MRG_COUNTER_TEXT] = {};
    mrgFormatCounter(&doc, out, c.value, c.limit, c.pad, c.format, c.mask);
    EXPECT_EQ(std::u16string(out), c.text);
  }
  // A counter field's text asks for masking.
  gxWriteCfgInt(u"BCPlumerix", u"ShowSeqFieldMask", 1);
  List l;
  GXCHAR text[MRG_COUNTER_TEXT];
  mrgCounterText(&l.doc, u"Tickets", text);
  EXPECT_EQ(std::u16string(text), u"#####");
  l.doc.printing = 1;
  mrgCounterText(&l.doc, u"Tickets", text);
  EXPECT_EQ(std::u16string(text), u"00001");
  gxCfgClose(0);
}

TEST(CounterList, CopyAndFree) {
  List l;
  l.Add(u"A", 3, 1, 9);
  l.Add(u"B", 4, 1, 9);
  l.list.highest = 17;
  COUNTERLISTSTR copy{};
  ASSERT_EQ(mrgCopyCounters(&l.doc, &l.list, &copy), 1);
  ASSERT_EQ(copy.count, 2);
  EXPECT_NE(copy.counters, l.list.counters);
  EXPECT_EQ(copy.counters[1].current, 4);
  EXPECT_EQ(copy.highest, 17);
  mrgAdvanceCounters(&copy, 2);
  EXPECT_EQ(l.At(0), 3);  // the original is untouched
  mrgFreeCounters(&copy);
  EXPECT_EQ(copy.count, 0);
  EXPECT_EQ(copy.counters, nullptr);
  COUNTERLISTSTR empty{}, target{};
  target.count = 5;
  EXPECT_EQ(mrgCopyCounters(&l.doc, &empty, &target), 1);
  EXPECT_EQ(target.count, 0);
  // The document's list round-trips its highest position.
  mrgSetDocumentCounterList(&l.doc, COUNTERLISTSTR{l.list.count, int64_t(1) << 40, l.list.counters});
  EXPECT_EQ(mrgDocumentCounterList(&l.doc).highest, int64_t(1) << 40);
}

}  // namespace
