// Shared declarations of the document store: the container's head, version
// header and directory records, file kinds and section types, the byte
// operations through which every section is read and written, the message
// ids they show and the process-wide loaded-version state.
#pragma once

#include <cstdint>

#include "doc/messages.h"
#include "gxmemman/stream.h"

// Messages of the document store (string ids of the designer's module).
inline constexpr uint32_t DOC_MSG_OLD_FORMAT = 1434;   // "This old file format is no longer supported!"
inline constexpr uint32_t DOC_MSG_NEWER_VERSION = 1625;
inline constexpr uint32_t DOC_MSG_WRITE_ERROR = 2001;  // "Write error, Disk Full?"
// An ODBC merge source whose connection string cannot be read as items (a
// brace not closed): its password could not be scrambled, so the document
// is not saved.
inline constexpr uint32_t DOC_MSG_BAD_CONNECTION = 2091;
inline constexpr uint32_t DOC_MSG_OUT_OF_MEMORY = 2002;
inline constexpr uint32_t DOC_MSG_READ_ERROR = 2093;   // "Error reading file"
inline constexpr uint32_t DOC_MSG_BACKUP_EXT = 2244;   // ".BAK"

// Head of every sectioned file (12 bytes at offset 0).
struct DOCFILEHDRSTR {
  uint32_t magic;
  uint16_t versionOffset;
  uint16_t kind;
  uint16_t minor;
  uint16_t major;
};

// Version header (12 bytes in files of major 8 and above, else 6).
struct DOCVERSIONSTR {
  uint16_t major;
  uint16_t minor;  // as stored
  uint16_t count;  // directory entries
  uint16_t encoding;  // 1 UTF-16LE, 0 8-bit ANSI text
  uint8_t reserved[4];
};

// One directory entry (8 bytes): the container's and the body's.
struct DOCDIRENTRYSTR {
  uint16_t type;
  uint16_t length;
  uint32_t offset;
};

inline constexpr uint32_t DOC_FILE_MAGIC = 0xFF004342u;
inline constexpr uint32_t DOC_HEAD_SIZE = 12;
inline constexpr uint32_t DOC_VERSION_SIZE = 12;
inline constexpr uint32_t DOC_VERSION_SIZE_OLD = 6;
inline constexpr uint32_t DOC_DIRENTRY_SIZE = 8;
inline constexpr uint32_t DOC_DIRECTORY_OFFSET = 24;
inline constexpr uint32_t DOC_DIRECTORY_RESERVED = 344;  // 43 entries
inline constexpr uint32_t DOC_FIRST_SECTION = 368;
inline constexpr uint32_t DOC_STOCKFILE_FIRST_SECTION = 32;
inline constexpr int32_t DOC_CURRENT_MAJOR = 8;
inline constexpr int32_t DOC_CURRENT_MINOR = 94;
inline constexpr int32_t DOC_OLDEST_MAJOR = 1;
inline constexpr int32_t DOC_OLDEST_MINOR = 70;

// File kinds (the head's kind field).
enum DOCFILEKIND : uint16_t {
  DOC_KIND_DOCUMENT = 18,  // label document, template, stand-alone stock file
  DOC_KIND_PROBED = 20,
  DOC_KIND_PRINTDATA = 33,
  DOC_KIND_PRINTDATA2 = 34,
  DOC_KIND_PRINTERSETUP = 36,
};

// Section types of a document.
enum DOCSECTION : uint16_t {
  DOCSEC_BODY = 11,
  DOCSEC_LAYOUTS = 12,
  DOCSEC_NAME = 18,
  DOCSEC_STOCK = 19,
  DOCSEC_PREVIEW = 25,
  DOCSEC_EMBEDDED_STOCKS = 26,
  DOCSEC_INFO_XML = 27,
  DOCSEC_FVB_HEADER = 29,
  DOCSEC_PICTURES = 30,
  DOCSEC_COMPRESSED_PREVIEW = 32,
};

// Reads n bytes; a short read shows message 2093 and gives 0. n = 0
// succeeds without reading.
int32_t docReadBytes(GXFILE stream, void* buffer, uint32_t n);
// The same without a message.
int32_t docReadBytesQuiet(GXFILE stream, void* buffer, uint32_t n);
// Bytes between the stream's position and its end, the position kept; -1
// when the stream cannot tell. Counts read from a file are checked
// against it before anything is allocated for them.
int64_t docBytesLeft(GXFILE stream);
// Writes n bytes; a failed write shows message 2001 and gives 0.
int32_t docWriteBytes(GXFILE stream, const void* buffer, uint32_t n);

// Readers of sections whose counts and sizes come from the file: each
// checks the stream before it reads, and a failure shows message 2093 and
// gives 0.
//
// Shows the read-error message and gives 0.
int32_t docReadFailed();
// Reads n bytes when the stream still holds them.
int32_t docReadChecked(GXFILE stream, void* buffer, uint32_t n);
int32_t docReadU16(GXFILE stream, uint32_t* value);
int32_t docReadU32(GXFILE stream, uint32_t* value);
// 1 when the stream still holds `count` items of at least `each` bytes.
int32_t docReadHolds(GXFILE stream, uint64_t count, uint64_t each);

// Version arithmetic. Within a major, smaller minors are newer; a stored
// minor of 0 reads as 100; a test minor of -1 stands for any minor.
int32_t docMapMinor(int32_t storedMinor);
int32_t docVersionAtLeast(int32_t major, int32_t minor, int32_t testMajor, int32_t testMinor);

// The loaded-version state: the version of the file being read, set when a
// head is accepted (minor already mapped).
void docSetLoadedVersion(int32_t major, int32_t storedMinor);
void docGetLoadedVersion(int32_t* major, int32_t* minor);
// atLeast 1: the file is at least major.minor; 0: it is older.
int32_t docLoadedVersionTest(int32_t major, int32_t minor, int32_t atLeast);
// The text encoding of the file being read (1 UTF-16, 0 8-bit text), kept
// with the loaded version; 1 until a file head has been read.
int32_t docLoadedEncoding();
