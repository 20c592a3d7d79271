// Paths and file names.
#pragma once

#include "gxmemman/gxbase.h"
