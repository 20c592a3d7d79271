// Journey: the transparent colour of a picture chosen with its tool, as a
// user does it through kvedit on the sample project: a red picture placed
// with the picture tool (its file given in the Open Picture dialog), the
// transparency tool picked with its command, then a click into the
// picture. The red becomes transparent: the painted page shows no red
// left, and the tool goes back to the one used before. A click beside the
// picture changes nothing and keeps the tool.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "kvpictures.h"
#include "kvtest.h"
#include "pngalpha.h"

namespace {

std::string Bin(const std::string& name) { return std::string(KV_BIN_DIR) + "/" + name; }

// The tools of the "view tool T ..." lines of a run, in order.
std::vector<int> Tools(const std::string& out) {
  std::vector<int> tools;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line))
    if (line.rfind("view tool ", 0) == 0) tools.push_back(std::atoi(line.c_str() + 10));
  return tools;
}

// Pixels of the painted page that are pure red.
size_t RedPixels(const std::string& png) {
  RgbaImage image;
  if (!ReadPngRgba(png, &image)) return 0;
  size_t n = 0;
  for (int32_t y = 0; y < image.height; ++y)
    for (int32_t x = 0; x < image.width; ++x) n += image.Rgb(x, y) == 0xFF0000 ? 1 : 0;
  return n;
}

TEST(TransparentPickJourney, AClickIntoThePictureMakesItsColourTransparent) {
  struct Case {
    const char* what;
    const char* click;  // the line after the tool is picked ("" none)
    bool picked;
    std::vector<int> tools;  // after the tool command, after the click
  } cases[] = {
      {"tool picked, no click", "", false, {21}},
      {"a click into the picture", "view-click 9000 11700\n", true, {21, 1}},
      {"a click beside the picture", "view-click 11400 11700\n", false, {21, 21}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = kvtest::NewTempDir("transparentpick");
    ASSERT_TRUE(kvtest::WriteFile(dir + "/summer.kvd",
                                  kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd")));
    ASSERT_TRUE(kvtest::WriteFile(dir + "/red.png", kvtest::MakePng(40, 20, [](uint32_t, uint32_t) {
                                    return 0xFFFF0000u;
                                  })));
    kvtest::WriteFile(dir + "/answers.txt", "dialog 2117: text 0 " + dir + "/red.png; ok\n");
    kvtest::WriteFile(dir + "/edit.txt", std::string("view-command 546\nview-drag 8400 11400 9600 12000\n"
                                                     "view-command 3686\nview-state\n") +
                                             c.click + (c.click[0] ? "view-state\n" : ""));
    const int status = std::system(("cd '" + dir + "' && GX_TRACE=1 GX_SCRIPT=answers.txt timeout 300 " +
                                    Bin("kvedit") + " summer.kvd edit.txt --frame 21 --png page.png >out.txt 2>&1")
                                       .c_str());
    const std::string out = kvtest::ReadFile(dir + "/out.txt");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_EQ(Tools(out), c.tools) << out;
    const size_t red = RedPixels(dir + "/page.png");
    // The picture covers 100 x 50 pixels of the page at 100 dpi.
    if (c.picked) EXPECT_EQ(red, 0u) << out;
    else EXPECT_GT(red, 4000u) << out;
  }
}

}  // namespace
