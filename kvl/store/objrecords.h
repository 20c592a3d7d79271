// Object records of pages: the services the page records call.
#pragma once

#include <cstdint>

#include "gxmemman/stream.h"
#include "windows/docwin.h"

// Writes the object records of a chain in chain order: 1, or 0 after a
// failed write.
int32_t docWriteObjectChain(DOCUMENTSTR* document, OBJECTSTR* first, GXFILE stream);
// Reads one object record and appends the object to the page's chain: 1 or 0.
int32_t docReadPageObject(DOCUMENTSTR* document, PAGESTR* page, GXFILE stream, const char16_t* path);
// Number of records in a linked chain of objects; negative on failure.
int32_t winCountChain(OBJECTSTR* chain);
