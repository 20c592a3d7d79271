// Theme controls' text and content: a caption or a title drawn in the
// colour the theme gives the control (and its state), and the content
// rectangle of a control, its bounds less the margins the theme gives it.
#pragma once

#include <cstdint>

#include "gxwin/gdi.h"

// Flags of gxThemeDrawControlText; other bits are ignored.
enum : uint32_t {
  GX_TT_VCENTRE = 0x00000002,      // the line centred in the rectangle's height (else at its top)
  GX_TT_STATECOLOUR = 0x00000004,  // the state's own colour: hot and disabled differ from normal
  GX_TT_SINGLELINE = 0x00000010,   // one line: line breaks and tabs drawn as blanks
  GX_TT_ELLIPSIS = 0x00000080,     // a line wider than the rectangle is cut and ends in "..."
  GX_TT_THEMECOLOUR = 0x02000000,  // the colour the theme gives the control (else the context's)
  GX_TT_CLIP = 0x20000000,         // nothing drawn outside the rectangle
};

// Draws length units of text (a negative length: up to the terminator)
// from the rectangle's left in the context's font, as the flags say, and
// leaves the context's colours and clipping as they were. With
// GX_TT_THEMECOLOUR a control the theme has no text colour for is drawn in
// the context's colour. 1 when drawn (an empty text draws nothing and
// answers 1); 0 without a context, rectangle or text.
GXAPI int32_t gxThemeDrawControlText(HWND window, GXDC* dc, const char16_t* control, int32_t state,
                                     const char16_t* text, int32_t length, uint32_t flags, const RECT* rect);

// The content rectangle of the control drawn over bounds: bounds less the
// control's content margins (its property "ContentMargins": left, top,
// right and bottom). 1 when the theme gives the control margins; 0, with
// the content equal to the bounds, when it gives none or an argument is
// missing.
GXAPI int32_t gxThemeGetContentRect(HWND window, GXDC* dc, const char16_t* control, int32_t state,
                                    const RECT* bounds, RECT* content);
