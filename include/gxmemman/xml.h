// Wide-string XML classes.
#pragma once

#include "gxmemman/gxbase.h"
