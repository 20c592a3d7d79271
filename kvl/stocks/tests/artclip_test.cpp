// Label shapes from artwork: polygons of outline records, the label's clip
// region, clips by filled records, the mask around a label's shape; and
// block sizes in files and the temporary files of embedded pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "doc/objects.h"
#include "gxmemman/pool.h"
#include "gxmemman/stream.h"
#include "gxwin/gdi.h"
#include "kvos/utf.h"
#include "stktest.h"
#include "stocks/artclip.h"
#include "stocks/board.h"
#include "stocks/stocks.h"

namespace {

constexpr COLORREF kWhite = 0xFFFFFF, kBlack = 0;

HDC Surface(int32_t w, int32_t h, COLORREF fill) {
  HDC dc = gxGetDIBDC(w, h);
  gxSetDCLogPixels(dc, 1200, 1200);
  gxSetMapMode(dc, GX_MM_TEXT);
  HBRUSH b = gxCreateSolidBrush(fill);
  const RECT all{0, 0, w, h};
  gxFillRect(dc, &all, b);
  gxDeleteBrush(b);
  return dc;
}

void FillAll(HDC dc) {
  const RECT all{-10, -10, 5000, 5000};
  gxFillRect(dc, &all, gxGetStockBrush(16));
}

// An artwork block in the fixed form, built record by record.
struct Art {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(6, 0);
  uint16_t count = 0;
  void Put16(uint16_t v) {
    bytes.push_back(static_cast<uint8_t>(v));
    bytes.push_back(static_cast<uint8_t>(v >> 8));
  }
  void Put32(int32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  }
  void Colour(uint8_t mode) {
    bytes.push_back(mode);
    bytes.push_back(0);
    bytes.push_back(0);
    bytes.push_back(0);
  }
  void Head(uint16_t kind, uint16_t flags, int32_t x, int32_t y, int32_t a, int32_t b) {
    Put16(kind);
    Put16(flags);
    Put32(x);
    Put32(y);
    Put32(a);
    Put32(b);
    ++count;
  }
  // A line of the label's shape outline (outline role 0x20).
  void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t flags = 0x20) {
    Head(3, flags, x0, y0, x1, y1);
    Colour(0);
  }
  void Shape(uint16_t kind, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t fillMode, uint16_t flags = 0) {
    Head(kind, flags, x, y, w, h);
    Colour(fillMode);
    Colour(1);
  }
  // The closed outline through the points.
  void Outline(const std::vector<POINT>& p) {
    for (size_t i = 0; i < p.size(); ++i) Line(p[i].x, p[i].y, p[(i + 1) % p.size()].x, p[(i + 1) % p.size()].y);
  }
  LABELARTREFSTR Ref(uint16_t flags = 0) {
    const uint16_t n = static_cast<uint16_t>(bytes.size() - 6);
    bytes[0] = static_cast<uint8_t>(n);
    bytes[1] = static_cast<uint8_t>(n >> 8);
    bytes[2] = static_cast<uint8_t>(flags);
    bytes[3] = static_cast<uint8_t>(flags >> 8);
    bytes[4] = static_cast<uint8_t>(count);
    bytes[5] = static_cast<uint8_t>(count >> 8);
    LABELARTREFSTR r{};
    r.data = bytes.data();
    r.offset = 1;
    return r;
  }
};

const std::vector<POINT> kSquare = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
const std::vector<POINT> kTriangle = {{0, 0}, {1000, 0}, {0, 1000}};

TEST(ArtPolygon, ClosedPathsInterruptionsAndOverflow) {
  const RECT rect{0, 0, 1000, 1000};
  std::vector<POINT> points(1024);
  int32_t count = -1;
  {
    Art art;
    art.Outline(kSquare);
    const LABELARTREFSTR ref = art.Ref();
    EXPECT_EQ(stkArtPolygon(&ref, &rect, SIZE{1000, 1000}, -1, -1, -1, 0, 0x20, points.data(), &count, 1024), 0);
    EXPECT_EQ(count, 4) << "the closing point is not counted";
    // Turned by 90 degrees about the target's corner.
    EXPECT_EQ(stkArtPolygon(&ref, &rect, SIZE{1000, 1000}, -1, -1, -1, 90, 0x20, points.data(), &count, 1024), 0);
    EXPECT_EQ(points[0].x, 1000);
    EXPECT_EQ(points[0].y, 0);
    // A capacity the path outgrows.
    EXPECT_EQ(stkArtPolygon(&ref, &rect, SIZE{1000, 1000}, -1, -1, -1, 0, 0x20, points.data(), &count, 3), -1);
    EXPECT_EQ(count, 0);
    // Other outline roles find nothing.
    EXPECT_EQ(stkArtPolygon(&ref, &rect, SIZE{1000, 1000}, -1, -1, -1, 0, 0x10, points.data(), &count, 1024), 1);
  }
  {
    // Lines interrupted by a rectangle: the polygon restarts after it, and
    // the outline walk gives no shape at all.
    Art art;
    art.Line(500, 500, 600, 500);
    art.Shape(2, 0, 0, 10, 10, 1, 0x20);
    art.Outline(kTriangle);
    LABELARTREFSTR ref = art.Ref();
    EXPECT_EQ(stkArtPolygon(&ref, &rect, SIZE{1000, 1000}, -1, -1, -1, 0, -1, points.data(), &count, 1024), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(stkArtOutlinePoints(&ref, 0, 0x20, -1, &rect, SIZE{1000, 1000}, points.data(), 0), 0);
  }
}

// The label's region: a disc is its ellipse whatever its artwork says; a
// label with a shape outline is that polygon; the rest their rectangle; a
// centre hole is taken out.
TEST(LabelClipRegion, DiscPolygonRectangleAndHole) {
  Art art;
  art.Outline(kTriangle);
  const LABELARTREFSTR shaped = art.Ref(STK_ART_LABEL_SHAPE);
  const RECT rect{0, 0, 1000, 1000};
  const SIZE extent{1000, 1000};
  struct Case {
    const char* name;
    const LABELARTREFSTR* ref;
    int32_t disc, noPolygon, hole;
    POINT in, out;
  };
  const Case cases[] = {
      {"disc over a shape", &shaped, 1, 0, 0, {500, 900}, {50, 50}},
      {"shape polygon", &shaped, 0, 0, 0, {100, 100}, {900, 900}},
      {"polygon refused", &shaped, 0, 1, 0, {900, 900}, {1000, 500}},
      {"no artwork", nullptr, 0, 0, 0, {900, 900}, {-1, 500}},
      {"disc with a hole", &shaped, 1, 0, 300, {500, 200}, {500, 500}},
  };
  for (const Case& c : cases) {
    HRGN r = stkLabelClipRegion(c.ref, &rect, extent, c.disc, 0, c.noPolygon, c.hole);
    ASSERT_NE(r, nullptr) << c.name;
    EXPECT_TRUE(gxPtInRegion(r, c.in.x, c.in.y)) << c.name;
    EXPECT_FALSE(gxPtInRegion(r, c.out.x, c.out.y)) << c.name;
    gxDeleteRgn(r);
  }
  // Without the label-shape flag the block's lines are no shape.
  Art plain;
  plain.Outline(kTriangle);
  const LABELARTREFSTR unflagged = plain.Ref();
  HRGN r = stkLabelClipRegion2(&unflagged, &rect, extent, 0, 0, 0);
  EXPECT_TRUE(gxPtInRegion(r, 900, 900));
  gxDeleteRgn(r);

  HDC dc = Surface(100, 100, kWhite);
  HRGN polygon = stkArtPolygonRegion(&shaped, dc, &rect, extent, -1, -1, -1, 0);
  ASSERT_NE(polygon, nullptr);
  EXPECT_TRUE(gxPtInRegion(polygon, 100, 100));
  EXPECT_FALSE(gxPtInRegion(polygon, 900, 900));
  gxDeleteRgn(polygon);
  EXPECT_EQ(stkArtPolygonRegion(&unflagged, dc, &rect, extent, 0x7F, -1, -1, 0), nullptr);
  gxDeleteDC(dc);
}

// Filled rectangles and ellipses are taken out of the clip; an unfilled one
// hides nothing; a record of an unknown kind ends the walk.
TEST(ClipToArt, FilledShapesLeaveTheClip) {
  Art art;
  art.Shape(2, 0, 0, 100, 100, 0);      // filled rectangle
  art.Shape(4, 200, 0, 100, 100, 2);    // ellipse in the caller's colour
  art.Shape(2, 400, 0, 100, 100, 1);    // no fill
  const LABELARTREFSTR ref = art.Ref();
  HDC dc = Surface(600, 200, kWhite);
  const RECT rect{0, 0, 600, 200};
  gxSaveDC(dc);
  EXPECT_EQ(stkClipToArt(&ref, dc, &rect, SIZE{600, 200}, -1, -1, -1, 1, 0), 1);
  FillAll(dc);
  gxRestoreDC(dc, -1);
  EXPECT_EQ(gxGetPixel(dc, 50, 50), kWhite);
  EXPECT_EQ(gxGetPixel(dc, 250, 50), kWhite);
  EXPECT_EQ(gxGetPixel(dc, 201, 1), kBlack) << "the ellipse's corner stays";
  EXPECT_EQ(gxGetPixel(dc, 450, 50), kBlack);
  EXPECT_EQ(gxGetPixel(dc, 150, 150), kBlack);
  gxDeleteDC(dc);

  Art broken;
  broken.Head(0, 0, 0, 0, 10, 10);
  broken.Shape(2, 0, 0, 100, 100, 0);
  const LABELARTREFSTR stops = broken.Ref();
  HDC dc2 = Surface(200, 200, kWhite);
  gxSaveDC(dc2);
  EXPECT_EQ(stkClipToArt(&stops, dc2, &rect, SIZE{600, 200}, -1, -1, -1, 1, 0), 0);
  FillAll(dc2);
  EXPECT_EQ(gxGetPixel(dc2, 50, 50), kBlack);
  gxRestoreDC(dc2, -1);
  gxDeleteDC(dc2);
}

// The mask paints white between the label's rectangle and its shape: the
// corners outside a disc; a four-point shape (a plain rectangle) draws
// nothing.
TEST(LabelOutlineMask, DiscCornersAndShortShapes) {
  HDC dc = Surface(120, 120, kBlack);
  const RECT rect{10, 10, 110, 110};
  EXPECT_EQ(stkDrawLabelOutline(dc, nullptr, &rect, SIZE{100, 100}, 1, 0), 0);
  EXPECT_EQ(gxGetPixel(dc, 12, 12), kWhite);
  EXPECT_EQ(gxGetPixel(dc, 60, 60), kBlack);
  EXPECT_EQ(gxGetPixel(dc, 9, 60), kWhite) << "the ring reaches one unit past the rectangle";
  gxDeleteDC(dc);

  Art square;
  square.Outline(kSquare);
  const LABELARTREFSTR ref = square.Ref(STK_ART_LABEL_SHAPE);
  HDC dc2 = Surface(120, 120, kBlack);
  const RECT r2{0, 0, 100, 100};
  stkDrawLabelOutline(dc2, &ref, &r2, SIZE{1000, 1000}, 0, 0);
  EXPECT_EQ(gxGetPixel(dc2, 100, 50), kBlack);
  gxDeleteDC(dc2);

  Art pentagon;
  pentagon.Outline({{500, 0}, {1000, 400}, {800, 1000}, {200, 1000}, {0, 400}});
  const LABELARTREFSTR five = pentagon.Ref(STK_ART_LABEL_SHAPE);
  HDC dc3 = Surface(120, 120, kBlack);
  stkDrawLabelOutline(dc3, &five, &r2, SIZE{1000, 1000}, 0, 0);
  EXPECT_EQ(gxGetPixel(dc3, 2, 2), kWhite);
  EXPECT_EQ(gxGetPixel(dc3, 50, 50), kBlack);
  gxDeleteDC(dc3);
}

// Sizing a block in a file reads its header (and its extension's length)
// and leaves the position where it was.
TEST(ArtBlockSize, FromMemoryAndFile) {
  std::vector<uint8_t> b = {0xAA, 0xBB};  // two bytes before the block
  const uint8_t block[] = {4, 0, 0x00, 0x40, 1, 0, 1, 2, 3, 4, 9, 0, 0, 0, 5, 6, 7, 8, 9};
  b.insert(b.end(), std::begin(block), std::end(block));
  EXPECT_EQ(stkArtBlockBytes(block), 6u + 4 + 9);
  const std::string folder = kvtest::NewTempDir();
  const std::string path = stktest::Save(b, folder, "art.bin");
  GXFILE f = gxOpen(stktest::U(path).c_str(), "rb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(gxSeek(f, 2, 0), 0);
  EXPECT_EQ(stkArtBlockSizeInFile(f), 19u);
  EXPECT_EQ(gxTell64(f), 2);
  // An extension length below its own four bytes tells no size.
  ASSERT_EQ(gxSeek(f, 0, 0), 0);
  gxClose(f);
  b[2 + 10] = 2;
  stktest::Save(b, folder, "art.bin");
  f = gxOpen(stktest::U(path).c_str(), "rb");
  gxSeek(f, 2, 0);
  EXPECT_EQ(stkArtBlockSizeInFile(f), 0u);
  gxClose(f);
}

// A picture inside an embedded stock's block is written to a temporary
// file once per data, offset and length; released entries are reused.
TEST(ArtPictureFiles, OncePerPictureAndReleased) {
  const std::vector<uint8_t> data = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  GXCHAR a[261], b[261], c[261];
  ASSERT_EQ(stkArtPictureTempFile(a, data.data(), 2, 5), 1);
  ASSERT_EQ(stkArtPictureTempFile(b, data.data(), 2, 5), 1);
  EXPECT_EQ(std::u16string(a), std::u16string(b));
  std::ifstream in(kvos::ToUtf8(a), std::ios::binary);
  const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, std::string("\x02\x03\x04\x05\x06", 5));
  ASSERT_EQ(stkArtPictureTempFile(c, data.data(), 3, 5), 1);
  EXPECT_NE(std::u16string(a), std::u16string(c));
  stkArtReleasePictureFiles(data.data(), data.size());
  GXCHAR d[261];
  ASSERT_EQ(stkArtPictureTempFile(d, data.data(), 2, 5), 1);
  std::ifstream again(kvos::ToUtf8(d), std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()),
            std::string("\x02\x03\x04\x05\x06", 5));
  EXPECT_EQ(stkArtPictureTempFile(d, nullptr, 0, 1), 0);
}

// The picture files of an embedded stock are forgotten when the stock is
// released: new data at the same place (the next stock embedded, a stock
// read again) gets its own file, not the old stock's picture.
TEST(ArtPictureFiles, ForgottenWithTheirEmbeddedStock) {
  auto read = [](const GXCHAR* path) {
    std::ifstream in(kvos::ToUtf8(path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  // An embedded stock's data with a picture 12 bytes in (a block at 8, the
  // picture 4 bytes into it).
  std::vector<uint8_t> data(32, 'A');
  GXCHAR a[261], b[261];
  ASSERT_EQ(stkArtPictureTempFile(a, data.data(), 12, 5), 1);
  EXPECT_EQ(read(a), "AAAAA");
  artForgetArtPictures(data.data());
  std::fill(data.begin(), data.end(), 'B');
  ASSERT_EQ(stkArtPictureTempFile(b, data.data(), 12, 5), 1);
  EXPECT_EQ(read(b), "BBBBB");
  // Another stock's files stay.
  std::vector<uint8_t> other(16, 'C');
  GXCHAR c[261], d[261];
  ASSERT_EQ(stkArtPictureTempFile(c, other.data(), 0, 3), 1);
  artForgetArtPictures(data.data());
  ASSERT_EQ(stkArtPictureTempFile(d, other.data(), 0, 3), 1);
  EXPECT_EQ(std::u16string(c), std::u16string(d));
}

// Artwork records as outline objects of a label's shape: each rectangle,
// ellipse and closed path of lines that passes the filters, in record
// order, appended to the chain given; a record of an unknown kind ends the
// conversion. The centre hole is an ellipse centred in the label.
TEST(ArtOutlines, RecordsAndTheCentreHoleBecomeOutlineObjects) {
  GXPOOL* pool = vpCreatePool(0, 0, 4096, 1024, 1);
  const RECT rect{1000, 2000, 2000, 3000};
  const SIZE extent{1000, 1000};
  auto chain = [](OBJECTSTR* o) {
    std::vector<OBJECTSTR*> v;
    for (; o && v.size() < 100; o = o->next) v.push_back(o);
    return v;
  };
  Art art;
  art.Shape(2, 100, 100, 200, 100, 1, 0x10);   // a rectangle
  art.Line(900, 900, 950, 900);                 // a path broken off by
  art.Shape(4, 500, 500, 300, 200, 0, 0x10);    // an ellipse
  art.Outline({{0, 0}, {1000, 0}, {0, 1000}});  // a closed triangle
  const LABELARTREFSTR ref = art.Ref();
  {
    const auto all = chain(stkArtToOutlines(&ref, pool, 0, -1, -1, &rect, extent, nullptr, 0, 0));
    ASSERT_EQ(all.size(), 3u);
    // Record rectangles are placed in the label's rectangle.
    EXPECT_EQ(all[0]->x, 1100);
    EXPECT_EQ(all[0]->y, 2100);
    EXPECT_EQ(all[0]->width, 200);
    EXPECT_EQ(all[0]->height, 100);
    EXPECT_EQ(all[1]->x, 1500);
    EXPECT_EQ(all[1]->width, 300);
    // The triangle's bounding box.
    EXPECT_EQ(all[2]->x, 1000);
    EXPECT_EQ(all[2]->y, 2000);
    EXPECT_EQ(all[2]->width, 1000);
    EXPECT_EQ(all[2]->height, 1000);
    for (OBJECTSTR* o : all) EXPECT_NE(o->wrapOutline, nullptr);
  }
  {
    // The shape outline alone, inset by 100: its box keeps its place and
    // its bands stay inside the triangle less the margin.
    const auto shape = chain(stkArtToOutlines(&ref, pool, 0, 0x20, -1, &rect, extent, nullptr, 1, 100));
    ASSERT_EQ(shape.size(), 1u);
    EXPECT_EQ(shape[0]->x, 1000);
    // Appended after a chain given, which stays the head.
    OBJECTSTR* head = shape[0];
    EXPECT_EQ(stkArtToOutlines(&ref, pool, 0, 0x10, -1, &rect, extent, head, 0, 0), head);
    EXPECT_EQ(chain(head).size(), 3u);
    // The hole: 500 of a label of 1000 drawn 1000 wide, grown by 50.
    EXPECT_EQ(stkAddHoleOutline(pool, &rect, extent, head, 500, 50), head);
    const auto withHole = chain(head);
    ASSERT_EQ(withHole.size(), 4u);
    EXPECT_EQ(withHole[3]->x, 1250 - 50);
    EXPECT_EQ(withHole[3]->y, 2250 - 50);
    EXPECT_EQ(withHole[3]->width, 600);
    EXPECT_EQ(stkAddHoleOutline(pool, &rect, extent, head, 0, 50), head);
    EXPECT_EQ(chain(head).size(), 4u) << "no hole, nothing added";
    EXPECT_NE(stkAddHoleOutline(pool, &rect, extent, nullptr, 500, 0), nullptr);
  }
  {
    // A record of an unknown kind ends the conversion.
    Art broken;
    broken.Shape(2, 100, 100, 200, 100, 1, 0x10);
    broken.Head(9, 0, 0, 0, 0, 0);
    broken.Shape(4, 500, 500, 300, 200, 0, 0x10);
    const LABELARTREFSTR b = broken.Ref();
    EXPECT_EQ(chain(stkArtToOutlines(&b, pool, 0, -1, -1, &rect, extent, nullptr, 0, 0)).size(), 1u);
    // Nothing to read: the chain as given.
    EXPECT_EQ(stkArtToOutlines(nullptr, pool, 0, -1, -1, &rect, extent, nullptr, 0, 0), nullptr);
  }
  vpFreePool(pool);
}

}  // namespace
