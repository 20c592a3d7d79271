// A private bus for a test: a dbus-daemon of its own on a socket in a
// temporary folder, named to the process (and the programs it starts)
// through DBUS_SESSION_BUS_ADDRESS, or through DBUS_SYSTEM_BUS_ADDRESS for a
// stand-in system bus; stopped when the object goes, the variable's earlier
// value given back.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "kvtest.h"

extern char** environ;

namespace kvtest {

class SessionBus {
 public:
  explicit SessionBus(const char* variable = "DBUS_SESSION_BUS_ADDRESS") : variable_(variable) {
    if (const char* was = std::getenv(variable)) {
      had_ = true;
      was_ = was;
    }
    dir_ = NewTempDir("bus");
    const std::string config = dir_ + "/session.conf";
    WriteFile(config,
              "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
              " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
              "<busconfig>\n  <type>session</type>\n  <listen>unix:path=" + dir_ + "/bus</listen>\n"
              "  <auth>EXTERNAL</auth>\n  <policy context=\"default\">\n"
              "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n    <allow eavesdrop=\"true\"/>\n"
              "    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n");
    // The daemon writes its address to a pipe once it takes connections
    // (its socket file appears before that), and ends, closing the pipe,
    // when it cannot start: the read waits for either, for no fixed time.
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) return;
    std::string a0 = "dbus-daemon", a1 = "--config-file=" + config, a2 = "--nofork", a3 = "--nopidfile",
                a4 = "--print-address=3";
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
    if (posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(ready[1]);
    std::string printed;
    char c = 0;
    for (;;) {
      const ssize_t n = pid_ > 0 ? read(ready[0], &c, 1) : 0;
      if (n < 0 && errno == EINTR) continue;
      if (n != 1 || c == '\n') break;
      printed += c;
    }
    close(ready[0]);
    if (pid_ <= 0) return;
    started_ = !printed.empty();
    address_ = "unix:path=" + dir_ + "/bus";
    setenv(variable_.c_str(), address_.c_str(), 1);
  }
  ~SessionBus() {
    if (had_)
      setenv(variable_.c_str(), was_.c_str(), 1);
    else
      unsetenv(variable_.c_str());
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;
  bool Ok() const {
    struct stat st {};
    return pid_ > 0 && started_ && stat((dir_ + "/bus").c_str(), &st) == 0;
  }
  const std::string& Address() const { return address_; }

 private:
  std::string variable_, was_, dir_, address_;
  bool had_ = false, started_ = false;
  pid_t pid_ = -1;
};

}  // namespace kvtest
