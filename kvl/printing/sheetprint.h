// The sheet loops of a print job and the drawing of one sheet.
#pragma once

#include <cstdint>
#include <string>

#include "printing/printjob.h"

// Draws one label's design: design `design` of the block at label position
// `position` of the sheet, on side `side` (0 front, 1 back), into dc
// (logical units 1/1200 inch, the sheet's top-left at the origin). 1 when
// drawn or nothing to draw, 0 when drawing failed.
typedef int32_t (*PRNDESIGNDRAWER)(PRINTJOBSTR* job, HDC dc, int32_t block, int32_t position, int32_t design,
                                   int32_t side);
// Sets the drawer in use and returns the one it replaces, which a caller
// that sets its own for a while puts back. Null sets the built-in one,
// which paints the objects stored for the design cell, clipped to the
// label's shape less its centre hole; the document windows install the
// adaptive designs' drawing (side backgrounds, artwork, the objects) at
// start, and a print that ends with the built-in drawer in place draws
// designs without their backgrounds.
PRNDESIGNDRAWER prnSetDesignDrawer(PRNDESIGNDRAWER drawer);
int32_t prnDrawStoredDesign(PRINTJOBSTR* job, HDC dc, int32_t block, int32_t position, int32_t design, int32_t side);

// What the quantity rules need of the job's layout and stock.
int32_t prnBuildSheetPlan(PRINTJOBSTR* job, PRNSHEETPLAN* plan);

// A bitmap context of width x height pixels for one label at `dpi` dots
// per inch, as engine pages and PDF designs are drawn: a pseudo printer
// context, white, prepared as a view context of the job's view, with 1200
// design units mapped to `dpi` pixels and the label's top-left (1/1200
// inch on the sheet) at the bitmap's. Null when it cannot be made.
HDC prnNewLabelBitmap(PRINTJOBSTR* job, int32_t width, int32_t height, int32_t dpi, const RECT* label);

// Around each design of a PDF page: a bitmap context at the export
// resolution for the design's rectangle (1/1200 inch on the page), then
// the bitmap placed on the page as a PNG image. For other outputs the
// context is returned unchanged.
HDC prnBeginPdfDesign(PRINTJOBSTR* job, HDC dc, const RECT* design);
HDC prnEndPdfDesign(PRINTJOBSTR* job, HDC dc);

// The export of a design's image while printing: the file is
// "<folder>/<title> [<design + 1>].<ext>" ("<folder>/<title>.<ext>" for
// design 0), the title being the document's display name without its
// square brackets and its extension, the extension "jpg" for type 8 and
// "png" for type 15 (none for others).
std::u16string prnExportImagePath(const std::u16string& folder, const std::u16string& displayName, int32_t design,
                                  int32_t type);
// Where the image lands: the scale from the block's label extent (its
// width and height with twice the margin) to the image size over the
// position's size, and the image rectangle at the position moved by the
// margin. 0 when the extent or the position is empty.
int32_t prnExportImageRect(const RECT& position, SIZE image, SIZE extent, SIZE margin, RECT* rect, SIZE* scale);
// The folder exported images go to: the user's pictures folder and the
// name the "DesignWallpaperPath" setting gives ("Wallpaper").
std::u16string prnExportImageFolder();
// Exports the design of the block as an image file with the block's export
// settings (type, position, size): 1 when written (the job counts it and
// remembers the file), 0 when the document windows give no export.
int32_t prnExportDesignImage(PRINTJOBSTR* job, int32_t block, int32_t design, int32_t side, int32_t type,
                             const RECT* position, SIZE size);

// Renders sheet `sheet` standing for `copies` copies on side `side`. 1 done,
// 0 failed or cancelled.
int32_t prnPrintSheet(PRINTJOBSTR* job, const PRNSHEETPLAN* plan, int32_t sheet, int32_t copies, int32_t side);
// Before a back side that follows a front side, with the job's turn-paper
// flag: closes the printer so the fronts come out and asks the user to turn
// the paper (dialog 1053). 1 go on (also without the flag), 0 cancelled or
// the printer failed to close.
int32_t prnTurnPaperPrompt(PRINTJOBSTR* job);
// The two sheet loops. 1 done.
int32_t prnPrintSheetsBySide(PRINTJOBSTR* job, const PRNSHEETPLAN* plan);
int32_t prnPrintIdenticalSheets(PRINTJOBSTR* job, const PRNSHEETPLAN* plan);
