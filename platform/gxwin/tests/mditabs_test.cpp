// The tab host "BCMDICLIENT": tabs stacked from the top with their caption
// and, while open, their content; heights and themes by message; a click on
// a caption opens or closes its tab and tells the host's parent; with
// GXMDI_ONEOPEN opening one tab closes the others; the logo sends its
// command; the content's notifications reach the host's parent; a window
// procedure replaced and handed on; the captions and the logo band painted
// with their states; the keyboard walking the captions.
#include "gxwin/mditabs.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "gxwin/controlpaint.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/keys.h"

namespace {

struct Msg {
  uint32_t message;
  WPARAM wParam;
  LPARAM lParam;
};
std::vector<Msg> g_parentSaw;
int32_t g_contentCreated = 0;
void* g_contentData = nullptr;

LRESULT ParentProc(HWND w, uint32_t m, WPARAM wp, LPARAM lp) {
  if (m == WM_COMMAND || m == GXMDI_TABOPENED) g_parentSaw.push_back(Msg{m, wp, lp});
  return DefWindowProc(w, m, wp, lp);
}

LRESULT ContentProc(HWND w, uint32_t m, WPARAM wp, LPARAM lp) {
  if (m == WM_CREATE) {
    ++g_contentCreated;
    g_contentData = reinterpret_cast<void*>(lp);
    // A content given -1 as its data refuses to be created.
    return lp == -1 ? -1 : 0;
  }
  return DefWindowProc(w, m, wp, lp);
}

LPARAM Point(int32_t x, int32_t y) { return MAKELPARAM(static_cast<uint16_t>(x), static_cast<uint16_t>(y)); }

class MdiTabs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gxRegisterMdiTabClass());
    GXWNDCLASS parent{0, ParentProc, 0, nullptr, u"MdiTabsTestParent"};
    gxRegisterClass(&parent);
    GXWNDCLASS content{0, ContentProc, 0, nullptr, u"MdiTabsTestContent"};
    gxRegisterClass(&content);
    RECT r{0, 0, 800, 600};
    parent_ = gxCreateWindow(u"MdiTabsTestParent", u"", 0, &r, HWND(), 0, nullptr, nullptr);
    g_parentSaw.clear();
  }
  void TearDown() override { DestroyWindow(parent_); }

  HWND MakeHost(uint32_t style) {
    RECT r{10, 20, 210, 520};  // 200 x 500 in the parent
    return gxCreateWindow(u"BCMDICLIENT", u"", style, &r, parent_, 3844, nullptr, nullptr);
  }
  HWND AddTab(HWND host, const char16_t* caption, BOOL open, intptr_t id, int32_t height) {
    HWND c = gxCreateNewMdiTab(host, caption, u"MdiTabsTestContent", open, 0x40000016u, id, nullptr);
    if (c) {
      const int32_t pair[2] = {height, height};
      EXPECT_EQ(1, SendMessage(host, GXMDI_SETTABHEIGHT, static_cast<WPARAM>(GetParent(c).id),
                               reinterpret_cast<LPARAM>(pair)));
    }
    return c;
  }
  GXMDITABINFO Info(HWND host, int32_t i) {
    GXMDITABINFO info{};
    EXPECT_TRUE(gxMdiTabInfo(host, i, &info));
    return info;
  }

  HWND parent_;
};

TEST_F(MdiTabs, TabsStackFromTheTop) {
  HWND host = MakeHost(0);
  ASSERT_TRUE(host);
  HWND a = AddTab(host, u"Actions", 1, 3845, 150);
  HWND b = AddTab(host, u"Backgrounds", 0, 3846, 200);
  HWND c = AddTab(host, u"Text", 1, 3847, 100);
  ASSERT_TRUE(a && b && c);
  ASSERT_EQ(3, gxMdiTabCount(host));
  // The content's parent is its tab's frame, which has the content's id.
  EXPECT_EQ(GetParent(a), Info(host, 0).frame);
  EXPECT_EQ(GetParent(GetParent(a)), host);
  EXPECT_EQ(3846, gxGetWindowId(GetParent(b)));

  struct Row {
    int32_t index;
    const char16_t* caption;
    bool open;
    RECT frame;    // in the host
    RECT content;  // in the frame
    bool contentShown;
  };
  const int32_t C = GXMDI_CAPTION_HEIGHT;
  const Row rows[] = {
      {0, u"Actions", true, {0, 0, 200, C + 150}, {0, C, 200, C + 150}, true},
      {1, u"Backgrounds", false, {0, C + 150, 200, 2 * C + 150}, {0, C, 200, C + 200}, false},
      {2, u"Text", true, {0, 2 * C + 150, 200, 3 * C + 250}, {0, C, 200, C + 100}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.index);
    const GXMDITABINFO info = Info(host, row.index);
    EXPECT_EQ(std::u16string(row.caption), info.caption);
    EXPECT_EQ(row.open, info.open != 0);
    EXPECT_EQ(row.frame.top, info.frameRect.top);
    EXPECT_EQ(row.frame.bottom, info.frameRect.bottom);
    EXPECT_EQ(row.frame.right, info.frameRect.right);
    EXPECT_EQ(row.content.top, info.contentRect.top);
    EXPECT_EQ(row.content.bottom, info.contentRect.bottom);
    EXPECT_EQ(row.contentShown, IsWindowVisible(info.content) != 0);
  }
}

// On a screen of scale 2 each caption bar is twice as high; the content's
// own height is the caller's.
TEST_F(MdiTabs, CaptionsAtTheScreensScale) {
  gxSetScreenScale(2);
  HWND host = MakeHost(0);
  AddTab(host, u"Actions", 1, 3845, 150);
  const GXMDITABINFO info = Info(host, 0);
  EXPECT_EQ(info.frameRect.bottom - info.frameRect.top, 2 * GXMDI_CAPTION_HEIGHT + 150);
  EXPECT_EQ(info.contentRect.top, 2 * GXMDI_CAPTION_HEIGHT);
  DestroyWindow(host);
  gxSetScreenScale(1);
}

TEST_F(MdiTabs, HeightAndThemeMessages) {
  HWND host = MakeHost(0);
  HWND a = AddTab(host, u"Actions", 1, 3845, 150);
  HWND frame = GetParent(a);
  struct Case {
    int32_t minimum, height, expected;
  };
  // The content takes the larger of the two numbers.
  const Case cases[] = {{100, 300, 300}, {120, 80, 120}, {0, 0, 0}, {-5, 40, 40}};
  for (const Case& c : cases) {
    const int32_t pair[2] = {c.minimum, c.height};
    EXPECT_EQ(1, SendMessage(host, GXMDI_SETTABHEIGHT, static_cast<WPARAM>(frame.id), reinterpret_cast<LPARAM>(pair)));
    const GXMDITABINFO info = Info(host, 0);
    EXPECT_EQ(c.expected, info.height) << c.minimum << "," << c.height;
    EXPECT_EQ(GXMDI_CAPTION_HEIGHT + c.expected, info.frameRect.bottom - info.frameRect.top);
  }
  EXPECT_EQ(1, SendMessage(host, GXMDI_SETTABTHEME, static_cast<WPARAM>(frame.id), 77));
  EXPECT_EQ(77, Info(host, 0).theme);
  // A window that is not one of the host's tabs is refused.
  const int32_t pair[2] = {1, 1};
  EXPECT_EQ(0, SendMessage(host, GXMDI_SETTABHEIGHT, static_cast<WPARAM>(a.id), reinterpret_cast<LPARAM>(pair)));
  EXPECT_EQ(0, SendMessage(host, GXMDI_SETTABTHEME, static_cast<WPARAM>(parent_.id), 5));
  EXPECT_EQ(0, SendMessage(host, GXMDI_SETTABHEIGHT, static_cast<WPARAM>(frame.id), 0));
}

TEST_F(MdiTabs, CaptionClicksOpenAndCloseTabs) {
  struct Case {
    const char* name;
    uint32_t style;
    int32_t clickTab;
    // Expected open states of the three tabs and the parent's 1362
    // notifications (low word open, high word id) in order.
    bool open[3];
    std::vector<WPARAM> told;
  };
  const Case cases[] = {
      {"open a closed tab", 0, 1, {true, true, false}, {MAKEWPARAM(1, 3846)}},
      {"close an open tab", 0, 0, {false, false, false}, {MAKEWPARAM(0, 3845)}},
      {"one open: opening closes the others", GXMDI_ONEOPEN, 2, {false, false, true},
       {MAKEWPARAM(0, 3845), MAKEWPARAM(1, 3847)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND host = MakeHost(0x560000C4u | c.style);
    AddTab(host, u"A", 1, 3845, 100);
    AddTab(host, u"B", 0, 3846, 100);
    AddTab(host, u"C", 0, 3847, 100);
    g_parentSaw.clear();
    // A click in the middle of the tab's caption, sent to its frame in the
    // frame's own coordinates.
    const GXMDITABINFO before = Info(host, c.clickTab);
    SendMessage(before.frame, WM_LBUTTONDOWN, 0, Point(50, GXMDI_CAPTION_HEIGHT / 2));
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(c.open[i], Info(host, i).open != 0) << i;
    std::vector<WPARAM> told;
    for (const Msg& m : g_parentSaw)
      if (m.message == GXMDI_TABOPENED) told.push_back(m.wParam);
    EXPECT_EQ(c.told, told);
    DestroyWindow(host);
  }
}

TEST_F(MdiTabs, ClickBelowTheCaptionOrOutsideTabsChangesNothing) {
  HWND host = MakeHost(0);
  AddTab(host, u"A", 1, 3845, 100);
  g_parentSaw.clear();
  // Inside the open tab's content and below the last tab.
  SendMessage(host, WM_LBUTTONDOWN, 0, Point(50, GXMDI_CAPTION_HEIGHT + 10));
  SendMessage(host, WM_LBUTTONDOWN, 0, Point(50, 300));
  EXPECT_TRUE(Info(host, 0).open);
  EXPECT_TRUE(g_parentSaw.empty());
  // Setting the state the tab already has tells nobody.
  EXPECT_TRUE(gxMdiSetTabOpen(host, Info(host, 0).frame, 1));
  EXPECT_TRUE(g_parentSaw.empty());
  EXPECT_FALSE(gxMdiSetTabOpen(host, parent_, 1));
}

TEST_F(MdiTabs, LogoSendsItsCommand) {
  HWND host = MakeHost(0);
  AddTab(host, u"A", 0, 3845, 100);
  EXPECT_FALSE(gxMdiLogoInfo(host, nullptr, nullptr, nullptr));
  ASSERT_TRUE(gxSetMdiLogo(host, 9, 4013));
  RECT logo{};
  uint32_t command = 0;
  ASSERT_TRUE(gxMdiLogoInfo(host, &logo, nullptr, &command));
  EXPECT_EQ(4013u, command);
  EXPECT_EQ(500 - GXMDI_LOGO_HEIGHT, logo.top);
  EXPECT_EQ(500, logo.bottom);
  g_parentSaw.clear();
  SendMessage(host, WM_LBUTTONDOWN, 0, Point(100, 500 - GXMDI_LOGO_HEIGHT / 2));
  ASSERT_EQ(1u, g_parentSaw.size());
  EXPECT_EQ(static_cast<uint32_t>(WM_COMMAND), g_parentSaw[0].message);
  EXPECT_EQ(4013u, LOWORD(g_parentSaw[0].wParam));
  EXPECT_EQ(0u, HIWORD(g_parentSaw[0].wParam));
  // Without a logo the same click does nothing.
  gxSetMdiLogo(host, 0, 4013);
  g_parentSaw.clear();
  SendMessage(host, WM_LBUTTONDOWN, 0, Point(100, 500 - GXMDI_LOGO_HEIGHT / 2));
  EXPECT_TRUE(g_parentSaw.empty());
  EXPECT_FALSE(gxSetMdiLogo(parent_, 9, 4013));
}

TEST_F(MdiTabs, ContentNotificationsReachTheHostsParent) {
  HWND host = MakeHost(0);
  HWND a = AddTab(host, u"A", 1, 3846, 100);
  g_parentSaw.clear();
  SendMessage(GetParent(a), WM_COMMAND, MAKEWPARAM(3846, 103), static_cast<LPARAM>(a.id));
  ASSERT_EQ(1u, g_parentSaw.size());
  EXPECT_EQ(MAKEWPARAM(3846, 103), g_parentSaw[0].wParam);
}

TEST_F(MdiTabs, CreationFailuresAddNoTab) {
  HWND host = MakeHost(0);
  int marker = 0;
  g_contentCreated = 0;
  // The creation data reaches the content.
  ASSERT_TRUE(gxCreateNewMdiTab(host, u"A", u"MdiTabsTestContent", 0, 0, 3845, &marker));
  EXPECT_EQ(&marker, g_contentData);
  EXPECT_FALSE(gxCreateNewMdiTab(host, u"B", u"NoSuchClass", 0, 0, 3846, nullptr));
  EXPECT_FALSE(gxCreateNewMdiTab(host, u"C", u"MdiTabsTestContent", 0, 0, 3847, reinterpret_cast<void*>(-1)));
  EXPECT_FALSE(gxCreateNewMdiTab(parent_, u"D", u"MdiTabsTestContent", 0, 0, 3848, nullptr));
  EXPECT_EQ(1, gxMdiTabCount(host));
  // Only the tab frame of the first tab is left among the host's children.
  int32_t count = 0;
  gxGetChildren(host, &count);
  EXPECT_EQ(1, count);
  // Destroying the host forgets it.
  DestroyWindow(host);
  EXPECT_EQ(0, gxMdiTabCount(host));
}

LRESULT g_lastSeenByNew = 0;
WNDPROC g_old = nullptr;
LRESULT Replacement(HWND w, uint32_t m, WPARAM wp, LPARAM lp) {
  if (m == WM_USER + 7) return g_lastSeenByNew = 42;
  return g_old(w, m, wp, lp);
}

TEST_F(MdiTabs, WindowProcedureReplacedAndHandedOn) {
  HWND host = MakeHost(0);
  AddTab(host, u"A", 0, 3845, 100);
  g_old = gxSetWindowProc(host, Replacement);
  ASSERT_TRUE(g_old);
  EXPECT_EQ(42, SendMessage(host, WM_USER + 7, 0, 0));
  // The host's own messages still reach it through the old procedure.
  const int32_t pair[2] = {60, 60};
  EXPECT_EQ(1, SendMessage(host, GXMDI_SETTABHEIGHT, static_cast<WPARAM>(Info(host, 0).frame.id),
                           reinterpret_cast<LPARAM>(pair)));
  EXPECT_EQ(nullptr, gxSetWindowProc(host, nullptr));
  EXPECT_EQ(nullptr, gxSetWindowProc(HWND(), Replacement));
}


// The host's paint, read back from an image of the parent. The host sits at
// (10, 20), 200 pixels wide; captions use the test face.
class MdiTabsPainted : public MdiTabs {
 protected:
  void SetUp() override {
    MdiTabs::SetUp();
    ShowWindow(parent_, SW_SHOW);
    gxTestSetUIFace(GX_TEST_FACE);
    host_ = MakeHost(0x560000C4u);
    ASSERT_TRUE(host_);
    AddTab(host_, u"Actions", 1, 3845, 100);
    AddTab(host_, u"Text", 0, 3846, 100);
    AddTab(host_, u"Merge", 0, 3847, 100);
    gxSetMdiLogo(host_, 9, 4013);
  }
  void TearDown() override {
    gxTestSetUIFace(nullptr);
    MdiTabs::TearDown();
  }
  // The parent painted; pixels in the host's client coordinates.
  void Paint() {
    if (dc_) gxDeleteDC(dc_);
    dc_ = gxGetDIBDC(800, 600);
    ASSERT_TRUE(dc_);
    gxTestPaintInto(parent_, dc_);
  }
  COLORREF At(int32_t x, int32_t y) const { return gxGetPixel(dc_, 10 + x, 20 + y); }
  // A caption's pixels, row by row.
  std::vector<COLORREF> Caption(int32_t index) {
    const int32_t top = Info(host_, index).frameRect.top;
    std::vector<COLORREF> out;
    for (int32_t y = top; y < top + GXMDI_CAPTION_HEIGHT; ++y)
      for (int32_t x = 0; x < 200; ++x) out.push_back(At(x, y));
    return out;
  }
  bool Inked(int32_t left, int32_t top, int32_t right, int32_t bottom) const {
    const COLORREF ink = gxGetSysColor(GX_COLOR_WINDOWTEXT);
    for (int32_t y = top; y < bottom; ++y)
      for (int32_t x = left; x < right; ++x)
        if (At(x, y) == ink) return true;
    return false;
  }

  HWND host_;
  HDC dc_ = nullptr;

 public:
  ~MdiTabsPainted() override {
    if (dc_) gxDeleteDC(dc_);
  }
};

TEST_F(MdiTabsPainted, CaptionsShowTheirTextOpenStateAndTheMouse) {
  Paint();
  const COLORREF face = gxGetSysColor(GX_COLOR_BTNFACE), ink = gxGetSysColor(GX_COLOR_WINDOWTEXT);
  const COLORREF white = 0xFFFFFF, shadow = 0x808080;
  // The open mark: 9 pixels square, its right side 8 pixels from the
  // caption's end, centred on the caption's height.
  const int32_t markLeft = 200 - 8 - 9, markTop = (GXMDI_CAPTION_HEIGHT - 9) / 2;
  struct Case {
    int32_t index;
    size_t chars;
    bool open;
  };
  const Case cases[] = {{0, 7, true}, {1, 4, false}, {2, 5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    const int32_t top = Info(host_, c.index).frameRect.top;
    EXPECT_EQ(white, At(100, top)) << "the raised edge above";
    EXPECT_EQ(white, At(0, top + 10)) << "and at the left";
    EXPECT_EQ(shadow, At(100, top + GXMDI_CAPTION_HEIGHT - 1)) << "the shadow below";
    EXPECT_EQ(shadow, At(199, top + 10)) << "and at the right";
    EXPECT_EQ(face, At(120, top + 12)) << "the face between the text and the mark";
    // The caption from 8 pixels in: the test face's cells of 6 pixels at
    // 12 pixels, each with ink.
    for (size_t i = 0; i < c.chars; ++i) {
      const int32_t cell = 8 + static_cast<int32_t>(i) * 6;
      EXPECT_TRUE(Inked(cell, top + 1, cell + 6, top + GXMDI_CAPTION_HEIGHT - 1)) << "character " << i;
    }
    EXPECT_FALSE(Inked(8 + static_cast<int32_t>(c.chars) * 6 + 1, top + 1, markLeft - 1, top + GXMDI_CAPTION_HEIGHT - 1))
        << "nothing after the text";
    // Down: the widest row across the mark's top; right: the tallest
    // column at its left, the mark's right end at the top left bare.
    EXPECT_EQ(ink, At(markLeft + 2, top + markTop + 4));
    EXPECT_EQ(c.open ? ink : face, At(markLeft + 8, top + markTop + 2));
    EXPECT_EQ(c.open ? face : ink, At(markLeft + 2, top + markTop));
  }
  // Below the last tab the face; the logo band in the window colour under
  // an etched line.
  const int32_t below = Info(host_, 2).frameRect.bottom + 5;
  EXPECT_EQ(face, At(100, below));
  EXPECT_EQ(shadow, At(100, 500 - GXMDI_LOGO_HEIGHT));
  EXPECT_EQ(white, At(100, 500 - GXMDI_LOGO_HEIGHT + 1));
  EXPECT_EQ(gxGetSysColor(GX_COLOR_WINDOW), At(100, 500 - GXMDI_LOGO_HEIGHT / 2));

  // The mouse over a caption lightens its face; leaving brings it back.
  const GXMDITABINFO text = Info(host_, 1);
  SendMessage(text.frame, WM_MOUSEMOVE, 0, Point(50, 10));
  Paint();
  const COLORREF hot = At(120, text.frameRect.top + 12);
  EXPECT_NE(face, hot);
  EXPECT_EQ(face, At(120, Info(host_, 2).frameRect.top + 12)) << "only the caption under the mouse";
  // Below the caption, in the content, the mouse is on no caption.
  SendMessage(text.frame, WM_MOUSEMOVE, 0, Point(50, GXMDI_CAPTION_HEIGHT + 5));
  Paint();
  EXPECT_EQ(face, At(120, text.frameRect.top + 12));
  SendMessage(text.frame, WM_MOUSEMOVE, 0, Point(50, 10));
  SendMessage(text.frame, 0x02A3, 0, 0);  // the mouse left
  Paint();
  EXPECT_EQ(face, At(120, text.frameRect.top + 12));
}

TEST_F(MdiTabsPainted, KeysWalkTheCaptionsAndOpenOrCloseTheCurrentTab) {
  // A click on a caption gives the host the focus and makes that caption
  // the keyboard's.
  SendMessage(Info(host_, 0).frame, WM_LBUTTONDOWN, 0, Point(50, 10));
  ASSERT_EQ(host_, GetFocus());
  ASSERT_FALSE(Info(host_, 0).open);
  struct Step {
    uint32_t key;
    std::vector<WPARAM> told;  // the parent's 1362 notifications
  };
  const Step steps[] = {
      {GX_VK_DOWN, {}},
      {GX_VK_RETURN, {MAKEWPARAM(1, 3846)}},
      {GX_VK_DOWN, {}},
      {GX_VK_DOWN, {}},  // the last caption stays current
      {0x20, {MAKEWPARAM(1, 3847)}},
      {0x20, {MAKEWPARAM(0, 3847)}},
      {GX_VK_HOME, {}},
      {GX_VK_UP, {}},  // the first stays current
      {GX_VK_RETURN, {MAKEWPARAM(1, 3845)}},
      {GX_VK_END, {}},
      {GX_VK_RETURN, {MAKEWPARAM(1, 3847)}},
      {'A', {}},  // other keys do nothing
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    g_parentSaw.clear();
    SendMessage(host_, WM_KEYDOWN, steps[i].key, 0);
    std::vector<WPARAM> told;
    for (const Msg& m : g_parentSaw)
      if (m.message == GXMDI_TABOPENED) told.push_back(m.wParam);
    EXPECT_EQ(steps[i].told, told) << "step " << i;
  }
  EXPECT_TRUE(Info(host_, 0).open);
  EXPECT_TRUE(Info(host_, 1).open);
  EXPECT_TRUE(Info(host_, 2).open);

  // The keyboard's caption is framed while the host has the focus, and
  // only then.
  Paint();
  const std::vector<COLORREF> focused = Caption(2), other = Caption(1);
  SetFocus(parent_);
  Paint();
  EXPECT_NE(focused, Caption(2));
  EXPECT_EQ(other, Caption(1));
}

}  // namespace
