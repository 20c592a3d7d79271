// The idle procedure of the design views: one piece of deferred work per
// call for the active view.
#include "windows/docservices.h"
#include "canvas/objselect.h"
#include "canvas/tablemouse.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxwin/gxwin.h"
#include "text/fmtstrip.h"
#include "text/layout.h"
#include "text/textedit.h"
#include "windows/docrec.h"
#include "windows/pagewin.h"
#include "windows/stripboxes.h"

namespace {
bool g_fontBoxesStale = false;
}  // namespace

void win::IdleProc() {
  // The active view: the one marked active, else the first of all views.
  VIEWSTR* view = winFirstView();
  for (VIEWSTR* v = view; v; v = v->next)
    if (v->active) {
      view = v;
      break;
    }
  // The strips and the ruler follow the selection of the active view.
  if (view && view->active && view->document) {
    if (g_fontBoxesStale) {
      // The boxes are filled again and every control shown anew.
      txtRefreshInsertionFormat(view);
      winRefreshFontBoxes(view->document, view);
      view->textValues[TXTV_STRIP_PENDING] = 0;
      winSyncToolState(view);
    }
    // The selected text must be laid out first: a refresh while its layout
    // is pending finds no summary and would leave the strips as they were.
    const bool textSelection = view->selectionMode != 3 && view->toolMode >= 1 && view->toolMode <= 4;
    const bool layoutPending = view->editStore && view->editStore->formatState > 2;
    const bool located = view->selEnds[SELEND_CARET].state != 0 &&
                         (view->selectionMode == 0 || view->selEnds[SELEND_ANCHOR].state != 0);
    if (view->textValues[TXTV_STRIP_PENDING] && (!textSelection || (located && !layoutPending))) {
      txtRefreshInsertionFormat(view);
      txtRefreshCharStrip(view->document, view);
      winSyncToolState(view);
    }
    if (txtParaStripPending(view)) {
      // The selection marks follow the paragraphs' refresh; they map the
      // selection through the view's context.
      const bool held = winGetViewDC(view) != nullptr;
      txtRefreshParaStrip(view->document, view);
      viewUpdateRulerSelectionMarks(view);
      if (held) winReleaseViewDC(view);
    }
  }
  txtIdleLayout(view);
  // A table drag whose pointer rests outside the view goes on scrolling;
  // the procedure stays for the next tick.
  // The view's context is held for the step: points are mapped with it.
  if (view && winGetViewDC(view)) {
    const int32_t more = txtTableIdleDrag(view);
    winReleaseViewDC(view);
    if (more) gxSetIdleProc(winIdleProc, 0);
  }
}


void win::ScheduleIdleUpdate() {
  g_fontBoxesStale = true;
  gxSetIdleProc(winIdleProc, 0);
}

int32_t winFontBoxesStale() { return g_fontBoxesStale ? 1 : 0; }
void winClearFontBoxesStale() { g_fontBoxesStale = false; }
