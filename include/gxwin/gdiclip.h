// Clip shapes of the drawing layer beyond the rectangles and ellipse that
// gdi.h intersects with: a clip can only shrink, so these take a shape out.
#pragma once

#include "gxwin/gdi.h"

// Takes the ellipse of the rectangle (logical units) out of the clip, such
// as a disc label's centre hole.
GXAPI BOOL gxExcludeClipEllipse(HDC dc, const RECT* rect);

// Intersects the clip with a closed polygon of count points (logical
// units; the last point joins the first), such as a label's die-cut shape.
// Fewer than 3 points leave nothing visible.
GXAPI BOOL gxIntersectClipPolygon(HDC dc, const POINT* points, int32_t count);

// ---------------------------------------------------------------------------
// Clip paths. gxClipPathStart opens a path on a drawing context (0 for a
// context without a drawing surface, or with a path already open); the
// shape calls add to it in logical units under the current rotation;
// gxClipPathDefine intersects the clip with the union of the shapes and
// answers a handle (0 when no path is open: the clip stays); gxClipPathEnd
// takes that clip off again and keeps everything else of the context as it
// is then (mapping, rotation, selected objects). A handle of 0 drops an
// open path. Paths nest with gxSaveDC: one defined after a save ends before
// that save is restored.
GXAPI BOOL gxClipPathStart(HDC dc);
GXAPI BOOL gxRectangleClip(HDC dc, const RECT* rect);
GXAPI BOOL gxCircleClip(HDC dc, const RECT* rect);  // the ellipse inscribed in rect
GXAPI BOOL gxPolygonClip(HDC dc, const POINT* points, int32_t count);
GXAPI int32_t gxClipPathDefine(HDC dc);
GXAPI BOOL gxClipPathEnd(HDC dc, int32_t handle);

// ---------------------------------------------------------------------------
// Regions: sets of device pixels, kept as y-x bands of rectangles. A
// pixel belongs to a shape when its centre lies inside it. Regions reach
// at most GX_RGN_LIMIT pixels from the device origin on either axis; the
// rest of a shape is cut off.
struct GXRGNOBJ;
typedef GXRGNOBJ* HRGN;
enum : int32_t { GX_RGN_LIMIT = 1 << 16 };
// Polygon fill modes and combine modes.
enum : int32_t { GX_ALTERNATE = 1, GX_WINDING = 2 };
enum : int32_t { GX_RGN_AND = 1, GX_RGN_OR = 2, GX_RGN_XOR = 3, GX_RGN_DIFF = 4, GX_RGN_COPY = 5 };
// Results of the combine and select calls: 0 error, 1 empty, 2 one
// rectangle, 3 anything else.
enum : int32_t { GX_RGN_ERROR = 0, GX_NULLREGION = 1, GX_SIMPLEREGION = 2, GX_COMPLEXREGION = 3 };
GXAPI HRGN gxCreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom);
GXAPI HRGN gxCreateRectRgnIndirect(const RECT* rect);
GXAPI HRGN gxCreateEllipticRgn(int32_t left, int32_t top, int32_t right, int32_t bottom);
GXAPI HRGN gxCreateEllipticRgnIndirect(const RECT* rect);
// Null for fewer than 3 points or an unknown fill mode.
GXAPI HRGN gxCreatePolygonRgn(const POINT* points, int32_t count, int32_t fillMode);
// dest = a op b (b unused for GX_RGN_COPY); dest may be a or b.
GXAPI int32_t gxCombineRgn(HRGN dest, HRGN a, HRGN b, int32_t mode);
// region = region op rect (GX_RGN_AND, GX_RGN_OR, GX_RGN_XOR or
// GX_RGN_DIFF), without a region made for the rectangle.
GXAPI int32_t gxCombineRgnRect(HRGN region, const RECT* rect, int32_t mode);
GXAPI BOOL gxDeleteRgn(HRGN region);
GXAPI BOOL gxPtInRegion(HRGN region, int32_t x, int32_t y);
// Moves the region by dx, dy pixels (what then falls beyond GX_RGN_LIMIT is
// cut off); 0 for an unknown region.
GXAPI BOOL gxOffsetRgn(HRGN region, int32_t dx, int32_t dy);
// The bounds of the region; an empty rectangle and GX_NULLREGION when empty.
GXAPI int32_t gxGetRgnBox(HRGN region, RECT* rect);
// Changes the clip of a drawing context by a region in device pixels: the
// clip of a context only shrinks in this layer, so GX_RGN_AND and a plain
// select intersect, GX_RGN_DIFF takes the region out, and GX_RGN_OR,
// GX_RGN_XOR and GX_RGN_COPY leave the clip as it is. gxRestoreDC brings
// the clip of the save back. Answers the kind of the region used.
GXAPI int32_t gxSelectClipRgn(HDC dc, HRGN region);
GXAPI int32_t gxExtSelectClipRgn(HDC dc, HRGN region, int32_t mode);

// Fills several closed polygons as one shape with the given brush (even
// and odd: an inner ring cuts a hole into an outer one); counts gives the
// points of each polygon. No outline is drawn.
GXAPI BOOL gxPolyPolygon(HDC dc, const POINT* points, const int32_t* counts, int32_t polygons, HBRUSH brush);
// Fills upright bars (rectangles) with the brush: on an image each on
// whole pixels, on a printed page as dashed strokes, the bars that share
// their top and bottom as one line across them, each bar a dash.
GXAPI BOOL gxFillBars(HDC dc, const RECT* bars, int32_t count, HBRUSH brush);
// The points of a circle polygon inscribed in rect (logical units), the
// first point repeated at the end: the number of points written (at most
// capacity, 0 when it is below 5).
GXAPI int32_t gxGetCirclePolygon(const RECT* rect, POINT* points, int32_t capacity);
