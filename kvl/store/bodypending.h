// Services the body calls whose owners have not landed yet: the
// document's OLE container. Defined in bodypending.cpp with the least
// behaviour (failure).
#pragma once

#include <cstdint>

#include "gxmemman/stream.h"

struct DOCUMENTSTR;

// The document's OLE container (null when none could be made).
void* objCreateOleDocument(DOCUMENTSTR* document);
