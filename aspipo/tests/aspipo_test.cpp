// The pass-through layer: addresses given to drive letters, the three
// request kinds, command execution with its retries, and the devices of
// the kernel's interface that are no drives.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "kvos/clock.h"
#include "lls/simdrive.h"

namespace {

using aspi::SimDrive;
using aspi::SimDriveSetup;

SimDriveSetup DriveAt(bool known = false, int32_t adapter = 0, int32_t target = 0) {
  SimDriveSetup s;
  s.addressKnown = known;
  s.address = {adapter, target, 0};
  s.page = aspi::aspiSimPage({{7875, 1, 189, 4, 16}}, 95, 1, 8, 26);
  return s;
}

class Layer : public ::testing::Test {
 protected:
  void TearDown() override { aspi::aspiUseDevices(nullptr); }
  void Use(std::vector<SimDriveSetup> setups) {
    drives.clear();
    std::vector<SimDrive*> raw;
    for (const auto& s : setups) {
      drives.push_back(std::make_unique<SimDrive>(s));
      raw.push_back(drives.back().get());
    }
    aspi::aspiUseSimulatedDrives(raw);
  }
  // One command to (adapter, target).
  DWORD Exec(int adapter, int target, std::vector<uint8_t> cdb, BYTE flags, uint8_t* data = nullptr,
             uint32_t length = 0, SRB_ExecSCSICmd* out = nullptr) {
    SRB_ExecSCSICmd srb{};
    srb.SRB_Cmd = SC_EXEC_SCSI_CMD;
    srb.SRB_HaId = BYTE(adapter);
    srb.SRB_Target = BYTE(target);
    srb.SRB_Flags = flags;
    srb.SRB_BufPointer = data;
    srb.SRB_BufLen = length;
    srb.SRB_SenseLen = 14;
    srb.SRB_CDBLen = BYTE(cdb.size());
    std::copy(cdb.begin(), cdb.end(), srb.CDBByte);
    const DWORD r = SendASPI32Command(&srb);
    if (out) *out = srb;
    return r;
  }
  std::vector<std::unique_ptr<SimDrive>> drives;
};

TEST_F(Layer, DriveLettersGetTheSystemsAddressOrAMadeUpOne) {
  struct Case {
    const char* name;
    std::vector<SimDriveSetup> drives;
    DWORD support;
    std::vector<std::pair<int, int>> addresses;  // per letter D:, E:, ...
  };
  std::vector<SimDriveSetup> nine(9, DriveAt());
  std::vector<std::pair<int, int>> nineAt;
  for (int i = 0; i < 8; ++i) nineAt.push_back({0, i});
  nineAt.push_back({1, 0});
  const Case cases[] = {
      {"two without addresses", {DriveAt(), DriveAt()}, 0x0101, {{0, 0}, {0, 1}}},
      {"port 1 and one without", {DriveAt(true, 1, 0), DriveAt()}, 0x0103, {{1, 0}, {2, 0}}},
      {"nine without addresses", nine, 0x0102, nineAt},
      {"system addresses kept", {DriveAt(true, 0, 3), DriveAt(true, 2, 5)}, 0x0103, {{0, 3}, {2, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Use(c.drives);
    EXPECT_EQ(GetASPI32SupportInfo(), c.support);
    for (size_t i = 0; i < c.addresses.size(); ++i)
      EXPECT_EQ(GetASPIDriveLetter(c.addresses[i].first, c.addresses[i].second), int32_t(3 + i)) << i;
  }
}

TEST_F(Layer, NoDriveMeansNoAdapterAndEveryRequestFails) {
  Use({});
  EXPECT_EQ(GetASPI32SupportInfo(), 0u);
  EXPECT_EQ(LoadASPI(), 0);
  SRB_HAInquiry ha{};
  EXPECT_EQ(SendASPI32Command(&ha), DWORD(SS_ERR));
  EXPECT_EQ(SendASPI32Command(nullptr), DWORD(SS_ERR));
  EXPECT_EQ(GetASPIDriveLetter(0, 0), -1);
}

TEST_F(Layer, AdapterInquiryAndDeviceType) {
  Use({DriveAt(), DriveAt(true, 1, 0)});  // adapters 1 (system) and 2 (made up): count 3
  SRB_HAInquiry ha{};
  ha.SRB_Cmd = SC_HA_INQUIRY;
  ha.SRB_HaId = 2;
  EXPECT_EQ(SendASPI32Command(&ha), DWORD(SS_COMP));
  EXPECT_EQ(ha.HA_Count, 3);
  EXPECT_EQ(ha.HA_SCSI_ID, 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(ha.HA_ManagerId), 16), "ASPIPO v1.000000");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(ha.HA_Identifier), 16), "SCSI Adapter   2");
  const BYTE unique[16] = {0, 0, 0, 8, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(ha.HA_Unique, unique, 16), 0);
  ha.SRB_HaId = 3;
  EXPECT_EQ(SendASPI32Command(&ha), DWORD(SS_INVALID_HA));
  EXPECT_EQ(ha.SRB_Status, SS_INVALID_HA);

  SRB_GDEVBlock dev{};
  dev.SRB_Cmd = SC_GET_DEV_TYPE;
  dev.SRB_HaId = 2;
  EXPECT_EQ(SendASPI32Command(&dev), DWORD(SS_COMP));
  EXPECT_EQ(dev.SRB_DeviceType, 5);
  dev.SRB_Target = 1;
  EXPECT_EQ(SendASPI32Command(&dev), DWORD(SS_NO_DEVICE));
  EXPECT_EQ(dev.SRB_DeviceType, 0x1F);
  BYTE unknown[64] = {7};
  EXPECT_EQ(SendASPI32Command(unknown), DWORD(SS_ERR));
  EXPECT_EQ(unknown[1], SS_ERR);
}

TEST_F(Layer, FlagsGiveTheTransferDirection) {
  Use({DriveAt()});
  uint8_t data[200];
  const struct {
    BYTE flags;
    uint8_t direction;
  } cases[] = {{0x50, 0}, {0x40, 2}, {0x48, 1}, {0x08, 1}, {0x10, 0}};
  for (const auto& c : cases) {
    Exec(0, 0, {0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0}, c.flags, data, sizeof data);
    EXPECT_EQ(drives[0]->State().commands.back().direction, c.direction) << int(c.flags);
  }
  EXPECT_EQ(drives[0]->State().commands.back().cdbLength, 10);
}

TEST_F(Layer, CommandAnswers) {
  Use({DriveAt()});
  SRB_ExecSCSICmd srb;
  // A drive becoming ready is asked again until it is.
  drives[0]->NotReadyFor(3);
  EXPECT_EQ(Exec(0, 0, {0, 0, 0, 0, 0, 0}, 0x40, nullptr, 0, &srb), DWORD(SS_COMP));
  EXPECT_EQ(srb.SRB_TargStat, 0);
  EXPECT_EQ(drives[0]->State().commands.size(), 4u);
  // No medium is answered at once, with the check condition and its sense.
  Exec(0, 0, {0x1B, 0, 0, 0, 0x02, 0}, 0x40);
  const size_t before = drives[0]->State().commands.size();
  EXPECT_EQ(Exec(0, 0, {0, 0, 0, 0, 0, 0}, 0x40, nullptr, 0, &srb), DWORD(SS_COMP));
  EXPECT_EQ(srb.SRB_TargStat, 2);
  EXPECT_EQ(srb.SenseArea[2], 0x02);
  EXPECT_EQ(srb.SenseArea[12], 0x3A);
  EXPECT_EQ(drives[0]->State().commands.size(), before + 1);
  // A command to an address no drive has.
  EXPECT_EQ(Exec(0, 5, {0, 0, 0, 0, 0, 0}, 0x40), DWORD(SS_ERR));
}

TEST_F(Layer, ShortDataSaysSoAndLeavesNoOldBytes) {
  Use({DriveAt()});
  drives[0]->ShortData(0x12, 20);
  uint8_t data[56];
  std::memset(data, 0xEE, sizeof data);
  SRB_ExecSCSICmd srb;
  EXPECT_EQ(Exec(0, 0, {0x12, 0, 0, 0, 56, 0}, 0x48, data, 56, &srb), DWORD(SS_COMP));
  EXPECT_EQ(srb.SRB_HaStat, HASTAT_DO_DU);
  EXPECT_EQ(data[0], 5);
  for (int i = 20; i < 56; ++i) EXPECT_EQ(data[i], 0) << i;
}

TEST_F(Layer, AVanishedDriveFailsAndLeavesTheTable) {
  Use({DriveAt(), DriveAt()});
  ASSERT_EQ(GetASPI32SupportInfo(), 0x0101u);
  drives[0]->VanishAfter(0);
  EXPECT_EQ(Exec(0, 0, {0, 0, 0, 0, 0, 0}, 0x40), DWORD(SS_ERR));
  EXPECT_EQ(Exec(0, 1, {0, 0, 0, 0, 0, 0}, 0x40), DWORD(SS_COMP));
  // The rescan no longer finds the letter; the other drive keeps its address.
  EXPECT_EQ(LoadASPI(), 1);
  EXPECT_EQ(GetASPIDriveLetter(0, 0), -1);
  EXPECT_EQ(GetASPIDriveLetter(0, 1), 4);
}

// Devices that count their handles, fail a command once on request and
// answer the rest through a simulated drive.
class CountingDevices : public aspi::Devices {
 public:
  explicit CountingDevices(SimDrive* drive) : drive_(drive) {}
  std::string DriveDevice(int32_t letter) override { return letter == 3 ? "d" : ""; }
  int32_t Open(const std::string&, bool) override {
    ++opens;
    return next++;
  }
  void Close(int32_t) override { ++closes; }
  int32_t QueryAddress(int32_t, aspi::DeviceAddress*) override { return aspi::kAddressNotSupported; }
  int32_t Execute(int32_t, aspi::PassThrough* c) override {
    if (advanceMs) kvos::AdvanceClock(advanceMs);
    if (failNext) {
      const int32_t e = failNext;
      failNext = 0;
      return e;
    }
    return drive_->Execute(c);
  }
  int opens = 0, closes = 0, next = 0;
  int32_t failNext = 0;
  uint32_t advanceMs = 0;  // virtual time each command takes

 private:
  SimDrive* drive_;
};

TEST_F(Layer, HandlesAreRetriedOnceAndClosedWhenIdle) {
  kvos::UseVirtualClock(1000);
  SimDrive drive(DriveAt());
  auto owned = std::make_unique<CountingDevices>(&drive);
  CountingDevices* devices = owned.get();
  aspi::aspiUseDevices(std::move(owned));
  ASSERT_EQ(GetASPI32SupportInfo(), 0x0101u);
  const int opensAfterScan = devices->opens;
  devices->failNext = aspi::kMediaChanged;
  EXPECT_EQ(Exec(0, 0, {0, 0, 0, 0, 0, 0}, 0x40), DWORD(SS_COMP));
  EXPECT_EQ(devices->opens, opensAfterScan + 1);  // opened again once
  // A second failure of the same kind is answered, not retried for ever.
  devices->failNext = aspi::kDeviceError;
  EXPECT_EQ(Exec(0, 0, {0, 0, 0, 0, 0, 0}, 0x40), DWORD(SS_ERR));
  // The handle stays open until 2,000 ms after its last use.
  EXPECT_EQ(aspi::aspiCloseIdleHandles(), 1);
  kvos::AdvanceClock(1999);
  EXPECT_EQ(aspi::aspiCloseIdleHandles(), 1);
  kvos::AdvanceClock(1);
  EXPECT_EQ(aspi::aspiCloseIdleHandles(), 0);
  EXPECT_EQ(devices->closes, devices->opens);
  kvos::UseRealClock();
}

TEST_F(Layer, ADriveThatStaysNotReadyIsAnsweredAtItsDeadline) {
  // Each command takes a virtual second; the drive never gets ready. The
  // command is asked again until 180 seconds after its first attempt, then
  // the last answer stands.
  kvos::UseVirtualClock(5000);
  SimDrive drive(DriveAt());
  auto owned = std::make_unique<CountingDevices>(&drive);
  CountingDevices* devices = owned.get();
  aspi::aspiUseDevices(std::move(owned));
  ASSERT_EQ(GetASPI32SupportInfo(), 0x0101u);
  drive.NotReadyFor(100000);
  devices->advanceMs = 1000;
  SRB_ExecSCSICmd srb;
  EXPECT_EQ(Exec(0, 0, {0, 0, 0, 0, 0, 0}, 0x40, nullptr, 0, &srb), DWORD(SS_COMP));
  EXPECT_EQ(srb.SRB_TargStat, 2);
  EXPECT_EQ(srb.SenseArea[2], 0x02);
  EXPECT_EQ(srb.SenseArea[12], 0x04);
  EXPECT_EQ(drive.State().commands.size(), 180u);
  aspi::aspiUseDevices(nullptr);
  kvos::UseRealClock();
}

TEST(KernelDevices, NodesThatAreNoDrivesAreSkipped) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("aspidev" + std::to_string(getpid()));
  fs::create_directories(dir);
  { FILE* f = std::fopen((dir / "sr0").c_str(), "w"); std::fclose(f); }  // a plain file
  fs::create_symlink("/dev/null", dir / "sr1");                              // another kind of device
  ASSERT_EQ(mkfifo((dir / "sg0").c_str(), 0600), 0);                       // a FIFO
  fs::create_directory(dir / "sr2");                                       // a folder
  fs::create_symlink("/dev/null", dir / "sg1");
  auto devices = aspi::aspiKernelDevices(dir.string());
  for (int letter = 0; letter < 26; ++letter) EXPECT_EQ(devices->DriveDevice(letter), "") << letter;
  // Opening checks the node again: no device of another kind is used.
  EXPECT_EQ(devices->Open("/dev/null", true), -1);
  EXPECT_EQ(devices->Open((dir / "sg0").string(), false), -1);
  aspi::aspiUseDevices(aspi::aspiKernelDevices(dir.string()));
  EXPECT_EQ(GetASPI32SupportInfo(), 0u);
  aspi::aspiUseDevices(nullptr);
  fs::remove_all(dir);
}

}  // namespace
