// Integer arithmetic, mul-div, sine, cosine and rotation.
#pragma once

#include "gxmemman/gxbase.h"
