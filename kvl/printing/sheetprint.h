// The sheet loops of a print job and the drawing of one sheet.
#pragma once

#include <cstdint>

#include "printing/printjob.h"

// Draws one label's design: design `design` of the block at label position
// `position` of the sheet, on side `side` (0 front, 1 back), into dc
// (logical units 1/1200 inch, the sheet's top-left at the origin). 1 when
// drawn or nothing to draw, 0 when drawing failed.
typedef int32_t (*PRNDESIGNDRAWER)(PRINTJOBSTR* job, HDC dc, int32_t block, int32_t position, int32_t design,
                                   int32_t side);
// The drawer in use; null puts back the built-in one, which paints the
// objects stored for the design cell, clipped to the label's shape less
// its centre hole. The design drawing of the adaptive designs installs its
// own here.
void prnSetDesignDrawer(PRNDESIGNDRAWER drawer);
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
