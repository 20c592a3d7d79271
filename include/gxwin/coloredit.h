// The library's colour editor and scanner sources.
#pragma once

#include <cstdint>

#include "gxwin/colortab.h"
#include "gxwin/gxwin.h"

// Edits a colour table in the library's colour editor. On OK, 1 with
// *edited a new table of *editedCount entries (vmAlloc; the caller frees
// it with vmFree or hands it on); 0 when cancelled (nothing allocated).
GXAPI int32_t gxEditColors(HWND owner, const GXCOLORTAB* table, int32_t count, GXCOLORTAB** edited,
                           int32_t* editedCount);

// 1 when a scanner source manager is installed.
GXAPI int32_t gxIsTwainAvailable();
// The scanner source chooser; 1 when a source was chosen, 0 otherwise.
GXAPI int32_t gxTwainSelect();
