// Background previews of the background browser and the reduced copies of
// pictures they are drawn from.
#include "designs/bgpreview.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "canvas/piccache.h"
#include "designs/designs.h"
#include "gxmemman/strings.h"
#include "gxwin/gdiclip.h"
#include "kvos/utf.h"

namespace {

// At most this many copies are kept; past it the cache starts again.
constexpr size_t kMostThumbnails = 4096;

// Owns one reduced copy, which the destructor frees; copying is deleted because two owners would
// free the same preview twice. A null preview with a real stamp records a file that could not be
// read.
struct Thumbnail {
  int64_t modified = -1, size = -1;
  GXPICPREVIEW* preview = nullptr;
  Thumbnail() = default;
  Thumbnail(const Thumbnail&) = delete;
  Thumbnail& operator=(const Thumbnail&) = delete;
  ~Thumbnail() {
    if (preview) gxPicFree(preview);
  }
};

std::map<std::u16string, Thumbnail>& Cache() {
  static std::map<std::u16string, Thumbnail> cache;
  return cache;
}

// Only a regular file gets a stamp; otherwise the result is false and both outputs stay untouched.
// Time in nanoseconds and size together tell whether a kept copy is still current.
bool FileStamp(const char16_t* path, int64_t* modified, int64_t* size) {
  struct stat st {};
  if (stat(kvos::NativePath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  *size = static_cast<int64_t>(st.st_size);
  return true;
}

GXPICSTR Record(const char16_t* path) {
  GXPICSTR r{};
  gxSetPictureName(&r, path, 0, 0, 0);
  return r;
}

}  // namespace

// The cache owns the result: it lasts until the file changes, the cache is emptied or the program
// ends, so callers must not free or keep it. An unreadable file is remembered as null under its
// stamp, so it is neither loaded nor reported again until it changes.
const GXPICPREVIEW* artBackgroundThumbnail(const char16_t* path) {
  if (!path || !*path) return nullptr;
  int64_t modified = 0, size = 0;
  const bool there = FileStamp(path, &modified, &size);
  auto& cache = Cache();
  auto it = cache.find(path);
  if (it != cache.end() && it->second.modified == modified && it->second.size == size && there)
    return it->second.preview;
  // This may empty the whole cache and invalidate the iterator found above, so the entry is looked
  // up afresh by path afterwards.
  if (cache.size() >= kMostThumbnails) artForgetThumbnails();
  Thumbnail& t = cache[path];
  if (t.preview) gxPicFree(t.preview);
  t.preview = nullptr;
  // A missing file leaves here with the stamp at -1 and no preview, so a copy made before the file
  // vanished is not shown.
  t.modified = t.size = -1;
  if (!there) return nullptr;
  t.modified = modified;
  t.size = size;
  const GXPICSTR record = Record(path);
  t.preview = record.fileName[0] ? gxPicLoad(&record, ART_THUMB_PIXELS) : nullptr;
  if (!t.preview)
    std::fprintf(stderr, "backgrounds: %s is not a picture that can be read; it is left out\n",
                 kvos::ToUtf8(path).c_str());
  return t.preview;
}

void artForgetThumbnails() { Cache().clear(); }

int32_t artDrawBackgroundPreview(HDC dc, const RECT* cell, const char16_t* path, const ARTPREVIEWSTR* c) {
  if (!dc || !cell || !path || !c) return 0;
  // The label's shape fitted into the cell, centred.
  const int64_t edge = c->inset ? -int64_t{c->inset} : int64_t{c->bleed};
  // The edge counts on both sides: width 1000 gives 1100 with a bleed of 50, but 900 with an inset
  // of 50. The minimum of 1 keeps the divisions below valid.
  const int64_t lw = std::max<int64_t>(int64_t{c->labelWidth} + 2 * edge, 1);
  const int64_t lh = std::max<int64_t>(int64_t{c->labelHeight} + 2 * edge, 1);
  const int64_t cw = cell->right - cell->left, ch = cell->bottom - cell->top;
  if (cw <= 0 || ch <= 0) return 0;
  // Full cell width is tried first, then full height if that is too tall. A 2000 x 3000 label in a
  // 100 x 80 cell gives height 150, so it becomes 53 x 80.
  int64_t w = cw, h = cw * lh / lw;
  if (h > ch) {
    h = ch;
    w = ch * lw / lh;
  }
  w = std::max<int64_t>(w, 1);
  h = std::max<int64_t>(h, 1);
  const RECT shape{static_cast<int32_t>(cell->left + (cw - w) / 2), static_cast<int32_t>(cell->top + (ch - h) / 2),
                   static_cast<int32_t>(cell->left + (cw - w) / 2 + w),
                   static_cast<int32_t>(cell->top + (ch - h) / 2 + h)};
  // Saves the clip region so that the label's shape limits this picture only; every path from here
  // must reach the restore at the end.
  gxSaveDC(dc);
  if (c->disc) {
    gxIntersectClipEllipse(dc, &shape);
    if (c->hole > 0) {
      const int64_t hw = int64_t{c->hole} * w / lw, hh = int64_t{c->hole} * h / lh;
      const int32_t mx = (shape.left + shape.right) / 2, my = (shape.top + shape.bottom) / 2;
      const RECT hole{static_cast<int32_t>(mx - hw / 2), static_cast<int32_t>(my - hh / 2),
                      static_cast<int32_t>(mx - hw / 2 + hw), static_cast<int32_t>(my - hh / 2 + hh)};
      gxExcludeClipEllipse(dc, &hole);
    }
  } else {
    gxIntersectClipRect(dc, shape.left, shape.top, shape.right, shape.bottom);
  }
  // Placement: the name's options, else the default placement.
  enum { kStretched, kTiled, kCovering } place = kCovering;
  // The two sources number placements differently: 2 means covering in a name's options but tiled
  // in the setting. Without askPlacement the picture covers the shape.
  if (c->askPlacement) {
    int32_t options[2] = {0, 0};
    if (mfParseTextOptions(path, options)) {
      place = options[0] == 1 ? kTiled : options[0] == 2 ? kCovering : kStretched;
    } else {
      const int32_t mode = mfSettings()->backgroundPlacement & 0xF;
      place = mode == 0 || mode == 3 ? kStretched : mode == 2 ? kTiled : kCovering;
    }
  }
  int32_t drawn = 0;
  GXPICSTR record = Record(path);
  if (place == kTiled) {
    // Tiles of the picture's own size, scaled as the label is.
    if (record.fileName[0] && gxLoadPicture(nullptr, &record) == 0 && record.naturalWidth && record.naturalHeight) {
      const int64_t rx = record.resolutionX ? record.resolutionX : 96, ry = record.resolutionY ? record.resolutionY : 96;
      // Pixels become design units, then cell pixels: 192 pixels at resolution 96 are 2400 units,
      // which is 50 pixels when a 4800-unit label is drawn 100 wide.
      int64_t tw = int64_t{record.naturalWidth} * 1200 / rx * w / lw;
      int64_t th = int64_t{record.naturalHeight} * 1200 / ry * h / lh;
      // At least a pixel: smaller tiles would show nothing of the picture.
      tw = std::clamp<int64_t>(tw, 1, INT32_MAX / 4);
      th = std::clamp<int64_t>(th, 1, INT32_MAX / 4);
      drawn = objDrawCachedPictureTiled(nullptr, &record, dc, &shape, shape.left, shape.top, static_cast<int32_t>(tw),
                                        static_cast<int32_t>(th), 0);
    }
  } else if (const GXPICPREVIEW* copy = artBackgroundThumbnail(path)) {
    RECT at = shape;
    int32_t pw = 0, ph = 0;
    if (place == kCovering && gxPicPreviewSize(copy, &pw, &ph) && pw > 0 && ph > 0) {
      // Grown to the picture's proportions around the centre.
      const int64_t mx = (int64_t{at.left} + at.right) / 2, my = (int64_t{at.top} + at.bottom) / 2;
      // A 128 x 32 copy in a 100 x 50 shape gives height 25, too little, so it grows to 200 x 50;
      // the clip cuts off the overhang.
      int64_t gw = w, gh = w * ph / pw;
      if (gh < h) {
        gh = h;
        gw = h * pw / ph;
      }
      at = RECT{static_cast<int32_t>(mx - gw / 2), static_cast<int32_t>(my - gh / 2),
                static_cast<int32_t>(mx - gw / 2 + gw), static_cast<int32_t>(my - gh / 2 + gh)};
    }
    drawn = gxPicPaint(dc, copy, &record, &at) != 0;
  }
  gxRestoreDC(dc, -1);
  return drawn;
}
