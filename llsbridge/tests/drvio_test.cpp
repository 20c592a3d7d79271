// The drive I/O: every command block byte for byte as the drive receives it,
// the request block's flags and lengths, how answers are judged, and the
// vendor page image.
#include <functional>

#include "llsfixture.h"

namespace {

using llstest::Drives;

class DrvIO : public Drives {
 protected:
  void SetUp() override {
    Use({llstest::Drive("KORVALIN", "LF ONE")});
    ASSERT_EQ(io.EnumDrives(), 1);
    io.SelectDrive(0);
  }
  lls::CDrvIO io;
};

TEST(CdbLength, FollowsTheGroupCode) {
  const struct {
    uint8_t first, previous, length;
  } cases[] = {{0xAA, 0, 12}, {0x5A, 0, 10}, {0x55, 0, 10}, {0x43, 0, 10}, {0x35, 0, 10}, {0x00, 0, 6},
               {0x1E, 0, 6},  {0x1B, 0, 6},  {0x12, 0, 6},  {0xE0, 0, 10}, {0xC0, 0, 12}, {0x60, 9, 9},
               {0x80, 7, 7}};
  for (const auto& c : cases) EXPECT_EQ(lls::CdbLengthFor(c.first, c.previous), c.length) << int(c.first);
}

TEST_F(DrvIO, CommandBlocksAreSentByteForByte) {
  struct Case {
    const char* name;
    std::function<void()> send;
    std::vector<uint8_t> cdb;
    BYTE flags;
    uint32_t length;
  };
  const Case cases[] = {
      {"TEST UNIT READY", [&] { io.TestUnitReady(); }, {0x00, 0, 0, 0, 0, 0}, 0x40, 0},
      {"PREVENT", [&] { io.PreventRemoval(); }, {0x1E, 0, 0, 0, 0x01, 0}, 0x40, 0},
      {"ALLOW", [&] { io.AllowRemoval(); }, {0x1E, 0, 0, 0, 0x00, 0}, 0x40, 0},
      {"EJECT", [&] { io.Eject(); }, {0x1B, 0, 0, 0, 0x02, 0}, 0x40, 0},
      {"LOAD", [&] { io.LoadMedium(); }, {0x1B, 0, 0, 0, 0x03, 0}, 0x40, 0},
      {"SYNCHRONIZE CACHE", [&] { io.SynchronizeCache(); }, {0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0x40, 0},
      {"MODE SENSE", [&] { io.ModeSense10(0xED, 200); }, {0x5A, 0, 0x2D, 0, 0, 0, 0, 0x00, 0xC8, 0}, 0x48, 200},
      {"MODE SELECT", [&] { io.ModeSelect10(0x0102); }, {0x55, 0x10, 0, 0, 0, 0, 0, 0x01, 0x02, 0}, 0x50, 0x102},
      {"READ TOC", [&] { io.ReadToc(0x12, 7, 260); }, {0x43, 0, 0x02, 0, 0, 0, 7, 0x01, 0x04, 0}, 0x48, 260},
      {"WRITE", [&] { io.Write12(0x039D87, 9 * 2448, 9, nullptr); },
       {0xAA, 0, 0x00, 0x03, 0x9D, 0x87, 0, 0, 0x00, 0x09, 0, 0}, 0x50, 9 * 2448},
      {"INQUIRY", [&] { io.Inquiry(); }, {0x12, 0, 0, 0, 0x38, 0}, 0x08, 56},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.send();
    const aspi::SimCommand got = sims[0]->State().commands.back();
    EXPECT_EQ(got.cdbLength, c.cdb.size());
    EXPECT_EQ(std::vector<uint8_t>(got.cdb.begin(), got.cdb.begin() + got.cdbLength), c.cdb);
    EXPECT_EQ(io.Request().SRB_Flags, c.flags);
    EXPECT_EQ(io.Request().SRB_BufLen, c.length);
    EXPECT_EQ(got.length, c.length);
    EXPECT_EQ(io.Request().SRB_Cmd, SC_EXEC_SCSI_CMD);
    EXPECT_EQ(io.Request().SRB_HaId, 0);
    EXPECT_EQ(io.Request().SRB_Target, 0);
    if (c.cdb[0] != 0x12) {
      EXPECT_EQ(io.Request().SRB_SenseLen, 14);
      EXPECT_NE(io.Request().SRB_PostProc, nullptr);
    } else {
      EXPECT_EQ(io.Request().SRB_PostProc, nullptr);
    }
  }
}

TEST_F(DrvIO, UnderrunPassesForReadsButNotForWrites) {
  // A short MODE SENSE reports data underrun and still succeeds.
  sims[0]->ShortData(0x5A, 150);
  EXPECT_TRUE(io.ModeSense10(0x2D, 200));
  EXPECT_EQ(io.Request().SRB_HaStat, HASTAT_DO_DU);
  // A WRITE that moves less than it names is judged strictly.
  lls::CLlsModePage page;
  page.Bind(&io);
  sims[0]->ShortData(0x5A, 200);
  ASSERT_TRUE(page.Read());
  page.SetLabelWriteMode(true);
  ASSERT_TRUE(page.Write());
  lls::WriteSense sense;
  EXPECT_TRUE(io.Write12(236944, 2448, 1, &sense));
  sims[0]->FailWrite(1, {0x03, 0x0C, 0x09});
  EXPECT_FALSE(io.Write12(236945, 2448, 1, &sense));
  EXPECT_EQ(sense.key, 0x03);
  EXPECT_EQ(sense.asc, 0x0C);
  EXPECT_EQ(sense.ascq, 0x09);
  // Other commands report only failure.
  EXPECT_TRUE(io.TestUnitReady());
  sims[0]->FailCommand(0x00, {0x06, 0x28, 0x00});
  EXPECT_FALSE(io.TestUnitReady());
}

TEST_F(DrvIO, ThePageImageReadsAndChangesOnlyItsFields) {
  auto image = aspi::aspiSimPage({{7875, 1, 189, 4, 16}, {4500, 0, 27, 1, 1}, {3000, 1, 27, 0, 2}}, 95, 1, 8, 0);
  image[8] = 0xAD;   // the page code with bit 7 set
  image[14] = 0xF4;  // divisor B, and bits 4-7 set
  image[60] = 0;
  image[61] = 4;     // divisor B = 4
  image[130] = 0x77; // a byte the module does not know
  Use({llstest::Drive("KORVALIN", "LF ONE", image)});
  lls::CDrvIO io2;
  ASSERT_EQ(io2.EnumDrives(), 1);
  lls::CLlsModePage page;
  page.Bind(&io2);
  io2.SelectDrive(0);
  ASSERT_TRUE(page.Read());
  EXPECT_EQ(page.EntryCount(), 3);
  EXPECT_EQ(page.Divisor(), 4);
  EXPECT_EQ(page.SpacingRatio(), 95.0);
  EXPECT_EQ(page.MinimumPasses(0), 16);
  EXPECT_EQ(page.MinimumPasses(3), 0);
  EXPECT_EQ(page.LargestBlocks(), 0u);
  const struct {
    int32_t entry;
    bool valid;
    double rpm, factor;
  } entries[] = {{0, true, 7875, 47.25}, {1, false, 4500, 45}, {2, false, 3000, 45}, {3, false, 4500, 45},
                 {7, false, 4500, 45},   {-1, false, 4500, 45}};
  for (const auto& e : entries) {
    double rpm = 1, factor = 1;
    EXPECT_EQ(page.SpeedEntry(e.entry, &rpm, &factor), e.valid) << e.entry;
    EXPECT_EQ(rpm, e.rpm) << e.entry;
    EXPECT_EQ(factor, e.factor) << e.entry;
  }
  page.SelectSpeed(0);
  page.SetPasses(16);
  page.SetLabelWriteMode(true);
  ASSERT_TRUE(page.Write());
  auto expected = image;
  expected[14] = 0x04;
  std::copy(image.begin() + 92, image.begin() + 96, expected.begin() + 44);
  std::copy(image.begin() + 96, image.begin() + 100, expected.begin() + 50);
  expected[84] = 0;
  expected[85] = 16;
  expected[16] = 1;
  EXPECT_EQ(sims[0]->State().page, expected);
}

TEST(ModePage, ZeroSpacingDenominatorGivesZero) {
  lls::CLlsModePage page;
  page.Image()[62] = 0;
  page.Image()[63] = 95;
  EXPECT_EQ(page.SpacingRatio(), 0.0);
}

}  // namespace
