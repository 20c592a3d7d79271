// Stream handles: opening, closing, byte and item input/output, seeking.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "gxmemman/stream.h"
#include "kvos/fileio.h"
#include "kvos/utf.h"
#include "stream_internal.h"

namespace gxstream {
namespace {

// A file handle's buffer starts at kFileBufferSize; a file read or written
// straight through for kStreakToGrow buffers in a row gets a buffer of
// kStreamBufferSize, so that long runs of small items make a sixteenth of
// the system calls. Files that are only read here and there, and the many
// small ones (stock files, settings), keep the small buffer.
constexpr uint32_t kFileBufferSize = 64 * 1024;
constexpr uint32_t kStreamBufferSize = 1024 * 1024;
constexpr uint32_t kStreakToGrow = 4;

// Head of the process-wide list of open streams.
GXFILE g_head = nullptr;

uint64_t* HandlePos(GXFILE s) {
  SyncWindow(s);
  if (s->kind == GX_FILETYPE_FILE) return &static_cast<FileHandle*>(s->systemObject)->pos;
  if (s->kind == GX_FILETYPE_STORAGE) return &static_cast<Compound*>(s->systemObject)->pos;
  return nullptr;
}

// A stream sharing its handle puts the handle at its own position before an
// operation and records where the handle ended after it.
void BeginShared(GXFILE s) {
  if (s->shared) *HandlePos(s) = s->ownPosition;
}
void EndShared(GXFILE s) {
  if (s->shared) s->ownPosition = s->shared->position = *HandlePos(s);
}

bool StatPath(const std::string& native, uint64_t* dev, uint64_t* ino) {
  struct stat st;
  if (::stat(native.c_str(), &st) != 0) return false;
  *dev = static_cast<uint64_t>(st.st_dev);
  *ino = static_cast<uint64_t>(st.st_ino);
  return true;
}

GXFILE FindOpen(uint64_t dev, uint64_t ino) {
  for (GXFILE s = g_head; s; s = s->next) {
    if ((s->kind == GX_FILETYPE_FILE || s->kind == GX_FILETYPE_STORAGE) && s->systemObject &&
        s->device == dev && s->inode == ino)
      return s;
  }
  return nullptr;
}

// Grows a memory stream so that it holds at least `end` bytes.
bool MemReserve(GXFILE s, uint64_t end) {
  if (end < s->memCapacity) return true;
  if (!s->systemObject) return false;  // a caller's buffer cannot grow
  uint64_t cap = end < 4097 ? end + 2048 : end + end / 4;
  if (cap > UINT32_MAX) return false;
  void* p = vpRealloc(s->systemObject, static_cast<uint32_t>(cap));
  if (!p) return false;
  std::memset(static_cast<uint8_t*>(p) + s->memCapacity, 0, cap - s->memCapacity);
  s->systemObject = p;
  s->secondObject = p;
  s->memCapacity = static_cast<uint32_t>(cap);
  return true;
}

// Only a regular file is a file stream: a FIFO, a device or a folder named
// as a document, a merge source or an index is refused at once, never
// waited on (kvos::OpenRegularFile opens without blocking).
FileHandle* OpenFileHandle(const std::string& native, int flags, uint64_t* dev, uint64_t* ino) {
  int fd = kvos::OpenRegularFile(native, flags, 0666);
  if (fd < 0) return nullptr;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return nullptr;
  }
  auto* f = new (std::nothrow) FileHandle;
  uint8_t* buf = static_cast<uint8_t*>(std::malloc(kFileBufferSize));
  if (!f || !buf) {
    delete f;
    std::free(buf);
    ::close(fd);
    return nullptr;
  }
  f->fd = fd;
  f->canWrite = (flags & O_ACCMODE) != O_RDONLY;
  f->buf = buf;
  f->bufCap = kFileBufferSize;
  f->size = static_cast<uint64_t>(st.st_size);
  *dev = static_cast<uint64_t>(st.st_dev);
  *ino = static_cast<uint64_t>(st.st_ino);
  return f;
}

// Plain-file mode letters. Creation dispositions: 1 create-new,
// 2 create-always, 3 open-existing, 4 open-always, 5 truncate-existing.
struct PlainMode {
  bool read = false, write = false, append = false, binary = false, text = false;
  int disposition = 0;
};

bool ParsePlainMode(const char* mode, PlainMode* m) {
  for (const char* p = mode; *p; ++p) {
    switch (*p) {
      case '+':
        m->read = m->write = true;
        m->disposition = (m->disposition & ~3) | 4;
        break;
      case 'r':
      case 'R':
        m->read = true;
        m->disposition |= 3;
        break;
      case 'w':
      case 'W':
        m->write = true;
        m->disposition |= 2;
        break;
      case 'a':
        m->write = true;
        m->disposition |= 4;
        m->append = true;
        break;
      case 'b':
        m->binary = true;
        break;
      case 'e':  // exclusive, 's' shared for writing: this system has no
      case 's':  // share modes, the letters are accepted and change nothing
        break;
      case 'u':
        m->text = true;
        break;
      default:
        return false;
    }
  }
  return m->binary;
}

bool OpenFlags(const PlainMode& m, int* flags) {
  if (!m.read && !m.write) return false;
  int f = m.read && m.write ? O_RDWR : m.write ? O_WRONLY : O_RDONLY;
  switch (m.disposition) {
    case 1: f |= O_CREAT | O_EXCL; break;
    case 2: f |= O_CREAT | O_TRUNC; break;
    case 3: break;
    case 4: f |= O_CREAT; break;
    case 5:
      if (!m.write) return false;
      f |= O_TRUNC;
      break;
    default: return false;
  }
  *flags = f;
  return true;
}

void ReleaseObjects(GXFILE s, int32_t* result) {
  switch (s->kind) {
    case GX_FILETYPE_FILE:
      if (s->systemObject)
        *result = FileClose(static_cast<FileHandle*>(s->systemObject)) ? 1 : 0;
      else
        *result = -1;
      break;
    case GX_FILETYPE_STORAGE:
      CompoundFree(static_cast<Compound*>(s->systemObject));
      *result = 0;
      break;
    case GX_FILETYPE_MEMORY:
      vmFree(s->systemObject);
      *result = 0;
      break;
    default:
      *result = 0;
  }
  s->systemObject = nullptr;
  s->secondObject = nullptr;
}

}  // namespace

GXFILE NewRecord(uint32_t kind) {
  auto* s = static_cast<GXFILE>(std::calloc(1, sizeof(tagGXSTORAGE)));
  if (s) s->kind = kind;
  return s;
}

void FreeRecord(GXFILE s) { std::free(s); }

void Link(GXFILE s) {
  s->previous = nullptr;
  s->next = g_head;
  if (g_head) g_head->previous = s;
  g_head = s;
}

void Unlink(GXFILE s) {
  if (s->previous)
    s->previous->next = s->next;
  else if (g_head == s)
    g_head = s->next;
  if (s->next) s->next->previous = s->previous;
  s->next = s->previous = nullptr;
}

// ---- file handle ----

void SyncWindow(GXFILE s) {
  if (s->putNext) {
    // The put window starts at the end of the dirty data, which is also the
    // end of the valid data and the handle's position (see OpenWindow).
    auto* f = static_cast<FileHandle*>(s->systemObject);
    const auto off = static_cast<uint32_t>(s->putNext - f->buf);
    f->dirtyHi = f->bufLen = off;
    f->pos = f->bufStart + off;
    if (f->pos > f->size) f->size = f->pos;
  } else if (s->getNext) {
    auto* f = static_cast<FileHandle*>(s->systemObject);
    f->pos = f->bufStart + static_cast<uint64_t>(s->getNext - f->buf);
  }
  s->putNext = s->putEnd = s->getNext = s->getEnd = nullptr;
}

bool FileFlush(FileHandle* f) {
  if (f->dirtyHi <= f->dirtyLo) return !f->error;
  uint32_t lo = f->dirtyLo, hi = f->dirtyHi;
  f->dirtyLo = f->dirtyHi = 0;
  while (lo < hi) {
    ssize_t n = ::pwrite(f->fd, f->buf + lo, hi - lo, static_cast<off_t>(f->bufStart + lo));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      f->error = true;
      f->bufLen = 0;  // the window no longer matches the file
      return false;
    }
    lo += static_cast<uint32_t>(n);
  }
  return !f->error;
}

namespace {

// Counts a buffer that is about to be refilled (or started afresh for
// writing) at `next`: one that follows the last buffer's bytes extends the
// streak, any other ends it. A long enough streak grows the buffer, whose
// bytes need not be kept (the buffer is clean and about to be replaced);
// when memory is short the small buffer stays.
void NoteNextBuffer(FileHandle* f, uint64_t next) {
  if (next == f->bufStart + f->bufLen && f->bufLen == f->bufCap) {
    ++f->streak;
  } else {
    f->streak = 0;
  }
  if (f->streak < kStreakToGrow || f->bufCap >= kStreamBufferSize) return;
  if (auto* bigger = static_cast<uint8_t*>(std::malloc(kStreamBufferSize))) {
    std::free(f->buf);
    f->buf = bigger;
    f->bufCap = kStreamBufferSize;
    f->bufStart = next;
    f->bufLen = 0;
  }
}

}  // namespace

int64_t FileRead(FileHandle* f, void* dst, uint64_t n) {
  uint8_t* out = static_cast<uint8_t*>(dst);
  uint64_t done = 0;
  while (done < n) {
    if (f->pos >= f->bufStart && f->pos < f->bufStart + f->bufLen) {
      uint64_t off = f->pos - f->bufStart;
      uint64_t k = std::min<uint64_t>(n - done, f->bufLen - off);
      std::memcpy(out + done, f->buf + off, k);
      done += k;
      f->pos += k;
      continue;
    }
    if (f->pos >= f->size) break;
    if (!FileFlush(f)) return -1;
    ssize_t r;
    if (n - done >= kFileBufferSize) {
      // A small buffer or more that the buffer does not hold goes straight
      // into the caller's memory (even once the buffer has grown): through
      // the buffer every byte would be copied twice. The buffer keeps what it held, which matches the file now
      // that it is flushed.
      do {
        r = ::pread(f->fd, out + done, static_cast<size_t>(n - done), static_cast<off_t>(f->pos));
      } while (r < 0 && errno == EINTR);
      if (r < 0) {
        f->error = true;
        return -1;
      }
      if (r == 0) break;
      done += static_cast<uint64_t>(r);
      f->pos += static_cast<uint64_t>(r);
      continue;
    }
    NoteNextBuffer(f, f->pos);
    do {
      r = ::pread(f->fd, f->buf, f->bufCap, static_cast<off_t>(f->pos));
    } while (r < 0 && errno == EINTR);
    if (r < 0) {
      f->error = true;
      return -1;
    }
    f->bufStart = f->pos;
    f->bufLen = static_cast<uint32_t>(r);
    if (r == 0) break;
  }
  return static_cast<int64_t>(done);
}

int64_t FileWrite(FileHandle* f, const void* src, uint64_t n) {
  if (!f->canWrite) return -1;  // fail now, not at the next flush
  const uint8_t* in = static_cast<const uint8_t*>(src);
  uint64_t done = 0;
  while (done < n) {
    // The window takes bytes from its start up to one past its valid data.
    if (!(f->pos >= f->bufStart && f->pos <= f->bufStart + f->bufLen &&
          f->pos < f->bufStart + f->bufCap)) {
      if (!FileFlush(f)) return -1;
      NoteNextBuffer(f, f->pos);
      f->bufStart = f->pos;
      f->bufLen = 0;
    }
    uint32_t off = static_cast<uint32_t>(f->pos - f->bufStart);
    uint32_t k = static_cast<uint32_t>(std::min<uint64_t>(n - done, f->bufCap - off));
    std::memcpy(f->buf + off, in + done, k);
    if (f->dirtyHi <= f->dirtyLo) {
      f->dirtyLo = off;
      f->dirtyHi = off + k;
    } else {
      f->dirtyLo = std::min(f->dirtyLo, off);
      f->dirtyHi = std::max(f->dirtyHi, off + k);
    }
    f->bufLen = std::max(f->bufLen, off + k);
    done += k;
    f->pos += k;
    f->size = std::max(f->size, f->pos);
  }
  return static_cast<int64_t>(done);
}

bool FileClose(FileHandle* f) {
  bool ok = FileFlush(f);
  if (::close(f->fd) != 0) ok = false;
  std::free(f->buf);
  delete f;
  return ok;
}

// ---- raw bytes of every kind ----

int64_t RawRead(GXFILE s, void* dst, uint64_t n) {
  SyncWindow(s);
  switch (s->kind) {
    case GX_FILETYPE_FILE: {
      if (!s->systemObject) return -1;
      BeginShared(s);
      int64_t r = FileRead(static_cast<FileHandle*>(s->systemObject), dst, n);
      EndShared(s);
      return r;
    }
    case GX_FILETYPE_STORAGE: {
      auto* c = static_cast<Compound*>(s->systemObject);
      BeginShared(s);
      uint64_t k = 0;
      if (c->pos < c->data.size()) k = std::min<uint64_t>(n, c->data.size() - c->pos);
      if (k) std::memcpy(dst, c->data.data() + c->pos, k);
      c->pos += k;
      EndShared(s);
      return static_cast<int64_t>(k);
    }
    case GX_FILETYPE_MEMORY: {
      uint64_t k = 0;
      if (s->memPosition < s->memLength) k = std::min<uint64_t>(n, s->memLength - s->memPosition);
      if (k) std::memcpy(dst, static_cast<uint8_t*>(s->secondObject) + s->memPosition, k);
      s->memPosition += static_cast<uint32_t>(k);
      return static_cast<int64_t>(k);
    }
    case GX_FILETYPE_COMPRESSED:
      return CmpRead(s, dst, n);
  }
  return -1;
}

int64_t RawWrite(GXFILE s, const void* src, uint64_t n) {
  SyncWindow(s);
  switch (s->kind) {
    case GX_FILETYPE_FILE: {
      if (!s->systemObject) return -1;
      BeginShared(s);
      int64_t r = FileWrite(static_cast<FileHandle*>(s->systemObject), src, n);
      EndShared(s);
      return r;
    }
    case GX_FILETYPE_STORAGE: {
      auto* c = static_cast<Compound*>(s->systemObject);
      BeginShared(s);
      int64_t r = -1;
      try {
        if (c->pos + n > c->data.size()) c->data.resize(c->pos + n);
        if (n) std::memcpy(c->data.data() + c->pos, src, n);
        c->pos += n;
        r = static_cast<int64_t>(n);
      } catch (...) {
        r = -1;
      }
      EndShared(s);
      return r;
    }
    case GX_FILETYPE_MEMORY: {
      if (!s->systemObject) return -1;  // a caller's buffer is read-only
      uint64_t end = static_cast<uint64_t>(s->memPosition) + n;
      if (end > UINT32_MAX - 1 || !MemReserve(s, end)) return -1;
      if (n) std::memcpy(static_cast<uint8_t*>(s->secondObject) + s->memPosition, src, n);
      s->memPosition = static_cast<uint32_t>(end);
      s->memLength = std::max(s->memLength, s->memPosition);
      return static_cast<int64_t>(n);
    }
    case GX_FILETYPE_COMPRESSED:
      return CmpWrite(s, src, n);
  }
  return -1;
}

bool DetectEncoding(GXFILE s) {
  SyncWindow(s);
  s->encoding = GX_ENCODING_ANSI;
  s->byteOrderMark = 0;
  uint8_t b[512];
  if (gxSeek(s, 0, 0) != 0) return false;
  int64_t n = RawRead(s, b, sizeof b);
  if (n < 0) return false;
  int64_t start = 0;
  if (n >= 4) {
    if (b[0] == 0xFF && b[1] == 0xFE) {
      s->encoding = GX_ENCODING_UTF16LE;
      start = 2;
    } else if (b[0] == 0xFE && b[1] == 0xFF) {
      s->encoding = GX_ENCODING_UTF16BE;
      start = 2;
    } else if ((b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF) ||
               (b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)) {
      return false;
    } else if (std::memchr(b, 0, static_cast<size_t>(n))) {
      s->encoding = GX_ENCODING_UTF16LE;
    }
  }
  if (gxSeek(s, start, 0) != 0) return false;
  s->byteOrderMark = start ? 1 : 0;
  return true;
}

}  // namespace gxstream

using namespace gxstream;

// ---- opening and closing ----

namespace {

GXFILE OpenMemory(const void* data, uint32_t length, bool detect) {
  GXFILE s = NewRecord(GX_FILETYPE_MEMORY);
  if (!s) return nullptr;
  s->secondObject = const_cast<void*>(data);
  s->memLength = s->memCapacity = data ? length : 0;
  if (detect && !DetectEncoding(s)) {
    FreeRecord(s);
    return nullptr;
  }
  Link(s);
  return s;
}

}  // namespace

GXFILE gxOpen(GXCSTR path, const char* mode) {
  if (!mode) return nullptr;
  size_t plen = kvos::U16Len(path);
  if (plen >= GX_MAX_PATH) return nullptr;  // too long for the record: refused, never cut

  if (std::strncmp(mode, "rm", 2) == 0) return OpenMemory(nullptr, 0, std::strcmp(mode, "rmu") == 0);
  if (std::strcmp(mode, "wm") == 0) {
    GXFILE m = NewRecord(GX_FILETYPE_MEMORY);
    if (!m) return nullptr;
    m->systemObject = m->secondObject = vpAlloc(nullptr, 1024);
    if (!m->systemObject) {
      FreeRecord(m);
      return nullptr;
    }
    m->memCapacity = 1024;
    Link(m);
    return m;
  }

  GXFILE s = NewRecord(GX_FILETYPE_FILE);
  if (!s) return nullptr;
  if (plen) std::memcpy(s->path, path, plen * sizeof(GXCHAR));
  std::string native = plen ? kvos::NativePath(std::u16string_view(path, plen)) : std::string();

  // A file that is already open is shared, whatever the new mode says.
  uint64_t dev = 0, ino = 0;
  if (!native.empty() && StatPath(native, &dev, &ino)) {
    if (GXFILE other = FindOpen(dev, ino)) {
      if (!other->shared) {
        auto* sp = static_cast<GXSHAREDPOS*>(std::calloc(1, sizeof(GXSHAREDPOS)));
        if (!sp) {
          FreeRecord(s);
          return nullptr;
        }
        sp->count = 1;
        sp->position = *HandlePos(other);
        other->ownPosition = sp->position;
        other->shared = sp;
      }
      other->shared->count++;
      s->kind = other->kind;
      s->systemObject = other->systemObject;
      s->secondObject = other->secondObject;
      s->encoding = other->encoding;
      s->byteOrderMark = other->byteOrderMark;
      s->device = other->device;
      s->inode = other->inode;
      s->shared = other->shared;
      s->ownPosition = 0;
      Link(s);
      return s;
    }
  }

  if (native.empty()) {
    FreeRecord(s);
    return nullptr;
  }

  if (std::strcmp(mode, "ws") == 0) {
    Compound* c = CompoundCreate(native);
    if (!c || !StatPath(native, &s->device, &s->inode)) {
      CompoundFree(c);
      FreeRecord(s);
      return nullptr;
    }
    s->kind = GX_FILETYPE_STORAGE;
    s->systemObject = c;
    s->secondObject = c;
    Link(s);
    return s;
  }

  if (mode[0] == 'r' && IsCompoundFile(native)) {
    Compound* c = nullptr;
    int r = CompoundOpen(native, &c);
    if (r < 0) {
      FreeRecord(s);
      return nullptr;
    }
    if (r > 0) {
      StatPath(native, &s->device, &s->inode);
      s->kind = GX_FILETYPE_STORAGE;
      s->systemObject = c;
      s->secondObject = c;
      Link(s);
      return s;
    }
  }

  PlainMode m;
  int flags = 0;
  if (!ParsePlainMode(mode, &m) || !OpenFlags(m, &flags)) {
    FreeRecord(s);
    return nullptr;
  }
  FileHandle* f = OpenFileHandle(native, flags, &s->device, &s->inode);
  if (!f) {
    FreeRecord(s);
    return nullptr;
  }
  s->kind = GX_FILETYPE_FILE;
  s->systemObject = f;
  if (m.append) f->pos = f->size;
  if (m.text) {
    bool ok = true;
    if (m.read && !m.write) {
      ok = DetectEncoding(s);
    } else if (m.write && !m.read && !m.append) {
      static const uint8_t mark[2] = {0xFF, 0xFE};
      ok = RawWrite(s, mark, 2) == 2;
    }
    if (!ok) {
      FileClose(f);
      FreeRecord(s);
      return nullptr;
    }
  }
  Link(s);
  return s;
}

GXFILE gxOpenMem(const void* data, uint32_t length) { return OpenMemory(data, length, false); }

GXFILE gxOpenMemU(const void* data, uint32_t length) { return OpenMemory(data, length, true); }

GXFILE gxOpenMemBlock(GXMEMBLOCK* block) {
  if (!block) return nullptr;
  return gxOpenMem(block->buffer, block->used > 0 ? static_cast<uint32_t>(block->used) : 0);
}

int32_t gxClose(GXFILE s) {
  if (!s) return -1;
  if (s->kind == GX_FILETYPE_COMPRESSED) return CmpClose(s);
  SyncWindow(s);
  Unlink(s);
  int32_t result = 0;
  if (s->shared) {
    if (--s->shared->count > 0) {
      // Still used by another stream; if only one is left it keeps the
      // shared record and its own position.
      FreeRecord(s);
      return 0;
    }
    std::free(s->shared);
  }
  ReleaseObjects(s, &result);
  FreeRecord(s);
  return result;
}

void* gxCloseMem(GXFILE s) {
  if (!s || s->kind != GX_FILETYPE_MEMORY || !s->systemObject) return nullptr;
  void* block = s->systemObject;
  Unlink(s);
  FreeRecord(s);
  return block;
}

int32_t gxStgOpenStm(GXFILE s) {
  return s && s->kind == GX_FILETYPE_STORAGE && static_cast<Compound*>(s->systemObject)->hasContents
             ? 1
             : 0;
}

int32_t cStgOpenStm(GXFILE s) { return gxStgOpenStm(s); }

// ---- bytes and items ----

namespace {

// Field-by-field reading and writing of a file moves a few bytes a call:
// when they lie inside the buffered window of an unshared handle they are
// copied here, without the general loop (no system call, lock or search).
using gxfield::Copy;


inline bool FastFile(GXFILE s, FileHandle** out) {
  if (s->kind != GX_FILETYPE_FILE || s->shared || !s->systemObject) return false;
  *out = static_cast<FileHandle*>(s->systemObject);
  return true;
}

// While the write-failure seam of the tests is in use every write must be
// counted, so no field window is opened.
bool g_windowsOff = false;

// Opens the field window of an unshared file stream after a read or write:
// a read window over the buffered bytes from the position on (binary and
// little-endian text reading only: other encodings convert), or an append
// window from the end of the dirty data to the end of the buffer when the
// position is there and the dirty data ends the valid data.
void OpenWindow(GXFILE s, bool writing) {
  FileHandle* f;
  if (g_windowsOff || s->putNext || s->getNext || !FastFile(s, &f) || f->error) return;
  if (writing) {
    if (f->canWrite && f->dirtyHi > f->dirtyLo && f->dirtyHi == f->bufLen &&
        f->pos == f->bufStart + f->dirtyHi && f->dirtyHi < f->bufCap) {
      s->putNext = f->buf + f->dirtyHi;
      s->putEnd = f->buf + f->bufCap;
    }
  } else if (s->encoding == GX_ENCODING_UTF16LE && f->pos >= f->bufStart &&
             f->pos < f->bufStart + f->bufLen) {
    s->getNext = f->buf + (f->pos - f->bufStart);
    s->getEnd = f->buf + f->bufLen;
  }
}

}  // namespace

int32_t gxReadItems(void* buffer, uint32_t size, uint32_t count, GXFILE s) {
  if (!s || !buffer) return -1;
  if (size == 0 || count == 0) return 0;
  SyncWindow(s);
  uint64_t bytes = static_cast<uint64_t>(size) * count;
  FileHandle* f;
  if (s->encoding == GX_ENCODING_UTF16LE && FastFile(s, &f) && f->pos >= f->bufStart &&
      f->pos + bytes <= f->bufStart + f->bufLen) {
    Copy(buffer, f->buf + (f->pos - f->bufStart), bytes);
    f->pos += bytes;
    OpenWindow(s, false);
    return static_cast<int32_t>(count);
  }
  if (s->encoding == GX_ENCODING_ANSI) {
    uint64_t want = bytes / 2, got = 0;
    auto* out = static_cast<GXCHAR*>(buffer);
    while (got < want) {
      int32_t ch = gxGetChar(s);
      if (ch < 0) break;
      out[got++] = static_cast<GXCHAR>(ch);
    }
    return static_cast<int32_t>(got * 2 / size);
  }
  if (s->kind == GX_FILETYPE_MEMORY) {
    // Whole items only.
    uint64_t left = s->memPosition < s->memLength ? s->memLength - s->memPosition : 0;
    uint64_t items = std::min<uint64_t>(count, left / size);
    bytes = items * size;
  }
  int64_t n = RawRead(s, buffer, bytes);
  if (n < 0) return -1;
  if (s->encoding == GX_ENCODING_UTF16BE) {
    auto* p = static_cast<uint8_t*>(buffer);
    for (int64_t i = 0; i + 1 < n; i += 2) std::swap(p[i], p[i + 1]);
  }
  OpenWindow(s, false);
  return static_cast<int32_t>(static_cast<uint64_t>(n) / size);
}

// Test seam: a write to a file stream can be made to fail (see
// gxTestFailWrite). Counting is cheap and always on; the failure is only
// armed by tests.
namespace {
uint32_t g_fileWrites = 0;
uint32_t g_failAtWrite = 0;  // 0: disarmed
bool FileWriteFails(GXFILE s) {
  if (s->kind != GX_FILETYPE_FILE) return false;
  ++g_fileWrites;
  return g_failAtWrite != 0 && g_fileWrites == g_failAtWrite;
}
}  // namespace

void gxTestFailWrite(uint32_t n) {
  g_windowsOff = true;
  for (GXFILE s = g_head; s; s = s->next) SyncWindow(s);
  g_fileWrites = 0;
  g_failAtWrite = n;
}

uint32_t gxTestWriteCount() { return g_fileWrites; }

int32_t gxWriteItems(const void* buffer, uint32_t size, uint32_t count, GXFILE s) {
  if (!s || (!buffer && size && count)) return -1;
  if (size == 0 || count == 0) return 0;
  SyncWindow(s);
  if (FileWriteFails(s)) return -1;
  FileHandle* f;
  const uint64_t bytes = static_cast<uint64_t>(size) * count;
  // Appending at the end of the dirty part of the window (the common case
  // of writing field after field).
  if (FastFile(s, &f) && f->canWrite && f->dirtyHi > f->dirtyLo &&
      f->pos == f->bufStart + f->dirtyHi && f->dirtyHi == f->bufLen &&
      f->dirtyHi + bytes <= f->bufCap) {
    Copy(f->buf + f->dirtyHi, buffer, bytes);
    f->dirtyHi += static_cast<uint32_t>(bytes);
    f->bufLen = f->dirtyHi;
    f->pos += bytes;
    if (f->pos > f->size) f->size = f->pos;
    OpenWindow(s, true);
    return static_cast<int32_t>(count);
  }
  int64_t n = RawWrite(s, buffer, static_cast<uint64_t>(size) * count);
  if (n < 0) return -1;
  OpenWindow(s, true);
  return static_cast<int32_t>(static_cast<uint64_t>(n) / size);
}

int32_t gxGetByte(GXFILE s) {
  if (!s) return -1;
  uint8_t b;
  return RawRead(s, &b, 1) == 1 ? b : -1;
}

int32_t gxPutByte(int32_t byte, GXFILE s) {
  if (!s || FileWriteFails(s)) return -1;
  uint8_t b = static_cast<uint8_t>(byte);
  if (RawWrite(s, &b, 1) != 1) return -1;
  return s->kind == GX_FILETYPE_MEMORY ? 0 : b;
}

int32_t gxUngetByte(int32_t byte, GXFILE s) {
  if (!s || s->kind == GX_FILETYPE_COMPRESSED) return -1;
  if (s->kind == GX_FILETYPE_MEMORY) {
    if (s->memPosition == 0) return -1;
    s->memPosition--;
    return byte;
  }
  if (!s->systemObject) return -1;
  BeginShared(s);
  uint64_t* pos = HandlePos(s);
  int32_t r = -1;
  if (*pos > 0) {
    --*pos;
    r = byte;
  }
  EndShared(s);
  return r;
}

int32_t gxSeek(GXFILE s, int64_t offset, int32_t origin) {
  if (!s) return -1;
  SyncWindow(s);
  if (s->byteOrderMark && origin == 0 && offset == 0) offset = 2;
  switch (s->kind) {
    case GX_FILETYPE_FILE:
    case GX_FILETYPE_STORAGE: {
      if (!s->systemObject || origin < 0 || origin > 2) return -1;
      BeginShared(s);  // a relative seek counts from this stream's position
      uint64_t* pos = HandlePos(s);
      uint64_t end = s->kind == GX_FILETYPE_FILE
                         ? static_cast<FileHandle*>(s->systemObject)->size
                         : static_cast<Compound*>(s->systemObject)->data.size();
      uint64_t base = origin == 0 ? 0 : origin == 1 ? *pos : end;
      int32_t r = -1;
      if (offset >= 0 ? static_cast<uint64_t>(offset) <= INT64_MAX - base
                      : static_cast<uint64_t>(-(offset + 1)) < base) {
        *pos = base + static_cast<uint64_t>(offset);
        r = 0;
      }
      EndShared(s);
      return r;
    }
    case GX_FILETYPE_MEMORY: {
      // Offsets at the ends of the 64-bit range must not overflow: the sums
      // are taken only once the offset is known to be small.
      constexpr int64_t kLimit = UINT32_MAX - 1;
      int64_t p;
      if (origin == 0) {
        p = offset;
      } else if (origin == 1) {
        if (offset > kLimit) return -1;
        p = offset < -kLimit ? 0 : std::max<int64_t>(s->memPosition + offset, 0);
      } else if (origin == 2) {
        p = offset > static_cast<int64_t>(s->memLength) ? 0
            : offset < -kLimit                           ? -1
                                                         : s->memLength - offset;
      } else {
        return 0;
      }
      if (p < 0 || p > kLimit) return -1;
      s->memPosition = static_cast<uint32_t>(p);
      return 0;
    }
    case GX_FILETYPE_COMPRESSED:
      return CmpSeek(s, offset, origin);
  }
  return -1;
}

int64_t gxTell64(GXFILE s) {
  if (!s) return -1;
  SyncWindow(s);
  switch (s->kind) {
    case GX_FILETYPE_FILE:
    case GX_FILETYPE_STORAGE:
      if (!s->systemObject) return -1;
      return static_cast<int64_t>(s->shared ? s->ownPosition : *HandlePos(s));
    case GX_FILETYPE_MEMORY:
      return s->memPosition;
    case GX_FILETYPE_COMPRESSED:
      return CmpTell(s);
  }
  return -1;
}

int32_t gxTell(GXFILE s) {
  int64_t p = gxTell64(s);
  return p < 0 ? -1 : static_cast<int32_t>(static_cast<uint32_t>(p));
}

int32_t gxFlush(GXFILE s) {
  if (!s) return -1;
  SyncWindow(s);
  switch (s->kind) {
    case GX_FILETYPE_FILE:
      if (!s->systemObject) return -1;
      return FileFlush(static_cast<FileHandle*>(s->systemObject)) ? 0 : -1;
    case GX_FILETYPE_STORAGE:
    case GX_FILETYPE_MEMORY:
      return 0;
    case GX_FILETYPE_COMPRESSED:
      return 1;
  }
  return -1;
}

int32_t gxCommit(GXFILE s) {
  if (!s) return -1;
  SyncWindow(s);
  switch (s->kind) {
    case GX_FILETYPE_FILE: {
      auto* f = static_cast<FileHandle*>(s->systemObject);
      if (!f || FileWriteFails(s) || !FileFlush(f)) return -1;
      return ::fsync(f->fd) == 0 ? 0 : -1;
    }
    case GX_FILETYPE_STORAGE: {
      auto* c = static_cast<Compound*>(s->systemObject);
      if (!CompoundCommit(c)) return -1;
      // The commit replaced the file: every sharer follows the new identity.
      uint64_t dev = 0, ino = 0;
      if (StatPath(c->nativePath, &dev, &ino)) {
        for (tagGXSTORAGE* o = g_head; o; o = o->next) {
          if (o->systemObject == c) {
            o->device = dev;
            o->inode = ino;
          }
        }
        s->device = dev;
        s->inode = ino;
      }
      return 0;
    }
    case GX_FILETYPE_MEMORY:
      return 0;
    case GX_FILETYPE_COMPRESSED:
      return 1;
  }
  return -1;
}

int32_t gxRevert(GXFILE s) {
  if (!s || s->kind != GX_FILETYPE_STORAGE) return 0;
  return CompoundRevert(static_cast<Compound*>(s->systemObject)) ? 1 : 0;
}

int32_t gxFileError(GXFILE s) {
  if (!s) return -1;
  SyncWindow(s);
  switch (s->kind) {
    case GX_FILETYPE_FILE: {
      auto* f = static_cast<FileHandle*>(s->systemObject);
      return f && !f->error ? 0 : -1;
    }
    case GX_FILETYPE_STORAGE:
    case GX_FILETYPE_MEMORY:
      return 0;
  }
  return -1;
}

int32_t gxFileType(GXFILE s) { return s ? static_cast<int32_t>(s->kind) : -1; }
