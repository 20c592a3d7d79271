// The stock chooser's side of the new-document dialog: its working state,
// its dialog procedure and the request it fills on OK.
#pragma once

#include <cstdint>

#include "doc/newdocreq.h"
#include "gxwin/gxwin.h"

// The chooser's working state for one run of the dialog.
struct STKCHOOSERSTATE {
  GXGENDIALOGSTR* items;
  int32_t itemCount;
  int32_t page;          // 0 basic, 1 advanced
  int32_t designType;    // non-zero: on
  int32_t modeNew[2];
  int32_t audioLaunch;
  void* chooser;         // the chooser's own lists and caches
  void* backgroundDefaults;  // the frame's background-defaults store (BGDEFAULTSSTR)
};

// Loads the stock lists and fills the chooser tree (1), or 0.
int32_t stkChooserPrepare(STKCHOOSERSTATE* state);
// The dialog procedure of both pages.
LRESULT stkChooserProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);
// Fills the request from the chooser's choice: 0 create, -1 nothing.
int32_t stkChooserResult(intptr_t callerValue, STKCHOOSERSTATE* state, NEWDOCREQSTR* request, int32_t* sizeFlag);
// Frees what the chooser holds.
void stkChooserRelease(STKCHOOSERSTATE* state);
