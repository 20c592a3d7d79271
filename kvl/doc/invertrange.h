// Canvas (canvas/marks.cpp; its entry selector is described in
// canvas/paint.h): the text between two positions of a store inverted on a
// view's context. The text engine's caret keys and mouse grow and shrink
// the highlight with it.
#pragma once

#include <cstdint>

#include "gxwin/gdi.h"

struct TEXTPOSSTR;
struct TEXTSTORESTR;
struct VIEWSTR;

void viewInvertTextRange(HDC dc, TEXTSTORESTR* store, VIEWSTR* view, int32_t entry, const TEXTPOSSTR* a,
                         const TEXTPOSSTR* b);
