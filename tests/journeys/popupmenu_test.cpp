// Journey: the design view's pop-up menu worked with the keys on the
// sample project (kvedit opens it as kvl does, under the frame). A
// rectangle is made and the right button pressed on it: the object menu
// opens and takes the keys the user presses, the arrows walking down to
// Send To Back and Enter choosing it, or its letter B. The saved project
// has the same bytes as with the command given directly; Escape closes
// the menu with nothing done.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "kvtest.h"

namespace {

std::string Bin(const std::string& name) { return std::string(KV_BIN_DIR) + "/" + name; }

struct EditRun {
  int status = -1;
  std::string out, err, saved;
};

// kvedit on a copy of the sample's "six songs" frame: a rectangle dragged
// out with its tool, the pointer picked, then `script`; saved.
EditRun Edit(const std::string& name, const std::string& script) {
  const std::string dir = kvtest::NewTempDir("popupmenu-" + name);
  kvtest::WriteFile(dir + "/summer.kvd", kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd"));
  kvtest::WriteFile(dir + "/edit.txt",
                    "view-command 553\nview-drag 8400 11400 9600 12000\nview-command 497\n" + script);
  const std::string command = "cd '" + dir + "' && timeout 300 " + Bin("kvedit") +
                              " summer.kvd edit.txt saved.kvd --frame 21 >out.txt 2>err.txt";
  EditRun r;
  const int status = std::system(command.c_str());
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = kvtest::ReadFile(dir + "/out.txt");
  r.err = kvtest::ReadFile(dir + "/err.txt");
  r.saved = kvtest::ReadFile(dir + "/saved.kvd");
  return r;
}

TEST(PopupMenuJourney, TheObjectMenuWalkedByKeysActsAsItsCommand) {
  const EditRun direct = Edit("direct", "view-click 9000 11700\nview-command 465\n");
  ASSERT_EQ(direct.status, 0) << direct.err;
  const EditRun without = Edit("without", "view-click 9000 11700\n");
  ASSERT_EQ(without.status, 0) << without.err;
  ASSERT_FALSE(direct.saved.empty());
  ASSERT_NE(direct.saved, without.saved) << "Send To Back changed nothing that is saved";
  struct Case {
    const char* how;
    const char* keys;
    bool acts;
  } cases[] = {
      // Cut, Copy, Paste, past the separator Bring To Front, Send To Back.
      {"the arrows and Enter", "40 40 40 40 40 13", true},
      {"its letter", "B", true},
      {"Escape closes it; the Enter after it chooses nothing", "40 27 13", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const EditRun viaMenu = Edit("menu", std::string("popup-keys ") + c.keys + "\nview-right-click 9000 11700\n");
    ASSERT_EQ(viaMenu.status, 0) << viaMenu.err;
    EXPECT_TRUE(viaMenu.saved == (c.acts ? direct.saved : without.saved))
        << "the menu saved other bytes than " << (c.acts ? "the command given directly" : "no command");
  }
}

}  // namespace
