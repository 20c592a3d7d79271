// A document window and the menus while it is active: its menus get their
// command states when they pop up (the pop-up notice reaches the
// document's view, which applies the menu rules with its own context), and
// File menu commands the frame passes on to it still reach their dialogs,
// and the left panel's logo command opens its web link.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "frame/appentry.h"
#include "frame/appframe.h"
#include "gxwin/frameui.h"
#include "gxwin/gxtest.h"
#include "gxwin/menustate.h"
#include "kvos/utf.h"
#include "windows/tests/newdocfixture.h"
#include "windows/tests/sampleproject.h"

namespace {

class DocumentMenu : public NewDocWindowTest {
 protected:
  DocumentMenu() : NewDocWindowTest(u"KVCMDSTATEROUTETEST", sampleproject::ShippedRef("KV-FF2-A4")) {}
};

TEST_F(DocumentMenu, PopUpAppliesTheRulesOfTheView) {
  // A new document has one design: nothing before it, nothing to delete,
  // and the next-design entry offers a new one.
  ASSERT_NE(record_->layoutSet, nullptr);
  std::unique_ptr<GXMENUOBJ, void (*)(GXMENUOBJ*)> bar(gxLoadMenu(nullptr, 2000), DestroyMenu);
  GXMENUOBJ* menu = GetSubMenu(bar.get(), 0);
  ASSERT_NE(menu, nullptr);
  while (GetMenuItemCount(menu) > 0) DeleteMenu(menu, 0, MF_BYPOSITION);
  struct Item {
    uint32_t command;
    const char16_t* text;
    bool enabled;
    const char16_t* after;  // the text after the rule
  } items[] = {
      {171, u"&First Design\tCtrl+PgUp", false, u"&First Design\tCtrl+PgUp"},
      {166, u"&Delete Design...", false, u"&Delete Design..."},
      {167, u"Add Design...", true, u"Add Design..."},
      {173, u"Ne&xt Design\tPgDn", true, u"&New Design"},
      {174, u"&Last Design\tCtrl+PgDn", false, u"&Last Design\tCtrl+PgDn"},
  };
  for (const Item& i : items) AppendMenu(menu, 0, i.command, i.text);
  SendMessage(board_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  ASSERT_EQ(GetMenuItemCount(menu), static_cast<int32_t>(std::size(items)));
  for (int32_t n = 0; n < GetMenuItemCount(menu); ++n) {
    const Item& i = items[n];
    SCOPED_TRACE(i.command);
    EXPECT_EQ((GetMenuState(menu, static_cast<uint32_t>(n), MF_BYPOSITION) & MF_GRAYED) == 0, i.enabled);
    char16_t text[128] = {0};
    gxGetMenuString(menu, static_cast<uint32_t>(n), text, 128);
    EXPECT_EQ(std::u16string(text), i.after);
  }
}

TEST_F(DocumentMenu, OpeningTheMenuBarsDesignsMenuGivesItsStates) {
  // The user opens Designs on the menu bar while the new document is
  // active: the window library tells the frame and the document, and the
  // entries read as the view's rules say.
  std::unique_ptr<GXMENUOBJ, void (*)(GXMENUOBJ*)> bar(gxLoadMenu(nullptr, 2000), DestroyMenu);
  ASSERT_NE(bar.get(), nullptr);
  GXMENUOBJ* before = mnGetMenu(nullptr);
  mnSetMenu(bar.get(), nullptr, 0);
  int32_t designs = -1;
  for (int32_t n = 0; n < GetMenuItemCount(bar.get()) && designs < 0; ++n) {
    char16_t text[64] = {0};
    gxGetMenuString(bar.get(), n, text, 64);
    if (std::u16string(text).find(u"Design") != std::u16string::npos) designs = n;
  }
  ASSERT_GE(designs, 0);
  // The design entries as a fuller Designs menu has them.
  GXMENUOBJ* sub = GetSubMenu(bar.get(), designs);
  ASSERT_NE(sub, nullptr);
  AppendMenu(sub, 0, 171, u"&First Design\tCtrl+PgUp");
  AppendMenu(sub, 0, 173, u"Ne&xt Design\tPgDn");
  GXMENUOBJ* menu = gxTestOpenMenu(designs);
  mnSetMenu(before, nullptr, 0);
  ASSERT_EQ(menu, sub);
  struct Expect {
    uint32_t command;
    bool enabled;
    const char16_t* text;
  } expects[] = {{171, false, u"&First Design\tCtrl+PgUp"}, {173, true, u"&New Design"}};
  for (const Expect& e : expects) {
    SCOPED_TRACE(e.command);
    int32_t at = -1;
    for (int32_t n = 0; n < GetMenuItemCount(menu); ++n)
      if (GetMenuItemID(menu, n) == e.command) at = n;
    ASSERT_GE(at, 0);
    EXPECT_EQ((GetMenuState(menu, static_cast<uint32_t>(at), MF_BYPOSITION) & MF_GRAYED) == 0, e.enabled);
    char16_t text[128] = {0};
    gxGetMenuString(menu, at, text, 128);
    EXPECT_EQ(std::u16string(text), e.text);
  }
}

}  // namespace

TEST_F(DocumentMenu, OpenFromTheMenuWhileADocumentIsActive) {
  // The frame passes Open to the active document window; the user still
  // gets the open dialog (answered here with Cancel).
  for (uint32_t command : {352u, 439u, 4051u}) {
    SCOPED_TRACE(command);
    gxScriptClear();
    gxScriptAdd("dialog 1055: cancel");
    appFrameCommand(HWND(), command, 0, 0);
    EXPECT_EQ(gxScriptPending(), 0u);
    gxScriptClear();
  }
}

std::vector<std::string> g_launched;
int32_t RecordLaunch(const std::string& url) {
  g_launched.push_back(url);
  return 1;
}

TEST_F(DocumentMenu, PanelLogoOpensTheHomeLink) {
  // The left panel's logo sends command 4013 to the board window: the
  // "home" web link opens in the user's browser.
  char16_t home[1024] = {0};
  ASSERT_TRUE(appBuildWebLink(u"home", home, 1024, nullptr));
  g_launched.clear();
  appSetBrowserLauncher(RecordLaunch);
  SendMessage(board_, WM_COMMAND, MAKEWPARAM(4013, 0), 0);
  appSetBrowserLauncher(nullptr);
  ASSERT_EQ(g_launched.size(), 1u);
  EXPECT_EQ(g_launched[0], kvos::ToUtf8(home));
}
