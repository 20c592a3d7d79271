// The client side of the print manager's bus interface: one connection per
// process, served by a thread of its own, which also carries the calls the
// print manager makes on the sinks this process passed with its jobs.
#include "kvprnsvr/pmclient.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <dirent.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <cstring>
#include <thread>
#include <vector>

#include "kvos/fileio.h"
#include "pmbus.h"

extern char** environ;

namespace pm {
namespace {

// 20 seconds. Call holds the connection's mutex while it waits, so other callers and the serving
// thread can be held up as long.
constexpr uint64_t kCallTimeoutUs = 20ull * 1000 * 1000;

// Shares one sd_bus object between calling threads and the serving thread. Whatever touches the
// bus or the sink table does so under mutex_; the serving thread lets go of it while it sleeps in
// poll, which is when callers get in.
class Connection {
 public:
  static Connection* Get() {
    static Connection* connection = nullptr;
    static std::mutex made;
    // Makes the first callers take turns, so a single connection is opened. A failed open is not
    // remembered: the next call tries again.
    std::lock_guard<std::mutex> lock(made);
    if (!connection) {
      auto* c = new Connection();
      if (!c->Open()) {
        delete c;
        return nullptr;
      }
      connection = c;  // lives as long as the process
    }
    return connection;
  }

  std::recursive_mutex& Lock() { return mutex_; }
  sd_bus* Bus() { return bus_; }
  // Adds to the eventfd that Serve polls, so that it goes back to the bus at once instead of
  // sleeping out its wait.
  void Wake() {
    const uint64_t one = 1;
    if (write(wake_, &one, sizeof one) < 0) {
    }
  }

  // A method call; `read` reads the reply. The HRESULT the reply carries
  // first, or E_FAIL when the call fails.
  HRESULT Call(const char* path, const char* iface, const char* member,
               const std::function<int(sd_bus_message*)>& append,
               const std::function<int(sd_bus_message*)>& read = nullptr) {
    // Held from building the message to reading the reply. A sink runs on the serving thread with
    // this mutex already taken and may make calls itself, which is why the mutex is recursive.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    sd_bus_message* m = nullptr;
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    HRESULT hr = PM_E_FAIL;
    int r = sd_bus_message_new_method_call(bus_, &m, kPmBusName, path, iface, member);
    // A negative result from append skips the call and ends as PM_E_FAIL.
    if (r >= 0 && append) r = append(m);
    if (r >= 0) r = sd_bus_call(bus_, m, kCallTimeoutUs, &error, &reply);
    if (r >= 0) {
      int32_t value = 0;
      if (sd_bus_message_read_basic(reply, 'i', &value) > 0) {
        hr = value;
        // Runs whatever HRESULT came first, so a reader that returns a negative value replaces
        // even the server's own error code with PM_E_FAIL.
        if (read && read(reply) < 0) hr = PM_E_FAIL;
      }
    }
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    sd_bus_message_unref(m);
    // While waiting for its reply, sd_bus_call may have read other messages into the bus object's
    // queue. The socket no longer shows them as readable, so the serving thread has to be woken to
    // handle them.
    Wake();
    return hr;
  }

  // Sends without waiting and reports no failure to the caller.
  void Send(const char* path, const char* iface, const char* member) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    sd_bus_message* m = nullptr;
    if (sd_bus_message_new_method_call(bus_, &m, kPmBusName, path, iface, member) >= 0) {
      sd_bus_message_set_expect_reply(m, 0);
      sd_bus_send(bus_, m, nullptr);
    }
    sd_bus_message_unref(m);
    Wake();
  }

  // The unique bus name of the print manager's connection, or an empty string when nobody owns the
  // name or the query fails.
  std::string NameOwner() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    const char* owner = nullptr;
    std::string out;
    if (sd_bus_call_method(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "GetNameOwner", &error, &reply, "s", kPmBusName) >= 0 &&
        sd_bus_message_read(reply, "s", &owner) > 0 && owner)
      out = owner;
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    return out;
  }

  // A failed query also reads as false, since owned stays 0.
  bool NameHasOwner() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    int owned = 0;
    if (sd_bus_call_method(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "NameHasOwner", &error, &reply, "s", kPmBusName) >= 0)
      sd_bus_message_read(reply, "b", &owned);
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    return owned != 0;
  }

  // The sinks passed with jobs, by their object path.
  std::string SinkPath(IKVPrintJobNotify* sink, bool make) {
    // Looked up by pointer, so a sink passed with several jobs keeps one path and has one entry in
    // the table.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (const auto& s : sinks_)
      if (s.second == sink) return s.first;
    if (!make) return std::string();
    // The first sink gets "/kvprnsvr/sink/1". Numbers are not given out again after ForgetSink, so
    // a late call for an old path cannot reach a newer sink.
    const std::string path = "/kvprnsvr/sink/" + std::to_string(++nextSink_);
    // The table holds a bare pointer and does not own the sink: the caller must keep it alive
    // until UnregisterJobNotify has returned.
    sinks_[path] = sink;
    return path;
  }
  void ForgetSink(IKVPrintJobNotify* sink) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (auto it = sinks_.begin(); it != sinks_.end(); ++it)
      if (it->second == sink) {
        sinks_.erase(it);
        return;
      }
  }

 private:
  bool Open() {
    if (sd_bus_open_user(&bus_) < 0) return false;
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // A fallback handler covers all paths below the prefix, so sinks can come and go in the table
    // without being registered with sd-bus one by one.
    if (wake_ < 0 || sd_bus_add_fallback(bus_, nullptr, "/kvprnsvr/sink", &Connection::OnSinkCall, this) < 0) {
      bus_ = sd_bus_flush_close_unref(bus_);
      return false;
    }
    // The thread uses this object without owning it, so a connection that opened must not be
    // deleted. Get deletes it just when Open failed, before a thread exists.
    std::thread([this] { Serve(); }).detach();
    return true;
  }

  void Serve() {
    for (;;) {
      int fd = -1;
      short events = 0;
      uint64_t timeout = UINT64_MAX;
      {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        // At most 64 steps in one turn, so that a steady stream of messages still lets waiting
        // callers have the mutex. sd_bus_process returns 0 when there is nothing left to do.
        for (int i = 0; i < 64; ++i) {
          const int r = sd_bus_process(bus_, nullptr);
          if (r < 0) return;  // the bus went away
          if (r == 0) break;
        }
        // What to wait for is read under the lock, but the poll below runs without it; otherwise
        // no call could be made while the thread sleeps.
        fd = sd_bus_get_fd(bus_);
        events = static_cast<short>(sd_bus_get_events(bus_));
        sd_bus_get_timeout(bus_, &timeout);
      }
      pollfd p[2] = {{fd, events, 0}, {wake_, POLLIN, 0}};
      // In milliseconds. With no sd-bus timeout pending, which UINT64_MAX stands for, the thread
      // looks at the bus again after 200 ms even if nothing woke it.
      int wait = 200;
      if (timeout != UINT64_MAX) wait = 0;
      poll(p, 2, wait);
      if (p[1].revents & POLLIN) {
        // Reading sets the eventfd's counter back to 0; left alone it would make each later poll
        // return at once. Several wakes before this point count as one.
        uint64_t n = 0;
        if (read(wake_, &n, sizeof n) < 0) {
        }
      }
    }
  }

  // The print manager calls a sink: only the print manager's own
  // connection is heard.
  static int OnSinkCall(sd_bus_message* m, void* user, sd_bus_error*) {
    // Runs inside sd_bus_process on the serving thread, so mutex_ is already held and the sink
    // table can be read without locking again.
    auto* self = static_cast<Connection*>(user);
    uint8_t type = 0;
    // Returning 0 leaves the message to other handlers; 1 or a reply marks it as dealt with.
    if (sd_bus_message_get_type(m, &type) < 0 || type != SD_BUS_MESSAGE_METHOD_CALL) return 0;
    const char* iface = sd_bus_message_get_interface(m);
    const char* member = sd_bus_message_get_member(m);
    const char* sender = sd_bus_message_get_sender(m);
    const char* path = sd_bus_message_get_path(m);
    if (!iface || !member || !sender || !path || std::string(iface) != kPmNotifyIface) return 0;
    if (!self->FromPrintManager(sender)) return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_ACCESS_DENIED, "not the print manager");
    IKVPrintJobNotify* sink = nullptr;
    {
      auto it = self->sinks_.find(path);
      // For a path no longer in the table the sink stays null. The arguments are still read and
      // the caller still gets its reply, so a call that crosses with an unregistration does no
      // harm.
      if (it != self->sinks_.end()) sink = it->second;
    }
    const std::string name(member);
    std::u16string text;
    int32_t a = 0, b = 0;
    uint32_t w = 0;
    int r = 0;
    if (name == "Completed" || name == "CheckCancel") r = sd_bus_message_read(m, "i", &a);
    else if (name == "Stalled" || name == "Resume" || name == "SetStatus" || name == "SetDeviceName") r = pmReadText(m, &text);
    else if (name == "SetProgress") r = sd_bus_message_read(m, "ii", &a, &b);
    else if (name == "SetWindow") r = sd_bus_message_read(m, "u", &w);
    else return 0;
    // sd-bus answers a method call with an error when its handler returns a negative value.
    if (r < 0) return r;
    if (sink) {
      if (name == "Completed") sink->Completed(a);
      else if (name == "CheckCancel") sink->CheckCancel(a);
      else if (name == "Stalled") sink->Stalled(text);
      else if (name == "Resume") sink->Resume(text);
      else if (name == "SetStatus") sink->SetStatus(text);
      else if (name == "SetDeviceName") sink->SetDeviceName(text);
      else if (name == "SetProgress") sink->SetProgress(a, b);
      else if (name == "SetWindow") sink->SetWindow(w);
    }
    // The reply is 0 whatever the sink returned; a sink's CheckCancel result does not travel back.
    if (sd_bus_message_get_expect_reply(m)) return sd_bus_reply_method_return(m, "i", 0);
    return 1;
  }

  bool FromPrintManager(const char* sender) {
    // The owner found last is compared first. Any other sender causes a new query, so a print
    // manager that was restarted under a new unique name is recognised on its first call. If that
    // query fails, the old name stays and the sender is refused.
    if (owner_ == sender) return true;
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    const char* owner = nullptr;
    if (sd_bus_call_method(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "GetNameOwner", &error, &reply, "s", kPmBusName) >= 0 &&
        sd_bus_message_read(reply, "s", &owner) > 0 && owner)
      owner_ = owner;
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    return owner_ == sender;
  }

  // Guards the bus object, the sink table and the cached owner. Recursive because sinks are called
  // with it held.
  std::recursive_mutex mutex_;
  sd_bus* bus_ = nullptr;
  int wake_ = -1;
  std::map<std::string, IKVPrintJobNotify*> sinks_;
  // The number last given out; it is raised before use, so it starts at 1.
  uint64_t nextSink_ = 0;
  std::string owner_;
};

int AppendText(sd_bus_message* m, const std::u16string& text) {
  // The converted string is a temporary that lives until the call ends, which is enough because
  // sd-bus copies it into the message.
  return sd_bus_message_append_basic(m, 's', pmUtf8(text).c_str());
}

// Stands for one job in the print manager, known by its object path. The methods are blocking bus
// calls that return the HRESULT from the reply, or PM_E_FAIL when the bus call itself fails.
class JobProxy : public IKVPrintSvrJob {
 public:
  JobProxy(Connection* c, std::string path) : c_(c), path_(std::move(path)) {}
  // Tells the print manager that this program is done with the job object. It expects no reply, so
  // destroying the proxy does not wait for an answer.
  ~JobProxy() override { c_->Send(path_.c_str(), kPmJobIface, "Release"); }
  HRESULT Completed(HRESULT result) override { return Int("Completed", result); }
  HRESULT Stalled(const std::u16string& s) override { return Text("Stalled", s); }
  HRESULT Resume(const std::u16string& s) override { return Text("Resume", s); }
  HRESULT CheckCancel(int32_t reset) override { return Int("CheckCancel", reset); }
  HRESULT SetStatus(const std::u16string& s) override { return Text("SetStatus", s); }
  HRESULT GetData(PMVARIANT* out) override {
    if (!out) return PM_E_INVALIDARG;
    *out = PMVARIANT{};
    // The value follows the HRESULT in the reply. If it is missing or over the limits, the result
    // is PM_E_FAIL even when the HRESULT said success.
    return c_->Call(path_.c_str(), kPmJobIface, "GetData", nullptr,
                    [out](sd_bus_message* r) { return pmReadVariant(r, out); });
  }
  HRESULT SetProgress(int32_t pos, int32_t max) override {
    // Capturing by reference works because Call uses the lambda before it returns.
    return c_->Call(path_.c_str(), kPmJobIface, "SetProgress",
                    [&](sd_bus_message* m) { return sd_bus_message_append(m, "ii", pos, max); });
  }
  HRESULT SetWindow(uint32_t window) override {
    return c_->Call(path_.c_str(), kPmJobIface, "SetWindow",
                    [&](sd_bus_message* m) { return sd_bus_message_append(m, "u", window); });
  }
  HRESULT SetDeviceName(const std::u16string& s) override { return Text("SetDeviceName", s); }

 private:
  HRESULT Int(const char* member, int32_t v) {
    return c_->Call(path_.c_str(), kPmJobIface, member,
                    [&](sd_bus_message* m) { return sd_bus_message_append(m, "i", v); });
  }
  HRESULT Text(const char* member, const std::u16string& s) {
    return c_->Call(path_.c_str(), kPmJobIface, member, [&](sd_bus_message* m) { return AppendText(m, s); });
  }
  // Not owned: an opened connection stays for the life of the process, so proxies can keep the
  // bare pointer.
  Connection* c_;
  std::string path_;
};

// Turns the server interface into bus calls on the print manager's main object. It holds no state
// besides the connection, so several proxies can exist side by side.
class SvrProxy : public IKVPrintSvr2 {
 public:
  explicit SvrProxy(Connection* c) : c_(c) {}
  HRESULT StartPrintJob(const std::u16string& appName, const std::u16string& jobName,
                        const std::u16string& printerName, const std::u16string& progPath,
                        const std::u16string& cmdLine, const PMVARIANT& printData, const PMVARIANT& tempFileList,
                        int32_t minimized) override {
    return Start("StartPrintJob", appName, jobName, printerName, progPath, cmdLine, printData, tempFileList,
                 minimized, nullptr);
  }
  HRESULT GetNextJob(const std::u16string& progPath, const std::u16string& printerName,
                     IKVPrintSvrJob** job) override {
    if (!job) return PM_E_INVALIDARG;
    *job = nullptr;
    std::string path;
    const HRESULT hr = c_->Call(
        kPmServerPath, kPmServerIface, "GetNextJob",
        [&](sd_bus_message* m) {
          int r = AppendText(m, progPath);
          return r < 0 ? r : AppendText(m, printerName);
        },
        [&](sd_bus_message* r) {
          const char* p = nullptr;
          // Returns 0 when the reply has no path, which Call does not count as a failure; the
          // server's own code then reaches the caller.
          const int k = sd_bus_message_read_basic(r, 'o', &p);
          if (k > 0 && p) path = p;
          return k;
        });
    // Any code other than PM_S_OK, success codes included, leaves *job null. On PM_S_OK the caller
    // owns the new proxy, and deleting it sends "Release".
    if (hr != PM_S_OK) return hr;
    // "/" is a valid object path that stands for no object, so it counts as no job.
    if (path.empty() || path == "/") return PM_E_FAIL;
    *job = new JobProxy(c_, path);
    return PM_S_OK;
  }
  HRESULT StartPrintJobNotify(const std::u16string& appName, const std::u16string& jobName,
                              const std::u16string& printerName, const std::u16string& progPath,
                              const std::u16string& cmdLine, const PMVARIANT& printData,
                              const PMVARIANT& tempFileList, int32_t minimized,
                              IKVPrintJobNotify* notify) override {
    return Start("StartPrintJobNotify", appName, jobName, printerName, progPath, cmdLine, printData, tempFileList,
                 minimized, notify);
  }
  HRESULT UnregisterJobNotify(IKVPrintJobNotify* notify) override {
    const std::string path = c_->SinkPath(notify, false);
    // A sink that was never passed with a job, or is already unregistered, needs no call and
    // counts as success.
    if (path.empty()) return PM_S_OK;
    const HRESULT hr = c_->Call(kPmServerPath, kPmServerIface, "UnregisterJobNotify",
                                [&](sd_bus_message* m) { return sd_bus_message_append_basic(m, 'o', path.c_str()); });
    // Done even when the call failed. Taking the mutex here also waits for a sink call running on
    // the serving thread, so when this returns to another thread the sink is no longer in use and
    // can be freed.
    c_->ForgetSink(notify);
    return hr;
  }
  HRESULT ShowPMWindow() override { return c_->Call(kPmServerPath, kPmServerIface, "ShowPMWindow", nullptr); }

 private:
  HRESULT Start(const char* member, const std::u16string& appName, const std::u16string& jobName,
                const std::u16string& printerName, const std::u16string& progPath, const std::u16string& cmdLine,
                const PMVARIANT& printData, const PMVARIANT& tempFileList, int32_t minimized,
                IKVPrintJobNotify* notify) {
    // The bus has no null object path, so "/" says that there is no sink. The sink enters the
    // table before the call, since the print manager may call it as soon as the job is accepted.
    const std::string sink = notify ? c_->SinkPath(notify, true) : std::string("/");
    return c_->Call(kPmServerPath, kPmServerIface, member, [&](sd_bus_message* m) {
      int r = 0;
      // The order is the one pmReadJobArguments expects: five texts, print data, file list,
      // minimized, and the sink's path last.
      for (const std::u16string* t : {&appName, &jobName, &printerName, &progPath, &cmdLine})
        if ((r = AppendText(m, *t)) < 0) return r;
      if ((r = pmAppendVariant(m, printData)) < 0) return r;
      if ((r = pmAppendVariant(m, tempFileList)) < 0) return r;
      if ((r = sd_bus_message_append_basic(m, 'i', &minimized)) < 0) return r;
      // "StartPrintJob" has no sink argument, whereas "StartPrintJobNotify" carries one even for a
      // null sink, then as "/".
      if (notify || std::string(member) == "StartPrintJobNotify") r = sd_bus_message_append_basic(m, 'o', sink.c_str());
      return r;
    });
  }
  Connection* c_;
};

// Starts the print manager out of this process's family: it outlives the
// program that started it.
bool StartDetached(const std::string& program) {
  struct stat st {};
  // The name is used as a path and not searched for in PATH. Anything but a regular file this
  // process may execute is refused before forking.
  if (program.empty() || stat(program.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(program.c_str(), X_OK))
    return false;
  // argv needs writable characters, so the name is copied, and before the fork: in a program with
  // several threads the child should do as little as possible.
  std::string arg0 = program;
  char* argv[] = {arg0.data(), nullptr};
  // The child starts the print manager and exits at once. The print manager is thereby orphaned
  // and passes to init or a subreaper, and this process has just the short-lived child to wait
  // for.
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    setsid();
    // Nothing of the starting program's terminal or files: what the print
    // manager and the programs it starts have to say about a job reaches
    // that job's submitter through the job.
    const int devnull = open("/dev/null", O_RDWR);
    if (devnull < 0) _exit(1);
    // If one of descriptors 0 to 2 was closed, open may have returned that number. With devnull 0,
    // it is copied to 1 and 2 and then kept open; a number above 2 is closed once copied.
    for (int fd = 0; fd <= 2; ++fd)
      if (fd != devnull && dup2(devnull, fd) < 0) _exit(1);
    if (devnull > 2) close(devnull);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A spawned program inherits the signal mask of the calling thread. The empty set keeps
    // signals blocked here from staying blocked in the print manager.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    const int r = posix_spawn(&pid, argv[0], nullptr, &attr, argv, environ);
    // _exit leaves out the parent's exit handlers and unwritten stdio buffers, which the child has
    // copies of. The code tells the parent whether the spawn worked.
    _exit(r == 0 ? 0 : 1);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // True says that the program was launched, not that it is ready; pmCreatePrintSvr waits for the
  // bus name.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::string pmPrintManagerOwner() {
  Connection* c = Connection::Get();
  return c ? c->NameOwner() : std::string();
}

bool pmPrintManagerRunning() {
  Connection* c = Connection::Get();
  return c && c->NameHasOwner();
}

// Returns null when there is no session bus, when the print manager is not running and start is
// false, or when it cannot be launched or does not take its name in time.
std::unique_ptr<IKVPrintSvr2> pmCreatePrintSvr(bool start, const std::string& program) {
  Connection* c = Connection::Get();
  if (!c) return nullptr;
  if (!c->NameHasOwner()) {
    if (!start || !StartDetached(program)) return nullptr;
    // Up to 25 seconds for it to take its name.
    bool up = false;
    for (int i = 0; i < 100 && !up; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      up = c->NameHasOwner();
    }
    if (!up) return nullptr;
  }
  return std::make_unique<SvrProxy>(c);
}

std::string pmSpoolFolder() {
  std::string base;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st {};
  // A relative path is ignored, as it would depend on the current folder. Without a usable runtime
  // folder the user's cache folder serves.
  if (runtime && runtime[0] == '/' && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) {
    base = runtime;
  } else {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    if (cache && cache[0] == '/') base = cache;
    else if (home && home[0] == '/') base = std::string(home) + "/.cache";
    else return std::string();
    mkdir(base.c_str(), 0700);
  }
  const std::string korvaline = base + "/korvaline", spool = korvaline + "/kvprnsvr";
  // The results of mkdir are not looked at, because the folders usually exist already; the lstat
  // below decides. A folder of mode 0750 leaves 050 after masking with 077 and is refused, which
  // gives an empty string.
  mkdir(korvaline.c_str(), 0700);
  mkdir(spool.c_str(), 0700);
  // Our own private folder, reached without a link.
  if (lstat(spool.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077))
    return std::string();
  return spool;
}

// Returns a descriptor with a shared lock on the file, or -1. The lock lasts as long as the
// descriptor is open, so the caller must keep it and close it when the file is no longer needed.
int pmHoldSpoolFile(const std::u16string& path) {
  const std::string spool = pmSpoolFolder(), file = pmUtf8(path);
  const size_t slash = file.rfind('/');
  // Everything before the last slash must be exactly the spool folder's text, so files in
  // subfolders or paths through ".." do not qualify.
  if (spool.empty() || slash == std::string::npos || file.substr(0, slash) != spool) return -1;
  const std::string name = file.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return -1;
  // O_NOFOLLOW refuses a symbolic link as the last part, and O_NONBLOCK keeps a pipe of that name
  // from blocking the open until the type check below rejects it.
  const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  // The file is still the one of that name once held: a sweep that took
  // it first has removed it.
  struct stat held {}, named {};
  // A shared lock lets several holders keep the same file. LOCK_NB makes this fail rather than
  // wait when somebody has an exclusive lock.
  if (flock(fd, LOCK_SH | LOCK_NB) != 0 || fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) ||
      lstat(file.c_str(), &named) != 0 || held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
    close(fd);
    return -1;
  }
  return fd;
}

int32_t pmSweepSpool() {
  const std::string spool = pmSpoolFolder();
  if (spool.empty()) return 0;
  DIR* dir = opendir(spool.c_str());
  if (!dir) return 0;
  // The names are collected and the folder closed before anything is removed, so deletions do not
  // disturb the listing.
  std::vector<std::string> names;
  while (const dirent* e = readdir(dir))
    if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.push_back(e->d_name);
  closedir(dir);
  int32_t removed = 0;
  for (const std::string& n : names)
    if (kvos::RemoveUnheldFile(spool + "/" + n)) ++removed;
  return removed;
}

}  // namespace pm
