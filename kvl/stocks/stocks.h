// Stock files, stock records, stock references and embedded stocks.
//
// A stock is one kind of label sheet. The designer knows its stocks from the
// read-only stock files (".dbx") of the templates folder, from one-stock
// files and templates, and from the stocks a document carries inside it.
// Everything read here comes from outside the program: every count, pool
// offset, string, table index and artwork length is checked against the
// block it lies in before it is used, and a record that fails a check is
// refused (the loader answers 0) while the rest of its file stays usable.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "gxmemman/pool.h"
#include "gxmemman/stream.h"
#include "gxmemman/strings.h"
#include "doc/layoutset.h"
#include "stocks/stkdirfields.h"
#include "win32/wintypes.h"

// ---------------------------------------------------------------------------
// Stock files.

// Converted copies of single-byte strings handed out by the string
// accessors. Each string is its own block, so handed-out pointers stay
// valid while the list grows; freed with the owning record.
struct STKSTRLIST {
  int32_t count;
  int32_t capacity;
  GXCHAR** items;
};

enum : int32_t {
  STKLOC_FILE = -1,       // a record of a file named by path (loose file record)
  STKLOC_NAMED = -2,      // a record of a file whose path the location stores
  STKLOC_SELECTION = -3,  // a catalogue stock with a part selection
  STKLOC_EMBEDDED = -4,   // a stock embedded in the document
};

// Kind -3: a catalogue stock with a part selection.
struct LABELSTOCKSELLOCSTR {
  LABELSTOCKLOCSTR head;
  uint32_t catalogueId;
  int16_t selection;
  LABELSTOCKSELLOCSTR* next;
};

// Kind -2: a record of a file whose path is stored here.
struct LABELSTOCKNAMEDLOCSTR {
  LABELSTOCKLOCSTR head;
  GXCHAR path[GX_MAX_PATH];
  LABELSTOCKNAMEDLOCSTR* next;
};

// One directory in memory: head, widened entries, pool.
template <typename T>
struct STKDIRSTR {
  STKDIRHEAD head;
  T* entries;
  uint8_t* pool;
};

struct LABELSTOCKSTR;
struct LAYOUTSETSTR;

// One loaded stock file; also the file record of a one-stock file or of a
// stock embedded in a document (then only the path or the owner is set).
struct LABELSTOCKFILESTR {
  int32_t loaded;
  int32_t utf16;
  uint32_t version;
  // Header values kept as read (not interpreted).
  uint32_t format;
  uint32_t kept16, kept20, kept24;
  uint16_t kept28;
  uint32_t kept44, kept48;
  uint32_t extKept0;
  // Directory offsets.
  uint32_t idIndexOffset;
  uint32_t catalogueOffset;
  uint32_t namedDataOffset;
  uint32_t typeDirOffset;
  uint32_t titleOffset;
  uint32_t aliasOffset;
  uint32_t typeDetailsOffset;
  // Directories.
  STKDIRSTR<STKTYPEENTRY> typeDir;
  STKDIRHEAD typeDetailsHead;
  STKTYPEDETAIL* typeDetails;  // version >= 0x50007
  uint16_t* typeCompat;        // older versions: one compatible type per entry
  uint8_t* typeDetailsPool;
  STKDIRSTR<STKALIASENTRY> alias;
  STKDIRSTR<STKNAMEDENTRY> namedData;
  uint16_t idCount;
  uint32_t idReserved;
  LABELSTOCKLOCSTR* ids;  // id index entries, usable as locations
  STKDIRSTR<STKCATENTRY> catalogue;
  STKCATEXTSTR* catalogueExt;  // null before version 0x30005
  LAYOUTSETSTR* owner;         // embedded stocks: the owning layout set
  GXCHAR path[GX_MAX_PATH];
  GXCHAR title[128];
  STKSTRLIST strings;
};

// One design-type directory entry as handed to callers.
struct TYPEENTRYSTR {
  const GXCHAR* name;
  const GXCHAR* description;
  int32_t flagBit0;
  uint32_t value1;
  uint32_t value2;
  int32_t index;      // 1-based over all loaded files
  int32_t fileIndex;  // index of its stock file in the table
  LABELSTOCKFILESTR* file;
  uint32_t value3;
  uint32_t value4;
  int32_t hasSize;
  uint32_t width;
  uint32_t height;
  int32_t notQuickStart;
  int32_t hasExtra;
  const GXCHAR* extraName1;
  const GXCHAR* extraName2;
  const GXCHAR* group;
};

// One entry of the table of loaded stock files.
struct STKFILEENTRY {
  GXCHAR path[GX_MAX_PATH];
  LABELSTOCKFILESTR* file;  // points at `record` below
  int32_t zero;
  LABELSTOCKFILESTR record;
};

// The process-wide table of loaded stock files. Entries never move once the
// scan is over.
struct STKFILETABLE {
  int32_t count;
  STKFILEENTRY* entries;
};

// Sub-folder of the program folder that holds the stock files, used when the
// settings name none.
#define STK_TEMPLATE_FOLDER u"TEMPLATE\\"

// Scans the program's templates folder once; 0 when no stock file was found
// there (the program's start reports it, "DBX Error", and ends).
int32_t stkScanStockFiles();
// Scans `folder` (ending in a separator) once, as stkScanStockFiles does
// with the program's templates folder; 0 when no stock file was found (the
// caller reports). Later calls of either scan return 1 at once.
int32_t stkScanStockFolder(const GXCHAR* folder);
const STKFILETABLE* stkStockFileTable();
// Changes whenever the table is emptied: what was read from the stock
// files stays valid while it is unchanged.
uint32_t stkStockFilesGeneration();
int32_t stkReadStockFile(const GXCHAR* path, LABELSTOCKFILESTR* file);
// Parses the bytes of a whole stock file into an empty record (no path):
// 1, or 0 with nothing kept. Freed with stkFreeStockFile.
int32_t stkParseStockFile(const uint8_t* bytes, uint32_t size, LABELSTOCKFILESTR* file);
void stkFreeStockFile(LABELSTOCKFILESTR* file);
LABELSTOCKLOCSTR* stkFindStockId(LABELSTOCKFILESTR* file, int32_t id);

const GXCHAR* stkGetCatalogueString(LABELSTOCKFILESTR* file, uint32_t offset);
const GXCHAR* stkGetValueString(LABELSTOCKFILESTR* file, uint32_t offset);
const GXCHAR* stkGetDirString(LABELSTOCKFILESTR* file, uint32_t offset);
const GXCHAR* stkGetTypeString(LABELSTOCKFILESTR* file, uint32_t offset);
// The shared worker: the string at `offset` of a pool of `poolBytes` bytes.
// UTF-16 strings are handed out in place when aligned; single-byte strings
// (at most 512 characters) are converted once and interned in `list`. An
// offset outside the pool or a string without terminator inside it gives
// the empty string; null only when the list cannot grow.
const GXCHAR* stkPoolString(int32_t utf16, const uint8_t* pool, uint32_t poolBytes, uint32_t offset,
                            STKSTRLIST* list);
void stkFreeStringList(STKSTRLIST* list);

int32_t stkFindStockByName(const GXCHAR* name, TYPEENTRYSTR* info);
int32_t stkGetStockEntry(int32_t n, TYPEENTRYSTR* info);
int32_t stkListStockDescriptions(GXSTRLIST* strings, GXINTLIST* numbers);
// Tests only: frees the table and allows another scan.
void stkResetStockFilesForTest();

// Message box of a start without stock files.
enum : uint32_t {
  IDS_DBX_ERROR_TITLE = 1554,
  IDS_DBX_ERROR_TEXT = 1555,
};

// ---------------------------------------------------------------------------
// Stock records.

enum : uint32_t {
  STK_SHEET_LANDSCAPE = 0x1,
  STK_SHEET_CLIP2 = 0x2,
  STK_SHEET_OFFSETS = 0x4,
  STK_SHEET_ATTRIBUTES = 0x200,
  STK_SHEET_HOLES = 0x400,
  STK_SHEET_UTF16 = 0x800,
  STK_SHEET_SIDENAMES = 0x1000,
  STK_SHEET_TYPES_DONE = 0x2000,
  STK_SHEET_SIDES_DONE = 0x4000,
};

enum : uint32_t {
  STK_PART_MODE = 0x3,
  STK_PART_DISC = 0x4,
  STK_PART_ROT90 = 0x8,
  STK_PART_NO_OUTLINE = 0x10,
  STK_PART_ROT180 = 0x20,
  STK_PART_TWO_SIDED = 0x80,
  STK_PART_KIND1 = 0x100,
  STK_PART_KIND2 = 0x200,
  STK_PART_KIND3 = 0x400,
  STK_PART_KIND4 = 0x800,
};

enum : uint32_t { STK_MAX_ITEMS = 25 };

// The stored record's parts. Each part's layout is named once, by its field
// list (a function template over the byte cursor: a gxle::Reader fills the
// record, a gxle::Writer writes it); the part sizes (STK_*_BYTES) and the
// field offsets used by the accessors that read or patch one field alone
// (AH_*, AP_*, SH_*, PI_*, CI_*, OE_*, HE_*, SN_*) are computed from those
// lists below, so they cannot drift apart.
// Record head (STK_HEAD_BYTES): appearance, part and item counts, pool
// bytes, body bytes (tables and pool), read and written by one field list.
struct STKRECORDHEAD {
  uint16_t appearances;
  uint16_t parts;
  uint16_t items;
  uint16_t poolBytes;
  uint32_t bodyBytes;
};
template <typename C, typename H>
constexpr void stkRecordHeadFields(C& c, H& h) {
  c.u16(&h.appearances);
  c.u16(&h.parts);
  c.u16(&h.items);
  c.u16(&h.poolBytes);
  c.u32(&h.bodyBytes);
}
// With STK_SHEET_ATTRIBUTES the string pool starts with the 32-bit count
// of attribute pairs.
enum : uint32_t { STK_ATTR_COUNT_BYTES = 4 };
// The part tables' records. Coordinates are stored as 32-bit values of
// 16-bit quantities.
struct STKPARTITEM {
  uint16_t block;  // pool offsets of the block and type names
  uint16_t type;
  uint16_t columns;
  uint16_t rows;
  uint32_t originX, originY, stepX, stepY;
  uint32_t marginX, marginY, width, height;  // in sheet orientation
  uint16_t chain;                            // first chained item, 1-based, 0 none
  uint32_t flags;                            // STK_PART_*
};
template <typename C, typename T>
constexpr void stkPartItemFields(C& c, T& p) {
  c.u16(&p.block);
  c.u16(&p.type);
  c.u16(&p.columns);
  c.u16(&p.rows);
  c.u32(&p.originX);
  c.u32(&p.originY);
  c.u32(&p.stepX);
  c.u32(&p.stepY);
  c.u32(&p.marginX);
  c.u32(&p.marginY);
  c.u32(&p.width);
  c.u32(&p.height);
  c.u16(&p.chain);
  c.u32(&p.flags);
}

struct STKCHAINITEM {
  uint32_t flags;  // mode and rotation bits of STK_PART_*
  uint16_t columns;
  uint16_t rows;
  uint32_t originX, originY, stepX, stepY;
  uint16_t next;   // next chained item, 1-based, 0 none
  uint16_t owner;  // the part the item belongs to
};
template <typename C, typename T>
constexpr void stkChainItemFields(C& c, T& p) {
  c.u32(&p.flags);
  c.u16(&p.columns);
  c.u16(&p.rows);
  c.u32(&p.originX);
  c.u32(&p.originY);
  c.u32(&p.stepX);
  c.u32(&p.stepY);
  c.u16(&p.next);
  c.u16(&p.owner);
}

// Offset entry (x, y) and centre-hole entry (size, bleed): two 32-bit
// values each.
struct STKPAIR32 {
  uint32_t a, b;
};
template <typename C, typename T>
constexpr void stkPair32Fields(C& c, T& p) {
  c.u32(&p.a);
  c.u32(&p.b);
}

// Side names: pool offsets of the front's and the back's name.
struct STKSIDENAMES {
  uint16_t front, back;
};
template <typename C, typename T>
constexpr void stkSideNameFields(C& c, T& p) {
  c.u16(&p.front);
  c.u16(&p.back);
}

// Appearance head (name, value, sheet artwork, colour bytes), one
// appearance part entry per part (colour bytes, artwork) and the sheet
// header.
struct STKAPPEARHEAD {
  uint16_t name;  // pool offset
  uint32_t value;
  uint32_t art;  // artwork reference
  uint8_t blue, green, red;
};
template <typename C, typename T>
constexpr void stkAppearHeadFields(C& c, T& a) {
  c.u16(&a.name);
  c.skip(2);
  c.u32(&a.value);
  c.u32(&a.art);
  c.u8(&a.blue);
  c.u8(&a.green);
  c.u8(&a.red);
  c.skip(1);
}
struct STKAPPEARPART {
  uint8_t blue, green, red;
  uint32_t art;  // artwork reference
};
template <typename C, typename T>
constexpr void stkAppearPartFields(C& c, T& a) {
  c.u8(&a.blue);
  c.u8(&a.green);
  c.u8(&a.red);
  c.skip(1);
  c.u32(&a.art);
}
struct STKSHEETHEAD {
  uint16_t description;  // pool offset
  uint32_t width, height;
  uint16_t sheets, sides;
  uint16_t front, back;  // pool offsets of the side names
  uint32_t flags;        // STK_SHEET_*
};
template <typename C, typename T>
constexpr void stkSheetHeadFields(C& c, T& h) {
  c.u16(&h.description);
  c.u32(&h.width);
  c.u32(&h.height);
  c.u16(&h.sheets);
  c.u16(&h.sides);
  c.u16(&h.front);
  c.u16(&h.back);
  c.u32(&h.flags);
}

// Walks a field list without any bytes: counts the part's size and notes
// the offset at which one chosen field is visited.
struct StkFieldProbe {
  const void* field = nullptr;
  uint32_t pos = 0;
  uint32_t at = UINT32_MAX;
  constexpr bool visit(const void* f, uint32_t n) {
    if (f == field) at = pos;
    pos += n;
    return true;
  }
  constexpr bool u8(const uint8_t* v) { return visit(v, 1); }
  constexpr bool u16(const uint16_t* v) { return visit(v, 2); }
  constexpr bool u32(const uint32_t* v) { return visit(v, 4); }
  constexpr bool i32(const int32_t* v) { return visit(v, 4); }
  constexpr bool bytes(const void* v, size_t n) { return visit(v, static_cast<uint32_t>(n)); }
  constexpr bool skip(size_t n) {
    pos += static_cast<uint32_t>(n);
    return true;
  }
};
template <typename R>
using StkFieldList = void (*)(StkFieldProbe&, R&);
// Bytes of the part laid out by `fields`.
template <typename R>
constexpr uint32_t stkPartBytes(StkFieldList<R> fields) {
  R r{};
  StkFieldProbe c;
  fields(c, r);
  return c.pos;
}
// Offset of `member` within the part laid out by `fields` (UINT32_MAX when
// the list does not visit it, which the asserts below reject).
template <typename R, typename M>
constexpr uint32_t stkFieldAt(StkFieldList<R> fields, M R::*member) {
  R r{};
  StkFieldProbe c;
  c.field = &(r.*member);
  fields(c, r);
  return c.at;
}

#define KVL_STK_LIST(fn, R) (&fn<StkFieldProbe, R>)
enum : uint32_t {
  STK_HEAD_BYTES = stkPartBytes(KVL_STK_LIST(stkRecordHeadFields, STKRECORDHEAD)),
  STK_APPEAR_HEAD_BYTES = stkPartBytes(KVL_STK_LIST(stkAppearHeadFields, STKAPPEARHEAD)),
  STK_APPEAR_PART_BYTES = stkPartBytes(KVL_STK_LIST(stkAppearPartFields, STKAPPEARPART)),
  STK_SHEET_BYTES = stkPartBytes(KVL_STK_LIST(stkSheetHeadFields, STKSHEETHEAD)),
  STK_PART_BYTES = stkPartBytes(KVL_STK_LIST(stkPartItemFields, STKPARTITEM)),
  STK_OFFSET_BYTES = stkPartBytes(KVL_STK_LIST(stkPair32Fields, STKPAIR32)),
  STK_HOLE_BYTES = stkPartBytes(KVL_STK_LIST(stkPair32Fields, STKPAIR32)),
  STK_SIDENAME_BYTES = stkPartBytes(KVL_STK_LIST(stkSideNameFields, STKSIDENAMES)),
  STK_CHAIN_BYTES = stkPartBytes(KVL_STK_LIST(stkChainItemFields, STKCHAINITEM)),
};
#define KVL_STK_AT(fn, R, m) stkFieldAt(KVL_STK_LIST(fn, R), &R::m)
// Appearance head and appearance part entry.
enum : uint32_t {
  AH_NAME = KVL_STK_AT(stkAppearHeadFields, STKAPPEARHEAD, name),
  AH_VALUE = KVL_STK_AT(stkAppearHeadFields, STKAPPEARHEAD, value),
  AH_ART = KVL_STK_AT(stkAppearHeadFields, STKAPPEARHEAD, art),
  AH_BLUE = KVL_STK_AT(stkAppearHeadFields, STKAPPEARHEAD, blue),
  AH_GREEN = KVL_STK_AT(stkAppearHeadFields, STKAPPEARHEAD, green),
  AH_RED = KVL_STK_AT(stkAppearHeadFields, STKAPPEARHEAD, red),
};
enum : uint32_t {
  AP_BLUE = KVL_STK_AT(stkAppearPartFields, STKAPPEARPART, blue),
  AP_GREEN = KVL_STK_AT(stkAppearPartFields, STKAPPEARPART, green),
  AP_RED = KVL_STK_AT(stkAppearPartFields, STKAPPEARPART, red),
  AP_ART = KVL_STK_AT(stkAppearPartFields, STKAPPEARPART, art),
};
// Sheet header.
enum : uint32_t {
  SH_DESC = KVL_STK_AT(stkSheetHeadFields, STKSHEETHEAD, description),
  SH_W = KVL_STK_AT(stkSheetHeadFields, STKSHEETHEAD, width),
  SH_H = KVL_STK_AT(stkSheetHeadFields, STKSHEETHEAD, height),
  SH_SHEETS = KVL_STK_AT(stkSheetHeadFields, STKSHEETHEAD, sheets),
  SH_SIDES = KVL_STK_AT(stkSheetHeadFields, STKSHEETHEAD, sides),
  SH_FRONT = KVL_STK_AT(stkSheetHeadFields, STKSHEETHEAD, front),
  SH_BACK = KVL_STK_AT(stkSheetHeadFields, STKSHEETHEAD, back),
  SH_FLAGS = KVL_STK_AT(stkSheetHeadFields, STKSHEETHEAD, flags),
};
// Part item.
enum : uint32_t {
  PI_BLOCK = KVL_STK_AT(stkPartItemFields, STKPARTITEM, block),
  PI_TYPE = KVL_STK_AT(stkPartItemFields, STKPARTITEM, type),
  PI_COLS = KVL_STK_AT(stkPartItemFields, STKPARTITEM, columns),
  PI_ROWS = KVL_STK_AT(stkPartItemFields, STKPARTITEM, rows),
  PI_OX = KVL_STK_AT(stkPartItemFields, STKPARTITEM, originX),
  PI_OY = KVL_STK_AT(stkPartItemFields, STKPARTITEM, originY),
  PI_SX = KVL_STK_AT(stkPartItemFields, STKPARTITEM, stepX),
  PI_SY = KVL_STK_AT(stkPartItemFields, STKPARTITEM, stepY),
  PI_MX = KVL_STK_AT(stkPartItemFields, STKPARTITEM, marginX),
  PI_MY = KVL_STK_AT(stkPartItemFields, STKPARTITEM, marginY),
  PI_W = KVL_STK_AT(stkPartItemFields, STKPARTITEM, width),
  PI_H = KVL_STK_AT(stkPartItemFields, STKPARTITEM, height),
  PI_CHAIN = KVL_STK_AT(stkPartItemFields, STKPARTITEM, chain),
  PI_FLAGS = KVL_STK_AT(stkPartItemFields, STKPARTITEM, flags),
};
// Offset entry, centre-hole entry, side names.
enum : uint32_t { OE_X = KVL_STK_AT(stkPair32Fields, STKPAIR32, a), OE_Y = KVL_STK_AT(stkPair32Fields, STKPAIR32, b) };
enum : uint32_t { HE_SIZE = KVL_STK_AT(stkPair32Fields, STKPAIR32, a), HE_BLEED = KVL_STK_AT(stkPair32Fields, STKPAIR32, b) };
enum : uint32_t {
  SN_FRONT = KVL_STK_AT(stkSideNameFields, STKSIDENAMES, front),
  SN_BACK = KVL_STK_AT(stkSideNameFields, STKSIDENAMES, back),
};
// Chained item.
enum : uint32_t {
  CI_FLAGS = KVL_STK_AT(stkChainItemFields, STKCHAINITEM, flags),
  CI_COLS = KVL_STK_AT(stkChainItemFields, STKCHAINITEM, columns),
  CI_ROWS = KVL_STK_AT(stkChainItemFields, STKCHAINITEM, rows),
  CI_OX = KVL_STK_AT(stkChainItemFields, STKCHAINITEM, originX),
  CI_OY = KVL_STK_AT(stkChainItemFields, STKCHAINITEM, originY),
  CI_SX = KVL_STK_AT(stkChainItemFields, STKCHAINITEM, stepX),
  CI_SY = KVL_STK_AT(stkChainItemFields, STKCHAINITEM, stepY),
  CI_NEXT = KVL_STK_AT(stkChainItemFields, STKCHAINITEM, next),
  CI_OWNER = KVL_STK_AT(stkChainItemFields, STKCHAINITEM, owner),
};
#undef KVL_STK_AT
#undef KVL_STK_LIST
// The stored sizes: a list that grows or shrinks a part fails here.
static_assert(STK_HEAD_BYTES == 12 && STK_APPEAR_HEAD_BYTES == 16 && STK_APPEAR_PART_BYTES == 8 &&
              STK_SHEET_BYTES == 22 && STK_PART_BYTES == 46 && STK_OFFSET_BYTES == 8 && STK_HOLE_BYTES == 8 &&
              STK_SIDENAME_BYTES == 4 && STK_CHAIN_BYTES == 28);

// Reads one whole part at p through its field list (the record's bounds
// were checked when the stock was loaded).
template <typename R>
inline R stkReadPart(const uint8_t* p, void (*fields)(gxle::Reader&, R&), uint32_t bytes) {
  R r{};
  gxle::Reader c(p, bytes);
  fields(c, r);
  return r;
}
inline STKAPPEARHEAD stkReadAppearHead(const uint8_t* p) {
  return stkReadPart(p, &stkAppearHeadFields<gxle::Reader, STKAPPEARHEAD>, STK_APPEAR_HEAD_BYTES);
}
inline STKAPPEARPART stkReadAppearPart(const uint8_t* p) {
  return stkReadPart(p, &stkAppearPartFields<gxle::Reader, STKAPPEARPART>, STK_APPEAR_PART_BYTES);
}
inline STKSHEETHEAD stkReadSheetHead(const uint8_t* p) {
  return stkReadPart(p, &stkSheetHeadFields<gxle::Reader, STKSHEETHEAD>, STK_SHEET_BYTES);
}
inline STKPAIR32 stkReadPair32(const uint8_t* p) {
  return stkReadPart(p, &stkPair32Fields<gxle::Reader, STKPAIR32>, STK_OFFSET_BYTES);
}
inline STKSIDENAMES stkReadSideNames(const uint8_t* p) {
  return stkReadPart(p, &stkSideNameFields<gxle::Reader, STKSIDENAMES>, STK_SIDENAME_BYTES);
}

// Reads one part item or chained item at p (the record's bounds were
// checked when the stock was loaded).
inline STKPARTITEM stkReadPartItem(const uint8_t* p) {
  STKPARTITEM r{};
  gxle::Reader c(p, STK_PART_BYTES);
  stkPartItemFields(c, r);
  return r;
}
inline STKCHAINITEM stkReadChainItem(const uint8_t* p) {
  STKCHAINITEM r{};
  gxle::Reader c(p, STK_CHAIN_BYTES);
  stkChainItemFields(c, r);
  return r;
}

// Head of an artwork block, STK_ART_HEAD_BYTES: the byte count of the
// records that follow it, the block flags (STK_ART_*), the record count.
// With STK_ART_EXTENDED a picture extension follows the records; its first
// 32-bit word counts its own bytes, that word included.
enum : uint32_t { STK_ART_EXTENSION_SIZE_BYTES = 4 };
enum : uint16_t {
  STK_ART_VARIABLE = 0x0080,  // each record is preceded by its kind data's byte count
  STK_ART_TENTHOUSANDTHS = 0x2000,  // coordinates in 1/10,000 of the label
  STK_ART_EXTENDED = 0x4000,
};
struct STKARTHEAD {
  uint16_t recordBytes;
  uint16_t flags;
  uint16_t count;
};
// The head's field list, for a gxle::Reader (or a Writer and a const head).
template <typename C, typename H>
constexpr void stkArtHeadFields(C& c, H& h) {
  c.u16(&h.recordBytes);
  c.u16(&h.flags);
  c.u16(&h.count);
}

// Artwork records. Every record starts with a common head (kind, record
// flags, the first point, and the second point for lines and arcs between
// points or the size for the other kinds); the kind data follows. In the
// variable form a 16-bit count of the kind data's bytes precedes the head.
enum : uint16_t {
  STK_ART_PICTURE = 1,
  STK_ART_RECTANGLE = 2,
  STK_ART_LINE = 3,
  STK_ART_ELLIPSE = 4,
  STK_ART_ARC_POINTS = 5,
  STK_ART_TEXT = 6,
  STK_ART_ARC_BOX = 7,
  STK_ART_LABEL_PICTURE = 8,
};
enum : uint32_t { STK_ART_VAR_LENGTH_BYTES = 2, STK_ART_COLOUR_BYTES = 4 };
struct STKARTRECORD {
  uint16_t kind;
  uint16_t flags;
  int32_t x, y;
  int32_t a, b;  // second point (kinds 3 and 5) or width and height
};
template <typename C, typename T>
constexpr void stkArtRecordFields(C& c, T& r) {
  c.u16(&r.kind);
  c.u16(&r.flags);
  c.i32(&r.x);
  c.i32(&r.y);
  c.i32(&r.a);
  c.i32(&r.b);
}
// Kind data of rectangles and ellipses (fill, then frame or outline) and of
// lines (the first colour alone).
struct STKARTSHAPE {
  uint8_t fill[STK_ART_COLOUR_BYTES];
  uint8_t frame[STK_ART_COLOUR_BYTES];
};
template <typename C, typename T>
constexpr void stkArtShapeFields(C& c, T& s) {
  c.bytes(s.fill, sizeof s.fill);
  c.bytes(s.frame, sizeof s.frame);
}
template <typename C, typename T>
constexpr void stkArtLineFields(C& c, T& s) {
  c.bytes(s.fill, sizeof s.fill);
}
// Kind data of both arc kinds: the pen colour and the quadrant code 0 to 3.
struct STKARTARC {
  uint8_t colour[STK_ART_COLOUR_BYTES];
  uint16_t quadrant;
};
template <typename C, typename T>
constexpr void stkArtArcFields(C& c, T& a) {
  c.bytes(a.colour, sizeof a.colour);
  c.skip(2);
  c.u16(&a.quadrant);
}
// Kind data of pictures (kinds 1 and 8). The fixed form has the file name
// first; the variable form has the numbers first and the NUL-terminated name
// after them.
enum : uint32_t { STK_ART_PICTURE_NAME_BYTES = 128 };
struct STKARTPICTURE {
  uint8_t name[STK_ART_PICTURE_NAME_BYTES];
  uint16_t flags;  // STK_ART_PIC_*
  uint32_t offset, length;
};
enum : uint16_t { STK_ART_PIC_OWN_FILE = 0x1, STK_ART_PIC_PASS_ON = 0x2, STK_ART_PIC_IN_BLOCK = 0x4 };
template <typename C, typename T>
constexpr void stkArtPictureNumberFields(C& c, T& p) {
  c.u16(&p.flags);
  c.u32(&p.offset);
  c.u32(&p.length);
}
template <typename C, typename T>
constexpr void stkArtPictureFields(C& c, T& p) {
  c.bytes(p.name, sizeof p.name);
  stkArtPictureNumberFields(c, p);
}
// Kind data of text. The fixed form holds the face name and the text in
// fixed fields; the variable form has text flags instead and the face name
// and the text (both NUL-terminated) after them.
enum : uint32_t { STK_ART_FACE_BYTES = 64, STK_ART_TEXT_BYTES = 128 };
struct STKARTTEXT {
  uint8_t colour[STK_ART_COLOUR_BYTES];
  uint8_t face[STK_ART_FACE_BYTES];
  uint16_t height;       // in the units of the coordinates
  uint16_t orientation;  // 0 none, 1 90, 2 180, 3 270 degrees
  uint8_t text[STK_ART_TEXT_BYTES];
  uint16_t textFlags;    // variable form only: STK_ART_TEXT_*
};
enum : uint16_t { STK_ART_TEXT_HEAVY = 0x1, STK_ART_TEXT_STYLE80 = 0x2 };
template <typename C, typename T>
constexpr void stkArtTextFields(C& c, T& t) {
  c.bytes(t.colour, sizeof t.colour);
  c.bytes(t.face, sizeof t.face);
  c.u16(&t.height);
  c.u16(&t.orientation);
  c.bytes(t.text, sizeof t.text);
}
template <typename C, typename T>
constexpr void stkArtTextVarFields(C& c, T& t) {
  c.bytes(t.colour, sizeof t.colour);
  c.u16(&t.height);
  c.u16(&t.orientation);
  c.u16(&t.textFlags);
}

// Sizes of the artwork parts, from their field lists. A fixed-form record is
// its head and its kind data; a kind without a size cannot be stepped over.
#define KVL_STK_LIST(fn, R) (&fn<StkFieldProbe, R>)
enum : uint32_t {
  STK_ART_HEAD_BYTES = stkPartBytes(KVL_STK_LIST(stkArtHeadFields, STKARTHEAD)),
  STK_ART_RECORD_HEAD_BYTES = stkPartBytes(KVL_STK_LIST(stkArtRecordFields, STKARTRECORD)),
  STK_ART_SHAPE_DATA_BYTES = stkPartBytes(KVL_STK_LIST(stkArtShapeFields, STKARTSHAPE)),
  STK_ART_LINE_DATA_BYTES = stkPartBytes(KVL_STK_LIST(stkArtLineFields, STKARTSHAPE)),
  STK_ART_ARC_DATA_BYTES = stkPartBytes(KVL_STK_LIST(stkArtArcFields, STKARTARC)),
  STK_ART_PICTURE_DATA_BYTES = stkPartBytes(KVL_STK_LIST(stkArtPictureFields, STKARTPICTURE)),
  STK_ART_PICTURE_VAR_BYTES = stkPartBytes(KVL_STK_LIST(stkArtPictureNumberFields, STKARTPICTURE)),
  STK_ART_TEXT_DATA_BYTES = stkPartBytes(KVL_STK_LIST(stkArtTextFields, STKARTTEXT)),
  STK_ART_TEXT_VAR_BYTES = stkPartBytes(KVL_STK_LIST(stkArtTextVarFields, STKARTTEXT)),
};
#undef KVL_STK_LIST
static_assert(STK_ART_HEAD_BYTES == 6 && STK_ART_RECORD_HEAD_BYTES == 20);
static_assert(STK_ART_RECORD_HEAD_BYTES + STK_ART_PICTURE_DATA_BYTES == 158);
static_assert(STK_ART_RECORD_HEAD_BYTES + STK_ART_SHAPE_DATA_BYTES == 28);
static_assert(STK_ART_RECORD_HEAD_BYTES + STK_ART_LINE_DATA_BYTES == 24);
static_assert(STK_ART_RECORD_HEAD_BYTES + STK_ART_ARC_DATA_BYTES == 28);
static_assert(STK_ART_RECORD_HEAD_BYTES + STK_ART_TEXT_DATA_BYTES == 220);
// Bytes a fixed-form record of `kind` takes, 0 for an unknown kind.
constexpr uint32_t stkArtFixedRecordBytes(uint16_t kind) {
  switch (kind) {
    case STK_ART_PICTURE: case STK_ART_LABEL_PICTURE: return STK_ART_RECORD_HEAD_BYTES + STK_ART_PICTURE_DATA_BYTES;
    case STK_ART_RECTANGLE: case STK_ART_ELLIPSE: return STK_ART_RECORD_HEAD_BYTES + STK_ART_SHAPE_DATA_BYTES;
    case STK_ART_LINE: return STK_ART_RECORD_HEAD_BYTES + STK_ART_LINE_DATA_BYTES;
    case STK_ART_ARC_POINTS: case STK_ART_ARC_BOX: return STK_ART_RECORD_HEAD_BYTES + STK_ART_ARC_DATA_BYTES;
    case STK_ART_TEXT: return STK_ART_RECORD_HEAD_BYTES + STK_ART_TEXT_DATA_BYTES;
    default: return 0;
  }
}

// The tables of a loaded record are kept as bytes in their stored layout;
// these pointers address them (null when absent).
struct LABELSTOCKSTR {
  uint32_t recordOffset;
  uint16_t appearances;  // A
  uint16_t parts;        // P
  uint16_t items;        // I
  uint16_t poolBytes;
  uint32_t bodyBytes;
  uint8_t* tables;
  uint32_t tableBytes;
  uint8_t* pool;
  uint32_t poolCapacity;
  uint8_t* attributes;  // pool start with sheet flag 0x200, else null
  uint32_t appearanceSize;
  uint8_t* appearance;       // first appearance record
  uint8_t* appearanceParts;  // its part entries
  uint8_t* sheet;
  uint8_t* partItems;
  uint8_t* offsets;
  uint8_t* holes;
  uint8_t* sideNames;
  uint8_t* chained;
  STKSTRLIST strings;
};


struct CUSTOMSTOCKITEM {
  GXCHAR blockName[128];
  GXCHAR typeName[128];
  GXCHAR frontName[128];
  GXCHAR backName[128];
  uint8_t red, green, blue;
  LABELARTREFSTR artwork;
  uint16_t blockKind;
  LABELPARTSTR geometry;
};

struct CUSTOMSTOCKATTR {
  GXCHAR name[64];
  GXCHAR value[128];
};

// The writer's input.
struct CUSTOMSTOCKSTR {
  GXCHAR name[384];
  uint32_t appearanceValue;
  uint8_t red, green, blue;
  LABELARTREFSTR sheetArtwork;
  SHEETLAYOUTSTR layout;
  CUSTOMSTOCKITEM items[STK_MAX_ITEMS];
  CUSTOMSTOCKATTR* attributes;  // global pool, freed by stkFreeCustomStock
  int32_t attributeCount;
};

// Field accessors over the stored tables (little-endian, any alignment).
uint16_t stkSheetFlags16(const LABELSTOCKSTR* s);  // low half of the sheet flags
uint32_t stkSheetFlags(const LABELSTOCKSTR* s);
uint32_t stkPageWidth(const LABELSTOCKSTR* s);
uint32_t stkPageHeight(const LABELSTOCKSTR* s);
uint16_t stkSidesPerLabel(const LABELSTOCKSTR* s);
uint8_t* stkPartItem(const LABELSTOCKSTR* s, int32_t part);
uint32_t stkPartFlags(const LABELSTOCKSTR* s, int32_t part);
const GXCHAR* stkPartBlockName(LABELSTOCKSTR* s, int32_t part);
const GXCHAR* stkPartTypeName(LABELSTOCKSTR* s, int32_t part);
const GXCHAR* stkAppearanceName(LABELSTOCKSTR* s, int32_t appearance);

int32_t stkLoadStock(LAYOUTSETSTR* set, LABELSTOCKFILESTR* file, const LABELSTOCKLOCSTR* loc, LABELSTOCKSTR* out);
// Reads a record from an open stream at its current position.
int32_t stkLoadStockFrom(GXFILE stream, LABELSTOCKSTR* out);
void stkFreeStock(LABELSTOCKSTR* s);
const GXCHAR* stkGetString(LABELSTOCKSTR* s, uint32_t offset);
const GXCHAR* stkGetStringAt(LABELSTOCKSTR* s, const uint8_t* p);
const GXCHAR* stkGetAttribute(LABELSTOCKSTR* s, const GXCHAR* name, const GXCHAR* def);
int32_t stkIsQuickStart(LABELSTOCKSTR* s);
void stkStockCentreHole(const LABELSTOCKSTR* s, int32_t part, int32_t* size, int32_t* bleed);
int32_t stkSetArtRef(LABELARTREFSTR* ref, LABELSTOCKFILESTR* file, uint32_t packed);
int32_t stkApplyPartSelection(LABELSTOCKSTR* s, int32_t selection);
int32_t stkSwapParts(LABELSTOCKSTR* s, int32_t a, int32_t b);

int32_t stkWriteStock(const CUSTOMSTOCKSTR* stock, GXMEMBLOCK* block, GXFILE file, int32_t embeddedId);
uint32_t stkWriteStockToFile(const CUSTOMSTOCKSTR* stock, GXFILE file);
int32_t stkWriteStockToBlock(GXMEMBLOCK* block, const CUSTOMSTOCKSTR* stock, int32_t embeddedId);
int32_t stkAddAttribute(CUSTOMSTOCKSTR* stock, const GXCHAR* name, const GXCHAR* value);
void stkFreeCustomStock(CUSTOMSTOCKSTR* stock);
// Fills a stock description from layout n of a layout set: its sheet, and
// per block definition its geometry, names, colour and artwork (attributes
// copied; free it with stkFreeCustomStock). A layout without parts gives
// one empty part. 1 or 0.
int32_t stkLayoutCustomStock(LAYOUTSETSTR* set, int32_t n, CUSTOMSTOCKSTR* stock);
// A loaded stock record made from layout n's own geometry, for a layout
// that names no stock: its parts are the layout's block definitions in
// order. The record carries no artwork (the layout's own stays with the
// layout). Freed with stkFreeStock; 1, or 0 with nothing kept.
int32_t stkLayoutStockRecord(LAYOUTSETSTR* set, int32_t n, LABELSTOCKSTR* out);
int32_t stkWriteArtRefs(GXMEMBLOCK* block, LABELSTOCKFILESTR* file, const LABELSTOCKSTR* s, int32_t embeddedId);
// Size of the artwork block a reference names (header checked against its
// source), 0 when it cannot be read.
uint32_t stkArtBlockSize(const LABELARTREFSTR* ref);

void stkFormatUniqueBlockName(GXCHAR* buffer, int32_t part);
int32_t stkIsUniqueBlockName(const GXCHAR* name);

// ---------------------------------------------------------------------------
// Stock references and locations.

enum { STK_REF_CHARS = 262 };

int32_t stkParseRef(const GXCHAR* text, GXCHAR* path, int32_t* idOrOffset, int32_t* selection, int32_t* embeddedId);
LABELSTOCKLOCSTR* stkResolveRef(LAYOUTSETSTR* set, LABELSTOCKFILESTR** file, const GXCHAR* text);
LABELSTOCKLOCSTR* stkMakeFileLoc(LABELSTOCKFILESTR** file, const GXCHAR* path, uint32_t offset, uint32_t key);
LABELSTOCKLOCSTR* stkMakeSelectionLoc(LABELSTOCKLOCSTR* entry, int32_t selection);
int32_t stkReleaseLoc(LABELSTOCKLOCSTR* loc);
int32_t stkIsEmbeddedRef(const GXCHAR* text);
int32_t stkRefCatalogueId(const GXCHAR* text);
int32_t stkFormatCatalogueRef(GXCHAR* buffer, int32_t length, int32_t id, int32_t selection);
int32_t stkFormatPathRef(GXCHAR* buffer, int32_t length, const GXCHAR* path);
int32_t stkFormatEmbeddedRef(GXCHAR* buffer, int32_t length, int32_t id, int32_t n);
int32_t stkStockName(LAYOUTSETSTR* set, const GXCHAR* text, GXCHAR* buffer, int32_t length);
// The name of the first part of the stock a reference names (empty when it
// cannot be resolved or loaded). 1 when a name was found, else 0.
int32_t stkStockFirstName(LAYOUTSETSTR* set, const GXCHAR* text, GXCHAR* buffer, int32_t length);
// The location of a catalogue entry's stock (file record out, null when
// there is none): kind 0 resolves the entry's stock reference, kinds 1 and
// 2 name the template file and the offset of its stock, kind 6 names the
// stock file with the alias's value as key. Null for other kinds, for no
// entry and for an entry whose texts are missing from its catalogue.
LABELSTOCKLOCSTR* stkLocateCatalogueEntry(const CATENTRYSTR* entry, LABELSTOCKFILESTR** file);
// The stock reference text of a catalogue entry: kind 7 (an embedded stock's
// entry) its embedded reference, kinds 1 and 2 "$" and the template's path,
// kinds 0 and 6 the entry's name through catCataloguePath. 1, or 0 (an
// empty buffer) for other kinds and missing texts.
int32_t stkFormatEntryRef(const CATENTRYSTR* entry, GXCHAR* buffer, int32_t length);

// One-stock files (docProbeStockFile, a service of the document store).
#include "doc/services.h"

// ---------------------------------------------------------------------------
// Embedded stocks.

EMBEDDEDSTOCKSTR* stkFindEmbeddedStock(LAYOUTSETSTR* set, const GXCHAR* text);
int32_t stkHasEmbeddedStock(LAYOUTSETSTR* set, const GXCHAR* text);
int32_t stkEmbeddedStockVariant(LAYOUTSETSTR* set, const GXCHAR* text);
const GXCHAR* stkEmbeddedStockName(LAYOUTSETSTR* set, const GXCHAR* text);
int32_t stkEmbeddedStockInUse(LAYOUTSETSTR* set, int32_t id);
GXMEMBLOCK* stkEmbedStock(LAYOUTSETSTR* set, const GXCHAR* text, GXCHAR* newRef, int32_t newRefLength,
                          int32_t appearance, int32_t* idOut, int32_t custom);
// Frees every embedded stock of a layout set (memory blocks, file records,
// the array) when the layout set is freed.
void stkFreeEmbeddedStocks(LAYOUTSETSTR* set);
LABELSTOCKLOCSTR* stkMakeEmbeddedLoc(LAYOUTSETSTR* set, LABELSTOCKFILESTR** file, int32_t id, int32_t appearance);

// Adaptive designs and artwork: forgets the embedded-picture files made from
// the data of a released embedded stock.
void artForgetArtPictures(const void* embeddedData);
