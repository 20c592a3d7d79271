// The print manager on the session bus. Every message is checked before the
// queue hears of it: the sender must be the user's own, texts and values
// within their limits, a printing program one of this installation's
// programs, and a job object is answered only to the program that fetched
// it. The queue (core/pmqueue.h) does the rest on this, the main, thread;
// the sinks are called from each job's notification worker, which takes the
// bus lock for the moment of sending and never waits for an answer.
#include "server.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <iterator>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client/pmbus.h"
#include "core/pmmessages.h"
#include "core/pmqueue.h"
#include "kvos/utf.h"
#include "gxwin/display.h"
#include "trayicon.h"
#include "window/pmframe.h"
#include "window/pmwindow.h"
#include "kvprnsvr/pmclient.h"

extern char** environ;

namespace pm {
namespace {

uint64_t NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000 + static_cast<uint64_t>(t.tv_nsec) / 1000000;
}

std::string Dirname(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

// Splits a command text by the Windows rules (blanks and tabs separate,
// quotes group, backslashes escape only before quotes): the text is never
// given to a shell.
std::vector<std::string> SplitCommand(const std::u16string& text16) {
  const std::string text = kvos::ToUtf8(text16);
  std::vector<std::string> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= text.size()) break;
    std::string arg;
    bool quoted = false;
    while (i < text.size() && (quoted || (text[i] != ' ' && text[i] != '\t'))) {
      size_t slashes = 0;
      while (i < text.size() && text[i] == '\\') ++slashes, ++i;
      if (i < text.size() && text[i] == '"') {
        arg.append(slashes / 2, '\\');
        if (slashes % 2) {
          arg += '"';
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        arg.append(slashes, '\\');
        if (i < text.size() && (quoted || (text[i] != ' ' && text[i] != '\t'))) arg += text[i++];
      }
    }
    out.push_back(arg);
  }
  return out;
}

class Server;

// A submitter's sink: the object it named on its own connection.
class BusSink : public IKVPrintJobNotify {
 public:
  BusSink(Server* server, std::string destination, std::string path)
      : server_(server), destination_(std::move(destination)), path_(std::move(path)) {}
  HRESULT Completed(HRESULT result) override { return Send("Completed", "i", result); }
  HRESULT Stalled(const std::u16string& s) override { return SendText("Stalled", s); }
  HRESULT Resume(const std::u16string& s) override { return SendText("Resume", s); }
  HRESULT CheckCancel(int32_t reset) override { return Send("CheckCancel", "i", reset); }
  HRESULT SetStatus(const std::u16string& s) override { return SendText("SetStatus", s); }
  HRESULT GetData(PMVARIANT*) override { return PM_S_OK; }
  HRESULT SetProgress(int32_t pos, int32_t max) override;
  HRESULT SetWindow(uint32_t window) override;
  HRESULT SetDeviceName(const std::u16string&) override { return PM_S_OK; }
  bool Is(const std::string& destination, const std::string& path) const {
    return destination_ == destination && path_ == path;
  }
  bool From(const std::string& destination) const { return destination_ == destination; }

 private:
  HRESULT Send(const char* member, const char* types, int32_t value);
  HRESULT SendText(const char* member, const std::u16string& text);
  HRESULT SendMessage(const char* member, const std::function<int(sd_bus_message*)>& append);
  Server* server_;
  std::string destination_, path_;
};

class Server : public PMHOST {
 public:
  explicit Server(const PMSERVEROPTIONS& options) : options_(options) {}
  ~Server() override {
    manager_.reset();
    if (tray_) tray_->End();
    jobObjects_.clear();
    if (bus_) sd_bus_flush_close_unref(bus_);
    if (wake_ >= 0) close(wake_);
  }

  int Run();

  // PMHOST.
  bool Launch(const std::u16string& command) override { return Spawn(command) > 0; }
  bool LaunchFor(const std::u16string& command, const PMJOBREF& job) override {
    const pid_t pid = Spawn(command);
    if (pid > 0) children_[pid] = job;
    return pid > 0;
  }
  // A balloon shows only with the icon; while a job's balloon shows, the
  // print manager stays (a finished last job's balloon is not withdrawn by
  // the end of the run before its seconds are over). The hold takes no
  // share of the job: a job that has ended takes its files with it at once,
  // whatever still shows about it.
  void Balloon(const std::u16string* text, int32_t seconds, const PMJOBREF& job) override {
    if (!trayIcon_) return;
    heldUntil_ = 0;
    if (!text) return;
    std::fprintf(stderr, "kvprnsvr: %s\n", kvos::ToUtf8(*text).c_str());
    if (tray_) tray_->Balloon(std::u16string(), *text, seconds);
    if (seconds > 0 && job) heldUntil_ = NowMs() + static_cast<uint64_t>(seconds) * 1000;
  }
  void BringForward() override {
    shown_ = true;
    trayIcon_ = false;
    if (tray_) tray_->Show(false);
    if (onDesktop_) pmShowFrame();
  }
  void ListChanged() override {
    if (onDesktop_) pmFrameChanged();
  }
  // The user pressed the button on a cancelled job again: asked in the
  // window when pressed there; the --press door is the user's own answer.
  bool AskDelete() override { return onDesktop_ && !inRound_ ? pmAskDelete() : true; }

  // A sink call for the main loop to send, in the order posted.
  void Post(const std::string& destination, const std::string& path, const char* member,
            const std::function<int(sd_bus_message*)>& append) {
    {
      std::lock_guard<std::mutex> lock(outboxMutex_);
      outbox_.push_back(Outgoing{destination, path, member, append});
    }
    Wake();
  }
  // Sends what the sinks posted (main thread). A submitter that has gone
  // takes nothing: the send fails or is dropped.
  void SendPosted() {
    std::deque<Outgoing> out;
    {
      std::lock_guard<std::mutex> lock(outboxMutex_);
      out.swap(outbox_);
    }
    for (const Outgoing& o : out) {
      sd_bus_message* m = nullptr;
      int r = sd_bus_message_new_method_call(bus_, &m, o.destination.c_str(), o.path.c_str(), kPmNotifyIface,
                                             o.member.c_str());
      if (r >= 0) r = o.append(m);
      if (r >= 0) r = sd_bus_message_set_expect_reply(m, 0);
      if (r >= 0) sd_bus_send(bus_, m, nullptr);
      sd_bus_message_unref(m);
    }
  }
  std::recursive_mutex& BusLock() { return busLock_; }
  sd_bus* Bus() { return bus_; }
  void Wake() {
    const uint64_t one = 1;
    if (write(wake_, &one, sizeof one) < 0) {
    }
  }

 private:
  struct Outgoing {
    std::string destination, path, member;
    std::function<int(sd_bus_message*)> append;
  };
  std::mutex outboxMutex_;
  std::deque<Outgoing> outbox_;
  struct JobObject {
    PMJOBREF job;
    std::string holder;  // the unique name of the program that fetched it
  };

  // The queue and its window, made by the first call that needs them.
  CKVPrintManager* Manager(bool create) {
    if (!manager_ && create) {
      manager_ = std::make_unique<CKVPrintManager>(this, spool_);
      // The window starts hidden, with its icon in the notification area.
      shown_ = false;
      trayIcon_ = true;
      tray_ = std::make_unique<PMTRAYICON>(bus_, pmString(PMS_TITLE), [this] { BringForward(); });
      if (tray_->Start() < 0) tray_.reset();
    }
    return manager_.get();
  }
  bool CheckSender(sd_bus_message* m);
  bool ProgramAllowed(const std::u16string& program);
  pid_t Spawn(const std::u16string& command);
  void Reap();
  void DropHolder(const std::string& name);
  // One round of the main loop, without waiting: what the sinks posted is
  // sent, the bus served and the programs that ended reaped; `bus` (when
  // given) and `timeout` then tell what to wait for. False once the print
  // manager should end: the bus went away or the queue stayed empty long
  // enough.
  bool Round(pollfd* bus, uint64_t* timeout);
  bool Serve(pollfd* bus, uint64_t* timeout);


 public:
  // The bus handlers.
  static int OnStart(sd_bus_message* m, void* user, sd_bus_error* e);
  static int OnGetNextJob(sd_bus_message* m, void* user, sd_bus_error* e);
  static int OnUnregister(sd_bus_message* m, void* user, sd_bus_error* e);
  static int OnShow(sd_bus_message* m, void* user, sd_bus_error* e);
  static int OnJob(sd_bus_message* m, void* user, sd_bus_error* e);
  static int OnJobs(sd_bus_message* m, void* user, sd_bus_error* e);
  static int OnPress(sd_bus_message* m, void* user, sd_bus_error* e);
  static int OnRender(sd_bus_message* m, void* user, sd_bus_error* e);
  static int OnNameOwnerChanged(sd_bus_message* m, void* user, sd_bus_error* e);
  static int FindJob(sd_bus*, const char* path, const char*, void* user, void** found, sd_bus_error*);

 private:

  PMSERVEROPTIONS options_;
  std::recursive_mutex busLock_;
  sd_bus* bus_ = nullptr;
  int wake_ = -1;
  std::unique_ptr<CKVPrintManager> manager_;
  std::unique_ptr<PMTRAYICON> tray_;
  std::map<std::string, JobObject> jobObjects_;
  // The printing programs started, each with the job it was started for.
  std::map<pid_t, std::weak_ptr<CKVPrintManagerJob>> children_;
  uint64_t heldUntil_ = 0;  // a job's balloon holds the print manager until then (ms), 0 for none
  uint64_t nextJob_ = 0;
  std::string programDir_, spool_;
  bool shown_ = false, trayIcon_ = false;
  bool onDesktop_ = false, busGone_ = false;
  bool inRound_ = false;  // serving the bus: no question waits for the user then
  uint64_t lastActive_ = 0;
};

HRESULT BusSink::SendMessage(const char* member, const std::function<int(sd_bus_message*)>& append) {
  // Handed to the main loop, which sends it: a worker never waits for the
  // bus while the main thread may be waiting for the worker.
  server_->Post(destination_, path_, member, append);
  return PM_S_OK;
}

HRESULT BusSink::Send(const char* member, const char* types, int32_t value) {
  const std::string t = types;
  return SendMessage(member, [t, value](sd_bus_message* m) { return sd_bus_message_append(m, t.c_str(), value); });
}
HRESULT BusSink::SendText(const char* member, const std::u16string& text) {
  const std::string utf8 = pmUtf8(text);
  return SendMessage(member, [utf8](sd_bus_message* m) { return sd_bus_message_append(m, "s", utf8.c_str()); });
}
HRESULT BusSink::SetProgress(int32_t pos, int32_t max) {
  return SendMessage("SetProgress", [pos, max](sd_bus_message* m) { return sd_bus_message_append(m, "ii", pos, max); });
}
HRESULT BusSink::SetWindow(uint32_t window) {
  return SendMessage("SetWindow", [window](sd_bus_message* m) { return sd_bus_message_append(m, "u", window); });
}

bool Server::CheckSender(sd_bus_message* m) {
  sd_bus_creds* creds = nullptr;
  uid_t uid = static_cast<uid_t>(-1);
  if (sd_bus_query_sender_creds(m, SD_BUS_CREDS_EUID | SD_BUS_CREDS_AUGMENT, &creds) >= 0)
    sd_bus_creds_get_euid(creds, &uid);
  sd_bus_creds_unref(creds);
  lastActive_ = NowMs();
  return uid == geteuid();
}

// Only a program of this installation (beside the print manager) is
// started for a job.
bool Server::ProgramAllowed(const std::u16string& program) {
  const std::string path = RealPath(kvos::ToUtf8(program));
  struct stat st {};
  return !path.empty() && Dirname(path) == programDir_ && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

pid_t Server::Spawn(const std::u16string& command) {
  std::vector<std::string> args = SplitCommand(command);
  if (args.empty() || !ProgramAllowed(kvos::ToUtf16(args[0]))) return -1;
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGCHLD);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int r = posix_spawn(&pid, argv[0], &fa, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&fa);
  if (r != 0) std::fprintf(stderr, "kvprnsvr: %s cannot be started: %s\n", argv[0], std::strerror(r));
  return r == 0 ? pid : -1;
}

// A printing program that ended by a signal or with a failure before it
// took the job it was started for fails that job: nobody else would take
// it. One that ended well without taking it (a program that serves no
// jobs) leaves it waiting.
void Server::Reap() {
  int status = 0;
  pid_t pid = 0;
  while ((pid = waitpid(-1, &status, WNOHANG)) > 0) {
    auto it = children_.find(pid);
    if (it == children_.end()) continue;
    PMJOBREF job = it->second.lock();
    children_.erase(it);
    const bool failed = WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0);
    if (!job || !failed || !manager_ || job->State() != PM_JOB_WAITING || manager_->IndexOf(job.get()) < 0) continue;
    const std::string how = WIFSIGNALED(status) ? "was killed by signal " + std::to_string(WTERMSIG(status))
                                                : "ended with status " + std::to_string(WEXITSTATUS(status));
    manager_->FailJob(job, kvos::ToUtf16("the printing program " + how + " before it took the job"));
  }
}

void Server::DropHolder(const std::string& name) {
  std::vector<PMJOBREF> held;
  for (auto it = jobObjects_.begin(); it != jobObjects_.end();) {
    if (it->second.holder == name) {
      held.push_back(it->second.job);
      it = jobObjects_.erase(it);
    } else {
      it = std::next(it);
    }
  }
  // A printing program that went without completing its job (killed, or
  // ended by a fault) fails it; the queue of its printer goes on.
  for (const PMJOBREF& job : held)
    if (manager_ && manager_->IndexOf(job.get()) >= 0)
      manager_->FailJob(job, u"the printing program ended before the job was done");
  // Its sinks are not reachable any more either.
  if (manager_)
    manager_->UnregisterJobNotify([&](const IKVPrintJobNotify* s) {
      auto* b = dynamic_cast<const BusSink*>(s);
      return b && b->From(name);
    });
}

int Server::OnStart(sd_bus_message* m, void* user, sd_bus_error* e) {
  auto* self = static_cast<Server*>(user);
  if (!self->CheckSender(m)) return sd_bus_reply_method_return(m, "i", PM_E_ACCESSDENIED);
  const bool notify = std::string(sd_bus_message_get_member(m)) == "StartPrintJobNotify";
  PMJOBARGS args;
  std::string sinkPath;
  HRESULT verdict = PM_E_INVALIDARG;
  const int r = pmReadJobArguments(m, notify, &args, &sinkPath, &verdict);
  if (r < 0) return r;
  // Bad value types are refused before anything is queued.
  if (verdict != PM_S_OK) return sd_bus_reply_method_return(m, "i", verdict);
  if (!self->ProgramAllowed(args.progPath)) {
    std::fprintf(stderr, "kvprnsvr: %s is not a program of this installation: the job is refused\n",
                 kvos::ToUtf8(args.progPath).c_str());
    return sd_bus_reply_method_return(m, "i", PM_E_ACCESSDENIED);
  }
  // The job's files are held while it is queued: a print manager that
  // starts after this one was killed sweeps only files nobody holds.
  for (const std::u16string& f : args.tempFiles) {
    const int fd = pmHoldSpoolFile(f);
    if (fd >= 0) args.holds.push_back(fd);
  }
  std::shared_ptr<IKVPrintJobNotify> sink;
  if (notify && sinkPath != "/")
    sink = std::make_shared<BusSink>(self, sd_bus_message_get_sender(m), sinkPath);
  const HRESULT hr = self->Manager(true)->AddJob(std::move(args), sink, nullptr);
  return sd_bus_reply_method_return(m, "i", hr);
}

int Server::OnGetNextJob(sd_bus_message* m, void* user, sd_bus_error*) {
  auto* self = static_cast<Server*>(user);
  if (!self->CheckSender(m)) return sd_bus_reply_method_return(m, "io", PM_E_ACCESSDENIED, "/");
  std::u16string program, printer;
  int r = 0;
  if ((r = pmReadText(m, &program)) < 0 || (r = pmReadText(m, &printer)) < 0) return r;
  CKVPrintManager* manager = self->Manager(false);
  if (!manager) return sd_bus_reply_method_return(m, "io", PM_E_NOINTERFACE, "/");
  PMJOBREF job;
  const HRESULT hr = manager->GetNextJob(program, printer, &job);
  if (hr != PM_S_OK || !job) return sd_bus_reply_method_return(m, "io", hr, "/");
  const std::string path = "/kvprnsvr/job/" + std::to_string(++self->nextJob_);
  self->jobObjects_[path] = JobObject{job, sd_bus_message_get_sender(m)};
  return sd_bus_reply_method_return(m, "io", PM_S_OK, path.c_str());
}

int Server::OnUnregister(sd_bus_message* m, void* user, sd_bus_error*) {
  auto* self = static_cast<Server*>(user);
  if (!self->CheckSender(m)) return sd_bus_reply_method_return(m, "i", PM_E_ACCESSDENIED);
  const char* path = nullptr;
  int r = sd_bus_message_read_basic(m, 'o', &path);
  if (r < 0) return r;
  const std::string sender = sd_bus_message_get_sender(m), sink = path ? path : "";
  // Only the caller's own sinks.
  self->Manager(true)->UnregisterJobNotify([&](const IKVPrintJobNotify* s) {
    auto* b = dynamic_cast<const BusSink*>(s);
    return b && b->Is(sender, sink);
  });
  return sd_bus_reply_method_return(m, "i", PM_S_OK);
}

int Server::OnShow(sd_bus_message* m, void* user, sd_bus_error*) {
  auto* self = static_cast<Server*>(user);
  if (!self->CheckSender(m)) return sd_bus_reply_method_return(m, "i", PM_E_ACCESSDENIED);
  self->Manager(true);
  self->BringForward();
  return sd_bus_reply_method_return(m, "i", PM_S_OK);
}

int Server::FindJob(sd_bus*, const char* path, const char*, void* user, void** found, sd_bus_error*) {
  auto* self = static_cast<Server*>(user);
  if (!path || !self->jobObjects_.count(path)) return 0;
  *found = user;
  return 1;
}

int Server::OnJob(sd_bus_message* m, void* user, sd_bus_error*) {
  auto* self = static_cast<Server*>(user);
  const std::string path = sd_bus_message_get_path(m), member = sd_bus_message_get_member(m);
  auto it = self->jobObjects_.find(path);
  const bool holder = it != self->jobObjects_.end() && it->second.holder == sd_bus_message_get_sender(m);
  if (!self->CheckSender(m) || !holder) {
    if (member == "GetData") {
      PMVARIANT none;
      sd_bus_message* reply = nullptr;
      int r = sd_bus_message_new_method_return(m, &reply);
      const int32_t denied = PM_E_ACCESSDENIED;
      if (r >= 0) r = sd_bus_message_append_basic(reply, 'i', &denied);
      if (r >= 0) r = pmAppendVariant(reply, none);
      if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
      sd_bus_message_unref(reply);
      return r < 0 ? r : 1;
    }
    if (member == "Release") return sd_bus_reply_method_return(m, "i", PM_S_OK);
    return sd_bus_reply_method_return(m, "i", PM_E_ACCESSDENIED);
  }
  // The job object may go inside the call (Completed): hold it.
  PMJOBREF job = it->second.job;
  PMJOBCALL call;
  int r = pmReadJobCall(m, member, &call);
  if (r < 0) return r;
  const std::u16string& text = call.text;
  HRESULT hr = PM_S_OK;
  if (member == "Release") {
    self->jobObjects_.erase(it);
  } else if (member == "Completed") {
    hr = job->Completed(call.a);
  } else if (member == "CheckCancel") {
    hr = job->CheckCancel(call.a);
  } else if (member == "Stalled" || member == "Resume" || member == "SetStatus" || member == "SetDeviceName") {
    hr = member == "Stalled"     ? job->Stalled(text)
         : member == "Resume"    ? job->Resume(text)
         : member == "SetStatus" ? job->SetStatus(text)
                                 : job->SetDeviceName(text);
  } else if (member == "SetProgress") {
    hr = job->SetProgress(call.a, call.b);
  } else if (member == "SetWindow") {
    hr = job->SetWindow(call.window);
  } else if (member == "GetData") {
    PMVARIANT data;
    hr = job->GetData(&data.bytes);
    if (hr == PM_S_OK) data.vt = PM_VT_ARRAY | PM_VT_UI1;
    sd_bus_message* reply = nullptr;
    r = sd_bus_message_new_method_return(m, &reply);
    if (r >= 0) r = sd_bus_message_append_basic(reply, 'i', &hr);
    if (r >= 0) r = pmAppendVariant(reply, data);
    if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return r < 0 ? r : 1;
  }
  return sd_bus_reply_method_return(m, "i", hr);
}

// The window's job list, one line per job: state, status, name, printer,
// device label, progress.
int Server::OnJobs(sd_bus_message* m, void* user, sd_bus_error*) {
  auto* self = static_cast<Server*>(user);
  if (!self->CheckSender(m)) return -EACCES;
  sd_bus_message* reply = nullptr;
  int r = sd_bus_message_new_method_return(m, &reply);
  if (r >= 0) r = sd_bus_message_open_container(reply, 'a', "(isssii)");
  CKVPrintManager* manager = self->Manager(false);
  for (int32_t i = 0; manager && r >= 0 && i < manager->Count(); ++i) {
    const CKVPrintManagerJob* j = manager->Job(i);
    r = sd_bus_message_append(reply, "(isssii)", j->State(), pmUtf8(j->Status()).c_str(),
                              pmUtf8(j->Args().jobName).c_str(), pmUtf8(j->Args().printerName).c_str(),
                              j->Position(), j->Maximum());
  }
  if (r >= 0) r = sd_bus_message_close_container(reply);
  if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
  sd_bus_message_unref(reply);
  return r < 0 ? r : 1;
}

int Server::OnPress(sd_bus_message* m, void* user, sd_bus_error*) {
  auto* self = static_cast<Server*>(user);
  if (!self->CheckSender(m)) return -EACCES;
  int32_t index = 0;
  int r = sd_bus_message_read_basic(m, 'i', &index);
  if (r < 0) return r;
  CKVPrintManager* manager = self->Manager(false);
  if (!manager || index < 0 || index >= manager->Count()) return sd_bus_reply_method_return(m, "i", PM_E_INVALIDARG);
  manager->Select(index);
  manager->PressButton();
  self->ListChanged();
  return sd_bus_reply_method_return(m, "i", PM_S_OK);
}

// The window drawn as a picture: the job list as it stands (an empty list
// before the first job) into a PNG file. The file is written only as a
// regular file with write permission, never through a link; an absolute
// path, since the print manager's working folder is not the caller's.
int Server::OnRender(sd_bus_message* m, void* user, sd_bus_error*) {
  auto* self = static_cast<Server*>(user);
  if (!self->CheckSender(m)) return -EACCES;
  const char *path = nullptr, *face = nullptr;
  int32_t width = 0;
  int r = sd_bus_message_read(m, "sis", &path, &width, &face);
  if (r < 0) return r;
  if (!path || path[0] != '/' || std::strlen(path) >= PATH_MAX || width < 200 || width > 4000 || !face ||
      std::strlen(face) >= 64)
    return sd_bus_reply_method_return(m, "i", PM_E_INVALIDARG);
  struct stat st {};
  if (lstat(path, &st) == 0 && (!S_ISREG(st.st_mode) || !(st.st_mode & 0222)))
    return sd_bus_reply_method_return(m, "i", PM_E_ACCESSDENIED);
  CKVPrintManager* manager = self->Manager(false);
  CKVPrintManager none(nullptr);
  const int32_t drawn = pmRenderWindow(manager ? *manager : none, width, path, kvos::ToUtf16(face).c_str());
  return sd_bus_reply_method_return(m, "i", drawn ? PM_S_OK : PM_E_FAIL);
}

int Server::OnNameOwnerChanged(sd_bus_message* m, void* user, sd_bus_error*) {
  auto* self = static_cast<Server*>(user);
  const char *name = nullptr, *before = nullptr, *after = nullptr;
  if (sd_bus_message_read(m, "sss", &name, &before, &after) < 0 || !name) return 0;
  if (name[0] == ':' && after && !after[0]) self->DropHolder(name);
  if (self->tray_) self->tray_->NameOwnerChanged(name, before, after);
  return 0;
}

const sd_bus_vtable kServerVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("StartPrintJob", "sssssvvi", "i", Server::OnStart, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetNextJob", "ss", "io", Server::OnGetNextJob, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("StartPrintJobNotify", "sssssvvio", "i", Server::OnStart, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("UnregisterJobNotify", "o", "i", Server::OnUnregister, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("ShowPMWindow", "", "i", Server::OnShow, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END};

const sd_bus_vtable kWindowVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Jobs", "", "a(isssii)", Server::OnJobs, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Press", "i", "i", Server::OnPress, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Render", "sis", "i", Server::OnRender, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END};

const sd_bus_vtable kJobVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Completed", "i", "i", Server::OnJob, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Stalled", "s", "i", Server::OnJob, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Resume", "s", "i", Server::OnJob, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("CheckCancel", "i", "i", Server::OnJob, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SetStatus", "s", "i", Server::OnJob, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetData", "", "iv", Server::OnJob, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SetProgress", "ii", "i", Server::OnJob, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SetWindow", "u", "i", Server::OnJob, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SetDeviceName", "s", "i", Server::OnJob, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Release", "", "i", Server::OnJob, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END};

bool Server::Round(pollfd* bus, uint64_t* timeout) {
  if (inRound_) return true;
  inRound_ = true;
  const bool going = Serve(bus, timeout);
  inRound_ = false;
  return going;
}

bool Server::Serve(pollfd* bus, uint64_t* timeout) {
  {
    std::lock_guard<std::recursive_mutex> lock(busLock_);
    SendPosted();
    for (;;) {
      const int r = sd_bus_process(bus_, nullptr);
      if (r < 0) {
        busGone_ = true;
        return false;
      }
      if (r == 0) break;
    }
    if (bus) {
      bus->fd = sd_bus_get_fd(bus_);
      bus->events = static_cast<short>(sd_bus_get_events(bus_));
      sd_bus_get_timeout(bus_, timeout);
    }
  }
  Reap();
  if (heldUntil_ && NowMs() >= heldUntil_) heldUntil_ = 0;
  const bool busy = (manager_ && manager_->Count() > 0) || !jobObjects_.empty() || heldUntil_ != 0;
  if (busy) lastActive_ = NowMs();
  else if (NowMs() - lastActive_ >= static_cast<uint64_t>(options_.idleSeconds) * 1000) return false;
  return true;
}

int Server::Run() {
  programDir_ = Dirname(RealPath("/proc/self/exe"));
  spool_ = pmSpoolFolder();
  if (programDir_.empty()) {
    std::fprintf(stderr, "kvprnsvr: the program's own folder cannot be found\n");
    return 1;
  }
  if (spool_.empty()) std::fprintf(stderr, "kvprnsvr: no private folder for job files: none will be deleted\n");
  int r = sd_bus_open_user(&bus_);
  if (r < 0) {
    std::fprintf(stderr, "kvprnsvr: no session bus: %s\n", std::strerror(-r));
    return 1;
  }
  wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_ < 0 ||
      (r = sd_bus_add_object_vtable(bus_, nullptr, kPmServerPath, kPmServerIface, kServerVtable, this)) < 0 ||
      (r = sd_bus_add_object_vtable(bus_, nullptr, kPmServerPath, kPmWindowIface, kWindowVtable, this)) < 0 ||
      (r = sd_bus_add_fallback_vtable(bus_, nullptr, "/kvprnsvr/job", kPmJobIface, kJobVtable, &Server::FindJob,
                                      this)) < 0 ||
      (r = sd_bus_match_signal(bus_, nullptr, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                               "org.freedesktop.DBus", "NameOwnerChanged", &Server::OnNameOwnerChanged, this)) < 0) {
    std::fprintf(stderr, "kvprnsvr: the print manager's objects cannot be set up: %s\n", std::strerror(-r));
    return 1;
  }
  r = sd_bus_request_name(bus_, kPmBusName, 0);
  if (r == -EEXIST || r == -EALREADY) return 0;  // one is running already: it serves the queue
  if (r < 0) {
    std::fprintf(stderr, "kvprnsvr: the name %s cannot be taken: %s\n", kPmBusName, std::strerror(-r));
    return 1;
  }
  // What a print manager that was killed left: the files of jobs whose
  // submitters are gone as well.
  pmSweepSpool();
  lastActive_ = NowMs();
  // On a display the window library's loop is the main loop and serves the
  // bus on its timer; otherwise the bus is waited on directly.
  if (gxDLLInit() && gxOnDisplay()) {
    PMFRAMEHOST host;
    host.manager = [this] { return manager_.get(); };
    host.hidden = [this] {
      shown_ = false;
      trayIcon_ = true;
      if (tray_) tray_->Show(true);
    };
    host.tick = [this] { return Round(nullptr, nullptr); };
    if (pmCreateFrame(std::move(host))) {
      onDesktop_ = true;
      pmRunMessageLoop();
    } else {
      std::fprintf(stderr, "kvprnsvr: the window cannot be made on the display: it is not shown\n");
    }
  }
  if (!onDesktop_) {
    pollfd p[2] = {{-1, 0, 0}, {wake_, POLLIN, 0}};
    uint64_t timeout = UINT64_MAX;
    while (Round(&p[0], &timeout)) {
      p[0].revents = p[1].revents = 0;
      poll(p, 2, timeout == UINT64_MAX ? 250 : 0);
      if (p[1].revents & POLLIN) {
        uint64_t n = 0;
        if (read(wake_, &n, sizeof n) < 0) {
        }
      }
    }
  }
  onDesktop_ = false;
  gxDLLExit();
  // The bus went away (the session ended): nothing more to serve.
  if (busGone_) return 0;
  std::lock_guard<std::recursive_mutex> lock(busLock_);
  if (tray_) tray_->End();
  sd_bus_release_name(bus_, kPmBusName);
  return 0;
}

}  // namespace

int pmRunServer(const PMSERVEROPTIONS& options) {
  signal(SIGPIPE, SIG_IGN);
  Server server(options);
  return server.Run();
}

int pmWindowCommand(const std::string& command, int index) {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) {
    std::fprintf(stderr, "kvprnsvr: no session bus\n");
    return 1;
  }
  sd_bus_message* reply = nullptr;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  int status = 1;
  if (command == "jobs") {
    int r = sd_bus_call_method(bus, kPmBusName, kPmServerPath, kPmWindowIface, "Jobs", &error, &reply, "");
    if (r >= 0) r = sd_bus_message_enter_container(reply, 'a', "(isssii)");
    int line = 0;
    while (r >= 0) {
      int32_t state = 0, pos = 0, max = 0;
      const char *st = nullptr, *name = nullptr, *printer = nullptr;
      r = sd_bus_message_read(reply, "(isssii)", &state, &st, &name, &printer, &pos, &max);
      if (r <= 0) break;
      std::printf("%d\t%d\t%s\t%s to %s\t%d/%d\n", line++, state, st, name, printer, pos, max);
    }
    if (r >= 0) status = 0;
    else std::fprintf(stderr, "kvprnsvr: the print manager does not answer: %s\n", error.message ? error.message : std::strerror(-r));
  } else {
    int32_t hr = 0;
    int r = sd_bus_call_method(bus, kPmBusName, kPmServerPath, kPmWindowIface, "Press", &error, &reply, "i",
                               static_cast<int32_t>(index));
    if (r >= 0) r = sd_bus_message_read(reply, "i", &hr);
    if (r < 0) std::fprintf(stderr, "kvprnsvr: the print manager does not answer: %s\n", error.message ? error.message : std::strerror(-r));
    else if (hr != 0) std::fprintf(stderr, "kvprnsvr: the job list has no line %d\n", index);
    else status = 0;
  }
  sd_bus_error_free(&error);
  sd_bus_message_unref(reply);
  sd_bus_flush_close_unref(bus);
  return status;
}

}  // namespace pm

namespace pm {

int pmRenderCommand(const PMRENDEROPTIONS& options) {
  // The print manager writes the file: it is named to it from the root.
  std::string path = options.path;
  if (path.empty()) {
    std::fprintf(stderr, "kvprnsvr: --render names no file\n");
    return 1;
  }
  if (path[0] != '/') {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) {
      std::fprintf(stderr, "kvprnsvr: the working folder cannot be read: %s\n", std::strerror(errno));
      return 1;
    }
    path = std::string(cwd) + "/" + path;
  }
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) {
    std::fprintf(stderr, "kvprnsvr: no session bus\n");
    return 1;
  }
  sd_bus_message* reply = nullptr;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  int32_t hr = 0;
  int r = sd_bus_call_method(bus, kPmBusName, kPmServerPath, kPmWindowIface, "Render", &error, &reply, "sis",
                             path.c_str(), static_cast<int32_t>(options.width), options.face.c_str());
  if (r >= 0) r = sd_bus_message_read(reply, "i", &hr);
  int status = 1;
  if (r < 0)
    std::fprintf(stderr, "kvprnsvr: the print manager does not answer: %s\n",
                 error.message ? error.message : std::strerror(-r));
  else if (hr == PM_E_ACCESSDENIED)
    std::fprintf(stderr, "kvprnsvr: %s is not a writable regular file: the window is not drawn into it\n",
                 path.c_str());
  else if (hr != PM_S_OK)
    std::fprintf(stderr, "kvprnsvr: the window cannot be drawn into %s\n", path.c_str());
  else
    status = 0;
  sd_bus_error_free(&error);
  sd_bus_message_unref(reply);
  sd_bus_flush_close_unref(bus);
  return status;
}

}  // namespace pm
