// Object commands of a view whose objects come from outside the design: a
// picture or an OLE object inserted into the text at the caret.
#pragma once

#include <cstdint>

struct VIEWSTR;
struct OBJECTSTR;

// Puts the picture object into the text at the caret as an inline object
// (with its undo step); without one a new picture is made from a file the
// user chooses, as wide at most as the caret line's free stretch. Nothing
// with a cell or object selection.
int32_t objInsertPictureInText(VIEWSTR* view, OBJECTSTR* object);
int32_t objInsertOleInText(VIEWSTR* view, const void* source);
