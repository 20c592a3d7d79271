// Streams over files, compound files and memory.
#pragma once

#include "gxmemman/gxbase.h"
