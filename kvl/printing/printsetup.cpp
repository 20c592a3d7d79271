// The Printer Setup dialog. Its items are made here (the dialog's template
// does not come from the resource module yet) and the window library runs
// it: headless, a script answers it ("dialog 2006: set 3 2; pick 0 1; ok")
// or it takes its default, OK with the printer that was current.
#include "printing/printsetup.h"

#include <algorithm>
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

int32_t prnPrinterSetupDialog(HWND owner) {
  PRNPRINTERLIST list;
  const int32_t current = prnFillPrinterList(owner, &list);
  const bool usingDefault = gxIsUsingDefaultPrinter(nullptr, 0) != 0;
  std::u16string defaultLine = DefaultPrinterLine();
  defaultLine.push_back(u'\0');

  GXGENDIALOGSTR items[PRN_SETUP_ITEMS] = {};
  items[PRN_SETUP_LIST].kind = 4;  // a pick list of the printers' display texts
  items[PRN_SETUP_LIST].control = PRN_SETUP_LIST_CONTROL;
  items[PRN_SETUP_LIST].entryCount = list.count;
  items[PRN_SETUP_LIST].entries = list.entries.empty() ? nullptr : list.entries.data();
  items[PRN_SETUP_LIST].value = current;
  // The list is for a chosen printer: with the default in use it is off.
  if (usingDefault) items[PRN_SETUP_LIST].flags |= 0x100000u;
  items[1].control = 13;  // the chosen printer's own properties
  items[2].control = 19;  // the default printer
  items[2].text = defaultLine.data();
  items[2].textSize = static_cast<int32_t>(defaultLine.size());
  items[PRN_SETUP_CHOICE].kind = 5;  // two buttons: 1 the default printer, 2 the chosen one
  items[PRN_SETUP_CHOICE].control = PRN_SETUP_DEFAULT_BUTTON;
  items[PRN_SETUP_CHOICE].lower = PRN_SETUP_USE_DEFAULT;
  items[PRN_SETUP_CHOICE].upper = PRN_SETUP_USE_CHOSEN;
  items[PRN_SETUP_CHOICE].value = usingDefault ? PRN_SETUP_USE_DEFAULT : PRN_SETUP_USE_CHOSEN;

  if (!gxGenDialogBox(gxGetAppRes(), PRN_SETUP_DIALOG, owner, nullptr, items, PRN_SETUP_ITEMS, 0)) return 0;
  const int64_t choice = items[PRN_SETUP_CHOICE].value;
  if (choice != PRN_SETUP_USE_DEFAULT && choice != PRN_SETUP_USE_CHOSEN) {
    kvos::Trace("print: printer setup: no such choice " + std::to_string(choice));
    return 0;
  }
  const char16_t* name = nullptr;
  if (!prnSetupChosenPrinter(items, &list, &name)) {
    kvos::Trace("print: printer setup: no printer chosen");
    return 0;
  }
  mnSetWaitCursor(2260);
  if (owner) InvalidateRect(owner, nullptr, TRUE);
  gxSetCurrentPrinter(name);
  prnResetInfoContext(name);
  mnSetWaitCursor(-1);
  kvos::Trace("print: printer setup: " + (name ? kvos::ToUtf8(name) : std::string("the default printer")));
  return 1;
}
