// The frame window's side of the MDI area: the start page hears when it
// comes forward again (another child activated, the last document closed)
// and fills its page anew; the frame re-reads the screen when the system
// settings change.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "doc/services.h"
#include "frame/appcfg.h"
#include "frame/appentry.h"
#include "frame/appframe.h"
#include "frametest.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "stocks/templatemru.h"
#include "windows/shell.h"
#include "windows/shellstate.h"

namespace {

const bool kResources = (UseDesignerResources(), true);

// A document window stand-in that counts its activation notices.
LRESULT DocProc(HWND w, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MDIACTIVATE) SetProp(w, u"activations", GetProp(w, u"activations") + 1);
  return DefWindowProc(w, message, wParam, lParam);
}

int32_t Count(const std::vector<std::string>& calls, const std::string& call) {
  return static_cast<int32_t>(std::count(calls.begin(), calls.end(), call));
}

std::u16string ClassOf(HWND browser, const char* id) {
  for (GXWEBNODE* d : gxWebElements(browser, "div")) {
    std::u16string value, cls;
    if (gxWebGetAttribute(d, "id", &value) && value == kvos::ToUtf16(id)) {
      gxWebGetAttribute(d, "class", &cls);
      return cls;
    }
  }
  return u"(missing)";
}

struct MdiArea : ::testing::Test {
  HWND client, start, browser, doc;
  void SetUp() override {
    gxScriptClear();
    appRecentFiles = APPRECENTLIST{};
    stkClearTemplateMRU();
    GXWNDCLASS cls{0, DocProc, 0, nullptr, u"MdiAreaTestDoc"};
    if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
    client = gxTestCreateMdiClient(HWND(), nullptr);
    ASSERT_TRUE(appRegisterWebWindowClass(nullptr));
    start = appCreateStartPage(client, u"Korvaline Navigator", nullptr, winThemeControl(23));
    ASSERT_TRUE(IsWindow(start));
    browser = appWebWindowBrowser(start);
    gxPump();
    MDICREATESTRUCT mdi{u"MdiAreaTestDoc", u"summer.kvd", nullptr, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};
    doc = HWND(static_cast<uint32_t>(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mdi))));
    ASSERT_TRUE(IsWindow(doc));
    appRefreshStartPage();
    gxPump();
  }
  void TearDown() override {
    if (IsWindow(client)) DestroyWindow(client);
    mnhWndMDIClient = HWND();
    gxPump();
  }
};

TEST_F(MdiArea, ActivationReachesTheChildren) {
  ASSERT_EQ(ClassOf(browser, "nodocs"), u"section hidewhen-docsopen hidden");
  const int32_t before = Count(gxWebScriptCalls(browser), "page_activate(\"\")");
  // Bringing the start page forward tells it (and the page).
  SendMessage(client, WM_MDIACTIVATE, start.id, 0);
  gxPump();
  EXPECT_EQ(Count(gxWebScriptCalls(browser), "page_activate(\"\")"), before + 1);
  // Bringing the document forward tells the document.
  SendMessage(client, WM_MDIACTIVATE, doc.id, 0);
  gxPump();
  EXPECT_GE(GetProp(doc, u"activations"), 1);
}

TEST_F(MdiArea, ClosingTheLastDocumentShowsTheEmptyStartPage) {
  // The document goes (marked closing first, as a closing document window
  // is); the start page comes forward and reads as without documents again.
  appMarkWindowClosing(doc);
  SendMessage(client, WM_MDIDESTROY, doc.id, 0);
  gxPump();
  ASSERT_FALSE(IsWindow(doc));
  EXPECT_EQ(ClassOf(browser, "nodocs"), u"section hidewhen-docsopen");
  EXPECT_EQ(ClassOf(browser, "windows"), u"section hidewhen-nodocsopen hidden");
}

std::u16string LinkTextOf(HWND browser, const char* id) {
  for (GXWEBNODE* a : gxWebElements(browser, "a")) {
    std::u16string value;
    if (gxWebGetAttribute(a, "id", &value) && value == kvos::ToUtf16(id)) return gxWebGetText(a);
  }
  return u"(missing)";
}

TEST_F(MdiArea, ClosingTheFirstOfTwoDocumentsLeavesTheOtherListed) {
  MDICREATESTRUCT mdi{u"MdiAreaTestDoc", u"winter.kvd", nullptr, CW_USEDEFAULT, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};
  HWND second(static_cast<uint32_t>(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mdi))));
  ASSERT_TRUE(IsWindow(second));
  appMarkWindowClosing(doc);
  SendMessage(client, WM_MDIDESTROY, doc.id, 0);
  gxPump();
  appRefreshStartPage();
  // One document is still open: the page says so and lists it first.
  EXPECT_EQ(ClassOf(browser, "nodocs"), u"section hidewhen-docsopen hidden");
  EXPECT_EQ(ClassOf(browser, "windows"), u"section hidewhen-nodocsopen");
  EXPECT_EQ(LinkTextOf(browser, "lnkWindow1"), u"winter.kvd");
}

std::u16string ListItemClassOf(HWND browser, const char* id) {
  for (GXWEBNODE* a : gxWebElements(browser, "a")) {
    std::u16string value, cls;
    if (gxWebGetAttribute(a, "id", &value) && value == kvos::ToUtf16(id)) {
      gxWebGetAttribute(gxWebParent(a), "class", &cls);
      return cls;
    }
  }
  return u"(missing)";
}

TEST_F(MdiArea, RecentListAndOnlineSettingReachTheStartPage) {
  // A recent project that leaves the list leaves the page with it.
  appAddRecentFile(u"/home/user/labels/party.kvd", 0);
  appRefreshStartPage();
  ASSERT_EQ(ListItemClassOf(browser, "lnkRecent1"), u"");
  appRemoveRecentFile(0);
  EXPECT_EQ(ListItemClassOf(browser, "lnkRecent1"), u"hidden");
  // Settings saved with the start-page notice tell the page that the
  // online-connect setting may have changed.
  appSaveSettings(0, 1);
  const std::vector<std::string> calls = gxWebScriptCalls(browser);
  EXPECT_EQ(Count(calls, "gxcallback(\"korvalineconnect_changed\")"), 1);
}

TEST(FrameMessages, SettingsChangeRereadsTheScreen) {
  // Message 26 without a section name re-reads the screen's capabilities;
  // with one (a single section changed) it leaves them.
  WINSHELLSTR* shell = winShell();
  ASSERT_NE(shell, nullptr);
  const int32_t saved = shell->dpiX;
  struct Case {
    LPARAM section;
    int32_t dpi;
  } cases[] = {
      {reinterpret_cast<LPARAM>(u"intl"), 1},
      {0, 96},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section ? "with a section" : "without");
    shell->dpiX = 1;
    appFrameMessage(HWND(), 26, 0, c.section);
    EXPECT_EQ(shell->dpiX, c.dpi);
  }
  shell->dpiX = saved;
}

}  // namespace
