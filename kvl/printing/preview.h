// The print preview's frame dialog: Print, Close, the pages, the zoom and
// the label borders check box, as its procedure answers them; the frame
// window itself and the drawing of its pages belong to the print preview.
#pragma once

#include <cstdint>

#include "printing/printjob.h"

#ifndef WM_INITDIALOG
#define WM_INITDIALOG 0x0110
#endif

// Controls of the frame dialog.
enum : int32_t {
  PRN_PV_PRINT = 1,
  PRN_PV_CLOSE = 2,
  PRN_PV_PAGE = 10,  // the page area; its window data slot 0 holds the job
  PRN_PV_NEXT = 11,
  PRN_PV_PREVIOUS = 12,
  PRN_PV_ZOOM_IN = 13,
  PRN_PV_ZOOM_OUT = 14,
  PRN_PV_DIALOG = 16,  // back to the Print dialog
  PRN_PV_BORDERS = 17,
};
// Results of the preview (the print state flag while it shows).
enum : int32_t {
  PRN_PV_RESULT_PRINT = 1,
  PRN_PV_RESULT_CLOSE = 2,
  PRN_PV_RESULT_NEXT = 3,
  PRN_PV_RESULT_PREVIOUS = 4,
  PRN_PV_RESULT_DIALOG = 5,
};
// The second print-flag word's bit of the label borders check box.
constexpr uint32_t PRN_FLAG2_PREVIEW_BORDERS = 0x800000u;
constexpr int32_t PRN_PV_MAX_ZOOM = 4;
// Message posted to the page area: lay the page out again.
constexpr uint32_t PRN_PV_RELAYOUT = 1132;

LRESULT prnPreviewDialogProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);
// Whether Print may be pressed: 1 without a job, else when the job has an
// output to print to.
int32_t prnPreviewCanPrint(HWND dialog);
// Steps the zoom of the dialog's job by step within 0 to 4; zoom in and
// zoom out are enabled while they can step.
void prnPreviewZoomStep(HWND dialog, int32_t step);
// The previous and next buttons and the caption for page p of n, and the
// print state cleared.
void prnPreviewPageControls(PRINTJOBSTR* job);
// Waits for the user's answer in the preview: the messages pumped until the
// print state is set; headless, with nothing left to answer, Close. The
// answer.
int32_t prnPreviewWait(PRINTJOBSTR* job);
// One page of the preview's page table: its items, each done once shown.
struct PRNPREVIEWITEM {
  int32_t item;
  int32_t done;
};
struct PRNPREVIEWPAGE {
  int32_t itemCount;
  PRNPREVIEWITEM* items;
};
void prnMarkPreviewItems(PRNPREVIEWPAGE* page);
