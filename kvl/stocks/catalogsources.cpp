// Entry sources of the adaptive-design catalogue (one design file per
// call: every catalogue name category\name it lists becomes an entry) and
// of the user and online template catalogues (one template file per call,
// opened as a document to learn its category and stock).
#include <cstdio>
#include <string>

#include "doc/services.h"
#include "doc/storeservices.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "stocks/catalog.h"
#include "stocks/catalogues.h"

namespace {

enum { IDS_TEMPLATES = 1326 };

std::u16string LoadText(uint32_t id, const char16_t* fallback) {
  GXCHAR buffer[256] = {};
  if (gxLoadString(nullptr, id, buffer, 256) <= 0) return fallback;
  return buffer;
}

CATENTRYSTR Head(int32_t kind, uint32_t writeLow, uint32_t writeHigh, uint32_t sizeLow, uint32_t sizeHigh) {
  return CATENTRYSTR{-1, nullptr, kind, 0, {writeLow, writeHigh}, {sizeLow, sizeHigh}};
}

}  // namespace

int32_t catAddDesignEntry(CATALOGSTR* c, const CATENTRYSTR& head, int32_t preference, int32_t type,
                          const GXCHAR* name, const GXCHAR* path, const GXCHAR* category) {
  if (!c || !c->tree) return 0;
  auto* entry = static_cast<CATDESIGNENTRYSTR*>(vpAlloc(gxHListPool(c->tree), sizeof(CATDESIGNENTRYSTR)));
  if (!entry) return 0;
  entry->head = head;
  entry->preference = static_cast<uint16_t>(preference);
  entry->type = static_cast<uint16_t>(type);
  if (!catAddEntry(c, CATENTRY_DESIGN, name, path, category, &entry->head, 1130)) {
    vmFree(entry);
    return 0;
  }
  return 1;
}

int32_t catAddDesignFile(int32_t kind, const GXCHAR* path, uint32_t writeLow, uint32_t writeHigh, uint32_t sizeLow,
                         uint32_t sizeHigh) {
  CATALOGSTR* c = catCatalogue(kind);
  if (!c || !c->tree || !path || !path[0]) return 0;
  GXCHAR* list = nullptr;
  int32_t type = 0;
  int32_t preference = 100;
  if (!viaStore::docPeekDesignFile(path, nullptr, &list, &type, &preference, nullptr) || !list) {
    // A damaged design file is left out, and the catalogue says which.
    std::fprintf(stderr, "catalogue: %s is left out: it is not an adaptive design that can be read\n",
                 kvos::ToUtf8(path).c_str());
    vmFree(list);
    return 0;
  }
  const CATENTRYSTR head = Head(CATENTRY_DESIGN, writeLow, writeHigh, sizeLow, sizeHigh);
  // The file's catalogue names, one after the other up to an empty text:
  // each category\name (split at its last backslash) is one entry; a name
  // without a category is not listed. The block is bounded by its own
  // allocation, never by a terminator alone.
  const uint32_t units = vmSize(list) / 2;
  int32_t added = 0;
  for (uint32_t at = 0; at < units && list[at];) {
    uint32_t end = at;
    while (end < units && list[end]) ++end;
    const std::u16string text(list + at, end - at);
    at = end + 1;
    const size_t cut = text.find_last_of(u'\\');
    if (cut == std::u16string::npos || cut + 1 >= text.size()) continue;
    const std::u16string category = text.substr(0, cut);
    const std::u16string name = text.substr(cut + 1);
    added += catAddDesignEntry(c, head, preference, type, name.c_str(), path, category.c_str());
  }
  vmFree(list);
  return added ? 1 : 0;
}

int32_t catAddTemplateEntry(CATALOGSTR* c, const CATENTRYSTR& head, const GXCHAR* displayName, const GXCHAR* path,
                            const GXCHAR* category, uint32_t stockOffset, int32_t hasDesigns) {
  if (!c || !c->tree || !path) return 0;
  auto* entry = static_cast<CATTEMPLATEENTRYSTR*>(vpAlloc(gxHListPool(c->tree), sizeof(CATTEMPLATEENTRYSTR)));
  if (!entry) return 0;
  entry->head = head;
  const std::u16string full = path;
  entry->path = catPoolAppend(c, 1, static_cast<uint32_t>((full.size() + 1) * 2), full.c_str());
  entry->stockOffset = static_cast<int32_t>(stockOffset);
  entry->hasDesigns = hasDesigns ? 1 : 0;
  if (entry->path < 0 || !catAddEntry(c, head.kind, displayName, path, category, &entry->head, 1139)) {
    vmFree(entry);
    return 0;
  }
  return 1;
}

int32_t catLoadTemplateFile(int32_t kind, const GXCHAR* path, uint32_t writeLow, uint32_t writeHigh,
                            uint32_t sizeLow, uint32_t sizeHigh) {
  CATALOGSTR* c = catCatalogue(kind);
  if (!c || !c->tree || !path || !path[0] || (kind != CATENTRY_USER && kind != CATENTRY_ONLINE)) return 0;
  GXCHAR category[261] = {};
  uint32_t stockOffset = 0;
  int32_t hasDesigns = 0;
  if (!winPeekTemplateFile(path, category, 261, &stockOffset, &hasDesigns)) return 0;
  // The file's title, first character in upper case and the rest lower.
  GXCHAR title[GX_MAX_PATH] = {};
  if (!catFileTitle(path, title, GX_MAX_PATH) || !title[0]) return 0;
  gxToLower(title + 1);
  GXCHAR first[2] = {title[0], 0};
  gxToUpper(first);
  title[0] = first[0];
  const std::u16string categoryPath = category[0] ? category : LoadText(IDS_TEMPLATES, u"Templates");
  return catAddTemplateEntry(c, Head(kind, writeLow, writeHigh, sizeLow, sizeHigh), title, path,
                             categoryPath.c_str(), stockOffset, hasDesigns);
}

int32_t catAddTemplateFile(int32_t kind, const GXCHAR* path, uint32_t writeLow, uint32_t writeHigh, uint32_t sizeLow,
                           uint32_t sizeHigh) {
  return catLoadTemplateFile(kind, path, writeLow, writeHigh, sizeLow, sizeHigh);
}
