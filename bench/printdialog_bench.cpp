// The Print dialog on the sample project: opening it as File > Print does
// (the job prepared, the dialog's fields, printers, counts and its sheet
// preview drawn) and answered with Cancel, and the sheet preview alone
// drawn at the dialog's size. Target: the dialog under 30 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "doc/document.h"
#include "doc/view.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "printing/printdialog.h"
#include "printing/printing.h"
#include "windows/docio.h"
#include "windows/winerror.h"

extern const GXRESTABLE gxres_kvl;

namespace {

VIEWSTR* Sample() {
  static VIEWSTR* view = [] {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxCfgOpen(u"KVPRINTDIALOGBENCH");
    winInstallStoreUi();
    return winLoadDocument(kvos::ToUtf16(KV_SAMPLE_PROJECT).c_str());
  }();
  return view;
}

void BM_OpenPrintDialogWithSheetPreview(benchmark::State& state) {
  VIEWSTR* view = Sample();
  if (!view) {
    state.SkipWithError("the sample cannot be opened");
    return;
  }
  PRINTREQSTR r{};
  r.showPrintDialog = 1;
  r.copies = 1;
  for (auto _ : state) {
    gxScriptClear();
    gxScriptAdd("dialog 2002: cancel");
    prnPrintDocument(nullptr, view->document, view, -1, 0, &r, nullptr, nullptr);
    if (gxScriptPending() != 0) state.SkipWithError("the Print dialog did not open");
  }
}

void BM_SheetPreviewAtDialogSize(benchmark::State& state) {
  VIEWSTR* view = Sample();
  if (!view) {
    state.SkipWithError("the sample cannot be opened");
    return;
  }
  auto settings = std::make_unique<PRINTSETSTR>();
  *settings = PRINTSETSTR{};
  settings->layoutSet = view->document->layoutSet;
  settings->layoutIndex = 0;
  settings->copiesPerDesign[0] = 1;
  HDC dc = gxGetDIBDC(240, 180);
  const RECT rect{0, 0, 240, 180};
  for (auto _ : state) prnDrawPrintSheetPreview(settings.get(), dc, &rect);
  gxDeleteDC(dc);
}

}  // namespace

BENCHMARK(BM_OpenPrintDialogWithSheetPreview)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SheetPreviewAtDialogSize)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
