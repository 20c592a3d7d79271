// The format records that object type data embeds: border lines, shades,
// cell and frame borders and colour entries.
#pragma once

#include <cstdint>

#if __has_include("store/fmttables.h")
#include "gxwin/colortab.h"
#include "store/fmttables.h"
#else
struct BORDERLINESTR {
  uint8_t kind;
  uint8_t color;
  uint16_t width[3];
};
struct SHADESTR {
  uint8_t reserved;
  uint8_t kind;
  uint8_t value1;
  uint8_t value2;
  uint8_t color1;
  uint8_t color2;
};
struct CELLBORDERSTR {
  BORDERLINESTR sides[4];
  uint16_t freeWord;
  SHADESTR shade;
};
struct GXCOLORTAB {
  char16_t name[30];
  uint16_t flags;
  uint32_t rgb;
};
#endif
