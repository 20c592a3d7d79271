// Decoding of picture files (see gxwin/imagedecode.h): PNG through libpng,
// JPEG through libjpeg-turbo, TIFF through libtiff, GIF through giflib, and
// BMP and device-independent bitmaps read here.
#include "gxwin/imagedecode.h"

#include <csetjmp>
#include <cstdio>

#include <gif_lib.h>
#include <jerror.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gxwin/imagebounds.h"
#include "kvos/pixelblock.h"

namespace {

// Pixels one byte of TIFF strips can describe: LZW and deflate codes
// expand a byte to at most 4,096 bytes, each at most 8 one-bit pixels.
constexpr uint32_t kTiffPixelsPerByte = 4096 * 8;

// Each byte is widened to 32 bits before its shift, since a plain int shifted by 24 could run into
// the sign bit. The caller must have checked that four bytes are there.
uint32_t Be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}
uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The product is taken in size_t so that it is not cut to 32 bits. DecodeGif relies on the zero
// fill for the pixels it never writes, and the buffers end in std::free.
uint32_t* NewPixels(uint32_t w, uint32_t h) {
  return static_cast<uint32_t*>(kvos::ZeroedPixels(size_t{w} * h, 4));
}

// Scales each colour by alpha with a rounded division by 255 done in shifts. For colour 200 and
// alpha 128, 25600 + 127 = 25727, then (25727 + 100) >> 8 = 100. Alpha 0 drops the colour
// altogether.
uint32_t Premultiply(uint32_t argb) {
  const uint32_t a = argb >> 24;
  if (a == 255) return argb;
  if (a == 0) return 0;
  const uint32_t r = ((argb >> 16) & 0xFF) * a + 127, g = ((argb >> 8) & 0xFF) * a + 127, b = (argb & 0xFF) * a + 127;
  return a << 24 | ((r + (r >> 8)) >> 8) << 16 | ((g + (g >> 8)) >> 8) << 8 | ((b + (b >> 8)) >> 8);
}

// Converts a density by the ratio num/den, rounded to nearest. 2835 pixels a metre with 254/10000
// gives (720090 + 5000) / 10000 = 72. A result that does not fit 16 bits becomes 0, the value the
// info also holds when no resolution is found.
uint16_t Dpi(uint64_t perUnit, uint64_t num, uint64_t den) {
  const uint64_t dpi = (perUnit * num + den / 2) / den;
  return dpi > 0xFFFF ? 0 : static_cast<uint16_t>(dpi);
}

// ---------------------------------------------------------------------------
// PNG

// A palette picture whose pixels all name an entry of its palette (libpng
// paints a pixel past the palette black and says nothing). The rows are
// read as they are stored, their indexes unpacked at the file's depth.
struct PngSource {
  const uint8_t* bytes;
  // `at` never passes `size`, so `size - at` in PngRead cannot wrap.
  size_t size, at;
  std::vector<uint8_t> row;
};

void PngRead(png_structp png, png_bytep out, size_t n) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  // libpng takes no short count from a read callback, so running out of data has to be raised as
  // an error, which lands in PngFailed.
  if (n > src->size - src->at) png_error(png, "cut");
  std::memcpy(out, src->bytes + src->at, n);
  src->at += n;
}
// An error callback must not return to libpng. This one jumps to the setjmp in
// PngIndexesInPalette, which then reports false.
void PngFailed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarned(png_structp, png_const_charp) {}

// Decodes the whole picture once just to look at its indexes. A picture without a palette passes
// after its head is read; a failed read, a cut file or an index past the palette gives false.
bool PngIndexesInPalette(const uint8_t* p, uint32_t n) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFailed, PngWarned);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // Declared before setjmp, so a jump out of libpng does not skip the destructor of the row vector
  // inside it.
  PngSource src{p, n, 0, {}};
  volatile bool fits = false;  // set after setjmp, read after a failure
  if (info && !setjmp(png_jmpbuf(png))) {
    png_set_read_fn(png, &src, PngRead);
    png_read_info(png, info);
    png_colorp palette = nullptr;
    int entries = 0;
    const int depth = png_get_bit_depth(png, info);
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE) {
      fits = true;
    } else if (png_get_PLTE(png, info, &palette, &entries) == PNG_INFO_PLTE && depth >= 1 && depth <= 8) {
      // With this set, libpng hands out full-width rows in every pass of an interlaced file, so
      // one loop serves both kinds. Pixels that do not belong to the current pass keep what the
      // row buffer held: the initial zeros or indexes already checked.
      const int passes = png_set_interlace_handling(png);
      const uint32_t width = png_get_image_width(png, info), height = png_get_image_height(png, info);
      src.row.assign(png_get_rowbytes(png, info), 0);
      const uint32_t mask = (1u << depth) - 1;
      bool inside = true;
      for (int pass = 0; pass < passes && inside; ++pass)
        for (uint32_t y = 0; y < height && inside; ++y) {
          png_read_row(png, src.row.data(), nullptr);
          for (uint32_t x = 0; x < width; ++x) {
            const size_t bit = size_t{x} * depth;
            // Pixels are packed from the high bits down. At depth 2, pixel 5 starts at bit 10:
            // byte 1, shifted right by 8 - 2 - 2 = 4, masked with 3.
            const uint32_t index = (src.row[bit / 8] >> (8 - depth - bit % 8)) & mask;
            if (index >= static_cast<uint32_t>(entries)) {
              inside = false;
              break;
            }
          }
        }
      fits = inside;
    }
  }
  // Reached both after a normal read and after a jump from PngFailed, so the structures are
  // released on either path.
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  return fits;
}

uint32_t* DecodePng(const uint8_t* p, uint32_t n, GXIMAGEINFO* info, uint32_t* w, uint32_t* h) {
  // 33 bytes are the 8-byte signature and the complete IHDR chunk. That covers the fixed offsets
  // read below: width at 16, height at 20, colour type at 25.
  if (n < 33 || std::memcmp(p + 12, "IHDR", 4) != 0) return nullptr;
  // The head's size is checked before libpng reads further.
  if (!gxPictureSizeAllowed(Be32(p + 16), Be32(p + 20), n, kGxDensePixelsPerByte)) return nullptr;
  // The additional decoding pass is spent on palette pictures alone.
  if (p[25] == PNG_COLOR_TYPE_PALETTE && !PngIndexesInPalette(p, n)) return nullptr;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, p, n)) return nullptr;
  *w = image.width;
  *h = image.height;
  // Checked again on the size libpng itself reports, because the buffer is allocated from these
  // numbers.
  if (!gxPictureSizeAllowed(*w, *h, n, kGxDensePixelsPerByte)) {
    png_image_free(&image);
    return nullptr;
  }
  // Must be read before the next line replaces the file's own format with the one asked for.
  info->transparent = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB words on a little-endian machine
  uint32_t* pixels = NewPixels(*w, *h);
  // A row stride of 0 means tightly packed rows, top row first, which is the layout NewPixels
  // allocates.
  if (!pixels || !png_image_finish_read(&image, nullptr, pixels, 0, nullptr)) {
    std::free(pixels);
    png_image_free(&image);
    return nullptr;
  }
  png_image_free(&image);
  // libpng delivers this format with straight alpha, so the colours are scaled here.
  for (size_t i = 0, count = size_t{*w} * *h; i < count; ++i) pixels[i] = Premultiply(pixels[i]);
  // The resolution: the pHYs chunk in front of the image data.
  for (uint32_t at = 8; at + 12 <= n;) {
    const uint32_t len = Be32(p + at);
    const uint8_t* type = p + at + 4;
    // A chunk is length, type, data and checksum, 12 bytes besides the data. The loop condition
    // keeps `n - at - 12` from wrapping, and a length that runs past the end stops the walk
    // without refusing the picture.
    if (len > n - at - 12 || !std::memcmp(type, "IDAT", 4)) break;
    // The nine bytes are two 32-bit densities and a unit, where 1 means per metre. 3780 a metre
    // gives 3780 * 254 / 10000, rounded to 96. With another unit the numbers are just a pixel
    // shape and are ignored.
    if (!std::memcmp(type, "pHYs", 4) && len == 9 && p[at + 16] == 1) {
      info->dpiX = Dpi(Be32(p + at + 8), 254, 10000);
      info->dpiY = Dpi(Be32(p + at + 12), 254, 10000);
      break;
    }
    at += 12 + len;
  }
  return pixels;
}

// ---------------------------------------------------------------------------
// JPEG

struct JpegError {
  // Must stay the first member: JpegFail casts the pointer libjpeg keeps to this manager back to
  // the whole JpegError.
  jpeg_error_mgr mgr;
  jmp_buf jump;
};
// libjpeg expects error_exit not to return. The jump ends at the setjmp in DecodeJpeg, which does
// all the releasing.
void JpegFail(j_common_ptr c) { longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); }
void JpegQuiet(j_common_ptr) {}
// libjpeg only warns when the data ends before the image does and fills the
// missing rows with grey: a cut file is refused at its first missing data.
void JpegWarn(j_common_ptr c, int level) {
  // Negative levels are warnings, the others trace messages. Warnings other than these two are let
  // pass, so a picture with slightly damaged data still opens.
  if (level < 0 && (c->err->msg_code == JWRN_JPEG_EOF || c->err->msg_code == JWRN_HIT_MARKER)) JpegFail(c);
}

// The orientation tag of an EXIF block (the APP1 data after "Exif\0\0"); 1
// when there is none or it is damaged.
int32_t ExifOrientation(const uint8_t* p, uint32_t n) {
  // Six bytes of identifier and the eight-byte TIFF head must be present. From here on, offsets
  // count from the byte order mark.
  if (n < 6 + 8 || std::memcmp(p, "Exif\0\0", 6) != 0) return 1;
  p += 6;
  n -= 6;
  const bool little = p[0] == 'I' && p[1] == 'I';
  if (!little && !(p[0] == 'M' && p[1] == 'M')) return 1;
  auto u16 = [&](uint32_t at) {
    return little ? Le16(p + at) : static_cast<uint16_t>(p[at] << 8 | p[at + 1]);
  };
  auto u32 = [&](uint32_t at) { return little ? Le32(p + at) : Be32(p + at); };
  if (u16(2) != 42) return 1;
  const uint32_t ifd = u32(4);
  // `n` is at least 8 here, so `n - 2` cannot wrap. The directory has to start behind the head and
  // leave room for its entry count.
  if (ifd > n - 2 || ifd < 8) return 1;
  const uint32_t count = u16(ifd);
  // Proves that every 12-byte entry lies inside the block, so the loop needs no further bounds
  // checks. With n = 26 and ifd = 8, (26 - 8 - 2) / 12 allows one entry.
  if (count > (n - ifd - 2) / 12) return 1;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t e = ifd + 2 + i * 12;
    // Type 3 is a 16-bit value. A single one sits in the first two bytes of the entry's value
    // field, in either byte order, which is why u16 can read it directly.
    if (u16(e) == 0x0112 && u16(e + 2) == 3 && u32(e + 4) == 1) {
      const uint16_t o = u16(e + 8);
      return o >= 1 && o <= 8 ? o : 1;
    }
  }
  return 1;
}

// A progressive file may repeat cheap scans without end, each of which
// walks every block of the image: a small file could keep the decoder busy
// for minutes. Encoders write about ten scans; more than this is refused.
constexpr int kMaxJpegScans = 100;

void JpegScanLimit(j_common_ptr c) {
  // Decompression structures share their first fields with the common one; is_decompressor
  // confirms the kind before the cast.
  if (c->is_decompressor && reinterpret_cast<j_decompress_ptr>(c)->input_scan_number > kMaxJpegScans) JpegFail(c);
}

uint32_t* DecodeJpeg(const uint8_t* p, uint32_t n, int32_t reduce, GXIMAGEINFO* ginfo, uint32_t* w, uint32_t* h) {
  jpeg_decompress_struct info;
  JpegError error;
  jpeg_progress_mgr progress{};
  progress.progress_monitor = JpegScanLimit;
  // The error manager has to be in place before jpeg_create_decompress, which may itself report an
  // error.
  info.err = jpeg_std_error(&error.mgr);
  error.mgr.error_exit = JpegFail;
  error.mgr.output_message = JpegQuiet;
  error.mgr.emit_message = JpegWarn;
  // These two are assigned after setjmp and read after a longjmp. Without volatile on the pointers
  // themselves their values would be indeterminate there and the wrong memory could be freed.
  uint32_t* volatile pixels = nullptr;
  uint8_t* volatile row = nullptr;
  // All libjpeg errors and the failures raised below arrive here. free accepts the null pointers
  // of buffers not yet allocated.
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    std::free(pixels);
    std::free(row);
    return nullptr;
  }
  jpeg_create_decompress(&info);
  // Set after creation, because jpeg_create_decompress clears the structure apart from a few
  // fields such as err.
  info.progress = &progress;
  // Multi-scan files hold every coefficient in memory: the same budget.
  info.mem->max_memory_to_use = kGxMaxPicturePixels * 4;
  jpeg_mem_src(&info, p, n);
  // Has to come before jpeg_read_header, which would otherwise skip the APP1 data. 0xFFFF keeps
  // each marker whole.
  jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK ||
      !gxPictureSizeAllowed(info.image_width, info.image_height, n,
                            info.arith_code ? kGxDensePixelsPerByte : kGxJpegPixelsPerByte)) {
    jpeg_destroy_decompress(&info);
    return nullptr;
  }
  // A file can carry several APP1 markers, not all of them EXIF. ExifOrientation gives 1 for the
  // others, so the search goes on until one asks for a turn.
  for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next) {
    if (m->marker == JPEG_APP0 + 1 && m->data) {
      const int32_t o = ExifOrientation(m->data, m->data_length);
      if (o != 1) {
        ginfo->orientation = o;
        break;
      }
    }
  }
  // libjpeg does not convert CMYK to RGB, so such files are read as four ink values a pixel and
  // converted row by row below.
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  if (reduce > 1) {
    info.scale_num = 1;
    // `reduce` is rounded down to 2, 4 or 8: a request for 5 decodes at a quarter, so the picture
    // never comes out smaller than asked for.
    info.scale_denom = reduce >= 8 ? 8 : reduce >= 4 ? 4 : 2;
  }
  // The output size is known after this call. Scaled sizes round up: 1001 pixels at a quarter give
  // 251.
  jpeg_start_decompress(&info);
  *w = info.output_width;
  *h = info.output_height;
  pixels = *w && *h ? NewPixels(*w, *h) : nullptr;
  if (cmyk && pixels) row = static_cast<uint8_t*>(std::malloc(size_t{*w} * 4));
  // Takes the same exit as libjpeg's own errors, so there is one place that cleans up.
  if (!pixels || (cmyk && !row)) JpegFail(reinterpret_cast<j_common_ptr>(&info));
  const bool inverted = info.saw_Adobe_marker;
  while (info.output_scanline < info.output_height) {
    const uint32_t y = info.output_scanline;
    uint32_t* out = pixels + size_t{y} * *w;
    // BGRA rows are decoded straight into the picture; CMYK rows go through the spare row first.
    JSAMPROW rows[1] = {cmyk ? row : reinterpret_cast<JSAMPROW>(out)};
    if (jpeg_read_scanlines(&info, rows, 1) != 1) JpegFail(reinterpret_cast<j_common_ptr>(&info));
    if (cmyk) {
      for (uint32_t x = 0; x < *w; ++x) {
        uint32_t c = row[x * 4], m = row[x * 4 + 1], yy = row[x * 4 + 2], k = row[x * 4 + 3];
        // The product below needs values where 255 means no ink, which is how files with an Adobe
        // marker store them. Without the marker, inks 0, 255, 255, 0 become 255, 0, 0, 255 and
        // give pure red.
        if (!inverted) c = 255 - c, m = 255 - m, yy = 255 - yy, k = 255 - k;
        out[x] = 0xFF000000u | (c * k / 255) << 16 | (m * k / 255) << 8 | (yy * k / 255);
      }
    }
  }
  jpeg_finish_decompress(&info);
  // A density unit of 0 states just the pixel shape, so the resolution then stays unset. 118 dots
  // a centimetre become (118 * 254 + 50) / 100 = 300.
  if (info.saw_JFIF_marker && info.X_density && info.Y_density) {
    if (info.density_unit == 1) {
      ginfo->dpiX = info.X_density;
      ginfo->dpiY = info.Y_density;
    } else if (info.density_unit == 2) {
      ginfo->dpiX = Dpi(info.X_density, 254, 100);
      ginfo->dpiY = Dpi(info.Y_density, 254, 100);
    }
  }
  // This is the full size of the stored picture, while *w and *h hold the reduced one.
  // gxDecodeImagePixels therefore leaves these fields alone for JPEG.
  ginfo->width = static_cast<int32_t>(info.image_width);
  ginfo->height = static_cast<int32_t>(info.image_height);
  jpeg_destroy_decompress(&info);
  std::free(row);
  return pixels;
}

// ---------------------------------------------------------------------------
// TIFF: the first image of the file, through libtiff's RGBA reader.

struct MemFile {
  const uint8_t* p;
  // Unlike in PngSource, `at` may lie beyond `n`, since TiffSeek does not limit it; TiffRead then
  // returns no bytes.
  uint64_t n, at;
};
tmsize_t TiffRead(thandle_t h, void* buf, tmsize_t size) {
  auto* f = static_cast<MemFile*>(h);
  if (size < 0) return -1;
  const uint64_t take = f->at >= f->n ? 0 : (f->n - f->at < uint64_t(size) ? f->n - f->at : uint64_t(size));
  std::memcpy(buf, f->p + f->at, take);
  f->at += take;
  return static_cast<tmsize_t>(take);
}
tmsize_t TiffWrite(thandle_t, void*, tmsize_t) { return -1; }
toff_t TiffSeek(thandle_t h, toff_t off, int whence) {
  auto* f = static_cast<MemFile*>(h);
  uint64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->at : f->n;
  const uint64_t to = base + off;
  // `off` is unsigned, so a sum below its base means that it wrapped. This also refuses backward
  // steps given as negative offsets: 100 plus -10 gives 90, which is below 100.
  if (to < base) return static_cast<toff_t>(-1);
  f->at = to;
  return to;
}
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t h) { return static_cast<MemFile*>(h)->n; }
// Returning 1 marks the message as handled, so libtiff does not pass it on to its global handler.
int TiffQuiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }
// The file is in memory already: libtiff reads it in place (its copying path
// refuses whole tiles stored uncompressed).
int TiffMap(thandle_t h, void** base, toff_t* size) {
  auto* f = static_cast<MemFile*>(h);
  *base = const_cast<uint8_t*>(f->p);
  *size = f->n;
  return 1;
}
void TiffUnmap(thandle_t, void*, toff_t) {}

// Samples a pixel may have: colour (up to four) and a few extra, such as alpha.
constexpr uint16_t kTiffMaxSamples = 8;
// Tile or strip buffers up to this size are allowed whatever the file's size,
// so that small files in large tiles open.
constexpr uint64_t kTiffBufferFloor = uint64_t{1} << 20;

// Whether the samples and the buffer of one tile or strip the file claims
// are what a picture of `n` bytes in this coding can need. libtiff allocates
// and fills that buffer before it finds the data short.
bool TiffLayoutAllowed(TIFF* tif, uint64_t n, uint32_t perByte, uint16_t compression) {
  uint16_t samples = 1, bits = 1;
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  if (samples == 0 || samples > kTiffMaxSamples) return false;
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16) return false;
  // Decoded bytes one stored byte may give: perByte counts one-bit pixels,
  // except for JPEG, whose bound is in pixels of every sample.
  const uint64_t bytesPerByte =
      compression == COMPRESSION_JPEG ? uint64_t{perByte} * samples * ((bits + 7) / 8) : perByte / 8;
  // The size functions return 0 when the claimed layout makes no sense or overflows, hence the
  // test for 0. For LZW a stored byte may give 4,096 bytes, so a file of 10,000 bytes may claim a
  // buffer of 40,960,000.
  const uint64_t buffer = TIFFIsTiled(tif) ? TIFFTileSize64(tif) : TIFFStripSize64(tif);
  return buffer != 0 && buffer <= kGxMaxPicturePixels * 4 &&
         buffer <= std::max(kTiffBufferFloor, n * bytesPerByte);
}

uint32_t* DecodeTiff(const uint8_t* p, uint32_t n, GXIMAGEINFO* info, uint32_t* w, uint32_t* h) {
  MemFile f{p, n, 0};
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return nullptr;
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(kGxMaxPicturePixels * 4));
  TIFFOpenOptionsSetErrorHandlerExtR(options, TiffQuiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, TiffQuiet, nullptr);
  // libtiff keeps the pointer to `f` and reads the caller's bytes through it, so both must outlast
  // TIFFClose.
  TIFF* tif = TIFFClientOpenExt("picture", "r", &f, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap,
                                TiffUnmap, options);
  TIFFOpenOptionsFree(options);
  if (!tif) return nullptr;
  uint32_t tw = 0, th = 0;
  uint16_t compression = COMPRESSION_NONE, extra = 0;
  uint16_t* extraTypes = nullptr;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &tw);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &th);
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  // Codings whose expansion per byte is bounded; others are refused.
  uint32_t perByte = 0;
  // perByte counts pixels at one bit each. A PackBits run of two bytes gives up to 128 bytes, so
  // 128 * 8 is a generous bound. An unlisted coding leaves 0, which stops the decoding below.
  switch (compression) {
    case COMPRESSION_NONE: perByte = 8; break;
    case COMPRESSION_PACKBITS: perByte = 128 * 8; break;
    case COMPRESSION_LZW: case COMPRESSION_ADOBE_DEFLATE: case COMPRESSION_DEFLATE: perByte = kTiffPixelsPerByte; break;
    case COMPRESSION_JPEG: perByte = kGxJpegPixelsPerByte; break;
    default: break;
  }
  char message[1024];
  uint32_t* raster = nullptr;
  // The order matters: both size checks have to pass before libtiff is asked to decode and
  // NewPixels allocates.
  if (perByte && gxPictureSizeAllowed(tw, th, n, perByte) && TiffLayoutAllowed(tif, n, perByte, compression) &&
      TIFFRGBAImageOK(tif, message)) {
    raster = NewPixels(tw, th);
    // The last argument makes libtiff stop at the first error, so a damaged file fails instead of
    // giving part of a picture.
    if (raster && !TIFFReadRGBAImageOriented(tif, tw, th, raster, ORIENTATION_TOPLEFT, 1)) {
      std::free(raster);
      raster = nullptr;
    }
  }
  if (raster) {
    // libtiff gives 0xAABBGGRR words with premultiplied alpha.
    bool opaque = true;
    for (size_t i = 0, count = size_t{tw} * th; i < count; ++i) {
      const uint32_t v = raster[i];
      opaque = opaque && (v >> 24) == 0xFF;
      // Swaps red and blue and leaves alpha and green where they are: 0xFF112233 becomes
      // 0xFF332211.
      raster[i] = (v & 0xFF00FF00u) | (v & 0xFF) << 16 | ((v >> 16) & 0xFF);
    }
    // An extra sample need not be alpha, and alpha may be full everywhere, so the picture counts
    // as transparent when some pixel really is not opaque.
    info->transparent = TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extra, &extraTypes) && extra && !opaque;
    float rx = 0, ry = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    // The range tests keep the later conversion to an integer defined; a NaN fails them as well.
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &rx) && TIFFGetField(tif, TIFFTAG_YRESOLUTION, &ry) && rx > 0 &&
        ry > 0 && rx < 65536 && ry < 65536 && unit != RESUNIT_NONE) {
      const double k = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
      // Two decimals are carried through the integer helper. 118.11 a centimetre becomes 30000
      // hundredths of a dot an inch, then 300.
      info->dpiX = Dpi(static_cast<uint64_t>(rx * k * 100 + 0.5), 1, 100);
      info->dpiY = Dpi(static_cast<uint64_t>(ry * k * 100 + 0.5), 1, 100);
    }
    *w = tw;
    *h = th;
  }
  TIFFClose(tif);
  return raster;
}

// ---------------------------------------------------------------------------
// GIF: the first image of the file on its logical screen; what the image
// leaves uncovered is transparent, and so is its transparent index.

struct GifInput {
  const uint8_t* p;
  uint32_t n, at;
};
int GifRead(GifFileType* gif, GifByteType* out, int want) {
  auto* in = static_cast<GifInput*>(gif->UserData);
  if (want < 0) return 0;
  // A count shorter than `want` is how giflib learns that the data has ended.
  const uint32_t take = in->n - in->at < uint32_t(want) ? in->n - in->at : uint32_t(want);
  std::memcpy(out, in->p + in->at, take);
  in->at += take;
  return static_cast<int>(take);
}

uint32_t* DecodeGif(const uint8_t* p, uint32_t n, GXIMAGEINFO* info, uint32_t* w, uint32_t* h) {
  GifInput in{p, n, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&in, GifRead, &error);
  if (!gif) return nullptr;
  uint32_t* pixels = nullptr;
  GifPixelType* line = nullptr;
  // -1 matches no pixel, as the indexes compared with it are never negative.
  int transparentIndex = -1;
  bool ok = false;
  const uint32_t sw = static_cast<uint32_t>(gif->SWidth), sh = static_cast<uint32_t>(gif->SHeight);
  if (gif->SWidth > 0 && gif->SHeight > 0 && gxPictureSizeAllowed(sw, sh, n, kGxDensePixelsPerByte)) {
    GifRecordType type;
    while (DGifGetRecordType(gif, &type) == GIF_OK && type != TERMINATE_RECORD_TYPE) {
      if (type == EXTENSION_RECORD_TYPE) {
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) != GIF_OK) break;
        // block[0] is the length of the data, bit 0 of block[1] says whether a transparent index
        // is given, and block[4] is that index. A later control block replaces an earlier one.
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
          transparentIndex = (block[1] & 1) ? block[4] : -1;
        // The remaining sub-blocks have to be read to their end, where giflib sets `block` to
        // null, before the next record can be asked for.
        while (block) {
          if (DGifGetExtensionNext(gif, &block) != GIF_OK) break;
        }
        if (gif->Error) break;
        continue;
      }
      if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif) != GIF_OK) break;
      const GifImageDesc& d = gif->Image;
      const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
      // The frame must lie wholly inside the logical screen, because the rows below are written
      // without further checks. The sums are unsigned so that large offsets cannot overflow an
      // int.
      if (!map || map->ColorCount < 1 || map->ColorCount > 256 || !map->Colors || d.Left < 0 || d.Top < 0 ||
          d.Width <= 0 || d.Height <= 0 || uint32_t(d.Left) + uint32_t(d.Width) > sw ||
          uint32_t(d.Top) + uint32_t(d.Height) > sh)
        break;
      pixels = NewPixels(sw, sh);
      line = static_cast<GifPixelType*>(std::malloc(size_t(d.Width)));
      if (!pixels || !line) break;
      // First row and row distance of the four interlace passes. For a height of 10 they visit
      // rows 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and 9.
      static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
      const int passes = d.Interlace ? 4 : 1;
      bool rowsOk = true;
      for (int pass = 0; pass < passes && rowsOk; ++pass) {
        for (int y = d.Interlace ? kStart[pass] : 0; y < d.Height && rowsOk; y += d.Interlace ? kStep[pass] : 1) {
          if (DGifGetLine(gif, line, d.Width) != GIF_OK) {
            rowsOk = false;
            break;
          }
          uint32_t* out = pixels + size_t(d.Top + y) * sw + d.Left;
          for (int x = 0; x < d.Width; ++x) {
            const int index = line[x];
            // Tested before the transparent index, so a transparent index outside the palette
            // refuses the picture too.
            if (index >= map->ColorCount) {  // a pixel outside the palette
              rowsOk = false;
              break;
            }
            // The pixel keeps the zero that NewPixels put there.
            if (index == transparentIndex) continue;
            const GifColorType& c = map->Colors[index];
            out[x] = 0xFF000000u | uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue;
          }
        }
      }
      ok = rowsOk;
      // Judged from the head data alone: a declared transparent index counts even when no pixel
      // uses it.
      info->transparent = transparentIndex >= 0 || d.Left > 0 || d.Top > 0 || uint32_t(d.Width) != sw ||
                          uint32_t(d.Height) != sh;
      break;  // the first image only
    }
  }
  std::free(line);
  DGifCloseFile(gif, &error);
  // Covers a file without an image, a refused frame and a picture that broke off midway, whose
  // partial pixels are dropped.
  if (!ok) {
    std::free(pixels);
    return nullptr;
  }
  *w = sw;
  *h = sh;
  return pixels;
}

// ---------------------------------------------------------------------------
// BMP files and device-independent bitmaps: an info head of 40 bytes or
// more, 1, 4, 8, 24 or 32 bits a pixel without compression, rows bottom-up
// (top-down for a negative height). `bits` is where the pixel rows start
// (0: right after the head and palette).

uint32_t* DecodeDib(const uint8_t* p, uint32_t n, uint32_t bits, GXIMAGEINFO* info, uint32_t* w, uint32_t* h) {
  if (n < 40) return nullptr;
  const uint32_t head = Le32(p);
  const int32_t width = static_cast<int32_t>(Le32(p + 4)), height = static_cast<int32_t>(Le32(p + 8));
  const uint16_t planes = Le16(p + 12), bpp = Le16(p + 14);
  const uint32_t compression = Le32(p + 16), used = Le32(p + 32);
  // INT32_MIN is refused because its negation, needed below for top-down bitmaps, does not fit an
  // int32_t.
  if (head < 40 || head > n || planes != 1 || compression != 0 || width <= 0 || height == 0 ||
      height == INT32_MIN)
    return nullptr;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return nullptr;
  const uint32_t pw = static_cast<uint32_t>(width), ph = static_cast<uint32_t>(height < 0 ? -height : height);
  // A count of 0 means a full palette, so 256 entries at 8 bits. At 24 and 32 bits any palette
  // named in the head is ignored.
  const uint32_t colours = bpp <= 8 ? (used ? used : 1u << bpp) : 0;
  if (colours > (1u << (bpp <= 8 ? bpp : 0)) || uint64_t{colours} * 4 > n - head) return nullptr;
  const uint8_t* palette = p + head;
  if (!bits) bits = head + colours * 4;
  // Rows are padded to four bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 * 4 = 16
  // bytes.
  const uint64_t stride = (uint64_t{pw} * bpp + 31) / 32 * 4;
  // The 64-bit product cannot wrap, since width and height are both below 2^31 and a pixel takes
  // at most four bytes. It ensures that each row read below lies inside the data.
  if (bits > n || stride * ph > n - bits || !gxPictureSizeAllowed(pw, ph, n, 8)) return nullptr;
  uint32_t* pixels = NewPixels(pw, ph);
  if (!pixels) return nullptr;
  for (uint32_t y = 0; y < ph; ++y) {
    // Output rows run from the top, so for a positive height the last stored row is read first.
    const uint8_t* row = p + bits + stride * (height < 0 ? y : ph - 1 - y);
    uint32_t* out = pixels + size_t{y} * pw;
    for (uint32_t x = 0; x < pw; ++x) {
      uint32_t index = 0;
      switch (bpp) {
        case 1: index = (row[x / 8] >> (7 - x % 8)) & 1; break;
        case 4: index = (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF; break;
        case 8: index = row[x]; break;
        // `continue` goes on to the next pixel of the loop and so bypasses the palette lookup
        // after the switch.
        case 24: out[x] = 0xFF000000u | uint32_t{row[x * 3 + 2]} << 16 | uint32_t{row[x * 3 + 1]} << 8 | row[x * 3]; continue;
        // The fourth byte is not taken as alpha; these pixels come out opaque.
        default: out[x] = 0xFF000000u | (Le32(row + x * 4) & 0xFFFFFF); continue;
      }
      // Possible when the head names fewer colours than the depth can index, such as 200 at 8
      // bits.
      if (index >= colours) {  // a pixel outside the palette
        std::free(pixels);
        return nullptr;
      }
      const uint8_t* c = palette + index * 4;
      out[x] = 0xFF000000u | uint32_t{c[2]} << 16 | uint32_t{c[1]} << 8 | c[0];
    }
  }
  const uint32_t mx = Le32(p + 24), my = Le32(p + 28);
  if (mx && my) {
    info->dpiX = Dpi(mx, 254, 10000);
    info->dpiY = Dpi(my, 254, 10000);
  }
  *w = pw;
  *h = ph;
  return pixels;
}

uint32_t* DecodeBmp(const uint8_t* p, uint32_t n, GXIMAGEINFO* info, uint32_t* w, uint32_t* h) {
  if (n < 14 + 40) return nullptr;
  const uint32_t bits = Le32(p + 10);
  // The offset counts from the file's start, so the 14-byte file head is taken off below. An
  // offset of exactly 14 turns into 0, which DecodeDib reads as "right after the palette".
  if (bits < 14 || bits > n) return nullptr;
  return DecodeDib(p + 14, n - 14, bits - 14, info, w, h);
}

// ---------------------------------------------------------------------------
// Orientation: the stored image turned upright (EXIF orientations 2 to 8).

uint32_t* Orient(uint32_t* in, uint32_t w, uint32_t h, int32_t o, uint32_t* ow, uint32_t* oh) {
  // Orientations 5 to 8 exchange rows and columns, and with them width and height.
  const bool swap = o >= 5;
  *ow = swap ? h : w;
  *oh = swap ? w : h;
  uint32_t* out = NewPixels(*ow, *oh);
  if (!out) return nullptr;
  for (uint32_t dy = 0; dy < *oh; ++dy) {
    for (uint32_t dx = 0; dx < *ow; ++dx) {
      // Walks the result and looks up the source of each pixel, so none is missed. With o = 6 and
      // a stored picture 3 wide and 2 high, result pixel (0, 0) comes from (0, 1): the lower left
      // corner moves to the upper left, a quarter turn clockwise.
      uint32_t sx = dx, sy = dy;
      switch (o) {
        case 2: sx = w - 1 - dx; break;
        case 3: sx = w - 1 - dx; sy = h - 1 - dy; break;
        case 4: sy = h - 1 - dy; break;
        case 5: sx = dy; sy = dx; break;
        case 6: sx = dy; sy = h - 1 - dx; break;
        case 7: sx = w - 1 - dy; sy = h - 1 - dx; break;
        case 8: sx = w - 1 - dy; sy = dx; break;
        default: break;
      }
      out[size_t{dy} * *ow + dx] = in[size_t{sy} * w + sx];
    }
  }
  return out;
}

}  // namespace

// Goes by the leading bytes alone and does not check that the rest is valid. A bare
// device-independent bitmap has no signature, so it is never reported; callers have to name that
// format themselves.
int32_t gxImageFormatOf(const uint8_t* p, uint32_t n) {
  if (!p) return GX_IMGFMT_NONE;
  if (n >= 8 && png_sig_cmp(p, 0, 8) == 0) return GX_IMGFMT_PNG;
  if (n >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) return GX_IMGFMT_JPEG;
  if (n >= 4 && ((p[0] == 'I' && p[1] == 'I' && p[2] == 42 && p[3] == 0) ||
                 (p[0] == 'M' && p[1] == 'M' && p[2] == 0 && p[3] == 42)))
    return GX_IMGFMT_TIFF;
  if (n >= 6 && (std::memcmp(p, "GIF87a", 6) == 0 || std::memcmp(p, "GIF89a", 6) == 0)) return GX_IMGFMT_GIF;
  if (n >= 2 && p[0] == 'B' && p[1] == 'M') return GX_IMGFMT_BMP;
  return GX_IMGFMT_NONE;
}

uint32_t* gxDecodeImagePixels(const uint8_t* bytes, uint32_t length, int32_t format, int32_t reduce,
                              GXIMAGEINFO* info, int32_t* width, int32_t* height) {
  GXIMAGEINFO own{};
  // Gives the decoders a place to write when the caller wants no info, so they need no null
  // checks.
  if (!info) info = &own;
  *info = GXIMAGEINFO{};
  info->orientation = 1;
  if (width) *width = 0;
  if (height) *height = 0;
  if (!bytes || length == 0) return nullptr;
  // A format named by the caller is used as it is, without comparing it with the signature.
  if (format == GX_IMGFMT_NONE) format = gxImageFormatOf(bytes, length);
  info->format = format;
  uint32_t w = 0, h = 0;
  uint32_t* pixels = nullptr;
  switch (format) {
    case GX_IMGFMT_PNG: pixels = DecodePng(bytes, length, info, &w, &h); break;
    case GX_IMGFMT_JPEG: pixels = DecodeJpeg(bytes, length, reduce, info, &w, &h); break;
    case GX_IMGFMT_TIFF: pixels = DecodeTiff(bytes, length, info, &w, &h); break;
    case GX_IMGFMT_GIF: pixels = DecodeGif(bytes, length, info, &w, &h); break;
    case GX_IMGFMT_BMP: pixels = DecodeBmp(bytes, length, info, &w, &h); break;
    case GX_IMGFMT_DIB: pixels = DecodeDib(bytes, length, 0, info, &w, &h); break;
    default: break;
  }
  // The size outputs are still 0 at this point, but `info` may already hold the format and
  // whatever the decoder found before it failed.
  if (!pixels) return nullptr;
  if (format != GX_IMGFMT_JPEG) {
    info->width = static_cast<int32_t>(w);
    info->height = static_cast<int32_t>(h);
  }
  // DecodeJpeg is the one decoder that sets an orientation. The value stays in `info` afterwards,
  // although the returned pixels are already upright.
  if (info->orientation != 1) {
    uint32_t ow = 0, oh = 0;
    uint32_t* turned = Orient(pixels, w, h, info->orientation, &ow, &oh);
    std::free(pixels);
    if (!turned) return nullptr;
    pixels = turned;
    w = ow;
    h = oh;
    // Orient has exchanged the returned size, and the reported full size has to follow. A 4000 by
    // 3000 JPEG with reduce 4 and orientation 6 returns 750 by 1000 pixels and reports 3000 by
    // 4000.
    if (info->orientation >= 5) {
      const int32_t t = info->width;
      info->width = info->height;
      info->height = t;
    }
  }
  if (width) *width = static_cast<int32_t>(w);
  if (height) *height = static_cast<int32_t>(h);
  return pixels;
}
