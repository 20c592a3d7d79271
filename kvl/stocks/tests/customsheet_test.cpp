// The checks of hand-made stocks with their messages, safe template file
// names, label chains and turning a sheet by 180 degrees.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "doc/layoutset.h"
#include "gxwin/gxres.h"
#include "gxwin/gxstatus.h"
#include "gxwin/gxtest.h"
#include "stocks/customstock.h"

// Tests the custom stock functions directly on sheet and grid records built in memory, without a
// dialog or a stock file. Grid builds the records that the check, chain and turning tests hand
// over together with a sheet record and a stride. The message test alone needs the registered
// resources, because it reads back the text of a real message box. Turning changes the records in
// place, so that test keeps a copy to compare with.
extern const GXRESTABLE gxres_kvl;

namespace {

// The default flag 0x0100 makes a span layout, where stepX and stepY are the whole extent and not
// the distance between neighbours: 2 columns of 4200 go with 8400, 5 rows of 2400 with 12000. The
// other flags used here are 0x0400 for a turned label, 0x0800 for a hidden grid and 0x4000 for a
// staggered one; 0 leaves a plain pitch layout.
LABELPARTSTR Grid(int16_t columns, int16_t rows, int16_t width, int16_t height, int16_t stepX, int16_t stepY,
                  uint16_t flags = 0x0100) {
  // Zeroing also sets next to 0, which ends a chain.
  LABELPARTSTR p{};
  p.flags = flags;
  p.columns = columns;
  p.rows = rows;
  p.width = width;
  p.height = height;
  p.stepX = stepX;
  p.stepY = stepY;
  p.originX = 600;
  p.originY = 600;
  return p;
}

// Cases sit right at a limit where they can: a label of 119 is refused and one of 120 passes, and
// three rows of 2400 need 7200, so 7199 is one too short.
TEST(CustomSheet, RefusesValuesOutsideTheLimitsWithTheirMessages) {
  struct Case {
    const char* what;
    uint32_t sheets, pageWidth, pageHeight;
    LABELPARTSTR item;
    // Each switch turns on one group of checks. The two page cases have sizes and spacing off, so
    // their refusal comes from the sheet check alone.
    int32_t sheetSwitch, sizes, spacing;
    uint32_t message;
    // Blocks count from 1; 0 goes with a refusal about the whole sheet, or with none.
    int32_t block, field;
    const char16_t* text;
  } cases[] = {
      {"fine", 1, 10200, 13200, Grid(2, 5, 4200, 2400, 8400, 12000), 1, 1, 1, 0, 0, STK_FIELD_NONE, u""},
      {"no parts", 0, 10200, 13200, Grid(1, 1, 4200, 2400, 0, 0), 1, 1, 1, 1667, 0, STK_FIELD_SHEETS, u""},
      {"eleven parts", 11, 10200, 13200, Grid(1, 1, 4200, 2400, 0, 0), 1, 1, 1, 1667, 0, STK_FIELD_SHEETS, u""},
      {"ten parts", 10, 10200, 1320, Grid(1, 1, 4200, 1200, 0, 0), 1, 1, 1, 0, 0, STK_FIELD_NONE, u""},
      {"narrow page", 1, 119, 13200, Grid(1, 1, 4200, 2400, 0, 0), 1, 0, 0, 1669, 0, STK_FIELD_PAGE_WIDTH, u""},
      {"low page", 1, 10200, 119, Grid(1, 1, 4200, 2400, 0, 0), 1, 0, 0, 1669, 0, STK_FIELD_PAGE_HEIGHT, u""},
      {"label of 119", 1, 10200, 13200, Grid(1, 1, 119, 2400, 0, 0), 1, 1, 1, 1666, 1, STK_FIELD_WIDTH, u"0.100"},
      {"label of 120", 1, 10200, 13200, Grid(1, 1, 120, 120, 0, 0), 1, 1, 1, 0, 0, STK_FIELD_NONE, u""},
      {"label wider than the page", 1, 4000, 13200, Grid(1, 1, 4200, 2400, 0, 0), 1, 1, 1, 1497, 1, STK_FIELD_WIDTH,
       u""},
      // Turned by 90 degrees the same label fits.
      {"turned label", 1, 4000, 13200, Grid(1, 1, 4200, 2400, 0, 0, 0x0500), 1, 1, 1, 0, 0, STK_FIELD_NONE, u""},
      // Span layout: two columns of 4200 need a span of 8400.
      {"span too short", 1, 10200, 13200, Grid(2, 1, 4200, 2400, 8399, 0), 1, 1, 1, 1494, 1, STK_FIELD_STEP, u""},
      {"rows too close", 1, 10200, 13200, Grid(1, 3, 4200, 2400, 0, 7199), 1, 1, 1, 1494, 1, STK_FIELD_STEP, u""},
      // Steps of a pitch layout may not be negative; staggered ones may.
      {"negative pitch", 1, 10200, 13200, Grid(2, 1, 4200, 2400, -10, 0, 0), 1, 1, 1, 1494, 1, STK_FIELD_STEP, u""},
      {"staggered", 1, 10200, 13200, Grid(2, 1, 4200, 2400, -10, 0, 0x4000), 1, 1, 1, 0, 0, STK_FIELD_NONE, u""},
      // A switch that is off does not look.
      {"sizes off", 1, 10200, 13200, Grid(1, 1, 100, 100, 0, 0), 1, 0, 1, 0, 0, STK_FIELD_NONE, u""},
  };
  for (const Case& c : cases) {
    SHEETLAYOUTSTR sheet{};
    sheet.sheets = c.sheets;
    sheet.pageWidth = c.pageWidth;
    sheet.pageHeight = c.pageHeight;
    sheet.blocks = sheet.items = 1;
    CUSTOMCHECKSTR check{};
    check.sheet = &sheet;
    check.items = &c.item;
    // The stride leads from one record to the next, so it has to match the record's size wherever
    // several are walked.
    check.stride = 34;
    check.checkSheet = c.sheetSwitch;
    check.checkSizes = c.sizes;
    check.checkSpacing = c.spacing;
    EXPECT_EQ(stkCheckCustomSheet(&check), c.message ? 1 : 0) << c.what;
    EXPECT_EQ(check.message, c.message) << c.what;
    EXPECT_EQ(check.block, c.block) << c.what;
    EXPECT_EQ(check.field, c.field) << c.what;
    EXPECT_EQ(std::u16string(check.text), c.text) << c.what;
  }
}

TEST(CustomSheet, MessagesCarryTheirArgumentsAndHelpTopics) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  gxScriptClear();
  // Answers the box from the script, so that the test does not wait for a user.
  gxScriptAdd("box * -> 1");
  stkEditorMessage(HWND(), 0, STK_MSG_TOO_SMALL, 3, u"0.100", nullptr);
  char16_t text[256] = {0};
  gxLastMessageBoxText(text, 256);
  EXPECT_EQ(std::u16string(text), u"The width and/or height in block 3 is smaller than 0.100");
  const uint32_t topics[][2] = {{1492, 1464}, {1493, 1468}, {1494, 1467}, {1495, 1469}, {1496, 1466},
                                {1497, 1465}, {1505, 1470}, {1506, 1471}, {1514, 1472}, {1666, 0}, {1840, 0}};
  for (const auto& t : topics) EXPECT_EQ(stkEditorHelpTopic(t[0]), t[1]) << t[0];
}

// The digit is the character's place in the second case's name, counted from 0, with a blank
// before it: the slash is 1 and the colon 2, so "a/b:c" becomes "a 1b 2c".
TEST(CustomSheet, SafeFileNamesReplaceEachUnsafeCharacterByItsDigit) {
  struct Case {
    const char16_t* name;
    const char16_t* want;
  } cases[] = {
      {u"a/b:c", u"a 1b 2c.kvt"},
      {u"\\/:*?<>|\"'", u" 0 1 2 3 4 5 6 7 8 9.kvt"},
      {u"Plain name", u"Plain name.kvt"},
      {u"", u".kvt"},
  };
  for (const Case& c : cases) {
    char16_t out[64];
    stkSafeFileName(out, 64, c.name, u".kvt");
    EXPECT_EQ(std::u16string(out), c.want);
  }
  // Room for three characters and the terminator: "a 2b.kvt" is cut to "a 2", extension included.
  char16_t small[4];
  stkSafeFileName(small, 4, u"a:b", u".kvt");
  EXPECT_EQ(std::u16string(small), u"a 2");
}

// A part with two chained grids (items 1 and 2), the middle one hidden; a
// chain that loops back on itself ends.
TEST(CustomSheet, ChainsCountTheirGridsAndFindTheGridOfALabel) {
  std::vector<LABELPARTSTR> items = {Grid(2, 1, 1000, 1000, 2000, 0), Grid(3, 1, 1000, 1000, 3000, 0, 0x0900),
                                     Grid(1, 2, 1000, 1000, 0, 2000)};
  items[0].next = 1;
  items[1].next = 2;
  SHEETLAYOUTSTR sheet{};
  sheet.blocks = 1;
  sheet.items = 3;
  // The hidden grid counts towards the length, though it takes no labels below.
  EXPECT_EQ(stkChainLength(&sheet, items.data(), 0, 34), 3);
  EXPECT_EQ(stkChainLength(&sheet, items.data(), 2, 34), 1);
  // Labels 0 and 1 fall in the first grid. The hidden grid's three are skipped, so 2 and 3 belong
  // to item 2, and label 4 is past the end.
  const int32_t wants[] = {0, 0, 2, 2, -1};
  for (int32_t label = 0; label < 5; ++label)
    EXPECT_EQ(stkLabelGridIndex(&sheet, items.data(), 0, 34, label), wants[label]) << label;
  // Items 1 and 2 now point at each other; the count stops at 64 instead of running forever.
  items[2].next = 1;
  EXPECT_EQ(stkChainLength(&sheet, items.data(), 0, 34), 64);
  EXPECT_EQ(stkLabelGridIndex(&sheet, items.data(), 0, 34, 1000), -1);
}

TEST(CustomSheet, TurningTwiceGivesBackTheFirstPositions) {
  SHEETLAYOUTSTR sheet{};
  sheet.pageWidth = 10200;
  sheet.pageHeight = 13200;
  sheet.blocks = 3;
  sheet.items = 3;
  std::vector<LABELPARTSTR> items = {Grid(2, 5, 4200, 2400, 8400, 12000), Grid(1, 1, 1000, 500, 0, 0),
                                     Grid(3, 2, 1000, 1000, 1500, 1200, 0x4000)};
  items[1].originX = 100;
  items[1].originY = 200;
  const std::vector<LABELPARTSTR> before = items;
  stkTurnSheet(&sheet, items.data(), 34);
  // Span: x = W - x - span, y = H - y - span.
  EXPECT_EQ(items[0].originX, 10200 - 600 - 8400);
  EXPECT_EQ(items[0].originY, 13200 - 600 - 12000);
  // The first turn sets 0x8000; the byte comparison below holds only if the second clears it
  // again.
  EXPECT_EQ(items[0].flags & 0x8000, 0x8000);
  // Staggered with an even number of rows: x = W - x - 5 x 1500 - width.
  EXPECT_EQ(items[2].originX, 10200 - 600 - 5 * 1500 - 1000);
  EXPECT_EQ(items[2].originY, 13200 - 600 - 1200 - 1000);
  // The step keeps its size and sign; only the origin moves.
  EXPECT_EQ(items[2].stepX, 1500);
  stkTurnSheet(&sheet, items.data(), 34);
  // Compares whole records, not just origins, for the two span grids; the staggered one is not
  // part of it.
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(std::memcmp(&items[i], &before[i], sizeof(LABELPARTSTR)), 0) << i;
}

}  // namespace
