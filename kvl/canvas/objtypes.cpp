// Allocation of object records by type and the release of their parts.
#include "canvas/objtypes.h"

#include <cstdlib>

#include "gxmemman/fileops.h"
#include "gxmemman/path.h"
#include "gxmemman/pool.h"
#include "gxwin/ole.h"
#include "gxwin/picture.h"
#include "doc/document.h"

// Sizes and allocates design objects by their type byte, and releases the separately allocated
// parts a record points to. The release functions cast the common header to the type's record
// without checking the type, so the caller must pick the one that matches. They clear the pointers
// they free but leave the record itself in place. Pictures are also threaded on a list headed in
// the document, which their release takes them off first. Copying picture data out to a temporary
// file stands apart and changes neither the document nor the picture.
uint32_t objRecordSize(uint8_t type) {
  switch (type) {
    case OBJ_TEXTFRAME: return sizeof(TEXTFRAMESTR);
    case OBJ_TABLE: return sizeof(TABLEOBJSTR);
    case OBJ_PICTURE: return sizeof(PICTURESTR);
    case OBJ_LINE: return sizeof(LINEOBJSTR);
    case OBJ_RECTANGLE:
    case OBJ_ELLIPSE: return sizeof(SHAPEOBJSTR);
    case OBJ_GROUP: return sizeof(GROUPSTR);
    case OBJ_TEXTEFFECT: return sizeof(TEXTEFFECTSTR);
    case OBJ_OLE: return sizeof(OLEOBJSTR);
    case OBJ_BARCODE: return sizeof(BARCODESTR);
    case OBJ_CIRCTEXT: return sizeof(CIRCTEXTSTR);
    default: return 0;
  }
}

OBJECTSTR* objAllocate(DOCUMENTSTR* document, uint8_t type) {
  const uint32_t size = objRecordSize(type);
  if (!size || !document) return nullptr;
  auto* object = static_cast<OBJECTSTR*>(vpAlloc(document->pools[0], size));
  if (!object) return nullptr;
  object->type = type;
  // Page 0 is a real page index, so a zeroed record would otherwise claim to lie on the first
  // page.
  object->page = -1;
  return object;
}

int32_t objFreeGroup(DOCUMENTSTR* document, OBJECTSTR* group) {
  auto* g = static_cast<GROUPSTR*>(group);
  vmFree(g->anchors);
  g->anchors = nullptr;
  txtFreeObjectChain(document, g->firstMember);
  g->firstMember = nullptr;
  g->memberCount = 0;
  return 1;
}

// Only the cache goes; the texts and the envelope stay, unlike in objFreeTextEffect.
void objDropEffectBounds(DOCUMENTSTR*, OBJECTSTR* object) {
  auto* e = static_cast<TEXTEFFECTSTR*>(object);
  vmFree(e->boundsCache);
  e->boundsCache = nullptr;
}

int32_t objFreeTextEffect(OBJECTSTR* object) {
  auto* e = static_cast<TEXTEFFECTSTR*>(object);
  vmFree(e->text);
  vmFree(e->secondText);
  vmFree(e->envelope);
  vmFree(e->boundsCache);
  e->text = e->secondText = nullptr;
  e->envelope = nullptr;
  e->boundsCache = nullptr;
  e->envelopeCount = 0;
  return 1;
}

int32_t objFreeCircText(OBJECTSTR* object) {
  auto* c = static_cast<CIRCTEXTSTR*>(object);
  vmFree(c->text);
  vmFree(c->secondText);
  vmFree(c->thirdText);
  c->text = c->secondText = c->thirdText = nullptr;
  return 1;
}

void winFreePicBuffer(OBJECTSTR* object) {
  auto* b = static_cast<BARCODESTR*>(object);
  vmFree(b->text);
  b->text = nullptr;
}

int32_t objOleRelease(DOCUMENTSTR*, OBJECTSTR* object) {
  auto* o = static_cast<OLEOBJSTR*>(object);
  gxOleObjDestroy(static_cast<GXOLEOBJECT*>(o->oleObject));
  o->oleObject = nullptr;
  return 1;
}

int32_t objUnlinkPicture(DOCUMENTSTR* document, OBJECTSTR* object) {
  auto* p = static_cast<PICTURESTR*>(object);
  // With A, B, C linked, taking out B joins A to C; taking out A, which has no previous picture,
  // moves the document's head to B. The head is compared first, so a picture in no list cannot
  // empty the list.
  if (p->previousPicture)
    p->previousPicture->nextPicture = p->nextPicture;
  else if (document && document->pictures == p)
    document->pictures = p->nextPicture;
  if (p->nextPicture) p->nextPicture->previousPicture = p->previousPicture;
  p->nextPicture = p->previousPicture = nullptr;
  return 1;
}

// The picture must be in no list yet: linking the current head again would make it its own
// successor. The document must not be null here, though unlinking accepts that.
int32_t objLinkPicture(DOCUMENTSTR* document, OBJECTSTR* object) {
  auto* p = static_cast<PICTURESTR*>(object);
  p->previousPicture = nullptr;
  p->nextPicture = document->pictures;
  if (document->pictures) document->pictures->previousPicture = p;
  document->pictures = p;
  return 1;
}

OBJECTSTR* objRelayoutPicture(DOCUMENTSTR*, OBJECTSTR* object) { return object; }

int32_t objFreePicture(DOCUMENTSTR* document, OBJECTSTR* object) {
  auto* p = static_cast<PICTURESTR*>(object);
  objUnlinkPicture(document, object);
  vmFree(p->mergeName);
  p->mergeName = nullptr;
  // The contents go before the block that holds them, since gxFreePicture still needs the record.
  gxFreePicture(p->picture);
  vmFree(p->picture);
  p->picture = nullptr;
  return 1;
}

// The path buffer must hold 261 characters, and it is written only on success.
int32_t objExtractToTempFile(char16_t* path, const GXPICSTR* picture, int32_t length) {
  GXPICSTR source = *picture;
  source.dataLength = length;
  GXFILE probe = gxOpen(source.fileName, "rb");
  if (!probe) return 2073;  // "File not found"
  if (source.dataPosition && length <= 0) {
    // No length: the data runs from its position to the file's end.
    const bool sized = length == 0 && gxSeek(probe, 0, SEEK_END) == 0;
    const int64_t size = sized ? gxTell64(probe) : -1;
    // A failed seek or a negative length leaves size at -1 and ends here too. In a file of 1000
    // bytes, position 200 gives 800 bytes, while position 1001 is refused; the upper bound keeps
    // the result within the 32-bit dataLength.
    if (size < source.dataPosition || size - source.dataPosition > INT32_MAX) {
      gxClose(probe);
      return 2122;
    }
    source.dataLength = static_cast<int32_t>(size - source.dataPosition);
  }
  gxClose(probe);
  uint32_t n = 0;
  // Fails too when the file ends before the range does.
  uint8_t* bytes = gxReadPictureBytes(nullptr, &source, &n);
  if (!bytes) return 2122;  // "Error writing temporary file"
  char16_t temp[261] = {};
  GXFILE out = gxGetTempFileName(nullptr, 261, temp) ? gxOpen(temp, "wb") : nullptr;
  if (!out) {
    std::free(bytes);
    // A name may have been made even though opening it failed, so its file is removed.
    if (temp[0]) gxRemove(temp);
    return 2121;  // "Cannot create temporary file"
  }
  bool ok = gxWrite(bytes, 1, n, out) == static_cast<int32_t>(n);
  // Buffered data may reach the disk only at the close, so a failed close counts as a failed
  // write.
  if (gxClose(out) == -1) ok = false;
  std::free(bytes);
  if (!ok) {
    gxRemove(temp);
    return 2122;
  }
  for (int i = 0; i < 261; ++i) path[i] = temp[i];
  return 0;
}
