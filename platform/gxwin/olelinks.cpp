// OLE conversion and links. The library keeps OLE objects as opaque data
// and has no OLE server to convert them or follow links
// (docs/placeholders.md): no container has links, nothing converts.
#include "gxwin/olelinks.h"

int32_t gxOleDocHasLinks(GXOLECONTAINER*) { return 0; }
int32_t gxOleObjConvert(HWND, GXOLECONTAINER*, GXOLEOBJECT*) { return 0; }
int32_t gxOleDocEditLinks(HWND, GXOLECONTAINER*) { return 0; }
int32_t gxOleObjAddVerbMenu(GXOLECONTAINER*, GXOLEOBJECT*, GXMENUOBJ*, int32_t, uint32_t, uint32_t, int32_t, uint32_t) {
  return 0;  // no server tells an object's verbs
}
