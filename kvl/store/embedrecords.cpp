// Section 26 of a document: the stocks embedded in its layout set, written
// and read field by field. The data of a stock comes from outside the
// program when read: the count, every size and every name length are
// checked against the bytes left in the stream before anything is
// allocated, and the layout set changes only once every stock has been read.
#include "store/embedrecords.h"

#include <cstdio>
#include <cstring>

#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"
#include "stocks/stocks.h"
#include "store/container.h"
#include "store/docui.h"
#include "store/ownedptr.h"
#include "text/textstore.h"

namespace {

// Units of an entry's name, terminator included.
constexpr uint32_t kNameUnits = sizeof(EMBEDDEDSTOCKSTR::source) / sizeof(GXCHAR);

// A damaged section: the same message as a short read.
int32_t Refuse() {
  docErrorBox(DOC_MSG_READ_ERROR);
  return 0;
}

// Reads one stock into a zeroed entry; 0 (message shown) on failure, with
// whatever the entry holds left for the caller to close.
int32_t ReadEntry(GXFILE s, EMBEDDEDSTOCKSTR* e) {
  uint8_t head[DOC_EMBEDDED_HEAD_SIZE];
  if (!docReadBytes(s, head, sizeof head)) return 0;
  gxle::Reader in(head, sizeof head);
  DOCEMBEDDEDHEAD h{};
  docEmbeddedHeadFields(in, h);
  if (!in.ok()) return Refuse();
  const uint32_t size = h.size;
  e->id = static_cast<int32_t>(h.id);
  e->custom = h.listed;
  e->values[0] = h.values[0];
  e->values[1] = h.values[1];
  e->variant = h.variant;
  // The data and at least the name's count must lie in the stream.
  const int64_t left = docBytesLeft(s);
  if (left < 0 || size > static_cast<uint32_t>(INT32_MAX) || static_cast<int64_t>(size) + 2 > left) return Refuse();
  gxMemBlockOpen(&e->block);
  if (size > 0) {
    if (gxMemBlockAlloc(&e->block, nullptr, size) != 0) return Refuse();
    if (!docReadBytes(s, e->block.buffer, size)) return 0;
  }
  // The name: u16 n, then n units with the terminator; it must fit the
  // entry (the writer never stores more) and lie in the stream.
  uint8_t countBytes[2];
  if (!docReadBytes(s, countBytes, 2)) return 0;
  const uint16_t n = gxle::Get16(countBytes);
  if (n > kNameUnits || static_cast<int64_t>(2u * n) > docBytesLeft(s)) return Refuse();
  uint8_t raw[2 * kNameUnits];
  if (!docReadBytes(s, raw, 2u * n)) return 0;
  for (uint16_t i = 0; i < n; ++i) e->source[i] = gxle::Get16(raw + 2 * i);
  e->source[n < kNameUnits ? n : kNameUnits - 1] = 0;
  return 1;
}

}  // namespace

uint32_t docWriteEmbeddedStocks(GXFILE stream, LAYOUTSETSTR* layoutSet) {
  if (!stream || !layoutSet) return 0;
  const int32_t count = layoutSet->embeddedCount;
  if (count < 0 || count > 0xFFFF || (count > 0 && !layoutSet->embedded)) return 0;
  uint8_t countBytes[2];
  gxle::Put16(countBytes, static_cast<uint16_t>(count));
  if (!docWriteBytes(stream, countBytes, 2)) return 0;
  uint64_t written = 2;
  for (int32_t i = 0; i < count; ++i) {
    const EMBEDDEDSTOCKSTR& e = layoutSet->embedded[i];
    const uint32_t size = e.block.used > 0 ? static_cast<uint32_t>(e.block.used) : 0;
    if (size > 0 && !e.block.buffer) return 0;
    uint8_t head[DOC_EMBEDDED_HEAD_SIZE];
    gxle::Writer out(head, sizeof head);
    const DOCEMBEDDEDHEAD h{static_cast<uint32_t>(e.id), static_cast<uint16_t>(e.custom), size,
                            {e.values[0], e.values[1]}, e.variant};
    docEmbeddedHeadFields(out, h);
    if (!out.ok() || !docWriteBytes(stream, head, sizeof head) || !docWriteBytes(stream, e.block.buffer, size)) {
      return 0;
    }
    // The name is kept terminated inside the entry; cut it there if not.
    GXCHAR name[kNameUnits];
    std::memcpy(name, e.source, sizeof name);
    name[kNameUnits - 1] = 0;
    if (!docWriteCountedString(stream, name)) return 0;
    written += sizeof head + size + 2 + 2 * (gxStrLen(name) + 1);
  }
  return written > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(written);
}

int32_t docReadEmbeddedStocks(GXFILE stream, LAYOUTSETSTR* layoutSet) {
  if (!stream || !layoutSet) return 0;
  uint8_t countBytes[2];
  if (!docReadBytes(stream, countBytes, 2)) return 0;
  const uint16_t count = gxle::Get16(countBytes);
  if (count == 0) return 1;
  // Every stock takes at least its fixed fields and a name count.
  const int64_t left = docBytesLeft(stream);
  if (left < 0 || static_cast<int64_t>(count) * (DOC_EMBEDDED_HEAD_SIZE + 2) > left) return Refuse();
  // The array comes from the document's pool, as the arrays the stock code
  // grows do; either side may later resize or free it by its pointer.
  // Unless every stock is read, the blocks of the entries begun are closed
  // (an entry not begun is zero and holds no block).
  DocReadArray entries(
      static_cast<EMBEDDEDSTOCKSTR*>(
          vpAlloc(txtDocPool(layoutSet->document), static_cast<uint32_t>(sizeof(EMBEDDEDSTOCKSTR) * count))),
      count, [](EMBEDDEDSTOCKSTR& e) { gxMemBlockClose(&e.block); });
  if (!entries.get()) return Refuse();
  std::memset(entries.get(), 0, sizeof(EMBEDDEDSTOCKSTR) * count);
  for (uint32_t i = 0; i < count; ++i)
    if (!ReadEntry(stream, &entries.get()[i])) return 0;
  // Everything read: the old stocks (with their file records and cached
  // artwork) give way to the new ones.
  stkFreeEmbeddedStocks(layoutSet);
  layoutSet->embedded = entries.release();
  layoutSet->embeddedCount = count;
  return 1;
}

namespace {

// A heading from the resources, or its built-in text when it is missing.
void Heading(uint32_t id, const GXCHAR* fallback, GXCHAR* buffer, int32_t size) {
  if (gxLoadString(nullptr, id, buffer, size) <= 0 || !buffer[0]) gxCopyString(buffer, fallback, size);
}

}  // namespace

GXHLIST* docListEmbeddedStocks(LAYOUTSETSTR* set) {
  if (!set || !set->embedded || set->embeddedCount <= 0) return nullptr;
  auto listed = [](const EMBEDDEDSTOCKSTR& e) { return e.id > 0 && e.custom != 0; };
  int32_t count = 0;
  for (int32_t i = 0; i < set->embeddedCount; ++i) count += listed(set->embedded[i]) ? 1 : 0;
  if (count == 0) return nullptr;
  GXHLIST* tree = gxInitHList(0);
  if (!tree) return nullptr;
  GXCHAR text[512];
  Heading(1845, u"- Templates", text, 512);
  GXHLISTITEM* top = gxAddHListItem(tree, nullptr, text, 0, 0, 0, 0, -1);
  Heading(1839, u"- Custom Templates (Document)", text, 512);
  GXHLISTITEM* group = top ? gxAddHListItem(tree, top, text, 0, 0, 0, 0, -1) : nullptr;
  if (!group) {
    gxFreeHList(tree);
    return nullptr;
  }
  for (int32_t i = 0; i < set->embeddedCount; ++i) {
    EMBEDDEDSTOCKSTR& e = set->embedded[i];
    if (!listed(e)) continue;
    GXCHAR ref[262];
    stkFormatEmbeddedRef(ref, 262, e.id, e.variant);
    stkStockFirstName(set, ref, text, 512);
    e.head = CATENTRYSTR{};
    e.head.kind = CATENTRY_EMBEDDED;
    if (!gxAddHListItem(tree, group, text, reinterpret_cast<intptr_t>(&e), 0, 0, 0, -1)) {
      gxFreeHList(tree);
      return nullptr;
    }
  }
  return tree;
}
