// More Options of the Print dialog on print settings of a job stock: the
// sides page of a two-sided stock (what OK keeps and what a cancel keeps),
// the options page (label marks, background, print to a file, overflow,
// clip printing), and what a stock takes away (the sides page of a
// one-sided stock, print to a file for an add-on stock).
#include "printing/printoptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "printing/printing.h"
#include "stockbuild.h"
#include "stocks/stocks.h"

extern const GXRESTABLE gxres_kvl;

namespace {

constexpr uint16_t kDefaultFlags =
    PRN_FLAG_BACKGROUND | PRN_FLAG_2_REVERSE | PRN_FLAG_2_LAST | PRN_FLAG_2_INSIDE | PRN_FLAG_2_OUTSIDE;

class MoreOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    ASSERT_TRUE(gxCfgOpen(u"KVMOREOPTIONSTEST"));
    prnProgramPrintFlags(&flags_, &flags2_);
    const std::string folder = kvtest::NewTempDir();
    const char* stocks[] = {
        "stock Twosided\n  id 7601\n  page 210mm 297mm\n  sides 2\n"
        "part Card\n  type Card\n  twosided\n  size 100mm 100mm\n  origin 10mm 10mm\n",
        "stock Onesided\n  id 7602\n  page 210mm 297mm\n"
        "part Card\n  type Card\n  size 100mm 100mm\n  origin 10mm 10mm\n",
        "stock Engine\n  id 7603\n  page 210mm 297mm\n  attribute CustomPrintType = USE_BITMAP\n"
        "  attribute CustomPrintDLL = kvdrivecdprint\n"
        "part Disc\n  type Disc\n  disc\n  size 117mm 117mm\n  origin 46mm 24mm\n  hole 15mm\n",
    };
    int n = 0;
    for (const char* text : stocks) {
      stockbuild::Description d;
      std::string error;
      ASSERT_TRUE(stockbuild::Parse(text, &d, &error)) << error;
      std::vector<uint8_t> bytes;
      stockbuild::Layout layout;
      ASSERT_TRUE(stockbuild::Write(d, &bytes, &error, &layout)) << error;
      ASSERT_TRUE(kvtest::WriteFile(folder + "/s" + std::to_string(n++) + ".dbx", std::string(bytes.begin(), bytes.end())));
    }
    stkResetStockFilesForTest();
    ASSERT_EQ(stkScanStockFolder(kvos::ToUtf16(folder + "/").c_str()), 1);
  }
  void TearDown() override {
    if (s_) prnReleaseJobStock(s_.get());
    stkResetStockFilesForTest();
    prnSetProgramPrintFlags(flags_, flags2_);
    gxCfgClose(0);
    gxScriptClear();
  }
  // Settings on the stock of that id as a print loads them: the program's
  // default print flags, both sides of a two-sided stock.
  PRINTSETSTR* Settings(int32_t id, uint32_t flags2 = PRN_FLAG2_CLIP) {
    if (s_) prnReleaseJobStock(s_.get());
    s_ = std::make_unique<PRINTSETSTR>();
    *s_ = PRINTSETSTR{};
    int32_t map[PRN_MAX_BLOCKS] = {~0};
    const std::u16string ref = u"#" + kvos::ToUtf16(std::to_string(id)) + u",0";
    EXPECT_EQ(prnSetJobStock(s_.get(), nullptr, 0, ref.c_str(), map), 1);
    prnSetProgramPrintFlags(kDefaultFlags, flags2);
    prnLoadPrintFlags(s_.get());
    s_->firstSide = 0;
    s_->endSide = id == 7601 ? 2 : 1;
    return s_.get();
  }
  int32_t Run(const std::string& step) {
    EXPECT_TRUE(gxScriptAdd(("dialog 1211: " + step).c_str()));
    const int32_t ok = prnPrintOptionsDialog(HWND(), nullptr, s_.get());
    EXPECT_EQ(gxScriptPending(), 0u);
    return ok;
  }
  std::unique_ptr<PRINTSETSTR> s_;
  uint16_t flags_ = 0;
  uint32_t flags2_ = 0;
};

TEST_F(MoreOptions, TheSidesPageOfATwoSidedStock) {
  struct Case {
    const char* what;
    const char* step;
    int32_t ok, firstSide, endSide;
    int16_t sideFlags;
    uint16_t sideBits;  // bits 11 to 15 of the print flags afterwards
  } cases[] = {
      {"as loaded", "ok", 1, 0, 2, PRN_SIDE_REVERSE_BACK | PRN_SIDE_ONE_AT_A_TIME,
       PRN_FLAG_2_REVERSE | PRN_FLAG_2_LAST | PRN_FLAG_2_INSIDE | PRN_FLAG_2_OUTSIDE},
      {"the back unticked", "set 7 0; ok", 1, 0, 1, PRN_SIDE_REVERSE_BACK | PRN_SIDE_ONE_AT_A_TIME,
       PRN_FLAG_2_REVERSE | PRN_FLAG_2_LAST | PRN_FLAG_2_OUTSIDE},
      {"the front clicked off", "press 405; ok", 1, 1, 2, PRN_SIDE_REVERSE_BACK | PRN_SIDE_ONE_AT_A_TIME,
       PRN_FLAG_2_REVERSE | PRN_FLAG_2_LAST | PRN_FLAG_2_INSIDE},
      {"reverse off, pause on", "press 401; press 402; ok", 1, 0, 2, PRN_SIDE_TURN_PROMPT | PRN_SIDE_ONE_AT_A_TIME,
       PRN_FLAG_2_PROMPT | PRN_FLAG_2_LAST | PRN_FLAG_2_INSIDE | PRN_FLAG_2_OUTSIDE},
      // Cancelled: the sides ticked and the order flags stay, the flag
      // word's side bits do not.
      {"cancelled", "press 401; set 7 0; cancel", 0, 0, 1, PRN_SIDE_ONE_AT_A_TIME,
       PRN_FLAG_2_REVERSE | PRN_FLAG_2_LAST | PRN_FLAG_2_INSIDE | PRN_FLAG_2_OUTSIDE},
      // No side ticked cannot be confirmed; what was printed before stays.
      {"no side", "set 7 0; set 8 0; ok", 0, 0, 2, PRN_SIDE_REVERSE_BACK | PRN_SIDE_ONE_AT_A_TIME,
       PRN_FLAG_2_REVERSE | PRN_FLAG_2_LAST | PRN_FLAG_2_INSIDE | PRN_FLAG_2_OUTSIDE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PRINTSETSTR* s = Settings(7601);
    EXPECT_EQ(Run(c.step), c.ok);
    EXPECT_EQ(s->firstSide, c.firstSide);
    EXPECT_EQ(s->endSide, c.endSide);
    EXPECT_EQ(s->sideFlags, c.sideFlags);
    EXPECT_EQ(s->printFlags & 0xF800, c.sideBits);
  }
}

TEST_F(MoreOptions, AOneSidedStockOffersNoSidesPage) {
  PRINTSETSTR* s = Settings(7602);
  EXPECT_EQ(Run("set 7 1; set 8 0; ok"), 1);
  EXPECT_EQ(s->firstSide, 0);
  EXPECT_EQ(s->endSide, 1);
  EXPECT_EQ(s->printFlags & 0xF800, kDefaultFlags & 0xF800);
}

TEST_F(MoreOptions, TheOptionsPageSetsTheSettingsAndTheProgramFlags) {
  struct Case {
    const char* what;
    int32_t stock;
    uint32_t flags2;
    const char* step;
    int32_t marks, background, toFile, overflow, clip;
    uint16_t flags;   // bits 9 and 10 of the print flags afterwards
    uint32_t flags2After;  // bits 0, 11, 12 and 17 of the second word
  } cases[] = {
      {"as loaded", 7602, PRN_FLAG2_CLIP, "ok", 0, 1, 0, 0, 1, PRN_FLAG_BACKGROUND, PRN_FLAG2_CLIP},
      {"crop marks", 7602, PRN_FLAG2_CLIP, "set 14 1; set 18 0; ok", PRN_MARKS_CROP, 1, 0, 0, 1,
       PRN_FLAG_BACKGROUND | PRN_FLAG_LABEL_MARKS, PRN_FLAG2_CLIP | PRN_FLAG2_CROP_MARKS},
      {"label outlines", 7602, PRN_FLAG2_CLIP, "press 301; ok", PRN_MARKS_OUTLINES, 1, 0, 0, 1,
       PRN_FLAG_BACKGROUND | PRN_FLAG_LABEL_MARKS, PRN_FLAG2_CLIP},
      {"no background, no clip", 7602, PRN_FLAG2_CLIP, "set 15 0; set 16 0; ok", 0, 0, 0, 0, 0, 0, 0},
      {"to a file, overflow checked", 7602, 0, "set 13 1; set 12 1; ok", 0, 1, 1, 1, 0, PRN_FLAG_BACKGROUND,
       PRN_FLAG2_TO_FILE | PRN_FLAG2_CHECK_OVERFLOW},
      {"cancelled", 7602, PRN_FLAG2_CLIP, "set 14 1; set 13 1; cancel", 0, 1, 0, 0, 1, PRN_FLAG_BACKGROUND,
       PRN_FLAG2_CLIP},
      // Clip printing hidden ("ShowClipToDesign" off): it stays as loaded.
      {"clip hidden", 7602, PRN_FLAG2_HIDE_CLIP, "set 16 1; ok", 0, 1, 0, 0, 0, PRN_FLAG_BACKGROUND, 0},
      // An add-on stock prints through its engine, never into a file.
      {"add-on stock", 7603, 0, "set 13 1; ok", 0, 1, 0, 0, 0, PRN_FLAG_BACKGROUND, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PRINTSETSTR* s = Settings(c.stock, c.flags2);
    const int32_t ok = Run(c.step);
    EXPECT_EQ(s->labelMarks, c.marks);
    EXPECT_EQ(s->printBackgrounds, c.background);
    EXPECT_EQ(s->printToFile, c.toFile);
    EXPECT_EQ(s->checkOverflow, c.overflow);
    EXPECT_EQ(s->clipPrinting, c.clip);
    EXPECT_EQ(s->printFlags & (PRN_FLAG_BACKGROUND | PRN_FLAG_LABEL_MARKS), c.flags);
    const uint32_t bits = PRN_FLAG2_CLIP | PRN_FLAG2_TO_FILE | PRN_FLAG2_CHECK_OVERFLOW | PRN_FLAG2_CROP_MARKS;
    EXPECT_EQ(s->printFlags2 & bits, c.flags2After);
    // Confirmed, the program keeps the choices for the next print.
    uint16_t flags = 0;
    uint32_t flags2 = 0;
    prnProgramPrintFlags(&flags, &flags2);
    if (ok) {
      EXPECT_EQ(flags, s->printFlags);
      EXPECT_EQ(flags2, s->printFlags2);
    } else {
      EXPECT_EQ(flags, kDefaultFlags);
    }
  }
}

}  // namespace
