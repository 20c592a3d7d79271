// The standard controls of dialogs made from templates: how push buttons,
// check boxes, radio buttons, group boxes and labels look in each state,
// and how the mouse and the keyboard operate them and the dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gxwin/controlpaint.h"
#include "gxwin/edit.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/keys.h"
#include "gxwin/statictext.h"
#include "gxwin/windialog.h"

namespace {

constexpr uint32_t kDialogId = 47100, kBareDialogId = 47101;
constexpr uint32_t kKeyUp = 0x0101, kSpace = 0x20;
constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE;
enum : int32_t { kBorders = 10, kFirst = 20, kSecond = 21, kThird = 22, kFrame = 30, kNameLabel = 40, kName = 41,
                 kApply = 50 };

// Positions in dialog units (6 x 13 pixels a character cell: 3/2 and 13/8
// pixels a unit).
const GXDLGCONTROL kControls[] = {
    {IDOK, u"BUTTON", u"OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 8, 100, 40, 14},
    {IDCANCEL, u"BUTTON", u"Cancel", kChild | WS_TABSTOP | BS_PUSHBUTTON, 56, 100, 40, 14},
    {kBorders, u"BUTTON", u"&Print borders", kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 8, 8, 80, 10},
    {kFrame, u"BUTTON", u"Sides", kChild | BS_GROUPBOX, 4, 22, 120, 50},
    {kFirst, u"BUTTON", u"&One side", kChild | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 8, 32, 80, 10},
    {kSecond, u"BUTTON", u"&Two sides", kChild | BS_AUTORADIOBUTTON, 8, 44, 80, 10},
    {kThird, u"BUTTON", u"&Booklet", kChild | BS_AUTORADIOBUTTON, 8, 56, 80, 10},
    {kNameLabel, u"Static", u"&Name:", kChild, 8, 78, 30, 10},
    {kName, u"BUTTON", u"Pick", kChild | WS_TABSTOP | BS_PUSHBUTTON, 40, 76, 40, 14},
    {kApply, u"BUTTON", u"&Apply", kChild | WS_TABSTOP | BS_PUSHBUTTON, 104, 100, 40, 14},
};
// A dialog without a Cancel button or tab stops.
const GXDLGCONTROL kBareControls[] = {
    {IDOK, u"BUTTON", u"OK", kChild, 8, 8, 40, 14},
    {kBorders, u"BUTTON", u"Borders", kChild | BS_AUTOCHECKBOX, 8, 30, 80, 10},
    {kFirst, u"BUTTON", u"One", kChild | BS_AUTORADIOBUTTON, 8, 44, 80, 10},
    {kSecond, u"BUTTON", u"Two", kChild | BS_AUTORADIOBUTTON, 8, 56, 80, 10},
};
const GXDLGTEMPLATE kTemplates[] = {
    {kDialogId, u"Print Options", 160, 120, kControls, static_cast<int32_t>(std::size(kControls))},
    {kBareDialogId, u"Bare", 100, 80, kBareControls, static_cast<int32_t>(std::size(kBareControls))},
};

std::vector<std::string> g_commands;

LRESULT Procedure(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND)
    g_commands.push_back(std::to_string(LOWORD(wParam)) + "/" + std::to_string(HIWORD(wParam)) +
                         (lParam ? "" : " alone"));
  return message == WM_COMMAND ? 1 : 0;
}

COLORREF Ink() { return gxGetSysColor(GX_COLOR_WINDOWTEXT); }
COLORREF Grey() { return gxGetSysColor(GX_COLOR_GRAYTEXT); }
COLORREF Face() { return gxGetSysColor(GX_COLOR_BTNFACE); }

LPARAM At(int32_t x, int32_t y) { return MAKELPARAM(x, y); }

class StdControls : public ::testing::Test {
 protected:
  void SetUp() override {
    gxTestSetUIFace(GX_TEST_FACE);
    gxRegisterDialogTemplates(gxSysRes(), kTemplates, static_cast<int32_t>(std::size(kTemplates)));
    gxSetKeyState(GX_VK_SHIFT, 0);
    gxSetKeyState(GX_VK_MENU, 0);
    g_commands.clear();
  }
  void TearDown() override {
    if (IsWindow(dialog_)) DestroyWindow(dialog_);
    gxTestSetUIFace(nullptr);
    gxSetKeyState(GX_VK_SHIFT, 0);
  }
  HWND Open(uint32_t id = kDialogId) {
    dialog_ = gxCreateDialogParam(gxSysRes(), id, HWND(), Procedure, 0, WS_VISIBLE);
    EXPECT_TRUE(dialog_);
    return dialog_;
  }
  HWND Item(int32_t id) const {
    int32_t n = 0;
    const HWND* children = gxGetChildren(dialog_, &n);
    for (int32_t i = 0; i < n; ++i)
      if (gxGetWindowId(children[i]) == id) return children[i];
    return HWND();
  }
  // The control painted as the dialog shows it, on an image of its size.
  HDC Paint(int32_t id) {
    RECT r{};
    GetClientRect(Item(id), &r);
    HDC dc = gxGetDIBDC(r.right, r.bottom);
    gxTestPaintInto(Item(id), dc);
    return dc;
  }
  int32_t Count(HDC dc, const RECT& area, COLORREF colour) {
    int32_t n = 0;
    for (int32_t y = area.top; y < area.bottom; ++y)
      for (int32_t x = area.left; x < area.right; ++x) n += (gxGetPixel(dc, x, y) & 0xFFFFFF) == colour;
    return n;
  }
  void Key(HWND to, uint32_t key, uint32_t message = WM_KEYDOWN) { SendMessage(to, message, key, 0); }
  std::vector<std::string> Taken() {
    std::vector<std::string> c;
    c.swap(g_commands);
    return c;
  }
  HWND dialog_;
};

TEST_F(StdControls, CheckBoxTickAndRadioDotLieInsideTheirBoxes) {
  Open();
  const struct {
    int32_t id;
    WPARAM state;
    bool marked;
  } cases[] = {{kBorders, BST_UNCHECKED, false}, {kBorders, BST_CHECKED, true}, {kFirst, BST_UNCHECKED, false},
               {kFirst, BST_CHECKED, true}};
  for (const auto& c : cases) {
    SendMessage(Item(c.id), BM_SETCHECK, c.state, 0);
    HDC dc = Paint(c.id);
    RECT all{};
    GetClientRect(Item(c.id), &all);
    const RECT box = gxCheckBoxRect(&all);
    const RECT inside{box.left + 2, box.top + 2, box.right - 2, box.bottom - 2};
    // The box is the window colour inside its frame; the mark is ink, and
    // none of the ink between the box and the label.
    const RECT gap{box.right, all.top, box.right + GX_CHECK_LABEL_GAP, all.bottom};
    const int32_t ink = Count(dc, inside, Ink());
    if (c.marked) {
      EXPECT_GE(ink, 9) << c.id;
      EXPECT_GT(Count(dc, inside, gxGetSysColor(GX_COLOR_WINDOW)), 0) << c.id;
    } else {
      EXPECT_EQ(ink, 0) << c.id;
    }
    EXPECT_EQ(Count(dc, gap, Ink()), 0) << c.id;
    if (c.id == kFirst && c.marked) {
      const int32_t mx = box.left + GX_CHECK_BOX_SIZE / 2, my = box.top + GX_CHECK_BOX_SIZE / 2;
      EXPECT_EQ(gxGetPixel(dc, mx, my) & 0xFFFFFF, Ink());  // the dot sits in the middle
    }
    gxDeleteDC(dc);
  }
}

TEST_F(StdControls, TheDialogPaintsItsFaceBetweenItsControls) {
  Open();
  RECT r{};
  GetClientRect(dialog_, &r);
  HDC dc = gxGetDIBDC(r.right, r.bottom);
  gxTestPaintInto(dialog_, dc);
  // The corners lie outside every control.
  for (const POINT p : {POINT{0, 0}, POINT{r.right - 1, 0}, POINT{0, r.bottom - 1}, POINT{r.right - 1, r.bottom - 1}})
    EXPECT_EQ(gxGetPixel(dc, p.x, p.y) & 0xFFFFFF, Face()) << p.x << "," << p.y;
  gxDeleteDC(dc);
}

TEST_F(StdControls, PushButtonStatesShowOnItsFace) {
  Open();
  HWND cancel = Item(IDCANCEL), ok = Item(IDOK);
  RECT r{};
  GetClientRect(cancel, &r);
  auto luma = [](COLORREF c) { return (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF); };
  // A face pixel away from the edges and the label.
  const int32_t fx = 5, fy = r.bottom / 2;
  HDC up = Paint(IDCANCEL);
  EXPECT_EQ(gxGetPixel(up, fx, fy) & 0xFFFFFF, Face());
  SendMessage(cancel, WM_LBUTTONDOWN, 1, At(10, 10));
  HDC down = Paint(IDCANCEL);
  EXPECT_LT(luma(gxGetPixel(down, fx, fy)), luma(Face()));
  SendMessage(cancel, WM_LBUTTONUP, 0, At(300, 300));
  // The default button has a dark outer frame; a plain one a light edge.
  HDC def = Paint(IDOK);
  EXPECT_EQ(gxGetPixel(def, 0, fy) & 0xFFFFFF, Ink());
  EXPECT_EQ(gxGetPixel(up, 0, fy) & 0xFFFFFF, 0xFFFFFFu);
  // The label is ink, grey when the button is disabled.
  const RECT label{2, 2, r.right - 2, r.bottom - 2};
  EXPECT_GT(Count(up, label, Ink()), 0);
  EnableWindow(cancel, 0);
  HDC off = Paint(IDCANCEL);
  EXPECT_EQ(Count(off, label, Ink()), 0);
  EXPECT_GT(Count(off, label, Grey()), 0);
  // Focus draws a dotted rectangle three pixels in.
  SetFocus(ok);
  HDC focused = Paint(IDOK);
  EXPECT_NE(gxGetPixel(focused, 4, 4), gxGetPixel(def, 4, 4));
  for (HDC dc : {up, down, def, off, focused}) gxDeleteDC(dc);
}

TEST_F(StdControls, LabelsUnderlineTheirMnemonic) {
  Open();
  // The test face: every character (12 + 1) / 2 = 6 pixels wide, ascent
  // (4 * 12 + 2) / 5 = 10; a static label starts at its top left, so the
  // underline of "N" runs on row 11 from x 0 to 5.
  HDC dc = Paint(kNameLabel);
  EXPECT_EQ(Count(dc, RECT{0, 11, 6, 12}, Ink()), 6);
  EXPECT_EQ(Count(dc, RECT{6, 11, 40, 12}, Ink()), 0);
  gxDeleteDC(dc);
  const struct {
    const char16_t* label;
    char16_t mnemonic;
  } cases[] = {{u"&Name:", u'N'}, {u"Save &as", u'A'}, {u"Fish && Chips", 0}, {u"&& &x", u'X'},
               {u"end&", 0},      {u"", 0},          {nullptr, 0}};
  for (const auto& c : cases) EXPECT_EQ(gxLabelMnemonic(c.label), c.mnemonic);
  // "&&" shows one '&' and underlines nothing.
  SetWindowText(Item(kNameLabel), u"A&&B");
  dc = Paint(kNameLabel);
  EXPECT_EQ(Count(dc, RECT{0, 11, 40, 12}, Ink()), 0);
  EXPECT_GT(Count(dc, RECT{12, 0, 18, 10}, Ink()), 0);  // the third cell holds "B"
  gxDeleteDC(dc);
}

// A text control under a parent that answers WM_CTLCOLORSTATIC, and the
// themed label with its own colour.
LRESULT RedOnBlue(HWND w, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == 0x0138) {
    static HBRUSH blue = gxCreateSolidBrush(0xFF0000);
    gxSetTextColor(reinterpret_cast<HDC>(wParam), 0x0000FF);
    return reinterpret_cast<LRESULT>(blue);
  }
  return DefWindowProc(w, message, wParam, lParam);
}

TEST_F(StdControls, TextControlsTakeTheColoursTheyAreGiven) {
  GXWNDCLASS cls{0, RedOnBlue, 0, nullptr, u"StdControlsRedOnBlue"};
  if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
  ASSERT_TRUE(gxRegisterStandardControls());
  ASSERT_TRUE(gxRegisterStaticTextClass());
  const RECT all{0, 0, 60, 20}, place{0, 0, 60, 16};
  HWND parent = gxCreateWindow(cls.className, u"", WS_VISIBLE, &all, HWND(), 0, nullptr, nullptr);
  HWND plain = gxCreateWindow(u"Static", u"Title", kChild, &place, parent, 1, nullptr, nullptr);
  HDC dc = gxGetDIBDC(60, 16);
  gxTestPaintInto(plain, dc);
  EXPECT_EQ(gxGetPixel(dc, 59, 15) & 0xFFFFFF, 0xFF0000u);  // the parent's brush behind
  EXPECT_GT(Count(dc, place, 0x0000FF), 0);                 // the parent's text colour
  EXPECT_EQ(Count(dc, place, Ink()), 0);
  // An empty one leaves what lies behind it.
  SetWindowText(plain, u"");
  HDC blank = gxGetDIBDC(60, 16);
  gxTestPaintInto(plain, blank);
  EXPECT_EQ(gxGetPixel(blank, 59, 15) & 0xFFFFFF, 0xFFFFFFu);
  HWND themed = gxCreateWindow(u"BCSTATIC", u"Title", kChild, &place, parent, 2, nullptr, nullptr);
  SendMessage(themed, GX_STM_SETTEXTCOLOR, 0, 0x00FF00);
  HDC own = gxGetDIBDC(60, 16);
  gxTestPaintInto(themed, own);
  EXPECT_GT(Count(own, place, 0x00FF00), 0);
  EXPECT_EQ(gxGetPixel(own, 59, 15) & 0xFFFFFF, Face());
  for (HDC d : {dc, blank, own}) gxDeleteDC(d);
  DestroyWindow(parent);
}

TEST_F(StdControls, AClickIsAPressAndAReleaseBothOverTheButton) {
  Open();
  HWND apply = Item(kApply);
  auto pushed = [&] { return (SendMessage(apply, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0; };
  SendMessage(apply, WM_LBUTTONDOWN, 1, At(5, 5));
  EXPECT_TRUE(pushed());
  EXPECT_EQ(GetFocus(), apply);
  SendMessage(apply, WM_MOUSEMOVE, 1, At(-3, 5));  // out: no longer shown pressed
  EXPECT_FALSE(pushed());
  SendMessage(apply, WM_LBUTTONUP, 0, At(-3, 5));
  EXPECT_TRUE(Taken().empty());
  // Out and back in before the release clicks.
  SendMessage(apply, WM_LBUTTONDOWN, 1, At(5, 5));
  SendMessage(apply, WM_MOUSEMOVE, 1, At(500, 5));
  SendMessage(apply, WM_MOUSEMOVE, 1, At(6, 6));
  EXPECT_TRUE(pushed());
  SendMessage(apply, WM_LBUTTONUP, 0, At(6, 6));
  EXPECT_EQ(Taken(), std::vector<std::string>{"50/0"});
  EXPECT_FALSE(pushed());
  // A release without its press, and any press of a disabled button, click
  // nothing.
  SendMessage(apply, WM_LBUTTONUP, 0, At(5, 5));
  EnableWindow(apply, 0);
  SendMessage(apply, WM_LBUTTONDOWN, 1, At(5, 5));
  SendMessage(apply, WM_LBUTTONUP, 0, At(5, 5));
  SendMessage(apply, BM_CLICK, 0, 0);
  EXPECT_TRUE(Taken().empty());
}

TEST_F(StdControls, TheSpaceBarClicksAndCheckBoxesAndRadiosFollow) {
  Open();
  HWND borders = Item(kBorders);
  SetFocus(borders);
  Key(borders, kSpace);
  EXPECT_TRUE(SendMessage(borders, BM_GETSTATE, 0, 0) & BST_PUSHED);
  EXPECT_TRUE(Taken().empty());  // the click comes with the release
  Key(borders, kSpace, kKeyUp);
  EXPECT_EQ(SendMessage(borders, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(Taken(), std::vector<std::string>{"10/0"});
  SendMessage(borders, WM_LBUTTONDOWN, 1, At(2, 2));
  SendMessage(borders, WM_LBUTTONUP, 0, At(2, 2));
  EXPECT_EQ(SendMessage(borders, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  // A release of a space pressed elsewhere clicks nothing.
  Key(borders, kSpace, kKeyUp);
  EXPECT_EQ(Taken(), std::vector<std::string>{"10/0"});
  // A radio button clicked is chosen alone in its group.
  SendMessage(Item(kFirst), BM_CLICK, 0, 0);
  SendMessage(Item(kThird), BM_CLICK, 0, 0);
  const struct {
    int32_t id;
    LRESULT check;
  } want[] = {{kFirst, BST_UNCHECKED}, {kSecond, BST_UNCHECKED}, {kThird, BST_CHECKED}};
  for (const auto& w : want) EXPECT_EQ(SendMessage(Item(w.id), BM_GETCHECK, 0, 0), w.check) << w.id;
}

TEST_F(StdControls, ArrowsMoveAndChooseWithinARadioGroup) {
  Open();
  SendMessage(Item(kSecond), BM_CLICK, 0, 0);
  SetFocus(Item(kSecond));
  Taken();
  const struct {
    uint32_t key;
    int32_t chosen;
  } steps[] = {{GX_VK_DOWN, kThird}, {GX_VK_DOWN, kFirst}, {GX_VK_UP, kThird}, {GX_VK_LEFT, kSecond},
               {GX_VK_RIGHT, kThird}};
  for (const auto& s : steps) {
    Key(GetFocus(), s.key);
    EXPECT_EQ(gxGetWindowId(GetFocus()), s.chosen);
    for (int32_t id : {kFirst, kSecond, kThird})
      EXPECT_EQ(SendMessage(Item(id), BM_GETCHECK, 0, 0), id == s.chosen ? BST_CHECKED : BST_UNCHECKED)
          << s.key << " " << id;
  }
  EXPECT_EQ(Taken().size(), std::size(steps));
  // A disabled button of the group is passed over; arrows on a push button
  // move nothing.
  EnableWindow(Item(kFirst), 0);
  Key(GetFocus(), GX_VK_DOWN);
  EXPECT_EQ(gxGetWindowId(GetFocus()), kSecond);
  SetFocus(Item(kApply));
  Key(Item(kApply), GX_VK_DOWN);
  EXPECT_EQ(GetFocus(), Item(kApply));
}

TEST_F(StdControls, EnterAndEscapeTakeTheDefaultAndCancelButtons) {
  Open();
  SetFocus(Item(kBorders));
  Key(Item(kBorders), GX_VK_RETURN);
  Key(Item(kBorders), GX_VK_ESCAPE);
  // Enter on a push button clicks that button.
  SetFocus(Item(kApply));
  Key(Item(kApply), GX_VK_RETURN);
  // Keys sent to the dialog itself work the same way.
  Key(dialog_, GX_VK_ESCAPE);
  EXPECT_EQ(Taken(), (std::vector<std::string>{"1/0", "2/0", "50/0", "2/0"}));
  // A disabled Cancel takes no Escape.
  EnableWindow(Item(IDCANCEL), 0);
  Key(dialog_, GX_VK_ESCAPE);
  EXPECT_TRUE(Taken().empty());
  DestroyWindow(dialog_);
  // Without a Cancel button Escape is the command alone; without a default
  // style, the OK button is the default.
  Open(kBareDialogId);
  Key(dialog_, GX_VK_ESCAPE);
  Key(dialog_, GX_VK_RETURN);
  EXPECT_EQ(Taken(), (std::vector<std::string>{"2/0 alone", "1/0"}));
}

TEST_F(StdControls, TabAndShiftTabGoThroughTheTabStopsInOrder) {
  Open();
  SetFocus(Item(IDOK));
  std::vector<intptr_t> seen;
  for (int32_t i = 0; i < 6; ++i) {
    Key(GetFocus(), GX_VK_TAB);
    seen.push_back(gxGetWindowId(GetFocus()));
  }
  EXPECT_EQ(seen, (std::vector<intptr_t>{IDCANCEL, kBorders, kFirst, kName, kApply, IDOK}));
  gxSetKeyState(GX_VK_SHIFT, 1);
  Key(GetFocus(), GX_VK_TAB);
  EXPECT_EQ(gxGetWindowId(GetFocus()), kApply);
  // A disabled stop is passed over.
  EnableWindow(Item(kName), 0);
  Key(GetFocus(), GX_VK_TAB);
  EXPECT_EQ(gxGetWindowId(GetFocus()), kFirst);
  gxSetKeyState(GX_VK_SHIFT, 0);
  DestroyWindow(dialog_);
  // Without tab stops every control is one, a radio group once, at its
  // chosen button.
  Open(kBareDialogId);
  SendMessage(Item(kSecond), BM_SETCHECK, BST_CHECKED, 0);
  SetFocus(Item(IDOK));
  seen.clear();
  for (int32_t i = 0; i < 3; ++i) {
    Key(GetFocus(), GX_VK_TAB);
    seen.push_back(gxGetWindowId(GetFocus()));
  }
  EXPECT_EQ(seen, (std::vector<intptr_t>{kBorders, kSecond, IDOK}));
}

TEST_F(StdControls, AltWithAMnemonicReachesItsControl) {
  Open();
  SetFocus(Item(IDOK));
  const struct {
    uint32_t key;
    int32_t focus;
    const char* command;  // "" none
  } cases[] = {
      {'P', kBorders, "10/0"},  // a check box: focused and clicked
      {'T', kSecond, "21/0"},   // a radio button: focused and chosen
      {'N', kName, ""},         // a label: the control after it, a push button not clicked
      {'A', kApply, "50/0"},    // a push button: clicked
      {'Z', kApply, ""},        // no such mnemonic
  };
  for (const auto& c : cases) {
    Key(GetFocus(), c.key, WM_SYSKEYDOWN);
    EXPECT_EQ(gxGetWindowId(GetFocus()), c.focus) << static_cast<char>(c.key);
    const std::vector<std::string> taken = Taken();
    EXPECT_EQ(taken.empty() ? std::string() : taken[0], c.command) << static_cast<char>(c.key);
  }
  EXPECT_EQ(SendMessage(Item(kBorders), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessage(Item(kSecond), BM_GETCHECK, 0, 0), BST_CHECKED);
}

// An edit box: its text in the test face (6 pixels a character), the
// selection on the highlight, the caret where the selection ends, the
// face instead of the window colour when it takes no typing.
TEST_F(StdControls, EditBoxesDrawTheirTextSelectionAndCaret) {
  ASSERT_TRUE(gxRegisterEditClass());
  Open();
  const RECT place{10, 10, 130, 30};
  HWND edit = gxCreateWindow(u"Edit", u"", kChild | WS_TABSTOP, &place, dialog_, 60, nullptr, nullptr);
  ASSERT_TRUE(edit);
  SetWindowText(edit, u"abcdefgh");
  SetFocus(edit);
  SendMessage(edit, GX_EM_SETSEL, 2, 5);
  HDC dc = gxGetDIBDC(120, 20);
  gxTestPaintInto(edit, dc);
  const COLORREF highlight = gxGetSysColor(GX_COLOR_HIGHLIGHT);
  const int32_t x0 = GX_EDIT_TEXT_MARGIN;
  // Characters 2 to 4 lie on the highlight, the others on the window
  // colour: the line is 12 pixels from row (20 - 12) / 2 = 4, the glyphs'
  // ink from row 7, so row 5 shows the band alone.
  EXPECT_EQ(Count(dc, RECT{x0 + 12, 5, x0 + 30, 6}, highlight), 18);
  EXPECT_EQ(Count(dc, RECT{x0, 5, x0 + 12, 6}, highlight), 0);
  EXPECT_EQ(Count(dc, RECT{x0 + 30, 5, 117, 6}, highlight), 0);
  EXPECT_GT(Count(dc, RECT{x0, 2, x0 + 12, 18}, Ink()), 0);
  EXPECT_GT(Count(dc, RECT{x0 + 12, 2, x0 + 30, 18}, gxGetSysColor(GX_COLOR_HIGHLIGHTTEXT)), 0);
  EXPECT_EQ(gxGetPixel(dc, 110, 10) & 0xFFFFFF, gxGetSysColor(GX_COLOR_WINDOW));
  GXTESTCARET caret = gxTestCaret();
  EXPECT_EQ(caret.owner, edit);
  EXPECT_EQ(caret.x, x0 + 30);
  gxDeleteDC(dc);
  // A text longer than the box moves left until the caret shows.
  SetWindowText(edit, u"abcdefghijklmnopqrstuvwxyz");
  SendMessage(edit, GX_EM_SETSEL, 26, 26);
  dc = gxGetDIBDC(120, 20);
  gxTestPaintInto(edit, dc);
  caret = gxTestCaret();
  EXPECT_EQ(caret.x, 120 - GX_EDIT_TEXT_MARGIN);
  gxDeleteDC(dc);
  // Tab in the box is the dialog's; the box loses the caret with the focus.
  Key(edit, GX_VK_TAB);
  EXPECT_NE(GetFocus(), edit);
  EXPECT_NE(gxTestCaret().owner, edit);
  SendMessage(edit, GX_EM_SETREADONLY, 1, 0);
  dc = gxGetDIBDC(120, 20);
  gxTestPaintInto(edit, dc);
  EXPECT_EQ(gxGetPixel(dc, 110, 10) & 0xFFFFFF, Face());
  gxDeleteDC(dc);
}

}  // namespace
