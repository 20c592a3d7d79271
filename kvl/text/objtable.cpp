// The per-document object table behind object elements.
#include "text/objtable.h"

#include "doc/canvasservices.h"
#include "doc/services.h"
#include "gxmemman/pool.h"
#include "text/textstore.h"
#include "doc/document.h"

// One pass looks for the object itself and for the first null slot. A match wins even when an
// earlier slot is free, so an object keeps one handle. With slots {A, null, B}, registering B
// returns 3, while a new C goes into index 1 and returns 2. The table is made by the first
// registration.
uint32_t txtRegisterObject(DOCUMENTSTR* document, OBJECTSTR* object) {
  if (!document || !object) return 0;
  TXTOBJTABLE* t = document->textObjects;
  if (!t) {
    t = static_cast<TXTOBJTABLE*>(vpAlloc(txtDocPool(document), sizeof(TXTOBJTABLE)));
    if (!t) return 0;
    document->textObjects = t;
  }
  uint32_t freeSlot = t->count;
  for (uint32_t i = 0; i < t->count; ++i) {
    if (t->slots[i] == object) return i + 1;
    if (!t->slots[i] && freeSlot == t->count) freeSlot = i;
  }
  if (freeSlot == t->count) {
    if (t->count >= 0x7FFFFFFEu) return 0;
    const uint32_t need = (t->count + 1) * static_cast<uint32_t>(sizeof(OBJECTSTR*));
    auto** grown = static_cast<OBJECTSTR**>(t->slots ? vpReallocArray(t->slots, need, 64 * sizeof(OBJECTSTR*))
                                                     : vpAlloc(txtDocPool(document), need));
    if (!grown) return 0;
    t->slots = grown;
    // The count rises only once the array has grown, so it never covers a slot the array lacks.
    ++t->count;
  }
  t->slots[freeSlot] = object;
  return freeSlot + 1;
}

OBJECTSTR* txtResolveObject(const DOCUMENTSTR* document, uint32_t handle) {
  if (!document || !document->textObjects || handle == 0) return nullptr;
  const TXTOBJTABLE* t = document->textObjects;
  return handle <= t->count ? t->slots[handle - 1] : nullptr;
}

void txtForgetObject(DOCUMENTSTR* document, uint32_t handle) {
  if (!document || !document->textObjects || handle == 0) return;
  TXTOBJTABLE* t = document->textObjects;
  // The slot is emptied but the count stays, so the other handles keep their meaning.
  if (handle <= t->count) t->slots[handle - 1] = nullptr;
}

void txtFreeObjectTable(DOCUMENTSTR* document) {
  if (!document || !document->textObjects) return;
  // The slot array is reached through the table, so it has to go first.
  if (document->textObjects->slots) vmFree(document->textObjects->slots);
  vmFree(document->textObjects);
  document->textObjects = nullptr;
}

// The units are low half first: 2 and 1 give 0x00010002.
uint32_t txtElementHandle(const GXCHAR* e) { return uint32_t(e[3]) | (uint32_t(e[4]) << 16); }

void txtSetElementHandle(GXCHAR* e, uint32_t handle) {
  e[3] = static_cast<GXCHAR>(handle & 0xFFFF);
  e[4] = static_cast<GXCHAR>(handle >> 16);
}

OBJECTSTR* txtElementObject(const DOCUMENTSTR* document, const GXCHAR* element) {
  return element ? txtResolveObject(document, txtElementHandle(element)) : nullptr;
}

OBJECTSTR* objInlineObject(const DOCUMENTSTR* document, const GXCHAR* element) {
  return txtElementObject(document, element);
}

void txtFreeParagraphTable(DOCUMENTSTR* document, PARAGRAPHSTR* paragraph) {
  if (!paragraph || !paragraph->text) return;
  // Stepping by whole elements keeps a handle unit from being taken for an object code.
  for (uint32_t i = 0; i < paragraph->length; i += txtElementLength(paragraph->text, i, paragraph->length)) {
    if (paragraph->text[i] != TC_OBJECT) continue;
    const uint32_t h = txtElementHandle(paragraph->text + i);
    if (OBJECTSTR* o = txtResolveObject(document, h)) {
      viaCanvas::objFree(document, o);
      // Later rows that carry this handle now resolve to null.
      txtForgetObject(document, h);
    }
    return;  // one table object for all rows
  }
}
