// The zoom dialog: a service of the document windows that the adaptive
// designs' zoom calls for a zoom request 0 (the user is asked). A seam like
// those of doc/services.h, kept apart from their table: the document
// windows set it at start-up (winInstallDocServices); unset, the request is
// answered as cancelled.
#pragma once

#include <cstdint>

struct LAYOUTSETSTR;
struct VIEWSTR;

// Asks the user for the view's zoom and applies the choice: 1, or 0 when
// cancelled.
inline int32_t (*winZoomDialogHook)(LAYOUTSETSTR* set, int32_t page, VIEWSTR* view) = nullptr;
inline int32_t winAskZoom(LAYOUTSETSTR* set, int32_t page, VIEWSTR* view) {
  return winZoomDialogHook ? winZoomDialogHook(set, page, view) : 0;
}
