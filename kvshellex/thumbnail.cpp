// Reading the thumbnail a saved document carries: the document container's
// head and directory, then the first entry that holds a picture, type 32
// (a zlib-packed DIB behind its two sizes; 32-bit pixels carry alpha) or
// type 25 (the DIB itself). Every count, size and offset is checked against
// the bytes present and the limits before it is used.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "gxmemman/compress.h"
#include "kvos/fileio.h"
#include "kvshellex/shellex.h"

namespace {

constexpr uint32_t kMagic = 0xFF004342;

uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }

// A source of document bytes: read n bytes at an offset, whole or not at
// all, and the size present.
struct Source {
  uint64_t size = 0;
  std::function<bool(uint64_t, void*, size_t)> read;
};

// The memory a picture is unpacked into. A large one is offered to the
// kernel for huge pages: each of its pages is touched once, and the first
// touch of every 4 KB page is a fault that costs more than the unpacking
// on a virtual machine. A refused offer leaves ordinary pages.
void* PictureMemory(size_t n) {
  constexpr size_t kHuge = size_t{2} << 20;
  if (n < kHuge) return std::malloc(n);
  const size_t rounded = (n + kHuge - 1) / kHuge * kHuge;
  void* p = std::aligned_alloc(kHuge, rounded);
  if (p) ::madvise(p, rounded, MADV_HUGEPAGE);
  return p;
}

void* Fail(ShxError* e, const std::string& why) {
  if (e) e->why = why;
  return nullptr;
}

void* ReadFrom(const Source& src, int32_t* kind, ShxError* error) {
  *kind = SHX_KIND_NONE;
  uint8_t head[24];
  if (src.size < 24 || !src.read(0, head, 24)) return Fail(error, "not a label document (too short)");
  if (U32(head) != kMagic) return Fail(error, "not a label document");
  if (U16(head + 6) != 18) return Fail(error, "not a label document (a container of another kind)");
  if (U16(head + 10) < 8) return Fail(error, "a document of a version too old to carry a thumbnail");
  const uint32_t count = U16(head + 16);
  if (24 + 8ull * count > src.size) return Fail(error, "damaged document: the directory runs past the end");
  std::vector<uint8_t> dir(8u * count);
  if (count && !src.read(24, dir.data(), dir.size())) return Fail(error, "the directory cannot be read");
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* d = dir.data() + 8u * i;
    const uint16_t type = U16(d), length = U16(d + 2);
    const uint32_t offset = U32(d + 4);
    if (type == 25) {
      if (length == 0 || offset + uint64_t{length} > src.size)
        return Fail(error, "damaged document: the thumbnail runs past the end");
      void* dib = std::malloc(length);
      if (!dib) return Fail(error, "out of memory");
      std::string why;
      if (!src.read(offset, dib, length) || !shxCheckDib(dib, length, &why)) {
        std::free(dib);
        return Fail(error, "damaged thumbnail: " + (why.empty() ? std::string("cannot be read") : why));
      }
      *kind = SHX_KIND_PLAIN;
      return dib;
    }
    if (type == 32 && length == 8) {
      uint8_t sizes[8];
      if (offset + 8ull > src.size || !src.read(offset, sizes, 8))
        return Fail(error, "damaged document: the thumbnail runs past the end");
      const uint32_t unpacked = U32(sizes), packed = U32(sizes + 4);
      if (unpacked == 0 || unpacked > kShxMaxDibBytes) return Fail(error, "damaged thumbnail: size out of range");
      if (packed == 0 || offset + 8ull + packed > src.size)
        return Fail(error, "damaged document: the thumbnail runs past the end");
      std::vector<uint8_t> in(packed);
      if (!src.read(offset + 8ull, in.data(), packed)) return Fail(error, "the thumbnail cannot be read");
      void* dib = PictureMemory(unpacked);
      if (!dib) return Fail(error, "out of memory");
      uint32_t produced = unpacked;
      std::string why;
      if (!gxDeCompressMem(in.data(), packed, dib, &produced) || produced != unpacked ||
          !shxCheckDib(dib, unpacked, &why)) {
        std::free(dib);
        return Fail(error, "damaged thumbnail: " + (why.empty() ? std::string("it does not unpack") : why));
      }
      *kind = SHX_KIND_ALPHA;
      return dib;
    }
  }
  return Fail(error, "the document carries no thumbnail");
}

bool ReadAt(int fd, uint64_t offset, void* buf, size_t n) {
  auto* p = static_cast<char*>(buf);
  while (n) {
    const ssize_t r = ::pread(fd, p, n, static_cast<off_t>(offset));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
    offset += static_cast<uint64_t>(r);
  }
  return true;
}

}  // namespace

bool shxCheckDib(const void* data, size_t size, std::string* why) {
  const auto* h = static_cast<const uint8_t*>(data);
  auto refuse = [&](const char* w) {
    if (why) *why = w;
    return false;
  };
  if (size < 40) return refuse("the picture header is cut short");
  const uint32_t headerSize = U32(h);
  if (headerSize < 40 || headerSize > size) return refuse("the picture header does not fit");
  const int32_t width = I32(h + 4), height = I32(h + 8);
  const uint16_t bits = U16(h + 14);
  const uint32_t compression = U32(h + 16), used = U32(h + 32);
  if (width <= 0 || height <= 0 || width > kShxMaxSide || height > kShxMaxSide)
    return refuse("the picture's sides are out of range");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
    return refuse("the picture's bit count is not supported");
  if (compression != 0) return refuse("the picture is compressed");
  if (bits <= 8 && used > (1u << bits)) return refuse("the colour table is too long");
  if (bits > 8 && used > 256) return refuse("the colour table is too long");
  const uint64_t table = 4ull * (used ? used : bits < 16 ? (1u << bits) : 0);
  const uint64_t row = ((uint64_t{bits} * static_cast<uint32_t>(width) + 31) / 32) * 4;
  if (headerSize + table + row * static_cast<uint32_t>(height) > size) return refuse("the pixel rows run past the end");
  return true;
}

void* shxReadThumbnail(const std::string& path, int32_t* kind, ShxError* error) {
  *kind = SHX_KIND_NONE;
  const int fd = kvos::OpenRegularFile(path, O_RDONLY);
  if (fd < 0) return Fail(error, std::string("cannot open it: ") + std::strerror(errno));
  struct stat st;
  Source src;
  if (::fstat(fd, &st) == 0) src.size = static_cast<uint64_t>(st.st_size);
  src.read = [fd](uint64_t at, void* buf, size_t n) { return ReadAt(fd, at, buf, n); };
  void* dib = ReadFrom(src, kind, error);
  ::close(fd);
  return dib;
}

void* shxReadThumbnailMem(const void* data, size_t size, int32_t* kind, ShxError* error) {
  Source src;
  src.size = data ? size : 0;
  src.read = [data, size](uint64_t at, void* buf, size_t n) {
    if (at > size || n > size - at) return false;
    std::memcpy(buf, static_cast<const uint8_t*>(data) + at, n);
    return true;
  };
  return ReadFrom(src, kind, error);
}

namespace {

// A DIB shxCheckDib accepted, read a row at a time as RGBA.
struct DibRows {
  int32_t width = 0, height = 0, kind = SHX_KIND_NONE;
  uint16_t bits = 0;
  uint32_t colours = 0;
  const uint8_t* table = nullptr;
  const uint8_t* pixels = nullptr;
  size_t stride = 0;

  DibRows(const void* dib, int32_t k) : kind(k) {
    const auto* h = static_cast<const uint8_t*>(dib);
    width = I32(h + 4);
    height = I32(h + 8);
    bits = U16(h + 14);
    const uint32_t used = U32(h + 32);
    colours = used ? used : bits < 16 ? (1u << bits) : 0;
    table = h + U32(h);
    pixels = h + gxGetDIBHeaderSize(dib);
    stride = ((size_t{bits} * static_cast<uint32_t>(width) + 31) / 32) * 4;
  }

  // Row y counted from the top (the DIB stores its rows bottom-up) into
  // out, width * 4 bytes.
  void Row(int32_t y, uint8_t* out) const {
    const uint8_t* in = pixels + static_cast<size_t>(height - 1 - y) * stride;
    if (bits == 24) {
      // Four bytes read at a time but the last pixel's, which may end the DIB.
      static_assert(std::endian::native == std::endian::little);
      int32_t x = 0;
      for (; x + 1 < width; ++x, out += 4, in += 3) {
        uint32_t v;
        std::memcpy(&v, in, 4);  // b g r (next)
        v = (__builtin_bswap32(v) >> 8) | 0xFF000000u;
        std::memcpy(out, &v, 4);  // r g b 255
      }
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      out[3] = 255;
      return;
    }
    if (bits == 32) {
      const bool alpha = kind == SHX_KIND_ALPHA;
      for (int32_t x = 0; x < width; ++x, out += 4, in += 4) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out[3] = alpha ? in[3] : 255;
      }
      return;
    }
    const uint32_t perByte = 8u / bits;
    for (int32_t x = 0; x < width; ++x, out += 4) {
      uint8_t b = 0, g = 0, r = 0;
      const uint8_t byte = in[static_cast<uint32_t>(x) / perByte];
      const uint32_t shift = 8 - bits * (static_cast<uint32_t>(x) % perByte + 1);
      const uint32_t index = (byte >> shift) & ((1u << bits) - 1);
      // An index past a short colour table is black.
      if (index < colours) {
        b = table[4 * index];
        g = table[4 * index + 1];
        r = table[4 * index + 2];
      }
      out[0] = r;
      out[1] = g;
      out[2] = b;
      out[3] = 255;
    }
  }
};

}  // namespace

bool shxDibToRgba(const void* dib, size_t size, int32_t kind, int32_t* width, int32_t* height,
                  std::vector<uint8_t>* rgba) {
  if (!shxCheckDib(dib, size, nullptr)) return false;
  const DibRows rows(dib, kind);
  const size_t line = static_cast<size_t>(rows.width) * 4;
  rgba->resize(line * static_cast<size_t>(rows.height));
  for (int32_t y = 0; y < rows.height; ++y) rows.Row(y, rgba->data() + static_cast<size_t>(y) * line);
  *width = rows.width;
  *height = rows.height;
  return true;
}

namespace {

// The source pixels an output pixel covers along one side, with their
// coverage: output pixel i of n covers [i * src / n, (i + 1) * src / n),
// counted in units of 1/n source pixel. Output pixel i covers the
// consecutive source pixels from first[i], with the coverages
// weight[at[i]] .. weight[at[i + 1] - 1]; total[i] is their sum.
struct Taps {
  std::vector<int32_t> first;
  std::vector<int32_t> at;
  std::vector<int32_t> weight;
  std::vector<int64_t> total;
};

Taps SpansOf(int32_t src, int32_t n) {
  Taps t;
  t.first.reserve(static_cast<size_t>(n));
  t.at.reserve(static_cast<size_t>(n) + 1);
  t.total.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    t.at.push_back(static_cast<int32_t>(t.weight.size()));
    const int64_t a0 = int64_t{i} * src, a1 = (int64_t{i} + 1) * src;
    int64_t sum = 0, from = -1;
    for (int64_t p = a0 / n; p < src && p * n < a1; ++p) {
      const int64_t w = std::min(a1, (p + 1) * n) - std::max(a0, p * n);
      if (w <= 0) continue;
      if (from < 0) from = p;
      t.weight.push_back(static_cast<int32_t>(w));  // at most n
      sum += w;
    }
    t.first.push_back(static_cast<int32_t>(from < 0 ? 0 : from));
    t.total.push_back(sum);
  }
  t.at.push_back(static_cast<int32_t>(t.weight.size()));
  return t;
}

// The sides of a picture fitted into box x box, its proportions kept and
// never larger than it is.
void FitSides(int32_t width, int32_t height, int32_t box, int32_t* ow, int32_t* oh) {
  *ow = width;
  *oh = height;
  if (box > 0 && (width > box || height > box)) {
    if (width >= height) {
      *ow = box;
      *oh = std::max<int32_t>(1, static_cast<int32_t>((int64_t{height} * box + width / 2) / width));
    } else {
      *oh = box;
      *ow = std::max<int32_t>(1, static_cast<int32_t>((int64_t{width} * box + height / 2) / height));
    }
  }
}

// Area averaging in exact integers, the colours weighted by alpha: an
// output pixel sums colour * alpha * (horizontal * vertical coverage) over
// the source pixels it covers. The sum is taken a side at a time (each
// source row summed across an output pixel's columns, then those row sums
// weighted down the rows), which gives the same integers as taking every
// pixel's product alone. row(y) gives source row y as RGBA, top-down.
template <typename RowOf>
void AreaAverage(int32_t width, int32_t height, int32_t ow, int32_t oh, RowOf row, std::vector<uint8_t>* out) {
  out->assign(static_cast<size_t>(ow) * static_cast<size_t>(oh) * 4, 0);
  const Taps xs = SpansOf(width, ow), ys = SpansOf(height, oh);
  const size_t rowItems = static_cast<size_t>(ow) * 4;
  std::vector<int64_t> across(rowItems), acc(rowItems);
  for (int32_t y = 0; y < oh; ++y) {
    std::fill(acc.begin(), acc.end(), 0);
    const int32_t* wys = ys.weight.data() + ys.at[static_cast<size_t>(y)];
    const int32_t nys = ys.at[static_cast<size_t>(y) + 1] - ys.at[static_cast<size_t>(y)];
    for (int32_t ty = 0; ty < nys; ++ty) {
      const int64_t wy = wys[ty];
      const uint8_t* line = row(ys.first[static_cast<size_t>(y)] + ty);
      int64_t* s = across.data();
      for (int32_t x = 0; x < ow; ++x, s += 4) {
        const int32_t* wxs = xs.weight.data() + xs.at[static_cast<size_t>(x)];
        const int32_t nxs = xs.at[static_cast<size_t>(x) + 1] - xs.at[static_cast<size_t>(x)];
        const uint8_t* p = line + static_cast<size_t>(xs.first[static_cast<size_t>(x)]) * 4;
        int64_t r = 0, g = 0, b = 0, a = 0;
        for (int32_t tx = 0; tx < nxs; ++tx, p += 4) {
          const int64_t wa = int64_t{p[3]} * wxs[tx];
          r += p[0] * wa;
          g += p[1] * wa;
          b += p[2] * wa;
          a += wa;
        }
        s[0] = r;
        s[1] = g;
        s[2] = b;
        s[3] = a;
      }
      for (size_t i = 0; i < rowItems; ++i) acc[i] += across[i] * wy;
    }
    uint8_t* o = out->data() + static_cast<size_t>(y) * rowItems;
    for (int32_t x = 0; x < ow; ++x, o += 4) {
      const int64_t* s = acc.data() + static_cast<size_t>(x) * 4;
      const int64_t weight = xs.total[static_cast<size_t>(x)] * ys.total[static_cast<size_t>(y)];
      if (weight && s[3]) {
        for (int c = 0; c < 3; ++c) o[c] = static_cast<uint8_t>((s[c] + s[3] / 2) / s[3]);
        o[3] = static_cast<uint8_t>((s[3] + weight / 2) / weight);
      }
    }
  }
}

}  // namespace

void shxScaleToFit(const std::vector<uint8_t>& rgba, int32_t width, int32_t height, int32_t box,
                   std::vector<uint8_t>* out, int32_t* outWidth, int32_t* outHeight) {
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    out->clear();
    *outWidth = 0;
    *outHeight = 0;
    return;
  }
  FitSides(width, height, box, outWidth, outHeight);
  const size_t line = static_cast<size_t>(width) * 4;
  AreaAverage(width, height, *outWidth, *outHeight, [&](int32_t y) { return rgba.data() + static_cast<size_t>(y) * line; },
              out);
}

bool shxDibScaleToFit(const void* dib, size_t size, int32_t kind, int32_t box, std::vector<uint8_t>* out,
                      int32_t* outWidth, int32_t* outHeight) {
  if (!shxCheckDib(dib, size, nullptr)) return false;
  const DibRows rows(dib, kind);
  FitSides(rows.width, rows.height, box, outWidth, outHeight);
  // One source row at a time; a row two output rows share is kept.
  std::vector<uint8_t> line(static_cast<size_t>(rows.width) * 4);
  int32_t held = -1;
  AreaAverage(rows.width, rows.height, *outWidth, *outHeight,
              [&](int32_t y) {
                if (y != held) rows.Row(y, line.data());
                held = y;
                return line.data();
              },
              out);
  return true;
}

ShxRect shxPreviewRect(int32_t bw, int32_t bh, const ShxRect& pane) {
  const int32_t w = pane.right - pane.left, h = pane.bottom - pane.top;
  if (bw <= 0 || bh <= 0 || w <= 0 || h <= 0) return ShxRect{pane.left, pane.top, pane.left, pane.top};
  int64_t tw = w, th = int64_t{bh} * w / bw;
  if (th > h) {
    th = h;
    tw = int64_t{bw} * h / bh;
  }
  const int32_t x = pane.left + (w - static_cast<int32_t>(tw)) / 2, y = pane.top + (h - static_cast<int32_t>(th)) / 2;
  return ShxRect{x, y, x + static_cast<int32_t>(tw), y + static_cast<int32_t>(th)};
}

void shxPaintPreview(const std::vector<uint8_t>& rgba, int32_t width, int32_t height, int32_t kind,
                     int32_t paneWidth, int32_t paneHeight, std::vector<uint8_t>* out) {
  out->assign(static_cast<size_t>(paneWidth) * static_cast<size_t>(paneHeight) * 4, 255);  // the window colour
  if (rgba.empty() || width <= 0 || height <= 0) return;
  const ShxRect target = shxPreviewRect(width, height, ShxRect{0, 0, paneWidth, paneHeight});
  const int32_t tw = target.right - target.left, th = target.bottom - target.top;
  if (tw <= 0 || th <= 0) return;
  // Stretched into the target: each target pixel takes the source pixel
  // at its centre; a picture with alpha is blended over the window colour.
  for (int32_t y = 0; y < th; ++y) {
    const int64_t sy = (int64_t{y} * 2 + 1) * height / (int64_t{th} * 2);
    for (int32_t x = 0; x < tw; ++x) {
      const int64_t sx = (int64_t{x} * 2 + 1) * width / (int64_t{tw} * 2);
      const uint8_t* s = rgba.data() + (static_cast<size_t>(sy) * static_cast<size_t>(width) + static_cast<size_t>(sx)) * 4;
      uint8_t* d = out->data() +
                   (static_cast<size_t>(target.top + y) * static_cast<size_t>(paneWidth) + static_cast<size_t>(target.left + x)) * 4;
      const uint32_t a = kind == SHX_KIND_ALPHA ? s[3] : 255;
      for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>((s[c] * a + 255 * (255 - a) + 127) / 255);
      d[3] = 255;
    }
  }
}

// ---- The handler ----

CHandler::~CHandler() { Drop(); }

void CHandler::Drop() {
  gxFreeDIB(thumbnail_);
  thumbnail_ = nullptr;
  kind_ = SHX_KIND_NONE;
}

void CHandler::InitializeWithFile(const std::string& path) {
  Drop();
  stream_.clear();
  hasStream_ = false;
  // The handler keeps at most 511 characters of a path, as the desktop's
  // buffer does; a longer one names nothing it can open.
  path_ = path.size() <= 511 ? path : std::string();
}

void CHandler::InitializeWithStream(std::vector<uint8_t> bytes) {
  Drop();
  stream_ = std::move(bytes);
  hasStream_ = true;
  path_.clear();
}

bool CHandler::GetThumbnail(std::vector<uint8_t>* rgba, int32_t* width, int32_t* height, int32_t* kind,
                            ShxError* error) {
  if (!thumbnail_) {
    thumbnail_ = hasStream_ ? shxReadThumbnailMem(stream_.data(), stream_.size(), &kind_, error)
                            : shxReadThumbnail(path_, &kind_, error);
    if (!thumbnail_) return false;
  }
  *kind = kind_;
  return shxDibToRgba(thumbnail_, gxGetDIBSize(thumbnail_), kind_, width, height, rgba);
}

bool CHandler::GetThumbnailFitted(int32_t box, std::vector<uint8_t>* rgba, int32_t* width, int32_t* height,
                                  int32_t* kind, ShxError* error) {
  if (!thumbnail_) {
    thumbnail_ = hasStream_ ? shxReadThumbnailMem(stream_.data(), stream_.size(), &kind_, error)
                            : shxReadThumbnail(path_, &kind_, error);
    if (!thumbnail_) return false;
  }
  *kind = kind_;
  return shxDibScaleToFit(thumbnail_, gxGetDIBSize(thumbnail_), kind_, box, rgba, width, height);
}
