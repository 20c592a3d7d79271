// Block questions beyond the layout's own geometry: how far labels reach
// beyond a printable area, matching blocks to another stock's parts by
// type, attributes and the print engine of a block's stock, and the
// print-job artwork and offsets without an own stock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "doc/designfile.h"
#include "gxmemman/pool.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "doc/view.h"
#include "printing/printing.h"
#include "stktest.h"
#include "stocks/layoutgeom.h"
#include "doc/document.h"

extern const GXRESTABLE gxres_kvl;

namespace {

using stktest::U;

struct Overhang {
  const char* what;
  uint16_t flags;
  int16_t x, y;
  RECT expected;  // left, top, right, bottom in the label's own orientation
};

// One label of 1000 x 500 on a page of 10000 x 14000 less the insets
// (100, 200, 300, 400): the area is (100, 200)-(9700, 13600).
TEST(LabelOverhang, EdgesAreMeasuredInTheLabelsOwnOrientation) {
  const Overhang cases[] = {
      {"inside", 0, 1000, 1000, {0, 0, 0, 0}},
      {"over the left edge", 0, 50, 1000, {-50, 0, 0, 0}},
      {"over the bottom edge", 0, 1000, 13300, {0, 0, 0, -200}},
      // Turned 180: the sheet's right edge is the label's left.
      {"turned, over the right edge", GEO_ROT180, 8900, 1000, {-200, 0, 0, 0}},
      // Turned 90 (500 wide, 1000 high on the sheet): the sheet's left edge
      // is the label's bottom, its top edge the label's left.
      {"quarter turn, over the left edge", GEO_ROT90, 50, 1000, {0, 0, 0, -50}},
      {"quarter turn, over the top edge", GEO_ROT90, 1000, 150, {-50, 0, 0, 0}},
      // Turned 270: the sheet's left edge is the label's top.
      {"three quarters, over the left edge", GEO_ROT90 | GEO_ROT180, 50, 1000, {0, -50, 0, 0}},
  };
  const RECT insets{100, 200, 300, 400};
  for (const Overhang& c : cases) {
    SCOPED_TRACE(c.what);
    SHEETLAYOUTSTR sheet{};
    sheet.items = sheet.blocks = 1;
    sheet.sides = sheet.sheets = 1;
    sheet.pageWidth = 10000;
    sheet.pageHeight = 14000;
    LABELPARTSTR g{};
    g.flags = c.flags;
    g.columns = g.rows = 1;
    g.originX = c.x;
    g.originY = c.y;
    g.width = 1000;
    g.height = 500;
    RECT out{9, 9, 9, 9};
    ASSERT_EQ(stkLabelOverhang(&sheet, &g, 0, sizeof g, &insets, &out), 1);
    EXPECT_EQ(out.left, c.expected.left);
    EXPECT_EQ(out.top, c.expected.top);
    EXPECT_EQ(out.right, c.expected.right);
    EXPECT_EQ(out.bottom, c.expected.bottom);
  }
  // The worst label of a grid counts; an item outside the sheet measures
  // nothing.
  SHEETLAYOUTSTR sheet{};
  sheet.items = sheet.blocks = 1;
  sheet.sides = sheet.sheets = 1;
  sheet.pageWidth = 10000;
  sheet.pageHeight = 14000;
  LABELPARTSTR g{};
  g.columns = 3;
  g.rows = 1;
  g.originX = 150;
  g.originY = 1000;
  g.width = 3000;
  g.height = 500;
  g.stepX = 100;  // labels at 150, 3250 and 6350: the last ends at 9350
  RECT out;
  ASSERT_EQ(stkLabelOverhang(&sheet, &g, 0, sizeof g, &insets, &out), 1);
  EXPECT_EQ(out.left, 0);
  EXPECT_EQ(out.right, 0);
  g.stepX = 300;  // the third label ends at 150 + 3 * 3000 + 2 * 300 = 9750
  ASSERT_EQ(stkLabelOverhang(&sheet, &g, 0, sizeof g, &insets, &out), 1);
  EXPECT_EQ(out.right, -50);
  EXPECT_EQ(stkLabelOverhang(&sheet, &g, 1, sizeof g, &insets, &out), 0);
  EXPECT_EQ(stkLabelOverhang(&sheet, &g, 0, sizeof g, nullptr, &out), 0);
}

TEST(TypeNames, BaseNamesStopAtTheFirstDashButNotAtTheStart) {
  struct Case {
    const char16_t* in;
    int32_t whole;
    const char16_t* out;
    int32_t result;
  } cases[] = {
      {u"CD-Front", 0, u"CD", 1},
      {u"CD-Front", 1, u"CD-Front", 0},
      {u"-Spine-x", 0, u"-Spine", 1},
      {u"Booklet", 0, u"Booklet", 0},
      {u"", 0, u"", 0},
  };
  for (const Case& c : cases) {
    GXCHAR out[BLOCK_NAME_CHARS];
    EXPECT_EQ(stkTypeBaseName(out, c.in, c.whole), c.result) << stktest::A(c.in);
    EXPECT_EQ(std::u16string(out), c.out);
  }
}

// A document with pools and layouts installed from built stock files: the
// files are saved into a folder that then is the scanned stock folder, and
// each stock is named by its catalogue reference "#id,0".
class BlockStocks : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    for (auto& p : doc_.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
    folder_ = kvtest::NewTempDir();
  }
  void TearDown() override {
    if (set_) stkFreeLayoutSet(set_);
    for (auto& p : doc_.pools) vpFreePool(p);
    stkResetStockFilesForTest();
  }
  // Saves a stock (text without its id line) under catalogue id `id`.
  std::u16string Save(const std::string& text, int32_t id) {
    std::string withId = text;
    const size_t at = withId.find("  page");
    withId.insert(at, "  id " + std::to_string(id) + "\n");
    const stktest::Built b = stktest::Build(withId);
    stktest::Save(b.bytes, folder_, "s" + std::to_string(id) + ".dbx");
    return u"#" + U(std::to_string(id)) + u",0";
  }
  void Scan() {
    stkResetStockFilesForTest();
    ASSERT_EQ(stkScanStockFolder(U(folder_ + "/").c_str()), 1);
  }
  int32_t Install(const std::u16string& ref, int32_t n) {
    set_ = stkNewLayoutSet(set_, &doc_, n);
    return set_ ? stkApplyStockRef(nullptr, set_, ref.c_str(), 0, n) : 0;
  }
  LABELSTOCKSTR Load(const std::u16string& ref) {
    LABELSTOCKSTR s{};
    LABELSTOCKFILESTR* file = nullptr;
    LABELSTOCKLOCSTR* loc = stkResolveRef(nullptr, &file, ref.c_str());
    EXPECT_NE(loc, nullptr);
    EXPECT_TRUE(loc && stkLoadStock(nullptr, file, loc, &s));
    if (loc) stkReleaseLoc(loc);
    return s;
  }
  DOCUMENTSTR doc_{};
  LAYOUTSETSTR* set_ = nullptr;
  std::string folder_;
};

const char* kThreeBlocks = R"(
stock Three blocks
  page 10000 14000
part Disc
  type CD-Front
  size 1000 1000
part Spine
  type Spine
  size 200 1000
part Book
  type Booklet
  size 1000 1000
)";

TEST_F(BlockStocks, BlocksTakeThePartOfTheirTypeOrTheUsersChoice) {
  const std::u16string threeRef = Save(kThreeBlocks, 7201);
  const std::u16string otherRef = Save(R"(
stock Other
  page 10000 14000
part A
  type CD
  size 1000 1000
part B
  type CD-Back
  size 1000 1000
part C
  type spine
  size 200 1000
)", 7202);
  const std::u16string singleRef = Save(R"(
stock Single
  page 10000 14000
part Only
  type Zed
  size 1000 1000
)", 7203);
  Scan();
  ASSERT_EQ(Install(threeRef, 0), 1);
  LABELSTOCKSTR other = Load(otherRef);
  // CD-Front takes the part of type CD (its base name, and that part comes
  // first); Spine matches "spine" whole without regard to case; the third
  // block has the user's choice ~1, that is part 2.
  int32_t values[LAYOUT_MAX_BLOCKS] = {0, 0, ~1};
  int32_t kind = 9;
  EXPECT_EQ(stkMatchBlocks(set_, 0, &other, values, &kind), 0);
  EXPECT_EQ(values[0], 1);
  EXPECT_EQ(values[1], 3);
  EXPECT_EQ(values[2], 2);
  EXPECT_EQ(kind, 0);
  // Without the user's choice the booklet finds no part and is dropped.
  int32_t again[LAYOUT_MAX_BLOCKS] = {};
  stkMatchBlocks(set_, 0, &other, again, nullptr);
  EXPECT_EQ(again[2], 0);
  // A block that carries an adaptive design sets bit 1 (value 2; bits
  // count from 0, as the entry flags do).
  set_->designs[0] = static_cast<MFDESIGNSTR**>(vpAlloc(doc_.pools[DOCPOOL_MAIN], 25 * sizeof(MFDESIGNSTR*)));
  static MFDESIGNSTR design{};
  set_->designs[0][1] = &design;
  int32_t third[LAYOUT_MAX_BLOCKS] = {};
  EXPECT_EQ(stkMatchBlocks(set_, 0, &other, third, &kind), 2);
  set_->designs[0][1] = nullptr;
  stkFreeStock(&other);

  // A layout of a single block keeps its value when nothing matches.
  ASSERT_EQ(Install(singleRef, 1), 1);
  LABELSTOCKSTR three = Load(threeRef);
  int32_t single[LAYOUT_MAX_BLOCKS] = {5};
  stkMatchBlocks(set_, 1, &three, single, nullptr);
  EXPECT_EQ(single[0], 5);
  EXPECT_EQ(stkMatchBlocks(set_, 7, &three, single, nullptr), 0);
  stkFreeStock(&three);
}

// Several blocks of one type on a stock with several parts of that type:
// each block takes a part no other block has (the user's choices are
// taken first), so that a stock given to its own layout again leaves
// every block on its own part. Only when the type has fewer parts than
// blocks do the extra blocks share the type's first part.
TEST_F(BlockStocks, BlocksOfOneTypeTakeDifferentParts) {
  struct Case {
    const char* what;
    std::vector<const char*> blocks;  // the layout's block types, from its stock
    std::vector<const char*> parts;   // the new stock's part types
    std::vector<int32_t> values;      // in: 1 match by type, ~n the user's part n
    std::vector<int32_t> expected;    // 1-based parts, 0 dropped
  } cases[] = {
      {"the same two-disc sheet", {"Disc", "Disc"}, {"Disc", "Disc"}, {1, 1}, {1, 2}},
      {"unmarked blocks are matched too", {"Disc", "Disc"}, {"Disc", "Disc"}, {0, 1}, {1, 2}},
      {"parts of the type among others", {"Disc", "Disc"}, {"Insert", "Disc", "Spine", "Disc"}, {1, 1}, {2, 4}},
      {"blocks of the type among others", {"Spine", "Disc", "Insert", "Disc"}, {"Disc", "Spine", "Disc"},
       {1, 1, 1, 1}, {2, 1, 0, 3}},
      {"more blocks than parts of the type", {"Disc", "Disc", "Disc"}, {"Disc", "Disc"}, {1, 1, 1}, {1, 2, 1}},
      {"one part for two blocks", {"Disc", "Disc"}, {"Disc", "Spine"}, {1, 1}, {1, 1}},
      {"the user's part is not matched to another block", {"Disc", "Disc"}, {"Disc", "Disc"}, {1, ~0}, {2, 1}},
      {"the user may put two blocks on one part", {"Disc", "Disc"}, {"Disc", "Disc"}, {~1, ~1}, {2, 2}},
      {"whole and base names share the parts", {"Disc-Front", "Disc"}, {"Disc", "Disc-Front"}, {1, 1}, {1, 2}},
      {"an earlier base-name match wins", {"Disc-Front", "Disc-Back"}, {"Disc-Back", "Disc-Front"}, {1, 1}, {1, 2}},
      {"case is not looked at", {"DISC", "disc"}, {"Disc", "dIsC"}, {1, 1}, {1, 2}},
  };
  struct Stocks {
    std::u16string layout, next;
  };
  std::vector<Stocks> refs;
  int32_t id = 7400;
  auto text = [](const char* name, const std::vector<const char*>& types) {
    std::string t = std::string("\nstock ") + name + "\n  page 10000 14000\n";
    for (size_t k = 0; k < types.size(); ++k)
      t += "part P" + std::to_string(k) + "\n  type " + types[k] + "\n  size 1000 1000\n";
    return t;
  };
  for (const Case& c : cases) {
    const std::u16string layout = Save(text("Layout", c.blocks), id++);
    refs.push_back({layout, Save(text("Next", c.parts), id++)});
  }
  Scan();
  for (size_t n = 0; n < std::size(cases); ++n) {
    const Case& c = cases[n];
    SCOPED_TRACE(c.what);
    if (set_) stkFreeLayoutSet(set_);
    set_ = nullptr;
    ASSERT_EQ(Install(refs[n].layout, 0), 1);
    ASSERT_EQ(stkBlockCount(set_, 0), static_cast<int32_t>(c.blocks.size()));
    LABELSTOCKSTR next = Load(refs[n].next);
    int32_t values[LAYOUT_MAX_BLOCKS] = {};
    std::copy(c.values.begin(), c.values.end(), values);
    stkMatchBlocks(set_, 0, &next, values, nullptr);
    EXPECT_EQ(std::vector<int32_t>(values, values + c.blocks.size()), c.expected);
    stkFreeStock(&next);
  }
}

// A complement that has no 1-based number (the most negative value) and
// one beyond the stock's parts name no part, and neither takes a part
// from a block matched by type.
TEST_F(BlockStocks, ChoicesOutsideTheStockTakeNoPart) {
  const std::u16string two = Save("\nstock Two\n  page 10000 14000\npart A\n  type Disc\n  size 1000 1000\n"
                                  "part B\n  type Disc\n  size 1000 1000\npart C\n  type Disc\n  size 1000 1000\n",
                                  7490);
  Scan();
  ASSERT_EQ(Install(two, 0), 1);
  LABELSTOCKSTR stock = Load(two);
  int32_t values[LAYOUT_MAX_BLOCKS] = {1, INT32_MIN, ~7};
  stkMatchBlocks(set_, 0, &stock, values, nullptr);
  EXPECT_EQ(values[0], 1);
  EXPECT_EQ(values[1], 0);
  EXPECT_EQ(values[2], 8) << "left for the caller to drop as beyond the stock";
  stkFreeStock(&stock);
}

TEST_F(BlockStocks, AttributesAndThePrintEngineComeFromTheBlocksStock) {
  const std::u16string layoutRef = Save(R"(
stock Layout stock
  page 10000 14000
  attribute CustomPrintDLL = FlashCDPrint
  attribute Colour = blue
part Disc
  type CD
  size 1000 1000
part Spine
  type Spine
  size 200 1000
)", 7301);
  const std::u16string etch = Save(R"(
stock Etched
  page 10000 14000
  attribute CustomPrintDLL = etchcdprint
part Disc
  type CD
  size 1000 1000
)", 7302);
  const std::u16string plain = Save(R"(
stock Plain
  page 10000 14000
  attribute CustomPrintDLL = other
part Disc
  type CD
  size 1000 1000
)", 7303);
  Scan();
  ASSERT_EQ(Install(layoutRef, 0), 1);
  struct Case {
    int32_t block;
    const char16_t* ownStock;
    int32_t engine;
  } cases[] = {{0, u"", 2}, {1, etch.c_str(), 1}, {1, plain.c_str(), 0}};
  for (const Case& c : cases) {
    gxCopyString(set_->blocks[0][c.block].stockRef, c.ownStock, BLOCK_REF_CHARS);
    EXPECT_EQ(stkBlockPrintEngine(set_, 0, c.block), c.engine) << c.block;
  }
  GXCHAR* colour = stkBlockAttribute(set_, 0, 0, u"colour", u"none");
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(std::u16string(colour), u"blue");
  vmFree(colour);
  GXCHAR* missing = stkBlockAttribute(set_, 0, 0, u"Size", u"none");
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(std::u16string(missing), u"none");
  vmFree(missing);
  // Without a layout set: the default; a stock that does not load: null.
  GXCHAR* def = stkBlockAttribute(nullptr, 0, 0, u"CustomPrintDLL", u"x");
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(std::u16string(def), u"x");
  vmFree(def);
  gxCopyString(set_->blocks[0][1].stockRef, u"#7399,0", BLOCK_REF_CHARS);
  EXPECT_EQ(stkBlockAttribute(set_, 0, 1, u"CustomPrintDLL", u"x"), nullptr);
  EXPECT_EQ(stkBlockPrintEngine(set_, 0, 1), 0);
}

// The menus ask for the block's engine each time one opens; the answer
// follows the stock files when they are read again.
TEST_F(BlockStocks, ThePrintEngineFollowsTheStockFilesReadAgain) {
  const char* text = R"(
stock Engine
  page 10000 14000
  attribute CustomPrintDLL = %s
part Disc
  type CD
  size 1000 1000
)";
  auto stock = [&](const char* engine) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, text, engine);
    return Save(buffer, 7311);
  };
  const std::u16string ref = stock("etchcdprint");
  Scan();
  ASSERT_EQ(Install(ref, 0), 1);
  EXPECT_EQ(stkBlockPrintEngine(set_, 0, 0), 1);
  EXPECT_EQ(stkBlockPrintEngine(set_, 0, 0), 1) << "asked again";
  folder_ = kvtest::NewTempDir();
  ASSERT_EQ(stock("flashcdprint"), ref);
  Scan();
  EXPECT_EQ(stkBlockPrintEngine(set_, 0, 0), 2);
}

// The print type the menus ask for each time one opens: the block's own
// stock's, else the layout's; kept for a catalogue stock only until the
// stock files are read again; cut to the caller's buffer.
TEST_F(BlockStocks, ThePrintTypeFollowsTheBlocksStockAndTheStockFilesReadAgain) {
  auto stock = [&](const char* type, int32_t number) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, R"(
stock Typed
  page 10000 14000
  %s
part Disc
  type CD
  size 1000 1000
)", type);
    return Save(buffer, number);
  };
  const std::u16string bitmap = stock("attribute CustomPrintType = USE_BITMAP", 7321);
  const std::u16string none = stock("attribute Colour = blue", 7322);
  Scan();
  ASSERT_EQ(Install(bitmap, 0), 1);
  struct Case {
    const char* what;
    int32_t block;
    const char16_t* ownStock;
    int32_t size;
    int32_t found;
    const char16_t* type;
  } cases[] = {
      {"the layout's stock", 0, u"", 64, 1, u"USE_BITMAP"},
      {"asked again", 0, u"", 64, 1, u"USE_BITMAP"},
      {"cut to the buffer", 0, u"", 4, 1, u"USE"},
      {"a block's own stock without the attribute", 1, none.c_str(), 64, 0, u""},
      {"a stock that does not load", 1, u"#7399,0", 64, 0, u""},
      {"the other block still the layout's", 0, u"", 64, 1, u"USE_BITMAP"},
      {"no room at all", 0, u"", 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gxCopyString(set_->blocks[0][c.block].stockRef, c.ownStock, BLOCK_REF_CHARS);
    GXCHAR out[64] = u"stale";
    EXPECT_EQ(stkBlockPrintType(set_, 0, c.block, c.size ? out : nullptr, c.size), c.found);
    if (c.type) {
      EXPECT_EQ(std::u16string(out), c.type);
    }
  }
  EXPECT_EQ(stkBlockPrintType(nullptr, 0, 0, nullptr, 64), 0);
  // The menus' commands an add-on stock turns off follow the same answer.
  DOCUMENTSTR document{};
  document.layoutSet = set_;
  VIEWSTR view{};
  view.document = &document;
  gxCopyString(set_->blocks[0][1].stockRef, none.c_str(), BLOCK_REF_CHARS);
  for (int32_t block : {0, 1}) {
    view.block = block;
    EXPECT_EQ(prnAddOnDisabledCommands(&view), block == 0 ? 29 : 0) << block;
  }
  view.block = 0;
  // The same catalogue number read again with another type.
  folder_ = kvtest::NewTempDir();
  ASSERT_EQ(stock("attribute CustomPrintType = USE_BITMAP_V5", 7321), bitmap);
  Scan();
  GXCHAR out[64] = {};
  EXPECT_EQ(stkBlockPrintType(set_, 0, 0, out, 64), 1);
  EXPECT_EQ(std::u16string(out), u"USE_BITMAP_V5");
  EXPECT_EQ(prnAddOnDisabledCommands(&view), 29);
  folder_ = kvtest::NewTempDir();
  ASSERT_EQ(stock("attribute CustomPrintType = USE_PRINTER", 7321), bitmap);
  Scan();
  EXPECT_EQ(prnAddOnDisabledCommands(&view), 0);
}

TEST_F(BlockStocks, OffsetsOfABlockWithItsOwnStockUseThePartThatServesIt) {
  const std::u16string layoutRef = Save(R"(
stock Layout stock
  page 10000 14000
part Disc
  type CD
  origin 1000 1000
  size 1000 1000
part Spine
  type Spine
  origin 3000 1000
  size 200 1000
)", 7401);
  // The block's own stock has its spine (second part) 40 units over the
  // top edge; its first part is inside.
  const std::u16string own = Save(R"(
stock Own
  page 10000 14000
part Disc
  type CD
  origin 1000 1000
  size 1000 1000
part Spine
  type Spine
  origin 3000 60
  size 200 1000
)", 7402);
  Scan();
  ASSERT_EQ(Install(layoutRef, 0), 1);
  const RECT insets{100, 100, 100, 100};
  RECT out{1, 1, 1, 1};
  EXPECT_EQ(stkBlockOffsetRect(set_, 1, 0, &insets, &out), 1);
  EXPECT_EQ(out.left, 0);
  EXPECT_EQ(out.top, 0);
  gxCopyString(set_->blocks[0][1].stockRef, own.c_str(), BLOCK_REF_CHARS);
  EXPECT_EQ(stkBlockOffsetRect(set_, 1, 0, &insets, &out), 1);
  EXPECT_EQ(out.top, -40);
  EXPECT_EQ(out.left, 0);
  // Blocks and layouts outside the set measure nothing.
  EXPECT_EQ(stkBlockOffsetRect(set_, 2, 0, &insets, &out), 0);
  EXPECT_EQ(stkBlockOffsetRect(set_, 0, 3, &insets, &out), 0);
  EXPECT_EQ(out.top, 0);
}

TEST(JobStockArt, WithoutAnOwnStockThereIsNoArtworkOrOffset) {
  EXPECT_EQ(stkJobBlockArt(nullptr, 0), nullptr);
  EXPECT_EQ(stkJobSheetArt(nullptr), nullptr);
  const RECT insets{1, 1, 1, 1};
  RECT out{5, 5, 5, 5};
  EXPECT_EQ(stkJobPartOffsets(nullptr, 0, &insets, &out), 0);
  EXPECT_EQ(out.left, 0);
  EXPECT_EQ(out.bottom, 0);
}

}  // namespace
