// The Print dialog (dialog data 2002) as the job preparation runs it: the
// quantity, the printer the job goes to and Preview; and the prompt for
// the file of a print to a file.
#pragma once

#include <cstdint>

#include "printing/printjob.h"

enum : uint32_t { PRN_PRINT_DIALOG = 2002, PRN_PRINT_FILE_DIALOG = 2990 };
// Fields of the Print dialog.
enum : int32_t {
  PRN_PD_QUANTITY = 0,  // controls 12, 13
  PRN_PD_SOURCE = 1,    // control 20
  PRN_PD_DEVICE = 2,    // control 18: value the chosen printer's index
  PRN_PD_MODE = 3,      // controls 14, 15
  PRN_PD_OFF = 4,       // always shown disabled
  PRN_PD_OUTPUT = 5,    // control 26
  PRN_PD_RANGE_MODE = 7,     // controls 40, 41, 42: 1 all designs, 2 the current one, 3 a range
  PRN_PD_RANGE_FIRST = 8,    // control 43, counted from 1
  PRN_PD_RANGE_LAST = 9,     // control 45, counted from 1
  PRN_PD_RANGE_THIRD = 10,   // shown and enabled with the range's numbers
  PRN_PD_CURRENT_ONLY = 11,  // control 46: the collapsed dialog's current-design box
  PRN_PD_EXPANDED = 12,      // control 47: 1 when the whole dialog shows
  PRN_PD_SERIAL = 14,        // control 50: the serial-number counter's value
  PRN_PD_FIELDS = 17,
  PRN_PD_CAPTION = 17,       // control 11: the quantity's caption (1692-1695)
  PRN_PD_SHEETS_TEXT = 18,   // control 30: the sheets the print takes
  PRN_PD_PREVIEW_ITEM = 19,  // control 28: the sheet preview (owner-drawn, clickable)
  PRN_PD_STOCK_NAME = 20,    // control 23: the name of the stock printed on
  PRN_PD_TEXT_FIRST = 21,    // 21-28: the eight device texts (devices.h), controls 22, 17, 16, 19, 21, 10, 29, 27
  PRN_PD_PRINT_ITEM = 29,    // control 1: Print, on while the chosen device can print
  PRN_PD_ICON_ITEM = 30,     // control 25: the output's picture (owner-drawn)
};
// Controls the procedure answers: Print, Cancel, Preview, the quantity
// modes (labels, sheets entered), the design range's choices and the
// dialog's size switch.
enum : int32_t {
  PRN_PD_PRINT = 1,
  PRN_PD_CANCEL = 2,
  PRN_PD_PREVIEW = 3,
  PRN_PD_LABELS = 14,
  PRN_PD_SHEETS = 15,
  PRN_PD_ALL_DESIGNS = 40,
  PRN_PD_CURRENT_DESIGN = 41,
  PRN_PD_DESIGN_RANGE = 42,
  PRN_PD_CURRENT_BOX = 46,
  PRN_PD_SIZE_SWITCH = 47,
  PRN_PD_EXPORT_PDF = 52,
  PRN_PD_SETUP = 21,         // the chosen device's own setup
  PRN_PD_CHANGE_STOCK = 24,
  PRN_PD_MORE_OPTIONS = 31,
  PRN_PD_ORDER_LABELS = 32,  // the order-labels web link
  PRN_PD_SERIAL_DIALOG = 51,
  PRN_PD_SHEET_PREVIEW = 28,
  PRN_PD_OUTPUT_ICON = 25,
  // Controls the dialog's size measures and moves: the copies group, the
  // quantity, the paper-source list and the range's first design.
  PRN_PD_COPIES_GROUP_CONTROL = 10,
  PRN_PD_QUANTITY_CONTROL = 12,
  PRN_PD_SOURCE_CONTROL = 20,
  PRN_PD_RANGE_FIRST_CONTROL = 43,
};
// The command the dialog posts itself when it opens to settle the output:
// Print, pressed.
enum : int32_t { PRN_PD_PRESSED = 5 };
enum : uint32_t {
  PRN_FIELD_DISABLED = 0x100000u,
  PRN_FIELD_HIDDEN = 0x200000u,
  PRN_FIELD_INDETERMINATE = 0x30000000u,
};

// Runs the Print dialog on the settings over the owner for the view's
// document: 1 when printing (or the preview) goes ahead, 0 when cancelled
// or the dialog cannot be loaded. `silent`: no dialog is shown;
// `previewOnly`: a preview without a dialog.
int32_t prnPrintDialog(HWND owner, VIEWSTR* view, PRINTSETSTR* settings, int32_t silent, int32_t previewOnly);
// The dialog procedure (headless, the dialog's state comes in lParam).
LRESULT prnPrintDialogProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);
// Fills the print options into the settings once: the program's print
// flags and what they decide, the quantity from the copies asked (or
// sheets, with "DefaultToPrintPages"), print to a file, and the design
// range of the view's current block as the last print left it.
void prnLoadPrintOptions(PRINTSETSTR* settings, DOCUMENTSTR* document);

// The sides a print starts with, the dialog shown or not: every side of the
// job's stock with both side choices ticked, less a side the block's label
// leaves unused (a two-sided label whose front, or whose back, is not
// printed) and the back of a label that is not two-sided or whose layout
// has no back designs.
void prnStartSides(PRINTSETSTR* settings, LAYOUTSETSTR* set, int32_t jobSides, int32_t block);
// The Print dialog's counts: the quantity, the sheets and the quantity
// captions recomputed from the quantity mode, quantity and sheets the
// settings hold, with the design range and the merge sets the open dialog
// is choosing (the fields are the open dialog's; otherwise nothing
// happens). An entered sheet count too small for one set grows.
void prnRecountJob(PRINTSETSTR* settings, GXGENDIALOGSTR* fields, HWND window);
// As prnRecountJob, after field 0 is taken as the sheets in quantity mode 1
// and as the quantity otherwise (labels, or merge sets while they print).
void prnRecountByMode(HWND window, GXGENDIALOGSTR* fields, PRINTSETSTR* settings);
// Brings the quantity mode in line with the merge mode (2, merge sets,
// while merging; back to labels after) and, given the Print dialog's
// fields, hides and disables the quantity mode and the design range while
// merge sets print, enables them again after, and shows the count in field
// 0. With resetCount a change of counting restarts from the copies asked
// and one sheet. More Options calls it with no fields.
void prnSyncMergeMode(GXGENDIALOGSTR* fields, PRINTSETSTR* settings, int32_t resetCount);
// Keeps the options of a print for the next one: the program's print
// flags take the settings' flag words (and, with writeSettings, the
// program's settings are written); "UserPrintManager" the print-manager
// choice unless the job is the print manager's own (0, and the choice
// cleared, when the print manager cannot be reached); "IsFullSized" the
// dialog's size (field 12 of the Print dialog's fields, when given).
void prnSavePrintOptions(GXGENDIALOGSTR* fields, PRINTSETSTR* settings, int32_t writeSettings);
// The add-on a job stock must print through: its "CustomPrintDLL" when its
// "CustomPrintType" is "USE_BITMAP". 1 with the name, 0 when the stock
// prints on any printer (or no job stock is set).
int32_t prnStockAddOnName(PRINTSETSTR* settings, GXCHAR* name, int32_t capacity);
// 1 when the job stock can be printed on the chosen output. An add-on
// stock on the standard printer becomes a plain-paper print when a window
// shows the dialog; a mismatch with the chosen add-on is told in a message
// box over the window. Without a window nothing is shown.
int32_t prnCheckStockOutput(HWND window, PRINTSETSTR* settings);
// Printing merge sets: lays out the designs to be printed until one shows
// a merge field; when none does, asks whether to print anyway. 1 when the
// user declined (the print is refused), 0 to go on.
int32_t prnCheckMergeFields(HWND window, PRINTSETSTR* settings);
// Draws the Print dialog's sheet preview of the settings into rect: the
// labels the print takes (from the start sheet's start label on) yellow,
// the others grey.
void prnDrawPrintSheetPreview(PRINTSETSTR* settings, HDC dc, const RECT* rect);
// Asks for the file a print to a file (or to a file printer) writes
// (dialog 2990, its one text field). 1 with the settings' output file set.
int32_t prnAskPrintFile(HWND owner, PRINTSETSTR* settings);
// Whether a printer is one of the window library's file printers.
int32_t prnIsFilePrinter(const GXCHAR* name);

