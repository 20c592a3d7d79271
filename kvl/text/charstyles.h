// Character styles and the character-format operations they share with the
// Character dialog: masked application, comparison into a difference mask,
// finding and storing styles with propagation of a redefinition.
#pragma once

#include <cstdint>

#include "doc/document.h"
#include "doc/fmttables.h"

// Difference-mask bits.
enum : uint32_t {
  CDIFF_FONT = 1,
  CDIFF_SIZE = 2,
  CDIFF_COLOR = 4,
  CDIFF_SPACING = 8,
  CDIFF_PITCH = 16,
  CDIFF_OFFSET = 32,
  CDIFF_SUPERSIZE = 64,
  CDIFF_WEIGHT = 128,
  CDIFF_UNDERLINE = 256,
  CDIFF_ATTR40 = 512,
  CDIFF_ITALIC = 2048,
  CDIFF_ATTR800 = 4096,
  CDIFF_CAPITALS = 8192,
  CDIFF_SMALLCAPS = 0x4000,
};

// Whether a size equals the base size scaled by percent, in whole points.
int32_t dlgCharSizeMatches(int32_t size, int32_t baseSize, int32_t percent);
uint32_t dlgCompareCharFormats(const CHARFMTSTR* format, const CHARFMTSTR* base, int32_t percent);
void dlgApplyCharFormatMasked(const CHARFMTSTR* source, CHARFMTSTR* destination, uint32_t mask, int32_t percent);
void dlgCarryCharStyleChange(const CHARFMTSTR* oldFormat, const CHARFMTSTR* newFormat, CHARFMTSTR* format);
// Copies the fields of a summary that are not mixed onto a format.
void dlgApplyCharSummary(const CHARFMTSTR* summary, CHARFMTSTR* format);
// Index of the interned result of applying a summary to a copy of format
// `index`, or -1.
int32_t dlgApplyCharChange(DOCUMENTSTR* document, const CHARFMTSTR* summary, int32_t index);
int32_t dlgFindCharStyle(DOCUMENTSTR* document, const char16_t* name);
int32_t dlgFirstFreeCharStyle(DOCUMENTSTR* document);
int32_t dlgPropagateCharStyle(DOCUMENTSTR* document, int32_t style, const CHARFMTSTR* format);
int32_t dlgStoreCharStyle(DOCUMENTSTR* document, const CHARSTYLESTR* style, const CHARFMTSTR* format);
// A style taken out of use (style 0 and entries out of range or already
// deleted are refused: -1): the entry is marked deleted and stays in the
// table; its heir is the first style, following base links, that is not
// deleted (style 0 at the end of the chain). The entry takes the heir's
// format and the heir as its base; styles based on it and formats naming
// it move to the heir. Returns the heir.
int32_t dlgRemoveCharStyle(DOCUMENTSTR* document, int32_t style);
// A style given a new name (at most 23 units): 0 when the style is out of
// range or deleted, the name empty, or another style already has it.
int32_t dlgRenameCharStyle(DOCUMENTSTR* document, int32_t style, const char16_t* name);
