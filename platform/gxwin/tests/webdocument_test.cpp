// The page document of a browser control: had only while the control shows
// a page, searched by element id, and dead once that page is replaced or
// the control is gone.
#include <gtest/gtest.h>

#include <string>

#include "gxwin/webbrowser.h"
#include "gxwin/gxwin.h"

namespace {

HWND NewBrowser() {
  const RECT r{0, 0, 200, 100};
  return gxCreateWindow(u"BCWebBrowserClass", u"", WS_CHILD, &r, HWND(), 1, nullptr, nullptr);
}

bool Load(HWND browser, const std::string& html) { return gxWebLoadPage(browser, html.data(), html.size()) != 0; }

}  // namespace

TEST(WebDocument, HostingRegistersTheControlAndCleanupsMatchInits) {
  ASSERT_TRUE(gxWebBrowserInit(HINSTANCE()));
  ASSERT_TRUE(gxWebBrowserInit(HINSTANCE()));
  EXPECT_TRUE(gxClassExists(u"BCWebBrowserClass"));
  gxWebBrowserCleanup();
  gxWebBrowserCleanup();
  gxWebBrowserCleanup();  // one too many: nothing happens
  // A theme page kept across the cleanup is read again for a new control.
  const std::string theme = "<html><body><p id=\"t\">themed</p></body></html>";
  gxWebSetThemePage(77, theme.data(), theme.size());
  HWND first = NewBrowser();
  SendMessage(first, GXWB_SETTHEME, 0, 77);
  ASSERT_TRUE(gxWebBrowserInit(HINSTANCE()));
  gxWebBrowserCleanup();
  HWND second = NewBrowser();
  SendMessage(second, GXWB_SETTHEME, 0, 77);
  for (HWND w : {first, second}) {
    GXHTMLDOCUMENT* doc = nullptr;
    ASSERT_TRUE(gxGetHTMLDocument(w, &doc));
    GXWEBNODE* e = nullptr;
    EXPECT_TRUE(gxFindHTMLElement(doc, u"t", &e));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(gxWebGetText(e), u"themed");
    gxReleaseHTMLDocument(doc);
    DestroyWindow(w);
  }
  gxWebSetThemePage(77, nullptr, 0);
}

TEST(WebDocument, HadOnlyForAShownPageAndSearchedById) {
  ASSERT_TRUE(gxWebBrowserInit(HINSTANCE()));
  HWND browser = NewBrowser();
  ASSERT_TRUE(IsWindow(browser));
  GXHTMLDOCUMENT* doc = reinterpret_cast<GXHTMLDOCUMENT*>(1);
  EXPECT_FALSE(gxGetHTMLDocument(browser, &doc));  // no page yet
  EXPECT_EQ(doc, nullptr);
  EXPECT_FALSE(gxGetHTMLDocument(HWND(), &doc));
  EXPECT_FALSE(gxGetHTMLDocument(browser, nullptr));

  ASSERT_TRUE(Load(browser, "<html><body><div id=\"a\">one<span id=\"b\">two</span></div>"
                            "<p id=\"b\">second b</p></body></html>"));
  ASSERT_TRUE(gxGetHTMLDocument(browser, &doc));
  ASSERT_NE(doc, nullptr);
  struct Case {
    const char16_t* id;
    const char16_t* text;  // null: no such element
  };
  const Case cases[] = {{u"a", u"onetwo"}, {u"b", u"two"}, {u"B", nullptr}, {u"gallery", nullptr}, {u"", nullptr}};
  for (const Case& c : cases) {
    GXWEBNODE* e = reinterpret_cast<GXWEBNODE*>(1);
    EXPECT_TRUE(gxFindHTMLElement(doc, c.id, &e));
    if (c.text) {
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(gxWebGetText(e), c.text);
    } else {
      EXPECT_EQ(e, nullptr);
    }
  }
  GXWEBNODE* e = nullptr;
  EXPECT_FALSE(gxFindHTMLElement(nullptr, u"a", &e));
  EXPECT_FALSE(gxFindHTMLElement(doc, nullptr, &e));

  // Another page: the old handle no longer searches, a new one does.
  ASSERT_TRUE(Load(browser, "<html><body><p id=\"a\">new</p></body></html>"));
  EXPECT_FALSE(gxFindHTMLElement(doc, u"a", &e));
  EXPECT_EQ(e, nullptr);
  GXHTMLDOCUMENT* again = nullptr;
  ASSERT_TRUE(gxGetHTMLDocument(browser, &again));
  EXPECT_TRUE(gxFindHTMLElement(again, u"a", &e));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(gxWebGetText(e), u"new");
  DestroyWindow(browser);
  EXPECT_FALSE(gxFindHTMLElement(again, u"a", &e));
  gxReleaseHTMLDocument(doc);
  gxReleaseHTMLDocument(again);
  gxReleaseHTMLDocument(nullptr);
  gxWebBrowserCleanup();
}
