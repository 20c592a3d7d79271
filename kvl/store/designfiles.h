// Document store services for adaptive-design files and the embedded
// background pictures of design rows.
#pragma once

#include <cstdint>

#include "doc/layoutset.h"
#include "gxwin/picture.h"

struct DOCUMENTSTR;
struct MFDESIGNSTR;

// Opens an adaptive-design file for a block; null when it cannot be read.
MFDESIGNSTR* docOpenDesignFile(const GXCHAR* path, BLOCKDEFSTR* block, int32_t flags);
// The position and size of an embedded background picture written before
// the layouts section; 0 when the picture is not in the written list.
int32_t docFindEmbeddedPicture(DOCUMENTSTR* document, const GXPICSTR* picture, uint32_t* position,
                               uint32_t* size);
