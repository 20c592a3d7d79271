// The outputs a print job draws on: an opened printer (a device context
// per page) or a PDF writer (pages, placed images and vector paths), and
// the label marks drawn on either after each sheet.
#pragma once

#include <cstdint>
#include <string>

#include "printing/printjob.h"

// A printer as the sheet loops use it: the window library's printers
// (gxOpenPrinter and its page calls), or another for tests.
struct PRNPRINTERAPI {
  // Opens the named printer with the options (the copies may be changed
  // there: 1 means the printer makes every copy itself); null on failure.
  HDC (*open)(const GXCHAR* name, PRNPRINTOPTS* options, int32_t (*abortProc)());
  int32_t (*startPage)(HDC dc);
  int32_t (*endPage)(HDC dc);
  int32_t (*close)(HDC dc);  // the job is complete and sent on
  int32_t (*abort)(HDC dc);  // nothing of the job is kept
  int32_t (*setCopyCount)(HDC dc, int32_t copies);  // copies of the next page; 0 when not possible
};
// The printer functions in use (never null).
const PRNPRINTERAPI* prnPrinterApi();
// Replaces them (null: the window library's); for tests.
void prnSetPrinterApi(const PRNPRINTERAPI* api);
// Keeps the window library's reason for the output's last failure on the
// job (outputErrorCode, outputError) unless one is kept already.
void prnNoteOutputError(PRINTJOBSTR* job);
// The most open documents a job is told to keep.
constexpr int32_t PRN_MAX_OPEN_DOCUMENTS = 64;
// Tells the opened file job of the window library never to replace the
// document printed or any open document; the number of files named.
int32_t prnProtectOpenDocuments(PRINTJOBSTR* job, HDC dc);
// Whether the print's output file may be written: 1, or 0 with the job's
// output error set (the document printed or an open document, through
// any link; a link, read-only or non-regular file; a folder that cannot
// take it). Jobs without an output file answer 1.
int32_t prnCheckOutputFile(PRINTJOBSTR* job);
// Why an output file may not be written: 0 when it may, else the error code
// with the reason in `why` (the document printed, `documentPath`, or any
// open document, through any link; a link, read-only or non-regular file; a
// folder that cannot take it).
int32_t prnRefuseOutputPath(const GXCHAR* file, const GXCHAR* documentPath, std::u16string* why);
// Files a printing start was given by name besides its print items: no
// print of the run replaces them either (they are not opened, but they are
// the user's documents). The list lasts for the process.
void prnProtectNamedFile(const GXCHAR* path);

// A PDF writer: pages of a size, images placed on them, and paths.
// Coordinates are 1/1200 inch from the page's top-left.
struct PRNPDFWRITER {
  int32_t (*addPage)(PRNPDFWRITER* self, double width, double height);
  int32_t (*drawPng)(PRNPDFWRITER* self, const char* file, double left, double top, double width, double height);
  void (*moveTo)(PRNPDFWRITER* self, double x, double y);
  void (*lineTo)(PRNPDFWRITER* self, double x, double y);
  void (*stroke)(PRNPDFWRITER* self);
  void (*excludeClipRect)(PRNPDFWRITER* self, double left, double top, double right, double bottom);
  void (*saveState)(PRNPDFWRITER* self);
  void (*restoreState)(PRNPDFWRITER* self);
  int32_t (*saveToFile)(PRNPDFWRITER* self, const GXCHAR* path);
  void (*destroy)(PRNPDFWRITER* self);
  // Saves a design's bitmap context as a PNG file of the resolution and
  // places it as drawPng does; the caller still frees the context. The
  // encoding may run on other threads while the caller draws on: the
  // placement keeps its place among the writer's drawing, and a failure
  // shows as the failure of the next addPage or of saveToFile. Null: the
  // caller saves the file and calls drawPng itself.
  int32_t (*placeBitmap)(PRNPDFWRITER* self, HDC bitmap, const char* file, int32_t dpi, double left, double top,
                         double width, double height);
  // Places a design's bitmap context as the image a PNG file of it placed
  // with drawPng gives, without writing the file: for a design that is
  // placed only this once. The caller still frees the context. Null: the
  // caller goes through placeBitmap or drawPng.
  int32_t (*placePixels)(PRNPDFWRITER* self, HDC bitmap, double left, double top, double width, double height);
};

// Paths on the job's output: its device context when there is one, else
// its PDF writer; with neither nothing is drawn. Stroke has no effect on a
// device context (its lines are drawn as they are given).
void prnPathMoveTo(HDC dc, PRINTJOBSTR* job, int32_t x, int32_t y);
void prnPathLineTo(HDC dc, PRINTJOBSTR* job, int32_t x, int32_t y);
void prnPathStroke(HDC dc, PRINTJOBSTR* job);

// One crop segment of a mark: from (x + start, y) for length units along
// x (negative: to the left), or along y; moved, drawn and stroked on its own.
void prnMarkHorizontal(HDC dc, PRINTJOBSTR* job, int32_t x, int32_t y, int32_t start, int32_t length);
void prnMarkVertical(HDC dc, PRINTJOBSTR* job, int32_t x, int32_t y, int32_t start, int32_t length);

// One label's mark: a dashed outline (plain in PDF), or the eight crop
// segments of one inch continuing its edges outwards.
void prnDrawLabelMark(HDC dc, PRINTJOBSTR* job, const RECT* rect, int32_t cropMarks);
// The marks of every used label of the sheet; crop marks never draw inside
// a label or its margin.
void prnDrawLabelMarks(PRINTJOBSTR* job, int32_t cropMarks);

// How many copies one output page stands for when `due` copies are still
// to print: engines all of them, PDF 1, printers by the copy count the
// opened printer left in the options. 0 reads as 1.
int32_t prnPageCopies(PRINTJOBSTR* job, int32_t due);

// The output kinds as the sheet loops ask them: not a PDF export; a place
// to draw now (a context, or a PDF export); a printer (kinds 0 and 2).
int32_t prnOutputNotPdf(const PRINTJOBSTR* job);
int32_t prnHasOutput(const PRINTJOBSTR* job);
int32_t prnOutputIsPrinter(const PRINTSETSTR* settings);
// Makes the output ready before the first page: 1 for printers; for a PDF
// export with print options and no writer yet, the writer and the page
// size from the options (1 when made); 0 otherwise.
int32_t prnPrepareOutput(PRINTSETSTR* settings, const PRNPRINTOPTS* options);
// The output's picture, 64 x 64 pixels (a shared sized icon of the window
// library, HSIZEDICON): the printer icon (1346) for printers, plain paper
// and PDF exports, the engine's own icon for an engine output; none (0)
// for an engine output whose engine gives none.
intptr_t prnOutputIcon(const PRINTSETSTR* settings);
enum : uint32_t { PRN_PRINTER_ICON = 1346 };
enum : int32_t { PRN_OUTPUT_ICON_SIZE = 64 };
// Draws an output's picture into rect as the progress window (no border)
// and the Print dialog (border) show it: the rectangle filled with the
// brush, with border a 3-D border from its top-left corner to one pixel
// inside its bottom-right corner, and the picture centred.
void prnDrawOutputIcon(HDC dc, const RECT* rect, intptr_t icon, HBRUSH fill, int32_t border);
// The unprintable margins the preview leaves for the output (1/1200 inch):
// a printer's from its information context (1), none for an engine (1) or
// a PDF export (0).
int32_t prnPreviewPrinterOffsets(const PRINTSETSTR* settings, int32_t portrait, const SIZE* size, RECT* margins);
// The quality a page is made in: an engine's device quality, a printer's
// paper bin (the choice's, when not negative), 0 for a PDF export.
int32_t prnDeviceQuality(const PRINTSETSTR* settings, int32_t paperChoice);
// Drops what an aborted job made: the PDF writer unsaved and the queued
// engine pages with their files.
void prnDiscardOutput(PRINTJOBSTR* job);

// Per page, for every output kind: open the output when it is not open,
// start and end the page; close or abort at the end of the job.
int32_t prnOpenOutput(PRINTJOBSTR* job);
int32_t prnStartPage(PRINTJOBSTR* job);
int32_t prnEndPage(PRINTJOBSTR* job);
void prnCloseOutput(PRINTJOBSTR* job, int32_t abort);

// A PDF export places the image of a design once drawn again wherever the
// same design prints, as long as nothing on it changes from label to label
// (no fields that change per label): key names block, design and side,
// and the image serves only labels turned as the one it was drawn for
// (the job's label angle). 1 when placed from an earlier image.
int32_t prnPdfPlaceKnownDesign(PRINTJOBSTR* job, int64_t key, const RECT* placement);
void prnPdfKeepDesign(PRINTJOBSTR* job, int64_t key);
// A new temporary image file of the export (made empty, in a folder of
// the export's own that a later export removes if this one is killed),
// deleted with the writer. 0 when none could be made.
int32_t prnPdfNewImage(PRINTJOBSTR* job, std::string* path);
// Deletes the image files of pages already written that no later label
// places again (every one but the designs kept by prnPdfKeepDesign).
void prnPdfDropPlacedImages(PRINTJOBSTR* job);

// The job's PDF writer: made by prnOpenOutput for a PDF export (the
// window library's writer), written to the job's PDF file, freed. Given
// the file it will be saved as, it writes the document beside that file
// (see GXPdf::SetTarget), never in the temporary folder.
PRNPDFWRITER* prnCreatePdfWriter(const GXCHAR* target = nullptr);
int32_t prnSavePdf(PRINTJOBSTR* job);
void prnDestroyPdf(PRINTJOBSTR* job);

// The abort procedure a printer asks between pages: pumps messages and
// answers non-zero while printing may go on.
int32_t prnAbortCallback();
