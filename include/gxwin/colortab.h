// Colour tables of the window library: named colour entries as documents and
// the user's global colour list keep them, blending and naming of colours.
// Colours are 0x00BBGGRR.
#pragma once

#include "gxmemman/gxbase.h"

#include <cstdint>

// One named colour (66 bytes in a document body).
struct GXCOLORTAB {
  char16_t name[30];  // with terminator
  uint16_t flags;
  uint32_t rgb;
};

// Told of a colour table the user edited in a colour list or chooser: the
// edited table (count entries, a vmAlloc block), the caller's value and
// user data. Answers the table the list shows from then on (the callback
// then owns the edited one), or null when the edit was not taken (the
// edited table is then freed by the library).
typedef void* (*GXCOLORTABLECHANGEDPROC)(GXCOLORTAB* table, int32_t count, int32_t value, void* user);

// The colour that blends `first` over `second` at `percent` (0 to 100) per
// channel, rounded to nearest.
GXAPI uint32_t gxGetHalftone(uint32_t first, uint32_t second, int32_t percent);
// The library's name of a colour value, at most size - 1 characters: a
// standard colour's name, else "#RRGGBB".
GXAPI void gxGetColorName(char16_t* name, int32_t size, uint32_t rgb);
// Index of the entry with that name (case ignored), or -1.
GXAPI int32_t gxFindColorName(const char16_t* name, const GXCOLORTAB* table, int32_t count);
// Returns the index of an entry equal to the colour (the same value, and the
// same name when one is given), or appends one with the given flags and the
// given name (or the library's name of the value). The table is grown with
// the pool block resize (a null table is allocated from the global pool), so
// it may move. -1 when memory runs out (the table is left as it was).
GXAPI int32_t gxAddColorToTable(const char16_t* name, const void* reserved, uint32_t rgb, uint16_t flags,
                          GXCOLORTAB** table, int32_t* count);
// The user's global named colours and their count; null (count 0) while
// there is no list. The list is read from the current settings store the
// first time it is asked for while the store holds one: the settings list
// "GlobalColors" (key "Count", keys "1" to "n" each "name:rrggbb", the
// name cut to 29 characters, the colour in hexadecimal, as the designer
// writes it at exit). Entries that do not read so are left out; a count
// below 1 or above GX_GLOBAL_COLORS_MAX gives no list. Entries read carry
// no flags.
enum : int32_t { GX_GLOBAL_COLORS_MAX = 250 };
GXAPI const GXCOLORTAB* gxGetGlobalColors(int32_t* count);
// Replaces the list with a copy of `count` entries (null or 0: no list);
// 0 when memory runs out or the count is above GX_GLOBAL_COLORS_MAX (the
// list is then left as it was).
GXAPI int32_t gxSetGlobalColors(const GXCOLORTAB* table, int32_t count);
// Drops the list: the next gxGetGlobalColors reads the settings again.
GXAPI void gxForgetGlobalColors();
