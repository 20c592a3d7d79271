// The single-line text box: typing, selection by keys and the mouse, the
// clipboard, the limit, read-only and number boxes, and the notifications
// its parent gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gxwin/clipboard.h"
#include "gxwin/controlpaint.h"
#include "gxwin/edit.h"
#include "gxwin/gdi.h"

namespace {

// Shared by the tests in this file. Parent adds one entry for each WM_COMMAND, in order of
// arrival, so a test clears the list after its setup and then compares the whole list: a missing,
// extra or misplaced notification fails.
std::vector<std::string> g_told;

// Takes the notification code from the high 16 bits of wParam. A code without a name here is kept
// as its decimal number, so an unexpected notification shows up in the comparison instead of being
// dropped.
LRESULT Parent(HWND w, uint32_t msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND) {
    const uint32_t code = (wp >> 16) & 0xFFFF;
    g_told.push_back(code == GX_EN_CHANGE      ? "change"
                     : code == GX_EN_MAXTEXT   ? "max"
                     : code == GX_EN_SETFOCUS  ? "focus"
                     : code == GX_EN_KILLFOCUS ? "unfocus"
                                               : std::to_string(code));
  }
  return DefWindowProc(w, msg, wp, lp);
}

// The class is registered by the first call, and later calls find its name and skip that step.
// Each call makes a new window, which the caller destroys.
HWND MakeParent() {
  GXWNDCLASS cls{0, Parent, 0, nullptr, u"EditTestParent"};
  if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
  const RECT r{0, 0, 300, 300};
  return gxCreateWindow(cls.className, u"", 0, &r, HWND(), 0, nullptr, nullptr);
}

std::u16string TextOf(HWND w) {
  // Holds 255 characters and the closing null, so a longer text would come back cut. The test with
  // 1000 characters therefore compares only the length.
  char16_t b[256] = {};
  GetWindowText(w, b, 256);
  return b;
}

// Reads the selection both ways the message offers it, through the two pointers and packed in the
// result, and expects them to agree. A selection from 3 to 6 packs as 0x00060003, with the start
// in the low half.
std::pair<uint32_t, uint32_t> Selection(HWND w) {
  // 99 is no position in the texts used here, so an end the box fails to write shows up as a wrong
  // value.
  uint32_t start = 99, end = 99;
  const LRESULT packed = SendMessage(w, GX_EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(packed & 0xFFFF, start);
  EXPECT_EQ((packed >> 16) & 0xFFFF, end);
  return {start, end};
}

// One step of a case's script. For texts lp carries a bare pointer, so the characters must live
// until Send has run; the string literals in the table do.
struct Input {
  uint32_t message;
  WPARAM wp;
  LPARAM lp;
};
// Also used for backspace, tab, enter and escape, which the scripts send as characters. Delete,
// the arrows, Home and End go through Key instead. Each step is a single message, and nothing here
// turns a key press into a character.
Input Chars(char16_t c) { return {WM_CHAR, c, 0}; }
Input Key(uint32_t k) { return {WM_KEYDOWN, k, 0}; }
// The ends are signed because -1 has a meaning: Sel(0, -1) selects the whole text, while Sel(-1,
// 0) drops the selection and leaves the caret at its end.
Input Sel(int32_t a, int32_t b) { return {GX_EM_SETSEL, static_cast<WPARAM>(a), static_cast<LPARAM>(b)}; }
// Replacing by message tells the parent of a change but leaves the modified flag alone, unlike
// typing and pasting, as the cases with Put alone show.
Input Put(const char16_t* s) { return {GX_EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(s)}; }
Input Limit(uint32_t n) { return {GX_EM_SETLIMITTEXT, n, 0}; }
// Not messages: a modifier key pressed or let go, and text another
// program puts on the clipboard.
constexpr uint32_t kHold = 0, kForeign = 1;
// kHold and kForeign sit in the message field, and Send tests for them first. A script therefore
// cannot send real messages numbered 0 or 1.
Input Hold(int32_t key, bool down) { return {kHold, static_cast<WPARAM>(key), down}; }
Input Foreign(const char* utf8) { return {kForeign, 0, reinterpret_cast<LPARAM>(utf8)}; }
constexpr uint32_t kCopy = 0x0301, kCut = 0x0300, kPaste = 0x0302, kClear = 0x0303;

// Hold and Foreign change library state and send the box nothing. A held key stays down for the
// steps that follow until another Hold lets it go, so their order in a script matters.
void Send(HWND e, const Input& in) {
  if (in.message == kHold) gxSetKeyState(static_cast<int32_t>(in.wp), in.lp != 0);
  else if (in.message == kForeign) gxTestSetForeignClipboardText(reinterpret_cast<const char*>(in.lp));
  else SendMessage(e, in.message, in.wp, in.lp);
}

TEST(Edit, TypingSelectionAndLimit) {
  ASSERT_TRUE(gxRegisterEditClass());
  // The second call checks that registering again succeeds, which the other tests rely on: each
  // registers the class for itself and may run in any order.
  ASSERT_TRUE(gxRegisterEditClass());
  struct Case {
    const char* name;
    uint32_t style;
    // Set with SetWindowText once the box exists. The expected notifications and the modified flag
    // are counted from there, and setting the text must itself leave the flag off.
    const char16_t* start;  // the text set before the inputs
    std::vector<Input> inputs;
    std::u16string text;
    // Always in ascending order, whichever end the caret is at. With the anchor at 2, two steps
    // right reach 4 and three left reach 1, which is reported as 1 and 2.
    uint32_t selStart, selEnd;
    std::vector<std::string> told;  // after the first text was set
    bool modified;
  };
  // Typing at the limit fits if the selection makes room: with limit 2 and "ab", replacing one
  // character gives 2 - 1 + 1 = 2. A refused character tells only "max", while an inserted text
  // that is cut to fit tells "max" and then "change". In the message case "bc" is copied and
  // cleared, leaving "ad"; pasting at the end gives "adbc", and cutting the first character leaves
  // "dbc".
  const Case cases[] = {
      {"typing at the caret", 0, u"", {Chars(u'a'), Chars(u'b')}, u"ab", 2, 2, {"change", "change"}, true},
      {"a new text puts the caret first", 0, u"hello", {Chars(u'X')}, u"Xhello", 1, 1, {"change"}, true},
      {"select all and type over", 0, u"hello", {Sel(0, -1), Chars(u'y')}, u"y", 1, 1, {"change"}, true},
      {"selection given backwards", 0, u"hello", {Sel(4, 1)}, u"hello", 1, 4, {}, false},
      {"selection past the end", 0, u"hello", {Sel(2, 99)}, u"hello", 2, 5, {}, false},
      {"start -1 drops the selection", 0, u"hello", {Sel(1, 3), Sel(-1, 0)}, u"hello", 3, 3, {}, false},
      {"backspace at the start", 0, u"hi", {Chars(GX_VK_BACK)}, u"hi", 0, 0, {}, false},
      {"backspace a character", 0, u"hi", {Key(GX_VK_END), Chars(GX_VK_BACK)}, u"h", 1, 1, {"change"}, true},
      {"backspace the selection", 0, u"hello", {Sel(1, 4), Chars(GX_VK_BACK)}, u"ho", 1, 1, {"change"}, true},
      {"delete after the caret", 0, u"hello", {Key(GX_VK_DELETE)}, u"ello", 0, 0, {"change"}, true},
      {"delete at the end", 0, u"hi", {Key(GX_VK_END), Key(GX_VK_DELETE)}, u"hi", 2, 2, {}, false},
      {"arrows move and collapse", 0, u"hello",
       {Sel(1, 3), Key(GX_VK_RIGHT), Key(GX_VK_RIGHT), Key(GX_VK_LEFT)}, u"hello", 3, 3, {}, false},
      {"left collapses to the start", 0, u"hello", {Sel(1, 3), Key(GX_VK_LEFT), Key(GX_VK_LEFT)}, u"hello", 0, 0,
       {}, false},
      {"right stops at the end", 0, u"ab", {Key(GX_VK_END), Key(GX_VK_RIGHT)}, u"ab", 2, 2, {}, false},
      {"tab, enter and escape type nothing", 0, u"a",
       {Chars(GX_VK_TAB), Chars(GX_VK_RETURN), Chars(GX_VK_ESCAPE)}, u"a", 0, 0, {}, false},
      {"the limit refuses typing", 0, u"", {Limit(3), Chars(u'a'), Chars(u'b'), Chars(u'c'), Chars(u'd')}, u"abc", 3,
       3, {"change", "change", "change", "max"}, true},
      {"typing over a selection at the limit", 0, u"", {Limit(2), Put(u"ab"), Sel(0, 1), Chars(u'z')}, u"zb", 1, 1,
       {"change", "change"}, true},
      {"replace cut to the limit", 0, u"", {Limit(4), Put(u"abcdef")}, u"abcd", 4, 4, {"max", "change"}, false},
      {"a text over the limit is kept", 0, u"abcdef", {Limit(2), Key(GX_VK_END), Chars(u'x')}, u"abcdef", 6, 6,
       {"max"}, false},
      {"replace in the middle", 0, u"hello", {Sel(1, 4), Put(u"ipp")}, u"hippo", 4, 4, {"change"}, false},
      {"read-only takes no typing", GX_ES_READONLY, u"ro", {Chars(u'x'), Key(GX_VK_DELETE), Chars(GX_VK_BACK)},
       u"ro", 0, 0, {}, false},
      {"read-only set by message", 0, u"ro", {{GX_EM_SETREADONLY, 1, 0}, Chars(u'x')}, u"ro", 0, 0, {}, false},
      {"number box takes digits", GX_ES_NUMBER, u"", {Chars(u'4'), Chars(u'x'), Chars(u'2')}, u"42", 2, 2,
       {"change", "change"}, true},
      {"shift with an arrow selects from the anchor", 0, u"hello",
       {Key(GX_VK_END), Hold(GX_VK_SHIFT, true), Key(GX_VK_LEFT), Key(GX_VK_LEFT), Hold(GX_VK_SHIFT, false),
        Chars(u'X')},
       u"helX", 4, 4, {"change"}, true},
      {"the moving end crosses the anchor", 0, u"hello",
       {Sel(2, 2), Hold(GX_VK_SHIFT, true), Key(GX_VK_RIGHT), Key(GX_VK_RIGHT), Key(GX_VK_LEFT), Key(GX_VK_LEFT),
        Key(GX_VK_LEFT), Hold(GX_VK_SHIFT, false)},
       u"hello", 1, 2, {}, false},
      {"shift with home and end", 0, u"hello",
       {Sel(2, 2), Hold(GX_VK_SHIFT, true), Key(GX_VK_HOME), Hold(GX_VK_SHIFT, false), Key(GX_VK_RIGHT)}, u"hello",
       2, 2, {}, false},
      {"ctrl+x cuts and ctrl+v pastes", 0, u"hello",
       {Sel(0, 2), Hold(GX_VK_CONTROL, true), Key('X'), Key(GX_VK_END), Key('V'), Hold(GX_VK_CONTROL, false)},
       u"llohe", 5, 5, {"change", "change"}, true},
      {"ctrl+a and ctrl+c copy without a change", 0, u"ab",
       {Hold(GX_VK_CONTROL, true), Key('A'), Key('C'), Hold(GX_VK_CONTROL, false), Key(GX_VK_END),
        Hold(GX_VK_SHIFT, true), Key(0x2D), Hold(GX_VK_SHIFT, false)},
       u"abab", 4, 4, {"change"}, true},
      {"messages copy, cut, paste and clear", 0, u"abcd",
       {Sel(1, 3), {kCopy, 0, 0}, {kClear, 0, 0}, Key(GX_VK_END), {kPaste, 0, 0}, Sel(0, 1), {kCut, 0, 0}},
       u"dbc", 0, 0, {"change", "change", "change"}, true},
      {"a pasted text stops at its line break", 0, u"", {Foreign("one\ttwo\nthree"), {kPaste, 0, 0}}, u"one two",
       7, 7, {"change"}, true},
      {"a pasted text keeps to the limit", 0, u"", {Limit(3), Foreign("abcdef"), {kPaste, 0, 0}}, u"abc", 3, 3,
       {"max", "change"}, true},
      {"a number box refuses a pasted word", GX_ES_NUMBER, u"1", {Foreign("2x"), {kPaste, 0, 0}}, u"1", 0, 0, {},
       false},
      {"a read-only box takes no cut or paste", GX_ES_READONLY, u"ro",
       {Sel(0, 2), {kCut, 0, 0}, Sel(2, 2), {kPaste, 0, 0}}, u"ro", 2, 2, {}, false},
      {"nothing selected copies nothing", 0, u"keep",
       {Foreign("old"), Sel(1, 1), {kCopy, 0, 0}, Key(GX_VK_END), {kPaste, 0, 0}}, u"keepold", 7, 7, {"change"},
       true},
  };
  // A new parent and box for each case keep style, limit and selection apart. The clipboard, the
  // key state and g_told outlive the windows, so they are reset by hand.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND parent = MakeParent();
    const RECT r{0, 0, 100, 20};
    // The class name is in capitals here and "Edit" in the other tests; both must find the same
    // class.
    HWND e = gxCreateWindow(u"EDIT", u"", WS_CHILD | c.style, &r, parent, 4, nullptr, nullptr);
    ASSERT_TRUE(e);
    SetWindowText(e, c.start);
    gxTestResetClipboard();
    // Comes after the text is set, so that nothing told during creation or by SetWindowText counts
    // against the case.
    g_told.clear();
    for (const Input& in : c.inputs) Send(e, in);
    // Lets the modifiers go even if a script left one held, since the next case would otherwise
    // start with it down.
    gxSetKeyState(GX_VK_SHIFT, 0);
    gxSetKeyState(GX_VK_CONTROL, 0);
    EXPECT_EQ(TextOf(e), c.text);
    EXPECT_EQ(GetWindowTextLength(e), static_cast<int32_t>(c.text.size()));
    EXPECT_EQ(Selection(e), std::make_pair(c.selStart, c.selEnd));
    EXPECT_EQ(g_told, c.told);
    EXPECT_EQ(SendMessage(e, GX_EM_GETMODIFY, 0, 0) != 0, c.modified);
    DestroyWindow(parent);
  }
}

// A click puts the caret at the character boundary nearest to it, Shift
// with a click and a drag select from the anchor; the box's text is in the
// fixed test face, so every character has the same advance.
TEST(Edit, TheMousePlacesTheCaretAndDragsASelection) {
  ASSERT_TRUE(gxRegisterEditClass());
  // Set before the box is made and before the advance is measured, so both use the same face. The
  // setting outlasts the windows, hence the reset to null at the end.
  gxTestSetUIFace(GX_TEST_FACE);
  HWND parent = MakeParent();
  const RECT r{0, 0, 200, 20};
  HWND e = gxCreateWindow(u"Edit", u"abcdefgh", WS_CHILD | WS_VISIBLE, &r, parent, 4, nullptr, nullptr);
  ASSERT_TRUE(e);
  HDC dc = gxGetDC(e);
  HFONT font = gxCreateUIFont(dc);
  HFONT old = gxSelectFont(dc, font);
  SIZE one{};
  ASSERT_TRUE(gxGetTextExtent(dc, u"a", 1, &one));
  // The old font goes back first, because a font must not be deleted while it is selected into a
  // device context.
  gxSelectFont(dc, old);
  gxDeleteFont(font);
  gxReleaseDC(e, dc);
  // The points below are nudged by one pixel, which must be less than half an advance to stay
  // nearest the intended boundary. An advance of 3 is the smallest that allows it.
  ASSERT_GT(one.cx, 2);
  // x of the boundary before character i, and a point just short of it.
  auto at = [&](int32_t i, int32_t nudge) { return MAKELPARAM(GX_EDIT_TEXT_MARGIN + i * one.cx + nudge, 10); };
  // If the advance were 8, this point would lie 23 pixels into the text, nearest to the boundary
  // at 24, so the caret goes before character 3.
  SendMessage(e, WM_LBUTTONDOWN, 1, at(3, -1));
  EXPECT_EQ(GetFocus(), e);
  EXPECT_EQ(Selection(e), std::make_pair(3u, 3u));
  SendMessage(e, WM_MOUSEMOVE, 1, at(6, 1));
  SendMessage(e, WM_LBUTTONUP, 0, at(6, 1));
  EXPECT_EQ(Selection(e), std::make_pair(3u, 6u));
  // The capture must end with the button, or the box would go on receiving mouse moves made
  // outside it.
  EXPECT_NE(gxGetCapture(), e);
  // A move with the button up selects nothing more.
  SendMessage(e, WM_MOUSEMOVE, 0, at(8, 0));
  EXPECT_EQ(Selection(e), std::make_pair(3u, 6u));
  // Shift with a click keeps the anchor; the caret end may cross it.
  SendMessage(e, WM_LBUTTONDOWN, 1 | 0x0004, at(1, 0));
  SendMessage(e, WM_LBUTTONUP, 0, at(1, 0));
  // The anchor is still 3 from the first click, although the drag ended at 6. The caret end moves
  // to 1, so the range is 1 to 3.
  EXPECT_EQ(Selection(e), std::make_pair(1u, 3u));
  // Left of the text and past its end.
  SendMessage(e, WM_LBUTTONDOWN, 1, MAKELPARAM(0, 10));
  SendMessage(e, WM_LBUTTONUP, 0, MAKELPARAM(0, 10));
  // A click without Shift also moves the anchor, so the earlier selection is gone and both ends
  // are 0.
  EXPECT_EQ(Selection(e), std::make_pair(0u, 0u));
  SendMessage(e, WM_LBUTTONDOWN, 1, MAKELPARAM(190, 10));
  SendMessage(e, WM_LBUTTONUP, 0, MAKELPARAM(190, 10));
  EXPECT_EQ(Selection(e), std::make_pair(8u, 8u));
  DestroyWindow(parent);
  gxTestSetUIFace(nullptr);
}

TEST(Edit, TextFocusLimitAndDisabledState) {
  ASSERT_TRUE(gxRegisterEditClass());
  HWND parent = MakeParent();
  const RECT r{0, 0, 100, 20};
  HWND e = gxCreateWindow(u"Edit", u"first", WS_CHILD, &r, parent, 4, nullptr, nullptr);
  EXPECT_EQ(TextOf(e), u"first");
  EXPECT_EQ(SendMessage(e, GX_EM_GETLIMITTEXT, 0, 0), static_cast<LRESULT>(GX_EDIT_DEFAULT_LIMIT));
  SendMessage(e, GX_EM_SETLIMITTEXT, 10, 0);
  EXPECT_EQ(SendMessage(e, GX_EM_GETLIMITTEXT, 0, 0), 10);
  // A limit of 0 does not mean an empty box: it brings back the default.
  SendMessage(e, GX_EM_SETLIMITTEXT, 0, 0);
  EXPECT_EQ(SendMessage(e, GX_EM_GETLIMITTEXT, 0, 0), static_cast<LRESULT>(GX_EDIT_DEFAULT_LIMIT));
  g_told.clear();
  SetFocus(e);
  SetFocus(parent);
  EXPECT_EQ(g_told, (std::vector<std::string>{"focus", "unfocus"}));
  // A long text is read whole.
  const std::u16string longText(1000, u'q');
  SetWindowText(e, longText.c_str());
  EXPECT_EQ(GetWindowTextLength(e), 1000);
  // SendMessage hands the character straight to the box, so the box itself has to refuse it while
  // disabled.
  EnableWindow(e, 0);
  SendMessage(e, WM_CHAR, u'z', 0);
  EXPECT_EQ(GetWindowTextLength(e), 1000);
  // The flag can still be set and read while the box is disabled.
  SendMessage(e, GX_EM_SETMODIFY, 1, 0);
  EXPECT_EQ(SendMessage(e, GX_EM_GETMODIFY, 0, 0), 1);
  // A handle that names no window gives length 0.
  EXPECT_EQ(GetWindowTextLength(HWND(987654)), 0);
  DestroyWindow(parent);
}

}  // namespace
