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
#define ERROR_USER_ABORT (-21)
#define ERROR_NO_REGION (-25)
// The scanner library answers this while no scanner source manager is
// installed.
#define ERROR_TWAIN_NO_SOURCE_MANAGER (-1500)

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

// A palette entry.
struct RGBQUAD_KIT {
  uint8_t rgbBlue, rgbGreen, rgbRed, rgbReserved;
};

// The pictures of a multi-picture file.
struct _BITMAPLIST;
typedef _BITMAPLIST* HBITMAPLIST;

// A device context and a device-dependent bitmap of the drawing layer.
struct GXDC;
struct GXBITMAPSTR;

// A scanner session.
struct _TWAINSESSION;
typedef _TWAINSESSION* HTWAINSESSION;
typedef int32_t (*TWAINSOURCECALLBACK)(HTWAINSESSION session, void* source, void* user);
typedef int32_t (*TWAINBITMAPCALLBACK)(HTWAINSESSION session, pBITMAPHANDLE bitmap, void* user);

// Raster operation of the painting calls: copy.
#define SRCCOPY_KIT 0x00CC0020u
// L_ChangeToDIB, L_ConvertToDIB: the DIB kind (every kind gives a
// BITMAPINFOHEADER DIB).
#define DIB_BITMAPINFOHEADER 0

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

// ---- Kernel (ltkrnu.dll) ----
// SUCCESS while the bitmap holds pixels; pixel memory is always reachable.
int32_t L_AccessBitmap(pBITMAPHANDLE bitmap);
int32_t L_ReleaseBitmap(pBITMAPHANDLE bitmap);
// Packed DIBs: one malloc block, a 40-byte BITMAPINFOHEADER, a colour
// table for 8 bits or fewer, rows bottom-up padded to 4 bytes. The kit
// reads 8-bit (palette), 24-bit and 32-bit DIBs and writes 24-bit ones.
// L_ChangeFromDIB takes the block over (frees it once read, also on
// failure); L_ChangeToDIB frees the bitmap's pixels on success.
int32_t L_ChangeFromDIB(pBITMAPHANDLE bitmap, uint32_t structSize, void* dib);
void* L_ChangeToDIB(pBITMAPHANDLE bitmap, uint32_t type);
int32_t L_ConvertFromDIB(pBITMAPHANDLE bitmap, uint32_t structSize, const void* header,
                         const uint8_t* bits);
void* L_ConvertToDIB(pBITMAPHANDLE bitmap, uint32_t type);
// The kit never dithers; any method is taken and SUCCESS answered.
int32_t L_DefaultDithering(uint32_t method);
// Alpha as an 8-bit gray bitmap: the fourth byte of 32-bit pixels, 255
// for pictures without one. Setting it needs a 32-bit bitmap and an 8-bit
// alpha bitmap of its size.
int32_t L_GetBitmapAlpha(pBITMAPHANDLE bitmap, pBITMAPHANDLE alpha, uint32_t structSize);
int32_t L_SetBitmapAlpha(pBITMAPHANDLE bitmap, pBITMAPHANDLE alpha);
// Palettes: 8-bit bitmaps have the fixed gray ramp (entry i is i, i, i),
// which cannot be changed (L_PutBitmapColors: ERROR_FEATURE_NOT_SUPPORTED).
int32_t L_GetBitmapColors(pBITMAPHANDLE bitmap, int32_t index, int32_t count, RGBQUAD_KIT* colours);
int32_t L_PutBitmapColors(pBITMAPHANDLE bitmap, int32_t index, int32_t count, RGBQUAD_KIT* colours);
// Rows as the picture shows them (row 0 at the top), bytes as stored; the
// answer is the number of bytes copied (at most the row's), or an error.
int32_t L_GetBitmapRow(pBITMAPHANDLE bitmap, uint8_t* buffer, int32_t row, uint32_t bytes);
int32_t L_PutBitmapRow(pBITMAPHANDLE bitmap, const uint8_t* buffer, int32_t row, uint32_t bytes);
int32_t L_GetBitmapRowCol(pBITMAPHANDLE bitmap, uint8_t* buffer, int32_t row, int32_t column,
                          uint32_t bytes);
// 8: to an 8-bit gray bitmap; 24 or 32: gray values at that depth.
// Gray = (R x 299 + G x 587 + B x 114 + 500) / 1000.
int32_t L_GrayScaleBitmap(pBITMAPHANDLE bitmap, int32_t bitsPerPixel);
// Moves a point given in one view perspective into the bitmap's own.
int32_t L_PointToBitmap(pBITMAPHANDLE bitmap, int32_t viewPerspective, int32_t* x, int32_t* y);
// The kit reads its files itself: only the default (all null) is taken.
int32_t L_RedirectIO(void* open, void* read, void* write, void* seek, void* close, void* user);
// Resamples the source into the destination, which gives size and depth.
int32_t L_ResizeBitmap(pBITMAPHANDLE source, pBITMAPHANDLE destination, uint32_t flags);
// The callback told 0 before and 100 after each resize; an answer other
// than SUCCESS at 0 ends the resize with ERROR_USER_ABORT, nothing changed.
// The colour and picture effects (and the mirrors) tell it 0 before any
// pixel changes, each whole percent of the work once as it goes and 100 at
// the end; an answer other than SUCCESS at any of these ends the effect
// with ERROR_USER_ABORT and its pixels as they were.
int32_t L_SetStatusCallBack(STATUSCALLBACK callback, void* user, STATUSCALLBACK* oldCallback,
                            void** oldUser);
int32_t L_DestroyBitmapList(HBITMAPLIST list);
// A copy of the list's picture `index`.
int32_t L_GetBitmapListItem(HBITMAPLIST list, uint32_t index, pBITMAPHANDLE bitmap,
                            uint32_t structSize);

// ---- Display (ltdisu.dll) ----
// Device-dependent bitmaps are the drawing layer's colour bitmaps.
// L_ChangeToDDB frees the kit bitmap's pixels on success; L_ChangeFromDDB
// deletes the device-dependent bitmap on success.
GXBITMAPSTR* L_ChangeToDDB(GXDC* dc, pBITMAPHANDLE bitmap);
int32_t L_ChangeFromDDB(GXDC* dc, pBITMAPHANDLE bitmap, uint32_t structSize, GXBITMAPSTR* ddb,
                        void* palette);
int32_t L_ConvertFromDDB(GXDC* dc, pBITMAPHANDLE bitmap, uint32_t structSize, GXBITMAPSTR* ddb,
                         void* palette);
// Metafiles are not read: ERROR_FEATURE_NOT_SUPPORTED.
int32_t L_ChangeFromEMF(pBITMAPHANDLE bitmap, uint32_t structSize, void* metafile, uint32_t width,
                        uint32_t height);
// An 8-bit mask of the region: 255 inside, 0 outside.
int32_t L_CreateMaskFromBitmapRgn(pBITMAPHANDLE bitmap, pBITMAPHANDLE mask, uint32_t structSize);
// The smallest rectangle holding the region's pixels; ERROR_NO_REGION
// without a region.
int32_t L_GetBitmapRgnBounds(pBITMAPHANDLE bitmap, void* transform, RECT* bounds);
// Paints the source rectangle (null: the whole bitmap) stretched over the
// destination rectangle, limited to the destination clip when one is
// given; the source clip, when given, limits the source rectangle. Only
// SRCCOPY_KIT is painted.
int32_t L_PaintDC(GXDC* dc, pBITMAPHANDLE bitmap, const RECT* source, const RECT* sourceClip,
                  const RECT* destination, const RECT* destinationClip, uint32_t rop);
// Paints the bitmap into the rectangle of a printer's (or any) context.
int32_t L_PrintBitmap(pBITMAPHANDLE bitmap, GXDC* dc, int32_t x, int32_t y, int32_t width,
                      int32_t height, uint32_t flags);
int32_t L_PrintBitmapFast(pBITMAPHANDLE bitmap, GXDC* dc, int32_t x, int32_t y, int32_t width,
                          int32_t height, uint32_t flags);
// Region bits: pixels whose colour equals the colour; a rectangle.
int32_t L_SetBitmapRgnColor(pBITMAPHANDLE bitmap, COLORREF_KIT colour, uint32_t combine);
int32_t L_SetBitmapRgnRect(pBITMAPHANDLE bitmap, void* transform, RECT* rect, uint32_t combine);
// Display flags: the previous flags; the bits of mask take those of flags.
uint32_t L_SetDisplayMode(uint32_t mask, uint32_t flags);
// Animation playback is not offered: creating one answers
// ERROR_FEATURE_NOT_SUPPORTED, the others ERROR_INV_PARAMETER.
int32_t L_CancelPlaybackWait(void* playback);
int32_t L_CreatePlayback(void** playback, pBITMAPHANDLE bitmap, HBITMAPLIST list);
int32_t L_DestroyPlayback(void* playback, HBITMAPLIST* list);
int32_t L_GetPlaybackDelay(void* playback, uint32_t* delay);
int32_t L_ProcessPlayback(void* playback, uint32_t* state);
int32_t L_GetPlaybackIndex(void* playback, int32_t* index);

// ---- Files (ltfilu.dll) ----
// Paths are UTF-16. Files are read by the drawing layer's decoders (PNG,
// JPEG, TIFF, GIF, BMP) and written as JPEG, PNG or BMP.
int32_t L_FileInfo(const char16_t* file, pFILEINFO info, uint32_t structSize, uint32_t flags,
                   void* options);
int32_t L_LoadBitmap(const char16_t* file, pBITMAPHANDLE bitmap, uint32_t structSize,
                     int32_t bitsPerPixel, int32_t order, void* options, pFILEINFO info);
int32_t L_LoadBitmapResize(const char16_t* file, pBITMAPHANDLE bitmap, uint32_t structSize,
                           int32_t width, int32_t height, int32_t bitsPerPixel, uint32_t flags,
                           int32_t order, void* options, pFILEINFO info);
int32_t L_LoadFile(const char16_t* file, pBITMAPHANDLE bitmap, uint32_t structSize,
                   int32_t bitsPerPixel, int32_t order, uint32_t flags, FILEREADCALLBACK callback,
                   void* user, void* options, pFILEINFO info);
// The picture fitted into width x height keeping its proportions (never
// enlarged).
int32_t L_CreateThumbnailFromFile(const char16_t* file, pBITMAPHANDLE bitmap, uint32_t structSize,
                                  int32_t width, int32_t height, int32_t bitsPerPixel,
                                  void* options, pFILEINFO info);
int32_t L_SaveBitmap(const char16_t* file, pBITMAPHANDLE bitmap, int32_t format,
                     int32_t bitsPerPixel, int32_t quality, void* options);
// Comments and transforms of files are not offered:
// ERROR_FEATURE_NOT_SUPPORTED.
int32_t L_ReadFileComment(const char16_t* file, uint32_t type, uint8_t* buffer, uint32_t size,
                          void* options);
int32_t L_SetComment(uint32_t type, const uint8_t* comment, uint32_t size);
int32_t L_TransformFile(const char16_t* input, const char16_t* output, uint32_t transform,
                        void* callback, void* user, void* options);
// The pictures of a file as a list (the decoders give one per file).
int32_t L_LoadBitmapList(const char16_t* file, HBITMAPLIST* list, int32_t bitsPerPixel,
                         int32_t order, void* options, pFILEINFO info);

// ---- Colour (ltimgclru.dll), effects (ltimgefxu.dll) ----
// Counts of each value 0..255: channel 0 every colour byte (gray for
// 8-bit), 1, 2, 3 red, green, blue; entries must be 256.
int32_t L_GetBitmapHistogram(pBITMAPHANDLE bitmap, uint32_t* histogram, uint32_t entries,
                             uint32_t channel);
// v becomes 255 - v inside the region.
int32_t L_InvertBitmap(pBITMAPHANDLE bitmap, uint32_t flags);
// Half-toning is not offered: ERROR_FEATURE_NOT_SUPPORTED.
int32_t L_HalfToneBitmap(pBITMAPHANDLE bitmap, uint32_t type, int32_t angle, int32_t dimension);
// Gaussian blur, radius 1..100: weights exp(-k^2 / (2 s^2)), s = radius / 2,
// for k in -radius..radius, normalised; rows, then columns (both rounded),
// edges clamped.
int32_t L_GaussianFilterBitmap(pBITMAPHANDLE bitmap, int32_t radius, uint32_t flags);

// ---- Scanner (lttwnu.dll) ----
// Without a scanner source manager every call answers
// ERROR_TWAIN_NO_SOURCE_MANAGER and changes nothing.
int32_t L_TwainInitSession(HTWAINSESSION* session, void* application);
int32_t L_TwainEndSession(HTWAINSESSION session);
int32_t L_TwainGetSources(HTWAINSESSION session, TWAINSOURCECALLBACK callback, uint32_t structSize,
                          uint32_t flags, void* user);
int32_t L_TwainSelectSource(HTWAINSESSION session, void* source);
int32_t L_TwainAcquire(HTWAINSESSION session, pBITMAPHANDLE bitmap, uint32_t structSize,
                       TWAINBITMAPCALLBACK callback, uint32_t flags, const char16_t* templateFile,
                       void* user);

// ---- Display effects (ltefxu.dll) ----
// Paints the bitmap as L_PaintDC does; the transition (effect, grain,
// delay, speed, cycles, steps, passes, wand) ends where it always ends,
// with the whole picture shown, and no frame between is drawn. Optional
// transparency leaves the pixels of that colour unpainted.
int32_t L_EfxPaintBitmap(GXDC* dc, pBITMAPHANDLE bitmap, const RECT* source,
                         const RECT* sourceClip, const RECT* destination,
                         const RECT* destinationClip, uint32_t effect, uint32_t grain,
                         uint32_t delay, int32_t speed, int32_t cycles, uint32_t steps,
                         uint32_t maxPass, int32_t transparent, COLORREF_KIT transparentColour,
                         int32_t wandWidth, COLORREF_KIT wandColour, uint32_t rop);
}
