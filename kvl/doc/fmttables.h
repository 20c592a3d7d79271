// The entry records of the document's format tables: border lines, shades,
// paragraph formats and styles, character styles, borders, cell borders,
// bullets, tab lists, page formats, character formats, fonts, section
// formats and the frame-attribute record, with their flag constants and the
// defaults of new lines and shades.
//
// Tables live in DOCUMENTSTR (doc/document.h): an array from the document's
// first pool and a 32-bit count.
#pragma once

#include <cstdint>

#include "doc/document.h"

// Mixed marks of summary records.
enum : uint16_t { FMT_MIXED16 = 0x8000 };
enum : uint8_t { FMT_MIXED8 = 255, FMT_MIXED_LINEKIND = 3 };

// One line: kind 0 none, 1 single, 2 double (3 mixed in summaries), colour
// index (255 mixed), three widths in 1/1200 inch (0x8000 mixed).
struct BORDERLINESTR {
  uint8_t kind;
  uint8_t color;
  uint16_t width[3];
};

// A shade: kind 0 none, 1 solid (first value), 240 and above blends (both
// values), others use the second value. 255 marks a mixed byte.
struct SHADESTR {
  uint8_t reserved;
  uint8_t kind;
  uint8_t value1;
  uint8_t value2;
  uint8_t color1;
  uint8_t color2;
};

// Paragraph format (28 bytes on disk). Bit 15 of flags marks a free slot.
struct PARAFMTSTR {
  uint16_t flags;
  uint8_t mixed;   // summaries: mixed bits of the flag groups
  uint8_t value;   // takes part in style differences
  int16_t values[6];  // values[5] is the line spacing in percent
  uint16_t style;
  uint16_t charFormat;
  uint16_t tabList;
  uint16_t bullet;
  uint16_t valueWord;
  uint16_t border;
};

// Named paragraph style (66 bytes on disk).
struct PARASTYLESTR {
  char16_t name[24];
  uint16_t baseStyle;
  uint16_t nextStyle;
  uint16_t valueWord;
  uint16_t flags;  // 0x2000 deleted, 0x4000 new definition, 0x8000 transient
  uint16_t paraFormat;
  uint32_t paraMask;
  uint32_t charMask;
};

enum : uint16_t { STYLE_DELETED = 0x2000, STYLE_NEWDEF = 0x4000, STYLE_HIDDEN = 0x4000, STYLE_MARK = 0x8000 };

// Named character style (62 bytes on disk).
struct CHARSTYLESTR {
  char16_t name[24];
  int16_t baseStyle;       // a style based on nothing names itself
  uint16_t shortcut;       // see docEncodeStyleKey
  uint16_t flags;          // 0x2000 deleted, 0x4000 hidden, 0x8000 transient
  uint16_t charFormat;
  uint16_t relativeSize;   // percent of the base style's size; 0 absolute
  uint32_t mask;           // difference mask against the base style
};

// Paragraph border (58 bytes on disk).
struct BORDERSTR {
  BORDERLINESTR outline;
  BORDERLINESTR sides[4];
  uint16_t sideWord;
  uint16_t distances[4];  // 0x8000 mixed
  SHADESTR shade;
  uint8_t shadeChoice;    // 1-based; 0 in summaries means mixed
  uint8_t flags;          // bit 7 free, bit 1 mixed (summaries), bit 0 switch
};

// Border of table cells and frames (40 bytes on disk).
struct CELLBORDERSTR {
  BORDERLINESTR sides[4];
  uint16_t freeWord;  // non-zero: free slot
  SHADESTR shade;
};

// Bullet or numbering (14 bytes on disk). Bit 7 of kind marks a free slot.
struct BULLETSTR {
  uint16_t kind;        // 1 none, 2 and 3 numbering, 4 bullet
  uint16_t value2;      // kinds 2 and 3
  uint16_t value4;
  uint16_t value6;
  uint16_t color;
  uint16_t value10;     // kind 4
  uint16_t charFormat;  // kind 4
};

// One tab stop and a list of them.
struct TABSTOPSTR {
  uint8_t kind;
  uint8_t leader;
  int16_t position;
};
struct TABLISTSTR {
  int16_t count;             // negative (bit 15): free table entry
  uint16_t defaultDistance;  // 0x8000 mixed
  TABSTOPSTR* stops;         // separate block of the document's pool
};

// Page format. Bit 15 of flags marks a free slot; the low two bits are the
// odd or even start.
struct PAGEFMTSTR {
  int32_t measures[4];
  uint16_t oddEvenOffset;
  uint16_t value;
  PAGESTR* masterPages;
  int32_t masterCount;
  uint16_t values[3];
  uint32_t flags;
  int32_t layoutPage;  // -1 after reading
  int32_t extra[4];
};

// Lines and shades of new records.
inline void winInitLineSpecs(BORDERLINESTR* lines, int32_t n) {
  for (int32_t i = 0; lines && i < n; ++i) lines[i] = BORDERLINESTR{0, 0, {17, 33, 50}};
}
inline void winInitShadeSpec(SHADESTR* shade) {
  if (shade) *shade = SHADESTR{0, 0, 100, 100, 0, 7};
}

// A character format (18 bytes on disk). Byte 17 = 255 marks a free slot.
struct CHARFMTSTR {
  int16_t style;
  int16_t font;
  int16_t size;
  int16_t value;
  uint16_t attributes;
  uint8_t mixed;
  uint8_t smallCaps;
  uint8_t color;
  uint8_t spacing;   // 50 normal
  uint8_t pitch;     // 50 normal
  uint8_t superSize;
  int8_t offset;     // baseline offset in percent
  uint8_t freeMark;  // 255 free; else a screen-font cache hint
};

// A font entry (62 bytes on disk): face name, flag byte (bit 7 free slot),
// kind byte.
struct DOCFONTSTR {
  char16_t face[30];
  uint8_t flags;
  uint8_t kind;
};

// CHARFMTSTR fields: style, font, size (design units), value (kept and
// compared, not used for fonts), attributes (CF_* bits; bits 13-15 never
// set in the table), mixed (CFM_* marks of summaries), smallCaps
// (percentage handed to the font; 0 none), color, spacing and pitch (50
// normal), superSize (size of raised/lowered text in percent; 255 mixed),
// offset (baseline offset in percent; 127 mixed), freeMark (255 free slot;
// else a screen-font cache hint).
enum : uint16_t {
  CF_WEIGHT = 0x000F,
  CF_UNDERLINE = 0x0030,
  CF_DOUBLE = 0x0040,
  CF_ITALIC = 0x0080,
  CF_CAPS = 0x0200,
  CF_STRIKE = 0x0800,
  CF_TABLE_BITS = 0x1FFF,  // bits kept in the table
};
enum : uint8_t {
  CFM_WEIGHT = 1,
  CFM_UNDERLINE = 2,
  CFM_ITALIC = 4,
  CFM_STRIKE = 8,
  CFM_CAPS = 16,
  CFM_DOUBLE = 64,
};
enum : uint8_t { CHARFMT_FREE = 255, CHARFMT_MIXED_BYTE = 255 };
enum : int8_t { CHARFMT_MIXED_OFFSET = 127 };

enum : int { DOCFONT_FACE_UNITS = 30, DOCFONT_BYTES = 62 };
enum : uint8_t { DOCFONT_FREE = 0x80, DOCFONT_KIND_BITS = 0x07 };

// The frame-attribute record of text frames and circular text.
struct FRAMEATTRSTR {
  uint16_t flags;
  SHADESTR shade1;
  SHADESTR shade2;
  uint16_t values[4];
  uint16_t trailing[2];  // not in the packed form
};

// Section formats: how the text of a story is set in columns; a paragraph
// that starts a section refers to an entry by index.
// Section flag bits.
enum : uint16_t {
  SECT_RESTART = 0x0001,       // outline numbering starts again
  SECT_RESTART_MIXED = 0x0002,
  SECT_NEWPAGE = 0x0004,       // starts on a new page
  SECT_NEWPAGE_MIXED = 0x0008,
  SECT_BALANCED = 0x0010,      // balanced columns ("Auto" height)
  SECT_HEIGHT_MIXED = 0x0020,
  SECT_MIRRORED = 0x0040,      // mirrored alignment, two columns only
  SECT_SECOND_RIGHT = 0x0100,  // with SECT_MIRRORED: column 1 right-aligned
  SECT_FREE = 0x8000,
};

enum : int16_t { SECT_PAGE_HEIGHT = 0x7FFF };

struct SECTIONFMTSTR {
  uint16_t flags;
  uint16_t number;   // running number of the section in its story
  int16_t columns;   // 0x8000 mixed
  int16_t gap;       // design units; 0x8000 mixed
  int16_t height;    // 0x7FFF page height; 0x8000 mixed or not yet known
  uint16_t word;
  int16_t setTop;    // top of the current column set
  BORDERLINESTR separator;
};
