// The window library's wizard: a frame that shows one page at a time, each
// page a data-driven dialog of its own template with its own procedure,
// and asks the wizard's procedure where Next and Back lead.
//
// A page's procedure hears GXWIZ_PREPARE before the page shows (wParam the
// item count, lParam the items), GXWIZ_SHOW as it shows (lParam the
// items), then the page's dialog messages. The wizard's procedure hears
// GXWIZ_MAYLEAVE when the user leaves a page (wParam the page record;
// lParam -1 for Back, 1 for Next; 0 keeps the page) and then GXWIZ_NEXT or
// GXWIZ_BACK (wParam the page record, lParam the navigation record, filled
// with the page after or before in the table, or with finish after the
// last page), which it may change: a page of its own id keeps the page.
//
// Headless, each showing of a page is one run of its template's dialog:
// OK is Next (Finish on the last page), `press 3` (the page's Back button)
// then OK is Back, and Cancel cancels the wizard. A page that stays is
// shown again, as a new run.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

enum : uint32_t {
  GXWIZ_PREPARE = 1255,
  GXWIZ_SHOW = 1256,
  GXWIZ_NEXT = 1294,
  GXWIZ_BACK = 1295,
  GXWIZ_MAYLEAVE = 1296,
};
// The Back button of every page.
enum : int32_t { GXWIZ_BACK_BUTTON = 3 };
// At most this many pages, and this many showings before a wizard that
// never ends is taken as cancelled.
enum : int32_t { GXWIZ_MAX_PAGES = 32, GXWIZ_MAX_SHOWINGS = 1024 };

struct GXWIZARDPAGE {
  uint32_t id;       // the page's dialog template
  int32_t index;     // its place in the table
  GXGENDLGPROC proc;  // its procedure (may be null)
};
// Where the wizard goes from a page: the page of that template, or the
// end when finish is set.
struct GXWIZARDNAV {
  uint32_t page;
  int32_t finish;
};
typedef LRESULT (*GXWIZARDPROC)(HWND wizard, uint32_t message, WPARAM wParam, LPARAM lParam);

// Runs the wizard `id` (the frame's data in module) over the pages from
// the first: 1 when it finished, 0 when it was cancelled, -1 when it could
// not start or a page could not be shown.
GXAPI int32_t gxWizard(HINSTANCE module, uint32_t id, HWND owner, const GXWIZARDPAGE* pages, int32_t count,
                       GXWIZARDPROC proc);
