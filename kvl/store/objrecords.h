// Object records inside paragraphs: the writer of one design object's
// record (the same records the pages carry; the reader is
// docReadPageObject, store/pageobjects.h).
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "gxmemman/stream.h"

struct DOCUMENTSTR;
struct OBJECTSTR;

// Writes an object's record: 1, or 0 after a failed write.
int32_t docWriteObject(DOCUMENTSTR* document, OBJECTSTR* object, GXFILE stream);
