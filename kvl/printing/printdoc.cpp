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
#include "data/counters.h"
#include "data/merge.h"
#include "data/fields.h"
#include "data/mergefields.h"
#include "data/mergeselect.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxwin/gxwin.h"
#include "gxwin/print.h"
#include "kvos/trace.h"
#include "kvos/utf.h"
#include "printing/engine.h"
#include "printing/output.h"
#include "printing/printing.h"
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

// Lays out the text of every frame of the design pages, as the drawing
// expects it laid out.
void LayOutFrames(DOCUMENTSTR* d) {
  for (int32_t page = 0; d->pages && page < d->pageCount; ++page) {
    int32_t guard = 0;
    for (OBJECTSTR* o = d->pages[page].firstObject; o && guard < 100000; o = o->next, ++guard) {
      if (o->type != OBJ_TEXTFRAME) continue;
      TEXTSTORESTR* s = static_cast<TEXTFRAMESTR*>(o)->store;
      if (!s || s == d->mainText) continue;
      txtFormatStoreFully(s, nullptr, 1);
      txtAlignAllLines(s);
    }
  }
}

// The merge records a print covers, from the document's merge source, its
// stored record selection and the range a request asks for: 1 merging
// (the source stays open, on the job and on the document), 0 printing
// without merge, -1 refused (nothing may be printed; *why says why).
int32_t ChooseMergeRecords(PRINTJOBSTR* job, const PRINTREQSTR* request, std::string* why) {
  DOCUMENTSTR* d = job->document;
  PRINTSETSTR& s = job->settings;
  s.mergeMode = 0;
  s.firstMergeRecord = s.lastMergeRecord = s.mergeRecords = s.recordsInSource = 0;
  const bool asked = request && request->mergeOn;
  const bool named = d->mergeSourceName && d->mergeSourceName[0];
  if (!named) {
    if (!asked) return 0;
    *why = "the document has no merge source to print its records from";
    return -1;
  }
  MERGESRCSTR* source = mrgOpenDocumentSource(d);
  if (!source) {
    // Asked for explicitly, a merge that cannot happen is not replaced by
    // a print of the field names.
    if (!asked) return 0;
    *why = "the merge source \"" + kvos::ToUtf8(d->mergeSourceName) + "\" cannot be opened";
    return -1;
  }
  // Merge fields need the field list; a document opened for printing has
  // none read yet.
  if (d->fieldCount <= 0) mrgLoadPreviewRecord(d, nullptr);
  const int32_t records = mrgRecordCount(source);
  const int32_t base = (d->flags & MRG_FLAG_FIRST_NAMES) ? 2 : 1;
  s.recordsInSource = records;
  s.recordBase = base;
  if (request && request->firstMergeRecord > 0) {
    s.requestedFirstRecord = request->firstMergeRecord;
    s.requestedLastRecord = request->lastMergeRecord;
  }
  int64_t first = 0, last = 0;
  if (d->selectionCount > 0 && d->selectionList) {
    s.mergeMode = 3;
    mrgSelectRecordList(source, d->selectOnlyListed, d->selectionCount, d->selectionList);
    first = 1;
    last = mrgSelectedCount(source);
  } else if (s.requestedFirstRecord > 0 && s.requestedLastRecord > 0) {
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
// document, and merge fields are laid out again with the field list.
void EndMerge(PRINTJOBSTR* job) {
  DOCUMENTSTR* d = job->document;
  if (!job->mergeSource) return;
  if (d) {
    d->mergeRecord = 0;
    d->printing = 0;
    if (d->mergeSource == job->mergeSource) d->mergeSource = nullptr;
  }
  mrgCloseSource(static_cast<MERGESRCSTR*>(job->mergeSource));
  job->mergeSource = nullptr;
  job->mergeAt = 0;
  if (d) txtReformatDocument(d, nullptr);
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
int32_t prnJobsRunning() { return g_nesting; }

int32_t prnQueryCloseWhilePrinting(int32_t ask) {
  // No job runs: the program may close. A printer or PDF job answers 1
  // too; only an engine that is printing a disc may refuse.
  if (g_nesting == 0 || !g_current) return 1;
  PRINTSETSTR& s = g_current->settings;
  if (prnOutputKind(&s) != PRN_OUT_ENGINE || !s.engine) return 1;
  return s.engine->ops->CanClose(s.engine, 0, ask) ? 1 : 0;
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
  job->options.paperBin = 0;
  const std::u16string title = job->document->path[0] ? std::u16string(job->document->path) : u"[Untitled]";
  const size_t slash = title.find_last_of(u"/\\");
  const std::u16string name = slash == std::u16string::npos ? title : title.substr(slash + 1);
  std::copy_n(name.c_str(), std::min<size_t>(name.size() + 1, 260), job->options.title);
  job->options.printToFile = static_cast<int16_t>(s.printToFile ? 1 : 0);
  std::copy_n(s.outputFile, 261, job->options.outputFile);
  return 1;
}

int32_t prnRunJob(PRINTJOBSTR* job) {
  if (!job) return 0;
  PRINTJOBSTR* saved = g_current;
  g_current = job;
  ++g_nesting;
  g_printState = 0;
  PRNSHEETPLAN plan{};
  int32_t result = 0;
  if (!prnBuildSheetPlan(job, &plan)) {
    Refuse(job, "the layout to print has no sheet");
  } else if (!prnSetupPrintOptions(job)) {
    Refuse(job, "the sheet of the stock cannot be printed (no page size)");
  } else if (!job->hideProgress && !job->settings.printManagerJob &&
             !prnOpenProgressWindow(job, job->ownerWindow)) {
    Refuse(job, "the print progress window cannot be opened");
  } else {
    PRINTSETSTR& s = job->settings;
    // Print date and print time fields show when this print ran.
    if (job->document) mrgFieldNow(&job->document->printTime);
    const bool identical = s.wholeSheets > 0 && !s.leadingPartial && !s.trailingPartial && !s.deviceShareCount;
    int32_t ok = identical ? prnPrintIdenticalSheets(job, &plan) : prnPrintSheetsBySide(job, &plan);
    // A PDF export is written at the end of the job, and only when it
    // completed: nothing lands under the name otherwise.
    if (s.pdf) {
      if (ok && !prnSavePdf(job)) {
        Refuse(job, "Error Writing PDF file");
        job->failed = 1;
        ok = 0;
      }
      prnDestroyPdf(job);
    }
    // The end of the job hands the queued engine pages on, copy by copy; a
    // failed job discards them with their files.
    if (!prnRunEngineItems(job, ok) && ok) {
      ok = 0;
      job->failed = 1;
    }
    if (ok && job->device) {
      prnCloseOutput(job, 0);
      if (job->failed) Refuse(job, "the printer did not take the job");
    } else if (!ok) {
      prnCloseOutput(job, 1);
      if (g_printState) Refuse(job, "printing was cancelled");
      else if (job->pagesStarted == 0 && prnOutputKind(&s) == PRN_OUT_PRINTER)
        Refuse(job, "the printer \"" + kvos::ToUtf8(job->outputName) + "\" cannot be opened");
      else Refuse(job, "a page could not be printed");
    }
    result = ok && !job->failed ? 1 : 0;
  }
  prnCloseOutput(job, 1);
  prnCloseProgressWindow(job);
  --g_nesting;
  g_current = saved;
  return result;
}

namespace {

// One print of the view's document: on the current printer, or with
// pdfPath as a PDF export of one image per design at pdfDpi.
int32_t PrintView(VIEWSTR* view, const PRINTREQSTR* request, void* printManagerJob, const GXCHAR* pdfPath,
                  int32_t pdfDpi) {
  if (!view || !view->document) {
    Refuse(nullptr, "there is no document to print");
    return 0;
  }
  DOCUMENTSTR* d = view->document;
  LAYOUTSETSTR* set = d->layoutSet;
  auto job = std::make_unique<PRINTJOBSTR>();
  *job = PRINTJOBSTR{};
  PRINTSETSTR& s = job->settings;
  const int32_t layout = view->layout >= 0 ? view->layout : 0;
  if (!set || layout >= set->layoutCount) {
    Refuse(job.get(), "the document has no label layout to print");
    return 0;
  }
  job->layoutSet = set;
  job->document = d;
  job->view = view;
  s.view = view;
  s.layoutSet = set;
  s.layoutIndex = layout;
  s.quantity = s.requestedCopies = 1;
  s.printManagerJob = printManagerJob;
  s.printOrigin = 1;
  s.outputKind = PRN_OUT_PRINTER;
  prnLoadPrintFlags(&s);
  if (request) {
    if (request->copies < 1 || request->copies > kMaxCopies) {
      Refuse(job.get(), "copies must be 1 to " + std::to_string(kMaxCopies) + ", not " +
                            std::to_string(request->copies));
      return 0;
    }
    s.quantity = s.requestedCopies = request->copies;
    job->hideProgress = request->hideProgressDialog;
    if (request->printToFile[0]) {
      s.printToFile = 1;
      std::copy_n(request->printToFile, 261, s.outputFile);
      s.outputFile[260] = 0;
    }
  }
  // The job prints onto the layout's stock, every block on its own part.
  if (!prnSetJobStockFromLayout(&s, set, layout)) {
    Refuse(job.get(), "the stock of the layout cannot be read");
    return 0;
  }
  if (pdfPath) {
    s.outputKind = PRN_OUT_PDF;
    s.pdfResolution = pdfDpi;
    const std::u16string path(pdfPath);
    path.copy(s.pdfFile, 260);
    s.pdfFile[std::min<size_t>(path.size(), 260)] = 0;
  }
  char16_t printer[512] = {0};
  if (!pdfPath) gxGetCurrentPrinter(printer, 512);
  // A PDF export or a print to a file needs no printer: without one the
  // PDF file printer stands for it.
  if (!printer[0] && (s.printToFile || pdfPath)) std::u16string(GX_PDF_PRINTER).copy(printer, 511);
  if (!printer[0]) {
    prnReleaseJobStock(&s);
    Refuse(job.get(), "there is no printer to print on");
    return 0;
  }
  std::copy_n(printer, 511, job->outputName);
  job->outputName[511] = 0;
  s.firstSide = 0;
  s.endSide = std::max(1, stkJobSides(job.get()));
  // Sides beyond the front print only when the layout's designs have them.
  if (stkLayoutSides(set, layout) < 2) s.endSide = 1;
  if (!d->infoContext) d->infoContext = prnMeasuringContext();
  std::string why;
  if (ChooseMergeRecords(job.get(), request, &why) < 0) {
    prnReleaseJobStock(&s);
    Refuse(job.get(), why);
    return 0;
  }
  PRNSHEETPLAN plan{};
  prnBuildSheetPlan(job.get(), &plan);
  job->sheetsPerPage = std::max(1, plan.sheetsPerPage);
  prnComputeQuantities(&s, &plan, nullptr);
  if (s.quantityMode == 2) s.quantityMode = 0;
  if (s.sheets <= 0) {
    EndMerge(job.get());
    prnReleaseJobStock(&s);
    Refuse(job.get(), "the layout has no labels to print");
    return 0;
  }
  // Fields that change per label (or counters), and merge records, make
  // every label a drawing of its own.
  job->relayoutPerLabel = (d->flags & DOCF_FIELDS_40) || d->counterCount > 0 || job->mergeSource ? 1 : 0;
  if (!d->infoContext) d->infoContext = prnMeasuringContext();
  LayOutFrames(d);
  // Fields that change per label (serial-number counter fields, marked as
  // the layout meets them) have moved on once the job ran: the document
  // has changed. Counters that no field shows do not move.
  const bool advances = (d->flags & DOCF_FIELDS_40) || (d->fieldMarks2 & DOCM2_COUNTERS);
  const int32_t result = prnRunJob(job.get());
  if (advances) d->modified = 1;
  EndMerge(job.get());
  // The run ends: the counters go to the highest label position reached,
  // and the next run starts where this one stopped (or from the start
  // value of a counter that restarts each run).
  if (d->counterCount > 0 && d->counters) {
    COUNTERLISTSTR list = mrgDocumentCounterList(d);
    mrgRewindCounters(&list);
    mrgSetDocumentCounterList(d, list);
    d->printing = 0;
    txtReformatDocument(d, nullptr);
  }
  prnReleaseJobStock(&s);
  txtReleaseDCFonts(nullptr);
  return result;
}

}  // namespace

int32_t prnPrintDocument(VIEWSTR* view, const PRINTREQSTR* request, void* printManagerJob) {
  return PrintView(view, request, printManagerJob, nullptr, 0);
}

int32_t prnExportPdf(VIEWSTR* view, const GXCHAR* path, int32_t dpi, int32_t copies) {
  if (!path || !path[0] || dpi < 1 || dpi > 2400) {
    Refuse(nullptr, "a PDF export needs a file name and a resolution of 1 to 2400 dots per inch");
    return 0;
  }
  PRINTREQSTR request{};
  request.copies = copies;
  return PrintView(view, &request, nullptr, path, dpi);
}
