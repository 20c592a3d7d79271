// Merge data sources: the record of an open source, driver codes,
// selection modes, the two-part source text of ODBC sources and the
// record-selection walk shared by the drivers.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "gxmemman/pool.h"
#include "win32/wintypes.h"

struct DOCUMENTSTR;

// Driver codes, as stored in a document.
enum : int32_t {
  MRG_DRIVER_NONE = 0,
  MRG_DRIVER_TEXT = 3,      // delimited text, the locale's list separator
  MRG_DRIVER_TEXT_TAB = 4,  // delimited text, TAB
  MRG_DRIVER_DBF = 5,
  MRG_DRIVER_TEXT_NAMES = 64,  // 64, 65, 66: as 3, 4, 5
  MRG_DRIVER_TEXT_TAB_NAMES = 65,
  MRG_DRIVER_DBF_NAMES = 66,
  MRG_DRIVER_ODBC = 69,         // stored connection string and statement
  MRG_DRIVER_ODBC_FILE = 70,    // through a file-based ODBC driver
  MRG_DRIVER_ODBC_PROMPT = 71,  // chosen in the driver's prompt; stored as 69
};

// Selection modes of an open source.
enum : int16_t {
  MRG_SELECT_ALL = 1,
  MRG_SELECT_RANGE = 3,
  MRG_SELECT_LISTED = 4,
  MRG_SELECT_UNLISTED = 5,
};

// The document's merge-source settings (DOCUMENTSTR::mergeSettings).
enum : int32_t {
  MRG_SETTING_SAVE_PASSWORD = 0,
  MRG_SETTING_PROMPT_PASSWORD = 1,
};

struct MRGTEXTSPAN;
// The delimited-text driver's current record while its fields are cut
// straight from the file's bytes (see mergetext.h); all zero otherwise,
// and always with another driver (so that a field index, checked against
// `fields`, is all it takes to tell such a record).
struct MRGPLAINRECORD {
  const uint8_t* bytes;       // the record's first byte
  const MRGTEXTSPAN* spans;   // fields entries
  int32_t fields;
};

// One open merge source.
struct MERGESRCSTR {
  HWND owner;          // owner of any prompt a driver shows; may be null
  GXSTR sourceText;    // owned: the path, or the two-part ODBC text
  int16_t driver;
  int16_t selectionMode;
  int16_t fieldCount;
  int32_t recordCount;    // ODBC: 0 until counted
  int32_t currentRecord;  // counted from 1
  int32_t rangeFirst;
  int32_t rangeLast;
  int32_t listCount;
  int32_t* list;          // owned: record indexes counted from 0
  void* driverState;
  MRGPLAINRECORD plain;   // read by mrgFieldText without a call into the driver
};

// A field of a source, by index (0 to field count - 1) or by name. Every
// field operation takes this one argument; a name, when given, wins.
struct MRGFIELD {
  int32_t index;
  GXCSTR name;
};
inline MRGFIELD mrgFieldByIndex(int32_t index) { return MRGFIELD{index, nullptr}; }
inline MRGFIELD mrgFieldByName(GXCSTR name) { return MRGFIELD{-1, name}; }

// Called by mrgEnumFields for each field: its index and its text (null for
// the field names of a delimited text, which has none of its own). The
// delimited-text and ODBC drivers stop at a 0.
typedef int32_t (*MRGENUMPROC)(void* context, int32_t field, GXCSTR text);

// True for the ODBC driver codes 69, 70 and 71.
inline bool mrgIsOdbcDriver(int32_t code) {
  return code == MRG_DRIVER_ODBC || code == MRG_DRIVER_ODBC_FILE || code == MRG_DRIVER_ODBC_PROMPT;
}

// Two-part source text: connection string, 0, statement, 0.
// Units of both parts with both terminators (0 for null).
int32_t mrgSourceTextLength(GXCSTR text);
// The two parts, each null when empty (both null for a null text).
void mrgSplitSourceText(GXCSTR text, GXCSTR* connection, GXCSTR* statement);
// A new two-part text in the pool (a missing part becomes empty), or null.
GXSTR mrgJoinSourceText(GXPOOL* pool, GXCSTR connection, GXCSTR statement);
// A copy of a two-part text, or null.
GXSTR mrgCloneSourceText(GXPOOL* pool, GXCSTR text);

// Opening and closing. mrgOpenSource copies the source text (a path, or
// the two-part ODBC text), opens a driver for it and answers the source in
// mode 1, or null. mrgOpenDriver answers the driver code now stored (a
// dBASE code that is no dBASE file falls back to delimited text, and the
// other way round), or 0.
MERGESRCSTR* mrgOpenSource(HWND owner, GXCSTR sourceText, int32_t driver);
int32_t mrgOpenDriver(MERGESRCSTR* source, int32_t driver);
void mrgCloseSource(MERGESRCSTR* source);

// Moving: mrgFirstRecord stores the mode (a negative one keeps the stored
// mode) and moves to the first selected record; mrgNextRecord to the next.
// 1, or 0 when there is none or it cannot be read.
int32_t mrgFirstRecord(MERGESRCSTR* source, int32_t mode);
int32_t mrgNextRecord(MERGESRCSTR* source);

// The current record's text of a field, cut to size - 1 characters and
// terminated; the length written.
int32_t mrgFieldText(MERGESRCSTR* source, MRGFIELD field, GXSTR buffer, int32_t size);
// Characters a buffer needs for the field's text, terminator included; 0
// when it has no text; -1 for a bad field (0 for ODBC sources).
int32_t mrgFieldTextLength(MERGESRCSTR* source, MRGFIELD field);
// Display width in characters; 0 for a bad field.
int32_t mrgFieldWidth(MERGESRCSTR* source, MRGFIELD field);
// Record 0: each field's name; record n >= 1 (clamped to the record
// count): each field's value in record n. The selection mode is kept.
void mrgEnumFields(MERGESRCSTR* source, MRGENUMPROC callback, void* context, int32_t record);
// 1: every open source can be printed.
int32_t mrgSourceReady(MERGESRCSTR* source);

// The record count; an ODBC source with none counted yet counts its rows
// first.
int32_t mrgRecordCount(MERGESRCSTR* source);
// How many records the selection yields.
int32_t mrgSelectedCount(MERGESRCSTR* source);
// Range selection: 1 when 1 <= first <= last <= record count, else 0 and
// nothing changes.
int32_t mrgSelectRange(MERGESRCSTR* source, int32_t first, int32_t last);
// List selection: with a count and a list, mode 4 (only listed) or 5 (all
// but listed) with a copy of the list; without, mode 1 and no list. 0.
int32_t mrgSelectRecordList(MERGESRCSTR* source, int32_t onlyListed, int32_t count, const int32_t* list);
// The selection walk: the first selected record, the next selected record
// after record n (-1 at the end), and the one after the current record.
int32_t mrgFirstSelected(MERGESRCSTR* source);
int32_t mrgSelectedAfter(MERGESRCSTR* source, int32_t n);
int32_t mrgNextSelected(MERGESRCSTR* source);

// Builds the document's field list from its merge source: the texts merge
// fields show (the preview record's values, or the field names) and the
// field names, a name the source has none for made from "FIELD %d". With
// the names flag the first record gives the names and the preview record
// counts from the record after it; a preview record past the records
// becomes the last. Without a source, or when nothing was read, the
// document gets the default list (mrgSetDefaultFieldList). Every merge
// field is then laid out again (merge record -1 while the document is
// reformatted, 0 afterwards). 1 when the list came from the source, 0 when
// the default list was set.
int32_t mrgLoadPreviewRecord(DOCUMENTSTR* document, struct VIEWSTR* view);

// The field names of the document's source for the dialogs that offer
// them: the names the source gives (the first record's values when the
// first record holds the names), or the default names when the document
// has no source or it does not open. The list is the caller's
// (gxFreeStringList with *count); null with count 0 when memory runs out.
GXSTR* mrgGetFieldNames(DOCUMENTSTR* document, int32_t* count);

// The default field names (string list 2017 of the resource module), added
// twice: the first count entries are the texts fields show, the next count
// the names. The list is the caller's (gxFreeStringList with 2 * count);
// null with count 0 when the names cannot be had.
GXSTR* mrgDefaultFieldList(int32_t* count);
// 1 when the document's field list is the default list (mrgDefaultFieldList)
// rather than one read from a source.
int32_t mrgHasDefaultFieldList(const DOCUMENTSTR* document);
// Frees the document's field list (both halves) and leaves it empty.
void mrgFreeFieldList(DOCUMENTSTR* document);
// The document's field list (both halves, which it frees first) becomes
// the default list; an empty list when that cannot be made. Returns the
// document.
DOCUMENTSTR* mrgSetDefaultFieldList(DOCUMENTSTR* document);

// The document's stored record selection: only listed 0, count 0, list
// freed.
void mrgClearRecordSelection(DOCUMENTSTR* document);
