// Journey: the contact sheet of the frame with each of its strips
// (docs/content/strips.png). kvedit opens the sample project as kvl does,
// under the frame, and paints the frame headless; the sheet is that paint
// with everything but the seven control strips and the status strip left
// white, each strip at its place, made into the build folder's content/.
// The strips that show no text (tool, zoom, notification, align and
// utility strips) must be the kept sheet's pixel for pixel, so that a
// change of their drawing or of their icons that did not bring the sheet
// along fails here and names the file to copy; the font, object and status
// strips draw texts (the object strip's boxes their entries) in the
// machine's interface face and are shown, not compared.
// The desktop suite compares the screen with the same sheet.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kvtest.h"

namespace fs = std::filesystem;

namespace {

std::string Bin(const std::string& name) { return std::string(KV_BIN_DIR) + "/" + name; }

struct Rgb {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;  // RGB, rows top-down
};

bool ReadPng(const std::string& path, Rgb* out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  out->width = static_cast<int>(image.width);
  out->height = static_cast<int>(image.height);
  out->pixels.assign(PNG_IMAGE_SIZE(image), 0);
  return png_image_finish_read(&image, nullptr, out->pixels.data(), 0, nullptr) != 0;
}

bool WritePng(const std::string& path, const Rgb& in) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(in.width);
  image.height = static_cast<png_uint_32>(in.height);
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path.c_str(), 0, in.pixels.data(), 0, nullptr) != 0;
}

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

}  // namespace

TEST(StripSheetJourney, TheFrameWithEachStripIsTheKeptContactSheet) {
  const std::string dir = kvtest::NewTempDir("stripsheet");
  kvtest::WriteFile(dir + "/summer.kvd", kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd"));
  kvtest::WriteFile(dir + "/sheet.txt", "strips-state\nstatus-state\nframe-png frame.png\n");
  const std::string command =
      "cd '" + dir + "' && timeout 300 " + Bin("kvedit") + " summer.kvd sheet.txt >sheet.out 2>sheet.err";
  const int status = std::system(command.c_str());
  const std::string out = kvtest::ReadFile(dir + "/sheet.out");
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << kvtest::ReadFile(dir + "/sheet.err");
  // Each strip's place in the frame's client area.
  std::map<int, Rect> strips;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string first, second, how;
    words >> first >> second;
    Rect r;
    if (first == "strip" && (words >> how) && how == "shown") {
      words >> r.left >> r.top >> r.right >> r.bottom;
      strips[std::atoi(second.c_str())] = r;
    } else if (first == "status" && second == "strip") {
      words >> r.left >> r.top >> r.right >> r.bottom;
      strips[1007] = r;
    }
  }
  ASSERT_EQ(strips.size(), 8u) << out;
  Rgb frame;
  ASSERT_TRUE(ReadPng(dir + "/frame.png", &frame)) << out;
  Rgb sheet{frame.width, frame.height, std::vector<unsigned char>(frame.pixels.size(), 255)};
  for (const auto& [id, r] : strips) {
    ASSERT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= frame.width && r.bottom <= frame.height) << id;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        for (int c = 0; c < 3; ++c) {
          const size_t at = (static_cast<size_t>(y) * frame.width + x) * 3 + c;
          sheet.pixels[at] = frame.pixels[at];
        }
  }
  const fs::path made = fs::path(KV_BIN_DIR).parent_path() / "content";
  fs::create_directories(made);
  ASSERT_TRUE(WritePng((made / "strips.png").string(), sheet));
  // The strips show their buttons' pictures: the tool strip is not the
  // plain face.
  const Rect& tools = strips.at(1002);
  std::map<int, int> colours;
  for (int y = tools.top; y < tools.bottom; ++y)
    for (int x = tools.left; x < tools.right; ++x) {
      const unsigned char* p = &frame.pixels[(static_cast<size_t>(y) * frame.width + x) * 3];
      ++colours[(p[0] << 16) | (p[1] << 8) | p[2]];
    }
  EXPECT_GT(colours.size(), 6u) << "the tool strip's buttons show their pictures in colour";

  const std::string keptPath = std::string(KV_SOURCE_DIR) + "/docs/content/strips.png";
  Rgb kept;
  ASSERT_TRUE(ReadPng(keptPath, &kept)) << "docs/content/strips.png is missing: copy it from " << made.string();
  ASSERT_EQ(kept.width, sheet.width);
  ASSERT_EQ(kept.height, sheet.height);
  for (int id : {1002, 1003, 1004, 1005, 1006}) {
    const Rect& r = strips.at(id);
    int differ = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        for (int c = 0; c < 3; ++c) {
          const size_t at = (static_cast<size_t>(y) * sheet.width + x) * 3 + c;
          if (sheet.pixels[at] != kept.pixels[at]) ++differ;
        }
    EXPECT_EQ(differ, 0) << "strip " << id << " differs from docs/content/strips.png: copy it from " << made.string();
  }
}

// The font box of the font strip is drawn by its owner: the face's name in
// the face itself, after a mark column. The strip writes the entry's text
// only when the owner does not draw it; it once wrote it over the owner's
// drawing as well (the frame said "drawn" without answering so), leaving
// "Arial" over "Arial" one mark column apart. The sample's face is neither
// a printer face nor a character style: the mark column stays blank.
TEST(StripSheetJourney, TheFontBoxShowsOnlyItsOwnersDrawing) {
  const std::string dir = kvtest::NewTempDir("fontbox");
  kvtest::WriteFile(dir + "/summer.kvd", kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd"));
  kvtest::WriteFile(dir + "/sheet.txt", "strips-state\nframe-png frame.png\n");
  const std::string command =
      "cd '" + dir + "' && timeout 300 " + Bin("kvedit") + " summer.kvd sheet.txt >sheet.out 2>sheet.err";
  const int status = std::system(command.c_str());
  const std::string out = kvtest::ReadFile(dir + "/sheet.out");
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << kvtest::ReadFile(dir + "/sheet.err");
  Rect font;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string first, second, how;
    if ((words >> first >> second >> how) && first == "strip" && second == "1000" && how == "shown")
      words >> font.left >> font.top >> font.right >> font.bottom;
  }
  ASSERT_GT(font.bottom - font.top, 10) << out;
  Rgb frame;
  ASSERT_TRUE(ReadPng(dir + "/frame.png", &frame));
  auto white = [&](int x, int y) {
    const unsigned char* p = &frame.pixels[(static_cast<size_t>(y) * frame.width + x) * 3];
    return p[0] == 255 && p[1] == 255 && p[2] == 255;
  };
  // The boxes' insides are white: along a line just inside their tops the
  // style box comes first, the font box second.
  const int probe = font.top + 3;
  std::vector<std::pair<int, int>> runs;
  for (int x = font.left; x < font.right;) {
    int end = x;
    while (end < font.right && white(end, probe)) ++end;
    if (end - x >= 40) runs.emplace_back(x, end);
    x = end + 1;
  }
  ASSERT_GE(runs.size(), 2u) << "no font box found in the font strip";
  const int left = runs[1].first;
  int inked = 0;
  for (int y = font.top + 2; y < font.bottom - 2; ++y)
    for (int x = left; x < left + 8; ++x) inked += white(x, y) ? 0 : 1;
  EXPECT_EQ(inked, 0) << "the strip wrote the entry's text under the owner's drawing at x " << left;
  // The owner's drawing is there: the face's name after the mark column.
  int name = 0;
  for (int y = font.top + 2; y < font.bottom - 2; ++y)
    for (int x = left + 8; x < std::min(runs[1].second, left + 60); ++x) name += white(x, y) ? 0 : 1;
  EXPECT_GT(name, 0) << "the font box shows no face name";
}
