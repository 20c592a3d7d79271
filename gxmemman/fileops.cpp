// File operations, checksums and per-path locks.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "gxmemman/fileops.h"
#include "gxmemman/findfile.h"
#include "gxmemman/path.h"
#include "kvos/fileio.h"
#include "kvos/utf.h"
#include "path_internal.h"

using gxpath::IsSep;
using gxpath::Str;
using gxpath::WriteAll;

namespace {

const size_t kMaxLen = GX_MAX_PATH - 1;

// ---------------------------------------------------------------------------
// Per-path locks. An entry stands for one file: it is found by the file's
// device and inode, or by the normalised full path (which is how a name that
// does not exist yet, or no longer exists, is found). Entries are made as
// needed and reused once free; their mutexes live as long as the process.

struct LockEntry {
  bool used = false;
  std::string path;
  bool hasId = false;
  dev_t dev = 0;
  ino_t ino = 0;
  int32_t count = 0;  // holders and waiters
  std::recursive_mutex mutex;
  std::atomic<std::thread::id> owner{};
  int32_t depth = 0;  // holds of the owner (changed by the owner only)
};

struct LockKey {
  std::string path;
  bool hasId = false;
  dev_t dev = 0;
  ino_t ino = 0;
};

std::mutex g_guard;
std::vector<std::unique_ptr<LockEntry>> g_entries;

LockKey KeyOf(GXCSTR path) {
  LockKey k;
  std::u16string full = gxpath::FullPath(Str(path));
  if (full.size() > 1 && full.back() == u'/') full.pop_back();
  k.path = gxpath::Native(full);
  struct stat st;
  if (!k.path.empty() && stat(k.path.c_str(), &st) == 0) {
    k.hasId = true;
    k.dev = st.st_dev;
    k.ino = st.st_ino;
  }
  return k;
}

bool SameId(const LockEntry& e, const LockKey& k) {
  return e.hasId && k.hasId && e.dev == k.dev && e.ino == k.ino;
}

// Finds the entry of a key, or makes one, and counts the caller as one more
// user. The table's guard is held. Null when no entry can be made.
LockEntry* AcquireLocked(const LockKey& k) {
  LockEntry* e = nullptr;
  for (auto& p : g_entries) {
    if (p->used && (SameId(*p, k) || p->path == k.path)) {
      e = p.get();
      break;
    }
  }
  if (!e) {
    for (auto& p : g_entries) {
      if (!p->used) {
        e = p.get();
        break;
      }
    }
    if (!e) {
      try {
        g_entries.push_back(std::make_unique<LockEntry>());
      } catch (...) {
        return nullptr;
      }
      e = g_entries.back().get();
    }
    e->used = true;
    e->path = k.path;
    e->hasId = k.hasId;
    e->dev = k.dev;
    e->ino = k.ino;
    e->count = 0;
  }
  ++e->count;
  return e;
}

// One user fewer; the entry is free again after its last. Guard held.
void DropLocked(LockEntry* e) {
  if (--e->count <= 0) {
    e->used = false;
    e->path.clear();
    e->hasId = false;
    e->count = 0;
  }
}

// Waiting for a busy entry happens outside the table's guard.
void Hold(LockEntry* e) {
  e->mutex.lock();
  e->owner.store(std::this_thread::get_id());
  ++e->depth;
}

// Guard held; the calling thread holds the entry.
void ReleaseLocked(LockEntry* e) {
  if (--e->depth == 0) e->owner.store(std::thread::id());
  e->mutex.unlock();
  DropLocked(e);
}

// The order in which a thread that needs two entries takes them. It goes by
// what the entries were made for, which stays fixed while they are in use:
// the file's device and inode (so every name of one file, hard links and
// symbolic links included, sorts at the same place), before names that did
// not exist, ordered by their normalised path. Two threads that need the
// same two entries take them in the same order, whatever names they used.
bool EntryBefore(const LockEntry* a, const LockEntry* b) {
  if (a->hasId != b->hasId) return a->hasId;
  if (a->hasId && (a->dev != b->dev || a->ino != b->ino))
    return a->dev != b->dev ? a->dev < b->dev : a->ino < b->ino;
  if (a->path != b->path) return a->path < b->path;
  return a < b;
}

BOOL LockKeyed(const LockKey& k) {
  if (k.path.empty()) return 0;
  LockEntry* e;
  {
    std::lock_guard<std::mutex> g(g_guard);
    e = AcquireLocked(k);
  }
  if (!e) return 0;
  Hold(e);
  return 1;
}

BOOL UnlockKeyed(const LockKey& k) {
  std::lock_guard<std::mutex> g(g_guard);
  const std::thread::id me = std::this_thread::get_id();
  LockEntry* e = nullptr;
  // The name as locked comes first: a file renamed while held keeps its
  // path; the identity is the second way to the entry.
  for (auto& p : g_entries) {
    if (p->used && p->owner.load() == me && p->path == k.path) {
      e = p.get();
      break;
    }
  }
  if (!e) {
    for (auto& p : g_entries) {
      if (p->used && p->owner.load() == me && SameId(*p, k)) {
        e = p.get();
        break;
      }
    }
  }
  if (!e) return 0;
  ReleaseLocked(e);
  return 1;
}

// Both entries of a pair of names, held in EntryBefore order; false when
// either cannot be made (nothing is held then).
bool HoldPair(const LockKey& k1, const LockKey& k2, LockEntry** first, LockEntry** second) {
  if (k1.path.empty() || k2.path.empty()) return false;
  LockEntry *a, *b;
  {
    std::lock_guard<std::mutex> g(g_guard);
    a = AcquireLocked(k1);
    if (!a) return false;
    b = AcquireLocked(k2);
    if (!b) {
      DropLocked(a);
      return false;
    }
  }
  if (EntryBefore(b, a)) std::swap(a, b);
  Hold(a);
  Hold(b);  // the same entry twice when both names are one file: it is recursive
  *first = a;
  *second = b;
  return true;
}

void ReleasePair(LockEntry* first, LockEntry* second) {
  std::lock_guard<std::mutex> g(g_guard);
  ReleaseLocked(second);
  ReleaseLocked(first);
}

std::atomic<bool> g_forceXdev{false};

ssize_t ReadFull(int fd, char* p, size_t n) {
  size_t got = 0;
  while (got < n) {
    ssize_t r = read(fd, p + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return static_cast<ssize_t>(got);
}

bool CopyFd(int in, int out) {
  char buf[4096];
  for (;;) {
    ssize_t r = ReadFull(in, buf, sizeof buf);
    if (r < 0) return false;
    if (r == 0) return true;
    if (!WriteAll(out, buf, static_cast<size_t>(r))) return false;
  }
}

void SyncFolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

// The process's umask without changing it: read from /proc when the kernel
// shows it there, otherwise set and restored at once.
mode_t CurrentUmask() {
  if (FILE* f = fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (fgets(line, sizeof line, f))
      if (sscanf(line, "Umask: %o", &mask) == 1) {
        found = true;
        break;
      }
    fclose(f);
    if (found) return static_cast<mode_t>(mask & 0777);
  }
  const mode_t mask = umask(022);
  umask(mask);
  return mask;
}

// Moves a regular file to another file system: the copy is written next to
// the target under a private name, made durable and then renamed over the
// target, so the target is either the old file or the whole new one. The
// move has happened only when the source is gone: when it cannot be
// deleted, the old target is put back (it was kept under a second hard link
// while the copy took its name) and the move fails, leaving both files as
// they were.
bool MoveAcrossDevices(const std::string& src, const std::string& dst) {
  struct stat st;
  if (lstat(src.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  size_t slash = dst.rfind('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "" : dst.substr(0, slash));
  std::string tmpl = dir + "/.kvmove.XXXXXX";
  int out = mkostemp(tmpl.data(), O_CLOEXEC);
  if (out < 0) return false;
  int in = kvos::OpenRegularFile(src, O_RDONLY | O_NOFOLLOW);
  bool ok = in >= 0 && CopyFd(in, out) && fsync(out) == 0;
  if (in >= 0) close(in);
  if (ok) {
    fchmod(out, st.st_mode & 07777);
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    futimens(out, times);
  }
  if (close(out) != 0) ok = false;
  // The old target under a second name, to be restored on failure.
  std::string keep;
  struct stat dt;
  const bool hadTarget = lstat(dst.c_str(), &dt) == 0;
  if (ok && hadTarget) {
    if (S_ISDIR(dt.st_mode)) {
      ok = false;
    } else {
      keep = dir + "/.kvkeep.XXXXXX";
      int k = mkostemp(keep.data(), O_CLOEXEC);
      if (k >= 0) close(k);
      // Without a second name the old target could not be put back if the
      // source then cannot be deleted: the move is refused instead.
      if (k < 0 || unlink(keep.c_str()) != 0 || link(dst.c_str(), keep.c_str()) != 0) {
        keep.clear();
        ok = false;
      }
    }
  }
  if (ok && rename(tmpl.c_str(), dst.c_str()) != 0) ok = false;
  if (!ok) {
    unlink(tmpl.c_str());
    if (!keep.empty()) unlink(keep.c_str());
    return false;
  }
  SyncFolderOf(dst);
  if (unlink(src.c_str()) != 0 && errno != ENOENT) {
    // Two copies would be left: undo the target's side, putting the old
    // target back from its second name.
    if (!keep.empty()) rename(keep.c_str(), dst.c_str());
    else if (!hadTarget) unlink(dst.c_str());
    SyncFolderOf(dst);
    return false;
  }
  if (!keep.empty()) unlink(keep.c_str());
  SyncFolderOf(src);
  return true;
}

// ---------------------------------------------------------------------------
// Tree removal over directory descriptors, never following symbolic links.

struct TreeEntry {
  std::string name;
  std::u16string wide;
  bool dir;
};

// Entries that take part: not ".", "..", hidden (dot) names or special
// files. Symbolic links count as files: the link is removed, not its target.
std::vector<TreeEntry> ListTree(int dfd) {
  std::vector<TreeEntry> out;
  int dup = fcntl(dfd, F_DUPFD_CLOEXEC, 0);
  if (dup < 0) return out;
  DIR* d = fdopendir(dup);
  if (!d) {
    close(dup);
    return out;
  }
  rewinddir(d);  // the duplicate shares the position of earlier listings
  while (struct dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n.empty() || n[0] == '.') continue;
    struct stat st;
    if (fstatat(dfd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    bool dir = S_ISDIR(st.st_mode);
    if (!dir && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) continue;
    out.push_back({n, kvos::ToUtf16(n), dir});
  }
  closedir(d);
  std::sort(out.begin(), out.end(), [](const TreeEntry& a, const TreeEntry& b) { return a.name < b.name; });
  return out;
}

int OpenSubdir(int dfd, const std::string& name) {
  return openat(dfd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

struct TreeWalk {
  GXDELTREEPROC progress;
  void* user;
  uint64_t total = 0;
  uint64_t done = 0;
  bool Call(int32_t percent) { return progress && progress(percent, user) != 0; }
  int32_t Percent() const {
    if (total == 0) return 0;
    return static_cast<int32_t>((done * 100 + total / 2) / total);
  }
};

// false: cancelled, or a path grew too long.
bool CountTree(int dfd, size_t pathLen, TreeWalk* w) {
  for (const auto& e : ListTree(dfd)) {
    if (w->Call(0)) return false;
    if (pathLen + 1 + e.wide.size() > kMaxLen) return false;
    if (!e.dir) {
      ++w->total;
      continue;
    }
    int sub = OpenSubdir(dfd, e.name);
    if (sub < 0) continue;
    bool ok = CountTree(sub, pathLen + 1 + e.wide.size(), w);
    close(sub);
    if (!ok) return false;
  }
  return true;
}

// false: cancelled.
bool DeleteTree(int dfd, size_t pathLen, TreeWalk* w) {
  for (const auto& e : ListTree(dfd)) {
    if (w->Call(w->Percent())) return false;
    if (pathLen + 1 + e.wide.size() > kMaxLen) continue;
    if (!e.dir) {
      unlinkat(dfd, e.name.c_str(), 0);
      ++w->done;
      continue;
    }
    int sub = OpenSubdir(dfd, e.name);
    if (sub < 0) continue;
    bool ok = DeleteTree(sub, pathLen + 1 + e.wide.size(), w);
    close(sub);
    if (!ok) return false;
    unlinkat(dfd, e.name.c_str(), AT_REMOVEDIR);
  }
  return true;
}

const uint64_t* Crc64Table() {
  static const struct Table {
    uint64_t v[256];
    Table() {
      for (uint32_t b = 0; b < 256; ++b) {
        uint64_t c = b;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0x95AC9329AC4BC9B5ULL : (c >> 1);
        v[b] = c;
      }
    }
  } table;  // built once, thread-safely, before its first use
  return table.v;
}

}  // namespace

// ---------------------------------------------------------------------------

namespace gxfileops {

void SetForceCrossDevice(bool on) { g_forceXdev.store(on); }

size_t LockTableSize() {
  std::lock_guard<std::mutex> g(g_guard);
  return g_entries.size();
}

size_t LockEntriesInUse() {
  std::lock_guard<std::mutex> g(g_guard);
  return static_cast<size_t>(std::count_if(g_entries.begin(), g_entries.end(),
                                           [](const auto& p) { return p->used; }));
}

int32_t LockUsers(GXCSTR path) {
  const LockKey k = KeyOf(path);
  std::lock_guard<std::mutex> g(g_guard);
  for (auto& p : g_entries)
    if (p->used && (SameId(*p, k) || p->path == k.path)) return p->count;
  return 0;
}

// Reads only the bytes still due, so a source stream is left just after the
// bytes copied.
BOOL CopyCRC64(ReadFn rd, void* src, WriteFn wr, void* dst, uint64_t count, uint64_t* crc) {
  char buf[4096];
  uint64_t remaining = count;
  for (;;) {
    if (count && remaining == 0) return 1;
    size_t want = sizeof buf;
    if (count && remaining < want) want = static_cast<size_t>(remaining);
    int64_t got = rd(src, buf, want);
    if (got < 0) return 0;
    if (got == 0) return count ? 0 : 1;
    int64_t put = wr(dst, buf, static_cast<size_t>(got));
    if (put != got) return 0;
    if (crc) *crc = gxCRC64(*crc, buf, static_cast<size_t>(got));
    if (count) remaining -= static_cast<uint64_t>(got);
  }
}

uint32_t Adler(ReadFn rd, void* src, uint64_t count) {
  unsigned char buf[512];
  uLong sum = 0;  // from 0, not zlib's usual 1
  uint64_t remaining = count;
  for (;;) {
    if (count && remaining == 0) break;
    size_t want = sizeof buf;
    if (count && remaining < want) want = static_cast<size_t>(remaining);
    int64_t got = rd(src, buf, want);
    if (got <= 0) break;
    sum = adler32(sum, buf, static_cast<uInt>(got));
    if (count) remaining -= static_cast<uint64_t>(got);
  }
  return static_cast<uint32_t>(sum);
}

}  // namespace gxfileops

// ---------------------------------------------------------------------------

// The table's guard is ready when the library is loaded; nothing more to do.
void gxLockInit() {}

BOOL gxLock(GXCSTR path) {
  if (!path || !path[0]) return 0;
  return LockKeyed(KeyOf(path));
}

BOOL gxUnlock(GXCSTR path) {
  if (!path || !path[0]) return 0;
  return UnlockKeyed(KeyOf(path));
}

BOOL gxRemove(GXCSTR path) {
  LockKey k = KeyOf(path);
  if (!LockKeyed(k)) return 0;
  BOOL ok = unlink(gxpath::Native(Str(path)).c_str()) == 0 ? 1 : 0;
  UnlockKeyed(k);
  return ok;
}

BOOL gxRemoveFile(GXCSTR path, BOOL force) {
  LockKey k = KeyOf(path);
  if (!LockKeyed(k)) return 0;
  std::string native = gxpath::Native(Str(path));
  BOOL ok = unlink(native.c_str()) == 0 ? 1 : 0;
  if (!ok && force) {
    struct stat st;
    if (lstat(native.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
      chmod(native.c_str(), (st.st_mode & 07777) | S_IWUSR);
      ok = unlink(native.c_str()) == 0 ? 1 : 0;
    }
  }
  UnlockKeyed(k);
  return ok;
}

// Both names' lock entries are taken in one fixed order of the entries
// (EntryBefore), so two opposite moves cannot each hold one lock and wait
// for the other, whatever names they use for the two files.
BOOL gxMoveFile(GXCSTR existingName, GXCSTR newName) {
  if (!existingName || !existingName[0] || !newName || !newName[0]) return 0;
  LockEntry *first, *second;
  if (!HoldPair(KeyOf(existingName), KeyOf(newName), &first, &second)) return 0;
  std::string src = gxpath::Native(Str(existingName));
  std::string dst = gxpath::Native(Str(newName));
  BOOL ok = 0;
  struct stat st;
  if (lstat(src.c_str(), &st) == 0) {  // a missing source never costs the target
    int err = 0;
    if (g_forceXdev.load()) err = EXDEV;
    else if (rename(src.c_str(), dst.c_str()) != 0) err = errno;
    if (err == 0) {
      SyncFolderOf(dst);
      ok = 1;
    } else if (err == EXDEV) {
      ok = MoveAcrossDevices(src, dst) ? 1 : 0;
    }
  }
  ReleasePair(first, second);
  return ok;
}

BOOL gxReplaceFile(GXCSTR replacement, GXCSTR target) {
  if (!replacement || !replacement[0] || !target || !target[0]) return 0;
  LockEntry *first, *second;
  if (!HoldPair(KeyOf(replacement), KeyOf(target), &first, &second)) return 0;
  std::string src = gxpath::Native(Str(replacement));
  std::string dst = gxpath::Native(Str(target));
  BOOL ok = 0;
  struct stat st;
  if (lstat(src.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    struct stat old;
    mode_t mode = stat(dst.c_str(), &old) == 0 ? (old.st_mode & 07777) : (0666 & ~CurrentUmask());
    if (chmod(src.c_str(), mode) == 0 && !g_forceXdev.load() && rename(src.c_str(), dst.c_str()) == 0) {
      SyncFolderOf(dst);
      ok = 1;
    }
  }
  ReleasePair(first, second);
  return ok;
}

int32_t gxRename(GXCSTR existingName, GXCSTR newName) {
  return gxMoveFile(existingName, newName) ? 0 : 1;
}

BOOL gxCreateDir(GXCSTR path, BOOL stay) {
  std::u16string p = Str(path);
  while (p.size() > 1 && IsSep(p.back())) p.pop_back();
  if (p.empty()) return 0;
  size_t cut = p.size();
  while (cut > 0 && !IsSep(p[cut - 1])) --cut;
  if (gxpath::HasWild(p.substr(cut))) return 0;
  std::string native = gxpath::Native(p);
  std::lock_guard<std::recursive_mutex> g(gxpath::CwdMutex());
  if (mkdir(native.c_str(), 0777) != 0) return 0;
  if (stay && chdir(native.c_str()) != 0) return 0;
  return 1;
}

BOOL gxCreatePath(GXCSTR path) {
  std::u16string p = Str(path);
  if (p.size() < 2 || p.size() > kMaxLen || !IsSep(p[0])) return 0;
  size_t i = 0;
  while (i < p.size()) {
    while (i < p.size() && IsSep(p[i])) ++i;
    if (i >= p.size()) break;
    size_t j = i;
    while (j < p.size() && !IsSep(p[j])) ++j;
    std::u16string prefix = p.substr(0, j);
    i = j;
    GXFFSTR rec;
    if (gxFindFirst(prefix.c_str(), &rec, GX_ATTR_DIRECTORY) == 0) {
      gxFindClose(&rec);
      continue;
    }
    if (!gxCreateDir(prefix.c_str(), 0)) return 0;
  }
  return 1;
}

BOOL gxCreateDirectoryRecursive(GXCSTR path) {
  if (!path || !path[0]) return 0;
  if (gxDirExists(path)) return 1;
  std::string native = gxpath::Native(Str(path));
  if (mkdir(native.c_str(), 0777) == 0) return 1;
  if (errno != ENOENT) return 0;
  GXCHAR parent[GX_MAX_PATH];
  if (!gxGetParentDir(path, parent)) return 0;
  if (!gxCreateDirectoryRecursive(parent)) return 0;
  return mkdir(native.c_str(), 0777) == 0 ? 1 : 0;
}

// Linked folders are not entered: a link to a parent would copy forever.
BOOL gxCopyDir(GXCSTR source, GXCSTR target, uint32_t flags) {
  std::u16string src = Str(source), dst = Str(target);
  mkdir(gxpath::Native(dst).c_str(), 0777);
  GXCHAR pattern[GX_MAX_PATH], from[GX_MAX_PATH], to[GX_MAX_PATH];
  if (!gxAppendToPath(source, pattern, u"*.*")) return 1;
  GXFFSTR rec;
  if (flags & GX_COPYDIR_RECURSE) {
    for (int32_t r = gxFindFirst(pattern, &rec, GX_ATTR_DIRECTORY); r == 0; r = gxFindNext(&rec)) {
      std::u16string n = rec.foundName;
      if (n == u"." || n == u"..") continue;
      if (!gxAppendToPath(source, from, rec.foundName) || !gxAppendToPath(target, to, rec.foundName)) continue;
      struct stat st;
      if (lstat(gxpath::Native(from).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
      gxCopyDir(from, to, flags);
    }
    gxFindClose(&rec);
  }
  for (int32_t r = gxFindFirst(pattern, &rec, 0); r == 0; r = gxFindNext(&rec)) {
    if (rec.attrib & GX_ATTR_DIRECTORY) continue;
    if (!gxAppendToPath(source, from, rec.foundName) || !gxAppendToPath(target, to, rec.foundName)) continue;
    gxCopyNamedFile(from, to, (flags & GX_COPYDIR_NOTIMES) ? 0 : 1);
  }
  gxFindClose(&rec);
  return 1;
}

BOOL gxDeleteTree(GXCSTR dir, GXDELTREEPROC progress, void* user) {
  std::u16string d = Str(dir);
  while (d.size() > 1 && IsSep(d.back())) d.pop_back();
  if (d.empty()) return 1;
  std::string native = gxpath::Native(d);
  int fd = open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return 1;  // nothing to walk (a link is never followed)
  TreeWalk w{progress, user};
  if (!CountTree(fd, d.size(), &w) || !DeleteTree(fd, d.size(), &w)) {
    close(fd);
    return 0;
  }
  close(fd);
  rmdir(native.c_str());
  return 1;
}

BOOL gxCompareFiles(GXCSTR a, GXCSTR b) {
  GXFFSTR ra, rb;
  if (!gxGetFileAttrib(a, &ra) || !gxGetFileAttrib(b, &rb) || ra.size != rb.size) return 0;
  // Two regular files: a FIFO or device is refused, never waited on.
  int fa = kvos::OpenRegularFile(gxpath::Native(Str(a)), O_RDONLY);
  int fb = kvos::OpenRegularFile(gxpath::Native(Str(b)), O_RDONLY);
  BOOL same = fa >= 0 && fb >= 0;
  char ba[1024], bb[1024];
  while (same) {
    ssize_t na = ReadFull(fa, ba, sizeof ba);
    ssize_t nb = ReadFull(fb, bb, sizeof bb);
    if (na < 0 || nb < 0 || na != nb || std::memcmp(ba, bb, static_cast<size_t>(na)) != 0) same = 0;
    else if (na == 0) break;
  }
  if (fa >= 0) close(fa);
  if (fb >= 0) close(fb);
  return same;
}

uint64_t gxCRC64(uint64_t crc, const void* data, size_t length) {
  const uint64_t* t = Crc64Table();
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < length; ++i) crc = t[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

BOOL gxSetFileTime(GXCSTR path, const GXFILETIME* created, const GXFILETIME* accessed,
                   const GXFILETIME* written) {
  (void)created;  // creation times cannot be set on this system
  if (!path || !path[0]) return 0;
  int fd = kvos::OpenRegularFile(gxpath::Native(Str(path)), O_WRONLY);
  if (fd < 0) return 0;
  struct timespec ts[2];
  ts[0].tv_sec = ts[1].tv_sec = 0;
  ts[0].tv_nsec = ts[1].tv_nsec = UTIME_OMIT;
  if (accessed) ts[0] = gxpath::FromFileTime(*accessed);
  if (written) ts[1] = gxpath::FromFileTime(*written);
  BOOL ok = futimens(fd, ts) == 0 ? 1 : 0;
  close(fd);
  return ok;
}

// A copy of a file onto itself is refused: opening the target would empty
// the source.
BOOL gxCopyNamedFile(GXCSTR source, GXCSTR target, BOOL keepTimes) {
  std::string src = gxpath::Native(Str(source)), dst = gxpath::Native(Str(target));
  if (src.empty() || dst.empty()) return 0;
  // Regular files only, at both ends: neither open waits on a FIFO.
  int in = kvos::OpenRegularFile(src, O_RDONLY);
  if (in < 0) return 0;
  struct stat ss, ds;
  if (fstat(in, &ss) != 0 ||
      (stat(dst.c_str(), &ds) == 0 && ds.st_dev == ss.st_dev && ds.st_ino == ss.st_ino)) {
    close(in);
    return 0;
  }
  int out = kvos::OpenRegularFile(dst, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out < 0) {
    close(in);
    return 0;
  }
  bool ok = CopyFd(in, out);
  close(in);
  if (ok && keepTimes) {
    struct timespec times[2] = {ss.st_atim, ss.st_mtim};
    futimens(out, times);
  }
  if (close(out) != 0) ok = false;
  return ok ? 1 : 0;
}
