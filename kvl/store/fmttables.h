// The document's format tables: the entry records the document store owns,
// find-or-add of each table, the free marks written with a document, summary
// records of the property dialogs and the style shortcut keys.
//
// Tables live in DOCUMENTSTR (kvl/windows/docwin.h): an array from the
// document's first pool and a 32-bit count. Entries are never edited in
// place; a changed record is interned again and the new index used. Indexes
// stay valid for the life of the document (tables never shrink).
#pragma once

#include <cstdint>

#include "windows/docwin.h"

struct GXGENDIALOGSTR;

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
void winInitLineSpecs(BORDERLINESTR* lines, int32_t n);
void winInitShadeSpec(SHADESTR* shade);

// Find-or-add: index of the entry, or -1 when memory runs out.
int32_t docInternParaFormat(DOCUMENTSTR* document, const PARAFMTSTR* record, int32_t hint);
int32_t docInternBorder(DOCUMENTSTR* document, const BORDERSTR* record);
int32_t docInternCellBorder(DOCUMENTSTR* document, const CELLBORDERSTR* record);
int32_t docInternBullet(DOCUMENTSTR* document, const BULLETSTR* record);
int32_t docAddPageFormat(DOCUMENTSTR* document, const PAGEFMTSTR* record);
int32_t docStoreParaStyle(DOCUMENTSTR* document, const PARASTYLESTR* style);
int32_t docFindParaStyle(DOCUMENTSTR* document, const char16_t* name);
int32_t docParaStyleCount(DOCUMENTSTR* document);
int32_t docEqualParaFormat(const PARAFMTSTR* a, const PARAFMTSTR* b);
int32_t docEqualParaStyle(DOCUMENTSTR* document, const PARASTYLESTR* a, const PARASTYLESTR* b);
CHARSTYLESTR** docListCharStyles(DOCUMENTSTR* document, CHARSTYLESTR** array, int32_t* count);
// The paragraph difference mask of a style's format against its base's.
uint32_t docParaFormatMask(const PARAFMTSTR* format, const PARAFMTSTR* base);

// Changes applied to an entry: index of the interned result, or -1.
int32_t docApplyBorderChange(DOCUMENTSTR* document, int32_t index, const BORDERSTR* summary);
int32_t docChangeBullet(DOCUMENTSTR* document, int32_t index, const BULLETSTR* change);

// Summary operations.
void docMergeBorder(const BORDERSTR* border, BORDERSTR* summary);
uint32_t docMergeSideLineSpecs(const BORDERLINESTR* lines, BORDERLINESTR* summary);
void docMergeLineSpec(const BORDERLINESTR* line, BORDERLINESTR* summary);
void docMergeShadeSpec(const SHADESTR* shade, SHADESTR* summary);
void docMergeBullet(const BULLETSTR* bullet, BULLETSTR* summary);
void docSetLineSpecsMixed(BORDERLINESTR* lines, int32_t n);
void docSetSideLineSpecsMixed(BORDERLINESTR* lines);
void docSetShadeSpecMixed(SHADESTR* shade);
void docSetBorderMixed(BORDERSTR* border);
void docSetBulletMixed(BULLETSTR* bullet);
void docApplyLineSpecs(const BORDERLINESTR* summary, BORDERLINESTR* lines, int32_t n);
void docApplySideLineSpecs(const BORDERLINESTR* summary, BORDERLINESTR* lines);
void docApplyShadeSpec(const SHADESTR* summary, SHADESTR* shade);
int32_t docEqualLineMixed(const BORDERLINESTR* a, const BORDERLINESTR* b);
int32_t docEqualBytesMixed(const uint8_t* a, const uint8_t* b, int32_t n);
int32_t docEqualMixedWords(const uint16_t* a, const uint16_t* b, int32_t n);
int32_t docEqualShadeMixed(const SHADESTR* a, const SHADESTR* b);
int32_t docEqualBorderMixed(const BORDERSTR* a, const BORDERSTR* b);
void docResolveMixedParaFormat(PARAFMTSTR* summary, const PARAFMTSTR* concrete);
void docResolveMixedBullet(BULLETSTR* summary, const BULLETSTR* concrete);
void docResetCellBorder(CELLBORDERSTR* record);

// Free marks (see fmttables.cpp for the protocol).
void docMarkTablesFree(DOCUMENTSTR* document);
void docClearUsedMarks(DOCUMENTSTR* document);
// Clearing the mark of one used entry; out-of-range indexes are ignored.
void docUseFont(DOCUMENTSTR* document, int32_t index);
void docUseCharFormat(DOCUMENTSTR* document, int32_t index);
void docUseParaFormat(DOCUMENTSTR* document, int32_t index);
void docUseSectionFormat(DOCUMENTSTR* document, int32_t index);
void docUseTabList(DOCUMENTSTR* document, int32_t index);
void docUseBullet(DOCUMENTSTR* document, int32_t index);
void docUseBorder(DOCUMENTSTR* document, int32_t index);
void docUseCellBorder(DOCUMENTSTR* document, int32_t index);
void docUsePageFormat(DOCUMENTSTR* document, int32_t index);
void docUseColor(DOCUMENTSTR* document, int32_t index);
void docUseLineColors(DOCUMENTSTR* document, const BORDERLINESTR* lines, int32_t n);
void docUseShadeColors(DOCUMENTSTR* document, const SHADESTR* shade);

// Style shortcut keys.
void docDecodeStyleKey(uint16_t word, GXGENDIALOGSTR* keyItem, GXGENDIALOGSTR* modifier200,
                       GXGENDIALOGSTR* modifier100);
uint16_t docEncodeStyleKey(const GXGENDIALOGSTR* keyItem, const GXGENDIALOGSTR* modifier200,
                           const GXGENDIALOGSTR* modifier100);
