// Picture effects on a 12-megapixel picture through the core classes
// (bcBitmap::ApplyEffect, bound to the imaging kit at run time) against the
// kit's own operation called directly; and the bitmap cache answering the
// 50 pictures of a gallery page that are already loaded.
//
// Targets: each effect through the classes within 2x of the kit's own
// operation; the 50 lookups of a repaint well under 20 ms.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstring>
#include <string>

#include "bcbcc/bitmap.h"
#include "bcbcc/cache.h"

namespace {

constexpr uint32_t kWidth = 4000, kHeight = 3000;

// A picture with every byte different from its neighbours.
void Fill(BITMAPHANDLE* h) {
  for (uint64_t i = 0; i < h->Size; ++i) h->Data[i] = uint8_t(i * 2654435761u >> 13);
}

struct Picture {
  BITMAPHANDLE h{};
  Picture() {
    bcBitmap::CreateBitmap(&h, 1, kWidth, kHeight, 24, ORDER_BGR, nullptr, TOP_LEFT, nullptr, 0);
    Fill(&h);
  }
  ~Picture() { bcBitmap::FreeBitmap(&h); }
};

// The kit's entry, looked up directly in its library beside the programs.
template <typename Fn>
Fn Direct(const char* library, const char* name) {
  Dl_info info{};
  dladdr(reinterpret_cast<void*>(&bcCalcDisplay), &info);
  std::string folder = info.dli_fname ? info.dli_fname : "";
  folder = folder.substr(0, folder.rfind('/') + 1);
  void* lib = dlopen((folder + library).c_str(), RTLD_NOW | RTLD_LOCAL);
  return lib ? reinterpret_cast<Fn>(dlsym(lib, name)) : nullptr;
}

void ViaClasses_Brightness(benchmark::State& state) {
  Picture p;
  GXBRIGHTNESS b{10};
  for (auto _ : state) benchmark::DoNotOptimize(bcBitmap::ApplyEffect(&p.h, &b));
}
BENCHMARK(ViaClasses_Brightness)->Unit(benchmark::kMillisecond);

void Direct_Brightness(benchmark::State& state) {
  Picture p;
  auto fn = Direct<int32_t (*)(pBITMAPHANDLE, int32_t, uint32_t)>("ltimgclru.dll", "L_ChangeBitmapIntensity");
  if (!fn) return state.SkipWithError("kit not found");
  for (auto _ : state) benchmark::DoNotOptimize(fn(&p.h, 10, 0));
}
BENCHMARK(Direct_Brightness)->Unit(benchmark::kMillisecond);

void ViaClasses_Exposure(benchmark::State& state) {
  Picture p;
  GXEXPOSURE e{};
  e.masterLow = 20, e.masterHigh = 230;
  for (auto _ : state) benchmark::DoNotOptimize(bcBitmap::ApplyEffect(&p.h, &e));
}
BENCHMARK(ViaClasses_Exposure)->Unit(benchmark::kMillisecond);

void Direct_Exposure(benchmark::State& state) {
  Picture p;
  auto fn = Direct<int32_t (*)(pBITMAPHANDLE, int32_t*, uint32_t, uint32_t)>("ltimgclru.dll", "L_RemapBitmapIntensity");
  if (!fn) return state.SkipWithError("kit not found");
  int32_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = i < 20 ? 0 : i > 230 ? 255 : (i - 20) * 255 / 210;
  for (auto _ : state) benchmark::DoNotOptimize(fn(&p.h, table, 256, 0));
}
BENCHMARK(Direct_Exposure)->Unit(benchmark::kMillisecond);

void ViaClasses_Sharpness(benchmark::State& state) {
  Picture p;
  GXSHARPNESS s{100, 2, 5};
  for (auto _ : state) benchmark::DoNotOptimize(bcBitmap::ApplyEffect(&p.h, &s));
}
BENCHMARK(ViaClasses_Sharpness)->Unit(benchmark::kMillisecond);

void Direct_Sharpness(benchmark::State& state) {
  Picture p;
  auto fn = Direct<int32_t (*)(pBITMAPHANDLE, int32_t, int32_t, int32_t, uint32_t)>("ltimgefxu.dll",
                                                                                    "L_UnsharpMaskBitmap");
  if (!fn) return state.SkipWithError("kit not found");
  for (auto _ : state) benchmark::DoNotOptimize(fn(&p.h, 100, 2, 5, 1));
}
BENCHMARK(Direct_Sharpness)->Unit(benchmark::kMillisecond);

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

}  // namespace

BENCHMARK_MAIN();
