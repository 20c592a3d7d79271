// The entries of the owner-drawn line lists: the line kinds (none,
// single, double, rising, falling) and the eight preset widths, as the
// format strip's line style and line width lists and the line dialogs
// show them, each a line sample.
#pragma once

#include <cstdint>

#include "doc/fmttables.h"
#include "gxwin/dlgdraw.h"

struct DOCUMENTSTR;

// The class of a line in the kinds list: 0 none, 1 single; a double line
// 3 when its widths rise (first < gap < second), 4 when they fall, else 2.
int32_t dlgLineStyleIndex(const BORDERLINESTR* line);
// Whether two lines are of one class.
int32_t dlgSameLineStyle(const BORDERLINESTR* a, const BORDERLINESTR* b);
// Whether a line shows width w: a single line of that width; a double
// line whose widths are all w, or that rises 1:2:3 (the gap within 1 of
// twice the first, the second within 1 of three times) from a first width
// of w, or falls so from a second width of w.
int32_t dlgLineWidthMatches(const BORDERLINESTR* line, int32_t width);
// The first preset width (index 0 to 7) a line shows, -1 for none.
int32_t dlgLineWidthIndex(const BORDERLINESTR* line);
// The name of preset width n from the program's string list 1043 (loaded
// once and kept); null when it has no such entry.
const char16_t* dlgLineWidthName(int32_t n);

// Entry `index` of a kinds list drawn into the request's rectangle: the
// sample of that kind (-1, the mixed entry, draws nothing), framed as
// chosen when `current` is given and is of the same class; greyed when
// the request says the entry is disabled.
void dlgDrawLineListItem(DOCUMENTSTR* document, const DRAWITEMSTRUCT* item, int32_t index,
                         const BORDERLINESTR* current);
// Entry `index` of a width list: a single line of that preset width with
// its name after it, framed as chosen when `line` is given and shows that
// width; nothing for an index outside the eight.
void dlgDrawLineWidthItem(DOCUMENTSTR* document, const DRAWITEMSTRUCT* item, int32_t index,
                          const BORDERLINESTR* line);
