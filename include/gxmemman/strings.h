// Wide strings, string arrays, string and integer lists.
#pragma once

#include "gxmemman/gxbase.h"
