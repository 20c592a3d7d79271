// Object records come with the design objects. Until then no object can be
// written or read: paragraphs that carry objects fail to save and to load
// (message 2001 or 2093 from the caller's side).
#include "store/objrecords.h"

int32_t docWriteObject(DOCUMENTSTR*, OBJECTSTR*, GXFILE) { return 0; }

OBJECTSTR* docReadPageObject(DOCUMENTSTR*, GXFILE, GXCSTR) { return nullptr; }
