// The design views' idle work besides layout: the typing-mode field of the
// status strip and the repeat of a resting drag.
#pragma once

#include <cstdint>

struct VIEWSTR;

// The status strip's item that shows the typing mode.
enum : int32_t { WIN_STATUS_TYPING_MODE = 21078 };
// Marks the typing-mode field for a refresh and installs the idle
// procedure (after the Insert key).
void winScheduleIdleUpdate2();
// The typing-mode field of the active view: "OVR" or "INS" as the
// overwrite mode stands, sent when forced or when it shows the other mode;
// the refresh mark is cleared. Nothing for a view that is not active.
void winUpdateInsOvr(VIEWSTR* view, int32_t force);
// Whether the typing-mode field waits for the idle procedure.
int32_t winInsOvrPending();
