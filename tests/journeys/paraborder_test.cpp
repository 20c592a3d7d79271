// A paragraph border as a user gives one on the sample project: the
// Paragraph dialog opened from the design view's menu on the first frame's
// paragraph, its Borders button (a box of single one-point lines, inset on
// both sides, with distances) and its Shades button (a yellow fill), the
// dialog confirmed and the project saved; reopened in a second process and
// saved again; painted by kvrender. The stored border is checked against
// bytes built here from the record's layout (58 bytes: five lines of a
// kind byte, a colour byte and three u16 widths, the u16 kept word, four
// u16 distances, the six-byte shade, the extent byte and the flag byte).
// Then values past their ranges given by a script: the border dialog
// refuses them with its range message, the Lines dialog holds a width to
// its limit, and the project still opens and paints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "gxwin/gdi.h"
#include "kvtest.h"
#include "pngread.h"
#include "printer_tools.h"

namespace {

std::string Bin(const std::string& name) { return std::string(KV_BIN_DIR) + "/" + name; }

// kvedit on "summer.kvd" of folder `from`, saved as `saved`.
std::string Edit(const std::string& dir, const std::string& from, const std::string& script,
                 const std::string& answers, const std::string& saved) {
  kvtest::WriteFile(dir + "/edit.txt", script);
  kvtest::WriteFile(dir + "/answers.txt", answers);
  return kvtest::printer::Output("cd '" + from + "' && GX_SCRIPT='" + dir + "/answers.txt' " + Bin("kvedit") +
                                 " summer.kvd '" + dir + "/edit.txt' '" + saved + "' --frame 1");
}

std::string Dump(const std::string& file) { return kvtest::printer::Output(Bin("kvddump") + " '" + file + "'"); }

// The stored paragraph border table: the body slot of type 8 gives the
// entry count and the file offset of the array.
std::string BorderTable(const std::string& file) {
  std::istringstream lines(Dump(file));
  for (std::string line; std::getline(lines, line);) {
    if (line.find("type  8 paragraph borders") == std::string::npos) continue;
    std::istringstream in(line.substr(line.find("length")));
    std::string word;
    size_t count = 0, offset = 0;
    in >> word >> count >> word >> offset;
    const std::string bytes = kvtest::ReadFile(file);
    if (offset + count * 58 > bytes.size()) return {};
    return bytes.substr(offset, count * 58);
  }
  return {};
}

void Put8(std::string* s, uint32_t v) { s->push_back(static_cast<char>(v & 0xFF)); }
void Put16(std::string* s, uint32_t v) {
  Put8(s, v);
  Put8(s, v >> 8);
}
struct Line {
  uint8_t kind, colour;
  uint16_t w0, w1, w2;
};
void PutLine(std::string* s, const Line& l) {
  Put8(s, l.kind);
  Put8(s, l.colour);
  for (uint16_t w : {l.w0, l.w1, l.w2}) Put16(s, w);
}
// One border entry: between, top, bottom, left, right; the kept word;
// distances left, top, right, bottom; the shade (a byte left as it is,
// kind, two values, two colours; a solid shade read from a file keeps
// value 0 and colour 0 second); the extent; the flags.
std::string Entry(const Line& between, const Line (&sides)[4], const uint16_t (&distances)[4], uint8_t shadeKind,
                  uint8_t colour1, uint8_t colour2, uint8_t extent) {
  std::string s;
  PutLine(&s, between);
  for (const Line& l : sides) PutLine(&s, l);
  Put16(&s, 0);
  for (uint16_t d : distances) Put16(&s, d);
  const uint32_t value2 = colour2 == 0 && shadeKind == 1 ? 0u : 100u;
  for (uint32_t b : {0u, uint32_t{shadeKind}, 100u, value2, uint32_t{colour1}, uint32_t{colour2}}) Put8(&s, b);
  Put8(&s, extent);
  Put8(&s, 0);
  return s;
}

std::string Hex(const std::string& s) {
  std::string out;
  char b[4];
  for (unsigned char c : s) {
    std::snprintf(b, sizeof b, "%02X ", c);
    out += b;
  }
  return out;
}

// The sample's border 0: no lines (widths 17, 33, 50), distances 50,
// shade none, extent 2.
const Line kNone{0, 0, 17, 33, 50};
const std::string kPlain = Entry(kNone, {kNone, kNone, kNone, kNone}, {50, 50, 50, 50}, 0, 0, 7, 2);

// The frame's rectangle, from an "objects" dump ("current N", then its
// line "obj N TYPE x y w h").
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

// The frame's rectangle (grown by a quarter inch on every side) of page 0
// painted at 100 dpi.
std::string Render(const std::string& file, const Rect& r) {
  const std::string png = file + ".png";
  const std::string command = Bin("kvrender") + " --dpi 100 --page 0 --rect " + std::to_string(r.x - 300) + " " +
                              std::to_string(r.y - 300) + " " + std::to_string(r.w + 600) + " " +
                              std::to_string(r.h + 600) + " '" + file + "' '" + png + "' >/dev/null 2>&1";
  if (kvtest::printer::Run(command) != 0) return {};
  return png;
}

// What a render shows: the pixels of the shade's yellow, and the longest
// run of dark pixels along one row (a border line).
struct Seen {
  int32_t yellow = -1, longestAcross = 0;
  // The leftmost dark pixel of the rows that hold yellow (text on the
  // shade), apart from rows a border line crosses; -1 none.
  int32_t textLeftOnShade = -1;
  // The leftmost dark pixel of the whole render.
  int32_t darkLeft = -1;
  // The longest dark vertical run in the columns near the left and the
  // right end of the shade (the box's side lines), and the shade's height.
  int32_t leftSide = 0, rightSide = 0, shadeHeight = 0;
};
Seen Look(const std::string& png) {
  Seen seen;
  int32_t w = 0, h = 0;
  HDC dc = LoadPngImage(png, &w, &h);
  if (!dc) return seen;
  seen.yellow = 0;
  const auto dark = [&](int32_t x, int32_t y) {
    const COLORREF c = gxGetPixel(dc, x, y);
    return (c & 0xFF) < 96 && ((c >> 8) & 0xFF) < 96 && ((c >> 16) & 0xFF) < 96;
  };
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const COLORREF c = gxGetPixel(dc, x, y);
      if ((c & 0xFF) > 200 && ((c >> 8) & 0xFF) > 200 && ((c >> 16) & 0xFF) < 60) ++seen.yellow;
    }
  // The shade's bounds, then the side lines beside its two ends: a line
  // is drawn inside the box it belongs to, so it stands at the shade's
  // edge.
  int32_t minX = w, maxX = -1, minY = h, maxY = -1;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const COLORREF c = gxGetPixel(dc, x, y);
      if ((c & 0xFF) > 200 && ((c >> 8) & 0xFF) > 200 && ((c >> 16) & 0xFF) < 60) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
    }
  if (maxX >= 0) {
    seen.shadeHeight = maxY - minY + 1;
    const auto longestDown = [&](int32_t from, int32_t to) {
      int32_t longest = 0;
      for (int32_t x = std::max(from, 0); x <= std::min(to, w - 1); ++x)
        for (int32_t y = 0, run = 0; y < h; ++y) {
          run = dark(x, y) ? run + 1 : 0;
          longest = std::max(longest, run);
        }
      return longest;
    };
    seen.leftSide = longestDown(minX - 4, minX + 4);
    seen.rightSide = longestDown(maxX - 4, maxX + 4);
  }
  for (int32_t y = 0; y < h; ++y) {
    int32_t longest = 0, yellowHere = 0, left = -1, textLeft = -1;
    for (int32_t x = 0, run = 0; x < w; ++x) {
      run = dark(x, y) ? run + 1 : 0;
      longest = std::max(longest, run);
      const COLORREF c = gxGetPixel(dc, x, y);
      if ((c & 0xFF) > 200 && ((c >> 8) & 0xFF) > 200 && ((c >> 16) & 0xFF) < 60) ++yellowHere;
      if (run && left < 0) left = x;
      // On the shade, text begins right of the box's left line.
      if (run && textLeft < 0 && (maxX < 0 || x > minX + 4)) textLeft = x;
    }
    seen.longestAcross = std::max(seen.longestAcross, longest);
    if (left >= 0 && (seen.darkLeft < 0 || left < seen.darkLeft)) seen.darkLeft = left;
    if (yellowHere && longest < 100 && textLeft >= 0 &&
        (seen.textLeftOnShade < 0 || textLeft < seen.textLeftOnShade))
      seen.textLeftOnShade = textLeft;
  }
  gxDeleteDC(dc);
  return seen;
}

TEST(ParaBorderJourney, ABorderAndShadeGivenSavedReopenedAndPainted) {
  const std::string dir = kvtest::NewTempDir("paraborder");
  kvtest::WriteFile(dir + "/summer.kvd", kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd"));
  ASSERT_EQ(Hex(BorderTable(dir + "/summer.kvd")), Hex(kPlain));

  // Given in one opening of the Paragraph dialog.
  const std::string firstDir = kvtest::NewTempDir("paraborder-first");
  const std::string first = firstDir + "/summer.kvd";
  const std::string made = Edit(dir, dir, "view-command 514\nobjects\n",
                                "dialog 2021: press 48; press 49; ok\n"
                                "dialog 2026: set 5 1; set 17 1; set 13 30; set 14 60; set 15 90; set 16 120; ok\n"
                                "dialog 2031: set 0 6; ok\n",
                                first);
  ASSERT_NE(made.find("saved " + first), std::string::npos) << made;
  Rect frame;
  ASSERT_TRUE(CurrentRect(made, &frame)) << made;
  // A new entry after the sample's: four black single lines of 17 (the
  // widths a new line does not use are the defaults 33 and 50), the
  // distances as entered, a solid yellow shade (both values 100, the
  // second colour the sample's 7), extent 2 (inset).
  const Line single{1, 0, 17, 33, 50};
  const std::string boxed =
      Entry(kNone, {single, single, single, single}, {30, 60, 90, 120}, 1, 6, 7, 2);
  EXPECT_EQ(Hex(BorderTable(first)), Hex(kPlain + boxed));
  // The same entry written out byte by byte: the between line (none,
  // 17/33/50), top, bottom, left, right (single, colour 0, 17/33/50), the
  // kept word, distances 30, 60, 90, 120, the shade (0, solid, 100, 100,
  // colours 6 and 7), extent 2, flags 0.
  const std::string stored = BorderTable(first);
  ASSERT_EQ(stored.size(), 2u * 58);
  EXPECT_EQ(Hex(stored.substr(58)),
            "00 00 11 00 21 00 32 00 "
            "01 00 11 00 21 00 32 00 01 00 11 00 21 00 32 00 "
            "01 00 11 00 21 00 32 00 01 00 11 00 21 00 32 00 "
            "00 00 1E 00 3C 00 5A 00 78 00 "
            "00 01 64 64 06 07 02 00 ");
  // Read back, a solid shade's second value and second colour become 0.
  const std::string boxedRead =
      Entry(kNone, {single, single, single, single}, {30, 60, 90, 120}, 1, 6, 0, 2);
  // The paragraph format names it.
  EXPECT_NE(Dump(first).find(" border 1\n"), std::string::npos) << Dump(first);

  // Reopened in a second process and saved: the same border, and saving
  // that once more gives the same file.
  const std::string againDir = kvtest::NewTempDir("paraborder-again");
  const std::string again = againDir + "/summer.kvd";
  const std::string reopened = Edit(dir, firstDir, "dump\n", "", again);
  ASSERT_NE(reopened.find("saved " + again), std::string::npos) << reopened;
  EXPECT_EQ(Hex(BorderTable(again)), Hex(kPlain + boxedRead));
  const std::string third = dir + "/third.kvd";
  const std::string saved3 = Edit(dir, againDir, "dump\n", "", third);
  ASSERT_NE(saved3.find("saved " + third), std::string::npos) << saved3;
  EXPECT_TRUE(kvtest::ReadFile(third) == kvtest::ReadFile(again));

  // Painted: the yellow shade and the box's top and bottom lines across
  // the frame, which the rich test document does not have.
  const std::string shipped = Render(dir + "/summer.kvd", frame), bordered = Render(again, frame);
  ASSERT_FALSE(shipped.empty());
  ASSERT_FALSE(bordered.empty());
  const Seen before = Look(shipped), after = Look(bordered);
  EXPECT_EQ(before.yellow, 0);
  EXPECT_GT(after.yellow, 2000);
  EXPECT_GT(after.longestAcross, before.longestAcross + 100);
  // The text is painted over the shade, where the sample has it.
  EXPECT_GE(after.textLeftOnShade, 0);
  EXPECT_LE(std::abs(after.textLeftOnShade - before.darkLeft), 3)
      << after.textLeftOnShade << " against " << before.darkLeft;
  // The box's left and right lines stand beside the text, outside the
  // text area, down the whole shade.
  EXPECT_GE(after.leftSide, after.shadeHeight - 2) << "shade " << after.shadeHeight;
  EXPECT_GE(after.rightSide, after.shadeHeight - 2) << "shade " << after.shadeHeight;
}

TEST(ParaBorderJourney, ValuesPastTheirLimitsAreRefusedOrHeld) {
  const std::string dir = kvtest::NewTempDir("paraborder-bad");
  kvtest::WriteFile(dir + "/summer.kvd", kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd"));
  const std::string outDir = kvtest::NewTempDir("paraborder-bad-out");
  const std::string out = outDir + "/summer.kvd";
  // A distance past its limit, another below 0, an extent past the list:
  // the border dialog refuses them with the range message, and the
  // Paragraph dialog's OK then changes no border. The second opening
  // types a top-line width past its limit in the Lines dialog, which holds
  // it to the limit.
  kvtest::WriteFile(dir + "/edit.txt", "view-command 514\nview-command 514\nobjects\n");
  kvtest::WriteFile(dir + "/answers.txt",
                    "dialog 2021: press 48; ok\n"
                    "dialog 2026: set 5 1; set 13 40000; set 14 -5; set 17 9; ok\n"
                    "box * -> 1\n"
                    "dialog 2021: press 48; ok\n"
                    "dialog 2026: set 0 1; press 18; ok\n"
                    "dialog 2027: set 12 1; set 0 40000; ok\n");
  const std::string run = kvtest::printer::Output("cd '" + dir + "' && GX_TRACE=1 GX_SCRIPT='" + dir +
                                                  "/answers.txt' " + Bin("kvedit") + " summer.kvd '" + dir +
                                                  "/edit.txt' '" + out + "' --frame 1 2>&1");
  ASSERT_NE(run.find("saved " + out), std::string::npos) << run;
  EXPECT_NE(run.find("\"Error\" \"The value must be between 0 and 32767\""), std::string::npos) << run;
  Rect frame;
  ASSERT_TRUE(CurrentRect(run, &frame)) << run;
  const std::string table = BorderTable(out);
  ASSERT_EQ(table.size(), 2u * 58) << Dump(out);
  EXPECT_EQ(Hex(table.substr(0, 58)), Hex(kPlain));
  const std::string entry = table.substr(58);
  // Top line: single, width 32767; the other lines none.
  EXPECT_EQ(static_cast<uint8_t>(entry[8]), 1);
  EXPECT_EQ(Hex(entry.substr(10, 2)), "FF 7F ");
  for (int32_t line : {0, 2, 3, 4}) EXPECT_EQ(static_cast<uint8_t>(entry[8 * line]), 0) << line;
  // Distances and extent as the paragraph had them: nothing of the
  // refused opening reached the document.
  EXPECT_EQ(Hex(entry.substr(42, 8)), "32 00 32 00 32 00 32 00 ");
  EXPECT_EQ(static_cast<uint8_t>(entry[56]), 2);
  // It opens again and paints.
  const std::string again = dir + "/again.kvd";
  ASSERT_NE(Edit(dir, outDir, "dump\n", "", again).find("saved " + again), std::string::npos);
  EXPECT_FALSE(Render(again, frame).empty());
}

}  // namespace
