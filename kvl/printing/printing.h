// Printing services the frame uses: the print request and the print slot
// of the start-up record.
#pragma once

#include <cstdint>

#include "gxwin/gdi.h"
#include "win32/wintypes.h"

struct GXMODULE;

// A print request: the options the frame fills before printing, in order.
struct PRINTREQSTR {
  int32_t showPrintDialog;
  int32_t hideProgressDialog;
  int32_t copies;
  char16_t printToFile[261];
  int32_t mergeOn;
  int32_t firstMergeRecord;
  int32_t lastMergeRecord;
  int32_t selectionOn;
  int32_t stock;
  int32_t block;
  int32_t design;
  int32_t previewPicture;  // a preview picture is wanted
  int32_t pictureType;
  int32_t dpi;
  char16_t pictureFile[261];
  int32_t drawStock;
  int32_t width;
  int32_t height;
};

// Print slot of the start-up record: printing without the user interface
// from the command-line items. Non-zero when it printed.
int32_t prnCommandLinePrintCallback(HINSTANCE instance, HINSTANCE previous, int32_t show, char16_t** items);

struct VIEWSTR;
struct DOCUMENTSTR;
struct LAYOUTSETSTR;
struct PRINTSETSTR;
// Every print of a label document: the document of the layout set shown in
// the view, its layout `layout` (-1: the view's current layout), shown in
// the print preview when `preview`. The Print and Print Preview commands
// pass no records (the Print dialog fixes the settings); the command line
// passes its request (its first field asks for the dialog); a print-manager
// job passes its settings and its job interface. 1 when printed or sent.
int32_t prnPrintDocument(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view, int32_t layout, int32_t preview,
                         const PRINTREQSTR* request, PRINTSETSTR* settings, void* printManagerJob);

// Exports the view's document as a PDF file: every design of the sheets as
// an image of `dpi` dots per inch placed where it prints (copies: sets of
// each design). 1 when written.
int32_t prnExportPdf(VIEWSTR* view, const char16_t* path, int32_t dpi, int32_t copies);
// The file the last print of this process wrote (a print to a file, a
// file printer's file, a PDF export, wherever the Print dialog sent it),
// once it is in place; empty when that print wrote no file or failed.
const char16_t* prnLastWrittenFile();

// The part of the job's own stock a block prints on: 0 when the job has no
// own stock; else 1, with the block turned into its part number - 1 (-1
// when the stock has no part for it).
struct PRINTJOBSTR;
int32_t prnMapLabelPosition(PRINTJOBSTR* job, int32_t* block);
// Whether the program may close while print jobs run: 0 when a running job's
// engine refuses (asking the user when ask is non-zero), else 1.
int32_t prnQueryCloseWhilePrinting(int32_t ask);
// Makes the information context text is measured on again, for the named
// printer (null: the current one), and the font list with it: 1 when it is
// the printer's information context, 0 when the 300-dpi substitute is used
// (no printer, or the printer cannot be asked).
int32_t prnResetInfoContext(const char16_t* printer);
// What the open documents do after the measuring context changed: the
// document windows install theirs (the design views' idle procedure again,
// and every document that keeps no context of its own measured on the new
// one and formatted again). None installed: nothing is done for them.
typedef void (*PRNVIEWSRESET)(HDC measuring);
void prnSetViewsReset(PRNVIEWSRESET reset);

// The program-wide print flag words the frame keeps from its settings: the
// 16-bit word ("PrintBackground" bit 9, "PrintCropmarks" 10, "Print2Reverse"
// 11, "Print2Prompt" 12, "Print2Last" 13, "Print2Inside" 14,
// "Print2Outside" 15) and the 32-bit word ("ClipPrint" bit 0,
// "ShowClipToDesign" off bit 5, "PrintToFile" 11, "PrintCheckOverflow" 12,
// "CropMarkType" 17). Every print copies them into its settings. Until the
// frame sets them they hold the settings' defaults.
enum : uint32_t {
  PRN_FLAG_BACKGROUND = 1u << 9,
  PRN_FLAG_LABEL_MARKS = 1u << 10,
  PRN_FLAG_2_REVERSE = 1u << 11,
  PRN_FLAG_2_PROMPT = 1u << 12,
  PRN_FLAG_2_LAST = 1u << 13,
  PRN_FLAG_2_INSIDE = 1u << 14,
  PRN_FLAG_2_OUTSIDE = 1u << 15,
  PRN_FLAG2_CLIP = 1u << 0,
  PRN_FLAG2_HIDE_CLIP = 1u << 5,
  PRN_FLAG2_TO_FILE = 1u << 11,
  PRN_FLAG2_CHECK_OVERFLOW = 1u << 12,
  PRN_FLAG2_CROP_MARKS = 1u << 17,
};
void prnSetProgramPrintFlags(uint16_t flags, uint32_t flags2);
void prnProgramPrintFlags(uint16_t* flags, uint32_t* flags2);

// The print pump: dispatches pending messages (or asks the hook a print run
// set with viewSetPrintPumpHook). 1, with *stop non-zero when printing is
// to stop.
int32_t prnPrintPump(int32_t* stop);
// The progress dialog's Cancel: the next pump stops the job.
void prnCancelPrinting();
// A stop asked from outside the program (a signal to a command-line run):
// while on, every running print stops at its next abort check and is
// aborted, and a new one stops at its first. Safe to call from a signal
// handler.
void prnInterruptPrinting(int32_t on);

// Start and end of the program (printing's side of them).
// The number of printer dialogs open now; the frame sets it to 0 at start.
void prnSetOpenPrinterDialogs(int32_t count);
int32_t prnOpenPrinterDialogs();
// Serves the print manager's queued jobs for the printer; 1 when it ran.
int32_t prnServePrintManagerJobs(const char16_t* printer);
// First detection of the default print add-on at start: 1 when it has
// become available since the last start.
int32_t prnDetectDefaultAddOn();
// The commands the current block's print add-on disables (bit 0 the print
// commands, bit 1 Page Setup, bit 2 Calibrate Printer; 0: none).
int32_t prnAddOnDisabledCommands(VIEWSTR* view);
// Empties the process-wide print-engine cache (paths freed, each engine's
// reference released; the add-on libraries stay loaded).
void prnReleaseEngineCache();
