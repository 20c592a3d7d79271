// Private parts of the stream layer shared by its source files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gxmemman/stream.h"

namespace gxstream {

// Buffered file handle (kind 0). One window of the file is cached; the
// logical position is exact at every byte. Sharers use the same handle.
struct FileHandle {
  int fd = -1;
  uint64_t pos = 0;    // logical position of the handle
  uint64_t size = 0;   // file size including buffered writes
  uint8_t* buf = nullptr;
  uint32_t bufCap = 0;    // bytes of buf: small at first, larger once the file streams
  uint32_t streak = 0;    // buffers filled or flushed one after the other in order
  uint64_t bufStart = 0;  // file offset of buf[0]
  uint32_t bufLen = 0;    // valid bytes in buf
  uint32_t dirtyLo = 0, dirtyHi = 0;  // dirty range in buf (lo == hi: clean)
  bool error = false;     // a buffered write or a read failed
  bool canWrite = false;  // opened with write access
};

bool FileFlush(FileHandle* f);
// Folds what gxRead/gxWrite moved inline through the stream's field window
// into the file handle and closes the window. Every operation on a file
// stream other than those inline copies calls it first.
void SyncWindow(GXFILE s);
int64_t FileRead(FileHandle* f, void* dst, uint64_t n);
int64_t FileWrite(FileHandle* f, const void* src, uint64_t n);
bool FileClose(FileHandle* f);

// Compound file (kind 1): the "CONTENTS" stream is held in memory and
// written, with the other entries of the file, by a commit that writes a
// temporary file in the target's folder and renames it over the target.
struct Compound {
  std::string nativePath;
  std::vector<uint8_t> data;  // the "CONTENTS" stream
  uint64_t pos = 0;
  bool hasContents = false;
  int pin = -1;  // keeps the file's identity while the stream is open
};

Compound* CompoundCreate(const std::string& nativePath);  // "ws"
// 1: opened; 0: a compound file without "CONTENTS"; -1: not a compound file
// or unreadable. *out receives the opened compound on 1.
int CompoundOpen(const std::string& nativePath, Compound** out);
bool IsCompoundFile(const std::string& nativePath);
bool CompoundCommit(Compound* c);
bool CompoundRevert(Compound* c);
void CompoundFree(Compound* c);

// Compressed streams (compress.cpp).
int64_t CmpRead(GXFILE s, void* dst, uint64_t n);
int64_t CmpWrite(GXFILE s, const void* src, uint64_t n);
int32_t CmpSeek(GXFILE s, int64_t offset, int32_t origin);
int64_t CmpTell(GXFILE s);
int32_t CmpClose(GXFILE s);

// Stream records.
GXFILE NewRecord(uint32_t kind);
void FreeRecord(GXFILE s);
void Link(GXFILE s);
void Unlink(GXFILE s);

// Raw byte access used by the text layer: -1 on error, else bytes moved.
int64_t RawRead(GXFILE s, void* dst, uint64_t n);
int64_t RawWrite(GXFILE s, const void* src, uint64_t n);

// Encoding detection of text reading; false refuses the stream.
bool DetectEncoding(GXFILE s);

}  // namespace gxstream
