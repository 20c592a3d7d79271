// The picture editor's small library calls: the program folder into a
// buffer of the caller's size, the paint bracket's refusals, the theme's
// colours, and a hosted page's element texts set by id.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gxmemman/pool.h"
#include "gxwin/editorsupport.h"
#include "gxwin/webbrowser.h"
#include "kvos/utf.h"

namespace {

TEST(ProgramFolder, FitsTheBufferOrIsRefusedWhole) {
  const std::u16string folder = gxProgPath();
  ASSERT_FALSE(folder.empty());
  ASSERT_EQ(folder.back(), u'/');
  // Counts the characters without the closing null, so n + 1 is the smallest buffer that fits.
  const int32_t n = static_cast<int32_t>(folder.size());
  struct Case {
    // Sizes include room for the null. At n the text alone would fit but its null would not, so
    // the call refuses rather than cutting the path. The size is signed, so a negative one must be
    // refused too.
    int32_t size;
    int32_t length;  // 0: refused, the buffer left empty
  } cases[] = {{n + 1, n}, {n + 40, n}, {n, 0}, {1, 0}, {0, 0}, {-5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    // Larger than every size tried, whatever size the call is told, and filled with 'x' so that an
    // untouched buffer differs from one set to an empty string.
    std::vector<char16_t> buffer(static_cast<size_t>(n + 41), u'x');
    EXPECT_EQ(gxGetProgPath(buffer.data(), c.size), c.length);
    if (c.size < 1) {
      EXPECT_EQ(buffer[0], u'x');  // nothing written where there is no room at all
    } else {
      EXPECT_EQ(std::u16string(buffer.data()), c.length ? folder : u"");
    }
  }
  // A null buffer gives 0 even when a size is claimed for it.
  EXPECT_EQ(gxGetProgPath(nullptr, 300), 0);
}

// Does no painting of its own, so the test can open and close the paint bracket itself.
LRESULT Plain(HWND w, uint32_t msg, WPARAM wp, LPARAM lp) { return DefWindowProc(w, msg, wp, lp); }

TEST(PaintBracket, GivesTheUpdateAreaAndRefusesWhatCannotPaint) {
  GXWNDCLASS cls{0, Plain, 0, nullptr, u"EditorSupportPlain"};
  if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
  const RECT r{0, 0, 80, 60};
  HWND w = gxCreateWindow(cls.className, u"", WS_VISIBLE, &r, HWND(), 1, nullptr, nullptr);
  ASSERT_TRUE(w);
  // Empties the update area first. Anything still pending from showing the window would otherwise
  // be joined to the part below, and rcPaint would be larger than it.
  ValidateRect(w, nullptr);
  const RECT part{10, 5, 30, 25};
  InvalidateRect(w, &part, 0);
  PAINTSTRUCT ps{};
  HDC dc = gxBeginPaint(w, &ps);
  ASSERT_TRUE(dc);
  EXPECT_EQ(ps.rcPaint.left, 10);
  EXPECT_EQ(ps.rcPaint.top, 5);
  EXPECT_EQ(ps.rcPaint.right, 30);
  EXPECT_EQ(ps.rcPaint.bottom, 25);
  EXPECT_TRUE(EndPaint(w, &ps));
  // The area was taken: nothing is left to paint.
  RECT left{};
  EXPECT_FALSE(GetUpdateRect(w, &left, 0));

  // Keeps a handle that was once valid, a different case from the null handle.
  HWND gone = gxCreateWindow(cls.className, u"", WS_VISIBLE, &r, HWND(), 2, nullptr, nullptr);
  DestroyWindow(gone);
  struct Case {
    const char* name;
    HWND window;
    bool record;
  } cases[] = {{"no record", w, false}, {"no window", HWND(), true}, {"destroyed window", gone, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PAINTSTRUCT p{};
    // Filled with values other than zero, so that the check on the right edge can tell a cleared
    // record from an untouched one.
    p.rcPaint = RECT{1, 2, 3, 4};
    EXPECT_EQ(gxBeginPaint(c.window, c.record ? &p : nullptr), nullptr);
    if (c.record) {
      EXPECT_EQ(p.rcPaint.right, 0);  // the record is cleared, never left stale
    }
  }
  DestroyWindow(w);
}

TEST(ThemeColours, SystemColoursFollowTheSystemAndIdsTheTable) {
  // The expected colour is asked of gxGetSysColor rather than written down, so the test holds
  // whatever the system colours are. The index -1 must give the same answer from both calls as
  // well.
  for (int32_t index : {0, 5, 8, 15, int32_t(GX_COLOR_HIGHLIGHT), -1, 31}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(gxThemeGetSysColor(HWND(), index), gxGetSysColor(index));
  }
  struct Case {
    int32_t id;
    COLORREF colour;
  } cases[] = {{GX_THEMECOLOR_PANEL, 0xC0C0C0}, {0, GX_THEME_NO_COLOR}, {3801, GX_THEME_NO_COLOR},
               {-3802, GX_THEME_NO_COLOR}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(gxThemeGetColorEx(HWND(), 0, 1, c.id), c.colour);
    EXPECT_EQ(gxThemeGetColorEx(HWND(), 7, 3, c.id), c.colour);  // any control, any state
  }
}

// There is no expectation to fail here. The block is handed over for good, so the test must not
// free it again.
TEST(ListItemFree, FreesTheLibrarysBlocksAndIgnoresNull) {
  // A leak or a double free shows under the address checker.
  gxPicToolFreeListItem(vmAlloc(24, 0));
  gxPicToolFreeListItem(nullptr);
}

// Gives a null handle both when the window cannot be made and when the page does not load, so one
// check by the caller covers both. The tests call gxWebBrowserInit before using it.
HWND PageWith(const std::string& html) {
  const RECT r{0, 0, 200, 100};
  HWND b = gxCreateWindow(u"BCWebBrowserClass", u"", WS_CHILD, &r, HWND(), 1, nullptr, nullptr);
  if (b && !gxWebLoadPage(b, html.data(), html.size())) return HWND();
  return b;
}

// A nonzero answer asks for the next id. The walk is told to stop at the 100th, so one that never
// ended by itself could not hang the test.
BOOL Collect(GXHTMLDOCUMENT*, const char16_t* id, void* user) {
  auto* ids = static_cast<std::vector<std::string>*>(user);
  ids->push_back(kvos::ToUtf8(id));
  return ids->size() < 100;
}

TEST(PageElements, IdsComeInDocumentOrderAndTheWalkStopsWhenAsked) {
  ASSERT_TRUE(gxWebBrowserInit(HINSTANCE()));
  HWND b = PageWith(
      "<html><body><div id=\"outer\"><p id=\"a\">x</p><p>no id</p><span id=\"\">empty</span>"
      "<input id=\"go\" type=\"button\" value=\"Go\"></div><p id=\"z\">y</p></body></html>");
  ASSERT_TRUE(b);
  GXHTMLDOCUMENT* doc = nullptr;
  ASSERT_TRUE(gxGetHTMLDocument(b, &doc));
  std::vector<std::string> ids;
  // Four, because the paragraph without an id and the span with an empty one are passed over.
  EXPECT_EQ(gxHTMLEnumElementIDs(doc, Collect, &ids), 4);
  EXPECT_EQ(ids, (std::vector<std::string>{"outer", "a", "go", "z"}));
  // A proc that answers 0 ends the walk at that id.
  int32_t seen = 0;
  const GXHTMLIDPROC once = [](GXHTMLDOCUMENT*, const char16_t*, void* user) -> BOOL {
    ++*static_cast<int32_t*>(user);
    return 0;
  };
  // The id at which the walk stops is counted too, so the result is 1 and not 0.
  EXPECT_EQ(gxHTMLEnumElementIDs(doc, once, &seen), 1);
  EXPECT_EQ(seen, 1);
  // A missing proc or document gives -1, which keeps a bad call apart from a page without ids.
  EXPECT_EQ(gxHTMLEnumElementIDs(doc, nullptr, nullptr), -1);
  EXPECT_EQ(gxHTMLEnumElementIDs(nullptr, Collect, &ids), -1);
  // Once the control shows another page the document is dead.
  const std::string other = "<html><body><p id=\"q\">q</p></body></html>";
  ASSERT_TRUE(gxWebLoadPage(b, other.data(), other.size()));
  EXPECT_EQ(gxHTMLEnumElementIDs(doc, Collect, &ids), -1);
  // The new page does have an element "q", so the refusal comes from the dead document and not
  // from an unknown id.
  EXPECT_FALSE(gxHTMLSetElementText(doc, u"q", u"late"));
  // A dead document still has to be released by whoever got it.
  gxReleaseHTMLDocument(doc);
  DestroyWindow(b);
  gxWebBrowserCleanup();
}

TEST(PageElements, TextsAndButtonTextsBySetterAndElement) {
  ASSERT_TRUE(gxWebBrowserInit(HINSTANCE()));
  // The ids "title" and "Title" differ only in case, which shows that ids are matched exactly:
  // each must change its own paragraph.
  const std::string page =
      "<html><body><p id=\"title\">old <b>bold</b></p><input id=\"field\" type=\"button\" value=\"Old\">"
      "<button id=\"press\">Old</button><p id=\"Title\">other case</p></body></html>";
  struct Case {
    const char* name;
    bool button;  // gxHTMLSetButtonText, else gxHTMLSetElementText
    const char16_t* id;
    BOOL result;
    const char* inPage;  // what the page holds afterwards (empty: unchanged)
  } cases[] = {
      {"paragraph text", false, u"title", 1, "<p id=\"title\">&lt;i&gt;New&lt;/i&gt;</p>"},
      {"the first of the exact id", false, u"Title", 1, "<p id=\"Title\">&lt;i&gt;New&lt;/i&gt;</p>"},
      {"button of an input", true, u"field", 1, "value=\"&lt;i&gt;New&lt;/i&gt;\""},
      {"button element", true, u"press", 1, "<button id=\"press\">&lt;i&gt;New&lt;/i&gt;</button>"},
      {"not a button", true, u"title", 0, ""},
      {"no such id", false, u"missing", 0, ""},
      {"empty id", false, u"", 0, ""},
      {"null id", true, nullptr, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Loaded anew for each case, because a setter that succeeds changes the page.
    HWND b = PageWith(page);
    ASSERT_TRUE(b);
    // Taken before the call so that a refused one can be shown to have left the whole page as it
    // was.
    const std::string before = gxWebDumpPage(b);
    GXHTMLDOCUMENT* doc = nullptr;
    ASSERT_TRUE(gxGetHTMLDocument(b, &doc));
    // The new text contains markup on purpose. It must be stored as plain characters, so "<i>"
    // appears in the dump as "&lt;i&gt;" and no element is created. For "title" it also replaces
    // the bold child, not just the text before it.
    const BOOL done = c.button ? gxHTMLSetButtonText(doc, c.id, u"<i>New</i>") : gxHTMLSetElementText(doc, c.id, u"<i>New</i>");
    EXPECT_EQ(done, c.result);
    const std::string after = gxWebDumpPage(b);
    if (c.inPage[0]) EXPECT_NE(after.find(c.inPage), std::string::npos) << after;
    else EXPECT_EQ(after, before);
    gxReleaseHTMLDocument(doc);
    DestroyWindow(b);
  }
  EXPECT_FALSE(gxHTMLSetElementText(nullptr, u"title", u"x"));
  EXPECT_FALSE(gxHTMLSetButtonText(nullptr, u"field", u"x"));
  // Called last, when each page window has been destroyed.
  gxWebBrowserCleanup();
}

}  // namespace
