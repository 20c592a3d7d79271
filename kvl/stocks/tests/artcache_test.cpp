// Artwork blocks by reference: blocks of stock files read once into the
// cache and kept until 32 others were used after them, blocks of embedded
// stocks addressed in place, and the artwork of a loaded stock's sheet and
// parts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gxmemman/fileops.h"
#include "gxmemman/pool.h"
#include "gxmemman/stream.h"
#include "kvtest.h"
#include "stocks/artclip.h"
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
    std::vector<uint8_t> bytes(16 + cut, 0xEE);  // offset 0 names no artwork
    std::copy_n(block.begin(), cut, bytes.begin() + 16);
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

// ---------------------------------------------------------------------------
// Blocks written for an embedded stock. The bytes are laid out here from
// the artwork block tables: the 6-byte head (record bytes, block flags,
// record count), fixed records of 20-byte heads (kind, flags, x, y, width,
// height) with their kind data (a rectangle's two colour specs; a picture's
// 128-byte name, then u16 picture flags at 148, u32 offset at 150, u32
// length at 154 of the record), variable records preceded by their kind
// data's u16 length (a picture's u16 flags, u32 offset, u32 length, then
// the name and its NUL), and the extension behind the records (u32 length
// counting itself, then the pictures' bytes).

namespace artbytes {

using Bytes = std::vector<uint8_t>;

void Head(Bytes& b, uint32_t recordBytes, uint32_t flags, uint32_t records) {
  stktest::Put16(b, 0, recordBytes);
  stktest::Put16(b, 2, flags);
  stktest::Put16(b, 4, records);
}

// A record head at `at`: kind, flags, x, y, width, height.
void RecordHead(Bytes& b, size_t at, uint32_t kind, uint32_t flags, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
  stktest::Put16(b, at, kind);
  stktest::Put16(b, at + 2, flags);
  stktest::Put32(b, at + 4, x);
  stktest::Put32(b, at + 8, y);
  stktest::Put32(b, at + 12, w);
  stktest::Put32(b, at + 16, h);
}

// A fixed picture record of kind 1 or 8 at `at` (158 bytes).
void FixedPicture(Bytes& b, size_t at, uint32_t kind, const char* name, uint32_t flags, uint32_t offset,
                  uint32_t length) {
  RecordHead(b, at, kind, 0, 100, 200, 300, 400);
  for (size_t i = 0; name[i]; ++i) b[at + 20 + i] = static_cast<uint8_t>(name[i]);
  stktest::Put16(b, at + 148, flags);
  stktest::Put32(b, at + 150, offset);
  stktest::Put32(b, at + 154, length);
}

// The picture bytes of the stock file: `length` bytes from `seed` on.
Bytes Picture(uint32_t length, uint8_t seed) {
  Bytes b(length);
  for (uint32_t i = 0; i < length; ++i) b[i] = static_cast<uint8_t>(seed + 7 * i);
  return b;
}

// Fixed form: a rectangle, a picture in the stock file at 1000 (100
// bytes, pass-on flag 0x2), a picture of its own file, a label picture in
// the stock file at 1200 (50 bytes). Record bytes 28 + 3 x 158 = 502,
// block 508. Moved: the pictures at 508 + 4 = 512 and 512 + 100 = 612 of
// the block, flags gaining 0x4, the head flag 0x4000, the extension
// 4 + 100 + 50 = 154 long.
Bytes FixedBlock(bool moved) {
  Bytes b(508, 0);
  Head(b, 502, moved ? 0x4000 : 0, 4);
  RecordHead(b, 6, 2, 0, 10, 20, 30, 40);
  b[6 + 20] = 0, b[6 + 21] = 0xFF;  // fill: explicit colour
  b[6 + 24] = 1;                    // frame: none
  FixedPicture(b, 34, 1, "cover.jpg", moved ? 0x6 : 0x2, moved ? 512 : 1000, 100);
  FixedPicture(b, 192, 1, "own.png", 0x1, 0, 0);
  FixedPicture(b, 350, 8, "label.jpg", moved ? 0x4 : 0, moved ? 612 : 1200, 50);
  if (moved) {
    b.resize(512, 0);
    stktest::Put32(b, 508, 154);
    const Bytes first = Picture(100, 1), second = Picture(50, 2);
    b.insert(b.end(), first.begin(), first.end());
    b.insert(b.end(), second.begin(), second.end());
  }
  return b;
}

// Variable form (block flag 0x0080): one picture in the stock file at 1000
// (100 bytes) named "v.png". Its kind data is 10 + 6 = 16 bytes, the record
// 2 + 20 + 16 = 38, the block 44; moved, the picture lies at 48.
Bytes VariableBlock(bool moved) {
  Bytes b(44, 0);
  Head(b, 38, moved ? 0x4080 : 0x0080, 1);
  stktest::Put16(b, 6, 16);
  RecordHead(b, 8, 1, 0, 0, 0, 500, 500);
  stktest::Put16(b, 28, moved ? 0x4 : 0);
  stktest::Put32(b, 30, moved ? 48 : 1000);
  stktest::Put32(b, 34, 100);
  const char name[] = "v.png";
  for (size_t i = 0; i < sizeof name; ++i) b[38 + i] = static_cast<uint8_t>(name[i]);
  if (moved) {
    b.resize(48, 0);
    stktest::Put32(b, 44, 104);
    const Bytes pic = Picture(100, 1);
    b.insert(b.end(), pic.begin(), pic.end());
  }
  return b;
}

// A stock file: 16 bytes of lead-in, the block at 16, the first picture's
// bytes at 1000 and the second's at 1200.
Bytes StockFile(const Bytes& block) {
  Bytes f(16, 0xEE);
  f.insert(f.end(), block.begin(), block.end());
  f.resize(1000, 0xEE);
  const Bytes first = Picture(100, 1), second = Picture(50, 2);
  f.insert(f.end(), first.begin(), first.end());
  f.resize(1200, 0xEE);
  f.insert(f.end(), second.begin(), second.end());
  return f;
}

}  // namespace artbytes

TEST_F(ArtCache, WritingABlockMovesTheStockFilesPicturesIntoItsExtension) {
  struct Case {
    const char* what;
    artbytes::Bytes block, expected;
  };
  const Case cases[] = {
      {"fixed records", artbytes::FixedBlock(false), artbytes::FixedBlock(true)},
      {"variable records", artbytes::VariableBlock(false), artbytes::VariableBlock(true)},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::u16string path = U(stktest::Save(artbytes::StockFile(c.block), folder_, "w" + std::to_string(n++) + ".dbx"));
    LABELARTREFSTR ref{path.c_str(), nullptr, 0, 16, nullptr};
    // Sizing first, as the writer of embedded stocks does.
    EXPECT_EQ(stkWriteArt(nullptr, nullptr, &ref), c.expected.size());
    // Into a memory block behind 7 bytes already there.
    GXMEMBLOCK mem{};
    gxMemBlockOpen(&mem);
    const uint8_t lead[7] = {1, 2, 3, 4, 5, 6, 7};
    ASSERT_EQ(gxMemBlockAlloc(&mem, lead, sizeof lead), 0);
    EXPECT_EQ(stkWriteArt(&mem, nullptr, &ref), 7u);
    ASSERT_EQ(mem.used, static_cast<int32_t>(7 + c.expected.size()));
    EXPECT_EQ(artbytes::Bytes(mem.buffer + 7, mem.buffer + mem.used), c.expected);
    gxMemBlockClose(&mem);
    // Into a file at its current position.
    const std::string out = folder_ + "/out" + std::to_string(n) + ".bin";
    GXFILE f = gxOpen(U(out).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(gxWrite(lead, 5, 1, f), 1);
    EXPECT_EQ(stkWriteArt(nullptr, f, &ref), 5u);
    gxClose(f);
    const std::string written = kvtest::ReadFile(out);
    ASSERT_EQ(written.size(), 5 + c.expected.size());
    EXPECT_EQ(artbytes::Bytes(written.begin() + 5, written.end()), c.expected);
  }
}

// Blocks written as they are: no picture in the stock file, pictures
// already moved, a stock that is no file (its stock-file pictures are
// drawn from nowhere and stay as they are).
TEST_F(ArtCache, WritingABlockWithoutStockFilePicturesCopiesItsBytes) {
  artbytes::Bytes plain = artbytes::FixedBlock(false);
  plain.resize(192);  // the rectangle and the first picture...
  artbytes::Head(plain, 186, 0, 2);
  stktest::Put16(plain, 34 + 148, 0x1);  // ...now of its own file
  const artbytes::Bytes extended = artbytes::FixedBlock(true);
  LAYOUTSETSTR set{};
  EMBEDDEDSTOCKSTR stock{};
  artbytes::Bytes data(8, 0);
  const artbytes::Bytes unmoved = artbytes::FixedBlock(false);
  data.insert(data.end(), unmoved.begin(), unmoved.end());
  stock.id = 1;
  stock.block.buffer = data.data();
  stock.block.used = static_cast<int32_t>(data.size());
  set.embedded = &stock;
  set.embeddedCount = 1;
  struct Case {
    const char* what;
    artbytes::Bytes block;  // empty: the embedded stock's
  };
  const Case cases[] = {{"no stock-file picture", plain}, {"already moved", extended}, {"embedded stock", {}}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::u16string path = U(stktest::Save(artbytes::StockFile(c.block), folder_, "c" + std::to_string(n++) + ".dbx"));
    LABELARTREFSTR fromFile{path.c_str(), nullptr, 0, 16, nullptr};
    LABELARTREFSTR embedded{nullptr, &set, 1, 8, nullptr};
    LABELARTREFSTR* ref = c.block.empty() ? &embedded : &fromFile;
    const artbytes::Bytes& expected = c.block.empty() ? unmoved : c.block;
    EXPECT_EQ(stkWriteArt(nullptr, nullptr, ref), expected.size());
    GXMEMBLOCK mem{};
    gxMemBlockOpen(&mem);
    EXPECT_EQ(stkWriteArt(&mem, nullptr, ref), 0u) << "the position of an empty block";
    EXPECT_EQ(artbytes::Bytes(mem.buffer, mem.buffer + mem.used), expected);
    gxMemBlockClose(&mem);
  }
}

// A picture that reaches past the stock file's end, or a reference that
// names no block: nothing is sized or written, and a memory block keeps
// what it had.
TEST_F(ArtCache, WritingABlockWhosePictureCannotBeReadWritesNothing) {
  artbytes::Bytes block = artbytes::FixedBlock(false);
  stktest::Put32(block, 350 + 154, 51);  // 1200 + 51 is one past the file
  const std::u16string path = U(stktest::Save(artbytes::StockFile(block), folder_, "short.dbx"));
  LABELARTREFSTR ref{path.c_str(), nullptr, 0, 16, nullptr};
  LABELARTREFSTR none{path.c_str(), nullptr, 0, 2000, nullptr};
  for (LABELARTREFSTR* r : {&ref, &none}) {
    EXPECT_EQ(stkWriteArt(nullptr, nullptr, r), 0u);
    GXMEMBLOCK mem{};
    gxMemBlockOpen(&mem);
    const uint8_t lead[3] = {9, 9, 9};
    ASSERT_EQ(gxMemBlockAlloc(&mem, lead, sizeof lead), 0);
    EXPECT_EQ(stkWriteArt(&mem, nullptr, r), 0u);
    EXPECT_EQ(mem.used, 3);
    gxMemBlockClose(&mem);
  }
  EXPECT_EQ(stkWriteArt(nullptr, nullptr, nullptr), 0u);
}
