// Picture effects on a 12-megapixel picture through the core classes (each
// effect as a design's stack carries it: kind and parameter record, applied
// by bcBitmap::ApplyEffect, which binds the imaging kit at run time)
// against the kit's own operations called directly with the same
// parameters; and the bitmap cache answering the 50 pictures of a gallery
// page that are already loaded.
//
// Targets: each effect through the classes within 2x of the kit's own
// operation (processor time); the 50 lookups of a repaint under 20 ms,
// measured against a row that burns 20 ms of processor time.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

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

// Cache entries of a fixed size, standing for the loaded thumbnails.
class Thumb final : public bcCacheEntry {
 public:
  explicit Thumb(int32_t key) : key_(key) {}
  int32_t Compare(bcCacheEntry* other) override { return static_cast<Thumb*>(other)->key_ == key_ ? 0 : 1; }
  int32_t Load() override { return 1; }
  bcCacheEntry* Copy() override { return new Thumb(key_); }
  uint64_t GetSize() override { return 160 * 120 * 3; }

 private:
  int32_t key_;
};

void Cache_GalleryPageRepaint(benchmark::State& state) {
  bcCache cache;
  for (int32_t i = 0; i < 50; ++i) {
    Thumb key(i);
    cache.Get(&key);
  }
  for (auto _ : state)
    for (int32_t i = 0; i < 50; ++i) {
      Thumb key(i);
      benchmark::DoNotOptimize(cache.Get(&key));
    }
}
BENCHMARK(Cache_GalleryPageRepaint)->Unit(benchmark::kMicrosecond);

// Burns the budget in processor time: a ratio above 1 against it means
// the repaint took longer.
void Budget(benchmark::State& state) {
  const double budget = double(state.range(0)) / 1000.0;
  for (auto _ : state) {
    timespec start{}, now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
    do clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    while (double(now.tv_sec - start.tv_sec) + double(now.tv_nsec - start.tv_nsec) / 1e9 < budget);
  }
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
  pairs.push_back(Pair{"50-picture gallery page repaint from the cache / 20 ms", "Cache_GalleryPageRepaint",
                       "Budget/20/iterations:20", 1.0});
  return kvbench::RunWithRatios(argc, argv, pairs);
}
