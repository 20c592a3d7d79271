// Design rows: the block accessors, row defaults, and the deep copy and
// release of a row with every list that hangs off it.
#include <cstring>

#include "canvas/objects.h"
#include "canvas/objservices.h"
#include "doc/pages.h"
#include "designs/designs.h"
#include "doc/designfile.h"
#include "designs/docservices.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "store/pararecords.h"
#include "text/textstore.h"
#include "doc/document.h"
#include "doc/view.h"

// Text engine: a copy of an object (picture field values).
OBJECTSTR* txtCloneObject(DOCUMENTSTR* target, DOCUMENTSTR* source, OBJECTSTR* object, int32_t flags);

namespace {

// Null without a document; Alloc then takes the heap path.
GXPOOL* Pool(DOCUMENTSTR* d) { return d ? d->pools[DOCPOOL_MAIN] : nullptr; }

// Takes memory from the document's main pool, or from the general heap when there is no document
// or no pool. Callers release both kinds with vmFree, so an owner need not remember which path
// served it.
void* Alloc(DOCUMENTSTR* d, uint32_t n) { return Pool(d) ? vpAlloc(Pool(d), n) : vmAlloc(n, 1); }

// Copies `count` elements byte by byte, so it suits only element types that own nothing. Null
// therefore has two meanings: with *ok untouched the source was empty, with *ok cleared the
// allocation failed. *ok is never set to true here, so one flag can run through several calls.
template <typename T>
T* CloneArray(DOCUMENTSTR* d, const T* from, int32_t count, bool* ok) {
  if (!from || count <= 0) return nullptr;
  auto* out = static_cast<T*>(Alloc(d, static_cast<uint32_t>(sizeof(T) * count)));
  if (!out) {
    *ok = false;
    return nullptr;
  }
  std::memcpy(out, from, sizeof(T) * static_cast<size_t>(count));
  return out;
}

// The kinds whose value is a plain char16_t string; the release and the copy of a value both
// branch on this test, so they must agree on it.
bool IsTextKind(int32_t kind) { return kind == MFKIND_PLAIN || kind == MFKIND_PLAIN2; }

// Releases a value according to its kind: a string, a picture object, or otherwise a paragraph
// chain. The kind must be the one the value was stored under, because the pointer itself carries
// no type.
void FreeFieldValue(DOCUMENTSTR* d, int32_t kind, void* value) {
  if (!value) return;
  if (IsTextKind(kind)) {
    vmFree(value);
  } else if (kind == MFKIND_PICTURE) {
    auto* o = static_cast<OBJECTSTR*>(value);
    // An object with a page number of 0 or more is taken off that page before it is freed, or the
    // page would keep a pointer to released memory.
    if (o->page >= 0) objUnlinkFromPage(d, o);
    objFree(d, o);
  } else {
    docFreeParagraphChain(d, static_cast<PARAGRAPHSTR*>(value));
  }
}

// Deep copy of a value, with the same split by kind as FreeFieldValue. A null value is a valid
// empty one and leaves *ok alone; a null result for an existing value clears it.
void* CloneFieldValue(DOCUMENTSTR* d, int32_t kind, void* value, bool* ok) {
  if (!value) return nullptr;
  void* out = nullptr;
  if (IsTextKind(kind))
    out = mfDupText(d, static_cast<const char16_t*>(value));
  else if (kind == MFKIND_PICTURE)
    out = txtCloneObject(d, d, static_cast<OBJECTSTR*>(value), 1);
  else
    out = docCopyParagraphChain(d, d, static_cast<PARAGRAPHSTR*>(value), nullptr, nullptr, 0);
  if (!out) *ok = false;
  return out;
}

// Releases what a variation owns from the inside out: both object chains, then each slot's
// formats, the slot arrays and the entries. The final reset leaves no stale pointers or counts.
// The struct itself belongs to the row's array and is not freed.
void FreeVariation(DOCUMENTSTR* d, MFVARIATIONSTR* v) {
  txtFreeObjectChain(d, v->frontObjects);
  txtFreeObjectChain(d, v->backObjects);
  for (int32_t i = 0; i < v->entryCount && v->entries; ++i) {
    MFVARENTRYSTR& e = v->entries[i];
    for (int32_t s = 0; s < e.slotCount && e.slots; ++s) vmFree(e.slots[s].formats);
    vmFree(e.slots);
  }
  vmFree(v->entries);
  *v = MFVARIATIONSTR{};
}

}  // namespace

// The copy includes the terminator: "abc" takes (3 + 1) * 2 = 8 bytes. An empty string still
// yields a block of its own, so null for a non-null text means that the allocation failed.
char16_t* mfDupText(DOCUMENTSTR* document, const char16_t* text) {
  if (!text) return nullptr;
  const int32_t n = gxStrLen(text);
  auto* out = static_cast<char16_t*>(Alloc(document, static_cast<uint32_t>(n + 1) * 2));
  if (out) std::memcpy(out, text, static_cast<size_t>(n + 1) * 2);
  return out;
}

int32_t mfLayoutSetUsable(LAYOUTSETSTR* set) { return set ? 1 : 0; }

void mfLayoutSetDone(LAYOUTSETSTR*) {}

// A negative block means block 0, whereas a negative layout or a block past the limit gives null.
// The result points into the set's own table and must not be freed.
BLOCKSTR* mfBlock(LAYOUTSETSTR* set, int32_t layout, int32_t block) {
  if (!set || layout < 0 || layout >= set->layoutCount || !set->blocks[layout]) return nullptr;
  if (block >= LAYOUT_MAX_BLOCKS) return nullptr;
  return &set->blocks[layout][block < 0 ? 0 : block];
}

// Finds the document holding a block's text: the template of the block's design if there is one,
// else the set's own document. A negative layout or block is taken from the current view; with no
// view it stays negative, mfBlockDesign returns null and the set's document is the answer.
DOCUMENTSTR* mfBlockTextDoc(LAYOUTSETSTR* set, int32_t layout, int32_t block) {
  if (!set) return nullptr;
  if (layout < 0 || block < 0) {
    // The view the user works in, which need not be the document's first.
    const VIEWSTR* view = set->document ? winDocumentView(set->document) : nullptr;
    if (view) {
      if (layout < 0) layout = view->layout;
      if (block < 0) block = view->block;
    }
  }
  if (MFDESIGNSTR* design = mfBlockDesign(set, layout, block))
    if (DOCUMENTSTR* templ = docDesignTemplate(design)) return templ;
  return set->document;
}

// Unlike mfBlock, a negative block is refused here rather than read as block 0, so callers must
// resolve it first.
MFDESIGNSTR* mfBlockDesign(LAYOUTSETSTR* set, int32_t layout, int32_t block) {
  if (!set || layout < 0 || layout >= set->layoutCount || block < 0 || block >= LAYOUT_MAX_BLOCKS ||
      !set->designs[layout])
    return nullptr;
  return set->designs[layout][block];
}

int32_t mfDesignLayoutCount(MFDESIGNSTR* design) { return design && design->layouts ? design->layoutCount : 0; }

int32_t mfDesignOptionValue(LAYOUTSETSTR* set, int32_t layout, int32_t block) {
  const BLOCKSTR* b = set ? mfBlock(set, layout, block) : nullptr;
  return b ? b->varyAll : 0;
}

// Appends `count` empty pages and returns 1, also for a count of 0. It returns 0 if the total
// would pass 0xFFFF or the table can't grow.
int32_t mf::AddPages(DOCUMENTSTR* document, int32_t count) {
  if (!document || count < 0) return 0;
  if (count == 0) return 1;
  // Added in 64 bits so that a large count can't wrap round and slip under the limit.
  const int64_t total = static_cast<int64_t>(document->pageCount) + count;
  if (total > 0xFFFF) return 0;
  const int32_t old = document->pageCount;
  // With a main text the page table is grown through that text; otherwise the array is resized
  // here. The loop below runs up to document->pageCount, not `total`, so it relies on the count
  // having been raised by then.
  if (document->mainText && (document->mainText->flags & TS_KIND) == TS_KIND_MAIN) {
    if (!objResizeLayoutTable(document->mainText, static_cast<int32_t>(total))) return 0;
  } else {
    const uint32_t bytes = static_cast<uint32_t>(total) * sizeof(PAGESTR);
    // The result goes to a local first: on failure document->pages still holds the old array.
    // Without an array there is no block to resize, so the pool has to be named.
    void* pages = document->pages ? vpRealloc(document->pages, bytes)
                                  : gxVpReallocEx(document->pools[0], nullptr, bytes);
    if (!pages) return 0;
    document->pages = static_cast<PAGESTR*>(pages);
    document->pageCount = static_cast<int32_t>(total);
  }
  // New pages are empty and take the first page's format.
  for (int32_t i = old; i < document->pageCount; ++i) {
    document->pages[i] = PAGESTR{};
    // In a document that had no pages there is no first page to copy from, so the format is 0.
    document->pages[i].pageFormat = old > 0 ? document->pages[0].pageFormat : 0;
  }
  return 1;
}

void mfInitDesignSide(LABELSIDESTR* side) {
  *side = LABELSIDESTR{};
  side->flags = MFSIDE_DEFAULT_FLAGS;
  side->scale = 100;
  side->zoom = 100;
}

// Overwrites the row without releasing anything, so it is meant for fresh memory or a row already
// freed.
void mfInitDesignRow(LABELDESIGNSTR* row) {
  *row = LABELDESIGNSTR{};
  row->flags = MFROW_WRAP | MFROW_INITIALISED;
  row->wrapMargin = MF_DEFAULT_MARGIN;
  row->playlist = -1;
  mfInitDesignSide(&row->sides[0]);
  mfInitDesignSide(&row->sides[1]);
}

// A negative margin is stored as its bitwise complement, which lets 0 have a negative form too: -1
// reads as 0 and -721 as 720.
int32_t mfWrapMargin(const LABELDESIGNSTR* row) {
  if (!row) return 0;
  return row->wrapMargin < 0 ? ~row->wrapMargin : row->wrapMargin;
}

// Frees the side's lists and collage data but leaves its flags, scale and other plain values as
// they were. Pointers and counts are cleared together, so later loops find nothing.
void mfFreeDesignSide(DOCUMENTSTR* document, LABELSIDESTR* side) {
  mfFreeLinkList(&side->liveLinks);
  mfFreeLinkList(&side->keptLinks);
  mfFreeOverrides(&side->overrides);
  for (int32_t i = 0; i < side->collageFileCount && side->collageFiles; ++i) vmFree(side->collageFiles[i]);
  vmFree(side->collageFiles);
  vmFree(side->collageOrder);
  vmFree(side->collagePattern);
  side->collageFiles = nullptr;
  side->collageFileCount = 0;
  side->collageOrder = nullptr;
  side->collageOrderCount = 0;
  side->collagePattern = nullptr;
  side->collagePatternLength = 0;
  (void)document;
}

// Releases all that hangs off the row, not the row's own memory, which is part of the block's
// array. The row ends zeroed, without the defaults of mfInitDesignRow. layoutName is not freed, as
// in a copied row it only points at entryNames[0].
void mfFreeDesignRow(DOCUMENTSTR* document, LABELDESIGNSTR* row) {
  if (!row) return;
  for (int32_t i = 0; i < row->fieldCount && row->fields; ++i) {
    MFFIELDSTR& f = row->fields[i];
    vmFree(f.name);
    FreeFieldValue(document, f.kind, f.value);
    FreeFieldValue(document, f.kind, f.secondValue);
  }
  vmFree(row->fields);
  for (int32_t i = 0; i < row->variationCount && row->variations; ++i) FreeVariation(document, &row->variations[i]);
  vmFree(row->variations);
  vmFree(row->attached);
  vmFree(row->allowed);
  vmFree(row->history);
  for (char16_t*& name : row->entryNames) vmFree(name);
  mfFreeDesignSide(document, &row->sides[0]);
  mfFreeDesignSide(document, &row->sides[1]);
  *row = LABELDESIGNSTR{};
}

// Copies the plain values in one go, then replaces each owned list with a copy. Returns 0 on
// failure, with the partial copy released.
int32_t mfCloneDesignSide(DOCUMENTSTR* document, LABELSIDESTR* to, const LABELSIDESTR* from) {
  *to = *from;
  // The struct copy left `to` sharing the source's lists. They are cleared before the first
  // allocation, because the cleanup below would otherwise free the source's memory.
  to->liveLinks = to->keptLinks = nullptr;
  to->overrides = nullptr;
  to->collageFiles = nullptr;
  to->collageOrder = nullptr;
  to->collagePattern = nullptr;
  bool ok = true;
  if (from->liveLinks && !(to->liveLinks = mfCopyLinkList(document, from->liveLinks))) ok = false;
  if (ok && from->keptLinks && !(to->keptLinks = mfCopyLinkList(document, from->keptLinks))) ok = false;
  int32_t overridesOk = 1;
  // Success is read from the flag, not from the returned pointer.
  if (ok) to->overrides = mfCloneOverrides(document, from->overrides, &overridesOk);
  ok = ok && overridesOk;
  if (ok && from->collageFileCount > 0 && from->collageFiles) {
    to->collageFiles = static_cast<char16_t**>(Alloc(document, sizeof(char16_t*) * from->collageFileCount));
    if (!to->collageFiles) ok = false;
    for (int32_t i = 0; ok && i < from->collageFileCount; ++i)
      if (from->collageFiles[i] && !(to->collageFiles[i] = mfDupText(document, from->collageFiles[i]))) ok = false;
  }
  if (ok) to->collageOrder = CloneArray(document, from->collageOrder, from->collageOrderCount, &ok);
  if (ok) to->collagePattern = CloneArray(document, from->collagePattern, from->collagePatternLength, &ok);
  if (!ok) {
    mfFreeDesignSide(document, to);
    return 0;
  }
  return 1;
}

// Deep copy of a row, apart from its variations. `to` is overwritten without being freed, so it
// must not own anything on entry. On failure it is released and left zeroed.
int32_t mfCloneDesignRow(DOCUMENTSTR* document, LABELDESIGNSTR* to, const LABELDESIGNSTR* from) {
  *to = *from;
  // As in mfCloneDesignSide, every shared pointer is dropped first, so that mfFreeDesignRow can be
  // run on a half-built copy.
  to->fields = nullptr;
  to->variations = nullptr;
  to->variationCount = 0;
  to->attached = to->allowed = to->history = nullptr;
  for (char16_t*& name : to->entryNames) name = nullptr;
  to->layoutName = nullptr;
  to->sides[0] = to->sides[1] = LABELSIDESTR{};
  bool ok = true;
  to->attached = CloneArray(document, from->attached, from->attachedCount, &ok);
  if (ok) to->allowed = CloneArray(document, from->allowed, from->allowedCount, &ok);
  if (ok && to->allowed) to->allowedCapacity = from->allowedCount;
  if (ok) to->history = CloneArray(document, from->history, from->historyCount, &ok);
  for (int32_t i = 0; ok && i < 5; ++i)
    if (from->entryNames[i] && !(to->entryNames[i] = mfDupText(document, from->entryNames[i]))) ok = false;
  if (ok && from->fieldCount > 0 && from->fields) {
    to->fields = static_cast<MFFIELDSTR*>(Alloc(document, sizeof(MFFIELDSTR) * from->fieldCount));
    if (!to->fields) ok = false;
    for (int32_t i = 0; ok && i < from->fieldCount; ++i) {
      const MFFIELDSTR& f = from->fields[i];
      MFFIELDSTR& t = to->fields[i];
      // The kind has to be in place before the values are cloned, since the cleanup picks the
      // release by it; the pointers are cleared so that it can't reach the source's strings and
      // values.
      t = f;
      t.name = nullptr;
      t.value = t.secondValue = nullptr;
      if (f.name && !(t.name = mfDupText(document, f.name))) ok = false;
      if (ok) t.value = CloneFieldValue(document, f.kind, f.value, &ok);
      if (ok) t.secondValue = CloneFieldValue(document, f.kind, f.secondValue, &ok);
    }
  } else {
    to->fieldCount = 0;
  }
  // Kept variations hold object chains of their own; a copy starts without
  // them (the next regeneration keeps new ones).
  for (int32_t s = 0; ok && s < 2; ++s)
    ok = mfCloneDesignSide(document, &to->sides[s], &from->sides[s]) != 0;
  // The copy's link groups and its layout name point at its own name.
  to->layoutName = to->entryNames[0];
  // Names are compared by address, not by text: only groups that borrowed the source row's own
  // name are moved to the copy's. Left alone, they would dangle once the source row is freed.
  for (int32_t s = 0; ok && s < 2; ++s)
    for (LINKGROUPSTR* lists[2] = {to->sides[s].liveLinks, to->sides[s].keptLinks}; LINKGROUPSTR* first : lists)
      for (LINKGROUPSTR* g = first; g; g = g->next)
        if (g->name && g->name == from->entryNames[0]) g->name = to->entryNames[0];
  if (!ok) {
    mfFreeDesignRow(document, to);
    return 0;
  }
  return 1;
}

// Empties the block but keeps the BLOCKSTR itself, ready to take new rows.
void mfFreeBlockRows(DOCUMENTSTR* document, BLOCKSTR* block) {
  if (!block) return;
  // The label outlines are built again when text needs them.
  mfFreeObjectRefs(document, &block->outlines);
  for (int32_t i = 0; i < block->designCount && block->rows; ++i) mfFreeDesignRow(document, &block->rows[i]);
  vmFree(block->rows);
  block->rows = nullptr;
  block->designCount = 0;
}

// Replaces the block's rows with `count` default ones, from 1 to 0xFFFF. The new array is
// allocated and filled before the old rows are freed, so a failed allocation leaves the block
// unchanged.
int32_t mfSetDefaultRows(DOCUMENTSTR* document, BLOCKSTR* block, int32_t count) {
  if (!block || count <= 0 || count > 0xFFFF) return 0;
  auto* rows = static_cast<LABELDESIGNSTR*>(Alloc(document, sizeof(LABELDESIGNSTR) * static_cast<uint32_t>(count)));
  if (!rows) return 0;
  for (int32_t i = 0; i < count; ++i) mfInitDesignRow(&rows[i]);
  mfFreeBlockRows(document, block);
  block->rows = rows;
  block->designCount = count;
  return 1;
}
