// The strip's fill and line controls as a user runs them on the sample
// project: a text frame clicked with the pointer tool is filled in colour
// 0, saved; opened, its fill taken off and a thick line of the widest
// preset put round it, saved; opened and saved again. The renderer paints
// the filled frame dark all over, the lined one dark along its edges only,
// and the last two saves alike. A choice outside the lists is refused.
#include <gtest/gtest.h>

#include <string>

#include "gxwin/gdi.h"
#include "kvtest.h"
#include "pngread.h"
#include "printer_tools.h"

namespace {

std::string Bin(const std::string& name) { return std::string(KV_BIN_DIR) + "/" + name; }

// The sample's first text frame: 2400 x 1200 at (8200, 7200), rendered at
// 100 dpi (12 units a pixel) as 200 x 100 pixels.
struct Look {
  bool ok = false;
  int dark = 0;    // all dark pixels
  int edge = 0;    // dark pixels in the outer 8 pixels all round
  int middle = 0;  // dark pixels of the middle band (rows 40-60, columns 60-140)
};

Look Paint(const std::string& file) {
  Look look;
  const std::string png = file + ".png";
  const std::string command = Bin("kvrender") + " --dpi 100 --page 0 --rect 8200 7200 2400 1200 '" + file + "' '" +
                              png + "' >/dev/null 2>&1";
  if (kvtest::printer::Run(command) != 0) return look;
  int32_t w = 0, h = 0;
  HDC dc = LoadPngImage(png, &w, &h);
  if (!dc) return look;
  look.ok = w >= 200 && h >= 100;
  for (int32_t y = 0; y < 100 && y < h; ++y)
    for (int32_t x = 0; x < 200 && x < w; ++x) {
      const COLORREF c = gxGetPixel(dc, x, y);
      if ((c & 0xFF) >= 128 || ((c >> 8) & 0xFF) >= 128 || ((c >> 16) & 0xFF) >= 128) continue;
      ++look.dark;
      if (x < 8 || x >= 192 || y < 8 || y >= 92) ++look.edge;
      if (y >= 40 && y < 60 && x >= 60 && x < 140) ++look.middle;
    }
  gxDeleteDC(dc);
  return look;
}

std::string Edit(const std::string& dir, const std::string& in, const std::string& script, const std::string& out) {
  kvtest::WriteFile(dir + "/script.txt", script);
  return kvtest::printer::Output(Bin("kvedit") + " '" + in + "' '" + dir + "/script.txt'" +
                                 (out.empty() ? "" : " '" + out + "'") + " 2>&1");
}

TEST(ObjectLinesJourney, FillThenAThickLineThroughThreeSaves) {
  const std::string dir = kvtest::NewTempDir("objlines");
  const std::string sample = dir + "/summer.kvd";
  kvtest::WriteFile(sample, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd"));
  const std::string a = dir + "/a.kvd", b = dir + "/b.kvd", c = dir + "/c.kvd";
  const std::string select = "tool 5\nobj-click 8300 7300\n";
  const std::string first = Edit(dir, sample, select + "fill 0\nobjects\n", a);
  EXPECT_NE(first.find("text frame 8200 7200 2400 1200 sel"), std::string::npos) << first;
  EXPECT_NE(first.find("saved " + a), std::string::npos) << first;
  const std::string second = Edit(dir, a, select + "fill -3\nline-colour 0\nline-width 7\n", b);
  EXPECT_EQ(second.find("refused"), std::string::npos) << second;
  const std::string third = Edit(dir, b, "objects\n", c);
  EXPECT_NE(third.find("saved " + c), std::string::npos) << third;

  const Look shipped = Paint(sample), filled = Paint(a), lined = Paint(b), again = Paint(c);
  ASSERT_TRUE(shipped.ok && filled.ok && lined.ok && again.ok);
  // Filled: dark nearly everywhere, the middle band included.
  EXPECT_GT(filled.dark, 200 * 100 * 9 / 10) << shipped.dark << " " << filled.dark;
  EXPECT_EQ(filled.middle, 80 * 20);
  // Lined: a line of 200 units (about 16 pixels) all round, the middle as
  // shipped (the frame's text moved inward with the line).
  EXPECT_GT(lined.edge, (200 * 100 - 184 * 84) * 9 / 10) << shipped.edge << " " << lined.edge;
  EXPECT_LT(lined.middle, 80 * 20 / 2);
  EXPECT_EQ(lined.dark, again.dark);
  EXPECT_EQ(lined.edge, again.edge);
}

TEST(ObjectLinesJourney, ChoicesOutsideTheListsAreRefused) {
  const std::string dir = kvtest::NewTempDir("objlines_bad");
  const std::string sample = dir + "/summer.kvd";
  kvtest::WriteFile(sample, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd"));
  const std::string out = Edit(dir, sample,
                               "tool 5\nobj-click 8300 7300\nline-width 8\nline-style 5\nline-colour 300\n"
                               "fill -2\n",
                               dir + "/a.kvd");
  for (const char* word : {"line-width refused", "line-style refused", "line-colour refused", "fill refused"})
    EXPECT_NE(out.find(word), std::string::npos) << word << "\n" << out;
  const Look shipped = Paint(sample), after = Paint(dir + "/a.kvd");
  ASSERT_TRUE(shipped.ok && after.ok);
  EXPECT_EQ(shipped.dark, after.dark);
}

}  // namespace
