// Services of the subsystems above the canvas that its text effects call
// (the canvas may include only the model's headers for them).
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"

struct DOCUMENTSTR;
struct OBJECTSTR;
struct MRGCODEREPORT;
struct GXPOOL;

// Merge data (data/fieldcodes.h), for the canvas's field expansion: the
// text with its codes expanded, a new block or null.
GXCHAR* mrgFormatFieldText(DOCUMENTSTR* document, OBJECTSTR* object, const GXCHAR* text, const GXCHAR* replacement,
                           MRGCODEREPORT* report, int32_t namedInput, int32_t codesForm);
// Merge data (data/fieldcodes.h), for the text effect dialog: a text's
// named field codes back to short codes, a new block or null.
GXCHAR* mrgNamedToShortCodes(DOCUMENTSTR* document, GXPOOL* pool, OBJECTSTR* object, const GXCHAR* text);
// Document store (store/objclone.cpp), for the canvas's copies of text
// effects: an object copied by its type into the target document.
OBJECTSTR* txtCloneObject(DOCUMENTSTR* target, DOCUMENTSTR* source, OBJECTSTR* object, int32_t flags);
