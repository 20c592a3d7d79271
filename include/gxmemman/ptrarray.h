// Growable pointer arrays.
#pragma once

#include "gxmemman/gxbase.h"
