// Catalogue services used by the layout set-up, and the board renderer's
// page hook.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "gxwin/gdi.h"

struct DOCUMENTSTR;
struct VIEWSTR;

// The catalogue item of the adaptive designs of a type name, or null.
void* catFindMotiflex(const GXCHAR* typeName);
// The page-paint hook of a label document (board rendering).
int32_t stkBoardPageHook(int32_t type, DOCUMENTSTR* document, VIEWSTR* view, HDC* dc, int32_t page, int32_t active,
                         int32_t finish);
