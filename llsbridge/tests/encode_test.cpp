// Label image encoding: the pattern rows and filler, the interleave against
// its frame-delay reading, the write geometry's formulas and worked
// numbers, and the bitmap reader's checks.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include "llsfixture.h"

namespace {

TEST(Encoding, PatternRowsAndFiller) {
  // Level -> the byte positions that carry 0x54.
  const std::vector<std::vector<int>> marks = {
      {}, {6}, {5, 6}, {5, 6, 7}, {4, 5, 6, 7}, {4, 5, 6, 7, 8}, {3, 4, 5, 6, 7, 8}, {3, 4, 5, 6, 7, 8, 9},
      {2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
      {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
  for (uint32_t level = 0; level < 13; ++level) {
    std::vector<uint8_t> want(12, 0x4A);
    for (int b : marks[level]) want[b] = 0x54;
    EXPECT_EQ(std::vector<uint8_t>(lls::PatternRow(level), lls::PatternRow(level) + 12), want) << level;
  }
  for (int i = 0; i < 96; ++i) EXPECT_EQ(lls::Filler()[i], i % 2 ? 0x4A : 0x54) << i;
}

TEST(Encoding, InterleaveIsTheFrameDelayTransform) {
  // Random pattern streams (a fresh seed each run besides fixed ones); the
  // rewrite of block 0 of three must equal the delay reading.
  std::vector<uint32_t> seeds = {1, 20261216, 424242};
  const uint32_t fresh = std::random_device{}();
  seeds.push_back(fresh);
  std::printf("interleave seed %u\n", fresh);
  for (uint32_t seed : seeds) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    std::vector<std::vector<uint8_t>> blocks(3, std::vector<uint8_t>(2448));
    for (auto& b : blocks)
      for (auto& v : b) v = uint8_t(rng());
    std::vector<uint8_t> window;
    for (auto& b : blocks) window.insert(window.end(), b.begin(), b.end());
    std::vector<uint8_t> out(2448);
    lls::InterleaveWindow(window.data(), out.data());
    EXPECT_EQ(out, llstest::InterleaveByDelays(blocks, 0));
  }
}

TEST(Geometry, FormulasAndTheWorkedExample) {
  uint32_t address = 0;
  ASSERT_TRUE(lls::StartAddress(25, 58, &address));
  EXPECT_EQ(address, 236935u);
  for (auto [inner, outer] : {std::pair{58.0, 25.0}, {21.9, 58.0}, {25.0, 59.1}, {30.0, 30.0}})
    EXPECT_FALSE(lls::StartAddress(inner, outer, &address)) << inner << " " << outer;
  EXPECT_TRUE(lls::StartAddress(22, 59, &address));
  const double spacing = 95.0 / 1 / 8, pitch = spacing / 16;
  EXPECT_EQ(spacing, 11.875);
  EXPECT_EQ(pitch, 0.7421875);
  EXPECT_EQ(lls::Revolutions(25, 58, pitch), 44463u);
  EXPECT_DOUBLE_EQ(lls::Minutes(44463, 7875), 5.64);
  uint32_t frames = 0;
  ASSERT_TRUE(lls::FramesPerRevolution(7875, 47.25, &frames));
  EXPECT_EQ(frames, 2646u);
  EXPECT_FALSE(lls::FramesPerRevolution(0, 47.25, &frames));
  EXPECT_DOUBLE_EQ(lls::GammaFor(pitch), 1.64);
  // A lightness of 128 with gamma 1.64 is corrected to 88: with 16 passes a
  // dose of 66, written 12, 12, 12, 12, 12, 6 and then nothing.
  EXPECT_EQ(lls::CorrectedLightness(128, 128, 128, 1.64), 88);
  EXPECT_EQ(88u * 16 * 12 / 255, 66u);
  EXPECT_EQ(lls::CorrectedLightness(0, 0, 0, 1.64), 0);
  // White stays white (the weights add up to exactly one), and so greys.
  EXPECT_EQ(lls::CorrectedLightness(255, 255, 255, 1.64), 255);
}

int MemFile(const std::string& bytes) {
  const int fd = memfd_create("bitmap", 0);
  EXPECT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  return fd;
}

TEST(Bitmap, HeaderChecks) {
  auto grey = [](uint32_t, uint32_t) { return std::tuple<int, int, int>{128, 128, 128}; };
  struct Case {
    const char* name;
    std::function<void(std::string&)> change;
    HRESULT result;
  };
  const Case cases[] = {
      {"accepted", [](std::string&) {}, 0},
      {"15 pixels wide", [](std::string& b) { b[18] = 15; }, LlsCode(LLS_E_BITMAP)},
      {"15 pixels high", [](std::string& b) { b[22] = 15; }, LlsCode(LLS_E_BITMAP)},
      {"32 bits per pixel", [](std::string& b) { b[28] = 32; }, LlsCode(LLS_E_BITMAP)},
      {"compression 1", [](std::string& b) { b[30] = 1; }, LlsCode(LLS_E_BITMAP)},
      {"begins with BA", [](std::string& b) { b[1] = 'A'; }, LlsCode(LLS_E_BITMAP)},
      {"header size 12", [](std::string& b) { b[14] = 12; }, LlsCode(LLS_E_BITMAP)},
      {"top-down", [](std::string& b) { llstest::Put32(b, 22, uint32_t(-16)); }, LlsCode(LLS_E_BITMAP)},
      {"pixels cut off", [](std::string& b) { b.resize(b.size() - 1); }, LlsCode(LLS_E_BITMAP)},
      {"offset past the end", [](std::string& b) { llstest::Put32(b, 10, 0x7FFFFFF0); }, LlsCode(LLS_E_BITMAP)},
      {"header cut off", [](std::string& b) { b.resize(40); }, LlsCode(LLS_E_BITMAP)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = llstest::BitmapBytes(16, 16, grey);
    c.change(bytes);
    const int fd = MemFile(bytes);
    lls::BitmapInfo info;
    EXPECT_EQ(lls::ReadBitmapHeader(fd, &info), c.result);
    close(fd);
  }
}

TEST(Bitmap, StrideBandsAndTheRasterOfEveryRow) {
  const struct {
    uint32_t w, h, stride, band, rest;
  } cases[] = {{17, 16, 52, 1, 0}, {16, 16, 48, 1, 0}, {16, 40, 48, 2, 8}, {21, 35, 64, 2, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    auto pixel = [](uint32_t x, uint32_t y) {
      return std::tuple<int, int, int>{int((x * 37 + y * 11) % 256), int((x * 5 + y * 71) % 256), int((x + y) % 256)};
    };
    const int fd = MemFile(llstest::BitmapBytes(c.w, c.h, pixel));
    lls::BitmapInfo info;
    ASSERT_EQ(lls::ReadBitmapHeader(fd, &info), 0);
    EXPECT_EQ(info.stride, c.stride);
    EXPECT_EQ(info.bandRows, c.band);
    EXPECT_EQ(info.remainderRows, c.rest);
    std::vector<uint8_t> raster;
    ASSERT_EQ(lls::ReadGrayRaster(fd, info, 1.64, &raster), 0);
    ASSERT_EQ(raster.size(), size_t(c.w) * c.h);
    for (uint32_t y = 0; y < c.h; ++y)
      for (uint32_t x = 0; x < c.w; ++x) {
        const auto [r, g, b] = pixel(x, y);
        const double l = (299 * r + 587 * g + 114 * b) / 1000;
        const uint8_t want = uint8_t(std::trunc((1 - std::pow(1 - l / 255, 1 / 1.64)) * 255));
        ASSERT_EQ(raster[size_t(y) * c.w + x], want) << x << "," << y;
      }
    close(fd);
  }
}

TEST(Bitmap, FilesThatCannotBeOpened) {
  lls::CLlsWriter writer;
  EXPECT_EQ(writer.LoadBitmap(u"/nonexistent/label.bmp"), LlsCode(LLS_E_OPENFILE));
  const std::string fifo = (std::filesystem::temp_directory_path() / "label.fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(writer.LoadBitmap(llstest::Wide(fifo).c_str()), LlsCode(LLS_E_OPENFILE));
  EXPECT_EQ(writer.LoadBitmap(llstest::Wide(std::filesystem::temp_directory_path().string()).c_str()),
            LlsCode(LLS_E_OPENFILE));
}

}  // namespace
