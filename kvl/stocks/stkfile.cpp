// Stock files: reading the directories of one file, the one-time scan of the
// templates folder and the lookups over the loaded files.
//
// A stock file is read whole into memory and parsed with a bounded cursor:
// every directory's entries and pool must lie inside the file, and every
// count is checked against the bytes left before anything is allocated.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gxmemman/findfile.h"
#include "gxmemman/path.h"
#include "gxwin/gxwin.h"
#include "kvos/codepage.h"
#include "kvos/fileio.h"
#include "kvos/utf.h"
#include "stocks/stkcase.h"
#include "stocks/stocks.h"
#include "stocks/stkowned.h"

namespace {

using stkcase::EqualNoCase;

// A stock file larger than this is not a stock file.
constexpr size_t kMaxStockFileBytes = 256u << 20;

STKFILETABLE g_table;
bool g_scanned = false;
uint32_t g_generation = 0;  // tables emptied so far

void* Alloc(size_t n) { return vmAlloc(static_cast<uint32_t>(n ? n : 1), 1); }

// Allocates room for `count` entries of `entryBytes` stored bytes each, after
// checking that the stored entries fit into what is left of the file.
template <typename T>
bool AllocEntries(gxle::Reader& r, uint32_t count, uint32_t entryBytes, T** out) {
  *out = nullptr;
  if (static_cast<uint64_t>(count) * entryBytes > r.left()) return false;
  *out = static_cast<T*>(Alloc(sizeof(T) * static_cast<size_t>(count)));
  return *out != nullptr;
}

bool ReadPool(gxle::Reader& r, uint32_t bytes, uint8_t** out) {
  *out = nullptr;
  if (bytes > r.left()) return false;
  *out = static_cast<uint8_t*>(Alloc(bytes));
  return *out && r.bytes(*out, bytes);
}

bool ReadHead(gxle::Reader& r, bool compact, STKDIRHEAD* h) {
  stkDirHeadFields(r, *h, compact);
  return r.ok();
}

// A directory: its head, the head's count of entries of entryBytes stored
// bytes each through the entry's field list, its pool.
template <typename T>
bool ReadDirectory(gxle::Reader& r, bool compact, STKDIRSTR<T>* d, uint32_t entryBytes,
                   void (*fields)(gxle::Reader&, T&, bool)) {
  if (!ReadHead(r, compact, &d->head) || !AllocEntries(r, d->head.count, entryBytes, &d->entries)) return false;
  for (uint32_t i = 0; i < d->head.count; ++i) fields(r, d->entries[i], compact);
  return r.ok() && ReadPool(r, d->head.poolBytes, &d->pool);
}

bool ReadTypeDir(gxle::Reader& r, bool compact, LABELSTOCKFILESTR* f) {
  return ReadDirectory(r, compact, &f->typeDir, stkTypeEntryBytes(compact), stkTypeEntryFields);
}

bool ReadTypeDetails(gxle::Reader& r, bool compact, LABELSTOCKFILESTR* f) {
  STKDIRHEAD& h = f->typeDetailsHead;
  if (!ReadHead(r, compact, &h)) return false;
  if (f->version >= STK_VERSION_DETAILS) {
    if (!AllocEntries(r, h.count, stkTypeDetailBytes(compact), &f->typeDetails)) return false;
    for (uint32_t i = 0; i < h.count; ++i) stkTypeDetailFields(r, f->typeDetails[i], compact);
  } else {
    if (!AllocEntries(r, h.count, STK_TYPE_COMPAT_BYTES, &f->typeCompat)) return false;
    for (uint32_t i = 0; i < h.count; ++i) r.u16(&f->typeCompat[i]);
  }
  return r.ok() && ReadPool(r, h.poolBytes, &f->typeDetailsPool);
}

bool ReadTitle(gxle::Reader& r, LABELSTOCKFILESTR* f) {
  STKTITLE t{};
  if (!stkTitleFields(r, t, f->utf16 != 0)) return false;
  if (f->utf16) {
    for (uint16_t i = 0; i < t.chars; ++i) f->title[i] = t.units[i];
    f->title[t.chars] = 0;
    return true;
  }
  std::string narrow(t.chars, '\0');
  for (uint16_t i = 0; i < t.chars; ++i) narrow[i] = static_cast<char>(t.units[i]);
  narrow.resize(std::strlen(narrow.c_str()));
  gxCopyString(f->title, kvos::FromAnsi(narrow).c_str(), 128);
  return true;
}

bool ReadAlias(gxle::Reader& r, bool compact, LABELSTOCKFILESTR* f) {
  auto& d = f->alias;
  if (!ReadHead(r, compact, &d.head)) return false;
  if (d.head.count > 0) {
    if (!AllocEntries(r, d.head.count, stkAliasEntryBytes(compact), &d.entries)) return false;
    for (uint32_t i = 0; i < d.head.count; ++i) stkAliasEntryFields(r, d.entries[i], compact);
    if (!r.ok()) return false;
  }
  return d.head.poolBytes == 0 || ReadPool(r, d.head.poolBytes, &d.pool);
}

bool ReadNamedData(gxle::Reader& r, bool compact, LABELSTOCKFILESTR* f) {
  return ReadDirectory(r, compact, &f->namedData, stkNamedEntryBytes(compact), stkNamedEntryFields);
}

// Id index entries double as locations whose kind is the catalogue id, so
// an id with the top bit set would read as one of the negative location
// kinds: such entries are left out of the index.
bool ReadIdIndex(gxle::Reader& r, LABELSTOCKFILESTR* f) {
  STKIDHEAD head{};
  stkIdHeadFields(r, head);
  if (!r.ok()) return false;
  f->idReserved = head.reserved;
  if (!AllocEntries(r, head.count, STK_ID_ENTRY_BYTES, &f->ids)) return false;
  uint16_t kept = 0;
  for (uint16_t i = 0; i < head.count; ++i) {
    STKIDENTRY e{};
    stkIdEntryFields(r, e);
    if (e.catalogueId > 0x7FFFFFFFu) continue;
    f->ids[kept++] = LABELSTOCKLOCSTR{static_cast<int32_t>(e.catalogueId), e.appearance, e.recordOffset};
  }
  f->idCount = kept;
  return r.ok();
}

bool ReadCatalogue(gxle::Reader& r, bool compact, LABELSTOCKFILESTR* f) {
  auto& d = f->catalogue;
  if (!ReadDirectory(r, compact, &d, stkCatEntryBytes(compact), stkCatEntryFields)) return false;
  if (f->version < STK_VERSION_CATEXT) return true;
  if (!AllocEntries(r, d.head.count, STK_CATEXT_BYTES, &f->catalogueExt)) return false;
  for (uint32_t i = 0; i < d.head.count; ++i) stkCatExtFields(r, f->catalogueExt[i]);
  return r.ok();
}

bool ParseStockFile(const uint8_t* bytes, size_t size, LABELSTOCKFILESTR* f) {
  gxle::Reader r(bytes, size);
  STKFILEHEADER h{};
  stkFileHeaderFields(r, h);
  if (!r.ok() || h.magic1 != STK_MAGIC1 || h.magic2 != STK_MAGIC2) return false;
  f->version = h.version;
  f->kept16 = h.kept16;
  f->kept20 = h.kept20;
  f->kept24 = h.kept24;
  f->kept28 = static_cast<uint16_t>(h.kept28);
  f->idIndexOffset = h.idIndexOffset;
  f->catalogueOffset = h.catalogueOffset;
  f->kept44 = h.kept44;
  f->kept48 = h.kept48;
  f->namedDataOffset = h.namedDataOffset;
  f->utf16 = (h.format & STK_FORMAT_UTF16) ? 1 : 0;
  f->format = h.format & ~STK_FORMAT_UTF16;
  if (f->format > STK_FORMAT_MAX) return false;
  if (f->version >= STK_VERSION_EXTENSION) {
    STKFILEEXTENSION x{};
    stkFileExtensionFields(r, x);
    if (!r.ok()) return false;
    f->extKept0 = x.kept0;
    f->typeDirOffset = x.typeDirOffset;
    f->titleOffset = x.titleOffset;
    f->aliasOffset = x.aliasOffset;
    f->typeDetailsOffset = x.typeDetailsOffset;
  }
  const bool compact = f->version < STK_VERSION_FULL;
  if (f->typeDirOffset && (!r.seek(f->typeDirOffset) || !ReadTypeDir(r, compact, f))) return false;
  if (f->typeDetailsOffset && (!r.seek(f->typeDetailsOffset) || !ReadTypeDetails(r, compact, f))) return false;
  if (f->titleOffset && (!r.seek(f->titleOffset) || !ReadTitle(r, f))) return false;
  if (f->aliasOffset && (!r.seek(f->aliasOffset) || !ReadAlias(r, compact, f))) return false;
  if (!r.seek(f->namedDataOffset) || !ReadNamedData(r, compact, f)) return false;
  if (!r.seek(f->idIndexOffset) || !ReadIdIndex(r, f)) return false;
  if (!r.seek(f->catalogueOffset) || !ReadCatalogue(r, compact, f)) return false;
  return true;
}

bool StringListAdd(STKSTRLIST* list, GXCHAR* s) {
  if (list->count == list->capacity) {
    int32_t cap = list->capacity ? list->capacity * 2 : 8;
    void* p = vmRealloc(list->items, static_cast<uint32_t>(sizeof(GXCHAR*) * cap), 1);
    if (!p) return false;
    list->items = static_cast<GXCHAR**>(p);
    list->capacity = cap;
  }
  list->items[list->count++] = s;
  return true;
}

// The design-type entry n (1-based over every file in table order).
bool LocateTypeEntry(int32_t n, int32_t* fileIndex, uint32_t* entry) {
  if (n < 1) return false;
  int64_t left = n;
  for (int32_t i = 0; i < g_table.count; ++i) {
    const LABELSTOCKFILESTR* f = g_table.entries[i].file;
    if (!f->loaded) continue;
    if (left <= static_cast<int64_t>(f->typeDir.head.count)) {
      *fileIndex = i;
      *entry = static_cast<uint32_t>(left - 1);
      return true;
    }
    left -= f->typeDir.head.count;
  }
  return false;
}

void FillTypeEntry(int32_t fileIndex, uint32_t entry, int32_t number, TYPEENTRYSTR* info) {
  LABELSTOCKFILESTR* f = g_table.entries[fileIndex].file;
  const STKTYPEENTRY& e = f->typeDir.entries[entry];
  std::memset(info, 0, sizeof *info);
  info->name = stkGetDirString(f, e.name);
  info->description = stkGetDirString(f, e.description);
  info->flagBit0 = (e.flags & STKTYPE_BIT0) ? 1 : 0;
  info->value1 = e.value1;
  info->value2 = e.value2;
  info->index = number;
  info->fileIndex = fileIndex;
  info->file = f;
  info->group = u"";
  // The details table runs parallel to the directory; a shorter table
  // leaves the missing entries without details.
  const STKTYPEDETAIL* d =
      (f->typeDetails && entry < f->typeDetailsHead.count) ? &f->typeDetails[entry] : nullptr;
  if (!d) return;
  info->value3 = d->value3;
  info->value4 = d->value4;
  info->group = stkGetTypeString(f, d->group);
  if (e.flags & STKTYPE_HAS_SIZE) {
    info->hasSize = 1;
    info->width = d->width;
    info->height = d->height;
  }
  if (e.flags & STKTYPE_NOT_QUICKSTART) info->notQuickStart = 1;
  if (e.flags & STKTYPE_HAS_EXTRA) {
    info->hasExtra = 1;
    info->extraName1 = stkGetTypeString(f, d->extraName1);
    info->extraName2 = stkGetTypeString(f, d->extraName2);
  }
}

}  // namespace

const GXCHAR* stkPoolString(int32_t utf16, const uint8_t* pool, uint32_t poolBytes, uint32_t offset,
                            STKSTRLIST* list) {
  if (!pool || offset >= poolBytes) return u"";
  std::u16string text;
  if (utf16) {
    uint32_t end = offset;
    for (;; end += 2) {
      if (poolBytes - end < 2) return u"";  // no terminator inside the pool
      if (pool[end] == 0 && pool[end + 1] == 0) break;
    }
    if (reinterpret_cast<uintptr_t>(pool + offset) % alignof(GXCHAR) == 0)
      return reinterpret_cast<const GXCHAR*>(pool + offset);
    for (uint32_t p = offset; p < end; p += 2) text.push_back(static_cast<char16_t>(gxle::Get16(pool + p)));
  } else {
    const uint8_t* s = pool + offset;
    const void* nul = std::memchr(s, 0, poolBytes - offset);
    if (!nul) return u"";
    size_t n = static_cast<size_t>(static_cast<const uint8_t*>(nul) - s);
    text = kvos::FromAnsi(std::string_view(reinterpret_cast<const char*>(s), std::min<size_t>(n, 512)));
  }
  if (!list) return nullptr;
  for (int32_t i = 0; i < list->count; ++i)
    if (text == list->items[i]) return list->items[i];
  GXCHAR* copy = static_cast<GXCHAR*>(Alloc((text.size() + 1) * sizeof(GXCHAR)));
  if (!copy) return nullptr;
  std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(GXCHAR));
  if (!StringListAdd(list, copy)) {
    vmFree(copy);
    return nullptr;
  }
  return copy;
}

void stkFreeStringList(STKSTRLIST* list) {
  if (!list) return;
  for (int32_t i = 0; i < list->count; ++i) vmFree(list->items[i]);
  vmFree(list->items);
  *list = STKSTRLIST{};
}

namespace {

void FreeKeepingPath(LABELSTOCKFILESTR* file) {
  GXCHAR keep[GX_MAX_PATH];
  std::memcpy(keep, file->path, sizeof keep);
  stkFreeStockFile(file);
  std::memcpy(file->path, keep, sizeof keep);
}

}  // namespace

int32_t stkReadStockFile(const GXCHAR* path, LABELSTOCKFILESTR* file) {
  if (!file) return 0;
  if (file->loaded) return 1;
  std::memset(file, 0, sizeof *file);
  file->loaded = 1;
  gxCopyString(file->path, path, GX_MAX_PATH);
  // Nothing half-read stays usable: on failure the record keeps only its
  // path.
  stk::Owned<LABELSTOCKFILESTR, FreeKeepingPath> owned(file);
  // A path too long for the record is refused, never cut.
  if (!path || kvos::U16Len(path) >= GX_MAX_PATH) return 0;
  std::string bytes;
  if (!kvos::ReadFileCapped(kvos::NativePath(path), kMaxStockFileBytes, &bytes) ||
      !ParseStockFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), file))
    return 0;
  owned.release();
  return 1;
}

int32_t stkParseStockFile(const uint8_t* bytes, uint32_t size, LABELSTOCKFILESTR* file) {
  if (!file || (size && !bytes)) return 0;
  std::memset(file, 0, sizeof *file);
  file->loaded = 1;
  stk::Owned<LABELSTOCKFILESTR, stkFreeStockFile> owned(file);
  // Parsed from a copy of exactly `size` bytes, so that the sanitizer of the
  // tests and the fuzzer sees any read past the end the cursor let through.
  const std::vector<uint8_t> copy(bytes, bytes + size);
  if (!ParseStockFile(copy.data(), copy.size(), file)) return 0;
  owned.release();
  return 1;
}

void stkFreeStockFile(LABELSTOCKFILESTR* f) {
  if (!f) return;
  vmFree(f->typeDir.entries);
  vmFree(f->typeDir.pool);
  vmFree(f->typeDetails);
  vmFree(f->typeCompat);
  vmFree(f->typeDetailsPool);
  vmFree(f->alias.entries);
  vmFree(f->alias.pool);
  vmFree(f->namedData.entries);
  vmFree(f->namedData.pool);
  vmFree(f->ids);
  vmFree(f->catalogue.entries);
  vmFree(f->catalogue.pool);
  vmFree(f->catalogueExt);
  stkFreeStringList(&f->strings);
  LAYOUTSETSTR* owner = f->owner;
  GXCHAR path[GX_MAX_PATH];
  std::memcpy(path, f->path, sizeof path);
  std::memset(f, 0, sizeof *f);
  f->owner = owner;
  std::memcpy(f->path, path, sizeof path);
}

LABELSTOCKLOCSTR* stkFindStockId(LABELSTOCKFILESTR* file, int32_t id) {
  if (!file || !file->loaded || !file->ids) return nullptr;
  for (uint16_t i = 0; i < file->idCount; ++i)
    if (file->ids[i].kind == id) return &file->ids[i];
  return nullptr;
}

const GXCHAR* stkGetCatalogueString(LABELSTOCKFILESTR* f, uint32_t offset) {
  return stkPoolString(f->utf16, f->catalogue.pool, f->catalogue.head.poolBytes, offset, &f->strings);
}
const GXCHAR* stkGetValueString(LABELSTOCKFILESTR* f, uint32_t offset) {
  return stkPoolString(f->utf16, f->alias.pool, f->alias.head.poolBytes, offset, &f->strings);
}
const GXCHAR* stkGetDirString(LABELSTOCKFILESTR* f, uint32_t offset) {
  return stkPoolString(f->utf16, f->typeDir.pool, f->typeDir.head.poolBytes, offset, &f->strings);
}
const GXCHAR* stkGetTypeString(LABELSTOCKFILESTR* f, uint32_t offset) {
  return stkPoolString(f->utf16, f->typeDetailsPool, f->typeDetailsHead.poolBytes, offset, &f->strings);
}

int32_t stkScanStockFolder(const GXCHAR* folder) {
  if (g_scanned) return 1;
  g_scanned = true;
  std::u16string base = folder ? folder : u"";
  std::u16string pattern = base + u"*.dbx";
  // The folder search gives names in directory order; they are read in name
  // order so that the file that wins a duplicate catalogue id does not
  // depend on the file system.
  std::vector<std::u16string> names;
  GXFFSTR ff{};
  for (int32_t rc = gxFindFirst(pattern.c_str(), &ff, 0); rc == 0; rc = gxFindNext(&ff))
    if (!(ff.attrib & GX_ATTR_DIRECTORY)) names.emplace_back(ff.name);
  gxFindClose(&ff);
  std::sort(names.begin(), names.end());
  for (const std::u16string& name : names) {
    std::u16string full = base + name;
    if (full.size() >= GX_MAX_PATH) continue;
    void* p = vmRealloc(g_table.entries, static_cast<uint32_t>(sizeof(STKFILEENTRY) * (g_table.count + 1)), 1);
    if (!p) break;
    g_table.entries = static_cast<STKFILEENTRY*>(p);
    STKFILEENTRY& e = g_table.entries[g_table.count];
    std::memset(&e, 0, sizeof e);
    gxCopyString(e.path, full.c_str(), GX_MAX_PATH);
    // A file that is not a stock file keeps its entry with nothing loaded.
    if (!stkReadStockFile(e.path, &e.record)) e.record.loaded = 0;
    ++g_table.count;
    for (int32_t i = 0; i < g_table.count; ++i) g_table.entries[i].file = &g_table.entries[i].record;
  }
  return g_table.count > 0 ? 1 : 0;
}

int32_t stkScanStockFiles() {
  if (g_scanned) return 1;
  GXCHAR sub[GX_MAX_PATH];
  gxGetCfgString(u"Templates", u"Directory", STK_TEMPLATE_FOLDER, sub, GX_MAX_PATH);
  // A folder given relative lies in the program folder; one given whole is
  // taken as it is (as the frame takes it for the catalogues).
  std::u16string folder = sub[0] == u'/' ? std::u16string() : std::u16string(gxProgPath());
  folder += sub;
  if (!folder.empty() && folder.back() != u'\\' && folder.back() != u'/') folder += u'\\';
  return stkScanStockFolder(folder.c_str());
}

const STKFILETABLE* stkStockFileTable() { return &g_table; }

uint32_t stkStockFilesGeneration() { return g_generation; }

int32_t stkFindStockByName(const GXCHAR* name, TYPEENTRYSTR* info) {
  int32_t number = 0;
  for (int32_t i = 0; i < g_table.count; ++i) {
    LABELSTOCKFILESTR* f = g_table.entries[i].file;
    if (!f->loaded) continue;
    for (uint32_t j = 0; j < f->typeDir.head.count; ++j) {
      ++number;
      if (EqualNoCase(stkGetDirString(f, f->typeDir.entries[j].name), name)) {
        if (info) FillTypeEntry(i, j, number, info);
        return 1;
      }
    }
  }
  return 0;
}

int32_t stkGetStockEntry(int32_t n, TYPEENTRYSTR* info) {
  int32_t fileIndex = 0;
  uint32_t entry = 0;
  if (!info || !LocateTypeEntry(n, &fileIndex, &entry)) return 0;
  FillTypeEntry(fileIndex, entry, n, info);
  return 1;
}

int32_t stkListStockDescriptions(GXSTRLIST* strings, GXINTLIST* numbers) {
  if (!strings || !numbers) return 0;
  gxStrListFree(strings);
  gxIntListFree(numbers);
  int32_t number = 0;
  for (int32_t i = 0; i < g_table.count; ++i) {
    LABELSTOCKFILESTR* f = g_table.entries[i].file;
    if (!f->loaded) continue;
    for (uint32_t j = 0; j < f->typeDir.head.count; ++j) {
      ++number;
      if (f->typeDir.entries[j].flags & STKTYPE_NOT_IN_WIZARD) continue;
      const GXCHAR* d = stkGetDirString(f, f->typeDir.entries[j].description);
      if (!d || gxStrListGetIdx(strings, d) >= 0) continue;
      int32_t pos = gxStrListAddSorted(strings, d);
      if (pos < 0) return 0;
      gxIntListAddIndexed(numbers, number, pos);
    }
  }
  return 1;
}

// Test support: forget the table so that a test can scan another folder.
void stkResetStockFilesForTest() {
  for (int32_t i = 0; i < g_table.count; ++i) stkFreeStockFile(&g_table.entries[i].record);
  vmFree(g_table.entries);
  g_table = STKFILETABLE{};
  g_scanned = false;
  ++g_generation;
}
