// Print add-ons: the engine modules of disc-printing devices in the folder
// "printaddon" of the program folder ("*cdprint.so", each exporting
// InitBitmapPrintEngineUnicode and PrintEngineAvailableUnicode), the
// engines made from them, the cache of engines kept for the stock
// catalogue's availability checks, attaching an add-on to print settings,
// the settings an add-on keeps per device setup, and the callback object
// through which every engine talks back to the designer.
//
// An add-on reference is the add-on's name (its module's file name without
// ".so") optionally followed by a backslash and a device setup name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "printing/printjob.h"

struct GXGENDIALOGSTR;

// One available add-on as the Print dialog lists it.
struct ADDONENTRYSTR {
  int32_t used;              // a stock of the label type names it
  GXCHAR displayName[256];   // the engine's name text
  GXCHAR name[261];          // the module's name without ".so"
  std::vector<std::u16string>* setupNames;  // loaded on demand, sorted
  std::vector<int32_t>* setupUsed;          // one flag per setup name
  int32_t setupCount;
};

// The device texts of the Print dialog (devices.h).
enum : int32_t { PRN_DEVICE_TEXTS = 8 };

// The Print dialog's device list: the names one after the other, each
// zero-terminated, ended by an empty name, what the list shows of each,
// and whether they are an engine's devices; the dialog that shows it (its
// items, and the items of its eight device texts, -1 for none).
struct PRINTDLGSTR {
  std::vector<char16_t> names{u'\0'};
  std::vector<std::u16string> displays;
  std::vector<const char16_t*> entries;  // the display texts, as a list item takes them
  int32_t count = 0;
  int32_t engineList = 0;
  int32_t selectionAtOpening = -1;
  GXGENDIALOGSTR* fields = nullptr;
  int32_t fieldCount = 0;
  int32_t textItems[PRN_DEVICE_TEXTS] = {-1, -1, -1, -1, -1, -1, -1, -1};
};
// Empties the list (the dialog it belongs to stays).
void prnClearDeviceList(PRINTDLGSTR* list);

// The add-on folder (with a trailing separator).
std::string prnAddOnFolder();
// The module of a reference: the add-on folder, its name, ".so".
std::string prnEngineDllPath(const GXCHAR* reference);
// The reference cut at its first backslash into `out`; the setup part (in
// the reference) or null.
const GXCHAR* prnDllNameOfRef(const GXCHAR* reference, GXCHAR* out, int32_t capacity);
// The text after the first backslash, or empty.
void prnSetupNameOfRef(const GXCHAR* reference, GXCHAR* out, int32_t capacity);
// The engine of a reference's module (one reference), or null.
KorvalineBitmapPrintEngine* prnCreateEngine(const GXCHAR* reference);
// The module's own availability answer; menuText (128 characters, or null)
// gets its menu text.
int32_t prnEngineAvailable(const GXCHAR* reference, GXCHAR* menuText);
// The cached engine of a module path, with one reference for the caller;
// made and cached on first use. Null when the module makes none.
KorvalineBitmapPrintEngine* prnGetCachedEngine(const std::string& path);
// Releases every cached engine and empties the cache.
void prnReleaseEngineCache();
int32_t prnEngineCacheSize();
// Whether the add-on of a stock's reference (the reference, a zero, its
// setup name, a zero) can be used; usable references are remembered
// upper-cased.
int32_t prnAddOnUsable(const GXCHAR* doubleString);
const std::vector<std::u16string>& prnUsableAddOns();
// Whether an engine prints only the stocks that name its add-on: a
// LightScribe engine burns media of its own, whose disc a stock naming it
// describes, and has nothing to burn for a label of a sheet; a disc
// printer behind a printer driver prints any disc label.
int32_t prnEngineNeedsItsStocks(KorvalineBitmapPrintEngine* engine);
// The available add-ons, in the folder's order (the caller frees the list
// with prnFreeAddOnList).
ADDONENTRYSTR* prnListAddOns(int32_t* count);
void prnFreeAddOnList(ADDONENTRYSTR* list, int32_t count);
// The engine's device setup names, sorted. 1 when the engine was made.
int32_t prnListSetupNames(const GXCHAR* reference, std::vector<std::u16string>* names);
// Attaches the add-on of the reference (null: the standard printer) to the
// settings with the process's callback object. 1, or 0 when it cannot be
// attached (the settings are then left without an engine).
int32_t prnSelectAddOn(PRINTSETSTR* settings, PRINTDLGSTR* devices, const GXCHAR* reference);
// The device of the settings' setup name becomes the chosen device. 1 when
// the engine has one.
int32_t prnFindDeviceBySetup(PRINTSETSTR* settings);
// Whether the add-on's module lies in the add-on folder.
int32_t prnAddOnDllExists(const GXCHAR* name);
// 1 when the add-on is available for the first time (remembered in the
// settings section "PrintAddOn"), else 0.
int32_t prnDetectAddOn(const GXCHAR* name);
// The commands a job stock's add-on disables: 29 for a stock whose
// "CustomPrintType" is "USE_BITMAP" or "USE_BITMAP_V5", else 0.
int32_t prnJobAddOnMask(PRINTSETSTR* settings);
// Whether the program may close as far as the output's engine is
// concerned (ask: the engine may ask the user, over the window): its
// answer for an engine output, 0 for one without its engine, 1 for every
// other output.
int32_t prnEngineCanClose(HWND window, PRINTSETSTR* settings, int32_t ask);
// The engine type of an engine output, else 0.
int32_t prnEngineType(PRINTSETSTR* settings);

// The add-on's own settings: the device, its quality and the several
// devices of a job, under "Print\Addon\<add-on>" and, with a setup name,
// "Print\Addon\<add-on>\<setup>" too (read from there alone). Saved
// several devices turn several devices on when loaded, checked against the
// devices present.
int32_t prnSaveAddOnSettings(PRINTSETSTR* settings);
int32_t prnLoadAddOnSettings(HWND owner, PRINTSETSTR* settings);

// The callback object of the process (made on first use, never freed).
KorvalineBitmapPrintEngineCallback* prnEngineCallbacks();
