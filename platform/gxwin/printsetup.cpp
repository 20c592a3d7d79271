// A printer's own settings dialog: the template GX_PRINTER_OPTIONS_DIALOG of
// the library's module, filled with what the drawing layer's printer family
// says the printer offers, run like every data-driven dialog; a confirmed
// change goes back to the printer family, and the owner's top window is told.
#include <algorithm>
#include <string>
#include <vector>

#include "gxwin/dlgres.h"
#include "gxwin/gxwin.h"
#include "gxwin/print.h"
#include "internal.h"
#include "kvos/utf.h"

namespace {

// Lines about a printer are traced as the printer family traces them.
void PrinterTrace(const std::string& line) { gxw::TraceLine("printer: " + line); }

// The dialog's text of an option value: media and sides by their names, the
// print quality by its word.
std::u16string ValueText(int32_t option, const std::string& value) {
  if (option == GX_PRINTER_OPTIONS_QUALITY) {
    int32_t n = 0;
    const char16_t* const* words = gxLoadStringArray(gxSysRes(), GX_PRINT_QUALITY_WORDS, &n);
    const int q = value == "3" ? 0 : value == "4" ? 1 : value == "5" ? 2 : -1;
    if (words && q >= 0 && q < n) return words[q];
  }
  return kvos::ToUtf16(value);
}

// Tells the owner's top window that a printer's settings changed, as the
// system tells every top window.
void AnnounceChange(HWND owner, const char16_t* printer) {
  if (!owner || !IsWindow(owner)) return;
  HWND top = owner;
  for (HWND up = GetParent(top); up; up = GetParent(up)) top = up;
  SendMessage(top, GX_WM_DEVMODECHANGE, 0, reinterpret_cast<LPARAM>(printer));
}

}  // namespace

int32_t gxDoPrinterSetup(HWND owner, const char16_t* printer) {
  GXPRINTERCHOICES* offered = gxQueryPrinterChoices(printer);
  if (!offered) return 0;
  const std::u16string name = printer;
  const std::string name8 = kvos::ToUtf8(name);

  // The template's items: one list per option, its entries the printer's
  // values, at the one in effect; then the copies within the printer's range.
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxSysRes(), GX_PRINTER_OPTIONS_DIALOG, &count);
  if (!items || count != GX_PRINTER_OPTIONS_ITEMS) {
    PrinterTrace("properties of " + name8 + ": no settings dialog");
    gxFreeDialogData(items, count);
    gxFreePrinterChoices(offered);
    return 0;
  }
  // The items point into these until they are freed.
  constexpr int32_t kOptions = GX_PRINTER_OPTIONS_COPIES;
  std::vector<std::vector<std::u16string>> texts(kOptions);
  std::vector<std::vector<const char16_t*>> entries(kOptions);
  int32_t options = 0;
  for (int32_t i = 0; i < kOptions; ++i) {
    const int32_t values = gxPrinterChoiceCount(offered, i);
    if (values < 0) break;
    options = i + 1;
    GXGENDIALOGSTR& it = items[i];
    for (int32_t v = 0; v < values; ++v) {
      const char* value = gxPrinterChoiceValue(offered, i, v);
      texts[i].push_back(ValueText(i, value ? value : ""));
    }
    for (const std::u16string& t : texts[i]) entries[i].push_back(t.c_str());
    it.entries = entries[i].empty() ? nullptr : entries[i].data();
    it.entryCount = static_cast<int32_t>(entries[i].size());
    it.value = gxPrinterChoiceCurrent(offered, i);
    if (values == 0) it.flags |= GXDLG_DISABLED;
  }
  GXGENDIALOGSTR& copies = items[GX_PRINTER_OPTIONS_COPIES];
  int32_t lower = 1, upper = 1, current = 1;
  gxPrinterChoiceCopies(offered, &lower, &upper, &current);
  copies.lower = lower;
  copies.upper = upper;
  // The copies are ours (every job sends its count): 1 unless chosen.
  copies.value = current;
  if (copies.upper == copies.lower) copies.flags |= GXDLG_DISABLED;

  const int32_t ok = gxGenDialogBox(gxSysRes(), GX_PRINTER_OPTIONS_DIALOG, owner, nullptr, items, count, 0);
  int32_t changed = 0;
  if (!ok) {
    PrinterTrace("properties of " + name8 + ": cancelled");
  } else {
    int64_t chosen[kOptions] = {};
    for (int32_t i = 0; i < options; ++i) chosen[i] = items[i].value;
    changed = gxApplyPrinterChoices(offered, chosen, options, copies.value);
  }
  gxFreeDialogData(items, count);
  gxFreePrinterChoices(offered);
  if (changed) AnnounceChange(owner, name.c_str());
  return changed;
}
