// The themed text label "BCSTATIC" of the headless window library.
#pragma once

#include "gxwin/gxwin.h"

// A label shows its window text, drawn as the text control "Static" draws
// it (gxwin/windialog.h) in the colour it keeps: the window library's
// colour value (0xFE000000 plus n names system colour n), system colour 8
// at first.
enum : uint32_t {
  GX_STM_SETTEXTCOLOR = 1231,  // lParam the colour; the old colour
  GX_STM_GETTEXTCOLOR = 1232,
};
constexpr uint32_t GX_STATIC_DEFAULT_COLOR = 0xFE000008u;

GXAPI BOOL gxRegisterStaticTextClass();
