// Paragraphs in memory: a paragraph's text buffer and line records taken
// from the document pool, and its text length changed in place.
#include <cstring>

#include "doc/document.h"
#include "doc/poolptr.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "gxmemman/pool.h"

// Builds paragraph records in the document's first pool and resizes their text buffers in place.
// The capacity is read from the block size rather than kept in the record, and every successful
// length change ends the text with a zero unit and sets PF_NEW_MARKS.
GXPOOL* txtDocPool(const DOCUMENTSTR* document) { return document ? document->pools[0] : nullptr; }

GXPOOL* txtLayoutPool(const DOCUMENTSTR* document) {
  if (!document) return nullptr;
  return document->pools[1] ? document->pools[1] : document->pools[0];
}

PARAGRAPHSTR* docNewParagraph(DOCUMENTSTR* document, uint32_t units, uint32_t runs) {
  // The record's length field is 16 bits wide, so 0xFFFF is the largest length that fits.
  if (units > 0xFFFF || runs > 0xFFFF) return nullptr;
  GXPOOL* pool = txtDocPool(document);
  DocPoolPtr<PARAGRAPHSTR> p(static_cast<PARAGRAPHSTR*>(vpAlloc(pool, sizeof(PARAGRAPHSTR))));
  DocPoolPtr<GXCHAR> text(static_cast<GXCHAR*>(vpAlloc(pool, (units + 1) * sizeof(GXCHAR))));
  DocPoolPtr<TEXTRUNSTR> runArray(
      runs ? static_cast<TEXTRUNSTR*>(vpAlloc(pool, runs * static_cast<uint32_t>(sizeof(TEXTRUNSTR)))) : nullptr);
  // All three allocations are tested together; on failure the owners free whichever blocks
  // succeeded.
  if (!p || !text || (runs && !runArray)) return nullptr;
  *p = PARAGRAPHSTR{};
  std::memset(text.get(), 0, (units + 1) * sizeof(GXCHAR));
  p->text = text.release();
  p->runs = runArray.release();
  p->length = static_cast<uint16_t>(units);
  p->flags = PF_NEW_MARKS;
  return p.release();
}

uint32_t docParaCapacity(const PARAGRAPHSTR* p) {
  return p && p->text ? vmSize(p->text) / static_cast<uint32_t>(sizeof(GXCHAR)) : 0;
}

// Setting an unchanged length is not a no-op: it trims spare units. On 0 the paragraph is
// unchanged.
int32_t docSetParaLength(PARAGRAPHSTR* p, uint32_t length) {
  if (!p || length > 0xFFFF) return 0;
  const uint32_t capacity = docParaCapacity(p);
  // One extra unit holds the terminator. Length 20 asks for 74 bytes, 37 units: 20 of text, the
  // terminator and 16 spare.
  if (length + 1 > capacity) {
    // Growing past the buffer: length x 2 + 34 bytes (16 spare units).
    const uint32_t bytes = length * 2 + 34;
    auto* grown = static_cast<GXCHAR*>(p->text ? vpRealloc(p->text, bytes) : vmAlloc(bytes, 0));
    if (!grown) return 0;
    const uint32_t have = vmSize(grown) / 2;
    // Starts at the old length, so the old terminator is cleared too.
    for (uint32_t i = p->length; i < have; ++i) grown[i] = 0;
    p->text = grown;
  } else if (length > p->length) {
    for (uint32_t i = length + 1; i < capacity; ++i) p->text[i] = 0;
    p->text[length] = 0;
  } else if (capacity > length + 1) {
    // A failing shrink keeps the old buffer.
    auto* shrunk = static_cast<GXCHAR*>(vpRealloc(p->text, (length + 1) * 2));
    if (shrunk) p->text = shrunk;
    p->text[length] = 0;
  } else {
    p->text[length] = 0;
  }
  p->flags |= PF_NEW_MARKS;
  p->length = static_cast<uint16_t>(length);
  return 1;
}
