// A stand-in for logind on a test's own system bus (SessionBus started with
// "DBUS_SYSTEM_BUS_ADDRESS"): it owns org.freedesktop.login1 and answers
// Manager.Inhibit as logind does, with the write end of a pipe whose read
// end it keeps, so a test sees every lock asked for and whether its holder
// has let it go (the read end hangs up once every copy is closed). It can
// refuse instead, with a bus error. Link PkgConfig libsystemd.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kvtest {

class FakeLogind {
 public:
  struct Lock {
    std::string what, who, why, mode;
    int watch = -1;  // the pipe's read end
  };

  // `refuse`: the bus error name to answer instead of a lock (empty: grant).
  explicit FakeLogind(std::string refuse = {}) : refuse_(std::move(refuse)) {
    if (sd_bus_open_system(&bus_) < 0) return;
    if (sd_bus_add_object_vtable(bus_, nullptr, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                 kTable, this) < 0 ||
        sd_bus_request_name(bus_, "org.freedesktop.login1", 0) < 0) {
      bus_ = sd_bus_flush_close_unref(bus_);
      return;
    }
    serve_ = std::thread([this] {
      while (!stop_) {
        int r;
        while ((r = sd_bus_process(bus_, nullptr)) > 0) {
        }
        if (r < 0) break;
        sd_bus_wait(bus_, 20000);
      }
    });
  }
  ~FakeLogind() {
    stop_ = true;
    if (serve_.joinable()) serve_.join();
    sd_bus_flush_close_unref(bus_);
    for (const Lock& l : locks_) ::close(l.watch);
  }
  FakeLogind(const FakeLogind&) = delete;
  FakeLogind& operator=(const FakeLogind&) = delete;

  bool Ok() const { return bus_ != nullptr; }
  std::vector<Lock> Locks() {
    std::lock_guard<std::mutex> g(m_);
    return locks_;
  }
  // Whether lock `i` has been let go, waiting for it at most `waitMs`.
  bool Released(size_t i, int waitMs) {
    int fd;
    {
      std::lock_guard<std::mutex> g(m_);
      if (i >= locks_.size()) return false;
      fd = locks_[i].watch;
    }
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, waitMs) == 1 && (p.revents & POLLHUP);
  }

 private:
  static int Inhibit(sd_bus_message* m, void* self, sd_bus_error* error) {
    auto* me = static_cast<FakeLogind*>(self);
    const char *what, *who, *why, *mode;
    int r = sd_bus_message_read(m, "ssss", &what, &who, &why, &mode);
    if (r < 0) return r;
    if (!me->refuse_.empty()) return sd_bus_error_set(error, me->refuse_.c_str(), "refused by the test");
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return -errno;
    {
      std::lock_guard<std::mutex> g(me->m_);
      me->locks_.push_back({what, who, why, mode, ends[0]});
    }
    r = sd_bus_reply_method_return(m, "h", ends[1]);
    ::close(ends[1]);
    return r;
  }
  static constexpr sd_bus_vtable kTable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("Inhibit", "ssss", "h", Inhibit, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_VTABLE_END,
  };

  std::string refuse_;
  sd_bus* bus_ = nullptr;
  std::atomic<bool> stop_{false};
  std::thread serve_;
  std::mutex m_;
  std::vector<Lock> locks_;
};

}  // namespace kvtest
