// Replace All reaching the texts that objects keep as plain strings: a
// circular text (Add Circular Text, its dialog answered with the ring's
// text) and a text effect (the text effect wizard stepped through to a new
// effect) put on the sample project with kvedit and saved; then the Replace
// dialog run over it from the script (whole words, case ignored, Replace
// All), saved, undone, undone and redone. The saved texts are read from the
// file's bytes, the replaced file is opened and saved again unchanged, and
// kvrender paints the replaced project otherwise than the one it came from
// and the undone one as that one.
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

class FindReplaceObjectsJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("findreplaceobjects");
    ASSERT_TRUE(kvtest::WriteFile(dir_ + "/summer.kvd",
                                  kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd")));
  }
  // kvedit on `from` running `script` with the dialogs answered from
  // `answers`, saved as `name`; the saved bytes.
  std::string Edit(const std::string& from, const std::string& name, const std::string& script,
                   const std::string& answers) {
    const std::string file = dir_ + "/" + name + ".txt", saved = dir_ + "/" + name + ".kvd";
    const std::string answerFile = dir_ + "/" + name + ".answers";
    kvtest::WriteFile(file, script + "dump\n");
    kvtest::WriteFile(answerFile, answers);
    const std::string out = kvtest::printer::Output("cd '" + dir_ + "' && GX_TRACE=1 GX_SCRIPT='" + answerFile +
                                                    "' " + Bin("kvedit") + " '" + from + "' '" + file + "' '" +
                                                    saved + "' 2>&1");
    EXPECT_NE(out.find("saved " + saved), std::string::npos) << out;
    EXPECT_EQ(out.find("-> OK (default)"), std::string::npos) << "every dialog answered from the script\n" << out;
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

constexpr const char* kReplace = "dialog 2008: text 4 tide; text 5 Sea; set 2 1; press 23; ok\n";

}  // namespace

TEST_F(FindReplaceObjectsJourney, ReplaceAllInACircularTextAndATextEffectUndoneAndRedone) {
  // The ring and the effect, each with the word twice in some form: as a
  // whole word (to be replaced) and inside a longer word (to stay).
  const std::string made = Edit("summer.kvd", "made", "view-command 3747\nview-command 204\n",
                                "dialog 2196: text 9 Ride the TIDE home past Tidewater; ok\n"
                                "dialog 2161: ok\ndialog 2161: ok\ndialog 2162: ok\n"
                                "dialog 2164: text 1 KV Test Fixed; set 2 48; text 11 Tide Tables of tides; ok\n");
  ASSERT_NE(made.find(Utf16("Ride the TIDE home past Tidewater")), std::string::npos);
  ASSERT_NE(made.find(Utf16("Tide Tables of tides")), std::string::npos);
  // Find and Replace first put the page's objects into their search order
  // (not an undoable step): the project starts in that order.
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/ordered.kvd", Edit("made.kvd", "sorted", "view-command 461\nundo\n", kReplace)));

  const std::string original = Edit("ordered.kvd", "original", "", "");
  const std::string replaced = Edit("ordered.kvd", "replaced", "view-command 461\n", kReplace);
  const std::string undone = Edit("ordered.kvd", "undone", "view-command 461\nundo\n", kReplace);
  const std::string redone = Edit("ordered.kvd", "redone", "view-command 461\nundo\nredo\n", kReplace);
  ASSERT_FALSE(original.empty());
  ASSERT_FALSE(replaced.empty());

  EXPECT_NE(original.find(Utf16("Ride the TIDE home past Tidewater")), std::string::npos);
  EXPECT_NE(original.find(Utf16("Tide Tables of tides")), std::string::npos);
  EXPECT_NE(replaced.find(Utf16("Ride the Sea home past Tidewater")), std::string::npos) << "the ring's text";
  EXPECT_NE(replaced.find(Utf16("Sea Tables of tides")), std::string::npos) << "the effect's text";
  EXPECT_EQ(replaced.find(Utf16("TIDE home")), std::string::npos);
  EXPECT_EQ(replaced.find(Utf16("Tide Tables")), std::string::npos);
  EXPECT_TRUE(undone == original) << "undo gives back the saved bytes";
  EXPECT_TRUE(redone == replaced) << "redo gives back the replaced bytes";

  // Opened again and saved again without a change: the same bytes.
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/ordered.kvd", redone));
  const std::string again = Edit("ordered.kvd", "again", "", "");
  EXPECT_TRUE(again == redone);

  const std::string paintedOriginal = Painted("original"), paintedReplaced = Painted("replaced");
  ASSERT_FALSE(paintedOriginal.empty());
  ASSERT_FALSE(paintedReplaced.empty());
  EXPECT_TRUE(paintedReplaced != paintedOriginal) << "the replacement shows";
  EXPECT_TRUE(Painted("again") == paintedReplaced);
  EXPECT_TRUE(Painted("undone") == paintedOriginal);
}

// Without the all-objects option the search stays in the story it starts
// in: the objects' texts are left alone.
TEST_F(FindReplaceObjectsJourney, ReplaceAllInTheCurrentStoryOnlyLeavesTheObjects) {
  const std::string made = Edit("summer.kvd", "made", "view-command 3747\n",
                                "dialog 2196: text 9 Ride the Tide home; ok\n");
  ASSERT_NE(made.find(Utf16("Ride the Tide home")), std::string::npos);
  const std::string replaced = Edit("made.kvd", "replaced", "view-command 461\n",
                                    "dialog 2008: text 4 tide; text 5 Sea; set 2 1; set 3 0; press 23; ok\n");
  ASSERT_FALSE(replaced.empty());
  EXPECT_NE(replaced.find(Utf16("Ride the Tide home")), std::string::npos);
  EXPECT_EQ(replaced.find(Utf16("Ride the Sea home")), std::string::npos);
}
