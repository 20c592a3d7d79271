// The statistics command runs its dialog from the designer's template:
// headless, the script answers it, and the command's answer is the
// dialog's.
#include <gtest/gtest.h>

#include <string>

#include "doc/document.h"
#include "doc/view.h"
#include "edittest.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "text/textstats.h"

extern const GXRESTABLE gxres_kvl;

namespace {

TEST(StatisticsDialog, RunsFromItsTemplateToTheAnswer) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  gxScriptClear();
  gxTraceCapture(true);
  EditSession s("pages 6000 8000 200\npara : It's a dog\n");
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), 2086, &count);
  ASSERT_NE(items, nullptr);
  ASSERT_EQ(count, 15);  // the counts are items 10 to 14
  for (int32_t i = 10; i < 15; ++i) EXPECT_EQ(items[i].text, nullptr) << i;  // given by the command
  gxFreeDialogData(items, count);

  const struct {
    const char* script;
    int32_t answer;
  } cases[] = {{"dialog 2086: ok", 1}, {"dialog 2086: cancel", 0}, {"dialog 2086: text 10 7; ok", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    ASSERT_TRUE(gxScriptAdd(c.script));
    EXPECT_EQ(txtStatisticsDialog(s.v.document, &s.v), c.answer);
    EXPECT_EQ(gxScriptPending(), 0u);
  }
  EXPECT_EQ(gxScriptUnscripted(), 0);
  bool ran = false;
  for (const std::string& line : gxTraceLines()) ran = ran || line == "dialog 2086: text 10 7";
  EXPECT_TRUE(ran);  // the count items have their texts to set
  gxTraceCapture(false);
  gxScriptClear();
}

}  // namespace
