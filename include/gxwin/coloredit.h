// The library's colour editor and scanner sources.
#pragma once

#include <cstdint>

#include "gxwin/colortab.h"
#include "gxwin/gxwin.h"

// Edits a colour table in the library's colour editor, the data-driven
// dialog GX_COLOREDIT_DIALOG of the library's module over a copy of the
// table: item 0 the entry edited (its index: choosing one shows it), 1 to 3
// its red, green and blue (0 to 255), 4 its name (an empty name or one
// another entry has is not taken); button GX_COLOREDIT_ADD_CONTROL adds an
// entry (the current colour under a name of its own, "Colour n") and
// edits it. An entry whose colour or name the user changes loses its link
// to the global colour of its name (flags 1, 8 and 0x20). Entries are
// never removed: documents refer to them by index. On OK, 1 with *edited
// a new table of *editedCount entries (vmAlloc; the caller frees it with
// vmFree or hands it on); 0 when cancelled, for no table or one of more
// than GX_COLOREDIT_MAX entries (nothing allocated).
enum : int32_t {
  GX_COLOREDIT_DIALOG = 60110,
  GX_COLOREDIT_ENTRY = 0,
  GX_COLOREDIT_RED = 1,
  GX_COLOREDIT_GREEN = 2,
  GX_COLOREDIT_BLUE = 3,
  GX_COLOREDIT_NAME = 4,
  GX_COLOREDIT_ITEMS = 6,
  GX_COLOREDIT_ADD_CONTROL = 105,
  GX_COLOREDIT_MAX = 250,
};
GXAPI int32_t gxEditColors(HWND owner, const GXCOLORTAB* table, int32_t count, GXCOLORTAB** edited,
                           int32_t* editedCount);

// 1 when a scanner can be reached: SANE loads and lists a device
// (gxwin/scanner.h).
GXAPI int32_t gxIsTwainAvailable();
// The scanner source chooser (dialog GX_TWAINSELECT_DIALOG of the library's
// module: item 0 the connected sources, the one chosen before selected):
// the source picked becomes the setting "Scanner" of section "Twain" that
// scanning takes. 1 when a source was chosen; 0 when cancelled or with no
// scanner (the reason on standard error; no dialog then).
enum : int32_t { GX_TWAINSELECT_DIALOG = 60130 };
GXAPI int32_t gxTwainSelect();
