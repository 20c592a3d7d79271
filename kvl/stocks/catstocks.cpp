// The stocks catalogue's entry source: one entry per stock of every loaded
// stock file (under its category and under the category's "(sorted by
// product)" twin), and one per alias of a file's alias table.
#include <cstdio>
#include <cstring>
#include <string>

#include "gxmemman/pool.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "stocks/catalog.h"
#include "stocks/catalogues.h"
#include "stocks/stocks.h"

namespace {

// Appends a terminated text to pool `pool` of the stocks catalogue,
// reserving room for it twice and writing the second copy; answers that
// copy's offset (never 0), -1 on failure.
int32_t AppendTwice(CATALOGSTR* c, int32_t pool, const std::u16string& text) {
  const uint32_t bytes = static_cast<uint32_t>((text.size() + 1) * 2);
  const int32_t at = catPoolAppend(c, pool, bytes * 2, nullptr);
  if (at < 0) return -1;
  std::memcpy(c->pools[pool].data + at + bytes, text.c_str(), bytes);
  return at + static_cast<int32_t>(bytes);
}

std::u16string Text(const GXCHAR* t) { return t ? t : u""; }

// A decimal number at the start of a text (blanks and a sign allowed);
// 0 when there is none. Digits beyond nine are ignored.
int64_t DecimalValue(const GXCHAR* t) {
  if (!t) return 0;
  while (*t == u' ' || *t == u'\t') ++t;
  const bool negative = *t == u'-';
  if (*t == u'-' || *t == u'+') ++t;
  int64_t v = 0;
  for (int n = 0; n < 9 && *t >= u'0' && *t <= u'9'; ++n, ++t) v = v * 10 + (*t - u'0');
  return negative ? -v : v;
}

}  // namespace

int32_t catStockDescription(CATALOGSTR* c, LABELSTOCKSTR* stock) {
  std::u16string text;
  if (stock->sheet) text = Text(stkGetString(stock, stkReadSheetHead(stock->sheet).description));
  return AppendTwice(c, 1, text);
}

int32_t catPrintAddOnPair(CATALOGSTR* c, LABELSTOCKSTR* stock) {
  if (!stock->attributes) return -1;
  const GXCHAR* addOn = stkGetAttribute(stock, u"CustomPrintDLL", nullptr);
  if (!addOn) return -1;
  const GXCHAR* filter = stkGetAttribute(stock, u"CustomPrintFilter", u"0");
  const bool filtered = DecimalValue(filter) != 0;
  std::u16string pair = addOn;
  pair.push_back(0);
  if (filtered) pair += addOn;
  return AppendTwice(c, 2, pair);
}

int32_t catAddStockEntry(CATALOGSTR* c, LABELSTOCKSTR* stock, const LABELSTOCKLOCSTR* loc, int32_t catalogueId,
                         const CATSTOCKSOURCE& source) {
  auto* entry = static_cast<CATSTOCKENTRYSTR*>(vpAlloc(gxHListPool(c->tree), sizeof(CATSTOCKENTRYSTR)));
  if (!entry) return 0;
  entry->head = CATENTRYSTR{-1, nullptr, CATENTRY_STOCK, 0, {0, 0}, {0, 0}};
  entry->description = catStockDescription(c, stock);
  entry->printAddOn = catPrintAddOnPair(c, stock);
  entry->keywords = source.keywords.empty() ? 0 : AppendTwice(c, 3, source.keywords);
  // The design set keeps 31 characters; a longer one is cut at its last
  // whole name.
  std::u16string designSet = source.designSet;
  if (designSet.size() > 31) {
    designSet.resize(31);
    const size_t semi = designSet.find_last_of(u';');
    designSet.resize(semi == std::u16string::npos ? 0 : semi);
  }
  for (size_t k = 0; k < designSet.size(); ++k) entry->designSet[k] = designSet[k];
  entry->directoryFlag = source.directoryFlag;
  entry->indexValue = loc->appearance;
  entry->variant = source.variant;
  entry->aliasValue = source.aliasValue;
  GXCHAR reference[262];
  stkFormatCatalogueRef(reference, 262, catalogueId, source.variant);
  if (!catAddEntry(c, CATENTRY_STOCK, source.display.c_str(), reference, source.category.c_str(), &entry->head,
                   1130)) {
    vmFree(entry);
    return 0;
  }
  return 1;
}

int32_t catAddAliasEntry(CATALOGSTR* c, const GXCHAR* path, const GXCHAR* aliasName, uint32_t value) {
  if (!aliasName || !aliasName[0]) return 0;
  auto* entry = static_cast<CATSTOCKENTRYSTR*>(vpAlloc(gxHListPool(c->tree), sizeof(CATSTOCKENTRYSTR)));
  if (!entry) return 0;
  entry->head = CATENTRYSTR{-1, nullptr, CATENTRY_ALIAS, 0, {0, 0}, {0, 0}};
  entry->indexValue = static_cast<uint16_t>(value);
  if (!catAddEntry(c, CATENTRY_ALIAS, nullptr, path, aliasName, &entry->head, 1130)) {
    vmFree(entry);
    return 0;
  }
  return 1;
}

int32_t catAddStockFile(int32_t kind, const GXCHAR* /*path*/, uint32_t, uint32_t, uint32_t, uint32_t) {
  CATALOGSTR* c = catCatalogue(kind);
  const STKFILETABLE* table = stkStockFileTable();
  if (!c || !c->tree || !table) return 0;
  for (int32_t f = 0; f < table->count; ++f) {
    LABELSTOCKFILESTR* file = table->entries[f].file;
    if (!file || !file->loaded) continue;
    for (uint32_t i = 0; i < file->catalogue.head.count; ++i) {
      const STKCATENTRY& dir = file->catalogue.entries[i];
      CATSTOCKSOURCE source;
      source.display = Text(stkGetCatalogueString(file, dir.name));
      source.category = Text(stkGetCatalogueString(file, dir.description));
      if (file->catalogueExt) {
        const STKCATEXTSTR& ext = file->catalogueExt[i];
        source.designSet = Text(stkGetCatalogueString(file, ext.designSet));
        source.keywords = Text(stkGetCatalogueString(file, ext.keywords));
        source.directoryFlag = (ext.flags & 4) ? 1 : 0;
        if (ext.flags & 2)
          source.variant = static_cast<int16_t>((ext.flags & 1) ? ~static_cast<int32_t>(ext.part) : ext.part + 1);
        if (ext.alias && ext.alias <= file->alias.head.count && file->alias.entries)
          source.aliasValue = file->alias.entries[ext.alias - 1].value;
      }
      LABELSTOCKLOCSTR* loc = stkFindStockId(file, static_cast<int32_t>(dir.catalogueId));
      LABELSTOCKSTR stock{};
      if (loc) catNoteSourceOpened(kind);
      // A stock that cannot be found or read ends the whole pass.
      if (!loc || stkLoadStock(nullptr, file, loc, &stock) != 1) return 1;
      catAddStockEntry(c, &stock, loc, static_cast<int32_t>(dir.catalogueId), source);
      stkFreeStock(&stock);
    }
    for (uint32_t a = 0; a < file->alias.head.count && file->alias.entries; ++a)
      catAddAliasEntry(c, file->path, Text(stkGetValueString(file, file->alias.entries[a].name)).c_str(),
                       file->alias.entries[a].value);
  }
  return 1;
}
