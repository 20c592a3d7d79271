// The format records that object type data embeds: border lines, shades,
// cell and frame borders, colour entries and the frame-attribute record of
// text frames and circular text.
#pragma once

#include <cstdint>

#include "gxwin/colortab.h"
#include "store/fmttables.h"

#if __has_include("store/frameattrs.h")
#include "store/frameattrs.h"
#else
// The frame-attribute record: its 22-byte packed form is a u16 switch, two
// shades, a u16 holding the colour index and three more u16 values; the two
// trailing words travel in the versioned data block.
struct FRAMEATTRSTR {
  uint16_t flags;
  SHADESTR shade1;
  SHADESTR shade2;
  uint16_t values[4];
  uint16_t trailing[2];
};

enum : uint32_t { DOC_FRAMEATTR_PACKED_SIZE = 22 };

void docPackFrameAttrs(const FRAMEATTRSTR* attrs, uint8_t* out);
void docUnpackFrameAttrs(const uint8_t* in, FRAMEATTRSTR* attrs);
void winInitFrameSpec(FRAMEATTRSTR* attrs);
#define KV_OBJ_OWN_FRAMEATTRS 1
#endif
