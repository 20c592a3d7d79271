// Stand-ins for document-window services the layout set-up calls before
// they exist (docs/placeholders.md).
#include "windows/layoutsetup.h"

#include "windows/docservices.h"
