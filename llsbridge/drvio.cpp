// The drive I/O of the Labelflash drive module: the pass-through layer bound
// from the module's own folder, one request block and two data buffers per
// drive object, one operation per SCSI command, the vendor page image, and
// the list of Labelflash drives.
#include <dlfcn.h>
#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "llsbridge.h"

namespace lls {

// ---- binding the layer ----

namespace {

// The layer's entry points, shared by all drive objects. A non-null library means support and send
// are both set; load and letter may still be null because the layer need not export them.
struct Binding {
  std::mutex lock;
  void* library = nullptr;
  GetASPI32SupportInfoFn support = nullptr;
  SendASPI32CommandFn send = nullptr;
  LoadASPIFn load = nullptr;
  GetASPIDriveLetterFn letter = nullptr;
};

Binding& TheBinding() {
  static Binding b;
  return b;
}

// dladdr looks up an address inside this module, so the result is the folder of the module's file
// and not that of the program that loaded it.
std::string OwnFolder() {
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(&llsLoadAspi), &info) && info.dli_fname) {
    std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
  }
  return ".";
}

}  // namespace

bool llsLoadAspi() {
  Binding& b = TheBinding();
  std::lock_guard<std::mutex> g(b.lock);
  if (b.library) return true;
  const std::string path = OwnFolder() + "/" + LLS_LAYER_MODULE;
  void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) return false;
  auto support = reinterpret_cast<GetASPI32SupportInfoFn>(dlsym(lib, "GetASPI32SupportInfo"));
  auto send = reinterpret_cast<SendASPI32CommandFn>(dlsym(lib, "SendASPI32Command"));
  if (!support || !send) {
    dlclose(lib);
    return false;
  }
  b.support = support;
  b.send = send;
  b.load = reinterpret_cast<LoadASPIFn>(dlsym(lib, "LoadASPI"));
  b.letter = reinterpret_cast<GetASPIDriveLetterFn>(dlsym(lib, "GetASPIDriveLetter"));
  // Set last, under the lock: the wrappers below read the pointers without it, relying on
  // llsLoadAspi having returned true and on the binding never changing afterwards.
  b.library = lib;  // never freed once bound
  return true;
}

DWORD CallGetASPI32SupportInfo() { return llsLoadAspi() ? TheBinding().support() : 0; }
DWORD CallSendASPI32Command(void* srb) { return llsLoadAspi() ? TheBinding().send(srb) : 0; }
BOOL CallLoadASPI() {
  if (!llsLoadAspi()) return 0;
  return TheBinding().load ? TheBinding().load() : 1;
}
int32_t CallGetASPIDriveLetter(int32_t adapter, int32_t target) {
  if (!llsLoadAspi() || !TheBinding().letter) return -1;
  return TheBinding().letter(adapter, target);
}

// The top three bits of a SCSI opcode are its group, which fixes the command length: 0x1E is group
// 0 with 6 bytes, 0x5A group 2 with 10, 0xAA group 5 with 12. Groups 3 and 4 keep the previous
// request's length.
uint8_t CdbLengthFor(uint8_t firstByte, uint8_t previous) {
  switch (firstByte >> 5) {
    case 0:
      return 6;
    case 1:
    case 2:
    case 7:
      return 10;
    case 5:
    case 6:
      return 12;
    default:
      return previous;
  }
}

void Event::Reset() {
  std::lock_guard<std::mutex> g(lock);
  set = false;
}
void Event::Set() {
  std::lock_guard<std::mutex> g(lock);
  set = true;
  cv.notify_all();
}
void Event::Wait() {
  std::unique_lock<std::mutex> g(lock);
  cv.wait(g, [&] { return set; });
}

// ---- the drive I/O ----

CDrvIO::CDrvIO() : read_(kBufferBytes, 0), write_(kBufferBytes, 0) { std::memset(&srb_, 0, sizeof srb_); }

CDrvIO::~CDrvIO() { delete event_; }

// Sends one command through srb_ and waits for its end. cdb must have 12 readable bytes, as all 12
// are copied whatever the command's length.
bool CDrvIO::Exec(const uint8_t* cdb, BYTE flags, uint8_t* data, uint32_t length, bool strict) {
  // Must come before the send, or the completion of an earlier command would end the wait at once.
  if (event_) event_->Reset();
  const uint8_t previous = srb_.SRB_CDBLen;
  std::memset(&srb_, 0, sizeof srb_);
  srb_.SRB_Cmd = SC_EXEC_SCSI_CMD;
  srb_.SRB_HaId = BYTE(adapter_);
  srb_.SRB_Flags = flags;
  srb_.SRB_Target = BYTE(target_);
  srb_.SRB_Lun = 0;
  srb_.SRB_BufLen = data ? length : 0;
  srb_.SRB_BufPointer = data;
  // Fourteen bytes reach just as far as SenseArea[13], the last one Write12 reads.
  srb_.SRB_SenseLen = 14;
  srb_.SRB_CDBLen = CdbLengthFor(cdb[0], previous);
  srb_.SRB_PostProc = event_;
  std::memcpy(srb_.CDBByte, cdb, 12);
  CallSendASPI32Command(&srb_);
  // Without an event, as before EnumDrives, nothing is waited for and a pending status counts as
  // failure below.
  if (srb_.SRB_Status == SS_PENDING && event_) event_->Wait();
  if (srb_.SRB_Status != SS_COMP || srb_.SRB_TargStat != 0) return false;
  // HASTAT_DO_DU reports a data length other than the one asked for, which is normal when a drive
  // has less to return than the buffer allows; strict callers refuse it.
  return strict ? srb_.SRB_HaStat == HASTAT_OK : (srb_.SRB_HaStat == HASTAT_OK || srb_.SRB_HaStat == HASTAT_DO_DU);
}

namespace {
constexpr BYTE kNoData = SRB_EVENT_NOTIFY;
constexpr BYTE kDataOut = SRB_EVENT_NOTIFY | SRB_DIR_OUT;
constexpr BYTE kDataIn = SRB_EVENT_NOTIFY | SRB_DIR_IN;
}  // namespace

bool CDrvIO::TestUnitReady() {
  const uint8_t cdb[12] = {0x00};
  return Exec(cdb, kNoData, nullptr, 0, false);
}

// The drive's answer is ignored: this and the next three methods return true even when the command
// fails.
bool CDrvIO::PreventRemoval() {
  const uint8_t cdb[12] = {0x1E, 0, 0, 0, 0x01, 0};
  Exec(cdb, kNoData, nullptr, 0, false);
  return true;
}

bool CDrvIO::AllowRemoval() {
  const uint8_t cdb[12] = {0x1E, 0, 0, 0, 0x00, 0};
  Exec(cdb, kNoData, nullptr, 0, false);
  return true;
}

bool CDrvIO::Eject() {
  const uint8_t cdb[12] = {0x1B, 0, 0, 0, 0x02, 0};
  Exec(cdb, kNoData, nullptr, 0, false);
  return true;
}

bool CDrvIO::LoadMedium() {
  const uint8_t cdb[12] = {0x1B, 0, 0, 0, 0x03, 0};
  Exec(cdb, kNoData, nullptr, 0, false);
  return true;
}

void CDrvIO::SynchronizeCache() {
  const uint8_t cdb[12] = {0x35};
  Exec(cdb, kNoData, nullptr, 0, false);
}

bool CDrvIO::ModeSense10(uint8_t page, uint16_t length) {
  const uint8_t cdb[12] = {0x5A, 0, uint8_t(page & 0x3F), 0, 0, 0, 0, uint8_t(length >> 8), uint8_t(length), 0};
  return Exec(cdb, kDataIn, read_.data(), length, false);
}

bool CDrvIO::ModeSelect10(uint16_t length) {
  const uint8_t cdb[12] = {0x55, 0x10, 0, 0, 0, 0, 0, uint8_t(length >> 8), uint8_t(length), 0};
  return Exec(cdb, kDataOut, write_.data(), length, false);
}

bool CDrvIO::ReadToc(uint8_t format, uint8_t number, uint16_t length) {
  const uint8_t cdb[12] = {0x43, 0, uint8_t(format & 0x0F), 0, 0, 0, number, uint8_t(length >> 8), uint8_t(length), 0};
  return Exec(cdb, kDataIn, read_.data(), length, false);
}

// The command carries the low 24 bits of address and the low 16 of blockCount, so larger values do
// not fit. sense is filled only on failure and may be null.
bool CDrvIO::Write12(uint32_t address, uint32_t byteCount, uint32_t blockCount, WriteSense* sense) {
  const uint8_t cdb[12] = {0xAA, 0, 0, uint8_t(address >> 16), uint8_t(address >> 8), uint8_t(address), 0, 0,
                           uint8_t(blockCount >> 8), uint8_t(blockCount), 0, 0};
  const bool ok = Exec(cdb, kDataOut, write_.data(), std::min(byteCount, kBufferBytes), true);
  if (!ok && sense) {
    sense->key = srb_.SenseArea[2];
    sense->asc = srb_.SenseArea[12];
    sense->ascq = srb_.SenseArea[13];
  }
  return ok;
}

// Polls instead of using the event, and returns the raw status, so callers compare with SS_COMP.
// The 56 in SRB_BufLen and the 0x38 in the command are the same length and must change together.
BYTE CDrvIO::Inquiry() {
  const uint8_t previousSense = srb_.SRB_SenseLen;
  std::memset(&srb_, 0, sizeof srb_);
  srb_.SRB_Cmd = SC_EXEC_SCSI_CMD;
  srb_.SRB_HaId = BYTE(adapter_);
  srb_.SRB_Flags = SRB_DIR_IN;
  srb_.SRB_Target = BYTE(target_);
  srb_.SRB_BufLen = 56;
  srb_.SRB_BufPointer = read_.data();
  srb_.SRB_SenseLen = previousSense;
  srb_.SRB_CDBLen = 6;
  const uint8_t cdb[6] = {0x12, 0, 0, 0, 0x38, 0};
  std::memcpy(srb_.CDBByte, cdb, 6);
  CallSendASPI32Command(&srb_);
  // The layer finishes every request before it answers; a status that stays
  // pending is given up after a while rather than waited on for ever.
  volatile BYTE* status = &srb_.SRB_Status;
  for (int spins = 0; *status == SS_PENDING && spins < 100000; ++spins) sched_yield();
  return *status;
}

// ---- the drive list ----

bool ParseDescriptor(const std::u16string& d, int32_t* adapter, int32_t* target) {
  // "HA:#%d ID:#%d"
  size_t i = 0;
  auto lit = [&](const char* s) {
    for (; *s; ++s, ++i)
      if (i >= d.size() || d[i] != char16_t(*s)) return false;
    return true;
  };
  auto num = [&](int32_t* out) {
    const size_t start = i;
    // Nine digits at most keep the value inside int32_t; no digit at all is a failure.
    int64_t v = 0;
    while (i < d.size() && d[i] >= u'0' && d[i] <= u'9' && i - start < 9) v = v * 10 + (d[i++] - u'0');
    if (i == start) return false;
    *out = int32_t(v);
    return true;
  };
  return lit("HA:#") && num(adapter) && lit(" ID:#") && num(target);
}

std::u16string DisplayText(const std::u16string& d) {
  // The address part ends at the first space after " ID:#".
  const size_t id = d.find(u" ID:#");
  if (id == std::u16string::npos) return d.size() > 12 ? d.substr(12) : std::u16string();
  // id + 5 steps over " ID:#" with its own leading space: "HA:#0 ID:#1 ABC" gives "ABC".
  const size_t space = d.find(u' ', id + 5);
  return space == std::u16string::npos ? std::u16string() : d.substr(space + 1);
}

int32_t CDrvIO::DriveLetter(int32_t n) {
  if (n < 0 || n >= int32_t(drives_.size())) return -1;
  int32_t adapter, target;
  if (!ParseDescriptor(drives_[n], &adapter, &target)) return -1;
  return CallGetASPIDriveLetter(adapter, target);
}

void CDrvIO::SelectDrive(int32_t n) {
  if (n >= 0 && n < int32_t(drives_.size())) {
    int32_t adapter, target;
    if (ParseDescriptor(drives_[n], &adapter, &target)) SetAddress(adapter, target);
  }
  // Results are ignored; a unit attention left by a disc change is reported to one of these and
  // not to the command that follows.
  for (int i = 0; i < 3; ++i) TestUnitReady();
}

// Rebuilds the list and returns its length, or -1 when the layer is absent or reports no adapter.
// A device is listed only if its inquiry gives type 5 and it then returns the vendor page with a
// usable first speed entry.
int32_t CDrvIO::EnumDrives() {
  drives_.clear();
  CallLoadASPI();
  delete event_;
  event_ = new Event;
  std::memset(srb_.SenseArea, 0, sizeof srb_.SenseArea);
  const DWORD info = CallGetASPI32SupportInfo();
  const uint32_t adapters = info & 0xFF;
  if (((info >> 8) & 0xFF) == 0 || adapters == 0) return -1;
  std::vector<uint32_t> present;
  for (uint32_t a = 0; a < adapters; ++a) {
    SRB_HAInquiry ha{};
    ha.SRB_Cmd = SC_HA_INQUIRY;
    ha.SRB_HaId = BYTE(a);
    if (CallSendASPI32Command(&ha) != 0) present.push_back(a);
  }
  CLlsModePage page;
  page.Bind(this);
  std::vector<uint8_t> copy(56);
  for (uint32_t a : present) {
    for (int32_t t = 0; t <= 6; ++t) {
      SRB_GDEVBlock dev{};
      dev.SRB_Cmd = SC_GET_DEV_TYPE;
      dev.SRB_HaId = BYTE(a);
      dev.SRB_Target = BYTE(t);
      if (CallSendASPI32Command(&dev) != 1) continue;
      SetAddress(int32_t(a), t);
      if (Inquiry() != SS_COMP || read_[0] != 5) continue;
      // page.Read() overwrites read_ with the mode page, so the inquiry data is kept aside and put
      // back for the fields below.
      std::copy(read_.begin(), read_.begin() + 56, copy.begin());
      double rpm, factor;
      if (!page.Read() || !page.SpeedEntry(0, &rpm, &factor)) continue;
      std::copy(copy.begin(), copy.end(), read_.begin());
      char head[40];
      std::snprintf(head, sizeof head, "HA:#%d ID:#%d ", int(a), int(t));
      std::u16string d(head, head + std::strlen(head));
      for (int i = 8; i < 16; ++i) d += char16_t(read_[i]);
      d += u'\t';
      for (int i = 16; i < 32; ++i) d += char16_t(read_[i]);
      d += u'\t';
      for (int i = 32; i < 36; ++i) d += char16_t(read_[i]);
      // Inserting at the front numbers the drives in reverse order of discovery, before the swap
      // below.
      drives_.insert(drives_.begin(), d);
    }
  }
  for (size_t i = 0; i < drives_.size(); ++i) {
    if (drives_[i].find(u"YAMAHA") != std::u16string::npos && drives_[i].find(u"GOKU") != std::u16string::npos) {
      std::swap(drives_[0], drives_[i]);
      break;
    }
  }
  return int32_t(drives_.size());
}

// ---- the vendor page ----

bool CLlsModePage::Read() {
  if (!io_ || !io_->ModeSense10(0x2D, kSize)) return false;
  // A drive that answers with another page has not given this one.
  if ((io_->ReadBuffer()[8] & 0x3F) != 0x2D) return false;
  // The image keeps the 8-byte header, so offsets used below count from the start of the reply,
  // not of the page.
  std::copy(io_->ReadBuffer(), io_->ReadBuffer() + kSize, image_.begin());
  return true;
}

// SelectSpeed and SetPasses change only the image; nothing reaches the drive until this call,
// which sends the whole image and replaces what the write buffer held.
bool CLlsModePage::Write() {
  if (!io_) return false;
  std::copy(image_.begin(), image_.end(), io_->WriteBuffer());
  return io_->ModeSelect10(kSize);
}

// Entry i holds two fractions, rpm and then factor: entry 2 starts at 92 + 24 = 116, and 9000 over
// 2 gives 4500 rpm. On false the outputs keep their defaults, except that a zero fd leaves the
// computed rpm in place.
bool CLlsModePage::SpeedEntry(int32_t i, double* rpm, double* factor) const {
  *rpm = 4500.0;
  *factor = 45.0;
  if (i < 0 || i >= EntryCount()) return false;
  const int at = 92 + 12 * i;
  const uint16_t rn = U16(at), rd = U16(at + 2), fn = U16(at + 4), fd = U16(at + 6);
  if (rd == 0) return false;
  *rpm = double(rn) / rd;
  if (fd == 0) return false;
  *factor = double(fn) / fd;
  return true;
}

uint16_t CLlsModePage::MinimumPasses(int32_t i) const {
  if (i < 0 || i >= EntryCount()) return 0;
  return U16(100 + 12 * i);
}

uint16_t CLlsModePage::Divisor() const { return (image_[14] & 0x0C) == 0 ? U16(58) : U16(60); }

// Copies the two fractions of entry i apart: for i = 1, bytes 104 to 107 go to 44 and 108 to 111
// go to 50. The upper four bits of byte 14 are cleared, the lower four kept.
void CLlsModePage::SelectSpeed(int32_t i) {
  if (i < 0 || i >= 7) return;
  image_[14] &= 0x0F;
  std::copy(image_.begin() + 92 + 12 * i, image_.begin() + 96 + 12 * i, image_.begin() + 44);
  std::copy(image_.begin() + 96 + 12 * i, image_.begin() + 100 + 12 * i, image_.begin() + 50);
}

uint16_t CLlsModePage::Passes() const { return U16(84); }

void CLlsModePage::SetPasses(uint16_t passes) {
  image_[84] = uint8_t(passes >> 8);
  image_[85] = uint8_t(passes);
}

uint32_t CLlsModePage::LargestBlocks() const {
  return uint32_t(image_[22]) << 24 | uint32_t(image_[23]) << 16 | uint32_t(image_[24]) << 8 | image_[25];
}

// Zero means the page gives no ratio, so a caller must check before dividing by it.
double CLlsModePage::SpacingRatio() const {
  const uint16_t d = U16(64);
  return d == 0 ? 0.0 : double(U16(62)) / d;
}

}  // namespace lls
