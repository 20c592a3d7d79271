// Label writes on simulated drives through the drive contract: a whole
// label (the WRITE commands, the time estimate and the first blocks against
// values computed here from the encoding rules), the worked example's
// numbers, abort, the drive's two recoverable conditions, refused writes, a
// drive that vanishes, and what PrintBitmap refuses before it starts.
#include <thread>

#include "llsfixture.h"

namespace {

using llstest::Drive;
using llstest::Drives;

constexpr uint32_t kStart = 236935;

// 9000 rpm, factor 4: 196 frames (2 blocks) a revolution, 2 blocks a
// WRITE; ring spacing 8 um over 2 passes: pitch 4 um, 8250 revolutions,
// 4125 rings.
std::array<uint8_t, 200> SmallPage() { return aspi::aspiSimPage({{9000, 1, 4, 1, 2}}, 8, 1, 1, 26); }

auto Picture() {
  return [](uint32_t x, uint32_t y) {
    return std::tuple<int, int, int>{int((x * 7) ^ (y * 13)) & 0xFF, int(x * 2 + y) & 0xFF, int(y * 3) & 0xFF};
  };
}

std::string LabelFile() { return llstest::WriteFile("label.bmp", llstest::BitmapBytes(116, 116, Picture())); }

// The written addresses in order, each as its WRITE number (1 the first) and
// whether the drive took it.
std::vector<std::pair<uint32_t, bool>> Written(aspi::SimDrive& sim, uint32_t blocks) {
  std::vector<std::pair<uint32_t, bool>> out;
  for (const aspi::SimWrite& w : sim.State().writes) out.push_back({(w.address - kStart) / blocks, w.accepted});
  return out;
}

bool Idle(aspi::SimDrive& sim) {
  const aspi::SimDriveState s = sim.State();
  return !s.labelMode && !s.removalPrevented && s.trayOpen;
}

TEST_F(Drives, ALabelIsWrittenWholeAndAgain) {
  Use({Drive("KORVALIN", "LF", SmallPage())});
  ASSERT_EQ(Init(), 0);
  double minutes = 0;
  ASSERT_EQ(object->GetTimeEstimate(0, 0, 0, &minutes), 0);
  EXPECT_DOUBLE_EQ(minutes, std::trunc(8250.0 / 9000 * 100) / 100);
  ASSERT_EQ(object->IsLlsDiscLoaded(0), 0);
  const std::string file = LabelFile();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    if (round) {
      ASSERT_EQ(object->IsLlsDiscLoaded(0), 0);  // closes the tray the first write opened
    }
    const size_t before = sims[0]->State().writes.size();
    ASSERT_EQ(object->PrintBitmap(0, 0, 0, llstest::Wide(file).c_str()), 0);
    int32_t percent = -1;
    EXPECT_EQ(WaitForEnd(&percent), 0);
    EXPECT_EQ(percent, 10000);
    // N = (196 / 98) x 4125 x 2 / 2 x 2 = 16500 blocks; (16500 - 2) / 2 writes.
    const std::vector<aspi::SimWrite> all = sims[0]->State().writes;
    const std::vector<aspi::SimWrite> writes(all.begin() + before, all.end());
    ASSERT_EQ(writes.size(), 8249u);
    for (size_t k = 0; k < writes.size(); ++k) {
      ASSERT_TRUE(writes[k].accepted) << k;
      ASSERT_EQ(writes[k].blocks, 2u) << k;
      ASSERT_EQ(writes[k].address, kStart + 2 * (k + 1)) << k;
    }
    EXPECT_TRUE(Idle(*sims[0]));
  }
  // The first blocks the drive received, as the rules make them.
  lls::CLlsWriter& w = Object().Writer();
  EXPECT_EQ(w.Gamma(), 0.80);
  llstest::Oracle oracle{116, 116, 196, 2, 20, 8.0, {}};
  for (uint32_t y = 0; y < 116; ++y)
    for (uint32_t x = 0; x < 116; ++x) {
      const auto [r, g, b] = Picture()(x, y);
      const double l = (299 * r + 587 * g + 114 * b) / 1000;
      oracle.raster.push_back(uint8_t(std::trunc((1 - std::pow(1 - l / 255, 1 / 0.80)) * 255)));
    }
  const auto pattern = oracle.PatternBlocks();
  const std::vector<uint8_t> kept = sims[0]->State().keptBytes;
  ASSERT_EQ(kept.size(), 64u * 2448);
  for (size_t j = 0; j < 64; ++j) {
    const std::vector<uint8_t> want = llstest::InterleaveByDelays(pattern, j);
    ASSERT_TRUE(std::equal(want.begin(), want.end(), kept.begin() + j * 2448)) << "block " << j;
  }
  // The page went to the drive with the write's settings, and back.
  const auto commands = sims[0]->State().commands;
  std::vector<uint8_t> tail;
  for (auto it = commands.end() - 8; it != commands.end(); ++it) tail.push_back(it->cdb[0]);
  // Last WRITE, flush, ready, page back (mode 0), allow removal, eject.
  EXPECT_EQ(std::vector<uint8_t>(tail.end() - 6, tail.end()),
            (std::vector<uint8_t>{0xAA, 0x35, 0x00, 0x55, 0x1E, 0x1B}));
  EXPECT_EQ(sims[0]->State().page[85], 2);  // passes
}

TEST_F(Drives, TheWorkedExampleAndAbort) {
  Use({Drive("KORVALIN", "LF")});
  ASSERT_EQ(Init(), 0);
  sims[0]->PauseAtWrite(4);
  const std::string file = LabelFile();
  ASSERT_EQ(object->PrintBitmap(0, 0, 16, llstest::Wide(file).c_str()), 0);
  ASSERT_TRUE(sims[0]->WaitUntilPaused(60000));
  lls::CLlsWriter& w = Object().Writer();
  EXPECT_EQ(w.Frames(), 2646u);
  EXPECT_EQ(w.BlocksPerWrite(), 9u);
  EXPECT_EQ(w.WritesPerRevolution(), 3u);
  EXPECT_EQ(w.RingCount(), 2778u);
  EXPECT_EQ(w.TotalBlocks(), 1200096u);
  EXPECT_EQ(w.TotalWrites(), 133343);
  EXPECT_EQ(w.StartAddressValue(), kStart);
  EXPECT_EQ(sims[0]->State().writes.front().address, 236944u);
  // A second write or a query on the busy drive is refused while it runs.
  EXPECT_EQ(object->PrintBitmap(0, 0, 16, llstest::Wide(file).c_str()), LlsCode(LLS_E_LOCKED));
  int32_t percent = -1;
  EXPECT_EQ(object->GetProgress(&percent), 1);
  EXPECT_EQ(percent, 0);  // 3 of 133343 writes
  EXPECT_EQ(object->Abort(), 0);
  sims[0]->Release();
  EXPECT_EQ(WaitForEnd(&percent), LlsCode(LLS_E_ABORTED));
  EXPECT_EQ(percent, 0);
  const aspi::SimDriveState s = sims[0]->State();
  // The WRITE under way finished; then the cache was flushed.
  ASSERT_EQ(s.writes.size(), 4u);
  EXPECT_TRUE(s.writes.back().accepted);
  EXPECT_TRUE(Idle(*sims[0]));
  size_t lastWrite = 0, flush = 0;
  for (size_t i = 0; i < s.commands.size(); ++i) {
    if (s.commands[i].cdb[0] == 0xAA) lastWrite = i;
    if (s.commands[i].cdb[0] == 0x35) flush = i;
  }
  EXPECT_GT(flush, lastWrite);
}

TEST_F(Drives, RecoveriesFromTheDrivesTwoConditions) {
  // 9000 rpm, factor 50: 25 blocks a revolution, one WRITE each.
  const auto onePerRevolution = aspi::aspiSimPage({{9000, 1, 50, 1, 1}}, 95, 1, 8, 26);
  const aspi::SimSense lostStreaming{0x03, 0x0C, 0x09}, longWrite{0x02, 0x04, 0x08};
  struct Case {
    const char* name;
    std::array<uint8_t, 200> page;
    uint32_t blocks;
    uint32_t at, times;
    aspi::SimSense sense;
    std::vector<uint32_t> numbers;  // the WRITE numbers sent, in order, up to the abort
  };
  const Case cases[] = {
      {"lost streaming mid-revolution", llstest::WorkedPage(), 9, 5, 1, lostStreaming, {1, 2, 3, 4, 5, 7, 8, 9}},
      {"lost streaming at a revolution's end", llstest::WorkedPage(), 9, 6, 1, lostStreaming, {1, 2, 3, 4, 5, 6, 6, 7}},
      {"lost streaming, one write a revolution", onePerRevolution, 25, 3, 1, lostStreaming, {1, 2, 3, 3, 4, 5, 6, 7}},
      {"long write in progress", llstest::WorkedPage(), 9, 2, 2, longWrite, {1, 2, 2, 2, 3, 4, 5, 6}},
  };
  const std::string file = LabelFile();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (object) object->Release();
    object = nullptr;
    Use({Drive("KORVALIN", "LF", c.page)});
    ASSERT_EQ(Init(), 0);
    sims[0]->FailWrite(c.at, c.sense, c.times);
    sims[0]->PauseAtWrite(uint32_t(c.numbers.size()));
    ASSERT_EQ(object->PrintBitmap(0, 0, 0, llstest::Wide(file).c_str()), 0);
    ASSERT_TRUE(sims[0]->WaitUntilPaused(60000));
    object->Abort();
    sims[0]->Release();
    int32_t percent;
    EXPECT_EQ(WaitForEnd(&percent), LlsCode(LLS_E_ABORTED));
    std::vector<uint32_t> numbers;
    for (auto [n, accepted] : Written(*sims[0], c.blocks)) numbers.push_back(n);
    EXPECT_EQ(numbers, c.numbers);
    EXPECT_TRUE(Idle(*sims[0]));
  }
}

TEST_F(Drives, ARefusedWriteOrAVanishedDriveEndsTheWrite) {
  const std::string file = LabelFile();
  for (int vanish = 0; vanish < 2; ++vanish) {
    SCOPED_TRACE(vanish ? "vanished" : "refused");
    if (object) object->Release();
    object = nullptr;
    Use({Drive("KORVALIN", "LF")});
    ASSERT_EQ(Init(), 0);
    sims[0]->PauseAtWrite(3);
    ASSERT_EQ(object->PrintBitmap(0, 0, 0, llstest::Wide(file).c_str()), 0);
    ASSERT_TRUE(sims[0]->WaitUntilPaused(60000));
    if (vanish)
      sims[0]->VanishAfter(0);  // the paused WRITE is its last command
    else
      sims[0]->FailWrite(0, {0x05, 0x21, 0x00});  // the paused one: block address out of range
    sims[0]->Release();
    int32_t percent;
    EXPECT_EQ(WaitForEnd(&percent), LlsCode(LLS_E_WRITE));
    const aspi::SimDriveState s = sims[0]->State();
    if (!vanish) {
      EXPECT_FALSE(s.writes.back().accepted);
    }
    // No flush after a refused write; the drive leaves label writing.
    bool flushed = false;
    for (const auto& c : s.commands) flushed |= c.cdb[0] == 0x35;
    EXPECT_FALSE(flushed);
    if (!vanish) {
      EXPECT_TRUE(Idle(*sims[0]));
    }
  }
}

TEST_F(Drives, WhatPrintBitmapRefusesBeforeItStarts) {
  const std::string good = LabelFile();
  const std::string bad = llstest::WriteFile("bad.bmp", "BM not a bitmap");
  struct Case {
    const char* name;
    std::array<uint8_t, 200> page;
    int32_t device, speed;
    std::string file;
    bool pageFails;
    HRESULT result;
  };
  const Case cases[] = {
      {"speed entry past the table", llstest::WorkedPage(), 0, 1, good, false, LlsCode(LLS_E_SPEED)},
      {"negative speed entry", llstest::WorkedPage(), 0, -1, good, false, LlsCode(LLS_E_SPEED)},
      {"rotation speed 0", aspi::aspiSimPage({{0, 1, 189, 4, 1}}, 95, 1, 8, 26), 0, 0, good, false,
       LlsCode(LLS_E_SPEED)},
      {"under one block a revolution", aspi::aspiSimPage({{9000, 1, 1, 1, 1}}, 95, 1, 8, 26), 0, 0, good, false,
       LlsCode(LLS_E_SPEED)},
      {"ring spacing 0", aspi::aspiSimPage({{7875, 1, 189, 4, 1}}, 0, 1, 8, 26), 0, 0, good, false,
       LlsCode(LLS_E_SPACING)},
      {"nothing to write", aspi::aspiSimPage({{7875, 1, 189, 4, 1}}, 60000, 1, 1, 26), 0, 0, good, false,
       LlsCode(LLS_E_SPACING)},
      {"page unreadable", llstest::WorkedPage(), 0, 0, good, true, LlsCode(LLS_E_NOPAGE)},
      {"missing file", llstest::WorkedPage(), 0, 0, "/nonexistent.bmp", false, LlsCode(LLS_E_OPENFILE)},
      {"not a bitmap", llstest::WorkedPage(), 0, 0, bad, false, LlsCode(LLS_E_BITMAP)},
      {"no such drive", llstest::WorkedPage(), 1, 0, good, false, LlsCode(LLS_E_INVALIDARG)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (object) object->Release();
    object = nullptr;
    Use({Drive("KORVALIN", "LF", c.page)});
    ASSERT_EQ(Init(), 0);
    if (c.pageFails) sims[0]->FailCommand(0x5A, {0x05, 0x24, 0x00});
    EXPECT_EQ(object->PrintBitmap(c.device, c.speed, 0, llstest::Wide(c.file).c_str()), c.result);
    EXPECT_TRUE(sims[0]->State().writes.empty());
    EXPECT_FALSE(sims[0]->State().labelMode);
    // The drive's lock was given back.
    EXPECT_EQ(Object().Writer().LockDrive(0), 0);
    EXPECT_EQ(Object().Writer().UnlockDrive(0), 0);
  }
}

TEST_F(Drives, ReleasingTheObjectStopsItsWrite) {
  Use({Drive("KORVALIN", "LF")});
  ASSERT_EQ(Init(), 0);
  sims[0]->PauseAtWrite(2);
  ASSERT_EQ(object->PrintBitmap(0, 0, 0, llstest::Wide(LabelFile()).c_str()), 0);
  ASSERT_TRUE(sims[0]->WaitUntilPaused(60000));
  std::thread release([&] { object->Release(); });
  sims[0]->Release();
  release.join();
  object = nullptr;
  // The write ended long before its 133343 writes, leaving the drive idle.
  EXPECT_GE(sims[0]->State().writes.size(), 2u);
  EXPECT_LT(sims[0]->State().writes.size(), 5000u);
  EXPECT_TRUE(Idle(*sims[0]));
}

}  // namespace
