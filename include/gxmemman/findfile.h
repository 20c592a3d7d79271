// Directory search, drives and current directory.
#pragma once

#include "gxmemman/gxbase.h"
