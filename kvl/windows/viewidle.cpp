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
#include "doc/frameservices.h"
#include "doc/document.h"

// The program's own resources, set by the frame at entry (doc/frameservices.h).
HINSTANCE appInstance = nullptr;

namespace {
bool g_fontBoxesStale = false;
// The typing-mode field: waiting for its refresh, and the mode it shows
// (-1 nothing yet).
bool g_insOvrPending = false;
int32_t g_insOvrShown = -1;

// The first view of the program's list that is the active one.
VIEWSTR* ActiveView() {
  for (VIEWSTR* v = winFirstView(); v; v = v->next)
    if (v->active) return v;
  return nullptr;
}

bool ObjectMode(const VIEWSTR* v) { return v->toolMode == 5 || v->toolMode == 10 || v->toolMode == 16; }

// The one piece of strip and status work of a turn, the first that is
// due; false when none was (the turn goes to the background layout).
bool RefreshOne(VIEWSTR* view) {
  const SELENDSTR& caret = view->selEnds[SELEND_CARET];
  const SELENDSTR& anchor = view->selEnds[SELEND_ANCHOR];
  const bool anchorWanted = view->selectionMode != 0 && anchor.state == 0;
  // The selection is being laid out in the background: its formats are
  // not known until its ends are.
  const bool layoutPending = view->editStore && view->editStore->formatState > 2;
  if (g_fontBoxesStale && (ObjectMode(view) || (caret.state != 0 && !anchorWanted))) {
    txtRefreshInsertionFormat(view);
    winRefreshFontBoxes(view->document, view);
    winSyncToolState(view);
    g_fontBoxesStale = false;
    return true;
  }
  if (view->textValues[TXTV_STRIP_PENDING] && !(layoutPending && (caret.state == 0 || anchorWanted))) {
    txtRefreshInsertionFormat(view);
    txtRefreshCharStrip(view->document, view);
    winSyncToolState(view);
    return true;
  }
  if (txtParaStripPending(view) && !(layoutPending && (caret.state < 2 || anchorWanted))) {
    txtRefreshParaStrip(view->document, view);
    txtRefreshObjectStrip(view->document, view);
    // The rulers' selection marks follow the paragraphs.
    viewUpdateRulerSelectionMarks(view);
    return true;
  }
  if (caret.state >= 2 && g_insOvrPending) {
    winUpdateInsOvr(view, 0);
    return true;
  }
  return false;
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
  // The program's own resources for the turn.
  const HINSTANCE previous = gxGetAppRes();
  if (appInstance) gxSetAppRes(appInstance);
  VIEWSTR* view = ActiveView();
  if (view && !winGetViewDC(view)) {
    // No context for the active view: the procedure waits until the next
    // operation that leaves work installs it again.
    gxClearIdleProc(winIdleProc);
    gxSetAppRes(previous);
    return;
  }
  if (!view) {
    txtIdleLayout(nullptr);
  } else if (view->document && !(view->document->state & DOCS_BUSY)) {
    // A drag goes on at the last point while the mouse rests (outside the
    // window the view scrolls on); a table's drag repeats through the
    // table's own step.
    const DRAGSTATESTR* drag = viewDragState();
    const bool dragging = drag->trackingKind != TRACK_IDLE;
    if (dragging) {
      if (view->currentObject && view->currentObject->type == OBJ_TABLE && view->cellGrid)
        txtTableIdleDrag(view);
      else
        winViewMouseMove(view->document, view->editStore, view, drag->deviceX, drag->deviceY, 0, 0);
    }
    if (!RefreshOne(view)) txtIdleLayout(view);
    // The layout step leaves when it has nothing to format; a drag still
    // wants the next turn.
    if (viewDragState()->trackingKind != TRACK_IDLE) gxSetIdleProc(winIdleProc, 0);
  }
  if (view) winReleaseViewDC(view);
  gxSetAppRes(previous);
}


void win::ScheduleIdleUpdate() {
  g_fontBoxesStale = true;
  gxSetIdleProc(winIdleProc, 0);
}

int32_t winFontBoxesStale() { return g_fontBoxesStale ? 1 : 0; }
void winClearFontBoxesStale() { g_fontBoxesStale = false; }
