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
// disc mask. The file type list of the export dialog gives 19 for its
// bitmap entry, written as 22.
enum : int32_t { WIN_EXPORT_JPEG = 8, WIN_EXPORT_PNG = 15, WIN_EXPORT_BMP_LISTED = 19, WIN_EXPORT_BMP = 22 };
// More string ids of the export.
enum : int32_t {
  WIN_EXPORT_INVALID_WIDTH = 1634,  // "Invalid width specified"
  WIN_EXPORT_TITLE = 1633,          // "Export Design"
  WIN_EXPORT_PDF_TITLE = 1921,      // "Export to PDF"
};
// The templates of the two export file dialogs and the tip after printing.
enum : uint32_t { WIN_EXPORT_DIALOG = 1123, WIN_EXPORT_PDF_DIALOG = 1234, WIN_PRINTED_TIP_DIALOG = 1221 };
// Items of the export dialogs: the file name, the file type list (its
// entry position less 1), the resolution, the width and height texts (the
// image dialog only).
enum : int32_t {
  WIN_EXPORT_ITEM_NAME = 0,
  WIN_EXPORT_ITEM_TYPE = 1,
  WIN_EXPORT_ITEM_DPI = 2,
  WIN_EXPORT_ITEM_WIDTH = 3,
  WIN_EXPORT_ITEM_HEIGHT = 4,
};

// An export request, filled by the callers and the export file dialog.
struct WINEXPORTREQSTR {
  int32_t pdf;                         // 1 the PDF target of the print dialog, 0 an image
  int32_t designWidth, designHeight;   // the cell's size in design units
  int32_t resolution;                  // dots per inch
  int32_t width, height;               // the image in pixels
  int32_t maxWidth, maxHeight;         // the largest image allowed
  int32_t fileType;                    // gxSaveIMG's code
  char16_t fileName[261];
};
// The file type code of an entry position of the image file type list
// (from 1): 1 8, 2 15, 3 19, 4 28, 5 30, 6 31, any other 22.
int32_t winExportFileTypeCode(int32_t position);
// Replaces the extension of name (capacity units with the terminator) by
// the first extension of a file type entry ("PNG Image (*.png)": ".png"),
// or removes it when the entry names none.
void winApplyExportExtension(char16_t* name, int32_t capacity, const char16_t* entry);
// The image sizes of a request at its resolution: width := design width x
// resolution / 1200, height likewise. With fit, a size past its maximum
// scales both down to it (the wider side first) and the resolution
// follows from the new width.
void winExportComputeSizes(WINEXPORTREQSTR* request, int32_t fit);
// The export file dialog: non-zero when the user chose a file, with the
// request filled (file name, type, resolution, sizes) and the settings
// "Export" "Type", "DPI" / "PDFDPI" written.
int32_t winExportFileDialog(HWND owner, WINEXPORTREQSTR* request);
// The hook of the export file dialogs (the window library's file dialog,
// gxwin/filedlg.h): shows the resolution and the sizes as it opens, keeps
// them in step as one changes, and refuses OK on a width it cannot take.
LRESULT winExportDialogHook(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);
// The Export Design command: the current design cell through the export
// file dialog into an image file; a failure shows its message. 1 when an
// image was written.
int32_t winExportDesign(VIEWSTR* view, LAYOUTSETSTR* set);
struct PRINTSETSTR;
// The PDF target of the print dialog: the chosen file name and resolution
// into the print settings. The dialog's result.
int32_t winExportDialog(HWND owner, LAYOUTSETSTR* set, PRINTSETSTR* settings);
// For print engines: the cell rendered at width x height pixels, cropped
// to crop (pixels from the image's bottom-left, as the engines count),
// given the disc mask when type is 15, and saved with the resolution 150.
// 1 when written.
int32_t winExportCellImage(VIEWSTR* view, LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t design,
                           int32_t side, const char16_t* path, int32_t type, const RECT* crop, SIZE size);
// The tip after printing, shown until its "do not show again" box is
// ticked (remembered in "WarnPref" bit 0x8000 with its answer): the
// picture of the path, a button to the web address. The dialog's result
// (the remembered answer when it is not shown).
int32_t winPrintedTipOnce(HWND owner, const char16_t* webAddress, const char16_t* picturePath);
LRESULT winTipDialogProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);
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
