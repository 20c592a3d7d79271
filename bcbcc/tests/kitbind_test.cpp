// The imaging kit's entries reached through the binding layer: each is
// found in the library it is bound from and, called on a small bitmap,
// gives the values worked out here from what the kit promises.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bcbcc/bitmap.h"
#include "bcbcc/kitbind.h"
#include "gxwin/bitmap.h"
#include "gxwin/gdi.h"
#include "testpics.h"

namespace {

using bctest::Pixel;

// The colour of test pixel (x, y) as 0xRRGGBB.
uint32_t Colour(int32_t x, int32_t y) {
  // The parts are joined with OR and not masked, so a sum above 255 runs into the next part. At
  // (3, 2) the parts are 31, 42 and 129. At (7, 3) blue is 304, whose ninth bit joins green: 62
  // becomes 63 and blue stores 48. The value stays within 24 bits up to x = 25, where red is 251.
  return uint32_t(10 * x + 1) << 16 | uint32_t(20 * y + 2) << 8 | uint32_t(x * y + 3 + 40 * x);
}

// A top-down 24-bit BGR bitmap of w x h painted with Colour.
struct Bitmap {
  BITMAPHANDLE h{};
  // Takes 24 or 32 bits: the row loop writes three colour bytes for each pixel, and a fourth only
  // at 32. The checks are EXPECT because Google Test's ASSERT macros return from the function,
  // which a constructor does not allow.
  Bitmap(int32_t w, int32_t hgt, int32_t bits = 24) {
    EXPECT_EQ(bckit::L_CreateBitmap(&h, sizeof h, 1, uint32_t(w), uint32_t(hgt), bits, ORDER_BGR, nullptr, TOP_LEFT,
                                    nullptr, 0),
              SUCCESS);
    const int32_t n = bits / 8;
    std::vector<uint8_t> row(size_t(w) * n);
    for (int32_t y = 0; y < hgt; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t c = Colour(x, y);
        // The order in memory is blue, green, red, matching the ORDER_BGR the handle was created
        // with.
        row[size_t(x) * n] = uint8_t(c), row[size_t(x) * n + 1] = uint8_t(c >> 8), row[size_t(x) * n + 2] = uint8_t(c >> 16);
        // The fourth byte starts as x + y, far from 255 on these small pictures, so a later write
        // of opaque alpha shows up.
        if (n == 4) row[size_t(x) * n + 3] = uint8_t(x + y);
      }
      // The call answers with the number of bytes taken, so a row of 4 pixels at 24 bits must give
      // 12. The row passed holds the pixels alone, without line padding.
      EXPECT_EQ(bckit::L_PutBitmapRow(&h, row.data(), y, uint32_t(row.size())), int32_t(row.size()));
    }
  }
  // The object owns the pixels behind h, so it must not be copied: both copies would free the same
  // memory. A test may empty or replace h, but has to leave a record that can still be freed here.
  ~Bitmap() { bckit::L_FreeBitmap(&h); }
};

// Weighted gray in whole numbers: the weights add up to 1000 and the 500 rounds to nearest.
// Colour(3, 2) is 31, 42, 129, which gives 9269 + 24654 + 14706 + 500 = 49129 and so 49.
int32_t GrayOf(uint32_t c) {
  return (int32_t(c >> 16 & 0xff) * 299 + int32_t(c >> 8 & 0xff) * 587 + int32_t(c & 0xff) * 114 + 500) / 1000;
}

// Points at a vector local to the running test. It has to be set before RecordStatus is installed,
// and the callback has to be taken out again before that vector goes.
std::vector<std::pair<int32_t, void*>>* g_statusCalls;
// Notes each percentage with the user pointer it came with, so a test can compare the whole
// sequence. Returning SUCCESS lets the work go on.
int32_t RecordStatus(int32_t percent, void* user) {
  g_statusCalls->push_back({percent, user});
  return SUCCESS;
}
// A result of 0 asks the kit to stop, which the caller sees as ERROR_USER_ABORT.
int32_t StopAtOnce(int32_t, void*) { return 0; }

}  // namespace

TEST(KitBinding, EveryEntryIsFoundInTheLibraryItIsBoundFrom) {
  struct Library {
    const char* file;
    std::vector<const char*> entries;
  };
  // An entry is listed under the library that has to supply it. When a binding is added or moves
  // to another library, its name belongs in the matching row here.
  const Library libraries[] = {
      {"ltkrnu.dll",
       {"L_AccessBitmap", "L_ChangeBitmapViewPerspective", "L_ChangeFromDIB", "L_ChangeToDIB", "L_ColorResBitmap",
        "L_ConvertFromDIB", "L_ConvertToDIB", "L_CopyBitmap", "L_CreateBitmap", "L_DefaultDithering", "L_FillBitmap",
        "L_FlipBitmap", "L_FreeBitmap", "L_GetBitmapAlpha", "L_GetBitmapColors", "L_GetBitmapRow", "L_GetBitmapRowCol",
        "L_GetPixelColor", "L_GrayScaleBitmap", "L_IsGrayScaleBitmap", "L_PointToBitmap", "L_PutBitmapColors",
        "L_PutBitmapRow", "L_RedirectIO", "L_ReleaseBitmap", "L_ResizeBitmap", "L_ReverseBitmap", "L_RotateBitmap",
        "L_SetBitmapAlpha", "L_SetStatusCallBack", "L_SizeBitmap", "L_TrimBitmap", "L_DestroyBitmapList",
        "L_GetBitmapListItem"}},
      {"ltdisu.dll",
       {"L_ChangeFromDDB", "L_ChangeFromEMF", "L_ChangeToDDB", "L_ConvertFromDDB", "L_CreateMaskFromBitmapRgn",
        "L_FreeBitmapRgn", "L_GetBitmapRgnBounds", "L_PaintDC", "L_PrintBitmap", "L_PrintBitmapFast",
        "L_SetBitmapRgnColor", "L_SetBitmapRgnRect", "L_SetBitmapRgnEllipse", "L_SetDisplayMode",
        "L_CancelPlaybackWait", "L_CreatePlayback", "L_DestroyPlayback", "L_GetPlaybackDelay", "L_ProcessPlayback",
        "L_GetPlaybackIndex"}},
      {"ltfilu.dll",
       {"L_CreateThumbnailFromFile", "L_FileInfo", "L_LoadBitmap", "L_LoadBitmapResize", "L_LoadFile",
        "L_ReadFileComment", "L_SaveBitmap", "L_SetComment", "L_TransformFile", "L_LoadBitmapList"}},
      {"ltimgclru.dll",
       {"L_BalanceColors", "L_ChangeBitmapContrast", "L_ChangeBitmapIntensity", "L_ConvertToColoredGray",
        "L_GetBitmapHistogram", "L_InvertBitmap", "L_HalfToneBitmap", "L_PosterizeBitmap", "L_RemapBitmapIntensity",
        "L_RemoveRedeyeBitmap", "L_SolarizeBitmap"}},
      {"ltimgefxu.dll",
       {"L_CombineBitmap", "L_EmbossBitmap", "L_MosaicBitmap", "L_OilifyBitmap", "L_UnsharpMaskBitmap",
        "L_GaussianFilterBitmap"}},
      {"lttwnu.dll",
       {"L_TwainAcquire", "L_TwainEndSession", "L_TwainGetSources", "L_TwainInitSession", "L_TwainSelectSource"}},
      {"ltefxu.dll", {"L_EfxPaintBitmap"}},
  };
  for (const Library& l : libraries) {
    const std::string path = std::string(KV_BIN_DIR) + "/" + l.file;
    // RTLD_NOW resolves the library's references while loading, so a missing dependency fails here
    // with a message and not at some later call. RTLD_LOCAL keeps its symbols from serving the
    // libraries opened after it.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // This has to end the test: with glibc a null handle makes dlsym search the whole process, and
    // names could then be found elsewhere.
    ASSERT_NE(module, nullptr) << l.file << ": " << dlerror();
    // EXPECT keeps the loop going, so one run names all the entries that are absent.
    for (const char* e : l.entries) EXPECT_NE(dlsym(module, e), nullptr) << l.file << " " << e;
    dlclose(module);
  }
}

TEST(KitBinding, KernelRowsPalettesGrayAndPoints) {
  Bitmap b(4, 3);
  EXPECT_EQ(bckit::L_AccessBitmap(&b.h), SUCCESS);
  EXPECT_EQ(bckit::L_ReleaseBitmap(&b.h), SUCCESS);
  BITMAPHANDLE empty{};
  // A zeroed record holds no pixels, and access to it is refused rather than counted.
  EXPECT_EQ(bckit::L_AccessBitmap(&empty), ERROR_NO_BITMAP);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(Pixel(&b.h, x, y), Colour(x, y)) << x << "," << y;

  // Rows: copies capped at the row, from a column, bytes as stored (BGR).
  uint8_t buffer[64];
  // The buffer offers 64 bytes, but the row has 4 pixels of 3 bytes, so 12 are copied.
  EXPECT_EQ(bckit::L_GetBitmapRow(&b.h, buffer, 2, sizeof buffer), 12);
  // The arguments are row 1, column 3 and a count in bytes, not pixels. Two bytes of pixel (3, 1)
  // are its blue, 126, and its green, 22.
  EXPECT_EQ(bckit::L_GetBitmapRowCol(&b.h, buffer, 1, 3, 2), 2);
  EXPECT_EQ(buffer[0], uint8_t(Colour(3, 1)));
  EXPECT_EQ(buffer[1], uint8_t(Colour(3, 1) >> 8));
  // Rows run from 0 to 2, so row 3 is the first one outside; column 4 below is likewise the first
  // past the last column.
  EXPECT_EQ(bckit::L_GetBitmapRow(&b.h, buffer, 3, sizeof buffer), ERROR_INV_PARAMETER);
  EXPECT_EQ(bckit::L_GetBitmapRowCol(&b.h, buffer, 0, 4, 3), ERROR_INV_PARAMETER);

  // A bottom-left point moves to the top-down bitmap's own row.
  int32_t x = 1, y = 0;
  // The flip is height - 1 - y, here 3 - 1 - 0 = 2. The point is changed in place, so the TOP_LEFT
  // call that follows starts from y = 2 and must leave it there.
  EXPECT_EQ(bckit::L_PointToBitmap(&b.h, BOTTOM_LEFT, &x, &y), SUCCESS);
  EXPECT_EQ(y, 2);
  EXPECT_EQ(bckit::L_PointToBitmap(&b.h, TOP_LEFT, &x, &y), SUCCESS);
  EXPECT_EQ(y, 2);

  // No palette on a colour bitmap; the gray ramp on a gray one.
  RGBQUAD_KIT colours[4];
  EXPECT_EQ(bckit::L_GetBitmapColors(&b.h, 0, 4, colours), ERROR_INV_PARAMETER);
  Bitmap gray(4, 3);
  // The conversion replaces the pixels of the same handle, so bit depth and order are read from it
  // again afterwards.
  ASSERT_EQ(bckit::L_GrayScaleBitmap(&gray.h, 8), SUCCESS);
  EXPECT_EQ(gray.h.BitsPerPixel, 8);
  EXPECT_EQ(bckit::L_IsGrayScaleBitmap(&gray.h), ORDER_GRAY);
  // Multiplying by 0x010101 puts the gray value into all three channels: 49 at (3, 2) becomes
  // 0x313131.
  for (auto [px, py] : {std::pair{0, 0}, {3, 2}, {2, 1}})
    EXPECT_EQ(Pixel(&gray.h, px, py), uint32_t(GrayOf(Colour(px, py))) * 0x010101u);
  // Asks for entries 100 to 103. On the gray ramp an entry equals its index, so the last of the
  // four holds 103.
  ASSERT_EQ(bckit::L_GetBitmapColors(&gray.h, 100, 4, colours), SUCCESS);
  EXPECT_EQ(colours[3].rgbRed, 103);
  EXPECT_EQ(colours[3].rgbBlue, 103);
  // Entries 254 to 257 would pass the end of a 256-entry palette. The request is refused as a
  // whole, not shortened.
  EXPECT_EQ(bckit::L_GetBitmapColors(&gray.h, 254, 4, colours), ERROR_INV_PARAMETER);
  EXPECT_EQ(bckit::L_PutBitmapColors(&gray.h, 0, 1, colours), ERROR_FEATURE_NOT_SUPPORTED);
  // Gray values kept at 24 bits.
  Bitmap gray24(4, 3);
  ASSERT_EQ(bckit::L_GrayScaleBitmap(&gray24.h, 24), SUCCESS);
  EXPECT_EQ(gray24.h.BitsPerPixel, 24);
  EXPECT_EQ(Pixel(&gray24.h, 3, 2), uint32_t(GrayOf(Colour(3, 2))) * 0x010101u);
  EXPECT_EQ(bckit::L_GrayScaleBitmap(&gray24.h, 16), ERROR_INV_PARAMETER);

  EXPECT_EQ(bckit::L_DefaultDithering(2), SUCCESS);
  EXPECT_EQ(bckit::L_RedirectIO(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), SUCCESS);
  // Only the pointer being non-null matters here. The hook is refused, so its differing signature
  // plays no part.
  EXPECT_EQ(bckit::L_RedirectIO(reinterpret_cast<void*>(&RecordStatus), nullptr, nullptr, nullptr, nullptr, nullptr),
            ERROR_FEATURE_NOT_SUPPORTED);
}

TEST(KitBinding, AlphaResizeAndTheStatusCallback) {
  Bitmap colour(3, 2);
  BITMAPHANDLE alpha{};
  // The alpha comes back as a bitmap of its own that the caller has to free. It is freed before
  // the handle is filled a second time, or the first pixels would be lost.
  ASSERT_EQ(bckit::L_GetBitmapAlpha(&colour.h, &alpha, sizeof alpha), SUCCESS);
  EXPECT_EQ(Pixel(&alpha, 2, 1), 0xffffffu);  // no alpha: opaque
  EXPECT_EQ(bckit::L_SetBitmapAlpha(&colour.h, &alpha), ERROR_INV_PARAMETER);  // 24 bits have none
  Bitmap withAlpha(3, 2, 32);
  // Alpha at (1, 1) was painted as 1 + 1 = 2, so reading back full white below proves that it was
  // replaced.
  ASSERT_EQ(bckit::L_SetBitmapAlpha(&withAlpha.h, &alpha), SUCCESS);
  bckit::L_FreeBitmap(&alpha);
  ASSERT_EQ(bckit::L_GetBitmapAlpha(&withAlpha.h, &alpha, sizeof alpha), SUCCESS);
  EXPECT_EQ(Pixel(&alpha, 1, 1), 0xffffffu);
  bckit::L_FreeBitmap(&alpha);

  // 4 x 2 resampled into 2 x 1: each target pixel the rounded mean of a
  // 2 x 2 block.
  Bitmap source(4, 2);
  BITMAPHANDLE target{};
  // The caller creates the target, and its size sets the scale. It is RGB while the source is BGR,
  // so the comparison also covers the change of byte order.
  ASSERT_EQ(bckit::L_CreateBitmap(&target, sizeof target, 1, 2, 1, 24, ORDER_RGB, nullptr, TOP_LEFT, nullptr, 0),
            SUCCESS);
  std::vector<std::pair<int32_t, void*>> calls;
  g_statusCalls = &calls;
  STATUSCALLBACK old = nullptr;
  void* oldUser = nullptr;
  int marker = 0;
  // The callback and user pointer in force before come back through the last two arguments and are
  // kept to be restored at the end.
  ASSERT_EQ(bckit::L_SetStatusCallBack(RecordStatus, &marker, &old, &oldUser), SUCCESS);
  ASSERT_EQ(bckit::L_ResizeBitmap(&source.h, &target, SIZE_RESAMPLE), SUCCESS);
  for (int32_t tx = 0; tx < 2; ++tx) {
    uint32_t want = 0;
    // For tx = 0 the block gives red 1 + 11 + 1 + 11 = 24, green 48 and blue 93. Adding 2 before
    // dividing by 4 rounds to nearest: 6, 12 and 23, so 0x060C17.
    for (int shift : {16, 8, 0}) {
      uint32_t sum = 0;
      for (int32_t sx = 2 * tx; sx < 2 * tx + 2; ++sx)
        for (int32_t sy = 0; sy < 2; ++sy) sum += Colour(sx, sy) >> shift & 0xff;
      want |= ((sum + 2) / 4) << shift;
    }
    EXPECT_EQ(Pixel(&target, tx, 0), want) << tx;
  }
  EXPECT_EQ(target.Order, ORDER_RGB);  // the destination keeps its kind
  // One call at 0 and one at 100, each with the marker's address. The marker's value is not used,
  // just its identity.
  EXPECT_EQ(calls, (std::vector<std::pair<int32_t, void*>>{{0, &marker}, {100, &marker}}));
  // A callback that stops the work at 0 leaves the bitmap as it was.
  STATUSCALLBACK mine = nullptr;
  ASSERT_EQ(bckit::L_SetStatusCallBack(StopAtOnce, nullptr, &mine, nullptr), SUCCESS);
  EXPECT_EQ(mine, &RecordStatus);
  EXPECT_EQ(bckit::L_SizeBitmap(&source.h, 2, 2, SIZE_NORMAL), ERROR_USER_ABORT);
  EXPECT_EQ(source.h.Width, 4);
  // The callback outlives the call that sets it. Left in place, StopAtOnce would abort later work
  // that reports its progress.
  ASSERT_EQ(bckit::L_SetStatusCallBack(old, oldUser, nullptr, nullptr), SUCCESS);
  // Source and target may not be the same record.
  EXPECT_EQ(bckit::L_ResizeBitmap(&source.h, &source.h, 0), ERROR_INV_PARAMETER);
  bckit::L_FreeBitmap(&target);
}

TEST(KitBinding, PackedDibsBothWays) {
  Bitmap b(3, 2);
  // The block belongs to the caller, header first and pixels behind it, until a call that takes it
  // over.
  auto* dib = static_cast<uint8_t*>(bckit::L_ConvertToDIB(&b.h, DIB_BITMAPINFOHEADER));
  ASSERT_NE(dib, nullptr);
  auto le32 = [](const uint8_t* p) { return uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24); };
  // Header fields are little-endian: its own size at 0, width at 4, height at 8 and bits per pixel
  // at 14. A positive height means that the rows run bottom-up.
  EXPECT_EQ(le32(dib), 40u);
  EXPECT_EQ(le32(dib + 4), 3u);
  EXPECT_EQ(le32(dib + 8), 2u);
  EXPECT_EQ(dib[14], 24);
  // Rows bottom-up, padded to 12 bytes; pixels B, G, R.
  const uint8_t* topRow = dib + 40 + 12;
  // Three pixels take 9 bytes, padded to 12, and the top row is the second one stored, at 40 + 12
  // = 52. Bytes 3 to 5 of it are pixel 1.
  EXPECT_EQ(uint32_t(topRow[5] << 16 | topRow[4] << 8 | topRow[3]), Colour(1, 0));
  // Header and bits apart, then the block taken over.
  BITMAPHANDLE back{};
  // This call copies. The block stays with the test, which is why it can be handed to
  // L_ChangeFromDIB next.
  ASSERT_EQ(bckit::L_ConvertFromDIB(&back, sizeof back, dib, dib + 40), SUCCESS);
  EXPECT_EQ(Pixel(&back, 2, 1), Colour(2, 1));
  bckit::L_FreeBitmap(&back);
  // From here on dib may be neither read nor freed by the test.
  ASSERT_EQ(bckit::L_ChangeFromDIB(&back, sizeof back, dib), SUCCESS);  // dib is the kit's now
  EXPECT_EQ(back.Width, 3);
  EXPECT_EQ(Pixel(&back, 0, 1), Colour(0, 1));
  // Changing to a DIB lets the bitmap's pixels go.
  void* changed = bckit::L_ChangeToDIB(&back, DIB_BITMAPINFOHEADER);
  ASSERT_NE(changed, nullptr);
  EXPECT_EQ(back.Flags & BITMAP_ALLOCATED, 0u);
  EXPECT_EQ(back.Data, nullptr);
  // The new block is the caller's and is released with free, while back no longer holds pixels to
  // let go.
  std::free(changed);

  // Damaged blocks are refused (and still freed): rows beyond the block,
  // a compressed or 16-bit one, a header too short.
  struct Case {
    const char* what;
    uint32_t height, bits, compression, allocate;
  };
  // For 3 pixels a line takes 12 bytes, so 50 rows need 600 where 24 are present. The compressed
  // and 16-bit blocks are large enough for their pixels, which leaves the format as the reason for
  // refusal.
  for (const Case& c : {Case{"rows beyond the block", 50, 24, 0, 40 + 12 * 2}, Case{"compressed", 2, 24, 1, 64},
                        Case{"16 bits", 2, 16, 0, 64}, Case{"header cut", 2, 24, 0, 20}}) {
    // At least 40 bytes are allocated even for the cut header. What makes that one too short is
    // the size of 12 it states in its first byte.
    auto* bad = static_cast<uint8_t*>(std::calloc(c.allocate < 40 ? 40 : c.allocate, 1));
    if (c.allocate >= 40) {
      bad[0] = 40, bad[4] = 3, bad[8] = uint8_t(c.height), bad[12] = 1, bad[14] = uint8_t(c.bits),
      bad[16] = uint8_t(c.compression);
    } else {
      bad[0] = 12;
    }
    BITMAPHANDLE out{};
    // The call gets no block length, only the pointer. It takes the block over even when it
    // refuses it, so bad must not be freed here.
    EXPECT_EQ(bckit::L_ChangeFromDIB(&out, sizeof out, bad), ERROR_FILE_FORMAT) << c.what;
    EXPECT_EQ(out.Data, nullptr) << c.what;
  }
  // An 8-bit DIB with a palette of its own comes in as colour.
  std::vector<uint8_t> eight(40 + 4 * 2 + 4, 0);
  // A picture of 2 x 1 at 8 bits with two palette entries in use (offset 32). The entries take 8
  // bytes behind the header, so the pixels start at 48, in a line of 2 bytes padded to 4.
  eight[0] = 40, eight[4] = 2, eight[8] = 1, eight[12] = 1, eight[14] = 8, eight[32] = 2;
  const uint8_t palette[8] = {0x10, 0x20, 0x30, 0, 0xAA, 0xBB, 0xCC, 0};
  std::memcpy(eight.data() + 40, palette, 8);
  // The indices are swapped on purpose: pixel 0 uses entry 1 and pixel 1 entry 0. Entries are
  // stored blue, green, red, so AA BB CC reads as 0xCCBBAA.
  eight[48] = 1, eight[49] = 0;
  // With null for the bits, the pixels are looked for behind the palette in the same block.
  ASSERT_EQ(bckit::L_ConvertFromDIB(&back, sizeof back, eight.data(), nullptr), SUCCESS);
  EXPECT_EQ(back.BitsPerPixel, 24);
  EXPECT_EQ(Pixel(&back, 0, 0), 0xCCBBAAu);
  EXPECT_EQ(Pixel(&back, 1, 0), 0x302010u);
  bckit::L_FreeBitmap(&back);
  // The size argument has to be that of the record; 100 is refused before anything is read into
  // back.
  EXPECT_EQ(bckit::L_ConvertFromDIB(&back, 100, eight.data(), nullptr), ERROR_INV_PARAMETER);
}

TEST(KitBinding, RegionsInvertHistogramAndGaussianBlur) {
  Bitmap b(5, 4);
  RECT bounds{};
  EXPECT_EQ(bckit::L_GetBitmapRgnBounds(&b.h, nullptr, &bounds), ERROR_NO_REGION);
  BITMAPHANDLE mask{};
  EXPECT_EQ(bckit::L_CreateMaskFromBitmapRgn(&b.h, &mask, sizeof mask), ERROR_NO_REGION);
  // Right and bottom lie outside, so this covers columns 1 and 2 and rows 1 to 3.
  RECT area{1, 1, 3, 4};
  ASSERT_EQ(bckit::L_SetBitmapRgnRect(&b.h, nullptr, &area, L_RGN_SET), SUCCESS);
  ASSERT_EQ(bckit::L_GetBitmapRgnBounds(&b.h, nullptr, &bounds), SUCCESS);
  EXPECT_EQ(bounds.left, 1);
  EXPECT_EQ(bounds.top, 1);
  EXPECT_EQ(bounds.right, 3);
  EXPECT_EQ(bounds.bottom, 4);
  ASSERT_EQ(bckit::L_CreateMaskFromBitmapRgn(&b.h, &mask, sizeof mask), SUCCESS);
  EXPECT_EQ(Pixel(&mask, 1, 1), 0xffffffu);
  EXPECT_EQ(Pixel(&mask, 0, 1), 0u);
  bckit::L_FreeBitmap(&mask);
  // Inverting acts inside the region only.
  ASSERT_EQ(bckit::L_InvertBitmap(&b.h, 0), SUCCESS);
  // (2, 3) is the last pixel inside. (3, 3) just right of it and (1, 0) just above the area must
  // keep their colours.
  EXPECT_EQ(Pixel(&b.h, 2, 3), Colour(2, 3) ^ 0xffffffu);
  EXPECT_EQ(Pixel(&b.h, 3, 3), Colour(3, 3));
  EXPECT_EQ(Pixel(&b.h, 1, 0), Colour(1, 0));
  ASSERT_EQ(bckit::L_FreeBitmapRgn(&b.h), SUCCESS);
  // A colour region: the pixels of that colour.
  const uint32_t c = Colour(4, 0);
  // The region call takes red in the low byte, so red and blue change places: Colour(4, 0) is
  // 0x2902A3 and is passed as 0xA30229. Red differs by column and green by row, so exactly one
  // pixel matches.
  ASSERT_EQ(bckit::L_SetBitmapRgnColor(&b.h, (c >> 16) | (c & 0xff00) | (c & 0xff) << 16, L_RGN_SET), SUCCESS);
  ASSERT_EQ(bckit::L_GetBitmapRgnBounds(&b.h, nullptr, &bounds), SUCCESS);
  EXPECT_EQ(bounds.left, 4);
  EXPECT_EQ(bounds.top, 0);
  EXPECT_EQ(bounds.right, 5);
  EXPECT_EQ(bounds.bottom, 1);
  bckit::L_FreeBitmapRgn(&b.h);

  // Histograms: each channel's counts, the master one every colour byte.
  Bitmap h(4, 3);
  uint32_t counts[256];
  // Channel 0 is the master, and 1 to 3 are red, green and blue. The shift 8 * (3 - ch) picks the
  // byte: 16, 8, 0. For 12 pixels the master counts add up to 36 and those of a single channel to
  // 12.
  for (uint32_t channel = 0; channel <= 3; ++channel) {
    ASSERT_EQ(bckit::L_GetBitmapHistogram(&h.h, counts, 256, channel), SUCCESS);
    uint32_t want[256] = {};
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 4; ++x)
        for (uint32_t ch = 1; ch <= 3; ++ch)
          if (channel == 0 || channel == ch) ++want[Colour(x, y) >> (8 * (3 - ch)) & 0xff];
    EXPECT_EQ(std::vector<uint32_t>(counts, counts + 256), std::vector<uint32_t>(want, want + 256)) << channel;
  }
  // The table has to have 256 entries; a shorter one is refused, not partly filled.
  EXPECT_EQ(bckit::L_GetBitmapHistogram(&h.h, counts, 255, 0), ERROR_INV_PARAMETER);
  EXPECT_EQ(bckit::L_HalfToneBitmap(&h.h, 0, 0, 0), ERROR_FEATURE_NOT_SUPPORTED);

  // Gaussian blur of radius 2: rows then columns, each rounded, edges
  // clamped, weights exp(-k^2 / (2 s^2)) with s = 1.
  Bitmap g(6, 5);
  ASSERT_EQ(bckit::L_GaussianFilterBitmap(&g.h, 2, 0), SUCCESS);
  double w[5], sum = 0;
  // The raw weights are 0.135, 0.607, 1, 0.607, 0.135. Dividing by their sum, about 2.484, makes
  // them add up to 1, so a plain area keeps its value.
  for (int k = -2; k <= 2; ++k) sum += w[k + 2] = std::exp(-k * k / 2.0);
  for (double& v : w) v /= sum;
  auto clampTo = [](int v, int hi) { return v < 0 ? 0 : v > hi ? hi : v; };
  // (0, 0) and (5, 4) reach over two edges each, (1, 3) over the left and lower edge by one pixel,
  // and (3, 2) stays inside.
  for (auto [px, py] : {std::pair{0, 0}, {3, 2}, {5, 4}, {1, 3}}) {
    uint32_t want = 0;
    for (int shift : {16, 8, 0}) {
      double column = 0;
      for (int ky = -2; ky <= 2; ++ky) {
        double row = 0;
        for (int kx = -2; kx <= 2; ++kx) row += w[kx + 2] * (Colour(clampTo(px + kx, 5), clampTo(py + ky, 4)) >> shift & 0xff);
        // Rounding the row before it enters the column sum matters, since one rounding at the end
        // could differ by 1. Red at (0, 0) reads 1, 1, 1, 11, 21, which gives 4.53 and so 5. Red
        // is the same in each row, so the column gives 5 too.
        column += w[ky + 2] * double(std::lround(row));
      }
      want |= uint32_t(std::lround(column)) << shift;
    }
    EXPECT_EQ(Pixel(&g.h, px, py), want) << px << "," << py;
  }
  EXPECT_EQ(bckit::L_GaussianFilterBitmap(&g.h, 0, 0), ERROR_INV_PARAMETER);
}

TEST(KitBinding, PaintingAndDeviceDependentBitmaps) {
  Bitmap b(4, 2);
  HDC dc = gxGetDIBDC(20, 10);
  ASSERT_NE(dc, nullptr);
  gxSetMapMode(dc, GX_MM_TEXT);  // logical units are the pixels
  // The corner (19, 9) lies outside the rectangles painted below, so its colour stands for an
  // untouched pixel in the later checks.
  const COLORREF before = gxGetPixel(dc, 19, 9);
  // The device returns red in the low byte; this swaps red and blue to compare with Colour.
  auto at = [&](int32_t x, int32_t y) {
    const COLORREF c = gxGetPixel(dc, x, y);
    return uint32_t((c & 0xff) << 16 | (c & 0xff00) | (c >> 16 & 0xff));
  };
  // The bitmap at its size, its right half clipped away.
  const RECT dst{0, 0, 4, 2}, clip{0, 0, 2, 2};
  ASSERT_EQ(bckit::L_PaintDC(dc, &b.h, nullptr, nullptr, &dst, &clip, SRCCOPY_KIT), SUCCESS);
  EXPECT_EQ(at(0, 0), Colour(0, 0));
  EXPECT_EQ(at(1, 1), Colour(1, 1));
  EXPECT_EQ(gxGetPixel(dc, 2, 0), before);  // clipped: untouched
  // A source clip keeps to the part of the source it leaves: column 2.
  const RECT sourceClip{2, 0, 3, 2}, lower{0, 2, 4, 4};
  // The clip is in source coordinates and does not move the picture: column 2 still lands at x =
  // 2, and columns 1 and 3 stay unpainted.
  ASSERT_EQ(bckit::L_PaintDC(dc, &b.h, nullptr, &sourceClip, &lower, nullptr, SRCCOPY_KIT), SUCCESS);
  EXPECT_EQ(at(2, 3), Colour(2, 1));
  EXPECT_EQ(gxGetPixel(dc, 1, 3), before);
  EXPECT_EQ(gxGetPixel(dc, 3, 3), before);
  EXPECT_EQ(bckit::L_PaintDC(dc, &b.h, nullptr, nullptr, &dst, nullptr, 0x00EE0086), ERROR_INV_PARAMETER);
  // A source rectangle: column 3 alone over (10, 0, 12, 2).
  const RECT column{3, 0, 4, 2}, small{10, 0, 12, 2};
  // One source column is stretched over two, so x = 10 and x = 11 both show column 3.
  ASSERT_EQ(bckit::L_PaintDC(dc, &b.h, &column, nullptr, &small, nullptr, SRCCOPY_KIT), SUCCESS);
  EXPECT_EQ(at(11, 1), Colour(3, 1));
  // Printing paints the whole bitmap at its rectangle.
  ASSERT_EQ(bckit::L_PrintBitmap(&b.h, dc, 12, 4, 4, 2, 0), SUCCESS);
  EXPECT_EQ(at(14, 5), Colour(2, 1));
  ASSERT_EQ(bckit::L_PrintBitmapFast(&b.h, dc, 16, 4, 4, 2, 0), SUCCESS);
  EXPECT_EQ(at(16, 4), Colour(0, 0));
  // A transition ends with the whole picture; the transparent colour stays
  // unpainted.
  const uint32_t key = Colour(1, 0);
  const RECT efx{0, 6, 4, 8};
  // The transparent colour is passed with red in the low byte. Only pixel (1, 0) has it, so (1, 6)
  // on the device must keep the background.
  ASSERT_EQ(bckit::L_EfxPaintBitmap(dc, &b.h, nullptr, nullptr, &efx, nullptr, 5, 1, 10, 1, 1, 1, 1, 1,
                                    (key >> 16) | (key & 0xff00) | (key & 0xff) << 16, 1, 0, SRCCOPY_KIT),
            SUCCESS);
  EXPECT_EQ(at(0, 6), Colour(0, 0));
  EXPECT_EQ(gxGetPixel(dc, 1, 6), before);
  EXPECT_EQ(at(3, 7), Colour(3, 1));

  // Device-dependent bitmaps: there and back, the kit bitmap let go.
  Bitmap copy(4, 2);
  // The pixels move into the device bitmap and the kit handle is left empty. The test holds ddb
  // until L_ChangeFromDDB consumes it.
  HBITMAP ddb = bckit::L_ChangeToDDB(dc, &copy.h);
  ASSERT_NE(ddb, nullptr);
  EXPECT_EQ(copy.h.Data, nullptr);
  int32_t w = 0, h = 0;
  ASSERT_TRUE(gxGetBitmapSize(ddb, &w, &h));
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 2);
  BITMAPHANDLE back{};
  ASSERT_EQ(bckit::L_ConvertFromDDB(dc, &back, sizeof back, ddb, nullptr), SUCCESS);
  EXPECT_EQ(Pixel(&back, 3, 1), Colour(3, 1));
  EXPECT_TRUE(gxGetBitmapSize(ddb, &w, &h));  // kept
  bckit::L_FreeBitmap(&back);
  ASSERT_EQ(bckit::L_ChangeFromDDB(dc, &back, sizeof back, ddb, nullptr), SUCCESS);
  // A failed size query shows that the bitmap is gone, so the test must not delete ddb itself.
  EXPECT_FALSE(gxGetBitmapSize(ddb, &w, &h));  // deleted
  EXPECT_EQ(Pixel(&back, 2, 0), Colour(2, 0));
  bckit::L_FreeBitmap(&back);
  EXPECT_EQ(bckit::L_ChangeToDDB(dc, &back), nullptr);  // nothing held
  EXPECT_EQ(bckit::L_ChangeFromEMF(&back, sizeof back, nullptr, 1, 1), ERROR_FEATURE_NOT_SUPPORTED);
  gxDeleteDC(dc);

  // Display flags: each answer is the flags before.
  bckit::L_SetDisplayMode(0xffffffffu, 0);
  // The first argument is the mask of bits to change, the second their new values. Starting from 0
  // the flags become 5, clearing bit 0 leaves 4, and a mask of 0 only reads them.
  EXPECT_EQ(bckit::L_SetDisplayMode(0x0f, 0x05), 0u);
  EXPECT_EQ(bckit::L_SetDisplayMode(0x01, 0x00), 0x05u);
  EXPECT_EQ(bckit::L_SetDisplayMode(0, 0), 0x04u);
  // No animation playback.
  void* playback = &w;
  // The pointer starts out non-null so that the check after it can tell whether the failed call
  // cleared it.
  EXPECT_EQ(bckit::L_CreatePlayback(&playback, &b.h, nullptr), ERROR_FEATURE_NOT_SUPPORTED);
  EXPECT_EQ(playback, nullptr);
  uint32_t state = 0;
  int32_t index = 0;
  EXPECT_EQ(bckit::L_ProcessPlayback(nullptr, &state), ERROR_INV_PARAMETER);
  EXPECT_EQ(bckit::L_GetPlaybackDelay(nullptr, &state), ERROR_INV_PARAMETER);
  EXPECT_EQ(bckit::L_GetPlaybackIndex(nullptr, &index), ERROR_INV_PARAMETER);
  EXPECT_EQ(bckit::L_CancelPlaybackWait(nullptr), ERROR_INV_PARAMETER);
  EXPECT_EQ(bckit::L_DestroyPlayback(nullptr, nullptr), ERROR_INV_PARAMETER);
}

namespace {
int32_t g_rowsSeen = 0;
// Rows may arrive in blocks of more than one line, so the lines are added up instead of counting
// the calls. Returning SUCCESS lets the load go on.
int32_t CountRows(pFILEINFO, pBITMAPHANDLE, uint8_t*, uint32_t, int32_t, int32_t lines, void*) {
  g_rowsSeen += lines;
  return SUCCESS;
}
}  // namespace

TEST(KitBinding, FilesLoadedResizedListedAndSaved) {
  const std::u16string path = bctest::WritePicture("kitbind-file.png", 8, 4, [](int32_t x, int32_t y) { return Colour(x, y); });
  ASSERT_FALSE(path.empty());
  FILEINFO info{};
  ASSERT_EQ(bckit::L_FileInfo(path.c_str(), &info, sizeof info, 0, nullptr), SUCCESS);
  EXPECT_EQ(info.Format, FILE_PNG);
  EXPECT_EQ(info.Width, 8);
  EXPECT_EQ(info.Height, 4);
  EXPECT_EQ(bckit::L_FileInfo(path.c_str(), &info, 100, 0, nullptr), ERROR_INV_PARAMETER);

  BITMAPHANDLE b{};
  g_rowsSeen = 0;
  // The callback is given the rows as they are read, and the bitmap is still filled as usual: both
  // are checked below.
  ASSERT_EQ(bckit::L_LoadFile(path.c_str(), &b, sizeof b, 0, ORDER_BGR, 3, CountRows, nullptr, nullptr, nullptr),
            SUCCESS);
  EXPECT_EQ(g_rowsSeen, 4);
  EXPECT_EQ(Pixel(&b, 7, 3), Colour(7, 3));
  bckit::L_FreeBitmap(&b);
  ASSERT_EQ(bckit::L_LoadBitmap(path.c_str(), &b, sizeof b, 32, ORDER_RGB, nullptr, &info), SUCCESS);
  EXPECT_EQ(b.BitsPerPixel, 32);
  EXPECT_EQ(Pixel(&b, 5, 2), Colour(5, 2));
  bckit::L_FreeBitmap(&b);
  // Scaled to 4 x 2 by area averages of 2 x 2 blocks.
  ASSERT_EQ(bckit::L_LoadBitmapResize(path.c_str(), &b, sizeof b, 4, 2, 0, SIZE_RESAMPLE, ORDER_BGR, nullptr, nullptr),
            SUCCESS);
  uint32_t want = 0;
  // Target pixel (1, 1) averages columns 2 and 3 of rows 2 and 3. The sums 104, 208 and 437 round
  // to 26, 52 and 109.
  for (int shift : {16, 8, 0}) {
    uint32_t sum = 0;
    for (int32_t x = 2; x < 4; ++x)
      for (int32_t y = 2; y < 4; ++y) sum += Colour(x, y) >> shift & 0xff;
    want |= ((sum + 2) / 4) << shift;
  }
  EXPECT_EQ(Pixel(&b, 1, 1), want);
  bckit::L_FreeBitmap(&b);
  // A thumbnail keeps the proportions and never grows.
  struct Case {
    int32_t boxW, boxH, wantW, wantH;
  };
  // The tighter side sets the scale. In a box of 8 x 1 the height allows a quarter, so 8 x 4
  // becomes 2 x 1; the box of 100 x 100 leaves the size alone.
  for (const Case& c : {Case{4, 4, 4, 2}, Case{8, 1, 2, 1}, Case{100, 100, 8, 4}}) {
    ASSERT_EQ(bckit::L_CreateThumbnailFromFile(path.c_str(), &b, sizeof b, c.boxW, c.boxH, 24, nullptr, nullptr),
              SUCCESS);
    EXPECT_EQ(b.Width, c.wantW) << c.boxW << "x" << c.boxH;
    EXPECT_EQ(b.Height, c.wantH) << c.boxW << "x" << c.boxH;
    bckit::L_FreeBitmap(&b);
  }
  // A list of the file's pictures: one.
  HBITMAPLIST list = nullptr;
  ASSERT_EQ(bckit::L_LoadBitmapList(path.c_str(), &list, 0, ORDER_BGR, nullptr, nullptr), SUCCESS);
  ASSERT_EQ(bckit::L_GetBitmapListItem(list, 0, &b, sizeof b), SUCCESS);
  EXPECT_EQ(Pixel(&b, 6, 1), Colour(6, 1));
  EXPECT_EQ(bckit::L_GetBitmapListItem(list, 1, &b, sizeof b), ERROR_INV_PARAMETER);
  // The item in b is still saved and freed after this, so it has to outlive the list it came from.
  EXPECT_EQ(bckit::L_DestroyBitmapList(list), SUCCESS);
  // Saved as BMP and read back the same.
  const std::u16string saved = bctest::TempPath("kitbind-saved.bmp");
  ASSERT_EQ(bckit::L_SaveBitmap(saved.c_str(), &b, FILE_BMP, 24, 0, nullptr), SUCCESS);
  // The refused save uses the path of the BMP just written, and the load below finds that file
  // still intact.
  EXPECT_EQ(bckit::L_SaveBitmap(saved.c_str(), &b, FILE_GIF, 8, 0, nullptr), ERROR_FEATURE_NOT_SUPPORTED);
  bckit::L_FreeBitmap(&b);
  ASSERT_EQ(bckit::L_LoadFile(saved.c_str(), &b, sizeof b, 24, ORDER_BGR, 3, nullptr, nullptr, nullptr, &info),
            SUCCESS);
  EXPECT_EQ(info.Format, FILE_BMP);
  EXPECT_EQ(Pixel(&b, 6, 1), Colour(6, 1));
  EXPECT_EQ(bckit::L_SaveBitmap(saved.c_str(), nullptr, FILE_BMP, 24, 0, nullptr), ERROR_NO_BITMAP);
  bckit::L_FreeBitmap(&b);

  const std::u16string missing = bctest::TempPath("kitbind-no-such-file.png");
  // A file that is not there gives the same error as one that cannot be read as a picture.
  EXPECT_EQ(bckit::L_LoadFile(missing.c_str(), &b, sizeof b, 0, ORDER_BGR, 3, nullptr, nullptr, nullptr, nullptr),
            ERROR_FILE_FORMAT);
  EXPECT_EQ(b.Data, nullptr);
  // The variable still holds the address of the destroyed list, so null afterwards shows that the
  // failed load cleared it.
  EXPECT_EQ(bckit::L_LoadBitmapList(missing.c_str(), &list, 0, ORDER_BGR, nullptr, nullptr), ERROR_FILE_FORMAT);
  EXPECT_EQ(list, nullptr);
  uint8_t text[16];
  EXPECT_EQ(bckit::L_ReadFileComment(path.c_str(), 0, text, sizeof text, nullptr), ERROR_FEATURE_NOT_SUPPORTED);
  EXPECT_EQ(bckit::L_SetComment(0, text, 1), ERROR_FEATURE_NOT_SUPPORTED);
  EXPECT_EQ(bckit::L_TransformFile(path.c_str(), saved.c_str(), 1, nullptr, nullptr, nullptr),
            ERROR_FEATURE_NOT_SUPPORTED);
}

TEST(KitBinding, WithoutAScannerEveryScannerCallSaysSoAndChangesNothing) {
  // Any non-null value would do here; the variable's own address is at hand. It shows that the
  // failed start sets the session to null, and that null is what the calls below receive.
  HTWAINSESSION session = reinterpret_cast<HTWAINSESSION>(&session);
  EXPECT_EQ(bckit::L_TwainInitSession(&session, nullptr), ERROR_TWAIN_NO_SOURCE_MANAGER);
  EXPECT_EQ(session, nullptr);
  BITMAPHANDLE b{};
  EXPECT_EQ(bckit::L_TwainGetSources(session, nullptr, 0, 0, nullptr), ERROR_TWAIN_NO_SOURCE_MANAGER);
  EXPECT_EQ(bckit::L_TwainSelectSource(session, nullptr), ERROR_TWAIN_NO_SOURCE_MANAGER);
  EXPECT_EQ(bckit::L_TwainAcquire(session, &b, sizeof b, nullptr, 0, nullptr, nullptr), ERROR_TWAIN_NO_SOURCE_MANAGER);
  EXPECT_EQ(b.Data, nullptr);
  EXPECT_EQ(bckit::L_TwainEndSession(session), ERROR_TWAIN_NO_SOURCE_MANAGER);
}

// A bitmap record whose rows, line length or size no longer agree with the
// pixel memory the kit allocated for it (changed by its holder) is refused
// by every entry, which neither reads nor writes past that memory.
TEST(KitBinding, RecordsThatDisagreeWithTheirMemoryAreRefused) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*damage)(BITMAPHANDLE&);
  };
  // The bitmap is 40 x 20 at 24 bits: 120 bytes a line, 2400 in all. Five more rows would need
  // 3000 bytes, lines of 240 would need 4800, and a width of 50 needs 150 bytes in a line of 120.
  const Case cases[] = {
      {"more rows than the memory holds", [](BITMAPHANDLE& h) { h.Height += 5; }},
      {"a line shorter than its pixels", [](BITMAPHANDLE& h) { h.BytesPerLine = 8; }},
      {"lines longer than the memory holds", [](BITMAPHANDLE& h) { h.BytesPerLine = 240; }},
      {"a size beyond the allocation", [](BITMAPHANDLE& h) { h.Size += 1000; }},
      {"a wider picture than its lines", [](BITMAPHANDLE& h) { h.Width = 50; }},
      {"a negative line length", [](BITMAPHANDLE& h) { h.BytesPerLine = -12; }},
      {"a region of another size", [](BITMAPHANDLE& h) { h.Region = static_cast<uint8_t*>(std::calloc(1, 100)); }},
  };
  for (const Case& c : cases) {
    Bitmap b(40, 20);
    // A copy of the record, not of the pixels: it shares the same memory and serves to undo the
    // damage.
    const BITMAPHANDLE kept = b.h;
    c.damage(b.h);
    BITMAPHANDLE copy{};
    EXPECT_EQ(bckit::L_CopyBitmap(&copy, &b.h, sizeof copy), ERROR_NO_BITMAP) << c.what;
    EXPECT_EQ(bckit::L_FillBitmap(&b.h, 0xffffff), ERROR_NO_BITMAP) << c.what;
    EXPECT_EQ(bckit::L_InvertBitmap(&b.h, 0), ERROR_NO_BITMAP) << c.what;
    EXPECT_EQ(bckit::L_FlipBitmap(&b.h), ERROR_NO_BITMAP) << c.what;
    EXPECT_EQ(bckit::L_SizeBitmap(&b.h, 2, 1, SIZE_RESAMPLE), ERROR_NO_BITMAP) << c.what;
    // This entry returns a colour and no error code. The pixels here are not black, so 0 can only
    // mean refusal.
    EXPECT_EQ(bckit::L_GetPixelColor(&b.h, 1, 2), 0u) << c.what;
    EXPECT_EQ(bckit::L_ConvertToDIB(&b.h, DIB_BITMAPINFOHEADER), nullptr) << c.what;
    // Releases the region block that the last case attached. It has to come before the record is
    // restored, which would lose the only pointer to it.
    bckit::L_FreeBitmapRgn(&b.h);
    // The true record has to be back before Pixel reads through it and before the destructor frees
    // the memory.
    b.h = kept;
    EXPECT_EQ(Pixel(&b.h, 2, 1), Colour(2, 1)) << c.what;  // the pixels as they were
  }
}

namespace {

// Which target pixel holds the centre of source pixel s (at s + 1/2) when
// `source` pixels shrink to `target`: t <= (s + 1/2) * target / source < t + 1.
int32_t TargetHolding(int32_t s, int32_t source, int32_t target) {
  // Doubling both sides keeps the half in whole numbers. For 5 to 3, s = 1 gives 3 * 3 / 10 = 0, s
  // = 2 gives 15 / 10 = 1 and s = 3 gives 21 / 10 = 2. The last source pixel still falls below
  // target, so the result is a valid index.
  return int32_t(int64_t(2 * s + 1) * target / (2 * int64_t(source)));
}

// Shrinks random pictures of random sizes and compares every byte with a
// model that sends each source pixel to the target pixel holding its centre
// and takes the rounded mean of what arrived.
void CheckShrinking(uint32_t seed) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  // Both bounds are included. The standard leaves the distribution's algorithm open, so a seed
  // repeats its pictures only with the same standard library.
  auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
  for (int trial = 0; trial < 40; ++trial) {
    // The target is at most as large as the source on each side. Neighbouring centres are then at
    // most one target pixel apart, so no target pixel stays empty and the division by its count
    // below holds.
    const int32_t sw = pick(1, 37), sh = pick(1, 29), w = pick(1, sw), h = pick(1, sh);
    const int32_t bits = pick(0, 1) ? 24 : 8, n = bits / 8;
    BITMAPHANDLE source{}, shrunk{};
    ASSERT_EQ(bckit::L_CreateBitmap(&source, sizeof source, 1, uint32_t(sw), uint32_t(sh), bits,
                                    bits == 8 ? ORDER_GRAY : ORDER_BGR, nullptr, TOP_LEFT, nullptr, 0),
              SUCCESS);
    std::vector<uint8_t> pixels(size_t(sw) * size_t(sh) * size_t(n));
    for (uint8_t& p : pixels) p = uint8_t(pick(0, 255));
    for (int32_t y = 0; y < sh; ++y)
      bckit::L_PutBitmapRow(&source, pixels.data() + size_t(y) * size_t(sw) * n, y, uint32_t(sw * n));
    ASSERT_EQ(bcBitmap::ResampleBitmap(&source, &shrunk, w, h), 1);
    ASSERT_EQ(shrunk.Width, w);
    ASSERT_EQ(shrunk.Height, h);
    std::vector<uint64_t> sums(size_t(w) * size_t(h) * size_t(n)), counts(size_t(w) * size_t(h));
    for (int32_t sy = 0; sy < sh; ++sy)
      for (int32_t sx = 0; sx < sw; ++sx) {
        // The two axes are independent: the row decides the target row and the column the target
        // column.
        const size_t t = size_t(TargetHolding(sy, sh, h)) * size_t(w) + size_t(TargetHolding(sx, sw, w));
        ++counts[t];
        for (int32_t c = 0; c < n; ++c) sums[t * n + c] += pixels[(size_t(sy) * size_t(sw) + size_t(sx)) * n + c];
      }
    int mismatches = 0;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        for (int32_t c = 0; c < n; ++c) {
          const size_t t = size_t(y) * size_t(w) + size_t(x);
          // Half the count is added first, so the mean rounds to nearest with halves going up.
          const uint64_t want = (sums[t * n + c] + counts[t] / 2) / counts[t];
          // Lines in the bitmap are BytesPerLine apart, which may include padding, while the
          // model's sums are packed without any.
          const uint8_t got = shrunk.Data[size_t(y) * size_t(shrunk.BytesPerLine) + size_t(x) * n + size_t(c)];
          // Every difference is counted but only the first three are reported, which keeps a
          // broken run readable.
          if (got != want && ++mismatches <= 3)
            ADD_FAILURE() << sw << "x" << sh << " to " << w << "x" << h << " at (" << x << ", " << y << ") channel "
                          << c << ": " << int(got) << ", the model " << want;
        }
    bcBitmap::FreeBitmap(&source);
    bcBitmap::FreeBitmap(&shrunk);
    // Leaves only after both bitmaps have been freed; later trials would mostly repeat the
    // failure.
    if (mismatches) return;
  }
}

}  // namespace

TEST(KitBinding, ShrinkingAveragesTheSourcePixelsWhoseCentresFallInEachTarget) {
  // 5 to 3: the centres 0.5 and 1.5 lie in the first third (0 to 1.67),
  // 2.5 alone in the second, 3.5 and 4.5 in the last.
  BITMAPHANDLE row{}, shrunk{};
  ASSERT_EQ(bckit::L_CreateBitmap(&row, sizeof row, 1, 5, 1, 8, ORDER_GRAY, nullptr, TOP_LEFT, nullptr, 0), SUCCESS);
  const uint8_t values[5] = {10, 20, 90, 40, 60};
  bckit::L_PutBitmapRow(&row, values, 0, 5);
  ASSERT_EQ(bcBitmap::ResampleBitmap(&row, &shrunk, 3, 1), 1);
  // The sums round as (10 + 20 + 1) / 2 = 15, 90 alone, and (40 + 60 + 1) / 2 = 50.
  EXPECT_EQ(std::vector<uint8_t>(shrunk.Data, shrunk.Data + 3), (std::vector<uint8_t>{15, 90, 50}));
  bcBitmap::FreeBitmap(&row);
  bcBitmap::FreeBitmap(&shrunk);

  for (uint32_t seed : {1u, 2u, 7u, 20261217u}) CheckShrinking(seed);
  const uint32_t fresh = std::random_device{}();
  // The seed is printed so that a failing run can be repeated by adding it to the fixed ones.
  std::printf("shrinking model: fresh seed %u\n", fresh);
  CheckShrinking(fresh);
}

TEST(KitBinding, DibsOfMorePixelsThanAnyReaderTakesAreRefused) {
  // 1025 x 65535 gray pixels, every byte present: each side within the
  // kit's bounds, but more than the 64 Mi pixels any picture reader takes.
  const uint32_t width = 1025, height = 65535, line = (width + 3) / 4 * 4;
  // The line is padded from 1025 to 1028 bytes. The picture has 67173375 pixels, just above the
  // limit of 67108864, and the block really holds them, so missing bytes cannot be the reason for
  // refusal.
  auto* dib = static_cast<uint8_t*>(std::calloc(40 + 1024 + size_t(line) * height, 1));
  ASSERT_NE(dib, nullptr);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) dib[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  put32(0, 40), put32(4, width), put32(8, height);
  dib[12] = 1, dib[14] = 8;
  // A full gray ramp as palette, stored as blue, green, red and an unused byte that stays 0.
  for (uint32_t i = 0; i < 256; ++i) dib[40 + 4 * i] = dib[41 + 4 * i] = dib[42 + 4 * i] = uint8_t(i);
  BITMAPHANDLE out{};
  EXPECT_EQ(bckit::L_ChangeFromDIB(&out, sizeof out, dib), ERROR_FILE_FORMAT);  // and freed
  EXPECT_EQ(out.Data, nullptr);
}
