// Common definitions of the utility library.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win32/wintypes.h"

#define GXAPI __attribute__((visibility("default")))

typedef char16_t GXCHAR;
typedef GXCHAR* GXSTR;
typedef const GXCHAR* GXCSTR;

// Buffers the stored formats size in characters.
enum : int {
  GX_MAX_PATH = 261,  // path buffers
  GX_MAX_NAME = 256,  // names and field values
};
