// The frame's menus, accelerators, control strips and help topic as the
// active design view sets them up and takes them down.
#include "windows/viewui.h"

#include "doc/frameservices.h"
#include "doc/document.h"
#include "doc/services.h"
#include "doc/view.h"
#include "windows/docservices.h"
#include "windows/viewidle.h"
#include "gxwin/frameui.h"
#include "gxwin/gxwin.h"

namespace {

constexpr int32_t kDesignHelpTopic = 100;

}  // namespace

void winRetargetModelessDialogs(DOCUMENTSTR* document, VIEWSTR* view) {
  dlgRefreshInsertField(document, view, 0);
  dlgRefreshInsertSymbol(document, view);
}

void winActivateViewUI(DOCUMENTSTR* d, VIEWSTR* view, int32_t minimised) {
  if (!d || !view || !view->active) return;
  if (minimised || d->untitledNumber < 0) {
    if (!view->helpTopicCleared) {
      gxSetHelpTopic(0);
      view->helpTopicCleared = 1;
    }
    appShowControlStrips(SW_HIDE, 0);
    mnSetAccel(nullptr);
    appShowShortMenu();
    winRetargetModelessDialogs(nullptr, nullptr);
    return;
  }
  if (view->helpTopicCleared) {
    gxSetHelpTopic(kDesignHelpTopic);
    view->helpTopicCleared = 0;
  }
  mnSetAccel(d->accelerators);
  appShowControlStrips(SW_SHOWNORMAL, (d->state & DOCS_BUSY) ? 1 : 0);
  // The status strip now shown takes this document's page and the typing
  // mode: what was sent before it showed went to no strip.
  win::ShowPageStatusOf(d);
  winUpdateInsOvr(view, 1);
  mnSetMenu(d->documentMenu, d->windowMenu, 0);
  winRetargetModelessDialogs(d, view);
}
