// Insert Address Block: name patterns, the automatic mapping (an exact
// pass before a prefix pass, one field per part), the mapping cache in the
// settings (an equal field list reads its entry back; a list that differs
// in a name or its length gets a new entry), and the mapping dialog's Map
// and Unmap.
#include "dialogs/addressdlg.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "insertdoc.h"

namespace {

using insertdoc::Doc;

TEST(AddressBlock, NamesMatchPatternSets) {
  const struct {
    const char16_t *name, *patterns;
    int32_t exact, match;
  } cases[] = {
      {u"city", u"City|Town|", 1, 1},
      {u"Cityname", u"City|Town|", 1, 0},
      {u"Cityname", u"City|Town|", 0, 1},
      {u"Town", u"City|Town|", 1, 1},
      {u"Village", u"City||Village", 0, 0},  // an empty alternative ends the set
      {u"First_Name", u"First*Name|", 1, 1},
      {u"FIRSTNAME", u"First*Name|", 1, 1},
      {u"First", u"First*Name|", 1, 0},
      {u"Name", u"*Name|", 1, 1},       // an empty prefix always fits
      {u"Firstly", u"First*|", 1, 1},   // an empty suffix always fits
      {u"Fi", u"First*|", 0, 0},
      {u"me", u"*Name|", 1, 0},         // shorter than the suffix
      {u"Zip", u"Zip|ZIP*Code|", 1, 1},
      {u"ZIP Code", u"Zip|ZIP*Code|", 1, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(dlgMatchFieldPattern(c.name, c.patterns, c.exact), c.match)
        << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
}

// Each mapping's name list lives to the end of the run, so a mapping
// made earlier keeps its names when later ones are made.
ADDRMAPSTR Mapping(const std::vector<const char16_t*>& names) {
  static std::deque<std::vector<const char16_t*>> lists;
  const std::vector<const char16_t*>& kept = lists.emplace_back(names);
  ADDRMAPSTR m{};
  m.count = static_cast<int32_t>(kept.size());
  m.names = kept.data();
  m.parts.assign(kept.size(), -1);
  return m;
}

TEST(AddressBlock, AutomaticMappingTakesExactNamesFirst) {
  Doc doc;
  const struct {
    const char* what;
    std::vector<const char16_t*> names;
    std::vector<int32_t> parts;
  } cases[] = {
      {"a plain address list",
       {u"Name", u"Company", u"Street", u"City", u"State", u"Zip", u"Email"},
       {10, 3, 4, 6, 7, 8, -1}},
      {"an exact name takes its part before a prefix does",
       {u"Citywide", u"City"},
       {-1, 6}},
      {"a prefix match when no name is exact", {u"Citywide", u"Postcode"}, {6, 8}},
      {"each part takes one field", {u"City", u"Town"}, {6, -1}},
      {"first and last names", {u"First Name", u"Last Name", u"Address2"}, {1, 2, 5}},
  };
  for (const auto& c : cases) {
    ADDRMAPSTR m = Mapping(c.names);
    ASSERT_EQ(dlgAutoMapAddressFields(doc.d, &m), 1) << c.what;
    EXPECT_EQ(m.parts, c.parts) << c.what;
  }
}

TEST(AddressBlock, TheCacheKeepsAMappingPerFieldList) {
  Doc doc;
  gxCfgClose(0);
  ASSERT_TRUE(gxCfgOpen(u"AddressBlockTest"));
  gxWriteCfgInt(u"MailMergeMapCache", u"nCaches", 0);
  ADDRMAPSTR m = Mapping({u"Who", u"Where"});
  EXPECT_EQ(dlgReadMapCache(doc.d, &m), 0);
  m.parts = {10, 6};
  EXPECT_EQ(dlgWriteMapCache(doc.d, &m), 1);
  EXPECT_EQ(gxGetCfgInt(u"MailMergeMapCache", u"nCaches", 0), 1);
  // The same list reads its mapping back, whatever the case of the names.
  ADDRMAPSTR again = Mapping({u"WHO", u"where"});
  EXPECT_EQ(dlgReadMapCache(doc.d, &again), 1);
  EXPECT_EQ(again.parts, (std::vector<int32_t>{10, 6}));
  const struct {
    const char* what;
    std::vector<const char16_t*> names;
  } differing[] = {{"one name differs", {u"Who", u"There"}}, {"one field more", {u"Who", u"Where", u"When"}}};
  int32_t entries = 1;
  for (const auto& c : differing) {
    ADDRMAPSTR other = Mapping(c.names);
    EXPECT_EQ(dlgReadMapCache(doc.d, &other), 0) << c.what;
    other.parts.assign(other.parts.size(), 3);
    EXPECT_EQ(dlgWriteMapCache(doc.d, &other), 1) << c.what;
    EXPECT_EQ(gxGetCfgInt(u"MailMergeMapCache", u"nCaches", 0), ++entries) << c.what;
  }
  // Writing an equal list again rewrites its own entry.
  m.parts = {-1, 6};
  EXPECT_EQ(dlgWriteMapCache(doc.d, &m), 1);
  EXPECT_EQ(gxGetCfgInt(u"MailMergeMapCache", u"nCaches", 0), entries);
  ADDRMAPSTR read = Mapping({u"Who", u"Where"});
  EXPECT_EQ(dlgReadMapCache(doc.d, &read), 1);
  EXPECT_EQ(read.parts, (std::vector<int32_t>{-1, 6}));
  gxCfgClose(0);
}

// The entry count is read from the settings file: a damaged count (far
// larger than the entries present, or negative) neither drives the scan
// past the entries there are nor numbers the new entry after it: the new
// entry follows the last one present.
TEST(AddressBlock, ADamagedCacheCountReadsOnlyTheEntriesPresent) {
  Doc doc;
  const struct {
    const char* what;
    int32_t count;  // "nCaches" as damaged
  } cases[] = {{"a count far past the entries", 200000}, {"a negative count", -7}};
  for (const auto& c : cases) {
    gxCfgClose(0);
    ASSERT_TRUE(gxCfgOpen(u"AddressBlockDamagedTest"));
    // One entry present, numbered 0.
    gxWriteCfgInt(u"MailMergeMapCache", u"nCaches", 0);
    ADDRMAPSTR first = Mapping({u"Who", u"Where"});
    first.parts = {10, 6};
    ASSERT_EQ(dlgWriteMapCache(doc.d, &first), 1) << c.what;
    gxWriteCfgInt(u"MailMergeMapCache", u"nCaches", c.count);
    ADDRMAPSTR other = Mapping({u"Name", u"City", u"Zip"});
    other.parts = {10, 6, 8};
    EXPECT_EQ(dlgReadMapCache(doc.d, &other), 0) << c.what;
    EXPECT_EQ(dlgWriteMapCache(doc.d, &other), 1) << c.what;
    const int32_t entry = c.count > 0 ? 1 : 0;
    EXPECT_EQ(gxGetCfgInt(u"MailMergeMapCache", u"nCaches", 0), entry + 1) << c.what;
    EXPECT_EQ(gxGetCfgInt(u"MailMergeMapCache", (u"nFields" + std::u16string(1, u'0' + entry)).c_str(), 0), 3)
        << c.what;
    ADDRMAPSTR read = Mapping({u"Name", u"City", u"Zip"});
    EXPECT_EQ(dlgReadMapCache(doc.d, &read), 1) << c.what;
    EXPECT_EQ(read.parts, (std::vector<int32_t>{10, 6, 8})) << c.what;
    gxCfgClose(0);
  }
}

TEST(AddressBlock, MapAndUnmapInTheMappingDialog) {
  Doc doc;
  const struct {
    const char* what;
    std::vector<const char*> steps;
    int32_t ok;
    std::vector<int32_t> parts;
  } cases[] = {
      {"OK keeps the automatic mapping", {"dialog 2216: ok"}, 1, {10, 6, -1}},
      {"Map pairs the first free field with a free part",
       {"dialog 2216: press 201; ok", "dialog 2217: set 0 0; set 1 2; ok"}, 1, {10, 6, 2}},
      {"Unmap at the list's chosen position", {"dialog 2216: set 0 1; press 202; ok"}, 1, {10, -1, -1}},
      {"a cancelled Map changes nothing", {"dialog 2216: press 201; ok", "dialog 2217: set 1 2; cancel"}, 1,
       {10, 6, -1}},
      {"with every field unmapped OK is refused",
       {"dialog 2216: press 202; press 202; ok", "dialog 2216: cancel"}, 0, {-1, -1, -1}},
      {"Cancel", {"dialog 2216: press 202; cancel"}, 0, {-1, 6, -1}},
  };
  for (const auto& c : cases) {
    ADDRMAPSTR m = Mapping({u"Name", u"City", u"Notes"});
    ASSERT_EQ(dlgAutoMapAddressFields(doc.d, &m), 1);
    for (const char* step : c.steps) ASSERT_TRUE(gxScriptAdd(step)) << step;
    EXPECT_EQ(dlgAddressMapDialog(&doc.view, nullptr, &m), c.ok) << c.what;
    EXPECT_EQ(gxScriptPending(), 0u) << c.what;
    EXPECT_EQ(gxScriptUnscripted(), 0) << c.what;
    EXPECT_EQ(m.parts, c.parts) << c.what;
  }
  ADDRMAPSTR m = Mapping({u"Name", u"City"});
  m.parts = {10, 6};
  EXPECT_EQ(dlgAddressMapEntries(&m), (std::vector<std::u16string>{u"Name -> Full Name", u"City -> City"}));
}

}  // namespace
