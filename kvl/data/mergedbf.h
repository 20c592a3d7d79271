// The dBASE merge driver: dBASE III and IV tables with .dbt memo files,
// FoxPro tables with .fpt memo files; records marked deleted are hidden,
// text is converted from the table's code page. Two layers: an open table
// (DBFSRCSTR, the mrgDbf*Table operations), and the merge-source operations
// on top of it.
#pragma once

#include <cstdint>

#include "data/merge.h"

struct DBFSRCSTR;

// Status of the table layer, set by every table operation.
enum : int32_t {
  MRG_DBF_OK = 0,
  MRG_DBF_BUSY = 1,
  MRG_DBF_NO_MEMORY = 2,
  MRG_DBF_END = 3,
  MRG_DBF_NOT_OPENED = 4,
  MRG_DBF_NO_INDEX = 5,  // the table is open and usable
  MRG_DBF_KIT_ERROR = 6,
  MRG_DBF_DUPLICATE = 7,
};
int32_t mrgDbfStatus();

// A memo longer than this many bytes is cut.
constexpr int32_t MRG_DBF_MAX_MEMO = 1 << 20;

// The table layer.
DBFSRCSTR* mrgDbfOpenTable(GXCSTR path, int32_t withIndex);
int32_t mrgDbfTop(DBFSRCSTR* table);
int32_t mrgDbfSkip(DBFSRCSTR* table);
int32_t mrgDbfCountRecords(DBFSRCSTR* table);
void mrgDbfCloseTable(DBFSRCSTR* table);
int32_t mrgDbfFieldCount(const DBFSRCSTR* table);
// The index of the field so named (trailing blanks ignored, case ignored),
// or -1.
int32_t mrgDbfFieldIndex(const DBFSRCSTR* table, GXCSTR name);

// The merge-source operations.
int32_t mrgDbfOpen(MERGESRCSTR* source, int32_t driver);
int32_t mrgDbfFirst(MERGESRCSTR* source);
int32_t mrgDbfNext(MERGESRCSTR* source);
int32_t mrgDbfFieldText(MERGESRCSTR* source, MRGFIELD field, GXSTR buffer, int32_t size);
int32_t mrgDbfFieldLength(MERGESRCSTR* source, MRGFIELD field);
int32_t mrgDbfFieldWidth(MERGESRCSTR* source, MRGFIELD field);
void mrgDbfEnumNames(MERGESRCSTR* source, MRGENUMPROC callback, void* context);
void mrgDbfEnumValues(MERGESRCSTR* source, MRGENUMPROC callback, void* context, int32_t record);
void mrgDbfClose(MERGESRCSTR* source);
