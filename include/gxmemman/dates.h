// Dates, times, file times and day numbers.
#pragma once

#include "gxmemman/gxbase.h"
