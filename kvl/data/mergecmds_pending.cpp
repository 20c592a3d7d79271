// Stand-ins until the merge field and ODBC statement commands are built
// (docs/placeholders.md): nothing changes; 0.
#include "data/mergecmds.h"

int32_t mrgInsertMergeField(VIEWSTR*, const char16_t*) { return 0; }
int32_t mrgOdbcLoginDialog(VIEWSTR*) { return 0; }
