// Compiled resource tables. tools/gxres turns a deliverable's res/*.gxr
// files into one table sorted by (kind, id); the deliverable registers it
// with gxRegisterResources and passes the returned module handle as the
// "instance" of every load by id.
#pragma once

#include "gxmemman/gxbase.h"

#include <cstdint>

#include "win32/wintypes.h"

enum : uint16_t {
  GXRES_STRING = 1,  // data: const char16_t* (zero-terminated), count: length
  GXRES_LIST = 2,    // data: const char16_t* const*, count: entries
  GXRES_WORDS = 3,   // data: const uint16_t*, count: numbers
};

struct GXRESENTRY {
  uint16_t kind;
  uint32_t id;
  uint32_t count;
  const void* data;
};

struct GXRESTABLE {
  const char* name;  // the module's name (the deliverable)
  uint32_t count;
  const GXRESENTRY* entries;  // sorted by (kind, id), no duplicates
};

// Registers a table once (again: the same handle) and returns its module.
GXAPI HINSTANCE gxRegisterResources(const GXRESTABLE* table);
// The module registered under a name, or null.
GXAPI HINSTANCE gxFindModule(const char* name);
// The entry of (kind, id) in a module, or null.
GXAPI const GXRESENTRY* gxFindResource(HINSTANCE module, uint16_t kind, uint32_t id);
