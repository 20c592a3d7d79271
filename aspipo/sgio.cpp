// The kernel's SCSI generic interface: SG_IO on the optical drives' device
// nodes. Only character devices of the right kind are used: an sr node must
// be a SCSI CD-ROM device, an sg node must report a CD/DVD device (type 5)
// that no sr node already names. Nodes are opened non-blocking (a drive
// without a disc still opens) and checked again once open, so a node
// swapped between the scan and the open is not used.
#include <dirent.h>
#include <fcntl.h>
#include <scsi/scsi.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "lls/scsiport.h"

namespace aspi {
namespace {

constexpr unsigned kScsiCdromMajor = 11;
constexpr unsigned kScsiGenericMajor = 21;
constexpr unsigned kTimeoutMs = 90000;
constexpr int32_t kFirstLetter = 3;  // D:

// The number after a node's prefix ("sr12" -> 12), or -1.
int NodeNumber(const std::string& name, const char* prefix) {
  const size_t n = std::strlen(prefix);
  if (name.compare(0, n, prefix) != 0 || name.size() == n || name.size() > n + 6) return -1;
  int v = 0;
  for (size_t i = n; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return -1;
    v = v * 10 + (name[i] - '0');
  }
  return v;
}

bool IsCharDevice(const struct stat& st, unsigned major) {
  return S_ISCHR(st.st_mode) && ::major(st.st_rdev) == major;
}

// (host, channel, id, lun) of an open SCSI node, or false.
bool IdLun(int fd, int32_t* host, int32_t* channel, int32_t* id, int32_t* lun) {
  struct {
    int32_t devId;
    int32_t hostUniqueId;
  } idlun{};
  if (ioctl(fd, SCSI_IOCTL_GET_IDLUN, &idlun) != 0) return false;
  *id = idlun.devId & 0xFF;
  *lun = (idlun.devId >> 8) & 0xFF;
  *channel = (idlun.devId >> 16) & 0xFF;
  *host = (idlun.devId >> 24) & 0xFF;
  return true;
}

class KernelDevices : public Devices {
 public:
  explicit KernelDevices(std::string folder) : folder_(std::move(folder)) {}
  ~KernelDevices() override {
    for (auto& [h, fd] : open_) ::close(fd);
  }

  std::string DriveDevice(int32_t letter) override {
    // The list is made when the scan starts (letter 0) and read for the rest.
    if (letter == 0) Scan();
    const int32_t i = letter - kFirstLetter;
    if (i < 0 || i >= int32_t(drives_.size())) return {};
    return drives_[i];
  }

  int32_t Open(const std::string& device, bool readWrite) override {
    const int fd = ::open(device.c_str(), (readWrite ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !(IsCharDevice(st, kScsiCdromMajor) || IsCharDevice(st, kScsiGenericMajor))) {
      ::close(fd);
      return -1;
    }
    std::lock_guard<std::mutex> g(lock_);
    const int32_t h = next_++;
    open_[h] = fd;
    return h;
  }

  void Close(int32_t handle) override {
    std::lock_guard<std::mutex> g(lock_);
    auto it = open_.find(handle);
    if (it == open_.end()) return;
    ::close(it->second);
    open_.erase(it);
  }

  int32_t QueryAddress(int32_t handle, DeviceAddress* address) override {
    const int fd = Fd(handle);
    if (fd < 0) return kInvalidHandle;
    int32_t host, channel, id, lun;
    if (!IdLun(fd, &host, &channel, &id, &lun))
      return (errno == ENOTTY || errno == EINVAL) ? int32_t(kAddressNotSupported) : int32_t(kDeviceError);
    address->adapter = host;
    address->target = id;
    address->lun = lun;
    return kAddressKnown;
  }

  int32_t Execute(int32_t handle, PassThrough* c) override {
    const int fd = Fd(handle);
    if (fd < 0) return kInvalidHandle;
    sg_io_hdr_t io{};
    io.interface_id = 'S';
    io.dxfer_direction = c->direction == 1 ? SG_DXFER_FROM_DEV : c->direction == 0 ? SG_DXFER_TO_DEV : SG_DXFER_NONE;
    io.cmd_len = c->cdbLength;
    io.cmdp = c->cdb;
    io.mx_sb_len = sizeof c->sense;
    io.sbp = c->sense;
    io.dxfer_len = c->direction == 2 ? 0 : c->length;
    io.dxferp = c->direction == 2 ? nullptr : c->data;
    io.timeout = kTimeoutMs;
    if (ioctl(fd, SG_IO, &io) != 0) {
      if (errno == ENODEV || errno == ENXIO || errno == EBADF) return kInvalidHandle;
      return kDeviceError;
    }
    // The adapter or the driver failed the command (gone, timed out, reset).
    const unsigned driver = io.driver_status & 0x0F;
    if (io.host_status != 0 || (driver != 0 && driver != 0x08 /* sense data present */))
      return io.host_status == 1 /* no connect */ ? int32_t(kInvalidHandle) : int32_t(kDeviceError);
    c->scsiStatus = io.status;
    c->senseLength = io.sb_len_wr;
    const int32_t resid = io.resid < 0 ? 0 : io.resid;
    c->transferred = c->direction == 2 ? 0 : uint32_t(std::max<int64_t>(0, int64_t(c->length) - resid));
    return 0;
  }

 private:
  int Fd(int32_t handle) {
    std::lock_guard<std::mutex> g(lock_);
    auto it = open_.find(handle);
    return it == open_.end() ? -1 : it->second;
  }

  void Scan() {
    drives_.clear();
    std::vector<std::pair<int, std::string>> sr, sg;
    if (DIR* d = opendir(folder_.c_str())) {
      while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (int n = NodeNumber(name, "sr"); n >= 0) sr.emplace_back(n, folder_ + "/" + name);
        if (int n = NodeNumber(name, "sg"); n >= 0) sg.emplace_back(n, folder_ + "/" + name);
      }
      closedir(d);
    }
    std::sort(sr.begin(), sr.end());
    std::sort(sg.begin(), sg.end());
    std::vector<std::array<int32_t, 4>> named;
    for (const auto& [n, path] : sr) {
      struct stat st;
      if (stat(path.c_str(), &st) != 0 || !IsCharDevice(st, kScsiCdromMajor)) continue;
      drives_.push_back(path);
      const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
      if (fd < 0) continue;
      std::array<int32_t, 4> a;
      if (IdLun(fd, &a[0], &a[1], &a[2], &a[3])) named.push_back(a);
      ::close(fd);
    }
    for (const auto& [n, path] : sg) {
      struct stat st;
      if (stat(path.c_str(), &st) != 0 || !IsCharDevice(st, kScsiGenericMajor)) continue;
      const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
      if (fd < 0) continue;
      struct sg_scsi_id id{};
      const bool ok = ioctl(fd, SG_GET_SCSI_ID, &id) == 0 && id.scsi_type == TYPE_ROM;
      ::close(fd);
      if (!ok) continue;
      const std::array<int32_t, 4> a{id.host_no, id.channel, id.scsi_id, id.lun};
      if (std::find(named.begin(), named.end(), a) != named.end()) continue;
      drives_.push_back(path);
    }
    if (drives_.size() > size_t(26 - kFirstLetter)) drives_.resize(26 - kFirstLetter);
  }

  std::string folder_;
  std::vector<std::string> drives_;
  std::mutex lock_;
  std::map<int32_t, int> open_;
  int32_t next_ = 0;
};

}  // namespace

std::unique_ptr<Devices> aspiKernelDevices(const std::string& devFolder) {
  return std::make_unique<KernelDevices>(devFolder);
}

}  // namespace aspi
