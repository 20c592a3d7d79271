// The job stock a print runs on: the block-to-part map, the export-image
// settings a stock carries and the custom print parameters an engine is
// told, from stocks built for the test.
#include <gtest/gtest.h>

#include <string>

#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "printing/printdialog.h"
#include "printing/printjob.h"
#include "stockbuild.h"
#include "doc/document.h"
#include "gxmemman/pool.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"

extern const GXRESTABLE gxres_kvl;

namespace {

std::u16string U(const std::string& s) { return kvos::ToUtf16(s); }

// Stocks saved into a scanned folder, each named by its catalogue id.
class JobStock : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    folder_ = kvtest::NewTempDir();
  }
  void TearDown() override {
    prnReleaseJobStock(&job_.settings);
    stkResetStockFilesForTest();
  }
  // Builds the stock (its text without an id line) as id and makes it the
  // job stock, block b on part b.
  void Use(const std::string& text, int32_t id) {
    std::string withId = text;
    withId.insert(withId.find("  page"), "  id " + std::to_string(id) + "\n");
    stockbuild::Description d;
    std::string error;
    ASSERT_TRUE(stockbuild::Parse(withId, &d, &error)) << error;
    std::vector<uint8_t> bytes;
    stockbuild::Layout layout;
    ASSERT_TRUE(stockbuild::Write(d, &bytes, &error, &layout)) << error;
    ASSERT_TRUE(kvtest::WriteFile(folder_ + "/s" + std::to_string(id) + ".dbx", std::string(bytes.begin(), bytes.end())));
    stkResetStockFilesForTest();
    ASSERT_EQ(stkScanStockFolder(U(folder_ + "/").c_str()), 1);
    int32_t map[PRN_MAX_BLOCKS];
    for (int32_t b = 0; b < PRN_MAX_BLOCKS; ++b) map[b] = ~b;
    const std::u16string ref = u"#" + U(std::to_string(id)) + u",0";
    ASSERT_EQ(prnSetJobStock(&job_.settings, nullptr, 0, ref.c_str(), map), 1);
  }
  std::string Params() {
    GXCHAR text[2048];
    EXPECT_EQ(prnCustomPrintParams(&job_, text, 2048), 1);
    return kvos::ToUtf8(text);
  }
  std::string folder_;
  PRINTJOBSTR job_{};
};

std::string Stock(const std::string& attribute, bool colour = true) {
  std::string s =
      "stock Params\n"
      "  page 12000 15000\n";
  if (!attribute.empty()) s += "  attribute " + attribute + "\n";
  s += "part Disc\n"
       "  type CD\n"
       "  origin 300 400\n"
       "  size 1000 800\n"
       "  margin 50 60\n"
       "  hole 100 20\n";
  if (colour) s += "  colour 1 42 3\n";
  s += "part Spine\n  type Spine\n  origin 5000 400\n  size 200 800\n";
  return s;
}

// The lines after the dbx line, for a stock with the geometry above.
const std::string kRest =
    "<centerhole><size>100</size><bleed>20</bleed></centerhole>\n"
    "<design><offset><x>300</x><y>400</y></offset><size><width>1000</width><height>800</height></size>"
    "<bsize><width>1100</width><height>920</height></bsize></design>\n"
    "<page><size><width>12000</width><height>15000</height></size></page>\n";

TEST_F(JobStock, CustomParametersFollowTheFixedTemplate) {
  struct Case {
    const char* attribute;
    const char* dbx;
  };
  const Case cases[] = {
      {"CustomPrintParams = [Disc:Glossy]", "<devmode><type>Disc</type><setting>Glossy</setting></devmode>"},
      {"CustomPrintParams = <120x80>", "<size><width>120</width><height>80</height></size>"},
      // An upper-case X is no size form: empty content.
      {"CustomPrintParams = <120X80>", ""},
      {"CustomPrintParams = [Disc]", ""},
      {"CustomPrintParams = <abcxdef>", "<size><width>0</width><height>0</height></size>"},
      {"CustomPrintParams = Printable", "<sdtype>Printable</sdtype>"},
      {"CustomPrintParamsXML = <a>1</a>", "<a>1</a>"},
      {"", ""},
  };
  int32_t id = 7300;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attribute);
    Use(Stock(c.attribute), id++);
    EXPECT_EQ(Params(), std::string("<xml>\n<dbx>") + c.dbx + "</dbx>\n" + kRest + "<color>12a03</color>\n</xml>");
  }
}

TEST_F(JobStock, WithoutAColourKeyTheCloseFollowsThePageLine) {
  Use(Stock("CustomPrintParams = CDR", false), 7320);
  EXPECT_EQ(Params(), "<xml>\n<dbx><sdtype>CDR</sdtype></dbx>\n" + kRest + "</xml>");
  // A short buffer is cut, never overrun.
  GXCHAR small[8];
  prnCustomPrintParams(&job_, small, 8);
  EXPECT_EQ(kvos::ToUtf8(small), "<xml>\n<");
}

TEST_F(JobStock, BlocksMapToPartsAndBack) {
  Use(Stock(""), 7330);
  int32_t index = 1;
  EXPECT_EQ(prnMapBlockToPart(&job_.settings, &index), 1);
  EXPECT_EQ(index, 1);
  index = 2;  // the stock has two parts
  EXPECT_EQ(prnMapBlockToPart(&job_.settings, &index), 1);
  EXPECT_EQ(index, -1);
  index = 1;
  EXPECT_EQ(prnMapPartToBlock(&job_.settings, 2, &index), 1);
  EXPECT_EQ(index, 1);
  index = 1;
  EXPECT_EQ(prnMapPartToBlock(&job_.settings, 1, &index), 0);  // no block of one prints on part 2

  // Without a job stock every block maps to itself.
  prnReleaseJobStock(&job_.settings);
  index = 4;
  EXPECT_EQ(prnMapBlockToPart(&job_.settings, &index), 0);
  EXPECT_EQ(index, 4);
  EXPECT_EQ(prnMapPartToBlock(&job_.settings, 25, &index), 1);
  EXPECT_EQ(index, 4);
  // A reference that names no stock leaves no job stock.
  EXPECT_EQ(prnSetJobStock(&job_.settings, nullptr, 0, u"#999999,0", nullptr), 0);
  EXPECT_EQ(prnJobStock(&job_.settings), nullptr);
}

// A layout that names no stock prints on its own geometry: the job stock
// made from it places every label of every block where the layout does,
// with the same extents, holes, sheet, sides and feed. The layout is
// installed from a stock of grids, margins, offsets, a turned part, a
// chained grid and two sides, and then loses its stock reference.
TEST_F(JobStock, ALayoutWithoutAStockPrintsOnItsOwnGeometry) {
  Use("stock Own\n  page 12000 15000\n  sides 2\n  landscape\n"
      "part Disc\n  type CD\n  grid 2 3\n  origin 300 400\n  step 1200 900\n  size 1000 800\n"
      "  margin 50 60\n  offset 7 9\n  hole 100 20\n  disc\n"
      "  chain\n  grid 1 2\n  origin 6000 400\n  step 0 1000\n"
      "part Spine\n  type Spine\n  origin 9000 400\n  size 200 800\n  rotate90\n  colour 10 20 30\n",
      7390);
  prnReleaseJobStock(&job_.settings);
  DOCUMENTSTR doc{};
  for (auto& pool : doc.pools) pool = vpCreatePool(0, 0, 4096, 1024, 1);
  LAYOUTSETSTR* set = stkNewLayoutSet(nullptr, &doc, 0);
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(stkApplyStockRef(nullptr, set, u"#7390,0", 0, 0), 1);
  set->layouts[0].stockRef[0] = 0;
  for (int32_t b = 0; set->blocks[0] && b < LAYOUT_MAX_BLOCKS; ++b) set->blocks[0][b].stockRef[0] = 0;
  job_.layoutSet = set;
  job_.settings.layoutSet = set;
  job_.settings.layoutIndex = 0;
  ASSERT_EQ(prnSetJobStockFromLayout(&job_.settings, set, 0), 1);
  EXPECT_EQ(job_.settings.jobStock.file, nullptr);
  SIZE want{}, got{};
  stkLayoutPageSize(set, &want, 0x4, 0);
  stkJobSheetSize(&job_, &got);
  EXPECT_EQ(got.cx, want.cx);
  EXPECT_EQ(got.cy, want.cy);
  EXPECT_EQ(stkJobSides(&job_), stkLayoutSides(set, 0));
  EXPECT_EQ(stkJobLandscape(&job_), stkLayoutLandscape(set, 0));
  const int32_t blocks = stkBlockCount(set, 0);
  ASSERT_EQ(blocks, 2);
  for (int32_t b = 0; b < blocks; ++b) {
    SCOPED_TRACE("block " + std::to_string(b));
    const int32_t labels = stkBlockLabelCount(set, b, 0);
    EXPECT_EQ(stkJobBlockLabelCount(&job_, b), labels);
    for (uint32_t options : {0x1u, 0x2u, 0x4u, 0x8u, 0x10u}) {
      stkBlockExtent(set, b, &want, options, 0);
      stkJobBlockExtent(&job_, b, &got, options);
      EXPECT_EQ(got.cx, want.cx) << options;
      EXPECT_EQ(got.cy, want.cy) << options;
    }
    int32_t holeWant = -1, bleedWant = -1, holeGot = -1, bleedGot = -1;
    stkBlockCentreHole(set, b, 0, &holeWant, &bleedWant);
    stkJobCentreHole(&job_, b, &holeGot, &bleedGot);
    EXPECT_EQ(holeGot, holeWant);
    EXPECT_EQ(bleedGot, bleedWant);
    for (int32_t n = 0; n < labels; ++n)
      for (int32_t side = 0; side < 2; ++side) {
        RECT a{}, r{};
        int32_t angleA = -1, angleR = -1;
        ASSERT_TRUE(stkLabelRect(set, b, n, side, 0, &a, &angleA, 0)) << n;
        ASSERT_TRUE(stkJobLabelRect(&job_, b, n, side, 0, &r, &angleR)) << n;
        EXPECT_TRUE(a.left == r.left && a.top == r.top && a.right == r.right && a.bottom == r.bottom)
            << "label " << n << " side " << side << ": " << r.left << " " << r.top << " " << r.right << " "
            << r.bottom << " for " << a.left << " " << a.top << " " << a.right << " " << a.bottom;
        EXPECT_EQ(angleR, angleA) << n;
      }
  }
  prnReleaseJobStock(&job_.settings);
  stkFreeLayoutSet(set);
  for (auto& pool : doc.pools) vpFreePool(pool);
}

TEST(Lengths, UnitsFractionsAndOddText) {
  struct Case {
    const char16_t* text;
    int32_t units;
  };
  const Case cases[] = {
      {u"12.7mm", 600}, {u"1.5cm", 708}, {u"0.5", 600},  {u"2 mm", 94},   {u"2MM", 94},
      {u"2mm;", 2400},  {u"-5mm", 0},    {u"", 0},       {u"abc", 0},     {u"1.2.5", 1500},
      {u"99999999999999999999999", INT32_MAX},
  };
  for (const Case& c : cases) EXPECT_EQ(prnLengthToUnits(c.text, 1200), c.units) << kvos::ToUtf8(c.text);
  EXPECT_EQ(prnLengthToUnits(nullptr, 1200), 0);
}

TEST_F(JobStock, ExportImageSettingsAreReadFromTheStock) {
  struct Case {
    const char* xml;
    int32_t result, type;
    RECT rect;
    SIZE size;
  };
  const Case cases[] = {
      {"<xml><type>jpg</type><position><left>0.5</left><top>1cm</top><width>1</width><height>25.4mm</height>"
       "</position><size><width>300</width><height>200</height></size></xml>",
       1, 8, RECT{600, 472, 1800, 1672}, SIZE{300, 200}},
      {"<xml><type>BMP</type><position><left>0</left><top>0</top><width>1</width><height>1</height></position>"
       "<size><width>10</width><height>10</height></size></xml>",
       1, 15, RECT{0, 0, 1200, 1200}, SIZE{10, 10}},
      // No type: not usable, though the rest is read.
      {"<xml><position><left>0</left><top>0</top><width>1</width><height>1</height></position>"
       "<size><width>10</width><height>10</height></size></xml>",
       0, 0, RECT{0, 0, 1200, 1200}, SIZE{10, 10}},
      {"<xml><type>png</type><size><width>10</width><height>10</height></size></xml>", 0, 15, RECT{}, SIZE{10, 10}},
      {"<xml><type>png</type>", 0, 0, RECT{}, SIZE{}},
  };
  int32_t id = 7340;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    Use(Stock(std::string("PrintExportImage = ") + c.xml), id++);
    int32_t type = -1;
    RECT r{9, 9, 9, 9};
    SIZE s{9, 9};
    EXPECT_EQ(prnReadExportImageXml(&job_, 0, &type, &r, &s), c.result);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(r.left, c.rect.left);
    EXPECT_EQ(r.top, c.rect.top);
    EXPECT_EQ(r.right, c.rect.right);
    EXPECT_EQ(r.bottom, c.rect.bottom);
    EXPECT_EQ(s.cx, c.size.cx);
    EXPECT_EQ(s.cy, c.size.cy);
    // Only the first block carries export settings.
    EXPECT_EQ(prnReadExportImageXml(&job_, 1, &type, &r, &s), 0);
    EXPECT_EQ(type, 0);
  }
}

// Whether the job stock can print on the chosen output: a stock that must
// print through an add-on is refused on the standard printer unless the
// Print dialog shows (then it prints as plain paper), and refused with a
// message on another add-on; a PDF export and a plain-paper print take it.
TEST_F(JobStock, AnAddOnStockPrintsOnlyThroughItsAddOnOrAsPlainPaper) {
  struct Case {
    const char* name;
    std::string attributes;  // stock attribute lines
    int32_t kind;            // output chosen
    const char16_t* addOn;   // add-on chosen with kind 1
    bool window;
    int32_t result, kindAfter;
    bool told;  // the message box was shown
  } cases[] = {
      {"any printer", "", PRN_OUT_PRINTER, u"", false, 1, PRN_OUT_PRINTER, false},
      {"add-on stock, standard printer, no dialog", "CustomPrintType = USE_BITMAP|CustomPrintDLL = flashcd",
       PRN_OUT_PRINTER, u"", false, 0, PRN_OUT_PRINTER, false},
      {"add-on stock, standard printer, dialog", "CustomPrintType = USE_BITMAP|CustomPrintDLL = flashcd",
       PRN_OUT_PRINTER, u"", true, 1, PRN_OUT_PLAIN_PAPER, false},
      {"add-on stock as plain paper", "CustomPrintType = USE_BITMAP|CustomPrintDLL = flashcd", PRN_OUT_PLAIN_PAPER,
       u"", false, 1, PRN_OUT_PLAIN_PAPER, false},
      {"add-on stock exported to PDF", "CustomPrintType = USE_BITMAP|CustomPrintDLL = flashcd", PRN_OUT_PDF, u"",
       false, 1, PRN_OUT_PDF, false},
      {"its own add-on", "CustomPrintType = USE_BITMAP|CustomPrintDLL = flashcd", PRN_OUT_ENGINE, u"FlashCD", true,
       1, PRN_OUT_ENGINE, false},
      {"another add-on", "CustomPrintType = USE_BITMAP|CustomPrintDLL = flashcd", PRN_OUT_ENGINE, u"etchcd", true, 0,
       PRN_OUT_ENGINE, true},
      {"another add-on, no dialog", "CustomPrintType = USE_BITMAP|CustomPrintDLL = flashcd", PRN_OUT_ENGINE,
       u"etchcd", false, 0, PRN_OUT_ENGINE, false},
      {"an add-on named but not required", "CustomPrintType = USE_PRINTER|CustomPrintDLL = flashcd",
       PRN_OUT_PRINTER, u"", false, 1, PRN_OUT_PRINTER, false},
  };
  int32_t id = 700;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = "stock AddOn\n  page 12000 15000\n";
    for (size_t at = 0; !c.attributes.empty() && at != std::string::npos;) {
      const size_t bar = c.attributes.find('|', at);
      text += "  attribute " + c.attributes.substr(at, bar == std::string::npos ? bar : bar - at) + "\n";
      at = bar == std::string::npos ? bar : bar + 1;
    }
    text += "part Disc\n  type CD\n  origin 300 400\n  size 1000 800\n";
    prnReleaseJobStock(&job_.settings);
    Use(text, id++);
    PRINTSETSTR& s = job_.settings;
    s.outputKind = c.kind;
    std::u16string(c.addOn).copy(s.addOnName, 31);
    s.addOnName[std::u16string(c.addOn).size()] = 0;
    gxScriptClear();
    gxScriptAdd("box 0 -> 1");
    EXPECT_EQ(prnCheckStockOutput(c.window ? HWND(uint32_t{7}) : HWND(), &s), c.result);
    EXPECT_EQ(s.outputKind, c.kindAfter);
    EXPECT_EQ(gxScriptPending() == 0, c.told);
  }
  gxScriptClear();
}

}  // namespace
