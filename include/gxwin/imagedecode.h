// Decoding of picture files: PNG, JPEG (turned as its EXIF orientation
// says), TIFF, GIF and BMP, and the device-independent bitmaps that OLE
// objects keep as their presentation. Every decoder checks the size a
// file claims against the pixel budget and against what the bytes present
// can describe (gxwin/imagebounds.h) before it allocates anything, and
// refuses damaged data (cut files, bad palettes, unknown codings) instead
// of painting parts of it.
#pragma once

#include "gxmemman/gxbase.h"

#include <cstdint>

enum : int32_t {
  GX_IMGFMT_NONE = 0,
  GX_IMGFMT_PNG = 1,
  GX_IMGFMT_JPEG = 2,
  GX_IMGFMT_TIFF = 3,
  GX_IMGFMT_GIF = 4,
  GX_IMGFMT_BMP = 5,
  GX_IMGFMT_DIB = 6,  // a bitmap without its 14-byte file head (never guessed from bytes)
};

struct GXIMAGEINFO {
  int32_t format;         // GX_IMGFMT_*
  int32_t width, height;  // of the image as shown (after the orientation)
  int32_t dpiX, dpiY;     // resolution the file names; 0 when it names none
  int32_t orientation;    // EXIF / TIFF orientation 1 to 8 (1: as stored)
  int32_t transparent;    // 1 when some pixel is not opaque
};

// The format of the bytes by their signature; GX_IMGFMT_NONE when unknown.
GXAPI int32_t gxImageFormatOf(const uint8_t* bytes, uint32_t length);

// Decodes a picture whole into width x height pixels 0xAARRGGBB with
// premultiplied alpha, rows from the top without padding, turned upright.
// format GX_IMGFMT_NONE guesses it from the bytes. reduce 1 decodes at full
// size; 8 lets a JPEG be decoded at an eighth of its size (every byte is
// still read and checked), which is enough to validate a file or measure its
// brightness; other formats ignore it. The info's width and height are
// always those of the full image. A malloc block the caller frees, or null
// when the bytes are not a picture of a known format, are damaged, or claim
// more pixels than allowed.
GXAPI uint32_t* gxDecodeImagePixels(const uint8_t* bytes, uint32_t length, int32_t format, int32_t reduce,
                                    GXIMAGEINFO* info, int32_t* width, int32_t* height);
