// artbuild: writes the shipped background and clip-art libraries into a
// program folder: "Backgrnd" (its "backgrnd.ini", the design backgrounds in
// folders by theme, the disc and case art, the shipped favourites),
// "clipart" (media symbols, classic and enhanced clip art), the default
// design picture "wheel.png" and, for each program named, the picture a
// merge-field picture shows while its record names no picture that loads
// ("<program>.mrg"). Every picture is drawn here by arithmetic (the scenes
// of backgrounds.cpp and clipart.cpp, the few plain pictures below) and
// written as a PNG file; the same bytes come out of every run.
//
//   artbuild <program folder> [program name ...]
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "canvas.h"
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

// The PNG bytes of a picture: RGBA, each row with the filter (none, sub,
// up or average) whose bytes sum smallest as signed values, the usual
// choice that keeps smooth pictures small.
bool EncodePng(uint32_t w, uint32_t h, const Pixel& pixel, std::string* out, bool opaque = false, uint32_t dpi = 96) {
  const size_t channels = opaque ? 3 : 4, stride = size_t{w} * channels;
  std::vector<uint8_t> prev(stride, 0), row(stride);
  std::string raw;
  raw.reserve((stride + 1) * h);
  std::vector<uint8_t> best(stride), trial(stride);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      const uint32_t p = pixel(x, y);
      uint8_t* at = &row[channels * x];
      at[0] = static_cast<uint8_t>(p >> 16);
      at[1] = static_cast<uint8_t>(p >> 8);
      at[2] = static_cast<uint8_t>(p);
      if (!opaque) at[3] = static_cast<uint8_t>(p >> 24);
    }
    uint64_t bestCost = UINT64_MAX;
    uint8_t bestType = 0;
    for (uint8_t type = 0; type < 4; ++type) {
      uint64_t cost = 0;
      for (size_t i = 0; i < stride; ++i) {
        const uint8_t left = i >= channels ? row[i - channels] : 0, up = prev[i];
        const uint8_t predict = type == 0   ? 0
                                : type == 1 ? left
                                : type == 2 ? up
                                            : static_cast<uint8_t>((left + up) / 2);
        trial[i] = static_cast<uint8_t>(row[i] - predict);
        cost += static_cast<uint64_t>(std::abs(static_cast<int8_t>(trial[i])));
      }
      if (cost < bestCost) {
        bestCost = cost;
        bestType = type;
        best.swap(trial);
      }
    }
    raw += static_cast<char>(bestType);
    raw.append(reinterpret_cast<const char*>(best.data()), stride);
    prev.swap(row);
  }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                static_cast<uLong>(raw.size()), opaque ? 9 : 6) != Z_OK)
    return false;
  packed.resize(size);
  std::string ihdr, phys;
  *out = std::string("\x89PNG\r\n\x1a\n", 8);
  Be32(ihdr, w);
  Be32(ihdr, h);
  ihdr += std::string(opaque ? "\x08\x02\x00\x00\x00" : "\x08\x06\x00\x00\x00", 5);
  Chunk(*out, "IHDR", ihdr);
  // The resolution in dots per metre (96 dots per inch: 3780).
  const uint32_t perMetre = static_cast<uint32_t>(std::lround(dpi / 0.0254));
  Be32(phys, perMetre);
  Be32(phys, perMetre);
  phys += '\x01';
  Chunk(*out, "pHYs", phys);
  Chunk(*out, "IDAT", packed);
  Chunk(*out, "IEND", "");
  return true;
}

bool WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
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
  std::string folder, name;
  uint32_t w, h;
  Pixel pixel;
  std::function<void()> release = [] {};  // drops what drawing the pixels kept
  uint32_t dpi = 96;                      // the resolution its file names
};

// A solid colour with a faint frame one pixel wide: the middle of each
// background is exactly its colour.
Pixel Solid(uint32_t rgb, uint32_t w, uint32_t h) {
  return [=](uint32_t x, uint32_t y) {
    const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
    return edge ? Mix(0xFF000000u | rgb, 0xFFFFFFFFu, 0.25) : 0xFF000000u | rgb;
  };
}
// The plain pictures: the first design backgrounds, the layout
// backgrounds, the wheel picture, the first clip art and the merge-picture
// placeholder of each program named.
std::vector<Picture> PlainPictures(const std::vector<std::string>& programs) {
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
       [](uint32_t x, uint32_t) { return x < 32 ? 0xFF00A0A0u : 0xFF102050u; }},
      {"Backgrnd/Inserts/Layouts", "Dawn-light.f.Glow.bcb", 120, 120, Solid(0xFAC85A, 120, 120)},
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
  for (const std::string& program : programs)
    pictures.push_back({".", program + ".mrg", 96, 96, [](uint32_t x, uint32_t y) {
                          const bool edge = x < 3 || y < 3 || x > 92 || y > 92, cross = x == y || x + y == 95;
                          return edge || cross ? 0xFF8C8C8Cu : 0xFFE6E6E6u;
                        }});
  return pictures;
}

// Every picture, the plain ones and the drawn art, in the order written.
std::vector<Picture> AllPictures(const std::vector<std::string>& programs) {
  std::vector<Picture> pictures = PlainPictures(programs);
  std::vector<art::Art> drawn = art::Backgrounds();
  for (art::Art& a : art::ClipArt()) drawn.push_back(std::move(a));
  for (art::Art& a : drawn) {
    // Drawn when its pixels are first asked for, by the thread that asks.
    auto canvas = std::make_shared<std::unique_ptr<art::Canvas>>();
    auto draw = std::make_shared<std::function<void(art::Canvas&)>>(std::move(a.draw));
    const uint32_t w = a.w, h = a.h;
    pictures.push_back({a.folder, a.name, w, h,
                        [canvas, draw, w, h](uint32_t x, uint32_t y) {
                          if (!*canvas) {
                            *canvas = std::make_unique<art::Canvas>(w, h);
                            (*draw)(**canvas);
                          }
                          return (*canvas)->Argb(x, y);
                        },
                        [canvas] { canvas->reset(); }, a.dpi});
  }
  return pictures;
}

// Runs job(i) for every picture, in three threads at most (the build runs
// beside other work); false when a job failed.
bool ForEachPicture(size_t count, const std::function<bool(size_t)>& job) {
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  auto work = [&] {
    for (size_t i = next++; i < count && !failed; i = next++)
      if (!job(i)) failed = true;
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) threads.emplace_back(work);
  for (std::thread& t : threads) t.join();
  return !failed;
}

// A contact sheet: every picture of a library shrunk into a cell (averaged
// over the pixels each covers), transparent parts shown on a light check,
// ten cells to a row. The backgrounds' cells are smaller: their sheet
// holds more and finer pictures, and should stay a small file.
constexpr uint32_t kCell = 100, kBackgroundCell = 76, kColumns = 10;

struct Thumb {
  uint32_t w = 0, h = 0;
  std::vector<uint32_t> argb;  // not premultiplied
};

Thumb Shrink(const Picture& p, uint32_t cell) {
  const double scale = std::min(1.0, (cell - 8.0) / std::max(p.w, p.h));
  Thumb t;
  t.w = std::max<uint32_t>(1, static_cast<uint32_t>(std::lround(p.w * scale)));
  t.h = std::max<uint32_t>(1, static_cast<uint32_t>(std::lround(p.h * scale)));
  std::vector<double> sum(size_t{t.w} * t.h * 4, 0.0), n(size_t{t.w} * t.h, 0.0);
  for (uint32_t y = 0; y < p.h; ++y)
    for (uint32_t x = 0; x < p.w; ++x) {
      const uint32_t v = p.pixel(x, y);
      const size_t at = size_t{std::min(t.h - 1, static_cast<uint32_t>(y * scale))} * t.w +
                        std::min(t.w - 1, static_cast<uint32_t>(x * scale));
      const double a = (v >> 24) / 255.0;
      sum[at * 4] += a * ((v >> 16) & 0xFF);
      sum[at * 4 + 1] += a * ((v >> 8) & 0xFF);
      sum[at * 4 + 2] += a * (v & 0xFF);
      sum[at * 4 + 3] += a;
      n[at] += 1;
    }
  t.argb.resize(size_t{t.w} * t.h);
  for (size_t i = 0; i < t.argb.size(); ++i) {
    const double a = n[i] > 0 ? sum[i * 4 + 3] / n[i] : 0;
    auto ch = [&](int c) { return a > 0 ? static_cast<uint32_t>(std::lround(sum[i * 4 + c] / n[i] / a)) : 0u; };
    t.argb[i] = static_cast<uint32_t>(std::lround(a * 255)) << 24 | ch(0) << 16 | ch(1) << 8 | ch(2);
  }
  return t;
}

bool WriteSheet(const fs::path& file, const std::vector<const Thumb*>& thumbs, uint32_t cell) {
  const uint32_t rows = static_cast<uint32_t>((thumbs.size() + kColumns - 1) / kColumns);
  const uint32_t w = kColumns * cell, h = std::max<uint32_t>(1, rows) * cell;
  std::vector<uint32_t> sheet(size_t{w} * h, 0xFFD8D8DCu);
  for (size_t i = 0; i < thumbs.size(); ++i) {
    const Thumb& t = *thumbs[i];
    const uint32_t ox = static_cast<uint32_t>(i % kColumns) * cell + (cell - t.w) / 2;
    const uint32_t oy = static_cast<uint32_t>(i / kColumns) * cell + (cell - t.h) / 2;
    for (uint32_t y = 0; y < t.h; ++y)
      for (uint32_t x = 0; x < t.w; ++x) {
        const uint32_t v = t.argb[size_t{y} * t.w + x];
        const uint32_t ground = (x / 6 + y / 6) % 2 ? 0xFFFFFFFFu : 0xFFEAEAEAu;
        sheet[size_t{oy + y} * w + ox + x] = Mix(ground, 0xFF000000u | v, (v >> 24) / 255.0);
      }
  }
  std::string bytes;
  return EncodePng(
             w, h, [&](uint32_t x, uint32_t y) { return sheet[size_t{y} * w + x]; }, &bytes, true) &&
         WriteFile(file, bytes);
}

bool IsBackground(const Picture& p) { return p.folder.rfind("Backgrnd/", 0) == 0 && p.folder != "Backgrnd/favorite"; }

// The sheets of the shipped libraries: "backgrounds.png" (every picture of
// the background library but the favourites, which are copies) and one
// "clipart-<group>.png" per clip-art group.
int ContactSheets(const fs::path& out) {
  std::vector<Picture> pictures = AllPictures({});
  std::vector<Thumb> thumbs(pictures.size());
  if (!ForEachPicture(pictures.size(), [&](size_t i) {
        thumbs[i] = Shrink(pictures[i], IsBackground(pictures[i]) ? kBackgroundCell : kCell);
        pictures[i].release();
        return true;
      }))
    return 1;
  std::vector<std::pair<std::string, std::vector<const Thumb*>>> sheets;  // by file name
  auto sheet = [&](const std::string& name) -> std::vector<const Thumb*>& {
    for (auto& s : sheets)
      if (s.first == name) return s.second;
    sheets.push_back({name, {}});
    return sheets.back().second;
  };
  for (size_t i = 0; i < pictures.size(); ++i) {
    const std::string& folder = pictures[i].folder;
    if (IsBackground(pictures[i]))
      sheet("backgrounds.png").push_back(&thumbs[i]);
    else if (folder.rfind("clipart/", 0) == 0)
      sheet("clipart-" + folder.substr(8) + ".png").push_back(&thumbs[i]);
  }
  std::error_code ec;
  fs::create_directories(out, ec);
  for (const auto& s : sheets)
    if (ec || !WriteSheet(out / s.first, s.second, s.first == "backgrounds.png" ? kBackgroundCell : kCell)) {
      std::fprintf(stderr, "artbuild: cannot write %s\n", (out / s.first).string().c_str());
      return 1;
    }
  return 0;
}

}  // namespace

const kvcli::Tool kTool = {"artbuild",
                           "usage: artbuild <program folder> [program name ...]\n"
                           "       artbuild --contact-sheets <folder>\n"
                           "Draws the shipped backgrounds (Backgrnd) and clip art (clipart) into the folder,\n"
                           "and each program's merge-picture placeholder (<program>.mrg); or writes a contact\n"
                           "sheet of the backgrounds and of each clip-art group into the folder.\n",
                           {{"--contact-sheets", 1}}};

int main(int argc, char** argv) {
  if (const int status = kvcli::Check(argc, argv, kTool); status >= 0) return status;
  if (argc < 2) return kvcli::Refuse(kTool, "bad arguments", nullptr);
  if (std::string(argv[1]) == "--contact-sheets") {
    if (argc != 3) return kvcli::Refuse(kTool, "bad arguments", nullptr);
    return ContactSheets(argv[2]);
  }
  const fs::path root(argv[1]);
  const fs::path backgrounds = root / "Backgrnd";
  std::vector<Picture> pictures = AllPictures(std::vector<std::string>(argv + 2, argv + argc));
  std::error_code ec;
  for (const Picture& p : pictures) {
    fs::create_directories(root / p.folder, ec);
    if (ec) {
      std::fprintf(stderr, "artbuild: cannot make the folder %s: %s\n", (root / p.folder).string().c_str(),
                   ec.message().c_str());
      return 1;
    }
  }
  if (!ForEachPicture(pictures.size(), [&](size_t i) {
        const Picture& p = pictures[i];
        std::string bytes;
        const fs::path file = root / p.folder / p.name;
        const bool ok = EncodePng(p.w, p.h, p.pixel, &bytes, false, p.dpi);
        p.release();
        if (ok && WriteFile(file, bytes)) return true;
        std::fprintf(stderr, "artbuild: cannot write %s\n", file.string().c_str());
        return false;
      }))
    return 1;
  // Every design type takes the themes of "Designs" and the layout
  // backgrounds of "Discs"; jewel-case inserts and tray cards also those of
  // "Inserts" (which win where both have a picture of the same title).
  // Disc labels take the square disc art; case fronts, tray cards and DVD
  // covers the case art.
  const char* ini =
      "[Main]\r\nnDir=5\r\n"
      "[Dir1]\r\nDir=Designs\r\nnMotiflex=1\r\nMotiflex1=all\r\n"
      "[Dir2]\r\nDir=Discs\r\nnMotiflex=1\r\nMotiflex1=all\r\n"
      "[Dir3]\r\nDir=Inserts\r\nnMotiflex=2\r\nMotiflex1=JewelInsert\r\nMotiflex2=TrayCard\r\n"
      "[Dir4]\r\nDir=Disc Art\r\nnMotiflex=1\r\nMotiflex1=DiscLabel\r\n"
      "[Dir5]\r\nDir=Case Art\r\nnMotiflex=3\r\nMotiflex1=JewelInsert\r\nMotiflex2=TrayCard\r\n"
      "Motiflex3=DVDCover\r\n";
  std::ofstream f(backgrounds / "backgrnd.ini", std::ios::binary | std::ios::trunc);
  f << ini;
  if (!f) {
    std::fprintf(stderr, "artbuild: cannot write %s/backgrnd.ini\n", backgrounds.string().c_str());
    return 1;
  }
  return 0;
}
