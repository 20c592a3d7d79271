// Stock references ("#" catalogue id, "$" path, "%" embedded stock) and the
// locations they resolve to. Locations are shared and live for the run:
// each store allocates its records one by one so that they never move.
#include <cstring>
#include <string>
#include <vector>

#include "stocks/catalog.h"
#include "stocks/stkcase.h"
#include "stocks/stocks.h"
#include "doc/storeservices.h"

namespace {

using stkcase::EqualNoCase;

// Keeps the file record and its location in one allocation, so the two pointers stkMakeFileLoc
// hands out share one lifetime.
struct LooseRecord {
  LABELSTOCKFILESTR file;  // holds only the path
  uint32_t offset;
  LABELSTOCKLOCSTR loc;    // kind -1
};

// Loose records live as long as the process. The list itself is never
// destroyed, so they stay reachable (and are not reported as leaks) while
// static destructors run at exit.
std::vector<LooseRecord*>& LooseRecords() {
  static auto* records = new std::vector<LooseRecord*>;
  return *records;
}
// Both lists grow at the head and are searched before a node is added, so equal requests get the
// same pointer. Nothing here unlinks a node.
LABELSTOCKNAMEDLOCSTR* g_named = nullptr;
LABELSTOCKSELLOCSTR* g_selections = nullptr;

// A number: optional leading blanks and sign, then decimal digits; reading
// stops at the first other character. Values beyond 32 bits are clamped.
int32_t ReadNumber(const GXCHAR*& p) {
  while (*p == u' ' || *p == u'\t') ++p;
  // The pointer is the caller's own, so after the call it stands on the character that stopped the
  // reading. Text without digits gives 0.
  bool negative = false;
  if (*p == u'-' || *p == u'+') negative = *p++ == u'-';
  int64_t v = 0;
  // Digits past the 32-bit range are consumed but no longer added, which keeps v far from 64-bit
  // overflow: "99999999999" stops growing at 9999999999 and is clamped to 2147483647.
  for (; *p >= u'0' && *p <= u'9'; ++p)
    if (v <= INT32_MAX) v = v * 10 + (*p - u'0');
  // The sign is applied before clamping so that "-2147483648" comes out exactly; clamping
  // 2147483648 first would lose one.
  if (negative) v = -v;
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  return static_cast<int32_t>(v);
}

// The length counts the terminator. Longer text is cut but still terminated, and the result is
// still 1: "#12,0" with length 4 leaves "#12".
int32_t FormatAscii(GXCHAR* buffer, int32_t length, const std::u16string& text) {
  if (!buffer || length <= 0) return 0;
  int32_t i = 0;
  for (; i < static_cast<int32_t>(text.size()) && i < length - 1; ++i) buffer[i] = text[i];
  buffer[i] = 0;
  return 1;
}

std::u16string Num(int64_t v) {
  std::u16string out;
  for (char c : std::to_string(v)) out.push_back(static_cast<char16_t>(c));
  return out;
}

}  // namespace

// Each kind insists on one output: "#" on idOrOffset, "$" on path, "%" on embeddedId; without it
// the answer is 0. The selection and embedded id are reset first, but path and idOrOffset may stay
// untouched on failure, so callers preset them.
int32_t stkParseRef(const GXCHAR* text, GXCHAR* path, int32_t* idOrOffset, int32_t* selection, int32_t* embeddedId) {
  if (selection) *selection = 0;
  if (embeddedId) *embeddedId = -1;
  if (!text) return 0;
  const GXCHAR* p = text + 1;
  switch (text[0]) {
    case u'#': {
      if (!idOrOffset) return 0;
      if (path) path[0] = 0;
      *idOrOffset = ReadNumber(p);
      // "#120,3" gives id 120 and selection 3; without a comma the selection keeps the 0 set
      // above.
      if (*p == u',' && selection) {
        ++p;
        *selection = ReadNumber(p);
      }
      return 1;
    }
    case u'$': {
      if (!path) return 0;
      uint32_t offset = 0;
      // A path the probe refuses does not parse at all. The offset it finds travels as a signed
      // value and is cast back to unsigned in stkResolveRef.
      if (!viaStore::docProbeStockFile(p, &offset, nullptr)) return 0;
      if (idOrOffset) *idOrOffset = static_cast<int32_t>(offset);
      gxCopyString(path, p, GX_MAX_PATH);
      return 1;
    }
    case u'%': {
      if (!embeddedId) return 0;
      if (path) path[0] = 0;
      *embeddedId = ReadNumber(p);
      while (*p && *p != u',') ++p;
      // Anything between the number and the comma has been skipped, so "%5x,2" gives id 5 and
      // value 2; "#" needs its comma directly after the number.
      if (*p == u',' && idOrOffset) {
        ++p;
        *idOrOffset = ReadNumber(p);
      } else if (idOrOffset) {
        *idOrOffset = 0;
      }
      return 1;
    }
    default:
      return 0;
  }
}

LABELSTOCKLOCSTR* stkResolveRef(LAYOUTSETSTR* set, LABELSTOCKFILESTR** file, const GXCHAR* text) {
  if (file) *file = nullptr;
  GXCHAR path[GX_MAX_PATH] = {};
  int32_t idOrOffset = 0, selection = 0, embedded = -1;
  if (!stkParseRef(text, path, &idOrOffset, &selection, &embedded)) return nullptr;
  LABELSTOCKFILESTR* dummy = nullptr;
  // Gives the code below a place to write the file record when the caller wants none.
  if (!file) file = &dummy;
  if (embedded >= 0) return set ? stkMakeEmbeddedLoc(set, file, embedded, idOrOffset) : nullptr;
  if (path[0]) return stkMakeFileLoc(file, path, static_cast<uint32_t>(idOrOffset), 0);
  // Turns away a "%" reference with a negative number: "%-1,5" would otherwise go on to search the
  // catalogues for id 5.
  if (text[0] != u'#') return nullptr;
  stkScanStockFiles();
  const STKFILETABLE* table = stkStockFileTable();
  // When several files hold the same id, the first in table order wins.
  for (int32_t i = 0; i < table->count; ++i) {
    LABELSTOCKLOCSTR* entry = stkFindStockId(table->entries[i].file, idOrOffset);
    if (!entry) continue;
    *file = table->entries[i].file;
    // This can still be null for a selection beyond 16 bits, with the file already set, so callers
    // must test the location and not the file.
    return stkMakeSelectionLoc(entry, selection);
  }
  return nullptr;
}

// The key picks the store. Key 0 gives a loose record found by path and offset, with its file
// record; any other key gives a named location that holds the key as its offset, ignores the
// offset argument and leaves the file null.
LABELSTOCKLOCSTR* stkMakeFileLoc(LABELSTOCKFILESTR** file, const GXCHAR* path, uint32_t offset, uint32_t key) {
  if (file) *file = nullptr;
  // An overlong path is refused, since a shortened one would name another file.
  if (!path || !path[0] || gxStrLen(path) >= GX_MAX_PATH) return nullptr;
  if (key == 0) {
    for (LooseRecord* r : LooseRecords())
      if (r->offset == offset && EqualNoCase(r->file.path, path)) {
        if (file) *file = &r->file;
        return &r->loc;
      }
    auto* r = static_cast<LooseRecord*>(vmAlloc(sizeof(LooseRecord), 1));
    if (!r) return nullptr;
    gxCopyString(r->file.path, path, GX_MAX_PATH);
    r->offset = offset;
    r->loc = LABELSTOCKLOCSTR{STKLOC_FILE, 0, offset};
    LooseRecords().push_back(r);
    if (file) *file = &r->file;
    return &r->loc;
  }
  for (LABELSTOCKNAMEDLOCSTR* n = g_named; n; n = n->next)
    if (n->head.offset == key && EqualNoCase(n->path, path)) return &n->head;
  auto* n = static_cast<LABELSTOCKNAMEDLOCSTR*>(vmAlloc(sizeof(LABELSTOCKNAMEDLOCSTR), 1));
  if (!n) return nullptr;
  // The appearance field carries the byte distance from the head to the path, so it must not be
  // read as an appearance for this kind.
  n->head = LABELSTOCKLOCSTR{STKLOC_NAMED, static_cast<uint16_t>(offsetof(LABELSTOCKNAMEDLOCSTR, path)), key};
  gxCopyString(n->path, path, GX_MAX_PATH);
  n->next = g_named;
  g_named = n;
  return &n->head;
}

LABELSTOCKLOCSTR* stkMakeSelectionLoc(LABELSTOCKLOCSTR* entry, int32_t selection) {
  if (!entry) return nullptr;
  // No selection needs no new location; the catalogue's own entry serves.
  if (selection == 0) return entry;
  // The selection is kept as 16 bits; one that does not fit names no part.
  if (selection < INT16_MIN || selection > INT16_MAX) return nullptr;
  for (LABELSTOCKSELLOCSTR* s = g_selections; s; s = s->next)
    if (s->catalogueId == static_cast<uint32_t>(entry->kind) && s->head.offset == entry->offset &&
        s->head.appearance == entry->appearance && s->selection == selection)
      return &s->head;
  auto* s = static_cast<LABELSTOCKSELLOCSTR*>(vmAlloc(sizeof(LABELSTOCKSELLOCSTR), 1));
  if (!s) return nullptr;
  s->head = LABELSTOCKLOCSTR{STKLOC_SELECTION, entry->appearance, entry->offset};
  // The entry's kind holds its catalogue id; it moves here because the new head's kind is taken by
  // STKLOC_SELECTION.
  s->catalogueId = static_cast<uint32_t>(entry->kind);
  s->selection = static_cast<int16_t>(selection);
  s->next = g_selections;
  g_selections = s;
  return &s->head;
}

// Locations are shared between callers, so releasing one must not free it.
int32_t stkReleaseLoc(LABELSTOCKLOCSTR* /*loc*/) { return 1; }

int32_t stkIsEmbeddedRef(const GXCHAR* text) {
  int32_t n = 0, embedded = -1;
  // With no path buffer, a "$" reference fails before its file is probed.
  if (!text || !stkParseRef(text, nullptr, &n, nullptr, &embedded)) return 0;
  return embedded >= 0 ? 1 : 0;
}

int32_t stkRefCatalogueId(const GXCHAR* text) {
  int32_t id = 0;
  // The result 0 stands both for "not a catalogue reference" and for "#0".
  if (!text || text[0] != u'#' || !stkParseRef(text, nullptr, &id, nullptr, nullptr)) return 0;
  return id;
}

int32_t stkFormatCatalogueRef(GXCHAR* buffer, int32_t length, int32_t id, int32_t selection) {
  FormatAscii(buffer, length, u"#" + Num(id) + u"," + Num(selection));
  return 0;
}

int32_t stkFormatPathRef(GXCHAR* buffer, int32_t length, const GXCHAR* path) {
  FormatAscii(buffer, length, u"$" + std::u16string(path ? path : u""));
  return 1;
}

int32_t stkFormatEmbeddedRef(GXCHAR* buffer, int32_t length, int32_t id, int32_t n) {
  FormatAscii(buffer, length, u"%" + Num(id) + u"," + Num(n));
  return 1;
}

int32_t stkStockName(LAYOUTSETSTR* set, const GXCHAR* text, GXCHAR* buffer, int32_t length) {
  if (!buffer || length <= 0) return 0;
  buffer[0] = 0;
  stkScanStockFiles();
  if (!text || !text[0]) return 0;
  LABELSTOCKFILESTR* file = nullptr;
  LABELSTOCKLOCSTR* loc = stkResolveRef(set, &file, text);
  LABELSTOCKSTR s;
  // The record is uninitialised until the load succeeds, so the failure path must not free it.
  if (!loc || !stkLoadStock(set, file, loc, &s)) return 0;
  // Kind -2 keeps the path offset where the others keep the appearance.
  const int32_t appearance = (loc->kind == STKLOC_NAMED || loc->kind == STKLOC_FILE) ? 0 : loc->appearance;
  // Copied before stkFreeStock, because the record owns its converted strings.
  gxCopyString(buffer, stkAppearanceName(&s, appearance), length);
  stkFreeStock(&s);
  return 0;
}

int32_t stkStockFirstName(LAYOUTSETSTR* set, const GXCHAR* text, GXCHAR* buffer, int32_t length) {
  if (!buffer || length <= 0) return 0;
  buffer[0] = 0;
  if (!text || !text[0]) return 0;
  stkScanStockFiles();
  LABELSTOCKFILESTR* file = nullptr;
  LABELSTOCKLOCSTR* loc = stkResolveRef(set, &file, text);
  LABELSTOCKSTR s;
  if (!loc || !stkLoadStock(set, file, loc, &s)) return 0;
  const GXCHAR* name = s.parts > 0 ? stkPartBlockName(&s, 0) : nullptr;
  if (name) gxCopyString(buffer, name, length);
  stkFreeStock(&s);
  // A first part with an empty name counts as not found.
  return buffer[0] ? 1 : 0;
}

LABELSTOCKLOCSTR* stkLocateCatalogueEntry(const CATENTRYSTR* entry, LABELSTOCKFILESTR** file) {
  if (file) *file = nullptr;
  if (!entry) return nullptr;
  GXCHAR path[GX_MAX_PATH];
  switch (entry->kind) {
    case CATENTRY_STOCK: {
      if (!catCataloguePath(0, catPoolText(0, 0, entry->nameOffset), path, GX_MAX_PATH)) return nullptr;
      // No layout set is passed, so an embedded reference resolves to null here.
      return stkResolveRef(nullptr, file, path);
    }
    case CATENTRY_USER:
    case CATENTRY_ONLINE: {
      const auto* t = reinterpret_cast<const CATTEMPLATEENTRYSTR*>(entry);
      const GXCHAR* templatePath = catPoolText(entry->kind, 1, t->path);
      if (!templatePath) return nullptr;
      return stkMakeFileLoc(file, templatePath, static_cast<uint32_t>(t->stockOffset), 0);
    }
    case CATENTRY_ALIAS: {
      const auto* a = reinterpret_cast<const CATSTOCKENTRYSTR*>(entry);
      if (!catCataloguePath(CATENTRY_ALIAS, catPoolText(0, 0, entry->nameOffset), path, GX_MAX_PATH)) return nullptr;
      // The 16-bit value is sign-extended: 0xFFFF becomes key 0xFFFFFFFF, while 5 stays 5. A value
      // of 0 selects a loose record at offset 0.
      const auto key = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(a->indexValue)));
      return stkMakeFileLoc(file, path, 0, key);
    }
    default:
      return nullptr;
  }
}

int32_t stkFormatEntryRef(const CATENTRYSTR* entry, GXCHAR* buffer, int32_t length) {
  if (!buffer || length <= 0) return 0;
  buffer[0] = 0;
  if (!entry) return 0;
  switch (entry->kind) {
    case CATENTRY_EMBEDDED: {
      const auto* e = reinterpret_cast<const EMBEDDEDSTOCKSTR*>(entry);
      return stkFormatEmbeddedRef(buffer, length, e->id, e->variant);
    }
    case CATENTRY_USER:
    case CATENTRY_ONLINE: {
      const auto* t = reinterpret_cast<const CATTEMPLATEENTRYSTR*>(entry);
      const GXCHAR* templatePath = catPoolText(entry->kind, 1, t->path);
      // The stock offset is not part of the text; stkParseRef gets it again by probing the file.
      return templatePath ? stkFormatPathRef(buffer, length, templatePath) : 0;
    }
    case CATENTRY_STOCK:
    case CATENTRY_ALIAS:
      return catCataloguePath(entry->kind, catPoolText(0, 0, entry->nameOffset), buffer, length);
    default:
      return 0;
  }
}
