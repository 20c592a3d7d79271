// The idle update of strips and menus: a service of the document windows
// that the store (a paragraph copied from another document) and the frame
// (the fonts changed, message 1287) call. A seam like those of
// doc/services.h, kept apart from their table: the document windows set
// it at start-up (winInstallDocServices); unset, it does nothing.
#pragma once

// Marks the strips' font boxes for a refill and installs the design views'
// idle procedure, which updates strips and menus.
inline void (*winScheduleIdleUpdateHook)() = nullptr;
inline void winScheduleIdleUpdate() {
  if (winScheduleIdleUpdateHook) winScheduleIdleUpdateHook();
}
