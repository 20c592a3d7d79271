// Add-on stocks: stocks that only print through a print add-on (their
// "CustomPrintType" is "USE_BITMAP" and their "CustomPrintDLL" names the
// add-on, optionally followed by a backslash and a device setup name).
// Which add-ons the stocks of the current label type use, the stock that
// goes with each output (remembered per label type and output), the stock
// chosen for a job, and the way out when an add-on finds no device for
// the stock.
#pragma once

#include <cstdint>

#include "printing/addons.h"
#include "printing/printjob.h"

struct GXHLIST;

// The Print dialog's outputs besides the standard printer: the available
// add-ons that some stock of the current label type names (built once,
// freed with prnFreeAddOnStockList or by the destructor).
struct PRNADDONLIST {
  ADDONENTRYSTR* entries = nullptr;
  int32_t count = 0;
  int32_t built = 0;
  GXHLIST* stockTree = nullptr;  // the stocks of the current block's label type
  PRNADDONLIST() = default;
  PRNADDONLIST(const PRNADDONLIST&) = delete;
  PRNADDONLIST& operator=(const PRNADDONLIST&) = delete;
  ~PRNADDONLIST();
};
void prnFreeAddOnStockList(PRNADDONLIST* list);

// Texts and dialogs of the choice made when an add-on finds no device for
// the stock: the ink-jet disc printers' device choice (item 0 the device
// list, control 101 its link to the printer updates), the laser-etching
// drives' notice (control 100 its link to the drive software), the
// question for any other add-on, its title, and the device list's last
// entry.
enum : uint32_t {
  PRN_INK_DEVICE_DIALOG = 1237,
  PRN_ETCH_DEVICE_DIALOG = 1238,
  PRN_TEXT_NO_COMPATIBLE_DEVICE = 1871,
  PRN_TEXT_PRINT_TITLE = 1872,
  PRN_TEXT_CONFIGURE_MANUALLY = 1952,
  PRN_TEXT_SELECT_TEMPLATE = 1648,
};
enum : int32_t { PRN_INK_LINK = 101, PRN_ETCH_LINK = 100 };

// Whether a text is "USE_BITMAP" (any case).
int32_t prnIsBitmapType(const GXCHAR* text);
// The add-on path of a loaded stock whose "CustomPrintType" is
// "USE_BITMAP" (the stock's own text), else null.
const GXCHAR* prnStockAddOnName(LABELSTOCKSTR* stock);
// The same for a stock named by its reference: a copy the caller frees
// with vmFree, or null (no such stock, or no add-on stock).
GXCHAR* prnStockRefAddOnName(LAYOUTSETSTR* set, const GXCHAR* reference);
// The chosen output as an add-on path: "<add-on>\<setup>", "<add-on>", or
// empty for the standard printer.
void prnAddOnPath(const PRINTSETSTR* settings, GXCHAR* buffer, int32_t length);
// The settings key under which the stock of the chosen output is
// remembered for the label type of the view's current block:
// "Print\Addon\<label type>\<add-on path or Paper>". 0 without a label
// type.
int32_t prnAddOnStockKey(const PRINTSETSTR* settings, GXCHAR* buffer, int32_t length);
// Remembers a plain stock chosen for a block of a label type as the one
// the standard printer prints it on.
void prnRememberAddOnStock(const GXCHAR* stockId, const GXCHAR* blockTypeName, const GXCHAR* stockName);
// The setup name the job stock names (after the first backslash of its
// add-on path, at most 127 characters) into the settings' stock setup
// name; empty without one.
void prnStockSetupName(PRINTSETSTR* settings);
// 0 when a stock's setup name fits a device's setup name: equal ignoring
// case, or the device's name is the stock's followed by "_" and more;
// otherwise the comparison's sign.
int32_t prnSetupNameMatch(const GXCHAR* stockSetup, const GXCHAR* deviceSetup);
// Builds the list once: the available add-ons that a stock of the view's
// current block's label type names, each setup name those stocks name
// marked. 1 when the list has an entry.
int32_t prnBuildAddOnList(PRINTSETSTR* settings, PRNADDONLIST* list);
// Marks, in the list, the add-ons the stocks of a tree (from item on, its
// siblings and their children) name.
void prnMarkStockAddOns(PRINTSETSTR* settings, PRNADDONLIST* list, void* item);
// Chooses the job's stock for the output (addOnPath: the add-on chosen,
// null for the standard printer): the remembered stock of that output, or
// the design's own one, or the stock selection dialog (always with
// forceDialog). 1 when the job has a stock it can print on.
int32_t prnChooseJobStock(HWND owner, PRINTSETSTR* settings, const GXCHAR* addOnPath, int32_t forceDialog,
                          int32_t recheck, int32_t useRemembered);
// Before the Print dialog: an add-on stock gets its add-on, or prints on
// the standard printer when its add-on is missing. 1 when printing can go
// on.
int32_t prnPrepareAddOnStock(HWND owner, PRINTSETSTR* settings);
// No device of the add-on (addOnName, or the attached one) fits the
// stock: the add-on's own choice. 1 when printing can go on.
int32_t prnChooseAddOnDevice(HWND owner, PRINTSETSTR* settings, const GXCHAR* addOnName);
// The dialog procedures of dialogs 1237 and 1238 (their link buttons end
// them as a link request).
LRESULT prnAddOnDeviceProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);
