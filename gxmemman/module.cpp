// The utility library's own module version record.
#include "gxmemman/version.h"

GX_DEFINE_MODULE_VERSION();
