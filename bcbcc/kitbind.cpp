// Entries of the imaging kit bound at their first call.
#include "bcbcc/kitbind.h"

#include <dlfcn.h>
#include <unistd.h>

#include <string>
#include <type_traits>

#include "gxmemman/module.h"

namespace {

// One module cell per kit library.
struct KitLibrary {
  // The plain file name, without a folder. LibraryFile joins it to this library's own folder to
  // test for a copy there, and Entry also passes it on as it stands once a cell is filled.
  const char* file;
  // Starts null and is handed by address to gxDynamicDLLProcCall, so all entries of one library
  // share this single cell. Forwarders must therefore take the KitLibrary by reference; a copy
  // would give the call a module cell that is lost on return.
  void* module;
};

// The kit's file beside this library (the program folder) when it is
// there, else its plain name for the system's search.
std::string LibraryFile(const char* file) {
  // Zeroed first, so that dli_fname is null rather than garbage if it is left unset.
  Dl_info info{};
  // The address of this very function serves as the probe: dladdr reports the loaded object that
  // contains it, which is the one this code was linked into. It returns 0 on failure, and the name
  // is tested as well because a null pointer must not reach the std::string below.
  if (dladdr(reinterpret_cast<void*>(&LibraryFile), &info) && info.dli_fname) {
    std::string folder = info.dli_fname;
    // Only the last slash matters, since it ends the folder part. For "/opt/app/libx.so" it is at
    // index 8, so substr(0, 9) keeps "/opt/app/" with its slash, and the kernel library becomes
    // "/opt/app/ltkrnu.dll".
    const size_t slash = folder.rfind('/');
    // Without a slash there is no folder to look in. Skipping this test would let npos + 1 wrap to
    // 0, leave an empty folder and probe the current directory instead.
    if (slash != std::string::npos) {
      const std::string beside = folder.substr(0, slash + 1) + file;
      // F_OK asks only whether the file exists, not whether it can be read or loaded. A file that
      // is present is therefore chosen even if binding from it then fails; the plain name is not
      // tried as a second choice here.
      if (access(beside.c_str(), F_OK) == 0) return beside;
    }
  }
  // Reached when the object's name is unknown, when it has no folder part, or when no such file
  // lies beside it.
  return file;
}

// These seven records are initialised from constants, so they are ready before any dynamic
// initialiser runs and a forwarder may be called from one. They are not const, because the module
// cells are written through the pointers passed on in Entry.
KitLibrary krn{"ltkrnu.dll", nullptr};
KitLibrary dis{"ltdisu.dll", nullptr};
KitLibrary fil{"ltfilu.dll", nullptr};
KitLibrary clr{"ltimgclru.dll", nullptr};
KitLibrary efx{"ltimgefxu.dll", nullptr};
// Used by the five L_Twain forwarders only, so a program that never calls them never asks for this
// library through this code.
KitLibrary twn{"lttwnu.dll", nullptr};
// Easy to confuse with efx above: this one serves L_EfxPaintBitmap alone, while efx serves the
// picture effects and L_CombineBitmap. Passing the wrong record still compiles, because both have
// the same type, and shows up only when the name is looked up in the wrong library.
KitLibrary efxu{"ltefxu.dll", nullptr};

// The entry in its cell, or null when it cannot be bound.
void* Entry(const char* name, void** cell, KitLibrary& library) {
  // The path is worked out only while the cell is empty, which keeps the dladdr and access calls
  // off the path of an entry that is already bound. If a binding attempt leaves the cell null, the
  // next call comes through here and looks for the file again.
  if (*cell == nullptr) {
    // Held in a named local so that the characters behind c_str() stay valid for the whole call
    // below.
    const std::string file = LibraryFile(library.file);
    // The cell is read only after the call has reported success, since the call is what fills it.
    // On failure null is returned whatever the cell holds, and Forward relies on that null to skip
    // the jump.
    return gxDynamicDLLProcCall(name, cell, file.c_str(), &library.module) ? *cell : nullptr;
  }
  // A filled cell is not taken on its own: the call is still made and its result still decides
  // between the address and null. The plain name is enough here, as no file has to be found for a
  // cell that already has its address.
  return gxDynamicDLLProcCall(name, cell, library.file, &library.module) ? *cell : nullptr;
}

// Continues into the entry with the caller's arguments, unchanged; 0 (or
// null) when the entry cannot be bound. Fn is the entry's own type as the
// kit declares it.
template <typename Fn, typename... A>
auto Forward(const char* name, void** cell, KitLibrary& library, A... args) {
  using Result = std::invoke_result_t<Fn, A...>;
  // Binding comes first and touches none of the caller's arguments. If it fails, out-parameters
  // keep whatever the caller had put in them, so callers should set them beforehand if they read
  // them afterwards.
  void* address = Entry(name, cell, library);
  // The cast is only as good as the pairing of Fn and name, which the compiler cannot check: a
  // name that belongs to another entry would be called with the wrong signature. The arguments
  // travel by value, so pointers are copied but what they point to remains the caller's. Result{}
  // covers the integer, colour and pointer results with one expression.
  return address ? reinterpret_cast<Fn>(address)(args...) : Result{};
}

}  // namespace

namespace bckit {

int32_t L_CreateBitmap(pBITMAPHANDLE bitmap, uint32_t structSize, uint32_t memory, uint32_t width,
                       uint32_t height, int32_t bitsPerPixel, int32_t order, void* palette,
                       int32_t viewPerspective, uint8_t* data, uint32_t dataSize) {
  // A function-local static starts as null with no initialiser, which is the unbound state Entry
  // tests for. It must stay inside its own function: a cell shared by two forwarders would hold
  // the first one's address when the second one is called.
  static void* cell;
  // The leading :: picks the kit's declaration; without it the name would mean this forwarder in
  // bckit. As decltype does not evaluate its operand, the kit's symbol is not referenced and need
  // not be present at link time. The same pattern is used by the forwarders below, so a new one
  // needs the name, the string and the library to agree.
  return Forward<decltype(&::L_CreateBitmap)>("L_CreateBitmap", &cell, krn, bitmap, structSize, memory, width,
                                              height, bitsPerPixel, order, palette, viewPerspective, data,
                                              dataSize);
}

// Destination comes first here, but L_ColorResBitmap and L_ResizeBitmap take the source first.
// Both handles have the same type, so a swapped pair compiles without complaint.
int32_t L_CopyBitmap(pBITMAPHANDLE destination, pBITMAPHANDLE source, uint32_t structSize) {
  static void* cell;
  return Forward<decltype(&::L_CopyBitmap)>("L_CopyBitmap", &cell, krn, destination, source, structSize);
}

int32_t L_FreeBitmap(pBITMAPHANDLE bitmap) {
  static void* cell;
  return Forward<decltype(&::L_FreeBitmap)>("L_FreeBitmap", &cell, krn, bitmap);
}

int32_t L_FillBitmap(pBITMAPHANDLE bitmap, COLORREF_KIT colour) {
  static void* cell;
  return Forward<decltype(&::L_FillBitmap)>("L_FillBitmap", &cell, krn, bitmap, colour);
}

int32_t L_SizeBitmap(pBITMAPHANDLE bitmap, int32_t width, int32_t height, uint32_t flags) {
  static void* cell;
  return Forward<decltype(&::L_SizeBitmap)>("L_SizeBitmap", &cell, krn, bitmap, width, height, flags);
}

// left and top are signed but width and height are not, unlike in L_SizeBitmap. A computed width
// of -1 would arrive as 4294967295, so negative sizes have to be caught by the caller; nothing is
// checked on the way.
int32_t L_TrimBitmap(pBITMAPHANDLE bitmap, int32_t left, int32_t top, uint32_t width, uint32_t height) {
  static void* cell;
  return Forward<decltype(&::L_TrimBitmap)>("L_TrimBitmap", &cell, krn, bitmap, left, top, width, height);
}

int32_t L_RotateBitmap(pBITMAPHANDLE bitmap, int32_t angle, uint32_t flags, COLORREF_KIT fill) {
  static void* cell;
  return Forward<decltype(&::L_RotateBitmap)>("L_RotateBitmap", &cell, krn, bitmap, angle, flags, fill);
}

int32_t L_ReverseBitmap(pBITMAPHANDLE bitmap) {
  static void* cell;
  return Forward<decltype(&::L_ReverseBitmap)>("L_ReverseBitmap", &cell, krn, bitmap);
}

int32_t L_FlipBitmap(pBITMAPHANDLE bitmap) {
  static void* cell;
  return Forward<decltype(&::L_FlipBitmap)>("L_FlipBitmap", &cell, krn, bitmap);
}

int32_t L_ChangeBitmapViewPerspective(pBITMAPHANDLE destination, pBITMAPHANDLE source, uint32_t structSize,
                                      int32_t viewPerspective) {
  static void* cell;
  return Forward<decltype(&::L_ChangeBitmapViewPerspective)>(
      "L_ChangeBitmapViewPerspective", &cell, krn, destination, source, structSize, viewPerspective);
}

// Source first, then destination, the reverse of L_CopyBitmap. callback is an untyped pointer, so
// the compiler cannot verify the signature of the function behind it.
int32_t L_ColorResBitmap(pBITMAPHANDLE source, pBITMAPHANDLE destination, uint32_t structSize,
                         int32_t bitsPerPixel, uint32_t flags, void* palette, void* hpalette,
                         uint32_t colours, void* callback, void* user) {
  static void* cell;
  return Forward<decltype(&::L_ColorResBitmap)>("L_ColorResBitmap", &cell, krn, source, destination,
                                                structSize, bitsPerPixel, flags, palette, hpalette, colours,
                                                callback, user);
}

int32_t L_IsGrayScaleBitmap(pBITMAPHANDLE bitmap) {
  static void* cell;
  return Forward<decltype(&::L_IsGrayScaleBitmap)>("L_IsGrayScaleBitmap", &cell, krn, bitmap);
}

// Row comes before column, that is y before x, while L_PointToBitmap takes x first. An unbound
// entry yields the colour value 0, which has no separate marking as a failure.
COLORREF_KIT L_GetPixelColor(pBITMAPHANDLE bitmap, int32_t row, int32_t column) {
  static void* cell;
  return Forward<decltype(&::L_GetPixelColor)>("L_GetPixelColor", &cell, krn, bitmap, row, column);
}

// The region entries are bound from the display library, not the kernel library that serves most
// of the plain bitmap calls. The same holds for the other region forwarders further down.
int32_t L_SetBitmapRgnEllipse(pBITMAPHANDLE bitmap, void* transform, RECT* rect, uint32_t combine) {
  static void* cell;
  return Forward<decltype(&::L_SetBitmapRgnEllipse)>("L_SetBitmapRgnEllipse", &cell, dis, bitmap, transform,
                                                     rect, combine);
}

int32_t L_FreeBitmapRgn(pBITMAPHANDLE bitmap) {
  static void* cell;
  return Forward<decltype(&::L_FreeBitmapRgn)>("L_FreeBitmapRgn", &cell, dis, bitmap);
}

// The destination and its rectangle lead, and the source follows with only an origin, because one
// width and height serve both sides.
int32_t L_CombineBitmap(pBITMAPHANDLE destination, int32_t x, int32_t y, int32_t width, int32_t height,
                        pBITMAPHANDLE source, int32_t xSource, int32_t ySource, uint32_t flags,
                        uint32_t reserved) {
  static void* cell;
  return Forward<decltype(&::L_CombineBitmap)>("L_CombineBitmap", &cell, efx, destination, x, y, width,
                                               height, source, xSource, ySource, flags, reserved);
}

int32_t L_RemapBitmapIntensity(pBITMAPHANDLE bitmap, int32_t* table, uint32_t length, uint32_t channel) {
  static void* cell;
  return Forward<decltype(&::L_RemapBitmapIntensity)>("L_RemapBitmapIntensity", &cell, clr, bitmap, table,
                                                      length, channel);
}

// The three channel records share one type, so their order of red, green, blue is the only thing
// that tells them apart.
int32_t L_BalanceColors(pBITMAPHANDLE bitmap, BALANCING* red, BALANCING* green, BALANCING* blue,
                        uint32_t flags) {
  static void* cell;
  return Forward<decltype(&::L_BalanceColors)>("L_BalanceColors", &cell, clr, bitmap, red, green, blue,
                                               flags);
}

int32_t L_RemoveRedeyeBitmap(pBITMAPHANDLE bitmap, COLORREF_KIT colour, uint32_t threshold, int32_t lightness,
                             uint32_t flags) {
  static void* cell;
  return Forward<decltype(&::L_RemoveRedeyeBitmap)>("L_RemoveRedeyeBitmap", &cell, clr, bitmap, colour,
                                                    threshold, lightness, flags);
}

// Six integers of the same type in two groups of three: first red, green, blue, then the three
// gray values in the same channel order. Mixing up the groups is not caught by the compiler.
int32_t L_ConvertToColoredGray(pBITMAPHANDLE bitmap, int32_t red, int32_t green, int32_t blue,
                               int32_t redGray, int32_t greenGray, int32_t blueGray, uint32_t flags) {
  static void* cell;
  return Forward<decltype(&::L_ConvertToColoredGray)>("L_ConvertToColoredGray", &cell, clr, bitmap, red,
                                                      green, blue, redGray, greenGray, blueGray, flags);
}

int32_t L_ChangeBitmapIntensity(pBITMAPHANDLE bitmap, int32_t change, uint32_t flags) {
  static void* cell;
  return Forward<decltype(&::L_ChangeBitmapIntensity)>("L_ChangeBitmapIntensity", &cell, clr, bitmap, change,
                                                       flags);
}

int32_t L_ChangeBitmapContrast(pBITMAPHANDLE bitmap, int32_t change, uint32_t flags) {
  static void* cell;
  return Forward<decltype(&::L_ChangeBitmapContrast)>("L_ChangeBitmapContrast", &cell, clr, bitmap, change,
                                                      flags);
}

int32_t L_SolarizeBitmap(pBITMAPHANDLE bitmap, uint32_t threshold, uint32_t flags) {
  static void* cell;
  return Forward<decltype(&::L_SolarizeBitmap)>("L_SolarizeBitmap", &cell, clr, bitmap, threshold, flags);
}

int32_t L_PosterizeBitmap(pBITMAPHANDLE bitmap, uint32_t levels, uint32_t flags) {
  static void* cell;
  return Forward<decltype(&::L_PosterizeBitmap)>("L_PosterizeBitmap", &cell, clr, bitmap, levels, flags);
}

// From here to L_UnsharpMaskBitmap the library changes from clr to efx. The signatures look like
// those of the colour calls above, so the record is the detail to watch when copying one of them.
int32_t L_MosaicBitmap(pBITMAPHANDLE bitmap, uint32_t size, uint32_t flags) {
  static void* cell;
  return Forward<decltype(&::L_MosaicBitmap)>("L_MosaicBitmap", &cell, efx, bitmap, size, flags);
}

int32_t L_EmbossBitmap(pBITMAPHANDLE bitmap, uint32_t direction, uint32_t depth, uint32_t flags) {
  static void* cell;
  return Forward<decltype(&::L_EmbossBitmap)>("L_EmbossBitmap", &cell, efx, bitmap, direction, depth, flags);
}

int32_t L_OilifyBitmap(pBITMAPHANDLE bitmap, uint32_t size, uint32_t flags) {
  static void* cell;
  return Forward<decltype(&::L_OilifyBitmap)>("L_OilifyBitmap", &cell, efx, bitmap, size, flags);
}

int32_t L_UnsharpMaskBitmap(pBITMAPHANDLE bitmap, int32_t amount, int32_t radius, int32_t threshold,
                            uint32_t colourType) {
  static void* cell;
  return Forward<decltype(&::L_UnsharpMaskBitmap)>("L_UnsharpMaskBitmap", &cell, efx, bitmap, amount, radius,
                                                   threshold, colourType);
}

// Kernel
int32_t L_AccessBitmap(pBITMAPHANDLE bitmap) {
  static void* cell;
  return Forward<decltype(&::L_AccessBitmap)>("L_AccessBitmap", &cell, krn, bitmap);
}
int32_t L_ReleaseBitmap(pBITMAPHANDLE bitmap) {
  static void* cell;
  return Forward<decltype(&::L_ReleaseBitmap)>("L_ReleaseBitmap", &cell, krn, bitmap);
}
int32_t L_ChangeFromDIB(pBITMAPHANDLE bitmap, uint32_t structSize, void* dib) {
  static void* cell;
  return Forward<decltype(&::L_ChangeFromDIB)>("L_ChangeFromDIB", &cell, krn, bitmap, structSize, dib);
}
// Returns a pointer, so the value-initialised result for an unbound entry is null here rather than
// a number. L_ConvertToDIB and L_ChangeToDDB behave the same way.
void* L_ChangeToDIB(pBITMAPHANDLE bitmap, uint32_t type) {
  static void* cell;
  return Forward<decltype(&::L_ChangeToDIB)>("L_ChangeToDIB", &cell, krn, bitmap, type);
}
int32_t L_ConvertFromDIB(pBITMAPHANDLE bitmap, uint32_t structSize, const void* header, const uint8_t* bits) {
  static void* cell;
  return Forward<decltype(&::L_ConvertFromDIB)>("L_ConvertFromDIB", &cell, krn, bitmap, structSize, header,
                                                bits);
}
void* L_ConvertToDIB(pBITMAPHANDLE bitmap, uint32_t type) {
  static void* cell;
  return Forward<decltype(&::L_ConvertToDIB)>("L_ConvertToDIB", &cell, krn, bitmap, type);
}
int32_t L_DefaultDithering(uint32_t method) {
  static void* cell;
  return Forward<decltype(&::L_DefaultDithering)>("L_DefaultDithering", &cell, krn, method);
}
int32_t L_GetBitmapAlpha(pBITMAPHANDLE bitmap, pBITMAPHANDLE alpha, uint32_t structSize) {
  static void* cell;
  return Forward<decltype(&::L_GetBitmapAlpha)>("L_GetBitmapAlpha", &cell, krn, bitmap, alpha, structSize);
}
// Takes no structSize, unlike L_GetBitmapAlpha, so the two calls are not symmetrical.
int32_t L_SetBitmapAlpha(pBITMAPHANDLE bitmap, pBITMAPHANDLE alpha) {
  static void* cell;
  return Forward<decltype(&::L_SetBitmapAlpha)>("L_SetBitmapAlpha", &cell, krn, bitmap, alpha);
}
int32_t L_GetBitmapColors(pBITMAPHANDLE bitmap, int32_t index, int32_t count, RGBQUAD_KIT* colours) {
  static void* cell;
  return Forward<decltype(&::L_GetBitmapColors)>("L_GetBitmapColors", &cell, krn, bitmap, index, count,
                                                 colours);
}
// Has exactly the type of L_GetBitmapColors, so the name string is what separates reading from
// writing. Had the string been copied unchanged from the forwarder above, everything would still
// compile and the colours would be read instead.
int32_t L_PutBitmapColors(pBITMAPHANDLE bitmap, int32_t index, int32_t count, RGBQUAD_KIT* colours) {
  static void* cell;
  return Forward<decltype(&::L_PutBitmapColors)>("L_PutBitmapColors", &cell, krn, bitmap, index, count,
                                                 colours);
}
int32_t L_GetBitmapRow(pBITMAPHANDLE bitmap, uint8_t* buffer, int32_t row, uint32_t bytes) {
  static void* cell;
  return Forward<decltype(&::L_GetBitmapRow)>("L_GetBitmapRow", &cell, krn, bitmap, buffer, row, bytes);
}
int32_t L_PutBitmapRow(pBITMAPHANDLE bitmap, const uint8_t* buffer, int32_t row, uint32_t bytes) {
  static void* cell;
  return Forward<decltype(&::L_PutBitmapRow)>("L_PutBitmapRow", &cell, krn, bitmap, buffer, row, bytes);
}
// column sits between row and bytes. Compared with L_GetBitmapRow this shifts the byte count one
// place to the right, though a call with too few arguments is rejected by the compiler.
int32_t L_GetBitmapRowCol(pBITMAPHANDLE bitmap, uint8_t* buffer, int32_t row, int32_t column,
                          uint32_t bytes) {
  static void* cell;
  return Forward<decltype(&::L_GetBitmapRowCol)>("L_GetBitmapRowCol", &cell, krn, bitmap, buffer, row, column,
                                                 bytes);
}
int32_t L_GrayScaleBitmap(pBITMAPHANDLE bitmap, int32_t bitsPerPixel) {
  static void* cell;
  return Forward<decltype(&::L_GrayScaleBitmap)>("L_GrayScaleBitmap", &cell, krn, bitmap, bitsPerPixel);
}
int32_t L_PointToBitmap(pBITMAPHANDLE bitmap, int32_t viewPerspective, int32_t* x, int32_t* y) {
  static void* cell;
  return Forward<decltype(&::L_PointToBitmap)>("L_PointToBitmap", &cell, krn, bitmap, viewPerspective, x, y);
}
// The five functions are passed as void*, so their signatures are not checked and their order of
// open, read, write, seek, close must be kept by hand.
int32_t L_RedirectIO(void* open, void* read, void* write, void* seek, void* close, void* user) {
  static void* cell;
  return Forward<decltype(&::L_RedirectIO)>("L_RedirectIO", &cell, krn, open, read, write, seek, close, user);
}
int32_t L_ResizeBitmap(pBITMAPHANDLE source, pBITMAPHANDLE destination, uint32_t flags) {
  static void* cell;
  return Forward<decltype(&::L_ResizeBitmap)>("L_ResizeBitmap", &cell, krn, source, destination, flags);
}
// Here the callback has a proper type, and the previous callback and its user pointer come back
// through the last two parameters. If the entry cannot be bound these two are not written, so they
// should be initialised before being saved for a later restore.
int32_t L_SetStatusCallBack(STATUSCALLBACK callback, void* user, STATUSCALLBACK* oldCallback,
                            void** oldUser) {
  static void* cell;
  return Forward<decltype(&::L_SetStatusCallBack)>("L_SetStatusCallBack", &cell, krn, callback, user,
                                                   oldCallback, oldUser);
}
int32_t L_DestroyBitmapList(HBITMAPLIST list) {
  static void* cell;
  return Forward<decltype(&::L_DestroyBitmapList)>("L_DestroyBitmapList", &cell, krn, list);
}
int32_t L_GetBitmapListItem(HBITMAPLIST list, uint32_t index, pBITMAPHANDLE bitmap, uint32_t structSize) {
  static void* cell;
  return Forward<decltype(&::L_GetBitmapListItem)>("L_GetBitmapListItem", &cell, krn, list, index, bitmap,
                                                   structSize);
}

// Display
GXBITMAPSTR* L_ChangeToDDB(GXDC* dc, pBITMAPHANDLE bitmap) {
  static void* cell;
  return Forward<decltype(&::L_ChangeToDDB)>("L_ChangeToDDB", &cell, dis, dc, bitmap);
}
int32_t L_ChangeFromDDB(GXDC* dc, pBITMAPHANDLE bitmap, uint32_t structSize, GXBITMAPSTR* ddb,
                        void* palette) {
  static void* cell;
  return Forward<decltype(&::L_ChangeFromDDB)>("L_ChangeFromDDB", &cell, dis, dc, bitmap, structSize, ddb,
                                               palette);
}
// Same parameter types as L_ChangeFromDDB, so the compiler does not notice if one is called in
// place of the other.
int32_t L_ConvertFromDDB(GXDC* dc, pBITMAPHANDLE bitmap, uint32_t structSize, GXBITMAPSTR* ddb,
                         void* palette) {
  static void* cell;
  return Forward<decltype(&::L_ConvertFromDDB)>("L_ConvertFromDDB", &cell, dis, dc, bitmap, structSize, ddb,
                                                palette);
}
int32_t L_ChangeFromEMF(pBITMAPHANDLE bitmap, uint32_t structSize, void* metafile, uint32_t width,
                        uint32_t height) {
  static void* cell;
  return Forward<decltype(&::L_ChangeFromEMF)>("L_ChangeFromEMF", &cell, dis, bitmap, structSize, metafile,
                                               width, height);
}
int32_t L_CreateMaskFromBitmapRgn(pBITMAPHANDLE bitmap, pBITMAPHANDLE mask, uint32_t structSize) {
  static void* cell;
  return Forward<decltype(&::L_CreateMaskFromBitmapRgn)>("L_CreateMaskFromBitmapRgn", &cell, dis, bitmap,
                                                         mask, structSize);
}
int32_t L_GetBitmapRgnBounds(pBITMAPHANDLE bitmap, void* transform, RECT* bounds) {
  static void* cell;
  return Forward<decltype(&::L_GetBitmapRgnBounds)>("L_GetBitmapRgnBounds", &cell, dis, bitmap, transform,
                                                    bounds);
}
// The device context comes first here, but second in the two print calls below. The two types
// differ, which lets the compiler reject a swap; the four const RECT pointers get no such help.
int32_t L_PaintDC(GXDC* dc, pBITMAPHANDLE bitmap, const RECT* source, const RECT* sourceClip,
                  const RECT* destination, const RECT* destinationClip, uint32_t rop) {
  static void* cell;
  return Forward<decltype(&::L_PaintDC)>("L_PaintDC", &cell, dis, dc, bitmap, source, sourceClip, destination,
                                         destinationClip, rop);
}
int32_t L_PrintBitmap(pBITMAPHANDLE bitmap, GXDC* dc, int32_t x, int32_t y, int32_t width, int32_t height,
                      uint32_t flags) {
  static void* cell;
  return Forward<decltype(&::L_PrintBitmap)>("L_PrintBitmap", &cell, dis, bitmap, dc, x, y, width, height,
                                             flags);
}
// Matches L_PrintBitmap parameter for parameter, so a caller can switch between the two by
// changing only the name.
int32_t L_PrintBitmapFast(pBITMAPHANDLE bitmap, GXDC* dc, int32_t x, int32_t y, int32_t width, int32_t height,
                          uint32_t flags) {
  static void* cell;
  return Forward<decltype(&::L_PrintBitmapFast)>("L_PrintBitmapFast", &cell, dis, bitmap, dc, x, y, width,
                                                 height, flags);
}
int32_t L_SetBitmapRgnColor(pBITMAPHANDLE bitmap, COLORREF_KIT colour, uint32_t combine) {
  static void* cell;
  return Forward<decltype(&::L_SetBitmapRgnColor)>("L_SetBitmapRgnColor", &cell, dis, bitmap, colour,
                                                   combine);
}
int32_t L_SetBitmapRgnRect(pBITMAPHANDLE bitmap, void* transform, RECT* rect, uint32_t combine) {
  static void* cell;
  return Forward<decltype(&::L_SetBitmapRgnRect)>("L_SetBitmapRgnRect", &cell, dis, bitmap, transform, rect,
                                                  combine);
}
uint32_t L_SetDisplayMode(uint32_t mask, uint32_t flags) {
  static void* cell;
  return Forward<decltype(&::L_SetDisplayMode)>("L_SetDisplayMode", &cell, dis, mask, flags);
}
int32_t L_CancelPlaybackWait(void* playback) {
  static void* cell;
  return Forward<decltype(&::L_CancelPlaybackWait)>("L_CancelPlaybackWait", &cell, dis, playback);
}
// playback is a void** because the handle is delivered through it; the other playback calls take
// the plain void*. Since a void** converts silently to void*, passing &playback to one of those
// compiles but hands over the wrong address.
int32_t L_CreatePlayback(void** playback, pBITMAPHANDLE bitmap, HBITMAPLIST list) {
  static void* cell;
  return Forward<decltype(&::L_CreatePlayback)>("L_CreatePlayback", &cell, dis, playback, bitmap, list);
}
// list is a pointer to a handle here, whereas L_CreatePlayback takes the handle itself.
int32_t L_DestroyPlayback(void* playback, HBITMAPLIST* list) {
  static void* cell;
  return Forward<decltype(&::L_DestroyPlayback)>("L_DestroyPlayback", &cell, dis, playback, list);
}
int32_t L_GetPlaybackDelay(void* playback, uint32_t* delay) {
  static void* cell;
  return Forward<decltype(&::L_GetPlaybackDelay)>("L_GetPlaybackDelay", &cell, dis, playback, delay);
}
int32_t L_ProcessPlayback(void* playback, uint32_t* state) {
  static void* cell;
  return Forward<decltype(&::L_ProcessPlayback)>("L_ProcessPlayback", &cell, dis, playback, state);
}
int32_t L_GetPlaybackIndex(void* playback, int32_t* index) {
  static void* cell;
  return Forward<decltype(&::L_GetPlaybackIndex)>("L_GetPlaybackIndex", &cell, dis, playback, index);
}

// Files
int32_t L_FileInfo(const char16_t* file, pFILEINFO info, uint32_t structSize, uint32_t flags, void* options) {
  static void* cell;
  return Forward<decltype(&::L_FileInfo)>("L_FileInfo", &cell, fil, file, info, structSize, flags, options);
}
int32_t L_LoadBitmap(const char16_t* file, pBITMAPHANDLE bitmap, uint32_t structSize, int32_t bitsPerPixel,
                     int32_t order, void* options, pFILEINFO info) {
  static void* cell;
  return Forward<decltype(&::L_LoadBitmap)>("L_LoadBitmap", &cell, fil, file, bitmap, structSize,
                                            bitsPerPixel, order, options, info);
}
// flags comes before order here, while L_LoadFile has order before flags. One is unsigned and the
// other signed, but they convert into each other silently, so arguments copied from one call to
// the other end up exchanged.
int32_t L_LoadBitmapResize(const char16_t* file, pBITMAPHANDLE bitmap, uint32_t structSize, int32_t width,
                           int32_t height, int32_t bitsPerPixel, uint32_t flags, int32_t order, void* options,
                           pFILEINFO info) {
  static void* cell;
  return Forward<decltype(&::L_LoadBitmapResize)>("L_LoadBitmapResize", &cell, fil, file, bitmap, structSize,
                                                  width, height, bitsPerPixel, flags, order, options, info);
}
int32_t L_LoadFile(const char16_t* file, pBITMAPHANDLE bitmap, uint32_t structSize, int32_t bitsPerPixel,
                   int32_t order, uint32_t flags, FILEREADCALLBACK callback, void* user, void* options,
                   pFILEINFO info) {
  static void* cell;
  return Forward<decltype(&::L_LoadFile)>("L_LoadFile", &cell, fil, file, bitmap, structSize, bitsPerPixel,
                                          order, flags, callback, user, options, info);
}
int32_t L_CreateThumbnailFromFile(const char16_t* file, pBITMAPHANDLE bitmap, uint32_t structSize,
                                  int32_t width, int32_t height, int32_t bitsPerPixel, void* options,
                                  pFILEINFO info) {
  static void* cell;
  return Forward<decltype(&::L_CreateThumbnailFromFile)>("L_CreateThumbnailFromFile", &cell, fil, file,
                                                         bitmap, structSize, width, height, bitsPerPixel,
                                                         options, info);
}
// format, bitsPerPixel and quality are three neighbouring int32_t values, so only their position
// gives them meaning.
int32_t L_SaveBitmap(const char16_t* file, pBITMAPHANDLE bitmap, int32_t format, int32_t bitsPerPixel,
                     int32_t quality, void* options) {
  static void* cell;
  return Forward<decltype(&::L_SaveBitmap)>("L_SaveBitmap", &cell, fil, file, bitmap, format, bitsPerPixel,
                                            quality, options);
}
int32_t L_ReadFileComment(const char16_t* file, uint32_t type, uint8_t* buffer, uint32_t size,
                          void* options) {
  static void* cell;
  return Forward<decltype(&::L_ReadFileComment)>("L_ReadFileComment", &cell, fil, file, type, buffer, size,
                                                 options);
}
int32_t L_SetComment(uint32_t type, const uint8_t* comment, uint32_t size) {
  static void* cell;
  return Forward<decltype(&::L_SetComment)>("L_SetComment", &cell, fil, type, comment, size);
}
// callback is a bare void* here, unlike the typed one in L_LoadFile, so a function pointer needs
// an explicit cast and its signature goes unchecked.
int32_t L_TransformFile(const char16_t* input, const char16_t* output, uint32_t transform, void* callback,
                        void* user, void* options) {
  static void* cell;
  return Forward<decltype(&::L_TransformFile)>("L_TransformFile", &cell, fil, input, output, transform,
                                               callback, user, options);
}
// list is an address that can receive a handle, while L_GetBitmapListItem and L_DestroyBitmapList
// take the handle by value.
int32_t L_LoadBitmapList(const char16_t* file, HBITMAPLIST* list, int32_t bitsPerPixel, int32_t order,
                         void* options, pFILEINFO info) {
  static void* cell;
  return Forward<decltype(&::L_LoadBitmapList)>("L_LoadBitmapList", &cell, fil, file, list, bitsPerPixel,
                                                order, options, info);
}

// Colour
int32_t L_GetBitmapHistogram(pBITMAPHANDLE bitmap, uint32_t* histogram, uint32_t entries, uint32_t channel) {
  static void* cell;
  return Forward<decltype(&::L_GetBitmapHistogram)>("L_GetBitmapHistogram", &cell, clr, bitmap, histogram,
                                                    entries, channel);
}
int32_t L_InvertBitmap(pBITMAPHANDLE bitmap, uint32_t flags) {
  static void* cell;
  return Forward<decltype(&::L_InvertBitmap)>("L_InvertBitmap", &cell, clr, bitmap, flags);
}
int32_t L_HalfToneBitmap(pBITMAPHANDLE bitmap, uint32_t type, int32_t angle, int32_t dimension) {
  static void* cell;
  return Forward<decltype(&::L_HalfToneBitmap)>("L_HalfToneBitmap", &cell, clr, bitmap, type, angle,
                                                dimension);
}

// Picture effects
int32_t L_GaussianFilterBitmap(pBITMAPHANDLE bitmap, int32_t radius, uint32_t flags) {
  static void* cell;
  return Forward<decltype(&::L_GaussianFilterBitmap)>("L_GaussianFilterBitmap", &cell, efx, bitmap, radius,
                                                      flags);
}

// Scanner
int32_t L_TwainInitSession(HTWAINSESSION* session, void* application) {
  static void* cell;
  return Forward<decltype(&::L_TwainInitSession)>("L_TwainInitSession", &cell, twn, session, application);
}
int32_t L_TwainEndSession(HTWAINSESSION session) {
  static void* cell;
  return Forward<decltype(&::L_TwainEndSession)>("L_TwainEndSession", &cell, twn, session);
}
int32_t L_TwainGetSources(HTWAINSESSION session, TWAINSOURCECALLBACK callback, uint32_t structSize,
                          uint32_t flags, void* user) {
  static void* cell;
  return Forward<decltype(&::L_TwainGetSources)>("L_TwainGetSources", &cell, twn, session, callback,
                                                 structSize, flags, user);
}
int32_t L_TwainSelectSource(HTWAINSESSION session, void* source) {
  static void* cell;
  return Forward<decltype(&::L_TwainSelectSource)>("L_TwainSelectSource", &cell, twn, session, source);
}
// The scanner library's entry ignores its arguments, so the callback is not run and the bitmap
// stays as it was. Callers should look at the result before using the bitmap.
int32_t L_TwainAcquire(HTWAINSESSION session, pBITMAPHANDLE bitmap, uint32_t structSize,
                       TWAINBITMAPCALLBACK callback, uint32_t flags, const char16_t* templateFile,
                       void* user) {
  static void* cell;
  return Forward<decltype(&::L_TwainAcquire)>("L_TwainAcquire", &cell, twn, session, bitmap, structSize,
                                              callback, flags, templateFile, user);
}

// Display effects
int32_t L_EfxPaintBitmap(GXDC* dc, pBITMAPHANDLE bitmap, const RECT* source, const RECT* sourceClip,
                         const RECT* destination, const RECT* destinationClip, uint32_t effect,
                         uint32_t grain, uint32_t delay, int32_t speed, int32_t cycles, uint32_t steps,
                         uint32_t maxPass, int32_t transparent, COLORREF_KIT transparentColour,
                         int32_t wandWidth, COLORREF_KIT wandColour, uint32_t rop) {
  static void* cell;
  return Forward<decltype(&::L_EfxPaintBitmap)>("L_EfxPaintBitmap", &cell, efxu, dc, bitmap, source,
                                                sourceClip, destination, destinationClip, effect, grain,
                                                delay, speed, cycles, steps, maxPass, transparent,
                                                transparentColour, wandWidth, wandColour, rop);
}

}  // namespace bckit
