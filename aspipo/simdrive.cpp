// Simulated optical drives: the MMC commands the Labelflash drive module
// sends, answered in memory with the status, sense data and transfer a
// drive would give, every command recorded, and faults on request.
#include "lls/simdrive.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>

namespace aspi {

namespace {

// Each block of a WRITE(12) must bring exactly this many bytes, so 26 blocks need a transfer of
// 63,648.
constexpr uint32_t kBlockBytes = 2448;

// The bytes are widened to unsigned before the shift, so a top byte of 0x80 or more cannot reach a
// sign bit.
uint32_t Be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
void PutBe16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}
void PutBe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (24 - 8 * i));
}

}  // namespace

// Commands and test controls may come from different threads, so after construction this state is
// touched only with the lock held.
struct SimDrive::Impl {
  std::mutex lock;
  std::condition_variable changed;
  SimDriveState state;
  bool labelDisc = true;
  // Both ends are included and are absolute write numbers, the first write being 1.
  struct WriteFault {
    uint32_t from, to;
    SimSense sense;
  };
  std::vector<WriteFault> writeFaults;
  // An entry stays after it is used, so the opcode goes on failing with the same sense.
  std::map<uint8_t, SimSense> commandFaults;
  std::map<uint8_t, uint32_t> shortData;
  uint32_t notReady = 0;
  int64_t vanishIn = -1;  // commands left before the drive goes; -1 never
  uint32_t writesSeen = 0;
  uint32_t pauseAt = 0;   // absolute write number that waits; 0 none
  bool paused = false;
  bool released = false;
  uint32_t keptBlocks = 0;
};

SimDrive::SimDrive(const SimDriveSetup& setup) : setup_(setup), impl_(std::make_unique<Impl>()) {
  impl_->state.page = setup.page;
  impl_->state.labelMode = setup.page[16] == 1;
  impl_->labelDisc = setup.labelDisc;
}

SimDrive::~SimDrive() = default;

// Counts from the writes already seen: after 5 writes, n = 1 and times = 3 fail writes 6 to 8.
void SimDrive::FailWrite(uint32_t n, SimSense sense, uint32_t times) {
  std::lock_guard<std::mutex> g(impl_->lock);
  const uint32_t from = impl_->writesSeen + n;
  impl_->writeFaults.push_back({from, from + times - 1, sense});
}

void SimDrive::FailCommand(uint8_t opcode, SimSense sense) {
  std::lock_guard<std::mutex> g(impl_->lock);
  impl_->commandFaults[opcode] = sense;
}

void SimDrive::ShortData(uint8_t opcode, uint32_t bytes) {
  std::lock_guard<std::mutex> g(impl_->lock);
  impl_->shortData[opcode] = bytes;
}

void SimDrive::NotReadyFor(uint32_t n) {
  std::lock_guard<std::mutex> g(impl_->lock);
  impl_->notReady = n;
}

// With n = 2 two more commands are answered and the third finds the drive gone. Zero clears the
// present flag here, so Present() tells of it without waiting for a command.
void SimDrive::VanishAfter(uint32_t n) {
  std::lock_guard<std::mutex> g(impl_->lock);
  impl_->vanishIn = n;
  if (n == 0) impl_->state.present = false;
}

// Clearing the released flag keeps an earlier Release() from letting this write through. Call it
// before the write is sent, from a thread other than the one that sends it, since Execute() blocks
// there.
void SimDrive::PauseAtWrite(uint32_t n) {
  std::lock_guard<std::mutex> g(impl_->lock);
  impl_->pauseAt = impl_->writesSeen + n;
  impl_->paused = false;
  impl_->released = false;
}

// Returns false if no write has paused within the time.
bool SimDrive::WaitUntilPaused(uint32_t timeoutMs) {
  std::unique_lock<std::mutex> g(impl_->lock);
  return impl_->changed.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return impl_->paused; });
}

// Call it after WaitUntilPaused(): if it comes before the write does, the write passes without
// giving up the lock and the waiter never sees the pause.
void SimDrive::Release() {
  std::lock_guard<std::mutex> g(impl_->lock);
  impl_->released = true;
  impl_->changed.notify_all();
}

void SimDrive::SetLabelDisc(bool present) {
  std::lock_guard<std::mutex> g(impl_->lock);
  impl_->labelDisc = present;
}

SimDriveState SimDrive::State() {
  std::lock_guard<std::mutex> g(impl_->lock);
  return impl_->state;
}

bool SimDrive::Present() {
  std::lock_guard<std::mutex> g(impl_->lock);
  return impl_->state.present;
}

// The return value only tells whether the drive was reached. A command the drive refuses still
// returns 0, with the refusal in the SCSI status and sense data.
int32_t SimDrive::Execute(PassThrough* c) {
  std::unique_lock<std::mutex> g(impl_->lock);
  Impl& m = *impl_;
  SimDriveState& s = m.state;
  if (!s.present) return kInvalidHandle;
  if (m.vanishIn == 0) {
    s.present = false;
    return kInvalidHandle;
  }
  if (m.vanishIn > 0) --m.vanishIn;

  // Recorded before the fault checks, so commands answered with not ready or a requested fault are
  // listed too; those sent to a vanished drive are not.
  SimCommand rec;
  std::copy(c->cdb, c->cdb + 16, rec.cdb.begin());
  rec.cdbLength = c->cdbLength;
  rec.direction = c->direction;
  rec.length = c->length;
  s.commands.push_back(rec);

  c->transferred = 0;
  c->senseLength = 0;
  c->scsiStatus = 0;
  const uint8_t op = c->cdb[0];
  // Fills fixed-format sense data: byte 7 counts the bytes after the first 8, so 8 + 10 gives the
  // length of 18.
  auto check = [&](SimSense k) {
    c->scsiStatus = 2;
    std::memset(c->sense, 0, sizeof c->sense);
    c->sense[0] = 0x70;
    c->sense[2] = k.key;
    c->sense[7] = 10;
    c->sense[12] = k.asc;
    c->sense[13] = k.ascq;
    c->senseLength = 18;
    return 0;
  };
  // The smallest limit wins: 56 bytes offered for a 56-byte buffer with ShortData at 20 transfer
  // 20, and the rest of the buffer is left as it was. A command not marked as a read gets none.
  auto dataIn = [&](const uint8_t* bytes, uint32_t size) {
    uint32_t n = std::min(size, c->direction == 1 ? c->length : 0u);
    if (auto it = m.shortData.find(op); it != m.shortData.end()) n = std::min(n, it->second);
    if (n) std::memcpy(c->data, bytes, n);
    c->transferred = n;
    return 0;
  };
  const bool medium = !s.trayOpen;
  // INQUIRY is answered even while the drive is getting ready, and does not use up the count.
  if (m.notReady > 0 && op != 0x12) {
    --m.notReady;
    return check({0x02, 0x04, 0x01});
  }
  // Checked before the command is carried out, so a failed one changes no tray, lock or page, and
  // a failed WRITE(12) does not advance the write number.
  if (auto it = m.commandFaults.find(op); it != m.commandFaults.end()) return check(it->second);

  switch (op) {
    case 0x00:  // TEST UNIT READY
      ++s.unitReadyCount;
      if (!medium) return check({0x02, 0x3A, 0x00});
      return 0;
    case 0x12: {  // INQUIRY
      if (!setup_.inquiry.empty())
        return dataIn(setup_.inquiry.data(), std::min<uint32_t>(uint32_t(setup_.inquiry.size()), c->cdb[4]));
      uint8_t d[56] = {};
      d[0] = setup_.deviceType;
      d[2] = 0x05;
      d[3] = 0x02;
      // The additional length leaves out the first 5 bytes: 56 - 5 = 51.
      d[4] = 51;
      auto put = [&](int at, const std::string& text, int size) {
        for (int i = 0; i < size; ++i) d[at + i] = i < int(text.size()) ? uint8_t(text[i]) : ' ';
      };
      put(8, setup_.vendor, 8);
      put(16, setup_.product, 16);
      put(32, setup_.revision, 4);
      return dataIn(d, std::min<uint32_t>(56, c->cdb[4]));
    }
    case 0x1E:  // PREVENT ALLOW MEDIUM REMOVAL
      s.removalPrevented = (c->cdb[4] & 1) != 0;
      return 0;
    case 0x1B:  // START STOP UNIT
      // Bit 1 asks for a tray movement and bit 0 gives its way: 2 opens, 3 closes. Without bit 1
      // nothing changes. The removal lock stops only the opening.
      if ((c->cdb[4] & 2) != 0) {
        if ((c->cdb[4] & 1) == 0) {
          if (s.removalPrevented) return check({0x05, 0x53, 0x02});
          s.trayOpen = true;
        } else {
          s.trayOpen = false;
        }
      }
      return 0;
    case 0x35:  // SYNCHRONIZE CACHE
      if (!medium) return check({0x02, 0x3A, 0x00});
      return 0;
    case 0x43: {  // READ TOC/PMA/ATIP
      if (!medium) return check({0x02, 0x3A, 0x00});
      if ((c->cdb[2] & 0x0F) != 2) return check({0x05, 0x24, 0x00});
      if (!setup_.toc.empty())
        return dataIn(setup_.toc.data(), std::min<uint32_t>(uint32_t(setup_.toc.size()), Be16(c->cdb + 7)));
      uint8_t d[26] = {};
      // The length field does not count its own two bytes: 26 - 2 = 24.
      PutBe16(d, 24);
      d[2] = 1;
      d[3] = 1;
      d[4] = 1;     // session 1
      d[5] = 0x14;  // ADR 1, data track
      d[7] = 0xA0;  // first track descriptor
      // The only byte of the built answer that depends on SetLabelDisc().
      d[8] = m.labelDisc ? 0x70 : 0x00;
      d[15] = 0x14;
      d[18] = 0xA1;
      return dataIn(d, std::min<uint32_t>(26, Be16(c->cdb + 7)));
    }
    case 0x5A:  // MODE SENSE(10)
      if ((c->cdb[2] & 0x3F) != 0x2D) return check({0x05, 0x24, 0x00});
      return dataIn(s.page.data(), std::min<uint32_t>(200, Be16(c->cdb + 7)));
    case 0x55: {  // MODE SELECT(10)
      const uint32_t n = Be16(c->cdb + 7);
      // The length tests must stand before the page code test, which reads byte 8 of the buffer.
      if (c->direction != 0 || n < 200 || c->length < 200 || (c->data[8] & 0x3F) != 0x2D)
        return check({0x05, 0x26, 0x00});
      std::copy(c->data, c->data + 200, s.page.begin());
      s.labelMode = s.page[16] == 1;
      ++s.pageWrites;
      c->transferred = 200;
      return 0;
    }
    case 0xAA: {  // WRITE(12)
      // Counted before any refusal, so refused writes use up numbers as well.
      const uint32_t number = ++m.writesSeen;
      SimWrite w;
      w.address = Be32(c->cdb + 2);
      w.blocks = Be32(c->cdb + 6);
      if (m.pauseAt && number == m.pauseAt) {
        m.paused = true;
        m.changed.notify_all();
        // The wait gives up the lock, so State(), Release() and other commands can run while this
        // write is held.
        m.changed.wait(g, [&] { return m.released; });
        m.paused = false;
      }
      for (const auto& f : m.writeFaults)
        if (number >= f.from && number <= f.to) {
          s.writes.push_back(w);
          return check(f.sense);
        }
      if (!medium) {
        s.writes.push_back(w);
        return check({0x02, 0x3A, 0x00});
      }
      // The product is taken in 64 bits: in 32 bits, 1,754,481 blocks would wrap to 2,192 bytes
      // and could match a small transfer.
      if (!s.labelMode || c->direction != 0 || uint64_t(w.blocks) * kBlockBytes != c->length) {
        s.writes.push_back(w);
        return check({0x05, 0x2C, 0x00});
      }
      w.accepted = true;
      s.writes.push_back(w);
      // The limit spans all writes: with keepBlocks at 30, two writes of 26 blocks keep 26 and
      // then 4.
      for (uint32_t b = 0; b < w.blocks && m.keptBlocks < setup_.keepBlocks; ++b, ++m.keptBlocks)
        s.keptBytes.insert(s.keptBytes.end(), c->data + b * kBlockBytes, c->data + (b + 1) * kBlockBytes);
      c->transferred = c->length;
      return 0;
    }
    default:
      return check({0x05, 0x20, 0x00});
  }
}

namespace {

// A handle is simply the drive's index, so opening twice gives the same number and closing has
// nothing to free. The drives are not owned and must outlive this object.
class SimDevices : public Devices {
 public:
  explicit SimDevices(std::vector<SimDrive*> drives) : drives_(std::move(drives)) {}

  std::string DriveDevice(int32_t letter) override {
    const int32_t i = letter - 3;
    // A vanished drive leaves its letter empty rather than moving the later drives up.
    if (i < 0 || i >= int32_t(drives_.size()) || !drives_[i]->Present()) return {};
    return "sim" + std::to_string(i);
  }
  int32_t Open(const std::string& device, bool) override {
    if (device.compare(0, 3, "sim") != 0) return -1;
    const int32_t i = std::atoi(device.c_str() + 3);
    if (i < 0 || i >= int32_t(drives_.size()) || !drives_[i]->Present()) return -1;
    return i;
  }
  void Close(int32_t) override {}
  int32_t QueryAddress(int32_t handle, DeviceAddress* address) override {
    if (handle < 0 || handle >= int32_t(drives_.size())) return kInvalidHandle;
    const SimDriveSetup& s = drives_[handle]->Setup();
    if (!s.addressKnown) return kAddressNotSupported;
    *address = s.address;
    return kAddressKnown;
  }
  int32_t Execute(int32_t handle, PassThrough* command) override {
    // Presence is not tested here, because the drive itself answers kInvalidHandle once it is
    // gone.
    if (handle < 0 || handle >= int32_t(drives_.size())) return kInvalidHandle;
    return drives_[handle]->Execute(command);
  }

 private:
  std::vector<SimDrive*> drives_;
};

}  // namespace

void aspiUseSimulatedDrives(const std::vector<SimDrive*>& drives) {
  aspiUseDevices(std::make_unique<SimDevices>(drives));
}

// Bytes not set here stay zero, among them byte 16, so a drive made with this page starts outside
// label mode.
std::array<uint8_t, 200> aspiSimPage(const std::vector<SimSpeed>& speeds, uint16_t spacingNum, uint16_t spacingDen,
                                     uint16_t divisor, uint32_t largestBlocks) {
  std::array<uint8_t, 200> p{};
  PutBe16(p.data(), 198);  // mode data length
  p[8] = 0x2D;
  // The page length leaves out the 8-byte header and the page's own first two bytes: 200 - 8 - 2 =
  // 190.
  p[9] = 190;
  p[18] = uint8_t(std::min<size_t>(speeds.size(), 7));
  PutBe32(p.data() + 22, largestBlocks);
  PutBe16(p.data() + 58, divisor);
  PutBe16(p.data() + 60, divisor);
  PutBe16(p.data() + 62, spacingNum);
  PutBe16(p.data() + 64, spacingDen);
  for (size_t i = 0; i < speeds.size() && i < 7; ++i) {
    // Entries are 12 bytes apart, so the seventh starts at 164; the last two bytes of each stay
    // zero.
    uint8_t* e = p.data() + 92 + 12 * i;
    PutBe16(e, speeds[i].rpmNum);
    PutBe16(e + 2, speeds[i].rpmDen);
    PutBe16(e + 4, speeds[i].facNum);
    PutBe16(e + 6, speeds[i].facDen);
    PutBe16(e + 8, speeds[i].minPasses);
  }
  return p;
}

}  // namespace aspi
