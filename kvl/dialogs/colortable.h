// A colour table edited in the library's colour editor stored into a
// document.
#pragma once

#include <cstdint>

struct DOCUMENTSTR;
struct GXCOLORTAB;

// The document takes `table` (count entries, a block it then owns) as its
// colour table, its old table freed, the document marked changed and its
// views redrawn. The table, or null when nothing was taken (no document or
// table, or a count outside 1 to 250): the caller then still owns it.
GXCOLORTAB* dlgColorTableChanged(GXCOLORTAB* table, int32_t count, intptr_t value, DOCUMENTSTR* document);
