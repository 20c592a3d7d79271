// The wait cursor over a step: shown with the step's text while it runs,
// and afterwards the cursor a caller around it showed, or none.
#include "gxwin/waitcursor.h"

#include <gtest/gtest.h>

#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"

namespace {

TEST(WaitCursorScope, AStepPutsBackTheCursorItFound) {
  const struct {
    const char* what;
    int32_t before;  // as mnSetWaitCursor takes it (-1: none shown)
    int32_t step;
    int32_t during, after;  // as the library keeps it
  } cases[] = {
      {"no cursor before: none after", -1, 1311, 1311, 0},
      {"a caller's cursor comes back", 2260, 1311, 1311, 2260},
      {"a caller's cursor without a text comes back", 0, 1312, 1312, 1},
      {"a step without a text", -1, 0, 1, 0},
      {"a step without a text inside a caller's", 2260, 0, 1, 2260},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    mnSetWaitCursor(c.before);
    {
      GXWAITCURSOR wait(c.step);
      EXPECT_EQ(gxTestWaitCursor(), c.during);
      EXPECT_EQ(gxWaitCursorText(), c.during);
    }
    EXPECT_EQ(gxTestWaitCursor(), c.after);
    mnSetWaitCursor(-1);
  }
}

TEST(WaitCursorScope, NestedStepsUnwindInTurn) {
  mnSetWaitCursor(-1);
  {
    GXWAITCURSOR outer(2260);
    {
      GXWAITCURSOR inner(1311);
      {
        GXWAITCURSOR innermost(1312);
        EXPECT_EQ(gxTestWaitCursor(), 1312);
      }
      EXPECT_EQ(gxTestWaitCursor(), 1311);
    }
    EXPECT_EQ(gxTestWaitCursor(), 2260);
  }
  EXPECT_EQ(gxTestWaitCursor(), 0);
}

}  // namespace
