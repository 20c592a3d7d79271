// PNG output of the thumbnailer: checked like every output of the suite
// (no link, no non-regular file, never the document read), written under a
// temporary name beside the target and renamed into place.
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "kvos/fileio.h"
#include "kvshellex/shellex.h"

namespace {

void WriteData(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), n);
}
void Flush(png_structp) {}

bool Encode(const std::vector<uint8_t>& rgba, int32_t width, int32_t height, std::string* bytes) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y)
    rows[static_cast<size_t>(y)] = const_cast<png_bytep>(rgba.data()) + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
  // libpng reports its errors by a long jump back here.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, bytes, WriteData, Flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 3);
  // One row filter, not libpng's trial of all five on every row (which
  // was most of the encoding time); the left-neighbour difference suits
  // gradients and photos.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool shxWritePng(const std::string& path, const std::vector<uint8_t>& rgba, int32_t width, int32_t height,
                 const std::string& keep, std::string* why) {
  auto refuse = [&](const std::string& w) {
    if (why) *why = w;
    return false;
  };
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    return refuse("no picture to write");
  struct stat out {};
  if (::lstat(path.c_str(), &out) == 0) {
    if (S_ISLNK(out.st_mode)) return refuse("it is a link");
    if (!S_ISREG(out.st_mode)) return refuse("it is not a regular file");
    if ((out.st_mode & 0222) == 0) return refuse("the file is read-only");
    struct stat in {};
    if (!keep.empty() && ::stat(keep.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino)
      return refuse("it is the document being read");
  }
  std::string bytes;
  if (!Encode(rgba, width, height, &bytes)) return refuse("the picture cannot be encoded");
  // The desktop reads the picture at once and keeps its own copy; one lost
  // to a crash of the system is made again, so the write does not wait for
  // the disk (it is still renamed into place whole).
  if (!kvos::ReplaceFile(path, bytes, kvos::ReplaceMode::KeepOld, kvos::ReplaceSync::Regenerable))
    return refuse(std::string("it cannot be written: ") + std::strerror(errno ? errno : EIO));
  return true;
}
