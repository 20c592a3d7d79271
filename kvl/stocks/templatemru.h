// The template most-recently-used list: stocks and templates the user
// picked, ranked by use count and, among equals, by latest use; at most 32
// entries, kept in the settings section "PxTemplateMRU".
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"

enum { STK_MRU_MAX = 32 };

// Reads the list from the settings and ranks it; 1 when every entry was
// read.
int32_t stkLoadTemplateMRU();
// Records a use of a stock reference under name (without a name, the
// stock is loaded and its appearance's name taken), ranks and saves the
// list; 0 for no reference or a stock that does not load.
int32_t stkTouchTemplateMRU(const GXCHAR* reference, const GXCHAR* name);
// Entry index: its name and reference (each cut to its buffer's length - 1
// and terminated; a null buffer is skipped); 0 beyond the list.
int32_t stkGetTemplateMRUItem(int32_t index, GXCHAR* name, int32_t nameLength, GXCHAR* reference,
                              int32_t referenceLength);
// The number of entries and the touch counter (for the frame's menu and
// for tests).
int32_t stkTemplateMRUCount();
int32_t stkTemplateMRUTouchTime();
// Empties the list in memory (the settings are left as they are).
void stkClearTemplateMRU();
