// The output devices behind the Print dialog's device list, on the test
// add-ons beside the test programs (kvdrivecdprint: two drives "Drive A"
// and "Drive B" of the setups "DiscA" and "DiscA_wide", a drive engine;
// kvengtest: a disc-printer engine of four devices) and the window
// library's printers: what is listed, what a choice changes at once, the
// several devices of one job (kept, checked against the drives present,
// chosen in their dialog), and the device texts the dialog shows.
#include "printing/devices.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gxwin/dlgitems.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/print.h"
#include "kvos/utf.h"
#include "printing/calibration.h"
#include "printing/engine.h"

extern const GXRESTABLE gxres_kvl;

namespace {

std::u16string Read(const std::u16string& section, const char16_t* key) {
  char16_t text[512] = {0};
  gxGetCfgString(section.c_str(), key, u"-", text, 512);
  return text;
}

std::vector<std::u16string> Names(const PRINTDLGSTR& list) {
  std::vector<std::u16string> names;
  for (int32_t i = 0; i < list.count; ++i) names.emplace_back(prnListEntry(&list, i) ? prnListEntry(&list, i) : u"");
  return names;
}

class Devices : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    ASSERT_TRUE(gxCfgOpen(u"KvlDevicesTest"));
    gxSetCurrentPrinter(nullptr);
    s_ = std::make_unique<PRINTSETSTR>();
    *s_ = PRINTSETSTR{};
  }
  void TearDown() override {
    if (s_->engine) s_->engine->ops->Release(s_->engine);
    prnReleaseEngineCache();
    gxSetCurrentPrinter(nullptr);
    gxScriptClear();
    gxCfgClose(0);
  }
  // The drive add-on attached, at the drive of that setup (none: the
  // first), used through the print manager or not.
  void Drives(const char16_t* reference, int32_t printManager) {
    s_->usePrintManager = printManager;
    ASSERT_EQ(prnSelectAddOn(s_.get(), nullptr, reference), 1);
  }
  std::unique_ptr<PRINTSETSTR> s_;
};

TEST_F(Devices, TheListOffersSeveralDrivesOnlyForADriveEngineThroughThePrintManager) {
  struct Case {
    const char* name;
    const char* engine;  // "drives", "printer engine"
    int32_t printManager, addSeveral;
    std::vector<std::u16string> expected;
  };
  const Case cases[] = {
      {"drives through the print manager", "drives", 1, 1, {u"Drive A", u"Drive B", PRN_MULTI_DEVICE}},
      {"drives printed here", "drives", 0, 1, {u"Drive A", u"Drive B"}},
      {"several not asked for", "drives", 1, 0, {u"Drive A", u"Drive B"}},
      {"an engine of another type",
       "printer engine",
       1,
       1,
       {u"Test Device 0", u"Test Device 1", u"Test Device 2", u"Test Device 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    if (std::string(c.engine) == "drives") {
      Drives(u"kvdrivecdprint", c.printManager);
    } else {
      s_->engine = prnLoadEngine("kvengtest");
      ASSERT_NE(s_->engine, nullptr);
      s_->engine->callback = prnEngineCallbacks();
      s_->outputKind = PRN_OUT_ENGINE;
      s_->usePrintManager = c.printManager;
    }
    PRINTDLGSTR list;
    EXPECT_EQ(prnListDevices(s_.get(), &list, c.addSeveral), static_cast<int32_t>(c.expected.size()));
    EXPECT_EQ(Names(list), c.expected);
    EXPECT_EQ(list.engineList, 1);
    if (c.expected.back() == PRN_MULTI_DEVICE) {
      EXPECT_EQ(list.displays.back(), u"Use Multiple Devices");
    }
  }
}

TEST_F(Devices, PrintersAreListedByTheWindowLibraryAndAPdfExportListsNone) {
  PRINTDLGSTR list;
  s_->outputKind = PRN_OUT_PLAIN_PAPER;  // an add-on stock on a printer lists printers
  const int32_t count = prnListDevices(s_.get(), &list, 1);
  ASSERT_GE(count, 2);
  EXPECT_EQ(list.engineList, 0);
  EXPECT_GE(prnFindListEntry(&list, GX_PDF_PRINTER), 0);
  EXPECT_EQ(prnFindListEntry(&list, PRN_MULTI_DEVICE), -1);
  EXPECT_EQ(prnListEntry(&list, count), nullptr);
  EXPECT_EQ(prnListEntry(&list, -1), nullptr);
  EXPECT_EQ(prnCheckDevice(HWND(), s_.get()), 1);
  s_->outputKind = PRN_OUT_PDF;
  EXPECT_EQ(prnListDevices(s_.get(), &list, 1), -1);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(prnCheckDevice(HWND(), s_.get()), 0);
}

TEST_F(Devices, AChoiceTakesEffectAtOnce) {
  // A printer becomes the current printer; no name is the default.
  s_->outputKind = PRN_OUT_PRINTER;
  EXPECT_EQ(prnChooseDevice(HWND(), s_.get(), GX_PDF_PRINTER, 1), 1);
  char16_t current[512] = {0};
  gxGetCurrentPrinter(current, 512);
  EXPECT_EQ(std::u16string(current), GX_PDF_PRINTER);
  EXPECT_EQ(std::u16string(s_->chosenDevice), GX_PDF_PRINTER);
  EXPECT_EQ(prnCurrentDeviceName(HWND(), s_.get(), current, 512), 0);  // not the default printer
  EXPECT_EQ(std::u16string(current), GX_PDF_PRINTER);
  EXPECT_EQ(prnChooseDevice(HWND(), s_.get(), nullptr, 1), 1);
  EXPECT_EQ(gxIsUsingDefaultPrinter(nullptr, 0), 1);
  // An engine's device by its display name, case ignored, with its setup.
  Drives(u"kvdrivecdprint", 1);
  EXPECT_EQ(prnChooseDevice(HWND(), s_.get(), u"drive b", 1), 1);
  EXPECT_EQ(s_->deviceIndex, 1);
  EXPECT_EQ(std::u16string(s_->deviceSetupName), u"DiscA_wide");
  EXPECT_EQ(s_->severalDevices, 0);
  EXPECT_EQ(prnCurrentDeviceName(HWND(), s_.get(), current, 512), 0);
  EXPECT_EQ(std::u16string(current), u"Drive B");
  GXCHAR setup[128] = {0};
  EXPECT_EQ(prnSetupNameOfDevice(s_.get(), u"Drive A", setup, 128), 1);
  EXPECT_EQ(std::u16string(setup), u"DiscA");
  // The pseudo device: several devices, every drive present when none is
  // saved; no one device is chosen.
  EXPECT_EQ(prnChooseDevice(HWND(), s_.get(), PRN_MULTI_DEVICE, 1), 0);
  EXPECT_EQ(s_->severalDevices, 1);
  EXPECT_EQ(s_->deviceList, (std::vector<std::u16string>{u"Drive A", u"Drive B"}));
  EXPECT_EQ(prnCurrentDeviceName(HWND(), s_.get(), current, 512), 1);
  EXPECT_EQ(std::u16string(current), PRN_MULTI_DEVICE);
  // Chosen from the list: its entry's name.
  PRINTDLGSTR list;
  prnListDevices(s_.get(), &list, 1);
  EXPECT_EQ(prnChooseListedDevice(HWND(), s_.get(), &list, 0), 1);
  EXPECT_EQ(s_->severalDevices, 0);
  EXPECT_EQ(s_->deviceIndex, 0);
  // A PDF export has no device to choose.
  s_->outputKind = PRN_OUT_PDF;
  EXPECT_EQ(prnChooseDevice(HWND(), s_.get(), u"Drive A", 1), 0);
  EXPECT_EQ(prnSetupNameOfDevice(s_.get(), u"Drive A", setup, 128), 0);
}

TEST_F(Devices, ASavedListStandsOnlyWhileEveryDriveOfItIsPresent) {
  struct Case {
    const char* name;
    std::vector<std::u16string> saved, kept;
  };
  const std::vector<std::u16string> both{u"Drive A", u"Drive B"};
  const Case cases[] = {
      {"one drive present", {u"Drive B"}, {u"Drive B"}},
      {"case ignored", {u"drive b", u"DRIVE A"}, {u"drive b", u"DRIVE A"}},
      {"a drive that has gone", {u"Drive B", u"Drive C"}, both},
      {"none saved", {}, both},
  };
  Drives(u"kvdrivecdprint", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s_->deviceList = c.saved;
    EXPECT_EQ(prnValidateDeviceList(HWND(), s_.get()), 1);
    EXPECT_EQ(s_->deviceList, c.kept);
  }
}

TEST_F(Devices, SeveralDevicesAreKeptWithTheAddOnsSettings) {
  Drives(u"kvdrivecdprint\\DiscA", 1);
  s_->severalDevices = 1;
  s_->deviceList = {u"Drive B", u"Drive A"};
  ASSERT_EQ(prnSaveAddOnSettings(s_.get()), 1);
  for (const std::u16string& section : {std::u16string(u"Print\\Addon\\kvdrivecdprint"),
                                       std::u16string(u"Print\\Addon\\kvdrivecdprint\\DiscA")}) {
    SCOPED_TRACE(kvos::ToUtf8(section));
    EXPECT_EQ(Read(section, u"DeviceMultiple"), u"2");
    EXPECT_EQ(Read(section, u"DeviceMultiple0"), u"Drive B");
    EXPECT_EQ(Read(section, u"DeviceMultiple1"), u"Drive A");
  }
  // Loaded on fresh settings of the same add-on and setup.
  auto fresh = std::make_unique<PRINTSETSTR>();
  *fresh = PRINTSETSTR{};
  ASSERT_EQ(prnSelectAddOn(fresh.get(), nullptr, u"kvdrivecdprint\\DiscA"), 1);
  EXPECT_EQ(fresh->severalDevices, 1);
  EXPECT_EQ(fresh->deviceList, s_->deviceList);
  // A saved drive that has gone: every drive present instead.
  const std::u16string setup = u"Print\\Addon\\kvdrivecdprint\\DiscA";
  gxWriteCfgString(setup.c_str(), u"DeviceMultiple1", u"Drive Z");
  ASSERT_EQ(prnLoadAddOnSettings(HWND(), fresh.get()), 1);
  EXPECT_EQ(fresh->deviceList, (std::vector<std::u16string>{u"Drive A", u"Drive B"}));
  // A count no job holds is read only as far as a job names devices.
  gxWriteCfgInt(setup.c_str(), u"DeviceMultiple", 2000000000);
  ASSERT_EQ(prnLoadAddOnSettings(HWND(), fresh.get()), 1);
  EXPECT_EQ(fresh->deviceList, (std::vector<std::u16string>{u"Drive A", u"Drive B"}));
  // Off: the count is 0 and loading leaves several devices as they are.
  s_->severalDevices = 0;
  ASSERT_EQ(prnSaveAddOnSettings(s_.get()), 1);
  EXPECT_EQ(Read(setup, u"DeviceMultiple"), u"0");
  fresh->severalDevices = 0;
  ASSERT_EQ(prnLoadAddOnSettings(HWND(), fresh.get()), 1);
  EXPECT_EQ(fresh->severalDevices, 0);
  fresh->engine->ops->Release(fresh->engine);
}

struct Shown {
  std::u16string marks;
  uint32_t okFlags = 0;
  int32_t entries = -1;
};

void SeeDialog(uint32_t id, const GXGENDIALOGSTR* items, int32_t count, void* user) {
  if (id != PRN_SEVERAL_DEVICES_DIALOG || count < PRN_SEVERAL_ITEMS) return;
  auto* shown = static_cast<Shown*>(user);
  shown->marks = items[PRN_SEVERAL_LIST].text ? items[PRN_SEVERAL_LIST].text : u"";
  shown->okFlags = items[PRN_SEVERAL_OK].flags;
  shown->entries = items[PRN_SEVERAL_LIST].entryCount;
}

TEST_F(Devices, TheSeveralDevicesDialogPicksTheDrivesOfAJob) {
  struct Case {
    const char* name;
    const char* script;
    int32_t answer;
    std::vector<std::u16string> list;
  };
  const std::vector<std::u16string> saved{u"Drive B"};
  const Case cases[] = {
      {"both chosen", "dialog 1217: text 0 11; ok", 1, {u"Drive A", u"Drive B"}},
      {"the first alone", "dialog 1217: text 0 10; ok", 1, {u"Drive A"}},
      {"taken as they are", "dialog 1217: ok", 1, saved},
      {"none chosen cannot be confirmed", "dialog 1217: text 0 00; ok", 0, saved},
      {"cancelled", "dialog 1217: text 0 11; cancel", 0, saved},
  };
  Drives(u"kvdrivecdprint", 1);
  Shown shown;
  gxTestSetDialogShownHook(SeeDialog, &shown);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s_->deviceList = saved;
    ASSERT_TRUE(gxScriptAdd(c.script));
    EXPECT_EQ(prnChooseSeveralDevices(HWND(), s_.get()), c.answer);
    EXPECT_EQ(s_->deviceList, c.list);
    // As it opened: every drive listed, the saved one chosen, OK on.
    EXPECT_EQ(shown.entries, 2);
    EXPECT_EQ(shown.marks, u"01");
    EXPECT_EQ(shown.okFlags & 0x100000u, 0u);
  }
  // Nothing saved that is present: nothing chosen, OK off.
  s_->deviceList = {u"Drive Z"};
  ASSERT_TRUE(gxScriptAdd("dialog 1217: cancel"));
  EXPECT_EQ(prnChooseSeveralDevices(HWND(), s_.get()), 0);
  EXPECT_EQ(shown.marks, u"00");
  EXPECT_NE(shown.okFlags & 0x100000u, 0u);
  gxTestSetDialogShownHook(nullptr, nullptr);
}

TEST_F(Devices, TheDialogShowsTheEnginesTextsAndGetsItsOwnBack) {
  // The eight device texts as a dialog holds them.
  const char16_t* const own[PRN_DEVICE_TEXTS] = {u"Label stock:", u"&Printer:", u"Printer", u"Paper &source:",
                                                  u"&Setup...",    u"Copies",    u"",        u""};
  GXGENDIALOGSTR fields[PRN_DEVICE_TEXTS] = {};
  std::vector<std::u16string> buffers(PRN_DEVICE_TEXTS, std::u16string(128, u'\0'));
  PRINTDLGSTR list;
  list.fields = fields;
  list.fieldCount = PRN_DEVICE_TEXTS;
  for (int32_t i = 0; i < PRN_DEVICE_TEXTS; ++i) {
    std::copy_n(own[i], std::char_traits<char16_t>::length(own[i]), buffers[static_cast<size_t>(i)].data());
    fields[i].text = buffers[static_cast<size_t>(i)].data();
    fields[i].textSize = 128;
    list.textItems[i] = i;
  }
  auto texts = [&] {
    std::vector<std::u16string> out;
    for (const GXGENDIALOGSTR& f : fields) out.emplace_back(f.text);
    return out;
  };
  const std::vector<std::u16string> printer(own, own + PRN_DEVICE_TEXTS);
  // Printers: the dialog's own texts, kept.
  s_->outputKind = PRN_OUT_PRINTER;
  ASSERT_EQ(prnApplyDialogTexts(s_.get(), &list), 1);
  EXPECT_EQ(texts(), printer);
  EXPECT_EQ(std::u16string(s_->dialogTexts[1]), u"&Printer:");
  GXCHAR text[128] = {0};
  EXPECT_EQ(prnDialogText(HWND(), s_.get(), 2, text, 128), 1);
  EXPECT_EQ(std::u16string(text), u"&Printer:");
  EXPECT_EQ(prnDialogText(HWND(), s_.get(), 9, text, 128), 1);
  EXPECT_EQ(std::u16string(text), u"Label stock:");
  EXPECT_EQ(prnDialogText(HWND(), s_.get(), 3, text, 128), 0);
  // An engine output without its engine has no texts.
  s_->outputKind = PRN_OUT_ENGINE;
  EXPECT_EQ(prnApplyDialogTexts(s_.get(), &list), 0);
  EXPECT_EQ(prnDialogText(HWND(), s_.get(), 2, text, 128), 0);
  // The drive engine: its text of each kind (disc type 9, device 2, group
  // 1, quality 3, options 4, copies 5, discs required 7, device type 6).
  Drives(u"kvdrivecdprint", 1);
  ASSERT_EQ(prnApplyDialogTexts(s_.get(), &list), 1);
  EXPECT_EQ(list.engineList, 1);
  const std::vector<std::u16string> engine{u"Disc type:", u"Drive:",       u"Drives",       u"Quality:",
                                           u"Options...", u"Discs:",       u"Discs needed", u"Disc drive"};
  EXPECT_EQ(texts(), engine);
  EXPECT_EQ(prnDialogText(HWND(), s_.get(), 8, text, 128), 1);
  EXPECT_EQ(std::u16string(text), u"Test Disc Drives");
  // Several devices: the options button picks them.
  s_->severalDevices = 1;
  ASSERT_EQ(prnApplyDialogTexts(s_.get(), &list), 1);
  EXPECT_EQ(std::u16string(fields[PRN_DEVICE_TEXT_OPTIONS].text), u"Select Devices...");
  // Back to the printers: the dialog's own texts again.
  s_->severalDevices = 0;
  ASSERT_EQ(prnSelectAddOn(s_.get(), &list, nullptr), 1);
  ASSERT_EQ(prnApplyDialogTexts(s_.get(), &list), 1);
  EXPECT_EQ(list.engineList, 0);
  EXPECT_EQ(texts(), printer);
}

// The entry the Print dialog selects for the device in use: the system
// default's entry (a printer list's first, of no name) while the default
// printer is in use, even when the printer is listed under its own name
// too; else the first entry of exactly that name, the default's entry
// skipped. Names that differ in case are different printers.
TEST(DeviceSelection, TheDefaultsEntryOrTheExactName) {
  auto listOf = [](std::vector<std::u16string> names, int32_t engine) {
    auto list = std::make_unique<PRINTDLGSTR>();
    list->names.clear();
    for (const std::u16string& n : names) {
      list->names.insert(list->names.end(), n.begin(), n.end());
      list->names.push_back(u'\0');
    }
    list->names.push_back(u'\0');
    list->count = static_cast<int32_t>(names.size());
    list->engineList = engine;
    return list;
  };
  struct Case {
    const char* what;
    std::vector<std::u16string> names;
    int32_t engine;
    const char16_t* current;
    int32_t usingDefault;
    int32_t entry;
  };
  const Case cases[] = {
      {"the default in use", {u"", u"Office", u"office"}, 0, u"Office", 1, 0},
      {"the default in use and listed by name", {u"", u"Office"}, 0, u"Office", 1, 0},
      {"the default in use, no default's entry: by its name", {u"Lab", u"Office"}, 0, u"Office", 1, 1},
      {"a printer by its exact name", {u"", u"Office", u"office"}, 0, u"office", 0, 2},
      {"the first of that name", {u"", u"Office", u"Lab", u"Office"}, 0, u"Office", 0, 1},
      {"another case is another printer", {u"", u"Office"}, 0, u"OFFICE", 0, -1},
      {"no default's entry", {u"Office", u"Lab"}, 0, u"Lab", 0, 1},
      {"no name", {u"", u"Office"}, 0, u"", 0, -1},
      {"a drive by its exact name", {u"Drive A", u"drive a"}, 1, u"drive a", 0, 1},
      {"drives have no default", {u"Drive A", u"Drive B"}, 1, u"Drive B", 1, 1},
      {"an empty list", {}, 0, u"Office", 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto list = listOf(c.names, c.engine);
    EXPECT_EQ(prnDeviceEntryOf(list.get(), c.current, c.usingDefault), c.entry);
  }
}

// The device list's second list and the device's own setup, by output: an
// engine device's qualities (its quality kept with the add-on's settings,
// general and per setup), a printer's paper bin into the record it is
// given (stored only when that is the current calibration), nothing for a
// PDF export.
TEST_F(Devices, ChoicesOfTheDeviceAndItsSetupFollowTheOutput) {
  const std::u16string general = u"Print\\Addon\\kvdrivecdprint", perSetup = general + u"\\DiscA_wide";
  gxWriteCfgString(u"Calibrate", u"CData1", nullptr);
  struct Case {
    const char* what;
    int32_t output;  // PRN_OUT_*
    bool current;    // the paper choice record is the current calibration
    int32_t value;
    int32_t answer;
    int32_t bin;            // the record's bin afterwards (printers)
    const char16_t* saved;  // "DeviceBin" of both sections afterwards, or CData1 ("-": none)
  } cases[] = {
      {"an engine's quality", PRN_OUT_ENGINE, false, 1, 1, 7, u"1"},
      {"a printer's bin, current calibration", PRN_OUT_PRINTER, true, 3, 1, 3, u"\"Printer X\",0,0,0,0,3,0,10200,13200,1"},
      {"the printer's default bin", PRN_OUT_PLAIN_PAPER, true, 255, 1, 255,
       u"\"Printer X\",0,0,0,0,255,0,10200,13200,1"},
      {"a record that is not the current one", PRN_OUT_PRINTER, false, 2, 1, 2, u"-"},
      {"a PDF export", PRN_OUT_PDF, true, 2, 0, 7, u"-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    gxWriteCfgString(u"Calibrate", u"CData1", nullptr);
    gxWriteCfgString(general.c_str(), u"DeviceBin", nullptr);
    gxWriteCfgString(perSetup.c_str(), u"DeviceBin", nullptr);
    CALIBRATIONSTR own{};
    CALIBRATIONSTR* record = c.current ? prnCurrentCalibration() : &own;
    *record = CALIBRATIONSTR{};
    std::copy_n(u"Printer X", 10, record->printer);
    record->paperWidth = 10200;
    record->paperHeight = 13200;
    record->version = 1;
    record->paperBin = 7;
    if (c.output == PRN_OUT_ENGINE) {
      Drives(u"kvdrivecdprint\\DiscA_wide", 0);
    } else {
      s_->outputKind = c.output;
    }
    EXPECT_EQ(prnSetDeviceChoice(s_.get(), c.value, record), c.answer);
    if (c.output == PRN_OUT_ENGINE) {
      EXPECT_EQ(s_->deviceQuality, c.value);
      EXPECT_EQ(Read(general, u"DeviceBin"), c.saved);
      EXPECT_EQ(Read(perSetup, u"DeviceBin"), c.saved);
    } else {
      EXPECT_EQ(record->paperBin, c.bin);
      EXPECT_EQ(Read(u"Calibrate", u"CData1"), c.saved);
    }
    *prnCurrentCalibration() = CALIBRATIONSTR{};
  }

  // The qualities of a drive, and of several drives at once; none for a
  // PDF export. The engine's setup of the chosen drive gives it the
  // quality the user picked there, kept for the next print.
  TearDown();
  SetUp();
  Drives(u"kvdrivecdprint", 0);
  const std::vector<std::u16string> qualities{u"Fast", u"Best!"};
  EXPECT_EQ(prnDeviceChoices(HWND(), s_.get(), u"Drive B"), qualities);
  EXPECT_EQ(prnDeviceChoices(HWND(), s_.get(), PRN_MULTI_DEVICE), qualities);
  s_->deviceQuality = 0;
  EXPECT_EQ(prnSetupDevice(HWND(), s_.get(), nullptr), 1);
  EXPECT_EQ(s_->deviceQuality, 1);
  EXPECT_EQ(Read(general, u"DeviceBin"), u"1");
  s_->outputKind = PRN_OUT_PDF;
  EXPECT_TRUE(prnDeviceChoices(HWND(), s_.get(), u"Drive B").empty());
  EXPECT_EQ(prnSetupDevice(HWND(), s_.get(), nullptr), 0);
  // An engine output whose engine is gone has no setup to run.
  s_->outputKind = PRN_OUT_ENGINE;
  s_->engine->ops->Release(s_->engine);
  s_->engine = nullptr;
  EXPECT_EQ(prnSetupDevice(HWND(), s_.get(), nullptr), 0);
  EXPECT_TRUE(prnDeviceChoices(HWND(), s_.get(), u"Drive B").empty());
}

}  // namespace
