// The print entry: a job built around the print settings, run through the
// sheet loops onto its output, and ended. Every print of a label document
// goes through prnPrintDocument.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "canvas/pageappend.h"
#include "canvas/piccache.h"
#include "canvas/picturecreate.h"
#include "data/counters.h"
#include "data/merge.h"
#include "data/fields.h"
#include "data/mergefields.h"
#include "data/mergeselect.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxwin/gxwin.h"
#include "gxwin/piccache.h"
#include "gxwin/print.h"
#include "kvos/trace.h"
#include "kvos/utf.h"
#include "layout/doclayout.h"
#include "printing/devices.h"
#include "printing/addons.h"
#include "printing/addonstock.h"
#include "printing/calibration.h"
#include "printing/engine.h"
#include "printing/measuring.h"
#include "printing/output.h"
#include "printing/printdialog.h"
#include "printing/preview.h"
#include "printing/printoptions.h"
#include "printing/printing.h"
#include "printing/printmanager.h"
#include "printing/progress.h"
#include "printing/printjob.h"
#include "printing/sheetprint.h"
#include "stocks/layoutgeom.h"
#include "text/charfmt.h"
#include "text/layout.h"

namespace {

// Process-wide job state, on the user-interface thread: the current job
// (saved and restored by each run, so jobs may nest), how many run, and
// the print state flag (0 running, 1 the user cancelled).
PRINTJOBSTR* g_current = nullptr;
int32_t g_nesting = 0;
int32_t g_printState = 0;
// The file the last print wrote (prnLastWrittenFile).
std::u16string g_lastWritten;

constexpr int32_t kMaxCopies = 9999;

// The program-wide print flag words, as the settings' defaults give them
// (print backgrounds, reversed backs after all fronts, both sides; clip
// printing) until the frame loads the settings.
uint16_t g_printFlags = PRN_FLAG_BACKGROUND | PRN_FLAG_2_REVERSE | PRN_FLAG_2_LAST | PRN_FLAG_2_INSIDE | PRN_FLAG_2_OUTSIDE;
uint32_t g_printFlags2 = PRN_FLAG2_CLIP;

// Tells why a print printed nothing: a message box for the user, and the
// same line on standard error for a run without a window (command line,
// control file), where the box is answered unseen.
void Refuse(PRINTJOBSTR* job, const std::string& why) {
  std::fprintf(stderr, "print: %s\n", why.c_str());
  kvos::Trace("print: " + why);
  const std::u16string text = kvos::ToUtf16(why);
  gxMessageBoxHelp(job ? job->ownerWindow : HWND(), text.c_str(), u"Print", MB_OK, 0);
}

// The message of a failed output: the printer family's cause when it gave
// one (a read-only file in the words of the save's message 2553), else
// `otherwise`.
constexpr uint32_t kReadOnlyText = 2553;  // "File is read only"
std::string OutputFailure(const PRINTJOBSTR* job, const std::string& otherwise) {
  if (!job || !job->outputErrorCode || !job->outputError[0]) return otherwise;
  std::string why = kvos::ToUtf8(job->outputError);
  if (job->outputErrorCode == GX_PRINT_ERR_READ_ONLY) {
    char16_t text[256] = {0};
    gxLoadString(gxGetAppRes(), kReadOnlyText, text, 256);
    const size_t colon = why.rfind(": ");
    if (text[0] && colon != std::string::npos) why = why.substr(0, colon) + ": " + kvos::ToUtf8(text);
  }
  return why;
}

// The merge records a print covers, from the document's merge source, its
// stored record selection and the range a request asks for: 1 merging
// (the source stays open, on the job and on the document), 0 printing
// without merge, -1 refused (nothing may be printed; *why says why).
int32_t ChooseMergeRecords(PRINTJOBSTR* job, std::string* why) {
  DOCUMENTSTR* d = job->document;
  PRINTSETSTR& s = job->settings;
  s.mergeMode = 0;
  s.firstMergeRecord = s.lastMergeRecord = s.mergeRecords = s.recordsInSource = 0;
  const bool asked = job->mergeAsked != 0;
  const bool named = d->mergeSourceName && d->mergeSourceName[0];
  // The user chose in the Print dialog's options to print without merge.
  if (s.mergeChoice == PRN_MERGE_CHOSEN_NONE && !asked) return 0;
  if (!named) {
    if (!asked) return 0;
    *why = "the document has no merge source to print its records from";
    return -1;
  }
  // Asked for explicitly, a merge that cannot happen is not replaced by a
  // print of the field names.
  auto unopened = [&] {
    if (!asked) return 0;
    // A connection string may hold a password: an ODBC source is not named.
    *why = mrgIsOdbcDriver(d->mergeDriver)
               ? std::string("the merge source of the ODBC connection cannot be opened")
               : "the merge source \"" + kvos::ToUtf8(d->mergeSourceName) + "\" cannot be opened";
    return -1;
  };
  MERGESRCSTR* source = mrgOpenDocumentSource(d);
  if (!source) return unopened();
  // Merge fields need the source's field list; a document opened for
  // printing holds the default list until it is read. Reading it opens the
  // source again: the print's copy is put down meanwhile, so that a large
  // source is not held twice (a text source is held whole).
  mrgCloseSource(source);
  mrgLoadPreviewRecord(d, nullptr);
  source = mrgOpenDocumentSource(d);
  if (!source) return unopened();
  const int32_t records = mrgRecordCount(source);
  const int32_t base = (d->flags & MRG_FLAG_FIRST_NAMES) ? 2 : 1;
  s.recordsInSource = records;
  s.recordBase = base;
  int64_t first = 0, last = 0;
  const bool everyRecord = s.mergeChoice == PRN_MERGE_CHOSEN_ALL;
  if (prnStoredSelectionApplies(s.mergeChoice) && d->selectionCount > 0 && d->selectionList) {
    s.mergeMode = 3;
    mrgSelectRecordList(source, d->selectOnlyListed, d->selectionCount, d->selectionList);
    first = 1;
    last = mrgSelectedCount(source);
  } else if (s.requestedFirstRecord > 0 && s.requestedLastRecord > 0 && !everyRecord) {
    s.mergeMode = 2;
    first = int64_t{base} + s.requestedFirstRecord - 1;
    last = int64_t{base} + s.requestedLastRecord - 1;
    // A range that begins past the records would print records nobody
    // asked for: it is refused. One that ends past them stops at the last.
    if (first > records) {
      const int32_t data = std::max(0, records - base + 1);
      *why = "merge record " + std::to_string(s.requestedFirstRecord) + " was asked for, but the merge source has " +
             std::to_string(data) + " record" + (data == 1 ? "" : "s");
      mrgCloseSource(source);
      s.mergeMode = 0;
      return -1;
    }
    if (last > records) last = records;
    if (last < first) last = first;
  } else {
    s.mergeMode = 1;
    first = base;
    last = records;
  }
  s.firstMergeRecord = static_cast<int32_t>(first);
  s.lastMergeRecord = static_cast<int32_t>(last);
  const int64_t count = last - first + 1;
  if (count <= 0) {
    mrgCloseSource(source);
    s.mergeMode = 0;
    s.firstMergeRecord = s.lastMergeRecord = 0;
    if (!asked) return 0;
    *why = "the merge source has no records to print";
    return -1;
  }
  s.mergeRecords = static_cast<int32_t>(count);
  // The quantity counts merge sets: each record printed that many times.
  s.quantityMode = 2;
  job->mergeSource = source;
  job->mergeAt = 0;
  d->mergeSource = source;
  return 1;
}

// The end of a merge print: the source is closed and taken off the
// document. 1 when there was one (the document is then laid out again).
int32_t EndMerge(PRINTJOBSTR* job) {
  DOCUMENTSTR* d = job->document;
  if (!job->mergeSource) return 0;
  if (d) {
    d->mergeRecord = 0;
    d->printing = 0;
    if (d->mergeSource == job->mergeSource) d->mergeSource = nullptr;
  }
  mrgCloseSource(static_cast<MERGESRCSTR*>(job->mergeSource));
  job->mergeSource = nullptr;
  job->mergeAt = 0;
  return 1;
}

// The document's display name as titles show it (an unsaved document's in
// square brackets): the document windows' name when they are installed,
// else the file name of its path.
std::u16string DocumentName(const DOCUMENTSTR* d) {
  if (!d) return u"[Untitled]";
  if (docServices.docDisplayName) {
    char16_t name[261] = {0};
    docServices.docDisplayName(d, name, 261);
    if (name[0]) return name;
  }
  if (!d->path[0]) return u"[Untitled]";
  const std::u16string path(d->path);
  const size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

void CopyOut(GXCHAR* target, size_t capacity, const std::u16string& text) {
  const size_t n = std::min(text.size(), capacity - 1);
  std::copy_n(text.c_str(), n, target);
  target[n] = 0;
}

}  // namespace

int32_t prnPrintPump(int32_t* stop) {
  // The document windows' print pump when they are installed.
  if (docServices.printPump) {
    if (stop) *stop = docServices.printPump(0) ? 0 : 1;
    return 1;
  }
  int32_t hooked = 0;
  if (viewRunPrintPumpHook(0, &hooked)) {
    if (stop) *stop = hooked;
    return 1;
  }
  // Pending messages are dispatched so that Cancel and repaints get
  // through; the bound keeps a message that posts itself from stalling the
  // job.
  for (int32_t n = 0; n < 1000 && gxCheckMessage(HWND()); ++n)
    if (!gxDispatch(HWND(), 3, 0, HWND())) break;
  if (stop) *stop = g_printState != 0;
  return 1;
}

void prnSetProgramPrintFlags(uint16_t flags, uint32_t flags2) {
  g_printFlags = flags;
  g_printFlags2 = flags2;
}

void prnProgramPrintFlags(uint16_t* flags, uint32_t* flags2) {
  if (flags) *flags = g_printFlags;
  if (flags2) *flags2 = g_printFlags2;
}

void prnLoadPrintFlags(PRINTSETSTR* s) {
  if (!s) return;
  s->printFlags = g_printFlags;
  s->printFlags2 = g_printFlags2;
  // Label marks: crop marks when the mark type says so, else outlines.
  s->labelMarks = !(s->printFlags & PRN_FLAG_LABEL_MARKS) ? PRN_MARKS_NONE
                  : (s->printFlags2 & PRN_FLAG2_CROP_MARKS) ? PRN_MARKS_CROP
                                                            : PRN_MARKS_OUTLINES;
  s->printBackgrounds = (s->printFlags & PRN_FLAG_BACKGROUND) ? 1 : 0;
  s->checkOverflow = (s->printFlags2 & PRN_FLAG2_CHECK_OVERFLOW) ? 1 : 0;
  s->clipPrinting = (s->printFlags2 & PRN_FLAG2_CLIP) ? 1 : 0;
  // The side options: reversed backs, a pause to turn the paper, all
  // fronts before the backs.
  s->sideFlags = static_cast<int16_t>((s->printFlags >> 11) & 0x7);
}

int32_t prnPrintCancelled(PRINTJOBSTR*) { return g_printState; }
void prnCancelPrinting() { g_printState = 1; }
void prnSetPrintState(int32_t state) { g_printState = state; }
PRINTJOBSTR* prnCurrentJob() { return g_nesting > 0 ? g_current : nullptr; }
int32_t prnJobsRunning() { return g_nesting; }

int32_t prnQueryCloseWhilePrinting(int32_t ask) {
  // No job runs: the program may close. A printer or PDF job answers 1
  // too; only an engine that is printing a disc may refuse.
  if (g_nesting == 0 || !g_current) return 1;
  // Asked while the frame is minimised with the job (the progress window
  // minimises it): it comes back, maximised or normal as it was placed.
  if (ask && mnhWndFrame && IsWindow(mnhWndFrame) && IsIconic(mnhWndFrame))
    ShowWindow(mnhWndFrame, IsZoomed(mnhWndFrame) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
  return prnEngineCanClose(g_current->progressWindow, &g_current->settings, ask);
}

void prnFillPrintOptions(PRNPRINTOPTS* o, int32_t copies, int32_t portrait, int32_t width, int32_t height,
                         int32_t sheetsPerPage) {
  o->unitsX = o->unitsY = PRN_UNITS;
  o->copies = static_cast<int16_t>(copies >= 2 ? std::min(copies, kMaxCopies) : 1);
  o->reserved = 0;
  // The printer clips when the program's second print flag word has both
  // "ClipPrint" (bit 0) and bit 7.
  o->clip = static_cast<int16_t>((g_printFlags2 & PRN_FLAG2_CLIP) && (g_printFlags2 & 0x80) ? 1 : 0);
  o->portrait = static_cast<int16_t>(portrait ? 1 : 0);
  // The bin of the current calibration (the paper source the user chose
  // for the printer); 255 is the printer's own choice.
  int32_t bin = 0;
  prnCalibrationFeed(&bin, nullptr);
  o->paperBin = static_cast<int16_t>(bin <= 0 || bin >= 255 ? 0 : bin);
  const int64_t h = int64_t{height} * std::max(1, sheetsPerPage);
  o->pageWidth = static_cast<int16_t>(std::clamp(width, 0, 32767));
  o->pageHeight = static_cast<int16_t>(std::clamp<int64_t>(h, 0, 32767));
}

int32_t prnSetupPrintOptions(PRINTJOBSTR* job) {
  PRINTSETSTR& s = job->settings;
  int32_t copies = prnIdenticalCopies(&s);
  // More identical copies than a printer job takes: each copy is drawn as
  // a page of its own (the per-page copy count), so the job still prints.
  if (copies > GX_MAX_COPIES) copies = -1;
  job->copiesVary = copies < 0;
  if (!s.jobStock.inUse) return 0;
  SIZE sheet{0, 0};
  stkLayoutPageSize(job->layoutSet, &sheet, 0x4, s.layoutIndex);
  if (sheet.cx <= 0 || sheet.cy <= 0) return 0;
  const int32_t landscape = stkJobLandscape(job);
  prnFillPrintOptions(&job->options, copies, !landscape, sheet.cx, sheet.cy, job->sheetsPerPage);
  if (int64_t{sheet.cy} * job->sheetsPerPage > 32767 || sheet.cx > 32767) return 0;
  // The feed correction: the calibration's bin, for a printer whose
  // calibration chose a feed (its check box: the first bin), when the
  // printer has it. The job feeds from that bin; without a feed choice it
  // feeds from the calibration's bin (the paper source chosen), and only
  // from a bin the printer has.
  const bool printer = prnOutputKind(&s) == PRN_OUT_PRINTER;
  int32_t bin = 0, calBin = 0, feed = 0;
  if (printer && prnCalibrationFeed(&calBin, &feed) && (feed & 0x3)) {
    if (feed & 0x4) bin = 1;
    else bin = calBin == 255 || calBin < 0 ? 0 : calBin;
    if (bin > 0 && !gxGetPaperBinInfo(job->outputName, 2, bin, nullptr)) bin = 0;
  }
  s.feedCorrection = bin;
  if (bin > 0) job->options.paperBin = static_cast<int16_t>(bin);
  else if (!printer || (job->options.paperBin > 0 &&
                        !gxGetPaperBinInfo(job->outputName, 2, job->options.paperBin, nullptr)))
    job->options.paperBin = 0;
  // The job's title is the document's display name.
  CopyOut(job->options.title, 261, DocumentName(job->document));
  job->options.printToFile = static_cast<int16_t>(s.printToFile ? 1 : 0);
  std::copy_n(s.outputFile, 261, job->options.outputFile);
  return 1;
}

int32_t prnOutputName(PRINTJOBSTR* job, GXCHAR* name, int32_t capacity) {
  if (!job || !name || capacity <= 1) return 0;
  name[0] = 0;
  PRINTSETSTR& s = job->settings;
  char16_t printer[512] = {0};
  if (prnOutputKind(&s) == PRN_OUT_PDF) {
    // A PDF export writes its file itself: "PDF Export (<file name>)".
    const std::u16string file(s.pdfFile, std::find(s.pdfFile, s.pdfFile + 261, u'\0'));
    const size_t slash = file.find_last_of(u"/\\");
    char16_t format[128] = {0};
    gxLoadString(gxGetAppRes(), PRN_TEXT_PDF_OUTPUT, format, 128);
    std::u16string text = format[0] ? std::u16string(format) : std::u16string(u"PDF Export (%s)");
    const size_t at = text.find(u"%s");
    if (at != std::u16string::npos)
      text.replace(at, 2, slash == std::u16string::npos ? file : file.substr(slash + 1));
    CopyOut(name, static_cast<size_t>(capacity), text);
    return 1;
  } else if (prnOutputKind(&s) == PRN_OUT_ENGINE && s.severalDevices && s.usePrintManager && !s.deviceList.empty()) {
    // A job for several devices of the print manager; printed here it
    // goes to the chosen device.
    std::u16string(PRN_MULTI_DEVICE).copy(printer, 511);
  } else if (prnOutputKind(&s) == PRN_OUT_ENGINE) {
    // An add-on's device by its display name; asked once more with the
    // add-on's settings loaded again.
    if (!s.engine) return 0;
    if (!s.engine->ops->GetDeviceDisplayName(s.engine, 0, s.deviceIndex, printer, 512)) {
      prnLoadAddOnSettings(HWND(), &s);
      if (!s.engine->ops->GetDeviceDisplayName(s.engine, 0, s.deviceIndex, printer, 512)) return 0;
    }
    printer[511] = 0;
  } else {
    return prnSettingsPrinterName(&s, name, capacity);
  }
  if (!printer[0]) return 0;
  CopyOut(name, static_cast<size_t>(capacity), printer);
  return 1;
}

int32_t prnSettingsPrinterName(const PRINTSETSTR* s, GXCHAR* name, int32_t capacity) {
  if (!s || !name || capacity <= 1) return 0;
  name[0] = 0;
  char16_t printer[512] = {0};
  if (s->chosenDevice[0]) std::copy_n(s->chosenDevice, 511, printer);
  else gxGetCurrentPrinter(printer, 512);
  // A PDF export or a print to a file needs no printer: without one the
  // PDF file printer stands for it.
  if (!printer[0] && (s->printToFile || prnOutputKind(s) == PRN_OUT_PDF))
    std::u16string(GX_PDF_PRINTER).copy(printer, 511);
  if (!printer[0]) return 0;
  CopyOut(name, static_cast<size_t>(capacity), printer);
  return 1;
}

void prnCopyJob(PRINTJOBSTR* job, const PRINTJOBSTR* source) {
  if (!job || !source || job == source) return;
  *job = *source;
  // The copy holds the engine as the source does: a reference of its own.
  if (job->settings.engine) job->settings.engine->ops->AddRef(job->settings.engine);
}

void prnInitJob(PRINTJOBSTR* job, LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view, const PRINTJOBSTR* source,
                int32_t preview) {
  if (!job) return;
  prnCopyJob(job, source);
  job->layoutSet = set;
  job->document = document;
  job->view = view;
  job->settings.layoutSet = set;
  job->settings.view = view;
  job->preview = preview ? 1 : 0;
  job->settings.preview = job->preview;
}

int32_t prnSetJobStockFromBlock(PRINTSETSTR* s) {
  if (!s || !s->layoutSet) return 0;
  int32_t map[PRN_MAX_BLOCKS];
  for (int32_t& m : map) m = 1;
  return prnSetJobStock(s, s->layoutSet, s->layoutIndex, s->blockStockRef, map);
}

int32_t prnTakeBlockStock(PRINTSETSTR* s) {
  if (!s || !s->layoutSet) return 0;
  LAYOUTSETSTR* set = s->layoutSet;
  const int32_t layout = s->layoutIndex;
  if (layout < 0 || layout >= set->layoutCount) return 0;
  s->taken = 1;
  // The view's current block; its own stock when it has one, else the
  // layout's.
  const int32_t blocks = stkBlockCount(set, layout);
  int32_t block = s->view ? s->view->block : 0;
  if (block < 0 || block >= blocks) block = 0;
  const GXCHAR* ref = set->layouts[layout].stockRef;
  if (set->blocks[layout] && blocks > 0 && set->blocks[layout][block].stockRef[0])
    ref = set->blocks[layout][block].stockRef;
  // A print-manager job prints on the stock its submitter chose (an add-on
  // stock chosen in the Print dialog names the add-on the job goes to).
  const bool carried = s->printManagerJob && s->blockStockRef[0];
  const std::u16string reference =
      carried ? std::u16string(s->blockStockRef, std::find(s->blockStockRef, s->blockStockRef + 261, u'\0'))
              : std::u16string(ref ? ref : u"");
  CopyOut(s->blockStockRef, 262, reference);
  // The layout was installed from the stock: its blocks are the stock's
  // parts in order. A layout that names no stock prints on its own
  // geometry, as it is drawn.
  if (!prnSetJobStockFromLayout(s, set, layout)) return 0;
  if (carried && std::u16string(s->jobStock.reference) != reference && !prnSetJobStockFromBlock(s)) return 0;
  CopyOut(s->blockStockName, 512, std::u16string(s->jobStock.name));
  // An add-on stock takes its add-on (or the standard printer when the
  // add-on is missing); a plain stock is the design's own, which the
  // standard printer goes back to after an add-on's stock.
  if (GXCHAR* addOn = prnStockRefAddOnName(set, s->blockStockRef)) {
    vmFree(addOn);
    const HWND frame = mnhWndFrame && IsWindow(mnhWndFrame) ? mnhWndFrame : HWND();
    return prnPrepareAddOnStock(frame, s);
  }
  s->ownStockHeld = 1;
  CopyOut(s->ownStockRef, 262, std::u16string(s->blockStockRef));
  CopyOut(s->ownStockName, 512, std::u16string(s->blockStockName));
  return 1;
}

namespace {

// Whether a job goes to the print manager instead of printing here: not a
// preview, the print manager in use, not itself a print-manager job, not
// a PDF export nor a print whose output is a file (written here, so that
// the run reports the file only once it has been written).
bool GoesToPrintManager(PRINTJOBSTR* job, int32_t preview) {
  const PRINTSETSTR& s = job->settings;
  GXCHAR output[512] = {0};
  return !preview && s.usePrintManager && !s.printManagerJob && prnOutputKind(&s) != PRN_OUT_PDF && !s.printToFile &&
         prnOutputName(job, output, 512) && !prnIsFilePrinter(output);
}

// The frame window is disabled while a job prints here, and enabled,
// repainted and focused again by the job that disabled it.
void EnableFrame(PRINTJOBSTR* job, bool on) {
  const HWND frame = mnhWndFrame && IsWindow(mnhWndFrame) ? mnhWndFrame : HWND();
  if (!on) {
    if (!frame || job->frameDisabled) return;
    InvalidateRect(frame, nullptr, TRUE);
    EnableWindow(frame, FALSE);
    job->frameDisabled = 1;
    return;
  }
  if (!job->frameDisabled) return;
  job->frameDisabled = 0;
  if (!frame) return;
  EnableWindow(frame, TRUE);
  InvalidateRect(frame, nullptr, TRUE);
  SetFocus(frame);
}

}  // namespace

int32_t prnPreparePrint(PRINTJOBSTR* job, int32_t showDialog, int32_t noDialog, int32_t previewOnly) {
  if (!job || !job->document || !job->layoutSet) return 0;
  PRINTSETSTR& s = job->settings;
  DOCUMENTSTR* d = job->document;
  // 1. The job stock.
  if (!s.jobStock.inUse && !prnTakeBlockStock(&s)) {
    Refuse(job, "the stock of the layout cannot be read");
    return 0;
  }
  // The sides the stock's labels have, when nobody chose them: the rule the
  // Print dialog starts with, so a print without it prints the same sides.
  if (s.endSide <= s.firstSide)
    prnStartSides(&s, job->layoutSet, stkJobSides(job), job->view && job->view->block > 0 ? job->view->block : 0);
  if (!d->infoContext) d->infoContext = prnMeasuringContext();
  // 2. The Print dialog.
  if (showDialog && !prnPrintDialog(job->ownerWindow, job->view, &s, noDialog, previewOnly)) return 0;
  if (s.preview) job->preview = 1;
  // 3. Sheets per page and sides.
  PRNSHEETPLAN plan{};
  prnBuildSheetPlan(job, &plan);
  job->sheetsPerPage = std::max(1, plan.sheetsPerPage);
  job->sides = std::max(0, s.endSide - s.firstSide);
  // 4. The merge records (once: a second preparation keeps the open source).
  if (!job->mergeSource) {
    std::string why;
    if (ChooseMergeRecords(job, &why) < 0) {
      Refuse(job, why);
      return 0;
    }
  }
  // 5. The output.
  if (!prnOutputName(job, job->outputName, 512)) {
    Refuse(job, "there is no printer to print on");
    return 0;
  }
  // 6. The view window's pending paint.
  job->viewWindow = job->view ? job->view->window : HWND();
  job->updatePending = job->viewWindow ? 1 : 0;
  // 7. The frame waits for a job printed here (one for the print manager
  // leaves it free).
  if (!GoesToPrintManager(job, job->preview)) EnableFrame(job, false);
  // 8. Fields that change per label (or counters), and merge records, make
  // every label a drawing of its own.
  job->savedDocumentFlags = d->flags;
  job->relayoutPerLabel = (d->flags & DOCF_FIELDS_40) || d->counterCount > 0 || job->mergeSource ? 1 : 0;
  // 9. The pictures decoded for the screen are dropped: the print decodes
  // what it draws.
  gxFreePicCache();
  return 1;
}

namespace {

// The quantities of a job without a dialog: sheets, copies per design and
// the identical-sheet split from the quantity. 1 when something prints.
int32_t RecountJob(PRINTJOBSTR* job) {
  PRINTSETSTR& s = job->settings;
  PRNSHEETPLAN plan{};
  prnBuildSheetPlan(job, &plan);
  prnComputeQuantities(&s, &plan, nullptr);
  if (s.quantityMode == 2) s.quantityMode = 0;
  return s.sheets > 0 ? 1 : 0;
}

}  // namespace

int32_t prnOpenJobWindow(PRINTJOBSTR* job) {
  if (!job) return PRN_OPEN_NOT_STARTED;
  if (!prnPreparePrint(job, 0, 1, 0)) return PRN_OPEN_NOT_STARTED;
  PRNSHEETPLAN plan{};
  if (!prnBuildSheetPlan(job, &plan)) {
    Refuse(job, "the layout to print has no sheet");
    return PRN_OPEN_FAILED;
  }
  // A print to a file, or to a file printer, asks for its file when none
  // was named.
  PRINTSETSTR& s = job->settings;
  const bool toFile = s.printToFile || (prnOutputKind(&s) != PRN_OUT_PDF && prnIsFilePrinter(job->outputName));
  if (!job->preview && toFile && !s.outputFile[0]) {
    if (s.printOrigin != 0) {
      Refuse(job, "a print to a file needs the name of the file");
      return PRN_OPEN_NOT_STARTED;
    }
    // The user cancelled the prompt: nothing prints, and nothing failed.
    if (!prnAskPrintFile(job->ownerWindow, &s)) return PRN_OPEN_NOT_STARTED;
  }
  // The output file: never the document or an open document, never a
  // read-only file or one reached through a link; refused before anything
  // is drawn or made.
  if (!job->preview && !prnCheckOutputFile(job)) {
    Refuse(job, OutputFailure(job, "the output file cannot be written"));
    return PRN_OPEN_FAILED;
  }
  // The print options (the title the progress window shows among them).
  if (!prnSetupPrintOptions(job)) {
    Refuse(job, "the sheet of the stock cannot be printed (no page size)");
    return PRN_OPEN_FAILED;
  }
  if (job->preview) {
    job->previewZoom = 0;
    if (!prnOpenPreview(job, HWND())) {
      Refuse(job, "the print preview cannot be opened");
      return PRN_OPEN_FAILED;
    }
  } else if (job->settings.printManagerJob) {
    // Progress goes to the print manager; no window is made.
    prnUseDesktopOwner(job);
  } else if (job->hideProgress) {
    // Progress goes nowhere.
  } else if (!prnOpenProgressWindow(job, job->ownerWindow)) {
    Refuse(job, "the print progress window cannot be opened");
    return PRN_OPEN_FAILED;
  } else {
    SetProp(job->progressWindow, PRN_PROGRESS_ICON_PROP, prnOutputIcon(&job->settings));
  }
  if (!job->preview) {
    if (g_printState) return PRN_OPEN_CANCELLED;
    // The calibration of the printer and paper of this job.
    prnLoadJobCalibration(job->layoutSet, &job->settings);
    if (g_printState) return PRN_OPEN_CANCELLED;
    prnShowOutputLine(job, job->settings.printToFile ? 3 : 0);
  }
  return PRN_OPEN_GO;
}

int32_t prnPrintJobSheets(PRINTJOBSTR* job) {
  if (!job) return PRN_SHEETS_FAILED;
  PRINTSETSTR& s = job->settings;
  // Print date and print time fields show when this print ran.
  if (job->document) mrgFieldNow(&job->document->printTime);
  // What a print says about the records' picture names, it says anew.
  objStartMergePictureNotes();
  PRNSHEETPLAN plan{};
  prnBuildSheetPlan(job, &plan);
  const bool identical =
      !job->preview && s.wholeSheets > 0 && !s.leadingPartial && !s.trailingPartial && !s.deviceShareCount;
  const int32_t ok = identical ? prnPrintIdenticalSheets(job, &plan) : prnPrintSheetsBySide(job, &plan);
  if (ok && !job->failed) return PRN_SHEETS_DONE;
  if (!job->preview) return PRN_SHEETS_FAILED;
  // The preview ended on the user's answer: the job ends, and Print (or
  // back to the Print dialog) runs it again with the same settings.
  job->preview = 0;
  s.preview = 0;
  switch (job->previewResult) {
    case PRN_PV_RESULT_PRINT:
    case PRN_PV_RESULT_DIALOG: {
      const int32_t silent = job->previewResult == PRN_PV_RESULT_PRINT ? 1 : 0;
      prnClosePreview(job, 0);
      g_printState = 0;
      return prnPreparePrint(job, 1, silent, 0) ? PRN_SHEETS_AGAIN : PRN_SHEETS_STOP;
    }
    case PRN_PV_RESULT_CLOSE:
      prnClosePreview(job, 1);
      return PRN_SHEETS_STOP;
    default:
      return PRN_SHEETS_FAILED;
  }
}

void prnEndJob(PRINTJOBSTR* job) {
  if (!job) return;
  DOCUMENTSTR* d = job->document;
  // 1. The run ends: the counters go to the highest label position reached,
  // and the next run starts where this one stopped (or from the start
  // value of a counter that restarts each run). A preview printed
  // nothing: its counters go back to where it found them.
  bool relayout = false;
  if (prnReturnPreviewCounters(job)) {
    relayout = true;
  } else if (d && d->counterCount > 0 && d->counters) {
    COUNTERLISTSTR list = mrgDocumentCounterList(d);
    mrgRewindCounters(&list);
    mrgSetDocumentCounterList(d, list);
    relayout = true;
  }
  // 2. The PDF file and the queued engine pages.
  if (!prnRunEngineItems(job, job->progressWindow)) job->failed = 1;
  // 3.-5. The merge source closed; the document laid out again.
  if (d) {
    d->mergeRecord = 0;
    d->printing = 0;
  }
  if (EndMerge(job)) relayout = true;
  // The merge pictures show the record the design shows again, not the
  // last one printed, wherever they sit (the print's layout has no view
  // to bring them back).
  if (d && objRefreshDocumentMergePictures(d) > 0) relayout = true;
  if (d && relayout) txtReformatDocument(d, nullptr);
  // 6. The flags come back as the job found them, keeping whether merge
  // fields show their values as the job left it; the mark of fields that
  // change per label is cleared.
  if (d) {
    job->savedDocumentFlags = static_cast<uint16_t>(job->savedDocumentFlags | (d->flags & DOCF_FIELDS_100));
    d->flags = static_cast<uint16_t>(job->savedDocumentFlags & ~DOCF_FIELDS_40);
  }
  // 7. The frame takes over again; the job's windows close.
  EnableFrame(job, true);
  if (job->previewWindow || job->previewPane) prnDestroyPreview(job);
  else prnCloseProgressWindow(job);
  // 8. The next drawing selects its fonts afresh.
  txtReleaseDCFonts(nullptr);
  if (job->updatePending && job->viewWindow && IsWindow(job->viewWindow))
    InvalidateRect(job->viewWindow, nullptr, TRUE);
}

void prnAdvanceWithoutOutput(LAYOUTSETSTR*, DOCUMENTSTR* document, VIEWSTR*, PRINTJOBSTR* job) {
  if (!job || !document || !job->relayoutPerLabel) return;
  PRNSHEETPLAN plan{};
  prnBuildSheetPlan(job, &plan);
  job->settings.skipOutput = 1;
  prnPrintSheetsBySide(job, &plan);
  job->settings.skipOutput = 0;
  if (document->counterCount > 0 && document->counters) {
    COUNTERLISTSTR list = mrgDocumentCounterList(document);
    mrgRewindCounters(&list);
    mrgSetDocumentCounterList(document, list);
  }
  txtReformatDocument(document, nullptr);
}

int32_t prnAskTextPrintRange(HWND, int32_t, int32_t*, int32_t*) { return 0; }

int32_t prnRunJob(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view, PRINTJOBSTR* source, int32_t preview) {
  if (!source) return 0;
  auto job = std::make_unique<PRINTJOBSTR>();
  *job = PRINTJOBSTR{};
  PRINTJOBSTR* saved = g_current;
  g_current = job.get();
  ++g_nesting;
  g_printState = 0;
  prnInitJob(job.get(), set, document, view, source, preview);
  PRINTSETSTR& s = job->settings;
  int32_t result = 0;
  // A job for the print manager goes there instead of printing here; the
  // document's counters and merge position move on as if it had printed.
  // A print whose output is a file is written here, so that the run
  // reports the file only once it has been written.
  const bool toManager = GoesToPrintManager(job.get(), preview);
  if (toManager) {
    if (s.severalDevices && !s.deviceList.empty()) {
      // Several devices: one submission per device, each printing its
      // share of the sheets; the job is sent when every one was.
      result = 1;
      const size_t devices = s.deviceList.size();
      for (size_t i = 0; i < devices; ++i)
        if (!prnSubmitToPrintManager(set, document, view, job.get(), static_cast<int32_t>(i))) result = 0;
    } else {
      result = prnSubmitToPrintManager(set, document, view, job.get(), -1);
    }
    if (result) prnAdvanceWithoutOutput(set, document, view, job.get());
    EnableFrame(job.get(), true);
  }
  for (bool again = !toManager; again;) {
    again = false;
    const int32_t opened = prnOpenJobWindow(job.get());
    if (opened == PRN_OPEN_NOT_STARTED) {
      // Nothing started: only the frame takes input again.
      EnableFrame(job.get(), true);
      result = 0;
      break;
    }
    if (opened == PRN_OPEN_FAILED) {
      prnDiscardOutput(job.get());
      prnEndJob(job.get());
      result = 0;
      break;
    }
    if (opened == PRN_OPEN_CANCELLED) {
      // Cancelled before the first page: nothing was printed, and nothing
      // failed.
      prnDiscardOutput(job.get());
      prnEndJob(job.get());
      result = 1;
      break;
    }
    switch (prnPrintJobSheets(job.get())) {
      case PRN_SHEETS_AGAIN:
        again = true;
        break;
      case PRN_SHEETS_STOP:
        result = 0;
        break;
      case PRN_SHEETS_DONE: {
        if (job->device) {
          prnCloseOutput(job.get(), 0);
          if (job->failed) Refuse(job.get(), OutputFailure(job.get(), "the printer did not take the job"));
        }
        const int32_t closed = !job->failed;
        prnEndJob(job.get());
        if (closed && job->failed) {
          Refuse(job.get(), prnOutputKind(&s) == PRN_OUT_PDF
                                ? "Error Writing PDF file" +
                                      (job->outputErrorCode ? ": " + OutputFailure(job.get(), "") : std::string())
                                : "the print engine failed");
        }
        result = job->failed ? 0 : 1;
        // Design images were exported on the way: the user is told once
        // where they are.
        if (result && job->exportedImages > 0 && docServices.printedTipOnce)
          docServices.printedTipOnce(job->ownerWindow, job->exportFolder, job->lastExportFile, job->exportedImages);
        break;
      }
      default: {
        // Aborted midway: the printer drops the job, and no PDF file or
        // engine page of it is kept.
        const int32_t started = job->pagesStarted;
        prnCloseOutput(job.get(), 1);
        prnDiscardOutput(job.get());
        // The printer family's cause when it gave one (a file that cannot
        // be written, a full disk, a busy printer), else what is known (a
        // printer that is not there or cannot be reached cannot be opened).
        if (g_printState) Refuse(job.get(), "printing was cancelled");
        else if (job->outputErrorCode && job->outputErrorCode != GX_PRINT_ERR_PRINTER)
          Refuse(job.get(), OutputFailure(job.get(), ""));
        else if (started == 0 && prnOutputKind(&s) == PRN_OUT_PRINTER)
          Refuse(job.get(), "the printer \"" + kvos::ToUtf8(job->outputName) + "\" cannot be opened");
        else Refuse(job.get(), "a page could not be printed");
        prnEndJob(job.get());
        result = 0;
        break;
      }
    }
  }
  prnCloseOutput(job.get(), 1);
  prnCloseProgressWindow(job.get());
  prnDestroyPreview(job.get());
  // The caller's settings hold the job stock the run loaded (released once,
  // by the caller), and the merge source is closed.
  source->settings.jobStock = s.jobStock;
  source->mergeSource = job->mergeSource;
  source->mergeAt = job->mergeAt;
  prnReleaseEngine(&s);
  --g_nesting;
  g_current = saved;
  return result;
}

int32_t prnPrintDocument(LAYOUTSETSTR* set, DOCUMENTSTR* d, VIEWSTR* view, int32_t layout, int32_t preview,
                         const PRINTREQSTR* request, PRINTSETSTR* settings, void* printManagerJob) {
  if (!d && view) d = view->document;
  if (!d) {
    Refuse(nullptr, "there is no document to print");
    return 0;
  }
  if (!set) set = d->layoutSet;
  // 1. A job around the settings, bound to the document.
  auto job = std::make_unique<PRINTJOBSTR>();
  *job = PRINTJOBSTR{};
  PRINTSETSTR& s = job->settings;
  s.quantity = s.requestedCopies = 1;
  s.quantityMode = 0;
  prnInitJob(job.get(), set, d, view, nullptr, preview);
  if (layout < 0) layout = view && view->layout >= 0 ? view->layout : 0;
  if (!set || layout >= set->layoutCount) {
    Refuse(job.get(), "the document has no label layout to print");
    return 0;
  }
  s.layoutIndex = layout;
  s.outputKind = PRN_OUT_PRINTER;
  // 2. The caller's request.
  if (request) {
    if (request->copies < 1 || request->copies > kMaxCopies) {
      Refuse(job.get(), "copies must be 1 to " + std::to_string(kMaxCopies) + ", not " +
                            std::to_string(request->copies));
      return 0;
    }
    job->hideProgress = request->hideProgressDialog;
    job->mergeAsked = request->mergeOn ? 1 : 0;
    if (request->firstMergeRecord > 0) {
      s.requestedFirstRecord = request->firstMergeRecord;
      s.requestedLastRecord = request->lastMergeRecord;
    }
    s.quantity = s.requestedCopies = request->copies;
    if (request->printToFile[0]) {
      s.printToFile = 1;
      std::copy_n(request->printToFile, 261, s.outputFile);
      s.outputFile[260] = 0;
    }
  }
  // 3. The owner: the view's window; without one the print runs unseen.
  job->ownerWindow = view && view->window && IsWindow(view->window) ? view->window : HWND();
  s.printOrigin = job->ownerWindow ? 0 : 1;
  // 4. A print-manager job.
  s.printManagerJob = printManagerJob;
  // 5. The settings: the caller's, or fixed here (with the Print dialog
  // when asked).
  int32_t prepared = 0;
  const int32_t showDialog = request ? request->showPrintDialog : 1;
  if (settings) {
    const int32_t asked = job->mergeAsked;
    s = *settings;
    s.layoutSet = set;
    s.view = view;
    s.layoutIndex = layout;
    s.printManagerJob = printManagerJob ? printManagerJob : s.printManagerJob;
    if (s.engine) s.engine->ops->AddRef(s.engine);
    job->mergeAsked = asked;
    prepared = prnPreparePrint(job.get(), 0, 1, preview);
    s.usePrintManager = 0;
  } else {
    if (!showDialog) prnLoadPrintFlags(&s);
    prepared = prnPreparePrint(job.get(), showDialog, !showDialog, preview);
  }
  // 6. The request's merge range holds over the settings; its copies do
  // too unless the user saw the Print dialog, which opened with them:
  // what was confirmed there (a number of labels typed) is what prints.
  const bool dialogShown = !settings && showDialog;
  if (prepared && request) {
    if (request->firstMergeRecord > 0) {
      s.requestedFirstRecord = request->firstMergeRecord;
      s.requestedLastRecord = request->lastMergeRecord;
    }
    if (!dialogShown) s.quantity = request->copies;
  }
  if (prepared && !RecountJob(job.get())) {
    Refuse(job.get(), "the layout has no labels to print");
    prepared = 0;
  }
  int32_t result = 0;
  g_lastWritten.clear();
  if (prepared) {
    // The frames' text as the drawing expects it laid out.
    layLayOutDocument(d, nullptr, LAY_PRINT);
    // Fields that change per label (serial-number counter fields, marked as
    // the layout meets them) have moved on once the job ran: the document
    // has changed. Counters that no field shows do not move.
    const bool advances = (d->flags & DOCF_FIELDS_40) || (d->fieldMarks2 & DOCM2_COUNTERS);
    // 7. The run.
    result = prnRunJob(set, d, view, job.get(), job->preview);
    // The file the print wrote, as its settings stand after the dialog (an
    // Export to PDF there names a file of its own).
    if (result && !job->preview) {
      const GXCHAR* file = prnOutputKind(&s) == PRN_OUT_PDF ? s.pdfFile : s.printToFile ? s.outputFile : nullptr;
      if (file) g_lastWritten.assign(file, std::find(file, file + 261, u'\0'));
    }
    // 8. The counters have moved on.
    if (advances) d->modified = 1;
  } else {
    EnableFrame(job.get(), true);
  }
  // 9. The job's stock and engine go; a merge source left open closes.
  if (EndMerge(job.get())) {
    objRefreshDocumentMergePictures(d);
    txtReformatDocument(d, nullptr);
  }
  prnReleaseJobStock(&s);
  prnReleaseEngine(&s);
  txtReleaseDCFonts(nullptr);
  return result;
}

const char16_t* prnLastWrittenFile() { return g_lastWritten.c_str(); }

int32_t prnExportPdf(VIEWSTR* view, const GXCHAR* path, int32_t dpi, int32_t copies) {
  if (!path || !path[0] || dpi < 1 || dpi > 2400) {
    Refuse(nullptr, "a PDF export needs a file name and a resolution of 1 to 2400 dots per inch");
    return 0;
  }
  if (copies < 1 || copies > kMaxCopies) {
    Refuse(nullptr, "copies must be 1 to " + std::to_string(kMaxCopies) + ", not " + std::to_string(copies));
    return 0;
  }
  if (!view || !view->document) {
    Refuse(nullptr, "there is no document to print");
    return 0;
  }
  // The settings of a PDF export: output kind 3 to the file at the
  // resolution, no dialog.
  auto settings = std::make_unique<PRINTSETSTR>();
  *settings = PRINTSETSTR{};
  PRINTSETSTR& s = *settings;
  prnLoadPrintFlags(&s);
  s.quantity = s.requestedCopies = copies;
  s.outputKind = PRN_OUT_PDF;
  s.pdfResolution = dpi;
  CopyOut(s.pdfFile, 261, std::u16string(path));
  PRINTREQSTR request{};
  request.copies = copies;
  request.hideProgressDialog = 0;
  return prnPrintDocument(view->document->layoutSet, view->document, view, -1, 0, &request, &s, nullptr);
}
