// Deep copies of design objects, into the same document or another one.
//
// A copy owns everything it points at (text stores with their paragraphs
// and layout table, cell grids, strings, envelopes, picture records, group
// members and anchoring rules), so it can be edited, saved and freed
// (objFree) on its own while the source lives on or is gone. Between
// documents the copy's fonts, formats and colours are mapped into the
// target's tables. A copy belongs to no page: page -1, no list links, no
// holding text, no running drag. Every function gives null on failure and
// leaves nothing behind.
#pragma once

#include <cstdint>

struct DOCUMENTSTR;
struct OBJECTSTR;
struct TEXTSTORESTR;
struct TABLEGRIDSTR;
struct TABLECELLSTR;

// Copies an object by its type. Bit 0 of flags copies the text of frames
// and table cells (callers pass 1); the flags go whole to table copies and
// as their bit 0 alone to frame, picture and group copies.
// OLE objects go to objCloneOle.
OBJECTSTR* txtCloneObject(DOCUMENTSTR* target, DOCUMENTSTR* source, OBJECTSTR* object, int32_t flags);
// A picture's copy, linked into the target's picture list, with its own
// picture record (gxClonePicture); a temporary file of the source is copied
// into one of the copy's own. Flag 2: the copy names no file (object flag
// 0x400, no longer embedded). Between documents, unless flag 2 or 4 is
// given, an embedded picture whose data lies in the file of a source
// document that holds no file open takes its data out into a temporary
// file of its own; a failure to do so is told in a message box. Null on
// failure, with nothing left behind.
OBJECTSTR* objClonePicture(DOCUMENTSTR* target, DOCUMENTSTR* source, const OBJECTSTR* object, int32_t flags);
// A circular text for another document or the same one: the record with
// its links cleared and no page, its three texts in the target's pool and,
// for another document, its format and colours mapped. Null on failure,
// with nothing left behind.
OBJECTSTR* objCloneCircText(DOCUMENTSTR* target, DOCUMENTSTR* source, const OBJECTSTR* object);
// An OLE object's copy in the target document: the record (on no page)
// with a copy of the object's data in the target's container. Null on
// failure.
OBJECTSTR* objCloneOle(DOCUMENTSTR* source, DOCUMENTSTR* target, const OBJECTSTR* record);
// A copy with its text for an undo record: the paragraphs of its stores
// name the section formats of the ones they copy and own none (the record
// frees it with docFreeUndoObject, edit/undo.h). Null on failure.
OBJECTSTR* docCloneObjectForUndo(DOCUMENTSTR* document, OBJECTSTR* object);

// Copies a store for a new owner. The paragraphs are copied when copyText
// is set and the entry is 0 (a frame that shows a later entry of a linked
// store gets an empty first and end paragraph); the layout table becomes
// one copy of the source entry.
TEXTSTORESTR* txtCloneStore(DOCUMENTSTR* target, int32_t kind, void* owner, DOCUMENTSTR* source,
                            const TEXTSTORESTR* store, int32_t entry, int32_t copyText);

// Copies a table object with its grids; cell texts only with bit 0 of flags.
OBJECTSTR* docCopyTableObject(DOCUMENTSTR* target, DOCUMENTSTR* source, OBJECTSTR* table,
                              int32_t flags);
// Copies a cell record into `to` for the new grid: between documents its
// cell border is mapped into the target's table; a text store is copied
// (bit 0 of flags; otherwise the cell keeps no store), a nested grid is
// copied for the new grid. 1, or 0 on failure (`to` then owns nothing).
int32_t docCopyTableCell(DOCUMENTSTR* target, DOCUMENTSTR* source, TABLEGRIDSTR* grid, const TABLECELLSTR* from,
                         TABLECELLSTR* to, int32_t flags);
// Copies a grid for the given owner; depth counts the grids around it.
TABLEGRIDSTR* docCopyTableGrid(DOCUMENTSTR* target, DOCUMENTSTR* source, const TABLEGRIDSTR* grid,
                               int32_t ownerKind, void* owner, int32_t flags, int32_t depth);
