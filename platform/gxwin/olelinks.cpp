// OLE conversion, links and verbs. Each needs the object's server, and no
// OLE server runs on this system: the user is told so and nothing changes.
#include "gxwin/olelinks.h"

int32_t gxOleDocHasLinks(GXOLECONTAINER* container) { return gxOleDocGetLinkCount(container) > 0 ? 1 : 0; }

int32_t gxOleObjConvert(HWND owner, GXOLECONTAINER* container, GXOLEOBJECT* object) {
  return gxOleObjEdit(owner, container, object, -1);
}

int32_t gxOleDocEditLinks(HWND owner, GXOLECONTAINER* container) {
  if (!gxOleDocHasLinks(container)) return 0;
  return gxOleObjEdit(owner, container, nullptr, -1);
}

int32_t gxOleObjAddVerbMenu(GXOLECONTAINER*, GXOLEOBJECT*, GXMENUOBJ*, int32_t, uint32_t, uint32_t, int32_t, uint32_t) {
  return 0;  // no server tells an object's verbs
}
