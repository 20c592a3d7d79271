// Background folders ("backgrnd.ini" per folder, read once for a fixed
// drive and on every request for a removable one) and the picture
// libraries built from folder lists, both kept for the whole run.
#include "designs/bgfolders.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include <sys/stat.h>

#include "designs/designcmds.h"
#include "designs/designs.h"
#include "gxmemman/findfile.h"
#include "gxmemman/path.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"
#include "kvos/fileio.h"
#include "kvos/utf.h"
#include "stocks/layoutgeom.h"

namespace {

constexpr char16_t kSep = u'/';
constexpr uint32_t kStrAllBackgrounds = 1623, kStrDefaultFolder = 1629, kPictureFilters = 2045;

// ---------------------------------------------------------------------------
// The profile file.

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// Folded names are the keys of the profile maps. Only A to Z are lowered, so accented letters
// still count as different in either case.
std::u16string Fold(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out) c = Lower(c);
  return out;
}

bool SameNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// A carriage return is dropped at the end only, which is what lets ParseProfile split at line
// feeds and still read files with CR LF line ends.
std::u16string_view Trim(std::u16string_view s) {
  while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == u' ' || s.back() == u'\t' || s.back() == u'\r')) s.remove_suffix(1);
  return s;
}

// Bytes starting FF FE are read as little-endian UTF-16, so FF FE 44 00 gives "D"; an odd last
// byte is ignored. Anything else is read as UTF-8, with or without its byte order mark. Input
// beyond MF_BGINI_MAX_BYTES is cut off.
std::u16string Decode(const uint8_t* bytes, size_t size) {
  size = std::min<size_t>(size, MF_BGINI_MAX_BYTES);
  if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    std::u16string out;
    out.reserve((size - 2) / 2);
    for (size_t i = 2; i + 1 < size; i += 2) out += static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
    return out;
  }
  std::string_view text(reinterpret_cast<const char*>(bytes), size);
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return kvos::ToUtf16(text);
}

// Sections by folded name; in each, keys by folded name (the first of a
// repeated section or key wins, as the profile functions read them).
using Section = std::map<std::u16string, std::u16string>;
using Profile = std::map<std::u16string, Section>;

Profile ParseProfile(const std::u16string& text) {
  Profile profile;
  Section* current = nullptr;
  bool repeated = false;
  size_t start = 0;
  // The last line needs no line feed: end is then the text's size and start becomes one more,
  // which ends the loop. For "a\nb" start runs 0, 2, 4.
  while (start <= text.size()) {
    size_t end = text.find(u'\n', start);
    if (end == std::u16string::npos) end = text.size();
    std::u16string_view line = Trim(std::u16string_view(text).substr(start, end - start));
    start = end + 1;
    if (line.empty() || line.front() == u';') continue;
    if (line.front() == u'[') {
      const size_t close = line.find(u']');
      // A heading without its closing bracket is skipped, and the lines after it still belong to
      // the section before.
      if (close == std::u16string_view::npos) continue;
      const std::u16string name = Fold(Trim(line.substr(1, close - 1)));
      // This must be asked before the next line, whose lookup creates the section. The pointer
      // kept there stays valid as more sections are added, because map elements do not move.
      repeated = profile.count(name) != 0;
      current = &profile[name];
      continue;
    }
    if (!current || repeated) continue;
    const size_t eq = line.find(u'=');
    if (eq == std::u16string_view::npos) continue;
    const std::u16string key = Fold(Trim(line.substr(0, eq)));
    std::u16string_view value = Trim(line.substr(eq + 1));
    // One pair of equal quotes around the value is removed. The size test keeps a lone quote
    // character from being taken as both ends.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    // emplace leaves an existing key untouched, so the first of two equal keys keeps its value.
    current->emplace(key, std::u16string(value));
  }
  return profile;
}

const std::u16string* Value(const Profile& p, const std::u16string& section, const std::u16string& key) {
  auto s = p.find(Fold(section));
  if (s == p.end()) return nullptr;
  auto k = s->second.find(Fold(key));
  return k == s->second.end() ? nullptr : &k->second;
}

// The leading number of a value, as the profile functions read integers.
int32_t IntValue(const Profile& p, const std::u16string& section, const std::u16string& key) {
  // A missing value or one without leading digits gives 0, and "12abc" gives 12. The sum is held
  // in 64 bits and capped at INT32_MAX after each digit, so a very long number cannot overflow.
  const std::u16string* v = Value(p, section, key);
  if (!v) return 0;
  size_t i = 0;
  bool negative = false;
  if (i < v->size() && ((*v)[i] == u'-' || (*v)[i] == u'+')) negative = (*v)[i++] == u'-';
  int64_t n = 0;
  for (; i < v->size() && (*v)[i] >= u'0' && (*v)[i] <= u'9'; ++i) n = std::min<int64_t>(n * 10 + ((*v)[i] - u'0'), INT32_MAX);
  return static_cast<int32_t>(negative ? -n : n);
}

std::u16string Numbered(const char16_t* prefix, int32_t n) {
  return prefix + kvos::ToUtf16(std::to_string(n));
}

// The numbers n (1 to `count`, at most MF_BGINI_MAX_INDEX) for which the
// name prefix + n is present among `names`, in increasing order: reading
// only those gives what reading every number would, without a loop the
// file's count could make endless.
std::vector<int32_t> PresentNumbers(const std::vector<std::u16string>& names, const char16_t* prefix, int32_t count) {
  std::vector<int32_t> out;
  // The names come from the profile's maps and are folded already, so folding the prefix is enough
  // for an exact comparison.
  const std::u16string p = Fold(prefix);
  const int32_t limit = std::min<int32_t>(count, MF_BGINI_MAX_INDEX);
  for (const std::u16string& name : names) {
    if (name.size() <= p.size() || name.compare(0, p.size(), p) != 0) continue;
    const std::u16string digits = name.substr(p.size());
    // Numbered writes no leading zeros, so "dir01" could not be looked up as number 1 and is
    // refused. At most five characters also keep the sum below within 32 bits, even when some of
    // them are not digits.
    if (digits.size() > 5 || digits[0] == u'0') continue;
    int32_t n = 0;
    bool ok = true;
    for (char16_t c : digits) {
      if (c < u'0' || c > u'9') ok = false;
      n = n * 10 + (c - u'0');
    }
    if (ok && n >= 1 && n <= limit) out.push_back(n);
  }
  // Map keys arrive in text order, where "dir10" stands before "dir2"; the sort puts 2 before 10
  // again.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// ---------------------------------------------------------------------------
// Program-wide tables.

struct BGINI {
  // The full path, by which mfBackgroundFolders finds the entry again without regard to case.
  std::u16string folder;
  int32_t removable = 0;
  std::vector<MFBGINIPAIR> pairs;
  int32_t count = 0;  // 0 not read, -1 read without pairs
};

std::vector<BGINI>& IniTable() {
  static std::vector<BGINI> table;
  return table;
}

// A library's number is its position here plus one. Entries are reused but not removed, so numbers
// stay valid, and each library sits in its own allocation, so pointers to it survive growth of the
// table.
std::vector<std::unique_ptr<MFPICLIBSTR>>& Libraries() {
  static std::vector<std::unique_ptr<MFPICLIBSTR>> table;
  return table;
}

std::u16string& Root() {
  static std::u16string root;
  return root;
}

// The extensions one after another, each followed by a zero unit, with no empty entry at the end.
// An empty string means they have yet to be loaded.
std::u16string& Extensions() {
  static std::u16string list;
  return list;
}

std::u16string FullPath(const char16_t* path) {
  char16_t out[GX_MAX_PATH] = {};
  gxGetFullPath(out, path);
  return out[0] ? std::u16string(out) : std::u16string(path);
}

// No second separator is added after a slash or backslash. An empty name gives the folder with its
// separator ("/a" becomes "/a/"), and an empty folder gives the name alone.
std::u16string Join(std::u16string_view folder, std::u16string_view name) {
  std::u16string out(folder);
  if (!out.empty() && out.back() != kSep && out.back() != u'\\') out += kSep;
  out += name;
  return out;
}

// A list is a run of zero-terminated texts closed by an empty one, so an empty entry ends it
// early. A null list gives no entries.
std::vector<std::u16string> Split(const char16_t* list) {
  std::vector<std::u16string> out;
  for (const char16_t* p = list; p && *p; p += kvos::U16Len(p) + 1) out.emplace_back(p);
  return out;
}

// Builds the form Split reads: "ab" and "c" take 3 + 2 units and one closing zero, 6 in all. The
// result comes from vmAlloc and is the caller's to vmFree; it is null when memory runs out.
char16_t* MakeList(const std::vector<std::u16string>& folders) {
  size_t n = 1;
  for (const auto& f : folders) n += f.size() + 1;
  auto* out = static_cast<char16_t*>(vmAlloc(static_cast<uint32_t>(n * sizeof(char16_t)), 0));
  if (!out) return nullptr;
  size_t at = 0;
  for (const auto& f : folders) {
    std::memcpy(out + at, f.data(), f.size() * sizeof(char16_t));
    at += f.size();
    out[at++] = 0;
  }
  out[at] = 0;
  return out;
}

// The list is worked out once, from the first entry of the picture filter strings, and kept until
// mfSetPictureExtensions replaces it.
const std::u16string& PictureExtensions() {
  std::u16string& list = Extensions();
  if (!list.empty()) return list;
  int32_t count = 0;
  const char16_t* const* filters = gxLoadStringArray(nullptr, kPictureFilters, &count);
  if (filters && count > 0 && filters[0]) {
    char16_t first[1024] = {};
    gxCopyString(first, filters[0], 1024);
    GXSTR texts[1] = {first};
    gxParseFilterList(texts, 1);
    char16_t ext[1024] = {};
    gxFillExtenstionList(first, ext, 1024);
    for (const char16_t* p = ext; *p; p += kvos::U16Len(p) + 1) list.append(p).push_back(0);
  }
  // The length is given because the literal contains zeros, at which a plain conversion would stop
  // after "png": 4 + 4 + 5 + 4 units make 17.
  if (list.empty()) list = std::u16string(u"png\0jpg\0jpeg\0bmp\0", 17);
  return list;
}

bool IsPicture(const char16_t* name) {
  char16_t ext[GX_MAX_PATH] = {};
  gxGetFileExt(name, ext);
  const std::u16string list = PictureExtensions() + std::u16string(1, 0);
  // A name without an extension is no picture, whatever the list holds.
  return ext[0] && gxExtensionInList(list.c_str(), ext);
}

// Every directory entry of a folder (".", ".." left out) with its
// attributes.
template <typename Fn>
void ForEachEntry(const std::u16string& folder, uint32_t filter, Fn fn) {
  GXFFSTR rec{};
  const std::u16string pattern = Join(folder, u"*.*");
  for (int32_t r = gxFindFirst(pattern.c_str(), &rec, filter); r == 0; r = gxFindNext(&rec)) {
    if (!std::u16string_view(rec.name).compare(u".") || !std::u16string_view(rec.name).compare(u"..")) continue;
    fn(rec);
  }
  gxFindClose(&rec);
}

// The folders a scan has gone into, by device and file number: a folder
// reached again (through a link back up the tree, or a second link to the
// same place) is listed under its name but not gone into again, so links
// can neither loop nor multiply the walk.
using VisitedFolders = std::set<std::pair<uint64_t, uint64_t>>;

// stat follows links, so a link and its target give the same device and file number and the second
// insertion fails. A folder that cannot be examined is not entered either.
bool FirstVisit(const std::u16string& folder, VisitedFolders* visited) {
  struct stat st {};
  if (stat(kvos::NativePath(folder.c_str()).c_str(), &st) != 0) return false;
  return visited->emplace(static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)).second;
}

// Walks depth first and enters each folder in the library before its children, so a parent's index
// is smaller than those below it. The names are relative to the root and each has its parent's
// index at the same position in parents.
void mfScanSubfolders(MFPICLIBSTR* lib, const std::u16string& folder, const std::u16string& relative, int32_t parent,
                    int32_t depth, VisitedFolders* visited) {
  if (depth > 32 || !FirstVisit(folder, visited)) return;
  std::vector<std::u16string> names;
  ForEachEntry(folder, GX_ATTR_DIRECTORY, [&](const GXFFSTR& rec) {
    if (rec.attrib & GX_ATTR_DIRECTORY) names.emplace_back(rec.name);
  });
  // Directory entries come in whatever order the file system gives; sorting keeps the folder
  // indices the same from one build to the next.
  std::sort(names.begin(), names.end());
  for (const std::u16string& name : names) {
    const std::u16string rel = relative.empty() ? name : Join(relative, name);
    // Roots are merged by relative name: when two roots both hold "Wood", the second finds the
    // first one's entry and only adds its own sub-folders below it.
    auto it = std::find(lib->folderNames.begin(), lib->folderNames.end(), rel);
    // Taken before the insertion, which invalidates the iterator. For a new name it equals the old
    // size, which is just where push_back puts it.
    int32_t index = static_cast<int32_t>(it - lib->folderNames.begin());
    if (it == lib->folderNames.end()) {
      lib->folderNames.push_back(rel);
      lib->parents.push_back(parent);
    }
    mfScanSubfolders(lib, Join(folder, name), rel, index, depth + 1, visited);
  }
}

// One picture while the library is being built. Name, display name and folder travel together
// through the sort, and only then are they spread over the library's parallel lists.
struct Found {
  std::u16string name, display, folder;
  int32_t folderIndex;
};

void mfScanFolderPictures(const std::u16string& folder, int32_t folderIndex, std::vector<Found>* out) {
  char16_t withSep[GX_MAX_PATH] = {};
  // The folder is kept with its separator, so that a picture's path is simply folder and name put
  // together.
  mfPathWithBackslash(folder.c_str(), withSep);
  ForEachEntry(folder, 0, [&](const GXFFSTR& rec) {
    // Hidden and system files are left out along with directories, so they neither appear in the
    // lists nor count.
    if (rec.attrib & (GX_ATTR_DIRECTORY | GX_ATTR_HIDDEN | GX_ATTR_SYSTEM)) return;
    if (!IsPicture(rec.name)) return;
    char16_t display[GX_MAX_PATH] = {};
    mfBackgroundDisplayName(rec.name, display);
    out->push_back(Found{rec.name, display, withSep, folderIndex});
  });
}

// Counts summed upwards: every folder adds its own count to each of its
// ancestors, so that folder 0 counts every indexed picture.
void mfSumFolderCounts(MFPICLIBSTR* lib) {
  // The own counts are copied first because the totals are changed while they are read. With
  // parents -1, 0, 1 and own counts 0, 2, 3 the totals become 5, 5, 3; adding from changed totals
  // could count pictures twice. The guard of 64 lies above the depth the scan can reach.
  std::vector<int32_t> own = lib->pictureCounts;
  for (size_t j = 1; j < own.size(); ++j)
    for (int32_t p = lib->parents[j], guard = 0; p >= 0 && guard < 64; p = lib->parents[static_cast<size_t>(p)], ++guard)
      lib->pictureCounts[static_cast<size_t>(p)] += own[j];
}

// Fills the record in a fixed order: folder names from all roots, pictures folder by folder, the
// sort, then the totals. folders must not point into lib->roots, which is cleared before the list
// is read. It leaves one reference, which belongs to the caller.
void Build(MFPICLIBSTR* lib, const char16_t* folders) {
  *lib = MFPICLIBSTR{};
  // The size includes the zeros between and after the entries, so roots can later be split again
  // as a list.
  lib->roots.assign(folders, static_cast<size_t>(mfMultiStringSize(folders)));
  lib->built = 1;
  char16_t all[GX_MAX_PATH] = {};
  gxLoadString(nullptr, kStrAllBackgrounds, all, GX_MAX_PATH);
  lib->folderNames.push_back(all[0] ? all : u"<All Backgrounds>");
  lib->parents.push_back(-1);
  const std::vector<std::u16string> roots = Split(folders);
  VisitedFolders visited;
  for (const auto& root : roots) mfScanSubfolders(lib, root, u"", 0, 0, &visited);
  std::vector<Found> found;
  // Pictures lying directly in a root are indexed only when no root has a sub-folder; otherwise
  // only those inside sub-folders are.
  if (lib->folderNames.size() == 1)
    for (const auto& root : roots) mfScanFolderPictures(root, 0, &found);
  char16_t defaultName[GX_MAX_PATH] = {};
  gxLoadString(nullptr, kStrDefaultFolder, defaultName, GX_MAX_PATH);
  const std::u16string wantedDefault = defaultName[0] ? defaultName : u"default";
  lib->pictureCounts.assign(lib->folderNames.size(), 0);
  for (size_t j = 1; j < lib->folderNames.size(); ++j) {
    // The names are relative paths, so only a folder directly below a root can match the default
    // name, not one deeper down.
    if (SameNoCase(lib->folderNames[j], wantedDefault)) lib->currentFolder = static_cast<int32_t>(j);
    const size_t before = found.size();
    for (const auto& root : roots) {
      const std::u16string sub = Join(root, lib->folderNames[j]);
      // A merged name need not exist under every root, so each combination is checked before it is
      // scanned.
      if (gxDirExists(sub.c_str())) mfScanFolderPictures(sub, static_cast<int32_t>(j), &found);
    }
    // The pictures added by this folder across all roots, not those of its sub-folders, which
    // mfSumFolderCounts adds later.
    lib->pictureCounts[j] = static_cast<int32_t>(found.size() - before);
  }
  // Without sub-folders the loop above did not run, and entry 0 takes the whole number directly.
  if (lib->folderNames.size() == 1) lib->pictureCounts[0] = static_cast<int32_t>(found.size());
  // Sorted by file name without regard to case; equal names keep the order
  // they were found in.
  std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return gxCompareStrings(a.name.c_str(), b.name.c_str(), TRUE) < 0;
  });
  for (Found& f : found) {
    lib->fileNames.push_back(std::move(f.name));
    lib->displayNames.push_back(std::move(f.display));
    lib->pictureFolders.push_back(std::move(f.folder));
    lib->pictureFolder.push_back(f.folderIndex);
  }
  if (lib->folderNames.size() > 1) mfSumFolderCounts(lib);
  ++lib->buildCount;
  lib->references = 1;
}

}  // namespace

// ---------------------------------------------------------------------------

int32_t mfParseBackgroundIni(const uint8_t* bytes, size_t size, std::vector<MFBGINIPAIR>* pairs) {
  // Reads in two levels: nDir in [Main] limits the [DirN] sections, and nMotiflex in each limits
  // its MotiflexN entries. With nDir=1, and [Dir1] holding Dir=Wood, nMotiflex=1 and
  // Motiflex1=Default, the result is one default pair for "Wood". It returns 1 when at least one
  // pair was found.
  if (!pairs) return 0;
  pairs->clear();
  if (!bytes || !size) return 0;
  const Profile profile = ParseProfile(Decode(bytes, size));
  std::vector<std::u16string> sections;
  for (const auto& s : profile) sections.push_back(s.first);
  for (int32_t i : PresentNumbers(sections, u"Dir", IntValue(profile, u"Main", u"nDir"))) {
    const std::u16string section = Numbered(u"Dir", i);
    const std::u16string* dirValue = Value(profile, section, u"Dir");
    // A section without a folder has nothing to offer, so its entries are not looked at.
    if (!dirValue || dirValue->empty()) continue;
    const std::u16string dir = dirValue->substr(0, 260);
    std::vector<std::u16string> keys;
    // at() cannot fail here, since the folder value was just found in this same section.
    for (const auto& k : profile.at(Fold(section))) keys.push_back(k.first);
    for (int32_t j : PresentNumbers(keys, u"Motiflex", IntValue(profile, section, u"nMotiflex"))) {
      const std::u16string* entry = Value(profile, section, Numbered(u"Motiflex", j));
      if (!entry || entry->empty()) continue;
      MFBGINIPAIR pair;
      // The word "Default" in either case marks the pair instead of becoming its type, which stays
      // empty.
      pair.isDefault = SameNoCase(*entry, u"Default");
      if (!pair.isDefault) pair.type = entry->substr(0, 255);
      pair.folder = dir;
      // A pair already held is not added again, so mfBackgroundFolders does not list the same
      // folder twice for repeated entries.
      const bool held = std::any_of(pairs->begin(), pairs->end(), [&](const MFBGINIPAIR& p) {
        return p.isDefault == pair.isDefault && SameNoCase(p.type, pair.type) && SameNoCase(p.folder, pair.folder);
      });
      if (!held) pairs->push_back(std::move(pair));
    }
  }
  return pairs->empty() ? 0 : 1;
}

// Null empties the root, which sends the next mfBackgroundRoot back to the configured setting.
void mfSetBackgroundRoot(const char16_t* folder) { Root() = folder ? FullPath(folder) : u""; }
// Until the application sets it, the root is the "BackgroundDir" setting
// (default "Backgrnd") in the program folder, as a tool that opens
// documents without the application frame finds it.
const char16_t* mfBackgroundRoot() {
  if (Root().empty()) {
    char16_t dir[GX_MAX_PATH] = {};
    gxGetCfgString(u"Templates", u"BackgroundDir", u"Backgrnd", dir, GX_MAX_PATH);
    const std::u16string d = dir;
    const char16_t* program = gxProgPath();
    // An absolute setting is used as it is. Any other is put straight behind the program path with
    // no separator added, so that path has to bring its own.
    Root() = !d.empty() && d[0] == u'/' ? d : std::u16string(program ? program : u"") + d;
  }
  return Root().c_str();
}

namespace {
std::u16string& UserArt() {
  static std::u16string s;
  return s;
}
std::u16string& OnlineArt() {
  static std::u16string s;
  return s;
}
std::u16string& ClipartArt() {
  static std::u16string s;
  return s;
}
std::u16string& OnlineClipart() {
  static std::u16string s;
  return s;
}
}  // namespace

void mfSetArtFolders(const char16_t* backgroundRoot, const char16_t* userFolder, const char16_t* onlineBackgrounds,
                     const char16_t* clipartRoot) {
  // A null argument leaves its folder as it was, so callers can set one without knowing the
  // others; an empty text does replace it.
  if (backgroundRoot) mfSetBackgroundRoot(backgroundRoot);
  if (userFolder) UserArt() = userFolder;
  if (onlineBackgrounds) OnlineArt() = onlineBackgrounds;
  if (clipartRoot) ClipartArt() = clipartRoot;
}
void mfSetOnlineClipartFolder(const char16_t* folder) { OnlineClipart() = folder ? folder : u""; }
const char16_t* mfOnlineClipartFolder() { return OnlineClipart().c_str(); }
const char16_t* mfUserArtFolder() { return UserArt().c_str(); }
const char16_t* mfOnlineBackgroundFolder() { return OnlineArt().c_str(); }
const char16_t* mfClipartRoot() {
  // The default is worked out at the first request and then kept. The returned pointer refers to
  // this stored text and is good only until the text is changed.
  if (ClipartArt().empty()) {
    const char16_t* program = gxProgPath();
    ClipartArt() = std::u16string(program ? program : u"") + u"clipart";
  }
  return ClipartArt().c_str();
}

// Copies the entries without the list's closing zero. A null or empty list leaves the store empty,
// so the next request loads the program's own list. Libraries already built keep their pictures
// until they are built again.
void mfSetPictureExtensions(const char16_t* list) {
  Extensions().clear();
  for (const char16_t* p = list; p && *p; p += kvos::U16Len(p) + 1) Extensions().append(p).push_back(0);
}

// Counts units, closing zero included: "ab", "c" gives 3 + 2 + 1 = 6 and an empty list gives 1.
// Only a null list gives 0.
int32_t mfMultiStringSize(const char16_t* list) {
  if (!list) return 0;
  const char16_t* p = list;
  while (*p) p += kvos::U16Len(p) + 1;
  return static_cast<int32_t>(p - list + 1);
}

// Takes over the list: it is freed and a longer one returned, so the caller must go on with the
// result. When memory runs out, the old list comes back still valid.
char16_t* artMultiStringAppend(char16_t* list, const char16_t* text) {
  std::vector<std::u16string> items = Split(list);
  items.emplace_back(text ? text : u"");
  if (items.back().empty()) items.pop_back();  // an empty text would end the list
  char16_t* out = MakeList(items);
  if (!out) return list;
  vmFree(list);
  return out;
}

char16_t* mfAppendFolder(char16_t* list, const char16_t* subFolder, const char16_t* folder) {
  char16_t path[GX_MAX_PATH] = {};
  // When the path cannot be made, the list is returned without a new entry; a null list becomes an
  // empty one.
  if (!gxAppendToPath(folder, path, subFolder)) return list ? list : MakeList({});
  return artMultiStringAppend(list ? list : MakeList({}), path);
}

// out must hold GX_MAX_PATH units. A path that would not fit with its separator gives an empty
// text rather than a shortened path that names another folder.
void mfPathWithBackslash(const char16_t* path, char16_t* out) {
  if (!out) return;
  std::u16string p = path ? path : u"";
  if (p.empty() || (p.back() != kSep && p.back() != u'\\')) p += kSep;
  gxCopyString(out, p.size() < GX_MAX_PATH ? p.c_str() : u"", GX_MAX_PATH);
}

// Order counts, case and a missing last separator do not: "/a" equals "/A/", but the same two
// folders in reverse order make a different list.
int32_t mfSameFolderList(const char16_t* a, const char16_t* b) {
  const std::vector<std::u16string> x = Split(a), y = Split(b);
  if (x.size() != y.size()) return 0;
  for (size_t i = 0; i < x.size(); ++i) {
    char16_t p[GX_MAX_PATH], q[GX_MAX_PATH];
    mfPathWithBackslash(x[i].c_str(), p);
    mfPathWithBackslash(y[i].c_str(), q);
    if (!SameNoCase(p, q)) return 0;
  }
  return 1;
}

// Null tells the caller that no root has the sub-folder; otherwise the list keeps the roots' order
// and is the caller's to free.
char16_t* artExistingSubfolders(const char16_t* roots, const char16_t* name) {
  std::vector<std::u16string> found;
  for (const auto& root : Split(roots)) {
    const std::u16string sub = Join(root, name ? name : u"");
    if (gxDirExists(sub.c_str())) found.push_back(sub);
  }
  return found.empty() ? nullptr : MakeList(found);
}

char16_t* mfBackgroundFolders(const char16_t* folder, const char16_t* typeName) {
  const std::u16string full = FullPath(folder ? folder : u"");
  std::vector<BGINI>& table = IniTable();
  BGINI* entry = nullptr;
  for (BGINI& e : table)
    if (SameNoCase(e.folder, full)) entry = &e;
  if (!entry) {
    // Adding to the table may move its entries, so the pointer is taken again from the back and is
    // used only within this call.
    table.push_back(BGINI{full, gxIsRemovable(full.c_str()) ? 1 : 0, {}, 0});
    entry = &table.back();
  } else if (entry->removable) {
    // The disc in a removable drive may have been changed, so the pairs are dropped and count
    // returns to 0, which makes the next step read the file again.
    entry->pairs.clear();
    entry->count = 0;
  }
  if (entry->count == 0) {
    std::string bytes;
    const std::u16string ini = Join(full, u"backgrnd.ini");
    if (kvos::ReadFileCapped(kvos::NativePath(ini), MF_BGINI_MAX_BYTES, &bytes))
      mfParseBackgroundIni(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &entry->pairs);
    // The -1 remembers that a file was absent or held no pairs, so a folder on a fixed drive is
    // not read again at each request.
    entry->count = entry->pairs.empty() ? -1 : static_cast<int32_t>(entry->pairs.size());
  }
  // Three choices in order: the pairs for the type or for "all", else the first default pair, else
  // the folder itself. With pairs "Cards" for "Wood" and a default for "Plain", type "cards" gives
  // Wood alone and "labels" gives Plain.
  std::vector<std::u16string> out;
  const std::u16string type = typeName ? typeName : u"";
  for (const MFBGINIPAIR& p : entry->pairs)
    if (!p.isDefault && (SameNoCase(p.type, type) || SameNoCase(p.type, u"all"))) out.push_back(Join(full, p.folder));
  if (out.empty())
    for (const MFBGINIPAIR& p : entry->pairs)
      if (p.isDefault) {
        out.push_back(Join(full, p.folder));
        break;
      }
  // The folder itself, with its separator, so that it begins the paths of
  // its pictures.
  if (out.empty()) out.push_back(Join(full, u""));
  char16_t* list = MakeList(out);
  return list ? list : MakeList({});
}

char16_t* mfBlockBackgroundFolders(const char16_t* root, LAYOUTSETSTR* set, int32_t block, int32_t layout) {
  // Without a layout set, or when the block has no type name, the type is empty, and the "all" and
  // default pairs decide.
  const char16_t* type = set ? stkBlockTypeName(set, block, layout) : nullptr;
  return mfBackgroundFolders(root ? root : mfBackgroundRoot(), type ? type : u"");
}

MFPICLIBSTR* mfPictureLibrary(int32_t n) {
  if (n <= 0 || n > static_cast<int32_t>(Libraries().size())) return nullptr;
  return Libraries()[static_cast<size_t>(n - 1)].get();
}

int32_t mfLibraryCount() { return static_cast<int32_t>(Libraries().size()); }

// The number that mfPictureLibrary would turn back into this pointer, or 0 when the library is not
// in the table.
int32_t mfLibraryIndexOf(const MFPICLIBSTR* library) {
  auto& table = Libraries();
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].get() == library) return static_cast<int32_t>(i + 1);
  return 0;
}

// Finds the library with the same roots or builds one, and returns its number, 0 for an empty
// list. Without rebuild each call adds a reference, which the caller gives back through
// mfLibraryRelease.
int32_t mfBuildPictureLibrary(const char16_t* folders, int32_t rebuild) {
  if (!folders || !*folders) return 0;
  auto& table = Libraries();
  int32_t free = -1;
  for (size_t i = 0; i < table.size(); ++i) {
    MFPICLIBSTR* lib = table[i].get();
    if (mfSameFolderList(lib->roots.c_str(), folders)) {
      if (!rebuild) {
        ++lib->references;
        return static_cast<int32_t>(i + 1);
      }
      // A rebuild goes into the same place, so numbers and pointers held elsewhere now show the
      // new contents.
      free = static_cast<int32_t>(i);
      break;
    }
    // A library without references may be overwritten, but the search goes on, since a later entry
    // may still match the folders exactly.
    if (lib->references == 0) free = static_cast<int32_t>(i);
  }
  if (free < 0) {
    table.push_back(std::make_unique<MFPICLIBSTR>());
    free = static_cast<int32_t>(table.size() - 1);
  }
  MFPICLIBSTR* lib = table[static_cast<size_t>(free)].get();
  // Build clears the whole record, so the number of builds is carried over it and raised by one.
  // PictureCursor compares this number to notice that the same record now holds other pictures.
  const int32_t builds = lib->buildCount;
  Build(lib, folders);
  lib->buildCount = builds + 1;
  return free + 1;
}

int32_t mfLibraryNumber(const char16_t* folders) { return mfBuildPictureLibrary(folders, 0); }

// Takes over the folder list and frees it on every path. One existing folder is enough to use the
// list; with none, the background root takes its place. When that gives no library, the first one
// still in use is returned, or null.
MFPICLIBSTR* mfLibraryForFolders(char16_t* folders) {
  bool exists = false;
  for (const auto& f : Split(folders))
    if (gxDirExists(f.c_str())) exists = true;
  char16_t* use = folders;
  if (!exists) {
    vmFree(folders);
    use = nullptr;
    if (*mfBackgroundRoot()) use = MakeList({mfBackgroundRoot()});
  }
  const int32_t n = use ? mfLibraryNumber(use) : 0;
  vmFree(use);
  if (MFPICLIBSTR* lib = mfPictureLibrary(n)) return lib;
  for (auto& lib : Libraries())
    if (lib->references > 0) return lib.get();
  return nullptr;
}

MFPICLIBSTR* mfBlockLibrary(LAYOUTSETSTR* set, LABELDESIGNSTR*, BLOCKSTR* record, int32_t layout, int32_t) {
  // Without a background root there are no block folders (an empty root
  // would name the current folder and index whatever lies below it).
  if (!*mfBackgroundRoot()) return nullptr;
  int32_t block = 0;
  // The block's number is its distance from the start of the layout's records: a record two places
  // in gives 2. A record from elsewhere is not measured, and block 0 is used instead.
  if (set && record && layout >= 0 && layout < set->layoutCount && layout < LAYOUTSET_MAX_LAYOUTS &&
      set->blocks[layout] && record >= set->blocks[layout] && record < set->blocks[layout] + LAYOUT_MAX_BLOCKS)
    block = static_cast<int32_t>(record - set->blocks[layout]);
  return mfLibraryForFolders(mfBlockBackgroundFolders(nullptr, set, block, layout));
}

int32_t mfLibraryHasFolder(const MFPICLIBSTR* library, const char16_t* path) {
  if (!library || !path) return 0;
  const std::u16string p = path;
  // Each root is compared as leading text of the path, without regard to case, so both have to be
  // written in the same form.
  for (const auto& root : Split(library->roots.c_str()))
    if (p.size() >= root.size() && SameNoCase(std::u16string_view(p).substr(0, root.size()), root)) return 1;
  return 0;
}

// Climbs the parents from folder until ancestor is met; a folder lies within itself. With parents
// -1, 0, 1, folder 2 is within 1 by the step 2 to 1. The guard ends the walk even if the parents
// formed a ring.
int32_t mfFolderWithin(const MFPICLIBSTR* library, int32_t ancestor, int32_t folder) {
  if (!library) return 0;
  const int32_t n = static_cast<int32_t>(library->parents.size());
  for (int32_t guard = 0; folder >= 0 && folder < n && guard <= n; ++guard) {
    if (folder == ancestor) return 1;
    if (folder == 0) return 0;
    folder = library->parents[static_cast<size_t>(folder)];
  }
  return 0;
}

void mfLibraryAddRef(int32_t n) {
  if (MFPICLIBSTR* lib = mfPictureLibrary(n)) ++lib->references;
}

// At zero the library stays in the table and can still be found by its folders, until
// mfBuildPictureLibrary reuses its place.
void mfLibraryRelease(int32_t n) {
  if (MFPICLIBSTR* lib = mfPictureLibrary(n))
    if (lib->references > 0) --lib->references;
}

int32_t mfLibraryPictureCount(const MFPICLIBSTR* library) {
  return library ? static_cast<int32_t>(library->fileNames.size()) : 0;
}

// An index into folderNames; 0, the entry for all backgrounds, stands in when there is no library.
int32_t mfLibraryDefaultFolder(const MFPICLIBSTR* library) { return library ? library->currentFolder : 0; }

namespace {

// Where the last positional question about a library's pictures ended: the
// library and folder asked, the picture index and its position among the
// pictures of that folder. Neighbouring questions (a list filled in order,
// the current picture looked up again) start from there.
struct PictureCursor {
  const MFPICLIBSTR* library = nullptr;
  int32_t buildCount = -1;
  int32_t folder = -3, picture = -3, position = -3;
  // The pointer alone is not enough, because a rebuilt library keeps its address. The build number
  // tells old positions from new, and the range check protects the lists the picture indexes.
  bool ValidFor(const MFPICLIBSTR* lib, int32_t f) const {
    return library == lib && buildCount == lib->buildCount && folder == f && picture >= 0 &&
           picture < static_cast<int32_t>(lib->fileNames.size());
  }
  void Set(const MFPICLIBSTR* lib, int32_t f, int32_t pic, int32_t pos) {
    library = lib;
    buildCount = lib->buildCount;
    folder = f;
    picture = pic;
    position = pos;
  }
  void Reset() { *this = PictureCursor{}; }
};

// Questions by name and by position have separate cursors, so that a caller alternating between
// them does not spoil either one's starting point. Each is shared by all libraries and remembers
// just the last one asked about.
PictureCursor& IndexCursor() {
  static PictureCursor c;
  return c;
}
PictureCursor& AtCursor() {
  static PictureCursor c;
  return c;
}

bool InFolder(const MFPICLIBSTR* lib, int32_t folder, int32_t picture) {
  // Folder 0 and negative numbers stand for all pictures, which spares the climb through the
  // parents.
  return folder <= 0 || mfFolderWithin(lib, folder, lib->pictureFolder[static_cast<size_t>(picture)]);
}

}  // namespace

int32_t mfLibraryFolderPictureCount(const MFPICLIBSTR* library, int32_t folder) {
  if (!library) return 0;
  if (folder < 0) folder = 0;
  return folder < static_cast<int32_t>(library->pictureCounts.size())
             ? library->pictureCounts[static_cast<size_t>(folder)]
             : 0;
}

// Turns a position within a folder, counted from 0, into an index into the library's picture
// lists. If pictures 0 and 2 lie in folder 1 and picture 1 does not, position 1 gives index 2. The
// result is -1 past the end.
int32_t mfLibraryPictureIndexAt(const MFPICLIBSTR* library, int32_t index, int32_t folder) {
  if (!library || index < 0) return -1;
  const int32_t n = static_cast<int32_t>(library->fileNames.size());
  PictureCursor& c = AtCursor();
  int32_t i = 0, position = 0;
  // Forward from the cursor when it lies at or before the position asked.
  if (c.ValidFor(library, folder) && c.position <= index) {
    i = c.picture;
    position = c.position;
  }
  for (; i < n; ++i) {
    if (!InFolder(library, folder, i)) continue;
    if (position == index) {
      c.Set(library, folder, i, position);
      return i;
    }
    ++position;
  }
  return -1;
}

int32_t mfLibraryPictureAt(const MFPICLIBSTR* library, int32_t index, int32_t folder, char16_t* folderPath,
                           char16_t* fileName) {
  // Both results are emptied first, so a failed lookup does not leave an earlier picture's names
  // behind. Each buffer given must hold GX_MAX_PATH units.
  if (folderPath) folderPath[0] = 0;
  if (fileName) fileName[0] = 0;
  const int32_t i = mfLibraryPictureIndexAt(library, index, folder);
  if (i < 0) return 0;
  if (folderPath) gxCopyString(folderPath, library->pictureFolders[static_cast<size_t>(i)].c_str(), GX_MAX_PATH);
  if (fileName) gxCopyString(fileName, library->fileNames[static_cast<size_t>(i)].c_str(), GX_MAX_PATH);
  return 1;
}

// The opposite question to mfLibraryPictureIndexAt, but its answer counts from 1: the first
// picture of the folder gives 1, and an unknown name -1. An empty name also forgets the cursor.
int32_t mfLibraryPictureIndex(const MFPICLIBSTR* library, const char16_t* fileName, int32_t folder) {
  PictureCursor& c = IndexCursor();
  if (!library || !fileName || !*fileName) {
    c.Reset();
    return -1;
  }
  const int32_t n = static_cast<int32_t>(library->fileNames.size());
  auto matches = [&](int32_t i) {
    // The range test comes first because the neighbours asked about may be -1 or one past the last
    // picture.
    return i >= 0 && i < n && InFolder(library, folder, i) &&
           SameNoCase(library->fileNames[static_cast<size_t>(i)], std::u16string_view(fileName));
  };
  if (c.ValidFor(library, folder)) {
    // The cursor's picture, then its neighbours in the folder.
    if (matches(c.picture)) return c.position + 1;
    // A neighbour in the library that is also in the folder is the neighbour there too, so the
    // position moves by exactly one. From picture 8 at position 5, a match at 7 sets position 4
    // and returns 5.
    if (c.position > 0 && matches(c.picture - 1)) {
      c.Set(library, folder, c.picture - 1, c.position - 1);
      return c.position + 1;
    }
    if (matches(c.picture + 1)) {
      c.Set(library, folder, c.picture + 1, c.position + 1);
      return c.position + 1;
    }
  }
  int32_t position = 0;
  // The full search takes the first match, so of equal names in different folders the one sorted
  // first is found, unless the cursor already stood on or beside another.
  for (int32_t i = 0; i < n; ++i) {
    if (!InFolder(library, folder, i)) continue;
    if (SameNoCase(library->fileNames[static_cast<size_t>(i)], std::u16string_view(fileName))) {
      c.Set(library, folder, i, position);
      return position + 1;
    }
    ++position;
  }
  c.Reset();
  return -1;
}

// Background names go through the same helpers as layout names, so both follow one set of rules.
// mfScanFolderPictures stores this result for each picture when the library is built.
void mfBackgroundDisplayName(const char16_t* file, char16_t* result) { mfLayoutNameTitle(file, result); }
void mfBackgroundItemName(const char16_t* file, char16_t* result) { mfLayoutNameItemText(file, result); }
void mfBackgroundKeyName(const char16_t* name, char16_t* result) { mfLayoutNameKey(name, result); }
