// Envelopes of text effects: their form in document streams, their copies,
// and the effect files that hold them by id.
#include "gxwin/effects.h"

#include <cstdint>
#include <cstring>

#include "gxmemman/pool.h"
#include "gxmemman/strings.h"

namespace {
// Nine values of two bytes each make 18. The writer stores this number once ahead of the entries
// and the reader refuses any other, so a changed size makes streams already written unreadable.
constexpr uint16_t kEntryBytes = 18;
}

// The count itself is not written: the caller must keep it and hand it to the reader. A failed
// write returns 0 and leaves in the stream whatever was written before it.
int32_t gxWriteEffectEnvelopes(GXFILE stream, const GXENVELOPE* envelopes, int32_t count) {
  if (!stream || count < 0 || (count && !envelopes)) return 0;
  // No entries: nothing is written, as a reader given a count of 0 reads
  // nothing.
  if (count == 0) return 1;
  uint8_t size[2];
  gxle::Put16(size, kEntryBytes);
  if (gxWrite(size, 1, 2, stream) != 2) return 0;
  for (int32_t i = 0; i < count; ++i) {
    // Packing value by value keeps the stream form independent of how GXENVELOPE lies in memory.
    uint8_t entry[kEntryBytes];
    for (int k = 0; k < 9; ++k)
      gxle::Put16(entry + 2 * k, static_cast<uint16_t>(envelopes[i].values[k]));
    if (gxWrite(entry, 1, kEntryBytes, stream) != kEntryBytes) return 0;
  }
  return 1;
}

// Null stands for a count of 0 as well as for a failure, so a caller that must tell them apart
// checks the count first. The array returned is the caller's to free.
GXENVELOPE* gxReadEffectEnvelopes(GXFILE stream, int32_t count, GXPOOL* pool) {
  if (!stream || count <= 0) return nullptr;
  uint8_t size[2];
  if (gxRead(size, 1, 2, stream) != 2 || gxle::Get16(size) != kEntryBytes) return nullptr;
  // The pool takes a 32-bit size: a larger count must not wrap it.
  const uint64_t bytes = static_cast<uint64_t>(count) * sizeof(GXENVELOPE);
  if (bytes > UINT32_MAX) return nullptr;
  auto* envelopes = static_cast<GXENVELOPE*>(vpAlloc(pool, static_cast<uint32_t>(bytes)));
  if (!envelopes) return nullptr;
  for (int32_t i = 0; i < count; ++i) {
    uint8_t entry[kEntryBytes];
    if (gxRead(entry, 1, kEntryBytes, stream) != kEntryBytes) {
      // A stream that ends early yields no partial array.
      vmFree(envelopes);
      return nullptr;
    }
    // The cast brings the sign back: a stored 0xFFFF reads as -1.
    for (int k = 0; k < 9; ++k)
      envelopes[i].values[k] = static_cast<int16_t>(gxle::Get16(entry + 2 * k));
  }
  return envelopes;
}

// Counts outside 1 to GX_EFFECT_MAX_ENVELOPE give null. The source must hold at least `count`
// envelopes, as they are copied in one block.
GXENVELOPE* gxCloneEnvelope(const GXENVELOPE* envelope, int32_t count, GXPOOL* pool) {
  if (!envelope || count <= 0 || count > GX_EFFECT_MAX_ENVELOPE) return nullptr;
  const uint32_t bytes = static_cast<uint32_t>(count) * sizeof(GXENVELOPE);
  auto* copy = static_cast<GXENVELOPE*>(vpAlloc(pool, bytes));
  if (!copy) return nullptr;
  std::memcpy(copy, envelope, bytes);
  return copy;
}

// ---------------------------------------------------------------------------
// Effect files.

namespace {

constexpr uint32_t kHeaderBytes = 12;
// Two names of GX_EFFECT_NAME_UNITS units, two bytes a unit.
constexpr uint32_t kStringBytes = 2 * 2 * GX_EFFECT_NAME_UNITS;
constexpr uint32_t kEntryNameUnits = GX_EFFECT_NAME_UNITS;

bool ReadExact(GXFILE stream, uint8_t* buffer, uint32_t n) {
  return gxRead(buffer, 1, n, stream) == static_cast<int32_t>(n);
}

// Fills all the units and adds no terminator; the callers put one in afterwards.
void Units(const uint8_t* p, GXCHAR* out) {
  for (uint32_t i = 0; i < kEntryNameUnits; ++i) out[i] = static_cast<GXCHAR>(gxle::Get16(p + 2 * i));
}

}  // namespace

int32_t gxReadEffectHeader(GXFILE stream, GXFILE_EFFECT_HEADER* header, GXFILE_EFFECT_STRINGS* strings) {
  if (!stream || !header) return 0;
  uint8_t head[kHeaderBytes];
  uint8_t names[kStringBytes];
  // The names are read even when the caller wants none, which leaves the stream at the first
  // entry, where gxReadEffectEntry has to start.
  if (!ReadExact(stream, head, kHeaderBytes) || !ReadExact(stream, names, kStringBytes)) return 0;
  header->mark = gxle::Get32(head);
  header->version = gxle::Get32(head + 4);
  header->entryCount = static_cast<int32_t>(gxle::Get32(head + 8));
  if (header->entryCount < 0 || header->entryCount > GX_EFFECT_MAX_ENTRIES) return 0;
  if (strings) {
    Units(names, strings->displayName);
    Units(names + 2 * kEntryNameUnits, strings->sortName);
    // A name that fills its whole field loses its last unit to the terminator.
    strings->displayName[kEntryNameUnits - 1] = 0;
    strings->sortName[kEntryNameUnits - 1] = 0;
  }
  return 1;
}

int32_t gxReadEffectEntry(GXFILE stream, const GXFILE_EFFECT_HEADER* header, GXFILE_EFFECT_ENTRY* entry) {
  if (!stream || !header || !entry) return 0;
  // The older form stores names at one byte a character, the other at two. The three 32-bit fields
  // follow the name in both, hence the offsets from nameBytes.
  const bool older = header->mark == GX_EFFECT_OLDER_MARK;
  const uint32_t nameBytes = older ? kEntryNameUnits : 2 * kEntryNameUnits;
  uint8_t buffer[2 * kEntryNameUnits + 12];
  if (!ReadExact(stream, buffer, nameBytes + 12)) return 0;
  if (older) {
    // The extra zero byte ends a name that fills all its bytes.
    char narrow[kEntryNameUnits + 1] = {};
    std::memcpy(narrow, buffer, kEntryNameUnits);
    gxConvertSTRtoGXSTR(entry->name, narrow, kEntryNameUnits + 1);
  } else {
    Units(buffer, entry->name);
  }
  // The entry's name has one unit more than the file stores, so a full name is kept whole.
  entry->name[kEntryNameUnits] = 0;
  entry->id = static_cast<int32_t>(gxle::Get32(buffer + nameBytes));
  entry->offset = static_cast<int32_t>(gxle::Get32(buffer + nameBytes + 4));
  entry->count = static_cast<int32_t>(gxle::Get32(buffer + nameBytes + 8));
  return 1;
}

namespace {

// The envelope of an id from a stream over a whole file of `size` bytes.
GXENVELOPE* EnvelopeOf(GXFILE stream, int64_t size, int32_t id, int32_t* count, GXPOOL* pool) {
  // The stream must stand at the start of the file here.
  GXFILE_EFFECT_HEADER header{};
  if (!gxReadEffectHeader(stream, &header, nullptr)) return nullptr;
  const uint32_t entryBytes = header.mark == GX_EFFECT_OLDER_MARK ? kEntryNameUnits + 12 : 2 * kEntryNameUnits + 12;
  // Every entry must be present before the list is walked.
  if (int64_t{kHeaderBytes} + kStringBytes + int64_t{header.entryCount} * entryBytes > size) return nullptr;
  for (int32_t i = 0; i < header.entryCount; ++i) {
    GXFILE_EFFECT_ENTRY entry{};
    if (!gxReadEffectEntry(stream, &header, &entry)) return nullptr;
    // The first entry with the id decides: if its range is bad the search ends, and later
    // duplicates are not tried.
    if (entry.id != id) continue;
    if (entry.count <= 0 || entry.count > GX_EFFECT_MAX_ENVELOPE || entry.offset < 0) return nullptr;
    // Summed in 64 bits so that it cannot wrap. An offset of 1000 with 3 envelopes ends at 1054,
    // which a file of 1054 bytes just holds.
    const int64_t end = int64_t{entry.offset} + int64_t{entry.count} * 18;
    if (end > size) return nullptr;
    auto* envelope = static_cast<GXENVELOPE*>(vpAlloc(pool, static_cast<uint32_t>(entry.count) * sizeof(GXENVELOPE)));
    if (!envelope) return nullptr;
    if (gxSeek(stream, entry.offset, 0) != 0) {
      vmFree(envelope);
      return nullptr;
    }
    for (int32_t k = 0; k < entry.count; ++k) {
      uint8_t bytes[kEntryBytes];
      if (!ReadExact(stream, bytes, kEntryBytes)) {
        vmFree(envelope);
        return nullptr;
      }
      for (int v = 0; v < 9; ++v) envelope[k].values[v] = static_cast<int16_t>(gxle::Get16(bytes + 2 * v));
    }
    // Set only on success; both callers zero it beforehand, so a failure reports 0.
    if (count) *count = entry.count;
    return envelope;
  }
  return nullptr;
}

}  // namespace

GXENVELOPE* gxGetEffectEnvelopesMem(const void* data, uint32_t length, int32_t id, int32_t* count, GXPOOL* pool) {
  if (count) *count = 0;
  if (!data) return nullptr;
  GXFILE stream = gxOpenMem(data, length);
  if (!stream) return nullptr;
  // The envelopes are read into their own allocation, so they outlive the stream and the caller's
  // data.
  GXENVELOPE* envelope = EnvelopeOf(stream, length, id, count, pool);
  gxClose(stream);
  return envelope;
}

GXENVELOPE* gxGetEffectEnvelopes(GXCSTR path, int32_t id, int32_t* count, GXPOOL* pool) {
  if (count) *count = 0;
  if (!path || !*path) return nullptr;
  GXFILE stream = gxOpen(path, "rb");
  if (!stream) return nullptr;
  GXENVELOPE* envelope = nullptr;
  // The end position gives the size, then the stream goes back to the start for the header. An
  // empty file gives null.
  if (gxSeek(stream, 0, 2) == 0) {
    const int64_t size = gxTell64(stream);
    if (size > 0 && gxSeek(stream, 0, 0) == 0) envelope = EnvelopeOf(stream, size, id, count, pool);
  }
  gxClose(stream);
  return envelope;
}
