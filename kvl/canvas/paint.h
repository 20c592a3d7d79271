// Painting of pages and design objects: the brush and pen caches, border
// lines and shading, text drawing, frames, pictures, lines and shapes,
// selection marks and the view's page and band painting.
//
// Painters draw into a context mapped for the object's page (design units,
// see viewSetupPageDC) and ask the caches for every brush and pen; they
// never create or delete drawing objects themselves.
#pragma once

#include <cstdint>

#include "doc/fmttables.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxwin/gdi.h"

// ---------------------------------------------------------------------------
// Paint flags handed from the page to every object.
enum : uint32_t {
  DF_INTERRUPT = 0x001,     // stop when a key waits
  DF_PRINT = 0x002,         // print or export pass: stored colours, no marks
  DF_TEXTSEL = 0x004,       // the text selection may be shown
  DF_INVALIDATE = 0x008,    // only invalidate the object's screen area
  DF_SECOND_LAYER = 0x040,  // second-layer pass
  DF_MEMBER = 0x080,        // drawn as a group member
  DF_NO_MARKS = 0x200,      // previews: no handles, no highlight
  DF_UPPER_LAYER = 0x400,   // with 0x040: the pass above the ordinary objects
};
typedef uint32_t DRAWFLAGS;

// Results of painting.
enum : int32_t { PAINT_DONE = 0, PAINT_KEY_PAGE = 1, PAINT_KEY_OBJECT = 2, PAINT_FAILED = 3 };

// The layer bit of an object's options word: the object belongs to the
// upper second-layer pass.
enum : uint32_t { OPT_UPPER_LAYER = 0x1000, OPT_ELLIPTIC_PICTURE = 0x2000 };

// ---------------------------------------------------------------------------
// Colours, brushes and pens

// The RGB value of a document colour: an index at or past the table (or
// negative) gives entry 0; on screen (print 0) index 7, white, gives the
// document's paper colour so that white text shows as paper. 0 without a
// table.
uint32_t objGetColorValue(DOCUMENTSTR* document, int32_t index, int32_t print);
// Sets the context's text colour from a colour index.
void objSetTextColour(DOCUMENTSTR* document, HDC dc, int32_t index, int32_t print);

// The solid brush of a colour index (255: the ready-made black).
HBRUSH objGetSolidBrush(DOCUMENTSTR* document, int32_t index, int32_t print);
// The brush of a fill record; null when the record asks for no fill or has
// a kind without a brush.
HBRUSH objGetFillBrush(DOCUMENTSTR* document, const SHADESTR* fill, int32_t patternSet,
                       int32_t print);
// The brush description of a fill record: 1, or 0 for a kind without one.
int32_t objFillSpecToLogBrush(DOCUMENTSTR* document, const SHADESTR* fill, GXLOGBRUSH* out,
                              int32_t patternSet, int32_t print);
// A solid pen of the width (design units) and colour index.
HPEN objGetPen(DOCUMENTSTR* document, int32_t width, int32_t index, int32_t print);
// The description of that pen: style (5, no pen, for width 0), width,
// width, colour.
struct OBJPENSPEC {
  int32_t style, width, height;
  uint32_t colour;
};
void objMakePenSpec(DOCUMENTSTR* document, int32_t width, int32_t index, OBJPENSPEC* out,
                    int32_t print);
// Deletes every cached brush and pen.
void objFreeDrawCaches();
// The cache's use stamp of a brush or pen (0 when not cached); for tests.
uint32_t objDrawCacheStamp(const void* handle);

// ---------------------------------------------------------------------------
// Border lines, rules and shading

// Fills the rectangle with the brush of the fill record (nothing without
// one).
void objFillSpecRect(DOCUMENTSTR* document, HDC dc, const RECT* rect, const SHADESTR* fill,
                     int32_t patternSet, int32_t print);
// Total width: 0 none, the first width for a single line, first + gap +
// second for a double one.
int32_t objBorderWidth(const BORDERLINESTR* line);
// A width drawn at least one device pixel thick, in design units again.
int32_t objMin1Px(HDC dc, int32_t width, int32_t vertical);
// Offsets of the two strokes' starts and ends from the lines that meet a
// line (see the source for the rules).
void objBorderJoins(HDC dc, const BORDERLINESTR* a, const BORDERLINESTR* b, const BORDERLINESTR* c,
                    const BORDERLINESTR* d, uint32_t flags, int32_t vertical, int32_t out[4]);
// Flags: 0x01 grows up (left for vertical lines), 0x08 and 0x10 the end
// lines C and D stand on the inner side (vertical lines take 0x02 and 0x04
// for them, remapped).
void objDrawHLine(HDC dc, int32_t x1, int32_t x2, int32_t y, const BORDERLINESTR* line,
                  const BORDERLINESTR* a, const BORDERLINESTR* b, const BORDERLINESTR* c,
                  const BORDERLINESTR* d, uint32_t flags, HBRUSH brush);
void objDrawVLine(HDC dc, int32_t x, int32_t y1, int32_t y2, const BORDERLINESTR* line,
                  const BORDERLINESTR* p1, const BORDERLINESTR* p2, const BORDERLINESTR* p3,
                  const BORDERLINESTR* p4, uint32_t flags, HBRUSH brush);
// A box: shade, then the sides (top, bottom, left, right as CELLBORDERSTR
// keeps them), each in its own colour, mitred where they meet.
void objDrawBox(DOCUMENTSTR* document, HDC dc, int32_t left, int32_t top, int32_t right,
                int32_t bottom, const BORDERLINESTR* sides, const SHADESTR* shade, int32_t print);

// ---------------------------------------------------------------------------
// Pages and objects

DRAWFLAGS objAddDrawFlags(DRAWFLAGS flags, DRAWFLAGS bits);
// Bounds: flag 1 the outer rectangle only, 2 an inline object moved into
// its holding store's coordinates.
void objGetRect(const OBJECTSTR* object, RECT* rect, int32_t flags);
int32_t viewPaintPage(DOCUMENTSTR* document, VIEWSTR* view, int32_t page, HDC dc,
                      DRAWFLAGS flags, int32_t exclude);
int32_t viewDrawObject(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* object, int32_t page,
                       HDC dc, DRAWFLAGS flags, int32_t row, const RECT* clip);
int32_t viewDrawObjectLayers(DOCUMENTSTR* document, VIEWSTR* view, PAGESTR* record, int32_t page,
                             HDC dc, DRAWFLAGS flags);
int32_t viewDrawObjectList(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* first, int32_t page,
                           HDC dc, DRAWFLAGS flags);
int32_t viewDrawMasterObjects(DOCUMENTSTR* document, VIEWSTR* view, int32_t page, HDC dc,
                              DRAWFLAGS flags);
int32_t viewFillPageBackground(HDC dc, DOCUMENTSTR* document, VIEWSTR* view, int32_t page);
int32_t viewDrawPageGuides(HDC dc, DOCUMENTSTR* document, VIEWSTR* view, int32_t page);
int32_t objDrawGroup(DOCUMENTSTR* document, OBJECTSTR* group, VIEWSTR* view, HDC dc,
                     DRAWFLAGS flags);
// The alpha of a transparency value: 255 - t for t >= 0, t + 256 below.
uint32_t objTransparencyAlpha(int32_t t);

// ---------------------------------------------------------------------------
// Text

int32_t txtDrawLayoutEntry(TEXTSTORESTR* store, VIEWSTR* view, int32_t owner, int32_t entry,
                           HDC dc, int32_t wrap, OBJECTSTR* frame, DRAWFLAGS flags);
void txtDrawLine(TEXTSTORESTR* store, VIEWSTR* view, int32_t owner, HDC dc,
                 PARAGRAPHSTR* paragraph, int32_t line, int32_t mark, DRAWFLAGS flags);
// Spreads the extra width of a line over its blanks (16.16 steps).
void txtJustifyLine(PARAGRAPHSTR* paragraph, int32_t first, int32_t further, int32_t used,
                    int32_t lastLength);
// The entry's clip rectangle in its own coordinates: 1 when it is a fitted
// frame's content area.
int32_t viewGetEntryClipRect(TEXTSTORESTR* store, RECT* rect, int32_t entry, int32_t useWidth);
// Inverts the text between two positions of the entry (entry index; -1 and
// below are not supported on this context and invert nothing).
void viewInvertTextRange(HDC dc, TEXTSTORESTR* store, VIEWSTR* view, int32_t entry,
                         const TEXTPOSSTR* a, const TEXTPOSSTR* b);
int32_t txtDrawParagraphBorders(VIEWSTR* view, HDC dc, TEXTSTORESTR* store,
                                PARAGRAPHSTR* paragraph, int32_t line, int32_t entryIndex,
                                LAYOUTENTRYSTR* entry, int32_t wrap, OBJECTSTR* frame,
                                int32_t print);
int32_t txtDrawColumnRule(VIEWSTR* view, HDC dc, DOCUMENTSTR* document, LAYOUTENTRYSTR* entry,
                          PAGESTR* page, OBJECTSTR* frame, int32_t section,
                          PARAGRAPHSTR* paragraph, int32_t line, int32_t print);
int32_t txtExcludeWrapObjects(VIEWSTR* view, HDC dc, LAYOUTENTRYSTR* entry, PAGESTR* page,
                              OBJECTSTR* frame);

// ---------------------------------------------------------------------------
// Frames, pictures, lines and shapes

int32_t objDrawTextFrame(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* frame, int32_t page,
                         HDC dc, DRAWFLAGS flags);
int32_t objDrawFrameBackground(DOCUMENTSTR* document, OBJECTSTR* frame, VIEWSTR* view, HDC dc,
                               int32_t print);
int32_t objDrawPicture(DOCUMENTSTR* document, OBJECTSTR* picture, VIEWSTR* view, HDC dc,
                       int32_t print);
void objGetLineEndpoints(const OBJECTSTR* line, POINT points[2]);
void objDrawLine(DOCUMENTSTR* document, OBJECTSTR* line, VIEWSTR* view, HDC dc, int32_t print);
void objDrawXorLine(HDC dc, POINT a, POINT b);
int32_t objDrawRectangle(DOCUMENTSTR* document, OBJECTSTR* object, VIEWSTR* view, HDC dc,
                         int32_t print);
int32_t objDrawEllipse(DOCUMENTSTR* document, OBJECTSTR* object, VIEWSTR* view, HDC dc,
                       int32_t print);
int32_t objDrawRectFrame(DOCUMENTSTR* document, HDC dc, const RECT* rect, int32_t colour,
                         const BORDERLINESTR* line, const SHADESTR* fill, int32_t print);
int32_t objDrawRoundRect(DOCUMENTSTR* document, HDC dc, const RECT* rect, int32_t rx, int32_t ry,
                         int32_t colour, const BORDERLINESTR* line, const SHADESTR* fill,
                         int32_t print);
int32_t objDrawEllipseShape(DOCUMENTSTR* document, HDC dc, const RECT* rect, int32_t colour,
                            const BORDERLINESTR* line, const SHADESTR* fill, int32_t print);
void objSnapRectMin1Px(HDC dc, RECT* rect);

// ---------------------------------------------------------------------------
// Selection marks and rotation

int32_t objGetRotation(const OBJECTSTR* object);
void objGetRotationRect(const OBJECTSTR* object, RECT* rect);
void objRotatePoints(POINT centre, POINT* points, int32_t count, int32_t angle);
void objRectCorners(const RECT* rect, POINT out[5]);
int32_t objHandleKind(VIEWSTR* view, const OBJECTSTR* object);
void objRotationKnob(HDC dc, const RECT* rect, POINT* centre, int32_t* size, int32_t atEdge);
void viewDrawObjectMarks(VIEWSTR* view, OBJECTSTR* object, HDC dc, int32_t memberPass,
                         int32_t ownerFrame, int32_t draw);
int32_t viewDrawSelectionMarks(DOCUMENTSTR* document, VIEWSTR* view, int32_t page, HDC dc,
                               int32_t interruptible, int32_t draw);
// The blink phase of the dotted outline (0 black on white, 1 white on black).
int32_t viewBlinkPhase();
void viewSetBlinkPhase(int32_t phase);

// ---------------------------------------------------------------------------
// Views: page contexts, visible pages and the band repaint

// Maps dc so that the entry's own coordinates draw at their place in the
// view (store null: the main flow). 1, or 0 leaving dc unchanged when the
// page would leave the 16-bit device range.
int32_t viewSetupPageDC(TEXTSTORESTR* store, VIEWSTR* view, int32_t entry, HDC dc);
void viewGetLayoutEntryRect(TEXTSTORESTR* store, int32_t entry, RECT* rect);
int32_t viewPageVisibility(TEXTSTORESTR* store, VIEWSTR* view, int32_t entry, int32_t clientHeight);
// Paints every page that meets the clip box of dc (a context of the view's
// window size); result of the first page that fails.
int32_t viewPaintVisiblePages(DOCUMENTSTR* document, VIEWSTR* view, HDC dc, int32_t interruptible,
                              int32_t noLayer);

// The band repaint of a view: a back buffer as wide as the view and
// viewBandHeight() pixels high is painted band by band and copied to the
// view's context.
struct VIEWBANDSTATE {
  int32_t state;          // 0 idle, 2 restart from the top, 3 running
  int32_t bandTop;        // device y of the next band
  int32_t page;           // page of the next band
  int32_t clientWidth, clientHeight;
  int64_t pixelsPainted;  // device pixels painted into the back buffer so far
  int32_t lastTop, lastHeight;  // the band painted by the last step
  int32_t stopAt;         // device y where the repaint ends (0: the client height)
};
int32_t viewBandRepaint(DOCUMENTSTR* document, VIEWSTR* view, HDC viewDC, VIEWBANDSTATE* band);
int32_t viewBandHeight();
void viewSetBandHeight(int32_t height);
// The band state restarted over the device rows top..bottom only (an edit
// that changed only them): the next steps paint those rows.
void viewRequestBandRepaint(VIEWBANDSTATE* band, int32_t top, int32_t bottom);
