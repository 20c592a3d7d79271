// Numbers as dialogs show them, and the message that refuses a number
// outside its range: its text, its title, the focus it gives the control
// of the running dialog, and the values that pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gxwin/dlgfocus.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/rangecheck.h"

namespace {

// The result is the value divided by its unit, shown with two decimals; a unit of 0 or 1 shows the
// value whole. So -4000 in units of 1200 is -3.333 and reads "-3.33", 10 is 0.0083 and reads
// "0.01", and -1 rounds to zero and loses its minus sign.
TEST(FixedNumbers, WholeNumbersOrHundredthsOfTheUnit) {
  const struct {
    int64_t value;
    int32_t unit;
    // Counts the terminator, so "123" fits in 4 while "1234", or the four characters of "0.50",
    // gives an empty text and a length of 0.
    int32_t size;
    const char16_t* text;
  } cases[] = {
      {600, 1200, 16, u"0.50"},      {-4000, 1200, 16, u"-3.33"},  {2400, 1200, 16, u"2.00"},
      {1, 1200, 16, u"0.00"},        {-1, 1200, 16, u"0.00"},      {10, 1200, 16, u"0.01"},  // halves round away
      {-10, 0, 16, u"-10"},          {32767, 1, 16, u"32767"},     {int64_t{1} << 40, 0, 16, u"1099511627776"},
      {123, 0, 4, u"123"},           {1234, 0, 4, u""},            // no room for the terminator
      {600, 1200, 4, u""},
  };
  for (const auto& c : cases) {
    // Starts as "x" so that a case expecting an empty text fails if the function leaves the buffer
    // alone.
    char16_t text[16] = {u'x'};
    const int32_t n = gxFormatFixedNum(c.value, c.unit, text, c.size);
    EXPECT_EQ(std::u16string(text), c.text) << c.value << " in " << c.unit;
    EXPECT_EQ(n, static_cast<int32_t>(std::u16string(c.text).size())) << c.value;
  }
  EXPECT_EQ(gxFormatFixedNum(5, 0, nullptr, 16), 0);
}

const char16_t kMessage[] = u"Keep it between %s and %s", kTitle[] = u"Error";
// The third field is the text's length without its terminator, 5 for the title and 25 for the
// message, and must change along with the text.
const GXRESENTRY kEntries[] = {
    {GXRES_STRING, 2257, 5, kTitle},
    {GXRES_STRING, 2410, 25, kMessage},
};
const GXRESTABLE kTable = {"rangecheck", 2, kEntries};

// Searching backwards from position 0 can match only at the start of the line, so a trace line
// that merely contains "box " is not counted.
std::vector<std::string> Boxes() {
  std::vector<std::string> out;
  for (const std::string& line : gxTraceLines())
    if (line.rfind("box ", 0) == 0) out.push_back(line);
  return out;
}

// The mixed value includes the indeterminate bit and one more. That is why the cases below pass
// 99999 as mixed but refuse 0 as indeterminate, though 0 lies inside the bounds.
constexpr uint32_t kIndeterminate = 0x10000000, kMixed = 0x30000000, kChanged = 0x4000000;

// Value and bounds are in the same raw units, and only the message converts them: with a unit of
// 1200, the bounds of -2400 and 2400 read "-2.00" and "2.00".
TEST(RangeCheck, PassesInsideTheBoundsAndExplainsTheBoundsOtherwise) {
  HINSTANCE module = gxRegisterResources(&kTable);
  const struct {
    const char* what;
    int64_t value;
    int32_t unit;
    uint32_t flags;
    const char* box;  // null: passes
  } cases[] = {
      {"the lower bound", -2400, 1200, 0, nullptr},
      {"the upper bound", 2400, 1200, 0, nullptr},
      {"past the upper bound", 2401, 1200, 0, "\"Error\" \"Keep it between -2.00 and 2.00\""},
      {"far below", int64_t{-1} << 40, 1200, 0, "\"Error\" \"Keep it between -2.00 and 2.00\""},
      {"whole numbers", 3000, 0, 0, "\"Error\" \"Keep it between -2400 and 2400\""},
      {"mixed where mixed values are allowed", 99999, 0, kMixed, nullptr},
      {"indeterminate where they are not", 0, 0, kIndeterminate, "\"Error\" \"Keep it between -2400 and 2400\""},
      {"a value stored over the mixed one is checked", 99999, 0, kMixed | kChanged,
       "\"Error\" \"Keep it between -2400 and 2400\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gxTraceCapture(true);
    gxScriptClear();
    // An answer is queued for passing cases too: finding it still pending afterwards proves that
    // no box asked for it.
    ASSERT_TRUE(gxScriptAdd("box * -> 1"));
    EXPECT_EQ(gxCheckRangeError(HWND(), module, 10, 2410, 2257, -2400, 2400, c.value, c.unit, c.flags, 1),
              c.box ? 1 : 0);
    const std::vector<std::string> boxes = Boxes();
    gxTraceCapture(false);
    if (!c.box) {
      EXPECT_TRUE(boxes.empty());
      EXPECT_EQ(gxScriptPending(), 1u);
      continue;
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(c.box), std::string::npos) << boxes[0];
    // Without report: the same answer, no message.
    gxTraceCapture(true);
    EXPECT_EQ(gxCheckRangeError(HWND(), module, 10, 2410, 2257, -2400, 2400, c.value, c.unit, c.flags, 0), 1);
    EXPECT_TRUE(Boxes().empty());
    gxTraceCapture(false);
  }
  gxScriptClear();
}

// Refused while a dialog runs: the control takes the dialog's focus.
GXGENDIALOGSTR g_items[3];
// Neither of the check's answers, so a procedure that was not called cannot look like a pass.
int32_t g_answer = -1;
// Runs the check from inside the dialog when command 99 arrives, on the value the third item holds
// at that moment.
LRESULT Proc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM) {
  if (message == WM_COMMAND && LOWORD(wParam) == 99)
    g_answer = gxCheckRangeError(dialog, gxFindModule("rangecheck"), 12, 2410, 2257, 0, 10, g_items[2].value, 0,
                                 g_items[2].flags, 1);
  return 0;
}

TEST(RangeCheck, TheRefusedControlTakesTheFocus) {
  gxRegisterResources(&kTable);
  for (int32_t i = 0; i < 3; ++i) {
    g_items[i] = GXGENDIALOGSTR{};
    g_items[i].kind = i ? 2 : 0;
    g_items[i].control = 10 + i;
  }
  // The focus starts on control 11, so finding it on 12 at the end can only be the work of the
  // refusal.
  ASSERT_EQ(gxSetGenDlgFocus(g_items, 3, 11), 1);
  gxScriptClear();
  // Sets the third item, control 12, to 11, one past its upper bound of 10, before the press runs
  // the check. Both script lines are queued first because the dialog and its message box use them
  // up within the one call below.
  ASSERT_TRUE(gxScriptAdd("dialog 778: set 2 11; press 99; ok"));
  ASSERT_TRUE(gxScriptAdd("box * -> 1"));
  EXPECT_EQ(gxGenDialogBox(nullptr, 778, HWND(), Proc, g_items, 3, 0), 1);
  EXPECT_EQ(g_answer, 1);
  EXPECT_EQ(gxGetGenDlgFocus(g_items), 12);
  EXPECT_EQ(gxScriptPending(), 0u);
  // Outside a running dialog there is no control to focus: the message
  // is still shown.
  EXPECT_EQ(gxSetDlgItemFocus(HWND(), 12), 0);
  gxScriptClear();
}

}  // namespace
