// Stand-ins for document-window services the layout set-up calls before
// they exist (docs/placeholders.md).
#include "windows/layoutsetup.h"

#include "windows/docservices.h"

int32_t winFindCatalogueDesign(void*, int32_t, const GXCHAR*, const GXCHAR*, GXCHAR* out) {
  if (out) out[0] = 0;
  return 0;
}


// No strips with font boxes exist yet.
void winRefreshFontBoxes(DOCUMENTSTR*, VIEWSTR*) {}
