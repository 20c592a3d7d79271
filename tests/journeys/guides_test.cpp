// Guides edited through the guides dialog of the sample project: two
// vertical guides added in one run of the dialog (undone and redone), the
// project saved, opened and saved again, and opened once more, where the
// guides are still there and positions and a dragged frame snap to them. The saved
// guide list is found by its bytes as the page record stores it: an i16
// count, then the positions, little-endian.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "kvtest.h"
#include "printer_tools.h"

namespace {

std::string Bin(const std::string& name) { return std::string(KV_BIN_DIR) + "/" + name; }

// kvedit on input with a script and the dialog answers; its output.
std::string Edit(const std::string& dir, const std::string& input, const std::string& script,
                 const std::string& answers, const std::string& saved) {
  kvtest::WriteFile(dir + "/edit.txt", script);
  kvtest::WriteFile(dir + "/answers.txt", answers);
  return kvtest::printer::Output("GX_SCRIPT='" + dir + "/answers.txt' " + Bin("kvedit") + " '" + input + "' '" + dir +
                                 "/edit.txt' '" + saved + "'");
}

size_t Count(const std::string& haystack, const std::string& needle) {
  size_t n = 0;
  for (size_t i = haystack.find(needle); i != std::string::npos; i = haystack.find(needle, i + 1)) ++n;
  return n;
}

TEST(GuidesJourney, GuidesFromTheDialogAreSavedTwiceAndStillSnap) {
  const std::string dir = kvtest::NewTempDir("guides");
  const std::string sample = dir + "/summer.kvd";
  kvtest::WriteFile(sample, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd"));
  const std::string none = "guides h\nguides v\nmaster guides h\nmaster guides v\n";
  const std::string two = "guides h\nguides v\nmaster guides h\nmaster guides v 2000 5000\n";

  // The vertical guides' dialog: 5000 and 2000 added, then 2004 refused as
  // too near 2000 (one undo step for the whole dialog).
  const std::string answers =
      "dialog 2034: set 0 5000; press 11; set 0 2000; press 11; set 0 2004; press 11; ok\n"
      "dialog 2034: set 0 2000; press 11; ok\n";
  const std::string first = Edit(dir, sample,
                                 "guides\nguides-dialog v\nguides\nundo\nguides\nredo\nguides\n", answers,
                                 dir + "/first.kvd");
  EXPECT_NE(first.find(none + two + none + two), std::string::npos) << first;
  EXPECT_NE(first.find("saved " + dir + "/first.kvd"), std::string::npos) << first;

  // Opened and saved again unchanged.
  const std::string second = Edit(dir, dir + "/first.kvd", "guides\n", "", dir + "/second.kvd");
  EXPECT_NE(second.find(two), std::string::npos) << second;
  // Both saves hold the master page record with them: after its top, no
  // object, no horizontal and two vertical guides, page value 0, then 2000
  // (0x07D0) and 5000 (0x1388), all little-endian u16 / i16.
  const std::string record("\x00\x00\x00\x00\x02\x00\x00\x00\xD0\x07\x88\x13", 12);
  EXPECT_EQ(Count(kvtest::ReadFile(dir + "/first.kvd"), record), 1u);
  EXPECT_EQ(Count(kvtest::ReadFile(dir + "/second.kvd"), record), 1u);
  EXPECT_EQ(Count(kvtest::ReadFile(sample), record), 0u);

  // Opened once more. Guides count from the label's corner, the origin of
  // the design area the open cell gives the document: a guide dropped from
  // the ruler at page position 9000 shows where that corner lies.
  const std::string probe = Edit(dir, dir + "/second.kvd", "guide-add v 9000\nguides\n", "", "");
  int32_t dropped = INT32_MIN;
  {
    const size_t at = probe.find("master guides v ");
    ASSERT_NE(at, std::string::npos) << probe;
    std::istringstream line(probe.substr(at + 16, probe.find('\n', at) - at - 16));
    std::vector<int32_t> v;
    for (int32_t g = 0; line >> g;) v.push_back(g);
    ASSERT_EQ(v.size(), 3u) << probe;
    for (int32_t g : v)
      if (g != 2000 && g != 5000) dropped = g;
  }
  ASSERT_NE(dropped, INT32_MIN);
  const int32_t origin = 9000 - dropped;
  // A position 5 units off the first guide snaps onto it, a box 1050 wide
  // whose right edge lies 3 units short of it snaps its right edge there,
  // and with the grid off a far position stays. The sample's first text
  // frame, at (8200, 7200) and 2400 x 1200, dragged so that its left edge
  // comes 3 units past the guide, lands on it.
  const auto at2000 = [origin](int32_t d) { return std::to_string(origin + 2000 + d); };
  const std::string third =
      Edit(dir, dir + "/second.kvd",
           "guides\ngrid off\nguide-snap on\nsnap-distance 10\nsnap x " + at2000(-5) + "\nsnap x " + at2000(-1053) +
               " 1050\nsnap x " + at2000(1500) + "\ntool 5\nobj-click 8300 7300\nobj-drag 8300 7300 " +
               std::to_string(8300 + origin + 2003 - 8200) + " 7300\n",
           "", dir + "/third.kvd");
  EXPECT_NE(third.find(two + "snap " + at2000(0) + "\nsnap " + at2000(-1050) + "\nsnap " + at2000(1500) + "\n"),
            std::string::npos)
      << third;
  EXPECT_NE(third.find("object 2 text frame " + at2000(0) + " 7200 2400 1200\n"), std::string::npos) << third;
}

}  // namespace
