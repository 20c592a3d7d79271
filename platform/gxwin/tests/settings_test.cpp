// The settings store: round trips through the file, escapes, names without
// case, removal and string-id names.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "gxwin/cfglist.h"
#include "gxwin/colortab.h"
#include "gxwin/usercolours.h"
#include "gxwin/gxwin.h"
#include "kvtest.h"

namespace {

std::u16string GetStr(const char16_t* section, const char16_t* key, const char16_t* def = u"<none>") {
  char16_t buf[512];
  int32_t n = gxGetCfgString(section, key, def, buf, 512);
  EXPECT_EQ(static_cast<size_t>(n), std::u16string(buf).size());
  return buf;
}

std::string CfgPath() {
  char buf[1024];
  const int32_t n = gxCfgFilePath(buf, sizeof buf);
  EXPECT_EQ(static_cast<size_t>(n), std::string(buf).size());
  return buf;
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(gxCfgOpen(u"StoreTest")); }
  void TearDown() override { gxCfgClose(0); }
};

TEST_F(SettingsTest, ValuesSurviveSaveAndReload) {
  struct Case {
    const char16_t* section;
    const char16_t* key;
    const char16_t* value;
  } cases[] = {
      {u"BCPlumerix", u"LastFile", u"/home/u/My Projects/a=b.kvd"},
      {u"Print\\Addon\\[x]\\Private", u"Key=With]Odd[", u"line1\nline2\r\nend"},
      {u"Edges", u"  padded  ", u"\t value with edges \t"},
      {u"Edges", u"backslash", u"C:\\dir\\"},
      {u"Unicode", u"\u00c9t\u00e9", u"\u65e5\u672c\u8a9e \U0001F600"},
      {u"Empty", u"empty", u""},
  };
  for (const Case& c : cases) ASSERT_TRUE(gxWriteCfgString(c.section, c.key, c.value));
  ASSERT_TRUE(gxWriteCfgInt(u"Numbers", u"Negative", -2147483647 - 1));
  ASSERT_TRUE(gxCfgSave());
  std::string path = CfgPath();
  EXPECT_NE(path.find("/korvaline/StoreTest.cfg"), std::string::npos);
  gxCfgClose(0);
  ASSERT_TRUE(gxCfgOpen(u"StoreTest"));
  for (const Case& c : cases) EXPECT_EQ(GetStr(c.section, c.key), c.value);
  EXPECT_EQ(gxGetCfgInt(u"Numbers", u"Negative", 0), -2147483647 - 1);
  // Every line of the file is a section, a key line or blank.
  std::string text = kvtest::ReadFile(path);
  EXPECT_NE(text.find("[Print\\\\Addon\\\\\\[x\\]\\\\Private]\n"), std::string::npos);
  EXPECT_NE(text.find("\\s\\spadded\\s\\s=\\t\\svalue with edges\\s\\t\n"), std::string::npos);
}

// The path is copied out: reopening the store (another key, a longer path)
// leaves a caller's copy intact; no store or a small buffer gives 0.
TEST_F(SettingsTest, FilePathIsACopy) {
  char first[1024];
  ASSERT_GT(gxCfgFilePath(first, sizeof first), 0);
  const std::string kept = first;
  EXPECT_EQ(gxCfgFilePath(first, 5), 0);
  EXPECT_STREQ(first, "");
  std::strcpy(first, kept.c_str());
  gxCfgClose(0);
  char none[16] = "x";
  EXPECT_EQ(gxCfgFilePath(none, sizeof none), 0);
  EXPECT_STREQ(none, "");
  ASSERT_TRUE(gxCfgOpen(u"AnotherStoreWithAMuchLongerApplicationKeyName"));
  EXPECT_EQ(std::string(first), kept);
  EXPECT_NE(CfgPath().find("/AnotherStoreWithAMuchLongerApplicationKeyName.cfg"), std::string::npos);
  gxCfgClose(0);
  ASSERT_TRUE(gxCfgOpen(u"StoreTest"));
  EXPECT_EQ(CfgPath(), kept);
}

TEST_F(SettingsTest, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
  gxWriteCfgString(u"DefaultCharSpec", u"FontName", u"Arial");
  gxWriteCfgString(u"DefaultCharspec", u"FONTNAME", u"Liberation Sans");
  EXPECT_EQ(GetStr(u"defaultcharspec", u"fontname"), u"Liberation Sans");
  gxCfgSave();
  std::string text = kvtest::ReadFile(CfgPath());
  EXPECT_NE(text.find("[DefaultCharSpec]\nFontName=Liberation Sans\n"), std::string::npos);
  EXPECT_EQ(text.find("FONTNAME"), std::string::npos);
}

TEST_F(SettingsTest, MissingKeysGiveDefaultsAndNullRemoves) {
  EXPECT_EQ(gxGetCfgInt(u"S", u"Missing", 42), 42);
  EXPECT_EQ(GetStr(u"S", u"Missing", u"dflt"), u"dflt");
  EXPECT_EQ(GetStr(u"S", u"Missing", nullptr), u"");
  gxWriteCfgString(u"S", u"NotANumber", u"abc");
  EXPECT_EQ(gxGetCfgInt(u"S", u"NotANumber", 5), 5);
  gxWriteCfgInt(u"S", u"Gone", 1);
  EXPECT_TRUE(gxWriteCfgString(u"S", u"gone", nullptr));
  EXPECT_EQ(gxGetCfgInt(u"S", u"Gone", -1), -1);
  EXPECT_TRUE(gxWriteCfgString(u"NoSuchSection", u"x", nullptr));
}

// Keys removed from the middle, start and end of a large section: every
// other key is still found with its own value, and a key written again
// after its removal goes to the end of its section in the file.
TEST_F(SettingsTest, RemovingKeysLeavesTheOthersFindable) {
  auto key = [](int n) {
    const std::string s = "K" + std::to_string(n);
    return std::u16string(s.begin(), s.end());
  };
  for (int n = 0; n < 2000; ++n) gxWriteCfgInt(u"Many", key(n).c_str(), n);
  for (int n : {0, 1000, 1999, 500}) EXPECT_TRUE(gxWriteCfgString(u"Many", key(n).c_str(), nullptr));
  for (int n = 0; n < 2000; ++n) {
    const bool removed = n == 0 || n == 500 || n == 1000 || n == 1999;
    EXPECT_EQ(gxGetCfgInt(u"Many", key(n).c_str(), -1), removed ? -1 : n) << n;
  }
  gxWriteCfgInt(u"many", u"k500", 7);
  EXPECT_EQ(gxGetCfgInt(u"Many", u"K500", -1), 7);
  EXPECT_EQ(gxGetCfgInt(u"Many", u"K501", -1), 501);
  gxCfgSave();
  gxCfgClose(0);
  ASSERT_TRUE(gxCfgOpen(u"StoreTest"));
  EXPECT_EQ(gxGetCfgInt(u"Many", u"K500", -1), 7);
  EXPECT_EQ(gxGetCfgInt(u"Many", u"K1998", -1), 1998);
  EXPECT_EQ(gxGetCfgInt(u"Many", u"K1999", -1), -1);
  const std::string text = kvtest::ReadFile(CfgPath());
  EXPECT_NE(text.find("K1998=1998\nk500=7\n"), std::string::npos);
}

TEST_F(SettingsTest, SaveKeepsKeysAnotherProgramWroteMeanwhile) {
  gxWriteCfgString(u"Shared", u"Mine", u"old");
  gxWriteCfgString(u"Shared", u"Dropped", u"x");
  ASSERT_TRUE(gxCfgSave());
  std::string path = CfgPath();
  // Another program rewrites the file: it changes one of our keys and adds
  // its own.
  ASSERT_TRUE(kvtest::WriteFile(path, "[shared]\nmine=old\nDropped=x\nTheirs=1\n[Other]\nk=v\n"));
  gxWriteCfgString(u"Shared", u"Mine", u"new");
  gxWriteCfgString(u"Shared", u"Dropped", nullptr);
  ASSERT_TRUE(gxCfgSave());
  EXPECT_EQ(GetStr(u"Shared", u"Theirs"), u"1");  // seen after the save
  gxCfgClose(0);
  ASSERT_TRUE(gxCfgOpen(u"StoreTest"));
  EXPECT_EQ(GetStr(u"Shared", u"Mine"), u"new");
  EXPECT_EQ(GetStr(u"Shared", u"Dropped"), u"<none>");
  EXPECT_EQ(GetStr(u"Other", u"K"), u"v");
  // Nothing changed: a save leaves the file alone.
  ASSERT_TRUE(kvtest::WriteFile(path, "[Other]\nk=w\n"));
  ASSERT_TRUE(gxCfgSave());
  EXPECT_EQ(kvtest::ReadFile(path), "[Other]\nk=w\n");
}

// A section handed out whole: its keys in the order they were first
// written (a later write of a key keeps its place, a removed one is gone),
// with their values, until the step stops.
TEST_F(SettingsTest, EnumeratingASectionKeepsItsOrder) {
  gxWriteCfgString(u"Times", u"b", u"2");
  gxWriteCfgString(u"Times", u"A", u"1");
  gxWriteCfgString(u"Times", u"c", u"3");
  gxWriteCfgString(u"times", u"B", u"20");
  gxWriteCfgString(u"Times", u"c", nullptr);
  gxWriteCfgString(u"Other", u"x", u"9");
  using Seen = std::vector<std::u16string>;
  auto all = [](const char16_t* section, size_t stopAfter, Seen* seen) {
    struct Ctx {
      Seen* seen;
      size_t stopAfter;
    } ctx{seen, stopAfter};
    return gxEnumCfgSection(
        section,
        [](const char16_t* key, const char16_t* value, intptr_t user) -> int32_t {
          auto* c = reinterpret_cast<Ctx*>(user);
          c->seen->push_back(std::u16string(key) + u"=" + value);
          return c->seen->size() < c->stopAfter ? 1 : 0;
        },
        reinterpret_cast<intptr_t>(&ctx));
  };
  Seen seen;
  EXPECT_EQ(all(u"TIMES", 99, &seen), 2);
  EXPECT_EQ(seen, (Seen{u"b=20", u"A=1"}));
  seen.clear();
  EXPECT_EQ(all(u"Times", 1, &seen), 1);
  EXPECT_EQ(seen, (Seen{u"b=20"}));
  seen.clear();
  EXPECT_EQ(all(u"Missing", 99, &seen), 0);
  EXPECT_EQ(gxEnumCfgSection(u"Times", nullptr, 0), 0);
  EXPECT_TRUE(seen.empty());
}

TEST_F(SettingsTest, ShortBufferIsCutAndTerminated) {
  gxWriteCfgString(u"S", u"Long", u"abcdefgh");
  char16_t buf[4] = {u'x', u'x', u'x', u'x'};
  EXPECT_EQ(gxGetCfgString(u"S", u"Long", nullptr, buf, 4), 3);
  EXPECT_EQ(std::u16string(buf), u"abc");
}

TEST_F(SettingsTest, StringIdNamesComeFromTheCurrentModule) {
  HINSTANCE saved = gxGetAppRes();
  gxSetAppRes(gxSysRes());  // string 60000 of the library's own module
  EXPECT_TRUE(gxWriteCfgInt(u"S", GXMAKEINTRESOURCE(60000), 9));
  gxSetAppRes(saved);
  EXPECT_EQ(gxGetCfgInt(u"S", u"Error", 0), 9);
}

TEST(SettingsStore, KeysThatAreNotPlainNamesAreRefused) {
  EXPECT_FALSE(gxCfgOpen(u"../escape"));
  EXPECT_FALSE(gxCfgOpen(u""));
  EXPECT_FALSE(gxWriteCfgInt(u"S", u"K", 1));  // nothing open
  EXPECT_EQ(gxGetCfgInt(u"S", u"K", 3), 3);
}

// Hand-edited files: a damaged section line does not hand its keys to the
// section before it, and lines that are no key are passed over.
TEST(SettingsStore, DamagedLinesGiveNoWrongKeys) {
  const std::string dir = std::string(std::getenv("XDG_CONFIG_HOME")) + "/korvaline";
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(kvtest::WriteFile(dir + "/Damaged.cfg",
                                "orphan=0\n[A]\nx=1\nno key here\n[B\ny=2\n[C]\nz=3\n"));
  ASSERT_TRUE(gxCfgOpen(u"Damaged"));
  EXPECT_EQ(gxGetCfgInt(u"A", u"x", -1), 1);
  EXPECT_EQ(gxGetCfgInt(u"A", u"y", -1), -1);
  EXPECT_EQ(gxGetCfgInt(u"B", u"y", -1), -1);
  EXPECT_EQ(gxGetCfgInt(u"C", u"z", -1), 3);
  gxCfgClose(0);
}

// A store file this process cannot read is not replaced by a save, which
// would keep only this process's keys.
TEST(SettingsStore, UnreadableFileIsNotReplaced) {
  const std::string dir = std::string(std::getenv("XDG_CONFIG_HOME")) + "/korvaline";
  std::filesystem::create_directories(dir);
  const std::string file = dir + "/Unread.cfg";
  ASSERT_TRUE(kvtest::WriteFile(file, "[Other]\nk=v\n"));
  const int saved = kvtest::RunWithoutReadRight(dir, file, [] {
    if (!gxCfgOpen(u"Unread")) return 2;
    gxWriteCfgString(u"S", u"Mine", u"1");
    return gxCfgSave() ? 1 : 0;
  });
  if (saved == kvtest::kNoDrop) GTEST_SKIP() << "root rights cannot be given up here";
  EXPECT_EQ(saved, 0);
  EXPECT_EQ(kvtest::ReadFile(file), "[Other]\nk=v\n");
}

// A list written as a section: its count and one key per entry; a shorter
// list written later removes the entries past its end.
TEST_F(SettingsTest, ListsKeepTheirCountAndDropOldEntries) {
  const char16_t* const long_[] = {u"Red:ff0000", u"Green:00ff00", u"Blue:0000ff"};
  auto text = [](int32_t i, const void* data) { return static_cast<const char16_t* const*>(data)[i]; };
  ASSERT_EQ(gxWriteCfgList(u"ListTest", 3, text, long_), 1);
  EXPECT_EQ(gxGetCfgInt(u"ListTest", u"Count", -1), 3);
  EXPECT_EQ(GetStr(u"ListTest", u"3"), u"Blue:0000ff");
  const char16_t* const short_[] = {u"White:ffffff"};
  ASSERT_EQ(gxWriteCfgList(u"ListTest", 1, text, short_), 1);
  EXPECT_EQ(gxGetCfgInt(u"ListTest", u"Count", -1), 1);
  EXPECT_EQ(GetStr(u"ListTest", u"1"), u"White:ffffff");
  EXPECT_EQ(GetStr(u"ListTest", u"2"), u"<none>");
  EXPECT_EQ(GetStr(u"ListTest", u"3"), u"<none>");
  // Refused: a negative count, no callback; nothing changes.
  EXPECT_EQ(gxWriteCfgList(u"ListTest", -1, text, short_), 0);
  EXPECT_EQ(gxWriteCfgList(u"ListTest", 1, nullptr, short_), 0);
  EXPECT_EQ(gxGetCfgInt(u"ListTest", u"Count", -1), 1);
}


// The user's global colours come from the settings list the designer
// writes at exit ("name:rrggbb"): read once, entries that do not read so
// left out, counts outside 1 to 250 giving no list; a list set replaces
// it and forgetting reads the settings again.
TEST_F(SettingsTest, GlobalColoursAreReadFromTheirSettingsList) {
  gxForgetGlobalColors();
  int32_t n = -1;
  EXPECT_EQ(gxGetGlobalColors(&n), nullptr) << "no list in the settings";
  EXPECT_EQ(n, 0);
  const char16_t* texts[] = {u"Sea:0a0b0c", u"no colour", u"Sun:FFcc00", u":123456", u"Bad:12345678",
                             u"Odd:12g456", u"A very long colour name that goes on:000001", u"Dawn:"};
  ASSERT_TRUE(gxWriteCfgList(u"GlobalColors", 8,
                             [](int32_t i, const void* data) { return static_cast<const char16_t* const*>(data)[i]; },
                             texts));
  const GXCOLORTAB* g = gxGetGlobalColors(&n);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(n, 4);
  const struct {
    const char16_t* name;
    uint32_t rgb;
  } want[] = {{u"Sea", 0x0A0B0C}, {u"Sun", 0xFFCC00}, {u"", 0x123456}, {u"A very long colour name that ", 1}};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(std::u16string(g[i].name), want[i].name) << i;
    EXPECT_EQ(g[i].rgb, want[i].rgb) << i;
    EXPECT_EQ(g[i].flags, 0) << i;
  }
  // Read once: a later change of the settings is not seen until the list
  // is forgotten.
  ASSERT_TRUE(gxWriteCfgInt(u"GlobalColors", u"Count", 1));
  EXPECT_EQ(gxGetGlobalColors(&n), g);
  EXPECT_EQ(n, 4);
  gxForgetGlobalColors();
  ASSERT_NE(gxGetGlobalColors(&n), nullptr);
  EXPECT_EQ(n, 1);
  for (int32_t count : {0, -3, GX_GLOBAL_COLORS_MAX + 1}) {
    gxForgetGlobalColors();
    ASSERT_TRUE(gxWriteCfgInt(u"GlobalColors", u"Count", count));
    EXPECT_EQ(gxGetGlobalColors(&n), nullptr) << count;
    EXPECT_EQ(n, 0) << count;
  }
  // A list set stands until forgotten; an empty one is no list.
  GXCOLORTAB mine[2] = {};
  std::u16string(u"Ink").copy(mine[0].name, 29);
  mine[0].rgb = 0x112233;
  std::u16string(u"Paper").copy(mine[1].name, 29);
  mine[1].rgb = 0xFFFFFF;
  ASSERT_EQ(gxSetGlobalColors(mine, 2), 1);
  ASSERT_TRUE(gxWriteCfgInt(u"GlobalColors", u"Count", 4));
  g = gxGetGlobalColors(&n);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(std::u16string(g[1].name), u"Paper");
  EXPECT_EQ(gxSetGlobalColors(mine, GX_GLOBAL_COLORS_MAX + 1), 0);
  EXPECT_EQ(gxGetGlobalColors(&n), g) << "a refused list leaves the list";
  ASSERT_EQ(gxSetGlobalColors(nullptr, 0), 1);
  EXPECT_EQ(gxGetGlobalColors(&n), nullptr);
  gxForgetGlobalColors();
}

}  // namespace
