// Helpers shared by the format-table sources.
#pragma once

#include <cstdint>

#include "doc/doctable.h"

// Copies each 16-bit value that is not 0x8000.
void docCopyUnmixedWords(const uint16_t* from, uint16_t* to, int32_t n);
