// Compressed data and compressed streams.
#pragma once

#include "gxmemman/gxbase.h"
