// The idle procedure of the design views: one piece of deferred work per
// call for the active view.
#include "windows/docservices.h"
#include "canvas/objselect.h"
#include "canvas/tablemouse.h"
#include "doc/objects.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxwin/gxwin.h"
#include "text/fmtstrip.h"
#include "text/layout.h"
#include "text/textedit.h"
#include "windows/docrec.h"
#include "windows/pagewin.h"
#include "windows/stripboxes.h"
#include "windows/viewidle.h"
#include "windows/viewinput.h"
#include "canvas/objtrack.h"
#include "gxwin/ctlstrip.h"
#include "gxwin/frameui.h"

namespace {
bool g_fontBoxesStale = false;
// The typing-mode field: waiting for its refresh, and the mode it shows
// (-1 nothing yet).
bool g_insOvrPending = false;
int32_t g_insOvrShown = -1;

// A drag whose pointer rests outside the view's window: the move is
// repeated at the last point so that the view scrolls on. true when it
// scrolled (the procedure stays for the next turn).
bool RepeatRestingDrag(VIEWSTR* view) {
  const DRAGSTATESTR* drag = viewDragState();
  const int32_t kind = drag->trackingKind;
  if (drag->view != view || kind == TRACK_IDLE || kind == TRACK_HORZ_GUIDE || kind == TRACK_VERT_GUIDE) return false;
  if (!view->window) return false;
  RECT client{};
  GetClientRect(view->window, &client);
  const int32_t x = drag->deviceX, y = drag->deviceY;
  if (x >= client.left && x < client.right && y >= client.top && y < client.bottom) return false;
  const int32_t scrollX = view->scrollX, scrollY = view->scrollY;
  winViewMouseMove(view->document, view->editStore, view, x, y, 0, 0);
  return view->scrollX != scrollX || view->scrollY != scrollY;
}
}  // namespace

void winScheduleIdleUpdate2() {
  g_insOvrPending = true;
  gxSetIdleProc(winIdleProc, 0);
}

int32_t winInsOvrPending() { return g_insOvrPending ? 1 : 0; }

void winUpdateInsOvr(VIEWSTR* view, int32_t force) {
  if (!view || !view->active) return;
  const int32_t mode = txtOverwriteMode() ? 1 : 0;
  if (force || mode != g_insOvrShown) {
    char16_t text[16] = {};
    gxLoadString(gxGetAppRes(), mode ? 2087 : 2088, text, 16);
    gxSendCtlStrip(mnhCurStatusStrip, WIN_STATUS_TYPING_MODE, GXCTL_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    g_insOvrShown = mode;
  }
  g_insOvrPending = false;
}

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
  // The typing-mode field once the caret is laid out.
  if (view && view->active && g_insOvrPending && view->selEnds[SELEND_CARET].state >= 2) winUpdateInsOvr(view, 0);
  txtIdleLayout(view);
  // A drag whose pointer rests outside the view goes on scrolling (a
  // table's drag through the table's own repeat); the procedure stays for
  // the next tick. The view's context is held for the step: points are
  // mapped with it.
  if (view && winGetViewDC(view)) {
    int32_t more = txtTableIdleDrag(view);
    if (!more && view->active && !(view->currentObject && view->currentObject->type == OBJ_TABLE && view->cellGrid))
      more = RepeatRestingDrag(view) ? 1 : 0;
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
