// The print manager's window as its user works it, headless: a click
// selects an entry, the line below the list is the job button (a waiting
// job goes at once, a cancelled one after the question, answered by the
// script), and closing or minimising only hides the window.
#include <gtest/gtest.h>

#include <string>

#include "gxwin/display.h"
#include "gxwin/gxtest.h"
#include "window/pmframe.h"
#include "window/pmwindow.h"

namespace pm {
namespace {

struct Host : PMHOST {
  bool Launch(const std::u16string&) override { return true; }
  bool AskDelete() override { return pmAskDelete(); }
};

PMJOBARGS Args(const std::u16string& printer, const std::u16string& name) {
  PMJOBARGS a;
  a.jobName = name;
  a.printerName = printer;
  a.progPath = u"/opt/kv/kvl";
  return a;
}

LPARAM At(int32_t x, int32_t y) { return static_cast<LPARAM>((static_cast<uint32_t>(y) << 16) | static_cast<uint16_t>(x)); }

class Frame : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gxUseHeadless();
    ASSERT_TRUE(gxDLLInit());
  }
  void SetUp() override {
    manager.AddJob(Args(u"Lab", u"Summer"), nullptr, nullptr);
    manager.AddJob(Args(u"Office", u"Winter"), nullptr, nullptr);
    manager.GetNextJob(u"/opt/kv/kvl", u"Lab", &printing);
    PMFRAMEHOST h;
    h.manager = [this] { return &manager; };
    h.hidden = [this] { ++hidden; };
    h.tick = [] { return true; };
    ASSERT_TRUE(pmCreateFrame(std::move(h)));
    window = pmFrameWindow();
  }
  void TearDown() override {
    DestroyWindow(window);
    gxScriptClear();
  }
  void Click(int32_t x, int32_t y) { SendMessage(window, WM_LBUTTONDOWN, 1, At(x, y)); }
  void PressButton() { Click(20, pmButtonLine(manager, 400).top + 10); }
  Host host;
  CKVPrintManager manager{&host};
  PMJOBREF printing;
  HWND window{};
  int hidden = 0;
};

TEST_F(Frame, ClicksSelectAndTheButtonActsOnTheSelection) {
  Click(100, kPmEntryHeight + 20);
  EXPECT_EQ(manager.Selected(), 1);
  // The waiting job goes without a question.
  PressButton();
  ASSERT_EQ(manager.Count(), 1);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  // The printing job, selected, is cancelled first.
  Click(100, 0);
  EXPECT_EQ(manager.Selected(), 0);
  PressButton();
  EXPECT_EQ(printing->State(), PM_JOB_CANCELLING);
  // Pressed again on the cancelled job: the question, No keeps it, Yes
  // deletes it.
  struct Case {
    const char* answer;
    int32_t left;
  } cases[] = {{"box * -> 7", 1}, {"box * -> 6", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ASSERT_TRUE(gxScriptAdd(c.answer));
    manager.Select(0);
    PressButton();
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(manager.Count(), c.left);
  }
}

TEST_F(Frame, ClosingOrMinimisingOnlyHides) {
  pmShowFrame();
  EXPECT_TRUE(pmFrameShown());
  SendMessage(window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_FALSE(pmFrameShown());
  EXPECT_FALSE(IsWindowVisible(window));
  pmShowFrame();
  EXPECT_TRUE(IsWindowVisible(window));
  SendMessage(window, WM_SIZE, 1, 0);
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_EQ(hidden, 2);
}

}  // namespace
}  // namespace pm
