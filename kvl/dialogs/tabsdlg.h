// The Tabs dialog (template 2007): the tab stops of the selected
// paragraphs edited as one list plus the positions to clear from each
// paragraph's own list, merged into the paragraphs when applied.
#pragma once

#include <cstdint>

#include "doc/fmtservices.h"
#include "gxwin/gxwin.h"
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

// The Paragraph dialog's tab page: the Tabs dialog's five items (TDI_*
// counted from `items`) and its four buttons (TDC_*) inside another
// dialog, editing a copy of list (null: no stops, default distance mixed)
// with the cleared positions `cleared` (copied; null for none), positions
// bounded to -lower .. upper - lower. Filling again (another style loaded)
// replaces what the page held; the page is made on the first fill (null
// when memory runs out, the page given otherwise left as it was).
struct DLGTABPAGESTR;
DLGTABPAGESTR* dlgFillParaTabPage(DLGTABPAGESTR* page, GXGENDIALOGSTR* items, HWND owner, const TABLISTSTR* list,
                                  const int32_t* cleared, int32_t upper, int32_t lower);
// A button (TDC_*) or a changed item (TDI_*) of the page: 1 when it was
// one of the page's.
int32_t dlgParaTabPageCommand(DLGTABPAGESTR* page, int32_t control);
int32_t dlgParaTabPageChanged(DLGTABPAGESTR* page, int32_t item);
// 1 when a button of the page was pressed or one of its items changed
// since it was last filled.
int32_t dlgParaTabPageTouched(const DLGTABPAGESTR* page);
// The dialog's OK: a stop typed but not set is set without asking, and
// the default distance checked; 0 when a value is refused (its message
// shown; nothing changed), else 1.
int32_t dlgCheckParaTabPage(DLGTABPAGESTR* page);
// The page read back: the default distance into the edited list, a copy
// of which replaces *list (freed with dlgFreeTabList), and the cleared
// positions replacing *cleared (std::malloc). 0 when there is no page or
// memory runs out (both left as they were).
int32_t dlgReadParaTabPage(DLGTABPAGESTR* page, TABLISTSTR** list, int32_t** cleared);
void dlgFreeParaTabPage(DLGTABPAGESTR* page);
