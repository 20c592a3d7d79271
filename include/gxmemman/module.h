// Entry points of other libraries bound by name at first use, and maps
// between names and small integer ids.
#pragma once

#include "gxmemman/gxbase.h"
#include "gxmemman/strings.h"

// 1 and the running program's version as "major.minor.build.revision" in
// text (size characters); 0 when the program carries no version record.
GXAPI int32_t gxGetProgramVersionText(GXSTR text, int32_t size);

// Value of an entry-point slot whose binding failed (never tried again).
#define GX_PROC_FAILED (reinterpret_cast<void*>(static_cast<intptr_t>(-1)))

// Binds the entry point `name` of the library `library` into *procSlot
// (null: not yet bound; GX_PROC_FAILED: binding failed; else its address).
// *librarySlot keeps the library's handle, shared by all entry points of the
// library; a loaded library stays loaded. 1 when *procSlot holds an address.
GXAPI int32_t gxDynamicDLLProcCall(const char* name, void** procSlot, const char* library,
                                   void** librarySlot);

// Names and ids: names kept sorted ignoring case, ids parallel to them. A
// zeroed record is an empty map.
struct _GxIDMapStr {
  int32_t lastId;
  GXSTRLIST names;
  GXINTLIST ids;
};

// The name's id; with add set a missing name is added under a new id; -1
// when missing and not added (or when it cannot be added).
GXAPI int32_t gxIDMapGetID(_GxIDMapStr* map, GXCSTR name, BOOL add);
// Gives the names ids 1, 2, 3... in array order (a name equal to an earlier
// one ignoring case keeps the earlier id); later ids start above
// lowestNextId. 1 when at least one name was given.
GXAPI int32_t gxIDMapPopulate(_GxIDMapStr* map, GXCSTR* names, int32_t count,
                              int32_t lowestNextId);
// The map's own text of the name with that id; null when none.
GXAPI GXCSTR gxIDMapGetString(_GxIDMapStr* map, int32_t id);
GXAPI void gxIDMapFree(_GxIDMapStr* map);
