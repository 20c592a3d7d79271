// Icons of resource modules (see gxwin/icon.h).
#include "gxwin/icon.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <vector>

#include "gxwin/gxwin.h"

// Turns icon and picture resources, both stored as 16-bit words, into drawing on a device context.
// An icon is a one-bit image of at most 16 by 16: gxLoadIcon checks it and copies it into a shared
// list, and the address of that copy is the handle the size, id and draw functions read. Pictures
// have no handle and no cache; each size query or draw has FindImage walk the entry again and pick
// one of its images, whose palette and rows stay in the resource data.
struct GXICONSTR {
  HINSTANCE module;
  uint32_t id;
  int32_t width, height;
  uint16_t rows[16];
};

namespace {

// Guards the search and the append in gxLoadIcon. Handles are read without it, as an entry does
// not change once added.
std::mutex gLock;
// Icons keep their place for the run (handles point into it).
std::deque<GXICONSTR>& Loaded() {
  static std::deque<GXICONSTR> loaded;
  return loaded;
}

}  // namespace

GXAPI HICON gxLoadIcon(HINSTANCE module, uint32_t id) {
  // Resolved before the search, so null and the application's own module share one cached icon.
  if (!module) module = gxGetAppRes();
  const GXRESENTRY* e = gxFindResource(module, GXRES_ICON, id);
  if (!e || !e->data || e->count < 2) return nullptr;
  const auto* words = static_cast<const uint16_t*>(e->data);
  const int32_t width = words[0], height = words[1];
  // The count must match exactly, which keeps the row copy inside both the resource and rows[16].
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
  // A deque's push_back leaves references to existing elements valid, so earlier handles survive;
  // a vector could move them.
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
      // Bit 15 is the leftmost column. With width 8, the row 0x3C00 gives one run from col 2 to
      // end 6.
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

// ---- pictures ----

namespace {

// One image of a picture entry, read in place.
struct PictureImage {
  int32_t width = 0, height = 0, colours = 0;
  const uint16_t* palette = nullptr;  // two words a colour
  const uint16_t* rows = nullptr;     // (width + 3) / 4 words a row
};

// The image of picture `id` serving `size`; false when there is none or
// the entry's words do not make a picture.
bool FindImage(HINSTANCE module, uint32_t id, int32_t size, PictureImage* out) {
  if (!module) module = gxGetAppRes();
  const GXRESENTRY* e = gxFindResource(module, GXRES_PICTURE, id);
  if (!e || !e->data || e->count < 1) return false;
  const auto* w = static_cast<const uint16_t*>(e->data);
  const size_t count = e->count;
  const uint32_t images = w[0];
  if (images < 1 || images > 8) return false;
  size_t at = 1;
  PictureImage best, smallest;
  for (uint32_t n = 0; n < images; ++n) {
    if (at + 3 > count) return false;
    PictureImage image;
    image.width = w[at];
    image.height = w[at + 1];
    image.colours = w[at + 2];
    if (image.width < 1 || image.width > 64 || image.height < 1 || image.height > 64 || image.colours < 1 ||
        image.colours > 16)
      return false;
    image.palette = w + at + 3;
    at += 3 + 2 * static_cast<size_t>(image.colours);
    const size_t words = static_cast<size_t>((image.width + 3) / 4) * static_cast<size_t>(image.height);
    // Since at is already past the palette, this one check covers palette and rows. A 16 by 16
    // image with 4 colours takes 3 + 8 + 64 = 75 words.
    if (at + words > count) return false;
    image.rows = w + at;
    at += words;
    const int32_t side = std::max(image.width, image.height);
    // The largest image that fits wins, the first one on a tie. With sides 16 and 32, size 24
    // picks 16, and size 8 falls back to the smallest, also 16.
    if (side <= size && (!best.rows || side > std::max(best.width, best.height))) best = image;
    if (!smallest.rows || side < std::max(smallest.width, smallest.height)) smallest = image;
  }
  // Leftover words reject the whole entry, even when each image was well formed.
  if (at != count) return false;
  *out = best.rows ? best : smallest;
  return true;
}

}  // namespace

GXAPI int32_t gxPictureSize(HINSTANCE module, uint32_t id, int32_t size) {
  PictureImage image;
  return FindImage(module, id, size, &image) ? std::max(image.width, image.height) : 0;
}

GXAPI BOOL gxDrawPicture(HDC dc, int32_t x, int32_t y, HINSTANCE module, uint32_t id, int32_t size, uint32_t how) {
  PictureImage image;
  if (!dc || !FindImage(module, id, size, &image)) return 0;
  // The palette as premultiplied ARGB, greyed when asked.
  uint32_t colours[16] = {};
  for (int32_t c = 0; c < image.colours; ++c) {
    uint32_t a = image.palette[2 * c] >> 8, r = image.palette[2 * c] & 0xFF;
    uint32_t g = image.palette[2 * c + 1] >> 8, b = image.palette[2 * c + 1] & 0xFF;
    if (how & GX_PICTURE_GREYED) {
      const uint32_t grey = 128 + (r * 30 + g * 59 + b * 11) / 100 / 2;  // light: 128 to 255
      r = g = b = grey;
      a /= 2;
    }
    // Premultiplying uses the alpha already halved by greying, so no channel exceeds it: a = 128
    // and r = 255 give 128.
    colours[c] = (a << 24) | ((r * a / 255) << 16) | ((g * a / 255) << 8) | (b * a / 255);
  }
  std::vector<uint32_t> pixels(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  const int32_t rowWords = (image.width + 3) / 4;
  for (int32_t row = 0; row < image.height; ++row)
    for (int32_t col = 0; col < image.width; ++col) {
      // Four pixels a word, leftmost in the top bits: col 5 is in word 1, shifted by 8. An index
      // past the palette finds a zero entry, which is fully transparent.
      const uint16_t word = image.rows[row * rowWords + col / 4];
      pixels[static_cast<size_t>(row) * static_cast<size_t>(image.width) + static_cast<size_t>(col)] =
          colours[(word >> (12 - 4 * (col % 4))) & 0xF];
    }
  // The box has the chosen image's own dimensions, so the picture is not stretched to `size`.
  const RECT box{x, y, x + image.width, y + image.height};
  constexpr uint32_t kNearest = 0x80;  // each pixel its own: no smoothing
  return gxDrawImage(dc, reinterpret_cast<const uint8_t*>(pixels.data()), image.width, image.height,
                     image.width * 4, &box, kNearest);
}
