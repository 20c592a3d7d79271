// Object commands of a view whose objects come from outside the design:
// Paste Special (an OLE object from the clipboard) and a picture or an OLE
// object inserted into the text at the caret.
#pragma once

#include <cstdint>

struct VIEWSTR;

// 1 when an object was pasted or inserted, 0 when nothing was.
int32_t objPasteSpecialCommand(VIEWSTR* view);
int32_t objInsertPictureInText(VIEWSTR* view, const char16_t* file);
int32_t objInsertOleInText(VIEWSTR* view, const void* source);
