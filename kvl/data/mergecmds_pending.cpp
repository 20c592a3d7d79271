// Stand-ins until the merge source dialogs are built (docs/placeholders.md):
// the document's merge source stays as it is; 0.
#include "data/mergecmds.h"

int32_t mrgAttachMergeFileDialog(DOCUMENTSTR*, VIEWSTR*, HWND, char16_t*) { return 0; }
int32_t mrgAttachOdbcConnection(DOCUMENTSTR*, VIEWSTR*, HWND, char16_t*) { return 0; }
int32_t mrgDetachSource(DOCUMENTSTR*, VIEWSTR*) { return 0; }
int32_t mrgInsertMergeField(VIEWSTR*, const char16_t*) { return 0; }
int32_t mrgOdbcLoginDialog(VIEWSTR*) { return 0; }
