// A decoded picture repeated as tiles over an area (gxwin/gditiles.h): one
// paint of a repeating pattern, so that the cost does not grow with the
// number of tiles and every tile keeps its exact size and place.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>

#include "gdi_internal.h"
#include "gxwin/gditiles.h"

using namespace kvgdi;

namespace {

// Fractional device coordinates of a logical point.
double DeviceX(const GXDC* dc, int64_t x) {
  return double(x - dc->windowOrgX) * dc->viewportExtX / dc->windowExtX + dc->viewportOrgX;
}
double DeviceY(const GXDC* dc, int64_t y) {
  return double(y - dc->windowOrgY) * dc->viewportExtY / dc->windowExtY + dc->viewportOrgY;
}

}  // namespace

BOOL gxDrawDecodedImageTiled(HDC dc, const GXIMAGE* image, const RECT* area, int32_t originX, int32_t originY,
                             int32_t tileWidth, int32_t tileHeight, uint32_t mirror) {
  if (!image || !image->surface || !area || tileWidth <= 0 || tileHeight <= 0) return FALSE;
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc) || !dc->cr || !dc->windowExtX || !dc->windowExtY) return FALSE;
  cairo_surface_t* s = image->surface;
  const int32_t w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  if (w < 1 || h < 1) return TRUE;
  // The area as whole device pixels, as a single picture's rectangle is.
  double l = std::round(DeviceX(dc, area->left)), r = std::round(DeviceX(dc, area->right));
  double t = std::round(DeviceY(dc, area->top)), b = std::round(DeviceY(dc, area->bottom));
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  if (r <= l || b <= t) return TRUE;
  // One tile in device units: where its corner lies and how far the next
  // one is (a mapping that turns an axis round gives a negative step).
  const double ox = DeviceX(dc, originX), oy = DeviceY(dc, originY);
  const double stepX = DeviceX(dc, int64_t{originX} + tileWidth) - ox;
  const double stepY = DeviceY(dc, int64_t{originY} + tileHeight) - oy;
  if (stepX == 0 || stepY == 0) return TRUE;  // tiles too small to show
  // The pattern's matrix takes device points to image pixels: (p - o) /
  // step * size, turned round within each tile for a mirror.
  double xx = w / stepX, x0 = -ox * w / stepX, yy = h / stepY, y0 = -oy * h / stepY;
  if (mirror & 0x10) xx = -xx, x0 = w - x0;
  if (mirror & 0x20) yy = -yy, y0 = h - y0;
  cairo_matrix_t m;
  cairo_matrix_init(&m, xx, 0, 0, yy, x0, y0);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(s);
  cairo_pattern_set_matrix(pattern, &m);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(pattern, (mirror & 0x80) ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  cairo_t* cr = dc->cr;
  ReachClips(dc, l, t, r, b);
  cairo_save(cr);
  cairo_rectangle(cr, l, t, r - l, b - t);
  cairo_clip(cr);
  cairo_set_source(cr, pattern);
  PaintSource(dc, 1);
  cairo_restore(cr);
  const bool ok = cairo_pattern_status(pattern) == CAIRO_STATUS_SUCCESS;
  cairo_pattern_destroy(pattern);
  return ok ? TRUE : FALSE;
}
