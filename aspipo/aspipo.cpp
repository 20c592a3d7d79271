// aspipo: adapter and target addressing over the system's SCSI pass-through.
// Every optical drive letter gets an adapter, target and LUN (the system's
// own, or made up when the system gives none), and a request block names
// the drive by them. Commands run synchronously; device handles are opened
// on demand and closed 2,000 ms after their last use.
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "kvos/clock.h"
#include "lls/aspi.h"
#include "lls/scsiport.h"

namespace {

constexpr int kLetters = 26;
constexpr int32_t kPendingAdapter = 255;
constexpr uint32_t kCloseDelayMs = 2000;
constexpr uint32_t kNotReadyDeadlineMs = 180000;

struct Entry {
  int32_t present = 0;
  int32_t uses = 0;
  int32_t adapter = 0;
  int32_t target = 0;
  int32_t lun = 0;
  uint32_t closeTime = 0;
  int32_t handle = -1;
  std::string device;
};

struct Table {
  std::mutex lock;
  bool built = false;
  Entry entries[kLetters];
  int32_t adapterCount = 0;
  std::unique_ptr<aspi::Devices> devices;
  // The close timer: a thread of its own that wakes every 2,000 ms while a
  // handle is open.
  std::thread closer;
  std::condition_variable wake;
  bool closerRunning = false;
  bool stopping = false;
  ~Table() {
    {
      std::lock_guard<std::mutex> g(lock);
      stopping = true;
    }
    wake.notify_all();
    if (closer.joinable()) closer.join();
    for (Entry& e : entries)
      if (e.handle >= 0 && devices) devices->Close(e.handle);
  }
};

Table& TheTable() {
  static Table table;
  return table;
}

aspi::Devices& DevicesOf(Table& t) {
  if (!t.devices) t.devices = aspi::aspiKernelDevices("/dev");
  return *t.devices;
}

// Under the lock: opens the entry's device when it has no handle; counts a
// use when a handle results.
bool OpenDrive(Table& t, Entry& e) {
  if (e.handle < 0) {
    e.handle = DevicesOf(t).Open(e.device, true);
    if (e.handle < 0) e.handle = DevicesOf(t).Open(e.device, false);
  }
  if (e.handle < 0) return false;
  ++e.uses;
  return true;
}

void CloserLoop();

// Under the lock: one use fewer; the handle closes now or 2,000 ms later.
void ReleaseDrive(Table& t, Entry& e, bool now) {
  if (e.uses > 0) --e.uses;
  if (e.handle < 0) return;
  if (now) {
    DevicesOf(t).Close(e.handle);
    e.handle = -1;
    return;
  }
  e.closeTime = kvos::TickCount() + kCloseDelayMs;
  if (!t.closerRunning && !t.stopping) {
    if (t.closer.joinable()) t.closer.join();  // a timer that stopped itself
    t.closerRunning = true;
    t.closer = std::thread(CloserLoop);
  }
}

// Under the lock: closes idle handles whose time has come; the handles left.
int32_t CloseIdle(Table& t) {
  int32_t open = 0;
  const uint32_t now = kvos::TickCount();
  for (Entry& e : t.entries) {
    if (e.handle < 0) continue;
    if (e.uses == 0 && kvos::TickDiff(now, e.closeTime) >= 0) {
      DevicesOf(t).Close(e.handle);
      e.handle = -1;
    } else {
      ++open;
    }
  }
  return open;
}

void CloserLoop() {
  Table& t = TheTable();
  std::unique_lock<std::mutex> g(t.lock);
  while (!t.stopping) {
    t.wake.wait_for(g, std::chrono::milliseconds(kCloseDelayMs));
    if (t.stopping) break;
    if (CloseIdle(t) == 0) break;
  }
  t.closerRunning = false;
}

// Under the lock: the address of one letter's drive; true when known.
bool QueryAddress(Table& t, Entry& e) {
  if (!OpenDrive(t, e)) return false;
  aspi::DeviceAddress a;
  const int32_t r = DevicesOf(t).QueryAddress(e.handle, &a);
  bool ok = true;
  if (r == aspi::kAddressKnown) {
    e.adapter = a.adapter;
    e.target = a.target;
    e.lun = a.lun;
  } else if (r == aspi::kAddressNotSupported) {
    e.adapter = kPendingAdapter;
    e.target = 0;
    e.lun = 0;
  } else {
    ok = false;
  }
  ReleaseDrive(t, e, false);
  return ok;
}

// Under the lock: scans the letters and hands out made-up addresses.
bool Build(Table& t) {
  if (!t.built) {
    for (Entry& e : t.entries) e = Entry();
    t.built = true;
  }
  for (int i = 0; i < kLetters; ++i) {
    Entry& e = t.entries[i];
    const std::string device = DevicesOf(t).DriveDevice(i);
    if (device.empty() || (e.present && device != e.device)) {
      if (e.handle >= 0) DevicesOf(t).Close(e.handle);
      e = Entry();
      if (device.empty()) continue;
    }
    if (!e.present) {
      e.device = device;
      if (QueryAddress(t, e)) {
        e.present = 1;
      } else {
        if (e.handle >= 0) DevicesOf(t).Close(e.handle);
        e = Entry();
      }
    }
  }
  int32_t count = 0;
  for (const Entry& e : t.entries)
    if (e.present && e.adapter != kPendingAdapter) count = std::max(count, e.adapter + 1);
  int32_t target = 0;
  for (Entry& e : t.entries) {
    if (!e.present || e.adapter != kPendingAdapter) continue;
    if (target > 7) {
      ++count;
      target = 0;
    }
    e.adapter = count;
    e.target = target++;
  }
  if (target > 0) ++count;
  t.adapterCount = count;
  return count > 0;
}

void EnsureBuilt(Table& t) {
  if (!t.built) Build(t);
}

Entry* Find(Table& t, int32_t adapter, int32_t target, int32_t lun) {
  for (Entry& e : t.entries)
    if (e.present && e.adapter == adapter && e.target == target && e.lun == lun) return &e;
  return nullptr;
}

void PadCopy(BYTE* to, const char* text, size_t size) {
  std::memset(to, ' ', size);
  std::memcpy(to, text, std::min(size, std::strlen(text)));
}

DWORD HaInquiry(Table& t, SRB_HAInquiry* srb) {
  srb->HA_Count = static_cast<BYTE>(t.adapterCount);
  if (srb->SRB_HaId >= t.adapterCount) {
    srb->SRB_Status = SS_INVALID_HA;
    return SS_INVALID_HA;
  }
  srb->HA_SCSI_ID = 1;
  PadCopy(srb->HA_ManagerId, "ASPIPO v1.000000", 16);
  char id[32];
  std::snprintf(id, sizeof id, "SCSI Adapter %3d", int(srb->SRB_HaId));
  PadCopy(srb->HA_Identifier, id, 16);
  std::memset(srb->HA_Unique, 0, sizeof srb->HA_Unique);
  srb->HA_Unique[3] = 8;          // largest target count
  srb->HA_Unique[4] = 0x00;       // largest transfer: 0x00010000, little-endian
  srb->HA_Unique[5] = 0x00;
  srb->HA_Unique[6] = 0x01;
  srb->HA_Unique[7] = 0x00;
  srb->SRB_Status = SS_COMP;
  return SS_COMP;
}

DWORD DevType(Table& t, SRB_GDEVBlock* srb) {
  if (Find(t, srb->SRB_HaId, srb->SRB_Target, srb->SRB_Lun)) {
    srb->SRB_Status = SS_COMP;
    srb->SRB_DeviceType = 5;
  } else {
    srb->SRB_Status = SS_NO_DEVICE;
    srb->SRB_DeviceType = 0x1F;
  }
  return srb->SRB_Status;
}

DWORD Fail(SRB_ExecSCSICmd* srb) {
  srb->SRB_Status = SS_ERR;
  return SS_ERR;
}

DWORD Exec(Table& t, std::unique_lock<std::mutex>& g, SRB_ExecSCSICmd* srb) {
  Entry* e = Find(t, srb->SRB_HaId, srb->SRB_Target, srb->SRB_Lun);
  if (!e) return Fail(srb);
  const uint32_t deadline = kvos::TickCount() + kNotReadyDeadlineMs;
  bool reopened = false;
  for (;;) {
    if (!OpenDrive(t, *e)) return Fail(srb);
    const int32_t handle = e->handle;
    aspi::PassThrough pt;
    pt.cdbLength = std::min<uint8_t>(srb->SRB_CDBLen, 16);
    std::memcpy(pt.cdb, srb->CDBByte, pt.cdbLength);
    pt.direction = (srb->SRB_Flags & SRB_DIR_IN) ? 1 : (srb->SRB_Flags & SRB_DIR_OUT) ? 0 : 2;
    pt.data = srb->SRB_BufPointer;
    pt.length = pt.data ? srb->SRB_BufLen : 0;
    if (!pt.data) pt.direction = 2;
    // The call itself runs outside the lock: other drives, or other threads
    // on this one, go on meanwhile (each holding a use of the handle).
    g.unlock();
    const int32_t error = DevicesOf(t).Execute(handle, &pt);
    g.lock();
    ReleaseDrive(t, *e, false);
    // The sense area of the block holds 16 bytes, however many were asked.
    const uint32_t senseCopy = std::min<uint32_t>({srb->SRB_SenseLen, 32, kAspiSenseArea});
    if (senseCopy) std::memcpy(srb->SenseArea, pt.sense, senseCopy);
    if (error == 0) {
      srb->SRB_Status = SS_COMP;
      srb->SRB_TargStat = pt.scsiStatus;
      // Data that came up short is said so, and the part never moved holds
      // no bytes of an earlier command.
      if (pt.direction != 2 && pt.transferred < pt.length) {
        srb->SRB_HaStat = HASTAT_DO_DU;
        if (pt.direction == 1) std::memset(pt.data + pt.transferred, 0, pt.length - pt.transferred);
      } else {
        srb->SRB_HaStat = HASTAT_OK;
      }
      const bool becomingReady = pt.scsiStatus == 2 && (pt.sense[0] & 0x7F) == 0x70 &&
                                 (pt.sense[2] & 0x0F) == 2 && pt.sense[12] == 0x04;
      if (becomingReady && kvos::TickDiff(deadline, kvos::TickCount()) > 0) {
        g.unlock();
        sched_yield();
        g.lock();
        e = Find(t, srb->SRB_HaId, srb->SRB_Target, srb->SRB_Lun);
        if (!e) return Fail(srb);
        continue;
      }
      return SS_COMP;
    }
    srb->SRB_Status = SS_ERR;
    srb->SRB_TargStat = 0;
    if ((error == aspi::kInvalidHandle || error == aspi::kMediaChanged) && !reopened) {
      reopened = true;
      if (e->handle == handle) {
        DevicesOf(t).Close(e->handle);  // a handle that no longer works is let go either way
        e->handle = -1;
      }
      continue;
    }
    return SS_ERR;
  }
}

}  // namespace

DWORD GetASPI32SupportInfo() {
  Table& t = TheTable();
  std::lock_guard<std::mutex> g(t.lock);
  EnsureBuilt(t);
  return t.adapterCount > 0 ? (0x0100u | (uint32_t(t.adapterCount) & 0xFF)) : 0;
}

DWORD SendASPI32Command(void* block) {
  if (!block) return SS_ERR;
  Table& t = TheTable();
  std::unique_lock<std::mutex> g(t.lock);
  EnsureBuilt(t);
  auto* head = static_cast<BYTE*>(block);
  if (t.adapterCount <= 0) return SS_ERR;
  switch (head[0]) {
    case SC_HA_INQUIRY:
      return HaInquiry(t, static_cast<SRB_HAInquiry*>(block));
    case SC_GET_DEV_TYPE:
      return DevType(t, static_cast<SRB_GDEVBlock*>(block));
    case SC_EXEC_SCSI_CMD:
      return Exec(t, g, static_cast<SRB_ExecSCSICmd*>(block));
    default:
      head[1] = SS_ERR;
      return SS_ERR;
  }
}

BOOL LoadASPI() {
  Table& t = TheTable();
  std::lock_guard<std::mutex> g(t.lock);
  if (!t.built) {
    for (Entry& e : t.entries) e = Entry();
    t.built = true;
  }
  return Build(t) ? 1 : 0;
}

int32_t GetASPIDriveLetter(int32_t adapter, int32_t target) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> g(t.lock);
  EnsureBuilt(t);
  for (int i = 0; i < kLetters; ++i) {
    const Entry& e = t.entries[i];
    if (e.present && e.adapter == adapter && e.target == target && e.lun == 0) return i;
  }
  return -1;
}

namespace aspi {

void aspiUseDevices(std::unique_ptr<Devices> devices) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> g(t.lock);
  for (Entry& e : t.entries) {
    if (e.handle >= 0 && t.devices) t.devices->Close(e.handle);
    e = Entry();
  }
  t.devices = std::move(devices);
  t.built = false;
  t.adapterCount = 0;
}

int32_t aspiCloseIdleHandles() {
  Table& t = TheTable();
  std::lock_guard<std::mutex> g(t.lock);
  return CloseIdle(t);
}

}  // namespace aspi
