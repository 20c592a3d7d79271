// Services the frame's commands and pages call in parts of the designer
// and of the window library that are not built yet. Each is defined with
// the least behaviour its caller needs in apppending.cpp and listed in
// docs/placeholders.md; its owner's definition replaces it.
#pragma once

#include <cstdint>

#include "doc/frameservices.h"
#include "gxwin/frameui.h"
#include "gxwin/gxwin.h"
#include "printing/measuring.h"

struct VIEWSTR;
struct OBJECTSTR;
struct LAYOUTSETSTR;

// Stocks and catalogues: the stock wizard (0: cancelled).
// stkStockWizard: a seam of doc/frameservices.h.
// Document windows: the online-connect preference question (0: declined).
// (The recent files of a menu are the document windows' own:
// windows/recentmenu.h. The
// announcements board, winShowAnnouncements, and the opening of an item a
// page hands over, winOpenContentItem, are the document windows' own:
// windows/doccommands.cpp.)
int32_t winOpenContentItem(VIEWSTR* view, LPARAM item);
int32_t winShowAnnouncements(HWND frame);
// Document windows: whether a picture may be retouched (0: no). (Whether
// an object is a plain picture: windows/framemode.h.)
int32_t winPictureEditable(OBJECTSTR* object);
// Whether the measuring context is the shared fallback comes from the
// measuring context itself (printing/measuring.h).
// Whether an album-art collage can be built.
int32_t artCollageAvailable(VIEWSTR* view);
// Adaptive designs: the design-tool buttons of the control strips enabled
// from a tool permission mask (0: no control strip exists to tell).
// mfEnableStripButtons: a seam of doc/frameservices.h.
// Window library: mail available (0: no). (Pop-up help: gxwin/frameui.h;
// help itself: gxwin/shellsvc.h.)
int32_t gxMailEnabled();
