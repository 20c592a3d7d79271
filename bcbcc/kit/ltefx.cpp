// The imaging kit's display effects: a transition paints its last frame,
// the whole picture, with nothing drawn between.
#include "kitpix.h"

// Declared by hand, so it must be kept in step with the definition in the display library: an
// extern "C" name carries no parameter types, and a mismatch would still link.
extern "C" int32_t ltkitPaintKeyed(GXDC* dc, pBITMAPHANDLE bitmap, const RECT* source, const RECT* sourceClip,
                                   const RECT* destination, const RECT* destinationClip, uint32_t rop,
                                   int32_t transparent, COLORREF_KIT key);

// The effect, grain, timing, pass and wand arguments are accepted but have no influence. Only the
// rectangles, the raster operation and the transparent colour reach the painter, whose result is
// returned unchanged.
extern "C" KIT_EXPORT int32_t L_EfxPaintBitmap(GXDC* dc, pBITMAPHANDLE bitmap, const RECT* source,
                                               const RECT* sourceClip, const RECT* destination,
                                               const RECT* destinationClip, uint32_t effect, uint32_t grain,
                                               uint32_t delay, int32_t speed, int32_t cycles, uint32_t steps,
                                               uint32_t maxPass, int32_t transparent,
                                               COLORREF_KIT transparentColour, int32_t wandWidth,
                                               COLORREF_KIT wandColour, uint32_t rop) {
  return ltkitPaintKeyed(dc, bitmap, source, sourceClip, destination, destinationClip, rop, transparent,
                         transparentColour);
}
