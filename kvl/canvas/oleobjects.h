// OLE objects of a design (type 10): the document's container, the extent
// of an object in design units, drawing its stored picture inside its box,
// keeping its extent in line with its box, taking objects to and from the
// system clipboard, and the commands that need the object's server (verbs,
// conversion, links, creation), which on this system tell the user that no
// server is there and change nothing.
#pragma once

#include <cstdint>

#include "gxwin/gdi.h"
#include "gxwin/ole.h"

struct DOCUMENTSTR;
struct VIEWSTR;
struct OBJECTSTR;
struct OLEOBJSTR;
struct CELLBORDERSTR;

// Destroys the document's container, if any, and makes a new one named
// after the document's file title (or "Untitled n"), with the document as
// its data. The new container, or null when none could be made.
void* objCreateOleDocument(DOCUMENTSTR* document);
// Lets the view take dropped files (new windows).
int32_t objEnableOleDragDrop(VIEWSTR* view);
// The container's callback (events 0 changed, 1 drag over, 2 drop, 3
// extent changed, 8 drag left).
int32_t objOleDocCallback(GXOLECONTAINER* container, GXOLEOBJECT* object, int32_t event, intptr_t value, void* drop);

// The view's drop target, which the document windows install: event 1 a
// file dragged over the point of the view's window (1 when a drop there
// would be taken), 2 the file dropped there (1 when a picture was made), 8
// the drag left, 7 the drag ended otherwise; the drop check of the drag
// is forgotten after 2, 7 and 8. Unset, nothing is taken.
using OBJOLEDROPPROC = int32_t (*)(VIEWSTR* view, int32_t event, int32_t x, int32_t y);
inline OBJOLEDROPPROC objOleDropHook = nullptr;

// Extents cross the window library in hundredths of a millimetre.
int32_t objOleToHimetric(int32_t designUnits);
int32_t objOleFromHimetric(int32_t himetric);
// The object's extent in design units; 300 x 300 when it reports none.
void objOleNativeExtent(DOCUMENTSTR* document, const GXOLEOBJECT* object, int32_t* width, int32_t* height);
// Binds an object to the record: its native extent, the content size (the
// native extent with nativeSize, then OBJFLAGS 0xA000) and the frame size.
void objOleAttach(VIEWSTR* view, OLEOBJSTR* record, GXOLEOBJECT* object, int32_t nativeSize);
// The server changed the object's extent (event 3): the box follows as the
// record's flags 0x2000 / 0x8000 say, its selection marks in the view
// erased before it changes.
void objOleExtentChanged(DOCUMENTSTR* document, VIEWSTR* view, OLEOBJSTR* record);
// The layout area of a page in the coordinates objects are placed in (from
// its top-left corner). 0, and a 300 x 300 box, for a page not laid out.
int32_t objOlePageArea(const DOCUMENTSTR* document, int32_t page, int32_t box[4]);
// The box a dragged rectangle gives a new object on a page: the rectangle
// put in order; one without width or height (a click) reaches to the right
// and bottom of the page's layout area, and the answer 1 says the object
// takes its own size.
int32_t objOleDragBox(const DOCUMENTSTR* document, const int32_t drag[4], int32_t page, int32_t box[4]);

// Tool 20: an object over the dragged rectangle (the Insert Object dialog
// chooses it). 1 when one was made.
int32_t objCreateOleByDrag(DOCUMENTSTR* document, VIEWSTR* view);
// The record of an object: type 10 around rect (content size the
// rectangle's, or the object's own extent with nativeSize) with the margin
// on page, in the view's design cell. Null when no memory (the object is
// then the caller's still).
OLEOBJSTR* objCreateOleRecord(DOCUMENTSTR* document, VIEWSTR* view, GXOLEOBJECT* object, const int32_t rect[4],
                              int32_t page, int32_t margin, int32_t nativeSize);
// Asks the window library for a new object and builds its record; null
// (after message 2498 unless the choice was cancelled) when none was made.
OLEOBJSTR* objCreateOleObject(DOCUMENTSTR* document, VIEWSTR* view, const int32_t rect[4], int32_t page,
                              int32_t margin, int32_t nativeSize);
// Convert (631, 637) on the current object while at most one object is
// selected; Edit Links (566).
int32_t viewOleConvert(VIEWSTR* view);
int32_t viewOleEditLinks(VIEWSTR* view);
// The Borders command's step for an OLE object: its box is the server's,
// so nothing changes; 1.
int32_t objOleApplyBorders(OBJECTSTR* record, const CELLBORDERSTR* box);
// An OLE object the system clipboard offers (Paste), or with special the
// one Paste Special's choice gives (chosen: the picture format picked
// instead, 0 none). Null when there is none or no container.
GXOLEOBJECT* objOleFromClipboard(VIEWSTR* view, int32_t special, uint32_t* chosen);
// A pasted object in a record of its own extent, at (1200, 1200) with
// margins of 120, on no page. Null when no memory.
OLEOBJSTR* objOleToClipboardRecord(DOCUMENTSTR* document, VIEWSTR* view, GXOLEOBJECT* object);
// Copy of an OLE object to the system clipboard; 1 when it was copied.
int32_t objCopyOleToClipboard(DOCUMENTSTR* document, OBJECTSTR* record);
