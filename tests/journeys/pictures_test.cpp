// Pictures in documents: a document with a large embedded JPEG is saved,
// opened and painted twice, and its picture is decoded once; documents whose
// pictures are damaged (a picture claiming far more pixels than its bytes
// hold, a scan without its data) are read and painted, or refused, without
// a hang or a large allocation.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>
#include "kvjpeg.h"

#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "canvas/piccache.h"
#include "doc/document.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxwin/piccache.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/picture.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "render.h"
#include "windows/docio.h"
#include "windows/docstore.h"

extern const GXRESTABLE gxres_kvl;

namespace {

// A w x h JPEG with a colour gradient, written by libjpeg.
std::string MakeJpeg(uint32_t w, uint32_t h) {
  return kvtest::MakeJpeg(w, h, {}, [](uint32_t x, uint32_t y, uint8_t* rgb) {
    rgb[0] = static_cast<uint8_t>(x);
    rgb[1] = static_cast<uint8_t>(y);
    rgb[2] = static_cast<uint8_t>(x ^ y);
  });
}

// The JPEG claiming another size in its frame head.
std::string ClaimSize(std::string jpeg, uint16_t width, uint16_t height) {
  const size_t sof = jpeg.find("\xFF\xC0");
  if (sof == std::string::npos) return std::string();
  jpeg[sof + 5] = static_cast<char>(height >> 8);
  jpeg[sof + 6] = static_cast<char>(height & 0xFF);
  jpeg[sof + 7] = static_cast<char>(width >> 8);
  jpeg[sof + 8] = static_cast<char>(width & 0xFF);
  return jpeg;
}

// The JPEG with its first scan's data left out: the end marker follows the
// scan head.
std::string WithoutScanData(const std::string& jpeg) {
  const size_t sos = jpeg.find("\xFF\xDA");
  if (sos == std::string::npos) return std::string();
  const size_t length = static_cast<uint8_t>(jpeg[sos + 2]) << 8 | static_cast<uint8_t>(jpeg[sos + 3]);
  return jpeg.substr(0, sos + 2 + length) + "\xFF\xD9";
}

class Pictures : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    dir_ = kvtest::NewTempDir("pictures");
    objForgetAllPictures();
  }
  void TearDown() override { objForgetAllPictures(); }

  // Saves a new document with one picture object per image file, embedded
  // or linked; the files are read as they are, not checked.
  bool SaveDocument(const std::vector<std::string>& images, bool embedded, const std::u16string& path) {
    // The sample project: a label document with its pages and layouts.
    const std::string sample = std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd";
    VIEWSTR* v = winLoadDocument(kvos::ToUtf16(sample).c_str());
    if (!v) return false;
    DOCUMENTSTR* d = v->document;
    bool ok = d->pageCount > 0;
    EXPECT_TRUE(ok) << "the sample has no page";
    int32_t x = 100;
    for (const std::string& image : images) {
      if (!ok) break;
      auto* picture = static_cast<PICTURESTR*>(objAllocate(d, OBJ_PICTURE));
      picture->picture = static_cast<GXPICSTR*>(vpAlloc(d->pools[0], sizeof(GXPICSTR)));
      ok = picture && picture->picture;
      if (!ok) break;
      *picture->picture = GXPICSTR{};
      gxSetPictureName(picture->picture, kvos::ToUtf16(image).c_str(), 0, 0, 0);
      gxLoadPicture(nullptr, picture->picture);  // damaged files stay unloaded
      picture->colour2 = 254;
      picture->flags = embedded ? 0x3800 : 0x0800;
      picture->x = x;
      picture->y = 100;
      picture->width = 4800;
      picture->height = 3600;
      x += 5000;
      objLinkPicture(d, picture);
      ok = objLinkToPage(d, picture, nullptr, 0, 0) == 1;
      EXPECT_TRUE(ok) << "the picture is not on the page";
    }
    ok = ok && docSaveFile(nullptr, d, d->layoutSet, path.c_str(), 0, nullptr, 0) == 1;
    EXPECT_TRUE(ok) << "not saved";
    winFreeLoadedDocument(v);
    return ok;
  }

  std::string dir_;
};

TEST_F(Pictures, ALargeEmbeddedJpegIsDecodedOnceForTwoPaints) {
  const std::string image = dir_ + "/photo.jpg";
  ASSERT_TRUE(kvtest::WriteFile(image, MakeJpeg(2000, 1500)));
  const std::string path = dir_ + "/photo.kvd";
  ASSERT_TRUE(SaveDocument({image}, true, kvos::ToUtf16(path)));
  std::remove(image.c_str());  // the document holds the picture itself

  std::string error;
  kvrender::Loaded* doc = kvrender::LoadDocument(path, false, &error);
  ASSERT_NE(doc, nullptr) << error;
  kvrender::Options options;
  options.pages = true;
  const uint64_t before = objPictureDecodeCount();
  for (int i = 0; i < 2; ++i) {
    HDC dc = kvrender::Render(doc, options, &error);
    ASSERT_NE(dc, nullptr) << error;
    gxDeleteDC(dc);
  }
  // The photo once, and the sample's cover picture once: it is the
  // background of the first disc's design, painted under its objects.
  EXPECT_EQ(objPictureDecodeCount() - before, 2u);
  kvrender::FreeDocument(doc);
  // Freeing the document drops its pictures.
  EXPECT_EQ(objPictureCacheBytes(), 0u);
}

// The window library's picture cache let go, as a print does before it
// draws its pages: nothing decoded stays, and the next paint decodes the
// pictures again.
TEST_F(Pictures, TheWindowLibrarysPictureCacheLetsGoOfDecodedPictures) {
  const std::string image = dir_ + "/photo.jpg";
  ASSERT_TRUE(kvtest::WriteFile(image, MakeJpeg(400, 300)));
  const std::string path = dir_ + "/photo.kvd";
  ASSERT_TRUE(SaveDocument({image}, true, kvos::ToUtf16(path)));
  std::string error;
  kvrender::Loaded* doc = kvrender::LoadDocument(path, false, &error);
  ASSERT_NE(doc, nullptr) << error;
  kvrender::Options options;
  options.pages = true;
  const uint64_t before = objPictureDecodeCount();
  for (int i = 0; i < 2; ++i) {
    HDC dc = kvrender::Render(doc, options, &error);
    ASSERT_NE(dc, nullptr) << error;
    gxDeleteDC(dc);
    EXPECT_GT(objPictureCacheBytes(), 0u);
    EXPECT_EQ(objPictureDecodeCount() - before, 2u * (i + 1)) << "paint " << i;
    gxFreePicCache();
    EXPECT_EQ(objPictureCacheBytes(), 0u);
  }
  kvrender::FreeDocument(doc);
}

TEST_F(Pictures, DamagedPicturesOpenAndPaintWithoutAHangOrALargeAllocation) {
  const std::string small = MakeJpeg(16, 16);
  const std::vector<std::pair<const char*, std::string>> damaged = {
      {"claims-8000.jpg", ClaimSize(small, 8000, 8000)},
      {"claims-65317.jpg", ClaimSize(small, 65317, 63496)},
      {"no-scan-data.jpg", ClaimSize(WithoutScanData(small), 65500, 65500)},
  };
  std::vector<std::string> images;
  for (const auto& [name, bytes] : damaged) {
    ASSERT_FALSE(bytes.empty()) << name;
    images.push_back(dir_ + "/" + name);
    ASSERT_TRUE(kvtest::WriteFile(images.back(), bytes));
  }
  for (bool embedded : {true, false}) {
    SCOPED_TRACE(embedded ? "embedded" : "linked");
    const std::string path = dir_ + (embedded ? "/embedded.kvd" : "/linked.kvd");
    ASSERT_TRUE(SaveDocument(images, embedded, kvos::ToUtf16(path)));
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    std::string error;
    gxScriptClear();
    gxScriptAdd("box * -> 1");  // a picture that cannot be shown may be reported
    kvrender::Loaded* doc = kvrender::LoadDocument(path, false, &error);
    // A document whose pictures do not load may be refused; whether it opens
    // or not, the pictures are given up at once, and what opens paints. The
    // pages are drawn small, so that what is measured is the pictures, not
    // the page's own pixels.
    kvrender::Options options;
    options.pages = true;
    options.dpi = 30;
    for (int i = 0; doc && i < 2; ++i) {
      HDC dc = kvrender::Render(doc, options, &error);
      ASSERT_NE(dc, nullptr) << error;
      gxDeleteDC(dc);
    }
    if (doc) kvrender::FreeDocument(doc);
    gxScriptClear();
    getrusage(RUSAGE_SELF, &after);
    // 8000 x 8000 pixels alone would be 250 MB.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024);  // kilobytes
  }
}

}  // namespace
