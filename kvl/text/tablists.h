// Tab lists of the document's tab-list table.
#pragma once

#include <cstdint>

#include "doc/fmtservices.h"
#include "text/fmttables.h"

// Same count, same default distance and the same stop bytes.
int32_t dlgEqualTabLists(const TABLISTSTR* a, const TABLISTSTR* b);
// Index of an equal entry, else of the first free entry from index 1, else
// of a new entry; the stops are copied into a new block of the document's
// pool. -1 when memory runs out.
int32_t dlgInternTabList(DOCUMENTSTR* document, const TABLISTSTR* list);
