// Design images: one design cell (a design of one block of one layout,
// front or back) rendered into an image and saved as a PNG, JPEG or BMP
// file with its resolution, a disc label as PNG with its disc mask.
#pragma once

#include <cstdint>

#include "gxwin/imagefile.h"
#include "win32/wintypes.h"

struct DOCUMENTSTR;
struct LAYOUTSETSTR;
struct VIEWSTR;

// Error texts of an export (string ids).
enum : int32_t {
  WIN_EXPORT_CANNOT_SAVE = 1637,     // "Cannot save image"
  WIN_EXPORT_CANNOT_CONVERT = 1639,  // "Cannot convert image, ..."
  WIN_EXPORT_CANNOT_CREATE = 1640,   // "Cannot create image, ..."
  WIN_EXPORT_WIDTH_RANGE = 1636,     // "Width must be between %d and %d"
};
// The image file types an export writes (gxSaveIMG's codes); PNG keeps the
// disc mask.
enum : int32_t { WIN_EXPORT_JPEG = 8, WIN_EXPORT_PNG = 15, WIN_EXPORT_BMP = 22 };
// The largest image a square design exports to, in pixels a side.
constexpr int32_t WIN_EXPORT_MAX_PIXELS = 7000;
constexpr int32_t WIN_EXPORT_MIN_WIDTH = 10;

// The cell's rectangle on its design page, bleed included. -1 for layout,
// block, design or side takes the view's current one (0 when the view has
// none). 1, or 0 when the cell does not exist.
int32_t winCellRect(VIEWSTR* view, LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t design, int32_t side,
                    RECT* out);
// The largest image of a cell: maximum width 7000 x sqrt(width / height)
// (integer part), maximum height that times height / width.
void winExportMaxSize(const RECT& cell, int32_t* maxWidth, int32_t* maxHeight);
// The cell drawn into an image of width x height pixels (fit: the cell
// keeps its proportions, centred), with the light-grey outline, artwork and
// centre hole of the label (outline) and the side's background
// (background). Null when the cell does not exist or memory runs out; free
// with gxFreeIMG.
GXIMG* winRenderCell(VIEWSTR* view, LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t design, int32_t side,
                     int32_t width, int32_t height, int32_t fit, int32_t outline, int32_t background);
// Makes the image transparent outside the disc and inside the centre hole
// of a disc-shaped block; other blocks keep their image as it is. 1.
int32_t winApplyDiscMask(GXIMG* image, LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view, int32_t layout,
                         int32_t block, int32_t side, int32_t design);
// Saves the view's current cell as an image file of the type (8 JPEG, 15
// PNG with the disc mask, 22 BMP) at the resolution: a negative width or
// height takes the cell's size at the resolution, a negative resolution
// follows from the width. Sizes past the largest image (winExportMaxSize)
// or below 10 pixels wide are refused. 1 when written; else 0 with the
// error's string id in *error, and no file under the name.
int32_t winExportDesignImage(VIEWSTR* view, LAYOUTSETSTR* set, const char16_t* path, int32_t type,
                             int32_t resolution, int32_t width, int32_t height, int32_t outline, int32_t* error);
