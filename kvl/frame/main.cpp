// The designer's process entry. The program exports its version record so
// that other programs and the designer itself can read the version of this
// file.
#include "appentry.h"

GX_DEFINE_MODULE_VERSION();

#ifdef KV_SANITIZE
// Every deliverable exports its version record under the same name, on
// purpose (readers look it up per module). The sanitizer's strictest
// one-definition check reports such same-sized duplicates; keep the check
// for records whose sizes differ.
extern "C" const char* __asan_default_options() { return "detect_odr_violation=1"; }
#endif

int main(int argc, char** argv) { return appRunProgram(argc, argv, &kvModuleVersion); }
