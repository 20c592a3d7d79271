// Image files (PNG through libpng, JPEG through libjpeg, BMP written here)
// and the PDF writer over cairo's PDF surface.
#include "gxwin/imagefile.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <jpeglib.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "gdi_internal.h"
#include "gxwin/print.h"
#include "kvos/fileio.h"
#include "printer_internal.h"
#include "kvos/utf.h"

using namespace kvgdi;

namespace {

constexpr int32_t kMaxSide = 32767;

// A file written beside its target and moved into place at the end (the
// printer family's output files: a link, a file that is no regular file or
// is read only is never replaced, and a killed run's temporary file is
// removed by the next write of the same target). A failure keeps its cause
// for gxPrinterLastError.
struct TempBeside {
  std::string target, temp;
  FILE* file = nullptr;
  int fd = -1;  // the file's descriptor (the stream's own)
  bool Open(const std::string& path) {
    target = path;
    std::string why;
    if (const int32_t code = CheckOutputTarget(path, &why)) {
      SetPrintError(code, why);
      return false;
    }
    IgnoreFileSizeSignal();
    RemoveStaleOutputTemps(path);
    kvos::TakeWriteError();  // a cause left from another file is not this one's
    int error = 0;
    fd = MakeOutputTemp(path, &temp, &error);
    if (fd < 0) {
      SetPrintError(WriteErrorCode(error, path, &why), why);
      return false;
    }
    file = kvos::OpenWriteStream(fd, "wb");
    if (!file) {
      close(fd);
      unlink(temp.c_str());
      temp.clear();
      SetPrintError(GX_PRINT_ERR_WRITE, path + " could not be written");
      return false;
    }
    return true;
  }
  // Closes the file and moves it into place when ok; removes it otherwise.
  bool Finish(bool ok) {
    if (file) {
      // A write that failed left its cause in errno (a full disk, the file
      // size limit); else the flush and sync may fail for one.
      int error = 0;
      if (!ok && ferror(file)) {
        error = kvos::TakeWriteError();
        if (!error) error = errno;
      }
      if (ok) {
        errno = 0;
        ok = fflush(file) == 0 && fsync(fd) == 0;
        error = ok ? 0 : errno;
      }
      // Still open (and locked) while it takes the target's place.
      const bool written = ok;
      if (ok) ok = CommitOutput(temp, target);
      if (ok) temp.clear();
      fclose(file);
      file = nullptr;
      std::string why;
      if (error) SetPrintError(WriteErrorCode(error, target, &why), why);
      else if (written && !ok) SetPrintError(GX_PRINT_ERR_WRITE, target + " could not be put in place");
    }
    if (!ok && !temp.empty()) unlink(temp.c_str());
    temp.clear();
    if (ok) SetPrintError(GX_PRINT_OK, std::string());
    return ok;
  }
  ~TempBeside() { Finish(false); }
};

bool PutLE16(FILE* f, uint32_t v) {
  const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
  return fwrite(b, 1, 2, f) == 2;
}
bool PutLE32(FILE* f, uint32_t v) {
  const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
  return fwrite(b, 1, 4, f) == 4;
}

// An opaque pixel's channels: a pixel with transparency is laid over
// white.
void Opaque(uint32_t p, bool mask, unsigned char* rgb) {
  const uint32_t a = mask ? p >> 24 : 255;
  for (int c = 0; c < 3; ++c) {
    const uint32_t v = (p >> (16 - 8 * c)) & 0xFF;
    rgb[c] = static_cast<unsigned char>((v * a + 255 * (255 - a) + 127) / 255);
  }
}

// The rows a writer takes: width x height pixels, 0xAARRGGBB with straight
// alpha, each row asked for into a buffer of the width. mask: the alpha is
// a transparency mask to keep where the file type can hold it.
struct RowSource {
  int32_t width = 0, height = 0;
  bool mask = false;
  const void* data = nullptr;
  // Fills row y (0 at the top) into out; the pointer to read the row from
  // (out, or the pixels themselves when they are already in that form).
  const uint32_t* (*row)(const RowSource& source, int32_t y, uint32_t* out) = nullptr;
  const uint32_t* Row(int32_t y, uint32_t* out) const { return row(*this, y, out); }
};

const uint32_t* ImageRow(const RowSource& source, int32_t y, uint32_t*) {
  return static_cast<const GXIMG*>(source.data)->pixels.data() + static_cast<size_t>(y) * source.width;
}

RowSource ImageRows(const GXIMG* img) {
  RowSource s;
  s.width = img->width;
  s.height = img->height;
  s.mask = img->mask != 0;
  s.data = img;
  s.row = ImageRow;
  return s;
}

bool WriteBmp(FILE* f, const RowSource* img, int32_t dpi) {
  const uint32_t rowBytes = (static_cast<uint32_t>(img->width) * 3 + 3) & ~3u;
  const uint64_t imageBytes = static_cast<uint64_t>(rowBytes) * static_cast<uint32_t>(img->height);
  if (imageBytes + 54 > 0xFFFFFFFFu) return false;
  const uint32_t ppm = static_cast<uint32_t>(static_cast<int64_t>(dpi) * 10000 / 254);
  // File header (14 bytes), then the 40-byte information header.
  bool ok = fwrite("BM", 1, 2, f) == 2 && PutLE32(f, static_cast<uint32_t>(imageBytes + 54)) && PutLE16(f, 0) &&
            PutLE16(f, 0) && PutLE32(f, 54);
  ok = ok && PutLE32(f, 40) && PutLE32(f, static_cast<uint32_t>(img->width)) &&
       PutLE32(f, static_cast<uint32_t>(img->height)) && PutLE16(f, 1) && PutLE16(f, 24) && PutLE32(f, 0) &&
       PutLE32(f, static_cast<uint32_t>(imageBytes)) && PutLE32(f, ppm) && PutLE32(f, ppm) && PutLE32(f, 0) &&
       PutLE32(f, 0);
  std::vector<unsigned char> row(rowBytes, 0);
  std::vector<uint32_t> pixels(static_cast<size_t>(img->width));
  for (int32_t y = img->height - 1; ok && y >= 0; --y) {
    const uint32_t* src = img->Row(y, pixels.data());
    for (int32_t x = 0; x < img->width; ++x) {
      unsigned char rgb[3];
      Opaque(src[x], img->mask, rgb);
      row[x * 3] = rgb[2];
      row[x * 3 + 1] = rgb[1];
      row[x * 3 + 2] = rgb[0];
    }
    ok = fwrite(row.data(), 1, rowBytes, f) == rowBytes;
  }
  return ok;
}

bool WritePng(FILE* f, const RowSource* img, int32_t dpi) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(png ? &png : nullptr, nullptr);
    return false;
  }
  const bool alpha = img->mask;
  const size_t channels = alpha ? 4 : 3;
  std::vector<unsigned char> row(static_cast<size_t>(img->width) * channels);
  std::vector<uint32_t> pixels(static_cast<size_t>(img->width));
  bool ok = false;
  if (!setjmp(png_jmpbuf(png))) {
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(img->width), static_cast<png_uint_32>(img->height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    const png_uint_32 ppm = static_cast<png_uint_32>((static_cast<int64_t>(dpi) * 10000 + 127) / 254);
    png_set_pHYs(png, info, ppm, ppm, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    for (int32_t y = 0; y < img->height; ++y) {
      const uint32_t* src = img->Row(y, pixels.data());
      for (int32_t x = 0; x < img->width; ++x) {
        unsigned char* d = row.data() + x * channels;
        d[0] = static_cast<unsigned char>(src[x] >> 16);
        d[1] = static_cast<unsigned char>(src[x] >> 8);
        d[2] = static_cast<unsigned char>(src[x]);
        if (alpha) d[3] = static_cast<unsigned char>(src[x] >> 24);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  return ok;
}

struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

void JpegFail(j_common_ptr info) { longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

bool WriteJpeg(FILE* f, const RowSource* img, int32_t dpi) {
  jpeg_compress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.mgr);
  error.mgr.error_exit = JpegFail;
  std::vector<unsigned char> row(static_cast<size_t>(img->width) * 3);
  std::vector<uint32_t> pixels(static_cast<size_t>(img->width));
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, f);
  info.image_width = static_cast<JDIMENSION>(img->width);
  info.image_height = static_cast<JDIMENSION>(img->height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  info.write_JFIF_header = TRUE;
  info.density_unit = 1;  // dots per inch
  info.X_density = static_cast<UINT16>(dpi);
  info.Y_density = static_cast<UINT16>(dpi);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    const uint32_t* src = img->Row(static_cast<int32_t>(info.next_scanline), pixels.data());
    for (int32_t x = 0; x < img->width; ++x) Opaque(src[x], img->mask, row.data() + x * 3);
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&info, &r, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

// A premultiplied pixel with straight alpha.
uint32_t StraightAlpha(uint32_t p) {
  const uint32_t a = p >> 24;
  if (a == 0 || a == 255) return p;
  auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
  return (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
}

// A bitmap context's rows: its premultiplied pixels with straight alpha,
// the alpha replaced by the caller's mask when there is one.
struct SurfaceRows {
  const unsigned char* data = nullptr;
  int stride = 0;
  GXROWALPHAPROC alpha = nullptr;
  void* alphaData = nullptr;
  std::vector<uint8_t> alphaRow;
};

const uint32_t* SurfaceRow(const RowSource& source, int32_t y, uint32_t* out) {
  auto* s = static_cast<SurfaceRows*>(const_cast<void*>(source.data));
  const uint32_t* src = reinterpret_cast<const uint32_t*>(s->data + static_cast<size_t>(y) * s->stride);
  for (int32_t x = 0; x < source.width; ++x) out[x] = StraightAlpha(src[x]);
  if (s->alpha) {
    uint8_t* a = s->alphaRow.data();
    std::fill(a, a + source.width, uint8_t{255});
    s->alpha(s->alphaData, y, source.width, a);
    for (int32_t x = 0; x < source.width; ++x) out[x] = (out[x] & 0x00FFFFFFu) | (uint32_t{a[x]} << 24);
  }
  return out;
}

bool WriteRows(int32_t type, const char16_t* path, const RowSource* rows, int32_t dpi) {
  TempBeside out;
  if (!out.Open(kvos::ToUtf8(std::u16string(path)))) return false;
  bool ok = false;
  switch (type) {
    case GX_IMG_JPEG: ok = WriteJpeg(out.file, rows, dpi); break;
    case GX_IMG_PNG: ok = WritePng(out.file, rows, dpi); break;
    case GX_IMG_BMP: ok = WriteBmp(out.file, rows, dpi); break;
  }
  return out.Finish(ok);
}

}  // namespace

GXIMG* gxGetIMGFromDC(HDC dc) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc) || dc->kind != 3 || !dc->surface) return nullptr;
  cairo_surface_flush(dc->surface);
  const int w = cairo_image_surface_get_width(dc->surface);
  const int h = cairo_image_surface_get_height(dc->surface);
  const int stride = cairo_image_surface_get_stride(dc->surface);
  const unsigned char* data = cairo_image_surface_get_data(dc->surface);
  auto* img = new (std::nothrow) GXIMG;
  if (!img) return nullptr;
  img->width = w;
  img->height = h;
  img->pixels.resize(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const uint32_t* src = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      img->pixels[static_cast<size_t>(y) * w + x] = StraightAlpha(src[x]);
    }
  }
  return img;
}

void gxFreeIMG(GXIMG* image) { delete image; }

BOOL gxSaveIMG(const GXIMG* image, int32_t type, const char16_t* path, int32_t dpi) {
  if (!image || !path || !path[0] || dpi < 1 || dpi > 65535) return FALSE;
  if (image->width < 1 || image->height < 1 || image->width > kMaxSide || image->height > kMaxSide ||
      image->pixels.size() != static_cast<size_t>(image->width) * static_cast<size_t>(image->height))
    return FALSE;
  if (type != GX_IMG_JPEG && type != GX_IMG_PNG && type != GX_IMG_BMP) return FALSE;
  const RowSource rows = ImageRows(image);
  return WriteRows(type, path, &rows, dpi) ? TRUE : FALSE;
}

BOOL gxSaveDCImage(HDC dc, int32_t type, const char16_t* path, int32_t dpi, GXROWALPHAPROC alpha, void* alphaData) {
  if (!path || !path[0] || dpi < 1 || dpi > 65535) return FALSE;
  if (type != GX_IMG_JPEG && type != GX_IMG_PNG && type != GX_IMG_BMP) return FALSE;
  // The surface is held while the file is written, outside the library's
  // lock: the pixels are read in place, row by row.
  cairo_surface_t* surface = nullptr;
  {
    std::lock_guard<std::mutex> lock(Lock());
    if (!IsDC(dc) || dc->kind != 3 || !dc->surface) return FALSE;
    cairo_surface_flush(dc->surface);
    surface = cairo_surface_reference(dc->surface);
  }
  const int w = cairo_image_surface_get_width(surface);
  const int h = cairo_image_surface_get_height(surface);
  SurfaceRows source;
  source.data = cairo_image_surface_get_data(surface);
  source.stride = cairo_image_surface_get_stride(surface);
  source.alpha = alpha;
  source.alphaData = alphaData;
  bool ok = source.data && w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide &&
            cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32 && source.stride >= w * 4;
  if (ok) {
    source.alphaRow.resize(static_cast<size_t>(w));
    RowSource rows;
    rows.width = w;
    rows.height = h;
    rows.mask = alpha != nullptr;
    rows.data = &source;
    rows.row = SurfaceRow;
    ok = WriteRows(type, path, &rows, dpi);
  }
  cairo_surface_destroy(surface);
  return ok ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------
// The PDF writer

// A picture decoded for the pages: the file it came from (its identity on
// disk, so a name used again for other bytes is read again), the id cairo
// embeds it under, and the page that placed it last.
struct GXPDFPICTURE {
  cairo_surface_t* surface = nullptr;
  std::string id;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t mtimeNs = 0;
  int32_t page = 0;
  size_t bytes = 0;
};

struct GXPDFSTATE {
  std::string target;  // the file the document will be saved as, when known
  std::string temp;    // the document as written so far
  FILE* file = nullptr;
  int fd = -1;          // the temporary's descriptor (the stream's own)
  bool beside = false;  // the temporary lies beside the target, locked
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  int32_t pages = 0;
  bool failed = false;
  bool pathOpen = false;
  // Pictures by file. Each keeps its id for the whole document, so cairo
  // embeds it once however often it is placed; its pixels are kept only
  // while the cache stays under its budget (the pictures of earlier pages
  // go first), so a long document's memory does not grow with its pages.
  std::map<std::string, GXPDFPICTURE> pictures;
  size_t cachedBytes = 0;
  uint64_t nextId = 0;
  // Bitmap pictures of the page being drawn, released once it is written:
  // the page refers to their pixels until then, and a picture released
  // earlier would have to be copied for it.
  std::vector<cairo_surface_t*> pagePictures;
};

namespace {

constexpr double kPt = 72.0 / 1200.0;
constexpr double kMaxPage = 1200.0 * 200;

cairo_status_t WritePdf(void* closure, const unsigned char* data, unsigned int length) {
  auto* s = static_cast<GXPDFSTATE*>(closure);
  if (!s->file || fwrite(data, 1, length, s->file) != length) {
    // The cause (a full disk, the file size limit) for gxPrinterLastError.
    if (!s->failed && s->file) {
      std::string why;
      SetPrintError(WriteErrorCode(errno, s->target.empty() ? s->temp : s->target, &why), why);
    }
    s->failed = true;
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

// The private temporary folder of the process's user.
std::string TempFolder() {
  const char* t = std::getenv("TMPDIR");
  return t && *t ? t : "/tmp";
}

void ReleasePagePictures(GXPDFSTATE* s) {
  for (cairo_surface_t* p : s->pagePictures) cairo_surface_destroy(p);
  s->pagePictures.clear();
}

void Release(GXPDFSTATE* s) {
  if (s->cr) cairo_destroy(s->cr);
  s->cr = nullptr;
  if (s->surface) {
    cairo_surface_finish(s->surface);
    cairo_surface_destroy(s->surface);
  }
  s->surface = nullptr;
  for (auto& p : s->pictures)
    if (p.second.surface) cairo_surface_destroy(p.second.surface);
  s->pictures.clear();
  ReleasePagePictures(s);
  s->cachedBytes = 0;
  // The temporary goes before its descriptor (and with it the lock).
  if (!s->temp.empty()) unlink(s->temp.c_str());
  s->temp.clear();
  if (s->file) fclose(s->file);
  s->file = nullptr;
  s->fd = -1;
  s->beside = false;
}

bool Finite(double v) { return v == v && v > -1e9 && v < 1e9; }

// Whether a PNG file's header names a size the writer may decode: at most
// 32,767 pixels a side and 64 million pixels, checked before any pixel
// memory is taken.
bool PngSizeAllowed(const std::string& path) {
  const int fd = kvos::OpenRegularFile(path, O_RDONLY);  // never waits on a FIFO
  if (fd < 0) return false;
  unsigned char h[24];
  ssize_t n;
  do {
    n = ::read(fd, h, sizeof h);
  } while (n < 0 && errno == EINTR);
  const bool read = n == static_cast<ssize_t>(sizeof h);
  ::close(fd);
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (!read || memcmp(h, kSignature, 8) != 0 || memcmp(h + 12, "IHDR", 4) != 0) return false;
  const uint32_t w = (uint32_t(h[16]) << 24) | (uint32_t(h[17]) << 16) | (uint32_t(h[18]) << 8) | h[19];
  const uint32_t ht = (uint32_t(h[20]) << 24) | (uint32_t(h[21]) << 16) | (uint32_t(h[22]) << 8) | h[23];
  return w >= 1 && ht >= 1 && w <= uint32_t(kMaxSide) && ht <= uint32_t(kMaxSide) &&
         uint64_t(w) * ht <= 64u * 1000 * 1000;
}

// Decoded pixels kept for later placements of the same file: enough for
// the designs a sheet repeats, far less than a long export's pictures.
constexpr size_t kPictureBudget = size_t{64} << 20;

// Drops the pixels of pictures placed on earlier pages, the least recently
// placed first, until the cache is within its budget. The pictures of the
// page being drawn stay (cairo holds them until the page is written).
void TrimPictures(GXPDFSTATE* s) {
  while (s->cachedBytes > kPictureBudget) {
    GXPDFPICTURE* oldest = nullptr;
    for (auto& p : s->pictures)
      if (p.second.surface && p.second.page < s->pages && (!oldest || p.second.page < oldest->page))
        oldest = &p.second;
    if (!oldest) return;
    cairo_surface_destroy(oldest->surface);
    oldest->surface = nullptr;
    s->cachedBytes -= oldest->bytes;
    oldest->bytes = 0;
  }
}

// Places a picture over the rectangle. Each placement is a group of its
// own: the page's resources then name each group once, while every group
// refers to the one picture object (the PDF surface repeats a resource key
// when one picture is placed twice straight on a page).
void PlacePicture(GXPDFSTATE* s, cairo_surface_t* picture, double left, double top, double width, double height) {
  const int pw = cairo_image_surface_get_width(picture), ph = cairo_image_surface_get_height(picture);
  cairo_save(s->cr);
  cairo_new_path(s->cr);
  cairo_push_group(s->cr);
  cairo_translate(s->cr, left, top);
  cairo_scale(s->cr, width / pw, height / ph);
  cairo_set_source_surface(s->cr, picture, 0, 0);
  cairo_rectangle(s->cr, 0, 0, pw, ph);
  cairo_fill(s->cr);
  cairo_pop_group_to_source(s->cr);
  cairo_paint(s->cr);
  cairo_restore(s->cr);
}

}  // namespace

GXPdf::GXPdf() : state_(new GXPDFSTATE) {}

GXPdf::~GXPdf() {
  Release(state_);
  delete state_;
}

int32_t GXPdf::PageCount() const { return state_->pages; }
size_t GXPdf::PictureBytes() const { return state_->cachedBytes; }

BOOL GXPdf::SetTarget(const char16_t* path) {
  if (state_->surface || state_->failed) return FALSE;
  state_->target = path && path[0] ? kvos::ToUtf8(std::u16string(path)) : std::string();
  return TRUE;
}

BOOL GXPdf::AddPage(double width, double height) {
  GXPDFSTATE* s = state_;
  if (s->failed || !(width >= 1 && width <= kMaxPage) || !(height >= 1 && height <= kMaxPage)) return FALSE;
  if (!s->surface) {
    HoldLargeBuffersInHeap();
    IgnoreFileSizeSignal();
    kvos::TakeWriteError();  // a cause left from another file is not this one's
    std::string name;
    int fd = -1;
    if (!s->target.empty()) {
      // Beside the target, under its name and locked, as the printers'
      // files are: what a killed run leaves is removed by the next output
      // to the same file, and saving is a rename, never a copy.
      std::string why;
      if (const int32_t code = CheckOutputTarget(s->target, &why)) {
        SetPrintError(code, why);
        s->failed = true;
        return FALSE;
      }
      RemoveStaleOutputTemps(s->target);
      int error = 0;
      fd = MakeOutputTemp(s->target, &name, &error);
      if (fd < 0) {
        SetPrintError(WriteErrorCode(error, s->target, &why), why);
        s->failed = true;
        return FALSE;
      }
      s->beside = true;
    } else {
      name = TempFolder() + "/kvpdf.XXXXXX";
      fd = mkostemp(name.data(), O_CLOEXEC);
      if (fd < 0) return FALSE;
    }
    s->temp = name;
    s->fd = fd;
    // Read back in SaveToFile: the stream must allow reading as well (a
    // write-only stream fails the read that ends within its last buffer).
    s->file = kvos::OpenWriteStream(fd, "w+b");
    if (!s->file) {
      close(fd);
      s->failed = true;
      return FALSE;
    }
    s->surface = cairo_pdf_surface_create_for_stream(WritePdf, s, width * kPt, height * kPt);
    if (cairo_surface_status(s->surface) != CAIRO_STATUS_SUCCESS) {
      s->failed = true;
      return FALSE;
    }
    s->cr = cairo_create(s->surface);
  } else {
    cairo_show_page(s->cr);
    ReleasePagePictures(s);
    cairo_pdf_surface_set_size(s->surface, width * kPt, height * kPt);
  }
  cairo_reset_clip(s->cr);
  cairo_new_path(s->cr);
  cairo_identity_matrix(s->cr);
  cairo_scale(s->cr, kPt, kPt);
  s->pathOpen = false;
  ++s->pages;
  // The page before is written: its pictures may leave the cache.
  TrimPictures(s);
  return TRUE;
}

BOOL GXPdf::DrawPng(const char16_t* file, double left, double top, double width, double height) {
  GXPDFSTATE* s = state_;
  if (!s->cr || s->failed || !file || !Finite(left) || !Finite(top) || !(width > 0) || !(height > 0) ||
      !Finite(width) || !Finite(height))
    return FALSE;
  const std::string path = kvos::ToUtf8(std::u16string(file));
  struct stat st{};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return FALSE;
  const int64_t mtimeNs = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
  GXPDFPICTURE& entry = s->pictures[path];
  const bool sameFile = !entry.id.empty() && entry.device == st.st_dev && entry.inode == st.st_ino &&
                        entry.size == st.st_size && entry.mtimeNs == mtimeNs;
  if (!sameFile) {
    // Another file under a name seen before: a picture of its own.
    if (entry.surface) {
      cairo_surface_destroy(entry.surface);
      s->cachedBytes -= entry.bytes;
    }
    entry = GXPDFPICTURE{};
  }
  if (!entry.surface) {
    if (!PngSizeAllowed(path)) {
      if (entry.id.empty()) s->pictures.erase(path);
      return FALSE;
    }
    cairo_surface_t* decoded = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(decoded) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_width(decoded) < 1 ||
        cairo_image_surface_get_height(decoded) < 1) {
      cairo_surface_destroy(decoded);
      if (entry.id.empty()) s->pictures.erase(path);
      return FALSE;
    }
    // One id per picture, kept when its pixels are read again: cairo embeds
    // it once however often it is placed.
    if (entry.id.empty()) {
      entry.id = "kvpdf-picture-" + std::to_string(++s->nextId);
      entry.device = st.st_dev;
      entry.inode = st.st_ino;
      entry.size = st.st_size;
      entry.mtimeNs = mtimeNs;
    }
    auto* bytes = static_cast<unsigned char*>(malloc(entry.id.size()));
    if (bytes) {
      memcpy(bytes, entry.id.data(), entry.id.size());
      cairo_surface_set_mime_data(decoded, CAIRO_MIME_TYPE_UNIQUE_ID, bytes, entry.id.size(), free, bytes);
    }
    entry.surface = decoded;
    entry.bytes = static_cast<size_t>(cairo_image_surface_get_stride(decoded)) *
                  static_cast<size_t>(cairo_image_surface_get_height(decoded));
    s->cachedBytes += entry.bytes;
  }
  entry.page = s->pages;
  PlacePicture(s, entry.surface, left, top, width, height);
  TrimPictures(s);
  return TRUE;
}

BOOL GXPdf::DrawBitmap(HDC bitmap, double left, double top, double width, double height) {
  GXPDFSTATE* s = state_;
  if (!s->cr || s->failed || !Finite(left) || !Finite(top) || !(width > 0) || !(height > 0) || !Finite(width) ||
      !Finite(height))
    return FALSE;
  cairo_surface_t* picture = nullptr;
  {
    std::lock_guard<std::mutex> lock(Lock());
    if (!IsDC(bitmap) || bitmap->kind != 3 || !bitmap->surface) return FALSE;
    cairo_surface_flush(bitmap->surface);
    const int w = cairo_image_surface_get_width(bitmap->surface);
    const int h = cairo_image_surface_get_height(bitmap->surface);
    const int stride = cairo_image_surface_get_stride(bitmap->surface);
    const unsigned char* data = cairo_image_surface_get_data(bitmap->surface);
    if (w < 1 || h < 1 || !data) return FALSE;
    picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(picture);
      return FALSE;
    }
    // The pixels a PNG file of the bitmap would hold (gxGetIMGFromDC and
    // gxSaveIMG: straight colours, no alpha channel) as its decoder reads
    // them back, so the page gets the image a PNG placement gives.
    unsigned char* out = cairo_image_surface_get_data(picture);
    const int outStride = cairo_image_surface_get_stride(picture);
    for (int y = 0; y < h; ++y) {
      const uint32_t* src = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
      uint32_t* dst = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(y) * outStride);
      for (int x = 0; x < w; ++x) dst[x] = 0xFF000000u | (StraightAlpha(src[x]) & 0xFFFFFFu);
    }
    cairo_surface_mark_dirty(picture);
  }
  const std::string id = "kvpdf-picture-" + std::to_string(++s->nextId);
  if (auto* bytes = static_cast<unsigned char*>(malloc(id.size()))) {
    memcpy(bytes, id.data(), id.size());
    cairo_surface_set_mime_data(picture, CAIRO_MIME_TYPE_UNIQUE_ID, bytes, id.size(), free, bytes);
  }
  // Placed once, under an id of its own: without the group a placement
  // under a shared id needs. A group would keep a snapshot of the pixels
  // past the page, which then copies them when the picture goes.
  cairo_save(s->cr);
  cairo_new_path(s->cr);
  const int pw = cairo_image_surface_get_width(picture), ph = cairo_image_surface_get_height(picture);
  cairo_translate(s->cr, left, top);
  cairo_scale(s->cr, width / pw, height / ph);
  cairo_rectangle(s->cr, 0, 0, pw, ph);
  cairo_clip(s->cr);
  cairo_set_source_surface(s->cr, picture, 0, 0);
  cairo_paint(s->cr);
  cairo_restore(s->cr);
  try {
    s->pagePictures.push_back(picture);
  } catch (...) {
    cairo_surface_destroy(picture);  // the page keeps a copy of its own
  }
  return TRUE;
}

BOOL GXPdf::MoveTo(double x, double y) {
  if (!state_->cr || !Finite(x) || !Finite(y)) return FALSE;
  cairo_move_to(state_->cr, x, y);
  state_->pathOpen = true;
  return TRUE;
}

BOOL GXPdf::LineTo(double x, double y) {
  if (!state_->cr || !state_->pathOpen || !Finite(x) || !Finite(y)) return FALSE;
  cairo_line_to(state_->cr, x, y);
  return TRUE;
}

BOOL GXPdf::Stroke() {
  if (!state_->cr) return FALSE;
  cairo_save(state_->cr);
  cairo_set_source_rgb(state_->cr, 0, 0, 0);
  cairo_set_line_width(state_->cr, 0.5 / kPt);  // half a point
  cairo_stroke(state_->cr);
  cairo_restore(state_->cr);
  state_->pathOpen = false;
  return TRUE;
}

BOOL GXPdf::ExcludeClipRect(double left, double top, double right, double bottom) {
  GXPDFSTATE* s = state_;
  if (!s->cr || !Finite(left) || !Finite(top) || !Finite(right) || !Finite(bottom)) return FALSE;
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  // Everything (far beyond any page) but the rectangle, by the even-odd
  // rule, intersected with the clip in force.
  cairo_new_path(s->cr);
  cairo_rectangle(s->cr, -kMaxPage, -kMaxPage, 3 * kMaxPage, 3 * kMaxPage);
  cairo_rectangle(s->cr, left, top, right - left, bottom - top);
  s->pathOpen = false;
  cairo_set_fill_rule(s->cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_clip(s->cr);
  cairo_set_fill_rule(s->cr, CAIRO_FILL_RULE_WINDING);
  return TRUE;
}

BOOL GXPdf::SaveToFile(const char16_t* path) {
  GXPDFSTATE* s = state_;
  if (!path || !path[0] || !s->surface) {
    Release(s);
    return FALSE;
  }
  cairo_destroy(s->cr);
  s->cr = nullptr;
  cairo_surface_finish(s->surface);
  ReleasePagePictures(s);
  bool ok = !s->failed && cairo_surface_status(s->surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s->surface);
  s->surface = nullptr;
  const std::string target = kvos::ToUtf8(std::u16string(path));
  if (ok) {
    errno = 0;
    ok = fflush(s->file) == 0 && (!s->beside || fsync(s->fd) == 0);
    if (!ok) {
      int error = kvos::TakeWriteError();
      if (!error) error = errno ? errno : EIO;
      std::string why;
      SetPrintError(WriteErrorCode(error, s->target.empty() ? target : s->target, &why), why);
    }
  }
  if (s->beside && target == s->target) {
    // Written beside its target: it takes the target's place, checked
    // again as it stands now, while it is still open and locked.
    std::string why;
    if (ok) {
      if (const int32_t code = CheckOutputTarget(target, &why)) {
        SetPrintError(code, why);
        ok = false;
      }
    }
    if (ok) {
      ok = CommitOutput(s->temp, target);
      if (ok) s->temp.clear();
      else SetPrintError(GX_PRINT_ERR_WRITE, target + " could not be put in place");
    }
    if (ok) SetPrintError(GX_PRINT_OK, std::string());
  } else {
    // Copied beside the target and moved into place (the private temporary
    // folder may lie on another file system).
    TempBeside out;
    if (ok) ok = out.Open(target);
    if (ok) {
      rewind(s->file);
      char buf[1 << 16];
      size_t n;
      while (ok && (n = fread(buf, 1, sizeof buf, s->file)) > 0) ok = fwrite(buf, 1, n, out.file) == n;
      ok = ok && !ferror(s->file);
    }
    ok = out.Finish(ok);
  }
  Release(s);
  s->failed = true;  // finished: no more pages
  return ok ? TRUE : FALSE;
}
