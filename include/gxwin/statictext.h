// The themed text label "BCSTATIC" of the headless window library.
#pragma once

#include "gxwin/gxwin.h"

// A label shows its window text; nothing is drawn in this build. It keeps
// the colour its text is drawn in: the window library's colour value
// (0xFE000000 plus n names system colour n), system colour 8 at first.
enum : uint32_t {
  GX_STM_SETTEXTCOLOR = 1231,  // lParam the colour; the old colour
  GX_STM_GETTEXTCOLOR = 1232,
};
constexpr uint32_t GX_STATIC_DEFAULT_COLOR = 0xFE000008u;

GXAPI BOOL gxRegisterStaticTextClass();
