// Stand-in until the Insert Merge Field command is built
// (docs/placeholders.md): nothing changes; 0.
#include "data/mergecmds.h"

int32_t mrgInsertMergeField(VIEWSTR*, const char16_t*) { return 0; }
