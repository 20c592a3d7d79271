// Design objects and the object lists of pages.
//
// Every object of a design is one record that begins with the common header
// OBJECTSTR and continues with the data of its type (kvl/canvas/objtypes.h).
// Objects live in the document's first pool. The objects of a page form a
// doubly linked list from the front-most object (the head) to the back-most;
// hit testing walks from the head, painting from the tail. A group's members
// form a chain through their next links; their previous link is the group.
// Coordinates are design units (1/1200 inch) on the object's page.
#pragma once

#include <cstdint>

#include "canvas/pages.h"
#include "win32/wintypes.h"

struct DOCUMENTSTR;
struct VIEWSTR;
struct TEXTSTORESTR;
struct PARAGRAPHSTR;
struct LAYOUTENTRYSTR;

// Object types: the first byte of every object.
enum OBJTYPE : uint8_t {
  OBJ_TEXTFRAME = 1,
  OBJ_TABLE = 2,
  OBJ_PICTURE = 3,
  OBJ_LINE = 4,
  OBJ_RECTANGLE = 5,
  OBJ_ELLIPSE = 6,
  OBJ_GROUP = 7,
  OBJ_TEXTEFFECT = 8,
  OBJ_UNUSED = 9,  // never created; rejected by the document reader
  OBJ_OLE = 10,
  OBJ_BARCODE = 11,
  OBJ_CIRCTEXT = 12,
};

// The header's flag word.
enum OBJFLAGS : uint32_t {
  OF_WRAP_MASK = 0x0003,     // 0 ignore, 1 and 2 rectangle, 3 rotated outline
  OF_WRAP_OUTLINE = 0x0003,
  OF_GROUP_MEMBER = 0x0010,  // previous link is the group; in no page list
  OF_MASTER = 0x0040,        // in the master-page list of its page's format
  OF_SECOND_LAYER = 0x0200,
  OF_TYPE_1000 = 0x1000,     // frame: height follows the page; group: fit running
  OF_TYPE_2000 = 0x2000,     // frame: as 0x1000; line bottom to top; picture embedded
  OF_INLINE = 0x4000,        // placed by text layout from a paragraph
  OF_TYPE_8000 = 0x8000,     // line right to left; picture proportions; ...
};

// The header's state byte.
enum : uint8_t { OS_SELECTED = 0x01 };

// The tracking-display bits of a running drag.
enum : int32_t { OT_RESIZED = 2, OT_ROTATED = 4 };

struct OBJECTSTR {
  uint8_t type;           // OBJTYPE
  uint8_t state;          // OS_SELECTED
  int32_t marksShown;     // style of the selection marks drawn, 0 none
  uint32_t flags;         // OBJFLAGS
  int32_t x, y;           // outer rectangle
  int32_t width, height;
  int32_t page;           // index of the page whose list holds it; -1 none
  OBJECTSTR* next;        // towards the back, or the next group member
  OBJECTSTR* previous;    // towards the front (null at the head); a member's group
  int32_t fieldNumber;    // 1-based design field shown, 0 none
  TEXTSTORESTR* holdingStore;       // inline object: store whose text refers to it
  PARAGRAPHSTR* holdingParagraph;   // inline object: the referring paragraph
  int32_t holdingLine;              // inline object: line record that places it
  int32_t trackingDisplay;          // OT_* while a drag changes it
  uint32_t options;                 // inline placement bits, layer and picture options
  int32_t design;                   // design row
  int32_t block;                    // label block
  int32_t layout;                   // label layout of the layout set
  int32_t emptyField;               // 1 when the shown design field has no data
  uint32_t designFlags;             // bit 0 generated, bit 2 the design's own barcode
  // Inner margins: the content rectangle is the outer rectangle shrunk by
  // them. A line has no margins of its own; its margins stay 0 and every
  // reader of margins takes a line by its outer rectangle.
  int16_t marginLeft, marginTop, marginRight, marginBottom;
  void* wrapOutline;  // cached wrap outline (a pool block), null when not computed
};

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
// Takes the object out of its list; its page index becomes -1. 1.
int32_t objUnlinkFromPage(DOCUMENTSTR* document, OBJECTSTR* object);
// Frees the type's parts and the record. The object must be out of every
// list. 1, or 0 when a part could not be released (the record then stays).
int32_t objFree(DOCUMENTSTR* document, OBJECTSTR* object);
// Frees a chain linked through next (group members, clipboard chains).
void objFreeChain(DOCUMENTSTR* document, OBJECTSTR* first);

// Lays the object out again after a change (moving it to `page` when that
// is >= 0 and differs). 1 or 0.
int32_t objRelayout(DOCUMENTSTR* document, OBJECTSTR* object, int32_t page, int32_t full,
                    int32_t reflow, int32_t fitGroup, int32_t redraw);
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
