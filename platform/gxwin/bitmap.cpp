// Bitmaps of resource modules (see gxwin/bitmap.h).
#include "gxwin/bitmap.h"

#include <mutex>
#include <new>
#include <unordered_set>
#include <vector>

#include "gxwin/gxwin.h"

// Creates, measures, reads, draws and frees bitmaps, which are either one-colour rows of up to 16
// bits or a full array of colour pixels. The two creating functions check their input, fill a new
// object and then enter its address in one shared set. The other functions take the lock and look
// the handle up in that set before reading through it, so a null or already deleted handle yields
// a failure result. An empty colour array is what sends reading and drawing down the one-colour
// path.
struct GXBITMAPSTR {
  uint32_t id;
  int32_t width, height;
  // Bit 15 is the leftmost column; rows past the height stay zero.
  uint16_t rows[16];
  std::vector<uint32_t> colour;  // 0x00RRGGBB top-down; empty: one colour
};

namespace {

std::mutex gLock;
// The bitmaps not yet freed: a handle is read only while it is here.
std::unordered_set<const GXBITMAPSTR*>& Live() {
  static std::unordered_set<const GXBITMAPSTR*> live;
  return live;
}

// The caller must hold gLock. Only the pointer's value is looked up, so a freed handle can be
// tested without being dereferenced.
bool IsLive(const GXBITMAPSTR* b) { return b && Live().count(b) != 0; }

}  // namespace

GXAPI HBITMAP gxLoadBitmap(HINSTANCE module, uint32_t id) {
  if (!module) module = gxGetAppRes();
  const GXRESENTRY* e = gxFindResource(module, GXRES_BITMAP, id);
  if (!e || !e->data || e->count < 2) return nullptr;
  const auto* words = static_cast<const uint16_t*>(e->data);
  const int32_t width = words[0], height = words[1];
  // The entry is width, height, then one word per row, so a bitmap 8 high needs exactly 10 words.
  if (width < 1 || width > 16 || height < 1 || height > 16 || e->count != static_cast<uint32_t>(2 + height))
    return nullptr;
  auto* b = new (std::nothrow) GXBITMAPSTR{id, width, height, {}, {}};
  if (!b) return nullptr;
  // Masks the bits right of the last column: width 8 gives 0x00FF, width 16 gives 0. A row with
  // such a bit set rejects the whole bitmap.
  const uint32_t outside = 0xFFFFu >> width;
  for (int32_t y = 0; y < height; ++y) {
    if (words[2 + y] & outside) {
      delete b;
      return nullptr;
    }
    b->rows[y] = words[2 + y];
  }
  std::lock_guard<std::mutex> hold(gLock);
  try {
    Live().insert(b);
  } catch (...) {
    delete b;
    return nullptr;  // no memory: no bitmap
  }
  return b;
}

GXAPI BOOL gxDeleteBitmap(HBITMAP bitmap) {
  std::lock_guard<std::mutex> hold(gLock);
  if (!IsLive(bitmap)) return 0;
  Live().erase(bitmap);
  delete bitmap;
  return 1;
}

GXAPI BOOL gxGetBitmapSize(HBITMAP bitmap, int32_t* width, int32_t* height) {
  std::lock_guard<std::mutex> hold(gLock);
  const bool live = IsLive(bitmap);
  if (width) *width = live ? bitmap->width : 0;
  if (height) *height = live ? bitmap->height : 0;
  return live ? 1 : 0;
}

GXAPI HBITMAP gxCreateColorBitmap(int32_t width, int32_t height, const uint32_t* pixels) {
  // The product is taken in 64 bits because 65535 x 65535 would not fit a signed 32-bit integer.
  // 16384 x 16384 is exactly the limit and passes.
  if (!pixels || width < 1 || height < 1 || width > 65535 || height > 65535 ||
      uint64_t(width) * uint64_t(height) > (uint64_t(1) << 28))
    return nullptr;
  auto* b = new (std::nothrow) GXBITMAPSTR{0, width, height, {}, {}};
  if (!b) return nullptr;
  try {
    b->colour.assign(pixels, pixels + size_t(width) * size_t(height));
    std::lock_guard<std::mutex> hold(gLock);
    Live().insert(b);
  } catch (...) {
    delete b;
    return nullptr;
  }
  return b;
}

GXAPI BOOL gxGetBitmapPixels(HBITMAP bitmap, uint32_t* pixels, size_t count) {
  std::lock_guard<std::mutex> hold(gLock);
  if (!IsLive(bitmap) || !pixels) return 0;
  const size_t n = size_t(bitmap->width) * size_t(bitmap->height);
  // The count is in pixels, not bytes; a short buffer is left untouched.
  if (count < n) return 0;
  if (!bitmap->colour.empty()) {
    std::copy(bitmap->colour.begin(), bitmap->colour.end(), pixels);
    return 1;
  }
  for (int32_t y = 0; y < bitmap->height; ++y)
    for (int32_t x = 0; x < bitmap->width; ++x)
      pixels[size_t(y) * size_t(bitmap->width) + size_t(x)] = (bitmap->rows[y] & (0x8000u >> x)) ? 0u : 0xFFFFFFu;
  return 1;
}

GXAPI BOOL gxDrawBitmap(HDC dc, const RECT* box, HBITMAP bitmap) {
  if (!dc || !box) return 0;
  GXBITMAPSTR copy;
  {
    std::lock_guard<std::mutex> hold(gLock);
    if (!IsLive(bitmap)) return 0;
    if (!bitmap->colour.empty()) {
      // A colour bitmap covers the box, opaque.
      std::vector<uint32_t> argb;
      try {
        argb.resize(bitmap->colour.size());
      } catch (...) {
        return 0;
      }
      for (size_t i = 0; i < argb.size(); ++i) argb[i] = 0xFF000000u | bitmap->colour[i];
      const int32_t w = bitmap->width, h = bitmap->height;
      return gxDrawImage(dc, reinterpret_cast<const uint8_t*>(argb.data()), w, h, w * 4, box, 0);
    }
    // Copying lets the fills below run without the lock, even if another thread deletes the bitmap
    // meanwhile.
    copy = *bitmap;
  }
  // Widened before subtracting, since the distance between two 32-bit coordinates can overflow 32
  // bits.
  const int64_t w = int64_t{box->right} - box->left, h = int64_t{box->bottom} - box->top;
  if (w <= 0 || h <= 0) return 1;  // nothing to cover
  // Pixel i covers [left + i * w / width, left + (i + 1) * w / width).
  auto edgeX = [&](int32_t i) { return static_cast<int32_t>(box->left + i * w / copy.width); };
  // Neighbouring rows share an edge, so scaling leaves no gaps: 3 rows over 10 pixels have edges
  // at 0, 3, 6 and 10.
  auto edgeY = [&](int32_t i) { return static_cast<int32_t>(box->top + i * h / copy.height); };
  HBRUSH ink = gxGetStockBrush(16);
  for (int32_t row = 0; row < copy.height; ++row) {
    for (int32_t col = 0; col < copy.width;) {
      if (!(copy.rows[row] & (0x8000u >> col))) {
        ++col;
        continue;
      }
      int32_t end = col;
      while (end < copy.width && (copy.rows[row] & (0x8000u >> end))) ++end;
      const RECT r{edgeX(col), edgeY(row), edgeX(end), edgeY(row + 1)};
      // Shrinking can collapse a run to nothing: column 0 of 16 in a box 8 wide spans 0 to 0.
      if (r.right > r.left && r.bottom > r.top) gxFillRect(dc, &r, ink);
      col = end;
    }
  }
  return 1;
}

GXAPI HBRUSH gxCreatePatternBrush(HBITMAP bitmap, COLORREF ink, COLORREF paper) {
  uint8_t rows[8];
  {
    std::lock_guard<std::mutex> hold(gLock);
    if (!IsLive(bitmap) || bitmap->width != 8 || bitmap->height != 8) return nullptr;
    // Eight columns occupy the high byte, so 0xA500 becomes 0xA5.
    for (int32_t y = 0; y < 8; ++y) rows[y] = static_cast<uint8_t>(bitmap->rows[y] >> 8);
  }
  return gxCreatePatternBrushRows(rows, ink, paper);
}
