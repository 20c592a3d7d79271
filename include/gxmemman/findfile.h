// Directory search, drives and current directory.
//
// A "drive" here is a mount point: its root text is the mount point with a
// trailing '/' ("/" for the root file system). Removable and optical media
// are told from the kernel's mount table and the block devices' removable
// flag; iso9660 and udf mounts count as CD, nfs and cifs mounts as remote.
//
// Search patterns take Windows wildcards in their last component ('*', '?';
// "*.*" matches every name), matched without regard to case. Attributes:
// directory for directories, hidden for names beginning with a dot, read-only
// when the caller has no write permission, system for devices, pipes and
// sockets. There is no archive attribute.
#pragma once

#include "gxmemman/gxbase.h"
#include "gxmemman/dates.h"

enum : uint32_t {
  GX_ATTR_READONLY = 0x01,
  GX_ATTR_HIDDEN = 0x02,
  GX_ATTR_SYSTEM = 0x04,
  GX_ATTR_DIRECTORY = 0x10,
  GX_ATTR_ARCHIVE = 0x20,
  GX_FIND_ALL = 0x8000,  // filter: every entry, "." and ".." included
};

struct tagGXFFSTR {
  void* handle;       // open search, null when over or never started
  uint32_t filter;    // attribute filter given to gxFindFirst
  uint64_t size;      // bytes
  uint32_t attrib;    // GX_ATTR_*
  GXCHAR name[GX_MAX_NAME];
  GXCHAR foundName[GX_MAX_NAME];  // the name exactly as stored
  GXFILETIME created;  // the status-change time: creation times do not exist here
  GXFILETIME accessed;
  GXFILETIME written;
};
typedef tagGXFFSTR GXFFSTR;

enum tagGXFILESYSTEM : int32_t {
  GXFS_UNKNOWN = 0,
  GXFS_FAT = 1,        // FAT without case-preserved names
  GXFS_FAT_LONG = 2,   // FAT with long, case-preserved names
  GXFS_NTFS = 4,
  GXFS_POSIX = 8,      // case-sensitive, case-preserving: names are never lower-cased
};

enum tagDRIVETYPE : int32_t {
  GXDRIVE_UNKNOWN = 0,
  GXDRIVE_REMOVABLE = 1,  // removable or CD
  GXDRIVE_FIXED = 2,      // fixed or RAM disk
  GXDRIVE_REMOTE = 4,
};

// Search: 0 when an entry was found, 1 when there is none (search closed).
GXAPI int32_t gxFindFirst(GXCSTR pattern, GXFFSTR* rec, uint32_t filter);
GXAPI int32_t gxFindNext(GXFFSTR* rec);
GXAPI int32_t gxFindClose(GXFFSTR* rec);

GXAPI BOOL gxGetFileAttrib(GXCSTR path, GXFFSTR* rec);
GXAPI BOOL gxFileExists(GXCSTR path);
GXAPI BOOL gxDirExists(GXCSTR path);
GXAPI uint32_t gxGetFileTime(GXCSTR path);

// Volumes and drives.
GXAPI int32_t gxGetFileSystem(GXCSTR path);
GXAPI int32_t gxGetLogicalDriveStrings(int32_t size, GXSTR out);
GXAPI int32_t gxDriveType(GXCSTR path, GXSTR label);
GXAPI int64_t gxGetFreeDiskSpace(GXCSTR path);
GXAPI BOOL gxIsRemovable(GXCSTR path);
GXAPI BOOL gxIsDiskReady(GXCSTR root);  // 1 when the medium is NOT ready

// Current directory (process-wide; every change is serialised).
GXAPI void gxGetDisk(GXSTR out);
GXAPI BOOL gxSetDisk(GXCSTR path);
GXAPI int32_t gxChangeDir(GXCSTR path);
GXAPI BOOL gxGetCwd(GXSTR out, int32_t size);
GXAPI BOOL gxGetCurrentDir(GXSTR out);
GXAPI BOOL gxSetCurrentDir(GXCSTR path, int32_t unused);
