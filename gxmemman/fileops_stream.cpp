// The copy and checksum functions over streams.
#include "gxmemman/fileops.h"
#include "gxmemman/stream.h"
#include "path_internal.h"

namespace {

// Adapts open GXFILE streams to the read and write callbacks of the shared copy and checksum
// routines in gxfileops. The stream travels as the untyped ctx pointer, and a plain copy is the
// CRC copy with a null crc.
int64_t StreamRead(void* ctx, void* buf, size_t n) {
  // The count narrows to 32 bits, so one request must stay below 4 GiB.
  return gxRead(buf, 1, static_cast<uint32_t>(n), static_cast<GXFILE>(ctx));
}

int64_t StreamWrite(void* ctx, const void* buf, size_t n) {
  return gxWrite(buf, 1, static_cast<uint32_t>(n), static_cast<GXFILE>(ctx));
}

}  // namespace

BOOL gxCopyFile(GXFILE source, GXFILE target, uint64_t count) {
  return gxCopyFileCRC64(source, target, count, nullptr);
}

BOOL gxCopyFileCRC64(GXFILE source, GXFILE target, uint64_t count, uint64_t* crc) {
  if (!source || !target) return 0;
  BOOL ok = gxfileops::CopyCRC64(StreamRead, source, StreamWrite, target, count, crc);
  if (!ok) gxFileError(target);  // fetched, as the callers see only 0
  return ok;
}

uint32_t gxGetFileAdler(GXFILE stream, uint64_t count) {
  if (!stream) return 0;
  return gxfileops::Adler(StreamRead, stream, count);
}
