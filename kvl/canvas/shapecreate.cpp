// Shapes drawn with the shape tools (see shapecreate.h).
#include "canvas/shapecreate.h"

#include <algorithm>
#include <climits>

#include "canvas/objects.h"
#include "canvas/objselect.h"
#include "canvas/objservices.h"
#include "canvas/objtrack.h"
#include "canvas/objtypes.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/view.h"

namespace {

constexpr int32_t kUndoNewObject = 27;
// Inner margins of a new rectangle or ellipse around the dragged area, and
// the corner radii of a new rounded rectangle (design units).
constexpr int32_t kShapeMargin = 120;
constexpr int16_t kRoundedRadius = 300;

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

int32_t objCreateShape(DOCUMENTSTR* d, VIEWSTR* view, int32_t tool, int32_t flipX, int32_t flipY,
                       const BORDERLINESTR* line) {
  if (!d || !view || tool < OBJ_TOOL_LINE || tool > OBJ_TOOL_ELLIPSE) return 0;
  const DRAGSTATESTR* g = viewDragState();
  const int32_t x0 = g->dragRect[0], y0 = g->dragRect[1], x1 = g->dragRect[2], y1 = g->dragRect[3];
  // A click without a drag draws nothing; a line needs only one extent.
  if (x1 <= x0 && y1 <= y0) return 0;
  if (x1 < x0 || y1 < y0) return 0;
  BORDERLINESTR fresh{};
  winInitLineSpecs(&fresh, 1);
  const BORDERLINESTR& spec = line ? *line : fresh;
  const int32_t pen = tool == OBJ_TOOL_LINE ? std::min<int32_t>(spec.width[0], INT16_MAX) : 0;
  const uint8_t type = tool == OBJ_TOOL_LINE ? OBJ_LINE : tool == OBJ_TOOL_ELLIPSE ? OBJ_ELLIPSE : OBJ_RECTANGLE;
  OBJECTSTR* o = objAllocate(d, type);
  if (!o) return 0;
  o->x = Clamp32(int64_t{x0} - pen / 2);
  o->y = Clamp32(int64_t{y0} - pen / 2);
  o->width = Clamp32(int64_t{x1} - x0 + pen);
  o->height = Clamp32(int64_t{y1} - y0 + pen);
  if (!objLinkToPage(d, o, nullptr, g->page, 0)) {
    objFree(d, o);
    return 0;
  }
  o->design = view->design;
  o->block = view->block;
  o->layout = view->layout;
  o->designFlags = 0;
  o->fieldNumber = 0;
  if (tool == OBJ_TOOL_LINE) {
    auto* l = static_cast<LINEOBJSTR*>(o);
    l->word = static_cast<uint16_t>(pen);
    l->colour = 0;
    if (flipX) o->flags |= OF_TYPE_8000;
    if (flipY) o->flags |= OF_TYPE_2000;
  } else {
    const RECT area{x0, y0, x1, y1};
    objInitHeader(type, o, &area, g->page, kShapeMargin, nullptr);
    auto* s = static_cast<SHAPEOBJSTR*>(o);
    s->outline = spec;
    s->fill = SHADESTR{0, 1, 100, 0, 0, 7};
    if (tool == OBJ_TOOL_ROUNDED) s->radiusX = s->radiusY = kRoundedRadius;
  }
  // On a design page the shape belongs to the current design.
  if (docServices.bindNewObject) docServices.bindNewObject(d, view, o);
  d->modified = 1;
  txtMarkObjectTextChanged(o);
  viewSelectObject(view, nullptr, 0);
  viewSelectObject(view, o, 0);
  viewInvalidateObject(view, o);
  // Without its undo step the shape stays: it was drawn, and undo then
  // offers the step before it.
  docUndoSelectionEx(view, kUndoNewObject, 0, 0);
  objReflowAround(d, o);
  return 1;
}
