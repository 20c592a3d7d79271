// The delimited-text merge driver: records are lines, fields are cut at
// one separator character (the locale's list separator for codes 3 and
// 64, TAB for 4 and 65); quoted fields may hold separators, doubled
// quotes and line breaks. The file is read forward only.
#pragma once

#include <cstdint>

#include "data/merge.h"

// A record longer than this many characters (after an unbalanced quote,
// say) is not read: the read fails as if memory had run out.
constexpr int32_t MRG_TEXT_MAX_RECORD = 1 << 20;

// The list separator of the current locale: ';' where the decimal
// character is a comma, ',' otherwise.
int32_t mrgListSeparator();

int32_t mrgTextOpen(MERGESRCSTR* source, int32_t driver);
// Tests only: with `on`, records of files held whole are scanned the way
// every x86-64 processor can, not in the wider steps this one may have;
// without, as the processor allows. 1 when the processor has the wider
// steps (so that the two ways differ), else 0.
int32_t mrgTextTestBasicScan(int32_t on);
int32_t mrgTextFirst(MERGESRCSTR* source);
int32_t mrgTextNext(MERGESRCSTR* source);
int32_t mrgTextFieldText(MERGESRCSTR* source, MRGFIELD field, GXSTR buffer, int32_t size);
int32_t mrgTextFieldLength(MERGESRCSTR* source, MRGFIELD field);
int32_t mrgTextFieldWidth(MERGESRCSTR* source, MRGFIELD field);
int32_t mrgTextFieldIndex(MERGESRCSTR* source, GXCSTR name);
int32_t mrgTextEnumFields(MERGESRCSTR* source, MRGENUMPROC callback, void* context, int32_t record);
void mrgTextClose(MERGESRCSTR* source);
