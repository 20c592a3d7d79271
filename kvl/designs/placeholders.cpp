// Stand-ins for the parts of the adaptive designs not built yet (the board
// view); listed in
// docs/placeholders.md. Each answers failure or does nothing.
#include "designs/designs.h"
#include "designs/docservices.h"
#include "text/layout.h"

int32_t mfSetCurrentCell(LAYOUTSETSTR*, VIEWSTR*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                         int32_t, int32_t) {
  return 0;
}

void mfToggleSheetView(DOCUMENTSTR*, VIEWSTR*, HDC, int32_t) {}

void mfSetZoom(DOCUMENTSTR*, VIEWSTR*, HDC, int32_t) {}

void mfSetScrollLimits(LAYOUTSETSTR*, VIEWSTR*, int32_t, int32_t) {}

// Zooming to a dragged area waits for the zoom itself (mfSetZoom): the view
// keeps its zoom.
void mfZoomToRect(DOCUMENTSTR*, VIEWSTR*) {}

// The board follows the changed layout set; scrolling the sheet view to
// the current design waits for the board geometry's scroll limits.
void mfScrollToDesign(LAYOUTSETSTR*, DOCUMENTSTR*, VIEWSTR* view) { winRefreshBoard(view); }

