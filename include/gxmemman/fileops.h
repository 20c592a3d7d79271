// File operations, checksums and per-path locks.
#pragma once

#include "gxmemman/gxbase.h"
