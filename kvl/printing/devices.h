// The output devices behind the Print dialog's device list, one layer for
// both kinds of output: the printers, or the devices of the attached print
// engine. Listing them, choosing one by name, whether it can print, the
// dialog's device texts (the engine's, or the dialog's own for printers)
// and several devices at once: a drive engine (engine type 1) may print one
// job on several drives through the print manager, the pseudo device
// "KVMULTDEVICE" standing for the chosen list of drives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "printing/addons.h"

// The pseudo device of a several-device job.
inline constexpr const char16_t* PRN_MULTI_DEVICE = u"KVMULTDEVICE";
// Texts: "Use Multiple Devices" (the pseudo device's entry), "Select
// Devices..." (the options button while several devices are chosen), "PDF
// Export (%s)" (the output name of a PDF export).
enum : uint32_t { PRN_TEXT_MULTI_DEVICE = 1896, PRN_TEXT_SELECT_DEVICES = 1897, PRN_TEXT_PDF_OUTPUT = 1920 };
// The dialog that picks the devices of a several-device job: item 0 is the
// device list (control 100) whose text holds one mark per entry, '1' for a
// chosen device; item 1 is OK (control 1), on while a device is chosen.
enum : uint32_t { PRN_SEVERAL_DEVICES_DIALOG = 1217 };
enum : int32_t { PRN_SEVERAL_LIST = 0, PRN_SEVERAL_OK = 1, PRN_SEVERAL_ITEMS = 2 };
// The most devices a several-device job names (more saved ones are not
// read).
enum : int32_t { PRN_MAX_SEVERAL_DEVICES = 64 };

// The engine's text kind of each of the eight device texts, in the order
// the device list state keeps their items and the settings keep the
// dialog's own texts: disc type, device, device group, quality, options
// button, copies, discs required, device type.
inline constexpr int32_t prnDeviceTextKinds[PRN_DEVICE_TEXTS] = {9, 2, 1, 3, 4, 5, 7, 6};
enum : int32_t { PRN_DEVICE_TEXT_QUALITY = 3, PRN_DEVICE_TEXT_OPTIONS = 4 };

// Called for each device listed: its name, what the list shows of it and
// the caller's context; non-zero stops the listing.
typedef int32_t (*PRNDEVICEPROC)(const char16_t* name, const char16_t* display, intptr_t context);

// The choices of a device: a printer's paper bins by name (the printer
// named, else the current one), or an engine device's qualities (the
// device by its display name; several devices: the qualities the engine
// offers for all). Empty when the device has none, and for a PDF export.
std::vector<std::u16string> prnDeviceChoices(HWND owner, PRINTSETSTR* settings, const GXCHAR* deviceName);
struct CALIBRATIONSTR;
// A choice of the device's list made: an engine's quality (the add-on's
// settings kept), or a printer's paper bin into the paper choice record
// (255 the printer's default bin), stored at once when that record is the
// current calibration. 0 for a PDF export or without a record.
int32_t prnSetDeviceChoice(PRINTSETSTR* settings, int32_t value, CALIBRATIONSTR* paperChoice);
// The device's own setup: the printer's settings dialog (the printer
// named, else the default printer), or the engine's setup of the chosen
// device, whose quality it may change (the add-on's settings kept). 1 when
// the user confirmed.
int32_t prnSetupDevice(HWND owner, PRINTSETSTR* settings, const GXCHAR* deviceName);

// Lists the devices of the output: the printers (printerOptions: with the
// system default's entry first), or the attached engine's devices (the
// list state, when given, notes which). With addSeveral, a drive engine
// with more than one device used through the print manager also lists
// PRN_MULTI_DEVICE after them. The number of entries passed, or -1 when
// the output lists none (a PDF export, or an engine output without an
// engine).
int32_t prnEnumDevices(PRINTSETSTR* settings, PRNDEVICEPROC each, PRINTDLGSTR* list, int32_t printerOptions,
                       int32_t addSeveral, intptr_t context);
// Fills the list state with the output's devices (as prnEnumDevices). The
// count, or -1.
int32_t prnListDevices(PRINTSETSTR* settings, PRINTDLGSTR* list, int32_t addSeveral);
struct PRNADDONLIST;
// What the Print dialog's device list is filled with: the settings, the
// list, and the add-ons the label type's stocks name (null when no stock
// of the label type names one: then every device is listed).
struct PRNDEVICEFILL {
  PRINTSETSTR* settings = nullptr;
  PRINTDLGSTR* list = nullptr;
  const PRNADDONLIST* used = nullptr;
};
// The Print dialog's device list callback (context: a PRNDEVICEFILL): a
// device that has a setup name is listed only when the used add-ons hold
// the chosen add-on and a stock of the label type names that setup of it;
// devices without one always are. 0 to go on.
int32_t prnAddDeviceName(const char16_t* name, const char16_t* display, intptr_t context);
// Fills the list for the Print dialog: the printers with the system
// default's entry first (when there is a default), or the engine's devices
// as prnAddDeviceName lets them through, with "Use Multiple Devices" when
// one job may go to several. The count, or -1.
int32_t prnFillDeviceNames(PRINTSETSTR* settings, PRINTDLGSTR* list, const PRNADDONLIST* used);
// The entry to select for the device in use (prnCurrentDeviceName): the
// system default's entry (entry 0 of a printer list, of no name) while the
// default printer is in use; else the first entry of exactly the current
// device's name, the default's entry skipped. -1 for none.
int32_t prnCurrentDeviceEntry(HWND owner, PRINTSETSTR* settings, const PRINTDLGSTR* list);
// The same for a name given: `usingDefault` the default printer in use.
int32_t prnDeviceEntryOf(const PRINTDLGSTR* list, const GXCHAR* name, int32_t usingDefault);
// The name of entry n of the list; null for no entry, or an entry of no
// name (the system default's).
const GXCHAR* prnListEntry(const PRINTDLGSTR* list, int64_t n);
// The entry of a name in the list (case ignored), or -1.
int32_t prnFindListEntry(const PRINTDLGSTR* list, const GXCHAR* name);
// The device in use: PRN_MULTI_DEVICE for several devices (answer 1); the
// printer (answer 1 when it is the system default); the engine's device
// (answer 0).
int32_t prnCurrentDeviceName(HWND owner, PRINTSETSTR* settings, GXCHAR* text, int32_t capacity);
// The engine's setup name of a device named by its display name (empty for
// printers). 0 for a PDF export.
int32_t prnSetupNameOfDevice(PRINTSETSTR* settings, const GXCHAR* name, GXCHAR* text, int32_t capacity);
// Chooses the device of that name, at once: a printer becomes the current
// printer and text is measured on it; an engine's device becomes the
// settings' device with its setup name; PRN_MULTI_DEVICE turns several
// devices on (checked against the devices present with checkSeveral). The
// add-on's settings are kept. 1 when one device was chosen, 0 for several
// devices or a PDF export.
int32_t prnChooseDevice(HWND owner, PRINTSETSTR* settings, const GXCHAR* name, int32_t checkSeveral);
// The same for entry n of the list.
int32_t prnChooseListedDevice(HWND owner, PRINTSETSTR* settings, const PRINTDLGSTR* list, int64_t n);
// Whether the chosen device can print now: a printer exists; the engine's
// device answers. 0 for a PDF export.
int32_t prnCheckDevice(HWND owner, PRINTSETSTR* settings);
// Whether the output can print one job on several devices: a drive engine.
int32_t prnCanUseSeveralDevices(PRINTSETSTR* settings);
// Every device of the output, by name (never the pseudo device); at most
// 4,096.
std::vector<std::u16string> prnDeviceNames(PRINTSETSTR* settings);
// The several devices dialog: every device listed, the saved ones chosen.
// Confirmed with a device chosen, the chosen ones (in list order) become
// the job's devices: 1. Cancelled: nothing changes, 0.
int32_t prnChooseSeveralDevices(HWND owner, PRINTSETSTR* settings);
// Keeps the saved devices when every one of them is present; otherwise (or
// with none saved) every present device becomes the job's. 1.
int32_t prnValidateDeviceList(HWND owner, PRINTSETSTR* settings);
// The dialog text of an engine's text kind: the engine's; for printers the
// dialog's own device and disc-type captions (kinds 2 and 9). 0 when there
// is none.
int32_t prnDialogText(HWND owner, PRINTSETSTR* settings, int32_t kind, GXCHAR* text, int32_t capacity);
// Gives the dialog's eight device texts the output's texts: the engine's
// (the dialog's own where the engine has none), or the dialog's own kept
// the first time; the options button reads "Select Devices..." while
// several devices are chosen. 0 for an engine output without an engine.
int32_t prnApplyDialogTexts(PRINTSETSTR* settings, PRINTDLGSTR* list);
// Help topics of the Print dialog (printing's own, and the etching drives'
// for an engine of type 1) and the text of the calibration dialog's link
// to the paper-feed tips.
enum : int32_t { PRN_HELP_PRINT = 1415, PRN_HELP_ETCHING = 2500 };
enum : uint32_t { PRN_TEXT_FEED_TIPS = 1588 };
// The help topic of the output: PRN_HELP_ETCHING for an engine of type 1,
// else PRN_HELP_PRINT.
int32_t prnOutputHelpTopic(PRINTSETSTR* settings);
// Makes the output's topic the help topic while the topic now is one of
// the two (a topic someone else set stays). The topic after.
int32_t prnApplyOutputHelpTopic(PRINTSETSTR* settings);
// The paper-feed tips link's text for the output: "Paper Feed Tips"
// (1588), none for an engine of type 1. Its length.
int32_t prnFeedTipsText(PRINTSETSTR* settings, GXCHAR* text, int32_t capacity);
// The dialog procedure of the several devices dialog: a change of the
// chosen devices turns OK on exactly while one is chosen.
LRESULT prnSeveralDevicesProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);
