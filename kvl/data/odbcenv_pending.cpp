// Stand-in for the ODBC environment until the database driver layer exists:
// no environment is allocated, so there is nothing to free either; reading
// an ODBC merge source fails where it is used.
#include "data/odbc.h"

void mrgOdbcInit() {}
void mrgOdbcShutdown() {}
