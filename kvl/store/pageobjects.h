// Object records of pages: the services the page records call.
#pragma once

#include <cstdint>

#include "gxmemman/stream.h"
#include "doc/document.h"

// Writes the object records of a chain in chain order: 1, or 0 after a
// failed write.
int32_t docWriteObjectChain(DOCUMENTSTR* document, OBJECTSTR* first, GXFILE stream);
// Reads one object record; when a page is given the object is appended to
// the page's chain. The object, or null.
OBJECTSTR* docReadPageObject(DOCUMENTSTR* document, PAGESTR* page, GXFILE stream, const char16_t* path);
// Links an object behind `last`, the last object of the page's chain (null
// when the chain is empty), as the chain's new last object.
void docLinkObjectAfter(PAGESTR* page, OBJECTSTR* last, OBJECTSTR* object);
// Number of records in a linked chain of objects; negative on failure.
int32_t winCountChain(OBJECTSTR* chain);
