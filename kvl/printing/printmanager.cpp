// The designer's side of the print manager when it submits work: the
// connection, the submission of one job and the sinks that follow the
// submitted jobs.
#include "printing/printmanager.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "doc/document.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/path.h"
#include "gxwin/dlgsizing.h"
#include "gxwin/gxwin.h"
#include "gxwin/print.h"
#include "kvos/fileio.h"
#include "kvos/trace.h"
#include "kvos/utf.h"
#include "kvprnsvr/pmclient.h"
#include "printing/devices.h"
#include "printing/printdata.h"

namespace {

int32_t g_connected = -1;  // -1 not asked yet

std::string ServerProgram() { return kvos::ToUtf8(std::u16string(gxProgPath()) + u"kvprnsvr"); }

// A sink: what the print manager tells of one submitted job.
class CPrintManagerNotifyCallback;

// The sinks of this process.
struct PMSINKLISTSTR {
  std::atomic<uint32_t> references{0};
  std::mutex mutex;
  std::condition_variable changed;  // a sink's job ended
  std::vector<CPrintManagerNotifyCallback*> sinks;
  uint32_t frontWindow = 0;
  uint32_t raiseWindow = 0;  // a stalled job's window, to come forward once
  std::atomic<int32_t> notifier{-1};
};
PMSINKLISTSTR& SinkList() {
  static PMSINKLISTSTR* list = new PMSINKLISTSTR();  // lives until the process ends
  return *list;
}

void RefreshNotifier();

class CPrintManagerNotifyCallback : public pm::IKVPrintJobNotify {
 public:
  CPrintManagerNotifyCallback() {
    std::lock_guard<std::mutex> lock(SinkList().mutex);
    SinkList().sinks.push_back(this);
  }
  ~CPrintManagerNotifyCallback() override {
    LetGo();
    std::lock_guard<std::mutex> lock(SinkList().mutex);
    auto& s = SinkList().sinks;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
  }
  pm::HRESULT Completed(pm::HRESULT r) override {
    {
      std::lock_guard<std::mutex> lock(SinkList().mutex);
      result = r;
    }
    completed = 1;
    char code[16];
    std::snprintf(code, sizeof code, "0x%08x", static_cast<unsigned>(r));
    kvos::Trace("printing: print manager job " + kvos::ToUtf8(jobName) + " completed (" + code + ")");
    // The print manager deletes the job's files now.
    LetGo();
    RefreshNotifier();
    SinkList().changed.notify_all();
    return pm::PM_S_OK;
  }
  // The job is lost with the print manager that had it: its files are ours
  // to delete again.
  void Lost(const std::string& why) {
    {
      std::lock_guard<std::mutex> lock(SinkList().mutex);
      if (completed) return;
      result = pm::PM_E_FAIL;
      status = kvos::ToUtf16(why);
      lost = 1;
    }
    for (const std::u16string& f : files)
      if (!f.empty()) std::remove(kvos::NativePath(f).c_str());
    completed = 1;
    LetGo();
    RefreshNotifier();
    SinkList().changed.notify_all();
  }
  void LetGo() {
    std::lock_guard<std::mutex> lock(holdsMutex);
    for (int fd : holds)
      if (fd >= 0) ::close(fd);
    holds.clear();
  }
  pm::HRESULT Stalled(const std::u16string&) override {
    stalled = 1;
    RefreshNotifier();
    return pm::PM_S_OK;
  }
  pm::HRESULT Resume(const std::u16string&) override {
    stalled = 0;
    RefreshNotifier();
    return pm::PM_S_OK;
  }
  pm::HRESULT CheckCancel(int32_t) override { return pm::PM_S_OK; }
  // The last status of the job: why it failed, when it does.
  pm::HRESULT SetStatus(const std::u16string& text) override {
    std::lock_guard<std::mutex> lock(SinkList().mutex);
    status = text.substr(0, 2048);
    return pm::PM_S_OK;
  }
  pm::HRESULT GetData(pm::PMVARIANT*) override { return pm::PM_S_OK; }
  pm::HRESULT SetProgress(int32_t, int32_t) override { return pm::PM_S_OK; }
  pm::HRESULT SetWindow(uint32_t w) override {
    window = w;
    RefreshNotifier();
    return pm::PM_S_OK;
  }
  pm::HRESULT SetDeviceName(const std::u16string&) override { return pm::PM_S_OK; }

  std::atomic<int32_t> stalled{0}, completed{0};
  std::atomic<uint32_t> window{0};
  // Set before the job is handed over, read under the list's lock after.
  std::u16string jobName, output;
  std::string owner;  // the print manager's connection that took the job
  std::u16string files[2];
  pm::HRESULT result = pm::PM_S_OK;
  std::u16string status;
  int32_t lost = 0, reported = 0;
  std::mutex holdsMutex;
  std::vector<int> holds;  // the job's files, held while it is followed
};

// The notifier follows the sinks: a stalled job first, then any job not
// completed. It is a state the frame's notification strip reads; the sinks
// are called on the print manager connection's own thread, which does not
// touch windows.
void RefreshNotifier() {
  PMSINKLISTSTR& list = SinkList();
  std::lock_guard<std::mutex> lock(list.mutex);
  bool pending = false;
  CPrintManagerNotifyCallback* stalled = nullptr;
  for (CPrintManagerNotifyCallback* s : list.sinks) {
    if (!s->completed) pending = true;
    if (s->stalled) {
      stalled = s;
      break;
    }
  }
  const int32_t before = list.notifier;
  if (stalled) {
    if (stalled->window && stalled->window != list.frontWindow) {
      list.frontWindow = stalled->window;
      list.raiseWindow = stalled->window;
    }
    list.notifier = 14;
  } else {
    list.notifier = pending ? 13 : -1;
  }
  // The frame shows the notifier and brings the window forward on its own
  // thread.
  if ((before != list.notifier || list.raiseWindow) && mnhWndFrame)
    PostMessage(mnhWndFrame, PRN_NOTIFIER_MESSAGE, 0, 0);
}

void CopyOut(GXCHAR* to, size_t capacity, const std::u16string& text) {
  const size_t n = std::min(text.size(), capacity - 1);
  std::copy_n(text.c_str(), n, to);
  to[n] = 0;
}

// The settings file of the job: the program's settings as they stand.
void Remove(const std::u16string& path) {
  if (!path.empty()) std::remove(kvos::NativePath(path).c_str());
}

}  // namespace

int32_t prnWriteSettingsCopy(const GXCHAR* path) {
  if (!path || !path[0]) return 0;
  char store[1024] = {0};
  std::string bytes;
  // Read without waiting and only from a regular file: a store that is
  // there but cannot be read is no copy of the settings (the job would
  // print with none of them). No store at all is an empty copy.
  if (gxCfgFilePath(store, sizeof store) > 0 && !kvos::ReadWholeFile(store, &bytes)) return 0;
  const int fd = kvos::OpenRegularFile(kvos::NativePath(path), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
  if (fd < 0) return 0;
  const bool written = kvos::WriteAll(fd, bytes.data(), bytes.size());
  return ::close(fd) == 0 && written ? 1 : 0;
}

int32_t prnConnectPrintManager() {
  if (g_connected >= 0) return g_connected;
  g_connected = pm::pmCreatePrintSvr(true, ServerProgram()) ? 1 : 0;
  kvos::Trace(std::string("printing: print manager ") + (g_connected ? "reached" : "not reached"));
  return g_connected;
}

void prnResetPrintManagerConnection() { g_connected = -1; }

int32_t prnSubmitToPrintManager(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view, PRINTJOBSTR* job,
                                int32_t deviceIndex) {
  if (!job || !document) return 0;
  PRINTSETSTR& s = job->settings;
  std::u16string copy, settingsFile;
  std::vector<int> holds;  // the job's files held from their making
  bool done = false;
  // One device's share of a several-device job: that device is the
  // output while the job is handed over, and the job prints the sheets of
  // its share; several devices are chosen again afterwards.
  const bool share = s.severalDevices && deviceIndex >= 0 && static_cast<size_t>(deviceIndex) < s.deviceList.size();
  if (share) {
    const std::u16string device = s.deviceList[static_cast<size_t>(deviceIndex)];
    prnChooseDevice(HWND(), &s, device.c_str(), 1);
    s.deviceShareCount = static_cast<int32_t>(s.deviceList.size());
  }
  do {
    const std::string spool = pm::pmSpoolFolder();
    if (spool.empty()) break;
    const std::u16string spool16 = kvos::ToUtf16(spool);
    // The application name.
    char16_t app[512] = {0};
    if (!gxLoadString(gxGetAppRes(), 900, app, 512) || !app[0]) std::u16string(u"Korvaline").copy(app, 511);
    // The document copy, in the print manager's folder.
    GXCHAR name[261] = {0};
    if (!gxGetTempFileNameEx(spool16.c_str(), 261, name, 0)) break;
    copy = name;
    holds.push_back(pm::pmHoldSpoolFile(copy));
    if (!prnJobDocumentHooks.saveCopy ||
        !prnJobDocumentHooks.saveCopy(document, set ? set : document->layoutSet, name)) {
      gxMessageBoxHelp(mnhWndFrame, u"Write error, Disk Full?", u"Error", 0x10, 0);
      std::fprintf(stderr, "print: the document cannot be copied for the print manager\n");
      break;
    }
    // The settings file.
    GXCHAR cfg[261] = {0};
    if (!gxGetTempFileNameEx(spool16.c_str(), 261, cfg, 0)) break;
    settingsFile = cfg;
    if (!prnWriteSettingsCopy(settingsFile.c_str())) {
      std::fprintf(stderr, "print: the settings cannot be copied for the print manager\n");
      break;
    }
    // Held as written (a save may have put a new file in the old one's
    // place); a file that a print manager's sweep took meanwhile fails the
    // job here.
    for (int fd : holds)
      if (fd >= 0) ::close(fd);
    holds = {pm::pmHoldSpoolFile(copy), pm::pmHoldSpoolFile(settingsFile)};
    if (holds[0] < 0 || holds[1] < 0) {
      std::fprintf(stderr, "print: the job's files in the print manager's folder have gone\n");
      break;
    }
    // The output, and its device settings for a printer.
    GXCHAR output[512] = {0};
    if (!prnOutputName(job, output, 512)) break;
    std::vector<uint8_t> devmode;
    if (s.outputKind == PRN_OUT_PRINTER || s.outputKind == PRN_OUT_PLAIN_PAPER) {
      const int32_t size = gxGetPrinterDevMode(output, nullptr, 0);
      if (size > 0 && size <= 0xFFFF) {
        devmode.resize(static_cast<size_t>(size));
        if (gxGetPrinterDevMode(output, devmode.data(), size) != size) devmode.clear();
      }
    }
    // The print-data block.
    if (deviceIndex >= 0) {
      s.deviceShareIndex = deviceIndex;
    }
    if (!s.documentName[0] && docServices.docDisplayName) docServices.docDisplayName(document, s.documentName, 261);
    if (!s.documentPath[0]) CopyOut(s.documentPath, 261, document->path);
    std::vector<uint8_t> block;
    if (!prnWritePrintData(&s, view ? view->layout : 0, view ? view->block : 0, name,
                           devmode.empty() ? nullptr : devmode.data(), static_cast<uint32_t>(devmode.size()), &block))
      break;
    auto svr = pm::pmCreatePrintSvr(true, ServerProgram());
    if (!svr) break;
    const std::u16string program = std::u16string(gxProgPath()) + gxProgName();
    // -cfg:"settings" "-kvprnsvr:output"
    const std::u16string command = u"-cfg:\"" + settingsFile + u"\" \"-kvprnsvr:" + output + u"\"";
    if (command.size() > 389) break;
    GXCHAR jobName[261] = {0};
    if (docServices.docDisplayName) docServices.docDisplayName(document, jobName, 261);
    if (!jobName[0]) CopyOut(jobName, 261, s.documentName);
    const std::u16string files[2] = {copy, settingsFile};
    pm::PMVARIANT fileList, data;
    if (pm::pmStringListToVariant(files, 2, &fileList) != pm::PM_S_OK) break;
    if (pm::pmBlockToVariant(block.data(), static_cast<uint32_t>(block.size()), &data) != pm::PM_S_OK) break;
    // The sink is listed for as long as the process lives; the print
    // manager calls it on the connection's own thread. It follows the job
    // until the job ends: the files stay held till then.
    const std::string owner = pm::pmPrintManagerOwner();
    auto* sink = new CPrintManagerNotifyCallback();
    sink->jobName = jobName;
    sink->output = output;
    sink->owner = owner;
    sink->files[0] = copy;
    sink->files[1] = settingsFile;
    {
      std::lock_guard<std::mutex> lock(sink->holdsMutex);
      sink->holds.swap(holds);
    }
    SinkList().references++;
    const pm::HRESULT hr = svr->StartPrintJobNotify(app, jobName, output, program, command, data, fileList,
                                                    job->hideProgress, sink);
    if (hr != pm::PM_S_OK) {
      // Refused (or no answer): the files are still ours, and nothing more
      // is heard of the job.
      std::fprintf(stderr, "print: the print manager refused the job (0x%08x)\n", static_cast<unsigned>(hr));
      {
        std::lock_guard<std::mutex> lock(SinkList().mutex);
        sink->completed = 1;
        sink->reported = 1;
        sink->result = hr;
      }
      sink->LetGo();
      RefreshNotifier();
      break;
    }
    RefreshNotifier();
    done = true;
  } while (false);
  for (int fd : holds)
    if (fd >= 0) ::close(fd);
  if (!done) {
    Remove(settingsFile);
    Remove(copy);
  }
  if (share) {
    prnChooseDevice(HWND(), &s, PRN_MULTI_DEVICE, 0);
    s.deviceShareCount = s.deviceShareIndex = 0;
  }
  kvos::Trace(std::string("printing: job sent to the print manager -> ") + (done ? "queued" : "failed"));
  return done ? 1 : 0;
}

int32_t prnPrintNotifierState() { return SinkList().notifier; }

int32_t prnTakePrintNotifier(uint32_t* raise) {
  PMSINKLISTSTR& list = SinkList();
  std::lock_guard<std::mutex> lock(list.mutex);
  if (raise) *raise = list.raiseWindow;
  list.raiseWindow = 0;
  return list.notifier;
}

int32_t prnBringWindowToFront(uint32_t window) {
  if (!window) return 0;
  HWND w;
  w.id = window;
  kvos::Trace("printing: window " + std::to_string(window) + " brought forward for a stalled job");
  if (mnhWndFrame) gxCenterDialogOver(w, mnhWndFrame);
  BringWindowToTop(w);
  return 1;
}

int32_t prnShowPendingJobs() {
  PMSINKLISTSTR& list = SinkList();
  uint32_t window = 0;
  {
    std::lock_guard<std::mutex> lock(list.mutex);
    for (CPrintManagerNotifyCallback* s : list.sinks)
      if (s->stalled && s->window) {
        window = s->window;
        list.frontWindow = window;
        break;
      }
  }
  if (window) return prnBringWindowToFront(window);
  if (list.references > 0) {
    auto svr = pm::pmCreatePrintSvr(false);
    if (svr) svr->ShowPMWindow();
  }
  return 0;
}

namespace {
// Says on standard error why each job that ended since the last call did
// not print; the number of such jobs.
int32_t ReportEndedJobs() {
  PMSINKLISTSTR& list = SinkList();
  std::lock_guard<std::mutex> lock(list.mutex);
  int32_t failed = 0;
  for (CPrintManagerNotifyCallback* s : list.sinks) {
    if (!s->completed || s->reported) continue;
    s->reported = 1;
    if (s->result == pm::PM_S_OK) continue;
    ++failed;
    const std::string why = s->status.empty() ? "the printing program gave no reason" : kvos::ToUtf8(s->status);
    std::fprintf(stderr, "print: %s was not printed on %s: %s\n", kvos::ToUtf8(s->jobName).c_str(),
                 kvos::ToUtf8(s->output).c_str(), why.c_str());
  }
  return failed;
}

// The jobs whose print manager has gone (ended, or another one took its
// place) are lost.
void MarkLostJobs() {
  PMSINKLISTSTR& list = SinkList();
  std::vector<CPrintManagerNotifyCallback*> pending;
  {
    std::lock_guard<std::mutex> lock(list.mutex);
    for (CPrintManagerNotifyCallback* s : list.sinks)
      if (!s->completed) pending.push_back(s);
  }
  if (pending.empty()) return;
  const std::string owner = pm::pmPrintManagerOwner();
  for (CPrintManagerNotifyCallback* s : pending)
    if (s->owner.empty() || owner != s->owner)
      s->Lost("the print manager ended before the job was printed: the job is lost");
}
}  // namespace

int32_t prnWaitForSubmittedJobs() {
  PMSINKLISTSTR& list = SinkList();
  int32_t failed = 0;
  for (;;) {
    failed += ReportEndedJobs();
    bool pending = false;
    {
      std::lock_guard<std::mutex> lock(list.mutex);
      for (CPrintManagerNotifyCallback* s : list.sinks) pending = pending || !s->completed;
    }
    if (!pending) break;
    MarkLostJobs();
    // Woken by a job's end; messages are pumped meanwhile (the notifier
    // follows the jobs), and the print manager is asked after again each
    // second, so a print manager that went is noticed.
    for (int turn = 0; turn < 10; ++turn) {
      for (int32_t n = 0; n < 1000 && gxCheckMessage(HWND()); ++n)
        if (!gxDispatch(HWND(), 3, 0, HWND())) break;
      std::unique_lock<std::mutex> lock(list.mutex);
      if (list.changed.wait_for(lock, std::chrono::milliseconds(100), [&] {
            for (CPrintManagerNotifyCallback* s : list.sinks)
              if (s->completed && !s->reported) return true;
            return false;
          }))
        break;
    }
  }
  // The notifier as the jobs ended.
  for (int32_t n = 0; n < 1000 && gxCheckMessage(HWND()); ++n)
    if (!gxDispatch(HWND(), 3, 0, HWND())) break;
  return failed;
}

void prnSinkListShutdown() {
  PMSINKLISTSTR& list = SinkList();
  if (list.references == 0) return;
  // Jobs a print manager that has gone took are lost: their files go now.
  MarkLostJobs();
  auto svr = pm::pmCreatePrintSvr(false);
  std::vector<CPrintManagerNotifyCallback*> sinks;
  {
    std::lock_guard<std::mutex> lock(list.mutex);
    sinks = list.sinks;
  }
  // Unregistered first, so that no call reaches a sink that has gone
  // (without the print manager the sinks stay, as calls may still come).
  if (!svr) return;
  for (CPrintManagerNotifyCallback* s : sinks) {
    svr->UnregisterJobNotify(s);
    delete s;
  }
  list.references = 0;
}
