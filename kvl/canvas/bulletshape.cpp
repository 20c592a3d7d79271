// Dot and diamond bullets.
#include "canvas/bulletshape.h"

#include <algorithm>
#include <cstdlib>

#include "canvas/paint.h"
#include "gxwin/gxwin.h"

// Draws the bullet by working out its box in device pixels and then converting it back to logical
// units for drawing. The box starts at a corner mapped through the context, grows along the axes
// of the nearest lower quarter turn, and is sorted into left, top, right and bottom. The previous
// pen and brush are put back at the end.
void objDrawBulletShape(DOCUMENTSTR* document, HDC dc, int32_t kind, int32_t width, int32_t height, int32_t x,
                        int32_t top, int32_t bottom, int32_t colour, int32_t print) {
  if (!dc || (kind != OBJ_BULLET_DOT && kind != OBJ_BULLET_DIAMOND) || width < 1 || height < 1) return;
  int32_t w = width, h = height;
  if (kind == OBJ_BULLET_DIAMOND) {
    w += w & 1;
    h += h & 1;
  }
  // The box's corner in device pixels, then its far corner as the
  // context's quarter turn carries it.
  const int32_t logicalHeight = std::abs(gxDdyToLdy(dc, h));
  // The height is converted to logical units first because top and bottom are logical: 100, 200
  // and 20 give 140.
  POINT corner{x, top + (bottom - top - logicalHeight) / 2};
  gxLPtoDP(dc, &corner, 1);
  GXROTATEPARAMS rot{};
  gxGetDCRotateParams(dc, &rot);
  int32_t q = rot.angle % 36000;
  // The remainder keeps the sign, so -9000 becomes 27000 and then quarter 3.
  if (q < 0) q += 36000;
  q /= 9000;
  POINT far = corner;
  switch (q) {
    case 0: far.x += w; far.y += h; break;
    case 1: far.x -= h; far.y += w; break;
    case 2: far.x -= w; far.y -= h; break;
    default: far.x += h; far.y -= w; break;
  }
  POINT box[2] = {corner, far};
  gxDPtoLP(dc, box, 2);
  // A turn or a flipped axis can swap the corners, so they are ordered again.
  const int32_t l = std::min(box[0].x, box[1].x), r = std::max(box[0].x, box[1].x);
  const int32_t t = std::min(box[0].y, box[1].y), b = std::max(box[0].y, box[1].y);
  HPEN pen = colour == 255 ? gxGetStockPen(27) : objGetPen(document, 1, colour, print);
  HBRUSH brush = colour == 255 ? gxGetStockBrush(17) : objGetSolidBrush(document, colour, print);
  HPEN oldPen = gxSelectPen(dc, pen);
  HBRUSH oldBrush = gxSelectBrush(dc, brush);
  if (kind == OBJ_BULLET_DOT) {
    gxEllipse(dc, l, t, r, b);
  } else {
    const POINT diamond[4] = {{(l + r) / 2, t}, {r, (t + b) / 2}, {(l + r) / 2, b}, {l, (t + b) / 2}};
    gxPolygon(dc, diamond, 4);
  }
  gxSelectPen(dc, oldPen);
  gxSelectBrush(dc, oldBrush);
}
