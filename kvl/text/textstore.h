// Text stores: control elements, line records in file order, layout tables
// and the paragraph chains of a store. The records are part of the model
// (doc/textstore.h).
#pragma once

#include <cstdint>

#include "doc/textstore.h"
#include "gxmemman/gxbase.h"

// Units a control element at text[i] takes (1 for characters and the
// one-unit codes); never more than the units left before `length`, and at
// least 1.
uint32_t txtElementLength(const GXCHAR* text, uint32_t i, uint32_t length);

// The 14 words of a line record in file order.
void txtRunToWords(const TEXTRUNSTR& run, uint16_t words[TEXTRUN_WORDS]);
void txtRunFromWords(const uint16_t words[TEXTRUN_WORDS], TEXTRUNSTR* run);

// Gives a store its layout table with one zeroed entry (count 1) from the
// document's layout pool. The main flow's page table is grown by the canvas
// together with it (objResizeLayoutTable). 0 when memory is exhausted.
int32_t txtCreateLayoutTable(TEXTSTORESTR* store);

// txtDocPool and txtLayoutPool: doc/textstore.h.

// Takes a store out of the document's reformat queue (text/areas.cpp).
void txtDequeueStore(TEXTSTORESTR* store);

// Initialises a store: two empty paragraphs (the first and the end
// paragraph) and count (at least 1) layout entries, the first of the
// rectangle. 1, or 0 with nothing allocated when memory runs out or count
// passes 65,535 (the entry count is 16-bit).
struct RECT;
int32_t txtInitStore(DOCUMENTSTR* document, TEXTSTORESTR* store, int32_t kind, const RECT* rect,
                     int32_t count, void* owner, int32_t flags);

// Removes the paragraphs from first up to stop (not included; null: to the
// end) from the store's main chain; the removed paragraphs stay linked to
// each other as a chain of their own. 0 when first is not in the chain,
// stop is not behind it, or the chain would become empty.
// near, when not null, is a paragraph known to be in the chain where the
// search for first begins (see txtChainHolds).
int32_t txtUnlinkParagraphs(TEXTSTORESTR* store, PARAGRAPHSTR* first, PARAGRAPHSTR* stop,
                            const PARAGRAPHSTR* near = nullptr);
// Whether p is one of the store's main-chain paragraphs. p is compared,
// never read (it may have been freed). The search begins at near, a
// paragraph the caller knows to be in the chain (a layout entry's), a few
// hundred paragraphs each way; only when p is not there is the chain
// walked from its head, so that a paragraph near an edit is found in the
// same time in a story of any length.
bool txtChainHolds(const TEXTSTORESTR* store, const PARAGRAPHSTR* p, const PARAGRAPHSTR* near);
// The paragraph of a store's layout entry (null when there is none): a
// paragraph of the store's chain, as layout and every edit keep it.
const PARAGRAPHSTR* txtEntryParagraph(const TEXTSTORESTR* store, int32_t entry);
// The first laid-out line of the main flow on `page` (entry i is page i; a
// page past the last entry counts as the last), or on the nearest earlier
// page that holds text: 1 with the line's start in *pos (its spare word
// kept), 0 with *pos untouched when no such page does.
int32_t txtMainPageStart(const TEXTSTORESTR* main, int32_t page, TEXTPOSSTR* pos);

// Which layout entries name a paragraph. Every paragraph counts the
// entries of its store's layout table that name it (entryNames), never
// fewer than there are: an entry is pointed at a paragraph with
// txtSetEntryParagraph, and an entry made otherwise (read from a file,
// cloned) is counted with txtCountEntryName. Entries dropped without
// either leave the count high, which only costs a longer search. So an
// edit that moves or takes out a paragraph finds the entries that name it
// without reading every page's entry: none when the count is 0, else near
// the paragraph's own page until the count is reached.
void txtSetEntryParagraph(LAYOUTENTRYSTR* entry, PARAGRAPHSTR* paragraph);
void txtCountEntryName(PARAGRAPHSTR* paragraph);
// The entry where a search for the entries naming a paragraph begins: the
// page of its first line when it has one, else 0.
int32_t txtEntryHint(const TEXTSTORESTR* store, const PARAGRAPHSTR* paragraph);
// Calls visit(entry) for the store's entries whose paragraph `names`
// accepts, nearest the hint first, and stops once `count` of them were
// seen: count is the sum of the accepted paragraphs' entryNames (a count
// of 0 visits nothing). visit may point the entry elsewhere.
template <typename Names, typename Visit>
void txtVisitNamingEntries(TEXTSTORESTR* store, int32_t hint, uint32_t count, Names names, Visit visit) {
  const int32_t n = store && store->layout ? store->entryCount : 0;
  if (count == 0 || n == 0) return;
  if (hint < 0 || hint >= n) hint = 0;
  // True once the count is reached.
  auto at = [&](int32_t k) {
    LAYOUTENTRYSTR& e = store->layout[k];
    if (!e.paragraph || !names(e.paragraph)) return false;
    visit(e);
    return --count == 0;
  };
  for (int32_t step = 0; hint + step < n || hint - step >= 0; ++step) {
    if (hint + step < n && at(hint + step)) return;
    if (step > 0 && hint - step >= 0 && at(hint - step)) return;
  }
}

// Splices a chain into the store's main chain after a paragraph (at the
// head when after is null); returns the first inserted paragraph.
PARAGRAPHSTR* txtInsertParagraphs(TEXTSTORESTR* store, PARAGRAPHSTR* after, PARAGRAPHSTR* chain);
