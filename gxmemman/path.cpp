// Paths and file names: taking paths apart and joining them, normalising and
// comparing, temporary files, legal names, file-type filters and the shell
// services (display names, shortcuts as symbolic links).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <dirent.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "gxmemman/path.h"
#include "gxmemman/temppath.h"
#include "kvos/utf.h"
#include "path_internal.h"

using gxpath::IsSep;
using gxpath::Put;
using gxpath::Str;

namespace {

const size_t kMaxLen = GX_MAX_PATH - 1;  // 260 characters

void PutOrEmpty(GXSTR out, const std::u16string& s) {
  if (!out) return;
  if (!Put(out, s)) out[0] = 0;
}

// Index just after the last separator (0 when there is none).
size_t NameStart(const std::u16string& p) {
  for (size_t i = p.size(); i > 0; --i) {
    if (IsSep(p[i - 1])) return i;
  }
  return 0;
}

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

struct Split {
  std::u16string dir, name, ext;
};

// The runtime's splitter: directory with its trailing separator, base name,
// extension from the last dot of the name.
Split SplitPath(const std::u16string& p) {
  Split s;
  size_t ns = NameStart(p);
  s.dir = p.substr(0, ns);
  std::u16string rest = p.substr(ns);
  size_t dot = rest.rfind(u'.');
  if (dot == std::u16string::npos) {
    s.name = rest;
  } else {
    s.name = rest.substr(0, dot);
    s.ext = rest.substr(dot);
  }
  return s;
}

// Position of the extension's dot: only the last five characters are
// looked at, and the search stops at a separator.
size_t ExtDot(const std::u16string& n) {
  size_t stop = n.size() > 5 ? n.size() - 5 : 0;
  for (size_t i = n.size(); i > stop; --i) {
    char16_t c = n[i - 1];
    if (IsSep(c)) break;
    if (c == u'.') return i - 1;
  }
  return std::u16string::npos;
}

// Temporary-name state: the counter and the remembered files. Files still
// remembered when the library is unloaded are deleted then.
std::atomic<uint32_t> g_tempCounter{0};

struct TempFiles {
  std::mutex mutex;
  std::vector<std::string> files;
  ~TempFiles() {
    for (const auto& f : files) unlink(f.c_str());
  }
};
TempFiles g_temp;

// Temporary files in the private folder are listed, as they are made, in a
// list file of their process (".bcdtemps-XXXXXX" there), which the process
// holds under an exclusive lock while it runs. A run that was killed leaves
// its list unlocked: the first temporary file of a later run removes the
// files such lists name, then the lists. A running process's files are
// never touched, also when a writer has replaced one by another file of the
// same name.
constexpr char kOwnerListPrefix[] = ".bcdtemps-";
// A list longer than this is not read (no run makes that many files).
constexpr off_t kOwnerListLimit = 4 << 20;

struct TempOwner {
  std::mutex mutex;
  bool swept = false;
  int fd = -1;  // this process's list, locked
  std::string path;
};
TempOwner g_owner;

// Whether a name is one gxGetTempFileNameEx makes: "bcd", hexadecimal
// digits, ".tmp".
bool IsTempFileName(std::string_view name) {
  if (name.size() < 8 || name.size() > 40 || name.substr(0, 3) != "bcd" || name.substr(name.size() - 4) != ".tmp")
    return false;
  for (char c : name.substr(3, name.size() - 7))
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

// The list of this process in the folder, made and locked at its first use
// and made again when it has gone (a folder cleared under a running
// process); -1 when it cannot be had.
int OwnerList(const std::string& dir) {
  if (g_owner.fd >= 0) {
    struct stat held {}, named {};
    if (fstat(g_owner.fd, &held) == 0 && lstat(g_owner.path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
        held.st_dev == named.st_dev)
      return g_owner.fd;
    close(g_owner.fd);
    g_owner.fd = -1;
  }
  for (int attempt = 0; attempt < 4; ++attempt) {
    std::string name = dir + "/" + kOwnerListPrefix + "XXXXXX";
    const int fd = mkostemp(name.data(), O_CLOEXEC | O_APPEND);
    if (fd < 0) return -1;
    // Another run's sweep may take the list between its making and its
    // lock: it is then gone, and another is made.
    struct stat held {}, named {};
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 && lstat(name.c_str(), &named) == 0 &&
        held.st_ino == named.st_ino && held.st_dev == named.st_dev) {
      g_owner.fd = fd;
      g_owner.path = name;
      return fd;
    }
    close(fd);
  }
  return -1;
}

// Notes a temporary file of the private folder in this process's list.
void ListTempFile(const std::string& dir, const std::string& name) {
  std::lock_guard<std::mutex> g(g_owner.mutex);
  const int fd = OwnerList(dir);
  if (fd < 0) return;
  const std::string line = name + "\n";
  // One write: a list is read whole lines at a time, and a line cut by a
  // full disk names no file.
  if (write(fd, line.data(), line.size()) < 0) return;
}

// Removes the files a list of a process that has ended names, then the
// list; the files removed.
int32_t RemoveListedFiles(const std::string& dir, const std::string& list) {
  const int fd = open(list.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 0;
  int32_t removed = 0;
  struct stat held {}, named {};
  // A list that its process holds, that is no regular file or that is
  // larger than any run makes is left alone.
  if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
      held.st_size <= kOwnerListLimit) {
    std::string text(static_cast<size_t>(held.st_size), '\0');
    size_t got = 0;
    while (got < text.size()) {
      const ssize_t n = read(fd, text.data() + got, text.size() - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    text.resize(got);
    // Whole lines only, each a temporary file's name in this folder (never
    // a path): the entry is removed, never what a link points to.
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
      const std::string name = text.substr(at, end - at);
      struct stat st {};
      const std::string path = dir + "/" + name;
      if (IsTempFileName(name) && lstat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) &&
          unlink(path.c_str()) == 0)
        ++removed;
    }
    if (lstat(list.c_str(), &named) == 0 && held.st_ino == named.st_ino && held.st_dev == named.st_dev)
      unlink(list.c_str());
  }
  close(fd);
  return removed;
}

}  // namespace

namespace gxpath {

int32_t RemoveStaleTempFiles(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (!d) return 0;
  std::vector<std::string> lists;
  while (const dirent* e = readdir(d))
    if (std::string_view(e->d_name).substr(0, sizeof kOwnerListPrefix - 1) == kOwnerListPrefix)
      lists.push_back(dir + "/" + e->d_name);
  closedir(d);
  int32_t removed = 0;
  for (const std::string& list : lists) {
    if (list == g_owner.path) continue;
    removed += RemoveListedFiles(dir, list);
  }
  return removed;
}

void ForgetTempOwner() {
  std::lock_guard<std::mutex> g(g_owner.mutex);
  if (g_owner.fd >= 0) close(g_owner.fd);
  g_owner.fd = -1;
  g_owner.path.clear();
  g_owner.swept = false;
}

}  // namespace gxpath

namespace {

uint32_t TickCount() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                               static_cast<uint64_t>(ts.tv_nsec / 1000000));
}

std::vector<std::string> DataDirs() {
  std::vector<std::string> dirs;
  const char* home = std::getenv("XDG_DATA_HOME");
  if (home && *home) {
    dirs.push_back(home);
  } else if (const char* h = std::getenv("HOME")) {
    dirs.push_back(std::string(h) + "/.local/share");
  }
  const char* sys = std::getenv("XDG_DATA_DIRS");
  std::string list = (sys && *sys) ? sys : "/usr/local/share:/usr/share";
  std::istringstream ls(list);
  std::string d;
  while (std::getline(ls, d, ':')) {
    if (!d.empty()) dirs.push_back(d);
  }
  return dirs;
}

}  // namespace

int32_t gxSplitFile(GXCSTR path, GXSTR drive, GXSTR dir, GXSTR name, GXSTR ext) {
  Split s = SplitPath(Str(path));
  if (drive) drive[0] = 0;
  if (s.dir.size() > kMaxLen || s.name.size() > kMaxLen || s.ext.size() > kMaxLen) {
    if (dir) dir[0] = 0;
    if (name) name[0] = 0;
    if (ext) ext[0] = 0;
    return 0;
  }
  if (dir) Put(dir, s.dir);
  if (name) Put(name, s.name);
  if (ext) Put(ext, s.ext);
  int32_t flags = 0;
  if (!s.dir.empty()) flags |= GX_SPLIT_DIR;
  if (!s.name.empty()) flags |= GX_SPLIT_NAME;
  if (!s.ext.empty()) flags |= GX_SPLIT_EXT;
  if (gxpath::HasWild(s.name) || gxpath::HasWild(s.ext)) flags |= GX_SPLIT_WILD;
  return flags;
}

void gxGetFileName(GXCSTR path, GXSTR out) {
  std::u16string p = Str(path);
  PutOrEmpty(out, p.substr(NameStart(p)));
}

void gxGetFolderName(GXCSTR path, GXSTR out) {
  std::u16string p = Str(path);
  if (!p.empty() && IsSep(p.back())) p.pop_back();
  PutOrEmpty(out, p.substr(NameStart(p)));
}

void gxGetPathName(GXCSTR path, GXSTR out) {
  std::u16string p = Str(path);
  PutOrEmpty(out, p.substr(0, NameStart(p)));
}

// "/a" gives "/" (the twin of C:\a giving C:\); "/" itself has no parent.
BOOL gxGetParentPath(GXCSTR path, GXSTR out) {
  std::u16string p = Str(path);
  std::u16string q = p;
  if (!q.empty() && IsSep(q.back())) q.pop_back();
  std::u16string parent = q.substr(0, NameStart(q));
  if (!parent.empty() && parent.size() <= kMaxLen) {
    Put(out, parent);
    return 1;
  }
  PutOrEmpty(out, p);
  return 0;
}

BOOL gxGetParentDir(GXCSTR path, GXSTR out) {
  std::u16string p = Str(path);
  if (p.size() < 2) return 0;
  for (size_t i = p.size() - 1; i > 0; --i) {
    if (IsSep(p[i - 1])) {
      std::u16string r = p.substr(0, i);
      if (r.size() == 2 && IsSep(r[0]) && IsSep(r[1])) return 0;
      if (r.size() > kMaxLen) return 0;
      Put(out, r);
      return 1;
    }
  }
  return 0;
}

GXSTR gxGetFileExt(GXCSTR name, GXSTR out) {
  std::u16string n = Str(name);
  size_t dot = ExtDot(n);
  if (dot == std::u16string::npos) {
    if (out) out[0] = 0;
    return nullptr;
  }
  if (out) Put(out, n.substr(dot));
  return const_cast<GXSTR>(name + dot);
}

void gxGetFileBase(GXCSTR name, GXSTR out) {
  std::u16string n = Str(name);
  size_t dot = ExtDot(n);
  PutOrEmpty(out, dot == std::u16string::npos ? n : n.substr(0, dot));
}

BOOL gxChangeFileExt(GXCSTR name, GXSTR out, GXCSTR ext) {
  std::u16string n = Str(name);
  size_t cut = n.size();
  for (size_t i = n.size(); i > 0; --i) {
    char16_t c = n[i - 1];
    if (IsSep(c)) break;
    if (c == u'.') {
      cut = i - 1;
      break;
    }
  }
  std::u16string r = n.substr(0, cut) + Str(ext);
  if (r.size() > kMaxLen || !out) return 0;
  Put(out, r);
  return 1;
}

void gxAddExtToPath(GXCSTR source, GXSTR name) {
  if (!name) return;
  std::u16string s = Str(source), n = Str(name);
  size_t sd = ExtDot(s);
  if (sd == std::u16string::npos || ExtDot(n) != std::u16string::npos) return;
  Put(name, n + s.substr(sd));  // left as it is when it would not fit
}

namespace {
std::u16string Join(const std::u16string& dir, const std::u16string& name) {
  std::u16string r = dir;
  if (!r.empty() && !IsSep(r.back())) r += u'/';
  return r + name;
}
}  // namespace

BOOL gxAppendToPath(GXCSTR dir, GXSTR out, GXCSTR name) {
  std::u16string d = Str(dir), n = Str(name);
  if (d.size() + n.size() >= kMaxLen) return 0;
  if (!n.empty() && IsSep(n[0])) n.erase(0, 1);
  return Put(out, Join(d, n)) ? 1 : 0;
}

BOOL gxGetPathForFile(GXCSTR dir, GXCSTR name, GXSTR out) {
  std::u16string d = Str(dir), n = Str(name);
  if (d.size() + n.size() + 1 > kMaxLen) return 0;
  return Put(out, Join(d, n)) ? 1 : 0;
}

BOOL gxGetPathForDir(GXCSTR dir, GXCSTR name, GXSTR out) {
  std::u16string d = Str(dir), n = Str(name);
  if (d.size() + n.size() + 2 > kMaxLen) return 0;
  std::u16string r = Join(d, n);
  if (r.empty() || !IsSep(r.back())) r += u'/';
  return Put(out, r) ? 1 : 0;
}

BOOL gxGetSubDirectory(GXCSTR path, GXSTR out, GXCSTR subDir, GXCSTR fileName) {
  Split s = SplitPath(Str(path));
  std::u16string sub = Str(subDir), file = Str(fileName);
  if (s.dir.size() + sub.size() + file.size() + 1 > kMaxLen) return 0;
  return Put(out, s.dir + sub + u"/" + file) ? 1 : 0;
}

BOOL gxReplaceFileName(GXCSTR path, GXSTR out, GXCSTR newName) {
  Split s = SplitPath(Str(path));
  std::u16string n = Str(newName);
  if (s.dir.size() + n.size() > kMaxLen) return 0;
  return Put(out, s.dir + n) ? 1 : 0;
}

int32_t gxPathLength(GXCSTR path) { return static_cast<int32_t>(kvos::U16Len(path)); }

BOOL gxIsAbsPath(GXCSTR path) { return (path && IsSep(path[0])) ? 1 : 0; }

int32_t gxGetDriveFromPath(GXSTR out, GXCSTR path) {
  if (out) out[0] = 0;
  if (!gxIsAbsPath(path)) return 1;
  gxpath::Mount m;
  std::string native = gxpath::Native(gxpath::FullPath(Str(path)));
  if (!gxpath::MountOf(native, &m)) return 1;
  if (out && !Put(out, gxpath::RootText(m))) return 1;
  return 0;
}

void gxGetFullPath(GXSTR out, GXCSTR path) {
  PutOrEmpty(out, gxpath::FullPath(Str(path)));
}

// Every component is put in the form stored on disk: a component that does
// not exist as written is replaced by the one entry of its folder that
// matches it ignoring case.
BOOL gxGetLongFilePath(GXSTR out, GXCSTR path) {
  std::u16string in = Str(path);
  std::u16string full = gxpath::FullPath(in);
  if (full.empty() || !gxIsAbsPath(full.c_str())) {
    PutOrEmpty(out, in);
    return 0;
  }
  bool trailing = full.size() > 1 && full.back() == u'/';
  std::u16string result;  // without trailing '/'
  size_t i = 1;
  while (i < full.size()) {
    size_t j = full.find(u'/', i);
    if (j == std::u16string::npos) j = full.size();
    std::u16string comp = full.substr(i, j - i);
    i = j + 1;
    if (comp.empty()) continue;
    std::string folder = gxpath::Native(result.empty() ? u"/" : result);
    std::string candidate = gxpath::Native(result + u"/" + comp);
    struct stat st;
    if (!gxpath::HasWild(comp) && lstat(candidate.c_str(), &st) != 0) {
      if (DIR* d = opendir(folder.c_str())) {
        std::u16string hit;
        int hits = 0;
        while (struct dirent* e = readdir(d)) {
          std::u16string n = kvos::ToUtf16(e->d_name);
          if (EqualNoCase(n, comp)) {
            hit = n;
            ++hits;
          }
        }
        closedir(d);
        if (hits == 1) comp = hit;
      }
    }
    result += u"/" + comp;
  }
  if (result.empty()) result = u"/";
  else if (trailing) result += u'/';
  if (result.size() > kMaxLen) {
    PutOrEmpty(out, in);
    return 0;
  }
  Put(out, result);
  return 1;
}

// The base must be a whole-component prefix of the path.
BOOL gxGetRelativeFileName(GXSTR out, GXCSTR base, GXCSTR path) {
  std::u16string b = gxpath::FullPath(Str(base));
  std::u16string p = gxpath::FullPath(Str(path));
  if (b.empty() || p.empty()) return 0;
  if (b.size() > 1 && b.back() == u'/') b.pop_back();
  if (p.compare(0, b.size(), b) != 0) return 0;
  if (b != u"/" && p.size() > b.size() && p[b.size()] != u'/') return 0;
  size_t k = b.size();
  while (k < p.size() && p[k] == u'/') ++k;
  if (!out || !Put(out, p.substr(k))) return 0;
  return 1;
}

// Same file: same device and inode; names that do not exist are the same
// when their normalised full paths are.
BOOL gxComparePaths(GXCSTR a, GXCSTR b) {
  std::u16string fa = gxpath::FullPath(Str(a)), fb = gxpath::FullPath(Str(b));
  if (fa.empty() || fb.empty()) return 0;
  struct stat sa, sb;
  bool ea = stat(gxpath::Native(fa).c_str(), &sa) == 0;
  bool eb = stat(gxpath::Native(fb).c_str(), &sb) == 0;
  if (ea && eb) return (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino) ? 1 : 0;
  if (ea != eb) return 0;
  if (fa.size() > 1 && fa.back() == u'/') fa.pop_back();
  if (fb.size() > 1 && fb.back() == u'/') fb.pop_back();
  return fa == fb ? 1 : 0;
}

// The name is made and the file created in one step (exclusively, never
// through a symbolic link, readable by the user only), so no other process
// can take or redirect the name between making and using it.
BOOL gxGetTempFileNameEx(GXCSTR folder, int32_t size, GXSTR out, BOOL remember) {
  if (out && size > 0) out[0] = 0;
  if (!out || size <= 0) return 0;
  bool ownFolder = !folder || !folder[0];
  std::string dir;
  if (ownFolder) {
    if (!gxpath::PrivateTempFolder(&dir)) return 0;
    // The first temporary file of a run clears what killed runs left.
    std::lock_guard<std::mutex> g(g_owner.mutex);
    if (!g_owner.swept) {
      g_owner.swept = true;
      gxpath::RemoveStaleTempFiles(dir);
    }
  } else {
    dir = gxpath::Native(Str(folder));
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  }
  const uint32_t tid = static_cast<uint32_t>(syscall(SYS_gettid));
  for (int attempt = 0; attempt < 10000; ++attempt) {
    uint32_t n = g_tempCounter.fetch_add(1);
    char name[64];
    snprintf(name, sizeof name, "bcd%04X%04X%X.tmp", tid, TickCount(), n);
    std::string full = (dir == "/" ? std::string() : dir) + "/" + name;
    int fd = open(full.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return 0;
    }
    close(fd);
    std::u16string wide = kvos::ToUtf16(full);
    if (wide.size() + 1 > static_cast<size_t>(size) || wide.size() > kMaxLen) {
      unlink(full.c_str());
      return 0;
    }
    Put(out, wide, static_cast<size_t>(size));
    if (ownFolder) ListTempFile(dir, name);
    if (remember && ownFolder) {
      std::lock_guard<std::mutex> g(g_temp.mutex);
      g_temp.files.push_back(full);
    }
    return 1;
  }
  return 0;
}

BOOL gxGetTempFileName(GXCSTR folder, int32_t size, GXSTR out) {
  return gxGetTempFileNameEx(folder, size, out, 1);
}

BOOL gxGetTempPath(GXSTR out, int32_t size) {
  if (!out || size <= 0) return 0;
  out[0] = 0;
  std::string dir;
  if (!gxpath::PrivateTempFolder(&dir)) return 0;
  const std::u16string wide = kvos::ToUtf16(dir);
  if (wide.size() + 1 > static_cast<size_t>(size)) return 0;
  std::copy(wide.begin(), wide.end(), out);
  out[wide.size()] = 0;
  return 1;
}

int32_t gxRemoveTempFiles() {
  std::vector<std::string> files;
  {
    std::lock_guard<std::mutex> g(g_temp.mutex);
    files.swap(g_temp.files);
  }
  for (const auto& f : files) unlink(f.c_str());
  return 0;
}

BOOL gxIsValidFilename(GXCSTR name) {
  if (!name || !name[0]) return 0;
  for (GXCSTR p = name; *p; ++p) {
    switch (*p) {
      case u'\\': case u'/': case u':': case u'*': case u'?': case u'<': case u'>': case u'|':
        return 0;
      default:
        break;
    }
  }
  return 1;
}

int32_t gxLegalFileName(GXCSTR path) {
  std::u16string p = Str(path);
  while (!p.empty() && (p.back() == u' ' || p.back() == u'\t')) p.pop_back();
  bool blank = true;
  for (char16_t c : p) {
    if (c != u' ' && c != u'\t') blank = false;
  }
  if (blank) return GX_LEGAL_BLANK;
  // The volume's rules: the mount holding the path, or the current folder's.
  std::string root;
  gxpath::Mount m;
  std::string native = gxpath::Native(gxpath::FullPath(p));
  if (gxpath::MountOf(native, &m)) root = m.point;
  struct statvfs vfs;
  bool longNames = !root.empty() && statvfs(root.c_str(), &vfs) == 0;
  std::u16string comp = p.substr(NameStart(p));
  for (char16_t c : comp) {
    if (c < 32 || c == 127) return GX_LEGAL_BADCHAR;
  }
  std::u16string base = comp, ext;
  if (!longNames) {
    size_t dot = comp.rfind(u'.');
    if (dot != std::u16string::npos) {
      base = comp.substr(0, dot);
      ext = comp.substr(dot + 1);
    }
  }
  if (base.empty()) return GX_LEGAL_BADCHAR;
  if (longNames ? comp.size() >= 255 : (base.size() > 8 || ext.size() > 3)) return GX_LEGAL_TOOLONG;
  const std::u16string forbidden = longNames ? std::u16string(u"?\"/\\<>*|:")
                                             : std::u16string(u"\" ',./\\<>=?:;[]|+");
  for (char16_t c : base + ext) {
    if (forbidden.find(c) != std::u16string::npos) return GX_LEGAL_BADCHAR;
  }
  return GX_LEGAL_OK;
}

// The directory part is tested for being enterable without changing the
// process's current directory.
int32_t gxLegalPath(GXCSTR path) {
  Split s = SplitPath(Str(path));
  if (!s.dir.empty()) {
    std::u16string d = s.dir;
    if (d.size() > 1) d.pop_back();
    std::string nd = gxpath::Native(d);
    struct stat st;
    if (stat(nd.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || access(nd.c_str(), X_OK) != 0) {
      return GX_LEGAL_BADDIR;
    }
  }
  if (!s.name.empty() || !s.ext.empty()) return gxLegalFileName(path);
  return GX_LEGAL_OK;
}

// Every absolute path lies on an existing "drive" (a mount); a relative path
// names none.
int32_t gxLegalDrive(GXCSTR path) {
  if (!gxIsAbsPath(path)) return 1;
  gxpath::Mount m;
  return gxpath::MountOf(gxpath::Native(gxpath::FullPath(Str(path))), &m) ? 0 : 1;
}

int32_t gxParseFilterList(GXSTR* texts, int32_t count) {
  for (int32_t i = 0; texts && i < count; ++i) {
    GXSTR t = texts[i];
    if (!t) continue;
    GXSTR last = nullptr;
    for (GXSTR q = t; *q; ++q) {
      if (*q == u'(') last = q;
    }
    if (last) *last = 0;
    else t[0] = 0;
  }
  return 0;
}

// Only whole extensions are written: one that would not fit ends the list.
int32_t gxFillExtenstionList(GXCSTR filter, GXSTR out, int32_t size) {
  if (!out || size < 1) return 0;
  out[0] = 0;
  if (size < 2 || !filter) {
    if (size >= 2) out[1] = 0;
    return 0;
  }
  GXCSTR p = filter;
  while (*p) ++p;  // the description
  ++p;
  size_t pos = 0;
  const size_t limit = static_cast<size_t>(size) - 1;  // room kept for the closing terminator
  while (*p && *p != u')') {
    while (*p == u'*' || *p == u'.') ++p;
    std::u16string ext;
    while (*p && *p != u';' && *p != u')') ext += *p++;
    if (*p == u';') ++p;
    if (ext.empty()) continue;
    if (pos + ext.size() + 1 > limit) break;
    std::copy(ext.begin(), ext.end(), out + pos);
    pos += ext.size();
    out[pos++] = 0;
  }
  out[pos] = 0;
  return 0;
}

BOOL gxExtensionInList(GXCSTR list, GXCSTR ext) {
  if (!list || !ext) return 0;
  std::u16string e = Str(ext);
  if (!e.empty() && e[0] == u'.') e.erase(0, 1);
  for (GXCSTR p = list; *p; p += kvos::U16Len(p) + 1) {
    if (EqualNoCase(p, e)) return 1;
  }
  return 0;
}

// An extension is mapped when the shared MIME database knows a type for it
// (the glob lists of the user's and the system's data folders).
BOOL gxFileHasApplicationMapped(GXCSTR path) {
  GXCHAR ext[GX_MAX_PATH];
  gxGetFileExt(path, ext);
  if (ext[0] != u'.') return 0;
  std::string want = "*" + kvos::ToUtf8(ext);
  for (const auto& d : DataDirs()) {
    for (const char* file : {"/mime/globs2", "/mime/globs"}) {
      std::ifstream in(d + file);
      std::string line;
      while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        // globs2: weight:type:glob[:flags]; globs: type:glob
        std::vector<std::string> f;
        std::istringstream ls(line);
        std::string w;
        while (std::getline(ls, w, ':')) f.push_back(w);
        std::string glob = f.size() >= 3 ? f[2] : (f.size() == 2 ? f[1] : std::string());
        if (glob.size() == want.size() &&
            EqualNoCase(kvos::ToUtf16(glob), kvos::ToUtf16(want))) {
          return 1;
        }
      }
    }
  }
  return 0;
}

// File managers here show names whole, extension included.
void gxGetFileTitle(GXCSTR path, GXSTR out) { gxGetFileName(path, out); }

BOOL gxIsFileShortcut(GXSTR path, GXSTR out) {
  std::u16string p = Str(path);
  if (p.empty() || gxpath::HasWild(p)) return 0;
  std::string native = gxpath::Native(p);
  struct stat st;
  if (lstat(native.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
  char* real = realpath(native.c_str(), nullptr);
  if (!real) return 0;  // a dangling link resolves to nothing
  std::u16string target = kvos::ToUtf16(real);
  free(real);
  if (target.size() > kMaxLen) return 0;
  Put(out ? out : path, target);
  return 1;
}

// gxAddToDocList: recentdocs.cpp.
