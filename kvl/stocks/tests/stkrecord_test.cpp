// Stock records: loading, normalising, part selection, attributes, the
// writers, and damaged records that must be refused while the rest of their
// file stays usable.
#include <random>

#include "stktest.h"

using namespace stktest;

namespace {

std::vector<std::string> BlockNames(LABELSTOCKSTR* s) {
  std::vector<std::string> out;
  for (int32_t j = 0; j < s->parts; ++j) out.push_back(A(stkPartBlockName(s, j)));
  return out;
}

// Columns of the chained items of part j, in chain order, read through the
// chain links.
std::vector<int> ChainColumns(const LABELSTOCKSTR* s, int32_t j) {
  std::vector<int> out;
  uint32_t k = gxle::Get16(stkPartItem(s, j) + 40);
  for (int guard = 0; k && guard < 25; ++guard) {
    const uint8_t* c = s->chained + 28 * (k - 1);
    EXPECT_EQ(gxle::Get16(c + 26), j) << "owner";
    out.push_back(gxle::Get16(c + 4));
    k = gxle::Get16(c + 24);
  }
  return out;
}

class StockRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    stkResetStockFilesForTest();
    folder_ = kvtest::NewTempDir();
  }
  void TearDown() override {
    stkFreeStock(&s_);
    stkResetStockFilesForTest();
  }
  std::string folder_;
  LABELSTOCKSTR s_{};
};

TEST_F(StockRecords, ShippedStocks) {
  ASSERT_EQ(stkScanStockFiles(), 1);
  struct Part {
    double w, h;  // as it lies on the sheet
    double hole;  // centre hole, 0 none
    uint32_t flags;
  };
  const Part disc41 = {117, 117, 41, STK_PART_DISC}, disc15 = {117, 117, 15, STK_PART_DISC};
  const Part insert = {120, 120, 0, 0}, tray = {151, 118, 0, 0}, cover = {183, 273, 0, STK_PART_ROT90};
  struct Case {
    const char16_t* ref;
    const char* name;
    double pageW, pageH;
    std::vector<Part> parts;
  } cases[] = {
      {u"#2001", "Disc labels, 2 per sheet (A4)", 210, 297, {disc41, disc15}},
      {u"#2101", "Disc labels, 2 per sheet (Letter)", 215.9, 279.4, {disc41, disc15}},
      {u"#2002", "Jewel case insert and tray card (A4)", 210, 297, {insert, tray}},
      {u"#2102", "Jewel case insert and tray card (Letter)", 215.9, 279.4, {insert, tray}},
      {u"#2003", "DVD case cover (A4)", 210, 297, {cover}},
      {u"#2103", "DVD case cover (Letter)", 215.9, 279.4, {cover}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LABELSTOCKFILESTR* file = nullptr;
    LABELSTOCKLOCSTR* loc = stkResolveRef(nullptr, &file, c.ref);
    ASSERT_NE(loc, nullptr);
    LABELSTOCKSTR s{};
    ASSERT_EQ(stkLoadStock(nullptr, file, loc, &s), 1);
    EXPECT_EQ(A(stkAppearanceName(&s, 0)), c.name);
    EXPECT_EQ(stkPageWidth(&s), static_cast<uint32_t>(stockbuild::FromMm(c.pageW)));
    EXPECT_EQ(stkPageHeight(&s), static_cast<uint32_t>(stockbuild::FromMm(c.pageH)));
    ASSERT_EQ(s.parts, static_cast<int32_t>(c.parts.size()));
    for (int32_t j = 0; j < s.parts; ++j) {
      SCOPED_TRACE(j);
      const Part& want = c.parts[size_t(j)];
      const uint8_t* q = stkPartItem(&s, j);
      EXPECT_EQ(gxle::Get32(q + 32), static_cast<uint32_t>(stockbuild::FromMm(want.w)));
      EXPECT_EQ(gxle::Get32(q + 36), static_cast<uint32_t>(stockbuild::FromMm(want.h)));
      EXPECT_EQ(stkPartFlags(&s, j) & (STK_PART_DISC | STK_PART_ROT90), want.flags);
      int32_t hole = -1, bleed = -1;
      stkStockCentreHole(&s, j, &hole, &bleed);
      EXPECT_EQ(hole, want.hole ? stockbuild::FromMm(want.hole) : 0);
      // Every part lies inside its page.
      EXPECT_LE(gxle::Get32(q + 8) + gxle::Get32(q + 32), stkPageWidth(&s));
      EXPECT_LE(gxle::Get32(q + 12) + gxle::Get32(q + 36), stkPageHeight(&s));
    }
    stkFreeStock(&s);
  }
}

// Parts without an adaptive-design type get "Unique_Block_" and their
// number, unless the record says its type names are normalised.
TEST_F(StockRecords, TypeNamesAreNormalisedOnce) {
  const char* text = "stock S\n  id 1\n  page 1 1\npart A\n  type Real\npart B\npart C\n  type NONE\n";
  for (bool utf16 : {true, false}) {
    Built b = Build(text, 0x50010, utf16);
    std::string path = Save(b.bytes, folder_, "t.dbx");
    LABELSTOCKSTR s{};
    ASSERT_TRUE(LoadAt(path, b.layout.recordOffsets[0], &s));
    EXPECT_EQ(A(stkPartTypeName(&s, 0)), "Real");
    EXPECT_EQ(A(stkPartTypeName(&s, 1)), "Unique_Block_2");
    EXPECT_EQ(A(stkPartTypeName(&s, 2)), "Unique_Block_3");
    EXPECT_TRUE(stkSheetFlags(&s) & STK_SHEET_TYPES_DONE);
    stkFreeStock(&s);
    // Flagged as done: "NONE" stays.
    const size_t flags = SheetAt(b.bytes, b.layout.recordOffsets[0]) + 18;
    Put32(b.bytes, flags, Get32(b.bytes, flags) | STK_SHEET_TYPES_DONE);
    path = Save(b.bytes, folder_, "t2.dbx");
    ASSERT_TRUE(LoadAt(path, b.layout.recordOffsets[0], &s));
    EXPECT_EQ(A(stkPartTypeName(&s, 2)), "NONE");
    stkFreeStock(&s);
  }
  GXCHAR name[128];
  stkFormatUniqueBlockName(name, 11);
  EXPECT_EQ(std::u16string(name), u"Unique_Block_12");
  EXPECT_EQ(stkIsUniqueBlockName(u"unique_block_x"), 1);
  EXPECT_EQ(stkIsUniqueBlockName(u"Unique_Bloc"), 0);
}

TEST_F(StockRecords, SidesAreNormalised) {
  struct Case {
    const char* text;
    uint16_t sides;
    bool twoSided;
  } cases[] = {
      {"stock S\n  page 1 1\n  sides 1\npart A\npart B\n", 2, false},
      {"stock S\n  page 1 1\n  sides 2\npart A\npart B\n", 2, true},
      {"stock S\n  page 1 1\n  sides 1\npart A\n  front Outside\npart B\n", 1, false},  // side names: untouched
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Built b = Build(c.text);
    ASSERT_TRUE(LoadAt(Save(b.bytes, folder_, "s.dbx"), b.layout.recordOffsets[0], &s_));
    EXPECT_EQ(stkSidesPerLabel(&s_), c.sides);
    for (int32_t j = 0; j < s_.parts; ++j) EXPECT_EQ((stkPartFlags(&s_, j) & STK_PART_TWO_SIDED) != 0, c.twoSided);
    stkFreeStock(&s_);
  }
}

TEST_F(StockRecords, PartSelection) {
  Built b = Build(kChained);
  const std::string path = Save(b.bytes, folder_, "c.dbx");
  struct Case {
    int32_t selection;
    std::vector<std::string> blocks;
    std::vector<std::vector<int>> chains;
  } cases[] = {
      {0, {"A", "B", "C"}, {{2, 3}, {4}, {}}},
      {1, {"A", "B", "C"}, {{2, 3}, {4}, {}}},
      {-1, {"A"}, {{2, 3}}},
      {-2, {"B"}, {{4}}},
      {-3, {"C"}, {{}}},
      {3, {"C", "A", "B"}, {{}, {2, 3}, {4}}},
      {2, {"B", "A", "C"}, {{4}, {2, 3}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selection);
    ASSERT_TRUE(LoadAt(path, b.layout.recordOffsets[0], &s_));
    ASSERT_EQ(stkApplyPartSelection(&s_, c.selection), 1);
    EXPECT_EQ(BlockNames(&s_), c.blocks);
    size_t chained = 0;
    for (int32_t j = 0; j < s_.parts; ++j) {
      EXPECT_EQ(ChainColumns(&s_, j), c.chains[j]);
      chained += c.chains[j].size();
    }
    EXPECT_EQ(s_.items, s_.parts + chained);
    // Per-part tables move with their parts.
    for (int32_t j = 0; j < s_.parts; ++j) {
      int32_t hole = 0;
      stkStockCentreHole(&s_, j, &hole, nullptr);
      EXPECT_EQ(hole, c.blocks[j] == "B" ? stockbuild::FromMm(15) : 0);
      EXPECT_EQ(gxle::Get32(s_.offsets + 8 * j), c.blocks[j] == "A" ? 1u : 0u);
    }
    stkFreeStock(&s_);
  }
  ASSERT_TRUE(LoadAt(path, b.layout.recordOffsets[0], &s_));
  EXPECT_EQ(stkApplyPartSelection(&s_, 4), 0);   // no fourth part
  EXPECT_EQ(stkApplyPartSelection(&s_, -4), 0);
  ASSERT_EQ(stkSwapParts(&s_, 0, 2), 1);
  EXPECT_EQ(BlockNames(&s_), (std::vector<std::string>{"C", "B", "A"}));
  EXPECT_EQ(ChainColumns(&s_, 2), (std::vector<int>{2, 3}));
}

TEST_F(StockRecords, SelectionLocations) {
  const std::string folder = kvtest::NewTempDir();
  Save(Build(kChained).bytes, folder, "c.dbx");
  ASSERT_EQ(stkScanStockFolder(U(folder + "/").c_str()), 1);
  LABELSTOCKFILESTR* file = nullptr;
  LABELSTOCKLOCSTR* entry = stkFindStockId(stkStockFileTable()->entries[0].file, 7100);
  EXPECT_EQ(stkResolveRef(nullptr, &file, u"#7100"), entry);
  EXPECT_EQ(stkResolveRef(nullptr, &file, u"#7100,0"), entry);
  LABELSTOCKLOCSTR* two = stkResolveRef(nullptr, &file, u"#7100,2");
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->kind, STKLOC_SELECTION);
  EXPECT_EQ(stkResolveRef(nullptr, &file, u"#7100,2"), two);
  LABELSTOCKLOCSTR* only = stkResolveRef(nullptr, &file, u"#7100,-2");
  ASSERT_NE(only, two);
  ASSERT_EQ(stkLoadStock(nullptr, file, only, &s_), 1);
  EXPECT_EQ(BlockNames(&s_), std::vector<std::string>{"B"});
}

TEST_F(StockRecords, AttributesAndQuickStart) {
  struct Case {
    const char* value;
    int32_t quick;
  } cases[] = {{"yes", 1}, {"TRUE", 1}, {"2", 1}, {"0", 0}, {"no", 0}};
  for (bool utf16 : {true, false})
    for (const Case& c : cases) {
      SCOPED_TRACE(c.value);
      std::string text = std::string("stock S\n  page 1 1\n  attribute CustomPrintType = x\n  attribute QuickStart = ") +
                         c.value + "\npart A\n";
      Built b = Build(text, 0x50010, utf16);
      ASSERT_TRUE(LoadAt(Save(b.bytes, folder_, "a.dbx"), b.layout.recordOffsets[0], &s_));
      EXPECT_EQ(stkIsQuickStart(&s_), c.quick);
      EXPECT_EQ(A(stkGetAttribute(&s_, u"customprinttype", u"def")), "x");
      EXPECT_EQ(A(stkGetAttribute(&s_, u"Missing", u"def")), "def");
      stkFreeStock(&s_);
    }
  // Without an attribute block the default is given.
  Built b = Build("stock S\n  page 1 1\npart A\n");
  ASSERT_TRUE(LoadAt(Save(b.bytes, folder_, "n.dbx"), b.layout.recordOffsets[0], &s_));
  EXPECT_EQ(s_.attributes, nullptr);
  EXPECT_EQ(A(stkGetAttribute(&s_, u"quickstart", u"def")), "def");
  EXPECT_EQ(stkIsQuickStart(&s_), 0);
}

// A damaged record is refused; the other records and the directories of
// the same file stay usable.
TEST_F(StockRecords, DamagedRecordsAreRefused) {
  const char* text = R"(
stock First
  id 1
  page 1 1
part P
stock Middle
  id 2
  page 1 1
  attribute quickstart = yes
part A
  type T
  hole 10
chain
  grid 2 2
part B
stock Last
  id 3
  page 1 1
part P
)";
  Built good = Build(text);
  const size_t rec = good.layout.recordOffsets[1];
  const size_t part0 = PartAt(good.bytes, rec, 0);
  const size_t sheet = SheetAt(good.bytes, rec);
  const size_t chain0 = sheet + 22 + 46 * 2 + 8 * 2 /*holes*/;
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
    int width;
  } cases[] = {
      {"no appearance", rec, 0, 16},
      {"no part", rec + 2, 0, 16},
      {"26 parts", rec + 2, 26, 16},
      {"fewer items than parts", rec + 4, 1, 16},
      {"26 items", rec + 4, 26, 16},
      {"pool larger than the body", rec + 6, 0xFFFF, 16},
      {"body past the end of the file", rec + 8, 0x7FFFFFFF, 32},
      {"tables too small for the parts", rec + 8, Get16(good.bytes, rec + 6) + 40u, 32},
      {"tables one byte short of the chained item", rec + 8, Get32(good.bytes, rec + 8) - 1, 32},
      {"part chain beyond the chained items", part0 + 40, 2, 16},
      {"chain link beyond the chained items", chain0 + 24, 5, 16},
      {"chained item owned by a missing part", chain0 + 26, 2, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> b = good.bytes;
    if (c.width == 16)
      Put16(b, c.at, c.value);
    else
      Put32(b, c.at, c.value);
    const std::string path = Save(b, folder_, "r.dbx");
    LABELSTOCKFILESTR f{};
    ASSERT_EQ(stkReadStockFile(U(path).c_str(), &f), 1);
    EXPECT_EQ(stkLoadStock(nullptr, &f, stkFindStockId(&f, 2), &s_), 0);
    EXPECT_EQ(s_.tables, nullptr);
    EXPECT_EQ(stkLoadStock(nullptr, &f, stkFindStockId(&f, 1), &s_), 1);
    stkFreeStock(&s_);
    EXPECT_EQ(stkLoadStock(nullptr, &f, stkFindStockId(&f, 3), &s_), 1);
    EXPECT_EQ(A(stkAppearanceName(&s_, 0)), "Last");
    stkFreeStock(&s_);
    stkFreeStockFile(&f);
  }
  // Damaged strings and attribute blocks read as empty or absent.
  std::vector<uint8_t> b = good.bytes;
  Put16(b, part0, 0xFFF0);  // block name outside the pool
  const size_t poolAt = rec + 12 + (Get32(b, rec + 8) - Get16(b, rec + 6));
  Put32(b, poolAt, 0x7FFFFFFF);  // attribute count far beyond the pairs
  ASSERT_TRUE(LoadAt(Save(b, folder_, "p.dbx"), static_cast<uint32_t>(rec), &s_));
  EXPECT_EQ(A(stkPartBlockName(&s_, 0)), "");
  EXPECT_EQ(A(stkGetAttribute(&s_, u"quickstart", u"def")), "yes");
  EXPECT_EQ(A(stkGetAttribute(&s_, u"other", u"def")), "def");
  EXPECT_EQ(A(stkAppearanceName(&s_, 5)), "");
  EXPECT_EQ(stkPartItem(&s_, 2), nullptr);
}

// A record cut anywhere before the end of its tables and pool is refused
// and leaves nothing behind (the sanitizer sees any leak or double free).
TEST_F(StockRecords, RecordsCutAtEveryLengthAreRefused) {
  const Built good = Build(kChained);
  const size_t rec = good.layout.recordOffsets[0];
  const size_t end = rec + 12 + Get32(good.bytes, rec + 8);
  ASSERT_LE(end, good.bytes.size());
  for (size_t cut = rec; cut < end; ++cut) {
    SCOPED_TRACE(cut - rec);
    GXFILE f = gxOpenMem(good.bytes.data() + rec, static_cast<uint32_t>(cut - rec));
    ASSERT_NE(f, nullptr);
    LABELSTOCKSTR s{};
    EXPECT_EQ(stkLoadStockFrom(f, &s), 0);
    EXPECT_EQ(s.tables, nullptr);
    EXPECT_EQ(s.pool, nullptr);
    gxClose(f);
  }
  GXFILE f = gxOpenMem(good.bytes.data() + rec, static_cast<uint32_t>(end - rec));
  LABELSTOCKSTR s{};
  EXPECT_EQ(stkLoadStockFrom(f, &s), 1);
  gxClose(f);
  stkFreeStock(&s);
}

// A side-names table that would pass the end of the tables reads as absent.
TEST_F(StockRecords, SideNamesPastTheTablesAreDropped) {
  Built b = Build("stock S\n  page 1 1\npart A\npart B\n");
  const size_t rec = b.layout.recordOffsets[0];
  const size_t flags = SheetAt(b.bytes, rec) + 18;
  Put32(b.bytes, flags, Get32(b.bytes, flags) | STK_SHEET_SIDENAMES);
  ASSERT_TRUE(LoadAt(Save(b.bytes, folder_, "n.dbx"), static_cast<uint32_t>(rec), &s_));
  EXPECT_EQ(s_.sideNames, nullptr);
  EXPECT_EQ(s_.parts, 2);
}

// Random damage anywhere in a stock file never reads outside a buffer.
TEST_F(StockRecords, RandomDamageIsContained) {
  Built good = Build(kChained);
  std::mt19937 rng(12345);
  for (int round = 0; round < 300; ++round) {
    std::vector<uint8_t> b = good.bytes;
    const int flips = 1 + static_cast<int>(rng() % 8);
    for (int i = 0; i < flips; ++i) b[rng() % b.size()] = static_cast<uint8_t>(rng());
    const std::string path = Save(b, folder_, "f.dbx");
    LABELSTOCKFILESTR f{};
    if (stkReadStockFile(U(path).c_str(), &f)) {
      for (uint16_t i = 0; i < f.idCount; ++i)
        for (int32_t sel : {0, 2, -2}) {
          LABELSTOCKSTR s{};
          LABELSTOCKSELLOCSTR loc{{STKLOC_SELECTION, f.ids[i].appearance, f.ids[i].offset}, 0, static_cast<int16_t>(sel), nullptr};
          if (stkLoadStock(nullptr, &f, &loc.head, &s)) {
            for (int32_t j = 0; j < s.parts; ++j) {
              stkPartBlockName(&s, j);
              stkPartTypeName(&s, j);
            }
            stkGetAttribute(&s, u"quickstart", nullptr);
            stkAppearanceName(&s, 0);
          }
          stkFreeStock(&s);
        }
      for (uint32_t i = 0; i < f.catalogue.head.count; ++i) stkGetCatalogueString(&f, f.catalogue.entries[i].name);
    }
    stkFreeStockFile(&f);
  }
}

// A custom stock written to a file and read back.
CUSTOMSTOCKSTR MakeCustom() {
  CUSTOMSTOCKSTR c{};
  gxCopyString(c.name, u"My stock", 384);
  c.appearanceValue = 0xFFFFFFFC;
  c.red = 10, c.green = 20, c.blue = 30;
  c.layout.flags = 1;
  c.layout.pageWidth = 9920;
  c.layout.pageHeight = 14030;
  c.layout.blocks = 2;
  c.layout.items = 3;
  c.layout.sides = 2;
  c.layout.sheets = 1;
  CUSTOMSTOCKITEM& a = c.items[0];
  gxCopyString(a.blockName, u"Front", 128);
  gxCopyString(a.typeName, u"JewelInsert", 128);
  gxCopyString(a.frontName, u"Outside", 128);
  gxCopyString(a.backName, u"Inside", 128);
  a.red = 255;
  a.blockKind = 2;
  a.geometry = LABELPARTSTR{static_cast<uint16_t>(GEO_ROT90 | GEO_TWO_SIDED), 1, 2, 100, 200, 5669, 4000,
                            6000, 4200, 10, 20, 30, 40, 2, 0, 0, 0};
  CUSTOMSTOCKITEM& b = c.items[1];
  gxCopyString(b.blockName, u"Disc", 128);
  gxCopyString(b.typeName, u"DiscLabel", 128);
  gxCopyString(b.frontName, u"Outside", 128);
  b.geometry = LABELPARTSTR{static_cast<uint16_t>(GEO_DISC | GEO_NO_OUTLINE), 1, 1, 300, 400, 5528, 5528,
                            0, 0, 0, 0, 0, 0, 0, 0, 1937, 50};
  c.items[2].geometry = LABELPARTSTR{GEO_SPANS, 3, 1, 500, 600, 0, 0, 7000, 800, 0, 0, 0, 0, 0, 0, 0, 0};
  stkAddAttribute(&c, u"PrintExportImage", u"same");
  stkAddAttribute(&c, u"quickstart", u"same");
  return c;
}

TEST_F(StockRecords, WrittenStockReadsBack) {
  CUSTOMSTOCKSTR c = MakeCustom();
  const std::string path = folder_ + "/w.bin";
  GXFILE f = gxOpen(U(path).c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(gxWrite("0123456789", 10, 1, f), 1);
  EXPECT_EQ(stkWriteStockToFile(&c, f), 10u);
  gxClose(f);
  ASSERT_TRUE(LoadAt(path, 10, &s_));
  EXPECT_EQ(A(stkAppearanceName(&s_, 0)), "My stock");
  EXPECT_EQ(gxle::Get32(s_.appearance + 4), 0xFFFFFFFCu);
  EXPECT_EQ(s_.appearance[14], 10);  // red
  EXPECT_EQ(s_.appearanceParts[2], 255);
  EXPECT_EQ(s_.parts, 2);
  EXPECT_EQ(s_.items, 3);
  EXPECT_EQ(stkPageWidth(&s_), 9920u);
  EXPECT_EQ(stkSheetFlags(&s_) & 0x1FFF, STK_SHEET_UTF16 | STK_SHEET_SIDENAMES | STK_SHEET_ATTRIBUTES |
                                             STK_SHEET_OFFSETS | STK_SHEET_HOLES | STK_SHEET_LANDSCAPE);
  EXPECT_EQ(BlockNames(&s_), (std::vector<std::string>{"Front", "Disc"}));
  EXPECT_EQ(A(stkPartTypeName(&s_, 1)), "DiscLabel");
  // The rotated part stores its sizes, margins and offsets in sheet orientation.
  const uint8_t* p = stkPartItem(&s_, 0);
  EXPECT_EQ(gxle::Get32(p + 32), 4000u);
  EXPECT_EQ(gxle::Get32(p + 36), 5669u);
  EXPECT_EQ(gxle::Get32(p + 24), 20u);
  EXPECT_EQ(gxle::Get32(s_.offsets), 40u);
  EXPECT_EQ(stkPartFlags(&s_, 0), STK_PART_ROT90 | STK_PART_TWO_SIDED | STK_PART_KIND2);
  EXPECT_EQ(stkPartFlags(&s_, 1), STK_PART_DISC | STK_PART_NO_OUTLINE);
  EXPECT_EQ(gxle::Get16(p + 40), 1u);  // first chained item
  EXPECT_EQ(ChainColumns(&s_, 0), std::vector<int>{3});
  EXPECT_EQ(gxle::Get32(s_.chained) & 3, 2u);  // spans
  int32_t hole = 0, bleed = 0;
  stkStockCentreHole(&s_, 1, &hole, &bleed);
  EXPECT_EQ(hole, 1937);
  EXPECT_EQ(bleed, 50);
  EXPECT_EQ(A(stkGetString(&s_, gxle::Get16(s_.sideNames))), "Outside");
  EXPECT_EQ(gxle::Get16(s_.sideNames), gxle::Get16(s_.sideNames + 4));  // equal strings share one copy
  // Two attributes with the same value read back as two pairs.
  EXPECT_EQ(gxle::Get32(s_.pool), 2u);
  EXPECT_EQ(A(stkGetAttribute(&s_, u"printexportimage", nullptr)), "same");
  EXPECT_EQ(stkIsQuickStart(&s_), 0);
  EXPECT_EQ(A(stkGetAttribute(&s_, u"QUICKSTART", nullptr)), "same");
  stkFreeCustomStock(&c);
}

TEST_F(StockRecords, WrittenBodySize) {
  CUSTOMSTOCKSTR c = MakeCustom();
  c.items[1].geometry.holeSize = 0;  // offsets, no holes
  GXMEMBLOCK block{};
  gxMemBlockOpen(&block);
  ASSERT_EQ(stkWriteStockToBlock(&block, &c, 0), 1);
  const uint8_t* r = block.buffer;
  const uint32_t pool = gxle::Get16(r + 6), body = gxle::Get32(r + 8), I = gxle::Get16(r + 4);
  EXPECT_EQ(body, pool + 22 + 32 + 2 * 58 + 28 * (I - 2));
  EXPECT_EQ(static_cast<uint32_t>(block.used), 12 + body);
  // A chain link naming a slot outside the stock is not written.
  c.items[0].geometry.next = 5;
  EXPECT_EQ(stkWriteStockToBlock(&block, &c, 0), 0);
  EXPECT_EQ(static_cast<uint32_t>(block.used), 12 + body);  // the old contents stay
  gxMemBlockClose(&block);
  stkFreeCustomStock(&c);
}

// Artwork blocks follow a copied record; references are repointed to
// (id << 24) | position. A block whose length passes its file is refused.
TEST_F(StockRecords, CopyWithArtwork) {
  Built b = Build("stock S\n  id 1\n  page 1 1\npart A\npart B\n");
  const size_t rec = b.layout.recordOffsets[0];
  std::vector<uint8_t> art = {20, 0, 0, 0, 1, 0};  // n = 20, one record
  for (int i = 0; i < 20; ++i) art.push_back(static_cast<uint8_t>(i + 1));
  const uint32_t artAt = static_cast<uint32_t>(b.bytes.size());
  b.bytes.insert(b.bytes.end(), art.begin(), art.end());
  Put32(b.bytes, rec + 12 + 8, artAt);            // sheet artwork
  Put32(b.bytes, rec + 12 + 16 + 8 + 4, artAt);   // part B artwork
  std::string path = Save(b.bytes, folder_, "art.dbx");
  LABELSTOCKFILESTR f{};
  ASSERT_EQ(stkReadStockFile(U(path).c_str(), &f), 1);
  ASSERT_EQ(stkLoadStock(nullptr, &f, stkFindStockId(&f, 1), &s_), 1);
  LABELARTREFSTR ref;
  EXPECT_EQ(stkSetArtRef(&ref, &f, artAt), 1);
  EXPECT_EQ(stkArtBlockSize(&ref), 26u);
  GXMEMBLOCK block{};
  gxMemBlockOpen(&block);
  ASSERT_EQ(stkWriteArtRefs(&block, &f, &s_, 7), 1);
  const uint32_t recordBytes = 12 + s_.tableBytes + s_.poolBytes;
  ASSERT_EQ(static_cast<uint32_t>(block.used), recordBytes + 2 * 26);
  EXPECT_EQ(gxle::Get32(block.buffer + 12 + 8), (7u << 24) | recordBytes);
  EXPECT_EQ(gxle::Get32(block.buffer + 12 + 16 + 8 + 4), (7u << 24) | (recordBytes + 26));
  EXPECT_EQ(std::vector<uint8_t>(block.buffer + recordBytes, block.buffer + recordBytes + 26), art);
  // Artwork whose record length runs past the end of the file.
  std::vector<uint8_t> bad = b.bytes;
  Put16(bad, artAt, 0x7FFF);
  path = Save(bad, folder_, "bad.dbx");
  LABELSTOCKFILESTR g{};
  ASSERT_EQ(stkReadStockFile(U(path).c_str(), &g), 1);
  EXPECT_EQ(stkWriteArtRefs(&block, &g, &s_, 7), 0);
  EXPECT_EQ(static_cast<uint32_t>(block.used), recordBytes + 2 * 26);  // unchanged
  // Artwork of the right length that announces a picture extension the
  // file does not have (the record ends the file).
  Put16(bad, artAt, 20);
  Put16(bad, artAt + 2, 0x4000);
  path = Save(bad, folder_, "bad2.dbx");
  LABELSTOCKFILESTR h{};
  ASSERT_EQ(stkReadStockFile(U(path).c_str(), &h), 1);
  EXPECT_EQ(stkSetArtRef(&ref, &h, artAt), 1);
  EXPECT_EQ(stkArtBlockSize(&ref), 0u);
  EXPECT_EQ(stkWriteArtRefs(&block, &h, &s_, 7), 0);
  EXPECT_EQ(static_cast<uint32_t>(block.used), recordBytes + 2 * 26);  // unchanged
  // A picture extension the file holds: its size word counts itself, and
  // the block runs to the extension's end.
  std::vector<uint8_t> extended = b.bytes;
  extended.resize(artAt + 6 + 20);
  Put16(extended, artAt + 2, 0x4000);
  for (uint8_t v : {12, 0, 0, 0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8}) extended.push_back(v);
  path = Save(extended, folder_, "ext.dbx");
  LABELSTOCKFILESTR x{};
  ASSERT_EQ(stkReadStockFile(U(path).c_str(), &x), 1);
  EXPECT_EQ(stkSetArtRef(&ref, &x, artAt), 1);
  EXPECT_EQ(stkArtBlockSize(&ref), 6u + 20 + 12);
  // An extension whose size word is shorter than itself is refused.
  extended[artAt + 6 + 20] = 3;
  path = Save(extended, folder_, "ext2.dbx");
  LABELSTOCKFILESTR y{};
  ASSERT_EQ(stkReadStockFile(U(path).c_str(), &y), 1);
  EXPECT_EQ(stkSetArtRef(&ref, &y, artAt), 1);
  EXPECT_EQ(stkArtBlockSize(&ref), 0u);
  gxMemBlockClose(&block);
  stkFreeStockFile(&f);
  stkFreeStockFile(&g);
  stkFreeStockFile(&h);
  stkFreeStockFile(&x);
  stkFreeStockFile(&y);
}


// An artwork block laid out by hand: fixed records (block flag 0), a
// picture (kind 1, pass-on flag 0x2) of 100 bytes and a label picture
// (kind 8) of 50 bytes, both in the stock file at `first` and `second`.
// Each record is 158 bytes: kind, flags, x, y, width, height (20 bytes),
// the 128-byte name, then the picture flags (u16 at 148), offset (u32 at
// 150) and length (u32 at 154). The block is 6 + 316 = 322 bytes.
// Moved into the block: head flag 0x4000, the pictures' flags gain 0x4,
// their offsets become 322 + 4 = 326 and 326 + 100 = 426 from the block's
// start, and the u32 extension length 4 + 100 + 50 = 154 follows the
// records, then the pictures' bytes.
std::vector<uint8_t> PictureBlock(bool moved, uint32_t first, uint32_t second, const std::vector<uint8_t>& a,
                                  const std::vector<uint8_t>& b) {
  std::vector<uint8_t> k(322, 0);
  Put16(k, 0, 316);
  Put16(k, 2, moved ? 0x4000 : 0);
  Put16(k, 4, 2);
  auto record = [&](size_t at, uint32_t kind, const char* name, uint32_t flags, uint32_t offset, uint32_t length) {
    Put16(k, at, kind);
    Put32(k, at + 4, 100);
    Put32(k, at + 8, 200);
    Put32(k, at + 12, 300);
    Put32(k, at + 16, 400);
    for (size_t i = 0; name[i]; ++i) k[at + 20 + i] = static_cast<uint8_t>(name[i]);
    Put16(k, at + 148, flags);
    Put32(k, at + 150, offset);
    Put32(k, at + 154, length);
  };
  record(6, 1, "a.jpg", moved ? 0x6 : 0x2, moved ? 326 : first, 100);
  record(164, 8, "b.jpg", moved ? 0x4 : 0, moved ? 426 : second, 50);
  if (moved) {
    k.push_back(154), k.push_back(0), k.push_back(0), k.push_back(0);
    k.insert(k.end(), a.begin(), a.end());
    k.insert(k.end(), b.begin(), b.end());
  }
  return k;
}

std::vector<uint8_t> PictureBytes(uint32_t length, uint8_t seed) {
  std::vector<uint8_t> p(length);
  for (uint32_t i = 0; i < length; ++i) p[i] = static_cast<uint8_t>(seed + 3 * i);
  return p;
}

// A stock whose sheet and part B share one artwork block with two
// pictures in the stock file, as the writers must carry it into a
// document or a stock file: each reference repointed, each copy of the
// block holding its pictures in its extension.
class StockArtwork : public StockRecords {
 protected:
  void SetUp() override {
    StockRecords::SetUp();
    Built b = Build("stock S\n  id 1\n  page 1 1\npart A\npart B\n");
    rec_ = b.layout.recordOffsets[0];
    artAt_ = static_cast<uint32_t>(b.bytes.size());
    const uint32_t first = artAt_ + 400, second = artAt_ + 520;
    b.bytes.resize(artAt_);
    const std::vector<uint8_t> block = PictureBlock(false, first, second, a_, b_);
    b.bytes.insert(b.bytes.end(), block.begin(), block.end());
    b.bytes.resize(first, 0xEE);
    b.bytes.insert(b.bytes.end(), a_.begin(), a_.end());
    b.bytes.resize(second, 0xEE);
    b.bytes.insert(b.bytes.end(), b_.begin(), b_.end());
    Put32(b.bytes, rec_ + 12 + 8, artAt_);           // sheet artwork
    Put32(b.bytes, rec_ + 12 + 16 + 8 + 4, artAt_);  // part B artwork
    path_ = U(Save(b.bytes, folder_, "pictures.dbx"));
    ASSERT_EQ(stkReadStockFile(path_.c_str(), &file_), 1);
    ASSERT_EQ(stkLoadStock(nullptr, &file_, stkFindStockId(&file_, 1), &s_), 1);
    moved_ = PictureBlock(true, 0, 0, a_, b_);
  }
  void TearDown() override {
    stkFreeStockFile(&file_);
    StockRecords::TearDown();
  }
  const std::vector<uint8_t> a_ = PictureBytes(100, 1), b_ = PictureBytes(50, 2);
  size_t rec_ = 0;
  uint32_t artAt_ = 0;
  std::u16string path_;
  LABELSTOCKFILESTR file_{};
  std::vector<uint8_t> moved_;
};

TEST_F(StockArtwork, CopyIntoADocumentCarriesTheStockFilesPictures) {
  GXMEMBLOCK block{};
  gxMemBlockOpen(&block);
  ASSERT_EQ(stkWriteArtRefs(&block, &file_, &s_, 7), 1);
  const uint32_t recordBytes = 12 + s_.tableBytes + s_.poolBytes;
  ASSERT_EQ(moved_.size(), 476u);
  ASSERT_EQ(static_cast<uint32_t>(block.used), recordBytes + 2 * 476);
  EXPECT_EQ(gxle::Get32(block.buffer + 12 + 8), (7u << 24) | recordBytes);
  EXPECT_EQ(gxle::Get32(block.buffer + 12 + 16 + 8 + 4), (7u << 24) | (recordBytes + 476));
  for (uint32_t copy = 0; copy < 2; ++copy) {
    const uint8_t* at = block.buffer + recordBytes + 476 * copy;
    EXPECT_EQ(std::vector<uint8_t>(at, at + 476), moved_) << "copy " << copy;
  }
  // A picture past the stock file's end: nothing is written and the block
  // keeps what it had.
  LABELSTOCKFILESTR cut{};
  std::string bytes = kvtest::ReadFile(kvos::ToUtf8(path_));
  bytes.resize(bytes.size() - 1);
  const std::string shortPath = Save(std::vector<uint8_t>(bytes.begin(), bytes.end()), folder_, "cut.dbx");
  ASSERT_EQ(stkReadStockFile(U(shortPath).c_str(), &cut), 1);
  EXPECT_EQ(stkWriteArtRefs(&block, &cut, &s_, 7), 0);
  EXPECT_EQ(static_cast<uint32_t>(block.used), recordBytes + 2 * 476);
  stkFreeStockFile(&cut);
  gxMemBlockClose(&block);
}

TEST_F(StockArtwork, AWrittenStockCarriesItsArtworksPictures) {
  CUSTOMSTOCKSTR c = MakeCustom();
  c.sheetArtwork = LABELARTREFSTR{path_.c_str(), nullptr, 0, artAt_, nullptr};
  c.items[1].artwork = LABELARTREFSTR{path_.c_str(), nullptr, 0, artAt_, nullptr};
  // Into an embedded stock's memory block: (id << 24) | offset in it.
  GXMEMBLOCK block{};
  gxMemBlockOpen(&block);
  ASSERT_EQ(stkWriteStockToBlock(&block, &c, 5), 1);
  const uint32_t record = 12 + gxle::Get32(block.buffer + 8);
  ASSERT_EQ(static_cast<uint32_t>(block.used), record + 2 * 476);
  EXPECT_EQ(gxle::Get32(block.buffer + 12 + 8), (5u << 24) | record);
  EXPECT_EQ(gxle::Get32(block.buffer + 12 + 16 + 8 + 4), (5u << 24) | (record + 476));
  for (uint32_t copy = 0; copy < 2; ++copy) {
    const uint8_t* at = block.buffer + record + 476 * copy;
    EXPECT_EQ(std::vector<uint8_t>(at, at + 476), moved_) << "copy " << copy;
  }
  gxMemBlockClose(&block);
  // Into a stock file behind 10 bytes: the references are file positions.
  const std::string out = folder_ + "/written.dbx";
  GXFILE f = gxOpen(U(out).c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(gxWrite("0123456789", 10, 1, f), 1);
  EXPECT_EQ(stkWriteStockToFile(&c, f), 10u);
  gxClose(f);
  const std::string w = kvtest::ReadFile(out);
  ASSERT_EQ(w.size(), 10 + record + 2 * 476);
  const auto* p = reinterpret_cast<const uint8_t*>(w.data());
  EXPECT_EQ(gxle::Get32(p + 10 + 12 + 8), 10 + record);
  EXPECT_EQ(gxle::Get32(p + 10 + 12 + 16 + 8 + 4), 10 + record + 476);
  EXPECT_EQ(std::vector<uint8_t>(p + 10 + record, p + 10 + record + 476), moved_);
  stkFreeCustomStock(&c);
}
}  // namespace
