// Pictures: PNG, JPEG, TIFF, GIF and BMP images in files of their own or
// embedded in documents.
#include "gxwin/picture.h"

#include <cstdio>

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "gxmemman/compress.h"
#include "gxmemman/fileops.h"
#include "gxmemman/pool.h"
#include "gxwin/imagedecode.h"

namespace {

// Largest image data taken from a file.
constexpr uint32_t kMaxBytes = 256u << 20;

// Resolution given to a picture whose file names none.
constexpr uint16_t kDefaultDpi = 300;

// Decodes the picture's bytes whole (so damaged data is found now, not
// when it is painted; a JPEG at an eighth of its size, which still reads
// every byte) and takes its size, resolution and format.
bool Measure(const uint8_t* p, uint32_t n, GXPICSTR* pic, int32_t* format) {
  GXIMAGEINFO info{};
  uint32_t* pixels = gxDecodeImagePixels(p, n, GX_IMGFMT_NONE, 8, &info, nullptr, nullptr);
  if (!pixels) return false;
  std::free(pixels);
  pic->naturalWidth = static_cast<uint16_t>(info.width);
  pic->naturalHeight = static_cast<uint16_t>(info.height);
  pic->resolutionX = info.dpiX > 0 && info.dpiX <= 0xFFFF ? static_cast<uint16_t>(info.dpiX) : kDefaultDpi;
  pic->resolutionY = info.dpiY > 0 && info.dpiY <= 0xFFFF ? static_cast<uint16_t>(info.dpiY) : kDefaultDpi;
  *format = info.format;
  return true;
}

// Inflates one zlib stream into a new malloc block, at most kMaxBytes; the
// input must end with the stream's end. The raw length need not be known.
uint8_t* Inflate(const uint8_t* in, uint32_t inLength, uint32_t* outLength) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return nullptr;
  size_t capacity = inLength < (1u << 16) ? (1u << 16) : inLength;
  if (capacity > kMaxBytes) capacity = kMaxBytes;
  auto* out = static_cast<uint8_t*>(std::malloc(capacity));
  z.next_in = const_cast<uint8_t*>(in);
  z.avail_in = inLength;
  size_t used = 0;
  bool ok = false;
  while (out) {
    if (used == capacity) {
      if (capacity >= kMaxBytes) break;
      const size_t grown = capacity * 2 > kMaxBytes ? kMaxBytes : capacity * 2;
      auto* bigger = static_cast<uint8_t*>(std::realloc(out, grown));
      if (!bigger) break;
      out = bigger;
      capacity = grown;
    }
    z.next_out = out + used;
    z.avail_out = static_cast<uInt>(capacity - used);
    const int rc = inflate(&z, Z_NO_FLUSH);
    used = capacity - z.avail_out;
    if (rc == Z_STREAM_END) {
      ok = z.avail_in == 0;  // nothing may follow the stream
      break;
    }
    if ((rc != Z_OK && rc != Z_BUF_ERROR) || (rc == Z_BUF_ERROR && z.avail_out != 0)) break;
  }
  inflateEnd(&z);
  if (!ok) {
    std::free(out);
    return nullptr;
  }
  *outLength = static_cast<uint32_t>(used);
  return out;
}

// Reads n bytes at offset of a stream into a malloc block.
uint8_t* ReadAt(GXFILE stream, int64_t offset, uint32_t n) {
  if (n > kMaxBytes || gxSeek(stream, offset, SEEK_SET) != 0) return nullptr;
  auto* bytes = static_cast<uint8_t*>(std::malloc(n ? n : 1));
  if (bytes && gxRead(bytes, 1, n, stream) != static_cast<int32_t>(n)) {
    std::free(bytes);
    return nullptr;
  }
  return bytes;
}

}  // namespace

uint8_t* gxReadPictureBytes(GXFILE stream, const GXPICSTR* pic, uint32_t* length) {
  *length = 0;
  GXFILE own = nullptr;
  if (!stream || !pic->dataPosition) {
    own = gxOpen(pic->fileName, "rb");
    if (!own) return nullptr;
    stream = own;
  }
  uint8_t* bytes = nullptr;
  uint32_t n = 0;
  if (pic->dataPosition) {
    const int64_t back = gxTell64(stream);
    bytes = ReadAt(stream, pic->dataPosition, static_cast<uint32_t>(pic->dataLength));
    n = static_cast<uint32_t>(pic->dataLength);
    if (!own) gxSeek(stream, back, SEEK_SET);
    if (bytes && (pic->flags & GXPIC_COMPRESSED)) {
      // One zlib stream; its raw length (the second save value) is not
      // needed, so data whose versioned block is missing still reads.
      uint32_t raw = 0;
      uint8_t* out = Inflate(bytes, n, &raw);
      std::free(bytes);
      bytes = out;
      n = raw;
    }
  } else {
    gxSeek(stream, 0, SEEK_END);
    const int64_t size = gxTell64(stream);
    if (size >= 0 && size <= kMaxBytes) {
      n = static_cast<uint32_t>(size);
      bytes = ReadAt(stream, 0, n);
    }
  }
  if (own) gxClose(own);
  if (bytes) *length = n;
  return bytes;
}

int32_t gxLoadPicture(GXFILE stream, GXPICSTR* pic) {
  if (!pic) return 1;
  if (!stream || !pic->dataPosition) {
    GXFILE probe = gxOpen(pic->fileName, "rb");
    if (!probe) return -1;
    gxClose(probe);
  }
  uint32_t n = 0;
  uint8_t* bytes = gxReadPictureBytes(stream, pic, &n);
  if (!bytes) return 1;
  int32_t format = 0;
  const bool ok = Measure(bytes, n, pic, &format);
  std::free(bytes);
  if (!ok) return 1;
  pic->loaded = 1;
  return 0;
}

int32_t gxSavePicture(GXFILE stream, GXPICSTR* pic, int32_t compress) {
  uint32_t n = 0;
  uint8_t* bytes = gxReadPictureBytes(nullptr, pic, &n);
  if (!bytes) return 0;
  const int32_t format = gxImageFormatOf(bytes, n);
  int32_t ok = 0;
  if (compress == 1) {
    uint32_t packedLength = 0;
    void* packed = gxCompressMem(bytes, n, &packedLength, nullptr);
    ok = packed && gxWrite(packed, 1, packedLength, stream) == static_cast<int32_t>(packedLength);
    vmFree(packed);
    if (ok) pic->flags |= GXPIC_COMPRESSED;
  } else {
    ok = gxWrite(bytes, 1, n, stream) == static_cast<int32_t>(n);
    if (ok) pic->flags &= static_cast<uint16_t>(~GXPIC_COMPRESSED);
  }
  std::free(bytes);
  if (ok) {
    pic->saveValues[0] = format;
    pic->saveValues[1] = static_cast<int32_t>(n);
  }
  return ok;
}

void gxSetPictureName(GXPICSTR* pic, const char16_t* name, int32_t dataPosition,
                      int32_t temporary, int32_t compressed) {
  if ((pic->flags & GXPIC_TEMPORARY) && pic->fileName[0] &&
      (!name || std::u16string_view(name) != pic->fileName))
    gxRemove(pic->fileName);
  // A name that does not fit names nothing (a cut name could name another
  // file).
  size_t n = 0;
  while (name && name[n] && n < 261) ++n;
  if (n > 260) n = 0;
  for (size_t i = 0; i < n; ++i) pic->fileName[i] = name[i];
  pic->fileName[n] = 0;
  pic->dataPosition = dataPosition;
  pic->flags = static_cast<uint16_t>(pic->flags & ~(GXPIC_TEMPORARY | GXPIC_COMPRESSED));
  if (temporary) pic->flags |= GXPIC_TEMPORARY;
  if (compressed) pic->flags |= GXPIC_COMPRESSED;
}

void gxFreePicture(GXPICSTR* pic) {
  if (pic && (pic->flags & GXPIC_TEMPORARY) && pic->fileName[0]) gxRemove(pic->fileName);
}

int32_t gxClonePicture(const GXPICSTR* from, GXPICSTR* to) {
  if (!from || !to) return 0;
  *to = *from;
  to->flags = static_cast<uint16_t>(to->flags & ~GXPIC_TEMPORARY);
  to->loaded = 0;
  return 1;
}

// The mean luminance of the image laid over white (Rec. 601 weights),
// from the image decoded at a reduced size: below 96 dark, above 160 light.
int32_t gxGetPictureBrightnessLevel(const GXPICSTR* picture) {
  if (!picture) return 0;
  uint32_t n = 0;
  uint8_t* bytes = gxReadPictureBytes(nullptr, picture, &n);
  if (!bytes) return 0;
  int32_t w = 0, h = 0;
  uint32_t* pixels = gxDecodeImagePixels(bytes, n, GX_IMGFMT_NONE, 8, nullptr, &w, &h);
  std::free(bytes);
  if (!pixels) return 0;
  uint64_t sum = 0;
  const size_t count = size_t(w) * size_t(h);
  for (size_t i = 0; i < count; ++i) {
    const uint32_t v = pixels[i], white = 255 - (v >> 24);  // premultiplied: add the white let through
    const uint32_t r = ((v >> 16) & 0xFF) + white, g = ((v >> 8) & 0xFF) + white, b = (v & 0xFF) + white;
    sum += 299 * r + 587 * g + 114 * b;
  }
  std::free(pixels);
  const uint64_t mean = count ? sum / (uint64_t{1000} * count) : 0;
  return mean < 96 ? 2 : mean > 160 ? 3 : 1;
}

// A PNG image with an alpha channel (colour types 4 and 6) or a
// transparency chunk before its image data lets what lies below show
// through; a JPEG never does. The chunk walk stays inside the bytes.
int32_t gxIsPictureTransparent(GXFILE stream, const GXPICSTR* picture) {
  if (!picture) return 0;
  uint32_t n = 0;
  uint8_t* bytes = gxReadPictureBytes(stream, picture, &n);
  if (!bytes) return 0;
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  int32_t transparent = 0;
  if (n >= 33 && std::memcmp(bytes, kSignature, 8) == 0 && std::memcmp(bytes + 12, "IHDR", 4) == 0) {
    const uint8_t colourType = bytes[25];
    if (colourType == 4 || colourType == 6) transparent = 1;
    uint64_t at = 8;
    while (!transparent && at + 8 <= n) {
      const uint32_t length = (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) |
                              (uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
      const uint8_t* type = bytes + at + 4;
      if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) break;
      if (std::memcmp(type, "tRNS", 4) == 0) transparent = 1;
      at += uint64_t{12} + length;
    }
  }
  std::free(bytes);
  return transparent;
}

int32_t gxGetPictureColor(const GXPICSTR* picture, const RECT* rect, int32_t x, int32_t y) {
  if (!picture || !rect || rect->right <= rect->left || rect->bottom <= rect->top) return -1;
  if (x < rect->left || x > rect->right || y < rect->top || y > rect->bottom) return -1;
  const int64_t c[4] = {picture->crop[0], picture->crop[1], picture->crop[2], picture->crop[3]};
  for (int64_t v : c)
    if (v < 0 || v >= 10000) return -1;
  if (c[0] + c[2] >= 10000 || c[1] + c[3] >= 10000) return -1;
  uint32_t n = 0;
  uint8_t* bytes = gxReadPictureBytes(nullptr, picture, &n);
  if (!bytes) return -1;
  int32_t w = 0, h = 0;
  uint32_t* pixels = gxDecodeImagePixels(bytes, n, GX_IMGFMT_NONE, 1, nullptr, &w, &h);
  std::free(bytes);
  if (!pixels) return -1;
  // The point's place in the shown part (mirrored as shown), then in the
  // whole image.
  double fx = double(x - rect->left) / double(rect->right - rect->left);
  double fy = double(y - rect->top) / double(rect->bottom - rect->top);
  if (picture->displayFlags & 0x10) fx = 1.0 - fx;
  if (picture->displayFlags & 0x20) fy = 1.0 - fy;
  const double ix = (double(c[0]) + fx * double(10000 - c[0] - c[2])) / 10000.0 * w;
  const double iy = (double(c[1]) + fy * double(10000 - c[1] - c[3])) / 10000.0 * h;
  const int32_t px = ix >= w ? w - 1 : static_cast<int32_t>(ix), py = iy >= h ? h - 1 : static_cast<int32_t>(iy);
  const uint32_t v = pixels[size_t(py) * size_t(w) + size_t(px)];
  std::free(pixels);
  const uint32_t a = v >> 24;
  if (a == 0) return -1;  // a clear pixel has no colour
  auto straight = [a](uint32_t ch) { return a == 255 ? ch : (ch * 255 + a / 2) / a; };
  // 0x00BBGGRR, as colours are kept.
  return static_cast<int32_t>(straight(v & 0xFF) << 16 | straight((v >> 8) & 0xFF) << 8 | straight((v >> 16) & 0xFF));
}
