// artbuild: writes the shipped background and clip-art libraries into a
// program folder: "Backgrnd" (its "backgrnd.ini", the design backgrounds in
// folders by theme, the shipped favourites), "clipart" (media symbols,
// classic and enhanced clip art), the default design picture "wheel.png"
// and, for each program named, the picture a merge-field picture shows
// while its record names no picture that loads ("<program>.mrg"). Every
// picture is drawn here from a few lines of arithmetic and written as a
// PNG file.
//
//   artbuild <program folder> [program name ...]
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "kvos/cliargs.h"

namespace {

namespace fs = std::filesystem;
using Pixel = std::function<uint32_t(uint32_t x, uint32_t y)>;  // 0xAARRGGBB

void Be32(std::string& s, uint32_t v) {
  for (int i = 3; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void Chunk(std::string& out, const char* type, const std::string& data) {
  Be32(out, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  Be32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

bool WritePng(const fs::path& path, uint32_t w, uint32_t h, const Pixel& pixel) {
  std::string raw;
  for (uint32_t y = 0; y < h; ++y) {
    raw += '\0';
    for (uint32_t x = 0; x < w; ++x) {
      const uint32_t p = pixel(x, y);
      raw += static_cast<char>((p >> 16) & 0xFF);
      raw += static_cast<char>((p >> 8) & 0xFF);
      raw += static_cast<char>(p & 0xFF);
      raw += static_cast<char>((p >> 24) & 0xFF);
    }
  }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                static_cast<uLong>(raw.size()), 9) != Z_OK)
    return false;
  packed.resize(size);
  std::string out("\x89PNG\r\n\x1a\n", 8), ihdr, phys;
  Be32(ihdr, w);
  Be32(ihdr, h);
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);
  Chunk(out, "IHDR", ihdr);
  Be32(phys, 3780);  // 96 dots per inch
  Be32(phys, 3780);
  phys += '\x01';
  Chunk(out, "pHYs", phys);
  Chunk(out, "IDAT", packed);
  Chunk(out, "IEND", "");
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(out.data(), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(f);
}

uint32_t Mix(uint32_t a, uint32_t b, double t) {
  auto ch = [&](int s) {
    const double v = ((a >> s) & 0xFF) * (1 - t) + ((b >> s) & 0xFF) * t;
    return static_cast<uint32_t>(std::lround(v)) << s;
  };
  return 0xFF000000u | ch(16) | ch(8) | ch(0);
}

struct Picture {
  const char* folder;
  const char* name;
  uint32_t w, h;
  Pixel pixel;
};

// A solid colour with a faint frame one pixel wide: the middle of each
// background is exactly its colour.
Pixel Solid(uint32_t rgb, uint32_t w, uint32_t h) {
  return [=](uint32_t x, uint32_t y) {
    const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
    return edge ? Mix(0xFF000000u | rgb, 0xFFFFFFFFu, 0.25) : 0xFF000000u | rgb;
  };
}

}  // namespace

const kvcli::Tool kTool = {"artbuild",
                           "usage: artbuild <program folder> [program name ...]\n"
                           "Draws the shipped backgrounds (Backgrnd) and clip art (clipart) into the folder,\n"
                           "and each program's merge-picture placeholder (<program>.mrg).\n",
                           {}};

int main(int argc, char** argv) {
  if (const int status = kvcli::Check(argc, argv, kTool); status >= 0) return status;
  if (argc < 2) return kvcli::Refuse(kTool, "bad arguments", nullptr);
  const fs::path root(argv[1]);
  const fs::path backgrounds = root / "Backgrnd";
  std::vector<Picture> pictures = {
      // Design backgrounds, by theme; "Default" is where the browser opens.
      {"Backgrnd/Designs/Default", "Daylight.png", 160, 160, Solid(0xF2E6B8, 160, 160)},
      {"Backgrnd/Designs/Default", "Slate.png", 160, 160, Solid(0x4A5866, 160, 160)},
      {"Backgrnd/Designs/Skies", "Clear Sky.png", 160, 160, Solid(0x3C8CE6, 160, 160)},
      {"Backgrnd/Designs/Skies", "Dusk.png", 160, 160, Solid(0x5A2A78, 160, 160)},
      {"Backgrnd/Designs/Skies", "Sunset.png", 240, 160, Solid(0xF07828, 240, 160)},
      {"Backgrnd/Designs/Fields", "Meadow.png", 160, 160, Solid(0x3CA03C, 160, 160)},
      {"Backgrnd/Designs/Fields", "Wheat.png", 160, 240, Solid(0xDCB450, 160, 240)},
      {"Backgrnd/Designs/Fields/Night", "Moonlit.png", 160, 160, Solid(0x1E2850, 160, 160)},
      {"Backgrnd/Designs/Patterns", "Checks.png", 64, 64,
       [](uint32_t x, uint32_t y) { return ((x / 16 + y / 16) % 2) ? 0xFFC83232u : 0xFFF0F0F0u; }},
      {"Backgrnd/Designs/Patterns", "Rings.png", 200, 200,
       [](uint32_t x, uint32_t y) {
         const double d = std::hypot(x - 100.0, y - 100.0);
         return Mix(0xFF1E64C8u, 0xFFFFFFFFu, 0.5 + 0.5 * std::sin(d / 6));
       }},
      {"Backgrnd/favorite", "Clear Sky.png", 160, 160, Solid(0x3C8CE6, 160, 160)},
      // Layout backgrounds of the disc and jewel-case designs (layout-text
      // names: key, colour schemes, placement letters, title). "Waves" is
      // tiled: 64 x 64 pixels, teal on the left half, navy on the right;
      // "Glow" covers the label.
      {"Backgrnd/Discs/Layouts", "Ocean-dark.t.Waves.bcb", 64, 64,
       [](uint32_t x, uint32_t) { return x < 32 ? 0xFF00A0A0u : 0xFF142864u; }},
      {"Backgrnd/Discs/Layouts", "Sun-light.f.Glow.bcb", 120, 120, Solid(0xFAD25A, 120, 120)},
      {"Backgrnd/Inserts/Layouts", "Tide-dark.t.Waves.bcb", 64, 64,
       [](uint32_t x, uint32_t) { return x < 32 ? 0xFF00A0A0u : 0xFF142864u; }},
      {"Backgrnd/Inserts/Layouts", "Dawn-light.f.Glow.bcb", 120, 120, Solid(0xFAD25A, 120, 120)},
      // The default picture of a design's wheel picture: a grey disc.
      {".", "wheel.png", 200, 200,
       [](uint32_t x, uint32_t y) { return std::hypot(x - 99.5, y - 99.5) < 96 ? 0xFF8C8C96u : 0x00000000u; }},
      // Clip art: media symbols, classic and enhanced.
      {"clipart/media", "Disc.png", 96, 96,
       [](uint32_t x, uint32_t y) {
         const double d = std::hypot(x - 47.5, y - 47.5);
         return d > 47 ? 0x00000000u : d < 8 ? 0x00000000u : Mix(0xFFB4BEC8u, 0xFF6478A0u, d / 47);
       }},
      {"clipart/media", "Note.png", 64, 96,
       [](uint32_t x, uint32_t y) {
         const bool head = std::hypot(x - 20.0, y - 78.0) < 14, stem = x >= 30 && x < 36 && y < 78,
                    flag = y < 12 && x >= 30 && x < 60;
         return head || stem || flag ? 0xFF141414u : 0x00000000u;
       }},
      {"clipart/classic", "Star.png", 96, 96,
       [](uint32_t x, uint32_t y) {
         const double a = std::atan2(y - 47.5, x - 47.5), r = std::hypot(x - 47.5, y - 47.5);
         const double edge = 26 + 18 * std::cos(5 * a);
         return r < edge ? 0xFFF0C814u : 0x00000000u;
       }},
      {"clipart/svg", "Heart.png", 96, 96,
       [](uint32_t x, uint32_t y) {
         const double u = (x - 47.5) / 40, v = (47.5 - y) / 40 + 0.25;
         const double f = std::pow(u * u + v * v - 1, 3) - u * u * v * v * v;
         return f <= 0 ? 0xFFD2283Cu : 0x00000000u;
       }},
  };
  // The merge-picture placeholder: a light grey frame crossed corner to
  // corner.
  std::vector<std::string> placeholders;
  for (int i = 2; i < argc; ++i) placeholders.push_back(std::string(argv[i]) + ".mrg");
  for (const std::string& name : placeholders)
    pictures.push_back({".", name.c_str(), 96, 96, [](uint32_t x, uint32_t y) {
                          const bool edge = x < 3 || y < 3 || x > 92 || y > 92, cross = x == y || x + y == 95;
                          return edge || cross ? 0xFF8C8C8Cu : 0xFFE6E6E6u;
                        }});
  std::error_code ec;
  for (const Picture& p : pictures) {
    const fs::path dir = root / p.folder;
    fs::create_directories(dir, ec);
    if (ec || !WritePng(dir / p.name, p.w, p.h, p.pixel)) {
      std::fprintf(stderr, "artbuild: cannot write %s/%s\n", dir.string().c_str(), p.name);
      return 1;
    }
  }
  // Every design type takes the themes of "Designs" and the layout
  // backgrounds of "Discs"; jewel-case inserts and tray cards also those of
  // "Inserts" (which win where both have a picture of the same title).
  const char* ini =
      "[Main]\r\nnDir=3\r\n"
      "[Dir1]\r\nDir=Designs\r\nnMotiflex=1\r\nMotiflex1=all\r\n"
      "[Dir2]\r\nDir=Discs\r\nnMotiflex=1\r\nMotiflex1=all\r\n"
      "[Dir3]\r\nDir=Inserts\r\nnMotiflex=2\r\nMotiflex1=JewelInsert\r\nMotiflex2=TrayCard\r\n";
  std::ofstream f(backgrounds / "backgrnd.ini", std::ios::binary | std::ios::trunc);
  f << ini;
  if (!f) {
    std::fprintf(stderr, "artbuild: cannot write %s/backgrnd.ini\n", backgrounds.string().c_str());
    return 1;
  }
  return 0;
}
