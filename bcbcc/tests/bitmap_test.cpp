/*
 * Checks bcBitmap against pictures small enough to work out by hand: first the rectangle
 * arithmetic for crops, turns and scaling, then loading, copying, saving and editing, and last the
 * thumbnails and the packed DIBs behind them. The tests write coloured pictures into temporary
 * files, load them through the class and read single pixels back, so that a wrong turn, offset or
 * scale shows as a wrong colour. Crop, angle and target size are set on the object before a load,
 * and the load applies them. Refusal tests compare the bytes on disk before and after the call.
 */
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bcbcc/bitmap.h"
#include "bcbcc/kitbind.h"
#include "bcbcc/ltkit.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <cstring>
#include "gxmemman/pool.h"
#include "gxwin/gxwin.h"
#include "testpics.h"

using bctest::Pixel;
using bctest::WritePicture;

namespace {

// Quadrants of distinct colours, so that a turn or a crop shows where each
// part went.
uint32_t Quadrants(int32_t x, int32_t y, int32_t w, int32_t h) {
  // For a 40 x 30 picture (0,0) is red, (20,0) green, (0,15) white and (20,15) blue. An odd side
  // gives its extra column or row to the right or bottom half, because w / 2 and h / 2 round down.
  const bool right = x >= w / 2, bottom = y >= h / 2;
  return right ? (bottom ? 0x0000ffu : 0x00ff00u) : (bottom ? 0xffffffu : 0xff0000u);
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

// Angles are hundredths of a degree, clockwise. For 9000 the new left is the height less the old
// bottom, 50 - 20 = 30, and the new top is the old left, 10. -9000 has to agree with 27000, and
// 4500, which is no quarter turn, leaves the rectangle alone.
TEST(BitmapRects, RotateRectTable) {
  struct Case {
    int32_t angle;
    RECT want;
  };
  // A rectangle of a 100 x 50 picture.
  const Case cases[] = {
      {9000, {50 - 20, 10, 50 - 5, 30}},
      {18000, {100 - 30, 50 - 20, 100 - 10, 50 - 5}},
      {27000, {5, 100 - 30, 20, 100 - 10}},
      {-9000, {5, 100 - 30, 20, 100 - 10}},
      {4500, {10, 5, 30, 20}},
      {0, {10, 5, 30, 20}},
  };
  for (const Case& c : cases) {
    // RotateRect changes the rectangle in place, so each case starts from a fresh one. The angle
    // is printed on failure to tell the cases apart.
    RECT r{10, 5, 30, 20};
    bcBitmap::RotateRect(&r, 100, 50, c.angle);
    EXPECT_TRUE(SameRect(r, c.want)) << c.angle;
  }
  // Sides at the ends of the 32-bit range, as a damaged document's crop
  // gives them, are held to the range instead of wrapping.
  RECT r{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  // Left is INT32_MAX - INT32_MAX = 0, while right is INT32_MAX - INT32_MIN, which does not fit
  // and is held at INT32_MAX. Top and bottom are the old left and right unchanged.
  bcBitmap::RotateRect(&r, INT32_MAX, INT32_MAX, 9000);
  EXPECT_TRUE(SameRect(r, RECT{0, INT32_MIN, INT32_MAX, INT32_MAX}));
  r = RECT{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  // A half turn subtracts every side from the width or height: INT32_MIN - INT32_MAX is held at
  // INT32_MIN, and INT32_MIN - INT32_MIN gives 0.
  bcBitmap::RotateRect(&r, INT32_MIN, INT32_MIN, 18000);
  EXPECT_TRUE(SameRect(r, RECT{INT32_MIN, INT32_MIN, 0, 0}));
}

TEST(BitmapRects, TransformLoadAndDisplayArithmetic) {
  RECT t;
  // Crop margins are ten-thousandths of the picture's side, not pixels: 2500 of 4000 takes 1000
  // off the left and 1000 off the right, which leaves 1000 to 3000.
  const RECT whole{0, 0, 4000, 3000}, crop{2500, 0, 2500, 0};
  bcBitmap::GetTransformRect(&whole, &crop, &t, 0);
  EXPECT_TRUE(SameRect(t, RECT{1000, 0, 3000, 3000}));
  // The margins belong to the unturned picture. After a quarter turn the cropped left and right
  // sides lie at the top and bottom, so the 1000 moves from left to top and the full height of
  // 3000 becomes the width.
  bcBitmap::GetTransformRect(&whole, &crop, &t, 9000);
  EXPECT_TRUE(SameRect(t, RECT{0, 1000, 3000, 3000}));
  // A picture wider than 429,496 pixels: a quarter of it still measures
  // right (the product no longer wraps at 32 bits).
  const RECT wide{0, 0, 1000000, 10};
  bcBitmap::GetTransformRect(&wide, &crop, &t, 0);
  EXPECT_TRUE(SameRect(t, RECT{250000, 0, 750000, 10}));

  double x = -1, y = -1, w = 0, h = 0;
  // A 200 x 100 picture in a 100 x 100 box is halved to 100 x 50 and centred, so y is (100 - 50) /
  // 2 = 25. The start values of -1 show that x and y are really written.
  bcCalcDisplay(100, 100, 200, 100, &x, &y, &w, &h);
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 50);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 25);
  // The position may be left out by passing null; the size is still worked out, here 100 x 200
  // halved to 50 x 100.
  bcCalcDisplay(100, 100, 100, 200, nullptr, nullptr, &w, &h);
  EXPECT_EQ(w, 50);
  EXPECT_EQ(h, 100);

  const RECT none{};
  RECT load;
  // The load rectangle keeps the proportions inside the target: 400 x 100 into 200 x 200 gives 200
  // x 50. It starts at 0, 0, so centring is not part of this step.
  bcBitmap::GetLoadRect(400, 100, 200, 200, &none, &load, 0);
  EXPECT_TRUE(SameRect(load, RECT{0, 0, 200, 50}));
  bcBitmap::GetLoadRect(40, 10, 200, 200, &none, &load, 0);  // never enlarged
  EXPECT_TRUE(SameRect(load, RECT{0, 0, 40, 10}));

  EXPECT_EQ(bcBitmap::DoubleMulDiv(3, 5, 2), 8u);  // 7.5 rounds up
  // The product 12,000,000,000 needs more than 32 bits although the quotient fits again, so the
  // multiplication has to be done in a wider type.
  EXPECT_EQ(bcBitmap::DoubleMulDiv(4000000000u, 3, 4), 3000000000u);
  RECT n{5, 9, 1, 2};
  // Left and right are exchanged when they are in the wrong order, and top and bottom likewise: 5
  // and 1 become 1 and 5, 9 and 2 become 2 and 9.
  bcBitmap::NormalizeRect(&n);
  EXPECT_TRUE(SameRect(n, RECT{1, 2, 5, 9}));
  EXPECT_FALSE(bcBitmap::IsNonZeroRect(&none));
}

// ToOriginalRect has to undo ToWorkingRect when both get the same crop, angle and size. The
// margins come to whole pixels of a 1000-pixel side (100, 200, 50 and 150), so no rounding
// disturbs the exact comparison, and the rectangle lies inside what the crop leaves.
TEST(BitmapRects, WorkingAndOriginalRectsAreInverse) {
  // A square picture, so that quarter turns agree in both directions.
  const RECT crop{1000, 2000, 500, 1500};
  for (int32_t angle : {0, 9000, 18000, 27000}) {
    const RECT original{300, 400, 350, 480};
    RECT r = original;
    bcBitmap::ToWorkingRect(&r, &crop, angle, 1000, 1000);
    bcBitmap::ToOriginalRect(&r, &crop, angle, 1000, 1000);
    EXPECT_TRUE(SameRect(r, original)) << angle << ": " << r.left << "," << r.top << "," << r.right << ","
                                       << r.bottom;
  }
}

TEST(Bitmap, NaturalSizeLoadCropsThenTurns) {
  const auto path = WritePicture("quad.png", 40, 30, [](int32_t x, int32_t y) { return Quadrants(x, y, 40, 30); });
  ASSERT_FALSE(path.empty());
  bcBitmap b;
  // A quarter off the left and off the right removes 10 columns each and keeps x 10 to 29. The
  // colours change at x = 20, so all four are still present after the crop.
  const RECT crop{2500, 0, 2500, 0};
  b.SetCrop(&crop);
  b.SetAngle(9000);
  ASSERT_EQ(b.LoadBitmapW(path.c_str()), 1);
  const _BITMAPHANDLE* h = b.GetHandle();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->Width, 30);  // trimmed to 20 x 30, then turned
  EXPECT_EQ(h->Height, 20);
  EXPECT_EQ(b.GetFormat(), FILE_PNG);
  EXPECT_EQ(b.GetBitsPerPixel(), 24);
  // Turned clockwise: the original bottom-left (white) is now top-left.
  EXPECT_EQ(Pixel(h, 0, 0), 0xffffffu);
  // A clockwise turn moves the top-left corner (red) to the top right, the top right (green) to
  // the bottom right and the bottom right (blue) to the bottom left.
  EXPECT_EQ(Pixel(h, 29, 0), 0xff0000u);
  EXPECT_EQ(Pixel(h, 29, 19), 0x00ff00u);
  EXPECT_EQ(Pixel(h, 0, 19), 0x0000ffu);
}

TEST(Bitmap, OppositeMarginsReachingTheWholeSideSkipTheCrop) {
  const auto path = WritePicture("skip.png", 20, 10, [](int32_t, int32_t) { return 0x808080u; });
  bcBitmap b;
  // 6000 + 4000 makes the full 10000, so nothing of the width would be left. With no target size
  // the load ignores this crop and succeeds with all 20 columns.
  const RECT crop{6000, 0, 4000, 0};
  b.SetCrop(&crop);
  ASSERT_EQ(b.LoadBitmapW(path.c_str()), 1);
  EXPECT_EQ(b.GetHandle()->Width, 20);
  // A gray picture reports 0 bits and the gray order, and Always24Bit
  // makes it 24 bits.
  EXPECT_EQ(b.GetBitsPerPixel(), 0);
  EXPECT_EQ(b.GetOrder(), ORDER_GRAY);
  // The setting works on the next load, not on the bitmap already held, so the picture is loaded
  // again before the depth is checked.
  b.Always24Bit(true);
  ASSERT_EQ(b.LoadBitmapW(path.c_str()), 1);
  EXPECT_EQ(b.GetBitsPerPixel(), 24);
  EXPECT_EQ(b.GetHandle()->BitsPerPixel, 24);
}

TEST(Bitmap, TargetSizeFitCentresOnBlack) {
  // The blue part is one higher than red and green, so this is a colour picture and not a gray one
  // like that of the test before.
  const auto path = WritePicture("wide.png", 400, 100, [](int32_t, int32_t) { return 0xc0c0c0u + 1; });
  bcBitmap b;
  b.SetWidth(200);
  b.SetHeight(200);
  b.SetStyle(BCBITMAP_STYLE_FIT);
  ASSERT_EQ(b.LoadBitmapW(path.c_str()), 1);
  const _BITMAPHANDLE* h = b.GetHandle();
  ASSERT_EQ(h->Width, 200);
  ASSERT_EQ(h->Height, 200);
  // 400 x 100 scales to 200 x 50, which leaves (200 - 50) / 2 = 75 black rows above and below. The
  // picture fills rows 75 to 124, and the four checks sit on either side of both edges.
  EXPECT_EQ(Pixel(h, 100, 74), 0u);
  EXPECT_EQ(Pixel(h, 100, 75), 0xc0c0c1u);
  EXPECT_EQ(Pixel(h, 100, 124), 0xc0c0c1u);
  EXPECT_EQ(Pixel(h, 100, 125), 0u);

  // Without the fit style the bitmap takes the scaled picture's size, and
  // a picture smaller than the target keeps its own.
  bcBitmap plain;
  plain.SetWidth(200);
  plain.SetHeight(200);
  ASSERT_EQ(plain.LoadBitmapW(path.c_str()), 1);
  EXPECT_EQ(plain.GetHandle()->Width, 200);
  EXPECT_EQ(plain.GetHandle()->Height, 50);
  plain.SetWidth(1000);
  plain.SetHeight(1000);
  ASSERT_EQ(plain.LoadBitmapW(path.c_str()), 1);
  EXPECT_EQ(plain.GetHandle()->Width, 400);
}

TEST(Bitmap, FailuresLeaveNoBitmap) {
  bcBitmap b;
  EXPECT_EQ(b.Load(), 0);  // no path
  const auto missing = bctest::TempPath("missing.png");
  EXPECT_EQ(b.LoadBitmapW(missing.c_str()), 0);
  EXPECT_EQ(b.GetHandle(), nullptr);
  EXPECT_EQ(b.GetBitsPerPixel(), 0);
  const auto path = WritePicture("small.png", 10, 10, [](int32_t, int32_t) { return 0x102030u; });
  b.SetWidth(5);
  b.SetHeight(5);
  const RECT crop{5000, 0, 5000, 0};  // nothing left: the target load fails
  b.SetCrop(&crop);
  EXPECT_EQ(b.LoadBitmapW(path.c_str()), 0);
}

TEST(Bitmap, CompareCopyAndSaveRoundTrip) {
  // Red grows by 30 a column and blue by 40 a row, at most 210 and 200, so each value fits its
  // byte and no two pixels share a colour. A swapped or shifted pixel therefore cannot pass
  // unseen.
  const auto path = WritePicture("rt.png", 8, 6, [](int32_t x, int32_t y) { return uint32_t(x * 30) << 16 | uint32_t(y * 40); });
  bcBitmap a, b;
  a.SetPath(path.c_str());
  b.SetPath(path.c_str());
  const RECT crop{100, 0, 0, 0};
  b.SetCrop(&crop);
  EXPECT_EQ(a.Compare(&b), 0);  // crop is not part of the identity
  // The target width does count in Compare, unlike the crop: 0 means the same picture and -1 a
  // different one.
  b.SetWidth(3);
  EXPECT_EQ(a.Compare(&b), -1);
  a.SetID(7);
  // Copy returns a new object that the caller deletes. It carries the ID and the path; a was never
  // loaded, so the copy has no bitmap until its own Load reads that path.
  auto* copy = static_cast<bcBitmap*>(a.Copy());
  EXPECT_EQ(copy->GetID(), 7u);
  EXPECT_EQ(copy->Compare(&a), 0);
  EXPECT_EQ(copy->GetHandle(), nullptr);
  ASSERT_EQ(copy->Load(), 1);
  EXPECT_EQ(copy->GetSize(), uint64_t(copy->GetHandle()->BytesPerLine) * 6);
  const auto out = bctest::TempPath("rt-out.png");
  ASSERT_EQ(copy->Save(out.c_str(), 50), 1);
  bcBitmap again;
  ASSERT_EQ(again.LoadBitmapW(out.c_str()), 1);
  // Every pixel has to come back exactly, so the save must be lossless here whatever is passed as
  // the second argument.
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(Pixel(again.GetHandle(), x, y), uint32_t(x * 30) << 16 | uint32_t(y * 40));
  EXPECT_EQ(copy->Save(out.c_str(), 50, FILE_TIF), 0);  // no writer for that format
  delete copy;
}

TEST(Bitmap, BottomUpBitmapsTurnTopDownAndOperationsKeepPixels) {
  BITMAPHANDLE h{};
  ASSERT_EQ(bcBitmap::CreateBitmap(&h, 1, 3, 2, 24, ORDER_BGR, nullptr, BOTTOM_LEFT, nullptr, 0), SUCCESS);
  // Stored rows: bottom first. Paint the bottom row white.
  for (int32_t x = 0; x < 3; ++x) std::memset(h.Data + x * 3, 0xff, 3);
  EXPECT_EQ(Pixel(&h, 0, 1), 0xffffffu);
  bcBitmap b;
  // The object keeps pixels of its own: h is freed right after, and the bitmap held by b is still
  // read and edited below.
  ASSERT_EQ(b.SetBitmapHandle(&h), SUCCESS);
  bcBitmap::FreeBitmap(&h);
  EXPECT_EQ(h.Data, nullptr);
  pBITMAPHANDLE held = b.GetHandle();
  // With null as the first bitmap the rows are reordered in place. The picture must look the same
  // afterwards: the bottom row stays white, only its place in memory changes.
  ASSERT_EQ(bckit::L_ChangeBitmapViewPerspective(nullptr, held, sizeof(BITMAPHANDLE), TOP_LEFT), SUCCESS);
  EXPECT_EQ(held->ViewPerspective, TOP_LEFT);
  EXPECT_EQ(Pixel(held, 0, 1), 0xffffffu);
  EXPECT_EQ(Pixel(held, 0, 0), 0u);
  // The pointer in held is used through all the operations that follow, so each of them has to
  // update the same handle instead of putting another in its place.
  ASSERT_EQ(b.FlipVertical(), 1);
  EXPECT_EQ(Pixel(held, 0, 0), 0xffffffu);
  ASSERT_EQ(b.RotateRight(), 1);
  EXPECT_EQ(held->Width, 2);
  EXPECT_EQ(held->Height, 3);
  EXPECT_EQ(Pixel(held, 1, 0), 0xffffffu);  // the top row became the right column
  // Right and bottom are exclusive: rows 1 and 2 of the 2 x 3 bitmap stay, which makes it 2 x 2.
  const RECT r{0, 1, 2, 3};
  ASSERT_EQ(b.Crop(&r), 1);
  EXPECT_EQ(held->Height, 2);
  ASSERT_EQ(b.SizeBitmap(10, 10, SIZE_RESAMPLE, 1), 1);  // fitted: 2 x 2 into 10 x 10
  EXPECT_EQ(held->Width, 10);
  EXPECT_EQ(held->Height, 10);
}

namespace {

LRESULT PlainProc(HWND w, uint32_t m, WPARAM wp, LPARAM lp) { return DefWindowProc(w, m, wp, lp); }

// Narrows each UTF-16 unit to one char, which is right for ASCII paths only. The test paths have
// to stay within that.
std::string Native(const std::u16string& p) { return std::string(p.begin(), p.end()); }

// A missing file reads as empty and a folder as a fixed text, so a comparison before and after
// also notices a file that appears or a folder that is replaced. A link is followed, so its
// target's bytes are read.
std::string Bytes(const std::string& path) {
  if (!std::filesystem::is_regular_file(path)) return std::filesystem::exists(path) ? "(not a file)" : "";
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A 320 x 120 picture: red left half, blue right half.
uint32_t Halves(int32_t x, int32_t) { return x < 160 ? 0xff0000u : 0x0000ffu; }

}  // namespace

TEST(BitmapThumbnails, SavedAsABmpFileOfTheFittedPicture) {
  const auto picture = bctest::WritePicture("thumb-source.png", 320, 120, Halves);
  ASSERT_FALSE(picture.empty());
  const auto target = bctest::TempPath("thumb-out.bmp");
  std::remove(Native(target).c_str());
  ASSERT_TRUE(bcBitmap::SaveThumbnail(picture.c_str(), target.c_str()));
  BITMAPHANDLE back{};
  FILEINFO info{};
  ASSERT_EQ(gxL_LoadFile(target.c_str(), &back, 0, ORDER_BGR, 3, nullptr, nullptr, nullptr, &info), SUCCESS);
  EXPECT_EQ(info.Format, FILE_BMP);
  EXPECT_EQ(back.Width, GX_THUMBNAIL_WIDTH);  // 320 x 120 fitted into 160 x 120
  EXPECT_EQ(back.Height, 60);
  // The fitted picture changes colour at x = 80. Columns 10 and 150 are far from that border,
  // where scaling may mix the two halves.
  EXPECT_EQ(Pixel(&back, 10, 10), 0xff0000u);
  EXPECT_EQ(Pixel(&back, 150, 50), 0x0000ffu);
  bcBitmap::FreeBitmap(&back);
  // Written again over its own earlier thumbnail.
  EXPECT_TRUE(bcBitmap::SaveThumbnail(picture.c_str(), target.c_str()));
}

TEST(BitmapThumbnails, RefusedDestinationsAreLeftAsTheyWere) {
  const auto picture = bctest::WritePicture("thumb-refuse.png", 40, 20, Halves);
  const std::string dir = Native(bctest::TempPath("thumb-refuse-dir"));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string other = dir + "/other.bmp", link = dir + "/link.bmp", readOnly = dir + "/ro.bmp";
  std::ofstream(other) << "other file";
  std::ofstream(readOnly) << "read only";
  std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read);
  std::filesystem::create_symlink(other, link);
  const std::string text = dir + "/not-a-picture.png";
  std::ofstream(text) << "just text";
  // Each case names a part of the message that has to appear on standard error, so that a refusal
  // for some other reason does not pass.
  struct Case {
    const char* what;
    std::string source, destination, why;
  };
  const Case cases[] = {
      {"through a link", Native(picture), link, "is a link"},
      {"over a read-only file", Native(picture), readOnly, "read-only"},
      {"over the picture itself", Native(picture), Native(picture), "the picture itself"},
      {"onto a folder", Native(picture), dir, "not a regular file"},
      {"from no picture", text, dir + "/new.bmp", "no picture"},
  };
  for (const Case& c : cases) {
    const std::string before = Bytes(c.destination);
    const std::u16string from(c.source.begin(), c.source.end()), to(c.destination.begin(), c.destination.end());
    // The capture surrounds just this one call; fetching the text also ends the capture, so every
    // round needs its own start.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(bcBitmap::SaveThumbnail(from.c_str(), to.c_str())) << c.what;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(c.why), std::string::npos) << c.what << ": " << said;
    EXPECT_EQ(Bytes(c.destination), before) << c.what;
  }
  // The link case must not have written through to the file it points to.
  EXPECT_EQ(Bytes(other), "other file");
  EXPECT_FALSE(std::filesystem::exists(dir + "/new.bmp"));
  std::filesystem::permissions(readOnly, std::filesystem::perms::owner_all);
  std::filesystem::remove_all(dir);
}

TEST(BitmapThumbnails, DeviceDependentBitmapsFromDibsAndPictureFiles) {
  BITMAPHANDLE h{};
  ASSERT_EQ(bcBitmap::CreateBitmap(&h, 1, 3, 2, 24, ORDER_BGR, nullptr, TOP_LEFT, nullptr, 0), SUCCESS);
  // In BGR order the third byte of a pixel is red.
  h.Data[2] = 0xff;  // (0, 0) red
  void* dib = bckit::L_ConvertToDIB(&h, DIB_BITMAPINFOHEADER);
  bcBitmap::FreeBitmap(&h);
  ASSERT_NE(dib, nullptr);
  HDC screen = gxGetScreenDC();
  HBITMAP ddb = bcBitmap::ConvertToDDB(screen, dib);  // the DIB is the kit's now
  ASSERT_NE(ddb, nullptr);
  // Six pixels for 3 x 2, read back as 0xRRGGBB values row after row.
  uint32_t pixels[6] = {};
  ASSERT_TRUE(gxGetBitmapPixels(ddb, pixels, 6));
  EXPECT_EQ(pixels[0], 0xff0000u);
  EXPECT_EQ(pixels[1], 0u);
  gxDeleteBitmap(ddb);
  EXPECT_EQ(bcBitmap::ConvertToDDB(screen, nullptr), nullptr);
  void* damaged = std::calloc(1, 40);  // a header of nothing
  EXPECT_EQ(bcBitmap::ConvertToDDB(screen, damaged), nullptr);
  gxReleaseDC(HWND(), screen);

  // The class stays registered for the whole process, so a repeated run of this test finds it and
  // must not register it again.
  if (!gxClassExists(u"ThumbPlain")) {
    GXWNDCLASS c{};
    c.proc = PlainProc;
    c.className = u"ThumbPlain";
    ASSERT_TRUE(gxRegisterClass(&c));
  }
  HWND window = gxCreateWindow(u"ThumbPlain", u"w", 0, nullptr, HWND(), 0, nullptr, nullptr);
  ASSERT_TRUE(window);
  const auto picture = bctest::WritePicture("thumb-ddb.png", 320, 120, Halves);
  HBITMAP thumb = bcBitmap::GetThumbnailDDB(window, picture.c_str());
  ASSERT_NE(thumb, nullptr);
  int32_t w = 0, hgt = 0;
  ASSERT_TRUE(gxGetBitmapSize(thumb, &w, &hgt));
  EXPECT_EQ(w, 160);
  EXPECT_EQ(hgt, 60);
  std::vector<uint32_t> all(size_t(w) * size_t(hgt));
  ASSERT_TRUE(gxGetBitmapPixels(thumb, all.data(), all.size()));
  EXPECT_EQ(all[10], 0xff0000u);
  // Row 59 is the last of the 60, and column 150 lies in the blue half.
  EXPECT_EQ(all[size_t(59) * 160 + 150], 0x0000ffu);
  gxDeleteBitmap(thumb);
  const auto missing = bctest::TempPath("thumb-no-such.png");
  EXPECT_EQ(bcBitmap::GetThumbnailDDB(window, missing.c_str()), nullptr);
  EXPECT_EQ(bcBitmap::GetThumbnailDDB(HWND(), picture.c_str()), nullptr);  // no window, no context
  DestroyWindow(window);
}

// A file this process's effective user may not write, though its bits let
// someone write it, in a folder anyone may write in (where it could be
// replaced by renaming another file over it): refused, left as it was. The
// effective user is the file's owner, whose bits say read-only; an
// administrator passes every write test, so run as one the attempt is made
// by a child process that has become an unprivileged user.
TEST(BitmapThumbnails, AFileTheEffectiveUserMayNotWriteIsNotReplacedThroughItsFolder) {
  const std::string dir = Native(bctest::TempPath("thumb-nowrite"));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
  const auto picture = bctest::WritePicture("thumb-nowrite/pic.png", 40, 20, Halves);
  ASSERT_FALSE(picture.empty());
  ASSERT_EQ(::chmod(Native(picture).c_str(), 0644), 0);
  const std::string guarded = dir + "/guarded.bmp";
  std::ofstream(guarded) << "keep me";
  ASSERT_EQ(::chmod(guarded.c_str(), 0464), 0);  // the group may write, the owner and others not
  // The kit is bound here, so that the child finds it bound.
  const std::string primed = dir + "/primed.bmp";
  ASSERT_TRUE(bcBitmap::SaveThumbnail(picture.c_str(), std::u16string(primed.begin(), primed.end()).c_str()));

  int said[2];
  ASSERT_EQ(::pipe(said), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child reports through its exit code: 0 for the expected refusal, 1 when the save went
  // through, 3 and 4 when the setup failed. It leaves with _exit, so the test framework's exit
  // handlers and copied output buffers do not run a second time.
  if (child == 0) {
    ::dup2(said[1], 2);
    // Entering the folder first lets the child use relative names, which need no search permission
    // on the parent folders once it has given up its rights.
    if (::chdir(dir.c_str()) != 0) ::_exit(3);
    // The order matters: groups can only be changed while the process is still privileged, so the
    // user comes last. The extra groups are dropped because guarded.bmp is writable for its group.
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setegid(65534) != 0 || ::seteuid(65534) != 0))
      ::_exit(4);
    ::_exit(bcBitmap::SaveThumbnail(u"pic.png", u"guarded.bmp") ? 1 : 0);
  }
  ::close(said[1]);
  std::string message;
  char buffer[256];
  // Reading ends when the last write end of the pipe is closed, which is why the parent closes its
  // own copy first. Draining the pipe before waitpid keeps a child with much to say from blocking
  // on a full pipe.
  for (ssize_t n; (n = ::read(said[0], buffer, sizeof buffer)) > 0;) message.append(buffer, size_t(n));
  ::close(said[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << message;
  EXPECT_NE(message.find("read-only"), std::string::npos) << message;
  ::chmod(guarded.c_str(), 0644);
  EXPECT_EQ(Bytes(guarded), "keep me");
  std::filesystem::remove_all(dir);
}

TEST(BitmapThumbnails, PackedDibSizesAndTheirBmpFiles) {
  struct Case {
    const char* what;
    uint32_t header, width;
    int32_t height;
    uint16_t bits;
    uint32_t used, size;
  };
  // Rows are padded to 4 bytes: 3 pixels of 24 bits are 9 bytes, stored as 12. A colour table has
  // 4 bytes an entry, 256 entries for 8 bits unless the header gives a smaller number. A size
  // beyond 32 bits is reported as 0.
  const Case cases[] = {
      {"24 bits, rows padded to 4 bytes", 40, 3, 2, 24, 0, 40 + 12 * 2},
      {"top-down rows count the same", 40, 3, -2, 24, 0, 40 + 12 * 2},
      {"8 bits, a whole colour table", 40, 5, 1, 8, 0, 40 + 1024 + 8},
      {"8 bits, 16 colours used", 40, 5, 1, 8, 16, 40 + 64 + 8},
      {"a larger header", 124, 1, 1, 32, 0, 124 + 4},
      {"more than 32 bits can count", 40, 65535, 65535, 32, 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> dib(40, 0);
    // Writes a 32-bit header field with its lowest byte first. A height of -2 goes in as its two's
    // complement.
    auto put = [&](size_t at, uint32_t v) {
      for (int i = 0; i < 4; ++i) dib[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    put(0, c.header), put(4, c.width), put(8, uint32_t(c.height)), put(32, c.used);
    dib[12] = 1, dib[14] = uint8_t(c.bits);
    EXPECT_EQ(gxGetDIBSize(dib.data()), c.size) << c.what;
  }
  EXPECT_EQ(gxGetDIBSize(nullptr), 0u);

  // As a BMP file: "BM", the file's size, two zero words, where the rows
  // begin; then the DIB as it is.
  std::vector<uint8_t> dib(40 + 4 * 2 + 4, 0);
  dib[0] = 40, dib[4] = 2, dib[8] = 1, dib[12] = 1, dib[14] = 8, dib[32] = 2;
  dib[48] = 1;
  GXFILE stream = gxOpen(u"", "wm");
  ASSERT_TRUE(stream);
  ASSERT_EQ(gxSaveDIBtoFP(stream, dib.data()), 1);
  // The length has to be taken before gxCloseMem, which ends the stream and hands over its memory;
  // the bytes are copied before vmFree releases them.
  const int64_t length = gxTell64(stream);
  void* bytes = gxCloseMem(stream);
  ASSERT_EQ(length, 14 + 52);
  const std::string file(static_cast<const char*>(bytes), size_t(length));
  vmFree(bytes);
  // The file size is 14 + 52 = 66, or 0x42, and the rows begin at 14 + 40 + 8 = 62, or 0x3e. The
  // length 14 is passed because the text contains zero bytes.
  const std::string head("BM\x42\0\0\0\0\0\0\0\x3e\0\0\0", 14);
  EXPECT_EQ(file.substr(0, 14), head);
  EXPECT_EQ(file.substr(14), std::string(dib.begin(), dib.end()));
  EXPECT_EQ(gxSaveDIBtoFP(nullptr, dib.data()), 0);
}
