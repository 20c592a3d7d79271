// Objects in the text flow, the canvas side: an object made inline and its
// element put into text. What text layout asks of inline objects (their
// extent and their place) is declared in doc/services.h.
#pragma once

#include <cstdint>

#include "doc/objects.h"
#include "doc/view.h"
#include "gxmemman/gxbase.h"

// Builds the six-unit element naming the object (registered in the
// document's object table) and turns the object inline: wrap mode 0 and
// OF_INLINE. The object, or null when it cannot be registered.
OBJECTSTR* objMakeInlineRef(DOCUMENTSTR* document, OBJECTSTR* object, GXCHAR units[6]);
// Inserts the object at the caret of the view's edit store. With undo the
// undo chain is cleared and an Insert Object step (kind 49) begun first;
// 0 when that fails or the text cannot take the element (the text and the
// object stay as they were).
int32_t objInsertInline(VIEWSTR* view, OBJECTSTR* object, int32_t recordUndo);
// Takes a floating object out of its holding store's floating lists (before
// the object is freed).
void objForgetFloating(OBJECTSTR* object);
