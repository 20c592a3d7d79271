// The designer and the print manager: submitting a print job to it (a
// document copy, a settings file and a print-data block, with a sink that
// follows the job), and the printing designer's side that the print manager
// starts with "-kvprnsvr:" to print the queued jobs of one output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kvprnsvr/pm.h"
#include "printing/printjob.h"

// 1 when the print manager can be used (it runs, or was started from the
// program folder); the first answer holds for the life of the process.
int32_t prnConnectPrintManager();
// Forgets the first answer (for tests: another bus, another print manager).
void prnResetPrintManagerConnection();
// Hands one job (deviceIndex -1: the job's one output) to the print manager:
// 1 when handed over (its files are then the print manager's), 0 with the
// files deleted.
int32_t prnSubmitToPrintManager(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view, PRINTJOBSTR* job,
                                int32_t deviceIndex);
// Copies the designer's settings store into the file at path (made when
// missing, never through a link) for a job handed to the print manager; no
// store gives an empty copy. 0 when the store is there but is no regular
// file or cannot be read, or the copy cannot be written.
int32_t prnWriteSettingsCopy(const GXCHAR* path);
// What a click on the print notifier does: 1 when a stalled job's window
// was brought forward; otherwise the print manager's window is shown (0).
int32_t prnShowPendingJobs();
// The notifier's state: -1 none, 13 printing, 14 a job waits for the user.
int32_t prnPrintNotifierState();
// The frame's message that the notifier changed (posted to the frame from
// the print manager connection's thread).
constexpr uint32_t PRN_NOTIFIER_MESSAGE = 1143;
// On the frame's thread: the notifier's state, and in `raise` a stalled
// job's window that has not come forward yet (0 when none; taken).
int32_t prnTakePrintNotifier(uint32_t* raise);
// Brings a job's window to the front; 0 for no window.
int32_t prnBringWindowToFront(uint32_t window);
// Waits until every job this process handed to the print manager has ended
// (or is lost with a print manager that went), saying on standard error
// why each one that failed did not print; the number of failed jobs.
int32_t prnWaitForSubmittedJobs();
// At the end of the program: the sinks still listed are unregistered.
void prnSinkListShutdown();

// The printing designer's side: one job's block read and printed (the
// job's result), and the cancel check of the print pump while it runs.
pm::HRESULT prnRunJobData(pm::IKVPrintSvrJob* job, int32_t sequence, const GXCHAR* output);
// A job's argument list printed as a command line would be, for the job
// (not as a first start): S_OK when it printed and nothing failed.
pm::HRESULT prnRunJobCommandLine(pm::IKVPrintSvrJob* job, const std::vector<std::u16string>& arguments);
// Prints a job's document copy; 1 when it printed.
int32_t prnPrintJobDocument(HWND owner, const GXCHAR* path, PRINTSETSTR* settings, int32_t block, int32_t layout);

// The document windows' part in it (filled when they are installed): a
// document written whole into a copy (1 when written), and a copy read
// without a window (its view, or null) and freed again. Unfilled, nothing
// is written or read, and no job is sent or printed.
struct PRNJOBDOCHOOKS {
  int32_t (*saveCopy)(DOCUMENTSTR* document, LAYOUTSETSTR* set, const GXCHAR* path);
  VIEWSTR* (*load)(const GXCHAR* path);
  void (*free)(VIEWSTR* view);
  // The frame's command-line printing run on a job's argument list (a
  // null-terminated list) for the job; 1 when it printed and nothing
  // failed. Unfilled, an argument-list job fails.
  int32_t (*runArguments)(char16_t** items, void* job);
};
extern PRNJOBDOCHOOKS prnJobDocumentHooks;

// Reporting to a print-manager job (nothing for a job without one).
void prnUseDesktopOwner(PRINTJOBSTR* job);
void prnReportJobStatus(PRINTJOBSTR* job, const GXCHAR* text, int32_t position, int32_t maximum);
void prnReportJobStalled(PRINTJOBSTR* job, int32_t repeat);
void prnReportJobWindow(PRINTJOBSTR* job, HWND window);
void prnReportJobResume(PRINTJOBSTR* job);
