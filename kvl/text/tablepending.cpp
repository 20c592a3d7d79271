// Stand-in for table layout until it lands (docs/placeholders.md).
#include "text/tablegrid.h"

int32_t txtUpdateRowHeight(DOCUMENTSTR*, TABLEGRIDSTR*, TABLEROWSTR*) { return 0; }
