// The Printer Setup dialog (dialog data 2006): the list of printers and the
// choice between the system default printer and a printer of the list;
// confirmed, the choice becomes the current printer and text is measured
// on it from then on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gxwin/gxwin.h"

enum : uint32_t { PRN_SETUP_DIALOG = 2006 };
// Items of the dialog (its template, data 2006 of the designer's
// resources): 0 the printer list (control 10, value the index of the
// chosen printer), 1 the properties button (13), 2 the default printer's
// line (19), 3 the choice (controls 20 and 21).
enum : int32_t { PRN_SETUP_LIST = 0, PRN_SETUP_CHOICE = 3, PRN_SETUP_ITEMS = 4 };
enum : int32_t { PRN_SETUP_LIST_CONTROL = 10, PRN_SETUP_DEFAULT_BUTTON = 20, PRN_SETUP_CHOSEN_BUTTON = 21 };
// The button that opens a printer's own properties, and the line showing
// the default printer.
enum : int32_t { PRN_SETUP_PROPERTIES = 13, PRN_SETUP_DEFAULT_LINE = 19 };
// The menu commands that run the dialog: the frame's and the design view's.
enum : uint32_t { PRN_CMD_PRINTER_SETUP = 354, PRN_CMD_VIEW_PRINTER_SETUP = 450 };
// The item that holds the default printer's line, and the item flag of a
// control that is off.
enum : int32_t { PRN_SETUP_LINE_ITEM = 2 };
enum : uint32_t { PRN_SETUP_ITEM_DISABLED = 0x100000u };
#ifndef WM_INITDIALOG
#define WM_INITDIALOG 0x0110
#endif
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
// What the dialog procedure works on while the dialog is open (headless,
// the procedure is handed it as its last parameter).
struct PRNSETUPSTATE {
  HWND owner = HWND();
  GXGENDIALOGSTR* items = nullptr;  // PRN_SETUP_ITEMS of them
  PRNPRINTERLIST list;
  std::u16string defaultLine;  // the text of control 19, zero-terminated
};
// The dialog procedure. WM_INITDIALOG fills the printer list, selects the
// current printer, shows the default printer's line and turns the list off
// while the default printer is the choice; WM_COMMAND 20 or 21 (a choice
// button clicked) makes that choice and turns the list on exactly for 21;
// 13 opens the printer's own properties (the chosen printer, or the
// default when that is the choice). Answers 1 when it handled the message.
LRESULT prnPrinterSetupProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);
// The menu command (354 from the frame, 450 from a design view): clears
// the undo record, since text measured on another printer may lay out
// differently, and runs the dialog. Its answer.
int32_t prnPrinterSetupCommand(HWND owner);
// Runs the dialog over the owner: 1 when a printer was chosen and made
// current (and the measuring context follows it), 0 when cancelled or
// nothing could be chosen.
int32_t prnPrinterSetupDialog(HWND owner);
