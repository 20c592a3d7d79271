// The document body: section 11 of a document. A 16-byte head, a
// directory of typed records with absolute stream offsets, and the
// records. The writer fills fixed slots 1 to 19 (slot 0 stays zero) and
// puts the optional records from slot n - 1 downwards; the reader runs a
// pre-pass and then reads every entry in slot order.
#pragma once

#include <cstdint>

#include "store/docfile.h"

struct DOCUMENTSTR;

// Body head (16 bytes; 10 in bodies of major below 8).
struct DOCBODYHDRSTR {
  uint32_t magic;
  uint16_t major;
  uint16_t minor;
  uint16_t count;
  uint16_t encoding;
  uint32_t reserved;
};

inline constexpr uint32_t DOC_BODY_MAGIC = 0x3141592Du;
inline constexpr int32_t DOC_BODY_MAJOR = 8;
inline constexpr int32_t DOC_BODY_MINOR = 3;
inline constexpr uint32_t DOC_BODY_HEAD_SIZE = 16;
inline constexpr uint32_t DOC_BODY_HEAD_SIZE_OLD = 10;
inline constexpr int32_t DOC_BODY_FIXED_ENTRIES = 20;
inline constexpr int32_t DOC_BODY_MAX_ENTRIES = 28;
inline constexpr uint32_t DOC_BODY_RESERVED_GAP = 4;       // behind the directory, skipped
inline constexpr uint32_t DOC_BODY_FRAME_DEFAULTS_SIZE = 94;
inline constexpr uint32_t DOC_BODY_FRAME_DEFAULTS_OLD_SIZE = 68;
inline constexpr uint32_t DOC_BODY_FVB_ID = 4097;

// Body record types.
enum DOCRECORD : uint16_t {
  DOCREC_FONTS = 0,
  DOCREC_CHARFMTS = 1,
  DOCREC_PARAFMTS = 2,
  DOCREC_CHARSTYLES = 3,
  DOCREC_MAINTEXT = 4,
  DOCREC_PARASTYLES = 5,
  DOCREC_TABLISTS = 6,
  DOCREC_BULLETS = 7,
  DOCREC_BORDERS = 8,
  DOCREC_MERGESOURCE = 9,
  DOCREC_PAGEFMTS = 10,
  DOCREC_PAGES = 11,
  DOCREC_SECTIONFMTS = 12,
  DOCREC_FLAGS = 13,
  DOCREC_GRID = 14,
  DOCREC_PRINTER = 15,
  DOCREC_FRAMEDEFAULTS = 19,
  DOCREC_CELLBORDERS = 23,
  DOCREC_COLOURS = 27,
  DOCREC_PATH = 31,
  DOCREC_PLAYLISTNAME = 33,
  DOCREC_PLAYLISTS = 34,
  DOCREC_LAYOUTSETFLAGS = 35,
  DOCREC_DOCVALUE = 36,
  DOCREC_COUNTERS = 38,
  DOCREC_FIELDTIME = 39,
  DOCREC_MERGESELECTION = 40,
  DOCREC_COUNTERFORMATS = 41,
  DOCREC_TYPE_COUNT = 42,
};

// Writes the body at the stream's position and leaves the stream at its
// end. 1 or 0 (the free marks of the tables are cleared again on failure).
int32_t docWriteBody(DOCUMENTSTR* document, GXFILE stream, int32_t printJob);
// Reads a body starting at the stream's position. 1 or 0.
int32_t docReadBody(DOCUMENTSTR* document, GXFILE stream, GXCSTR path, int32_t printJob,
                    int32_t noContainer, int32_t quiet);
// Reads the head (10 bytes, 16 from major 8 on) and checks the magic.
int32_t docReadBodyHeader(GXFILE stream, DOCBODYHDRSTR* head);
// Directory entries the writer writes: 20 plus the optional records.
int32_t docBodyEntryCount(const DOCUMENTSTR* document);
// The backup name of a document: its extension replaced by ".BAK".
void docBackupName(GXSTR backup, GXCSTR path);
// n + 1 words from the document's pool: n, then n u16 values read from the
// stream. Null on failure (nothing kept).
uint16_t* docReadWordList(DOCUMENTSTR* document, int32_t n, GXFILE stream);

// The body being read or written: its version pair and the print-job value.
void docGetBodyVersion(int32_t* major, int32_t* minor);
void docSetBodyVersion(int32_t major, int32_t minor);
int32_t docBodyPrintJob();

// The record readers and writers by type. A writer returns the directory
// length (0 or a negative value is a failure); a reader gets the record's
// directory entry (its length, and for type 35 its offset field) and
// returns 1 or 0. The body dispatches through this table; tests may put
// their own functions in.
typedef int32_t (*DOCRECORDWRITER)(DOCUMENTSTR* document, GXFILE stream);
typedef int32_t (*DOCRECORDREADER)(DOCUMENTSTR* document, GXFILE stream, const DOCDIRENTRYSTR* entry,
                                   GXCSTR path);
struct DOCBODYRECORDIO {
  DOCRECORDWRITER write;
  DOCRECORDREADER read;
};
// The table entry of a type (null above 41).
DOCBODYRECORDIO* docBodyRecordIO(uint16_t type);
// Puts the built-in readers and writers back.
void docResetBodyRecordIO();
