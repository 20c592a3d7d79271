// Stand-in for the list of ODBC file drivers until it is read from the
// driver manager.
#include "data/odbc.h"

// Without the driver manager no file drivers are known: the list holds
// only its first entry (the label of the list), so the Attach Merge File
// dialog offers the file types of its own and no driver.
ODBCDRIVERSTR* mrgOdbcDriverList(int32_t* count) {
  if (count) *count = 0;
  auto* list = static_cast<ODBCDRIVERSTR*>(vmAlloc(sizeof(ODBCDRIVERSTR), 0));
  if (!list) return nullptr;
  *list = ODBCDRIVERSTR{};
  if (count) *count = 1;
  return list;
}
