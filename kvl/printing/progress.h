// The print progress window: what a running print shows (the document, the
// output it goes to, how far it is), its Cancel, and the state the picture
// painter and the print pump read.
#pragma once

#include <cstdint>

#include "doc/services.h"
#include "printing/printjob.h"

// Control ids of the window.
enum : int32_t {
  PRN_PROGRESS_CANCEL = 2,
  PRN_PROGRESS_TITLE = 10,
  PRN_PROGRESS_OUTPUT = 11,
  PRN_PROGRESS_BAR = 12,
  PRN_PROGRESS_ICON = 14,
};
// The progress bar's messages: range (wParam lower, lParam upper), position
// (wParam), and the position and range asked back (PBM_GETRANGE answers the
// upper bound with wParam 0, the lower with wParam 1).
enum : uint32_t {
  PRN_PBM_SETPOS = 0x0402,
  PRN_PBM_SETRANGE32 = 0x0406,
  PRN_PBM_GETRANGE = 0x0407,
  PRN_PBM_GETPOS = 0x0408,
};
// The window property holding the output's picture (prnOutputIcon), which
// the window draws in control 14 when asked with message 1289 (lParam the
// window library's owner-drawn record, GXDLGNOTIFYSTR).
inline constexpr const char16_t* PRN_PROGRESS_ICON_PROP = u"bcdKVPrintIcon";
// The notification a button sends with WM_COMMAND when it is clicked.
constexpr uint16_t PRN_PROGRESS_CLICKED = 5;

// Opens the progress window of a job over the owner (the frame, or none
// for a run without one) and shows the document's name and the output
// line; the window is the job's progressWindow. Null when it cannot be made.
HWND prnOpenProgressWindow(PRINTJOBSTR* job, HWND owner);
// Closes the job's progress window (nothing when it has none).
void prnCloseProgressWindow(PRINTJOBSTR* job);
// The window's procedure.
LRESULT prnProgressDialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
// Shows a text (null: keeps the line) and the position out of maximum in the
// job's progress window, then lets pending messages through (Cancel among
// them). 1.
int32_t prnReportProgress(PRINTJOBSTR* job, const GXCHAR* text, int32_t position, int32_t maximum);
// Puts a text into the progress window's output line (control 11).
void prnSetProgressLine(PRINTJOBSTR* job, const GXCHAR* text);
// Shows the output line of the kind (prnOutputLineText) there.
void prnShowOutputLine(PRINTJOBSTR* job, int32_t kind);
// A part of the progress bar handed to the design drawing: positions from
// `from` to `to` of `maximum`, with the text shown.
struct PRNPROGRESSRANGE {
  PRINTJOBSTR* job;
  const GXCHAR* text;
  int32_t from, to, maximum;
};
// The design drawing's progress: part of parts done within the range. 1.
int32_t prnDesignProgress(int32_t part, int32_t parts, const PRNPROGRESSRANGE* range);
// The output line: "To <printer>" for a printer or a print to a file, the
// overflow check's text for kind 1, empty for kind 2 (size with the
// terminator).
void prnOutputLineText(PRINTJOBSTR* job, int32_t kind, GXCHAR* text, int32_t size);
// The progress state the picture painter asks: the print state flag (0
// while printing runs with no answer given, 1 after Cancel) and the
// progress window open now (null when none is).
int32_t prnProgressWindowState(HWND* window);
