// Compressed data and compressed streams.
//
// A compressed stream (kind GX_FILETYPE_COMPRESSED) is layered over another
// open stream. Its data is cut into blocks, each compressed with zlib and
// stored behind its two sizes; a 20-byte header in front of the blocks gives
// the raw length, the payload length and the largest block sizes, so a
// reader can seek to any logical position by skipping whole blocks.
// Closing a compressed stream never closes the stream below it.
#pragma once

#include "gxmemman/gxbase.h"
#include "gxmemman/pool.h"
#include "gxmemman/stream.h"

// Header of a compressed stream (little-endian u32 fields):
// magic, raw length, payload length, largest raw block, largest compressed block.
enum : uint32_t {
  GX_COMPRESSED_MAGIC = 0x38105247u,
  GX_COMPRESSED_HEADER_SIZE = 20,
  GX_COMPRESSED_MIN_CHUNK = 1024,
  GX_COMPRESSED_ZLIB_CHUNK = 16383,
};

// Write stream over under: chunk (at least 1,024) is the compressed buffer
// size; raw blocks hold gxUMulDiv(chunk, 10, 11) - 40 bytes.
GXAPI GXFILE gxCreateCompressed(GXFILE under, uint32_t chunk);
// Read stream over the header at under's position; null (under left where it
// was) when there is no valid header.
GXAPI GXFILE gxOpenCompressed(GXFILE under);
// Header-less variant: one zlib stream without any length record. The reader
// stops at the end of the zlib stream; once it has read to that end, under
// is positioned right behind the zlib data. It seeks forwards by decoding
// and backwards by starting again; it cannot seek from the end.
GXAPI GXFILE gxCreateCompressedZLib(GXFILE under);
GXAPI GXFILE gxOpenCompressedZLib(GXFILE under);

// zlib data of length bytes at src in a new block of pool; null on failure.
// Data whose leading 64 KB hardly shrinks (already compressed images) is
// kept in stored blocks: still one zlib stream, but written at copy speed.
GXAPI void* gxCompressMem(const void* src, uint32_t length, uint32_t* outLength, GXPOOL* pool);
// Decompresses into dst of capacity *dstLength; *dstLength receives the bytes
// produced. 1 on success, 0 on failure (a too small dst included).
GXAPI int32_t gxDeCompressMem(const void* src, uint32_t length, void* dst, uint32_t* dstLength);
