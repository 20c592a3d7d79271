// Catalogues: defining the six catalogues, adding entries to their trees,
// loading them from their index files when their sources did not change
// and building them again when they did, and the lookups other code uses.
#include <algorithm>
#include <compare>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "doc/services.h"
#include "stocks/customstock.h"
#include "gxmemman/fileops.h"
#include "gxmemman/path.h"

#include "gxmemman/findfile.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"
#include "gxwin/hlistctl.h"
#include "kvos/utf.h"
#include "stocks/catalog.h"
#include "stocks/catalogues.h"
#include "stocks/catindex.h"
#include "stocks/catsearch.h"
#include "stocks/stocks.h"
#include "stocks/treecache.h"

namespace {

enum { IDS_FAVOURITES = 1323, IDS_TEMPLATES = 1326, IDS_SORTED = 1327, IDS_BUILDING = 1500 };
constexpr int32_t kItemNameUnits = 128;

std::u16string g_templateFolder;  // program folder plus the template subfolder
std::u16string g_userFolder;
std::u16string g_tarnwellFolder;
int32_t g_builds[CAT_KINDS];
int32_t g_opened[CAT_KINDS];

std::u16string LoadString(uint32_t id, const char16_t* fallback) {
  GXCHAR buffer[256] = {};
  if (gxLoadString(nullptr, id, buffer, 256) <= 0) return fallback;
  return buffer;
}

uint64_t FileTime64(const GXFILETIME& t) {
  return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// A found file's time as gxGetFileTime gives it (the low 32 bits of its
// seconds since 1970), from the time the folder search already read, so the
// file is not looked up again by its path.
int32_t FoundFileTime(const GXFFSTR& rec) {
  constexpr int64_t kTicksPerSecond = 10000000;
  constexpr int64_t kSecondsFrom1601To1970 = 11644473600;
  const int64_t seconds = static_cast<int64_t>(FileTime64(rec.written) / kTicksPerSecond) - kSecondsFrom1601To1970;
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(seconds) & 0xFFFFFFFFu));
}

char16_t Fold(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

bool SameIgnoringCase(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

bool StartsIgnoringCase(const std::u16string& text, const std::u16string& head) {
  return text.size() >= head.size() && SameIgnoringCase(text.substr(0, head.size()), head);
}

void Set(GXCHAR* field, size_t units, const std::u16string& text) {
  const size_t n = std::min(text.size(), units - 1);
  for (size_t i = 0; i < n; ++i) field[i] = text[i];
  field[n] = 0;
}

// Names of the children of categories that entries were added to, so that
// making a name unique does not walk every sibling for every candidate (a
// folder of thousands of stocks with one name would take hours). Filled
// from a category's children at its first use; emptied whenever trees are
// freed or a build starts.
std::unordered_map<const GXHLISTITEM*, std::unordered_set<std::u16string>> g_childNames;
const GXHLIST* g_namesTree = nullptr;

std::unordered_set<std::u16string>& ChildNames(GXHLIST* tree, GXHLISTITEM* parent) {
  if (tree != g_namesTree) {
    g_childNames.clear();
    g_namesTree = tree;
  }
  auto [it, added] = g_childNames.try_emplace(parent);
  if (added)
    for (GXHLISTITEM* e = parent ? parent->firstChild : gxGetHListRoot(tree); e; e = e->nextSibling)
      it->second.insert(e->text);
  return it->second;
}

// The name of an item unique among parent's children: the name itself,
// else "name (n)" for n from 2 up to 511, else "name (512)" unchecked.
std::u16string catUniqueName(GXHLIST* tree, GXHLISTITEM* parent, const std::u16string& name) {
  const std::unordered_set<std::u16string>& taken = ChildNames(tree, parent);
  if (!taken.count(name)) return name;
  for (int n = 2; n <= 511; ++n) {
    std::u16string candidate = name + u" (" + kvos::ToUtf16(std::to_string(n)) + u")";
    if (!taken.count(candidate)) return candidate;
  }
  return name + u" (512)";
}

// Every leaf (item without children) of the tree, in tree order.
template <typename F>
void ForEachLeaf(GXHLIST* tree, F f) {
  struct Ctx {
    F* f;
  } ctx{&f};
  gxEnumHList(
      tree,
      [](GXHLISTITEM* item, intptr_t user) -> int32_t {
        if (!item->firstChild) return (*reinterpret_cast<Ctx*>(user)->f)(item) ? 1 : 0;
        return 1;
      },
      0, reinterpret_cast<intptr_t>(&ctx));
}

std::u16string EntryName(int32_t kind, const CATENTRYSTR* e) {
  const GXCHAR* t = e ? catPoolText(kind, 0, e->nameOffset) : nullptr;
  return t ? t : u"";
}

// The file times the settings section "DBXDSXtimes" records, read in one
// pass: looking each of thousands of stock files up in the store one by one
// cost as much as the rest of a load. The keys were written in the order
// the folder search lists the files, so each file is first compared with
// the next key; only files found out of that order are looked up by name.
class RecordedTimes {
 public:
  RecordedTimes() {
    gxEnumCfgSection(
        kTimesSection,
        [](const GXCHAR* key, const GXCHAR* value, intptr_t user) -> int32_t {
          reinterpret_cast<RecordedTimes*>(user)->keys_.emplace_back(key, Number(value));
          return 1;
        },
        reinterpret_cast<intptr_t>(this));
  }
  // A file's recorded time; 0 (the settings' default) when none is.
  int32_t Find(const GXCHAR* name) {
    if (next_ < keys_.size() && SameIgnoringCase(keys_[next_].first, name)) return keys_[next_++].second;
    if (!indexed_) {
      for (size_t i = 0; i < keys_.size(); ++i) byName_.emplace(Folded(keys_[i].first), i);
      indexed_ = true;
    }
    const auto it = byName_.find(Folded(name));
    if (it == byName_.end()) return 0;
    next_ = it->second + 1;  // the following files are compared in order again
    return keys_[it->second].second;
  }
  // The files with a recorded time: every key but the index file's own,
  // less files forgotten (recorded as 0).
  size_t FileCount() const {
    size_t n = 0;
    for (const auto& [key, t] : keys_) n += t != 0 && !SameIgnoringCase(key, kIndexTimeKey);
    return n;
  }
  // Forgets every recorded file whose name is not among present (folded
  // names): its time becomes 0, which no check takes for a file's time.
  void ForgetAllBut(const std::unordered_set<std::u16string>& present) {
    for (auto& [key, t] : keys_) {
      if (t == 0 || SameIgnoringCase(key, kIndexTimeKey) || present.count(Folded(key))) continue;
      gxWriteCfgInt(kTimesSection, key.c_str(), 0);
      t = 0;
    }
  }
  static constexpr const char16_t* kTimesSection = u"DBXDSXtimes";
  static constexpr const char16_t* kIndexTimeKey = u"DSXIndexTime";

 private:
  static std::u16string Folded(std::u16string s) {
    for (char16_t& c : s) c = Fold(c);
    return s;
  }
  // A value as the settings store reads a number: blanks, a sign and
  // decimal digits, kept within 32 bits; anything else reads as 0.
  static int32_t Number(const GXCHAR* text) {
    const GXCHAR* p = text;
    while (*p == u' ' || *p == u'\t') ++p;
    const bool negative = *p == u'-';
    if (*p == u'-' || *p == u'+') ++p;
    if (*p < u'0' || *p > u'9') return 0;
    int64_t n = 0;
    for (; *p >= u'0' && *p <= u'9'; ++p) {
      const int64_t digit = *p - u'0';
      if (n > (INT64_MAX - digit) / 10) return 0;  // beyond 64 bits: the store's default
      n = n * 10 + digit;
    }
    if (negative) n = -n;
    return static_cast<int32_t>(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX));
  }
  std::vector<std::pair<std::u16string, int32_t>> keys_;
  std::unordered_map<std::u16string, size_t> byName_;  // position in keys_
  size_t next_ = 0;
  bool indexed_ = false;
};

// The stock files' times as "DBXDSXtimes" records them: one value per key,
// in the order the folder search lists the files. The store's keys ignore
// case, so files whose names differ only in case share one key; their
// times are recorded as one value (their sorted times mixed) that changes
// when any of them does, where a time per file would overwrite the other's
// and make every check find a difference.
std::vector<std::pair<std::u16string, int32_t>> StockFileTimes(const GXCHAR* pattern) {
  std::vector<std::pair<std::u16string, int32_t>> out;  // one per key: the first name found, its time
  std::vector<std::pair<size_t, int32_t>> found;         // per file: its key's position in out, its time
  std::unordered_map<std::u16string, size_t> byKey;      // folded name -> position in out
  bool shared = false;
  GXFFSTR rec{};
  for (int32_t r = gxFindFirst(pattern, &rec, 0); r == 0; r = gxFindNext(&rec)) {
    std::u16string key = rec.foundName;
    for (char16_t& ch : key) ch = Fold(ch);
    const int32_t t = FoundFileTime(rec);
    const auto [it, added] = byKey.emplace(std::move(key), out.size());
    if (added)
      out.emplace_back(rec.foundName, t);
    else
      shared = true;
    found.emplace_back(it->second, t);
  }
  gxFindClose(&rec);
  if (!shared) return out;  // every file keeps its own time
  std::vector<std::vector<int32_t>> times(out.size());
  for (const auto& [at, t] : found) times[at].push_back(t);
  for (size_t i = 0; i < out.size(); ++i) {
    std::vector<int32_t>& group = times[i];
    std::sort(group.begin(), group.end());
    uint32_t mixed = static_cast<uint32_t>(group[0]);  // a lone file keeps its own time
    for (size_t k = 1; k < group.size(); ++k) mixed = mixed * 1000003u + static_cast<uint32_t>(group[k]);
    out[i].second = static_cast<int32_t>(mixed);
  }
  return out;
}

// Records every stock file with a time that is not among present as gone.
void ForgetGoneStockFiles(RecordedTimes& recorded, const std::vector<std::pair<std::u16string, int32_t>>& present) {
  std::unordered_set<std::u16string> names;
  for (const auto& [name, t] : present) {
    std::u16string key = name;
    for (char16_t& ch : key) ch = Fold(ch);
    names.insert(std::move(key));
  }
  recorded.ForgetAllBut(names);
}

// The check of a catalogue read from its index file (the sources' times
// and sizes as the directory reports them; the sources are never opened).
bool CheckCatalogue(int32_t kind, CATALOGSTR* c) {
  GXCHAR pattern[GX_MAX_PATH];
  if (!catSearchPattern(kind, pattern, GX_MAX_PATH)) return false;
  GXFFSTR rec{};
  if (kind == 0) {
    bool valid = true;
    GXCHAR indexPath[GX_MAX_PATH];
    if (catIndexFilePath(0, indexPath, GX_MAX_PATH)) {
      const int32_t t = static_cast<int32_t>(gxGetFileTime(indexPath));
      if (gxGetCfgInt(u"DBXDSXtimes", u"DSXIndexTime", 0) != t) {
        valid = false;
        gxWriteCfgInt(u"DBXDSXtimes", u"DSXIndexTime", t);
      }
    }
    RecordedTimes recorded;
    const size_t recordedFiles = recorded.FileCount();
    const auto present = StockFileTimes(pattern);
    size_t stillThere = 0;  // present files that had a time recorded
    for (const auto& [name, t] : present) {
      const int32_t was = recorded.Find(name.c_str());
      stillThere += was != 0;
      if (was != t) {
        valid = false;
        gxWriteCfgInt(u"DBXDSXtimes", name.c_str(), t);
      }
    }
    // A stock file indexed before and gone now: its stocks are in the
    // index and must not be offered any more.
    if (stillThere < recordedFiles) {
      valid = false;
      ForgetGoneStockFiles(recorded, present);
    }
    return valid;
  }
  // The folder's files by their title without case, with the time and size
  // of each. Files whose titles differ only in case share one group: the
  // leaves of a group are compared with the group as a whole, since a leaf
  // keeps only its title and a file compared with its twin's leaf would
  // make every load build the catalogue again.
  struct Stamp {
    uint64_t written = 0, size = 0;
    auto operator<=>(const Stamp&) const = default;
  };
  std::unordered_map<std::u16string, std::vector<Stamp>> files;
  for (int32_t r = gxFindFirst(pattern, &rec, 0); r == 0; r = gxFindNext(&rec)) {
    GXCHAR title[GX_MAX_PATH];
    catFileTitle(rec.foundName, title, GX_MAX_PATH);
    std::u16string key = title;
    for (char16_t& ch : key) ch = Fold(ch);
    files[std::move(key)].push_back(Stamp{FileTime64(rec.written), static_cast<uint64_t>(rec.size)});
  }
  gxFindClose(&rec);
  if (files.empty()) return false;
  // The leaves' entries by their name without case, looked up once per
  // group instead of walking every leaf for every file.
  std::unordered_multimap<std::u16string, CATENTRYSTR*> byName;
  ForEachLeaf(c->tree, [&](GXHLISTITEM* item) {
    if (auto* e = reinterpret_cast<CATENTRYSTR*>(item->data)) {
      std::u16string name = EntryName(kind, e);
      for (char16_t& ch : name) ch = Fold(ch);
      byName.emplace(std::move(name), e);
    }
    return true;
  });
  const auto distinct = [](std::vector<Stamp>& v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
  };
  bool valid = true;
  for (auto& [key, stamps] : files) {
    const auto [first, last] = byName.equal_range(key);
    if (first == last) return false;  // a file nothing was indexed from
    std::vector<Stamp> indexed;
    for (auto it = first; it != last; ++it) {
      CATENTRYSTR* e = it->second;
      e->flags |= 2;
      indexed.push_back(Stamp{e->writeTime[0] | (uint64_t{e->writeTime[1]} << 32),
                              e->fileSize[0] | (uint64_t{e->fileSize[1]} << 32)});
    }
    distinct(stamps);
    distinct(indexed);
    if (indexed != stamps) return false;
  }
  // A leaf whose file is gone.
  ForEachLeaf(c->tree, [&](GXHLISTITEM* item) {
    auto* e = reinterpret_cast<CATENTRYSTR*>(item->data);
    if (!e || !(e->flags & 2)) valid = false;
    return valid;
  });
  return valid;
}

}  // namespace

void catSetFolders(const GXCHAR* templateFolder, const GXCHAR* userFolder, const GXCHAR* tarnwellFolder,
                   const GXCHAR* indexFolder) {
  g_templateFolder = templateFolder ? templateFolder : u"";
  g_userFolder = userFolder ? userFolder : u"";
  g_tarnwellFolder = tarnwellFolder ? tarnwellFolder : u"";
  catSetIndexFolder(indexFolder);
  // The folder of the index files is made with its parents when missing.
  if (indexFolder && indexFolder[0] && !gxDirExists(indexFolder)) gxCreateDirectoryRecursive(indexFolder);
}

int32_t stkUserTemplatePath(const GXCHAR* name, GXCHAR* out, int32_t capacity) {
  if (!out || capacity < 1) return 0;
  out[0] = 0;
  if (!name || !name[0] || g_userFolder.empty()) return 0;
  GXCHAR extension[16] = {0}, file[261] = {0};
  if (!gxLoadString(gxGetAppRes(), 1889, extension, 16)) gxCopyString(extension, u".kvt", 16);
  stkSafeFileName(file, 261, name, extension);
  const std::u16string path = g_userFolder + file;
  if (static_cast<int32_t>(path.size()) >= capacity) return 0;
  gxCopyString(out, path.c_str(), capacity);
  return 1;
}

void catDefine(CATALOGSTR* c, int32_t kind) {
  if (!c) return;
  g_childNames.clear();
  g_namesTree = nullptr;
  catPoolFreeAll(c);
  gxFreeHList(c->tree);
  *c = CATALOGSTR{};
  switch (kind) {
    case 0:
      c->selfListing = 1;
      Set(c->indexName, 261, u"dbx.dsx");
      Set(c->folder, 261, g_templateFolder);
      Set(c->extension, 257, u".DBX");
      c->poolCount = 4;
      c->addEntries = catAddStockFile;
      c->nameId = 1501;
      break;
    case 1:
    case 2:
      Set(c->indexName, 261, kind == 1 ? u"user.dsx" : u"tarnwell.dsx");
      Set(c->folder, 261, kind == 1 ? g_userFolder : g_tarnwellFolder);
      Set(c->extension, 257, u".kvt");
      c->poolCount = 2;
      c->addEntries = catAddTemplateFile;
      c->nameId = 1503;
      // The template folders are made (one level) when missing.
      if (c->folder[0] && !gxDirExists(c->folder)) gxCreateDir(c->folder, FALSE);
      break;
    case 4:
      Set(c->indexName, 261, u"motiflexs.dsx");
      Set(c->folder, 261, g_templateFolder);
      Set(c->extension, 257, u".DST");
      c->poolCount = 1;
      c->addEntries = catAddDesignFile;
      c->nameId = 1502;
      break;
    case 5:
      Set(c->indexName, 261, u"template.dsx");
      Set(c->folder, 261, g_templateFolder);
      c->build = catBuildTemplates;
      break;
    default:
      break;
  }
}

void catDefineAll() {
  for (int32_t kind : {1, 2, 0, 4, 3, 5}) catDefine(catCatalogue(kind), kind);
}

void catFree(int32_t kind) {
  CATALOGSTR* c = catCatalogue(kind);
  if (!c) return;
  g_childNames.clear();
  g_namesTree = nullptr;
  catPoolFreeAll(c);
  gxFreeHList(c->tree);
  c->tree = nullptr;
  if (kind == 5) stkTreeCache().Clear();
}

int32_t catBuildCount(int32_t kind) { return kind >= 0 && kind < CAT_KINDS ? g_builds[kind] : 0; }
int32_t catSourcesOpened(int32_t kind) { return kind >= 0 && kind < CAT_KINDS ? g_opened[kind] : 0; }
void catNoteSourceOpened(int32_t kind) {
  if (kind >= 0 && kind < CAT_KINDS) ++g_opened[kind];
}

int32_t catFileTitle(const GXCHAR* path, GXCHAR* out, int32_t length) {
  if (!out || length <= 0) return 0;
  out[0] = 0;
  if (!path) return 0;
  std::u16string s = path;
  const size_t slash = s.find_last_of(u"\\/");
  if (slash != std::u16string::npos) s = s.substr(slash + 1);
  const size_t dot = s.find_last_of(u'.');
  if (dot != std::u16string::npos) s = s.substr(0, dot);
  if (s.size() >= static_cast<size_t>(length)) return 0;
  gxCopyString(out, s.c_str(), length);
  return 1;
}

int32_t catSearchPattern(int32_t kind, GXCHAR* out, int32_t length) {
  if (!out || length <= 0) return 0;
  out[0] = 0;
  const CATALOGSTR* c = catCatalogue(kind);
  if (!c || !c->folder[0]) return 0;
  std::u16string s = c->folder;
  s += u"*";
  s += c->extension;
  if (s.size() >= static_cast<size_t>(length)) return 0;
  gxCopyString(out, s.c_str(), length);
  return 1;
}

int32_t catAddEntry(CATALOGSTR* c, int32_t entryKind, const GXCHAR* displayName, const GXCHAR* source,
                    const GXCHAR* categoryPath, CATENTRYSTR* entry, int32_t icon) {
  if (!c || !c->tree || !entry) return 0;
  GXCHAR title[GX_MAX_PATH] = {};
  if (source) catFileTitle(source, title, GX_MAX_PATH);
  GXHLISTITEM* categories[2] = {};
  int32_t count = 0;
  const std::u16string path = categoryPath ? categoryPath : u"";
  if (!path.empty()) {
    categories[count] = gxGetHListItemByName(c->tree, path.c_str(), GX_HLIST_MAKE, GX_HLIST_FOLDER_ICON);
    if (!categories[count++]) return 0;
    // A hidden root ("$": the quick picks, reached by index) gets no sorted
    // twin: its first child would be that category instead of a stock.
    if (entryKind == CATENTRY_STOCK && path[0] != u'$') {
      const std::u16string sorted = LoadString(IDS_SORTED, u"(sorted by product)");
      std::u16string first = path.substr(0, path.find(u'\\'));
      std::u16string rest = path.find(u'\\') == std::u16string::npos ? u"" : path.substr(path.find(u'\\') + 1);
      // Names longer than an item keeps are cut to its room.
      std::u16string second = first.substr(0, kItemNameUnits - 1) + u"\\" + sorted;
      if (!StartsIgnoringCase(rest, sorted) && !StartsIgnoringCase(path, sorted)) {
        categories[count] = gxGetHListItemByName(c->tree, second.c_str(), GX_HLIST_MAKE, GX_HLIST_FOLDER_ICON);
        if (!categories[count++]) return 0;
      }
    }
  }
  if (count == 0) categories[count++] = nullptr;  // the top level
  for (int32_t i = 0; i < count; ++i) {
    GXHLISTITEM* item = categories[i];
    if (displayName) {
      std::u16string name = displayName;
      if (name.size() > kItemNameUnits - 1 - 6) name.resize(kItemNameUnits - 1 - 6);  // room for " (512)"
      name = catUniqueName(c->tree, categories[i], name);
      item = gxAddHListItem(c->tree, categories[i], name.c_str(), reinterpret_cast<intptr_t>(entry), 0, 18, icon, -1);
      if (!item) return 0;
      ChildNames(c->tree, categories[i]).insert(name);
    } else if (item && !item->data) {
      item->data = reinterpret_cast<intptr_t>(entry);
    }
    if (i == 0) {
      const size_t units = kvos::U16Len(title) + 1;
      entry->nameOffset = catPoolAppend(c, 0, static_cast<uint32_t>(units * 2), title);
      entry->item = item;
    }
  }
  return 1;
}

GXHLISTITEM* catFindStockItem(const GXCHAR* reference, const GXCHAR* name) {
  const CATALOGSTR* c = catCatalogue(0);
  if (!c || !c->tree || !reference || !reference[0] || !name || !name[0]) return nullptr;
  GXHLISTITEM* last = nullptr;
  GXHLISTITEM* named = nullptr;
  const std::u16string ref = reference;
  const std::u16string wanted = name;
  ForEachLeaf(c->tree, [&](GXHLISTITEM* item) {
    if (!SameIgnoringCase(EntryName(0, reinterpret_cast<CATENTRYSTR*>(item->data)), ref)) return true;
    last = item;
    if (SameIgnoringCase(item->text, wanted)) {
      named = item;
      return false;
    }
    return true;
  });
  return named ? named : last;
}

void* catFindMotiflex(const GXCHAR* name) {
  const CATALOGSTR* c = catCatalogue(4);
  if (!c || !c->tree || !name) return nullptr;
  if (GXHLISTITEM* item = gxFindHItemByName(c->tree, nullptr, name, 0, 0)) return item;
  const std::u16string full = name;
  const std::u16string head = full.substr(0, full.find(u'-'));
  if (GXHLISTITEM* item = gxFindHItemByName(c->tree, nullptr, head.c_str(), 0, 0)) return item;
  for (GXHLISTITEM* e = gxGetHListRoot(c->tree); e; e = e->nextSibling) {
    const std::u16string text = e->text;
    if (SameIgnoringCase(text.substr(0, text.find(u'-')), head)) return e;
  }
  return nullptr;
}

void catTreeOpenFirst(GXHLIST* tree) {
  GXHLISTITEM* first = gxGetHListRoot(tree);
  if (first && !first->nextSibling) first->flags |= GX_HLIST_OPENED;
}

int32_t catFillListControl(GXHLIST* tree, HWND window, int32_t controlId, int32_t first, int32_t count) {
  catTreeOpenFirst(tree);
  if (first >= 0 && count >= 0) return gxFillHListExt(tree, window, controlId, first, count);
  return gxFillHList(tree, window, controlId);
}

int32_t catOpenPath(GXHLIST* tree, const GXCHAR* path) {
  if (!tree || !path) return -1;
  // Rows as shown: top-level items and the children of opened items.
  auto rowOf = [&](GXHLISTITEM* target) {
    int32_t row = 0;
    int32_t found = -1;
    struct Walk {
      static void Go(GXHLISTITEM* first, GXHLISTITEM* target, int32_t* row, int32_t* found) {
        for (GXHLISTITEM* e = first; e && *found < 0; e = e->nextSibling) {
          if (e == target) *found = *row;
          ++*row;
          if (e->flags & GX_HLIST_OPENED) Go(e->firstChild, target, row, found);
        }
      }
    };
    Walk::Go(gxGetHListRoot(tree), target, &row, &found);
    return found;
  };
  std::u16string rest = path;
  GXHLISTITEM* level = gxGetHListRoot(tree);
  GXHLISTITEM* match = nullptr;
  for (int depth = 0; depth < 64; ++depth) {
    const size_t cut = rest.find(u'\\');
    const std::u16string part = rest.substr(0, cut);
    match = nullptr;
    GXHLISTITEM* last = nullptr;
    for (GXHLISTITEM* e = level; e; e = e->nextSibling) {
      e->flags &= ~GX_HLIST_OPENED;
      if (!match && part == e->text) match = e;
      last = e;
    }
    if (!match) return last ? rowOf(last) : -1;
    if (cut == std::u16string::npos) break;
    match->flags |= GX_HLIST_OPENED;
    level = match->firstChild;
    rest = rest.substr(cut + 1);
  }
  return rowOf(match);
}

GXHLIST* catLoad(int32_t kind, int32_t showProgress) {
  CATALOGSTR* c = catCatalogue(kind);
  if (!c) return nullptr;
  if (c->build) {
    c->build(kind);
  } else {
    if (!c->invalid && catReadIndex(kind) && CheckCatalogue(kind, c)) return c->tree;
    catPoolFreeAll(c);
    gxFreeHList(c->tree);
    c->tree = nullptr;
    c->invalid = 0;
    if (kind == 0) {
      if (CATALOGSTR* u = catCatalogue(1)) u->invalid = 1;
      if (CATALOGSTR* t = catCatalogue(2)) t->invalid = 1;
      gxStrListFree(catUsableAddOns());
    }
    g_childNames.clear();
    g_namesTree = nullptr;
    c->tree = gxInitHList(1);
    if (!c->tree) return nullptr;
    ++g_builds[kind];
    GXCHAR pattern[GX_MAX_PATH];
    if (c->addEntries && catSearchPattern(kind, pattern, GX_MAX_PATH)) {
      // The sources as the directory search lists them.
      struct Source {
        std::u16string path;
        uint64_t written, size;
      };
      std::vector<Source> sources;
      GXFFSTR rec{};
      for (int32_t r = gxFindFirst(pattern, &rec, 0); r == 0; r = gxFindNext(&rec)) {
        // The source's path as found: the search ignores case, the file
        // system does not, so "x.dst" must not be opened as "x.DST".
        std::u16string path = c->folder;
        path += rec.foundName;
        if (path.size() >= GX_MAX_PATH) continue;
        sources.push_back(Source{std::move(path), FileTime64(rec.written), static_cast<uint64_t>(rec.size)});
      }
      gxFindClose(&rec);
      if (!sources.empty()) {
        if (showProgress) {
          // "Building the %s index" with the catalogue's name.
          const std::u16string format = LoadString(IDS_BUILDING, u"Building the %s index");
          const char16_t* fallback = c->nameId == 1501   ? u"Template"
                                     : c->nameId == 1502 ? u"Motiflex"
                                     : c->nameId == 1503 ? u"User"
                                                         : u"";
          const std::u16string name = LoadString(static_cast<uint32_t>(c->nameId), fallback);
          std::u16string text = format;
          const size_t at = text.find(u"%s");
          if (at != std::u16string::npos) text.replace(at, 2, name);
          if (text.size() > 128) text.resize(128);
          appBoardMessage(text.c_str());
        }
        if (c->selfListing) {
          c->addEntries(kind, nullptr, 0, 0, 0, 0);
        } else {
          int32_t shown = -1;
          const size_t count = sources.size();
          for (size_t done = 0; done < count; ++done) {
            const Source& s = sources[done];
            catNoteSourceOpened(kind);
            c->addEntries(kind, s.path.c_str(), static_cast<uint32_t>(s.written), static_cast<uint32_t>(s.written >> 32),
                          static_cast<uint32_t>(s.size), static_cast<uint32_t>(s.size >> 32));
            const int32_t percent = static_cast<int32_t>(((done + 1) * 100 + count / 2) / count);
            if (percent != shown && showProgress) appBoardProgress(0, percent);
            shown = percent;
          }
        }
        if (showProgress) appBoardEndProgress();
        gxSortHList(c->tree);
      }
    }
  }
  if (catWriteIndex(kind) && kind == 0) {
    GXCHAR indexPath[GX_MAX_PATH];
    if (catIndexFilePath(0, indexPath, GX_MAX_PATH))
      gxWriteCfgInt(u"DBXDSXtimes", u"DSXIndexTime", static_cast<int32_t>(gxGetFileTime(indexPath)));
    // The stock files' times are recorded with the index they were indexed
    // in, so the next start reads the index instead of building it again.
    GXCHAR pattern[GX_MAX_PATH];
    if (catSearchPattern(0, pattern, GX_MAX_PATH)) {
      const auto present = StockFileTimes(pattern);
      for (const auto& [name, t] : present) gxWriteCfgInt(u"DBXDSXtimes", name.c_str(), t);
      RecordedTimes recorded;
      ForgetGoneStockFiles(recorded, present);
    }
  }
  return c->tree;
}

int32_t catReload(int32_t kind) {
  CATALOGSTR* c = catCatalogue(kind);
  if (!c) return 0;
  catFree(kind);
  c->invalid = 1;
  return catLoad(kind, 0) != nullptr;
}

// ---------------------------------------------------------------------------
// Start-up, refresh, Personal Favorites and the lookups of other subsystems.

namespace {

// The settings of the Personal Favorites list. The count is outside data:
// more pairs than this are not looked at.
constexpr const char16_t* kFavSection = u"UserStock";
constexpr int32_t kMaxFavourites = 4096;

std::u16string Numbered(const char16_t* key, int32_t n) { return key + kvos::ToUtf16(std::to_string(n)); }

}  // namespace

int32_t catAddFavourites() {
  CATALOGSTR* c = catCatalogue(0);
  if (!c || !c->tree) return 0;
  int32_t count = gxGetCfgInt(kFavSection, u"nItems", 0);
  if (count < 0) count = 0;
  if (count > kMaxFavourites) count = kMaxFavourites;
  // The stocks tree's leaves by reference (folded), so that each pair is
  // found without walking the whole tree.
  std::unordered_map<std::u16string, std::vector<GXHLISTITEM*>> byReference;
  ForEachLeaf(c->tree, [&](GXHLISTITEM* item) {
    const std::u16string name = EntryName(0, reinterpret_cast<CATENTRYSTR*>(item->data));
    if (!name.empty()) {
      std::u16string key = name;
      for (char16_t& ch : key) ch = Fold(ch);
      byReference[key].push_back(item);
    }
    return true;
  });
  struct Pair {
    std::u16string reference, name;
    GXHLISTITEM* item;
  };
  std::vector<Pair> kept;
  for (int32_t n = 0; n < count; ++n) {
    GXCHAR reference[261] = {};
    GXCHAR name[256] = {};
    gxGetCfgString(kFavSection, Numbered(u"Stock", n).c_str(), u"", reference, 261);
    gxGetCfgString(kFavSection, Numbered(u"StockName", n).c_str(), u"", name, 256);
    if (!reference[0] || !name[0]) continue;
    std::u16string key = reference;
    for (char16_t& ch : key) ch = Fold(ch);
    auto it = byReference.find(key);
    if (it == byReference.end()) continue;
    // As catFindStockItem: the first leaf also named name, else the last.
    GXHLISTITEM* found = it->second.back();
    for (GXHLISTITEM* item : it->second)
      if (SameIgnoringCase(item->text, name)) {
        found = item;
        break;
      }
    kept.push_back(Pair{reference, name, found});
  }
  if (static_cast<int32_t>(kept.size()) != count) {
    for (size_t n = 0; n < kept.size(); ++n) {
      gxWriteCfgString(kFavSection, Numbered(u"Stock", static_cast<int32_t>(n)).c_str(), kept[n].reference.c_str());
      gxWriteCfgString(kFavSection, Numbered(u"StockName", static_cast<int32_t>(n)).c_str(), kept[n].name.c_str());
    }
    for (int32_t n = static_cast<int32_t>(kept.size()); n < count; ++n) {
      gxWriteCfgString(kFavSection, Numbered(u"Stock", n).c_str(), nullptr);
      gxWriteCfgString(kFavSection, Numbered(u"StockName", n).c_str(), nullptr);
    }
    gxWriteCfgInt(kFavSection, u"nItems", static_cast<int32_t>(kept.size()));
  }
  if (kept.empty()) return 1;
  const std::u16string title = LoadString(IDS_FAVOURITES, u"Personal Favorites");
  GXHLISTITEM* favourites = gxAddHListItem(c->tree, nullptr, title.c_str(), 0, 2, 2, 1130, -1);
  if (!favourites) return 0;
  for (const Pair& p : kept) {
    auto* entry = reinterpret_cast<CATENTRYSTR*>(p.item->data);
    if (!entry || (entry->flags & 1)) continue;
    if (!gxAddHListItem(c->tree, favourites, p.item->text, p.item->data, 0, 2, p.item->icon, -1)) return 0;
    entry->flags |= 1;
  }
  return 1;
}

namespace {
// The print add-ons found usable (printing fills it when it checks an
// add-on); emptied whenever the stocks catalogue is built, since the
// add-ons its stocks name may have changed.
GXSTRLIST g_usableAddOns{};
}  // namespace

GXSTRLIST* catUsableAddOns() { return &g_usableAddOns; }

int32_t catRebuildAll(int32_t freeFirst) {
  if (freeFirst) {
    catFree(1);
    catFree(2);
    catFree(0);
  }
  gxStrListFree(&g_usableAddOns);
  stkScanStockFiles();
  bool ok = catLoad(0, 1) != nullptr;
  ok = ok && catLoad(1, 1) != nullptr;
  if (ok) catAddFavourites();
  ok = ok && catLoad(2, 1) != nullptr;
  ok = ok && catLoad(5, 1) != nullptr;
  ok = ok && catLoad(4, 1) != nullptr;
  prnReleaseCachedEngines();
  return ok ? 1 : 0;
}

int32_t catRefreshUser() {
  const bool user = catReload(1) != 0;
  const bool online = catReload(2) != 0;
  int32_t rebuilt = 0;
  if (user && online) rebuilt = catLoad(5, 0) != nullptr ? 1 : 0;
  prnReleaseCachedEngines();
  return rebuilt;
}

int32_t catMotiflexPath(const CATENTRYSTR* entry, GXCHAR* out, int32_t length) {
  if (out && length > 0) out[0] = 0;
  if (!entry || !out || length <= 0) return 0;
  const std::u16string name = EntryName(4, entry);
  if (name.empty() || !catCataloguePath(4, name.c_str(), out, length)) return 0;
  if (gxFileExists(out)) return 1;
  // The folder may spell the extension in another case than the catalogue
  // ("swirl.dst"): the file the directory search found is named.
  const CATALOGSTR* c = catCatalogue(4);
  GXCHAR pattern[GX_MAX_PATH];
  if (!catSearchPattern(4, pattern, GX_MAX_PATH)) return 1;
  GXFFSTR rec{};
  for (int32_t r = gxFindFirst(pattern, &rec, 0); r == 0; r = gxFindNext(&rec)) {
    GXCHAR title[GX_MAX_PATH];
    if (!catFileTitle(rec.foundName, title, GX_MAX_PATH) || !SameIgnoringCase(title, name)) continue;
    std::u16string path = c->folder;
    path += rec.foundName;
    if (path.size() < static_cast<size_t>(length)) gxCopyString(out, path.c_str(), length);
    break;
  }
  gxFindClose(&rec);
  return 1;
}

namespace {

// The type name of part n of an entry's stock (empty when the stock cannot
// be located or loaded, or has no such part).
std::u16string PartTypeName(const CATENTRYSTR* entry, int32_t n) {
  if (!entry || n < 0) return u"";
  LABELSTOCKFILESTR* file = nullptr;
  LABELSTOCKLOCSTR* loc = stkLocateCatalogueEntry(entry, &file);
  if (!loc) return u"";
  std::u16string name;
  LABELSTOCKSTR stock{};
  if (stkLoadStock(nullptr, file, loc, &stock) == 1) {
    if (n < stock.parts) {
      const GXCHAR* t = stkPartTypeName(&stock, n);
      if (t) name = t;
    }
    stkFreeStock(&stock);
  }
  stkReleaseLoc(loc);
  return name;
}

}  // namespace

const GXCHAR* catPartDesignNames(const CATENTRYSTR* entry, int32_t n) {
  const std::u16string name = PartTypeName(entry, n);
  if (name.empty()) return nullptr;
  TYPEENTRYSTR info{};
  if (!stkFindStockByName(name.c_str(), &info) || !info.group || !info.group[0]) return nullptr;
  return info.group;
}

void* catPartMotiflex(const CATENTRYSTR* entry, int32_t n) {
  const std::u16string name = PartTypeName(entry, n);
  if (name.empty()) return nullptr;
  return catFindMotiflex(name.c_str());
}

int32_t catTempDocumentPath(GXCHAR* out, int32_t length) {
  if (!out || length <= 0) return 0;
  GXCHAR temp[GX_MAX_PATH] = {};
  if (!gxGetTempFileName(nullptr, GX_MAX_PATH, temp)) return 0;
  // The name was made as an empty file: only its folder is wanted.
  gxRemove(temp);
  std::u16string folder = temp;
  const size_t slash = folder.find_last_of(u"\\/");
  folder = slash == std::u16string::npos ? u"" : folder.substr(0, slash + 1);
  GXCHAR extension[32] = {};
  if (gxLoadString(nullptr, 1476, extension, 32) <= 0) gxCopyString(extension, u".kvd", 32);
  for (int32_t n = 0x7CFF; n >= 0; --n) {
    char name[16];
    std::snprintf(name, sizeof name, "~px%04x", static_cast<unsigned>(n));
    const std::u16string path = folder + kvos::ToUtf16(name) + extension;
    if (gxFileExists(path.c_str())) continue;
    if (path.size() >= static_cast<size_t>(length)) return 0;
    gxCopyString(out, path.c_str(), length);
    return 1;
  }
  return 0;
}
