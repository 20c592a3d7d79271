/*
 * Wraps POSIX file calls for reading whole files, replacing them atomically, making folders and
 * locking. Both readers open through OpenRegularFile, which turns away anything but a regular
 * file. A stream from OpenWriteStream sends its output through WriteAll, which applies the failure
 * armed by TestFailWrites and keeps the error per thread until TakeWriteError collects it.
 * ReplaceFile calls write itself, so neither the armed failure nor the kept error touches it.
 */
#include "kvos/fileio.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace kvos {

namespace {

// The armed failure of TestFailWrites: its error (0: none) and the bytes
// still written before it.
std::mutex g_failMutex;
int g_failError = 0;
uint64_t g_failAfter = 0;
// Lets unarmed writes skip the mutex. It is only a hint: g_failError is read again under the lock,
// since a disarm may come in between.
std::atomic<bool> g_failArmed{false};
thread_local int t_writeError = 0;

// How many of `size` bytes may be written before the armed failure; sets
// *error when the write is to fail after them.
size_t AllowedBytes(size_t size, int* error) {
  *error = 0;
  if (!g_failArmed.load(std::memory_order_relaxed)) return size;
  std::lock_guard<std::mutex> lock(g_failMutex);
  if (!g_failError) return size;
  // Armed with 10 bytes, a write of 6 passes and leaves 4; the next write of 6 gets 4 and the
  // error. The budget then stays 0, so later non-empty writes fail at once until TestFailWrites is
  // called again.
  if (size <= g_failAfter) {
    g_failAfter -= size;
    return size;
  }
  const size_t allowed = static_cast<size_t>(g_failAfter);
  g_failAfter = 0;
  *error = g_failError;
  return allowed;
}

// The cookie is the descriptor number itself cast to a pointer, so there is nothing to allocate or
// free.
ssize_t StreamRead(void* cookie, char* buffer, size_t size) {
  ssize_t n;
  do {
    n = ::read(static_cast<int>(reinterpret_cast<intptr_t>(cookie)), buffer, size);
  } while (n < 0 && errno == EINTR);
  return n;
}

ssize_t StreamWrite(void* cookie, const char* buffer, size_t size) {
  // stdio takes a short count or -1 as a failed write, errno its cause.
  return WriteAll(static_cast<int>(reinterpret_cast<intptr_t>(cookie)), buffer, size) ? static_cast<ssize_t>(size)
                                                                                       : -1;
}

int StreamSeek(void* cookie, off64_t* offset, int whence) {
  const off64_t at = ::lseek64(static_cast<int>(reinterpret_cast<intptr_t>(cookie)), *offset, whence);
  if (at < 0) return -1;
  *offset = at;
  return 0;
}

int StreamClose(void* cookie) { return ::close(static_cast<int>(reinterpret_cast<intptr_t>(cookie))); }

}  // namespace

// On false, a leading part of the data may already be in the file. A later success does not clear
// the kept error.
bool WriteAll(int fd, const void* data, size_t size) {
  int failure = 0;
  const size_t allowed = AllowedBytes(size, &failure);
  const auto* p = static_cast<const unsigned char*>(data);
  size_t left = allowed;
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      t_writeError = errno;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // The allowed bytes have really been written by now, so the armed failure leaves a partial write
  // behind, as a full disk can.
  if (failure) {
    errno = t_writeError = failure;
    return false;
  }
  return true;
}

int TakeWriteError() {
  const int error = t_writeError;
  t_writeError = 0;
  return error;
}

// Once this succeeds the stream owns fd, and fclose closes it; on null the caller still does.
// Output is buffered, so a failed write may show only at fflush or fclose.
FILE* OpenWriteStream(int fd, const char* mode) {
  if (fd < 0 || !mode) {
    errno = EINVAL;
    return nullptr;
  }
  cookie_io_functions_t io{};
  io.read = StreamRead;
  io.write = StreamWrite;
  io.seek = StreamSeek;
  io.close = StreamClose;
  return fopencookie(reinterpret_cast<void*>(static_cast<intptr_t>(fd)), mode, io);
}

void TestFailWrites(int error, uint64_t afterBytes) {
  std::lock_guard<std::mutex> lock(g_failMutex);
  g_failError = error;
  g_failAfter = afterBytes;
  g_failArmed.store(error != 0, std::memory_order_relaxed);
}

// O_NONBLOCK keeps the open from hanging on a FIFO that has no writer. The type is checked on the
// open descriptor, so a path swapped meanwhile cannot change the answer.
int OpenRegularFile(const std::string& path, int flags, unsigned mode) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, static_cast<mode_t>(mode));
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat st;
  const bool known = ::fstat(fd, &st) == 0;
  if (!known || !S_ISREG(st.st_mode)) {
    // The cause is saved first because close may overwrite errno.
    const int why = !known ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    errno = why;
    return -1;
  }
  // Reads and writes of a regular file wait as they always do.
  if (!(flags & O_NONBLOCK)) {
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
      const int why = errno;
      ::close(fd);
      errno = why;
      return -1;
    }
  }
  return fd;
}

// A missing file counts as success with empty bytes. After a read error, what was read so far
// stays in bytes.
bool ReadWholeFile(const std::string& path, std::string* bytes) {
  bytes->clear();
  const int fd = OpenRegularFile(path, O_RDONLY);
  if (fd < 0) return errno == ENOENT;
  char buf[65536];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    bytes->append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return ok;
}

// Unlike ReadWholeFile, a missing file is a failure here, and every failure leaves bytes empty.
bool ReadFileCapped(const std::string& path, size_t maxBytes, std::string* bytes) {
  bytes->clear();
  const int fd = OpenRegularFile(path, O_RDONLY);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && static_cast<uint64_t>(st.st_size) <= maxBytes;
  if (ok) bytes->reserve(static_cast<size_t>(st.st_size));
  // The size is checked again while reading: a file that grows after the
  // stat still never takes more than maxBytes.
  char buf[65536];
  while (ok) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    // The size held never exceeds maxBytes, so the subtraction cannot wrap. With a cap of 100 and
    // 70 held, a read of 40 exceeds the 30 left and fails.
    if (static_cast<size_t>(n) > maxBytes - bytes->size()) ok = false;
    else bytes->append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  if (!ok) bytes->clear();
  return ok;
}

bool MakeFolders(const std::string& dir) {
  if (dir.empty()) return true;
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const size_t slash = dir.rfind('/');
  if (slash != std::string::npos && slash > 0 && !MakeFolders(dir.substr(0, slash))) return false;
  if (::mkdir(dir.c_str(), 0700) == 0) return true;
  // EEXIST is fine if a folder is there: another process may have made it, or "a/b/" ended in a
  // slash and the recursion just made "a/b".
  return errno == EEXIST && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeParentFolders(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return true;  // working folder or the root
  return MakeFolders(path.substr(0, slash));
}

// Locks a sibling file, because ReplaceFile puts a new inode at path and a lock on the old one
// would no longer exclude newcomers. Waits until the lock is free.
FileLock::FileLock(const std::string& path) {
  fd_ = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) return;
  int rc;
  while ((rc = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
  }
  held_ = rc == 0;
}

FileLock::~FileLock() {
  if (fd_ < 0) return;
  if (held_) ::flock(fd_, LOCK_UN);
  ::close(fd_);
}

// The temporary sits beside the target so the rename stays on one filesystem and readers see
// either the old or the new content.
bool ReplaceFile(const std::string& path, std::string_view bytes, ReplaceMode mode, ReplaceSync sync) {
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  std::string tmpl = path + ".XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back(0);
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return false;
  bool ok = true;
  if (mode == ReplaceMode::KeepOld) {
    // mkstemp makes the temporary 0600; it takes the old file's bits.
    struct stat st;
    mode_t bits;
    if (::stat(path.c_str(), &st) == 0) {
      bits = st.st_mode & 07777;
    } else {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      // For a new file, a umask of 022 gives 0644.
      bits = 0666 & ~mask;
    }
    ok = ::fchmod(fd, bits) == 0;
  }
  size_t done = 0;
  while (ok && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // Data is synced before the rename, so a crash cannot leave the name on unwritten content.
  ok = ok && (sync == ReplaceSync::Regenerable || ::fsync(fd) == 0);
  // close stands first so that it runs even after a failure.
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(name.data(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(name.data());
    return false;
  }
  if (sync == ReplaceSync::Regenerable) return true;
  // The rename itself is durable only once the folder is synced.
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool RemoveUnheldFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat held {}, named {};
  // The lock attempt does not wait, so a file locked elsewhere stays. Inode and device are
  // compared after locking because the name may have come to mean another file since the open.
  const bool removed = flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
                       lstat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
                       held.st_dev == named.st_dev && unlink(path.c_str()) == 0;
  close(fd);
  return removed;
}

}  // namespace kvos
