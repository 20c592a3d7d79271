// Section formats: how the text of a story is set in columns. The document
// keeps them in one table (DOCUMENTSTR::sectionFormats); a paragraph that
// starts a section refers to an entry by index. Entry 0 is never released.
#pragma once

#include <cstdint>

#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/sectionpage.h"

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
