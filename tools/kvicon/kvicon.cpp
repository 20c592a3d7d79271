// Draws the designer's icon: a disc with a printed label band and its
// centre hole, as a PNG of the given size.
//   kvicon SIZE OUT.png
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Rgba {
  double r, g, b, a;
};

// The colour at a point, from the disc's centre outwards (radii in units
// of the disc's radius).
Rgba At(double x, double y) {
  const double d = std::sqrt(x * x + y * y);
  if (d > 1.0) return {0, 0, 0, 0};
  if (d < 0.16) return {0, 0, 0, 0};                                  // centre hole
  if (d < 0.34) return {0.80, 0.82, 0.86, 1};                          // clear hub
  if (y > -0.30 && y < 0.30 && d < 0.94) return {0.15, 0.35, 0.75, 1}; // label band
  return {0.93, 0.72, 0.20, 1};                                        // label face
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kvicon SIZE OUT.png\n");
    return 2;
  }
  const int size = std::atoi(argv[1]);
  if (size < 8 || size > 1024) {
    std::fprintf(stderr, "kvicon: the size must be 8 to 1024 pixels\n");
    return 2;
  }
  std::vector<unsigned char> pixels(static_cast<size_t>(size) * size * 4);
  const int n = 4;  // samples per pixel side
  for (int py = 0; py < size; ++py)
    for (int px = 0; px < size; ++px) {
      Rgba sum{0, 0, 0, 0};
      for (int sy = 0; sy < n; ++sy)
        for (int sx = 0; sx < n; ++sx) {
          const double x = ((px + (sx + 0.5) / n) / size) * 2 - 1;
          const double y = ((py + (sy + 0.5) / n) / size) * 2 - 1;
          const Rgba c = At(x * 1.02, y * 1.02);
          sum.r += c.r * c.a;
          sum.g += c.g * c.a;
          sum.b += c.b * c.a;
          sum.a += c.a;
        }
      unsigned char* p = &pixels[(static_cast<size_t>(py) * size + px) * 4];
      const double a = sum.a / (n * n);
      p[0] = static_cast<unsigned char>(sum.a > 0 ? std::lround(255 * sum.r / sum.a) : 0);
      p[1] = static_cast<unsigned char>(sum.a > 0 ? std::lround(255 * sum.g / sum.a) : 0);
      p[2] = static_cast<unsigned char>(sum.a > 0 ? std::lround(255 * sum.b / sum.a) : 0);
      p[3] = static_cast<unsigned char>(std::lround(255 * a));
    }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&image, argv[2], 0, pixels.data(), 0, nullptr)) {
    std::fprintf(stderr, "kvicon: %s cannot be written: %s\n", argv[2], image.message);
    return 1;
  }
  return 0;
}
