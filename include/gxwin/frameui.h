// The frame's user interface as the active document sets it: the menu with
// its window menu, the accelerator table and the help topic. Nothing is
// shown in this build; the state is kept for the frame, callers and tests.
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
// The accelerator table the frame translates keys with (null: none).
GXAPI void mnSetAccel(GXACCEL* accel);
GXAPI GXACCEL* mnGetAccel();
// The status strip the frame shows (null: none); it becomes the current
// status strip (mnhCurStatusStrip) that status texts are sent to. A strip
// that is not a window counts as none.
GXAPI void mnShowStatusStrip(HWND strip);
// Dialogs may draw with the visual theme (kept; this build draws none).
GXAPI void gxDialogAllowThemes(int32_t allow);
GXAPI int32_t gxDialogThemesAllowed();
// The accelerator table `id` of the module. The library has no accelerator
// resources yet: every table it gives is empty (translates no key), and
// null means only that memory ran out. gxFreeAccelerators frees one.
GXAPI GXACCEL* gxLoadAccelerators(HINSTANCE module, uint32_t id);
GXAPI void gxFreeAccelerators(GXACCEL* accel);
GXAPI int32_t gxAcceleratorCount(const GXACCEL* accel);
// The number of paper types of a printer (its name); 0 when the printer is
// not known (gxwin/print.h has the printer family).
GXAPI int32_t gxGetPrinterPaperCount(const char16_t* printer);
// The topic help opens at; answers the previous one. 0 until one is set.
GXAPI int32_t gxSetHelpTopic(int32_t topic);
GXAPI int32_t gxGetHelpTopic();
