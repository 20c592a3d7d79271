// Object records come with the design objects. Until then no object can be
// written: paragraphs that carry objects fail to save.
#include "store/objrecords.h"

int32_t docWriteObject(DOCUMENTSTR*, OBJECTSTR*, GXFILE) { return 0; }
