// Object records inside paragraphs: the writer and reader of a design
// object's record (the same records the pages carry).
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "gxmemman/stream.h"

struct DOCUMENTSTR;
struct OBJECTSTR;

// Writes an object's record: 1, or 0 after a failed write.
int32_t docWriteObject(DOCUMENTSTR* document, OBJECTSTR* object, GXFILE stream);
// Reads one object record into a new object of the document, or null.
OBJECTSTR* docReadPageObject(DOCUMENTSTR* document, GXFILE stream, GXCSTR path);
