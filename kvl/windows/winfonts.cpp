/*
 * Looks a face up in the installed font list by exact, case-sensitive comparison; the result
 * points into that list.
 */
#include "windows/winfonts.h"

#include "printing/measuring.h"
#include "text/charfmt.h"
#include "windows/docservices.h"

const DOCFONTSTR* win::FindFont(GXCSTR face) {
  if (!face || !face[0]) return nullptr;
  int32_t count = 0;
  const DOCFONTSTR* fonts = prnInstalledFonts(&count);
  for (int32_t i = 0; i < count; ++i) {
    int k = 0;
    while (k < DOCFONT_FACE_UNITS && fonts[i].face[k] && fonts[i].face[k] == face[k]) ++k;
    // A stored face that fills its whole field has no terminator, so matching every unit is
    // enough.
    if (k == DOCFONT_FACE_UNITS || (fonts[i].face[k] == 0 && face[k] == 0)) return &fonts[i];
  }
  return nullptr;
}
