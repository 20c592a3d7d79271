// Streams over files, compound files and memory.
//
// One handle serves every kind of persistent data: plain files, compound
// files (structured storage holding one stream "CONTENTS"), memory and
// compressed data (compress.h). Byte positions are exact at every byte:
// the file kind buffers inside the library but gxTell/gxSeek always report
// and move the logical position.
#pragma once

#include <cstdarg>
#include <cstring>
#include <type_traits>

#include "gxmemman/gxbase.h"
#include "gxmemman/pool.h"

// Kind of a stream.
enum tagGXFILETYPE : uint32_t {
  GX_FILETYPE_FILE = 0,
  GX_FILETYPE_STORAGE = 1,     // compound-file stream "CONTENTS"
  GX_FILETYPE_MEMORY = 2,
  GX_FILETYPE_COMPRESSED = 3,  // compress.h
};

// Text encodings of a stream.
enum : uint32_t {
  GX_ENCODING_UTF16LE = 0,  // also every stream that is not text
  GX_ENCODING_ANSI = 1,     // the code page set by gxSetCodePage
  GX_ENCODING_UTF16BE = 2,
};

// Position of a system handle shared by several streams on one file.
struct GXSHAREDPOS {
  uint32_t count;     // streams sharing the handle
  uint64_t position;  // where the last user left the handle
};

struct GXCOMPRESSEDSTATE;  // compress.cpp

// The record behind every stream handle.
struct tagGXSTORAGE {
  uint32_t kind;             // tagGXFILETYPE
  GXSHAREDPOS* shared;       // null while the handle is not shared
  uint64_t ownPosition;      // this stream's position while shared
  uint32_t encoding;         // GX_ENCODING_*
  int32_t byteOrderMark;     // 1: text reading found a two-byte mark
  tagGXSTORAGE* next;        // process-wide list of open streams
  tagGXSTORAGE* previous;
  GXCHAR path[GX_MAX_PATH];  // as given to gxOpen; empty for memory
  void* systemObject;        // file handle / storage / memory block / write flag
  void* secondObject;        // - / "CONTENTS" / data pointer / underlying stream
  uint32_t memPosition;      // memory streams
  uint32_t memLength;        // bytes of valid data
  uint32_t memCapacity;      // bytes allocated
  GXCOMPRESSEDSTATE* compressed;  // compressed streams
  uint64_t device, inode;    // identity of the file behind kinds 0 and 1
  // The field window of an unshared file stream: a part of the library's
  // buffer that gxWrite may append to (putNext up to putEnd) or gxRead may
  // take from (getNext up to getEnd) inline, without a call into the
  // library. At most one is open; the library folds what was moved into
  // the stream's position before any other operation. Null: none.
  uint8_t* putNext;
  uint8_t* putEnd;
  uint8_t* getNext;
  uint8_t* getEnd;
};
typedef tagGXSTORAGE* GXFILE;

// Opening and closing. Paths are UTF-16; a backslash is a separator.
GXAPI GXFILE gxOpen(GXCSTR path, const char* mode);
GXAPI GXFILE gxOpenMem(const void* data, uint32_t length);
GXAPI GXFILE gxOpenMemU(const void* data, uint32_t length);
GXAPI GXFILE gxOpenMemBlock(GXMEMBLOCK* block);
GXAPI int32_t gxClose(GXFILE stream);
// Closes a "wm" stream and hands back its memory: a block of the global
// pool (vmSize gives its size, which may exceed the data; free it with
// vmFree). Null for every other stream.
GXAPI void* gxCloseMem(GXFILE stream);
GXAPI int32_t gxStgOpenStm(GXFILE stream);
GXAPI int32_t cStgOpenStm(GXFILE stream);

// Bytes and items. gxRead and gxWrite move items that lie inside the
// stream's field window inline and call gxReadItems / gxWriteItems (the
// general path, which also opens the window again) for everything else.
GXAPI int32_t gxReadItems(void* buffer, uint32_t size, uint32_t count, GXFILE stream);
GXAPI int32_t gxWriteItems(const void* buffer, uint32_t size, uint32_t count, GXFILE stream);
namespace gxfield {
// Copies a field. A size known where the call is made folds to a move; of
// the sizes only known at run time, the two- and four-byte fields (UTF-16
// units and record fields read one at a time) are moved without a call to
// memcpy. Only two are told apart: a loop of item calls is then compiled
// once for each of them, where more sizes leave some of them to a shared
// loop that tests the size at every item.
inline void Copy(void* dst, const void* src, uint64_t n) {
  if (n == 2) {
    std::memcpy(dst, src, 2);
  } else if (n == 4) {
    std::memcpy(dst, src, 4);
  } else {
    std::memcpy(dst, src, n);
  }
}
// True when n bytes, at least one, fit in the window from next to end (both
// null while no window is open). The end is compared with next + n, whose
// address the copy needs anyway; n is bounded first, far below the address
// space, so that the sum cannot wrap. An item count fitting the window
// always fits an int32_t as well.
inline constexpr uint64_t kMaxWindow = uint64_t{1} << 32;
inline bool Fits(uint64_t n, uintptr_t next, const uint8_t* end) {
  return __builtin_expect(n - 1 < kMaxWindow, 1) &&
         __builtin_expect(next + n <= reinterpret_cast<uintptr_t>(end), 1);
}
}  // namespace gxfield
inline int32_t gxRead(void* buffer, uint32_t size, uint32_t count, GXFILE stream) {
  const uint64_t n = static_cast<uint64_t>(size) * count;
  if (stream && __builtin_expect(buffer != nullptr, 1)) {
    const auto next = reinterpret_cast<uintptr_t>(stream->getNext);
    if (gxfield::Fits(n, next, stream->getEnd)) {
      stream->getNext = reinterpret_cast<uint8_t*>(next + n);
      gxfield::Copy(buffer, reinterpret_cast<const uint8_t*>(next), n);
      return static_cast<int32_t>(count);
    }
  }
  return gxReadItems(buffer, size, count, stream);
}
inline int32_t gxWrite(const void* buffer, uint32_t size, uint32_t count, GXFILE stream) {
  const uint64_t n = static_cast<uint64_t>(size) * count;
  if (stream && __builtin_expect(buffer != nullptr, 1)) {
    const auto next = reinterpret_cast<uintptr_t>(stream->putNext);
    if (gxfield::Fits(n, next, stream->putEnd)) {
      stream->putNext = reinterpret_cast<uint8_t*>(next + n);
      gxfield::Copy(reinterpret_cast<uint8_t*>(next), buffer, n);
      return static_cast<int32_t>(count);
    }
  }
  return gxWriteItems(buffer, size, count, stream);
}
GXAPI int32_t gxGetByte(GXFILE stream);
GXAPI int32_t gxPutByte(int32_t byte, GXFILE stream);
GXAPI int32_t gxUngetByte(int32_t byte, GXFILE stream);
GXAPI int32_t gxSeek(GXFILE stream, int64_t offset, int32_t origin);
GXAPI int64_t gxTell64(GXFILE stream);
GXAPI int32_t gxTell(GXFILE stream);
// Writes buffered file data to the system: 0 on success, -1 on failure.
GXAPI int32_t gxFlush(GXFILE stream);
GXAPI int32_t gxCommit(GXFILE stream);
GXAPI int32_t gxRevert(GXFILE stream);
// 0 while the stream is usable; -1 for a file whose buffered data could not
// be written or read.
GXAPI int32_t gxFileError(GXFILE stream);
GXAPI int32_t gxFileType(GXFILE stream);
// Tests only: counts the writes to file streams (gxWrite, gxPutByte and
// gxCommit calls) from now on; with n > 0 the n-th of them fails as a full
// disk would (n = 0 disarms). gxTestWriteCount gives the count so far.
GXAPI void gxTestFailWrite(uint32_t n);
GXAPI uint32_t gxTestWriteCount();

// Text.
GXAPI int32_t gxGetChar(GXFILE stream);
GXAPI int32_t gxPutChar(int32_t ch, GXFILE stream);
GXAPI int32_t gxUngetChar(int32_t ch, GXFILE stream);
GXAPI int32_t gxGets(GXFILE stream, GXSTR buffer, int32_t size);
GXAPI int32_t gxPrintf(GXFILE stream, GXCSTR format, ...);
GXAPI int32_t gxPrintfDB(GXFILE stream, GXCSTR format, ...);
GXAPI int32_t gxSetCodePage(int32_t codePage);

// Counted strings: a u16 count, then that many UTF-16 units.
GXAPI int32_t gxWriteString(GXFILE stream, GXCSTR s);
GXAPI int32_t gxWriteStringList(GXFILE stream, GXSTR* list, int32_t count);
GXAPI GXSTR gxReadStringEx(GXFILE stream, GXPOOL* pool, int32_t length, int32_t wide);
GXAPI GXSTR* gxReadStringListEx(GXFILE stream, GXPOOL* pool, int32_t* count, int32_t wide);

// Little-endian byte cursor for field-by-field records.
//
// Reader and Writer have the same methods, the Reader taking pointers to
// the fields it fills and the Writer values or pointers, so that one field
// list (a function template over the cursor) serves a record's reader and
// its writer.
//
// Reads and writes integers at any (unaligned) offset of a caller's buffer.
// A read or write that would pass the end fails, leaves the position where
// it was and makes the cursor fail for good: every later call fails too, so
// a record reader may read all fields and check ok() once.
namespace gxle {

inline uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t Get64(const uint8_t* p) {
  return static_cast<uint64_t>(Get32(p)) | (static_cast<uint64_t>(Get32(p + 4)) << 32);
}
inline void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void Put64(uint8_t* p, uint64_t v) {
  Put32(p, static_cast<uint32_t>(v));
  Put32(p + 4, static_cast<uint32_t>(v >> 32));
}

class Reader {
 public:
  Reader(const void* data, size_t size)
      : p_(static_cast<const uint8_t*>(data)), size_(data ? size : 0) {}

  bool u8(uint8_t* v) {
    if (!take(1)) return fail(v);
    *v = p_[pos_ - 1];
    return true;
  }
  bool u16(uint16_t* v) {
    if (!take(2)) return fail(v);
    *v = Get16(p_ + pos_ - 2);
    return true;
  }
  bool u32(uint32_t* v) {
    if (!take(4)) return fail(v);
    *v = Get32(p_ + pos_ - 4);
    return true;
  }
  bool u64(uint64_t* v) {
    if (!take(8)) return fail(v);
    *v = Get64(p_ + pos_ - 8);
    return true;
  }
  bool i16(int16_t* v) {
    uint16_t u;
    bool r = u16(&u);
    *v = static_cast<int16_t>(u);
    return r;
  }
  bool i32(int32_t* v) {
    uint32_t u;
    bool r = u32(&u);
    *v = static_cast<int32_t>(u);
    return r;
  }
  bool i8(int8_t* v) {
    uint8_t u;
    bool r = u8(&u);
    *v = static_cast<int8_t>(u);
    return r;
  }
  bool bytes(void* dst, size_t n) {
    if (!take(n)) return false;
    if (n) std::memcpy(dst, p_ + pos_ - n, n);
    return true;
  }
  // n UTF-16 units.
  bool units(char16_t* dst, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      uint16_t u;
      if (!u16(&u)) return false;
      dst[i] = u;
    }
    return true;
  }
  bool skip(size_t n) { return take(n); }
  // Moves to an absolute offset (at most size()).
  bool seek(size_t pos) {
    if (!ok_ || pos > size_) return ok_ = false;
    pos_ = pos;
    return true;
  }
  size_t pos() const { return pos_; }
  size_t size() const { return size_; }
  size_t left() const { return size_ - pos_; }
  const uint8_t* data() const { return p_; }
  bool ok() const { return ok_; }

 private:
  bool take(size_t n) {
    if (!ok_ || n > size_ - pos_) return ok_ = false;
    pos_ += n;
    return true;
  }
  template <typename T>
  static bool fail(T* v) {
    *v = 0;
    return false;
  }
  const uint8_t* p_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

class Writer {
 public:
  Writer(void* data, size_t capacity)
      : p_(static_cast<uint8_t*>(data)), size_(data ? capacity : 0) {}

  bool u8(uint8_t v) {
    if (!take(1)) return false;
    p_[pos_ - 1] = v;
    return true;
  }
  bool u16(uint16_t v) {
    if (!take(2)) return false;
    Put16(p_ + pos_ - 2, v);
    return true;
  }
  bool u32(uint32_t v) {
    if (!take(4)) return false;
    Put32(p_ + pos_ - 4, v);
    return true;
  }
  bool u64(uint64_t v) {
    if (!take(8)) return false;
    Put64(p_ + pos_ - 8, v);
    return true;
  }
  bool i8(int8_t v) { return u8(static_cast<uint8_t>(v)); }
  bool i16(int16_t v) { return u16(static_cast<uint16_t>(v)); }
  bool i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
  bool bytes(const void* src, size_t n) {
    if (!take(n)) return false;
    if (n) std::memcpy(p_ + pos_ - n, src, n);
    return true;
  }
  bool units(const char16_t* src, size_t n) {
    for (size_t i = 0; i < n; ++i)
      if (!u16(static_cast<uint16_t>(src[i]))) return false;
    return true;
  }
  bool zeros(size_t n) {
    if (!take(n)) return false;
    if (n) std::memset(p_ + pos_ - n, 0, n);
    return true;
  }
  // Reserved bytes, written as zeros (a Reader skips them).
  bool skip(size_t n) { return zeros(n); }
  // Puts the cursor in its failed state, for a value that does not fit
  // its field; every later write fails too.
  bool fail() { return ok_ = false; }

  // The Reader's forms: a field list written once as a function template
  // over the cursor (`c.u16(&record.field)`) serves reading and writing.
  // Templates, so that a literal 0 still picks the value form.
  template <typename T> requires std::is_same_v<T, uint8_t> bool u8(const T* v) { return u8(*v); }
  template <typename T> requires std::is_same_v<T, int8_t> bool i8(const T* v) { return i8(*v); }
  template <typename T> requires std::is_same_v<T, uint16_t> bool u16(const T* v) { return u16(*v); }
  template <typename T> requires std::is_same_v<T, int16_t> bool i16(const T* v) { return i16(*v); }
  template <typename T> requires std::is_same_v<T, uint32_t> bool u32(const T* v) { return u32(*v); }
  template <typename T> requires std::is_same_v<T, int32_t> bool i32(const T* v) { return i32(*v); }
  template <typename T> requires std::is_same_v<T, uint64_t> bool u64(const T* v) { return u64(*v); }
  bool seek(size_t pos) {
    if (!ok_ || pos > size_) return ok_ = false;
    pos_ = pos;
    return true;
  }
  size_t pos() const { return pos_; }
  size_t size() const { return size_; }
  size_t left() const { return size_ - pos_; }
  bool ok() const { return ok_; }

 private:
  bool take(size_t n) {
    if (!ok_ || n > size_ - pos_) return ok_ = false;
    pos_ += n;
    return true;
  }
  uint8_t* p_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// One field of any integer width through either cursor: `Field(c, &x)`
// picks the method by the field's type.
template <typename C, typename T>
bool Field(C& c, T* v) {
  using U = std::remove_const_t<T>;
  if constexpr (std::is_same_v<U, uint8_t>) return c.u8(v);
  else if constexpr (std::is_same_v<U, int8_t>) return c.i8(v);
  else if constexpr (std::is_same_v<U, uint16_t>) return c.u16(v);
  else if constexpr (std::is_same_v<U, int16_t>) return c.i16(v);
  else if constexpr (std::is_same_v<U, uint32_t>) return c.u32(v);
  else if constexpr (std::is_same_v<U, int32_t>) return c.i32(v);
  else if constexpr (std::is_same_v<U, uint64_t>) return c.u64(v);
  else static_assert(sizeof(U) == 0, "no cursor method for this field type");
}

// A field stored with type `Disk` for a value held in memory as another
// integer type: written as static_cast<Disk>, read back with a cast to the
// memory type.
template <typename Disk, typename T>
bool Stored(Reader& r, T* v) {
  Disk d{};
  const bool ok = Field(r, &d);
  *v = static_cast<T>(d);
  return ok;
}
template <typename Disk, typename T>
bool Stored(Writer& w, const T* v) {
  const Disk d = static_cast<Disk>(*v);
  return Field(w, &d);
}

}  // namespace gxle
