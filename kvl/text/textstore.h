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

// Layout pool of a document: the second pool when there is one, else the
// document pool.
struct GXPOOL;
GXPOOL* txtDocPool(const DOCUMENTSTR* document);
GXPOOL* txtLayoutPool(const DOCUMENTSTR* document);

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
// Splices a chain into the store's main chain after a paragraph (at the
// head when after is null); returns the first inserted paragraph.
PARAGRAPHSTR* txtInsertParagraphs(TEXTSTORESTR* store, PARAGRAPHSTR* after, PARAGRAPHSTR* chain);
