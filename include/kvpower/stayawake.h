// Keeping the machine awake while a long job runs (a label written onto a
// disc): a logind inhibitor lock on the system bus, held as a file
// descriptor until the job lets it go. Without logind the job runs on and
// the lock only reports why it is missing.
#pragma once

#include <string>

#define KVPOWERAPI __attribute__((visibility("default")))

namespace kvpower {

// Asks logind (org.freedesktop.login1 on the system bus; the bus at
// DBUS_SYSTEM_BUS_ADDRESS when that is set) for a "block" lock on "sleep:idle"
// in the name of `who` for the reason `why`. Answers the lock's descriptor,
// or -1 with the reason in *error when no lock could be had.
KVPOWERAPI int InhibitSleep(const char* who, const char* why, std::string* error);

// A stay-awake request for the life of the object: the lock is taken when
// it is made and given back (its descriptor closed) when it goes.
class KVPOWERAPI StayAwake {
 public:
  StayAwake(const char* who, const char* why);
  ~StayAwake();
  StayAwake(const StayAwake&) = delete;
  StayAwake& operator=(const StayAwake&) = delete;
  bool Held() const { return fd_ >= 0; }
  // Why no lock is held (empty when it is).
  const std::string& Error() const { return error_; }

 private:
  int fd_ = -1;
  std::string error_;
};

}  // namespace kvpower
