// The list box and the combo box of dialogs made from templates: how their
// rows, choice and focus show, how the mouse, the keys, typed characters
// and the wheel choose, what the owner hears, the owner-drawn kinds, and
// the combo box's open list as a pop-up window of its own, and the
// editable combo box's field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gxwin/clipboard.h"
#include "gxwin/controlpaint.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/keys.h"
#include "gxwin/listbox.h"
#include "gxwin/scrollbar.h"
#include "gxwin/windialog.h"
#include "kvos/clock.h"
#include "dialogprobe.h"

namespace {

constexpr uint32_t kDialogId = 47200;
constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
constexpr uint32_t kF4 = 0x73, kSpace = 0x20;
constexpr WPARAM kMkShift = 0x0004, kMkControl = 0x0008;
enum : int32_t { kFruit = 10, kMany = 11, kRun = 12, kDrawn = 13, kCombo = 20, kDrawnCombo = 21, kTyped = 22 };

// Rows of 16 pixels inside a 2-pixel edge: 64 dialog units tall is 104
// pixels, six whole rows.
const GXDLGCONTROL kControls[] = {
    {kFruit, u"LISTBOX", u"", kChild | LBS_NOTIFY, 4, 4, 80, 64},
    {kMany, u"LISTBOX", u"", kChild | LBS_NOTIFY | LBS_MULTIPLESEL, 90, 4, 80, 64},
    {kRun, u"LISTBOX", u"", kChild | LBS_NOTIFY | LBS_EXTENDEDSEL, 176, 4, 80, 64},
    {kDrawn, u"LISTBOX", u"", kChild | LBS_NOTIFY | LBS_OWNERDRAWFIXED, 4, 72, 80, 64},
    {kCombo, u"COMBOBOX", u"", kChild | CBS_DROPDOWNLIST, 90, 72, 80, 80},
    {kDrawnCombo, u"COMBOBOX", u"", kChild | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 176, 72, 80, 80},
    {kTyped, u"COMBOBOX", u"", kChild | CBS_DROPDOWN, 176, 140, 80, 80},
    {IDOK, u"BUTTON", u"OK", kChild | BS_DEFPUSHBUTTON, 4, 160, 40, 14},
};
const GXDLGTEMPLATE kTemplates[] = {
    {kDialogId, u"Lists", 264, 180, kControls, static_cast<int32_t>(std::size(kControls))},
};

const char16_t* const kFruits[] = {u"apple", u"banana", u"cherry", u"chestnut", u"damson", u"elder",
                                   u"fig",   u"grape",  u"guava",  u"kiwi",     u"lemon",  u"lime"};

std::vector<std::string> g_heard;
std::vector<DRAWITEMSTRUCT> g_drawn;
constexpr COLORREF kOwnerInk = 0x0000C0;   // what the owner paints a chosen row with
constexpr int32_t kOwnerRow = 20;

LRESULT Procedure(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && lParam) {
    g_heard.push_back(std::to_string(LOWORD(wParam)) + "/" + std::to_string(HIWORD(wParam)));
    return 1;
  }
  if (message == WM_MEASUREITEM) {
    auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    mi->itemHeight = kOwnerRow;
    return 1;
  }
  if (message == WM_DRAWITEM) {
    const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    g_drawn.push_back(*d);
    if (d->itemState & ODS_SELECTED)
      if (HBRUSH b = gxCreateSolidBrush(kOwnerInk)) {
        gxFillRect(d->hDC, &d->rcItem, b);
        gxDeleteBrush(b);
      }
    return 1;
  }
  return 0;
}

LPARAM At(int32_t x, int32_t y) { return MAKELPARAM(x, y); }
// The middle of row `row` of a list (rows of `height` below the edge).
LPARAM Row(int32_t row, int32_t height = GX_LIST_ROW_HEIGHT) { return At(20, 2 + row * height + height / 2); }

class Lists : public ::testing::Test {
 protected:
  void SetUp() override {
    kvos::UseVirtualClock(1000);
    gxTestSetUIFace(GX_TEST_FACE);
    gxRegisterDialogTemplates(gxSysRes(), kTemplates, static_cast<int32_t>(std::size(kTemplates)));
    gxSetKeyState(GX_VK_SHIFT, 0);
    gxSetKeyState(GX_VK_MENU, 0);
    g_heard.clear();
    g_drawn.clear();
    dialog_ = gxCreateDialogParam(gxSysRes(), kDialogId, HWND(), Procedure, 0, WS_VISIBLE);
    ASSERT_TRUE(dialog_);
    for (int32_t id : {kFruit, kMany, kRun, kCombo, kTyped})
      for (const char16_t* f : kFruits) {
        const uint32_t add = id == kCombo || id == kTyped ? uint32_t{CB_ADDSTRING} : uint32_t{LB_ADDSTRING};
        SendMessage(Item(id), add, 0, reinterpret_cast<LPARAM>(f));
      }
    for (uintptr_t data : {101u, 102u, 103u}) {
      SendMessage(Item(kDrawn), LB_ADDSTRING, 0, static_cast<LPARAM>(data));
      SendMessage(Item(kDrawnCombo), CB_ADDSTRING, 0, static_cast<LPARAM>(data));
    }
  }
  void TearDown() override {
    if (IsWindow(dialog_)) DestroyWindow(dialog_);
    gxSetKeyState(GX_VK_CONTROL, 0);
    gxTestSetUIFace(nullptr);
    gxSetKeyState(GX_VK_SHIFT, 0);
    gxSetKeyState(GX_VK_MENU, 0);
    kvos::UseRealClock();
  }
  HWND Item(int32_t id) const { return dialogprobe::ChildWithId(dialog_, id); }
  HDC Paint(HWND w) { return dialogprobe::PaintOf(w); }
  static int32_t Count(HDC dc, const RECT& area, COLORREF colour) { return dialogprobe::PixelsOf(dc, area, colour); }
  std::vector<std::string> Heard() {
    std::vector<std::string> h;
    h.swap(g_heard);
    return h;
  }
  static std::string Note(int32_t id, int32_t code) { return std::to_string(id) + "/" + std::to_string(code); }
  static std::u16string TextOf(HWND w) {
    char16_t b[256] = {};
    GetWindowText(w, b, 256);
    return b;
  }
  static std::pair<uint32_t, uint32_t> EditSelection(HWND combo) {
    uint32_t start = 99, end = 99;
    SendMessage(combo, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
  }
  HWND dialog_;
};

TEST_F(Lists, TheChosenRowShowsHighlightedAndTheCaretFramed) {
  HWND list = Item(kFruit);
  SendMessage(list, LB_SETCURSEL, 2, 0);
  RECT r{};
  GetClientRect(list, &r);
  HDC dc = Paint(list);
  const COLORREF high = gxGetSysColor(GX_COLOR_HIGHLIGHT), highText = gxGetSysColor(GX_COLOR_HIGHLIGHTTEXT);
  const COLORREF ink = gxGetSysColor(GX_COLOR_WINDOWTEXT), window = gxGetSysColor(GX_COLOR_WINDOW);
  auto rowRect = [&](int32_t row) {
    return RECT{2, 2 + row * GX_LIST_ROW_HEIGHT, r.right - 2, 2 + (row + 1) * GX_LIST_ROW_HEIGHT};
  };
  // Row 2 is on the highlight with its text in the highlight's ink; the
  // others are on the window colour with their text in ink.
  for (int32_t row = 0; row < 6; ++row) {
    const RECT cell = rowRect(row);
    if (row == 2) {
      EXPECT_GT(Count(dc, cell, high), (cell.right - cell.left) * 8) << row;
      EXPECT_GT(Count(dc, cell, highText), 0) << row;
      // Nothing but the highlight and its ink in the row.
      EXPECT_EQ(Count(dc, cell, high) + Count(dc, cell, highText), (cell.right - cell.left) * GX_LIST_ROW_HEIGHT)
          << row;
    } else {
      EXPECT_EQ(Count(dc, cell, high), 0) << row;
      EXPECT_GT(Count(dc, cell, ink), 0) << row;
      EXPECT_GT(Count(dc, cell, window), 0) << row;
    }
  }
  // The sunken edge: shadow at the top left, white at the bottom right.
  EXPECT_EQ(gxGetPixel(dc, 0, 0) & 0xFFFFFF, 0x808080u);
  EXPECT_EQ(gxGetPixel(dc, r.right - 1, r.bottom - 1) & 0xFFFFFF, 0xFFFFFFu);
  // Focused, the caret row gets a dotted frame on its edge.
  SetFocus(list);
  HDC focused = Paint(list);
  const RECT caret = rowRect(2);
  int32_t changed = 0;
  for (int32_t x = caret.left; x < caret.right; ++x)
    changed += gxGetPixel(focused, x, caret.top) != gxGetPixel(dc, x, caret.top);
  EXPECT_GT(changed, 0);
  // Disabled, the texts turn grey and nothing is on the window colour.
  EnableWindow(list, 0);
  HDC off = Paint(list);
  EXPECT_EQ(Count(off, rowRect(0), ink), 0);
  EXPECT_GT(Count(off, rowRect(0), gxGetSysColor(GX_COLOR_GRAYTEXT)), 0);
  for (HDC d : {dc, focused, off}) gxDeleteDC(d);
}

TEST_F(Lists, ASingleChoiceFollowsTheMouseTheKeysAndTypedLetters) {
  HWND list = Item(kFruit);
  SetFocus(list);
  struct Step {
    const char* what;
    uint32_t message;
    WPARAM wParam;
    LPARAM lParam;
    uint32_t advance;  // ms on the clock before it
    int32_t chosen, top;
    bool heard;  // the owner is told the choice changed
  };
  const Step steps[] = {
      {"click row 3", WM_LBUTTONDOWN, 1, Row(3), 0, 3, 0, true},
      {"release", WM_LBUTTONUP, 0, Row(3), 0, 3, 0, false},
      {"click it again", WM_LBUTTONDOWN, 1, Row(3), 0, 3, 0, false},
      {"drag to row 1", WM_MOUSEMOVE, 1, Row(1), 0, 1, 0, true},
      {"release", WM_LBUTTONUP, 0, Row(1), 0, 1, 0, false},
      {"down", WM_KEYDOWN, GX_VK_DOWN, 0, 0, 2, 0, true},
      {"end", WM_KEYDOWN, GX_VK_END, 0, 0, 11, 6, true},
      {"end again", WM_KEYDOWN, GX_VK_END, 0, 0, 11, 6, false},
      {"home", WM_KEYDOWN, GX_VK_HOME, 0, 0, 0, 0, true},
      {"page down", WM_KEYDOWN, GX_VK_NEXT, 0, 0, 5, 0, true},
      {"page down", WM_KEYDOWN, GX_VK_NEXT, 0, 0, 10, 5, true},
      {"page up", WM_KEYDOWN, GX_VK_PRIOR, 0, 0, 5, 5, true},
      {"up", WM_KEYDOWN, GX_VK_UP, 0, 0, 4, 4, true},
      {"c: cherry", WM_CHAR, u'c', 0, 2000, 2, 2, true},
      {"c again: chestnut", WM_CHAR, u'c', 0, 100, 3, 2, true},
      {"c again: back to cherry", WM_CHAR, u'c', 0, 100, 2, 2, true},
      {"g, later: grape", WM_CHAR, u'g', 0, 2000, 7, 2, true},
      {"u soon after: guava", WM_CHAR, u'u', 0, 100, 8, 3, true},
      {"L typed later: lemon", WM_CHAR, u'L', 0, 2000, 10, 5, true},
      {"a wheel notch down scrolls only", WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint16_t>(-120)) << 16, 0,
       0, 10, 6, false},
      {"two notches up", WM_MOUSEWHEEL, static_cast<WPARAM>(240) << 16, 0, 0, 10, 0, false},
      {"click below the last row chooses nothing", WM_LBUTTONDOWN, 1, At(20, 200), 0, 10, 0, false},
  };
  for (const Step& s : steps) {
    kvos::AdvanceClock(s.advance);
    Heard();
    SendMessage(list, s.message, s.wParam, s.lParam);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), s.chosen) << s.what;
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), s.top) << s.what;
    const std::vector<std::string> heard = Heard();
    if (s.heard) EXPECT_EQ(heard, std::vector<std::string>{Note(kFruit, LBN_SELCHANGE)}) << s.what;
    else EXPECT_TRUE(heard.empty()) << s.what;
  }
  SendMessage(list, WM_LBUTTONUP, 0, At(20, 200));
  // A double click chooses and tells both.
  SendMessage(list, WM_LBUTTONDBLCLK, 1, Row(0));
  EXPECT_EQ(Heard(), (std::vector<std::string>{Note(kFruit, LBN_SELCHANGE), Note(kFruit, LBN_DBLCLK)}));
  SendMessage(list, WM_LBUTTONUP, 0, Row(0));
  // The keys the list does not take are the dialog's: Enter clicks OK.
  SendMessage(list, WM_KEYDOWN, GX_VK_RETURN, 0);
  EXPECT_EQ(Heard(), std::vector<std::string>{Note(IDOK, BN_CLICKED)});
}

TEST_F(Lists, MultipleAndExtendedChoices) {
  HWND many = Item(kMany), run = Item(kRun);
  auto chosen = [](HWND w) {
    int32_t out[16] = {};
    const auto n = SendMessage(w, LB_GETSELITEMS, 16, reinterpret_cast<LPARAM>(out));
    return std::vector<int32_t>(out, out + (n > 0 ? n : 0));
  };
  // Multiple: each click and the space bar turn one entry over; the
  // arrows move only the caret.
  SendMessage(many, WM_LBUTTONDOWN, 1, Row(1));
  SendMessage(many, WM_LBUTTONUP, 0, Row(1));
  SendMessage(many, WM_LBUTTONDOWN, 1, Row(3));
  SendMessage(many, WM_LBUTTONUP, 0, Row(3));
  EXPECT_EQ(chosen(many), (std::vector<int32_t>{1, 3}));
  SendMessage(many, WM_KEYDOWN, GX_VK_DOWN, 0);
  EXPECT_EQ(chosen(many), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(SendMessage(many, LB_GETCARETINDEX, 0, 0), 4);
  SendMessage(many, WM_KEYDOWN, kSpace, 0);
  SendMessage(many, WM_LBUTTONDOWN, 1, Row(1));
  SendMessage(many, WM_LBUTTONUP, 0, Row(1));
  EXPECT_EQ(chosen(many), (std::vector<int32_t>{3, 4}));
  EXPECT_EQ(SendMessage(many, LB_GETSELCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessage(many, LB_SETCURSEL, 0, 0), LB_ERR);  // not for a multiple choice
  // Extended: a click chooses one, Shift a run from the anchor, Ctrl
  // adds one; Shift with a key runs too.
  struct Step {
    WPARAM keys;
    int32_t row;
    std::vector<int32_t> chosen;
  };
  const Step steps[] = {{0, 1, {1}}, {kMkShift, 4, {1, 2, 3, 4}}, {kMkControl, 0, {0, 1, 2, 3, 4}},
                        {kMkShift, 2, {0, 1, 2}}, {0, 5, {5}}};
  for (const Step& s : steps) {
    SendMessage(run, WM_LBUTTONDOWN, 1 | s.keys, Row(s.row));
    SendMessage(run, WM_LBUTTONUP, s.keys, Row(s.row));
    EXPECT_EQ(chosen(run), s.chosen) << s.row;
  }
  gxSetKeyState(GX_VK_SHIFT, 1);
  SendMessage(run, WM_KEYDOWN, GX_VK_UP, 0);
  SendMessage(run, WM_KEYDOWN, GX_VK_UP, 0);
  gxSetKeyState(GX_VK_SHIFT, 0);
  EXPECT_EQ(chosen(run), (std::vector<int32_t>{3, 4, 5}));
  // Set by messages: silently.
  Heard();
  SendMessage(many, LB_SETSEL, 1, -1);
  EXPECT_EQ(SendMessage(many, LB_GETSELCOUNT, 0, 0), 12);
  EXPECT_TRUE(Heard().empty());
}

TEST_F(Lists, EntryMessagesKeepOrderAndRefuseBadIndexes) {
  HWND list = Item(kFruit);
  char16_t text[32] = {};
  EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 12);
  EXPECT_EQ(SendMessage(list, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>(u"apricot")), 1);
  EXPECT_EQ(SendMessage(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(text)), 7);
  EXPECT_EQ(std::u16string(text), u"apricot");
  EXPECT_EQ(SendMessage(list, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"CH")), 3);
  EXPECT_EQ(SendMessage(list, LB_FINDSTRING, 3, reinterpret_cast<LPARAM>(u"ch")), 4);
  EXPECT_EQ(SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"Fig")), 7);
  EXPECT_EQ(SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"fi")), LB_ERR);
  // The choice stays on its entry as others come before it and go.
  SendMessage(list, LB_SETCURSEL, 5, 0);
  SendMessage(list, LB_DELETESTRING, 0, 0);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 4);
  SendMessage(list, LB_SETITEMDATA, 4, 77);
  EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, 4, 0), 77);
  for (const uint32_t message : {LB_GETTEXTLEN, LB_DELETESTRING, LB_SETCURSEL, LB_GETITEMDATA, LB_GETSEL})
    EXPECT_EQ(SendMessage(list, message, 99, 0), LB_ERR) << message;
  EXPECT_EQ(SendMessage(list, LB_GETTEXT, 0, 0), LB_ERR);
  EXPECT_EQ(SendMessage(list, LB_ADDSTRING, 0, 0), LB_ERR);
  EXPECT_EQ(SendMessage(list, LB_SETSEL, 1, 0), LB_ERR);  // not for a single choice
  // A sorted list puts each entry in its place, whatever its case.
  RECT at{10, 10, 100, 100};
  HWND sorted = gxCreateWindow(u"LISTBOX", u"", WS_CHILD | LBS_SORT, &at, dialog_, 99, gxSysRes(), nullptr);
  for (const char16_t* t : {u"pear", u"Apple", u"fig", u"banana"})
    SendMessage(sorted, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  std::vector<std::u16string> order;
  for (int32_t i = 0; i < 4; ++i) {
    SendMessage(sorted, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    order.emplace_back(text);
  }
  EXPECT_EQ(order, (std::vector<std::u16string>{u"Apple", u"banana", u"fig", u"pear"}));
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
}

TEST_F(Lists, AnOwnerDrawnListIsMeasuredAndDrawnByItsOwner) {
  HWND list = Item(kDrawn);
  EXPECT_EQ(SendMessage(list, LB_GETITEMHEIGHT, 0, 0), kOwnerRow);
  EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, 1, 0), 102);
  SendMessage(list, WM_LBUTTONDOWN, 1, Row(1, kOwnerRow));
  SendMessage(list, WM_LBUTTONUP, 0, Row(1, kOwnerRow));
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
  g_drawn.clear();
  HDC dc = Paint(list);
  ASSERT_EQ(g_drawn.size(), 3u);
  RECT r{};
  GetClientRect(list, &r);
  for (uint32_t i = 0; i < 3; ++i) {
    const DRAWITEMSTRUCT& d = g_drawn[i];
    EXPECT_EQ(d.CtlType, ODT_LISTBOX);
    EXPECT_EQ(d.CtlID, static_cast<uint32_t>(kDrawn));
    EXPECT_EQ(d.itemID, i);
    EXPECT_EQ(d.itemData, 101u + i);
    EXPECT_EQ(d.hwndItem, list);
    EXPECT_EQ(d.rcItem.top, 2 + static_cast<int32_t>(i) * kOwnerRow);
    EXPECT_EQ(d.rcItem.bottom - d.rcItem.top, kOwnerRow);
    EXPECT_EQ(d.rcItem.right, r.right - 2);
    EXPECT_EQ((d.itemState & ODS_SELECTED) != 0, i == 1) << i;
    EXPECT_EQ((d.itemState & ODS_FOCUS) != 0, i == 1) << i;  // the click gave it the focus
  }
  // What the owner drew is what the list shows, in the row it was given.
  EXPECT_EQ(Count(dc, RECT{2, 2 + kOwnerRow, r.right - 2, 2 + 2 * kOwnerRow}, kOwnerInk),
            (r.right - 4) * kOwnerRow);
  EXPECT_EQ(Count(dc, RECT{2, 2, r.right - 2, 2 + kOwnerRow}, kOwnerInk), 0);
  gxDeleteDC(dc);
}

TEST_F(Lists, AComboBoxOpensItsListAsAPopupAndTakesAClick) {
  HWND combo = Item(kCombo);
  RECT field{};
  GetWindowRect(combo, &field);
  EXPECT_EQ(field.bottom - field.top, GX_COMBO_FIELD_HEIGHT);
  SendMessage(combo, CB_SETCURSEL, 1, 0);
  // A press opens the list: its own top-level window just below the field.
  SendMessage(combo, WM_LBUTTONDOWN, 1, At(10, 10));
  HWND popup = gxComboDroppedList(combo);
  ASSERT_TRUE(popup);
  EXPECT_FALSE(GetParent(popup));
  EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), 1);
  RECT below{}, on{};
  gxGetScreenRect(combo, &on);
  GetWindowRect(popup, &below);
  EXPECT_EQ(below.top, on.bottom);
  EXPECT_EQ(below.left, on.left);
  EXPECT_EQ(below.right, on.right);
  // The template gave 80 units (130 pixels): the field and six rows.
  EXPECT_EQ(below.bottom - below.top, 6 * GX_LIST_ROW_HEIGHT + 2);
  EXPECT_EQ(Heard(), std::vector<std::string>{Note(kCombo, CBN_DROPDOWN)});
  // The release of that press keeps it open; the pointer tracks an entry.
  SendMessage(popup, WM_LBUTTONUP, 0, At(10, -10));
  EXPECT_TRUE(gxComboDroppedList(combo));
  SendMessage(popup, WM_MOUSEMOVE, 0, At(10, 1 + 3 * GX_LIST_ROW_HEIGHT + 4));
  HDC dc = Paint(popup);
  RECT pr{};
  GetClientRect(popup, &pr);
  const COLORREF high = gxGetSysColor(GX_COLOR_HIGHLIGHT);
  const RECT tracked{1, 1 + 3 * GX_LIST_ROW_HEIGHT, pr.right - 1, 1 + 4 * GX_LIST_ROW_HEIGHT};
  EXPECT_GT(Count(dc, tracked, high), 0);
  EXPECT_EQ(Count(dc, RECT{1, 1, pr.right - 1, tracked.top}, high), 0);  // the old choice is not
  EXPECT_EQ(gxGetPixel(dc, 0, 0) & 0xFFFFFF, gxGetSysColor(GX_COLOR_WINDOWTEXT));  // the list's frame
  gxDeleteDC(dc);
  Heard();
  SendMessage(popup, WM_LBUTTONDOWN, 1, At(10, 1 + 3 * GX_LIST_ROW_HEIGHT + 4));
  SendMessage(popup, WM_LBUTTONUP, 0, At(10, 1 + 3 * GX_LIST_ROW_HEIGHT + 4));
  EXPECT_FALSE(gxComboDroppedList(combo));
  EXPECT_FALSE(IsWindow(popup));
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(Heard(), (std::vector<std::string>{Note(kCombo, CBN_SELENDOK), Note(kCombo, CBN_CLOSEUP),
                                               Note(kCombo, CBN_SELCHANGE)}));
  // The field shows the choice: ink on the window colour, the arrow button
  // at its right with its arrow in ink.
  SetFocus(Item(kFruit));
  HDC closed = Paint(combo);
  RECT cr{};
  GetClientRect(combo, &cr);
  const COLORREF ink = gxGetSysColor(GX_COLOR_WINDOWTEXT);
  const RECT text{3, 3, cr.right - 2 - GX_SCROLLBAR_SIZE - 1, cr.bottom - 3};
  EXPECT_GT(Count(closed, text, ink), 0);
  EXPECT_EQ(Count(closed, text, high), 0);
  const RECT arrow{cr.right - 2 - GX_SCROLLBAR_SIZE, 2, cr.right - 2, cr.bottom - 2};
  EXPECT_GE(Count(closed, arrow, ink), 7 + 5 + 3 + 1);
  // Focused, the field's text stands on the highlight.
  SetFocus(combo);
  HDC focused = Paint(combo);
  EXPECT_GT(Count(focused, text, high), 0);
  EXPECT_GT(Count(focused, text, gxGetSysColor(GX_COLOR_HIGHLIGHTTEXT)), 0);
  gxDeleteDC(closed);
  gxDeleteDC(focused);
}

TEST_F(Lists, AComboBoxByKeysTheWheelAndClicksOutside) {
  HWND combo = Item(kCombo);
  SetFocus(combo);
  SendMessage(combo, CB_SETCURSEL, 0, 0);
  struct Step {
    const char* what;
    uint32_t message;
    WPARAM wParam;
    int32_t chosen;
    bool open;
    std::vector<std::string> heard;
  };
  const std::string change = Note(kCombo, CBN_SELCHANGE), drop = Note(kCombo, CBN_DROPDOWN),
                    ok = Note(kCombo, CBN_SELENDOK), cancel = Note(kCombo, CBN_SELENDCANCEL),
                    up = Note(kCombo, CBN_CLOSEUP);
  const Step steps[] = {
      {"down, closed, chooses", WM_KEYDOWN, GX_VK_DOWN, 1, false, {change}},
      {"end", WM_KEYDOWN, GX_VK_END, 11, false, {change}},
      {"a wheel notch up", WM_MOUSEWHEEL, static_cast<WPARAM>(120) << 16, 10, false, {change}},
      {"d typed", WM_CHAR, u'd', 4, false, {change}},
      {"F4 opens", WM_KEYDOWN, kF4, 4, true, {drop}},
      {"down tracks", WM_KEYDOWN, GX_VK_DOWN, 4, true, {}},
      {"down tracks", WM_KEYDOWN, GX_VK_DOWN, 4, true, {}},
      {"Escape drops it", WM_KEYDOWN, GX_VK_ESCAPE, 4, false, {cancel, up}},
      {"Alt+Down opens", WM_SYSKEYDOWN, GX_VK_DOWN, 4, true, {drop}},
      {"g typed tracks grape", WM_CHAR, u'g', 4, true, {}},
      {"Enter takes it", WM_KEYDOWN, GX_VK_RETURN, 7, false, {ok, up, change}},
      {"F4 opens", WM_KEYDOWN, kF4, 7, true, {drop}},
      {"F4 again takes the same", WM_KEYDOWN, kF4, 7, false, {ok, up}},
  };
  for (const Step& s : steps) {
    kvos::AdvanceClock(2000);
    Heard();
    SendMessage(combo, s.message, s.wParam, 0);
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), s.chosen) << s.what;
    EXPECT_EQ(gxComboDroppedList(combo) ? 1 : 0, s.open ? 1 : 0) << s.what;
    EXPECT_EQ(Heard(), s.heard) << s.what;
  }
  // Open, a press outside the list closes it and chooses nothing; so does
  // the focus going to another control.
  SendMessage(combo, WM_KEYDOWN, kF4, 0);
  HWND popup = gxComboDroppedList(combo);
  ASSERT_TRUE(popup);
  SendMessage(popup, WM_MOUSEMOVE, 0, At(10, 5));
  SendMessage(popup, WM_LBUTTONDOWN, 1, At(-40, 5));
  EXPECT_FALSE(gxComboDroppedList(combo));
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 7);
  SendMessage(combo, WM_KEYDOWN, kF4, 0);
  ASSERT_TRUE(gxComboDroppedList(combo));
  SendMessage(combo, WM_KILLFOCUS, 0, 0);  // the desktop activating the list's window
  EXPECT_TRUE(gxComboDroppedList(combo));
  SetFocus(Item(kFruit));
  EXPECT_FALSE(gxComboDroppedList(combo));
  // A disabled combo box opens for nothing.
  EnableWindow(combo, 0);
  SendMessage(combo, WM_LBUTTONDOWN, 1, At(10, 10));
  SendMessage(combo, WM_KEYDOWN, GX_VK_DOWN, 0);
  EXPECT_FALSE(gxComboDroppedList(combo));
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 7);
  // Refused: an entry past the end; the combo box destroyed open takes
  // its list with it.
  EnableWindow(combo, 1);
  EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, 40, 0), CB_ERR);
  SendMessage(combo, CB_SHOWDROPDOWN, 1, 0);
  popup = gxComboDroppedList(combo);
  ASSERT_TRUE(popup);
  DestroyWindow(dialog_);
  EXPECT_FALSE(IsWindow(popup));
}

TEST_F(Lists, AnOwnerDrawnComboBoxDrawsItsFieldAndRowsByItsOwner) {
  HWND combo = Item(kDrawnCombo);
  SendMessage(combo, CB_SETCURSEL, 2, 0);
  g_drawn.clear();
  HDC dc = Paint(combo);
  gxDeleteDC(dc);
  ASSERT_EQ(g_drawn.size(), 1u);
  EXPECT_EQ(g_drawn[0].CtlType, ODT_COMBOBOX);
  EXPECT_EQ(g_drawn[0].itemID, 2u);
  EXPECT_EQ(g_drawn[0].itemData, 103u);
  EXPECT_TRUE(g_drawn[0].itemState & ODS_COMBOBOXEDIT);
  SendMessage(combo, CB_SHOWDROPDOWN, 1, 0);
  HWND popup = gxComboDroppedList(combo);
  ASSERT_TRUE(popup);
  RECT r{};
  GetWindowRect(popup, &r);
  EXPECT_EQ(r.bottom - r.top, 3 * kOwnerRow + 2);  // three entries, each as tall as the owner says
  g_drawn.clear();
  dc = Paint(popup);
  ASSERT_EQ(g_drawn.size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(g_drawn[i].itemID, i);
    EXPECT_FALSE(g_drawn[i].itemState & ODS_COMBOBOXEDIT);
    EXPECT_EQ((g_drawn[i].itemState & ODS_SELECTED) != 0, i == 2) << i;
  }
  EXPECT_GT(Count(dc, RECT{1, 1 + 2 * kOwnerRow, r.right - r.left - 1, 1 + 3 * kOwnerRow}, kOwnerInk), 0);
  gxDeleteDC(dc);
}

TEST_F(Lists, AListWithColumnsShowsHeadingsAndOneCellAColumn) {
  const RECT at{10, 10, 250, 120};
  HWND list = gxCreateWindow(u"LISTBOX", u"", WS_CHILD | WS_VISIBLE | LBS_NOTIFY, &at, dialog_, 98, gxSysRes(), nullptr);
  ASSERT_TRUE(list);
  const char16_t* const headings[] = {u"Artist", u"Title", u"Time"};
  const int32_t widths[] = {60, -10, 40};  // the middle one ten average characters of the test face
  const GXLISTCOLUMNS columns{3, headings, widths};
  EXPECT_EQ(SendMessage(list, GX_LBM_SETCOLUMNS, 0, reinterpret_cast<LPARAM>(&columns)), 1);
  EXPECT_EQ(SendMessage(list, GX_LBM_GETCOLUMNWIDTH, 1, 0), 10 * 6);
  EXPECT_EQ(SendMessage(list, GX_LBM_GETCOLUMNWIDTH, 3, 0), -1);
  // The first cell is wider than its column: it is cut there.
  SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Annabel Lee and the Ravens\tBlue Sky\t3:10"));
  SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Bo\tNight\t4:02"));
  HDC dc = Paint(list);
  const COLORREF ink = gxGetSysColor(GX_COLOR_WINDOWTEXT), face = gxGetSysColor(GX_COLOR_BTNFACE);
  auto inked = [&](int32_t left, int32_t right, int32_t top, int32_t bottom) { return Count(dc, RECT{left, top, right, bottom}, ink); };
  const int32_t rowsTop = 2 + GX_LIST_HEADER_HEIGHT, edges[] = {2, 62, 122, 162};
  for (int32_t c = 0; c < 3; ++c) {
    // Each heading inked over its column, on the face.
    EXPECT_GT(inked(edges[c] + 2, edges[c + 1] - 2, 2, rowsTop), 0) << c;
    EXPECT_EQ(gxGetPixel(dc, edges[c] + 3, 4) & 0xFFFFFF, face) << c;
    // Each cell of the first row inked in its column.
    EXPECT_GT(inked(edges[c], edges[c + 1], rowsTop, rowsTop + GX_LIST_ROW_HEIGHT), 0) << c;
  }
  // The cut cell leaves the two pixels before the next column bare.
  EXPECT_EQ(inked(edges[1] - 2, edges[1], rowsTop, rowsTop + GX_LIST_ROW_HEIGHT), 0);
  gxDeleteDC(dc);
  // The rows start under the headings: a press on the headings chooses
  // nothing, one on the second row chooses it.
  SendMessage(list, WM_LBUTTONDOWN, 1, At(20, 10));
  SendMessage(list, WM_LBUTTONUP, 0, At(20, 10));
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
  SendMessage(list, WM_LBUTTONDOWN, 1, At(20, rowsTop + GX_LIST_ROW_HEIGHT + 4));
  SendMessage(list, WM_LBUTTONUP, 0, At(20, rowsTop + GX_LIST_ROW_HEIGHT + 4));
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
  // Too many columns or a missing table are refused; none again is taken.
  const GXLISTCOLUMNS bad{GX_LIST_MAX_COLUMNS + 1, headings, widths}, missing{2, nullptr, widths};
  EXPECT_EQ(SendMessage(list, GX_LBM_SETCOLUMNS, 0, reinterpret_cast<LPARAM>(&bad)), 0);
  EXPECT_EQ(SendMessage(list, GX_LBM_SETCOLUMNS, 0, reinterpret_cast<LPARAM>(&missing)), 0);
  EXPECT_EQ(SendMessage(list, GX_LBM_SETCOLUMNS, 0, 0), 1);
  EXPECT_EQ(SendMessage(list, GX_LBM_GETCOLUMNWIDTH, 0, 0), -1);
}

}  // namespace

namespace {

// The editable combo box: what the user types goes into its field, the
// choice is the entry of the text typed, the open list finds the first
// entry the text begins with, and the list's keys still work from the field.
TEST_F(Lists, AnEditableComboBoxTypesIntoItsFieldAndTheListFindsTheText) {
  HWND combo = Item(kTyped);
  SetFocus(combo);
  HWND field = GetFocus();
  ASSERT_TRUE(field);
  EXPECT_EQ(GetParent(field), combo);
  EXPECT_EQ(gxGetWindowId(field), 1001);
  const std::string change = Note(kTyped, CBN_SELCHANGE), drop = Note(kTyped, CBN_DROPDOWN),
                    ok = Note(kTyped, CBN_SELENDOK), cancel = Note(kTyped, CBN_SELENDCANCEL),
                    up = Note(kTyped, CBN_CLOSEUP), update = Note(kTyped, CBN_EDITUPDATE),
                    edited = Note(kTyped, CBN_EDITCHANGE);
  const std::vector<std::string> typed{update, edited};
  struct Step {
    const char* what;
    uint32_t message;
    WPARAM wParam;
    std::u16string text;
    int32_t chosen;
    bool open;
    std::vector<std::string> heard;
  };
  const Step steps[] = {
      {"c typed", WM_CHAR, u'c', u"c", -1, false, typed},
      {"h typed", WM_CHAR, u'h', u"ch", -1, false, typed},
      {"F4 opens", WM_KEYDOWN, kF4, u"ch", -1, true, {drop}},
      {"e typed", WM_CHAR, u'e', u"che", -1, true, typed},
      {"s typed: the list finds chestnut", WM_CHAR, u's', u"ches", -1, true, typed},
      {"Enter takes it into the field", WM_KEYDOWN, GX_VK_RETURN, u"chestnut", 3, false, {ok, up, change}},
      {"End moves the caret, not the choice", WM_KEYDOWN, GX_VK_END, u"chestnut", 3, false, {}},
      {"Backspace: no entry has the text", WM_CHAR, GX_VK_BACK, u"chestnu", -1, false, typed},
      {"t typed: the entry's text again", WM_CHAR, u't', u"chestnut", 3, false, typed},
      {"Down, closed, chooses the next", WM_KEYDOWN, GX_VK_DOWN, u"damson", 4, false, {change}},
      {"a letter types over the chosen text", WM_CHAR, u'L', u"L", -1, false, typed},
      {"Alt+Down opens on lemon", WM_SYSKEYDOWN, GX_VK_DOWN, u"L", -1, true, {drop}},
      {"i typed: the list finds lime", WM_CHAR, u'i', u"Li", -1, true, typed},
      {"Up tracks lemon", WM_KEYDOWN, GX_VK_UP, u"Li", -1, true, {}},
      {"Escape keeps the text", WM_KEYDOWN, GX_VK_ESCAPE, u"Li", -1, false, {cancel, up}},
      {"F4 opens again", WM_KEYDOWN, kF4, u"Li", -1, true, {drop}},
      {"Enter takes lime", WM_KEYDOWN, GX_VK_RETURN, u"lime", 11, false, {ok, up, change}},
      {"the letter case of an entry's text", WM_CHAR, u'F', u"F", -1, false, typed},
      {"i typed", WM_CHAR, u'i', u"Fi", -1, false, typed},
      {"g typed: fig chosen", WM_CHAR, u'g', u"Fig", 6, false, typed},
  };
  for (const Step& s : steps) {
    kvos::AdvanceClock(2000);
    Heard();
    gxSetKeyState(GX_VK_MENU, s.message == WM_SYSKEYDOWN);
    SendMessage(GetFocus(), s.message, s.wParam, 0);
    gxSetKeyState(GX_VK_MENU, 0);
    EXPECT_EQ(GetFocus(), field) << s.what;
    EXPECT_EQ(TextOf(field), s.text) << s.what;
    EXPECT_EQ(TextOf(combo), s.text) << s.what;
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), s.chosen) << s.what;
    EXPECT_EQ(gxComboDroppedList(combo) ? 1 : 0, s.open ? 1 : 0) << s.what;
    EXPECT_EQ(Heard(), s.heard) << s.what;
  }
  // A choice taken stands in the field all selected, ready to be typed over.
  SendMessage(field, WM_KEYDOWN, GX_VK_DOWN, 0);
  EXPECT_EQ(TextOf(field), u"grape");
  EXPECT_EQ(EditSelection(combo), std::make_pair(0u, 5u));
  // A paste is an edit like typing.
  gxTestResetClipboard();
  gxTestSetForeignClipboardText("kiwi");
  Heard();
  SendMessage(field, 0x0302, 0, 0);
  EXPECT_EQ(TextOf(combo), u"kiwi");
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 9);
  EXPECT_EQ(Heard(), typed);
  // A click on the arrow opens the list with the focus in the field; the
  // focus leaving for another control closes it.
  RECT r{};
  GetClientRect(combo, &r);
  SendMessage(combo, WM_LBUTTONDOWN, 1, At(r.right - 6, r.bottom / 2));
  SendMessage(combo, WM_LBUTTONUP, 0, At(r.right - 6, r.bottom / 2));
  EXPECT_TRUE(gxComboDroppedList(combo));
  EXPECT_EQ(GetFocus(), field);
  SetFocus(Item(kFruit));
  EXPECT_FALSE(gxComboDroppedList(combo));
  // The dialog's keys from the field: Tab to the next control, Enter for
  // the default button.
  SetFocus(combo);
  Heard();
  SendMessage(GetFocus(), WM_KEYDOWN, GX_VK_TAB, 0);
  EXPECT_EQ(GetFocus(), Item(IDOK));
  SetFocus(combo);
  SendMessage(GetFocus(), WM_KEYDOWN, GX_VK_RETURN, 0);
  EXPECT_EQ(Heard(), std::vector<std::string>{Note(IDOK, 0)});
}

// What the owner sets through messages goes into the field silently; the
// field's own messages reach it through the combo box; a drop-down list
// has no field.
TEST_F(Lists, AnEditableComboBoxFieldByMessages) {
  HWND combo = Item(kTyped);
  HWND field = dialogprobe::ChildWithId(combo, 1001);
  ASSERT_TRUE(field);
  Heard();
  SetWindowText(combo, u"FIG");
  EXPECT_EQ(TextOf(field), u"FIG");
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 6);
  SendMessage(combo, CB_SETCURSEL, 2, 0);
  EXPECT_EQ(TextOf(field), u"cherry");
  EXPECT_EQ(TextOf(combo), u"cherry");
  EXPECT_EQ(EditSelection(combo), std::make_pair(0u, 6u));
  EXPECT_EQ(SendMessage(combo, CB_SETEDITSEL, 0, MAKELPARAM(1, 3)), 1);
  EXPECT_EQ(EditSelection(combo), std::make_pair(1u, 3u));
  SendMessage(combo, CB_SETEDITSEL, 0, MAKELPARAM(2, 0xFFFF));
  EXPECT_EQ(EditSelection(combo), std::make_pair(2u, 6u));
  SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  EXPECT_EQ(TextOf(field), u"");
  EXPECT_EQ(Heard(), std::vector<std::string>{});
  // The limit holds what the user types.
  EXPECT_EQ(SendMessage(combo, CB_LIMITTEXT, 3, 0), 1);
  SetFocus(combo);
  for (char16_t ch : std::u16string(u"abcd")) SendMessage(GetFocus(), WM_CHAR, ch, 0);
  EXPECT_EQ(TextOf(combo), u"abc");
  SendMessage(combo, CB_SETCURSEL, 1, 0);
  SendMessage(combo, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(TextOf(field), u"");
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), CB_ERR);
  // The drop-down list kind.
  HWND list = Item(kCombo);
  EXPECT_FALSE(dialogprobe::ChildWithId(list, 1001));
  EXPECT_EQ(SendMessage(list, CB_SETEDITSEL, 0, MAKELPARAM(0, 1)), CB_ERR);
  EXPECT_EQ(SendMessage(list, CB_LIMITTEXT, 3, 0), CB_ERR);
  SetFocus(list);
  EXPECT_EQ(GetFocus(), list);
}

}  // namespace
