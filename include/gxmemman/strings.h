// Wide strings, string arrays, string and integer lists.
#pragma once

#include "gxmemman/gxbase.h"
#include "gxmemman/pool.h"
#include "win32/registry.h"

// Strings.
GXAPI void* gxCloneBlock(GXPOOL* pool, const void* src, uint32_t n);
GXAPI GXSTR gxCloneString(GXPOOL* pool, GXCSTR s);
GXAPI GXSTR gxCloneStringN(GXPOOL* pool, GXCSTR s, uint32_t n);
// The flag has the opposite sense to the list functions below: true here ignores case, while their
// caseSensitive must be false for that.
GXAPI int32_t gxCompareStrings(GXCSTR a, GXCSTR b, BOOL ignoreCase);
GXAPI void gxCopyString(GXSTR dst, GXCSTR src, int32_t size);
GXAPI BOOL gxStrncat(GXSTR dst, GXCSTR src, int32_t size);
// The const of s is not carried into the return type, so a caller who passed read-only text must
// not write through the result.
GXAPI GXSTR gxStristr(GXCSTR s, GXCSTR sub);
// No buffer size is passed, so the caller must make sure that s has room for one more character
// besides its terminator.
GXAPI void gxAppendChar(GXSTR s, GXCHAR ch);
GXAPI void gxRemoveChar(GXSTR s, GXCHAR ch);
GXAPI void gxMemsetChar(GXSTR p, GXCHAR ch, uint32_t n);
GXAPI void gxToLower(GXSTR s);
GXAPI void gxToUpper(GXSTR s);
// Takes the address of the caller's pointer so that it can be redirected to another string; other
// copies of the old pointer are not updated.
GXAPI BOOL gxReplaceString(GXPOOL* pool, GXSTR* s, GXCSTR t);
GXAPI void gxConvertGXSTRtoSTR(char* dst, GXCSTR src, int32_t size);
GXAPI void gxConvertSTRtoGXSTR(GXSTR dst, const char* src, int32_t size);
GXAPI char* gxCopySTRfromGXSTR(GXPOOL* pool, GXCSTR s);
GXAPI GXSTR gxCopyGXSTRfromSTR(GXPOOL* pool, const char* s);
GXAPI void gxRGBtoHTML(uint32_t colour, GXSTR dst, int32_t size);
GXAPI GXSTR gxFormatBrowserString(GXPOOL* pool, GXCSTR s);
GXAPI BOOL gxUUIDtoString(const GUID* guid, GXSTR dst, int32_t size);
GXAPI BOOL gxPointInRect(int32_t x, int32_t y, const RECT* rect);

// Length of a zero-terminated wide string (null gives 0).
GXAPI int32_t gxStrLen(GXCSTR s);

// String arrays: a pool block of string pointers, the count kept by the caller.
GXAPI BOOL gxAddBlockToListAtPos(const void* src, uint32_t n, int32_t pos, GXPOOL* pool,
                                 GXSTR** list, int32_t* count);
GXAPI BOOL gxAddStringToListAtPos(GXCSTR s, int32_t pos, GXPOOL* pool, GXSTR** list,
                                  int32_t* count);
// Both list and count are passed by address because adding can move the pointer array as well as
// change its length. Keep the two together and reread them after each add.
GXAPI BOOL gxAddStringToList(GXCSTR s, GXPOOL* pool, GXSTR** list, int32_t* count);
GXAPI BOOL gxAddStringToSortedList(GXCSTR s, GXPOOL* pool, GXSTR** list, int32_t* count,
                                   BOOL caseSensitive);
GXAPI int32_t gxFindStringInList(GXCSTR s, GXSTR* list, int32_t count, BOOL caseSensitive);
GXAPI int32_t gxSearchStringList(GXSTR* list, int32_t count, GXCSTR s, BOOL caseSensitive);
// The search relies on the order the list was built with, so caseSensitive must match the flag
// used for the sort or the sorted adds. By character code "B" (0x42) comes before "a" (0x61), but
// with case ignored "a" comes first.
GXAPI BOOL gxFindStringInSortedList(GXCSTR s, GXSTR* list, int32_t count, int32_t* pos,
                                    BOOL caseSensitive);
GXAPI int32_t gxBinarySearchList(GXSTR* list, int32_t count, GXCSTR s, BOOL caseSensitive,
                                 int32_t* near);
// list and count are passed by value, so the call cannot adjust the caller's own count, unlike the
// add functions.
GXAPI int32_t gxDeleteStringFromList(GXCSTR s, GXSTR* list, int32_t count, BOOL caseSensitive);
GXAPI BOOL gxRenameStringInList(GXPOOL* pool, GXSTR* list, int32_t count, GXCSTR oldName,
                                GXCSTR newName, BOOL caseSensitive);
GXAPI BOOL gxIsAnyStringNotInList(GXSTR* a, int32_t na, GXSTR* b, int32_t nb,
                                  BOOL caseSensitive);
GXAPI BOOL gxAddStringListToStringList(GXPOOL* pool, GXSTR* src, int32_t n, GXSTR** dst,
                                       int32_t* dstCount, BOOL caseSensitive);
GXAPI BOOL gxCompareStringLists(GXSTR* a, int32_t na, GXSTR* b, int32_t nb, BOOL caseSensitive);
GXAPI GXSTR* gxCloneStringList(GXPOOL* pool, GXSTR* list, int32_t count);
// Receives only copies of the pointer and the count; the caller's variables keep their old values
// and must not be used as a live list afterwards.
GXAPI void gxFreeStringList(GXSTR* list, int32_t count);
GXAPI void gxSortStringList(GXSTR* list, int32_t count, BOOL caseSensitive);
GXAPI GXSTR* gxParseStrings(GXCSTR multi, GXPOOL* pool, BOOL copy, int32_t* count);

// String list keeping all its text in one buffer.
struct GXSTRLIST {
  // Storing "ab" and "c" takes 3 + 2 = 5 characters here, with count at 2. The struct has no
  // initialisers, so a local one holds indeterminate values until it is cleared.
  uint32_t used;          // characters, terminators included
  uint32_t count;
  // Kept apart from textCapacity because either can run out first: many short strings use up
  // entries, a few long ones use up characters.
  uint32_t indexCapacity;  // entries
  uint32_t textCapacity;   // characters
  int32_t sortedStart;    // index from which sorted inserts search
  // The entries point into text, so they go stale if that buffer moves and must then be set again.
  GXCHAR** index;
  GXCHAR* text;
  // Must not be switched while index or text hold memory, since a block belongs to the pool it
  // came from.
  GXPOOL* pool;           // null: the global pool
};

GXAPI int32_t gxStrListAdd(GXSTRLIST* list, GXCSTR s);
GXAPI int32_t gxStrListAddSorted(GXSTRLIST* list, GXCSTR s);
GXAPI int32_t gxStrListAddIndexed(GXSTRLIST* list, GXCSTR s, int32_t index);
GXAPI int32_t gxStrListNewBlock(GXSTRLIST* list);
GXAPI int32_t gxStrListRemove(GXSTRLIST* list, int32_t index);
GXAPI int32_t gxStrListGetIdx(GXSTRLIST* list, GXCSTR s);
GXAPI int32_t gxStrListGetIdxNoCase(GXSTRLIST* list, GXCSTR s);
GXAPI int32_t gxStrListFree(GXSTRLIST* list);

// Integer list.
struct GXINTLIST {
  int32_t count;
  // Never below count; when the two are equal, another value needs a larger array first.
  int32_t capacity;
  int32_t* values;
  GXPOOL* pool;  // null: the global pool
};

GXAPI int32_t gxIntListAdd(GXINTLIST* list, int32_t v);
GXAPI int32_t gxIntListAddIndexed(GXINTLIST* list, int32_t v, int32_t index);
GXAPI int32_t gxIntListAddSorted(GXINTLIST* list, int32_t v);
GXAPI int32_t gxIntListFind(GXINTLIST* list, int32_t v);
// Meant for values kept in order: putting 5 at index 0 of {1, 3} with gxIntListAddIndexed breaks
// that order.
GXAPI int32_t gxIntListFindSorted(GXINTLIST* list, int32_t v);
GXAPI int32_t gxIntListRemove(GXINTLIST* list, int32_t index);
GXAPI int32_t gxIntListCopy(GXINTLIST* dst, const GXINTLIST* src);
GXAPI int32_t gxIntListFree(GXINTLIST* list);

// Registry text readers. gxRegQueryValue: size in bytes, in and out.
GXAPI int32_t gxRegQueryValue(HKEY key, GXCSTR name, GXSTR buffer, uint32_t* size);
// size goes in by value, so no length comes back through it as it does with gxRegQueryValue.
GXAPI BOOL gxRegGetKeyValue(HKEY root, GXCSTR subkey, GXSTR buffer, int32_t size);
