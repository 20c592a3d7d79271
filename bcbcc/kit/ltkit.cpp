// The imaging kit's pixel work: bitmaps in memory, their geometry and the
// colour and picture effects. Every entry checks its bitmap and arguments
// and answers SUCCESS or a negative error; no entry throws.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>
#include <type_traits>
#include <vector>

#include "bcbcc/ltkit.h"
#include "gxwin/imagebounds.h"
#include "kvos/pixelblock.h"
#include "kitpix.h"

namespace {

// Fresh pixel memory for a bitmap of that size, the record kept otherwise.
bool Allocate(_BITMAPHANDLE* b, int32_t width, int32_t height, int32_t bpp) {
  // On any failure the record stays untouched. On success Data is replaced without being freed, so
  // callers pass a cleared record.
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
  // Lines are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and are stored in
  // 16.
  const int32_t line = LineBytes(width, bpp);
  const uint64_t size = uint64_t(line) * uint64_t(height);
  // Both sides can be in range and the product still too large: 65535 x 65535 at 8 bits is already
  // above the 2 GB limit.
  if (size > kMaxBytes) return false;
  // The block is later released with std::free and measured with malloc_usable_size in Valid, so
  // it has to come from the malloc heap.
  auto* data = static_cast<uint8_t*>(kvos::ZeroedPixels(size_t(size), 1));
  if (!data) return false;
  b->Data = data;
  b->Width = width;
  b->Height = height;
  b->BitsPerPixel = bpp;
  b->BytesPerLine = line;
  b->Size = size;
  // Added to the flags rather than assigned, so other flags survive. Valid refuses a record
  // without this one.
  b->Flags |= BITMAP_ALLOCATED;
  return true;
}

// Leaves the record with no region, which InRegion reads as every pixel being selected. Calling it
// with no region set frees a null pointer and does nothing else.
void DropRegion(_BITMAPHANDLE* b) {
  std::free(b->Region);
  b->Region = nullptr;
  b->RgnLeft = b->RgnTop = b->RgnRight = b->RgnBottom = 0;
}

// Replaces a bitmap's pixels by a new set of the given geometry (the
// region goes: it no longer matches).
void Adopt(_BITMAPHANDLE* b, _BITMAPHANDLE& fresh) {
  // The old pixels go first, then the pointer moves over. From here on b owns the block and fresh
  // must not be freed. Order is not carried across, so a caller that changes the pixel order sets
  // it itself afterwards.
  std::free(b->Data);
  DropRegion(b);
  b->Data = fresh.Data;
  b->Width = fresh.Width;
  b->Height = fresh.Height;
  b->BitsPerPixel = fresh.BitsPerPixel;
  b->BytesPerLine = fresh.BytesPerLine;
  b->Size = fresh.Size;
  // Each set of pixels handed in was built top-down, so a bottom-up bitmap turns top-down here.
  b->ViewPerspective = TOP_LEFT;
  b->Flags |= BITMAP_ALLOCATED;
}

// A bitmap of the same kind as b with another size, top-down.
bool Like(const _BITMAPHANDLE* b, int32_t width, int32_t height, _BITMAPHANDLE* out) {
  // Cleared before allocating, so that after a failure out.Data is null and can be freed without a
  // check.
  std::memset(out, 0, sizeof *out);
  out->uStructSize = sizeof *out;
  out->Order = b->Order;
  out->ViewPerspective = TOP_LEFT;
  return Allocate(out, width, height, b->BitsPerPixel);
}

// The status callback the long operations tell their progress; false when
// it asks to stop.
STATUSCALLBACK g_status = nullptr;
// One callback and one user pointer serve the whole library, not a bitmap or a thread.
void* g_statusUser = nullptr;
bool Status(int32_t percent) { return !g_status || g_status(percent, g_statusUser) == SUCCESS; }

// One effect's run as the status callback sees it: 0 before any pixel
// changes, each whole percent once as the work goes, 100 when it is done.
// A callback that asks to stop, at any of these, ends the effect with
// ERROR_USER_ABORT and the pixels as they were (a copy is kept while a
// callback is installed; without one nothing is copied or asked).
class Work {
 public:
  explicit Work(_BITMAPHANDLE* b) : b_(b) {}
  // Starts work of `units` steps; false when it must not go on (Result()).
  bool Begin(int64_t units) {
    // Zero units would make Step divide by zero; a one-row bitmap being flipped asks for exactly
    // that.
    units_ = units > 0 ? units : 1;
    if (!g_status) return true;
    // The callback is asked before the copy is made, so a refusal at 0 costs no memory and has
    // nothing to restore.
    if (!Status(0)) {
      result_ = ERROR_USER_ABORT;
      return false;
    }
    try {
      // The whole buffer is kept, line padding included. An effect must not replace or resize Data
      // while its Work is running, or the restore would write to the wrong block.
      keep_.assign(b_->Data, b_->Data + b_->Size);
    } catch (...) {
      result_ = ERROR_NO_MEMORY;
      return false;
    }
    return true;
  }
  // `done` of the units finished; false when the callback stopped the work
  // (the pixels are back).
  bool Step(int64_t done) {
    if (!g_status) return true;
    const int64_t percent = done * 100 / units_;
    // Each percent is told once and 100 is left to End. With 300 rows, rows 1 and 2 are still 0
    // percent and stay silent, and row 3 tells 1. An effect with few rows skips percentages.
    if (percent <= told_ || percent >= 100) return true;
    told_ = int32_t(percent);
    return Ask(told_);
  }
  // The work is done: 100 told; SUCCESS unless the callback stops it there.
  int32_t End() {
    // Even a refusal at 100 undoes the effect: the pixels are restored before the error is
    // returned.
    if (g_status && !Ask(100)) return result_;
    return SUCCESS;
  }
  // Meaningful once Begin or Step has answered false; it tells an abort from a lack of memory.
  int32_t Result() const { return result_; }

 private:
  bool Ask(int32_t percent) {
    if (Status(percent)) return true;
    std::memcpy(b_->Data, keep_.data(), keep_.size());
    result_ = ERROR_USER_ABORT;
    return false;
  }
  _BITMAPHANDLE* b_;
  std::vector<uint8_t> keep_;
  int64_t units_ = 1;
  int32_t told_ = 0;
  int32_t result_ = SUCCESS;
};

// Takes 64 bits so that effects can pass unbounded intermediate values without narrowing them
// first.
uint8_t Clamp(int64_t v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// The region is one byte per pixel, Width bytes per row without padding, and its row 0 is the top
// of the picture as shown, whatever the order in which the bitmap stores its rows.
bool InRegion(const _BITMAPHANDLE* b, int32_t x, int32_t y) {
  return !b->Region || b->Region[size_t(y) * size_t(b->Width) + size_t(x)] != 0;
}

// Applies f(value) to every colour byte (not the unused fourth byte) of
// the pixels inside the region, telling the status callback as it goes.
template <typename F>
int32_t EachChannel(_BITMAPHANDLE* b, F f) {
  Work work(b);
  if (!work.Begin(b->Height)) return work.Result();
  const int32_t n = Channels(b);
  // A 32-bit pixel has three colour bytes first, so stopping at 3 leaves the fourth alone. Red and
  // blue need no telling apart, because f is the same for all of them.
  const int32_t colours = n == 1 ? 1 : 3;
  for (int32_t y = 0; y < b->Height; ++y) {
    uint8_t* p = Row(b, y);
    for (int32_t x = 0; x < b->Width; ++x, p += n) {
      if (!InRegion(b, x, y)) continue;
      for (int32_t c = 0; c < colours; ++c) p[c] = f(p[c]);
    }
    if (!work.Step(y + 1)) return work.Result();
  }
  return work.End();
}

// Signed 32-bit components leave room for values below 0 or above 255 until Put clamps them.
struct Rgb {
  int32_t r, g, b;
};

Rgb Get(const _BITMAPHANDLE* b, const uint8_t* p) {
  int r, g, bl;
  // On an 8-bit bitmap the three offsets are equal, so the gray byte is returned as red, green and
  // blue alike.
  RgbOffsets(b, &r, &g, &bl);
  return {p[r], p[g], p[bl]};
}

void Put(const _BITMAPHANDLE* b, uint8_t* p, Rgb c) {
  if (b->BitsPerPixel == 8) {
    // Writing a colour to a gray bitmap weighs it. The weights total 1000, so an equal triple
    // comes back as itself, while (255, 0, 0) becomes 76.
    p[0] = Clamp((c.r * 299 + c.g * 587 + c.b * 114 + 500) / 1000);
    return;
  }
  int r, g, bl;
  // Only the colour bytes are written; the fourth byte of a 32-bit pixel keeps its value.
  RgbOffsets(b, &r, &g, &bl);
  p[r] = Clamp(c.r);
  p[g] = Clamp(c.g);
  p[bl] = Clamp(c.b);
}

// A copy of the pixels, top-down, for the neighbourhood effects.
std::vector<uint8_t> Snapshot(const _BITMAPHANDLE* b, int32_t* stride) {
  // The copy has no line padding, so its stride is Width times the pixel bytes and differs from
  // BytesPerLine. Callers index it with this stride only.
  const int32_t n = Channels(b);
  *stride = b->Width * n;
  std::vector<uint8_t> copy;
  try {
    copy.resize(size_t(*stride) * size_t(b->Height));
  } catch (...) {
    // An empty vector stands for a failed allocation. It cannot mean anything else, since a valid
    // bitmap has at least one pixel.
    return {};
  }
  for (int32_t y = 0; y < b->Height; ++y)
    std::memcpy(copy.data() + size_t(y) * size_t(*stride), Row(b, y), size_t(*stride));
  return copy;
}

// The pixels of bitmap at another size into out (a bitmap of the same kind,
// top-down): SIZE_NORMAL takes the nearest pixel, otherwise a smaller size
// averages the pixels each target pixel covers and a larger one
// interpolates.
bool Scale(const _BITMAPHANDLE* bitmap, int32_t width, int32_t height, uint32_t flags, _BITMAPHANDLE* out_) {
  _BITMAPHANDLE& out = *out_;
  // The vectors further down can throw after this allocation has been made. ScaleOrFail is the
  // wrapper that catches that and frees out, so call Scale through it.
  if (!Like(bitmap, width, height, &out)) return false;
  const int32_t n = Channels(bitmap);
  const int32_t sw = bitmap->Width, sh = bitmap->Height;
  if (flags == SIZE_NORMAL) {
    for (int32_t y = 0; y < height; ++y) {
      // Going from 4 rows to 2, target rows 0 and 1 take source rows 0 and 2. The product is made
      // in 64 bits because both sides can reach 65535.
      const uint8_t* src = Row(bitmap, int32_t(int64_t(y) * sh / height));
      uint8_t* dst = Row(&out, y);
      for (int32_t x = 0; x < width; ++x)
        std::memcpy(dst + size_t(x) * n, src + size_t(int64_t(x) * sw / width) * n, size_t(n));
    }
  } else if (width <= sw && height <= sh) {
    // Area average: each target pixel is the mean of the source pixels
    // whose centres fall inside it. Target pixel x spans [x * sw / width,
    // (x + 1) * sw / width) of the source; source pixel s has its centre at
    // s + 1/2, so the first one inside starts at the smallest s with
    // s + 1/2 >= x * sw / width, that is ceil((2 x sw - width) / (2 width)).
    // A span is at least one pixel wide, so it holds at least one centre.
    auto first = [](int64_t t, int64_t source, int64_t target) {
      // With source 5 and target 2 the boundaries come out as 0, 2 and 5: the first target pixel
      // averages pixels 0 and 1, the second 2, 3 and 4. The last boundary always equals source, so
      // no pixel is left out or read past the end.
      return int32_t((2 * t * source + target - 1) / (2 * target));
    };
    // One entry more than there are pixels, so that entry x + 1 is the end of span x for the last
    // pixel too.
    std::vector<int32_t> x0(size_t(width) + 1), y0(size_t(height) + 1);
    for (int32_t x = 0; x <= width; ++x) x0[size_t(x)] = first(x, sw, width);
    for (int32_t y = 0; y <= height; ++y) y0[size_t(y)] = first(y, sh, height);
    // Running totals for one target row: every source row in its vertical span is added before
    // anything is divided.
    std::vector<uint64_t> sums(size_t(width) * size_t(n));
    for (int32_t y = 0; y < height; ++y) {
      std::fill(sums.begin(), sums.end(), 0);
      for (int32_t sy = y0[size_t(y)]; sy < y0[size_t(y) + 1]; ++sy) {
        const uint8_t* src = Row(bitmap, sy);
        uint64_t* sum = sums.data();
        // A span holds at most 65,535 pixels: its sum of bytes fits in 32 bits.
        if (n == 3) {
          for (int32_t x = 0; x < width; ++x, sum += 3) {
            const uint8_t* p = src + size_t(x0[size_t(x)]) * 3;
            const uint8_t* const end = src + size_t(x0[size_t(x) + 1]) * 3;
            uint32_t a = 0, b = 0, c = 0;
            for (; p < end; p += 3) a += p[0], b += p[1], c += p[2];
            sum[0] += a, sum[1] += b, sum[2] += c;
          }
        } else {
          for (int32_t x = 0; x < width; ++x, sum += n)
            for (int32_t sx = x0[size_t(x)]; sx < x0[size_t(x) + 1]; ++sx)
              for (int32_t c = 0; c < n; ++c) sum[c] += src[size_t(sx) * n + c];
        }
      }
      uint8_t* dst = Row(&out, y);
      const uint64_t rows = uint64_t(y0[size_t(y) + 1] - y0[size_t(y)]);
      for (int32_t x = 0; x < width; ++x) {
        // At least 1, because no span is empty. Adding half of it rounds to nearest: a sum of 5
        // over 2 pixels gives 3.
        const uint64_t count = rows * uint64_t(x0[size_t(x) + 1] - x0[size_t(x)]);
        for (int32_t c = 0; c < n; ++c)
          dst[size_t(x) * n + c] = uint8_t((sums[size_t(x) * n + c] + count / 2) / count);
      }
    }
  } else {
    // Also taken when only one side grows; the shrinking side is then interpolated too, not
    // averaged.
    for (int32_t y = 0; y < height; ++y) {
      // Pixel centres are matched, not corners. From 2 rows to 4, the target rows land at 0
      // (clamped from -0.25), 0.25, 0.75 and 1.25.
      const double fy = std::max(0.0, (y + 0.5) * sh / height - 0.5);
      // At the far edge yb equals ya, so the last row is blended with itself and nothing beyond
      // the bitmap is read. The columns below work the same way.
      const int32_t ya = std::min(int32_t(fy), sh - 1), yb = std::min(ya + 1, sh - 1);
      const double wy = fy - ya;
      const uint8_t* ra = Row(bitmap, ya);
      const uint8_t* rb = Row(bitmap, yb);
      uint8_t* dst = Row(&out, y);
      for (int32_t x = 0; x < width; ++x) {
        const double fx = std::max(0.0, (x + 0.5) * sw / width - 0.5);
        const int32_t xa = std::min(int32_t(fx), sw - 1), xb = std::min(xa + 1, sw - 1);
        const double wx = fx - xa;
        for (int32_t c = 0; c < n; ++c) {
          // Each of the two rows is blended across first, then the two results are blended down by
          // wy.
          const double top = ra[size_t(xa) * n + c] * (1 - wx) + ra[size_t(xb) * n + c] * wx;
          const double bottom = rb[size_t(xa) * n + c] * (1 - wx) + rb[size_t(xb) * n + c] * wx;
          dst[size_t(x) * n + c] = Clamp(std::lround(top * (1 - wy) + bottom * wy));
        }
      }
    }
  }
  return true;
}

// Scale without letting an allocation failure escape; out holds nothing
// on failure.
bool ScaleOrFail(const _BITMAPHANDLE* bitmap, int32_t width, int32_t height, uint32_t flags, _BITMAPHANDLE* out) {
  // Cleared up front so that the free in the failure path sees either null or the block that Scale
  // allocated.
  std::memset(out, 0, sizeof *out);
  try {
    if (Scale(bitmap, width, height, flags, out)) return true;
  } catch (...) {
  }
  std::free(out->Data);
  std::memset(out, 0, sizeof *out);
  return false;
}

}  // namespace

extern "C" {

KIT_EXPORT int32_t L_CreateBitmap(pBITMAPHANDLE bitmap, uint32_t structSize, uint32_t memory,
                                  uint32_t width, uint32_t height, int32_t bitsPerPixel,
                                  int32_t order, void* palette, int32_t viewPerspective,
                                  uint8_t* data, uint32_t dataSize) {
  if (!bitmap || structSize != sizeof(_BITMAPHANDLE)) return ERROR_INV_PARAMETER;
  // A depth of 0 means the default for the order: 8 bits for ORDER_GRAY and 24 for any other.
  if (bitsPerPixel == 0) bitsPerPixel = order == ORDER_GRAY ? 8 : 24;
  if (bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32) return ERROR_INV_PARAMETER;
  // The sides are compared unsigned, before they are cast to int32_t, so a huge value cannot turn
  // negative and slip through.
  if (width == 0 || height == 0 || width > uint32_t(kMaxSide) || height > uint32_t(kMaxSide))
    return ERROR_INV_PARAMETER;
  // Up to here an error leaves the record as it was. From here its old contents are overwritten
  // without being freed, so a record that holds pixels must be released first.
  std::memset(bitmap, 0, sizeof *bitmap);
  bitmap->uStructSize = structSize;
  // The stored order follows the depth: 8 bits are always gray, and a colour order other than
  // ORDER_RGB becomes BGR.
  bitmap->Order = bitsPerPixel == 8 ? ORDER_GRAY : (order == ORDER_RGB ? ORDER_RGB : ORDER_BGR);
  bitmap->ViewPerspective = viewPerspective == BOTTOM_LEFT ? BOTTOM_LEFT : TOP_LEFT;
  if (!Allocate(bitmap, int32_t(width), int32_t(height), bitsPerPixel)) {
    std::memset(bitmap, 0, sizeof *bitmap);
    return ERROR_NO_MEMORY;
  }
  // The caller's data is copied, not taken over. It is read as stored lines with their padding; a
  // shorter block fills only the beginning and a longer one is cut at Size.
  if (data && dataSize) std::memcpy(bitmap->Data, data, std::min<uint64_t>(dataSize, bitmap->Size));
  return SUCCESS;
}

KIT_EXPORT int32_t L_FreeBitmap(pBITMAPHANDLE bitmap) {
  if (!bitmap) return ERROR_NO_BITMAP;
  // No Valid check, so a record it would refuse is still released. Data must be null or a heap
  // block; a second call frees only null pointers, because they are cleared below.
  std::free(bitmap->Data);
  DropRegion(bitmap);
  bitmap->Data = nullptr;
  bitmap->Size = 0;
  // Without the flag Valid refuses the record, though its width, height and depth still hold their
  // old values.
  bitmap->Flags &= ~BITMAP_ALLOCATED;
  return SUCCESS;
}

KIT_EXPORT int32_t L_CopyBitmap(pBITMAPHANDLE destination, pBITMAPHANDLE source,
                                uint32_t structSize) {
  if (!destination || structSize != sizeof(_BITMAPHANDLE)) return ERROR_INV_PARAMETER;
  if (!Valid(source)) return ERROR_NO_BITMAP;
  // Every field is taken over, then the two owned pointers are replaced, so that source and copy
  // never share memory. Region is nulled before the first allocation is tested.
  _BITMAPHANDLE copy = *source;
  copy.Data = static_cast<uint8_t*>(std::malloc(size_t(source->Size)));
  copy.Region = nullptr;
  if (!copy.Data) return ERROR_NO_MEMORY;
  std::memcpy(copy.Data, source->Data, size_t(source->Size));
  if (source->Region) {
    const size_t n = size_t(source->Width) * size_t(source->Height);
    copy.Region = static_cast<uint8_t*>(std::malloc(n));
    // The destination is not written until both copies exist, so on this path the pixel copy is
    // the only thing to undo.
    if (!copy.Region) {
      std::free(copy.Data);
      return ERROR_NO_MEMORY;
    }
    std::memcpy(copy.Region, source->Region, n);
  }
  *destination = copy;
  return SUCCESS;
}

KIT_EXPORT int32_t L_FillBitmap(pBITMAPHANDLE bitmap, COLORREF_KIT colour) {
  if (!Valid(bitmap)) return ERROR_NO_BITMAP;
  // The colour has red in its low byte: 0x0000FF is red and 0xFF0000 is blue. The fill covers the
  // whole bitmap and does not look at the region.
  const Rgb c{int32_t(colour & 0xff), int32_t((colour >> 8) & 0xff), int32_t((colour >> 16) & 0xff)};
  const int32_t n = Channels(bitmap);
  for (int32_t y = 0; y < bitmap->Height; ++y) {
    uint8_t* p = Row(bitmap, y);
    for (int32_t x = 0; x < bitmap->Width; ++x, p += n) Put(bitmap, p, c);
  }
  return SUCCESS;
}

KIT_EXPORT COLORREF_KIT L_GetPixelColor(pBITMAPHANDLE bitmap, int32_t row, int32_t column) {
  // A bad bitmap or position answers 0, which a caller cannot tell from a black pixel.
  if (!Valid(bitmap) || row < 0 || column < 0 || row >= bitmap->Height || column >= bitmap->Width)
    return 0;
  const Rgb c = Get(bitmap, Row(bitmap, row) + size_t(column) * size_t(Channels(bitmap)));
  return COLORREF_KIT(c.r) | (COLORREF_KIT(c.g) << 8) | (COLORREF_KIT(c.b) << 16);
}

KIT_EXPORT int32_t L_SizeBitmap(pBITMAPHANDLE bitmap, int32_t width, int32_t height,
                                uint32_t flags) {
  if (!Valid(bitmap)) return ERROR_NO_BITMAP;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return ERROR_INV_PARAMETER;
  // The only point at which the callback can stop a resize. Its answer at 100 is ignored, because
  // the old pixels are already gone by then.
  if (!Status(0)) return ERROR_USER_ABORT;
  _BITMAPHANDLE out;
  if (!ScaleOrFail(bitmap, width, height, flags, &out)) return ERROR_NO_MEMORY;
  // The bitmap keeps its own pixels until the scaled set is complete. Any region is dropped here.
  Adopt(bitmap, out);
  Status(100);
  return SUCCESS;
}

KIT_EXPORT int32_t L_TrimBitmap(pBITMAPHANDLE bitmap, int32_t left, int32_t top, uint32_t width,
                                uint32_t height) {
  if (!Valid(bitmap)) return ERROR_NO_BITMAP;
  // Added in 64 bits, so a huge width cannot wrap round and pass. Once the test has passed, both
  // sides are known to fit in int32_t.
  if (left < 0 || top < 0 || width == 0 || height == 0 || uint64_t(left) + width > uint64_t(bitmap->Width) ||
      uint64_t(top) + height > uint64_t(bitmap->Height))
    return ERROR_INV_PARAMETER;
  _BITMAPHANDLE out;
  if (!Like(bitmap, int32_t(width), int32_t(height), &out)) return ERROR_NO_MEMORY;
  const int32_t n = Channels(bitmap);
  for (uint32_t y = 0; y < height; ++y)
    std::memcpy(Row(&out, int32_t(y)), Row(bitmap, top + int32_t(y)) + size_t(left) * n, size_t(width) * n);
  Adopt(bitmap, out);
  return SUCCESS;
}

KIT_EXPORT int32_t L_ReverseBitmap(pBITMAPHANDLE bitmap) {
  if (!Valid(bitmap)) return ERROR_NO_BITMAP;
  const int32_t n = Channels(bitmap);
  Work work(bitmap);
  if (!work.Begin(bitmap->Height)) return work.Result();
  for (int32_t y = 0; y < bitmap->Height; ++y) {
    uint8_t* p = Row(bitmap, y);
    // Whole pixels are exchanged from both ends towards the middle, byte by byte, so the channel
    // order is kept. The middle column of an odd width stays put.
    for (int32_t a = 0, b = bitmap->Width - 1; a < b; ++a, --b)
      for (int32_t c = 0; c < n; ++c) std::swap(p[size_t(a) * n + c], p[size_t(b) * n + c]);
    if (!work.Step(y + 1)) return work.Result();
  }
  return work.End();
}

KIT_EXPORT int32_t L_FlipBitmap(pBITMAPHANDLE bitmap) {
  if (!Valid(bitmap)) return ERROR_NO_BITMAP;
  std::vector<uint8_t> line(size_t(bitmap->BytesPerLine));
  Work work(bitmap);
  // One unit per pair of rows: a height of 5 makes 2 swaps and leaves the middle row alone.
  const int32_t half = bitmap->Height / 2;
  if (!work.Begin(half)) return work.Result();
  for (int32_t a = 0, b = bitmap->Height - 1; a < b; ++a, --b) {
    // Rows are addressed through Row, as shown and not as stored, so the picture turns over while
    // ViewPerspective stays the same.
    std::memcpy(line.data(), Row(bitmap, a), line.size());
    std::memcpy(Row(bitmap, a), Row(bitmap, b), line.size());
    std::memcpy(Row(bitmap, b), line.data(), line.size());
    if (!work.Step(a + 1)) return work.Result();
  }
  return work.End();
}

KIT_EXPORT int32_t L_ChangeBitmapViewPerspective(pBITMAPHANDLE destination, pBITMAPHANDLE source,
                                                 uint32_t structSize, int32_t viewPerspective) {
  if (!Valid(source)) return ERROR_NO_BITMAP;
  if (viewPerspective != TOP_LEFT && viewPerspective != BOTTOM_LEFT) return ERROR_INV_PARAMETER;
  _BITMAPHANDLE* target = source;
  // With a separate destination the source is copied first and stays unchanged; otherwise the rows
  // are rearranged in place.
  if (destination && destination != source) {
    const int32_t r = L_CopyBitmap(destination, source, structSize);
    if (r != SUCCESS) return r;
    target = destination;
  }
  if (target->ViewPerspective == viewPerspective) return SUCCESS;
  // Reverse the stored rows: the picture stays as it looks.
  std::vector<uint8_t> line(size_t(target->BytesPerLine));
  for (int32_t a = 0, b = target->Height - 1; a < b; ++a, --b) {
    // Data is addressed directly because the stored order is what changes here. Row would
    // translate through ViewPerspective, which is updated only after all rows have been exchanged.
    uint8_t* ra = target->Data + size_t(a) * line.size();
    uint8_t* rb = target->Data + size_t(b) * line.size();
    std::memcpy(line.data(), ra, line.size());
    std::memcpy(ra, rb, line.size());
    std::memcpy(rb, line.data(), line.size());
  }
  target->ViewPerspective = viewPerspective;
  return SUCCESS;
}

KIT_EXPORT int32_t L_RotateBitmap(pBITMAPHANDLE bitmap, int32_t angle, uint32_t flags,
                                  COLORREF_KIT fill) {
  if (!Valid(bitmap)) return ERROR_NO_BITMAP;
  // Angles are in hundredths of a degree. The remainder of a negative number is negative, so 36000
  // is added before the second one: -9000 becomes 27000.
  const int32_t a = ((angle % 36000) + 36000) % 36000;
  if (a == 0) return SUCCESS;
  const int32_t n = Channels(bitmap);
  const int32_t w = bitmap->Width, h = bitmap->Height;
  _BITMAPHANDLE out;
  if (a % 9000 == 0) {
    // Multiples of 90 degrees are moved pixel by pixel without rounding. Quarter turns exchange
    // width and height; the half turn keeps them. The flags and the fill colour do not matter on
    // this path.
    const bool quarter = a != 18000;
    if (!Like(bitmap, quarter ? h : w, quarter ? w : h, &out)) return ERROR_NO_MEMORY;
    for (int32_t y = 0; y < out.Height; ++y) {
      uint8_t* dst = Row(&out, y);
      for (int32_t x = 0; x < out.Width; ++x) {
        int32_t sx, sy;
        // A clockwise quarter turn: the target's top-left pixel comes from the source's
        // bottom-left, x 0 and y h - 1. For 27000 it comes from the top-right instead.
        if (a == 9000) {
          sx = y, sy = h - 1 - x;
        } else if (a == 18000) {
          sx = w - 1 - x, sy = h - 1 - y;
        } else {
          sx = w - 1 - y, sy = x;
        }
        std::memcpy(dst + size_t(x) * n, Row(bitmap, sy) + size_t(sx) * n, size_t(n));
      }
    }
    Adopt(bitmap, out);
    return SUCCESS;
  }
  const double rad = a * M_PI / 18000.0, cs = std::cos(rad), sn = std::sin(rad);
  int32_t ow = w, oh = h;
  // With this bit the result grows to hold all the turned corners; without it the size stays and
  // the corners are cut off. The tiny subtraction keeps rounding noise such as 200.0000000001 from
  // adding a column or row.
  if (flags & 1) {
    ow = int32_t(std::ceil(std::fabs(w * cs) + std::fabs(h * sn) - 1e-9));
    oh = int32_t(std::ceil(std::fabs(w * sn) + std::fabs(h * cs) - 1e-9));
  }
  if (!Like(bitmap, ow, oh, &out)) return ERROR_NO_MEMORY;
  // Painted before the turn, because target pixels that fall outside the source are skipped below
  // and keep this colour.
  L_FillBitmap(&out, fill);
  // The turn is about the centre of both pictures, so the content stays centred when the size has
  // grown.
  const double cx = w / 2.0, cy = h / 2.0, ocx = ow / 2.0, ocy = oh / 2.0;
  for (int32_t y = 0; y < oh; ++y) {
    uint8_t* dst = Row(&out, y);
    for (int32_t x = 0; x < ow; ++x) {
      // Clockwise on screen (y down): source = inverse turn of the target.
      const double dx = x + 0.5 - ocx, dy = y + 0.5 - ocy;
      const double sx = dx * cs + dy * sn + cx, sy = -dx * sn + dy * cs + cy;
      // Tested before the conversion to int, which would round -0.5 to 0 and repeat the edge
      // pixels outside the picture.
      if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
      std::memcpy(dst + size_t(x) * n, Row(bitmap, int32_t(sy)) + size_t(int32_t(sx)) * n, size_t(n));
    }
  }
  Adopt(bitmap, out);
  return SUCCESS;
}

KIT_EXPORT int32_t L_ColorResBitmap(pBITMAPHANDLE source, pBITMAPHANDLE destination,
                                    uint32_t structSize, int32_t bitsPerPixel, uint32_t flags,
                                    void* palette, void* hpalette, uint32_t colours, void* callback,
                                    void* user) {
  if (!Valid(source)) return ERROR_NO_BITMAP;
  if (bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32) return ERROR_FEATURE_NOT_SUPPORTED;
  _BITMAPHANDLE out;
  std::memset(&out, 0, sizeof out);
  out.uStructSize = sizeof out;
  out.ViewPerspective = TOP_LEFT;
  // Gray for 8 bits; otherwise an RGB source stays RGB and every other order becomes BGR.
  out.Order = bitsPerPixel == 8 ? ORDER_GRAY : (source->Order == ORDER_RGB ? ORDER_RGB : ORDER_BGR);
  if (!Allocate(&out, source->Width, source->Height, bitsPerPixel)) return ERROR_NO_MEMORY;
  const int32_t sn = Channels(source), dn = bitsPerPixel / 8;
  for (int32_t y = 0; y < source->Height; ++y) {
    const uint8_t* s = Row(source, y);
    uint8_t* d = Row(&out, y);
    // Get and Put convert between any two of the depths. Gray spreads to three equal components
    // and colour is weighed down to gray.
    for (int32_t x = 0; x < source->Width; ++x) Put(&out, d + size_t(x) * dn, Get(source, s + size_t(x) * sn));
  }
  _BITMAPHANDLE* target = destination && destination != source ? destination : source;
  if (target == source) {
    // Adopt leaves Order alone, so it is set afterwards. Without this a 24-bit bitmap turned gray
    // would still claim a colour order.
    const int32_t order = out.Order;
    Adopt(source, out);
    source->Order = order;
  } else {
    *target = out;
  }
  return SUCCESS;
}

KIT_EXPORT int32_t L_IsGrayScaleBitmap(pBITMAPHANDLE bitmap) {
  if (!Valid(bitmap)) return 0;
  return bitmap->BitsPerPixel == 8 && bitmap->Order == ORDER_GRAY ? ORDER_GRAY : 0;
}

KIT_EXPORT int32_t L_CombineBitmap(pBITMAPHANDLE destination, int32_t x, int32_t y, int32_t width,
                                   int32_t height, pBITMAPHANDLE source, int32_t xSource,
                                   int32_t ySource, uint32_t flags, uint32_t reserved) {
  if (!Valid(destination) || !Valid(source)) return ERROR_NO_BITMAP;
  if (flags != CB_OP_COPY) return ERROR_FEATURE_NOT_SUPPORTED;
  // Both rectangles have to fit completely; nothing is clipped. The sums are made in 64 bits so
  // that large offsets cannot wrap.
  if (width <= 0 || height <= 0 || x < 0 || y < 0 || xSource < 0 || ySource < 0 ||
      int64_t(x) + width > destination->Width || int64_t(y) + height > destination->Height ||
      int64_t(xSource) + width > source->Width || int64_t(ySource) + height > source->Height)
    return ERROR_INV_PARAMETER;
  const int32_t sn = Channels(source), dn = Channels(destination);
  for (int32_t r = 0; r < height; ++r) {
    const uint8_t* s = Row(source, ySource + r) + size_t(xSource) * sn;
    uint8_t* d = Row(destination, y + r) + size_t(x) * dn;
    // Going through Get and Put lets the two bitmaps differ in depth and channel order. The fourth
    // byte of a 32-bit destination is left as it was.
    for (int32_t c = 0; c < width; ++c) Put(destination, d + size_t(c) * dn, Get(source, s + size_t(c) * sn));
  }
  return SUCCESS;
}

KIT_EXPORT int32_t L_SetBitmapRgnEllipse(pBITMAPHANDLE bitmap, void* transform, RECT* rect,
                                         uint32_t combine) {
  if (!Valid(bitmap)) return ERROR_NO_BITMAP;
  if (!rect || combine != L_RGN_SET || rect->right <= rect->left || rect->bottom <= rect->top)
    return ERROR_INV_PARAMETER;
  const size_t n = size_t(bitmap->Width) * size_t(bitmap->Height);
  // All zero means that no pixel is selected. One byte per pixel without padding, the layout
  // InRegion expects.
  auto* mask = static_cast<uint8_t*>(std::calloc(n, 1));
  if (!mask) return ERROR_NO_MEMORY;
  // A pixel is inside when its centre lies inside the ellipse.
  // Sides may lie anywhere in the 32-bit range: measured in doubles.
  const double left = rect->left, right = rect->right, top = rect->top, bottom = rect->bottom;
  // For a rectangle from 0 to 4 both ways the centre is 2 and the radius 2. Pixel (0, 0) scores
  // 0.5625 + 0.5625 = 1.125 and falls outside, while (1, 0) scores 0.625 and is selected.
  const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
  const double rx = (right - left) / 2.0, ry = (bottom - top) / 2.0;
  // Loop limits are cut to the bitmap to keep mask writes inside the block. A rectangle wholly
  // outside gives empty loops and a region that selects nothing.
  const int32_t y0 = std::max<int32_t>(rect->top, 0), y1 = std::min<int32_t>(rect->bottom, bitmap->Height);
  const int32_t x0 = std::max<int32_t>(rect->left, 0), x1 = std::min<int32_t>(rect->right, bitmap->Width);
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x) {
      const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      if (dx * dx + dy * dy <= 1.0) mask[size_t(y) * size_t(bitmap->Width) + size_t(x)] = 1;
    }
  // The previous region is given up only after the new mask is complete, so an error above leaves
  // it in force.
  DropRegion(bitmap);
  bitmap->Region = mask;
  // The rectangle is recorded as given, even where it reaches past the bitmap.
  // L_GetBitmapRgnBounds measures the mask instead, so the two can differ.
  bitmap->RgnLeft = rect->left;
  bitmap->RgnTop = rect->top;
  bitmap->RgnRight = rect->right;
  bitmap->RgnBottom = rect->bottom;
  return SUCCESS;
}

KIT_EXPORT int32_t L_FreeBitmapRgn(pBITMAPHANDLE bitmap) {
  if (!bitmap) return ERROR_NO_BITMAP;
  DropRegion(bitmap);
  return SUCCESS;
}

KIT_EXPORT int32_t L_RemapBitmapIntensity(pBITMAPHANDLE bitmap, int32_t* table, uint32_t length,
                                          uint32_t channel) {
  if (!Valid(bitmap)) return ERROR_NO_BITMAP;
  if (!table || length != 256 || channel > 3) return ERROR_INV_PARAMETER;
  uint8_t map[256];
  // Clamped once here, so that the pixel loop is a plain lookup: an entry of -20 maps to 0 and one
  // of 300 to 255.
  for (int i = 0; i < 256; ++i) map[i] = Clamp(table[i]);
  const int32_t n = Channels(bitmap);
  int off[3];
  RgbOffsets(bitmap, &off[0], &off[1], &off[2]);
  Work work(bitmap);
  if (!work.Begin(bitmap->Height)) return work.Result();
  for (int32_t y = 0; y < bitmap->Height; ++y) {
    uint8_t* p = Row(bitmap, y);
    for (int32_t x = 0; x < bitmap->Width; ++x, p += n) {
      if (!InRegion(bitmap, x, y)) continue;
      // Channel 0 means all colours; 1, 2 and 3 pick red, green and blue through the offsets. A
      // gray bitmap has a single byte, which is mapped whatever the channel.
      if (n == 1 || channel == 0) {
        for (int32_t c = 0; c < (n == 1 ? 1 : 3); ++c) p[c] = map[p[c]];
      } else {
        p[off[channel - 1]] = map[p[off[channel - 1]]];
      }
    }
    if (!work.Step(y + 1)) return work.Result();
  }
  return work.End();
}

KIT_EXPORT int32_t L_BalanceColors(pBITMAPHANDLE bitmap, BALANCING* red, BALANCING* green,
                                   BALANCING* blue, uint32_t flags) {
  if (!Valid(bitmap)) return ERROR_NO_BITMAP;
  if (!red || !green || !blue || red->uStructSize != sizeof(BALANCING) ||
      green->uStructSize != sizeof(BALANCING) || blue->uStructSize != sizeof(BALANCING))
    return ERROR_INV_PARAMETER;
  const int32_t n = Channels(bitmap);
  Work work(bitmap);
  if (!work.Begin(bitmap->Height)) return work.Result();
  for (int32_t y = 0; y < bitmap->Height; ++y) {
    uint8_t* p = Row(bitmap, y);
    for (int32_t x = 0; x < bitmap->Width; ++x, p += n) {
      if (!InRegion(bitmap, x, y)) continue;
      const Rgb c = Get(bitmap, p);
      // Each argument says where one source colour goes, so new red is the sum of the three toRed
      // shares. With 1 for a colour's own share and 0 elsewhere the pixel comes out unchanged.
      const double r = c.r * red->toRed + c.g * green->toRed + c.b * blue->toRed;
      const double g = c.r * red->toGreen + c.g * green->toGreen + c.b * blue->toGreen;
      const double b = c.r * red->toBlue + c.g * green->toBlue + c.b * blue->toBlue;
      Put(bitmap, p, {int32_t(Clamp(std::lround(r))), int32_t(Clamp(std::lround(g))), int32_t(Clamp(std::lround(b)))});
    }
    if (!work.Step(y + 1)) return work.Result();
  }
  return work.End();
}

KIT_EXPORT int32_t L_RemoveRedeyeBitmap(pBITMAPHANDLE bitmap, COLORREF_KIT colour,
                                        uint32_t threshold, int32_t lightness, uint32_t flags) {
  if (!Valid(bitmap)) return ERROR_NO_BITMAP;
  if (bitmap->BitsPerPixel == 8) return SUCCESS;  // no red in a gray picture
  const int32_t n = Channels(bitmap);
  const Rgb repl{int32_t(colour & 0xff), int32_t((colour >> 8) & 0xff), int32_t((colour >> 16) & 0xff)};
  Work work(bitmap);
  if (!work.Begin(bitmap->Height)) return work.Result();
  for (int32_t y = 0; y < bitmap->Height; ++y) {
    uint8_t* p = Row(bitmap, y);
    for (int32_t x = 0; x < bitmap->Width; ++x, p += n) {
      if (!InRegion(bitmap, x, y)) continue;
      Rgb c = Get(bitmap, p);
      // A pixel is treated only if its red reaches the threshold and is strictly above both green
      // and blue.
      if (uint32_t(c.r) < threshold || c.r <= c.g || c.r <= c.b) continue;
      if (colour == 0) {
        // With no replacement colour only red is lowered, to the mean of the others scaled by
        // lightness in percent: (200, 60, 40) at 100 becomes (50, 60, 40). Otherwise the whole
        // pixel takes the scaled replacement.
        c.r = (c.g + c.b) / 2 * lightness / 100;
      } else {
        c = {repl.r * lightness / 100, repl.g * lightness / 100, repl.b * lightness / 100};
      }
      Put(bitmap, p, c);
    }
    if (!work.Step(y + 1)) return work.Result();
  }
  return work.End();
}

KIT_EXPORT int32_t L_ConvertToColoredGray(pBITMAPHANDLE bitmap, int32_t red, int32_t green,
                                          int32_t blue, int32_t redGray, int32_t greenGray,
                                          int32_t blueGray, uint32_t flags) {
  if (!Valid(bitmap)) return ERROR_NO_BITMAP;
  const int32_t n = Channels(bitmap);
  Work work(bitmap);
  if (!work.Begin(bitmap->Height)) return work.Result();
  for (int32_t y = 0; y < bitmap->Height; ++y) {
    uint8_t* p = Row(bitmap, y);
    for (int32_t x = 0; x < bitmap->Width; ++x, p += n) {
      if (!InRegion(bitmap, x, y)) continue;
      const Rgb c = Get(bitmap, p);
      // The weights are in thousandths. With 300, 590 and 110 the pixel (100, 200, 50) gives 153;
      // a redGray of 100 then adds a tenth of that, making red 168.
      const int64_t gray = Clamp((int64_t(c.r) * red + int64_t(c.g) * green + int64_t(c.b) * blue) / 1000);
      Put(bitmap, p, {Clamp(gray + gray * redGray / 1000), Clamp(gray + gray * greenGray / 1000),
                      Clamp(gray + gray * blueGray / 1000)});
    }
    if (!work.Step(y + 1)) return work.Result();
  }
  return work.End();
}

KIT_EXPORT int32_t L_ChangeBitmapIntensity(pBITMAPHANDLE bitmap, int32_t change, uint32_t flags) {
  if (!Valid(bitmap)) return ERROR_NO_BITMAP;
  if (change < -1000 || change > 1000) return ERROR_INV_PARAMETER;
  // The change is in thousandths of the full range: 1000 adds 255 and -500 subtracts 127, as the
  // division truncates towards zero.
  const int32_t delta = change * 255 / 1000;
  return EachChannel(bitmap, [delta](uint8_t v) { return Clamp(int32_t(v) + delta); });
}

KIT_EXPORT int32_t L_ChangeBitmapContrast(pBITMAPHANDLE bitmap, int32_t change, uint32_t flags) {
  if (!Valid(bitmap)) return ERROR_NO_BITMAP;
  if (change < -1000 || change > 1000) return ERROR_INV_PARAMETER;
  // Values are stretched about 128. A change of 500 turns 200 into 128 + 72 * 1.5 = 236, and -1000
  // flattens everything to 128.
  return EachChannel(bitmap, [change](uint8_t v) { return Clamp(128 + (int32_t(v) - 128) * (1000 + change) / 1000); });
}

KIT_EXPORT int32_t L_SolarizeBitmap(pBITMAPHANDLE bitmap, uint32_t threshold, uint32_t flags) {
  if (!Valid(bitmap)) return ERROR_NO_BITMAP;
  if (threshold > 255) return ERROR_INV_PARAMETER;
  // Only values above the threshold are inverted: with 128, a byte of 200 becomes 55 and 100
  // stays.
  return EachChannel(bitmap, [threshold](uint8_t v) { return uint8_t(v > threshold ? 255 - v : v); });
}

KIT_EXPORT int32_t L_PosterizeBitmap(pBITMAPHANDLE bitmap, uint32_t levels, uint32_t flags) {
  if (!Valid(bitmap)) return ERROR_NO_BITMAP;
  if (levels < 2 || levels > 64) return ERROR_INV_PARAMETER;
  // The number of gaps between levels; the lower limit of 2 above keeps it from being zero, as it
  // is a divisor.
  const int32_t steps = int32_t(levels) - 1;
  // The value is rounded to the nearest step, then spread back over 0 to 255. With 4 levels 100
  // falls on step 1 and becomes 85, and 255 stays 255.
  return EachChannel(bitmap, [steps](uint8_t v) { return uint8_t((int32_t(v) * steps + 127) / 255 * 255 / steps); });
}

KIT_EXPORT int32_t L_MosaicBitmap(pBITMAPHANDLE bitmap, uint32_t size, uint32_t flags) {
  if (!Valid(bitmap)) return ERROR_NO_BITMAP;
  if (size < 1 || size > 64) return ERROR_INV_PARAMETER;
  const int32_t n = Channels(bitmap), s = int32_t(size);
  Work work(bitmap);
  if (!work.Begin(bitmap->Height)) return work.Result();
  for (int32_t ty = 0; ty < bitmap->Height; ty += s) {
    for (int32_t tx = 0; tx < bitmap->Width; tx += s) {
      // Tiles at the right and bottom edges are cut to what is left of the bitmap, and the mean
      // below divides by that smaller count.
      const int32_t ye = std::min(ty + s, bitmap->Height), xe = std::min(tx + s, bitmap->Width);
      uint64_t sum[4] = {0, 0, 0, 0};
      for (int32_t y = ty; y < ye; ++y) {
        const uint8_t* p = Row(bitmap, y) + size_t(tx) * n;
        for (int32_t x = tx; x < xe; ++x, p += n)
          for (int32_t c = 0; c < n; ++c) sum[c] += p[c];
      }
      const uint64_t count = uint64_t(ye - ty) * uint64_t(xe - tx);
      // Written in a second pass, because the mean is known only after the whole tile has been
      // summed.
      for (int32_t y = ty; y < ye; ++y) {
        uint8_t* p = Row(bitmap, y) + size_t(tx) * n;
        for (int32_t x = tx; x < xe; ++x, p += n)
          for (int32_t c = 0; c < n; ++c) p[c] = uint8_t(sum[c] / count);
      }
    }
    if (!work.Step(std::min(ty + s, bitmap->Height))) return work.Result();
  }
  return work.End();
}

KIT_EXPORT int32_t L_EmbossBitmap(pBITMAPHANDLE bitmap, uint32_t direction, uint32_t depth,
                                  uint32_t flags) {
  if (!Valid(bitmap)) return ERROR_NO_BITMAP;
  if (direction > 7 || depth > 1000) return ERROR_INV_PARAMETER;
  // Offsets for the eight directions, clockwise from straight up: 0 is up, 2 right, 4 down and 6
  // left. Negative y points up.
  static const int32_t kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
  static const int32_t kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
  int32_t stride = 0;
  // The neighbours are read from this copy. Reading the bitmap itself would mix in pixels that
  // this pass has already changed.
  const std::vector<uint8_t> src = Snapshot(bitmap, &stride);
  if (src.empty()) return ERROR_NO_MEMORY;
  const int32_t n = Channels(bitmap), w = bitmap->Width, h = bitmap->Height;
  const int32_t dx = kDx[direction], dy = kDy[direction];
  Work work(bitmap);
  if (!work.Begin(h)) return work.Result();
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* p = Row(bitmap, y);
    const int32_t ya = std::clamp(y + dy, 0, h - 1), yb = std::clamp(y - dy, 0, h - 1);
    for (int32_t x = 0; x < w; ++x) {
      const int32_t xa = std::clamp(x + dx, 0, w - 1), xb = std::clamp(x - dx, 0, w - 1);
      for (int32_t c = 0; c < n; ++c) {
        const int32_t a = src[size_t(ya) * stride + size_t(xa) * n + c];
        const int32_t b = src[size_t(yb) * stride + size_t(xb) * n + c];
        // A flat area has a equal to b and turns into mid-gray 128. With depth 100 a difference of
        // 20 gives 148; depth 200 doubles it.
        p[size_t(x) * n + c] = Clamp(128 + (a - b) * int32_t(depth) / 100);
      }
    }
    if (!work.Step(y + 1)) return work.Result();
  }
  return work.End();
}

KIT_EXPORT int32_t L_OilifyBitmap(pBITMAPHANDLE bitmap, uint32_t size, uint32_t flags) {
  if (!Valid(bitmap)) return ERROR_NO_BITMAP;
  if (size < 1 || size > 255) return ERROR_INV_PARAMETER;
  int32_t stride = 0;
  const std::vector<uint8_t> src = Snapshot(bitmap, &stride);
  if (src.empty()) return ERROR_NO_MEMORY;
  const int32_t n = Channels(bitmap), w = bitmap->Width, h = bitmap->Height;
  // An odd window is centred; an even one reaches one pixel further right and down. Size 5 gives 2
  // and 2, size 4 gives 1 and 2.
  const int32_t before = int32_t(size - 1) / 2, after = int32_t(size) / 2;
  int rgb[3];
  RgbOffsets(bitmap, &rgb[0], &rgb[1], &rgb[2]);
  auto intensity = [&](const uint8_t* p) {
    return n == 1 ? int32_t(p[0]) : (int32_t(p[rgb[0]]) + p[rgb[1]] + p[rgb[2]]) / 3;
  };
  // Each pixel takes the mean colour of the most frequent intensity in its
  // window (the lowest such intensity on a tie). The window's counts and
  // sums slide along the row: a column leaves and one enters per pixel.
  std::vector<uint8_t> level;
  std::vector<uint32_t> counts(256);
  // A window holds at most 255 x 255 pixels: its sums fit in 32 bits.
  std::vector<uint32_t> sums(256 * 4);
  try {
    level.resize(size_t(w) * size_t(h));
  } catch (...) {
    return ERROR_NO_MEMORY;
  }
  // Each pixel's intensity is worked out once, because it enters and leaves the window of many
  // rows.
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* p = src.data() + size_t(y) * stride;
    for (int32_t x = 0; x < w; ++x, p += n) level[size_t(y) * w + x] = uint8_t(intensity(p));
  }
  const int64_t area = int64_t(size) * int64_t(size);
  Work work(bitmap);
  if (!work.Begin(h)) return work.Result();
  // The pass is made once per pixel size, so that the channel loops unroll;
  // false when the status callback stopped it.
  auto pass = [&](auto channels) {
    constexpr int32_t N = decltype(channels)::value;
    for (int32_t y = 0; y < h; ++y) {
      uint8_t* out = Row(bitmap, y);
      // The window is cut at the picture's edges, not padded, so pixels near a border use fewer
      // neighbours.
      const int32_t top = std::max(0, y - before), bottom = std::min(h - 1, y + after);
      std::fill(counts.begin(), counts.end(), 0);
      std::fill(sums.begin(), sums.end(), 0);
      // The most frequent intensity and its count, kept as the window moves:
      // a column entering can only raise counts, so only its intensities are
      // checked; a column leaving matters only when it takes pixels of the
      // current one, and then the window is searched again.
      int32_t best = 0;
      uint32_t most = 0;
      // True at first so that the first pixel of each row makes a full search.
      bool search = true;
      auto add = [&](int32_t xx) {
        for (int32_t yy = top; yy <= bottom; ++yy) {
          const uint8_t* q = src.data() + size_t(yy) * stride + size_t(xx) * N;
          const size_t i = level[size_t(yy) * w + xx];
          ++counts[i];
          // Four slots per intensity whatever the pixel size, so the index stays a simple
          // multiple.
          uint32_t* sum = &sums[i * 4];
          for (int32_t c = 0; c < N; ++c) sum[c] += q[c];
        }
      };
      auto remove = [&](int32_t xx) {
        for (int32_t yy = top; yy <= bottom; ++yy) {
          const uint8_t* q = src.data() + size_t(yy) * stride + size_t(xx) * N;
          const size_t i = level[size_t(yy) * w + xx];
          --counts[i];
          uint32_t* sum = &sums[i * 4];
          for (int32_t c = 0; c < N; ++c) sum[c] -= q[c];
          // Losing a pixel of the leading intensity may let another overtake it, so the leader is
          // not corrected here but marked to be found again.
          if (int32_t(i) == best) search = true;
        }
      };
      auto entered = [&](int32_t xx) {
        for (int32_t yy = top; yy <= bottom; ++yy) {
          const int32_t i = level[size_t(yy) * w + xx];
          const uint32_t k = counts[size_t(i)];
          if (k > most || (k == most && i < best)) most = k, best = i;
        }
      };
      // Fills the window for x = 0: columns 0 to after, as far as the picture goes. The loop then
      // slides it on at the end of each pixel.
      for (int32_t xx = 0; xx <= std::min(w - 1, after); ++xx) add(xx);
      for (int32_t x = 0; x < w; ++x) {
        if (search) {
          search = false;
          most = 0;
          best = 255;
          // True for sizes up to 15, whose windows have at most 225 pixels.
          if (area < 256) {
            // Fewer pixels than intensities: look only at those present.
            const int32_t left = std::max(0, x - before), right = std::min(w - 1, x + after);
            for (int32_t xx = left; xx <= right; ++xx) entered(xx);
          } else {
            // Runs downwards and accepts equal counts, so the lowest intensity wins a tie, the
            // same rule that entered applies.
            for (int32_t i = 255; i >= 0; --i)
              if (counts[size_t(i)] >= most) most = counts[size_t(i)], best = i;
          }
        }
        const uint32_t* sum = &sums[size_t(best) * 4];
        const uint32_t k = counts[size_t(best)];
        // The count is never 0, because the window always holds the pixel itself. A single pixel
        // needs no division.
        for (int32_t c = 0; c < N; ++c) out[size_t(x) * N + c] = uint8_t(k == 1 ? sum[c] : sum[c] / k);
        if (x - before >= 0) remove(x - before);
        if (x + 1 + after <= w - 1) {
          add(x + 1 + after);
          // When a new search is due, updating the leader would be wasted. Otherwise its count is
          // read again first, because the entering column may have raised it.
          if (!search) {
            most = counts[size_t(best)];
            entered(x + 1 + after);
          }
        }
      }
      if (!work.Step(y + 1)) return false;
    }
    return true;
  };
  bool done;
  if (n == 1) done = pass(std::integral_constant<int32_t, 1>());
  else if (n == 3) done = pass(std::integral_constant<int32_t, 3>());
  else done = pass(std::integral_constant<int32_t, 4>());
  return done ? work.End() : work.Result();
}

KIT_EXPORT int32_t L_UnsharpMaskBitmap(pBITMAPHANDLE bitmap, int32_t amount, int32_t radius,
                                       int32_t threshold, uint32_t colourType) {
  if (!Valid(bitmap)) return ERROR_NO_BITMAP;
  if (amount < 0 || amount > 1000 || radius < 1 || radius > 1000 || threshold < 0 || threshold > 255)
    return ERROR_INV_PARAMETER;
  int32_t stride = 0;
  const std::vector<uint8_t> src = Snapshot(bitmap, &stride);
  if (src.empty()) return ERROR_NO_MEMORY;
  const int32_t n = Channels(bitmap), w = bitmap->Width, h = bitmap->Height;
  // Window sums, rows first then columns, edges clamped.
  std::vector<uint32_t> horiz;
  try {
    horiz.resize(size_t(stride) * size_t(h));
  } catch (...) {
    return ERROR_NO_MEMORY;
  }
  Work work(bitmap);
  // One unit per row of the first pass and one per column of the second, so progress runs on
  // evenly through both.
  if (!work.Begin(int64_t(h) + w)) return work.Result();
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t c = 0; c < n; ++c) {
      uint32_t sum = 0;
      // The window for x = 0 has 2 * radius + 1 entries; those left of the picture repeat column
      // 0. At the largest radius it sums to 2001 * 255 = 510,255, well within 32 bits.
      for (int32_t k = -radius; k <= radius; ++k) sum += src[size_t(y) * stride + size_t(std::clamp(k, 0, w - 1)) * n + c];
      for (int32_t x = 0; x < w; ++x) {
        horiz[size_t(y) * stride + size_t(x) * n + c] = sum;
        // The sum slides: the entering pixel is added before the leaving one is taken off, so the
        // unsigned value never dips below zero.
        sum += src[size_t(y) * stride + size_t(std::min(x + radius + 1, w - 1)) * n + c];
        sum -= src[size_t(y) * stride + size_t(std::max(x - radius, 0)) * n + c];
      }
    }
    if (!work.Step(y + 1)) return work.Result();
  }
  const uint64_t area = uint64_t(2 * radius + 1) * uint64_t(2 * radius + 1);
  for (int32_t x = 0; x < w; ++x) {
    for (int32_t c = 0; c < n; ++c) {
      uint64_t sum = 0;
      // Adding the row sums down the column gives the total of the full square window without
      // visiting each of its pixels.
      for (int32_t k = -radius; k <= radius; ++k) sum += horiz[size_t(std::clamp(k, 0, h - 1)) * stride + size_t(x) * n + c];
      for (int32_t y = 0; y < h; ++y) {
        const int32_t v = src[size_t(y) * stride + size_t(x) * n + c];
        const int32_t blur = int32_t(sum / area);
        const int32_t diff = v - blur;
        // The detail, value minus blur, is added back in percent: value 120 over blur 100 with
        // amount 50 becomes 130. Differences below the threshold are left alone. Reading only src
        // and horiz keeps results independent of what was already written.
        if (std::abs(diff) >= threshold) Row(bitmap, y)[size_t(x) * n + c] = Clamp(v + diff * amount / 100);
        sum += horiz[size_t(std::min(y + radius + 1, h - 1)) * stride + size_t(x) * n + c];
        sum -= horiz[size_t(std::max(y - radius, 0)) * stride + size_t(x) * n + c];
      }
    }
    if (!work.Step(int64_t(h) + x + 1)) return work.Result();
  }
  return work.End();
}


KIT_EXPORT int32_t L_AccessBitmap(pBITMAPHANDLE bitmap) { return Valid(bitmap) ? SUCCESS : ERROR_NO_BITMAP; }

KIT_EXPORT int32_t L_ReleaseBitmap(pBITMAPHANDLE bitmap) { return Valid(bitmap) ? SUCCESS : ERROR_NO_BITMAP; }

KIT_EXPORT int32_t L_DefaultDithering(uint32_t) { return SUCCESS; }

KIT_EXPORT int32_t L_SetStatusCallBack(STATUSCALLBACK callback, void* user, STATUSCALLBACK* oldCallback,
                                       void** oldUser) {
  // The previous pair is handed out before it is replaced, so a caller can install its own
  // callback and put the old one back. A null callback turns reporting off.
  if (oldCallback) *oldCallback = g_status;
  if (oldUser) *oldUser = g_statusUser;
  g_status = callback;
  g_statusUser = user;
  return SUCCESS;
}

KIT_EXPORT int32_t L_RedirectIO(void* open, void* read, void* write, void* seek, void* close, void* user) {
  // Only a call with all five functions null is accepted; user alone is ignored.
  return open || read || write || seek || close ? ERROR_FEATURE_NOT_SUPPORTED : SUCCESS;
}

KIT_EXPORT int32_t L_GetBitmapRow(pBITMAPHANDLE bitmap, uint8_t* buffer, int32_t row, uint32_t bytes) {
  return L_GetBitmapRowCol(bitmap, buffer, row, 0, bytes);
}

KIT_EXPORT int32_t L_GetBitmapRowCol(pBITMAPHANDLE bitmap, uint8_t* buffer, int32_t row, int32_t column,
                                     uint32_t bytes) {
  if (!Valid(bitmap)) return ERROR_NO_BITMAP;
  if (!buffer || row < 0 || row >= bitmap->Height || column < 0 || column >= bitmap->Width)
    return ERROR_INV_PARAMETER;
  // The request is cut to the pixels left in the row, without line padding. From column 90 of a
  // 24-bit bitmap 100 wide at most 30 bytes are copied, and the count is returned.
  const uint32_t available = uint32_t(bitmap->Width - column) * uint32_t(Channels(bitmap));
  const uint32_t n = std::min(bytes, available);
  std::memcpy(buffer, Row(bitmap, row) + size_t(column) * Channels(bitmap), n);
  return int32_t(n);
}

KIT_EXPORT int32_t L_PutBitmapRow(pBITMAPHANDLE bitmap, const uint8_t* buffer, int32_t row, uint32_t bytes) {
  if (!Valid(bitmap)) return ERROR_NO_BITMAP;
  if (!buffer || row < 0 || row >= bitmap->Height) return ERROR_INV_PARAMETER;
  // Bytes go in raw, in the bitmap's own channel order. A short buffer changes only the start of
  // the row and extra bytes are ignored.
  const uint32_t n = std::min(bytes, uint32_t(bitmap->Width) * uint32_t(Channels(bitmap)));
  std::memcpy(Row(bitmap, row), buffer, n);
  return int32_t(n);
}

KIT_EXPORT int32_t L_GetBitmapColors(pBITMAPHANDLE bitmap, int32_t index, int32_t count, RGBQUAD_KIT* colours) {
  if (!Valid(bitmap)) return ERROR_NO_BITMAP;
  if (bitmap->BitsPerPixel != 8) return ERROR_INV_PARAMETER;  // no palette
  if (!colours || index < 0 || count < 0 || index + int64_t(count) > 256) return ERROR_INV_PARAMETER;
  for (int32_t i = 0; i < count; ++i) {
    // An 8-bit bitmap is gray and stores no palette, so a ramp is made up: index 10 with count 2
    // gives (10, 10, 10) and (11, 11, 11).
    const uint8_t v = uint8_t(index + i);
    colours[i] = RGBQUAD_KIT{v, v, v, 0};
  }
  return SUCCESS;
}

KIT_EXPORT int32_t L_PutBitmapColors(pBITMAPHANDLE bitmap, int32_t, int32_t, RGBQUAD_KIT*) {
  return Valid(bitmap) ? ERROR_FEATURE_NOT_SUPPORTED : ERROR_NO_BITMAP;
}

KIT_EXPORT int32_t L_GrayScaleBitmap(pBITMAPHANDLE bitmap, int32_t bitsPerPixel) {
  if (!Valid(bitmap)) return ERROR_NO_BITMAP;
  // For 8 bits the conversion itself does the weighing, so nothing is left to do.
  if (bitsPerPixel == 8) return L_ColorResBitmap(bitmap, nullptr, sizeof(_BITMAPHANDLE), 8, 0, nullptr, nullptr, 0, nullptr, nullptr);
  if (bitsPerPixel != 24 && bitsPerPixel != 32) return ERROR_INV_PARAMETER;
  if (bitmap->BitsPerPixel != bitsPerPixel) {
    const int32_t r = L_ColorResBitmap(bitmap, nullptr, sizeof(_BITMAPHANDLE), bitsPerPixel, 0, nullptr, nullptr, 0,
                                       nullptr, nullptr);
    if (r != SUCCESS) return r;
  }
  // Read after the conversion, which may have changed the depth.
  const int32_t n = Channels(bitmap);
  for (int32_t y = 0; y < bitmap->Height; ++y) {
    uint8_t* p = Row(bitmap, y);
    for (int32_t x = 0; x < bitmap->Width; ++x, p += n) {
      const Rgb c = Get(bitmap, p);
      const int32_t g = (c.r * 299 + c.g * 587 + c.b * 114 + 500) / 1000;
      Put(bitmap, p, {g, g, g});
    }
  }
  return SUCCESS;
}

KIT_EXPORT int32_t L_PointToBitmap(pBITMAPHANDLE bitmap, int32_t viewPerspective, int32_t* x, int32_t* y) {
  if (!Valid(bitmap)) return ERROR_NO_BITMAP;
  if (!x || !y || (viewPerspective != TOP_LEFT && viewPerspective != BOTTOM_LEFT)) return ERROR_INV_PARAMETER;
  // Only y depends on the perspective: in a height of 100, row 10 becomes 89, and a second call
  // turns it back. The point is not checked against the bitmap.
  if (viewPerspective != bitmap->ViewPerspective) *y = bitmap->Height - 1 - *y;
  return SUCCESS;
}

KIT_EXPORT int32_t L_GetBitmapAlpha(pBITMAPHANDLE bitmap, pBITMAPHANDLE alpha, uint32_t structSize) {
  if (!Valid(bitmap)) return ERROR_NO_BITMAP;
  if (!alpha || structSize != sizeof(_BITMAPHANDLE)) return ERROR_INV_PARAMETER;
  _BITMAPHANDLE out;
  std::memset(&out, 0, sizeof out);
  out.uStructSize = sizeof out;
  out.Order = ORDER_GRAY;
  out.ViewPerspective = TOP_LEFT;
  if (!Allocate(&out, bitmap->Width, bitmap->Height, 8)) return ERROR_NO_MEMORY;
  for (int32_t y = 0; y < bitmap->Height; ++y) {
    const uint8_t* s = Row(bitmap, y);
    uint8_t* d = Row(&out, y);
    // A bitmap without a fourth byte is reported as fully opaque, 255 throughout.
    for (int32_t x = 0; x < bitmap->Width; ++x) d[x] = bitmap->BitsPerPixel == 32 ? s[size_t(x) * 4 + 3] : 255;
  }
  *alpha = out;
  return SUCCESS;
}

KIT_EXPORT int32_t L_SetBitmapAlpha(pBITMAPHANDLE bitmap, pBITMAPHANDLE alpha) {
  if (!Valid(bitmap) || !Valid(alpha)) return ERROR_NO_BITMAP;
  // Sizes must match exactly, as nothing is scaled. The stored row order may differ, since each
  // bitmap is addressed through its own Row.
  if (bitmap->BitsPerPixel != 32 || alpha->BitsPerPixel != 8 || alpha->Width != bitmap->Width ||
      alpha->Height != bitmap->Height)
    return ERROR_INV_PARAMETER;
  for (int32_t y = 0; y < bitmap->Height; ++y) {
    uint8_t* d = Row(bitmap, y);
    const uint8_t* a = Row(alpha, y);
    for (int32_t x = 0; x < bitmap->Width; ++x) d[size_t(x) * 4 + 3] = a[x];
  }
  return SUCCESS;
}

KIT_EXPORT int32_t L_ResizeBitmap(pBITMAPHANDLE source, pBITMAPHANDLE destination, uint32_t flags) {
  if (!Valid(source) || !Valid(destination)) return ERROR_NO_BITMAP;
  // The destination's own size sets the target size, so a bitmap cannot be resized onto itself
  // here.
  if (source == destination) return ERROR_INV_PARAMETER;
  // Scaled straight from the source: no copy of the whole source first.
  if (!Status(0)) return ERROR_USER_ABORT;
  _BITMAPHANDLE copy;
  if (!ScaleOrFail(source, destination->Width, destination->Height, flags, &copy)) return ERROR_NO_MEMORY;
  const int32_t r = SUCCESS;
  Status(100);
  // Equal formats allow whole rows to be copied; otherwise each pixel is converted. The
  // destination keeps its memory and row order, so the copying goes through Row.
  if (copy.Order == destination->Order && copy.BitsPerPixel == destination->BitsPerPixel) {
    const size_t bytes = size_t(copy.Width) * size_t(Channels(&copy));
    for (int32_t y = 0; y < copy.Height; ++y) std::memcpy(Row(destination, y), Row(&copy, y), bytes);
  } else {
    const int32_t sn = Channels(&copy), dn = Channels(destination);
    for (int32_t y = 0; y < copy.Height; ++y) {
      const uint8_t* s = Row(&copy, y);
      uint8_t* d = Row(destination, y);
      for (int32_t x = 0; x < copy.Width; ++x) Put(destination, d + size_t(x) * dn, Get(&copy, s + size_t(x) * sn));
    }
  }
  L_FreeBitmap(&copy);
  return r;
}

KIT_EXPORT int32_t L_DestroyBitmapList(HBITMAPLIST list) {
  if (!list) return ERROR_INV_PARAMETER;
  // Each item's pixels go before the array that holds the records, and the list itself last.
  for (uint32_t i = 0; i < list->count; ++i) L_FreeBitmap(&list->items[i]);
  std::free(list->items);
  std::free(list);
  return SUCCESS;
}

KIT_EXPORT int32_t L_GetBitmapListItem(HBITMAPLIST list, uint32_t index, pBITMAPHANDLE bitmap, uint32_t structSize) {
  if (!list || !bitmap || index >= list->count) return ERROR_INV_PARAMETER;
  // The caller receives its own copy, which stays usable after the list is destroyed and has to be
  // freed separately.
  return L_CopyBitmap(bitmap, &list->items[index], structSize);
}

// ---- Packed device-independent bitmaps ----

namespace {

// Read byte by byte, so p needs no alignment. The last byte is widened first, since shifting a set
// top bit into a signed int would overflow.
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Reads a DIB header and its bits into a new top-down bitmap (24 bits,
// or 8 bits gray when the palette is the gray ramp). `bytes` bounds the
// bits when known (0: trusted, as for a header and bits handed apart).
int32_t FromDib(const uint8_t* h, const uint8_t* bits, uint64_t bytes, pBITMAPHANDLE bitmap) {
  const uint32_t headerSize = Le32(h);
  const int32_t width = int32_t(Le32(h + 4));
  const int32_t rawHeight = int32_t(Le32(h + 8));
  const uint16_t planes = uint16_t(h[12] | h[13] << 8), bpp = uint16_t(h[14] | h[15] << 8);
  const uint32_t compression = Le32(h + 16), used = Le32(h + 32);
  if (headerSize < 40 || planes != 1 || compression != 0 || (bpp != 8 && bpp != 24 && bpp != 32))
    return ERROR_FILE_FORMAT;
  // A negative height marks rows stored top-down. INT32_MIN is refused because it has no positive
  // counterpart to negate to.
  if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN || width > kMaxSide) return ERROR_FILE_FORMAT;
  const int32_t height = rawHeight < 0 ? -rawHeight : rawHeight;
  if (height > kMaxSide) return ERROR_FILE_FORMAT;
  // The readers' bound on a picture: no more pixels than every decoder of
  // the system takes, whatever the bytes behind the header.
  if (uint64_t(width) * uint64_t(height) > kGxMaxPicturePixels) return ERROR_FILE_FORMAT;
  // For 8 bits a count of 0 means the full 256 entries; the deeper formats carry no palette here.
  const uint32_t colours = bpp == 8 ? (used ? used : 256) : 0;
  if (colours > 256) return ERROR_FILE_FORMAT;
  const uint8_t* palette = h + headerSize;
  // Lines are padded to 32 bits: 5 pixels take 8 bytes at 8 bits and 16 bytes at 24.
  const uint64_t line = (uint64_t(bpp) * uint64_t(width) + 31) / 32 * 4;
  // Header, palette and all lines have to fit in the block. The sum is made in 64 bits, so large
  // sides cannot wrap it.
  if (bytes && uint64_t(headerSize) + 4ull * colours + line * uint64_t(height) > bytes) return ERROR_FILE_FORMAT;
  if (!bits) bits = palette + 4 * colours;
  // Gray only if entry i is (i, i, i) throughout, because then an index is already the gray value
  // and can be copied as it is.
  bool gray = bpp == 8;
  for (uint32_t i = 0; gray && i < colours; ++i)
    gray = palette[4 * i] == i && palette[4 * i + 1] == i && palette[4 * i + 2] == i;
  _BITMAPHANDLE out;
  std::memset(&out, 0, sizeof out);
  out.uStructSize = sizeof out;
  out.ViewPerspective = TOP_LEFT;
  out.Order = gray ? ORDER_GRAY : ORDER_BGR;
  if (!Allocate(&out, width, height, gray ? 8 : 24)) return ERROR_NO_MEMORY;
  for (int32_t y = 0; y < height; ++y) {
    // A positive height means that the bottom row is stored first: with 3 rows, shown row 0 is
    // read from stored row 2.
    const uint8_t* s = bits + size_t(rawHeight < 0 ? y : height - 1 - y) * size_t(line);
    uint8_t* d = Row(&out, y);
    for (int32_t x = 0; x < width; ++x) {
      if (gray) {
        d[x] = s[x];
      } else if (bpp == 8) {
        // An index beyond a short palette takes entry 0, which keeps the lookup inside the table.
        // Entries are blue, green, red, matching the BGR result.
        const uint32_t i = s[x] < colours ? s[x] : 0;
        d[size_t(x) * 3] = palette[4 * i], d[size_t(x) * 3 + 1] = palette[4 * i + 1], d[size_t(x) * 3 + 2] = palette[4 * i + 2];
      } else {
        // Both depths store blue, green, red first; the fourth byte of a 32-bit pixel is dropped.
        std::memcpy(d + size_t(x) * 3, s + size_t(x) * (bpp / 8), 3);
      }
    }
  }
  std::memset(bitmap, 0, sizeof *bitmap);
  *bitmap = out;
  return SUCCESS;
}

// A 24-bit BITMAPINFOHEADER DIB of the bitmap, or null.
void* ToDib(const _BITMAPHANDLE* b) {
  const uint64_t line = (uint64_t(b->Width) * 3 + 3) / 4 * 4;
  const uint64_t size = 40 + line * uint64_t(b->Height);
  if (size > kMaxBytes) return nullptr;
  // Zeroed, so the line padding and the header fields not set below, compression among them, are
  // 0. It is a heap block that L_ChangeFromDIB can measure and free.
  auto* dib = static_cast<uint8_t*>(std::calloc(size_t(size), 1));
  if (!dib) return nullptr;
  PutLe32(dib, 40);
  PutLe32(dib + 4, uint32_t(b->Width));
  // A positive height promises bottom-up rows, which the row address further down keeps by
  // counting back from Height - 1.
  PutLe32(dib + 8, uint32_t(b->Height));
  dib[12] = 1;
  dib[14] = 24;
  PutLe32(dib + 20, uint32_t(line * uint64_t(b->Height)));
  PutLe32(dib + 24, 3780);  // 96 dots per inch
  PutLe32(dib + 28, 3780);
  const int32_t n = Channels(b);
  for (int32_t y = 0; y < b->Height; ++y) {
    const uint8_t* s = Row(b, y);
    uint8_t* d = dib + 40 + size_t(b->Height - 1 - y) * size_t(line);
    for (int32_t x = 0; x < b->Width; ++x) {
      // Get sorts out the source's depth and order, so gray and RGB bitmaps also end up as blue,
      // green, red.
      const Rgb c = Get(b, s + size_t(x) * n);
      d[size_t(x) * 3] = uint8_t(c.b), d[size_t(x) * 3 + 1] = uint8_t(c.g), d[size_t(x) * 3 + 2] = uint8_t(c.r);
    }
  }
  return dib;
}

}  // namespace

KIT_EXPORT int32_t L_ConvertFromDIB(pBITMAPHANDLE bitmap, uint32_t structSize, const void* header,
                                    const uint8_t* bits) {
  if (!bitmap || !header || structSize != sizeof(_BITMAPHANDLE)) return ERROR_INV_PARAMETER;
  return FromDib(static_cast<const uint8_t*>(header), bits, 0, bitmap);
}

KIT_EXPORT int32_t L_ChangeFromDIB(pBITMAPHANDLE bitmap, uint32_t structSize, void* dib) {
  if (!dib) return ERROR_INV_PARAMETER;
  int32_t r = ERROR_INV_PARAMETER;
  if (bitmap && structSize == sizeof(_BITMAPHANDLE)) {
    // The block's size is its allocation's; a header that claims more
    // rows than it holds is refused.
    const size_t held = malloc_usable_size(dib);
    r = held < 40 ? ERROR_FILE_FORMAT : FromDib(static_cast<const uint8_t*>(dib), nullptr, held, bitmap);
  }
  // A dib that is not null is released on every path, also when the other arguments were refused,
  // so the caller must not touch it after the call.
  std::free(dib);
  return r;
}

KIT_EXPORT void* L_ConvertToDIB(pBITMAPHANDLE bitmap, uint32_t type) {
  if (!Valid(bitmap) || type > 2) return nullptr;
  return ToDib(bitmap);
}

KIT_EXPORT void* L_ChangeToDIB(pBITMAPHANDLE bitmap, uint32_t type) {
  void* dib = L_ConvertToDIB(bitmap, type);
  // The bitmap is released only once the dib exists; when null is returned it still holds its
  // pixels.
  if (dib) L_FreeBitmap(bitmap);
  return dib;
}

// ---- Regions, colour and effects ----

KIT_EXPORT int32_t L_SetBitmapRgnRect(pBITMAPHANDLE bitmap, void* transform, RECT* rect, uint32_t combine) {
  if (!Valid(bitmap)) return ERROR_NO_BITMAP;
  if (!rect || combine != L_RGN_SET || rect->right <= rect->left || rect->bottom <= rect->top)
    return ERROR_INV_PARAMETER;
  const size_t n = size_t(bitmap->Width) * size_t(bitmap->Height);
  auto* mask = static_cast<uint8_t*>(std::calloc(n, 1));
  if (!mask) return ERROR_NO_MEMORY;
  // The rectangle is cut to the bitmap before the mask is written. One that lies beside it gives
  // x1 below x0, which the length below turns into 0.
  const int32_t y0 = std::max<int32_t>(rect->top, 0), y1 = std::min<int32_t>(rect->bottom, bitmap->Height);
  const int32_t x0 = std::max<int32_t>(rect->left, 0), x1 = std::min<int32_t>(rect->right, bitmap->Width);
  for (int32_t y = y0; y < y1; ++y)
    std::memset(mask + size_t(y) * size_t(bitmap->Width) + size_t(x0), 1, size_t(std::max(0, x1 - x0)));
  DropRegion(bitmap);
  bitmap->Region = mask;
  bitmap->RgnLeft = rect->left, bitmap->RgnTop = rect->top, bitmap->RgnRight = rect->right, bitmap->RgnBottom = rect->bottom;
  return SUCCESS;
}

KIT_EXPORT int32_t L_SetBitmapRgnColor(pBITMAPHANDLE bitmap, COLORREF_KIT colour, uint32_t combine) {
  if (!Valid(bitmap)) return ERROR_NO_BITMAP;
  if (combine != L_RGN_SET) return ERROR_INV_PARAMETER;
  const size_t n = size_t(bitmap->Width) * size_t(bitmap->Height);
  auto* mask = static_cast<uint8_t*>(std::calloc(n, 1));
  if (!mask) return ERROR_NO_MEMORY;
  const int32_t ch = Channels(bitmap);
  const Rgb want{int32_t(colour & 0xff), int32_t((colour >> 8) & 0xff), int32_t((colour >> 16) & 0xff)};
  // The bounds start inside out, so that the first match sets all four. Right and bottom are
  // exclusive: a single match at (5, 7) gives 5, 7, 6, 8.
  int32_t left = bitmap->Width, top = bitmap->Height, right = 0, bottom = 0;
  for (int32_t y = 0; y < bitmap->Height; ++y) {
    const uint8_t* p = Row(bitmap, y);
    for (int32_t x = 0; x < bitmap->Width; ++x, p += ch) {
      const Rgb c = Get(bitmap, p);
      if (c.r != want.r || c.g != want.g || c.b != want.b) continue;
      mask[size_t(y) * size_t(bitmap->Width) + size_t(x)] = 1;
      left = std::min(left, x), top = std::min(top, y), right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
    }
  }
  DropRegion(bitmap);
  bitmap->Region = mask;
  // With no match the bounds stay at the zeros set by DropRegion. The region still exists and
  // selects nothing, which is not the same as having none.
  if (right > left) bitmap->RgnLeft = left, bitmap->RgnTop = top, bitmap->RgnRight = right, bitmap->RgnBottom = bottom;
  return SUCCESS;
}

KIT_EXPORT int32_t L_GetBitmapRgnBounds(pBITMAPHANDLE bitmap, void*, RECT* bounds) {
  if (!Valid(bitmap)) return ERROR_NO_BITMAP;
  if (!bounds) return ERROR_INV_PARAMETER;
  // No region is an error, whereas a region that selects nothing succeeds with an empty rectangle.
  if (!bitmap->Region) return ERROR_NO_REGION;
  int32_t left = bitmap->Width, top = bitmap->Height, right = 0, bottom = 0;
  for (int32_t y = 0; y < bitmap->Height; ++y)
    for (int32_t x = 0; x < bitmap->Width; ++x)
      if (bitmap->Region[size_t(y) * size_t(bitmap->Width) + size_t(x)])
        left = std::min(left, x), top = std::min(top, y), right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
  *bounds = right > left ? RECT{left, top, right, bottom} : RECT{0, 0, 0, 0};
  return SUCCESS;
}

KIT_EXPORT int32_t L_CreateMaskFromBitmapRgn(pBITMAPHANDLE bitmap, pBITMAPHANDLE mask, uint32_t structSize) {
  if (!Valid(bitmap)) return ERROR_NO_BITMAP;
  if (!mask || structSize != sizeof(_BITMAPHANDLE)) return ERROR_INV_PARAMETER;
  // The mask bitmap holds 255 for selected pixels and 0 for the others. A bitmap without a region
  // gives no mask, though effects treat it as fully selected.
  if (!bitmap->Region) return ERROR_NO_REGION;
  _BITMAPHANDLE out;
  std::memset(&out, 0, sizeof out);
  out.uStructSize = sizeof out;
  out.Order = ORDER_GRAY;
  out.ViewPerspective = TOP_LEFT;
  if (!Allocate(&out, bitmap->Width, bitmap->Height, 8)) return ERROR_NO_MEMORY;
  for (int32_t y = 0; y < bitmap->Height; ++y) {
    uint8_t* d = Row(&out, y);
    for (int32_t x = 0; x < bitmap->Width; ++x)
      d[x] = bitmap->Region[size_t(y) * size_t(bitmap->Width) + size_t(x)] ? 255 : 0;
  }
  *mask = out;
  return SUCCESS;
}

KIT_EXPORT int32_t L_GetBitmapHistogram(pBITMAPHANDLE bitmap, uint32_t* histogram, uint32_t entries,
                                        uint32_t channel) {
  if (!Valid(bitmap)) return ERROR_NO_BITMAP;
  if (!histogram || entries != 256 || channel > 3) return ERROR_INV_PARAMETER;
  std::fill(histogram, histogram + 256, 0u);
  const int32_t n = Channels(bitmap);
  int off[3];
  RgbOffsets(bitmap, &off[0], &off[1], &off[2]);
  for (int32_t y = 0; y < bitmap->Height; ++y) {
    const uint8_t* p = Row(bitmap, y);
    for (int32_t x = 0; x < bitmap->Width; ++x, p += n) {
      if (n == 1) {
        ++histogram[p[0]];
      } else if (channel == 0) {
        for (int c = 0; c < 3; ++c) ++histogram[p[off[c]]];
      } else {
        ++histogram[p[off[channel - 1]]];
      }
    }
  }
  return SUCCESS;
}

KIT_EXPORT int32_t L_InvertBitmap(pBITMAPHANDLE bitmap, uint32_t) {
  if (!Valid(bitmap)) return ERROR_NO_BITMAP;
  return EachChannel(bitmap, [](uint8_t v) { return uint8_t(255 - v); });
}

KIT_EXPORT int32_t L_HalfToneBitmap(pBITMAPHANDLE bitmap, uint32_t, int32_t, int32_t) {
  return Valid(bitmap) ? ERROR_FEATURE_NOT_SUPPORTED : ERROR_NO_BITMAP;
}

KIT_EXPORT int32_t L_GaussianFilterBitmap(pBITMAPHANDLE bitmap, int32_t radius, uint32_t) {
  if (!Valid(bitmap)) return ERROR_NO_BITMAP;
  if (radius < 1 || radius > 100) return ERROR_INV_PARAMETER;
  const double sigma = radius / 2.0;
  std::vector<double> weight(size_t(2 * radius + 1));
  double sum = 0;
  // The weights form a bell over 2 * radius + 1 pixels. Radius 2 gives sigma 1 and raw weights of
  // about 0.135, 0.607, 1, 0.607 and 0.135.
  for (int32_t k = -radius; k <= radius; ++k) sum += weight[size_t(k + radius)] = std::exp(-double(k) * k / (2 * sigma * sigma));
  // Scaled to a total of 1, so that an even area keeps its brightness.
  for (double& w : weight) w /= sum;
  int32_t stride = 0;
  std::vector<uint8_t> src = Snapshot(bitmap, &stride);
  if (src.empty()) return ERROR_NO_MEMORY;
  const int32_t n = Channels(bitmap), w = bitmap->Width, h = bitmap->Height;
  std::vector<uint8_t> rows;
  try {
    rows.resize(src.size());
  } catch (...) {
    return ERROR_NO_MEMORY;
  }
  Work work(bitmap);
  // Two passes, across and then down, with one unit per row in each. This gives the
  // two-dimensional blur at 2 * (2 * radius + 1) reads per byte instead of the square.
  if (!work.Begin(2 * int64_t(h))) return work.Result();
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x)
      for (int32_t c = 0; c < n; ++c) {
        double v = 0;
        for (int32_t k = -radius; k <= radius; ++k)
          v += weight[size_t(k + radius)] * src[size_t(y) * stride + size_t(std::clamp(x + k, 0, w - 1)) * n + c];
        // The first pass writes only to rows. It covers every pixel, also outside the region,
        // because the second pass reads them as neighbours.
        rows[size_t(y) * stride + size_t(x) * n + c] = Clamp(std::lround(v));
      }
    if (!work.Step(y + 1)) return work.Result();
  }
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* out = Row(bitmap, y);
    for (int32_t x = 0; x < w; ++x) {
      // The region limits what is written, not what is read, so the blur at its border still takes
      // in colours from outside.
      if (!InRegion(bitmap, x, y)) continue;
      for (int32_t c = 0; c < n; ++c) {
        double v = 0;
        for (int32_t k = -radius; k <= radius; ++k)
          v += weight[size_t(k + radius)] * rows[size_t(std::clamp(y + k, 0, h - 1)) * stride + size_t(x) * n + c];
        out[size_t(x) * n + c] = Clamp(std::lround(v));
      }
    }
    if (!work.Step(int64_t(h) + y + 1)) return work.Result();
  }
  return work.End();
}

}  // extern "C"
