// Counters against a plain model of their rules over many seeded random
// records: stepping one value at a time (with wrap both ways, limits the
// wrong way round, steps of 0), the linked counters that tick on a wrap,
// and "#" patterns written out the simple way.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "data/counters.h"
#include "gxmemman/strings.h"

namespace {

// One step as the rules say it: add, then below the start goes to the high
// limit, above the high limit to the start; true when it wrapped.
bool ModelStep(int64_t* w, int64_t step, int64_t lo, int64_t hi) {
  *w += step;
  if (*w < lo) {
    *w = hi;
    return true;
  }
  if (*w > hi) {
    *w = lo;
    return true;
  }
  return false;
}

COUNTERSTR Counter(const char16_t* name, const char16_t* trigger, int64_t current, int64_t lo, int64_t step,
                   int64_t hi) {
  COUNTERSTR c;
  mrgInitCounter(&c, name);
  gxCopyString(c.trigger, trigger, MRG_COUNTER_TEXT);
  c.current = c.working = current;
  c.start = lo;
  c.step = step;
  c.limit = hi;
  return c;
}

TEST(CounterModel, SteppingWrapAndLinkedCountersMatchOneStepAtATime) {
  std::mt19937_64 random(20261213);
  auto pick = [&](int64_t a, int64_t b) { return std::uniform_int_distribution<int64_t>(a, b)(random); };
  for (int round = 0; round < 20000; ++round) {
    // A counter stepping with the labels, one it triggers, and one the
    // second triggers; small ranges so that wraps are frequent.
    COUNTERSTR list3[3] = {
        Counter(u"A", u"", pick(-15, 15), pick(-10, 10), pick(-7, 7), pick(-10, 10)),
        Counter(u"B", u"a", pick(-15, 15), pick(-10, 10), pick(-7, 7), pick(-10, 10)),
        Counter(u"C", u"b", pick(-15, 15), pick(-10, 10), pick(-7, 7), pick(-10, 10)),
    };
    COUNTERLISTSTR list{};
    list.count = 3;
    list.counters = list3;
    const int64_t n = pick(0, 60);
    const COUNTERSTR before[3] = {list3[0], list3[1], list3[2]};

    int64_t a = before[0].current;
    bool aWrapped = false;
    for (int64_t i = 0; i < n; ++i) aWrapped |= ModelStep(&a, before[0].step, before[0].start, before[0].limit);
    int64_t b = before[1].working, c = before[2].working;
    if (aWrapped) {
      b = before[1].current;
      const bool bWrapped = ModelStep(&b, before[1].step, before[1].start, before[1].limit);
      if (bWrapped) {
        c = before[2].current;
        ModelStep(&c, before[2].step, before[2].start, before[2].limit);
      }
    }

    mrgAdvanceCounters(&list, n);
    char what[200];
    std::snprintf(what, sizeof what, "round %d: n %lld; A %lld in %lld..%lld step %lld", round,
                  static_cast<long long>(n), static_cast<long long>(before[0].current),
                  static_cast<long long>(before[0].start), static_cast<long long>(before[0].limit),
                  static_cast<long long>(before[0].step));
    ASSERT_EQ(list3[0].working, a) << what;
    ASSERT_EQ(list3[1].working, b) << what;
    ASSERT_EQ(list3[2].working, c) << what;
    for (const COUNTERSTR& k : list3) ASSERT_EQ(k.flags & MRG_COUNTER_ADVANCED, 0u) << what;
  }
}

// Large step counts take the same values as the one-at-a-time model
// would, checked against the cycle the model shows for small counts.
TEST(CounterModel, LargePositionsFollowTheCycle) {
  std::mt19937_64 random(7);
  auto pick = [&](int64_t a, int64_t b) { return std::uniform_int_distribution<int64_t>(a, b)(random); };
  for (int round = 0; round < 5000; ++round) {
    const int64_t lo = pick(-10, 10), hi = pick(-10, 10), step = pick(-7, 7), current = pick(-15, 15);
    // The model's values repeat with a period no longer than the range
    // (plus the entry steps); 1000 model steps find n mod that period.
    const int64_t n = pick(1000000, INT64_MAX / 4);
    int64_t w = current;
    std::vector<int64_t> seen;
    for (int i = 0; i < 400; ++i) {
      seen.push_back(w);
      ModelStep(&w, step, lo, hi);
    }
    // The period of the tail (steps 200 on).
    int64_t period = 1;
    while (period < 200 && seen[200] != seen[200 + period]) ++period;
    bool periodic = true;
    for (int i = 200; i + period < 400; ++i) periodic &= seen[i] == seen[i + period];
    ASSERT_TRUE(periodic);
    const int64_t expected = seen[200 + (n - 200) % period];

    COUNTERSTR k = Counter(u"A", u"", current, lo, step, hi);
    COUNTERLISTSTR list{};
    list.count = 1;
    list.counters = &k;
    mrgAdvanceCounters(&list, n);
    ASSERT_EQ(k.working, expected) << "round " << round << " lo " << lo << " hi " << hi << " step " << step
                                   << " current " << current << " n " << n;
  }
}

// The "#" pattern written the plain way: the stretch from the first "#"
// takes the value's digits from the right (zeros for signs left over,
// digits left over in front), zeros pad to the limit's digit count, the
// text before the first "#" leads, and only the last 31 characters stay.
std::u16string ModelFormat(int64_t value, const std::u16string& format, bool pad, int64_t limit) {
  const std::u16string f = format.empty() ? u"#" : format;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
  const std::u16string digits(buffer, buffer + std::strlen(buffer));
  const size_t first = f.find(u'#');
  const std::u16string lead = first == std::u16string::npos ? f : f.substr(0, first);
  std::u16string stretch = first == std::u16string::npos ? u"" : f.substr(first);
  const int64_t signs = std::count(stretch.begin(), stretch.end(), u'#');
  int64_t next = static_cast<int64_t>(digits.size()) - 1;
  for (size_t i = stretch.size(); i-- > 0;)
    if (stretch[i] == u'#') stretch[i] = next >= 0 ? digits[static_cast<size_t>(next--)] : u'0';
  const std::u16string rest = digits.substr(0, static_cast<size_t>(next + 1));
  int64_t padTo = 0;
  if (pad) {
    padTo = 1;
    for (int64_t l = limit; l > 9; l /= 10) ++padTo;
  }
  const int64_t used = std::max<int64_t>(signs, static_cast<int64_t>(digits.size()));
  const std::u16string zeros(static_cast<size_t>(std::max<int64_t>(0, padTo - used)), u'0');
  std::u16string out = lead + zeros + rest + stretch;
  if (out.size() > 31) out = out.substr(out.size() - 31);
  return out;
}

TEST(CounterModel, PatternsMatchThePlainReading) {
  std::mt19937_64 random(99);
  auto pick = [&](int64_t a, int64_t b) { return std::uniform_int_distribution<int64_t>(a, b)(random); };
  const char16_t alphabet[] = u"##-AZ0 /";
  for (int round = 0; round < 20000; ++round) {
    std::u16string format;
    for (int64_t i = pick(0, 31); i > 0; --i) format += alphabet[pick(0, 7)];
    int64_t value = pick(0, 3) == 0 ? pick(INT64_MIN, INT64_MAX) : pick(-2000, 200000);
    const bool pad = pick(0, 1) == 1;
    const int64_t limit = pick(0, 2) == 0 ? MRG_COUNTER_DEFAULT_LIMIT : pick(-50, 99999999);
    GXCHAR out[MRG_COUNTER_TEXT] = {};
    mrgFormatCounter(nullptr, out, value, limit, pad ? 1 : 0, format.c_str(), 0);
    ASSERT_EQ(std::u16string(out), ModelFormat(value, format, pad, limit))
        << "round " << round << " value " << value << " pad " << pad << " limit " << limit;
  }
}

}  // namespace
