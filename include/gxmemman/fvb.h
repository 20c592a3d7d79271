// Versioned data blocks.
#pragma once

#include "gxmemman/gxbase.h"
