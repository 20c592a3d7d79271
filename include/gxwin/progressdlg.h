// The window library's progress dialog: a modeless window with a caption,
// a line of text (item 11), a bar from 0 to 100 (item 12, the progress bar
// "msctls_progress32") and a Cancel button (item 2). Long work opens it,
// moves the bar as it goes and asks after each step whether the user
// pressed Cancel; nothing is drawn in this build.
//
// A progress dialog needs no answer: a script step is taken only when one
// is queued for its template (GX_PROGRESS_DIALOG) and it acts for the user
// as the bar moves. "set 12 n" waits until the bar reaches n; "press 2"
// then presses Cancel ("press 2" first: at once); an ending "cancel" is
// Cancel once every action ran. Each dialog opened takes the next step, so
// "dialog 30037: ok" lets one run to its end and the next one be cancelled.
#pragma once

#include "gxmemman/gxbase.h"

#include <cstdint>

#include "gxwin/gxwin.h"

enum : uint32_t { GX_PROGRESS_DIALOG = 30037 };
enum : int32_t { GX_PROGRESS_TEXT = 11, GX_PROGRESS_BAR = 12 };

// Opens a progress dialog over the owner (may be null) with the caption and
// the text (null: empty), its bar at 0. Null when no window can be made.
GXAPI HWND gxProgressDlgOpen(HWND owner, const char16_t* caption, const char16_t* text);
// The caption and the line of text (null: empty).
GXAPI void gxProgressDlgSetCaption(HWND dialog, const char16_t* caption);
GXAPI void gxProgressDlgSetText(HWND dialog, const char16_t* text);
// Moves the bar (kept within 0 to 100) and lets the user act. 1 while the
// work may go on, 0 once Cancel was pressed (also for a dialog that is not
// one of these).
GXAPI BOOL gxProgressDlgSetPos(HWND dialog, int32_t pos);
// The bar's position; -1 for a window that is no progress dialog.
GXAPI int32_t gxProgressDlgPos(HWND dialog);
// 1 once Cancel was pressed (WM_COMMAND 2 sent to the dialog, as the
// button does).
GXAPI BOOL gxProgressDlgCancelled(HWND dialog);
// Closes the dialog (its window is destroyed).
GXAPI void gxProgressDlgClose(HWND dialog);
