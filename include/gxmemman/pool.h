// Memory pools, paged pools and memory blocks.
#pragma once

#include "gxmemman/gxbase.h"
