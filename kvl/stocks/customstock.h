// The custom stock editor (Page Setup) opened on a block's stock.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

struct LAYOUTSETSTR;
struct VIEWSTR;

// Edits the stock `stockRef` of a block of a layout; the document's path
// (null when untitled) and the layout set's category name (null when none)
// name the stock that is saved. 1 when a stock was saved and installed, 0
// when cancelled.
int32_t stkEditCustomStock(HWND owner, VIEWSTR* view, LAYOUTSETSTR* set, const char16_t* stockRef, int32_t layout,
                           int32_t block, int32_t install, int32_t ask, const char16_t* documentPath, int32_t mode,
                           int32_t flags, const char16_t* categoryName);
