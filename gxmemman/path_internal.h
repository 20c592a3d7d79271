// Helpers shared by the path, directory-search and file-operation code
// (and, for whole writes to a descriptor, by the other code that writes
// files through descriptors). The few marked GXAPI are exported only for
// the library's own tests; they are no part of its interface.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "gxmemman/gxbase.h"

namespace gxpath {

inline bool IsSep(char16_t c) { return c == u'/' || c == u'\\'; }

std::u16string Str(GXCSTR s);                   // null gives empty
GXAPI std::string Native(std::u16string_view path);  // UTF-8, '\' turned into '/'
// Copies s and its terminator to out when it fits cap characters; else 0.
GXAPI bool Put(GXSTR out, const std::u16string& s, size_t cap = GX_MAX_PATH);

// Normalised absolute path: relative paths are joined to the current
// directory; separators become '/'; runs of separators collapse; "." and
// ".." are resolved as text. Empty when the current directory is unknown.
GXAPI std::u16string FullPath(std::u16string_view path);

// The process's current directory (UTF-8), empty on failure.
GXAPI std::string Cwd();
// Serialises every change of the process's current directory.
std::recursive_mutex& CwdMutex();

// Mount table (from the kernel's mountinfo of this process).
struct Mount {
  std::string point;   // mount point, no trailing '/' except for "/"
  std::string source;  // e.g. /dev/sdb1
  std::string fstype;  // e.g. ext4, vfat, iso9660, nfs
};
std::vector<Mount> Mounts();
// The mount holding an absolute native path (longest mount-point prefix by
// whole components); false when there is none.
bool MountOf(const std::string& absPath, Mount* out);
// Root text of a mount: the mount point with a trailing '/'.
std::u16string RootText(const Mount& m);
int32_t DriveTypeOf(const Mount& m);
// The volume label of a mount's device (from the by-label links), or empty.
std::u16string VolumeLabel(const Mount& m);

// Test seams: another mountinfo file and another sysfs / by-label root.
GXAPI void SetMountInfoPath(const std::string& path);  // empty: the real one
GXAPI void SetSysRoot(const std::string& root);        // empty: "/"

// File times: 100 ns since 1601-01-01 UTC.
GXAPI FILETIME ToFileTime(const struct timespec& ts);
struct timespec FromFileTime(const FILETIME& ft);

// The user's private temporary folder (created 0700; owner, mode and not a
// symbolic link checked). Native path without a trailing '/'; false when it
// cannot be had.
bool PrivateTempFolder(std::string* out);

// Removes the temporary files that runs which have ended (killed, say) made
// in the folder and listed there (see gxGetTempFileNameEx), and their
// lists; the files removed. A running process's files stay.
GXAPI int32_t RemoveStaleTempFiles(const std::string& dir);
// For a forked child that is to act as a run of its own: lets go of the
// parent's list (which stays the parent's) and sweeps again.
GXAPI void ForgetTempOwner();

// Windows wildcard match ('*', '?'), ignoring ASCII case; "*.*" matches all.
bool WildMatch(std::u16string_view pattern, std::u16string_view name);
bool HasWild(std::u16string_view s);

// Entry attributes of a file-system entry as the search reports them.
uint32_t AttribOf(const std::u16string& name, const struct stat& st);

// Writes all n bytes to fd, retrying after signals; false on an error or a
// write that takes nothing.
bool WriteAll(int fd, const void* data, size_t n);

}  // namespace gxpath

// Cross-device move seam for tests: while set, rename(2) is treated as
// failing with EXDEV.
namespace gxfileops {
// Byte pumps of the copy and checksum functions: a read gives the bytes
// read (0 at the end, negative on failure), a write the bytes written.
typedef int64_t (*ReadFn)(void* ctx, void* buf, size_t n);
typedef int64_t (*WriteFn)(void* ctx, const void* buf, size_t n);
GXAPI BOOL CopyCRC64(ReadFn rd, void* src, WriteFn wr, void* dst, uint64_t count, uint64_t* crc);
GXAPI uint32_t Adler(ReadFn rd, void* src, uint64_t count);
GXAPI void SetForceCrossDevice(bool on);
GXAPI size_t LockTableSize();   // entries made so far
GXAPI size_t LockEntriesInUse();
// Holders and waiters of the lock entry a path finds (0 when none).
GXAPI int32_t LockUsers(GXCSTR path);
}  // namespace gxfileops
