// Allocation, release and services of the type data of design objects.
// The records are part of the model (doc/objtypes.h).
#pragma once

#include <cstdint>

#include "canvas/objects.h"
#include "doc/objtypes.h"

struct GXPICSTR;

// The size of the record of a type; 0 for type 9 and unknown types.
uint32_t objRecordSize(uint8_t type);
// A new zeroed record of the type from the document's pool (header type
// set, page -1), or null.
OBJECTSTR* objAllocate(DOCUMENTSTR* document, uint8_t type);

// Releases of the type parts (the record itself is freed by objFree).
int32_t objFreeGroup(DOCUMENTSTR* document, OBJECTSTR* group);
int32_t objFreeTextEffect(OBJECTSTR* object);
// Drops a text effect's cached outline (laid out again).
void objDropEffectBounds(DOCUMENTSTR* document, OBJECTSTR* object);
int32_t objFreeCircText(OBJECTSTR* object);
void winFreePicBuffer(OBJECTSTR* object);
int32_t objOleRelease(DOCUMENTSTR* document, OBJECTSTR* object);
int32_t objFreePicture(DOCUMENTSTR* document, OBJECTSTR* object);
// The RGB value of a document colour (canvas/drawcache.cpp; see
// canvas/paint.h): print 1 gives the stored colours.
uint32_t objGetColorValue(DOCUMENTSTR* document, int32_t index, int32_t print);
// Copies a picture's embedded data (decompressed) into a new temporary
// file whose path replaces `path`: 0, or the id of the message that tells
// why it failed. The data is `length` bytes at the picture's data
// position (a file that ends first is an error), or with length 0 all
// from there to the file's end; a picture at position 0 is its whole file.
int32_t objExtractToTempFile(char16_t* path, const GXPICSTR* picture, int32_t length);
// The document's picture list, doubly linked: a new picture goes in at the
// head; unlinking takes the picture out wherever it stands (one in no
// list is left as it is) and clears its links. Both answer 1.
int32_t objLinkPicture(DOCUMENTSTR* document, OBJECTSTR* object);
int32_t objUnlinkPicture(DOCUMENTSTR* document, OBJECTSTR* object);
// A picture needs no layout of its own: the object is answered as it is.
OBJECTSTR* objRelayoutPicture(DOCUMENTSTR* document, OBJECTSTR* object);
