// Journey: commands given to kvedit take the road of a menu pick: the
// designer's frame, the document window, its view frame and design view,
// the document dispatcher, then the current text frame and the view
// dispatcher. Commands of the document dispatcher open their dialogs (each
// answered from the window library's script, so the trace names it), the
// ones both dispatchers know act as the document dispatcher makes them
// act, and a design deleted under the text being edited leaves the view
// working.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "kvpictures.h"
#include "kvtest.h"
#include "printer_tools.h"

namespace {

std::string Bin(const std::string& name) { return std::string(KV_BIN_DIR) + "/" + name; }
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct EditRun {
  int status = -1;
  std::string out;  // standard output and error together
};

// kvedit on a copy of the sample project's "six songs" frame with the
// script `script` and the dialog answers `answers`.
EditRun Edit(const std::string& dir, const std::string& script, const std::string& answers) {
  kvtest::WriteFile(dir + "/summer.kvd", kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd"));
  kvtest::WriteFile(dir + "/edit.txt", script);
  kvtest::WriteFile(dir + "/answers.txt", answers);
  const std::string command = "cd '" + dir + "' && GX_TRACE=1 GX_SCRIPT='" + dir + "/answers.txt' timeout 300 " +
                              Bin("kvedit") + " summer.kvd edit.txt --frame 21 >out.txt 2>&1";
  EditRun r;
  const int status = std::system(command.c_str());
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = kvtest::ReadFile(dir + "/out.txt");
  return r;
}

// The flags of the n-th "view ... flags 0xF" line of a run (-1 when there
// is none).
long Flags(const std::string& out, int n) {
  size_t at = 0;
  for (int i = 0; i <= n; ++i) {
    at = out.find("view tool ", at);
    if (at == std::string::npos) return -1;
    at += 10;
  }
  const size_t flags = out.find("flags 0x", at);
  return flags == std::string::npos ? -1 : std::strtol(out.c_str() + flags + 8, nullptr, 16);
}

TEST(MenuRouteJourney, DocumentCommandsReachTheirDialogs) {
  struct Case {
    int command;
    int dialog;
    const char* what;
  } cases[] = {
      {133, 1203, "Select Label Template"},
      {132, 1058, "Page Setup"},
      {330, 1111, "the stock wizard"},
      {121, 1025, "Calibrate Printer"},
      {158, 1122, "the background browser"},
      {203, 1122, "the clip-art browser"},
      {3759, 1185, "Create a Collage"},
      {4011, 1209, "Browse Design Layouts"},
      {4012, 1210, "Project Label Types"},
      {166, 1065, "Delete Design"},
      {700, 2218, "the drop shadow"},
      {3808, 192, "Picture Touchup & Effects"},
      {460, 2008, "Find, from the view dispatcher after the document's text check"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = kvtest::NewTempDir("menuroute");
    const std::string dialog = "dialog " + std::to_string(c.dialog);
    // Picture editing works on a picture: one is placed with the picture
    // tool first (its file named in the Open Picture dialog) and stays
    // selected.
    std::string setup, answers;
    if (c.command == 3808) {
      ASSERT_TRUE(kvtest::WriteFile(dir + "/grey.png", kvtest::MakePng(16, 16, [](uint32_t, uint32_t) {
                                      return 0xFF808080u;
                                    })));
      setup = "view-command 546\nview-drag 8400 11400 9600 12000\n";
      answers = "dialog 2117: text 0 " + dir + "/grey.png; ok\n";
    }
    const EditRun r = Edit(dir, setup + "view-command " + std::to_string(c.command) + "\n",
                           answers + dialog + ": cancel\n");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(Has(r.out, dialog + " -> Cancel (scripted)")) << r.out;
    EXPECT_FALSE(Has(r.out, "(default)")) << "a dialog nobody answered\n" << r.out;
  }
}

TEST(MenuRouteJourney, CommandsOfBothDispatchersActAsTheMenuMakesThem) {
  // Rulers (488) hide and show both rulers together; frame bounds (502)
  // turn over both of its display bits. The view dispatcher alone would
  // turn over one bit each.
  struct Case {
    int command;
    long bits;
  } cases[] = {{488, 0x0030}, {502, 0x000A}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const std::string dir = kvtest::NewTempDir("menuroute-flags");
    const std::string command = "view-command " + std::to_string(c.command) + "\n";
    const EditRun r = Edit(dir, "view-state\n" + command + "view-state\n" + command + "view-state\n", "");
    ASSERT_EQ(r.status, 0) << r.out;
    const long before = Flags(r.out, 0), once = Flags(r.out, 1), twice = Flags(r.out, 2);
    ASSERT_GE(before, 0) << r.out;
    EXPECT_EQ(before ^ once, c.bits) << r.out;
    EXPECT_EQ(twice, before) << r.out;
  }
}

TEST(MenuRouteJourney, DeletingTheDesignOfTheTextBeingEditedLeavesTheViewWorking) {
  // The frame being edited lies in the design the dialog deletes by
  // default: the view lets go of its text and goes on with the pointer,
  // and the next commands and the save still work.
  const std::string dir = kvtest::NewTempDir("menuroute-delete");
  kvtest::WriteFile(dir + "/summer.kvd", kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd"));
  kvtest::WriteFile(dir + "/edit.txt", "view-command 166\nview-state\nview-command 502\nview-state\n");
  kvtest::WriteFile(dir + "/answers.txt", "dialog 1065: ok\n");
  const std::string out =
      kvtest::printer::Output("(cd '" + dir + "' && GX_TRACE=1 GX_SCRIPT='" + dir + "/answers.txt' timeout 300 " +
                              Bin("kvedit") + " summer.kvd edit.txt saved.kvd --frame 21; echo status $?)");
  EXPECT_TRUE(Has(out, "dialog 1065 -> OK (scripted)")) << out;
  EXPECT_TRUE(Has(out, "view tool 5 ")) << out;
  EXPECT_TRUE(Has(out, "saved saved.kvd")) << out;
  EXPECT_TRUE(Has(out, "status 0")) << out;
  // The saved project has lost the design: it opens with one design fewer
  // in its block ("1 of 1" in the design panel's counter).
  kvtest::WriteFile(dir + "/look.txt", "view-state\n");
  const std::string reopened = kvtest::printer::Output("cd '" + dir + "' && GX_TRACE=1 timeout 300 " + Bin("kvedit") +
                                                       " saved.kvd look.txt 2>&1");
  EXPECT_TRUE(Has(reopened, "\"1 of 1\"")) << reopened;
}

}  // namespace
