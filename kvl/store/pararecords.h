// Paragraphs: allocation, text buffers, freeing, chains, copies between
// documents, and their file records (paragraphs, chains, text stores and
// layout entries), with the conversion of byte-coded text of ANSI bodies.
//
// Readers take the body version from the document (bodyMajor, bodyMinor,
// bodyEncoding). Every count, length and offset read from a file is checked
// against what the record and the stream can hold; a failing record shows
// message 2093 (short or damaged data) and leaves nothing half-built.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "gxmemman/stream.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "text/textstore.h"

struct DOCUMENTSTR;

// ---------------------------------------------------------------------------
// Paragraphs in memory

// docNewParagraph, docFreeParagraph, docFreeParagraphChain,
// docSetParaLength and docParaCapacity are declared with the model's
// services (doc/services.h).

int32_t docNextParagraph(const PARAGRAPHSTR* paragraph, PARAGRAPHSTR** out);
int32_t docPrevParagraph(const PARAGRAPHSTR* paragraph, PARAGRAPHSTR** out);
PARAGRAPHSTR* docLastParagraph(PARAGRAPHSTR* paragraph);
void docChainRange(PARAGRAPHSTR* first, TEXTPOSSTR* start, TEXTPOSSTR* end);

// Copies. Flags: 2 skip table paragraphs (chains), 4 drop section starts,
// 0x10 leave out a final empty paragraph (chains), DOCCOPY_SHARE_SECTIONS
// (within one document) a section or page-format start keeps the source's
// section-format index instead of adding an entry of its own: the copy
// does not own it, and its bits 0x30 must be cleared before it is freed.
enum : uint32_t { DOCCOPY_SHARE_SECTIONS = 0x20 };
PARAGRAPHSTR* docCopyParagraph(DOCUMENTSTR* target, DOCUMENTSTR* source,
                               const PARAGRAPHSTR* paragraph, uint32_t flags);
PARAGRAPHSTR* docCopyParagraphChain(DOCUMENTSTR* target, DOCUMENTSTR* source,
                                    const PARAGRAPHSTR* first, const PARAGRAPHSTR* stop,
                                    PARAGRAPHSTR** last, uint32_t flags);
// Maps the formats of a paragraph copied from source into target.
int32_t docRemapParagraph(DOCUMENTSTR* source, DOCUMENTSTR* target, PARAGRAPHSTR* paragraph);

// ---------------------------------------------------------------------------
// File records

enum : int {
  PARA_HEAD_BYTES = 14,
  PARA_OLD_HEAD_BYTES = 12,
  STORE_HEAD_BYTES = 22,
  LAYOUT_ENTRY_BYTES = 30,
  LAYOUT_OLD_ENTRY_BYTES = 28,
};

// Body version tests of the paragraph and store forms (the minor counts
// down: 2.99 is older than 2.88).
bool docParaOldHead(int32_t major, int32_t minor);      // 12-byte paragraph head
bool docParaRunsFirst(int32_t major, int32_t minor);    // runs before the object records
bool docLayoutOldEntry(int32_t major, int32_t minor);   // 28-byte layout entries

// Writers: 1 on success, 0 after message 2001. The chain writer returns the
// number of paragraphs written or -1.
int32_t docWriteParagraph(DOCUMENTSTR* document, PARAGRAPHSTR* paragraph, GXFILE stream,
                          bool withRuns);
int32_t docWriteParagraphChain(DOCUMENTSTR* document, PARAGRAPHSTR* first, GXFILE stream,
                               bool withRuns);
int32_t docWriteTextStore(TEXTSTORESTR* store, GXFILE stream);

// Readers: the new paragraph (linked behind previous) or null; 1 or 0.
PARAGRAPHSTR* docReadParagraph(TEXTSTORESTR* store, PARAGRAPHSTR* previous, uint16_t ordinal,
                               GXFILE stream, GXCSTR path);
// Reads count paragraphs; the chain's head, or null (nothing kept) on
// failure. An empty count gives null with *ok set.
PARAGRAPHSTR* docReadParagraphChain(TEXTSTORESTR* store, uint32_t count, GXFILE stream,
                                    GXCSTR path, const uint32_t* offsets, bool* ok);
// Reads a text store into `store` (its document given in the store or by
// the caller): flags start from `flagWord`.
int32_t docReadTextStore(DOCUMENTSTR* document, TEXTSTORESTR* store, int32_t flagWord, void* owner,
                         GXFILE stream, GXCSTR path);

// Converts the byte-coded text of an ANSI body (n bytes) into the
// paragraph's UTF-16 text with control units. 0 when an element is
// malformed or memory runs out.
int32_t docConvertAnsiText(DOCUMENTSTR* document, PARAGRAPHSTR* paragraph, const uint8_t* bytes,
                           uint32_t n, GXFILE stream, GXCSTR path);
