// The designer's process entry. The program exports its version record so
// that other programs and the designer itself can read the version of this
// file.
#include "appentry.h"

GX_DEFINE_MODULE_VERSION();


int main(int argc, char** argv) { return appRunProgram(argc, argv, &kvModuleVersion); }
