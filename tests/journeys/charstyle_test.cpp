// A character style as a user makes one on the sample project: "Mix" in
// the second text frame selected, the Character dialog opened from the
// design view's menu, Define Styles, a bold 24-point style named "Loud"
// added and confirmed for the word; the project saved, opened and saved
// again, twice. The renderer paints the styled word heavier than the
// rich test document, and the last save writes the bytes of the one before.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "gxwin/gdi.h"
#include "kvtest.h"
#include "pngread.h"
#include "printer_tools.h"

namespace {

std::string Bin(const std::string& name) { return std::string(KV_BIN_DIR) + "/" + name; }

// The dark pixels of a rendered PNG (all three channels below half).
int64_t DarkPixels(const std::string& png) {
  int32_t w = 0, h = 0;
  HDC dc = LoadPngImage(png, &w, &h);
  if (!dc) return -1;
  int64_t dark = 0;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const COLORREF c = gxGetPixel(dc, x, y);
      if ((c & 0xFF) < 128 && ((c >> 8) & 0xFF) < 128 && ((c >> 16) & 0xFF) < 128) ++dark;
    }
  gxDeleteDC(dc);
  return dark;
}

std::string Render(const std::string& file) {
  const std::string png = file + ".png";
  if (kvtest::printer::Run(Bin("kvrender") + " --dpi 100 '" + file + "' '" + png + "' >/dev/null 2>&1") != 0)
    return {};
  return png;
}

// kvedit on the project "summer.kvd" of folder `from` (opened by that
// name, which the project records), saved as `saved`.
std::string Edit(const std::string& dir, const std::string& from, const std::string& script,
                 const std::string& answers, const std::string& saved) {
  kvtest::WriteFile(dir + "/edit.txt", script);
  kvtest::WriteFile(dir + "/answers.txt", answers);
  return kvtest::printer::Output("cd '" + from + "' && GX_SCRIPT='" + dir + "/answers.txt' " + Bin("kvedit") +
                                 " summer.kvd '" + dir + "/edit.txt' '" + saved + "' --frame 1");
}

TEST(FormatStyleJourney, ACharacterStyleDefinedInTheDialogStylesAWordThroughTwoSaves) {
  const std::string dir = kvtest::NewTempDir("charstyle");
  const std::string sample = dir + "/summer.kvd";
  kvtest::WriteFile(sample, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd"));
  const std::string one = kvtest::NewTempDir("charstyle1") + "/summer.kvd";
  const std::string two = kvtest::NewTempDir("charstyle2") + "/summer.kvd";
  const std::string three = kvtest::NewTempDir("charstyle3") + "/summer.kvd";
  // Frame 1 ends in "Mix, volume two": "Mix" lies 12 to 15 units from the end.
  const std::string first =
      Edit(dir, dir, "key ctrl+end\nkey left 12\nkey shift+left 3\nview-command 507\ndump\n",
           "dialog 2022: press 45; text 0 Loud; set 4 1; set 2 24; press 43; ok\n", one);
  EXPECT_NE(first.find("saved " + one), std::string::npos) << first;
  EXPECT_NE(first.find("text: |Summer{f} bold{f} large{f} {f}Mix{f}, volume two||"), std::string::npos) << first;

  const std::string second = Edit(dir, one.substr(0, one.size() - 11), "dump\n", "", two);
  EXPECT_NE(second.find("saved " + two), std::string::npos) << second;
  EXPECT_NE(second.find("text: |Summer{f} bold{f} large{f} {f}Mix{f}, volume two||"), std::string::npos) << second;
  // Opened and saved once more, the project keeps its bytes.
  const std::string third = Edit(dir, two.substr(0, two.size() - 11), "dump\n", "", three);
  EXPECT_NE(third.find("saved " + three), std::string::npos) << third;
  const std::string b = kvtest::ReadFile(two), c = kvtest::ReadFile(three);
  EXPECT_TRUE(b == c) << b.size() << " " << c.size();

  const std::string shipped = Render(sample), styled = Render(two);
  ASSERT_FALSE(shipped.empty());
  ASSERT_FALSE(styled.empty());
  const int64_t plain = DarkPixels(shipped), bold = DarkPixels(styled);
  ASSERT_GT(plain, 0);
  // The word bold at 24 points instead of plain at the frame's size.
  EXPECT_GT(bold, plain + 200) << plain << " " << bold;
}

// A style deleted in the Character dialog comes back with undo: the
// project saves the bytes it had before the deletion, and redo saves the
// bytes of the deletion again. Each run opens the styled project by the
// same name, so the path it records is the same.
TEST(FormatStyleJourney, DeletingACharacterStyleUndoesAndRedoesToTheSavedBytes) {
  const std::string dir = kvtest::NewTempDir("charstyleundo");
  kvtest::WriteFile(dir + "/summer.kvd", kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd"));
  const std::string styledDir = kvtest::NewTempDir("charstyleundo-styled");
  const std::string select = "key ctrl+end\nkey left 12\nkey shift+left 3\nview-command 507\n";
  const std::string styled = Edit(dir, dir, select, "dialog 2022: press 45; text 0 Loud; set 4 1; set 2 24; press 43; ok\n",
                                  styledDir + "/summer.kvd");
  ASSERT_NE(styled.find("saved " + styledDir), std::string::npos) << styled;
  const std::string remove = "dialog 2022: press 45; text 0 Loud; press 44; cancel\nbox 0 -> 1\n";
  const struct {
    const char* what;
    const char* after;
  } runs[] = {{"unchanged", ""}, {"deleted", ""}, {"undone", "undo\n"}, {"redone", "undo\nundo\n"}};
  std::map<std::string, std::string> bytes;
  for (const auto& r : runs) {
    const std::string out = dir + "/" + r.what + ".kvd";
    const bool unchanged = std::string(r.what) == "unchanged";
    const std::string run = Edit(dir, styledDir, unchanged ? "dump\n" : select + r.after, unchanged ? "" : remove, out);
    ASSERT_NE(run.find("saved " + out), std::string::npos) << r.what << run;
    bytes[r.what] = kvtest::ReadFile(out);
  }
  EXPECT_TRUE(bytes["deleted"] != bytes["unchanged"]) << "the deletion changes the project";
  EXPECT_TRUE(bytes["undone"] == bytes["unchanged"]) << bytes["undone"].size() << " " << bytes["unchanged"].size();
  EXPECT_TRUE(bytes["redone"] == bytes["deleted"]) << bytes["redone"].size() << " " << bytes["deleted"].size();
}

// A style defined in the Character dialog is one undo step in every state
// the dialog can be opened in: undo saves the bytes of the same session
// without the dialog, redo those of the session with it. The states: a
// word selected, an emptied frame given a font from the format strip, and
// a paragraph aligned and typed into (the caret then holds no selection).
TEST(FormatStyleJourney, DefiningACharacterStyleUndoesAndRedoesToTheSavedBytes) {
  const std::string define = "dialog 2022: press 45; text 0 Loud; set 4 1; set 2 24; press 43; ok\n";
  const struct {
    const char* name;
    const char* before;  // the session up to the dialog
  } states[] = {
      {"a word selected", "key ctrl+end\nkey left 12\nkey shift+left 3\n"},
      {"an emptied frame with a font", "key ctrl+home\nkey ctrl+shift+end\nkey del\nfont Arial\n"},
      {"aligned and typed into", "key ctrl+end\ncommand 516\ntype abc\n"},
  };
  for (const auto& state : states) {
    SCOPED_TRACE(state.name);
    const std::string dir = kvtest::NewTempDir("charstyledefine");
    kvtest::WriteFile(dir + "/summer.kvd", kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd"));
    const std::string open = std::string(state.before) + "view-command 507\n";
    const struct {
      const char* what;
      std::string script, answers;
    } runs[] = {{"without", state.before, ""},
                {"styled", open, define},
                {"undone", open + "undo\n", define},
                {"redone", open + "undo\nundo\n", define}};
    std::map<std::string, std::string> bytes;
    for (const auto& r : runs) {
      const std::string out = dir + "/" + r.what + ".kvd";
      const std::string run = Edit(dir, dir, r.script + "dump\n", r.answers, out);
      ASSERT_NE(run.find("saved " + out), std::string::npos) << r.what << run;
      bytes[r.what] = kvtest::ReadFile(out);
    }
    EXPECT_TRUE(bytes["styled"] != bytes["without"]) << "the style changes the project";
    EXPECT_TRUE(bytes["undone"] == bytes["without"]) << bytes["undone"].size() << " " << bytes["without"].size();
    EXPECT_TRUE(bytes["redone"] == bytes["styled"]) << bytes["redone"].size() << " " << bytes["styled"].size();
  }
}

}  // namespace

namespace {

// A format change undone leaves the project as it was: the format-table
// entries the change made go with it, so the project saves the bytes it
// saves without the change (the entries would add 18 bytes a character
// format, 28 a paragraph format, 14 a bullet, and the tab list or border
// the paragraph format names). Redo saves the bytes of the change.
TEST(FormatStyleJourney, AnUndoneFormatChangeLeavesNoTableEntries) {
  const std::string dir = kvtest::NewTempDir("formatundo");
  kvtest::WriteFile(dir + "/summer.kvd", kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd"));
  const std::string word = "key ctrl+end\nkey left 12\nkey shift+left 3\n";
  const struct {
    const char* name;
    std::string change;
    const char* answers;
  } changes[] = {
      {"bold from the strip", word + "command 392\n", ""},
      {"size in the Character dialog", word + "view-command 507\n", "dialog 2022: set 2 24; ok\n"},
      {"paragraph centred", "key ctrl+end\ncommand 516\n", ""},
      // A bullet adds a 14-byte bullet entry, a tab stop a tab list, a
      // border a paragraph-border entry, besides the paragraph format.
      {"bullet in the Bullets dialog", "key ctrl+end\nview-command 520\n", "dialog 2004: set 13 1; ok\n"},
      {"tab stop in the Tabs dialog", "key ctrl+end\nview-command 530\n", "dialog 2007: set 0 600; press 20; ok\n"},
      {"border in the Paragraph dialog", "key ctrl+end\nview-command 514\n",
       "dialog 2021: press 48; ok\ndialog 2026: set 5 1; ok\n"},
  };
  const std::string plain = Edit(dir, dir, "dump\n", "", dir + "/plain.kvd");
  ASSERT_NE(plain.find("saved "), std::string::npos) << plain;
  const std::string unchanged = kvtest::ReadFile(dir + "/plain.kvd");
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string> bytes;
    for (const char* what : {"changed", "undone", "redone"}) {
      const std::string after = std::string(what) == "changed" ? "" : std::string(what) == "undone" ? "undo\n" : "undo\nundo\n";
      const std::string out = dir + "/" + what + ".kvd";
      const std::string run = Edit(dir, dir, c.change + after, c.answers, out);
      ASSERT_NE(run.find("saved " + out), std::string::npos) << what << run;
      bytes[what] = kvtest::ReadFile(out);
    }
    EXPECT_TRUE(bytes["changed"] != unchanged) << "the change changes the project";
    EXPECT_TRUE(bytes["undone"] == unchanged) << bytes["undone"].size() << " " << unchanged.size();
    EXPECT_TRUE(bytes["redone"] == bytes["changed"]) << bytes["redone"].size() << " " << bytes["changed"].size();
  }
}

}  // namespace
