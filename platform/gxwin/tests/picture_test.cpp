// Pictures: loading PNG and JPEG files with their size and resolution, the
// stored form written by the save and read back from inside another file,
// and damaged or missing data refused.
#include "gxwin/picture.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>
#include "kvjpeg.h"
#include <png.h>
#include <zlib.h>

#include "kvos/utf.h"
#include "kvtest.h"

namespace {

// A PNG of w x h made with libpng; dpi 0 writes no resolution.
std::string MakePng(uint32_t w, uint32_t h, uint32_t dpi) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), n);
      },
      nullptr);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (dpi) {
    const auto perMetre = static_cast<png_uint_32>(dpi * 10000.0 / 254.0 + 0.5);
    png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
  }
  png_write_info(png, info);
  std::vector<uint8_t> row(w * 3);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) row[x * 3] = static_cast<uint8_t>(x * 7 + y);
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// A grey JPEG of w x h made with libjpeg; unit 0 writes only an aspect ratio.
std::string MakeJpeg(uint32_t w, uint32_t h, uint8_t unit, uint16_t density, bool progressive = false) {
  return kvtest::MakeGreyJpeg(w, h, {unit, density, progressive});
}

void SetName(GXPICSTR* p, const std::string& path) {
  gxSetPictureName(p, kvos::ToUtf16(path).c_str(), 0, 0, 0);
}

TEST(Picture, FilesLoadWithSizeAndResolution) {
  const std::string dir = kvtest::NewTempDir();
  struct Case {
    const char* name;
    std::string bytes;
    uint16_t width, height, dpi;
  } cases[] = {
      {"a.png", MakePng(33, 17, 150), 33, 17, 150},
      {"b.png", MakePng(5, 9, 0), 5, 9, 300},          // no resolution: 300 dpi
      {"c.jpg", MakeJpeg(40, 24, 1, 72), 40, 24, 72},
      {"d.jpg", MakeJpeg(16, 8, 2, 100), 16, 8, 254},   // dots per centimetre
      {"e.jpg", MakeJpeg(7, 3, 0, 1), 7, 3, 300},       // an aspect ratio only
      {"f.jpg", MakeJpeg(640, 480, 1, 150, true), 640, 480, 150},  // multi-scan
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(kvtest::WriteFile(dir + "/" + c.name, c.bytes));
    GXPICSTR p{};
    p.resolutionX = p.resolutionY = 1;  // left from an earlier picture
    SetName(&p, dir + "/" + c.name);
    ASSERT_EQ(gxLoadPicture(nullptr, &p), 0);
    EXPECT_EQ(p.naturalWidth, c.width);
    EXPECT_EQ(p.naturalHeight, c.height);
    EXPECT_EQ(p.resolutionX, c.dpi);
    EXPECT_EQ(p.resolutionY, c.dpi);
    EXPECT_EQ(p.loaded, 1);
  }
}

// Missing files give -1; files that are no picture, or whose image data is
// damaged or cut, give another failure and leave the record unloaded.
TEST(Picture, MissingAndDamagedFiles) {
  const std::string dir = kvtest::NewTempDir();
  const std::string png = MakePng(20, 20, 96);
  const std::string jpeg = MakeJpeg(32, 32, 1, 96);
  const std::string rowsJpeg = MakeJpeg(256, 256, 1, 96);
  std::string badRows = png;
  badRows[badRows.size() - 20] ^= 0x5A;  // inside the image data
  struct Case {
    const char* name;
    std::string bytes;  // empty: no file is written
    int32_t result;
  } cases[] = {
      {"none.png", "", -1},
      {"text.png", "not a picture at all", 1},
      {"cut.png", png.substr(0, png.size() / 2), 1},
      {"head.png", png.substr(0, 40), 1},
      {"rows.png", badRows, 1},
      {"cut.jpg", jpeg.substr(0, 4), 1},
      {"header.jpg", jpeg.substr(0, 200), 1},
      {"rows.jpg", rowsJpeg.substr(0, rowsJpeg.size() - 40), 1},  // cut inside the image data
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.bytes.empty()) {
      ASSERT_TRUE(kvtest::WriteFile(dir + "/" + c.name, c.bytes));
    }
    GXPICSTR p{};
    SetName(&p, dir + "/" + c.name);
    EXPECT_EQ(gxLoadPicture(nullptr, &p), c.result);
    EXPECT_EQ(p.loaded, 0);
  }
  GXPICSTR unnamed{};
  EXPECT_EQ(gxLoadPicture(nullptr, &unnamed), -1);
}

// A small file claiming a huge multi-scan image is refused before memory
// for the whole image is taken (libjpeg would zero a buffer of every
// coefficient first).
TEST(Picture, HugeClaimedJpegTakesNoMemory) {
  std::string jpeg = MakeJpeg(16, 16, 1, 96, true);
  const size_t sof = jpeg.find("\xFF\xC2");
  ASSERT_NE(sof, std::string::npos);
  for (size_t at : {sof + 5, sof + 7}) {  // height and width: 12000
    jpeg[at] = 0x2E;
    jpeg[at + 1] = static_cast<char>(0xE0);
  }
  const std::string file = kvtest::NewTempDir() + "/huge.jpg";
  ASSERT_TRUE(kvtest::WriteFile(file, jpeg));
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  GXPICSTR p{};
  SetName(&p, file);
  EXPECT_EQ(gxLoadPicture(nullptr, &p), 1);
  getrusage(RUSAGE_SELF, &after);
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 200 * 1024);  // kilobytes
}

// Sets the size a JPEG's frame head claims (big-endian height, then width).
std::string ClaimSize(std::string jpeg, uint16_t width, uint16_t height) {
  size_t sof = jpeg.find("\xFF\xC0");
  if (sof == std::string::npos) sof = jpeg.find("\xFF\xC2");
  if (sof == std::string::npos) return std::string();
  jpeg[sof + 5] = static_cast<char>(height >> 8);
  jpeg[sof + 6] = static_cast<char>(height & 0xFF);
  jpeg[sof + 7] = static_cast<char>(width >> 8);
  jpeg[sof + 8] = static_cast<char>(width & 0xFF);
  return jpeg;
}

// The JPEG with only `keep` bytes of its (first) scan's data, then the end
// marker: the decoder meets a marker where scan data should be.
std::string CutScan(const std::string& jpeg, size_t keep) {
  const size_t sos = jpeg.find("\xFF\xDA");
  if (sos == std::string::npos) return std::string();
  const size_t length = static_cast<uint8_t>(jpeg[sos + 2]) << 8 | static_cast<uint8_t>(jpeg[sos + 3]);
  const size_t data = sos + 2 + length;
  return jpeg.substr(0, data + keep) + "\xFF\xD9";
}

// Pictures that claim more than their bytes hold are refused at once, and
// so is a scan whose data stops early (libjpeg would go on with grey rows
// to the claimed height); pictures whose bytes hold what they claim load.
TEST(Picture, JpegsClaimingMoreThanTheirBytesAreRefused) {
  const std::string dir = kvtest::NewTempDir();
  const std::string small = MakeJpeg(16, 16, 1, 96);
  const std::string large = MakeJpeg(512, 512, 1, 96);
  struct Case {
    const char* name;
    std::string bytes;
    int32_t result;
  } cases[] = {
      {"claims-8000.jpg", ClaimSize(small, 8000, 8000), 1},
      {"claims-65317.jpg", ClaimSize(CutScan(small, 20), 65317, 63496), 1},
      {"no-scan-data.jpg", ClaimSize(CutScan(small, 0), 65500, 65500), 1},
      {"cut-scan.jpg", CutScan(large, 40), 1},
      {"scan-without-data.jpg", CutScan(small, 0), 1},
      {"whole.jpg", large, 0},
      {"flat-large.jpg", MakeJpeg(2048, 1536, 1, 96), 0},
      {"flat-progressive.jpg", MakeJpeg(2048, 1536, 1, 96, true), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.bytes.empty());
    ASSERT_TRUE(kvtest::WriteFile(dir + "/" + c.name, c.bytes));
    GXPICSTR p{};
    SetName(&p, dir + "/" + c.name);
    EXPECT_EQ(gxLoadPicture(nullptr, &p), c.result);
    EXPECT_EQ(p.loaded, c.result == 0 ? 1 : 0);
  }
}

// The save writes the stored form behind some other bytes; loading from
// that file (by name, and from an open stream) finds the same picture, and
// its bytes are the original file's.
TEST(Picture, StoredFormReadBackFromInsideAnotherFile) {
  const std::string dir = kvtest::NewTempDir();
  const std::string jpeg = MakeJpeg(64, 48, 1, 200);
  ASSERT_TRUE(kvtest::WriteFile(dir + "/p.jpg", jpeg));
  for (int compressed = 0; compressed < 2; ++compressed) {
    SCOPED_TRACE(compressed);
    GXPICSTR p{};
    SetName(&p, dir + "/p.jpg");
    const std::u16string host = kvos::ToUtf16(dir + "/host" + std::to_string(compressed));
    GXFILE out = gxOpen(host.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(gxWrite("prefix--", 1, 8, out), 8);
    ASSERT_EQ(gxSavePicture(out, &p, compressed), 1);
    const int32_t end = gxTell(out);
    ASSERT_EQ(gxWrite("tail", 1, 4, out), 4);
    ASSERT_EQ(gxClose(out), 1);  // 1: a file closed with its data written
    EXPECT_EQ((p.flags & GXPIC_COMPRESSED) != 0, compressed == 1);
    const std::string stored = kvtest::ReadFile(kvos::NativePath(host)).substr(8, end - 8);
    EXPECT_EQ(stored == jpeg, compressed == 0);

    GXPICSTR inside = p;
    gxSetPictureName(&inside, host.c_str(), 8, 0, compressed);
    inside.dataLength = end - 8;
    // The raw length travels with the data but is not needed to read it.
    inside.saveValues[1] = 0;
    ASSERT_EQ(gxLoadPicture(nullptr, &inside), 0);
    EXPECT_EQ(inside.naturalWidth, 64);
    EXPECT_EQ(inside.resolutionX, 200);

    GXFILE in = gxOpen(host.c_str(), "rb");
    ASSERT_EQ(gxSeek(in, 3, 0), 0);
    inside.loaded = 0;
    ASSERT_EQ(gxLoadPicture(in, &inside), 0);
    EXPECT_EQ(gxTell(in), 3);  // the stream's position is kept
    gxClose(in);

    uint32_t length = 0;
    uint8_t* bytes = gxReadPictureBytes(nullptr, &inside, &length);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), length), jpeg);
    free(bytes);
  }
}

// Data ranges are checked against the file; compressed data must be one
// whole zlib stream.
TEST(Picture, DataRangesAndCompressedDataChecked) {
  const std::string dir = kvtest::NewTempDir();
  const std::string png = MakePng(10, 10, 0);
  const std::string packed = [&] {
    uLongf n = compressBound(png.size());
    std::string out(n, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &n,
             reinterpret_cast<const Bytef*>(png.data()), png.size());
    out.resize(n);
    return out;
  }();
  ASSERT_TRUE(kvtest::WriteFile(dir + "/host", "xxxx" + png + packed + "yy"));
  const std::u16string host = kvos::ToUtf16(dir + "/host");
  const int32_t size = static_cast<int32_t>(png.size());
  const int32_t packedAt = 4 + size, packedSize = static_cast<int32_t>(packed.size());
  struct Case {
    const char* what;
    int32_t offset, length;
    int32_t compressed;
    int32_t result;
  } cases[] = {
      {"exact", 4, size, 0, 0},
      {"compressed", packedAt, packedSize, 1, 0},
      {"compressed, cut", packedAt, packedSize - 3, 1, 1},
      {"compressed, bytes behind the stream", packedAt, packedSize + 2, 1, 1},
      {"past the end", packedAt, packedSize + 3, 1, 1},
      {"negative offset", -16, 0x100, 0, 1},
      {"negative length", 4, -1, 0, 1},
      {"short", 4, 30, 0, 1},
      {"plain data said compressed", 4, size, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GXPICSTR p{};
    gxSetPictureName(&p, host.c_str(), c.offset, 0, c.compressed);
    p.dataLength = c.length;
    EXPECT_EQ(gxLoadPicture(nullptr, &p), c.result);
    GXFILE in = gxOpen(host.c_str(), "rb");
    EXPECT_EQ(gxLoadPicture(in, &p), c.result);
    gxClose(in);
  }
  // A name that does not fit the record names nothing.
  GXPICSTR p{};
  const std::u16string longName(400, u'a');
  gxSetPictureName(&p, longName.c_str(), 0, 0, 0);
  EXPECT_EQ(p.fileName[0], 0);
}

}  // namespace
