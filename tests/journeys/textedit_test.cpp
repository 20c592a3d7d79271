// Editing the sample project's text with the keyboard through the editing
// tool: type at the story's end, delete at its start, select with Shift
// and type over the selection, save; open the saved project and save it
// again; open that one. The story's text and the selection after each run
// are those the keys give by hand from the sample's text, and the objects
// of the page keep their rectangles through both saves.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kvtest.h"
#include "printer_tools.h"

namespace {

std::string Bin(const std::string& name) { return std::string(KV_BIN_DIR) + "/" + name; }

std::vector<std::string> LinesStarting(const std::string& text, const std::string& prefix) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
    at = end + 1;
  }
  return out;
}

TEST(TextEditJourney, TypeDeleteSelectSaveSaveAgainReopen) {
  const std::string dir = kvtest::NewTempDir("textedit");
  const std::string sample = dir + "/summer.kvd";
  kvtest::WriteFile(sample, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd"));
  // The second text frame of the sample (frame 1; frame 0 is empty) holds "Summer" bold " bold" large
  // " large" plain " Mix, volume two" and the end paragraph.
  const std::string original = "text: |Summer{f} bold{f} large{f} Mix, volume two||";
  kvtest::WriteFile(dir + "/edit.txt",
                    "dump\n"
                    "key ctrl+end\n"
                    "type !\n"
                    "dump\n"
                    "key ctrl+home\n"
                    "key del\n"
                    "dump\n"
                    "key shift+right 5   # \"ummer\" and the bold change after it\n"
                    "dump\n"
                    "type Winter\n"
                    "dump\n");
  kvtest::WriteFile(dir + "/look.txt", "dump\n");
  const std::string first =
      kvtest::printer::Output(Bin("kvedit") + " '" + sample + "' '" + dir + "/edit.txt' '" + dir + "/a.kvd' --frame 1");
  const std::vector<std::string> texts = LinesStarting(first, "text: ");
  const std::vector<std::string> sels = LinesStarting(first, "sel: ");
  ASSERT_EQ(texts.size(), 5u) << first;
  ASSERT_EQ(sels.size(), 5u) << first;
  EXPECT_EQ(texts[0], original);
  EXPECT_EQ(sels[0], "sel: mode 0 caret 0:0 anchor 0:0");
  EXPECT_EQ(texts[1], "text: |Summer{f} bold{f} large{f} Mix, volume two!||");
  // "Summer" 6 + three changes of 5 + " bold" 5 + " large" 6 + " Mix, volume two" 16 + "!".
  EXPECT_EQ(sels[1], "sel: mode 0 caret 0:49 anchor 0:49");
  EXPECT_EQ(texts[2], "text: |ummer{f} bold{f} large{f} Mix, volume two!||");
  EXPECT_EQ(sels[2], "sel: mode 0 caret 0:0 anchor 0:0");
  // Four letters, then the fifth step goes over the letter and the format
  // change behind it.
  EXPECT_EQ(texts[3], texts[2]);
  EXPECT_EQ(sels[3], "sel: mode 1 caret 0:10 anchor 0:0");
  // The bold change went with the selection; " bold" stays bold behind
  // the typed word through a change written in its place.
  EXPECT_EQ(texts[4], "text: |Winter{f} bold{f} large{f} Mix, volume two!||");
  EXPECT_EQ(sels[4], "sel: mode 0 caret 0:6 anchor 0:6");
  EXPECT_NE(first.find("saved " + dir + "/a.kvd"), std::string::npos) << first;

  // Save again, then open what that wrote.
  const std::string second =
      kvtest::printer::Output(Bin("kvedit") + " '" + dir + "/a.kvd' '" + dir + "/look.txt' '" + dir + "/b.kvd' --frame 1");
  const std::string third = kvtest::printer::Output(Bin("kvedit") + " '" + dir + "/b.kvd' '" + dir + "/look.txt' --frame 1");
  for (const std::string* run : {&second, &third}) {
    const std::vector<std::string> t = LinesStarting(*run, "text: ");
    ASSERT_EQ(t.size(), 1u) << *run;
    EXPECT_EQ(t[0], texts[4]);
    EXPECT_EQ(LinesStarting(*run, "object "), LinesStarting(first, "object ")) << *run;
  }
  EXPECT_FALSE(LinesStarting(first, "object ").empty());
}

// Bad input to the tool: a script line it does not know ends the run with
// code 2 and saves nothing.
TEST(TextEditJourney, ABadScriptLineSavesNothing) {
  const std::string dir = kvtest::NewTempDir("textedit_bad");
  const std::string sample = dir + "/summer.kvd";
  kvtest::WriteFile(sample, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd"));
  kvtest::WriteFile(dir + "/bad.txt", "type a\nkey hyperspace\n");
  EXPECT_EQ(kvtest::printer::Run(Bin("kvedit") + " '" + sample + "' '" + dir + "/bad.txt' '" + dir + "/out.kvd' >/dev/null 2>&1"), 2);
  EXPECT_FALSE(std::filesystem::exists(dir + "/out.kvd"));
}

}  // namespace
