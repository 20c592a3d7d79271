// Embedded-file cache: files that travel inside another file as a byte
// range (plain or a compressed stream) are pulled out once into temporary
// files, shared by content (CRC-64). A source file whose time or size
// changed has its ranges copied again. The temporary files are deleted by
// gxRemoveTempFiles.
#pragma once

#include "gxmemman/gxbase.h"
#include "gxmemman/stream.h"

// Path of a temporary file holding the range's content, or null. stream may
// be null (the source is then opened by path and positioned at offset); a
// given stream is read from its current position. A non-zero crc names
// content already pulled. crcOut (optional) receives the content's CRC-64.
// The path belongs to the cache: callers copy it.
GXAPI GXCSTR gxPullEmbeddedFile(uint64_t* crcOut, GXFILE stream, GXCSTR sourcePath, uint64_t crc,
                                uint32_t offset, uint32_t size, BOOL compressed);
// 1 and the path copied into dest (destSize characters); 0 when there is none.
GXAPI BOOL gxPullEmbeddedFileName(GXSTR dest, int32_t destSize, uint64_t* crcOut, GXFILE stream,
                                  GXCSTR sourcePath, uint64_t crc, uint32_t offset, uint32_t size,
                                  BOOL compressed);
// The temporary file holding content with that CRC-64, or null.
GXAPI GXCSTR gxGetTempFileFromCRC(uint64_t crc);
