// Object records of pictures and OLE objects.
#include "canvas/objtypes.h"
#include "gxwin/ole.h"
#include "store/fmtrecords.h"
#include "store/objrecordsint.h"
#include "windows/docwin.h"

namespace {
constexpr uint32_t kOleBytes = 60;
constexpr uint32_t kPictureBytes = 106;
}  // namespace

uint32_t docObjPictureRecordSize(uint8_t type, int32_t M, int32_t m) {
  if (type == OBJ_OLE) return kOleBytes;
  if (type != OBJ_PICTURE) return 0;
  if (M > 8 || (M == 8 && m >= 3)) return 106;
  if (M == 8 && (m == 1 || m == 2)) return 104;
  if ((M == 5 && m == 3) || (M == 6 && m >= 1) || M == 7 || M == 8) return 102;
  if ((M == 3 && m >= 6) || M >= 4) return 100;
  if (M == 3 && m == 5) return 98;
  if (M == 3) return 96;
  if (M < 2 || m >= 98) return 70;
  if (m >= 95) return 72;
  if (m >= 82) return 82;
  if (m >= 76) return 84;
  if (m == 74) return 94;
  return 92;
}

// ---------------------------------------------------------------------------
// OLE objects: the 60-byte record, then the object's data as the window
// library saves it.

int32_t docWriteOleRecord(DOCUMENTSTR* document, const OBJHEADSTR* head, OBJECTSTR* object,
                          GXFILE stream) {
  auto* o = static_cast<OLEOBJSTR*>(object);
  auto* data = static_cast<GXOLEOBJECT*>(o->oleObject);
  if (!data) return 0;
  // The frame's colours are marked like every other object's.
  docMarkSideColors(document, o->border.sides);
  docMarkShadeColors(document, &o->border.shade, 1);
  uint8_t buf[kOleBytes];
  gxle::Writer w(buf, sizeof(buf));
  docPutMargins(w, o);
  for (int16_t v : o->insets) w.i16(v);
  docPutCellBorderBytes(w, o->border);
  w.u16(o->wordA);
  w.u16(o->wordB);
  if (!docWriteObjectHead(head, stream, 1) || !docObjWriteBuffer(stream, buf, w.pos())) return 0;
  if (!gxOleObjSave(document->oleContainer, data, stream)) {
    docObjWriteError();
    return 0;
  }
  return 1;
}

OBJECTSTR* docReadOleRecord(DOCUMENTSTR* document, OBJHEADSTR* head, GXFILE stream) {
  uint8_t buf[kOleBytes];
  if (!docReadBytes(stream, buf, sizeof(buf))) return nullptr;
  auto* o = static_cast<OLEOBJSTR*>(objAllocate(document, OBJ_OLE));
  if (!o) return nullptr;
  gxle::Reader r(buf, sizeof(buf));
  docGetMargins(r, o);
  for (int16_t& v : o->insets) r.i16(&v);
  docGetCellBorderBytes(r, &o->border);
  r.u16(&o->wordA);
  r.u16(&o->wordB);
  o->contentWidth = head->width - o->marginLeft - o->marginRight - o->insets[0] - o->insets[2];
  o->contentHeight = head->height - o->marginTop - o->marginBottom - o->insets[1] - o->insets[3];
  GXOLEOBJECT* data = nullptr;
  if (docConvertShade(document, &o->border.shade)) {
    data = gxOleObjLoad(document->oleContainer, stream);
    if (!data) docObjReadError(OBJ_MSG_READ_ERROR);
  }
  if (!data) {
    objFree(document, o);
    return nullptr;
  }
  gxOleObjSetData(data, o);
  o->oleObject = data;
  return o;
}

int32_t docWritePictureRecord(DOCUMENTSTR*, const OBJHEADSTR*, OBJECTSTR*, GXFILE) { return 0; }
OBJECTSTR* docReadPictureRecord(DOCUMENTSTR*, OBJHEADSTR*, GXFILE, GXCSTR) { return nullptr; }
