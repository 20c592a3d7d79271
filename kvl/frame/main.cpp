// The designer's process entry. The program exports its version record so
// that other programs and the designer itself can read the version of this
// file.
#include "appentry.h"
#include "kvos/codepage.h"

GX_DEFINE_MODULE_VERSION();


int main(int argc, char** argv) {
  // 8-bit text (merge sources, older documents) is in the user's locale's
  // character set.
  kvos::UseLocaleCodePage();
  return appRunProgram(argc, argv, &kvModuleVersion);
}
