// The frame's user interface as the active document sets it: the menu with
// its window menu, the accelerator table, the help topic and the strips;
// the default behaviour of MDI children; the theme a window takes from
// another and sizes scaled to the screen. Nothing is shown in this build;
// the state is kept for the frame, callers and tests.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "win32/wintypes.h"

struct GXMENUOBJ;
struct GXACCEL;

// The frame's menu and the menu that lists the open windows (either null:
// none). flags are kept for the frame.
GXAPI void mnSetMenu(GXMENUOBJ* menu, GXMENUOBJ* windowMenu, int32_t flags);
// Moves a window below its siblings (the bottom of the z-order) without
// activating, moving or sizing it (an MDI child that gives way to the
// child coming forward).
GXAPI BOOL gxSendWindowToBottom(HWND window);
// The frame's menu; its window menu in *windowMenu when that is not null.
GXAPI GXMENUOBJ* mnGetMenu(GXMENUOBJ** windowMenu);
// A pop-up menu at a screen point for its owner (flags: GX_POPUP_*), used
// with the mouse and the keys until a command is chosen or it is closed
// (gxMenuTrackPopup in gxwin/menubar.h). The owner is sent
// WM_INITMENUPOPUP for it first, as before any menu opens. A command
// chosen is answered with GX_POPUP_RETURNCMD, else WM_COMMAND with it is
// posted to the owner (answer 1); nothing chosen answers 0. A choice
// queued with gxChoosePopupCommand is the answer without a menu shown:
// the item is clicked when the menu holds it enabled. Headless with no
// input waiting nothing is shown and nothing picked (0); input waiting
// (keys, clicks) is taken by the menu. The last pop-up opened is kept for
// tests (gxTestLastPopup in gxwin/gxtest.h).
enum : uint32_t { GX_POPUP_RIGHTBUTTON = 0x0002, GX_POPUP_RETURNCMD = 0x0100 };
GXAPI uint32_t gxPopupMenu(GXMENUOBJ* menu, int32_t x, int32_t y, HWND owner, uint32_t flags);
// The item of `command` is the one the next pop-up menu opened chooses (as
// the user's click on it); 0 none. The choice goes with that menu whether
// it held the item or not.
GXAPI void gxChoosePopupCommand(uint32_t command);
// What became of the choice queued last: none queued (or 0), still waiting
// for a pop-up menu, clicked by the menu that took it, or dropped by it
// because that menu did not hold the item enabled (it closed as with
// Escape).
enum : int32_t {
  GX_POPUP_CHOICE_NONE = 0,
  GX_POPUP_CHOICE_WAITING = 1,
  GX_POPUP_CHOICE_TAKEN = 2,
  GX_POPUP_CHOICE_DROPPED = 3
};
GXAPI int32_t gxPopupChoiceState();
// Sub-menu `index` of a set of pop-up menus at a screen point for its
// owner, kept clear of a screen rectangle (the control it drops from; null
// none); flags as the system's pop-up flags (0x100 answers the chosen
// command, 0x8 puts the menu's right edge at x). The chosen command, 0 for
// none; otherwise as gxPopupMenu (a queued choice included).
GXAPI uint32_t gxPopupMenuExt(HWND owner, int32_t x, int32_t y, const RECT* exclude, GXMENUOBJ* menus,
                              uint32_t flags, int32_t index);
// Menu help. An item's help text is the application's string whose id is
// the item's command; the status strip shows help texts in its part 1
// (GX_STATUS_HELP_PART, set with the strips' text message). gxShowMenuHelp
// shows the help of `item` selected in a menu with `flags` (MF_* bits of
// WM_MENUSELECT's high word): a pop-up, a separator, the menu closing
// (0xFFFF) or an item without a string clears the help text. 1 when a text
// was shown, 0 when cleared; without a status strip nothing is sent.
enum : int32_t { GX_STATUS_HELP_PART = 1 };
GXAPI int32_t gxShowMenuHelp(uint32_t item, uint32_t flags, GXMENUOBJ* menu);
// What the frame makes of a menu selection a window reports: the item's
// command (0 for a pop-up), the pop-up's sub-menu (null for an item) and
// the flags (-1: the menu closed). The help text follows the selection
// (gxShowMenuHelp); the selection is kept for callers and tests. The
// frame's default procedure makes this of the WM_MENUSELECT its menus
// send it (the bar's and the pop-up menus it owns).
GXAPI void mnOnMenuSelect(uint32_t item, GXMENUOBJ* popup, int32_t flags);
struct GXMENUSELECT {
  int32_t count;       // selections reported so far
  uint32_t item;
  GXMENUOBJ* popup;
  int32_t flags;
};
GXAPI GXMENUSELECT mnLastMenuSelect();
// Pop-up help: one tip at a time, shown for an owner window with a text
// (at most 255 units kept). gxPopupHide hides it; 1 when one was shown.
GXAPI void gxPopupShowHelp(HWND owner, const char16_t* text);
GXAPI int32_t gxPopupHide();
// A tip whose text is the application's string `textId`, at a screen
// point: flags GX_TIP_CENTRED puts the point at the tip's horizontal middle
// (else its left edge), GX_TIP_ABOVE its bottom edge (else its top edge).
// It replaces any tip shown; gxPopupHide hides it. Headless the tip is
// kept for tests (gxTestTip in gxwin/gxtest.h).
enum : uint32_t { GX_TIP_CENTRED = 0x1, GX_TIP_ABOVE = 0x8 };
GXAPI void gxPopupShow(HWND owner, uint32_t textId, int32_t x, int32_t y, uint32_t flags);
// The tip's text while one is shown, else null.
GXAPI const char16_t* gxPopupHelpText();
// Pop-up help on (1, as the program starts) or off: while it is off no tip
// shows (gxPopupShow and gxPopupShowHelp show nothing). The frame's
// default procedure turns it over on the Popup Help command
// (GX_CMD_POPUP_HELP), which goes no further; gxPopupEnable sets it
// (ours), hiding a tip shown when it goes off.
enum : uint32_t { GX_CMD_POPUP_HELP = 383 };
GXAPI int32_t gxPopupIsEnabled();
GXAPI void gxPopupEnable(BOOL on);
// The frame's default procedure (gxDefFrameProc) also lays the frame out
// again on WM_SIZE and GX_MSG_FRAME_LAYOUT (mnSizeMDIRect: the control
// strips, then the MDI client in what they leave).
#define GX_MSG_FRAME_LAYOUT 1132
// The style bits of a window (0 for an unknown window); gxSetWindowStyleBits
// sets the bits of `mask` to those of `bits` and answers the style before
// (0 for an unknown window). Nothing is sent: the window reads its style
// when it needs it.
GXAPI uint32_t gxGetWindowStyle(HWND window);
GXAPI uint32_t gxSetWindowStyleBits(HWND window, uint32_t mask, uint32_t bits);
// The accelerator table the frame translates keys with (null: none).
GXAPI void mnSetAccel(GXACCEL* accel);
GXAPI GXACCEL* mnGetAccel();
// The status strip the frame shows (null: none); it becomes the current
// status strip (mnhCurStatusStrip) that status texts are sent to. A strip
// that is not a window counts as none. A control strip given is shown
// (while the user's switch below is on) and the one shown before hidden; the caller has the frame laid out again
// (GX_MSG_FRAME_LAYOUT), which places it: the strip
// runs along the bottom of the frame's client area, the whole width, its
// help part (GX_STATUS_HELP_PART) taking what its other parts leave, and
// the MDI area ends above it.
GXAPI void mnShowStatusStrip(HWND strip);
// The user's switch of the status strip (Show Status Strip, on at start):
// while it is off the current status strip stays hidden, its texts still
// kept. Switching shows or hides the current strip; the caller has the
// frame laid out again (GX_MSG_FRAME_LAYOUT).
GXAPI void mnSwitchStatusStrip(int32_t on);
GXAPI int32_t mnStatusStripSwitchedOn();
// The user's switch of the control strips (Show Control Strip): the
// designer shows its strips only while it is on. On at start.
GXAPI void mnSwitchCtrlStrip(int32_t on);
GXAPI int32_t mnCtrlStripSwitchedOn();
// Places the shown status strip along the bottom of `area` (the frame's
// client coordinates) and takes its height off the area's bottom; nothing
// without one. mnSizeMDIRect does this before the control strips.
GXAPI void mnPlaceStatusStrip(RECT* area);
// The smallest width the help part keeps when the frame is narrow.
enum : int32_t { GX_STATUS_HELP_MIN_WIDTH = 40 };
// The control strip and the speed-tool window the frame shows for the
// active document (null: none); kept like the status strip. A window that
// is not a window counts as none.
GXAPI void mnShowCtrlStrip(HWND strip);
GXAPI HWND mnGetCtrlStrip();
GXAPI void mnSetQuikWnd(HWND window);
GXAPI HWND mnGetQuikWnd();
// Dialogs may draw with the visual theme (kept; this build draws none).
GXAPI void gxDialogAllowThemes(int32_t allow);
GXAPI int32_t gxDialogThemesAllowed();
// The accelerator table `id` of the module (its resource of kind
// GXRES_ACCEL, gxwin/keys.h), or null when the module has none or memory
// ran out. gxFreeAccelerators frees one (the frame's own, installed with
// mnSetAccel, is taken out of the frame first).
GXAPI GXACCEL* gxLoadAccelerators(HINSTANCE module, uint32_t id);
GXAPI void gxFreeAccelerators(GXACCEL* accel);
GXAPI int32_t gxAcceleratorCount(const GXACCEL* accel);
// The number of paper types of a printer (its name); 0 when the printer is
// not known (gxwin/print.h has the printer family).
GXAPI int32_t gxGetPrinterPaperCount(const char16_t* printer);
// The topic help opens at; answers the previous one. 0 until one is set.
GXAPI int32_t gxSetHelpTopic(int32_t topic);
GXAPI int32_t gxGetHelpTopic();

// The default procedure of an MDI child: WM_CLOSE asks the MDI client to
// destroy the child (WM_MDIDESTROY) so that it keeps its children in
// order; the system commands close (WM_CLOSE to the child), minimise,
// maximise and restore it; everything else is DefWindowProc's. A window
// that is not a child of the MDI client is destroyed by WM_CLOSE.
#ifndef SC_MINIMIZE
#define SC_MINIMIZE 0xF020
#endif
#ifndef SC_MAXIMIZE
#define SC_MAXIMIZE 0xF030
#endif
GXAPI LRESULT gxDefMDIChildProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);

// A window takes its theme from another (the frame's for the windows the
// frame hosts): gxThemeSource answers the window whose theme applies, the
// window itself when it inherits none (or its source is gone). 0 for a
// missing window or a window inheriting from itself.
GXAPI BOOL gxThemeInheret(HWND window, HWND from, uint32_t flags);
GXAPI HWND gxThemeSource(HWND window);
// Pixels at 96 per inch scaled to the screen's resolution.
GXAPI int32_t gxDPIScale(int32_t pixels);
