// The clipboard and dropped files of the desktop driver (gtkshare.cpp),
// and what they need of the driver (gtkdriver.cpp).
#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "gxwin/gxwin.h"

namespace gxw {

// Shares the clipboard with the desktop from the driver's start to its end
// (the end leaves what the program put with the desktop's clipboard
// manager, where there is one).
void StartSharing();
void StopSharing();
// Lets files be dropped on a top-level's drawing area.
void AcceptDrops(GtkWidget* area, HWND top);

// Runs f in the loop once the toolkit's dispatch is over (the driver's),
// so that no window procedure runs inside it.
void AfterDispatch(std::function<void()> f);

}  // namespace gxw
