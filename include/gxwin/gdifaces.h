// Test hooks of the drawing layer's face choice for single characters, and
// the face of the user interface.
#pragma once

#include <cstdint>
#include <string>

#include "gxwin/gdi.h"

// The family and file that measure and draw a code in a font: the font's
// own face, or the installed face that stands in for a code it lacks ("" for
// both when no installed face has the code, or for the test font); false
// for an unknown font.
GXAPI bool kvgdiTestDrawingFace(HFONT font, uint32_t code, std::string* family, std::string* file);

// The face the user interface draws its captions in: the desktop's plain
// sans face as fontconfig names it, read once for the run (the first of
// the faces its rules list for "sans-serif", else the face it matches,
// that the catalogue holds under a name of at most 29 units); the standard
// face when it names none.
GXAPI GXCSTR gxGetUIFace();
// The face gxGetUIFace would find with the fontconfig configuration of a
// file (an unreadable one counts as empty; null: the program's own), made
// afresh each call and not kept.
GXAPI std::u16string kvgdiTestUIFaceWith(const char* configFile);
