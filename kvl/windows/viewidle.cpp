// The idle procedure of the design views: one piece of deferred work per
// call for the active view.
#include "windows/docservices.h"
#include "canvas/ruler.h"
#include "doc/view.h"
#include "gxwin/gxwin.h"
#include "text/layout.h"
#include "text/textedit.h"
#include "windows/docrec.h"
#include "windows/pagewin.h"

void win::IdleProc() {
  // The active view: the one marked active, else the first of all views.
  VIEWSTR* view = winFirstView();
  for (VIEWSTR* v = view; v; v = v->next)
    if (v->active) {
      view = v;
      break;
    }
  // The paragraph controls and the ruler first, then a step of layout.
  if (view && view->document && view->textValues[TXTV_PARA_PENDING]) {
    const bool held = winGetViewDC(view) != nullptr;
    txtRefreshParaStrip(view->document, view);
    if (held) winReleaseViewDC(view);
  }
  txtIdleLayout(view);
}

namespace {
bool g_fontBoxesStale = false;
}  // namespace

void win::ScheduleIdleUpdate() {
  g_fontBoxesStale = true;
  gxSetIdleProc(winIdleProc, 0);
}

int32_t winFontBoxesStale() { return g_fontBoxesStale ? 1 : 0; }
void winClearFontBoxesStale() { g_fontBoxesStale = false; }
