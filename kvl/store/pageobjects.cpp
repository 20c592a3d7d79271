// Placeholders until the object records land: an empty chain is written as
// nothing; a chain with objects cannot be written, and no object record can
// be read.
#include "store/pageobjects.h"

int32_t docWriteObjectChain(DOCUMENTSTR*, OBJECTSTR* first, GXFILE) { return first ? 0 : 1; }

OBJECTSTR* docReadPageObject(DOCUMENTSTR*, PAGESTR*, GXFILE, const char16_t*) { return nullptr; }

int32_t winCountChain(OBJECTSTR* chain) { return chain ? -1 : 0; }
