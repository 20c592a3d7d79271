// The PDF printer against cairo's PDF surface called directly: sheets of
// two disc labels (a filled disc, its centre hole, a frame and a bar per
// label) printed at 1,000 and 10,000 labels through gxOpenPrinter to a PDF
// file, and the same drawing straight on a cairo PDF surface writing a
// file. The peak resident memory after each size shows that a job's
// memory does not grow with its pages.
#include <cairo-pdf.h>
#include <cairo.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gxwin/print.h"
#include "ratio_report.h"

namespace {

// An empty TMPDIR counts as unset, so the file names built on it never land in the root folder.
std::string TempDir() {
  const char* t = std::getenv("TMPDIR");
  return t && *t ? t : "/tmp";
}

// The high-water mark of the whole process, in KB on Linux. It never falls, so a reading also
// covers whatever ran earlier in the process.
long PeakKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// A letter sheet (1/1200 inch) with two 4.6-inch discs.
constexpr int16_t kSheetW = 10200, kSheetH = 13200;
// At 1200 units to the inch the hole is 1.5 inches wide. The second disc starts at 600 + 5520 +
// 600 = 6720 and ends at 12240, inside the sheet's 13200.
constexpr int32_t kDisc = 5520, kHole = 1800;

// Painting order matters: the white hole covers the middle of the filled disc. With these sizes
// left is 2340 and the hole's inset h is 1860.
void DrawLabelOurs(HDC dc, int32_t top, HBRUSH fill, HBRUSH white, HBRUSH black) {
  const int32_t left = (kSheetW - kDisc) / 2;
  gxSelectBrush(dc, fill);
  gxEllipse(dc, left, top, left + kDisc, top + kDisc);
  gxSelectBrush(dc, white);
  const int32_t h = (kDisc - kHole) / 2;
  gxEllipse(dc, left + h, top + h, left + h + kHole, top + h + kHole);
  RECT bar{left + 600, top + 1200, left + 2400, top + 1500};
  gxFillRect(dc, &bar, black);
  RECT frame{left, top, left + kDisc, top + kDisc};
  gxFrame(dc, &frame, 12, 12, black);
}

bool PrintOurs(int32_t labels, const std::string& path) {
  tagPRINTOPTS o{};
  o.unitsX = o.unitsY = 1200;
  o.copies = 1;
  o.portrait = 1;
  o.pageWidth = kSheetW;
  o.pageHeight = kSheetH;
  // Going through unsigned char keeps a byte above 0x7F from being sign-extended; the zeroed
  // struct ends a shorter path.
  for (size_t i = 0; i < path.size() && i < 260; ++i) o.outputFile[i] = static_cast<unsigned char>(path[i]);
  HDC dc = gxOpenPrinter(GX_PDF_PRINTER, &o, nullptr);
  if (!dc) return false;
  // Red is the low byte: 0x40, 0x80, 0xC0 are the red, green and blue that DrawLabelCairo sets.
  HBRUSH fill = gxCreateSolidBrush(0x00C08040), white = gxCreateSolidBrush(0xFFFFFF),
         black = gxCreateSolidBrush(0);
  bool ok = true;
  // Two labels a sheet: 1,000 labels make 500 pages, and an odd count leaves the last sheet's
  // lower place empty.
  for (int32_t l = 0; l < labels && ok; l += 2) {
    ok = gxStartPage(dc);
    DrawLabelOurs(dc, 600, fill, white, black);
    if (l + 1 < labels) DrawLabelOurs(dc, 600 + kDisc + 600, fill, white, black);
    ok = ok && gxPrintPage(dc);
  }
  // The close stands first in the condition so that it runs even after a page has failed.
  ok = gxClosePrinter(dc) && ok;
  gxDeleteBrush(fill);
  gxDeleteBrush(white);
  gxDeleteBrush(black);
  return ok;
}

// Must draw the same shapes as DrawLabelOurs, or the ratio compares different work. Each fill
// clears the path, so no arc is joined to the shape before it.
void DrawLabelCairo(cairo_t* cr, double top) {
  const double left = (kSheetW - kDisc) / 2.0, r = kDisc / 2.0, hole = kHole / 2.0;
  cairo_set_source_rgb(cr, 0x40 / 255.0, 0x80 / 255.0, 0xC0 / 255.0);
  cairo_arc(cr, left + r, top + r, r, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_arc(cr, left + r, top + r, hole, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_rectangle(cr, left + 600, top + 1200, 1800, 300);
  cairo_fill(cr);
  cairo_set_line_width(cr, 12);
  cairo_rectangle(cr, left, top, kDisc, kDisc);
  cairo_stroke(cr);
}

bool PrintCairo(int32_t labels, const std::string& path) {
  // A PDF surface is measured in points: 72 / 1200 = 0.06, which makes the sheet 612 by 792.
  cairo_surface_t* s = cairo_pdf_surface_create(path.c_str(), kSheetW * 0.06, kSheetH * 0.06);
  cairo_t* cr = cairo_create(s);
  cairo_scale(cr, 0.06, 0.06);
  for (int32_t l = 0; l < labels; l += 2) {
    DrawLabelCairo(cr, 600);
    if (l + 1 < labels) DrawLabelCairo(cr, 600 + kDisc + 600);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  // Finishing writes out the rest of the file, so the status is read after it to catch late write
  // errors, and before the surface is destroyed.
  cairo_surface_finish(s);
  const bool ok = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}

void BM_PrinterPdf(benchmark::State& state) {
  const std::string path = TempDir() + "/kvbench-printer.pdf";
  for (auto _ : state)
    if (!PrintOurs(static_cast<int32_t>(state.range(0)), path)) state.SkipWithError("printing failed");
  state.counters["peak_kb"] = static_cast<double>(PeakKb());
  unlink(path.c_str());
}
void BM_CairoPdf(benchmark::State& state) {
  const std::string path = TempDir() + "/kvbench-cairo.pdf";
  for (auto _ : state)
    if (!PrintCairo(static_cast<int32_t>(state.range(0)), path)) state.SkipWithError("cairo failed");
  unlink(path.c_str());
}

}  // namespace

BENCHMARK(BM_CairoPdf)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
// The sizes run in ascending order, so the smaller job's peak is read before the larger can raise
// it. Iterations(1) adds "/iterations:1" to the reported names.
BENCHMARK(BM_PrinterPdf)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The names must match the reported ones exactly: the reporter leaves out a pair it can't find.
int main(int argc, char** argv) {
  return kvbench::RunWithRatios(argc, argv,
                                {{"1,000 labels to the PDF printer / cairo", "BM_PrinterPdf/1000/iterations:1",
                                  "BM_CairoPdf/1000/iterations:1", 2.0},
                                 {"10,000 labels to the PDF printer / cairo", "BM_PrinterPdf/10000/iterations:1",
                                  "BM_CairoPdf/10000/iterations:1", 2.0}});
}
