// Directory search, drives and current directory.
//
// A search lists its folder once when it starts ("." and ".." first, then
// the names in byte order) and hands out the entries that match the
// pattern and the attribute filter one by one. Drives are mount points (see
// findfile.h).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "gxmemman/findfile.h"
#include "gxmemman/path.h"
#include "kvos/utf.h"
#include "path_internal.h"

using gxpath::IsSep;
using gxpath::Put;
using gxpath::Str;

namespace {

struct Search {
  std::string folder;        // native, no trailing '/' except "/"
  std::u16string pattern;    // last component of the pattern
  std::vector<std::string> names;
  size_t next = 0;
  bool lowerNames = false;
  // The folder, open while the search runs: each entry is looked up by its
  // name in it instead of by its full path, which the kernel would walk
  // from the root again for every entry. -1 when it could not be opened.
  int folderFd = -1;
  ~Search() {
    if (folderFd >= 0) close(folderFd);
  }
};

bool FilterMatches(uint32_t filter, uint32_t attrib) {
  if (filter & GX_FIND_ALL) return true;
  if (filter == 0) return (attrib & (GX_ATTR_HIDDEN | GX_ATTR_SYSTEM)) == 0;
  const uint32_t known = GX_ATTR_READONLY | GX_ATTR_HIDDEN | GX_ATTR_SYSTEM |
                         GX_ATTR_DIRECTORY | GX_ATTR_ARCHIVE;
  return (attrib & filter & known) != 0;
}

// The mount holding an absolute path, or the current folder's for any other.
bool MountFor(GXCSTR path, gxpath::Mount* m) {
  std::string native = (path && IsSep(path[0])) ? gxpath::Native(gxpath::FullPath(path))
                                                 : gxpath::Cwd();
  return gxpath::MountOf(native, m);
}

// Moves the search to its next matching entry and fills the record.
int32_t Advance(GXFFSTR* rec) {
  auto* s = static_cast<Search*>(rec->handle);
  while (s->next < s->names.size()) {
    const std::string& n = s->names[s->next++];
    std::u16string wide = kvos::ToUtf16(n);
    if (wide.size() >= GX_MAX_NAME) continue;  // does not fit the record: skipped
    if (!s->pattern.empty() && !gxpath::WildMatch(s->pattern, wide)) continue;
    struct stat st;
    if (s->folderFd >= 0) {
      // A name with a separator would leave the folder: never looked up.
      if (n.find('/') != std::string::npos) continue;
      if (fstatat(s->folderFd, n.c_str(), &st, 0) != 0 &&
          fstatat(s->folderFd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        continue;
    } else {
      std::string full = (s->folder == "/" ? std::string() : s->folder) + "/" + n;
      if (stat(full.c_str(), &st) != 0 && lstat(full.c_str(), &st) != 0) continue;
    }
    uint32_t attrib = gxpath::AttribOf(wide, st);
    if (!FilterMatches(rec->filter, attrib)) continue;
    rec->size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
    rec->attrib = attrib;
    Put(rec->foundName, wide, GX_MAX_NAME);
    if (s->lowerNames) {
      for (char16_t& c : wide) {
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
      }
    }
    Put(rec->name, wide, GX_MAX_NAME);
    rec->created = gxpath::ToFileTime(st.st_ctim);
    rec->accessed = gxpath::ToFileTime(st.st_atim);
    rec->written = gxpath::ToFileTime(st.st_mtim);
    return 0;
  }
  gxFindClose(rec);
  return 1;
}

}  // namespace

namespace {

// Starts a search. With `patterns` false the last component is one literal
// name: '*' and '?' are ordinary characters of Linux names, and only the
// search functions treat them as patterns.
int32_t FindFirst(GXCSTR pattern, GXFFSTR* rec, uint32_t filter, bool patterns) {
  if (!rec) return 1;
  std::memset(rec, 0, sizeof *rec);
  rec->filter = filter;
  std::u16string p = Str(pattern);
  if (p.empty() || p.size() >= GX_MAX_PATH) return 1;
  size_t cut = p.size();
  while (cut > 0 && !IsSep(p[cut - 1])) --cut;
  std::u16string last = p.substr(cut);
  if (last.empty()) return 1;
  auto* s = new Search;
  std::u16string folder = p.substr(0, cut);
  while (folder.size() > 1 && IsSep(folder.back())) folder.pop_back();
  s->folder = folder.empty() ? std::string(".") : gxpath::Native(folder);
  s->lowerNames = gxGetFileSystem(nullptr) == GXFS_FAT;
  s->folderFd = open(s->folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (patterns && gxpath::HasWild(last)) {
    s->pattern = last;
    if (DIR* d = opendir(s->folder.c_str())) {
      std::vector<std::string> dots, rest;
      while (struct dirent* e = readdir(d)) {
        std::string n = e->d_name;
        (n == "." || n == ".." ? dots : rest).push_back(n);
      }
      closedir(d);
      std::sort(dots.begin(), dots.end());
      std::sort(rest.begin(), rest.end());
      s->names = dots;
      s->names.insert(s->names.end(), rest.begin(), rest.end());
    }
  } else {
    s->names.push_back(gxpath::Native(last));  // one entry, looked up by name
  }
  rec->handle = s;
  return Advance(rec);
}

}  // namespace

int32_t gxFindFirst(GXCSTR pattern, GXFFSTR* rec, uint32_t filter) {
  return FindFirst(pattern, rec, filter, true);
}

int32_t gxFindNext(GXFFSTR* rec) {
  if (!rec || !rec->handle) return 1;
  return Advance(rec);
}

int32_t gxFindClose(GXFFSTR* rec) {
  if (rec && rec->handle) {
    delete static_cast<Search*>(rec->handle);
    rec->handle = nullptr;
  }
  return 0;
}

BOOL gxGetFileAttrib(GXCSTR path, GXFFSTR* rec) {
  if (FindFirst(path, rec, GX_FIND_ALL, false) != 0) return 0;
  gxFindClose(rec);
  return 1;
}

BOOL gxFileExists(GXCSTR path) {
  GXFFSTR rec;
  if (FindFirst(path, &rec, 0, false) != 0) return 0;
  gxFindClose(&rec);
  return 1;
}

BOOL gxDirExists(GXCSTR path) {
  std::u16string p = Str(path);
  if (p.empty()) return 0;
  bool allSep = std::all_of(p.begin(), p.end(), [](char16_t c) { return IsSep(c); });
  if (allSep) return gxLegalDrive(p.c_str()) == 0 ? 1 : 0;  // the root
  if (IsSep(p.back())) p.pop_back();
  if (p.empty() || p == u"." || p == u"..") return 1;
  GXFFSTR rec;
  if (FindFirst(p.c_str(), &rec, GX_ATTR_DIRECTORY, false) != 0) return 0;
  gxFindClose(&rec);
  return 1;
}

uint32_t gxGetFileTime(GXCSTR path) {
  struct stat st;
  if (!path || !path[0] || stat(gxpath::Native(Str(path)).c_str(), &st) != 0) return 0;
  return static_cast<uint32_t>(static_cast<uint64_t>(st.st_mtim.tv_sec) & 0xFFFFFFFFu);
}

int32_t gxGetFileSystem(GXCSTR path) {
  gxpath::Mount m;
  if (!MountFor(path, &m)) return GXFS_UNKNOWN;
  struct statvfs vfs;
  if (statvfs(m.point.c_str(), &vfs) != 0) return GXFS_UNKNOWN;
  if (m.fstype == "msdos") return GXFS_FAT;
  if (m.fstype == "vfat" || m.fstype == "exfat") return GXFS_FAT_LONG;
  if (m.fstype == "ntfs" || m.fstype == "ntfs3") return GXFS_NTFS;
  return GXFS_POSIX;
}

// Drives listed: the root file system, every mount of a block device and
// every network mount, each once, in mount order.
int32_t gxGetLogicalDriveStrings(int32_t size, GXSTR out) {
  std::vector<std::u16string> roots;
  for (const auto& m : gxpath::Mounts()) {
    bool drive = m.point == "/" || m.source.compare(0, 5, "/dev/") == 0 ||
                 gxpath::DriveTypeOf(m) == GXDRIVE_REMOTE;
    if (!drive) continue;
    std::u16string r = gxpath::RootText(m);
    if (std::find(roots.begin(), roots.end(), r) == roots.end()) roots.push_back(r);
  }
  if (roots.empty()) return 0;
  size_t n = 0;
  for (const auto& r : roots) {
    size_t len = r.size() + 1;
    if (out) {
      if (size < 0 || n + len + 1 > static_cast<size_t>(size)) break;
      std::copy(r.begin(), r.end(), out + n);
      out[n + r.size()] = 0;
    }
    n += len;
  }
  if (out && size > 0) out[n] = 0;
  return static_cast<int32_t>(n + 1);
}

int32_t gxDriveType(GXCSTR path, GXSTR label) {
  if (label) label[0] = 0;
  if (!gxIsAbsPath(path)) return GXDRIVE_UNKNOWN;
  gxpath::Mount m;
  if (!MountFor(path, &m)) return GXDRIVE_UNKNOWN;
  int32_t type = gxpath::DriveTypeOf(m);
  if (label && type != GXDRIVE_REMOVABLE) {
    std::u16string l = gxpath::VolumeLabel(m);
    Put(label, l, 20);  // a label too long for the 20 characters stays empty
  }
  return type;
}

int64_t gxGetFreeDiskSpace(GXCSTR path) {
  gxpath::Mount m;
  if (!MountFor(path, &m)) return -1;
  struct statvfs vfs;
  if (statvfs(m.point.c_str(), &vfs) != 0) return -1;
  return static_cast<int64_t>(static_cast<uint64_t>(vfs.f_bavail) *
                              static_cast<uint64_t>(vfs.f_frsize));
}

BOOL gxIsRemovable(GXCSTR path) {
  return gxDriveType(path, nullptr) == GXDRIVE_REMOVABLE ? 1 : 0;
}

// Only removable, optical and network mounts are probed.
BOOL gxIsDiskReady(GXCSTR root) {
  gxpath::Mount m;
  if (!MountFor(root, &m)) return 0;
  int32_t type = gxpath::DriveTypeOf(m);
  if (type != GXDRIVE_REMOVABLE && type != GXDRIVE_REMOTE) return 0;
  std::string probe = (root && IsSep(root[0]) ? gxpath::Native(gxpath::FullPath(root)) : m.point);
  if (probe.empty() || probe.back() != '/') probe += '/';
  probe += '.';
  struct stat st;
  return stat(probe.c_str(), &st) != 0 ? 1 : 0;
}

void gxGetDisk(GXSTR out) {
  if (!out) return;
  out[0] = 0;
  gxpath::Mount m;
  std::string cwd = gxpath::Cwd();
  if (cwd.empty() || !gxpath::MountOf(cwd, &m)) return;
  Put(out, gxpath::RootText(m));
}

BOOL gxSetDisk(GXCSTR path) {
  if (!gxIsAbsPath(path)) return 0;
  gxpath::Mount m;
  if (!MountFor(path, &m)) return 0;
  std::lock_guard<std::recursive_mutex> g(gxpath::CwdMutex());
  return chdir(m.point.c_str()) == 0 ? 1 : 0;
}

int32_t gxChangeDir(GXCSTR path) {
  if (!path || !path[0]) return -1;
  std::lock_guard<std::recursive_mutex> g(gxpath::CwdMutex());
  return chdir(gxpath::Native(Str(path)).c_str()) == 0 ? 0 : -1;
}

// A current folder too long for out is refused (out empty, 0), never cut.
BOOL gxGetCwd(GXSTR out, int32_t size) {
  if (!out || size <= 0) return 0;
  out[0] = 0;
  std::u16string text;
  if (gxIsDiskReady(nullptr)) {
    gxpath::Mount m;
    if (gxpath::MountOf(gxpath::Cwd(), &m)) text = gxpath::RootText(m);
  } else {
    text = kvos::ToUtf16(gxpath::Cwd());
  }
  return Put(out, text, static_cast<size_t>(size)) ? 1 : 0;
}

BOOL gxGetCurrentDir(GXSTR out) {
  if (!out) return 0;
  out[0] = 0;
  if (gxIsDiskReady(nullptr)) return 0;
  std::u16string cwd = kvos::ToUtf16(gxpath::Cwd());
  if (cwd.empty()) return 0;
  if (cwd.back() != u'/') cwd += u'/';
  return Put(out, cwd) ? 1 : 0;
}

// Enters the directory part of the path (a trailing name is not part of it).
BOOL gxSetCurrentDir(GXCSTR path, int32_t) {
  if (!path || !path[0]) return 1;
  if (gxIsDiskReady(path)) return 1;
  GXCHAR dir[GX_MAX_PATH];
  gxSplitFile(path, nullptr, dir, nullptr, nullptr);
  std::u16string d = dir;
  if (d.size() > 1 && IsSep(d.back())) d.pop_back();
  return gxChangeDir(d.c_str()) == 0 ? 1 : 0;
}
