// The lists of counter names that the counter dialogs and the counter
// field insert offer, and the names made for new counters.
#include <cstdio>
#include <cstring>

#include "data/counters.h"
#include "data/datares.h"
#include "doc/document.h"
#include "doc/services.h"
#include "gxmemman/pool.h"
#include "gxwin/gxwin.h"

namespace {

// The no-link entry, read once and kept for the program's life.
GXCHAR g_noLink[MRG_COUNTER_TEXT];
bool g_noLinkRead = false;

GXCSTR NoLinkEntry() {
  // The flag, not the text, marks the read as done: a failed load leaves an empty entry and is not
  // tried again.
  if (!g_noLinkRead) {
    g_noLink[0] = 0;
    if (gxLoadString(dataResourceModule(), MRG_STR_NO_LINK, g_noLink, MRG_COUNTER_TEXT) <= 0) g_noLink[0] = 0;
    g_noLinkRead = true;
  }
  return g_noLink;
}

}  // namespace

int32_t dlgGlobalCounterName(DOCUMENTSTR*, GXSTR buffer, int32_t size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  // A string that loads but is empty counts as a failure too, so callers never look up or add a
  // counter under an empty name.
  return gxLoadString(dataResourceModule(), MRG_STR_GLOBAL_COUNTER, buffer, size) > 0 && buffer[0] ? 1 : 0;
}

COUNTERSTR* dlgGlobalCounter(DOCUMENTSTR* document) {
  if (!document) return nullptr;
  GXCHAR name[MRG_COUNTER_TEXT];
  if (!dlgGlobalCounterName(document, name, MRG_COUNTER_TEXT)) return nullptr;
  const int32_t i = mrgFindOrAddCounter(document, name, 1);
  // Points into the document's counter array, so it holds only as long as that array stays in
  // place.
  return i >= 0 ? &document->counters[i] : nullptr;
}

int64_t dlgSerialNumberGet(DOCUMENTSTR* document) {
  GXCHAR name[MRG_COUNTER_TEXT];
  if (!document || !dlgGlobalCounterName(document, name, MRG_COUNTER_TEXT)) return 0;
  // Looks up without adding: reading the number leaves the document unchanged, and a missing
  // counter reads as 0, just like one standing at 0.
  const int32_t i = mrgFindOrAddCounter(document, name, 0);
  return i >= 0 && document->counters && i < document->counterCount ? document->counters[i].current : 0;
}

int64_t dlgSerialNumberSet(DOCUMENTSTR* document, int64_t value) {
  COUNTERSTR* c = dlgGlobalCounter(document);
  if (!c) return 0;
  // The running value follows, so the next print run starts there.
  c->current = c->start = c->working = value;
  return value;
}

GXCSTR* dlgCounterNames(DOCUMENTSTR* document, int32_t* count, int32_t withNoLink) {
  if (count) *count = 0;
  if (!document || !document->pools[0]) return nullptr;
  // A document without counters gets the global one first, so the list has a name to offer; the
  // count is taken after this because the call may change it.
  if (!document->counters || document->counterCount <= 0) {
    if (!dlgGlobalCounter(document)) return nullptr;
  }
  const int32_t n = document->counters ? document->counterCount : 0;
  const int32_t lead = withNoLink ? 1 : 0;
  if (n < 0 || n > 0xFFFF) return nullptr;
  auto* names = static_cast<GXCSTR*>(vpAlloc(document->pools[0], static_cast<uint32_t>(n + lead) * sizeof(GXCSTR)));
  if (!names) return nullptr;
  if (lead) names[0] = NoLinkEntry();
  // No text is copied: the entries point at the counters' own names. With the no-link entry in
  // front, counter 0 stands at index 1.
  for (int32_t i = 0; i < n; ++i) names[lead + i] = document->counters[i].name;
  if (count) *count = n + lead;
  return names;
}

int32_t dlgCounterName(DOCUMENTSTR* document, GXSTR buffer, int32_t size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  GXCHAR word[MRG_COUNTER_TEXT] = {};
  if (gxLoadString(dataResourceModule(), MRG_STR_COUNTER_WORD, word, MRG_COUNTER_TEXT) <= 0) word[0] = 0;
  const int32_t n = document && document->counters ? document->counterCount : 0;
  // Among n counters one of the first n + 1 numbers is free.
  for (int32_t k = 1; k <= n + 1; ++k) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", k);
    GXCHAR candidate[MRG_COUNTER_TEXT + 16];
    int32_t len = 0;
    for (int32_t i = 0; word[i] && len < MRG_COUNTER_TEXT; ++i) candidate[len++] = word[i];
    for (int32_t i = 0; digits[i]; ++i) candidate[len++] = static_cast<GXCHAR>(digits[i]);
    candidate[len] = 0;
    // The terminator needs a place as well: a name of 8 characters fails with size 8 and fits with
    // size 9. The buffer was emptied above, so it stays empty on failure.
    if (len >= size || len >= MRG_COUNTER_TEXT) return 0;
    if (document && mrgFindOrAddCounter(document, candidate, 0) >= 0) continue;
    std::memcpy(buffer, candidate, static_cast<size_t>(len + 1) * sizeof(GXCHAR));
    return 1;
  }
  return 0;
}

int32_t dlgMaskSerialDigits(const DOCUMENTSTR* document, GXSTR text) {
  if (!text || (document && document->printing)) return 1;
  if (!gxGetCfgInt(appSettingsKey, u"ShowSeqFieldMask", 0)) return 1;
  // Masks in place, digit for digit, so the length stays the same: "A-107" becomes "A-###".
  for (; *text; ++text)
    if (*text >= u'0' && *text <= u'9') *text = u'#';
  return 1;
}
