// Fuzz target: catalogue index file bytes read into the stocks catalogue
// (four pools, payloads of every kind) and, when accepted, every entry's
// pool texts looked up and the tree written back. The input is a file
// without its closing CRC-64: the target seals it (gxCRC64) so that every
// field check is reached, and also reads it as it stands, unsealed.
#include <vector>

#include "fuzztarget.h"
#include "gxmemman/fileops.h"
#include "gxwin/gxwin.h"
#include "stocks/catalog.h"
#include "stocks/catindex.h"

namespace {

int32_t Touch(GXHLISTITEM* item, intptr_t) {
  const auto* e = reinterpret_cast<const CATENTRYSTR*>(item->data);
  if (!e) return 1;
  catPoolText(0, 0, e->nameOffset);
  if (e->kind == CATENTRY_STOCK || e->kind == CATENTRY_ALIAS) {
    const auto* s = reinterpret_cast<const CATSTOCKENTRYSTR*>(e);
    catPoolText(0, 1, s->description);
    catPoolText(0, 2, s->printAddOn);
    catPoolText(0, 3, s->keywords);
  }
  return 1;
}

}  // namespace

KV_FUZZ_TARGET(catindex) {
  if (size > (1u << 22)) return 0;
  // A fixed stamp, so that seeds written with it stay valid across builds.
  catSetIndexStamp(u"Jan  1 2026", u"00:00:00");
  CATALOGSTR* c = catCatalogue(0);
  c->poolCount = 4;
  std::vector<uint8_t> sealed(data, data + size);
  const uint64_t crc = gxCRC64(0, data, size);
  for (int i = 0; i < 8; ++i) sealed.push_back(static_cast<uint8_t>(crc >> (8 * i)));
  if (GXHLIST* tree = catParseIndex(0, sealed.data(), sealed.size(), u"dbx.dsx")) {
    gxEnumHList(tree, Touch, 0, 0);
    std::vector<uint8_t> again;
    catIndexBytes(0, u"dbx.dsx", &again);
  }
  catParseIndex(0, data, size, u"dbx.dsx");  // unsealed: refused unless the input seals itself
  catPoolFreeAll(c);
  gxFreeHList(c->tree);
  c->tree = nullptr;
  return 0;
}
