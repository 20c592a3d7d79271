// The progress dialog: caption and bar kept for the caller, the user's Cancel
// noticed at the position where it came, each dialog opened taking its own
// queued step, and no step needed for a dialog nobody answers.
#include "gxwin/progressdlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/progress.h"

namespace {

std::u16string Text(HWND w) {
  char16_t buffer[128] = {};
  GetWindowText(w, buffer, 128);
  return buffer;
}

// Moves the bar in steps of 10 until the dialog answers Cancel: the
// position at which the work stops (-1: it ran to 100).
int32_t RunUntilCancelled(HWND dialog) {
  for (int32_t pos = 0; pos <= 100; pos += 10)
    if (!gxProgressDlgSetPos(dialog, pos)) return pos;
  return -1;
}

TEST(ProgressDialog, CancelComesWhereTheUserPressedIt) {
  struct Case {
    const char* name;
    std::vector<const char*> script;
    int32_t stopsAt;
  } cases[] = {
      {"no step: runs to the end", {}, -1},
      {"ok: runs to the end", {"dialog 30037: ok"}, -1},
      {"cancel at once", {"dialog 30037: cancel"}, 0},
      {"press at once", {"dialog 30037: press 2; ok"}, 0},
      {"halfway", {"dialog 30037: set 12 50; press 2; ok"}, 50},
      {"between two steps of the bar", {"dialog 30037: set 12 45; cancel"}, 50},
      {"beyond the bar's end: at its end", {"dialog 30037: set 12 100; set 12 101; press 2; ok"}, 100},
      {"another dialog's step is not taken", {"dialog 2005: press 2; ok"}, -1},
      {"a step for any dialog is not taken", {"dialog *: cancel"}, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    gxScriptClear();
    for (const char* line : k.script) ASSERT_TRUE(gxScriptAdd(line)) << line;
    const size_t queued = k.script.size();
    HWND dialog = gxProgressDlgOpen(nullptr, u"Working", u"Step one");
    ASSERT_NE(dialog, nullptr);
    const bool taken = std::string(k.name).find("not taken") == std::string::npos && queued > 0;
    EXPECT_EQ(gxScriptPending(), taken ? 0u : queued);
    EXPECT_EQ(RunUntilCancelled(dialog), k.stopsAt);
    EXPECT_EQ(gxProgressDlgCancelled(dialog), k.stopsAt >= 0);
    gxProgressDlgClose(dialog);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(gxScriptUnscripted(), 0);
  }
  gxScriptClear();
}

TEST(ProgressDialog, EachDialogTakesTheNextStep) {
  // The first runs through, the second is cancelled at 30, a third finds
  // no step and runs through.
  gxScriptClear();
  ASSERT_TRUE(gxScriptAdd("dialog 30037: ok"));
  ASSERT_TRUE(gxScriptAdd("dialog 30037: set 12 30; cancel"));
  std::vector<int32_t> stops;
  for (int i = 0; i < 3; ++i) {
    HWND dialog = gxProgressDlgOpen(nullptr, u"Working", nullptr);
    ASSERT_NE(dialog, nullptr);
    stops.push_back(RunUntilCancelled(dialog));
    gxProgressDlgClose(dialog);
  }
  EXPECT_EQ(stops, (std::vector<int32_t>{-1, 30, -1}));
  EXPECT_EQ(gxScriptUnscripted(), 0);
}

TEST(ProgressDialog, CaptionTextBarAndTheCancelButton) {
  gxScriptClear();
  ASSERT_TRUE(gxRegisterProgressClasses());
  const RECT rect{0, 0, 50, 20};
  HWND owner = gxCreateWindow(u"Static", u"owner", 0, &rect, nullptr, 0, nullptr, nullptr);
  HWND dialog = gxProgressDlgOpen(owner, u"Creating", u"Gathering");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(GetParent(dialog), owner);
  EXPECT_EQ(Text(dialog), u"Creating");
  EXPECT_EQ(gxProgressDlgPos(dialog), 0);
  gxProgressDlgSetCaption(dialog, nullptr);
  EXPECT_EQ(Text(dialog), u"");
  // The bar stays within 0 to 100.
  EXPECT_TRUE(gxProgressDlgSetPos(dialog, 140));
  EXPECT_EQ(gxProgressDlgPos(dialog), 100);
  EXPECT_TRUE(gxProgressDlgSetPos(dialog, -5));
  EXPECT_EQ(gxProgressDlgPos(dialog), 0);
  // The button as a user presses it.
  SendMessage(dialog, WM_COMMAND, 2, 0);
  EXPECT_TRUE(gxProgressDlgCancelled(dialog));
  EXPECT_FALSE(gxProgressDlgSetPos(dialog, 10));
  gxProgressDlgClose(dialog);
  // A window of another kind is no progress dialog.
  EXPECT_FALSE(gxProgressDlgSetPos(owner, 10));
  EXPECT_EQ(gxProgressDlgPos(owner), -1);
  EXPECT_FALSE(gxProgressDlgCancelled(nullptr));
  gxProgressDlgClose(owner);
  EXPECT_TRUE(IsWindow(owner));
  DestroyWindow(owner);
}

}  // namespace
