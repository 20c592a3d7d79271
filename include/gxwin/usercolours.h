// The user's global named colours and the colour editor's way in from the
// colour drop-downs of the control strips.
#pragma once

#include <cstdint>

#include "gxwin/colortab.h"
#include "gxwin/gxwin.h"

// The user's global named colours (gxGetGlobalColors, colortab.h): null
// (count 0) while there is no list. The list is read from the current
// settings store the first time it is asked for while the store holds
// one: the settings list "GlobalColors" (key "Count", keys "1" to "n" each
// "name:rrggbb", the name cut to 29 characters, the colour in hexadecimal,
// as the designer writes it at exit). Entries that do not read so are left
// out; a count below 1 or above GX_GLOBAL_COLORS_MAX gives no list.
// Entries read carry no flags.
enum : int32_t { GX_GLOBAL_COLORS_MAX = 250 };
// Replaces the list with a copy of `count` entries (null or 0: no list);
// 0 when memory runs out or the count is above GX_GLOBAL_COLORS_MAX (the
// list is then left as it was).
GXAPI int32_t gxSetGlobalColors(const GXCOLORTAB* table, int32_t count);
// Drops the list: the next gxGetGlobalColors reads the settings again.
GXAPI void gxForgetGlobalColors();

// The colour drop-downs of the control strips (ctlstrip.h): given
// GX_COLORLIST_EDITOR in its flags, gxCtlFillColorList adds the editor's
// entry (GX_COLORLIST_EDITOR_TEXT) after the table's colours (the count it
// answers is still that of the colours). gxColorSelMade on that entry
// (just after the table's `count` colours) opens the colour editor
// (gxEditColors) on the table; an edit confirmed is handed to `changed`
// (the edited table, its count, 1: every view of the program shows the
// strips, and `user`), and -3 answers it when `changed` takes it;
// cancelled, without `changed` or not taken (the edited table is then
// freed), -1.
enum : int32_t { GX_COLORLIST_EDITOR = 1 };
inline constexpr char16_t GX_COLORLIST_EDITOR_TEXT[] = u"Edit Colours...";
