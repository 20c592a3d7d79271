// Lists in the settings store: a section of their own holding the count and
// one text per entry.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

// Writes a list as a section of its own: key "Count" the number of entries,
// keys "1" to "n" the text of each (itemText(index, data), index from 0).
// Entries of a longer list written before are removed. 1 when every value
// was written; 0 for a negative count, no callback or a failed write.
GXAPI BOOL gxWriteCfgList(const char16_t* section, int32_t count,
                          const char16_t* (*itemText)(int32_t index, const void* data), const void* data);
