// The paragraph border dialog (template 2026): the five lines of a
// paragraph border (between paragraphs, top, bottom, left, right) with its
// distances and extent, chosen in a sample of two paragraphs on a page.
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

struct BORDERSTR;
struct DOCUMENTSTR;

enum : uint32_t { DLG_PARA_BORDERS = 2026 };
// Its items 0 to 11 are the box border dialog's (the side presets include
// 7, the line between paragraphs); then the four distances left, top,
// right, bottom (design units) and the extent choice less 1 (0 the
// column's width, 1 inset on both sides, 2 the text's width).
enum : int32_t { PBI_DISTANCE = 13, PBI_EXTENT = 17, PBI_COUNT = 18 };

// The dialog on the lines, the kept word, the distances and the extent
// choice of a paragraph border; its shade is not touched. 1 confirmed (the
// record written back: a distance held to 0..32767, 0x8000 while left
// indeterminate; the extent 0 while indeterminate), 0 cancelled or when
// the template does not load.
int32_t dlgParaBorders(HWND owner, DOCUMENTSTR* document, BORDERSTR* border);
