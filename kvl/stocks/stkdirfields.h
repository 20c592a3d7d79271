// Stock files (".dbx"): the header, its extension and the directory
// records, each with its size, its field offsets and one field list.
//
// A field list is a function template over the byte cursor: called with a
// gxle::Reader and a record to fill, it reads the fields in order; called
// with a gxle::Writer and a const record, it writes them. The stock file
// reader (stkfile.cpp) and the stock file builder (tools/stockbuild) both
// use these lists, so this header needs nothing beyond the byte cursor.
//
// Two directory layouts: files older than STK_VERSION_FULL use the compact
// one, whose pool offsets, counts and flag words are 16 bits wide; they
// widen to the full layout's 32 bits on reading. Every record is read into
// its full (widened) form.
#pragma once

#include <cstdint>
#include <type_traits>

#include "gxmemman/stream.h"

enum : uint32_t {
  STK_MAGIC1 = 0x69696969,
  STK_MAGIC2 = 0x12345678,
  STK_FORMAT_UTF16 = 0x40000000,
  STK_FORMAT_MAX = 0x50010,
  STK_VERSION_EXTENSION = 0x30001,  // header extension present
  STK_VERSION_CATEXT = 0x30005,     // stock directory extension present
  STK_VERSION_DETAILS = 0x50007,    // design-type details as full entries
  STK_VERSION_FULL = 0x50010,       // full directory layout
};

// A 16-bit field of the compact layout that holds a 32-bit value of the
// full one. Writing a value wider than 16 bits fails the cursor.
inline bool stkDirWord(gxle::Reader& r, uint32_t* v, bool compact) {
  if (!compact) return r.u32(v);
  uint16_t narrow = 0;
  const bool ok = r.u16(&narrow);
  *v = narrow;
  return ok;
}
inline bool stkDirWord(gxle::Writer& w, const uint32_t* v, bool compact) {
  if (!compact) return w.u32(*v);
  if (*v > 0xFFFF) return w.fail();
  return w.u16(static_cast<uint16_t>(*v));
}

// ---------------------------------------------------------------------------
// File header, STK_HEADER_BYTES at offset 0. Values marked kept are stored
// and read back by nothing.
enum : uint32_t {
  STK_HEADER_BYTES = 56,
  STK_HDR_VERSION = 8,
  STK_HDR_FORMAT = 12,
  STK_HDR_ID_INDEX = 32,
  STK_HDR_CATALOGUE = 36,
  STK_HDR_NAMED_DATA = 52,
};
struct STKFILEHEADER {
  uint32_t magic1, magic2;
  uint32_t version;
  uint32_t format;  // STK_FORMAT_UTF16 and the format value
  uint32_t kept16, kept20, kept24, kept28;
  uint32_t idIndexOffset;
  uint32_t catalogueOffset;
  uint32_t ignored40;
  uint32_t kept44, kept48;
  uint32_t namedDataOffset;
};
template <typename C, typename H>
void stkFileHeaderFields(C& c, H& h) {
  c.u32(&h.magic1);
  c.u32(&h.magic2);
  c.u32(&h.version);
  c.u32(&h.format);
  c.u32(&h.kept16);
  c.u32(&h.kept20);
  c.u32(&h.kept24);
  c.u32(&h.kept28);
  c.u32(&h.idIndexOffset);
  c.u32(&h.catalogueOffset);
  c.u32(&h.ignored40);
  c.u32(&h.kept44);
  c.u32(&h.kept48);
  c.u32(&h.namedDataOffset);
}

// Header extension, STK_EXTENSION_BYTES directly after the header from
// STK_VERSION_EXTENSION on (older files: every field 0). Offsets of 0 mean
// the directory is absent; the last STK_EXTENSION_UNUSED_BYTES are not read.
enum : uint32_t {
  STK_EXTENSION_BYTES = 68,
  STK_EXTENSION_UNUSED_BYTES = 48,
  STK_EXT_TYPE_DIR = 4,
  STK_EXT_TITLE = 8,
  STK_EXT_ALIAS = 12,
  STK_EXT_TYPE_DETAILS = 16,
};
struct STKFILEEXTENSION {
  uint32_t kept0;
  uint32_t typeDirOffset;
  uint32_t titleOffset;
  uint32_t aliasOffset;
  uint32_t typeDetailsOffset;
};
template <typename C, typename H>
void stkFileExtensionFields(C& c, H& h) {
  c.u32(&h.kept0);
  c.u32(&h.typeDirOffset);
  c.u32(&h.titleOffset);
  c.u32(&h.aliasOffset);
  c.u32(&h.typeDetailsOffset);
  c.skip(STK_EXTENSION_UNUSED_BYTES);
}

// Title: a 16-bit character count (at most STK_TITLE_MAX_CHARS), then the
// characters in the file's encoding, no terminator.
enum : uint32_t { STK_TITLE_MAX_CHARS = 127 };
struct STKTITLE {
  uint16_t chars;
  uint16_t units[STK_TITLE_MAX_CHARS];  // UTF-16 units, or single bytes
};
// The title's field list; false on a short cursor or a count over the
// limit. Single-byte titles keep each byte in the low half of its unit.
template <typename C, typename T>
bool stkTitleFields(C& c, T& t, bool utf16) {
  if (!c.u16(&t.chars) || t.chars > STK_TITLE_MAX_CHARS) return false;
  for (uint16_t i = 0; i < t.chars; ++i) {
    if (utf16) {
      if (!c.u16(&t.units[i])) return false;
      continue;
    }
    uint8_t b = static_cast<uint8_t>(t.units[i]);
    if (!c.u8(&b)) return false;
    if constexpr (!std::is_const_v<T>) t.units[i] = b;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Directory head: count, pool bytes, reserved word; the count's entries and
// the pool of pool bytes follow.
struct STKDIRHEAD {
  uint32_t count;
  uint32_t poolBytes;
  uint32_t reserved;
};
constexpr uint32_t stkDirHeadBytes(bool compact) { return compact ? 8 : 12; }
template <typename C, typename H>
void stkDirHeadFields(C& c, H& h, bool compact) {
  stkDirWord(c, &h.count, compact);
  stkDirWord(c, &h.poolBytes, compact);
  c.u32(&h.reserved);
}

// Stock directory entry (at the header's STK_HDR_CATALOGUE).
struct STKCATENTRY {
  uint32_t catalogueId;
  uint32_t name;
  uint32_t description;
};
constexpr uint32_t stkCatEntryBytes(bool compact) { return compact ? 8 : 12; }
template <typename C, typename E>
void stkCatEntryFields(C& c, E& e, bool compact) {
  c.u32(&e.catalogueId);
  stkDirWord(c, &e.name, compact);
  stkDirWord(c, &e.description, compact);
}

// Stock directory extension (from STK_VERSION_CATEXT): one entry per stock
// directory entry after the directory's pool; the last
// STK_CATEXT_UNUSED_BYTES are not read.
enum : uint32_t { STK_CATEXT_BYTES = 32, STK_CATEXT_UNUSED_BYTES = 12 };
struct STKCATEXTSTR {
  uint32_t flags;      // bit 1 names a part, bit 0 only that part kept, bit 2 mark
  uint32_t part;
  uint32_t alias;      // 1-based index into the alias table, 0 none
  uint32_t designSet;  // pool offset
  uint32_t keywords;   // pool offset
};
template <typename C, typename E>
void stkCatExtFields(C& c, E& e) {
  c.u32(&e.flags);
  c.u32(&e.part);
  c.u32(&e.alias);
  c.u32(&e.designSet);
  c.u32(&e.keywords);
  c.skip(STK_CATEXT_UNUSED_BYTES);
}

// Design-type directory entry.
struct STKTYPEENTRY {
  uint32_t name;
  uint32_t description;
  uint32_t flags;
  uint32_t value1;
  uint32_t value2;
};
enum : uint32_t {
  STKTYPE_BIT0 = 0x1,
  STKTYPE_HAS_SIZE = 0x2,
  STKTYPE_HAS_EXTRA = 0x4,
  STKTYPE_NOT_QUICKSTART = 0x8,
  STKTYPE_NOT_IN_WIZARD = 0x10,
};
constexpr uint32_t stkTypeEntryBytes(bool compact) { return compact ? 14 : 20; }
template <typename C, typename E>
void stkTypeEntryFields(C& c, E& e, bool compact) {
  stkDirWord(c, &e.name, compact);
  stkDirWord(c, &e.description, compact);
  stkDirWord(c, &e.flags, compact);
  c.u32(&e.value1);
  c.u32(&e.value2);
}

// Design-type details, parallel to the design-type directory: from
// STK_VERSION_DETAILS full entries, before it one 16-bit compatible type
// (STK_TYPE_COMPAT_BYTES) per entry.
enum : uint32_t { STK_TYPE_COMPAT_BYTES = 2 };
struct STKTYPEDETAIL {
  uint32_t compatible;
  uint32_t group;
  uint32_t width;
  uint32_t height;
  uint32_t value3;
  uint32_t value4;
  uint32_t extraName1;
  uint32_t extraName2;
};
constexpr uint32_t stkTypeDetailBytes(bool compact) { return compact ? 24 : 32; }
template <typename C, typename E>
void stkTypeDetailFields(C& c, E& e, bool compact) {
  stkDirWord(c, &e.compatible, compact);
  stkDirWord(c, &e.group, compact);
  c.u32(&e.width);
  c.u32(&e.height);
  c.u32(&e.value3);
  c.u32(&e.value4);
  stkDirWord(c, &e.extraName1, compact);
  stkDirWord(c, &e.extraName2, compact);
}

// Alias table entry: a category path in the pool, its value.
struct STKALIASENTRY {
  uint32_t name;
  uint32_t value;
};
constexpr uint32_t stkAliasEntryBytes(bool compact) { return compact ? 6 : 8; }
template <typename C, typename E>
void stkAliasEntryFields(C& c, E& e, bool compact) {
  stkDirWord(c, &e.name, compact);
  c.u32(&e.value);
}

// Named-data directory entry (at the header's STK_HDR_NAMED_DATA).
struct STKNAMEDENTRY {
  uint32_t name;
  uint32_t dataOffset;
};
constexpr uint32_t stkNamedEntryBytes(bool compact) { return compact ? 4 : 8; }
template <typename C, typename E>
void stkNamedEntryFields(C& c, E& e, bool compact) {
  stkDirWord(c, &e.name, compact);
  stkDirWord(c, &e.dataOffset, compact);
}

// Id index (at the header's STK_HDR_ID_INDEX): a head of its own, then one
// entry per catalogue id naming the stock record's appearance and offset.
// Same in both layouts.
enum : uint32_t { STK_ID_HEAD_BYTES = 6, STK_ID_ENTRY_BYTES = 10 };
struct STKIDHEAD {
  uint16_t count;
  uint32_t reserved;
};
template <typename C, typename H>
void stkIdHeadFields(C& c, H& h) {
  c.u16(&h.count);
  c.u32(&h.reserved);
}
struct STKIDENTRY {
  uint32_t catalogueId;
  uint16_t appearance;
  uint32_t recordOffset;
};
template <typename C, typename E>
void stkIdEntryFields(C& c, E& e) {
  c.u32(&e.catalogueId);
  c.u16(&e.appearance);
  c.u32(&e.recordOffset);
}
