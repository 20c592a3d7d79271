// Field codes inside plain strings. Objects that keep a string instead of
// paragraphs (barcodes, circular text, text effects) carry their fields as
// codes, and text moved between designs takes its fields along that way.
//
// Short form (stored): unit 1, kind + 32, the parameter units, unit 1.
// Named form (shown for editing): "{", the kind's name, optionally "?" and
// the parameter, "}". Kinds 4, 5 and 11 keep a one-unit index (+ 32) in
// the short form and a name in the named form.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"

struct DOCUMENTSTR;
struct GXPOOL;
struct OBJECTSTR;
struct PARAGRAPHSTR;
struct PLSECTIONSTR;
struct TEXTSTORESTR;

// Code kinds.
enum : int32_t {
  MRG_CODE_AUTO_NUMBER = 0,
  MRG_CODE_DATE = 1,
  MRG_CODE_TIME = 2,
  MRG_CODE_FILE_NAME = 3,
  MRG_CODE_USER_INFO = 4,
  MRG_CODE_MERGE = 5,
  MRG_CODE_PAGE = 6,
  MRG_CODE_CHAPTER = 7,
  MRG_CODE_PRINT_DATE = 8,
  MRG_CODE_PRINT_TIME = 9,
  MRG_CODE_SERIAL = 10,
  MRG_CODE_PLAYLIST = 11,
  MRG_CODE_KINDS = 12,
};

// The scanner over one text. Its text is its own copy; the caller takes
// the finished text with mrgCodeScanEnd.
struct FIELDCODESCANSTR {
  GXCHAR* text;        // vmAlloc; always zero-terminated
  int32_t length;      // units including the zero
  int32_t capacity;    // units allocated
  int32_t position;    // where the next search starts
  GXPOOL* pool;
  int32_t codeStart, codeLength;    // brackets included
  int32_t paramStart, paramLength;  // paramStart -1: no parameter
  int32_t kind;                     // -1: not recognised
  int32_t named;                    // 1 named form, 0 short form
  const GXCHAR* const* keywords;
  int32_t keywordCount;
  const int32_t* map;  // keyword index -> kind, or null
  int32_t mapCount;
  GXCHAR open, close, separator;
  GXCHAR* parameter;  // the current code's parameter, zero-terminated
  int32_t parameterCapacity;
  int32_t lineBreaks;  // line feeds and units 5 passed
  DOCUMENTSTR* document;
};

// Named form when keywords are given, short form otherwise. 1, or 0 when
// memory runs out (the scanner is then empty and mrgCodeScanEnd gives null).
int32_t mrgCodeScanBegin(FIELDCODESCANSTR* scan, DOCUMENTSTR* document, GXPOOL* pool, GXCSTR text,
                         const GXCHAR* const* keywords, int32_t count, const int32_t* map, int32_t mapCount);
// 1 when a next code was found (its kind may be -1), 0 at the end.
int32_t mrgCodeScanNext(FIELDCODESCANSTR* scan);
// Replaces the current code: by replacement (count units, all of it when
// count < 1) or, without one, by the named (named != 0) or short form of
// its kind with parameter (the code's own when null). 0 for a code of kind
// -1 (left as it is) or when memory runs out, else 1. The scan goes on
// after the new text.
int32_t mrgCodeScanReplace(FIELDCODESCANSTR* scan, int32_t named, GXCSTR parameter, GXCSTR replacement,
                           int32_t count);
// The finished text (the caller frees it with vmFree), its length without
// the zero in *length when asked; the scanner's buffers are freed.
GXSTR mrgCodeScanEnd(FIELDCODESCANSTR* scan, int32_t* length);

// Line feeds and units 5 up to and including limit (all when null).
int32_t mrgCountLineBreaks(GXCSTR text, GXCSTR limit);
// Writes the short playlist code of a field number: 1, "+", number + 32,
// 1 and a zero. 4, or 0 when the buffer holds 4 units or fewer.
int32_t mrgShortFieldCode(GXSTR buffer, int32_t size, int32_t field);
// The index of a word among the localised kind names, without case; -1.
int32_t mrgFieldKeywordIndex(GXCSTR word);

// Named codes written with the localised kind names to short codes.
// User-information names become their item index, merge parameters "#n"
// the column n. A new text (vmFree), or null when memory runs out.
GXSTR mrgNamedToShortCodes(DOCUMENTSTR* document, GXPOOL* pool, OBJECTSTR* object, GXCSTR text);
// The field substitution of the object dialogs: a text as a dialog showed
// it, its fields written as named codes, turned back into the codes the
// object keeps (mrgNamedToShortCodes, with the playlist names of row's
// design row, or of the current design row without one). A new text in
// pool, or null when the text holds no field to turn back or memory runs
// out: the caller then keeps a copy of the text as typed.
GXSTR mrgSubstituteFields(DOCUMENTSTR* document, GXPOOL* pool, OBJECTSTR* row, GXCSTR text);
// The same for codes written with the fixed English keywords: English
// user-information names, merge parameters kept, playlist names looked up
// among names[] and replaced by numbers[] (+ 32).
GXSTR mrgEnglishCodesToShort(DOCUMENTSTR* document, GXPOOL* pool, OBJECTSTR* object, GXCSTR text,
                             const GXCHAR* const* names, int32_t nameCount, const int32_t* numbers,
                             int32_t numberCount);

// What mrgFormatFieldText reports of the first code when asked.
struct MRGCODEREPORT {
  int32_t kind;
  GXCHAR parameter[256];
};
// Expands the codes of a text for display or print (see fieldcodes.cpp).
// replacement: every recognised code becomes that text. report: the first
// code is described there and null is returned. namedInput: the text holds
// named codes. codesForm: the codes are shown for editing. A new text, or
// null (also when memory runs out).
GXSTR mrgFormatFieldText(DOCUMENTSTR* document, OBJECTSTR* object, GXCSTR text, GXCSTR replacement,
                         MRGCODEREPORT* report, int32_t namedInput, int32_t codesForm);
// A new paragraph holding text with its merge and playlist codes turned
// into field elements and its other codes removed; null when memory runs out.
PARAGRAPHSTR* mrgCodesToFields(DOCUMENTSTR* document, GXCSTR text);

// Writes the paragraph's text into target with its field elements turned
// into short codes: merge and playlist fields (only with a document) and
// user-information fields become codes, every other field the text it
// shows now; format codes, object references and optional hyphens are
// dropped. The units written with the zero (target null: only counted).
int32_t mrgFieldsToCodes(DOCUMENTSTR* document, TEXTSTORESTR* store, PARAGRAPHSTR* paragraph, GXSTR target);

// The section the first playlist code of *text (short form, parameter unit
// at least 32) refers to: for a row field the table's index, with the
// field's column in *column (-1 when absent; then, with rowNumbers on, field
// 0 gives INT32_MAX); for another field the index of the section of that
// number. *text moves to the code and *codeLength receives its length; the
// line breaks passed are added to *lines. -1 when no code decides or its
// section is missing.
int32_t mrgFindPlaylistCode(DOCUMENTSTR* document, GXCSTR* text, PLSECTIONSTR* sections, int32_t count,
                            int32_t* codeLength, int32_t* lines, int32_t* column, int32_t rowNumbers);
