// The browser control's page view: the body's text, headings, lists and
// links drawn in the test face; hidden parts left out; links laid out where
// their words are, blue and underlined when they take a click, grey when
// disabled; a click on an enabled link tells the parent and names it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gxwin/controlpaint.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/webbrowser.h"

namespace {

std::vector<std::pair<uint16_t, uint16_t>> g_told;  // id and code

LRESULT ParentProc(HWND w, uint32_t m, WPARAM wp, LPARAM lp) {
  if (m == WM_COMMAND) g_told.emplace_back(LOWORD(wp), HIWORD(wp));
  return DefWindowProc(w, m, wp, lp);
}

const char kPage[] = R"HTML(<html><head><title>Panel</title><script>function page_loaded(){}</script></head>
<body>
<h2 id="hdr">Actions</h2>
<ul>
<li><a id="lnkNext" href="#">Next Design</a></li>
<li><a id="lnkOff" class="disabled">Delete Design</a></li>
<li class="hidden"><a id="lnkHidden" href="#">Hidden</a></li>
<li><a id="lnkLong" href="#">one two three four five six seven eight</a></li>
</ul>
<div class="section hidden"><p>Not shown</p></div>
<p>Plain text</p>
</body></html>
)HTML";

class PageView : public ::testing::Test {
 protected:
  void SetUp() override {
    gxRegisterWebBrowserClass();
    gxTestSetUIFace(GX_TEST_FACE);
    GXWNDCLASS cls{0, ParentProc, 0, nullptr, u"PageViewTestParent"};
    if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
    const RECT r{0, 0, 400, 400};
    parent_ = gxCreateWindow(u"PageViewTestParent", u"", 0, &r, HWND(), 0, nullptr, nullptr);
    ShowWindow(parent_, SW_SHOW);
    const RECT b{0, 0, 200, 300};
    browser_ = gxCreateWindow(u"BCWebBrowserClass", u"", 0x50000000u, &b, parent_, 1111, nullptr, nullptr);
    ASSERT_TRUE(browser_);
    ASSERT_TRUE(gxWebLoadPage(browser_, kPage, sizeof(kPage) - 1));
    gxPump();
    g_told.clear();
  }
  void TearDown() override {
    DestroyWindow(parent_);
    gxTestSetUIFace(nullptr);
  }
  HDC Paint() {
    HDC dc = gxGetDIBDC(400, 400);
    gxTestPaintInto(parent_, dc);
    return dc;
  }
  static int32_t Count(HDC dc, const RECT& r, COLORREF c) {
    int32_t n = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right; ++x) n += gxGetPixel(dc, x, y) == c;
    return n;
  }
  const GXWEBLINK* Find(const std::vector<GXWEBLINK>& links, const char16_t* id) {
    for (const GXWEBLINK& l : links)
      if (l.id == id) return &l;
    return nullptr;
  }

  HWND parent_, browser_;
};

TEST_F(PageView, TextHeadingsListsAndLinksAreLaidOutAndDrawn) {
  const std::vector<GXWEBLINK> links = gxWebLinks(browser_);
  ASSERT_EQ(3u, links.size()) << "the hidden item's link is left out";
  const GXWEBLINK* next = Find(links, u"lnkNext");
  const GXWEBLINK* off = Find(links, u"lnkOff");
  const GXWEBLINK* longer = Find(links, u"lnkLong");
  ASSERT_TRUE(next && off && longer);
  EXPECT_TRUE(next->enabled);
  EXPECT_FALSE(off->enabled);
  EXPECT_TRUE(longer->enabled);
  // In order down the page, in the list 14 pixels in after the bullet;
  // the test face at 12 pixels: "Next Design" 11 cells of 6.
  EXPECT_GT(next->rect.top, 8 + 14) << "below the heading";
  EXPECT_GT(off->rect.top, next->rect.top);
  EXPECT_GT(longer->rect.top, off->rect.top);
  EXPECT_GT(next->rect.left, 8 + 14);
  EXPECT_EQ(11 * 6, next->rect.right - next->rect.left);
  EXPECT_EQ(12, next->rect.bottom - next->rect.top);
  // The long link wraps at the right margin: taller than a line, within
  // the control's width less its margin.
  EXPECT_GT(longer->rect.bottom - longer->rect.top, 12);
  EXPECT_LE(longer->rect.right, 200 - 8);

  HDC dc = Paint();
  const COLORREF blue = 0x00CC3300, grey = gxGetSysColor(GX_COLOR_GRAYTEXT), ink = gxGetSysColor(GX_COLOR_WINDOWTEXT);
  EXPECT_GT(Count(dc, next->rect, blue), 11 * 4) << "the link in blue";
  EXPECT_EQ(0, Count(dc, next->rect, grey));
  EXPECT_GT(Count(dc, off->rect, grey), 11) << "the disabled link in grey";
  EXPECT_EQ(0, Count(dc, off->rect, blue));
  // Underlined: a full blue row just under the link's baseline (ascent 10).
  const int32_t under = next->rect.top + 11;
  EXPECT_EQ(next->rect.right - next->rect.left,
            Count(dc, RECT{next->rect.left, under, next->rect.right, under + 1}, blue));
  // The heading in bold ink above the list, the plain text below it.
  EXPECT_GT(Count(dc, RECT{8, 8, 200, next->rect.top - 2}, ink), 10);
  EXPECT_GT(Count(dc, RECT{8, longer->rect.bottom + 2, 200, 300}, ink), 10);
  // Nothing drawn past the text: the hidden section has no place.
  EXPECT_EQ(0, Count(dc, RECT{0, longer->rect.bottom + 40, 200, 300}, ink));
  gxDeleteDC(dc);
}

TEST_F(PageView, AClickOnAnEnabledLinkTellsTheParentAndNamesIt) {
  const std::vector<GXWEBLINK> links = gxWebLinks(browser_);
  const GXWEBLINK* next = Find(links, u"lnkNext");
  const GXWEBLINK* off = Find(links, u"lnkOff");
  ASSERT_TRUE(next && off);
  auto click = [&](int32_t x, int32_t y) {
    g_told.clear();
    SendMessage(browser_, WM_LBUTTONDOWN, 0, MAKELPARAM(static_cast<uint16_t>(x), static_cast<uint16_t>(y)));
    gxPump();
  };
  struct Case {
    const char* what;
    int32_t x, y;
    bool told;
    std::u16string named;
  };
  const Case cases[] = {
      {"the disabled link", off->rect.left + 2, off->rect.top + 2, false, u""},
      {"beside the links", 190, next->rect.top + 2, false, u""},
      {"the enabled link", next->rect.left + 2, next->rect.top + 2, true, u"lnkNext"},
      {"its last character", next->rect.right - 1, next->rect.bottom - 1, true, u"lnkNext"},
  };
  for (const Case& c : cases) {
    click(c.x, c.y);
    const bool told = g_told.size() == 1 && g_told[0].first == 1111 && g_told[0].second == GXWB_LINKCLICKED;
    EXPECT_EQ(c.told, told) << c.what;
    if (c.told) EXPECT_EQ(c.named, gxWebClickedLink(browser_)) << c.what;
  }
  // A new page forgets the click.
  ASSERT_TRUE(gxWebLoadPage(browser_, kPage, sizeof(kPage) - 1));
  EXPECT_EQ(u"", gxWebClickedLink(browser_));
  EXPECT_TRUE(gxWebLinks(HWND()).empty());
}

}  // namespace
