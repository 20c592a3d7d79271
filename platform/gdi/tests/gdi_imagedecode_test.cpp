// Picture decoding: every format read into upright pixels, the EXIF
// orientations of JPEG files, and damaged or hostile files refused before
// anything large is allocated.
#include "gxwin/imagedecode.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "kvjpeg.h"
#include "kvpictures.h"

namespace {

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// 16 x 8 pixels in four quadrants: red, green above; blue, white below.
uint32_t Quadrant(uint32_t x, uint32_t y) { return y < 4 ? (x < 8 ? kRed : kGreen) : (x < 8 ? kBlue : kWhite); }

struct Decoded {
  std::vector<uint32_t> pixels;
  int32_t w = 0, h = 0;
  GXIMAGEINFO info{};
  bool ok = false;
  uint32_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * w + x]; }
};

Decoded Decode(const std::string& bytes, int32_t format = GX_IMGFMT_NONE, int32_t reduce = 1) {
  Decoded d;
  uint32_t* p = gxDecodeImagePixels(reinterpret_cast<const uint8_t*>(bytes.data()),
                                    static_cast<uint32_t>(bytes.size()), format, reduce, &d.info, &d.w, &d.h);
  if (!p) return d;
  d.ok = true;
  d.pixels.assign(p, p + size_t(d.w) * d.h);
  std::free(p);
  return d;
}

// Whether two colours agree within the loss of a JPEG.
bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16, 24}) {
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
  }
  return true;
}

std::string QuadrantJpeg() {
  return kvtest::MakeJpeg(16, 8, {1, 200, false}, [](uint32_t x, uint32_t y, uint8_t* rgb) {
    const uint32_t c = Quadrant(x, y);
    rgb[0] = static_cast<uint8_t>(c >> 16);
    rgb[1] = static_cast<uint8_t>(c >> 8);
    rgb[2] = static_cast<uint8_t>(c);
  });
}

TEST(ImageDecode, EveryFormatReadsItsPixelsSizeAndResolution) {
  const std::vector<uint32_t> palette = {kRed, kGreen, kBlue, kWhite};
  auto index = [](uint32_t x, uint32_t y) { return y < 4 ? (x < 8 ? 0 : 1) : (x < 8 ? 2 : 3); };
  const std::string dib = kvtest::MakeDib(16, 8, Quadrant, {}, 150);
  struct Case {
    const char* name;
    std::string bytes;
    int32_t format;  // as named to the decoder
    int32_t found;   // as it reports it
    int32_t dpi;
    int tolerance;
  } cases[] = {
      {"png", kvtest::MakePng(16, 8, [](uint32_t x, uint32_t y) { return 0xFF000000u | Quadrant(x, y); }, 600),
       GX_IMGFMT_NONE, GX_IMGFMT_PNG, 600, 0},
      {"palette png", kvtest::MakePng(16, 8, index, 0, 3, palette), GX_IMGFMT_NONE, GX_IMGFMT_PNG, 0, 0},
      {"jpeg", QuadrantJpeg(), GX_IMGFMT_NONE, GX_IMGFMT_JPEG, 200, 40},
      {"tiff", kvtest::MakeTiff(16, 8, Quadrant, 300), GX_IMGFMT_NONE, GX_IMGFMT_TIFF, 300, 0},
      {"gif", kvtest::MakeGif(16, 8, palette, index), GX_IMGFMT_NONE, GX_IMGFMT_GIF, 0, 0},
      {"bmp", kvtest::MakeBmpFrom(dib), GX_IMGFMT_NONE, GX_IMGFMT_BMP, 150, 0},
      {"dib", dib, GX_IMGFMT_DIB, GX_IMGFMT_DIB, 150, 0},
      {"8-bit dib", kvtest::MakeDib(16, 8, index, palette, 150), GX_IMGFMT_DIB, GX_IMGFMT_DIB, 150, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded d = Decode(c.bytes, c.format);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.info.format, c.found);
    EXPECT_EQ(d.w, 16);
    EXPECT_EQ(d.h, 8);
    EXPECT_EQ(d.info.width, 16);
    EXPECT_EQ(d.info.height, 8);
    EXPECT_EQ(d.info.dpiX, c.dpi);
    EXPECT_EQ(d.info.dpiY, c.dpi);
    for (auto [x, y] : {std::pair{1, 1}, {14, 1}, {1, 6}, {14, 6}})
      EXPECT_PRED3(Near, d.At(x, y), 0xFF000000u | Quadrant(x, y), c.tolerance) << x << "," << y;
  }
}

TEST(ImageDecode, TransparencyIsPremultipliedAndReported) {
  // PNG: half-transparent red; GIF: index 1 transparent.
  const Decoded png = Decode(kvtest::MakePng(4, 4, [](uint32_t x, uint32_t) { return x < 2 ? 0x80FF0000u : 0xFF00FF00u; }));
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.info.transparent, 1);
  EXPECT_EQ(png.At(0, 0), 0x80800000u);
  EXPECT_EQ(png.At(3, 0), 0xFF00FF00u);
  const Decoded gif = Decode(kvtest::MakeGif(4, 4, {kRed, kBlue}, [](uint32_t x, uint32_t) { return x < 2 ? 0 : 1; }, 1));
  ASSERT_TRUE(gif.ok);
  EXPECT_EQ(gif.info.transparent, 1);
  EXPECT_EQ(gif.At(0, 0), 0xFFFF0000u);
  EXPECT_EQ(gif.At(3, 3), 0u);
  EXPECT_EQ(Decode(QuadrantJpeg()).info.transparent, 0);
}

// The corners of the upright picture for each EXIF orientation of a 16 x 8
// picture whose corners are red, green (top), blue, white (bottom).
TEST(ImageDecode, JpegIsTurnedUprightByItsExifOrientation) {
  struct Case {
    uint16_t orientation;
    int32_t w, h;
    uint32_t tl, tr, bl, br;
  } cases[] = {
      {1, 16, 8, kRed, kGreen, kBlue, kWhite},  {2, 16, 8, kGreen, kRed, kWhite, kBlue},
      {3, 16, 8, kWhite, kBlue, kGreen, kRed},  {4, 16, 8, kBlue, kWhite, kRed, kGreen},
      {5, 8, 16, kRed, kBlue, kGreen, kWhite},  {6, 8, 16, kBlue, kRed, kWhite, kGreen},
      {7, 8, 16, kWhite, kGreen, kBlue, kRed},  {8, 8, 16, kGreen, kWhite, kRed, kBlue},
  };
  const std::string jpeg = QuadrantJpeg();
  for (bool big : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << (big ? " MM" : " II"));
      const Decoded d = Decode(kvtest::WithExifOrientation(jpeg, c.orientation, big));
      ASSERT_TRUE(d.ok);
      EXPECT_EQ(d.info.orientation, c.orientation);
      ASSERT_EQ(d.w, c.w);
      ASSERT_EQ(d.h, c.h);
      EXPECT_EQ(d.info.width, c.w);
      EXPECT_EQ(d.info.height, c.h);
      EXPECT_PRED3(Near, d.At(1, 1), 0xFF000000u | c.tl, 40);
      EXPECT_PRED3(Near, d.At(c.w - 2, 1), 0xFF000000u | c.tr, 40);
      EXPECT_PRED3(Near, d.At(1, c.h - 2), 0xFF000000u | c.bl, 40);
      EXPECT_PRED3(Near, d.At(c.w - 2, c.h - 2), 0xFF000000u | c.br, 40);
    }
  }
  // An orientation out of range, or an EXIF block cut short, leaves the
  // picture as stored.
  EXPECT_EQ(Decode(kvtest::WithExifOrientation(jpeg, 9)).info.orientation, 1);
  std::string cut = kvtest::WithExifOrientation(jpeg, 6);
  cut[5] = 12;  // the block's length: 10 bytes of data, the rest is skipped as junk
  EXPECT_NE(Decode(cut).info.orientation, 6);
}

TEST(ImageDecode, ReducedJpegKeepsTheFullSizeInItsInfo) {
  const std::string jpeg = kvtest::MakeGreyJpeg(400, 300);
  const Decoded d = Decode(kvtest::WithExifOrientation(jpeg, 6), GX_IMGFMT_NONE, 8);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.w, 38);
  EXPECT_EQ(d.h, 50);
  EXPECT_EQ(d.info.width, 300);
  EXPECT_EQ(d.info.height, 400);
}

// A TIFF of `samples` 8-bit samples a pixel (grey with extra samples below
// three, from the red byte; RGB with extra samples above), in tiles of tileW x tileH, or in
// strips of tileH rows when tileW is 0, each tile or strip filled from
// `pixel` (0xRRGGBB; extra samples 0xFF) and stored whole or deflated. A
// deflated tile or strip may be cut to `keep` bytes.
std::string MakeTiledTiff(uint32_t w, uint32_t h, uint32_t tileW, uint32_t tileH, uint32_t samples,
                          uint16_t compression, const std::function<uint32_t(uint32_t, uint32_t)>& pixel,
                          size_t keep = 0) {
  const bool tiled = tileW != 0;
  const uint32_t pieceW = tiled ? tileW : w, across = tiled ? (w + tileW - 1) / tileW : 1;
  const uint32_t down = (h + tileH - 1) / tileH, pieces = across * down;
  const bool rgb = samples >= 3;
  std::vector<std::string> data;
  for (uint32_t ty = 0; ty < down; ++ty) {
    for (uint32_t tx = 0; tx < across; ++tx) {
      const uint32_t rows = tiled ? tileH : std::min(tileH, h - ty * tileH);
      const size_t size = size_t{pieceW} * rows * samples;
      // A piece cut anyway is deflated from zeros, as much as the kept bytes can hold.
      std::string raw(keep ? std::min(size, keep * 1000) : size, '\0');
      for (uint32_t y = 0; y < rows && !keep; ++y) {
        for (uint32_t x = 0; x < pieceW; ++x) {
          const uint32_t ix = tx * pieceW + x, iy = ty * tileH + y;
          if (ix >= w || iy >= h) continue;
          const uint32_t v = pixel(ix, iy);
          char* out = &raw[(size_t{y} * pieceW + x) * samples];
          for (uint32_t i = 0; i < samples; ++i) {
            const uint32_t c = rgb ? (i < 3 ? v >> (16 - 8 * i) : 0xFF) : (i == 0 ? v >> 16 : 0xFF);
            out[i] = static_cast<char>(c);
          }
        }
      }
      if (compression == 8) {
        std::string z(compressBound(raw.size()), '\0');
        uLongf size = z.size();
        compress2(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                  raw.size(), 9);
        z.resize(keep && keep < size ? keep : size);
        raw = z;
      }
      data.push_back(raw);
    }
  }
  const uint32_t extras = samples - (rgb ? 3 : 1), entries = 7 + (tiled ? 4 : 3) + (extras ? 1 : 0);
  const uint32_t ifd = 8, after = ifd + 2 + entries * 12 + 4;
  const uint32_t bitsAt = after, offsetsAt = bitsAt + 2 * samples, countsAt = offsetsAt + 4 * pieces;
  const uint32_t extraAt = countsAt + 4 * pieces, dataAt = extraAt + 2 * extras;
  std::string s("II*\0", 4);
  kvtest::PutLe32(s, ifd);
  kvtest::PutLe16(s, entries);
  auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    kvtest::PutLe16(s, tag);
    kvtest::PutLe16(s, type);
    kvtest::PutLe32(s, count);
    kvtest::PutLe32(s, value);
  };
  entry(256, 4, 1, w);
  entry(257, 4, 1, h);
  entry(258, 3, samples, samples <= 2 ? (samples == 2 ? 8 | 8 << 16 : 8) : bitsAt);
  entry(259, 3, 1, compression);
  entry(262, 3, 1, rgb ? 2 : 1);
  if (!tiled) entry(273, 4, pieces, pieces == 1 ? dataAt : offsetsAt);
  entry(277, 3, 1, samples);
  if (!tiled) entry(278, 4, 1, tileH);
  if (!tiled) entry(279, 4, pieces, pieces == 1 ? uint32_t(data[0].size()) : countsAt);
  entry(284, 3, 1, 1);
  if (tiled) {
    entry(322, 4, 1, tileW);
    entry(323, 4, 1, tileH);
    entry(324, 4, pieces, pieces == 1 ? dataAt : offsetsAt);
    entry(325, 4, pieces, pieces == 1 ? uint32_t(data[0].size()) : countsAt);
  }
  if (extras) entry(338, 3, extras, extras <= 2 ? 0 : extraAt);  // unspecified: zeros, in the entry if they fit
  kvtest::PutLe32(s, 0);
  for (uint32_t i = 0; i < samples; ++i) kvtest::PutLe16(s, 8);
  uint32_t at = dataAt;
  for (const std::string& d : data) {
    kvtest::PutLe32(s, at);
    at += uint32_t(d.size());
  }
  for (const std::string& d : data) kvtest::PutLe32(s, uint32_t(d.size()));
  for (uint32_t i = 0; i < extras; ++i) kvtest::PutLe16(s, 0);
  for (const std::string& d : data) s += d;
  return s;
}

// Growth of the process's peak resident memory while `run` runs, in KiB:
// the peak is reset to the current size first (freed memory the allocator
// keeps stays resident, so the growth counts only what `run` touches).
long PeakGrowthKib(const std::function<void()>& run) {
  auto field = [](const char* name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind(name, 0) == 0) return std::atol(line.c_str() + std::strlen(name));
    return -1L;
  };
  std::ofstream("/proc/self/clear_refs") << "5";
  const long before = field("VmRSS:");
  run();
  return field("VmHWM:") - before;
}

std::string Cut(const std::string& s, size_t keep) { return s.substr(0, keep); }

std::string Patch(std::string s, size_t at, std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) s[at++] = static_cast<char>(b);
  return s;
}

// A GIF without a global palette (and no palette of its image).
std::string WithoutPalette(std::string gif) {
  const uint32_t entries = 2u << (gif[10] & 7);
  gif[10] = 0x70;
  return gif.erase(13, entries * 3);
}

// A progressive grey JPEG whose one AC scan (every block's band ended at
// once) is repeated `scans` times.
std::string RepeatedScans(uint32_t side, uint32_t scans) {
  auto segment = [](uint8_t marker, const std::string& d) {
    const size_t n = d.size() + 2;
    return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(n >> 8), static_cast<char>(n & 0xFF)} + d;
  };
  std::string j = "\xFF\xD8";
  j += segment(0xDB, std::string(1, '\0') + std::string(64, '\1'));
  j += segment(0xC2, std::string{8, static_cast<char>(side >> 8), static_cast<char>(side & 0xFF),
                                 static_cast<char>(side >> 8), static_cast<char>(side & 0xFF), 1, 1, 0x11, 0});
  // One AC code of length 1: end of band, run length 14 (2^14 blocks).
  j += segment(0xC4, std::string{0x10, 1} + std::string(15, '\0') + std::string(1, '\xE0'));
  const uint32_t blocks = (side / 8) * (side / 8), symbols = (blocks + 32766) / 32767;
  std::string bits;
  for (uint32_t i = 0; i < symbols; ++i) bits += "0" + std::string(14, '1');
  bits += std::string((8 - bits.size() % 8) % 8, '1');
  std::string data;
  for (size_t i = 0; i < bits.size(); i += 8) {
    const uint8_t b = static_cast<uint8_t>(std::stoi(bits.substr(i, 8), nullptr, 2));
    data += static_cast<char>(b);
    if (b == 0xFF) data += '\0';
  }
  const std::string scan = segment(0xDA, std::string{1, 1, 0, 1, 0x3F, 0}) + data;
  for (uint32_t i = 0; i < scans; ++i) j += scan;
  return j + "\xFF\xD9";
}

// The bound on scans leaves files of a few scans alone.
TEST(ImageDecode, ProgressiveJpegOfAFewScansDecodes) {
  const Decoded d = Decode(RepeatedScans(64, 5), 0);
  EXPECT_TRUE(d.ok);
}

// Tiled TIFF files, and strips of a few extra samples, decode whole: tiles
// cut at the picture's right and bottom edges, whole or deflated.
TEST(ImageDecode, TiledTiffDecodes) {
  auto pattern = [](uint32_t x, uint32_t y) { return Quadrant(x * 16 / 40, y * 8 / 40); };
  struct Case {
    const char* name;
    uint32_t tileW, tileH, samples;
    uint16_t compression;
  } cases[] = {
      {"16 x 16 tiles, whole", 16, 16, 3, 1},
      {"16 x 16 tiles, deflated", 16, 16, 3, 8},
      {"grey with alpha, strips of 16 rows", 0, 16, 2, 8},
      {"one 256 x 256 tile with alpha", 256, 256, 4, 8},
      {"strips of 7 rows, two extra samples", 0, 7, 5, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded d = Decode(MakeTiledTiff(40, 40, c.tileW, c.tileH, c.samples, c.compression, pattern));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.info.format, GX_IMGFMT_TIFF);
    ASSERT_EQ(d.w, 40);
    ASSERT_EQ(d.h, 40);
    for (int32_t y = 0; y < 40; y += 3) {
      for (int32_t x = 0; x < 40; x += 3) {
        const uint32_t v = pattern(x, y);
        const uint32_t want = c.samples < 3 ? (v >> 16) * 0x010101u : v;
        ASSERT_EQ(d.At(x, y), 0xFF000000u | want) << x << "," << y;
      }
    }
  }
}

// Damaged and hostile files of every format are refused without a large
// allocation.
TEST(ImageDecode, DamagedAndHostileFilesAreRefused) {
  const std::vector<uint32_t> two = {kRed, kBlue};
  const std::string png = kvtest::MakePng(64, 64, [](uint32_t x, uint32_t y) { return 0xFF000000u | (x * 4) << 8 | y; });
  const std::string jpeg = kvtest::MakeGreyJpeg(64, 64);
  const std::string tiff = kvtest::MakeTiff(64, 64, Quadrant);
  const std::string gif = kvtest::MakeGif(64, 64, two, [](uint32_t x, uint32_t) { return x & 1; });
  const std::string dib = kvtest::MakeDib(64, 64, Quadrant);
  const std::string bmp = kvtest::MakeBmpFrom(dib);
  const size_t tiffWidth = 8 + 2 + 8, gifWidth = 6, dibWidth = 4;
  struct Case {
    const char* name;
    std::string bytes;
    int32_t format;
  } cases[] = {
      {"png cut in its data", Cut(png, png.size() / 2), 0},
      {"png cut in its head", Cut(png, 30), 0},
      {"png claiming 60000 x 60000", Patch(png, 16, {0, 0, 0xEA, 0x60, 0, 0, 0xEA, 0x60}), 0},
      {"palette png without its palette", kvtest::MakePng(4, 4, [](uint32_t, uint32_t) { return 0; }, 0, 3), 0},
      {"palette png with a broken palette", Patch(kvtest::MakePng(4, 4, [](uint32_t, uint32_t) { return 0; }, 0, 3, two), 33, {0, 0, 0, 7}), 0},
      {"palette png pixel beyond its palette", kvtest::MakePng(4, 4, [](uint32_t x, uint32_t) { return x == 3 ? 2 : 1; }, 0, 3, two), 0},
      {"jpeg cut in its data", Cut(jpeg, jpeg.size() / 2), 0},
      {"jpeg cut in its head", Cut(jpeg, 40), 0},
      // Each scan walks every block: without a bound a small file keeps the
      // decoder busy for minutes (at 8192 x 8192).
      {"progressive jpeg repeating one scan 150 times", RepeatedScans(64, 150), 0},
      {"tiff cut in its strip", Cut(tiff, tiff.size() - 100), 0},
      {"tiff cut in its directory", Cut(tiff, 60), 0},
      {"tiff claiming 60000 x 60000", Patch(Patch(tiff, tiffWidth, {0x60, 0xEA, 0, 0}), tiffWidth + 12, {0x60, 0xEA, 0, 0}), 0},
      {"tiff of an unknown coding", kvtest::MakeTiff(64, 64, Quadrant, 72, 34676), 0},
      // The tile or strip buffer a file claims is checked against its bytes
      // and a picture's samples before anything is read: libtiff allocates
      // (and fills) the whole buffer for one pixel.
      {"tiff of one pixel in an 8192 x 8192 tile", MakeTiledTiff(1, 1, 8192, 8192, 1, 8, Quadrant, 150), 0},
      {"tiff of 65535 x 1 pixels of 3000 samples", MakeTiledTiff(65535, 1, 0, 1, 3000, 8, Quadrant, 6000), 0},
      {"tiff of 3000 samples a pixel in a small tile", MakeTiledTiff(16, 16, 16, 16, 3000, 8, Quadrant), 0},
      {"tiff of 16 samples a pixel", MakeTiledTiff(16, 16, 16, 16, 16, 1, Quadrant), 0},
      {"gif cut in its data", Cut(gif, gif.size() / 2), 0},
      {"gif claiming 65535 x 65535", Patch(gif, gifWidth, {0xFF, 0xFF, 0xFF, 0xFF}), 0},
      {"gif pixel beyond its palette", kvtest::MakeGif(4, 4, two, [](uint32_t, uint32_t) { return 3; }, -1, 2), 0},
      {"gif without a palette", WithoutPalette(gif), 0},
      {"bmp cut in its rows", Cut(bmp, bmp.size() - 10), 0},
      {"bmp claiming 60000 x 60000", Patch(Patch(bmp, 14 + dibWidth, {0x60, 0xEA, 0, 0}), 18 + dibWidth, {0x60, 0xEA, 0, 0}), 0},
      {"dib pixel beyond its palette", kvtest::MakeDib(4, 4, [](uint32_t, uint32_t) { return 5; }, two), GX_IMGFMT_DIB},
      {"dib palette beyond the bytes", Patch(kvtest::MakeDib(4, 4, [](uint32_t, uint32_t) { return 0; }, two), 32, {0, 1, 0, 0}), GX_IMGFMT_DIB},
      {"dib of 16 bits a pixel", Patch(dib, 14, {16, 0}), GX_IMGFMT_DIB},
      {"nothing known", std::string("not a picture at all"), 0},
  };
  const size_t mappedBefore = mallinfo2().hblkhd;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Decoded d;
    EXPECT_LT(PeakGrowthKib([&] { d = Decode(c.bytes, c.format); }), 32 << 10);
    EXPECT_FALSE(d.ok);
    // Nothing decoded is kept, and nothing near the claimed size was mapped.
    EXPECT_LT(mallinfo2().hblkhd, mappedBefore + (size_t{32} << 20));
  }
}

}  // namespace
