// Label shapes from artwork: the closed outline that a die-cut label which
// is not a plain rectangle or disc carries as line and arc records (outline
// role 0x20), turned into a polygon for clipping and outlining.
#pragma once

#include <cstdint>

#include "gxmemman/stream.h"
#include "gxwin/gdiclip.h"
#include "gxwin/picture.h"
#include "stocks/board.h"

// Block flag: the block holds label-shape outline records.
constexpr uint16_t STK_ART_LABEL_SHAPE = 0x0200;
// Record flags of the outline roles (flags & 0x30).
constexpr int32_t STK_ART_OUTLINE_SHAPE = 0x20;

// Maps a point of the unrotated artwork area at the target's top-left
// corner into the target turned by angle (0, 90, 180 or 270).
POINT stkRotateArtPoint(POINT p, const RECT* target, int32_t angle);

// Appends the current line or kind-7 arc record of a walk to the polygon of
// *count points: 1 to go on, 0 when the path closed (the closing point is
// not counted), -1 when the polygon reached its capacity.
int32_t stkArtPathPoints(const ARTWALKSTR* walk, int32_t* count, POINT* points, int32_t capacity);

// The first closed outline of lines and kind-7 arcs among the records that
// pass the side, outline and role filters, mapped into rect (the label's
// extent in stock units) and turned by angle: its number of points, 0 when
// there is none. points holds at least 512 entries.
int32_t stkArtOutlinePoints(const LABELARTREFSTR* ref, int32_t side, int32_t outline, int32_t role, const RECT* rect,
                            SIZE extent, POINT* points, int32_t angle);

// The label's shape outline (front side, outline role 0x20, any role): its
// number of points, 0 when the block has no label-shape records or none
// close. points holds at least 512 entries.
int32_t stkArtClipPolygon(const LABELARTREFSTR* ref, POINT* points, const RECT* rect, SIZE extent, int32_t angle);

// ---------------------------------------------------------------------------
// Blocks, flags and pictures.

// Writes the artwork block that ref names for a stock embedded in a
// document: pictures that lie in the stock file (picture flags neither
// 0x1 nor 0x4) are moved into the block's picture extension, so that the
// block no longer needs the stock file. With a memory block or an open
// file the block goes to its end (memory) or current position (file) and
// that position is returned (an empty memory block's is 0); with neither,
// the number of bytes a write would produce. 0 when the block or one of
// its pictures cannot be read or the bytes cannot be written.
uint32_t stkWriteArt(GXMEMBLOCK* mem, GXFILE file, LABELARTREFSTR* ref);

// The total size of a block in memory whose bytes are known to be whole
// (header, records and the picture extension when flagged); 0 for null.
uint32_t stkArtBlockBytes(const void* data);
// The same for the block at the stream's position, which stays where it
// was; 0 when the header cannot be read.
uint32_t stkArtBlockSizeInFile(GXFILE file);
// The OR of the block flags of one block's artwork (block >= 0), or of the
// layout's sheet artwork and every block's (block < 0).
uint16_t stkArtFlags(LAYOUTSETSTR* set, int32_t block, int32_t layout);
// A temporary file holding the length bytes that start offset bytes after
// base (a picture moved into a block of an embedded stock), made once per
// base, offset and length: 1 with its path (261 units), 0 on failure.
int32_t stkArtPictureTempFile(GXCHAR* path, const void* base, int32_t offset, uint32_t length);
// Frees the entries of the temporary files whose data lies in the given
// bytes (an embedded stock being released) for reuse.
void stkArtReleasePictureFiles(const void* start, uint64_t bytes);
// The picture record of the walk's current picture record (kinds 1 and 8)
// located as its picture flags say; false when it names nothing that can
// be read.
bool stkArtLocatePicture(const ARTWALKSTR& walk, GXPICSTR* picture);

// ---------------------------------------------------------------------------
// Clips, polygons and the label's clip region.

// Changes the clip of dc by the filled rectangles and ellipses (taken out
// with remove, else added) and the opaque pictures (always taken out) among
// the records that pass the filters. 0 when a record of an unknown kind
// ended the walk, else 1.
int32_t stkClipToArt(const LABELARTREFSTR* ref, HDC dc, const RECT* rect, SIZE extent, int32_t role,
                     int32_t overlay, int32_t side, int32_t remove, int32_t angle);
// The first closed polygon of lines and kind-7 arcs among the records that
// pass the filters (a record of another kind empties the polygon): 0 with
// *count points, 1 when none closed, -1 when one grew past capacity.
int32_t stkArtPolygon(const LABELARTREFSTR* ref, const RECT* rect, SIZE extent, int32_t role, int32_t overlay,
                      int32_t side, int32_t angle, int32_t outline, POINT* points, int32_t* count, int32_t capacity);
// The label-shape polygon (outline role 0x20) as a winding region in the
// device units of dc; null when there is none.
HRGN stkArtPolygonRegion(const LABELARTREFSTR* ref, HDC dc, const RECT* rect, SIZE extent, int32_t role,
                         int32_t overlay, int32_t side, int32_t angle);
// The region of a label in device units (rect): the ellipse of a disc, else
// its shape polygon (unless noPolygon) or its rectangle, less a centre hole
// of diameter hole (stock units) when hole > 0. The caller deletes it.
HRGN stkLabelClipRegion(const LABELARTREFSTR* ref, const RECT* rect, SIZE extent, int32_t disc, int32_t angle,
                        int32_t noPolygon, int32_t hole);
HRGN stkLabelClipRegion2(const LABELARTREFSTR* ref, const RECT* rect, SIZE extent, int32_t disc, int32_t angle,
                         int32_t noPolygon);
// Paints white over the area between rect (grown by 1) and the label's
// shape: its circle for a disc, else its shape polygon of at least 5
// points. 0.
int32_t stkDrawLabelOutline(HDC dc, const LABELARTREFSTR* ref, const RECT* rect, SIZE extent, int32_t disc,
                            int32_t angle);

// ---------------------------------------------------------------------------
// Outline objects of a label's shape (the adaptive designs' wrap obstacles,
// made by `mfNewOutline`).

struct OBJECTSTR;
struct GXPOOL;

// Appends to the chain that starts at list an outline object for each
// rectangle and ellipse record, and for each closed path of lines and
// kind-7 arcs, among the records of the block that pass the side, outline
// and role filters, mapped into rect (extent: the label's size in stock
// units), inset or grown by margin. The chain's first outline (the first
// new one when list is null); list itself when nothing could be read.
OBJECTSTR* stkArtToOutlines(const LABELARTREFSTR* ref, GXPOOL* pool, int32_t side, int32_t outline, int32_t role,
                            const RECT* rect, SIZE extent, OBJECTSTR* list, int32_t inset, int32_t margin);
// Appends the centre hole of size holeSize (stock units) as an elliptical
// outline centred in rect and grown by margin. The chain's first outline;
// list itself when the hole size is not positive or no outline was made.
OBJECTSTR* stkAddHoleOutline(GXPOOL* pool, const RECT* rect, SIZE extent, OBJECTSTR* list, int32_t holeSize,
                             int32_t margin);
