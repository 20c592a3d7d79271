// Another stock for the current layout of a label document.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"

struct BLOCKSTR;
struct DOCUMENTSTR;
struct LAYOUTSETSTR;
struct VIEWSTR;

// Gives the view's current layout the stock named by the reference, its
// blocks' designs moved onto the parts that serve their adaptive-design
// types. mapping (one value per block, as the stock selection leaves it;
// may be null) is completed in place: k > 0 the block takes part k - 1, 0
// it has none and is dropped with its objects; a part no block takes gets
// a fresh block. 0 when the layout has the stock; 1 when nothing changed:
// the stock cannot be loaded or installed (said with the stock message).
int32_t winChangeStock(VIEWSTR* view, LAYOUTSETSTR* set, int32_t* mapping, const GXCHAR* reference);

// Whether a typing operation may change the view's selection: the serial
// number question (asked when the selection holds a serial-number field).
int32_t winMayEditSelection(VIEWSTR* view);

// Prepares block k of the view's current layout as a new block: cleared,
// fitted zoom, the adaptive design of the type name (the "Default" entry's
// when the type has none), as many default design rows as block 0 has when
// the layout's blocks are linked (else one); the view's current block
// becomes k. 1.
int32_t winSetupNewBlock(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view, BLOCKSTR* blocks, int32_t k,
                         const GXCHAR* typeName, int32_t designKind, int32_t definition, const GXCHAR* categoryPath);

// Adds a block for the design type `stockName` at the end of the view's
// current layout: its label is the type's size (the entry's, else the
// first part of that type among the stocks of the type's stock file) at
// that part's place, disc-shaped with its centre hole when that part is;
// `flags` adds label flags; the side names are the type's. The block gets
// the type's adaptive design and its quick-start defaults. 1; 0 when no
// type has that name or the layout has no room for another item.
int32_t winInsertBlock(VIEWSTR* view, DOCUMENTSTR* document, LAYOUTSETSTR* set, const GXCHAR* stockName,
                       const GXCHAR* blockName, uint32_t flags, const GXCHAR* categoryPath);
