// OLE objects of the window library. No OLE server runs here: an object is
// its data kept as opaque bytes, saved and loaded unchanged, so that a
// document round-trips them. In a stream an object is a u32 byte count
// followed by its bytes.
#pragma once

#include "gxmemman/gxbase.h"

#include <cstdint>

#include "gxmemman/stream.h"

struct GXOLECONTAINER;

struct GXOLEOBJECT {
  uint32_t length;
  uint8_t* data;
  void* owner;  // the canvas object bound to it
};

// Largest object data a stream may announce.
enum : uint32_t { GX_OLE_MAX_BYTES = 256u << 20 };

// Writes the object's data. 0 on failure.
GXAPI int32_t gxOleObjSave(GXOLECONTAINER* container, const GXOLEOBJECT* object, GXFILE stream);
// Reads an object; null on a short read, a length above GX_OLE_MAX_BYTES
// or exhausted memory.
GXAPI GXOLEOBJECT* gxOleObjLoad(GXOLECONTAINER* container, GXFILE stream);
// An object holding a copy of the bytes; null on failure.
GXAPI GXOLEOBJECT* gxOleObjCreate(const void* data, uint32_t length);
GXAPI void gxOleObjSetData(GXOLEOBJECT* object, void* owner);
GXAPI void gxOleObjDestroy(GXOLEOBJECT* object);
