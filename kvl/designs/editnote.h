// Notes of edits to generated objects: the canvas calls the pair around
// every edit that can change a generated object; an edit that changed the
// object marks its design row as changed by the user (the row's flag
// 0x0001), so that regeneration asks before replacing it.
#pragma once

#include <cstdint>

struct OBJECTSTR;
struct VIEWSTR;

// Takes a copy of the object's fixed part. 1 for objects of other
// documents (nothing noted), 0 for objects generation did not make or
// when memory runs out (nothing noted).
int32_t mfNoteObjectEditBefore(VIEWSTR* view, OBJECTSTR* object);
// Compares the object with the copy noted for it and marks its row when
// they differ; the copy is freed. 1, or 0 for objects generation did not
// make.
int32_t mfNoteObjectEditAfter(VIEWSTR* view, OBJECTSTR* object);
// Copies noted and not yet compared (edits in progress).
int32_t mfNotedEditCount();
