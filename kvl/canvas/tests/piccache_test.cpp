// Decoded pictures are kept for painting: a picture painted again (another
// band, a repaint) is not decoded again, a changed file or other embedded
// bytes are, a freed document's pictures go, and the cache keeps to its
// size. Counted by decodes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "canvas/paint.h"
#include "canvas/piccache.h"
#include "gxmemman/pool.h"
#include "gxmemman/stream.h"
#include "gxwin/picinvalidate.h"
#include "gxwin/picture.h"
#include "painttest.h"

namespace {

using namespace painttest;

// Writes a w x h PNG whose left column is `left` (the rest white) and
// returns its bytes.
std::vector<uint8_t> WritePng(const std::string& path, int32_t w, int32_t h, COLORREF left) {
  HDC img = gxGetDIBDC(w, h);
  gxSetMapMode(img, GX_MM_TEXT);
  RECT column{0, 0, 1, h};
  HBRUSH brush = gxCreateSolidBrush(left);
  gxFillRect(img, &column, brush);
  gxDeleteBrush(brush);
  EXPECT_TRUE(gxSaveDCToPng(img, path.c_str()));
  gxDeleteDC(img);
  std::vector<uint8_t> bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
  }
  return bytes;
}

std::string TempPath(const char* name) {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp ? tmp : "/tmp") + "/" + name;
}

GXPICSTR* NewPicture(Page& page, const std::string& path, int32_t x) {
  auto* pic = page.Add<PICTURESTR>(OBJ_PICTURE, x, 100, 400, 400);
  pic->colour2 = 254;
  auto* gp = static_cast<GXPICSTR*>(vpAlloc(page.d->pools[0], sizeof(GXPICSTR)));
  *gp = GXPICSTR{};
  for (size_t i = 0; i < path.size() && i < 260; ++i) gp->fileName[i] = static_cast<char16_t>(path[i]);
  pic->picture = gp;
  return gp;
}

struct CacheTest : ::testing::Test {
  void SetUp() override { objForgetAllPictures(); }
  void TearDown() override { objForgetAllPictures(); }
};

// A picture file of its own: painted twice, decoded once; rewritten, decoded
// again and painted with its new content.
TEST_F(CacheTest, AFileIsDecodedOnceUntilItChanges) {
  const std::string path = TempPath("cache-file.png");
  WritePng(path, 2, 2, kRed);
  Page page("pages 1200 600 100\npara : \n");
  NewPicture(page, path, 100);
  const uint64_t before = objPictureDecodeCount();
  ASSERT_EQ(page.Paint(), PAINT_DONE);
  ASSERT_EQ(page.Paint(), PAINT_DONE);
  EXPECT_EQ(objPictureDecodeCount() - before, 1u);
  EXPECT_EQ(page.At(140, 300), kRed);
  EXPECT_GT(objPictureCacheBytes(), 0u);

  WritePng(path, 3, 2, kBlue);  // another size: another file state
  ASSERT_EQ(page.Paint(), PAINT_DONE);
  ASSERT_EQ(page.Paint(), PAINT_DONE);
  EXPECT_EQ(objPictureDecodeCount() - before, 2u);
  EXPECT_EQ(page.At(120, 300), kBlue);
}

// A file invalidated through the window library: its kept copies go (it is
// decoded again when next painted), another file's stay.
TEST_F(CacheTest, AnInvalidatedFileIsDroppedAndOthersKept) {
  const std::string one = TempPath("cache-invalid-one.png"), two = TempPath("cache-invalid-two.png");
  WritePng(one, 2, 2, kRed);
  WritePng(two, 2, 2, kBlue);
  Page page("pages 1200 600 100\npara : \n");
  NewPicture(page, one, 100);
  NewPicture(page, two, 600);
  const uint64_t before = objPictureDecodeCount();
  ASSERT_EQ(page.Paint(), PAINT_DONE);
  ASSERT_EQ(objPictureDecodeCount() - before, 2u);
  const uint64_t both = objPictureCacheBytes();
  const std::u16string name(one.begin(), one.end());
  gxInvalidatePicture(name.c_str(), 1);
  EXPECT_LT(objPictureCacheBytes(), both);
  EXPECT_GT(objPictureCacheBytes(), 0u);
  gxInvalidatePicture(nullptr, 1);
  gxInvalidatePicture(u"", 1);
  ASSERT_EQ(page.Paint(), PAINT_DONE);
  EXPECT_EQ(objPictureDecodeCount() - before, 3u);  // only the invalidated one again
  EXPECT_EQ(page.At(140, 300), kRed);
  std::remove(one.c_str());
  std::remove(two.c_str());
}

// A file put back with the size and modification time of the one painted
// (a copy that keeps times, a restore from a backup) is another file: it is
// decoded again, never painted from what the cache kept of the old one.
TEST_F(CacheTest, AFileReplacedKeepingItsTimeIsDecodedAgain) {
  const std::string path = TempPath("cache-kept-time.png");
  const std::vector<uint8_t> red = WritePng(path, 2, 2, kRed);
  struct stat painted {};
  ASSERT_EQ(stat(path.c_str(), &painted), 0);
  Page page("pages 1200 600 100\npara : \n");
  NewPicture(page, path, 100);
  const uint64_t before = objPictureDecodeCount();
  ASSERT_EQ(page.Paint(), PAINT_DONE);
  EXPECT_EQ(page.At(140, 300), kRed);

  const std::string other = TempPath("cache-kept-time-new.png");
  const std::vector<uint8_t> blue = WritePng(other, 2, 2, kBlue);
  ASSERT_EQ(red.size(), blue.size());
  const struct timespec times[2] = {painted.st_atim, painted.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, other.c_str(), times, 0), 0);
  ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
  ASSERT_EQ(page.Paint(), PAINT_DONE);
  EXPECT_EQ(objPictureDecodeCount() - before, 2u);
  EXPECT_EQ(page.At(140, 300), kBlue);
  std::remove(path.c_str());
}

// A document's embedded picture: decoded once for all paints, again after
// the document's pictures were dropped; other bytes at the same place of
// the document's stream are another picture.
TEST_F(CacheTest, EmbeddedPicturesAreKeptPerDocumentAndData) {
  const std::vector<uint8_t> red = WritePng(TempPath("cache-red.png"), 2, 2, kRed);
  const std::vector<uint8_t> blue = WritePng(TempPath("cache-blue.png"), 2, 2, kBlue);
  ASSERT_EQ(red.size(), blue.size());
  Page page("pages 1200 600 100\npara : \n");
  std::vector<uint8_t> file(16, 0);
  file.insert(file.end(), red.begin(), red.end());
  GXFILE stream = gxOpenMem(file.data(), static_cast<uint32_t>(file.size()));
  ASSERT_NE(stream, nullptr);
  page.d->stream = stream;
  GXPICSTR* gp = NewPicture(page, "/nonexistent/embedding.kvd", 100);
  gp->dataPosition = 16;
  gp->dataLength = static_cast<int32_t>(red.size());

  const uint64_t before = objPictureDecodeCount();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(page.Paint(), PAINT_DONE);
  EXPECT_EQ(objPictureDecodeCount() - before, 1u);
  EXPECT_EQ(page.At(140, 300), kRed);

  objForgetDocumentPictures(page.d);
  EXPECT_EQ(objPictureCacheBytes(), 0u);
  ASSERT_EQ(page.Paint(), PAINT_DONE);
  EXPECT_EQ(objPictureDecodeCount() - before, 2u);

  // The same document, position and length, other bytes.
  std::copy(blue.begin(), blue.end(), file.begin() + 16);
  ASSERT_EQ(page.Paint(), PAINT_DONE);
  EXPECT_EQ(objPictureDecodeCount() - before, 3u);
  EXPECT_EQ(page.At(140, 300), kBlue);
  page.d->stream = nullptr;
  gxClose(stream);
}

// The cache holds at most its limit: with room for one picture, two
// pictures painted in turn are decoded every time; a picture larger than
// the limit is painted without being kept.
TEST_F(CacheTest, TheCacheKeepsToItsLimit) {
  const std::string a = TempPath("cache-a.png"), b = TempPath("cache-b.png");
  WritePng(a, 4, 4, kRed);
  WritePng(b, 4, 4, kBlue);
  Page one("pages 1200 600 100\npara : \n");
  NewPicture(one, a, 100);
  Page two("pages 1200 600 100\npara : \n");
  NewPicture(two, b, 100);
  const uint64_t before = objPictureDecodeCount();
  ASSERT_EQ(one.Paint(), PAINT_DONE);
  const uint64_t onePicture = objPictureCacheBytes();
  ASSERT_GT(onePicture, 0u);
  const uint64_t old = objSetPictureCacheLimit(onePicture);
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(two.Paint(), PAINT_DONE);
    ASSERT_EQ(one.Paint(), PAINT_DONE);
  }
  EXPECT_EQ(objPictureDecodeCount() - before, 5u);
  EXPECT_LE(objPictureCacheBytes(), onePicture);
  EXPECT_EQ(two.At(140, 300), kBlue);

  objSetPictureCacheLimit(onePicture - 1);
  EXPECT_EQ(objPictureCacheBytes(), 0u);
  ASSERT_EQ(one.Paint(), PAINT_DONE);
  EXPECT_EQ(one.At(140, 300), kRed);
  EXPECT_EQ(objPictureCacheBytes(), 0u);
  objSetPictureCacheLimit(old);
}

}  // namespace
