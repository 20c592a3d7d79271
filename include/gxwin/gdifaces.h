// Test hook of the drawing layer's face choice for single characters.
#pragma once

#include <cstdint>
#include <string>

#include "gxwin/gdi.h"

// The family and file that measure and draw a code in a font: the font's
// own face, or the installed face that stands in for a code it lacks ("" for
// both when no installed face has the code, or for the test font); false
// for an unknown font.
GXAPI bool kvgdiTestDrawingFace(HFONT font, uint32_t code, std::string* family, std::string* file);
