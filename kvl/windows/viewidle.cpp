// The idle procedure of the design views: one piece of deferred work per
// call for the active view.
#include "doc/services.h"
#include "doc/view.h"
#include "text/layout.h"
#include "windows/docrec.h"

void winIdleProc() {
  // The active view: the one marked active, else the first of all views.
  VIEWSTR* view = winFirstView();
  for (VIEWSTR* v = view; v; v = v->next)
    if (v->active) {
      view = v;
      break;
    }
  txtIdleLayout(view);
}
