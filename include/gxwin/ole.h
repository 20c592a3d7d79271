// OLE objects of the window library. No OLE server runs on this system:
// an object is its data kept as bytes, saved and loaded unchanged, so that
// a document round-trips them. In a stream an object is a u32 byte count
// followed by its bytes.
//
// The bytes are read in the OLE 1.0 form of an object (all numbers u32
// little-endian, names as a u32 length, the name's bytes and a NUL):
//   version, format id (1 linked, 2 embedded), class name, topic name, item
//   name; embedded: native data size and the native data; linked: network
//   name, a reserved u32 and the link update option;
//   then the presentation: version, format id (5 a picture, 0 none), and
//   for a picture its class name ("DIB" is drawn; others are kept), width
//   and height (hundredths of a millimetre; a negative height is taken by
//   its size) and the data's size and bytes.
// Data that does not read in this form is still kept and saved: it has no
// class, no extent and draws nothing.
//
// Activation, verbs, conversion, links and the Insert Object dialog need
// the object's server: they tell the user that no program on this system
// edits the object and answer failure.
#pragma once

#include "gxmemman/gxbase.h"

#include <cstdint>

#include "gxmemman/stream.h"
#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"

struct GXOLECONTAINER;

struct GXOLEOBJECT {
  uint32_t length;
  uint8_t* data;
  void* owner;  // the canvas object bound to it
  GXOLECONTAINER* container;  // the container that holds it, or null
  GXOLEOBJECT* next;          // the container's list
  int32_t extentSet;          // 1 once the extent below was set
  SIZE extent;                // set by gxOleObjSetExtent (hundredths of a millimetre)
};

// Largest object data a stream may announce.
enum : uint32_t { GX_OLE_MAX_BYTES = 256u << 20 };

// The parts of an object's data (see above), as offsets into it.
struct GXOLEPARTS {
  int32_t formatId;               // 1 linked, 2 embedded; 0 when the data is not in the OLE 1.0 form
  uint32_t classOffset, classLength;  // the class name (without its NUL)
  uint32_t nativeOffset, nativeLength;
  int32_t presentation;           // 1 when a picture follows
  uint32_t presClassOffset, presClassLength;
  int32_t width, height;          // of the picture, hundredths of a millimetre
  uint32_t presOffset, presLength;
};

// Reads the parts of object data; 0 when the bytes are not in the form
// (every count is checked against the bytes present).
GXAPI int32_t gxOleParse(const uint8_t* data, uint32_t length, GXOLEPARTS* parts);

// Writes the object's data. 0 on failure.
GXAPI int32_t gxOleObjSave(GXOLECONTAINER* container, const GXOLEOBJECT* object, GXFILE stream);
// Reads an object and puts it into the container (when given); null on a
// short read, a length above GX_OLE_MAX_BYTES or exhausted memory.
GXAPI GXOLEOBJECT* gxOleObjLoad(GXOLECONTAINER* container, GXFILE stream);
// An object holding a copy of the bytes, in no container; null on failure.
GXAPI GXOLEOBJECT* gxOleObjCreate(const void* data, uint32_t length);
GXAPI void gxOleObjSetData(GXOLEOBJECT* object, void* owner);
GXAPI void* gxOleObjGetData(const GXOLEOBJECT* object);
// Takes the object out of its container and frees it.
GXAPI void gxOleObjDestroy(GXOLEOBJECT* object);

// Containers: one per document, named, with the callback through which the
// library reports events of its objects and data the caller keeps.
typedef int32_t (*GXOLEDOCPROC)(GXOLECONTAINER* container, GXOLEOBJECT* object, int32_t event, intptr_t value,
                                void* drop);
GXAPI GXOLECONTAINER* gxOleDocCreate(GXFILE storage, const char16_t* name, GXOLEDOCPROC callback);
// Frees the container; its objects stay with their owners, in no container.
GXAPI void gxOleDocDestroy(GXOLECONTAINER* container);
GXAPI void gxOleDocSetData(GXOLECONTAINER* container, void* data);
GXAPI void* gxOleDocGetData(const GXOLECONTAINER* container);
GXAPI const char16_t* gxOleDocName(const GXOLECONTAINER* container);
// Lets the view's window take dropped files; 1 when set.
GXAPI int32_t gxOleDocAllowDragDrop(HWND window, GXOLECONTAINER* container, int32_t allow);
// The number of linked objects in the container.
GXAPI int32_t gxOleDocGetLinkCount(GXOLECONTAINER* container);
// The data of a drag over or drop on the view in a clipboard format (15:
// the dragged file's name); null outside a drag or in another format.
GXAPI const char16_t* gxOleDocGetDropData(GXOLECONTAINER* container, uint32_t format);
// A file dragged by the user over a window that takes drops: event 1 the
// pointer moves over it, 2 the file is dropped, 8 the pointer leaves. The
// window's container is told (its callback with no object and the point
// in the window as value: x in the low 16 bits, y in the next 16, each
// signed) while gxOleDocGetDropData gives the file. The callback's answer;
// 0 when the window takes no drops.
GXAPI int32_t gxOleDragFile(HWND window, int32_t event, int32_t x, int32_t y, const char16_t* file);

// The object's extent in hundredths of a millimetre: the one last set, or
// its picture's; 0 when it has neither.
GXAPI int32_t gxOleObjGetExtent(const GXOLEOBJECT* object, SIZE* extent);
// Keeps a new extent for the object (no server is told; the data is kept
// unchanged). 0 for a missing object or an empty extent.
GXAPI int32_t gxOleObjSetExtent(GXOLEOBJECT* object, const SIZE* extent);
// Draws the object's picture stretched over the rectangle; 0 when it has
// none that can be drawn.
GXAPI int32_t gxOleObjDraw(GXOLECONTAINER* container, const GXOLEOBJECT* object, HDC dc, const RECT* rect);
// A copy of the object's data in the target container; null on failure.
GXAPI GXOLEOBJECT* gxOleObjClone(GXOLECONTAINER* from, const GXOLEOBJECT* object, GXOLECONTAINER* to);
// The class name of the object (ASCII, at most size - 1 characters); 0 when
// it has none.
GXAPI int32_t gxOleObjClassName(const GXOLEOBJECT* object, char16_t* buffer, int32_t size);

// Operations that need the object's server. Each tells the user (a message
// box over owner) that no program on this system edits the object and
// answers failure; gxOleGetLastError then answers GX_OLE_NO_SERVER.
enum : int32_t { GX_OLE_CANCELLED = 1, GX_OLE_NO_SERVER = 2 };
GXAPI int32_t gxOleObjEdit(HWND owner, GXOLECONTAINER* container, GXOLEOBJECT* object, int32_t verb);
// The Insert Object dialog: no server offers an object; null, without a
// message (the caller tells the user that no object could be made).
GXAPI GXOLEOBJECT* gxOleObjCreate(GXOLECONTAINER* container);
GXAPI int32_t gxOleGetLastError();

// Objects on the system clipboard (gxwin/clipboard.h), in two formats
// registered by name:
//   "Embedded Object": the object's data as a stream keeps it (without the
//     u32 count in front), so that a paste gets the data, its native part
//     and its picture byte for byte;
//   "Object Descriptor": what a chooser shows of the object without reading
//     it: u32 size of the descriptor, i32 width and height of the object
//     (hundredths of a millimetre, 0 unknown), u32 length of the class name
//     in UTF-16 units, then the units (little-endian).
// No picture format is offered with an object: a reader that takes
// pictures first (the designer's Paste) gets the object.
GXAPI uint32_t gxOleEmbeddedObjectFormat();
GXAPI uint32_t gxOleObjectDescriptorFormat();

// A paste's choice of clipboard format: the format (0 ends a table), the
// name a chooser shows and the description of the result.
struct GXOLECLIPFORMAT {
  uint32_t format;
  const char16_t* name;
  const char16_t* description;
};
// 1 when the clipboard holds an object (the formats a caller takes as
// pictures do not count), else 0.
GXAPI int32_t gxOleIsClipboardFormatAvailable(const GXOLECLIPFORMAT* formats);
// A new object in the container from the clipboard's object: a copy of its
// data. Null when the clipboard holds none, is open for another window,
// holds more than GX_OLE_MAX_BYTES, or memory runs out.
GXAPI GXOLEOBJECT* gxOleObjCreateFromClipboard(GXOLECONTAINER* container);
// Paste Special (dialog GX_OLE_PASTE_SPECIAL_DIALOG, item 0 the list): the
// clipboard's object first when there is one ("<class> Object"), then each
// of the first count entries of the table (up to an entry of format 0)
// whose format the clipboard offers. The object chosen: a new object as
// gxOleObjCreateFromClipboard makes; a format chosen: null with *chosen
// that format. Cancelled, or nothing to choose: null and *chosen 0.
enum : uint32_t { GX_OLE_PASTE_SPECIAL_DIALOG = 60120, GX_OLE_OBJECT_ENTRY_TEXT = 60121 };
GXAPI GXOLEOBJECT* gxOleObjCreateFromClipboardSpecial(HWND owner, GXOLECONTAINER* container,
                                                      const GXOLECLIPFORMAT* formats, int32_t count,
                                                      uint32_t* chosen);
// Adds the object's two formats to the clipboard's content (nothing is
// emptied: the caller empties it first when the object is all it offers).
// The clipboard must be closed, or open for its owner: it is opened for
// its owner for the call. 1 when both formats were put.
GXAPI int32_t gxOleObjCopyToClipboard(GXOLECONTAINER* container, const GXOLEOBJECT* object);
