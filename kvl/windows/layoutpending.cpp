// Stand-ins for document-window services the layout set-up calls before
// they exist (docs/placeholders.md).
#include "windows/layoutsetup.h"

#include "windows/docservices.h"

// No strips with font boxes exist yet.
void winRefreshFontBoxes(DOCUMENTSTR*, VIEWSTR*) {}
