// Embedded stocks: the stocks a document carries in its layout set, each
// under a small id (1 to 255, the top byte of its artwork references).
#include <cstring>
#include <vector>

#include "stocks/stocks.h"
#include "stocks/stkowned.h"
#include "doc/document.h"

namespace {

// The file record and location of one entry. Locations are shared and live
// for the run, as those of the other kinds do: an entry's record is
// allocated apart from the array (which moves when it grows and is replaced
// when a document's stocks are read) and is never freed. A released entry
// gives its record back to the store below; the record keeps its location
// (kind -4 and the id), which then finds no entry, or the stock that later
// takes the same id in the same layout set, and a record is handed out
// again only for that same layout set and id.
struct EmbeddedAux {
  LABELSTOCKFILESTR file;
  LABELSTOCKLOCSTR loc;
  const LAYOUTSETSTR* set;  // the layout set it was made for (never read through)
  bool retired;
};

std::vector<EmbeddedAux*> g_aux;

// Artwork references keep the id in 8 bits.
constexpr int32_t kMaxEmbeddedId = 255;

int32_t EmbeddedIdOf(const GXCHAR* text) {
  int32_t n = 0, id = -1;
  if (!text || !text[0] || !stkParseRef(text, nullptr, &n, nullptr, &id)) return -1;
  return id;
}

EmbeddedAux* AuxOf(const EMBEDDEDSTOCKSTR* e) {
  for (EmbeddedAux* a : g_aux)
    if (&a->file == e->file) return a;
  return nullptr;
}

// Gives an entry's file record and location back to the store: the file
// record no longer belongs to the layout set (its artwork references then
// resolve to nothing), the location stays as it was.
void RetireAux(EMBEDDEDSTOCKSTR* e) {
  if (!e->file) return;
  if (EmbeddedAux* a = AuxOf(e)) {
    stkFreeStockFile(&a->file);
    a->file.owner = nullptr;
    a->retired = true;
  }
  e->file = nullptr;
  e->loc = nullptr;
}

// Forgets an entry's artwork, closes its memory block and zeroes it.
void ReleaseEntry(EMBEDDEDSTOCKSTR* e) {
  if (e->block.buffer) artForgetArtPictures(e->block.buffer);
  gxMemBlockClose(&e->block);
  RetireAux(e);
  std::memset(e, 0, sizeof *e);
}

bool EnsureAux(LAYOUTSETSTR* set, EMBEDDEDSTOCKSTR* e, int32_t id) {
  if (e->file) return true;
  EmbeddedAux* aux = nullptr;
  for (EmbeddedAux* a : g_aux)
    if (a->retired && a->set == set && static_cast<int32_t>(a->loc.offset) == id) aux = a;
  if (!aux) {
    stk::Owned<void, vmFree> owned(vmAlloc(sizeof(EmbeddedAux), 1));
    if (!owned.get()) return false;
    try {
      g_aux.push_back(static_cast<EmbeddedAux*>(owned.get()));
    } catch (...) {
      return false;
    }
    aux = static_cast<EmbeddedAux*>(owned.release());
  }
  aux->set = set;
  aux->retired = false;
  aux->file.owner = set;
  e->file = &aux->file;
  e->loc = &aux->loc;
  return true;
}

// Appends one zeroed entry; null when the array cannot grow. The array
// comes from the document's pool (the global pool for a layout set without
// a document).
EMBEDDEDSTOCKSTR* GrowArray(LAYOUTSETSTR* set) {
  const auto need = static_cast<uint32_t>(sizeof(EMBEDDEDSTOCKSTR) * (set->embeddedCount + 1));
  void* p = set->embedded ? vpRealloc(set->embedded, need) : vpAlloc(set->document ? set->document->pools[DOCPOOL_FORMAT] : nullptr, need);
  if (!p) return nullptr;
  set->embedded = static_cast<EMBEDDEDSTOCKSTR*>(p);
  EMBEDDEDSTOCKSTR* e = &set->embedded[set->embeddedCount++];
  std::memset(e, 0, sizeof *e);
  return e;
}

}  // namespace

EMBEDDEDSTOCKSTR* stkFindEmbeddedStock(LAYOUTSETSTR* set, const GXCHAR* text) {
  if (!set) return nullptr;
  const int32_t id = EmbeddedIdOf(text);
  if (id < 1) return nullptr;
  for (int32_t i = 0; i < set->embeddedCount; ++i)
    if (set->embedded[i].id == id) return &set->embedded[i];
  return nullptr;
}

int32_t stkHasEmbeddedStock(LAYOUTSETSTR* set, const GXCHAR* text) { return stkFindEmbeddedStock(set, text) ? 1 : 0; }

int32_t stkEmbeddedStockVariant(LAYOUTSETSTR* set, const GXCHAR* text) {
  EMBEDDEDSTOCKSTR* e = stkFindEmbeddedStock(set, text);
  return e ? e->custom : 0;
}

const GXCHAR* stkEmbeddedStockName(LAYOUTSETSTR* set, const GXCHAR* text) {
  EMBEDDEDSTOCKSTR* e = stkFindEmbeddedStock(set, text);
  return e ? e->source : text;
}

// A stock is in use when a block names it as its own stock, or when a
// layout was installed from it (its blocks then keep their own reference
// empty): releasing it would lose the stock of that layout.
int32_t stkEmbeddedStockInUse(LAYOUTSETSTR* set, int32_t id) {
  if (!set) return 0;
  const int32_t layouts = set->layoutCount < 0                         ? 0
                          : set->layoutCount > LAYOUTSET_MAX_LAYOUTS ? LAYOUTSET_MAX_LAYOUTS
                                                                       : set->layoutCount;
  for (int32_t l = 0; l < layouts; ++l) {
    if (EmbeddedIdOf(set->layouts[l].stockRef) == id) return 1;
    const BLOCKSTR* blocks = set->blocks[l];
    if (!blocks) continue;
    for (int32_t b = 0; b < LAYOUT_MAX_BLOCKS; ++b)
      if (EmbeddedIdOf(blocks[b].stockRef) == id) return 1;
  }
  return 0;
}

GXMEMBLOCK* stkEmbedStock(LAYOUTSETSTR* set, const GXCHAR* text, GXCHAR* newRef, int32_t newRefLength,
                          int32_t appearance, int32_t* idOut, int32_t custom) {
  if (!set) return nullptr;
  // The text may be an entry's own name, which releasing that entry clears
  // and growing the array moves: it is copied first.
  GXCHAR source[STK_REF_CHARS];
  gxCopyString(source, text ? text : u"", STK_REF_CHARS);
  EMBEDDEDSTOCKSTR* entry = stkFindEmbeddedStock(set, source);
  if (!entry) {
    // Release the entries no block uses; the first released or free entry
    // is the candidate slot.
    int32_t candidate = -1;
    for (int32_t i = 0; i < set->embeddedCount; ++i) {
      EMBEDDEDSTOCKSTR* e = &set->embedded[i];
      bool free = e->id <= 0;
      if (!free && !stkEmbeddedStockInUse(set, e->id)) {
        ReleaseEntry(e);
        e->id = -1;
        free = true;
      }
      if (free && candidate < 0) candidate = i;
    }
    // The new id: the largest value not in use that does not exceed the
    // number of entries + 1; free entries at the end are cut off.
    int32_t id = set->embeddedCount + 1;
    for (bool collision = true; collision;) {
      collision = false;
      for (int32_t i = set->embeddedCount - 1; i >= 0; --i) {
        EMBEDDEDSTOCKSTR* e = &set->embedded[i];
        if (e->id > 0) {
          if (e->id == id) {
            --id;
            collision = true;
          }
        } else if (i == set->embeddedCount - 1) {
          ReleaseEntry(e);
          --set->embeddedCount;
          if (candidate >= i) candidate = -1;
        }
      }
    }
    if (id < 1 || id > kMaxEmbeddedId) return nullptr;
    if (candidate < 0) {
      entry = GrowArray(set);
      if (!entry) return nullptr;
    } else {
      // A free entry read from a document may still carry a stock.
      entry = &set->embedded[candidate];
      ReleaseEntry(entry);
    }
    entry->id = id;
  }
  entry->custom = custom;
  entry->variant = static_cast<uint16_t>(appearance);
  GXCHAR ref[STK_REF_CHARS];
  stkFormatEmbeddedRef(ref, STK_REF_CHARS, entry->id, appearance);
  if (newRef) gxCopyString(newRef, ref, newRefLength);
  if (idOut) *idOut = entry->id;
  gxCopyString(entry->source, custom ? ref : source, STK_REF_CHARS);
  return &entry->block;
}

LABELSTOCKLOCSTR* stkMakeEmbeddedLoc(LAYOUTSETSTR* set, LABELSTOCKFILESTR** file, int32_t id, int32_t appearance) {
  if (file) *file = nullptr;
  if (!set || id < 1 || id > kMaxEmbeddedId || appearance < 0 || appearance > 0xFFFF) return nullptr;
  EMBEDDEDSTOCKSTR* entry = nullptr;
  for (int32_t i = 0; i < set->embeddedCount && !entry; ++i)
    if (set->embedded[i].id == id) entry = &set->embedded[i];
  if (!entry && !(entry = GrowArray(set))) return nullptr;
  if (!EnsureAux(set, entry, id)) return nullptr;
  entry->id = id;
  *entry->loc = LABELSTOCKLOCSTR{STKLOC_EMBEDDED, static_cast<uint16_t>(appearance), static_cast<uint32_t>(id)};
  entry->file->owner = set;
  if (file) *file = entry->file;
  return entry->loc;
}

void stkFreeEmbeddedStocks(LAYOUTSETSTR* set) {
  if (!set) return;
  for (int32_t i = 0; i < set->embeddedCount; ++i) ReleaseEntry(&set->embedded[i]);
  vmFree(set->embedded);
  set->embedded = nullptr;
  set->embeddedCount = 0;
}
