// The start page: its page after the refresh pass, without documents and
// with one open (and then closing), compared element by element with the
// page as it should read, written out by hand; the browser notifications;
// the system close command.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "doc/view.h"
#include "frame/appcfg.h"
#include "frame/appentry.h"
#include "frame/appframe.h"
#include "frametest.h"
#include "gxwin/frameui.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "stocks/templatemru.h"
#include "windows/shell.h"

namespace {

const bool kResources = (UseDesignerResources(), true);

LRESULT PlainProc(HWND w, uint32_t message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(w, message, wParam, lParam);
}

// What the refresh pass may change, element by element: the tag, id,
// class, whether there is an href and its value, and the text of links
// and headings.
std::vector<std::string> Summary(HWND browser) {
  std::vector<std::string> out;
  std::vector<GXWEBNODE*> all;
  for (const char* tag : {"h2", "li", "a", "div"})
    for (GXWEBNODE* n : gxWebElements(browser, tag)) all.push_back(n);
  // Document order is kept per tag; the tags are listed one after another.
  for (GXWEBNODE* n : all) {
    std::u16string id, cls, href;
    gxWebGetAttribute(n, "id", &id);
    const bool hasClass = gxWebGetAttribute(n, "class", &cls);
    const bool hasHref = gxWebGetAttribute(n, "href", &href);
    std::string line = kvos::ToUtf8(id);
    if (hasClass) line += " class=\"" + kvos::ToUtf8(cls) + "\"";
    if (hasHref) line += " href=\"" + kvos::ToUtf8(href) + "\"";
    std::u16string text = gxWebGetText(n);
    if (!id.empty() && text.find(u'\n') == std::u16string::npos) line += " text=\"" + kvos::ToUtf8(text) + "\"";
    out.push_back(line);
  }
  return out;
}

// The start page as it must read after the refresh pass with no document
// open, no recent project and no quick start.
const char kExpectedNoDocuments[] = R"HTML(<html><body>
<h2 id="hdrStart">Get Started</h2>
<ul>
<li><a id="lnkNew" href="#">New Project...</a></li>
<li><a id="lnkOpen" href="#">Open Project...</a></li>
<li><a id="lnkOpenTemplate" href="#">Open Template...</a></li>
</ul>
<h2 id="hdrRecent">Recent Projects</h2>
<ul>
<li class="hidden"><a id="lnkRecent1" href="#">Recent 1</a></li>
<li class="hidden"><a id="lnkRecent2" href="#">Recent 2</a></li>
<li class="hidden"><a id="lnkRecent3" href="#">Recent 3</a></li>
<li class="hidden"><a id="lnkRecent4" href="#">Recent 4</a></li>
<li class="hidden"><a id="lnkRecent5" href="#">Recent 5</a></li>
<li class="hidden"><a id="lnkRecent6" href="#">Recent 6</a></li>
<li class="hidden"><a id="lnkRecent7" href="#">Recent 7</a></li>
<li class="hidden"><a id="lnkRecent8" href="#">Recent 8</a></li>
<li class="hidden"><a id="lnkRecent9" href="#">Recent 9</a></li>
<li class="hidden"><a id="lnkRecent10" href="#">Recent 10</a></li>
</ul>
<h2 id="hdrQuick">Quick Starts</h2>
<ul>
<li class="hidden"><a id="lnkQuick1" href="#">Quick start 1</a></li>
<li class="hidden"><a id="lnkQuick2" href="#">Quick start 2</a></li>
<li class="hidden"><a id="lnkQuick3" href="#">Quick start 3</a></li>
<li class="hidden"><a id="lnkQuick4" href="#">Quick start 4</a></li>
<li class="hidden"><a id="lnkQuick5" href="#">Quick start 5</a></li>
<li class="hidden"><a id="lnkQuick6" href="#">Quick start 6</a></li>
<li class="hidden"><a id="lnkQuick7" href="#">Quick start 7</a></li>
<li class="hidden"><a id="lnkQuick8" href="#">Quick start 8</a></li>
<li class="hidden"><a id="lnkQuick9" href="#">Quick start 9</a></li>
<li class="hidden"><a id="lnkQuick10" href="#">Quick start 10</a></li>
<li><a id="lnkBrowse" href="#">Browse All...</a></li>
</ul>
<div id="windows" class="section hidewhen-nodocsopen hidden">
<h2 id="hdrWindows">Open Windows</h2>
<ul>
<li class="hidden"><a id="lnkWindow1" href="#">Window 1</a></li>
<li class="hidden"><a id="lnkWindow2" href="#">Window 2</a></li>
<li class="hidden"><a id="lnkWindow3" href="#">Window 3</a></li>
<li class="hidden"><a id="lnkWindow4" href="#">Window 4</a></li>
<li class="hidden"><a id="lnkWindow5" href="#">Window 5</a></li>
<li class="hidden"><a id="lnkWindow6" href="#">Window 6</a></li>
<li class="hidden"><a id="lnkWindow7" href="#">Window 7</a></li>
<li class="hidden"><a id="lnkWindow8" href="#">Window 8</a></li>
</ul>
</div>
<div id="nodocs" class="section hidewhen-docsopen">
<p>No project is open.</p>
</div>
<h2 id="hdrHelp">Help and Support</h2>
<ul>
<li><a id="lnkHelp" href="#">Help Contents</a></li>
<li><a id="lnkWeb" href="#">Korvaline on the Web</a></li>
<li><a id="lnkAnnouncements" href="#">Announcements</a></li>
</ul>
<p><a id="lnkAbout" href="#">About Korvaline</a></p>
</body></html>
)HTML";

struct StartPage : ::testing::Test {
  HWND client, page, browser, expected;
  void SetUp() override {
    gxScriptClear();
    appRecentFiles = APPRECENTLIST{};
    stkClearTemplateMRU();
    GXWNDCLASS plain{0, PlainProc, 0, nullptr, u"StartPageTestDoc"};
    if (!gxClassExists(plain.className)) gxRegisterClass(&plain);
    client = gxTestCreateMdiClient(HWND(), nullptr);
    ASSERT_TRUE(appRegisterWebWindowClass(nullptr));
    page = appCreateStartPage(client, u"Korvaline Navigator", nullptr, winThemeControl(23));
    ASSERT_TRUE(IsWindow(page));
    browser = appWebWindowBrowser(page);
    ASSERT_TRUE(IsWindow(browser));
    gxPump();  // the page completes
    RECT r{0, 0, 10, 10};
    expected = gxCreateWindow(u"BCWebBrowserClass", u"", 0, &r, HWND(), 0, nullptr, nullptr);
  }
  void TearDown() override {
    if (IsWindow(expected)) DestroyWindow(expected);
    if (IsWindow(client)) DestroyWindow(client);
    gxPump();
  }
  std::vector<std::string> Expected(const std::string& html) {
    EXPECT_TRUE(gxWebLoadPage(expected, html.data(), html.size()));
    return Summary(expected);
  }
};

TEST_F(StartPage, RefreshWithoutDocuments) {
  EXPECT_EQ(Summary(browser), Expected(kExpectedNoDocuments));
  // The pass told the page it fills in its texts.
  std::vector<std::string> calls = gxWebScriptCalls(browser);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "gxcallback(\"loadstrings_started\")"), calls.end());
}

TEST_F(StartPage, OpenDocumentShowsItsWindowAndHidesTheEmptyNote) {
  // A document window as the MDI client's second child (10001).
  MDICREATESTRUCT mdi{u"StartPageTestDoc", u"summer.kvd (Design)", nullptr, CW_USEDEFAULT, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};
  HWND doc(static_cast<uint32_t>(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mdi))));
  ASSERT_EQ(gxGetWindowId(doc), 10001);
  // A recent project that is not open shows its file name.
  appAddRecentFile(u"/home/user/labels/party.kvd", 0);
  appRefreshStartPage();
  std::string html = kExpectedNoDocuments;
  auto replace = [&](const std::string& from, const std::string& to) {
    const size_t at = html.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    html.replace(at, from.size(), to);
  };
  replace("class=\"section hidewhen-nodocsopen hidden\"", "class=\"section hidewhen-nodocsopen\"");
  replace("class=\"section hidewhen-docsopen\"", "class=\"section hidewhen-docsopen hidden\"");
  replace("<li class=\"hidden\"><a id=\"lnkWindow1\" href=\"#\">Window 1</a>",
          "<li class=\"\"><a id=\"lnkWindow1\" href=\"#\">summer.kvd (Design)</a>");
  replace("<li class=\"hidden\"><a id=\"lnkRecent1\" href=\"#\">Recent 1</a>",
          "<li class=\"\"><a id=\"lnkRecent1\" href=\"#\">party.kvd</a>");
  EXPECT_EQ(Summary(browser), Expected(html));

  // Once the window is marked closing, the page reads as without it.
  appMarkWindowClosing(doc);
  appRecentFiles = APPRECENTLIST{};
  appRefreshStartPage();
  std::string back = kExpectedNoDocuments;
  // The class words taken out and put back leave the same text.
  EXPECT_EQ(Summary(browser), Expected(back));
}

TEST_F(StartPage, DisabledLinkLosesItsHrefAndGetsItBack) {
  // Insert Text is off outside the text tools; a recent project outside an
  // LI only has its text written.
  const std::string html =
      "<html><body><ul><li><a id=\"lnkInsertText\" href=\"go\">x</a></li></ul>"
      "<p><a id=\"lnkRecent2\" href=\"keep.html\" class=\"big\">y</a></p></body></html>";
  ASSERT_TRUE(gxWebLoadPage(browser, html.data(), html.size()));
  gxPump();
  appAddRecentFile(u"/home/user/a.kvd", 0);
  appAddRecentFile(u"/home/user/b.kvd", 0);
  VIEWSTR view{};
  view.design = -1;
  ASSERT_EQ(appApplyPageStates(&view, browser), 1);
  std::vector<GXWEBNODE*> links = gxWebElements(browser, "a");
  ASSERT_EQ(links.size(), 2u);
  std::u16string value;
  EXPECT_FALSE(gxWebGetAttribute(links[0], "href", &value));
  ASSERT_TRUE(gxWebGetAttribute(links[0], "class", &value));
  EXPECT_EQ(value, u"disabled");
  EXPECT_EQ(gxWebGetText(links[0]), u"Insert Text");
  ASSERT_TRUE(gxWebGetAttribute(links[1], "href", &value));
  EXPECT_EQ(value, u"keep.html");
  ASSERT_TRUE(gxWebGetAttribute(links[1], "class", &value));
  EXPECT_EQ(value, u"big");
  EXPECT_EQ(gxWebGetText(links[1]), u"a.kvd");
  // Enabled again without an href: it gets "#".
  view.textModeFlag = 1;
  ASSERT_EQ(appApplyPageStates(&view, browser), 1);
  ASSERT_TRUE(gxWebGetAttribute(links[0], "href", &value));
  EXPECT_EQ(value, u"#");
  ASSERT_TRUE(gxWebGetAttribute(links[0], "class", &value));
  EXPECT_EQ(value, u"");
}

TEST_F(StartPage, SystemCloseDoesNothingAndPageLoadedIsCalled) {
  EXPECT_EQ(SendMessage(page, WM_SYSCOMMAND, SC_CLOSE, 0), 1);
  EXPECT_TRUE(IsWindow(page));
  appSetPageLoadedNotice(page, 1);
  std::vector<std::string> calls = gxWebScriptCalls(browser);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "page_loaded(\"\")");
  // The first completed page made the start page the progress page.
  EXPECT_EQ(appProgressPage(), browser);
}

// The start page holds nothing to save: the frame's silent close query
// (which the automation's close request runs) is not refused by it.
TEST_F(StartPage, SilentCloseQueryIsNotRefusedByThePage) {
  EXPECT_EQ(SendMessage(page, 1377, 0, 0), 1);
  const HWND before = mnhWndMDIClient;
  mnhWndMDIClient = client;
  EXPECT_EQ(appQueryCloseAll(0), 1);
  mnhWndMDIClient = before;
}

// The hosted pages' lists are let go at the end of a run and load again
// on their next use.
TEST_F(StartPage, PageListsLoadAgainAfterTheirRelease) {
  const int32_t commands = appPageLists().commandCount;
  ASSERT_GT(commands, 0);
  appReleasePageLists();
  EXPECT_EQ(appPageLists().commandCount, commands);
  EXPECT_EQ(appPageLists().commands[0], 353);  // New, the first command of word list 1028
}

// The start page of a whole working day: every refresh calls the page's
// hook, and the record of calls keeps only the latest.
TEST_F(StartPage, ManyRefreshesKeepTheScriptCallRecordSmall) {
  for (int i = 0; i < 3 * static_cast<int>(GXWEB_SCRIPT_CALLS_KEPT); ++i) appRefreshStartPage();
  appSetPageLoadedNotice(page, 1);
  const std::vector<std::string> calls = gxWebScriptCalls(browser);
  EXPECT_EQ(calls.size(), GXWEB_SCRIPT_CALLS_KEPT);
  EXPECT_EQ(calls.back(), "page_loaded(\"\")");
}

// The start page over the MDI area takes the frame's theme; coming
// forward it leaves the frame no control strip or speed-tool window; the
// system commands other than Close reach the MDI child defaults.
TEST_F(StartPage, ComesForwardWithoutTheDocumentsStrips) {
  RECT r{0, 0, 10, 10};
  HWND frame = gxCreateWindow(u"StartPageTestDoc", u"", 0, &r, HWND(), 0, nullptr, nullptr);
  HWND strip = gxCreateWindow(u"StartPageTestDoc", u"", 0, &r, HWND(), 0, nullptr, nullptr);
  mnhWndFrame = frame;
  HWND themed = appCreateStartPage(client, u"Korvaline Navigator", nullptr, winThemeControl(23));
  ASSERT_TRUE(IsWindow(themed));
  EXPECT_EQ(gxThemeSource(themed), frame);
  // Another child first, then the start page comes forward.
  SendMessage(client, WM_MDIACTIVATE, page.id, 0);
  mnShowCtrlStrip(strip);
  mnSetQuikWnd(strip);
  SendMessage(client, WM_MDIACTIVATE, themed.id, 0);
  EXPECT_EQ(mnGetCtrlStrip(), HWND());
  EXPECT_EQ(mnGetQuikWnd(), HWND());
  SendMessage(themed, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(themed));
  SendMessage(themed, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_TRUE(IsZoomed(themed));
  EXPECT_EQ(SendMessage(themed, WM_SYSCOMMAND, SC_CLOSE, 0), 1);
  EXPECT_TRUE(IsWindow(themed));
  mnhWndFrame = HWND();
  DestroyWindow(strip);
  DestroyWindow(frame);
}

TEST_F(StartPage, PageWithoutScriptStillGetsItsStates) {
  const std::string html = "<html><body><h2 id=\"hdrHelp\">x</h2></body></html>";
  ASSERT_TRUE(gxWebLoadPage(browser, html.data(), html.size()));
  gxPump();
  std::vector<GXWEBNODE*> h = gxWebElements(browser, "h2");
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(gxWebGetText(h[0]), u"Help and Support");
}

}  // namespace
