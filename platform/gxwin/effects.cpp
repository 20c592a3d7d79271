// Envelopes of text effects in document streams.
#include "gxwin/effects.h"

#include <cstdint>

#include "gxmemman/pool.h"

namespace {
constexpr uint16_t kEntryBytes = 18;
}

int32_t gxWriteEffectEnvelopes(GXFILE stream, const GXENVELOPE* envelopes, int32_t count) {
  if (!stream || count < 0 || (count && !envelopes)) return 0;
  uint8_t size[2];
  gxle::Put16(size, kEntryBytes);
  if (gxWrite(size, 1, 2, stream) != 2) return 0;
  for (int32_t i = 0; i < count; ++i) {
    uint8_t entry[kEntryBytes];
    for (int k = 0; k < 9; ++k)
      gxle::Put16(entry + 2 * k, static_cast<uint16_t>(envelopes[i].values[k]));
    if (gxWrite(entry, 1, kEntryBytes, stream) != kEntryBytes) return 0;
  }
  return 1;
}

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
      vmFree(envelopes);
      return nullptr;
    }
    for (int k = 0; k < 9; ++k)
      envelopes[i].values[k] = static_cast<int16_t>(gxle::Get16(entry + 2 * k));
  }
  return envelopes;
}
