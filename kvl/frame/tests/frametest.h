// Shared set-up of the frame's tests.
#pragma once

#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"

extern const GXRESTABLE gxres_kvl;

// Makes the designer's resource module the current one, as the program's
// start does, so that its texts load by id.
inline void UseDesignerResources() { gxSetAppRes(gxRegisterResources(&gxres_kvl)); }
