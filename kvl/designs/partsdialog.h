// The design parts dialog (Show/Hide Items): a list of the design's
// fields by display name, any number selected; its procedure puts the
// list's caret on the part the view stands on as the dialog opens.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

// One run of the dialog: the list position of the view's current part
// (-1 none), where the list's caret starts.
struct MFPARTSDIALOGSTR {
  int32_t caret;
};

// The dialog's list (item 0, control 10).
enum : int32_t { MF_PARTS_ITEM_LIST = 0, MF_PARTS_LIST_CONTROL = 10 };

// The list position of a field (0-based) among fields listed in `order`
// (the field numbers by list position); -1 when caretField (the view's
// part: field n counted from 1) is 0, negative, past fieldCount or not
// listed.
int32_t mfDesignPartsCaret(const int32_t* order, int32_t listed, int32_t fieldCount, int32_t caretField);
// The dialog's procedure: as it opens (WM_INITDIALOG, lParam the run) the
// list's caret goes to the run's caret with message 1172. 1 for that
// message, else 0.
LRESULT mfDesignPartsProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);
