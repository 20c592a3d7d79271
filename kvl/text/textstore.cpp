// Text stores: control-unit lengths, line-record words, layout tables.
#include "text/textstore.h"

#include <algorithm>

#include "gxmemman/pool.h"
#include "doc/document.h"

// Keeps a store's doubly linked paragraph chain and the layout table whose entries point into it,
// and converts the text units and line records that go with them. Unlinking and inserting change
// only the links: layout entries and entryNames stay as they were, so entries that name a moved
// paragraph have to be redirected separately through txtSetEntryParagraph. Unlinking checks its
// paragraphs against the chain first, while inserting relies on the caller for both arguments. The
// two line-record functions mirror each other word for word and must change together.
uint32_t txtElementLength(const GXCHAR* text, uint32_t i, uint32_t length) {
  if (!text || i >= length) return 1;
  uint32_t n = 1;
  switch (text[i]) {
    case TC_FORMAT:
      n = TC_FORMAT_UNITS;
      break;
    case TC_OBJECT:
      n = TC_OBJECT_UNITS;
      break;
    case TC_FIELD:
      // The unit after the code holds a count: 5 there gives 5 + TC_FIELD_EXTRA units. A code that
      // is the last unit has no count to read and takes 1.
      n = (i + 1 < length) ? uint32_t(text[i + 1]) + TC_FIELD_EXTRA : 1;
      break;
    default:
      break;
  }
  // An element cut off by the end of the text is shortened: at i = 8 of length 10 it takes at most
  // 2. The subtraction cannot wrap, since i < length was checked above.
  if (n > length - i) n = length - i;
  return n ? n : 1;
}

void txtRunToWords(const TEXTRUNSTR& r, uint16_t w[TEXTRUN_WORDS]) {
  w[0] = r.entry;
  w[1] = static_cast<uint16_t>(r.x);
  w[2] = static_cast<uint16_t>(r.y);
  w[3] = static_cast<uint16_t>(r.ascent);
  w[4] = static_cast<uint16_t>(r.height);
  w[5] = static_cast<uint16_t>(r.width);
  w[6] = static_cast<uint16_t>(r.left);
  w[7] = static_cast<uint16_t>(r.right);
  w[8] = r.format;
  w[9] = r.flags;
  w[10] = r.offset;
  w[11] = r.length;
  w[12] = static_cast<uint16_t>(r.top);
  w[13] = static_cast<uint16_t>(r.advance);
}

void txtRunFromWords(const uint16_t w[TEXTRUN_WORDS], TEXTRUNSTR* r) {
  r->entry = w[0];
  // The cast through int16_t restores the sign: 0xFFFF reads back as -1, not 65535.
  r->x = static_cast<int16_t>(w[1]);
  r->y = static_cast<int16_t>(w[2]);
  r->ascent = static_cast<int16_t>(w[3]);
  r->height = static_cast<int16_t>(w[4]);
  r->width = static_cast<int16_t>(w[5]);
  r->left = static_cast<int16_t>(w[6]);
  r->right = static_cast<int16_t>(w[7]);
  r->format = w[8];
  r->flags = w[9];
  r->offset = w[10];
  r->length = w[11];
  r->top = static_cast<int16_t>(w[12]);
  r->advance = static_cast<int16_t>(w[13]);
}

int32_t txtCreateLayoutTable(TEXTSTORESTR* store) {
  auto* table = static_cast<LAYOUTENTRYSTR*>(vpAlloc(txtLayoutPool(store->document), sizeof(LAYOUTENTRYSTR)));
  if (!table) return 0;
  *table = LAYOUTENTRYSTR{};
  // Freed only once the new table exists, so a failed allocation leaves the store as it was. The
  // old entries' names are not uncounted, which leaves entryNames high.
  if (store->layout) vmFree(store->layout);
  store->layout = table;
  store->entryCount = 1;
  return 1;
}

bool txtChainHolds(const TEXTSTORESTR* store, const PARAGRAPHSTR* p, const PARAGRAPHSTR* near) {
  if (!store || !p) return false;
  constexpr int32_t kNear = 512;
  const PARAGRAPHSTR* back = near;
  const PARAGRAPHSTR* ahead = near ? near->next : nullptr;
  // Both directions advance one paragraph per round; with near null the loop is skipped.
  for (int32_t i = 0; i < kNear && (back || ahead); ++i) {
    if (back == p || ahead == p) return true;
    if (back) back = back->previous;
    if (ahead) ahead = ahead->next;
  }
  for (const PARAGRAPHSTR* q = store->first; q; q = q->next)
    if (q == p) return true;
  return false;
}

const PARAGRAPHSTR* txtEntryParagraph(const TEXTSTORESTR* store, int32_t entry) {
  if (!store || !store->layout || entry < 0 || entry >= store->entryCount) return nullptr;
  return store->layout[entry].paragraph;
}

int32_t txtMainPageStart(const TEXTSTORESTR* main, int32_t page, TEXTPOSSTR* pos) {
  if (!main || !main->layout || !pos) return 0;
  // With 3 entries, page 7 starts at entry 2; a negative page or an empty table gives k < 0 and so
  // 0.
  int32_t k = std::min<int32_t>(page, int32_t{main->entryCount} - 1);
  while (k >= 0 && !main->layout[k].paragraph) --k;
  if (k < 0) return 0;
  const LAYOUTENTRYSTR& e = main->layout[k];
  pos->paragraph = e.paragraph;
  pos->sequence = e.sequence;
  pos->offset = e.offset;
  pos->format = e.format;
  pos->line = e.line;
  pos->pieceOffset = e.pieceOffset;
  return 1;
}

void txtSetEntryParagraph(LAYOUTENTRYSTR* entry, PARAGRAPHSTR* paragraph) {
  if (!entry || entry->paragraph == paragraph) return;
  // A count that reached the top stays there: it may stand for more.
  if (PARAGRAPHSTR* old = entry->paragraph; old && old->entryNames > 0 && old->entryNames < 0xFFFF) --old->entryNames;
  entry->paragraph = paragraph;
  txtCountEntryName(paragraph);
}

void txtCountEntryName(PARAGRAPHSTR* paragraph) {
  // Stops at the top because a wrap to 0 would tell searches that no entry names the paragraph.
  if (paragraph && paragraph->entryNames < 0xFFFF) ++paragraph->entryNames;
}

int32_t txtEntryHint(const TEXTSTORESTR* store, const PARAGRAPHSTR* paragraph) {
  if (!store || !paragraph || !paragraph->runs || paragraph->runCount == 0) return 0;
  // The entry word carries other bits too, so only the masked part is an index.
  const int32_t entry = paragraph->runs[0].entry & TR_ENTRY_MASK;
  return entry < store->entryCount ? entry : 0;
}

int32_t txtUnlinkParagraphs(TEXTSTORESTR* store, PARAGRAPHSTR* first, PARAGRAPHSTR* stop,
                            const PARAGRAPHSTR* near) {
  if (!store || !first || first == stop) return 0;
  // first must be in the store's main chain, and stop behind it (or null).
  if (!txtChainHolds(store, first, near)) return 0;
  PARAGRAPHSTR* last = first;
  while (last->next != stop) {
    // Leaves before any link has changed.
    if (!last->next) return 0;  // stop is not behind first
    last = last->next;
  }
  PARAGRAPHSTR* before = first->previous;
  if (!before && !stop) return 0;  // a store's chain is never empty
  if (before) {
    before->next = stop;
  } else {
    store->first = stop;
  }
  if (stop) stop->previous = before;
  // Both outer ends are cleared so that walking the removed chain cannot run back into the store.
  first->previous = nullptr;
  last->next = nullptr;
  return 1;
}

PARAGRAPHSTR* txtInsertParagraphs(TEXTSTORESTR* store, PARAGRAPHSTR* after, PARAGRAPHSTR* chain) {
  if (!store || !chain) return nullptr;
  PARAGRAPHSTR* last = chain;
  while (last->next) last = last->next;
  // Read before after->next or store->first is overwritten. Inserting X, Y after A in A, B gives
  // A, X, Y, B.
  PARAGRAPHSTR* next = after ? after->next : store->first;
  chain->previous = after;
  last->next = next;
  if (next) next->previous = last;
  if (after) {
    after->next = chain;
  } else {
    store->first = chain;
  }
  return chain;
}
