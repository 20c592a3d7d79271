// Versioned data blocks: extra record fields keyed by stream position.
#include "gxmemman/fvb.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Every open block of the process; at most one per identifier and stream.
std::mutex g_lock;
// g_lock guards this list only, not the blocks in it. Find hands out a pointer that is used after
// the lock is released, so a block must not be closed while another call still works on it.
std::vector<GXFVBBLOCK*> g_blocks;

GXFVBBLOCK* Find(GXFILE stream, int32_t id) {
  std::lock_guard<std::mutex> lock(g_lock);
  for (GXFVBBLOCK* b : g_blocks)
    if (b->stream == stream && b->id == id) return b;
  return nullptr;
}

void FreeBlock(GXFVBBLOCK* b) {
  std::free(b->buffer);
  std::free(b);
}

void Remove(GXFVBBLOCK* b) {
  {
    std::lock_guard<std::mutex> lock(g_lock);
    g_blocks.erase(std::remove(g_blocks.begin(), g_blocks.end(), b), g_blocks.end());
  }
  FreeBlock(b);
}

// Adds a new block; null when one with this identifier is open on stream.
GXFVBBLOCK* Add(GXFILE stream, int32_t id, int32_t mode, uint8_t version) {
  // The duplicate check and the insertion share one lock, so two threads cannot both add the same
  // pair. Find cannot be used here: it takes g_lock too, and the mutex is not recursive.
  std::lock_guard<std::mutex> lock(g_lock);
  for (GXFVBBLOCK* b : g_blocks)
    if (b->stream == stream && b->id == id) return nullptr;
  // Zeroed memory matters: Reserve passes the null buffer to realloc, and used, capacity, the
  // lengths and scanFrom must start at 0.
  auto* b = static_cast<GXFVBBLOCK*>(std::calloc(1, sizeof(GXFVBBLOCK)));
  if (!b) return nullptr;
  b->id = id;
  b->stream = stream;
  b->version = version;
  b->mode = mode;
  // 255 is also a valid version, so it does not mark "no item"; the itemHeader of -1 does.
  b->itemVersion = 255;
  b->itemHeader = b->chunkHeader = -1;
  b->readOffset = -1;
  b->key = -1;
  try {
    g_blocks.push_back(b);
  } catch (...) {
    std::free(b);
    return nullptr;
  }
  return b;
}

// Makes room for n bytes in all: capacity in steps of 4,096.
bool Reserve(GXFVBBLOCK* b, uint64_t n) {
  if (n <= b->capacity) return true;
  // The bound also keeps the rounded capacity within INT32_MAX. An exact multiple gets a further
  // step: 4,095 gives 4,096, but 4,096 gives 8,192.
  if (n > INT32_MAX - 4096) return false;  // offsets are 32-bit
  uint32_t cap = static_cast<uint32_t>(n / 4096 * 4096 + 4096);
  // The buffer may move here, which is why headers are remembered as offsets and not as pointers.
  // On failure the old buffer stays valid and belongs to the block.
  auto* p = static_cast<uint8_t*>(std::realloc(b->buffer, cap));
  if (!p) return false;
  b->buffer = p;
  b->capacity = cap;
  return true;
}

bool Append(GXFVBBLOCK* b, const void* src, uint32_t n) {
  if (!Reserve(b, static_cast<uint64_t>(b->used) + n)) return false;
  std::memcpy(b->buffer + b->used, src, n);
  b->used += n;
  return true;
}

// Item headers are written with length 0; the true length goes into their second byte only here,
// once the item is complete.
void FinishItem(GXFVBBLOCK* b) {
  if (b->itemHeader >= 0) b->buffer[b->itemHeader + 1] = b->itemLength;
  b->itemHeader = -1;
  b->itemVersion = 255;
  b->itemLength = 0;
}

// Closes the open item first, then patches the chunk's length field, which sits behind the 4-byte
// key. That length counts the 2-byte item headers but not the chunk's own 8 bytes.
void FinishChunk(GXFVBBLOCK* b) {
  FinishItem(b);
  if (b->chunkHeader >= 0)
    gxle::Put32(b->buffer + b->chunkHeader + 4, static_cast<uint32_t>(b->chunkLength));
  b->chunkHeader = -1;
  b->chunkLength = 0;
}

// Appends bytes of one version at the record the stream is positioned at.
bool AddBytes(GXFVBBLOCK* b, const uint8_t* p, uint32_t n, uint8_t version) {
  int32_t key = gxTell(b->stream);
  if (key != b->key) {
    FinishChunk(b);
    b->key = key;
  }
  while (n > 0) {
    // An item's length is one byte, so longer data is split. With 4 bytes already in the item, 300
    // more of the same version go in as 251 and then 49 behind a new item header; the chunk length
    // ends at 304 + 2 * 2 = 308.
    if (b->itemHeader >= 0 && b->itemVersion == version && b->itemLength < 255) {
      uint32_t k = std::min<uint32_t>(n, 255u - b->itemLength);
      if (!Append(b, p, k)) return false;
      b->itemLength = static_cast<uint8_t>(b->itemLength + k);
      b->chunkLength += static_cast<int32_t>(k);
      p += k;
      n -= k;
      continue;
    }
    FinishItem(b);
    if (b->chunkHeader < 0) {
      uint8_t h[8];
      gxle::Put32(h, static_cast<uint32_t>(key));
      gxle::Put32(h + 4, 0);
      // The offset is taken before Append advances used, and stored only after it succeeds, so a
      // failed append never leaves a header that FinishItem or FinishChunk would patch.
      int32_t at = static_cast<int32_t>(b->used);
      if (!Append(b, h, 8)) return false;
      b->chunkHeader = at;
      b->chunkLength = 0;
    }
    uint8_t ih[2] = {version, 0};
    int32_t at = static_cast<int32_t>(b->used);
    if (!Append(b, ih, 2)) return false;
    b->itemHeader = at;
    b->itemVersion = version;
    b->itemLength = 0;
    b->chunkLength += 2;
  }
  return true;
}

// Keeps the data of the items of versions up to maxVersion, without item
// headers. False when the chunk structure is damaged.
bool Filter(GXFVBBLOCK* b, int32_t maxVersion) {
  // Works in place: w never overtakes r, because every item read gives up its 2 header bytes. A
  // chunk with 4 bytes of version 1 and 5 of version 3 has length 13; maxVersion 1 leaves 4,
  // maxVersion 3 leaves 9. A chunk that loses all its items stays, with length 0.
  uint32_t r = 0, w = 0;
  uint8_t* p = b->buffer;
  while (r < b->used) {
    if (b->used - r < 8) return false;
    uint32_t key = gxle::Get32(p + r);
    uint32_t len = gxle::Get32(p + r + 4);
    r += 8;
    if (len > b->used - r) return false;
    uint32_t end = r + len;
    uint32_t head = w;
    w += 8;
    while (r < end) {
      if (end - r < 2) return false;
      uint8_t version = p[r], n = p[r + 1];
      r += 2;
      if (n > end - r) return false;
      if (version <= maxVersion) {
        // Source and target can overlap, so memcpy would not do.
        std::memmove(p + w, p + r, n);
        w += n;
      }
      r += n;
    }
    gxle::Put32(p + head, key);
    gxle::Put32(p + head + 4, w - head - 8);
  }
  b->used = w;
  return true;
}

// Moves the read offset to the chunk of the stream's position.
void SelectChunk(GXFVBBLOCK* b) {
  int32_t key = gxTell(b->stream);
  // At an unchanged position the read offset is kept, so successive reads continue through the
  // chunk. After a move to another position and back, reading starts again at the chunk's
  // beginning.
  if (key == b->key) return;
  b->key = key;
  b->readOffset = b->readEnd = -1;
  // Readers mostly ask for the chunks in the order they were written: the
  // search starts behind the chunk found last and wraps round once, so a
  // whole read stays linear in the number of chunks.
  auto scan = [&](uint32_t r, uint32_t end) {
    while (r < end && b->used - r >= 8) {
      uint32_t len = gxle::Get32(b->buffer + r + 4);
      if (len > b->used - r - 8) return false;
      if (static_cast<int32_t>(gxle::Get32(b->buffer + r)) == key) {
        b->readOffset = static_cast<int32_t>(r + 8);
        b->readEnd = static_cast<int32_t>(r + 8 + len);
        b->scanFrom = r + 8 + len;
        return true;
      }
      r += 8 + len;
    }
    return false;
  };
  // With from at 0 the first scan covers everything and the second has nothing to do. If neither
  // finds the key, readOffset stays -1, which readers take as "no fields here".
  const uint32_t from = b->scanFrom <= b->used ? b->scanFrom : 0;
  if (!scan(from, b->used)) scan(0, from);
}

}  // namespace

int32_t gxFVBCreate(GXFILE stream, int32_t id, int32_t version) {
  if (!stream || version < 0 || version > 255) return 0;
  // Mode -1 marks a block being written and 1 one being read; the other functions refuse a block
  // of the wrong mode.
  return Add(stream, id, -1, static_cast<uint8_t>(version)) ? 1 : 0;
}

int32_t gxFVBWrite(const void* data, uint32_t size, uint32_t count, GXFILE stream, int32_t id,
                   int32_t itemVersion) {
  GXFVBBLOCK* b = Find(stream, id);
  if (!b || b->mode != -1 || itemVersion < 0 || itemVersion > 255) return 0;
  if (!data && size && count) return 0;
  uint8_t pos[4];
  gxle::Put32(pos, static_cast<uint32_t>(gxTell(stream)));
  auto v = static_cast<uint8_t>(itemVersion);
  // Each call stores the position in front of its data under the same version, so Filter keeps or
  // drops both together. As gxFVBRead skips 4 bytes per call, reads at one position must match the
  // writes call for call.
  if (!AddBytes(b, pos, 4, v)) return 0;
  const auto* p = static_cast<const uint8_t*>(data);
  for (uint32_t i = 0; i < count; ++i)
    if (!AddBytes(b, p + static_cast<uint64_t>(i) * size, size, v)) return static_cast<int32_t>(i);
  return static_cast<int32_t>(count);
}

int32_t gxFVBWriteHeader(GXFILE stream, int32_t id) {
  GXFVBBLOCK* b = Find(stream, id);
  if (!b || b->mode != -1) return 0;
  // Must come before the buffer goes out: until then the last item and chunk still carry length 0.
  FinishChunk(b);
  uint8_t h[GX_FVB_HEADER_SIZE] = {};
  gxle::Writer w(h, sizeof h);
  w.u32(GX_FVB_MAGIC1);
  w.u32(GX_FVB_MAGIC2);
  w.i32(id);
  w.u32(b->used);
  w.u32(b->version);
  bool ok = gxWrite(h, 1, sizeof h, stream) == static_cast<int32_t>(sizeof h) &&
            (b->used == 0 ||
             gxWrite(b->buffer, 1, b->used, stream) == static_cast<int32_t>(b->used));
  // Computed before Remove frees the block. The block is gone even when writing failed.
  int32_t written = static_cast<int32_t>(GX_FVB_HEADER_SIZE + b->used);
  Remove(b);
  return ok ? written : 0;
}

int32_t gxFVBReadHeader(GXFILE stream, int32_t id, int32_t version) {
  if (!stream) return 0;
  GXFVBBLOCK* b = Add(stream, id, 1, 0);
  if (!b) return 0;
  uint8_t h[GX_FVB_HEADER_SIZE];
  gxle::Reader r(h, sizeof h);
  uint32_t m1 = 0, m2 = 0, length = 0, blockVersion = 0;
  int32_t storedId = 0;
  bool ok = gxRead(h, 1, sizeof h, stream) == static_cast<int32_t>(sizeof h) && r.u32(&m1) &&
            r.u32(&m2) && r.i32(&storedId) && r.u32(&length) && r.u32(&blockVersion) &&
            m1 == GX_FVB_MAGIC1 && m2 == GX_FVB_MAGIC2 && storedId == id && blockVersion <= 255;
  // The payload is read in steps, so a damaged length cannot claim more
  // memory than the stream really holds.
  while (ok && b->used < length) {
    uint32_t step = std::min<uint32_t>(length - b->used, 65536);
    ok = Reserve(b, static_cast<uint64_t>(b->used) + step) &&
         gxRead(b->buffer + b->used, 1, step, stream) == static_cast<int32_t>(step);
    if (ok) b->used += step;
  }
  // Must run exactly once, before any read: SelectChunk and gxFVBRead expect chunks without item
  // headers.
  if (ok) ok = Filter(b, version);
  if (!ok) {
    Remove(b);
    return 0;
  }
  b->version = static_cast<uint8_t>(blockVersion);
  return 1;
}

int32_t gxFVBRead(void* data, uint32_t size, uint32_t count, GXFILE stream, int32_t id,
                  int32_t sinceVersion) {
  GXFVBBLOCK* b = Find(stream, id);
  if (!b || b->mode != 1) return 0;
  SelectChunk(b);
  if (b->version < sinceVersion || b->readOffset < 0) return 0;
  // The stream position the writer stored in front of the fields.
  if (b->readEnd - b->readOffset < 4) return 0;
  b->readOffset += 4;
  auto* out = static_cast<uint8_t*>(data);
  for (uint32_t i = 0; i < count; ++i) {
    // A record that does not fit makes the whole call return 0, though records copied before it
    // stay consumed.
    if (static_cast<uint64_t>(b->readEnd - b->readOffset) < size || (!out && size)) return 0;
    if (size) std::memcpy(out + static_cast<uint64_t>(i) * size, b->buffer + b->readOffset, size);
    b->readOffset += static_cast<int32_t>(size);
  }
  return static_cast<int32_t>(count);
}

int32_t gxFVBBytesLeft(GXFILE stream, int32_t id) {
  GXFVBBLOCK* b = Find(stream, id);
  if (!b || b->mode != 1) return 0;
  SelectChunk(b);
  if (b->readOffset < 0 || b->readEnd - b->readOffset < 4) return 0;
  // Leaves out the position stored for the next read; those of later writes in the chunk are
  // counted.
  return b->readEnd - b->readOffset - 4;
}

int32_t gxFVBGetVersion(GXFILE stream, int32_t id) {
  GXFVBBLOCK* b = Find(stream, id);
  return b ? b->version : -1;
}

int32_t gxFVBCloseHeaders(GXFILE stream, int32_t id) {
  std::vector<GXFVBBLOCK*> gone;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    // A partition, not std::remove, because the pointers moved to the end are still needed for
    // freeing. A negative id selects all blocks of the stream; data not yet written out by
    // gxFVBWriteHeader is dropped with them.
    auto it = std::stable_partition(g_blocks.begin(), g_blocks.end(), [&](GXFVBBLOCK* b) {
      return !(b->stream == stream && (id < 0 || b->id == id));
    });
    gone.assign(it, g_blocks.end());
    g_blocks.erase(it, g_blocks.end());
  }
  for (GXFVBBLOCK* b : gone) FreeBlock(b);
  return 1;
}
