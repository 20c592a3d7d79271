#include "gxmemman/embedded.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "gxmemman/compress.h"
#include "gxmemman/fileops.h"
#include "kvos/utf.h"
#include "kvtest.h"

namespace {

std::u16string W(const std::string& s) { return kvos::ToUtf16(s); }
std::string N(GXCSTR s) { return kvos::NativePath(std::u16string_view(s)); }

std::string Contents(GXCSTR path) {
  std::ifstream f(N(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}
void Write(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << bytes;
}
size_t FilesBeside(GXCSTR path) {
  size_t n = 0;
  for (auto& e : std::filesystem::directory_iterator(std::filesystem::path(N(path)).parent_path()))
    n += e.is_regular_file();
  return n;
}

// A source holding "head", a 10-byte range, the same bytes again, and a
// compressed stream of a longer text.
struct Fixture {
  std::string dir = kvtest::NewTempDir();
  std::string a = dir + "/a.kvd", b = dir + "/b.kvd";
  std::string packedText = std::string(3000, 'p') + "end";
  uint32_t packedAt = 30;  // behind the plain part

  Fixture() {
    Write(a, "headRANGE-BYTEStailRANGE-BYTES");
    GXFILE f = gxOpen(W(a).c_str(), "ab");
    GXFILE c = gxCreateCompressed(f, 4096);
    gxWrite(packedText.data(), 1, uint32_t(packedText.size()), c);
    gxClose(c);
    gxClose(f);
    Write(b, "xxxxxxRANGE-BYTES");
  }
};

TEST(EmbeddedFiles, SameRangeIsCopiedOnce) {
  Fixture fx;
  uint64_t crc = 0;
  GXCSTR first = gxPullEmbeddedFile(&crc, nullptr, W(fx.a).c_str(), 0, 4, 11, FALSE);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Contents(first), "RANGE-BYTES");
  EXPECT_EQ(crc, gxCRC64(0, "RANGE-BYTES", 11));
  EXPECT_EQ(gxGetTempFileFromCRC(crc), first);
  // The second request copies nothing: a mark put into the copy stays.
  Write(N(first), "marked");
  GXCSTR again = gxPullEmbeddedFile(nullptr, nullptr, W(fx.a).c_str(), 0, 4, 11, FALSE);
  EXPECT_EQ(again, first);
  EXPECT_EQ(Contents(first), "marked");
  Write(N(first), "RANGE-BYTES");
}

// Temporary files removed meanwhile are pulled again, not handed out as
// paths to nothing.
TEST(EmbeddedFiles, RemovedCopyIsPulledAgain) {
  Fixture fx;
  GXCSTR first = gxPullEmbeddedFile(nullptr, nullptr, W(fx.b).c_str(), 0, 1, 5, FALSE);
  ASSERT_NE(first, nullptr);
  const std::string firstPath = N(first);
  std::filesystem::remove(firstPath);
  const uint64_t crc = gxCRC64(0, "xxxxx", 5);
  EXPECT_EQ(gxGetTempFileFromCRC(crc), nullptr);
  GXCSTR again = gxPullEmbeddedFile(nullptr, nullptr, W(fx.b).c_str(), crc, 1, 5, FALSE);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Contents(again), "xxxxx");
}

TEST(EmbeddedFiles, EqualContentSharesOneTemporaryFile) {
  Fixture fx;
  GXCSTR one = gxPullEmbeddedFile(nullptr, nullptr, W(fx.a).c_str(), 0, 4, 11, FALSE);
  ASSERT_NE(one, nullptr);
  const size_t files = FilesBeside(one);
  // Same bytes at another offset of the same source and in another source.
  EXPECT_EQ(gxPullEmbeddedFile(nullptr, nullptr, W(fx.a).c_str(), 0, 19, 11, FALSE), one);
  GXCHAR name[GX_MAX_PATH];
  ASSERT_TRUE(gxPullEmbeddedFileName(name, GX_MAX_PATH, nullptr, nullptr, W(fx.b).c_str(), 0, 6, 11,
                                     FALSE));
  EXPECT_EQ(std::u16string(name), std::u16string(one));
  EXPECT_EQ(FilesBeside(one), files);  // the second copies were deleted
  // Known content by its CRC-64: no source is read at all.
  uint64_t crc = 0;
  EXPECT_EQ(gxPullEmbeddedFile(&crc, nullptr, u"/no/such/source.kvd",
                               gxCRC64(0, "RANGE-BYTES", 11), 4, 11, FALSE),
            one);
  EXPECT_EQ(crc, gxCRC64(0, "RANGE-BYTES", 11));
}

TEST(EmbeddedFiles, ChangedSourceIsCopiedAgain) {
  Fixture fx;
  GXCSTR before = gxPullEmbeddedFile(nullptr, nullptr, W(fx.b).c_str(), 0, 2, 4, FALSE);
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(Contents(before), "xxxx");
  Write(fx.b, "xxyyyyxxxxxRANGE-BYTES");  // new size
  GXCSTR after = gxPullEmbeddedFile(nullptr, nullptr, W(fx.b).c_str(), 0, 2, 4, FALSE);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(Contents(after), "yyyy");
}

TEST(EmbeddedFiles, CompressedRanges) {
  Fixture fx;
  // A compressed stream is unpacked.
  GXCSTR unpacked =
      gxPullEmbeddedFile(nullptr, nullptr, W(fx.a).c_str(), 0, fx.packedAt, 0, TRUE);
  ASSERT_NE(unpacked, nullptr);
  EXPECT_EQ(Contents(unpacked), fx.packedText);
  // Not in the compressed format: the bytes from the offset on, as they are.
  GXCSTR plain = gxPullEmbeddedFile(nullptr, nullptr, W(fx.b).c_str(), 0, 6, 0, TRUE);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(Contents(plain), "RANGE-BYTES");
  // From a caller's stream, at its current position.
  GXFILE s = gxOpen(W(fx.a).c_str(), "rb");
  ASSERT_EQ(gxSeek(s, fx.packedAt, 0), 0);
  EXPECT_EQ(gxPullEmbeddedFile(nullptr, s, W(fx.a).c_str(), 0, fx.packedAt, 1, TRUE), unpacked);
  gxClose(s);
}

TEST(EmbeddedFiles, NothingToPull) {
  Fixture fx;
  struct Case {
    const char* what;
    std::u16string source;
    uint32_t offset, size;
    BOOL compressed;
  } cases[] = {
      {"offset 0, not compressed", W(fx.a), 0, 10, FALSE},
      {"range past the end", W(fx.a), 25, 1000, FALSE},
      {"empty range", W(fx.a), 5, 0, FALSE},
      {"missing source", u"/no/such/file.kvd", 4, 4, FALSE},
  };
  for (const Case& c : cases) {
    uint64_t crc = 7;
    EXPECT_EQ(gxPullEmbeddedFile(&crc, nullptr, c.source.c_str(), 0, c.offset, c.size, c.compressed),
              nullptr)
        << c.what;
  }
  EXPECT_EQ(gxGetTempFileFromCRC(12345), nullptr);
  GXCHAR name[8] = u"keep";
  EXPECT_FALSE(gxPullEmbeddedFileName(name, 8, nullptr, nullptr, W(fx.a).c_str(), 0, 0, 1, FALSE));
}

}  // namespace
