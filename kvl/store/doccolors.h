// The document's colour table kept in step with the user's global colours.
#pragma once

#include <cstdint>

#include "doc/document.h"

// Merges the global named colours into the document's colour table; 0 when
// the global list cannot be had (nothing changes), else 1.
int32_t dlgSyncDocColors(DOCUMENTSTR* document, int32_t flag = 0);
