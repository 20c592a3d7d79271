// Guide lists: an i16 count, then the positions in ascending order, in one
// allocation of the document's pool. A null list means no guides.
// Positions are design units relative to the current design cell's origin.
#pragma once

#include <cstdint>

struct DOCUMENTSTR;

// The number of guides of a list (0 for a missing list).
int32_t guideCount(const int16_t* list);
// The position of guide index, or 0 when index is outside the list.
int32_t guideAt(const int16_t* list, int32_t index);
// Adds position in order; a guide within 7 units (inclusive) leaves the list
// as it was. Returns the list (it may have moved), or null when memory ran out.
int16_t* rulerAddGuide(DOCUMENTSTR* document, int16_t* list, int32_t position);
// A copy of list from the document's pool (a missing list copies as an
// empty one, count 0), or null when memory runs out.
int16_t* rulerCloneGuideList(DOCUMENTSTR* document, const int16_t* list);
// Removes entry index (nothing for an index outside the list).
int16_t* guideRemoveAt(int16_t* list, int32_t index);
// Removes entry index and inserts position in order; a guide already at
// exactly that position absorbs the moved one.
int16_t* rulerMoveGuide(int16_t* list, int32_t index, int32_t position);
// Removes the first guide within 7 units (inclusive) of position.
int16_t* rulerDeleteGuide(int16_t* list, int32_t position);
// The guide closest to position with |g - position| <= distance (the first
// on ties), else INT32_MAX.
int32_t guideNearestValue(int32_t position, const int16_t* list, int32_t distance);
// Index of the guide closest to position when its distance is strictly
// below tolerance (the first on ties), else -1.
int32_t guideHitIndex(const int16_t* list, int32_t position, int32_t tolerance);

struct VIEWSTR;

// A guide dropped from a ruler at page position y (x): added to the master
// record of the page's format, with its undo. 1, or 0 for a position
// outside the design cell or the page, or without a master record.
int32_t viewAddHorzGuide(DOCUMENTSTR* document, VIEWSTR* view, int32_t page, int32_t y);
int32_t viewAddVertGuide(DOCUMENTSTR* document, VIEWSTR* view, int32_t page, int32_t x);
// A dragged guide released at y (x); index carries 0x8000 for the master
// record. A guide released outside the view's window or off the design cell
// is deleted. 1, or 0 when there is no such guide or no undo.
int32_t viewMoveHorzGuide(DOCUMENTSTR* document, VIEWSTR* view, int32_t page, int32_t index, int32_t y);
int32_t viewMoveVertGuide(DOCUMENTSTR* document, VIEWSTR* view, int32_t page, int32_t index, int32_t x);
