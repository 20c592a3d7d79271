// Data resources: blocks of bytes a module keeps by id (the resource
// compiler's "data" entries, given as a text or as 16-bit words).
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "gxwin/gxres.h"

// Resource kind of a data resource: data const unsigned char*, count its
// bytes.
enum : uint16_t { GXRES_DATA = 8 };

// A data resource of a module as a block of its own (vmAlloc; the caller
// frees it with vmFree) and its byte count in size; null with size 0 when
// the module has no data resource of that id or no memory is left. The
// block has a zero byte after the data; an empty resource gives a block of
// that byte alone and size 0.
GXAPI void* gxLoadBinaryResource(HINSTANCE module, uint32_t id, uint32_t* size);
