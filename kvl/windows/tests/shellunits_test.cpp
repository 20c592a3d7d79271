// The shell's answers to the user's settings: a change of the locale's
// measurement system makes every view's rulers apply their unit again (and
// only a change does), and the user colour entries take the settings form
// "name:rrggbb".
#include <gtest/gtest.h>

#include <string>

#include "canvas/ruler.h"
#include "doc/document.h"
#include "doc/viewhooks.h"
#include "doc/view.h"
#include "gxwin/colortab.h"
#include "gxwin/usercolours.h"
#include "gxwin/country.h"
#include "kvtest.h"
#include "windows/shell.h"
#include "windows/shellstate.h"
#include "windows/tests/shellboard.h"

namespace {

int32_t UnitApplied(HWND ruler) {
  RULERSTATE s{};
  EXPECT_EQ(rulerGetState(ruler, &s), 1);
  return s.unitApplied;
}

TEST(ShellUnits, OnlyAChangeOfTheMeasurementSystemReappliesTheRulersUnit) {
  const std::string dir = kvtest::NewTempDir("shellunits");
  const std::string path = dir + "/summer.kvd";
  ASSERT_TRUE(kvtest::WriteFile(path, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  gxSetCountryFlags(GX_COUNTRY_METRIC);
  kvtest::ShellBoard tree;
  ASSERT_TRUE(kvtest::OpenShellBoard(path, u"KVSHELLUNITSTEST", &tree));
  EXPECT_EQ(winShell()->metric, 1);
  HWND horz = tree.view->horizontalRuler, vert = tree.view->verticalRuler;
  ASSERT_TRUE(horz);
  ASSERT_TRUE(vert);
  const struct {
    int32_t flags;
    int32_t applied;  // times each ruler applies its unit
  } steps[] = {{GX_COUNTRY_METRIC, 0}, {0, 1}, {0, 0}, {GX_COUNTRY_METRIC, 1}};
  for (const auto& step : steps) {
    const int32_t h = UnitApplied(horz), v = UnitApplied(vert);
    gxSetCountryFlags(step.flags);
    winApplyUnitsAll();
    EXPECT_EQ(UnitApplied(horz) - h, step.applied) << "flags " << step.flags;
    EXPECT_EQ(UnitApplied(vert) - v, step.applied) << "flags " << step.flags;
    EXPECT_EQ(winShell()->metric, step.flags ? 1 : 0);
  }
  kvtest::CloseShellBoard(&tree);
  gxSetCountryFlags(-1);
}

// Every view but the one skipped takes the global colours into its
// document's table: a global colour the document lacks is added, linked
// to its name (flag 1); the skipped view's document is left as it was,
// and so is every document while there is no global list.
TEST(ShellUnits, EveryOtherViewsDocumentFollowsTheGlobalColours) {
  const std::string dir = kvtest::NewTempDir("shellcolours");
  const std::string path = dir + "/summer.kvd";
  ASSERT_TRUE(kvtest::WriteFile(path, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  kvtest::ShellBoard tree;
  ASSERT_TRUE(kvtest::OpenShellBoard(path, u"KVSHELLCOLOURSTEST", &tree));
  DOCUMENTSTR* d = tree.view->document;
  ASSERT_NE(d, nullptr);
  const int32_t before = d->colours.count;
  GXCOLORTAB dusk{};
  std::u16string(u"Quiet Dusk").copy(dusk.name, 29);
  dusk.rgb = 0x1E140A;
  ASSERT_EQ(gxSetGlobalColors(nullptr, 0), 1);
  EXPECT_EQ(dlgSyncAllViewColors(nullptr), 1);
  EXPECT_EQ(d->colours.count, before) << "no global list";
  ASSERT_EQ(gxSetGlobalColors(&dusk, 1), 1);
  EXPECT_EQ(dlgSyncAllViewColors(tree.view), 1);
  EXPECT_EQ(d->colours.count, before) << "the view skipped";
  EXPECT_EQ(dlgSyncAllViewColors(nullptr), 1);
  ASSERT_EQ(d->colours.count, before + 1);
  EXPECT_EQ(std::u16string(d->colours.entries[before].name), u"Quiet Dusk");
  EXPECT_EQ(d->colours.entries[before].rgb, 0x1E140Au);
  EXPECT_EQ(d->colours.entries[before].flags, 1) << "linked to the global colour of its name";
  // The next pass finds it linked: it takes the global value and is marked
  // equal to it.
  EXPECT_EQ(dlgSyncAllViewColors(nullptr), 1);
  ASSERT_EQ(d->colours.count, before + 1);
  EXPECT_EQ(d->colours.entries[before].flags, 8);
  gxForgetGlobalColors();
  kvtest::CloseShellBoard(&tree);
}

TEST(ShellUnits, AUserColourIsWrittenAsItsNameAndSixHexDigits) {
  const struct {
    const char16_t* name;
    uint32_t rgb;
    const char16_t* text;
  } cases[] = {
      {u"White", 0xFFFFFF, u"White:ffffff"},
      {u"Sea", 0x0A0B0C, u"Sea:0a0b0c"},
      {u"", 0x123456, u":123456"},
      // Only the colour's 24 bits are written.
      {u"Odd", 0xFF00FF00, u"Odd:00ff00"},
  };
  GXCOLORTAB table[4] = {};
  for (int32_t i = 0; i < 4; ++i) {
    std::u16string name = cases[i].name;
    name.copy(table[i].name, 29);
    table[i].rgb = cases[i].rgb;
  }
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(std::u16string(winFormatGlobalColor(i, table)), cases[i].text) << i;
  // No list in the window library: nothing to write.
  EXPECT_EQ(winSaveGlobalColors(), 0);
}

}  // namespace
