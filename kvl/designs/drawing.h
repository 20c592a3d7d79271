// Drawing a design onto its label: the clip to the label's shape, the turn
// of a label that lies turned on its sheet, the background of a design
// side and the layers of a printed label. Used on screen (the board), in
// the print pass and by the render tool.
#pragma once

#include <cstdint>

#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "gxwin/gdi.h"
#include "gxwin/gdiclip.h"
#include "stocks/board.h"

struct PRINTJOBSTR;
struct MFDESIGNSTR;

// "ClipPrint" (default on): the label clip, the centre hole and the
// class-1 artwork in print. ("UnprintableRegion" is the settings' safe
// margins, read by mfPrinterOffsetBounds in designs.h.)
extern int32_t mfClipPrint;

// Progress of one design: (value, 100, data).
typedef void (*MFPROGRESSPROC)(int32_t value, int32_t total, void* data);

// Clip modes of mfBeginDesignClip.
enum : int32_t { MFCLIP_NONE = 0, MFCLIP_RECT = 1, MFCLIP_SHAPE = 2 };

// Clips dc to the label whose top-left corner is origin: mode 1 the label
// rectangle (the outside of its shape painted white when the clip ends),
// mode 2 its shape (disc, artwork outline or rectangle). path 1 builds a
// clip path, falling back to a clip region (the context saved) when the
// context cannot take one. With a print job its own stock gives the
// geometry. 0.
int32_t mfBeginDesignClip(HDC dc, PRINTJOBSTR* job, LAYOUTSETSTR* set, int32_t layout, int32_t block, POINT origin,
                          LABELCLIPSTR* state, int32_t mode, const LABELARTREFSTR* art, int32_t path,
                          int32_t rotation, SIZE nominal);
// Ends what mfBeginDesignClip set. 0.
int32_t mfEndDesignClip(HDC dc, LABELCLIPSTR* state);

// Turns dc for the objects of a design (begin 1) or puts it back (0): the
// window origin moves by minus offset and the context turns by rotation
// about the design's centre of rotation. 1.
int32_t mfRotateDesignDC(HDC dc, int32_t rotation, const RECT* designRect, SIZE nominal, const POINT* offset,
                         GXROTATEPARAMS* save, int32_t begin);

// Draws design `design` of a block (its side 0 front or 1 back, on design
// page `page`) onto the label at labelRect of the output: stock artwork,
// centre hole, background, the objects in their three layer passes, the
// artwork over them, all clipped to the label when clipAndHole is set.
// designRect is where the design's label lies on its design page. 1 when
// drawn, 0 when an object painter failed.
// Whether mfDrawDesign draws the side's background under the objects (1,
// the start of a run); an image export that keeps only the design's own
// pixels turns it off around its call.
extern int32_t mfDrawDesignBackground;
int32_t mfDrawDesign(HDC dc, PRINTJOBSTR* job, VIEWSTR* view, LAYOUTSETSTR* set, MFDESIGNSTR* adaptive,
                     int32_t layout, int32_t page, int32_t block, int32_t design, int32_t rotation,
                     int32_t drawArtwork, int32_t side, const RECT* labelRect, const RECT* designRect,
                     MFPROGRESSPROC progress, void* progressData, int32_t clipAndHole);

// Whether an object draws the same on every label of a print, whatever
// the record, counter, date or playlist entry: no field code in its text,
// no field or merge file behind its picture, no member that changes, and
// (wrapMoves 0) no obstacle whose outline changes for its text to wrap
// around. Tables, barcodes, OLE objects, inline objects and generated
// objects count as changing. 1 or 0.
int32_t mfObjectDrawsAlike(DOCUMENTSTR* document, OBJECTSTR* object, int32_t wrapMoves);
// Whether the outline text wraps round an object is the same on every
// label: the object draws alike, or it is a barcode (text wraps round its
// frame, which no record changes). 1 or 0.
int32_t mfObjectOutlineAlike(DOCUMENTSTR* document, OBJECTSTR* object);

// The print pass's call for one label position of a sheet: draws the
// block's next design on its next label position and advances both
// counters (the job's own stock, when it has one, gives the label
// geometry). 0 when the block does not print this side, else 1.
int32_t mfDrawDesignForPrint(PRINTJOBSTR* job, HDC dc, VIEWSTR* view, LAYOUTSETSTR* set, MFDESIGNSTR* adaptive,
                             int32_t layout, int32_t block, int32_t landscape, int32_t side, int32_t designCount,
                             int32_t designOffset, int32_t drawArtwork, MFPROGRESSPROC progress,
                             void* progressData);

// ---------------------------------------------------------------------------
// Backgrounds of design sides.

// Makes sure the side's natural size is known: 1 when it is (or cannot be
// computed for want of a resolution), 0 when the picture cannot be loaded.
int32_t mfLoadBackgroundSize(LABELSIDESTR* side);

// Paints the side's background (picture, colour fill or both) into
// labelRect: margins (x, y; null for none) reach past the label, brush
// options go to the fill-brush cache. With a design rectangle every paint
// is turned by mfRotateDesignDC (rotation, designRect, nominal). 0.
int32_t mfDrawBackground(HDC dc, DOCUMENTSTR* document, MFDESIGNSTR* adaptive, LABELSIDESTR* side,
                         const int32_t* margins, const int32_t* inset, const RECT* labelRect, int32_t brushOption1,
                         int32_t sideIndex, int32_t brushOption2, int32_t unused, int32_t rotation,
                         const RECT* designRect, SIZE nominal);

// The background positioning mode's program-wide state, kept here for the
// painter: a drag of the background in progress (the stored picture record
// then carries 0x80 in its display flags while it is painted), and the
// draft flag (set during a drag and for half a second after a wheel step),
// under which the positioning mode paints the picture as a quick draft:
// nearest pixels, no smoothing.
void mfSetBackgroundDrag(int32_t dragging);
int32_t mfBackgroundDragging();
void mfSetBackgroundDraft(int32_t draft);
int32_t mfBackgroundDraft();
// The positioning mode paints its picture from one reduced preview (at
// most 800 pixels a side) kept for the program; 1 while it holds one.
// The first background painted outside the mode lets it go.
int32_t mfBackgroundPreviewHeld();

// The covering rectangle of mode 4: the smallest of the picture's aspect
// ratio over rect, scaled, centred and moved by offsets; its size becomes
// the side's natural size.
void mfFitBackgroundRect(LABELSIDESTR* side, RECT* rect, const int32_t* offsets);

// The picture's rectangle for a mode that places it inside or around the
// label rectangle (modes 0, 1, 3, 4 and others; tiled mode leaves it).
void mfPlaceBackgroundRect(LABELSIDESTR* side, RECT* picture, const int32_t* offsets);

// The device region the background makes opaque, or null.
HRGN mfBackgroundRegion(HDC dc, DOCUMENTSTR* document, MFDESIGNSTR* adaptive, LABELSIDESTR* side,
                        const int32_t* margins, const int32_t* inset, const RECT* labelRect);

// The crop fractions (1/10,000 of the picture) that cut a picture placed at
// *picture down to the part inside label; the rectangle becomes that part.
void mfCropToLabel(RECT* picture, const RECT* label, int32_t crop[4]);

// Side accessors.
int32_t mfSideBackgroundInfo(MFDESIGNSTR* adaptive, int32_t block, LABELDESIGNSTR* row, int32_t sideIndex,
                             char16_t* path, uint16_t* placement, int32_t* scale, int32_t* zoom,
                             int32_t* dataPosition, int32_t* brightness, int32_t* offsets, int32_t* kind);
int32_t mfSetSideColour(LAYOUTSETSTR* set, MFDESIGNSTR* adaptive, int32_t block, LABELDESIGNSTR* row,
                        int32_t sideIndex, const uint8_t colour[6]);
int32_t mfGetSideColour(MFDESIGNSTR* adaptive, int32_t block, LABELDESIGNSTR* row, int32_t sideIndex,
                        uint8_t colour[6]);
int32_t mfGetSideFlags(LABELDESIGNSTR* row, int32_t sideIndex, uint16_t* flags);
int32_t mfSetSideFlags(LAYOUTSETSTR* set, LABELDESIGNSTR* row, int32_t sideIndex, uint16_t flags);
void mfSaveDC(HDC dc);
void mfRestoreDC(HDC dc);
