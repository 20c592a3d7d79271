// The parts of a design (the fields of its adaptive design and the items
// attached to its row) and the binding of objects to them: the design
// parts dialog, and the rules that keep an object's cell and part right
// when it is added to a design page, moved or copied to a cell, grouped or
// unbound.
//
// An object's part is its field number: n > 0 field n of the block's
// adaptive design, n < 0 the id of an attached item. It stands for that
// part while it carries the bound mark (bit 0 of its design flags); the
// second-layer flag marks what generation made.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

struct BLOCKSTR;
struct DOCUMENTSTR;
struct LABELDESIGNSTR;
struct LAYOUTSETSTR;
struct MFDESIGNSTR;
struct OBJECTSTR;
struct VIEWSTR;

enum : uint32_t { MF_DESIGN_PARTS_DIALOG = 1004 };

// The design parts dialog over the design's fields, listed by display
// name: a field is pre-selected when its entry in the row has a flag of
// the mask (or, with missingIsSet, when it has no entry). On OK the
// selection goes back into the row's entries (see the command); the
// selected list positions are answered (a vmAlloc block of `*count`
// entries the caller frees), null after Cancel or when memory runs out.
int32_t* mfDesignPartsDialog(HWND owner, const MFDESIGNSTR* design, BLOCKSTR* block, DOCUMENTSTR* document,
                             LABELDESIGNSTR* row, uint32_t mask, int32_t missingIsSet, int32_t caretField,
                             int32_t* count);
// Show/Hide Items for the view's current design (row 0 when its block
// shares its parts): the dialog, then, when a part changed and the
// designs may be replaced, the rows concerned are generated again. 1 when
// they were; 0 after Cancel, without an adaptive design, or when the user
// kept the designs (the parts are then as they were).
int32_t mfDesignPartsCommand(HWND owner, LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view);

// The target row's hidden attached items become the source's (count ids);
// the block notes a part switched on (an id the target lists and the
// source does not) or off (the reverse). 0; -1 when memory runs out (the
// target keeps its list).
int32_t mfSyncAttachedItems(DOCUMENTSTR* document, LABELDESIGNSTR* target, const int32_t* items, int32_t count,
                            BLOCKSTR* block);

// Whether the object's part is shown in its row: an attached item while
// the row does not hide it; a field while the row has a shown entry for
// it; a group when any member is. A field past the design's fields is
// reset to none. Part 0 gives 0.
int32_t mfObjectPartShown(LAYOUTSETSTR* set, OBJECTSTR* object);
// Clears the second-layer mark; with `all` also the part and the bound
// mark. Groups member by member. 0.
int32_t mfClearObjectBinding(OBJECTSTR* object, int32_t all);
// The object stands for nothing any more: part 0, no bound mark (groups
// member by member; a text frame's story forgets its field too). 0.
int32_t mfUnbindObject(OBJECTSTR* object);
// The object (a group whose part is not negative: each member) takes the
// current cell of the document's view; a part marks the row edited by
// hand; a block sharing its parts copies the row's part states to its
// other rows and generates them again. 1, or 0 when the cell has no block
// or adaptive design.
int32_t mfBindObject(LAYOUTSETSTR* set, OBJECTSTR* object, int32_t flag);
int32_t mfBindObjectTree(LAYOUTSETSTR* set, OBJECTSTR* object, int32_t flag);
// For an object added to a design page: bound to the current cell. 0 when
// the document is no label document or has no layout set.
int32_t mfBindNewObject(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* object);
// For an object taken from a design page (Cut, Delete): it carries the
// design row, block and layout the view shows (a pasted group gives them
// to its members); the rows themselves are left as they are. 0 when the
// document is no label document or has no view.
int32_t mfBindTakenObject(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* object);
// For an object moved or copied to the view's current cell: it keeps its
// binding only when it stays in its own row, is bound and its part is
// hidden there, and the move may go ahead; otherwise it becomes a plain
// object of the cell. 1 when the caller must discard the moved object
// (the user kept the designs), else 0.
int32_t mfRebindObject(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* object);
// A move into a block that shares its parts, of an object whose part is
// hidden in the row: every row of the block is to be generated again, if
// the user agrees. 1 when the move may go ahead.
int32_t mfCheckMovedObject(LAYOUTSETSTR* set, OBJECTSTR* object);
int32_t mfCheckMovedObjectTree(LAYOUTSETSTR* set, OBJECTSTR* object);
