// The edge of a disc label whose design is clipped to the label's
// rectangle: the sample's discs have a red background and a stock that
// clips designs to the rectangle and masks the corners outside the disc
// white. Printed to a PDF file (read back with pdftoppm) and rendered by
// kvrender, the rectangle's edges away from the disc are white: no line of
// the background shows where the clip and the white mask meet.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "doc/document.h"
#include "kvtest.h"
#include "render.h"
#include "stocks/layoutgeom.h"

extern char** environ;
extern const GXRESTABLE gxres_kvl;

namespace {

int RunArgs(const std::vector<std::string>& args, const std::string& errors) {
  std::vector<std::string> all = args;
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 1, (errors + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A binary PPM (P6) as pdftoppm writes it; pixels as 0x00BBGGRR.
struct Ppm {
  int width = 0, height = 0;
  std::string rgb;
  uint32_t At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFF;
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    const auto c = [&](size_t k) { return static_cast<uint32_t>(static_cast<uint8_t>(rgb[i + k])); };
    return c(0) | (c(1) << 8) | (c(2) << 16);
  }
};

Ppm ReadPpm(const std::string& path) {
  Ppm im;
  const std::string b = kvtest::ReadFile(path);
  int maxval = 0, used = 0;
  if (std::sscanf(b.c_str(), "P6 %d %d %d%n", &im.width, &im.height, &maxval, &used) != 3 || maxval != 255)
    return Ppm{};
  const size_t at = static_cast<size_t>(used) + 1;
  if (b.size() < at + static_cast<size_t>(im.width) * im.height * 3) return Ppm{};
  im.rgb = b.substr(at, static_cast<size_t>(im.width) * im.height * 3);
  return im;
}

// White paper: the seam is one pixel wide and lets a third or more of the
// background's red through (green and blue near 166 of 255), so every
// channel must stay above 235.
bool White(uint32_t c) { return (c & 0xFF) > 235 && ((c >> 8) & 0xFF) > 235 && ((c >> 16) & 0xFF) > 235; }
bool Red(uint32_t c) { return (c & 0xFF) > 200 && ((c >> 8) & 0xFF) < 60 && ((c >> 16) & 0xFF) < 60; }

// The pixels along a label rectangle's four edges that lie outside the
// disc inscribed in it: from each corner a quarter of the edge, in the
// pixel row (or column) the edge falls in and the one on either side.
std::vector<POINT> EdgePixels(const RECT& r, int dpi) {
  const auto px = [dpi](int32_t v) { return static_cast<int>(std::floor(double(v) * dpi / 1200)); };
  const int l = px(r.left), t = px(r.top), rt = px(r.right), b = px(r.bottom);
  const int qw = (rt - l) / 4, qh = (b - t) / 4;
  std::vector<POINT> out;
  for (int d = -1; d <= 1; ++d) {
    for (int x = l + 2; x < l + qw; ++x) out.push_back({x, t + d}), out.push_back({x, b + d});
    for (int x = rt - qw; x < rt - 1; ++x) out.push_back({x, t + d}), out.push_back({x, b + d});
    for (int y = t + 2; y < t + qh; ++y) out.push_back({l + d, y}), out.push_back({rt + d, y});
    for (int y = b - qh; y < b - 1; ++y) out.push_back({l + d, y}), out.push_back({rt + d, y});
  }
  return out;
}

class DiscEdgeJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("discedge");
    sample_ = std::filesystem::canonical(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd").string();
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
  }
  std::string dir_, sample_;
};

TEST_F(DiscEdgeJourney, TheRectangleEdgeOfAClippedDiscShowsNoBackgroundInPrintOrRender) {
  const std::string pdf = dir_ + "/summer.pdf";
  const std::string control = dir_ + "/control.xml";
  ASSERT_TRUE(kvtest::WriteFile(control, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Korvaline-Control><Filename>" +
                                             sample_ + "</Filename><Print><ToFile>" + pdf +
                                             "</ToFile><HidePrintingDialog/></Print></Korvaline-Control>\n"));
  ASSERT_EQ(RunArgs({std::string(KV_BIN_DIR) + "/kvl", "-@:" + control}, dir_ + "/kvl.err"), 0)
      << kvtest::ReadFile(dir_ + "/kvl.err");

  std::string error;
  kvrender::Loaded* loaded = kvrender::LoadDocument(sample_, false, &error);
  ASSERT_NE(loaded, nullptr) << error;
  LAYOUTSETSTR* set = kvrender::Document(loaded)->layoutSet;
  ASSERT_NE(set, nullptr);
  ASSERT_NE(stkBlockFlags(set, 0, 0) & 0x2000, 0) << "the sample's first block is a disc";
  std::vector<RECT> discs;
  for (int32_t k = 0; k < stkBlockLabelCount(set, 0, 0); ++k) {
    RECT r{};
    int32_t angle = 0;
    ASSERT_TRUE(stkLabelRect(set, 0, k, 1, 0, &r, &angle, 0));
    ASSERT_EQ(angle, 0);
    discs.push_back(r);
  }
  ASSERT_FALSE(discs.empty());

  // Resolutions at which the sample's label edges fall inside a pixel.
  for (const int dpi : {75, 100}) {
    SCOPED_TRACE("dpi " + std::to_string(dpi));
    const std::string stem = dir_ + "/page" + std::to_string(dpi);
    ASSERT_EQ(RunArgs({"pdftoppm", "-r", std::to_string(dpi), "-f", "1", "-l", "1", pdf, stem}, dir_ + "/ppm.err"), 0);
    const Ppm page = ReadPpm(stem + "-1.ppm");
    ASSERT_GT(page.width, 0);
    kvrender::Options o;
    o.dpi = dpi;
    o.print = true;
    o.layout = 0;
    HDC render = kvrender::Render(loaded, o, &error);
    ASSERT_NE(render, nullptr) << error;
    for (size_t k = 0; k < discs.size(); ++k) {
      const RECT& r = discs[k];
      int printed = 0, rendered = 0;
      for (const POINT& p : EdgePixels(r, dpi)) {
        if (!White(page.At(p.x, p.y)) && printed++ < 3)
          ADD_FAILURE() << "disc " << k << " printed pixel (" << p.x << ", " << p.y << ") is 0x" << std::hex
                        << page.At(p.x, p.y);
        if (!White(gxGetPixel(render, p.x, p.y)) && rendered++ < 3)
          ADD_FAILURE() << "disc " << k << " rendered pixel (" << p.x << ", " << p.y << ") is 0x" << std::hex
                        << gxGetPixel(render, p.x, p.y);
      }
      EXPECT_EQ(printed, 0) << "disc " << k << ": pixels of the background along the printed rectangle's edge";
      EXPECT_EQ(rendered, 0) << "disc " << k << ": pixels of the background along the rendered rectangle's edge";
      // The background itself is there, in both: a point of the ring
      // halfway between the centre hole and the left edge.
      const int cx = static_cast<int>((int64_t{r.left} + (r.right - r.left) / 5) * dpi / 1200);
      const int cy = static_cast<int>((int64_t{r.top} + r.bottom) / 2 * dpi / 1200);
      EXPECT_TRUE(Red(page.At(cx, cy))) << "disc " << k;
      EXPECT_TRUE(Red(gxGetPixel(render, cx, cy))) << "disc " << k;
    }
    gxDeleteDC(render);
  }
  kvrender::FreeDocument(loaded);
}

}  // namespace
