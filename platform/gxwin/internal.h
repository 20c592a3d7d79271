// Shared internals of the window library (not installed).
#pragma once

#include <string>
#include <string_view>

#include "gxwin/gxwin.h"

struct GXHTMLDOCUMENT;
struct GXDC;

namespace gxw {

// Pixels of a GX_SCREEN_DPI screen as device pixels at the screen's scale
// (gxGetScreenScale): the library's metrics are given for the former.
int32_t Scaled(int32_t pixels);
// A metric of the library's given in such pixels, read as device pixels.
struct ScaledPixels {
  int32_t pixels;
  operator int32_t() const { return Scaled(pixels); }
};

// Case-insensitive compare of names (ASCII letters fold).
bool SameName(std::u16string_view a, std::u16string_view b);
std::u16string FoldName(std::u16string_view s);
// The folded form of a name, in a buffer of the caller's while it fits
// (names are short): lookups by name need no allocation.
class FoldedName {
 public:
  explicit FoldedName(std::u16string_view s);
  std::u16string_view view() const { return long_.empty() ? std::u16string_view(short_, size_) : long_; }

 private:
  static constexpr size_t kShort = 64;
  char16_t short_[kShort];
  size_t size_ = 0;
  std::u16string long_;
};

// Resolves a text argument that may be a string id (of the current module).
std::u16string TextArg(const char16_t* textOrId);
std::u16string LoadStr(HINSTANCE module, uint32_t id);

// Writes one trace line when tracing is on.
void TraceLine(const std::string& line);

// Copies text into a caller buffer of `size` characters (terminated; cut to
// fit). Returns the number of characters copied.
int32_t CopyOut(std::u16string_view text, char16_t* buffer, int32_t size);

// Makes sure the dispatcher of the message queues points at the window
// model (called by every entry that creates windows or pumps).
void EnsureDispatcher();

// Gives a window another control id (the MDI client renumbers its
// children).
void SetWindowId(HWND window, intptr_t id);

// A dialog's items are freed: the focus kept with them goes too.
void ForgetDlgFocus(const GXGENDIALOGSTR* items);
// ... and so do the tips of its controls.
void ForgetDlgTips(const GXGENDIALOGSTR* items);
// The looks of list entries kept with a dialog's items go with them.
void ForgetDlgEntryLooks(const GXGENDIALOGSTR* items, int32_t count);
// The drive browsers kept with a dialog's items (gxwin/drivebrowse.h)
// go with them.
void ForgetDriveBrowsers(const GXGENDIALOGSTR* items, int32_t count);
// A scripted act ("text", "set" or "pick") on an item that is a drive
// browser: false when the item is none (the act is then the item's own);
// changed tells whether the browser changed.
bool DriveBrowserAction(GXGENDIALOGSTR* item, const std::string& verb, int64_t value, const std::string& text,
                        bool* changed);
// Tips and a control's own rectangle for gxSendGenDlgItemMessage (a
// list's rectangle messages are its open list's, gxwin/dlgwindow.h).
LRESULT DlgTipItemMessage(HWND dialog, int32_t control, uint32_t message, WPARAM wParam, LPARAM lParam);
// The trace line of the mouse resting on a control of a running dialog:
// the control's tip shows at once, or it has none.
std::string DlgTipShown(uint32_t dialog, const GXGENDIALOGSTR* items, int32_t control);
// The items and id of the running data-driven dialog a handle names (a
// modeless dialog's window, or the null handle of the innermost modal one
// once its items are shown); false for none.
bool RunningDialogItems(HWND dialog, GXGENDIALOGSTR** items, int32_t* count, uint32_t* id);

// A running data-driven dialog by the handle its procedure hears (the
// null handle: the innermost modal one); window is a modeless dialog's.
struct RunningDialog {
  uint32_t id;
  GXGENDLGPROC proc;
  GXGENDIALOGSTR* items;
  int32_t count;
  intptr_t state;
  HWND window;
};
bool FindRunningDialog(HWND dialog, RunningDialog* out);
// Whether the innermost modal dialog was ended by its procedure
// (gxGenEndDialog), with the result it was given.
bool InnermostModalEnded(int32_t* result);
// The file dialog's window for a data-driven dialog whose items are a file
// dialog's extension (an item of control GX_FILEDLG_AREA): false when the
// items are none (filedlg.cpp). Ends a running file dialog window on
// gxGenEndDialog: false when the window is none.
bool RunFileDialogItems(HINSTANCE module, uint32_t id, HWND owner, GXGENDLGPROC proc, GXGENDIALOGSTR* items,
                        int32_t count, intptr_t state, int32_t* result);
bool EndFileDialogWindow(HWND dialog, int32_t result);
// The dialog window kept with a dialog's items (gxwin/dlgwindow.h): a
// dialog opening over them starts at its first size with nothing posted;
// whether its procedure asked for WM_INITDIALOG; the next command it
// posted itself, taken from its queue; the items are freed.
void DialogWindowOpens(const GXGENDIALOGSTR* items);
bool DialogWantsInit(const GXGENDIALOGSTR* items);
bool TakePostedCommand(const GXGENDIALOGSTR* items, WPARAM* command);
void ForgetDialogWindow(const GXGENDIALOGSTR* items);
// Gives a running dialog's window this rectangle (its place and size); the
// caller checked the size. False for a handle that names no running dialog.
bool SetDialogWindowRect(HWND dialog, const RECT& rect);

// A window being destroyed takes the tip it showed with it.
void ForgetTipOwner(HWND window);
// The pop-up help's tip as a window of its own (tooltip.cpp): shown with
// its text at a screen point as gxPopupShow's flags place it (replacing
// the one shown), or gone; the window while one shows.
void ShowTipWindow(const std::u16string& text, int32_t x, int32_t y, uint32_t flags);
void HideTipWindow();
HWND TipWindow();
// The face the menus and tips draw in: the tests' face when one was set
// (gxTestMenuFace), else the desktop's sans face (gxGetUIFace).
std::u16string UiFace();
// A window is being destroyed: as the clipboard's owner it renders what it
// announced (WM_RENDERALLFORMATS) and stops owning it.
void ClipboardWindowGone(HWND window);

// The style bits a window was created with (0 for an unknown window).
uint32_t WindowStyle(HWND window);

// Moves windows and shows or hides them in one step: each as MoveWindow
// and then ShowWindow with `show` would (show < 0 leaves it as it is).
// Unknown windows are passed over.
struct Placement {
  HWND window;
  RECT rect;
  int32_t show;
};
void PlaceWindows(const Placement* items, size_t count);

// The parts the library draws and runs itself around and over a window's
// client area (ownparts.cpp). OwnPartsInsets: how far the client area
// stands in from each edge of the window's rectangle for a window of the
// style (its client origin stays the window's top left corner).
// DrawOwnParts: draws them after the window's paint, the window's top left
// corner at 0,0 of dc; the caret, inverted over what lies there, only
// inside `painted` (device pixels of dc: what the window's paint covered;
// null: everywhere). OwnPartsMessage: the default procedure's messages for
// them (the hit test, presses, the wheel); true when taken, with the result.
RECT OwnPartsInsets(uint32_t style);
void DrawOwnParts(HWND window, GXDC* dc, struct GXRGNOBJ* painted = nullptr);
bool OwnPartsMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result);
// A timer of the parts on the calling thread (a hidden window's display
// timer, so it never keeps a headless run going): proc runs every periodMs
// until stopped; starting an id again restarts it with the new period.
typedef void (*PartsTimerProc)();
bool StartPartsTimer(uint32_t id, uint32_t periodMs, PartsTimerProc proc);
void StopPartsTimer(uint32_t id);

// The module a cursor was loaded from (null for the standard ones), and
// the display's hook told that the cursor to show may have changed.
HINSTANCE CursorModule(HCURSOR cursor);
void CursorShownChanged();

// The frames of MDI children (mdiframe.cpp): the MDI client's mouse
// messages on them (true when taken, with the result); the default MDI
// child procedure's SC_MINIMIZE, SC_MAXIMIZE and SC_RESTORE (true when
// done); the client
// resized by the frame's layout.
bool MdiClientMessage(HWND client, uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result);
bool MdiChildSysCommand(HWND child, uint32_t command);
void MdiClientSized(HWND client);
// The buttons of the MDI client's active child while it is maximised (it
// shows no frame of its own): minimise (WM_MINIMIZEBOX), restore
// (WS_MAXIMIZEBOX) and close (WS_SYSMENU), from the right end of the
// frame's menu bar of the given size. `child` is none when no active child
// is maximised; a button it has not is an empty rectangle.
struct MaximizedButtons {
  HWND child;
  RECT minimize{}, restore{}, close{};
};
MaximizedButtons MaximizedChildButtons(int32_t barWidth, int32_t barHeight);
// The button there (HTMINBUTTON, HTMAXBUTTON for restore, HTCLOSE), or 0.
int32_t MaximizedButtonAt(const MaximizedButtons& b, int32_t x, int32_t y);
// Draws them, the one held (a hit code, or 0) pressed.
void DrawMaximizedButtons(GXDC* dc, const MaximizedButtons& b, int32_t held);
// The system command of a button's hit code.
uint32_t MaximizedButtonCommand(int32_t hit);

// Loads GX_SCRIPT once per process.
void EnsureScriptFromEnv();

// The record of the running gxInitDll (or null).
GXAPPDATA* CurrentAppData();

// Single instance. InstanceHandOver: 1 when a running application of the
// key took the items (this start ends), -1 when one holds the lock but did
// not take them (this start ends too, without running), else 0 (this start
// runs: it holds the lock, or there is no private channel folder). InstanceListen starts taking hand-overs for the frame;
// InstanceStop ends that and releases the lock.
int32_t InstanceHandOver(const char16_t* appKey, char16_t** items);
void InstanceListen(HWND frame);
// InstanceStopListening takes no more hand-overs (once the run is ending) but keeps the lock, so a second start
// neither hands items to a run that will not open them nor runs beside it.
void InstanceStopListening();
void InstanceStop();

// The browser control whose page a document stands for, while that page
// is still the one shown; none otherwise.
HWND DocumentBrowser(GXHTMLDOCUMENT* document);

}  // namespace gxw
