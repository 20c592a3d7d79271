// Catalogues: the table of the six catalogues, their pool texts and the
// paths of their entries' sources.
#include "stocks/catalog.h"

#include <cstring>
#include <string>

#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"

namespace {

CATALOGSTR g_catalogues[CAT_KINDS];

}  // namespace

CATALOGSTR* catCatalogue(int32_t kind) { return kind >= 0 && kind < CAT_KINDS ? &g_catalogues[kind] : nullptr; }

int32_t catPoolAppend(CATALOGSTR* catalogue, int32_t pool, uint32_t byteCount, const void* source) {
  if (!catalogue || pool < 0 || pool >= CAT_POOLS || byteCount == 0 || !catalogue->tree) return -1;
  CATPOOLSTR& p = catalogue->pools[pool];
  // Offsets are stored as i32: a pool never grows past that.
  if (byteCount > 0x7FFFFFFFu - p.size) return -1;
  const uint32_t size = p.size + byteCount;
  // Grown with room to spare, so that a build appending thousands of texts
  // does not copy the pool at every append.
  uint8_t* data = p.data ? static_cast<uint8_t*>(vpReallocArray(p.data, size, size / 2))
                         : static_cast<uint8_t*>(vpAlloc(gxHListPool(catalogue->tree), size));
  if (!data) return -1;
  const uint32_t offset = p.size;
  if (source) std::memcpy(data + offset, source, byteCount);
  p.data = data;
  p.size = size;
  return static_cast<int32_t>(offset);
}

void catPoolFree(CATALOGSTR* catalogue, int32_t pool) {
  if (!catalogue || pool < 0 || pool >= CAT_POOLS) return;
  vmFree(catalogue->pools[pool].data);
  catalogue->pools[pool] = CATPOOLSTR{nullptr, 0};
}

void catPoolFreeAll(CATALOGSTR* catalogue) {
  for (int32_t i = 0; i < CAT_POOLS; ++i) catPoolFree(catalogue, i);
}

const GXCHAR* catPoolText(int32_t kind, int32_t pool, int32_t offset) {
  const CATALOGSTR* c = catCatalogue(kind);
  if (!c || pool < 0 || pool >= CAT_POOLS || offset < 0 || (offset & 1)) return nullptr;
  const CATPOOLSTR& p = c->pools[pool];
  if (!p.data || static_cast<uint32_t>(offset) >= p.size) return nullptr;
  // The text must end inside the pool.
  const auto* text = reinterpret_cast<const GXCHAR*>(p.data + offset);
  const uint32_t units = (p.size - static_cast<uint32_t>(offset)) / 2;
  for (uint32_t i = 0; i < units; ++i)
    if (text[i] == 0) return text;
  return nullptr;
}

int32_t catCataloguePath(int32_t kind, const GXCHAR* name, GXCHAR* out, int32_t length) {
  if (!out || length <= 0) return 0;
  out[0] = 0;
  const CATALOGSTR* c = catCatalogue(kind == CATENTRY_ALIAS ? 0 : kind);
  if (!name || !c) return 0;
  std::u16string path;
  if (kind != 0 && kind != CATENTRY_ALIAS) path = c->folder;
  path += name;
  if (kind != 0 && kind != CATENTRY_ALIAS) path += c->extension;
  // A path that does not fit would name another file.
  if (path.size() >= static_cast<size_t>(length)) return 0;
  gxCopyString(out, path.c_str(), length);
  return 1;
}
