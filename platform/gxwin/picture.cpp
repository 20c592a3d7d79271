// Pictures: PNG and JPEG images in files of their own or embedded in
// documents.
#include "gxwin/picture.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "gxmemman/compress.h"
#include "gxmemman/fileops.h"
#include "gxmemman/pool.h"

namespace {

// Largest image data taken from a file.
constexpr uint32_t kMaxBytes = 256u << 20;

int32_t FormatOf(const uint8_t* p, uint32_t n) {
  if (n >= 8 && png_sig_cmp(p, 0, 8) == 0) return GXPIC_PNG;
  if (n >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) return GXPIC_JPEG;
  return 0;
}

struct PngSource {
  const uint8_t* p;
  uint32_t n;
  uint32_t at;
};

void PngRead(png_structp png, png_bytep out, png_size_t n) {
  auto* s = static_cast<PngSource*>(png_get_io_ptr(png));
  if (n > s->n - s->at) png_error(png, "short");
  std::memcpy(out, s->p + s->at, n);
  s->at += static_cast<uint32_t>(n);
}

bool PngInfo(const uint8_t* p, uint32_t n, GXPICSTR* pic) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  PngSource source{p, n, 0};
  bool ok = false;
  if (info && !setjmp(png_jmpbuf(png))) {
    png_set_read_fn(png, &source, PngRead);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (w && h && w <= 0xFFFF && h <= 0xFFFF) {
      pic->naturalWidth = static_cast<uint16_t>(w);
      pic->naturalHeight = static_cast<uint16_t>(h);
      png_uint_32 rx = 0, ry = 0;
      int unit = 0;
      if (png_get_pHYs(png, info, &rx, &ry, &unit) && unit == PNG_RESOLUTION_METER) {
        pic->resolutionX = static_cast<uint16_t>((rx * 254 + 5000) / 10000);
        pic->resolutionY = static_cast<uint16_t>((ry * 254 + 5000) / 10000);
      }
      ok = true;
    }
  }
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  return ok;
}

struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

void JpegFail(j_common_ptr info) { longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

bool JpegInfo(const uint8_t* p, uint32_t n, GXPICSTR* pic) {
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.mgr);
  error.mgr.error_exit = JpegFail;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, p, n);
  bool ok = jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK && info.image_width &&
            info.image_height && info.image_width <= 0xFFFF && info.image_height <= 0xFFFF;
  if (ok) {
    pic->naturalWidth = static_cast<uint16_t>(info.image_width);
    pic->naturalHeight = static_cast<uint16_t>(info.image_height);
    if (info.density_unit == 1) {
      pic->resolutionX = info.X_density;
      pic->resolutionY = info.Y_density;
    }
  }
  jpeg_destroy_decompress(&info);
  return ok;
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
      // The raw length travels in the second save value.
      uint32_t raw = static_cast<uint32_t>(pic->saveValues[1]);
      auto* out = raw <= kMaxBytes ? static_cast<uint8_t*>(std::malloc(raw ? raw : 1)) : nullptr;
      if (!out || !gxDeCompressMem(bytes, n, out, &raw)) {
        std::free(out);
        out = nullptr;
      }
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
  if (!pic->resolutionX) pic->resolutionX = pic->resolutionY = 96;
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
  size_t n = 0;
  for (; name && name[n] && n < 260; ++n) pic->fileName[n] = name[n];
  pic->fileName[n] = 0;
  pic->dataPosition = dataPosition;
  pic->flags = static_cast<uint16_t>(pic->flags & ~(GXPIC_TEMPORARY | GXPIC_COMPRESSED));
  if (temporary) pic->flags |= GXPIC_TEMPORARY;
  if (compressed) pic->flags |= GXPIC_COMPRESSED;
}

void gxFreePicture(GXPICSTR* pic) {
  if (pic && (pic->flags & GXPIC_TEMPORARY) && pic->fileName[0]) gxRemove(pic->fileName);
}
