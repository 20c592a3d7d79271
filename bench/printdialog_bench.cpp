// The Print dialog on the sample project: opening it as File > Print does
// (the job prepared, the dialog's fields, printers, counts and its sheet
// preview drawn) and answered with Cancel, and the sheet preview alone
// drawn at the dialog's size. Target: the dialog under 30 ms.
//
// The print preview of the sample: each step to the next (or previous)
// page, from the button's press to the new page laid out and painted at
// screen resolution into a picture of the page area's size. Target: each
// page under 50 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "doc/document.h"
#include "doc/view.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/print.h"
#include "kvos/utf.h"
#include "printing/preview.h"
#include "printing/printdialog.h"
#include "printing/printing.h"
#include "printing/printjob.h"
#include "printing/printsetup.h"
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

// The user of the preview: a window whose posted message arrives while the
// preview waits for an answer. Each arrival paints the page shown and
// presses Next (Previous on the last page) until the steps are done, then
// Close.
constexpr uint32_t kStepMessage = 0x0400 + 91;
struct PreviewSteps {
  int32_t wanted = 0, done = 0, painted = 0;
  double seconds = 0;
  std::chrono::steady_clock::time_point pressed;
};
PreviewSteps g_steps;

HWND PreviewButton(HWND frame, int32_t id) {
  int32_t count = 0;
  const HWND* children = gxGetChildren(frame, &count);
  for (int32_t i = 0; children && i < count; ++i)
    if (gxGetWindowId(children[i]) == id) return children[i];
  return HWND();
}

void Press(PRINTJOBSTR* job, int32_t button) {
  SendMessage(job->previewWindow, WM_COMMAND, (5u << 16) | static_cast<uint32_t>(button),
              static_cast<LPARAM>(PreviewButton(job->previewWindow, button).id));
}

LRESULT PreviewUserProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message != kStepMessage) return DefWindowProc(window, message, wParam, lParam);
  PRINTJOBSTR* job = prnCurrentJob();
  if (!job || !job->previewReady || !job->previewWindow || !job->previewPane) return 0;
  RECT client{};
  GetClientRect(job->previewPane, &client);
  if (HDC dc = gxGetDIBDC(std::max(1, static_cast<int>(client.right)), std::max(1, static_cast<int>(client.bottom)))) {
    SendMessage(job->previewPane, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), 0);
    gxDeleteDC(dc);
    ++g_steps.painted;
  }
  if (g_steps.done > 0)
    g_steps.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - g_steps.pressed).count();
  if (g_steps.done == g_steps.wanted) {
    Press(job, PRN_PV_CLOSE);
    return 0;
  }
  ++g_steps.done;
  g_steps.pressed = std::chrono::steady_clock::now();
  Press(job, job->previewPage + 1 < job->previewPageCount ? PRN_PV_NEXT : PRN_PV_PREVIOUS);
  PostMessage(window, kStepMessage, 0, 0);
  return 0;
}

void BM_PreviewPage(benchmark::State& state) {
  VIEWSTR* view = Sample();
  if (!view) {
    state.SkipWithError("the sample cannot be opened");
    return;
  }
  static const bool registered = [] {
    GXWNDCLASS cls{0, PreviewUserProc, 0, nullptr, u"KVPreviewBenchUser"};
    return gxRegisterClass(&cls) != 0 || gxClassExists(u"KVPreviewBenchUser");
  }();
  const RECT place{0, 0, 10, 10};
  HWND user = registered ? gxCreateWindow(u"KVPreviewBenchUser", u"", 0, &place, HWND(), 0, nullptr, nullptr) : HWND();
  if (!user) {
    state.SkipWithError("no window for the preview's user");
    return;
  }
  // The preview shows what the PDF file printer would print.
  PRNPRINTERLIST printers;
  prnFillPrinterList(HWND(), &printers);
  int32_t pdf = -1;
  for (int32_t i = 0; i < printers.count; ++i)
    if (std::u16string(printers.names.data() + printers.starts[static_cast<size_t>(i)]) == GX_PDF_PRINTER) pdf = i;
  PRINTREQSTR r{};
  r.showPrintDialog = 1;
  r.copies = 1;
  constexpr int32_t kSteps = 8;
  // Six sets of the sample's two designs: six sheets, a page each.
  const std::string script = "dialog 2002: set 0 6; pick 2 " + std::to_string(pdf) + "; ok";
  for (auto _ : state) {
    gxScriptClear();
    gxScriptAdd(script.c_str());
    g_steps = PreviewSteps{};
    g_steps.wanted = kSteps;
    PostMessage(user, kStepMessage, 0, 0);
    prnPrintDocument(nullptr, view->document, view, -1, 1, &r, nullptr, nullptr);
    if (g_steps.done != kSteps || g_steps.painted != kSteps + 1) {
      state.SkipWithError("the preview did not page as asked");
      break;
    }
    state.SetIterationTime(g_steps.seconds / kSteps);
  }
  DestroyWindow(user);
}

}  // namespace

BENCHMARK(BM_OpenPrintDialogWithSheetPreview)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SheetPreviewAtDialogSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewPage)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
