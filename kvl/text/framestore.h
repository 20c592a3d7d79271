// Text stores owned by objects: freeing a store with its paragraphs and
// layout table.
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

struct DOCUMENTSTR;
struct OBJECTSTR;
struct TEXTSTORESTR;

// Frees a store's paragraphs, its layout table and the store record.
void txtFreeStore(TEXTSTORESTR* store);
// Frees a text frame's store when the frame shows entry 0 of it.
void txtFreeFrameStore(DOCUMENTSTR* document, OBJECTSTR* frame);
