// Rewriting a paragraph's text in place for the formatting commands: the
// text is replaced as a whole and every reference into the paragraph (the
// store's layout entries and resume position, the selection ends of the
// document's views, the layout machine) follows its units to their new
// offsets.
#pragma once

#include <cstdint>

#include "doc/textstore.h"

// Replaces the paragraph's text by n units; map[k] is the new offset of
// old offset k (k = 0 .. old length). The paragraph's line records are
// dropped and it is marked changed. 1, or 0 (nothing changed) when the
// text cannot grow or passes 0xFFFF units.
int32_t txtReplaceParagraphText(TEXTSTORESTR* store, PARAGRAPHSTR* paragraph, const GXCHAR* units, uint32_t n,
                                const uint32_t* map);
