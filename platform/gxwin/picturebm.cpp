// Pictures read at a reduced size (see gxwin/picturebm.h).
#include "gxwin/picturebm.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gxwin/imagedecode.h"

namespace {

// With both sides at most 32767, width * height * 4 stays below 2^32, so the byte count fits the
// header's 32-bit field.
constexpr int32_t kMaxSide = 32767;

// The source pixels each target pixel covers along one side, with the
// share of each: target i covers [i * from / to, (i + 1) * from / to).
struct Span {
  int32_t first = 0;
  std::vector<double> weights;
};

// From 5 pixels to 2 the step is 2.5: target 0 takes pixels 0 to 2 with weights 0.4, 0.4, 0.2, and
// target 1 takes 2 to 4 with 0.2, 0.4, 0.4. Each target's weights add up to 1, apart from
// rounding.
std::vector<Span> Spans(int32_t from, int32_t to) {
  std::vector<Span> spans(static_cast<size_t>(to));
  const double step = double(from) / to;
  for (int32_t i = 0; i < to; ++i) {
    const double a = i * step, b = (i + 1) * step;
    Span& s = spans[static_cast<size_t>(i)];
    // The limits keep a rounded edge from reaching past the last source pixel, and last is never
    // below first, so each span has at least one weight.
    s.first = std::min(from - 1, static_cast<int32_t>(std::floor(a)));
    const int32_t last = std::min(from - 1, std::max(s.first, static_cast<int32_t>(std::ceil(b)) - 1));
    for (int32_t k = s.first; k <= last; ++k) {
      const double cover = std::min<double>(b, k + 1) - std::max<double>(a, k);
      s.weights.push_back(std::max(0.0, cover) / step);
    }
  }
  return spans;
}

// Averages w x h pixels down (or spreads them up) to tw x th.
uint32_t* Resample(const uint32_t* pixels, int32_t w, int32_t h, int32_t tw, int32_t th) {
  auto* out = static_cast<uint32_t*>(std::malloc(size_t(tw) * size_t(th) * 4));
  if (!out) return nullptr;
  // Works in two passes, first across into rows (tw wide, still h high), then down. The sums stay
  // doubles between them, so rounding to bytes happens once.
  const std::vector<Span> across = Spans(w, tw), down = Spans(h, th);
  std::vector<double> rows;
  // A failed allocation here becomes a null result, with the output block freed first.
  try {
    rows.assign(size_t(tw) * size_t(h) * 4, 0.0);
  } catch (...) {
    std::free(out);
    return nullptr;
  }
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < tw; ++x) {
      const Span& s = across[size_t(x)];
      double* sum = &rows[(size_t(y) * tw + x) * 4];
      for (size_t k = 0; k < s.weights.size(); ++k) {
        const uint32_t p = pixels[size_t(y) * w + s.first + k];
        // Alpha is averaged like the colours, which suits premultiplied pixels.
        for (int c = 0; c < 4; ++c) sum[c] += s.weights[k] * ((p >> (8 * c)) & 0xFF);
      }
    }
  for (int32_t y = 0; y < th; ++y) {
    const Span& s = down[size_t(y)];
    for (int32_t x = 0; x < tw; ++x) {
      double sum[4] = {0, 0, 0, 0};
      for (size_t k = 0; k < s.weights.size(); ++k) {
        const double* row = &rows[(size_t(s.first + int32_t(k)) * tw + x) * 4];
        for (int c = 0; c < 4; ++c) sum[c] += s.weights[k] * row[c];
      }
      uint32_t p = 0;
      for (int c = 0; c < 4; ++c) p |= uint32_t(std::clamp<long>(std::lround(sum[c]), 0, 255)) << (8 * c);
      out[size_t(y) * tw + x] = p;
    }
  }
  return out;
}

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

}  // namespace

// Gives the whole image, crops not applied, stretched to exactly width x height. The caller frees
// the block with std::free.
uint32_t* gxDecodePictureScaled(const GXPICSTR* picture, int32_t width, int32_t height) {
  if (!picture || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return nullptr;
  // The picture's size decides how far a JPEG may be reduced while read.
  int32_t fullW = picture->naturalWidth, fullH = picture->naturalHeight;
  if (fullW <= 0 || fullH <= 0) {
    // Loading writes the size into its record, so a copy is used and the caller's const record
    // stays as it is.
    GXPICSTR probe = *picture;
    probe.flags = static_cast<uint16_t>(probe.flags & ~GXPIC_TEMPORARY);
    if (gxLoadPicture(nullptr, &probe) != 0) return nullptr;
    fullW = probe.naturalWidth;
    fullH = probe.naturalHeight;
  }
  int32_t reduce = 1;
  // Takes the strongest reduction that still covers the target. For 1000 x 800 shown at 300 x 200,
  // 8 gives 125 and 4 gives 250, both too narrow, and 2 gives 500 x 400, so reduce is 2. An
  // enlargement keeps 1.
  for (int32_t r : {8, 4, 2}) {
    if ((fullW + r - 1) / r >= width && (fullH + r - 1) / r >= height) {
      reduce = r;
      break;
    }
  }
  uint32_t length = 0;
  uint8_t* bytes = gxReadPictureBytes(nullptr, picture, &length);
  if (!bytes) return nullptr;
  int32_t w = 0, h = 0;
  GXIMAGEINFO info{};
  uint32_t* pixels = gxDecodeImagePixels(bytes, length, GX_IMGFMT_NONE, reduce, &info, &w, &h);
  std::free(bytes);
  if (!pixels || w <= 0 || h <= 0) {
    std::free(pixels);
    return nullptr;
  }
  if (w == width && h == height) return pixels;
  uint32_t* out = Resample(pixels, w, h, width, height);
  std::free(pixels);
  return out;
}

int32_t gxGetPictureBM(HDC, const GXPICSTR* picture, int32_t width, int32_t height, void** dib, HBITMAP* bitmap,
                       GXPICBMCALLBACK, void*) {
  if (bitmap) *bitmap = nullptr;
  if (!dib) return 0;
  *dib = nullptr;
  uint32_t* pixels = gxDecodePictureScaled(picture, width, height);
  if (!pixels) return 0;
  const size_t bits = size_t(width) * size_t(height) * 4;
  // One block holds the 40-byte header and the pixels right after it, and passes to the caller
  // through dib.
  auto* block = static_cast<uint8_t*>(std::malloc(40 + bits));
  if (!block) {
    std::free(pixels);
    return 0;
  }
  // Fields not set below stay zero, among them the compression, which means plain uncompressed
  // pixels.
  std::memset(block, 0, 40);
  Put32(block, 40);
  Put32(block + 4, uint32_t(width));
  Put32(block + 8, uint32_t(-height));  // rows from the top
  block[12] = 1;                         // planes
  block[14] = 32;                        // bits per pixel
  Put32(block + 20, uint32_t(bits));
  // 0xAARRGGBB stored little-endian is blue, green, red, alpha.
  for (size_t i = 0; i < size_t(width) * size_t(height); ++i) Put32(block + 40 + i * 4, pixels[i]);
  std::free(pixels);
  *dib = block;
  return 1;
}

// gxGetPictureBM does all its work before it returns and never calls the callback, so there is
// nothing to cancel.
int32_t gxCancelPictureBM(GXPICBMCALLBACK, void*) { return 0; }
