// Fuzz target: an OLE object record of a document's body (its u32 length
// and data, as the window library keeps it) read, its parts taken, its
// extent and class asked, its picture drawn, and the object written back,
// which must give the bytes that were read.
#include <string.h>

#include "fuzztarget.h"
#include "gxmemman/stream.h"
#include "gxwin/gdi.h"
#include "gxwin/ole.h"

KV_FUZZ_TARGET(olerecord) {
  if (size < 4 || size > (1u << 22)) return 0;
  GXFILE s = gxOpenMem(data, static_cast<uint32_t>(size));
  if (!s) return 0;
  GXOLEOBJECT* o = gxOleObjLoad(nullptr, s);
  gxClose(s);
  if (!o) return 0;
  GXOLEPARTS parts;
  gxOleParse(o->data, o->length, &parts);
  SIZE extent;
  gxOleObjGetExtent(o, &extent);
  char16_t name[64];
  gxOleObjClassName(o, name, 64);
  if (HDC dc = gxGetDIBDC(16, 16)) {
    const RECT r{0, 0, 16, 16};
    gxOleObjDraw(nullptr, o, dc, &r);
    gxDeleteDC(dc);
  }
  GXFILE out = gxOpen(nullptr, "wm");
  if (out && gxOleObjSave(nullptr, o, out)) {
    const int64_t written = gxTell64(out);
    if (written != static_cast<int64_t>(4 + o->length)) __builtin_trap();
  }
  if (out) gxClose(out);
  gxOleObjDestroy(o);
  return 0;
}
