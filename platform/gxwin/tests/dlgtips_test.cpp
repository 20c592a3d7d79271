// The tips of a data-driven dialog's controls: kept per dialog and control
// until the dialog's items are freed, given and read through the running
// dialog's control messages with its rectangle messages, and shown when the
// mouse rests on a control.
#include "gxwin/dlgtips.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "gxwin/dlgdraw.h"
#include "gxwin/dlgitems.h"
#include "gxwin/dlgres.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"

namespace {

const char16_t kLeft[] = u"Left";
const char16_t kColour[] = u"Set text color";
const GXRESENTRY kEntries[] = {
    {GXRES_STRING, 2045, sizeof kLeft / 2 - 1, kLeft},
    {GXRES_STRING, 2584, sizeof kColour / 2 - 1, kColour},
};
const GXRESTABLE kTable{"dlgtipstest", sizeof kEntries / sizeof kEntries[0], kEntries};

// Items as the dialog service hands them out (freed by gxFreeDialogData).
GXGENDIALOGSTR* Items(std::initializer_list<int32_t> controls) {
  auto* items = static_cast<GXGENDIALOGSTR*>(std::calloc(controls.size(), sizeof(GXGENDIALOGSTR)));
  int32_t i = 0;
  for (const int32_t c : controls) items[i++].control = c;
  return items;
}

std::u16string TipText(const GXGENDIALOGSTR* items, int32_t control) {
  char16_t text[64] = {u'x'};
  const int32_t n = gxGetGenDlgItemTipText(items, control, text, 64);
  EXPECT_EQ(n, static_cast<int32_t>(std::u16string(text).size()));
  return text;
}

class DialogTips : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = gxGetAppRes();
    gxSetAppRes(gxRegisterResources(&kTable));
  }
  void TearDown() override {
    gxSetAppRes(previous_);
    gxScriptClear();
    gxTraceCapture(false);
  }
  HINSTANCE previous_{};
};

TEST_F(DialogTips, EachDialogKeepsItsControlsTipsUntilItsItemsAreFreed) {
  GXGENDIALOGSTR* a = Items({10, 20});
  GXGENDIALOGSTR* b = Items({10});
  const struct {
    GXGENDIALOGSTR* items;
    int32_t count, control;
    uint32_t tip;
    BOOL kept;
  } steps[] = {
      {a, 2, 10, 2045, 1},
      {a, 2, 12, 2584, 1},        // a button: a control with no item
      {b, 1, 10, 2584, 1},        // the same control of another dialog
      {a, 2, 20, 9999, 1},        // a string the module lacks
      {nullptr, 2, 10, 2045, 0},  // no items
      {a, 0, 10, 2045, 0},        // no count
      {a, 2, 0, 2045, 0},         // no control
  };
  for (const auto& s : steps) EXPECT_EQ(gxSetGenDlgItemTip(s.items, s.count, s.control, s.tip), s.kept) << s.control;
  const struct {
    const GXGENDIALOGSTR* items;
    int32_t control;
    uint32_t tip;
    const char16_t* text;
  } reads[] = {
      {a, 10, 2045, u"Left"}, {a, 12, 2584, u"Set text color"}, {b, 10, 2584, u"Set text color"},
      {a, 20, 9999, u""},     {a, 30, 0, u""},                  {b, 12, 0, u""},
  };
  for (const auto& r : reads) {
    EXPECT_EQ(gxGetGenDlgItemTip(r.items, r.control), r.tip) << r.control;
    EXPECT_EQ(TipText(r.items, r.control), r.text) << r.control;
  }
  // A tip of 0 takes it away; a cut buffer keeps the terminator.
  EXPECT_EQ(gxSetGenDlgItemTip(a, 2, 12, 0), 1);
  EXPECT_EQ(gxGetGenDlgItemTip(a, 12), 0u);
  char16_t cut[4] = {};
  EXPECT_EQ(gxGetGenDlgItemTipText(a, 10, cut, 4), 3);
  EXPECT_EQ(std::u16string(cut), u"Lef");
  const GXGENDIALOGSTR* gone = a;
  gxFreeDialogData(a, 2);
  EXPECT_EQ(gxGetGenDlgItemTip(gone, 10), 0u) << "freed with the items";
  EXPECT_EQ(gxGetGenDlgItemTip(b, 10), 2584u);
  gxFreeDialogData(b, 1);
}

// A running dialog of two items: a text (control 20, no size of its own)
// and an owner-drawn item (control 30, 40 x 20 pixels).
std::function<void(HWND)> g_during;
LRESULT Proc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM) {
  if (message == WM_COMMAND && LOWORD(wParam) == 99 && g_during) g_during(dialog);
  return 0;
}

TEST_F(DialogTips, TheRunningDialogAnswersTipAndRectangleMessages) {
  GXGENDIALOGSTR* items = Items({20, 30});
  items[0].kind = GXDLG_KIND_TEXT;
  items[1].kind = GXDLG_OWNERDRAWN;
  items[1].lower = 40;
  items[1].upper = 20;
  RECT text{-1, -1, -1, -1}, drawn{-1, -1, -1, -1}, moved{}, widened{};
  LRESULT answers[6] = {};
  g_during = [&](HWND dialog) {
    answers[0] = gxSendGenDlgItemMessage(dialog, 12, GXDLGM_SETTIP, 0, 2584);
    answers[1] = gxSendGenDlgItemMessage(dialog, 20, GXDLGM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
    answers[2] = gxSendGenDlgItemMessage(dialog, 30, GXDLGM_GETRECT, 0, reinterpret_cast<LPARAM>(&drawn));
    // The third value of the record widened and written back.
    widened = drawn;
    widened.right += 40;
    answers[3] = gxSendGenDlgItemMessage(dialog, 30, GXDLGM_SETRECT, 0, reinterpret_cast<LPARAM>(&widened));
    gxSendGenDlgItemMessage(dialog, 30, GXDLGM_GETRECT, 0, reinterpret_cast<LPARAM>(&moved));
    // Refused: a rectangle of a control with no item, no record, a message
    // the controls do not answer.
    RECT none{};
    answers[4] = gxSendGenDlgItemMessage(dialog, 12, GXDLGM_GETRECT, 0, reinterpret_cast<LPARAM>(&none)) +
                 gxSendGenDlgItemMessage(dialog, 30, GXDLGM_GETRECT, 0, 0) +
                 gxSendGenDlgItemMessage(dialog, 30, GXDLGM_SETRECT, 0, 0) +
                 gxSendGenDlgItemMessage(dialog, 30, 1249, 0, 0);
    answers[5] = gxSendGenDlgItemMessage(dialog, 20, GXDLGM_SETTIP, 0, 2045);
  };
  gxTraceCapture(true);
  ASSERT_TRUE(gxScriptAdd("dialog 778: hover 12; press 99; hover 12; hover 20; hover 30; ok"));
  EXPECT_EQ(gxGenDialogBox(nullptr, 778, HWND(), Proc, items, 2, 0), 1);
  g_during = nullptr;
  EXPECT_EQ(std::vector<LRESULT>(answers, answers + 6), (std::vector<LRESULT>{1, 1, 1, 1, 0, 1}));
  EXPECT_EQ(text.right - text.left, 0);
  EXPECT_EQ(drawn.right - drawn.left, 40);
  EXPECT_EQ(moved.right - moved.left, 80);
  EXPECT_EQ(moved.bottom - moved.top, 20);
  EXPECT_EQ(TipText(items, 12), u"Set text color") << "kept with the items after the dialog";
  // Before the tip was given its control showed none; after, each control
  // shows its own.
  std::vector<std::string> hovers;
  for (const std::string& line : gxTraceLines())
    if (line.find(": hover ") != std::string::npos || line.find(" tip ") != std::string::npos) hovers.push_back(line);
  EXPECT_EQ(hovers, (std::vector<std::string>{
                        "dialog 778: hover 12, no tip",
                        "dialog 778: control 12 tip 2584",
                        "dialog 778: control 20 tip 2045",
                        "dialog 778: hover 12, tip \"Set text color\"",
                        "dialog 778: hover 20, tip \"Left\"",
                        "dialog 778: hover 30, no tip",
                    }));
  // With no dialog running the null handle names nothing.
  RECT r{};
  EXPECT_EQ(gxSendGenDlgItemMessage(HWND(), 20, GXDLGM_SETTIP, 0, 2045), 0);
  EXPECT_EQ(gxSendGenDlgItemMessage(HWND(), 20, GXDLGM_GETRECT, 0, reinterpret_cast<LPARAM>(&r)), 0);
  gxFreeDialogData(items, 2);
}

}  // namespace
