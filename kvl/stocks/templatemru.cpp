// Template most-recently-used list.
#include "stocks/templatemru.h"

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

std::vector<Entry> g_entries;
int32_t g_touch = 0;

char16_t Fold(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

bool SameIgnoringCase(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

std::u16string Key(const char* stem, size_t i) { return kvos::ToUtf16(stem + std::to_string(i)); }

std::u16string ReadText(const std::u16string& key) {
  GXCHAR buffer[kTextUnits + 1] = {};
  gxGetCfgString(kSection, key.c_str(), u"", buffer, kTextUnits + 1);
  return buffer;
}

// Orders by use count, then latest time; lowers times and caps counts;
// keeps the first 32.
void Rank() {
  const size_t n = g_entries.size();
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = i + 1; j < n; ++j) {
      const Entry& a = g_entries[i];
      const Entry& b = g_entries[j];
      if (b.count > a.count || (b.count == a.count && b.time > a.time)) std::swap(g_entries[i], g_entries[j]);
    }
  }
  if (n) {
    int32_t minTime = g_entries[0].time;
    int32_t minCount = g_entries[0].count;
    for (const Entry& e : g_entries) {
      minTime = std::min(minTime, e.time);
      minCount = std::min(minCount, e.count);
    }
    if (minTime > 0 || minCount > 0) {
      for (Entry& e : g_entries) {
        e.time -= minTime;
        e.count = std::min(e.count, static_cast<int32_t>(STK_MRU_MAX));
      }
      g_touch -= minTime;
    }
  }
  if (g_entries.size() > STK_MRU_MAX) g_entries.resize(STK_MRU_MAX);
}

int32_t Save() {
  bool ok = gxWriteCfgInt(kSection, u"touchtime", g_touch) != 0;
  ok = gxWriteCfgInt(kSection, u"nitems", static_cast<int32_t>(g_entries.size())) != 0 && ok;
  for (size_t i = 0; i < g_entries.size(); ++i) {
    const Entry& e = g_entries[i];
    ok = gxWriteCfgString(kSection, Key("Name", i).c_str(), e.name.c_str()) != 0 && ok;
    ok = gxWriteCfgInt(kSection, Key("Time", i).c_str(), e.time) != 0 && ok;
    ok = gxWriteCfgInt(kSection, Key("Cnt", i).c_str(), e.count) != 0 && ok;
    ok = gxWriteCfgString(kSection, Key("Stock", i).c_str(), e.reference.c_str()) != 0 && ok;
  }
  return ok ? 1 : 0;
}

}  // namespace

int32_t stkLoadTemplateMRU() {
  g_entries.clear();
  g_touch = gxGetCfgInt(kSection, u"touchtime", 0);
  const int32_t n = gxGetCfgInt(kSection, u"nitems", 0);
  // A damaged count cannot make the list longer than any list ever saved
  // holds (saving keeps 32), nor negative.
  const int32_t count = std::max(0, std::min(n, static_cast<int32_t>(STK_MRU_MAX)));
  for (int32_t i = 0; i < count; ++i) {
    Entry e;
    e.name = ReadText(Key("Name", static_cast<size_t>(i)));
    e.reference = ReadText(Key("Stock", static_cast<size_t>(i)));
    e.count = gxGetCfgInt(kSection, Key("Cnt", static_cast<size_t>(i)).c_str(), 0);
    e.time = gxGetCfgInt(kSection, Key("Time", static_cast<size_t>(i)).c_str(), 0);
    g_entries.push_back(std::move(e));
  }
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
      const int32_t appearance = loc->kind >= 0 && loc->appearance < stock.appearances ? loc->appearance : 0;
      const GXCHAR* n = stkAppearanceName(&stock, appearance);
      shown = n ? n : u"";
      stkFreeStock(&stock);
    }
    stkReleaseLoc(loc);
    if (loaded != 1) return 0;
  }
  Entry* found = nullptr;
  for (Entry& e : g_entries)
    if (SameIgnoringCase(e.reference, reference)) found = &e;
  if (found) {
    found->name = shown;
    found->reference = reference;
    found->time = g_touch;
    ++found->count;
  } else {
    g_entries.push_back(Entry{shown, reference, 1, g_touch});
  }
  ++g_touch;
  Rank();
  return Save();
}

int32_t stkGetTemplateMRUItem(int32_t index, GXCHAR* name, int32_t nameLength, GXCHAR* reference,
                              int32_t referenceLength) {
  if (index < 0 || static_cast<size_t>(index) >= g_entries.size()) return 0;
  const Entry& e = g_entries[static_cast<size_t>(index)];
  if (name && nameLength > 0) gxCopyString(name, e.name.c_str(), nameLength);
  if (reference && referenceLength > 0) gxCopyString(reference, e.reference.c_str(), referenceLength);
  return 1;
}

int32_t stkTemplateMRUCount() { return static_cast<int32_t>(g_entries.size()); }
int32_t stkTemplateMRUTouchTime() { return g_touch; }
void stkClearTemplateMRU() {
  g_entries.clear();
  g_touch = 0;
}
