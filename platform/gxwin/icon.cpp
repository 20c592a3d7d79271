// Icons of resource modules (see gxwin/icon.h).
#include "gxwin/icon.h"

#include <deque>
#include <mutex>

#include "gxwin/gxwin.h"

struct GXICONSTR {
  HINSTANCE module;
  uint32_t id;
  int32_t width, height;
  uint16_t rows[16];
};

namespace {

std::mutex gLock;
// Icons keep their place for the run (handles point into it).
std::deque<GXICONSTR>& Loaded() {
  static std::deque<GXICONSTR> loaded;
  return loaded;
}

}  // namespace

GXAPI HICON gxLoadIcon(HINSTANCE module, uint32_t id) {
  if (!module) module = gxGetAppRes();
  const GXRESENTRY* e = gxFindResource(module, GXRES_ICON, id);
  if (!e || !e->data || e->count < 2) return nullptr;
  const auto* words = static_cast<const uint16_t*>(e->data);
  const int32_t width = words[0], height = words[1];
  if (width < 1 || width > 16 || height < 1 || height > 16 || e->count != static_cast<uint32_t>(2 + height))
    return nullptr;
  std::lock_guard<std::mutex> hold(gLock);
  for (const GXICONSTR& icon : Loaded())
    if (icon.module == module && icon.id == id) return &icon;
  GXICONSTR icon{module, id, width, height, {}};
  for (int32_t y = 0; y < height; ++y) icon.rows[y] = words[2 + y];
  try {
    Loaded().push_back(icon);
  } catch (...) {
    return nullptr;  // no memory: no icon
  }
  return &Loaded().back();
}

GXAPI BOOL gxGetIconSize(HICON icon, int32_t* width, int32_t* height) {
  if (width) *width = icon ? icon->width : 0;
  if (height) *height = icon ? icon->height : 0;
  return icon ? 1 : 0;
}

GXAPI BOOL gxDrawIcon(HDC dc, int32_t x, int32_t y, HICON icon) {
  if (!dc || !icon) return 0;
  HBRUSH ink = gxGetStockBrush(16);
  for (int32_t row = 0; row < icon->height; ++row) {
    // Runs of set pixels as one rectangle each.
    for (int32_t col = 0; col < icon->width;) {
      if (!(icon->rows[row] & (0x8000u >> col))) {
        ++col;
        continue;
      }
      int32_t end = col;
      while (end < icon->width && (icon->rows[row] & (0x8000u >> end))) ++end;
      const RECT r{x + col, y + row, x + end, y + row + 1};
      gxFillRect(dc, &r, ink);
      col = end;
    }
  }
  return 1;
}

GXAPI uint32_t gxIconId(HICON icon) { return icon ? icon->id : 0; }
