// Small accessors of the document's format tables (DOCTABLE): growing a
// table by one entry and comparing a stored name.
#pragma once

#include <cstdint>

#include "gxmemman/pool.h"
#include "doc/document.h"

// Grows a table by one zeroed entry (allocated from the document's first
// pool when there is none yet) and returns it; null, with the table as it
// was, when memory runs out or the table is full.
template <typename T>
T* fmtGrowTable(DOCUMENTSTR* document, DOCTABLE<T>& table) {
  if (table.count < 0 || table.count >= 0x7FFF) return nullptr;
  uint32_t bytes = static_cast<uint32_t>(table.count + 1) * sizeof(T);
  T* grown = static_cast<T*>(table.entries ? vpRealloc(table.entries, bytes) : vpAlloc(document->pools[0], bytes));
  if (!grown) return nullptr;
  table.entries = grown;
  T* slot = &grown[table.count++];
  *slot = T{};
  return slot;
}

// A stored name of `capacity` units (not always terminated) equals `name`.
inline bool fmtNameEquals(const char16_t* stored, int32_t capacity, const char16_t* name) {
  int32_t i = 0;
  for (; i < capacity; ++i) {
    if (stored[i] != name[i]) return false;
    if (!stored[i]) return true;
  }
  return name[i] == 0;
}
