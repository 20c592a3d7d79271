// The devices behind the SCSI pass-through layer (aspipo.so): where the
// layer finds its optical drives and how one command reaches one of them.
// The layer has two of these: the kernel's SCSI generic interface (SG_IO on
// /dev/sr* and /dev/sg*) and a simulated drive set that answers in memory, as
// tests and the label tool's --simulate use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "lls/aspi.h"

namespace aspi {

// A drive's SCSI address as the system reports it.
struct DeviceAddress {
  int32_t adapter = 0;  // port (host) number
  int32_t target = 0;
  int32_t lun = 0;
};

// Answers of the address query.
enum : int32_t {
  kAddressKnown = 0,
  kAddressNotSupported = 50,  // the system gives no address: the layer makes one up
};

// Answers of Execute besides 0 (the command reached the drive).
enum : int32_t {
  kInvalidHandle = 6,    // the handle no longer names a device (opened again once)
  kMediaChanged = 1110,  // the medium changed under the handle (opened again once)
  kDeviceError = 31,     // any other failure of the pass-through call
};

// One command as the pass-through call carries it.
struct PassThrough {
  uint8_t cdb[16] = {};
  uint8_t cdbLength = 0;
  uint8_t direction = 2;  // 0 data out, 1 data in, 2 none
  uint8_t* data = nullptr;
  uint32_t length = 0;
  // Written by the device:
  uint8_t scsiStatus = 0;
  uint8_t sense[32] = {};
  uint8_t senseLength = 0;  // sense bytes the device returned
  uint32_t transferred = 0;  // data bytes actually moved
};

class Devices {
 public:
  virtual ~Devices() = default;
  // The device behind drive letter `letter` (0 is A:) when it is an optical
  // drive; empty otherwise.
  virtual std::string DriveDevice(int32_t letter) = 0;
  // A handle (0 or more) for the device, or -1.
  virtual int32_t Open(const std::string& device, bool readWrite) = 0;
  virtual void Close(int32_t handle) = 0;
  // kAddressKnown with the address, kAddressNotSupported, or another failure.
  virtual int32_t QueryAddress(int32_t handle, DeviceAddress* address) = 0;
  // 0 when the command reached the drive (status, sense and transfer set),
  // else kInvalidHandle, kMediaChanged or kDeviceError.
  virtual int32_t Execute(int32_t handle, PassThrough* command) = 0;
};

// The kernel's SCSI generic interface over the device nodes of `devFolder`
// ("/dev" on a machine): sr0, sr1, ... then each sgN of a CD/DVD device no
// sr node names, letters D: onwards in that order. A node that is not a
// character device of its kind is skipped.
std::unique_ptr<Devices> aspiKernelDevices(const std::string& devFolder);

// Puts the layer on other devices (null: back to the kernel's under /dev)
// and forgets every drive it knew; the next call scans again.
void aspiUseDevices(std::unique_ptr<Devices> devices);

// Closes every idle handle whose close time has passed (what the layer's
// close timer does every 2,000 ms); the number of handles still open.
int32_t aspiCloseIdleHandles();

}  // namespace aspi
