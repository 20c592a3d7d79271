// Colour-index remapping of copied format records and the release of a
// document's page array.
#pragma once

#include <cstdint>

#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/pages.h"

// Colour bytes of one document's table mapped into another's (254 and 255
// stay): 1, or 0 when a colour cannot be added.
int32_t txtRemapColorIndexes(DOCUMENTSTR* source, DOCUMENTSTR* target, uint8_t* bytes, int32_t n);
int32_t txtRemapLineColors(DOCUMENTSTR* source, DOCUMENTSTR* target, BORDERLINESTR* lines, int32_t n);
int32_t txtRemapBoxLineColors(DOCUMENTSTR* source, DOCUMENTSTR* target, BORDERLINESTR* lines);
int32_t txtRemapShadeColors(DOCUMENTSTR* source, DOCUMENTSTR* target, SHADESTR* shades, int32_t n);
// Frees each page's objects and guide lists, then the array.
void txtFreePageArray(DOCUMENTSTR* document, PAGESTR* pages, int32_t count);
