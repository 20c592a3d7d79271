// Print add-ons as the add-on folder beside the test programs holds them:
// a disc-drive engine with two drives of two setups (kvdrivecdprint) and
// an engine that finds no device (kvnonecdprint). What is listed, what is
// attached to print settings and kept, the engine cache, the settings an
// add-on keeps, first detection, and the callback object the engines talk
// back through.
#include "printing/addons.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gxwin/gxwin.h"
#include "kvos/utf.h"

namespace {

std::u16string Read(const char16_t* section, const char16_t* key) {
  char16_t text[256] = {0};
  gxGetCfgString(section, key, u"-", text, 256);
  return text;
}

class AddOns : public ::testing::Test {
 protected:
  void SetUp() override {
    gxCfgOpen(u"KvlAddOnsTest");
    settings_ = std::make_unique<PRINTSETSTR>();
    *settings_ = PRINTSETSTR{};
  }
  void TearDown() override {
    if (settings_->engine) settings_->engine->ops->Release(settings_->engine);
    prnReleaseEngineCache();
    gxCfgClose(0);
  }
  std::unique_ptr<PRINTSETSTR> settings_;
};

TEST_F(AddOns, OnlyAddOnsWithADeviceAreListed) {
  int32_t count = 0;
  ADDONENTRYSTR* list = prnListAddOns(&count);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(std::u16string(list[0].name), u"kvdrivecdprint");
  EXPECT_EQ(std::u16string(list[0].displayName), u"Test Disc Drives");
  EXPECT_EQ(list[0].used, 0);
  prnFreeAddOnList(list, count);
  EXPECT_TRUE(prnAddOnDllExists(u"kvnonecdprint"));
  EXPECT_FALSE(prnAddOnDllExists(u"missingcdprint"));
  // Names that are no plain file name never reach the loader.
  for (const char16_t* name : {u"../tests/kvengtest", u"/tmp/x", u"a b", u""})
    EXPECT_EQ(prnCreateEngine(name), nullptr) << kvos::ToUtf8(name);
}

TEST_F(AddOns, SetupNamesAreSortedAndAnEmptyNameEndsThem) {
  std::vector<std::u16string> names;
  ASSERT_EQ(prnListSetupNames(u"kvdrivecdprint\\whatever", &names), 1);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"DiscA", u"DiscA_wide"}));
  // An engine that answers every index with an empty name.
  ASSERT_EQ(prnListSetupNames(u"kvnonecdprint", &names), 1);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(prnListSetupNames(u"missingcdprint", &names), 0);
}

TEST_F(AddOns, ReferencesSplitAtTheirFirstBackslash) {
  GXCHAR name[32] = {0}, setup[16] = {0};
  const GXCHAR* rest = prnDllNameOfRef(u"etchcdprint\\Drive\\2", name, 32);
  EXPECT_EQ(std::u16string(name), u"etchcdprint");
  ASSERT_NE(rest, nullptr);
  EXPECT_EQ(std::u16string(rest), u"Drive\\2");
  prnSetupNameOfRef(u"etchcdprint\\Drive\\2", setup, 16);
  EXPECT_EQ(std::u16string(setup), u"Drive\\2");
  EXPECT_EQ(prnDllNameOfRef(u"inkcdprint", name, 32), nullptr);
  prnSetupNameOfRef(u"inkcdprint", setup, 16);
  EXPECT_EQ(std::u16string(setup), u"");
}

TEST_F(AddOns, AttachingAnAddOnKeepsItsEngineAndSetup) {
  PRINTSETSTR& s = *settings_;
  PRINTDLGSTR devices;
  devices.count = 3;
  // A setup part: the engine of the module before the backslash, the
  // device of that setup, and the setup name of the chosen device.
  ASSERT_EQ(prnSelectAddOn(&s, &devices, u"kvdrivecdprint\\DiscA_wide"), 1);
  ASSERT_NE(s.engine, nullptr);
  EXPECT_EQ(s.engine->callback, prnEngineCallbacks());
  EXPECT_EQ(s.outputKind, PRN_OUT_ENGINE);
  EXPECT_EQ(std::u16string(s.addOnName), u"kvdrivecdprint");
  EXPECT_EQ(s.deviceIndex, 1);
  EXPECT_EQ(std::u16string(s.deviceSetupName), u"DiscA_wide");
  EXPECT_EQ(devices.count, 0);  // the device list is made anew
  // The same add-on again keeps the engine; only the setup name follows
  // the chosen device.
  KorvalineBitmapPrintEngine* engine = s.engine;
  s.deviceIndex = 0;
  ASSERT_EQ(prnSelectAddOn(&s, &devices, u"KVDRIVECDPRINT\\DiscA_wide"), 1);
  EXPECT_EQ(s.engine, engine);
  EXPECT_EQ(std::u16string(s.deviceSetupName), u"DiscA");
  // The device found by the setup name.
  std::copy_n(u"DiscA_wide", 11, s.deviceSetupName);
  EXPECT_EQ(prnFindDeviceBySetup(&s), 1);
  EXPECT_EQ(s.deviceIndex, 1);
  std::copy_n(u"Other", 6, s.deviceSetupName);
  EXPECT_EQ(prnFindDeviceBySetup(&s), 0);
  EXPECT_EQ(s.deviceIndex, 1);
  EXPECT_EQ(prnEngineType(&s), 1);
  // The standard printer: no engine, no add-on.
  ASSERT_EQ(prnSelectAddOn(&s, &devices, nullptr), 1);
  EXPECT_EQ(s.engine, nullptr);
  EXPECT_EQ(s.outputKind, PRN_OUT_PRINTER);
  EXPECT_EQ(s.addOnName[0], 0);
  EXPECT_EQ(prnEngineType(&s), 0);
  // An add-on without a device, or without a module, cannot be attached.
  EXPECT_EQ(prnSelectAddOn(&s, &devices, u"kvnonecdprint"), 0);
  EXPECT_EQ(prnSelectAddOn(&s, &devices, u"missingcdprint"), 0);
  EXPECT_EQ(s.engine, nullptr);
  // Printing to a named printer without a window: the add-on's stock
  // prints on the standard printer path.
  s.printOrigin = 2;
  ASSERT_EQ(prnSelectAddOn(&s, &devices, u"kvdrivecdprint"), 1);
  EXPECT_EQ(s.outputKind, PRN_OUT_PLAIN_PAPER);
}

TEST_F(AddOns, SettingsAreWrittenForTheAddOnAndItsSetupButReadFromTheSetup) {
  PRINTSETSTR& s = *settings_;
  ASSERT_EQ(prnSelectAddOn(&s, nullptr, u"kvdrivecdprint\\DiscA"), 1);
  s.deviceIndex = 1;
  s.deviceQuality = 1;
  ASSERT_EQ(prnSaveAddOnSettings(&s), 1);
  const std::u16string setup = u"Print\\Addon\\kvdrivecdprint\\" + std::u16string(s.deviceSetupName);
  EXPECT_EQ(Read(u"Print\\Addon\\kvdrivecdprint", u"Device"), u"1");
  EXPECT_EQ(Read(setup.c_str(), u"DeviceBin"), u"1");
  EXPECT_EQ(Read(setup.c_str(), u"DeviceMultiple"), u"0");
  // Read back from the setup's section alone.
  gxWriteCfgInt(u"Print\\Addon\\kvdrivecdprint", u"DeviceBin", 7);
  s.deviceQuality = 0;
  ASSERT_EQ(prnLoadAddOnSettings(HWND(), &s), 1);
  EXPECT_EQ(s.deviceQuality, 1);
  gxWriteCfgString(u"Print\\Addon\\kvdrivecdprint", u"DeviceBin", nullptr);
  gxWriteCfgString(u"Print\\Addon\\kvdrivecdprint", u"Device", nullptr);
  gxWriteCfgString(setup.c_str(), u"Device", nullptr);
  gxWriteCfgString(setup.c_str(), u"DeviceBin", nullptr);
}

TEST_F(AddOns, TheCacheKeepsOneEnginePerModule) {
  const std::string path = prnEngineDllPath(u"kvdrivecdprint");
  KorvalineBitmapPrintEngine* a = prnGetCachedEngine(path);
  ASSERT_NE(a, nullptr);
  std::string upper = path;
  upper.replace(upper.rfind("kvdrive"), 7, "KVDRIVE");
  KorvalineBitmapPrintEngine* b = prnGetCachedEngine(upper);  // the same path, case ignored
  EXPECT_EQ(a, b);
  EXPECT_EQ(prnEngineCacheSize(), 1);
  a->ops->Release(a);
  b->ops->Release(b);
  EXPECT_EQ(prnGetCachedEngine(prnEngineDllPath(u"missingcdprint")), nullptr);
  prnReleaseEngineCache();
  EXPECT_EQ(prnEngineCacheSize(), 0);
}

TEST_F(AddOns, AStocksAddOnIsUsableWhenItsEngineHasTheSetup) {
  const struct {
    std::u16string reference, setup;
    int32_t usable;
  } cases[] = {
      {u"kvdrivecdprint\\DiscA", u"DiscA", 1},
      {u"kvdrivecdprint\\Other", u"Other", 0},
      {u"kvnonecdprint\\DiscA", u"DiscA", 0},
      {u"kvnonecdprint", u"", 1},  // without a setup: the module is there
      {u"missingcdprint", u"", 0},
  };
  for (const auto& c : cases) {
    const std::u16string twice = c.reference + u'\0' + c.setup + u'\0';
    EXPECT_EQ(prnAddOnUsable(twice.c_str()), c.usable) << kvos::ToUtf8(c.reference);
  }
  const std::vector<std::u16string>& usable = prnUsableAddOns();
  EXPECT_NE(std::find(usable.begin(), usable.end(), u"KVDRIVECDPRINT\\DISCA"), usable.end());
  EXPECT_EQ(std::find(usable.begin(), usable.end(), u"KVDRIVECDPRINT\\OTHER"), usable.end());
}

TEST_F(AddOns, AnAddOnIsNewlyAvailableOnce) {
  gxWriteCfgString(u"PrintAddOn", u"kvdrivecdprint", nullptr);
  EXPECT_EQ(prnDetectAddOn(u"kvdrivecdprint"), 1);
  EXPECT_EQ(prnDetectAddOn(u"kvdrivecdprint"), 0);
  EXPECT_EQ(prnDetectAddOn(u"kvnonecdprint"), 0);
  EXPECT_EQ(prnDetectAddOn(u""), 0);
  gxWriteCfgString(u"PrintAddOn", u"kvdrivecdprint", nullptr);
}

// The callback object as an engine uses it.
TEST_F(AddOns, TheCallbackCollectsQualitiesDevicesAndPrivateSettings) {
  KorvalineBitmapPrintEngine* engine = prnCreateEngine(u"kvdrivecdprint");
  ASSERT_NE(engine, nullptr);
  engine->callback = prnEngineCallbacks();
  // Two quality names of 4 and 5 characters in two passes.
  PRNCOLLECTORSTR c{};
  engine->ops->EnumQualities(engine, 0, 0, &c);
  EXPECT_EQ(c.count, 2);
  EXPECT_EQ(c.longest, 6);
  std::vector<char16_t> table(static_cast<size_t>(c.count * c.longest), u'#');
  c.buffer = table.data();
  c.count = 0;
  engine->ops->EnumQualities(engine, 0, 0, &c);
  EXPECT_EQ(std::u16string(table.data()), u"Fast");
  EXPECT_EQ(std::u16string(table.data() + 6), u"Best!");
  // Devices reach the collector's function with the user value.
  std::vector<std::u16string> names;
  PRNCOLLECTORSTR d{};
  d.each = [](const char16_t* text, const char16_t* value, intptr_t user) {
    EXPECT_EQ(std::u16string(text), std::u16string(value));
    reinterpret_cast<std::vector<std::u16string>*>(user)->push_back(text);
    return 0;
  };
  d.user = reinterpret_cast<intptr_t>(&names);
  engine->ops->EnumDevices(engine, 0, &d);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Drive A", u"Drive B"}));
  // Private settings live apart from the device settings.
  KorvalineBitmapPrintEngineCallback* cb = prnEngineCallbacks();
  EXPECT_EQ(cb->ops->WritePrivateString(cb, u"kvdrivecdprint", u"Key", u"Value"), 1);
  EXPECT_EQ(Read(u"Print\\Addon\\kvdrivecdprint\\Private", u"Key"), u"Value");
  char16_t buffer[16] = {0};
  cb->ops->GetPrivateString(cb, u"kvdrivecdprint", u"Missing", u"dflt", buffer, 16);
  EXPECT_EQ(std::u16string(buffer), u"dflt");
  cb->ops->WritePrivateString(cb, u"kvdrivecdprint", u"Key", nullptr);
  EXPECT_EQ(cb->ops->Yield(cb), 1);
  EXPECT_EQ(cb->ops->Status(cb, u"%d of %d", 1, 2, nullptr), 1);  // no job: nothing shown
  engine->ops->Release(engine);
}

}  // namespace

namespace {

// Whether the program may close while a job prints, as far as the
// output's engine says.
TEST_F(AddOns, OnlyAnEnginesOwnOutputAsksItWhetherTheProgramMayClose) {
  struct Case {
    const char* name;
    int32_t kind;
    bool engine;
    int32_t answer;
  };
  const Case cases[] = {
      {"a printer", PRN_OUT_PRINTER, false, 1},
      {"a PDF export", PRN_OUT_PDF, false, 1},
      {"an add-on stock on plain paper", PRN_OUT_PLAIN_PAPER, true, 1},
      {"the engine asked", PRN_OUT_ENGINE, true, 1},
      {"an engine output without its engine", PRN_OUT_ENGINE, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PRINTSETSTR& s = *settings_;
    if (c.engine) ASSERT_EQ(prnSelectAddOn(&s, nullptr, u"kvdrivecdprint"), 1);
    else ASSERT_EQ(prnSelectAddOn(&s, nullptr, nullptr), 1);
    s.outputKind = c.kind;
    EXPECT_EQ(prnEngineCanClose(HWND(), &s, 1), c.answer);
  }
}

}  // namespace
