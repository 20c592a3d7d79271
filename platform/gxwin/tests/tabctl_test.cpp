// The tab control: its tabs laid out by their labels, the chosen tab drawn
// standing out and joined to the body, the choice by the mouse and the
// keys with the parent's say; and a property sheet's tabs and pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gxwin/controlpaint.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/keys.h"
#include "gxwin/propsheet.h"
#include "gxwin/tabctl.h"
#include "gxwin/windialog.h"

namespace {

// Drives a tab control by window messages and checks its layout, its pixels, its choice and what
// its parent hears, then a property sheet that carries such a control. The fixture opens a dialog
// from a template, adds three tabs to its single child and destroys the dialog after each test.
// The dialog and page procedures write the notifications they get into lists shared by the whole
// file, and a flag decides whether the dialog refuses a change. SetUp resets all three, so nothing
// carries over between tests.
constexpr uint32_t kDialogId = 47400, kFirstPage = 47401, kSecondPage = 47402;
constexpr int32_t kTabs = 10, kPageCheck = 20;
constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE;
// The test face draws every character 6 pixels wide.
constexpr int32_t kCharWidth = 6;

const GXDLGCONTROL kControls[] = {{kTabs, u"SysTabControl32", u"", kChild | WS_TABSTOP, 4, 4, 200, 80}};
const GXDLGCONTROL kPageControls[] = {
    {kPageCheck, u"BUTTON", u"&Trim marks", kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 4, 4, 80, 10}};
// Both pages use the same control list. The equal ids do not clash, because each page is a window
// of its own with its own children.
const GXDLGTEMPLATE kTemplates[] = {
    {kDialogId, u"Tabs", 210, 90, kControls, 1},
    {kFirstPage, u"Layout", 200, 100, kPageControls, 1},
    {kSecondPage, u"Colours", 200, 100, kPageControls, 1},
};

std::vector<std::string> g_heard;
bool g_refuse = false;

// The control asks with TCN_SELCHANGING before it moves, and a nonzero answer stops the move;
// TCN_SELCHANGE follows once it has moved. An accepted change is therefore heard as "changing",
// "changed" and a refused one as "changing" alone.
LRESULT Procedure(HWND, uint32_t message, WPARAM, LPARAM lParam) {
  if (message != WM_NOTIFY) return 0;
  const auto* h = reinterpret_cast<const NMHDR*>(lParam);
  if (h->code == TCN_SELCHANGING) {
    g_heard.push_back("changing");
    return g_refuse ? 1 : 0;
  }
  if (h->code == TCN_SELCHANGE) g_heard.push_back("changed");
  return 0;
}

std::vector<std::string> g_pageNotes;
LRESULT PageProc(HWND page, uint32_t message, WPARAM, LPARAM lParam) {
  if (message == WM_NOTIFY)
    g_pageNotes.push_back(std::to_string(gxGetWindowId(page)) + " " +
                          std::to_string(static_cast<int32_t>(reinterpret_cast<const NMHDR*>(lParam)->code)));
  // With 0 as the answer to every notification, the sheet's switch to the second page goes
  // through.
  return 0;
}

// Inserting at the index equal to the current count puts the tab last, so tabs keep the order of
// the calls. The label is copied because pszText points to writable text; the copy lives until
// SendMessage has returned.
void AddTab(HWND tabs, const char16_t* label) {
  std::u16string text = label;
  TCITEM item{};
  item.mask = TCIF_TEXT;
  item.pszText = text.data();
  SendMessage(tabs, TCM_INSERTITEM, static_cast<WPARAM>(SendMessage(tabs, TCM_GETITEMCOUNT, 0, 0)),
              reinterpret_cast<LPARAM>(&item));
}

class Tabs : public ::testing::Test {
 protected:
  void SetUp() override {
    // The face is set before any tab is added, as the expected widths count its 6 pixel
    // characters.
    gxTestSetUIFace(GX_TEST_FACE);
    gxRegisterDialogTemplates(gxSysRes(), kTemplates, static_cast<int32_t>(std::size(kTemplates)));
    g_heard.clear();
    g_pageNotes.clear();
    g_refuse = false;
    dialog_ = gxCreateDialogParam(gxSysRes(), kDialogId, HWND(), Procedure, 0, WS_VISIBLE);
    ASSERT_TRUE(dialog_);
    int32_t n = 0;
    // The template holds one control, so the first child is the tab control.
    tabs_ = gxGetChildren(dialog_, &n)[0];
    for (const char16_t* label : {u"&Page", u"Layout options", u"Ink"}) AddTab(tabs_, label);
  }
  void TearDown() override {
    if (IsWindow(dialog_)) DestroyWindow(dialog_);
    gxTestSetUIFace(nullptr);
  }
  RECT TabRect(int32_t i) {
    RECT r{};
    SendMessage(tabs_, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    return r;
  }
  // Swapping empties the list, so a call returns just what was heard since the one before it.
  std::vector<std::string> Heard() {
    std::vector<std::string> h;
    h.swap(g_heard);
    return h;
  }
  HWND dialog_, tabs_;
};

TEST_F(Tabs, EachTabIsAsWideAsItsLabelAndTheChosenOneStandsOut) {
  // "Page" is narrower than the least width; "Layout options" sets its own.
  const int32_t widths[] = {GX_TAB_MIN_WIDTH, 14 * kCharWidth + GX_TAB_PADDING, GX_TAB_MIN_WIDTH};
  // Tabs lie edge to edge: each must start where the last one ended. "Layout options" has 14
  // characters, so its width is 14 * 6 = 84 pixels plus the padding.
  int32_t x = GX_TAB_INDENT + GX_TAB_RAISE;
  for (int32_t i = 0; i < 3; ++i) {
    const RECT r = TabRect(i);
    EXPECT_EQ(r.left, x) << i;
    EXPECT_EQ(r.right - r.left, widths[i]) << i;
    EXPECT_EQ(r.top, GX_TAB_RAISE) << i;
    EXPECT_EQ(r.bottom, GX_TAB_RAISE + GX_TAB_HEIGHT) << i;
    x = r.right;
  }
  // Choosing the middle tab leaves a plain one on either side to compare it with.
  SendMessage(tabs_, TCM_SETCURSEL, 1, 0);
  RECT all{};
  GetClientRect(tabs_, &all);
  HDC dc = gxGetDIBDC(all.right, all.bottom);
  gxTestPaintInto(tabs_, dc);
  const int32_t bodyTop = GX_TAB_RAISE + GX_TAB_HEIGHT;
  const COLORREF face = gxGetSysColor(GX_COLOR_BTNFACE), ink = gxGetSysColor(GX_COLOR_WINDOWTEXT);
  for (int32_t i = 0; i < 3; ++i) {
    const RECT r = TabRect(i);
    const int32_t mid = (r.left + r.right) / 2;
    if (i == 1) {
      // Its top line at the very top, no body line under it.
      EXPECT_EQ(gxGetPixel(dc, mid, 0) & 0xFFFFFF, 0xFFFFFFu);
      EXPECT_EQ(gxGetPixel(dc, mid, bodyTop) & 0xFFFFFF, face);
    } else {
      // A plain tab starts GX_TAB_RAISE rows lower, so the top row still shows the face above it,
      // and the body's white line runs on beneath it.
      EXPECT_EQ(gxGetPixel(dc, mid, 0) & 0xFFFFFF, face) << i;
      EXPECT_EQ(gxGetPixel(dc, mid, GX_TAB_RAISE) & 0xFFFFFF, 0xFFFFFFu) << i;
      EXPECT_EQ(gxGetPixel(dc, mid, bodyTop) & 0xFFFFFF, 0xFFFFFFu) << i;
    }
    // Every label is drawn inside its own tab.
    int32_t inked = 0;
    // Two columns are left out at each side, which keeps the tab's own side lines out of the
    // count.
    for (int32_t y = r.top; y < bodyTop; ++y)
      for (int32_t px = r.left + 2; px < r.right - 2; ++px) inked += (gxGetPixel(dc, px, y) & 0xFFFFFF) == ink;
    EXPECT_GT(inked, 0) << i;
  }
  // The body's bottom right edge is dark.
  EXPECT_EQ(gxGetPixel(dc, all.right - 1, all.bottom - 1) & 0xFFFFFF, 0x404040u);
  gxDeleteDC(dc);
  // The rectangle a page takes inside the body, and back.
  RECT page = all;
  // The rectangle is changed in place: wParam 0 shrinks it from the whole control to the page
  // area, and 1 grows it back.
  SendMessage(tabs_, TCM_ADJUSTRECT, 0, reinterpret_cast<LPARAM>(&page));
  EXPECT_EQ(page.top, bodyTop + GX_TAB_BODY_MARGIN);
  EXPECT_EQ(page.left, GX_TAB_BODY_MARGIN);
  SendMessage(tabs_, TCM_ADJUSTRECT, 1, reinterpret_cast<LPARAM>(&page));
  EXPECT_EQ(page.top, all.top);
  EXPECT_EQ(page.right, all.right);
}

TEST_F(Tabs, TheMouseAndTheKeysChooseATabThatTheParentMayRefuse) {
  struct Step {
    const char* what;
    uint32_t message;
    WPARAM wParam;
    LPARAM lParam;
    bool refuse;
    int32_t chosen;
    std::vector<std::string> heard;
  };
  const RECT second = TabRect(1), third = TabRect(2);
  const LPARAM onSecond = MAKELPARAM((second.left + second.right) / 2, 10);
  const LPARAM onThird = MAKELPARAM((third.left + third.right) / 2, 10);
  const std::vector<std::string> both{"changing", "changed"};
  // The steps share one control, and each starts from the tab the last one left chosen, so their
  // order matters. After the refused click tab 1 is still chosen, which is why the right arrow
  // then reaches 2. A step that changes nothing must not notify the parent at all.
  const Step steps[] = {
      {"click the second", WM_LBUTTONDOWN, 1, onSecond, false, 1, both},
      {"click it again", WM_LBUTTONDOWN, 1, onSecond, false, 1, {}},
      {"refused", WM_LBUTTONDOWN, 1, onThird, true, 1, {"changing"}},
      {"click the body", WM_LBUTTONDOWN, 1, MAKELPARAM(20, 60), false, 1, {}},
      {"right", WM_KEYDOWN, GX_VK_RIGHT, 0, false, 2, both},
      {"right at the end", WM_KEYDOWN, GX_VK_RIGHT, 0, false, 2, {}},
      {"home", WM_KEYDOWN, GX_VK_HOME, 0, false, 0, both},
      {"left at the start", WM_KEYDOWN, GX_VK_LEFT, 0, false, 0, {}},
      {"end", WM_KEYDOWN, GX_VK_END, 0, false, 2, both},
  };
  for (const Step& s : steps) {
    // Set before the message, since the parent is asked while SendMessage is still running.
    g_refuse = s.refuse;
    SendMessage(tabs_, s.message, s.wParam, s.lParam);
    EXPECT_EQ(SendMessage(tabs_, TCM_GETCURSEL, 0, 0), s.chosen) << s.what;
    EXPECT_EQ(Heard(), s.heard) << s.what;
  }
  EXPECT_EQ(GetFocus(), tabs_);
  // Set by message: silently; a bad tab refused.
  EXPECT_EQ(SendMessage(tabs_, TCM_SETCURSEL, 0, 0), 2);
  EXPECT_EQ(SendMessage(tabs_, TCM_SETCURSEL, 9, 0), -1);
  EXPECT_TRUE(Heard().empty());
  // The chosen tab going keeps the choice on a tab that is left.
  SendMessage(tabs_, TCM_DELETEITEM, 0, 0);
  EXPECT_EQ(SendMessage(tabs_, TCM_GETCURSEL, 0, 0), 0);
  // Now the last of two tabs is chosen and deleted. Index 1 no longer exists, so the choice must
  // fall back to 0.
  SendMessage(tabs_, TCM_SETCURSEL, 1, 0);
  SendMessage(tabs_, TCM_DELETEITEM, 1, 0);
  EXPECT_EQ(SendMessage(tabs_, TCM_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(SendMessage(tabs_, TCM_GETITEMCOUNT, 0, 0), 1);
}

TEST_F(Tabs, APropertySheetShowsAPageForEachTab) {
  PROPSHEETPAGE pages[2]{};
  const uint32_t ids[] = {kFirstPage, kSecondPage};
  for (int32_t i = 0; i < 2; ++i) {
    pages[i].hInstance = gxSysRes();
    // The page names its template by number and sets no title, so the tab's label has to come from
    // the template's caption.
    pages[i].pszTemplate = GXMAKEINTRESOURCE(ids[i]);
    pages[i].pfnDlgProc = PageProc;
  }
  PROPSHEETHEADER header{};
  // A modeless sheet returns its window at once, which lets the test send it messages; a modal one
  // would hold the call until it closed.
  header.dwFlags = PSH_MODELESS;
  header.hInstance = gxSysRes();
  header.pszCaption = u"Options";
  header.nPages = 2;
  header.ppsp = pages;
  HWND sheet(static_cast<uint32_t>(gxPropertySheet(&header)));
  ASSERT_TRUE(sheet);
  HWND tabs, first(static_cast<uint32_t>(SendMessage(sheet, PSM_INDEXTOHWND, 0, 0))),
      second(static_cast<uint32_t>(SendMessage(sheet, PSM_INDEXTOHWND, 1, 0)));
  int32_t n = 0;
  const HWND* children = gxGetChildren(sheet, &n);
  // The tab control is looked up by class name, so the test does not depend on its place among the
  // sheet's children.
  for (int32_t i = 0; i < n; ++i) {
    char16_t name[32] = {};
    GetClassName(children[i], name, 32);
    if (std::u16string(name) == u"SysTabControl32") tabs = children[i];
  }
  ASSERT_TRUE(tabs);
  // The tabs carry the pages' captions; the pages lie in the body.
  char16_t label[32] = {};
  TCITEM item{};
  item.mask = TCIF_TEXT;
  item.pszText = label;
  item.cchTextMax = 32;
  SendMessage(tabs, TCM_GETITEM, 1, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(std::u16string(label), u"Colours");
  RECT at{}, body{};
  // Starting from the window rectangle keeps the body in screen coordinates, the same ones
  // GetWindowRect gives for the pages.
  GetWindowRect(tabs, &body);
  SendMessage(tabs, TCM_ADJUSTRECT, 0, reinterpret_cast<LPARAM>(&body));
  GetWindowRect(first, &at);
  EXPECT_EQ(at.left, body.left);
  EXPECT_EQ(at.top, body.top);
  EXPECT_TRUE(IsWindowVisible(first));
  EXPECT_FALSE(IsWindowVisible(second));
  // A click on the second tab shows its page in the first one's place.
  const RECT r = [&] {
    RECT t{};
    SendMessage(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&t));
    return t;
  }();
  // The item rectangle and the mouse message both use the control's client coordinates, so the
  // middle of the tab needs no conversion.
  SendMessage(tabs, WM_LBUTTONDOWN, 1, MAKELPARAM((r.left + r.right) / 2, 10));
  EXPECT_FALSE(IsWindowVisible(first));
  EXPECT_TRUE(IsWindowVisible(second));
  EXPECT_EQ(SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0), static_cast<LRESULT>(second.id));
  GetWindowRect(second, &at);
  EXPECT_EQ(at.top, body.top);
  // The sheet choosing a page moves the tab too.
  SendMessage(sheet, PSM_SETCURSEL, 0, 0);
  EXPECT_EQ(SendMessage(tabs, TCM_GETCURSEL, 0, 0), 0);
  // TearDown destroys only the fixture's dialog, and the sheet was given no parent, so the test
  // has to destroy it here.
  DestroyWindow(sheet);
}

}  // namespace
