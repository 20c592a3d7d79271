// OLE objects of a design (see oleobjects.h).
#include "canvas/oleobjects.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "canvas/objcmds.h"
#include "canvas/objinline.h"
#include "canvas/objects.h"
#include "canvas/objselect.h"
#include "canvas/objservices.h"
#include "canvas/objtrack.h"
#include "canvas/objtypes.h"
#include "canvas/oledlg.h"
#include "canvas/paint.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxmemman/arith.h"
#include "gxmemman/path.h"
#include "gxmemman/pool.h"
#include "gxwin/gxwin.h"
#include "gxwin/olelinks.h"

namespace {

// Ties records of a design to the window library's OLE objects. Each document has one container;
// objCreateOleRecord makes a record and objOleAttach binds an object to it, setting the object's
// data so that objOleDocCallback can find the record again. Sizes are held three ways: the outer
// box, the content inside margins and insets, and the native extent the object reports.
// objOleSyncExtent carries a changed box to the object, and objOleExtentChanged carries a changed
// object to the box. Creation needs the container, so objCreateOleDocument comes first.
constexpr uint32_t kUntitled = 2075, kCannotCreate = 2498;
constexpr uint32_t kFollowsExtent = 0x2000, kKeepsWidth = 0x8000;
// Stands in for an extent the object cannot give and for a page without a layout entry; a quarter
// of an inch in design units.
constexpr int32_t kDefaultExtent = 300;
constexpr uint32_t kDocPicturesDropped = 0x0020;
constexpr uint32_t kPrintPass = 2;

// The picture formats Paste Special offers besides an OLE object.
const GXOLECLIPFORMAT kPasteFormats[] = {{3, u"Picture (Metafile)", u"a static picture"},
                                         {8, u"Picture (DIB)", u"a static picture"},
                                         {2, u"Picture (Bitmap)", u"a static picture"},
                                         {0, nullptr, nullptr}};

// Sums and conversions are done in 64 bits and clamped here, so an extreme size ends at the limit
// instead of wrapping round.
int32_t Sat(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

GXOLEOBJECT* ObjectOf(const OLEOBJSTR* o) { return static_cast<GXOLEOBJECT*>(o->oleObject); }

// The record's box inside its margins and insets.
void ShownBox(const OLEOBJSTR* o, int64_t* w, int64_t* h) {
  *w = int64_t{o->width} - o->marginLeft - o->marginRight - o->insets[0] - o->insets[2];
  *h = int64_t{o->height} - o->marginTop - o->marginBottom - o->insets[1] - o->insets[3];
}

}  // namespace

// Design units are 1200 to the inch, HIMETRIC units 2540. The division truncates, so a round trip
// can lose a unit: 100 becomes 211, and 211 comes back as 99.
int32_t objOleToHimetric(int32_t d) {
  const int64_t v = int64_t{d} * 2540 / 1200;
  return Sat(v);
}
int32_t objOleFromHimetric(int32_t h) {
  const int64_t v = int64_t{h} * 1200 / 2540;
  return Sat(v);
}

// Replaces a container the document already has. When creation fails, oleContainer stays null, and
// the functions that create objects test for that.
void* objCreateOleDocument(DOCUMENTSTR* d) {
  if (!d) return nullptr;
  if (d->oleContainer) {
    gxOleDocDestroy(d->oleContainer);
    d->oleContainer = nullptr;
  }
  std::u16string name;
  // The container is named after the file's title, or for an unsaved document after the untitled
  // string, a space and the document's number.
  if (d->path[0]) {
    char16_t title[261] = {};
    gxGetFileTitle(d->path, title);
    name = title;
  } else {
    char16_t untitled[64] = {};
    gxLoadString(nullptr, kUntitled, untitled, 64);
    name = std::u16string(untitled) + u" ";
    for (char c : std::to_string(d->untitledNumber)) name += static_cast<char16_t>(c);
  }
  GXOLECONTAINER* c = gxOleDocCreate(d->stream, name.c_str(), objOleDocCallback);
  // objOleDocCallback gets only the container and reads the document back from this data; without
  // it every event would be answered with 0.
  if (c) gxOleDocSetData(c, d);
  d->oleContainer = c;
  return c;
}

// Needs both the window and the container, so it can only succeed after objCreateOleDocument.
int32_t objEnableOleDragDrop(VIEWSTR* view) {
  if (!view || !view->document || !view->window || !view->document->oleContainer) return 0;
  return gxOleDocAllowDragDrop(view->window, view->document->oleContainer, 1);
}

// Both results are at least 1, so callers may divide by them. A missing object, a failed query or
// an empty extent gives the default square.
void objOleNativeExtent(DOCUMENTSTR*, const GXOLEOBJECT* object, int32_t* width, int32_t* height) {
  SIZE s{};
  if (object && gxOleObjGetExtent(object, &s) && s.cx > 0 && s.cy > 0) {
    *width = std::max(1, objOleFromHimetric(s.cx));
    *height = std::max(1, objOleFromHimetric(s.cy));
  } else {
    *width = *height = kDefaultExtent;
  }
}

// The record takes over the object and destroys the one it held before, unless it is the same one.
// With nativeSize the object's own extent becomes the content size and both scaling flags are set;
// without it the content size already in the record stays, so that must be set beforehand.
void objOleAttach(VIEWSTR* view, OLEOBJSTR* o, GXOLEOBJECT* object, int32_t nativeSize) {
  if (!o) return;
  int32_t nw = 0, nh = 0;
  objOleNativeExtent(view ? view->document : nullptr, object, &nw, &nh);
  if (o->oleObject && o->oleObject != object) gxOleObjDestroy(ObjectOf(o));
  o->oleObject = object;
  o->nativeWidth = nw;
  o->nativeHeight = nh;
  if (nativeSize) {
    o->contentWidth = nw;
    o->contentHeight = nh;
    o->flags |= kFollowsExtent | kKeepsWidth;
  }
  // The outer size follows from the content size: content 600 with margins of 120 gives 840.
  o->width = Sat(int64_t{o->marginLeft} + o->contentWidth + o->marginRight);
  o->height = Sat(int64_t{o->marginTop} + o->contentHeight + o->marginBottom);
  gxOleObjSetData(object, o);
}

// Called by the object layout: a box that no longer matches the content
// size gives both the content size and the extent its size.
int32_t objOleSyncExtent(DOCUMENTSTR* d, OBJECTSTR* object) {
  if (!object || object->type != OBJ_OLE) return 0;
  auto* o = static_cast<OLEOBJSTR*>(object);
  int64_t w = 0, h = 0;
  ShownBox(o, &w, &h);
  // Returns 0 when there is nothing to do: the box leaves no room for content, or the content
  // already has that size.
  if (w <= 0 || h <= 0 || (w == o->contentWidth && h == o->contentHeight)) return 0;
  (void)d;
  // Content and native extent are set to the same size, as the object is about to be told to take
  // it. A box 1000 wide with margins of 120 and insets of 10 gives 740, sent as 1566 HIMETRIC.
  o->contentWidth = o->nativeWidth = Sat(w);
  o->contentHeight = o->nativeHeight = Sat(h);
  const SIZE s{objOleToHimetric(o->contentWidth), objOleToHimetric(o->contentHeight)};
  gxOleObjSetExtent(ObjectOf(o), &s);
  return 1;
}

// Draws from the outside in: margins come off the outer rectangle for lines and fill, then insets
// come off for the object's picture. The answer is 0 on every path.
int32_t objDrawOle(DOCUMENTSTR* d, VIEWSTR*, OBJECTSTR* object, HDC dc, uint32_t flags) {
  if (!object || !dc) return 0;
  auto* o = static_cast<OLEOBJSTR*>(object);
  RECT outer;
  objGetRect(o, &outer, 1);
  const RECT content{outer.left + o->marginLeft, outer.top + o->marginTop, outer.right - o->marginRight,
                     outer.bottom - o->marginBottom};
  const bool print = (flags & kPrintPass) != 0;
  objDrawBox(d, dc, content.left, content.top, content.right, content.bottom, o->border.sides, &o->border.shade,
             print ? 1 : 0);
  // Pictures dropped for the rest of a print job take OLE contents with
  // them; their box is still drawn.
  if (print && d && (d->viewFlags & kDocPicturesDropped)) return 0;
  const RECT inner{content.left + o->insets[0], content.top + o->insets[1], content.right - o->insets[2],
                   content.bottom - o->insets[3]};
  // Insets can use up a small box completely; the object is then not asked to draw.
  if (inner.right > inner.left && inner.bottom > inner.top)
    gxOleObjDraw(d ? d->oleContainer : nullptr, ObjectOf(o), dc, &inner);
  return 0;
}

// Brings the record up to date after the object has changed its own extent. With neither scaling
// flag set, only the native extent is noted and the box stays as it is.
void objOleExtentChanged(DOCUMENTSTR* d, VIEWSTR* view, OLEOBJSTR* o) {
  if (!o) return;
  int32_t nw = 0, nh = 0;
  objOleNativeExtent(d, ObjectOf(o), &nw, &nh);
  // A record read from a file has not asked for the old extent: its shown
  // size stands for it.
  if (o->nativeWidth <= 0 || o->nativeHeight <= 0) {
    o->nativeWidth = o->contentWidth > 0 ? o->contentWidth : nw;
    o->nativeHeight = o->contentHeight > 0 ? o->contentHeight : nh;
  }
  if (nw == o->nativeWidth && nh == o->nativeHeight) return;
  if (o->flags & (kFollowsExtent | kKeepsWidth)) {
    // The marks are inverted: they go while the box is the one they were
    // drawn around.
    if (o->state & OS_SELECTED) viewDrawObjectSelectionMarks(view, o, 0);
    const int64_t sides = int64_t{o->marginLeft} + o->marginRight + o->insets[0] + o->insets[2];
    const int64_t ends = int64_t{o->marginTop} + o->marginBottom + o->insets[1] + o->insets[3];
    // Tested first, so it wins when both flags are set, as objOleAttach leaves them.
    if (o->flags & kFollowsExtent) {
      // The scale is held as a whole percentage of the old extent: content 600 over native 300 is
      // 200, so a new native width of 400 gives 800. It must be taken before the native fields are
      // overwritten.
      const int32_t sx = gxSMulDiv(o->contentWidth, 100, o->nativeWidth);
      const int32_t sy = gxSMulDiv(o->contentHeight, 100, o->nativeHeight);
      o->contentWidth = gxSMulDiv(nw, sx, 100);
      o->contentHeight = gxSMulDiv(nh, sy, 100);
      o->width = Sat(sides + o->contentWidth);
    } else {
      // Here the outer width is fixed and only the height gives way: content 600 wide with a new
      // extent of 300 x 150 becomes 300 high.
      o->contentWidth = Sat(int64_t{o->width} - sides);
      o->contentHeight = gxSMulDiv(o->contentWidth, nh, nw);
    }
    // Content size and box change together; otherwise objOleSyncExtent would see a mismatch during
    // layout and resize the object in turn.
    o->height = Sat(ends + o->contentHeight);
    o->nativeWidth = nw;
    o->nativeHeight = nh;
    objRelayout(d, o, o->page, 1, 1, 1, 1);
  }
  o->nativeWidth = nw;
  o->nativeHeight = nh;
}

// Works on the document's first view only; without one, events are answered with 0 and a changed
// extent is not taken over.
int32_t objOleDocCallback(GXOLECONTAINER* container, GXOLEOBJECT* object, int32_t event, intptr_t value, void*) {
  auto* d = static_cast<DOCUMENTSTR*>(gxOleDocGetData(container));
  VIEWSTR* view = d ? d->firstView : nullptr;
  if (!view) return 0;
  // Null for an object that has no record yet, hence the tests below.
  auto* o = static_cast<OLEOBJSTR*>(gxOleObjGetData(object));
  // A drag's point comes in the window: x in the low 16 bits, y above.
  const auto x = static_cast<int16_t>(value & 0xFFFF);
  // The 16-bit cast keeps the sign, so 0xFFFF is read as -1 for a point just outside the window.
  const auto y = static_cast<int16_t>((value >> 16) & 0xFFFF);
  int32_t answer = 0;
  switch (event) {
    case 0:
      if (o) viewInvalidateObject(view, o);
      break;
    case 1:
    case 2:
      // Here the hook's answer is passed on; without a hook the answer is 0. In the later cases
      // its result is ignored.
      answer = objOleDropHook ? objOleDropHook(view, event, x, y) : 0;
      break;
    case 3:
      if (o) {
        // The box must have its new size before the repaint is requested.
        objOleExtentChanged(d, view, o);
        viewInvalidateObject(view, o);
      }
      break;
    case 7:
      if (objOleDropHook) objOleDropHook(view, event, x, y);
      break;
    case 8:
      if (objOleDropHook) objOleDropHook(view, event, x, y);
      answer = 1;
      break;
    default:
      break;
  }
  return answer;
}

// On success the record holds the object; on a null result the object is still the caller's to
// destroy. The record is not linked to a page or text, which is left to the caller.
OLEOBJSTR* objCreateOleRecord(DOCUMENTSTR* d, VIEWSTR* view, GXOLEOBJECT* object, const int32_t rect[4], int32_t page,
                              int32_t margin, int32_t nativeSize) {
  if (!d || !object || !rect) return nullptr;
  auto* o = static_cast<OLEOBJSTR*>(objAllocate(d, OBJ_OLE));
  if (!o) return nullptr;
  // Set before objOleAttach, which builds the outer size from it when nativeSize is 0.
  o->contentWidth = rect[2] - rect[0];
  o->contentHeight = rect[3] - rect[1];
  if (view) {
    o->design = view->design;
    o->block = view->block;
    o->layout = view->layout;
  }
  o->fieldNumber = 0;
  const RECT content{rect[0], rect[1], rect[2], rect[3]};
  objInitHeader(OBJ_OLE, o, &content, page, margin, nullptr);
  objOleAttach(view, o, object, nativeSize);
  return o;
}

OLEOBJSTR* objCreateOleObject(DOCUMENTSTR* d, VIEWSTR* view, const int32_t rect[4], int32_t page, int32_t margin,
                              int32_t nativeSize) {
  if (!d || !d->oleContainer || !rect) return nullptr;
  GXOLEOBJECT* object = gxOleObjCreate(d->oleContainer);
  if (!object) {
    // Cancelling is the user's own choice and gets no message; other failures do.
    if (gxOleGetLastError() != GX_OLE_CANCELLED)
      gxMessageBoxHelp(view ? view->window : HWND(), GXMAKEINTRESOURCE(kCannotCreate), GXMAKEINTRESOURCE(900),
                       MB_OK, 0);
    return nullptr;
  }
  OLEOBJSTR* o = objCreateOleRecord(d, view, object, rect, page, margin, nativeSize);
  if (!o) {
    // No record took the object over, so it has to be destroyed here.
    gxOleObjDestroy(object);
    return nullptr;
  }
  d->modified = 1;
  return o;
}

int32_t objOleApplyBorders(OBJECTSTR*, const CELLBORDERSTR*) {
  // The server draws the object's own box: the Borders command leaves it.
  return 1;
}

GXOLEOBJECT* objOleFromClipboard(VIEWSTR* view, int32_t special, uint32_t* chosen) {
  // Cleared first, so that a failure or an ordinary paste leaves 0 behind.
  if (chosen) *chosen = 0;
  DOCUMENTSTR* d = view ? view->document : nullptr;
  if (!d || !d->oleContainer) return nullptr;
  if (!special) return gxOleObjCreateFromClipboard(d->oleContainer);
  uint32_t format = 0;
  GXOLEOBJECT* object =
      gxOleObjCreateFromClipboardSpecial(view->window, d->oleContainer, kPasteFormats, 4, &format);
  if (chosen) *chosen = format;
  return object;
}

// Page -1 means that no page is chosen yet. The size in kBox is provisional, since nativeSize 1
// replaces the content size with the object's extent; 120 is the outer margin, a tenth of an inch.
OLEOBJSTR* objOleToClipboardRecord(DOCUMENTSTR* d, VIEWSTR* view, GXOLEOBJECT* object) {
  static const int32_t kBox[4] = {1200, 1200, 7200, 12000};
  return objCreateOleRecord(d, view, object, kBox, -1, 120, 1);
}

// Gives the page's size as a box from 0, 0, not its place in the layout. A page number out of
// range or a missing layout returns 0 with the default square in the box.
int32_t objOlePageArea(const DOCUMENTSTR* d, int32_t page, int32_t box[4]) {
  box[0] = box[1] = 0;
  box[2] = box[3] = kDefaultExtent;
  const TEXTSTORESTR* main = d ? d->mainText : nullptr;
  if (!main || !main->layout || page < 0 || page >= main->entryCount) return 0;
  const LAYOUTENTRYSTR& e = main->layout[page];
  box[2] = e.right - e.left;
  box[3] = e.bottom - e.top;
  return 1;
}

// Orders the corners, so a drag from 500, 400 to 200, 700 gives 200, 400, 500, 700 and returns 0.
// A drag without width or height, such as a click, returns 1, which callers pass on as nativeSize.
int32_t objOleDragBox(const DOCUMENTSTR* d, const int32_t drag[4], int32_t page, int32_t box[4]) {
  box[0] = std::min(drag[0], drag[2]);
  box[1] = std::min(drag[1], drag[3]);
  box[2] = std::max(drag[0], drag[2]);
  box[3] = std::max(drag[1], drag[3]);
  if (box[2] != box[0] && box[3] != box[1]) return 0;
  int32_t area[4];
  objOlePageArea(d, page, area);
  box[2] = area[2];
  box[3] = area[3];
  return 1;
}

int32_t objCreateOleByDrag(DOCUMENTSTR* d, VIEWSTR* view) {
  if (!d || !view || !d->oleContainer) return 0;
  DRAGSTATESTR* g = viewDragState();
  int32_t rect[4];
  const int32_t nativeSize = objOleDragBox(d, g->dragRect, g->page, rect);
  OLEOBJSTR* o = objCreateOleObject(d, view, rect, g->page, 120, nativeSize);
  if (!o) return 0;
  // An object that cannot be linked to its page belongs to nobody, so the record is freed again.
  if (!objLinkToPage(d, o, nullptr, g->page, 0)) {
    objFree(d, o);
    return 0;
  }
  viewInvalidateObject(view, o);
  viewSelectObject(view, o, 0);
  docUndoObjectCopies(view, 27);
  objReflowAround(d, o);
  return 1;
}

// The two numbers are ignored; the rectangle comes from the drag state.
int32_t objCreateOleFromDrag(DOCUMENTSTR* d, VIEWSTR* view, int32_t, int32_t) { return objCreateOleByDrag(d, view); }

int32_t viewOleConvert(VIEWSTR* view) {
  if (!view || !view->document || !view->currentObject || view->currentObject->type != OBJ_OLE) return 0;
  // Conversion works on a single object, so a multiple selection is refused.
  if (view->selectedCount > 1) return 0;
  auto* o = static_cast<OLEOBJSTR*>(view->currentObject);
  return gxOleObjConvert(view->window, view->document->oleContainer, ObjectOf(o));
}

int32_t viewOleEditLinks(VIEWSTR* view) {
  // With no links in the container, the dialog is not opened.
  if (!view || !view->document || !gxOleDocGetLinkCount(view->document->oleContainer)) return 0;
  return gxOleDocEditLinks(view->window, view->document->oleContainer);
}

int32_t objCopyOleToClipboard(DOCUMENTSTR* d, OBJECTSTR* record) {
  // The type is checked before the cast, because other kinds of record have no OLE object to copy.
  if (!d || !record || record->type != OBJ_OLE) return 0;
  return gxOleObjCopyToClipboard(d->oleContainer, ObjectOf(static_cast<OLEOBJSTR*>(record)));
}

// Verbs: negative, the properties dialog; otherwise the server's verb,
// which needs a container (and, on this system, a server that is not
// there: the window library says so and answers 0).
int32_t objOleCommand(DOCUMENTSTR* d, VIEWSTR* view, OBJECTSTR* object, int32_t verb) {
  if (!object || object->type != OBJ_OLE) return 0;
  // Handled before the container test, so the properties can be opened in a document without a
  // container.
  if (verb < 0) return objOleProperties(view, static_cast<OLEOBJSTR*>(object));
  if (!d || !d->oleContainer) return 0;
  return gxOleObjEdit(view ? view->window : HWND(), d->oleContainer, ObjectOf(static_cast<OLEOBJSTR*>(object)), verb);
}

// Insert Object into text (596): only with a caret or text range. A record
// given (an object pasted into text) goes in at the caret and stays the
// caller's when it cannot; without one a new object needs the Insert
// Object dialog's server, and is freed when the text does not take it.
int32_t objInsertOleInText(VIEWSTR* view, OBJECTSTR* record) {
  if (!view || !view->document || view->selectionMode >= 2) return 0;
  if (record) return record->type == OBJ_OLE ? objInsertInline(view, record, 1) : 0;
  int32_t rect[4];
  // The page area only supplies a starting rectangle: nativeSize 1 below replaces its size with
  // the object's own extent.
  objOlePageArea(view->document, viewDragState()->page, rect);
  OLEOBJSTR* o = objCreateOleObject(view->document, view, rect, 0, 0, 1);
  if (!o) return 0;
  if (!objInsertInline(view, o, 1)) {
    objFree(view->document, o);
    return 0;
  }
  return 1;
}
