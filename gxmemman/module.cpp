// The library's module version record, the running program's version,
// entry points bound by name at first use, and name/id maps.
#include <dlfcn.h>
#include <link.h>

#include "gxmemman/format.h"
#include "gxmemman/module.h"
#include "gxmemman/version.h"
#include "module_internal.h"

GX_DEFINE_MODULE_VERSION();

namespace {

// The version record of the main program (the first object of the process's
// link map), not that of a library that happens to export the same name.
const GXMODULEVERSION* ProgramRecord() {
  void* self = dlopen(nullptr, RTLD_NOW | RTLD_NOLOAD);
  if (!self) return nullptr;
  void* sym = dlsym(self, "kvModuleVersion");
  dlclose(self);
  if (!sym) return nullptr;
  Dl_info info;
  link_map* map = nullptr;
  if (!dladdr1(sym, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !map) return nullptr;
  if (map->l_prev != nullptr) return nullptr;  // not the program itself
  return static_cast<const GXMODULEVERSION*>(sym);
}

}  // namespace

int32_t gxFormatVersionText(const GXMODULEVERSION* v, GXSTR text, int32_t size) {
  if (!v || !text || size <= 0) return 0;
  gxSnprintf(text, size, u"%d.%d.%d.%d", int(v->major), int(v->minor), int(v->build),
             int(v->revision));
  return 1;
}

int32_t gxGetProgramVersion(uint32_t* major, uint32_t* minor, uint32_t* build,
                            uint32_t* revision) {
  const GXMODULEVERSION* v = ProgramRecord();
  if (major) *major = v ? v->major : 0;
  if (minor) *minor = v ? v->minor : 0;
  if (build) *build = v ? v->build : 0;
  if (revision) *revision = v ? v->revision : 0;
  return v ? 1 : 0;
}

int32_t gxGetProgramVersionText(GXSTR text, int32_t size) {
  return gxFormatVersionText(ProgramRecord(), text, size);
}

// ---- entry points bound at first use ----

int32_t gxDynamicDLLProcCall(const char* name, void** procSlot, const char* library,
                             void** librarySlot) {
  if (!procSlot) return 0;
  if (*procSlot == nullptr) {
    if (!name || !library || !librarySlot) {
      *procSlot = GX_PROC_FAILED;
      return 0;
    }
    // A plain file name is searched beside this library first (its run
    // path is the program folder), then where the system looks.
    if (!*librarySlot) *librarySlot = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    void* address = *librarySlot ? dlsym(*librarySlot, name) : nullptr;
    *procSlot = address ? address : GX_PROC_FAILED;
  }
  return *procSlot != GX_PROC_FAILED ? 1 : 0;
}

// ---- name/id maps ----

namespace {

// Index of name in the sorted names, or -(insertion point) - 1.
int32_t Find(const _GxIDMapStr* map, GXCSTR name) {
  int32_t lo = 0, hi = int32_t(map->names.count);
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    const int32_t c = gxCompareStrings(map->names.index[mid], name, TRUE);
    if (c == 0) return mid;
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return -lo - 1;
}

}  // namespace

int32_t gxIDMapGetID(_GxIDMapStr* map, GXCSTR name, BOOL add) {
  if (!map || !name) return -1;
  const int32_t i = Find(map, name);
  if (i >= 0) return i < map->ids.count ? map->ids.values[i] : -1;
  if (!add) return -1;
  const int32_t pos = -i - 1;
  if (map->lastId == INT32_MAX) return -1;
  const int32_t id = map->lastId + 1;
  if (gxStrListAddIndexed(&map->names, name, pos) != pos) return -1;
  if (gxIntListAddIndexed(&map->ids, id, pos) < 0) {
    gxStrListRemove(&map->names, pos);  // the lists stay parallel
    return -1;
  }
  map->lastId = id;
  return id;
}

int32_t gxIDMapPopulate(_GxIDMapStr* map, GXCSTR* names, int32_t count, int32_t lowestNextId) {
  if (!map) return 0;
  map->lastId = 0;
  for (int32_t i = 0; names && i < count; ++i)
    if (names[i]) gxIDMapGetID(map, names[i], TRUE);
  if (map->lastId < lowestNextId) map->lastId = lowestNextId;
  return names && count > 0 ? 1 : 0;
}

GXCSTR gxIDMapGetString(_GxIDMapStr* map, int32_t id) {
  if (!map) return nullptr;
  for (int32_t i = 0; i < map->ids.count && i < int32_t(map->names.count); ++i)
    if (map->ids.values[i] == id) return map->names.index[i];
  return nullptr;
}

void gxIDMapFree(_GxIDMapStr* map) {
  if (!map) return;
  gxStrListFree(&map->names);
  gxIntListFree(&map->ids);
  *map = {};
}
