// Versioned data blocks.
//
// A record writer attaches extra fields to records without changing their
// layout: next to a record it adds fields, tagged with the block version in
// which they appeared, to a block held in memory and keyed by the stream
// position of the record. The block is written in one piece at the end
// (a 64-byte header, then the payload). A reader loads the block first,
// keeps the fields of the versions it knows and, positioned at each record,
// finds that record's fields by the same stream position.
//
// Payload: chunks {u32 key, u32 length, items}; item {u8 version, u8 length,
// data}. After loading, a chunk holds only the kept data, and every read is
// bounded by the chunk of its key.
#pragma once

#include "gxmemman/gxbase.h"
#include "gxmemman/stream.h"

enum : uint32_t {
  GX_FVB_MAGIC1 = 0xFE1F0106u,
  GX_FVB_MAGIC2 = 0xCE40321Du,
  GX_FVB_HEADER_SIZE = 64,
};

// One open block.
struct GXFVBBLOCK {
  int32_t id;
  GXFILE stream;
  uint8_t version;      // writer's version, or the header's when reading
  uint8_t* buffer;
  uint32_t used;
  uint32_t capacity;
  int32_t mode;         // 0 unused, 1 reading, -1 writing
  uint8_t itemVersion;  // 255: no current item
  uint8_t itemLength;
  int32_t itemHeader;   // offset, -1 for none
  int32_t chunkHeader;  // offset, -1 for none
  int32_t chunkLength;
  int32_t readOffset;   // -1: the current key has no chunk
  int32_t key;          // stream position last used; -1 at the start
  int32_t readEnd;      // end of the current chunk's data when reading
  uint32_t scanFrom;    // chunk where the search for the next key starts
};

GXAPI int32_t gxFVBCreate(GXFILE stream, int32_t id, int32_t version);
GXAPI int32_t gxFVBWrite(const void* data, uint32_t size, uint32_t count, GXFILE stream,
                         int32_t id, int32_t itemVersion);
GXAPI int32_t gxFVBWriteHeader(GXFILE stream, int32_t id);
GXAPI int32_t gxFVBReadHeader(GXFILE stream, int32_t id, int32_t version);
GXAPI int32_t gxFVBRead(void* data, uint32_t size, uint32_t count, GXFILE stream, int32_t id,
                        int32_t sinceVersion);
GXAPI int32_t gxFVBGetVersion(GXFILE stream, int32_t id);
// The bytes the next gxFVBRead at the stream's position can deliver: what
// is left of that position's fields, 0 when it has none or the block is
// not open for reading. Lets a reader check a stored length first.
GXAPI int32_t gxFVBBytesLeft(GXFILE stream, int32_t id);
GXAPI int32_t gxFVBCloseHeaders(GXFILE stream, int32_t id);
