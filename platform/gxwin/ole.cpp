// OLE objects as opaque bytes.
#include "gxwin/ole.h"

#include <cstdlib>
#include <cstring>

int32_t gxOleObjSave(GXOLECONTAINER*, const GXOLEOBJECT* object, GXFILE stream) {
  if (!object || !stream) return 0;
  uint8_t length[4];
  gxle::Put32(length, object->length);
  if (gxWrite(length, 1, 4, stream) != 4) return 0;
  return object->length == 0 ||
         gxWrite(object->data, 1, object->length, stream) == static_cast<int32_t>(object->length);
}

GXOLEOBJECT* gxOleObjCreate(const void* data, uint32_t length) {
  auto* object = static_cast<GXOLEOBJECT*>(std::calloc(1, sizeof(GXOLEOBJECT)));
  if (!object) return nullptr;
  if (length) {
    object->data = static_cast<uint8_t*>(std::malloc(length));
    if (!object->data) {
      std::free(object);
      return nullptr;
    }
    if (data) std::memcpy(object->data, data, length);
  }
  object->length = length;
  return object;
}

GXOLEOBJECT* gxOleObjLoad(GXOLECONTAINER*, GXFILE stream) {
  uint8_t head[4];
  if (!stream || gxRead(head, 1, 4, stream) != 4) return nullptr;
  const uint32_t length = gxle::Get32(head);
  if (length > GX_OLE_MAX_BYTES) return nullptr;
  GXOLEOBJECT* object = gxOleObjCreate(nullptr, 0);
  if (!object) return nullptr;
  // Read in steps so that a damaged length claims no more memory than the
  // stream holds.
  while (object->length < length) {
    const uint32_t step = length - object->length < 65536 ? length - object->length : 65536;
    auto* grown = static_cast<uint8_t*>(std::realloc(object->data, object->length + step));
    if (!grown) break;
    object->data = grown;
    if (gxRead(object->data + object->length, 1, step, stream) != static_cast<int32_t>(step)) break;
    object->length += step;
  }
  if (object->length != length) {
    gxOleObjDestroy(object);
    return nullptr;
  }
  return object;
}

void gxOleObjSetData(GXOLEOBJECT* object, void* owner) {
  if (object) object->owner = owner;
}

void gxOleObjDestroy(GXOLEOBJECT* object) {
  if (!object) return;
  std::free(object->data);
  std::free(object);
}
