// The shapes of dot and diamond bullets, as text draws them and as the
// bullet dialog's preset buttons show them.
#pragma once

#include <cstdint>

#include "gxwin/gdi.h"

struct DOCUMENTSTR;

enum : int32_t { OBJ_BULLET_DOT = 2, OBJ_BULLET_DIAMOND = 3 };

// Draws a filled round dot (kind 2) or a diamond through the midpoints of
// its box (kind 3; width and height made even) of width x height device
// pixels, its left edge at logical x, centred vertically between the
// logical top and bottom, turned with the context's rotation in quarter
// turns. The colour is a document colour (print: its stored value, not the
// screen's paper for white); 255 draws with the stock black pen 27 and
// brush 17. Other kinds, or sizes below 1, draw nothing.
void objDrawBulletShape(DOCUMENTSTR* document, HDC dc, int32_t kind, int32_t width, int32_t height, int32_t x,
                        int32_t top, int32_t bottom, int32_t colour, int32_t print);
