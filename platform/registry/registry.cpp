// The file-backed registry store.
//
// Each hive is one UTF-8 text file:
//   KVREG1
//   [Software\Maker\Program]
//   @=1:480069000000
//   Count=4:07000000
// A key line names a key by its full path; the value lines behind it are
// "name=type:hex bytes", "@" being the default value. In names, '%', '@',
// '=', '[', ']', '\', DEL and control characters are written as %XX. Readers take the
// file as it is (writers replace it whole by rename); writers hold an flock
// on "<file>.lock" from reading the hive to renaming the new file.
#include "win32/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unicode/uchar.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "kvos/fileio.h"
#include "kvos/utf.h"

struct GXREGKEY {
  int hive;
  std::vector<std::u16string> path;  // components as stored
};

namespace {

enum Hive { kClasses = 0, kUser = 1, kMachine = 2, kHiveCount = 3 };

std::u16string Fold(std::u16string_view s) {
  std::u16string f(s);
  for (auto& c : f) {
    if (c < 0x80) {
      if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
    } else if (c < 0xD800 || c > 0xDFFF) {
      const UChar32 u = u_toupper(c);
      if (u <= 0xFFFF) c = char16_t(u);
    }
  }
  return f;
}

struct Value {
  std::u16string name;
  uint32_t type = REG_NONE;
  std::string data;
};

// Limits of a key path, so that no file (written by us or not) builds a
// tree the writer and the destructor cannot walk, or a file that grows with
// the square of the depth.
constexpr size_t kMaxKeyDepth = 512;     // components below the root
constexpr size_t kMaxKeyPathUnits = 16383;  // the whole path, separators included

struct Key {
  std::u16string name;
  std::map<std::u16string, Value> values;                 // by folded name
  std::map<std::u16string, std::unique_ptr<Key>> children;  // by folded name

  Key() = default;
  Key(Key&&) = default;
  Key& operator=(Key&& other) noexcept {
    Key old(std::move(*this));
    name = std::move(other.name);
    values = std::move(other.values);
    children = std::move(other.children);
    return *this;
  }
  // Frees the subtree without recursion: children are moved to a work list
  // before their parent goes.
  ~Key() {
    std::vector<std::unique_ptr<Key>> work;
    for (auto& [f, c] : children) work.push_back(std::move(c));
    children.clear();
    while (!work.empty()) {
      std::unique_ptr<Key> k = std::move(work.back());
      work.pop_back();
      for (auto& [f, c] : k->children) work.push_back(std::move(c));
      k->children.clear();
    }
  }
};

bool PathWithinLimits(const std::vector<std::u16string>& path) {
  if (path.size() > kMaxKeyDepth) return false;
  size_t units = 0;
  for (const auto& c : path) units += c.size() + 1;
  return units <= kMaxKeyPathUnits + 1;
}

struct FileId {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  int64_t mtimeNs = 0;
  off_t size = 0;
  bool operator==(const FileId&) const = default;
};

struct HiveCache {
  std::string file;
  FileId id;
  bool loaded = false;
  bool unreadable = false;  // the file is there but could not be read whole
  Key root;
};

std::mutex g_mutex;
HiveCache g_hives[kHiveCount];

std::string HiveFile(int hive) {
  if (hive == kUser) {
    std::string dir;
    // A relative XDG_CONFIG_HOME is ignored, as the settings store does.
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && x[0] == '/')
      dir = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
      dir = std::string(h) + "/.config";
    else
      return {};
    return dir + "/korvaline/user.reg";
  }
  const char* root = std::getenv("KV_SYSTEM_REGISTRY_DIR");
  if (!root || !*root) return {};
  return std::string(root) + (hive == kMachine ? "/machine.reg" : "/classes.reg");
}

FileId Identify(const std::string& file) {
  FileId id;
  struct stat st;
  if (::stat(file.c_str(), &st) != 0) return id;
  id.exists = true;
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  id.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  id.size = st.st_size;
  return id;
}

// ---- text form ----

std::string Escape(std::u16string_view s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : kvos::ToUtf8(s)) {
    if (b < 0x20 || b == 0x7F || b == '%' || b == '@' || b == '=' || b == '[' || b == ']' ||
        b == '\\') {
      out += '%';
      out += hex[b >> 4];
      out += hex[b & 15];
    } else {
      out += char(b);
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool Unescape(std::string_view s, std::u16string* out) {
  std::string bytes;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      bytes += s[i];
      continue;
    }
    if (i + 2 >= s.size()) return false;
    const int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
    if (hi < 0 || lo < 0) return false;
    bytes += char(hi * 16 + lo);
    i += 2;
  }
  *out = kvos::ToUtf16(bytes);
  return true;
}

Key* Child(Key* k, std::u16string_view name, bool create) {
  const std::u16string f = Fold(name);
  auto it = k->children.find(f);
  if (it != k->children.end()) return it->second.get();
  if (!create) return nullptr;
  auto child = std::make_unique<Key>();
  child->name = std::u16string(name);
  Key* p = child.get();
  k->children.emplace(f, std::move(child));
  return p;
}

Key* Find(Key* root, const std::vector<std::u16string>& path, bool create) {
  Key* k = root;
  for (const auto& c : path) {
    k = Child(k, c, create);
    if (!k) return nullptr;
  }
  return k;
}

std::vector<std::u16string> SplitPath(std::u16string_view s) {
  std::vector<std::u16string> out;
  size_t i = 0;
  while (i <= s.size()) {
    size_t j = s.find(u'\\', i);
    if (j == std::u16string_view::npos) j = s.size();
    if (j > i) out.emplace_back(s.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

void Parse(const std::string& text, Key* root) {
  Key* cur = root;
  size_t pos = 0;
  bool first = true;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (first) {
      first = false;
      if (line == "KVREG1") continue;
    }
    if (line.empty()) continue;
    if (line.front() == '[' && line.back() == ']') {
      std::vector<std::u16string> path;
      bool ok = true;
      std::string_view body = line.substr(1, line.size() - 2);
      size_t i = 0;
      while (i <= body.size() && !body.empty()) {
        size_t j = body.find('\\', i);
        if (j == std::string_view::npos) j = body.size();
        std::u16string comp;
        if (!Unescape(body.substr(i, j - i), &comp)) ok = false;
        if (!comp.empty()) path.push_back(comp);
        i = j + 1;
      }
      cur = ok && PathWithinLimits(path) ? Find(root, path, true) : nullptr;
      continue;
    }
    if (!cur) continue;
    const size_t eq = line.find('=');
    const size_t colon = eq == std::string_view::npos ? eq : line.find(':', eq);
    if (colon == std::string_view::npos) continue;
    Value v;
    std::string_view name = line.substr(0, eq);
    if (name != "@" && !Unescape(name, &v.name)) continue;
    if (name != "@" && v.name.empty()) continue;
    v.type = uint32_t(std::strtoul(std::string(line.substr(eq + 1, colon - eq - 1)).c_str(),
                                   nullptr, 10));
    std::string_view hex = line.substr(colon + 1);
    if (hex.size() % 2) continue;
    bool ok = true;
    for (size_t i = 0; i < hex.size(); i += 2) {
      const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
      if (hi < 0 || lo < 0) ok = false;
      v.data += char(hi * 16 + lo);
    }
    if (!ok) continue;
    cur->values[Fold(v.name)] = std::move(v);
  }
}

// Writes the tree depth first without recursion. A key line is written for
// a key with values and for an empty leaf; a key that only has children is
// implied by their lines, so the file grows with the paths it holds, not
// with every prefix of them.
void Write(const Key& root, std::string* out) {
  static const char* hex = "0123456789ABCDEF";
  struct Item {
    const Key* key;
    std::string path;
  };
  std::vector<Item> work;
  work.push_back({&root, std::string()});
  while (!work.empty()) {
    Item item = std::move(work.back());
    work.pop_back();
    const Key& k = *item.key;
    if (!k.values.empty() || (!item.path.empty() && k.children.empty())) {
      *out += '[';
      *out += item.path;
      *out += "]\n";
    }
    for (const auto& [f, v] : k.values) {
      *out += v.name.empty() ? std::string("@") : Escape(v.name);
      *out += '=';
      *out += std::to_string(v.type);
      *out += ':';
      for (unsigned char b : v.data) {
        *out += hex[b >> 4];
        *out += hex[b & 15];
      }
      *out += '\n';
    }
    // Pushed in reverse so that children come out in name order.
    for (auto it = k.children.rbegin(); it != k.children.rend(); ++it) {
      const Key& c = *it->second;
      work.push_back({&c, item.path.empty() ? Escape(c.name) : item.path + "\\" + Escape(c.name)});
    }
  }
}

// Loads the hive unless the cached copy is still the file's.
HiveCache* Load(int hive) {
  HiveCache& h = g_hives[hive];
  const std::string file = HiveFile(hive);
  const FileId id = file.empty() ? FileId{} : Identify(file);
  if (h.loaded && h.file == file && h.id == id) return &h;
  h.root = Key{};
  h.file = file;
  h.id = id;
  h.loaded = true;
  h.unreadable = false;
  std::string text;
  if (id.exists) {
    if (kvos::ReadWholeFile(file, &text)) Parse(text, &h.root);
    else h.unreadable = true;
  }
  return &h;
}

// A write to a hive: reads the newest file under the lock, lets `change`
// edit it and, when it reports a change, replaces the file atomically.
template <typename F>
LONG Modify(int hive, F change) {
  const std::string file = HiveFile(hive);
  if (file.empty()) return ERROR_ACCESS_DENIED;
  if (!kvos::MakeParentFolders(file)) return ERROR_ACCESS_DENIED;
  kvos::FileLock lock(file);
  if (!lock.held()) return ERROR_ACCESS_DENIED;
  HiveCache* h = Load(hive);
  bool changed = false;
  // A hive that could not be read is never replaced by the little this
  // process would write into it.
  LONG rc = h->unreadable ? LONG(ERROR_ACCESS_DENIED) : change(&h->root, &changed);
  if (rc == ERROR_SUCCESS && changed) {
    std::string text = "KVREG1\n";
    Write(h->root, &text);
    if (!kvos::ReplaceFile(file, text)) {
      h->loaded = false;  // the file was not replaced: drop the edited copy
      rc = ERROR_ACCESS_DENIED;
    } else {
      h->id = Identify(file);
    }
  }
  return rc;
}

// Resolves a handle: root keys are fixed values, others our records. The
// components of `subKey`, if given, are appended to the path.
bool Resolve(HKEY key, int* hive, std::vector<std::u16string>* path, const WCHAR* subKey = nullptr) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(key);
  if (v >= 0x80000000u && v <= 0x80000002u) {
    *hive = int(v - 0x80000000u);
    path->clear();
  } else {
    if (!key) return false;
    *hive = key->hive;
    *path = key->path;
  }
  if (subKey)
    for (auto& c : SplitPath(subKey)) path->push_back(std::move(c));
  return true;
}

// A new handle for a key found or made: ERROR_SUCCESS, or
// ERROR_ACCESS_DENIED when there is no memory for it.
LONG HandOut(int hive, std::vector<std::u16string>&& path, PHKEY result) {
  auto* h = new (std::nothrow) GXREGKEY{hive, std::move(path)};
  if (!h) return ERROR_ACCESS_DENIED;
  *result = h;
  return ERROR_SUCCESS;
}

std::u16string ValueName(const WCHAR* name) { return name ? std::u16string(name) : std::u16string(); }

}  // namespace

LONG RegOpenKeyExW(HKEY hKey, const WCHAR* subKey, DWORD, REGSAM, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  int hive;
  std::vector<std::u16string> path;
  if (!Resolve(hKey, &hive, &path, subKey)) return ERROR_INVALID_HANDLE;
  std::lock_guard<std::mutex> lock(g_mutex);
  Key* k = Find(&Load(hive)->root, path, false);
  if (!k) return ERROR_FILE_NOT_FOUND;
  return HandOut(hive, std::move(path), result);
}

LONG RegCreateKeyExW(HKEY hKey, const WCHAR* subKey, DWORD, WCHAR*, DWORD, REGSAM, const void*,
                     PHKEY result, DWORD* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  int hive;
  std::vector<std::u16string> path;
  if (!Resolve(hKey, &hive, &path, subKey)) return ERROR_INVALID_HANDLE;
  if (!PathWithinLimits(path)) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> lock(g_mutex);
  bool created = false;
  LONG rc = ERROR_SUCCESS;
  if (!Find(&Load(hive)->root, path, false)) {
    rc = Modify(hive, [&](Key* root, bool* changed) {
      if (!Find(root, path, false)) {
        Find(root, path, true);
        *changed = created = true;
      }
      return LONG(ERROR_SUCCESS);
    });
  }
  if (rc != ERROR_SUCCESS) return rc;
  rc = HandOut(hive, std::move(path), result);
  if (rc == ERROR_SUCCESS && disposition)
    *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return rc;
}

LONG RegQueryValueExW(HKEY hKey, const WCHAR* name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
  int hive;
  std::vector<std::u16string> path;
  if (!Resolve(hKey, &hive, &path)) return ERROR_INVALID_HANDLE;
  if (data && !size) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> lock(g_mutex);
  Key* k = Find(&Load(hive)->root, path, false);
  if (!k) return ERROR_FILE_NOT_FOUND;
  auto it = k->values.find(Fold(ValueName(name)));
  if (it == k->values.end()) return ERROR_FILE_NOT_FOUND;
  const Value& v = it->second;
  if (type) *type = v.type;
  const DWORD need = DWORD(v.data.size());
  if (data) {
    if (*size < need) {
      *size = need;
      return ERROR_MORE_DATA;
    }
    std::memcpy(data, v.data.data(), need);
  }
  if (size) *size = need;
  return ERROR_SUCCESS;
}

LONG RegSetValueExW(HKEY hKey, const WCHAR* name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  int hive;
  std::vector<std::u16string> path;
  if (!Resolve(hKey, &hive, &path)) return ERROR_INVALID_HANDLE;
  if (!data && size) return ERROR_INVALID_PARAMETER;
  Value v;
  v.name = ValueName(name);
  v.type = type;
  if (size) v.data.assign(reinterpret_cast<const char*>(data), size);
  std::lock_guard<std::mutex> lock(g_mutex);
  return Modify(hive, [&](Key* root, bool* changed) {
    Key* k = Find(root, path, false);
    if (!k) return LONG(ERROR_FILE_NOT_FOUND);
    k->values[Fold(v.name)] = v;
    *changed = true;
    return LONG(ERROR_SUCCESS);
  });
}

LONG RegDeleteValueW(HKEY hKey, const WCHAR* name) {
  int hive;
  std::vector<std::u16string> path;
  if (!Resolve(hKey, &hive, &path)) return ERROR_INVALID_HANDLE;
  std::lock_guard<std::mutex> lock(g_mutex);
  return Modify(hive, [&](Key* root, bool* changed) {
    Key* k = Find(root, path, false);
    if (!k || !k->values.erase(Fold(ValueName(name)))) return LONG(ERROR_FILE_NOT_FOUND);
    *changed = true;
    return LONG(ERROR_SUCCESS);
  });
}

LONG RegParseHiveText(const char* text, size_t size, std::string* rewritten) {
  if (!text && size) return ERROR_INVALID_PARAMETER;
  try {
    Key root;
    Parse(std::string(text ? text : "", size), &root);
    if (rewritten) {
      *rewritten = "KVREG1\n";
      Write(root, rewritten);
    }
    return ERROR_SUCCESS;
  } catch (...) {
    return ERROR_ACCESS_DENIED;  // no memory for the tree or the text
  }
}

LONG RegCloseKey(HKEY hKey) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(hKey);
  if (v >= 0x80000000u && v <= 0x80000002u) return ERROR_SUCCESS;
  if (!hKey) return ERROR_INVALID_HANDLE;
  delete hKey;
  return ERROR_SUCCESS;
}
