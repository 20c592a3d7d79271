// Common definitions of the core classes library.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"

#define BCAPI __attribute__((visibility("default")))
