// Design objects: headers, page lists, freeing, relayout, properties,
// ordering and the layout-table growth.
#include "canvas/objects.h"

#include "canvas/objinline.h"
#include "canvas/objservices.h"
#include "canvas/objtrack.h"
#include "text/celldlg.h"
#include "text/framedlg.h"
#include "text/framestore.h"
#include "canvas/objtypes.h"
#include "gxmemman/pool.h"
#include "gxwin/gxwin.h"
#include "text/layout.h"
#include "text/tablegrid.h"
#include "text/textstore.h"
#include "doc/services.h"
#include "doc/view.h"

namespace {

// The tool modes of the text tools and the object-selection mode.
constexpr int32_t kFirstTextTool = 1;
constexpr int32_t kLastTextTool = 4;
// Compared with view->selectionMode, not with view->toolMode, so it does not clash with the text
// tools although 3 also lies within their range 1 to 4.
constexpr int32_t kObjectSelection = 3;
// Undo kinds.
constexpr int32_t kUndoEditObject = 31;
constexpr int32_t kUndoOrderObjects = 53;
// Hit parts of guides.
constexpr int32_t kHitHorizontalGuide = 19;
constexpr int32_t kHitVerticalGuide = 20;

// Group members hang from their group's firstMember and inline objects belong to a paragraph, so
// the code that edits page lists asks here first. One of the two flags is enough to rule an object
// out.
bool IsInList(const OBJECTSTR* object) {
  return (object->flags & (OF_GROUP_MEMBER | OF_INLINE)) == 0;
}

// The page or master-page list whose first object is this one, or null.
PAGESTR* ListHeadedBy(DOCUMENTSTR* document, const OBJECTSTR* object) {
  // A linear search over the page records and then the master records of each page format. It
  // compares heads only, so an object further down a list is not found.
  if (!document) return nullptr;
  for (int32_t p = 0; document->pages && p < document->pageCount; ++p)
    if (document->pages[p].firstObject == object) return &document->pages[p];
  const auto& formats = document->pageFormats;
  for (int32_t i = 0; formats.entries && i < formats.count; ++i) {
    PAGEFMTSTR& f = formats.entries[i];
    for (int32_t m = 0; f.masterPages && m < f.masterCount; ++m)
      if (f.masterPages[m].firstObject == object) return &f.masterPages[m];
  }
  return nullptr;
}

// The content rectangle: outer rectangle less margins; lines and type 9 by
// their outer rectangle. Edges inclusive.
bool ContentHolds(const OBJECTSTR* object, int32_t x, int32_t y) {
  // For example, x 100, width 50 and margins of 5 give a content span of 105 to 145, and a point
  // at exactly 145 still counts as inside.
  int32_t left = object->x, top = object->y;
  int32_t right = object->x + object->width, bottom = object->y + object->height;
  if (object->type != OBJ_LINE && object->type != OBJ_UNUSED) {
    left += object->marginLeft;
    top += object->marginTop;
    right -= object->marginRight;
    bottom -= object->marginBottom;
  }
  return x >= left && x <= right && y >= top && y <= bottom;
}

// Innermost non-group member holding the point, or null.
OBJECTSTR* MemberAt(OBJECTSTR* group, int32_t x, int32_t y, int depth) {
  if (depth > OBJ_MAX_NESTING) return nullptr;  // the reader refuses deeper nesting
  OBJECTSTR* found = nullptr;
  // The loop does not stop at the first hit: a later member in the chain replaces an earlier one.
  // A nested group that holds the point but has no member there leaves the earlier find as it is.
  for (OBJECTSTR* m = static_cast<GROUPSTR*>(group)->firstMember; m; m = m->next) {
    if (!ContentHolds(m, x, y)) continue;
    if (m->type == OBJ_GROUP) {
      if (OBJECTSTR* inner = MemberAt(m, x, y, depth + 1)) found = inner;
    } else {
      found = m;
    }
  }
  return found;
}

// Fits viewInvalidateObject to the callback signature of objOrderList; the context must be the
// VIEWSTR.
void InvalidateMoved(OBJECTSTR* object, void* context) {
  viewInvalidateObject(static_cast<VIEWSTR*>(context), object);
}

// The second pool is optional; without it layout tables come from the first. Only a table's first
// allocation asks for the pool, later growth goes through vpRealloc.
GXPOOL* LayoutPool(const DOCUMENTSTR* document) {
  return document->pools[1] ? document->pools[1] : document->pools[0];
}

}  // namespace

// Takes the content rectangle and stores the outer one. The margins array, when given, is in the
// order left, top, right, bottom and overrides the single margin. Links and flags are not touched.
void objInitHeader(uint8_t type, OBJECTSTR* object, const RECT* content, int32_t page,
                   int32_t margin, const int16_t* margins) {
  object->type = type;
  if (margins) {
    object->marginLeft = margins[0];
    object->marginTop = margins[1];
    object->marginRight = margins[2];
    object->marginBottom = margins[3];
  } else {
    object->marginLeft = object->marginTop = object->marginRight = object->marginBottom =
        static_cast<int16_t>(margin);
  }
  // x and y must be set before width and height, which are measured from them. Content from 100 to
  // 300 with margins of 10 gives x 90 and width 300 + 10 - 90 = 220.
  object->x = content->left - object->marginLeft;
  object->y = content->top - object->marginTop;
  object->width = content->right + object->marginRight - object->x;
  object->height = content->bottom + object->marginBottom - object->y;
  object->page = page;
}

PAGESTR* objPageRecord(DOCUMENTSTR* document, int32_t page) {
  if (!document || !document->pages || page < 0 || page >= document->pageCount) return nullptr;
  return &document->pages[page];
}

// Null for an object on no page (index -1, as objUnlinkFromPage leaves it), for a group member and
// for an inline object. A master object's record is looked up through the page that its index
// names.
PAGESTR* objListOf(DOCUMENTSTR* document, const OBJECTSTR* object) {
  if (!object || object->page < 0 || !IsInList(object)) return nullptr;
  if (object->flags & OF_MASTER) return winGetPageRecord(document, object->page, 0);
  return objPageRecord(document, object->page);
}

// Members carry the same page index as their group, so a change has to go down through every
// nested level.
void objSetPageIndex(OBJECTSTR* object, int32_t page) {
  object->page = page;
  if (object->type != OBJ_GROUP) return;
  for (OBJECTSTR* m = static_cast<GROUPSTR*>(object)->firstMember; m; m = m->next)
    objSetPageIndex(m, page);
}

// The object must be out of its old list already, because its links are overwritten here. With no
// object to go after, it becomes the head; otherwise that object must be in the target list, which
// is not checked. Both failure returns come before anything is changed.
int32_t objLinkToPage(DOCUMENTSTR* document, OBJECTSTR* object, OBJECTSTR* after, int32_t page,
                      int32_t master) {
  PAGESTR* pageRecord = objPageRecord(document, page);
  if (!pageRecord || !object) return 0;
  PAGESTR* list = pageRecord;
  if (master) {
    list = winGetPageRecord(document, page, 1);
    if (!list) return 0;
  }
  // A text frame's store repeats the master state and the page format of the page it stands on, so
  // both are brought into line whenever the frame is linked.
  if (object->type == OBJ_TEXTFRAME) {
    TEXTSTORESTR* store = static_cast<TEXTFRAMESTR*>(object)->store;
    if (master) {
      if (store) store->flags |= TS_MASTER_FRAME;
    } else {
      if (store) store->flags &= ~TS_MASTER_FRAME;
      object->flags &= ~(OF_TYPE_1000 | OF_TYPE_2000);
    }
    if (store) store->pageFormat = pageRecord->pageFormat;
  }
  if (master)
    object->flags |= OF_MASTER;
  else
    object->flags &= ~OF_MASTER;
  if (after) {
    // The new object takes over after->next before that link is overwritten; in the other order
    // the rest of the list would be lost.
    object->next = after->next;
    object->previous = after;
    if (after->next) after->next->previous = object;
    after->next = object;
  } else {
    object->next = list->firstObject;
    object->previous = nullptr;
    if (list->firstObject) list->firstObject->previous = object;
    list->firstObject = object;
  }
  objSetPageIndex(object, page);
  return 1;
}

// Takes the object out of its list without freeing it. A second call does nothing, since the page
// index is -1 by then.
int32_t objUnlinkFromPage(DOCUMENTSTR* document, OBJECTSTR* object) {
  if (!object || object->page < 0) return 1;
  // A group member's previous link is its group and an inline object is in
  // no list: neither has page-list links to take apart.
  if (!IsInList(object)) return 1;
  PAGESTR* list = objListOf(document, object);
  // The head of a list whose page index names another list (a master page
  // whose pages changed format since): the list that starts with it is
  // looked for, so that no list keeps pointing at an object taken out.
  if (!object->previous && !(list && list->firstObject == object)) list = ListHeadedBy(document, object);
  // Only a head needs the list record. Any other object is bridged through its neighbours, even
  // when its page index names the wrong list.
  if (object->previous) {
    object->previous->next = object->next;
  } else if (list && list->firstObject == object) {
    list->firstObject = object->next;
  }
  if (object->next) object->next->previous = object->previous;
  object->next = nullptr;
  object->previous = nullptr;
  object->page = -1;
  return 1;
}

// Returns 1 without a change for group members and inline objects, whose page index follows their
// group or text. An object that changes lists becomes the head of the new one.
int32_t objMoveToPage(DOCUMENTSTR* document, OBJECTSTR* object, int32_t page) {
  if (object->page == page || !IsInList(object)) return 1;
  if (object->flags & OF_MASTER) {
    // Within one master record only the page index changes. On facing
    // pages the new page may use the other record: the object moves into
    // that record's list, or the old list would keep pointing at it.
    PAGESTR* from = objListOf(document, object);
    // With no old record, or with the same one for both pages, there are no links to change.
    if (!from || from == winGetPageRecord(document, page, 0)) {
      objSetPageIndex(object, page);
      return 1;
    }
    // The new record is made before the object leaves its old list (making
    // it may move the records, so the old list is looked up again).
    if (!objPageRecord(document, page) || !winGetPageRecord(document, page, 1)) return 0;
    // Unlinking sets the object's page to -1, so the target comes from the parameter and not from
    // the object.
    objUnlinkFromPage(document, object);
    return objLinkToPage(document, object, nullptr, page, 1);
  }
  // Refused before the object leaves its old list, so that a bad page
  // index cannot lose it.
  if (!objPageRecord(document, page)) return 0;
  objUnlinkFromPage(document, object);
  return objLinkToPage(document, object, nullptr, page, 0);
}

// Frees a whole chain linked by next. The caller must clear or replace its own head pointer, which
// is not reachable from here.
void txtFreeObjectChain(DOCUMENTSTR* document, OBJECTSTR* first) {
  while (first) {
    // Read before objFree releases the memory that holds the link.
    OBJECTSTR* next = first->next;
    first->next = nullptr;
    first->previous = nullptr;
    objFree(document, first);
    first = next;
  }
}

// Releases the parts a type owns, then the wrap outline, then the object itself. It does not take
// the object out of its page list; objUnlinkFromPage has to come first, or the neighbours would
// point at freed memory.
int32_t objFree(DOCUMENTSTR* document, OBJECTSTR* object) {
  if (!object) return 1;
  // A drag running on it lets it go first.
  viewDropFromDrag(object);
  // A floating inline object leaves the layout entry that lists it.
  objForgetFloating(object);
  switch (object->type) {
    case OBJ_TEXTFRAME:
      txtFreeFrameStore(document, object);
      break;
    case OBJ_TABLE:
      txtFreeTableGrids(object);
      break;
    case OBJ_PICTURE:
      // When the picture cannot be released, the object stays allocated and 0 tells the caller
      // that it still exists.
      if (!objFreePicture(document, object)) return 0;
      break;
    case OBJ_GROUP:
      objFreeGroup(document, object);
      break;
    case OBJ_TEXTEFFECT:
      objFreeTextEffect(object);
      break;
    case OBJ_OLE:
      objOleRelease(document, object);
      break;
    case OBJ_BARCODE:
      winFreePicBuffer(object);
      break;
    case OBJ_CIRCTEXT:
      objFreeCircText(object);
      break;
    default:  // lines, rectangles, ellipses and type 9 own no parts
      break;
  }
  // Must come before vmFree, because the outline pointer is stored in the object.
  objDropWrapOutline(object);
  vmFree(object);
  return 1;
}

int32_t objRelayoutContent(VIEWSTR* view, OBJECTSTR* object, int32_t mode) {
  if (!object) return 0;
  switch (object->type) {
    case OBJ_TEXTFRAME:
    case OBJ_TABLE:
    case OBJ_GROUP:
      // Bit 1 is always set and only bit 2 is taken from the mode: 3 passes on 3, while 4 passes
      // on 1.
      return txtReformatObject(view, object, 1 | (mode & 2));
    default:
      return 1;
  }
}

// Brings an object up to date after a change of place, size or content. A negative page means it
// stays where it is. The return value is that of the step for its type; the group fit, reflow and
// redraw that follow run even when that step gave 0.
int32_t objRelayout(DOCUMENTSTR* document, OBJECTSTR* object, int32_t page, int32_t full,
                    int32_t reflow, int32_t fitGroup, int32_t redraw) {
  if (page >= 0 && page != object->page) {
    // The text at the old place is reflowed while the object's page index still names that page;
    // the reflow further down deals with the new place.
    if (reflow) objReflowAround(document, object);
    if (!objMoveToPage(document, object, page)) return 0;
  }
  VIEWSTR* view = winDocumentView(document);
  int32_t result = 1;
  switch (object->type) {
    case OBJ_TEXTFRAME:
      result = txtPlaceFrameText(object, full);
      // The caret is shown again only when the frame just placed holds the text being edited,
      // since its position may have moved with the text.
      if (result && view && view->editStore &&
          view->editStore == static_cast<TEXTFRAMESTR*>(object)->store)
        txtShowCaret(view);
      if (view) txtQueueParaStripUpdate(view);
      break;
    case OBJ_TABLE:
      result = txtRelayoutTable(document, object, page);
      if (view) txtQueueParaStripUpdate(view);
      break;
    case OBJ_GROUP:
      result = objMoveGroupChildren(document, object, page, redraw);
      break;
    case OBJ_TEXTEFFECT:
      if (full) objDropEffectBounds(document, object);
      break;
    case OBJ_OLE:
      result = objOleSyncExtent(document, object);
      break;
    case OBJ_BARCODE:
      result = objBarcodeFitSize(document, object);
      break;
    case OBJ_PICTURE:
      result = objRelayoutPicture(document, object) ? 1 : 0;
      break;
    default:
      break;
  }
  // A group member's previous link is its group, so the group's bounds are fitted to the changed
  // member here.
  if (fitGroup && (object->flags & OF_GROUP_MEMBER) && object->previous)
    objFitGroupToMembers(document, object->previous);
  if (reflow) {
    objReflowAround(document, object);
    if (view) txtReformatObject(view, object, 3);
  }
  // Inline objects are not invalidated here, even when a redraw is asked for.
  if (redraw && !(object->flags & OF_INLINE) && view) viewInvalidateObject(view, object);
  return result;
}

// Makes the object current and leaves it so; a caller that wants the former one back must restore
// it. The verb matters only for groups and OLE objects.
int32_t objEditProperties(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* object, int32_t verb,
                          int32_t flag) {
  view->currentObject = object;
  // The undo copy and the first snapshot are taken before the dialog opens, because the dialog may
  // change the object in place.
  docUndoObjectCopies(view, kUndoEditObject);
  mfUndoSnapshotBefore(view, object);
  int32_t result = 0;
  switch (object->type) {
    case OBJ_TEXTFRAME: result = txtFrameProperties(document, view, object, flag); break;
    case OBJ_TABLE: result = txtTablePropertiesDialog(document, view, object, flag); break;
    case OBJ_PICTURE: result = dlgPictureProperties(document, view, object); break;
    case OBJ_LINE: result = dlgObjectLineDialog(document, view, object); break;
    case OBJ_RECTANGLE: result = dlgShapeProperties(document, view, object, 1); break;
    case OBJ_ELLIPSE: result = dlgShapeProperties(document, view, object, 0); break;
    case OBJ_GROUP: result = dlgFrameProperties(document, view, object, verb == 2); break;
    case OBJ_TEXTEFFECT: result = objTextEffectProperties(document, view, object); break;
    case OBJ_OLE: result = objOleCommand(document, view, object, verb); break;
    case OBJ_BARCODE: result = objBarcodeDialog(view, object); break;
    case OBJ_CIRCTEXT: result = objCircTextProperties(document, view, object); break;
    default: break;
  }
  if (result) {
    document->modified = 1;
    txtMarkObjectTextChanged(object);
  } else {
    // A dialog that returns 0 leaves nothing to undo, so the step prepared above is dropped and
    // the document is not marked as modified.
    gxClearUndo(nullptr);
  }
  // Runs for both outcomes, so that each snapshot before has its counterpart after.
  mfUndoSnapshotAfter(view, object);
  return result;
}

// Anything that is not a group, null included, comes back unchanged, and a point that hits no
// member gives the group itself. A non-null argument therefore never gives null.
OBJECTSTR* objGroupMemberAt(OBJECTSTR* group, int32_t x, int32_t y) {
  if (!group || group->type != OBJ_GROUP) return group;
  OBJECTSTR* found = MemberAt(group, x, y, 0);
  return found ? found : group;
}

int32_t viewObjectPropertiesCommand(DOCUMENTSTR* document, VIEWSTR* view, int32_t verb,
                                    int32_t flag) {
  int32_t hitPart = 0, x = 0, y = 0, page = -1, guide = -1;
  bool haveMouse = viewLastMouseDown(view, &hitPart, &x, &y, &page, &guide) != 0;
  // With several objects selected no single one is meant, so control falls through to the guides.
  if (view->currentObject && view->selectedCount <= 1) {
    OBJECTSTR* current = view->currentObject;
    OBJECTSTR* target = current;
    if (view->toolMode >= kFirstTextTool && view->toolMode <= kLastTextTool &&
        view->selectionMode != kObjectSelection) {
      // While text is edited, the object that owns the edited store is the target instead of the
      // current one.
      if (OBJECTSTR* owner = txtStoreOwner(view->editStore)) target = owner;
    } else if (flag && haveMouse && hitPart > 0 && current->type == OBJ_GROUP) {
      target = objGroupMemberAt(current, x, y);
    }
    // The flag is passed on inverted: 0 here becomes 1 in the dialogs, and any other value becomes
    // 0.
    int32_t result = objEditProperties(document, view, target, verb, flag == 0 ? 1 : 0);
    // objEditProperties has made the target current, so a group or object chosen before is put
    // back.
    if (target != current) view->currentObject = current;
    return result;
  }
  if (haveMouse && (hitPart == kHitHorizontalGuide || hitPart == kHitVerticalGuide))
    return dlgEditGuides(view, page, guide, hitPart == kHitHorizontalGuide);
  return 0;
}

void objUpdateGroupBounds(DOCUMENTSTR* document, OBJECTSTR* object) {
  if (!object || object->type != OBJ_GROUP) return;
  objFitGroupToMembers(document, object);
  for (OBJECTSTR* m = static_cast<GROUPSTR*>(object)->firstMember; m; m = m->next)
    objUpdateGroupBounds(document, m);
}

// For a group, the members are tried in chain order, nested groups included, and the first that
// accepts the caret ends the search. Objects without text give 0.
int32_t objEnterText(VIEWSTR* view, OBJECTSTR* object, int32_t position) {
  switch (object->type) {
    case OBJ_TEXTFRAME:
      return txtFrameEnterText(view, object, position);
    case OBJ_TABLE:
      return txtTableEnter(view, object, 0, position);
    case OBJ_GROUP:
      for (OBJECTSTR* m = static_cast<GROUPSTR*>(object)->firstMember; m; m = m->next)
        if (objEnterText(view, m, position)) return 1;
      return 0;
    default:
      return 0;
  }
}

OBJECTSTR* viewPageFirstObject(VIEWSTR* view) {
  PAGESTR* record = view ? objPageRecord(view->document, view->currentPage) : nullptr;
  return record ? record->firstObject : nullptr;
}

OBJECTSTR* objMasterFirstObject(DOCUMENTSTR* document, int32_t page) {
  PAGESTR* record = winGetPageRecord(document, page, 0);
  return record ? record->firstObject : nullptr;
}

// Splits the list into selected and unselected objects and joins the parts again, each keeping its
// own order. With A and C selected in A b C d, toFront gives A C b d, otherwise b d A C. Returns
// the new head, which the caller must store.
OBJECTSTR* objOrderList(OBJECTSTR* head, int32_t toFront, void (*moved)(OBJECTSTR*, void*),
                        void* context) {
  // When sending to the back, the unselected objects are the ones gathered first, so one loop
  // serves both directions.
  const uint8_t wanted = toFront ? OS_SELECTED : 0;
  OBJECTSTR* frontHead = nullptr;
  OBJECTSTR* frontTail = nullptr;
  OBJECTSTR* backHead = nullptr;
  OBJECTSTR* backTail = nullptr;
  for (OBJECTSTR* o = head; o;) {
    OBJECTSTR* next = o->next;
    if ((o->state & OS_SELECTED) == wanted) {
      // Only an object that passes one already put in the second part is reported. In A b C d with
      // toFront that is C alone; A keeps its place.
      if (backHead && moved) moved(o, context);
      if (frontTail) frontTail->next = o; else frontHead = o;
      o->previous = frontTail;
      frontTail = o;
    } else {
      if (backTail) backTail->next = o; else backHead = o;
      o->previous = backTail;
      backTail = o;
    }
    o = next;
  }
  // All objects are in the second part, so their order is unchanged and the chain only needs its
  // end.
  if (!frontHead) {
    if (backTail) backTail->next = nullptr;
    return backHead;
  }
  frontTail->next = backHead;
  if (backHead) {
    backHead->previous = frontTail;
    // The last object may still point at one that has moved ahead of it. For b A with A brought to
    // the front, b would lead back to A and the list would become a ring.
    backTail->next = nullptr;
  }
  frontHead->previous = nullptr;
  return frontHead;
}

// Reorders the whole list that holds the current object, moving every selected object in it. Gives
// 0 without a current object or when that one is a group member or inline.
int32_t viewOrderSelection(VIEWSTR* view, int32_t toFront) {
  OBJECTSTR* current = view->currentObject;
  if (!current) return 0;
  DOCUMENTSTR* document = view->document;
  PAGESTR* list = objListOf(document, current);
  if (!list) return 0;
  const int32_t master = (current->flags & OF_MASTER) ? 1 : 0;
  // The chain is saved for undo before any link changes; if that fails, the order stays as it was.
  if (!docUndoObjectChain(view, kUndoOrderObjects, current->page, master)) return 0;
  if (!list->firstObject) return 1;
  list->firstObject = objOrderList(list->firstObject, toFront, InvalidateMoved, view);
  document->modified = 1;
  return 1;
}

// Tells by type whether the wrapOutline field may be used, giving back the object itself or null.
// Lines are among the types left out.
OBJECTSTR* objHasWrapOutline(OBJECTSTR* object) {
  if (!object) return nullptr;
  switch (object->type) {
    case OBJ_TEXTFRAME: case OBJ_TABLE: case OBJ_PICTURE: case OBJ_RECTANGLE:
    case OBJ_ELLIPSE: case OBJ_GROUP: case OBJ_TEXTEFFECT: case OBJ_OLE:
    case OBJ_BARCODE: case OBJ_CIRCTEXT:
      return object;
    default:
      return nullptr;
  }
}

void objDropWrapOutline(OBJECTSTR* object) {
  if (!objHasWrapOutline(object)) return;
  vmFree(object->wrapOutline);
  // Cleared so that a later drop, such as the one in objFree, does not free the same block again.
  object->wrapOutline = nullptr;
}

// Sets the number of layout entries and, for a document's main text, the number of page records
// with it, so that the two arrays run in parallel. Both blocks may move: pointers to entries or
// PAGESTR records taken before the call must be looked up again.
int32_t objResizeLayoutTable(TEXTSTORESTR* store, int32_t count) {
  // The store keeps a 16-bit entry count.
  if (!store || count <= 0 || count > 0xFFFF) return 0;
  DOCUMENTSTR* document = store->document;
  const uint32_t bytes = static_cast<uint32_t>(count) * sizeof(LAYOUTENTRYSTR);
  void* table = store->layout ? vpRealloc(store->layout, bytes)
                              : (document ? gxVpReallocEx(LayoutPool(document), nullptr, bytes)
                                          : nullptr);
  if (!table) return 0;
  // Stored at once, before the page array is tried, because the old block may be gone even if the
  // next step fails.
  store->layout = static_cast<LAYOUTENTRYSTR*>(table);
  if ((store->flags & TS_KIND) == TS_KIND_MAIN && document) {
    const uint32_t pageBytes = static_cast<uint32_t>(count) * sizeof(PAGESTR);
    void* pages = document->pages ? vpRealloc(document->pages, pageBytes)
                                  : gxVpReallocEx(document->pools[0], nullptr, pageBytes);
    if (pages) {
      // If the page array cannot be resized, only growth is refused. For a count no larger than
      // the present one, the existing array has room enough and the work goes on.
      document->pages = static_cast<PAGESTR*>(pages);
    } else if (count > document->pageCount) {
      return 0;
    }
    document->pageCount = count;
  }
  // Set last, so a failed growth keeps the old count. The range check at the top makes sure that
  // the cast loses nothing.
  store->entryCount = static_cast<uint16_t>(count);
  return 1;
}

// The copy is a plain structure assignment, so whatever the entry points to is shared with the
// original. Null comes back for an index outside the table or when memory runs out.
LAYOUTENTRYSTR* objCopyLayoutEntry(DOCUMENTSTR* document, TEXTSTORESTR* store, int32_t index) {
  if (!document || !store || !store->layout || index < 0 || index >= store->entryCount)
    return nullptr;
  auto* copy = static_cast<LAYOUTENTRYSTR*>(vpAlloc(document->pools[0], sizeof(LAYOUTENTRYSTR)));
  if (copy) *copy = store->layout[index];
  return copy;
}
