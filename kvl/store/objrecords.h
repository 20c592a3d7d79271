// Object records of the document body: the common framing (marker byte and
// 24-byte object head), the type records of tables with their cell grids,
// lines, rectangles, ellipses and groups with their anchoring rules, the
// record sizes of older body versions, and the colour marks that writing an
// object leaves on the document's tables.
//
// Every record is written and read field by field. Readers take the body
// version being read (docGetBodyVersion); every count, index and nesting
// depth read from a file is checked, and a failing record shows message
// 2093 (or 2094 for an invalid table), frees what it built and gives null.
#pragma once

#include <cstdint>

#include "gxmemman/stream.h"
#include "store/docfile.h"
#include "store/pageobjects.h"

struct DOCUMENTSTR;
struct OBJECTSTR;
struct PAGESTR;
struct TABLEGRIDSTR;
struct BORDERLINESTR;
struct SHADESTR;
struct CELLBORDERSTR;
struct BORDERSTR;
struct SECTIONFMTSTR;
struct GXPICSTR;

// The object head as stored (twelve 16-bit values).
struct OBJHEADSTR {
  uint16_t type;
  uint16_t flags;
  int16_t x, y, width, height;
  int16_t page;
  int16_t value;  // the field number
  uint16_t design;
  uint16_t block;
  uint16_t secondFlags;
  uint16_t layout;
};

enum : uint32_t {
  OBJ_HEAD_BYTES = 24,
  OBJ_TABLE_BYTES = 16,
  OBJ_LINE_BYTES = 4,
  OBJ_RECT_BYTES = 32,
  OBJ_ELLIPSE_BYTES = 28,
  OBJ_GROUP_BYTES = 24,
  OBJ_ANCHOR_BYTES = 26,
  OBJ_GRID_HEAD_BYTES = 6,
  OBJ_ROW_BYTES = 18,
  OBJ_CELL_BYTES = 18,
  OBJ_FVB_ID = 4097,
};

// The deepest nesting of grids inside grids that the reader accepts is
// OBJ_MAX_GRID_NESTING (doc/tablegrid.h).

// Messages: a damaged record and a failed write show the store's
// DOC_MSG_READ_ERROR and DOC_MSG_WRITE_ERROR (store/docfile.h); an invalid
// table shows this one.
inline constexpr uint32_t OBJ_MSG_INVALID_TABLE = 2094;
// An object whose values its record cannot hold (a position or size beyond
// 16 bits, a group of more than 0x7FFF members, nesting deeper than the
// reader accepts) is not written: the write shows this message, not the
// write error, and writes nothing of the record that would hold it.
inline constexpr uint32_t OBJ_MSG_OUT_OF_RANGE = 2003;

// Tables are the one object whose height may pass the head's 16 bits (an
// inline table's rows stand in the text, 1,000 of them if the user makes
// them): the head then holds OBJ_HEAD_TALL, the largest height it can,
// and the reader takes the height from the stored rows (the top and bottom
// margins plus every row of the first grid), never less than
// OBJ_HEAD_TALL. Files that hold OBJ_HEAD_TALL for a table read as
// before wherever their rows add up to no more.
inline constexpr int32_t OBJ_HEAD_TALL = 0x7FFF;

// Body-version rules of the object records. (M, m) is the body version.
bool docObjReadsMarker(int32_t major, int32_t minor);
uint32_t docObjHeadSize(int32_t major, int32_t minor);
// Bytes of the type record of a type in a body of that version; 0 for a
// type without a record of this framing (9 and unknown types).
uint32_t docObjRecordSize(uint8_t type, int32_t major, int32_t minor);

// ---------------------------------------------------------------------------
// Writing: 1, or 0 after message 2001 (or OBJ_MSG_OUT_OF_RANGE).

// Whether the records of an object (and of its members, cells and nested
// grids) can hold its values; docWriteObject refuses one that cannot.
// Callers check their objects before they write the record that holds
// them, so that a refusal leaves no part of that record behind.
bool docObjectFits(const OBJECTSTR* object);
// The same for every object of a chain; shows OBJ_MSG_OUT_OF_RANGE and
// gives false at the first that does not fit.
bool docObjectChainFits(const OBJECTSTR* first);

int32_t docWriteObjectChain(DOCUMENTSTR* document, OBJECTSTR* first, GXFILE stream);
int32_t docWriteObject(DOCUMENTSTR* document, OBJECTSTR* object, GXFILE stream);
int32_t docWriteObjectHead(const OBJHEADSTR* head, GXFILE stream, int32_t marker);
int32_t docWriteTableRecord(DOCUMENTSTR* document, const OBJHEADSTR* head, OBJECTSTR* object,
                            GXFILE stream);
int32_t docWriteCellGrid(DOCUMENTSTR* document, TABLEGRIDSTR* grid, GXFILE stream);
int32_t docWriteLineRecord(DOCUMENTSTR* document, const OBJHEADSTR* head, OBJECTSTR* object,
                           GXFILE stream);
int32_t docWriteRectRecord(DOCUMENTSTR* document, const OBJHEADSTR* head, OBJECTSTR* object,
                           GXFILE stream);
int32_t docWriteEllipseRecord(DOCUMENTSTR* document, const OBJHEADSTR* head, OBJECTSTR* object,
                              GXFILE stream);
int32_t docWriteGroupRecord(DOCUMENTSTR* document, const OBJHEADSTR* head, OBJECTSTR* object,
                            GXFILE stream);
int32_t docWriteGroupAnchors(DOCUMENTSTR* document, OBJECTSTR* group, GXFILE stream);
// The stored head of an object (a table taller than OBJ_HEAD_TALL is
// given that height).
void docBuildObjectHead(const OBJECTSTR* object, OBJHEADSTR* head);

// ---------------------------------------------------------------------------
// Reading: the new object (from the document's pool) or null.

// Reads one object and, when a page is given, appends it at the end of the
// page's list.
OBJECTSTR* docReadPageObject(DOCUMENTSTR* document, PAGESTR* page, GXFILE stream, GXCSTR path);
OBJECTSTR* docReadObject(DOCUMENTSTR* document, GXFILE stream, GXCSTR path);
OBJECTSTR* docReadTableRecord(DOCUMENTSTR* document, OBJHEADSTR* head, GXFILE stream,
                              GXCSTR path);
// The height a table read with OBJ_HEAD_TALL in its head takes: its top
// and bottom margins and the rows of its first grid, at least
// OBJ_HEAD_TALL and at most INT32_MAX.
int32_t docTallTableHeight(const OBJECTSTR* table);
// Reads a cell grid owned by `owner` (ownerKind 1 a table, 2 a parent grid)
// at x with width; depth counts the grids around it.
TABLEGRIDSTR* docReadCellGrid(DOCUMENTSTR* document, GXFILE stream, GXCSTR path,
                              int32_t ownerKind, void* owner, int32_t x, int32_t width,
                              int32_t depth);
OBJECTSTR* docReadLineRecord(DOCUMENTSTR* document, OBJHEADSTR* head, GXFILE stream, GXCSTR path);
OBJECTSTR* docReadRectRecord(DOCUMENTSTR* document, OBJHEADSTR* head, GXFILE stream, GXCSTR path);
OBJECTSTR* docReadEllipseRecord(DOCUMENTSTR* document, OBJHEADSTR* head, GXFILE stream,
                                GXCSTR path);
OBJECTSTR* docReadGroupRecord(DOCUMENTSTR* document, OBJHEADSTR* head, GXFILE stream,
                              GXCSTR path);
// Reads n anchoring rules into a new array, or null (message shown).
void* docReadGroupAnchors(DOCUMENTSTR* document, int32_t n, GXFILE stream);

// ---------------------------------------------------------------------------
// Types with texts, pictures and OLE data.

// Reads a text of n units in the body's encoding into a buffer of n + 1
// units (terminated). 1 or 0 (message shown).
int32_t docReadObjectText(DOCUMENTSTR* document, GXFILE stream, char16_t* buffer, uint32_t n);
// Rewrites the old field references of a text from bodies before 7.0; the
// text (a pool block) may move. Null, the text freed, when memory runs out.
char16_t* docConvertLegacyFieldMarks(DOCUMENTSTR* document, char16_t* text);

int32_t docWritePictureRecord(DOCUMENTSTR* document, const OBJHEADSTR* head, OBJECTSTR* picture,
                              GXFILE stream);
OBJECTSTR* docReadPictureRecord(DOCUMENTSTR* document, OBJHEADSTR* head, GXFILE stream,
                                GXCSTR path);
// Loads a picture or leaves it as it is: 1, -1 when it was loaded from a
// file the user chose, 0 when the user cancelled the read.
int32_t docResolvePicture(DOCUMENTSTR* document, GXFILE stream, GXPICSTR* picture, GXCSTR path,
                             int32_t missingFile);
// Save state of the pictures: cleared before a body is written; after a
// successful save every embedded picture is bound to the new file (or to
// a temporary copy of data the save did not write).
void docClearPictureSaveState(DOCUMENTSTR* document);
int32_t docRebasePictureLinks(DOCUMENTSTR* document, GXCSTR newPath);
int32_t docWriteOleRecord(DOCUMENTSTR* document, const OBJHEADSTR* head, OBJECTSTR* object,
                          GXFILE stream);
OBJECTSTR* docReadOleRecord(DOCUMENTSTR* document, OBJHEADSTR* head, GXFILE stream);

// ---------------------------------------------------------------------------
// Colour marks: the entries the records name are marked used.

void docMarkColorUsed(DOCUMENTSTR* document, const uint8_t* indexes, int32_t n);
void docMarkShadeColors(DOCUMENTSTR* document, const SHADESTR* shades, int32_t n);
void docMarkLineColors(DOCUMENTSTR* document, const BORDERLINESTR* lines, int32_t n);
void docMarkSideColors(DOCUMENTSTR* document, const BORDERLINESTR* sides);
void docMarkCellBorderColors(DOCUMENTSTR* document, const CELLBORDERSTR* borders, int32_t n);
