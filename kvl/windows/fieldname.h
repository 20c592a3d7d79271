// The design strip's field-name box, which names the adaptive-design field
// the view's current object shows.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

struct VIEWSTR;

// The box is item 245 of the design control strip. The window library's
// control strips are not built, so the text is kept as the box would show
// it, for the strip and the tests to read.
enum : int32_t { WIN_FIELD_NAME_ITEM = 245, WIN_FIELD_NAME_CHARS = 256 };
const char16_t* winFieldNameText();

// Shows the name of the view's current field: "Motiflex Object" (string
// 1322) for 0, an adaptive-design object that is no field; "User Object"
// (1317) for -1; nothing for -2 and -3; for n >= 1 the name of field n of
// the adaptive design of the view's block, nothing past its fields. Empty
// too when the window has no layout set or the view's block does not
// exist.
void winUpdateFieldName(HWND viewWindow, VIEWSTR* view);
