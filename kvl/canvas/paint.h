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
#include "gxwin/bitmap.h"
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
// The pattern bitmaps (8 x 8) the fill brushes of kinds 2 to 14 are made
// from: two sets of 13, as the design shell loads them. A pattern whose
// bitmap is missing (no shell yet, or it could not be loaded) is made from
// the drawing layer's pattern of the same number, which holds the same
// pixels. Null forgets the bitmaps.
void objSetPatternBitmaps(const HBITMAP (*sets)[13]);
// Deletes the cached fill brushes and forgets the pattern bitmaps, before
// the shell frees them.
void objFreeBrushCache();
// The cache's use stamp of a brush or pen (0 when not cached); for tests.
uint32_t objDrawCacheStamp(const void* handle);
// The use stamp of the cached solid brush of a colour (0 when none is
// cached); for tests, which can ask without holding a handle that may
// have been freed.
uint32_t objDrawCacheSolidStamp(uint32_t colour);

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
// Raised while a change repaints its view at once (a transparency slider):
// page painting then skips the document's page hook before the page's
// content (the sheet and labels under it are left as they are); the hook
// after the content still runs.
extern int32_t objQuickRepaint;
int32_t viewDrawObject(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* object, int32_t page,
                       HDC dc, DRAWFLAGS flags, int32_t row, const RECT* clip);
// Whether the layer pass of `flags` (DF_SECOND_LAYER, DF_UPPER_LAYER)
// draws the object: viewDrawObject draws nothing of one it leaves out.
bool viewObjectInPass(const OBJECTSTR* object, DRAWFLAGS flags);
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
// Inverts the text between two positions. The entry selector is an entry
// index (that entry only, dc mapped for it), -1 (every entry the view
// shows: each gets dc set up for its page; entries above the window are
// skipped and the first one below it ends the walk) or -(page + 2) (the
// entries on that page, dc set up for the page: each is reached through its
// frame's place and turn).
void viewInvertTextRange(HDC dc, TEXTSTORESTR* store, VIEWSTR* view, int32_t entry,
                         const TEXTPOSSTR* a, const TEXTPOSSTR* b);
// One end of the view's text selection (SELEND_CARET or SELEND_ANCHOR) as a
// position in store: its paragraph (which must be one of the store's), its
// line record and the offset within that record. 0 when the store holds no
// such paragraph or line.
int32_t viewSelectionEndPosition(const VIEWSTR* view, TEXTSTORESTR* store, int32_t which, TEXTPOSSTR* out);
// The same for one entry index, dc mapped for that entry.
void viewInvertEntryTextRange(HDC dc, TEXTSTORESTR* store, VIEWSTR* view, int32_t entry,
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
// Process-wide fast-picture switch: pictures are painted with the quick
// (draft) flag while it is on.
extern int32_t objFastPictures;
int32_t objDrawPicture(DOCUMENTSTR* document, OBJECTSTR* picture, VIEWSTR* view, HDC dc,
                       int32_t print);
// Tells the user that a picture could not be painted (texts 2249 when
// printing, 2366 otherwise, with the picture's file name; title 2257):
// Yes and No with the warning icon when printing, OK with the stop icon
// otherwise. 1 only when the user chose Yes (go on and drop pictures).
struct GXPICSTR;
int32_t objReportPictureMemory(HWND owner, const GXPICSTR* picture, int32_t printing);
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
                               int32_t colour, const BORDERLINESTR* line, const SHADESTR* fill, int32_t print);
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
// The marks of the view's current list on its current page, in the view's
// context clipped to the page; nothing without a current page, outside the
// modes that show marks or with all marks hidden (view flag 0x200).
// Marks are inverted: erasing draws them again (with the handles of the
// kind each was last drawn with).
void viewDrawPageSelectionMarks(VIEWSTR* view, int32_t draw);
// The modes that show selection marks: the object tools (5, 10, 16, 17,
// 18, 21) and objects selected inside a text tool (selection mode 3).
int32_t viewMarksMode(const VIEWSTR* view);
// Whether the view shows its selection marks now: a mode that shows them,
// the selection display on and marks not hidden (view flag 0x200).
int32_t viewMarksShown(VIEWSTR* view);
// Clips a context set up for the page to where its marks show: the page's
// layout-entry rectangle widened by one pixel to the left and top.
void viewClipToPageMarks(VIEWSTR* view, int32_t page, HDC dc);
// Draws (on) or erases one selected object's marks on the view's context
// set up for its page, when the view shows marks and the paint marks the
// object (an object of the current page's own list outside any group).
void viewDrawObjectSelectionMarks(VIEWSTR* view, OBJECTSTR* object, int32_t on);
// The frame and handles of the outermost object owning a text store (its
// owner followed up to the top group), the context set up for its page when
// setup is given. 0 when the store has no owner or the page cannot be set up.
int32_t viewDrawStoreOwnerHandles(VIEWSTR* view, TEXTSTORESTR* store, HDC dc, int32_t setup,
                                  int32_t draw);
// Invalidates the marks area of a text effect's rectangle (logical units of
// dc, or device pixels without one): the handles around it and the knob.
void viewInvalidateEffectMarks(HWND window, HDC dc, const RECT* rect);
// The rotation icon (0 to 7) shown at corner handle 0, 2, 4 or 6 of an
// object turned by angle: the icon turns with the object in steps of 45
// degrees.
int32_t objRotationIconIndex(int32_t handle, int32_t angle);
// The blink phase of the dotted outline (0 black on white, 1 white on black).
int32_t viewBlinkPhase();
void viewSetBlinkPhase(int32_t phase);
// One blink step: the marks of the current page are erased, the phase
// flips and they are drawn again, at once.
void viewBlinkSelection(VIEWSTR* view);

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

// The message by which a view asks its parent window to paint the
// background under the view into a context; lParam points to the record.
enum : uint32_t { VIEW_MSG_PAINT_BACKGROUND = 1141 };
// 32 bytes, zeroed: the context, the view window and the rectangle.
struct VIEWBGPAINTSTR {
  HDC dc;
  HWND window;
  int32_t left, top, right, bottom;
  uint8_t rest[32 - sizeof(HDC) - sizeof(HWND) - 16];
};
static_assert(sizeof(VIEWBGPAINTSTR) == 32);

// The view's WM_PAINT, from BeginPaint to EndPaint: the parent's background
// and the visible pages into the paint's context where the window lies in
// it; then the blink timer runs exactly when the view has selected objects.
void viewOnPaint(DOCUMENTSTR* document, VIEWSTR* view);
// Makes the next visible-pages paint go through a layer (set around an
// immediate repaint after a transparency change or a drag).
void viewPaintThroughLayerOnce(int32_t on);

// One step of the idle band repaint of a view (VIEWSTR::bandState 2 or 3):
// one band of the window, at most viewBandHeight() pixels, is painted into
// the back buffer and copied to the view's context; no other row of the
// window is touched. Edits ask for a repaint by setting bandState to 2
// (from the top of the window). Keyboard or mouse input waiting ends a step
// early with the state kept, so the next step paints the same band.
// PAINT_DONE, PAINT_KEY_PAGE when input stopped it, or the page's failure.
int32_t viewBandRepaint(DOCUMENTSTR* document, VIEWSTR* view);
int32_t viewBandHeight();
void viewSetBandHeight(int32_t height);
// Deletes the back buffer (made again when needed).
void viewFreeBackBuffer();

// Starts the selection blink timer (id 102, 600 ms) on the view's window
// when on is set and it is not running, or kills it when on is 0 and it
// runs. Always 0.
int32_t viewSetBlinkTimer(VIEWSTR* view, int32_t on);
