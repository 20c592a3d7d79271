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
// The user's global named colours and their count; null (count 0) while the
// list is not available.
GXAPI const GXCOLORTAB* gxGetGlobalColors(int32_t* count);
