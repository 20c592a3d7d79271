// Resources by id: registered tables compiled from .gxr files, searched by
// bisection on (kind, id).
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gxmemman/pool.h"
#include "gxwin/binres.h"
#include "internal.h"

// What an HINSTANCE points to here. It refers to the caller's table without copying it, so the
// table must outlive the handle.
struct GXMODULE {
  const GXRESTABLE* table;
};

extern const GXRESTABLE gxres_gxwin;  // the library's own texts

namespace {
std::mutex g_mutex;
// Each module is allocated on its own, so handles already given out keep their address when the
// vector grows.
std::vector<std::unique_ptr<GXMODULE>> g_modules;
HINSTANCE g_current = nullptr;
}  // namespace

HINSTANCE gxRegisterResources(const GXRESTABLE* table) {
  if (!table) return nullptr;
  std::lock_guard<std::mutex> lock(g_mutex);
  // Tables are compared by address: registering one again returns its first handle, while two
  // tables of the same name stay separate modules.
  for (auto& m : g_modules)
    if (m->table == table) return m.get();
  g_modules.push_back(std::make_unique<GXMODULE>(GXMODULE{table}));
  return g_modules.back().get();
}

// When several tables share the name, the one registered first is returned.
HINSTANCE gxFindModule(const char* name) {
  if (!name) return nullptr;
  std::lock_guard<std::mutex> lock(g_mutex);
  for (auto& m : g_modules)
    if (m->table->name && std::strcmp(m->table->name, name) == 0) return m.get();
  return nullptr;
}

HINSTANCE gxSysRes() { return gxRegisterResources(&gxres_gxwin); }

void gxSetAppRes(HINSTANCE module) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_current = module;
}

HINSTANCE gxGetAppRes() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_current;
}

// The entries must be sorted by kind and then by id, or the bisection misses them. A null module
// means the one set by gxSetAppRes. gxGetAppRes takes g_mutex itself, so this must not be called
// with that lock held.
const GXRESENTRY* gxFindResource(HINSTANCE module, uint16_t kind, uint32_t id) {
  if (!module) module = gxGetAppRes();
  if (!module || !module->table) return nullptr;
  const GXRESENTRY* e = module->table->entries;
  size_t lo = 0, hi = module->table->count;
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    const GXRESENTRY& m = e[mid];
    if (m.kind < kind || (m.kind == kind && m.id < id)) lo = mid + 1;
    else hi = mid;
  }
  // lo is now the first entry not below the key, or count when there is none. With ids 10, 20, 30
  // of one kind, looking for 20 ends at index 1; looking for 25 ends at 2, where the id differs.
  if (lo < module->table->count && e[lo].kind == kind && e[lo].id == id) return &e[lo];
  return nullptr;
}

int32_t gxLoadString(HINSTANCE module, uint32_t id, char16_t* buffer, int32_t size) {
  const GXRESENTRY* e = gxFindResource(module, GXRES_STRING, id);
  if (!e) return gxw::CopyOut(u"", buffer, size);
  // The length comes from the entry's count, not from a terminator in the data.
  return gxw::CopyOut(std::u16string_view(static_cast<const char16_t*>(e->data), e->count), buffer, size);
}

// The result points into the registered table itself, so the caller must not free it.
// gxLoadWordArray works the same way.
const char16_t* const* gxLoadStringArray(HINSTANCE module, uint32_t id, int32_t* count) {
  const GXRESENTRY* e = gxFindResource(module, GXRES_LIST, id);
  if (count) *count = e ? static_cast<int32_t>(e->count) : 0;
  return e ? static_cast<const char16_t* const*>(e->data) : nullptr;
}

const uint16_t* gxLoadWordArray(HINSTANCE module, uint32_t id, int32_t* count) {
  const GXRESENTRY* e = gxFindResource(module, GXRES_WORDS, id);
  if (count) *count = e ? static_cast<int32_t>(e->count) : 0;
  return e ? static_cast<const uint16_t*>(e->data) : nullptr;
}

void* gxLoadBinaryResource(HINSTANCE module, uint32_t id, uint32_t* size) {
  if (size) *size = 0;
  const GXRESENTRY* e = gxFindResource(module, GXRES_DATA, id);
  // The upper limit leaves room for the extra byte. An entry of length 0 is valid and gives a
  // block holding just the zero byte.
  if (!e || (e->count > 0 && !e->data) || e->count >= 0x7FFFFFFFu) return nullptr;
  auto* block = static_cast<unsigned char*>(vmAlloc(e->count + 1, 0));
  if (!block) return nullptr;
  if (e->count > 0) std::memcpy(block, e->data, e->count);
  // The closing zero lets text data be read as a C string; the reported size leaves it out.
  block[e->count] = 0;
  if (size) *size = e->count;
  return block;
}
