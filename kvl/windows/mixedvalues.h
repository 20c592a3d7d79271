// Summaries of several records for the property dialogs that edit many
// objects, paragraphs or cells at once: a field where all records agree
// holds that value, a field where they differ holds the mixed mark of its
// width, and on OK only the fields that are not mixed are written back.
//
// The first record of a selection is copied into the summary as it is;
// every further record is folded in with a mark operation (record first,
// summary second), which writes only into the summary and answers 1 when a
// field became mixed. Nothing happens for n = 0.
#pragma once

#include <cstdint>

struct BORDERLINESTR;
struct DOCUMENTSTR;
struct OBJECTSTR;

// Mixed marks by width.
constexpr int16_t WIN_MIXED16 = static_cast<int16_t>(0x8000);
constexpr int16_t WIN_MIXED16_M1 = -1;
constexpr int32_t WIN_MIXED32 = static_cast<int32_t>(0x80000000u);
constexpr uint8_t WIN_MIXED8 = 255;
// A line record's mixed kind.
constexpr uint8_t WIN_MIXED_LINE_KIND = 3;

int32_t winMarkMixedWords(const int16_t* record, int16_t* summary, int32_t n);
int32_t winMarkMixedShorts(const int16_t* record, int16_t* summary, int32_t n);
int32_t winMarkMixedShortsM1(const int16_t* record, int16_t* summary, int32_t n);
// A rectangle of four 16-bit values.
int32_t winMarkMixedRect(const int16_t* record, int16_t* summary);
// n pairs of 32-bit values.
int32_t winMarkMixedPoints(const int32_t* record, int32_t* summary, int32_t n);
int32_t winMarkMixedBytes(const uint8_t* record, uint8_t* summary, int32_t n);
// Differing kinds make the summary's kind 3; a record with a line (kind not
// 0) folds its colour and first width, a double line (kind 2) its second
// and third widths too.
int32_t winMarkMixedLineSpec(const BORDERLINESTR* record, BORDERLINESTR* summary);
// n bit groups of two flag words (masks[i] the group's bits, mixedBits[i]
// the bit that marks it mixed): the summary word with the mixed bit of
// every group whose bits differ added.
uint32_t winMarkMixedFlags(uint32_t recordFlags, uint32_t summaryFlags, const uint16_t* masks,
                           const uint16_t* mixedBits, int32_t n);

void winFillMixedWords(int16_t* values, int32_t n);
void winFillMixedShorts(int16_t* values, int32_t n);
void winFillMinusOne(int16_t* values, int32_t n);
void winFillMixedPoints(int32_t* values, int32_t n);
void winFillMixedBytes(uint8_t* values, int32_t n);

// Summary values that are not mixed copied onto the record.
void winCopyWords(const int16_t* summary, int16_t* record, int32_t n);
void winCopyShorts(const int16_t* summary, int16_t* record, int32_t n);
void winApplyUnmixedBytes(const uint8_t* summary, uint8_t* record, int32_t n);
// The record word with the bits of every group that is not mixed in the
// summary taken from the summary.
uint32_t winApplyUnmixedFlags(uint32_t summaryFlags, uint32_t recordFlags, const uint16_t* masks,
                              const uint16_t* mixedBits, int32_t n);

// A barcode object copied into a document (the target's pool): its links
// cleared, its text copied, its shade's colours mapped when the documents
// differ. Null, with nothing left over, when the copy fails.
OBJECTSTR* winCloneObjectToDoc(DOCUMENTSTR* source, DOCUMENTSTR* target, OBJECTSTR* barcode);
