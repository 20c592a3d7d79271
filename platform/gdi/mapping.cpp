// Mapping of logical units to device pixels: modes, origins, extents and
// the conversions of points and distances.
#include <climits>
#include <cstdlib>

#include "gdi_internal.h"

using namespace kvgdi;

namespace {

// a * b / c rounded to the nearest integer, halves away from zero; c != 0.
int64_t ScaleRound(int64_t a, int64_t b, int64_t c) {
  // The product fits in 64 bits for the callers here: a is at most a difference of two 32-bit
  // values (below 2^32 in size) and b a 32-bit extent (at most 2^31).
  int64_t n = a * b;
  // Moving the sign of c into n lets the rounding below work on magnitudes with a positive
  // divisor.
  if (c < 0) {
    n = -n;
    c = -c;
  }
  // With a = -7, b = 1, c = 2 this gives (7 + 1) / 2 = 4, returned as -4.
  const int64_t q = (std::llabs(n) + c / 2) / c;
  return n < 0 ? -q : q;
}

// Saturates at the 32-bit limits, so an oversized result keeps its sign instead of wrapping.
int32_t Clamp32(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// The modes whose extents a caller may set; the extent setters refuse the others.
bool FreeMode(int32_t mode) { return mode == GX_MM_ISOTROPIC || mode == GX_MM_ANISOTROPIC; }

// Extents of a fixed mode: logical units per inch against pixels per inch.
void FixedExtents(GXDC* dc, int32_t mode) {
  int32_t perInch = 0;
  bool yUp = true;
  switch (mode) {
    case GX_MM_TEXT: perInch = 0; yUp = false; break;
    case GX_MM_LOMETRIC: perInch = 254; break;
    case GX_MM_HIMETRIC: perInch = 2540; break;
    case GX_MM_LOENGLISH: perInch = 100; break;
    case GX_MM_HIENGLISH: perInch = 1000; break;
    case GX_MM_TWIPS: perInch = 1440; break;
    default: return;
  }
  // One logical unit is one pixel, with y growing downwards.
  if (mode == GX_MM_TEXT) {
    dc->windowExtX = dc->windowExtY = dc->viewportExtX = dc->viewportExtY = 1;
    return;
  }
  // At 1200 pixels per inch GX_MM_LOMETRIC gets 254 against 1200, and -1200 for y. A logical y of
  // 127 then maps to -600, so y grows upwards.
  dc->windowExtX = dc->windowExtY = perInch;
  dc->viewportExtX = dc->logPixelsX;
  dc->viewportExtY = yUp ? -dc->logPixelsY : dc->logPixelsY;
}

// Isotropic mode: the axis with the larger scale is shrunk to the other's.
void MakeIsotropic(GXDC* dc) {
  if (dc->mapMode != GX_MM_ISOTROPIC) return;
  const int64_t wx = std::llabs(dc->windowExtX), wy = std::llabs(dc->windowExtY);
  const int64_t vx = std::llabs(dc->viewportExtX), vy = std::llabs(dc->viewportExtY);
  // Compare vx / wx with vy / wy without dividing.
  if (vx * wy > vy * wx) {
    // With a window of 100 x 100 and a viewport of 400 x 200, nx is 100 * 200 / 100 = 200 and the
    // viewport becomes 200 x 200.
    int64_t nx = ScaleRound(wx, vy, wy);
    // A very uneven window can round the extent to 0, which the device-to-logical conversions
    // would then divide by.
    if (nx == 0) nx = 1;
    // The sign is the axis direction, so it survives the resizing.
    dc->viewportExtX = Clamp32(dc->viewportExtX < 0 ? -nx : nx);
  } else if (vx * wy < vy * wx) {
    int64_t ny = ScaleRound(wy, vx, wx);
    if (ny == 0) ny = 1;
    dc->viewportExtY = Clamp32(dc->viewportExtY < 0 ? -ny : ny);
  }
}

}  // namespace

namespace kvgdi {

int32_t ToDevice(int32_t l, int32_t wOrg, int32_t wExt, int32_t vOrg, int32_t vExt) {
  // Widening before the subtraction keeps distant origins from overflowing. With zero origins and
  // extents 254 to 1200, l = 10 gives 12000 / 254, rounded to 47.
  return Clamp32(ScaleRound(int64_t{l} - wOrg, vExt, wExt) + vOrg);
}

int32_t ToLogical(int32_t d, int32_t wOrg, int32_t wExt, int32_t vOrg, int32_t vExt) {
  // The inverse of ToDevice up to rounding: 47 * 254 / 1200 gives 10 again. Here vExt is the
  // divisor and must not be 0.
  return Clamp32(ScaleRound(int64_t{d} - vOrg, wExt, vExt) + wOrg);
}

}  // namespace kvgdi

int32_t gxSetMapMode(HDC dc, int32_t mode) {
  if (mode < GX_MM_TEXT || mode > GX_MM_ANISOTROPIC) return 0;
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc)) return 0;
  const int32_t prev = dc->mapMode;
  dc->mapMode = mode;
  // A free mode starts from the extents already in place, including a negative y left by a metric
  // mode; only the isotropic one evens them out. A fixed mode overwrites them.
  if (FreeMode(mode)) {
    MakeIsotropic(dc);
  } else {
    FixedExtents(dc, mode);
  }
  return prev;
}

int32_t gxGetMapMode(HDC dc) {
  std::lock_guard<std::mutex> lock(Lock());
  return IsDC(dc) ? dc->mapMode : 0;
}

BOOL gxSetWindowExt(HDC dc, int32_t x, int32_t y, SIZE* old) {
  std::lock_guard<std::mutex> lock(Lock());
  // Zero extents are refused because both kinds serve as divisors.
  if (!IsDC(dc) || x == 0 || y == 0 || !FreeMode(dc->mapMode)) return FALSE;
  if (old) *old = SIZE{dc->windowExtX, dc->windowExtY};
  dc->windowExtX = x;
  dc->windowExtY = y;
  // In isotropic mode this changes the viewport, not the window just set. It shrinks the current
  // viewport, not the one first asked for, so set the window extents before the viewport extents.
  MakeIsotropic(dc);
  return TRUE;
}

BOOL gxSetViewportExt(HDC dc, int32_t x, int32_t y, SIZE* old) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc) || x == 0 || y == 0 || !FreeMode(dc->mapMode)) return FALSE;
  if (old) *old = SIZE{dc->viewportExtX, dc->viewportExtY};
  dc->viewportExtX = x;
  dc->viewportExtY = y;
  // The stored viewport can therefore be smaller than the one passed in, and gxGetViewportExt
  // returns the adjusted one.
  MakeIsotropic(dc);
  return TRUE;
}

BOOL gxGetWindowExt(HDC dc, SIZE* ext) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc) || !ext) return FALSE;
  *ext = SIZE{dc->windowExtX, dc->windowExtY};
  return TRUE;
}

BOOL gxGetViewportExt(HDC dc, SIZE* ext) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc) || !ext) return FALSE;
  *ext = SIZE{dc->viewportExtX, dc->viewportExtY};
  return TRUE;
}

// Origins, unlike extents, can be set in fixed modes too, and zero is valid.
BOOL gxSetWindowOrg(HDC dc, int32_t x, int32_t y, POINT* old) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc)) return FALSE;
  if (old) *old = POINT{dc->windowOrgX, dc->windowOrgY};
  dc->windowOrgX = x;
  dc->windowOrgY = y;
  return TRUE;
}

BOOL gxSetViewportOrg(HDC dc, int32_t x, int32_t y, POINT* old) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc)) return FALSE;
  if (old) *old = POINT{dc->viewportOrgX, dc->viewportOrgY};
  dc->viewportOrgX = x;
  dc->viewportOrgY = y;
  return TRUE;
}

BOOL gxOffsetWindowOrg(HDC dc, int32_t dx, int32_t dy, POINT* old) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc)) return FALSE;
  if (old) *old = POINT{dc->windowOrgX, dc->windowOrgY};
  // The sum is formed in 64 bits and stops at the 32-bit limit.
  dc->windowOrgX = Clamp32(int64_t{dc->windowOrgX} + dx);
  dc->windowOrgY = Clamp32(int64_t{dc->windowOrgY} + dy);
  return TRUE;
}

BOOL gxGetWindowOrg(HDC dc, POINT* org) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc) || !org) return FALSE;
  *org = POINT{dc->windowOrgX, dc->windowOrgY};
  return TRUE;
}

BOOL gxGetViewportOrg(HDC dc, POINT* org) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc) || !org) return FALSE;
  *org = POINT{dc->viewportOrgX, dc->viewportOrgY};
  return TRUE;
}

BOOL gxLPtoDP(HDC dc, POINT* points, int32_t count) {
  if (count > 0 && !points) return FALSE;
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc)) return FALSE;
  // Points are converted in place under one lock, so they share one mapping. A count of zero or
  // less succeeds without touching the array.
  for (int32_t i = 0; i < count; ++i) {
    points[i].x = ToDevice(points[i].x, dc->windowOrgX, dc->windowExtX, dc->viewportOrgX, dc->viewportExtX);
    points[i].y = ToDevice(points[i].y, dc->windowOrgY, dc->windowExtY, dc->viewportOrgY, dc->viewportExtY);
  }
  return TRUE;
}

BOOL gxDPtoLP(HDC dc, POINT* points, int32_t count) {
  if (count > 0 && !points) return FALSE;
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc)) return FALSE;
  for (int32_t i = 0; i < count; ++i) {
    points[i].x = ToLogical(points[i].x, dc->windowOrgX, dc->windowExtX, dc->viewportOrgX, dc->viewportExtX);
    points[i].y = ToLogical(points[i].y, dc->windowOrgY, dc->windowExtY, dc->viewportOrgY, dc->viewportExtY);
  }
  return TRUE;
}

int32_t gxDdxToLdx(HDC dc, int32_t dx) {
  std::lock_guard<std::mutex> lock(Lock());
  // A distance ignores the origins but keeps its sign. The 0 for an invalid context looks the same
  // as a converted 0.
  return IsDC(dc) ? Clamp32(ScaleRound(dx, dc->windowExtX, dc->viewportExtX)) : 0;
}

int32_t gxDdyToLdy(HDC dc, int32_t dy) {
  std::lock_guard<std::mutex> lock(Lock());
  // In GX_MM_LOMETRIC at 1200 pixels per inch, a dy of 600 gives 600 * 254 / -1200 = -127: down on
  // the device is negative in logical units.
  return IsDC(dc) ? Clamp32(ScaleRound(dy, dc->windowExtY, dc->viewportExtY)) : 0;
}

int32_t gxLdxToDdx(HDC dc, int32_t dx) {
  std::lock_guard<std::mutex> lock(Lock());
  return IsDC(dc) ? Clamp32(ScaleRound(dx, dc->viewportExtX, dc->windowExtX)) : 0;
}

int32_t gxLdyToDdy(HDC dc, int32_t dy) {
  std::lock_guard<std::mutex> lock(Lock());
  return IsDC(dc) ? Clamp32(ScaleRound(dy, dc->viewportExtY, dc->windowExtY)) : 0;
}
