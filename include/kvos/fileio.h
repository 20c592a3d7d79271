// Whole-file reading (optional or capped), folder making and the locked atomic replace that the
// settings store and the registry hives share. Paths are native (UTF-8).
#pragma once

#include "kvos/api.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace kvos {

// Opens a file named from outside (a document, a merge source, an index,
// the settings) with open(2) flags (O_RDONLY, or a write mode with O_CREAT
// and the like; O_NOFOLLOW may be added) so that it never waits: the open is
// non-blocking, so a FIFO or device with no peer cannot hold the caller,
// and only a regular file is taken. The descriptor is made blocking again
// and closes on exec. -1 with errno set when the open fails, EISDIR for a
// folder and EINVAL for anything else that is not a regular file.
KVOSAPI int OpenRegularFile(const std::string& path, int flags, unsigned mode = 0666);

// The file's bytes in *bytes (cleared first). True also when the file does
// not exist (nothing read); false when it is there but cannot be read whole
// or is not a regular file (OpenRegularFile).
KVOSAPI bool ReadWholeFile(const std::string& path, std::string* bytes);

// The bytes of a file that must be there, in *bytes (cleared first). False
// when the file is missing, is not a regular file, cannot be read whole or holds more than
// maxBytes (a reader's cap on what it takes in from outside).
KVOSAPI bool ReadFileCapped(const std::string& path, size_t maxBytes, std::string* bytes);

// Makes the folder and every missing folder above it (mode 0700). True when
// the folder exists afterwards.
KVOSAPI bool MakeFolders(const std::string& dir);

// Makes the folders above the file `path` names. A bare file name (no '/')
// lives in the working folder and needs none; true when the file's folder
// exists afterwards.
KVOSAPI bool MakeParentFolders(const std::string& path);

// An exclusive lock on `path` + ".lock" (made when missing, never through a
// symbolic link), held until the object goes. Writers of a shared file take
// it around read, change and replace, so no writer's change is lost.
class KVOSAPI FileLock {
 public:
  explicit FileLock(const std::string& path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  // Whether the lock is held.
  bool held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

// The permissions of a replaced file: private (0600, for settings and
// hives), or those of the file it replaces (a new file gets 0666 less the
// umask, as a file the user opens for writing would).
enum class ReplaceMode { Private, KeepOld };

// Whether a replaced file must survive a crash of the system (a document,
// settings), or is a copy its reader makes again when it is lost (a
// thumbnail the desktop reads at once and caches itself), which skips the
// waits for the disk.
enum class ReplaceSync { Durable, Regenerable };

// Replaces the file with `bytes` atomically: writes a temporary file in the
// same folder, syncs it, renames it over the file and syncs the folder, so
// that a crash leaves the old file or the new one, never a part. False, with
// the file as it was and no temporary left, when any step fails. A
// Regenerable file is renamed into place the same way without the syncs:
// readers never see a part of it, but a crash of the system may lose it.
KVOSAPI bool ReplaceFile(const std::string& path, std::string_view bytes,
                         ReplaceMode mode = ReplaceMode::Private, ReplaceSync sync = ReplaceSync::Durable);

// Writes the bytes to the descriptor whole (a short write goes on, an
// interrupted one is repeated). False with errno set when a write fails.
// The output files of the printers and picture writers go through it.
KVOSAPI bool WriteAll(int fd, const void* data, size_t size);
// The errno of the last WriteAll on this thread that failed, forgotten as
// it is taken (0: none since). A writer whose library or stream calls lie
// between the failed write and its report reads the cause here.
KVOSAPI int TakeWriteError();

// A stdio stream over the descriptor (mode "wb", or "w+b" to read it back
// too) whose writes go through WriteAll; fclose closes the descriptor.
// Null with errno set when it cannot be made (the descriptor stays open).
KVOSAPI FILE* OpenWriteStream(int fd, const char* mode);

// Test seam: from now on WriteAll fails with `error` (ENOSPC for a full
// disk) once `afterBytes` more bytes have been written, as a disk that fills
// up fails a writer part way; error 0 makes it write again. Tests see what a
// writer says when the disk is full without filling one.
KVOSAPI void TestFailWrites(int error, uint64_t afterBytes = 0);

// Removes a temporary file a killed writer left behind: only a regular file
// (never through a link) whose lock no running writer holds, and only while
// the name is still that file. True when it was removed.
KVOSAPI bool RemoveUnheldFile(const std::string& path);

}  // namespace kvos
