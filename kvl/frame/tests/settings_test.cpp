// Program-wide settings: the names table, hex pairs, recent files, the
// start-up record, dialog values and the default paper.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "canvas/objservices.h"
#include "frame/appcfg.h"
#include "doc/frameservices.h"
#include "frame/appentry.h"
#include "frame/docservices.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "win32/registry.h"
#include "frametest.h"
#include "windows/designdefaults.h"

namespace {

const bool kResources = (UseDesignerResources(), true);

struct SettingsStore : ::testing::Test {
  void SetUp() override {
    gxCfgClose(0);
    gxCfgOpen(u"FrameSettingsTest");
    // Start from an empty store each time.
    char path[1024];
    if (gxCfgFilePath(path, sizeof path)) std::remove(path);
    gxCfgClose(0);
    gxCfgOpen(u"FrameSettingsTest");
  }
  void TearDown() override { gxCfgClose(0); }
};

std::u16string NameOf(int32_t index, const char16_t* suffix = nullptr) {
  char16_t buf[128];
  appCfgName(buf, index, suffix);
  return buf;
}

TEST(CfgNames, TableEntriesAndSuffixes) {
  EXPECT_EQ(NameOf(3), u"BCPlumerix");
  EXPECT_EQ(NameOf(19), u"File");
  EXPECT_EQ(NameOf(38), u"File");
  EXPECT_EQ(NameOf(128), u"File");
  EXPECT_EQ(NameOf(142), u"coordinate");
  EXPECT_EQ(NameOf(165), u"White");
  EXPECT_EQ(NameOf(38, u"7"), u"File7");
  EXPECT_EQ(NameOf(70), u"");  // no setting there
  EXPECT_EQ(NameOf(166), u"");
  EXPECT_EQ(NameOf(-1), u"");
}

TEST_F(SettingsStore, NumberedKeysAndHexPairs) {
  appWriteCfgIntN(CFG_FILEHISTORY, 39, 3, 42);
  EXPECT_EQ(gxGetCfgInt(u"FileHistory", u"Type3", 0), 42);
  appWriteCfgIntN(CFG_FILEHISTORY, 39, -1, 7);  // a negative number appends nothing
  EXPECT_EQ(gxGetCfgInt(u"FileHistory", u"Type", 0), 7);

  struct Case {
    const char16_t* text;
    int32_t ok;
    uint32_t a;
    int32_t b;
  } cases[] = {
      {u"00FFFFFF0001", 1, 0x00FFFFFF, 1},
      {u"00ffffff0001", 1, 0x00FFFFFF, 1},  // lower case reads the same
      {u"00FFFFFF00010", 0, 0, 0},          // a thirteenth digit fails
      {u"00FFFFFF001", 0, 0, 0},
      {u"00FFFFFG0001", 0, 0, 0},
      {u"", 0, 0, 0},
  };
  for (const Case& c : cases) {
    uint32_t a = 0x123;
    int32_t b = 0x456;
    EXPECT_EQ(appParseHexPair(c.text, &a, &b), c.ok) << kvos::ToUtf8(c.text);
    EXPECT_EQ(a, c.ok ? c.a : 0x123u);
    EXPECT_EQ(b, c.ok ? c.b : 0x456);
  }
  appWriteCfgHexPair(CFG_COLORS, 68, 0x00ABCDEF, 0x12345);
  char16_t text[40];
  gxGetCfgString(u"Colors", u"PageRef", u"", text, 40);
  EXPECT_EQ(std::u16string(text), u"00ABCDEF2345");
}

TEST_F(SettingsStore, RecentFilesMoveToTopAndEvictTheOldest) {
  appRecentFiles = APPRECENTLIST{};
  for (int i = 1; i <= 3; ++i) appAddRecentFile(kvos::ToUtf16("/d/f" + std::to_string(i) + ".kvd").c_str(), 0);
  // f3 f2 f1: adding the third (case differs) moves it to the top.
  appAddRecentFile(u"/D/F1.kvd", 1);
  ASSERT_EQ(appRecentFiles.count, 3);
  EXPECT_EQ(std::u16string(appRecentFiles.files[0].name), u"/D/F1.kvd");
  EXPECT_EQ(appRecentFiles.files[0].type, 1);
  EXPECT_EQ(std::u16string(appRecentFiles.files[1].name), u"/d/f3.kvd");
  EXPECT_EQ(std::u16string(appRecentFiles.files[2].name), u"/d/f2.kvd");
  for (int i = 4; i <= 11; ++i) appAddRecentFile(kvos::ToUtf16("/d/f" + std::to_string(i) + ".kvd").c_str(), 0);
  ASSERT_EQ(appRecentFiles.count, 10);
  EXPECT_EQ(std::u16string(appRecentFiles.files[0].name), u"/d/f11.kvd");
  EXPECT_EQ(std::u16string(appRecentFiles.files[9].name), u"/d/f3.kvd");  // f2 was dropped
  appAddRecentFile(u"/d/f12.kvd", 0);  // the eleventh drops the oldest
  EXPECT_EQ(appRecentFiles.count, 10);
  EXPECT_EQ(std::u16string(appRecentFiles.files[9].name), u"/D/F1.kvd");
  appAddRecentFile(u"", 0);
  EXPECT_EQ(appRecentFiles.count, 10);

  appRemoveRecentFile(0);
  appRemoveRecentFile(42);
  EXPECT_EQ(appRecentFiles.count, 9);
  EXPECT_EQ(std::u16string(appRecentFiles.files[0].name), u"/d/f11.kvd");
  EXPECT_EQ(std::u16string(appRecentFiles.files[8].name), u"/D/F1.kvd");

  appSaveRecentFiles();
  appRecentFiles = APPRECENTLIST{};
  appLoadSettings();
  ASSERT_EQ(appRecentFiles.count, 9);
  EXPECT_EQ(std::u16string(appRecentFiles.files[8].name), u"/D/F1.kvd");
  EXPECT_EQ(appRecentFiles.files[8].type, 1);

  gxWriteCfgInt(u"FileHistory", u"nFiles", 11);  // more than ten: the list starts empty
  appLoadSettings();
  EXPECT_EQ(appRecentFiles.count, 0);
}

TEST_F(SettingsStore, StartupRecordAndOneRunOptions) {
  gxWriteCfgInt(u"StartupFile", u"Type", 5);
  gxWriteCfgString(u"StartupFile", u"File", u"/d/start.kvd");
  gxWriteCfgInt(u"BCPlumerix", u"NoSelection", 1);
  gxWriteCfgInt(u"BCPlumerix", u"coordinate", 0);  // stored inverted
  appLoadSettings();
  EXPECT_EQ(appStartupFile.type, 1);
  EXPECT_EQ(appStartupFile.fileType, 255);
  EXPECT_EQ(appStartupFile.file[0], 0);
  EXPECT_EQ(appOptions.noSelection, 1);
  EXPECT_EQ(appOptions.coordinate, 1);
  EXPECT_EQ(gxGetCfgInt(u"BCPlumerix", u"NoSelection", 9), 0);  // honoured once
  // ... by the next new document window, which takes the switch.
  appLoadSettings();
  EXPECT_EQ(appOptions.noSelection, 0);
  EXPECT_EQ(winTakeNoSelectionOnce(), 0) << "the setting was 0 at this start";
  gxWriteCfgInt(u"BCPlumerix", u"NoSelection", 1);
  appLoadSettings();
  EXPECT_EQ(winTakeNoSelectionOnce(), 1);
  EXPECT_EQ(winTakeNoSelectionOnce(), 0);

  appOptions.showWrap = 1;
  appOptions.rulers = 1;
  appSaveSettings(0, 0);
  EXPECT_EQ(gxGetCfgInt(u"BCPlumerix", u"ShowWrap", 9), 0);
  EXPECT_EQ(gxGetCfgInt(u"BCPlumerix", u"HRuler", 9), 1);
  EXPECT_EQ(gxGetCfgInt(u"BCPlumerix", u"VRuler", 9), 1);
  EXPECT_EQ(gxGetCfgInt(u"BCPlumerix", u"Version", 0), 100);

  // The template folder read at start is written back.
  char16_t dir[261];
  gxGetCfgString(u"Templates", u"Directory", u"(none)", dir, 261);
  EXPECT_EQ(std::u16string(dir), appOptions.templateDir);
  EXPECT_NE(dir[0], 0);
}

// A save before the settings were read in this run (a settings change
// while the program has not read them, as in print mode) keeps every
// option as the file has it; only what the run set on purpose is written.
// Run in a process of its own: the settings read by the other tests would
// otherwise count as read.
void SaveBeforeTheSettingsAreRead() {
  gxCfgClose(0);
  gxCfgOpen(u"FrameSettingsBeforeRead");
  char path[1024];
  if (gxCfgFilePath(path, sizeof path)) std::remove(path);
  gxCfgClose(0);
  gxCfgOpen(u"FrameSettingsBeforeRead");
  const struct {
    const char16_t *section, *key;
    int32_t value;
  } numbers[] = {
      {u"BCPlumerix", u"HRuler", 1},      {u"BCPlumerix", u"VRuler", 1},       {u"BCPlumerix", u"Display", 5},
      {u"BCPlumerix", u"StickyTools", 1}, {u"BCPlumerix", u"DocBackup", 1},    {u"BCPlumerix", u"ShowWrap", 1},
      {u"BCPlumerix", u"BkPicDefault", 2}, {u"BCPlumerix", u"ExclusPanel", 1}, {u"BCPlumerix", u"Version", 37},
      {u"BCPlumerix", u"ViewClipped", 0}, {u"BCPlumerix", u"LastUsedColor", 3}, {u"View", u"Mode", 1},
      {u"View", u"DefZoom", 0},           {u"StartupFile", u"Type", 3},        {u"StartupFile", u"FileType", 4},
  };
  const struct {
    const char16_t *section, *key, *value;
  } texts[] = {
      {u"Templates", u"Directory", u"MYTEMPLATES/"},
      {u"BCPlumerix", u"RootPaperType", u"Letter"},
      {u"StartupFile", u"File", u"/d/start.kvd"},
      {u"DefaultMF", u"Layout", u"Wavy"},
  };
  for (const auto& n : numbers) gxWriteCfgInt(n.section, n.key, n.value);
  for (const auto& t : texts) gxWriteCfgString(t.section, t.key, t.value);
  gxWriteCfgInt(u"View", u"StartupVariationBar", 1);
  appSaveSettings(0, 0);
  // The design panel hidden from the menu is remembered: that one is set.
  appRememberPropertyPanel(0);
  int failures = 0;
  for (const auto& n : numbers) {
    const int32_t now = gxGetCfgInt(n.section, n.key, -999);
    if (now != n.value) {
      std::fprintf(stderr, "%s\\%s: %d, the file had %d\n", kvos::ToUtf8(n.section).c_str(),
                   kvos::ToUtf8(n.key).c_str(), now, n.value);
      ++failures;
    }
  }
  for (const auto& t : texts) {
    char16_t now[261] = {};
    gxGetCfgString(t.section, t.key, u"(none)", now, 261);
    if (std::u16string(now) != t.value) {
      std::fprintf(stderr, "%s\\%s: \"%s\", the file had \"%s\"\n", kvos::ToUtf8(t.section).c_str(),
                   kvos::ToUtf8(t.key).c_str(), kvos::ToUtf8(now).c_str(), kvos::ToUtf8(t.value).c_str());
      ++failures;
    }
  }
  if (gxGetCfgInt(u"View", u"StartupVariationBar", -1) != 0) {
    std::fprintf(stderr, "the hidden design panel was not remembered\n");
    ++failures;
  }
  gxCfgClose(0);
  std::exit(failures ? 1 : 0);
}

TEST(SettingsBeforeRead, ASaveKeepsEveryOptionAsTheFileHasIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(SaveBeforeTheSettingsAreRead(), ::testing::ExitedWithCode(0), "");
}

TEST_F(SettingsStore, BackgroundFoldersAndOnlineFolders) {
  gxWriteCfgInt(u"BackgroundDirs", u"Number", 2);
  gxWriteCfgString(u"BackgroundDirs", u"BasePath1", u"/srv/art");
  gxWriteCfgString(u"BackgroundDirs", u"SubDir1", u"Sky");
  gxWriteCfgString(u"BackgroundDirs", u"Name1", u"Skies");
  gxWriteCfgInt(u"BackgroundDirs", u"Mountable2", 0);
  appLoadSettings();
  ASSERT_EQ(appBackgroundDirCount, 2);
  EXPECT_EQ(std::u16string(appBackgroundDirs[0].folder), u"/srv/art/Sky");
  EXPECT_EQ(std::u16string(appBackgroundDirs[0].name), u"Skies");
  EXPECT_EQ(appBackgroundDirs[0].mountable, 1);
  EXPECT_EQ(appBackgroundDirs[1].mountable, 0);
  std::u16string projects = appOptions.userTemplateDir;
  EXPECT_EQ(projects.substr(projects.size() - 22), u"My Korvaline Projects/");
  EXPECT_EQ(std::u16string(appOptions.onlineClipartDir), projects + u"Tarnwell/ClipArt/");
  EXPECT_EQ(std::u16string(appOptions.onlineBackgroundDir), projects + u"Tarnwell/Backgrounds/");
}

// Linked pictures are kept relative to the settings' picture folder: a
// folder given relative is taken in the program folder, every one ends
// with its separator, and without the setting it is "Graphics" there.
TEST_F(SettingsStore, ThePictureFolderComesFromTheSettings) {
  appInstallDocServices();
  std::u16string program = gxProgPath() ? gxProgPath() : u"";
  if (!program.empty() && program.back() != u'/') program += u'/';
  struct Case {
    const char16_t* setting;  // null: not set
    std::u16string folder;
  } cases[] = {
      {nullptr, program + u"Graphics/"},
      {u"/srv/pictures", u"/srv/pictures/"},
      {u"/srv/pictures/", u"/srv/pictures/"},
      {u"Art/", program + u"Art/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kvos::ToUtf8(c.setting ? c.setting : u"(none)"));
    if (c.setting) gxWriteCfgString(u"Templates", u"PictureDir", c.setting);
    appLoadSettings();
    EXPECT_EQ(kvos::ToUtf8(appPictureFolder()), kvos::ToUtf8(c.folder));
  }
}

// The background dialog's "apply at once" switch reaches the frame through
// the documents' seam: each change is saved with the settings, so the
// settings file the program leaves holds it, and the next run (a store
// opened afresh on that file) reads it back into the options.
TEST_F(SettingsStore, BackgroundAutoApplyIsSavedWhenItChanges) {
  appLoadSettings();
  const auto was = docServices.backgroundAutoApply;
  appInstallDocServices();
  char path[1024] = {};
  ASSERT_TRUE(gxCfgFilePath(path, sizeof path));
  for (const int32_t value : {0, 1, 0}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(appBackgroundAutoApply(value), value);
    gxCfgClose(1);  // as the program ends
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("BackgroundAutoApply=" + std::to_string(value)), std::string::npos) << text.str();
    gxCfgOpen(u"FrameSettingsTest");
    appOptions.backgroundAutoApply = 7;
    appLoadSettings();
    EXPECT_EQ(appOptions.backgroundAutoApply, value);
    EXPECT_EQ(appBackgroundAutoApply(-1), value) << "read, not changed";
  }
  docServices.backgroundAutoApply = was;
}

TEST_F(SettingsStore, DialogValuesFollowTheControlType) {
  struct Case {
    uint16_t kind;
    int32_t count;
    int32_t stored;
    int32_t loaded;  // -1: not loaded
  } cases[] = {
      {3, 0, 5, 1}, {13, 0, 0, 0}, {4, 3, 4, 0}, {4, 3, 3, 3}, {28, 3, 7, 2}, {11, 0, -9, -9}, {7, 0, 5, -1},
  };
  for (const Case& c : cases) {
    appWriteCfgInt(CFG_DIALOGS, 40, c.stored);
    GXGENDIALOGSTR item{};
    item.kind = c.kind;
    item.entryCount = c.count;
    item.value = 77;
    int32_t ok = appLoadDialogValue(40, &item, 0);
    EXPECT_EQ(ok, c.loaded == -1 ? 0 : 1) << c.kind;
    EXPECT_EQ(item.value, c.loaded == -1 ? 77 : c.loaded) << c.kind;
    EXPECT_EQ((item.flags & GXDLG_CHANGED) != 0, c.loaded != -1);
  }
}

TEST(DefaultPaper, FromTheLocaleValue) {
  struct Case {
    const char16_t* locale;  // null: no value
    const char16_t* paper;
  } cases[] = {{u"00000407", u"A4"}, {u"00000409", u"Letter"}, {u"00000c0c", u"Letter"}, {u"0407", u"Letter"},
               {nullptr, u"Letter"}};
  for (const Case& c : cases) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Control Panel\\International", 0, nullptr, 0, KEY_WRITE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    if (c.locale) {
      std::u16string v = c.locale;
      RegSetValueExW(key, u"Locale", 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                     static_cast<DWORD>((v.size() + 1) * 2));
    } else {
      RegDeleteValueW(key, u"Locale");
    }
    RegCloseKey(key);
    char16_t paper[16];
    appDefaultPaperName(paper, 16);
    EXPECT_EQ(std::u16string(paper), c.paper) << (c.locale ? kvos::ToUtf8(c.locale) : "none");
  }
}

}  // namespace
