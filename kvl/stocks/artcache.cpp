// Artwork blocks by reference: blocks of stock files are kept in a small
// cache of 32 slots (least recently used goes first), blocks of stocks
// embedded in the document are addressed in place. The stock-record
// accessors for a sheet's and a part's artwork go through it.
#include <algorithm>
#include <cstring>
#include <functional>

#include <vector>

#include "gxmemman/fileops.h"
#include "gxmemman/path.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "stocks/artclip.h"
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

// ---------------------------------------------------------------------------
// Sizes, flags and the temporary files of pictures in embedded stocks.

uint32_t stkArtBlockBytes(const void* data) {
  if (!data) return 0;
  const auto* p = static_cast<const uint8_t*>(data);
  STKARTHEAD head{};
  gxle::Reader r(p, STK_ART_HEAD_BYTES);
  stkArtHeadFields(r, head);
  uint32_t total = STK_ART_HEAD_BYTES + head.recordBytes;
  if (head.flags & STK_ART_EXTENDED) total += Get32(p + total);
  return total;
}

namespace {

// A picture moved from the stock file into a block's extension.
struct MovedPicture {
  uint32_t from, length;
};

constexpr uint32_t kPieceBytes = 16384;

// Appends length bytes of the stock file f from offset `from` to the
// output in pieces.
bool CopyPicture(GXFILE f, const MovedPicture& m, const std::function<bool(const void*, uint32_t)>& put) {
  if (gxSeek(f, m.from, 0) != 0) return false;
  std::vector<uint8_t> piece(std::min(m.length, kPieceBytes));
  for (uint32_t left = m.length; left > 0;) {
    const uint32_t n = std::min(left, kPieceBytes);
    if (gxRead(piece.data(), n, 1, f) != 1 || !put(piece.data(), n)) return false;
    left -= n;
  }
  return true;
}

}  // namespace

uint32_t stkWriteArt(GXMEMBLOCK* mem, GXFILE file, LABELARTREFSTR* ref) {
  if (!ref) return 0;
  const auto* data = static_cast<const uint8_t*>(stkGetArtData(ref, 0));
  const uint32_t size = stkArtBlockBytes(data);
  if (!data || size < STK_ART_HEAD_BYTES) return 0;
  std::vector<uint8_t> copy(data, data + size);
  STKARTHEAD head{};
  {
    gxle::Reader r(copy.data(), STK_ART_HEAD_BYTES);
    stkArtHeadFields(r, head);
  }
  // Pictures of the stock file: each takes the next place of the extension
  // (which starts behind the block and its 4-byte length). A block that
  // already has an extension, or whose stock is no file, is written as it
  // is: its pictures are where they can be had, or nowhere.
  std::vector<MovedPicture> moved;
  uint64_t extension = STK_ART_EXTENSION_SIZE_BYTES, next = uint64_t{size} + STK_ART_EXTENSION_SIZE_BYTES;
  if (!(head.flags & STK_ART_EXTENDED) && ref->path && ref->path[0]) {
    ARTWALKSTR w{};
    w.ref = *ref;
    w.ref.data = copy.data();
    w.role = w.overlay = w.side = w.outline = -1;
    if (stkArtWalkBegin(&w) == 0) {
      bool fits = true;
      while (fits && stkArtWalkNext(&w)) {
        if (w.kind != STK_ART_PICTURE && w.kind != STK_ART_LABEL_PICTURE) continue;
        const uint32_t skip = w.variable ? 0u : uint32_t{STK_ART_PICTURE_NAME_BYTES};
        if (w.dataBytes < skip + STK_ART_PICTURE_VAR_BYTES) continue;
        uint8_t* numbers = copy.data() + (w.data - copy.data()) + skip;
        STKARTPICTURE picture{};
        gxle::Reader r(numbers, STK_ART_PICTURE_VAR_BYTES);
        stkArtPictureNumberFields(r, picture);
        if (picture.flags & (STK_ART_PIC_OWN_FILE | STK_ART_PIC_IN_BLOCK)) continue;
        if (next + picture.length > UINT32_MAX) {
          fits = false;
          break;
        }
        picture.flags |= STK_ART_PIC_IN_BLOCK;
        moved.push_back(MovedPicture{picture.offset, picture.length});
        picture.offset = static_cast<uint32_t>(next);
        gxle::Writer out(numbers, STK_ART_PICTURE_VAR_BYTES);
        stkArtPictureNumberFields(out, picture);
        next += picture.length;
        extension += picture.length;
      }
      stkArtWalkEnd(&w);
      if (!fits) return 0;
    }
  }
  // Every picture to move must lie inside the stock file.
  GXFILE stock = nullptr;
  if (!moved.empty()) {
    stock = gxOpen(ref->path, "rb");
    if (!stock) return 0;
    const bool sized = gxSeek(stock, 0, 2) == 0;
    const int64_t end = sized ? gxTell64(stock) : -1;
    for (const MovedPicture& m : moved)
      if (end < 0 || uint64_t{m.from} + m.length > static_cast<uint64_t>(end)) {
        gxClose(stock);
        return 0;
      }
  }
  struct Closer {
    GXFILE f;
    ~Closer() {
      if (f) gxClose(f);
    }
  } closer{stock};
  const uint64_t total = moved.empty() ? size : next;
  if (!mem && !file) return static_cast<uint32_t>(total);
  if (!moved.empty()) gxle::Put16(copy.data() + 2, static_cast<uint16_t>(head.flags | STK_ART_EXTENDED));
  const int64_t at = mem ? std::max(mem->used, 0) : gxTell64(file);
  if (at < 0 || at > UINT32_MAX) return 0;
  auto put = [&](const void* p, uint32_t n) {
    if (n == 0) return true;
    return mem ? gxMemBlockAlloc(mem, p, n) >= 0 : gxWrite(p, n, 1, file) == 1;
  };
  bool ok = put(copy.data(), size);
  if (ok && !moved.empty()) {
    uint8_t length[STK_ART_EXTENSION_SIZE_BYTES];
    gxle::Put32(length, static_cast<uint32_t>(extension));
    ok = put(length, sizeof length);
    for (size_t i = 0; ok && i < moved.size(); ++i) ok = CopyPicture(stock, moved[i], put);
  }
  if (!ok) {
    // A memory block keeps none of a block written in part.
    if (mem) mem->used = static_cast<int32_t>(at);
    return 0;
  }
  return static_cast<uint32_t>(at);
}

uint32_t stkArtBlockSizeInFile(GXFILE file) {
  if (!file) return 0;
  const int64_t at = gxTell64(file);
  if (at < 0) return 0;
  uint8_t head[STK_ART_HEAD_BYTES];
  uint32_t total = 0;
  if (gxRead(head, sizeof head, 1, file) == 1) {
    STKARTHEAD h{};
    gxle::Reader r(head, sizeof head);
    stkArtHeadFields(r, h);
    total = STK_ART_HEAD_BYTES + h.recordBytes;
    if (h.flags & STK_ART_EXTENDED) {
      uint8_t ext[STK_ART_EXTENSION_SIZE_BYTES];
      const uint64_t extended = gxSeek(file, static_cast<int32_t>(at + total), 0) == 0 &&
                                        gxRead(ext, sizeof ext, 1, file) == 1
                                    ? uint64_t{total} + Get32(ext)
                                    : 0;
      // An extension that would not fit the 32-bit size tells no size.
      total = Get32(ext) >= STK_ART_EXTENSION_SIZE_BYTES && extended <= 0x7FFFFFFF ? static_cast<uint32_t>(extended) : 0;
    }
  }
  gxSeek(file, static_cast<int32_t>(at), 0);
  return total;
}

uint16_t stkArtFlags(LAYOUTSETSTR* set, int32_t block, int32_t layout) {
  if (!set) return 0;
  auto flagsOf = [](LABELARTREFSTR* ref) -> uint16_t {
    if (!ref) return 0;
    const auto* data = static_cast<const uint8_t*>(stkGetArtData(ref, 0));
    if (!data) return 0;
    STKARTHEAD head{};
    gxle::Reader r(data, STK_ART_HEAD_BYTES);
    stkArtHeadFields(r, head);
    return head.flags;
  };
  if (block >= 0) return flagsOf(stkBlockArtRef(set, block, layout));
  uint16_t flags = flagsOf(stkLayoutArtRef(set, layout));
  const int32_t blocks = std::min<int32_t>(stkBlockCount(set, layout), LAYOUT_MAX_BLOCKS);
  for (int32_t b = 0; b < blocks; ++b) flags |= flagsOf(stkBlockArtRef(set, b, layout));
  return flags;
}

namespace {

struct PictureFile {
  const void* base;
  int32_t offset;
  uint32_t length;
  GXCHAR path[261];
  int32_t inUse;
};

std::vector<PictureFile>& PictureFiles() {
  static auto* files = new std::vector<PictureFile>;
  return *files;
}

}  // namespace

int32_t stkArtPictureTempFile(GXCHAR* path, const void* base, int32_t offset, uint32_t length) {
  if (!path || !base || offset < 0) return 0;
  std::vector<PictureFile>& files = PictureFiles();
  for (const PictureFile& f : files)
    if (f.inUse && f.base == base && f.offset == offset && f.length == length) {
      gxCopyString(path, f.path, 261);
      return 1;
    }
  GXCHAR name[261];
  if (!gxGetTempFileName(nullptr, 261, name)) return 0;
  GXFILE out = gxOpen(name, "wb");
  if (!out) return 0;
  const auto* bytes = static_cast<const uint8_t*>(base) + offset;
  bool ok = true;
  for (uint32_t done = 0; ok && done < length;) {
    const uint32_t piece = std::min<uint32_t>(8192, length - done);
    ok = gxWrite(bytes + done, piece, 1, out) == 1;
    done += piece;
  }
  gxClose(out);
  if (!ok) {
    gxRemove(name);
    return 0;
  }
  PictureFile* slot = nullptr;
  for (PictureFile& f : files)
    if (!f.inUse) {
      slot = &f;
      break;
    }
  if (!slot) {
    files.push_back(PictureFile{});
    slot = &files.back();
  }
  slot->base = base;
  slot->offset = offset;
  slot->length = length;
  gxCopyString(slot->path, name, 261);
  slot->inUse = 1;
  gxCopyString(path, name, 261);
  return 1;
}

void artForgetArtPictures(const void* embeddedData) {
  // The files stay on disk; their entries are free for the next pictures.
  if (!embeddedData) return;
  for (PictureFile& f : PictureFiles())
    if (f.inUse && f.base == embeddedData) f.inUse = 0;
}

void stkArtReleasePictureFiles(const void* start, uint64_t bytes) {
  for (PictureFile& f : PictureFiles()) {
    const auto* b = static_cast<const uint8_t*>(f.base);
    const auto* s = static_cast<const uint8_t*>(start);
    if (f.inUse && b >= s && b < s + bytes) f.inUse = 0;
  }
}
