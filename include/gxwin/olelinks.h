// OLE objects of a document: the Convert dialog and the links editor.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"
#include "gxwin/ole.h"

// 1 when the container holds links to outside files.
GXAPI int32_t gxOleDocHasLinks(GXOLECONTAINER* container);
// The Convert dialog on an object; 1 when it was converted.
GXAPI int32_t gxOleObjConvert(HWND owner, GXOLECONTAINER* container, GXOLEOBJECT* object);
// The links editor; 1 when a link changed.
GXAPI int32_t gxOleDocEditLinks(HWND owner, GXOLECONTAINER* container);
// The verbs of an object (or none) as items of a menu at a position: ids
// firstVerb to lastVerb, and the Convert item convertId; flags 1 adds them
// as a sub-menu. The number of items added.
GXAPI int32_t gxOleObjAddVerbMenu(GXOLECONTAINER* container, GXOLEOBJECT* object, GXMENUOBJ* menu, int32_t position,
                                  uint32_t firstVerb, uint32_t lastVerb, int32_t flags, uint32_t convertId);
