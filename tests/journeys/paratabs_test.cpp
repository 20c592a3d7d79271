// Tab stops and a border given to two paragraphs of the sample project in
// one opening of the Paragraph dialog: the second frame's text gets a
// second paragraph, both are selected, the dialog's tab page clears the
// stops and sets one right stop with a leader at 1800 with a default
// distance of 300, its Borders button gives the bottom side a line of two
// points; saved, reopened in a second process and saved again, saved a
// third time byte for byte the same; painted by kvrender. The stored tab
// list table is checked against bytes built here from the record's
// layout (per list: i16 stop count, u16 default distance, then per stop
// the kind byte, the leader byte and the i16 position). Then a position
// past the frame typed on the tab page: the dialog shows the range
// message and the project is saved as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "gxwin/gdi.h"
#include "kvtest.h"
#include "pngread.h"
#include "printer_tools.h"

namespace {

std::string Bin(const std::string& name) { return std::string(KV_BIN_DIR) + "/" + name; }

// kvedit on "summer.kvd" of folder `from` (the second frame), the dialogs
// answered from `answers`, saved as `saved`; what it printed.
std::string Edit(const std::string& dir, const std::string& from, const std::string& script,
                 const std::string& answers, const std::string& saved) {
  kvtest::WriteFile(dir + "/edit.txt", script);
  kvtest::WriteFile(dir + "/answers.txt", answers);
  return kvtest::printer::Output("cd '" + from + "' && GX_TRACE=1 GX_SCRIPT='" + dir + "/answers.txt' " +
                                 Bin("kvedit") + " summer.kvd '" + dir + "/edit.txt' '" + saved + "' --frame 1 2>&1");
}

std::string Dump(const std::string& file) { return kvtest::printer::Output(Bin("kvddump") + " '" + file + "'"); }

// The bytes of a body table: the dump's directory line of the table gives
// its entry count and file offset; `size` measures one entry from where it
// starts (0 when it runs past the file).
std::string Table(const std::string& file, const std::string& name,
                  size_t (*size)(const std::string& bytes, size_t at)) {
  std::istringstream lines(Dump(file));
  for (std::string line; std::getline(lines, line);) {
    if (line.find(name) == std::string::npos || line.find("length") == std::string::npos) continue;
    std::istringstream in(line.substr(line.find("length")));
    std::string word;
    size_t count = 0, offset = 0;
    in >> word >> count >> word >> offset;
    const std::string bytes = kvtest::ReadFile(file);
    size_t end = offset;
    for (size_t i = 0; i < count; ++i) {
      const size_t one = size(bytes, end);
      if (!one) return {};
      end += one;
    }
    return end <= bytes.size() ? bytes.substr(offset, end - offset) : std::string();
  }
  return {};
}
size_t TabListSize(const std::string& bytes, size_t at) {
  if (at + 4 > bytes.size()) return 0;
  const int16_t count = static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
  return 4 + 4 * static_cast<size_t>(std::max<int16_t>(count, 0));
}
size_t BorderSize(const std::string&, size_t) { return 58; }

std::string Hex(const std::string& s) {
  std::string out;
  char b[4];
  for (unsigned char c : s) {
    std::snprintf(b, sizeof b, "%02X ", c);
    out += b;
  }
  return out;
}

// The frame's rectangle from kvedit's object list ("current N", then
// "obj N TYPE x y w h").
struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};
bool CurrentRect(const std::string& out, Rect* r) {
  const size_t at = out.find(" current ");
  if (at == std::string::npos) return false;
  const std::string prefix = "obj " + std::to_string(std::stoi(out.substr(at + 9))) + " ";
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(prefix, 0) != 0) continue;
    std::vector<std::string> words;
    std::istringstream ls(line);
    for (std::string w; ls >> w;) words.push_back(w);
    if (words.size() < 6) return false;
    const size_t n = words.size();
    *r = Rect{std::stoi(words[n - 4]), std::stoi(words[n - 3]), std::stoi(words[n - 2]), std::stoi(words[n - 1])};
    return true;
  }
  return false;
}

// The longest run of dark pixels along one row of the frame's rectangle
// (grown by a quarter inch) of page 0 painted at 100 dpi; -1 when it could
// not be painted.
int32_t LongestDarkRow(const std::string& file, const Rect& r) {
  const std::string png = file + ".png";
  if (kvtest::printer::Run(Bin("kvrender") + " --dpi 100 --page 0 --rect " + std::to_string(r.x - 300) + " " +
                           std::to_string(r.y - 300) + " " + std::to_string(r.w + 600) + " " +
                           std::to_string(r.h + 600) + " '" + file + "' '" + png + "' >/dev/null 2>&1") != 0)
    return -1;
  int32_t w = 0, h = 0;
  HDC dc = LoadPngImage(png, &w, &h);
  if (!dc) return -1;
  int32_t longest = 0;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0, run = 0; x < w; ++x) {
      const COLORREF c = gxGetPixel(dc, x, y);
      run = (c & 0xFF) < 96 && ((c >> 8) & 0xFF) < 96 && ((c >> 16) & 0xFF) < 96 ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  gxDeleteDC(dc);
  return longest;
}

// A second paragraph typed after the frame's text, then both selected.
constexpr char kSelectTwo[] = "key ctrl+end\nkey enter\ntype Side A\nkey ctrl+home\nkey ctrl+shift+end\n";

// The sample's one tab list: no stops, default 600.
constexpr char kSampleTabs[] = "00 00 58 02 ";

TEST(ParaTabsJourney, TabStopsAndABorderGivenSavedReopenedAndPainted) {
  const std::string dir = kvtest::NewTempDir("paratabs");
  kvtest::WriteFile(dir + "/summer.kvd", kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd"));
  ASSERT_EQ(Hex(Table(dir + "/summer.kvd", "tab lists", TabListSize)), kSampleTabs);
  const std::string sampleBorders = Table(dir + "/summer.kvd", "paragraph borders", BorderSize);
  ASSERT_EQ(sampleBorders.size(), 58u);

  const std::string firstDir = kvtest::NewTempDir("paratabs-first");
  const std::string first = firstDir + "/summer.kvd";
  const std::string made =
      Edit(dir, dir, std::string(kSelectTwo) + "dump\nview-command 514\nobjects\n",
           "dialog 2021: press 53; set 21 1800; set 23 2; set 24 2; press 50; set 25 300; press 48; ok\n"
           "dialog 2026: set 0 2; set 6 1; ok\n",
           first);
  ASSERT_NE(made.find("saved " + first), std::string::npos) << made;
  ASSERT_NE(made.find("text: |Summer{f} bold{f} large{f} Mix, volume two|Side A||"), std::string::npos) << made;
  // Nothing was asked: the page's edits need no question.
  EXPECT_EQ(made.find("box "), std::string::npos) << made;
  Rect frame;
  ASSERT_TRUE(CurrentRect(made, &frame)) << made;
  // A new list after the sample's: one stop, default 300; the stop a
  // right stop (kind 1) with a leader (1) at 1800 (0x0708).
  const std::string tabs = std::string(kSampleTabs) + "01 00 2C 01 01 01 08 07 ";
  EXPECT_EQ(Hex(Table(first, "tab lists", TabListSize)), tabs);
  // A new border: the sample's with a bottom line of two points (single,
  // colour 0, width 33; the widths a single line does not use as they
  // were) at bytes 16 to 23 (between, top, bottom, ...).
  std::string bordered = sampleBorders;
  bordered.replace(16, 4, std::string("\x01\x00\x21\x00", 4));
  EXPECT_EQ(Hex(Table(first, "paragraph borders", BorderSize)), Hex(sampleBorders + bordered));
  // Both paragraphs name the new list and the new border.
  const std::string dumped = Dump(first);
  EXPECT_NE(dumped.find("tabs 1 bullet 0 border 1\n"), std::string::npos) << dumped;

  // Reopened in a second process and saved: the same tables; saving that
  // once more gives the same file.
  const std::string againDir = kvtest::NewTempDir("paratabs-again");
  const std::string again = againDir + "/summer.kvd";
  const std::string reopened = Edit(dir, firstDir, "dump\n", "", again);
  ASSERT_NE(reopened.find("saved " + again), std::string::npos) << reopened;
  EXPECT_NE(reopened.find("text: |Summer{f} bold{f} large{f} Mix, volume two|Side A||"), std::string::npos)
      << reopened;
  EXPECT_EQ(Hex(Table(again, "tab lists", TabListSize)), tabs);
  EXPECT_EQ(Hex(Table(again, "paragraph borders", BorderSize)), Hex(sampleBorders + bordered));
  const std::string third = dir + "/third.kvd";
  ASSERT_NE(Edit(dir, againDir, "dump\n", "", third).find("saved " + third), std::string::npos);
  EXPECT_TRUE(kvtest::ReadFile(third) == kvtest::ReadFile(again));

  // Painted: the bottom line runs across the frame, which the shipped
  // sample does not have.
  const int32_t before = LongestDarkRow(dir + "/summer.kvd", frame), after = LongestDarkRow(again, frame);
  ASSERT_GE(before, 0);
  ASSERT_GE(after, 0);
  EXPECT_GT(after, before + 100) << before << " against " << after;
}

TEST(ParaTabsJourney, APositionPastTheFrameIsRefusedAndNothingChanges) {
  const std::string dir = kvtest::NewTempDir("paratabs-bad");
  kvtest::WriteFile(dir + "/summer.kvd", kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd"));
  const std::string outDir = kvtest::NewTempDir("paratabs-bad-out");
  const std::string out = outDir + "/summer.kvd";
  // A left indent and a stop past the frame's right edge: the stop is
  // refused with its message and the indent does not reach the text
  // either; then a kind that is none of the four.
  const std::string run = Edit(dir, dir, std::string(kSelectTwo) + "view-command 514\nview-command 514\n",
                               "dialog 2021: set 0 300; set 21 30000; ok\nbox * -> 1\n"
                               "dialog 2021: set 21 1200; set 23 7; press 50; ok\nbox * -> 1\nbox * -> 1\n",
                               out);
  ASSERT_NE(run.find("saved " + out), std::string::npos) << run;
  EXPECT_NE(run.find("\"Error\" \"Tab position must be between "), std::string::npos) << run;
  EXPECT_NE(run.find("\"Error\" \"The value must be between 1 and 4\""), std::string::npos) << run;
  EXPECT_EQ(Hex(Table(out, "tab lists", TabListSize)), kSampleTabs);
  const std::string dumped = Dump(out);
  EXPECT_NE(dumped.find("paragraph formats (1):\n   0 flags 0x0000 values 0 0 0 0 0 100"), std::string::npos)
      << dumped;
}

// The tab page used again on a reopened project: two stops and a box of
// two-point lines given and saved; reopened in a second process, the page
// shows the first stop, which Clear takes out of both paragraphs, and the
// default distance becomes 300; saved, reopened and saved twice more. The
// tab list table against bytes written from the record's layout: the
// sample's list, the first edit's list left free (count -32768) and the
// new one (one right stop with leader 2 at 2400 = 0x0960).
TEST(ParaTabsJourney, StopsClearedOnTheReopenedProjectsPage) {
  const std::string dir = kvtest::NewTempDir("paratabs-again2");
  kvtest::WriteFile(dir + "/summer.kvd", kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd"));
  const std::string firstDir = kvtest::NewTempDir("paratabs-again2-first");
  const std::string first = firstDir + "/summer.kvd";
  const std::string made =
      Edit(dir, dir, std::string(kSelectTwo) + "view-command 514\nobjects\n",
           "dialog 2021: set 21 900; set 23 3; press 50; set 21 2400; set 23 2; set 24 3; press 50; press 48; ok\n"
           "dialog 2026: set 0 0; set 6 3; ok\n",
           first);
  ASSERT_NE(made.find("saved " + first), std::string::npos) << made;
  Rect frame;
  ASSERT_TRUE(CurrentRect(made, &frame)) << made;
  EXPECT_EQ(Hex(Table(first, "tab lists", TabListSize)),
            std::string(kSampleTabs) + "02 00 58 02 02 00 84 03 01 02 60 09 ");

  const std::string secondDir = kvtest::NewTempDir("paratabs-again2-second");
  const std::string second = secondDir + "/summer.kvd";
  const std::string edited = Edit(dir, firstDir, "key ctrl+home\nkey ctrl+shift+end\nview-command 514\ndump\n",
                                  "dialog 2021: press 51; set 25 300; ok\n", second);
  ASSERT_NE(edited.find("saved " + second), std::string::npos) << edited;
  EXPECT_EQ(edited.find("box "), std::string::npos) << edited;
  const std::string tabs = std::string(kSampleTabs) + "00 80 58 02 01 00 2C 01 01 02 60 09 ";
  EXPECT_EQ(Hex(Table(second, "tab lists", TabListSize)), tabs);
  EXPECT_NE(Dump(second).find("tabs 2 bullet 0 border 1\n"), std::string::npos) << Dump(second);

  const std::string thirdDir = kvtest::NewTempDir("paratabs-again2-third");
  const std::string third = thirdDir + "/summer.kvd";
  ASSERT_NE(Edit(dir, secondDir, "dump\n", "", third).find("saved " + third), std::string::npos);
  EXPECT_EQ(Hex(Table(third, "tab lists", TabListSize)), tabs);
  EXPECT_EQ(Table(third, "paragraph borders", BorderSize), Table(second, "paragraph borders", BorderSize));
  const std::string fourth = dir + "/fourth.kvd";
  ASSERT_NE(Edit(dir, thirdDir, "dump\n", "", fourth).find("saved " + fourth), std::string::npos);
  EXPECT_TRUE(kvtest::ReadFile(fourth) == kvtest::ReadFile(third));

  // Painted: the box's top and bottom lines run across the frame.
  const int32_t before = LongestDarkRow(dir + "/summer.kvd", frame), after = LongestDarkRow(third, frame);
  ASSERT_GE(before, 0);
  ASSERT_GE(after, 0);
  EXPECT_GT(after, before + 100) << before << " against " << after;
}

}  // namespace
