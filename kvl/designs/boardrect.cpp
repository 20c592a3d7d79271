// The board area of a design view: the client area of the view frame that
// holds the view, less the rulers along its top and left edge.
#include "canvas/ruler.h"
#include "designs/designs.h"
#include "designs/docservices.h"
#include "doc/document.h"
#include "doc/view.h"
#include "gxwin/gxwin.h"

int32_t mfBoardRect(VIEWSTR* view, RECT* out, int32_t* rulerThickness) {
  if (rulerThickness) *rulerThickness = 0;
  if (!out || !view || !view->window) return 0;
  HWND parent = GetParent(view->window);
  if (!parent) return 0;
  RECT r{};
  GetClientRect(parent, &r);
  // The rulers count only on a label document's board.
  if (view->document && view->document->layoutSet) {
    const int32_t vertical = view->verticalRuler ? rulerVertCommand(view->verticalRuler, RULER_SIZE, 0, 0) : 0;
    const int32_t horizontal = view->horizontalRuler ? rulerHorzCommand(view->horizontalRuler, RULER_SIZE, 0, 0) : 0;
    r.left += vertical;
    r.top += horizontal;
    if (rulerThickness) *rulerThickness = horizontal;
  }
  *out = r;
  return 1;
}

int32_t mfInvalidateBoard(VIEWSTR* view) {
  RECT board{};
  if (!mfBoardRect(view, &board, nullptr)) return 0;
  InvalidateRect(GetParent(view->window), &board, 1);
  return 1;
}

namespace mf {
int32_t BoardRect(VIEWSTR* view, RECT* out, int32_t* rulerThickness) {
  return mfBoardRect(view, out, rulerThickness);
}
}  // namespace mf
