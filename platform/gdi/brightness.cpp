// Brightness adjustment of pictures (see gxwin/brightness.h).
#include "gxwin/brightness.h"

#include <cairo.h>

#include <algorithm>

#include "gdi_internal.h"

// Clamping first keeps the product within 255000 either way; the division truncates toward zero,
// so adjustments from -3 to 3 give no change.
int32_t gxBrightnessDelta(int32_t adjustment) { return std::clamp(adjustment, -1000, 1000) * 255 / 1000; }

uint8_t gxBrightenChannel(uint8_t value, int32_t adjustment) {
  return static_cast<uint8_t>(std::clamp(int32_t{value} + gxBrightnessDelta(adjustment), 0, 255));
}

void gxBrightenPixels(uint8_t* pixels, int32_t width, int32_t height, int32_t stride, int32_t adjustment) {
  const int32_t delta = gxBrightnessDelta(adjustment);
  if (!pixels || delta == 0 || width <= 0 || height <= 0) return;
  uint8_t table[256];
  for (int32_t v = 0; v < 256; ++v) table[v] = static_cast<uint8_t>(std::clamp(v + delta, 0, 255));
  for (int32_t y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(y) * static_cast<size_t>(stride));
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t p = row[x], a = p >> 24;
      // Skipping clear pixels also keeps the divisions by `a` below from dividing by zero.
      if (a == 0) continue;
      uint32_t out = a << 24;
      for (int shift : {16, 8, 0}) {
        const uint32_t c = (p >> shift) & 0xFF;
        uint32_t v;
        if (a == 255) {
          v = table[c];
        } else {
          // Channels are stored multiplied by alpha, so the table needs the plain colour: with a =
          // 128, c = 64 and delta 51, 64 becomes 128, then 179, then 90. The cap keeps the index
          // inside the table when c exceeds a.
          const uint32_t unblended = std::min<uint32_t>(255, (c * 255 + a / 2) / a);
          v = (uint32_t{table[unblended]} * a + 127) / 255;
        }
        out |= v << shift;
      }
      row[x] = out;
    }
  }
}

BOOL gxBrightenImage(GXIMAGE* image, int32_t adjustment) {
  if (!image || !image->surface) return FALSE;
  cairo_surface_t* s = image->surface;
  // Pending cairo drawing must reach the pixels before they are edited directly.
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  if (!data) return FALSE;
  gxBrightenPixels(data, cairo_image_surface_get_width(s), cairo_image_surface_get_height(s),
                   cairo_image_surface_get_stride(s), adjustment);
  // Tells cairo the pixels changed behind its back, so it drops anything cached from them.
  cairo_surface_mark_dirty(s);
  return TRUE;
}
