// Exporting one design image: the sample project's disc design (the front
// of the first design of its full-face disc labels, with its picture, text,
// barcode and table), exported at 300 dpi as PNG with its disc mask
// (winExportDesignImage: drawing the cell, the mask, the file), against
// writing the same pixels (the image the export wrote, read back once) as
// a PNG file with libpng alone, with the same zlib level and filters.
#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "ratio_report.h"
#include "windows/docexport.h"
#include "windows/docio.h"

extern const GXRESTABLE gxres_kvl;

namespace {

constexpr int32_t kDpi = 300;

std::string Temp(const char* name) { return "/tmp/kv_export_bench_" + std::to_string(getpid()) + name; }

struct Disc {
  VIEWSTR* view = nullptr;
  LAYOUTSETSTR* set = nullptr;
};

// The sample project opened once, its disc design current.
Disc& Project() {
  static Disc disc = [] {
    Disc p;
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    p.view = winLoadDocument(kvos::ToUtf16(KV_SAMPLE_PROJECT).c_str());
    p.set = p.view && p.view->document ? p.view->document->layoutSet : nullptr;
    if (p.view) {
      p.view->layout = p.view->block = p.view->design = p.view->side = 0;
    }
    return p;
  }();
  return disc;
}

void BM_ExportDesignPng(benchmark::State& state) {
  Disc& p = Project();
  if (!p.set) {
    state.SkipWithError("the disc project could not be made");
    return;
  }
  const std::u16string out = kvos::ToUtf16(Temp("_ours.png"));
  for (auto _ : state) {
    int32_t error = 0;
    if (!winExportDesignImage(p.view, p.set, out.c_str(), WIN_EXPORT_PNG, kDpi, -1, -1, 0, &error)) {
      state.SkipWithError("the export failed");
      break;
    }
  }
}

// The pixels the export wrote, as straight RGBA rows.
std::vector<uint8_t> ExportedPixels(int32_t* w, int32_t* h) {
  std::vector<uint8_t> pixels;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  const std::string path = Temp("_ours.png");
  if (!png_image_begin_read_from_file(&image, path.c_str())) return pixels;
  image.format = PNG_FORMAT_RGBA;
  pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) pixels.clear();
  *w = static_cast<int32_t>(image.width);
  *h = static_cast<int32_t>(image.height);
  return pixels;
}

// libpng alone: the same pixels, RGBA with the resolution chunk, at the
// zlib level and with the row filters the export writes them with: both
// leave libpng its defaults (zlib's default level, 6, and the adaptive
// choice among all five filters for each row).
void BM_LibpngPng(benchmark::State& state) {
  int32_t w = 0, h = 0;
  const std::vector<uint8_t> pixels = ExportedPixels(&w, &h);
  if (pixels.empty()) {
    state.SkipWithError("run the export first");
    return;
  }
  const std::string out = Temp("_libpng.png");
  for (auto _ : state) {
    FILE* f = std::fopen(out.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
      png_destroy_write_struct(&png, &info);
      std::fclose(f);
      state.SkipWithError("libpng failed");
      break;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    const png_uint_32 ppm = static_cast<png_uint_32>((kDpi * 10000 + 127) / 254);
    png_set_pHYs(png, info, ppm, ppm, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    for (int32_t y = 0; y < h; ++y)
      png_write_row(png, const_cast<png_bytep>(pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w) * 4));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
  }
}

BENCHMARK(BM_ExportDesignPng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibpngPng)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  using kvbench::Pair;
  const int r = kvbench::RunWithRatios(
      argc, argv, {Pair{"4.75 in disc at 300 dpi as PNG / libpng alone", "BM_ExportDesignPng", "BM_LibpngPng", 1.5}});
  unlink(Temp("_ours.png").c_str());
  unlink(Temp("_libpng.png").c_str());
  return r;
}
