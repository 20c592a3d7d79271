// HTTP client.
#pragma once

#include "gxmemman/gxbase.h"
