// Label shapes from artwork: the closed outline that a die-cut label which
// is not a plain rectangle or disc carries as line and arc records (outline
// role 0x20), turned into a polygon for clipping and outlining.
#pragma once

#include <cstdint>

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
