// The stay-awake request of a label write, against a stand-in logind on
// the test's own system bus: taken when the write thread starts, given back
// when the write ends or is aborted; without logind the label is still
// written and the reason is told once.
#include <thread>

#include "fake_logind.h"
#include "llsfixture.h"
#include "session_bus.h"

namespace {

using llstest::Drive;
using llstest::Drives;

// 9000 rpm, factor 4: 2 blocks a WRITE, 8249 WRITEs a label.
std::array<uint8_t, 200> SmallPage() { return aspi::aspiSimPage({{9000, 1, 4, 1, 2}}, 8, 1, 1, 26); }

std::string LabelFile() {
  return llstest::WriteFile("awake.bmp", llstest::BitmapBytes(64, 64, [](uint32_t x, uint32_t y) {
                              return std::tuple<int, int, int>{int(x * 4) & 0xFF, int(y * 4) & 0xFF, 128};
                            }));
}

TEST_F(Drives, TheMachineStaysAwakeExactlyWhileALabelIsWritten) {
  kvtest::SessionBus bus("DBUS_SYSTEM_BUS_ADDRESS");
  ASSERT_TRUE(bus.Ok()) << "dbus-daemon did not start";
  kvtest::FakeLogind logind;
  ASSERT_TRUE(logind.Ok());
  Use({Drive("KORVALIN", "LF", SmallPage())});
  ASSERT_EQ(Init(), 0);
  const std::string file = LabelFile();
  // A write to its end, then one aborted half-way: each holds its own lock.
  for (const bool abort : {false, true}) {
    SCOPED_TRACE(abort ? "aborted" : "to the end");
    const size_t lock = logind.Locks().size();
    if (abort) {
      ASSERT_EQ(object->IsLlsDiscLoaded(0), 0);  // closes the tray the first write opened
    }
    sims[0]->PauseAtWrite(3);
    ASSERT_EQ(object->PrintBitmap(0, 0, 0, llstest::Wide(file).c_str()), 0);
    ASSERT_TRUE(sims[0]->WaitUntilPaused(60000));
    const auto locks = logind.Locks();
    ASSERT_EQ(locks.size(), lock + 1);
    EXPECT_EQ(locks[lock].what, "sleep:idle");
    EXPECT_EQ(locks[lock].mode, "block");
    EXPECT_EQ(locks[lock].who, "Korvaline");
    EXPECT_FALSE(logind.Released(lock, 0));
    if (abort) {
      EXPECT_EQ(object->Abort(), 0);
    }
    sims[0]->Release();
    int32_t percent = -1;
    EXPECT_EQ(WaitForEnd(&percent), abort ? LlsCode(LLS_E_ABORTED) : 0);
    EXPECT_TRUE(logind.Released(lock, 30000));
    EXPECT_EQ(logind.Locks().size(), lock + 1);
  }
}

TEST_F(Drives, WithoutLogindTheLabelIsWrittenAndTheReasonToldOnce) {
  kvtest::SessionBus bus("DBUS_SYSTEM_BUS_ADDRESS");
  ASSERT_TRUE(bus.Ok()) << "dbus-daemon did not start";
  Use({Drive("KORVALIN", "LF", SmallPage())});
  ASSERT_EQ(Init(), 0);
  const std::string file = LabelFile();
  testing::internal::CaptureStderr();
  for (int round = 0; round < 2; ++round) {
    if (round) {
      ASSERT_EQ(object->IsLlsDiscLoaded(0), 0);
    }
    ASSERT_EQ(object->PrintBitmap(0, 0, 0, llstest::Wide(file).c_str()), 0);
    int32_t percent = -1;
    EXPECT_EQ(WaitForEnd(&percent), 0);
    EXPECT_EQ(percent, 10000);
  }
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_EQ(sims[0]->State().writes.size(), 2 * 8249u);
  const std::string line = "llsbridge: the machine may sleep during label writes: ";
  ASSERT_NE(told.find(line), std::string::npos) << told;
  EXPECT_EQ(told.find(line, told.find(line) + 1), std::string::npos) << told;
  EXPECT_NE(told.find("ServiceUnknown"), std::string::npos) << told;
}

}  // namespace
