// Colour-index remapping of copied format records and the release of a
// document's page array.
#pragma once

#include <cstdint>

#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/pages.h"
#include "doc/textfx.h"

// The most entries a colour table reaches through mapping.
enum : int32_t { TXT_COLOR_TABLE_LIMIT = 250 };

// The index in target of source's colour index, matched by name (the first
// entry of that name; update copies the source's value into it), else the
// first free slot (flag bit 0) or a new entry; 0 once the table holds 250
// entries, -1 when memory runs out. 254 is answered unchanged; an index
// past the source's table gives 0.
int32_t txtMapColor(DOCUMENTSTR* source, DOCUMENTSTR* target, int32_t index, int32_t update);
// Colour bytes of one document's table mapped into another's (254 and 255
// stay): 1, or 0 at the first byte whose colour cannot be added.
int32_t txtRemapColorIndexes(DOCUMENTSTR* source, DOCUMENTSTR* target, uint8_t* bytes, int32_t n);
int32_t txtRemapLineColors(DOCUMENTSTR* source, DOCUMENTSTR* target, BORDERLINESTR* lines, int32_t n);
int32_t txtRemapBoxLineColors(DOCUMENTSTR* source, DOCUMENTSTR* target, BORDERLINESTR* lines);
int32_t txtRemapShadeColors(DOCUMENTSTR* source, DOCUMENTSTR* target, SHADESTR* shades, int32_t n);
// The colours of a text appearance set: both colour bytes of its text fill
// and of its shadow fill, and its outline colour. 1, or 0 at the first
// colour that cannot be added.
int32_t txtRemapCellBorderColors(DOCUMENTSTR* source, DOCUMENTSTR* target, TEXTFXSTR* appearance);
// Frees each page's objects and guide lists, then the array.
void txtFreePageArray(DOCUMENTSTR* document, PAGESTR* pages, int32_t count);
