// Mixed-value summaries of the multi-object property dialogs.
#include "windows/mixedvalues.h"

#include "canvas/objtypes.h"
#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/objtypes.h"
#include "gxmemman/pool.h"
#include "text/colorremap.h"
#include "windows/winmsg.h"

namespace {

// Folds one further record into the summary. A field that already holds the mark is skipped, so it
// stays mixed whatever later records hold. With summary {5, 7}, record {5, 9} gives {5, mixed} and
// answers 1; a third record {5, 7} then changes nothing and answers 0.
template <typename T>
int32_t Mark(const T* record, T* summary, int32_t n, T mixed) {
  if (!record || !summary) return 0;
  int32_t changed = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (summary[i] == mixed || summary[i] == record[i]) continue;
    summary[i] = mixed;
    changed = 1;
  }
  return changed;
}

template <typename T>
void Fill(T* values, int32_t n, T mixed) {
  for (int32_t i = 0; values && i < n; ++i) values[i] = mixed;
}

// The way back from Mark: a mixed field is skipped, so each record keeps its own value there. A
// null pointer or an n of 0 or less writes nothing.
template <typename T>
void Apply(const T* summary, T* record, int32_t n, T mixed) {
  for (int32_t i = 0; summary && record && i < n; ++i)
    if (summary[i] != mixed) record[i] = summary[i];
}

// Mark takes record, summary and mark in one type T, so the unsigned widths need the 0x8000
// pattern as an unsigned constant of their own.
constexpr uint16_t kMixedWidth = 0x8000;

}  // namespace

int32_t winMarkMixedWords(const int16_t* record, int16_t* summary, int32_t n) {
  return Mark(record, summary, n, WIN_MIXED16);
}

int32_t winMarkMixedShorts(const int16_t* record, int16_t* summary, int32_t n) {
  return Mark(record, summary, n, WIN_MIXED16);
}

int32_t winMarkMixedShortsM1(const int16_t* record, int16_t* summary, int32_t n) {
  return Mark(record, summary, n, WIN_MIXED16_M1);
}

int32_t winMarkMixedRect(const int16_t* record, int16_t* summary) { return winMarkMixedShorts(record, summary, 4); }

// Each coordinate is marked by itself, so a point can keep its first value while its second
// becomes mixed.
int32_t winMarkMixedPoints(const int32_t* record, int32_t* summary, int32_t n) {
  return n > 0 ? Mark(record, summary, 2 * n, WIN_MIXED32) : 0;
}

int32_t winMarkMixedBytes(const uint8_t* record, uint8_t* summary, int32_t n) {
  return Mark(record, summary, n, WIN_MIXED8);
}

int32_t winMarkMixedLineSpec(const BORDERLINESTR* record, BORDERLINESTR* summary) {
  if (!record || !summary) return 0;
  int32_t changed = 0;
  if (summary->kind != WIN_MIXED_LINE_KIND && summary->kind != record->kind) {
    summary->kind = WIN_MIXED_LINE_KIND;
    changed = 1;
  }
  // A record without a line has no say in colour and widths; the summary keeps its own.
  if (record->kind == 0) return changed;
  changed |= Mark(&record->color, &summary->color, 1, WIN_MIXED8);
  // The record's kind, not the summary's, decides how many widths are compared.
  const int32_t widths = record->kind == 2 ? 3 : 1;
  changed |= Mark(record->width, summary->width, widths, kMixedWidth);
  return changed;
}

// The group's own bits stay in the summary and only the mixed bit is added. With mask 3, mixed bit
// 0x100, record 1 and summary 2 the answer is 0x102. Later groups are compared with the word
// already changed, so mixed bits must lie outside the masks.
uint32_t winMarkMixedFlags(uint32_t recordFlags, uint32_t summaryFlags, const uint16_t* masks,
                           const uint16_t* mixedBits, int32_t n) {
  for (int32_t i = 0; masks && mixedBits && i < n; ++i)
    if ((recordFlags ^ summaryFlags) & masks[i]) summaryFlags |= mixedBits[i];
  return summaryFlags;
}

void winFillMixedWords(int16_t* values, int32_t n) { Fill(values, n, WIN_MIXED16); }
void winFillMixedShorts(int16_t* values, int32_t n) { Fill(values, n, WIN_MIXED16); }
void winFillMinusOne(int16_t* values, int32_t n) { Fill(values, n, WIN_MIXED16_M1); }
void winFillMixedPoints(int32_t* values, int32_t n) { Fill(values, n > 0 ? 2 * n : 0, WIN_MIXED32); }
void winFillMixedBytes(uint8_t* values, int32_t n) { Fill(values, n, WIN_MIXED8); }

void winCopyWords(const int16_t* summary, int16_t* record, int32_t n) { Apply(summary, record, n, WIN_MIXED16); }
void winCopyShorts(const int16_t* summary, int16_t* record, int32_t n) { Apply(summary, record, n, WIN_MIXED16); }
void winApplyUnmixedBytes(const uint8_t* summary, uint8_t* record, int32_t n) {
  Apply(summary, record, n, WIN_MIXED8);
}

uint32_t winApplyUnmixedFlags(uint32_t summaryFlags, uint32_t recordFlags, const uint16_t* masks,
                              const uint16_t* mixedBits, int32_t n) {
  for (int32_t i = 0; masks && mixedBits && i < n; ++i) {
    if (summaryFlags & mixedBits[i]) continue;
    // The group is cleared in the record and then filled from the summary: record 5, mask 3 and
    // summary 2 give 4 | 2 = 6.
    recordFlags = (recordFlags & ~static_cast<uint32_t>(masks[i])) | (summaryFlags & masks[i]);
  }
  return recordFlags;
}

OBJECTSTR* winCloneObjectToDoc(DOCUMENTSTR* source, DOCUMENTSTR* target, OBJECTSTR* object) {
  if (!target || !object || object->type != OBJ_BARCODE) return nullptr;
  auto* from = static_cast<BARCODESTR*>(object);
  auto* copy = static_cast<BARCODESTR*>(objAllocate(target, OBJ_BARCODE));
  if (!copy) return nullptr;
  *copy = *from;
  // The struct assignment brought the source's pointers along. They are cleared before any step
  // that can fail, so the copy shares neither text nor list links with the source.
  copy->text = nullptr;
  copy->next = copy->previous = nullptr;
  copy->holdingStore = nullptr;
  copy->holdingParagraph = nullptr;
  bool ok = true;
  if (source != target) ok = txtRemapShadeColors(source, target, &copy->shade, 1) != 0;
  // A source without text leaves the copy's text null, which counts as success.
  if (ok && from->text) {
    copy->text = winDocStrDup(target, from->text);
    ok = copy->text != nullptr;
  }
  if (!ok) {
    winFreePicBuffer(copy);
    vmFree(copy);
    return nullptr;
  }
  return copy;
}
