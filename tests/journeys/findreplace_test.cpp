// Replace All as a user runs it on the sample project: the Replace command
// sent to the design view as its menu sends it (kvedit's "view-command
// 461"), the dialog answered from the script (the find and replace texts,
// whole words, Replace All), the project saved; then the same with the
// replacement undone, and undone and redone. The word stands in text frames
// and in a cell of the track table. The undone save must be the bytes of
// the project saved without the dialog, the redone one those of the
// replaced save; the saved file is opened and saved again unchanged, and
// the renderer (kvrender, a program of its own) paints the redone file as
// the replaced one and differently from the original.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kvtest.h"
#include "printer_tools.h"

namespace {

std::string Bin(const std::string& name) { return std::string(KV_BIN_DIR) + "/" + name; }

// A text as the file holds it: UTF-16, little-endian.
std::string Utf16(const std::string& ascii) {
  std::string out;
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

class FindReplaceJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("findreplace");
    ASSERT_TRUE(kvtest::WriteFile(dir_ + "/summer.kvd",
                                  kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd")));
    ASSERT_TRUE(kvtest::WriteFile(dir_ + "/answers.txt",
                                  "dialog 2008: text 4 the; text 5 our; set 2 1; press 23; ok\n"));
  }
  // kvedit on `from` running `script`, saved as `name`; the saved bytes.
  std::string Edit(const std::string& from, const std::string& name, const std::string& script) {
    const std::string file = dir_ + "/" + name + ".txt", saved = dir_ + "/" + name + ".kvd";
    kvtest::WriteFile(file, script + "dump\n");
    const std::string out = kvtest::printer::Output("cd '" + dir_ + "' && GX_TRACE=1 GX_SCRIPT=answers.txt " +
                                                    Bin("kvedit") + " '" + from + "' '" + file + "' '" + saved +
                                                    "' 2>&1");
    EXPECT_NE(out.find("saved " + saved), std::string::npos) << out;
    EXPECT_EQ(out.find("dialog 2008 -> OK (default)"), std::string::npos) << "the dialog answered from the script";
    return kvtest::ReadFile(saved);
  }
  std::string Painted(const std::string& name) {
    const std::string file = dir_ + "/" + name + ".kvd", png = dir_ + "/" + name + ".png";
    const std::string command = Bin("kvrender") + " --dpi 60 '" + file + "' '" + png + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    return kvtest::ReadFile(png);
  }
  std::string dir_;
};

}  // namespace

TEST_F(FindReplaceJourney, ReplaceAllOverFramesAndATableUndoneAndRedoneToTheSavedBytes) {
  // Find and Replace first put the page's objects into their search order
  // (not an undoable step): the project starts in that order, so undo gives
  // back its bytes.
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/summer.kvd", Edit("summer.kvd", "sorted", "view-command 461\nundo\n")));
  const std::string original = Edit("summer.kvd", "original", "");
  const std::string replaced = Edit("summer.kvd", "replaced", "view-command 461\n");
  const std::string undone = Edit("summer.kvd", "undone", "view-command 461\nundo\n");
  const std::string redone = Edit("summer.kvd", "redone", "view-command 461\nundo\nredo\n");
  ASSERT_FALSE(original.empty());
  ASSERT_FALSE(replaced.empty());

  // The word in the table's cell, in a frame's title and at the start of a
  // frame (whole words, case ignored); "these" or "other" would not be.
  for (const char* text : {"Sunrise on our Pier", "six songs for our night drive", "our Last Ferry"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(original.find(Utf16(text)), std::string::npos);
    EXPECT_NE(replaced.find(Utf16(text)), std::string::npos);
  }
  for (const char* text : {"Sunrise on the Pier", "six songs for the night drive", "The Last Ferry"}) {
    SCOPED_TRACE(text);
    EXPECT_NE(original.find(Utf16(text)), std::string::npos);
    EXPECT_EQ(replaced.find(Utf16(text)), std::string::npos);
  }
  EXPECT_TRUE(undone == original) << "undo gives back the saved bytes";
  EXPECT_TRUE(redone == replaced) << "redo gives back the replaced bytes";

  // Opened again and saved again without a change: the same bytes (the
  // file opened under the project's own name, which the project keeps).
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/summer.kvd", redone));
  const std::string again = Edit("summer.kvd", "again", "");
  EXPECT_TRUE(again == redone);

  const std::string paintedOriginal = Painted("original"), paintedReplaced = Painted("replaced");
  ASSERT_FALSE(paintedOriginal.empty());
  ASSERT_FALSE(paintedReplaced.empty());
  EXPECT_TRUE(paintedReplaced != paintedOriginal) << "the replacement shows";
  EXPECT_TRUE(Painted("again") == paintedReplaced);
  EXPECT_TRUE(Painted("undone") == paintedOriginal);
}

// The same through a table inline in a frame's story: a track table typed
// into the title frame (Insert Table at the end of its text), the word in
// one of its cells. Replace All reaches the cell, and the step undoes and
// redoes to the saved bytes like the rest.
TEST_F(FindReplaceJourney, ReplaceAllThroughAnInlineTableUndoneAndRedone) {
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/table.txt", "dialog 2018: set 0 2; set 1 2; ok\n"));
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/typed.txt",
                                "key ctrl+end\nkey enter\ncommand 590\n"
                                "type Under the Tide\nkey tab\ntype 3:15\nkey tab\n"
                                "type Night Drive\nkey tab\ntype 4:01\ndump\n"));
  const std::string typed = kvtest::printer::Output("cd '" + dir_ + "' && GX_SCRIPT=table.txt " + Bin("kvedit") +
                                                    " summer.kvd typed.txt tracks.kvd --frame 1 2>&1");
  ASSERT_NE(typed.find("saved tracks.kvd"), std::string::npos) << typed;
  // In the search order of its objects, as above.
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/tracks.kvd", Edit("tracks.kvd", "sorted", "view-command 461\nundo\n")));

  const std::string original = Edit("tracks.kvd", "original", "");
  const std::string replaced = Edit("tracks.kvd", "replaced", "view-command 461\n");
  const std::string undone = Edit("tracks.kvd", "undone", "view-command 461\nundo\n");
  const std::string redone = Edit("tracks.kvd", "redone", "view-command 461\nundo\nredo\n");
  ASSERT_FALSE(original.empty());
  ASSERT_FALSE(replaced.empty());
  EXPECT_NE(original.find(Utf16("Under the Tide")), std::string::npos);
  EXPECT_EQ(original.find(Utf16("Under our Tide")), std::string::npos);
  EXPECT_NE(replaced.find(Utf16("Under our Tide")), std::string::npos) << "the cell's word replaced";
  EXPECT_EQ(replaced.find(Utf16("Under the Tide")), std::string::npos);
  EXPECT_TRUE(undone == original) << "undo gives back the saved bytes, the cell's text with them";
  EXPECT_TRUE(redone == replaced) << "redo gives back the replaced bytes";
}
