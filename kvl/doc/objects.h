// Design objects and the object lists of pages.
//
// Every object of a design is one record that begins with the common header
// OBJECTSTR and continues with the data of its type (doc/objtypes.h).
// Objects live in the document's first pool. The objects of a page form a
// doubly linked list from the front-most object (the head) to the back-most;
// hit testing walks from the head, painting from the tail. A group's members
// form a chain through their next links; their previous link is the group.
// Coordinates are design units (1/1200 inch) on the object's page.
#pragma once

#include <cstdint>

#include "doc/pages.h"
#include "win32/wintypes.h"

struct PARAGRAPHSTR;
struct TEXTSTORESTR;

// Deepest nesting of objects inside objects (groups, grids in cells, text
// with inline objects): the document reader refuses deeper records, so code
// that walks nested objects may rely on it.
enum : int32_t { OBJ_MAX_NESTING = 16 };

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
