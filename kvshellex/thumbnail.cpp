// Reading the thumbnail a saved document carries: the document container's
// head and directory, then the first entry that holds a picture, type 32
// (a zlib-packed DIB behind its two sizes; 32-bit pixels carry alpha) or
// type 25 (the DIB itself). Every count, size and offset is checked against
// the bytes present and the limits before it is used.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
      void* dib = std::malloc(unpacked);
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

bool shxDibToRgba(const void* dib, size_t size, int32_t kind, int32_t* width, int32_t* height,
                  std::vector<uint8_t>* rgba) {
  if (!shxCheckDib(dib, size, nullptr)) return false;
  const auto* h = static_cast<const uint8_t*>(dib);
  const int32_t w = I32(h + 4), ht = I32(h + 8);
  const uint16_t bits = U16(h + 14);
  const uint32_t used = U32(h + 32);
  const uint32_t colours = used ? used : bits < 16 ? (1u << bits) : 0;
  const uint8_t* table = h + U32(h);
  const uint8_t* pixels = h + gxGetDIBHeaderSize(dib);
  const size_t row = ((size_t{bits} * static_cast<uint32_t>(w) + 31) / 32) * 4;
  rgba->assign(static_cast<size_t>(w) * static_cast<size_t>(ht) * 4, 0);
  for (int32_t y = 0; y < ht; ++y) {
    const uint8_t* in = pixels + static_cast<size_t>(ht - 1 - y) * row;
    uint8_t* out = rgba->data() + static_cast<size_t>(y) * static_cast<size_t>(w) * 4;
    for (int32_t x = 0; x < w; ++x, out += 4) {
      uint8_t b = 0, g = 0, r = 0, a = 255;
      if (bits >= 24) {
        const uint8_t* p = in + static_cast<size_t>(x) * (bits / 8);
        b = p[0];
        g = p[1];
        r = p[2];
        if (bits == 32 && kind == SHX_KIND_ALPHA) a = p[3];
      } else {
        const uint32_t perByte = 8u / bits;
        const uint8_t byte = in[static_cast<uint32_t>(x) / perByte];
        const uint32_t shift = 8 - bits * (static_cast<uint32_t>(x) % perByte + 1);
        const uint32_t index = (byte >> shift) & ((1u << bits) - 1);
        // An index past a short colour table is black.
        if (index < colours) {
          b = table[4 * index];
          g = table[4 * index + 1];
          r = table[4 * index + 2];
        }
      }
      out[0] = r;
      out[1] = g;
      out[2] = b;
      out[3] = a;
    }
  }
  *width = w;
  *height = ht;
  return true;
}

void shxScaleToFit(const std::vector<uint8_t>& rgba, int32_t width, int32_t height, int32_t box,
                   std::vector<uint8_t>* out, int32_t* outWidth, int32_t* outHeight) {
  int32_t ow = width, oh = height;
  if (box > 0 && (width > box || height > box)) {
    if (width >= height) {
      ow = box;
      oh = std::max<int32_t>(1, static_cast<int32_t>((int64_t{height} * box + width / 2) / width));
    } else {
      oh = box;
      ow = std::max<int32_t>(1, static_cast<int32_t>((int64_t{width} * box + height / 2) / height));
    }
  }
  *outWidth = ow;
  *outHeight = oh;
  out->assign(static_cast<size_t>(ow) * static_cast<size_t>(oh) * 4, 0);
  // Area averaging in fixed point: output pixel (x, y) covers the source
  // span [x * width / ow, (x + 1) * width / ow), weighted by coverage, the
  // colours weighted by alpha.
  const int64_t sx = width, sy = height;
  for (int32_t y = 0; y < oh; ++y) {
    const int64_t y0 = y * sy, y1 = (y + 1) * sy;  // in units of 1/oh source pixel
    for (int32_t x = 0; x < ow; ++x) {
      const int64_t x0 = x * sx, x1 = (x + 1) * sx;
      int64_t acc[4] = {0, 0, 0, 0}, weight = 0;
      for (int64_t py = y0 / oh; py < height && py * oh < y1; ++py) {
        const int64_t wy = std::min(y1, (py + 1) * oh) - std::max(y0, py * oh);
        if (wy <= 0) continue;
        const uint8_t* line = rgba.data() + static_cast<size_t>(py) * static_cast<size_t>(width) * 4;
        for (int64_t px = x0 / ow; px < width && px * ow < x1; ++px) {
          const int64_t wx = std::min(x1, (px + 1) * ow) - std::max(x0, px * ow);
          if (wx <= 0) continue;
          const int64_t wgt = wx * wy;
          const uint8_t* p = line + px * 4;
          acc[0] += int64_t{p[0]} * p[3] * wgt;
          acc[1] += int64_t{p[1]} * p[3] * wgt;
          acc[2] += int64_t{p[2]} * p[3] * wgt;
          acc[3] += int64_t{p[3]} * wgt;
          weight += wgt;
        }
      }
      uint8_t* o = out->data() + (static_cast<size_t>(y) * static_cast<size_t>(ow) + static_cast<size_t>(x)) * 4;
      if (weight && acc[3]) {
        for (int c = 0; c < 3; ++c) o[c] = static_cast<uint8_t>((acc[c] + acc[3] / 2) / acc[3]);
        o[3] = static_cast<uint8_t>((acc[3] + weight / 2) / weight);
      }
    }
  }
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
