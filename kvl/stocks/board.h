// The board of a label document: the sheet of the current layout with its
// paper, the stock's artwork, the labels' shapes, centre holes and
// outlines, drawn around the designs of the labels; and the drawing of
// artwork blocks and centre holes into a label's rectangle on any context.
#pragma once

#include <cstdint>

#include "doc/layoutset.h"
#include "gxwin/gdi.h"

struct DOCUMENTSTR;
struct VIEWSTR;
struct PRINTJOBSTR;

// ---------------------------------------------------------------------------
// Walking an artwork block.

struct ARTWALKSTR {
  HDC dc;  // null when only geometry is wanted
  LABELARTREFSTR ref;
  int32_t role;     // required flags & 0x183, -1 any
  int32_t overlay;  // required flags & 0x4, -1 any
  int32_t side;     // 0 front, 1 back (8 once begun), -1 any
  int32_t angle;    // 0, 90, 180, 270
  int32_t outline;  // required flags & 0x30, -1 any
  int32_t rotate;
  POINT origin;
  RECT area;    // the artwork area in the rotated frame
  RECT target;  // the label's rectangle
  int32_t width, height;
  int32_t sourceX, sourceY;
  int32_t extentX, extentY;
  GXROTATEPARAMS saved;
  const uint8_t* head;
  const uint8_t* cursor;
  const uint8_t* end;  // end of the records
  int32_t variable;
  int32_t index;
  const uint8_t* record;  // the current record's common head
  uint16_t kind, flags;
  RECT rect;  // the current record's rectangle in drawing units
  const uint8_t* data;  // its kind data
  uint32_t dataBytes;   // bytes of kind data that lie inside the block
};

// 0 when the walk can go on, 1 when there is nothing to walk.
int32_t stkArtWalkBegin(ARTWALKSTR* walk);
// 1 with the next passing record current, 0 at the end.
int32_t stkArtWalkNext(ARTWALKSTR* walk);
// Puts the context's rotation back.
void stkArtWalkEnd(ARTWALKSTR* walk);

// ---------------------------------------------------------------------------
// Artwork drawing and centre holes.

// A colour record (mode byte, red, green, blue): 0 with the colour in out
// (mode 0 its own, 2 `colour`, others black), -1 for mode 1 (none).
int32_t stkArtColour(const uint8_t record[4], COLORREF colour, COLORREF* out);
// A solid brush or pen of width 0 in the record's colour, null for none; the
// caller deletes it.
HBRUSH stkArtBrush(const uint8_t record[4], COLORREF colour);
HPEN stkArtPen(const uint8_t record[4], COLORREF colour);
// True when a value is -5555 (unset) or the points are more than 1 apart
// on either axis.
bool stkPointsApart(int32_t x1, int32_t x2, int32_t y1, int32_t y2);
// The arc quadrant code turned by the angle (0 -> 1 -> 3 -> 2 -> 0 per 90).
int32_t stkRotateQuadrant(int32_t code, int32_t angle);
// Draws the records of the block that pass the filters into rect (extent:
// the label's size in stock units). 1 when a record of kinds 1 to 8 was
// drawn.
int32_t stkDrawArt(const LABELARTREFSTR* ref, HDC dc, const RECT* rect, SIZE extent, int32_t role, int32_t overlay,
                   int32_t side, COLORREF colour, int32_t angle);
// The centre hole ellipse of a label, with the pen and brush (either null).
void stkDrawCentreHole(HDC dc, const RECT* rect, SIZE extent, int32_t holeSize, int32_t bleed, HPEN pen,
                       HBRUSH brush, int32_t whole, int32_t angle);
// Removes the centre hole from the clip (remove non-zero); the clip of a
// context can only shrink, so adding it back leaves the clip as it is.
void stkClipCentreHole(HDC dc, const RECT* rect, SIZE extent, int32_t holeSize, int32_t bleed, int32_t remove,
                       int32_t lessBleed, int32_t angle, int32_t enabled);
// The hole's ellipse as both painters compute it; false when there is none.
bool stkCentreHoleRect(const RECT* rect, SIZE extent, int32_t holeSize, int32_t bleed, int32_t lessBleed,
                       int32_t angle, RECT* out);

// ---------------------------------------------------------------------------
// Board rendering.

// Display options of the board (bits of the designer's display flags).
enum : uint32_t {
  BOARD_CLIP_TO_LABEL = 0x4,
  BOARD_SAFE_MARGINS = 0x400,
  BOARD_BLEND_BACKGROUND = 0x40000,
  BOARD_PREVIEW_MODE = 0x400000,
  BOARD_PREVIEW_BORDERS = 0x800000,
};
// The display flags the board reads (the settings' defaults until the
// application frame sets them) and the show-stock-artwork option.
extern uint32_t stkBoardDisplayFlags;
extern int32_t stkBoardShowArtwork;

// Render types: 0 screen after the page's objects, 1 screen before them,
// 2 preview after the designs, 3 preview before them.
enum : int32_t { BOARD_SCREEN_AFTER = 0, BOARD_SCREEN_BEFORE = 1, BOARD_PREVIEW_AFTER = 2, BOARD_PREVIEW_BEFORE = 3 };

// The state carried per context from the call before a page's objects to
// the call after them.
struct LABELCLIPSTR {
  int32_t cosmetic;
  int32_t clip;
  int32_t pendingOutline;
  RECT outline;
  LABELARTREFSTR art;
  int32_t disc;
  SIZE size;
  int32_t angle;
};
LABELCLIPSTR* stkCosmeticSlot(HDC dc);
void stkCosmeticSlotSetDC(LABELCLIPSTR* state, HDC dc2);
void stkCosmeticSlotFree(HDC dc);

// Renders the layers of the sheet that holds the page into *dc: block -2
// every block with the sheet's layers, -1 the sheet's layers alone, n only
// block n. With a job (print preview) the job answers every question about
// the sheet; without one, types 2 and 3 place the labels on the sheet of
// the view's layout.
int32_t stkRenderBoard(int32_t type, DOCUMENTSTR* document, VIEWSTR* view, HDC* dc, int32_t page, int32_t active,
                       int32_t finish, int32_t block, PRINTJOBSTR* job);
// The page-paint hook of a label document: stkRenderBoard with block -2.
int32_t stkBoardPageHook(int32_t type, DOCUMENTSTR* document, VIEWSTR* view, HDC* dc, int32_t page, int32_t active,
                         int32_t finish);
// Fills the sheet's page with the paper colour (frameIt 0) or frames it
// with the document's page-frame brush off screen (frameIt 1). 0.
int32_t stkPaintSheetPaper(HDC dc, int32_t frameIt, DOCUMENTSTR* document, VIEWSTR* view, int32_t page,
                           COLORREF colour, int32_t screen, LAYOUTSETSTR* set, PRINTJOBSTR* job);
// A label's artwork in its roles (0x100 instead of 0 in Preview Mode on
// screen, then 2; role 1 only with the clip flag and not for preview). 0.
int32_t stkDrawLabelArt(const LABELARTREFSTR* ref, HDC dc, const RECT* rect, SIZE extent, int32_t overlay,
                        int32_t side, COLORREF colour, int32_t preview, int32_t angle, int32_t clipFlag);
// Changes the clip of dc by a label's artwork: with clipFlag or strict the
// areas of its role-1 records of the side (any overlay value) are taken out
// (remove) or put back (no remove); then, without remove and when stock
// artwork is shown or strict, the areas of its overlay records of roles 0
// and 2 are taken out. 0.
int32_t stkClipArtForDesign(const LABELARTREFSTR* ref, HDC dc, const RECT* rect, SIZE extent, int32_t side,
                            int32_t strict, int32_t remove, int32_t angle, int32_t clipFlag);

// ---------------------------------------------------------------------------
// The unprintable band and the sizing handles.

// The offset rectangle of a block (left, top, right, bottom; each 0 or
// negative, in design units): how far its labels reach into the current
// printer's non-printable margins, folded with the labels' own offsets by
// the adaptive designs (which also record whether the labels cross the
// margins). All 0 for a block whose label offsets are 0. 1 when out was
// filled.
int32_t stkBoardOffsetRect(LAYOUTSETSTR* set, int32_t layout, int32_t block, RECT* out);
// Paints the translucent white band over the part of a label that the
// printer cannot reach: the bleed rectangle less the inner rectangle the
// offsets leave (a ring for a disc, four bands for other labels), white
// blended at 220 of 255 over what lies below. Nothing when no offset is
// negative.
void stkPaintUnprintableBand(HDC dc, const RECT* bleed, const RECT* offsets, int32_t disc);
// The band of every label of a block on one sheet of a layout drawn whole
// (a sheet rendered outside a board window, with the Safe Margins switch
// on): each label's band as the board paints it over the label's design,
// inside the label's shape less its centre hole and its artwork's white
// areas when designs are clipped to the label. Paint it after the labels' designs and before the board's
// layers after them (artwork, outlines). The number of labels that got a
// band (0 for a hidden block or one whose offset rectangle is all 0).
int32_t stkPaintSheetBands(HDC dc, LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t sheet);

// 1 while a view scrolls in background size and position mode: the
// sizing handles of the label frame are then not drawn.
extern int32_t stkFrameHandleSwitch;
// The sizing-handle boxes (12 units square) of a board area width x height
// from (0, 0), with their codes (4 to 11; null codes: not wanted): the
// eight edge boxes, then the inner boxes of the centred 96-unit square
// when there is room above it (codes 5, 9) or to its left (11, 7). At most
// max; their count.
int32_t stkFrameHandleBoxes(int32_t width, int32_t height, RECT* boxes, int32_t* codes, int32_t max);
// The boxes of a design view's board area in the view's device units; 0
// without a board area.
int32_t stkFrameHandleRects(VIEWSTR* view, RECT* boxes, int32_t max);
// Draws a view's handle boxes on dc (logical units) with the window
// library's stock pen 21 and stock brush 4.
void stkDrawFrameHandles(VIEWSTR* view, HDC dc);
