// Finding the installed designer: install records and variant keys kept as
// INI files under the user's data folder, searched as the members need.
//
//   <data>/korvaline/bcinstall/<name>.ini   one record each, section [Install]
//   <data>/korvaline/install.ini            [Install] Number=n, [Install1]...
//   <data>/korvaline/KVCDX/<code>.ini       a variant key: [Key] Path=,
//                                            Priority=; per version x.y a
//                                            section [Version\x.y]
//
// Program paths name the program itself (no ".EXE" is added on this system).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>

#include "kvcd4control/control.h"
#include "kvcd4control/ini.h"
#include "kvos/fileio.h"
#include "kvos/utf.h"

// Keeps and searches the install records that name the designer. kvcRegister writes a record as an
// INI file under kvcDataFolder and kvcUnregister removes it; FinderREG later picks it up by its
// .ini ending. Both finders are used alike: Next moves to a record and says whether there is one,
// GetString and GetInt read from it, and Reset goes back to the start. Ini parses the files for
// both, and a missing file or folder gives no records. A relative or empty XDG_DATA_HOME is passed
// over for HOME, and without an absolute HOME the folder lies under the current one.
std::string kvcDataFolder() {
  const char* x = std::getenv("XDG_DATA_HOME");
  std::string base;
  if (x && x[0] == '/') {
    base = x;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home && home[0] == '/' ? home : ".") + "/.local/share";
  }
  return base + "/korvaline";
}

namespace kvc {

namespace {

std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return s.substr(a, b - a);
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

}  // namespace

// Sections and keys are stored in lower case, which is why Get lowers what it is asked for. The
// old content goes first, so a failed load leaves the object empty. Keys ahead of any section
// header go under the empty name, and a semicolon starts a comment only at the head of a line.
bool Ini::Load(const std::string& path) {
  sections_.clear();
  order_.clear();
  std::string bytes;
  // Install lists and key files are small; anything larger is no such file.
  if (!kvos::ReadFileCapped(path, 1 << 20, &bytes)) return false;
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  std::string section;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    const std::string line = Trim(bytes.substr(at, end - at));
    at = end + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      const size_t close = line.find(']');
      section = Lower(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
      // A section named again adds to the first one: it is listed once.
      if (!sections_.count(section)) {
        // Makes the section exist even if no key follows, so that HasSection finds it.
        sections_[section];
        order_.push_back(section);
      }
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = Lower(Trim(line.substr(0, eq)));
    auto& keys = sections_[section];
    // The first of two equal keys wins, also when the second stands in a later section of the same
    // name.
    if (!keys.count(key)) keys[key] = Trim(line.substr(eq + 1));
  }
  return true;
}

bool Ini::Get(const std::string& section, const std::string& key, std::string* value) const {
  auto s = sections_.find(Lower(section));
  if (s == sections_.end()) return false;
  auto k = s->second.find(Lower(key));
  if (k == s->second.end()) return false;
  *value = k->second;
  return true;
}

std::string Ini::GetString(const std::string& section, const std::string& key, const std::string& def) const {
  std::string v;
  return Get(section, key, &v) ? v : def;
}

int32_t Ini::GetInt(const std::string& section, const std::string& key, int32_t def) const {
  std::string v;
  // def serves only when the key is missing; a value without digits gives 0.
  if (!Get(section, key, &v)) return def;
  return ParseDecimal(v);
}

bool Ini::HasSection(const std::string& section) const { return sections_.count(Lower(section)) != 0; }

int32_t ParseDecimal(const std::string& text) {
  // As the C library reads a number: blanks, a sign, digits; 0 without any.
  const char* p = text.c_str();
  while (*p == ' ' || *p == '\t') ++p;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(p, &end, 10);
  if (end == p) return 0;
  // strtoll stops at its own limits and the clamp at those of 32 bits, so 9999999999 gives
  // 2147483647 and not a wrapped number.
  return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

bool StartsNoCase(const std::u16string& s, const char* prefix) {
  const size_t n = std::strlen(prefix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char16_t c = s[i];
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    char p = prefix[i];
    if (p >= 'a' && p <= 'z') p = static_cast<char>(p - 32);
    if (c != static_cast<unsigned char>(p)) return false;
  }
  return true;
}

}  // namespace kvc

namespace {

// bcinstall/*.ini, one record per file in name order.
class FinderREG : public CInstallFinder {
 public:
  // The file names are listed once here, while each record is read when Next reaches it. readdir
  // promises no order, hence the sort.
  FinderREG() {
    const std::string dir = kvcDataFolder() + "/bcinstall";
    if (DIR* d = ::opendir(dir.c_str())) {
      while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".ini") == 0) files_.push_back(dir + "/" + name);
      }
      ::closedir(d);
    }
    std::sort(files_.begin(), files_.end());
  }
  void Reset() override { index_ = -1; }
  bool Next() override {
    // A file that can't be loaded is skipped. index_ starts at -1 so that the first step lands on
    // 0, and GetString takes a negative index to mean no record yet.
    while (++index_ < static_cast<int32_t>(files_.size())) {
      if (current_.Load(files_[static_cast<size_t>(index_)])) return true;
    }
    return false;
  }
  bool GetString(const char* name, const std::u16string& def, std::u16string* out) override {
    *out = def;
    std::string v;
    if (index_ < 0 || !current_.Get("Install", name, &v)) return false;
    *out = kvos::ToUtf16(v).substr(0, 255);
    return true;
  }
  // The default goes through text and back, so a present value without digits gives 0, not def.
  int32_t GetInt(const char* name, int32_t def) override {
    std::u16string v;
    GetString(name, kvos::ToUtf16(std::to_string(def)), &v);
    return kvc::ParseDecimal(kvos::ToUtf8(v));
  }

 private:
  std::vector<std::string> files_;
  int32_t index_ = -1;
  kvc::Ini current_;
};

// install.ini: sections Install1..Install<Number> whose Name begins with KVCD.
class FinderINI : public CInstallFinder {
 public:
  FinderINI() {
    ini_.Load(kvcDataFolder() + "/install.ini");
    count_ = ini_.GetInt("Install", "Number", 0);
  }
  void Reset() override { index_ = 0; }
  bool Next() override {
    while (index_ < count_) {
      // Sections are numbered from 1, so the step comes before the name is built: with Number=2,
      // Install1 and Install2 are tried. A section without a Name reads as "none" and is passed
      // over.
      ++index_;
      section_ = "Install" + std::to_string(index_);
      if (kvc::StartsNoCase(kvos::ToUtf16(ini_.GetString(section_, "Name", "none")), "KVCD")) return true;
    }
    return false;
  }
  // Unlike FinderREG this returns true even when the key is missing, with def in out.
  bool GetString(const char* name, const std::u16string& def, std::u16string* out) override {
    *out = kvos::ToUtf16(ini_.GetString(section_, name, kvos::ToUtf8(def))).substr(0, 511);
    return true;
  }
  int32_t GetInt(const char* name, int32_t def) override { return ini_.GetInt(section_, name, def); }

 private:
  kvc::Ini ini_;
  int32_t count_ = 0, index_ = 0;
  std::string section_;
};

}  // namespace

std::unique_ptr<CInstallFinder> NewInstallFinderREG() { return std::make_unique<FinderREG>(); }
std::unique_ptr<CInstallFinder> NewInstallFinderINI() { return std::make_unique<FinderINI>(); }

// Writes the fixed file kvl.ini, so registering again replaces the earlier record. The path stored
// is the one realpath resolves, absolute and without links, so it doesn't depend on the current
// folder of whoever reads it. error may be null.
bool kvcRegister(const std::string& program, const std::string& uid, int32_t priority, std::string* error) {
  char full[PATH_MAX];
  if (!::realpath(program.c_str(), full)) {
    if (error) *error = program + ": no such program";
    return false;
  }
  struct stat st;
  if (::stat(full, &st) != 0 || !S_ISREG(st.st_mode) || !(st.st_mode & 0111)) {
    if (error) *error = std::string(full) + ": not a program";
    return false;
  }
  const std::string dir = kvcDataFolder() + "/bcinstall";
  if (!kvos::MakeFolders(dir)) {
    if (error) *error = dir + ": cannot make the folder";
    return false;
  }
  // A line break would let the id add lines of its own to the record, such as another key or
  // section.
  for (char c : uid)
    if (c == '\n' || c == '\r') {
      if (error) *error = "the install id holds a line break";
      return false;
    }
  // The product line the search asks for first (6.0 and later): this
  // designer reads request files and both exchange forms.
  std::string text = "[Install]\nName=KVCD Korvaline\nLanguage=\nVersion=6." +
                     std::to_string(KV_VERSION_MINOR) + "." + std::to_string(KV_VERSION_BUILD) +
                     "\nCfg=" + full + "\nuid=" + uid + "\nPriority=" + std::to_string(priority) + "\n";
  if (std::string(full).find('\n') != std::string::npos ||
      !kvos::ReplaceFile(dir + "/kvl.ini", text, kvos::ReplaceMode::Private)) {
    if (error) *error = dir + "/kvl.ini: cannot write the install record";
    return false;
  }
  return true;
}

bool kvcUnregister() {
  const std::string path = kvcDataFolder() + "/bcinstall/kvl.ini";
  // Having no record to remove counts as success, so this can be called twice.
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}
