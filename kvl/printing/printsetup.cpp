// The Printer Setup dialog. Its items come from the dialog's template
// (data 2006 of the designer's resources) and the window library runs it:
// headless, a script answers it ("dialog 2006: press 21; pick 0 1; ok")
// or it takes its default, OK with the printer that was current. Pressed
// buttons reach prnPrinterSetupProc.
#include "printing/printsetup.h"

#include <algorithm>
#include <cstdlib>
#include <cstddef>
#include <string>

#include "gxwin/gxres.h"
#include "gxwin/print.h"
#include "kvos/trace.h"
#include "kvos/utf.h"
#include "printing/printing.h"

namespace {

int32_t AddPrinter(const char16_t* name, const char16_t* display, LPARAM user) {
  return prnAddPrinterName(name, display, reinterpret_cast<PRNPRINTERLIST*>(user));
}

// The default printer's line of the dialog: format 1008 of the window
// library's own strings with the default printer's name, or the name alone
// when the library has no such text; empty without a default printer.
std::u16string DefaultPrinterLine() {
  char16_t name[GX_PRINTER_NAME_UNITS + 1] = {0};
  if (gxGetDefaultPrinter(name, GX_PRINTER_NAME_UNITS + 1) <= 0 || !name[0]) return std::u16string();
  char16_t format[256] = {0};
  gxLoadString(HINSTANCE(), 1008, format, 256);
  std::u16string line = format;
  const size_t at = line.find(u"%s");
  if (at == std::u16string::npos) return name;
  return line.replace(at, 2, name);
}

}  // namespace

int32_t prnAddPrinterName(const char16_t* name, const char16_t* display, PRNPRINTERLIST* list) {
  if (!list) return 1;
  // A printer without a name cannot be made current: it is not listed.
  if (!name || !name[0]) return 0;
  const size_t n = std::min<size_t>(std::char_traits<char16_t>::length(name), GX_PRINTER_NAME_UNITS);
  if (list->count >= PRN_SETUP_MAX_PRINTERS || list->names.size() + n + 1 > PRN_SETUP_MAX_CHARS) return 1;
  // The new name goes before the final empty name.
  const size_t start = list->names.size() - 1;
  list->names.insert(list->names.begin() + static_cast<std::ptrdiff_t>(start), name, name + n);
  list->names.insert(list->names.begin() + static_cast<std::ptrdiff_t>(start + n), u'\0');
  list->starts.push_back(start);
  list->displays.emplace_back(display && display[0] ? display : std::u16string(name, n));
  list->entries.clear();
  for (const std::u16string& d : list->displays) list->entries.push_back(d.c_str());
  ++list->count;
  list->length = static_cast<int32_t>(list->names.size());
  return 0;
}

int32_t prnFillPrinterList(HWND window, PRNPRINTERLIST* list) {
  if (!list) return -1;
  *list = PRNPRINTERLIST{};
  list->window = window;
  gxEnumPrintersSetup(FALSE, AddPrinter, reinterpret_cast<LPARAM>(list));
  char16_t current[GX_PRINTER_NAME_UNITS + 1] = {0};
  if (gxGetCurrentPrinter(current, GX_PRINTER_NAME_UNITS + 1) <= 0) return -1;
  for (int32_t i = 0; i < list->count; ++i)
    if (std::u16string(list->names.data() + list->starts[i]) == current) return i;
  return -1;
}

int32_t prnSetupChosenPrinter(const GXGENDIALOGSTR* fields, const PRNPRINTERLIST* list, const char16_t** name) {
  if (name) *name = nullptr;
  if (!fields) return 0;
  if (fields[PRN_SETUP_CHOICE].value == PRN_SETUP_USE_DEFAULT) return 1;
  const int64_t index = fields[PRN_SETUP_LIST].value;
  if (!list || index < 0 || index >= list->count) return 0;
  if (name) *name = list->names.data() + list->starts[static_cast<size_t>(index)];
  return 1;
}

namespace {

// The printer whose properties control 13 opens: the one chosen in the list,
// or the default printer when that is the choice. Empty when there is none.
std::u16string PropertiesPrinter(const PRNSETUPSTATE& s) {
  const char16_t* name = nullptr;
  if (s.items[PRN_SETUP_CHOICE].value != PRN_SETUP_USE_DEFAULT) {
    if (!prnSetupChosenPrinter(s.items, &s.list, &name) || !name) return std::u16string();
    return name;
  }
  char16_t def[GX_PRINTER_NAME_UNITS + 1] = {0};
  if (gxGetDefaultPrinter(def, GX_PRINTER_NAME_UNITS + 1) <= 0) return std::u16string();
  return def;
}

void EnableList(PRNSETUPSTATE& s) {
  GXGENDIALOGSTR& list = s.items[PRN_SETUP_LIST];
  if (s.items[PRN_SETUP_CHOICE].value == PRN_SETUP_USE_DEFAULT) list.flags |= PRN_SETUP_ITEM_DISABLED;
  else list.flags &= ~PRN_SETUP_ITEM_DISABLED;
}

}  // namespace

LRESULT prnPrinterSetupProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  (void)dialog;
  auto* s = reinterpret_cast<PRNSETUPSTATE*>(lParam);
  if (!s || !s->items) return 0;
  GXGENDIALOGSTR* items = s->items;
  if (message == WM_INITDIALOG) {
    const int32_t current = prnFillPrinterList(s->owner, &s->list);
    items[PRN_SETUP_LIST].entryCount = s->list.count;
    items[PRN_SETUP_LIST].entries = s->list.entries.empty() ? nullptr : s->list.entries.data();
    items[PRN_SETUP_LIST].value = current;
    s->defaultLine = DefaultPrinterLine();
    s->defaultLine.push_back(u'\0');
    items[PRN_SETUP_LINE_ITEM].text = s->defaultLine.data();
    items[PRN_SETUP_LINE_ITEM].textSize = static_cast<int32_t>(s->defaultLine.size());
    EnableList(*s);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  switch (static_cast<int32_t>(wParam & 0xFFFF)) {
    case PRN_SETUP_DEFAULT_BUTTON:
    case PRN_SETUP_CHOSEN_BUTTON: {
      const bool chosen = (wParam & 0xFFFF) == PRN_SETUP_CHOSEN_BUTTON;
      const int64_t value = chosen ? PRN_SETUP_USE_CHOSEN : PRN_SETUP_USE_DEFAULT;
      if (items[PRN_SETUP_CHOICE].value != value) items[PRN_SETUP_CHOICE].flags |= GXDLG_CHANGED;
      items[PRN_SETUP_CHOICE].value = value;
      EnableList(*s);
      return 1;
    }
    case PRN_SETUP_PROPERTIES: {
      const std::u16string name = PropertiesPrinter(*s);
      if (name.empty()) {
        kvos::Trace("print: printer setup: no printer to show the properties of");
        return 1;
      }
      gxDoPrinterSetup(s->owner, name.c_str());
      return 1;
    }
    default:
      return 0;
  }
}

int32_t prnPrinterSetupCommand(HWND owner) {
  gxClearUndo(nullptr);
  return prnPrinterSetupDialog(owner);
}

int32_t prnPrinterSetupDialog(HWND owner) {
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), PRN_SETUP_DIALOG, &count);
  if (!items || count != PRN_SETUP_ITEMS) {
    kvos::Trace("print: printer setup: the dialog cannot be loaded");
    gxFreeDialogData(items, count);
    return 0;
  }
  PRNSETUPSTATE state;
  state.owner = owner;
  state.items = items;
  items[PRN_SETUP_CHOICE].value =
      gxIsUsingDefaultPrinter(nullptr, 0) != 0 ? PRN_SETUP_USE_DEFAULT : PRN_SETUP_USE_CHOSEN;
  // The line's text is the state's while the dialog runs; whatever buffer
  // the template gave the item is freed with the items.
  char16_t* const templateLine = items[PRN_SETUP_LINE_ITEM].text;
  // Headless there is no dialog window to send the initialisation to: the
  // procedure gets it here, before the dialog runs.
  prnPrinterSetupProc(HWND(), WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&state));

  const int32_t ok = gxGenDialogBox(gxGetAppRes(), PRN_SETUP_DIALOG, owner, prnPrinterSetupProc, items, count,
                                    reinterpret_cast<intptr_t>(&state));
  items[PRN_SETUP_LINE_ITEM].text = templateLine;
  const int64_t choice = items[PRN_SETUP_CHOICE].value;
  int32_t result = 0;
  const char16_t* name = nullptr;
  if (!ok) {
    result = 0;
  } else if (choice != PRN_SETUP_USE_DEFAULT && choice != PRN_SETUP_USE_CHOSEN) {
    kvos::Trace("print: printer setup: no such choice " + std::to_string(choice));
  } else if (!prnSetupChosenPrinter(items, &state.list, &name)) {
    kvos::Trace("print: printer setup: no printer chosen");
  } else {
    mnSetWaitCursor(2260);
    if (owner) InvalidateRect(owner, nullptr, TRUE);
    gxSetCurrentPrinter(name);
    prnResetInfoContext(name);
    mnSetWaitCursor(-1);
    kvos::Trace("print: printer setup: " + (name ? kvos::ToUtf8(name) : std::string("the default printer")));
    result = 1;
  }
  gxFreeDialogData(items, count);
  return result;
}
