// Embedded-file cache.
#include "gxmemman/embedded.h"

#include <mutex>
#include <string>
#include <vector>

#include "gxmemman/compress.h"
#include "gxmemman/fileops.h"
#include "gxmemman/findfile.h"
#include "gxmemman/path.h"
#include "gxmemman/strings.h"

namespace {

struct Range {
  uint32_t offset, size, compressed;
  uint64_t crc;
  bool done;
};

struct Source {
  std::u16string path;
  uint32_t time;
  uint64_t size;
  std::vector<Range> ranges;
};

struct TempCopy {
  uint64_t crc;
  GXSTR path;  // a global-pool copy: callers keep pointers to it
};

// The lists live as long as the library. Requests are expected from one
// thread at a time; the lock makes a second thread wait instead of racing.
std::mutex g_lock;
std::vector<Source>* g_sources = nullptr;
std::vector<TempCopy>* g_copies = nullptr;

// The temporary copy of that content. A copy whose file is gone (the
// temporary files were removed meanwhile) is forgotten, so that the content
// is pulled again instead of a path to nothing being handed out.
const TempCopy* CopyOf(uint64_t crc) {
  if (!g_copies || !crc) return nullptr;
  for (size_t i = 0; i < g_copies->size(); ++i) {
    TempCopy& c = (*g_copies)[i];
    if (c.crc != crc) continue;
    if (gxFileExists(c.path)) return &c;
    vmFree(c.path);
    g_copies->erase(g_copies->begin() + std::ptrdiff_t(i));
    return nullptr;
  }
  return nullptr;
}

// Copies the range into a new temporary file; false (and no file) on failure.
bool CopyRange(GXFILE given, GXCSTR sourcePath, const Range& r, std::u16string* tempPath,
               uint64_t* crc) {
  GXCHAR name[GX_MAX_PATH];
  if (!gxGetTempFileName(nullptr, GX_MAX_PATH, name)) return false;
  GXFILE src = given;
  if (!src) {
    src = gxOpen(sourcePath, "rb");
    if (src && gxSeek(src, int64_t(r.offset), 0) != 0) {
      gxClose(src);
      src = nullptr;
    }
  }
  GXFILE out = src ? gxOpen(name, "wb") : nullptr;
  bool ok = false;
  *crc = 0;
  if (out) {
    GXFILE packed = r.compressed ? gxOpenCompressed(src) : nullptr;
    if (packed) {
      ok = gxCopyFileCRC64(packed, out, 0, crc);
      gxClose(packed);
    } else {
      // Plain bytes: the range, or everything behind offset 0. A
      // compressed range that is not a compressed stream is copied as it
      // is, up to the end when its size is not known (0); a plain range of
      // 0 bytes stays empty (a count of 0 would copy the whole rest).
      const bool rest = r.offset == 0 || (r.compressed && r.size == 0);
      ok = !rest && r.size == 0 ? true : gxCopyFileCRC64(src, out, rest ? 0 : r.size, crc);
    }
    if (gxClose(out) <= 0) ok = false;
  }
  if (src && src != given) gxClose(src);
  if (!ok) {
    gxRemove(name);
    return false;
  }
  *tempPath = name;
  return true;
}

GXCSTR Pull(uint64_t* crcOut, GXFILE stream, GXCSTR sourcePath, uint64_t crc, uint32_t offset,
            uint32_t size, BOOL compressed) {
  if (offset == 0 && !compressed) return nullptr;  // nothing embedded
  if (const TempCopy* c = CopyOf(crc)) {
    if (crcOut) *crcOut = crc;
    return c->path;
  }
  if (!sourcePath || !*sourcePath) return nullptr;
  if (!g_sources) g_sources = new std::vector<Source>;
  if (!g_copies) g_copies = new std::vector<TempCopy>;
  // Paths name files exactly: names differing in case are different files
  // on this platform.
  const std::u16string path(sourcePath);
  GXFFSTR attrib{};
  const uint32_t time = gxGetFileTime(sourcePath);
  const uint64_t fileSize = gxGetFileAttrib(sourcePath, &attrib) ? attrib.size : 0;
  Source* src = nullptr;
  for (Source& s : *g_sources)
    if (s.path == path) src = &s;
  if (!src) {
    g_sources->push_back(Source{path, time, fileSize, {}});
    src = &g_sources->back();
  } else if (src->time != time || src->size != fileSize) {
    src->time = time;
    src->size = fileSize;
    src->ranges.clear();
  }
  Range* range = nullptr;
  for (Range& r : src->ranges)
    if (r.offset == offset && r.size == size && r.compressed == uint32_t(compressed ? 1 : 0))
      range = &r;
  if (!range) {
    src->ranges.push_back(Range{offset, size, uint32_t(compressed ? 1 : 0), 0, false});
    range = &src->ranges.back();
  }
  std::u16string written;
  if (range->done && range->crc && !CopyOf(range->crc)) range->done = false;  // its file is gone
  if (!range->done) {
    uint64_t got = 0;
    if (!CopyRange(stream, sourcePath, *range, &written, &got)) return nullptr;
    range->crc = got;
    range->done = true;
  }
  if (range->crc == 0) {
    if (!written.empty()) gxRemove(written.c_str());
    return nullptr;
  }
  if (crcOut) *crcOut = range->crc;
  if (const TempCopy* c = CopyOf(range->crc)) {
    if (!written.empty()) gxRemove(written.c_str());  // the same content is there already
    return c->path;
  }
  if (written.empty()) return nullptr;
  GXSTR kept = gxCloneString(nullptr, written.c_str());
  if (!kept) {
    gxRemove(written.c_str());
    range->done = false;
    return nullptr;
  }
  g_copies->push_back(TempCopy{range->crc, kept});
  return kept;
}

}  // namespace

GXCSTR gxPullEmbeddedFile(uint64_t* crcOut, GXFILE stream, GXCSTR sourcePath, uint64_t crc,
                          uint32_t offset, uint32_t size, BOOL compressed) {
  std::lock_guard<std::mutex> hold(g_lock);
  try {
    return Pull(crcOut, stream, sourcePath, crc, offset, size, compressed);
  } catch (...) {
    return nullptr;  // memory ran out
  }
}

BOOL gxPullEmbeddedFileName(GXSTR dest, int32_t destSize, uint64_t* crcOut, GXFILE stream,
                            GXCSTR sourcePath, uint64_t crc, uint32_t offset, uint32_t size,
                            BOOL compressed) {
  GXCSTR path = gxPullEmbeddedFile(crcOut, stream, sourcePath, crc, offset, size, compressed);
  if (!path || !dest || destSize <= 0) return 0;
  gxCopyString(dest, path, destSize);
  return 1;
}

GXCSTR gxGetTempFileFromCRC(uint64_t crc) {
  std::lock_guard<std::mutex> hold(g_lock);
  const TempCopy* c = CopyOf(crc);
  return c ? c->path : nullptr;
}
