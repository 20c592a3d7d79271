// Envelopes of text effects: the entries that bend an effect's text, and
// their form in a document stream (the window library's own: a u16 entry
// size, then every entry as nine little-endian 16-bit values).
#pragma once

#include "gxmemman/gxbase.h"

#include <cstdint>

#include "gxmemman/stream.h"

struct GXPOOL;

// One envelope entry (18 bytes).
struct GXENVELOPE {
  int16_t values[9];
};

// Writes count entries. 0 on failure.
GXAPI int32_t gxWriteEffectEnvelopes(GXFILE stream, const GXENVELOPE* envelopes, int32_t count);
// Reads count entries into a new block of the pool (vmFree frees it); null
// on a short read, a foreign entry size or exhausted memory.
GXAPI GXENVELOPE* gxReadEffectEnvelopes(GXFILE stream, int32_t count, GXPOOL* pool);
