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
#include <sstream>
#include <string>
#include <vector>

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
    output_ = out;
    return kvtest::ReadFile(saved);
  }
  // Where each dump of the last edit found the search standing: the hit in
  // an object's text ("hit: ...") with the object selected on the page
  // ("obj ... sel"), or the text being edited with its selection.
  std::vector<std::string> Stops() const {
    std::vector<std::string> stops;
    std::istringstream lines(output_);
    std::string line, text, sel;
    while (std::getline(lines, line)) {
      if (line.rfind("text: ", 0) == 0) {
        text = line;
      } else if (line.rfind("sel: ", 0) == 0) {
        sel = text + " " + line;
      } else if (line.rfind("hit: ", 0) == 0) {
        sel = line;
      } else if (line.rfind("obj ", 0) == 0 && line.size() > 4 && line.compare(line.size() - 4, 4, " sel") == 0 &&
                 sel.rfind("hit: ", 0) == 0) {
        // The selected object's type, after its number.
        const size_t type = line.find(' ', 4) + 1;
        sel += " [" + line.substr(type, line.find_first_of("0123456789", type) - type - 1) + "]";
      } else if (line.rfind("selection: ", 0) == 0) {
        stops.push_back(sel);
      }
    }
    return stops;
  }
  std::string Painted(const std::string& name) {
    const std::string file = dir_ + "/" + name + ".kvd", png = dir_ + "/" + name + ".png";
    const std::string command = Bin("kvrender") + " --dpi 60 '" + file + "' '" + png + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    return kvtest::ReadFile(png);
  }
  std::string dir_, output_;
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

// Find and Find Next stop in a text effect and a circular text as they do
// in text frames: a project with a word in a text frame (typed at its
// start), a new circular text and a new text effect, searched from the Find
// dialog and then by the Find Next command. Each stop is read from the
// dumps: the object selected with its hit's units, or the frame's hit.
// Then the Replace dialog steps through them, replacing in the effect and
// the frame and skipping the ring; the saved bytes show exactly those
// replaced, and the step undoes to the bytes saved before it.
class FindNextObjectsJourney : public FindReplaceObjectsJourney {
 protected:
  void SetUp() override {
    FindReplaceObjectsJourney::SetUp();
    const std::string made = Edit("summer.kvd", "made", "type Quay pool \nview-command 3747\nview-command 204\n",
                                  "dialog 2196: text 9 Ride the QUAY home past Quayside; ok\n"
                                  "dialog 2161: ok\ndialog 2161: ok\ndialog 2162: ok\n"
                                  "dialog 2164: text 1 KV Test Fixed; set 2 48; text 11 Quay Tables of quays; ok\n");
    ASSERT_NE(made.find(Utf16("Quay pool")), std::string::npos);
    ASSERT_NE(made.find(Utf16("Ride the QUAY home past Quayside")), std::string::npos);
    ASSERT_NE(made.find(Utf16("Quay Tables of quays")), std::string::npos);
    // In the objects' search order, as Find puts them (not an undoable step).
    ASSERT_TRUE(kvtest::WriteFile(dir_ + "/ordered.kvd", Edit("made.kvd", "sorted", "view-command 461\nundo\n", kReplace)));
  }
};

TEST_F(FindNextObjectsJourney, FindAndFindNextStopInTheEffectTheRingAndTheFrameInTheirOrder) {
  std::string script = "view-command 460\ndump\nobjects\n";
  for (int k = 0; k < 4; ++k) script += "view-command 462\ndump\nobjects\n";
  Edit("ordered.kvd", "found", script, "dialog 2008: text 4 quay; set 2 1; press 15; ok\n");
  // In the page's list the new effect and ring come before the frame typed
  // into: the search the dialog starts begins in the effect; Find Next goes
  // on to the ring, to the frame (each hit a whole word, case ignored), and
  // round again to the effect and the ring.
  const std::string effect = "hit: text effect text 0 at 0-4 [text effect]",
                    ring = "hit: circular text text 0 at 9-13 [circular text]";
  EXPECT_EQ(Stops(), (std::vector<std::string>{effect, ring,
                                               "text: |{f}Quay pool6  The Last Ferry|| sel: mode 1 caret 0:9 anchor 0:5",
                                               effect, ring}))
      << output_;

  // A word only the ring holds: found there, and Find Next from that hit
  // comes back to the ring and ends with "No more occurences".
  Edit("ordered.kvd", "once", "view-command 460\ndump\nobjects\nview-command 462\ndump\nobjects\n",
       "dialog 2008: text 4 quayside; set 2 1; press 15; ok\nbox * -> 1\n");
  const std::vector<std::string> once = Stops();
  ASSERT_EQ(once.size(), 2u) << output_;
  EXPECT_EQ(once[0], "hit: circular text text 0 at 24-32 [circular text]");
  EXPECT_EQ(once[1].rfind("text: ", 0), 0u) << "no hit stands";
  EXPECT_NE(output_.find("No more occurences"), std::string::npos) << output_;
}

TEST_F(FindNextObjectsJourney, ReplaceInTheEffectAndTheFrameSkippingTheRingUndoneAndRedone) {
  // Start (the effect), Replace (the effect; on to the ring), Skip (on to
  // the frame), Replace (the frame; the search began at the effect, so it
  // ends there: "No more occurences" ends the dialog).
  const char* steps =
      "dialog 2008: text 4 quay; text 5 Sea; set 2 1; press 18; press 15; press 18; press 15; ok\nbox 2059 -> 1\n";
  const std::string original = Edit("ordered.kvd", "original", "", "");
  const std::string replaced = Edit("ordered.kvd", "replaced", "view-command 461\n", steps);
  const std::string undone = Edit("ordered.kvd", "undone", "view-command 461\nundo\n", steps);
  const std::string redone = Edit("ordered.kvd", "redone", "view-command 461\nundo\nredo\n", steps);
  ASSERT_FALSE(original.empty());
  ASSERT_FALSE(replaced.empty());
  EXPECT_NE(output_.find("\"No more occurences\" -> OK (scripted)"), std::string::npos) << output_;
  EXPECT_NE(replaced.find(Utf16("Sea Tables of quays")), std::string::npos) << "the effect's hit replaced";
  EXPECT_EQ(replaced.find(Utf16("Quay Tables of quays")), std::string::npos);
  EXPECT_NE(replaced.find(Utf16("Ride the QUAY home past Quayside")), std::string::npos) << "the ring skipped";
  EXPECT_NE(replaced.find(Utf16("Sea pool")), std::string::npos) << "the frame's hit replaced";
  EXPECT_EQ(replaced.find(Utf16("Quay pool")), std::string::npos);

  EXPECT_TRUE(undone == original) << "one undo step gives back the saved bytes";
  EXPECT_TRUE(redone == replaced) << "redo gives back the replaced bytes";
}
