// The imaging kit: records and entry points. The core classes and the
// picture editor never link the kit; they bind each entry at its first
// call (bcbcc/kitbind.cpp), so a program runs on without it and every
// picture operation then fails.
//
// Pixels: 8 bits per pixel gray (order 2), 24 bits (order 0: R, G, B bytes;
// order 1: B, G, R) or 32 bits (as 24, then an unused byte). Rows are padded
// to 4 bytes; view perspective 1 keeps the top row first, 4 the bottom row.
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

// Success of every kit call; anything else is a failure.
#define SUCCESS 1
#define ERROR_NO_BITMAP (-3)
#define ERROR_NO_MEMORY (-1)
#define ERROR_INV_PARAMETER (-13)
#define ERROR_FILE_OPEN (-14)
#define ERROR_FILE_FORMAT (-9)
#define ERROR_FEATURE_NOT_SUPPORTED (-22)

#define BITMAP_ALLOCATED 0x1u
#define TOP_LEFT 1
#define BOTTOM_LEFT 4
#define ORDER_RGB 0
#define ORDER_BGR 1
#define ORDER_GRAY 2

// Resize flags of L_SizeBitmap: 0 nearest pixel, 2 resampled (area average
// when shrinking, bilinear when growing), 4 as 2.
#define SIZE_NORMAL 0
#define SIZE_RESAMPLE 2
#define SIZE_BICUBIC 4
// L_CombineBitmap: copy the source over the target.
#define CB_OP_COPY 0x100u
// Region combine mode of the region calls: replace.
#define L_RGN_SET 1

// A kit bitmap (208 bytes).
struct _BITMAPHANDLE {
  uint32_t uStructSize;
  int32_t Width;
  int32_t Height;
  int32_t BitsPerPixel;
  int32_t BytesPerLine;
  uint32_t Flags;  // BITMAP_ALLOCATED while Data holds pixels
  int32_t ViewPerspective;
  int32_t Order;
  uint64_t Size;   // bytes of pixel data
  uint8_t* Data;
  uint8_t* Region;  // Width x Height bytes, non-zero inside; null: no region
  int32_t RgnLeft, RgnTop, RgnRight, RgnBottom;
  uint8_t Reserved[136];
};
static_assert(sizeof(_BITMAPHANDLE) == 208);
typedef _BITMAPHANDLE BITMAPHANDLE;
typedef _BITMAPHANDLE* pBITMAPHANDLE;

// Formats of picture files.
enum : int32_t {
  FILE_GIF = 2,
  FILE_TIF = 3,
  FILE_BMP = 6,
  FILE_JPEG = 10,
  FILE_PNG = 75,
};

// What a file holds (2200 bytes).
struct _FILEINFO {
  uint32_t uStructSize;
  int32_t Format;
  int32_t Width;
  int32_t Height;
  int32_t BitsPerPixel;
  int32_t XResolution;
  int32_t YResolution;
  int32_t Order;
  int32_t ViewPerspective;
  int32_t SizeDisk;
  uint8_t Reserved[2160];
};
static_assert(sizeof(_FILEINFO) == 2200);
typedef _FILEINFO FILEINFO;
typedef _FILEINFO* pFILEINFO;

// Load options; only the size field is read.
struct _LOADFILEOPTION {
  uint32_t uStructSize;
  uint32_t Flags;
  uint8_t Reserved[56];
};
// Save options (1905 bytes): the size field, then flags words.
#pragma pack(push, 1)
struct _SAVEFILEOPTION {
  uint32_t uStructSize;
  uint32_t Reserved1;
  uint32_t Reserved2;
  uint32_t Flags;
  uint8_t Reserved[1889];
};
#pragma pack(pop)
static_assert(sizeof(_SAVEFILEOPTION) == 1905);

// One colour-balance row: how much of one input channel goes to red,
// green and blue of the result.
struct BALANCING {
  uint32_t uStructSize;  // 28
  double toRed;
  double toGreen;
  double toBlue;
};

// Read callback of file loading: file information, the bitmap, the rows'
// bytes, flags, first row, row count, user value; SUCCESS to go on.
typedef int32_t (*FILEREADCALLBACK)(pFILEINFO, pBITMAPHANDLE, uint8_t*, uint32_t, int32_t, int32_t,
                                    void*);
typedef int32_t (*STATUSCALLBACK)(int32_t percent, void* user);

typedef uint32_t COLORREF_KIT;  // 0x00BBGGRR

// The kit's entry points. The core classes bind them by name; the picture
// effects' meanings are written beside each.
extern "C" {
// ltkrnu.dll
int32_t L_CreateBitmap(pBITMAPHANDLE bitmap, uint32_t structSize, uint32_t memory, uint32_t width,
                       uint32_t height, int32_t bitsPerPixel, int32_t order, void* palette,
                       int32_t viewPerspective, uint8_t* data, uint32_t dataSize);
int32_t L_CopyBitmap(pBITMAPHANDLE destination, pBITMAPHANDLE source, uint32_t structSize);
int32_t L_FreeBitmap(pBITMAPHANDLE bitmap);
int32_t L_FillBitmap(pBITMAPHANDLE bitmap, COLORREF_KIT colour);
int32_t L_SizeBitmap(pBITMAPHANDLE bitmap, int32_t width, int32_t height, uint32_t flags);
int32_t L_TrimBitmap(pBITMAPHANDLE bitmap, int32_t left, int32_t top, uint32_t width,
                     uint32_t height);
// Clockwise by angle hundredths of a degree; flags bit 0: the bitmap takes
// the turned picture's size; new area filled with the colour.
int32_t L_RotateBitmap(pBITMAPHANDLE bitmap, int32_t angle, uint32_t flags, COLORREF_KIT fill);
int32_t L_ReverseBitmap(pBITMAPHANDLE bitmap);
int32_t L_FlipBitmap(pBITMAPHANDLE bitmap);
// destination null: in place.
int32_t L_ChangeBitmapViewPerspective(pBITMAPHANDLE destination, pBITMAPHANDLE source,
                                      uint32_t structSize, int32_t viewPerspective);
int32_t L_ColorResBitmap(pBITMAPHANDLE source, pBITMAPHANDLE destination, uint32_t structSize,
                         int32_t bitsPerPixel, uint32_t flags, void* palette, void* hpalette,
                         uint32_t colours, void* callback, void* user);
// 2 (ORDER_GRAY) for a gray-scale bitmap, else 0.
int32_t L_IsGrayScaleBitmap(pBITMAPHANDLE bitmap);
// Colour of a pixel (0x00BBGGRR) at row and column as the picture shows them.
COLORREF_KIT L_GetPixelColor(pBITMAPHANDLE bitmap, int32_t row, int32_t column);

// ltdisu.dll: the region of a bitmap limits the colour operations to it.
int32_t L_SetBitmapRgnEllipse(pBITMAPHANDLE bitmap, void* transform, RECT* rect, uint32_t combine);
int32_t L_FreeBitmapRgn(pBITMAPHANDLE bitmap);

// ltimgefxu.dll
int32_t L_CombineBitmap(pBITMAPHANDLE destination, int32_t x, int32_t y, int32_t width,
                        int32_t height, pBITMAPHANDLE source, int32_t xSource, int32_t ySource,
                        uint32_t flags, uint32_t reserved);

// ltimgclru.dll
// Channel 0 maps red, green and blue (and gray); 1, 2, 3 red, green, blue.
int32_t L_RemapBitmapIntensity(pBITMAPHANDLE bitmap, int32_t* table, uint32_t length,
                               uint32_t channel);
// red, green, blue: how each input channel spreads over the result.
int32_t L_BalanceColors(pBITMAPHANDLE bitmap, BALANCING* red, BALANCING* green, BALANCING* blue,
                        uint32_t flags);
// Inside the region (the whole bitmap without one): a pixel whose red is
// at least threshold and above its green and blue gets red
// (green + blue) / 2 x lightness / 100; with a colour other than 0 the
// pixel becomes that colour x lightness / 100.
int32_t L_RemoveRedeyeBitmap(pBITMAPHANDLE bitmap, COLORREF_KIT colour, uint32_t threshold,
                             int32_t lightness, uint32_t flags);
// gray = (R x red + G x green + B x blue) / 1000, clamped; each channel of
// the result is gray + gray x its gray factor / 1000, clamped to 0..255.
int32_t L_ConvertToColoredGray(pBITMAPHANDLE bitmap, int32_t red, int32_t green, int32_t blue,
                               int32_t redGray, int32_t greenGray, int32_t blueGray,
                               uint32_t flags);
// v + change x 255 / 1000 (truncated toward zero), clamped.
int32_t L_ChangeBitmapIntensity(pBITMAPHANDLE bitmap, int32_t change, uint32_t flags);
// 128 + (v - 128) x (1000 + change) / 1000 (truncated toward zero), clamped.
int32_t L_ChangeBitmapContrast(pBITMAPHANDLE bitmap, int32_t change, uint32_t flags);
// v above threshold becomes 255 - v.
int32_t L_SolarizeBitmap(pBITMAPHANDLE bitmap, uint32_t threshold, uint32_t flags);
// levels 2..64: q = (v x (levels - 1) + 127) / 255, v' = q x 255 / (levels - 1).
int32_t L_PosterizeBitmap(pBITMAPHANDLE bitmap, uint32_t levels, uint32_t flags);

// ltimgefxu.dll
// Tiles of size x size pixels from the top left, each its pixels' mean
// (truncated).
int32_t L_MosaicBitmap(pBITMAPHANDLE bitmap, uint32_t size, uint32_t flags);
// Direction 0 to 7 (north, north-east, ... clockwise); depth 0..1000:
// each channel 128 + (p(x + dx, y + dy) - p(x - dx, y - dy)) x depth / 100,
// clamped, neighbours beyond the edge taken from the edge.
int32_t L_EmbossBitmap(pBITMAPHANDLE bitmap, uint32_t direction, uint32_t depth, uint32_t flags);
// Each pixel takes the mean colour of the pixels of the most frequent
// intensity ((R + G + B) / 3) in the size x size window round it (edges
// clipped; ties to the lower intensity).
int32_t L_OilifyBitmap(pBITMAPHANDLE bitmap, uint32_t size, uint32_t flags);
// blur: mean of the (2 radius + 1)^2 window (edges clamped); where
// |v - blur| >= threshold, v' = v + (v - blur) x amount / 100, clamped.
int32_t L_UnsharpMaskBitmap(pBITMAPHANDLE bitmap, int32_t amount, int32_t radius, int32_t threshold,
                            uint32_t colourType);
}
