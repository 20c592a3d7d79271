// More Options of the Print dialog on print settings of a job stock: the
// sides page of a two-sided stock (what OK keeps and what a cancel keeps),
// the options page (label marks, background, print to a file, overflow,
// clip printing), and what a stock takes away (the sides page of a
// one-sided stock, print to a file for an add-on stock).
#include "printing/printoptions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "data/merge.h"
#include "data/mergefields.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"

#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "printing/printdialog.h"
#include "printing/printing.h"
#include "printing/printmanager.h"
#include "printing/preview.h"
#include "stockbuild.h"
#include "stocks/layoutgeom.h"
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

// The sides a print starts with, whatever the last print kept (here:
// neither side): every side of the job's stock, both sides ticked, less a
// side the current block's card leaves unused, and no back for a card that
// is not two-sided or a layout without back designs.
TEST_F(MoreOptions, APrintStartsWithTheSidesItsCardPrints) {
  constexpr uint16_t kUsed = GEO_TWO_SIDED | GEO_FRONT_USED | GEO_BACK_USED;
  struct Case {
    const char* what;
    int32_t stock;
    uint16_t geometry;  // the block's side flags (0x10, 0x20, 0x40)
    uint32_t layoutSides;
    int32_t firstSide, endSide;
    uint16_t sideBits;  // bits 14 and 15 afterwards
  } cases[] = {
      {"both sides used", 7601, kUsed, 2, 0, 2, PRN_FLAG_2_INSIDE | PRN_FLAG_2_OUTSIDE},
      {"the front unused", 7601, GEO_TWO_SIDED | GEO_BACK_USED, 2, 1, 2, PRN_FLAG_2_INSIDE},
      {"the back unused", 7601, GEO_TWO_SIDED | GEO_FRONT_USED, 2, 0, 1, PRN_FLAG_2_OUTSIDE},
      {"a layout without backs", 7601, kUsed, 1, 0, 1, PRN_FLAG_2_OUTSIDE},
      {"a one-sided card", 7602, 0, 2, 0, 1, PRN_FLAG_2_OUTSIDE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DOCUMENTSTR doc{};
    for (auto& pool : doc.pools) pool = vpCreatePool(0, 0, 4096, 1024, 1);
    LAYOUTSETSTR* set = stkNewLayoutSet(nullptr, &doc, 0);
    ASSERT_TRUE(set);
    const std::u16string ref = u"#" + kvos::ToUtf16(std::to_string(c.stock)) + u",0";
    ASSERT_EQ(stkApplyStockRef(nullptr, set, ref.c_str(), 0, 0), 1);
    BLOCKDEFSTR* block = stkBlockDef(set, 0, 0);
    ASSERT_TRUE(block);
    for (LABELPARTSTR& g : block->geometry) g.flags = static_cast<uint16_t>((g.flags & ~kUsed) | c.geometry);
    for (SHEETLAYOUTSTR& sheet : set->layouts[0].sheet) sheet.sides = c.layoutSides;
    VIEWSTR view{};
    view.document = &doc;
    PRINTSETSTR* s = Settings(c.stock);
    s->layoutSet = set;
    s->view = &view;
    s->layoutIndex = 0;
    s->printFlags = static_cast<uint16_t>(s->printFlags & ~(PRN_FLAG_2_INSIDE | PRN_FLAG_2_OUTSIDE));
    s->firstSide = s->endSide = 0;
    prnLoadPrintOptions(s, &doc);
    EXPECT_EQ(s->firstSide, c.firstSide);
    EXPECT_EQ(s->endSide, c.endSide);
    EXPECT_EQ(s->printFlags & (PRN_FLAG_2_INSIDE | PRN_FLAG_2_OUTSIDE), c.sideBits);
    // The Sides page shows what the print will do.
    if (c.stock == 7601) {
      ASSERT_TRUE(gxScriptAdd("dialog 1211: ok"));
      EXPECT_EQ(prnPrintOptionsDialog(HWND(), &view, s), 1);
      EXPECT_EQ(s->firstSide, c.firstSide);
      EXPECT_EQ(s->endSide, c.endSide);
    }
    s->layoutSet = nullptr;
    s->view = nullptr;
    stkFreeLayoutSet(set);
    for (auto& pool : doc.pools) vpFreePool(pool);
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

// The record range typed on the merge page, against a few lines that say
// what it must do: a range of data records (counted from 1, the line of
// field names never among them) that ends within the source is taken at
// once and kept by OK; anything else is refused at OK with message 2152,
// and a cancel then keeps what was taken while typing. Fixed seeds and a
// fresh one printed for each run.
TEST_F(MoreOptions, TypedRecordRangesAgreeWithAModel) {
  const std::string folder = kvtest::NewTempDir("recordrange");
  const uint32_t fresh = std::random_device{}();
  std::printf("record range model: fresh seed %u\n", fresh);
  for (const uint32_t seed : {1u, 2u, 63u, fresh}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (int round = 0; round < 60; ++round) {
      const int32_t records = 1 + static_cast<int32_t>(random() % 6);  // lines of the file
      const bool names = random() % 2 == 0;                           // the first line names the fields
      const int32_t base = names ? 2 : 1, data = records - base + 1;
      const int64_t a = static_cast<int64_t>(random() % (records + 4)) - 1;
      const int64_t b = static_cast<int64_t>(random() % (records + 4)) - 1;
      SCOPED_TRACE("lines " + std::to_string(records) + (names ? " with names" : "") + ", typed " +
                   std::to_string(a) + " to " + std::to_string(b));
      std::string text;
      for (int32_t r = 1; r <= records; ++r) text += "r" + std::to_string(r) + "\r\n";
      const std::string csv = folder + "/m" + std::to_string(round) + ".csv";
      ASSERT_TRUE(kvtest::WriteFile(csv, text));
      const std::u16string path = kvos::ToUtf16(csv);
      auto doc = std::make_unique<DOCUMENTSTR>();
      doc->mergeSourceName = const_cast<char16_t*>(path.c_str());
      doc->mergeDriver = MRG_DRIVER_TEXT;
      doc->flags = names ? MRG_FLAG_FIRST_NAMES : 0;
      VIEWSTR view{};
      view.document = doc.get();
      PRINTSETSTR* s = Settings(7602);
      prnLoadMergeRecords(s, doc.get());
      ASSERT_EQ(s->mergeMode, data > 0 ? 1 : 0);

      // The model: a typed range is taken when it is one of data records.
      int64_t first = base, last = records;  // every record, as loaded
      auto take = [&](int64_t f, int64_t l) {
        if (f < 1 || l < f || l > data) return false;
        first = base + f - 1;
        last = base + l - 1;
        return true;
      };
      take(a, data);  // the first typed, the last as the page shows it
      const bool valid = take(a, b);

      ASSERT_TRUE(gxScriptAdd(("dialog 1211: press 203; set 4 " + std::to_string(a) + "; set 5 " +
                               std::to_string(b) + "; ok")
                                  .c_str()));
      if (!valid) {
        ASSERT_TRUE(gxScriptAdd("box 2152 -> 1"));
        ASSERT_TRUE(gxScriptAdd("dialog 1211: cancel"));
      }
      EXPECT_EQ(prnPrintOptionsDialog(HWND(), &view, s), valid ? 1 : 0);
      EXPECT_EQ(gxScriptPending(), 0u);
      EXPECT_EQ(gxScriptUnscripted(), 0);
      EXPECT_EQ(s->mergeMode, 2);
      EXPECT_EQ(s->firstMergeRecord, first);
      EXPECT_EQ(s->lastMergeRecord, last);
      EXPECT_EQ(s->mergeRecords, last - first + 1);
      EXPECT_GE(s->firstMergeRecord, base) << "the line of field names is no record";
      gxScriptClear();
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// The merge page's choices (no merge, all records, the selected records,
// the select-records dialog, attaching another merge file) as the
// settings, the document's stored selection and the Print dialog's
// counting take them. A source of five lines, the first holding the field
// names: records 2 to 5 print. The print asked for 3 copies; 7 labels on
// 4 sheets were entered before, so a count that starts again shows.
TEST_F(MoreOptions, TheMergeChoicesReachTheSettingsAndTheCounting) {
  const std::string folder = kvtest::NewTempDir("mergechoices");
  const std::string people = folder + "/people.csv", other = folder + "/other.csv";
  ASSERT_TRUE(kvtest::WriteFile(people, "Name\r\nAnn\r\nBob\r\nCid\r\nDee\r\n"));
  ASSERT_TRUE(kvtest::WriteFile(other, "Name\r\nEve\r\nFay\r\n"));
  const std::string attachOther = "dialog 2115: set 2 1; text 0 " + other + "; ok";
  struct Case {
    const char* what;
    bool stored;       // the document holds a stored selection of records 1 and 3
    bool chosenNone;   // an earlier run chose no merge
    std::vector<std::string> script;  // the page's step first, then the dialogs it opens
    int32_t ok, mergeMode, first, last, mergeRecords, inSource, base;
    int32_t storedAfter;  // records in the stored selection afterwards
    int32_t quantityMode;  // the Print dialog's counting: 2 merge sets, 0 labels
  } cases[] = {
      // 201: the stored selection and the source's go; nothing is merged.
      {"201 no merge", true, false, {"dialog 1211: press 201; ok"}, 1, 0, -1, -1, 0, 5, 2, 0, 0},
      // 202: every data record, the stored selection cleared.
      {"202 all records", true, false, {"dialog 1211: press 202; ok"}, 1, 1, 2, 5, 4, 5, 2, 0, 2},
      // 204: the stored records; first 1, last the records they yield.
      {"204 the selected records", true, true, {"dialog 1211: press 204; ok"}, 1, 3, 1, 2, 2, 5, 2, 2, 2},
      // 208: the records ticked in the selection dialog become the stored
      // ones and are printed.
      {"208 records selected in the dialog", false, true,
       {"dialog 1211: press 204; press 208; ok", "dialog 2215: set 0 0; set 1 1; set 2 1; set 3 1; ok"}, 1, 3, 1, 3,
       3, 5, 2, -1, 2},
      // 208 is off unless the selected records are chosen: no dialog.
      {"208 while all records are chosen", false, false, {"dialog 1211: press 208; ok"}, 1, 1, 2, 5, 4, 5, 2, 0, 2},
      // 209: the new file's records, all of them, the first naming fields.
      {"209 another merge file", false, true, {"dialog 1211: press 209; ok", attachOther}, 1, 1, 2, 3, 2, 3, 2, 0,
       2},
      // 209 detaching the source: merging is switched off.
      {"209 the source detached", false, false, {"dialog 1211: press 209; ok", "dialog 2115: set 3 1; ok"}, 1, 0, -1,
       -1, 0, -1, -1, 0, 0},
      // A choice applies at once: a cancel keeps it.
      {"202 then cancelled", true, false, {"dialog 1211: press 202; cancel"}, 0, 1, 2, 5, 4, 5, 2, 0, 2},
      // A typed range applies at once too, over the stored selection that
      // only OK clears.
      {"203 typed then cancelled", true, false, {"dialog 1211: press 203; set 4 2; set 5 3; cancel"}, 0, 2, 3, 4, 2,
       5, 2, 2, 2},
      // 203 over the stored selection without typing: the range the page
      // shows, every data record (not the selection's positions 1 and 2
      // taken as records).
      {"203 untyped then cancelled", true, false, {"dialog 1211: press 203; cancel"}, 0, 2, 2, 5, 4, 5, 2, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto doc = std::make_unique<DOCUMENTSTR>();
    doc->pools[0] = vpCreatePool(0, 0, 4096, 1024, 1);
    doc->pools[DOCPOOL_MAIN] = doc->pools[DOCPOOL_SMALL] = doc->pools[0];
    const std::u16string path = kvos::ToUtf16(people);
    doc->mergeSourceName = gxCloneString(doc->pools[DOCPOOL_MAIN], path.c_str());
    doc->mergeDriver = MRG_DRIVER_TEXT;
    doc->flags = MRG_FLAG_FIRST_NAMES;
    if (c.stored) {
      doc->selectionList = static_cast<int32_t*>(vpAlloc(doc->pools[0], 2 * sizeof(int32_t)));
      doc->selectionList[0] = 1;
      doc->selectionList[1] = 3;
      doc->selectionCount = 2;
      doc->selectOnlyListed = 1;
    }
    VIEWSTR view{};
    view.document = doc.get();
    PRINTSETSTR* s = Settings(7602);
    s->mergeChoice = c.chosenNone ? PRN_MERGE_CHOSEN_NONE : PRN_MERGE_UNCHOSEN;
    prnLoadMergeRecords(s, doc.get());
    s->requestedCopies = 3;
    s->quantity = 7;
    s->sheets = 4;
    s->quantityMode = 1;
    for (const std::string& line : c.script) ASSERT_TRUE(gxScriptAdd(line.c_str())) << line;
    EXPECT_EQ(prnPrintOptionsDialog(HWND(), &view, s), c.ok);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(gxScriptUnscripted(), 0);
    EXPECT_EQ(s->mergeMode, c.mergeMode);
    EXPECT_EQ(s->mergeRecords, c.mergeRecords);
    if (c.first >= 0) {
      EXPECT_EQ(s->firstMergeRecord, c.first);
      EXPECT_EQ(s->lastMergeRecord, c.last);
    }
    if (c.inSource >= 0) {
      EXPECT_EQ(s->recordsInSource, c.inSource);
      EXPECT_EQ(s->recordBase, c.base);
    }
    // (-1: a selection is stored, in whichever form the dialog keeps it.)
    if (c.storedAfter >= 0) {
      EXPECT_EQ(doc->selectionCount, c.storedAfter);
    }
    EXPECT_EQ(doc->selectionList != nullptr, c.storedAfter != 0);
    // The Print dialog counts merge sets, or labels again, from the copies
    // asked and one sheet.
    EXPECT_EQ(s->quantityMode, c.quantityMode);
    EXPECT_EQ(s->quantity, 3);
    EXPECT_EQ(s->sheets, 1);
    if (!c.ok) {
      // The Print dialog takes the document's records again after a
      // cancel: what the pages applied holds.
      prnLoadMergeRecords(s, doc.get());
      EXPECT_EQ(s->mergeMode, c.mergeMode);
      EXPECT_EQ(s->mergeRecords, c.mergeRecords);
      if (c.first >= 0) {
        EXPECT_EQ(s->firstMergeRecord, c.first);
        EXPECT_EQ(s->lastMergeRecord, c.last);
      }
    }
    if (doc->fieldNames) gxFreeStringList(doc->fieldNames, doc->fieldCount);
    if (doc->fieldTitles) gxFreeStringList(doc->fieldTitles, doc->fieldCount);
    vpFreePool(doc->pools[0]);
    gxScriptClear();
  }
}

// What a print keeps for the next one: the program's print flags from the
// settings (the preview's borders switch left as the program has it), the
// print-manager choice of a local job (off when the print manager cannot
// be reached, never written by the print manager's own job) and the
// Print dialog's size.
TEST_F(MoreOptions, APrintKeepsItsOptionsForTheNextOne) {
  const int32_t reachable = prnConnectPrintManager() ? 1 : 0;
  int dummyJob = 0;
  struct Case {
    const char* what;
    bool managerJob;
    int32_t use, expanded;
    bool fields;
    int32_t useAfter, savedUse, savedSize;  // -1: not written
  } cases[] = {
      {"a local job through the print manager, whole dialog", false, 1, 1, true, reachable, reachable, 1},
      {"a local job printed here, collapsed", false, 0, 0, true, 0, 0, 0},
      {"the print manager's own job", true, 1, 0, true, 1, -1, 0},
      {"no dialog fields", false, 0, 1, false, 0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PRINTSETSTR* s = Settings(7602);
    gxWriteCfgInt(u"BCPlumerix", u"UserPrintManager", -1);
    gxWriteCfgInt(u"PrintOptions", u"IsFullSized", -1);
    prnSetProgramPrintFlags(kDefaultFlags, PRN_FLAG2_CLIP | PRN_FLAG2_PREVIEW_BORDERS);
    s->printFlags = PRN_FLAG_LABEL_MARKS;
    s->printFlags2 = PRN_FLAG2_TO_FILE;
    s->usePrintManager = c.use;
    s->printManagerJob = c.managerJob ? &dummyJob : nullptr;
    std::vector<GXGENDIALOGSTR> fields(PRN_PD_FIELDS + 16);
    fields[PRN_PD_EXPANDED].value = c.expanded;
    prnSavePrintOptions(c.fields ? fields.data() : nullptr, s, 0);
    uint16_t flags = 0;
    uint32_t flags2 = 0;
    prnProgramPrintFlags(&flags, &flags2);
    EXPECT_EQ(flags, PRN_FLAG_LABEL_MARKS);
    EXPECT_EQ(flags2, PRN_FLAG2_TO_FILE | PRN_FLAG2_PREVIEW_BORDERS);
    EXPECT_EQ(s->usePrintManager, c.useAfter);
    EXPECT_EQ(gxGetCfgInt(u"BCPlumerix", u"UserPrintManager", -2), c.savedUse);
    EXPECT_EQ(gxGetCfgInt(u"PrintOptions", u"IsFullSized", -2), c.savedSize);
    s->printManagerJob = nullptr;
  }
}

}  // namespace
