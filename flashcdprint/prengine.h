// The disc-printer engine: labels printed on disc printers through their
// printer drivers, with prepared printer setups (prsetupdb.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kvprint/engine.h"
#include "prsetupdb.h"

namespace flashcd {

// One device: a printer and a setup of its driver.
struct PRDEVICESTR {
  int32_t record = -1;
  std::u16string printer;
  std::u16string driver;
  std::u16string spooler;
  std::u16string setup;
  bool hasSetup = false;  // none when the printer has only one setup
  std::u16string driverName, driverPath;
  Bytes devMode;  // from the last prLoadDeviceMode
};

// What prApplySetupXml changed, to be undone after the print (the record
// before the patch, kept whole).
struct PRRESTORESTR {
  int32_t kind = -1;  // -1 nothing, 0 disc size, 1 driver block
  Bytes before;
};

struct PRBitmapPrintEngine : KorvalineBitmapPrintEngine {
  int32_t refs = 1;
  std::u16string xml;
  bool hasXml = false;
  std::string engineFolder, userFolder;  // each ending in a separator
  bool loaded = false;
  std::vector<PRDEVICESTR> devices;
  prSetupStore store;
  std::unique_ptr<PRPRINTERSYS> sys;
};

// A new engine with one reference over a printing system (null: the
// window library's printers).
PRBitmapPrintEngine* NewEngine(const char16_t* engineFolder, const char16_t* userFolder,
                               std::unique_ptr<PRPRINTERSYS> sys = nullptr);

void prLoadDevices(PRBitmapPrintEngine* e);
std::u16string prDisplayName(const std::u16string& printer, const std::u16string& setup, bool hasSetup);
bool prLoadDeviceMode(PRBitmapPrintEngine* e, int32_t device, const char16_t* setupName, bool* found);
// Patches the DEVMODE from the kept XML; the restore record undoes it.
void prApplySetupXml(PRBitmapPrintEngine* e, Bytes* devMode, const std::u16string& printer, PRRESTORESTR* restore);
void prUndoSetupXml(Bytes* devMode, PRRESTORESTR* restore);

// The menu text of the add-on.
std::u16string prMenuText();

}  // namespace flashcd
