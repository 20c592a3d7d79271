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

// Fills each mixed field of a character-format summary from a concrete
// format and clears the summary's mixed bits.
void docResolveMixedCharFormat(CHARFMTSTR* summary, const CHARFMTSTR* concrete);
