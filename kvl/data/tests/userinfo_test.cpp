// The User Information dialog, scripted: the items it shows from the
// settings, what confirming saves, and the sender address it composes.
#include <gtest/gtest.h>

#include <string>

#include "data/fields.h"
#include "data/userinfo.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"

namespace {

std::u16string Setting(const char16_t* section, const char16_t* key) {
  char16_t buffer[600] = {};
  gxGetCfgString(section, key, u"<none>", buffer, 600);
  return buffer;
}

// Settings keys of items 0 to 8 (list 2020).
const char16_t* const kKeys[] = {u"Company", u"Name",   u"Title", u"URL",   u"Address1",
                                 u"Address2", u"City", u"State", u"Zip"};

// A settings store of this test's own (the process runs with its own HOME).
struct Settings {
  Settings() {
    gxCfgClose(0);
    gxCfgOpen(u"UserInfoDialogTest");
  }
  ~Settings() { gxCfgClose(0); }
};

void ClearProfile() {
  for (const char16_t* k : kKeys) gxWriteCfgString(u"UserInfo", k, u"");
  gxWriteCfgString(u"ENVELOPE", u"FROM", u"");
}

TEST(UserInfoDialog, SavesTheItemsAndComposesTheSenderAddressOnce) {
  Settings settings;
  struct Case {
    const char* what;
    std::string script;
    const char16_t* senderBefore;
    int32_t result;
    std::u16string name, sender;
  } cases[] = {
      {"an empty company: the name heads the address",
       "dialog 2068: text 0 ; text 1 Ada Lane; text 4 1 Mill Road; text 5  \t; text 6 Leeds; text 7 WY; text 8 LS1; ok",
       u"", 1, u"Ada Lane", u"Ada Lane\r1 Mill Road\rLeeds, WY  LS1\r"},
      {"a company heads it, the second address line when it has text",
       "dialog 2068: text 0 Kiln Ltd; text 1 Bo; text 4 Unit 2; text 5 Dock Lane; text 6 Hull; text 7 EY; text 8 "
       "HU1; ok",
       u"", 1, u"Bo", u"Kiln Ltd\rUnit 2\rDock Lane\rHull, EY  HU1\r"},
      {"an existing sender address is kept", "dialog 2068: text 1 Cy; text 4 2 Elm St; ok", u"Old\r", 1, u"Cy",
       u"Old\r"},
      {"cancel saves nothing", "dialog 2068: text 1 Dee; cancel", u"", 0, u"<none>", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearProfile();
    gxWriteCfgString(u"UserInfo", u"Name", nullptr);
    gxWriteCfgString(u"ENVELOPE", u"FROM", c.senderBefore);
    gxScriptClear();
    ASSERT_TRUE(gxScriptAdd(c.script.c_str()));
    EXPECT_EQ(mrgUserInfoDialog(HWND()), c.result);
    EXPECT_EQ(Setting(u"UserInfo", u"Name"), c.name);
    EXPECT_EQ(Setting(u"ENVELOPE", u"FROM"), c.sender);
  }
  // Saved directly, items longer than the dialog holds: 6 and the lengths
  // of items 0, 1 and 4 to 8 reaching 434 leave the address unwritten; one
  // less writes it.
  for (const int32_t total : {434, 433}) {
    SCOPED_TRACE(total);
    ClearProfile();
    std::u16string texts[MRG_USERINFO_ITEMS];
    texts[0] = std::u16string(200, u'a');
    texts[4] = std::u16string(size_t(total - 6 - 200), u'b');
    GXGENDIALOGSTR items[MRG_USERINFO_ITEMS] = {};
    for (int32_t i = 0; i < MRG_USERINFO_ITEMS; ++i) items[i].text = texts[i].data();
    EXPECT_EQ(mrgUserInfoFromDialog(items, MRG_USERINFO_ITEMS), 1);
    EXPECT_EQ(Setting(u"ENVELOPE", u"FROM").empty(), total == 434);
  }
  gxScriptClear();
}

// The items open with the kept values, or the items' names where nothing
// is kept, each within its item's capacity; a user-information value reads
// what the dialog saved.
TEST(UserInfoDialog, ItemsOpenWithTheKeptValuesAndFieldsReadTheSavedOnes) {
  Settings settings;
  ClearProfile();
  gxWriteCfgString(u"UserInfo", u"Name", nullptr);
  gxWriteCfgString(u"UserInfo", u"City", std::u16string(60, u'c').c_str());  // the city holds 40
  GXGENDIALOGSTR items[MRG_USERINFO_ITEMS] = {};
  ASSERT_EQ(mrgUserInfoToDialog(items, MRG_USERINFO_ITEMS), 1);
  EXPECT_EQ(std::u16string(items[1].text), u"Name");
  EXPECT_EQ(std::u16string(items[6].text), std::u16string(40, u'c'));
  EXPECT_NE(items[0].flags & GXDLG_CHANGED, 0u);
  for (auto& it : items) std::free(it.text);
  gxScriptClear();
  ASSERT_TRUE(gxScriptAdd("dialog 2068: text 1 Eve Stone; ok"));
  ASSERT_EQ(mrgUserInfoDialog(HWND()), 1);
  GXCHAR value[80];
  mrgUserInfoValue(1, value, 80);
  EXPECT_EQ(std::u16string(value), u"Eve Stone");
  EXPECT_EQ(mrgHasVisibleText(u" \t "), 0);
  EXPECT_EQ(mrgHasVisibleText(nullptr), 0);
  EXPECT_EQ(mrgHasVisibleText(u" x"), 1);
  gxScriptClear();
}

}  // namespace
