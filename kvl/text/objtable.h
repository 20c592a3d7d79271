// The per-document object table behind the text's object elements.
//
// An object element (TC_OBJECT) is six units: 2, a value, an index (the
// table row of a table paragraph), the object handle as two units (low
// first) and 2. The handle is a 32-bit number into the document's object
// table, never a pointer: 0 is no object, n names slot n - 1. Handles are
// written to files as they are (or 0) and never trusted on reading: the
// reader registers each object it reads and writes the new handle into the
// element. Every walker resolves an element through txtElementObject.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"

struct DOCUMENTSTR;
struct OBJECTSTR;

// The table: a growing array of object pointers with its used count. A
// slot of a forgotten object is null and may be reused.
struct TXTOBJTABLE {
  OBJECTSTR** slots;
  uint32_t count;
};

// Registers an object and returns its handle (a repeated registration of
// the same object returns its existing handle); 0 for a null object or when
// memory is exhausted.
uint32_t txtRegisterObject(DOCUMENTSTR* document, OBJECTSTR* object);
// The object of a handle, or null for 0, a handle outside the table or a
// forgotten slot.
OBJECTSTR* txtResolveObject(const DOCUMENTSTR* document, uint32_t handle);
// Forgets a handle (its slot becomes free for a later registration).
void txtForgetObject(DOCUMENTSTR* document, uint32_t handle);
// Drops the whole table (the objects themselves are not freed).
void txtFreeObjectTable(DOCUMENTSTR* document);

// The handle stored in an object element starting at `element` (units 3, 4).
uint32_t txtElementHandle(const GXCHAR* element);
void txtSetElementHandle(GXCHAR* element, uint32_t handle);
// The object an element names, resolved through the table.
OBJECTSTR* txtElementObject(const DOCUMENTSTR* document, const GXCHAR* element);

// Frees the table object named by a table paragraph's first object element.
struct PARAGRAPHSTR;
void txtFreeParagraphTable(DOCUMENTSTR* document, PARAGRAPHSTR* paragraph);
