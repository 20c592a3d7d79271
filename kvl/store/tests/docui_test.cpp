// The store's message and question seam: routed through the hooks the
// document windows install, quiet without them.
#include <gtest/gtest.h>

#include <vector>

#include "store/docui.h"
#include "windows/winerror.h"

namespace {

std::vector<uint32_t> g_shown;
int32_t g_answer = 0;

void RecordBox(uint32_t id) { g_shown.push_back(id); }
int32_t Answer(HWND, DOCUMENTSTR*, GXPICSTR*) { return g_answer; }

class DocUi : public ::testing::Test {
 protected:
  void SetUp() override { g_shown.clear(); }
  // Every test program runs with the windows' hooks; put them back.
  void TearDown() override { winInstallStoreUi(); }
};

TEST_F(DocUi, WithoutHooksNothingIsShownAndTheQuestionGoesOn) {
  docSetUiHooks(nullptr);
  docErrorBox(2093);
  EXPECT_EQ(docMissingPictureDialog(nullptr, nullptr, nullptr), 1);
  EXPECT_TRUE(g_shown.empty());
}

TEST_F(DocUi, HooksGetEveryMessageAndGiveTheAnswer) {
  const DOCUIHOOKS hooks{RecordBox, Answer};
  docSetUiHooks(&hooks);
  docErrorBox(2093);
  docErrorBox(2001);
  for (int32_t answer : {0, 2, 3}) {
    g_answer = answer;
    EXPECT_EQ(docMissingPictureDialog(nullptr, nullptr, nullptr), answer);
  }
  EXPECT_EQ(g_shown, (std::vector<uint32_t>{2093, 2001}));
}

TEST_F(DocUi, AHalfFilledSetAnswersQuietlyForTheMissingHook) {
  const DOCUIHOOKS hooks{RecordBox, nullptr};
  docSetUiHooks(&hooks);
  EXPECT_EQ(docMissingPictureDialog(nullptr, nullptr, nullptr), 1);
  docErrorBox(2093);
  EXPECT_EQ(g_shown.size(), 1u);
}

}  // namespace
