// Journey: a pop-up menu answered from a kvedit script with an item it does
// not offer. The user right-clicks the sample's barcode and asks for a
// command the pop-up lacks, or one it shows greyed, or asks for a pick and
// no pop-up ever opens: the script cannot be carried out as written, so
// kvedit says which line on standard error, ends with status 2 and saves
// nothing, as it does for any other line it cannot run. The pick the
// pop-up does offer (Cut) is the control: it runs and the project is saved.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "kvtest.h"

namespace {

std::string Bin(const std::string& name) { return std::string(KV_BIN_DIR) + "/" + name; }

// A right click on the sample's barcode (11034, 10300, 2100 x 1000 on the
// page of frame 0) with the pointer tool.
constexpr const char* kRightClickBarcode = "view-command 497\nview-right-click 11800 10800\n";

TEST(PopupPickJourney, APickThePopUpDoesNotOfferStopsTheScript) {
  const struct {
    const char* what;
    std::string script;
    bool runs;
  } cases[] = {
      {"Cut, which the pop-up offers", std::string("popup-pick 455\n") + kRightClickBarcode, true},
      {"a command the pop-up does not hold", std::string("popup-pick 99\n") + kRightClickBarcode, false},
      {"Paste, greyed with nothing on the clipboard", std::string("popup-pick 457\n") + kRightClickBarcode, false},
      {"a pick no pop-up ever takes", "popup-pick 455\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = kvtest::NewTempDir("popuppick");
    ASSERT_TRUE(kvtest::WriteFile(dir + "/summer.kvd",
                                  kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd")));
    ASSERT_TRUE(kvtest::WriteFile(dir + "/edit.txt", c.script));
    ASSERT_TRUE(kvtest::WriteFile(dir + "/answers.txt", ""));
    const int status = std::system(("cd '" + dir + "' && GX_SCRIPT=answers.txt timeout 300 " + Bin("kvedit") +
                                    " summer.kvd edit.txt saved.kvd --frame 0 >out.txt 2>err.txt")
                                       .c_str());
    const std::string err = kvtest::ReadFile(dir + "/err.txt");
    ASSERT_TRUE(WIFEXITED(status)) << err;
    const bool saved = !kvtest::ReadFile(dir + "/saved.kvd").empty();
    if (c.runs) {
      EXPECT_EQ(WEXITSTATUS(status), 0) << err;
      EXPECT_TRUE(saved);
    } else {
      EXPECT_EQ(WEXITSTATUS(status), 2) << err;
      EXPECT_NE(err.find("popup-pick"), std::string::npos) << "the line is named\n" << err;
      EXPECT_FALSE(saved) << "nothing is saved";
    }
  }
}

}  // namespace
