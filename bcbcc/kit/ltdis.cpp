// The imaging kit's display library: painting bitmaps into device contexts
// and turning them into the drawing layer's device-dependent bitmaps and
// back. Regions live with the kernel, which this library loads.
#include <algorithm>
#include <cstring>
#include <vector>

#include "gxwin/bitmap.h"
#include "gxwin/gdi.h"
#include "kitpix.h"

namespace {

uint32_t g_displayMode = 0;

// 0x00RRGGBB of each pixel of the rectangle, rows top-down.
bool Pixels(const _BITMAPHANDLE* b, const RECT& r, std::vector<uint32_t>* out) {
  // Callers must pass a rectangle that lies inside the bitmap. Nothing is checked here, and the
  // row and column addresses are computed straight from it.
  const int32_t w = r.right - r.left, h = r.bottom - r.top;
  // An allocation failure is turned into false here, so that no exception reaches the extern "C"
  // entries.
  try {
    out->resize(size_t(w) * size_t(h));
  } catch (...) {
    return false;
  }
  const int32_t n = Channels(b);
  int ro, go, bo;
  // For 8-bit pixels all three offsets are 0, so a gray byte of 0x80 comes out as 0x808080. The
  // top byte is always left 0, which the key comparison in Paint relies on.
  RgbOffsets(b, &ro, &go, &bo);
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* p = Row(b, r.top + y) + size_t(r.left) * n;
    uint32_t* d = out->data() + size_t(y) * size_t(w);
    for (int32_t x = 0; x < w; ++x, p += n) d[x] = uint32_t(p[ro]) << 16 | uint32_t(p[go]) << 8 | p[bo];
  }
  return true;
}

// Right and bottom edges are exclusive, so rectangles that merely touch count as empty: 0..10 and
// 10..20 give false. The result is built whole before it is stored, so out may be the same object
// as a or b, as Paint does with clip. It is written even when the answer is false.
bool Intersect(const RECT& a, const RECT& b, RECT* out) {
  *out = RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  return out->right > out->left && out->bottom > out->top;
}

// Paints the source rectangle over the destination, clipped; pixels of the
// transparent colour (when asked) stay unpainted.
int32_t Paint(HDC dc, pBITMAPHANDLE bitmap, const RECT* source, const RECT* sourceClip, const RECT* destination,
              const RECT* destinationClip, uint32_t rop, bool transparent, COLORREF_KIT key) {
  if (!Valid(bitmap)) return ERROR_NO_BITMAP;
  if (!dc || rop != SRCCOPY_KIT) return ERROR_INV_PARAMETER;
  const RECT whole{0, 0, bitmap->Width, bitmap->Height};
  RECT src = source ? *source : whole;
  // A source rectangle that reaches past the bitmap is refused, not trimmed, because Pixels reads
  // whatever it is given.
  if (src.left < 0 || src.top < 0 || src.right > bitmap->Width || src.bottom > bitmap->Height ||
      src.right <= src.left || src.bottom <= src.top)
    return ERROR_INV_PARAMETER;
  const RECT dst = destination ? *destination : whole;
  if (dst.right <= dst.left || dst.bottom <= dst.top) return SUCCESS;  // nothing to cover
  // The part of the destination that may be painted.
  RECT clip = dst;
  if (destinationClip && !Intersect(clip, *destinationClip, &clip)) return SUCCESS;
  if (sourceClip) {
    RECT part;
    if (!Intersect(src, *sourceClip, &part)) return SUCCESS;
    // The source clip is carried into destination coordinates in proportion. With a source 100
    // wide painted 200 wide, a clip from 25 to 75 maps to 50 to 150. The 64-bit sides keep the
    // subtraction and the products from overflowing for far-apart destination edges.
    const int64_t dw = int64_t(dst.right) - dst.left, dh = int64_t(dst.bottom) - dst.top;
    const int64_t sw = src.right - src.left, sh = src.bottom - src.top;
    const RECT mapped{int32_t(dst.left + (part.left - src.left) * dw / sw), int32_t(dst.top + (part.top - src.top) * dh / sh),
                      int32_t(dst.left + (part.right - src.left) * dw / sw),
                      int32_t(dst.top + (part.bottom - src.top) * dh / sh)};
    if (!Intersect(clip, mapped, &clip)) return SUCCESS;
  }
  std::vector<uint32_t> argb;
  if (!Pixels(bitmap, src, &argb)) return ERROR_NO_MEMORY;
  // The key has red in its low byte and the pixels have blue there, so the outer bytes are
  // swapped: 0x0000FF (red) becomes 0xFF0000.
  const uint32_t keyRgb = (key & 0xff) << 16 | (key & 0xff00) | ((key >> 16) & 0xff);
  // A pixel equal to the key becomes 0, with zero alpha; the others get alpha 0xFF.
  for (uint32_t& p : argb) p = transparent && p == keyRgb ? 0u : (0xFF000000u | p);
  // The clip is narrowed between save and restore, so the caller's clip comes back. The image is
  // still drawn to the full dst, which keeps the scale the same however small the clip is.
  const int32_t level = gxSaveDC(dc);
  gxIntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
  const int32_t w = src.right - src.left, h = src.bottom - src.top;
  const BOOL painted = gxDrawImage(dc, reinterpret_cast<const uint8_t*>(argb.data()), w, h, w * 4, &dst, 0);
  gxRestoreDC(dc, level);
  return painted ? SUCCESS : ERROR_INV_PARAMETER;
}

// The result is built in a local record and stored only at the end, so a failure leaves the
// caller's record as it was. On success the record is overwritten without freeing any pixels it
// held.
int32_t FromDdb(HBITMAP ddb, pBITMAPHANDLE bitmap, uint32_t structSize) {
  if (!bitmap || structSize != sizeof(_BITMAPHANDLE)) return ERROR_INV_PARAMETER;
  int32_t w = 0, h = 0;
  if (!gxGetBitmapSize(ddb, &w, &h)) return ERROR_INV_PARAMETER;
  std::vector<uint32_t> pixels;
  try {
    pixels.resize(size_t(w) * size_t(h));
  } catch (...) {
    return ERROR_NO_MEMORY;
  }
  if (!gxGetBitmapPixels(ddb, pixels.data(), pixels.size())) return ERROR_INV_PARAMETER;
  _BITMAPHANDLE out;
  const int32_t r = L_CreateBitmap(&out, sizeof out, 1, uint32_t(w), uint32_t(h), 24, ORDER_BGR, nullptr, TOP_LEFT,
                                   nullptr, 0);
  if (r != SUCCESS) return r;
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* d = Row(&out, y);
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t p = pixels[size_t(y) * size_t(w) + size_t(x)];
      // The low byte goes first, as ORDER_BGR wants: 0x112233 is stored as 33 22 11.
      d[size_t(x) * 3] = uint8_t(p), d[size_t(x) * 3 + 1] = uint8_t(p >> 8), d[size_t(x) * 3 + 2] = uint8_t(p >> 16);
    }
  }
  *bitmap = out;
  return SUCCESS;
}

}  // namespace

extern "C" {

KIT_EXPORT GXBITMAPSTR* L_ChangeToDDB(GXDC* dc, pBITMAPHANDLE bitmap) {
  if (!dc || !Valid(bitmap)) return nullptr;
  std::vector<uint32_t> pixels;
  if (!Pixels(bitmap, RECT{0, 0, bitmap->Width, bitmap->Height}, &pixels)) return nullptr;
  HBITMAP ddb = gxCreateColorBitmap(bitmap->Width, bitmap->Height, pixels.data());
  // The kit bitmap is given up only once the new one exists. When null is returned the caller
  // still owns its pixels.
  if (ddb) L_FreeBitmap(bitmap);
  return ddb;
}

KIT_EXPORT int32_t L_ConvertFromDDB(GXDC* dc, pBITMAPHANDLE bitmap, uint32_t structSize, GXBITMAPSTR* ddb,
                                    void*) {
  return FromDdb(ddb, bitmap, structSize);
}

KIT_EXPORT int32_t L_ChangeFromDDB(GXDC* dc, pBITMAPHANDLE bitmap, uint32_t structSize, GXBITMAPSTR* ddb,
                                   void*) {
  const int32_t r = FromDdb(ddb, bitmap, structSize);
  // Unlike L_ConvertFromDDB, this consumes the ddb, but only on success; after an error it still
  // belongs to the caller.
  if (r == SUCCESS) gxDeleteBitmap(ddb);
  return r;
}

KIT_EXPORT int32_t L_ChangeFromEMF(pBITMAPHANDLE, uint32_t, void*, uint32_t, uint32_t) {
  return ERROR_FEATURE_NOT_SUPPORTED;
}

KIT_EXPORT int32_t L_PaintDC(GXDC* dc, pBITMAPHANDLE bitmap, const RECT* source, const RECT* sourceClip,
                             const RECT* destination, const RECT* destinationClip, uint32_t rop) {
  return Paint(dc, bitmap, source, sourceClip, destination, destinationClip, rop, false, 0);
}

KIT_EXPORT int32_t L_PrintBitmap(pBITMAPHANDLE bitmap, GXDC* dc, int32_t x, int32_t y, int32_t width,
                                 int32_t height, uint32_t) {
  if (width <= 0 || height <= 0) return ERROR_INV_PARAMETER;
  // The sums are made in 64 bits to avoid signed overflow. An edge past the 32-bit range wraps
  // negative when narrowed, and Paint then sees an empty destination and draws nothing.
  const RECT dst{x, y, int32_t(int64_t(x) + width), int32_t(int64_t(y) + height)};
  return Paint(dc, bitmap, nullptr, nullptr, &dst, nullptr, SRCCOPY_KIT, false, 0);
}

KIT_EXPORT int32_t L_PrintBitmapFast(pBITMAPHANDLE bitmap, GXDC* dc, int32_t x, int32_t y, int32_t width,
                                     int32_t height, uint32_t flags) {
  return L_PrintBitmap(bitmap, dc, x, y, width, height, flags);
}

KIT_EXPORT uint32_t L_SetDisplayMode(uint32_t mask, uint32_t flags) {
  const uint32_t old = g_displayMode;
  // Only the bits in mask change: old 0101 with mask 0011 and flags 0010 gives 0110. The previous
  // word is returned, so a caller can put it back with a full mask.
  g_displayMode = (old & ~mask) | (flags & mask);
  return old;
}

KIT_EXPORT int32_t L_CreatePlayback(void** playback, pBITMAPHANDLE, HBITMAPLIST) {
  // The handle is cleared so that a caller ignoring the error does not go on with an uninitialised
  // pointer.
  if (playback) *playback = nullptr;
  return ERROR_FEATURE_NOT_SUPPORTED;
}
KIT_EXPORT int32_t L_CancelPlaybackWait(void*) { return ERROR_INV_PARAMETER; }
KIT_EXPORT int32_t L_DestroyPlayback(void*, HBITMAPLIST*) { return ERROR_INV_PARAMETER; }
KIT_EXPORT int32_t L_GetPlaybackDelay(void*, uint32_t*) { return ERROR_INV_PARAMETER; }
KIT_EXPORT int32_t L_ProcessPlayback(void*, uint32_t*) { return ERROR_INV_PARAMETER; }
KIT_EXPORT int32_t L_GetPlaybackIndex(void*, int32_t*) { return ERROR_INV_PARAMETER; }

}  // extern "C"

// The transition painter of the display-effects library shares the
// painting above.
extern "C" KIT_EXPORT int32_t ltkitPaintKeyed(GXDC* dc, pBITMAPHANDLE bitmap, const RECT* source,
                                              const RECT* sourceClip, const RECT* destination,
                                              const RECT* destinationClip, uint32_t rop, int32_t transparent,
                                              COLORREF_KIT key) {
  return Paint(dc, bitmap, source, sourceClip, destination, destinationClip, rop, transparent != 0, key);
}
