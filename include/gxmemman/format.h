// The char16_t formatter (gxPrintf and kin).
#pragma once

#include "gxmemman/gxbase.h"
