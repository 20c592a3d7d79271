// The design view as a drop target for picture files and its Paste
// Special: a picture file dragged over the view shows a corner mark where
// it would go, and dropped becomes a picture object there; Paste Special
// takes an OLE object or a picture format from the system clipboard.
#pragma once

#include <cstdint>

#include "gxwin/gdi.h"

struct VIEWSTR;
struct GXOLECONTAINER;

// 1 when the drag in progress offers a file (format 15) that loads as a
// picture.
int32_t viewOleDropHasPicture(VIEWSTR* view, GXOLECONTAINER* container);
// A drag (drop 0) answers from the drag's drop check once it has one,
// else checks and keeps the answer; a drop (drop 1) checks again and makes
// a picture object at the point (x, y in the view's window), on the page
// under it, pasted there under undo kind 23, and turns the view to object
// selection. 1 when the drop is (or would be) taken.
int32_t viewOleDropPicture(VIEWSTR* view, int32_t x, int32_t y, int32_t drop);
// The drop mark follows the drag: accepted, it stands at the point (a new
// place erases the old mark first); refused or left (accepted 0), the mark
// goes. The drag state holds tracking kind 19 and the box from the point
// 1200 units right and down while a mark shows.
void viewOleDragOver(VIEWSTR* view, int32_t x, int32_t y, int32_t accepted);
// Draws (and, drawn again, erases) the corner mark at a point of a page:
// a bar 1 pixel wide and 12 high down from it, then four 2-pixel dashes
// with 2-pixel gaps; the same to the right. Inverted pixels.
void viewDrawDropMark(VIEWSTR* view, HDC dc, int32_t page, int32_t x, int32_t y);
// The drop target the container's callback calls (event 1 drag over, 2
// drop, 8 left, 7 ended); the drop check is forgotten when a drag ends.
int32_t viewOleDropEvent(VIEWSTR* view, int32_t event, int32_t x, int32_t y);
// Paste Special (458): the OLE object the clipboard offers, chosen in the
// dialog, is pasted as Paste pastes it (txtPasteOleObject); a picture
// format chosen instead is pasted as a picture. 1 when something was
// pasted.
int32_t viewPasteSpecial(VIEWSTR* view);
