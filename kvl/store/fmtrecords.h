// Body records of the format tables: fonts (type 0), character formats (1),
// paragraph formats (2), character styles (3), paragraph styles (5), tab
// lists (6), bullets (7), paragraph borders (8), section formats (12), cell
// borders (23) and colours (27), with the forms of older bodies and the
// older shade forms.
//
// Every record is an array of entries written and read field by field,
// little-endian. A writer (document, stream) returns the entry count, 0
// after a failed write; a reader (document, count, stream) returns 1 or 0.
// The reading form follows the body version the document holds (bodyMajor,
// bodyMinor, bodyEncoding). A reader builds the new table aside and installs
// it only when the whole record was read, so a refused record leaves the
// table as it was.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gxmemman/stream.h"
#include "doc/document.h"
#include "doc/fmttables.h"
#include "text/fmttables.h"
#include "text/charfmt.h"
#include "text/colorremap.h"

struct GXCOLORTAB;

// Entry sizes of the current forms.
inline constexpr uint32_t FMT_FONT_SIZE = 62;
inline constexpr uint32_t FMT_CHARFMT_SIZE = 18;
inline constexpr uint32_t FMT_PARAFMT_SIZE = 28;
inline constexpr uint32_t FMT_CHARSTYLE_SIZE = 62;
inline constexpr uint32_t FMT_PARASTYLE_SIZE = 66;
inline constexpr uint32_t FMT_BULLET_SIZE = 14;
inline constexpr uint32_t FMT_BORDER_SIZE = 58;
inline constexpr uint32_t FMT_SECTION_SIZE = 28;
inline constexpr uint32_t FMT_CELLBORDER_SIZE = 40;
// The cell border of the older bodies that pack the shade into 4 bytes:
// four lines, the free word, the shade (read only).
inline constexpr uint32_t FMT_CELLBORDER_PACKED_SIZE = 38;
inline constexpr uint32_t FMT_COLOR_SIZE = 66;
// The same in an 8-bit body (names stored in bytes); colours of the oldest
// bodies have the 8-bit size too.
inline constexpr uint32_t FMT_FONT_SIZE_ANSI = 32;
inline constexpr uint32_t FMT_CHARSTYLE_SIZE_ANSI = 38;
inline constexpr uint32_t FMT_PARASTYLE_SIZE_ANSI = 42;
inline constexpr uint32_t FMT_COLOR_SIZE_ANSI = 36;

// Record writers.
int32_t docWriteFontRecord(DOCUMENTSTR* document, GXFILE stream);
int32_t docWriteCharFormatRecord(DOCUMENTSTR* document, GXFILE stream);
int32_t docWriteParaFormatRecord(DOCUMENTSTR* document, GXFILE stream);
int32_t docWriteCharStyleRecord(DOCUMENTSTR* document, GXFILE stream);
int32_t docWriteParaStyleRecord(DOCUMENTSTR* document, GXFILE stream);
int32_t docWriteTabListRecord(DOCUMENTSTR* document, GXFILE stream);
int32_t docWriteBulletRecord(DOCUMENTSTR* document, GXFILE stream);
int32_t docWriteBorderRecord(DOCUMENTSTR* document, GXFILE stream);
int32_t docWriteSectionFormatRecord(DOCUMENTSTR* document, GXFILE stream);
int32_t docWriteCellBorderRecord(DOCUMENTSTR* document, GXFILE stream);
int32_t docWriteColorRecord(DOCUMENTSTR* document, GXFILE stream);
int32_t docWritePageFormatRecord(DOCUMENTSTR* document, GXFILE stream);
// Frees pages read so far (their object chains with them) when a reader
// gives up: nothing else holds their objects yet.
void docFreeReadPages(DOCUMENTSTR* document, PAGESTR* pages, int32_t count);
int32_t docWritePageRecord(DOCUMENTSTR* document, GXFILE stream);

// Record readers.
int32_t docReadFontRecord(DOCUMENTSTR* document, int32_t count, GXFILE stream);
int32_t docReadCharFormatRecord(DOCUMENTSTR* document, int32_t count, GXFILE stream);
int32_t docReadParaFormatRecord(DOCUMENTSTR* document, int32_t count, GXFILE stream);
int32_t docReadCharStyleRecord(DOCUMENTSTR* document, int32_t count, GXFILE stream);
int32_t docReadParaStyleRecord(DOCUMENTSTR* document, int32_t count, GXFILE stream);
int32_t docReadTabListRecord(DOCUMENTSTR* document, int32_t count, GXFILE stream);
int32_t docReadBulletRecord(DOCUMENTSTR* document, int32_t count, GXFILE stream);
int32_t docReadBorderRecord(DOCUMENTSTR* document, int32_t count, GXFILE stream);
int32_t docReadSectionFormatRecord(DOCUMENTSTR* document, int32_t count, GXFILE stream);
int32_t docReadCellBorderRecord(DOCUMENTSTR* document, int32_t count, GXFILE stream);
int32_t docReadColorRecord(DOCUMENTSTR* document, int32_t count, GXFILE stream);
// The page formats with their master pages, and the pages of the main flow
// (which replace the document's page array); `path` is the file being read.
int32_t docReadPageFormatRecord(DOCUMENTSTR* document, int32_t count, GXFILE stream, const char16_t* path);
int32_t docReadPageRecord(DOCUMENTSTR* document, int32_t count, GXFILE stream, const char16_t* path);
// Gives every object of a master page the master-page bit and a page of
// the main flow that shows that master page (the stored page when it does,
// else the first such page, else -1 while no page shows it). The page
// readers call it once the formats or the pages change.
void docSettleMasterObjects(DOCUMENTSTR* document);

// The byte forms of a shade and a border line, used by every record that
// holds one (formats, objects, frame attributes, frame defaults).
void docPutShade(gxle::Writer& w, const SHADESTR& shade);
bool docGetShade(gxle::Reader& r, SHADESTR* shade);
void docPutLine(gxle::Writer& w, const BORDERLINESTR& line);
bool docGetLine(gxle::Reader& r, BORDERLINESTR* line);
// The sides of a border read from a body of major below 2, or of major 2
// with minor above 77: where the minor is also above 83 (or the major below
// 2), every side takes the colour in the low byte of the word after the
// sides, and that byte becomes 0; then a double first or third side has its
// first and third widths swapped. Other bodies: unchanged.
void docConvertOldBorderSides(const DOCUMENTSTR* document, BORDERLINESTR sides[4], uint16_t* sideWord);
// The packed 4-byte shade of older bodies.
SHADESTR docUnpackShade4(const uint8_t packed[4]);
// The packed 2-byte shade of older bodies.
SHADESTR docConvertPackedShade(const uint8_t packed[2]);
// A solid shade below full strength becomes a solid shade of the blended
// colour (entered into the document's colour table). 0 when the colour
// cannot be added.
int32_t docConvertShade(DOCUMENTSTR* document, SHADESTR* shade);

// Byte I/O of the document sections: 1, or 0 after the read error (2093) or
// write error (2001) message was shown. n = 0 succeeds.
int32_t docReadBytes(GXFILE stream, void* buffer, uint32_t n);
int32_t docWriteBytes(GXFILE stream, const void* buffer, uint32_t n);
// Two 16-bit words kept in the versioned block `id` (of `version`) that
// the document writer runs behind a record. Written through the block (a
// stream without one takes nothing); read back 1, or 0 with the words
// unchanged when the block holds none.
void docWriteBlockWords(GXFILE stream, int32_t id, int32_t version, uint16_t first, uint16_t second);
int32_t docReadBlockWords(GXFILE stream, int32_t id, int32_t version, uint16_t* first, uint16_t* second);
// n + 1 words of the document's pool: n, then n values read from the
// stream; null on failure.
uint16_t* docReadWordList(DOCUMENTSTR* document, int32_t n, GXFILE stream);
