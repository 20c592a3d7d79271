// The wrap-outline display of objects.
#include "canvas/wrapoutline.h"

#include "canvas/objects.h"
#include "doc/objects.h"
#include "doc/services.h"
#include "gxwin/gxwin.h"
#include "text/layout.h"

namespace {

int32_t g_shown = 0;
constexpr COLORREF kGreen = 0x00FF00;

}  // namespace

int32_t objWrapOutlineShown() { return g_shown; }
void objShowWrapOutline(int32_t on) { g_shown = on ? 1 : 0; }

int32_t objDrawWrapOutline(DOCUMENTSTR* d, OBJECTSTR* o, HDC dc) {
  if (!d || !o || !dc || o->type == OBJ_LINE || !objHasWrapOutline(o)) return 0;
  if (!mfObjectMayMove(d, o)) return 0;
  const TXTWRAPSHAPE* shape = txtWrapShape(d, o);
  if (!shape || shape->count <= 0) return 0;
  HPEN pen = gxCreatePen(0, 0, kGreen);
  if (!pen) return 0;
  HPEN old = gxSelectPen(dc, pen);
  for (int32_t k = 0; k < shape->count; ++k) {
    const TXTBAND& b = shape->bands[k];
    for (const int32_t x : {b.left, b.right}) {
      gxMoveTo(dc, o->x + x, o->y + b.top, nullptr);
      gxLineTo(dc, o->x + x, o->y + b.bottom);
    }
  }
  gxSelectPen(dc, old);
  gxDeletePen(pen);
  return 1;
}
