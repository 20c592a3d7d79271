// The wrap-outline display of objects.
#include "canvas/wrapoutline.h"

#include "canvas/objects.h"
#include "doc/objects.h"
#include "doc/services.h"
#include "gxwin/gxwin.h"
#include "text/layout.h"

namespace {

// Draws the bands text wraps round as vertical edge lines and holds the switch for that display.
// Both draw functions end in DrawBands, one with the shape txtWrapShape gives for the object, the
// other with the band list the object already carries. Neither tests the switch, so a caller that
// wants it to count asks objWrapOutlineShown first.
int32_t g_shown = 0;
constexpr COLORREF kGreen = 0x00FF00;

}  // namespace

int32_t objWrapOutlineShown() { return g_shown; }
void objShowWrapOutline(int32_t on) { g_shown = on ? 1 : 0; }

namespace {

// The edges of each band, offset by the object's position, with the green
// one-pixel outline pen.
int32_t DrawBands(const OBJECTSTR* o, const TXTWRAPSHAPE* shape, HDC dc) {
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
  // The earlier pen goes back into the DC first, because a GDI pen must not be deleted while it is
  // selected.
  gxSelectPen(dc, old);
  gxDeletePen(pen);
  return 1;
}

}  // namespace

int32_t objDrawWrapOutline(DOCUMENTSTR* d, OBJECTSTR* o, HDC dc) {
  if (!d || !o || !dc || o->type == OBJ_LINE || !objHasWrapOutline(o)) return 0;
  if (!mfObjectMayMove(d, o)) return 0;
  return DrawBands(o, txtWrapShape(d, o), dc);
}

int32_t objDrawWrapBands(const OBJECTSTR* outline, HDC dc) {
  if (!outline || !dc) return 0;
  return DrawBands(outline, static_cast<const TXTWRAPSHAPE*>(outline->wrapOutline), dc);
}
