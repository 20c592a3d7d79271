// File operations, checksums and per-path locks.
//
// Per-path locks are keyed by the file's identity (device and inode) or, for
// a name that does not exist, by its normalised full path; a lock is
// recursive and must be given back by the thread that took it. Moves replace
// the target atomically (rename); only across file systems is a regular
// file copied and the source deleted afterwards. Removing a tree never
// follows symbolic links.
#pragma once

#include "gxmemman/gxbase.h"
#include "gxmemman/dates.h"

struct tagGXSTORAGE;
typedef tagGXSTORAGE* GXFILE;

// Flags of gxCopyDir.
enum : uint32_t {
  GX_COPYDIR_RECURSE = 1,   // copy sub-directories too
  GX_COPYDIR_NOTIMES = 2,   // do not carry the files' times over
};

// Progress callback of gxDeleteTree: percent done, user data; non-zero cancels.
typedef int32_t (*GXDELTREEPROC)(int32_t percent, void* user);

// Locks.
GXAPI void gxLockInit();
GXAPI BOOL gxLock(GXCSTR path);
GXAPI BOOL gxUnlock(GXCSTR path);

// Delete, move, rename.
GXAPI BOOL gxRemove(GXCSTR path);
GXAPI BOOL gxRemoveFile(GXCSTR path, BOOL force);
GXAPI BOOL gxMoveFile(GXCSTR existingName, GXCSTR newName);
GXAPI int32_t gxRename(GXCSTR existingName, GXCSTR newName);  // 0 on success
// Puts a finished file in place of another in one step (rename) and makes
// the change durable (the folder is synced). The replacement takes the
// target's permission bits, or 0666 less the umask when there is no target
// yet. Never copies: names on two file systems fail and both files stay.
GXAPI BOOL gxReplaceFile(GXCSTR replacement, GXCSTR target);

// Directories.
GXAPI BOOL gxCreateDir(GXCSTR path, BOOL stay);
GXAPI BOOL gxCreatePath(GXCSTR path);
GXAPI BOOL gxCreateDirectoryRecursive(GXCSTR path);
GXAPI BOOL gxCopyDir(GXCSTR source, GXCSTR target, uint32_t flags);
GXAPI BOOL gxDeleteTree(GXCSTR dir, GXDELTREEPROC progress, void* user);

// Copying, comparing and checksums.
GXAPI BOOL gxCompareFiles(GXCSTR a, GXCSTR b);
GXAPI BOOL gxCopyFile(GXFILE source, GXFILE target, uint64_t count);
GXAPI BOOL gxCopyFileCRC64(GXFILE source, GXFILE target, uint64_t count, uint64_t* crc);
// CRC-64 with the reflected polynomial 0xAD93D23594C935A9, no inversion at
// either end: from 0 it is CRC-64/REDIS. Pass each result on to go on.
GXAPI uint64_t gxCRC64(uint64_t crc, const void* data, size_t length);
// A null time is left unchanged; creation times cannot be set here and are
// ignored.
GXAPI BOOL gxSetFileTime(GXCSTR path, const GXFILETIME* created, const GXFILETIME* accessed,
                         const GXFILETIME* written);
GXAPI BOOL gxCopyNamedFile(GXCSTR source, GXCSTR target, BOOL keepTimes);
// Adler-32 of the bytes read, starting from 0 (not zlib's usual 1).
GXAPI uint32_t gxGetFileAdler(GXFILE stream, uint64_t count);
