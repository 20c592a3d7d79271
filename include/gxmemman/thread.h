// Critical sections, window-less timers and the worker-thread queue.
#pragma once

#include "gxmemman/gxbase.h"
