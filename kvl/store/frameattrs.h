// The frame-attribute record of text frames and circular text, its 22-byte
// packed form, and the defaults of a new record.
#pragma once

#include <cstdint>

#include "doc/fmttables.h"

inline constexpr uint32_t DOC_FRAMEATTR_PACKED_SIZE = 22;

// Packs the record into 22 bytes / unpacks 22 bytes into it (the two
// trailing words are left alone).
void docPackFrameAttrs(const FRAMEATTRSTR* attrs, uint8_t* out);
void docUnpackFrameAttrs(const uint8_t* in, FRAMEATTRSTR* attrs);
// A new record: flag word 1, two default shades (the first solid), the two
// words after the shades 0, widths 17 and 17, and the trailing words 17
// (the third width) and 128 (the flag byte).
void winInitFrameSpec(FRAMEATTRSTR* attrs);
// The same with the flag word 0.
void winInitFrameSpec2(FRAMEATTRSTR* attrs);
