// Template most-recently-used list.
#include "stocks/templatemru.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "stocks/stocks.h"

namespace {

constexpr char16_t kSection[] = u"PxTemplateMRU";
constexpr int32_t kTextUnits = 512;

struct Entry {
  std::u16string name;
  std::u16string reference;
  int32_t count = 0;
  int32_t time = 0;
};

// The list: its entries in rank order, the time stamp of the next use and
// the settings section it lives in.
struct TemplateMRUList {
  std::vector<Entry> entries;
  int32_t touch = 0;
  const char16_t* section = kSection;
};

// The one list all functions here share. Loading replaces it, a touch changes, ranks and saves it,
// and the getters read it in rank order. Load before the first touch: a touch writes the whole
// list and its count, so touching an unloaded list replaces the saved one with a single entry.
TemplateMRUList TemplateMRU;

// Letters of every script compare without case.
bool SameIgnoringCase(const std::u16string& a, const std::u16string& b) {
  // Texts of different length are unequal without a comparison, even where a change of case would
  // alter the length.
  return a.size() == b.size() && gxCompareStrings(a.c_str(), b.c_str(), TRUE) == 0;
}

std::u16string Key(const char* stem, size_t i) { return kvos::ToUtf16(stem + std::to_string(i)); }

std::u16string ReadText(const std::u16string& key) {
  GXCHAR buffer[kTextUnits + 1] = {};
  gxGetCfgString(TemplateMRU.section, key.c_str(), u"", buffer, kTextUnits + 1);
  return buffer;
}

// A value kept within 32 bits: counts and times read from the settings may
// be anything a 32-bit number holds, and the shift and the steps below
// stop at the ends instead of running over.
int32_t Saturate(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Orders by use count, then latest time; lowers times and caps counts;
// keeps the first 32.
void Rank() {
  const size_t n = TemplateMRU.entries.size();
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = i + 1; j < n; ++j) {
      // a and b name the slots, not the entries, so after a swap the next round compares with the
      // better entry now in slot i.
      const Entry& a = TemplateMRU.entries[i];
      const Entry& b = TemplateMRU.entries[j];
      if (b.count > a.count || (b.count == a.count && b.time > a.time))
        std::swap(TemplateMRU.entries[i], TemplateMRU.entries[j]);
    }
  }
  if (n) {
    int32_t minTime = TemplateMRU.entries[0].time;
    int32_t minCount = TemplateMRU.entries[0].count;
    for (const Entry& e : TemplateMRU.entries) {
      minTime = std::min(minTime, e.time);
      minCount = std::min(minCount, e.count);
    }
    // Times only matter relative to each other, so the earliest becomes 0 and the counter moves by
    // the same amount: times 5, 7, 9 with the counter at 10 become 0, 2, 4 and 5. Counts are
    // capped after the sort, so this pass still ranks 33 above 32; from the next pass on both are
    // 32 and the time decides.
    if (minTime > 0 || minCount > 0) {
      for (Entry& e : TemplateMRU.entries) {
        e.time = Saturate(int64_t{e.time} - minTime);
        e.count = std::min(e.count, static_cast<int32_t>(STK_MRU_MAX));
      }
      TemplateMRU.touch = Saturate(int64_t{TemplateMRU.touch} - minTime);
    }
  }
  // Cutting follows the sort, so the lowest ranks go. A new 33rd entry has count 1 and is dropped
  // at once when the other 32 were all used more often.
  if (TemplateMRU.entries.size() > STK_MRU_MAX) TemplateMRU.entries.resize(STK_MRU_MAX);
}

int32_t Save() {
  bool ok = gxWriteCfgInt(TemplateMRU.section, u"touchtime", TemplateMRU.touch) != 0;
  // The write stands before "&& ok" so that it is still tried after an earlier one failed.
  ok = gxWriteCfgInt(TemplateMRU.section, u"nitems", static_cast<int32_t>(TemplateMRU.entries.size())) != 0 && ok;
  // Keys numbered past the count, left by a longer list, stay in the settings; loading stops at
  // "nitems" and does not read them.
  for (size_t i = 0; i < TemplateMRU.entries.size(); ++i) {
    const Entry& e = TemplateMRU.entries[i];
    ok = gxWriteCfgString(TemplateMRU.section, Key("Name", i).c_str(), e.name.c_str()) != 0 && ok;
    ok = gxWriteCfgInt(TemplateMRU.section, Key("Time", i).c_str(), e.time) != 0 && ok;
    ok = gxWriteCfgInt(TemplateMRU.section, Key("Cnt", i).c_str(), e.count) != 0 && ok;
    ok = gxWriteCfgString(TemplateMRU.section, Key("Stock", i).c_str(), e.reference.c_str()) != 0 && ok;
  }
  return ok ? 1 : 0;
}

}  // namespace

int32_t stkLoadTemplateMRU() {
  TemplateMRU.entries.clear();
  TemplateMRU.touch = gxGetCfgInt(TemplateMRU.section, u"touchtime", 0);
  const int32_t n = gxGetCfgInt(TemplateMRU.section, u"nitems", 0);
  // A damaged count cannot make the list longer than any list ever saved
  // holds (saving keeps 32), nor negative.
  const int32_t count = std::max(0, std::min(n, static_cast<int32_t>(STK_MRU_MAX)));
  for (int32_t i = 0; i < count; ++i) {
    Entry e;
    e.name = ReadText(Key("Name", static_cast<size_t>(i)));
    e.reference = ReadText(Key("Stock", static_cast<size_t>(i)));
    e.count = gxGetCfgInt(TemplateMRU.section, Key("Cnt", static_cast<size_t>(i)).c_str(), 0);
    e.time = gxGetCfgInt(TemplateMRU.section, Key("Time", static_cast<size_t>(i)).c_str(), 0);
    TemplateMRU.entries.push_back(std::move(e));
  }
  // The ranked order stays in memory until the next touch saves it.
  Rank();
  return 1;
}

int32_t stkTouchTemplateMRU(const GXCHAR* reference, const GXCHAR* name) {
  if (!reference) return 0;
  std::u16string shown;
  if (name) {
    shown = name;
  } else {
    LABELSTOCKFILESTR* file = nullptr;
    LABELSTOCKLOCSTR* loc = stkResolveRef(nullptr, &file, reference);
    if (!loc) return 0;
    LABELSTOCKSTR stock{};
    const int32_t loaded = stkLoadStock(nullptr, file, loc, &stock);
    if (loaded == 1) {
      // An appearance the stock does not have falls back to the first one.
      const int32_t appearance = loc->kind >= 0 && loc->appearance < stock.appearances ? loc->appearance : 0;
      const GXCHAR* n = stkAppearanceName(&stock, appearance);
      // The name is copied before the stock is freed, so it does not depend on the stock's memory.
      shown = n ? n : u"";
      stkFreeStock(&stock);
    }
    // The location is released on both paths, before a failed load returns.
    stkReleaseLoc(loc);
    if (loaded != 1) return 0;
  }
  // The reference alone identifies an entry. A known one takes over the new name and the new
  // spelling of the reference.
  Entry* found = nullptr;
  for (Entry& e : TemplateMRU.entries)
    if (SameIgnoringCase(e.reference, reference)) found = &e;
  if (found) {
    found->name = shown;
    found->reference = reference;
    found->time = TemplateMRU.touch;
    found->count = Saturate(int64_t{found->count} + 1);
  } else {
    TemplateMRU.entries.push_back(Entry{shown, reference, 1, TemplateMRU.touch});
  }
  // The stamp just given is used up: an entry stamped 5 leaves the counter at 6, so the next use
  // counts as later. Ranking then moves entries, and found may no longer point to the touched one.
  TemplateMRU.touch = Saturate(int64_t{TemplateMRU.touch} + 1);
  Rank();
  // A failed save gives 0, but the use stays recorded in memory.
  return Save();
}

// The index is a rank, 0 the most used, and holds only until the next touch, load or clear.
int32_t stkGetTemplateMRUItem(int32_t index, GXCHAR* name, int32_t nameLength, GXCHAR* reference,
                              int32_t referenceLength) {
  if (index < 0 || static_cast<size_t>(index) >= TemplateMRU.entries.size()) return 0;
  const Entry& e = TemplateMRU.entries[static_cast<size_t>(index)];
  if (name && nameLength > 0) gxCopyString(name, e.name.c_str(), nameLength);
  if (reference && referenceLength > 0) gxCopyString(reference, e.reference.c_str(), referenceLength);
  return 1;
}

int32_t stkTemplateMRUCount() { return static_cast<int32_t>(TemplateMRU.entries.size()); }
int32_t stkTemplateMRUTouchTime() { return TemplateMRU.touch; }
void stkClearTemplateMRU() {
  TemplateMRU.entries.clear();
  // The counter restarts with the list, as it has meaning only against the entries' times.
  TemplateMRU.touch = 0;
}
