// Formatting a word of the sample project as a user does: select "Mix" in
// the second text frame with Shift and the arrows, make it bold (command
// 510) and 24 points (the size box), save; open the saved project and save
// it again; open that one. The text keeps the codes around the word through
// both saves, and the renderer paints the formatted word heavier than the
// rich test document while both saves paint alike. A size the box refuses
// leaves the text as it was and says why.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gxwin/gdi.h"
#include "kvtest.h"
#include "pngread.h"
#include "printer_tools.h"

namespace {

std::string Bin(const std::string& name) { return std::string(KV_BIN_DIR) + "/" + name; }

std::vector<std::string> Lines(const std::string& text, const std::string& prefix) {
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

TEST(FormattingJourney, BoldAndLargerWordThroughTwoSaves) {
  const std::string dir = kvtest::NewTempDir("formatting");
  const std::string sample = dir + "/summer.kvd";
  kvtest::WriteFile(sample, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd"));
  // Frame 1 holds "Summer" bold " bold" large " large" plain " Mix, volume two".
  kvtest::WriteFile(dir + "/edit.txt",
                    "key ctrl+end\n"
                    "key left 12     # before \", volume two\"\n"
                    "key shift+left 3\n"
                    "dump\n"
                    "command 510\n"
                    "size 24\n"
                    "dump\n");
  kvtest::WriteFile(dir + "/look.txt", "dump\n");
  const std::string first = kvtest::printer::Output(Bin("kvedit") + " '" + sample + "' '" + dir + "/edit.txt' '" +
                                                    dir + "/a.kvd' --frame 1");
  const std::vector<std::string> texts = Lines(first, "text: ");
  const std::vector<std::string> sels = Lines(first, "sel: ");
  ASSERT_EQ(texts.size(), 2u) << first;
  // "Summer" 6, a change 5, " bold" 5, a change 5, " large" 6, a change 5,
  // " " 1: "Mix" is units 33 to 36.
  EXPECT_EQ(texts[0], "text: |Summer{f} bold{f} large{f} Mix, volume two||");
  EXPECT_EQ(sels[0], "sel: mode 1 caret 0:33 anchor 0:36");
  // A weight change and a size change in front of the word, the two that
  // restore the plain text behind it.
  const std::string formatted = "text: |Summer{f} bold{f} large{f} {f}{f}Mix{f}{f}, volume two||";
  EXPECT_EQ(texts[1], formatted);
  // The word stays selected: its first end past the two new changes in
  // front of it, the other past the two behind it.
  EXPECT_EQ(sels[1], "sel: mode 1 caret 0:43 anchor 0:56");
  EXPECT_NE(first.find("saved " + dir + "/a.kvd"), std::string::npos) << first;

  const std::string second = kvtest::printer::Output(Bin("kvedit") + " '" + dir + "/a.kvd' '" + dir +
                                                     "/look.txt' '" + dir + "/b.kvd' --frame 1");
  const std::string third =
      kvtest::printer::Output(Bin("kvedit") + " '" + dir + "/b.kvd' '" + dir + "/look.txt' --frame 1");
  for (const std::string* run : {&second, &third}) {
    const std::vector<std::string> t = Lines(*run, "text: ");
    ASSERT_EQ(t.size(), 1u) << *run;
    EXPECT_EQ(t[0], formatted);
    EXPECT_EQ(Lines(*run, "object "), Lines(first, "object ")) << *run;
  }

  const std::string shipped = Render(sample), saved = Render(dir + "/a.kvd"), again = Render(dir + "/b.kvd");
  ASSERT_FALSE(shipped.empty());
  ASSERT_FALSE(saved.empty());
  ASSERT_FALSE(again.empty());
  const int64_t plain = DarkPixels(shipped), bold = DarkPixels(saved);
  ASSERT_GT(plain, 0);
  // A bold word at 24 points instead of a plain one at the frame's size
  // covers clearly more: at least a few hundred pixels at 100 dpi.
  EXPECT_GT(bold, plain + 200) << plain << " " << bold;
  EXPECT_EQ(kvtest::ReadFile(saved), kvtest::ReadFile(again));
}

TEST(FormattingJourney, ASizeTheBoxRefusesChangesNothing) {
  const std::string dir = kvtest::NewTempDir("formatting_bad");
  const std::string sample = dir + "/summer.kvd";
  kvtest::WriteFile(sample, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd"));
  kvtest::WriteFile(dir + "/edit.txt", "key shift+end\nsize 0\nsize 1000\nsize -4\ndump\n");
  const std::string out = kvtest::printer::Output("GX_TRACE=1 " + Bin("kvedit") + " '" + sample + "' '" + dir +
                                                  "/edit.txt' '" + dir + "/a.kvd' --frame 1 2>&1");
  EXPECT_EQ(Lines(out, "text: ").size(), 1u) << out;
  EXPECT_EQ(Lines(out, "text: ")[0], "text: |Summer{f} bold{f} large{f} Mix, volume two||");
  // The message, once for each refused size.
  EXPECT_EQ(Lines(out, "gx: box 2089 ").size(), 3u) << out;
}

// Numbering typed words in the sample's empty first frame with part of
// them selected: the numbered paragraph is selected whole, so the next
// typed letter replaces it, number field and all, and no piece of the
// field is left to be saved. The project saves, opens and saves again.
TEST(FormattingJourney, NumberingASelectionThenTypingLeavesNoPieceOfTheField) {
  const std::string dir = kvtest::NewTempDir("numbering");
  const std::string sample = dir + "/summer.kvd";
  kvtest::WriteFile(sample, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd"));
  kvtest::WriteFile(dir + "/edit.txt",
                    "type abcd\n"
                    "key shift+left 2\n"
                    "command 422\n"
                    "dump\n"
                    "type X\n"
                    "dump\n");
  kvtest::WriteFile(dir + "/look.txt", "dump\n");
  const std::string run = kvtest::printer::Output(Bin("kvedit") + " '" + sample + "' '" + dir + "/edit.txt' '" + dir +
                                                  "/a.kvd' --frame 0");
  const std::vector<std::string> texts = Lines(run, "text: "), sels = Lines(run, "sel: ");
  ASSERT_EQ(texts.size(), 2u) << run;
  EXPECT_EQ(texts[0], "text: |{F}\\tabcd||");
  // 58 units of number field, a tab and the four letters.
  EXPECT_EQ(sels[0], "sel: mode 1 caret 0:0 anchor 0:63");
  EXPECT_EQ(texts[1], "text: |X||");
  ASSERT_NE(run.find("saved " + dir + "/a.kvd"), std::string::npos) << run;
  const std::string again = kvtest::printer::Output(Bin("kvedit") + " '" + dir + "/a.kvd' '" + dir + "/look.txt' '" +
                                                    dir + "/b.kvd' --frame 0");
  EXPECT_EQ(Lines(again, "text: "), std::vector<std::string>{"text: |X||"}) << again;
  ASSERT_NE(again.find("saved " + dir + "/b.kvd"), std::string::npos) << again;
}

}  // namespace

