// Printer and PDF output of the sheet loops, and the label marks.
#include "printing/output.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>


#include "doc/document.h"
#include "doc/services.h"
#include "gxmemman/path.h"
#include "gxwin/imagefile.h"
#include "gxwin/gxwin.h"
#include "gxwin/largeicon.h"
#include "gxwin/print.h"
#include "kvos/utf.h"
#include "printing/calibration.h"
#include "printing/engine.h"
#include "printing/measuring.h"
#include "printing/printdialog.h"
#include "printing/printing.h"
#include "stocks/layoutgeom.h"
#include "text/charfmt.h"

namespace {

// The window library's printers: CUPS destinations and the file printers.
// A printer context maps 1200 logical units to the inch; the options are
// the library's record, field for field.
static_assert(sizeof(PRNPRINTOPTS::title) == sizeof(tagPRINTOPTS::title));

HDC LibraryOpen(const GXCHAR* name, PRNPRINTOPTS* o, int32_t (*)()) {
  tagPRINTOPTS t{};
  std::copy_n(o->title, 261, t.title);
  t.unitsX = o->unitsX;
  t.unitsY = o->unitsY;
  t.copies = o->copies;
  t.printToFile = o->printToFile;
  std::copy_n(o->outputFile, 261, t.outputFile);
  t.clip = o->clip;
  t.portrait = o->portrait;
  t.pageWidth = o->pageWidth;
  t.pageHeight = o->pageHeight;
  t.paperBin = o->paperBin;
  HDC dc = gxOpenPrinter(name, &t, [](HDC, int32_t) -> BOOL { return prnAbortCallback() ? TRUE : FALSE; });
  if (dc) {
    o->copies = t.copies;
    o->feedOffset = t.feedOffset;
  }
  return dc;
}
int32_t LibraryStartPage(HDC dc) { return gxStartPage(dc) ? 1 : 0; }
int32_t LibraryEndPage(HDC dc) { return gxPrintPage(dc) ? 1 : 0; }
int32_t LibraryClose(HDC dc) { return gxClosePrinter(dc) ? 1 : 0; }
int32_t LibraryAbort(HDC dc) { return gxAbortPrinter(dc) ? 1 : 0; }
int32_t LibraryCopyCount(HDC dc, int32_t copies) { return gxSetCopyCount(dc, copies); }

const PRNPRINTERAPI kLibraryPrinters{LibraryOpen, LibraryStartPage, LibraryEndPage,
                                     LibraryClose, LibraryAbort,     LibraryCopyCount};
const PRNPRINTERAPI* g_api = &kLibraryPrinters;

}  // namespace

const PRNPRINTERAPI* prnPrinterApi() { return g_api; }

namespace {

void SetOutputError(PRINTJOBSTR* job, int32_t code, const std::u16string& why) {
  job->outputErrorCode = code;
  const size_t n = std::min<size_t>(why.size(), 511);
  std::copy_n(why.c_str(), n, job->outputError);
  job->outputError[n] = 0;
}

// Whether a path names the file `target` is (device and inode, links
// followed).
bool SameFile(const struct stat& target, const GXCHAR* path) {
  struct stat st {};
  return path && path[0] && stat(kvos::NativePath(path).c_str(), &st) == 0 && st.st_dev == target.st_dev &&
         st.st_ino == target.st_ino;
}

std::vector<std::u16string>& NamedFiles() {
  static std::vector<std::u16string> files;
  return files;
}

}  // namespace

void prnProtectNamedFile(const GXCHAR* path) {
  if (path && path[0]) NamedFiles().emplace_back(path);
}

int32_t prnRefuseOutputPath(const GXCHAR* file, const GXCHAR* documentPath, std::u16string* why) {
  if (!file || !file[0]) return 0;
  const std::u16string name = file;
  // No output replaces the document it is printed from, nor any other
  // open document, whatever link or second name leads to it.
  struct stat st {};
  if (stat(kvos::NativePath(name).c_str(), &st) == 0) {
    if (documentPath && SameFile(st, documentPath)) {
      if (why) *why = name + u" is the document being printed; a print never replaces it";
      return GX_PRINT_ERR_PROTECTED;
    }
    const GXCHAR* open[PRN_MAX_OPEN_DOCUMENTS];
    const int32_t n = docServices.openDocumentFiles ? docServices.openDocumentFiles(open, PRN_MAX_OPEN_DOCUMENTS) : 0;
    for (int32_t i = 0; i < std::min(n, PRN_MAX_OPEN_DOCUMENTS); ++i)
      if (SameFile(st, open[i])) {
        if (why) *why = name + u" is an open document; a print never replaces it";
        return GX_PRINT_ERR_PROTECTED;
      }
    for (const std::u16string& named : NamedFiles())
      if (SameFile(st, named.c_str())) {
        if (why) *why = name + u" is a document named on the command line; a print never replaces it";
        return GX_PRINT_ERR_PROTECTED;
      }
  }
  // A link, a read-only or non-regular file, a folder that takes no file.
  char16_t text[512] = {0};
  if (const int32_t code = gxCheckOutputFile(file, text, 512)) {
    if (why) *why = text;
    return code;
  }
  return 0;
}

int32_t prnCheckOutputFile(PRINTJOBSTR* job) {
  if (!job) return 0;
  PRINTSETSTR& s = job->settings;
  const int32_t kind = prnOutputKind(&s);
  const GXCHAR* file = nullptr;
  if (kind == PRN_OUT_PDF) file = s.pdfFile;
  else if (kind == PRN_OUT_PRINTER && (s.printToFile || prnIsFilePrinter(job->outputName))) file = s.outputFile;
  std::u16string why;
  if (const int32_t code = prnRefuseOutputPath(file, job->document ? job->document->path : nullptr, &why)) {
    SetOutputError(job, code, why);
    return 0;
  }
  return 1;
}

void prnNoteOutputError(PRINTJOBSTR* job) {
  // Only the window library's printers say why; the first cause is kept.
  if (!job || job->outputErrorCode || g_api != &kLibraryPrinters) return;
  char16_t why[512] = {0};
  const int32_t code = gxPrinterLastError(why, 512);
  if (code) SetOutputError(job, code, why);
}

int32_t prnProtectOpenDocuments(PRINTJOBSTR* job, HDC dc) {
  if (!job || !dc || g_api != &kLibraryPrinters) return 0;
  int32_t kept = 0;
  if (job->document && job->document->path[0] && gxPrinterProtectFile(dc, job->document->path)) ++kept;
  const GXCHAR* open[PRN_MAX_OPEN_DOCUMENTS];
  const int32_t n = docServices.openDocumentFiles ? docServices.openDocumentFiles(open, PRN_MAX_OPEN_DOCUMENTS) : 0;
  for (int32_t i = 0; i < std::min(n, PRN_MAX_OPEN_DOCUMENTS); ++i)
    if (open[i] && open[i][0] && gxPrinterProtectFile(dc, open[i])) ++kept;
  return kept;
}
void prnSetPrinterApi(const PRNPRINTERAPI* api) { g_api = api ? api : &kLibraryPrinters; }


namespace {
// Set by prnInterruptPrinting, possibly in a signal handler.
volatile std::sig_atomic_t g_interrupted = 0;
}  // namespace

void prnInterruptPrinting(int32_t on) { g_interrupted = on ? 1 : 0; }

int32_t prnAbortCallback() {
  // A stop from outside ends the job like the user's Cancel, so the job's
  // printer is aborted and its output removed.
  if (g_interrupted) {
    prnCancelPrinting();
    return 0;
  }
  // The print pump decides: the document windows' abort procedure when
  // they are installed (it pumps their messages, Cancel among them, or asks
  // the cancel check a print run registered), else the printing's own.
  if (docServices.printAbortCallback) return docServices.printAbortCallback();
  int32_t stop = 0;
  if (!prnPrintPump(&stop)) return 0;
  return stop ? 0 : 1;
}

void prnPathMoveTo(HDC dc, PRINTJOBSTR* job, int32_t x, int32_t y) {
  if (dc) gxMoveTo(dc, x, y, nullptr);
  else if (job && job->settings.pdf) job->settings.pdf->moveTo(job->settings.pdf, x, y);
}

void prnPathLineTo(HDC dc, PRINTJOBSTR* job, int32_t x, int32_t y) {
  if (dc) gxLineTo(dc, x, y);
  else if (job && job->settings.pdf) job->settings.pdf->lineTo(job->settings.pdf, x, y);
}

void prnPathStroke(HDC dc, PRINTJOBSTR* job) {
  if (!dc && job && job->settings.pdf) job->settings.pdf->stroke(job->settings.pdf);
}

void prnMarkHorizontal(HDC dc, PRINTJOBSTR* job, int32_t x, int32_t y, int32_t start, int32_t length) {
  prnPathMoveTo(dc, job, x + start, y);
  prnPathLineTo(dc, job, x + start + length, y);
  prnPathStroke(dc, job);
}

void prnMarkVertical(HDC dc, PRINTJOBSTR* job, int32_t x, int32_t y, int32_t start, int32_t length) {
  prnPathMoveTo(dc, job, x, y + start);
  prnPathLineTo(dc, job, x, y + start + length);
  prnPathStroke(dc, job);
}

void prnDrawLabelMark(HDC dc, PRINTJOBSTR* job, const RECT* r, int32_t crop) {
  if (!r) return;
  HPEN pen = nullptr, old = nullptr;
  if (dc) {
    pen = gxCreatePen(crop ? 0 : 1, 1, 0);
    old = gxSelectPen(dc, pen);
  }
  if (!crop) {
    prnPathMoveTo(dc, job, r->left, r->top);
    prnPathLineTo(dc, job, r->right, r->top);
    prnPathLineTo(dc, job, r->right, r->bottom);
    prnPathLineTo(dc, job, r->left, r->bottom);
    prnPathLineTo(dc, job, r->left, r->top);
    prnPathStroke(dc, job);
  } else {
    // Each corner continues its two edges outwards by an inch (y grows
    // downwards).
    constexpr int32_t inch = PRN_UNITS;
    prnMarkHorizontal(dc, job, r->left, r->top, 0, -inch);
    prnMarkVertical(dc, job, r->left, r->top, 0, -inch);
    prnMarkHorizontal(dc, job, r->right, r->top, 0, inch);
    prnMarkVertical(dc, job, r->right, r->top, 0, -inch);
    prnMarkHorizontal(dc, job, r->right, r->bottom, 0, inch);
    prnMarkVertical(dc, job, r->right, r->bottom, 0, inch);
    prnMarkHorizontal(dc, job, r->left, r->bottom, 0, -inch);
    prnMarkVertical(dc, job, r->left, r->bottom, 0, inch);
  }
  if (dc) {
    gxSelectPen(dc, old);
    gxDeletePen(pen);
  }
}

void prnDrawLabelMarks(PRINTJOBSTR* job, int32_t crop) {
  if (!job) return;
  HDC dc = job->output;
  PRNPDFWRITER* pdf = prnOutputKind(&job->settings) == PRN_OUT_PDF ? job->settings.pdf : nullptr;
  if (!dc && !pdf) return;
  HPEN oldPen = dc ? gxSelectPen(dc, gxGetStockPen(21)) : nullptr;
  // Every block the job prints: a block without a part of the job stock
  // answers hidden.
  const int32_t blocks = job->layoutSet ? std::min<int32_t>(stkJobBlockCount(job), PRN_MAX_BLOCKS) : PRN_MAX_BLOCKS;
  auto used = [&](int32_t b) { return !stkJobBlockHidden(job, b) && job->settings.copiesPerDesign[b] > 0; };
  // A PDF page has no context moved to the sheet: the sheet's place on it.
  const POINT at = dc ? POINT{0, 0} : job->pdfSheetOrigin;
  // A back side on the preview shows its labels where they lie on the
  // turned sheet.
  const int32_t kind = job->previewDrawing && job->previewSide == 1 ? 2 : 1;
  if (crop) {
    if (dc) gxSaveDC(dc);
    else if (pdf->saveState) pdf->saveState(pdf);
    for (int32_t b = 0; b < blocks; ++b) {
      if (!used(b)) continue;
      const int32_t labels = stkJobBlockLabelCount(job, b);
      for (int32_t n = 0; n < labels; ++n) {
        RECT r{};
        if (!stkJobLabelRect(job, b, n, kind, 0x2, &r, nullptr)) continue;
        prnCalibrateLabelRect(job, &r);
        if (dc) gxExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
        else pdf->excludeClipRect(pdf, r.left + at.x, r.top + at.y, r.right + at.x, r.bottom + at.y);
      }
    }
  }
  for (int32_t b = 0; b < blocks; ++b) {
    if (!used(b)) continue;
    const int32_t labels = stkJobBlockLabelCount(job, b);
    for (int32_t n = 0; n < labels; ++n) {
      RECT r{};
      if (!stkJobLabelRect(job, b, n, kind, 0, &r, nullptr)) continue;
      // The marks go where the calibrated labels print.
      prnCalibrateLabelRect(job, &r);
      if (!dc) r = RECT{r.left + at.x, r.top + at.y, r.right + at.x, r.bottom + at.y};
      prnDrawLabelMark(dc, job, &r, crop);
    }
  }
  if (crop) {
    if (dc) gxRestoreDC(dc, -1);
    else if (pdf->restoreState) pdf->restoreState(pdf);
  }
  if (dc) gxSelectPen(dc, oldPen);
}

int32_t prnPageCopies(PRINTJOBSTR* job, int32_t due) {
  if (!job) return 1;
  switch (prnOutputKind(&job->settings)) {
    case PRN_OUT_ENGINE:
      job->settings.pageCopies = due;
      return due;
    case PRN_OUT_PDF:
      return 1;
    default:
      break;
  }
  if (!job->device && !job->output) return 0;
  if (job->copiesVary) {
    const int32_t n = g_api->setCopyCount(job->output, due);
    return n > 0 ? n : 1;
  }
  // The printer left 1: it makes every copy of each page itself. It left
  // the count asked: each copy is a page of its own.
  if (job->options.copies <= 1) return due;
  return job->options.copies == due ? 1 : 0;
}

struct PRNOUTPUT {
  HDC opened;
};

int32_t prnOpenOutput(PRINTJOBSTR* job) {
  if (!job) return 0;
  const int32_t kind = prnOutputKind(&job->settings);
  if (kind == PRN_OUT_PRINTER) {
    if (job->device) return 1;
    HDC dc = g_api->open(job->outputName, &job->options, prnAbortCallback);
    if (!dc) {
      prnNoteOutputError(job);
      return 0;
    }
    // The document printed and every open document are never replaced by
    // a page file, whatever name leads to them.
    prnProtectOpenDocuments(job, dc);
    job->device = new PRNOUTPUT{dc};
    job->feedOffset = job->options.feedOffset;
    return 1;
  }
  // Text is drawn on the printer's context with no background (the drawing
  // layer fills none behind text), as a transparent background asks.
  if (kind == PRN_OUT_PDF) return prnPrepareOutput(&job->settings, &job->options);
  return 1;
}

int32_t prnPrepareOutput(PRINTSETSTR* s, const PRNPRINTOPTS* options) {
  if (!s) return 0;
  const int32_t kind = prnOutputKind(s);
  if (kind == PRN_OUT_PRINTER) return 1;
  if (kind != PRN_OUT_PDF || !options) return 0;
  if (!s->pdf) {
    s->pdf = prnCreatePdfWriter(s->pdfFile);
    s->pdfPageWidth = options->pageWidth;
    s->pdfPageHeight = options->pageHeight;
  }
  return s->pdf ? 1 : 0;
}

int32_t prnOutputNotPdf(const PRINTJOBSTR* job) { return job && prnOutputKind(&job->settings) != PRN_OUT_PDF; }

int32_t prnHasOutput(const PRINTJOBSTR* job) {
  return job && (job->output || prnOutputKind(&job->settings) == PRN_OUT_PDF) ? 1 : 0;
}

int32_t prnOutputIsPrinter(const PRINTSETSTR* s) { return prnOutputKind(s) == PRN_OUT_PRINTER ? 1 : 0; }

intptr_t prnOutputIcon(const PRINTSETSTR* s) {
  if (!s) return 0;
  switch (prnOutputKind(s)) {
    case PRN_OUT_PRINTER:
    case PRN_OUT_PDF:
      return reinterpret_cast<intptr_t>(
          gxLoadSizedIcon(gxGetAppRes(), PRN_PRINTER_ICON, PRN_OUTPUT_ICON_SIZE, PRN_OUTPUT_ICON_SIZE));
    case PRN_OUT_ENGINE:
      if (!s->engine) return 0;
      return reinterpret_cast<intptr_t>(gxSizedIcon(reinterpret_cast<HICON>(s->engine->ops->GetIcon(s->engine)),
                                                    PRN_OUTPUT_ICON_SIZE, PRN_OUTPUT_ICON_SIZE));
    default:
      return 0;
  }
}

void prnDrawOutputIcon(HDC dc, const RECT* rect, intptr_t icon, HBRUSH fill, int32_t border) {
  if (!dc || !rect) return;
  if (fill) gxFillRect(dc, rect, fill);
  if (border) {
    const RECT inside{rect->left, rect->top, rect->right - 1, rect->bottom - 1};
    gxDraw3DBorder(dc, &inside);
  }
  auto sized = reinterpret_cast<HSIZEDICON>(icon);
  int32_t w = 0, h = 0;
  if (!gxGetSizedIconSize(sized, &w, &h)) return;
  gxDrawSizedIcon(dc, rect->left + (rect->right - rect->left - w) / 2, rect->top + (rect->bottom - rect->top - h) / 2,
                  sized);
}

int32_t prnPreviewPrinterOffsets(const PRINTSETSTR* s, int32_t portrait, const SIZE* size, RECT* margins) {
  if (!margins) return 0;
  *margins = RECT{};
  switch (prnOutputKind(s)) {
    case PRN_OUT_PRINTER: {
      // The unprintable margins of the measuring context's printer (none
      // for the 300-dpi substitute).
      HDC ic = prnMeasuringContext();
      if (ic) gxPrinterOffsetsEx(ic, portrait ? TRUE : FALSE, size, margins);
      return 1;
    }
    case PRN_OUT_ENGINE: return 1;
    default: return 0;
  }
}

int32_t prnDeviceQuality(const PRINTSETSTR* s, int32_t paperChoice) {
  switch (prnOutputKind(s)) {
    case PRN_OUT_ENGINE: return s->deviceQuality;
    case PRN_OUT_PRINTER: return paperChoice >= 0 ? paperChoice : 0;
    default: return 0;
  }
}

void prnDiscardOutput(PRINTJOBSTR* job) {
  if (!job) return;
  prnDestroyPdf(job);
  prnDiscardEngineItems();
}

int32_t prnStartPage(PRINTJOBSTR* job) {
  if (!job) return 0;
  const int32_t kind = prnOutputKind(&job->settings);
  if (kind == PRN_OUT_PRINTER) {
    if (!job->device) return 1;
    if (!g_api->startPage(job->device->opened)) {
      prnNoteOutputError(job);
      return 0;
    }
    HDC dc = job->device->opened;
    if (!dc) return 0;
    job->output = dc;
    // Printer contexts draw 1200 logical units to the inch already.
    gxSetTextAlign(dc, 24);
    ++job->pagesStarted;
    return 1;
  }
  if (kind == PRN_OUT_PDF) {
    PRNPDFWRITER* pdf = job->settings.pdf;
    if (!pdf || !pdf->addPage(pdf, job->settings.pdfPageWidth, job->settings.pdfPageHeight)) return 0;
    // The pages before are written: their one-off images are no longer read.
    prnPdfDropPlacedImages(job);
    return 1;
  }
  return kind == PRN_OUT_ENGINE ? prnStartEnginePage(job) : 0;
}

int32_t prnEndPage(PRINTJOBSTR* job) {
  if (!job) return 0;
  const int32_t kind = prnOutputKind(&job->settings);
  if (kind == PRN_OUT_PRINTER) {
    if (!job->device) return 1;
    const int32_t ok = g_api->endPage(job->device->opened);
    if (!ok) prnNoteOutputError(job);
    job->output = nullptr;
    return ok;
  }
  if (kind == PRN_OUT_ENGINE) return prnEndEnginePage(job);
  return kind == PRN_OUT_PDF ? 1 : 0;
}

void prnCloseOutput(PRINTJOBSTR* job, int32_t abort) {
  if (!job || !job->device) return;
  if (job->output) txtReleaseDCFonts(job->output);
  const int32_t ok = abort ? g_api->abort(job->device->opened) : g_api->close(job->device->opened);
  if (!abort && !ok) {
    job->failed = 1;
    prnNoteOutputError(job);
  }
  delete job->device;
  job->device = nullptr;
  job->output = nullptr;
}

namespace {

// One design bitmap of a PDF export being encoded to its PNG file.
struct PNGTASK {
  GXIMG* image = nullptr;
  std::string path;
  int32_t dpi = 300;
  bool done = false, ok = false;
};

// A picture to place on the page, in drawing order: its file, and the
// encoding that writes it when that has not finished yet.
struct PLACEMENT {
  std::string path;
  double left, top, width, height;
  std::shared_ptr<PNGTASK> task;
};

// The window library's PDF writer behind the job's writer functions. The
// design bitmaps of an export are encoded on worker threads while the
// sheet loop draws the next design; their placements wait in order and are
// made before any other drawing reaches the page, so the document is the
// one a single thread writes.
struct LIBRARYPDF : PRNPDFWRITER {
  GXPdf pdf;
  std::mutex mutex;
  std::condition_variable wake;      // a task is queued, or the writer ends
  std::condition_variable finished;  // a task is done
  std::deque<std::shared_ptr<PNGTASK>> queue;
  std::deque<PLACEMENT> placements;
  std::vector<std::thread> workers;
  bool stopping = false;
  bool failed = false;  // an encoding or a placement failed

  ~LIBRARYPDF() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stopping = true;
    }
    wake.notify_all();
    for (std::thread& t : workers) t.join();
    for (auto& task : queue) gxFreeIMG(task->image);
  }
};
GXPdf& Pdf(PRNPDFWRITER* w) { return static_cast<LIBRARYPDF*>(w)->pdf; }
LIBRARYPDF* Lib(PRNPDFWRITER* w) { return static_cast<LIBRARYPDF*>(w); }

bool Encode(PNGTASK* task) {
  const bool ok = gxSaveIMG(task->image, GX_IMG_PNG, kvos::ToUtf16(task->path).c_str(), task->dpi) != 0;
  gxFreeIMG(task->image);
  task->image = nullptr;
  return ok;
}

void Work(LIBRARYPDF* w) {
  std::unique_lock<std::mutex> lock(w->mutex);
  for (;;) {
    w->wake.wait(lock, [w] { return w->stopping || !w->queue.empty(); });
    if (w->stopping) return;
    std::shared_ptr<PNGTASK> task = w->queue.front();
    w->queue.pop_front();
    lock.unlock();
    const bool ok = Encode(task.get());
    lock.lock();
    task->ok = ok;
    task->done = true;
    w->finished.notify_all();
  }
}

// Workers for the encodings: the processors but one (the sheet loop keeps
// drawing), at most three. None when no thread can be started: the
// encodings then run on the caller's thread.
void StartWorkers(LIBRARYPDF* w) {
  if (!w->workers.empty()) return;
  const unsigned cores = std::thread::hardware_concurrency();
  const unsigned wanted = std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 3u);
  try {
    for (unsigned i = 0; i < wanted; ++i) w->workers.emplace_back(Work, w);
  } catch (...) {
    // Fewer workers than wanted (or none); the ones started serve.
  }
}

// Makes the waiting placements, in order, each once its file is written.
// 0 when one of them (or an earlier one) failed.
int32_t PlacePending(LIBRARYPDF* w, size_t keep = 0) {
  while (w->placements.size() > keep) {
    PLACEMENT p = std::move(w->placements.front());
    w->placements.pop_front();
    if (p.task) {
      std::unique_lock<std::mutex> lock(w->mutex);
      w->finished.wait(lock, [&] { return p.task->done; });
      if (!p.task->ok) w->failed = true;
    }
    if (!w->failed && !w->pdf.DrawPng(kvos::ToUtf16(p.path).c_str(), p.left, p.top, p.width, p.height))
      w->failed = true;
  }
  return w->failed ? 0 : 1;
}

}  // namespace

PRNPDFWRITER* prnCreatePdfWriter(const GXCHAR* target) {
  auto* w = new LIBRARYPDF;
  if (target && target[0]) w->pdf.SetTarget(target);
  w->addPage = [](PRNPDFWRITER* self, double width, double height) -> int32_t {
    if (!PlacePending(Lib(self))) return 0;
    return Pdf(self).AddPage(width, height) ? 1 : 0;
  };
  w->drawPng = [](PRNPDFWRITER* self, const char* file, double l, double t, double width, double height) -> int32_t {
    LIBRARYPDF* lib = Lib(self);
    if (!file || lib->failed) return 0;
    if (lib->placements.empty()) return lib->pdf.DrawPng(kvos::ToUtf16(file).c_str(), l, t, width, height) ? 1 : 0;
    // After pictures still being encoded: it takes its turn behind them.
    lib->placements.push_back(PLACEMENT{file, l, t, width, height, nullptr});
    return 1;
  };
  w->placeBitmap = [](PRNPDFWRITER* self, HDC bitmap, const char* file, int32_t dpi, double l, double t,
                      double width, double height) -> int32_t {
    LIBRARYPDF* lib = Lib(self);
    if (!file || lib->failed) return 0;
    auto task = std::make_shared<PNGTASK>();
    task->image = gxGetIMGFromDC(bitmap);
    task->path = file;
    task->dpi = dpi;
    if (!task->image) return 0;
    StartWorkers(lib);
    if (lib->workers.empty()) {
      task->ok = Encode(task.get());
      task->done = true;
    } else {
      std::lock_guard<std::mutex> lock(lib->mutex);
      lib->queue.push_back(task);
    }
    lib->wake.notify_one();
    lib->placements.push_back(PLACEMENT{file, l, t, width, height, task});
    // A few bitmaps in flight keep the workers busy; more would only hold
    // memory.
    return PlacePending(lib, 2 * lib->workers.size() + 1);
  };
  w->placePixels = [](PRNPDFWRITER* self, HDC bitmap, double l, double t, double width, double height) -> int32_t {
    LIBRARYPDF* lib = Lib(self);
    if (lib->failed || !PlacePending(lib)) return 0;
    if (!lib->pdf.DrawBitmap(bitmap, l, t, width, height)) lib->failed = true;
    return lib->failed ? 0 : 1;
  };
  w->moveTo = [](PRNPDFWRITER* self, double x, double y) {
    PlacePending(Lib(self));
    Pdf(self).MoveTo(x, y);
  };
  w->lineTo = [](PRNPDFWRITER* self, double x, double y) {
    PlacePending(Lib(self));
    Pdf(self).LineTo(x, y);
  };
  w->stroke = [](PRNPDFWRITER* self) {
    PlacePending(Lib(self));
    Pdf(self).Stroke();
  };
  w->excludeClipRect = [](PRNPDFWRITER* self, double l, double t, double r, double b) {
    PlacePending(Lib(self));
    Pdf(self).ExcludeClipRect(l, t, r, b);
  };
  // The writer keeps no clip states: an exclusion holds to the end of its
  // page, and marks are the last thing drawn on a sheet.
  w->saveState = nullptr;
  w->restoreState = nullptr;
  w->saveToFile = [](PRNPDFWRITER* self, const GXCHAR* path) -> int32_t {
    if (!PlacePending(Lib(self))) {
      Pdf(self).SaveToFile(nullptr);  // finishes the writer; nothing is written
      return 0;
    }
    return Pdf(self).SaveToFile(path) ? 1 : 0;
  };
  w->destroy = [](PRNPDFWRITER* self) { delete static_cast<LIBRARYPDF*>(self); };
  return w;
}

namespace {

// The images of a PDF export: every temporary file made, and the file of
// each design drawn so far. They lie in a folder of the export's own in the
// private temporary folder ("pdfimages-XXXXXX"), locked while the export
// runs: a killed export leaves its folder unlocked, and the next export
// removes it.
struct PDFIMAGES {
  std::vector<std::string> files;
  std::map<std::pair<int64_t, int32_t>, std::string> designs;  // (design key, label angle)
  std::string last;
  std::string folder;
  int folderFd = -1;  // holds the folder's lock
};
PDFIMAGES* Images(PRINTJOBSTR* job, bool make) {
  if (!job->pdfImages && make) job->pdfImages = new PDFIMAGES;
  return static_cast<PDFIMAGES*>(job->pdfImages);
}

constexpr char kImageFolderPrefix[] = "pdfimages-";

// The private temporary folder (where gxGetTempFileName makes its files).
std::string PrivateTempFolder() {
  GXCHAR probe[261] = {0};
  if (!gxGetTempFileNameEx(nullptr, 261, probe, 0)) return std::string();
  const std::string path = kvos::ToUtf8(probe);
  ::unlink(path.c_str());
  const size_t slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

// Removes the image folders of exports that no running export holds: the
// regular files in them (never through a link), then the folder.
void RemoveUnheldImageFolders(const std::string& root) {
  DIR* dir = ::opendir(root.c_str());
  if (!dir) return;
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(dir))
    if (std::string(e->d_name).rfind(kImageFolderPrefix, 0) == 0) names.push_back(e->d_name);
  ::closedir(dir);
  for (const std::string& name : names) {
    const std::string folder = root + "/" + name;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      if (DIR* inside = ::fdopendir(::dup(fd))) {
        std::vector<std::string> files;
        while (const dirent* e = ::readdir(inside))
          if (e->d_name[0] != '.') files.push_back(e->d_name);
        ::closedir(inside);
        for (const std::string& f : files) {
          struct stat st {};
          if (::fstatat(fd, f.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
            ::unlinkat(fd, f.c_str(), 0);
        }
      }
      ::rmdir(folder.c_str());
    }
    ::close(fd);
  }
}

// The export's image folder, made (and locked) at its first image.
bool ImageFolder(PDFIMAGES* im) {
  if (im->folderFd >= 0) return true;
  const std::string root = PrivateTempFolder();
  if (root.empty()) return false;
  RemoveUnheldImageFolders(root);
  std::string name = root + "/" + kImageFolderPrefix + "XXXXXX";
  if (!::mkdtemp(name.data())) return false;
  const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (fd >= 0) ::close(fd);
    ::rmdir(name.c_str());
    return false;
  }
  im->folder = name;
  im->folderFd = fd;
  return true;
}

void ReleaseImageFolder(PDFIMAGES* im) {
  if (im->folderFd < 0) return;
  ::rmdir(im->folder.c_str());
  ::close(im->folderFd);
  im->folderFd = -1;
  im->folder.clear();
}

}  // namespace

int32_t prnPdfNewImage(PRINTJOBSTR* job, std::string* path) {
  if (!job || !path) return 0;
  path->clear();
  PDFIMAGES* im = Images(job, true);
  GXCHAR name[261] = {0};
  if (!ImageFolder(im) || !gxGetTempFileNameEx(kvos::ToUtf16(im->folder).c_str(), 261, name, 0)) return 0;
  *path = kvos::ToUtf8(name);
  im->files.push_back(*path);
  im->last = *path;
  return 1;
}

int32_t prnPdfPlaceKnownDesign(PRINTJOBSTR* job, int64_t key, const RECT* r) {
  PDFIMAGES* im = job && !job->relayoutPerLabel ? Images(job, false) : nullptr;
  if (!im || !r || !job->settings.pdf) return 0;
  const auto it = im->designs.find({key, job->pdfLabelAngle});
  if (it == im->designs.end()) return 0;
  // At the place on the page of the sheet being drawn.
  const POINT at = job->pdfSheetOrigin;
  return job->settings.pdf->drawPng(job->settings.pdf, it->second.c_str(), r->left + at.x, r->top + at.y,
                                    r->right - r->left, r->bottom - r->top)
             ? 1
             : 0;
}

void prnPdfKeepDesign(PRINTJOBSTR* job, int64_t key) {
  PDFIMAGES* im = job && !job->relayoutPerLabel ? Images(job, false) : nullptr;
  if (im && !im->last.empty()) im->designs[{key, job->pdfLabelAngle}] = im->last;
}

void prnPdfDropPlacedImages(PRINTJOBSTR* job) {
  PDFIMAGES* im = job ? Images(job, false) : nullptr;
  if (!im || im->files.empty()) return;
  std::set<std::string> kept;
  for (const auto& d : im->designs) kept.insert(d.second);
  std::vector<std::string> left;
  for (std::string& f : im->files) {
    if (kept.count(f)) left.push_back(std::move(f));
    else std::remove(f.c_str());
  }
  im->files.swap(left);
  if (!kept.count(im->last)) im->last.clear();
}

int32_t prnSavePdf(PRINTJOBSTR* job) {
  PRINTSETSTR& s = job->settings;
  if (s.pdf && s.pdfFile[0] && s.pdf->saveToFile(s.pdf, s.pdfFile)) return 1;
  // The PDF writer is the window library's: it says why, as its printers do.
  char16_t why[512] = {0};
  const int32_t code = s.pdf ? gxPrinterLastError(why, 512) : 0;
  if (code && !job->outputErrorCode) SetOutputError(job, code, why);
  return 0;
}

void prnDestroyPdf(PRINTJOBSTR* job) {
  PRINTSETSTR& s = job->settings;
  if (s.pdf) s.pdf->destroy(s.pdf);
  s.pdf = nullptr;
  // The images were read by the writer; they go with it.
  if (PDFIMAGES* im = Images(job, false)) {
    for (const std::string& f : im->files) std::remove(f.c_str());
    ReleaseImageFolder(im);
    delete im;
    job->pdfImages = nullptr;
  }
}
