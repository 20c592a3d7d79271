// Simulated optical drives behind the SCSI pass-through layer: each answers
// the commands of the Labelflash drive module as a drive of the MMC command
// set does (INQUIRY, TEST UNIT READY, PREVENT/ALLOW MEDIUM REMOVAL, START
// STOP UNIT, READ TOC, MODE SENSE(10) and MODE SELECT(10) of the vendor page
// 0x2D, WRITE(12), SYNCHRONIZE CACHE), records every command it receives,
// and can be told to fail: error answers, short data, other sense codes, a
// drive that vanishes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "lls/scsiport.h"

namespace aspi {

// A command as the simulated drive received it.
struct SimCommand {
  std::array<uint8_t, 16> cdb{};
  uint8_t cdbLength = 0;
  uint8_t direction = 2;
  uint32_t length = 0;
};

// A WRITE(12) as the drive received and accepted or refused it.
struct SimWrite {
  uint32_t address = 0;
  uint32_t blocks = 0;
  bool accepted = false;
};

// A fault the drive answers one command with: a check condition with the
// sense key byte (byte 2 whole), ASC and ASCQ given.
struct SimSense {
  uint8_t key = 0;
  uint8_t asc = 0;
  uint8_t ascq = 0;
};

struct SimDriveSetup {
  std::string vendor = "KORVALIN";     // INQUIRY bytes 8-15 (padded with spaces)
  std::string product = "LF SIMULATED";  // bytes 16-31
  std::string revision = "1.00";        // bytes 32-35
  uint8_t deviceType = 5;               // INQUIRY byte 0
  bool addressKnown = false;            // false: the system gives no address
  DeviceAddress address;
  std::array<uint8_t, 200> page{};      // MODE SENSE(10) data of page 0x2D
  bool labelDisc = true;                // a Labelflash disc is in the tray
  uint32_t keepBlocks = 64;             // written blocks whose bytes are kept
  // When not empty, the drive's INQUIRY and READ TOC data as given.
  std::vector<uint8_t> inquiry;
  std::vector<uint8_t> toc;
};

// The state of a simulated drive that tests read back.
struct SimDriveState {
  bool present = true;
  bool trayOpen = false;
  bool removalPrevented = false;
  bool labelMode = false;  // the page's label write mode as last selected
  std::array<uint8_t, 200> page{};
  std::vector<SimCommand> commands;
  std::vector<SimWrite> writes;
  std::vector<uint8_t> keptBytes;  // the first keepBlocks blocks written, in order
  uint32_t pageWrites = 0;
  uint32_t unitReadyCount = 0;
};

class SimDrive {
 public:
  explicit SimDrive(const SimDriveSetup& setup);
  ~SimDrive();
  SimDrive(const SimDrive&) = delete;
  SimDrive& operator=(const SimDrive&) = delete;

  // Faults. Each applies from now on, until changed.
  // The n-th WRITE(12) from now (1 the next) is answered with the sense,
  // `times` times in a row.
  void FailWrite(uint32_t n, SimSense sense, uint32_t times = 1);
  // Every command with this operation code is answered with the sense.
  void FailCommand(uint8_t opcode, SimSense sense);
  // Data-in commands with this operation code move only `bytes` bytes.
  void ShortData(uint8_t opcode, uint32_t bytes);
  // The next `n` commands other than INQUIRY find the drive becoming ready
  // (not ready, ASC 04): the layer repeats them.
  void NotReadyFor(uint32_t n);
  // After `n` more commands the drive is gone: its device no longer exists.
  void VanishAfter(uint32_t n);
  // The n-th WRITE(12) from now waits until Release() (Paused() tells when a
  // write waits there).
  void PauseAtWrite(uint32_t n);
  bool WaitUntilPaused(uint32_t timeoutMs);
  void Release();
  // The drive's tray: a disc put in or taken out.
  void SetLabelDisc(bool present);

  SimDriveState State();
  // Executes one command (the layer's pass-through call).
  int32_t Execute(PassThrough* command);
  const SimDriveSetup& Setup() const { return setup_; }
  bool Present();

 private:
  struct Impl;
  SimDriveSetup setup_;
  std::unique_ptr<Impl> impl_;
};

// Makes the simulated drives the layer's devices (letters D:, E:, ... in the
// order given) and forgets what the layer knew. The drives stay owned by the
// caller and must outlive their use; aspiUseDevices(nullptr) ends it.
void aspiUseSimulatedDrives(const std::vector<SimDrive*>& drives);

// A vendor page image: `entries` speed entries (rotation speed rpmNum/rpmDen
// revolutions per minute, speed factor facNum/facDen, minimum passes), ring
// spacing ratio spacingNum/spacingDen, divisor A (bits 2-3 of byte 14 clear),
// largest blocks per WRITE.
struct SimSpeed {
  uint16_t rpmNum, rpmDen, facNum, facDen, minPasses;
};
std::array<uint8_t, 200> aspiSimPage(const std::vector<SimSpeed>& speeds, uint16_t spacingNum,
                                             uint16_t spacingDen, uint16_t divisor, uint32_t largestBlocks);

}  // namespace aspi
