// Quick-start sections of design types and the template settings: short
// keys of names, the cache that lives while the chooser is open, and the
// settings sections written when a choice is kept.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "designs/designs.h"
#include "designs/tests/designtest.h"
#include "doc/document.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"

namespace {

// Checks how block types and template choices map to sections of the configuration store. Template
// choices go in through mfTemplateSettingsCache or mfTemplateSettingsStore, which can hold them in
// memory or write them out; the tests read the sections directly to tell the two states apart.
// Each fixture test starts without the file of an earlier run, because SetUp removes it, and
// TearDown empties the cache so that no choice reaches the next test.
struct TemplateSettings : ::testing::Test {
  void SetUp() override {
    // gxCfgFilePath takes no name and answers for the open configuration, so one open is needed
    // before the file can be removed, and a second to start without the old values.
    gxCfgClose(0);
    gxCfgOpen(u"DesignsTemplateTest");
    char path[1024];
    if (gxCfgFilePath(path, sizeof path)) std::remove(path);
    gxCfgClose(0);
    gxCfgOpen(u"DesignsTemplateTest");
  }
  void TearDown() override {
    mfFreeTemplateSettings();
    gxCfgClose(0);
  }
  // The two names are what a read looks up by; the other fields start at zero and are filled by
  // the read.
  static TEMPLATESETSTR Part(const char16_t* templ, const char16_t* part) {
    TEMPLATESETSTR r{};
    gxCopyString(r.templateName, templ, MF_TEMPLATE_TEXT);
    gxCopyString(r.partName, part, MF_TEMPLATE_TEXT);
    return r;
  }
  static std::u16string Text(const char16_t* section, const char16_t* key) {
    char16_t buffer[300];
    gxGetCfgString(section, key, u"<none>", buffer, 300);
    return buffer;
  }
};

TEST(TemplateNameKey, ShortKeysOfNames) {
  const struct {
    const char16_t* name;
    const char16_t* key;
  } cases[] = {
      {u"My Label", u"MyLabel"},
      // "CD Label" is left: C D L a b e l fold to 0x...E767C.
      {u"Classic Rock CD Label", u"ClassicRocE767C"},
      {u"ABCDEFGHIJ ", u"ABCDEFGHIJ00000"},
      {u"ABCDEFGHIJ", u"ABCDEFGHIJ"},
      {u"  A B  ", u"AB"},
      {u"", u""},
      {nullptr, u""},
  };
  for (const auto& k : cases) {
    char16_t out[MF_TEMPLATE_KEY];
    // E767C agrees with shifting left four bits and OR-ing in each of L, a, b, e, l: 4C, 4E1,
    // 4E72, 4E765, 4E767C, cut to 20 bits. A space after ten letters still brings a suffix, 00000,
    // while exactly ten letters get none.
    mfTemplateNameKey(k.name, out);
    EXPECT_EQ(std::u16string(out), k.key);
  }
  // Names that agree in their first ten characters and fold alike share a
  // key: the fold keeps 20 bits, so only the last five characters count.
  char16_t a[MF_TEMPLATE_KEY], b[MF_TEMPLATE_KEY];
  mfTemplateNameKey(u"ABCDEFGHIJ-xyzvwABCDE", a);
  mfTemplateNameKey(u"ABCDEFGHIJqqqqqABCDE", b);
  EXPECT_EQ(std::u16string(a), std::u16string(b));
}

TEST_F(TemplateSettings, QuickStartSectionsOfBlockTypes) {
  DOCUMENTSTR doc{};
  for (auto& p : doc.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
  LAYOUTSETSTR* set = stkNewLayoutSet(nullptr, &doc, 0);
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(stkApplyStockRef(nullptr, set, designtest::ShippedRef("KV-JC-A4").c_str(), 0, 0), 1);
  struct Case {
    const char16_t* type;
    const char16_t* section;
  };
  const Case cases[] = {
      {u"Jewel-Front", u"QuickStart\\DefaultStock\\Jewel"},
      {u"-Front-Inlay", u"QuickStart\\DefaultStock\\-Front"},
      {u"TrayCard", u"QuickStart\\DefaultStock\\TrayCard"},
      {u"nomotiflex", nullptr},
  };
  // The arguments 1, 0 name the same block that mfBlock and mfBlockStockRef take as 0, 1.
  BLOCKDEFSTR* def = stkBlockDef(set, 1, 0);
  ASSERT_NE(def, nullptr);
  for (const Case& k : cases) {
    // A type is cut at a hyphen unless that hyphen comes first: "Jewel-Front" gives "Jewel", but
    // "-Front-Inlay" gives "-Front".
    gxCopyString(def->typeName, k.type, sizeof def->typeName / 2);
    char16_t* section = mfQuickStartKey(set, 1, 0);
    if (!k.section) {
      EXPECT_EQ(section, nullptr);
      continue;
    }
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(std::u16string(section), k.section);
    // The section text is allocated for the caller, who must free it.
    vmFree(section);
  }
  // The block's own reference wins over the quick-start "ID".
  gxCopyString(def->typeName, u"TrayCard", sizeof def->typeName / 2);
  char16_t ref[BLOCK_REF_CHARS];
  // With no reference in the block and no "ID" in the section yet, the lookup reports 0.
  EXPECT_EQ(mfBlockStockRef(set, 0, 1, ref, BLOCK_REF_CHARS), 0);
  gxWriteCfgString(u"QuickStart\\DefaultStock\\TrayCard", u"ID", u"#77,0");
  EXPECT_EQ(mfBlockStockRef(set, 0, 1, ref, BLOCK_REF_CHARS), 1);
  EXPECT_EQ(std::u16string(ref), u"#77,0");
  gxCopyString(mfBlock(set, 0, 1)->stockRef, u"#12,0", BLOCK_REF_CHARS);
  EXPECT_EQ(mfBlockStockRef(set, 0, 1, ref, BLOCK_REF_CHARS), 1);
  EXPECT_EQ(std::u16string(ref), u"#12,0");
  stkFreeLayoutSet(set);
  for (auto& p : doc.pools) vpFreePool(p);
}

TEST_F(TemplateSettings, PartsAreCachedThenWritten) {
  // Nothing saved: the defaults and 0.
  TEMPLATESETSTR r = Part(u"Classic Rock CD Label", u"Disc");
  // A value that is not the default shows that the read overwrites the field even when nothing is
  // saved.
  r.layout = 9;
  EXPECT_EQ(mfReadTemplateSettings(&r, 0), 0);
  EXPECT_EQ(r.noBackground, 1);
  EXPECT_EQ(r.useDesign, 1);
  EXPECT_EQ(r.fillDialogType, -1);
  EXPECT_EQ(r.layout, -1);

  TEMPLATESETSTR chosen = Part(u"Classic Rock CD Label", u"Disc");
  gxCopyString(chosen.design, u"Designs\\Retro", MF_TEMPLATE_TEXT);
  gxCopyString(chosen.background, u"Ocean.t.Deep.bcb", MF_NAME_CHARS);
  chosen.noBackground = 0;
  chosen.useDesign = 0;
  chosen.fillDialogType = 3;
  chosen.layout = 2;
  // Cached only: read back from the cache (names ignore case), nothing
  // written yet.
  EXPECT_EQ(mfTemplateSettingsCache(&chosen, 0, 0), 1);
  TEMPLATESETSTR back = Part(u"CLASSIC rock cd label", u"disc");
  EXPECT_EQ(mfReadTemplateSettings(&back, 0), 1);
  EXPECT_EQ(std::u16string(back.design), u"Designs\\Retro");
  EXPECT_EQ(back.layout, 2);
  const char16_t* section = u"ND-ClassicRocE767C\\Disc";
  EXPECT_EQ(gxGetCfgInt(section, u"Set", 0), 0);
  // Kept: written to the part's section and out of the cache.
  chosen.layout = 4;
  EXPECT_EQ(mfTemplateSettingsCache(&chosen, 1, 0), 1);
  EXPECT_EQ(gxGetCfgInt(section, u"Set", 0), 1);
  EXPECT_EQ(Text(section, u"Motiflex"), u"Designs\\Retro");
  EXPECT_EQ(Text(section, u"Background"), u"Ocean.t.Deep.bcb");
  // The fallback 9 differs from the stored 0, so a key that was never written would fail here.
  EXPECT_EQ(gxGetCfgInt(section, u"NoBackground", 9), 0);
  EXPECT_EQ(gxGetCfgInt(section, u"UseMotiflex", 9), 0);
  EXPECT_EQ(gxGetCfgInt(section, u"FillDlgType", 9), 3);
  EXPECT_EQ(gxGetCfgInt(section, u"Layout", 9), 4);
  // With the cache emptied, the next read has to take its values from the section.
  mfFreeTemplateSettings();
  back = Part(u"Classic Rock CD Label", u"Disc");
  EXPECT_EQ(mfReadTemplateSettings(&back, 0), 1);
  EXPECT_EQ(back.layout, 4);
  EXPECT_EQ(back.noBackground, 0);
  EXPECT_EQ(std::u16string(back.background), u"Ocean.t.Deep.bcb");
  // The reset of the choices.
  EXPECT_EQ(mfReadTemplateSettings(&back, 1), 1);
  EXPECT_EQ(back.useDesign, 1);
  EXPECT_EQ(back.fillDialogType, -1);
  EXPECT_EQ(back.layout, -1);
  EXPECT_EQ(std::u16string(back.design), u"Designs\\Retro");
  // Skip does nothing.
  chosen.layout = 7;
  EXPECT_EQ(mfTemplateSettingsCache(&chosen, 1, 1), 0);
  EXPECT_EQ(gxGetCfgInt(section, u"Layout", 9), 4);
}

TEST_F(TemplateSettings, TemplateValues) {
  TEMPLATEVALSTR v{};
  gxCopyString(v.templateName, u"My Label", MF_TEMPLATE_TEXT);
  gxCopyString(v.value, u"first", MF_TEMPLATE_TEXT);
  EXPECT_EQ(mfTemplateSettingsStore(&v, 0), 1);
  gxCopyString(v.value, u"second", MF_TEMPLATE_TEXT);
  EXPECT_EQ(mfTemplateSettingsStore(&v, 0), 1);
  EXPECT_EQ(Text(u"ND-MyLabel", u"Template"), u"<none>");
  // Only now is the value written, and it is "second": a later store for the same template
  // replaces the cached one.
  EXPECT_EQ(mfTemplateSettingsStore(&v, 1), 1);
  EXPECT_EQ(Text(u"ND-MyLabel", u"Template"), u"second");
}

}  // namespace
