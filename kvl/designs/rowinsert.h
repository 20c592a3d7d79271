// Inserting designs in every block of a layout (rowinsert.cpp).
#pragma once

#include <cstdint>

struct LAYOUTSETSTR;
struct VIEWSTR;

// Inserts a row at the position in every block of the view's layout
// (mfInsertRowInBlock); 1 when any block's row was regenerated.
int32_t mfInsertRowInAllBlocks(LAYOUTSETSTR* set, VIEWSTR* view, int32_t position, int32_t source);
// Inserts n designs (mfInsertDesigns) in the view's block, selecting the
// first new one; when the blocks are linked, every other block of the
// layout gets them first, copied from the same design index.
int32_t mfApplyInsertDesigns(LAYOUTSETSTR* set, VIEWSTR* view, int32_t n, int32_t before);
