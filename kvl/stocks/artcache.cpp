// Artwork blocks by reference: blocks of stock files are kept in a small
// cache of 32 slots (least recently used goes first), blocks of stocks
// embedded in the document are addressed in place. The stock-record
// accessors for a sheet's and a part's artwork go through it.
#include <cstring>

#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "stocks/layoutgeom.h"
#include "stocks/stkowned.h"
#include "stocks/stocks.h"

using gxle::Get32;

namespace {

constexpr int32_t kSlots = 32;
constexpr int32_t kStampLimit = 30000;

struct ArtSlot {
  GXCHAR* path;
  uint32_t offset;
  int32_t stamp;
  uint8_t* data;
  uint32_t size;
};

ArtSlot g_slots[kSlots];
int32_t g_used = 0;
int32_t g_counter = 2;

void* Copy(const void* data, uint32_t size) {
  void* out = vmAlloc(size, 0);
  if (out) std::memcpy(out, data, size);
  return out;
}

// The slot to reuse: the next unused while there are, else the one with the
// smallest stamp (the highest index among equals).
int32_t ChooseSlot() {
  if (g_used < kSlots) return g_used++;
  int32_t best = 0;
  for (int32_t i = 1; i < kSlots; ++i)
    if (g_slots[i].stamp <= g_slots[best].stamp) best = i;
  return best;
}

}  // namespace

void* stkGetArtData(LABELARTREFSTR* ref, int32_t copy) {
  if (!ref || !ref->offset || (!ref->path && !ref->owner)) return nullptr;
  if (ref->owner && !ref->data) {
    // Blocks of an embedded stock lie in its data; the last match wins.
    LAYOUTSETSTR* set = ref->owner;
    for (int32_t i = 0; i < set->embeddedCount && set->embedded; ++i) {
      const EMBEDDEDSTOCKSTR& e = set->embedded[i];
      if (e.id > 0 && e.id == ref->embeddedId && e.block.buffer && e.block.used > 0 && ref->offset < static_cast<uint32_t>(e.block.used))
        ref->data = static_cast<uint8_t*>(e.block.buffer) + ref->offset;
    }
    // Only a whole block inside the stock's data is handed out.
    if (ref->data && !stkArtBlockSize(ref)) ref->data = nullptr;
  }
  if (ref->data) {
    if (!copy) return ref->data;
    const uint32_t size = stkArtBlockSize(ref);
    return size ? Copy(ref->data, size) : nullptr;
  }
  if (!ref->path) return nullptr;
  if (g_counter > kStampLimit) {
    for (ArtSlot& s : g_slots) s.stamp = 1;
    g_counter = 2;
  }
  for (int32_t i = 0; i < g_used; ++i) {
    ArtSlot& s = g_slots[i];
    if (s.offset == ref->offset && s.path && gxCompareStrings(s.path, ref->path, TRUE) == 0) {
      s.stamp = g_counter++;
      return copy ? Copy(s.data, s.size) : s.data;
    }
  }
  // A miss: the block is read whole (its size checked against the file).
  const uint32_t size = stkArtBlockSize(ref);
  if (!size) return nullptr;
  GXFILE f = gxOpen(ref->path, "rb");
  if (!f) return nullptr;
  stk::Owned<void, vmFree> owned(vmAlloc(size, 0));
  auto* data = static_cast<uint8_t*>(owned.get());
  const bool ok = data && gxSeek(f, ref->offset, 0) == 0 && gxRead(data, size, 1, f) == 1;
  gxClose(f);
  if (!ok) return nullptr;
  GXCHAR* path = gxCloneString(nullptr, ref->path);
  if (!path) return nullptr;
  ArtSlot& s = g_slots[ChooseSlot()];
  vmFree(s.path);
  vmFree(s.data);
  s = ArtSlot{path, ref->offset, g_counter++, data, size};
  owned.release();
  return copy ? Copy(data, size) : data;
}

void stkFreeArtCache() {
  for (ArtSlot& s : g_slots) {
    vmFree(s.path);
    vmFree(s.data);
    s = ArtSlot{};
  }
  g_used = 0;
  g_counter = 2;
}

namespace {

// The reference of one artwork entry of an appearance (packed value at
// `at`), kept in a static record per kind: valid until the next call.
void* StockArt(LABELARTREFSTR* keep, LABELSTOCKSTR* s, LABELSTOCKFILESTR* file, int32_t appearance,
               uint32_t at) {
  *keep = LABELARTREFSTR{};
  if (!s || !s->tables || appearance < 0 || appearance >= s->appearances || !s->appearanceSize) return nullptr;
  const uint64_t start = static_cast<uint64_t>(appearance) * s->appearanceSize;
  if (start + at + 4 > s->tableBytes || at + 4 > s->appearanceSize) return nullptr;
  if (!stkSetArtRef(keep, file, Get32(s->tables + start + at))) return nullptr;
  return stkGetArtData(keep, 0);
}

}  // namespace

void* stkStockSheetArt(LABELSTOCKSTR* s, LABELSTOCKFILESTR* file, int32_t appearance) {
  static LABELARTREFSTR ref;
  return StockArt(&ref, s, file, appearance, AH_ART);
}

void* stkStockPartArt(LABELSTOCKSTR* s, LABELSTOCKFILESTR* file, int32_t appearance, int32_t part) {
  static LABELARTREFSTR ref;
  if (!s || part < 0 || part >= s->parts) {
    ref = LABELARTREFSTR{};
    return nullptr;
  }
  return StockArt(&ref, s, file, appearance,
                  STK_APPEAR_HEAD_BYTES + STK_APPEAR_PART_BYTES * static_cast<uint32_t>(part) + AP_ART);
}
