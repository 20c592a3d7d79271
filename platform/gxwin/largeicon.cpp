// Icons at a size of their own and the sunken 3-D border (see
// gxwin/largeicon.h).
#include "gxwin/largeicon.h"

#include <deque>
#include <mutex>
#include <vector>

#include "gxwin/gxwin.h"

struct GXSIZEDICONSTR {
  HICON source;
  int32_t width, height;
  std::vector<uint8_t> set;  // one byte a pixel, rows from the top
};

namespace {

std::mutex gLock;
// Sized icons keep their place for the run (handles point into it).
std::deque<GXSIZEDICONSTR>& Made() {
  static std::deque<GXSIZEDICONSTR> made;
  return made;
}

// The icon's own pixels, read back from a drawing of it.
bool IconPixels(HICON icon, int32_t* width, int32_t* height, std::vector<uint8_t>* set) {
  if (!gxGetIconSize(icon, width, height) || *width < 1 || *height < 1) return false;
  HDC dc = gxGetDIBDC(*width, *height);
  if (!dc) return false;
  gxSetMapMode(dc, GX_MM_TEXT);
  const bool drawn = gxDrawIcon(dc, 0, 0, icon) != 0;
  set->assign(static_cast<size_t>(*width) * static_cast<size_t>(*height), 0);
  for (int32_t y = 0; drawn && y < *height; ++y)
    for (int32_t x = 0; x < *width; ++x)
      (*set)[static_cast<size_t>(y) * static_cast<size_t>(*width) + static_cast<size_t>(x)] =
          (gxGetPixel(dc, x, y) & 0xFFFFFF) == 0 ? 1 : 0;
  gxDeleteDC(dc);
  return drawn;
}

void Fill(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, HBRUSH brush) {
  const RECT r{left, top, right, bottom};
  gxFillRect(dc, &r, brush);
}

}  // namespace

GXAPI HSIZEDICON gxSizedIcon(HICON icon, int32_t width, int32_t height) {
  if (!icon || width < 1 || height < 1 || width > GX_SIZED_ICON_MAX || height > GX_SIZED_ICON_MAX) return nullptr;
  {
    std::lock_guard<std::mutex> hold(gLock);
    for (const GXSIZEDICONSTR& made : Made())
      if (made.source == icon && made.width == width && made.height == height) return &made;
  }
  int32_t w = 0, h = 0;
  std::vector<uint8_t> pixels;
  if (!IconPixels(icon, &w, &h, &pixels)) return nullptr;
  try {
    GXSIZEDICONSTR sized{icon, width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height, 0)};
    for (int32_t y = 0; y < height; ++y) {
      const int32_t sy = static_cast<int32_t>((int64_t{2} * y + 1) * h / (int64_t{2} * height));
      for (int32_t x = 0; x < width; ++x) {
        const int32_t sx = static_cast<int32_t>((int64_t{2} * x + 1) * w / (int64_t{2} * width));
        sized.set[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
            pixels[static_cast<size_t>(sy) * static_cast<size_t>(w) + static_cast<size_t>(sx)];
      }
    }
    std::lock_guard<std::mutex> hold(gLock);
    for (const GXSIZEDICONSTR& made : Made())
      if (made.source == icon && made.width == width && made.height == height) return &made;
    Made().push_back(std::move(sized));
    return &Made().back();
  } catch (...) {
    return nullptr;  // no memory: no icon
  }
}

GXAPI HSIZEDICON gxLoadSizedIcon(HINSTANCE module, uint32_t id, int32_t width, int32_t height) {
  return gxSizedIcon(gxLoadIcon(module, id), width, height);
}

GXAPI BOOL gxGetSizedIconSize(HSIZEDICON icon, int32_t* width, int32_t* height) {
  if (width) *width = icon ? icon->width : 0;
  if (height) *height = icon ? icon->height : 0;
  return icon ? 1 : 0;
}

GXAPI BOOL gxDrawSizedIcon(HDC dc, int32_t x, int32_t y, HSIZEDICON icon) {
  if (!dc || !icon) return 0;
  HBRUSH ink = gxGetStockBrush(16);
  for (int32_t row = 0; row < icon->height; ++row) {
    const uint8_t* line = icon->set.data() + static_cast<size_t>(row) * static_cast<size_t>(icon->width);
    // Runs of set pixels as one rectangle each.
    for (int32_t col = 0; col < icon->width;) {
      if (!line[col]) {
        ++col;
        continue;
      }
      int32_t end = col;
      while (end < icon->width && line[end]) ++end;
      Fill(dc, x + col, y + row, x + end, y + row + 1, ink);
      col = end;
    }
  }
  return 1;
}

GXAPI BOOL gxDraw3DBorder(HDC dc, const RECT* rect) {
  if (!dc || !rect) return 0;
  const int32_t l = rect->left, t = rect->top, r = rect->right, b = rect->bottom;
  if (r - l < 4 || b - t < 4) return 0;
  HBRUSH dark = gxGetStockBrush(11), white = gxGetStockBrush(12), black = gxGetStockBrush(16),
         light = gxGetStockBrush(9);
  // The outer line, then the inner one; top and left first, so the bottom
  // and right lines own the two corners they share with them.
  Fill(dc, l, t, r, t + 1, dark);
  Fill(dc, l, t, l + 1, b, dark);
  Fill(dc, l, b - 1, r, b, white);
  Fill(dc, r - 1, t, r, b, white);
  Fill(dc, l + 1, t + 1, r - 1, t + 2, black);
  Fill(dc, l + 1, t + 1, l + 2, b - 1, black);
  Fill(dc, l + 1, b - 2, r - 1, b - 1, light);
  Fill(dc, r - 2, t + 1, r - 1, b - 1, light);
  return 1;
}
