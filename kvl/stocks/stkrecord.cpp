// Stock records: reading one from a stock file, a one-stock file or an
// embedded stock's memory block, the operations on a loaded record, and
// writing a record back (from a custom stock or as a copy of a loaded one).
//
// The tables of a loaded record stay in their stored byte layout; the
// pointers of LABELSTOCKSTR address them. The loader checks that every
// table it points at lies inside the tables block and that every chain
// link and owner part indexes an existing item before the record is handed
// out.
#include <cstring>
#include <string>
#include <vector>

#include "kvos/codepage.h"
#include "stocks/stkcase.h"
#include "stocks/artclip.h"
#include "stocks/customstock.h"
#include "stocks/stocks.h"
#include "stocks/stkowned.h"

using gxle::Get16;
using gxle::Get32;
using gxle::Put16;
using gxle::Put32;

namespace {

using stkcase::EqualNoCase;
using stkcase::Lower;


// Largest artwork picture extension accepted when an artwork block is copied.
constexpr uint32_t kMaxArtExtension = 64u << 20;

// An extension of `ext` bytes (its size word included) is whole, within the
// limit, and its rest fits the `left` bytes after the size word.
bool ExtensionFits(uint32_t ext, uint64_t left) {
  // The lower bound comes first so that the subtraction below cannot wrap; an extension that is
  // only its size word passes even when nothing is left after it.
  return ext >= STK_ART_EXTENSION_SIZE_BYTES && ext <= kMaxArtExtension &&
         ext - STK_ART_EXTENSION_SIZE_BYTES <= left;
}


// Where the tables of a record with this head lie, and whether they fit.
struct TableLayout {
  // Byte offsets from the start of the tables block, except appearanceSize, which is the stride
  // from one appearance to the next. An optional table's offset is filled in even when the table
  // is absent, so its has-flag must be looked at first.
  uint32_t appearanceSize, sheet, parts, offsets, holes, sideNames, chained, end;
  bool hasOffsets, hasHoles, hasSideNames;
};

bool PlanTables(uint32_t A, uint32_t P, uint32_t I, uint32_t flags, uint32_t tableBytes, TableLayout* t) {
  // An appearance holds one entry for each part, so the stride changes with the part count: a
  // record whose parts are reduced needs all its appearances moved.
  t->appearanceSize = STK_APPEAR_HEAD_BYTES + STK_APPEAR_PART_BYTES * P;
  uint64_t pos = static_cast<uint64_t>(A) * t->appearanceSize;
  t->sheet = static_cast<uint32_t>(pos);
  pos += STK_SHEET_BYTES;
  t->parts = static_cast<uint32_t>(pos);
  pos += static_cast<uint64_t>(STK_PART_BYTES) * P;
  t->hasOffsets = flags & STK_SHEET_OFFSETS;
  t->offsets = static_cast<uint32_t>(pos);
  if (t->hasOffsets) pos += STK_OFFSET_BYTES * P;
  t->hasHoles = flags & STK_SHEET_HOLES;
  t->holes = static_cast<uint32_t>(pos);
  if (t->hasHoles) pos += STK_HOLE_BYTES * P;
  // Tested before the side names, so that the test on them below can fail only for want of room
  // for the names themselves.
  if (pos > tableBytes) return false;
  t->sideNames = static_cast<uint32_t>(pos);
  // A side-names table that would pass the end of the tables reads as absent.
  t->hasSideNames = (flags & STK_SHEET_SIDENAMES) && pos + STK_SIDENAME_BYTES * P <= tableBytes;
  // When the names are absent the position stays where it is, and the chained items start at the
  // place the names would have had.
  if (t->hasSideNames) pos += STK_SIDENAME_BYTES * P;
  t->chained = static_cast<uint32_t>(pos);
  // Only the items beyond the parts are chained: 3 parts and 5 items give 2 chained entries.
  pos += static_cast<uint64_t>(STK_CHAIN_BYTES) * (I - P);
  t->end = static_cast<uint32_t>(pos);
  return pos <= tableBytes;
}

// Has to run again whenever the tables block is replaced, and only after parts and items are set,
// since they decide whether there is a chained table. The appearance pointers address the first
// appearance; appearance a lies a * appearanceSize bytes further on.
void PointTables(LABELSTOCKSTR* s, const TableLayout& t) {
  s->appearanceSize = t.appearanceSize;
  s->appearance = s->tables;
  s->appearanceParts = s->tables + STK_APPEAR_HEAD_BYTES;
  s->sheet = s->tables + t.sheet;
  s->partItems = s->tables + t.parts;
  s->offsets = t.hasOffsets ? s->tables + t.offsets : nullptr;
  s->holes = t.hasHoles ? s->tables + t.holes : nullptr;
  s->sideNames = t.hasSideNames ? s->tables + t.sideNames : nullptr;
  s->chained = s->items > s->parts ? s->tables + t.chained : nullptr;
}

// Links are 1-based with 0 as the end, owners are 0-based part numbers. With 2 chained items a
// link may be 0, 1 or 2 and 3 is refused; with 3 parts an owner may be 0 to 2. Loops are accepted
// here, because ChainOf ends them.
bool CheckChains(const LABELSTOCKSTR* s) {
  const uint32_t chainedCount = s->items - s->parts;
  for (uint32_t j = 0; j < s->parts; ++j)
    if (Get16(s->partItems + STK_PART_BYTES * j + PI_CHAIN) > chainedCount) return false;
  for (uint32_t k = 0; k < chainedCount; ++k) {
    const STKCHAINITEM c = stkReadChainItem(s->chained + STK_CHAIN_BYTES * k);
    if (c.next > chainedCount || c.owner >= s->parts) return false;
  }
  return true;
}

// The chain of part j as 0-based chained-item numbers (a loop ends it).
std::vector<uint32_t> ChainOf(const LABELSTOCKSTR* s, uint32_t j) {
  std::vector<uint32_t> out;
  const uint32_t chainedCount = s->items - s->parts;
  // The marks last for one call, so an item reachable from two parts is listed in both chains and
  // RebuildTables gives each part its own copy.
  std::vector<bool> seen(chainedCount, false);
  uint32_t k = Get16(s->partItems + STK_PART_BYTES * j + PI_CHAIN);
  // Turns the stored 1-based links into 0-based numbers: a part linking to 2, whose item links to
  // 1, whose item links to 0, gives the list 1, 0.
  while (k >= 1 && k <= chainedCount && !seen[k - 1]) {
    seen[k - 1] = true;
    out.push_back(k - 1);
    k = Get16(s->chained + STK_CHAIN_BYTES * (k - 1) + CI_NEXT);
  }
  return out;
}

// Rebuilds the tables with the parts in `order` (old part numbers; a subset
// keeps only those parts and their chains). Chained items are laid out in
// part order, their links renumbered and their owners set.
bool RebuildTables(LABELSTOCKSTR* s, const std::vector<uint32_t>& order) {
  // The old tables are only read until the new block is complete, so a false return leaves the
  // record as it was.
  const uint32_t A = s->appearances, P = static_cast<uint32_t>(order.size());
  const uint32_t flags = stkSheetFlags(s);
  std::vector<std::vector<uint32_t>> chains;
  uint32_t chainedTotal = 0;
  // The chains are collected before anything is allocated, because their total length is part of
  // the size of the new block. Chained items that no kept part reaches are dropped here.
  for (uint32_t o : order) {
    chains.push_back(ChainOf(s, o));
    chainedTotal += static_cast<uint32_t>(chains.back().size());
  }
  const uint32_t I = P + chainedTotal;
  const bool sideNames = flags & STK_SHEET_SIDENAMES;
  TableLayout t{};
  // Adds up the same tables as PlanTables does, so the planned end equals this size exactly and
  // the block has no slack.
  uint32_t need = A * (STK_APPEAR_HEAD_BYTES + STK_APPEAR_PART_BYTES * P) + STK_SHEET_BYTES + STK_PART_BYTES * P +
                  ((flags & STK_SHEET_OFFSETS) ? STK_OFFSET_BYTES * P : 0) +
                  ((flags & STK_SHEET_HOLES) ? STK_HOLE_BYTES * P : 0) + (sideNames ? STK_SIDENAME_BYTES * P : 0) +
                  STK_CHAIN_BYTES * chainedTotal;
  if (!PlanTables(A, P, I, flags, need, &t)) return false;
  uint8_t* nt = static_cast<uint8_t*>(vmAlloc(need ? need : 1, 1));
  if (!nt) return false;
  // Source and target strides differ when parts are dropped. Within an appearance, new entry j
  // comes from old part order[j]: an order of 2, 0 puts old part 2 first and old part 0 second.
  for (uint32_t a = 0; a < A; ++a) {
    const uint8_t* src = s->tables + a * s->appearanceSize;
    uint8_t* dst = nt + a * t.appearanceSize;
    std::memcpy(dst, src, STK_APPEAR_HEAD_BYTES);
    for (uint32_t j = 0; j < P; ++j)
      std::memcpy(dst + STK_APPEAR_HEAD_BYTES + STK_APPEAR_PART_BYTES * j,
                  src + STK_APPEAR_HEAD_BYTES + STK_APPEAR_PART_BYTES * order[j], STK_APPEAR_PART_BYTES);
  }
  // The header is copied with its flags, which go on telling a reader which optional tables
  // follow.
  std::memcpy(nt + t.sheet, s->sheet, STK_SHEET_BYTES);
  // The 1-based number of the next free chained slot; it runs on through all parts, so that each
  // chain occupies consecutive slots.
  uint32_t nextNumber = 1;
  for (uint32_t j = 0; j < P; ++j) {
    const uint32_t o = order[j];
    uint8_t* item = nt + t.parts + STK_PART_BYTES * j;
    std::memcpy(item, s->partItems + STK_PART_BYTES * o, STK_PART_BYTES);
    if (s->offsets) std::memcpy(nt + t.offsets + STK_OFFSET_BYTES * j, s->offsets + STK_OFFSET_BYTES * o, STK_OFFSET_BYTES);
    if (s->holes) std::memcpy(nt + t.holes + STK_HOLE_BYTES * j, s->holes + STK_HOLE_BYTES * o, STK_HOLE_BYTES);
    if (t.hasSideNames && s->sideNames)
      std::memcpy(nt + t.sideNames + STK_SIDENAME_BYTES * j, s->sideNames + STK_SIDENAME_BYTES * o, STK_SIDENAME_BYTES);
    const std::vector<uint32_t>& chain = chains[j];
    // The copied item still holds its old link, which is replaced here. Chains of 2, 0 and 1 items
    // give the links 1, 0 and 3.
    Put16(item + PI_CHAIN, static_cast<uint16_t>(chain.empty() ? 0 : nextNumber));
    for (size_t k = 0; k < chain.size(); ++k) {
      uint8_t* c = nt + t.chained + STK_CHAIN_BYTES * (nextNumber - 1);
      std::memcpy(c, s->chained + STK_CHAIN_BYTES * chain[k], STK_CHAIN_BYTES);
      // Since the slots of a chain are consecutive, each item links to the slot after it and the
      // last one to 0.
      Put16(c + CI_NEXT, static_cast<uint16_t>(k + 1 < chain.size() ? nextNumber + 1 : 0));
      Put16(c + CI_OWNER, static_cast<uint16_t>(j));
      ++nextNumber;
    }
  }
  // Freed only now, as the sheet, part and chain pointers read above all lie in this block. They
  // stay invalid until PointTables sets them again at the end.
  vmFree(s->tables);
  s->tables = nt;
  s->tableBytes = need;
  // Keeps the rule that the body is the tables plus the pool.
  s->bodyBytes = need + s->poolBytes;
  s->parts = static_cast<uint16_t>(P);
  s->items = static_cast<uint16_t>(I);
  PointTables(s, t);
  return true;
}

// Asks for one element of n bytes, so that a short read does not count as success; a length of
// zero succeeds without touching the stream.
bool ReadExact(GXFILE f, void* buffer, uint32_t n) { return n == 0 || gxRead(buffer, n, 1, f) == 1; }

// Reads the record at the stream's position. The stream's remaining length
// bounds the body before anything is allocated.
bool ReadRecord(GXFILE f, LABELSTOCKSTR* s) {
  // The end is found by seeking there and back, so the stream must be seekable. It is then at the
  // record again, wherever that lies in the stream.
  const int64_t start = gxTell64(f);
  if (start < 0 || gxSeek(f, 0, 2) != 0) return false;
  const int64_t end = gxTell64(f);
  if (gxSeek(f, start, 0) != 0) return false;
  uint8_t head[STK_HEAD_BYTES];
  if (!ReadExact(f, head, sizeof head)) return false;
  s->recordOffset = static_cast<uint32_t>(start);
  gxle::Reader r(head, sizeof head);
  STKRECORDHEAD h{};
  stkRecordHeadFields(r, h);
  s->appearances = h.appearances;
  s->parts = h.parts;
  s->items = h.items;
  s->poolBytes = h.poolBytes;
  s->bodyBytes = h.bodyBytes;
  // These limits keep later arithmetic in range: items not below parts makes the chained count
  // non-negative, a body not smaller than its pool makes the table size below non-negative, and
  // the body must fit between the head and the end of the stream.
  if (s->appearances < 1 || s->parts < 1 || s->parts > STK_MAX_ITEMS || s->items < s->parts ||
      s->items > STK_MAX_ITEMS || s->bodyBytes < s->poolBytes ||
      static_cast<int64_t>(s->bodyBytes) > end - start - static_cast<int64_t>(STK_HEAD_BYTES))
    return false;
  s->tableBytes = s->bodyBytes - s->poolBytes;
  s->tables = static_cast<uint8_t*>(vmAlloc(s->tableBytes ? s->tableBytes : 1, 1));
  // Room for the generated type names that the loader may append.
  s->poolCapacity = s->poolBytes + 2u * 16u * STK_MAX_ITEMS;
  // The full capacity is taken at once because aligned UTF-16 strings from stkGetString point
  // straight into the pool, which therefore must not move when names are appended.
  s->pool = static_cast<uint8_t*>(vmAlloc(s->poolCapacity, 1));
  // Whatever was allocated stays in the record on failure; the guard in stkLoadStockFrom frees it.
  if (!s->tables || !s->pool) return false;
  if (!ReadExact(f, s->tables, s->tableBytes) || !ReadExact(f, s->pool, s->poolBytes)) return false;
  // The flags that decide the layout are themselves in the sheet header, behind the appearances.
  // Its place is worked out and checked here before PlanTables can be given the flags.
  const uint64_t sheetAt =
      static_cast<uint64_t>(s->appearances) * (STK_APPEAR_HEAD_BYTES + STK_APPEAR_PART_BYTES * s->parts);
  if (sheetAt + STK_SHEET_BYTES > s->tableBytes) return false;
  TableLayout t{};
  if (!PlanTables(s->appearances, s->parts, s->items, Get32(s->tables + sheetAt + SH_FLAGS), s->tableBytes, &t))
    return false;
  PointTables(s, t);
  // Comes last because it reads the links through the pointers just set.
  return CheckChains(s);
}

// Gives every part without an adaptive-design type ("" or "none") a type
// name of its own, appended to the pool.
bool NormaliseTypeNames(LABELSTOCKSTR* s) {
  // The flag is kept in the sheet header itself, so a record whose tables are copied out by
  // stkWriteArtRefs carries it along and is not renamed when it is loaded again.
  if (stkSheetFlags(s) & STK_SHEET_TYPES_DONE) return true;
  const bool utf16 = stkSheetFlags(s) & STK_SHEET_UTF16;
  for (uint32_t j = 0; j < s->parts; ++j) {
    uint8_t* item = s->partItems + STK_PART_BYTES * j;
    const GXCHAR* type = stkGetString(s, Get16(item + PI_TYPE));
    // A null comes from a string that could not be copied; such a part keeps its stored type.
    if (!type || (*type && !EqualNoCase(type, u"none"))) continue;
    GXCHAR name[128];
    // Part 0 becomes Unique_Block_1: 14 characters and the terminator, which take 15 bytes in a
    // narrow pool and 30 in a UTF-16 one.
    stkFormatUniqueBlockName(name, static_cast<int32_t>(j));
    const uint32_t chars = static_cast<uint32_t>(gxStrLen(name)) + 1;
    const uint32_t bytes = utf16 ? chars * 2 : chars;
    const uint32_t at = s->poolBytes;
    // Pool offsets are 16-bit: a pool that would pass 65535 bytes is refused.
    if (at + bytes > 0xFFFFu || at + bytes > s->poolCapacity) return false;
    for (uint32_t c = 0; c < chars; ++c) {
      if (utf16)
        Put16(s->pool + at + 2 * c, name[c]);
      else
        s->pool[at + c] = static_cast<uint8_t>(name[c]);
    }
    // Pool and body grow together, so the body stays the tables plus the pool. The old type string
    // remains in the pool, as other fields may refer to the same offset.
    s->poolBytes = static_cast<uint16_t>(at + bytes);
    s->bodyBytes += bytes;
    Put16(item + PI_TYPE, static_cast<uint16_t>(at));
  }
  Put32(s->sheet + SH_FLAGS, stkSheetFlags(s) | STK_SHEET_TYPES_DONE);
  return true;
}

// Applies only to records without the side-names flag, and once for each record, as the flag set
// at the end shows. A side count below 2 becomes 2 with the part flags untouched; a count of 2 or
// more is kept and every part is marked two-sided instead.
void NormaliseSides(LABELSTOCKSTR* s) {
  const uint32_t flags = stkSheetFlags(s);
  if (flags & (STK_SHEET_SIDES_DONE | STK_SHEET_SIDENAMES)) return;
  if (stkSidesPerLabel(s) < 2) {
    Put16(s->sheet + SH_SIDES, 2);
  } else {
    for (uint32_t j = 0; j < s->parts; ++j) {
      uint8_t* item = s->partItems + STK_PART_BYTES * j;
      Put32(item + PI_FLAGS, Get32(item + PI_FLAGS) | STK_PART_TWO_SIDED);
    }
  }
  Put32(s->sheet + SH_FLAGS, stkSheetFlags(s) | STK_SHEET_SIDES_DONE);
}

// An artwork reference with an owner addresses the memory block of an embedded stock; one without
// an owner addresses a file by its path.
const LAYOUTSETSTR* OwnerOf(const LABELARTREFSTR* ref) { return ref ? ref->owner : nullptr; }

// The bytes of the memory block of embedded stock `id` in `set`, or null.
const GXMEMBLOCK* EmbeddedBlock(LAYOUTSETSTR* set, int32_t id) {
  // Free entries carry an id of 0 or -1, so ids below 1 must not be looked up.
  if (!set || id < 1) return nullptr;
  for (int32_t i = 0; i < set->embeddedCount; ++i)
    if (set->embedded[i].id == id) return &set->embedded[i].block;
  return nullptr;
}

// Reads one artwork block (header, records, optional picture extension).
bool ReadArtBlock(const LABELARTREFSTR* ref, std::vector<uint8_t>* out) {
  // The result is either the whole block or empty. Offset 0 means no artwork, as a record head
  // always comes before any artwork the writers place.
  out->clear();
  if (!ref || !ref->offset) return false;
  std::vector<uint8_t> source;
  const uint8_t* base = nullptr;
  uint64_t size = 0;
  if (OwnerOf(ref)) {
    const GXMEMBLOCK* b = EmbeddedBlock(ref->owner, ref->embeddedId);
    if (!b || !b->buffer || b->used < 0) return false;
    base = b->buffer;
    size = static_cast<uint64_t>(b->used);
    // Tested first so that the length given to the reader below cannot wrap.
    if (ref->offset > size) return false;
    gxle::Reader r(base + ref->offset, size - ref->offset);
    STKARTHEAD head{};
    uint32_t ext = 0;
    stkArtHeadFields(r, head);
    r.skip(head.recordBytes);
    const bool extended = head.flags & STK_ART_EXTENDED;
    if (extended) r.u32(&ext);
    if (!r.ok() || (extended && !ExtensionFits(ext, r.left()))) return false;
    // The extension's size counts its own size word, so nothing is added for that word: 100 record
    // bytes and an extension of 40 make the head plus 140.
    const size_t total = STK_ART_HEAD_BYTES + head.recordBytes + (extended ? ext : 0u);
    out->assign(base + ref->offset, base + ref->offset + total);
    return true;
  }
  if (!ref->path) return false;
  GXFILE f = gxOpen(ref->path, "rb");
  if (!f) return false;
  bool ok = false;
  uint8_t headBytes[STK_ART_HEAD_BYTES];
  if (gxSeek(f, 0, 2) == 0) {
    const int64_t end = gxTell64(f);
    if (gxSeek(f, ref->offset, 0) == 0 && ReadExact(f, headBytes, sizeof headBytes)) {
      gxle::Reader r(headBytes, sizeof headBytes);
      STKARTHEAD head{};
      stkArtHeadFields(r, head);
      uint64_t total = STK_ART_HEAD_BYTES + head.recordBytes;
      uint8_t extBytes[STK_ART_EXTENSION_SIZE_BYTES] = {};
      bool extOk = true;
      if (head.flags & STK_ART_EXTENDED) {
        extOk = gxSeek(f, ref->offset + total, 0) == 0 && ReadExact(f, extBytes, sizeof extBytes);
        const uint32_t ext = Get32(extBytes);
        // Only the extension's own limits matter at this point, hence the open upper bound;
        // whether it lies inside the file is tested below with the total.
        extOk = extOk && ExtensionFits(ext, UINT32_MAX);
        total += ext;
      }
      // The end of the block is compared with the end of the file before the vector is resized, so
      // a wrong length in the file cannot cause a large allocation.
      if (extOk && static_cast<int64_t>(ref->offset + total) <= end && gxSeek(f, ref->offset, 0) == 0) {
        out->resize(static_cast<size_t>(total));
        ok = ReadExact(f, out->data(), static_cast<uint32_t>(total));
      }
    }
  }
  gxClose(f);
  // A read that failed after the resize would otherwise leave a vector of the full size.
  if (!ok) out->clear();
  return ok;
}

// Output of the writers: a file or a fresh memory block.
struct Sink {
  // One of the two is set by the writers; the block is used when it is there, the file otherwise.
  GXFILE file = nullptr;
  GXMEMBLOCK* block = nullptr;
  bool put(const void* p, uint32_t n) {
    if (n == 0) return true;
    if (block) return gxMemBlockAlloc(block, p, n) >= 0;
    return gxWrite(p, n, 1, file) == 1;
  }
};

// The first two geometry flags become a value of 2 or 1, not two separate bits, and spanning wins
// when both are set. The remaining flags are translated one by one.
uint32_t GeometryToPartFlags(uint16_t g) {
  uint32_t f = 0;
  if (g & GEO_SPANS)
    f |= 2;
  else if (g & GEO_ALTERNATE)
    f |= 1;
  if (g & GEO_DISC) f |= STK_PART_DISC;
  if (g & GEO_NO_OUTLINE) f |= STK_PART_NO_OUTLINE;
  if (g & GEO_ROT90) f |= STK_PART_ROT90;
  if (g & GEO_ROT180) f |= STK_PART_ROT180;
  if (g & GEO_TWO_SIDED) f |= STK_PART_TWO_SIDED;
  return f;
}

bool HasArt(const LABELARTREFSTR& a) { return a.offset != 0 && (a.path || a.owner); }

}  // namespace

// Gives 0 for a record without tables, so that stkGetString and the other flag readers can be
// called on a zeroed record.
uint32_t stkSheetFlags(const LABELSTOCKSTR* s) { return (s && s->sheet) ? Get32(s->sheet + SH_FLAGS) : 0; }
uint16_t stkSheetFlags16(const LABELSTOCKSTR* s) { return static_cast<uint16_t>(stkSheetFlags(s)); }
// This and the next two functions read the sheet header directly and need a loaded record.
uint32_t stkPageWidth(const LABELSTOCKSTR* s) { return Get32(s->sheet + SH_W); }
uint32_t stkPageHeight(const LABELSTOCKSTR* s) { return Get32(s->sheet + SH_H); }
uint16_t stkSidesPerLabel(const LABELSTOCKSTR* s) { return Get16(s->sheet + SH_SIDES); }

// The null for a part out of range is what the accessors below turn into 0 or an empty string. The
// pointer is valid until the tables are rebuilt by stkSwapParts or stkApplyPartSelection, or
// freed.
uint8_t* stkPartItem(const LABELSTOCKSTR* s, int32_t part) {
  if (!s || !s->partItems || part < 0 || part >= s->parts) return nullptr;
  return s->partItems + STK_PART_BYTES * part;
}

uint32_t stkPartFlags(const LABELSTOCKSTR* s, int32_t part) {
  const uint8_t* p = stkPartItem(s, part);
  return p ? Get32(p + PI_FLAGS) : 0;
}

// The string belongs to the record, either in its pool or in its string list, and lives until
// stkFreeStock.
const GXCHAR* stkPartBlockName(LABELSTOCKSTR* s, int32_t part) {
  const uint8_t* p = stkPartItem(s, part);
  return p ? stkGetString(s, Get16(p + PI_BLOCK)) : u"";
}

const GXCHAR* stkPartTypeName(LABELSTOCKSTR* s, int32_t part) {
  const uint8_t* p = stkPartItem(s, part);
  return p ? stkGetString(s, Get16(p + PI_TYPE)) : u"";
}

const GXCHAR* stkAppearanceName(LABELSTOCKSTR* s, int32_t appearance) {
  if (!s || !s->tables || appearance < 0 || appearance >= s->appearances) return u"";
  return stkGetString(s, Get16(s->tables + static_cast<uint32_t>(appearance) * s->appearanceSize + AH_NAME));
}

// The record is zeroed without being freed, so a record already loaded must be released first. On
// failure the guard frees what was built and leaves it zeroed. The stream stays open and belongs
// to the caller.
int32_t stkLoadStockFrom(GXFILE stream, LABELSTOCKSTR* out) {
  if (!out) return 0;
  std::memset(out, 0, sizeof *out);
  stk::Owned<LABELSTOCKSTR, stkFreeStock> owned(out);
  if (!stream || !ReadRecord(stream, out) || !NormaliseTypeNames(out)) return 0;
  // The attributes are the first thing in the pool, so this is a second pointer to the pool and
  // must not be freed on its own.
  out->attributes = (stkSheetFlags(out) & STK_SHEET_ATTRIBUTES) ? out->pool : nullptr;
  owned.release();
  return 1;
}

// Picks the source by the kind of the location: an embedded stock's memory block, a file named by
// the location itself, or the given stock file for the other kinds, part selections and catalogue
// ids among them. On failure the record is left zeroed.
int32_t stkLoadStock(LAYOUTSETSTR* set, LABELSTOCKFILESTR* file, const LABELSTOCKLOCSTR* loc, LABELSTOCKSTR* out) {
  if (!out) return 0;
  std::memset(out, 0, sizeof *out);
  if (!loc) return 0;
  GXFILE f = nullptr;
  uint32_t offset = loc->offset;
  // For this kind the offset field holds the stock's id and not a position: an offset of 7 means
  // the entry with id 7, whose record starts at byte 0 of its block.
  if (loc->kind == STKLOC_EMBEDDED) {
    const GXMEMBLOCK* b = EmbeddedBlock(set, static_cast<int32_t>(loc->offset));
    if (!b || !b->buffer || b->used <= 0) return 0;
    f = gxOpenMem(b->buffer, static_cast<uint32_t>(b->used));
    offset = 0;
  } else if (loc->kind == STKLOC_NAMED) {
    f = gxOpen(reinterpret_cast<const LABELSTOCKNAMEDLOCSTR*>(loc)->path, "rb");
  } else {
    if (!file || !file->path[0]) return 0;
    f = gxOpen(file->path, "rb");
  }
  if (!f) return 0;
  // The record holds its own copies of tables and pool, so the stream can be closed before the
  // record is worked on.
  bool ok = gxSeek(f, offset, 0) == 0 && stkLoadStockFrom(f, out);
  gxClose(f);
  if (!ok) return 0;
  // The guard in stkLoadStockFrom has already let go of the record; a second one is needed for a
  // selection that cannot be applied.
  stk::Owned<LABELSTOCKSTR, stkFreeStock> owned(out);
  if (loc->kind == STKLOC_SELECTION &&
      !stkApplyPartSelection(out, reinterpret_cast<const LABELSTOCKSELLOCSTR*>(loc)->selection))
    return 0;
  // Only this step differs for callers of stkLoadStockFrom itself, who get the side count and part
  // flags as they are stored.
  NormaliseSides(out);
  out->recordOffset = offset;
  owned.release();
  return 1;
}

// The table pointers and the attributes all point into the two blocks freed here. The record is
// zeroed afterwards, so freeing it twice does nothing the second time; the structure itself
// remains the caller's.
void stkFreeStock(LABELSTOCKSTR* s) {
  if (!s) return;
  vmFree(s->tables);
  vmFree(s->pool);
  stkFreeStringList(&s->strings);
  std::memset(s, 0, sizeof *s);
}

// The sheet flags tell how the pool is encoded, so the sheet pointer must be set before strings
// are read. An offset outside the pool gives an empty string, a failed copy gives null.
const GXCHAR* stkGetString(LABELSTOCKSTR* s, uint32_t offset) {
  if (!s) return u"";
  return stkPoolString((stkSheetFlags(s) & STK_SHEET_UTF16) ? 1 : 0, s->pool, s->poolBytes, offset, &s->strings);
}

const GXCHAR* stkGetStringAt(LABELSTOCKSTR* s, const uint8_t* p) {
  if (!s || !p || p < s->pool || p >= s->pool + s->poolBytes) return u"";
  return stkGetString(s, static_cast<uint32_t>(p - s->pool));
}

// The pool begins with a count, followed by name and value strings in turn. They have no index, so
// each lookup walks from the start; the first matching name wins, and the default is returned when
// none matches.
const GXCHAR* stkGetAttribute(LABELSTOCKSTR* s, const GXCHAR* name, const GXCHAR* def) {
  if (!s || !s->attributes || s->poolBytes < STK_ATTR_COUNT_BYTES) return def;
  const bool utf16 = stkSheetFlags(s) & STK_SHEET_UTF16;
  const uint32_t count = Get32(s->pool);
  uint32_t pos = STK_ATTR_COUNT_BYTES;
  // Each string must end inside the pool; the walk stops at the first that
  // does not.
  auto skipString = [&](uint32_t at) -> int64_t {
    if (utf16) {
      // The start never lies past the end of the pool, so the subtraction cannot wrap; one odd
      // byte left at the end is no terminator.
      for (uint32_t p = at; s->poolBytes - p >= 2; p += 2)
        if (Get16(s->pool + p) == 0) return p + 2;
      return -1;
    }
    const void* nul = at < s->poolBytes ? std::memchr(s->pool + at, 0, s->poolBytes - at) : nullptr;
    return nul ? static_cast<const uint8_t*>(nul) - s->pool + 1 : -1;
  };
  for (uint32_t i = 0; i < count && pos < s->poolBytes; ++i) {
    const int64_t valueAt = skipString(pos);
    if (valueAt < 0) break;
    const int64_t nextAt = skipString(static_cast<uint32_t>(valueAt));
    if (nextAt < 0) break;
    std::u16string key = stkGetString(s, pos);
    if (!utf16 && key.size() > 256) key.resize(256);
    if (EqualNoCase(key.c_str(), name)) return stkGetString(s, static_cast<uint32_t>(valueAt));
    pos = static_cast<uint32_t>(nextAt);
  }
  return def;
}

// Accepts yes or true in either case, or text that begins with a decimal number other than zero: 1
// and 12abc count, 0 and no do not.
int32_t stkIsQuickStart(LABELSTOCKSTR* s) {
  const GXCHAR* v = stkGetAttribute(s, u"quickstart", nullptr);
  if (!v) return 0;
  if (EqualNoCase(v, u"yes") || EqualNoCase(v, u"true")) return 1;
  std::string n = kvos::ToAnsi(v);
  return std::strtol(n.c_str(), nullptr, 10) != 0 ? 1 : 0;
}

// Both results are 0 when the record has no centre-hole table or the part does not exist; either
// pointer may be null.
void stkStockCentreHole(const LABELSTOCKSTR* s, int32_t part, int32_t* size, int32_t* bleed) {
  int32_t z = 0, b = 0;
  if (s && s->holes && part >= 0 && part < s->parts) {
    const STKPAIR32 hole = stkReadPair32(s->holes + STK_HOLE_BYTES * part);
    z = static_cast<int32_t>(hole.a);
    b = static_cast<int32_t>(hole.b);
  }
  if (size) *size = z;
  if (bleed) *bleed = b;
}

// The same 32 bits are read in two ways. With an owner the top byte is the embedded id and the
// rest the offset: 0x05000120 is offset 0x120 in stock 5. Without one the whole value is a file
// offset.
int32_t stkSetArtRef(LABELARTREFSTR* ref, LABELSTOCKFILESTR* file, uint32_t packed) {
  if (!ref) return 0;
  std::memset(ref, 0, sizeof *ref);
  if (file && file->owner) {
    ref->owner = file->owner;
    ref->embeddedId = static_cast<uint16_t>(packed >> 24);
    ref->offset = packed & 0xFFFFFFu;
    return ref->embeddedId != 0 && ref->offset != 0;
  }
  // The path is borrowed from the file record, so the reference may be used only as long as that
  // record stays in place.
  ref->path = file ? file->path : nullptr;
  ref->offset = packed;
  return packed != 0;
}

// Swaps two entries of an otherwise unchanged order and rebuilds, so chains, offsets, holes and
// side names move with their parts.
int32_t stkSwapParts(LABELSTOCKSTR* s, int32_t a, int32_t b) {
  if (!s || a < 0 || b < 0 || a >= s->parts || b >= s->parts) return 0;
  std::vector<uint32_t> order(s->parts);
  for (uint32_t j = 0; j < s->parts; ++j) order[j] = j;
  std::swap(order[a], order[b]);
  return RebuildTables(s, order) ? 1 : 0;
}

// 0 and 1 leave the record alone, 2 and above bring that 1-based part to the front, and negative
// values keep that part alone. With 4 parts, 3 gives the order 2, 0, 1, 3 and -3 gives just part
// 2, counted from 0.
int32_t stkApplyPartSelection(LABELSTOCKSTR* s, int32_t v) {
  if (!s) return 0;
  if (v == 0 || v == 1) return 1;
  // Worked out in 64 bits because the smallest 32-bit value cannot be negated in 32.
  const int64_t front = v >= 2 ? static_cast<int64_t>(v) - 1 : -static_cast<int64_t>(v) - 1;
  // A selection naming a part the stock does not have cannot be applied.
  if (front >= s->parts) return 0;
  std::vector<uint32_t> order;
  order.push_back(static_cast<uint32_t>(front));
  if (v >= 2)
    for (uint32_t j = 0; j < s->parts; ++j)
      if (j != front) order.push_back(j);
  return RebuildTables(s, order) ? 1 : 0;
}

// The text is limited to 127 units and a terminator, so a buffer of 128 is enough.
void stkFormatUniqueBlockName(GXCHAR* buffer, int32_t part) {
  std::u16string t = u"Unique_Block_";
  for (char c : std::to_string(part + 1)) t.push_back(static_cast<char16_t>(c));
  int32_t i = 0;
  for (; i < static_cast<int32_t>(t.size()) && i < 127; ++i) buffer[i] = t[i];
  buffer[i] = 0;
}

// Compares the prefix only, whatever follows it. A shorter name stops the loop at its terminator,
// which differs from the prefix.
int32_t stkIsUniqueBlockName(const GXCHAR* name) {
  static const GXCHAR prefix[] = u"Unique_Block_";
  if (!name) return 0;
  for (int32_t i = 0; prefix[i]; ++i)
    if (Lower(name[i]) != Lower(prefix[i])) return 0;
  return 1;
}

// Grows the array by one each time, so pointers to earlier attributes may become invalid. When
// growing fails, the stock's array pointer and count are unchanged.
int32_t stkAddAttribute(CUSTOMSTOCKSTR* stock, const GXCHAR* name, const GXCHAR* value) {
  if (!stock || !name) return 0;
  void* p = vmRealloc(stock->attributes, static_cast<uint32_t>(sizeof(CUSTOMSTOCKATTR) * (stock->attributeCount + 1)), 1);
  if (!p) return 0;
  stock->attributes = static_cast<CUSTOMSTOCKATTR*>(p);
  CUSTOMSTOCKATTR& a = stock->attributes[stock->attributeCount++];
  gxCopyString(a.name, name, 64);
  gxCopyString(a.value, value ? value : u"", 128);
  return 1;
}

void stkFreeCustomStock(CUSTOMSTOCKSTR* stock) {
  if (!stock) return;
  vmFree(stock->attributes);
  stock->attributes = nullptr;
  stock->attributeCount = 0;
}

// The size as the block is stored now, or 0 when it cannot be read whole. The writers ask
// stkWriteArt instead, because pictures moved into the extension change the size.
uint32_t stkArtBlockSize(const LABELARTREFSTR* ref) {
  std::vector<uint8_t> b;
  return ReadArtBlock(ref, &b) ? static_cast<uint32_t>(b.size()) : 0;
}

// Builds the string pool first, then the head and tables in memory with artwork positions worked
// out ahead, and only then writes record, pool and artwork. An embeddedId of 0 gives references
// that are plain positions, 1 to 255 gives references packed under that id.
int32_t stkWriteStock(const CUSTOMSTOCKSTR* cs, GXMEMBLOCK* block, GXFILE file, int32_t embeddedId) {
  if (!cs || (!block && !file) || embeddedId < 0 || embeddedId > 255) return 0;
  const uint32_t P = cs->layout.blocks, I = cs->layout.items;
  if (P < 1 || P > STK_MAX_ITEMS || I < P || I > STK_MAX_ITEMS) return 0;
  // Chain links name item slots of this stock.
  for (uint32_t j = 0; j < I; ++j) {
    const LABELPARTSTR& g = cs->items[j].geometry;
    // Here a link is a 0-based item slot and 0 means none, as slots below P are the parts
    // themselves: with 3 parts and 5 items it may be 0, 3 or 4.
    if (g.next != 0 && (g.next < static_cast<int32_t>(P) || g.next >= static_cast<int32_t>(I))) return 0;
    if (j >= P && (g.owner < 0 || g.owner >= static_cast<int32_t>(P))) return 0;
  }
  // The string pool: attributes, then the names.
  GXMEMBLOCK pool{};
  gxMemBlockOpen(&pool);
  bool ok = true;
  auto str = [&](const GXCHAR* s) -> uint16_t {
    int32_t at = gxMemBlockAllocStr(&pool, s ? s : u"");
    if (at < 0 || at > 0xFFFF) ok = false;
    return static_cast<uint16_t>(at < 0 ? 0 : at);
  };
  // These must be the first bytes of the pool, because the loader takes the pool's start as the
  // attributes and stkGetAttribute reads the count there.
  if (cs->attributeCount > 0) {
    uint8_t n[STK_ATTR_COUNT_BYTES];
    Put32(n, static_cast<uint32_t>(cs->attributeCount));
    ok = gxMemBlockAlloc(&pool, n, STK_ATTR_COUNT_BYTES) >= 0;
    // Each name and value in full (not shared), little-endian.
    auto raw = [&](const GXCHAR* t) {
      // The buffer starts as zeros and the loop leaves out the last unit, which is the terminator:
      // two characters make 6 bytes, of which 4 are filled.
      std::vector<uint8_t> b(static_cast<size_t>(gxStrLen(t) + 1) * 2, 0);
      for (size_t k = 0; k + 2 < b.size(); k += 2) Put16(&b[k], t[k / 2]);
      return gxMemBlockAlloc(&pool, b.data(), static_cast<uint32_t>(b.size())) >= 0;
    };
    for (int32_t i = 0; ok && i < cs->attributeCount; ++i) ok = raw(cs->attributes[i].name) && raw(cs->attributes[i].value);
  }
  const uint16_t stockName = str(cs->name);
  uint16_t front[STK_MAX_ITEMS], back[STK_MAX_ITEMS], blockName[STK_MAX_ITEMS], typeName[STK_MAX_ITEMS];
  for (uint32_t j = 0; j < P; ++j) {
    front[j] = str(cs->items[j].frontName);
    back[j] = str(cs->items[j].backName);
    blockName[j] = str(cs->items[j].blockName);
    typeName[j] = str(cs->items[j].typeName);
  }
  int32_t poolUsed = 0;
  // The pointer leads into the pool block, so nothing may be added to the pool after this and it
  // must stay open until its bytes are written.
  const uint8_t* poolBytes = static_cast<const uint8_t*>(gxMemBlockGetBuffer(&pool, &poolUsed));
  if (!ok || poolUsed > 0xFFFF) {
    gxMemBlockClose(&pool);
    return 0;
  }
  // Whether the record needs the optional offset and centre-hole tables.
  bool offsets = false, holes = false;
  // One part with an offset or a hole is enough to give the record that table, which then has an
  // entry for every part.
  for (uint32_t j = 0; j < P; ++j) {
    const LABELPARTSTR& g = cs->items[j].geometry;
    offsets = offsets || g.offsetX || g.offsetY;
    holes = holes || g.holeSize > 0;
  }
  // The record head.
  const uint32_t body = static_cast<uint32_t>(poolUsed) + STK_SHEET_BYTES + STK_APPEAR_HEAD_BYTES +
                        STK_APPEAR_PART_BYTES * P + P * (STK_PART_BYTES + STK_SIDENAME_BYTES + (offsets ? +STK_OFFSET_BYTES : 0) + (holes ? +STK_HOLE_BYTES : 0)) +
                        STK_CHAIN_BYTES * (I - P);
  // Holds the head and all tables but not the pool, whose length the body counts and which is
  // written separately.
  std::vector<uint8_t> rec(STK_HEAD_BYTES + body - static_cast<uint32_t>(poolUsed), 0);
  {
    gxle::Writer w(rec.data(), STK_HEAD_BYTES);
    const STKRECORDHEAD h{1, static_cast<uint16_t>(P), static_cast<uint16_t>(I), static_cast<uint16_t>(poolUsed), body};
    stkRecordHeadFields(w, h);
  }
  // References written to a file count from the start of the file, so the place where the record
  // begins must be known before they are made.
  const uint64_t startPos = file ? static_cast<uint64_t>(gxTell64(file)) : 0;
  uint64_t position = startPos + STK_HEAD_BYTES + body;  // artwork follows the record
  // Artwork blocks are sized first (as they will be written: pictures of
  // a stock file move into the block's extension) and written after the
  // pool in the same order.
  std::vector<LABELARTREFSTR> queue;
  auto queueArt = [&](const LABELARTREFSTR& a) -> uint32_t {
    if (!HasArt(a)) return 0;
    LABELARTREFSTR ref = a;
    const uint64_t offsetInTarget = position - startPos;
    const uint32_t size = stkWriteArt(nullptr, nullptr, &ref);
    // The packed reference keeps 24 bits of offset under the id.
    if (!size || (embeddedId && offsetInTarget > 0xFFFFFFu) || position > 0xFFFFFFFFu) {
      ok = false;
      return 0;
    }
    // For stock 5 and artwork 0x1200 bytes into the block this gives 0x05001200.
    const uint32_t packed = embeddedId ? (static_cast<uint32_t>(embeddedId) << 24) | static_cast<uint32_t>(offsetInTarget)
                                       : static_cast<uint32_t>(position);
    // Each call reserves the bytes behind the previous block, so the order of the calls is the
    // order of the artwork in the output.
    position += size;
    queue.push_back(ref);
    return packed;
  };
  // 4, 5. Appearance header and part entries.
  uint8_t* p = &rec[STK_HEAD_BYTES];
  {
    // The sheet's artwork is queued first and the parts' artwork in part order after it.
    const STKAPPEARHEAD a{stockName, cs->appearanceValue, queueArt(cs->sheetArtwork), cs->blue, cs->green, cs->red};
    gxle::Writer w(p, STK_APPEAR_HEAD_BYTES);
    stkAppearHeadFields(w, a);
  }
  p += STK_APPEAR_HEAD_BYTES;
  for (uint32_t j = 0; j < P; ++j, p += STK_APPEAR_PART_BYTES) {
    const CUSTOMSTOCKITEM& it = cs->items[j];
    const STKAPPEARPART a{it.blue, it.green, it.red, queueArt(it.artwork)};
    gxle::Writer w(p, STK_APPEAR_PART_BYTES);
    stkAppearPartFields(w, a);
  }
  // The sheet header.
  uint32_t sheetFlags = STK_SHEET_UTF16 | STK_SHEET_SIDENAMES;
  // The flags must match the tables written below, since PlanTables derives every position from
  // them. Side names are always written, and the record is not marked as having its type names
  // done, so the loader names parts without a type.
  if (cs->attributeCount > 0) sheetFlags |= STK_SHEET_ATTRIBUTES;
  if (offsets) sheetFlags |= STK_SHEET_OFFSETS;
  if (holes) sheetFlags |= STK_SHEET_HOLES;
  if (cs->layout.flags & 1) sheetFlags |= STK_SHEET_LANDSCAPE;
  if (cs->layout.flags & 2) sheetFlags |= STK_SHEET_CLIP2;
  {
    const STKSHEETHEAD h{0, cs->layout.pageWidth, cs->layout.pageHeight, static_cast<uint16_t>(cs->layout.sheets),
                         static_cast<uint16_t>(cs->layout.sides), 0, 0, sheetFlags};
    gxle::Writer w(p, STK_SHEET_BYTES);
    stkSheetHeadFields(w, h);
  }
  p += STK_SHEET_BYTES;
  // The part items.
  auto u32of = [](int32_t v) { return static_cast<uint32_t>(v); };
  for (uint32_t j = 0; j < P; ++j, p += STK_PART_BYTES) {
    const CUSTOMSTOCKITEM& it = cs->items[j];
    const LABELPARTSTR& g = it.geometry;
    // A part turned by 90 degrees is stored with its margins, size and offsets exchanged: a
    // geometry 200 wide and 100 high is stored as 100 by 200. Origin and steps are stored as they
    // are.
    const bool rot = g.flags & GEO_ROT90;
    STKPARTITEM r{};
    r.block = blockName[j];
    r.type = typeName[j];
    r.columns = static_cast<uint16_t>(g.columns);
    r.rows = static_cast<uint16_t>(g.rows);
    r.originX = u32of(g.originX);
    r.originY = u32of(g.originY);
    r.stepX = u32of(g.stepX);
    r.stepY = u32of(g.stepY);
    r.marginX = u32of(rot ? g.marginY : g.marginX);
    r.marginY = u32of(rot ? g.marginX : g.marginY);
    r.width = u32of(rot ? g.height : g.width);
    r.height = u32of(rot ? g.width : g.height);
    // Turns an item slot into the stored 1-based number: with 3 parts, slot 3 becomes 1 and slot 4
    // becomes 2, while 0 stays 0.
    r.chain = static_cast<uint16_t>(g.next >= static_cast<int32_t>(P) ? g.next - P + 1 : 0);
    r.flags = GeometryToPartFlags(g.flags);
    // Kinds 1 to 4 each have a bit of their own, kind 3 being the first bit shifted by 2; other
    // kinds set none.
    if (it.blockKind >= 1 && it.blockKind <= 4) r.flags |= STK_PART_KIND1 << (it.blockKind - 1);
    gxle::Writer w(p, STK_PART_BYTES);
    stkPartItemFields(w, r);
  }
  // Offsets, centre holes, side names and chained items.
  if (offsets)
    for (uint32_t j = 0; j < P; ++j, p += STK_OFFSET_BYTES) {
      const LABELPARTSTR& g = cs->items[j].geometry;
      const bool rot = g.flags & GEO_ROT90;
      const STKPAIR32 r{u32of(rot ? g.offsetY : g.offsetX), u32of(rot ? g.offsetX : g.offsetY)};
      gxle::Writer w(p, STK_OFFSET_BYTES);
      stkPair32Fields(w, r);
    }
  if (holes)
    for (uint32_t j = 0; j < P; ++j, p += STK_HOLE_BYTES) {
      const STKPAIR32 r{u32of(cs->items[j].geometry.holeSize), u32of(cs->items[j].geometry.holeBleed)};
      gxle::Writer w(p, STK_HOLE_BYTES);
      stkPair32Fields(w, r);
    }
  for (uint32_t j = 0; j < P; ++j, p += STK_SIDENAME_BYTES) {
    const STKSIDENAMES r{front[j], back[j]};
    gxle::Writer w(p, STK_SIDENAME_BYTES);
    stkSideNameFields(w, r);
  }
  // Chained items store neither margins nor a size, and of the flags just the mode and the
  // rotations.
  for (uint32_t j = P; j < I; ++j, p += STK_CHAIN_BYTES) {
    const LABELPARTSTR& g = cs->items[j].geometry;
    STKCHAINITEM r{};
    r.flags = GeometryToPartFlags(g.flags) & (STK_PART_MODE | STK_PART_ROT90 | STK_PART_ROT180);
    r.columns = static_cast<uint16_t>(g.columns);
    r.rows = static_cast<uint16_t>(g.rows);
    r.originX = u32of(g.originX);
    r.originY = u32of(g.originY);
    r.stepX = u32of(g.stepX);
    r.stepY = u32of(g.stepY);
    r.next = static_cast<uint16_t>(g.next >= static_cast<int32_t>(P) ? g.next - P + 1 : 0);
    r.owner = static_cast<uint16_t>(g.owner);
    gxle::Writer w(p, STK_CHAIN_BYTES);
    stkChainItemFields(w, r);
  }
  // The record, its pool and its artwork.
  GXMEMBLOCK out{};
  Sink sink;
  if (block) {
    // A fresh block is filled because the artwork still to be copied may lie in the caller's
    // block, and so that this block is unchanged when writing fails.
    gxMemBlockOpen(&out);
    sink.block = &out;
  } else {
    sink.file = file;
  }
  // This order is the one the artwork positions were computed for; anything written in between
  // would shift every reference.
  ok = ok && sink.put(rec.data(), static_cast<uint32_t>(rec.size())) &&
       sink.put(poolBytes, static_cast<uint32_t>(poolUsed));
  for (size_t i = 0; ok && i < queue.size(); ++i) ok = stkWriteArt(sink.block, sink.file, &queue[i]) != 0;
  gxMemBlockClose(&pool);
  if (block) {
    if (!ok) {
      gxMemBlockClose(&out);
      return 0;
    }
    // The caller's block is replaced by the new one.
    gxMemBlockClose(block);
    *block = out;
  }
  return ok ? 1 : 0;
}

// Returns the position at which the record begins. As 0 stands for failure, the record should not
// be the first thing in the file.
uint32_t stkWriteStockToFile(const CUSTOMSTOCKSTR* stock, GXFILE file) {
  if (!file) return 0;
  const int64_t at = gxTell64(file);
  if (at < 0 || at > 0xFFFFFFFF || !stkWriteStock(stock, nullptr, file, 0)) return 0;
  return static_cast<uint32_t>(at);
}

int32_t stkWriteStockToBlock(GXMEMBLOCK* block, const CUSTOMSTOCKSTR* stock, int32_t embeddedId) {
  if (!block) return 0;
  return stkWriteStock(stock, block, nullptr, embeddedId);
}

// A slot beyond the layout count is still accepted, but its stock gets no name.
int32_t stkLayoutCustomStock(LAYOUTSETSTR* set, int32_t n, CUSTOMSTOCKSTR* cs) {
  if (!set || !cs) return 0;
  std::memset(cs, 0, sizeof *cs);
  if (n < 0 || n >= LAYOUTSET_MAX_LAYOUTS) return 0;
  return stkSlotCustomStock(set, &set->layouts[n], n < set->layoutCount, cs);
}

// Fills the stock from the slot's first sheet and the first geometry of each block definition.
// Artwork is taken over as references, not as bytes. The attributes are allocated, so the stock
// must be released with stkFreeCustomStock.
int32_t stkSlotCustomStock(LAYOUTSETSTR* set, const LAYOUTSLOTSTR* from, int32_t named, CUSTOMSTOCKSTR* cs) {
  if (!set || !from || !cs) return 0;
  std::memset(cs, 0, sizeof *cs);
  const LAYOUTSLOTSTR& slot = *from;
  if (named) stkStockName(set, slot.stockRef, cs->name, 384);
  cs->red = slot.paperRed;
  cs->green = slot.paperGreen;
  cs->blue = slot.paperBlue;
  cs->sheetArtwork = slot.sheetArtwork;
  cs->layout = slot.sheet[0];
  // The copied sheet still points to the slot's own attributes; the pointer is cleared here and
  // the attributes are copied into the stock's own list below.
  cs->layout.attributes = nullptr;
  cs->layout.attributeCount = 0;
  if (cs->layout.blocks == 0 || !slot.blockDefs) {
    // A layout set without a layout keeps one empty part so that the
    // section can still be written and read.
    cs->layout.blocks = cs->layout.items = 1;
    cs->layout.sides = cs->layout.sides ? cs->layout.sides : 1;
    cs->layout.sheets = cs->layout.sheets ? cs->layout.sheets : 1;
    cs->items[0].geometry.columns = cs->items[0].geometry.rows = 1;
    return 1;
  }
  if (cs->layout.items > STK_MAX_ITEMS) return 0;
  for (uint32_t i = 0; i < cs->layout.items; ++i) {
    const BLOCKDEFSTR& def = slot.blockDefs[i];
    CUSTOMSTOCKITEM& it = cs->items[i];
    gxCopyString(it.blockName, def.name, 128);
    gxCopyString(it.typeName, def.typeName, 128);
    gxCopyString(it.frontName, def.frontName, 128);
    gxCopyString(it.backName, def.backName, 128);
    it.red = def.red;
    it.green = def.green;
    it.blue = def.blue;
    it.artwork = def.artwork;
    it.blockKind = static_cast<uint16_t>(def.kind);
    it.geometry = def.geometry[0];
  }
  // Attributes added before a failure are freed here, so the caller has nothing to release when 0
  // is returned.
  for (uint32_t i = 0; i < slot.sheet[0].attributeCount && slot.sheet[0].attributes; ++i)
    if (!stkAddAttribute(cs, slot.sheet[0].attributes[i].name, slot.sheet[0].attributes[i].value)) {
      stkFreeCustomStock(cs);
      return 0;
    }
  return 1;
}

// Gets a loaded record for a layout by writing the layout as a stock into a temporary block and
// reading that back, so it passes the same checks as a stored one. The caller frees it with
// stkFreeStock.
int32_t stkLayoutStockRecord(LAYOUTSETSTR* set, int32_t n, LABELSTOCKSTR* out) {
  if (!out) return 0;
  std::memset(out, 0, sizeof *out);
  if (!set || n < 0 || n >= set->layoutCount || n >= LAYOUTSET_MAX_LAYOUTS) return 0;
  const LAYOUTSLOTSTR& slot = set->layouts[n];
  if (!slot.blockDefs || slot.sheet[0].blocks == 0) return 0;
  CUSTOMSTOCKSTR cs;
  if (!stkLayoutCustomStock(set, n, &cs)) return 0;
  // Without references no artwork is read or copied, and the record's artwork fields are all 0.
  cs.sheetArtwork = LABELARTREFSTR{};
  for (CUSTOMSTOCKITEM& it : cs.items) it.artwork = LABELARTREFSTR{};
  GXMEMBLOCK block{};
  gxMemBlockOpen(&block);
  bool ok = stkWriteStockToBlock(&block, &cs, 0) && block.buffer && block.used > 0;
  stkFreeCustomStock(&cs);
  if (ok) {
    // The stream reads from the temporary block, so it is closed before the block is.
    GXFILE f = gxOpenMem(block.buffer, static_cast<uint32_t>(block.used));
    ok = f && stkLoadStockFrom(f, out);
    if (f) gxClose(f);
  }
  gxMemBlockClose(&block);
  if (!ok) return 0;
  NormaliseSides(out);
  return 1;
}

// Copies a loaded record, with all its appearances, into a block and repoints its artwork. The old
// references are resolved through the given file. The changes are made in a copy of the tables, so
// the loaded record keeps its own references.
int32_t stkWriteArtRefs(GXMEMBLOCK* block, LABELSTOCKFILESTR* file, const LABELSTOCKSTR* s, int32_t embeddedId) {
  if (!block || !s || !s->tables || embeddedId < 0 || embeddedId > 255) return 0;
  std::vector<uint8_t> tables(s->tables, s->tables + s->tableBytes);
  // Each artwork block is sized as it will be written (pictures of the
  // stock file move into the block's extension, so that the document holds
  // them), its entry repointed into the new block, and the blocks written
  // behind the pool in the same order.
  std::vector<LABELARTREFSTR> queue;
  uint64_t position = STK_HEAD_BYTES + static_cast<uint64_t>(s->tableBytes) + s->poolBytes;
  bool ok = true;
  auto repoint = [&](uint8_t* field) {
    // An empty reference stays 0. Two fields with the same old reference each get a copy of the
    // artwork.
    const uint32_t old = Get32(field);
    if (!old) return;
    LABELARTREFSTR ref;
    const uint32_t size = stkSetArtRef(&ref, file, old) ? stkWriteArt(nullptr, nullptr, &ref) : 0;
    if (!size || position > 0xFFFFFFu) {
      ok = false;
      return;
    }
    // Positions count from the start of the block and have 24 bits: 0x300 under id 2 becomes
    // 0x02000300.
    Put32(field, (static_cast<uint32_t>(embeddedId) << 24) | static_cast<uint32_t>(position));
    position += size;
    queue.push_back(ref);
  };
  for (uint32_t a = 0; a < s->appearances; ++a) {
    uint8_t* app = tables.data() + a * s->appearanceSize;
    repoint(app + AH_ART);
    for (uint32_t j = 0; j < s->parts; ++j) repoint(app + STK_APPEAR_HEAD_BYTES + STK_APPEAR_PART_BYTES * j + AP_ART);
  }
  if (!ok) return 0;
  GXMEMBLOCK out{};
  gxMemBlockOpen(&out);
  uint8_t head[STK_HEAD_BYTES];
  gxle::Writer w(head, sizeof head);
  // The pool length includes type names added by the loader, but not the spare capacity behind
  // them.
  const STKRECORDHEAD h{s->appearances, s->parts, s->items, s->poolBytes, s->tableBytes + s->poolBytes};
  stkRecordHeadFields(w, h);
  Sink sink;
  sink.block = &out;
  ok = sink.put(head, sizeof head) && sink.put(tables.data(), static_cast<uint32_t>(tables.size())) &&
       sink.put(s->pool, s->poolBytes);
  for (size_t i = 0; ok && i < queue.size(); ++i) ok = stkWriteArt(&out, nullptr, &queue[i]) != 0;
  if (!ok) {
    gxMemBlockClose(&out);
    return 0;
  }
  // The caller's block is closed only after all artwork has been copied, as the old references may
  // lead into it.
  gxMemBlockClose(block);
  *block = out;
  return 1;
}
