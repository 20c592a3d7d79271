// One running application per user and application key: the first start
// holds a lock in $XDG_RUNTIME_DIR/korvaline and listens on a Unix-domain
// socket beside it; a later start connects, hands over its command-line
// items and ends. The running frame receives each item as message 1131.
//
// The folder must be the user's own (0700, not a link); the peer's uid is
// checked on both ends (SO_PEERCRED). Messages: a 32-bit item count, then
// per item a 32-bit length in UTF-16 units and the units, little-endian;
// the running side answers one byte when it has taken the items.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cerrno>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "internal.h"
#include "kvos/msgqueue.h"
#include "kvos/utf.h"

namespace {

const uint32_t kMaxItems = 256;
const uint32_t kMaxItemUnits = 32767;

struct Listener {
  int lockFd = -1;
  int listenFd = -1;
  int wakePipe[2] = {-1, -1};
  std::string socketPath;
  // Held by pointer: a process that ends without stopping the listener
  // must not run a joinable thread's destructor.
  std::thread* thread = nullptr;
  HWND frame;
} g_listener;

// The channel folder, created 0700 and checked to be ours; empty when
// there is none to trust.
std::string ChannelFolder() {
  const char* run = std::getenv("XDG_RUNTIME_DIR");
  if (!run || !*run) return "";
  std::string dir = std::string(run) + "/korvaline";
  ::mkdir(dir.c_str(), 0700);
  struct stat st;
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077)) {
    gxw::TraceLine("instance: channel folder not private: " + dir);
    return "";
  }
  return dir;
}

std::string KeyName(const char16_t* appKey) {
  std::string k = kvos::ToUtf8(appKey ? appKey : u"");
  std::string out;
  for (char c : k) out.push_back((std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_');
  return out.empty() ? "app" : out;
}

bool PeerIsUs(int fd) {
  struct ucred cred;
  socklen_t len = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

bool WriteAll(int fd, const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n) {
    ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool ReadAll(int fd, void* data, size_t n) {
  char* p = static_cast<char*>(data);
  while (n) {
    ssize_t r = ::recv(fd, p, n, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

void PutU32(std::string* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// One hand-over on the channel: the item count (at most kMaxItems), then
// for each item its length in UTF-16 units (at most kMaxItemUnits) and the
// units, every number and unit little-endian. `read` fills exactly n bytes
// or fails; a message that breaks the frame is dropped whole.
bool DecodeHandOver(const std::function<bool(void*, size_t)>& read, std::vector<std::u16string>* items) {
  auto u32 = [&](uint32_t* v) {
    unsigned char b[4];
    if (!read(b, 4)) return false;
    *v = b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
    return true;
  };
  items->clear();
  uint32_t count = 0;
  if (!u32(&count) || count > kMaxItems) return false;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t units = 0;
    if (!u32(&units) || units > kMaxItemUnits) return false;
    std::vector<unsigned char> bytes(units * 2u);
    if (units && !read(bytes.data(), bytes.size())) return false;
    std::u16string s(units, u'\0');
    for (uint32_t k = 0; k < units; ++k) s[k] = static_cast<char16_t>(bytes[2 * k] | bytes[2 * k + 1] << 8);
    items->push_back(std::move(s));
  }
  return true;
}

std::string EncodeHandOver(const std::vector<std::u16string>& items) {
  std::string msg;
  const uint32_t count = static_cast<uint32_t>(std::min<size_t>(items.size(), kMaxItems));
  PutU32(&msg, count);
  for (uint32_t i = 0; i < count; ++i) {
    const std::u16string& s = items[i];
    const uint32_t units = static_cast<uint32_t>(std::min<size_t>(s.size(), kMaxItemUnits));
    PutU32(&msg, units);
    for (uint32_t k = 0; k < units; ++k) {
      msg.push_back(static_cast<char>(s[k] & 0xFF));
      msg.push_back(static_cast<char>(s[k] >> 8));
    }
  }
  return msg;
}

void SetTimeouts(int fd, int ms) {
  struct timeval tv;
  tv.tv_sec = ms / 1000;
  tv.tv_usec = (ms % 1000) * 1000;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// Reads one hand-over and posts its items to the frame.
void Serve(int fd, HWND frame) {
  SetTimeouts(fd, 2000);
  if (!PeerIsUs(fd)) {
    gxw::TraceLine("instance: peer of another user refused");
    return;
  }
  std::vector<std::u16string> items;
  if (!DecodeHandOver([fd](void* data, size_t n) { return ReadAll(fd, data, n); }, &items)) return;
  gxw::TraceLine("instance: " + std::to_string(items.size()) + " item(s) handed over");
  for (const std::u16string& s : items)
    PostMessage(frame, GX_MSG_HANDOVER, 0, reinterpret_cast<LPARAM>(new std::u16string(s)));
  char ack = 1;
  WriteAll(fd, &ack, 1);
}

void ListenLoop(int listenFd, int wakeFd, HWND frame, int lingerMs, std::promise<void>* started) {
  // While the headless run lingers for hand-overs, the loop of the main
  // thread must not take the quiet for a stall; the starter waits until
  // this thread counts as busy.
  bool busy = lingerMs > 0;
  if (busy) kvos::BeginBusy();
  started->set_value();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lingerMs);
  for (;;) {
    int timeout = -1;
    if (busy) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        kvos::EndBusy();
        busy = false;
      } else {
        timeout = static_cast<int>(left.count());
      }
    }
    struct pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    int n = ::poll(fds, 2, timeout);
    if (n < 0 && errno != EINTR) break;
    if (fds[1].revents) break;
    if (n > 0 && (fds[0].revents & POLLIN)) {
      int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        Serve(fd, frame);
        ::close(fd);
        if (busy) deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lingerMs);
      }
    }
  }
  if (busy) kvos::EndBusy();
  kvos::ResetQueue();
}

int LingerMs() {
  const char* s = std::getenv("GX_HANDOVER_WAIT_MS");
  if (!s || !*s) return 0;
  long v = std::strtol(s, nullptr, 10);
  return v < 0 ? 0 : v > 600000 ? 600000 : static_cast<int>(v);
}

// How long a second start waits for the running application to listen,
// and once connected to take its items (GX_HANDOVER_REPLY_MS, 100 ms to 60 s; 5 s without).
int HandOverWaitMs() {
  const char* s = std::getenv("GX_HANDOVER_REPLY_MS");
  if (!s || !*s) return 5000;
  long v = std::strtol(s, nullptr, 10);
  return v < 100 ? 100 : v > 60000 ? 60000 : static_cast<int>(v);
}

GXHANDOVERITEMPROC g_itemProc = nullptr;

// The item as it is handed over: names made absolute against this
// process's folder.
std::u16string HandOverItem(const char16_t* item) {
  std::vector<char16_t> out(4096, u'\0');
  if (g_itemProc) {
    g_itemProc(item, out.data(), static_cast<int32_t>(out.size()));
    out.back() = 0;
    return out.data();
  }
  std::u16string s = item;
  bool isSwitch = s.size() >= 3 && s[0] == u'-' && s[2] == u':';
  if (s.empty() || isSwitch || s[0] == u'/' || s[0] == u'-') return s;
  char cwd[4096];
  if (!::getcwd(cwd, sizeof cwd)) return s;
  std::u16string dir = kvos::ToUtf16(cwd);
  if (dir.empty() || dir.back() != u'/') dir.push_back(u'/');
  return dir + s;
}

bool FillAddress(const std::string& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  if (path.size() >= sizeof addr->sun_path) return false;
  std::memcpy(addr->sun_path, path.c_str(), path.size());
  return true;
}

}  // namespace

void gxSetHandOverItemProc(GXHANDOVERITEMPROC proc) { g_itemProc = proc; }

namespace {

struct DocLock {
  std::string resolved;  // the real path the lock stands for
  std::u16string name;   // the name it was taken with
  int fd;
};
std::vector<DocLock> g_docLocks;

std::string Resolved(const char16_t* file) {
  if (!file || !file[0]) return "";
  char full[PATH_MAX];
  return ::realpath(kvos::ToUtf8(file).c_str(), full) ? std::string(full) : std::string();
}

// A private folder of the user's for document locks when there is no
// runtime folder: $XDG_CACHE_HOME/korvaline/locks ($HOME/.cache without an
// absolute XDG_CACHE_HOME). Empty when it cannot be made private.
std::string CacheLockFolder() {
  std::string base;
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache && cache[0] == '/') {
    base = cache;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') return "";
    base = std::string(home) + "/.cache";
    ::mkdir(base.c_str(), 0700);
  }
  std::string dir = base + "/korvaline";
  ::mkdir(dir.c_str(), 0700);
  dir += "/locks";
  ::mkdir(dir.c_str(), 0700);
  struct stat st;
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077)) {
    gxw::TraceLine("instance: lock folder not private: " + dir);
    return "";
  }
  return dir;
}

// 64-bit FNV-1a of the resolved path: the lock file's name.
std::string PathKey(const std::string& path) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : path) h = (h ^ c) * 1099511628211ull;
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
  return out;
}

}  // namespace

int32_t gxLockDocument(const char16_t* file) {
  const std::string resolved = Resolved(file);
  if (resolved.empty()) return 0;
  for (const DocLock& l : g_docLocks)
    if (l.resolved == resolved) return 1;
  // The lock is a file of its own named after the resolved path, never the
  // document: saving replaces the document (a new file renamed over it),
  // and a lock on the old file would no longer stand for it.
  std::string dir = ChannelFolder();
  if (dir.empty()) dir = CacheLockFolder();
  int fd = -1;
  if (!dir.empty()) {
    fd = ::open((dir + "/doc-" + PathKey(resolved) + ".lock").c_str(),
                O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  } else {
    // No private folder at all (no usable home): the lock lies on the file
    // itself, which holds until the first save (opened without blocking,
    // so a FIFO cannot stall the start).
    fd = ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  }
  if (fd < 0) return 0;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    gxw::TraceLine("instance: " + resolved + " is open in another application");
    return 0;
  }
  g_docLocks.push_back({resolved, file, fd});
  return 1;
}

void gxUnlockDocument(const char16_t* file) {
  if (!file) return;
  for (size_t i = 0; i < g_docLocks.size(); ++i) {
    if (g_docLocks[i].name == file || g_docLocks[i].resolved == Resolved(file)) {
      ::close(g_docLocks[i].fd);  // the lock file stays: removing it would race a new holder
      g_docLocks.erase(g_docLocks.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

void gxForEachDocumentLock(void (*proc)(const char16_t* file, void* data), void* data) {
  if (!proc) return;
  std::vector<std::u16string> names;
  for (const DocLock& l : g_docLocks) names.push_back(l.name);
  for (const std::u16string& n : names) proc(n.c_str(), data);
}

namespace gxw {

int32_t InstanceHandOver(const char16_t* appKey, char16_t** items) {
  if (g_listener.lockFd >= 0) return 0;  // this process runs the application
  std::string dir = ChannelFolder();
  if (dir.empty()) return 0;
  std::string base = dir + "/" + KeyName(appKey);
  int lock = ::open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock < 0) return 0;
  if (::flock(lock, LOCK_EX | LOCK_NB) == 0) {
    // The first start: it runs and will listen.
    g_listener.lockFd = lock;
    g_listener.socketPath = base + ".sock";
    return 0;
  }
  sockaddr_un addr;
  if (!FillAddress(base + ".sock", &addr)) {
    ::close(lock);
    return 0;
  }
  // The running one may still be starting and not listen yet: keep trying
  // while it holds the lock, for as long as a reply may take. Should it end
  // meanwhile, this start takes the lock and runs itself; should it never
  // listen (stopped or hung before it does), this start ends as when the
  // items are not taken, instead of waiting for ever.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(HandOverWaitMs());
  for (int attempt = 0;; ++attempt) {
    if (attempt && ::flock(lock, LOCK_EX | LOCK_NB) == 0) {
      gxw::TraceLine("instance: the running application ended; running instead");
      g_listener.lockFd = lock;
      g_listener.socketPath = base + ".sock";
      return 0;
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) break;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
      ::close(lock);
      SetTimeouts(fd, HandOverWaitMs());
      if (!PeerIsUs(fd)) {
        // Someone else's socket in our private folder: nothing is handed
        // to it, and this start does not run beside the lock's holder.
        gxw::TraceLine("instance: running side belongs to another user; this start ends");
        ::close(fd);
        return -1;
      }
      std::vector<std::u16string> list;
      for (char16_t** p = items; p && *p && list.size() < kMaxItems; ++p) list.push_back(HandOverItem(*p));
      const uint32_t count = static_cast<uint32_t>(list.size());
      const std::string msg = EncodeHandOver(list);
      char ack = 0;
      bool ok = WriteAll(fd, msg.data(), msg.size()) && ReadAll(fd, &ack, 1) && ack == 1;
      ::close(fd);
      if (ok) {
        gxw::TraceLine("instance: handed " + std::to_string(count) + " item(s) to the running application");
        return 1;
      }
      // The running application holds the lock but did not take the items
      // within the wait. This start must not go on as a second designer
      // without the lock: the first may take the items yet when it
      // resumes, and both would then open the same files. Only when the
      // first has ended meanwhile does this start run in its place.
      int again = ::open((base + ".lock").c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
      if (again >= 0 && ::flock(again, LOCK_EX | LOCK_NB) == 0) {
        gxw::TraceLine("instance: the running application ended; running instead");
        g_listener.lockFd = again;
        g_listener.socketPath = base + ".sock";
        return 0;
      }
      if (again >= 0) ::close(again);
      gxw::TraceLine("instance: running application not reached; this start ends");
      return -1;
    }
    ::close(fd);
    if (std::chrono::steady_clock::now() >= giveUp) break;
    if (attempt == 50) gxw::TraceLine("instance: waiting for the running application");
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  ::close(lock);
  gxw::TraceLine("instance: running application not reached; this start ends");
  return -1;
}

void InstanceListen(HWND frame) {
  if (g_listener.lockFd < 0 || g_listener.listenFd >= 0) return;
  sockaddr_un addr;
  if (!FillAddress(g_listener.socketPath, &addr)) return;
  ::unlink(g_listener.socketPath.c_str());  // left by a run that died; we hold the lock
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  mode_t old = ::umask(077);
  bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd, 8) == 0;
  ::umask(old);
  if (!ok || ::pipe2(g_listener.wakePipe, O_CLOEXEC) != 0) {
    ::close(fd);
    return;
  }
  g_listener.listenFd = fd;
  g_listener.frame = frame;
  gxw::TraceLine("instance: listening");
  std::promise<void> started;
  std::future<void> ready = started.get_future();
  g_listener.thread = new std::thread(ListenLoop, fd, g_listener.wakePipe[0], frame, LingerMs(), &started);
  ready.wait();
}

void InstanceStopListening() {
  if (g_listener.listenFd < 0) return;
  char b = 1;
  if (::write(g_listener.wakePipe[1], &b, 1) < 0) {
  }
  // A hand-over being served is finished (posted and acknowledged) before
  // the thread ends; connections still waiting to be accepted are closed
  // unanswered, so their second starts are told no.
  if (g_listener.thread) {
    g_listener.thread->join();
    delete g_listener.thread;
    g_listener.thread = nullptr;
  }
  ::close(g_listener.listenFd);
  ::close(g_listener.wakePipe[0]);
  ::close(g_listener.wakePipe[1]);
  ::unlink(g_listener.socketPath.c_str());
  g_listener.listenFd = -1;
  g_listener.wakePipe[0] = g_listener.wakePipe[1] = -1;
  gxw::TraceLine("instance: no longer listening");
}

void InstanceStop() {
  InstanceStopListening();
  if (g_listener.lockFd >= 0) ::close(g_listener.lockFd);
  g_listener = Listener{};
}

}  // namespace gxw

std::string gxHandOverEncode(const std::vector<std::u16string>& items) { return EncodeHandOver(items); }

BOOL gxHandOverDecode(const void* data, size_t size, std::vector<std::u16string>* items, size_t* used) {
  if (!items) return 0;
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  size_t at = 0;
  auto read = [&](void* out, size_t n) {
    if (n > size - at) return false;
    if (n) std::memcpy(out, bytes + at, n);
    at += n;
    return true;
  };
  const bool ok = DecodeHandOver(read, items);
  if (used) *used = ok ? at : 0;
  if (!ok) items->clear();
  return ok ? 1 : 0;
}
