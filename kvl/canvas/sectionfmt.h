// Section formats: how the text of a story is set in columns. The document
// keeps them in one table (DOCUMENTSTR::sectionFormats); a paragraph that
// starts a section refers to an entry by index. Entry 0 is never released.
#pragma once

#include <cstdint>

#include "store/fmttables.h"

// Flag bits.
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

// The entry of a new document: flags 0x10, number 1, one column, gap 300,
// height 10800, separator of kind none with widths 17, 33, 50.
void rulerDefaultSectionFmt(SECTIONFMTSTR* format);
// Stores a copy in the first free entry or appends one; the stored flags
// have bit 15 cleared. No search for an equal entry. Index, or -1.
int32_t rulerAddSectionFmt(DOCUMENTSTR* document, const SECTIONFMTSTR* format);
// Frees an entry for reuse; index 0 and indexes outside the table are left.
void rulerReleaseSectionFmt(DOCUMENTSTR* document, int32_t index);
// Gives a document without section formats its default entry: 1, or 0 when
// memory runs out.
int32_t rulerInitSectionFormats(DOCUMENTSTR* document);

// Column page of the text frame properties dialog.
struct GXGENDIALOGSTR;
int32_t rulerSectionPageInit(DOCUMENTSTR* document, const SECTIONFMTSTR* format, GXGENDIALOGSTR* items,
                             void* pageState, int32_t listChoice);
int32_t rulerSectionPageRead(DOCUMENTSTR* document, SECTIONFMTSTR* format, GXGENDIALOGSTR* items,
                             void* pageState);
void rulerSectionPageFree(void* pageState);
