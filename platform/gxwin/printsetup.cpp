// A printer's own settings dialog: the template GX_PRINTER_OPTIONS_DIALOG of
// the library's module, filled with what the drawing layer's printer family
// says the printer offers, run like every data-driven dialog; a confirmed
// change goes back to the printer family, and the owner's top window is told.
// On the desktop with nobody scripted to answer it, the same items are a
// window of their own the user operates.
#include <algorithm>
#include <string>
#include <vector>

#include "gxwin/display.h"
#include "gxwin/dlgres.h"
#include "gxwin/edit.h"
#include "gxwin/gxwin.h"
#include "gxwin/listbox.h"
#include "gxwin/msgbox.h"
#include "gxwin/print.h"
#include "gxwin/windialog.h"
#include "internal.h"
#include "kvos/utf.h"

namespace {

// ---- the window on the desktop ----

constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE, kStop = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
constexpr int32_t kLabels = 200;  // label i is control kLabels + i

// The window's items: each option a drop-down list of its values (item i
// is control 100 + i), then the copies.
struct Setup {
  GXGENDIALOGSTR* items;
  int32_t options;
};

HWND Control(HWND dialog, int32_t id) {
  int32_t n = 0;
  const HWND* children = gxGetChildren(dialog, &n);
  for (int32_t i = 0; children && i < n; ++i)
    if (gxGetWindowId(children[i]) == id) return children[i];
  return HWND();
}

LRESULT SetupProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    gxSetWindowData(dialog, GX_DWL_USER, lParam);
    const Setup& s = *reinterpret_cast<const Setup*>(lParam);
    for (int32_t i = 0; i < s.options; ++i) {
      const GXGENDIALOGSTR& it = s.items[i];
      HWND list = Control(dialog, GX_PRINTER_OPTIONS_FIRST_CONTROL + i);
      for (int32_t v = 0; it.entries && v < it.entryCount; ++v)
        SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(it.entries[v] ? it.entries[v] : u""));
      SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(it.value), 0);
      EnableWindow(list, !(it.flags & GXDLG_DISABLED));
    }
    const GXGENDIALOGSTR& copies = s.items[GX_PRINTER_OPTIONS_COPIES];
    HWND box = Control(dialog, GX_PRINTER_OPTIONS_FIRST_CONTROL + GX_PRINTER_OPTIONS_COPIES);
    SetWindowText(box, kvos::ToUtf16(std::to_string(copies.value)).c_str());
    EnableWindow(box, !(copies.flags & GXDLG_DISABLED));
    return 0;
  }
  const Setup* s = reinterpret_cast<const Setup*>(gxGetWindowData(dialog, GX_DWL_USER));
  if (!s || message != WM_COMMAND) return 0;
  const int32_t id = LOWORD(wParam);
  if (id == IDCANCEL) {
    gxEndDialog(dialog, 0);
    return 1;
  }
  if (id != IDOK) return 0;
  // The copies must be a number in the printer's range.
  GXGENDIALOGSTR& copies = s->items[GX_PRINTER_OPTIONS_COPIES];
  char16_t text[16] = {};
  GetWindowText(Control(dialog, GX_PRINTER_OPTIONS_FIRST_CONTROL + GX_PRINTER_OPTIONS_COPIES), text, 16);
  int64_t n = 0;
  bool digits = text[0] != 0;
  for (const char16_t* c = text; *c && digits; ++c) {
    digits = *c >= u'0' && *c <= u'9' && n < 1000000;
    n = n * 10 + (*c - u'0');
  }
  if (!digits || n < copies.lower || n > copies.upper) {
    const std::u16string say = u"The copies must be between " + kvos::ToUtf16(std::to_string(copies.lower)) +
                               u" and " + kvos::ToUtf16(std::to_string(copies.upper)) + u".";
    gxRunMessageBox(dialog, say.c_str(), u"Printer Setup", MB_OK | MB_ICONWARNING);
    return 1;
  }
  for (int32_t i = 0; i < s->options; ++i) {
    const LRESULT chosen = SendMessage(Control(dialog, GX_PRINTER_OPTIONS_FIRST_CONTROL + i), CB_GETCURSEL, 0, 0);
    if (chosen >= 0) s->items[i].value = chosen;
  }
  copies.value = n;
  gxEndDialog(dialog, 1);
  return 1;
}

// 1 when the user confirmed the window's choices (written into the items),
// 0 when cancelled.
int32_t SetupOnDesktop(HWND owner, const std::u16string& printer, GXGENDIALOGSTR* items, int32_t options) {
  gxRegisterStandardControls();
  Setup s{items, options};
  static const char16_t* const kNames[] = {u"&Paper:", u"&Sides:", u"&Quality:", u"&Copies:"};
  std::vector<GXDLGCONTROL> controls;
  for (int32_t i = 0; i <= GX_PRINTER_OPTIONS_COPIES; ++i) {
    const int32_t y = 8 + 18 * i;
    controls.push_back({kLabels + i, u"Static", kNames[i], kChild, 6, y + 2, 50, 10});
    if (i < GX_PRINTER_OPTIONS_COPIES)
      controls.push_back({GX_PRINTER_OPTIONS_FIRST_CONTROL + i, u"COMBOBOX", u"",
                          (i < options ? kStop : WS_CHILD) | CBS_DROPDOWNLIST, 60, y, 140, 80});
    else
      controls.push_back({GX_PRINTER_OPTIONS_FIRST_CONTROL + i, u"Edit", u"", kStop | GX_ES_NUMBER, 60, y, 40, 13});
  }
  controls.push_back({IDOK, u"BUTTON", u"OK", kStop | BS_DEFPUSHBUTTON, 94, 84, 50, 14});
  controls.push_back({IDCANCEL, u"BUTTON", u"Cancel", kStop | BS_PUSHBUTTON, 150, 84, 50, 14});
  const GXDLGTEMPLATE form{GX_PRINTER_OPTIONS_DIALOG, printer.c_str(), 206, 104, controls.data(),
                           static_cast<int32_t>(controls.size())};
  HWND dialog = gxCreateDialogIndirect(gxSysRes(), &form, HWND(), SetupProc, reinterpret_cast<LPARAM>(&s));
  if (!dialog) return 0;
  HWND top = owner;
  while (top && GetParent(top)) top = GetParent(top);
  RECT at{}, over{};
  GetWindowRect(dialog, &at);
  if (top && gxGetScreenRect(top, &over)) {
    const int32_t w = at.right - at.left, h = at.bottom - at.top;
    MoveWindow(dialog, over.left + (over.right - over.left - w) / 2, over.top + (over.bottom - over.top - h) / 2, w, h,
               0);
  }
  const intptr_t answer = gxRunModalDialog(dialog, owner);
  if (IsWindow(dialog)) DestroyWindow(dialog);
  return answer == 1 ? 1 : 0;
}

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

  // On the desktop a dialog nobody is scripted to answer waits for its user.
  const int32_t ok = gxOnDisplay() && gxDialogAnsweredByDefault(GX_PRINTER_OPTIONS_DIALOG)
                         ? SetupOnDesktop(owner, name, items, options)
                         : gxGenDialogBox(gxSysRes(), GX_PRINTER_OPTIONS_DIALOG, owner, nullptr, items, count, 0);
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
