// Painting: a full A4 sheet of the sample project (the two-up disc sheet
// with its designs, outlines and centre holes, as kvrender shows it) and a
// built A4 page (text of mixed sizes in two columns, twenty bordered and
// filled shapes), each rendered at 300 pixels per inch; a sheet of a
// million labels each smaller than a pixel at 50 pixels per inch; and the band
// repaint of a view after one object changed, with the pixels each band
// step repainted against the whole view.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "canvas/objtypes.h"
#include "canvas/paint.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxwin/colortab.h"
#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"
#include "text/layout.h"
#include "text/layoutfixture.h"
#include "render.h"
#include "stocks/layoutgeom.h"

namespace {

// A4 in design units: 8.27 x 11.69 inches.
constexpr int32_t kA4W = 9921, kA4H = 14031;

std::string PageText() {
  std::string t = "face DejaVu Sans\npages 9921 14031 600\nsection two 2 300\n";
  const char* words[] = {"disc", "label", "and", "insert", "design", "with", "mixed", "formats", "text"};
  for (int p = 0; p < 60; ++p) {
    std::string s;
    int w = p;
    while (s.size() < 300) {
      if (w % 7 == 3) s += (w % 2) ? "\\s160" : "\\s120";
      s += words[w++ % 9];
      s += ' ';
    }
    t += std::string("para align=") + (p % 3 ? "j" : "l") + (p == 0 ? " section=two" : "") + " : " + s + "\n";
  }
  return t;
}

struct Doc {
  TXTFIXTURE* fx;
  DOCUMENTSTR* d;
  VIEWSTR view{};
  Doc() : fx(txtFixtureLoad(PageText(), nullptr)), d(txtFixtureDocument(fx)) {
    static const uint32_t rgb[8] = {0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0xFF00FF, 0x0000FF, 0x00FFFF, 0xFFFFFF};
    auto* t = static_cast<GXCOLORTAB*>(vpAlloc(d->pools[0], 8 * sizeof(GXCOLORTAB)));
    for (int i = 0; i < 8; ++i) t[i] = GXCOLORTAB{{static_cast<char16_t>(u'a' + i)}, 0, rgb[i]};
    d->colours.entries = t;
    d->colours.count = 8;
    d->paperColour = 0xFFFFFF;
    txtFormatStoreFully(txtFixtureStore(fx), nullptr, 0);
    txtAlignAllLines(txtFixtureStore(fx));
    for (int i = 0; i < 20; ++i) Shape(600 + (i % 4) * 2200, 600 + (i / 4) * 2600, 2000, 2400, i);
    view.document = d;
    view.zoom = 1200;
    view.design = view.block = view.currentPage = -1;
  }
  ~Doc() {
    objFreeDrawCaches();
    txtFixtureFree(fx);
  }
  SHAPEOBJSTR* Shape(int32_t x, int32_t y, int32_t w, int32_t h, int i) {
    auto* s = static_cast<SHAPEOBJSTR*>(objAllocate(d, i % 2 ? OBJ_ELLIPSE : OBJ_RECTANGLE));
    s->x = x;
    s->y = y;
    s->width = w;
    s->height = h;
    s->page = 0;
    s->design = -1;
    s->fill = SHADESTR{0, 1, static_cast<uint8_t>(20 + i * 3), 100, static_cast<uint8_t>(1 + i % 6), 7};
    s->outline = BORDERLINESTR{static_cast<uint8_t>(1 + i % 2), 0, {20, 20, 10}};
    s->wordA = static_cast<uint16_t>(i % 5 == 0 ? 100 : 0);
    s->next = d->pages[0].firstObject;
    if (s->next) s->next->previous = s;
    d->pages[0].firstObject = s;
    return s;
  }
};

// The sample project's first layout: an A4 sheet of two disc labels, the
// first with the cover picture kept in the file, at 300 pixels per inch.
void BM_SampleA4SheetAt300Dpi(benchmark::State& state) {
  std::string error;
  kvrender::Loaded* sample = kvrender::LoadDocument(KV_SAMPLE_PROJECT, false, &error);
  if (!sample) {
    state.SkipWithError(("the sample project does not open: " + error).c_str());
    return;
  }
  kvrender::Options o;
  o.dpi = 300;
  o.layout = 0;
  int64_t pixels = 0;
  for (auto _ : state) {
    HDC dc = kvrender::Render(sample, o, &error);
    if (!dc) {
      state.SkipWithError(error.c_str());
      break;
    }
    pixels = int64_t{gxGetDeviceCaps(dc, GX_HORZRES)} * gxGetDeviceCaps(dc, GX_VERTRES);
    gxDeleteDC(dc);
  }
  state.counters["pixels"] = static_cast<double>(pixels);
  kvrender::FreeDocument(sample);
}
BENCHMARK(BM_SampleA4SheetAt300Dpi)->Unit(benchmark::kMillisecond);

// The sample project's first layout with its first block turned into a
// grid of 1,000 x 1,000 disc labels of 10 units (1/120 inch) 2 units apart
// on a 10-inch sheet, at 50 pixels per inch: each label is less than half
// a pixel, so the sheet costs a fill per label and the picture's pixels.
void BM_MillionLabelSheetAt50Dpi(benchmark::State& state) {
  std::string error;
  kvrender::Loaded* sample = kvrender::LoadDocument(KV_SAMPLE_PROJECT, false, &error);
  if (!sample) {
    state.SkipWithError(("the sample project does not open: " + error).c_str());
    return;
  }
  LAYOUTSETSTR* set = kvrender::Document(sample)->layoutSet;
  LABELPARTSTR* g = set ? stkBlockGeometry(set, 0, 0) : nullptr;
  if (!g) {
    state.SkipWithError("the sample has no first block");
    kvrender::FreeDocument(sample);
    return;
  }
  g->flags &= static_cast<uint16_t>(~GEO_SPANS);
  g->columns = g->rows = 1000;
  g->originX = g->originY = 6;
  g->width = g->height = 10;
  g->stepX = g->stepY = 2;
  g->holeSize = 4;
  for (SHEETLAYOUTSTR& sheet : set->layouts[0].sheet) sheet.pageWidth = sheet.pageHeight = 12000;
  kvrender::Options o;
  o.dpi = 50;
  o.layout = 0;
  for (auto _ : state) {
    HDC dc = kvrender::Render(sample, o, &error);
    if (!dc) {
      state.SkipWithError(error.c_str());
      break;
    }
    gxDeleteDC(dc);
  }
  state.counters["labels"] = static_cast<double>(stkBlockLabelCount(set, 0, 0));
  kvrender::FreeDocument(sample);
}
BENCHMARK(BM_MillionLabelSheetAt50Dpi)->Unit(benchmark::kMillisecond);

void BM_A4PageAt300Dpi(benchmark::State& state) {
  Doc doc;
  const int32_t w = kA4W * 300 / 1200, h = kA4H * 300 / 1200;
  HDC dc = gxGetDIBDC(w, h);
  gxSetDCLogPixels(dc, 300, 300);
  for (auto _ : state) {
    viewSetupPageDC(nullptr, &doc.view, 0, dc);
    benchmark::DoNotOptimize(viewPaintPage(doc.d, &doc.view, 0, dc, DF_PRINT, 0));
  }
  state.counters["pixels"] = static_cast<double>(w) * h;
  gxDeleteDC(dc);
}
BENCHMARK(BM_A4PageAt300Dpi)->Unit(benchmark::kMillisecond);

// The view shows the top of the page at 100 % (1000 x 800 pixels); one
// shape changes, the view asks for a repaint from the top of its window and
// the idle steps paint it band by band. Reported: the pixels each step
// copied to the window (the band) against the whole window, the steps one
// repaint takes, and the pixels copied by a whole repaint.
void BM_BandRepaintAfterOneObject(benchmark::State& state) {
  Doc doc;
  const int32_t cw = 1000, ch = 800;
  static const bool registered = [] {
    GXWNDCLASS cls{0, DefWindowProc, 0, nullptr, u"PaintBenchView"};
    return gxRegisterClass(&cls) != 0;
  }();
  (void)registered;
  RECT r{0, 0, cw, ch};
  HWND window = gxCreateWindow(u"PaintBenchView", u"view", 0, &r, HWND(), 0, nullptr, nullptr);
  HDC viewDC = gxGetDIBDC(cw, ch);
  doc.view.window = window;
  doc.view.dc = viewDC;
  SHAPEOBJSTR* changed = doc.Shape(3000, 3000, 1200, 600, 3);  // 96 x 48 pixels at 100 %
  int64_t steps = 0, repainted = 0, largestBand = 0;
  for (auto _ : state) {
    changed->fill.color1 = static_cast<uint8_t>(1 + (changed->fill.color1 % 6));
    doc.view.bandPixels = 0;
    doc.view.bandState = 2;
    steps = 0;
    while (doc.view.bandState) {
      const int64_t before = doc.view.bandPixels;
      viewBandRepaint(doc.d, &doc.view);
      largestBand = std::max(largestBand, doc.view.bandPixels - before);
      ++steps;
    }
    repainted = doc.view.bandPixels;
  }
  state.counters["view_px"] = static_cast<double>(cw) * ch;
  state.counters["band_px_max"] = static_cast<double>(largestBand);
  state.counters["band_share"] = static_cast<double>(largestBand) / (static_cast<double>(cw) * ch);
  state.counters["steps"] = static_cast<double>(steps);
  state.counters["repaint_px"] = static_cast<double>(repainted);
  state.counters["band_height"] = static_cast<double>(viewBandHeight());
  doc.view.window = HWND();
  doc.view.dc = nullptr;
  DestroyWindow(window);
  gxDeleteDC(viewDC);
  viewFreeBackBuffer();
}
BENCHMARK(BM_BandRepaintAfterOneObject)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
