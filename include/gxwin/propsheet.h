// The property-sheet control of the headless window library: pages made
// from dialog templates under one sheet window with the sheet's buttons
// (a wizard's Back, Next, Finish and Cancel, else OK, Cancel and Apply),
// run modeless under the caller's own message loop.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"
#include "gxwin/windialog.h"

enum : uint32_t {
  PSH_MODELESS = 1024,
  PSH_PROPSHEETPAGE = 8,
  PSH_PROPTITLE = 16,
  PSH_WIZARD = 32,
  PSH_USECALLBACK = 256,
};
enum : uint32_t { PSP_USETITLE = 8, PSP_HASHELP = 32 };
enum : uint32_t { PSCB_INITIALIZED = 1 };
enum : uint32_t { PSWIZB_BACK = 1, PSWIZB_NEXT = 2, PSWIZB_FINISH = 4, PSWIZB_DISABLEDFINISH = 8 };
// The sheet's messages.
enum : uint32_t {
  PSM_SETCURSEL = 1125,           // wParam the page's position; 1 when selected
  PSM_SETWIZBUTTONS = 1136,       // lParam PSWIZB_* flags
  PSM_PRESSBUTTON = 1137,         // wParam PSBTN_*
  PSM_ISDIALOGMESSAGE = 1141,     // lParam a MSG*; 1 when the sheet took it
  PSM_GETCURRENTPAGEHWND = 1142,  // the page shown; 0 once the sheet has ended
  PSM_INDEXTOHWND = 1154,         // wParam a position: its page window, 0 when not made yet
  PSM_IDTOINDEX = 1157,           // lParam an id: the position of the page whose window has that
                                  // control id, else of the page of that template; -1 for none
  PSM_GETRESULT = 1159,           // how the sheet ended: 1 OK or Finish, 0 Cancel (0 while it runs)
};
enum : uint32_t { PSBTN_BACK = 0, PSBTN_NEXT = 1, PSBTN_FINISH = 2, PSBTN_OK = 3, PSBTN_APPLYNOW = 4, PSBTN_CANCEL = 5 };
// The sheet's buttons (children of the sheet window, class "BUTTON").
enum : int32_t { GX_PS_APPLY = 12321, GX_PS_BACK = 12323, GX_PS_NEXT = 12324, GX_PS_FINISH = 12325 };

// One page: its template (a number made with GXMAKEINTRESOURCE) in the
// module, its tab title (with PSP_USETITLE), its dialog procedure, and the
// value the page's WM_INITDIALOG carries in the record (lParam: the
// record, whose lParam is this value).
struct PROPSHEETPAGE {
  uint32_t dwSize;
  uint32_t dwFlags;
  HINSTANCE hInstance;
  const char16_t* pszTemplate;
  const void* hIcon;
  const char16_t* pszTitle;
  WNDPROC pfnDlgProc;
  LPARAM lParam;
};
typedef int32_t (*PFNPROPSHEETCALLBACK)(HWND sheet, uint32_t message, LPARAM lParam);
struct PROPSHEETHEADER {
  uint32_t dwSize;
  uint32_t dwFlags;
  HWND hwndParent;
  HINSTANCE hInstance;
  const void* hIcon;
  const char16_t* pszCaption;
  uint32_t nPages;
  uint32_t nStartPage;
  const PROPSHEETPAGE* ppsp;
  PFNPROPSHEETCALLBACK pfnCallback;
};
// Creates a sheet (PSH_MODELESS; a sheet without it is not offered and
// answers -1): its window, or 0 when it cannot be made. The page records
// are copied; the callback (PSH_USECALLBACK) hears PSCB_INITIALIZED once
// the sheet and its buttons exist; then every page is made (hidden, in
// order) and the start page shown. Pages hear WM_SHOWWINDOW as they are
// shown and hidden. Templates are known by number only.
//
// Headless, the step scripted for the template of the first page acts on
// the sheet as its user would, each act when the thread's queue is empty
// (GetMessage): `press <id>` clicks a button of the sheet or of the page
// shown, and "ok" and "cancel" press Finish (or OK) and Cancel. A sheet
// still open when nothing is left to happen is cancelled.
GXAPI intptr_t gxPropertySheet(const PROPSHEETHEADER* header);
// The text of a page's tab (ours; the titles of a wizard's pages are kept
// the same way): its length, 0 for no such page.
GXAPI int32_t gxPropSheetTabText(HWND sheet, int32_t index, char16_t* buffer, int32_t size);
// The flags of the sheet's last PSM_SETWIZBUTTONS (ours).
GXAPI uint32_t gxPropSheetWizButtons(HWND sheet);

// The thread's message loop by parts. GetMessage waits for the next
// message (headless: when none is pending, an open sheet's next scripted
// act runs first; see gxPropertySheet) and answers 0 for a quit message or
// when nothing can arrive any more. IsDialogMessage answers 0 (there is no
// keyboard to navigate with); TranslateMessage does nothing.
struct MSG {
  HWND hwnd;
  uint32_t message;
  WPARAM wParam;
  LPARAM lParam;
  uint32_t time;
};
GXAPI BOOL GetMessage(MSG* msg, HWND window, uint32_t first, uint32_t last);
GXAPI BOOL TranslateMessage(const MSG* msg);
GXAPI LRESULT DispatchMessage(const MSG* msg);
GXAPI BOOL IsDialogMessage(HWND dialog, MSG* msg);
// Sets a window's control identifier (ours; gxGetWindowId reads it).
GXAPI BOOL gxSetWindowId(HWND window, intptr_t id);
