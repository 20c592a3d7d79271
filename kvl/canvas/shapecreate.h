// New lines, rectangles, rounded rectangles and ellipses drawn with the
// shape tools: the rectangle the drag left in the drag state becomes the
// object.
#pragma once

#include <cstdint>

#include "doc/fmttables.h"
#include "win32/wintypes.h"

struct DOCUMENTSTR;
struct OBJECTSTR;
struct VIEWSTR;

// Shape tools (the view's tool modes that make a shape).
enum : int32_t { OBJ_TOOL_LINE = 11, OBJ_TOOL_RECTANGLE = 12, OBJ_TOOL_ROUNDED = 13, OBJ_TOOL_ELLIPSE = 14 };

// Creates the shape of `tool` from the drag state's rectangle (normalised:
// x0 <= x1, y0 <= y1) on the drag state's page. flipX (flipY) says the drag
// went from right to left (bottom to top), which gives a line its
// direction. `line` is the program's default line (the outline of new
// rectangles and ellipses, the pen width of new lines); null takes the
// line a fresh start has. The new object is linked at the head of the
// page's list, selected and recorded for undo as New Object (an object
// whose undo step cannot be had stays: it was drawn). 1, or 0 when nothing
// was created (an empty rectangle, an unknown tool, no page, no memory).
int32_t objCreateShape(DOCUMENTSTR* document, VIEWSTR* view, int32_t tool, int32_t flipX, int32_t flipY,
                       const BORDERLINESTR* line);

// Places a line on two end points: the box of the points widened by the
// pen width, OBJFLAGS 0x8000 when the first point lies right of the
// second and 0x2000 when below it (read back with objGetLineEndpoints,
// canvas/paint.h).
void objSetLineEndpoints(OBJECTSTR* line, const POINT points[2]);
