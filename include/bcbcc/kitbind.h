// The imaging kit's entries as the core classes call them: each binds its
// entry in the kit's library at its first call and answers 0 (never the
// kit's success) when the library or the entry is missing. A failed entry
// stays failed for the life of the process.
#pragma once

#include "bcbcc/bcdefs.h"
#include "bcbcc/ltkit.h"

namespace bckit {

// Kit errors are negative, so a caller must compare the answer with SUCCESS, since a test for
// non-zero also accepts failures. Rows are padded to 4 bytes: 5 pixels at 24 bits need 15 bytes
// and take 16.
BCAPI int32_t L_CreateBitmap(pBITMAPHANDLE bitmap, uint32_t structSize, uint32_t memory, uint32_t width,
                             uint32_t height, int32_t bitsPerPixel, int32_t order, void* palette,
                             int32_t viewPerspective, uint8_t* data, uint32_t dataSize);
// The destination comes first here, but second in L_ColorResBitmap and L_ResizeBitmap. Both
// pointers have the same type, so the compiler does not notice a swap.
BCAPI int32_t L_CopyBitmap(pBITMAPHANDLE destination, pBITMAPHANDLE source, uint32_t structSize);
BCAPI int32_t L_FreeBitmap(pBITMAPHANDLE bitmap);
// Red sits in the low byte of the colour: 0x000000FF is pure red, 0x00FF0000 pure blue.
BCAPI int32_t L_FillBitmap(pBITMAPHANDLE bitmap, COLORREF_KIT colour);
BCAPI int32_t L_SizeBitmap(pBITMAPHANDLE bitmap, int32_t width, int32_t height, uint32_t flags);
// Takes a width and a height, not right and bottom edges: keeping columns 10 to 29 means left 10
// and width 20.
BCAPI int32_t L_TrimBitmap(pBITMAPHANDLE bitmap, int32_t left, int32_t top, uint32_t width, uint32_t height);
// An angle of 9000 is a quarter turn clockwise; with flags bit 0 set, a 200 x 100 bitmap then
// becomes 100 x 200.
BCAPI int32_t L_RotateBitmap(pBITMAPHANDLE bitmap, int32_t angle, uint32_t flags, COLORREF_KIT fill);
BCAPI int32_t L_ReverseBitmap(pBITMAPHANDLE bitmap);
BCAPI int32_t L_FlipBitmap(pBITMAPHANDLE bitmap);
BCAPI int32_t L_ChangeBitmapViewPerspective(pBITMAPHANDLE destination, pBITMAPHANDLE source,
                                            uint32_t structSize, int32_t viewPerspective);
BCAPI int32_t L_ColorResBitmap(pBITMAPHANDLE source, pBITMAPHANDLE destination, uint32_t structSize,
                               int32_t bitsPerPixel, uint32_t flags, void* palette, void* hpalette,
                               uint32_t colours, void* callback, void* user);
// Yes is answered as 2, so comparing with SUCCESS never matches. 0 means either a colour bitmap or
// a kit that could not be bound.
BCAPI int32_t L_IsGrayScaleBitmap(pBITMAPHANDLE bitmap);
// 0 is also the colour of a black pixel, so the answer alone cannot show that the kit is missing.
BCAPI COLORREF_KIT L_GetPixelColor(pBITMAPHANDLE bitmap, int32_t row, int32_t column);
// Set the region before the colour operation it is to limit. If this fails and
// L_RemoveRedeyeBitmap still runs on a bitmap without a region, it works on the whole picture.
BCAPI int32_t L_SetBitmapRgnEllipse(pBITMAPHANDLE bitmap, void* transform, RECT* rect, uint32_t combine);
// Until this runs, the region goes on limiting later colour operations on the bitmap.
BCAPI int32_t L_FreeBitmapRgn(pBITMAPHANDLE bitmap);
BCAPI int32_t L_CombineBitmap(pBITMAPHANDLE destination, int32_t x, int32_t y, int32_t width, int32_t height,
                              pBITMAPHANDLE source, int32_t xSource, int32_t ySource, uint32_t flags,
                              uint32_t reserved);
// Different curves per channel need one call each, with channels 1, 2 and 3 for red, green and
// blue. GXEXPOSURE lists blue before green, so its field order does not follow the channel
// numbers.
BCAPI int32_t L_RemapBitmapIntensity(pBITMAPHANDLE bitmap, int32_t* table, uint32_t length, uint32_t channel);
BCAPI int32_t L_BalanceColors(pBITMAPHANDLE bitmap, BALANCING* red, BALANCING* green, BALANCING* blue,
                              uint32_t flags);
// With colour 0, threshold 100 and lightness 100, a pixel of 200, 60, 40 gets red (60 + 40) / 2 =
// 50. Colour 0 selects this rule, so it cannot be used to ask for black.
BCAPI int32_t L_RemoveRedeyeBitmap(pBITMAPHANDLE bitmap, COLORREF_KIT colour, uint32_t threshold,
                                   int32_t lightness, uint32_t flags);
// Weights of 500, 250 and 250 turn 100, 200, 80 into gray 120; a redGray of 250 then lifts red to
// 120 + 30 = 150.
BCAPI int32_t L_ConvertToColoredGray(pBITMAPHANDLE bitmap, int32_t red, int32_t green, int32_t blue,
                                     int32_t redGray, int32_t greenGray, int32_t blueGray, uint32_t flags);
// A change of 100 adds 25 (25.5 truncated) and -100 subtracts 25; 1000 turns every value into 255.
BCAPI int32_t L_ChangeBitmapIntensity(pBITMAPHANDLE bitmap, int32_t change, uint32_t flags);
// A change of 500 moves 200 to 128 + 72 x 1.5 = 236, while 28 would reach -22 and is clamped to 0.
// -1000 leaves only 128.
BCAPI int32_t L_ChangeBitmapContrast(pBITMAPHANDLE bitmap, int32_t change, uint32_t flags);
// With threshold 128, a value of 128 stays and 200 becomes 55.
BCAPI int32_t L_SolarizeBitmap(pBITMAPHANDLE bitmap, uint32_t threshold, uint32_t flags);
// With 4 levels, 100 gives q = 427 / 255 = 1 and becomes 85. One level would make the divisor
// levels - 1 zero, hence the minimum of 2.
BCAPI int32_t L_PosterizeBitmap(pBITMAPHANDLE bitmap, uint32_t levels, uint32_t flags);
BCAPI int32_t L_MosaicBitmap(pBITMAPHANDLE bitmap, uint32_t size, uint32_t flags);
// Where neighbours are equal the result is 128, so flat areas turn mid-gray. A difference of 30 at
// depth 200 gives 188.
BCAPI int32_t L_EmbossBitmap(pBITMAPHANDLE bitmap, uint32_t direction, uint32_t depth, uint32_t flags);
// A size of 1 leaves the picture as it is, because the window holds only the pixel itself.
BCAPI int32_t L_OilifyBitmap(pBITMAPHANDLE bitmap, uint32_t size, uint32_t flags);
// With amount 50 and threshold 10, a value of 120 over a blur of 100 becomes 130; with threshold
// 30 it stays 120.
BCAPI int32_t L_UnsharpMaskBitmap(pBITMAPHANDLE bitmap, int32_t amount, int32_t radius, int32_t threshold,
                                  uint32_t colourType);

// The other entries of the kit, bound the same way. Device contexts and
// device-dependent bitmaps are the drawing layer's (GXDC, GXBITMAPSTR).
// Kernel
BCAPI int32_t L_AccessBitmap(pBITMAPHANDLE bitmap);
BCAPI int32_t L_ReleaseBitmap(pBITMAPHANDLE bitmap);
// Once the kit has taken the block, the caller must neither read nor free it, even when an error
// comes back. L_ConvertFromDIB only reads its input.
BCAPI int32_t L_ChangeFromDIB(pBITMAPHANDLE bitmap, uint32_t structSize, void* dib);
// On null the bitmap still holds its pixels and must still be freed. A 5 x 2 picture gives a block
// of 40 + 2 x 16 = 72 bytes.
BCAPI void* L_ChangeToDIB(pBITMAPHANDLE bitmap, uint32_t type);
BCAPI int32_t L_ConvertFromDIB(pBITMAPHANDLE bitmap, uint32_t structSize, const void* header,
                               const uint8_t* bits);
BCAPI void* L_ConvertToDIB(pBITMAPHANDLE bitmap, uint32_t type);
BCAPI int32_t L_DefaultDithering(uint32_t method);
BCAPI int32_t L_GetBitmapAlpha(pBITMAPHANDLE bitmap, pBITMAPHANDLE alpha, uint32_t structSize);
// L_GetBitmapAlpha also serves pictures without alpha, but its result can be put back only into a
// 32-bit bitmap of the same size.
BCAPI int32_t L_SetBitmapAlpha(pBITMAPHANDLE bitmap, pBITMAPHANDLE alpha);
BCAPI int32_t L_GetBitmapColors(pBITMAPHANDLE bitmap, int32_t index, int32_t count, RGBQUAD_KIT* colours);
BCAPI int32_t L_PutBitmapColors(pBITMAPHANDLE bitmap, int32_t index, int32_t count, RGBQUAD_KIT* colours);
// Success is a byte count, not SUCCESS: an answer of 1 means one byte was copied.
BCAPI int32_t L_GetBitmapRow(pBITMAPHANDLE bitmap, uint8_t* buffer, int32_t row, uint32_t bytes);
BCAPI int32_t L_PutBitmapRow(pBITMAPHANDLE bitmap, const uint8_t* buffer, int32_t row, uint32_t bytes);
BCAPI int32_t L_GetBitmapRowCol(pBITMAPHANDLE bitmap, uint8_t* buffer, int32_t row, int32_t column,
                                uint32_t bytes);
// 200, 100, 50 becomes 124700 / 1000 = 124.
BCAPI int32_t L_GrayScaleBitmap(pBITMAPHANDLE bitmap, int32_t bitsPerPixel);
// x and y are both input and output. For a bitmap of 100 rows stored top row first, y 0 given in
// perspective 4 becomes 99.
BCAPI int32_t L_PointToBitmap(pBITMAPHANDLE bitmap, int32_t viewPerspective, int32_t* x, int32_t* y);
BCAPI int32_t L_RedirectIO(void* open, void* read, void* write, void* seek, void* close, void* user);
// The destination must already exist with the wanted size and depth, unlike L_SizeBitmap, which
// changes its one bitmap.
BCAPI int32_t L_ResizeBitmap(pBITMAPHANDLE source, pBITMAPHANDLE destination, uint32_t flags);
// The callback stays in force for later resizes and effects, so keep the old callback and user
// value to set them back. A callback that returns 0 aborts the operation.
BCAPI int32_t L_SetStatusCallBack(STATUSCALLBACK callback, void* user, STATUSCALLBACK* oldCallback,
                                  void** oldUser);
BCAPI int32_t L_DestroyBitmapList(HBITMAPLIST list);
// The copy has its own pixels: it needs its own L_FreeBitmap and does not depend on the list
// afterwards.
BCAPI int32_t L_GetBitmapListItem(HBITMAPLIST list, uint32_t index, pBITMAPHANDLE bitmap,
                                  uint32_t structSize);

// Display
BCAPI GXBITMAPSTR* L_ChangeToDDB(GXDC* dc, pBITMAPHANDLE bitmap);
// On failure the device-dependent bitmap still belongs to the caller.
BCAPI int32_t L_ChangeFromDDB(GXDC* dc, pBITMAPHANDLE bitmap, uint32_t structSize, GXBITMAPSTR* ddb,
                              void* palette);
BCAPI int32_t L_ConvertFromDDB(GXDC* dc, pBITMAPHANDLE bitmap, uint32_t structSize, GXBITMAPSTR* ddb,
                               void* palette);
BCAPI int32_t L_ChangeFromEMF(pBITMAPHANDLE bitmap, uint32_t structSize, void* metafile, uint32_t width,
                              uint32_t height);
BCAPI int32_t L_CreateMaskFromBitmapRgn(pBITMAPHANDLE bitmap, pBITMAPHANDLE mask, uint32_t structSize);
BCAPI int32_t L_GetBitmapRgnBounds(pBITMAPHANDLE bitmap, void* transform, RECT* bounds);
BCAPI int32_t L_PaintDC(GXDC* dc, pBITMAPHANDLE bitmap, const RECT* source, const RECT* sourceClip,
                        const RECT* destination, const RECT* destinationClip, uint32_t rop);
BCAPI int32_t L_PrintBitmap(pBITMAPHANDLE bitmap, GXDC* dc, int32_t x, int32_t y, int32_t width,
                            int32_t height, uint32_t flags);
BCAPI int32_t L_PrintBitmapFast(pBITMAPHANDLE bitmap, GXDC* dc, int32_t x, int32_t y, int32_t width,
                                int32_t height, uint32_t flags);
BCAPI int32_t L_SetBitmapRgnColor(pBITMAPHANDLE bitmap, COLORREF_KIT colour, uint32_t combine);
BCAPI int32_t L_SetBitmapRgnRect(pBITMAPHANDLE bitmap, void* transform, RECT* rect, uint32_t combine);
// The answer is the old flags, not a success code. Old flags 1010 with mask 0011 and flags 0001
// (binary) become 1001; a mask of 0 reads the flags without changing them.
BCAPI uint32_t L_SetDisplayMode(uint32_t mask, uint32_t flags);
BCAPI int32_t L_CancelPlaybackWait(void* playback);
BCAPI int32_t L_CreatePlayback(void** playback, pBITMAPHANDLE bitmap, HBITMAPLIST list);
BCAPI int32_t L_DestroyPlayback(void* playback, HBITMAPLIST* list);
BCAPI int32_t L_GetPlaybackDelay(void* playback, uint32_t* delay);
BCAPI int32_t L_ProcessPlayback(void* playback, uint32_t* state);
BCAPI int32_t L_GetPlaybackIndex(void* playback, int32_t* index);

// Files
BCAPI int32_t L_FileInfo(const char16_t* file, pFILEINFO info, uint32_t structSize, uint32_t flags,
                         void* options);
BCAPI int32_t L_LoadBitmap(const char16_t* file, pBITMAPHANDLE bitmap, uint32_t structSize,
                           int32_t bitsPerPixel, int32_t order, void* options, pFILEINFO info);
BCAPI int32_t L_LoadBitmapResize(const char16_t* file, pBITMAPHANDLE bitmap, uint32_t structSize,
                                 int32_t width, int32_t height, int32_t bitsPerPixel, uint32_t flags,
                                 int32_t order, void* options, pFILEINFO info);
BCAPI int32_t L_LoadFile(const char16_t* file, pBITMAPHANDLE bitmap, uint32_t structSize,
                         int32_t bitsPerPixel, int32_t order, uint32_t flags, FILEREADCALLBACK callback,
                         void* user, void* options, pFILEINFO info);
// For a 200 x 200 box, a 4000 x 3000 picture becomes 200 x 150, and a 100 x 80 one keeps its size.
BCAPI int32_t L_CreateThumbnailFromFile(const char16_t* file, pBITMAPHANDLE bitmap, uint32_t structSize,
                                        int32_t width, int32_t height, int32_t bitsPerPixel, void* options,
                                        pFILEINFO info);
// FILE_TIF and FILE_GIF can be read but not written, so a picture loaded from either needs another
// format here.
BCAPI int32_t L_SaveBitmap(const char16_t* file, pBITMAPHANDLE bitmap, int32_t format, int32_t bitsPerPixel,
                           int32_t quality, void* options);
BCAPI int32_t L_ReadFileComment(const char16_t* file, uint32_t type, uint8_t* buffer, uint32_t size,
                                void* options);
BCAPI int32_t L_SetComment(uint32_t type, const uint8_t* comment, uint32_t size);
BCAPI int32_t L_TransformFile(const char16_t* input, const char16_t* output, uint32_t transform,
                              void* callback, void* user, void* options);
// The list is released with L_DestroyBitmapList. Even a file of several pictures yields a list of
// one.
BCAPI int32_t L_LoadBitmapList(const char16_t* file, HBITMAPLIST* list, int32_t bitsPerPixel, int32_t order,
                               void* options, pFILEINFO info);

// Colour
BCAPI int32_t L_GetBitmapHistogram(pBITMAPHANDLE bitmap, uint32_t* histogram, uint32_t entries,
                                   uint32_t channel);
// A second call with the same region restores the picture.
BCAPI int32_t L_InvertBitmap(pBITMAPHANDLE bitmap, uint32_t flags);
BCAPI int32_t L_HalfToneBitmap(pBITMAPHANDLE bitmap, uint32_t type, int32_t angle, int32_t dimension);

// Picture effects
BCAPI int32_t L_GaussianFilterBitmap(pBITMAPHANDLE bitmap, int32_t radius, uint32_t flags);

// Scanner
BCAPI int32_t L_TwainInitSession(HTWAINSESSION* session, void* application);
BCAPI int32_t L_TwainEndSession(HTWAINSESSION session);
BCAPI int32_t L_TwainGetSources(HTWAINSESSION session, TWAINSOURCECALLBACK callback, uint32_t structSize,
                                uint32_t flags, void* user);
BCAPI int32_t L_TwainSelectSource(HTWAINSESSION session, void* source);
// The session comes from L_TwainInitSession and must still be open, so L_TwainEndSession comes
// after this.
BCAPI int32_t L_TwainAcquire(HTWAINSESSION session, pBITMAPHANDLE bitmap, uint32_t structSize,
                             TWAINBITMAPCALLBACK callback, uint32_t flags, const char16_t* templateFile,
                             void* user);

// Display effects
BCAPI int32_t L_EfxPaintBitmap(GXDC* dc, pBITMAPHANDLE bitmap, const RECT* source, const RECT* sourceClip,
                               const RECT* destination, const RECT* destinationClip, uint32_t effect,
                               uint32_t grain, uint32_t delay, int32_t speed, int32_t cycles, uint32_t steps,
                               uint32_t maxPass, int32_t transparent, COLORREF_KIT transparentColour,
                               int32_t wandWidth, COLORREF_KIT wandColour, uint32_t rop);

}  // namespace bckit
