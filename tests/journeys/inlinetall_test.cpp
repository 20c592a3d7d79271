// A tall picture put into the text of a frame on the disc of the rich
// document stays at the top of its frame, whatever its height: the frame's
// text wraps around the disc's outline, and the picture's height does not
// push its line below the outline and out of the frame.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "kvtest.h"
#include "printer_tools.h"

namespace {

std::string Bin(const std::string& name) { return std::string(KV_BIN_DIR) + "/" + name; }

TEST(InlineTallJourney, ATallPictureStaysInItsFrame) {
  const std::string dir = kvtest::NewTempDir("inlinetall");
  const std::string sample = dir + "/summer.kvd";
  kvtest::WriteFile(sample, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd"));
  for (int frame : {1, 2, 3}) {
    for (int height : {1000, 2100, 3000, 5000}) {
      const std::string what = "frame " + std::to_string(frame) + ", " + std::to_string(height) + " high";
      kvtest::WriteFile(dir + "/edit.txt", "inline-object 1000 " + std::to_string(height) + " 0\nlayout\ninline\n");
      const std::string out = kvtest::printer::Output(Bin("kvedit") + " '" + sample + "' '" + dir + "/edit.txt' --frame " +
                                                      std::to_string(frame) + " 2>/dev/null");
      // "inline P:O picture X Y W H ...": the place in the frame's text.
      const size_t at = out.find("inline 0:0 picture ");
      ASSERT_NE(at, std::string::npos) << what << "\n" << out;
      std::istringstream line(out.substr(at + 19));
      int x = -1, y = -1;
      line >> x >> y;
      EXPECT_EQ(y, 0) << what << ": the picture's line is the frame's first";
      EXPECT_EQ(x, 0) << what;
    }
  }
}

}  // namespace
