// The shell extension's DIB functions, the thumbnail reader on documents
// built here by hand from the container's layout, scaling and the preview
// pane's geometry.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <tuple>

#include "gxmemman/pool.h"
#include "gxmemman/stream.h"
#include "kvos/utf.h"
#include "kvshellex/shellex.h"
#include "kvtest.h"

namespace {

// Builds DIBs and whole documents byte by byte and checks reading, conversion, scaling, painting
// and PNG output against values worked out by hand or by a second method. Bytes appends
// little-endian fields, Header and Packed make the picture data from them, and Document sets such
// data behind a head and a directory. The scaling tests form a chain: shxScaleToFit must equal the
// plain AreaAverage here, and shxDibScaleToFit must then equal shxScaleToFit on the converted
// picture. Files are written to temporary directories made for each test that needs them.
struct Bytes {
  std::string b;
  Bytes& u8(uint8_t v) {
    b.push_back(static_cast<char>(v));
    return *this;
  }
  Bytes& u16(uint16_t v) { return u8(static_cast<uint8_t>(v & 0xFF)).u8(static_cast<uint8_t>(v >> 8)); }
  Bytes& u32(uint32_t v) { return u16(static_cast<uint16_t>(v & 0xFFFF)).u16(static_cast<uint16_t>(v >> 16)); }
  Bytes& raw(const std::string& s) {
    b += s;
    return *this;
  }
};

// A BITMAPINFOHEADER (or a larger header) and nothing else.
std::string Header(uint32_t size, int32_t w, int32_t h, uint16_t bits, uint32_t used = 0) {
  Bytes b;
  // The fields in order are header size, width, height, planes, bit count, compression and image
  // size; the next line adds two resolutions, colours used and colours important.
  b.u32(size).u32(static_cast<uint32_t>(w)).u32(static_cast<uint32_t>(h)).u16(1).u16(bits).u32(0).u32(0);
  b.u32(0).u32(0).u32(used).u32(0);
  // The fields above fill 40 bytes; a 124-byte header gets 84 zero bytes after them.
  b.b.resize(size, '\0');
  return b.b;
}

TEST(Dib, Measures) {
  const struct {
    const char* what;
    uint32_t header;
    int32_t w, h;
    uint16_t bits;
    // headerSize counts the colour table too: a 1-bit picture has 2 entries of 4 bytes, so 40 + 8
    // = 48. Its 33 pixels need 33 bits, padded to 64, which makes a row of 8 bytes.
    uint32_t used, headerSize, size;
  } cases[] = {
      {"8-bit, full table", 40, 1, 1, 8, 0, 1064, 1064 + 4},
      {"8-bit, 16 colours used", 40, 1, 1, 8, 16, 104, 104 + 4},
      {"24-bit, 3 wide: rows of 12", 40, 3, 2, 24, 0, 40, 40 + 24},
      {"1-bit, 33 wide: rows of 8", 40, 33, 1, 1, 0, 48, 48 + 8},
      {"32-bit with a 124-byte header", 124, 2, 2, 32, 0, 124, 124 + 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string dib = Header(c.header, c.w, c.h, c.bits, c.used);
    dib.resize(c.size, '\0');
    EXPECT_EQ(gxGetDIBHeaderSize(dib.data()), c.headerSize);
    EXPECT_EQ(gxGetDIBSize(dib.data()), c.size);
    EXPECT_EQ(gxGetDIBBits(dib.data()), reinterpret_cast<uint8_t*>(dib.data()) + c.headerSize);
    EXPECT_TRUE(shxCheckDib(dib.data(), dib.size(), nullptr));
    // One byte less must be refused, which shows that the expected size is the smallest the check
    // accepts.
    EXPECT_FALSE(shxCheckDib(dib.data(), dib.size() - 1, nullptr));
  }
}

TEST(Dib, SavedAsBmpAndFreedThroughItsBitmap) {
  std::string dib = Header(40, 1, 1, 24);
  // One pixel of three bytes and one byte of padding. The length is given because the literal
  // contains a zero byte.
  dib += std::string("\x01\x02\x03\x00", 4);
  GXFILE m = gxOpen(u"", "wm");
  ASSERT_TRUE(m);
  ASSERT_EQ(gxSaveDIBtoFP(m, dib.data()), 1);
  // The length has to be taken while the stream is open, since gxCloseMem returns only the buffer.
  const uint32_t n = static_cast<uint32_t>(gxTell(m));
  void* bytes = gxCloseMem(m);
  // The DIB is 40 + 4 = 44 bytes, so the file is 58 bytes long and its pixels start at 40 + 14 =
  // 54.
  const std::string want = Bytes().raw("BM").u32(44 + 14).u16(0).u16(0).u32(40 + 14).b + dib;
  EXPECT_EQ(std::string(static_cast<char*>(bytes), n), want);
  vmFree(bytes);
  // A DIB whose memory a bitmap owns is freed with the bitmap, once (the
  // sanitizer sees a second free); a plain one is freed itself.
  auto* bitmap = new SHXBITMAP;
  bitmap->dib.assign(dib.begin(), dib.end());
  // The map is keyed by the address of the vector's data, so the vector must not reallocate
  // between this call and gxFreeDIB.
  gxSetDIBHandleMap(bitmap, bitmap->dib.data());
  gxFreeDIB(bitmap->dib.data());
  void* plain = std::malloc(48);
  std::memcpy(plain, dib.data(), 44);
  gxFreeDIB(plain);
  gxFreeDIB(nullptr);
}

std::string Zlib(const std::string& s) {
  // n goes into compress as the room available, the worst case for this input, and comes back as
  // the length used; the string is then cut to it.
  uLongf n = compressBound(s.size());
  std::string out(n, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(s.data()), s.size());
  out.resize(n);
  return out;
}

// A length other than 0 is written as given. Type 32 entries need this, because the reader expects
// 8 in that field although the data is longer.
struct Entry {
  uint16_t type, length;  // length 0: the data's size
  std::string data;
};

std::string Document(const std::vector<Entry>& entries, uint16_t major = 8, uint16_t kind = 18) {
  Bytes b;
  // The reader looks for the kind at byte 6, the major version at byte 10 and the entry count at
  // byte 16. The defaults, 18 and 8, are values it accepts.
  b.u32(0xFF004342).u16(12).u16(kind).u16(94).u16(major).u32(0);
  b.u16(static_cast<uint16_t>(entries.size())).u16(0).u32(0);
  // Data starts after the 24-byte head and 8 bytes for each entry, so at 32 with one entry and at
  // 40 with two. Each entry's offset then grows by the sizes of the data before it.
  uint32_t at = 24 + 8 * static_cast<uint32_t>(entries.size());
  for (const Entry& e : entries) {
    b.u16(e.type).u16(e.length ? e.length : static_cast<uint16_t>(e.data.size())).u32(at);
    at += static_cast<uint32_t>(e.data.size());
  }
  for (const Entry& e : entries) b.raw(e.data);
  return b.b;
}

// A 2 x 1 picture: 24-bit (red, blue) or 32-bit with alpha.
std::string Plain() { return Header(40, 2, 1, 24) + std::string("\x00\x00\xFF\xFF\x00\x00\x00\x00", 8); }
// Bytes are stored blue, green, red, alpha: the first pixel is green with alpha 128, the second
// black and fully clear.
std::string WithAlpha() { return Header(40, 2, 1, 32) + std::string("\x00\xFF\x00\x80\x00\x00\x00\x00", 8); }
// The unpacked size comes first, then the packed one, the order in which the reader takes them.
std::string Packed(const std::string& dib) {
  const std::string z = Zlib(dib);
  return Bytes().u32(static_cast<uint32_t>(dib.size())).u32(static_cast<uint32_t>(z.size())).raw(z).b;
}

TEST(Thumbnail, EntriesAndDamage) {
  struct Case {
    const char* what;
    std::string doc;
    int32_t kind;  // 0: none
    // A part of the expected message, looked for anywhere in it; an empty one skips that check.
    std::string why;
  };
  // The cut documents rest on their layout: one plain entry gives 24 + 8 + 48 = 80 bytes. Cut to
  // 28, the directory itself is incomplete; cut to 40, the directory is whole but only 8 of the
  // picture's 48 bytes remain.
  const Case cases[] = {
      {"entry 25: plain", Document({{25, 0, Plain()}}), SHX_KIND_PLAIN, ""},
      {"entry 32: with alpha", Document({{32, 8, Packed(WithAlpha())}}), SHX_KIND_ALPHA, ""},
      {"the first in the directory wins (25)", Document({{25, 0, Plain()}, {32, 8, Packed(WithAlpha())}}),
       SHX_KIND_PLAIN, ""},
      {"the first in the directory wins (32)", Document({{32, 8, Packed(WithAlpha())}, {25, 0, Plain()}}),
       SHX_KIND_ALPHA, ""},
      {"entry 32 without 8 in its second field, no 25", Document({{32, 0, Packed(WithAlpha())}}), 0, "no thumbnail"},
      {"a print-job container", Document({{25, 0, Plain()}}, 8, 33), 0, "another kind"},
      {"version 7", Document({{25, 0, Plain()}}, 7), 0, "too old"},
      {"too short", "BC\0\xFF", 0, "too short"},
      {"a directory past the end", Document({{25, 0, Plain()}}).substr(0, 28), 0, "directory"},
      {"an entry past the end", Document({{25, 0, Plain()}}).substr(0, 40), 0, "past the end"},
      {"a packed size past the end", Document({{32, 8, Bytes().u32(48).u32(1000).raw("xx").b}}), 0, "past the end"},
      {"an unpacked size past the limit", Document({{32, 8, Bytes().u32(0x40000000).u32(2).raw("xx").b}}), 0,
       "out of range"},
      {"packed data that does not unpack", Document({{32, 8, Bytes().u32(48).u32(4).raw("junk").b}}), 0,
       "does not unpack"},
      {"a DIB whose rows run past it", Document({{25, 0, Header(40, 100, 100, 24)}}), 0, "rows run past"},
      {"a DIB with huge sides", Document({{25, 0, Header(40, 100000, 1, 24) + std::string(4000, '\0')}}), 0,
       "sides are out of range"},
      {"a negative height", Document({{25, 0, Header(40, 1, -1, 24) + std::string(4, '\0')}}), 0, "sides"},
      {"a compressed DIB", Document({{25, 0, [] { std::string h = Header(40, 1, 1, 24) + std::string(4, '\0'); h[16] = 1; return h; }()}}), 0,
       "compressed"},
      {"a colour table longer than the bit count allows", Document({{25, 0, Header(40, 1, 1, 1, 3) + std::string(16, '\0')}}), 0,
       "colour table"},
  };
  const std::string dir = kvtest::NewTempDir("thumbs");
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts at a value no case expects, so a reader that left kind unset on failure would be
    // noticed.
    int32_t kind = -1;
    ShxError e;
    void* dib = shxReadThumbnailMem(c.doc.data(), c.doc.size(), &kind, &e);
    EXPECT_EQ(dib != nullptr, c.kind != 0);
    EXPECT_EQ(kind, c.kind);
    if (!c.why.empty()) {
      EXPECT_NE(e.why.find(c.why), std::string::npos) << e.why;
    }
    // The cases without a thumbnail pass null here, which gxFreeDIB ignores.
    gxFreeDIB(dib);
    // The same from a file.
    const std::string path = dir + "/" + std::to_string(n++) + ".kvd";
    kvtest::WriteFile(path, c.doc);
    dib = shxReadThumbnail(path, &kind, &e);
    EXPECT_EQ(kind, c.kind);
    gxFreeDIB(dib);
  }
  int32_t kind = 0;
  ShxError e;
  EXPECT_EQ(shxReadThumbnail(dir, &kind, &e), nullptr);  // a folder is no document
}

TEST(Thumbnail, PixelsOfEachBitCount) {
  int32_t w = 0, h = 0;
  std::vector<uint8_t> px;
  ASSERT_TRUE(shxDibToRgba(Plain().data(), Plain().size(), SHX_KIND_PLAIN, &w, &h, &px));
  // The stored bytes 00 00 FF are blue, green, red, so the first pixel comes out as red and the
  // second as blue, both opaque.
  EXPECT_EQ(px, (std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 255}));
  ASSERT_TRUE(shxDibToRgba(WithAlpha().data(), WithAlpha().size(), SHX_KIND_ALPHA, &w, &h, &px));
  EXPECT_EQ(px, (std::vector<uint8_t>{0, 255, 0, 128, 0, 0, 0, 0}));
  // The same 32-bit pixels as a plain DIB are opaque.
  ASSERT_TRUE(shxDibToRgba(WithAlpha().data(), WithAlpha().size(), SHX_KIND_PLAIN, &w, &h, &px));
  EXPECT_EQ(px[3], 255);
  // 1-bit, 2 x 2, rows bottom-up: the top row is the second stored.
  std::string mono = Header(40, 2, 2, 1) + std::string("\x00\x00\x00\x00\xFF\xFF\xFF\x00", 8) +
                     std::string("\x40\x00\x00\x00\x80\x00\x00\x00", 8);
  ASSERT_TRUE(shxDibToRgba(mono.data(), mono.size(), SHX_KIND_PLAIN, &w, &h, &px));
  // Colour 0 is black and 1 is white. The second stored row, 0x80, starts with bits 1 0 and gives
  // white, black on top; the first, 0x40, gives black, white below it.
  EXPECT_EQ(px, (std::vector<uint8_t>{255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255}));
  // 8-bit with two colours used: an index past the table is black.
  std::string indexed = Header(40, 2, 1, 8, 2) + std::string("\x10\x20\x30\x00\x40\x50\x60\x00", 8) +
                        std::string("\x01\x07\x00\x00", 4);
  ASSERT_TRUE(shxDibToRgba(indexed.data(), indexed.size(), SHX_KIND_PLAIN, &w, &h, &px));
  // Index 1 picks the entry 40 50 60, turned round to red 60, green 50, blue 40. Index 7 is not
  // below the 2 colours used.
  EXPECT_EQ(px, (std::vector<uint8_t>{0x60, 0x50, 0x40, 255, 0, 0, 0, 255}));
}

TEST(Thumbnail, ScaledToFitByAreaAverage) {
  // 4 x 2: left half white, right half black; into a box of 2.
  std::vector<uint8_t> px;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x)
      for (uint8_t v : {x < 2 ? uint8_t(255) : uint8_t(0), x < 2 ? uint8_t(255) : uint8_t(0),
                        x < 2 ? uint8_t(255) : uint8_t(0), uint8_t(255)})
        px.push_back(v);
  std::vector<uint8_t> out;
  int32_t w = 0, h = 0;
  // The width is the longer side and becomes 2; the height is (2 * 2 + 4 / 2) / 4 = 1 in integers.
  shxScaleToFit(px, 4, 2, 2, &out, &w, &h);
  ASSERT_EQ(w, 2);
  ASSERT_EQ(h, 1);
  EXPECT_EQ(out, (std::vector<uint8_t>{255, 255, 255, 255, 0, 0, 0, 255}));
  shxScaleToFit(px, 4, 2, 3, &out, &w, &h);  // a third of a pixel straddles
  ASSERT_EQ(w, 3);
  // In thirds of a source pixel, the middle output pixel covers 4 to 8: two units of the white
  // pixel at 3 to 6 and two of the black one at 6 to 9. The mean 127.5 rounds up to 128.
  EXPECT_EQ(out[4], 128);
  shxScaleToFit(px, 4, 2, 256, &out, &w, &h);  // never made larger
  EXPECT_EQ(w, 4);
  EXPECT_EQ(out, px);
  // Transparent pixels lend no colour to what they share.
  std::vector<uint8_t> half = {255, 0, 0, 255, 0, 255, 0, 0};
  shxScaleToFit(half, 2, 1, 1, &out, &w, &h);
  // The clear green pixel has weight 0 in the colour sum, so red stays 255, while alpha is the
  // mean of 255 and 0, rounded up to 128.
  EXPECT_EQ(out, (std::vector<uint8_t>{255, 0, 0, 128}));
}

// Every output pixel against the area average taken pixel by pixel (each
// source pixel's colour * alpha * coverage), on random sizes, boxes and
// alpha, opaque or not, a side much longer than the other included.
std::vector<uint8_t> AreaAverage(const std::vector<uint8_t>& px, int32_t w, int32_t h, int32_t ow, int32_t oh) {
  // Output pixels that gather no alpha keep these zeros, as they do in the code under test.
  std::vector<uint8_t> out(static_cast<size_t>(ow) * static_cast<size_t>(oh) * 4, 0);
  for (int64_t y = 0; y < oh; ++y)
    for (int64_t x = 0; x < ow; ++x) {
      int64_t acc[4] = {0, 0, 0, 0}, weight = 0;
      // Both sides are multiplied out to stay in integers: output row y covers y * h to (y + 1) *
      // h, and source row sy covers sy * oh to (sy + 1) * oh. The loop starts at the first source
      // row that can overlap and stops at the first that begins past the end.
      for (int64_t sy = y * h / oh; sy < h && sy * oh < (y + 1) * h; ++sy)
        for (int64_t sx = x * w / ow; sx < w && sx * ow < (x + 1) * w; ++sx) {
          const int64_t wy = std::min((y + 1) * h, (sy + 1) * oh) - std::max(y * h, sy * oh);
          const int64_t wx = std::min((x + 1) * w, (sx + 1) * ow) - std::max(x * w, sx * ow);
          if (wx <= 0 || wy <= 0) continue;
          const uint8_t* p = px.data() + (sy * w + sx) * 4;
          // Colour is weighted by alpha as well as by area, so it is later divided by the alpha
          // sum, whereas alpha itself is divided by the area.
          for (int c = 0; c < 3; ++c) acc[c] += int64_t{p[c]} * p[3] * wx * wy;
          acc[3] += int64_t{p[3]} * wx * wy;
          weight += wx * wy;
        }
      uint8_t* o = out.data() + (y * ow + x) * 4;
      if (weight && acc[3]) {
        // Adding half the divisor rounds to nearest. The test compares bytes exactly, so this must
        // round as the scaler does.
        for (int c = 0; c < 3; ++c) o[c] = static_cast<uint8_t>((acc[c] + acc[3] / 2) / acc[3]);
        o[3] = static_cast<uint8_t>((acc[3] + weight / 2) / weight);
      }
    }
  return out;
}

TEST(Thumbnail, ScaledLikeThePixelByPixelAverage) {
  std::vector<unsigned> seeds = {1, 7, 2026};
  // One seed differs from run to run and is printed, so that a failure it causes can be repeated.
  seeds.push_back(std::random_device{}());
  std::printf("fresh seed %u\n", seeds.back());
  for (const unsigned seed : seeds) {
    std::mt19937 rng(seed);
    for (int round = 0; round < 40; ++round) {
      // Every eighth round allows a width up to 300 and the round after it a height up to 300,
      // which brings in the long, narrow pictures.
      const int32_t w = std::uniform_int_distribution<int32_t>(1, round % 8 == 0 ? 300 : 60)(rng);
      const int32_t h = std::uniform_int_distribution<int32_t>(1, round % 8 == 1 ? 300 : 60)(rng);
      // The box may exceed the longer side by up to 2, so pictures that already fit and must keep
      // their size are drawn too.
      const int32_t box = std::uniform_int_distribution<int32_t>(1, std::max(w, h) + 2)(rng);
      const int alphaMode = round % 3;  // opaque, any alpha, mostly clear
      std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
      for (size_t i = 0; i < px.size(); ++i) {
        px[i] = static_cast<uint8_t>(rng());
        // The third mode keeps an alpha below 32 and clears the rest, leaving about one pixel in
        // eight faintly visible; this tests division by small alpha sums.
        if (i % 4 == 3) px[i] = alphaMode == 0 ? 255 : alphaMode == 1 ? px[i] : (px[i] < 32 ? px[i] : 0);
      }
      std::vector<uint8_t> out;
      int32_t ow = 0, oh = 0;
      shxScaleToFit(px, w, h, box, &out, &ow, &oh);
      ASSERT_EQ(std::max(ow, oh), std::min(box, std::max(w, h))) << "seed " << seed << " " << w << "x" << h;
      ASSERT_EQ(out, AreaAverage(px, w, h, ow, oh))
          << "seed " << seed << " round " << round << ": " << w << "x" << h << " into " << box;
    }
  }
}

// The thumbnailer fits the stored picture a row at a time: the same pixels
// as the whole picture converted and then scaled, for every bit count and
// kind; the DIBs sit in buffers of their exact size, so a row read past the
// end shows under the address sanitizer.
TEST(Thumbnail, FittedFromTheDibLikeTheWholePicture) {
  std::mt19937 rng(72);
  auto noise = [&](size_t n) {
    std::string b(n, '\0');
    for (char& c : b) c = static_cast<char>(rng());
    return b;
  };
  const std::string mono = Header(40, 2, 2, 1) + std::string("\x00\x00\x00\x00\xFF\xFF\xFF\x00", 8) +
                           std::string("\x40\x00\x00\x00\x80\x00\x00\x00", 8);
  // The noise covers the colour table and then the padded rows. In the 4-bit case that is 16
  // entries of 4 bytes, then 5 rows of 8, since 9 pixels take 36 bits, padded to 64. The short
  // 8-bit table has 100 entries, so indexes from 100 up occur in the noise as well.
  const struct {
    const char* name;
    std::string dib;
    int32_t kind;
  } cases[] = {
      {"24-bit", Plain(), SHX_KIND_PLAIN},
      {"32-bit with alpha", WithAlpha(), SHX_KIND_ALPHA},
      {"32-bit plain", WithAlpha(), SHX_KIND_PLAIN},
      {"1-bit", mono, SHX_KIND_PLAIN},
      {"4-bit", Header(40, 9, 5, 4) + noise(64 + 5 * 8), SHX_KIND_PLAIN},
      {"8-bit, short table", Header(40, 13, 6, 8, 100) + noise(400 + 6 * 16), SHX_KIND_PLAIN},
      // rows of 24-bit pixels without padding (the last pixel ends the
      // DIB) and with it
      {"24-bit 40 x 31", Header(40, 40, 31, 24) + noise(40 * 3 * 31), SHX_KIND_PLAIN},
      {"24-bit 37 x 50", Header(40, 37, 50, 24) + noise(112 * 50), SHX_KIND_PLAIN},
      {"32-bit 45 x 33", Header(40, 45, 33, 32) + noise(45 * 4 * 33), SHX_KIND_ALPHA},
  };
  for (const auto& c : cases) {
    // A string keeps a zero after its last character, where a read one byte too far would go
    // unseen; the vector has no such terminator.
    const std::vector<uint8_t> dib(c.dib.begin(), c.dib.end());
    int32_t w = 0, h = 0;
    std::vector<uint8_t> whole;
    ASSERT_TRUE(shxDibToRgba(dib.data(), dib.size(), c.kind, &w, &h, &whole)) << c.name;
    // Box 1 reduces everything to one pixel; 256 is larger than every side here, so that pass
    // compares unscaled pictures.
    for (const int32_t box : {1, 2, 7, 16, 40, 256}) {
      std::vector<uint8_t> want, got;
      // The two pairs start at different values, so sizes that neither function had set would not
      // compare equal.
      int32_t ww = 0, wh = 0, gw = -1, gh = -1;
      shxScaleToFit(whole, w, h, box, &want, &ww, &wh);
      ASSERT_TRUE(shxDibScaleToFit(dib.data(), dib.size(), c.kind, box, &got, &gw, &gh)) << c.name;
      EXPECT_EQ(gw, ww) << c.name << " into " << box;
      EXPECT_EQ(gh, wh) << c.name << " into " << box;
      EXPECT_EQ(got, want) << c.name << " into " << box;
    }
  }
  // A DIB the check refuses gives nothing.
  std::vector<uint8_t> out;
  int32_t ow = 0, oh = 0;
  // 31 rows of 120 bytes would need 3720 bytes of pixels, and only 100 follow the header.
  const std::string cut = Header(40, 40, 31, 24) + std::string(100, '\0');
  EXPECT_FALSE(shxDibScaleToFit(cut.data(), cut.size(), SHX_KIND_PLAIN, 16, &out, &ow, &oh));
}

// A picture of no pixels, or fewer bytes than its sides say, gives nothing.
TEST(Thumbnail, NothingScaledFromTooFewPixels) {
  // The old contents and the -1 sides below show that the call clears its results and does not
  // merely leave them alone.
  std::vector<uint8_t> out = {1, 2, 3, 4};
  int32_t ow = -1, oh = -1;
  // A 4 x 4 picture needs 64 bytes, so 63 is one short.
  for (const auto& [w, h, bytes] : {std::tuple{0, 4, 0}, std::tuple{4, 0, 0}, std::tuple{4, 4, 63}}) {
    shxScaleToFit(std::vector<uint8_t>(static_cast<size_t>(bytes), 9), w, h, 2, &out, &ow, &oh);
    EXPECT_TRUE(out.empty()) << w << "x" << h;
    EXPECT_EQ(ow, 0);
    EXPECT_EQ(oh, 0);
  }
}

TEST(Preview, PlacedInThePane) {
  const struct {
    int32_t bw, bh, w, h;
    // The picture keeps its proportions and is centred: 200 x 100 in a pane 100 wide and 400 high
    // becomes 100 x 50, with (400 - 50) / 2 = 175 above it. A pane without width gives an empty
    // rectangle at its corner.
    ShxRect want;
  } cases[] = {
      {200, 100, 400, 400, {0, 100, 400, 300}},
      {200, 100, 100, 400, {0, 175, 100, 225}},
      {100, 200, 400, 400, {100, 0, 300, 400}},
      {100, 100, 0, 400, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const ShxRect r = shxPreviewRect(c.bw, c.bh, ShxRect{0, 0, c.w, c.h});
    EXPECT_EQ(r.left, c.want.left);
    EXPECT_EQ(r.top, c.want.top);
    EXPECT_EQ(r.right, c.want.right);
    EXPECT_EQ(r.bottom, c.want.bottom);
  }
  // The pane: the margins in the window colour, the picture blended over it.
  std::vector<uint8_t> out;
  // The 2 x 1 picture becomes 4 x 2 and is centred in rows 1 and 2 of the pane. In row 1, column 0
  // takes the clear source pixel and column 3 the opaque one; row 0 is margin.
  shxPaintPreview({0, 0, 0, 0, 0, 0, 0, 255}, 2, 1, SHX_KIND_ALPHA, 4, 4, &out);
  EXPECT_EQ(out.size(), 64u);
  EXPECT_EQ(out[0], 255);                         // a margin
  EXPECT_EQ(out[4 * (4 * 1 + 0)], 255);           // transparent black: white
  EXPECT_EQ(out[4 * (4 * 1 + 3)], 0);             // opaque black
  shxPaintPreview({}, 0, 0, SHX_KIND_PLAIN, 2, 2, &out);  // no picture: all window colour
  EXPECT_EQ(out, std::vector<uint8_t>(16, 255));
}

TEST(Handler, KeepsTheThumbnailUntilInitialisedAgain) {
  const std::string dir = kvtest::NewTempDir("handler");
  kvtest::WriteFile(dir + "/a.kvd", Document({{25, 0, Plain()}}));
  CHandler h;
  h.InitializeWithFile(dir + "/a.kvd");
  std::vector<uint8_t> px;
  int32_t w = 0, ht = 0, kind = 0;
  ShxError e;
  ASSERT_TRUE(h.GetThumbnail(&px, &w, &ht, &kind, &e));
  // The handler holds the DIB it read, so the next call succeeds although the file no longer
  // contains a picture.
  kvtest::WriteFile(dir + "/a.kvd", "no longer a document");
  EXPECT_TRUE(h.GetThumbnail(&px, &w, &ht, &kind, &e));  // kept
  // Even the same path drops the kept DIB, so the following calls read the changed file.
  h.InitializeWithFile(dir + "/a.kvd");
  EXPECT_FALSE(h.GetThumbnail(&px, &w, &ht, &kind, &e));
  // Cleared so that the message checked below can only come from GetThumbnailFitted.
  e.why.clear();
  EXPECT_FALSE(h.GetThumbnailFitted(256, &px, &w, &ht, &kind, &e));
  EXPECT_FALSE(e.why.empty());
  const std::string doc = Document({{32, 8, Packed(WithAlpha())}});
  h.InitializeWithStream(std::vector<uint8_t>(doc.begin(), doc.end()));
  ASSERT_TRUE(h.GetThumbnail(&px, &w, &ht, &kind, &e));
  EXPECT_EQ(kind, SHX_KIND_ALPHA);
  // Reset because the previous call left the expected value in it.
  kind = 0;
  std::vector<uint8_t> fitted;
  ASSERT_TRUE(h.GetThumbnailFitted(1, &fitted, &w, &ht, &kind, &e));
  EXPECT_EQ(kind, SHX_KIND_ALPHA);
  // Green with alpha 128 and a clear pixel share one output pixel: the colour stays green, and
  // alpha is 128 / 2 = 64.
  EXPECT_EQ(fitted, (std::vector<uint8_t>{0, 255, 0, 64}));  // half of it clear
  // Initialising with a stream clears the path of the file used before.
  EXPECT_EQ(h.Path(), "");
  // A path over 511 characters is replaced by an empty one, not cut short, as a cut path could
  // name a different file.
  h.InitializeWithFile(std::string(600, 'a'));  // longer than the handler holds
  EXPECT_EQ(h.Path(), "");
}

TEST(Png, WrittenOnlyWhereAllowed) {
  const std::string dir = kvtest::NewTempDir("png");
  const std::vector<uint8_t> px = {1, 2, 3, 255};
  std::string why;
  ASSERT_TRUE(shxWritePng(dir + "/a.png", px, 1, 1, "", &why)) << why;
  // A PNG file begins with a byte that is not a letter, followed by these three.
  EXPECT_EQ(kvtest::ReadFile(dir + "/a.png").substr(1, 3), "PNG");
  ASSERT_EQ(symlink((dir + "/a.png").c_str(), (dir + "/link.png").c_str()), 0);
  EXPECT_FALSE(shxWritePng(dir + "/link.png", px, 1, 1, "", &why));
  EXPECT_EQ(why, "it is a link");
  // The target passes the link and file type checks, then is recognised as the document by its
  // device and inode numbers.
  EXPECT_FALSE(shxWritePng(dir + "/a.png", px, 1, 1, dir + "/a.png", &why));
  EXPECT_EQ(why, "it is the document being read");
  EXPECT_FALSE(shxWritePng(dir, px, 1, 1, "", &why));
  // A 2 x 1 picture needs 8 bytes and px holds 4, so the call is refused before the path is looked
  // at.
  EXPECT_FALSE(shxWritePng(dir + "/b.png", px, 2, 1, "", &why));  // too few pixels
}

}  // namespace
