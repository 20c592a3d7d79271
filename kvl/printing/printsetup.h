// The Printer Setup dialog (dialog data 2006): the list of printers and the
// choice between the system default printer and a printer of the list;
// confirmed, the choice becomes the current printer and text is measured
// on it from then on.
#pragma once

#include <cstdint>
#include <vector>

#include "gxwin/gxwin.h"

enum : uint32_t { PRN_SETUP_DIALOG = 2006 };
// Items of the dialog: 0 the printer list (control 10, value the index of
// the chosen printer), 3 the choice (controls 20 and 21).
enum : int32_t { PRN_SETUP_LIST = 0, PRN_SETUP_CHOICE = 3, PRN_SETUP_ITEMS = 4 };
enum : int32_t { PRN_SETUP_LIST_CONTROL = 10, PRN_SETUP_DEFAULT_BUTTON = 20, PRN_SETUP_CHOSEN_BUTTON = 21 };
// Values of the choice item.
enum : int32_t { PRN_SETUP_USE_DEFAULT = 1, PRN_SETUP_USE_CHOSEN = 2 };
// The most names the list takes, and the most characters of them all (the
// terminators included): the enumeration stops there.
enum : int32_t { PRN_SETUP_MAX_PRINTERS = 4096, PRN_SETUP_MAX_CHARS = 1 << 20 };

// The dialog's printer list: the names, each zero-terminated, ended by an
// empty name; the display texts the list shows, one per name; where each
// name starts.
struct PRNPRINTERLIST {
  HWND window = HWND();
  int32_t listControl = PRN_SETUP_LIST_CONTROL;
  std::vector<char16_t> names{u'\0'};
  std::vector<std::u16string> displays;
  std::vector<size_t> starts;
  std::vector<const char16_t*> entries;  // the display texts, as the list item takes them
  int32_t count = 0;
  int32_t length = 1;  // characters of names, the final empty name included
};

// Adds a printer to the list (the enumeration callback): 0 to go on, 1 to
// stop when the list is full.
int32_t prnAddPrinterName(const char16_t* name, const char16_t* display, PRNPRINTERLIST* list);
// Empties the list and fills it with the printers (no entry for the system
// default); the index of the current printer, by exact name, or -1.
int32_t prnFillPrinterList(HWND window, PRNPRINTERLIST* list);
// The printer the dialog's items choose: 1 with *name null for the default
// printer, 1 with the list's name of the chosen entry, 0 (and null) when
// the list has no such entry.
int32_t prnSetupChosenPrinter(const GXGENDIALOGSTR* fields, const PRNPRINTERLIST* list, const char16_t** name);
// Runs the dialog over the owner: 1 when a printer was chosen and made
// current (and the measuring context follows it), 0 when cancelled or
// nothing could be chosen.
int32_t prnPrinterSetupDialog(HWND owner);
