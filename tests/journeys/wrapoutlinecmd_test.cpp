// Journey: command 186 of the design view turns the wrap-outline display
// over, on the sample open in the designer's loader; twice gives it back.
#include <gtest/gtest.h>

#include "canvas/wrapoutline.h"
#include "samplejourney.h"
#include "windows/viewcommand.h"

namespace {

class WrapOutlineCommandJourney : public SampleJourney {
 protected:
  WrapOutlineCommandJourney() : SampleJourney("wrapoutlinecmd") {}
};

TEST_F(WrapOutlineCommandJourney, CommandTurnsTheDisplayOver) {
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/summer.kvd", sample_));
  VIEWSTR* v = Open(dir_ + "/summer.kvd");
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(objWrapOutlineShown(), 0);
  winViewCommand(v, 186, 0, 0);
  EXPECT_EQ(objWrapOutlineShown(), 1);
  winViewCommand(v, 186, 0, 0);
  EXPECT_EQ(objWrapOutlineShown(), 0);
}

}  // namespace
