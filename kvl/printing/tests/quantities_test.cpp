// The quantity rules of sheet printing: sheets, copies and the
// identical-sheet split; the counters at the start of a sheet; the order in
// which sides and sheets are walked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "printing/printjob.h"

namespace {

PRINTSETSTR Settings(int32_t quantity, int32_t mode = 0) {
  PRINTSETSTR s{};
  s.quantity = quantity;
  s.quantityMode = mode;
  s.firstSide = 0;
  s.endSide = 1;
  return s;
}

PRNSHEETPLAN OneBlock(int32_t labels, int32_t designs, int32_t sheetsPerPage = 1) {
  PRNSHEETPLAN p{};
  p.blocks = 1;
  p.labelsPerSheet[0] = labels;
  p.designs[0] = designs;
  p.sheetsPerPage = sheetsPerPage;
  return p;
}

struct QuantityCase {
  const char* name;
  int32_t labels, designs, quantity, start, sheetsPerPage, firstSlot;
  int32_t sheets, leading, whole, trailing;
};

// Quantity entered: how many sheets, and which of them are identical.
TEST(Quantities, QuantityEnteredGivesSheetsAndTheIdenticalSplit) {
  const QuantityCase cases[] = {
      // 10 is not a multiple of 3: sheets differ, so no identical split.
      {"three designs on ten labels", 10, 3, 10, 0, 1, 0, 3, 0, 0, 0},
      // Start position 4: a partly used first and a partly filled last.
      {"start position four", 10, 1, 10, 4, 1, 0, 2, 1, 0, 1},
      {"exactly three full sheets", 10, 1, 30, 0, 1, 0, 3, 0, 3, 0},
      {"two full and a partial", 10, 1, 25, 0, 1, 0, 3, 0, 2, 1},
      {"fewer labels than one sheet", 10, 1, 3, 0, 1, 0, 1, 0, 0, 1},
      {"two designs on ten labels", 10, 2, 10, 0, 1, 0, 2, 0, 2, 0},
      // Two sheets on a page, the first slot of the first page used: the
      // sheet count counts pages, 2 labels on the first and 2 of 4 on the
      // second.
      {"first slot used", 2, 1, 4, 0, 2, 1, 2, 1, 0, 1},
      {"first slot used, more", 2, 1, 12, 0, 2, 1, 4, 1, 2, 1},
  };
  for (const QuantityCase& c : cases) {
    SCOPED_TRACE(c.name);
    PRINTSETSTR s = Settings(c.quantity);
    s.startPositions[0] = c.start;
    s.firstSheetSlot = c.firstSlot;
    PRNSHEETPLAN p = OneBlock(c.labels, c.designs, c.sheetsPerPage);
    int32_t raised = -1;
    EXPECT_EQ(prnComputeQuantities(&s, &p, &raised), 0);
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(s.sheets, c.sheets);
    EXPECT_EQ(s.copiesPerDesign[0], c.quantity);
    EXPECT_EQ(s.leadingPartial, c.leading);
    EXPECT_EQ(s.wholeSheets, c.whole);
    EXPECT_EQ(s.trailingPartial, c.trailing);
  }
}

TEST(Quantities, MergeOrCountersRuleOutIdenticalSheets) {
  PRINTSETSTR s = Settings(10);
  s.mergeMode = 1;
  s.mergeRecords = 3;
  PRNSHEETPLAN p = OneBlock(10, 1);
  EXPECT_EQ(prnComputeQuantities(&s, &p, nullptr), 0);
  EXPECT_EQ(s.quantity, 30);  // quantity times the merge records
  EXPECT_EQ(s.sheets, 3);
  EXPECT_EQ(s.wholeSheets, 0);

  PRINTSETSTR t = Settings(20);
  p = OneBlock(10, 1);
  p.hasCounters = 1;
  prnComputeQuantities(&t, &p, nullptr);
  EXPECT_EQ(t.sheets, 2);
  EXPECT_EQ(t.wholeSheets, 0);
}

TEST(Quantities, SheetsEnteredGiveCopiesAndRaiseTooFewSheets) {
  // Three sheets of ten labels with three designs: 30 / 3 = 10 sets each.
  PRINTSETSTR s = Settings(0, 1);
  s.sheets = 3;
  PRNSHEETPLAN p = OneBlock(10, 3);
  int32_t raised = -1;
  prnComputeQuantities(&s, &p, &raised);
  EXPECT_EQ(raised, 0);
  EXPECT_EQ(s.copiesPerDesign[0], 10);
  EXPECT_EQ(s.quantity, 10);
  EXPECT_EQ(s.sheets, 3);

  // Twelve designs do not fit on one sheet of ten: the sheets grow to two.
  PRINTSETSTR t = Settings(0, 1);
  t.sheets = 1;
  p = OneBlock(10, 12);
  prnComputeQuantities(&t, &p, &raised);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(t.sheets, 2);
  EXPECT_EQ(t.copiesPerDesign[0], 1);
}

TEST(Quantities, SwitchedOffBlocksGetNoCopiesAndOddInputStaysBounded) {
  PRNSHEETPLAN p{};
  p.blocks = 2;
  p.sheetsPerPage = 1;
  p.labelsPerSheet[0] = 2;
  p.designs[0] = 1;
  p.labelsPerSheet[1] = 1;
  p.designs[1] = 1;
  p.skip[1] = 1;
  PRINTSETSTR s = Settings(4);
  s.copiesPerDesign[1] = 9;
  prnComputeQuantities(&s, &p, nullptr);
  EXPECT_EQ(s.copiesPerDesign[1], 0);
  EXPECT_EQ(s.sheets, 2);

  // A block without labels, a start position past the sheet and a huge
  // quantity neither divide by zero nor overflow.
  PRNSHEETPLAN q = OneBlock(0, 1);
  PRINTSETSTR t = Settings(5);
  prnComputeQuantities(&t, &q, nullptr);
  EXPECT_EQ(t.copiesPerDesign[0], 0);
  PRINTSETSTR u = Settings(INT32_MAX);
  u.startPositions[0] = 1000;
  q = OneBlock(10, 7);
  prnComputeQuantities(&u, &q, nullptr);
  EXPECT_GT(u.sheets, 0);
}

// The counters at the start of each sheet.
TEST(Quantities, SeekSheetPlacesEachSheetsFirstLabel) {
  struct Case {
    int32_t sheet, labelsOnSheet, currentDesign, firstPosition;
    int64_t done;
  };
  // Quantity 10 of one design, start position 4: 6 labels on sheet 0, the
  // remaining 4 on sheet 1.
  PRINTSETSTR s = Settings(10);
  s.startPositions[0] = 4;
  PRNSHEETPLAN p = OneBlock(10, 1);
  prnComputeQuantities(&s, &p, nullptr);
  const Case start4[] = {{0, 10, 0, 4, 0}, {1, 4, 0, 0, 6}, {2, 0, 0, 0, 16}};
  for (const Case& c : start4) {
    SCOPED_TRACE(c.sheet);
    PRNBLOCKCOUNTERS k[PRN_MAX_BLOCKS] = {};
    prnSeekSheet(&s, &p, c.sheet, k);
    EXPECT_EQ(k[0].labelsOnSheet, c.labelsOnSheet);
    EXPECT_EQ(k[0].currentDesign, c.currentDesign);
    EXPECT_EQ(k[0].firstPosition, c.firstPosition);
    EXPECT_EQ(k[0].labelsDone, c.done);
  }
  // Three designs, ten sets each, on sheets of ten: design of the first
  // label of each sheet cycles 0, 1, 2.
  PRINTSETSTR t = Settings(10);
  p = OneBlock(10, 3);
  prnComputeQuantities(&t, &p, nullptr);
  const Case three[] = {{0, 10, 0, 0, 0}, {1, 10, 1, 0, 10}, {2, 10, 2, 0, 20}};
  for (const Case& c : three) {
    SCOPED_TRACE(c.sheet);
    PRNBLOCKCOUNTERS k[PRN_MAX_BLOCKS] = {};
    prnSeekSheet(&t, &p, c.sheet, k);
    EXPECT_EQ(k[0].labelsOnSheet, c.labelsOnSheet);
    EXPECT_EQ(k[0].currentDesign, c.currentDesign);
    EXPECT_EQ(k[0].labelsDone, c.done);
  }
}

TEST(Quantities, MergeRecordAdvancesEveryDesignsLabelsAndWraps) {
  // 3 records, 2 designs: labels 0-1 record 1, 2-3 record 2, 4-5 record 3,
  // 6-7 record 1 again.
  PRINTSETSTR s = Settings(1);
  s.mergeMode = 1;
  s.mergeRecords = 3;
  s.firstMergeRecord = 1;
  s.lastMergeRecord = 3;
  s.copiesPerDesign[0] = 2;
  PRNSHEETPLAN p = OneBlock(2, 2);
  const int32_t expected[] = {1, 2, 3, 1};
  for (int32_t sheet = 0; sheet < 4; ++sheet) {
    PRNBLOCKCOUNTERS k[PRN_MAX_BLOCKS] = {};
    prnSeekSheet(&s, &p, sheet, k);
    EXPECT_EQ(k[0].mergeRecord, expected[sheet]) << sheet;
  }
}

std::vector<PRNSHEETSTEP> Steps(const PRINTSETSTR& s, int32_t spp) {
  std::vector<PRNSHEETSTEP> v(64);
  const int32_t n = prnSheetSteps(&s, spp, v.data(), 64);
  v.resize(n < 0 ? 0 : n);
  return v;
}

TEST(SheetWalk, BacksInReverseAndSidesInTurn) {
  PRINTSETSTR s = Settings(1);
  s.sheets = 3;
  s.endSide = 2;
  s.sideFlags = PRN_SIDE_REVERSE_BACK | PRN_SIDE_ONE_AT_A_TIME;
  const std::vector<int32_t> pages = {0, 1, 2, 2, 1, 0};
  std::vector<PRNSHEETSTEP> v = Steps(s, 1);
  ASSERT_EQ(v.size(), 6u);
  for (size_t i = 0; i < v.size(); ++i) {
    EXPECT_EQ(v[i].page, pages[i]) << i;
    EXPECT_EQ(v[i].side, i < 3 ? 0 : 1) << i;
  }
  // Without "one side at a time" the sides alternate sheet by sheet.
  s.sideFlags = PRN_SIDE_REVERSE_BACK;
  v = Steps(s, 1);
  const int32_t sides[] = {0, 1, 0, 1, 0, 1}, alternating[] = {0, 2, 1, 1, 2, 0};
  for (size_t i = 0; i < v.size(); ++i) {
    EXPECT_EQ(v[i].side, sides[i]) << i;
    EXPECT_EQ(v[i].page, alternating[i]) << i;
  }
}

TEST(SheetWalk, DeviceShareLeavesOtherStepsToCountOnly) {
  PRINTSETSTR s = Settings(1);
  s.sheets = 9;
  s.deviceShareCount = 3;
  s.deviceShareIndex = 1;
  std::vector<PRNSHEETSTEP> v = Steps(s, 1);
  ASSERT_EQ(v.size(), 9u);
  for (size_t i = 0; i < v.size(); ++i) EXPECT_EQ(v[i].skip, i % 3 == 1 ? 0 : 1) << i;
  // An index past the share prints nothing.
  s.deviceShareIndex = 3;
  for (const PRNSHEETSTEP& st : Steps(s, 1)) EXPECT_EQ(st.skip, 1);
  // While the whole loop only counts, the share does not apply.
  s.deviceShareIndex = 1;
  s.skipOutput = 1;
  for (const PRNSHEETSTEP& st : Steps(s, 1)) EXPECT_EQ(st.skip, 0);
}

TEST(SheetWalk, SheetsOfAPageAfterAUsedFirstSlot) {
  PRINTSETSTR s = Settings(1);
  s.sheets = 3;
  s.firstSheetSlot = 1;
  std::vector<PRNSHEETSTEP> v = Steps(s, 2);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].firstSheet, 0);
  EXPECT_EQ(v[0].endSheet, 1);
  EXPECT_EQ(v[1].firstSheet, 1);
  EXPECT_EQ(v[1].endSheet, 3);
  EXPECT_EQ(v[2].firstSheet, 3);
  EXPECT_EQ(v[2].endSheet, 5);
  PRNSHEETSTEP one[2];
  EXPECT_EQ(prnSheetSteps(&s, 2, one, 2), -1);  // no room: nothing written past it
}

TEST(IdenticalSheets, GroupsAndTheirCopies) {
  PRINTSETSTR s = Settings(1);
  s.sheets = 5;
  s.leadingPartial = 1;
  s.wholeSheets = 3;
  s.trailingPartial = 1;
  s.endSide = 2;
  s.sideFlags = PRN_SIDE_REVERSE_BACK;
  EXPECT_EQ(prnIdenticalCopies(&s), -1);  // 1, 3, 1: the copy count varies per page
  PRNSHEETGROUP g[3];
  ASSERT_EQ(prnIdenticalGroups(&s, 1, 0, g), 3);
  EXPECT_EQ(g[0].firstSheet, 0);
  EXPECT_EQ(g[0].copies, 1);
  EXPECT_EQ(g[1].firstSheet, 1);
  EXPECT_EQ(g[1].copies, 3);
  EXPECT_EQ(g[2].firstSheet, 4);
  ASSERT_EQ(prnIdenticalGroups(&s, 1, 1, g), 3);  // the back reversed
  EXPECT_EQ(g[0].firstSheet, 4);
  EXPECT_EQ(g[2].firstSheet, 0);

  PRINTSETSTR w = Settings(1);
  w.sheets = 4;
  w.wholeSheets = 4;
  EXPECT_EQ(prnIdenticalCopies(&w), 4);
  PRINTSETSTR none = Settings(1);
  EXPECT_EQ(prnIdenticalCopies(&none), 1);
}

// What the Print dialog shows beside the quantity: its caption (labels,
// label sets when a used block prints several designs, sheets when sheets
// are entered, merge sets when merging) and the sheets the print takes
// ("sheets/sides" when both sides print, 0 when no side does).
TEST(Quantities, TheDialogsCaptionAndSheetCount) {
  struct Case {
    const char* name;
    int32_t labels, designs, quantity, mode, merge, endSide, rangeMode;
    int32_t caption;
    const char16_t* sheets;
  } cases[] = {
      {"one design", 10, 1, 25, 0, 0, 1, 0, PRN_TEXT_LABELS, u"3"},
      {"three designs", 10, 3, 10, 0, 0, 1, 0, PRN_TEXT_LABEL_SETS, u"3"},
      {"three designs, the current one only", 10, 3, 10, 0, 0, 1, 1, PRN_TEXT_LABELS, u"1"},
      {"sheets entered", 10, 3, 4, 1, 0, 1, 0, PRN_TEXT_SHEETS, u"4"},
      {"merge sets", 10, 1, 2, 2, 1, 1, 0, PRN_TEXT_MERGE_SETS, u"1"},
      {"both sides", 10, 1, 25, 0, 0, 2, 0, PRN_TEXT_LABELS, u"3/2"},
      {"no side", 10, 1, 25, 0, 0, 0, 0, PRN_TEXT_LABELS, u"0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PRINTSETSTR s = Settings(c.quantity, c.mode);
    if (c.mode == 1) s.sheets = c.quantity;
    s.endSide = c.endSide;
    s.mergeMode = c.merge;
    s.mergeRecords = c.merge ? 3 : 0;
    s.designRange = PRNDESIGNRANGE{0, 1, 1, 1, c.rangeMode, c.designs};
    if (c.rangeMode == 0) s.designRange.last = c.designs - 1;
    PRNSHEETPLAN p = OneBlock(c.labels, c.designs);
    prnComputeQuantities(&s, &p, nullptr);
    EXPECT_EQ(prnQuantityCaption(&s, &p), c.caption);
    EXPECT_EQ(prnSheetsText(&s), std::u16string(c.sheets));
  }
  // A block switched off for the job stock does not make label sets.
  PRINTSETSTR s = Settings(5);
  PRNSHEETPLAN p = OneBlock(10, 1);
  p.blocks = 2;
  p.labelsPerSheet[1] = 4;
  p.designs[1] = 3;
  p.skip[1] = 1;
  EXPECT_EQ(prnQuantityCaption(&s, &p), PRN_TEXT_LABELS);
}

}  // namespace
