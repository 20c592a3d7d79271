// A circular text as a user makes one on the sample project: a ring added
// over a free square of the page, saved; clicked on its text with the
// pointer tool and given 16 points in the size box, saved; opened and
// saved again, opened once more. The renderer paints the glyphs along the
// top of the ring and nothing in its hole or along its bottom; the larger
// size covers more; the two later saves paint alike. Bad script lines and
// a size the box refuses leave the project as it was.
#include <gtest/gtest.h>

#include <cmath>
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

// The ring: 3600 units square at (1000, 1000), rendered at 100 dpi (12
// units a pixel) as 300 x 300 pixels. Its centre is pixel (150, 150), its
// outer radius 150 pixels and its inner radius (inside diameter 3600 -
// 3 x 180) 127.5 pixels.
constexpr int kX = 1000, kY = 1000, kSide = 3600;

struct Look {
  bool ok = false;
  int top = 0;     // dark pixels in the band along the top of the ring
  int bottom = 0;  // along its bottom
  int hole = 0;    // inside the inner circle (less a pixel of rounding)
  int deep = 0;    // well inside it (r < 110 pixels)
  int all = 0;
};

Look Paint(const std::string& file) {
  Look look;
  const std::string png = file + ".png";
  const std::string command = Bin("kvrender") + " --dpi 100 --page 0 --rect " + std::to_string(kX) + " " +
                              std::to_string(kY) + " " + std::to_string(kSide) + " " + std::to_string(kSide) +
                              " '" + file + "' '" + png + "' >/dev/null 2>&1";
  if (kvtest::printer::Run(command) != 0) return look;
  int32_t w = 0, h = 0;
  HDC dc = LoadPngImage(png, &w, &h);
  if (!dc) return look;
  look.ok = w >= 300 && h >= 300;
  for (int32_t y = 0; y < 300 && y < h; ++y)
    for (int32_t x = 0; x < 300 && x < w; ++x) {
      const COLORREF c = gxGetPixel(dc, x, y);
      if ((c & 0xFF) >= 128 || ((c >> 8) & 0xFF) >= 128 || ((c >> 16) & 0xFF) >= 128) continue;
      ++look.all;
      const double r = std::hypot(x + 0.5 - 150, y + 0.5 - 150);
      if (r < 126) ++look.hole;
      if (r < 110) ++look.deep;
      if (y < 60) ++look.top;
      if (y > 240) ++look.bottom;
    }
  gxDeleteDC(dc);
  return look;
}

std::string Edit(const std::string& dir, const std::string& in, const std::string& script, const std::string& out) {
  kvtest::WriteFile(dir + "/script.txt", script);
  return kvtest::printer::Output(Bin("kvedit") + " '" + in + "' '" + dir + "/script.txt'" +
                                 (out.empty() ? "" : " '" + out + "'") + " 2>&1");
}

TEST(CircularTextJourney, AddedSizedThroughTheStripAndSavedTwice) {
  const std::string dir = kvtest::NewTempDir("circtext");
  const std::string sample = dir + "/summer.kvd";
  kvtest::WriteFile(sample, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd"));
  const std::string a = dir + "/a.kvd", b = dir + "/b.kvd", c = dir + "/c.kvd";

  const std::string first = Edit(dir, sample, "circ-add 1000 1000 3600 3600\nobjects\n", a);
  EXPECT_NE(first.find("circular text 1000 1000 3600 3600 sel"), std::string::npos) << first;
  EXPECT_NE(first.find("saved " + a), std::string::npos) << first;

  // A click on the text at the top of the ring selects it; the size box
  // then changes its format.
  const std::string second = Edit(dir, a, "tool 5\nobj-click 2800 1100\nsize 16\nobjects\n", b);
  EXPECT_NE(second.find("circular text 1000 1000 3600 3600 sel"), std::string::npos) << second;
  EXPECT_NE(second.find("saved " + b), std::string::npos) << second;
  const std::string third = Edit(dir, b, "objects\n", c);
  const std::string fourth = Edit(dir, c, "objects\n", "");
  EXPECT_EQ(Lines(third, "obj "), Lines(fourth, "obj ")) << third << fourth;
  EXPECT_NE(third.find("circular text 1000 1000 3600 3600"), std::string::npos) << third;

  const Look shipped = Paint(sample), made = Paint(a), sized = Paint(b), again = Paint(c);
  ASSERT_TRUE(shipped.ok && made.ok && sized.ok && again.ok);
  // The sample has nothing there.
  EXPECT_EQ(shipped.all, 0);
  // "Sample" at 180 units hangs from the top of the ring: ink there only.
  EXPECT_GT(made.top, 100);
  EXPECT_EQ(made.bottom, 0);
  EXPECT_EQ(made.hole, 0);
  EXPECT_EQ(made.all, made.top);
  // At 16 points (267 units) the glyphs cover clearly more; their baseline
  // still lies outside the inner circle (only the descender of "p" may dip
  // past it), and nothing reaches deep into the hole.
  EXPECT_GT(sized.all, made.all * 3 / 2) << made.all << " " << sized.all;
  EXPECT_EQ(sized.deep, 0);
  EXPECT_EQ(sized.bottom, 0);
  EXPECT_EQ(sized.all, again.all);
  EXPECT_EQ(sized.top, again.top);
}

TEST(CircularTextJourney, BadLinesAndRefusedSizesChangeNothing) {
  const std::string dir = kvtest::NewTempDir("circtext_bad");
  const std::string sample = dir + "/summer.kvd";
  kvtest::WriteFile(sample, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd"));
  struct Case {
    const char* line;
    const char* error;
  } cases[] = {
      {"circ-add 1000 1000 0 3600", "usage: circ-add"},
      {"circ-add 1000 1000 3600", "usage: circ-add"},
      {"circ-add 1000 1000 3600 3600 36000 0", "start 0 to 35999"},
      {"circ-add 1000 1000 3600 3600 0 99", "flags 0 to 15"},
  };
  for (const Case& k : cases) {
    const std::string out = Edit(dir, sample, std::string(k.line) + "\n", dir + "/x.kvd");
    EXPECT_NE(out.find(k.error), std::string::npos) << k.line << "\n" << out;
    EXPECT_EQ(out.find("saved"), std::string::npos) << k.line;
    EXPECT_EQ(out.find("circular text 1000"), std::string::npos) << k.line;
  }
  // Sizes the box refuses: message 2089 each time, the ring as it was.
  const std::string a = dir + "/a.kvd", b = dir + "/b.kvd";
  Edit(dir, sample, "circ-add 1000 1000 3600 3600\n", a);
  const std::string out = kvtest::printer::Output(
      "GX_TRACE=1 " + Bin("kvedit") + " '" + a + "' '" + [&] {
        kvtest::WriteFile(dir + "/sizes.txt", "tool 5\nobj-click 2800 1100\nsize 0\nsize 1000\nsize -5\n");
        return dir + "/sizes.txt";
      }() + "' '" + b + "' 2>&1");
  EXPECT_EQ(Lines(out, "gx: box 2089 ").size(), 3u) << out;
  const Look before = Paint(a), after = Paint(b);
  ASSERT_TRUE(before.ok && after.ok);
  EXPECT_GT(before.all, 0);
  EXPECT_EQ(before.all, after.all);
  EXPECT_EQ(before.top, after.top);
}

}  // namespace
