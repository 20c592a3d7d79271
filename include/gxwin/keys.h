// Virtual-key codes (Win32 numbers) that the library's controls answer in
// WM_KEYDOWN.
#pragma once

#include <cstdint>

enum : uint32_t {
  GX_VK_BACK = 0x08,
  GX_VK_TAB = 0x09,
  GX_VK_RETURN = 0x0D,
  GX_VK_ESCAPE = 0x1B,
  GX_VK_PRIOR = 0x21,
  GX_VK_NEXT = 0x22,
  GX_VK_END = 0x23,
  GX_VK_HOME = 0x24,
  GX_VK_LEFT = 0x25,
  GX_VK_UP = 0x26,
  GX_VK_RIGHT = 0x27,
  GX_VK_DOWN = 0x28,
  GX_VK_DELETE = 0x2E,
};
