// The stay-awake request over logind's Manager.Inhibit: the answer is the
// write end of a pipe that logind watches; the lock lasts until every copy
// of that descriptor is closed.
#include "kvpower/stayawake.h"

#include <fcntl.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstring>

namespace kvpower {

namespace {

// logind answers at once when it runs; a bus whose logind never answers
// must not hold a job up for the bus's default 25 seconds.
constexpr uint64_t kAnswerWithinUs = 5 * 1000 * 1000;

std::string Why(const char* step, int r, const sd_bus_error* e) {
  std::string s = step;
  s += ": ";
  if (e && sd_bus_error_is_set(e))
    s += std::string(e->name ? e->name : "") + (e->message ? std::string(" (") + e->message + ")" : "");
  else
    s += std::strerror(-r);
  return s;
}

}  // namespace

int InhibitSleep(const char* who, const char* why, std::string* error) {
  sd_bus* bus = nullptr;
  int r = sd_bus_open_system(&bus);
  if (r < 0) {
    if (error) *error = Why("no system bus", r, nullptr);
    return -1;
  }
  sd_bus_set_method_call_timeout(bus, kAnswerWithinUs);
  sd_bus_error e = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  r = sd_bus_call_method(bus, "org.freedesktop.login1", "/org/freedesktop/login1",
                         "org.freedesktop.login1.Manager", "Inhibit", &e, &reply, "ssss", "sleep:idle",
                         who ? who : "", why ? why : "", "block");
  int fd = -1;
  if (r < 0) {
    if (error) *error = Why("logind refused the lock", r, &e);
  } else {
    int lent = -1;
    r = sd_bus_message_read(reply, "h", &lent);
    // The descriptor belongs to the message: keep a copy of our own.
    if (r >= 0) fd = fcntl(lent, F_DUPFD_CLOEXEC, 3);
    if (fd < 0 && error) *error = Why("logind's answer holds no lock", r < 0 ? r : -errno, nullptr);
  }
  sd_bus_error_free(&e);
  sd_bus_message_unref(reply);
  sd_bus_flush_close_unref(bus);
  return fd;
}

StayAwake::StayAwake(const char* who, const char* why) { fd_ = InhibitSleep(who, why, &error_); }

StayAwake::~StayAwake() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace kvpower
