// The print manager's queue: the jobs in queue order, each job's state
// machine, the replay of a job's calls to its submitter's sink on a worker
// of the job, and the queue's side of the manager window (selection, button,
// balloons). Everything but the replay runs on the print manager's main
// thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kvprnsvr/pm.h"

namespace pm {

// Job states.
enum : int32_t {
  PM_JOB_WAITING = 0,
  PM_JOB_PRINTING = 1,
  PM_JOB_STALLED_BEHIND = 2,  // stalled behind another stalled job
  PM_JOB_STALLED = 3,         // waiting for the user
  PM_JOB_CANCELLING = 4,
  PM_JOB_REMOVED = 5,
};

// Texts of the print manager (its string table).
enum : uint32_t {
  PMS_PRINTER = 101,
  PMS_WAITING = 103,
  PMS_PRINTING = 104,
  PMS_STALLED = 105,
  PMS_CANCELING = 106,
  PMS_ASK_DELETE = 107,
  PMS_TITLE = 108,
  PMS_CANCEL_JOB = 109,
  PMS_DELETE_JOB = 110,
  PMS_CHECK_JOB = 114,
  PMS_TO = 115,
  PMS_STARTING = 116,
  PMS_FINISHED = 117,
  PMS_NEEDS_USER = 118,
};
const char16_t* pmString(uint32_t id);

// What the queue needs of the process around it: starting a printing
// program, the window's tray balloons, bringing windows forward and the
// question before a cancelled job is deleted. The defaults do nothing (a
// start fails, the question answers No).
class CKVPrintManagerJob;

class PMHOST {
 public:
  virtual ~PMHOST() = default;
  // Starts the command text "\"program\" arguments"; true when started.
  virtual bool Launch(const std::u16string& command) { return false; }
  // The same for the job it is started for (a host that follows its
  // programs overrides this one).
  virtual bool LaunchFor(const std::u16string& command, const std::shared_ptr<CKVPrintManagerJob>& job) {
    return Launch(command);
  }
  // A balloon of the tray icon (no text: the shown one is withdrawn) about
  // a job: the host may keep a reference on the job for the balloon's
  // seconds (the job and its files outlive the queue while it shows); a
  // later balloon or one without text ends that hold.
  virtual void Balloon(const std::u16string* text, int32_t seconds,
                       const std::shared_ptr<CKVPrintManagerJob>& job = nullptr) {}
  // The manager window restored and brought to the front.
  virtual void BringForward() {}
  // A printing program's waiting window: whether it still exists, and
  // restoring it in front.
  virtual bool WindowAlive(uint32_t window) { return false; }
  virtual void RaiseWindow(uint32_t window) {}
  // "Do you wish to delete this job from the list": true for Yes.
  virtual bool AskDelete() { return false; }
  // The job list changed or needs drawing again.
  virtual void ListChanged() {}
};

class CKVPrintManager;

// The notifications of one job, replayed in call order on one worker
// thread (made with the first notification); ending the queue runs the
// ones already queued first.
class PMNOTIFYQUEUE {
 public:
  PMNOTIFYQUEUE() = default;
  ~PMNOTIFYQUEUE();
  PMNOTIFYQUEUE(const PMNOTIFYQUEUE&) = delete;
  PMNOTIFYQUEUE& operator=(const PMNOTIFYQUEUE&) = delete;
  void Add(std::function<void()> item);
  // Runs what is queued, then stops the worker.
  void End();

 private:
  void Run();
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> items_;
  std::thread worker_;
  bool ending_ = false;
};

// The arguments of a submission.
struct PMJOBARGS {
  std::u16string appName, jobName, printerName, progPath, cmdLine;
  int32_t minimized = 0;
  std::vector<uint8_t> data;
  std::vector<std::u16string> tempFiles;
  // Descriptors that hold the job's files for as long as it is queued,
  // closed once the files are deleted.
  std::vector<int> holds;
};

class CKVPrintManagerJob {
 public:
  CKVPrintManagerJob(CKVPrintManager* manager, PMJOBARGS&& args, std::shared_ptr<IKVPrintJobNotify> sink,
                     std::shared_ptr<void> server);
  // The last reference: the temporary files go and the queued notifications
  // run before the notification queue ends.
  ~CKVPrintManagerJob();
  CKVPrintManagerJob(const CKVPrintManagerJob&) = delete;
  CKVPrintManagerJob& operator=(const CKVPrintManagerJob&) = delete;

  HRESULT Completed(HRESULT result);
  HRESULT Stalled(const std::u16string& status);
  HRESULT Resume(const std::u16string& status);
  HRESULT CheckCancel(int32_t reset);
  HRESULT SetStatus(const std::u16string& status);
  HRESULT GetData(std::vector<uint8_t>* out);
  HRESULT SetProgress(int32_t pos, int32_t max);
  HRESULT SetWindow(uint32_t window);
  HRESULT SetDeviceName(const std::u16string& name);

  int32_t State() const { return state_; }
  int32_t CancelRequested() const { return cancelRequested_; }
  const PMJOBARGS& Args() const { return args_; }
  const std::u16string& Status() const { return status_; }
  const std::u16string& DeviceLabel() const { return deviceLabel_; }
  int32_t Position() const { return position_; }
  int32_t Maximum() const { return maximum_; }
  uint32_t WaitingWindow() const { return waitingWindow_; }
  bool HasSink() const { return sink_ != nullptr; }
  // True when the job holds this sink (the transport compares its own way).
  bool HoldsSink(const std::function<bool(const IKVPrintJobNotify*)>& same) const {
    return sink_ && same(sink_.get());
  }
  void DropSink() { sink_.reset(); }

 private:
  friend class CKVPrintManager;
  void Notify(std::function<void(IKVPrintJobNotify*)> call);

  CKVPrintManager* manager_;
  int32_t state_ = PM_JOB_WAITING;
  int32_t cancelRequested_ = 0;
  PMJOBARGS args_;
  std::shared_ptr<void> server_;
  std::u16string status_;
  int32_t position_ = 0, maximum_ = 0;
  uint32_t waitingWindow_ = 0;
  std::u16string deviceLabel_;
  std::shared_ptr<IKVPrintJobNotify> sink_;
  PMNOTIFYQUEUE queue_;
};

typedef std::shared_ptr<CKVPrintManagerJob> PMJOBREF;

class CKVPrintManager {
 public:
  // `spool`: the print manager's own folder; a job deletes only the files
  // of its list that lie in it (empty: none).
  explicit CKVPrintManager(PMHOST* host, std::string spool = std::string());
  ~CKVPrintManager();
  CKVPrintManager(const CKVPrintManager&) = delete;
  CKVPrintManager& operator=(const CKVPrintManager&) = delete;

  HRESULT AddJob(PMJOBARGS args, std::shared_ptr<IKVPrintJobNotify> sink, std::shared_ptr<void> server);
  HRESULT GetNextJob(const std::u16string& progPath, const std::u16string& printerName, PMJOBREF* out);
  HRESULT RemoveJob(int32_t index);
  // A job whose printing program has gone without completing it: the
  // submitter hears the reason and the failure, the job leaves the queue,
  // and the printer's next job gets a program of its own.
  HRESULT FailJob(const PMJOBREF& job, const std::u16string& reason);
  // Starts the printing program of the printer's first queued job when
  // that job waits (nobody serves the printer any more); true when started.
  bool StartWaiting(const std::u16string& printerName);
  // Every queued job holding a sink the predicate names forgets it.
  void UnregisterJobNotify(const std::function<bool(const IKVPrintJobNotify*)>& same);

  // The window's side.
  void RaiseJob(int32_t index);
  void CancelOrDeleteJob(int32_t index);
  // The button of the selected job (control 12) pressed.
  void PressButton();
  void UpdateButton(const CKVPrintManagerJob* job);
  void Select(int32_t index);
  int32_t Selected() const { return selected_; }
  int32_t ButtonEnabled() const { return buttonEnabled_; }
  uint32_t ButtonText() const { return buttonText_; }

  int32_t Count() const { return static_cast<int32_t>(jobs_.size()); }
  CKVPrintManagerJob* Job(int32_t index) const;
  int32_t IndexOf(const CKVPrintManagerJob* job) const;
  // The queue's reference on a job of it (null for none).
  std::shared_ptr<CKVPrintManagerJob> RefOf(const CKVPrintManagerJob* job) const;
  int32_t AnyInState(int32_t state) const;
  PMHOST* Host() const { return host_; }
  const std::string& Spool() const { return spool_; }

 private:
  bool Start(const PMJOBREF& job);
  PMHOST* host_;
  PMHOST defaultHost_;
  std::string spool_;
  std::vector<PMJOBREF> jobs_;
  int32_t selected_ = -1;
  int32_t buttonEnabled_ = 0;
  uint32_t buttonText_ = PMS_CANCEL_JOB;
};

// Letters compared without case as the print manager compares printer
// names and program paths.
bool pmSameNoCase(const std::u16string& a, const std::u16string& b);
// "%s" of a string of the table filled with a text.
std::u16string pmFormat(uint32_t id, const std::u16string& value);

}  // namespace pm
