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
// The same for an OLE object: the record given (an OLE object pasted into
// text) stays the caller's when the text does not take it; without one a
// new object is made through the Insert Object dialog (which needs a
// server) at its native size.
int32_t objInsertOleInText(VIEWSTR* view, OBJECTSTR* record);
