// Catalogue index files: writing a catalogue's pools and tree, and reading
// them back with every count, size and offset checked against the bytes.
#include "stocks/catindex.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "gxmemman/fileops.h"
#include "gxmemman/pool.h"
#include "gxmemman/stream.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"
#include "kvos/fileio.h"
#include "kvos/utf.h"
#include "stocks/catalog.h"

namespace {

constexpr char16_t kMagic[] = u"BCKVTEMPLATEREGISTRY_32";
// The largest index file read: far above any real catalogue.
constexpr uint64_t kMaxFileBytes = 256u << 20;
constexpr uint32_t kLevelHeadBytes = 6;
constexpr uint32_t kItemHeadBytes = 10;
// Every file ends with the CRC-64 (gxCRC64 from 0) of all its bytes before
// it, little-endian: a file damaged in any byte, a name among them, is
// refused and the catalogue built again, where the fields alone would pass
// a name whose letters changed.
constexpr uint32_t kSealBytes = 8;

std::u16string g_stampDate;
std::u16string g_stampTime;
std::u16string g_folder;

std::u16string Ascii(const char* s) { return std::u16string(s, s + std::strlen(s)); }

std::u16string StampDate() { return g_stampDate.empty() ? Ascii(__DATE__) : g_stampDate; }
std::u16string StampTime() { return g_stampTime.empty() ? Ascii(__TIME__) : g_stampTime; }

char16_t Upper(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

std::u16string UpperName(const GXCHAR* name) {
  std::u16string s = name ? name : u"";
  for (char16_t& c : s) c = Upper(c);
  return s;
}

// ---------------------------------------------------------------------------
// Writing.

struct Out {
  std::vector<uint8_t>* bytes;
  void U16(uint16_t v) {
    bytes->push_back(static_cast<uint8_t>(v));
    bytes->push_back(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
  }
  void Text(const std::u16string& s) {
    for (char16_t c : s) U16(c);
    U16(0);
  }
  void PatchU16(size_t at, uint16_t v) {
    (*bytes)[at] = static_cast<uint8_t>(v);
    (*bytes)[at + 1] = static_cast<uint8_t>(v >> 8);
  }
  void PatchU32(size_t at, uint32_t v) {
    PatchU16(at, static_cast<uint16_t>(v));
    PatchU16(at + 2, static_cast<uint16_t>(v >> 16));
  }
};

void WriteHead(Out& o, const CATENTRYSTR& h) {
  o.U32(static_cast<uint32_t>(h.nameOffset));
  o.U32(0);  // the item: meaningless on disk
  o.U32(static_cast<uint32_t>(h.kind));
  o.U32(h.flags);
  o.U32(h.writeTime[0]);
  o.U32(h.writeTime[1]);
  o.U32(h.fileSize[0]);
  o.U32(h.fileSize[1]);
}

void WritePayload(Out& o, const CATENTRYSTR* e) {
  WriteHead(o, *e);
  switch (e->kind) {
    case CATENTRY_STOCK:
    case CATENTRY_ALIAS: {
      auto* s = reinterpret_cast<const CATSTOCKENTRYSTR*>(e);
      o.U32(static_cast<uint32_t>(s->description));
      o.U32(static_cast<uint32_t>(s->printAddOn));
      o.U32(static_cast<uint32_t>(s->keywords));
      for (GXCHAR c : s->designSet) o.U16(c);
      o.U16(s->directoryFlag);
      o.U16(s->indexValue);
      o.U16(static_cast<uint16_t>(s->variant));
      o.U32(s->aliasValue);
      break;
    }
    case CATENTRY_USER:
    case CATENTRY_ONLINE: {
      auto* t = reinterpret_cast<const CATTEMPLATEENTRYSTR*>(e);
      o.U32(static_cast<uint32_t>(t->path));
      o.U32(static_cast<uint32_t>(t->stockOffset));
      o.U16(t->hasDesigns);
      break;
    }
    case 3: {
      auto* x = reinterpret_cast<const CATSPAREENTRYSTR*>(e);
      o.U32(static_cast<uint32_t>(x->values[0]));
      o.U32(static_cast<uint32_t>(x->values[1]));
      break;
    }
    case CATENTRY_DESIGN: {
      auto* d = reinterpret_cast<const CATDESIGNENTRYSTR*>(e);
      o.U16(d->preference);
      o.U16(d->type);
      break;
    }
    default:
      break;
  }
}

// What the tree walk of the writer keeps: per level the position of its
// head, its item count and whether its last item was written; the level of
// the item being written; and whether an item could not be stored.
struct TreeWriteState {
  Out* out = nullptr;
  struct Level {
    size_t head = 0;
    uint32_t count = 0;
    bool closed = false;
  } levels[CAT_INDEX_MAX_DEPTH];
  int32_t level = 0;
  bool failed = false;
};

// Enumeration step of the writer, called for every item of the tree,
// parents before their children: opens the item's level when it is the
// level's first item, writes the item record, and fills in the head of
// every level the item ends. 0 (stop) when the item cannot be stored.
int32_t catWriteTreeItem(GXHLISTITEM* item, intptr_t user) {
  auto* w = reinterpret_cast<TreeWriteState*>(user);
  Out& o = *w->out;
  TreeWriteState::Level* level = &w->levels[w->level];
  if (level->count == 0) {
    level->head = o.bytes->size();
    o.U16(0);
    o.U32(0);
  }
  const auto* entry = reinterpret_cast<const CATENTRYSTR*>(item->data);
  uint32_t payload = entry ? catEntryStoredSize(entry->kind) : 0;
  // A category keeps only an alias attached to it.
  if (item->firstChild && entry && entry->kind != CATENTRY_ALIAS) payload = 0;
  const size_t len = item->text ? kvos::U16Len(item->text) : 0;
  if (++level->count > 0xFFFF || len + 1 > CAT_INDEX_NAME_UNITS) {
    w->failed = true;
    return 0;
  }
  o.U32(payload);
  o.U16(static_cast<uint16_t>(item->icon));
  o.U16(len ? static_cast<uint16_t>((len + 1) * 2) : 0);
  o.U16(item->firstChild ? 1 : 0);
  if (len) o.Text(item->text);
  if (payload) WritePayload(o, entry);
  if (!item->nextSibling) level->closed = true;
  if (item->firstChild) {
    if (w->level + 1 >= CAT_INDEX_MAX_DEPTH) {
      w->failed = true;
      return 0;
    }
    w->levels[++w->level] = TreeWriteState::Level{};
    return 1;
  }
  if (!level->closed) return 1;
  // The item ends its level and perhaps the levels around it: each closed
  // level gets its count and its length up to here.
  const size_t end = o.bytes->size();
  for (;;) {
    TreeWriteState::Level& l = w->levels[w->level];
    if (!l.closed) break;
    const size_t length = end - l.head;
    if (length > 0xFFFFFFFFu) {
      w->failed = true;
      return 0;
    }
    o.PatchU16(l.head, static_cast<uint16_t>(l.count));
    o.PatchU32(l.head + 2, static_cast<uint32_t>(length));
    if (w->level == 0) break;
    --w->level;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Reading.

struct In {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  size_t Left() const { return size - pos; }
  bool U16(uint16_t* v) {
    if (Left() < 2) return false;
    *v = static_cast<uint16_t>(data[pos] | (data[pos + 1] << 8));
    pos += 2;
    return true;
  }
  bool U32(uint32_t* v) {
    uint16_t lo, hi;
    if (!U16(&lo) || !U16(&hi)) return false;
    *v = lo | (static_cast<uint32_t>(hi) << 16);
    return true;
  }
  bool I32(int32_t* v) {
    uint32_t u;
    if (!U32(&u)) return false;
    *v = static_cast<int32_t>(u);
    return true;
  }
  // A terminated text of exactly expected's length plus its terminator.
  bool Expect(const std::u16string& expected, bool ignoreCase) {
    for (size_t i = 0; i <= expected.size(); ++i) {
      uint16_t c;
      if (!U16(&c)) return false;
      const char16_t want = i < expected.size() ? expected[i] : 0;
      if (ignoreCase ? Upper(c) != Upper(want) : c != want) return false;
    }
    return true;
  }
};

bool ReadHead(In& in, CATENTRYSTR* h) {
  uint32_t item, kind;
  if (!in.I32(&h->nameOffset) || !in.U32(&item) || !in.U32(&kind) || !in.U32(&h->flags) ||
      !in.U32(&h->writeTime[0]) || !in.U32(&h->writeTime[1]) || !in.U32(&h->fileSize[0]) ||
      !in.U32(&h->fileSize[1]))
    return false;
  h->kind = static_cast<int32_t>(kind);
  h->item = nullptr;
  h->flags &= ~2u;  // found by a check: only a check run after reading sets it
  return true;
}

// Reads a payload of the stated size into an entry from the tree's pool.
// The size must be the stored size of the kind the payload names.
CATENTRYSTR* ReadPayload(In& in, uint32_t size, GXHLIST* tree) {
  if (size > in.Left()) return nullptr;
  In p{in.data + in.pos, size};
  CATENTRYSTR head{};
  if (!ReadHead(p, &head) || catEntryStoredSize(head.kind) != size) return nullptr;
  GXPOOL* pool = gxHListPool(tree);
  if (!pool) return nullptr;
  CATENTRYSTR* entry = nullptr;
  bool ok = true;
  switch (head.kind) {
    case CATENTRY_STOCK:
    case CATENTRY_ALIAS: {
      auto* s = static_cast<CATSTOCKENTRYSTR*>(vpAlloc(pool, sizeof(CATSTOCKENTRYSTR)));
      if (!s) return nullptr;
      uint16_t variant = 0;
      ok = p.I32(&s->description) && p.I32(&s->printAddOn) && p.I32(&s->keywords);
      for (GXCHAR& c : s->designSet) ok = ok && p.U16(reinterpret_cast<uint16_t*>(&c));
      ok = ok && p.U16(&s->directoryFlag) && p.U16(&s->indexValue) && p.U16(&variant) && p.U32(&s->aliasValue);
      s->variant = static_cast<int16_t>(variant);
      entry = &s->head;
      break;
    }
    case CATENTRY_USER:
    case CATENTRY_ONLINE: {
      auto* t = static_cast<CATTEMPLATEENTRYSTR*>(vpAlloc(pool, sizeof(CATTEMPLATEENTRYSTR)));
      if (!t) return nullptr;
      ok = p.I32(&t->path) && p.I32(&t->stockOffset) && p.U16(&t->hasDesigns);
      entry = &t->head;
      break;
    }
    case 3: {
      auto* x = static_cast<CATSPAREENTRYSTR*>(vpAlloc(pool, sizeof(CATSPAREENTRYSTR)));
      if (!x) return nullptr;
      ok = p.I32(&x->values[0]) && p.I32(&x->values[1]);
      entry = &x->head;
      break;
    }
    case CATENTRY_DESIGN: {
      auto* d = static_cast<CATDESIGNENTRYSTR*>(vpAlloc(pool, sizeof(CATDESIGNENTRYSTR)));
      if (!d) return nullptr;
      ok = p.U16(&d->preference) && p.U16(&d->type);
      entry = &d->head;
      break;
    }
    default:
      return nullptr;
  }
  *entry = head;
  if (!ok || p.pos != size) {
    vmFree(entry);
    return nullptr;
  }
  in.pos += size;
  return entry;
}

// A stored name: terminated by its last unit only, and well-formed UTF-16
// (every surrogate in its pair).
bool ValidName(const GXCHAR* name, uint32_t units) {
  for (uint32_t u = 0; u + 1 < units; ++u) {
    const char16_t c = name[u];
    if (c == 0) return false;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (u + 2 >= units || name[u + 1] < 0xDC00 || name[u + 1] > 0xDFFF) return false;
      ++u;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

// An offset into a pool of the catalogue being read: none (-1, and 0 where
// the pool's readers take it for none), or a text that ends inside the pool
// (texts of them, one after the other).
bool ValidText(int32_t kind, int32_t pool, int32_t offset, bool zeroIsNone, int texts = 1) {
  if (offset == -1 || (zeroIsNone && offset == 0)) return true;
  for (int t = 0; t < texts; ++t) {
    const GXCHAR* text = catPoolText(kind, pool, offset);
    if (!text) return false;
    const size_t units = kvos::U16Len(text) + 1;
    if (units * 2 > static_cast<size_t>(INT32_MAX - offset)) return false;
    offset += static_cast<int32_t>(units * 2);
  }
  return true;
}

// Whether the catalogue of kind holds entries of entryKind: the stocks
// catalogue stocks and aliases, the template catalogues their own kind,
// the adaptive designs designs; the templates catalogue (never read) any
// of them.
bool KindBelongs(int32_t kind, int32_t entryKind) {
  switch (kind) {
    case 0: return entryKind == CATENTRY_STOCK || entryKind == CATENTRY_ALIAS;
    case 1: return entryKind == CATENTRY_USER;
    case 2: return entryKind == CATENTRY_ONLINE;
    case 4: return entryKind == CATENTRY_DESIGN;
    case 5: return entryKind != 3;
    default: return false;
  }
}

// Every field of an entry read from a file against what the program
// makes: a kind of this catalogue (an alias alone on a category), known
// flags, texts inside their pools, marks of 0 or 1.
bool ValidEntry(int32_t kind, const CATENTRYSTR* e, bool category) {
  if (!KindBelongs(kind, e->kind) || (category && e->kind != CATENTRY_ALIAS) || (e->flags & ~3u) != 0 ||
      !ValidText(kind, 0, e->nameOffset, false))
    return false;
  switch (e->kind) {
    case CATENTRY_STOCK:
    case CATENTRY_ALIAS: {
      const auto* s = reinterpret_cast<const CATSTOCKENTRYSTR*>(e);
      bool terminated = false;
      for (GXCHAR c : s->designSet) terminated = terminated || c == 0;
      return terminated && s->directoryFlag <= 1 && ValidText(kind, 1, s->description, true) &&
             ValidText(kind, 2, s->printAddOn, true, 2) && ValidText(kind, 3, s->keywords, true);
    }
    case CATENTRY_USER:
    case CATENTRY_ONLINE: {
      const auto* t = reinterpret_cast<const CATTEMPLATEENTRYSTR*>(e);
      return t->stockOffset >= 0 && t->hasDesigns <= 1 && ValidText(kind, 1, t->path, false);
    }
    default:
      return true;
  }
}

// Reads one level record under parent (null: the top level). kept tells
// whether at least one item was added. False when the bytes do not fit.
bool catReadLevel(int32_t kind, In& in, GXHLIST* tree, GXHLISTITEM* parent, int32_t depth, bool* kept) {
  *kept = false;
  if (depth >= CAT_INDEX_MAX_DEPTH) return false;
  const size_t head = in.pos;
  uint16_t count;
  uint32_t length;
  if (!in.U16(&count) || !in.U32(&length)) return false;
  // Every item takes at least its head: a count the bytes cannot hold is
  // refused before the loop, and so is a length beyond the file.
  // A level record is written only for at least one item.
  if (count == 0 || static_cast<uint64_t>(count) * kItemHeadBytes > in.Left() || length > in.size - head ||
      length < kLevelHeadBytes + static_cast<uint64_t>(count) * kItemHeadBytes)
    return false;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t payload;
    uint16_t icon, nameSize, hasChildren;
    if (!in.U32(&payload) || !in.U16(&icon) || !in.U16(&nameSize) || !in.U16(&hasChildren)) return false;
    if (hasChildren > 1 || (nameSize & 1) || nameSize > CAT_INDEX_NAME_UNITS * 2 ||
        nameSize > in.Left())
      return false;
    GXCHAR name[CAT_INDEX_NAME_UNITS] = {};
    const uint32_t units = nameSize / 2u;
    for (uint32_t u = 0; u < units; ++u) in.U16(reinterpret_cast<uint16_t*>(&name[u]));
    if (units && (name[units - 1] != 0 || !ValidName(name, units))) return false;
    CATENTRYSTR* entry = nullptr;
    if (payload) {
      entry = ReadPayload(in, payload, tree);
      if (!entry) return false;
      if (!ValidEntry(kind, entry, hasChildren != 0)) {
        vmFree(entry);
        return false;
      }
    }
    if (!name[0]) {
      // A nameless item is dropped with its payload and its children.
      vmFree(entry);
      if (hasChildren) {
        GXHLIST* scratch = gxInitHList(0);
        bool ignored;
        const bool ok = scratch && catReadLevel(kind, in, scratch, nullptr, depth + 1, &ignored);
        gxFreeHList(scratch);
        if (!ok) return false;
      }
      continue;
    }
    GXHLISTITEM* item = gxAddHListItem(tree, parent, name, reinterpret_cast<intptr_t>(entry), 0, 16, icon, -1);
    if (!item) {
      vmFree(entry);
      return false;
    }
    if (entry) entry->item = item;
    if (hasChildren) {
      bool childKept = false;
      if (!catReadLevel(kind, in, tree, item, depth + 1, &childKept)) return false;
      if (!childKept) {
        // Empty categories vanish.
        gxDeleteHlistItem(tree, item);
        vmFree(entry);
        continue;
      }
    }
    *kept = true;
  }
  return in.pos - head == length;
}

}  // namespace

uint32_t catEntryStoredSize(int32_t kind) {
  switch (kind) {
    case CATENTRY_STOCK:
    case CATENTRY_ALIAS:
      return 118;
    case CATENTRY_USER:
    case CATENTRY_ONLINE:
      return 42;
    case 3:
      return 40;
    case CATENTRY_DESIGN:
      return 36;
    default:
      return 0;
  }
}

void catSetIndexStamp(const GXCHAR* date, const GXCHAR* time) {
  g_stampDate = date ? date : u"";
  g_stampTime = time ? time : u"";
}

void catSetIndexFolder(const GXCHAR* folder) { g_folder = folder ? folder : u""; }

int32_t catIndexFilePath(int32_t kind, GXCHAR* out, int32_t length) {
  if (!out || length <= 0) return 0;
  out[0] = 0;
  const CATALOGSTR* c = catCatalogue(kind);
  if (!c || g_folder.empty() || !c->indexName[0]) return 0;
  const std::u16string path = g_folder + c->indexName;
  if (path.size() >= static_cast<size_t>(length)) return 0;
  gxCopyString(out, path.c_str(), length);
  return 1;
}

int32_t catPruneItem(GXHLIST* tree, GXHLISTITEM* item, int32_t (*check)(const CATENTRYSTR*), int32_t depth) {
  if (!tree || !item || !check) return 0;
  if (item->firstChild && depth < 64) {
    bool all = true;
    for (GXHLISTITEM* child = item->firstChild; child;) {
      GXHLISTITEM* next = child->nextSibling;
      if (!catPruneItem(tree, child, check, depth + 1)) all = false;
      child = next;
    }
    return all && gxDeleteHlistItem(tree, item) != 0 ? 1 : 0;
  }
  const auto* entry = reinterpret_cast<const CATENTRYSTR*>(item->data);
  // Deeper than any catalogue is made, or an empty folder: left alone.
  if (item->firstChild || !entry) return 0;
  if (check(entry)) return 0;
  return gxDeleteHlistItem(tree, item) != 0 ? 1 : 0;
}

int32_t catPostProcess(int32_t kind) {
  CATALOGSTR* c = catCatalogue(kind);
  if (!c || !c->entryCheck || !c->tree) return 0;
  int32_t removed = 0;
  for (GXHLISTITEM* item = gxGetHListRoot(c->tree); item;) {
    GXHLISTITEM* next = item->nextSibling;
    if (catPruneItem(c->tree, item, c->entryCheck, 0)) removed = 1;
    item = next;
  }
  return removed;
}

bool catIndexBytes(int32_t kind, const GXCHAR* ownName, std::vector<uint8_t>* out) {
  const CATALOGSTR* c = catCatalogue(kind);
  if (!c || !out) return false;
  out->clear();
  Out o{out};
  o.Text(kMagic);
  o.Text(StampDate());
  o.Text(StampTime());
  o.Text(UpperName(ownName));
  for (uint32_t i = 0; i < c->poolCount && i < CAT_POOLS; ++i) {
    const CATPOOLSTR& p = c->pools[i];
    o.U32(p.data ? p.size : 0);
    if (p.data && p.size) out->insert(out->end(), p.data, p.data + p.size);
  }
  if (gxGetHListRoot(c->tree)) {
    TreeWriteState walk;
    walk.out = &o;
    if (!gxEnumHList(c->tree, catWriteTreeItem, 0, reinterpret_cast<intptr_t>(&walk)) || walk.failed) return false;
  }
  const uint64_t seal = gxCRC64(0, out->data(), out->size());
  o.U32(static_cast<uint32_t>(seal));
  o.U32(static_cast<uint32_t>(seal >> 32));
  return true;
}

GXHLIST* catParseIndex(int32_t kind, const uint8_t* data, size_t size, const GXCHAR* ownName) {
  CATALOGSTR* c = catCatalogue(kind);
  if (!c || !data) return nullptr;
  // The pools and tree are replaced by what the file holds, or left empty.
  catPoolFreeAll(c);
  gxFreeHList(c->tree);
  c->tree = nullptr;
  // The seal first: a file damaged anywhere is not read at all.
  if (size < kSealBytes) return nullptr;
  size -= kSealBytes;
  uint64_t seal = 0;
  for (uint32_t i = 0; i < kSealBytes; ++i) seal |= static_cast<uint64_t>(data[size + i]) << (8 * i);
  if (gxCRC64(0, data, size) != seal) return nullptr;
  In in{data, size};
  if (!in.Expect(kMagic, false) || !in.Expect(StampDate(), false) || !in.Expect(StampTime(), false) ||
      !in.Expect(UpperName(ownName), true))
    return nullptr;
  c->tree = gxInitHList(1);
  if (!c->tree) return nullptr;
  bool ok = true;
  for (uint32_t i = 0; ok && i < c->poolCount && i < CAT_POOLS; ++i) {
    uint32_t bytes;
    ok = in.U32(&bytes) && bytes <= in.Left() && bytes <= 0x7FFFFFFFu;
    if (ok && bytes) {
      ok = catPoolAppend(c, static_cast<int32_t>(i), bytes, data + in.pos) == 0;
      in.pos += bytes;
    }
  }
  // An empty catalogue has no level record: such a file is never accepted,
  // and the file must end with its top level.
  bool kept = false;
  ok = ok && in.Left() > 0 && catReadLevel(kind, in, c->tree, nullptr, 0, &kept) && in.Left() == 0;
  if (!ok) {
    catPoolFreeAll(c);
    gxFreeHList(c->tree);
    c->tree = nullptr;
    return nullptr;
  }
  return c->tree;
}

int32_t catWriteIndexFile(int32_t kind, const GXCHAR* path) {
  if (!path || !path[0]) return 0;
  std::vector<uint8_t> bytes;
  std::u16string own = path;
  const size_t slash = own.find_last_of(u"\\/");
  if (slash != std::u16string::npos) own = own.substr(slash + 1);
  if (!catIndexBytes(kind, own.c_str(), &bytes)) {
    // An older file must not outlive a catalogue it no longer describes.
    gxRemove(path);
    return 0;
  }
  // The file is replaced whole (a temporary file in the same folder renamed
  // over it): a link or a FIFO at the path is replaced, never written
  // through or waited on, and a crash leaves the old file or the new one.
  const std::string native = kvos::NativePath(std::u16string_view(path, kvos::U16Len(path)));
  if (!kvos::ReplaceFile(native, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                         kvos::ReplaceMode::KeepOld)) {
    // The old file would describe sources the check now takes as known.
    gxRemove(path);
    return 0;
  }
  return 1;
}

GXHLIST* catReadIndexFile(int32_t kind, const GXCHAR* path) {
  if (!path || !path[0]) return nullptr;
  // Only a regular file of the folder itself is read: a link, a FIFO or a
  // device at the path is refused at once and the catalogue built again.
  const std::string native = kvos::NativePath(std::u16string_view(path, kvos::U16Len(path)));
  const int fd = kvos::OpenRegularFile(native, O_RDONLY | O_NOFOLLOW);
  if (fd < 0) return nullptr;
  std::vector<uint8_t> bytes;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && st.st_size >= 0 && static_cast<uint64_t>(st.st_size) <= kMaxFileBytes;
  if (ok) {
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    // A file that changed size while read is refused as a short one.
    char extra;
    ok = done == bytes.size() && ::read(fd, &extra, 1) == 0;
  }
  ::close(fd);
  if (!ok) return nullptr;
  std::u16string own = path;
  const size_t slash = own.find_last_of(u"\\/");
  if (slash != std::u16string::npos) own = own.substr(slash + 1);
  return catParseIndex(kind, bytes.data(), bytes.size(), own.c_str());
}

int32_t catWriteIndex(int32_t kind) {
  if (gxIsAppPrintMode()) return 1;
  GXCHAR path[1024];
  return catIndexFilePath(kind, path, 1024) ? catWriteIndexFile(kind, path) : 0;
}

GXHLIST* catReadIndex(int32_t kind) {
  GXCHAR path[1024];
  return catIndexFilePath(kind, path, 1024) ? catReadIndexFile(kind, path) : nullptr;
}
