// Services the body calls whose owners have not landed yet: the
// document's OLE container and the save state of its pictures. Each is
// defined in bodypending.cpp with the least behaviour (failure or nothing).
#pragma once

#include <cstdint>

#include "gxmemman/stream.h"

struct DOCUMENTSTR;

// The document's OLE container (null when none could be made) and the save
// state of its pictures.
void* objCreateOleDocument(DOCUMENTSTR* document);
void docClearPictureSaveState(DOCUMENTSTR* document);
