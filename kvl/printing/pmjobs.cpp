// The printing designer that the print manager starts with "-kvprnsvr:": it
// asks for every job that waits for this program and this output, reads
// each job's print-data block, prints the document copy without a window
// and reports to the job object while it runs.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "canvas/pageappend.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxwin/gxwin.h"
#include "gxwin/print.h"
#include "kvos/trace.h"
#include "kvos/utf.h"
#include "kvprnsvr/pmclient.h"
#include "printing/printdata.h"
#include "printing/printing.h"
#include "printing/printmanager.h"

namespace {

pm::IKVPrintSvrJob* JobOf(PRINTJOBSTR* job) {
  return job ? static_cast<pm::IKVPrintSvrJob*>(job->settings.printManagerJob) : nullptr;
}

// The print pump's cancel check while a job runs: anything but "not
// cancelled" stops printing (a removed job answers an error).
int32_t JobCancelCheck(void* data, int32_t reset) {
  auto* job = static_cast<pm::IKVPrintSvrJob*>(data);
  return job->CheckCancel(reset) != pm::PM_S_FALSE ? 1 : 0;
}

// Deletes the document copy when it is one of the print manager's files
// (the block names it; nothing else is deleted on its word).
void DeleteCopy(const GXCHAR* path) {
  const std::string p = kvos::ToUtf8(path), spool = pm::pmSpoolFolder();
  const size_t slash = p.rfind('/');
  if (spool.empty() || slash == std::string::npos || p.substr(0, slash) != spool) return;
  unlink(p.c_str());
}

// What the printing of one job says on standard error, kept for the job:
// the reason its submitter hears when it fails. Written on as well.
class JobMessages {
 public:
  JobMessages() {
    std::fflush(stderr);
    file_ = memfd_create("kvl-job-messages", MFD_CLOEXEC);
    saved_ = file_ >= 0 ? dup(2) : -1;
    if (saved_ < 0 || dup2(file_, 2) < 0) Close();
  }
  ~JobMessages() { Text(); }
  // The messages (their last 2000 bytes, in whole lines), standard error
  // given back.
  std::string Text() {
    if (file_ < 0) return text_;
    std::fflush(stderr);
    dup2(saved_, 2);
    std::string all;
    char buffer[4096];
    for (off_t at = 0;;) {
      const ssize_t n = pread(file_, buffer, sizeof buffer, at);
      if (n <= 0) break;
      all.append(buffer, static_cast<size_t>(n));
      at += n;
    }
    Close();
    if (!all.empty() && write(2, all.data(), all.size()) < 0) {
    }
    // Trace lines ("gx: ") are no reasons.
    std::string kept;
    for (size_t at = 0; at < all.size();) {
      size_t end = all.find('\n', at);
      if (end == std::string::npos) end = all.size();
      if (all.compare(at, 4, "gx: ") != 0) kept.append(all, at, end - at).append("\n");
      at = end + 1;
    }
    all.swap(kept);
    while (!all.empty() && (all.back() == '\n' || all.back() == ' ')) all.pop_back();
    if (all.size() > 2000) {
      all.erase(0, all.size() - 2000);
      const size_t line = all.find('\n');
      if (line != std::string::npos) all.erase(0, line + 1);
    }
    text_ = all;
    return text_;
  }

 private:
  void Close() {
    if (saved_ >= 0) close(saved_);
    if (file_ >= 0) close(file_);
    saved_ = file_ = -1;
  }
  int file_ = -1, saved_ = -1;
  std::string text_;
};

// A printing designer held at its start, before it asks for a job: while
// the regular file KV_PRINT_WORKER_GATE names exists, it waits (at most two
// minutes), having written its process id into that file, so that whoever
// holds it knows it stands there. Without the variable nothing waits.
void WaitAtTheGate() {
  const char* gate = std::getenv("KV_PRINT_WORKER_GATE");
  if (!gate || !gate[0]) return;
  const int fd = open(gate, O_WRONLY | O_APPEND | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (regular) {
    const std::string line = std::to_string(getpid()) + "\n";
    if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
      std::fprintf(stderr, "print: the start gate %s cannot be written\n", gate);
  }
  close(fd);
  if (!regular) return;
  struct stat now {};
  for (int tick = 0; tick < 12000 && lstat(gate, &now) == 0; ++tick) usleep(10 * 1000);
}

}  // namespace

PRNJOBDOCHOOKS prnJobDocumentHooks = {};

int32_t prnServePrintManagerJobs(const char16_t* output) {
  if (!output || !output[0]) return 0;
  WaitAtTheGate();
  // The print manager is started on demand, as for a submission: a printing
  // designer started by hand for a printer reaches the queue all the same.
  auto svr = pm::pmCreatePrintSvr(true, kvos::ToUtf8(std::u16string(gxProgPath()) + u"kvprnsvr"));
  if (!svr) return 0;
  const std::u16string program = std::u16string(gxProgPath()) + gxProgName();
  for (int32_t sequence = 0;; ++sequence) {
    pm::IKVPrintSvrJob* job = nullptr;
    if (svr->GetNextJob(program, output, &job) != pm::PM_S_OK || !job) break;
    JobMessages messages;
    const pm::HRESULT result = prnRunJobData(job, sequence, output);
    kvos::Trace("printing: print manager job " + std::to_string(sequence) + " -> " + std::to_string(result));
    // A job that did not print tells its submitter why, last before its end.
    const std::string why = messages.Text();
    if (result != pm::PM_S_OK)
      job->SetStatus(kvos::ToUtf16(why.empty() ? "the job was not printed" : why));
    job->Completed(result);
    delete job;
  }
  return 1;
}

pm::HRESULT prnRunJobData(pm::IKVPrintSvrJob* job, int32_t sequence, const GXCHAR* output) {
  if (!job) return pm::PM_E_INVALIDARG;
  viewSetPrintPumpHook(JobCancelCheck, job);
  pm::HRESULT result = pm::PM_E_FAIL;
  do {
    pm::PMVARIANT data;
    const pm::HRESULT got = job->GetData(&data);
    if (got != pm::PM_S_OK) {
      result = got;
      break;
    }
    if (data.vt != (pm::PM_VT_ARRAY | pm::PM_VT_UI1)) {
      result = pm::PM_E_INVALIDARG;
      break;
    }
    auto block = std::make_unique<PRNDATABLOCK>();
    if (!prnReadPrintData(data.bytes.data(), data.bytes.size(), block.get())) {
      std::fprintf(stderr, "print: a print manager job's data is not a print job\n");
      break;
    }
    if (block->kind == PRN_DATA_ARGUMENTS) {
      result = prnRunJobCommandLine(job, block->arguments);
      break;
    }
    PRINTSETSTR& s = block->settings;
    s.printManagerJob = job;
    s.jobSequence = sequence;
    // The output the print manager started this program for.
    if (output && s.outputKind != PRN_OUT_ENGINE) {
      std::u16string(output).substr(0, 511).copy(s.chosenDevice, 511);
    }
    // The device settings travel only to the printer they fit.
    if (block->hasDeviceSettings && output) {
      const int32_t size = gxGetPrinterDevMode(output, nullptr, 0);
      if (size > 0 && static_cast<size_t>(size) == block->deviceSettings.size())
        gxSetPrinterDevMode(output, block->deviceSettings.data(), size);
    }
    // A job that did not print says so to its submitter.
    const int32_t printed = prnPrintJobDocument(HWND(), block->path, &s, block->block, block->layout);
    DeleteCopy(block->path);
    result = printed ? pm::PM_S_OK : pm::PM_E_FAIL;
  } while (false);
  viewSetPrintPumpHook(nullptr, nullptr);
  return result;
}

pm::HRESULT prnRunJobCommandLine(pm::IKVPrintSvrJob* job, const std::vector<std::u16string>& arguments) {
  if (!prnJobDocumentHooks.runArguments) return pm::PM_E_FAIL;
  // The strings and a list of them ending with null, as a command line
  // splits.
  std::vector<std::u16string> strings(arguments);
  std::vector<char16_t*> items;
  for (std::u16string& a : strings) items.push_back(a.data());
  items.push_back(nullptr);
  return prnJobDocumentHooks.runArguments(items.data(), job) ? pm::PM_S_OK : pm::PM_E_FAIL;
}

int32_t prnPrintJobDocument(HWND owner, const GXCHAR* path, PRINTSETSTR* settings, int32_t block, int32_t layout) {
  VIEWSTR* view = prnJobDocumentHooks.load ? prnJobDocumentHooks.load(path) : nullptr;
  if (!view || !view->document) {
    std::fprintf(stderr, "print: the print manager's copy %s cannot be read\n", kvos::ToUtf8(path).c_str());
    if (view && prnJobDocumentHooks.free) prnJobDocumentHooks.free(view);
    return 0;
  }
  DOCUMENTSTR* d = view->document;
  LAYOUTSETSTR* set = d->layoutSet;
  if (set && layout >= 0 && layout < set->layoutCount) view->layout = layout;
  view->block = block;
  // Titles and file-name fields print as in the submitting designer.
  const GXCHAR* named = settings->documentPath[0] ? settings->documentPath : settings->documentName;
  std::u16string(named).substr(0, 260).copy(d->path, 260);
  d->path[std::min<size_t>(std::u16string(named).size(), 260)] = 0;
  // A printer still busy with the job before takes the next one once it is
  // free: the job waits (saying so), as long as nobody cancels it.
  auto* job = static_cast<pm::IKVPrintSvrJob*>(settings->printManagerJob);
  int32_t printed = 0;
  for (int32_t attempt = 0; attempt < 240; ++attempt) {
    printed = prnPrintDocument(set, d, view, view->layout, 0, nullptr, settings, settings->printManagerJob);
    if (printed || gxPrinterLastError(nullptr, 0) != GX_PRINT_ERR_BUSY || !job ||
        job->CheckCancel(0) != pm::PM_S_FALSE)
      break;
    job->SetStatus(u"Waiting for the printer...");
    usleep(500 * 1000);
  }
  if (!printed) std::fprintf(stderr, "print: the print manager's job was not printed\n");
  prnJobDocumentHooks.free(view);
  return printed;
}

void prnUseDesktopOwner(PRINTJOBSTR* job) {
  if (JobOf(job)) job->ownerWindow = HWND();
}

void prnReportJobStatus(PRINTJOBSTR* job, const GXCHAR* text, int32_t position, int32_t maximum) {
  pm::IKVPrintSvrJob* j = JobOf(job);
  if (!j) return;
  if (text) j->SetStatus(text);
  j->SetProgress(position, maximum);
}

void prnReportJobStalled(PRINTJOBSTR* job, int32_t repeat) {
  pm::IKVPrintSvrJob* j = JobOf(job);
  if (!j) return;
  while (j->Stalled(u"") == pm::PM_S_FALSE && repeat) {
    usleep(100 * 1000);
    int32_t stop = 0;
    prnPrintPump(&stop);
  }
}

void prnReportJobWindow(PRINTJOBSTR* job, HWND window) {
  if (pm::IKVPrintSvrJob* j = JobOf(job)) j->SetWindow(window.id);
}

void prnReportJobResume(PRINTJOBSTR* job) {
  if (pm::IKVPrintSvrJob* j = JobOf(job)) j->Resume(u"");
}
