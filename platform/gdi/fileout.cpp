// Output files of the printer family and the image writers: the checks on
// a target before anything is made, the locked temporary files written
// beside it, their commit over the target and the sweep of temporary files
// that a killed run left behind.
//
// A temporary file is named after the file it becomes (".NAME.print-XXXXXX.tmp")
// and held under an exclusive lock while its job lives. A job that was
// killed leaves its file unlocked: the next output into the same folder
// removes such files (whichever target they were for), never one that a
// running job holds or one of another name.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>

#include "gxmemman/fileops.h"
#include "gxwin/print.h"
#include "kvos/fileio.h"
#include "kvos/utf.h"
#include "printer_internal.h"

namespace kvgdi {

namespace {

constexpr char kTempMark[] = ".print-";
constexpr char kTempEnd[] = ".tmp";
constexpr size_t kTempRandom = 6;  // mkostemps' XXXXXX

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Join(const std::string& folder, const std::string& name) {
  return (folder == "/" ? std::string() : folder) + "/" + name;
}

// Whether a folder entry is a temporary output file of some print:
// "." + name + ".print-" + six letters or digits + ".tmp".
bool IsTempPrint(const std::string& entry) {
  const size_t tail = std::strlen(kTempMark) + kTempRandom + std::strlen(kTempEnd);
  if (entry.size() <= 1 + tail || entry[0] != '.') return false;
  const std::string rest = entry.substr(entry.size() - tail);
  if (rest.compare(0, std::strlen(kTempMark), kTempMark) != 0 ||
      rest.compare(rest.size() - std::strlen(kTempEnd), std::strlen(kTempEnd), kTempEnd) != 0)
    return false;
  for (size_t i = std::strlen(kTempMark); i < std::strlen(kTempMark) + kTempRandom; ++i) {
    const char c = rest[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

}  // namespace

void IgnoreFileSizeSignal() {
  // Past the process's file size limit the kernel sends SIGXFSZ, whose
  // default ends the run at once, with no word and the temporary file left
  // behind. Ignored, the write fails with EFBIG and the job reports it.
  static std::once_flag once;
  std::call_once(once, [] { std::signal(SIGXFSZ, SIG_IGN); });
}

int32_t CheckOutputTarget(const std::string& target, std::string* why) {
  auto fail = [&](int32_t code, const std::string& text) {
    if (why) *why = text;
    return code;
  };
  const std::string name = NameOf(target);
  if (target.empty() || name.empty() || name == "." || name == "..")
    return fail(GX_PRINT_ERR_NOT_A_FILE, target + ": not a file name");
  struct stat st {};
  if (lstat(target.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) return fail(GX_PRINT_ERR_NOT_A_FILE, target + " is a symbolic link; it is not written through");
    if (!S_ISREG(st.st_mode)) return fail(GX_PRINT_ERR_NOT_A_FILE, target + " is not a regular file");
    // Read only: no write permission for this user, or none for anyone
    // (which the superuser's access check would not see).
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(target.c_str(), W_OK) != 0)
      return fail(GX_PRINT_ERR_READ_ONLY, target + ": the file is read only");
  } else if (errno != ENOENT) {
    return fail(GX_PRINT_ERR_FOLDER, target + ": " + std::strerror(errno));
  }
  const std::string folder = FolderOf(target);
  struct stat fs {};
  if (stat(folder.c_str(), &fs) != 0 || !S_ISDIR(fs.st_mode))
    return fail(GX_PRINT_ERR_FOLDER, "the folder " + folder + " does not exist");
  if (access(folder.c_str(), W_OK | X_OK) != 0)
    return fail(GX_PRINT_ERR_FOLDER, "the folder " + folder + " cannot be written to (" + std::strerror(errno) + ")");
  return 0;
}

int32_t RemoveStaleOutputTemps(const std::string& target) {
  const std::string folder = FolderOf(target);
  DIR* dir = opendir(folder.c_str());
  if (!dir) return 0;
  std::vector<std::string> stale;
  while (const dirent* e = readdir(dir))
    if (IsTempPrint(e->d_name)) stale.push_back(e->d_name);
  closedir(dir);
  int32_t removed = 0;
  // Only files no running job holds.
  for (const std::string& name : stale)
    if (kvos::RemoveUnheldFile(Join(folder, name))) ++removed;
  return removed;
}

int MakeOutputTemp(const std::string& final, std::string* temp, int* error) {
  std::string name = Join(FolderOf(final), "." + NameOf(final) + kTempMark + "XXXXXX" + kTempEnd);
  const int fd = mkostemps(name.data(), static_cast<int>(std::strlen(kTempEnd)), O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = errno;
    return -1;
  }
  // Held for the job's life: the sweep of another run leaves it alone.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (error) *error = errno;
    close(fd);
    unlink(name.c_str());
    return -1;
  }
  *temp = name;
  return fd;
}

bool CommitOutput(const std::string& temp, const std::string& target) {
  // The one rename the saves use too: the folder is synced afterwards.
  return gxReplaceFile(kvos::ToUtf16(temp).c_str(), kvos::ToUtf16(target).c_str()) != 0;
}

int32_t WriteErrorCode(int error, const std::string& target, std::string* why) {
  const char* text = std::strerror(error);
  int32_t code = GX_PRINT_ERR_WRITE;
  std::string said;
  if (error == ENOSPC || error == EDQUOT) {
    code = GX_PRINT_ERR_DISK_FULL;
    said = "the disk is full";
  } else if (error == EFBIG) {
    code = GX_PRINT_ERR_TOO_LARGE;
    said = "the file would pass the file size limit";
  } else if (error == EACCES || error == EPERM || error == EROFS) {
    code = GX_PRINT_ERR_FOLDER;
    said = "the folder " + FolderOf(target) + " cannot be written to";
  } else {
    said = text;
  }
  if (why) *why = target + ": " + said + " (" + text + ")";
  return code;
}

}  // namespace kvgdi
