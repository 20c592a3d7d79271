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
  GXRES_MENU = 4,    // data: const GXRESMENUITEM*, count: records
};

// One record of a compiled menu, in the order of the source: pop-ups nest
// between their start and end records.
enum : uint16_t { GXRES_MENU_ITEM = 1, GXRES_MENU_POPUP = 2, GXRES_MENU_POPUP_END = 3, GXRES_MENU_SEPARATOR = 4 };
struct GXRESMENUITEM {
  uint16_t record;   // GXRES_MENU_*
  uint16_t command;  // items
  const char16_t* text;  // items and pop-ups; empty otherwise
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
