// The window library: start-up from the application's record, windows,
// classes, properties and messages, the message loop with timers and the
// idle procedure, the settings store, resources by id, message boxes and
// data-driven dialogs.
//
// This build has no display: every window lives in memory, message boxes
// and dialogs take their answers from a script (see gxtest.h) or their
// defaults, and a run whose loop has nothing left to do closes its frame
// through the close query, so it always ends.
#pragma once

#include "gxmemman/gxbase.h"

#include <cstdint>
#include <string>

#include "gxwin/gxres.h"
#include "win32/wintypes.h"

// ---------------------------------------------------------------------------
// Message numbers used by the library and its callers.
#ifndef WM_CREATE
#define WM_CREATE 0x0001
#endif
#ifndef WM_DESTROY
#define WM_DESTROY 0x0002
#endif
#ifndef WM_SIZE
#define WM_SIZE 0x0005
#endif
#ifndef WM_CLOSE
#define WM_CLOSE 0x0010
#endif
#ifndef WM_QUERYENDSESSION
#define WM_QUERYENDSESSION 0x0011
#endif
#ifndef WM_QUIT
#define WM_QUIT 0x0012
#endif
#ifndef WM_COMMAND
#define WM_COMMAND 0x0111
#endif
#ifndef WM_TIMER
#define WM_TIMER 0x0113
#endif
#ifndef WM_USER
#define WM_USER 0x0400
#endif
// MDI client messages: WM_MDIDESTROY (wParam = the child) destroys a
// document window; WM_MDIGETACTIVE answers the active document window (the
// newest child that is not being destroyed), 0 when there is none.
#ifndef WM_MDIDESTROY
#define WM_MDIDESTROY 0x0221
#define WM_MDIGETACTIVE 0x0229
#endif
// WM_MDICREATE (lParam = MDICREATESTRUCT*) creates a document window as a
// child of the MDI client and answers its handle (0 on failure); the child
// receives WM_CREATE with lParam = a CREATESTRUCT whose lpCreateParams is
// the MDI record. WM_MDIACTIVATE (wParam = the child) makes a child the
// active one (the one WM_MDIGETACTIVE answers).
#ifndef WM_MDICREATE
#define WM_MDICREATE 0x0220
#define WM_MDIACTIVATE 0x0222
#endif
#ifndef CW_USEDEFAULT
#define CW_USEDEFAULT (static_cast<int32_t>(0x80000000u))
#endif
struct MDICREATESTRUCT {
  const char16_t* szClass;
  const char16_t* szTitle;
  HINSTANCE hOwner;
  int32_t x, y, cx, cy;  // CW_USEDEFAULT in all four: the client's whole area
  uint32_t style;
  LPARAM lParam;  // the application's value
};
struct CREATESTRUCT {
  void* lpCreateParams;
};

// Further window messages the designer's windows exchange (Win32 numbers).
#ifndef WM_SETFOCUS
#define WM_MOVE 0x0003
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_PAINT 0x000F
#define WM_QUERYOPEN 0x0013
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_SETTINGCHANGE 0x001A
#define WM_FONTCHANGE 0x001D
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_KEYDOWN 0x0100
#define WM_CHAR 0x0102
#define WM_IME_STARTCOMPOSITION 0x010D
#define WM_SYSCOMMAND 0x0112
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MOUSEWHEEL 0x020A
#define WM_CAPTURECHANGED 0x0215
#define WM_ENTERSIZEMOVE 0x0231
#define WM_EXITSIZEMOVE 0x0232
#define SC_CLOSE 0xF060
#define SC_RESTORE 0xF120
#endif

// Message-box styles and answers.
#ifndef MB_OK
#define MB_OK 0x0000
#endif
#ifndef MB_OKCANCEL
#define MB_OKCANCEL 0x0001
#endif
#ifndef MB_ABORTRETRYIGNORE
#define MB_ABORTRETRYIGNORE 0x0002
#endif
#ifndef MB_YESNOCANCEL
#define MB_YESNOCANCEL 0x0003
#endif
#ifndef MB_YESNO
#define MB_YESNO 0x0004
#endif
#ifndef MB_RETRYCANCEL
#define MB_RETRYCANCEL 0x0005
#endif
#ifndef MB_DEFBUTTON2
#define MB_DEFBUTTON2 0x0100
#endif
#ifndef MB_DEFBUTTON3
#define MB_DEFBUTTON3 0x0200
#endif
#ifndef IDOK
#define IDOK 1
#endif
#ifndef IDCANCEL
#define IDCANCEL 2
#endif
#ifndef IDABORT
#define IDABORT 3
#endif
#ifndef IDRETRY
#define IDRETRY 4
#endif
#ifndef IDIGNORE
#define IDIGNORE 5
#endif
#ifndef IDYES
#define IDYES 6
#endif
#ifndef IDNO
#define IDNO 7
#endif

// A text argument that may also be a string id: ids travel as small
// pointer values, as MAKEINTRESOURCE did.
#define GXMAKEINTRESOURCE(id) (reinterpret_cast<const char16_t*>(static_cast<uintptr_t>(static_cast<uint16_t>(id))))
#define GXIS_INTRESOURCE(p) ((reinterpret_cast<uintptr_t>(p) >> 16) == 0)

// A command-line item handed over by a second start, on its way to the
// frame (the library turns it into message 1131 with the item's text).
#define GX_MSG_HANDOVER 0x7FF0
// Message of the frame carrying one handed-over item: lParam points to
// its text (for gxGetCmdLineStr).
#define GX_MSG_CMDLINE 1131

// Process exit codes of gxInitDll besides the application's own (WM_QUIT).
enum : int32_t {
  GX_EXIT_OK = 0,
  GX_EXIT_INIT_FAILED = 1,    // appInit (or the frame, strips or client) failed
  GX_EXIT_PRINT_FAILED = 2,   // the print slot reported that nothing printed
  GX_EXIT_STALL_REFUSED = 3,  // the loop stalled and the close query refused twice
  GX_EXIT_NOT_HANDED_OVER = 4,  // a running application holds the lock but did not take the items
};

// ---------------------------------------------------------------------------
// The application's start-up record. Strings are UTF-16 with a terminating
// zero; the slots follow in record order. Slots marked "no effect" are
// supplied by the application but not called by this library.
typedef HWND (*GXSHOWBOARDPROC)();
typedef int32_t (*GXOPENFILEPROC)(const char16_t* file);
typedef int32_t (*GXASKPROC)(HWND window);
typedef int32_t (*GXAGREEPROC)();
typedef int32_t (*GXINITPROC)(HINSTANCE instance, HINSTANCE previous, int32_t show, char16_t** items);
typedef int32_t (*GXQUERYCLOSEPROC)(int32_t ask);
typedef void (*GXVOIDPROC)();
typedef RECT* (*GXTHEMESTRIPSPROC)(RECT* rect);
typedef int32_t (*GXISPRINTARGPROC)(const char16_t* item);
typedef int32_t (*GXSCRIPTVARPROC)(const char16_t* name, char16_t* out, int32_t size);
typedef LRESULT (*GXFRAMECMDPROC)(HWND frame, uint32_t command, LPARAM lParam, uint32_t code);
typedef LRESULT (*GXFRAMEMSGPROC)(HWND frame, uint32_t message, WPARAM wParam, LPARAM lParam);
typedef int32_t (*GXCREATESTRIPSPROC)(HINSTANCE instance);
typedef int32_t (*GXPAINTCLIENTPROC)(HWND window, uint32_t message, void* dc, intptr_t ignored, HWND child);
typedef int32_t (*GXISDOCCLASSPROC)(intptr_t ignored, const char16_t* className);
typedef int32_t (*GXWEBLINKPROC)(char16_t* out, int32_t capacity, const char16_t* key);

struct GXAPPDATA {
  char16_t title[64];
  char16_t frameClass[64];
  char16_t appKey[64];  // also the name of the application's settings store
  uint8_t reserved[16];
  int32_t reserved2;
  int32_t numberA, numberB, numberC, numberD;
  GXSHOWBOARDPROC showStartupBoard;
  GXOPENFILEPROC openFile;  // a file handed to the frame
  GXASKPROC askRemembered;
  GXAGREEPROC agree;
  GXINITPROC init;  // appInit
  GXQUERYCLOSEPROC queryClose;
  GXINITPROC print;  // command-line printing, called instead of init
  GXVOIDPROC noEffect1;
  GXVOIDPROC saveState;
  GXVOIDPROC afterStart;
  GXVOIDPROC localeChange;
  GXVOIDPROC loadSettings;
  GXVOIDPROC exit;
  GXVOIDPROC closeStartupBoard;
  GXTHEMESTRIPSPROC themeControlStrips;
  GXVOIDPROC noEffect2;
  GXISPRINTARGPROC isPrintArgument;
  GXSCRIPTVARPROC registryScriptVars;
  GXFRAMECMDPROC frameCommand;
  GXFRAMEMSGPROC frameMessage;  // hook on every frame message
  GXCREATESTRIPSPROC createControlStrips;
  GXVOIDPROC noEffect3;
  GXPAINTCLIENTPROC paintFrameClient;
  GXISDOCCLASSPROC isDocumentClass;
  void* reservedSlots[14];
  GXWEBLINKPROC webLink;
  uint8_t reserved3[64];
};

// Creates the MDI frame (class appData->frameClass) and client, calls the
// record's slots, runs the message loop and returns the exit code. `tail`
// is the command line after the program path; it is split into items with
// the quoting rules of gxQuoteArgument. The last argument must be 1.
GXAPI int32_t gxInitDll(GXAPPDATA* appData, HINSTANCE instance, HINSTANCE previous, const char16_t* tail, int32_t show,
                  int32_t mode);

// Windows-form quoting of one argument, undone by gxSplitCommandLine: an
// argument without blanks, tabs or quotes (and not empty) stays as it is;
// otherwise it is put in quotes, a quote becomes \" and backslashes before a
// quote or the closing quote are doubled.
GXAPI void gxQuoteArgument(const char16_t* arg, char16_t* out, int32_t size);
// Splits a command-line text into items (blanks and tabs separate; quotes
// group; 2n backslashes before a quote give n and toggle quoting; 2n+1 give
// n and a literal quote; other backslashes stay). Returns a null-terminated
// array of items to be freed with gxFreeCommandLine.
GXAPI char16_t** gxSplitCommandLine(const char16_t* text, int32_t* count);
GXAPI void gxFreeCommandLine(char16_t** items);

extern GXAPI HWND mnhWndFrame;      // the frame while gxInitDll runs, else 0
// The frame window (mnhWndFrame) for callers that ask for it by function.
GXAPI HWND mnGetFrameWnd();
extern GXAPI HWND mnhWndMDIClient;  // the MDI client, else 0
extern GXAPI RECT mnMDIRect;        // the MDI client's rectangle in the frame
// Lays the MDI area out again: the frame's client rectangle less the
// control strips (the record's theme slot) becomes mnMDIRect and the
// client's place.
GXAPI void mnSizeMDIRect();
// The current status strip: set by whoever creates the frame's status strip
// (the application's control strips), 0 while there is none and after the
// run.
extern GXAPI HWND mnhCurStatusStrip;

// The library's system-flag word. Bit 0x0001: the larger resource limits
// (all 128 screen-font cache slots, 140 board windows, background threads
// at lower priority); bit 0x0100: servers are registered with raised
// rights. 0 unless the program sets it.
GXAPI uint32_t gxSystemFlags();
GXAPI void gxSetSystemFlags(uint32_t flags);
// True while the program only prints a job from its command line (the
// print slot runs instead of the normal start).
GXAPI BOOL gxIsAppPrintMode();

// The program folder (the folder of the executable, ending in '/') and the
// program's file name, in UTF-16.
GXAPI const char16_t* gxProgPath();
GXAPI const char16_t* gxProgName();
// A second start makes its items independent of its own folder before it
// hands them over, since the running application resolves names against
// a folder of its own. The procedure set here (the application knows which
// of its switches carry names) writes the item to send into `out` (`size`
// units, terminated); without one, items that are not switches ("-x:")
// and not absolute are joined to the current folder.
typedef void (*GXHANDOVERITEMPROC)(const char16_t* item, char16_t* out, int32_t size);
GXAPI void gxSetHandOverItemProc(GXHANDOVERITEMPROC proc);
// One application at a time owns a document: a lock per document file
// (by its resolved path, in the user's private channel folder; without one,
// on the file itself). gxLockDocument: 1 when this process holds the lock
// (taken now or already), 0 when another process holds it or the file
// cannot be resolved. gxUnlockDocument lets it go; gxForEachDocumentLock hands
// the names this process holds to `proc` (which may unlock them).
GXAPI int32_t gxLockDocument(const char16_t* file);
GXAPI void gxUnlockDocument(const char16_t* file);
GXAPI void gxForEachDocumentLock(void (*proc)(const char16_t* file, void* data), void* data);
// Copies a command line into `buffer` (261 characters): the text lParam
// points to (a command line handed over by a second start), or with lParam 0
// the tail this process was started with. Returns the whole text's length
// (above 260 when it did not fit and was cut).
GXAPI int32_t gxGetCmdLineStr(HWND frame, char16_t* buffer, LPARAM lParam);

// ---------------------------------------------------------------------------
// Windows, classes, messages.
typedef LRESULT (*WNDPROC)(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);

struct GXWNDCLASS {
  uint32_t style;
  WNDPROC proc;
  int32_t windowSlots;  // pointer-sized extra slots per window
  HINSTANCE instance;
  const char16_t* className;
  // The class background: a system colour index plus one (6: the window
  // colour, system colour 5), in which the default procedure erases a
  // window's client area (WM_ERASEBKGND); 0: no background, the window
  // paints all of it.
  uint32_t background = 0;
};

// Registers a class (names compare without case). 0 when the name exists.
GXAPI BOOL gxRegisterClass(const GXWNDCLASS* cls);
GXAPI BOOL gxUnregisterClass(const char16_t* className);
GXAPI BOOL gxClassExists(const char16_t* className);

// Creates a window of a registered class owned by the calling thread. The
// procedure receives WM_CREATE with lParam = createParam; a result of -1
// fails the creation (null is returned).
GXAPI HWND gxCreateWindow(const char16_t* className, const char16_t* title, uint32_t style, const RECT* rect, HWND parent,
                    intptr_t id, HINSTANCE instance, void* createParam);
// Window style bit: the window is minimised (given at creation or set with
// ShowWindow). IsIconic tells it; ShowWindow minimises (SW_MINIMIZE) or
// restores (SW_RESTORE, SW_SHOWNORMAL) and returns whether the window was
// minimised before (nothing is drawn in this build).
#define WS_MINIMIZE 0x20000000u
// Further style bits: kept on the window for callers that ask (IsZoomed,
// IsWindowVisible); nothing is drawn.
#define WS_CHILD 0x40000000u
#define WS_VISIBLE 0x10000000u
// A paint of a child with WS_CLIPSIBLINGS leaves the shown siblings above
// it out. WS_CLIPCHILDREN is kept on the window only: a parent's paint
// covers its children (see-through parts of them show it).
#define WS_CLIPCHILDREN 0x02000000u
#define WS_CLIPSIBLINGS 0x04000000u
#define WS_MAXIMIZE 0x01000000u
#define WS_OVERLAPPEDWINDOW 0x00CF0000u
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOWMAXIMIZED 3
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_RESTORE 9
GXAPI BOOL IsIconic(HWND window);
// Maximised (SW_SHOWMAXIMIZED until restored or minimised), and shown
// (WS_VISIBLE at creation or SW_SHOW*; SW_HIDE clears it).
GXAPI BOOL IsZoomed(HWND window);
GXAPI BOOL IsWindowVisible(HWND window);
// ShowWindow answers whether the window was minimised before.
GXAPI BOOL ShowWindow(HWND window, int32_t command);
// Moves the window last among its siblings (the top of their order).
GXAPI BOOL BringWindowToTop(HWND window);
// Sends WM_DESTROY to the window and its descendants (parent first), drops
// their timers and properties and frees their ids.
GXAPI BOOL DestroyWindow(HWND window);
GXAPI BOOL IsWindow(HWND window);
GXAPI HWND GetParent(HWND window);
GXAPI intptr_t gxGetWindowId(HWND window);
// The class name; 0 for an unknown window.
GXAPI int32_t GetClassName(HWND window, char16_t* buffer, int32_t size);
GXAPI int32_t GetWindowText(HWND window, char16_t* buffer, int32_t size);
GXAPI BOOL SetWindowText(HWND window, const char16_t* text);
// Children of a window in creation order, null-terminated; count out. The
// array is valid until the next call on the same thread.
GXAPI const HWND* gxGetChildren(HWND window, int32_t* count);
GXAPI BOOL GetClientRect(HWND window, RECT* rect);
// Places the window (its rectangle in its parent); the repaint flag is
// accepted for callers (nothing is drawn in this build).
GXAPI BOOL MoveWindow(HWND window, int32_t x, int32_t y, int32_t width, int32_t height, BOOL repaint);
GXAPI BOOL GetWindowRect(HWND window, RECT* rect);
// A point of the window's client area in screen coordinates: the window's
// place in its parent added up through every parent (a window's client
// area starts at its corner; windows have no frame in this build). 0 and
// the point unchanged for an unknown window or a null point.
GXAPI BOOL ClientToScreen(HWND window, POINT* point);
// Asks for a repaint of part of the window (null: all of it), traced as
// "invalidate l,t,r,b". The part is added to the window's update area
// (clipped to its client rectangle) and to the update areas of the shown
// children it covers.
GXAPI BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
// Scrolls the part `rect` of the client area (null: all of it) by dx, dy,
// within `clip` (null: the client area). Windows here keep no image of
// their own, so nothing is copied: the part within the clip is added to
// the update area with erasing and painted afresh on the next pass, traced
// as "scroll dx,dy". Child windows stay where they are. 0 for an unknown
// window.
GXAPI BOOL ScrollWindow(HWND window, int32_t dx, int32_t dy, const RECT* rect, const RECT* clip);

// The paint pass. UpdateWindow paints the window when its update area is
// not empty (WM_PAINT) and then its shown children, each the same way. A
// WM_PAINT handler takes its context with BeginPaint, which sends
// WM_ERASEBKGND (wParam the context) when an erase was asked for, answers
// the update area in rcPaint and empties it; EndPaint hands the context
// back. The context maps one logical unit to one pixel of the window's
// client area, clipped to the update area. Where it draws: into the
// context a test or tool gave the window tree (gxTestPaintInto in
// gxwin/gxtest.h), else nowhere (a window context without a surface).
// A window whose handler takes no context is validated after WM_PAINT.
struct GXDC;
struct PAINTSTRUCT {
  GXDC* hdc;
  BOOL fErase;  // the background is still to be erased (WM_ERASEBKGND answered 0)
  RECT rcPaint;
};
GXAPI BOOL UpdateWindow(HWND window);
GXAPI GXDC* BeginPaint(HWND window, PAINTSTRUCT* paint);
GXAPI BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
// The update area's bounds (empty and 0 when there is none; the area
// itself: gxGetUpdateRgn in gxwin/winregion.h).
GXAPI BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase);
GXAPI BOOL ValidateRect(HWND window, const RECT* rect);

// Extra slots of a window by index (not byte offsets).
GXAPI intptr_t gxGetWindowData(HWND window, int32_t slot);
GXAPI intptr_t gxSetWindowData(HWND window, int32_t slot, intptr_t value);  // previous value

// Window properties by name (compared without case): pointer-sized values.
GXAPI BOOL SetProp(HWND window, const char16_t* name, intptr_t value);
GXAPI intptr_t GetProp(HWND window, const char16_t* name);
GXAPI intptr_t RemoveProp(HWND window, const char16_t* name);

GXAPI LRESULT SendMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
GXAPI BOOL PostMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
GXAPI void PostQuitMessage(int32_t exitCode);
GXAPI LRESULT DefWindowProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
// Replaces a window's procedure and answers the one it had (null for an
// unknown window or a null procedure, which leaves the window as it was).
// The new procedure hands on what it does not answer by calling the old one.
GXAPI WNDPROC gxSetWindowProc(HWND window, WNDPROC proc);
// The frame's default procedure: WM_COMMAND goes to the record's frame
// command slot; WM_CLOSE runs the close query (asking the user) and, when
// every document may close, saves the state and ends the message loop.
GXAPI LRESULT gxDefFrameProc(HWND frame, uint32_t message, WPARAM wParam, LPARAM lParam);

// Menus from the menu resources (gxres "menu"): a tree of items, each a
// command with its text, a separator or a pop-up (a sub-menu). Positions
// count from 0.
struct GXMENUOBJ;
#define GX_MENU_POPUP 0xFFFFFFFFu
// A new menu from resource `id` (null module: the current one); null when
// there is none. Free it with DestroyMenu (its pop-ups go with it).
GXAPI GXMENUOBJ* gxLoadMenu(HINSTANCE module, uint32_t id);
GXAPI void DestroyMenu(GXMENUOBJ* menu);
// Items of a menu; -1 for none.
GXAPI int32_t GetMenuItemCount(GXMENUOBJ* menu);
// The command at a position: GX_MENU_POPUP for a pop-up or a position
// outside the menu, 0 for a separator.
GXAPI uint32_t GetMenuItemID(GXMENUOBJ* menu, int32_t position);
// The pop-up at a position, or null.
GXAPI GXMENUOBJ* GetSubMenu(GXMENUOBJ* menu, int32_t position);
// The text at a position into buffer (size units with the terminator);
// its length.
GXAPI int32_t gxGetMenuString(GXMENUOBJ* menu, int32_t position, char16_t* buffer, int32_t size);

// The current printer: the name made current, else the system default
// (copied into buffer, size units with the terminator; its length), empty
// when there is no printer at all. Setting null or an empty name goes back
// to the system default (gxwin/print.h has the printer family).
GXAPI int32_t gxGetCurrentPrinter(char16_t* buffer, int32_t size);
GXAPI BOOL gxSetCurrentPrinter(const char16_t* name);

// The wait cursor with a text id for the status strip (0: none); -1 ends
// it.
GXAPI void mnSetWaitCursor(int32_t textId);

// The keyboard focus: SetFocus sends WM_KILLFOCUS (wParam = the new owner)
// to the window that had it and WM_SETFOCUS (wParam = the old owner) to the
// new one, and answers the old owner; a window that is not one takes
// nothing (null is answered). GetFocus answers the owner, null for none.
GXAPI HWND SetFocus(HWND window);
GXAPI HWND GetFocus();
// Enabled state (WS_DISABLED clear). EnableWindow sends WM_ENABLE when the
// state changes and answers whether the window was disabled before.
#define WS_DISABLED 0x08000000u
GXAPI BOOL EnableWindow(HWND window, BOOL enable);
GXAPI BOOL IsWindowEnabled(HWND window);
// A private clipboard format by name (names compare without case): the
// same id, from 0xC000 up, for every registration of one name; 0 for an
// empty name.
GXAPI uint32_t gxRegisterClipboardFormat(const char16_t* name);
// The library's owner-drawn button "BCBUTTON", registered by this call
// (again harmlessly). A click (WM_LBUTTONUP on an enabled button) sends
// WM_COMMAND (low word the button's id, high word 5, lParam the button) to
// its parent. Messages: 1458 (wParam the theme control), 1250 (lParam the
// tip's string id), 1252 (the drop-down look), 1251 (the pressed look
// released), 1472 (lParam a RECT* the button may adjust: it keeps it),
// 1243 (a check box's tick: wParam non-zero ticked) and 1242 (the tick,
// answered 1 or 0); gxButtonInfo reads them back.
GXAPI BOOL gxRegisterButtonClass();
struct GXBUTTONINFO {
  intptr_t themeControl;
  int32_t tipId;
  int32_t dropDown;
  int32_t pressed;
};
GXAPI BOOL gxButtonInfo(HWND button, GXBUTTONINFO* info);

// Window timers deliver WM_TIMER (wParam = id) to the window.
GXAPI UINT_PTR SetTimer(HWND window, UINT_PTR id, uint32_t periodMs, void* reserved);
GXAPI BOOL KillTimer(HWND window, UINT_PTR id);
// A window timer that only refreshes what the window shows (a blinking
// mark): killed with KillTimer like any other, but a headless run whose
// only timers are of this kind has nothing left to wait for and ends.
GXAPI UINT_PTR gxSetDisplayTimer(HWND window, UINT_PTR id, uint32_t periodMs);
// Milliseconds from the clock seam.
GXAPI uint32_t GetTickCount();

// The idle procedure runs whenever no message and no due timer waits. There
// is one; installing it again is harmless. It removes itself (with
// gxClearIdleProc) when it has no more work.
typedef void (*GXIDLEPROC)();
GXAPI void gxSetIdleProc(GXIDLEPROC proc, intptr_t reserved);
GXAPI void gxClearIdleProc(GXIDLEPROC proc);

// Pumps the calling thread's messages. Mode 3: dispatches one pending
// message and returns 1, or returns 0 when none is pending. Mode 1: waits
// for one message and dispatches it (1), returns 0 when WM_QUIT was taken
// (it is posted again for the main loop) or when the wait would stall.
GXAPI int32_t gxDispatch(HWND window, int32_t mode, int32_t reserved, HWND dialog);
// 1 when a message waits in the calling thread's queue for gxDispatch (a
// quit request does not count: it is left for the main loop); 0 otherwise.
// The window names the frame whose messages are pumped; every window of
// the thread shares the one queue.
GXAPI BOOL gxCheckMessage(HWND window);
// 1 when user input waits for the frame's queue: a keyboard message
// (0x0100 to 0x0109) or a mouse message (0x0200 to 0x020E) anywhere in it.
// Paint requests, timers, posted commands and a quit request do not
// count, so that long interruptible painting stops for the user only.
GXAPI BOOL gxCheckKey(HWND frame);

// ---------------------------------------------------------------------------
// Settings store of the running application (its key is the record's
// application key; tests may open one with gxCfgOpen). A section or key may
// be a string id (GXMAKEINTRESOURCE), read from the current module.
GXAPI int32_t gxGetCfgInt(const char16_t* section, const char16_t* key, int32_t defValue);
// Copies the value (or the default) into buffer; returns its length.
GXAPI int32_t gxGetCfgString(const char16_t* section, const char16_t* key, const char16_t* defValue, char16_t* buffer,
                       int32_t size);
GXAPI BOOL gxWriteCfgInt(const char16_t* section, const char16_t* key, int32_t value);
// A null text removes the key.
GXAPI BOOL gxWriteCfgString(const char16_t* section, const char16_t* key, const char16_t* text);
// Opens the store of an application key (loading its file) and makes it
// current; gxCfgSave writes it when it changed; gxCfgClose drops it (saving
// first unless save is 0).
GXAPI BOOL gxCfgOpen(const char16_t* appKey);
GXAPI BOOL gxCfgSave();
GXAPI void gxCfgClose(BOOL save = 1);
// Copies the file of the current store (UTF-8 path, terminated) into the
// buffer and returns its length; 0 and an empty buffer when no store is
// open or the path does not fit.
GXAPI int32_t gxCfgFilePath(char* buffer, int32_t size);
// Parses the bytes of a settings file as the store reads them and, when
// rewritten is given, gives them back in the form the store writes. 1, or
// 0 when there is no memory for them.
GXAPI BOOL gxCfgParseText(const char* bytes, uint32_t size, std::string* rewritten);
// Hands every key of a section (a name or a string id) with its value to
// step(key, value, user), in the order the section keeps them (the order
// they were first written), until step answers 0. The store is locked
// while it runs: step must not call the settings functions. Answers the
// number of keys handed out (0 for no section or no store).
typedef int32_t (*GXCFGENUMPROC)(const char16_t* key, const char16_t* value, intptr_t user);
GXAPI int32_t gxEnumCfgSection(const char16_t* section, GXCFGENUMPROC step, intptr_t user);

// ---------------------------------------------------------------------------
// Resources by id. A null module means the current one (gxSetAppRes).
GXAPI void gxSetAppRes(HINSTANCE module);
GXAPI HINSTANCE gxGetAppRes();
// The library's own module.
GXAPI HINSTANCE gxSysRes();
// Copies string `id` into buffer (size in characters, terminator included)
// and returns its length; an empty text when the id is missing.
GXAPI int32_t gxLoadString(HINSTANCE module, uint32_t id, char16_t* buffer, int32_t size);
// The entries of string list `id` (kept for the run; do not free), or null.
GXAPI const char16_t* const* gxLoadStringArray(HINSTANCE module, uint32_t id, int32_t* count);
// The numbers of word list `id`, or null.
GXAPI const uint16_t* gxLoadWordArray(HINSTANCE module, uint32_t id, int32_t* count);

// ---------------------------------------------------------------------------
// Cursors. The headless library has no pointer to draw: a cursor is known
// by the module and resource id it was loaded from, and the library keeps
// which one is current so that callers (and tests) can ask for it.
struct GXCURSORSTR;
typedef const GXCURSORSTR* HCURSOR;
enum : uint32_t { GX_IDC_ARROW = 32512, GX_IDC_WAIT = 32514 };
// The cursor of resource `id` of a module (a null module: the system's
// cursors, GX_IDC_*); the same handle for every load of the same id. Null
// for id 0.
GXAPI HCURSOR gxLoadCursor(HINSTANCE module, uint32_t id);
// Makes the cursor current (null hides it); returns the previous one.
GXAPI HCURSOR gxSetCursor(HCURSOR cursor);
GXAPI HCURSOR gxGetCursor();
// The resource id a cursor was loaded from; 0 for null.
GXAPI uint32_t gxCursorId(HCURSOR cursor);

// The system caret: one per program, owned by a window. The library keeps
// the caret's owner, size, place, visibility and input-method composition
// height, and draws it over the owner's paint (gxwin/caret.h).
// gxCreateCaret replaces any caret (hidden until shown); gxShowCaret and
// gxHideCaretEx answer 0 when the window does not own the caret;
// gxDestroyCaret removes it (0 when there was none).
GXAPI BOOL gxCreateCaret(HWND window, int32_t width, int32_t height);
GXAPI BOOL gxSetCaretPos(int32_t x, int32_t y);
GXAPI BOOL gxShowCaret(HWND window);
GXAPI BOOL gxHideCaretEx(HWND window);
GXAPI BOOL gxDestroyCaret();
GXAPI void gxSetIMEHeight(HWND window, int32_t height);
// The mouse capture: the window that gets the mouse messages while a
// button is held (null none); setting it returns the previous owner.
GXAPI HWND gxSetCapture(HWND window);
GXAPI BOOL gxReleaseCapture();
GXAPI HWND gxGetCapture();
// The state of a key (GX_VK_*): bit 15 set while it is held. Headless runs
// have no keyboard: the held keys are those a caller (a scripted session)
// declared with gxSetKeyState.
enum : int32_t { GX_VK_SHIFT = 0x10, GX_VK_CONTROL = 0x11, GX_VK_MENU = 0x12 };
GXAPI int16_t gxGetKeyState(int32_t key);
GXAPI void gxSetKeyState(int32_t key, BOOL down);

// ---------------------------------------------------------------------------
// Message boxes and data-driven dialogs.

// Shows a message box; text and title are texts or string ids of the
// current module. Returns the answer (IDOK, IDCANCEL, IDYES, IDNO, ...):
// the scripted one; else on the desktop its user's, in the library's box
// window (gxwin/msgbox.h); else (headless) the style's default button.
GXAPI int32_t gxMessageBoxHelp(HWND owner, const char16_t* text, const char16_t* title, uint32_t style, uint32_t helpId);

// One item of a data-driven dialog.
struct GXCOLORLISTSTR;
struct GXGENDIALOGSTR {
  uint16_t kind;
  uint32_t flags;  // 0x100000 disabled, 0x200000 off, 0x4000000 changed, ...
  int32_t control;
  int32_t entryCount;
  int64_t value;
  int32_t lower;
  int32_t upper;
  int32_t entrySize;
  int32_t unitFormat;
  char16_t* text;
  int32_t textSize;
  const char16_t* const* entries;  // list entries
  void* pages;                     // page selectors
  GXCOLORLISTSTR* colorList;  // colour lists: the list record (dlgdraw.h)
};
#define GXDLG_CHANGED 0x4000000u

typedef LRESULT (*GXGENDLGPROC)(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);

// The items of dialog template `id` with the template's defaults, or null
// (count 0) when the module has no such template.
GXAPI GXGENDIALOGSTR* gxLoadDialogData(HINSTANCE module, uint32_t id, int32_t* count);
// Runs a modal dialog over the items; non-zero when confirmed (OK). The
// scripted step sets item values and ends with OK or Cancel; unscripted, the
// dialog is cancelled.
GXAPI int32_t gxGenDialogBox(HINSTANCE module, uint32_t id, HWND owner, GXGENDLGPROC proc, GXGENDIALOGSTR* items,
                       int32_t count, intptr_t state);
// Whether the next run of dialog `id` would be answered by the library on
// its own, with the dialog's default answer, because nobody is there to
// answer it (a headless run with no answer queued for that dialog). A
// caller that keeps a dialog open after a refused OK stops asking then.
GXAPI BOOL gxDialogAnsweredByDefault(uint32_t id);
GXAPI void gxFreeDialogData(GXGENDIALOGSTR* items, int32_t count);
// A modeless dialog over the items: its window, or null. It stays open
// while the program runs on; its procedure gets GXDLG_SHOWN as it opens,
// WM_COMMAND (the state in lParam) for its controls and GXDLG_CLOSING as it
// closes, which happens when control 1 or 2 is answered nonzero, on
// gxGenEndDialog, or when its window is destroyed; the caller frees the
// items after GXDLG_CLOSING. A step queued for the dialog's id in the
// script runs as it opens ("ok" and "cancel" press controls 1 and 2);
// gxTestDialogActions (gxwin/gxtest.h) acts on it later.
#define GXDLG_CLOSING 1139
#define GXDLG_SHOWN 1140
GXAPI HWND gxGenCreateDialog(HINSTANCE module, uint32_t id, HWND owner, GXGENDLGPROC proc, GXGENDIALOGSTR* items,
                             int32_t count, intptr_t state);
// Ends an open modeless dialog; 0 for a window that is none.
GXAPI BOOL gxGenEndDialog(HWND dialog, int32_t result);
GXAPI BOOL gxIsModelessDialog(HWND dialog);

// ---------------------------------------------------------------------------
// Undo store: a list of steps, newest first. A step is a kind, a data
// pointer and a callback that does the work; the store only keeps them.
//
// Callback commands: GX_UNDO_PERFORM carries the step out (nonzero on
// success), GX_UNDO_FREE frees the data, GX_UNDO_TEXT writes the step's menu
// text into buffer (size units with the terminator) and answers its length,
// GX_UNDO_BUSY answers nonzero while the step cannot be performed. The store
// is used by the thread that runs the message loop; callbacks may add and
// remove steps.
enum : int32_t { GX_UNDO_PERFORM = 0, GX_UNDO_FREE = 1, GX_UNDO_TEXT = 2, GX_UNDO_BUSY = 3 };
enum : int32_t { GX_UNDO_DEPTH = 64 };  // steps kept; older ones are freed

struct GXUNDOENTRY;
typedef int32_t (*GXUNDOPROC)(GXUNDOENTRY* entry, int32_t command, int32_t size, char16_t* buffer);
struct GXUNDOENTRY {
  int32_t kind;
  void* data;
  GXUNDOPROC callback;
  GXUNDOENTRY* next;  // the next older step
};

// Adds a step as the newest; nonzero on success, 0 without a callback or
// when no entry can be made (the data then still belongs to the caller).
// Beyond GX_UNDO_DEPTH steps the oldest is freed through its callback.
GXAPI int32_t gxSetUndo(int32_t kind, void* data, GXUNDOPROC callback);
// The newest step for null, else the step after entry (null at the end or
// for an entry not in the store).
GXAPI GXUNDOENTRY* gxGetNextUndo(GXUNDOENTRY* entry);
// Removes one step, or every step for null, calling each removed step's
// callback once with GX_UNDO_FREE. An entry not in the store is ignored.
GXAPI void gxClearUndo(GXUNDOENTRY* entry);
// Performs a step (the newest for null): 0 when there is none or it is busy.
// The step leaves the store before its callback runs and is not freed: the
// callback registers its data again, frees it or hands it on. Answers the
// callback's result.
GXAPI int32_t gxUndo(GXUNDOENTRY* entry);
// Menu text of the newest step into buffer (size units with the
// terminator); its length, 0 when there is no step (buffer then empty).
GXAPI int32_t gxGetUndoCommand(char16_t* buffer, int32_t size);

// ---------------------------------------------------------------------------
// Tree lists: items with a text, a pointer-sized data value (callers keep
// record addresses there), a 16-bit flag word and an icon id, kept as first
// child and next sibling links.
enum : uint16_t { GX_HLIST_HASCHILDREN = 4 };
struct GXHLISTITEM {
  char16_t* text;
  intptr_t data;
  uint16_t flags;
  int32_t icon;
  GXHLISTITEM* parent;
  GXHLISTITEM* firstChild;
  GXHLISTITEM* nextSibling;
};
struct GXHLIST;
struct GXPOOL;
typedef int32_t (*GXHLISTENUMPROC)(GXHLISTITEM* item, intptr_t user);

// An empty tree (flags are kept for the caller); null when it cannot be made.
GXAPI GXHLIST* gxInitHList(uint32_t flags);
// Adds an item under parent (null: at the top) at position among its
// siblings (-1 or beyond the end: last). indent is kept for drawing. Null
// for no tree, a parent of another tree or no memory.
GXAPI GXHLISTITEM* gxAddHListItem(GXHLIST* tree, GXHLISTITEM* parent, const char16_t* text, intptr_t data,
                            uint16_t flags, int32_t indent, int32_t icon, int32_t position);
// The first top-level item, or null.
GXAPI GXHLISTITEM* gxGetHListRoot(GXHLIST* tree);
// Visits every item depth-first, parents before children and siblings in
// order, calling step(item, user); stops when step answers 0. Mode 0 is the
// only order there is (other modes visit the same way). Answers 1 when
// every item was visited, 0 when step stopped or tree or step is null.
GXAPI int32_t gxEnumHList(GXHLIST* tree, GXHLISTENUMPROC step, int32_t mode, intptr_t user);
// Drops one reference to the tree; the last one frees the tree with its
// items, texts and memory pool. A null tree is ignored.
GXAPI void gxFreeHList(GXHLIST* tree);

// Item flag bits the library gives a meaning to (the others are the
// caller's): bit 0 shown opened, GX_HLIST_HASCHILDREN, and the mark that
// gxCleanHList removes.
enum : uint16_t { GX_HLIST_OPENED = 1, GX_HLIST_MARKED = 0x40 };
// gxFindHItemByName and gxGetHListItemByName: make a missing item.
enum : int32_t { GX_HLIST_MAKE = 1 };
// Icon of items made along a path.
enum : int32_t { GX_HLIST_FOLDER_ICON = 1130 };
// gxClonePartialHList filter: 0 leaves the item (with its children) out.
typedef int32_t (*GXHLISTFILTERPROC)(GXHLIST* tree, GXHLISTITEM* item, intptr_t user);

// Takes one more reference to the tree (a tree starts with one); answers
// the tree.
GXAPI GXHLIST* gxHListAddRef(GXHLIST* tree);
// The tree's own memory pool (made at first use, freed with the tree):
// callers allocate item payloads there so they go with the tree. Null for
// no tree or no memory.
GXAPI GXPOOL* gxHListPool(GXHLIST* tree);
// Removes an item of the tree with its children (their data is not freed).
// 0 when the item is not in the tree.
GXAPI int32_t gxDeleteHlistItem(GXHLIST* tree, GXHLISTITEM* item);
// A new tree with a copy of every item (text, data, flags, icon); the data
// values are shared, not copied. Null for no tree or no memory.
GXAPI GXHLIST* gxCloneHList(GXHLIST* tree);
// A new tree holding copies of first and its following siblings with their
// descendants as top-level items; an item for which filter answers 0 is
// left out with its children (no filter keeps every item). Null for no
// tree, a first item of another tree, or no memory; an empty tree when
// first is null.
GXAPI GXHLIST* gxClonePartialHList(GXHLIST* tree, GXHLISTITEM* first, GXHLISTFILTERPROC filter,
                                   intptr_t user);
// The first child of parent (null: the top level) named name ignoring case;
// with GX_HLIST_MAKE in flags it is added (last, no data, icon) when
// missing. Null when none is found or made.
GXAPI GXHLISTITEM* gxFindHItemByName(GXHLIST* tree, GXHLISTITEM* parent, const char16_t* name, int32_t flags,
                                     int32_t icon);
// The item at the end of a backslash-separated path of names from the top
// level (each found ignoring case); with GX_HLIST_MAKE the missing items
// are made along it. Empty components are skipped. Null when not found.
GXAPI GXHLISTITEM* gxGetHListItemByName(GXHLIST* tree, const char16_t* path, int32_t flags, int32_t icon);
// Sorts the siblings of every level by name: ignoring case, then by code
// unit; equal names keep their order.
GXAPI void gxSortHList(GXHLIST* tree);
// Removes every item marked GX_HLIST_MARKED with its children.
GXAPI void gxCleanHList(GXHLIST* tree);
// The number of items of the tree.
GXAPI int32_t gxCountHList(GXHLIST* tree);

// ---------------------------------------------------------------------------
// Themes. The library's default theme is a table of metrics and solid
// colours (ours). Theme controls are named (gxThemeAddControl: the same
// handle, from 1, for every call with one name; 0 for no name); a property
// query takes such a handle as its part and answers 1 with the table's
// value (the design bar's margins and button sizes, the board parts'
// "Position" margins), else 0 with the output cleared, and the caller's
// default applies. gxThemeDrawControl draws a control the table has a
// look for, by name, in a state over the rectangle and answers 1; for any
// other control it draws nothing and answers 0 (the caller draws its own).
// States: 1 normal, 2 hot, 3 pressed, 4 disabled, and named states
// (gxThemeAddState answers the number of the name, the same for every
// call with it; 0 for no name). The named states "Digit0" to "Digit9"
// draw that digit (control "Korvaline-DesignBar-Digits").
enum : int32_t { GX_THEME_NORMAL = 1, GX_THEME_HOT = 2, GX_THEME_PRESSED = 3, GX_THEME_DISABLED = 4 };
// The library's own control numbered 22: a glow drawn around a control.
#define GX_THEME_GLOW u"GX-Glow"
struct GXDC;
GXAPI intptr_t gxThemeAddControl(const char16_t* name);
GXAPI int32_t gxThemeAddState(const char16_t* name);
GXAPI int32_t gxThemeGetPropertySize(HWND window, GXDC* dc, int32_t part, int32_t state, const char16_t* name,
                               SIZE* size);
GXAPI int32_t gxThemeGetPropertyInt(HWND window, GXDC* dc, int32_t part, int32_t state, const char16_t* name,
                              int32_t* value);
GXAPI int32_t gxThemeGetPropertyRect(HWND window, GXDC* dc, int32_t part, int32_t state, const char16_t* name,
                               RECT* rect);
// The screen's system metrics in pixels at its resolution: SM_CYVTHUMB the
// height of a scroll bar's thumb (17 at 96 dpi); 0 for another index.
enum : int32_t { SM_CYVTHUMB = 9 };
GXAPI int32_t GetSystemMetrics(int32_t index);
GXAPI int32_t gxThemeDrawControl(HWND window, GXDC* dc, const char16_t* control, int32_t state, const RECT* rect);
