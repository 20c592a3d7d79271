// Stand-ins for the ODBC merge driver until it is built: no connection is
// ever made, so an ODBC merge source does not open and the operations on
// one find nothing.
#include "data/odbc.h"

int32_t mrgOdbcConnect(MERGESRCSTR*, int32_t) { return 0; }
void mrgOdbcDisconnect(MERGESRCSTR*) {}
int32_t mrgOdbcFirst(MERGESRCSTR*) { return 0; }
int32_t mrgOdbcNext(MERGESRCSTR*) { return 0; }
int32_t mrgOdbcFieldText(MERGESRCSTR*, MRGFIELD, GXSTR buffer, int32_t size) {
  if (buffer && size > 0) buffer[0] = 0;
  return 0;
}
int32_t mrgOdbcFieldLength(MERGESRCSTR*, MRGFIELD) { return 0; }
int32_t mrgOdbcFieldWidth(MERGESRCSTR*, MRGFIELD) { return 0; }
void mrgOdbcEnumFields(MERGESRCSTR*, MRGENUMPROC, void*, int32_t) {}
// No operation reaches a driver manager: there are no messages.
GXCSTR mrgOdbcLastError() { return nullptr; }
