// Artwork blocks by reference: blocks of stock files read once into the
// cache and kept until 32 others were used after them, blocks of embedded
// stocks addressed in place, and the artwork of a loaded stock's sheet and
// parts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gxmemman/pool.h"
#include "stktest.h"
#include "stocks/layoutgeom.h"

namespace {

using stktest::U;

constexpr uint32_t kBlockBytes = 10;  // 6-byte head and 4 bytes of records

// An artwork block whose 4 record bytes are `tag`.
void PutBlock(std::vector<uint8_t>& b, size_t at, uint32_t tag) {
  if (b.size() < at + kBlockBytes) b.resize(at + kBlockBytes);
  stktest::Put16(b, at, 4);      // record bytes
  stktest::Put16(b, at + 2, 0);  // flags
  stktest::Put16(b, at + 4, 1);  // records
  stktest::Put32(b, at + 6, tag);
}

uint32_t Tag(const void* data) {
  const auto* p = static_cast<const uint8_t*>(data);
  return p[6] | (p[7] << 8) | (p[8] << 16) | (static_cast<uint32_t>(p[9]) << 24);
}

class ArtCache : public ::testing::Test {
 protected:
  void SetUp() override {
    stkFreeArtCache();
    folder_ = kvtest::NewTempDir();
  }
  void TearDown() override { stkFreeArtCache(); }
  std::string folder_;
};

TEST_F(ArtCache, FileBlocksAreReadOnceAndTheLeastRecentlyUsedGoesFirst) {
  // 33 blocks after a 16-byte lead-in.
  std::vector<uint8_t> bytes(16, 0xEE);
  for (uint32_t i = 0; i < 33; ++i) PutBlock(bytes, 16 + kBlockBytes * i, 100 + i);
  const std::string path = stktest::Save(bytes, folder_, "art.dbx");
  const std::u16string upath = U(path);
  auto ref = [&](uint32_t i) {
    return LABELARTREFSTR{upath.c_str(), nullptr, 0, static_cast<uint32_t>(16 + kBlockBytes * i), nullptr};
  };
  for (uint32_t i = 0; i < 32; ++i) {
    LABELARTREFSTR r = ref(i);
    const void* data = stkGetArtData(&r, 0);
    ASSERT_NE(data, nullptr) << i;
    EXPECT_EQ(Tag(data), 100 + i);
  }
  // A copy is the caller's own.
  LABELARTREFSTR r0 = ref(0);
  void* copy = stkGetArtData(&r0, 1);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, stkGetArtData(&r0, 0));
  EXPECT_EQ(Tag(copy), 100u);
  vmFree(copy);
  // The file changes under the cache: cached blocks keep what was read.
  for (uint32_t i = 0; i < 33; ++i) PutBlock(bytes, 16 + kBlockBytes * i, 900 + i);
  stktest::Save(bytes, folder_, "art.dbx");
  LABELARTREFSTR r1 = ref(1);
  EXPECT_EQ(Tag(stkGetArtData(&r1, 0)), 101u);
  // Blocks 0 and 1 were used last: the 33rd block takes the slot of the
  // least recently used, block 2, which is read afresh when asked again.
  LABELARTREFSTR r32 = ref(32);
  EXPECT_EQ(Tag(stkGetArtData(&r32, 0)), 932u);
  EXPECT_EQ(Tag(stkGetArtData(&r0, 0)), 100u);
  EXPECT_EQ(Tag(stkGetArtData(&r1, 0)), 101u);
  LABELARTREFSTR r2 = ref(2);
  EXPECT_EQ(Tag(stkGetArtData(&r2, 0)), 902u);
}

TEST_F(ArtCache, ReferencesThatNameNoReadableBlockGiveNothing) {
  std::vector<uint8_t> bytes(16, 0);
  PutBlock(bytes, 16, 7);
  bytes.resize(bytes.size() - 1);  // the block ends past the file
  const std::u16string path = U(stktest::Save(bytes, folder_, "short.dbx"));
  const std::u16string missing = U(folder_ + "/missing.dbx");
  LABELARTREFSTR cases[] = {
      {path.c_str(), nullptr, 0, 0, nullptr},      // no offset: no artwork
      {path.c_str(), nullptr, 0, 16, nullptr},     // truncated block
      {path.c_str(), nullptr, 0, 4000, nullptr},   // past the end
      {missing.c_str(), nullptr, 0, 16, nullptr},  // no such file
      {nullptr, nullptr, 0, 16, nullptr},          // neither path nor set
  };
  for (LABELARTREFSTR& r : cases) {
    EXPECT_EQ(stkGetArtData(&r, 0), nullptr) << r.offset;
    EXPECT_EQ(stkGetArtData(&r, 1), nullptr) << r.offset;
  }
  EXPECT_EQ(stkGetArtData(nullptr, 0), nullptr);
}

TEST_F(ArtCache, EmbeddedBlocksAreAddressedInTheirStocksData) {
  std::vector<uint8_t> data(8, 0);
  PutBlock(data, 8, 55);
  LAYOUTSETSTR set{};
  EMBEDDEDSTOCKSTR stocks[2] = {};
  stocks[0].id = 2;
  stocks[1].id = 3;
  stocks[1].block.buffer = data.data();
  stocks[1].block.used = static_cast<int32_t>(data.size());
  set.embedded = stocks;
  set.embeddedCount = 2;
  LABELARTREFSTR ref{nullptr, &set, 3, 8, nullptr};
  EXPECT_EQ(stkGetArtData(&ref, 0), data.data() + 8);
  EXPECT_EQ(ref.data, data.data() + 8);  // remembered
  void* copy = stkGetArtData(&ref, 1);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Tag(copy), 55u);
  vmFree(copy);
  // Another id, or an offset outside the data, names nothing.
  LABELARTREFSTR other{nullptr, &set, 4, 8, nullptr};
  EXPECT_EQ(stkGetArtData(&other, 0), nullptr);
  LABELARTREFSTR outside{nullptr, &set, 3, 400, nullptr};
  EXPECT_EQ(stkGetArtData(&outside, 0), nullptr);
  // A block that runs past the stock's data is not handed out.
  stocks[1].block.used -= 1;
  LABELARTREFSTR cut{nullptr, &set, 3, 8, nullptr};
  EXPECT_EQ(stkGetArtData(&cut, 0), nullptr);
  EXPECT_EQ(cut.data, nullptr);
}

// A block with a picture extension, cut at every length, in a stock file
// and in an embedded stock's data: only the whole block is handed out. Each
// cut lies in a buffer of exactly its size, so the sanitizer sees any read
// past it.
TEST_F(ArtCache, BlocksCutAtEveryLengthGiveNothing) {
  std::vector<uint8_t> block;
  PutBlock(block, 0, 77);
  stktest::Put16(block, 2, STK_ART_EXTENDED);
  block.resize(kBlockBytes + 8, 0xAB);  // the extension counts its own size word
  stktest::Put32(block, kBlockBytes, 8);
  for (size_t cut = 0; cut <= block.size(); ++cut) {
    SCOPED_TRACE(cut);
    const bool whole = cut == block.size();
    std::vector<uint8_t> lead(16, 0xEE);  // offset 0 names no artwork
    lead.insert(lead.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(cut));
    const std::vector<uint8_t> bytes(lead.begin(), lead.end());
    const std::u16string path = U(stktest::Save(bytes, folder_, "cut" + std::to_string(cut) + ".dbx"));
    LABELARTREFSTR fromFile{path.c_str(), nullptr, 0, 16, nullptr};
    void* copy = stkGetArtData(&fromFile, 1);
    ASSERT_EQ(copy != nullptr, whole);
    if (copy) {
      EXPECT_EQ(std::memcmp(copy, block.data(), block.size()), 0);
      vmFree(copy);
    }
    LAYOUTSETSTR set{};
    EMBEDDEDSTOCKSTR stock{};
    stock.id = 1;
    stock.block.buffer = const_cast<uint8_t*>(bytes.data());
    stock.block.used = static_cast<int32_t>(bytes.size());
    set.embedded = &stock;
    set.embeddedCount = 1;
    LABELARTREFSTR embedded{nullptr, &set, 1, 16, nullptr};
    EXPECT_EQ(stkGetArtData(&embedded, 0) != nullptr, whole);
  }
}

TEST_F(ArtCache, ALoadedStocksSheetAndPartArtwork) {
  stktest::Built b = stktest::Build(R"(
stock Art
  page 10000 14000
part One
  size 1000 1000
part Two
  size 500 500
)");
  const size_t rec = b.layout.recordOffsets[0];
  // Two blocks at the end of the file; the appearance names the first as
  // the sheet's artwork and the second as part 1's.
  const size_t sheetArt = b.bytes.size(), partArt = sheetArt + kBlockBytes;
  PutBlock(b.bytes, sheetArt, 11);
  PutBlock(b.bytes, partArt, 22);
  stktest::Put32(b.bytes, rec + 12 + 8, static_cast<uint32_t>(sheetArt));
  stktest::Put32(b.bytes, rec + 12 + 16 + 8 * 1 + 4, static_cast<uint32_t>(partArt));
  const std::string path = stktest::Save(b.bytes, folder_, "art.dbx");
  LABELSTOCKFILESTR* file = nullptr;
  LABELSTOCKLOCSTR* loc = stkMakeFileLoc(&file, U(path).c_str(), static_cast<uint32_t>(rec), 0);
  ASSERT_NE(loc, nullptr);
  LABELSTOCKSTR s{};
  ASSERT_EQ(stkLoadStock(nullptr, file, loc, &s), 1);
  const void* sheet = stkStockSheetArt(&s, file, 0);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(Tag(sheet), 11u);
  const void* part = stkStockPartArt(&s, file, 0, 1);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(Tag(part), 22u);
  EXPECT_EQ(stkStockPartArt(&s, file, 0, 0), nullptr);  // part 0 has none
  EXPECT_EQ(stkStockPartArt(&s, file, 0, 2), nullptr);
  EXPECT_EQ(stkStockPartArt(&s, file, 1, 1), nullptr);  // no such appearance
  EXPECT_EQ(stkStockSheetArt(nullptr, file, 0), nullptr);
  stkFreeStock(&s);
  stkReleaseLoc(loc);
}

}  // namespace
