// Picture files written byte by byte from their formats' own layouts, for
// tests and seed corpora: PNG (chunks with zlib data and CRCs), TIFF
// (little-endian, one uncompressed RGB strip), GIF (an LZW stream that
// clears its table before every pixel, so every code is a pixel), BMP and
// bare device-independent bitmaps (24-bit or 8-bit with a palette), and an
// EXIF orientation block put into JPEG bytes. Pixels are given as
// 0xRRGGBB (PNG: 0xAARRGGBB) by a function of their position.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kvtest {

inline void PutLe16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
inline void PutLe32(std::string& s, uint32_t v) {
  PutLe16(s, v & 0xFFFF);
  PutLe16(s, v >> 16);
}
inline void PutBe32(std::string& s, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
}

inline void PngChunk(std::string& out, const char* type, const std::string& data) {
  PutBe32(out, static_cast<uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  out += body;
  PutBe32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// colourType 6 (RGBA, pixel 0xAARRGGBB) or 3 (palette: pixel is the index,
// palette holds 0xRRGGBB entries; an empty palette writes no PLTE chunk).
// dpi 0 writes no pHYs chunk.
template <typename Pixel>
std::string MakePng(uint32_t w, uint32_t h, Pixel pixel, uint32_t dpi = 0, int colourType = 6,
                    const std::vector<uint32_t>& palette = {}) {
  std::string out("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr;
  PutBe32(ihdr, w);
  PutBe32(ihdr, h);
  ihdr += static_cast<char>(8);
  ihdr += static_cast<char>(colourType);
  ihdr += std::string(3, '\0');
  PngChunk(out, "IHDR", ihdr);
  if (dpi) {
    std::string phys;
    const uint32_t perMetre = (dpi * 10000 + 127) / 254;
    PutBe32(phys, perMetre);
    PutBe32(phys, perMetre);
    phys += '\1';
    PngChunk(out, "pHYs", phys);
  }
  if (colourType == 3 && !palette.empty()) {
    std::string plte;
    for (uint32_t c : palette) {
      plte += static_cast<char>(c >> 16);
      plte += static_cast<char>(c >> 8);
      plte += static_cast<char>(c);
    }
    PngChunk(out, "PLTE", plte);
  }
  std::string raw;
  for (uint32_t y = 0; y < h; ++y) {
    raw += '\0';  // no filter
    for (uint32_t x = 0; x < w; ++x) {
      const uint32_t v = pixel(x, y);
      if (colourType == 3) {
        raw += static_cast<char>(v);
      } else {
        raw += static_cast<char>(v >> 16);
        raw += static_cast<char>(v >> 8);
        raw += static_cast<char>(v);
        raw += static_cast<char>(v >> 24);
      }
    }
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
           static_cast<uLong>(raw.size()));
  packed.resize(packedSize);
  PngChunk(out, "IDAT", packed);
  PngChunk(out, "IEND", "");
  return out;
}

// A little-endian TIFF with one uncompressed RGB strip and its resolution
// in dots per inch. compression other than 1 is written as given (the
// strip stays raw), to make files of codings a reader may refuse.
template <typename Pixel>
std::string MakeTiff(uint32_t w, uint32_t h, Pixel pixel, uint32_t dpi = 72, uint16_t compression = 1) {
  const uint32_t entries = 12, ifd = 8;
  const uint32_t extra = ifd + 2 + entries * 12 + 4;  // bits per sample (6 bytes), two rationals
  const uint32_t bitsAt = extra, xresAt = extra + 6, yresAt = extra + 14, stripAt = extra + 22;
  std::string s("II*\0", 4);
  PutLe32(s, ifd);
  PutLe16(s, entries);
  auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    PutLe16(s, tag);
    PutLe16(s, type);
    PutLe32(s, count);
    PutLe32(s, value);
  };
  entry(256, 4, 1, w);
  entry(257, 4, 1, h);
  entry(258, 3, 3, bitsAt);
  entry(259, 3, 1, compression);
  entry(262, 3, 1, 2);  // RGB
  entry(273, 4, 1, stripAt);
  entry(277, 3, 1, 3);
  entry(278, 4, 1, h);
  entry(279, 4, 1, w * h * 3);
  entry(282, 5, 1, xresAt);
  entry(283, 5, 1, yresAt);
  entry(296, 3, 1, 2);  // inches
  PutLe32(s, 0);        // no next directory
  for (int i = 0; i < 3; ++i) PutLe16(s, 8);
  for (int i = 0; i < 2; ++i) {
    PutLe32(s, dpi);
    PutLe32(s, 1);
  }
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      const uint32_t v = pixel(x, y);
      s += static_cast<char>(v >> 16);
      s += static_cast<char>(v >> 8);
      s += static_cast<char>(v);
    }
  }
  return s;
}

// A GIF89a of one image: the palette (0xRRGGBB entries, padded with black
// to a power of two unless `exactTable` is false and the caller wants a
// short table: entries are then written as given, at least two), pixels as
// palette indexes, LZW codes of minCodeSize + 1 bits, an optional
// transparent index (-1 none).
template <typename Index>
std::string MakeGif(uint32_t w, uint32_t h, const std::vector<uint32_t>& palette, Index index,
                    int transparent = -1, int minCodeSize = 0) {
  uint32_t bits = 1;
  while ((1u << bits) < palette.size()) ++bits;
  if (minCodeSize < 2) minCodeSize = bits < 2 ? 2 : static_cast<int>(bits);
  std::string s("GIF89a", 6);
  PutLe16(s, w);
  PutLe16(s, h);
  s += static_cast<char>(0x80 | 0x70 | (bits - 1));
  s += '\0';
  s += '\0';
  for (uint32_t i = 0; i < (1u << bits); ++i) {
    const uint32_t c = i < palette.size() ? palette[i] : 0;
    s += static_cast<char>(c >> 16);
    s += static_cast<char>(c >> 8);
    s += static_cast<char>(c);
  }
  if (transparent >= 0) {
    s += std::string("\x21\xF9\x04\x01\x00\x00", 6);
    s += static_cast<char>(transparent);
    s += '\0';
  }
  s += '\x2C';
  PutLe16(s, 0);
  PutLe16(s, 0);
  PutLe16(s, w);
  PutLe16(s, h);
  s += '\0';
  s += static_cast<char>(minCodeSize);
  const uint32_t clear = 1u << minCodeSize, size = static_cast<uint32_t>(minCodeSize) + 1;
  std::string data;
  uint32_t acc = 0, accBits = 0;
  auto code = [&](uint32_t c) {
    acc |= c << accBits;
    accBits += size;
    while (accBits >= 8) {
      data += static_cast<char>(acc & 0xFF);
      acc >>= 8;
      accBits -= 8;
    }
  };
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      code(clear);
      code(static_cast<uint32_t>(index(x, y)));
    }
  }
  code(clear + 1);
  if (accBits) data += static_cast<char>(acc & 0xFF);
  for (size_t at = 0; at < data.size(); at += 255) {
    const size_t n = data.size() - at < 255 ? data.size() - at : 255;
    s += static_cast<char>(n);
    s += data.substr(at, n);
  }
  s += '\0';
  s += '\x3B';
  return s;
}

// A device-independent bitmap (40-byte head): 24 bits a pixel, or 8 with
// the palette given (clrUsed = its size); rows bottom-up, padded to 4.
template <typename Pixel>
std::string MakeDib(uint32_t w, uint32_t h, Pixel pixel, const std::vector<uint32_t>& palette = {},
                    uint32_t dpi = 96) {
  const bool indexed = !palette.empty();
  const uint32_t stride = ((w * (indexed ? 8 : 24) + 31) / 32) * 4;
  std::string s;
  PutLe32(s, 40);
  PutLe32(s, w);
  PutLe32(s, h);
  PutLe16(s, 1);
  PutLe16(s, indexed ? 8 : 24);
  PutLe32(s, 0);
  PutLe32(s, stride * h);
  const uint32_t perMetre = (dpi * 10000 + 127) / 254;
  PutLe32(s, perMetre);
  PutLe32(s, perMetre);
  PutLe32(s, static_cast<uint32_t>(palette.size()));
  PutLe32(s, 0);
  for (uint32_t c : palette) PutLe32(s, c & 0xFFFFFF);
  for (uint32_t row = 0; row < h; ++row) {
    const uint32_t y = h - 1 - row;
    std::string line;
    for (uint32_t x = 0; x < w; ++x) {
      const uint32_t v = pixel(x, y);
      if (indexed) {
        line += static_cast<char>(v);
      } else {
        line += static_cast<char>(v);
        line += static_cast<char>(v >> 8);
        line += static_cast<char>(v >> 16);
      }
    }
    line.resize(stride, '\0');
    s += line;
  }
  return s;
}

// A BMP file: the 14-byte file head before a bitmap of MakeDib.
inline std::string MakeBmpFrom(const std::string& dib, uint32_t paletteEntries = 0) {
  std::string s("BM", 2);
  PutLe32(s, static_cast<uint32_t>(14 + dib.size()));
  PutLe32(s, 0);
  PutLe32(s, 14 + 40 + paletteEntries * 4);
  return s + dib;
}

// JPEG bytes with an APP1 EXIF block naming the orientation (1 to 8) put
// right after the start-of-image marker; bigEndian writes "MM" data.
inline std::string WithExifOrientation(const std::string& jpeg, uint16_t orientation, bool bigEndian = false) {
  std::string tiff = bigEndian ? std::string("MM\0\x2A\0\0\0\x08", 8) : std::string("II\x2A\0\x08\0\0\0", 8);
  auto u16 = [&](uint16_t v) {
    if (bigEndian) {
      tiff += static_cast<char>(v >> 8);
      tiff += static_cast<char>(v);
    } else {
      PutLe16(tiff, v);
    }
  };
  auto u32 = [&](uint32_t v) {
    if (bigEndian) PutBe32(tiff, v);
    else PutLe32(tiff, v);
  };
  u16(1);       // one entry
  u16(0x0112);  // orientation
  u16(3);       // SHORT
  u32(1);
  u16(orientation);
  u16(0);
  u32(0);  // no next directory
  const std::string payload = std::string("Exif\0\0", 6) + tiff;
  std::string app1("\xFF\xE1", 2);
  app1 += static_cast<char>((payload.size() + 2) >> 8);
  app1 += static_cast<char>((payload.size() + 2) & 0xFF);
  app1 += payload;
  return jpeg.substr(0, 2) + app1 + jpeg.substr(2);
}

}  // namespace kvtest
