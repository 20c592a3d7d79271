// The strips' design-tool buttons enabled from a view's tool permission
// mask and its selection.
#include "apppending.h"
#include "frame/frameservices.h"

#include "doc/view.h"
#include "gxwin/ctlstrip.h"
#include "text/fmtstrip.h"
#include "text/stripforget.h"
#include "text/textedit.h"

namespace {

struct Button {
  int32_t item;
  uint32_t bits;  // enabled when one of these is in the mask
};
constexpr Button kButtons[] = {
    {21031, 0x01}, {21064, 0x02}, {21032, 0x04}, {21033, 0x08}, {21034, 0x08},
    {21035, 0x08}, {247, 0x10},   {21036, 0x20},
};

// The size boxes were emptied for a view that may not set sizes.
bool g_sizeEmptied = false;

}  // namespace

int32_t app::EnableStripButtons(VIEWSTR* view, uint32_t mask) {
  gxSendCtlStrips(507, GXCTL_ENABLE, mask ? 1 : 0, 0x7FFF);
  for (const Button& b : kButtons) gxSendCtlStrips(b.item, GXCTL_ENABLE, (mask & b.bits) ? 1 : 0, 0x7FFF);
  // A size box that may not be used shows no size, and the text colour
  // the strips showed is taken as unknown. Once the box may be used again
  // the size it showed is forgotten and the character controls are sent
  // again when next idle: the same size would not be sent, and the box
  // would stay empty.
  if (!(mask & 0x04)) {
    gxSendCtlStrips(21032, GXCTL_SETTEXT, 0, reinterpret_cast<LPARAM>(u""));
    txtForgetStripColour();
    g_sizeEmptied = true;
  } else if (g_sizeEmptied) {
    g_sizeEmptied = false;
    txtForgetStripSize();
    if (view) txtQueueCharStripUpdate(view);
  }
  // The vertical alignment control (247) also follows the selection's
  // alignment: the paragraph controls are sent again when next idle, so
  // that it shows both rules, not whichever was sent last.
  if (view) {
    txtForceParaStripUpdate();
    txtQueueParaStripUpdate(view);
  }
  const int32_t selected = view ? view->selectedCount : 0;
  for (int32_t item : {3799, 3803}) gxSendCtlStrips(item, GXCTL_ENABLE, selected >= 1 ? 1 : 0, 0x7FFF);
  for (int32_t item : {3797, 3798, 3800, 3801, 3802, 3804})
    gxSendCtlStrips(item, GXCTL_ENABLE, selected >= 2 ? 1 : 0, 0x7FFF);
  return 0;
}
