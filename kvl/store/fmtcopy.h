// Copying format-table entries from one document into another: each
// returns the entry's index in the target, or -1 on failure.
#pragma once

#include <cstdint>

#include "store/fmtrecords.h"

int32_t docMapFont(DOCUMENTSTR* source, DOCUMENTSTR* target, int32_t index);
int32_t docMapCharFormat(DOCUMENTSTR* source, DOCUMENTSTR* target, int32_t index);
int32_t docMapCharStyle(DOCUMENTSTR* source, DOCUMENTSTR* target, int32_t index);
int32_t docMapParaStyle(DOCUMENTSTR* source, DOCUMENTSTR* target, int32_t index);
int32_t docMapBullet(DOCUMENTSTR* source, DOCUMENTSTR* target, int32_t index);
int32_t docMapBorder(DOCUMENTSTR* source, DOCUMENTSTR* target, int32_t index);
int32_t docMapTabList(DOCUMENTSTR* source, DOCUMENTSTR* target, int32_t index);
int32_t docMapParaFormat(DOCUMENTSTR* source, DOCUMENTSTR* target, int32_t index);
// Maps style, character format, tab list, bullet and border of a paragraph
// format (in this order) into the target: 1 or 0.
int32_t docMapParaFields(DOCUMENTSTR* source, DOCUMENTSTR* target, PARAFMTSTR* format);

// The target's fonts, character and paragraph formats, character and
// paragraph styles, page and section formats, tab lists (with their stops),
// bullets, borders and cell borders replaced by copies of the source's, in
// the target's first pool. The colour table is not copied: the colour
// bytes of the copied records are mapped into the target's table (by
// name, adding what it lacks), so that they name the source's colours
// there. Page formats come without master pages (those hold objects, not
// formats). A table the source leaves empty keeps the target's own (the
// target's text still names its first entries). 1; 0, with the target as
// it was, when the source's tables are damaged or memory runs out.
int32_t txtCopyFormatTables(DOCUMENTSTR* source, DOCUMENTSTR* target);

// Fills each mixed field of a character-format summary from a concrete
// format and clears the summary's mixed bits.
void docResolveMixedCharFormat(CHARFMTSTR* summary, const CHARFMTSTR* concrete);
