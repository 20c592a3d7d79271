// The recent-files part of a menu: one command per file the application
// frame remembers, numbered, after a separator.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

// The commands of the entries, in list order.
inline constexpr uint32_t kWinRecentCommands[10] = {357, 358, 359, 360, 361, 4030, 4031, 4032, 4033, 4034};

// The recent-files list the application frame keeps, newest first: entry
// n's path (and kind), or null past the end. Installed by the frame at
// start; unset, the list is empty.
inline const char16_t* (*winRecentFileHook)(int32_t n, int32_t* kind) = nullptr;

// When the list is not empty: the entry commands already in the menu are
// deleted (a separator put in first when there were none), then one item
// per entry, "&1 name" for the first (the path's file name). They go above
// the Exit item at `position` (the place the menu preparation passes for
// command 355), or at the end of a menu without Exit there.
void winFillRecentMenu(GXMENUOBJ* menu, int32_t position);
