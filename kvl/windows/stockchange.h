// Another stock for the current layout of a label document.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"

struct LAYOUTSETSTR;
struct VIEWSTR;

// Gives the view's current layout the stock named by the reference, its
// blocks' designs moved onto the parts that serve their adaptive-design
// types. mapping (one value per block, as the stock selection leaves it;
// may be null) is completed in place: k > 0 the block takes part k - 1, 0
// it has none. 0 when the layout has the stock; 1 when nothing changed: the
// stock cannot be loaded, or a block finds no part of its type in it (both
// say so with the stock message).
int32_t winChangeStock(VIEWSTR* view, LAYOUTSETSTR* set, int32_t* mapping, const GXCHAR* reference);

// Whether a typing operation may change the view's selection: the serial
// number question (asked when the selection holds a serial-number field).
int32_t winMayEditSelection(VIEWSTR* view);
