/*
 * Keeps the list of print jobs, decides when a printing program is launched for one, and tracks
 * the jobs' states, the selection and the button. AddJob launches the first job for a printer,
 * GetNextJob hands it to the program, and that program's calls on the job change its state until
 * Completed takes it out of the list. State changes are shown through the host, and calls are
 * passed to the submitter's sink by a worker thread per job. The job and manager methods take no
 * lock, so calls on them must come one at a time.
 */
#include "pmqueue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "kvos/utf.h"

namespace pm {

// An unknown id gives an empty text, not null, so pmFormat can build a string from any result.
const char16_t* pmString(uint32_t id) {
  switch (id) {
    case PMS_PRINTER: return u"Printer: ";
    case PMS_WAITING: return u"Waiting...";
    case PMS_PRINTING: return u"Printing...";
    case PMS_STALLED: return u"Stalled...";
    case PMS_CANCELING: return u"Canceling...";
    case PMS_ASK_DELETE:
      return u"The print job has been canceled, and the print manager is waiting for the application to respond\n"
             u" \nDo you wish to delete this job from the list";
    case PMS_TITLE: return u"Korvaline Print Manager";
    case PMS_CANCEL_JOB: return u"Cancel Print Job";
    case PMS_DELETE_JOB: return u"Delete Print Job";
    case PMS_CHECK_JOB: return u"Check Print Job";
    case PMS_TO: return u" to ";
    case PMS_STARTING: return u"Starting print of %s";
    case PMS_FINISHED: return u"Finished printing %s";
    case PMS_NEEDS_USER: return u"Job %s requires user interaction";
    default: return u"";
  }
}

std::u16string pmFormat(uint32_t id, const std::u16string& value) {
  std::u16string text = pmString(id);
  const size_t at = text.find(u"%s");
  // Replaces the first %s and does not scan the inserted value: a job named "50%s" appears as it
  // is. A text without %s stays unchanged.
  if (at != std::u16string::npos) text.replace(at, 2, value);
  return text;
}

namespace {
char16_t Fold(char16_t c) {
  // Capitals lie 32 below their small letters: "A" is 65 and becomes 97, 0xC0 becomes 0xE0.
  // Letters outside ASCII and Latin-1 are compared exactly.
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
  // Latin-1 capitals (not the multiplication sign).
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
  return c;
}
}  // namespace

bool pmSameNoCase(const std::u16string& a, const std::u16string& b) {
  // Folding maps one unit to one unit, so texts of different lengths cannot match.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

// ---------------------------------------------------------------------------
// Notification queue.

PMNOTIFYQUEUE::~PMNOTIFYQUEUE() { End(); }

void PMNOTIFYQUEUE::Add(std::function<void()> item) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Once End has begun, new items are dropped; the worker may already have gone.
  if (ending_) return;
  items_.push_back(std::move(item));
  // The thread starts with the first item, so a job without a sink never has one.
  if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
  wake_.notify_one();
}

// Lets the worker finish what is queued and waits for it, so an item that blocks also blocks this.
// A second call finds nothing to join, which the destructor relies on after a job has already
// ended its queue.
void PMNOTIFYQUEUE::End() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
    wake_.notify_one();
  }
  if (worker_.joinable()) worker_.join();
}

void PMNOTIFYQUEUE::Run() {
  for (;;) {
    std::function<void()> item;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return ending_ || !items_.empty(); });
      // Reached with an empty list just when ending, so items queued before End still run.
      if (items_.empty()) return;
      item = std::move(items_.front());
      items_.pop_front();
    }
    // Run outside the lock, so a slow sink does not hold up Add.
    item();
  }
}

// ---------------------------------------------------------------------------
// Jobs.

namespace {
// Deletes a file of a job's list when it lies directly in the spool folder
// and is a regular file of its own (not a link): the list comes from the
// submitter, who must not make the print manager delete anything else.
void DeleteSpoolFile(const std::string& spool, const std::u16string& file) {
  if (spool.empty() || file.empty()) return;
  const std::string path = kvos::ToUtf8(file);
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return;
  const std::string folder = path.substr(0, slash), name = path.substr(slash + 1);
  // With the spool folder "/s", "/s/a.tmp" splits into "/s" and "a.tmp" and goes on, while
  // "/s/sub/a.tmp" and "/s/../x" have another folder part and are left alone.
  if (folder != spool || name.empty() || name == "." || name == "..") {
    std::fprintf(stderr, "kvprnsvr: %s is not a file of the print manager's folder: left alone\n", path.c_str());
    return;
  }
  // The check and the deletion both work relative to this descriptor, so they concern the same
  // folder even if its path is replaced in between.
  const int dir = open(spool.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return;
  struct stat st {};
  if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) unlinkat(dir, name.c_str(), 0);
  close(dir);
}

void LetGo(std::vector<int>* holds) {
  for (int fd : *holds)
    if (fd >= 0) close(fd);
  // Cleared so that a second call cannot close descriptor numbers that have since been reused.
  holds->clear();
}
}  // namespace

CKVPrintManagerJob::CKVPrintManagerJob(CKVPrintManager* manager, PMJOBARGS&& args,
                                       std::shared_ptr<IKVPrintJobNotify> sink, std::shared_ptr<void> server)
    : manager_(manager), args_(std::move(args)), server_(std::move(server)), sink_(std::move(sink)) {
  status_ = pmString(PMS_WAITING);
  deviceLabel_ = pmString(PMS_PRINTER);
}

CKVPrintManagerJob::~CKVPrintManagerJob() {
  // Null when the manager was destroyed first; it has then already deleted the files and emptied
  // the list.
  const std::string spool = manager_ ? manager_->Spool() : std::string();
  for (const std::u16string& f : args_.tempFiles) DeleteSpoolFile(spool, f);
  LetGo(&args_.holds);
  state_ = PM_JOB_REMOVED;
  sink_.reset();
  server_.reset();
  // Notifications still queued are delivered before the job is gone, since the items hold the sink
  // themselves.
  queue_.End();
}

void CKVPrintManagerJob::Notify(std::function<void(IKVPrintJobNotify*)> call) {
  if (!sink_) return;
  // The item keeps its own reference on the sink: a sink unregistered
  // later still hears what was queued before.
  std::shared_ptr<IKVPrintJobNotify> sink = sink_;
  queue_.Add([sink, call = std::move(call)] { call(sink.get()); });
}

HRESULT CKVPrintManagerJob::Completed(HRESULT result) {
  // In the methods that forward a call, this comes before any state check, so the sink also hears
  // calls that the job then refuses.
  Notify([result](IKVPrintJobNotify* s) { s->Completed(result); });
  PMHOST* host = manager_->Host();
  host->Balloon(nullptr, 0);
  const std::u16string text = pmFormat(PMS_FINISHED, args_.jobName);
  host->Balloon(&text, 5, manager_->RefOf(this));
  // The list may hold the last reference, so the job can be destroyed when this returns and no
  // member may be used afterwards. For a job already out of the list the index is -1 and the
  // result PM_E_INVALIDARG.
  return manager_->RemoveJob(manager_->IndexOf(this));
}

HRESULT CKVPrintManagerJob::Stalled(const std::u16string& status) {
  Notify([status](IKVPrintJobNotify* s) { s->Stalled(status); });
  if (state_ == PM_JOB_REMOVED) return PM_E_NOINTERFACE;
  // A repeated stall keeps the first status and shows no second balloon.
  if (state_ == PM_JOB_STALLED) return PM_S_OK;
  status_ = status.empty() ? std::u16string(pmString(PMS_STALLED)) : pmTextToStatus(status);
  PMHOST* host = manager_->Host();
  host->ListChanged();
  // A job that stalls while another is in PM_JOB_STALLED goes behind it, and its program learns
  // this from PM_S_FALSE. This job is not in that state itself here, so it cannot find itself.
  const int32_t next = manager_->AnyInState(PM_JOB_STALLED) ? PM_JOB_STALLED_BEHIND : PM_JOB_STALLED;
  if (next != state_) {
    state_ = next;
    manager_->UpdateButton(this);
    if (!args_.minimized) host->BringForward();
  }
  const std::u16string text = pmFormat(PMS_NEEDS_USER, args_.jobName);
  host->Balloon(&text, 5, manager_->RefOf(this));
  return state_ == PM_JOB_STALLED_BEHIND ? PM_S_FALSE : PM_S_OK;
}

HRESULT CKVPrintManagerJob::Resume(const std::u16string& status) {
  Notify([status](IKVPrintJobNotify* s) { s->Resume(status); });
  if (state_ == PM_JOB_REMOVED) return PM_E_NOINTERFACE;
  // A job in PM_JOB_STALLED_BEHIND is not resumed; it gets PM_S_FALSE and keeps its state.
  if (state_ != PM_JOB_STALLED) return PM_S_FALSE;
  // A cancel asked for earlier outlasts the stall, so the job goes back to canceling and not to
  // printing.
  state_ = cancelRequested_ ? PM_JOB_CANCELLING : PM_JOB_PRINTING;
  // The window belonged to this stall; kept, it would turn up in the next one.
  waitingWindow_ = 0;
  manager_->Host()->Balloon(nullptr, 0);
  if (!status.empty()) status_ = pmTextToStatus(status);
  else status_ = pmString(state_ == PM_JOB_CANCELLING ? PMS_CANCELING : PMS_PRINTING);
  manager_->Host()->ListChanged();
  manager_->UpdateButton(this);
  return PM_S_OK;
}

HRESULT CKVPrintManagerJob::CheckCancel(int32_t reset) {
  Notify([reset](IKVPrintJobNotify* s) { s->CheckCancel(reset); });
  if (state_ == PM_JOB_REMOVED) return PM_E_NOINTERFACE;
  // With reset 0 this is a question: PM_S_OK means that a cancel was requested, PM_S_FALSE that it
  // was not. Any other value withdraws the request, and a canceling job prints on.
  if (reset == 0) return cancelRequested_ ? PM_S_OK : PM_S_FALSE;
  cancelRequested_ = 0;
  if (state_ == PM_JOB_CANCELLING) state_ = PM_JOB_PRINTING;
  manager_->UpdateButton(this);
  return PM_S_FALSE;
}

HRESULT CKVPrintManagerJob::SetStatus(const std::u16string& status) {
  Notify([status](IKVPrintJobNotify* s) { s->SetStatus(status); });
  if (state_ == PM_JOB_REMOVED) return PM_E_NOINTERFACE;
  status_ = pmTextToStatus(status);
  manager_->Host()->ListChanged();
  return PM_S_OK;
}

HRESULT CKVPrintManagerJob::GetData(std::vector<uint8_t>* out) {
  if (state_ == PM_JOB_REMOVED) return PM_E_NOINTERFACE;
  if (!out) return PM_E_INVALIDARG;
  try {
    *out = args_.data;
  } catch (...) {
    return PM_E_OUTOFMEMORY;
  }
  return PM_S_OK;
}

HRESULT CKVPrintManagerJob::SetProgress(int32_t pos, int32_t max) {
  Notify([pos, max](IKVPrintJobNotify* s) { s->SetProgress(pos, max); });
  if (state_ == PM_JOB_REMOVED) return PM_E_NOINTERFACE;
  position_ = pos;
  maximum_ = max;
  manager_->Host()->ListChanged();
  return PM_S_OK;
}

HRESULT CKVPrintManagerJob::SetWindow(uint32_t window) {
  Notify([window](IKVPrintJobNotify* s) { s->SetWindow(window); });
  if (state_ == PM_JOB_REMOVED) return PM_E_NOINTERFACE;
  // The window matters just while the job waits for its user; in other states it is ignored, still
  // with PM_S_OK. Once stored, it turns the button into the one for checking the job.
  if (state_ == PM_JOB_STALLED) {
    waitingWindow_ = window;
    manager_->UpdateButton(this);
  }
  return PM_S_OK;
}

HRESULT CKVPrintManagerJob::SetDeviceName(const std::u16string& name) {
  // Cut to 255 units. Unlike the calls above, this one is not passed on to the sink.
  deviceLabel_ = name.substr(0, 255);
  manager_->Host()->ListChanged();
  return PM_S_OK;
}

// ---------------------------------------------------------------------------
// The queue.

CKVPrintManager::CKVPrintManager(PMHOST* host, std::string spool)
    : host_(host ? host : &defaultHost_), spool_(std::move(spool)) {}

CKVPrintManager::~CKVPrintManager() {
  for (PMJOBREF& j : jobs_) j->state_ = PM_JOB_REMOVED;
  // A job still referenced elsewhere must not reach this manager again.
  for (PMJOBREF& j : jobs_) {
    // Done here because a job that outlives the manager has no spool folder to check against in
    // its own destructor.
    for (const std::u16string& f : j->args_.tempFiles) DeleteSpoolFile(spool_, f);
    j->args_.tempFiles.clear();
    LetGo(&j->args_.holds);
    j->manager_ = nullptr;
  }
  jobs_.clear();
}

CKVPrintManagerJob* CKVPrintManager::Job(int32_t index) const {
  // Takes any index: -1, which selected_ uses for no selection, gives null. The pointer holds
  // while the job is in the list or otherwise referenced.
  return index >= 0 && index < Count() ? jobs_[index].get() : nullptr;
}

PMJOBREF CKVPrintManager::RefOf(const CKVPrintManagerJob* job) const {
  for (const PMJOBREF& j : jobs_)
    if (j.get() == job) return j;
  // A job no longer in the list gives a null reference.
  return nullptr;
}

int32_t CKVPrintManager::IndexOf(const CKVPrintManagerJob* job) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (jobs_[i].get() == job) return i;
  return -1;
}

int32_t CKVPrintManager::AnyInState(int32_t state) const {
  for (const PMJOBREF& j : jobs_)
    if (j->state_ == state) return 1;
  return 0;
}

HRESULT CKVPrintManager::AddJob(PMJOBARGS args, std::shared_ptr<IKVPrintJobNotify> sink,
                                std::shared_ptr<void> server) {
  PMJOBREF job;
  try {
    // Room is made while a failure can still be reported; the push_back further down then needs no
    // memory.
    jobs_.reserve(jobs_.size() + 1);
    job = std::make_shared<CKVPrintManagerJob>(this, std::move(args), std::move(sink), std::move(server));
  } catch (...) {
    return PM_E_OUTOFMEMORY;
  }
  const std::u16string balloon = pmFormat(PMS_STARTING, job->args_.jobName);
  host_->Balloon(&balloon, 5, job);
  jobs_.push_back(job);
  if (jobs_.size() == 1) selected_ = 0;
  host_->ListChanged();
  UpdateButton(nullptr);
  // Looks at all jobs but the new one, which is last. If one has the same printer, the new job
  // waits its turn; the result is PM_S_OK either way, and also when the launch fails.
  for (size_t i = 0; i + 1 < jobs_.size(); ++i)
    if (pmSameNoCase(jobs_[i]->args_.printerName, job->args_.printerName)) return PM_S_OK;
  Start(job);
  return PM_S_OK;
}

bool CKVPrintManager::Start(const PMJOBREF& job) {
  // The command text as the print manager always formed it; one that does
  // not fit its 512 places is not started cut short (a cut command line
  // could name another printer): the job then waits as after a failed
  // start.
  const std::u16string command = u"\"" + job->args_.progPath + u"\" " + job->args_.cmdLine;
  // 511 units plus a terminator fill the 512 places. A longer command is not passed to the host at
  // all.
  return command.size() < 512 && host_->LaunchFor(command, job);
}

bool CKVPrintManager::StartWaiting(const std::u16string& printerName) {
  // The first job for the printer decides. If it is not waiting, nothing starts, even when jobs
  // behind it wait, which keeps one job at a time on a printer.
  for (const PMJOBREF& j : jobs_)
    if (pmSameNoCase(j->args_.printerName, printerName)) return j->state_ == PM_JOB_WAITING && Start(j);
  return false;
}

HRESULT CKVPrintManager::FailJob(const PMJOBREF& job, const std::u16string& reason) {
  if (!job || IndexOf(job.get()) < 0) return PM_E_INVALIDARG;
  // Copied because Completed takes the job out of the list, and the job may not live on after
  // that.
  const std::u16string printer = job->args_.printerName;
  // Set before Completed, so the sink hears the reason first and the end second.
  job->SetStatus(reason);
  const HRESULT hr = job->Completed(PM_E_FAIL);
  StartWaiting(printer);
  return hr;
}

HRESULT CKVPrintManager::GetNextJob(const std::u16string& progPath, const std::u16string& printerName,
                                    PMJOBREF* out) {
  if (out) out->reset();
  for (int32_t i = 0; i < Count(); ++i) {
    CKVPrintManagerJob* j = jobs_[i].get();
    if (j->state_ != PM_JOB_WAITING || !pmSameNoCase(j->args_.progPath, progPath) ||
        !pmSameNoCase(j->args_.printerName, printerName))
      continue;
    bool earlier = false;
    // Any earlier job for the same printer blocks this one, whatever its program or state. With
    // job 0 printing on A, job 1 waiting for A and job 2 for B, a request for A gives PM_E_NOJOB
    // and one for B gives job 2.
    for (int32_t k = 0; k < i && !earlier; ++k) earlier = pmSameNoCase(jobs_[k]->args_.printerName, printerName);
    if (earlier) continue;
    // Leaving the waiting state here keeps the same job from being handed out twice.
    j->state_ = PM_JOB_PRINTING;
    j->status_ = pmString(PMS_PRINTING);
    host_->ListChanged();
    if (out) *out = jobs_[i];
    return PM_S_OK;
  }
  return PM_E_NOJOB;
}

HRESULT CKVPrintManager::RemoveJob(int32_t index) {
  if (index < 0 || index >= Count()) return PM_E_INVALIDARG;
  // Keeps the job alive through the steps below. If this is the last reference, its destructor,
  // which deletes files and waits for the sink, runs after the list is in order.
  PMJOBREF job = jobs_[index];
  job->state_ = PM_JOB_REMOVED;
  jobs_.erase(jobs_.begin() + index);
  // The selection stays on its job or moves to a neighbour. Of jobs 0 to 3, with 2 selected,
  // removing 0 gives 1; with 3 selected, removing 3 gives 2; removing the last job left gives -1.
  if (selected_ == index) selected_ = jobs_.empty() ? -1 : std::min<int32_t>(index, Count() - 1);
  else if (selected_ > index) --selected_;
  host_->ListChanged();
  UpdateButton(nullptr);
  return PM_S_OK;
}

void CKVPrintManager::UnregisterJobNotify(const std::function<bool(const IKVPrintJobNotify*)>& same) {
  for (PMJOBREF& j : jobs_)
    if (j->HoldsSink(same)) j->DropSink();
}

void CKVPrintManager::RaiseJob(int32_t index) {
  CKVPrintManagerJob* j = Job(index);
  if (!j) return;
  // Works in two steps: the first call brings the job out from behind, and a later one raises its
  // window, if it has named one.
  if (j->state_ == PM_JOB_STALLED_BEHIND) {
    j->state_ = PM_JOB_STALLED;
    UpdateButton(j);
    host_->ListChanged();
  } else if (j->state_ == PM_JOB_STALLED && j->waitingWindow_) {
    host_->RaiseWindow(j->waitingWindow_);
  }
}

void CKVPrintManager::CancelOrDeleteJob(int32_t index) {
  CKVPrintManagerJob* j = Job(index);
  if (!j) return;
  // No program has taken the job yet, so nobody needs to be told and it goes at once.
  if (j->state_ == PM_JOB_WAITING) {
    RemoveJob(index);
    return;
  }
  // A job waiting in a window that still exists is shown to the user instead of being canceled, as
  // it could not respond before that window is dealt with.
  if ((j->state_ == PM_JOB_STALLED_BEHIND || j->state_ == PM_JOB_STALLED) && j->waitingWindow_ &&
      host_->WindowAlive(j->waitingWindow_)) {
    RaiseJob(index);
    return;
  }
  // The first request just marks the job; its program finds out through CheckCancel. A second
  // request finds it already canceling and offers to delete it without the program's answer.
  if (j->state_ != PM_JOB_CANCELLING) {
    j->cancelRequested_ = 1;
    j->state_ = PM_JOB_CANCELLING;
    j->status_ = pmString(PMS_CANCELING);
    host_->ListChanged();
    UpdateButton(j);
    return;
  }
  // The queue goes on while the user is asked: the answer is for this job,
  // wherever it stands by then.
  const PMJOBREF asked = jobs_[static_cast<size_t>(index)];
  if (host_->AskDelete()) {
    const int32_t now = IndexOf(asked.get());
    if (now >= 0) RemoveJob(now);
  }
}

// Uses the same condition as UpdateButton does for its text, so that the action matches the label;
// change both together.
void CKVPrintManager::PressButton() {
  CKVPrintManagerJob* j = Job(selected_);
  if (!j) return;
  if (j->state_ == PM_JOB_STALLED_BEHIND || (j->state_ == PM_JOB_STALLED && j->waitingWindow_))
    RaiseJob(selected_);
  else
    CancelOrDeleteJob(selected_);
}

void CKVPrintManager::Select(int32_t index) {
  // An index outside the list clears the selection, which disables the button.
  selected_ = index >= 0 && index < Count() ? index : -1;
  UpdateButton(nullptr);
}

void CKVPrintManager::UpdateButton(const CKVPrintManagerJob* job) {
  // Given a job, the selection moves to it, so a job that changes state comes to the user's
  // attention. With null the button is worked out again for the present selection.
  if (job) {
    const int32_t at = IndexOf(job);
    if (at >= 0) selected_ = at;
  }
  const CKVPrintManagerJob* j = Job(selected_);
  buttonEnabled_ = j ? 1 : 0;
  // With nothing selected the button keeps its old text and the host is not told from here.
  if (!j) return;
  if (j->state_ == PM_JOB_STALLED_BEHIND || (j->state_ == PM_JOB_STALLED && j->waitingWindow_))
    buttonText_ = PMS_CHECK_JOB;
  else if (j->cancelRequested_)
    buttonText_ = PMS_DELETE_JOB;
  else
    buttonText_ = PMS_CANCEL_JOB;
  host_->ListChanged();
}

}  // namespace pm
