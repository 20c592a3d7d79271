// Design objects and the object lists of pages: linking, moving, freeing,
// groups and layout tables of the main flow. The records are part of the
// model (doc/objects.h).
#pragma once

#include <cstdint>

#include "doc/objects.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "win32/wintypes.h"

struct DOCUMENTSTR;
struct VIEWSTR;
struct TEXTSTORESTR;
struct PARAGRAPHSTR;
struct LAYOUTENTRYSTR;

// Sets the type, the inner margins (from margins[4] when given, else all
// four = margin), the outer rectangle around the content rectangle
// (left, top, right, bottom) and the page index.
void objInitHeader(uint8_t type, OBJECTSTR* object, const RECT* content, int32_t page,
                   int32_t margin, const int16_t* margins);

// Links the object into the list of the page (master false) or of the
// page's master-page record (master true, created when missing), after
// `after` or at the head when after is null. 0 when the page or its master
// record cannot be had.
int32_t objLinkToPage(DOCUMENTSTR* document, OBJECTSTR* object, OBJECTSTR* after, int32_t page,
                      int32_t master);
// The page index of the object and, for a group, of every member.
void objSetPageIndex(OBJECTSTR* object, int32_t page);
// Moves the object to the head of another page's list (see the source for
// master-page objects, members and inline objects). 1 or 0.
int32_t objMoveToPage(DOCUMENTSTR* document, OBJECTSTR* object, int32_t page);
// objUnlinkFromPage, objFree and objRelayout: doc/services.h.
// Lays out the content of a text frame, a table or a group's frames and
// tables again, from the top (mode 2: inline objects of the text too).
// Other objects have no content of their own to lay out. 1, or 0 when a
// store could not be laid out.
int32_t objRelayoutContent(VIEWSTR* view, OBJECTSTR* object, int32_t mode);
// Frees a chain linked through next (group members, clipboard chains).
void txtFreeObjectChain(DOCUMENTSTR* document, OBJECTSTR* first);

// The properties dialog of the object's type. 1 when it changed the object.
int32_t objEditProperties(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* object, int32_t verb,
                          int32_t flag);
// The Object Properties commands, the OLE verbs and double clicks.
int32_t viewObjectPropertiesCommand(DOCUMENTSTR* document, VIEWSTR* view, int32_t verb,
                                    int32_t flag);
// The member of a group under (x, y), innermost first; the group itself
// when no member's content rectangle holds the point.
OBJECTSTR* objGroupMemberAt(OBJECTSTR* group, int32_t x, int32_t y);
// Fits a group (and every nested group) to its members; nothing for others.
void objUpdateGroupBounds(DOCUMENTSTR* document, OBJECTSTR* object);
// Puts the caret into the object's text. 1, or 0 when the type declines.
int32_t objEnterText(VIEWSTR* view, OBJECTSTR* object, int32_t position);

// Heads of lists: the view's current page, a page's master-page list.
OBJECTSTR* viewPageFirstObject(VIEWSTR* view);
OBJECTSTR* objMasterFirstObject(DOCUMENTSTR* document, int32_t page);
// The list an object lies in: its page's own list or its master-page list;
// null when it is in none.
PAGESTR* objListOf(DOCUMENTSTR* document, const OBJECTSTR* object);

// Bring To Front (toFront 1) and Send To Back (0) of the view's selection.
int32_t viewOrderSelection(VIEWSTR* view, int32_t toFront);
// The reordering itself: in one pass every object whose selected bit equals
// toFront moves in front of the first object whose bit differs, keeping the
// relative order of both kinds. Returns the new head; each moved object is
// handed to `moved` when given.
OBJECTSTR* objOrderList(OBJECTSTR* head, int32_t toFront, void (*moved)(OBJECTSTR*, void*),
                        void* context);

// The object when its type can carry a wrap outline, else null.
OBJECTSTR* objHasWrapOutline(OBJECTSTR* object);
void objDropWrapOutline(OBJECTSTR* object);

// Reallocates a store's layout table to count entries; the main flow's page
// table follows it. 1 or 0 (everything unchanged).
int32_t objResizeLayoutTable(TEXTSTORESTR* store, int32_t count);
// A copy of a store's layout entry from the document's pool, or null.
LAYOUTENTRYSTR* objCopyLayoutEntry(DOCUMENTSTR* document, TEXTSTORESTR* store, int32_t index);

// The page record of a page index, or null outside the page table.
PAGESTR* objPageRecord(DOCUMENTSTR* document, int32_t page);
