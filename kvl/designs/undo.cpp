// Design undo records: a header and entries back to back, written while an
// operation is recorded and walked again while it is applied or freed; and
// the release of what each kind of entry owns.
#include <cstring>

#include "canvas/objects.h"
#include "designs/designs.h"
#include "gxmemman/pool.h"

namespace {

// Entries start on 8-byte boundaries so that their payloads can hold
// pointers: the entry head is padded to 8 bytes and payloads are rounded up.
struct EntryHead {
  uint16_t type;
  uint16_t pad;
  uint32_t length;
};

constexpr uint32_t kHead = sizeof(EntryHead);

uint32_t Round(uint32_t n) { return (n + 7u) & ~7u; }

uint8_t* Bytes(MFUNDOSTR* r) { return reinterpret_cast<uint8_t*>(r); }

void FreeCollage(LABELSIDESTR* side) {
  for (int32_t i = 0; side->collageFiles && i < side->collageFileCount; ++i) vmFree(side->collageFiles[i]);
  vmFree(side->collageFiles);
  vmFree(side->collageOrder);
  vmFree(side->collagePattern);
  side->collageFiles = nullptr;
  side->collageOrder = nullptr;
  side->collagePattern = nullptr;
}

}  // namespace

void* mfUndoAddEntry(MFUNDOCURSOR* cursor, uint16_t type, uint32_t length) {
  if (!cursor || length > 0xFFFFFF) return nullptr;
  const uint32_t size = kHead + Round(length);
  MFUNDOSTR* r = cursor->record;
  if (!cursor->replay) {
    const uint32_t old = r ? r->length : static_cast<uint32_t>(sizeof(MFUNDOSTR));
    auto* grown = static_cast<MFUNDOSTR*>(vmRealloc(r, old + size, 0));
    if (!grown) {
      vmFree(r);
      cursor->record = nullptr;
      return nullptr;
    }
    if (!r) {
      *grown = MFUNDOSTR{cursor->document, cursor->view, cursor->set, 0, old};
      cursor->position = static_cast<int32_t>(old);
    }
    r = grown;
    cursor->record = r;
    std::memset(Bytes(r) + old, 0, size);
    auto* head = reinterpret_cast<EntryHead*>(Bytes(r) + old);
    head->type = type;
    head->length = length;
    r->length = old + size;
    ++r->entryCount;
    cursor->position = static_cast<int32_t>(r->length);
    return Bytes(r) + old + kHead;
  }
  if (!r) return nullptr;
  const uint32_t at = static_cast<uint32_t>(cursor->position);
  if (at + kHead <= r->length) {
    auto* head = reinterpret_cast<EntryHead*>(Bytes(r) + at);
    if (head->type == type && head->length == length) {
      // The entry that stands here fits: it is used again as it is.
      cursor->position = static_cast<int32_t>(at + size);
      ++cursor->passed;
      return Bytes(r) + at + kHead;
    }
  }
  // A new entry at the cursor; reading goes on after it.
  const uint32_t old = r->length;
  auto* grown = static_cast<MFUNDOSTR*>(vmRealloc(r, old + size, 0));
  if (!grown) {
    cursor->record = nullptr;
    return nullptr;
  }
  r = grown;
  cursor->record = r;
  std::memmove(Bytes(r) + at + size, Bytes(r) + at, old - at);
  std::memset(Bytes(r) + at, 0, size);
  auto* head = reinterpret_cast<EntryHead*>(Bytes(r) + at);
  head->type = type;
  head->length = length;
  r->length = old + size;
  ++r->entryCount;
  ++cursor->passed;
  cursor->position = static_cast<int32_t>(at + size);
  return Bytes(r) + at + kHead;
}

void mfUndoReaderInit(MFUNDOCURSOR* cursor, MFUNDOSTR* record) {
  *cursor = MFUNDOCURSOR{};
  cursor->lowDesign = cursor->highDesign = -1;
  cursor->record = record;
  cursor->replay = 1;
  cursor->position = static_cast<int32_t>(sizeof(MFUNDOSTR));
  cursor->side = cursor->block = cursor->design = -1;
  if (record) {
    cursor->set = record->set;
    cursor->document = record->document;
    cursor->view = record->view;
  }
}

void* mfUndoReaderNext(MFUNDOCURSOR* cursor, uint16_t* type, uint16_t* length) {
  MFUNDOSTR* r = cursor ? cursor->record : nullptr;
  if (!r || cursor->passed >= r->entryCount) return nullptr;
  const uint32_t at = static_cast<uint32_t>(cursor->position);
  if (at + kHead > r->length) return nullptr;
  const auto* head = reinterpret_cast<const EntryHead*>(Bytes(r) + at);
  const uint32_t size = kHead + Round(head->length);
  if (at + size > r->length) return nullptr;
  if (type) *type = head->type;
  if (length) *length = static_cast<uint16_t>(head->length);
  cursor->position = static_cast<int32_t>(at + size);
  ++cursor->passed;
  return Bytes(r) + at + kHead;
}

void mfUndoFreeRows(MFUNDOCURSOR* cursor, MFUNDOROWENTRY* entry) {
  if (!entry) return;
  LABELDESIGNSTR& row = entry->row;
  // The font entry is the design's and the field list the objects entry's;
  // the names are the entry's own copies (a deleted design's row keeps its
  // names here until it is inserted again).
  row.fontEntry = nullptr;
  row.fields = nullptr;
  row.fieldCount = 0;
  mfFreeDesignRow(cursor ? cursor->document : nullptr, &row);
}

void mfUndoFreeBlock(MFUNDOCURSOR* cursor, MFUNDOOBJECTSENTRY* entry) {
  if (!entry) return;
  DOCUMENTSTR* d = cursor ? cursor->document : nullptr;
  for (OBJECTSTR*& chain : entry->chains) {
    txtFreeObjectChain(d, chain);
    chain = nullptr;
  }
  LABELDESIGNSTR fieldsOnly{};
  fieldsOnly.fields = entry->fields;
  fieldsOnly.fieldCount = entry->fieldCount;
  mfFreeDesignRow(d, &fieldsOnly);
  entry->fields = nullptr;
  entry->fieldCount = 0;
}

void mfUndoFreePair(MFUNDOCURSOR*, MFUNDOSIDESENTRY* entry) {
  if (!entry) return;
  for (LABELSIDESTR& side : entry->sides) FreeCollage(&side);
}

int32_t mfUndoFree(int32_t kind, MFUNDOSTR* record) {
  if (!record) return 0;
  // Records of the removing kinds carry rows and objects without data.
  const bool removing = kind == 0 || kind == 2 || kind == 5 || kind == 6;
  MFUNDOCURSOR cursor;
  mfUndoReaderInit(&cursor, record);
  uint16_t type = 0, length = 0;
  while (void* payload = mfUndoReaderNext(&cursor, &type, &length)) {
    if (type == MFUNDO_ROW && !removing)
      mfUndoFreeRows(&cursor, static_cast<MFUNDOROWENTRY*>(payload));
    else if (type == MFUNDO_OBJECTS && !removing)
      mfUndoFreeBlock(&cursor, static_cast<MFUNDOOBJECTSENTRY*>(payload));
    else if (type == MFUNDO_SIDES)
      mfUndoFreePair(&cursor, static_cast<MFUNDOSIDESENTRY*>(payload));
  }
  vmFree(record);
  return 0;
}
