// The styles an installed face offers.
#pragma once

#include "gxwin/gdi.h"

// Style enumeration callback: the style's description (the face, height
// 0, the style word's weight class and GX_FS_ITALIC with the face's kind),
// the style's name as the face's file gives it ("Regular", "Bold Italic",
// ...; made from the weight and slant when the file has none) and the
// caller's value. Returns 1 to go on, 0 to stop.
typedef int (*GXSTYLEENUMPROC)(const GXFONTSPEC* font, GXCSTR styleName, LPARAM user);
// Calls proc once per style the installed face (named as gxEnumFonts
// names faces) offers, by weight, upright before italic. The test font
// offers Regular, Italic, Bold and Bold Italic while gxEnumFonts lists it.
// Returns 0 when the face is not installed or proc stopped, else 1.
GXAPI int gxEnumStyles(HDC dc, GXCSTR face, GXSTYLEENUMPROC proc, LPARAM user);
