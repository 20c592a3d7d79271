// The Print dialog: its fields come from the dialog's template (data 2002
// of the designer's resources) and the window library runs it; headless, a
// script answers it ("dialog 2002: set 0 3; pick 2 1; ok"), a pressed
// Preview (control 3) reaching the procedure.
#include "printing/printdialog.h"

#include <algorithm>
#include <string>

#include "doc/document.h"
#include "doc/view.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "gxwin/print.h"
#include "kvos/trace.h"
#include "printing/printing.h"
#include "printing/printsetup.h"

namespace {

constexpr int32_t kMaxCopies = 9999;

// What the procedure works on while the dialog is open.
struct PRNDIALOGSTATE {
  PRINTSETSTR* settings = nullptr;
  GXGENDIALOGSTR* fields = nullptr;
  PRNPRINTERLIST printers;
  int32_t previewPressed = 0;
};

}  // namespace

int32_t prnIsFilePrinter(const GXCHAR* name) {
  if (!name) return 0;
  const std::u16string n(name);
  return n == GX_PDF_PRINTER || n == GX_PNG_PRINTER ? 1 : 0;
}

void prnLoadPrintOptions(PRINTSETSTR* s, DOCUMENTSTR*) {
  if (!s || s->optionsLoaded) return;
  prnLoadPrintFlags(s);
  s->quantity = std::max(1, s->requestedCopies);
  // "PrintToFile": the job goes to a file, asked for before it prints.
  if (s->printFlags2 & PRN_FLAG2_TO_FILE) s->printToFile = 1;
  s->optionsLoaded = 1;
}

LRESULT prnPrintDialogProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_COMMAND) return 0;
  auto* state = reinterpret_cast<PRNDIALOGSTATE*>(lParam);
  if (!state) return 0;
  switch (static_cast<int32_t>(wParam & 0xFFFF)) {
    case PRN_PD_PREVIEW:
      state->previewPressed = 1;
      return 1;
    default:
      return 0;
  }
}

int32_t prnPrintDialog(HWND owner, VIEWSTR* view, PRINTSETSTR* s, int32_t silent, int32_t previewOnly) {
  if (!s) return 0;
  int32_t count = 0;
  GXGENDIALOGSTR* fields = gxLoadDialogData(gxGetAppRes(), PRN_PRINT_DIALOG, &count);
  if (!fields || count < PRN_PD_FIELDS) {
    kvos::Trace("print: the Print dialog cannot be loaded");
    gxFreeDialogData(fields, count);
    return 0;
  }
  prnLoadPrintOptions(s, view ? view->document : nullptr);
  PRNDIALOGSTATE state;
  state.settings = s;
  state.fields = fields;
  fields[PRN_PD_QUANTITY].value = s->quantity;
  fields[PRN_PD_OFF].flags |= PRN_FIELD_DISABLED;
  // The printers, at the one chosen before or the current printer.
  int32_t current = prnFillPrinterList(owner, &state.printers);
  if (s->chosenDevice[0]) {
    for (int32_t i = 0; i < state.printers.count; ++i)
      if (std::u16string(state.printers.names.data() + state.printers.starts[i]) == s->chosenDevice) current = i;
  }
  fields[PRN_PD_DEVICE].entryCount = state.printers.count;
  fields[PRN_PD_DEVICE].entries = state.printers.entries.empty() ? nullptr : state.printers.entries.data();
  fields[PRN_PD_DEVICE].value = current;
  // Without a window, or to a printer named by the caller, the printer is
  // not chosen here.
  if (!owner || s->printOrigin == 2) fields[PRN_PD_DEVICE].flags |= PRN_FIELD_DISABLED | PRN_FIELD_HIDDEN;
  int32_t ok = 1;
  if (!silent) {
    prnSetOpenPrinterDialogs(prnOpenPrinterDialogs() + 1);
    ok = gxGenDialogBox(gxGetAppRes(), PRN_PRINT_DIALOG, owner, prnPrintDialogProc, fields, count,
                        reinterpret_cast<intptr_t>(&state));
    prnSetOpenPrinterDialogs(prnOpenPrinterDialogs() - 1);
  }
  if (ok && !silent) {
    const int64_t quantity = fields[PRN_PD_QUANTITY].value;
    if (quantity < 1 || quantity > kMaxCopies) {
      kvos::Trace("print: the Print dialog's quantity " + std::to_string(quantity) + " is out of range");
      ok = 0;
    } else {
      s->quantity = s->requestedCopies = static_cast<int32_t>(quantity);
    }
    const int64_t device = fields[PRN_PD_DEVICE].value;
    if (ok && !(fields[PRN_PD_DEVICE].flags & PRN_FIELD_DISABLED) && device >= 0 && device < state.printers.count) {
      const std::u16string name(state.printers.names.data() + state.printers.starts[static_cast<size_t>(device)]);
      const size_t n = std::min<size_t>(name.size(), 511);
      std::copy_n(name.c_str(), n, s->chosenDevice);
      s->chosenDevice[n] = 0;
    }
  }
  if (ok) s->preview = (silent && previewOnly) || (!silent && state.previewPressed) ? 1 : 0;
  if (s->quantityMode == 2) s->quantityMode = 0;
  fields[PRN_PD_DEVICE].entries = nullptr;
  fields[PRN_PD_DEVICE].entryCount = 0;
  gxFreeDialogData(fields, count);
  return ok ? 1 : 0;
}

int32_t prnAskPrintFile(HWND owner, PRINTSETSTR* s) {
  if (!s) return 0;
  int32_t count = 0;
  GXGENDIALOGSTR* fields = gxLoadDialogData(gxGetAppRes(), PRN_PRINT_FILE_DIALOG, &count);
  if (!fields || count < 1 || !fields[0].text || fields[0].textSize <= 1) {
    gxFreeDialogData(fields, count);
    return 0;
  }
  const int32_t ok = gxGenDialogBox(gxGetAppRes(), PRN_PRINT_FILE_DIALOG, owner, nullptr, fields, count, 0);
  int32_t result = 0;
  if (ok && fields[0].text[0]) {
    const std::u16string name(fields[0].text, std::find(fields[0].text, fields[0].text + fields[0].textSize, u'\0'));
    const size_t n = std::min<size_t>(name.size(), 260);
    std::copy_n(name.c_str(), n, s->outputFile);
    s->outputFile[n] = 0;
    s->printToFile = 1;
    result = 1;
  }
  gxFreeDialogData(fields, count);
  return result;
}

// The print preview is not built yet: no preview window opens.
int32_t prnOpenPreview(PRINTJOBSTR*) { return 0; }
