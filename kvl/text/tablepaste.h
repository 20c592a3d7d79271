// The question of how copied cells go into a table (dialog 2017).
#pragma once

#include <cstdint>

struct VIEWSTR;

// Asks for the paste mode of cells (1 rows before the paste row, 2 rows at
// the end, 3 cells inserted before the paste column, 4 cells appended to
// the rows), offering `suggested`; room holds bit 0 when the table has room
// to the right (modes 3 and 4) and bit 1 when it has room below (modes 1
// and 2). The chosen mode, or 0 when cancelled or when the answer names a
// mode the room does not allow.
int32_t txtPasteCellsDialog(VIEWSTR* view, int32_t suggested, int32_t room);
