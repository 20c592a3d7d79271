// The print job and its settings: the records every print of a label
// document runs on (from the Print command, the command line, a control
// file or the print manager), the job stock they print onto, and the
// services of the sheet loops around them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/counters.h"
#include "doc/layoutset.h"
#include "kvprint/engine.h"
#include "gxwin/gdi.h"
#include "stocks/stocks.h"
#include "win32/wintypes.h"

struct DOCUMENTSTR;
struct VIEWSTR;
struct PRINTREQSTR;
struct PRNPDFWRITER;
struct GXGENDIALOGSTR;
struct PRNDIALOGSTATE;

enum : int32_t {
  PRN_MAX_BLOCKS = 25,
  PRN_UNITS = 1200,  // logical units per inch of every print output
};

// Output kinds (PRINTSETSTR::outputKind).
enum : int32_t {
  PRN_OUT_PRINTER = 0,
  PRN_OUT_ENGINE = 1,
  PRN_OUT_PLAIN_PAPER = 2,  // an add-on stock on a standard printer: a printer everywhere else
  PRN_OUT_PDF = 3,
};

// Label marks drawn after each sheet (PRINTSETSTR::labelMarks).
enum : int32_t { PRN_MARKS_NONE = 0, PRN_MARKS_OUTLINES = 1, PRN_MARKS_CROP = 2 };

// Side flags (PRINTSETSTR::sideFlags).
enum : int16_t {
  PRN_SIDE_REVERSE_BACK = 0x1,  // the back side takes the sheets in reverse order
  PRN_SIDE_TURN_PROMPT = 0x2,   // ask the user to turn the paper before a back side
  PRN_SIDE_ONE_AT_A_TIME = 0x4, // all sheets of one side before the next side
};

// Design range (PRINTSETSTR::designRange).
struct PRNDESIGNRANGE {
  int32_t block;
  int32_t currentDesign;
  int32_t first;
  int32_t last;
  int32_t mode;   // 0 off, 1 the current design only, 2 a range
  int32_t count;
};

// The stock a job prints onto: the loaded record and, per block of the
// layout, the 1-based stock part the block prints on (0 or less: the block
// is not printed).
struct PRNJOBSTOCK {
  int32_t inUse;
  LABELSTOCKSTR record;
  int32_t parts[PRN_MAX_BLOCKS];
  GXCHAR reference[262];
  GXCHAR name[262];
  LABELSTOCKFILESTR* file;  // the stock file the record was read from (not owned); null for a
                            // record made from the layout's own geometry, whose artwork is the layout's
  int32_t layout;           // layout index of the layout set the map is for
};


// The print settings.
struct PRINTSETSTR {
  int32_t taken;
  GXCHAR blockStockRef[262];
  GXCHAR blockStockName[512];
  // The design's own stock, held aside while the job prints on the stock
  // of an add-on so that the standard printer can go back to it (held:
  // there is one, its reference empty for a layout of its own geometry).
  int32_t ownStockHeld;
  GXCHAR ownStockRef[262];
  GXCHAR ownStockName[512];
  int32_t layoutIndex;
  int32_t jobSequence;
  int32_t quantity;
  int32_t requestedCopies;
  int32_t usePrintManager;
  void* printManagerJob;
  int32_t printOrigin;   // 0 interactive, 1 without a window, 2 the same to a named printer
  int32_t labelMarks;    // PRN_MARKS_*
  int32_t printBackgrounds;
  int32_t quantityMode;  // 0 quantity entered, 1 sheets entered, 2 merge sets
  int32_t sheets;
  int32_t leadingPartial;
  int32_t wholeSheets;
  int32_t trailingPartial;
  int32_t checkOverflow;
  int32_t printToFile;
  GXCHAR outputFile[261];
  int32_t documentPrintFlag;
  int32_t feedCorrection;
  int32_t mergeMode;
  int32_t mergeModeCompanion;
  uint16_t printFlags;
  uint32_t printFlags2;
  int32_t recordBase;
  int32_t firstMergeRecord, lastMergeRecord;
  int32_t mergeRecords;
  int32_t recordsInSource;
  int32_t startPositions[PRN_MAX_BLOCKS];
  int32_t copiesPerDesign[PRN_MAX_BLOCKS];
  int32_t firstSheetSlot;
  VIEWSTR* view;
  LAYOUTSETSTR* layoutSet;
  int32_t firstSide, endSide;
  int16_t sideFlags;
  PRNDESIGNRANGE designRange;
  GXCHAR documentName[261];
  GXCHAR documentPath[261];
  PRNJOBSTOCK jobStock;
  GXCHAR stockSetupName[128];
  int32_t preview;
  int32_t clipPrinting, optionsLoaded, settleOutput;
  int32_t requestedFirstRecord, requestedLastRecord;
  int32_t outputKind;
  KorvalineBitmapPrintEngine* engine;  // one reference held
  IMAGEGEOMSTR geometry;
  // PDF export: the design being exported (origin, bitmap size in pixels,
  // design and placement rectangles in 1/1200 inch), the resolution of
  // rasterised designs, the page size in 1/1200 inch, the writer and file.
  int32_t pdfOriginX, pdfOriginY;
  int32_t pdfBitmapWidth, pdfBitmapHeight;
  RECT pdfDesign;
  int32_t pdfResolution;
  RECT pdfPlacement;
  int32_t pdfPageWidth, pdfPageHeight;
  PRNPDFWRITER* pdf;
  GXCHAR pdfFile[261];
  int32_t deviceIndex;
  int32_t deviceQuality;
  GXCHAR addOnName[32];
  GXCHAR deviceSetupName[128];
  int32_t pageCopies;
  void* currentEngineItem;
  int32_t skipOutput;
  int32_t severalDevices;  // the job goes to every device of deviceList ("KVMULTDEVICE")
  std::vector<std::u16string> deviceList;  // the display names of a several-device job
  int32_t deviceShareCount, deviceShareIndex;
  // The Print dialog's own texts of its eight device captions, kept the
  // first time an engine's texts replace them (devices.h).
  GXCHAR dialogTexts[8][128];
  // The Print dialog's device list state: the printer chosen there (empty:
  // the current printer).
  GXCHAR chosenDevice[512];
  // The merge choice of the Print dialog's options (PRN_MERGE_*,
  // printoptions.h): 0 none made.
  int32_t mergeChoice;
  // The Print dialog's fields and what its procedure works on, while the
  // dialog runs (null otherwise): More Options brings them in line with
  // the merge choices it makes.
  GXGENDIALOGSTR* printDialogFields = nullptr;
  PRNDIALOGSTATE* printDialogState = nullptr;
};

// The options a printer is opened with.
struct PRNPRINTOPTS {
  GXCHAR title[261];
  int16_t unitsX, unitsY;  // 1200
  int16_t copies;
  int16_t reserved;
  int16_t printToFile;
  GXCHAR outputFile[261];
  int16_t clip;
  int16_t portrait;
  int16_t pageWidth, pageHeight;  // 1/1200 inch
  int16_t paperBin;
  int16_t feedOffset;  // millimetres, left by the printer's opening
};

// The print counters of one block while a job runs.
struct PRNBLOCKCOUNTERS {
  int32_t currentDesign;  // next design of the block to print
  int32_t firstPosition;  // label position of the block's next label on this sheet
  int32_t labelsOnSheet;  // labels still to print on this sheet
  int32_t mergeRecord;    // merge record the block is at (0 without merge)
  int64_t labelsDone;     // labels printed before this point of the job
};

struct PRNOUTPUT;

// The print job: one per running print.
struct PRINTJOBSTR {
  HDC output;  // printer context, engine page bitmap or PDF design bitmap
  LAYOUTSETSTR* layoutSet;
  DOCUMENTSTR* document;
  VIEWSTR* view;
  void* mergeSource;  // the document's merge source, open while a merge print runs
  int32_t mergeAt;    // the merge record the source stands on (0: not moved yet)
  // The objects a label's layout found alike on every label (no field, no
  // counter, nothing they wrap round that changes) and laid out: later
  // labels of the job leave them as they are.
  std::vector<OBJECTSTR*> laidOutAlike;
  PRINTSETSTR settings;
  PRNPRINTOPTS options;
  int16_t feedOffset;  // millimetres
  GXCHAR outputName[512];  // whole: a printer name cut short could name another printer
  HWND progressWindow;
  HWND ownerWindow;
  int32_t frameDisabled;  // this job disabled the frame window (enabled again at its end)
  uint16_t savedDocumentFlags;
  int32_t sides;
  int32_t sheetsPerPage;
  int32_t relayoutPerLabel;
  int32_t copiesVary;
  int32_t hideProgress;
  int32_t exportedImages;
  PRNBLOCKCOUNTERS counters[PRN_MAX_BLOCKS];
  PRNOUTPUT* device;  // the opened printer (printer outputs)
  RECT engineLabel;   // the label with its margins the engine page shows (1/1200 inch)
  int32_t pagesStarted;
  void* pdfImages;  // a PDF export's design images (output.cpp), freed with its writer
  int32_t failed;  // set by a step that failed, for the message the caller gives
  // Why the output failed as the printer family said it (a GX_PRINT_ERR_
  // code, 0 for none, and its line naming the file or printer and the
  // cause), for that message.
  int32_t outputErrorCode;
  GXCHAR outputError[512];
  int32_t mergeAsked;  // the caller asked for a merge print: one that cannot happen is refused
  int32_t preview;     // the job is shown in the print preview
  HWND viewWindow;     // the view window, repainted at the end when it had an update pending
  int32_t updatePending;
  GXCHAR exportFolder[261], lastExportFile[261];
  // The print preview: its frame dialog, zoom (0 to 4), the page shown
  // and the page count, the caption's format ("%d" the page, "%d" the
  // count).
  HWND previewWindow;
  int32_t previewZoom;
  int32_t previewPage, previewPageCount;
  GXCHAR pageLabelFormat[128];
  // The page area of the preview (class "BCPXPRINTPREVIEW") and the page it
  // shows: sheets first..end (not included) of a side, ready while the
  // sheet loop waits for the user; drawing while a page is painted; the
  // user's answer for the last page; the scroll position and range in
  // screen pixels; the page table (one entry per page) and the sheet plan
  // the pages are painted from.
  HWND previewPane;
  int32_t previewFirstSheet, previewEndSheet, previewSide;
  int32_t previewReady;
  int32_t previewDrawing;
  int32_t previewResult;
  POINT previewScroll;
  SIZE previewScrollRange;
  int32_t previewRelayout;  // 1 while a re-layout runs, 2 when another was asked meanwhile
  struct PRNPREVIEWPAGE* previewPages;
  int32_t previewPageEntries;
  // The document's serial-number counters as the preview found them (a
  // copy in the document's pool, held while previewCountersHeld): the
  // pages are painted with the document's counters and the job's end puts
  // these back, so a preview never moves a counter.
  COUNTERLISTSTR previewCounters;
  int32_t previewCountersHeld;
  const struct PRNSHEETPLAN* previewPlan;
  // The engine's own picture of the preview page (engine outputs whose
  // engine makes previews), or null.
  struct PRNENGINEPREVIEW* enginePreview;
  // A PDF export draws without a page context: where the sheet being
  // drawn lies on its page (the sheet's slot, calibration and feed), added
  // to every label rectangle placed on the page.
  POINT pdfSheetOrigin;
  // How the label being drawn is turned on its sheet (0, 90, 180 or 270
  // degrees): a design's image is drawn turned, so one image serves only
  // labels that lie the same way.
  int32_t pdfLabelAngle;
  // The progress bar's share of the sheet being printed (positions from,
  // to, of 1000; equal: the sheet reports none) and, while a label is
  // drawn, the label's own share, which the design drawing fills as it
  // goes (null otherwise).
  int32_t sheetProgressFrom, sheetProgressTo;
  const struct PRNPROGRESSRANGE* labelProgress;
  // The sheet being printed takes the printer's calibration (a printer
  // page, not skipped, not a preview): each label's position on it is
  // scaled by the calibration, as the sheet's own place is.
  int32_t calibratedSheet;
  int32_t calibrationLandscape;
};

// ---------------------------------------------------------------------------
// Output kinds.
int32_t prnOutputKind(const PRINTSETSTR* settings);  // kind 2 reads as 0

// ---------------------------------------------------------------------------
// The job stock and the block map.
PRNJOBSTOCK* prnJobStock(PRINTSETSTR* settings);
// Frees the loaded record of a job stock in use and marks it unused.
void prnReleaseJobStock(PRINTSETSTR* settings);
// Makes the stock a reference names the job stock for the layout: its
// parts matched to the layout's blocks by adaptive-design type (map: 25
// entries as for stkMatchBlocks, or null: every block on the stock's
// first part). 0 when the reference does not resolve or does not load.
int32_t prnSetJobStock(PRINTSETSTR* settings, LAYOUTSETSTR* set, int32_t layout, const GXCHAR* reference,
                       const int32_t* map);
// The layout's stock as the job stock, every block on its own part; a
// layout that names no stock prints on its own geometry (a record made
// from it, stkLayoutStockRecord, with no stock file).
int32_t prnSetJobStockFromLayout(PRINTSETSTR* settings, LAYOUTSETSTR* set, int32_t layout);
// 1 when a job stock is set: index becomes the 0-based part, or -1 when the
// block is not printed; 0 without one (index unchanged).
int32_t prnMapBlockToPart(const PRINTSETSTR* settings, int32_t* index);
// The first block (of blockCount) printing on the part: 1 with index
// replaced; 1 unchanged without a job stock; 0 when no block prints on it.
int32_t prnMapPartToBlock(const PRINTSETSTR* settings, int32_t blockCount, int32_t* index);

// A length ("12.7mm", "1.5cm", "0.5": inches) in units of `scale` per inch.
int32_t prnLengthToUnits(const GXCHAR* text, int32_t scale);
// The export-image settings of a block: 1 when complete and usable.
int32_t prnReadExportImageXml(PRINTJOBSTR* job, int32_t block, int32_t* type, RECT* rectangle, SIZE* size);
// The same from the attribute's text.
int32_t prnParseExportImageXml(const GXCHAR* text, int32_t* type, RECT* rectangle, SIZE* size);

// The custom print parameters XML of the job stock, truncated to capacity
// characters (terminator included). 1.
int32_t prnCustomPrintParams(PRINTJOBSTR* job, GXCHAR* text, int32_t capacity);
// The dbx content from the stock's "CustomPrintParamsXML" (taken as it is)
// or, without it, the short form of "CustomPrintParams"; either may be null.
std::u16string prnCustomParamsContent(const GXCHAR* xml, const GXCHAR* shortText);

// ---------------------------------------------------------------------------
// Quantities and the sheet walk.
int32_t prnBlockDesignCount(const PRINTSETSTR* settings, int32_t blockIndex, int32_t blockDesigns, int32_t* first);
// The same for a design range of its own (the one the open Print dialog is
// choosing): every design of the block while the range is off; else the
// range's designs for the range's block and none for the others.
int32_t prnRangeDesignCount(const PRNDESIGNRANGE& range, int32_t blockIndex, int32_t blockDesigns, int32_t* first);
// What the quantity rules need of the layout, besides the settings: the
// labels of each block on one sheet, the designs of each block, the sheets
// on one physical page, whether merging or counters rule out identical
// sheets, and which blocks are switched off or hidden for the job stock.
struct PRNSHEETPLAN {
  int32_t blocks;
  int32_t labelsPerSheet[PRN_MAX_BLOCKS];
  int32_t designs[PRN_MAX_BLOCKS];
  int32_t skip[PRN_MAX_BLOCKS];
  int32_t sheetsPerPage;
  int32_t hasCounters;
};
// Computes sheets, copies per design and the identical-sheet split into the
// settings (the quantity or sheet count entered is taken from them). Sets
// *raised when the entered sheet count had to grow. 0.
int32_t prnComputeQuantities(PRINTSETSTR* settings, const PRNSHEETPLAN* plan, int32_t* raised);
// The caption of the quantity the Print dialog asks for (string ids):
// sheets when sheets are entered, merge sets when merging, label sets when
// a used block prints more than one design, else labels.
enum : int32_t {
  PRN_TEXT_LABELS = 1692,      // "&No. of labels:"
  PRN_TEXT_LABEL_SETS = 1693,  // "&No. of label sets:"
  PRN_TEXT_SHEETS = 1694,      // "&No. of label sheets:"
  PRN_TEXT_MERGE_SETS = 1695,  // "&No. of merge sets:"
};
int32_t prnQuantityCaption(const PRINTSETSTR* settings, const PRNSHEETPLAN* plan);
// The sheets a print takes as the Print dialog shows them: the count, 0
// when no side prints, "sheets/sides" when both sides print.
std::u16string prnSheetsText(const PRINTSETSTR* settings);
// The counters of every block at the start of sheet `sheet`.
int32_t prnSeekSheet(const PRINTSETSTR* settings, const PRNSHEETPLAN* plan, int32_t sheet,
                     PRNBLOCKCOUNTERS* counters);
// One step of the side-by-side walk: side, page, its sheet numbers
// [first, end) and whether the step is printed or only counted.
struct PRNSHEETSTEP {
  int32_t side;
  int32_t page;
  int32_t firstSheet, endSheet;
  int32_t skip;
};
// Step i of the walk.
void prnSheetStep(const PRINTSETSTR* settings, int32_t sheetsPerPage, int32_t i, PRNSHEETSTEP* step);
// The steps of the walk (count = sides x sheets) into steps (room for max);
// the number of steps, or -1 when max is too small.
int32_t prnSheetSteps(const PRINTSETSTR* settings, int32_t sheetsPerPage, PRNSHEETSTEP* steps, int32_t max);
// The copies of the identical-sheet groups: the one count shared by all
// groups set, -1 when they differ, 1 when none is set.
int32_t prnIdenticalCopies(const PRINTSETSTR* settings);
// The groups of the identical-sheet walk for one side, in print order:
// sheet numbers [first, end) and copies each.
struct PRNSHEETGROUP {
  int32_t firstSheet, endSheet;
  int32_t copies;
};
int32_t prnIdenticalGroups(const PRINTSETSTR* settings, int32_t sheetsPerPage, int32_t side,
                           PRNSHEETGROUP* groups);

// ---------------------------------------------------------------------------
// Merge records of a job.
// Moves the job's merge source to merge record n of the print range (the
// record numbers of the settings: counted over the selection in mode 3,
// over every record of the source otherwise), as the first record and n - 1
// moves on would; a record ahead of the one the source stands on is
// reached by moving on from there. 1, or 0 when the source cannot get
// there.
int32_t prnGoToMergeRecord(PRINTJOBSTR* job, int32_t n);
// Sets the document's serial-number counters to their values at a label
// position of the run (its labels done, counted from 0).
void prnAdvanceDocumentCounters(PRINTJOBSTR* job, int64_t position);
// A preview keeps a copy of the document's counters as it starts (once per
// preview; a document without counters needs none): 0 when memory runs
// out. Returning them puts the copy back into the document's counters and
// frees it: 1 when the job held one.
int32_t prnHoldPreviewCounters(PRINTJOBSTR* job);
int32_t prnReturnPreviewCounters(PRINTJOBSTR* job);
// Sets the document's current merge record for the next label and lays
// out the objects of the design that will be drawn, so that merge fields
// show that record's values.
int32_t prnLayOutMergeLabel(PRINTJOBSTR* job, int32_t block, int32_t design, int32_t side, int32_t record);

// ---------------------------------------------------------------------------
// Job lifecycle: prnPrintDocument (printing.h) prepares a job and runs it.
// Runs a job started from `source` (its settings fixed): on the print
// manager, in the preview, or printed here. 1 printed or sent. The job
// stock the run loaded is handed back into the source.
int32_t prnRunJob(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view, PRINTJOBSTR* source, int32_t preview);
// A job as a copy of the source (none: the job as it is) bound to the
// document, its view and layout set.
void prnInitJob(PRINTJOBSTR* job, LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view,
                const PRINTJOBSTR* source, int32_t preview);
// Copies the whole job, with a reference of its own to the engine the
// source holds. A null source leaves the job unchanged.
void prnCopyJob(PRINTJOBSTR* job, const PRINTJOBSTR* source);
// Fixes the settings before a run: the job stock, the Print dialog (when
// showDialog), sheets and sides, the merge records, the output name; the
// frame is disabled for the job. 1, or 0 with nothing printed (the reason
// told).
int32_t prnPreparePrint(PRINTJOBSTR* job, int32_t showDialog, int32_t noDialog, int32_t previewOnly);
// Takes the stock of the view's current block as the job stock. 1.
int32_t prnTakeBlockStock(PRINTSETSTR* settings);
// The job stock from the block stock reference of the settings, every
// block on the stock's first part (as the matching of the layout's blocks
// leaves it).
int32_t prnSetJobStockFromBlock(PRINTSETSTR* settings);
// Opens the job's window (the progress dialog) and its print options.
enum : int32_t { PRN_OPEN_GO = 0, PRN_OPEN_NOT_STARTED = 1, PRN_OPEN_FAILED = 2, PRN_OPEN_CANCELLED = 3 };
int32_t prnOpenJobWindow(PRINTJOBSTR* job);
// Prints the job's sheets.
enum : int32_t { PRN_SHEETS_DONE = 0, PRN_SHEETS_STOP = 1, PRN_SHEETS_AGAIN = 2, PRN_SHEETS_FAILED = 3 };
int32_t prnPrintJobSheets(PRINTJOBSTR* job);
// Ends the job: counters rewound, the PDF file and engine pages finished,
// the merge source closed, the document laid out again, the windows closed
// and the frame enabled.
void prnEndJob(PRINTJOBSTR* job);
// The print options of the job (copies, page, bin, title, file). 0 when the
// job stock gives no printable page.
int32_t prnSetupPrintOptions(PRINTJOBSTR* job);
void prnFillPrintOptions(PRNPRINTOPTS* options, int32_t copies, int32_t portrait, int32_t width, int32_t height,
                         int32_t sheetsPerPage);
// A job sent elsewhere still moves the document's counters and merge
// position on as a local print would: the sheets are walked without output.
void prnAdvanceWithoutOutput(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view, PRINTJOBSTR* job);
// The print-range prompt of the plain-page print loop: always cancel (0).
int32_t prnAskTextPrintRange(HWND owner, int32_t pages, int32_t* first, int32_t* last);
// The output the job prints to: the printer chosen, the current printer,
// or the PDF file printer for a PDF export or a print to a file without a
// printer. 1, or 0 when there is none.
int32_t prnOutputName(PRINTJOBSTR* job, GXCHAR* name, int32_t capacity);
// The printer a print of these settings goes to: the printer chosen, else
// the current printer, else for a PDF export or a print to a file the PDF
// file printer. 1, or 0 when there is none.
int32_t prnSettingsPrinterName(const PRINTSETSTR* settings, GXCHAR* name, int32_t capacity);
// Copies the program-wide print flag words (printing.h) into the settings
// with what they decide: label marks (outlines or crop marks), print
// backgrounds (the design drawing's draw-artwork flag), check overflow,
// clip printing and the side options (reversed backs, turn the paper, all
// fronts first).
void prnLoadPrintFlags(PRINTSETSTR* settings);
int32_t prnPrintCancelled(PRINTJOBSTR* job);
// Sets the print state flag (0 running; 1 cancelled; in the preview the
// preview's result code).
void prnSetPrintState(int32_t state);
// The job that runs now (the innermost one), or null.
PRINTJOBSTR* prnCurrentJob();
// Whether a print job is running now.
int32_t prnJobsRunning();
