// The installed font list as the document windows look faces up in it.
#pragma once

#include "gxmemman/gxbase.h"

struct DOCFONTSTR;

// The installed font of exactly that face name (case-sensitive), or null.
const DOCFONTSTR* winFindFont(GXCSTR face);
