// Picture previews: a picture's image decoded once and reduced, so that a
// drag or a dialog can paint it many times without decoding its file again.
//
// The preview holds the part of the image that the record's crops show
// (in the image's own orientation) as premultiplied ARGB pixels. Painting
// maps that part back onto the part the record being painted shows, so a
// preview made of the whole image (crops cleared) paints any crop of it,
// which is what a crop drag needs while the crops change under it.
#include "gxwin/picture.h"

#include "gxwin/brightness.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>


struct GXPICPREVIEW {
  uint8_t* pixels;  // premultiplied ARGB, rows of width * 4 bytes
  int32_t width, height;
  int32_t crop[4];  // the crops the preview was made with (1/10000 of the image)
};

namespace {

constexpr int64_t kWhole = 10000;
// Sides of the drawing layer's images.
constexpr int32_t kMaxSide = 32767;

// The crops of a record, or false when they leave nothing of the image.
bool Crops(const GXPICSTR* pic, int64_t c[4]) {
  for (int i = 0; i < 4; ++i) {
    c[i] = pic->crop[i];
    if (c[i] < 0 || c[i] >= kWhole) return false;
  }
  return c[0] + c[2] < kWhole && c[1] + c[3] < kWhole;
}

// Paints the image into a new context of w x h pixels over a background of
// the colour given, the whole image on `full` (pixels). The context's
// pixels, or null.
HDC RenderOn(const GXIMAGE* image, int32_t w, int32_t h, const RECT& full, COLORREF background) {
  HDC dc = gxGetDIBDC(w, h);
  if (!dc) return nullptr;
  gxSetMapMode(dc, GX_MM_TEXT);
  const RECT all{0, 0, w, h};
  if (background != 0xFFFFFF) {
    HBRUSH brush = gxCreateSolidBrush(background);
    gxFillRect(dc, &all, brush);
    gxDeleteBrush(brush);
  }
  if (!gxDrawDecodedImage(dc, image, &full, 0)) {
    gxDeleteDC(dc);
    return nullptr;
  }
  return dc;
}

int32_t Round(double v) { return static_cast<int32_t>(std::lround(std::clamp(v, -1e9, 1e9))); }

}  // namespace

GXPICPREVIEW* gxPicLoad(const GXPICSTR* picture, int32_t maxPixels) {
  int64_t c[4];
  if (!picture || maxPixels < 1 || !Crops(picture, c)) return nullptr;
  uint32_t length = 0;
  uint8_t* bytes = gxReadPictureBytes(nullptr, picture, &length);
  if (!bytes) return nullptr;
  GXIMAGE* image = gxDecodeImage(bytes, length);
  std::free(bytes);
  int32_t iw = 0, ih = 0;
  if (!image || !gxImageSize(image, &iw, &ih)) {
    gxFreeImage(image);
    return nullptr;
  }
  // The shown part in image pixels, and the preview's size: its longest
  // side at most maxPixels, never larger than the part itself.
  const double sw = iw * double(kWhole - c[0] - c[2]) / kWhole, sh = ih * double(kWhole - c[1] - c[3]) / kWhole;
  const double longest = std::max(sw, sh);
  const double scale = std::min(1.0, std::min<double>(maxPixels, kMaxSide) / longest);
  const int32_t w = std::max(1, Round(sw * scale)), h = std::max(1, Round(sh * scale));
  // The whole image placed so that its shown part covers the preview.
  const double fw = iw * (double(w) / sw), fh = ih * (double(h) / sh);  // the whole image's size
  const RECT full{Round(-fw * c[0] / kWhole), Round(-fh * c[1] / kWhole), Round(w + fw * c[2] / kWhole),
                  Round(h + fh * c[3] / kWhole)};
  // Drawn over white and over black: where the two differ the image lets
  // the background through, which gives its transparency back.
  HDC white = RenderOn(image, w, h, full, 0xFFFFFF);
  HDC black = white ? RenderOn(image, w, h, full, 0x000000) : nullptr;
  gxFreeImage(image);
  GXPICPREVIEW* preview = nullptr;
  int32_t ww = 0, wh = 0, ws = 0, bw = 0, bh = 0, bs = 0;
  const uint8_t* onWhite = white ? gxGetDCImage(white, &ww, &wh, &ws) : nullptr;
  const uint8_t* onBlack = black ? gxGetDCImage(black, &bw, &bh, &bs) : nullptr;
  if (onWhite && onBlack && ww == w && wh == h && bw == w && bh == h) {
    auto* pixels = static_cast<uint8_t*>(std::malloc(size_t(w) * h * 4));
    preview = pixels ? new (std::nothrow) GXPICPREVIEW{pixels, w, h, {}} : nullptr;
    if (preview) {
      for (int i = 0; i < 4; ++i) preview->crop[i] = static_cast<int32_t>(c[i]);
      for (int32_t y = 0; y < h; ++y) {
        const auto* a = reinterpret_cast<const uint32_t*>(onWhite + size_t(y) * ws);
        const auto* b = reinterpret_cast<const uint32_t*>(onBlack + size_t(y) * bs);
        auto* out = reinterpret_cast<uint32_t*>(pixels + size_t(y) * w * 4);
        for (int32_t x = 0; x < w; ++x) {
          // Over black a pixel is its premultiplied colour; over white each
          // channel gains 255 - alpha.
          const uint32_t k = b[x], g = a[x];
          const int32_t gain = int32_t((g >> 8) & 0xFF) - int32_t((k >> 8) & 0xFF);
          const uint32_t alpha = uint32_t(255 - std::clamp(gain, 0, 255));
          uint32_t r = (k >> 16) & 0xFF, gr = (k >> 8) & 0xFF, bl = k & 0xFF;
          r = std::min(r, alpha);
          gr = std::min(gr, alpha);
          bl = std::min(bl, alpha);
          out[x] = alpha << 24 | r << 16 | gr << 8 | bl;
        }
      }
      gxBrightenPixels(pixels, w, h, w * 4, picture->brightness);
    } else {
      std::free(pixels);
    }
  }
  if (white) gxDeleteDC(white);
  if (black) gxDeleteDC(black);
  return preview;
}

int32_t gxPicPaint(HDC dc, const GXPICPREVIEW* preview, const GXPICSTR* picture, const RECT* rect) {
  int64_t c[4];
  if (!dc || !preview || !picture || !rect || !Crops(picture, c)) return 0;
  if (rect->right <= rect->left || rect->bottom <= rect->top) return 0;
  // The record's shown part must lie inside the preview's.
  const int32_t* p = preview->crop;
  for (int i = 0; i < 4; ++i)
    if (c[i] < p[i]) return 0;
  // Where the preview's part lies across the record's shown part (0 to 1
  // is the rectangle), in the image's own orientation, then turned to the
  // page's by the mirror bits.
  const double keptX = double(kWhole - c[0] - c[2]), keptY = double(kWhole - c[1] - c[3]);
  double x0 = (p[0] - c[0]) / keptX, x1 = (kWhole - p[2] - c[0]) / keptX;
  double y0 = (p[1] - c[1]) / keptY, y1 = (kWhole - p[3] - c[1]) / keptY;
  // Mirror bits and the draft bit (0x80) go to the drawing layer.
  const uint32_t mirror = picture->displayFlags & 0xB0u;
  if (mirror & 0x10) {
    std::swap(x0, x1);
    x0 = 1 - x0;
    x1 = 1 - x1;
  }
  if (mirror & 0x20) {
    std::swap(y0, y1);
    y0 = 1 - y0;
    y1 = 1 - y1;
  }
  const double w = double(rect->right) - rect->left, h = double(rect->bottom) - rect->top;
  const RECT at{Round(rect->left + x0 * w), Round(rect->top + y0 * h), Round(rect->left + x1 * w),
                Round(rect->top + y1 * h)};
  if (gxSaveDC(dc) == 0) return 0;
  gxIntersectClipRect(dc, rect->left, rect->top, rect->right, rect->bottom);
  const BOOL ok = gxDrawImage(dc, preview->pixels, preview->width, preview->height, preview->width * 4, &at, mirror);
  gxRestoreDC(dc, -1);
  return ok ? 1 : 0;
}

void gxPicFree(GXPICPREVIEW* preview) {
  if (!preview) return;
  std::free(preview->pixels);
  delete preview;
}

int32_t gxPicPreviewSize(const GXPICPREVIEW* preview, int32_t* width, int32_t* height) {
  if (!preview) return 0;
  if (width) *width = preview->width;
  if (height) *height = preview->height;
  return 1;
}

namespace {

std::atomic<GXPICPAINTER> g_painter{nullptr};

}  // namespace

GXPICPAINTER gxSetPicturePainter(GXPICPAINTER painter) { return g_painter.exchange(painter); }

int32_t gxPaintPicture(HDC dc, const GXPICSTR* picture, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!dc || !picture) return 0;
  if (width <= 0 || height <= 0) return 1;
  const RECT box{x, y, static_cast<int32_t>(std::min<int64_t>(int64_t{x} + width, INT32_MAX)),
                 static_cast<int32_t>(std::min<int64_t>(int64_t{y} + height, INT32_MAX))};
  if (GXPICPAINTER painter = g_painter.load()) return painter(dc, picture, &box) ? 1 : 0;
  // The shown part at its own size (as large as a preview may be), scaled
  // into the box.
  GXPICPREVIEW* shown = gxPicLoad(picture, kMaxSide);
  const int32_t painted = shown ? gxPicPaint(dc, shown, picture, &box) : 0;
  gxPicFree(shown);
  return painted;
}
