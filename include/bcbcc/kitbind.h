// The imaging kit's entries as the core classes call them: each binds its
// entry in the kit's library at its first call and answers 0 (never the
// kit's success) when the library or the entry is missing. A failed entry
// stays failed for the life of the process.
#pragma once

#include "bcbcc/bcdefs.h"
#include "bcbcc/ltkit.h"

namespace bckit {

BCAPI int32_t L_CreateBitmap(pBITMAPHANDLE bitmap, uint32_t structSize, uint32_t memory,
                             uint32_t width, uint32_t height, int32_t bitsPerPixel, int32_t order,
                             void* palette, int32_t viewPerspective, uint8_t* data,
                             uint32_t dataSize);
BCAPI int32_t L_CopyBitmap(pBITMAPHANDLE destination, pBITMAPHANDLE source, uint32_t structSize);
BCAPI int32_t L_FreeBitmap(pBITMAPHANDLE bitmap);
BCAPI int32_t L_FillBitmap(pBITMAPHANDLE bitmap, COLORREF_KIT colour);
BCAPI int32_t L_SizeBitmap(pBITMAPHANDLE bitmap, int32_t width, int32_t height, uint32_t flags);
BCAPI int32_t L_TrimBitmap(pBITMAPHANDLE bitmap, int32_t left, int32_t top, uint32_t width,
                           uint32_t height);
BCAPI int32_t L_RotateBitmap(pBITMAPHANDLE bitmap, int32_t angle, uint32_t flags,
                             COLORREF_KIT fill);
BCAPI int32_t L_ReverseBitmap(pBITMAPHANDLE bitmap);
BCAPI int32_t L_FlipBitmap(pBITMAPHANDLE bitmap);
BCAPI int32_t L_ChangeBitmapViewPerspective(pBITMAPHANDLE destination, pBITMAPHANDLE source,
                                            uint32_t structSize, int32_t viewPerspective);
BCAPI int32_t L_ColorResBitmap(pBITMAPHANDLE source, pBITMAPHANDLE destination,
                               uint32_t structSize, int32_t bitsPerPixel, uint32_t flags,
                               void* palette, void* hpalette, uint32_t colours, void* callback,
                               void* user);
BCAPI int32_t L_IsGrayScaleBitmap(pBITMAPHANDLE bitmap);
BCAPI COLORREF_KIT L_GetPixelColor(pBITMAPHANDLE bitmap, int32_t row, int32_t column);
BCAPI int32_t L_SetBitmapRgnEllipse(pBITMAPHANDLE bitmap, void* transform, RECT* rect,
                                    uint32_t combine);
BCAPI int32_t L_FreeBitmapRgn(pBITMAPHANDLE bitmap);
BCAPI int32_t L_CombineBitmap(pBITMAPHANDLE destination, int32_t x, int32_t y, int32_t width,
                              int32_t height, pBITMAPHANDLE source, int32_t xSource,
                              int32_t ySource, uint32_t flags, uint32_t reserved);
BCAPI int32_t L_RemapBitmapIntensity(pBITMAPHANDLE bitmap, int32_t* table, uint32_t length,
                                     uint32_t channel);
BCAPI int32_t L_BalanceColors(pBITMAPHANDLE bitmap, BALANCING* red, BALANCING* green,
                              BALANCING* blue, uint32_t flags);
BCAPI int32_t L_RemoveRedeyeBitmap(pBITMAPHANDLE bitmap, COLORREF_KIT colour, uint32_t threshold,
                                   int32_t lightness, uint32_t flags);
BCAPI int32_t L_ConvertToColoredGray(pBITMAPHANDLE bitmap, int32_t red, int32_t green,
                                     int32_t blue, int32_t redGray, int32_t greenGray,
                                     int32_t blueGray, uint32_t flags);
BCAPI int32_t L_ChangeBitmapIntensity(pBITMAPHANDLE bitmap, int32_t change, uint32_t flags);
BCAPI int32_t L_ChangeBitmapContrast(pBITMAPHANDLE bitmap, int32_t change, uint32_t flags);
BCAPI int32_t L_SolarizeBitmap(pBITMAPHANDLE bitmap, uint32_t threshold, uint32_t flags);
BCAPI int32_t L_PosterizeBitmap(pBITMAPHANDLE bitmap, uint32_t levels, uint32_t flags);
BCAPI int32_t L_MosaicBitmap(pBITMAPHANDLE bitmap, uint32_t size, uint32_t flags);
BCAPI int32_t L_EmbossBitmap(pBITMAPHANDLE bitmap, uint32_t direction, uint32_t depth,
                             uint32_t flags);
BCAPI int32_t L_OilifyBitmap(pBITMAPHANDLE bitmap, uint32_t size, uint32_t flags);
BCAPI int32_t L_UnsharpMaskBitmap(pBITMAPHANDLE bitmap, int32_t amount, int32_t radius,
                                  int32_t threshold, uint32_t colourType);

}  // namespace bckit
