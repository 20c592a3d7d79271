// Helpers shared by the path, directory-search and file-operation code:
// text conversions, normalised full paths, the mount table, file times, the
// private temporary folder and wildcard matching.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "kvos/utf.h"
#include "path_internal.h"

namespace gxpath {

namespace {
// Guards the two strings below. It is held only while one of them is copied or set, never during
// the file reads that follow.
std::mutex g_seamMutex;
std::string g_mountInfo;  // empty: /proc/self/mountinfo
std::string g_sysRoot;    // empty: "/"

// The root is put in front as plain text, so rest must begin with '/': root "/tmp/r" and
// "/dev/disk" give "/tmp/r/dev/disk".
std::string SysPath(const std::string& rest) {
  std::lock_guard<std::mutex> g(g_seamMutex);
  if (g_sysRoot.empty()) return rest;
  return g_sysRoot + rest;
}

// mountinfo escapes blanks, tabs, newlines and backslashes as \ooo.
std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // The first digit stops at 3 so that the value fits one byte: "\040" gives 0*64 + 4*8 + 0 =
    // 32, a blank. A backslash without three such digits after it is copied as it stands.
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3' &&
        s[i + 2] >= '0' && s[i + 2] <= '7' && s[i + 3] >= '0' && s[i + 3] <= '7') {
      out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

// False only when the file cannot be opened. An empty file gives true and an empty text, so
// callers test the text before looking at its first character.
bool ReadSmall(const std::string& path, std::string* out) {
  std::ifstream in(path);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  *out = ss.str();
  return true;
}

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }
}  // namespace

std::u16string Str(GXCSTR s) { return s ? std::u16string(s) : std::u16string(); }

std::string Native(std::u16string_view path) { return kvos::NativePath(path); }

// cap counts the terminator: 259 characters need a cap of 260. On failure nothing is written and
// the buffer keeps its old content, which callers use to leave a name unchanged.
bool Put(GXSTR out, const std::u16string& s, size_t cap) {
  if (!out || s.size() + 1 > cap) return false;
  std::copy(s.begin(), s.end(), out);
  out[s.size()] = 0;
  return true;
}

std::string Cwd() {
  std::vector<char> buf(4096);
  if (!getcwd(buf.data(), buf.size())) return std::string();
  return std::string(buf.data());
}

std::recursive_mutex& CwdMutex() {
  static std::recursive_mutex m;
  return m;
}

// Works on the text alone: links are not followed and nothing need exist. "/a/./b/../c/" leaves
// the parts a and c and gives "/a/c/". An empty result means an empty path, or a relative one
// whose current folder could not be had.
std::u16string FullPath(std::u16string_view path) {
  if (path.empty()) return std::u16string();
  std::u16string whole;
  if (!IsSep(path[0])) {
    std::string cwd = Cwd();
    if (cwd.empty()) return std::u16string();
    whole = kvos::ToUtf16(cwd) + u"/";
  }
  whole += path;
  std::vector<std::u16string> parts;
  size_t i = 0;
  while (i < whole.size()) {
    while (i < whole.size() && IsSep(whole[i])) ++i;
    size_t j = i;
    while (j < whole.size() && !IsSep(whole[j])) ++j;
    if (j > i) {
      std::u16string comp = whole.substr(i, j - i);
      if (comp == u"..") {
        // At the root ".." has nothing to take away and is dropped: "/../a" gives "/a".
        if (!parts.empty()) parts.pop_back();
      } else if (comp != u".") {
        parts.push_back(comp);
      }
    }
    i = j;
  }
  std::u16string out;
  for (const auto& p : parts) out += u"/" + p;
  if (out.empty()) out = u"/";
  // A path that named a directory with a trailing separator keeps it.
  if (out.size() > 1 && IsSep(whole.back())) out += u'/';
  return out;
}

// The table is read anew on each call, so mounts that come and go are seen. The file's order is
// kept because MountOf needs it to tell the later of two mounts on one point.
std::vector<Mount> Mounts() {
  std::string file;
  {
    std::lock_guard<std::mutex> g(g_seamMutex);
    file = g_mountInfo.empty() ? "/proc/self/mountinfo" : g_mountInfo;
  }
  std::vector<Mount> out;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    // id parent major:minor root mount-point options [optional...] - fstype source superopts
    std::istringstream ls(line);
    std::vector<std::string> f;
    std::string w;
    while (ls >> w) f.push_back(w);
    // The number of optional fields varies, so type and source are found from the "-". In "25 1
    // 8:2 / /home rw shared:1 - ext4 /dev/sda2 rw" dash is 7, the type is field 8 and the source
    // field 9. 0 means no dash, as the search starts at 6.
    size_t dash = 0;
    for (size_t k = 6; k < f.size(); ++k) {
      if (f[k] == "-") {
        dash = k;
        break;
      }
    }
    if (f.size() < 5 || dash == 0 || dash + 2 >= f.size()) continue;
    Mount m;
    // Decoded only after the line is split, or a blank in a folder name would break it into two
    // fields.
    m.point = Unescape(f[4]);
    m.fstype = f[dash + 1];
    m.source = Unescape(f[dash + 2]);
    out.push_back(m);
  }
  return out;
}

// The longest mount point that is a whole-component prefix wins. For "/mnt/usb/x" the point
// "/mnt/usb" (8) beats "/" (1); for "/mnt/usbkey" it does not count, since the character at 8 is
// 'k'. The path is compared as text, so links in it are not followed.
bool MountOf(const std::string& absPath, Mount* out) {
  if (absPath.empty() || absPath[0] != '/') return false;
  std::vector<Mount> all = Mounts();
  bool found = false;
  size_t best = 0;
  for (const auto& m : all) {
    const std::string& p = m.point;
    bool under = false;
    if (p == "/") {
      under = true;
    } else if (absPath.compare(0, p.size(), p) == 0 &&
               (absPath.size() == p.size() || absPath[p.size()] == '/')) {
      under = true;
    }
    // The later of two mounts on one point hides the earlier one.
    if (under && (!found || p.size() >= best)) {
      *out = m;
      best = p.size();
      found = true;
    }
  }
  // A table that has entries, but none above the path, gives false instead. The stand-alone root
  // has no type or source, so DriveTypeOf gives 2 for it and VolumeLabel an empty text.
  if (!found && all.empty()) {
    // No mount table to be read: the root file system stands alone.
    *out = Mount{"/", "", ""};
    return true;
  }
  return found;
}

std::u16string RootText(const Mount& m) {
  std::u16string r = kvos::ToUtf16(m.point);
  if (r.empty() || r.back() != u'/') r += u'/';
  return r;
}

// The file system type decides first; sysfs is asked only when it settles nothing. Whatever stays
// undecided, such as a source outside /dev or an unreadable flag, ends as 2.
int32_t DriveTypeOf(const Mount& m) {
  const std::string& t = m.fstype;
  if (t == "iso9660" || t == "udf") return 1;
  if (t == "nfs" || t == "nfs4" || t == "cifs" || t == "smb3" || t == "smbfs") return 4;
  if (m.source.compare(0, 5, "/dev/") == 0) {
    std::string dev = m.source.substr(5);
    if (dev.find('/') == std::string::npos && !dev.empty()) {
      // A partition's removable flag is its disk's: /sys/class/block/<part>
      // is a link into the disk's folder.
      std::string link = SysPath("/sys/class/block/" + dev);
      char real[4096];
      std::string folder;
      // The link must be resolved before the parent is taken: the parent of the resolved partition
      // folder is its disk, while that of the link would be /sys/class/block.
      if (realpath(link.c_str(), real)) folder = real;
      std::string flag;
      if (!folder.empty()) {
        struct stat st;
        if (stat((folder + "/partition").c_str(), &st) == 0) {
          folder = folder.substr(0, folder.rfind('/'));
        }
        if (ReadSmall(folder + "/removable", &flag) && !flag.empty() && flag[0] == '1') return 1;
      }
    }
  }
  return 2;
}

std::u16string VolumeLabel(const Mount& m) {
  if (m.source.compare(0, 5, "/dev/") != 0) return std::u16string();
  char dev[4096];
  // The source may itself be a link, so both sides are compared resolved. If it cannot be
  // resolved, its text is used as it is.
  if (!realpath(m.source.c_str(), dev)) snprintf(dev, sizeof dev, "%s", m.source.c_str());
  std::string folder = SysPath("/dev/disk/by-label");
  DIR* d = opendir(folder.c_str());
  if (!d) return std::u16string();
  std::u16string label;
  while (struct dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    char target[4096];
    std::string link = folder + "/" + e->d_name;
    if (!realpath(link.c_str(), target)) continue;
    // Links point at /dev/<name>; under a test root the same name counts.
    std::string t = target, want = dev;
    std::string tn = t.substr(t.rfind('/') + 1), wn = want.substr(want.rfind('/') + 1);
    if (t == want || tn == wn) {
      // udev escapes characters in labels as \xHH.
      std::string raw = e->d_name, txt;
      for (size_t i = 0; i < raw.size(); ++i) {
        // "My\x20Disk" gives "My Disk": the two digits make 32, and the skip of 3 plus the loop's
        // own step passes all four characters.
        if (raw[i] == '\\' && i + 3 < raw.size() && raw[i + 1] == 'x') {
          txt += static_cast<char>(std::strtol(raw.substr(i + 2, 2).c_str(), nullptr, 16));
          i += 3;
        } else {
          txt += raw[i];
        }
      }
      // Converted only once all bytes are gathered, because one UTF-8 character may be spread over
      // several escapes.
      label = kvos::ToUtf16(txt);
      break;
    }
  }
  closedir(d);
  return label;
}

// An empty path brings back the default. Nothing is cached, so the next call of Mounts uses the
// new file.
void SetMountInfoPath(const std::string& path) {
  std::lock_guard<std::mutex> g(g_seamMutex);
  g_mountInfo = path;
}

void SetSysRoot(const std::string& root) {
  std::lock_guard<std::mutex> g(g_seamMutex);
  g_sysRoot = root;
}

// 11644473600 seconds lie between 1601-01-01 and 1970-01-01.
static const int64_t kEpochDiff = 11644473600LL;

// Counts 100-nanosecond ticks from 1601: second 0 of 1970 with 250 nanoseconds gives
// 116444736000000002, the rest being cut off.
FILETIME ToFileTime(const struct timespec& ts) {
  // Times before 1601 give 0, times past the 63-bit tick range its largest
  // value; the bounds are checked before any sum that could overflow.
  constexpr int64_t kLastSecond = (INT64_MAX - 9999999LL) / 10000000LL - kEpochDiff;
  const int64_t sec = static_cast<int64_t>(ts.tv_sec);
  uint64_t u;
  if (sec < -kEpochDiff) {
    u = 0;
  } else if (sec > kLastSecond) {
    u = static_cast<uint64_t>(INT64_MAX);
  } else {
    // The fraction adds at most 9999999 ticks, the room kLastSecond leaves below INT64_MAX.
    const int64_t t = (sec + kEpochDiff) * 10000000LL + ts.tv_nsec / 100;
    u = t < 0 ? 0 : static_cast<uint64_t>(t);
  }
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(u & 0xFFFFFFFFu);
  ft.dwHighDateTime = static_cast<DWORD>(u >> 32);
  return ft;
}

// The split is made before the epoch is shifted, so tv_nsec is never negative, also before 1970:
// 116444735995000000 ticks give -1 seconds and 500000000 nanoseconds.
struct timespec FromFileTime(const FILETIME& ft) {
  uint64_t u = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  struct timespec ts;
  ts.tv_sec = static_cast<time_t>(static_cast<int64_t>(u / 10000000ULL) - kEpochDiff);
  ts.tv_nsec = static_cast<long>((u % 10000000ULL) * 100);
  return ts;
}

bool PrivateTempFolder(std::string* out) {
  const char* base = std::getenv("TMPDIR");
  std::string root = (base && *base == '/') ? base : "/tmp";
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  std::string dir = root + "/korvaline-" + std::to_string(geteuid());
  // A folder that is already there is the usual case after the first run; the checks below decide
  // whether it is accepted.
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  // lstat, so that a link at this name is seen as a link and not as the folder it points to.
  if (lstat(dir.c_str(), &st) != 0) return false;
  // Someone else's folder, a link or a folder others can enter is refused.
  if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 0077) != 0) return false;
  *out = dir;
  return true;
}

bool HasWild(std::u16string_view s) {
  return s.find(u'*') != std::u16string_view::npos || s.find(u'?') != std::u16string_view::npos;
}

// Only the last star is remembered: on a mismatch it takes one more character and matching resumes
// behind it. With "*ab" and "aab" the 'b' fails at index 1, mark moves to 1, and "ab" then
// matches. Earlier stars need no second try, so there is no recursion.
static bool Match(std::u16string_view p, std::u16string_view n) {
  size_t pi = 0, ni = 0, star = std::u16string_view::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == u'?' || Lower(p[pi]) == Lower(n[ni]))) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == u'*') {
      star = pi++;
      mark = ni;
    } else if (star != std::u16string_view::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == u'*') ++pi;
  return pi == p.size();
}

bool WildMatch(std::u16string_view pattern, std::u16string_view name) {
  if (pattern == u"*.*" || pattern == u"*") return true;
  if (Match(pattern, name)) return true;
  // "name.*" also matches a name without an extension, as on the system the
  // patterns come from.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == u".*" &&
      name.find(u'.') == std::u16string_view::npos) {
    return Match(pattern.substr(0, pattern.size() - 2), name);
  }
  return false;
}

// write may take only part of the data, so the rest is offered again. On false some bytes may
// already be in the file.
bool WriteAll(int fd, const void* data, size_t n) {
  const auto* p = static_cast<const char*>(data);
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    // A result of 0 counts as failure too, or the loop might never end.
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// The name must be the bare entry name, as only its first character is tested for the dot.
uint32_t AttribOf(const std::u16string& name, const struct stat& st) {
  uint32_t a = 0;
  if (S_ISDIR(st.st_mode)) a |= 0x10;
  else if (!S_ISREG(st.st_mode)) a |= 0x04;
  if (!name.empty() && name[0] == u'.' && name != u"." && name != u"..") a |= 0x02;
  // The program never changes its user or group, so they are asked once:
  // a folder walk calls this for every entry.
  static const uid_t user = geteuid();
  static const gid_t group = getegid();
  mode_t w;
  // One class alone counts, as in the kernel's own check: a file of this user with mode 0464 gets
  // 0x01 although its group may write.
  if (st.st_uid == user) w = S_IWUSR;
  else if (st.st_gid == group) w = S_IWGRP;
  else w = S_IWOTH;
  if (!(st.st_mode & w)) a |= 0x01;
  return a;
}

}  // namespace gxpath
