// Operations of the document windows that the command dispatcher calls and
// that are built with their own dialogs and modes: sending the document by
// mail, the design count and safe margins dialogs; the background size and
// position mode is declared in windows/bgmode.h.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"
#include "windows/bgmode.h"

struct DOCUMENTSTR;
struct LAYOUTSETSTR;
struct VIEWSTR;

// Sends the document (its bundle) with the system's mail client; 1 sent.
int32_t winMailDocument(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view);
// Removes the copies sent by mail that are older than `olderThan` seconds
// at `now` (seconds since 1970); the start of the designer sweeps those
// older than a day. A copy stays after the run that sent it: the mail
// program may read an attachment long after its hand-off returned.
void winSweepMailCopies(int64_t now, int64_t olderThan);
void winSweepMailCopies();
// The Add or Delete Designs dialog of the view's block (windows/designcount.cpp):
// mode 1 offers adding, 0 deleting, -1 both with adding first; 1 when
// designs were added or deleted.
int32_t winAddDeleteDesignDialog(HWND owner, VIEWSTR* view, LAYOUTSETSTR* set, int32_t mode);
// The Safe Margins dialog (the designer-wide safe-margin display); 1.
int32_t winSafeMarginsDialog(HWND frame, DOCUMENTSTR* document, VIEWSTR* view);
