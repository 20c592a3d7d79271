// JSON classes.
#pragma once

#include "gxmemman/gxbase.h"
