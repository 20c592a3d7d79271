// Printer and PDF output of the sheet loops, and the label marks.
#include "printing/output.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "kvos/utf.h"
#include "printing/engine.h"
#include "printing/printing.h"
#include "stocks/layoutgeom.h"
#include "text/charfmt.h"

namespace {

// ---------------------------------------------------------------------------
// The file printer: a print to a file ending in ".pdf" is drawn into a PDF
// context at 1200 units per inch. The file is written beside the target
// under a temporary name and renamed onto it when the job closes, so an
// aborted or failed job leaves no half-written PDF under the target name.
// The window library's PDF context holds one page: a job of more pages
// fails at its second page (the window library's printers make jobs of
// any length).
struct FILEJOB {
  HDC dc = nullptr;
  std::string target, part;
  int32_t pageWidth = 0, pageHeight = 0;
  int32_t pages = 0;
};
FILEJOB g_file;

bool EndsWithPdf(const std::u16string& name) {
  if (name.size() < 4) return false;
  std::u16string tail = name.substr(name.size() - 4);
  for (char16_t& c : tail)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return tail == u".pdf";
}

HDC FileOpen(const GXCHAR*, PRNPRINTOPTS* options, int32_t (*)()) {
  if (!options || !options->printToFile || !EndsWithPdf(options->outputFile) || g_file.dc || !g_file.target.empty())
    return nullptr;
  if (options->pageWidth <= 0 || options->pageHeight <= 0) return nullptr;
  g_file = FILEJOB{};
  g_file.target = kvos::ToUtf8(options->outputFile);
  g_file.part = g_file.target + ".part" + std::to_string(getpid());
  g_file.pageWidth = options->pageWidth;
  g_file.pageHeight = options->pageHeight;
  // A file makes no copies of its own: the copy count stays as asked, so
  // the sheet loops print every copy as a page of its own.
  HDC marker = gxCreateIC(nullptr);  // stands for the job until its first page
  if (!marker) g_file = FILEJOB{};
  return marker;
}

int32_t FileStartPage(HDC) {
  if (g_file.target.empty() || g_file.pages > 0) return 0;
  g_file.dc = gxCreatePdfDC(g_file.part.c_str(), g_file.pageWidth * 72.0 / PRN_UNITS,
                            g_file.pageHeight * 72.0 / PRN_UNITS, PRN_UNITS);
  if (!g_file.dc) return 0;
  ++g_file.pages;
  return 1;
}

int32_t FileEndPage(HDC) { return g_file.dc ? 1 : 0; }

int32_t FileFinish(HDC marker, bool keep) {
  bool ok = false;
  if (g_file.dc) {
    gxDeleteDC(g_file.dc);  // completes the file
    ok = keep && std::rename(g_file.part.c_str(), g_file.target.c_str()) == 0;
    if (!ok) std::remove(g_file.part.c_str());
  }
  if (marker) gxDeleteDC(marker);
  g_file = FILEJOB{};
  return ok ? 1 : 0;
}

int32_t FileClose(HDC marker) { return FileFinish(marker, true); }
int32_t FileAbort(HDC marker) { return FileFinish(marker, false); }
int32_t FileCopyCount(HDC, int32_t) { return 0; }

const PRNPRINTERAPI kFilePrinter{FileOpen, FileStartPage, FileEndPage, FileClose, FileAbort, FileCopyCount};
const PRNPRINTERAPI* g_api = &kFilePrinter;

}  // namespace

const PRNPRINTERAPI* prnPrinterApi() { return g_api; }
void prnSetPrinterApi(const PRNPRINTERAPI* api) { g_api = api ? api : &kFilePrinter; }

// The context pages are drawn on: the file printer's page context, else
// the context the printer gave.
static HDC PageContext(HDC opened) { return g_api == &kFilePrinter ? g_file.dc : opened; }

int32_t prnAbortCallback() {
  int32_t stop = 0;
  // The print pump registered by the caller decides; without one the
  // printing goes on unless the user cancelled.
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
    constexpr int32_t inch = PRN_UNITS;
    const POINT segments[8][2] = {
        {{r->left, r->top}, {r->left - inch, r->top}},         {{r->left, r->top}, {r->left, r->top - inch}},
        {{r->right, r->top}, {r->right + inch, r->top}},       {{r->right, r->top}, {r->right, r->top - inch}},
        {{r->right, r->bottom}, {r->right + inch, r->bottom}}, {{r->right, r->bottom}, {r->right, r->bottom + inch}},
        {{r->left, r->bottom}, {r->left - inch, r->bottom}},   {{r->left, r->bottom}, {r->left, r->bottom + inch}},
    };
    for (const auto& s : segments) {
      prnPathMoveTo(dc, job, s[0].x, s[0].y);
      prnPathLineTo(dc, job, s[1].x, s[1].y);
      prnPathStroke(dc, job);
    }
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
  if (crop) {
    if (dc) gxSaveDC(dc);
    else if (pdf->saveState) pdf->saveState(pdf);
    for (int32_t b = 0; b < blocks; ++b) {
      if (!used(b)) continue;
      const int32_t labels = stkJobBlockLabelCount(job, b);
      for (int32_t n = 0; n < labels; ++n) {
        RECT r{};
        if (!stkJobLabelRect(job, b, n, 1, 0x2, &r, nullptr)) continue;
        if (dc) gxExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
        else pdf->excludeClipRect(pdf, r.left, r.top, r.right, r.bottom);
      }
    }
  }
  for (int32_t b = 0; b < blocks; ++b) {
    if (!used(b)) continue;
    const int32_t labels = stkJobBlockLabelCount(job, b);
    for (int32_t n = 0; n < labels; ++n) {
      RECT r{};
      if (stkJobLabelRect(job, b, n, 1, 0, &r, nullptr)) prnDrawLabelMark(dc, job, &r, crop);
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
    if (!dc) return 0;
    job->device = new PRNOUTPUT{dc};
    return 1;
  }
  if (kind == PRN_OUT_PDF) return job->settings.pdf ? 1 : 0;
  return 1;
}

int32_t prnStartPage(PRINTJOBSTR* job) {
  if (!job) return 0;
  const int32_t kind = prnOutputKind(&job->settings);
  if (kind == PRN_OUT_PRINTER) {
    if (!job->device) return 1;
    if (!g_api->startPage(job->device->opened)) return 0;
    HDC dc = PageContext(job->device->opened);
    if (!dc) return 0;
    job->output = dc;
    // One logical unit is 1/1200 inch on every printer page.
    gxSetMapMode(dc, GX_MM_ANISOTROPIC);
    gxSetWindowExt(dc, PRN_UNITS, PRN_UNITS, nullptr);
    gxSetViewportExt(dc, gxGetDeviceCaps(dc, GX_LOGPIXELSX), gxGetDeviceCaps(dc, GX_LOGPIXELSY), nullptr);
    gxSetTextAlign(dc, 24);
    ++job->pagesStarted;
    return 1;
  }
  if (kind == PRN_OUT_PDF) {
    PRNPDFWRITER* pdf = job->settings.pdf;
    return pdf && pdf->addPage(pdf, job->settings.pdfPageWidth, job->settings.pdfPageHeight) ? 1 : 0;
  }
  return kind == PRN_OUT_ENGINE ? prnStartEnginePage(job) : 0;
}

int32_t prnEndPage(PRINTJOBSTR* job) {
  if (!job) return 0;
  const int32_t kind = prnOutputKind(&job->settings);
  if (kind == PRN_OUT_PRINTER) {
    if (!job->device) return 1;
    const int32_t ok = g_api->endPage(job->device->opened);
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
  if (!abort && !ok) job->failed = 1;
  delete job->device;
  job->device = nullptr;
  job->output = nullptr;
}
