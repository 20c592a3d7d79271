// Test and headless-run API of the window library: the answer script, the
// trace and the pump (all ours).
#pragma once

#include "gxmemman/gxbase.h"

#include <string>
#include <vector>

#include "gxwin/gxwin.h"

// Adds a script step, one line in the GX_SCRIPT file syntax:
//   box 2629 -> 1          (message box whose text is string 2629; * = any)
//   dialog 2026: set 13 120; pick 11 1; ok
//   dialog 1055: text 0 /home/u/label.kvd; set 1 1; ok   (an item's text)
// Returns 0 for a line it cannot read.
GXAPI BOOL gxScriptAdd(const char* line);
// Reads steps from a file (blank lines and lines starting with '#' skipped);
// a file with a line that does not read queues nothing and gives 0 (each
// such line traced with why).
GXAPI BOOL gxScriptLoadFile(const char* path);
// Queues the steps of the file GX_SCRIPT names, once per process (later
// calls give the first answer). A file that cannot be read, or any line of
// it that does not read, is told on standard error (`GX_SCRIPT FILE: line
// N: "LINE": why`), nothing of it is queued and the answer is 0: the
// program stops before it does anything. 1 without GX_SCRIPT.
GXAPI BOOL gxScriptFromEnvironment();
// Acts on an open modeless dialog as its user would, in the step syntax
// after the colon ("set 3 2; press 1"); an ending "ok" or "cancel" presses
// control 1 or 2. 0 for a window that is no open modeless dialog or
// actions that do not read.
GXAPI BOOL gxTestDialogActions(HWND dialog, const char* actions);
GXAPI void gxScriptClear();
GXAPI size_t gxScriptPending();
// Unscripted boxes and dialogs answered with their default since the last
// clear (tests run strict by checking this stays 0).
GXAPI int32_t gxScriptUnscripted();

// Trace of slot calls, boxes and dialogs (see kvos/trace.h).
GXAPI void gxTraceCapture(bool on);
GXAPI std::vector<std::string> gxTraceLines();

// Runs everything pending on the calling thread, then one idle call.
GXAPI void gxPump();

// An MDI client of the library's own kind (the one gxInitDll makes) under
// parent (may be null) in rect (null: 1280 x 1024); it becomes
// mnhWndMDIClient. Destroy it with DestroyWindow.
GXAPI HWND gxTestCreateMdiClient(HWND parent, const RECT* rect);
// Opens sub-menu `position` of the frame's menu as a user would: the frame
// and then the active child of the MDI area (whose document the menu
// serves) are sent WM_INITMENUPOPUP with the sub-menu and its position,
// so the command state is worked out; the sub-menu is returned to be read
// (null when the frame has no menu or no such sub-menu).
GXAPI GXMENUOBJ* gxTestOpenMenu(int32_t position);
// The last pop-up menu opened with gxPopupMenu or gxPopupMenuExt (count:
// how many were opened since the start; the menu may be null when the
// caller had none; exclude: the rectangle the menu keeps clear of, empty
// for none).
struct GXTESTPOPUP {
  int32_t count;
  GXMENUOBJ* menu;
  int32_t x, y;
  HWND owner;
  uint32_t flags;
  RECT exclude;
};
GXAPI GXTESTPOPUP gxTestLastPopup();
// The tip as the library keeps it (gxPopupShow, gxPopupShowHelp): count is
// how many were shown with gxPopupShow since the start; shown is 0 once
// it is hidden (the other fields are then empty). textId is 0 for a tip
// shown with a caller's text.
struct GXTESTTIP {
  int32_t count;
  BOOL shown;
  HWND owner;
  uint32_t textId;
  std::u16string text;
  int32_t x, y;
  uint32_t flags;
};
GXAPI GXTESTTIP gxTestTip();
// The window the tip shown by gxPopupShow is drawn in (null while none
// shows): a pop-up window with the text in the information colours.
GXAPI HWND gxTestTipWindow();

// The framing of a hand-over from a second start, as the channel carries
// it: the item count (at most 256), then per item its length in UTF-16
// units (at most 32,767) and the units, little-endian. Encoding keeps the
// first 256 items and cuts longer items. Decoding answers 1 with the items
// and the bytes the message took (`used`), or 0 (no items) when the bytes
// break the frame or end early.
GXAPI std::string gxHandOverEncode(const std::vector<std::u16string>& items);
GXAPI BOOL gxHandOverDecode(const void* data, size_t size, std::vector<std::u16string>* items, size_t* used);

// The wait cursor's state: 0 off, else the text id it was set with (1 for
// none).
GXAPI int32_t gxTestWaitCursor();
// The caret as the library keeps it: exists, owner, rectangle, shown and
// the composition height (0 when none was set).
struct GXTESTCARET {
  BOOL exists;
  HWND owner;
  int32_t x, y, width, height;
  BOOL shown;
  int32_t imeHeight;
};
GXAPI GXTESTCARET gxTestCaret();

// Paints a window tree as the screen would show it: the whole of `root`
// is invalidated and updated with `dc` standing for root's client area
// (pixel (0,0) of dc is the client's top left corner; the caller sizes it,
// e.g. gxGetDIBDC). Each window of the tree draws where it lies.
struct GXDC;
GXAPI void gxTestPaintInto(HWND root, GXDC* dc);
// The theme draws its controls (on, the default) or draws none and lets
// every caller draw its own fallback (off), as without a visual theme.
GXAPI void gxTestThemeDrawing(BOOL on);
// The theme gives property `property` of control `control` (an integer in
// a; a size a, b; a rectangle a, b, c, d) as if its table had it, before the
// table's own; null names take every such metric back.
GXAPI void gxTestThemeMetric(const char16_t* control, const char16_t* property, int32_t a, int32_t b, int32_t c,
                             int32_t d);
