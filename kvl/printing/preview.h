// The print preview: its frame dialog (Print, Close, the pages, the zoom
// and the label borders check box, as its procedure answers them) and the
// page area of class "BCPXPRINTPREVIEW" that paints the job's page
// (previewwnd.cpp).
#pragma once

#include <cstdint>

#include "printing/printjob.h"

#ifndef WM_INITDIALOG
#define WM_INITDIALOG 0x0110
#endif
#ifndef WM_PRINTCLIENT
// Paints a window's client area into the context in wParam.
#define WM_PRINTCLIENT 0x0318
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
// print state is set; headless, with nothing left to answer, Close. A
// scripted run first takes the step queued for the preview (window id
// 1064): its presses click the frame's buttons as the mouse does. The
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

// ---------------------------------------------------------------------------
// The preview window.
inline constexpr const char16_t* PRN_PV_PANE_CLASS = u"BCPXPRINTPREVIEW";

// Opens the job's preview: inside `parent` over its client area, or
// (without one) in a frame of its own with the buttons above the page. 1
// when open.
int32_t prnOpenPreview(PRINTJOBSTR* job, HWND parent);
// Shows sheets first..end (not included) of a side as page `page` of
// `count` and waits for the user: the answer (PRN_PV_RESULT_*, Close
// when nobody answers).
int32_t prnShowPreviewPage(PRINTJOBSTR* job, int32_t first, int32_t end, int32_t side, int32_t page, int32_t count);
// The page table: count entries (an old table freed first), 0 when memory
// runs out; and freeing it.
int32_t prnAllocPreviewPages(PRINTJOBSTR* job, int32_t count);
void prnFreePreviewPages(PRINTJOBSTR* job);
// Closes the preview: the page no longer ready, the engine's preview
// freed, the engine released when asked, and the job ended.
void prnClosePreview(PRINTJOBSTR* job, int32_t releaseEngine);
// The preview's windows destroyed (the job's end does it).
void prnDestroyPreview(PRINTJOBSTR* job);

// Where the page stands in the client: its size in design units (the
// sheet, with the sheets of one stock below each other), the mapping
// (window and viewport extents), the page in pixels and its top-left
// corner. 0 when there is no page or no client.
struct PRNPREVIEWGEOMETRY {
  SIZE page;
  SIZE windowExt, viewportExt;
  SIZE pagePixels;
  POINT origin;
};
int32_t prnPreviewGeometry(PRINTJOBSTR* job, const RECT& client, int32_t zoom, PRNPREVIEWGEOMETRY* geometry);
// Lays the page out at a zoom level (0 to 4), keeping the page's point at
// the window's top-left corner as far as the scroll ranges allow.
void prnPreviewRelayout(PRINTJOBSTR* job, int32_t zoom);
// Paints the page area into dc; 1 when the page's sheets were drawn.
int32_t prnPaintPreview(PRINTJOBSTR* job, HWND pane, HDC dc);
// The preview's feed icons: how the sheet enters the printer, by its feed
// orientation (0 along the top edge, 1 the left, 2 the right), each icon
// drawn three times inside the page against that edge, at a quarter, a
// half and three quarters of it. The page is in
// the context's logical units; the icons are drawn one pixel a dot. 0 for
// another orientation or no icon.
enum : uint32_t { PRN_PV_FEED_LEFT_ICON = 1172, PRN_PV_FEED_RIGHT_ICON = 1173, PRN_PV_FEED_TOP_ICON = 1174 };
int32_t prnPaintFeedIcons(HDC dc, const SIZE& page, int32_t orientation);
LRESULT prnPreviewWndProc(HWND pane, uint32_t message, WPARAM wParam, LPARAM lParam);
