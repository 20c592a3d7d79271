// The message box window: sized to its text, its icon, text and buttons
// where the layout puts them, answered by the keyboard in its modal loop;
// and a picture of one for docs/dialogs/ (KV_DIALOG_SHEETS=DIR writes
// DIR/messagebox.png in the desktop's UI face).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gxwin/controlpaint.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/keys.h"
#include "gxwin/msgbox.h"
#include "gxwin/windialog.h"
#include "kvos/clock.h"

namespace {

// The test face: every character 6 pixels wide.
constexpr int32_t kCharWidth = 6;

std::vector<HWND> Children(HWND w) {
  int32_t n = 0;
  const HWND* c = gxGetChildren(w, &n);
  return c ? std::vector<HWND>(c, c + n) : std::vector<HWND>();
}
HWND Child(HWND w, int32_t id) {
  for (HWND c : Children(w))
    if (gxGetWindowId(c) == id) return c;
  return HWND();
}
RECT Place(HWND w) {
  RECT r{};
  GetWindowRect(w, &r);
  return r;
}
int32_t Count(HDC dc, const RECT& area, COLORREF colour) {
  int32_t n = 0;
  for (int32_t y = area.top; y < area.bottom; ++y)
    for (int32_t x = area.left; x < area.right; ++x) n += (gxGetPixel(dc, x, y) & 0xFFFFFF) == colour;
  return n;
}
HDC Paint(HWND box) {
  ShowWindow(box, SW_SHOW);
  RECT r{};
  GetClientRect(box, &r);
  HDC dc = gxGetDIBDC(r.right, r.bottom);
  gxTestPaintInto(box, dc);
  return dc;
}

class MessageBox : public ::testing::Test {
 protected:
  void SetUp() override {
    kvos::UseVirtualClock(1000);
    gxTestSetUIFace(GX_TEST_FACE);
    gxSetKeyState(GX_VK_SHIFT, 0);
    gxSetKeyState(GX_VK_MENU, 0);
  }
  void TearDown() override {
    gxTestSetUIFace(nullptr);
    kvos::UseRealClock();
  }
};

TEST_F(MessageBox, ItIsSizedToItsTextWithTheIconBesideAndTheButtonsBelow) {
  const char16_t text[] = u"Save the changes to disc.kvd?\nThe label was changed.";
  HWND box = gxCreateMessageBoxWindow(HWND(), text, u"Korvaline", MB_YESNOCANCEL | MB_ICONQUESTION);
  ASSERT_TRUE(box);
  EXPECT_FALSE(GetParent(box));  // a window of its own
  char16_t title[32] = {};
  GetWindowText(box, title, 32);
  EXPECT_EQ(std::u16string(title), u"Korvaline");
  // The text: its longest line 29 characters, two lines, beside the icon.
  HWND label = Child(box, GX_MSGBOX_TEXT_ID);
  ASSERT_TRUE(label);
  const RECT t = Place(label);
  const int32_t textLeft = GX_MSGBOX_MARGIN + GX_MSGBOX_ICON + GX_MSGBOX_MARGIN;
  EXPECT_EQ(t.left, textLeft);
  EXPECT_EQ(t.right - t.left, 29 * kCharWidth + 1);
  RECT client{};
  GetClientRect(box, &client);
  // Three buttons of 75 pixels and their gaps are wider than the text.
  const int32_t row = 3 * GX_MSGBOX_BUTTON_WIDTH + 2 * GX_MSGBOX_BUTTON_GAP;
  EXPECT_EQ(client.right, std::max(textLeft + 29 * kCharWidth + GX_MSGBOX_MARGIN, row + 2 * GX_MSGBOX_MARGIN));
  // The buttons in order, centred, under the icon and the text.
  const int32_t answers[] = {IDYES, IDNO, IDCANCEL};
  int32_t x = (client.right - row) / 2;
  for (int32_t a : answers) {
    const RECT b = Place(Child(box, a));
    EXPECT_EQ(b.left, x) << a;
    EXPECT_EQ(b.right - b.left, GX_MSGBOX_BUTTON_WIDTH) << a;
    EXPECT_GE(b.top, std::max(t.bottom, GX_MSGBOX_MARGIN + GX_MSGBOX_ICON) + GX_MSGBOX_MARGIN) << a;
    EXPECT_EQ(client.bottom - b.bottom, GX_MSGBOX_MARGIN) << a;
    x = b.right + GX_MSGBOX_BUTTON_GAP;
  }
  EXPECT_EQ(GetFocus(), Child(box, IDYES));  // the default button
  HDC dc = Paint(box);
  const COLORREF face = gxGetSysColor(GX_COLOR_BTNFACE), ink = gxGetSysColor(GX_COLOR_WINDOWTEXT);
  // The icon: the disc's corners are the face, its middle the question
  // mark's white, its rim dark blue, its body lighter blue.
  const int32_t ix = GX_MSGBOX_MARGIN, iy = GX_MSGBOX_MARGIN;
  EXPECT_EQ(gxGetPixel(dc, ix, iy) & 0xFFFFFF, face);
  EXPECT_EQ(gxGetPixel(dc, ix + 16, iy + 23) & 0xFFFFFF, 0xFFFFFFu);  // the mark's dot
  EXPECT_EQ(gxGetPixel(dc, ix + 16, iy) & 0xFFFFFF, 0x803000u);
  EXPECT_EQ(gxGetPixel(dc, ix + 5, iy + 16) & 0xFFFFFF, 0xD07020u);
  // The text is ink inside its place and nowhere between it and the icon.
  EXPECT_GT(Count(dc, t, ink), 0);
  EXPECT_EQ(Count(dc, RECT{ix + GX_MSGBOX_ICON, 0, t.left, t.bottom}, ink), 0);
  // Yes is the default: a dark frame; No has none.
  const RECT yes = Place(Child(box, IDYES)), no = Place(Child(box, IDNO));
  EXPECT_EQ(gxGetPixel(dc, yes.left, (yes.top + yes.bottom) / 2) & 0xFFFFFF, ink);
  EXPECT_NE(gxGetPixel(dc, no.left, (no.top + no.bottom) / 2) & 0xFFFFFF, ink);
  gxDeleteDC(dc);
  if (const char* dir = std::getenv("KV_DIALOG_SHEETS")) {
    gxTestSetUIFace(nullptr);
    DestroyWindow(box);
    box = gxCreateMessageBoxWindow(HWND(), text, u"Korvaline", MB_YESNOCANCEL | MB_ICONQUESTION);
    HDC sheet = Paint(box);
    EXPECT_TRUE(gxSaveDCToPng(sheet, (std::string(dir) + "/messagebox.png").c_str()));
    gxDeleteDC(sheet);
  }
  DestroyWindow(box);
}

TEST_F(MessageBox, LongLinesBreakBetweenWordsAndEachIconDraws) {
  std::u16string words;
  for (int32_t i = 0; i < 30; ++i) words += u"word ";  // 150 characters, 900 pixels
  HWND box = gxCreateMessageBoxWindow(HWND(), words.c_str(), nullptr, MB_OK);
  ASSERT_TRUE(box);
  const RECT t = Place(Child(box, GX_MSGBOX_TEXT_ID));
  EXPECT_LE(t.right - t.left, GX_MSGBOX_TEXT_WIDTH + 1);
  EXPECT_EQ(t.left, GX_MSGBOX_MARGIN);  // no icon
  char16_t shown[256] = {};
  GetWindowText(Child(box, GX_MSGBOX_TEXT_ID), shown, 256);
  // Thirteen words (64 characters, 384 pixels) fit 400 pixels; fourteen
  // (69 characters) do not.
  EXPECT_EQ(std::u16string(shown).find(u'\n'), 13u * 5 - 1);
  DestroyWindow(box);
  // Each icon marks its middle column; the box with none leaves it bare.
  struct Case {
    uint32_t style;
    COLORREF body;
  };
  for (const Case c : {Case{MB_ICONERROR, 0x1818D8}, Case{MB_ICONQUESTION, 0xD07020}, Case{MB_ICONWARNING, 0x00D8F8},
                       Case{MB_ICONINFORMATION, 0xD07020}}) {
    HDC dc = gxGetDIBDC(GX_MSGBOX_ICON, GX_MSGBOX_ICON);
    gxSetMapMode(dc, GX_MM_TEXT);
    EXPECT_TRUE(gxDrawMessageBoxIcon(dc, 0, 0, c.style));
    EXPECT_GT(Count(dc, RECT{0, 0, GX_MSGBOX_ICON, GX_MSGBOX_ICON}, c.body), 200) << c.style;

    gxDeleteDC(dc);
  }
  HDC dc = gxGetDIBDC(4, 4);
  EXPECT_FALSE(gxDrawMessageBoxIcon(dc, 0, 0, MB_OK));
  gxDeleteDC(dc);
  EXPECT_FALSE(gxCreateMessageBoxWindow(HWND(), nullptr, nullptr, MB_OK));
}

TEST_F(MessageBox, TheKeyboardAnswersIt) {
  struct Key {
    uint32_t message;
    WPARAM key;
    bool shift;
  };
  struct Case {
    const char* what;
    uint32_t style;
    std::vector<Key> keys;
    int32_t answer;
  };
  const Key enter{WM_KEYDOWN, GX_VK_RETURN, false}, escape{WM_KEYDOWN, GX_VK_ESCAPE, false},
      tab{WM_KEYDOWN, GX_VK_TAB, false}, backTab{WM_KEYDOWN, GX_VK_TAB, true};
  const Case cases[] = {
      {"Enter: the default", MB_YESNO, {enter}, IDYES},
      {"Enter: the second default", MB_YESNO | MB_DEFBUTTON2, {enter}, IDNO},
      {"Escape: Cancel", MB_OKCANCEL, {escape}, IDCANCEL},
      {"Escape in a box with only OK", MB_OK, {escape}, IDOK},
      {"Escape without Cancel does nothing", MB_YESNO, {escape, enter}, IDYES},
      {"Tab on, then Enter", MB_ABORTRETRYIGNORE, {tab, tab, enter}, IDIGNORE},
      {"Shift+Tab back round", MB_RETRYCANCEL, {backTab, enter}, IDCANCEL},
      {"Alt+N", MB_YESNOCANCEL, {{WM_SYSKEYDOWN, 'N', false}}, IDNO},
      {"Alt+R", MB_ABORTRETRYIGNORE, {{WM_SYSKEYDOWN, 'R', false}}, IDRETRY},
      {"nobody answers", MB_YESNO, {}, IDCANCEL},
  };
  for (const Case& c : cases) {
    HWND box = gxCreateMessageBoxWindow(HWND(), u"Replace the picture?", u"Pictures", c.style);
    ASSERT_TRUE(box) << c.what;
    // The keys come as the loop runs, Shift held through a case that
    // asks for it.
    bool shift = false;
    for (const Key& k : c.keys) {
      PostMessage(box, k.message, k.key, 0);
      shift |= k.shift;
    }
    gxSetKeyState(GX_VK_SHIFT, shift ? 1 : 0);
    EXPECT_EQ(gxRunModalDialog(box, HWND()), c.answer) << c.what;
    gxSetKeyState(GX_VK_SHIFT, 0);
    DestroyWindow(box);
  }
}

}  // namespace
