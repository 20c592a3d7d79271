// The frame's user interface as the active document sets it: the menu with
// its window menu, the accelerator table and the help topic. Nothing is
// shown in this build; the state is kept for the frame, callers and tests.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"

struct GXMENUOBJ;
struct GXACCEL;

// The frame's menu and the menu that lists the open windows (either null:
// none). flags are kept for the frame.
GXAPI void mnSetMenu(GXMENUOBJ* menu, GXMENUOBJ* windowMenu, int32_t flags);
// The frame's menu; its window menu in *windowMenu when that is not null.
GXAPI GXMENUOBJ* mnGetMenu(GXMENUOBJ** windowMenu);
// The accelerator table the frame translates keys with (null: none).
GXAPI void mnSetAccel(GXACCEL* accel);
GXAPI GXACCEL* mnGetAccel();
// The topic help opens at; answers the previous one. 0 until one is set.
GXAPI int32_t gxSetHelpTopic(int32_t topic);
GXAPI int32_t gxGetHelpTopic();
