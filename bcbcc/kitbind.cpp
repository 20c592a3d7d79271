// Entries of the imaging kit bound at their first call.
#include "bcbcc/kitbind.h"

#include <dlfcn.h>
#include <unistd.h>

#include <string>

#include "gxmemman/module.h"

namespace {

// One module cell per kit library.
struct KitLibrary {
  const char* file;
  void* module;
};

// The kit's file beside this library (the program folder) when it is
// there, else its plain name for the system's search.
std::string LibraryFile(const char* file) {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&LibraryFile), &info) && info.dli_fname) {
    std::string folder = info.dli_fname;
    const size_t slash = folder.rfind('/');
    if (slash != std::string::npos) {
      const std::string beside = folder.substr(0, slash + 1) + file;
      if (access(beside.c_str(), F_OK) == 0) return beside;
    }
  }
  return file;
}

KitLibrary krn{"ltkrnu.dll", nullptr};
KitLibrary dis{"ltdisu.dll", nullptr};
KitLibrary clr{"ltimgclru.dll", nullptr};
KitLibrary efx{"ltimgefxu.dll", nullptr};

// The entry in its cell, or null when it cannot be bound.
void* Entry(const char* name, void** cell, KitLibrary& library) {
  if (*cell == nullptr) {
    const std::string file = LibraryFile(library.file);
    return gxDynamicDLLProcCall(name, cell, file.c_str(), &library.module) ? *cell : nullptr;
  }
  return gxDynamicDLLProcCall(name, cell, library.file, &library.module) ? *cell : nullptr;
}

}  // namespace

namespace bckit {

int32_t L_CreateBitmap(pBITMAPHANDLE bitmap, uint32_t structSize, uint32_t memory, uint32_t width, uint32_t height, int32_t bitsPerPixel, int32_t order, void* palette, int32_t viewPerspective, uint8_t* data, uint32_t dataSize) {
  static void* cell;
  using Fn = int32_t (*)(pBITMAPHANDLE, uint32_t, uint32_t, uint32_t, uint32_t, int32_t, int32_t, void*, int32_t, uint8_t*, uint32_t);
  void* address = Entry("L_CreateBitmap", &cell, krn);
  return address ? reinterpret_cast<Fn>(address)(bitmap, structSize, memory, width, height, bitsPerPixel, order, palette, viewPerspective, data, dataSize) : 0;
}

int32_t L_CopyBitmap(pBITMAPHANDLE destination, pBITMAPHANDLE source, uint32_t structSize) {
  static void* cell;
  using Fn = int32_t (*)(pBITMAPHANDLE, pBITMAPHANDLE, uint32_t);
  void* address = Entry("L_CopyBitmap", &cell, krn);
  return address ? reinterpret_cast<Fn>(address)(destination, source, structSize) : 0;
}

int32_t L_FreeBitmap(pBITMAPHANDLE bitmap) {
  static void* cell;
  using Fn = int32_t (*)(pBITMAPHANDLE);
  void* address = Entry("L_FreeBitmap", &cell, krn);
  return address ? reinterpret_cast<Fn>(address)(bitmap) : 0;
}

int32_t L_FillBitmap(pBITMAPHANDLE bitmap, COLORREF_KIT colour) {
  static void* cell;
  using Fn = int32_t (*)(pBITMAPHANDLE, COLORREF_KIT);
  void* address = Entry("L_FillBitmap", &cell, krn);
  return address ? reinterpret_cast<Fn>(address)(bitmap, colour) : 0;
}

int32_t L_SizeBitmap(pBITMAPHANDLE bitmap, int32_t width, int32_t height, uint32_t flags) {
  static void* cell;
  using Fn = int32_t (*)(pBITMAPHANDLE, int32_t, int32_t, uint32_t);
  void* address = Entry("L_SizeBitmap", &cell, krn);
  return address ? reinterpret_cast<Fn>(address)(bitmap, width, height, flags) : 0;
}

int32_t L_TrimBitmap(pBITMAPHANDLE bitmap, int32_t left, int32_t top, uint32_t width, uint32_t height) {
  static void* cell;
  using Fn = int32_t (*)(pBITMAPHANDLE, int32_t, int32_t, uint32_t, uint32_t);
  void* address = Entry("L_TrimBitmap", &cell, krn);
  return address ? reinterpret_cast<Fn>(address)(bitmap, left, top, width, height) : 0;
}

int32_t L_RotateBitmap(pBITMAPHANDLE bitmap, int32_t angle, uint32_t flags, COLORREF_KIT fill) {
  static void* cell;
  using Fn = int32_t (*)(pBITMAPHANDLE, int32_t, uint32_t, COLORREF_KIT);
  void* address = Entry("L_RotateBitmap", &cell, krn);
  return address ? reinterpret_cast<Fn>(address)(bitmap, angle, flags, fill) : 0;
}

int32_t L_ReverseBitmap(pBITMAPHANDLE bitmap) {
  static void* cell;
  using Fn = int32_t (*)(pBITMAPHANDLE);
  void* address = Entry("L_ReverseBitmap", &cell, krn);
  return address ? reinterpret_cast<Fn>(address)(bitmap) : 0;
}

int32_t L_FlipBitmap(pBITMAPHANDLE bitmap) {
  static void* cell;
  using Fn = int32_t (*)(pBITMAPHANDLE);
  void* address = Entry("L_FlipBitmap", &cell, krn);
  return address ? reinterpret_cast<Fn>(address)(bitmap) : 0;
}

int32_t L_ChangeBitmapViewPerspective(pBITMAPHANDLE destination, pBITMAPHANDLE source, uint32_t structSize, int32_t viewPerspective) {
  static void* cell;
  using Fn = int32_t (*)(pBITMAPHANDLE, pBITMAPHANDLE, uint32_t, int32_t);
  void* address = Entry("L_ChangeBitmapViewPerspective", &cell, krn);
  return address ? reinterpret_cast<Fn>(address)(destination, source, structSize, viewPerspective) : 0;
}

int32_t L_ColorResBitmap(pBITMAPHANDLE source, pBITMAPHANDLE destination, uint32_t structSize, int32_t bitsPerPixel, uint32_t flags, void* palette, void* hpalette, uint32_t colours, void* callback, void* user) {
  static void* cell;
  using Fn = int32_t (*)(pBITMAPHANDLE, pBITMAPHANDLE, uint32_t, int32_t, uint32_t, void*, void*, uint32_t, void*, void*);
  void* address = Entry("L_ColorResBitmap", &cell, krn);
  return address ? reinterpret_cast<Fn>(address)(source, destination, structSize, bitsPerPixel, flags, palette, hpalette, colours, callback, user) : 0;
}

int32_t L_IsGrayScaleBitmap(pBITMAPHANDLE bitmap) {
  static void* cell;
  using Fn = int32_t (*)(pBITMAPHANDLE);
  void* address = Entry("L_IsGrayScaleBitmap", &cell, krn);
  return address ? reinterpret_cast<Fn>(address)(bitmap) : 0;
}

COLORREF_KIT L_GetPixelColor(pBITMAPHANDLE bitmap, int32_t row, int32_t column) {
  static void* cell;
  using Fn = COLORREF_KIT (*)(pBITMAPHANDLE, int32_t, int32_t);
  void* address = Entry("L_GetPixelColor", &cell, krn);
  return address ? reinterpret_cast<Fn>(address)(bitmap, row, column) : 0;
}

int32_t L_SetBitmapRgnEllipse(pBITMAPHANDLE bitmap, void* transform, RECT* rect, uint32_t combine) {
  static void* cell;
  using Fn = int32_t (*)(pBITMAPHANDLE, void*, RECT*, uint32_t);
  void* address = Entry("L_SetBitmapRgnEllipse", &cell, dis);
  return address ? reinterpret_cast<Fn>(address)(bitmap, transform, rect, combine) : 0;
}

int32_t L_FreeBitmapRgn(pBITMAPHANDLE bitmap) {
  static void* cell;
  using Fn = int32_t (*)(pBITMAPHANDLE);
  void* address = Entry("L_FreeBitmapRgn", &cell, dis);
  return address ? reinterpret_cast<Fn>(address)(bitmap) : 0;
}

int32_t L_CombineBitmap(pBITMAPHANDLE destination, int32_t x, int32_t y, int32_t width, int32_t height, pBITMAPHANDLE source, int32_t xSource, int32_t ySource, uint32_t flags, uint32_t reserved) {
  static void* cell;
  using Fn = int32_t (*)(pBITMAPHANDLE, int32_t, int32_t, int32_t, int32_t, pBITMAPHANDLE, int32_t, int32_t, uint32_t, uint32_t);
  void* address = Entry("L_CombineBitmap", &cell, efx);
  return address ? reinterpret_cast<Fn>(address)(destination, x, y, width, height, source, xSource, ySource, flags, reserved) : 0;
}

int32_t L_RemapBitmapIntensity(pBITMAPHANDLE bitmap, int32_t* table, uint32_t length, uint32_t channel) {
  static void* cell;
  using Fn = int32_t (*)(pBITMAPHANDLE, int32_t*, uint32_t, uint32_t);
  void* address = Entry("L_RemapBitmapIntensity", &cell, clr);
  return address ? reinterpret_cast<Fn>(address)(bitmap, table, length, channel) : 0;
}

int32_t L_BalanceColors(pBITMAPHANDLE bitmap, BALANCING* red, BALANCING* green, BALANCING* blue, uint32_t flags) {
  static void* cell;
  using Fn = int32_t (*)(pBITMAPHANDLE, BALANCING*, BALANCING*, BALANCING*, uint32_t);
  void* address = Entry("L_BalanceColors", &cell, clr);
  return address ? reinterpret_cast<Fn>(address)(bitmap, red, green, blue, flags) : 0;
}

int32_t L_RemoveRedeyeBitmap(pBITMAPHANDLE bitmap, COLORREF_KIT colour, uint32_t threshold, int32_t lightness, uint32_t flags) {
  static void* cell;
  using Fn = int32_t (*)(pBITMAPHANDLE, COLORREF_KIT, uint32_t, int32_t, uint32_t);
  void* address = Entry("L_RemoveRedeyeBitmap", &cell, clr);
  return address ? reinterpret_cast<Fn>(address)(bitmap, colour, threshold, lightness, flags) : 0;
}

int32_t L_ConvertToColoredGray(pBITMAPHANDLE bitmap, int32_t red, int32_t green, int32_t blue, int32_t redGray, int32_t greenGray, int32_t blueGray, uint32_t flags) {
  static void* cell;
  using Fn = int32_t (*)(pBITMAPHANDLE, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t);
  void* address = Entry("L_ConvertToColoredGray", &cell, clr);
  return address ? reinterpret_cast<Fn>(address)(bitmap, red, green, blue, redGray, greenGray, blueGray, flags) : 0;
}

int32_t L_ChangeBitmapIntensity(pBITMAPHANDLE bitmap, int32_t change, uint32_t flags) {
  static void* cell;
  using Fn = int32_t (*)(pBITMAPHANDLE, int32_t, uint32_t);
  void* address = Entry("L_ChangeBitmapIntensity", &cell, clr);
  return address ? reinterpret_cast<Fn>(address)(bitmap, change, flags) : 0;
}

int32_t L_ChangeBitmapContrast(pBITMAPHANDLE bitmap, int32_t change, uint32_t flags) {
  static void* cell;
  using Fn = int32_t (*)(pBITMAPHANDLE, int32_t, uint32_t);
  void* address = Entry("L_ChangeBitmapContrast", &cell, clr);
  return address ? reinterpret_cast<Fn>(address)(bitmap, change, flags) : 0;
}

int32_t L_SolarizeBitmap(pBITMAPHANDLE bitmap, uint32_t threshold, uint32_t flags) {
  static void* cell;
  using Fn = int32_t (*)(pBITMAPHANDLE, uint32_t, uint32_t);
  void* address = Entry("L_SolarizeBitmap", &cell, clr);
  return address ? reinterpret_cast<Fn>(address)(bitmap, threshold, flags) : 0;
}

int32_t L_PosterizeBitmap(pBITMAPHANDLE bitmap, uint32_t levels, uint32_t flags) {
  static void* cell;
  using Fn = int32_t (*)(pBITMAPHANDLE, uint32_t, uint32_t);
  void* address = Entry("L_PosterizeBitmap", &cell, clr);
  return address ? reinterpret_cast<Fn>(address)(bitmap, levels, flags) : 0;
}

int32_t L_MosaicBitmap(pBITMAPHANDLE bitmap, uint32_t size, uint32_t flags) {
  static void* cell;
  using Fn = int32_t (*)(pBITMAPHANDLE, uint32_t, uint32_t);
  void* address = Entry("L_MosaicBitmap", &cell, efx);
  return address ? reinterpret_cast<Fn>(address)(bitmap, size, flags) : 0;
}

int32_t L_EmbossBitmap(pBITMAPHANDLE bitmap, uint32_t direction, uint32_t depth, uint32_t flags) {
  static void* cell;
  using Fn = int32_t (*)(pBITMAPHANDLE, uint32_t, uint32_t, uint32_t);
  void* address = Entry("L_EmbossBitmap", &cell, efx);
  return address ? reinterpret_cast<Fn>(address)(bitmap, direction, depth, flags) : 0;
}

int32_t L_OilifyBitmap(pBITMAPHANDLE bitmap, uint32_t size, uint32_t flags) {
  static void* cell;
  using Fn = int32_t (*)(pBITMAPHANDLE, uint32_t, uint32_t);
  void* address = Entry("L_OilifyBitmap", &cell, efx);
  return address ? reinterpret_cast<Fn>(address)(bitmap, size, flags) : 0;
}

int32_t L_UnsharpMaskBitmap(pBITMAPHANDLE bitmap, int32_t amount, int32_t radius, int32_t threshold, uint32_t colourType) {
  static void* cell;
  using Fn = int32_t (*)(pBITMAPHANDLE, int32_t, int32_t, int32_t, uint32_t);
  void* address = Entry("L_UnsharpMaskBitmap", &cell, efx);
  return address ? reinterpret_cast<Fn>(address)(bitmap, amount, radius, threshold, colourType) : 0;
}

}  // namespace bckit
