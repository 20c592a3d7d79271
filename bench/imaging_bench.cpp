// Picture effects on a 12-megapixel picture through the core classes (each
// effect as a design's stack carries it: kind and parameter record, applied
// by bcBitmap::ApplyEffect, which binds the imaging kit at run time)
// against the kit's own operations called directly with the same
// parameters; and a gallery page of 50 thumbnails repainted with the bitmap
// cache holding them, beside the same page painted from the files.
//
// Targets: each effect through the classes within 2x of the kit's own
// operation (processor time); the page's repaint from the cache under
// 20 ms, measured against a row that burns 20 ms of processor time (the
// page painted without the cache is timed beside it, with no target).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "bcbcc/bitmap.h"
#include "bcbcc/cache.h"
#include "bcbcc/effects.h"
#include "ratio_report.h"

namespace {

constexpr uint32_t kWidth = 4000, kHeight = 3000;

// A picture with every byte different from its neighbours, and a copy of
// its bytes to start each run from.
struct Picture {
  BITMAPHANDLE h{};
  std::vector<uint8_t> original;
  Picture() {
    bcBitmap::CreateBitmap(&h, 1, kWidth, kHeight, 24, ORDER_BGR, nullptr, TOP_LEFT, nullptr, 0);
    for (uint64_t i = 0; i < h.Size; ++i) h.Data[i] = uint8_t(i * 2654435761u >> 13);
    original.assign(h.Data, h.Data + h.Size);
  }
  ~Picture() { bcBitmap::FreeBitmap(&h); }
  void Restore() { std::memcpy(h.Data, original.data(), original.size()); }
};

// The kit's entry, looked up directly in its library beside the programs.
void* Direct(const char* library, const char* name) {
  Dl_info info{};
  dladdr(reinterpret_cast<void*>(&bcCalcDisplay), &info);
  std::string folder = info.dli_fname ? info.dli_fname : "";
  folder = folder.substr(0, folder.rfind('/') + 1);
  void* lib = dlopen((folder + library).c_str(), RTLD_NOW | RTLD_LOCAL);
  return lib ? dlsym(lib, name) : nullptr;
}
#define KIT(library, fn) reinterpret_cast<decltype(&fn)>(Direct(library, #fn))
constexpr char kClr[] = "ltimgclru.dll", kEfx[] = "ltimgefxu.dll", kKrn[] = "ltkrnu.dll", kDis[] = "ltdisu.dll";

// Every run starts from the same picture; the copy is not timed.
void Run(benchmark::State& state, const std::function<int32_t(pBITMAPHANDLE)>& apply) {
  Picture p;
  for (auto _ : state) {
    state.PauseTiming();
    p.Restore();
    state.ResumeTiming();
    if (apply(&p.h) != SUCCESS) return state.SkipWithError("the effect failed");
  }
}

// One effect: its record (as 32-bit fields) and the kit's calls that do it.
struct Effect {
  const char* name;
  GX_EFFECT_TYPE type;
  std::vector<int32_t> fields;
  std::function<int32_t(pBITMAPHANDLE)> direct;  // null when the kit is missing
};

int32_t LevelTable[256];

std::vector<Effect> Effects() {
  for (int i = 0; i < 256; ++i) LevelTable[i] = i < 20 ? 0 : i > 230 ? 255 : (i - 20) * 255 / 210;
  auto remap = KIT(kClr, L_RemapBitmapIntensity);
  auto unsharp = KIT(kEfx, L_UnsharpMaskBitmap);
  auto balance = KIT(kClr, L_BalanceColors);
  auto ellipse = KIT(kDis, L_SetBitmapRgnEllipse);
  auto redeye = KIT(kClr, L_RemoveRedeyeBitmap);
  auto freeRgn = KIT(kDis, L_FreeBitmapRgn);
  auto gray = KIT(kClr, L_ConvertToColoredGray);
  auto emboss = KIT(kEfx, L_EmbossBitmap);
  auto mosaic = KIT(kEfx, L_MosaicBitmap);
  auto solarize = KIT(kClr, L_SolarizeBitmap);
  auto posterize = KIT(kClr, L_PosterizeBitmap);
  auto oilify = KIT(kEfx, L_OilifyBitmap);
  auto intensity = KIT(kClr, L_ChangeBitmapIntensity);
  auto contrast = KIT(kClr, L_ChangeBitmapContrast);
  auto reverse = KIT(kKrn, L_ReverseBitmap);
  auto flip = KIT(kKrn, L_FlipBitmap);
  const auto need = [](bool all, std::function<int32_t(pBITMAPHANDLE)> f) {
    return all ? f : std::function<int32_t(pBITMAPHANDLE)>();
  };
  // Exposure: the master levels 20 .. 230 (high fields first, then low).
  return {
      {"Exposure", GX_EFFECT_EXPOSURE, {230, 0, 0, 0, 20, 0, 0, 0},
       need(remap, [=](pBITMAPHANDLE h) { return remap(h, LevelTable, 256, 0); })},
      {"Sharpness", GX_EFFECT_SHARPNESS, {100, 2, 5}, need(unsharp, [=](pBITMAPHANDLE h) { return unsharp(h, 100, 2, 5, 1); })},
      {"ColorBalance", GX_EFFECT_COLORBALANCE, {800, 100, 100, 100, 800, 100, 100, 100, 800},
       need(balance, [=](pBITMAPHANDLE h) {
         BALANCING r{sizeof(BALANCING), 0.8, 0.1, 0.1}, g{sizeof(BALANCING), 0.1, 0.8, 0.1},
             b{sizeof(BALANCING), 0.1, 0.1, 0.8};
         return balance(h, &r, &g, &b, 0);
       })},
      // Red eye in an ellipse of a quarter of the picture.
      {"RedEye", GX_EFFECT_REDEYE, {1000, 750, 3000, 2250, 100},
       need(ellipse && redeye && freeRgn, [=](pBITMAPHANDLE h) {
         RECT area{1000, 750, 3000, 2250};
         int32_t r = ellipse(h, nullptr, &area, L_RGN_SET);
         if (r == SUCCESS) r = redeye(h, 0, 100, 100, 0);
         return r == SUCCESS ? freeRgn(h) : r;
       })},
      {"Tint", GX_EFFECT_TINT, {300, 590, 110, 200, 50, -175},
       need(gray, [=](pBITMAPHANDLE h) { return gray(h, 300, 590, 110, 200, 50, -175, 0); })},
      {"Tint2", GX_EFFECT_TINT2, {300, 590, 110, -100, 0, 300},
       need(gray, [=](pBITMAPHANDLE h) { return gray(h, 300, 590, 110, -100, 0, 300, 0); })},
      {"Emboss", GX_EFFECT_EMBOSS, {3, 300}, need(emboss, [=](pBITMAPHANDLE h) { return emboss(h, 3, 300, 0); })},
      {"Mosaic", GX_EFFECT_MOSAIC, {8}, need(mosaic, [=](pBITMAPHANDLE h) { return mosaic(h, 8, 0); })},
      {"Solarize", GX_EFFECT_SOLARIZE, {128}, need(solarize, [=](pBITMAPHANDLE h) { return solarize(h, 128, 0); })},
      {"Posterize", GX_EFFECT_POSTERIZE, {6}, need(posterize, [=](pBITMAPHANDLE h) { return posterize(h, 6, 0); })},
      {"Oilify", GX_EFFECT_OILIFY, {3}, need(oilify, [=](pBITMAPHANDLE h) { return oilify(h, 3, 0); })},
      {"Brightness", GX_EFFECT_BRIGHTNESS, {100}, need(intensity, [=](pBITMAPHANDLE h) { return intensity(h, 100, 0); })},
      {"Contrast", GX_EFFECT_CONTRAST, {200}, need(contrast, [=](pBITMAPHANDLE h) { return contrast(h, 200, 0); })},
      {"MirrorH", GX_EFFECT_MIRROR_H, {}, need(reverse, [=](pBITMAPHANDLE h) { return reverse(h); })},
      {"MirrorV", GX_EFFECT_MIRROR_V, {}, need(flip, [=](pBITMAPHANDLE h) { return flip(h); })},
      {"BrightnessContrast", GX_EFFECT_BRIGHTNESSCONTRAST, {100, 200},
       need(intensity && contrast, [=](pBITMAPHANDLE h) {
         const int32_t r = intensity(h, 100, 0);
         return r == SUCCESS ? contrast(h, 200, 0) : r;
       })},
  };
}

// A gallery page: 50 pictures of 640 x 480 shown as 160 x 120 thumbnails in
// a grid of 10 x 5 cells. The pictures are 24-bit BMP files written here,
// each a different colour ramp, so every load has real pixels to read.
constexpr int32_t kPagePictures = 50, kCellW = 160, kCellH = 120, kPageCols = 10;

std::string galleryFolder;

const std::vector<std::u16string>& GalleryFiles() {
  static std::vector<std::u16string> files = [] {
    std::vector<std::u16string> out;
    char folder[] = "/tmp/kvbench-gallery-XXXXXX";
    if (!mkdtemp(folder)) return out;
    galleryFolder = folder;
    const int32_t w = 640, h = 480, row = w * 3;
    std::vector<uint8_t> bytes(54 + size_t(row) * h);
    for (int32_t n = 0; n < kPagePictures; ++n) {
      uint8_t* b = bytes.data();
      const auto put32 = [](uint8_t* at, uint32_t v) {
        for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (8 * i));
      };
      std::memset(b, 0, 54);
      b[0] = 'B';
      b[1] = 'M';
      put32(b + 2, uint32_t(bytes.size()));
      put32(b + 10, 54);
      put32(b + 14, 40);
      put32(b + 18, uint32_t(w));
      put32(b + 22, uint32_t(h));
      b[26] = 1;
      b[28] = 24;
      put32(b + 34, uint32_t(row) * h);
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
          uint8_t* px = b + 54 + size_t(y) * row + size_t(x) * 3;
          px[0] = uint8_t(x + n * 5);
          px[1] = uint8_t(y + n * 3);
          px[2] = uint8_t((x ^ y) + n);
        }
      const std::string path = std::string(folder) + "/picture" + std::to_string(n) + ".bmp";
      if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
      }
      out.emplace_back(path.begin(), path.end());
    }
    return out;
  }();
  return files;
}

// Paints the page: each picture's thumbnail is asked of the cache and its
// rows copied into its cell of a 32-bit page, as the browser window draws
// its cells. Returns the number of cells painted.
int32_t PaintGalleryPage(bcCache* cache, std::vector<uint32_t>* page) {
  const std::vector<std::u16string>& files = GalleryFiles();
  const int32_t pageW = kCellW * kPageCols;
  int32_t painted = 0;
  for (int32_t n = 0; n < int32_t(files.size()); ++n) {
    bcBitmap key;
    key.SetPath(files[n].c_str());
    key.SetWidth(kCellW);
    key.SetHeight(kCellH);
    auto* entry = static_cast<bcBitmap*>(cache->Get(&key));
    pBITMAPHANDLE h = entry ? entry->GetHandle() : nullptr;
    if (!h || !h->Data || h->BitsPerPixel != 24) continue;
    const int32_t w = std::min(h->Width, kCellW), rows = std::min(h->Height, kCellH);
    uint32_t* cell = page->data() + size_t(n / kPageCols) * kCellH * pageW + size_t(n % kPageCols) * kCellW;
    for (int32_t y = 0; y < rows; ++y) {
      const uint8_t* src = h->Data + size_t(y) * h->BytesPerLine;
      uint32_t* dst = cell + size_t(y) * pageW;
      for (int32_t x = 0; x < w; ++x, src += 3) dst[x] = 0xFF000000u | uint32_t(src[2]) << 16 | uint32_t(src[1]) << 8 | src[0];
    }
    ++painted;
  }
  return painted;
}

// The page repainted with the cache holding its thumbnails (the case the
// cache is for), and painted from a new cache each time (every thumbnail
// read and scaled from its file) to show what the cache saves.
void Gallery_PageRepaintFromTheCache(benchmark::State& state) {
  std::vector<uint32_t> page(size_t(kCellW) * kPageCols * kCellH * (kPagePictures / kPageCols));
  bcCache cache;
  if (PaintGalleryPage(&cache, &page) != kPagePictures) return state.SkipWithError("the pictures did not load");
  for (auto _ : state) benchmark::DoNotOptimize(PaintGalleryPage(&cache, &page));
}
BENCHMARK(Gallery_PageRepaintFromTheCache)->Unit(benchmark::kMillisecond);

void Gallery_PagePaintWithoutTheCache(benchmark::State& state) {
  std::vector<uint32_t> page(size_t(kCellW) * kPageCols * kCellH * (kPagePictures / kPageCols));
  for (auto _ : state) {
    bcCache cache;
    if (PaintGalleryPage(&cache, &page) != kPagePictures) return state.SkipWithError("the pictures did not load");
  }
}
BENCHMARK(Gallery_PagePaintWithoutTheCache)->Unit(benchmark::kMillisecond)->Iterations(5);

// Burns the budget in processor time: a ratio above 1 against it means
// the repaint took longer.
void Budget(benchmark::State& state) {
  const double budget = double(state.range(0)) / 1000.0;
  for (auto _ : state) kvbench::BurnProcessorTime(budget);
}
BENCHMARK(Budget)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  using kvbench::Pair;
  std::vector<Pair> pairs;
  static const std::vector<Effect> effects = Effects();
  for (const Effect& e : effects) {
    const std::string ours = std::string("ViaClasses_") + e.name, direct = std::string("Direct_") + e.name;
    benchmark::RegisterBenchmark(ours.c_str(), [&e](benchmark::State& state) {
      GXPICEFFECT record{e.type, const_cast<int32_t*>(e.fields.data())};
      bcBitmapEffect effect(&record);
      Run(state, [&effect](pBITMAPHANDLE h) { return bcBitmap::ApplyEffect(h, &effect, nullptr); });
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(direct.c_str(), [&e](benchmark::State& state) {
      if (!e.direct) return state.SkipWithError("kit not found");
      Run(state, e.direct);
    })->Unit(benchmark::kMillisecond);
    pairs.push_back(Pair{std::string("12 MP ") + e.name + " / the kit's own call", ours, direct, 2.0});
  }
  pairs.push_back(Pair{"50-picture gallery page repaint from the cache / 20 ms", "Gallery_PageRepaintFromTheCache",
                       "Budget/20/iterations:20", 1.0});
  const int rc = kvbench::RunWithRatios(argc, argv, pairs);
  if (!galleryFolder.empty()) {
    for (const std::u16string& file : GalleryFiles()) std::remove(std::string(file.begin(), file.end()).c_str());
    rmdir(galleryFolder.c_str());
  }
  return rc;
}
