// The Tabs dialog (template 2007): the tab stops of the selected
// paragraphs edited as one list plus the positions to clear from each
// paragraph's own list, merged into the paragraphs when applied.
#pragma once

#include <cstdint>

#include "doc/fmtservices.h"
#include "win32/wintypes.h"

struct VIEWSTR;

enum : uint32_t {
  DLG_TABS = 2007,
  MSG_TAB_RANGE = 2410,      // "Tab position must be between %s and %s"
  MSG_SET_PENDING_TAB = 2446,  // "Set changes to current tab stop?"
  STR_ALL_TABS = 2011,       // "All"
};
// Items: the position (a number with the stops' positions as its list),
// the cleared positions (a list), the kind and leader (choices counted
// from 1) and the default distance.
enum : int32_t { TDI_POSITION = 0, TDI_CLEARED = 1, TDI_KIND = 2, TDI_LEADER = 3, TDI_DISTANCE = 4, TDI_COUNT = 5 };
// Buttons.
enum : int32_t { TDC_SET = 20, TDC_CLEAR = 21, TDC_RESTORE = 22, TDC_CLEAR_ALL = 23 };
// Two stops this close (inclusive) are one stop to the dialog.
enum : int32_t { DLG_TAB_NEAR = 7 };

// The dialog on a copy of list (null: no stops, default distance mixed),
// with the cleared positions *cleared (a DLG_TABS_END-ended block of
// std::malloc, or null; replaced on OK). Positions must lie from -lower to
// upper - lower; the default distance up to upper. The edited list (the
// caller frees it with dlgFreeTabList), or null when cancelled, refused or
// out of memory (*cleared as it was).
TABLISTSTR* dlgTabs(HWND owner, VIEWSTR* view, const TABLISTSTR* list, int32_t** cleared, int32_t upper,
                    int32_t lower);
