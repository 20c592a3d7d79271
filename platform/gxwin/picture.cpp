// Pictures: PNG and JPEG images in files of their own or embedded in
// documents.
#include "gxwin/picture.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "gxmemman/compress.h"
#include "gxmemman/fileops.h"
#include "gxmemman/pool.h"
#include "gxwin/imagebounds.h"

namespace {

// Largest image data taken from a file.
constexpr uint32_t kMaxBytes = 256u << 20;

int32_t FormatOf(const uint8_t* p, uint32_t n) {
  if (n >= 8 && png_sig_cmp(p, 0, 8) == 0) return GXPIC_PNG;
  if (n >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) return GXPIC_JPEG;
  return 0;
}

// Resolution given to a picture whose file names none.
constexpr uint16_t kDefaultDpi = 300;

uint16_t Dpi(uint64_t perUnit, uint64_t num, uint64_t den) {
  const uint64_t dpi = (perUnit * num + den / 2) / den;
  return dpi == 0 || dpi > 0xFFFF ? kDefaultDpi : static_cast<uint16_t>(dpi);
}

// Reads a PNG whole (so damaged image data is found now, not when it is
// painted) with libpng's simplified reader; the resolution comes from the
// pHYs chunk in front of the image data.
bool PngInfo(const uint8_t* p, uint32_t n, GXPICSTR* pic) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, p, n)) return false;
  const uint32_t w = image.width, h = image.height;
  image.format = PNG_FORMAT_RGBA;
  const uint64_t bytes = static_cast<uint64_t>(w) * h * 4;
  uint8_t* pixels = gxPictureSizeAllowed(w, h, n, kGxDensePixelsPerByte) && bytes <= kMaxBytes
                        ? static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bytes)))
                        : nullptr;
  const bool ok = pixels && png_image_finish_read(&image, nullptr, pixels, 0, nullptr);
  std::free(pixels);
  png_image_free(&image);
  if (!ok) return false;
  pic->naturalWidth = static_cast<uint16_t>(w);
  pic->naturalHeight = static_cast<uint16_t>(h);
  pic->resolutionX = pic->resolutionY = kDefaultDpi;
  for (uint32_t at = 8; at + 12 <= n;) {
    const uint32_t len = static_cast<uint32_t>(p[at]) << 24 | p[at + 1] << 16 | p[at + 2] << 8 |
                         p[at + 3];
    const uint8_t* type = p + at + 4;
    if (len > n - at - 12 || !std::memcmp(type, "IDAT", 4)) break;
    if (!std::memcmp(type, "pHYs", 4) && len == 9) {
      const uint8_t* d = p + at + 8;
      const uint32_t x = static_cast<uint32_t>(d[0]) << 24 | d[1] << 16 | d[2] << 8 | d[3];
      const uint32_t y = static_cast<uint32_t>(d[4]) << 24 | d[5] << 16 | d[6] << 8 | d[7];
      if (d[8] == 1) {  // per metre
        pic->resolutionX = Dpi(x, 254, 10000);
        pic->resolutionY = Dpi(y, 254, 10000);
      }
      break;
    }
    at += 12 + len;
  }
  return true;
}

struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

void JpegFail(j_common_ptr info) { longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void JpegQuiet(j_common_ptr) {}
// libjpeg only warns when the data ends before the image does (the file
// ends, or a marker stands where scan data should be) and fills every
// missing row with grey; a cut file is refused like a cut PNG, at the first
// missing scan data rather than after decoding the rest of the image.
void JpegWarn(j_common_ptr info, int level) {
  if (level < 0 && (info->err->msg_code == JWRN_JPEG_EOF || info->err->msg_code == JWRN_HIT_MARKER))
    JpegFail(info);
}

// Reads a JPEG whole, row by row. Only plain data lives across setjmp.
bool JpegInfo(const uint8_t* p, uint32_t n, GXPICSTR* pic) {
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.mgr);
  error.mgr.error_exit = JpegFail;
  error.mgr.output_message = JpegQuiet;
  error.mgr.emit_message = JpegWarn;
  uint8_t* volatile row = nullptr;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    std::free(row);
    return false;
  }
  jpeg_create_decompress(&info);
  // Multi-scan files hold every coefficient of the image in memory; a few
  // damaged bytes may claim any size, so the same bound as for PNG applies
  // (beyond it libjpeg fails, as it has no backing store).
  info.mem->max_memory_to_use = kMaxBytes;
  jpeg_mem_src(&info, p, n);
  // The size the head claims must fit the budget and what the bytes
  // present can describe, before any row is decoded.
  bool ok = jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK &&
            gxPictureSizeAllowed(info.image_width, info.image_height, n,
                                 info.arith_code ? kGxDensePixelsPerByte : kGxJpegPixelsPerByte);
  if (ok) {
    jpeg_start_decompress(&info);
    row = static_cast<uint8_t*>(
        std::malloc(static_cast<size_t>(info.output_width) * info.output_components));
    ok = row != nullptr;
    while (ok && info.output_scanline < info.output_height) {
      JSAMPROW rows[1] = {row};
      jpeg_read_scanlines(&info, rows, 1);
    }
    if (ok) jpeg_finish_decompress(&info);
  }
  if (ok) {
    pic->naturalWidth = static_cast<uint16_t>(info.image_width);
    pic->naturalHeight = static_cast<uint16_t>(info.image_height);
    pic->resolutionX = pic->resolutionY = kDefaultDpi;
    if (info.saw_JFIF_marker && info.X_density && info.Y_density) {
      if (info.density_unit == 1) {
        pic->resolutionX = info.X_density;
        pic->resolutionY = info.Y_density;
      } else if (info.density_unit == 2) {  // per centimetre
        pic->resolutionX = Dpi(info.X_density, 254, 100);
        pic->resolutionY = Dpi(info.Y_density, 254, 100);
      }
    }
  }
  jpeg_destroy_decompress(&info);
  std::free(row);
  return ok;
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
  const int32_t format = FormatOf(bytes, n);
  const bool ok = (format == GXPIC_PNG && PngInfo(bytes, n, pic)) ||
                  (format == GXPIC_JPEG && JpegInfo(bytes, n, pic));
  std::free(bytes);
  if (!ok) return 1;
  pic->loaded = 1;
  return 0;
}

int32_t gxSavePicture(GXFILE stream, GXPICSTR* pic, int32_t compress) {
  uint32_t n = 0;
  uint8_t* bytes = gxReadPictureBytes(nullptr, pic, &n);
  if (!bytes) return 0;
  const int32_t format = FormatOf(bytes, n);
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

// The image's pixels are not decoded yet, so no brightness is known.
int32_t gxGetPictureBrightnessLevel(const GXPICSTR*) { return 0; }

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
