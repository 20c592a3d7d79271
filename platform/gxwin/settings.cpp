// The settings store: one UTF-8 file per application key in
// $XDG_CONFIG_HOME/korvaline, "[section]" and "key=value" lines, names
// matched without case and kept as first written. The store is held in
// memory and written atomically (temporary file, fsync, rename) under an
// flock, because a printing designer and other programs run beside the
// designer: a save replays this process's changes over the file as it is
// then, so keys another program wrote meanwhile survive.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "gxwin/cfglist.h"
#include "internal.h"
#include "kvos/fileio.h"
#include "gxwin/cfgreset.h"
#include "kvos/utf.h"

namespace {

struct Section {
  std::u16string name;
  std::vector<std::pair<std::u16string, std::u16string>> keys;
  // Position in keys of each key's folded name: a section of thousands of
  // keys (the catalogues keep one per stock file) is looked up by name
  // without walking it.
  std::unordered_map<std::u16string, size_t> index;
};

std::pair<std::u16string, std::u16string>* FindKey(Section& s, const std::u16string& key) {
  auto it = s.index.find(gxw::FoldName(key));
  return it == s.index.end() ? nullptr : &s.keys[it->second];
}

void AddKey(Section& s, const std::u16string& key, const std::u16string& value) {
  s.index.emplace(gxw::FoldName(key), s.keys.size());
  s.keys.emplace_back(key, value);
}

void RemoveKey(Section& s, const std::u16string& key) {
  auto it = s.index.find(gxw::FoldName(key));
  if (it == s.index.end()) return;
  s.keys.erase(s.keys.begin() + static_cast<std::ptrdiff_t>(it->second));
  s.index.clear();
  for (size_t i = 0; i < s.keys.size(); ++i) s.index.emplace(gxw::FoldName(s.keys[i].first), i);
}

struct Store {
  bool open = false;
  std::u16string appKey;
  std::string path;
  std::vector<Section> sections;
  // What this process changed since the last save: replayed over the file
  // as it is on disk at save time, so that changes other programs wrote
  // meanwhile to other keys are kept.
  struct Change {
    std::u16string section, key, value;
    bool remove;
  };
  std::vector<Change> changes;
  // Set by a reset: the run writes nothing more.
  bool frozen = false;
};

std::mutex g_mutex;
Store g_store;

std::string ConfigDir() {
  const char* x = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (x && x[0] == '/') base = x;
  else {
    const char* home = std::getenv("HOME");
    base = std::string(home ? home : ".") + "/.config";
  }
  return base + "/korvaline";
}

// '\' '[' ']' '=' and line ends are escaped everywhere, blanks and tabs at
// either edge so that they survive editors and readers that trim.
std::u16string Escape(std::u16string_view s) {
  size_t first = 0, last = s.size();
  while (first < s.size() && (s[first] == u' ' || s[first] == u'\t')) ++first;
  while (last > first && (s[last - 1] == u' ' || s[last - 1] == u'\t')) --last;
  std::u16string r;
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    bool edge = i < first || i >= last;
    switch (c) {
      case u'\\': r += u"\\\\"; break;
      case u'[': r += u"\\["; break;
      case u']': r += u"\\]"; break;
      case u'=': r += u"\\="; break;
      case u'\n': r += u"\\n"; break;
      case u'\r': r += u"\\r"; break;
      case u' ': r += edge ? u"\\s" : u" "; break;
      case u'\t': r += edge ? u"\\t" : u"\t"; break;
      default: r.push_back(c);
    }
  }
  return r;
}

std::u16string Unescape(std::u16string_view s) {
  std::u16string r;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != u'\\' || i + 1 >= s.size()) {
      r.push_back(s[i]);
      continue;
    }
    char16_t n = s[++i];
    switch (n) {
      case u'n': r.push_back(u'\n'); break;
      case u'r': r.push_back(u'\r'); break;
      case u's': r.push_back(u' '); break;
      case u't': r.push_back(u'\t'); break;
      case u'\\': case u'[': case u']': case u'=': r.push_back(n); break;
      default:  // not ours: keep as written
        r.push_back(u'\\');
        r.push_back(n);
    }
  }
  return r;
}

// Index of the first unescaped `c` in s, or npos.
size_t FindUnescaped(std::u16string_view s, char16_t c) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'\\') {
      ++i;
      continue;
    }
    if (s[i] == c) return i;
  }
  return std::u16string_view::npos;
}

Section* FindSection(std::vector<Section>& sections, const std::u16string& name, bool create) {
  for (Section& s : sections)
    if (gxw::SameName(s.name, name)) return &s;
  if (!create) return nullptr;
  sections.push_back(Section{name, {}, {}});
  return &sections.back();
}

// Sets (value) or removes (null) a key; true when something changed.
bool Apply(std::vector<Section>& sections, const std::u16string& section, const std::u16string& key,
           const std::u16string* value) {
  Section* s = FindSection(sections, section, value != nullptr);
  if (!s) return false;
  if (auto* kv = FindKey(*s, key)) {
    if (!value) {
      RemoveKey(*s, key);
      return true;
    }
    if (kv->second == *value) return false;
    kv->second = *value;
    return true;
  }
  if (!value) return false;
  AddKey(*s, key, *value);
  return true;
}

std::vector<Section> ParseFile(const std::string& bytes) {
  std::vector<Section> sections;
  std::u16string text = kvos::ToUtf16(bytes);
  Section* cur = nullptr;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find(u'\n', pos);
    if (end == std::u16string::npos) end = text.size();
    std::u16string_view line(text.data() + pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    if (line.empty()) continue;
    if (line[0] == u'[') {
      size_t close = FindUnescaped(line.substr(1), u']');
      if (close == std::u16string_view::npos) {
        cur = nullptr;  // a damaged section line: its keys belong to no other section
        continue;
      }
      cur = FindSection(sections, Unescape(line.substr(1, close)), true);
      continue;
    }
    size_t eq = FindUnescaped(line, u'=');
    if (!cur || eq == std::u16string_view::npos) continue;
    std::u16string key = Unescape(line.substr(0, eq));
    std::u16string value = Unescape(line.substr(eq + 1));
    if (auto* kv = FindKey(*cur, key)) kv->second = value;  // a later line of the same key wins
    else AddKey(*cur, key, value);
  }
  return sections;
}

std::string Serialise(const std::vector<Section>& sections) {
  std::u16string out;
  for (const Section& s : sections) {
    if (s.keys.empty()) continue;
    out += u"[" + Escape(s.name) + u"]\n";
    for (const auto& kv : s.keys) out += Escape(kv.first) + u"=" + Escape(kv.second) + u"\n";
    out += u"\n";
  }
  return kvos::ToUtf8(out);
}

// Under the lock: reads the file as it is now, replays this process's
// changes over it and replaces it atomically. The merged sections come back
// in *merged.
bool WriteMerged(const std::string& path, const std::vector<Store::Change>& changes, std::vector<Section>* merged) {
  if (!kvos::MakeParentFolders(path)) return false;
  kvos::FileLock lock(path);
  std::string old;
  // A file that cannot be read is never replaced by this process's keys
  // alone: every other key in it would be lost.
  if (!lock.held() || !kvos::ReadWholeFile(path, &old)) return false;
  *merged = ParseFile(old);
  for (const Store::Change& c : changes) Apply(*merged, c.section, c.key, c.remove ? nullptr : &c.value);
  return kvos::ReplaceFile(path, Serialise(*merged));
}

bool SaveLocked() {
  if (!g_store.open) return false;
  if (g_store.changes.empty()) return true;
  std::vector<Section> merged;
  if (!WriteMerged(g_store.path, g_store.changes, &merged)) {
    gxw::TraceLine("settings not written: " + g_store.path);
    return false;
  }
  g_store.sections = std::move(merged);
  g_store.changes.clear();
  return true;
}

// A section or key argument: a text or a string id.
std::u16string NameArg(const char16_t* nameOrId) { return gxw::TextArg(nameOrId); }

const std::u16string* FindValue(const char16_t* section, const char16_t* key) {
  if (!g_store.open || !section || !key) return nullptr;
  Section* s = FindSection(g_store.sections, NameArg(section), false);
  if (!s) return nullptr;
  auto* kv = FindKey(*s, NameArg(key));
  return kv ? &kv->second : nullptr;
}

BOOL SetValue(const char16_t* section, const char16_t* key, const std::u16string* value) {
  if (!g_store.open || g_store.frozen || !section || !key) return 0;
  std::u16string secName = NameArg(section), keyName = NameArg(key);
  if (secName.empty() || keyName.empty()) return 0;
  if (Apply(g_store.sections, secName, keyName, value))
    g_store.changes.push_back(Store::Change{secName, keyName, value ? *value : std::u16string(), value == nullptr});
  return 1;
}

}  // namespace

BOOL gxCfgOpen(const char16_t* appKey) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_store.open) SaveLocked();
  g_store = Store();
  std::u16string key = appKey ? appKey : u"";
  // The key names a file: keep it to one plain name.
  if (key.empty() || key.find_first_of(u"/\\") != std::u16string::npos || key == u"." || key == u"..") return 0;
  g_store.open = true;
  g_store.appKey = key;
  g_store.path = ConfigDir() + "/" + kvos::ToUtf8(key) + ".cfg";
  std::string bytes;
  kvos::ReadWholeFile(g_store.path, &bytes);  // an unreadable file reads as empty; a save then refuses
  g_store.sections = ParseFile(bytes);
  return 1;
}

BOOL gxCfgSave() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return SaveLocked() ? 1 : 0;
}

void gxCfgClose(BOOL save) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (save) SaveLocked();
  g_store = Store();
}

BOOL gxResetPreferences() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_store.open) return 0;
  // The keys on disk, also those other programs wrote, go with ours.
  std::string bytes;
  kvos::ReadWholeFile(g_store.path, &bytes);
  std::vector<Section> onDisk = ParseFile(bytes);
  for (const std::vector<Section>* list : {&g_store.sections, &onDisk})
    for (const Section& s : *list)
      for (const auto& kv : s.keys) g_store.changes.push_back(Store::Change{s.name, kv.first, u"", true});
  const bool saved = SaveLocked();
  g_store.sections.clear();
  g_store.frozen = true;
  gxw::TraceLine("settings reset");
  return saved ? 1 : 0;
}

BOOL gxCfgParseText(const char* bytes, uint32_t size, std::string* rewritten) {
  if (!bytes && size) return 0;
  try {
    const std::vector<Section> sections = ParseFile(std::string(bytes ? bytes : "", size));
    if (rewritten) *rewritten = Serialise(sections);
    return 1;
  } catch (...) {
    return 0;  // no memory for the sections or the text
  }
}

// Copied under the lock: the store's own text is replaced when a store is
// opened or closed, so no pointer into it is handed out.
int32_t gxCfgFilePath(char* buffer, int32_t size) {
  if (buffer && size > 0) buffer[0] = 0;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_store.open || !buffer || size <= 0) return 0;
  if (g_store.path.size() >= static_cast<size_t>(size)) return 0;
  std::memcpy(buffer, g_store.path.c_str(), g_store.path.size() + 1);
  return static_cast<int32_t>(g_store.path.size());
}

int32_t gxEnumCfgSection(const char16_t* section, GXCFGENUMPROC step, intptr_t user) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_store.open || !section || !step) return 0;
  Section* s = FindSection(g_store.sections, NameArg(section), false);
  if (!s) return 0;
  int32_t handed = 0;
  for (const auto& kv : s->keys) {
    ++handed;
    if (!step(kv.first.c_str(), kv.second.c_str(), user)) break;
  }
  return handed;
}

int32_t gxGetCfgInt(const char16_t* section, const char16_t* key, int32_t defValue) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const std::u16string* v = FindValue(section, key);
  if (!v) return defValue;
  std::string s = kvos::ToUtf8(*v);
  const char* p = s.c_str();
  while (*p == ' ' || *p == '\t') ++p;
  char* end = nullptr;
  errno = 0;
  long long n = std::strtoll(p, &end, 10);
  if (end == p || errno == ERANGE) return defValue;
  if (n > INT32_MAX) return INT32_MAX;
  if (n < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(n);
}

int32_t gxGetCfgString(const char16_t* section, const char16_t* key, const char16_t* defValue, char16_t* buffer,
                       int32_t size) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const std::u16string* v = FindValue(section, key);
  std::u16string text = v ? *v : (defValue ? std::u16string(defValue) : std::u16string());
  return gxw::CopyOut(text, buffer, size);
}

BOOL gxWriteCfgInt(const char16_t* section, const char16_t* key, int32_t value) {
  std::u16string text = kvos::ToUtf16(std::to_string(value));
  std::lock_guard<std::mutex> lock(g_mutex);
  return SetValue(section, key, &text);
}

BOOL gxWriteCfgString(const char16_t* section, const char16_t* key, const char16_t* text) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!text) return SetValue(section, key, nullptr);
  std::u16string value(text);
  return SetValue(section, key, &value);
}

BOOL gxWriteCfgList(const char16_t* section, int32_t count,
                    const char16_t* (*itemText)(int32_t index, const void* data), const void* data) {
  if (!section || count < 0 || !itemText) return 0;
  const int32_t before = gxGetCfgInt(section, u"Count", 0);
  if (!gxWriteCfgInt(section, u"Count", count)) return 0;
  for (int32_t i = 0; i < count; ++i) {
    const std::u16string key = kvos::ToUtf16(std::to_string(i + 1));
    const char16_t* text = itemText(i, data);
    if (!gxWriteCfgString(section, key.c_str(), text ? text : u"")) return 0;
  }
  for (int32_t i = count; i < before; ++i) {
    const std::u16string key = kvos::ToUtf16(std::to_string(i + 1));
    gxWriteCfgString(section, key.c_str(), nullptr);
  }
  return 1;
}
