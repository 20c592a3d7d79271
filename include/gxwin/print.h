// Printers of the window library: the printer family (CUPS destinations and
// the two file printers), printer contexts and print jobs.
//
// Printers are the CUPS destinations (the scheduler's queues, and printers
// named by URI in the environment, see below) followed by the two file
// printers, which need no CUPS: GX_PDF_PRINTER writes one PDF file, and
// GX_PNG_PRINTER one PNG image per page at GX_PNG_PRINTER_DPI. The file
// printers are never the system default.
//
// A printer context draws in design units: 1200 logical units per inch on
// a page of the job's size. For a CUPS printer and for the PDF printer it
// draws on a cairo PDF surface at 1200 device units per inch; the PNG
// printer draws on an image at its own resolution.
//
// Printers reached without a scheduler: the environment variable
// KV_IPP_PRINTERS lists "name=uri" pairs separated by ';' (for example
// "Lab=ipp://127.0.0.1:8631/ipp/print"); each is listed as a CUPS
// destination of that name reached at that URI.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "gxwin/gdi.h"
#include "win32/wintypes.h"

// Names of the file printers.
#define GX_PDF_PRINTER u"Korvaline PDF File"
#define GX_PNG_PRINTER u"Korvaline PNG Files"
enum : int32_t { GX_PNG_PRINTER_DPI = 300 };

// Longest printer name, in UTF-16 units without the terminator.
enum : int32_t { GX_PRINTER_NAME_UNITS = 511 };

// ---------------------------------------------------------------------------
// The current printer

// The current printer: the one made current with gxSetCurrentPrinter, else
// the system default (the CUPS default destination). Copies its name (cut
// to the buffer) and returns its length; 0 and an empty name when there is
// no printer at all. (Declared in gxwin/gxwin.h as well.)
GXAPI int32_t gxGetCurrentPrinter(char16_t* buffer, int32_t size);
// Makes a printer current; null or an empty name (or "Display") returns to
// the system default. The name is kept as given: a printer that does not
// exist makes every later context and job for it fail. Returns 1.
GXAPI BOOL gxSetCurrentPrinter(const char16_t* name);
// 1 when the current printer is the system default; the name in use (the
// default's, or the chosen one) is copied to the buffer when given.
GXAPI BOOL gxIsUsingDefaultPrinter(char16_t* buffer, int32_t size);
// The system default printer (the CUPS default destination): its length,
// 0 when there is none.
GXAPI int32_t gxGetDefaultPrinter(char16_t* buffer, int32_t size);

// Enumeration callback: the printer's name and its display text; returns 1
// to stop.
typedef int32_t (*GXPRINTERENUMPROC)(const char16_t* name, const char16_t* display, LPARAM user);
// Lists the printers: the CUPS destinations sorted by name, then the PDF
// and PNG printers. With withDefault set, an entry for the system default
// comes first (named "", shown as "Default Printer (name)") when there is
// a default. Returns the number of entries passed.
GXAPI int32_t gxEnumPrintersSetup(BOOL withDefault, GXPRINTERENUMPROC proc, LPARAM user);
// 1 when a printer of that name exists (file printers included).
GXAPI BOOL gxPrinterExists(const char16_t* name);
// Opens the printer's own settings dialog over the owner (dialog
// GX_PRINTER_OPTIONS_DIALOG of the library's module, run like every data
// dialog: headless, a script answers it, unscripted it keeps what is in
// effect). Its items offer what the CUPS destination supports: 0 the media,
// 1 the sides, 2 the print quality (lists of the printer's values, each at
// the value in effect: the settings' choice, else the printer's default;
// no entry, -1, leaves the option to the printer)
// and 3 the copies the printer makes of each copy a job asks for (within
// the printer's range). Confirmed, the choice becomes the printer's device
// settings (gxGetPrinterDevMode), which every later job on it and its
// media facts follow, and the owner's top window is sent
// GX_WM_DEVMODECHANGE. 1 when the settings changed; 0 when nothing changed:
// cancelled, answered with a value the printer does not offer (the answer
// is then dropped whole), a file printer (no settings), an unknown printer,
// or one that cannot be asked (no CUPS).
GXAPI int32_t gxDoPrinterSetup(HWND owner, const char16_t* printer);
enum : uint32_t { GX_PRINTER_OPTIONS_DIALOG = 60100, GX_PRINT_QUALITY_WORDS = 60101 };
enum : int32_t {
  GX_PRINTER_OPTIONS_MEDIA = 0,
  GX_PRINTER_OPTIONS_SIDES = 1,
  GX_PRINTER_OPTIONS_QUALITY = 2,
  GX_PRINTER_OPTIONS_COPIES = 3,
  GX_PRINTER_OPTIONS_ITEMS = 4,
  GX_PRINTER_OPTIONS_FIRST_CONTROL = 100,  // item i is control 100 + i
};
enum : uint32_t { GX_WM_DEVMODECHANGE = 27 };

// What a CUPS printer's settings dialog offers, as the drawing layer asks
// the printer for it (the dialog itself is the window library's). Null,
// with the reason traced, for an unknown printer, a file printer (no
// settings) or one that cannot be asked (no CUPS). Freed with
// gxFreePrinterChoices.
typedef struct GXPRINTERCHOICES GXPRINTERCHOICES;
GXAPI GXPRINTERCHOICES* gxQueryPrinterChoices(const char16_t* printer);
GXAPI void gxFreePrinterChoices(GXPRINTERCHOICES* choices);
// Option GX_PRINTER_OPTIONS_MEDIA, _SIDES or _QUALITY: how many values the
// printer offers (-1 for no such option); value `index` as a job takes it
// (UTF-8: keywords, enums as decimal numbers; null past the end); and the
// index of the value in effect (the settings' choice, else the printer's
// default; -1 when that is none of the values).
GXAPI int32_t gxPrinterChoiceCount(const GXPRINTERCHOICES* choices, int32_t option);
GXAPI const char* gxPrinterChoiceValue(const GXPRINTERCHOICES* choices, int32_t option, int32_t index);
GXAPI int32_t gxPrinterChoiceCurrent(const GXPRINTERCHOICES* choices, int32_t option);
// The copies a job may ask of the printer (its range within 1 to
// GX_MAX_COPIES) and the copies in effect.
GXAPI void gxPrinterChoiceCopies(const GXPRINTERCHOICES* choices, int32_t* lower, int32_t* upper, int32_t* current);
// Makes an answer the printer's device settings: chosen[i] is the index of
// option i's value (-1 leaves it to the printer), count the number of
// options; the answer is taken whole or not at all. 1 when the settings
// changed; 0 when they did not or the answer names a value or a number of
// copies the printer does not offer (traced).
GXAPI int32_t gxApplyPrinterChoices(const GXPRINTERCHOICES* choices, const int64_t* chosen, int32_t count,
                                    int64_t copies);

// Device settings of a printer, as one record of ours (little-endian, field
// by field):
//   0  u16 stored size, always GX_DEVMODE_STORED_SIZE
//   2  u16 record version, GX_DEVMODE_VERSION
//   4  u16 length of the option part that follows the public part
//   6  u16 0
//   8  u32 fields set (GX_DM_*)
//  12  i16 copies the printer makes of each copy a job asks for (1-999)
//  14  i16 paper size (0: by form name), 16 i16 paper length, 18 i16 paper
//      width (0: the form's own)
//  20  i16 print quality (-1 draft, -3 normal, -4 high; 0 the printer's)
//  22  i16 duplex (1 one-sided, 2 long edge, 3 short edge; 0 the printer's)
//  24  u16[32] form name (the media's PWG name, zero-padded)
//  88  option part: u16 count, then per option u16 length and that many
//      UTF-8 bytes "name=value" (media, sides or print-quality, each at
//      most once; the value's characters are letters, digits, '-', '_'
//      and '.'). An option left out is the printer's default.
// The public fields past the copies only show the options; a record is
// read by its copies and options.
enum : int32_t {
  GX_DEVMODE_STORED_SIZE = 220,
  GX_DEVMODE_VERSION = 1,
  GX_DEVMODE_PUBLIC_BYTES = 88,
  GX_DEVMODE_FORM_UNITS = 32,
  GX_DEVMODE_MAX_BYTES = 65535,
};
enum : uint32_t { GX_DM_COPIES = 0x100, GX_DM_PRINTQUALITY = 0x400, GX_DM_DUPLEX = 0x1000, GX_DM_FORMNAME = 0x10000 };
// The printer's device settings record: its size, copied to buffer when
// size is large enough. 0 for a file printer or a printer that does not
// exist.
GXAPI int32_t gxGetPrinterDevMode(const char16_t* printer, uint8_t* buffer, int32_t size);
// Makes a record the printer's device settings. 0, and the settings
// unchanged, for a record that is not exactly one valid record of the
// layout above, a file printer or a printer that does not exist.
GXAPI BOOL gxSetPrinterDevMode(const char16_t* printer, const uint8_t* bytes, int32_t size);

// ---------------------------------------------------------------------------
// Printer facts

// Media the printer offers (the file printers: every size). 0 when the
// printer is unknown. (Declared in gxwin/frameui.h as well.)
GXAPI int32_t gxGetPrinterPaperCount(const char16_t* printer);

// Unprintable margins of a printer for a page, in the context's logical
// units: the context is an information or printer context of the printer.
// portrait: 1 portrait, 0 landscape (left/right and top/bottom margins
// trade places). page: width and height of the page in logical units
// (unused: margins come from the printer's default media). 0 for a
// context that belongs to no printer; the file printers have none (all 0,
// answer 1).
GXAPI BOOL gxPrinterOffsetsEx(HDC dc, BOOL portrait, const SIZE* page, RECT* margins);

// Paper bins (the printer's media sources). kind 0: the number of bins;
// kind 1: the bin names as a table of entries of GX_BIN_NAME_UNITS units
// each (zero-terminated), returned through names (allocated with
// gxFreePrinterTable's counterpart new[]; free with gxFreePrinterTable),
// and the count. 0 for an unknown printer or a printer without bins;
// kind 2 validates bin number `bin` (1-based): 1 when it exists.
enum : int32_t { GX_BIN_NAME_UNITS = 64 };
GXAPI int32_t gxGetPaperBinInfo(const char16_t* printer, int32_t kind, int32_t bin, char16_t** names);
GXAPI void gxFreePrinterTable(char16_t* table);
// Where the printer feeds sheets from a bin (0-7): no printer back end
// tells it, so 0.
GXAPI int32_t gxGetPaperBinPlacement(const char16_t* printer, int32_t bin);
// How a sheet of width x height tenths of a millimetre lies in the
// printer's paper path: the landscape flag (0 or 1) as given, as CUPS has no
// paper-path answer of its own; 2 is never answered.
GXAPI int32_t gxGetPaperSizeOrientation(const char16_t* printer, int32_t width, int32_t height,
                                        BOOL landscape);

// Media of a printer, in hundredths of a millimetre: the default media's
// size and its unprintable margins, the printer's resolution (dots per
// inch; 300 when the printer does not say) and its copies range. 0 when the
// printer is unknown or cannot be asked.
struct GXPRINTERMEDIA {
  int32_t width, length;                // media size
  int32_t left, top, right, bottom;     // unprintable margins
  int32_t dpi;
  int32_t copiesMin, copiesMax;
  char16_t media[64];                   // the media's name (PWG self-describing name)
};
GXAPI BOOL gxGetPrinterMedia(const char16_t* printer, GXPRINTERMEDIA* media);

// ---------------------------------------------------------------------------
// Print jobs

// Options of a print job (the library's record, in this field order).
struct tagPRINTOPTS {
  char16_t title[261];      // document name of the job
  int16_t unitsX, unitsY;   // logical units per inch (1200)
  int16_t copies;           // asked; on return, how many times each page must be sent
  int16_t reserved;
  int16_t printToFile;      // non-zero: write the job as PDF to outputFile
  char16_t outputFile[261]; // the file of a file printer, or of print to file
  int16_t clip;
  int16_t portrait;         // 1 portrait, 0 landscape
  int16_t pageWidth, pageHeight;  // 1/1200 inch
  int16_t paperBin;         // 1-based media source, 0 the printer's choice
  int16_t feedOffset;       // left by gxOpenPrinter: the paper feed offset (always 0 here)
};

// Abort procedure of a job: called between pages; returns non-zero while
// printing may go on, 0 to stop (the job is then aborted by its caller).
typedef BOOL (*GXABORTPROC)(HDC dc, int32_t code);

enum : int32_t { GX_MAX_COPIES = 999 };

// Opens a print job on a printer and starts its document. Returns the
// printer context, or null: the printer does not exist, the copies are
// outside 1 to GX_MAX_COPIES (or the printer's own range), the page size is
// not positive, a file printer (or print to file) has no output file or
// cannot create it, or the printer refuses the job. The copies field comes
// back as the number of times each page has to be drawn: a CUPS printer
// makes the copies itself (1 comes back, the job carries the "copies"
// option); the file printers make none (the count asked comes back).
// The context maps 1200 logical units to the inch (unitsX/unitsY are
// taken as 1200 whatever they say) and has the page's size.
GXAPI HDC gxOpenPrinter(const char16_t* printer, tagPRINTOPTS* options, GXABORTPROC abort);
// Starts a page (the page of the size the job was opened with). 0 on
// failure or when a page is already started.
GXAPI BOOL gxStartPage(HDC dc);
// Ends the page: PDF output shows the page; the PNG printer writes its
// image. Asks the abort procedure, answering 0 when it says stop. 0 on
// failure.
GXAPI BOOL gxPrintPage(HDC dc);
// Ends the document and hands it to its destination (a CUPS printer gets
// the rest of the stream and the job is closed; a file is moved into
// place), then deletes the context. A page still open is ended first.
// 0 when the document could not be delivered; nothing is left under the
// target name then.
GXAPI BOOL gxClosePrinter(HDC dc);
// Abandons the job: a CUPS job is cancelled, the file output is removed
// (nothing is left under the target name, no temporary file stays), and
// the context is deleted.
GXAPI BOOL gxAbortPrinter(HDC dc);
// The per-page copy count a driver would make: none does here, so 1
// (each copy is drawn as its own page). 0 for a context that is no printer
// job.
GXAPI int32_t gxSetCopyCount(HDC dc, int32_t copies);

// The CUPS job id of a printer context (0 for file printers or an unknown
// context), and the number of pages ended so far.
GXAPI int32_t gxPrinterJobId(HDC dc);
GXAPI int32_t gxPrinterPageCount(HDC dc);

// Why the last gxOpenPrinter, gxStartPage, gxPrintPage, gxClosePrinter or
// image or PDF file write of the calling thread failed: one of the codes
// below (0 when the last one succeeded), with a line naming the file or
// printer and the cause in `why` (UTF-16, cut to size units with the
// terminator; null for the code alone).
enum : int32_t {
  GX_PRINT_OK = 0,
  GX_PRINT_ERR_PRINTER = 1,    // no such printer, it cannot be reached, or the job is not one it takes
  GX_PRINT_ERR_READ_ONLY = 2,  // the output file exists and is read only
  GX_PRINT_ERR_NOT_A_FILE = 3, // the output names a link, folder, device or pipe
  GX_PRINT_ERR_FOLDER = 4,     // the output's folder is missing or cannot be written to
  GX_PRINT_ERR_DISK_FULL = 5,  // no space left for the output
  GX_PRINT_ERR_TOO_LARGE = 6,  // the output would pass the process's file size limit
  GX_PRINT_ERR_WRITE = 7,      // another failed write
  GX_PRINT_ERR_BUSY = 8,       // the printer is busy and takes no job now
  GX_PRINT_ERR_REFUSED = 9,    // the printer refused the job or did not accept it
  GX_PRINT_ERR_PROTECTED = 10, // the output is a file the job may not replace (gxPrinterProtectFile)
};
GXAPI int32_t gxPrinterLastError(char16_t* why, int32_t size);
// A file the job must never replace (the document printed, an open
// document): a page whose file would be it (the same device and inode,
// links followed) fails the job with GX_PRINT_ERR_PROTECTED, and nothing
// is put in its place. 0 for a context that is no file job.
GXAPI BOOL gxPrinterProtectFile(HDC dc, const char16_t* path);
// Whether a file may be written as the output of a print or export: 0, or
// the GX_PRINT_ERR_ code (a link, not a regular file, read only, a folder
// that is missing or cannot be written to) with its line in `why`.
GXAPI int32_t gxCheckOutputFile(const char16_t* path, char16_t* why, int32_t size);
